/*
 * Checks a set type built over an enumeration, the name table behind that enumeration, and a
 * related set of character codes. The macro's table supplies the element count and the names,
 * which the set tests use again when they list members as text. The character tests run the same
 * operators over ranges and byte strings.
 */
#include "Set.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

enum class TColourKind { ckRed, ckGreen, ckBlue, ckAlpha };
TAVORIN_ENUM_NAMES(TColourKind, "ckRed", "ckGreen", "ckBlue", "ckAlpha");

using TColourKinds = TSet<TColourKind>;

TEST(EnumNames, TableGivesCountNamesAndLookup)
{
    static_assert(EnumCount<TColourKind>() == 4);
    EXPECT_EQ(EnumName(TColourKind::ckBlue), "ckBlue");
    // Ordinal 9 is past the four names, so the result is an empty string.
    EXPECT_EQ(EnumName(TColourKind(9)), "");
    TColourKind k = TColourKind::ckRed;
    EXPECT_TRUE(EnumFromName(QStringLiteral("CKALPHA"), k));
    EXPECT_EQ(k, TColourKind::ckAlpha);
    EXPECT_FALSE(EnumFromName(QStringLiteral("ckPurple"), k));
    EXPECT_FALSE(EnumFromName(QString(), k));
    // Neither failed lookup touched k, so it still holds the value of the last success.
    EXPECT_EQ(k, TColourKind::ckAlpha);
}

TEST(TSet, BehavesAsSetOfEnumeration)
{
    TColourKinds s{TColourKind::ckRed, TColourKind::ckBlue};
    EXPECT_TRUE(s.Contains(TColourKind::ckRed));
    EXPECT_FALSE(s.Contains(TColourKind::ckGreen));
    EXPECT_FALSE(s.Contains(TColourKind(40)));
    EXPECT_EQ(s.Count(), 2u);
    // Ordinals 0 and 2 are in the set, so bits 0 and 2 are on.
    EXPECT_EQ(s.ToBits(), 0b0101u);

    const TColourKinds g{TColourKind::ckGreen};
    EXPECT_EQ((s + g).Count(), 3u);
    EXPECT_EQ(s - TColourKinds{TColourKind::ckRed}, TColourKinds{TColourKind::ckBlue});
    EXPECT_TRUE((s * g).IsEmpty());
    EXPECT_TRUE(TColourKinds{TColourKind::ckRed} <= s);
    EXPECT_FALSE(s <= g);
    EXPECT_EQ(TColourKinds::All().Count(), 4u);
    EXPECT_EQ(TColourKinds::FromBits(0b1010), (TColourKinds{TColourKind::ckGreen, TColourKind::ckAlpha}));

    QStringList names;
    (s + g).ForEach([&](TColourKind k) { names << EnumName(k); });
    // Members come out by ordinal, so ckGreen stands between the others although it was added
    // last.
    EXPECT_EQ(names, QStringList({"ckRed", "ckGreen", "ckBlue"}));
}

TEST(TCharSet, HoldsCharacterCodesUpTo255)
{
    const TCharSet digits = TCharSet::Range(u'0', u'9');
    const TCharSet letters = TCharSet::Range(u'a', u'z') + TCharSet::Range(u'A', u'Z');
    EXPECT_TRUE(digits.Contains(u'5'));
    EXPECT_FALSE(digits.Contains(u'a'));
    EXPECT_EQ((digits + letters).Count(), 62u);
    EXPECT_TRUE(CharInSet(QChar(u'Q'), letters));

    TCharSet latin("\xe0\xe8");
    EXPECT_TRUE(latin.Contains(QChar(0x00E0)));
    latin.Include(0x20AC); // beyond 255: never a member
    EXPECT_FALSE(latin.Contains(QChar(0x20AC)));
    EXPECT_EQ(latin.Count(), 2u);
    EXPECT_EQ(TCharSet({u'a', u'b'}) - TCharSet("b"), TCharSet("a"));
    // The range is cut at 255, leaving 250 to 255.
    EXPECT_EQ(TCharSet::Range(250, 300).Count(), 6u);
}

} // namespace
