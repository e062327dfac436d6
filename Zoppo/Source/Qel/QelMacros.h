#pragma once

#include "DateTime.h"
#include "FormatSettings.h"
#include "Object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TQelMacroExpansionEngine;

// One expander of a macro engine's chain. The base expands the translation
// form "_(text)" found after the first character.
class TQelMacroExpander : public TObject
{
    TAVORIN_CLASS_INFO
public:
    TQelMacroExpander() = default;
    void Expand(QString& AString) { InternalExpand(AString); }
    TFormatSettings GetFormatSettings() const;
    TQelMacroExpansionEngine* Owner() const { return FOwner; }

protected:
    virtual void InternalExpand(QString& AString);
    // The moment the date and time macros use: the owning engine's clock.
    TDateTime CurrentDateTime() const;

private:
    friend class TQelMacroExpansionEngine;
    TQelMacroExpansionEngine* FOwner = nullptr;
};
using TQelMacroExpanderClass = const TClassInfo*;

// An ordered chain of expanders run over a text again and again until the
// text no longer changes.
class TQelMacroExpansionEngine : public TObject
{
public:
    using TGetFormatSettings = std::function<TFormatSettings()>;
    using TGetDateTime = std::function<TDateTime()>;

    // Passes of one expansion, and nested expansions (FILE macros, values
    // that expand other values), beyond which the text is taken to expand
    // without end and EQelError is raised.
    static constexpr int MaxPasses = 100;
    static constexpr int MaxNesting = 32;

    explicit TQelMacroExpansionEngine(TQelMacroExpansionEngine* APrevious = nullptr);
    ~TQelMacroExpansionEngine() override;

    void Expand(QString& AString);
    void AddExpander(TQelMacroExpander* AExpander);
    bool RemoveExpander(TQelMacroExpander* AExpander);
    int IndexOfExpander(TQelMacroExpander* AExpander) const;
    void RemoveExpanders(TQelMacroExpanderClass AExpanderClass);
    void ClearExpanders();
    int ExpanderCount() const { return int(FExpanders.size()); }
    TQelMacroExpander* Expanders(int AIndex) const { return FExpanders.at(AIndex); }

    static void DisableForCurrentThread();
    static void EnableForCurrentThread();

    TFormatSettings GetFormatSettings() const;
    const TGetFormatSettings& OnGetFormatSettings() const { return FOnGetFormatSettings; }
    void SetOnGetFormatSettings(TGetFormatSettings AValue) { FOnGetFormatSettings = std::move(AValue); }
    // The clock of the date and time macros; the system clock when not set.
    void SetOnGetDateTime(TGetDateTime AValue) { FOnGetDateTime = std::move(AValue); }
    TDateTime CurrentDateTime() const;

private:
    QList<TQelMacroExpander*> FExpanders;
    TQelMacroExpansionEngine* FPrevious;
    TGetFormatSettings FOnGetFormatSettings;
    TGetDateTime FOnGetDateTime;
};

class TQelParameterizedMacroExpanderBase : public TQelMacroExpander
{
    TAVORIN_CLASS_INFO
protected:
    void InternalExpand(QString& AString) override;
    virtual QStringList GetMacroNames() { return {}; }
    virtual QString ExpandParameterizedMacro(const QString& AName, const QStringList& AParams) { return QString(); }

private:
    void ExpandSeveralNames(QString& AString, const QStringList& names);
};

#define QEL_DECLARE_EXPANDER(Name, Parent)                                                       \
    class Name : public Parent                                                                   \
    {                                                                                            \
        TAVORIN_CLASS_INFO                                                                       \
    protected:                                                                                   \
        void InternalExpand(QString& AString) override;                                          \
    };

QEL_DECLARE_EXPANDER(TQelPathMacroExpander, TQelMacroExpander)
QEL_DECLARE_EXPANDER(TQelSysMacroExpander, TQelMacroExpander)
QEL_DECLARE_EXPANDER(TQelEnvironmentVariableMacroExpander, TQelMacroExpander)
QEL_DECLARE_EXPANDER(TQelDateTimeStrMacroExpander, TQelMacroExpander)
QEL_DECLARE_EXPANDER(TQelGUIDMacroExpander, TQelMacroExpander)
QEL_DECLARE_EXPANDER(TQelEntityMacroExpander, TQelMacroExpander)
#undef QEL_DECLARE_EXPANDER

// "%Cmd:name%" for every switch of the command line ("-name value").
class TQelCmdLineParamMacroExpander : public TQelMacroExpander
{
    TAVORIN_CLASS_INFO
public:
    TQelCmdLineParamMacroExpander();
    explicit TQelCmdLineParamMacroExpander(const QStringList& AArguments);
    // The name=value entries read from the command line.
    const QStringList& Params() const { return FParams; }

protected:
    void InternalExpand(QString& AString) override;

private:
    QStringList FParams;
};

// %FILE(name, arg0, arg1...)%: the file's text, expanded, its placeholders
// "%%P<n>%%" replaced by the arguments.
class TQelFileMacroExpander : public TQelParameterizedMacroExpanderBase
{
    TAVORIN_CLASS_INFO
public:
    const QString& DefaultPath() const { return FDefaultPath; }
    void SetDefaultPath(const QString& AValue) { FDefaultPath = AValue; }
    static QString ReplaceFileParameters(const QString& AText, const QStringList& AParams);

protected:
    QStringList GetMacroNames() override { return {QStringLiteral("FILE")}; }
    QString ExpandParameterizedMacro(const QString& AName, const QStringList& AParams) override;

private:
    QString FDefaultPath;
};

class TQelFileNameToUrlMacroExpander : public TQelParameterizedMacroExpanderBase
{
    TAVORIN_CLASS_INFO
protected:
    QStringList GetMacroNames() override { return {QStringLiteral("FILENAME_TO_URL")}; }
    QString ExpandParameterizedMacro(const QString& AName, const QStringList& AParams) override;
};

TQelMacroExpansionEngine* DefaultMacroExpansionEngine();
void AddStandardMacroExpanders(TQelMacroExpansionEngine* AEngine);
// Shut-down: frees the default engine.
void FreeDefaultMacroExpansionEngine();
