#pragma once

#include "PzXCtrls.h"
#include "PzXDBCtrls.h"

#include "Set.h"

#include <QString>

enum class TNumberValue { nvNegative, nvPositive };
TAVORIN_ENUM_NAMES(TNumberValue, "nvNegative", "nvPositive");
using TNumberValues = TSet<TNumberValue>;

// Keeps of a number text only digits, "-" and the first decimal separator;
// thousands separators, "+" and anything else are dropped. What is left
// always converts (an empty text reads 0).
QString FilterNumberText(const QString& text);

// A numeric edit that works like a calculator display: the text is always
// the formatted number, typing fills the integer part left of the caret and
// overwrites the decimals, and the caret keeps its distance from the right
// end while the text is formatted again after every key. `Sigla` is a
// currency symbol shown before the number while the edit is not focused.
class TPzXCurrencyEdit : public TPzXEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXCurrencyEdit(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    // The limit typing respects (separators and sign included); the edit
    // itself has none.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    const TNumberValues& NumberValues() const { return FNumberValues; }
    void SetNumberValues(const TNumberValues& value);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int value);
    const QString& Sigla() const { return FSigla; }
    void SetSigla(const QString& value);
    // Never raises: a text that is no number reads 0.
    double TextAsFloat() const;
    void SetTextAsFloat(double value);
    const QString& FormatString() const { return FFormatString; }

    bool IsEmpty() const override;
    // Formats the text again (after the keys and after any edit the keys
    // did not make, such as a paste).
    void Reformat();

protected:
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;

private:
    QString StripSigla(const QString& s) const;
    void AddSigla();
    // The caret right after the last integer digit.
    int UnitsPosition() const;
    void SetCaret(int position);

    bool FDeleteBuffer = false;
    int FDecimalOffset = 1;
    int FMaxLength = 15;
    int FDecimals = 2;
    TNumberValues FNumberValues{TNumberValue::nvPositive};
    QString FFormatString;
    QString FSigla;
    TAlignment FAlignment = TAlignment::taRightJustify;
    bool FAutoSelect = false;
    bool FReformatting = false;
};

// The data-aware currency edit: the same keys, with the format (and so the
// decimals) taken from the linked field. The window text is right-aligned.
class TPzXDBCurrencyEdit : public TPzXDBEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBCurrencyEdit(TComponent* owner);

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    const TNumberValues& NumberValues() const { return FNumberValues; }
    void SetNumberValues(const TNumberValues& value);
    int Decimals() const { return FDecimals; }
    const QString& FormatFloatText() const { return FFormatFloat; }
    double TextAsFloat() const;

    void ValidateEdit() override;
    // Formats the text again, when a field that can change is linked.
    void Reformat();

protected:
    void DoEnter() override;
    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;

private:
    void SetUpFormat();
    void PrepareEdit();
    // Puts the record into edit mode; the text the field shows then is
    // formatted again with the caret and selection where they were.
    bool EnsureEditing();
    int UnitsPosition() const;
    void SetCaret(int position);

    bool FDeleteBuffer = false;
    int FDecimalOffset = 1;
    int FMaxLength = 15;
    int FDecimals = 2;
    TNumberValues FNumberValues{TNumberValue::nvPositive};
    QString FFormatFloat;
    bool FAutoSelect = false;
    bool FReformatting = false;
};
