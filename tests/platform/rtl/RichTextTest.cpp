/*
 * Tests the conversion between RTF bytes and a document of paragraphs, each a list of runs with
 * one format. Small tables cover single rules, a fixture covers a whole document, and round trips
 * check that the writer keeps what the reader produced. Broken input raises ERichTextError with a
 * byte position, while input without the RTF mark is read as plain text through a separate entry
 * point.
 */
#include "RichText.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray FixtureBytes(const char* name)
{
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/rtl/richtext/") + QLatin1String(name));
    // EXPECT is used because ASSERT needs a function that returns void. If the file cannot be
    // opened the result is empty, and the calling test goes on with that.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TRichTextCharFormat Plain()
{
    return TRichTextCharFormat();
}

TEST(RichTextTest, ReadsCharacterAndParagraphFormats)
{
    struct TCase
    {
        const char* Rtf;
        QString Text;
        TRichTextCharFormat Format;
    };
    TRichTextCharFormat bold;
    bold.Bold = true;
    TRichTextCharFormat styled;
    styled.Italic = styled.Underline = styled.StrikeOut = true;
    TRichTextCharFormat font;
    font.FontName = QStringLiteral("Courier New");
    font.HalfPoints = 28;
    // Red, green and blue from the high byte down: green 255 is FF and blue 128 is 80.
    font.Color = 0x00FF80;
    const TCase cases[] = {
        {R"({\rtf1 {\b bold}})", QStringLiteral("bold"), bold},
        {R"({\rtf1 \b bold\b0})", QStringLiteral("bold"), bold},
        {R"({\rtf1 \i\ul\strike x\par})", QStringLiteral("x"), styled},
        {R"({\rtf1 \b\plain plain})", QStringLiteral("plain"), Plain()},
        {R"({\rtf1{\fonttbl{\f3\fmodern Courier New;}}{\colortbl;\red0\green255\blue128;}\f3\fs28\cf1 c})",
         QStringLiteral("c"), font},
        {R"({\rtf1 \'e8\'80\'9c})", QString::fromUtf8("è€œ"), Plain()},
        {R"({\rtf1 \u8364?\u-3?x})", QString(QChar(0x20AC)) + QChar(0xFFFD) + QLatin1Char('x'), Plain()},
        {R"({\rtf1 \uc2\u233 ab!})", QString::fromUtf8("é!"), Plain()},
        {R"({\rtf1 \uc0\u233 ab})", QString::fromUtf8("éab"), Plain()},
        {R"({\rtf1 a\{b\}c\\d\tab e\~f})", QStringLiteral("a{b}c\\d\te") + QChar(0x00A0) + QLatin1Char('f'),
         Plain()},
        {"{\\rtf1 line\r\nbreaks\n ignored}", QStringLiteral("linebreaks ignored"), Plain()},
        {R"({\rtf1 {\*\unknown hidden}{\pict 0102}{\stylesheet{\s0 Normal;}}{\unknownword shown}})",
         QStringLiteral("shown"), Plain()},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", QStringLiteral("link"), Plain()},
        {R"({\rtf1 a\bin3 {}\b})", QStringLiteral("ab"), Plain()},
    };
    for (const TCase& c : cases) {
        const TRichTextDocument document = ReadRichText(QByteArray(c.Rtf));
        ASSERT_EQ(document.Paragraphs.size(), 1) << c.Rtf;
        const TRichTextParagraph& paragraph = document.Paragraphs.at(0);
        ASSERT_EQ(paragraph.Runs.size(), 1) << c.Rtf;
        EXPECT_EQ(paragraph.Runs.at(0).Text, c.Text) << c.Rtf;
        EXPECT_EQ(paragraph.Runs.at(0).Format, c.Format) << c.Rtf;
    }
}

TEST(RichTextTest, FixtureOfAnotherEditorKeepsTextAndFormatsAndDropsEverythingElse)
{
    const TRichTextDocument document = ReadRichText(FixtureBytes("document.rtf"));
    ASSERT_EQ(document.Paragraphs.size(), 6);
    QStringList texts;
    for (const TRichTextParagraph& p : document.Paragraphs)
        texts.append(p.Text());
    EXPECT_EQ(texts, QStringList({QStringLiteral("Tabella ORDINI"),
                                  QString::fromUtf8("Campo codice è la chiave € e rosso"), QStringLiteral("primo"),
                                  QStringLiteral("secondo barrato"), QStringLiteral("sito"),
                                  QStringLiteral("fine\triga") + QChar(QChar::LineSeparator) +
                                      QStringLiteral("seguito")}));

    const TRichTextParagraph& title = document.Paragraphs.at(0);
    EXPECT_EQ(title.Alignment, TRichTextAlignment::Center);
    EXPECT_TRUE(title.Runs.at(0).Format.Bold);
    EXPECT_EQ(title.Runs.at(0).Format.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(title.Runs.at(0).Format.HalfPoints, 32);

    const TRichTextParagraph& indented = document.Paragraphs.at(1);
    // The first-line indent is relative to the left indent, so the first line starts at 720 - 360
    // = 360.
    EXPECT_EQ(indented.FirstIndent, -360);
    EXPECT_EQ(indented.LeftIndent, 720);
    EXPECT_EQ(indented.RightIndent, 240);
    EXPECT_FALSE(indented.Bullet);
    EXPECT_TRUE(indented.Runs.at(1).Format.Italic);
    EXPECT_FALSE(indented.Runs.at(0).Format.Bold);
    EXPECT_EQ(indented.Runs.last().Format.Color, 0xFF0000);

    // The bullet stays until the next \pard; the bullet text is not content.
    EXPECT_TRUE(document.Paragraphs.at(2).Bullet);
    EXPECT_EQ(document.Paragraphs.at(2).FirstIndent, -200);
    EXPECT_EQ(document.Paragraphs.at(2).LeftIndent, 400);
    EXPECT_EQ(document.Paragraphs.at(2).RightIndent, 240);
    EXPECT_TRUE(document.Paragraphs.at(3).Bullet);
    EXPECT_TRUE(document.Paragraphs.at(3).Runs.last().Format.StrikeOut);

    // A link is its shown text, in its format, and nothing more.
    const TRichTextParagraph& link = document.Paragraphs.at(4);
    EXPECT_EQ(link.Alignment, TRichTextAlignment::Right);
    EXPECT_FALSE(link.Bullet);
    EXPECT_EQ(link.Runs.at(0).Format.Color, 0x000080);
    EXPECT_TRUE(link.Runs.at(0).Format.Underline);

    const TRichTextRun& last = document.Paragraphs.at(5).Runs.at(0);
    EXPECT_EQ(last.Format.FontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(last.Format.HalfPoints, 20);
}

TEST(RichTextTest, FixtureWrittenAndReadAgainIsUnchanged)
{
    const TRichTextDocument document = ReadRichText(FixtureBytes("document.rtf"));
    const QByteArray written = WriteRichText(document);
    // Compares documents, not bytes, since whatever the fixture held beyond text and formats is
    // gone. The next check does compare bytes and shows that writing settles after one pass.
    EXPECT_EQ(ReadRichText(written), document);
    EXPECT_EQ(WriteRichText(ReadRichText(written)), written);
    // The cast matters where char is signed: a byte of 0x80 or more would be negative and pass the
    // comparison.
    for (char c : written)
        EXPECT_TRUE(uint8_t(c) < 0x80) << "the written rich text is 7-bit ASCII";
}

TEST(RichTextTest, WritesTheFormatsItReads)
{
    TRichTextDocument document;
    TRichTextParagraph first;
    first.Alignment = TRichTextAlignment::Center;
    first.FirstIndent = -100;
    first.LeftIndent = 300;
    TRichTextCharFormat red;
    // A semicolon ends an entry in the font table, so the writer has to escape it, as \'3b.
    red.FontName = QStringLiteral("Arial;Narrow");
    red.HalfPoints = 24;
    red.Color = 0xFF0000;
    red.Bold = true;
    // The last character lies outside the 16-bit range and is written as two surrogates, D83D and
    // DE00. As signed numbers these are 55357 - 65536 = -10179 and 56832 - 65536 = -8704. The
    // accented e and the euro sign are in Windows-1252 and need only \'e9 and \'80.
    first.Runs = {{QStringLiteral("Perch\u00e9 {x}"), red}, {QStringLiteral(" \u20ac\U0001F600"), Plain()}};
    TRichTextParagraph bullet;
    bullet.Bullet = true;
    bullet.Runs = {{QStringLiteral(" lead"), Plain()}};
    document.Paragraphs = {first, bullet, TRichTextParagraph()};

    const QByteArray written = WriteRichText(document);
    // The formatted run sits in its own group, so the closing brace brings back the plain format
    // for the next run. Each paragraph starts with \pard, which keeps the alignment and indents of
    // one from reaching the next.
    EXPECT_EQ(written, QByteArray("{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl{\\f0\\fnil Arial\\'3bNarrow;}}"
                                  "{\\colortbl;\\red255\\green0\\blue0;}\r\n"
                                  "\\pard\\qc\\fi-100\\li300 {\\f0\\fs24\\cf1\\b Perch\\'e9 \\{x\\}}"
                                  " \\'80\\u-10179?\\u-8704?\\par\r\n"
                                  "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}} lead\\par\r\n"
                                  "\\pard \\par\r\n"
                                  "}"));
    EXPECT_EQ(ReadRichText(written), document);
}

TEST(RichTextTest, ParagraphMarksAndTheEnd)
{
    struct TCase
    {
        const char* Rtf;
        QStringList Texts;
    };
    // \par ends a paragraph and does not open one, so a final \par adds nothing, while two in a
    // row give an empty paragraph. A backslash before a line break counts as \par. What follows
    // the closing brace is ignored.
    const TCase cases[] = {
        {R"({\rtf1 })", {}},
        {R"({\rtf1 \par})", {""}},
        {R"({\rtf1 a\par b})", {"a", "b"}},
        {R"({\rtf1 a\par b\par})", {"a", "b"}},
        {R"({\rtf1 a\par\par})", {"a", ""}},
        {"{\\rtf1 a\\\r\nb}", {"a", "b"}},
        {R"({\rtf1 a\line b})", {QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b")}},
        {R"({\rtf1 a} trailing text)", {"a"}},
    };
    for (const TCase& c : cases) {
        QStringList texts;
        for (const TRichTextParagraph& p : ReadRichText(QByteArray(c.Rtf)).Paragraphs)
            texts.append(p.Text());
        EXPECT_EQ(texts, c.Texts) << c.Rtf;
    }
}

TEST(RichTextTest, BrokenRichTextNamesThePosition)
{
    struct TCase
    {
        QByteArray Rtf;
        const char* Expected;
    };
    // Positions count from 1: the opening up to the space takes seven bytes, so the next item is
    // at byte 8. An unclosed group is known only past the end, at byte 23 of a 22-byte text. In
    // the last row one group is already open, so the 1000th added brace would be level 1001, at
    // byte 7 + 1000 = 1007.
    const TCase cases[] = {
        {"plain", "at byte 1: the text does not start with"},
        {"{\\rtf1 open {\\b group}", "at byte 23: 1 group(s) not closed at the end"},
        {"{\\rtf1 \\'4", "at byte 8: \\' without two hexadecimal digits"},
        {"{\\rtf1 \\'zz}", "at byte 8: \\' without two hexadecimal digits"},
        {"{\\rtf1 \\", "at byte 8: a backslash at the end"},
        {"{\\rtf1 \\fs12345678901}", "at byte 8: a number of more than 10 digits"},
        {"{\\rtf1 \\" + QByteArray(40, 'a') + "}", "at byte 8: a control word longer than 32 letters"},
        {"{\\rtf1 \\bin99 ab}", "at byte 8: binary data beyond the end"},
        {"{\\rtf1 " + QByteArray(1001, '{'), "at byte 1007: groups nested deeper than 1000"},
    };
    for (const TCase& c : cases) {
        try {
            ReadRichText(c.Rtf);
            ADD_FAILURE() << c.Rtf.constData();
        } catch (const ERichTextError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Expected))) << e.Message().toStdString();
        }
    }
}

TEST(RichTextTest, TextWithoutTheRichTextMarkIsPlainText)
{
    struct TCase
    {
        QByteArray Bytes;
        QStringList Texts;
    };
    // CR, LF and CRLF each end a line, and a final one adds no empty paragraph. Byte e8 before a
    // space is not valid UTF-8 and is read as Windows-1252, while c3 a8 is valid and gives the
    // same letter. A space before the brace is enough to make the whole input plain text.
    const TCase cases[] = {
        {"", {}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\n\nthree", {"one", "", "three"}},
        {"cr\rlf\n", {"cr", "lf"}},
        {"\xe8 1252", {QString::fromUtf8("è 1252")}},
        {"\xc3\xa8 utf-8", {QString::fromUtf8("è utf-8")}},
        {" {\\rtf1 \\b x}", {" {\\rtf1 \\b x}"}},
    };
    for (const TCase& c : cases) {
        const TRichTextDocument document = ReadRichOrPlainText(c.Bytes);
        QStringList texts;
        for (const TRichTextParagraph& p : document.Paragraphs) {
            texts.append(p.Text());
            for (const TRichTextRun& run : p.Runs)
                EXPECT_EQ(run.Format, Plain());
        }
        EXPECT_EQ(texts, c.Texts) << c.Bytes.constData();
    }
    // With the mark at the very start, the same entry point reads rich text and keeps the format.
    EXPECT_TRUE(ReadRichOrPlainText("{\\rtf1 {\\b x}}").Paragraphs.at(0).Runs.at(0).Format.Bold);
}

} // namespace
