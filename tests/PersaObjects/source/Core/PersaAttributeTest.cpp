/*
 * Exercises the attribute classes through their public calls: conversion between kinds, defaults,
 * change tracking, validation, metadata matching, display text and streaming. Attributes are made
 * either bare or on top of a small in-memory metadata tree, given a value through one setter and
 * read back through another getter, so that both directions of a conversion are checked. Refusals
 * are checked by exception type and, where the wording matters, by the exact Italian message.
 * Tests share no objects, but one of them changes the process-wide validator factory and has to
 * restore it before it ends.
 */
#include "PersaAttribute.h"
#include "PersaReader.h"
#include "PersaStandardValidators.h"
#include "PersaValidation.h"
#include "PersaWriter.h"

#include "FormatSettings.h"
#include "Numbers.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Seventeen significant digits tell any two doubles apart, so a tiny conversion error shows in the
// text. The 'g' form drops trailing zeros, which is why 45322.0 is expected as "45322". A value
// with no exact binary form, such as 0.1, would print its error digits, so the tables use it only
// where the text does not pass through here.
QString str(double v)
{
    return QString::number(v, 'g', 17);
}

// Builds the smallest metadata tree an attribute can be attached to: one class, TThing, with one
// attribute, Field. Tests declare it before the attribute that receives get(), so it is destroyed
// after that attribute.
class Metadata
{
public:
    explicit Metadata(TPersaAttributeType type, const QString& defaultValue = QString())
    {
        // The class has to be added first because the attribute entry is created inside that
        // class's own list. Both raw pointers come from FClasses and are never deleted here.
        FClass = FClasses.Add();
        FClass->SetName(QStringLiteral("TThing"));
        FAttribute = FClass->AttributeMetadatas()->Add();
        FAttribute->SetName(QStringLiteral("Field"));
        FAttribute->SetAttributeType(type);
        FAttribute->SetDefaultValue(defaultValue);
    }
    TPersaAttributeMetadata* operator->() const { return FAttribute; }
    TPersaAttributeMetadata* get() const { return FAttribute; }

private:
    TPersaClassMetadatas FClasses;
    TPersaClassMetadata* FClass;
    TPersaAttributeMetadata* FAttribute;
};

// Counts how often an attribute reports a change to its owner, and still runs the normal owner
// handling.
class CountingObject : public TPersaObject
{
public:
    void DoAttributeChanged(TPersaAttribute* attribute) override
    {
        ++Notified;
        // Forwarding keeps the base bookkeeping alive; the notification test later expects
        // ChangeCount() to agree with Notified.
        TPersaObject::DoAttributeChanged(attribute);
    }
    int Notified = 0;
};

// Runs the action and turns an exception of type E, or one derived from it, into its message. An
// exception of another type is not caught and fails the test. When nothing is thrown the returned
// marker matches no expected message, so a missing refusal fails the comparison too.
template <class E, class F>
QString messageOf(F&& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Each row sets a value of one type and reads it as another. The row's action gets a newly made
// attribute, so no row depends on what an earlier one stored.
TEST(PersaAttributeTest, ConversionMatrix)
{
    using Action = std::function<QString(TPersaAttribute&)>;
    struct Case {
        const char* what;
        // A factory rather than an instance, because the rows need different attribute classes and
        // each needs an untouched one.
        std::function<std::unique_ptr<TPersaAttribute>()> make;
        Action action;
        QString expected;
    };
    auto integer = [] { return std::unique_ptr<TPersaAttribute>(new TPersaInteger); };
    auto floating = [] { return std::unique_ptr<TPersaAttribute>(new TPersaFloat); };
    auto currency = [] { return std::unique_ptr<TPersaAttribute>(new TPersaCurrency); };
    auto boolean = [] { return std::unique_ptr<TPersaAttribute>(new TPersaBoolean); };
    auto text = [] { return std::unique_ptr<TPersaAttribute>(new TPersaString); };
    auto dateTime = [] { return std::unique_ptr<TPersaAttribute>(new TPersaDateTime); };
    auto date = [] { return std::unique_ptr<TPersaAttribute>(new TPersaDate); };
    auto time = [] { return std::unique_ptr<TPersaAttribute>(new TPersaTime); };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Truth values
    // are not symmetrical: a float attribute holding 0.1 reads as true, while a Boolean attribute
    // set from 0.4 becomes False. Dates are day numbers with the time as a fraction: 45322 is
    // 31/01/2024, and adding .25 means 06:00. An empty variant resets an integer to 0, unlike a
    // null one, which is refused in a later test.
    const Case cases[] = {
        {"integer from float rounds half to even", integer, [](TPersaAttribute& a) { a.SetAsFloat(2.5); return a.AsString(); }, QStringLiteral("2")},
        {"integer from float 3.5", integer, [](TPersaAttribute& a) { a.SetAsFloat(3.5); return a.AsString(); }, QStringLiteral("4")},
        {"integer from Boolean", integer, [](TPersaAttribute& a) { a.SetAsBoolean(true); return a.AsString(); }, QStringLiteral("1")},
        {"integer as currency", integer, [](TPersaAttribute& a) { a.SetAsInteger(-7); return CurrToStr(a.AsCurrency()); }, QStringLiteral("-7")},
        {"integer from text", integer, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("-42")); return QString::number(a.AsInteger()); }, QStringLiteral("-42")},
        {"integer from variant", integer, [](TPersaAttribute& a) { a.SetAsVariant(Variant(QStringLiteral("12"))); return a.AsString(); }, QStringLiteral("12")},
        {"integer from empty variant", integer, [](TPersaAttribute& a) { a.SetAsInteger(5); a.SetAsVariant(Variant()); return a.AsString(); }, QStringLiteral("0")},
        {"float from integer", floating, [](TPersaAttribute& a) { a.SetAsInteger(3); return a.AsString(); }, QStringLiteral("3")},
        {"float as integer rounds half to even", floating, [](TPersaAttribute& a) { a.SetAsFloat(-2.5); return QString::number(a.AsInteger()); }, QStringLiteral("-2")},
        {"float text", floating, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("1.25")); return str(a.AsFloat()); }, QStringLiteral("1.25")},
        {"float as Boolean", floating, [](TPersaAttribute& a) { a.SetAsFloat(0.1); return QString::number(a.AsBoolean()); }, QStringLiteral("1")},
        {"currency from float keeps four decimals", currency, [](TPersaAttribute& a) { a.SetAsFloat(1.23456); return a.AsString(); }, QStringLiteral("1.2346")},
        {"currency as integer 2.5", currency, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("2.5")); return QString::number(a.AsInteger()); }, QStringLiteral("2")},
        {"currency as integer 3.5", currency, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("3.5")); return QString::number(a.AsInteger()); }, QStringLiteral("4")},
        {"currency from Boolean", currency, [](TPersaAttribute& a) { a.SetAsBoolean(true); return a.AsString(); }, QStringLiteral("1")},
        {"Boolean words", boolean, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("VERO")); return a.AsString(); }, QStringLiteral("Vero")},
        {"Boolean false word", boolean, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("vero")); a.SetAsString(QStringLiteral("false")); return a.AsString(); }, QStringLiteral("False")},
        {"Boolean from integer 2", boolean, [](TPersaAttribute& a) { a.SetAsInteger(2); return QString::number(a.AsInteger()); }, QStringLiteral("1")},
        {"Boolean from float 0.4", boolean, [](TPersaAttribute& a) { a.SetAsFloat(0.4); return a.AsString(); }, QStringLiteral("False")},
        {"string from Boolean", text, [](TPersaAttribute& a) { a.SetAsBoolean(true); return a.AsString(); }, QStringLiteral("Vero")},
        {"string as integer", text, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("17")); return QString::number(a.AsInteger()); }, QStringLiteral("17")},
        {"string from float", text, [](TPersaAttribute& a) { a.SetAsFloat(0.5); return a.AsString(); }, QStringLiteral("0.5")},
        {"string as date-time", text, [](TPersaAttribute& a) { a.SetAsString(QStringLiteral("31/01/2024")); return str(a.AsDateTime()); }, QStringLiteral("45322")},
        {"string from date-time", text, [](TPersaAttribute& a) { a.SetAsDateTime(45322.5); return a.AsString(); }, QStringLiteral("31/01/2024 12:00:00")},
        {"date-time text", dateTime, [](TPersaAttribute& a) { a.SetAsDateTime(45322.25); return a.AsString(); }, QStringLiteral("31/01/2024 06:00:00")},
        {"date cuts the time", date, [](TPersaAttribute& a) { a.SetAsDateTime(45000.75); return str(a.AsDateTime()); }, QStringLiteral("45000")},
        {"time cuts the date", time, [](TPersaAttribute& a) { a.SetAsDateTime(45000.75); return str(a.AsDateTime()); }, QStringLiteral("0.75")},
        {"time text", time, [](TPersaAttribute& a) { a.SetAsDateTime(0.75); return a.AsString(); }, QStringLiteral("18:00:00")},
        {"date-time AsDate keeps only the date", dateTime, [](TPersaAttribute& a) { a.SetAsDateTime(45000.25); a.SetAsDate(45001.5); return str(a.AsDateTime()); }, QStringLiteral("45001")},
        {"date-time from date variant", dateTime, [](TPersaAttribute& a) { a.SetAsVariant(Variant::FromDateTime(2.5)); return str(a.AsDateTime()); }, QStringLiteral("2.5")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TPersaAttribute> attribute = c.make();
        // The description is printed on failure, since the lambdas themselves cannot be told apart
        // in the output.
        EXPECT_EQ(c.action(*attribute), c.expected) << c.what;
    }
}

// An access a type does not support throws instead of returning a substitute value, and the
// message ends with a word for the requested type. That word is not always the getter's name:
// AsCurrency on a date-time is reported as "Float".
TEST(PersaAttributeTest, RefusedAccessNamesTheTypeWord)
{
    struct Case {
        std::function<void()> action;
        QString word;
    } cases[] = {
        {[] { TPersaInteger a; a.AsDate(); }, QStringLiteral("Date")},
        {[] { TPersaFloat a; a.AsObject(); }, QStringLiteral("Object")},
        {[] { TPersaBoolean a; a.AsDateTime(); }, QStringLiteral("DateTime")},
        {[] { TPersaString a; a.SetAsTime(1); }, QStringLiteral("Time")},
        {[] { TPersaDateTime a; a.AsCurrency(); }, QStringLiteral("Float")},
        {[] { TPersaDate a; a.AsTime(); }, QStringLiteral("Time")},
        {[] { TPersaTime a; a.SetAsDate(1); }, QStringLiteral("Date")},
        {[] { TPersaDateTime a; a.AsBoolean(); }, QStringLiteral("Boolean")},
    };
    for (const Case& c : cases) {
        const QString message = messageOf<EPersaAccessError>(c.action);
        // Only the ending is compared here, because the text before it contains the attribute
        // class, which differs from row to row. The "<no exception>" marker does not end this way,
        // so an accepted access fails as well.
        EXPECT_TRUE(message.endsWith(QStringLiteral("come tipo: ") + c.word)) << message.toStdString();
    }
    // One message is checked in full. The quotes are empty because an attribute without metadata
    // has no name to show.
    EXPECT_EQ(messageOf<EPersaAccessError>([] { TPersaString a; a.AsObject(); }),
              QStringLiteral("Non è possibile accedere all'attributo TPersaString('') come tipo: Object"));
}

// A failed set must leave the previous value untouched, so a known value is stored first and read
// again after the refusals.
TEST(PersaAttributeTest, ConversionFailuresKeepTheValue)
{
    TPersaInteger integer;
    integer.SetAsInteger(9);
    // The outer message names the attribute and quotes the message of the underlying conversion
    // error inside it.
    EXPECT_EQ(messageOf<EPersaConversionError>([&] { integer.SetAsString(QStringLiteral("12a")); }),
              QStringLiteral("Errore nel convertire il valore per l'attributo TPersaInteger(''): "
                             "\"'12a' is not a valid integer value\""));
    // 3e9 is above the 32-bit maximum of 2147483647.
    EXPECT_THROW(integer.SetAsFloat(3e9), EPersaConversionError);
    // One below the 32-bit minimum is refused, while the minimum itself is accepted a few lines
    // further down, so the limit is exact.
    EXPECT_THROW(integer.SetAsFloat(-2147483649.0), EPersaConversionError);
    EXPECT_THROW(integer.SetAsFloat(std::nan("")), EPersaConversionError);
    // 4294967296 is 2^32, which would become 0 if only its low 32 bits were kept.
    EXPECT_THROW(integer.SetAsString(QStringLiteral("4294967296")), EPersaConversionError);
    integer.SetAsFloat(-2147483648.0);
    EXPECT_EQ(integer.AsInteger(), INT32_MIN);
    // Put back to 9 because the accepted minimum replaced it; the final check needs a value that
    // the two refused variants could only have disturbed.
    integer.SetAsInteger(9);
    EXPECT_THROW(integer.SetAsVariant(Variant::Null()), EPersaError);
    // 2^40 fits the variant but not the attribute.
    EXPECT_THROW(integer.SetAsVariant(Variant(int64_t(1) << 40)), EPersaError);
    EXPECT_EQ(integer.AsInteger(), 9);

    TPersaFloat floating;
    floating.SetAsFloat(1e12);
    // A float may hold 1e12; the failure comes only when it is read as a 32-bit integer.
    EXPECT_THROW(floating.AsInteger(), EPersaConversionError);

    TPersaBoolean boolean;
    EXPECT_THROW(boolean.SetAsString(QStringLiteral("si")), EPersaConversionError);
    EXPECT_THROW(boolean.SetAsVariant(Variant::Null()), EPersaError);

    TPersaDateTime dateTime;
    EXPECT_THROW(dateTime.SetAsString(QStringLiteral("not a date")), EPersaConversionError);
    // Nothing was stored before the refused text, so the attribute still has its initial 0.
    EXPECT_EQ(dateTime.AsDateTime(), 0);
    try {
        integer.SetAsString(QStringLiteral("x"));
    } catch (const EPersaConversionError& e) {
        // The conversion error keeps hold of the exception that caused it, so callers can get at
        // the original reason.
        EXPECT_TRUE(e.OriginalException());
    }
}

// Attributes take their initial value from the metadata's default text during construction, and
// IsDefault later compares against that same default.
TEST(PersaAttributeTest, DefaultsComeFromTheMetadata)
{
    {
        Metadata m(TPersaAttributeType::atInteger, QStringLiteral("12"));
        TPersaInteger a(nullptr, m.get());
        EXPECT_EQ(a.AsInteger(), 12);
        EXPECT_TRUE(a.IsDefault());
        a.SetAsInteger(0);
        EXPECT_FALSE(a.IsDefault());
        a.Reset();
        EXPECT_EQ(a.AsInteger(), 12);
        // Reset brings back the default value but counts as a change: the attribute is at its
        // default and marked as changed at the same time.
        EXPECT_TRUE(a.IsChanged());
    }
    {
        // "." whatever the locale; IsDefault compares numbers.
        ScopedLocale italian(QStringLiteral("it_IT"));
        Metadata m(TPersaAttributeType::atFloat, QStringLiteral("1.50"));
        TPersaFloat a(nullptr, m.get());
        EXPECT_EQ(a.AsFloat(), 1.5);
        EXPECT_TRUE(a.IsDefault());
        // The value is shown with the Italian decimal comma even though the default was written
        // with a point, so storage format and display format are kept apart.
        EXPECT_EQ(a.AsString(), QStringLiteral("1,5"));
        Metadata c(TPersaAttributeType::atCurrency, QStringLiteral("2.25"));
        TPersaCurrency money(nullptr, c.get());
        // A raw currency value counts ten-thousandths: 2.25 × 10000 = 22500.
        EXPECT_EQ(money.AsCurrency(), Currency::FromRaw(22500));
        EXPECT_TRUE(money.IsDefault());
    }
    {
        Metadata m(TPersaAttributeType::atBoolean, QStringLiteral("true"));
        TPersaBoolean a(nullptr, m.get());
        EXPECT_TRUE(a.AsBoolean());
        EXPECT_TRUE(a.IsDefault());
        // With no metadata there is no default to match, so even an untouched Boolean does not
        // report being at its default.
        TPersaBoolean loose;
        EXPECT_FALSE(loose.IsDefault());
    }
    {
        // Date defaults are written as eight digits, year first. The dashed form further down is
        // refused.
        Metadata m(TPersaAttributeType::atDateTime, QStringLiteral("20240131"));
        TPersaDateTime a(nullptr, m.get());
        EXPECT_EQ(a.AsDateTime(), 45322.0);
        EXPECT_TRUE(a.IsDefault());
        Metadata now(TPersaAttributeType::atDateTime, QStringLiteral("now"));
        TPersaDateTime b(nullptr, now.get());
        // The current time cannot be compared exactly, so the test only asks for a day later than
        // 45000, which is 15/03/2023.
        EXPECT_GT(b.AsDateTime(), 45000.0);
        Metadata bad(TPersaAttributeType::atDateTime, QStringLiteral("2024-01-31"));
        // A malformed default makes the constructor itself throw, so no attribute with a
        // half-applied default comes into being.
        EXPECT_THROW(TPersaDateTime(nullptr, bad.get()), EPersaConversionError);
        Metadata badInt(TPersaAttributeType::atInteger, QStringLiteral("x"));
        EXPECT_THROW(TPersaInteger(nullptr, badInt.get()), EPersaConversionError);
    }
    {
        Metadata m(TPersaAttributeType::atString, QStringLiteral("abc"));
        TPersaString a(nullptr, m.get());
        EXPECT_EQ(a.AsString(), QStringLiteral("abc"));
        // Taking the default during construction is not counted as a change.
        EXPECT_FALSE(a.IsChanged());
        EXPECT_TRUE(a.IsDefault());
        // Switched on after the attribute was built, so the attribute has to consult its metadata
        // at the time of use. Empty text then makes it both null and empty.
        m->SetUseNull(true);
        a.SetAsString(QString());
        EXPECT_TRUE(a.IsNull());
        EXPECT_TRUE(a.IsEmpty());
    }
}

// Follows one owner's counter. Setting 1 twice notifies once, then two NaN assignments add two
// more, giving 3. While changes are disabled the counter stays there.
TEST(PersaAttributeTest, ChangesNotifyTheOwnerUnlessDisabled)
{
    CountingObject owner;
    TPersaFloat a(&owner, nullptr);
    a.SetAsFloat(1);
    a.SetAsFloat(1);
    EXPECT_EQ(owner.Notified, 1);
    EXPECT_TRUE(a.IsChanged());
    a.Unchanged();
    a.SetAsFloat(std::nan(""));
    // NaN is unequal to itself, so assigning it again is seen as a new value and notifies again.
    a.SetAsFloat(std::nan(""));
    EXPECT_EQ(owner.Notified, 3);
    a.Unchanged();
    owner.DisableChanges();
    a.SetAsFloat(5);
    EXPECT_FALSE(a.IsChanged());
    // Even a direct request to mark the attribute is ignored while the owner has changes disabled.
    a.SetIsChanged(true);
    EXPECT_FALSE(a.IsChanged());
    EXPECT_EQ(owner.Notified, 3);
    owner.EnableChanges();
    EXPECT_EQ(owner.ChangeCount(), 3);

    TPersaDate date(&owner, nullptr);
    date.SetAsDateTime(45000.25);
    date.Unchanged();
    // Another time of the same day stores the same date and still reports a change.
    date.SetAsDateTime(45000.75);
    EXPECT_TRUE(date.IsChanged());
    EXPECT_EQ(date.AsDateTime(), 45000);
}

TEST(PersaAttributeTest, StringsAreValidatedBeforeStoring)
{
    // The factory is shared by the whole process, so the class is removed again at the end and
    // later tests do not see it. The EXPECT checks in between do not leave the test when they
    // fail, so the removal is still reached.
    PersaValidatorFactory()->AddValidatorClass(TPersaCharSetValidator::ClassInfo());
    Metadata m(TPersaAttributeType::atString);
    m->SetValidCharsString(QStringLiteral("0..9"));
    CountingObject owner;
    TPersaString a(&owner, m.get());
    a.SetAsString(QStringLiteral("12"));
    // The validator accepts digits only. The text is refused as a whole and the stored "12" stays,
    // rather than the valid part of "12a" being taken.
    EXPECT_THROW(a.SetAsString(QStringLiteral("12a")), EPersaValidationError);
    EXPECT_EQ(a.AsString(), QStringLiteral("12"));
    EXPECT_THROW(a.SetAsVariant(Variant(QStringLiteral("x"))), EPersaError);
    a.Unchanged();
    // Storing an equal text is not a change, even after the flag was cleared.
    a.SetAsString(QStringLiteral("12"));
    EXPECT_FALSE(a.IsChanged());
    PersaValidatorFactory()->RemoveValidatorClass(TPersaCharSetValidator::ClassInfo());
}

// An attribute accepts metadata only of its own kind. After the refusal the string attribute still
// has none, which CheckHasMetadata confirms by throwing.
TEST(PersaAttributeTest, MetadataMustMatchTheKind)
{
    Metadata integerMeta(TPersaAttributeType::atInteger);
    Metadata enumMeta(TPersaAttributeType::atEnum);
    TPersaString a;
    // The message already shows 'Field', the name from the refused metadata, although that
    // metadata is not kept.
    EXPECT_EQ(messageOf<EPersaError>([&] { a.SetMetadata(integerMeta.get()); }),
              QStringLiteral("Disallineamento dei metadata per l'attributo TPersaString('Field')"));
    TPersaEnum e;
    EXPECT_NO_THROW(e.SetMetadata(enumMeta.get()));
    EXPECT_EQ(e.Name(), QStringLiteral("Field"));
    EXPECT_THROW(a.CheckHasMetadata(), EPersaError);

    // The unique_ptr takes ownership of the created attribute, and a null owner is accepted.
    std::unique_ptr<TPersaAbstractAttribute> made(integerMeta->CreateAttribute(nullptr));
    EXPECT_TRUE(made->InheritsFrom(TPersaInteger::ClassInfo()));
    EXPECT_EQ(integerMeta->Category(), TPersaAttributeCategory::acSimple);
}

// Assign goes through the target's own rules: a date takes 45000.5 and keeps 45000. An enum
// accepts an integer source.
TEST(PersaAttributeTest, AssignCopiesWithinTheFamilyOnly)
{
    TPersaDateTime source;
    source.SetAsDateTime(45000.5);
    TPersaDate target;
    target.Assign(&source);
    EXPECT_EQ(target.AsDateTime(), 45000);
    TPersaInteger integer;
    integer.SetAsInteger(4);
    TPersaEnum enumeration;
    enumeration.Assign(&integer);
    EXPECT_EQ(enumeration.AsInteger(), 4);
    TPersaString text;
    // A source from another family is ignored without an exception, so the text stays empty rather
    // than becoming "4".
    text.Assign(&integer);
    EXPECT_EQ(text.AsString(), QString());
}

TEST(PersaAttributeTest, DisplayTextFollowsTheEditMask)
{
    Metadata m(TPersaAttributeType::atFloat);
    m->SetEditMask(QStringLiteral("0.00"));
    TPersaFloat a(nullptr, m.get());
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The mask has to round the decimal digits to reach 2.68.
    a.SetAsFloat(2.675);
    EXPECT_EQ(a.DisplayText(), QStringLiteral("2.68"));
    TPersaDateTime empty;
    // A date-time of 0 counts as empty for display and does not show the day numbered 0.
    EXPECT_EQ(empty.DisplayText(), QString());
    Metadata d(TPersaAttributeType::atDateTime);
    d->SetEditMask(QStringLiteral("yyyy-mm-dd"));
    TPersaDateTime day(nullptr, d.get());
    day.SetAsDateTime(45322);
    EXPECT_EQ(day.DisplayText(), QStringLiteral("2024-01-31"));
}

TEST(PersaAttributeTest, StreamEntries)
{
    Metadata m(TPersaAttributeType::atInteger);
    TPersaInteger a(nullptr, m.get());
    a.SetAsInteger(128);
    TBytesStream stream;
    {
        TPersaWriter writer(stream, 4096);
        a.WriteObject(writer);
    }
    // 05 is the name length, 4669656c64 spells "Field", 03 marks a two-byte integer and 8000 is
    // 128 with the low byte first. 128 is the smallest positive value that no longer fits one
    // signed byte.
    EXPECT_EQ(stream.Bytes().toHex(), QByteArray("054669656c64038000"));
    stream.SetPosition(0);
    TPersaInteger b(nullptr, m.get());
    {
        TPersaReader reader(stream, 4096);
        b.ReadObject(reader);
    }
    EXPECT_EQ(b.AsInteger(), 128);

    Metadata f(TPersaAttributeType::atFloat);
    TPersaFloat x(nullptr, f.get());
    x.SetAsFloat(0.1);
    TBytesStream floats;
    {
        TPersaWriter writer(floats, 4096);
        x.WriteObject(writer);
    }
    floats.SetPosition(0);
    TPersaFloat y(nullptr, f.get());
    {
        TPersaReader reader(floats, 4096);
        y.ReadObject(reader);
    }
    // Compared exactly on purpose: 0.1 has no finite binary form, so a trip through a narrower
    // float would change it.
    EXPECT_EQ(y.AsFloat(), 0.1);
}

// The variant type follows the attribute's kind: a time alone becomes varDate, and an untouched
// currency is still varCurrency rather than empty.
TEST(PersaPersistence, AttributesAsVariantsAndObjectLists)
{
    TPersaInteger integer;
    integer.SetAsInteger(7);
    EXPECT_EQ(PersaAttributeToVariant(&integer).VType(), varInteger);
    TPersaTime time;
    time.SetAsDateTime(0.5);
    EXPECT_EQ(PersaAttributeToVariant(&time).VType(), varDate);
    TPersaCurrency money;
    EXPECT_EQ(PersaAttributeToVariant(&money).VType(), varCurrency);
    TPersaString text;
    text.SetAsString(QStringLiteral("x"));
    EXPECT_EQ(PersaAttributeToVariant(&text).ToString(), QStringLiteral("x"));

    TPersaObjectList list;
    TPersaObjectList::TEnumerator empty = list.GetEnumerator();
    EXPECT_FALSE(empty.MoveNext());
    list.Add(new TPersaObject);
    list.Add(new TPersaObject);
    TPersaObjectList::TEnumerator e = list.GetEnumerator();
    int seen = 0;
    while (e.MoveNext()) {
        EXPECT_EQ(e.Current(), list[seen]);
        ++seen;
    }
    EXPECT_EQ(seen, 2);
    // The MoveNext that returned false did not move past the end, so the enumerator still stands
    // on the last item.
    EXPECT_EQ(e.Current(), list[1]);
    // Before the first MoveNext the enumerator stands before the first item.
    EXPECT_THROW(list.GetEnumerator().Current(), EListError);
}

} // namespace
