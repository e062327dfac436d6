#pragma once

#include "CDSTranslator.h"
#include "PzMultiLanguage.h"

#include "Component.h"
#include "StringList.h"

#include <memory>

// Translates a form (or data module) through one translation file per
// inheritance level, ancestor first; a lookup that misses in a level's file
// falls back on the ancestor level's. Its owner is the form.
class TFormTranslator : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TFormTranslator(TComponent* owner);
    ~TFormTranslator() override;

    TAppLanguage TranslateLang() const { return ::CurrentLanguage; }

    // Registers a level under the form name without a trailing "_<integer>",
    // so further instances share the first one's file; -1 while translation
    // is not active. In update mode the level's files are updated at once.
    int AddForm(TComponent* form, const QString& formName);
    // The update pass from `inheritedLevel` to the last level.
    void UpdateFiles(int inheritedLevel);
    // Translates the form and every component it owns from the last level.
    void DoFormTranslation();
    TStringList* GetFormList() const { return FFormList.get(); }
    TCDSTranslator* Level(int index) const;
    // The deepest level that holds a row of the component.
    bool GotoComponent(TComponent* activeComponent, int& formIndex);

    // The level name of a form name: without a trailing "_" and integer.
    static QString LevelName(const QString& formName);

protected:
    virtual TCDSTranslator* NewCDSTranslator(const QString& fileName, TAppLanguage language) = 0;

private:
    void PrepareLevel(int index);
    void Walk(TCDSTranslator* level, bool updateMode);

    std::unique_ptr<TStringList> FFormList;
};
