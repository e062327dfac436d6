#pragma once

#include "StdCtrls.h"

#include "Currency.h"

#include <QString>
#include <cstdint>
#include <functional>

class QToolButton;

enum class TNumberBoxMode { nbmInteger, nbmFloat, nbmCurrency };
TAVORIN_ENUM_NAMES(TNumberBoxMode, "nbmInteger", "nbmFloat", "nbmCurrency");

// Where the currency string stands: before or after the number, with or
// without a blank between.
enum class TNumberBoxCurrencyFormat { nbcfPrefix, nbcfPostfix, nbcfPrefixSpace, nbcfPostfixSpace };
TAVORIN_ENUM_NAMES(TNumberBoxCurrencyFormat, "nbcfPrefix", "nbcfPostfix", "nbcfPrefixSpace", "nbcfPostfixSpace");

enum class TNumberBoxSpinButtonPlacement { nbspNone, nbspCompact, nbspInline };
TAVORIN_ENUM_NAMES(TNumberBoxSpinButtonPlacement, "nbspNone", "nbspCompact", "nbspInline");

using TNumberBoxValidateCharEvent = std::function<void(TObject* sender, QChar ch, bool& accept)>;
using TNumberBoxEvaluateEvent = std::function<void(TObject* sender, const QString& expression, double& value)>;

// A numeric edit in integer, float or currency mode, with up and down
// buttons and steps on the arrow and page keys. The value is the number the
// text reads (thousands separators and the currency string ignored); a text
// that reads no number leaves the last value. Expressions are not evaluated:
// AcceptExpressions is kept for the forms that set it.
class TCustomNumberBox : public TCustomEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomNumberBox(TComponent* owner);

    TNumberBoxMode Mode() const { return FMode; }
    void SetMode(TNumberBoxMode value);
    int Decimal() const { return FDecimal; }
    void SetDecimal(int value);
    const QString& CurrencyString() const { return FCurrencyString; }
    void SetCurrencyString(const QString& value);
    TNumberBoxCurrencyFormat CurrencyFormat() const { return FCurrencyFormat; }
    void SetCurrencyFormat(TNumberBoxCurrencyFormat value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Equal bounds mean none.
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    double SmallStep() const { return FSmallStep; }
    void SetSmallStep(double value) { FSmallStep = value; }
    double LargeStep() const { return FLargeStep; }
    void SetLargeStep(double value) { FLargeStep = value; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool value) { FWrap = value; }
    bool UseUpDownKeys() const { return FUseUpDownKeys; }
    void SetUseUpDownKeys(bool value) { FUseUpDownKeys = value; }
    bool UseMouseWheel() const { return FUseMouseWheel; }
    void SetUseMouseWheel(bool value) { FUseMouseWheel = value; }
    bool AcceptExpressions() const { return FAcceptExpressions; }
    void SetAcceptExpressions(bool value) { FAcceptExpressions = value; }
    bool UseNaNValue() const { return FUseNaNValue; }
    void SetUseNaNValue(bool value) { FUseNaNValue = value; }
    TColor NegativeValueColor() const { return FNegativeValueColor; }
    void SetNegativeValueColor(TColor value) { FNegativeValueColor = value; }
    TNumberBoxSpinButtonPlacement SpinButtonPlacement() const { return FPlacement; }
    void SetSpinButtonPlacement(TNumberBoxSpinButtonPlacement value);

    // The value (extended) and its typed views.
    double Value() const;
    void SetValue(double value);
    int64_t ValueInt() const;
    void SetValueInt(int64_t value) { SetValue(double(value)); }
    double ValueFloat() const { return Value(); }
    void SetValueFloat(double value) { SetValue(value); }
    Currency ValueCurrency() const { return Currency::FromDouble(Value()); }
    void SetValueCurrency(Currency value) { SetValue(value.ToDouble()); }

    // The text of `value` in the box's mode.
    QString FormatValue(double value) const;
    // The text shown; the data-aware box shows its field's text.
    virtual QString GetDisplayText() const { return Text(); }
    // One step up or down; a large step for the page keys.
    void Step(bool up, bool large);
    QToolButton* UpButton() const { return FUpButton; }
    QToolButton* DownButton() const { return FDownButton; }

    TNotifyEvent OnChangeValue;
    TNumberBoxValidateCharEvent OnValidateChar;
    TNumberBoxEvaluateEvent OnEvaluateExpression;

protected:
    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void DoExit() override;
    void Resize() override;
    // A press of one of the buttons.
    virtual void SpinButtonClick(bool up);
    // Formats the text of the value again.
    void UpdateText();

private:
    bool ReadNumber(const QString& text, double& value) const;
    double Clamp(double value) const;
    void PlaceButtons();

    TNumberBoxMode FMode = TNumberBoxMode::nbmInteger;
    int FDecimal = 2;
    QString FCurrencyString;
    TNumberBoxCurrencyFormat FCurrencyFormat = TNumberBoxCurrencyFormat::nbcfPrefix;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    double FMinValue = 0;
    double FMaxValue = 0;
    double FSmallStep = 1;
    double FLargeStep = 10;
    bool FWrap = false;
    bool FUseUpDownKeys = true;
    bool FUseMouseWheel = false;
    bool FAcceptExpressions = false;
    bool FUseNaNValue = false;
    TColor FNegativeValueColor = clNone;
    TNumberBoxSpinButtonPlacement FPlacement = TNumberBoxSpinButtonPlacement::nbspNone;
    mutable double FValue = 0;
    QToolButton* FUpButton = nullptr;
    QToolButton* FDownButton = nullptr;
};

class TNumberBox : public TCustomNumberBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TNumberBox(TComponent* owner);
};
