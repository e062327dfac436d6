/*
 * Exercises the free helper functions for date stamps, for comparing variants and object
 * properties, for names, numbers and texts, and for file age and memory blocks. Many tests walk a
 * table of inputs and expected results and print the input when a row fails. TUtilsItem gives the
 * comparison tests an object whose properties can be found by name, and errorOf turns an exception
 * into text so that a table can hold it. Tests that need a certain locale or separators set them
 * through scoped objects, which must stay alive while the calls run.
 */
#include "PersaUtils.h"

#include "DateUtils.h"
#include "FormatSettings.h"
#include "Persistent.h"
#include "PersaStreamable.h"
#include "Reflection.h"
#include "StringList.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One text and one number property are enough to compare objects both by collation and by value.
class TUtilsItem : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TUtilsItem(QString name, int rank) : Name(std::move(name)), Rank(rank) {}
    QString Name;
    int Rank = 0;
};

const TClassInfo& TUtilsItem::ClassInfo()
{
    // Built once, on the first call, and shared by all items. The names given here are the ones
    // the property paths in the tests refer to.
    static const TClassInfo info(TClassInfoBuilder<TUtilsItem>("TUtilsItem")
                                     .Parent<TPersistent>()
                                     .Property("Name", &TUtilsItem::Name, &TUtilsItem::Name)
                                     .Property("Rank", &TUtilsItem::Rank, &TUtilsItem::Rank));
    return info;
}

// Gives the class name and message of the exception, caught by reference so that a descendant
// keeps its own class. A call that returns normally gives a text no test expects, so a missing
// exception shows up as a mismatch. Exceptions outside the Exception family pass through.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QStringLiteral("no error");
}

// ---- Stamps ---------------------------------------------------------------------------

TEST(PersaStamps, WriteAndReadBackMoments)
{
    // The millisecond 7 must be padded to 007: the stamp has eight digits of date and nine of
    // time, 17 in all.
    const TDateTime moment = EncodeDateTime(2023, 12, 31, 23, 59, 58, 7);
    EXPECT_EQ(PersaDateTimeToStamp(moment), "20231231235958007");
    EXPECT_EQ(PersaDateToStamp(moment), "20231231");
    EXPECT_EQ(PersaTimeToStamp(moment), "235958007");
    // Comparing stamps rather than doubles keeps a rounding difference in the last bits from
    // failing the test.
    EXPECT_EQ(PersaDateTimeToStamp(PersaStampToDateTime(QStringLiteral("20231231235958007"))), "20231231235958007");
    // The length of the stamp tells its form: 8 digits are a date, 9 a time of day, 17 both.
    EXPECT_DOUBLE_EQ(PersaStampToDateTime(QStringLiteral("20231231")), EncodeDate(2023, 12, 31));
    EXPECT_DOUBLE_EQ(PersaStampToDateTime(QStringLiteral("063000500")), EncodeTime(6, 30, 0, 500));
}

TEST(PersaStamps, DoNotDependOnTheRegionalSettings)
{
    // These separators would show up in the stamp, or break it, if the formatting went through the
    // regional settings.
    TFormatSettings odd = TFormatSettings::Invariant();
    odd.DateSeparator = u'.';
    odd.TimeSeparator = u'.';
    odd.DecimalSeparator = u',';
    const ScopedFormatSettings settings(odd);
    EXPECT_EQ(PersaDateTimeToStamp(EncodeDateTime(2001, 2, 3, 4, 5, 6, 70)), "20010203040506070");
}

TEST(PersaStamps, MomentsBefore1900RoundTrip)
{
    // Before 30 December 1899 the time of day counts forward from a negative
    // day, so date and time do not simply add up.
    const TDateTime moment = EncodeDateTime(1850, 6, 15, 6, 30, 0, 250);
    // Makes sure the test reaches the negative range. There -1.25 means 06:00 on day -1, whereas
    // adding the day -1 and the time 0.25 would give -0.75, which is 18:00 on day 0.
    ASSERT_LT(moment, 0);
    EXPECT_EQ(PersaDateTimeToStamp(moment), "18500615063000250");
    EXPECT_DOUBLE_EQ(PersaStampToDateTime(QStringLiteral("18500615063000250")), moment);
}

TEST(PersaStamps, BadStampsFail)
{
    // Two stages can fail. A length that fits no form, such as 10 digits or none, is refused with
    // the stamp in the message. A stamp of the right length is cut into parts, and the encoding
    // routines refuse hour 24, minute 60, month 0 or day 32. In the last row the date is good and
    // the time alone fails.
    const std::pair<const char*, const char*> cases[] = {
        {"2023123123", "EPersaConversionError: Date/time non valido: 2023123123"},
        {"", "EPersaConversionError: Date/time non valido: "},
        {"240000000", "EConvertError: Invalid argument to time encode"},
        {"126000000", "EConvertError: Invalid argument to time encode"},
        {"00000000", "EConvertError: Invalid argument to date encode"},
        {"20230132", "EConvertError: Invalid argument to date encode"},
        {"2023xx01", "EConvertError: Invalid argument to date encode"}, // a part that is no number is 0
        {"20230101240000000", "EConvertError: Invalid argument to time encode"},
    };
    for (const auto& [stamp, error] : cases)
        EXPECT_EQ(errorOf([s = QString::fromLatin1(stamp)] { PersaStampToDateTime(s); }), error) << stamp;
}

TEST(PersaStamps, DateAndTimeParts)
{
    // The value is cut towards zero and both parts keep its sign, so they add up to the value
    // again. Rounding down would turn -1.25 into -2 and 0.75.
    const std::tuple<double, double, double> cases[] = {
        {45291.75, 45291, 0.75}, {0.5, 0, 0.5}, {-1.25, -1, -0.25}, {7, 7, 0}};
    for (const auto& [value, date, time] : cases) {
        EXPECT_DOUBLE_EQ(PersaDatePart(value), date) << value;
        EXPECT_DOUBLE_EQ(PersaTimePart(value), time) << value;
    }
}

// ---- Comparison ---------------------------------------------------------------------------

TEST(PersaCompareVariants, ComparesAcrossKinds)
{
    const TPersaCompareOptions none;
    const TPersaCompareOptions ci{TPersaCompareOption::coCaseInsensitive};
    // A partial match asks whether the first text begins with the second, so the order of the
    // arguments matters: abcdef matches abc, but ab does not.
    const TPersaCompareOptions partial{TPersaCompareOption::coPartial};
    struct Case
    {
        Variant v1, v2;
        TPersaCompareOptions options;
        // The sign of the result. Zero does not prove equality, since values of kinds that do not
        // compare give it too.
        int expected;
        const char* what;
    };
    // The large unsigned values catch a comparison that goes through a signed type of the same
    // size. As a signed 16-bit number 60000 would be -5536, and as a signed 64-bit number
    // 18000000000000000000 would be about -4.5e17, below -1, which would turn the order round.
    // Currency holds four decimals, so the raw value 25000 is 2.5 and sorts after 2.
    const Case cases[] = {
        {Variant(QStringLiteral("abc")), Variant(QStringLiteral("ABD")), ci, -1, "texts ignoring case"},
        {Variant(QStringLiteral("abc")), Variant(QStringLiteral("ABC")), ci, 0, "same text ignoring case"},
        {Variant(QStringLiteral("abcdef")), Variant(QStringLiteral("abc")), partial, 0, "partial match"},
        {Variant(QStringLiteral("abcdef")), Variant(QStringLiteral("abc")), none, 1, "longer text"},
        {Variant(QStringLiteral("ab")), Variant(QStringLiteral("abc")), partial, -1, "partial, too short"},
        {Variant::FromText(QStringLiteral("b"), varOleStr), Variant(QStringLiteral("a")), none, 1, "text kinds"},
        // Numbers of every kind compare by value.
        {Variant(5), Variant(7.5), none, -1, "integer and double"},
        {Variant(int16_t(-3)), Variant(int16_t(2)), none, -1, "two 16-bit integers"},
        {Variant(int8_t(9)), Variant(int8_t(9)), none, 0, "two 8-bit integers"},
        {Variant(uint16_t(60000)), Variant(uint16_t(5)), none, 1, "two 16-bit unsigned"},
        {Variant(uint32_t(4000000000u)), Variant(uint32_t(3)), none, 1, "two 32-bit unsigned"},
        {Variant(uint64_t(18000000000000000000ull)), Variant(int64_t(-1)), none, 1, "64-bit unsigned and signed"},
        {Variant(uint64_t(2)), Variant(uint64_t(10)), none, -1, "two 64-bit unsigned"},
        {Variant(uint8_t(200)), Variant(100), none, 1, "byte and integer"},
        {Variant(Currency::FromRaw(25000)), Variant(2), none, 1, "currency and integer"},
        {Variant(Currency::FromRaw(20000)), Variant(2.0), none, 0, "currency and double"},
        {VarFromDateTime(45000.5), Variant(45000), none, 1, "date and integer"},
        {Variant(float(1.5)), Variant(1.25), none, 1, "single and double"},
        // Booleans: False before True.
        {Variant(false), Variant(true), none, -1, "False and True"},
        {Variant(true), Variant(true), none, 0, "two True"},
        // Null and Empty take part as 0 or an empty text.
        {Null(), Variant(3), none, -1, "Null and integer"},
        {Variant(3), Null(), none, 1, "integer and Null"},
        {Null(), Variant(-3), none, 1, "Null and negative integer"},
        {Unassigned(), Variant(0.0), none, 0, "Empty and zero"},
        {Null(), Variant(QStringLiteral("a")), none, -1, "Null and text"},
        {Variant(QStringLiteral("a")), Unassigned(), none, 1, "text and Empty"},
        {Null(), Variant(QString()), none, 0, "Null and empty text"},
        {Null(), Variant(true), none, -1, "Null and True"},
        {Null(), Null(), none, 0, "two Nulls"},
        {Null(), Unassigned(), none, 0, "Null and Empty"},
        // Kinds that do not compare are equal.
        {Variant(5), Variant(QStringLiteral("7")), none, 0, "integer and text"},
        {VarFromDateTime(1), Variant(QStringLiteral("x")), none, 0, "date and text"},
        {Variant(true), Variant(1), none, 0, "Boolean and integer"},
        {VarArrayOf({1}), VarArrayOf({2}), none, 0, "two arrays"},
        {VarArrayOf({1}), Variant(2), none, 0, "array and integer"},
    };
    for (const Case& c : cases) {
        const int result = PersaCompareVariants(c.v1, c.v2, c.options);
        // Reduces the result to -1, 0 or 1, so the table does not depend on its size.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.what;
    }
}

TEST(PersaCompareVariants, TextsFollowTheLocale)
{
    // Locale-aware: an Italian collation orders "apple" before "Banana" and
    // "e" before "é" before "f", where code units would not.
    const ScopedLocale italian(QStringLiteral("it_IT"));
    EXPECT_LT(PersaCompareVariants(Variant(QStringLiteral("apple")), Variant(QStringLiteral("Banana"))), 0);
    EXPECT_LT(PersaCompareVariants(Variant(QString::fromUtf8("é")), Variant(QStringLiteral("f"))), 0);
    // Ignoring case covers accented letters here, unlike PersaTextEquals, which folds A to Z
    // alone.
    EXPECT_EQ(PersaCompareVariants(Variant(QString::fromUtf8("ÉTÉ")), Variant(QString::fromUtf8("été")),
                                   {TPersaCompareOption::coCaseInsensitive}),
              0);
    EXPECT_NE(PersaCompareVariants(Variant(QString::fromUtf8("ÉTÉ")), Variant(QString::fromUtf8("été"))), 0);
}

TEST(PersaCompareObjects, ComparesPropertyValues)
{
    TUtilsItem a(QStringLiteral("alpha"), 1);
    TUtilsItem b(QStringLiteral("Beta"), 2);
    EXPECT_LT(PersaCompareObjects(&a, &b, QStringLiteral("Rank")), 0);
    // The property is found whatever the case of its name.
    EXPECT_GT(PersaCompareObjects(&b, &a, QStringLiteral("rank")), 0);
    EXPECT_LT(PersaCompareObjects(&a, &b, QStringLiteral("Name"), {TPersaCompareOption::coCaseInsensitive}), 0);
    // A missing path reads Null on both sides.
    EXPECT_EQ(PersaCompareObjects(&a, &b, QStringLiteral("Missing")), 0);
    // A nil object sorts as Null does, that is as 0, and so comes before Rank 2.
    EXPECT_LT(PersaCompareObjects(nullptr, &b, QStringLiteral("Rank")), 0);

    EXPECT_TRUE(PersaMatchObject(&a, QStringLiteral("Rank"), Variant(1)));
    // Numbers match by value, so the double 1.0 finds the integer 1.
    EXPECT_TRUE(PersaMatchObject(&a, QStringLiteral("Rank"), Variant(1.0)));
    // Both options are needed: AL is only the beginning of alpha and differs from it in case.
    EXPECT_TRUE(PersaMatchObject(&a, QStringLiteral("Name"), Variant(QStringLiteral("AL")),
                                 {TPersaCompareOption::coCaseInsensitive, TPersaCompareOption::coPartial}));
    EXPECT_FALSE(PersaMatchObject(&a, QStringLiteral("Name"), Variant(QStringLiteral("AL")),
                                  {TPersaCompareOption::coPartial}));
}

TEST(PersaMatchObjectValues, MatchesEachPathWithItsValue)
{
    TUtilsItem a(QStringLiteral("alpha"), 1);
    TStringList one;
    one.Add(QStringLiteral("Rank"));
    TStringList two;
    two.Add(QStringLiteral("Name"));
    two.Add(QStringLiteral("Rank"));
    TStringList none;

    // Without paths there is nothing to mismatch, so the result is true.
    EXPECT_TRUE(PersaMatchObjectValues(&a, none, Variant()));
    // A single path takes either a bare value or an array of one element.
    EXPECT_TRUE(PersaMatchObjectValues(&a, one, Variant(1)));
    EXPECT_FALSE(PersaMatchObjectValues(&a, one, Variant(2)));
    EXPECT_TRUE(PersaMatchObjectValues(&a, one, VarArrayOf({1})));
    EXPECT_TRUE(PersaMatchObjectValues(&a, two, VarArrayOf({QStringLiteral("alpha"), 1})));
    EXPECT_FALSE(PersaMatchObjectValues(&a, two, VarArrayOf({QStringLiteral("alpha"), 3})));
    // The first mismatch ends the walk before the short array is noticed.
    EXPECT_FALSE(PersaMatchObjectValues(&a, two, VarArrayOf({QStringLiteral("beta")})));

    // With two paths a bare value cannot be shared out, so an array is required.
    EXPECT_THROW(PersaMatchObjectValues(&a, two, Variant(1)), EVariantNotAnArrayError);
    // Here alpha matches, so the walk goes on to Rank and asks for index 1 of an array that ends
    // at index 0.
    EXPECT_THROW(PersaMatchObjectValues(&a, two, VarArrayOf({QStringLiteral("alpha")})), EVariantBadIndexError);
}

// ---- Identifiers and texts -------------------------------------------------------------------

TEST(PersaNewGuidId, IsThirtyTwoUpperCaseHexDigits)
{
    const QString id = PersaNewGuidId();
    // The 128 bits of a GUID make 32 hexadecimal digits, which leaves no room for braces or
    // dashes.
    EXPECT_EQ(id.size(), 32);
    for (const QChar c : id)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << id.toStdString();
    EXPECT_NE(PersaNewGuidId(), id);
}

TEST(PersaIsValidName, FollowsTheIdentifierRule)
{
    // Letters may be accented and an underscore alone is enough, but a leading digit, a dot, a
    // blank or a dash makes the name invalid.
    const std::pair<const char*, bool> cases[] = {
        {"Name", true}, {"_x1", true}, {"città", true}, {"A_B_9", true}, {"", false},
        {"1abc", false}, {"a.b", false}, {"a b", false}, {"a-b", false}, {"_", true},
    };
    for (const auto& [s, valid] : cases)
        EXPECT_EQ(PersaIsValidName(QString::fromUtf8(s)), valid) << s;
}

TEST(PersaIsNumberText, AcceptsWholeNumberTextsOnly)
{
    // The whole text must be a number, so blanks around it fail. An exponent needs digits: 1e
    // fails where 1E10 passes. A fraction may lack its leading zero, as in -.5. Words such as NAN
    // and INF are refused although common number parsers take them.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},     {"-1.5", true},  {"+2", true},    {"1E10", true},  {"1.5e-3", true},
        {"0.25", true},  {"", false},     {"1,5", false},  {"abc", false},  {"1.2.3", false},
        {" 1", false},   {"1 ", false},   {"1e", false},   {"12a", false},  {"-", false},
        {"NAN", false},  {"INF", false},  {"-INF", false}, {"$10", false},  {"0x1F", false},
        {"+", false},    {"-.5", true},
    };
    for (const auto& [s, number] : cases)
        EXPECT_EQ(PersaIsNumberText(QString::fromLatin1(s)), number) << s;
    // The regional decimal separator plays no part.
    TFormatSettings comma = TFormatSettings::Invariant();
    // With this separator a parser that followed the regional settings would swap the two results
    // below.
    comma.DecimalSeparator = u',';
    const ScopedFormatSettings settings(comma);
    EXPECT_TRUE(PersaIsNumberText(QStringLiteral("1.5")));
    EXPECT_FALSE(PersaIsNumberText(QStringLiteral("1,5")));
}

TEST(PersaTextRoutines, CompareCharactersAndTexts)
{
    EXPECT_TRUE(PersaCharsEqual(u'a', u'A', true));
    EXPECT_FALSE(PersaCharsEqual(u'a', u'A', false));
    EXPECT_FALSE(PersaCharsEqual(QChar(0xE9), QChar(0xC9), true)); // only A-Z fold
    EXPECT_TRUE(PersaCharsEqual(u'[', u'[', true));
    // The two brackets differ by 0x20, just as A and a do, so folding without checking for a
    // letter would make them equal.
    EXPECT_FALSE(PersaCharsEqual(u'[', u'{', true));
    EXPECT_TRUE(PersaTextEquals(QStringLiteral("Name"), QStringLiteral("NAME"), true));
    EXPECT_FALSE(PersaTextEquals(QStringLiteral("Name"), QStringLiteral("NAME"), false));
    // The first four letters match once folded; à and À do not, and that decides the result.
    EXPECT_FALSE(PersaTextEquals(QString::fromUtf8("città"), QString::fromUtf8("CITTÀ"), true));
}

TEST(PersaTextRoutines, RightPos)
{
    // Positions count from 1 and refer to the last occurrence: the last dot of a.b.c is at 4. Zero
    // means not found, which also covers an empty search text and one longer than the text
    // searched.
    const std::tuple<const char*, const char*, bool, int> cases[] = {
        {".", "a.b.c", false, 4}, {"ab", "abb", false, 1}, {"", "abc", false, 0},
        {"x", "abc", false, 0},   {"B", "abc", true, 2},   {"B", "abc", false, 0},
        {"abcd", "abc", false, 0}, {"abc", "abc", false, 1}, {"a", "", false, 0},
    };
    for (const auto& [sub, s, ignoreCase, pos] : cases)
        EXPECT_EQ(PersaRightPos(QString::fromLatin1(sub), QString::fromLatin1(s), ignoreCase), pos) << sub << " in " << s;
}

TEST(PersaTextRoutines, EncloseQuoteAndUnquote)
{
    // Two characters are taken as an opening and a closing mark. With any other length tested here
    // the first character serves on both sides, as in the last case, and an empty text adds
    // nothing.
    EXPECT_EQ(PersaEnclose(QStringLiteral("x"), QStringLiteral("[]")), "[x]");
    EXPECT_EQ(PersaEnclose(QStringLiteral("x"), QStringLiteral("'")), "'x'");
    EXPECT_EQ(PersaEnclose(QStringLiteral("x"), QString()), "x");
    EXPECT_EQ(PersaEnclose(QStringLiteral("x"), QStringLiteral("<->")), "<x<");

    EXPECT_EQ(PersaQuoteText(QStringLiteral("it's"), u'\''), "'it''s'");
    EXPECT_EQ(PersaQuoteText(QString(), u'"'), "\"\"");

    // Reading ends at the first quote that is not doubled, and what follows is dropped: 'a'b'
    // gives a. Of four quotes the outer two enclose and the inner two stand for one. A missing
    // closing quote is accepted, and a text that does not begin with a quote comes back unchanged.
    const std::pair<const char*, const char*> unquote[] = {
        {"'it''s' tail", "it's"}, {"'open", "open"}, {"", ""}, {"plain", "plain"},
        {"''", ""}, {"''''", "'"}, {"'a'b'", "a"}, {"x'y'", "x'y'"},
    };
    for (const auto& [s, expected] : unquote)
        EXPECT_EQ(PersaUnquoteText(QString::fromLatin1(s), u'\''), QString::fromLatin1(expected)) << s;
}

TEST(PersaTextRoutines, NthPart)
{
    // Parts count from 1, and a smaller number is taken as 1. Past the last part the result is
    // empty, so a caller cannot tell a missing part from an empty one.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"a.b.c", 2, "b"}, {"a.b.c", 4, ""}, {"a.b.c", 3, "c"}, {"a.b.c", 1, "a"},
        {"a.b.c", 0, "a"}, {"a.b.c", -5, "a"}, {"", 1, ""},     {"a..c", 2, ""},
        {"a..c", 3, "c"},  {"abc", 2, ""},    {".b", 1, ""},
    };
    for (const auto& [s, n, expected] : cases)
        EXPECT_EQ(PersaNthPart(QString::fromLatin1(s), n, u'.'), QString::fromLatin1(expected)) << s << " " << n;
}

TEST(PersaTextRoutines, JoinStrings)
{
    const QStringList abc{"a", "b", "c"};
    // The number is the index of the last string to join, not a count: 2 takes three strings and
    // -1 takes none.
    EXPECT_EQ(PersaJoinStrings(abc, 2, u'.'), "a.b.c");
    EXPECT_EQ(PersaJoinStrings(abc, 1, u'.'), "a.b");
    EXPECT_EQ(PersaJoinStrings(abc, -1, u'.'), "");
    EXPECT_EQ(PersaJoinStrings({}, -1, u'.'), "");
    // A separator goes in only once the result has some text, so leading empty strings vanish.
    // Later ones stay: a, an empty string and b give a..b.
    EXPECT_EQ(PersaJoinStrings({"", "b"}, 1, u'.'), "b");
    EXPECT_EQ(PersaJoinStrings({"", "", "c"}, 2, u'.'), "c");
    EXPECT_EQ(PersaJoinStrings({"a", "", "b"}, 2, u'.'), "a..b");
    // The last valid index is 2, so 3 is out of range.
    EXPECT_EQ(errorOf([&] { PersaJoinStrings(abc, 3, u'.'); }), "EPersaRangeError: Indice fuori dai limiti (3)");
}

TEST(PersaTextRoutines, SplitToStrings)
{
    const TCharSet semicolon{u';'};
    // A separator ends a part rather than standing between two, so the last one in a; b;;c; adds
    // no empty part and a lone semicolon gives a single one. Blanks and tabs around a part are
    // trimmed.
    const std::pair<const char*, QStringList> cases[] = {
        {"a; b;;c;", {"a", "b", "", "c"}},
        {"", {}},
        {";", {""}},
        {"\ta \t", {"a"}},
        {"x", {"x"}},
        {";;", {"", ""}},
    };
    for (const auto& [s, parts] : cases) {
        TStringList list;
        PersaSplitToStrings(QString::fromLatin1(s), list, semicolon);
        EXPECT_EQ(list.ToStringList(), parts) << s;
    }
    TStringList kept;
    // The parts are added after what the list already holds, and the list must not be left in an
    // open update.
    kept.Add(QStringLiteral("first"));
    PersaSplitToStrings(QStringLiteral("a,b;c"), kept, TCharSet{u';', u','});
    EXPECT_EQ(kept.ToStringList(), QStringList({"first", "a", "b", "c"}));
    EXPECT_EQ(kept.UpdateCount(), 0);
}

TEST(PersaTextRoutines, CharInSet)
{
    const TCharSet set{u'a', char16_t(0xFF)};
    EXPECT_TRUE(PersaCharInSet(u'a', set));
    EXPECT_TRUE(PersaCharInSet(QChar(0xFF), set));
    EXPECT_FALSE(PersaCharInSet(u'b', set));
    EXPECT_FALSE(PersaCharInSet(QChar(0x161), set)); // 0x161 & 0xFF would be 'a'
    // The low byte is 0xFF, which is in the set, so this checks the upper end in the same way.
    EXPECT_FALSE(PersaCharInSet(QChar(0x1FF), set));
}

// ---- Platform wrappers ----------------------------------------------------------------------------

TEST(PersaFileAge, FollowsSymbolicLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("model.xml"));
    const QString link = dir.filePath(QStringLiteral("link.xml"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // The text must reach the file before its time is set, or writing it later would replace
        // that time with the current one.
        file.flush();
        const QDateTime stamp(QDate(2020, 5, 17), QTime(10, 20, 30));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The link is made now, so its own time is recent; an age in 2020 can come only from the
    // target.
    ASSERT_TRUE(QFile::link(target, link));
    TDateTime age = 0;
    ASSERT_TRUE(PersaFileAge(link, age));
    // In this format mm is the month and nn the minutes.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmddhhnnss"), age), "20200517102030");

    // A failed call must leave the caller's value as it was, hence a start value that is easy to
    // recognise.
    TDateTime untouched = 7;
    EXPECT_FALSE(PersaFileAge(dir.filePath(QStringLiteral("missing.xml")), untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(PersaAllocMem, GivesZeroFilledBlocks)
{
    auto* block = static_cast<unsigned char*>(PersaAllocMem(64));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], 0);
    // Writing the last byte checks that the full size can be used, not just read.
    block[63] = 1;
    PersaFreeMem(block);
    // A block of size 0 must be accepted by PersaFreeMem, whatever pointer PersaAllocMem gives for
    // it.
    PersaFreeMem(PersaAllocMem(0));
}

} // namespace
