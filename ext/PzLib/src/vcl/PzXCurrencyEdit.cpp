/*
 * Turns key presses and pasted text into a formatted number, once for a free-standing edit and
 * once for an edit linked to a dataset field. KeyDown covers Delete, the clipboard keys and the
 * clearing of old text; KeyPress then applies the character through the shared helpers
 * applyCurrencyDelete and applyCurrencyKey. After such an edit the text goes through Reformat, and
 * the caret is put back by its distance from the right end. FDeleteBuffer, set on entry, lets the
 * first digit replace the old value, and FReformatting keeps Change from reading back text that
 * Reformat itself writes. Examples below use "." for decimals and "," for thousands.
 */
#include "PzXCurrencyEdit.h"

#include "PzLibMessages.h"
#include "PzStrUtils.h"

#include "DataSet.h"
#include "FieldDataLink.h"
#include "Fields.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Reflection.h"
#include "Strings.h"

#include <QLineEdit>

namespace {

bool IsDigitKey(TWord key)
{
    // 48 to 57 are the virtual key codes of the digit row, 96 to 105 those of the numeric keypad.
    // Shift is not looked at here, so callers that care test it themselves.
    return (key >= 48 && key <= 57) || (key >= 96 && key <= 105);
}

// Deletes the character at the 1-based position; nothing outside the text.
void DeleteAt(QString& s, int position)
{
    if (position >= 1 && position <= s.size())
        s.remove(position - 1, 1);
}

// Inserts at the 1-based position, clamped to the text.
void InsertAt(QString& s, int position, QChar c)
{
    s.insert(qBound(0, position - 1, int(s.size())), c);
}

// The remainder with the sign of the dividend (C++ already does so).
int Mod(int a, int b)
{
    return a % b;
}

// The Delete key on the text of a currency edit: the digit right of the
// caret goes (a decimal becomes 0); `d` is the caret's distance from the
// right end.
void applyCurrencyDelete(QString& t, int& d, int dec, int o)
{
    const int len = int(t.size());
    // Integer part: the digit is removed and the number gets shorter. From the separator on, the
    // else branch keeps the length and writes a 0 instead.
    if (d > dec + o) {
        // The grouping test below counts a decimal separator. Without decimals there is none, so e
        // is moved by one for the test and moved back after it.
        int e = d;
        if (dec == 0)
            ++e;
        // A thousands separator right of the caret is stepped over, so that the digit behind it
        // goes. In "1,234.56" with the caret after the 1, d is 7 and 7 - 2 - 1 = 4 divides by 4; e
        // becomes 6, the 2 at position 3 is deleted and d ends as 5. The reformatted "134.56" then
        // has its caret after the 1.
        if (Mod(e - dec - 1, 4) == 0)
            --e;
        if (dec == 0)
            --e;
        DeleteAt(t, len - e + 1);
        d = e - 1;
    } else {
        // Right before the decimal separator, Delete steps over it and hits the first decimal:
        // "1,234.56" with d = 3 becomes "1,234.06" with d = 1. Without decimals and with the caret
        // at the end, d turns -1 and nothing is deleted; SetCaret clamps the resulting position.
        if (d == dec + o)
            --d;
        if (d > 0) {
            DeleteAt(t, len - d + o);
            InsertAt(t, int(t.size()) - d + o + 1, u'0');
            --d;
        }
    }
}

// One key on the text of a currency edit: `t` and the caret's distance `d`
// from its right end change as the key asks. `decimalKey` moves the caret
// to the decimals, `resetKey` back before them.
void applyCurrencyKey(QString& t, int& d, QChar key, int dec, int o, int maxLength, const TNumberValues& values,
                      bool decimalKey, bool resetKey)
{
    const int len = int(t.size());
    if (key >= u'0' && key <= u'9') {
        // Left of the decimals a digit is inserted and d stays, so the caret remains at the same
        // place seen from the right: "0.00" with d = 3 and key 5 gives "05.00", which Reformat
        // turns into "5.00". Only this case lengthens the text, so only it checks maxLength.
        if (d >= dec + o) {
            if (len < maxLength)
                InsertAt(t, len - d + 1, key);
        } else if (d >= 1) {
            // Among the decimals a digit overwrites the one right of the caret and the caret moves
            // on. At the right end (d = 0) a digit is ignored.
            t[len - d] = key;
            --d;
        }
    } else if (key == u'\b') {
        int e = d;
        if (d > dec) {
            if (dec == 0)
                ++e;
            // Right behind a thousands separator, Backspace takes the digit before it, since
            // deleting the separator alone would be undone by the next formatting. In "1,234.56"
            // with d = 6, 6 - 2 = 4 divides by 4, e becomes 7 and the 1 at position 1 is deleted.
            if (Mod(e - dec, 4) == 0)
                ++e;
            if (dec == 0)
                --e;
            DeleteAt(t, len - e);
        } else {
            // Right behind the decimal separator, Backspace steps over it and deletes the units
            // digit: "1,234.56" with d = 2 becomes "1,23.56" with d = 3. Further right the deleted
            // decimal is replaced by 0, so the number of decimals stays the same.
            if (e == dec && dec > 0)
                ++e;
            DeleteAt(t, len - e);
            if (e <= dec && dec > 0) {
                InsertAt(t, int(t.size()) - e + 1, u'0');
                ++e;
            }
        }
        d = e;
    } else if (key == u'-') {
        // The sign goes in front whatever the caret position, which leaves d valid. It is refused
        // when negative values are not allowed, when one is there already, or when the text is at
        // its maximum length.
        if (values.Contains(TNumberValue::nvNegative) && !t.contains(u'-') && len < maxLength)
            t.prepend(u'-');
    } else if (key == u'+') {
        if (values.Contains(TNumberValue::nvPositive) && t.contains(u'-'))
            t.remove(u'-');
    } else if (decimalKey) {
        d = dec;
    } else if (resetKey) {
        d = dec + o;
    }
}

} // namespace

QString FilterNumberText(const QString& text)
{
    QString result;
    bool hasDecimal = false;
    for (QChar c : text) {
        // A minus is collected wherever it stands and sorted out after the loop; a second decimal
        // separator is dropped, so "1.2.3" reads 1.23.
        if (c >= u'0' && c <= u'9')
            result += c;
        else if (c == u'-')
            result += c;
        else if (c == FormatSettings.DecimalSeparator && !hasDecimal) {
            result += c;
            hasDecimal = true;
        }
    }
    // Every sign stands in front: "1-2" reads -12, not an unreadable text.
    if (result.contains(u'-')) {
        result.remove(u'-');
        result.prepend(u'-');
    }
    return result;
}

const TClassInfo& TPzXCurrencyEdit::ClassInfo()
{
    // Built once, on the first call. The defaults repeat the values the constructor sets, so a
    // change to one belongs in the other as well.
    static const TClassInfo info(
        TClassInfoBuilder<TPzXCurrencyEdit>("TPzXCurrencyEdit")
            .Parent<TPzXEdit>()
            .Factory<TComponent*>()
            .Property("Alignment", &TPzXCurrencyEdit::Alignment, &TPzXCurrencyEdit::SetAlignment)
            .Default(TAlignment::taRightJustify)
            .Property("AutoSelect", &TPzXCurrencyEdit::AutoSelect, &TPzXCurrencyEdit::SetAutoSelect)
            .Default(false)
            .Property("MaxLength", &TPzXCurrencyEdit::MaxLength, &TPzXCurrencyEdit::SetMaxLength)
            .Default(15)
            .Property("NumberValues", &TPzXCurrencyEdit::NumberValues, &TPzXCurrencyEdit::SetNumberValues)
            .Default(TNumberValues{TNumberValue::nvPositive})
            .Property("TextAsFloat", &TPzXCurrencyEdit::TextAsFloat, &TPzXCurrencyEdit::SetTextAsFloat)
            .Property("Sigla", &TPzXCurrencyEdit::Sigla, &TPzXCurrencyEdit::SetSigla)
            .Property("Decimals", &TPzXCurrencyEdit::Decimals, &TPzXCurrencyEdit::SetDecimals)
            .Default(2));
    return info;
}

TPzXCurrencyEdit::TPzXCurrencyEdit(TComponent* owner) : TPzXEdit(owner)
{
    SetAlignment(TAlignment::taRightJustify);
    FAutoSelect = false;
    FDecimalOffset = 1;
    FDecimals = 2;
    // The format uses "." and "," whatever the user's settings are, while the text on the next
    // line has to carry the actual decimal separator from FormatSettings.
    FFormatString = QStringLiteral("#,##0.00");
    SetText(QStringLiteral("0") + FormatSettings.DecimalSeparator + QStringLiteral("00"));
    FMaxLength = 15;
    FNumberValues = TNumberValues{TNumberValue::nvPositive};
}

void TPzXCurrencyEdit::SetAlignment(TAlignment value)
{
    FAlignment = value;
    // Without a widget the value is only remembered.
    if (!EditWidget())
        return;
    switch (value) {
    case TAlignment::taLeftJustify: EditWidget()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    case TAlignment::taCenter: EditWidget()->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
    default: EditWidget()->setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    }
}

void TPzXCurrencyEdit::SetMaxLength(int value)
{
    if (value == FMaxLength)
        return;
    // Zero does not mean "no limit" here; it is refused like a negative value. Text already in the
    // edit is not shortened when the limit drops.
    if (value <= 0)
        throw EComponentError(PzLibMessages::ERR_MAX_LENGTH());
    FMaxLength = value;
}

void TPzXCurrencyEdit::SetNumberValues(const TNumberValues& value)
{
    if (value == FNumberValues)
        return;
    // An empty set would allow neither sign, so at least one value is required.
    if (value.IsEmpty())
        throw EComponentError(PzLibMessages::ERR_NUM_VALUES());
    FNumberValues = value;
}

void TPzXCurrencyEdit::SetDecimals(int value)
{
    // A value out of range is ignored without an error and the old number of decimals stays. With
    // a MaxLength of 15, 0 to 13 are accepted and 14 is not.
    if (value >= 0 && value < FMaxLength - 1)
        FDecimals = value;
    FFormatString = QStringLiteral("#,##0");
    if (FDecimals > 0)
        FFormatString += u'.' + QString(FDecimals, u'0');
    // FDecimalOffset is the width of the decimal separator in the text, which the caret arithmetic
    // adds to the decimals. It must change together with FDecimals and before Reformat.
    FDecimalOffset = FDecimals > 0 ? 1 : 0;
    Reformat();
}

void TPzXCurrencyEdit::SetSigla(const QString& value)
{
    if (value == FSigla)
        return;
    // The old symbol has to go before FSigla changes, because StripSigla looks for the current
    // FSigla.
    SetText(StripSigla(Text()));
    FSigla = value;
    AddSigla();
}

QString TPzXCurrencyEdit::StripSigla(const QString& s) const
{
    if (FSigla.isEmpty())
        return s;
    const int at = int(s.indexOf(FSigla));
    // The symbol counts only with a blank behind it, the form AddSigla writes: with "$", "$ 1.00"
    // becomes "1.00" and "$1.00" is left as it is.
    if (at < 0 || s.mid(at + FSigla.size(), 1) != QStringLiteral(" "))
        return s;
    QString result = s;
    result.remove(at, FSigla.size() + 1);
    return result;
}

void TPzXCurrencyEdit::AddSigla()
{
    // Does nothing when the symbol is already in the text, so repeated calls do not pile it up.
    if (!FSigla.isEmpty() && !Text().contains(FSigla))
        SetText(FSigla + u' ' + Text());
}

double TPzXCurrencyEdit::TextAsFloat() const
{
    QString text = StripSigla(Text());
    // Without decimals there is no separator to put back.
    if (FDecimals > 0) {
        text = PlaceDecimalSeparator(text, FDecimals);
    } else {
        text.remove(FormatSettings.ThousandSeparator);
        text.remove(FormatSettings.DecimalSeparator);
    }
    double value = 0;
    return TryStrToFloat(text, value) ? value : 0;
}

void TPzXCurrencyEdit::SetTextAsFloat(double value)
{
    SetText(FormatFloat(FFormatString, value));
    AddSigla();
}

bool TPzXCurrencyEdit::IsEmpty() const
{
    // Zero counts as empty, so "0.00" does too, and so does a text that cannot be read, since
    // TextAsFloat gives 0 for it.
    return Text().isEmpty() || TextAsFloat() == 0;
}

void TPzXCurrencyEdit::Reformat()
{
    // While this is set, Change passes the notification on without reading the text again;
    // otherwise SetText below could lead back into Reformat. The flag has to be cleared on an
    // exception too, or later pastes would no longer be formatted.
    FReformatting = true;
    try {
        QString t = Text();
        bool hadSigla = false;
        if (!FSigla.isEmpty() && t.contains(FSigla)) {
            t.remove(t.indexOf(FSigla), FSigla.size());
            t = Trim(t);
            hadSigla = true;
        }
        // A minus anywhere makes the number negative, and so does a NumberValues without
        // nvPositive. The sign is taken off before the conversion and put back afterwards, so
        // "-0.00" keeps a minus that was typed before its digits.
        const bool negative = t.contains(u'-') || !FNumberValues.Contains(TNumberValue::nvPositive);
        if (negative)
            t.remove(u'-');
        // Only what can be part of a number is read: a pasted or assigned
        // text with other characters cannot make the conversion fail.
        t.remove(FormatSettings.ThousandSeparator);
        t = FilterNumberText(t);
        if (t.isEmpty())
            t = QStringLiteral("0");
        t = FormatFloat(FFormatString, StrToFloat(t));
        if (negative && !t.startsWith(u'-'))
            t.prepend(u'-');
        SetText(t);
        if (hadSigla)
            AddSigla();
    } catch (...) {
        FReformatting = false;
        throw;
    }
    FReformatting = false;
}

int TPzXCurrencyEdit::UnitsPosition() const
{
    // For "1,234.56" this is 8 - 2 - 1 = 5, right after the 4. For a text shorter than its
    // decimals it is negative, which SetCaret clamps to 0.
    return int(Text().size()) - FDecimals - FDecimalOffset;
}

void TPzXCurrencyEdit::SetCaret(int position)
{
    if (EditWidget())
        EditWidget()->setCursorPosition(qBound(0, position, int(Text().size())));
}

void TPzXCurrencyEdit::DoEnter()
{
    SetText(StripSigla(Text()));
    TPzXEdit::DoEnter();
    SetCaret(UnitsPosition());
    // Set after the text has changed, because Change clears it when it reads an edit back.
    FDeleteBuffer = true;
}

void TPzXCurrencyEdit::DoExit()
{
    if (!FSigla.isEmpty())
        AddSigla();
    TPzXEdit::DoExit();
}

void TPzXCurrencyEdit::KeyDown(TWord& key, const TShiftState& shift)
{
    // The base class sees the key first and can use it up by setting it to 0.
    TPzXEdit::KeyDown(key, shift);
    if (key == 0)
        return;
    // The clipboard keys work here, so that their letters never reach the
    // number keys below.
    if (shift.Contains(TShiftStateFlag::ssCtrl) && !shift.Contains(TShiftStateFlag::ssAlt)) {
        switch (key) {
        case 'C': case VK_INSERT: CopyToClipboard(); key = 0; return;
        case 'A': SelectAll(); key = 0; return;
        case 'V': if (!ReadOnly()) PasteFromClipboard(); key = 0; return;
        case 'X': if (!ReadOnly()) CutToClipboard(); else CopyToClipboard(); key = 0; return;
        case 'Z': if (!ReadOnly()) Undo(); key = 0; return;
        default: break;
        }
    }
    if (key == VK_INSERT && shift.Contains(TShiftStateFlag::ssShift)) {
        if (!ReadOnly())
            PasteFromClipboard();
        key = 0;
        return;
    }
    if (ReadOnly())
        return;
    const bool digit = IsDigitKey(key);
    const int len = int(Text().size());
    const int ss = SelStart();
    const int sl = SelLength();
    const int dec = FDecimals;
    const int o = FDecimalOffset;

    // The first digit typed at the units position replaces the whole value.
    if (FDeleteBuffer && digit && (Text().isEmpty() || ss == UnitsPosition())) {
        FDeleteBuffer = false;
        SetText(QString());
        Reformat();
        SetCaret(UnitsPosition());
        return;
    }
    const bool shifted = shift.Contains(TShiftStateFlag::ssShift);
    // The selection is removed here for both keys. Delete is then finished and set to 0, while a
    // digit goes on to KeyPress, which inserts it at the caret placed here. When nothing but zero
    // is left, the caret goes to the units position.
    if (sl > 0 && !shifted && (digit || key == VK_DELETE)) {
        const QString t = Text().left(ss) + Text().mid(ss + sl);
        if (key == VK_DELETE)
            key = 0;
        FDeleteBuffer = false;
        SetText(t);
        Reformat();
        SetCaret(TextAsFloat() != 0 ? ss : UnitsPosition());
        return;
    }
    if (key == VK_DELETE) {
        QString t = Text();
        // Measured from the right edge of the selection, as in KeyPress.
        int d = len - ss - sl;
        applyCurrencyDelete(t, d, dec, o);
        key = 0;
        SetText(t);
        Reformat();
        SetCaret(int(Text().size()) - d);
        return;
    }
    // Any other key that gets this far, an arrow for instance, ends the replace mode, so digits
    // typed later are inserted into the value.
    FDeleteBuffer = false;
}

void TPzXCurrencyEdit::KeyPress(QChar& key)
{
    // Both characters stand for the decimal key, so the keypad's point also works where the
    // separator is a comma.
    if (key == u'.' || key == u',')
        key = FormatSettings.DecimalSeparator;
    TPzXEdit::KeyPress(key);
    if (key.isNull() || ReadOnly())
        return;
    QString t = Text();
    const int len = int(t.size());
    // The caret is kept by its distance from the right, because formatting adds and drops
    // thousands separators on the left. With "123.45" and d = 3, key 4 gives "1234.45", then
    // "1,234.45", and the caret goes to 8 - 3 = 5, again before the decimals.
    int d = len - SelStart() - SelLength();
    const int dec = FDecimals;
    const int o = FDecimalOffset;

    applyCurrencyKey(t, d, key, dec, o, FMaxLength, FNumberValues,
                     key == FormatSettings.DecimalSeparator && (key == u',' || key == u'.'), key == QChar(27));
    // The key is used up even when applyCurrencyKey did nothing with it, so the widget does not
    // insert the character a second time and letters never show.
    key = QChar();
    SetText(t);
    Reformat();
    SetCaret(int(Text().size()) - d);
}

void TPzXCurrencyEdit::Change()
{
    // An edit the keys did not make (a paste, a cut, an undo, a drop): the
    // text is read back as a number at once, keeping the caret's distance
    // from the right end.
    if (Modified() && !FReformatting) {
        const int d = int(Text().size()) - SelStart() - SelLength();
        const QString before = Text();
        FDeleteBuffer = false;
        // A sign the edit may not take is not taken from a paste either.
        if (!FNumberValues.Contains(TNumberValue::nvNegative) && before.contains(u'-')) {
            QString unsigned_ = before;
            unsigned_.remove(u'-');
            SetText(unsigned_);
        }
        // Reformat has FReformatting set, so the Change its SetText causes goes straight to the
        // base class. Only when the text comes out unchanged is the base called from here.
        Reformat();
        SetCaret(int(Text().size()) - d);
        if (Text() != before)
            return; // the formatted text has already told its change
    }
    TPzXEdit::Change();
}

// --- TPzXDBCurrencyEdit ---------------------------------------------------

const TClassInfo& TPzXDBCurrencyEdit::ClassInfo()
{
    using C = TPzXDBCurrencyEdit;
    // Decimals is not published for this class, as SetUpFormat derives it from the linked field.
    static const TClassInfo info(TClassInfoBuilder<C>("TPzXDBCurrencyEdit")
                                     .Parent<TPzXDBEdit>()
                                     .Factory<TComponent*>()
                                     .Property("AutoSelect", &C::AutoSelect, &C::SetAutoSelect)
                                     .Default(false)
                                     .Property("NumberValues", &C::NumberValues, &C::SetNumberValues)
                                     .Default(TNumberValues{TNumberValue::nvPositive})
                                     .Property("MaxLength", &C::MaxLength, &C::SetMaxLength)
                                     .Default(15));
    return info;
}

TPzXDBCurrencyEdit::TPzXDBCurrencyEdit(TComponent* owner) : TPzXDBEdit(owner)
{
    if (EditWidget())
        EditWidget()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TPzXDBCurrencyEdit::SetMaxLength(int value)
{
    if (value == FMaxLength)
        return;
    if (value <= 0)
        throw EComponentError(PzLibMessages::ERR_MAX_LENGTH());
    FMaxLength = value;
}

void TPzXDBCurrencyEdit::SetNumberValues(const TNumberValues& value)
{
    if (value == FNumberValues)
        return;
    if (value.IsEmpty())
        throw EComponentError(PzLibMessages::ERR_NUM_VALUES());
    FNumberValues = value;
}

double TPzXDBCurrencyEdit::TextAsFloat() const
{
    QString text = Text();
    if (FDecimals > 0) {
        text = PlaceDecimalSeparator(text, FDecimals);
    } else {
        text.remove(FormatSettings.ThousandSeparator);
        text.remove(FormatSettings.DecimalSeparator);
    }
    double value = 0;
    return TryStrToFloat(text, value) ? value : 0;
}

void TPzXDBCurrencyEdit::ValidateEdit()
{
    QString text = Text();
    // The base class is to get the plain number, "1234.56" instead of "1,234.56". FReformatting is
    // set around SetText because Change would otherwise format the separators back in.
    if (text.contains(FormatSettings.ThousandSeparator)) {
        text.remove(FormatSettings.ThousandSeparator);
        FReformatting = true;
        SetText(text);
        FReformatting = false;
    }
    TPzXDBEdit::ValidateEdit();
}

void TPzXDBCurrencyEdit::SetUpFormat()
{
    // The field is used without a test, so one must be linked; PrepareEdit checks that. An edit
    // mask wins over EditFormat, that over DisplayFormat, and the built-in formats apply only
    // while the dataset is in one of the three states below. Otherwise the format stays empty.
    TField* field = Field();
    QString format;
    if (!field->EditMask().isEmpty()) {
        format = field->EditMask().left(qMax(0, int(field->EditMask().size()) - 4));
    } else if (const auto* numeric = dynamic_cast<const TNumericField*>(field)) {
        if (!numeric->EditFormat().isEmpty())
            format = numeric->EditFormat();
        else if (!numeric->DisplayFormat().isEmpty())
            format = numeric->DisplayFormat();
        else if (TDataSet* ds = field->DataSet();
                 ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert
                        || ds->State() == TDataSetState::dsSetKey))
            format = dynamic_cast<const TIntegerField*>(field) ? QStringLiteral("###0") : QStringLiteral("#,##0.00");
    }
    FFormatFloat.clear();
    // Literal text in the format is dropped, because the caret arithmetic needs a text made of the
    // number alone: "$ #,##0.00" becomes "#,##0.00", whose dot at index 5 of 8 characters gives 8
    // - 6 = 2 decimals. A format without a dot, such as "###0", gives none.
    for (QChar c : format)
        if (c == u'#' || c == u'+' || c == u',' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))
            FFormatFloat += c;
    const int dot = int(FFormatFloat.indexOf(u'.'));
    if (dot >= 0) {
        FDecimals = int(FFormatFloat.size()) - (dot + 1);
        FDecimalOffset = 1;
    } else {
        FDecimals = 0;
        FDecimalOffset = 0;
    }
    Reformat();
}

void TPzXDBCurrencyEdit::PrepareEdit()
{
    if (!Field())
        return;
    // Worked out anew each time, since the built-in formats depend on the state of the dataset,
    // which can have changed since the last call.
    SetUpFormat();
    if (Text().isEmpty()) {
        Reformat();
        SetCaret(UnitsPosition());
    }
}

void TPzXDBCurrencyEdit::Reformat()
{
    // The text of a field that cannot be changed stays as the field shows it.
    if (!Field() || !DataLink()->CanModify())
        return;
    FReformatting = true;
    try {
        QString t = Text();
        const bool negative = t.contains(u'-') || !FNumberValues.Contains(TNumberValue::nvPositive);
        if (negative)
            t.remove(u'-');
        if (t.isEmpty())
            t = QStringLiteral("0");
        t.remove(FormatSettings.ThousandSeparator);
        // The symbol has to go before the filter runs, because it can contain the decimal
        // separator: from "Rs. 1.50" the filter alone would keep the first point and read ".150".
        if (!FormatSettings.CurrencyString.isEmpty()) {
            const int at = int(t.indexOf(FormatSettings.CurrencyString, 0, Qt::CaseInsensitive));
            if (at >= 0)
                t.remove(at, FormatSettings.CurrencyString.size());
        }
        t.remove(u' ');
        // Only what can be part of a number is read: a pasted text cannot
        // make the conversion fail.
        t = FilterNumberText(t);
        if (t.isEmpty())
            t = QStringLiteral("0");
        // With an empty format the text is only cleaned, not formatted.
        if (!FFormatFloat.isEmpty())
            t = FormatFloat(FFormatFloat, StrToFloat(t));
        if (negative && !t.startsWith(u'-'))
            t.prepend(u'-');
        // An unchanged text is not written again, which avoids a needless change notification.
        if (t != Text())
            SetText(t);
    } catch (...) {
        FReformatting = false;
        throw;
    }
    FReformatting = false;
}

int TPzXDBCurrencyEdit::UnitsPosition() const
{
    return int(Text().size()) - FDecimals - FDecimalOffset;
}

void TPzXDBCurrencyEdit::SetCaret(int position)
{
    if (EditWidget())
        EditWidget()->setCursorPosition(qBound(0, position, int(Text().size())));
}

void TPzXDBCurrencyEdit::DoEnter()
{
    TPzXDBEdit::DoEnter();
    // A null field is not formatted, so entering it does not turn an empty text into a zero.
    if (Field() && !Field()->IsNull()) {
        PrepareEdit();
        SetCaret(UnitsPosition());
    }
    FDeleteBuffer = true;
}

bool TPzXDBCurrencyEdit::EnsureEditing()
{
    if (DataLink()->Editing())
        return true;
    // Position and selection are taken before Edit, because the text can be replaced when editing
    // begins. If "1234.50" with the caret before the point (d = 3) becomes "1,234.50", the caret
    // goes to 8 - 3 = 5.
    const int len = int(Text().size());
    const int sl = SelLength();
    const int d = len - SelStart() - sl;
    if (!DataLink()->Edit())
        return false;
    PrepareEdit();
    const int start = qMax(0, int(Text().size()) - d - sl);
    if (sl > 0)
        EditWidget()->setSelection(start, sl);
    else
        SetCaret(start);
    return true;
}

void TPzXDBCurrencyEdit::KeyDown(TWord& key, const TShiftState& shift)
{
    const bool ctrl = shift.Contains(TShiftStateFlag::ssCtrl);
    // Done before the base class gets the key and before the text is measured below. The result is
    // not needed: each branch that changes the text asks DataLink()->Edit() again and is skipped
    // when that refuses.
    if (IsDigitKey(key) || key == VK_DELETE || (ctrl && (key == 'V' || key == 'X')))
        EnsureEditing();
    TPzXDBEdit::KeyDown(key, shift);
    if (key == 0)
        return;
    if (shift.Contains(TShiftStateFlag::ssCtrl) && !shift.Contains(TShiftStateFlag::ssAlt)) {
        switch (key) {
        case 'C': case VK_INSERT: CopyToClipboard(); key = 0; return;
        case 'A': SelectAll(); key = 0; return;
        case 'V': if (DataLink()->Edit()) PasteFromClipboard(); key = 0; return;
        // When the record cannot be edited, cutting falls back to copying.
        case 'X': if (DataLink()->Edit()) CutToClipboard(); else CopyToClipboard(); key = 0; return;
        default: break;
        }
    }
    const bool digit = IsDigitKey(key);
    const int len = int(Text().size());
    const int ss = SelStart();
    const int sl = SelLength();
    const int dec = FDecimals;
    const int o = FDecimalOffset;
    const bool shifted = shift.Contains(TShiftStateFlag::ssShift);

    // Edit stands last in the condition, so the record is put into edit mode only when the other
    // tests have passed. As in TPzXCurrencyEdit, the digit itself is left for KeyPress to insert.
    if (FDeleteBuffer && digit && (Text().isEmpty() || ss == UnitsPosition()) && DataLink()->Edit()) {
        FDeleteBuffer = false;
        PrepareEdit();
        SetText(QString());
        Reformat();
        SetCaret(UnitsPosition());
        return;
    }
    if (sl > 0 && !shifted && (digit || key == VK_DELETE) && DataLink()->Edit()) {
        const QString t = Text().left(ss) + Text().mid(ss + sl);
        if (key == VK_DELETE)
            key = 0;
        FDeleteBuffer = false;
        SetText(t);
        Reformat();
        SetCaret(TextAsFloat() != 0 ? ss : UnitsPosition());
        return;
    }
    if (key == VK_DELETE && DataLink()->Edit()) {
        QString t = Text();
        int d = len - ss - sl;
        applyCurrencyDelete(t, d, dec, o);
        key = 0;
        SetText(t);
        Reformat();
        SetCaret(int(Text().size()) - d);
        return;
    }
    FDeleteBuffer = false;
}

void TPzXDBCurrencyEdit::KeyPress(QChar& key)
{
    if (key == u'.' || key == u',')
        key = FormatSettings.DecimalSeparator;
    // Other control characters, such as Enter and Escape, do not start editing here.
    if (key == u'\b' || key.unicode() >= 32)
        EnsureEditing();
    TPzXDBEdit::KeyPress(key);
    // A key outside this list is left unchanged for whoever called. A key the base class has set
    // to null is in the list and acts as the reset key, which moves the caret back before the
    // decimals.
    const bool handled = key.isNull() || key == u'\b' || key == u'+' || key == u'-'
                         || key == FormatSettings.DecimalSeparator || (key >= u'0' && key <= u'9');
    if (!handled || !DataLink()->Edit())
        return;
    // The text and the caret are read after this call, because it can reformat the text and change
    // FDecimals and FDecimalOffset.
    PrepareEdit();
    QString t = Text();
    const int len = int(t.size());
    int d = len - SelStart() - SelLength();
    const int dec = FDecimals;
    const int o = FDecimalOffset;

    applyCurrencyKey(t, d, key, dec, o, FMaxLength, FNumberValues, key == FormatSettings.DecimalSeparator,
                     key.isNull());
    key = QChar();
    SetText(t);
    Reformat();
    SetCaret(int(Text().size()) - d);
}

void TPzXDBCurrencyEdit::Change()
{
    TPzXDBEdit::Change();
    // An edit the keys did not make (a paste, a cut, a drop) is read back
    // as a number at once.
    if (Modified() && !FReformatting && Field()) {
        const int d = int(Text().size()) - SelStart() - SelLength();
        FDeleteBuffer = false;
        // Reformat takes any minus as the sign, so one that NumberValues does not allow has to go
        // first: a pasted "-1234.5" becomes "1234.5" and then, with two decimals, "1,234.50". The
        // flag keeps this intermediate text from being read back by a nested Change.
        if (!FNumberValues.Contains(TNumberValue::nvNegative) && Text().contains(u'-')) {
            QString unsigned_ = Text();
            unsigned_.remove(u'-');
            FReformatting = true;
            SetText(unsigned_);
            FReformatting = false;
        }
        Reformat();
        SetCaret(int(Text().size()) - d);
    }
}
