/*
 * Exercises run-time type information on a small family of classes made for the purpose. Each
 * class describes itself in a static ClassInfo() built by TClassInfoBuilder, and the tests look up
 * properties, fields, methods and factories by name and act on objects through what they find. The
 * expected lists, defaults and messages repeat what the builder chains declare, so a change to a
 * chain usually needs a matching change in a test. The class descriptions are the only state the
 * tests share, and no test alters them.
 */
#include "Exceptions.h"
#include "Persistent.h"
#include "Reflection.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Ordinals start at 0 and the tests use them as bare numbers: shSquare is 1, shTriangle is 2, and
// 3 is the first value that SetOrdProp must refuse. The name table below is matched by position,
// so both lists must keep the same order.
enum class TShape { shCircle, shSquare, shTriangle };
TAVORIN_ENUM_NAMES(TShape, "shCircle", "shSquare", "shTriangle");

// The ordinal of a trait is its bit in the numeric form of a set: trBig is 1, trRed is 2 and
// trRound is 4, so the full set is 7 and the value 8 names no element.
enum class TTrait { trBig, trRed, trRound };
TAVORIN_ENUM_NAMES(TTrait, "trBig", "trRed", "trRound");
using TTraits = TSet<TTrait>;

class TPart : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    QString Label;
    TPart* Next = nullptr;
};

class TGadget : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    QString Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    TShape Shape() const { return FShape; }
    void SetShape(TShape v) { FShape = v; }
    // Decides at run time whether Shape counts as stored: with the initial count of 0 the answer
    // is false, with 7 it is true.
    bool IsShapeStored() const { return FCount > 0; }
    // Takes the class it was called on as an argument, since a static member function has no
    // object to ask. That is how an inherited call can report the descendant's name.
    static QString Describe(const TClassInfo& cls) { return QStringLiteral("gadget ") + cls.Name(); }
    static int Size(const TClassInfo&) { return 1; }

    QString FName;
    int FCount = 0;
    bool FActive = true;
    TShape FShape = TShape::shCircle;
    QString Kind = QStringLiteral("fixed");
    TPart* _Description = nullptr;
};

class TFancyGadget : public TGadget
{
    TAVORIN_CLASS_INFO

public:
    // An instance method under the name that TGadget gives to a class method. The two are
    // registered separately, with Method here and ClassMethod there, so a lookup of one kind must
    // not return the other.
    QString Describe(const QString& prefix) const { return prefix + FName; }
    // Published under the name Size, so it replaces the ancestor's class method by published name,
    // although the C++ names differ.
    static int FancySize(const TClassInfo&) { return 2; }
    std::function<void(TObject*)> OnChange;

    int64_t Big = 0;
    TTraits Traits;
    double Weight = 0;
    Currency Price;
    TDate Born = 0;
    TTime Alarm = 0;
    TDateTime Stamp = 0;
    QString Code;
    QChar Initial = QLatin1Char('a');
    TGadget* Buddy = nullptr;
    TPart* _Extra = nullptr;
};

// Not related to the gadgets.
class TStone : public TPersistent
{
    TAVORIN_CLASS_INFO
};

} // namespace

// Returns the one description of the class. The function-local static is built on the first call
// and keeps its address, which lets the tests compare classes by pointer.
const TClassInfo& TPart::ClassInfo()
{
    // Next has the class being described as its own type. Asking for TPart::ClassInfo() during
    // this initialisation would re-enter the same static, so the class of a property has to be
    // resolved later, on use.
    static const TClassInfo info(TClassInfoBuilder<TPart>("TPart")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .Property("Label", &TPart::Label, &TPart::Label)
                                     .Property("Next", &TPart::Next, &TPart::Next));
    return info;
}

const TClassInfo& TGadget::ClassInfo()
{
    // Default and Stored apply to the property declared just before them, so their place in the
    // chain matters: moving Default(true) one property down would give it to Shape. Kind is
    // registered without a setter and is therefore read-only.
    static const TClassInfo info(TClassInfoBuilder<TGadget>("TGadget")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .Property("Name", &TGadget::Name, &TGadget::SetName)
                                     .Property("Count", &TGadget::Count, &TGadget::SetCount)
                                     .Default(0)
                                     .Property("Active", &TGadget::Active, &TGadget::SetActive)
                                     .Default(true)
                                     .Property("Shape", &TGadget::Shape, &TGadget::SetShape)
                                     .Default(TShape::shCircle)
                                     .Stored(&TGadget::IsShapeStored)
                                     .Property("Kind", &TGadget::Kind)
                                     .Field("_Description", &TGadget::_Description)
                                     .ClassMethod("Describe", &TGadget::Describe)
                                     .ClassMethod("Size", &TGadget::Size));
    return info;
}

const TClassInfo& TFancyGadget::ClassInfo()
{
    // Count reuses the accessors of TGadget, so only its description changes and a new object
    // still starts with a count of 0, which is not the default of 7. Code is a QString like Name,
    // and only its explicit type tag makes it an AnsiString property. Stored(false) belongs to
    // Code, the property it follows.
    static const TClassInfo info(
        TClassInfoBuilder<TFancyGadget>("TFancyGadget")
            .Parent<TGadget>()
            .Factory()
            .Property("Big", &TFancyGadget::Big, &TFancyGadget::Big)
            // Declared again with another default: it keeps its ancestor's place.
            .Property("Count", &TGadget::Count, &TGadget::SetCount)
            .Default(7)
            .Property("Traits", &TFancyGadget::Traits, &TFancyGadget::Traits)
            .Default(TTraits{TTrait::trRed})
            .Property("Weight", &TFancyGadget::Weight, &TFancyGadget::Weight)
            .Property("Price", &TFancyGadget::Price, &TFancyGadget::Price)
            .Property<TDateType>("Born", &TFancyGadget::Born, &TFancyGadget::Born)
            .Property<TTimeType>("Alarm", &TFancyGadget::Alarm, &TFancyGadget::Alarm)
            .Property<TDateTimeType>("Stamp", &TFancyGadget::Stamp, &TFancyGadget::Stamp)
            .Property<TAnsiStringType>("Code", &TFancyGadget::Code, &TFancyGadget::Code)
            .Stored(false)
            .Property("Initial", &TFancyGadget::Initial, &TFancyGadget::Initial)
            .Property("Buddy", &TFancyGadget::Buddy, &TFancyGadget::Buddy)
            .Property("OnChange", &TFancyGadget::OnChange, &TFancyGadget::OnChange)
            .Field("_Extra", &TFancyGadget::_Extra)
            .Method("Describe", &TFancyGadget::Describe)
            .ClassMethod("Size", &TFancyGadget::FancySize));
    return info;
}

const TClassInfo& TStone::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TStone>("TStone").Parent<TPersistent>().Factory());
    return info;
}

namespace {

QStringList names(const QList<const TPropInfo*>& props)
{
    QStringList result;
    for (const TPropInfo* p : props)
        result << p->Name();
    return result;
}

// Runs the action and requires an exception of type E whose message matches exactly. An exception
// of another type is not caught here and ends the calling test, while a missing exception is only
// recorded, so the cases after it still run.
template <class E>
void expectError(const std::function<void()>& action, const QString& message)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << message.toStdString();
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(Reflection, PropertiesComeInDeclarationOrderAncestorsFirst)
{
    EXPECT_EQ(names(TGadget::ClassInfo().Properties()),
              QStringList({"Name", "Count", "Active", "Shape", "Kind"}));
    // Five places come from TGadget and eleven are new. The chain of TFancyGadget declares twelve
    // properties, but Count fills the place it already had.
    EXPECT_EQ(names(TFancyGadget::ClassInfo().Properties()),
              QStringList({"Name", "Count", "Active", "Shape", "Kind", "Big", "Traits", "Weight", "Price",
                           "Born", "Alarm", "Stamp", "Code", "Initial", "Buddy", "OnChange"}));
    EXPECT_EQ(names(TFancyGadget::ClassInfo().OwnProperties()).first(), "Big");

    // The redeclared Count is the descendant's, in the ancestor's place.
    const TPropInfo* count = GetPropInfo(TFancyGadget::ClassInfo(), QStringLiteral("count"));
    ASSERT_TRUE(count);
    EXPECT_EQ(&count->DeclaringClass(), &TFancyGadget::ClassInfo());
    EXPECT_EQ(count->NameIndex(), 1);
    EXPECT_EQ(count->Default(), 7);
    EXPECT_EQ(GetPropInfo(TGadget::ClassInfo(), QStringLiteral("Count"))->Default(), 0);

    // Active appears because Boolean is treated as an enumeration with the names False and True.
    EXPECT_EQ(names(GetPropList(TFancyGadget::ClassInfo(), {TTypeKind::tkEnumeration, TTypeKind::tkSet})),
              QStringList({"Active", "Shape", "Traits"}));
    // The last argument asks for alphabetical order instead of declaration order.
    EXPECT_EQ(names(GetPropList(TGadget::ClassInfo(), TTypeKinds::All(), true)),
              QStringList({"Active", "Count", "Kind", "Name", "Shape"}));
    EXPECT_TRUE(GetPropList(static_cast<const TObject*>(nullptr)).isEmpty());
    EXPECT_TRUE(TStone::ClassInfo().Properties().isEmpty());
}

TEST(Reflection, KindsAndTypeNames)
{
    struct Case
    {
        const char* prop;
        TTypeKind kind;
        const char* typeName;
    };
    const Case cases[] = {
        {"Name", TTypeKind::tkUString, "string"},
        {"Count", TTypeKind::tkInteger, "Integer"},
        {"Active", TTypeKind::tkEnumeration, "Boolean"},
        {"Shape", TTypeKind::tkEnumeration, "TShape"},
        {"Big", TTypeKind::tkInt64, "Int64"},
        {"Traits", TTypeKind::tkSet, "set of TTrait"},
        {"Weight", TTypeKind::tkFloat, "Double"},
        {"Price", TTypeKind::tkFloat, "Currency"},
        {"Born", TTypeKind::tkFloat, "TDate"},
        {"Alarm", TTypeKind::tkFloat, "TTime"},
        {"Stamp", TTypeKind::tkFloat, "TDateTime"},
        {"Code", TTypeKind::tkLString, "AnsiString"},
        {"Initial", TTypeKind::tkWChar, "Char"},
        {"Buddy", TTypeKind::tkClass, "TGadget"},
        {"OnChange", TTypeKind::tkMethod, "TMethod"},
    };
    TFancyGadget g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        const TPropInfo& p = FindPropInfo(g, QString::fromLatin1(c.prop));
        EXPECT_EQ(p.Kind(), c.kind);
        EXPECT_EQ(p.PropType().Name(), c.typeName);
        EXPECT_EQ(PropType(g, QString::fromLatin1(c.prop)), c.kind);
    }
    // Currency and TDateTime share the kind tkFloat, so the float type is needed to tell a
    // Currency from a plain double.
    EXPECT_EQ(FindPropInfo(g, "Price").PropType().FloatType(), TFloatType::ftCurr);
    EXPECT_EQ(FindPropInfo(g, "Stamp").PropType().FloatType(), TFloatType::ftDouble);
    EXPECT_EQ(GetObjectPropClass(FindPropInfo(g, "Buddy")), &TGadget::ClassInfo());
    EXPECT_EQ(GetObjectPropClass(FindPropInfo(g, "Name")), nullptr);
    EXPECT_EQ(FindPropInfo(g, "Traits").PropType().CompType(), &TypeInfo<TTrait>());
    EXPECT_TRUE(FindPropInfo(g, "Name").IsWritable());
    EXPECT_FALSE(FindPropInfo(g, "Kind").IsWritable());
    // Property names are matched without regard to case. An unknown name or a null object simply
    // gives false.
    EXPECT_TRUE(IsPublishedProp(&g, QStringLiteral("WEIGHT")));
    EXPECT_FALSE(IsPublishedProp(&g, QStringLiteral("Colour")));
    EXPECT_FALSE(IsPublishedProp(static_cast<const TObject*>(nullptr), QStringLiteral("Name")));
    EXPECT_TRUE(PropIsType(g, "Code", TTypeKind::tkLString));

    // A class may publish a property of its own type.
    const TPropInfo& next = FindPropInfo(TPart::ClassInfo(), "Next");
    EXPECT_EQ(next.PropType().Name(), "TPart");
    EXPECT_EQ(GetObjectPropClass(next), &TPart::ClassInfo());
    TPart first;
    TPart second;
    SetObjectProp(first, next, &second);
    EXPECT_EQ(first.Next, &second);
}

TEST(Reflection, TypedAccessReadsAndWritesThroughTheAccessors)
{
    TFancyGadget g;
    SetStrProp(g, "name", QStringLiteral("Box"));
    EXPECT_EQ(g.FName, "Box");
    EXPECT_EQ(GetStrProp(g, "Name"), "Box");
    EXPECT_EQ(GetStrProp(g, "Kind"), "fixed");

    SetOrdProp(g, "Count", 42);
    EXPECT_EQ(g.Count(), 42);
    EXPECT_EQ(GetOrdProp(g, "Count"), 42);
    EXPECT_EQ(GetInt64Prop(g, "Count"), 42);
    // 1 shifted by 40 does not fit in 32 bits, so a narrowing step anywhere on the way would show.
    SetInt64Prop(g, "Big", int64_t(1) << 40);
    EXPECT_EQ(g.Big, int64_t(1) << 40);
    EXPECT_EQ(GetInt64Prop(g, "Big"), int64_t(1) << 40);

    EXPECT_EQ(GetEnumProp(g, "Active"), "True");
    SetEnumProp(g, "Active", QStringLiteral("false"));
    EXPECT_FALSE(g.Active());
    SetEnumProp(g, "Shape", QStringLiteral("SHTRIANGLE"));
    EXPECT_EQ(g.Shape(), TShape::shTriangle);
    EXPECT_EQ(GetEnumProp(g, "Shape"), "shTriangle");
    EXPECT_EQ(GetOrdProp(g, "Shape"), 2);

    // Elements may come in any order and with spaces; the text read back follows the ordinals, so
    // trBig comes before trRound.
    SetSetProp(g, "Traits", QStringLiteral("[trRound, trBig]"));
    EXPECT_EQ(g.Traits, (TTraits{TTrait::trBig, TTrait::trRound}));
    EXPECT_EQ(GetSetProp(g, "Traits"), "[trBig,trRound]");
    EXPECT_EQ(GetSetProp(g, "Traits", false), "trBig,trRound");
    for (const char* empty : {"", "[]", " [ ] "}) {
        // Refilled on each pass, so that an empty set proves that this write cleared it.
        g.Traits = TTraits{TTrait::trRed};
        SetSetProp(g, "Traits", QString::fromLatin1(empty));
        EXPECT_TRUE(g.Traits.IsEmpty()) << empty;
    }
    EXPECT_EQ(GetSetProp(g, "Traits"), "[]");

    SetFloatProp(g, "Weight", 2.5);
    EXPECT_EQ(g.Weight, 2.5);
    // A Currency counts ten-thousandths: 1.23456 is 12345.6 of them and is rounded to 12346.
    SetFloatProp(g, "Price", 1.23456);
    EXPECT_EQ(g.Price.Raw(), 12346);
    // Moves the value as a Currency, not as a double, and expects the exact raw count back, here
    // for 92233720368.5477.
    SetCurrProp(g, FindPropInfo(g, "Price"), Currency::FromRaw(922337203685477));
    EXPECT_EQ(GetCurrProp(g, FindPropInfo(g, "Price")).Raw(), 922337203685477);
    SetFloatProp(g, "Born", 45000);
    EXPECT_EQ(GetFloatProp(g, "Born"), 45000);

    SetOrdProp(g, "Initial", 'Z');
    EXPECT_EQ(g.Initial, QLatin1Char('Z'));

    TGadget buddy;
    SetObjectProp(g, "Buddy", &buddy);
    EXPECT_EQ(g.Buddy, &buddy);
    EXPECT_EQ(GetObjectProp(g, "Buddy"), &buddy);
    // The class argument is a filter on the object found: buddy is a plain TGadget, so asking for
    // a TFancyGadget gives null and raises nothing.
    EXPECT_EQ(GetObjectProp(g, "Buddy", &TFancyGadget::ClassInfo()), nullptr);
    TFancyGadget fancyBuddy;
    SetObjectProp(g, "Buddy", &fancyBuddy); // a descendant of the declared class
    EXPECT_EQ(GetObjectProp(g, "Buddy", &TFancyGadget::ClassInfo()), &fancyBuddy);
    SetObjectProp(g, "Buddy", nullptr);
    EXPECT_EQ(g.Buddy, nullptr);
}

// Two exception types are kept apart: EPropertyError for a property that is unknown, of the wrong
// kind or read-only, and EPropertyConvertError for a value that the property cannot take.
TEST(Reflection, BadNamesKindsAndValuesRaisePropertyErrors)
{
    TFancyGadget g;
    TStone stone;
    g.Traits = TTraits{TTrait::trRed};
    const TPropInfo& gadgetName = FindPropInfo(g, "Name");

    expectError<EPropertyError>([&] { GetOrdProp(g, "Nope"); }, "Property Nope does not exist");
    expectError<EPropertyError>([&] { SetStrProp(g, "", "x"); }, "Property  does not exist");
    expectError<EPropertyError>([&] { FindPropInfo(TFancyGadget::ClassInfo(), "Colour"); },
                                "Property Colour does not exist");
    // The message names the type the property has, not the type that was asked for.
    expectError<EPropertyError>([&] { GetStrProp(g, "Count"); }, "Invalid property type: Integer");
    expectError<EPropertyError>([&] { GetOrdProp(g, "Name"); }, "Invalid property type: string");
    expectError<EPropertyError>([&] { GetEnumProp(g, "Traits"); }, "Invalid property type: set of TTrait");
    expectError<EPropertyError>([&] { SetSetProp(g, "Shape", "[]"); }, "Invalid property type: TShape");
    expectError<EPropertyError>([&] { GetFloatProp(g, "Big"); }, "Invalid property type: Int64");
    expectError<EPropertyError>([&] { GetObjectProp(g, "Weight"); }, "Invalid property type: Double");
    expectError<EPropertyError>([&] { SetStrProp(g, "Kind", "x"); }, "Property Kind is read-only");
    // A property of another class is never read through an unrelated object.
    expectError<EPropertyError>([&] { GetStrProp(stone, gadgetName); }, "Property Name does not exist");

    expectError<EPropertyConvertError>([&] { SetEnumProp(g, "Shape", "shOval"); },
                                       "Invalid property element: shOval");
    expectError<EPropertyConvertError>([&] { SetEnumProp(g, "Active", ""); }, "Invalid property element: ");
    // trBig is valid and comes first, yet it must not be stored when a later element fails. The
    // set filled at the start of the test shows this at the end.
    expectError<EPropertyConvertError>([&] { SetSetProp(g, "Traits", "[trBig,trBlue]"); },
                                       "Invalid property element: trBlue");
    expectError<EPropertyConvertError>([&] { SetOrdProp(g, "Shape", 3); }, "Invalid property value");
    expectError<EPropertyConvertError>([&] { SetOrdProp(g, "Active", -1); }, "Invalid property value");
    expectError<EPropertyConvertError>([&] { SetOrdProp(g, "Traits", 8); }, "Invalid property value");
    expectError<EPropertyConvertError>([&] { SetObjectProp(g, "Buddy", &stone); },
                                       "Invalid property value for Buddy: TStone is not a TGadget");

    // Nothing was stored by the failed writes.
    EXPECT_EQ(g.Shape(), TShape::shCircle);
    EXPECT_TRUE(g.Active());
    EXPECT_EQ(g.Traits, TTraits{TTrait::trRed});
    EXPECT_EQ(g.Buddy, nullptr);
}

// Being at the default and being stored are separate questions: the first compares the current
// value with the default, the second asks the class. Shape can be at shCircle, its default, and
// still be stored.
TEST(Reflection, DefaultsAndStoredFlags)
{
    TFancyGadget g;
    const TClassInfo& info = TFancyGadget::ClassInfo();
    // Both helpers hold g by reference, so each call sees the value at that moment. The changes
    // made between the checks are part of the test, and their order matters.
    auto isDefault = [&](const char* name) { return IsDefaultPropValue(g, FindPropInfo(info, name)); };
    auto isStored = [&](const char* name) { return IsStoredProp(g, FindPropInfo(info, name)); };

    EXPECT_FALSE(FindPropInfo(info, "Big").HasDefault());
    EXPECT_FALSE(isDefault("Big")); // no declared default: always written
    EXPECT_FALSE(isDefault("Count")); // 0, but the class declares 7
    g.SetCount(7);
    EXPECT_TRUE(isDefault("Count"));
    EXPECT_TRUE(isDefault("Active"));
    g.SetActive(false);
    EXPECT_FALSE(isDefault("Active"));
    EXPECT_FALSE(isDefault("Traits"));
    g.Traits = TTraits{TTrait::trRed};
    EXPECT_TRUE(isDefault("Traits"));
    // No default is declared for Name, Weight, Price or Buddy, yet an empty string, zero and null
    // count as their defaults. Big, an integer, gets no such rule.
    EXPECT_TRUE(isDefault("Name"));
    g.SetName(QStringLiteral("x"));
    EXPECT_FALSE(isDefault("Name"));
    EXPECT_TRUE(isDefault("Weight"));
    EXPECT_TRUE(isDefault("Price"));
    g.Price = Currency(1);
    EXPECT_FALSE(isDefault("Price"));
    EXPECT_TRUE(isDefault("Buddy"));

    EXPECT_TRUE(isStored("Name"));
    EXPECT_FALSE(isStored("Code"));
    EXPECT_TRUE(isStored("Shape")); // the class's own test: Count > 0
    g.SetCount(0);
    EXPECT_FALSE(isStored("Shape"));
}

TEST(Reflection, EnumerationNameTables)
{
    const TTypeInfo& shapes = TypeInfo<TShape>();
    EXPECT_EQ(shapes.Kind(), TTypeKind::tkEnumeration);
    EXPECT_EQ(shapes.Name(), "TShape");
    EXPECT_EQ(GetEnumNames(shapes), QStringList({"shCircle", "shSquare", "shTriangle"}));
    // The number is how many leading characters to drop: 2 turns shCircle into Circle. A number
    // beyond the length gives empty names, still one for each value.
    EXPECT_EQ(GetEnumNames(shapes, 2), QStringList({"Circle", "Square", "Triangle"}));
    EXPECT_EQ(GetEnumNames(shapes, 20), QStringList({"", "", ""}));
    EXPECT_EQ(GetEnumName(shapes, 1), "shSquare");
    // Ordinals out of range on either side give an empty name, where writing such an ordinal to a
    // property raises.
    EXPECT_EQ(GetEnumName(shapes, 3), "");
    EXPECT_EQ(GetEnumName(shapes, -1), "");
    EXPECT_EQ(GetEnumValue(shapes, QStringLiteral("SHSQUARE")), 1);
    EXPECT_EQ(GetEnumValue(shapes, QStringLiteral("Square")), -1);
    EXPECT_EQ(GetEnumValue(shapes, QString()), -1);
    EXPECT_EQ(GetEnumNames(TypeInfo<bool>()), QStringList({"False", "True"}));
    EXPECT_EQ(GetEnumValue(TypeInfo<bool>(), QStringLiteral("true")), 1);
    // Pinned to the size of the table, so it must be changed whenever a type kind is added or
    // removed.
    EXPECT_EQ(GetEnumNames(TypeInfo<TTypeKind>()).size(), 23);
    EXPECT_EQ(GetEnumName(TypeInfo<TTypeKind>(), int(TTypeKind::tkUString)), "tkUString");

    const TTypeInfo& traits = TypeInfo<TTraits>();
    EXPECT_EQ(SetToString(traits, 0b101), "[trBig,trRound]");
    // Brackets are optional and case is ignored: bits 1 and 2 give 2 + 4 = 6.
    EXPECT_EQ(StringToSet(traits, QStringLiteral("trred,TRROUND")), 0b110);
    EXPECT_THROW(StringToSet(traits, QStringLiteral("[Big]")), EPropertyConvertError);
}

// A published field is a named object pointer in the class, with a declared class that a stored
// object must belong to.
TEST(Reflection, PublishedFieldsAreObjectSlotsByName)
{
    TFancyGadget g;
    TPart part;
    const TClassInfo& info = TFancyGadget::ClassInfo();
    QStringList fieldNames;
    for (const TFieldInfo* f : info.Fields())
        fieldNames << f->Name();
    EXPECT_EQ(fieldNames, QStringList({"_Description", "_Extra"}));

    const TFieldInfo* description = info.FindField(QStringLiteral("_DESCRIPTION"));
    ASSERT_TRUE(description);
    EXPECT_EQ(&description->DeclaringClass(), &TGadget::ClassInfo());
    EXPECT_EQ(&description->FieldClass(), &TPart::ClassInfo());
    EXPECT_EQ(description->GetValue(g), nullptr);
    description->SetValue(g, &part);
    EXPECT_EQ(g._Description, &part);
    EXPECT_EQ(description->GetValue(g), &part);

    TStone stone;
    // The class of the object is checked before the pointer is stored, so part is still in place
    // afterwards.
    expectError<EPropertyConvertError>([&] { description->SetValue(g, &stone); },
                                       "Invalid field value for _Description: TStone is not a TPart");
    expectError<EPropertyError>([&] { description->GetValue(stone); },
                                "Field _Description does not exist in class TStone");
    EXPECT_EQ(g._Description, &part);
    EXPECT_EQ(info.FindField(QStringLiteral("_Missing")), nullptr);
    // Lookup goes up to ancestors, not down: the description of TGadget does not list a field
    // added by TFancyGadget.
    EXPECT_EQ(TGadget::ClassInfo().FindField(QStringLiteral("_Extra")), nullptr);
}

// Invoke names the return and argument types as template arguments, and they must match the
// registered signature; a mismatch raises instead of calling.
TEST(Reflection, PublishedMethodsAreCalledByName)
{
    TFancyGadget g;
    g.SetName(QStringLiteral("Box"));
    const TMethodInfo* describe = TFancyGadget::ClassInfo().FindMethod(QStringLiteral("describe"));
    ASSERT_TRUE(describe);
    // The extra parentheses keep the commas of the template arguments from splitting the macro
    // argument.
    EXPECT_TRUE((describe->HasSignature<QString, const QString&>()));
    EXPECT_EQ((describe->Invoke<QString, const QString&>(g, QStringLiteral("a "))), "a Box");
    EXPECT_THROW((describe->Invoke<int>(g)), EPropertyError);
    TStone stone;
    EXPECT_THROW((describe->Invoke<QString, const QString&>(stone, QString())), EPropertyError);
    EXPECT_EQ(TFancyGadget::ClassInfo().FindMethod(QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(TGadget::ClassInfo().FindMethod(QStringLiteral("Describe")), nullptr);
}

TEST(Reflection, EventPropertiesHoldHandlers)
{
    using TNotify = std::function<void(TObject*)>;
    TFancyGadget g;
    const TPropInfo& onChange = FindPropInfo(g, "OnChange");
    EXPECT_TRUE(IsDefaultPropValue(g, onChange));
    TObject* seen = nullptr;
    SetMethodProp<TNotify>(g, onChange, [&](TObject* sender) { seen = sender; });
    EXPECT_FALSE(IsDefaultPropValue(g, onChange));
    GetMethodProp<TNotify>(g, onChange)(&g);
    EXPECT_EQ(seen, &g);
    using TOther = std::function<int()>;
    // The property was declared with void(TObject*). A different function type is refused for both
    // reading and writing, and so is a property of another kind.
    EXPECT_THROW(GetMethodProp<TOther>(g, onChange), EPropertyError);
    EXPECT_THROW(SetMethodProp<TOther>(g, onChange, [] { return 1; }), EPropertyError);
    EXPECT_THROW(GetMethodProp<TNotify>(g, FindPropInfo(g, "Name")), EPropertyError);
    EXPECT_EQ(GetPropList(TFancyGadget::ClassInfo(), {TTypeKind::tkMethod}).size(), 1);
}

TEST(Reflection, ClassMethodsAreVirtualThroughTheClassReference)
{
    const TClassInfo* classRef = &TFancyGadget::ClassInfo();
    const TMethodInfo* describe = classRef->FindClassMethod(QStringLiteral("DESCRIBE"));
    ASSERT_TRUE(describe);
    EXPECT_TRUE(describe->IsClassMethod());
    EXPECT_EQ(&describe->DeclaringClass(), &TGadget::ClassInfo());
    // Inherited: called on the descendant, it sees the descendant.
    EXPECT_EQ(describe->InvokeClass<QString>(*classRef), "gadget TFancyGadget");
    // The lookup starts at the class given, so Size finds FancySize and gives 2, while the same
    // name on TGadget gives 1.
    EXPECT_EQ(classRef->FindClassMethod(QStringLiteral("Size"))->InvokeClass<int>(*classRef), 2);
    EXPECT_EQ(TGadget::ClassInfo().FindClassMethod(QStringLiteral("Size"))->InvokeClass<int>(TGadget::ClassInfo()), 1);
    // TStone does not descend from TGadget, which declares Describe, so the call is refused even
    // though the signature fits.
    EXPECT_THROW(describe->InvokeClass<QString>(TStone::ClassInfo()), EPropertyError);
    EXPECT_THROW(describe->InvokeClass<int>(*classRef), EPropertyError);
    EXPECT_EQ(TStone::ClassInfo().FindClassMethod(QStringLiteral("Describe")), nullptr);
    // Class methods are not instance methods.
    EXPECT_EQ(TGadget::ClassInfo().FindMethod(QStringLiteral("Describe")), nullptr);
}

TEST(Reflection, ClassReferencesCreateInstances)
{
    const TClassInfo* classRef = &TFancyGadget::ClassInfo();
    // Create returns a new object that the caller owns, known here only as a TObject; its class
    // name still comes from the real class.
    std::unique_ptr<TObject> made(classRef->Create());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), "TFancyGadget");
    EXPECT_TRUE(made->InheritsFrom(TGadget::ClassInfo()));
    EXPECT_EQ(GetPropInfo(made.get(), QStringLiteral("Big"))->Name(), "Big");
    EXPECT_FALSE(TPersistent::ClassInfo().CanCreate());
    EXPECT_FALSE(classRef->CanCreateWith<int>());
    // No constructor taking an int is registered, so the attempt gives null and raises nothing.
    EXPECT_EQ(classRef->CreateWith<int>(3), nullptr);
}

} // namespace
