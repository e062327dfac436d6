/*
 * Reads and writes properties by name, with Variant as the common carrier. TPvThing has a property
 * for each kind of value, and its class information ties the names to the members. Reading must
 * give a fixed Variant type for each kind, and writing must convert what it can and raise for the
 * rest. Object references travel as integer handles, which are looked up again when written.
 */
#include "PropValues.h"

#include "ObjectHandles.h"
#include "Persistent.h"

#include <gtest/gtest.h>

// The order matters: pcRed, pcGreen and pcBlue are 0, 1 and 2, and in a set they are the bits 1, 2
// and 4. The tests below use these numbers.
enum class TPvColor { pcRed, pcGreen, pcBlue };
// The names must follow the order of the enumerators, since they are the texts that properties
// show and accept.
TAVORIN_ENUM_NAMES(TPvColor, "pcRed", "pcGreen", "pcBlue");
using TPvColors = TSet<TPvColor>;

namespace {

class TPvThing : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    int Count = 0;
    int64_t Big = 0;
    bool Flag = false;
    TPvColor Color = TPvColor::pcRed;
    TPvColors Colors;
    double Ratio = 0;
    double When = 0;
    Currency Price;
    QString Text;
    QChar Letter;
    // A plain reference that owns nothing; it is exposed as a handle.
    TPvThing* Next = nullptr;
    std::function<void(TObject*)> OnChange;
    int Fixed() const { return 3; }
};

const TClassInfo& TPvThing::ClassInfo()
{
    using T = TPvThing;
    // The two member pointers are the source for reading and the target for writing. When is a
    // double like Ratio, so its date type has to be named explicitly. Fixed has only a getter and
    // is therefore read-only.
    static const TClassInfo info(TClassInfoBuilder<T>("TPvThing")
                                     .Parent<TPersistent>()
                                     .Property("Count", &T::Count, &T::Count)
                                     .Property("Big", &T::Big, &T::Big)
                                     .Property("Flag", &T::Flag, &T::Flag)
                                     .Property("Color", &T::Color, &T::Color)
                                     .Property("Colors", &T::Colors, &T::Colors)
                                     .Property("Ratio", &T::Ratio, &T::Ratio)
                                     .Property<TDateTimeType>("When", &T::When, &T::When)
                                     .Property("Price", &T::Price, &T::Price)
                                     .Property("Text", &T::Text, &T::Text)
                                     .Property("Letter", &T::Letter, &T::Letter)
                                     .Property("Next", &T::Next, &T::Next)
                                     .Property("OnChange", &T::OnChange, &T::OnChange)
                                     .Property("Fixed", &T::Fixed));
    return info;
}

// Joins type and value, as in "Integer:-4", so that a right value in the wrong Variant type also
// fails.
QString describe(const Variant& v)
{
    return VarTypeAsText(VarType(v)) + QLatin1Char(':') + VarToStr(v);
}

TEST(GetPropValue, ReadsEachKindAsItsVariant)
{
    TPvThing thing;
    thing.Count = -4;
    thing.Big = int64_t(1) << 40;
    thing.Flag = true;
    thing.Color = TPvColor::pcBlue;
    thing.Colors = {TPvColor::pcRed, TPvColor::pcBlue};
    thing.Ratio = 0.5;
    thing.When = 2.25;
    thing.Price = Currency::FromRaw(15000);
    thing.Text = QStringLiteral("t");
    thing.Letter = u'A';
    const std::pair<const char*, const char*> cases[] = {
        {"Count", "Integer:-4"},
        {"Big", "Int64:1099511627776"},
        {"Flag", "Boolean:True"},
        {"Color", "UnicodeString:pcBlue"},
        {"Colors", "UnicodeString:pcRed,pcBlue"},
        {"Ratio", "Double:0.5"},
        {"When", "Double:2.25"},
        {"Price", "Double:1.5"},
        {"Text", "UnicodeString:t"},
        {"Letter", "Integer:65"},
        {"Fixed", "Integer:3"},
        {"OnChange", "UnicodeString:TMethod"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(describe(GetPropValue(thing, QString::fromLatin1(name))), expected) << name;
    // Passing false asks for numbers in place of names: pcBlue is 2, and the set of pcRed and
    // pcBlue is 1 + 4 = 5.
    EXPECT_EQ(describe(GetPropValue(thing, QStringLiteral("Color"), false)), "Integer:2");
    EXPECT_EQ(describe(GetPropValue(thing, QStringLiteral("Colors"), false)), "Integer:5");
    EXPECT_THROW(GetPropValue(thing, QStringLiteral("Missing")), EPropertyError);
}

TEST(GetPropValue, ObjectsReadAsHandles)
{
    TPvThing thing, next;
    // A null reference reads as handle 0, in the same 64-bit type as a real handle.
    EXPECT_EQ(describe(GetPropValue(thing, QStringLiteral("Next"))), "Int64:0");
    thing.Next = &next;
    const Variant handle = GetPropValue(thing, QStringLiteral("Next"));
    EXPECT_EQ(VarType(handle), varInt64);
    EXPECT_EQ(FindObjectByHandle(handle.ToInt64()), &next);
}

TEST(SetPropValue, ConvertsTheVariantForEachKind)
{
    TPvThing thing;
    SetPropValue(thing, QStringLiteral("Count"), Variant(QStringLiteral("12")));
    EXPECT_EQ(thing.Count, 12);
    // Above the signed 32-bit maximum, so the value must be widened as unsigned or it would turn
    // negative.
    SetPropValue(thing, QStringLiteral("Big"), Variant(uint32_t(4000000000u)));
    EXPECT_EQ(thing.Big, 4000000000);
    SetPropValue(thing, QStringLiteral("Flag"), Variant(true));
    EXPECT_TRUE(thing.Flag);
    SetPropValue(thing, QStringLiteral("Flag"), Variant(QStringLiteral("false")));
    EXPECT_FALSE(thing.Flag);
    // Enumeration names are matched without regard to case.
    SetPropValue(thing, QStringLiteral("Color"), Variant(QStringLiteral("PCGREEN")));
    EXPECT_EQ(thing.Color, TPvColor::pcGreen);
    SetPropValue(thing, QStringLiteral("Color"), Variant(2));
    EXPECT_EQ(thing.Color, TPvColor::pcBlue);
    // The brackets around a set are accepted on input, although reading does not produce them.
    SetPropValue(thing, QStringLiteral("Colors"), Variant(QStringLiteral("[pcGreen]")));
    EXPECT_EQ(thing.Colors, TPvColors({TPvColor::pcGreen}));
    // Bits 1 and 2 are set, which are pcRed and pcGreen.
    SetPropValue(thing, QStringLiteral("Colors"), Variant(3));
    EXPECT_EQ(thing.Colors, TPvColors({TPvColor::pcRed, TPvColor::pcGreen}));
    SetPropValue(thing, QStringLiteral("Ratio"), Variant(QStringLiteral("0.75")));
    EXPECT_EQ(thing.Ratio, 0.75);
    SetPropValue(thing, QStringLiteral("Price"), Variant(QStringLiteral("922337203685477.5807")));
    EXPECT_EQ(thing.Price, MaxCurrency); // exact, never through a double
    SetPropValue(thing, QStringLiteral("Text"), Variant(2.5));
    EXPECT_EQ(thing.Text, "2.5");
    SetPropValue(thing, QStringLiteral("Letter"), Variant(66));
    EXPECT_EQ(thing.Letter, u'B');

    TPvThing next;
    SetPropValue(thing, QStringLiteral("Next"), Variant(ObjectToHandle(&next)));
    EXPECT_EQ(thing.Next, &next);
    // Handle 0 clears the reference, matching how a null one is read.
    SetPropValue(thing, QStringLiteral("Next"), Variant(0));
    EXPECT_EQ(thing.Next, nullptr);
}

TEST(SetPropValue, RefusesWhatThePropertyCannotTake)
{
    TPvThing thing;
    // An object of the base class: its handle is valid, but it is no TPvThing and so does not fit
    // Next.
    TPersistent stranger;
    int64_t dead = 0;
    {
        // Dies at the end of the block, so only its number remains. Looking that up must raise and
        // not return a dangling pointer.
        TPvThing gone;
        dead = ObjectToHandle(&gone);
    }
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Count"), Variant(QStringLiteral("abc"))), EVariantTypeCastError);
    // The number is valid as such but exceeds the 32-bit Count, so it raises an overflow instead
    // of being cut to its low bits, which are 0.
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Count"), Variant(int64_t(1) << 40)), EVariantOverflowError);
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Color"), Variant(QStringLiteral("pcPink"))), EPropertyConvertError);
    // Only 0 to 2 are members of the enumeration.
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Color"), Variant(5)), EPropertyConvertError);
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Next"), Variant(ObjectToHandle(&stranger))), EPropertyConvertError);
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Next"), Variant(dead)), EInvalidObjectHandle);
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Fixed"), Variant(1)), EPropertyError);
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("OnChange"), Variant(1)), EPropertyConvertError);
    EXPECT_THROW(SetPropValue(thing, QStringLiteral("Count"), Null()), EVariantTypeCastError);
    // After the refused writes the fields still hold their initial values, so a failed conversion
    // stores nothing.
    EXPECT_EQ(thing.Count, 0);
    EXPECT_EQ(thing.Color, TPvColor::pcRed);
    EXPECT_EQ(thing.Next, nullptr);
}

} // namespace
