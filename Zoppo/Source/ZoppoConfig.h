#pragma once

#include "QelClasses.h"
#include "QelMacros.h"
#include "QelTree.h"
#include "ZoppoTypes.h"

#include "FormatSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TZModels;
class TZViews;
class TQelDBConnection;
class TZAuthenticator;
class TZAccessController;

// A folder of resources and the URL prefix under which it is served.
struct TPathURL
{
    QString Path; // with a trailing path delimiter
    QString URL;  // ending with "/"
    static TPathURL Create(const QString& APath, const QString& AURL) { return TPathURL{APath, AURL}; }
    bool operator==(const TPathURL&) const = default;
};

// The configuration of a Zoppo project: the document "Config.yaml" of the
// application home's "Metadata" folder, and what is made from it on first
// use. Creating one replaces the process-wide format settings with the
// project's user formats.
class TZConfig : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    TZConfig();
    ~TZConfig() override;

    // Class-level state: one per process.
    static QString GetAppHomePath();
    static void SetAppHomePath(const QString& AValue);
    static QString GetSystemHomePath();
    static QString GetMetadataPath();
    static void SetConfigClass(const TClassInfo* AValue);
    static TZConfig* Instance();
    static void DestroyInstance();
    static QString GetAppName();
    static QString GetDefaultUploadURL();
    static const QString& ConfigFileName();
    static const QList<TPathURL>& ResourceLocations();
    static const TFormatSettings& JSFormatSettings();
    static bool UseAltLabels();
    static void SetUseAltLabels(bool AValue);
    // The home the command line gives: the "home" switch (under the
    // executable's folder when relative), else the executable's folder.
    static QString AppHomeFromCommandLine(const QStringList& AArguments);
    // "name" + suffix + ".png"; a name ending in "_16", "_24", "_32" or "_48"
    // takes the suffix before that ending.
    static QString GetImageFileName(const QString& AResourceName, const QString& ASuffix);

    // Unit start-up and shut-down.
    static void Initialize();
    static void Finalize();

    TZModels* Models();
    // Made over Models and opened on first use; the configuration observes
    // it and its layouts catalog.
    TZViews* Views();
    TQelMacroExpansionEngine* MacroExpansionEngine();
    TZAuthenticator* Authenticator();
    TZAccessController* AC();
    void InvalidateCatalogs();

    // The access controller's answer for the authenticator's user.
    virtual Variant GetAccessGrantValue(const QString& AACURI, const QString& AMode, const Variant& ADefaultValue);
    bool IsAccessGranted(const QString& AACURI, const QString& AMode);
    // EZAccessDeniedError when not granted.
    void CheckAccessGranted(const QString& AResourceURI, const QString& AMode);

    QStringList DBConnectionNames();
    // The connection of a configured database, made on first request
    // through the adapter its entry names and kept by the configuration.
    TQelDBConnection* GetDBConnection(const QString& ADatabaseName);
    TQelDBConnection* DBConnections(const QString& ADatabaseName) { return GetDBConnection(ADatabaseName); }
    TQelDBConnection* DefaultDBConnection() { return GetDBConnection(DatabaseName()); }
    QString DatabaseName();
    QString AppTitle();
    QString AppIcon();
    QString MultiFieldSeparator();
    bool LanguagePerSession();
    QString FOPEnginePath();
    QString UploadPath();
    QString UploadURL();
    const TFormatSettings& UserFormatSettings() const { return FUserFormatSettings; }

    QString FindResourcePathName(const QString& AResourceFileName);
    QString GetResourcePathName(const QString& AResourceFileName);
    QString FindResourceURL(const QString& AResourceFileName);
    QString GetResourceURL(const QString& AResourceFileName);
    QString FindImagePath(const QString& AResourceName, const QString& ASuffix);
    QString FindImageURL(const QString& AResourceName, const QString& ASuffix);
    QString GetImageURL(const QString& AResourceName, const QString& ASuffix);

    void GetHelpSupport(bool& AShowLink, QString& AHRef, QString& AHrefStyle, QString& AShortText,
                        QString& ALongText);
    QString GetHomeURL();

    // The configuration observes its catalogs and passes their news on.
    void UpdateObserver(IQelSubject* ASubject, const QString& AContext) override;

protected:
    QString GetConfigFileName() override;

private:
    QString FindResourceURLOf(const QString& AResourceFileName);

    std::unique_ptr<TQelMacroExpansionEngine> FMacroExpansionEngine;
    std::unique_ptr<TZModels> FModels;
    std::unique_ptr<TZViews> FViews;
    std::unique_ptr<TZAuthenticator> FAuthenticator;
    std::unique_ptr<TZAccessController> FAC;
    TFormatSettings FUserFormatSettings;
    QList<std::pair<QString, TQelDBConnection*>> FDBConnections;
};

// "%Config:path%" for the configuration's values, "%HOME_PATH%",
// "%UPLOAD_PATH%" and "%IMAGE(name)%".
class TZConfigMacroExpander : public TQelTreeMacroExpander
{
    TAVORIN_CLASS_INFO
public:
    explicit TZConfigMacroExpander(TZConfig* AConfig);
    TZConfig* Config() const { return FConfig; }

protected:
    void InternalExpand(QString& AString) override;

private:
    TZConfig* FConfig;
};
