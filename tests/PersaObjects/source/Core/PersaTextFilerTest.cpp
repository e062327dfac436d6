/*
 * Pins down how the text reader cuts text into tokens, identifiers and strings, and how reader and
 * writer keep track of their place. A test builds a reader on a literal or a stream and makes its
 * calls in a fixed order, since a read starts where the last one stopped. Positions are written as
 * column, line and offset: column and line start from 1, the offset from 0 in UTF-16 units.
 */
#include "PersaTextFiler.h"

#include "PersaStreamable.h"
#include "Streams.h"

#include <gtest/gtest.h>

namespace {

// An empty token marks the end of the text and stops the loop; trailing blanks add no token of
// their own.
QStringList AllTokens(TPersaTextReader& reader)
{
    QStringList tokens;
    for (QString t = reader.ReadToken(); !t.isEmpty(); t = reader.ReadToken())
        tokens << t;
    return tokens;
}

// The writer is still alive when the stream is read, so this relies on the text reaching the
// stream without waiting for the destructor.
QString WrittenText(const QString& text)
{
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    TPersaTextWriter writer(&stream);
    writer.WriteString(text);
    return stream.DataString();
}

} // namespace

TEST(PersaTextFiler, NilStreamIsRefused)
{
    try {
        TPersaTextReader reader(static_cast<TStream*>(nullptr));
        // FAIL returns from the test instead of throwing, so the handler below sees only what the
        // constructor threw.
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream non assegnato"));
    }
}

TEST(PersaTextFiler, EmptyText)
{
    // The braces matter: with QString() this line would declare a function instead of a reader.
    TPersaTextReader reader(QString{});
    EXPECT_TRUE(reader.Bof());
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.ReadToken(), QString());
    EXPECT_EQ(reader.ReadIdent(), QString());
    EXPECT_EQ(reader.ReadString(), QString());
    EXPECT_EQ(reader.ReadNumeric(), QString());
    EXPECT_TRUE(reader.SkipSpace());
    // There is nothing to step back over, so BackChar gives the null character and the position
    // stays at the start.
    EXPECT_EQ(reader.BackChar(), QChar(0));
    EXPECT_EQ(reader.Position(), (TPersaTextPos{1, 1, 0}));

    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    TPersaTextWriter writer(&stream);
    EXPECT_TRUE(writer.Bof());
    EXPECT_TRUE(writer.Eof());
}

TEST(PersaTextFiler, TokenRules)
{
    struct Case {
        const char16_t* text;
        // When set, numbers and quoted texts are read as single tokens. When clear, a quote stands
        // alone and digits run on into letters, so 12ab stays whole.
        bool constAware;
        QStringList tokens;
    };
    // A number takes one decimal point: in 1.2.3 the second point ends 1.2 and opens .3. A minus
    // sign is a token of its own, as is each half of <=. Names are ASCII here, so é is split off
    // from caf. A string without its closing quote runs to the end of the text.
    const Case cases[] = {
        {u"  abc(", true, {"abc", "("}},
        {u"NOT_IN", true, {"NOT_IN"}},
        {u"a.b", true, {"a", ".", "b"}},
        {u"12.5x", true, {"12.5", "x"}},
        {u"-3", true, {"-", "3"}},
        {u"café", true, {"caf", "é"}},
        {u"12ab", false, {"12ab"}},
        {u"'x'", false, {"'", "x", "'"}},
        {u"'It''s' x", true, {"'It''s'", "x"}},
        {u"1.2.3", true, {"1.2", ".3"}},
        {u"a<=b", true, {"a", "<", "=", "b"}},
        {u"#x_1 :p", true, {"#x_1", ":", "p"}},
        {u"'open", true, {"'open"}},
        {u"x   ", true, {"x"}},
    };
    for (const Case& c : cases) {
        TPersaTextReader reader(QString::fromUtf16(c.text));
        reader.SetConstAware(c.constAware);
        EXPECT_EQ(AllTokens(reader), c.tokens) << QString::fromUtf16(c.text).toStdString();
        // AllTokens stops at an empty token; this confirms that it really was the end of the text.
        EXPECT_TRUE(reader.Eof());
    }
}

TEST(PersaTextFiler, TokenPositionAndUnread)
{
    TPersaTextReader reader(QStringLiteral("  abc("));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("abc"));
    EXPECT_EQ(reader.TokenPos(), (TPersaTextPos{3, 1, 2}));
    // NextToken only looks ahead: the offset stays at 5, two blanks plus the three letters of abc.
    EXPECT_EQ(reader.NextToken(), QStringLiteral("("));
    EXPECT_EQ(reader.Position().Offset, 5);
    // After a look ahead, UnreadToken does not fall back to abc at offset 2.
    reader.UnreadToken();
    EXPECT_EQ(reader.Position().Offset, 5);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("("));
    EXPECT_TRUE(reader.Eof());
}

TEST(PersaTextFiler, DoubledQuoteStaysInString)
{
    TPersaTextReader reader(QStringLiteral("  \"a\"\"b\" rest"));
    EXPECT_EQ(reader.ReadString(), QStringLiteral("\"a\"\"b\""));
    // The next text is not quoted, so ReadString gives an empty result and leaves the word for
    // ReadToken.
    EXPECT_EQ(reader.ReadString(), QString());
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("rest"));
}

TEST(PersaTextFiler, ReadIdentUsesUnicodeLetters)
{
    TPersaTextReader reader(QStringLiteral(" café.x 1a"));
    // Unlike ReadToken, ReadIdent accepts é as a letter; the argument true also lets dots join the
    // name.
    EXPECT_EQ(reader.ReadIdent(true), QStringLiteral("café.x"));
    EXPECT_EQ(reader.ReadIdent(), QString());
    EXPECT_EQ(reader.Position().Offset, 8);  // after the blank, before 1
    TPersaTextReader noDots(QStringLiteral("a.b"));
    EXPECT_EQ(noDots.ReadIdent(false), QStringLiteral("a"));
}

TEST(PersaTextFiler, ReadNextFindsFirstOccurrence)
{
    {
        TPersaTextReader reader(QStringLiteral("x **) y"));
        // The first asterisk is a false start: the match begins at offset 3, and a search that
        // gave up both asterisks would miss it. The result includes the text before the match and
        // the match itself.
        EXPECT_EQ(reader.ReadNext(QStringLiteral("*)")), QStringLiteral("x **)"));
        EXPECT_EQ(reader.Position().Offset, 5);
    }
    {
        TPersaTextReader reader(QStringLiteral("x **) y"));
        // With true the returned text is the same, but the reader is left at the start of the
        // match.
        EXPECT_EQ(reader.ReadNext(QStringLiteral("*)"), true), QStringLiteral("x **)"));
        EXPECT_EQ(reader.Position(), (TPersaTextPos{4, 1, 3}));
    }
    {
        // Quoted strings are read whole: the "end" inside them is not a match.
        TPersaTextReader reader(QStringLiteral("a 'end' b END; c"));
        // Letter case is ignored, so end; finds END; in the text.
        EXPECT_EQ(reader.ReadNext(QStringLiteral("end;")), QStringLiteral("a 'end' b END;"));
    }
    {
        TPersaTextReader reader(QStringLiteral("no match here"));
        EXPECT_EQ(reader.ReadNext(QStringLiteral("}")), QStringLiteral("no match here"));
        EXPECT_TRUE(reader.Eof());
    }
}

TEST(PersaTextFiler, ReadMatchingIsExact)
{
    TPersaTextReader reader(QStringLiteral("abcDEF"));
    // A failed match must leave the position alone, so that the caller can try another text from
    // the same place.
    EXPECT_FALSE(reader.ReadMatching(QStringLiteral("ABC")));
    EXPECT_EQ(reader.Position().Offset, 0);
    EXPECT_TRUE(reader.ReadMatching(QString()));
    EXPECT_TRUE(reader.ReadMatching(QStringLiteral("abc")));
    EXPECT_FALSE(reader.ReadMatching(QStringLiteral("DEFG")));
    EXPECT_EQ(reader.Position().Offset, 3);
    EXPECT_TRUE(reader.ReadMatching(QStringLiteral("DEF")));
    EXPECT_TRUE(reader.Eof());
}

TEST(PersaTextFiler, LinesAndColumns)
{
    TPersaTextReader reader(QStringLiteral("a\r\nb"));
    reader.ReadChar();
    reader.ReadChar();
    // The carriage return sets the column back to 1, and the line feed then raises the line.
    EXPECT_EQ(reader.Position(), (TPersaTextPos{1, 1, 2}));
    reader.ReadChar();
    EXPECT_EQ(reader.Position(), (TPersaTextPos{1, 2, 3}));
    reader.ReadChar();
    EXPECT_EQ(reader.Position(), (TPersaTextPos{2, 2, 4}));
    EXPECT_EQ(reader.BackChar(), QChar(u'b'));
    EXPECT_EQ(reader.BackChar(), QChar(u'\n'));
    // Stepping back cannot recover the column of an earlier line: it is 1 after the line feed and
    // 0 after the carriage return. The line and the offset stay right.
    EXPECT_EQ(reader.Position(), (TPersaTextPos{1, 1, 2}));
    EXPECT_EQ(reader.BackChar(), QChar(u'\r'));
    EXPECT_EQ(reader.Position(), (TPersaTextPos{0, 1, 1}));
    EXPECT_EQ(reader.BackChar(), QChar(u'a'));
    // At the start of the text BackChar gives the first character again and does not move.
    EXPECT_EQ(reader.BackChar(), QChar(u'a'));
    EXPECT_TRUE(reader.Bof());
}

TEST(PersaTextFiler, SavedPositionRestoresEverything)
{
    TPersaTextReader reader(QStringLiteral("one\r\n  two three"));
    reader.ReadToken();
    reader.ReadToken();
    const TPersaTextPos saved = reader.Position();
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("three"));
    reader.SetPosition(saved);
    EXPECT_EQ(reader.Position(), saved);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("three"));
    EXPECT_EQ(reader.TokenPos(), (TPersaTextPos{7, 2, 11}));
}

TEST(PersaTextFiler, GotoToken)
{
    TPersaTextReader reader(QStringLiteral("a b C d"));
    // The second argument chooses whether to stop before the token or after it, the third whether
    // to ignore case. A failed search ends at the end of the text, hence the Reset calls.
    EXPECT_TRUE(reader.GotoToken(QStringLiteral("c"), false, true));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("C"));
    reader.Reset();
    EXPECT_TRUE(reader.GotoToken(QStringLiteral("C"), true, false));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("d"));
    reader.Reset();
    EXPECT_FALSE(reader.GotoToken(QStringLiteral("c"), true, false));
    EXPECT_TRUE(reader.Eof());
}

TEST(PersaTextFiler, OddTrailingByteEndsTheText)
{
    // The length is given because the text holds a zero byte. The first two bytes make the letter
    // a; the third is half a unit and is dropped.
    TBytesStream stream(QByteArray("a\0b", 3));
    TPersaTextReader reader(&stream);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("a"));
    EXPECT_EQ(reader.ReadToken(), QString());
    EXPECT_TRUE(reader.Eof());
}

TEST(PersaTextFiler, WriterTracksPositionAndWritesUtf16)
{
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    {
        TPersaTextWriter writer(&stream);
        writer.WriteString(QStringLiteral("ab\r\nc€"));
        EXPECT_EQ(writer.Position(), (TPersaTextPos{3, 2, 6}));
        EXPECT_FALSE(writer.Eof());
    }
    // Six UTF-16 units of two bytes each make 12, so no byte order mark is written.
    EXPECT_EQ(stream.Size(), 12);
    EXPECT_EQ(stream.DataString(), QStringLiteral("ab\r\nc€"));
    EXPECT_EQ(WrittenText(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(PersaTextFiler, NextTokenAtTheEndStaysThere)
{
    TPersaTextReader reader(QStringLiteral("a b"));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("a"));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("b"));
    EXPECT_EQ(reader.NextToken(), QString());
    // Looking ahead at the end must not step back before b, however often it is repeated.
    EXPECT_EQ(reader.Position().Offset, 3);
    EXPECT_EQ(reader.NextToken(), QString());
    EXPECT_TRUE(reader.Eof());
}

TEST(PersaTextFiler, BareLineFeedStartsColumnOne)
{
    TPersaTextReader reader(QStringLiteral("ab\n  cd\r\nef"));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("ab"));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("cd"));
    EXPECT_EQ(reader.TokenPos(), (TPersaTextPos{3, 2, 5}));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("ef"));
    EXPECT_EQ(reader.TokenPos(), (TPersaTextPos{1, 3, 9}));
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    TPersaTextWriter writer(&stream);
    writer.WriteString(QStringLiteral("x\ny"));
    EXPECT_EQ(writer.Position(), (TPersaTextPos{2, 2, 3}));
}
