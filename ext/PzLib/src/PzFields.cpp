/*
 * Adapts the standard data set fields to Italian-style editing: text arriving through SetAsString
 * is checked, stripped of thousand separators or recognised as an empty mask before the base class
 * parses it, and GetText gives display and edit text in matching forms. Macros build the class
 * information with the extra properties, and PzFieldClasses maps each field type to its class for
 * data sets and for registration. The functions at the end let callers ask about a plain TField
 * without knowing its class: they try the casts or look up a property by name, and answer with a
 * neutral value when the field is of another kind.
 */
#include "PzFields.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Format.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "PzCommonMessages.h"
#include "PzDateTimeUtils.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "Strings.h"

namespace {

// Only the 26 plain letters change, by the fixed distance of 32 between "a" (97) and "A" (65).
// Accented letters stay as they are: "perché" becomes "PERCHé". The length never changes.
QString AsciiUpper(const QString& s)
{
    QString result = s;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return result;
}

// The comparison is exact, blanks included: a mask with even one digit typed in is not empty and
// goes on to normal parsing.
bool IsEmptyMaskText(const QString& value)
{
    for (const QString& mask : {EmptyDateMaskText(), EmptyDateTimeMaskText(), EmptyDateTimeSecMaskText(),
                                EmptyTimeMSecMaskText(), EmptyTimeMaskText(), EmptyTimeSecMaskText()})
        if (value == mask)
            return true;
    return false;
}

// In both masks the "1" keeps the literal characters in the text and the last part makes a blank
// the placeholder.
const QString DateEditMask = QStringLiteral("!99/99/9999;1; ");
// Takes up to six letters or digits in upper case, room for a hexadecimal RGB value.
const QString ColorEditMask = QStringLiteral(">aaaaaa;1; ");

} // namespace

void PzNotifyLayoutChange(TField* field)
{
    // A field without data set, or with a closed one, has no layout to refresh, so nothing is
    // sent.
    if (TDataSet* ds = field->DataSet(); ds && ds->Active())
        ds->DataEvent(TDataEvent::deLayoutChange, 0);
}

// Calls the handler directly when the data set does not recalculate by itself. Only stored fields
// (fkData) start it, so the calculated fields that the handler fills do not call it again through
// here.
void PzRunCalcFieldsOnChange(TField* field)
{
    TDataSet* ds = field->DataSet();
    if (field->FieldKind() == TFieldKind::fkData && ds && !ds->AutoCalcFields() && ds->OnCalcFields)
        ds->OnCalcFields(ds);
}

QString GetBlobTextPreview(const TField* field, int maxLength, const QString& lineBreak)
{
    // The cut comes before the line breaks are replaced, so maxLength counts characters of the
    // stored text, with a CR LF pair as two.
    QString text = field->AsString().left(maxLength);
    text.replace(QStringLiteral("\r\n"), lineBreak);
    if (text.size() > maxLength)
        text = text.left(maxLength) + QStringLiteral("...");
    return text;
}

// String fields.

template <class Base>
TPzStringFieldBase<Base>::~TPzStringFieldBase() = default;

// The list is made at first use, even through a const field, and is never null. The field keeps
// ownership: callers may change the list but must not delete it, and the pointer ends with the
// field.
template <class Base>
TStringList* TPzStringFieldBase<Base>::AllowedValues() const
{
    if (!FAllowedValues)
        FAllowedValues = std::make_unique<TStringList>();
    return FAllowedValues.get();
}

// Made on demand and owned by the field in the same way as AllowedValues.
template <class Base>
TStringList* TPzStringFieldBase<Base>::AllowedValueDescriptions() const
{
    if (!FAllowedValueDescriptions)
        FAllowedValueDescriptions = std::make_unique<TStringList>();
    return FAllowedValueDescriptions.get();
}

// Throws EDatabaseError with the value and the field's label when the text does not suit the kind
// of editor. Kinds without a case pass unchecked, the color box among them.
template <class Base>
void TPzStringFieldBase<Base>::ValidateAllowedValue(const QString& value) const
{
    auto refuse = [&] {
        throw EDatabaseError(Format(PzCommonMessages::VALORE_CAMPO_ERRATO(), {value, this->DisplayLabel()}));
    };
    switch (FExtFieldType) {
    case TExtFieldType::xftComboBox:
        // Without FOnlyAllowed the list is a mere suggestion and other texts are accepted.
        if (FOnlyAllowed && AllowedValues()->IndexOf(value) < 0)
            refuse();
        break;
    case TExtFieldType::xftRadioGroup: {
        int index = 0;
        // A radio group stores the position of the choice as text, not the choice itself. With
        // three allowed values "2" passes, while "3" and "abc" are refused.
        if (!TryStrToInt(value, index) || index > AllowedValues()->Count() - 1)
            refuse();
        break;
    }
    default:
        break;
    }
}

// All checks come before the base call, so a refused text leaves the field's value untouched.
template <class Base>
void TPzStringFieldBase<Base>::SetAsString(const QString& value)
{
    // Empty text skips the list check, so a field with fixed choices can still be cleared.
    if ((FExtFieldType == TExtFieldType::xftComboBox || FExtFieldType == TExtFieldType::xftColorBox
         || FExtFieldType == TExtFieldType::xftRadioGroup)
        && !value.isEmpty())
        ValidateAllowedValue(value);
    // A Size of 0 sets no limit. Upper-casing keeps the length, so measuring the text before it is
    // enough.
    if (FRefusesLongerText && this->Size() > 0 && value.size() > this->Size())
        throw EDatabaseError(Format(PzCommonMessages::ERR_TESTO_OLTRE_DIMENSIONE(),
                                    {this->FieldName(), this->Size(), int(value.size())}));
    Base::SetAsString(FCharCase == TPzCharCase::ccUpperCase ? AsciiUpper(value) : value);
}

template <class Base>
bool TPzStringFieldBase<Base>::GetAsBoolean() const
{
    // "1", as SetAsBoolean writes it, reads back as True.
    const QString text = this->AsString();
    // Empty text has no first character to read and counts as False.
    if (text.isEmpty())
        return false;
    const QChar c = text[0];
    // For letters the first one decides, so "True" and "yes" are both True. The digit must be the
    // whole text: "1" is True, "10" is False.
    return c == QLatin1Char('T') || c == QLatin1Char('t') || c == QLatin1Char('Y') || c == QLatin1Char('y')
           || text == QLatin1String("1");
}

template <class Base>
void TPzStringFieldBase<Base>::SetAsBoolean(bool value)
{
    // Goes through this class's SetAsString, so the checks on allowed values and length hold for
    // Booleans too.
    SetAsString(value ? QStringLiteral("1") : QStringLiteral("0"));
}

// The template bodies are in this file, so each base in use must be instantiated here. Another
// base needs its own line, or its users will not link.
template class TPzStringFieldBase<TStringField>;
template class TPzStringFieldBase<TWideStringField>;

// Integers.

TPzSmallintField::TPzSmallintField()
{
    SetDefaultFormat(true);
}

void TPzSmallintField::ApplyDefaultFormat()
{
    // No thousand separators: 1234 shows as "1234", and the final 0 makes zero visible. The call
    // names the base class and so bypasses anything this class puts over SetDisplayFormat.
    TSmallintField::SetDisplayFormat(QStringLiteral("###0"));
}

void TPzSmallintField::SetAsString(const QString& value)
{
    // Grouped digits, such as those pasted from a formatted number, would not parse as an integer,
    // so the separators go first.
    TSmallintField::SetAsString(RemoveThousandSeparators(value));
}

bool TPzSmallintField::GetAsBoolean() const
{
    return AsInteger() != 0;
}

void TPzSmallintField::SetAsBoolean(bool value)
{
    SetAsInteger(value ? 1 : 0);
}

namespace {

// Shared by the 32-bit and 64-bit integer fields. Base is given explicitly so that the qualified
// call reaches the library's SetDisplayFormat and not one of F.
template <class F, class Base>
void ApplyIntegerFormat(F& field)
{
    // A color is edited as hexadecimal text, hence the letters in the mask. GetText of these
    // fields replaces the formatted number with that text.
    if (field.ForColor()) {
        field.SetEditMask(ColorEditMask);
        field.Base::SetDisplayFormat(QStringLiteral("$#######0"));
    } else {
        field.Base::SetDisplayFormat(QStringLiteral("###0"));
    }
}

} // namespace

TPzIntegerField::TPzIntegerField()
{
    SetDefaultFormat(true);
}

void TPzIntegerField::ApplyDefaultFormat()
{
    ApplyIntegerFormat<TPzIntegerField, TIntegerField>(*this);
}

// The reverse of GetText: a color field reads its text as hexadecimal RGB and any other field as a
// decimal number.
void TPzIntegerField::SetAsString(const QString& value)
{
    if (!FForColor)
        TIntegerField::SetAsString(RemoveThousandSeparators(value));
    else if (Trim(value).isEmpty())
        Clear();
    else
        SetAsInteger(HexRGBToColor(value));
}

void TPzIntegerField::GetText(QString& text, bool displayText) const
{
    // The base text is asked for first because it tells whether there is a value at all: blank
    // text stays blank and is not turned into a color. Display and edit text are alike for a
    // color.
    TIntegerField::GetText(text, displayText);
    if (FForColor && !Trim(text).isEmpty())
        text = ColorToHexRGB(AsInteger());
}

bool TPzIntegerField::GetAsBoolean() const
{
    return AsInteger() != 0;
}

void TPzIntegerField::SetAsBoolean(bool value)
{
    SetAsInteger(value ? 1 : 0);
}

TPzLargeIntField::TPzLargeIntField()
{
    SetDefaultFormat(true);
}

void TPzLargeIntField::ApplyDefaultFormat()
{
    ApplyIntegerFormat<TPzLargeIntField, TLargeintField>(*this);
}

void TPzLargeIntField::SetAsString(const QString& value)
{
    // Same rule as in TPzIntegerField: blank clears, other color text is read as hexadecimal, and
    // plain numbers lose their separators.
    if (!FForColor)
        TLargeintField::SetAsString(RemoveThousandSeparators(value));
    else if (Trim(value).isEmpty())
        Clear();
    else
        SetAsLargeInt(HexRGBToColor(value));
}

void TPzLargeIntField::GetText(QString& text, bool displayText) const
{
    TLargeintField::GetText(text, displayText);
    // The color routine is given an int, so only the low 32 bits of the stored value count.
    if (FForColor && !Trim(text).isEmpty())
        text = ColorToHexRGB(int(AsLargeInt()));
}

bool TPzLargeIntField::GetAsBoolean() const
{
    return AsLargeInt() != 0;
}

void TPzLargeIntField::SetAsBoolean(bool value)
{
    SetAsLargeInt(value ? 1 : 0);
}

TPzWordField::TPzWordField()
{
    SetDefaultFormat(true);
}

void TPzWordField::ApplyDefaultFormat()
{
    TWordField::SetDisplayFormat(QStringLiteral("###0"));
}

TPzAutoIncField::TPzAutoIncField()
{
    SetDefaultFormat(true);
}

void TPzAutoIncField::ApplyDefaultFormat()
{
    TAutoIncField::SetDisplayFormat(QStringLiteral("###0"));
}

// Booleans.

TPzBooleanField::TPzBooleanField() = default;

// Display text has just two forms, and null shows as "0" like False. Edit text comes from the base
// class, so null need not look like False there.
void TPzBooleanField::GetText(QString& text, bool displayText) const
{
    if (displayText)
        text = !IsNull() && AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    else
        TBooleanField::GetText(text, displayText);
}

// Floats and decimals.

TPzFloatField::TPzFloatField()
{
    SetDefaultFormat(true);
}

void TPzFloatField::ApplyDefaultFormat()
{
    // Two decimals and grouped thousands, with the separators of the format settings; 0 shows as a
    // full "0.00".
    TFloatField::SetDisplayFormat(QStringLiteral("#,##0.00"));
}

void TPzFloatField::SetAsString(const QString& value)
{
    // The display format groups the thousands, so text copied from the display must lose those
    // separators before it is parsed as a number.
    TFloatField::SetAsString(RemoveThousandSeparators(value));
}

bool TPzFloatField::GetAsBoolean() const
{
    // The stored value counts, not the displayed one: 0.001 is True although the format shows only
    // two decimals.
    return AsFloat() != 0;
}

void TPzFloatField::SetAsBoolean(bool value)
{
    SetAsFloat(value ? 1.0 : 0.0);
}

TPzCurrencyField::TPzCurrencyField()
{
    SetDefaultFormat(true);
}

void TPzCurrencyField::ApplyDefaultFormat()
{
    TCurrencyField::SetDisplayFormat(QStringLiteral("#,##0.00"));
}

void TPzCurrencyField::SetAsString(const QString& value)
{
    TCurrencyField::SetAsString(RemoveThousandSeparators(value));
}

TPzBCDField::TPzBCDField()
{
    SetDefaultFormat(true);
}

void TPzBCDField::ApplyDefaultFormat()
{
    TBCDField::SetDisplayFormat(QStringLiteral("#,##0.00"));
}

void TPzBCDField::SetAsString(const QString& value)
{
    TBCDField::SetAsString(RemoveThousandSeparators(value));
}

bool TPzBCDField::GetAsBoolean() const
{
    // Compared as Currency with a default-built one, so no floating-point rounding comes into the
    // answer.
    return !(AsCurrency() == Currency());
}

void TPzFMTBCDField::SetAsString(const QString& value)
{
    TFMTBCDField::SetAsString(RemoveThousandSeparators(value));
}

// Dates and times.

TPzDateTimeField::TPzDateTimeField()
{
    // 19 characters hold a full date and time: 10 for the date, one blank and 8 for the time with
    // seconds.
    SetDisplayWidth(19);
    SetDefaultFormat(false);
}

void TPzDateTimeField::ApplyDefaultFormat()
{
    // The default is a date alone, in mask and in display format. A field that shows the time
    // needs its own pair, which GetText compares literally.
    SetEditMask(DateEditMask);
    TDateTimeField::SetDisplayFormat(GetDefaultDateFormat());
}

// Empty masks are tested first and clear the value. Zero time is stored directly as date-time 0,
// the value that GetText turns back into the same text for a required field.
void TPzDateTimeField::SetAsString(const QString& value)
{
    if (IsEmptyMaskText(value))
        TDateTimeField::SetAsString(QString());
    else if (value == ZeroTimeText() || value == ZeroTimeSecText())
        SetAsDateTime(0);
    else
        TDateTimeField::SetAsString(value);
}

void TPzDateTimeField::GetText(QString& text, bool displayText) const
{
    // Zero is midnight in a time-only field and a real value there. For required fields it is
    // written out so that the user sees a time and not a blank.
    const bool zeroAndRequired = Required() && AsDateTime() == 0;
    if (displayText) {
        // The display format tells whether the field shows a time alone, and with or without
        // seconds. With other formats the base class writes the text.
        if (zeroAndRequired && DisplayFormat() == GetDefaultTimeFormat())
            text = ZeroTimeText();
        else if (zeroAndRequired && DisplayFormat() == GetDefaultTimeSecFormat())
            text = ZeroTimeSecText();
        else
            TDateTimeField::GetText(text, true);
        return;
    }
    if (zeroAndRequired) {
        // While editing, the mask decides instead of the display format, since the text must fit
        // the places of the mask.
        if (EditMask() == QLatin1String("!99:99;1; ")) {
            text = ZeroTimeText();
        } else if (EditMask() == QLatin1String("!99:99:99;1; ")) {
            text = ZeroTimeSecText();
        } else {
            // With another mask the formatted text is used as it stands, and the adjustments below
            // are skipped.
            TDateTimeField::GetText(text, true);
            return;
        }
    } else {
        TDateTimeField::GetText(text, false);
    }
    // These two masks have no seconds, so the text is brought to hours and minutes.
    if (EditMask() == QLatin1String("!99/99/9999 99:99;1; ") || EditMask() == QLatin1String("!99:99;1; ")) {
        // Ten characters are a date without time, as midnight is written: "31/12/2024" becomes
        // "31/12/2024 00:00". Nineteen include seconds: "31/12/2024 08:30:15" loses the last three
        // and becomes "31/12/2024 08:30".
        if (text.size() == 10)
            text += QStringLiteral(" 00") + FormatSettings.TimeSeparator + QStringLiteral("00");
        else if (text.size() == 19)
            text.chop(3);
    }
}

TPzSQLTimeStampField::TPzSQLTimeStampField()
{
    SetDisplayWidth(19);
    SetDefaultFormat(false);
}

void TPzSQLTimeStampField::ApplyDefaultFormat()
{
    SetEditMask(DateEditMask);
    TSQLTimeStampField::SetDisplayFormat(GetDefaultDateFormat());
}

void TPzSQLTimeStampField::SetAsString(const QString& value)
{
    // Only empty masks are special here; zero time gets no treatment of its own, unlike in
    // TPzDateTimeField.
    TSQLTimeStampField::SetAsString(IsEmptyMaskText(value) ? QString() : value);
}

void TPzSQLTimeStampField::GetText(QString& text, bool displayText) const
{
    // Once a display format is set, the editor too receives the formatted text.
    TSQLTimeStampField::GetText(text, displayText || !DisplayFormat().isEmpty());
}

// Blobs and memos.

Variant TPzBlobField::GetAsVariant() const
{
    // Null is passed on as a null variant, so callers can tell it from an empty blob.
    return IsNull() ? Variant::Null() : TBlobField::GetAsVariant();
}

void TPzBlobField::GetText(QString& text, bool displayText) const
{
    // Only text blobs get a preview. Other blobs, and the edit text of memos, come whole from the
    // base class; an editor fed with the preview would write back a shortened text.
    if (displayText && (BlobType() == TFieldType::ftMemo || BlobType() == TFieldType::ftFmtMemo))
        text = GetBlobTextPreview(this, 100, QStringLiteral("  "));
    else
        TBlobField::GetText(text, displayText);
}

template <class Base>
void TPzMemoFieldBase<Base>::SetAsString(const QString& value)
{
    // Upper-cases with the same plain-letter rule as the string fields, but without any check of
    // length or allowed values.
    Base::SetAsString(FCharCase == TPzCharCase::ccUpperCase ? AsciiUpper(value) : value);
}

template <class Base>
Variant TPzMemoFieldBase<Base>::GetAsVariant() const
{
    return this->IsNull() ? Variant::Null() : Base::GetAsVariant();
}

template <class Base>
void TPzMemoFieldBase<Base>::GetText(QString& text, bool displayText) const
{
    // The preview replaces each line break with two blanks, so it fits one grid row. Edit text
    // stays complete.
    if (displayText)
        text = GetBlobTextPreview(this, 100, QStringLiteral("  "));
    else
        Base::GetText(text, displayText);
}

// As with the string fields, both bases are instantiated here because the bodies are not visible
// elsewhere.
template class TPzMemoFieldBase<TMemoField>;
template class TPzMemoFieldBase<TWideMemoField>;

// Class information.

#define PZ_CAPTION_PROPERTIES(Cls)                                                     \
    .Property("EditCaption", &Cls::EditCaption, &Cls::SetEditCaption)                  \
        .Property("ColumnTitle", &Cls::ColumnTitle, &Cls::SetColumnTitle)              \
        .Property("Editable", &Cls::Editable, &Cls::SetEditable)

// These lists begin with ".Property" because they are appended to a builder expression; each
// larger list includes a smaller one. A class using one must have every getter and setter named in
// it.
#define PZ_CALC_PROPERTIES(Cls)                                                        \
    .Property("CalcFieldsOnChange", &Cls::CalcFieldsOnChange, &Cls::SetCalcFieldsOnChange) \
        PZ_CAPTION_PROPERTIES(Cls)

#define PZ_FORMAT_PROPERTIES(Cls)                                                      \
    .Property("DefaultFormat", &Cls::DefaultFormat, &Cls::SetDefaultFormat)            \
        PZ_CALC_PROPERTIES(Cls)

// Defines ClassInfo() around one static object, built at the first call and valid until the
// program ends, so its address can serve as the class reference. The third argument is the
// property chain and may be left out.
#define PZ_CLASS_INFO(Cls, ParentCls, ...)                                                \
    const TClassInfo& Cls::ClassInfo()                                                 \
    {                                                                                  \
        static const TClassInfo info(TClassInfoBuilder<Cls>(#Cls).Parent<ParentCls>().Factory() __VA_ARGS__); \
        return info;                                                                   \
    }

// The names in quotes are the ones that property lookups use: renaming "Editable", for example,
// would make IsFieldEditable miss it.
#define PZ_STRING_PROPERTIES(Cls)                                                      \
    .Property("ExtFieldType", &Cls::ExtFieldType, &Cls::SetExtFieldType)               \
        .Property("DefaultFormat", &Cls::DefaultFormat, &Cls::SetDefaultFormat)        \
        .Property("CalcFieldsOnChange", &Cls::CalcFieldsOnChange, &Cls::SetCalcFieldsOnChange) \
        .Property("EditCaption", &Cls::EditCaption, &Cls::SetEditCaption)              \
        .Property("ColumnTitle", &Cls::ColumnTitle, &Cls::SetColumnTitle)              \
        .Property("AllowedValues", &Cls::AllowedValues, &Cls::SetAllowedValues)        \
        .Property("AllowedValueDescriptions", &Cls::AllowedValueDescriptions, &Cls::SetAllowedValueDescriptions) \
        .Property("OnlyAllowed", &Cls::OnlyAllowed, &Cls::SetOnlyAllowed)              \
        .Property("Editable", &Cls::Editable, &Cls::SetEditable)                       \
        .Property("DialogFilter", &Cls::DialogFilter, &Cls::SetDialogFilter)           \
        .Property("CharCase", &Cls::CharCase, &Cls::SetCharCase)

#define PZ_MEMO_PROPERTIES(Cls)                                                        \
    .Property("ExtMemoFieldType", &Cls::ExtMemoFieldType, &Cls::SetExtMemoFieldType)   \
        PZ_CALC_PROPERTIES(Cls).Property("CharCase", &Cls::CharCase, &Cls::SetCharCase)

// A class listed without "Editable", such as TPzADTField, counts as editable unless it is
// calculated or read-only.
PZ_CLASS_INFO(TPzStringField, TStringField, PZ_STRING_PROPERTIES(TPzStringField))
PZ_CLASS_INFO(TPzWideStringField, TWideStringField, PZ_STRING_PROPERTIES(TPzWideStringField))
PZ_CLASS_INFO(TPzSmallintField, TSmallintField, PZ_FORMAT_PROPERTIES(TPzSmallintField))
PZ_CLASS_INFO(TPzIntegerField, TIntegerField,
              PZ_FORMAT_PROPERTIES(TPzIntegerField).Property("ForColor", &TPzIntegerField::ForColor,
                                                             &TPzIntegerField::SetForColor))
PZ_CLASS_INFO(TPzLargeIntField, TLargeintField,
              PZ_FORMAT_PROPERTIES(TPzLargeIntField).Property("ForColor", &TPzLargeIntField::ForColor,
                                                              &TPzLargeIntField::SetForColor))
PZ_CLASS_INFO(TPzWordField, TWordField, PZ_FORMAT_PROPERTIES(TPzWordField))
PZ_CLASS_INFO(TPzBooleanField, TBooleanField, PZ_FORMAT_PROPERTIES(TPzBooleanField))
PZ_CLASS_INFO(TPzFloatField, TFloatField, PZ_FORMAT_PROPERTIES(TPzFloatField))
PZ_CLASS_INFO(TPzCurrencyField, TCurrencyField, PZ_FORMAT_PROPERTIES(TPzCurrencyField))
PZ_CLASS_INFO(TPzBCDField, TBCDField, PZ_FORMAT_PROPERTIES(TPzBCDField))
PZ_CLASS_INFO(TPzDateField, TDateField, PZ_CALC_PROPERTIES(TPzDateField))
PZ_CLASS_INFO(TPzTimeField, TTimeField, PZ_CALC_PROPERTIES(TPzTimeField))
PZ_CLASS_INFO(TPzDateTimeField, TDateTimeField, PZ_FORMAT_PROPERTIES(TPzDateTimeField))
PZ_CLASS_INFO(TPzBytesField, TBytesField, PZ_CALC_PROPERTIES(TPzBytesField))
PZ_CLASS_INFO(TPzVarBytesField, TVarBytesField, PZ_CALC_PROPERTIES(TPzVarBytesField))
PZ_CLASS_INFO(TPzAutoIncField, TAutoIncField, PZ_FORMAT_PROPERTIES(TPzAutoIncField))
PZ_CLASS_INFO(TPzBlobField, TBlobField, PZ_CALC_PROPERTIES(TPzBlobField))
PZ_CLASS_INFO(TPzMemoField, TMemoField, PZ_MEMO_PROPERTIES(TPzMemoField))
PZ_CLASS_INFO(TPzWideMemoField, TWideMemoField, PZ_MEMO_PROPERTIES(TPzWideMemoField))
PZ_CLASS_INFO(TPzGraphicField, TGraphicField, PZ_CALC_PROPERTIES(TPzGraphicField))
PZ_CLASS_INFO(TPzSQLTimeStampField, TSQLTimeStampField, PZ_FORMAT_PROPERTIES(TPzSQLTimeStampField))
PZ_CLASS_INFO(TPzFMTBCDField, TFMTBCDField, PZ_CAPTION_PROPERTIES(TPzFMTBCDField))
PZ_CLASS_INFO(TPzADTField, TADTField)
PZ_CLASS_INFO(TPzArrayField, TArrayField)
PZ_CLASS_INFO(TPzReferenceField, TReferenceField)
PZ_CLASS_INFO(TPzDataSetField, TDataSetField)
PZ_CLASS_INFO(TPzVariantField, TVariantField)
PZ_CLASS_INFO(TPzInterfaceField, TInterfaceField)
PZ_CLASS_INFO(TPzIDispatchField, TIDispatchField)
PZ_CLASS_INFO(TPzGuidField, TGuidField)

TFieldClass PzFieldClasses(TFieldType type)
{
    using enum TFieldType;
    // Several types may share one class, as ftString and ftFixedChar do. Null tells the caller to
    // choose for itself: TPzFDMetadata falls back to its parent and the registration loop skips
    // the type.
    switch (type) {
    case ftString: case ftFixedChar: case ftOraInterval: return &TPzStringField::ClassInfo();
    case ftSmallint: return &TPzSmallintField::ClassInfo();
    case ftInteger: return &TPzIntegerField::ClassInfo();
    case ftWord: return &TPzWordField::ClassInfo();
    case ftBoolean: return &TPzBooleanField::ClassInfo();
    case ftFloat: return &TPzFloatField::ClassInfo();
    case ftCurrency: return &TPzCurrencyField::ClassInfo();
    case ftBCD: return &TPzBCDField::ClassInfo();
    case ftDate: return &TPzDateField::ClassInfo();
    case ftTime: return &TPzTimeField::ClassInfo();
    case ftDateTime: return &TPzDateTimeField::ClassInfo();
    case ftBytes: return &TPzBytesField::ClassInfo();
    case ftVarBytes: return &TPzVarBytesField::ClassInfo();
    case ftAutoInc: return &TPzAutoIncField::ClassInfo();
    case ftBlob: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
        return &TPzBlobField::ClassInfo();
    case ftMemo: case ftFmtMemo: return &TPzMemoField::ClassInfo();
    case ftGraphic: return &TPzGraphicField::ClassInfo();
    case ftWideString: case ftFixedWideChar: return &TPzWideStringField::ClassInfo();
    case ftLargeint: return &TPzLargeIntField::ClassInfo();
    case ftADT: return &TPzADTField::ClassInfo();
    case ftArray: return &TPzArrayField::ClassInfo();
    case ftReference: return &TPzReferenceField::ClassInfo();
    case ftDataSet: return &TPzDataSetField::ClassInfo();
    case ftOraClob: case ftWideMemo: return &TPzWideMemoField::ClassInfo();
    case ftVariant: return &TPzVariantField::ClassInfo();
    case ftInterface: return &TPzInterfaceField::ClassInfo();
    case ftIDispatch: return &TPzIDispatchField::ClassInfo();
    case ftGuid: return &TPzGuidField::ClassInfo();
    case ftTimeStamp: case ftOraTimeStamp: return &TPzSQLTimeStampField::ClassInfo();
    case ftFMTBcd: return &TPzFMTBCDField::ClassInfo();
    // These four types use the library's own classes, so they lack the extra properties of the
    // others.
    case ftLongWord: return &TLongWordField::ClassInfo();
    case ftShortint: return &TShortintField::ClassInfo();
    case ftByte: return &TByteField::ClassInfo();
    case ftExtended: return &TExtendedField::ClassInfo();
    default: return nullptr;
    }
}

void RegisterPzFieldsClasses()
{
    // Walks the enumeration by number, which needs values without gaps from 0. The FindClass test
    // avoids a second registration when types share a class or the class is already known.
    for (int i = 0; i < int(EnumCount<TFieldType>()); ++i)
        if (TFieldClass info = PzFieldClasses(TFieldType(i)); info && !FindClass(info->Name()))
            RegisterClass(*info);
}

// Field inspection.

namespace {

// Calls f with the narrow or wide string field, whichever the field is. Null fails both casts and
// gives the neutral value, so callers need no null check. The type of neutral fixes the result
// type.
template <class R, class F>
R OnStringField(const TField* field, R neutral, F&& f)
{
    if (auto* s = dynamic_cast<const TPzStringField*>(field))
        return f(*s);
    if (auto* w = dynamic_cast<const TPzWideStringField*>(field))
        return f(*w);
    return neutral;
}

// The writing counterpart: for null or another kind of field f is not called and nothing changes.
template <class F>
void OnMutableStringField(TField* field, F&& f)
{
    if (auto* s = dynamic_cast<TPzStringField*>(field))
        f(*s);
    else if (auto* w = dynamic_cast<TPzWideStringField*>(field))
        f(*w);
}

bool HasExtFieldType(const TField* field, TExtFieldType type)
{
    return GetFieldExtFieldType(field) == type;
}

} // namespace

bool IsFieldEditable(const TField* field)
{
    if (!field || field->FieldKind() == TFieldKind::fkCalculated || field->ReadOnly())
        return false;
    // "Editable" is found by name through the class information, so one lookup serves all field
    // classes that publish it. Without the property the field counts as editable.
    if (const TPropInfo* prop = GetPropInfo(field, QStringLiteral("Editable")))
        return GetOrdProp(*field, *prop) != 0;
    return true;
}

void SetFieldEditable(TField* field, bool value)
{
    if (!field)
        return;
    // Fields without a writable "Editable" are passed over silently. Setting True does not make a
    // calculated or read-only field editable, as IsFieldEditable tests those first.
    if (const TPropInfo* prop = GetPropInfo(field, QStringLiteral("Editable")); prop && prop->IsWritable())
        SetOrdProp(*field, *prop, value ? 1 : 0);
}

bool IsPzStringField(const TField* field)
{
    return OnStringField(field, false, [](const auto&) { return true; });
}

TExtFieldType GetFieldExtFieldType(const TField* field)
{
    return OnStringField(field, TExtFieldType::xftNormal, [](const auto& f) { return f.ExtFieldType(); });
}

// Returns the field's own list, not a copy, so changes reach the field. Null means that it is not
// one of the two string classes.
TStringList* GetFieldAllowedValues(const TField* field)
{
    return OnStringField(field, static_cast<TStringList*>(nullptr), [](const auto& f) { return f.AllowedValues(); });
}

TStringList* GetFieldAllowedValueDescriptions(const TField* field)
{
    return OnStringField(field, static_cast<TStringList*>(nullptr),
                         [](const auto& f) { return f.AllowedValueDescriptions(); });
}

QString GetFieldDialogFilter(const TField* field)
{
    return OnStringField(field, QString(), [](const auto& f) { return f.DialogFilter(); });
}

void SetFieldDialogFilter(TField* field, const QString& value)
{
    OnMutableStringField(field, [&](auto& f) { f.SetDialogFilter(value); });
}

QString GetFieldReferenceClassName(const TField* field)
{
    return OnStringField(field, QString(), [](const auto& f) { return f.ReferenceClassName(); });
}

void SetFieldReferenceClassName(TField* field, const QString& value)
{
    OnMutableStringField(field, [&](auto& f) { f.SetReferenceClassName(value); });
}

TMultiValueContentType GetFieldMultiValueContentType(const TField* field)
{
    return OnStringField(field, TMultiValueContentType::mcString,
                         [](const auto& f) { return f.MultiValueContentType(); });
}

bool IsMultiValueField(const TField* field) { return HasExtFieldType(field, TExtFieldType::xftMultiValue); }
bool IsComboBoxField(const TField* field) { return HasExtFieldType(field, TExtFieldType::xftComboBox); }
bool IsColorBoxField(const TField* field) { return HasExtFieldType(field, TExtFieldType::xftColorBox); }
bool IsRadioGroupField(const TField* field) { return HasExtFieldType(field, TExtFieldType::xftRadioGroup); }
bool IsImageLinkField(const TField* field) { return HasExtFieldType(field, TExtFieldType::xftImageLink); }
bool IsFileNameField(const TField* field) { return HasExtFieldType(field, TExtFieldType::xftFileName); }
bool IsDirectoryField(const TField* field) { return HasExtFieldType(field, TExtFieldType::xftDirectory); }

// Memo classes stand apart from the string classes, so they have their own pair of casts; anything
// else counts as plain text.
TExtMemoFieldType GetFieldExtMemoFieldType(const TField* field)
{
    if (auto* m = dynamic_cast<const TPzMemoField*>(field))
        return m->ExtMemoFieldType();
    if (auto* w = dynamic_cast<const TPzWideMemoField*>(field))
        return w->ExtMemoFieldType();
    return TExtMemoFieldType::mftText;
}

TPzCharCase GetFieldCharCase(const TField* field)
{
    // Both memo classes and both string classes carry a character case, so memos are tried first
    // and the string helper answers for the rest.
    if (auto* m = dynamic_cast<const TPzMemoField*>(field))
        return m->CharCase();
    if (auto* w = dynamic_cast<const TPzWideMemoField*>(field))
        return w->CharCase();
    return OnStringField(field, TPzCharCase::ccNormal, [](const auto& f) { return f.CharCase(); });
}

bool IsForColorField(const TField* field)
{
    if (auto* i = dynamic_cast<const TPzIntegerField*>(field))
        return i->ForColor();
    if (auto* l = dynamic_cast<const TPzLargeIntField*>(field))
        return l->ForColor();
    return false;
}

bool IsReferenceField(const TField* field)
{
    // Key fields without a lookup mark a reference. Multi-value fields are left to
    // IsMultiValueReferenceField, so no field satisfies both.
    return field && !field->Lookup() && !field->KeyFields().isEmpty() && !IsMultiValueField(field);
}

bool IsMultiValueReferenceField(const TField* field)
{
    // Key fields alone are not enough here: the content type must be mcReference too, as a
    // multi-value field holds plain strings by default.
    return field && !field->Lookup() && !field->KeyFields().isEmpty() && IsMultiValueField(field)
           && GetFieldMultiValueContentType(field) == TMultiValueContentType::mcReference;
}

QString GetFieldNameRoot(const TField* field)
{
    if (!field)
        return {};
    const QString& name = field->FieldName();
    const int dot = name.indexOf(QLatin1Char('.'));
    // "Customer.Address.City" gives "Customer"; a name without a dot is its own root.
    return dot < 0 ? name : name.left(dot);
}

bool IsIdField(const TField* field)
{
    return field
           && (SameText(field->FieldName(), QStringLiteral("Id"))
               || SameText(field->FieldName().right(3), QStringLiteral(".Id")));
}

bool IsDescriptionPathField(const TField* field)
{
    // The 12 characters include the dot, so "Customer.Description" matches and a plain
    // "Description" does not.
    return field && SameText(field->FieldName().right(12), QStringLiteral(".Description"));
}

bool IsPasswordField(const TField* field)
{
    // Either name must match as a whole, in any letter case; "UserPassword" alone is not enough.
    return field
           && (SameText(field->FieldName(), QStringLiteral("password"))
               || SameText(field->DisplayName(), QStringLiteral("password")));
}

bool IsDateTypeField(const TField* field)
{
    // The cast also accepts derived classes, TPzDateTimeField among them, and gives False for
    // null.
    return dynamic_cast<const TDateTimeField*>(field) != nullptr;
}
