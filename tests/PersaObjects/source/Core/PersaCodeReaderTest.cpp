/*
 * Checks the reader and the writer of PersaCode.h. Short texts go through a TPersaCodeReader and
 * the tokens, positions, flags and errors are compared; a TPersaCodeWriter is checked by the text
 * that lands in a string stream. A reader is a cursor over one text, so the calls within a test
 * build on one another and their order matters. Positions are given as column, line and offset,
 * the first two counted from 1 and the offset from 0.
 */
#include "PersaCode.h"

#include "Streams.h"

#include <gtest/gtest.h>

namespace {

enum class TTestDirective { tdVirtual, tdOverride, tdAbstract };
// The names carry the td prefix that is passed to ReadFlags and WriteFlags, so tdVirtual matches
// the word virtual in a text.
TAVORIN_ENUM_NAMES(TTestDirective, "tdVirtual", "tdOverride", "tdAbstract");

QStringList AllTokens(TPersaCodeReader& reader)
{
    QStringList tokens;
    // An empty token marks the end of the text; the reader is left there, so callers can check
    // Finished afterwards.
    for (QString t = reader.ReadToken(); !t.isEmpty(); t = reader.ReadToken())
        tokens << t;
    return tokens;
}

// Sets the continuation hook for one test and clears it again.
class TContinueHook
{
public:
    // Two of these objects must not overlap, because the destructor stores null and does not bring
    // back an earlier hook.
    explicit TContinueHook(TPersaCodeReaderContinueProc proc) { PersaCodeReaderContinue = proc; }
    ~TContinueHook() { PersaCodeReaderContinue = nullptr; }
};

} // namespace

TEST(PersaCodeReader, CommentsVanishFromTokens)
{
    struct Case {
        const char16_t* text;
        QStringList tokens;
    };
    // A comment also separates tokens, so ab{c}cd gives ab and cd. In (*)x*) the star of the
    // opening mark does not count towards a closing one, so the comment runs on to the second star
    // and y is the first token. Comment marks within quotes belong to the literal, a quote within
    // a comment opens none, and an unclosed comment ends with the text without an error.
    const Case cases[] = {
        {u"a (* x *) b", {"a", "b"}},
        {u"a { 'x } b", {"a", "b"}},
        {u"a (* it's *) 'b'", {"a", "'b'"}},
        {u"a // c\r\nb", {"a", "b"}},
        {u"a // c\nb", {"a", "b"}},
        {u"a//c\nb", {"a", "b"}},
        {u"a//c\rb", {"a", "b"}},
        {u"ab{c}cd", {"ab", "cd"}},
        {u"x (*a*)(*b*){c}// d\r\ny", {"x", "y"}},
        {u"'{not}' '(*' '//'", {"'{not}'", "'(*'", "'//'"}},
        {u"{c}'s'", {"'s'"}},
        {u"(*)x*) y", {"y"}},
        {u"a (* never closed", {"a"}},
        {u"a { never closed", {"a"}},
        {u"a // to the end", {"a"}},
        {u"a / b (c)", {"a", "/", "b", "(", "c", ")"}},
        {u"{$IFDEF X}a{$ENDIF}", {"a"}},
    };
    for (const Case& c : cases) {
        TPersaCodeReader reader(QString::fromUtf16(c.text));
        EXPECT_EQ(AllTokens(reader), c.tokens) << QString::fromUtf16(c.text).toStdString();
        EXPECT_TRUE(reader.Finished());
    }
}

TEST(PersaCodeReader, CommentsVisibleWhenNotIgnored)
{
    TPersaCodeReader reader(QStringLiteral("a (* x *) b"));
    reader.SetIgnoreComments(false);
    EXPECT_EQ(AllTokens(reader), (QStringList{"a", "(", "*", "x", "*", ")", "b"}));
}

TEST(PersaCodeReader, LineCommentLeavesTheLineEnd)
{
    struct Case {
        const char16_t* text;
        QChar next;
        int line; // a lone carriage return starts no line
    };
    const Case cases[] = {{u"//x\r\nb", u'\n', 2}, {u"//x\nb", u'\n', 2}, {u"//x\rb", u'\r', 1}};
    for (const Case& c : cases) {
        TPersaCodeReader reader(QString::fromUtf16(c.text));
        EXPECT_EQ(reader.ReadChar(), c.next) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(reader.ReadChar(), QChar(u'b'));
        EXPECT_EQ(reader.Position().Line, c.line);
        // b stands in column 1 and the position is the one after it. This holds for the lone
        // carriage return too, which resets the column although the line stays 1.
        EXPECT_EQ(reader.Position().Column, 2);
    }
}

TEST(PersaCodeReader, PositionsCountCommentsAndBareLineFeeds)
{
    TPersaCodeReader reader(QStringLiteral("{abc} x\n  {z}yy"));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("x"));
    EXPECT_EQ(reader.TokenPos(), (TPersaTextPos{7, 1, 6}));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("yy"));
    EXPECT_EQ(reader.TokenPos(), (TPersaTextPos{6, 2, 13}));
    EXPECT_EQ(reader.Position(), (TPersaTextPos{8, 2, 15}));
    reader.UnreadToken();
    EXPECT_EQ(reader.ReadIdent(), QStringLiteral("yy"));
}

TEST(PersaCodeReader, StringValueUndoesDoubledQuotes)
{
    struct Case {
        const char16_t* text;
        const char16_t* value;
    };
    // A doubled quote stands for one and does not close the literal, so 'ab'' is still open and
    // yields ab and a quote. An unclosed literal gives what there is, and a text without a leading
    // quote gives an empty value.
    const Case cases[] = {
        {u"'abc'", u"abc"}, {u"'it''s'", u"it's"}, {u"''", u""},   {u"''''", u"'"},
        {u"'ab", u"ab"},    {u"'ab''", u"ab'"},    {u"\"q\"\"x\"", u"q\"x"},
        {u"'{a} (*b*)'", u"{a} (*b*)"},            {u"x", u""},
    };
    for (const Case& c : cases) {
        TPersaCodeReader reader(QString::fromUtf16(c.text));
        EXPECT_EQ(reader.ReadStringValue(), QString::fromUtf16(c.value)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(PersaCodeReader, ExpectedTokenErrors)
{
    TPersaCodeReader reader(QStringLiteral("type\r\n  Klass = CLASS x"));
    reader.SetErrorSeverity(TPersaCodeErrorSeverity::esFatal);
    reader.ReadTokenMatching(QStringLiteral("TYPE"));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("Klass"));
    EXPECT_NO_THROW(reader.ReadTokenMatching(QStringLiteral("=")));
    reader.ReadTokenMatching(QStringLiteral("class"));
    try {
        reader.ReadTokenMatching(QStringLiteral("of"));
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Expected 'of'"));
        EXPECT_EQ(e.Position(), (TPersaTextPos{17, 2, 22}));
        EXPECT_EQ(e.Severity(), TPersaCodeErrorSeverity::esFatal);
        EXPECT_EQ(e.Reader(), &reader);
        EXPECT_TRUE(e.FileName().isEmpty());
    }
    // The refused token stays unread, so a caller can catch the error and go on.
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("x"));

    TPersaCodeReader numbers(QStringLiteral(" 42 4.5 x"));
    EXPECT_EQ(numbers.ReadInteger(), 42);
    for (int i = 0; i < 2; ++i) {
        try {
            numbers.ReadInteger();
            FAIL() << "no error";
        } catch (const EPersaCodeError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Expected integer value"));
            EXPECT_EQ(e.Severity(), TPersaCodeErrorSeverity::esWarning);
        }
    }
}

TEST(PersaCodeReader, EndOfStatement)
{
    TPersaCodeReader reader(QStringLiteral(" ; {c}; (*d*) x"));
    EXPECT_TRUE(reader.ReadEndOfStatement(false));
    EXPECT_TRUE(reader.ReadEndOfStatement(true));
    // The argument decides what a missing semicolon does: false just returns false, true throws.
    // Either way x can still be read.
    EXPECT_FALSE(reader.ReadEndOfStatement(false));
    EXPECT_EQ(reader.NextChar(), QChar(u'x'));
    try {
        reader.ReadEndOfStatement(true);
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Expected ';'"));
    }
}

TEST(PersaCodeReader, StatementsAndFlags)
{
    TPersaCodeReader reader(QStringLiteral("a := 'x;y'; b {;} c ; virtual; Override {why}; inline; z"));
    // The semicolon in the literal does not end the statement. ReadStatement includes the closing
    // semicolon, while ReadRestOfStatement stops in front of it and drops the comment but not the
    // blanks around it.
    EXPECT_EQ(reader.ReadStatement(), QStringLiteral("a := 'x;y';"));
    EXPECT_EQ(reader.ReadRestOfStatement(), QStringLiteral(" b  c "));
    EXPECT_EQ(reader.NextChar(), QChar(u';'));
    reader.ReadChar();
    // Starts with tdAbstract to show that ReadFlags adds to the set without clearing it.
    TSet<TTestDirective> flags{TTestDirective::tdAbstract};
    EXPECT_TRUE(reader.ReadFlags(flags, QStringLiteral("td")));
    EXPECT_EQ(flags, (TSet<TTestDirective>{TTestDirective::tdVirtual, TTestDirective::tdOverride,
                                           TTestDirective::tdAbstract}));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("inline"));
    EXPECT_FALSE(reader.ReadFlags(flags, QStringLiteral("td")));
    EXPECT_EQ(reader.ReadTokenIgnoring(QStringLiteral(";")), QStringLiteral("z"));
    EXPECT_EQ(reader.ReadTokenIgnoring(QStringLiteral(";")), QString());
}

TEST(PersaCodeReader, FindSkipsLiteralsAndComments)
{
    TPersaCodeReader reader(QStringLiteral("begin 'end' {end} x END y"));
    EXPECT_TRUE(reader.Find(QStringLiteral("end")));
    EXPECT_EQ(reader.Position().Offset, 20);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("END"));
    EXPECT_FALSE(reader.Find(QStringLiteral("end")));
    // A failed search returns to where it began, just after END, so y is not lost.
    EXPECT_EQ(reader.Position().Offset, 23);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("y"));
}

TEST(PersaCodeReader, Macros)
{
    const QStringList macros{"nil", "NULL", "now", "CURRENT_TIMESTAMP"};
    struct Case {
        const char16_t* text;
        const char16_t* result;
        const char16_t* rest;
    };
    // The list alternates names and replacements. A name is found regardless of case, a literal
    // comes back with its quotes untouched, and an unknown word gives an empty result and stays
    // unread.
    const Case cases[] = {
        {u" NIL x", u"NULL", u"x"},
        {u"'a''b' x", u"'a''b'", u"x"},
        {u"other x", u"", u"other"},
    };
    for (const Case& c : cases) {
        TPersaCodeReader reader(QString::fromUtf16(c.text));
        EXPECT_EQ(reader.ReadMacro(macros), QString::fromUtf16(c.result));
        EXPECT_EQ(reader.ReadToken(), QString::fromUtf16(c.rest));
    }
}

TEST(PersaCodeReader, BlanksStopInFrontOfComments)
{
    TPersaCodeReader reader(QStringLiteral("  {POMETADATA x} (*y*)z"));
    reader.SkipBlanks();
    EXPECT_TRUE(reader.IgnoreComments());
    EXPECT_EQ(reader.ReadTextChar(), QChar(u'{'));
    // EnterComment has to find the opening brace, so the character just read is put back.
    reader.BackChar();
    EXPECT_TRUE(reader.EnterComment());
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("POMETADATA"));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("x"));
    // The closing brace arrives as a token of its own; after it comments are skipped again, so z
    // follows.
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("}"));
    EXPECT_FALSE(reader.EnterComment());
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("z"));
}

TEST(PersaCodeReader, ContinueHookStopsReading)
{
    TPersaCodeReader reader(QStringLiteral("abc; x"));
    {
        // While the hook refuses, the reader acts as if its text had ended, but nothing is
        // consumed: abc is read in full afterwards.
        TContinueHook hook([](TPersaCodeReader*, bool& doContinue) { doContinue = false; });
        EXPECT_TRUE(reader.Finished());
        EXPECT_EQ(reader.ReadRestOfStatement(), QString());
    }
    EXPECT_FALSE(reader.Finished());
    EXPECT_EQ(reader.ReadRestOfStatement(), QStringLiteral("abc"));
}

TEST(PersaCodeWriter, MarginAndIndent)
{
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    {
        TPersaCodeWriter writer(&stream);
        writer.Indent();
        writer.Indent();
        EXPECT_EQ(writer.Margin(), 4);
        // The margin is written even on an empty line, while c and n=5 continue a line and get
        // none. The Unindent below therefore first shows in front of [d].
        writer.WriteLn();
        writer.WriteLn(QStringLiteral("a"));
        writer.Write(QStringLiteral("b"));
        writer.Write(QStringLiteral("c"));
        writer.Unindent();
        writer.WriteLnFmt(QStringLiteral("%s=%d"), {QStringLiteral("n"), 5});
        writer.WriteFmt(QStringLiteral("[%s]"), {QStringLiteral("d")});
        writer.Write(QStringLiteral("\ne"));
        EXPECT_EQ(writer.Position(), (TPersaTextPos{4, 5, 33}));
    }
    EXPECT_EQ(stream.DataString(), QStringLiteral("    \r\n    a\r\n    bcn=5\r\n  [d]\n  e"));
}

TEST(PersaCodeWriter, OriginShiftsPositions)
{
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    {
        TPersaCodeWriter writer(&stream);
        writer.SetOrigin(TPersaTextPos{5, 3, 100});
        EXPECT_EQ(writer.Origin(), (TPersaTextPos{5, 3, 100}));
        EXPECT_EQ(writer.Position(), (TPersaTextPos{5, 3, 100}));
        writer.Write(QStringLiteral("abc"));
        EXPECT_EQ(writer.Position(), (TPersaTextPos{8, 3, 103}));
        const TPersaTextPos saved = writer.Position();
        writer.Write(QStringLiteral("d"));
        // The saved position includes the origin, so offset 103 means index 3 of the text, and D
        // replaces d.
        writer.SetPosition(saved);
        writer.Write(QStringLiteral("D"));
    }
    EXPECT_EQ(stream.DataString(), QStringLiteral("abcD"));
}

TEST(PersaCodeWriter, FlagsWrittenBackReadTheSame)
{
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    const TSet<TTestDirective> flags{TTestDirective::tdVirtual, TTestDirective::tdAbstract};
    {
        TPersaCodeWriter writer(&stream);
        writer.WriteFlags(flags, QStringLiteral("td"));
    }
    EXPECT_EQ(stream.DataString(), QStringLiteral(" Virtual; Abstract;"));
    TPersaCodeReader reader(stream.DataString());
    TSet<TTestDirective> read;
    EXPECT_TRUE(reader.ReadFlags(read, QStringLiteral("td")));
    EXPECT_EQ(read, flags);
    EXPECT_TRUE(reader.Finished());
}
