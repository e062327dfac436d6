/*
 * Properties of a small object graph are read and written by dotted path, and listed through
 * TPersaProperties, with class descriptions that register similar C++ fields under different
 * property types. Results are mostly compared as "type:value" text, which makes the variant's type
 * part of each expectation. Objects cross the variant boundary as 64-bit handles, so those tests
 * turn handles back into pointers. Two failures are kept apart throughout: a path that names no
 * property gives Null, while a missing object on the way gives Unassigned.
 */
#include "PersaRtti.h"

#include "DateUtils.h"
#include "ObjectHandles.h"
#include "Persistent.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <memory>

enum class TRttiKind { rkNone, rkFriend, rkFoe };
// The names pair with the enumerators by position, so both lists must keep the same order and
// length.
TAVORIN_ENUM_NAMES(TRttiKind, "rkNone", "rkFriend", "rkFoe");
enum class TRttiOption { roA, roB, roC };
TAVORIN_ENUM_NAMES(TRttiOption, "roA", "roB", "roC");
using TRttiOptions = TSet<TRttiOption>;

namespace {

class TRttiAddress : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    QString City;
    int Zip = 0;
};

class TRttiPerson : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    // The four texts are all QString in C++; only the type given at registration makes them
    // different string kinds.
    QString Name;
    QString Nick;
    QString Wide;
    QString Short;
    int Age = 0;
    int64_t Big = 0;
    bool Married = false;
    TRttiKind Kind = TRttiKind::rkNone;
    TRttiOptions Options;
    // Born, BirthDay and Ratio are all doubles; registration turns the first into a date-time and
    // the second into a date, and leaves the third a plain number.
    double Born = 0;
    double BirthDay = 0;
    double Ratio = 0;
    Currency Salary;
    QChar Initial;
    // The person does not own the objects behind Address and Friend; whoever sets the pointers
    // must keep them alive.
    TRttiAddress* Address = nullptr;
    TRttiPerson* Friend = nullptr;
    std::function<void(TObject*)> OnChange;
    // With a getter and no setter this becomes a read-only property.
    QString Fixed() const { return QStringLiteral("fixed"); }
};

const TClassInfo& TRttiAddress::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TRttiAddress>("TRttiAddress")
                                     .Parent<TPersistent>()
                                     .Property("City", &TRttiAddress::City, &TRttiAddress::City)
                                     .Property("Zip", &TRttiAddress::Zip, &TRttiAddress::Zip));
    return info;
}

const TClassInfo& TRttiPerson::ClassInfo()
{
    using P = TRttiPerson;
    // Where a type is named in angle brackets, it overrides the one the field would give. Nick,
    // for example, is a QString but is listed as tkLString.
    static const TClassInfo info(TClassInfoBuilder<P>("TRttiPerson")
                                     .Parent<TPersistent>()
                                     .Property("Name", &P::Name, &P::Name)
                                     .Property<TAnsiStringType>("Nick", &P::Nick, &P::Nick)
                                     .Property<TWideStringType>("Wide", &P::Wide, &P::Wide)
                                     .Property<TShortStringType>("Short", &P::Short, &P::Short)
                                     .Property("Age", &P::Age, &P::Age)
                                     .Property("Big", &P::Big, &P::Big)
                                     .Property("Married", &P::Married, &P::Married)
                                     .Property("Kind", &P::Kind, &P::Kind)
                                     .Property("Options", &P::Options, &P::Options)
                                     .Property<TDateTimeType>("Born", &P::Born, &P::Born)
                                     .Property<TDateType>("BirthDay", &P::BirthDay, &P::BirthDay)
                                     .Property("Ratio", &P::Ratio, &P::Ratio)
                                     .Property("Salary", &P::Salary, &P::Salary)
                                     .Property("Initial", &P::Initial, &P::Initial)
                                     .Property("Address", &P::Address, &P::Address)
                                     .Property("Friend", &P::Friend, &P::Friend)
                                     .Property("OnChange", &P::OnChange, &P::OnChange)
                                     .Property("Fixed", &P::Fixed));
    return info;
}

// A person with an address and a friend who has none.
struct People
{
    // Members are destroyed in reverse order, so the person goes first and its pointers never
    // outlive the home and friend they refer to.
    TRttiAddress home;
    TRttiPerson friendOf;
    TRttiPerson person;

    People()
    {
        home.City = QStringLiteral("Roma");
        home.Zip = 100;
        friendOf.Name = QStringLiteral("Bea");
        person.Name = QStringLiteral("Ada");
        person.Address = &home;
        person.Friend = &friendOf;
        person.Kind = TRttiKind::rkFriend;
        person.Options = {TRttiOption::roA, TRttiOption::roC};
    }
};

// Renders a variant as type and value, so Variant(7) becomes "Integer:7". Unassigned and Null
// carry no value and get a bare word, which keeps them distinct from an empty text, shown as
// "UnicodeString:".
QString describe(const Variant& v)
{
    if (v.IsEmpty())
        return QStringLiteral("Unassigned");
    if (v.IsNull())
        return QStringLiteral("Null");
    return VarTypeAsText(VarType(v)) + QLatin1Char(':') + VarToStr(v);
}

TEST(PersaGetProperty, FollowsDottedPaths)
{
    People p;
    // The walk stops at the first step that fails. Friend.Address is nil, so even
    // Friend.Address.Nowhere ends as Unassigned before the unknown name matters, whereas
    // Address.Missing reaches a real object and gives Null. An empty step, as in "Address." or
    // ".Name", counts as an unknown name.
    const std::pair<const char*, const char*> cases[] = {
        {"Name", "UnicodeString:Ada"},
        {"NAME", "UnicodeString:Ada"},
        {"Address.City", "UnicodeString:Roma"},
        {"address.zip", "Integer:100"},
        {"Friend.Name", "UnicodeString:Bea"},
        // The friend has no address: the walk ends on a missing object.
        {"Friend.Address.City", "Unassigned"},
        {"Friend.Address.Nowhere", "Unassigned"},
        {"Missing", "Null"},
        {"Address.Missing", "Null"},
        {"Name.Length", "Null"},  // a step that is not an object
        {"", "Null"},
        {"Address.", "Null"},
        {".Name", "Null"},
        {"Kind", "UnicodeString:rkFriend"},
        {"Options", "UnicodeString:roA,roC"},
        {"Married", "Boolean:False"},
        {"Fixed", "UnicodeString:fixed"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(describe(PersaGetProperty(&p.person, QString::fromLatin1(path))), expected) << path;
    // A nil starting object is treated like a missing one further along the path.
    EXPECT_EQ(describe(PersaGetProperty(nullptr, QStringLiteral("Name"))), "Unassigned");
}

TEST(PersaGetProperty, ObjectsTravelAsHandles)
{
    People p;
    for (const char* self : {"Self", "self", "SELF"}) {
        const Variant v = PersaGetProperty(&p.person, QString::fromLatin1(self));
        EXPECT_EQ(VarType(v), varInt64);
        EXPECT_EQ(FindObjectByHandle(v.ToInt64()), &p.person) << self;
    }
    const Variant address = PersaGetProperty(&p.person, QStringLiteral("Address"));
    EXPECT_EQ(FindObjectByHandle(address.ToInt64()), &p.home);
    // Here the nil object is the value asked for and not a step to pass through, so the answer is
    // handle 0 and not Unassigned.
    EXPECT_EQ(PersaGetProperty(&p.friendOf, QStringLiteral("Address")).ToInt64(), 0);
    // "Self" reads; it is no property to write.
    EXPECT_EQ(FindObjectByHandle(PersaSetProperty(&p.person, QStringLiteral("Self"), Variant(5)).ToInt64()),
              &p.person);
}

TEST(PersaGetPropInfo, ResolvesAgainstDeclaredClassesAndMovesTheInstance)
{
    People p;
    EXPECT_EQ(PersaGetPropInfo(nullptr, QStringLiteral("Name")), nullptr);
    // Without an instance the path is resolved from the declared property classes alone, and the
    // result is the very descriptor that the last class holds.
    EXPECT_EQ(PersaGetPropInfo(&TRttiPerson::ClassInfo(), QStringLiteral("Friend.Address.City")),
              TRttiAddress::ClassInfo().FindProperty(QStringLiteral("City")));

    // The instance is passed by reference: it goes in as the start of the path and comes out as
    // the object owning the last property, here moving from the person to the home.
    TObject* instance = &p.person;
    const TPropInfo* zip = PersaGetPropInfo(&TRttiPerson::ClassInfo(), QStringLiteral("Address.Zip"), instance);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->Name(), "Zip");
    EXPECT_EQ(instance, &p.home);

    // Past a missing object the path still resolves; the instance stays nil.
    instance = &p.person;
    EXPECT_NE(PersaGetPropInfo(&TRttiPerson::ClassInfo(), QStringLiteral("Friend.Address.City"), instance), nullptr);
    EXPECT_EQ(instance, nullptr);

    // Starting from nil does not stop the class lookup either.
    instance = nullptr;
    EXPECT_NE(PersaGetPropInfo(&TRttiPerson::ClassInfo(), QStringLiteral("Address.City"), instance), nullptr);
    EXPECT_EQ(instance, nullptr);
}

TEST(PersaSetProperty, WritesByKindAndAnswersTheValueReadBack)
{
    struct Case
    {
        const char* path;
        Variant value;
        const char* answer;
    };
    // Numbers and texts are converted to the property's type: 7.5 rounds to 8, and Kind takes the
    // name in either case or the ordinal 2. The cast in int64_t(1) << 40 is needed because the
    // shift would overflow an int. The answer is what a read gives afterwards, so Fixed answers
    // its old value and Kind its registered spelling.
    const Case cases[] = {
        {"Name", Variant(QStringLiteral("Eva")), "UnicodeString:Eva"},
        {"Address.City", Variant(QStringLiteral("Pisa")), "UnicodeString:Pisa"},
        {"Age", Variant(QStringLiteral("42")), "Integer:42"},
        {"Age", Variant(7.5), "Integer:8"},
        {"Big", Variant(int64_t(1) << 40), "Int64:1099511627776"},
        {"Kind", Variant(QStringLiteral("rkFoe")), "UnicodeString:rkFoe"},
        {"Kind", Variant(QStringLiteral("RKFOE")), "UnicodeString:rkFoe"},
        {"Kind", Variant(2), "UnicodeString:rkFoe"},
        {"Kind", Variant(QString()), "UnicodeString:rkNone"}, // an empty text is the first value
        {"Options", Variant(QStringLiteral("[roB]")), "UnicodeString:roB"},
        {"Options", Variant(QStringLiteral("roA,roB")), "UnicodeString:roA,roB"},
        {"Options", Variant(QString()), "UnicodeString:"}, // an empty text empties the set
        {"Options", Variant(QStringLiteral("[]")), "UnicodeString:"},
        {"Options", Variant(), "UnicodeString:"},
        {"Married", Variant(QStringLiteral("True")), "Boolean:True"},
        {"Married", Variant(true), "Boolean:True"},
        {"Married", Variant(QString()), "Boolean:False"},
        {"Ratio", Variant(0.25), "Double:0.25"},
        {"Salary", Variant(QStringLiteral("12.3456")), "Double:12.3456"},
        {"Nick", Variant(17), "UnicodeString:17"},
        {"Fixed", Variant(QStringLiteral("changed")), "UnicodeString:fixed"}, // read-only: not written
        {"Missing", Variant(1), "Null"},
        {"Friend.Address.City", Variant(QStringLiteral("Lucca")), "Unassigned"},
    };
    for (const Case& c : cases) {
        // Each case gets fresh objects, so no write can influence the next.
        People p;
        EXPECT_EQ(describe(PersaSetProperty(&p.person, QString::fromLatin1(c.path), c.value)), c.answer)
            << c.path << " <- " << describe(c.value).toStdString();
    }
    People p;
    PersaSetProperty(&p.person, QStringLiteral("Salary"), Variant(QStringLiteral("12.3456")));
    // Currency counts in ten-thousandths, so 12.3456 is stored exactly as 123456; the raw
    // comparison would show a loss that the Double answer might hide.
    EXPECT_EQ(p.person.Salary, Currency::FromRaw(123456));
    PersaSetProperty(&p.person, QStringLiteral("Address.City"), Variant(QStringLiteral("Pisa")));
    EXPECT_EQ(p.home.City, "Pisa");
}

TEST(PersaSetProperty, NullWritesNothing)
{
    People p;
    // Null differs from an unassigned variant: Null leaves the property alone, while an unassigned
    // one empties the Options set in the cases above.
    EXPECT_EQ(describe(PersaSetProperty(&p.person, QStringLiteral("Kind"), Null())), "UnicodeString:rkFriend");
    EXPECT_EQ(describe(PersaSetProperty(&p.person, QStringLiteral("Name"), Null())), "UnicodeString:Ada");
    EXPECT_EQ(p.person.Kind, TRttiKind::rkFriend);
    EXPECT_EQ(describe(PersaSetProperty(nullptr, QStringLiteral("Name"), Variant(1))), "Unassigned");
}

TEST(PersaSetProperty, ObjectPropertiesTakeLiveHandlesOfTheirClass)
{
    People p;
    TRttiAddress office;
    PersaSetProperty(&p.person, QStringLiteral("Address"), Variant(ObjectToHandle(&office)));
    EXPECT_EQ(p.person.Address, &office);
    // Handle 0 stands for nil and clears the property.
    PersaSetProperty(&p.person, QStringLiteral("Address"), Variant(0));
    EXPECT_EQ(p.person.Address, nullptr);

    // The handle is live but belongs to a person, and Address accepts only its declared class.
    EXPECT_THROW(PersaSetProperty(&p.person, QStringLiteral("Address"), Variant(ObjectToHandle(&p.friendOf))),
                 EPropertyConvertError);
    int64_t dead = 0;
    {
        TRttiAddress gone;
        // The handle is taken while the object lives and used after its scope has ended, so it
        // refers to nothing by the time of the write.
        dead = ObjectToHandle(&gone);
    }
    EXPECT_THROW(PersaSetProperty(&p.person, QStringLiteral("Address"), Variant(dead)), EInvalidObjectHandle);
    // Address was already cleared above, and neither refused write has changed it.
    EXPECT_EQ(p.person.Address, nullptr);
}

TEST(PersaSetProperty, RefusesValuesThePropertyCannotTake)
{
    People p;
    // A text that is no number fails in the variant conversion, so its exception differs from the
    // one for names and ordinals the property does not know.
    EXPECT_THROW(PersaSetProperty(&p.person, QStringLiteral("Age"), Variant(QStringLiteral("abc"))),
                 EVariantTypeCastError);
    EXPECT_THROW(PersaSetProperty(&p.person, QStringLiteral("Kind"), Variant(QStringLiteral("rkStranger"))),
                 EPropertyConvertError);
    // Three names give the ordinals 0 to 2, which makes 3 the first one refused.
    EXPECT_THROW(PersaSetProperty(&p.person, QStringLiteral("Kind"), Variant(3)), EPropertyConvertError);
    EXPECT_THROW(PersaSetProperty(&p.person, QStringLiteral("Options"), Variant(QStringLiteral("[roZ]"))),
                 EPropertyConvertError);
    EXPECT_EQ(p.person.Kind, TRttiKind::rkFriend);
    EXPECT_EQ(p.person.Age, 0);
}

TEST(PersaGetEnumNames, ListsNamesWithoutTheirPrefix)
{
    TStringList list;
    // This entry shows that filling the list replaces its contents instead of appending.
    list.Add(QStringLiteral("stale"));
    // The last argument is the number of leading characters to drop: 2 turns "rkFriend" into
    // "Friend". Left out, it drops none.
    PersaGetEnumNames(TypeInfo<TRttiKind>(), list, 2);
    EXPECT_EQ(list.ToStringList(), QStringList({"None", "Friend", "Foe"}));
    // A count of 0 means that no update is left open on the list, which would otherwise hold back
    // its change notifications.
    EXPECT_EQ(list.UpdateCount(), 0);
    PersaGetEnumNames(TypeInfo<TRttiKind>(), list);
    EXPECT_EQ(list.ToStringList(), QStringList({"rkNone", "rkFriend", "rkFoe"}));
    PersaGetEnumNames(TypeInfo<bool>(), list, 0);
    EXPECT_EQ(list.ToStringList(), QStringList({"False", "True"}));
}

// ---- TPersaProperties ------------------------------------------------------------------------------

QStringList propertyNames(const TPersaProperties& list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Names(i);
    return result;
}

int indexOf(const TPersaProperties& list, const char* name)
{
    // An unknown name gives -1, which the list refuses as out of range, so a misspelt name in a
    // test fails instead of reading another property.
    return int(propertyNames(list).indexOf(QString::fromLatin1(name)));
}

// Events are left out.
TEST(TPersaProperties, ListsPublishedPropertiesSortedByName)
{
    People p;
    const TPersaProperties list(&p.person);
    // Of the 18 registered properties 17 are listed, OnChange being the event. The order is by
    // name and not by registration, so the tests look up positions by name.
    EXPECT_EQ(propertyNames(list),
              QStringList({"Address", "Age", "Big", "BirthDay", "Born", "Fixed", "Friend", "Initial", "Kind",
                           "Married", "Name", "Nick", "Options", "Ratio", "Salary", "Short", "Wide"}));
    EXPECT_EQ(list.Types(indexOf(list, "Kind")), TTypeKind::tkEnumeration);
    EXPECT_EQ(list.Types(indexOf(list, "Nick")), TTypeKind::tkLString);
    EXPECT_EQ(list.PropInfos(indexOf(list, "Name"))->Name(), "Name");

    // The instance supplies the class when none is given, so nil yields an empty list. A nil class
    // yields one too, even with an instance beside it, while a class alone is enough to list
    // names.
    EXPECT_EQ(TPersaProperties(nullptr).Count(), 0);
    EXPECT_EQ(TPersaProperties(nullptr, &p.person).Count(), 0);
    EXPECT_EQ(TPersaProperties(&TRttiAddress::ClassInfo(), nullptr).Count(), 2);
}

TEST(TPersaProperties, ValuesKeepCurrencyAndDateTimeKinds)
{
    People p;
    // Four implied decimals make 12345678 the amount 1234.5678. Read through the list it stays a
    // Currency, where PersaGetProperty answers a Double.
    p.person.Salary = Currency::FromRaw(12345678);
    // The whole part counts days and the fraction is the time of day, so .5 is noon.
    p.person.Born = 45291.5;
    p.person.BirthDay = 45291;
    p.person.Ratio = 0.5;
    const TPersaProperties list(&p.person);
    const std::pair<const char*, const char*> cases[] = {
        {"Salary", "Currency:1234.5678"},
        {"Ratio", "Double:0.5"},
        {"BirthDay", "Double:45291"}, // only the date-time type itself reads as a date
        {"Kind", "UnicodeString:rkFriend"},
        {"Options", "UnicodeString:roA,roC"},
        {"Married", "Boolean:False"},
        {"Age", "Integer:0"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(describe(list.Values(indexOf(list, name))), expected) << name;
    // Born is checked by type and number, which avoids depending on how a date is formatted as
    // text.
    EXPECT_EQ(VarType(list.Values(indexOf(list, "Born"))), varDate);
    EXPECT_EQ(list.Values(indexOf(list, "Born")).ToDateTime(), 45291.5);
    EXPECT_EQ(FindObjectByHandle(list.Values(indexOf(list, "Address")).ToInt64()), &p.home);

    // With a class but no instance there are names to list and nothing to read; Values answers
    // Unassigned where Texts throws.
    const TPersaProperties noInstance(&TRttiPerson::ClassInfo(), nullptr);
    EXPECT_TRUE(noInstance.Values(0).IsEmpty());
}

TEST(TPersaProperties, TextsQuoteOnlyTheOlderStringKinds)
{
    People p;
    p.person.Nick = QStringLiteral("it's");
    p.person.Wide = QStringLiteral("wide");
    p.person.Short = QStringLiteral("short");
    const TPersaProperties list(&p.person);
    // The plain string type of Name stays unquoted while the three others get single quotes around
    // them. A quote inside is not doubled, so it's becomes 'it's'. A date-time of 0 gives an empty
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"Name", "Ada"}, {"Nick", "'it's'"}, {"Wide", "'wide'"}, {"Short", "'short'"},
        {"Kind", "rkFriend"}, {"Options", "roA,roC"}, {"Married", "False"}, {"Born", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(list.Texts(indexOf(list, name)), QString::fromLatin1(expected)) << name;

    // The list was built before this change and still shows it, since texts are read from the
    // instance on each call.
    p.person.Born = 0.5;
    // A value below one day has no date part and shows only the time, while 45291.25 shows both
    // date and time.
    EXPECT_EQ(list.Texts(indexOf(list, "Born")), TimeToStr(0.5));
    EXPECT_EQ(list.Texts(indexOf(list, "Born")), "12:00:00");
    p.person.Born = 45291.25;
    EXPECT_EQ(list.Texts(indexOf(list, "Born")), DateTimeToStr(45291.25));
}

TEST(TPersaProperties, IndexAndInstanceErrorsNameTheList)
{
    People p;
    const TPersaProperties list(&p.person);
    // Returns the message of the exception, or a fixed text when nothing is thrown, so a call that
    // wrongly succeeds fails the comparison.
    const auto message = [](const auto& call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    const QString outOfRange = QStringLiteral("TPersaProperties: Index out of range");
    // These are the nearest invalid indexes on either side, the valid ones running from 0 to
    // Count() - 1.
    for (const int index : {-1, list.Count()}) {
        EXPECT_EQ(message([&] { list.PropInfos(index); }), outOfRange);
        EXPECT_EQ(message([&] { list.Names(index); }), outOfRange);
        EXPECT_EQ(message([&] { list.Types(index); }), outOfRange);
        EXPECT_EQ(message([&] { list.Values(index); }), outOfRange);
        EXPECT_EQ(message([&] { list.Texts(index); }), outOfRange);
    }
    const TPersaProperties noInstance(&TRttiPerson::ClassInfo(), nullptr);
    // Index 0 is valid here, so the error can only come from the missing instance.
    EXPECT_EQ(message([&] { noInstance.Texts(0); }), "TPersaProperties: Instance unassigned");
}

} // namespace
