#pragma once

#include "QelIntf.h"

#include <QString>
#include <memory>

class TComponent;

class IQelLocalizationTool : public virtual IQelInterface
{
public:
    virtual QString TranslateString(const QString& AString, const QString& AIdString) = 0;
    virtual void TranslateComponent(TComponent* AComponent) = 0;
    virtual void ForceLanguage(const QString& ALanguageId) = 0;
    virtual QString GetCurrentLanguageId() = 0;
};

// The tool in force when the application brings none: texts stay as written.
class TQelNullLocalizationTool : public TQelNoRefCountObject, public IQelLocalizationTool
{
public:
    QString TranslateString(const QString& AString, const QString& AIdString) override;
    void TranslateComponent(TComponent* AComponent) override {}
    void ForceLanguage(const QString& ALanguageId) override {}
    QString GetCurrentLanguageId() override { return QString(); }
};

// Holds the one current tool and owns it: replacing or unregistering the
// tool frees it.
class TQelLocalizationToolRegistry
{
public:
    static void RegisterTool(IQelLocalizationTool* ATool);
    static void UnregisterTool();
    static IQelLocalizationTool* CurrentTool();
};

// The text in the current language. A text wrapped as "_(...)" loses the
// wrapper first. Every message of the framework passes its format through it.
QString TranslateText(const QString& AString, const QString& AIdString = QString());
