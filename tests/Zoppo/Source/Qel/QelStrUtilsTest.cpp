/*
 * Pins down the small text helpers and the environment, command line and file helpers with literal
 * inputs and results. Positions count from 1 with 0 for not found, and missing things come back as
 * an empty text, a default or -1 instead of an exception. The tests share no objects, but the one
 * for environment variables changes the environment of the whole process.
 */
#include "QelStrUtils.h"
#include "QelSysUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(QelStrUtils, MatchesWildcard)
{
    // The pattern has to cover the whole text, with exact case: "*x" fails on "abxy" because of
    // the last character. "*" also stands for nothing, while "?" needs one character. The long run
    // of "a" with many stars would keep a matcher that tries every split busy for very long.
    struct Case
    {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"", "*", true},       {"", "", true},         {"a", "", false},        {"", "a", false},
        {"abx", "*x", true},   {"abxy", "*x", false},  {"x", "*x", true},       {"ab", "a?", true},
        {"a", "a?", false},    {"abc", "a?", false},   {"Abc", "abc", false},   {"abc", "a*c", true},
        {"aXbXc", "a*b*c", true}, {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches)
            << c.text << " / " << c.pattern;
    // A leading "~" turns the result round: "Order" does not match "Tmp*", so the negated pattern
    // accepts it.
    EXPECT_TRUE(MatchesWildcardOrNegated(QStringLiteral("Order"), QStringLiteral("~Tmp*")));
    EXPECT_FALSE(MatchesWildcardOrNegated(QStringLiteral("TmpOrder"), QStringLiteral("~Tmp*")));
    EXPECT_TRUE(MatchesWildcardOrNegated(QStringLiteral("TmpOrder"), QStringLiteral("Tmp*")));
}

TEST(QelStrUtils, FindWholeWord)
{
    EXPECT_EQ(FindWholeWord(QStringLiteral("select"), QStringLiteral("selectx from")), 1);
    EXPECT_EQ(FindWholeWord(QStringLiteral("FROM"), QStringLiteral("a from b")), 3);
    // A tab does not bound a word here, unlike in FindSQLWord, while a carriage return or line
    // feed does, as the next case shows.
    EXPECT_EQ(FindWholeWord(QStringLiteral("from"), QStringLiteral("a\tfrom\tb")), 0);
    EXPECT_EQ(FindWholeWord(QStringLiteral("from"), QStringLiteral("a\rfrom\nb")), 3);
    // The find at 2 is rejected because of its neighbours and the search goes on to 8.
    EXPECT_EQ(FindWholeWord(QStringLiteral("from"), QStringLiteral("xfromx from y")), 8);
    // a later find is a whole word only when it really stands alone
    EXPECT_EQ(FindWholeWord(QStringLiteral("from"), QStringLiteral("afromfromb")), 0);
    EXPECT_EQ(FindWholeWord(QStringLiteral("from"), QStringLiteral("a xfrom")), 4);
    // A word that is absent does not end the search: "where" is missing, so the position of "from"
    // is returned.
    EXPECT_EQ(FindAnyWholeWord({QStringLiteral("where"), QStringLiteral("from")}, QStringLiteral("a from b")), 3);
}

TEST(QelStrUtils, SplittingJoiningAndPairs)
{
    // Each character of the second argument is a separator by itself, and two in a row give an
    // empty entry.
    EXPECT_EQ(SplitText(QStringLiteral("a,,b;c"), QStringLiteral(",;")),
              (QStringList{"a", "", "b", "c"}));
    // An empty text gives no entries, not one empty entry.
    EXPECT_TRUE(SplitText(QString(), QStringLiteral(",")).isEmpty());
    // The separator is left out as long as nothing has been collected, so a leading empty entry
    // leaves no trace, while the empty entry in the middle of the next case does.
    EXPECT_EQ(JoinText({QString(), QStringLiteral("b")}, QStringLiteral(",")), QStringLiteral("b"));
    EXPECT_EQ(JoinText({"a", "", "b"}, QStringLiteral(",")), QStringLiteral("a,,b"));
    // A part becomes name and value when it holds exactly one "=". With two, as in "z=2=3", the
    // whole part is the name and the value is empty.
    const TQelPairs pairs = StringToPairs(QStringLiteral("x=1 y z=2=3 w="), QStringLiteral(" "));
    EXPECT_EQ(pairs, (TQelPairs{{"x", "1"}, {"y", ""}, {"z=2=3", ""}, {"w", ""}}));
    // Written pairs keep their "=" even when the value is empty.
    EXPECT_EQ(PairsToString({{"a", "1"}, {"b", ""}}, QStringLiteral(";")), QStringLiteral("a=1;b="));
    EXPECT_EQ(ConcatWithSeparator(QString(), QStringLiteral(", "), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(ConcatWithSeparator(QStringLiteral("a"), QStringLiteral(", "), QStringLiteral("b")),
              QStringLiteral("a, b"));
}

TEST(QelStrUtils, WordAndCaseConversions)
{
    EXPECT_EQ(CamelToSpaced(QStringLiteral("OrderLine2")), QStringLiteral("Order Line 2"));
    // The accented letter is split off just as a capital or a digit is.
    EXPECT_EQ(CamelToSpaced(QStringLiteral("città")), QStringLiteral("citt à"));
    EXPECT_EQ(UnderscoreToSpaced(QStringLiteral("a_b_c")), QStringLiteral("a b c"));
    EXPECT_EQ(CapitalizeWords(QStringLiteral("hELLO wORLD")), QStringLiteral("Hello World"));
    EXPECT_EQ(CountLeading(QStringLiteral("  x "), u' '), 2);
    // Prefix and suffix are compared without regard to case.
    EXPECT_EQ(StripPrefixAndSuffix(QStringLiteral("TQelStringDataType"), QStringLiteral("tqel"),
                                   QStringLiteral("datatype")),
              QStringLiteral("String"));
    EXPECT_EQ(StripPrefixAndSuffix(QStringLiteral("MyType"), QStringLiteral("TQel"), QStringLiteral("DataType")),
              QStringLiteral("MyType"));
}

TEST(QelStrUtils, ReplaceEveryEndsWhenTheNewTextHoldsTheOld)
{
    // The new text contains the old one, so a search that starts over after each replacement would
    // never end.
    QString text = QStringLiteral("a%X%b%X%");
    ReplaceEvery(text, QStringLiteral("%X%"), QStringLiteral("[%X%]"));
    EXPECT_EQ(text, QStringLiteral("a[%X%]b[%X%]"));
    // Traced: "aaab" becomes "aab", then "ab", then "b". A search that went on strictly behind
    // each replacement would stop at "aab".
    text = QStringLiteral("aaab");
    ReplaceEvery(text, QStringLiteral("ab"), QStringLiteral("b"));
    EXPECT_EQ(text, QStringLiteral("b")); // occurrences made by a replacement are found
}

TEST(QelStrUtils, GuidTexts)
{
    const QString guid = CreateGuidStr();
    // 32 hexadecimal digits, four hyphens and two braces; the compact form keeps the digits alone.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_TRUE(guid.startsWith(u'{') && guid.endsWith(u'}'));
    const QString compact = CreateCompactGuidStr();
    EXPECT_EQ(compact.size(), 32);
    EXPECT_EQ(compact, compact.toUpper());
}

TEST(QelStrUtils, TextFileToStringReadsAnsiAndMissingFilesAsEmpty)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The single byte E9 is not valid UTF-8, so the text can be read correctly only as ANSI.
    file.write("caf\xE9");
    // Closing flushes the buffered bytes, which the read by name below depends on.
    file.close();
    EXPECT_EQ(TextFileToString(name), QStringLiteral("café"));
    EXPECT_EQ(TextFileToString(dir.filePath(QStringLiteral("missing.txt"))), QString());
}

TEST(QelSysUtils, ExpandEnvironmentVariables)
{
    qputenv("QEL_TEST_VAR", "value");
    qunsetenv("QEL_TEST_UNSET");
    // A name that is not set stays with both its percent signs, and so does the last percent sign,
    // which has no partner.
    QString text = QStringLiteral("a%QEL_TEST_UNSET%b%QEL_TEST_VAR%c%");
    ExpandEnvironmentVariables(text);
    EXPECT_EQ(text, QStringLiteral("a%QEL_TEST_UNSET%bvaluec%"));
    text = QStringLiteral("%qel_test_var%"); // names compare as the host does
    ExpandEnvironmentVariables(text);
    EXPECT_EQ(text, QStringLiteral("%qel_test_var%"));
}

TEST(QelSysUtils, CommandLineSwitchesStartWithADash)
{
    // "/home" is no switch although it names one, but as the argument after "-Home" a text with a
    // slash is a value. One or two dashes are accepted and names ignore case. "-last" has nothing
    // behind it, so the default is returned.
    const QStringList args = {"prog", "/home", "x", "-Home", "/srv/project", "--user", "bob", "-last"};
    EXPECT_EQ(GetCmdLineParamValue(args, QStringLiteral("home")), QStringLiteral("/srv/project"));
    EXPECT_EQ(GetCmdLineParamValue(args, QStringLiteral("USER")), QStringLiteral("bob"));
    EXPECT_EQ(GetCmdLineParamValue(args, QStringLiteral("last"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(IsAbsolutePath(QStringLiteral("/srv")));
    // A drive letter with a colon is enough, even without a slash behind it.
    EXPECT_TRUE(IsAbsolutePath(QStringLiteral("C:x")));
    EXPECT_TRUE(IsAbsolutePath(QStringLiteral("\\\\server\\share")));
    EXPECT_FALSE(IsAbsolutePath(QStringLiteral("dir/file")));
}

TEST(QelSysUtils, FileSizeByName)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    EXPECT_EQ(GetFileSizeByName(file.fileName()), 5);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(GetFileSizeByName(dir.filePath(QStringLiteral("none"))), -1);
}
