#pragma once

#include "PzClasses.h"
#include "PzXButtonEdit.h"
#include "Variant.h"
#include "PzXCtrls.h"
#include "PzXCurrencyEdit.h"
#include "PzXExtCtrls.h"
#include "PzXMask.h"

#include "Forms.h"

#include "DateTime.h"

// A small dialog that asks for one value with the one editor that fits it.
class TfmInputValue : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmInputValue(TComponent* owner);

    TPzXPanel* paBottom = nullptr;
    TPzXPanel* paButtons = nullptr;
    TPzXButton* bbOK = nullptr;
    TPzXButton* bbCancel = nullptr;
    TPzXPanel* paClient = nullptr;
    TPzXMaskEdit* MaskEdit = nullptr;
    TPzXCurrencyEdit* MoneyEdit = nullptr;
    TPzXButtonEdit* EditSearch = nullptr;

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
};

// Each asks in a modal dialog and writes the value only on OK.
bool InputStringValue(const QString& caption, const QString& prompt, QString& value, const QString& editMask,
                      bool upperCase);
bool InputIntegerValue(const QString& caption, const QString& prompt, int& value);
bool InputFloatValue(const QString& caption, const QString& prompt, double& value, int decimals);
// The edit's text read as a date-time by the locale settings; a text that
// is no date raises the conversion error after OK, the value unchanged.
bool InputDateValue(const QString& caption, const QString& prompt, TDateTime& value);
// The multi-value editor's Add: the dialog that fits the kind of value (text
// upper-cased for a reference, a date, an integer, a number of 2 decimals
// for currency and 4 for a float, a text).
bool InputMultiValue(TMultiValueContentType contentType, const QString& caption, const QString& prompt,
                     Variant& value);
