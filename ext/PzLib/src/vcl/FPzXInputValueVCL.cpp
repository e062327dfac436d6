/*
 * Asks for a single value in a modal dialog, as text, whole number, decimal number or date. The
 * form carries three hidden editors, and each of the typed input functions creates a fresh dialog,
 * prepares and reveals the editor it needs, and reads it back after OK. On any other way out they
 * return false and leave the caller's value as it was. InputMultiValue picks among them by content
 * type and converts to and from a Variant.
 */
#include "FPzXInputValueVCL.h"

#include "PzCommonMessages.h"
#include "PzDbMultiValue.h"

#include "DateUtils.h"
#include "Reflection.h"

#include <cmath>
#include <memory>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmInputValue, TForm)

TfmInputValue::TfmInputValue(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmInputValue"));
    SetCaption(QStringLiteral("Input"));
    SetClientWidth(310);
    SetClientHeight(90);
    Widget()->setMinimumSize(300, 120);
    Widget()->setMaximumSize(600, 150);
    Font()->SetName(QStringLiteral("Segoe UI"));
    Font()->SetHeight(-12);
    SetPosition(TPosition::poScreenCenter);

    paBottom = new TPzXPanel(this);
    paBottom->SetParent(this);
    paBottom->SetHeight(30);
    paBottom->SetAlign(TAlign::alBottom);
    paButtons = new TPzXPanel(this);
    paButtons->SetParent(paBottom);
    paButtons->SetBevelOuter(TBevelCut::bvNone);
    paButtons->SetWidth(166);
    paButtons->SetAlign(TAlign::alRight);
    bbOK = new TPzXButton(this);
    bbOK->SetParent(paButtons);
    bbOK->SetBounds(4, 2, 77, 26);
    bbOK->SetCaption(QStringLiteral("OK"));
    bbOK->SetDefault(true);
    bbOK->SetModalResult(mrOk);
    bbCancel = new TPzXButton(this);
    bbCancel->SetParent(paButtons);
    bbCancel->SetBounds(85, 2, 77, 26);
    bbCancel->SetCaption(QStringLiteral("Cancel"));
    bbCancel->SetCancel(true);
    bbCancel->SetModalResult(mrCancel);

    paClient = new TPzXPanel(this);
    paClient->SetParent(this);
    paClient->SetAlign(TAlign::alClient);
    // The three editors share the same top left corner and start hidden, so exactly one should be
    // made visible before the dialog is shown.
    MaskEdit = new TPzXMaskEdit(this);
    MaskEdit->SetParent(paClient);
    MaskEdit->SetBounds(8, 24, 293, 23);
    MaskEdit->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
    MaskEdit->SetText(QString());
    MaskEdit->SetVisible(false);
    MoneyEdit = new TPzXCurrencyEdit(this);
    MoneyEdit->SetParent(paClient);
    MoneyEdit->SetBounds(8, 24, 137, 23);
    MoneyEdit->SetNumberValues(TNumberValues{TNumberValue::nvNegative, TNumberValue::nvPositive});
    MoneyEdit->SetSigla(QStringLiteral("€"));
    MoneyEdit->SetVisible(false);
    EditSearch = new TPzXButtonEdit(this);
    EditSearch->SetParent(paClient);
    EditSearch->SetBounds(8, 24, 101, 23);
    EditSearch->SetButtonEditStyle(TButtonEditStyle::besDate);
    // The mask keeps its slashes in the text, so a full date takes 2 + 1 + 2 + 1 + 4 = 10
    // characters, the maximum length set below.
    EditSearch->SetEditMask(QStringLiteral("!99/99/9999;1; "));
    EditSearch->SetMaxLength(10);
    EditSearch->SetVisible(false);
    SetActiveControl(bbOK);

    // Handlers are set within the constructor, ahead of the AfterConstruction call that
    // NewInputDialog makes.
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    ReadState(QStringLiteral("fmInputValue"));
}

void TfmInputValue::FormCreate(TObject*)
{
    bbOK->SetCaption(PzCommonMessages::STR_OK());
    bbCancel->SetCaption(PzCommonMessages::STR_CANCEL());
}

void TfmInputValue::FormShow(TObject*)
{
    SetParentFont(false);
    // Hidden editors cannot take the focus, so the loop stops at the one the input function
    // revealed and moves the focus there from the OK button.
    for (TWinControl* editor : {static_cast<TWinControl*>(MoneyEdit), static_cast<TWinControl*>(MaskEdit),
                                static_cast<TWinControl*>(EditSearch)})
        if (editor->CanFocus()) {
            editor->SetFocus();
            break;
        }
}

namespace {

// The dialog has no owner; the returned pointer frees it on every way out of the caller. Editors
// taken from it are valid only as long as that pointer lives.
std::unique_ptr<TfmInputValue> NewInputDialog(const QString& caption)
{
    std::unique_ptr<TfmInputValue> dialog(new TfmInputValue(nullptr));
    dialog->AfterConstruction();
    dialog->SetCaption(caption);
    return dialog;
}

} // namespace

bool InputStringValue(const QString& caption, const QString& prompt, QString& value, const QString& editMask,
                      bool upperCase)
{
    auto dialog = NewInputDialog(caption);
    TPzXMaskEdit* edit = dialog->MaskEdit;
    edit->SetBoundCaption(prompt);
    // Mask and upper case are set before the text, so the starting value is already shown under
    // them. An empty mask leaves the editor unmasked.
    if (!editMask.isEmpty())
        edit->SetEditMask(editMask);
    if (upperCase)
        edit->SetCharCase(TEditCharCase::ecUpperCase);
    edit->SetText(value);
    edit->SetVisible(true);
    dialog->bbOK->SetDefault(true);
    dialog->bbCancel->SetCancel(true);
    if (dialog->ShowModal() != mrOk)
        return false;
    value = edit->Text();
    return true;
}

bool InputIntegerValue(const QString& caption, const QString& prompt, int& value)
{
    auto dialog = NewInputDialog(caption);
    TPzXCurrencyEdit* edit = dialog->MoneyEdit;
    edit->SetBoundCaption(prompt);
    edit->SetDecimals(0);
    // Eleven characters hold the longest int, "-2147483648".
    edit->SetMaxLength(11);
    // Clears the euro sign the constructor sets, since this number is not an amount of money.
    edit->SetSigla(QString());
    edit->SetTextAsFloat(value);
    edit->SetVisible(true);
    if (dialog->ShowModal() != mrOk)
        return false;
    // The editor works in floating point; truncation cuts toward zero, so 7.9 would give 7 and
    // -7.9 would give -7.
    value = int(std::trunc(edit->TextAsFloat()));
    return true;
}

bool InputFloatValue(const QString& caption, const QString& prompt, double& value, int decimals)
{
    auto dialog = NewInputDialog(caption);
    TPzXCurrencyEdit* edit = dialog->MoneyEdit;
    edit->SetBoundCaption(prompt);
    edit->SetDecimals(decimals);
    edit->SetSigla(QString());
    edit->SetTextAsFloat(value);
    edit->SetVisible(true);
    if (dialog->ShowModal() != mrOk)
        return false;
    // The number is taken as the editor delivers it; rounding to the decimals is left to the
    // caller, as InputMultiValue does.
    value = edit->TextAsFloat();
    return true;
}

bool InputDateValue(const QString& caption, const QString& prompt, TDateTime& value)
{
    auto dialog = NewInputDialog(caption);
    TPzXButtonEdit* edit = dialog->EditSearch;
    edit->SetBoundCaption(prompt);
    edit->SetButtonEditStyle(TButtonEditStyle::besDate);
    edit->SetDateTimeValue(value);
    edit->SetVisible(true);
    if (dialog->ShowModal() != mrOk)
        return false;
    // The date is parsed from the text. If the conversion throws, the assignment does not happen
    // and value keeps its old content.
    value = StrToDateTime(edit->Text());
    return true;
}

// A null value gets a starting value suited to its type, and the Variant is replaced only after
// the dialog was accepted.
bool InputMultiValue(TMultiValueContentType contentType, const QString& caption, const QString& prompt,
                     Variant& value)
{
    switch (contentType) {
    case TMultiValueContentType::mcReference:
    case TMultiValueContentType::mcString: {
        QString text = value.IsNull() ? QString() : value.ToString();
        // References and strings share the text dialog; references are typed in upper case.
        if (!InputStringValue(caption, prompt, text, QString(),
                              contentType == TMultiValueContentType::mcReference))
            return false;
        value = Variant(text);
        return true;
    }
    case TMultiValueContentType::mcDate: {
        // The whole part of a TDateTime is the day, so truncation turns a moment such as 45000.75
        // into 45000, today without a time. A date already present is passed on unchanged.
        TDateTime date = value.IsNull() ? TDateTime(std::trunc(double(Now()))) : value.ToDateTime();
        if (!InputDateValue(caption, prompt, date))
            return false;
        // Keeps the result a date; a Variant made from the bare number would lose that type.
        value = VarFromDateTime(date);
        return true;
    }
    case TMultiValueContentType::mcInteger: {
        int number = value.IsNull() ? 0 : value.ToInteger();
        if (!InputIntegerValue(caption, prompt, number))
            return false;
        value = Variant(number);
        return true;
    }
    case TMultiValueContentType::mcCurrency:
    case TMultiValueContentType::mcFloat: {
        // Sets both what the editor accepts and the rounding below.
        const int decimals = contentType == TMultiValueContentType::mcCurrency ? 2 : 4;
        double number = value.IsNull() ? 0.0 : value.ToDouble();
        if (!InputFloatValue(caption, prompt, number, decimals))
            return false;
        // Rounds to the type's decimals by scaling up and back: at 4 decimals 12.345678 becomes
        // 123456.78, then 123457, then 12.3457.
        const double scale = std::pow(10.0, decimals);
        value = Variant(std::round(number * scale) / scale);
        return true;
    }
    }
    // A content type without a case above ends here, with no dialog shown and value untouched.
    return false;
}
