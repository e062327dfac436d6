/*
 * Gives typed access to the column values of a data set and manages the list that owns the fields.
 * A setter packs its value into a raw buffer and passes it to SetData, which checks the state of
 * the data set, may run OnValidate and then hands the buffer over. Getters go the other way
 * through GetData, where false means null. Blob fields use streams from the data set instead. The
 * setters for size, kind and data set need an inactive data set. A field and its TFields point at
 * each other, so both sides must be updated together.
 */
#include "Fields.h"

#include "DataSet.h"
#include "Streams.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Strings.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// States in which SetData lets a value through. Besides editing these include key entry,
// calculation and filtering, where the values written are not an ordinary edit of the record.
bool InWriteStates(TDataSetState state)
{
    switch (state) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsSetKey:
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsFilter:
    case TDataSetState::dsNewValue:
    case TDataSetState::dsInternalCalc:
        return true;
    default:
        return false;
    }
}

// Puts the name of the data set in front, as in "Orders: Invalid field size". A detached field or
// an unnamed data set gives the bare message.
QString FieldError(const TField* field, const QString& message)
{
    const TDataSet* ds = field->DataSet();
    if (ds && !ds->Name().isEmpty())
        return ds->Name() + QStringLiteral(": ") + message;
    return message;
}

// Canonical decimal text: optional "-", digits, optional "." and digits
// without trailing zeros; empty when `text` is not a decimal number.
QString CanonicalDecimal(const QString& text, QChar decimalSeparator)
{
    // Traced for " -007.50": trimming and taking off the sign leave "007.50", the parts are "007"
    // and "50", zeros are stripped to "7" and "5", and the result is "-7.5".
    QString s = Trim(text);
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    QString intPart, fracPart;
    bool seenPoint = false;
    for (QChar c : s) {
        // Digits of other scripts are refused, because the caller stores the result as Latin-1. An
        // exponent, an inner space or a second sign ends in the empty result too.
        if (c.isDigit() && c.unicode() < 128)
            (seenPoint ? fracPart : intPart).append(c);
        else if ((c == decimalSeparator || c == u'.') && !seenPoint)
            seenPoint = true;
        else
            return QString();
    }
    // One side of the point may be missing: ".5" becomes "0.5" and "5." becomes "5", but a lone
    // "." or a lone sign is no number.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return QString();
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    while (fracPart.endsWith(u'0'))
        fracPart.chop(1);
    QString result = intPart;
    if (!fracPart.isEmpty())
        result += u'.' + fracPart;
    // Zero carries no sign, so "-0.00" and "0" end up as the same text.
    if (negative && result != QStringLiteral("0"))
        result.prepend(u'-');
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// TField

TField::TField(TComponent* owner) : TComponent(owner) {}

// The size is stored without CheckSize. A virtual call from this constructor would reach TField's
// own version, which accepts nothing but 0 and would refuse the 20 of a string field.
TField::TField(TFieldType dataType, int size) : FDataType(dataType), FSize(size) {}

TField::~TField()
{
    // Takes the field out of the owner's lists, so that deleting a field directly leaves no
    // dangling pointer there. TFields::FreeField clears FDataSet first and so skips this step.
    if (FDataSet)
        FDataSet->FFields->Detach(this);
}

// Moves the field from one data set to another, or detaches it when given null. Both data sets
// must be inactive, since the set of fields may not change under an open one.
void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet) {
        FDataSet->CheckInactive();
        FDataSet->FFields->Detach(this);
    }
    if (dataSet) {
        dataSet->CheckInactive();
        // Unnamed fields skip this check, so a data set can hold several of them until they are
        // named.
        if (!FFieldName.isEmpty() && dataSet->FindField(FFieldName))
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(FFieldName));
        dataSet->FFields->Add(this);
    }
    // Add has already set the pointer when there is a new data set; this line is what clears it
    // when the argument is null.
    FDataSet = dataSet;
}

void TField::SetFieldName(const QString& name)
{
    // A change of case alone, such as "id" to "ID", is let through before the lookup, which would
    // otherwise find this very field and report a duplicate.
    if (FDataSet && !SameText(name, FFieldName) && FDataSet->FindField(name))
        throw EDatabaseError(FieldError(this, QStringLiteral("Duplicate field name '%1'").arg(name)));
    FFieldName = name;
}

// The size goes into the layout of the record, hence the inactive data set. CheckSize is virtual
// and applies the limits of the concrete field class before anything is stored.
void TField::SetSize(int size)
{
    if (FDataSet)
        FDataSet->CheckInactive();
    CheckSize(size);
    FSize = size;
}

// A plain field has no size of its own, so just 0 passes. Classes with a size, such as the string,
// byte and BCD fields, override this with their own range.
void TField::CheckSize(int size) const
{
    if (size != 0)
        throw EDatabaseError(FieldError(this, QStringLiteral("Invalid field size")));
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (FDataSet)
        FDataSet->CheckInactive();
    FFieldKind = kind;
}

int TField::Index() const
{
    return FDataSet ? FDataSet->Fields().IndexOf(this) : -1;
}

void TField::SetIndex(int index)
{
    if (!FDataSet)
        return;
    const int count = FDataSet->Fields().Count();
    // Out-of-range positions are clamped, not refused: with 5 fields, 99 becomes 4 and -3 becomes
    // 0. TFields::Move relies on this, as it does not check its target.
    index = std::max(0, std::min(index, count - 1));
    FDataSet->FFields->Move(Index(), index);
    FDataSet->DataEvent(TDataEvent::deFieldListChange, 0);
}

void TField::SetDisplayLabel(const QString& label)
{
    // A label equal to the field name is kept as empty, meaning no label of its own, so a later
    // rename leaves no outdated copy behind.
    FDisplayLabel = label == FFieldName ? QString() : label;
    if (FDataSet)
        FDataSet->DataEvent(TDataEvent::deLayoutChange, 0);
}

void TField::SetDisplayWidth(int width)
{
    FDisplayWidth = width;
    if (FDataSet)
        FDataSet->DataEvent(TDataEvent::deLayoutChange, 0);
}

void TField::SetVisible(bool visible)
{
    // Setting the same value again returns early, which saves the listeners a needless layout
    // change.
    if (FVisible == visible)
        return;
    FVisible = visible;
    if (FDataSet)
        FDataSet->DataEvent(TDataEvent::deLayoutChange, 0);
}

bool TField::CanModify() const
{
    if (FReadOnly || !FDataSet)
        return false;
    // A calculated field can be written just while the data set computes its values. A lookup
    // field passes in any state, and both bypass the data set's own CanModify.
    if (FFieldKind == TFieldKind::fkCalculated || FFieldKind == TFieldKind::fkLookup)
        return FDataSet->State() == TDataSetState::dsCalcFields || FFieldKind == TFieldKind::fkLookup;
    return FDataSet->CanModify();
}

bool TField::IsNull() const
{
    // A null buffer asks whether there is a value without copying it. During OnValidate the answer
    // concerns the proposed value, not the stored one.
    return !GetData(nullptr);
}

void TField::Clear()
{
    SetData(nullptr);
}

// Copies the raw value into `buffer` and returns false for null, leaving the buffer as it was. The
// buffer must have room for DataSize() bytes; callers zero it beforehand.
bool TField::GetData(void* buffer) const
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    // While Validate runs, reads are answered from the value about to be written. In an OnValidate
    // handler started by SetAsInteger(5), GetAsInteger therefore returns 5 although the data set
    // still holds the old number.
    if (FValidating) {
        if (!FValueBuffer)
            return false;
        if (buffer)
            std::memcpy(buffer, FValueBuffer, std::size_t(DataSize()));
        return true;
    }
    return FDataSet->GetFieldData(const_cast<TField*>(this), buffer);
}

// The common way into the record for the fields that are not blobs; null clears the value. The
// order matters: state, read-only flag, validation, and just then the data set, so a throw in any
// of the checks leaves the record untouched.
void TField::SetData(const void* buffer)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    const TDataSetState state = FDataSet->State();
    if (!InWriteStates(state))
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), FDataSet);
    // The read-only flag guards edits of data fields. Key entry, filtering and calculation may
    // still write to such a field.
    if (FReadOnly && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        && FFieldKind == TFieldKind::fkData)
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(DisplayName()), FDataSet);
    // Values written while calculating, filtering or setting new values are not user edits, so
    // OnValidate is left out for them. It does run for dsEdit, dsInsert and dsSetKey.
    if (state != TDataSetState::dsCalcFields && state != TDataSetState::dsFilter
        && state != TDataSetState::dsNewValue && state != TDataSetState::dsInternalCalc)
        Validate(buffer);
    FDataSet->SetFieldData(this, buffer);
}

// Lends the pending buffer to GetData for the length of the OnValidate call. A handler rejects the
// value by throwing, which keeps SetData from reaching the data set.
void TField::Validate(const void* buffer)
{
    if (!OnValidate)
        return;
    FValidating = true;
    FValueBuffer = buffer;
    // The two members must be reset on a throw as well. Otherwise later reads would still go to
    // the caller's buffer, which is gone by then.
    try {
        OnValidate(this);
    } catch (...) {
        FValidating = false;
        FValueBuffer = nullptr;
        throw;
    }
    FValidating = false;
    FValueBuffer = nullptr;
}

void TField::Change()
{
    if (OnChange)
        OnChange(this);
}

void TField::CheckRequired()
{
    if (FRequired && IsNull())
        DatabaseError(QStringLiteral("Field '%1' must have a value").arg(DisplayName()), FDataSet);
}

void TField::FocusControl()
{
    // The address of the field travels as the integer argument, so a listener has to cast it back
    // to TField. An inactive data set gets no event.
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(TDataEvent::deFocusControl, reinterpret_cast<intptr_t>(this));
}

void TField::PropertyChanged(bool layoutAffected)
{
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(layoutAffected ? TDataEvent::deLayoutChange : TDataEvent::deDataSetChange, 0);
}

bool TField::IsValidChar(QChar c) const
{
    // An empty set means no restriction, not that every character is refused.
    return FValidChars.IsEmpty() || FValidChars.Contains(c);
}

// The text for editing. A handler in OnGetText replaces GetText entirely and is told by its last
// argument whether it serves editing (false) or display (true).
QString TField::Text() const
{
    QString text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    else
        GetText(text, false);
    return text;
}

QString TField::DisplayText() const
{
    QString text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    else
        GetText(text, true);
    return text;
}

// The counterpart of Text(). With OnSetText assigned, nothing is stored unless the handler does
// it.
void TField::SetText(const QString& text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

void TField::GetText(QString& text, bool) const
{
    text = GetAsString();
}

// Must throw on every path: the typed getters below consist of this call and have no return
// statement of their own.
void TField::AccessError(const QString& typeName) const
{
    throw EDatabaseError(FieldError(this, QStringLiteral("Cannot access field '%1' as type %2")
                                              .arg(DisplayName(), typeName)));
}

void TField::RangeError(double value, double min, double max) const
{
    throw EDatabaseError(FieldError(this, QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                              .arg(FloatToStr(value), DisplayName(), FloatToStr(min), FloatToStr(max))));
}

void TField::ConvertError(const QString& text) const
{
    throw EConvertError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, DisplayName()));
}

QString TField::GetAsString() const { AccessError(QStringLiteral("String")); }
int TField::GetAsInteger() const { AccessError(QStringLiteral("Integer")); }
int64_t TField::GetAsLargeInt() const { AccessError(QStringLiteral("LargeInt")); }
double TField::GetAsFloat() const { AccessError(QStringLiteral("Float")); }
// Built on GetAsFloat, so a class that overrides just the float getter can be read as Currency
// too. SetAsCurrency relies on SetAsFloat in the same way.
Currency TField::GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }
bool TField::GetAsBoolean() const { AccessError(QStringLiteral("Boolean")); }
TDateTime TField::GetAsDateTime() const { AccessError(QStringLiteral("DateTime")); }
QByteArray TField::GetAsBytes() const { AccessError(QStringLiteral("Bytes")); }
void TField::SetAsString(const QString&) { AccessError(QStringLiteral("String")); }
void TField::SetAsInteger(int) { AccessError(QStringLiteral("Integer")); }
void TField::SetAsLargeInt(int64_t) { AccessError(QStringLiteral("LargeInt")); }
void TField::SetAsFloat(double) { AccessError(QStringLiteral("Float")); }
void TField::SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }
void TField::SetAsBoolean(bool) { AccessError(QStringLiteral("Boolean")); }
void TField::SetAsDateTime(TDateTime) { AccessError(QStringLiteral("DateTime")); }
void TField::SetAsBytes(const QByteArray&) { AccessError(QStringLiteral("Bytes")); }

Variant TField::GetAsVariant() const
{
    // Null is tested first, because the typed getters turn it into 0, false or an empty string and
    // the difference would be lost.
    if (IsNull())
        return Variant::Null();
    using enum TFieldType;
    switch (DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
        return Variant(GetAsInteger());
    // Unsigned 32-bit values reach 4294967295, beyond the range of int, so they travel as 64-bit
    // numbers together with ftLargeint.
    case ftLongWord: case ftLargeint:
        return Variant(GetAsLargeInt());
    case ftBoolean:
        return Variant(GetAsBoolean());
    case ftFloat: case ftExtended: case ftSingle:
        return Variant(GetAsFloat());
    case ftCurrency: case ftBCD:
        return Variant(GetAsCurrency());
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        return Variant::FromDateTime(GetAsDateTime());
    // Strings, blobs, bytes and ftFMTBcd go out as text. For ftFMTBcd this keeps digits that a
    // double could not hold.
    default:
        return Variant(GetAsString());
    }
}

void TField::SetAsVariant(const Variant& value)
{
    // Both the null and the empty variant clear the field. The switch below mirrors GetAsVariant,
    // so a type moved to another group there has to move here too.
    if (value.IsNull() || value.IsEmpty()) {
        Clear();
        return;
    }
    using enum TFieldType;
    switch (DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
        SetAsInteger(value.ToInteger());
        break;
    case ftLongWord: case ftLargeint:
        SetAsLargeInt(value.ToInt64());
        break;
    case ftBoolean:
        SetAsBoolean(value.ToBoolean());
        break;
    case ftFloat: case ftExtended: case ftSingle:
        SetAsFloat(value.ToDouble());
        break;
    case ftCurrency: case ftBCD:
        SetAsCurrency(value.ToCurrency());
        break;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        SetAsDateTime(value.ToDateTime());
        break;
    default:
        SetAsString(value.ToString());
        break;
    }
}

// The data set looks the value up as of the state dsOldValue; the field keeps no copy of it.
// NewValue does the same with dsNewValue.
Variant TField::OldValue() const
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    return FDataSet->GetStateFieldValue(TDataSetState::dsOldValue, const_cast<TField*>(this));
}

Variant TField::NewValue() const
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    return FDataSet->GetStateFieldValue(TDataSetState::dsNewValue, const_cast<TField*>(this));
}

// ---------------------------------------------------------------------------
// String fields

TStringField::TStringField() : TField(TFieldType::ftString, 20) {}
TStringField::TStringField(TFieldType type, int size) : TField(type, size) {}
TWideStringField::TWideStringField() : TStringField(TFieldType::ftWideString, 20) {}
// A GUID in text form has 32 hex digits, 4 hyphens and 2 braces, which makes 38 characters;
// CheckSize accepts no other size.
TGuidField::TGuidField() : TStringField(TFieldType::ftGuid, 38) {}

void TStringField::CheckSize(int size) const
{
    if (size < 0 || size > 32767)
        throw EDatabaseError(FieldError(this, QStringLiteral("Invalid field size")));
}

void TGuidField::CheckSize(int size) const
{
    if (size != 38)
        throw EDatabaseError(FieldError(this, QStringLiteral("Invalid field size")));
}

QString TStringField::GetAsString() const
{
    QByteArray buffer(DataSize(), '\0');
    if (!GetData(buffer.data()))
        return QString();
    const auto* units = reinterpret_cast<const char16_t*>(buffer.constData());
    int length = 0;
    // A text that fills the whole field has no terminating zero, so the scan must stop at Size()
    // as well.
    while (length < Size() && units[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar*>(units), length);
}

// Cuts longer text at Size() characters and fills the rest with zeros, which mark the end for
// GetAsString. DataSize() has to be at least twice Size(), as a character unit takes 2 bytes.
// Empty text is written as an empty value here, whereas the numeric, boolean and date fields turn
// it into null.
void TStringField::SetAsString(const QString& value)
{
    QByteArray buffer(DataSize(), '\0');
    QString text = value.left(Size());
    // A cut between the two halves of one character drops its first half
    // too: a lone half is no text and could not be saved.
    if (text.size() < value.size() && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    std::memcpy(buffer.data(), text.utf16(), std::size_t(text.size()) * 2);
    SetData(buffer.constData());
}

int TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }
int64_t TStringField::GetAsLargeInt() const { return StrToInt64(GetAsString()); }
double TStringField::GetAsFloat() const { return StrToFloat(GetAsString()); }
Currency TStringField::GetAsCurrency() const { return StrToCurr(GetAsString()); }

bool TStringField::GetAsBoolean() const
{
    const QString s = GetAsString();
    // Just the first letter counts: "True", "yes" and "T" are true, while "1", an empty text and
    // null are false. SetAsBoolean writes "T" or "F", which reads back correctly.
    return !s.isEmpty() && (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y');
}

TDateTime TStringField::GetAsDateTime() const { AccessError(QStringLiteral("DateTime")); }
void TStringField::SetAsInteger(int value) { SetAsString(IntToStr(value)); }
void TStringField::SetAsLargeInt(int64_t value) { SetAsString(IntToStr(value)); }
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }
void TStringField::SetAsCurrency(Currency value) { SetAsString(CurrToStr(value)); }
void TStringField::SetAsBoolean(bool value) { SetAsString(value ? QStringLiteral("T") : QStringLiteral("F")); }

// ---------------------------------------------------------------------------
// Numeric fields

bool TNumericField::IsValidChar(QChar c) const
{
    // A set given for the field replaces the built-in choice completely, including the signs and
    // separators.
    if (!ValidChars().IsEmpty())
        return ValidChars().Contains(c);
    return c.isDigit() || c == u'+' || c == u'-' || c == u'E' || c == u'e'
        || c == FormatSettings.DecimalSeparator || c == FormatSettings.ThousandSeparator;
}

TIntegerField::TIntegerField() : TIntegerField(TFieldType::ftInteger, 4, INT32_MIN, INT32_MAX) {}

// FTypeMin and FTypeMax are what the storage can hold and stay fixed. FMinValue and FMaxValue are
// the optional narrower range; both at 0 means that none is set.
TIntegerField::TIntegerField(TFieldType type, int dataSize, int64_t minValue, int64_t maxValue)
    : TNumericField(type), FDataSize(dataSize), FMinValue(0), FMaxValue(0), FTypeMin(minValue), FTypeMax(maxValue)
{
}

TSmallintField::TSmallintField() : TIntegerField(TFieldType::ftSmallint, 2, INT16_MIN, INT16_MAX) {}
TShortintField::TShortintField() : TIntegerField(TFieldType::ftShortint, 1, INT8_MIN, INT8_MAX) {}
TByteField::TByteField() : TIntegerField(TFieldType::ftByte, 1, 0, UINT8_MAX) {}
TWordField::TWordField() : TIntegerField(TFieldType::ftWord, 2, 0, UINT16_MAX) {}
TLongWordField::TLongWordField() : TIntegerField(TFieldType::ftLongWord, 4, 0, UINT32_MAX) {}
TAutoIncField::TAutoIncField() : TIntegerField(TFieldType::ftAutoInc, 4, INT32_MIN, INT32_MAX) {}
TLargeintField::TLargeintField() : TIntegerField(TFieldType::ftLargeint, 8, INT64_MIN, INT64_MAX) {}

int TIntegerField::GetDefaultWidth() const
{
    return FDataSize == 8 ? 15 : (FDataSize == 4 ? 10 : 6);
}

// Unpacks by data type, because signedness matters: the bytes FF FF are -1 for ftSmallint and
// 65535 for ftWord. The default branch serves the 4-byte signed types, ftInteger and ftAutoInc.
// `value` is left unset when the result is false, so callers must test it.
bool TIntegerField::GetValue(int64_t& value) const
{
    uint8_t buffer[8] = {};
    if (!GetData(buffer))
        return false;
    switch (DataType()) {
    case TFieldType::ftShortint: { int8_t v; std::memcpy(&v, buffer, 1); value = v; break; }
    case TFieldType::ftByte: { uint8_t v; std::memcpy(&v, buffer, 1); value = v; break; }
    case TFieldType::ftSmallint: { int16_t v; std::memcpy(&v, buffer, 2); value = v; break; }
    case TFieldType::ftWord: { uint16_t v; std::memcpy(&v, buffer, 2); value = v; break; }
    case TFieldType::ftLongWord: { uint32_t v; std::memcpy(&v, buffer, 4); value = v; break; }
    case TFieldType::ftLargeint: { int64_t v; std::memcpy(&v, buffer, 8); value = v; break; }
    default: { int32_t v; std::memcpy(&v, buffer, 4); value = v; break; }
    }
    return true;
}

void TIntegerField::SetValue(int64_t value)
{
    // One bound other than 0 switches the range on, and then the other counts as well, even at 0.
    // With 0 and 10 the limits are 0 to 10; with -5 and 0 they are -5 to 0.
    const bool ranged = FMinValue != 0 || FMaxValue != 0;
    const int64_t lo = ranged ? FMinValue : FTypeMin;
    const int64_t hi = ranged ? FMaxValue : FTypeMax;
    // The type limits hold even when the field's own range is wider. A byte field with a maximum
    // of 1000 still refuses 300, and the message names 255 as the upper limit.
    if (value < lo || value > hi || value < FTypeMin || value > FTypeMax)
        RangeError(double(value), double(std::max(lo, FTypeMin)), double(std::min(hi, FTypeMax)));
    uint8_t buffer[8] = {};
    // Packing by width through unsigned types keeps the bit pattern: -1 in a 2-byte field is
    // stored as FFFF, and GetValue restores the sign from the data type. The width and the type
    // given to the constructor must therefore match.
    switch (FDataSize) {
    case 1: { auto v = uint8_t(value); std::memcpy(buffer, &v, 1); break; }
    case 2: { auto v = uint16_t(value); std::memcpy(buffer, &v, 2); break; }
    case 4: { auto v = uint32_t(value); std::memcpy(buffer, &v, 4); break; }
    default: std::memcpy(buffer, &value, 8); break;
    }
    SetData(buffer);
}

void TIntegerField::GetText(QString& text, bool displayText) const
{
    int64_t value;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    const QString& format = displayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    // The display format is not used for editing. With just a DisplayFormat set, 1234 may be shown
    // with separators but is offered for editing as plain "1234", which SetAsString can parse.
    if (format.isEmpty() || (!displayText && EditFormat().isEmpty()))
        text = IntToStr(value);
    else
        text = FormatFloat(format, double(value));
}

QString TIntegerField::GetAsString() const
{
    int64_t value;
    return GetValue(value) ? IntToStr(value) : QString();
}

int TIntegerField::GetAsInteger() const
{
    int64_t value;
    if (!GetValue(value))
        return 0;
    // Can happen for ftLongWord and ftLargeint alone. A value of 3000000000 raises here, while
    // GetAsLargeInt returns it unchanged.
    if (value < INT32_MIN || value > INT32_MAX)
        RangeError(double(value), INT32_MIN, INT32_MAX);
    return int(value);
}

int64_t TIntegerField::GetAsLargeInt() const
{
    int64_t value;
    return GetValue(value) ? value : 0;
}

double TIntegerField::GetAsFloat() const { return double(GetAsLargeInt()); }
Currency TIntegerField::GetAsCurrency() const { return Currency::FromInt64(GetAsLargeInt()); }

bool TIntegerField::GetAsBoolean() const
{
    AccessError(QStringLiteral("Boolean"));
}

void TIntegerField::SetAsString(const QString& value)
{
    // Empty text means null, not 0 and not an error. The same rule holds for the float, BCD and
    // boolean fields.
    if (value.isEmpty()) {
        Clear();
        return;
    }
    int64_t v;
    if (!TryStrToInt64(value, v))
        ConvertError(value);
    SetValue(v);
}

void TIntegerField::SetAsInteger(int value) { SetValue(value); }
void TIntegerField::SetAsLargeInt(int64_t value) { SetValue(value); }
void TIntegerField::SetAsFloat(double value) { SetValue(Round(value)); }
void TIntegerField::SetAsCurrency(Currency value) { SetValue(Round(value.ToDouble())); }
void TIntegerField::SetAsBoolean(bool) { AccessError(QStringLiteral("Boolean")); }

// ---------------------------------------------------------------------------
// Float fields

TFloatField::TFloatField() : TFloatField(TFieldType::ftFloat) {}
TFloatField::TFloatField(TFieldType type) : TNumericField(type) {}
TCurrencyField::TCurrencyField() : TFloatField(TFieldType::ftCurrency) { SetCurrency(true); }
TExtendedField::TExtendedField() : TFloatField(TFieldType::ftExtended) {}
// A 4-byte float carries about 7 significant decimal digits; more would show digits that come from
// the conversion to double.
TSingleField::TSingleField() : TFloatField(TFieldType::ftSingle) { SetPrecision(7); }

bool TFloatField::GetValue(double& value) const
{
    uint8_t buffer[8] = {};
    if (!GetData(buffer))
        return false;
    // ftSingle occupies 4 bytes and is widened here, so a stored 0.1 reads back as roughly
    // 0.100000001. The other float types, ftExtended included, are read as 8-byte doubles.
    if (DataType() == TFieldType::ftSingle) {
        float f;
        std::memcpy(&f, buffer, 4);
        value = f;
    } else {
        std::memcpy(&value, buffer, 8);
    }
    return true;
}

void TFloatField::SetAsFloat(double value)
{
    // As with integers, two zeros mean that no range is set. NaN fails both comparisons and slips
    // past this test, which is why the check for finite values below is needed even with a range.
    if ((FMinValue != 0 || FMaxValue != 0) && (value < FMinValue || value > FMaxValue))
        RangeError(value, FMinValue, FMaxValue);
    if (!std::isfinite(value))
        throw EDatabaseError(FieldError(this, QStringLiteral("Invalid floating point value for field '%1'").arg(DisplayName())));
    uint8_t buffer[8] = {};
    if (DataType() == TFieldType::ftSingle) {
        const auto f = float(value);
        std::memcpy(buffer, &f, 4);
    } else {
        std::memcpy(buffer, &value, 8);
    }
    SetData(buffer);
}

void TFloatField::SetAsString(const QString& value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    double v;
    if (!TryStrToFloat(value, v))
        ConvertError(value);
    SetAsFloat(v);
}

void TFloatField::GetText(QString& text, bool displayText) const
{
    double value;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    // An explicit format comes first, then the currency style for display, then the general form.
    // The edit text leaves out the currency style so that it stays a plain number.
    const QString& format = displayText ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        text = FormatFloat(format, value);
    else if (displayText && FCurrency)
        text = FloatToStrF(value, TFloatFormat::ffCurrency, FPrecision, FormatSettings.CurrencyDecimals);
    else
        text = FloatToStrF(value, TFloatFormat::ffGeneral, FPrecision, 0);
}

QString TFloatField::GetAsString() const
{
    double value;
    return GetValue(value) ? FloatToStr(value) : QString();
}

double TFloatField::GetAsFloat() const
{
    double value;
    return GetValue(value) ? value : 0.0;
}

int TFloatField::GetAsInteger() const { return int(Round(GetAsFloat())); }
int64_t TFloatField::GetAsLargeInt() const { return Round(GetAsFloat()); }
Currency TFloatField::GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }

// ---------------------------------------------------------------------------
// BCD fields

TBCDField::TBCDField() : TNumericField(TFieldType::ftBCD, 4) {}

void TBCDField::CheckSize(int size) const
{
    if (size < 0 || size > 4)
        throw EDatabaseError(FieldError(this, QStringLiteral("Invalid field size")));
}

// The buffer holds the raw 64-bit integer of Currency, so reading and writing need no detour
// through double and lose no digits.
bool TBCDField::GetValue(Currency& value) const
{
    int64_t raw = 0;
    if (!GetData(&raw))
        return false;
    value = Currency::FromRaw(raw);
    return true;
}

void TBCDField::SetAsCurrency(Currency value)
{
    const int64_t raw = value.Raw();
    SetData(&raw);
}

void TBCDField::SetAsString(const QString& value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    Currency v;
    if (!TryStrToCurr(value, v))
        ConvertError(value);
    SetAsCurrency(v);
}

void TBCDField::GetText(QString& text, bool displayText) const
{
    Currency value;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    const QString& format = displayText ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        text = FormatCurr(format, value);
    else if (displayText && FCurrency)
        text = CurrToStrF(value, TFloatFormat::ffCurrency, FormatSettings.CurrencyDecimals);
    else
        text = CurrToStr(value);
}

QString TBCDField::GetAsString() const
{
    Currency value;
    return GetValue(value) ? CurrToStr(value) : QString();
}

Currency TBCDField::GetAsCurrency() const
{
    Currency value;
    return GetValue(value) ? value : Currency();
}

double TBCDField::GetAsFloat() const { return GetAsCurrency().ToDouble(); }
// Cuts off the fraction, unlike the float and FMTBcd fields, which call Round: 2.75 gives 2 here.
int TBCDField::GetAsInteger() const { return int(GetAsCurrency().Trunc()); }
int64_t TBCDField::GetAsLargeInt() const { return GetAsCurrency().Trunc(); }

// ---------------------------------------------------------------------------
// FMTBcd fields

TFMTBCDField::TFMTBCDField() : TNumericField(TFieldType::ftFMTBcd, 8) {}

void TFMTBCDField::CheckSize(int size) const
{
    if (size < 0 || size > 32)
        throw EDatabaseError(FieldError(this, QStringLiteral("Invalid field size")));
}

// The value is kept as text with "." as its decimal point, whatever the user's settings. The point
// is replaced by the current separator on the way out, because GetAsFloat and GetAsCurrency parse
// this result again.
QString TFMTBCDField::GetAsString() const
{
    char buffer[MaxTextLength + 1] = {};
    if (!GetData(buffer))
        return QString();
    // Guarantees a terminator in case the data set filled the whole buffer.
    buffer[MaxTextLength] = 0;
    QString text = QString::fromLatin1(buffer);
    if (FormatSettings.DecimalSeparator != u'.')
        text.replace(u'.', FormatSettings.DecimalSeparator);
    return text;
}

void TFMTBCDField::SetAsString(const QString& value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // Storing one canonical form gives equal numbers equal text: "1.50" and "01.5" are both kept
    // as "1.5". The length is tested on this form, so surplus zeros do not count against
    // MaxTextLength.
    const QString canonical = CanonicalDecimal(value, FormatSettings.DecimalSeparator);
    if (canonical.isEmpty() || canonical.size() > MaxTextLength)
        ConvertError(value);
    char buffer[MaxTextLength + 1] = {};
    const QByteArray latin = canonical.toLatin1();
    // Fits by the check above, and the extra byte of the zeroed buffer remains as the terminator.
    std::memcpy(buffer, latin.constData(), std::size_t(latin.size()));
    SetData(buffer);
}

void TFMTBCDField::GetText(QString& text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const QString& format = displayText ? DisplayFormat() : EditFormat();
    // Without a format the stored digits are shown as they are; with one the value passes through
    // double.
    text = format.isEmpty() ? GetAsString() : FormatFloat(format, GetAsFloat());
}

// The typed setters all go through SetAsString, so the canonical form and the length limit apply
// to them as well.
void TFMTBCDField::SetAsInteger(int value) { SetAsString(IntToStr(value)); }
void TFMTBCDField::SetAsLargeInt(int64_t value) { SetAsString(IntToStr(value)); }
void TFMTBCDField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }
void TFMTBCDField::SetAsCurrency(Currency value) { SetAsString(CurrToStr(value)); }
double TFMTBCDField::GetAsFloat() const { return IsNull() ? 0.0 : StrToFloat(GetAsString()); }
Currency TFMTBCDField::GetAsCurrency() const { return IsNull() ? Currency() : StrToCurr(GetAsString()); }
int TFMTBCDField::GetAsInteger() const { return int(Round(GetAsFloat())); }
int64_t TFMTBCDField::GetAsLargeInt() const { return Round(GetAsFloat()); }

// ---------------------------------------------------------------------------
// Boolean fields

TBooleanField::TBooleanField() : TField(TFieldType::ftBoolean)
{
    SetDisplayValues(QStringLiteral("True;False"));
}

// Takes the texts for true and false, separated by a semicolon: "Yes;No" gives "Yes" and "No".
// With "Yes" alone the text for false is empty. A missing text for true, as in ";No", is refused
// before anything is changed.
void TBooleanField::SetDisplayValues(const QString& values)
{
    const int sep = int(values.indexOf(u';'));
    if (sep == 0 || values.isEmpty())
        throw EDatabaseError(FieldError(this, QStringLiteral("'%1' is not a valid value for DisplayValues").arg(values)));
    FDisplayValues = values;
    FTextTrue = sep < 0 ? values : values.left(sep);
    FTextFalse = sep < 0 ? QString() : values.mid(sep + 1);
}

int TBooleanField::GetDefaultWidth() const
{
    return int(std::max(FTextTrue.size(), FTextFalse.size()));
}

bool TBooleanField::GetAsBoolean() const
{
    int16_t v = 0;
    // Null reads as false here. GetAsString keeps the two apart and returns an empty text for
    // null.
    return GetData(&v) && v != 0;
}

int TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }

QString TBooleanField::GetAsString() const
{
    int16_t v = 0;
    if (!GetData(&v))
        return QString();
    return v != 0 ? FTextTrue : FTextFalse;
}

void TBooleanField::GetText(QString& text, bool) const
{
    text = GetAsString();
}

void TBooleanField::SetAsBoolean(bool value)
{
    // True is stored as -1, all 16 bits set, but any value other than 0 is read as true.
    const int16_t v = value ? -1 : 0;
    SetData(&v);
}

void TBooleanField::SetAsString(const QString& value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // Accepts a beginning of either display text, regardless of case: with "True;False", "t" and
    // "TRU" are true and "f" is false. The text for true is tried first and wins when both begin
    // alike.
    auto starts = [&](const QString& candidate) {
        return !candidate.isEmpty() && candidate.size() >= value.size()
            && AnsiSameText(candidate.left(value.size()), value);
    };
    if (starts(FTextTrue))
        SetAsBoolean(true);
    else if (starts(FTextFalse))
        SetAsBoolean(false);
    else
        throw EDatabaseError(FieldError(this, QStringLiteral("'%1' is not a valid boolean value for field '%2'")
                                                  .arg(value, DisplayName())));
}

// ---------------------------------------------------------------------------
// Date and time fields

TDateTimeField::TDateTimeField() : TField(TFieldType::ftDateTime) {}
TDateTimeField::TDateTimeField(TFieldType type) : TField(type) {}
TDateField::TDateField() : TDateTimeField(TFieldType::ftDate) {}
TTimeField::TTimeField() : TDateTimeField(TFieldType::ftTime) {}
TSQLTimeStampField::TSQLTimeStampField() : TDateTimeField(TFieldType::ftTimeStamp) {}

// Must agree with the number of bytes that GetValue and SetAsDateTime copy: a day or millisecond
// count takes 4 bytes, the other types a double.
int TDateTimeField::GetDataSize() const
{
    switch (DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return 4;
    default:
        return 8;
    }
}

bool TDateTimeField::GetValue(TDateTime& value) const
{
    uint8_t buffer[8] = {};
    if (!GetData(buffer))
        return false;
    switch (DataType()) {
    // The record counts days from a different origin than TDateTime; DateDelta is the distance
    // between the two.
    case TFieldType::ftDate: {
        int32_t days;
        std::memcpy(&days, buffer, 4);
        value = double(days - DateDelta);
        break;
    }
    // Milliseconds since midnight become a fraction of a day: 21600000 is 06:00 and gives 0.25.
    case TFieldType::ftTime: {
        int32_t msecs;
        std::memcpy(&msecs, buffer, 4);
        value = double(msecs) / MSecsPerDay;
        break;
    }
    // The record holds milliseconds since the other origin. They are split into whole days and the
    // time of day, and the fraction is subtracted for dates below 0: day -1 with 21600000 ms gives
    // -1 - 0.25 = -1.25, which is the reverse of SetAsDateTime.
    case TFieldType::ftDateTime: {
        double stamp;
        std::memcpy(&stamp, buffer, 8);
        const double days = std::floor(stamp / MSecsPerDay);
        const double msecs = stamp - days * MSecsPerDay;
        const double date = days - DateDelta;
        value = date >= 0 ? date + msecs / MSecsPerDay : date - msecs / MSecsPerDay;
        if (date < 0 && msecs == 0)
            value = date;
        break;
    }
    default:
        std::memcpy(&value, buffer, 8);
        break;
    }
    return true;
}

void TDateTimeField::GetText(QString& text, bool displayText) const
{
    TDateTime value;
    if (!GetValue(value)) {
        text.clear();
        return;
    }
    // FDisplayFormat is used for display alone. Edit text follows the system formats, so that
    // SetAsString can parse it again.
    QString format = displayText ? FDisplayFormat : QString();
    if (format.isEmpty()) {
        switch (DataType()) {
        case TFieldType::ftDate:
            format = FormatSettings.ShortDateFormat;
            break;
        case TFieldType::ftTime:
            format = FormatSettings.LongTimeFormat;
            break;
        default:
            text = DateTimeToStr(value);
            return;
        }
    }
    text = FormatDateTime(format, value);
}

QString TDateTimeField::GetAsString() const
{
    // Returns the edit text, so a display format does not affect it; null gives an empty string.
    QString text;
    GetText(text, false);
    return text;
}

void TDateTimeField::SetAsString(const QString& value)
{
    if (Trim(value).isEmpty()) {
        Clear();
        return;
    }
    TDateTime v;
    bool ok;
    // A date field accepts just a date and a time field just a time, each with its own parser.
    // Text of blanks has already been taken as null above.
    switch (DataType()) {
    case TFieldType::ftDate: ok = TryStrToDate(value, v); break;
    case TFieldType::ftTime: ok = TryStrToTime(value, v); break;
    default: ok = TryStrToDateTime(value, v); break;
    }
    if (!ok)
        ConvertError(value);
    SetAsDateTime(v);
}

TDateTime TDateTimeField::GetAsDateTime() const
{
    TDateTime value;
    // Null becomes 0.0, which is a valid date too, so callers that need the difference must ask
    // IsNull.
    return GetValue(value) ? value : 0.0;
}

void TDateTimeField::SetAsDateTime(TDateTime value)
{
    uint8_t buffer[8] = {};
    // Negative dates count their fraction forward from midnight too
    // (-1.25 is 29 December 1899, 06:00): split into day and time of day.
    const double day = value >= 0 ? std::floor(value) : std::ceil(value);
    const int msecs = TimeToMSecs(value);
    switch (DataType()) {
    // Stores the day and drops the time: 2.75 is kept as day 2. The ftTime branch does the
    // opposite and drops the day.
    case TFieldType::ftDate: {
        const auto days = int32_t(day + DateDelta);
        std::memcpy(buffer, &days, 4);
        break;
    }
    case TFieldType::ftTime: {
        const auto ms = int32_t(msecs);
        std::memcpy(buffer, &ms, 4);
        break;
    }
    case TFieldType::ftDateTime: {
        // For -1.25 the day is -1 and the time 21600000 ms, so the stamp is (DateDelta - 1) *
        // MSecsPerDay + 21600000. Rounding down to -2 would have moved it to the day before.
        const double stamp = (day + DateDelta) * MSecsPerDay + msecs;
        std::memcpy(buffer, &stamp, 8);
        break;
    }
    // Timestamp types keep the TDateTime as it is, without a shift of origin or a step to whole
    // milliseconds.
    default:
        std::memcpy(buffer, &value, 8);
        break;
    }
    SetData(buffer);
}

// ---------------------------------------------------------------------------
// Byte fields

TBytesField::TBytesField() : TField(TFieldType::ftBytes, 16) {}
TBytesField::TBytesField(TFieldType type, int size) : TField(type, size) {}
TVarBytesField::TVarBytesField() : TBytesField(TFieldType::ftVarBytes, 16) {}

void TBytesField::CheckSize(int size) const
{
    if (size < 1 || size > 65535)
        throw EDatabaseError(FieldError(this, QStringLiteral("Invalid field size")));
}

// Returns the full width: 3 bytes written to a 16-byte field come back followed by zeros, as the
// length is not recorded. TVarBytesField does record it.
QByteArray TBytesField::GetAsBytes() const
{
    QByteArray buffer(DataSize(), '\0');
    if (!GetData(buffer.data()))
        return QByteArray();
    return buffer;
}

void TBytesField::SetAsBytes(const QByteArray& value)
{
    QByteArray buffer(DataSize(), '\0');
    // Longer values are cut at Size(), shorter ones leave the zeros of the fresh buffer in place.
    std::memcpy(buffer.data(), value.constData(), std::size_t(std::min<qsizetype>(value.size(), Size())));
    SetData(buffer.constData());
}

QString TBytesField::GetAsString() const
{
    return QString::fromLatin1(GetAsBytes());
}

void TBytesField::SetAsString(const QString& value)
{
    SetAsBytes(value.toLatin1());
}

QByteArray TVarBytesField::GetAsBytes() const
{
    QByteArray buffer(DataSize(), '\0');
    if (!GetData(buffer.data()))
        return QByteArray();
    uint16_t length;
    std::memcpy(&length, buffer.constData(), 2);
    // The first 2 bytes hold the length. It is limited to Size(), so a larger number in the record
    // cannot claim more than the field allows.
    return buffer.mid(2, std::min<int>(length, Size()));
}

void TVarBytesField::SetAsBytes(const QByteArray& value)
{
    QByteArray buffer(DataSize(), '\0');
    // CheckSize permits at most 65535, which is why the length fits in 16 bits. DataSize() has to
    // leave room for these 2 bytes besides Size().
    const auto length = uint16_t(std::min<qsizetype>(value.size(), Size()));
    std::memcpy(buffer.data(), &length, 2);
    std::memcpy(buffer.data() + 2, value.constData(), length);
    SetData(buffer.constData());
}

// ---------------------------------------------------------------------------
// Blob fields

TBlobField::TBlobField() : TField(TFieldType::ftBlob) {}
TBlobField::TBlobField(TFieldType type) : TField(type) {}
TMemoField::TMemoField() : TBlobField(TFieldType::ftMemo) {}
TWideMemoField::TWideMemoField() : TMemoField(TFieldType::ftWideMemo) {}
TGraphicField::TGraphicField() : TBlobField(TFieldType::ftGraphic) {}

void TBlobField::SetBlobType(TFieldType type)
{
    if (DataSet())
        DataSet()->CheckInactive();
    SetDataType(type);
}

// Reads the whole content through a stream that the data set creates, since a blob has no slot in
// the record buffer. The position is set to the start, whatever the data set left it at.
QByteArray TBlobField::GetAsBytes() const
{
    if (!DataSet())
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), TBlobStreamMode::bmRead);
    stream->SetPosition(0);
    return stream->ReadBytes(stream->Size());
}

// Replaces the whole content. It does not pass through SetData, so OnValidate is not called from
// here; whether writing is possible is up to CreateBlobStream.
void TBlobField::SetAsBytes(const QByteArray& value)
{
    if (!DataSet())
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, TBlobStreamMode::bmWrite);
    if (!value.isEmpty())
        stream->WriteBuffer(value);
    // The stream is destroyed before the flag is set, so whatever its destructor does is finished
    // by then. If writing throws, FModified keeps its old value.
    stream.reset();
    FModified = true;
}

void TBlobField::Clear()
{
    // A blob is cleared by writing no bytes, because the null buffer of TField::Clear does not
    // apply to streams.
    SetAsBytes(QByteArray());
}

int TBlobField::BlobSize() const
{
    // Loads the whole content just to measure it, which is costly for large blobs.
    return int(GetAsBytes().size());
}

QString TBlobField::GetAsString() const
{
    return QString::fromLatin1(GetAsBytes());
}

void TBlobField::SetAsString(const QString& value)
{
    SetAsBytes(value.toLatin1());
}

void TBlobField::GetText(QString& text, bool displayText) const
{
    if (!displayText) {
        text = GetAsString();
        return;
    }
    // Displays a placeholder instead of the content, and its case tells whether there is any:
    // "(Memo)" for null and "(MEMO)" for a memo with a value.
    text = QStringLiteral("(%1)").arg(FieldTypeDisplayName(DataType()));
    if (!IsNull())
        text = text.toUpper();
}

QString TMemoField::GetAsString() const
{
    const QByteArray bytes = GetAsBytes();
    // Memos hold UTF-16 text, 2 bytes a unit, where TBlobField treats each byte as one Latin-1
    // character. An odd last byte is ignored.
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

void TMemoField::SetAsString(const QString& value)
{
    SetAsBytes(QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2));
}

// ---------------------------------------------------------------------------
// Type-table fields

TADTField::TADTField() : TObjectField(TFieldType::ftADT) {}
TArrayField::TArrayField() : TObjectField(TFieldType::ftArray) {}
TReferenceField::TReferenceField() : TObjectField(TFieldType::ftReference) {}
TDataSetField::TDataSetField() : TObjectField(TFieldType::ftDataSet) {}

TDataSetField::~TDataSetField()
{
    ReleaseNestedDataSet();
}

// Closes the nested data set and cuts its link to this field. It runs from the destructor and from
// TFields::FreeField, so an exception from closing must not escape.
void TDataSetField::ReleaseNestedDataSet() noexcept
{
    if (TDataSet* nested = FNestedDataSet) {
        try {
            nested->Close();
            nested->SetDataSetField(nullptr);
        } catch (...) {
            // Nothing gets through; the link goes regardless.
            FNestedDataSet = nullptr;
        }
    }
}

TDataSet* TDataSetField::NestedDataSet()
{
    // Created on first use. CreateNestedDataSet is expected to set FNestedDataSet itself; a
    // detached field without one returns null.
    if (!FNestedDataSet && DataSet())
        DataSet()->CreateNestedDataSet(this);
    return FNestedDataSet;
}
TVariantField::TVariantField() : TField(TFieldType::ftVariant) {}
TInterfaceField::TInterfaceField() : TField(TFieldType::ftInterface) {}
TIDispatchField::TIDispatchField() { SetDataType(TFieldType::ftIDispatch); }

// ---------------------------------------------------------------------------
// TFields

TFields::~TFields()
{
    // Fields still in the list go first, then those that Remove set aside. Each is taken off its
    // list before it is deleted.
    Clear();
    while (!FRemoved.isEmpty())
        FreeField(FRemoved.takeLast());
}

TField* TFields::Fields(int index) const
{
    if (index < 0 || index >= FList.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[index];
}

// Compares names without regard to case and returns null when there is no match. FieldByName is
// the variant that raises an error.
TField* TFields::FindField(const QString& name) const
{
    for (TField* f : FList)
        if (SameText(f->FieldName(), name))
            return f;
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name), FDataSet);
    return f;
}

TField* TFields::FieldByNumber(int fieldNo) const
{
    // The first field in list order wins, so the result depends on the order if two fields share a
    // number.
    for (TField* f : FList)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

void TFields::GetFieldNames(QStringList& names) const
{
    names.clear();
    for (TField* f : FList)
        names.append(f->FieldName());
}

void TFields::Clear()
{
    while (!FList.isEmpty())
        FreeField(FList.takeLast());
}

void TFields::FreeField(TField* field)
{
    // The nested data set is released while the field still belongs to its own data set.
    if (auto* nested = dynamic_cast<TDataSetField*>(field))
        nested->ReleaseNestedDataSet();
    // Cleared so that the destructor of TField does not call Detach on the list that is being
    // emptied.
    field->FDataSet = nullptr;
    delete field;
}

// Sets both sides of the link. It checks neither the name nor the state of the data set;
// TField::SetDataSet does that before calling.
void TFields::Add(TField* field)
{
    FList.append(field);
    field->FDataSet = FDataSet;
}

// Takes a field out of the list without deleting it. It waits in FRemoved, so pointers to it stay
// valid until this object is destroyed or the field is deleted directly. Null and fields not in
// the list are ignored.
void TFields::Remove(TField* field)
{
    if (!field || !FList.contains(field))
        return;
    FList.removeAll(field);
    FRemoved.append(field);
    if (FDataSet)
        FDataSet->DataEvent(TDataEvent::deFieldListChange, 0);
}

// Gives up ownership: the field leaves both lists, so it is not deleted a second time from here.
// It sends no event and leaves the field's own FDataSet to the caller.
void TFields::Detach(TField* field)
{
    FList.removeAll(field);
    FRemoved.removeAll(field);
}

void TFields::Move(int from, int to)
{
    // A `from` of -1, as Index() gives for a field that Remove has taken out, is ignored. `to`
    // must be a valid position.
    if (from != to && from >= 0)
        FList.move(from, to);
}
