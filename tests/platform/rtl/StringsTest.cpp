/*
 * Checks the trimming, case and comparison helpers by running tables of inputs, and single calls,
 * against fixed expected values. The table loops put each input through several related functions,
 * so one row shows how they differ on the same text. Where the locale matters, a ScopedLocale is
 * built before the calls it should affect and stays in force until its block ends.
 */
#include "FormatSettings.h"
#include "Strings.h"

#include <gtest/gtest.h>

namespace {

struct TrimCase
{
    QString input;
    QString both;
    QString left;
    QString right;
};

TEST(Trim, RemovesCodeUnitsUpToBlankOnly)
{
    const QString ctl = QString(QChar(1)) + QChar(9) + QChar(10) + QChar(13) + QChar(31);
    const QString nbsp(QChar(0x00A0));
    const QString emsp(QChar(0x2003));
    // Inner blanks stay: "  a b  " loses its ends but not the middle. The border lies between 32,
    // which is removed, and 33 ("!"), which is kept. Code unit 0 is trimmed too, which works
    // because a QString carries its length and does not stop at a zero.
    const std::vector<TrimCase> cases = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"  a b  ", "a b", "a b  ", "  a b"},
        {ctl + "x" + ctl, "x", "x" + ctl, ctl + "x"},
        {QString(QChar(0)) + "z" + QChar(0), "z", QString("z") + QChar(0), QString(QChar(0)) + "z"},
        // Unicode spaces above 32 are not white space for Trim.
        {nbsp + "y" + nbsp, nbsp + "y" + nbsp, nbsp + "y" + nbsp, nbsp + "y" + nbsp},
        {" " + emsp + " ", emsp, emsp + " ", " " + emsp},
        {" città\t", "città", "città\t", " città"},
        {QString(QChar(33)) + " ", "!", "! ", "!"},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(Trim(c.input), c.both);
        EXPECT_EQ(TrimLeft(c.input), c.left);
        EXPECT_EQ(TrimRight(c.input), c.right);
    }
}

struct CaseCase
{
    QString input;
    QString asciiUpper;
    QString asciiLower;
    QString localeUpper;
    QString localeLower;
};

TEST(CaseHelpers, AsciiFoldsOnlyAsciiLettersLocaleAwareFoldsAll)
{
    ScopedLocale italian(QStringLiteral("it_IT"));
    // Units 7 and 127 have no case, so all four functions must pass them through unchanged.
    const QString ctl = QString(QChar(7)) + QChar(127);
    // The locale-aware upper case may lengthen a text: "Straße" has 6 units and becomes "STRASSE"
    // with 7, so callers can't assume equal lengths. The ASCII version leaves "ß" alone and keeps
    // 6.
    const std::vector<CaseCase> cases = {
        {"città", "CITTà", "città", "CITTÀ", "città"},
        {"CITTÀ", "CITTÀ", "cittÀ", "CITTÀ", "città"},
        {"Straße", "STRAßE", "straße", "STRASSE", "straße"},
        {"Ÿ ÿ é É", "Ÿ ÿ é É", "Ÿ ÿ é É", "Ÿ Ÿ É É", "ÿ ÿ é é"},
        {"a_z[@]`{", "A_Z[@]`{", "a_z[@]`{", "A_Z[@]`{", "a_z[@]`{"},
        {ctl + "q", ctl + "Q", ctl + "q", ctl + "Q", ctl + "q"},
        {"ΑΒΓ αβγ", "ΑΒΓ αβγ", "ΑΒΓ αβγ", "ΑΒΓ ΑΒΓ", "αβγ αβγ"},
    };
    for (const CaseCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(UpperCase(c.input), c.asciiUpper);
        EXPECT_EQ(LowerCase(c.input), c.asciiLower);
        EXPECT_EQ(AnsiUpperCase(c.input), c.localeUpper);
        EXPECT_EQ(AnsiLowerCase(c.input), c.localeLower);
    }
}

TEST(CaseHelpers, AsciiComparisonsFoldToUpperCase)
{
    EXPECT_TRUE(SameText("Persa", "PERSA"));
    EXPECT_FALSE(SameText("città", "CITTÀ")); // only ASCII letters fold
    EXPECT_FALSE(SameText("ab", "abc"));
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    // When one text is a prefix of the other, the shorter sorts first.
    EXPECT_LT(CompareText("ab", "abc"), 0);
    // a..z are folded to upper case before comparing: '_' (95) sorts after 'A' (65).
    EXPECT_GT(CompareText("_", "a"), 0);
    // CompareStr does not fold, so 'B' (66) comes before 'a' (97).
    EXPECT_LT(CompareStr("B", "a"), 0);
    EXPECT_GT(CompareStr("a", "B"), 0);
    EXPECT_EQ(CompareStr("Id7", "Id7"), 0);
    EXPECT_FALSE(SameStr("id", "ID"));
}

TEST(CaseHelpers, LocaleAwareComparisonFollowsProcessLocale)
{
    {
        // The braces end the Italian locale before the last three checks. There "é" (233) sorts
        // after "f" (102) by code unit, the reverse of the order inside the block.
        ScopedLocale italian(QStringLiteral("it_IT"));
        EXPECT_TRUE(AnsiSameText("città", "CITTÀ"));
        EXPECT_FALSE(AnsiSameStr("città", "CITTÀ"));
        // Collation, not code units: "é" sorts between "e" and "f".
        EXPECT_LT(AnsiCompareStr("é", "f"), 0);
        EXPECT_GT(AnsiCompareStr("é", "e"), 0);
        EXPECT_LT(AnsiCompareText("apple", "Banana"), 0);
    }
    // Back in the pinned C locale: code units, with Unicode case folding.
    EXPECT_GT(AnsiCompareStr("é", "f"), 0);
    EXPECT_TRUE(AnsiSameText("città", "CITTÀ"));
    EXPECT_GT(AnsiCompareText("b", "A"), 0);
}

TEST(CaseHelpers, LocaleAwareSearchIgnoresCase)
{
    ScopedLocale italian(QStringLiteral("it_IT"));
    // Positions count from 1, and 0 means not found; an empty search text also gives 0.
    EXPECT_EQ(AnsiPosText("TÀ", "la città"), 7);
    EXPECT_EQ(AnsiPosText("x", "la città"), 0);
    EXPECT_EQ(AnsiPosText("", "abc"), 0);
    // "ß" must not shift positions even though its full upper case is "SS".
    EXPECT_EQ(AnsiPosText("E", "straße"), 6);
    // Argument order differs here: AnsiContainsText takes the searched text first, while
    // AnsiPosText and AnsiStartsText take the sought text first.
    EXPECT_TRUE(AnsiContainsText("Dizionario", "ONAR"));
    EXPECT_TRUE(AnsiStartsText("diz", "Dizionario"));
    EXPECT_FALSE(AnsiStartsText("ona", "Dizionario"));
}

} // namespace
