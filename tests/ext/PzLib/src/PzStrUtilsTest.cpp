/*
 * Pins down the results of the text helpers: edits, searches, splitting and joining, date and
 * number texts, paths, command-line switches, text files, URLs and patterns. Positions in strings
 * count from 1 with 0 for not found, while indexes into arrays count from 0 with -1. Several
 * helpers read the process-wide format settings, so the tests swap these under a scope guard to
 * tell a fixed separator from one taken from the settings. Two tests also start the language
 * support, pick a language and finish it at the end, because the texts they expect depend on it.
 */
#include "PzStrUtils.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "FormatSettings.h"
#include "PzMultiLanguage.h"
#include "StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Differs from the invariant settings in both number separators, in the date and time separators
// and in the order of the date. The dot serves for thousands, dates and times alike, so a helper
// that fixes a slash, a colon or a decimal point gives itself away.
TFormatSettings CommaSettings()
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    settings.DateSeparator = u'.';
    settings.TimeSeparator = u'.';
    settings.ShortDateFormat = QStringLiteral("yyyy.MM.dd");
    return settings;
}

// Reads the raw bytes, so encoding and line ends can be checked apart from ReadTextFile. A failed
// open is recorded with EXPECT, as ASSERT needs a function that returns void; the result is then
// empty.
QByteArray ReadBytes(const QString& name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(PzStrUtilsTest, CharacterEdits)
{
    EXPECT_EQ(ReplaceChar(u'a', u'a', "banana"), QStringLiteral("banana"));
    EXPECT_EQ(ReplaceChar(u'a', u'o', "banana"), QStringLiteral("bonono"));
    EXPECT_EQ(RemoveChar("a-b-c", u'-'), QStringLiteral("abc"));
    EXPECT_EQ(RemoveMinusSigns("-1-2"), QStringLiteral("12"));
    {
        ScopedFormatSettings guard(CommaSettings());
        EXPECT_EQ(RemoveThousandSeparators("1.234.567,5"), QStringLiteral("1234567,5"));
    }
    // The euro sign is outside the set: removal leaves it in place and keeping drops it.
    const TCharSet digits = TCharSet::Range(u'0', u'9') + TCharSet({u'\u00E8'});
    EXPECT_EQ(RemoveCharsInSet(QStringLiteral("a1è2\u20AC"), digits), QStringLiteral("a\u20AC"));
    EXPECT_EQ(KeepCharsInSet(QStringLiteral("a1è2\u20AC"), digits), QStringLiteral("1è2"));
}

TEST(PzStrUtilsTest, SubstringEdits)
{
    // At most one match is removed, the first at or after the start position. Ignoring case, that
    // is "Ab" at 2; with case it is "ab" at 5. In the third call the start at 2 passes over the
    // match at 1 and takes the one at 4.
    EXPECT_EQ(RemoveSubString("ab", "xAbyab", false, 1), QStringLiteral("xyab"));
    EXPECT_EQ(RemoveSubString("ab", "xAbyab", true, 1), QStringLiteral("xAby"));
    EXPECT_EQ(RemoveSubString("ab", "abyab", false, 2), QStringLiteral("aby"));
    EXPECT_EQ(RemoveSubString("zz", "abc", false, 1), QStringLiteral("abc"));
    // The start at 3 spares the first "a", at 2. The inserted "[A]" would itself match without
    // regard to case, so the search must go on behind it or it would not end.
    EXPECT_EQ(ReplaceSubStringFrom("a", "[A]", "banana", false, 3), QStringLiteral("ban[A]n[A]"));
    EXPECT_EQ(ReplaceSubStringFrom("aa", "a", "aaaa", true, 1), QStringLiteral("aa")) << "continues behind each replacement";
    EXPECT_EQ(ReplaceSubStringFrom("é", "e", QStringLiteral("É é"), false, 1), QStringLiteral("É e"))
        << "only ASCII letters fold";
    // The fourth argument stops after one match, the fifth makes the search respect case. They are
    // easy to swap, and the two calls below differ only in that.
    EXPECT_EQ(ReplaceSubString("Aa aa", "a", "b", false, false), QStringLiteral("bb bb"));
    EXPECT_EQ(ReplaceSubString("Aa aa", "a", "b", true, false), QStringLiteral("ba aa"));
    EXPECT_EQ(ReplaceSubString("Aa aa", "a", "b", false, true), QStringLiteral("Ab bb"));
    EXPECT_EQ(ReplaceSubString(QStringLiteral("CITTÀ città"), QStringLiteral("à"), "a", false, false),
              QStringLiteral("CITTa citta"))
        << "the locale's case folding";
    // The doubled quotes are not searched again. An empty search text leaves the input as it is,
    // since it would match everywhere.
    EXPECT_EQ(ReplaceAllOccurrences("it's 'x'", "'", "''"), QStringLiteral("it''s ''x''"));
    EXPECT_EQ(ReplaceAllOccurrences("abc", "", "x"), QStringLiteral("abc"));
}

TEST(PzStrUtilsTest, FileNameCharsAndIdentifiers)
{
    // The last argument spares spaces: with true "k l" survives, with false it becomes "k_l". The
    // degree sign is replaced along with the characters that file systems reserve.
    EXPECT_EQ(ReplaceFileNameChars(QStringLiteral("a\\b/c:d*e?f\"g<h>i|j°k l"), u'_', true),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j_k l"));
    EXPECT_EQ(ReplaceFileNameChars("k l", u'_', false), QStringLiteral("k_l"));
    // Only vowels with a grave accent are in the expected change; é stays, here and in
    // MakeValidIdentifier below.
    EXPECT_EQ(ReplaceAccentedVowels(QStringLiteral("èòùìàÈÒÙÌÀé")), QStringLiteral("eouiaEOUIAé"));
    // Runs of underscores shrink by pairs in one pass: in "a___b" the first two become one and the
    // third stays, giving "a__b". In the first case the blank and the bracket make such a pair,
    // and the percent sign turns into "Perc". A leading digit and a plus pass unchanged.
    struct Case { const char* In; const char* Out; } cases[] = {
        {"Prezzo unità (%)", "Prezzo_unita_Perc_"},
        {"a&b", "aEb"},
        {"v1.2;3", "v123"},
        {"a___b", "a__b"},
        {"l'anno-fiscale", "l_anno_fiscale"},
        {"1+città", "1+citta"},
        {"perché", "perché"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeValidIdentifier(QString::fromUtf8(c.In), u'_'), QString::fromUtf8(c.Out)) << c.In;
}

TEST(PzStrUtilsTest, SearchCountCompare)
{
    EXPECT_EQ(CharCount(u'a', "banana"), 3);
    EXPECT_EQ(CountCharOccurrences("banana", u'n'), 2);
    // In "banana" the pair "an" stands at 2 and 4, so a start at 3 finds the second one. The
    // result counts from the start of the text, not from the start position.
    EXPECT_EQ(SubStrPosFrom("AN", "banana", false, 1), 2);
    EXPECT_EQ(SubStrPosFrom("AN", "banana", false, 3), 4);
    EXPECT_EQ(SubStrPosFrom("AN", "banana", true, 1), 0);
    // From 5 on only two characters are left, too few for three.
    EXPECT_EQ(SubStrPosFrom("ana", "banana", true, 5), 0) << "too close to the end";
    EXPECT_EQ(SubStrPosFrom("", "banana", true, 1), 0);
    // The try at 1 fails on its third character. Jumping behind the characters already compared
    // would miss the match at 2.
    EXPECT_EQ(SubStrPosFrom("aab", "aaab", true, 1), 2) << "resumes one behind the candidate";
    EXPECT_EQ(LastPos("ab", "abxab"), 4);
    EXPECT_EQ(LastPos("ab", "abxx"), 1);
    EXPECT_EQ(LastPos("", "abxx"), 0);
    EXPECT_EQ(LastPos("ab", ""), 0);
    EXPECT_TRUE(IsSameText("Abc", "aBC"));
    EXPECT_FALSE(IsSameText(QStringLiteral("È"), QStringLiteral("è")));
    EXPECT_TRUE(IsSameTextN("abcX", "ABCy", 3));
    EXPECT_FALSE(IsSameTextN("abcX", "ABCy", 4));
    // The flag asks for equal case: without it "B" at index 1 is taken first, with it "b" at 2.
    EXPECT_EQ(StrArrayIndexOf("b", {"a", "B", "b"}, false), 1);
    EXPECT_EQ(StrArrayIndexOf("b", {"a", "B", "b"}, true), 2);
    EXPECT_EQ(StrArrayIndexOf("z", {"a"}, true), -1);
    EXPECT_EQ(TextAfterLastChar("a.b.c", u'.'), QStringLiteral("c"));
    EXPECT_EQ(TextAfterLastChar("abc", u'.'), QStringLiteral("abc"));
    // Case is ignored but blanks are not trimmed, and "1" does not count as true.
    for (const char* t : {"yes", "True", "t", "Y"})
        EXPECT_TRUE(IsTrueText(t)) << t;
    for (const char* t : {"", "1", "no", " yes"})
        EXPECT_FALSE(IsTrueText(t)) << t;
}

TEST(PzStrUtilsTest, Splitting)
{
    QStringList parts;
    // The result is the number of separators, one less than the number of parts. An empty text
    // therefore gives 0 and still one empty part.
    EXPECT_EQ(SplitByChar(u';', "a;b;c", parts), 2);
    EXPECT_EQ(parts, QStringList({"a", "b", "c"}));
    EXPECT_EQ(SplitByChar(u';', "", parts), 0);
    EXPECT_EQ(parts, QStringList({""}));
    EXPECT_EQ(SplitByChar(u';', "a;", parts), 1);
    EXPECT_EQ(parts, QStringList({"a", ""}));
    // Far more parts than any fixed array of the callers held.
    EXPECT_EQ(SplitByChar(u',', QString(2000, u','), parts), 2000);
    EXPECT_EQ(parts.size(), 2001);

    TArrayOfString arr;
    // Here the result is the number of parts, and an empty text gives none, unlike SplitByChar.
    // Callers cannot exchange the two without adjusting their loops.
    EXPECT_EQ(SplitToStringArray(",", "", arr, false), 0);
    EXPECT_TRUE(arr.isEmpty());
    EXPECT_EQ(SplitToStringArray(",", " a , b ", arr, true), 2);
    EXPECT_EQ(arr, QStringList({"a", "b"}));
    // A separator at the end still opens a last, empty part.
    EXPECT_EQ(SplitToStringArray(",", "a,", arr, false), 2);
    EXPECT_EQ(arr, QStringList({"a", ""}));
    EXPECT_EQ(SplitToStringArray(",", ",,", arr, false), 3);
    EXPECT_EQ(SplitToStringArray(" AND ", "x and y AND z", arr, false), 3) << "separator letters ignore case";
    EXPECT_EQ(arr, QStringList({"x", "y", "z"}));
}

TEST(PzStrUtilsTest, JoinQuotePadCopy)
{
    EXPECT_EQ(JoinNonEmptyStrings({"", "a", "", "b", ""}, ", "), QStringLiteral("a, b"));
    // A text counts as quoted only with a quote at both ends. "'a" lacks the closing one, so it is
    // wrapped whole, and its own quote is not doubled.
    EXPECT_EQ(QuoteIfNeeded("", u'\''), QStringLiteral("''"));
    EXPECT_EQ(QuoteIfNeeded("'a'", u'\''), QStringLiteral("'a'"));
    EXPECT_EQ(QuoteIfNeeded("'a", u'\''), QStringLiteral("''a'"));
    EXPECT_EQ(QuoteDelimitedItems("a,b", u'\'', u','), QStringLiteral("'a','b'"));
    // A closing delimiter adds no empty item, and a line break separates items just as the
    // delimiter does.
    EXPECT_EQ(QuoteDelimitedItems("a,b,", u'\'', u','), QStringLiteral("'a','b'"));
    EXPECT_EQ(QuoteDelimitedItems("a\r\nb,c", u'"', u','), QStringLiteral("\"a\",\"b\",\"c\""));
    // The width is a minimum: longer text is returned whole, not cut.
    EXPECT_EQ(PadLeft("abcde", 3, u'0'), QStringLiteral("abcde"));
    EXPECT_EQ(PadLeft("7", 3, u'0'), QStringLiteral("007"));
    EXPECT_EQ(PadRight("7", 3, u'.'), QStringLiteral("7.."));
    EXPECT_EQ(ReplicateChar(u'x', 3), QStringLiteral("xxx"));
    EXPECT_EQ(ReplicateChar(u'x', -1), QString());
    EXPECT_EQ(CopyLeft("abcdef", 2), QStringLiteral("ab"));
    EXPECT_EQ(CopyFromPos("abcdef", 5), QStringLiteral("ef"));
    EXPECT_EQ(CopyFromPos("abcdef", 9), QString());
    // Both ends are included, so 2 to 4 gives three characters; an end before the start gives an
    // empty text.
    EXPECT_EQ(CopyRange("abcdef", 2, 4), QStringLiteral("bcd"));
    EXPECT_EQ(CopyRange("abcdef", 4, 2), QString());
}

TEST(PzStrUtilsTest, DateAndTimeFormats)
{
    EXPECT_EQ(GetDefaultDateFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(GetDefaultDateTimeSecFormat(), QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    // The mask texts put a blank for each digit and keep the separators, so their length equals
    // that of a filled-in value: 2+1+2+1+4 = 10 for a date.
    EXPECT_EQ(EmptyDateMaskText(), QStringLiteral("  /  /    "));
    EXPECT_EQ(EmptyTimeMSecMaskText(), QStringLiteral("  :  :  :   "));
    EXPECT_EQ(EmptyDateTimeSecMaskText(), QStringLiteral("  /  /       :  :  "));
    EXPECT_EQ(ZeroTimeSecText(), QStringLiteral("00:00:00"));
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    EXPECT_EQ(DateTimeToStrHM(t), QStringLiteral("05/03/2024 14:07"));
    EXPECT_EQ(DateTimeToStrHMS(t), QStringLiteral("05/03/2024 14:07:09"));
    EXPECT_EQ(TimeToStrHM(t), QStringLiteral("14:07"));
    {
        ScopedFormatSettings guard(CommaSettings());
        // A year-first locale still gives month, day, year.
        EXPECT_EQ(GetDefaultDateFormat(), QStringLiteral("mm.dd.yyyy"));
        EXPECT_EQ(GetDefaultTimeSecFormat(), QStringLiteral("hh.mm.ss"));
        EXPECT_EQ(EmptyTimeMaskText(), QStringLiteral("  .  "));
        EXPECT_EQ(TimeToStrHMS(t), QStringLiteral("14.07.09"));
    }
    // Day and month grow to two digits, but a two-digit year keeps its width.
    TFormatSettings shortYear = TFormatSettings::Invariant();
    shortYear.ShortDateFormat = QStringLiteral("d/M/yy");
    ScopedFormatSettings guard(shortYear);
    EXPECT_EQ(GetDefaultDateFormat(), QStringLiteral("dd/mm/yy"));
}

TEST(PzStrUtilsTest, DateStamps)
{
    // A missing value becomes blanks of the full stamp width, 8 or 14, so fixed-width records stay
    // aligned. Blank text turns back into Null below.
    EXPECT_EQ(VarToDateStamp(Null()), QString(8, u' '));
    EXPECT_EQ(VarToDateStamp(Variant()), QString(8, u' '));
    EXPECT_EQ(VarToDateTimeStamp(Null()), QString(14, u' '));
    EXPECT_EQ(VarToDateStamp(VarFromDateTime(EncodeDate(2024, 3, 5))), QStringLiteral("20240305"));
    EXPECT_EQ(VarToDateTimeStamp(VarFromDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0))),
              QStringLiteral("20240305140709"));
    EXPECT_TRUE(VarIsNull(DateStampToVar("   ")));
    EXPECT_EQ(VarToDateTime(DateStampToVar("20240305")), EncodeDate(2024, 3, 5));
    {
        // Stamps have a fixed layout, so other separators and another date order must not change
        // them.
        ScopedFormatSettings guard(CommaSettings());
        EXPECT_EQ(VarToDateTimeStamp(VarFromDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0))),
                  QStringLiteral("20240305140709"));
    }
    // EXPECT_THROW checks only the type; the try block is needed to compare the message.
    try {
        DateStampToVar("2024AB05");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La stringa \"2024AB05\" non è nel formato \"AAAAMMGG\""));
    }
    // Digits alone are not enough: this text has the right form, but month 13 does not exist.
    EXPECT_THROW(DateStampToVar("20241345"), EConvertError);
}

TEST(PzStrUtilsTest, NumberTexts)
{
    // Both passes expect the same texts, since these helpers use a dot whatever the settings say.
    for (bool comma : {false, true}) {
        // The pointer lets the guard be optional and still last to the end of the pass; declared
        // inside the if, it would end there at once.
        std::unique_ptr<ScopedFormatSettings> guard;
        if (comma)
            guard = std::make_unique<ScopedFormatSettings>(CommaSettings());
        EXPECT_EQ(FloatToDotStr(3.14159265), QStringLiteral("3.1416"));
        EXPECT_EQ(FloatToDotStr(-2), QStringLiteral("-2.0000"));
        EXPECT_EQ(FloatToDotStr8(0.5), QStringLiteral("0.50000000"));
        EXPECT_EQ(CurrToDotStr(Currency::FromDouble(12.5)), QStringLiteral("12.5000"));
        EXPECT_DOUBLE_EQ(DotStrToFloat("1234.5"), 1234.5);
        EXPECT_EQ(DotStrToCurr("12.3456"), Currency::FromDouble(12.3456));
        EXPECT_THROW(DotStrToFloat("x"), EConvertError);
    }
    const Currency v = Currency::FromDouble(1234567.5);
    // A blank as thousand separator means no grouping, not groups parted by blanks.
    EXPECT_EQ(FormatCurrWithSeparators(v, u',', u' '), QStringLiteral("1234567,50"));
    EXPECT_EQ(FormatCurrWithSeparators(v, u',', u'.'), QStringLiteral("1.234.567,50"));
    {
        ScopedFormatSettings guard(CommaSettings());
        EXPECT_EQ(FormatCurrWithSeparators(v, u'.', u','), QStringLiteral("1,234,567.50"));
        // The separator is set by counting digits from the right, and separators already in the
        // text are dropped first: "1.234,5" is reduced to 12345 and gives 123,45. A text shorter
        // than the decimals is not filled up with zeros, so "5" gives ",5".
        EXPECT_EQ(PlaceDecimalSeparator("12345", 2), QStringLiteral("123,45"));
        EXPECT_EQ(PlaceDecimalSeparator("1.234,5", 2), QStringLiteral("123,45"));
        EXPECT_EQ(PlaceDecimalSeparator("5", 2), QStringLiteral(",5"));
    }
    // Text without a digit gives "0", not an empty result.
    EXPECT_EQ(PlaceDecimalSeparator("", 2), QStringLiteral("0"));
    EXPECT_EQ(PlaceDecimalSeparator("abc", 2), QStringLiteral("0"));
}

TEST(PzStrUtilsTest, YesNoFollowsTheLanguage)
{
    // Right after the start the language is Italian, so the first check needs no choice of
    // language.
    StartPzMultiLanguage();
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("Sì"));
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("Yes"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("No"));
    FinishPzMultiLanguage();
}

TEST(PzStrUtilsTest, GuidsPathsXml)
{
    const QString g = NewGuidHex32();
    EXPECT_EQ(g.size(), 32);
    EXPECT_EQ(g, g.toUpper());
    EXPECT_NE(g, NewGuidHex32());
    // The digits are cut into groups of 8, 4, 4, 4 and 12. Short input raises no error: "0123"
    // fills part of the first group and leaves the rest empty, with all hyphens in place.
    EXPECT_EQ(Hex32ToGUIDString("0123456789ABCDEF0123456789ABCDEF"),
              QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    EXPECT_EQ(Hex32ToGUIDString("0123"), QStringLiteral("{0123----}"));
    EXPECT_EQ(ToDirPathWithBackslash("c:/data"), QStringLiteral("c:/data/"));
    EXPECT_EQ(ToDirPathWithBackslash("c:\\data\\x"), QStringLiteral("c:/data/x/"));
    // An empty path stays empty; a slash added here would turn it into the root folder.
    EXPECT_EQ(ToDirPathWithBackslash(""), QString());
    // An "&amp;" already present is not escaped again, while a bare ampersand is. "&am" below is
    // no complete entity, so its ampersand is escaped too.
    EXPECT_EQ(EscapeXMLText("a &amp; b & \"c\" <d> 'e'"),
              QStringLiteral("a &amp; b &amp; &quot;c&quot; &lt;d&gt; 'e'"));
    EXPECT_EQ(EscapeXMLText("&am"), QStringLiteral("&amp;am"));
    // Only a dot in the last part of the path starts an extension; the one in the folder name does
    // not.
    EXPECT_EQ(RemoveFileExt("/a.b/c.txt"), QStringLiteral("/a.b/c"));
    EXPECT_EQ(RemoveFileExt("/a.b/c"), QStringLiteral("/a.b/c"));
    EXPECT_TRUE(SameExpandedFileName("/tmp/x/../Y.txt", "/TMP/y.TXT"));
    EXPECT_FALSE(SameExpandedFileName("/tmp/a", "/tmp/b"));
}

TEST(PzStrUtilsTest, CommandLine)
{
    // Entry 0 is the program itself and is not counted, so the numbering of plain parameters
    // starts behind it.
    const QStringList params = {"/usr/bin/tavorin", "-x", "", "/home/me/dict", "--AGGIORNAYES", "-AGGIORNA=1"};
    EXPECT_EQ(GetNonSwitchParam(1, params), QString()) << "the empty parameter is not a switch";
    EXPECT_EQ(GetNonSwitchParam(2, params), QStringLiteral("/home/me/dict")) << "an absolute path is no switch";
    EXPECT_EQ(GetNonSwitchParam(3, params), QString());
    EXPECT_EQ(GetNonSwitchParam(0, params), QString());
    bool found = false;
    // The value is whatever follows the name, and the first match wins: "--AGGIORNAYES" gives YES
    // before "-AGGIORNA=1" is reached.
    EXPECT_EQ(GetCmdLineSwitchValue("aggiorna", found, params), QStringLiteral("YES"));
    EXPECT_TRUE(found);
    // A name matches as a prefix, so a short switch also catches longer ones that begin with it.
    EXPECT_EQ(GetCmdLineSwitchValue("A", found, {"p", "-AGGIORNA"}), QStringLiteral("GGIORNA"));
    EXPECT_TRUE(found);
    // "-AGG" is shorter than the name and a slash opens no switch. The flag was true before, so
    // this also shows that it is reset.
    EXPECT_EQ(GetCmdLineSwitchValue("AGGIORNA", found, {"p", "-AGG", "/AGGIORNA"}), QString());
    EXPECT_FALSE(found);
    EXPECT_EQ(ExtractFileExt(GetExeNameWithoutExt()), QString());
}

TEST(PzStrUtilsTest, TextFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.txt");
    // The last argument chooses the encoding: false writes à as the single byte E0, true writes
    // UTF-8, two bytes, without a byte order mark.
    WriteTextFile(QStringLiteral("città\r\nb"), name, false);
    EXPECT_EQ(ReadBytes(name), QByteArray("citt\xE0\r\nb"));
    EXPECT_EQ(ReadTextFile(name, false), QStringLiteral("città\r\nb\r\n")) << "the code page written is read back";
    WriteTextFile(QStringLiteral("città"), name, true);
    EXPECT_EQ(ReadBytes(name), QByteArray("citt\xC3\xA0"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Mixes a byte order mark, CR, LF and CRLF. Reading drops the mark, turns the line ends
        // into CRLF and keeps the empty line. The block closes the file so that the data is on
        // disk before it is read.
        f.write("\xEF\xBB\xBFuno\rdue\nt\xC3\xA9\r\n\r\nquattro\n");
    }
    EXPECT_EQ(ReadTextFile(name, true), QStringLiteral("uno\r\ndue\r\nté\r\n\r\nquattro\r\n"));
    // An empty file stays empty: the line end added after the last line needs a line to follow.
    WriteTextFile(QString(), name, true);
    EXPECT_EQ(ReadTextFile(name, true), QString());
    EXPECT_THROW(ReadTextFile(dir.filePath("missing.txt"), true), EFOpenError);
    EXPECT_ANY_THROW(WriteTextFile("x", dir.filePath("no/such/folder/x.txt"), true));
}

TEST(PzStrUtilsTest, FindFiles)
{
    QTemporaryDir dir;
    // Created out of order, so the sorted result does not come from the order of creation.
    for (const char* n : {"b.xml", "a.xml", "c.txt"})
        QFile(dir.filePath(n)).open(QIODevice::WriteOnly);
    TStringList list;
    // The search must clear the list first, or this entry would show up in the result.
    list.Add("stale");
    FindFileNames(list, dir.filePath("*.xml"), faAnyFile);
    EXPECT_EQ(list.ToStringList(), QStringList({"a.xml", "b.xml"}));
    FindFilesFullPath(list, dir.filePath("*.txt"), faAnyFile);
    EXPECT_EQ(list.ToStringList(), QStringList({dir.filePath("c.txt")}));
}

TEST(PzStrUtilsTest, CopyFileIfChanged)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("src/data.bin");
    // The name differs from the source only in case, which must still count as the same name for
    // the copy to be skipped.
    const QString dest = dir.filePath("dst/DATA.bin");
    QDir().mkpath(dir.filePath("src"));
    QDir().mkpath(dir.filePath("dst"));
    WriteTextFile("one", source, true);
    CopyFileIfChanged(source, dest, false);
    EXPECT_EQ(ReadBytes(dest), QByteArray("one"));
    // Same name and content: nothing is copied, so even "fail if exists" passes.
    CopyFileIfChanged(source, dest, true);
    // "two" is as long as "one", so comparing sizes would not notice the change.
    WriteTextFile("two", source, true);
    StartPzMultiLanguage();
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    try {
        CopyFileIfChanged(source, dest, true);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot copy file \"%1\" as \"%2\"").arg(source, dest));
    }
    // The refused copy must leave the old target whole; the same holds for the missing source
    // below.
    EXPECT_EQ(ReadBytes(dest), QByteArray("one"));
    CopyFileIfChanged(source, dest, false);
    EXPECT_EQ(ReadBytes(dest), QByteArray("two"));
    EXPECT_THROW(CopyFileIfChanged(dir.filePath("missing"), dest, false), Exception);
    EXPECT_EQ(ReadBytes(dest), QByteArray("two"));
    FinishPzMultiLanguage();
}

TEST(PzStrUtilsTest, Urls)
{
    // Names and values pair up by index, and an empty name drops its value as well. Nothing is
    // percent-encoded, so the blank stays. With true the query continues an existing one and
    // starts with "&".
    EXPECT_EQ(BuildURLQuery({"Id", "", "x"}, {"1", "skip", "a b"}, false), QStringLiteral("?Id=1&x=a b"));
    EXPECT_EQ(BuildURLQuery({"Id"}, {"1"}, true), QStringLiteral("&Id=1"));
    EXPECT_EQ(BuildURLQuery({}, {}, false), QString());
    EXPECT_EQ(BuildURL("model", "TDictTable", {"Id"}, {"42"}, false), QStringLiteral("model://TDictTable/?Id=42"));
    // Lists of different length break the pairing and fail an assertion.
    EXPECT_THROW(BuildURLQuery({"a"}, {}, false), EAssertionFailed);
}

TEST(PzStrUtilsTest, Patterns)
{
    // A leading "~" negates and "|" parts alternatives. Blanks around the bar belong to the
    // pattern, so "x | abc" looks for " abc". At the end of the text one star may match nothing,
    // but a second one fails: "" fits "*" and not "**".
    struct Case { const char *S, *Pattern; bool Match; } cases[] = {
        {"abc", "~a*", false},
        {"abc", "x*|a?c", true},
        {"abc", "~x*", true},
        {"", "*", true},
        {"", "**", false},
        {"", "", true},
        {"abc", "", false},
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abc", "a*b*c", true},
        {"abc", "A*", false},
        {"ab", "ab**", false},
        {"a*", "a*", true},
        {"abc", "???", true},
        {"abc", "????", false},
        {"abc", "x | abc", false},
        {"abc", "x|abc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.S, c.Pattern), c.Match) << c.S << " ~ " << c.Pattern;
    // No "b" occurs, so every way of sharing the letters among the stars fails. A matcher that
    // tried them all would practically not finish.
    EXPECT_FALSE(WildcardMatch(QString(200, u'a'), QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*b")));
}

TEST(PzStrUtilsTest, Md5HexString)
{
    // Empty text gives an empty result, not the digest of zero bytes that the stream class
    // returns.
    EXPECT_EQ(MD5HexString(""), QString());
    EXPECT_EQ(MD5HexString("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // The two characters hash alike, so texts that differ only in such characters can share a
    // digest.
    EXPECT_EQ(MD5HexString(QStringLiteral("x\u00E9y")), MD5HexString(QStringLiteral("x\u20ACy")));
    EXPECT_EQ(MD5HexString(QStringLiteral("x\u00E9y")), QStringLiteral("fe04b5cfb4bc0265ca6e9a57fb5c0fd9"));
}

TEST(PzStrUtilsTest, UriParts)
{
    // The path keeps its slashes and ends at the last one; the document is what follows. Query and
    // bookmark lose their "?" and "#". A parameter splits at its first "=", so Name has the value
    // "x=y".
    TPzURI uri("model://TDictTable:8080/a/b/doc.xml?Id=42&&Name=x=y#top");
    EXPECT_EQ(uri.Protocol(), QStringLiteral("model"));
    EXPECT_EQ(uri.Host(), QStringLiteral("TDictTable"));
    EXPECT_EQ(uri.Port(), QStringLiteral("8080"));
    EXPECT_EQ(uri.Path(), QStringLiteral("/a/b/"));
    EXPECT_EQ(uri.Document(), QStringLiteral("doc.xml"));
    EXPECT_EQ(uri.Params(), QStringLiteral("Id=42&&Name=x=y"));
    EXPECT_EQ(uri.Bookmark(), QStringLiteral("top"));
    EXPECT_EQ(uri.URI(), QStringLiteral("model://TDictTable:8080/a/b/doc.xml?Id=42&&Name=x=y#top"));
    // The empty piece between "&&" is skipped, not the end of the query.
    EXPECT_EQ(uri.ParamCount(), 2);
    EXPECT_EQ(uri.ParamByName("name"), QStringLiteral("x=y"));
    EXPECT_EQ(uri.ParamByName("missing"), QString());
    TPzURI plain("model://TDictTable/");
    EXPECT_EQ(plain.ParamCount(), 0);
    EXPECT_EQ(plain.Path(), QStringLiteral("/"));
    // Written again, a URI splits the same way: a host holding a ':' keeps
    // its port separator; IPv6 brackets are not split.
    for (const char* text : {"x://a::/p", "x://[::1]/p", "x://[::1]:80/p", "x://h:/p", "**://**:://**:///",
                             "://'*:://'*:////", ":///a://b", "a/b:c"}) {
        // Compares the first parse with the second, not with the input, since odd texts may be
        // written in another form as long as that form is stable.
        const TPzURI first(QString::fromLatin1(text));
        const TPzURI again(first.URI());
        EXPECT_EQ(again.URI(), first.URI()) << text;
        EXPECT_EQ(again.Host(), first.Host()) << text;
        EXPECT_EQ(again.Port(), first.Port()) << text;
    }
}

TEST(PzStrUtilsTest, UriParamsMatch)
{
    TPzURI none("model://T/");
    TPzURI pattern("model://T/?Id=4*");
    TPzURI fortyTwo("model://T/?Id=42&Other=1");
    TPzURI noId("model://T/?Other=1");
    TPzURI emptyId("model://T/?Id=");
    TPzURI seven("model://T/?id=7");
    // The object called holds the patterns and the argument is tested against them. Without
    // parameters it accepts anything, and parameters known only to the argument, such as Other,
    // are ignored.
    EXPECT_TRUE(none.ParamsMatch(fortyTwo));
    EXPECT_TRUE(none.ParamsMatch(noId));
    EXPECT_TRUE(pattern.ParamsMatch(fortyTwo));
    EXPECT_FALSE(pattern.ParamsMatch(noId));
    // "4*" needs at least the 4, so an empty value fails just as a missing one does.
    EXPECT_FALSE(pattern.ParamsMatch(emptyId));
    EXPECT_FALSE(pattern.ParamsMatch(seven));
}
