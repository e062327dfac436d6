#pragma once

#include "CDSTranslator.h"
#include "FormTranslator.h"

// A translation file that reads and writes the window layer's properties
// by the kind of the translatable-property row being walked: 0 a text,
// 1 a string list, 2 a label, 3 list-view columns, 4 status-bar panels,
// 5 grid column titles. Kinds 6 and up (action bars, button groups,
// categories, toggle switches, which no form of the system has) and 7
// report nothing.
class TCDSTranslatorVCL : public TCDSTranslator
{
    TAVORIN_CLASS_INFO

public:
    explicit TCDSTranslatorVCL(TComponent* owner = nullptr);
    static TCDSTranslatorVCL* CreateCDSTranslator(TComponent* owner, const QString& fileName, TAppLanguage language);

    bool GetPropValue(TObject* instance, const QString& propName, QString& value) override;
    void SetPropValue(TObject* instance, const QString& propName, const QString& value) override;

    // The same access with an explicit kind.
    static bool ReadByKind(TObject* instance, const QString& propName, int kind, QString& value);
    static void WriteByKind(TObject* instance, const QString& propName, int kind, const QString& value);
};

class TFormTranslatorVCL : public TFormTranslator
{
    TAVORIN_CLASS_INFO

public:
    explicit TFormTranslatorVCL(TComponent* owner);

protected:
    TCDSTranslator* NewCDSTranslator(const QString& fileName, TAppLanguage language) override;
};
