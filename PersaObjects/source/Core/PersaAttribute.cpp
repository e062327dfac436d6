/*
 * Converts, stores and streams the single value that an attribute of a persistent object holds.
 * The base class refuses typed access, and the value kinds override the conversions they can do.
 * The setters a kind supports, and its ReadObject, end in its SetValue, which stores through
 * ChangeValue and, if the value differs, marks the attribute changed and informs the owner.
 * Initialize writes the metadata's default straight into the field without such a notice, so
 * filling in a default is not a change. Float and currency texts exchanged with callers follow the
 * global FormatSettings, while their stored defaults are parsed with invariant settings.
 */
#include "PersaAttribute.h"

#include "DateUtils.h"
#include "Format.h"
#include "FormatSettings.h"
#include "MaskUtils.h"
#include "Numbers.h"
#include "PersaReader.h"
#include "PersaUtils.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Strings.h"

#include <cmath>

namespace {

// TPersaBoolean and TPersaString both write and accept these two words, so a boolean put into a
// text attribute can be read back. They do not apply to the metadata: a stored boolean default is
// compared with "TRUE" instead.
const QString TrueWord = QStringLiteral("Vero");
const QString FalseWord = QStringLiteral("False");

// Defaults are stored texts: they read the same on every machine.
const TFormatSettings& defaultValueSettings()
{
    // Built on the first call and then shared, so it does not depend on the order in which static
    // objects of other source files are set up.
    static const TFormatSettings settings = TFormatSettings::Invariant();
    return settings;
}

// The text of a Variant for the invalid-value message: empty for Null.
QString variantText(const Variant& value)
{
    // This runs while an error is already being reported. A Variant that cannot be turned into
    // text must not replace that error with one of its own, so it just shows as empty.
    try {
        return VarToStr(value);
    } catch (const Exception&) {
        return QString();
    }
}

// The class of a value kind: made with (owner, metadata), its value published
// as "Value".
template <class A, class Parent>
TClassDefinition valueAttributeClass(const char* name)
{
    // GetValue and SetValue are virtual in the value kinds, so access through these member
    // pointers reaches the override of the actual class, with its change notice and, for text, its
    // validation.
    return TClassDefinition(TClassInfoBuilder<A>(name)
                                .template Parent<Parent>()
                                .template Factory<TPersaAbstractObject*, TCollectionItem*>()
                                .Property("Value", &A::GetValue, &A::SetValue));
}

} // namespace

// ---- TPersaAttribute ------------------------------------------------------------------------

const TClassInfo& TPersaAttribute::ClassInfo()
{
    // No Factory is given, since GetAttributeType is still pure here and the class cannot be
    // instantiated. The same holds for TPersaSimple, TPersaNumeric and TPersaCustomDateTime.
    static const TClassInfo info(
        TClassInfoBuilder<TPersaAttribute>("TPersaAttribute").Parent<TPersaAbstractAttribute>());
    return info;
}

TPersaAttribute::TPersaAttribute(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaAbstractAttribute(owner, metadata)
{
    // Null is accepted for both arguments. The static_casts in GetOwner and Metadata rely on the
    // classes asserted here.
    Assert(!owner || owner->InheritsFrom(TPersaObject::ClassInfo()),
           QStringLiteral("The owner of an attribute is a TPersaObject"));
    Assert(!metadata || metadata->InheritsFrom(TPersaAttributeMetadata::ClassInfo()),
           QStringLiteral("The metadata of an attribute is a TPersaAttributeMetadata"));
}

TPersaAttribute::~TPersaAttribute() = default;

TPersaAttributeMetadata* TPersaAttribute::Metadata() const
{
    return static_cast<TPersaAttributeMetadata*>(TPersaAbstractAttribute::Metadata());
}

void TPersaAttribute::SetMetadata(TCollectionItem* metadata)
{
    // The class chain answers as a cast would, without a search of the C++
    // type information.
    if (metadata && metadata->InheritsFrom(TPersaAttributeMetadata::ClassInfo())) {
        // A TPersaEnum accepts metadata of atInteger as well as atEnum, because the first
        // comparison already succeeds for atInteger. A plain TPersaInteger refuses atEnum.
        const auto* m = static_cast<const TPersaAttributeMetadata*>(metadata);
        // The enumeration attribute reports atInteger but is the class of atEnum.
        const bool sameType = m->AttributeType() == GetAttributeType()
            || (m->AttributeType() == TPersaAttributeType::atEnum && InheritsFrom(TPersaEnum::ClassInfo()));
        // Thrown before the inherited call, so a refused metadata leaves the current one in place.
        if (!sameType)
            throw EPersaError(QStringLiteral("Disallineamento dei metadata per l'attributo %s('%s')"),
                              {ClassName(), m->Name()});
    }
    TPersaAbstractAttribute::SetMetadata(metadata);
}

QString TPersaAttribute::Name() const
{
    // Empty without metadata, so error messages can be built at any time.
    return Metadata() ? Metadata()->Name() : QString();
}

void TPersaAttribute::CheckHasMetadata() const
{
    if (!Metadata())
        throw EPersaError(QStringLiteral("Metadata non assegnato per l'attributo %s('%s')"), {ClassName(), Name()});
}

bool TPersaAttribute::IsDescription() const
{
    return Metadata() && Metadata()->IsDescription();
}

bool TPersaAttribute::IsIndexed() const
{
    return Metadata() && Metadata()->IsIndexed();
}

bool TPersaAttribute::IsRequired() const
{
    return Metadata() && Metadata()->IsRequired();
}

bool TPersaAttribute::IsUnique() const
{
    return Metadata() && Metadata()->IsUnique();
}

bool TPersaAttribute::IsPrimaryKey() const
{
    return Metadata() && Metadata()->IsPrimaryKey();
}

bool TPersaAttribute::UseNullFlag() const
{
    return Metadata() && Metadata()->UseNull();
}

QString TPersaAttribute::DefaultValueText() const
{
    return Metadata() ? Metadata()->DefaultValue() : QString();
}

void TPersaAttribute::RaiseAccessError(const QString& typeWord) const
{
    throw EPersaAccessError(QStringLiteral("Non è possibile accedere all'attributo %s('%s') come tipo: %s"),
                            {ClassName(), Name(), typeWord});
}

void TPersaAttribute::RaiseConversionError(const std::exception& e) const
{
    // A platform exception carries its message as a QString. Any other standard exception offers
    // only bytes, which are read in the local 8-bit encoding.
    const auto* platform = dynamic_cast<const Exception*>(&e);
    const QString message = platform ? platform->Message() : QString::fromLocal8Bit(e.what());
    throw EPersaConversionError(QStringLiteral("Errore nel convertire il valore per l'attributo %s('%s'): \"%s\""),
                                {ClassName(), Name(), message}, &e);
}

void TPersaAttribute::RaiseConversionError(const QString& message) const
{
    throw EPersaConversionError(QStringLiteral("Errore nel convertire il valore per l'attributo %s('%s'): \"%s\""),
                                {ClassName(), Name(), message});
}

void TPersaAttribute::RaiseInvalidValue(const Variant& value, const std::exception* e) const
{
    throw EPersaError(QStringLiteral("Valore non valido \"%s\" per l'attributo %s('%s')"),
                      {variantText(value), ClassName(), Name()}, e);
}

bool TPersaAttribute::GetAsBoolean() const
{
    // The typed getters and setters from here on that only raise are the fallback for kinds
    // without that conversion. AsDateTime on a TPersaBoolean, for example, ends here with
    // EPersaAccessError, which differs from the EPersaConversionError for a value that fails to
    // convert.
    RaiseAccessError(QStringLiteral("Boolean"));
}

Currency TPersaAttribute::GetAsCurrency() const
{
    // GetAsFloat stays outside Converted because it reports its own errors. A kind without a float
    // conversion therefore fails here with the word "Float", not "Currency". TPersaCurrency
    // overrides this method, so its amounts do not pass through a double.
    const double value = GetAsFloat();
    return Converted([value] { return Currency::FromDouble(value); });
}

TDateTime TPersaAttribute::GetAsDateTime() const
{
    RaiseAccessError(QStringLiteral("DateTime"));
}

TDateTime TPersaAttribute::GetAsDate() const
{
    RaiseAccessError(QStringLiteral("Date"));
}

TDateTime TPersaAttribute::GetAsTime() const
{
    RaiseAccessError(QStringLiteral("Time"));
}

double TPersaAttribute::GetAsFloat() const
{
    RaiseAccessError(QStringLiteral("Float"));
}

int TPersaAttribute::GetAsInteger() const
{
    RaiseAccessError(QStringLiteral("Integer"));
}

TPersaObject* TPersaAttribute::GetAsObject() const
{
    RaiseAccessError(QStringLiteral("Object"));
}

QString TPersaAttribute::GetAsString() const
{
    RaiseAccessError(QStringLiteral("string"));
}

Variant TPersaAttribute::GetAsVariant() const
{
    RaiseAccessError(QStringLiteral("Variant"));
}

QString TPersaAttribute::GetDisplayText() const
{
    // Masks the text form. The numeric and date kinds override this to format the value itself.
    return MaskedText([this](const QString& mask) { return FormatMaskText(mask, AsString()); });
}

bool TPersaAttribute::GetIsDefault() const
{
    // Compares as text, which suits TPersaString. The other kinds compare typed values, since
    // their text can depend on the format settings.
    if (!Metadata())
        return AsString().isEmpty();
    return AsString() == Metadata()->DefaultValue();
}

bool TPersaAttribute::GetIsNull() const
{
    // An empty text is null only if the metadata uses nulls; otherwise it is an ordinary value.
    // The overrides apply the same rule to zero and to false.
    return UseNullFlag() && AsString().isEmpty();
}

bool TPersaAttribute::GetIsEmpty() const
{
    // This looks at the text, not at the value: a TPersaInteger holding 0 has the text "0" and is
    // not empty, although it is null when the metadata uses nulls.
    return AsString().isEmpty();
}

bool TPersaAttribute::GetIsMandatory() const
{
    // An indexed attribute counts as mandatory even when the metadata does not mark it as
    // required.
    return IsRequired() || IsIndexed();
}

TPersaObject* TPersaAttribute::GetOwner() const
{
    return static_cast<TPersaObject*>(GetAbstractOwner());
}

void TPersaAttribute::SetAsBoolean(bool)
{
    RaiseAccessError(QStringLiteral("Boolean"));
}

void TPersaAttribute::SetAsCurrency(Currency value)
{
    // Goes through the kind's SetAsFloat, so a kind without one raises the access error for
    // "Float". TPersaCurrency overrides this to keep the exact amount.
    SetAsFloat(value.ToDouble());
}

void TPersaAttribute::SetAsDateTime(TDateTime)
{
    RaiseAccessError(QStringLiteral("DateTime"));
}

void TPersaAttribute::SetAsDate(TDateTime)
{
    RaiseAccessError(QStringLiteral("Date"));
}

void TPersaAttribute::SetAsTime(TDateTime)
{
    RaiseAccessError(QStringLiteral("Time"));
}

void TPersaAttribute::SetAsFloat(double)
{
    RaiseAccessError(QStringLiteral("Float"));
}

void TPersaAttribute::SetAsInteger(int)
{
    RaiseAccessError(QStringLiteral("Integer"));
}

void TPersaAttribute::SetAsObject(TPersaObject*)
{
    RaiseAccessError(QStringLiteral("Object"));
}

void TPersaAttribute::SetAsString(const QString&)
{
    RaiseAccessError(QStringLiteral("string"));
}

void TPersaAttribute::SetAsVariant(const Variant&)
{
    RaiseAccessError(QStringLiteral("Variant"));
}

void TPersaAttribute::DoSetIsChanged(bool value)
{
    // ChangeValue has stored the new value by the time this runs. With changes disabled in the
    // owner the value therefore stays but the flag is not raised, and an exception from
    // DoAttributeChanged also leaves the flag as it was. Clearing the flag does not involve the
    // owner.
    if (value) {
        if (TPersaObject* owner = Owner()) {
            if (owner->ChangesDisabled())
                return;
            owner->DoAttributeChanged(this);
        }
    }
    FIsChanged = value;
}

void TPersaAttribute::Validate(const QString& value)
{
    // Gives no result, so a value can be refused only by an exception. Without metadata every text
    // passes.
    if (Metadata())
        Metadata()->ValidateAttribute(this, value);
}

// The base holds no value, so there is nothing to restore and no change to report. The value kinds
// override this through ResetValue.
void TPersaAttribute::Reset()
{
}

void TPersaAttribute::Initialize()
{
}

void TPersaAttribute::WriteName(TPersaWriter& writer)
{
    // The name comes first in the entry, before the value. The ReadObject methods rely on that
    // order when they read one string ahead of the value.
    writer.WriteStr(Name());
}

bool TPersaAttribute::InIntegerRange(double value)
{
    // The rounded number is tested, not the raw one. In the default rounding mode 2147483647.4
    // rounds to 2147483647 and passes, while 2147483647.5 rounds to 2147483648 and is refused. NaN
    // and the infinities fail the first test.
    return std::isfinite(value) && std::nearbyint(value) <= INT32_MAX && std::nearbyint(value) >= INT32_MIN;
}

void TPersaAttribute::RaiseNotAnInteger(const QString& text) const
{
    RaiseConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

QString TPersaAttribute::EditMaskText() const
{
    return Metadata() ? Metadata()->EditMask() : QString();
}

// ---- TPersaSimple, TPersaNumeric ---------------------------------------------------------------

const TClassInfo& TPersaSimple::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaSimple>("TPersaSimple").Parent<TPersaAttribute>());
    return info;
}

TPersaSimple::~TPersaSimple() = default;

const TClassInfo& TPersaNumeric::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaNumeric>("TPersaNumeric").Parent<TPersaSimple>());
    return info;
}

TPersaNumeric::~TPersaNumeric() = default;

QString TPersaNumeric::GetDisplayText() const
{
    return MaskedText([this](const QString& mask) { return FormatFloat(mask, AsFloat()); });
}

bool TPersaNumeric::GetIsNull() const
{
    // With nulls in use, zero stands for null, so a zero that was set on purpose cannot be told
    // from no value.
    return UseNullFlag() && AsFloat() == 0;
}

bool TPersaNumeric::GetIsDefault() const
{
    // Numbers against numbers: a text comparison would depend on the
    // decimal separator of the machine.
    if (!DefaultValueText().isEmpty())
        return AsFloat() == DefaultNumber();
    // Without metadata, or with an empty default text, zero is the default. A NaN equals nothing
    // and so is never the default.
    return AsFloat() == 0;
}

// ---- TPersaInteger, TPersaEnum ----------------------------------------------------------------

const TClassInfo& TPersaInteger::ClassInfo()
{
    static const TClassInfo info(valueAttributeClass<TPersaInteger, TPersaNumeric>("TPersaInteger"));
    return info;
}

TPersaInteger::TPersaInteger(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaNumeric(owner, metadata)
{
    // Virtual calls made by the base constructors cannot reach this class yet, so the default is
    // loaded here. The qualified name shows that an override further down would not be called
    // either.
    TPersaInteger::Initialize();
}

TPersaInteger::~TPersaInteger() = default;

void TPersaInteger::SetValue(int value)
{
    ChangeValue(FValue, value);
}

QString TPersaInteger::GetAsString() const
{
    return IntToStr(FValue);
}

void TPersaInteger::SetAsFloat(double value)
{
    // Must come before the conversion below: casting a double outside the int range is undefined
    // in C++.
    if (!InIntegerRange(value))
        RaiseNotAnInteger(FloatToStr(value));
    SetValue(int(Round(value)));
}

void TPersaInteger::SetAsString(const QString& value)
{
    // Only the parsing is inside Converted. An exception raised by the owner when SetValue reports
    // the change is thus not mistaken for a conversion error.
    SetValue(Converted([&value] { return StrToInt(value); }));
}

void TPersaInteger::SetAsVariant(const Variant& value)
{
    SetValue(ConvertedVariant(value, [&value] { return value.ToInteger(); }));
}

void TPersaInteger::Assign(const TPersistent* source)
{
    TPersaNumeric::Assign(source);
    // A source of another kind is skipped and the value stays as it is: a TPersaFloat gives
    // nothing to a TPersaInteger here, whereas a TPersaEnum does, being derived from it. The copy
    // goes through SetValue, so a differing value counts as a change.
    AssignValueOf<TPersaInteger>(source);
}

double TPersaInteger::DefaultNumber() const
{
    const QString text = DefaultValueText();
    return text.isEmpty() ? 0 : StrToInt(text);
}

void TPersaInteger::Initialize()
{
    const QString text = DefaultValueText();
    // Writes the field directly, with no change notice. Constructors depend on that, and
    // ResetValue reports the change itself afterwards.
    FValue = text.isEmpty() ? 0 : Converted([&text] { return StrToInt(text); });
}

void TPersaInteger::Reset()
{
    // Marks the attribute as changed even if the value was already the default, unlike SetValue.
    ResetValue(FValue, 0);
}

void TPersaInteger::ReadObject(TPersaReader& reader)
{
    // The stored name is read and dropped just to move the reader on to the value; it is not
    // compared with Name(). The value then goes through SetValue, so loading can raise the changed
    // flag unless the owner has changes disabled. The other kinds read in the same way.
    reader.ReadStr();
    SetValue(reader.ReadInteger());
}

void TPersaInteger::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteInteger(int32_t(FValue));
}

const TClassInfo& TPersaEnum::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaEnum>("TPersaEnum")
                                     .Parent<TPersaInteger>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaEnum::~TPersaEnum() = default;

// ---- TPersaFloat ---------------------------------------------------------------------------------

const TClassInfo& TPersaFloat::ClassInfo()
{
    static const TClassInfo info(valueAttributeClass<TPersaFloat, TPersaNumeric>("TPersaFloat"));
    return info;
}

TPersaFloat::TPersaFloat(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaNumeric(owner, metadata)
{
    TPersaFloat::Initialize();
}

TPersaFloat::~TPersaFloat() = default;

void TPersaFloat::SetValue(double value)
{
    ChangeValue(FValue, value);
}

int TPersaFloat::GetAsInteger() const
{
    // The field may hold any double, so the range is checked when it is read as an integer, not
    // when it is set.
    if (!InIntegerRange(FValue))
        RaiseNotAnInteger(FloatToStr(FValue));
    return int(Round(FValue));
}

QString TPersaFloat::GetAsString() const
{
    // SetAsString parses with the same global settings, so a text taken from here can be set again
    // as long as those settings have not changed in between.
    return FloatToStr(FValue, FormatSettings);
}

void TPersaFloat::SetAsString(const QString& value)
{
    SetValue(Converted([&value] { return StrToFloat(value, FormatSettings); }));
}

void TPersaFloat::SetAsVariant(const Variant& value)
{
    SetValue(ConvertedVariant(value, [&value] { return value.ToDouble(); }));
}

void TPersaFloat::Assign(const TPersistent* source)
{
    TPersaNumeric::Assign(source);
    AssignValueOf<TPersaFloat>(source);
}

double TPersaFloat::DefaultNumber() const
{
    const QString text = DefaultValueText();
    return text.isEmpty() ? 0 : StrToFloat(text, defaultValueSettings());
}

void TPersaFloat::Initialize()
{
    // DefaultNumber lets a parsing exception through as it is; Converted turns it into
    // EPersaConversionError naming the attribute.
    FValue = Converted([this] { return DefaultNumber(); });
}

void TPersaFloat::Reset()
{
    // The literal must be a double: ResetValue deduces one type from both arguments, and a plain 0
    // would not compile.
    ResetValue(FValue, 0.0);
}

void TPersaFloat::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    SetValue(reader.ReadFloat());
}

void TPersaFloat::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteFloat(FValue);
}

// ---- TPersaCurrency ---------------------------------------------------------------------------------

const TClassInfo& TPersaCurrency::ClassInfo()
{
    static const TClassInfo info(valueAttributeClass<TPersaCurrency, TPersaNumeric>("TPersaCurrency"));
    return info;
}

TPersaCurrency::TPersaCurrency(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaNumeric(owner, metadata)
{
    TPersaCurrency::Initialize();
}

TPersaCurrency::~TPersaCurrency() = default;

void TPersaCurrency::SetValue(Currency value)
{
    ChangeValue(FValue, value);
}

int TPersaCurrency::GetAsInteger() const
{
    if (!InIntegerRange(FValue.ToDouble()))
        RaiseNotAnInteger(CurrToStr(FValue));
    // Halves to even on the exact amount, not on its double.
    const int64_t raw = FValue.Raw();
    int64_t whole = raw / Currency::Scale;
    const int64_t rest = raw % Currency::Scale;
    if (rest > Currency::Scale / 2 || (rest == Currency::Scale / 2 && (whole & 1)))
        ++whole;
    else if (rest < -Currency::Scale / 2 || (rest == -Currency::Scale / 2 && (whole & 1)))
        --whole;
    return int(whole);
}

QString TPersaCurrency::GetAsString() const
{
    return CurrToStr(FValue, FormatSettings);
}

QString TPersaCurrency::GetDisplayText() const
{
    // Formats the amount itself rather than its double, which the inherited version would use.
    return MaskedText([this](const QString& mask) { return FormatCurr(mask, FValue); });
}

bool TPersaCurrency::GetIsDefault() const
{
    // Compares exact amounts, where the inherited version would compare doubles.
    if (!DefaultValueText().isEmpty())
        return FValue == StrToCurr(DefaultValueText(), defaultValueSettings());
    return FValue == Currency();
}

void TPersaCurrency::SetAsFloat(double value)
{
    SetValue(Converted([value] { return Currency::FromDouble(value); }));
}

void TPersaCurrency::SetAsString(const QString& value)
{
    SetValue(Converted([&value] { return StrToCurr(value, FormatSettings); }));
}

void TPersaCurrency::SetAsVariant(const Variant& value)
{
    SetValue(ConvertedVariant(value, [&value] { return value.ToCurrency(); }));
}

void TPersaCurrency::Assign(const TPersistent* source)
{
    TPersaNumeric::Assign(source);
    AssignValueOf<TPersaCurrency>(source);
}

double TPersaCurrency::DefaultNumber() const
{
    const QString text = DefaultValueText();
    // Goes through a double to fit the numeric interface. Initialize and GetIsDefault parse the
    // text themselves to keep the exact amount.
    return text.isEmpty() ? 0 : StrToCurr(text, defaultValueSettings()).ToDouble();
}

void TPersaCurrency::Initialize()
{
    const QString text = DefaultValueText();
    FValue = text.isEmpty() ? Currency() : Converted([&text] { return StrToCurr(text, defaultValueSettings()); });
}

void TPersaCurrency::Reset()
{
    ResetValue(FValue, Currency());
}

void TPersaCurrency::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    SetValue(reader.ReadCurrency());
}

void TPersaCurrency::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteCurrency(FValue);
}

// ---- TPersaBoolean ----------------------------------------------------------------------------------

const TClassInfo& TPersaBoolean::ClassInfo()
{
    static const TClassInfo info(valueAttributeClass<TPersaBoolean, TPersaSimple>("TPersaBoolean"));
    return info;
}

TPersaBoolean::TPersaBoolean(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaSimple(owner, metadata)
{
    TPersaBoolean::Initialize();
}

TPersaBoolean::~TPersaBoolean() = default;

void TPersaBoolean::SetValue(bool value)
{
    ChangeValue(FValue, value);
}

QString TPersaBoolean::GetAsString() const
{
    return FValue ? TrueWord : FalseWord;
}

bool TPersaBoolean::GetIsNull() const
{
    // With nulls in use, false reads as null, so only true is a value that is not null.
    return UseNullFlag() && !FValue;
}

bool TPersaBoolean::GetIsDefault() const
{
    // Without metadata no value counts as the default, not even false. The numeric kinds, in
    // contrast, treat zero as the default in that case.
    if (!Metadata())
        return false;
    // Any default text other than "TRUE" in some letter case, the empty text included, means
    // false. Initialize reads it in the same way.
    return FValue == SameText(Metadata()->DefaultValue(), QStringLiteral("TRUE"));
}

void TPersaBoolean::SetAsFloat(double value)
{
    // Rounds before testing, so small fractions are false: 0.4 becomes 0 and gives false, 0.6
    // becomes 1 and gives true.
    SetValue(std::nearbyint(value) != 0);
}

void TPersaBoolean::SetAsString(const QString& value)
{
    if (SameText(value, TrueWord))
        SetValue(true);
    else if (SameText(value, FalseWord))
        SetValue(false);
    else
        RaiseConversionError(QStringLiteral("'%1' is not a valid boolean value").arg(value));
}

void TPersaBoolean::SetAsVariant(const Variant& value)
{
    SetValue(ConvertedVariant(value, [&value] { return value.ToBoolean(); }));
}

void TPersaBoolean::Assign(const TPersistent* source)
{
    TPersaSimple::Assign(source);
    AssignValueOf<TPersaBoolean>(source);
}

void TPersaBoolean::Initialize()
{
    // Without metadata the field keeps what it holds, which is false in a new attribute.
    if (Metadata())
        FValue = SameText(Metadata()->DefaultValue(), QStringLiteral("TRUE"));
}

void TPersaBoolean::Reset()
{
    ResetValue(FValue, false);
}

void TPersaBoolean::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    SetValue(reader.ReadBoolean());
}

void TPersaBoolean::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteBoolean(FValue);
}

// ---- TPersaString -----------------------------------------------------------------------------------

const TClassInfo& TPersaString::ClassInfo()
{
    static const TClassInfo info(valueAttributeClass<TPersaString, TPersaSimple>("TPersaString"));
    return info;
}

TPersaString::TPersaString(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaSimple(owner, metadata)
{
    TPersaString::Initialize();
}

TPersaString::~TPersaString() = default;

void TPersaString::SetValue(const QString& value)
{
    // Has to come before the store, so that a refused text leaves the old value and the changed
    // flag alone. ReadObject passes through here too, so stored texts are validated again on
    // loading.
    Validate(value);
    ChangeValue(FValue, value);
}

bool TPersaString::GetAsBoolean() const
{
    if (SameText(FValue, TrueWord))
        return true;
    if (SameText(FValue, FalseWord))
        return false;
    RaiseConversionError(QStringLiteral("'%1' is not a valid boolean value").arg(FValue));
}

TDateTime TPersaString::GetAsDateTime() const
{
    // Text is interpreted only when it is asked for: any text can be stored, and one that does not
    // parse fails here with EPersaConversionError. AsDate and AsTime are not overridden, so for a
    // text attribute they raise the access error.
    return Converted([this] { return StrToDateTime(FValue, FormatSettings); });
}

double TPersaString::GetAsFloat() const
{
    return Converted([this] { return StrToFloat(FValue, FormatSettings); });
}

int TPersaString::GetAsInteger() const
{
    return Converted([this] { return StrToInt(FValue); });
}

void TPersaString::SetAsBoolean(bool value)
{
    SetValue(value ? TrueWord : FalseWord);
}

void TPersaString::SetAsDateTime(TDateTime value)
{
    SetValue(DateTimeToStr(value, FormatSettings));
}

void TPersaString::SetAsFloat(double value)
{
    SetValue(FloatToStr(value, FormatSettings));
}

void TPersaString::SetAsInteger(int value)
{
    SetValue(IntToStr(value));
}

// SetValue runs inside the conversion, unlike in the other kinds. A platform exception raised
// while the owner is being told of the change is therefore reported as an invalid value as well.
void TPersaString::SetAsVariant(const Variant& value)
{
    // A text the metadata refuses is an invalid value too.
    ConvertedVariant(value, [this, &value] { SetValue(value.ToString()); });
}

void TPersaString::Assign(const TPersistent* source)
{
    TPersaSimple::Assign(source);
    AssignValueOf<TPersaString>(source);
}

void TPersaString::Initialize()
{
    // The default bypasses Validate, so a default text the metadata would refuse from a caller is
    // still taken.
    if (Metadata())
        FValue = Metadata()->DefaultValue();
}

void TPersaString::Reset()
{
    ResetValue(FValue, QString());
}

void TPersaString::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    SetValue(reader.ReadString());
}

void TPersaString::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteString(FValue);
}

// ---- TPersaCustomDateTime and descendants ----------------------------------------------------------------

const TClassInfo& TPersaCustomDateTime::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCustomDateTime>("TPersaCustomDateTime")
                                     .Parent<TPersaSimple>()
                                     .Property<TDateTimeType>("Value", &TPersaCustomDateTime::GetValue,
                                                              &TPersaCustomDateTime::SetValue));
    return info;
}

TPersaCustomDateTime::TPersaCustomDateTime(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaSimple(owner, metadata)
{
    TPersaCustomDateTime::Initialize();
}

TPersaCustomDateTime::~TPersaCustomDateTime() = default;

void TPersaCustomDateTime::SetValue(TDateTime value)
{
    ChangeValue(FValue, value);
}

QString TPersaCustomDateTime::GetAsString() const
{
    return DateTimeToStr(FValue, FormatSettings);
}

QString TPersaCustomDateTime::GetDisplayText() const
{
    // Zero counts as no date and shows as nothing, with or without a mask. AsString does not make
    // this exception and formats zero like any other value.
    if (FValue == 0)
        return QString();
    return MaskedText([this](const QString& mask) { return FormatDateTime(mask, FValue, FormatSettings); });
}

bool TPersaCustomDateTime::GetIsNull() const
{
    return UseNullFlag() && AsDateTime() == 0;
}

bool TPersaCustomDateTime::GetIsDefault() const
{
    return FValue == DefaultDateTime();
}

void TPersaCustomDateTime::SetAsString(const QString& value)
{
    SetValue(Converted([&value] { return StrToDateTime(value, FormatSettings); }));
}

void TPersaCustomDateTime::SetAsVariant(const Variant& value)
{
    // The Variant is read as a plain number, because a TDateTime is a count of days with the time
    // of day as the fraction.
    SetValue(ConvertedVariant(value, [&value] { return value.ToDouble(); }));
}

TDateTime TPersaCustomDateTime::DefaultDateTime() const
{
    const QString text = DefaultValueText();
    // The three words are matched in any letter case and are worked out from the clock on each
    // call. Any other text is parsed as a stamp, and a platform exception from that becomes
    // EPersaConversionError. The words must be tested first, or they would reach the stamp parser.
    if (text.isEmpty())
        return 0;
    if (SameText(text, QStringLiteral("NOW")))
        return Now();
    if (SameText(text, QStringLiteral("DATE")))
        return PersaDatePart(Now());
    if (SameText(text, QStringLiteral("TIME")))
        return PersaTimePart(Now());
    return Converted([&text] { return PersaStampToDateTime(text); });
}

void TPersaCustomDateTime::Assign(const TPersistent* source)
{
    TPersaSimple::Assign(source);
    // All date and time kinds share this base, so any of them can be assigned to another. SetValue
    // is virtual, so a TPersaDate that is given a TPersaDateTime still keeps only the date part.
    AssignValueOf<TPersaCustomDateTime>(source);
}

void TPersaCustomDateTime::Initialize()
{
    FValue = DefaultDateTime();
}

void TPersaCustomDateTime::Reset()
{
    // The cast makes both arguments the same type, which ResetValue needs to deduce its template
    // parameter.
    ResetValue(FValue, TDateTime(0));
}

void TPersaCustomDateTime::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    SetValue(reader.ReadDate());
}

void TPersaCustomDateTime::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteDate(FValue);
}

const TClassInfo& TPersaDateTime::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaDateTime>("TPersaDateTime")
                                     .Parent<TPersaCustomDateTime>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaDateTime::TPersaDateTime(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaCustomDateTime(owner, metadata)
{
}

TPersaDateTime::~TPersaDateTime() = default;

TDateTime TPersaDateTime::GetAsDate() const
{
    return PersaDatePart(FValue);
}

TDateTime TPersaDateTime::GetAsTime() const
{
    return PersaTimePart(FValue);
}

void TPersaDateTime::SetAsDate(TDateTime value)
{
    // Replaces the whole value, so a time of day set earlier is lost. SetAsTime likewise drops the
    // date; a value with both parts has to be set through SetAsDateTime.
    SetValue(PersaDatePart(value));
}

void TPersaDateTime::SetAsTime(TDateTime value)
{
    SetValue(PersaTimePart(value));
}

const TClassInfo& TPersaDate::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaDate>("TPersaDate")
                                     .Parent<TPersaCustomDateTime>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaDate::TPersaDate(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaCustomDateTime(owner, metadata)
{
}

TPersaDate::~TPersaDate() = default;

void TPersaDate::SetValue(TDateTime value)
{
    // The full value is compared with the stored date part. With 45000 stored, setting 45000.75
    // differs and is reported as a change, although 45000 is stored again.
    ChangeValue(FValue, value, PersaDatePart(value));
}

void TPersaDate::SetAsDate(TDateTime value)
{
    // Cutting the value first makes the comparison one of dates: the same day at another time is
    // no change here, while SetAsDateTime would report one.
    SetValue(PersaDatePart(value));
}

const TClassInfo& TPersaTime::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaTime>("TPersaTime")
                                     .Parent<TPersaCustomDateTime>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaTime::TPersaTime(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaCustomDateTime(owner, metadata)
{
}

TPersaTime::~TPersaTime() = default;

void TPersaTime::SetValue(TDateTime value)
{
    // Keeps only the time part. As in TPersaDate, the comparison uses the full value, so the same
    // time with a date attached is reported as a change.
    ChangeValue(FValue, value, PersaTimePart(value));
}

QString TPersaTime::GetAsString() const
{
    // Only the output differs from the base. Setting a text still parses it with StrToDateTime,
    // after which SetValue keeps the time part.
    return TimeToStr(FValue, FormatSettings);
}

void TPersaTime::SetAsTime(TDateTime value)
{
    SetValue(PersaTimePart(value));
}

void RegisterPersaAttributeClasses()
{
    RegisterClass(TPersaObject::ClassInfo());
    RegisterClass(TPersaObjectList::ClassInfo());
    // Abstract classes are registered along with the ones that can be created, and each base is
    // listed ahead of its descendants. A new attribute class must be added here to be registered
    // by this call.
    const TClassInfo* classes[] = {&TPersaAttribute::ClassInfo(),      &TPersaSimple::ClassInfo(),
                                   &TPersaNumeric::ClassInfo(),        &TPersaInteger::ClassInfo(),
                                   &TPersaEnum::ClassInfo(),           &TPersaFloat::ClassInfo(),
                                   &TPersaCurrency::ClassInfo(),       &TPersaBoolean::ClassInfo(),
                                   &TPersaString::ClassInfo(),         &TPersaCustomDateTime::ClassInfo(),
                                   &TPersaDateTime::ClassInfo(),       &TPersaDate::ClassInfo(),
                                   &TPersaTime::ClassInfo()};
    for (const TClassInfo* aClass : classes)
        RegisterClass(*aClass);
}
