/*
 * Drives a rich text edit control through loading, saving, clipboard, formatting, typing and
 * printing, and compares what it holds with what ReadRichText makes of the same bytes. Each test
 * gets a form, an edit and a temporary directory of its own from the fixture class. Content goes
 * in as bytes, a file, a stream, clipboard data or key presses, and is read back as a document
 * structure, as rich text bytes or as lines. The clipboard and the printer object are shared by
 * the whole process, so what a test puts there outlasts its form.
 */
#include "RichEdit.h"

#include "Forms.h"
#include "Printers.h"

#include "FileUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray Fixture()
{
    // The path is joined at compile time, so TAVORIN_TEST_DATA has to be a string literal. A
    // failed open is recorded without stopping: the caller then goes on with an empty array.
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/rtl/richtext/document.rtf"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class RichEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with Edit still null.
        ASSERT_TRUE(Dir.isValid());
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 500, 400);
        Edit = new TRichEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 10, 400, 300);
    }
    // Inserts mime data at the caret the way a paste or a drop does.
    void Paste(QMimeData* data)
    {
        // The clipboard takes ownership of the data: callers allocate it with new and must not
        // delete it.
        QApplication::clipboard()->setMimeData(data);
        Edit->PasteFromClipboard();
    }
    QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }

    // Declared before Form and therefore destroyed after it: the directory still exists while the
    // controls are torn down.
    QTemporaryDir Dir;
    std::unique_ptr<TForm> Form;
    TRichEdit* Edit = nullptr;
};

TEST_F(RichEditFixture, ContentKeepsEveryFormatTheReaderTakes)
{
    // The reader's own result is the yardstick, both for the control's document and for the bytes
    // it writes back out.
    const TRichTextDocument expected = ReadRichText(Fixture());
    Edit->SetRichText(Fixture());
    EXPECT_EQ(Edit->Document(), expected);
    EXPECT_EQ(ReadRichText(Edit->RichText()), expected);
    EXPECT_FALSE(Edit->Modified());
    EXPECT_EQ(Edit->Lines()->Count(), 7) << "the line break inside the last paragraph starts a line of its own";
    EXPECT_EQ(Edit->Lines()->Get(0), QStringLiteral("Tabella ORDINI"));
    EXPECT_FALSE(Edit->CanUndo()) << "loading is not an edit to undo";
}

TEST_F(RichEditFixture, BytesWithoutTheMarkArePlainTextAndBrokenRichTextChangesNothing)
{
    Edit->SetRichText("{\\rtf1 {\\b kept}}");
    Edit->SetRichText("line one\r\n{\\b not rich}\r\n");
    EXPECT_EQ(Edit->Lines()->Get(1), QStringLiteral("{\\b not rich}"));
    // The bold of the content loaded before must not carry over to the plain text that replaces
    // it.
    EXPECT_FALSE(Edit->Document().Paragraphs.at(1).Runs.at(0).Format.Bold);

    Edit->SetRichText("{\\rtf1 {\\b kept}}");
    const QByteArray before = Edit->RichText();
    // The text is 15 bytes long and leaves both groups open, so the error is reported at byte 16,
    // one past the end.
    SaveBytesToFile(Path("broken.rtf"), "{\\rtf1 {\\b open");
    // A try block instead of EXPECT_THROW, because the message has to name the file and the
    // position.
    try {
        Edit->LoadFromFile(Path("broken.rtf"));
        ADD_FAILURE() << "a broken file loads";
    } catch (const ERichTextError& e) {
        EXPECT_TRUE(e.Message().contains(Path("broken.rtf"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("at byte 16"))) << e.Message().toStdString();
    }
    EXPECT_THROW(Edit->LoadFromFile(Path("missing.rtf")), EFOpenError);
    // Compared after both failed loads: neither the broken file nor the missing one may touch the
    // content.
    EXPECT_EQ(Edit->RichText(), before);
}

TEST_F(RichEditFixture, SavedFilesReadBackAsRichOrPlainText)
{
    Edit->SetRichText(Fixture());
    Edit->SaveToFile(Path("saved.rtf"));
    // Held by the test although the form is its owner; it is destroyed at the end of the body,
    // before the fixture's form.
    auto other = std::make_unique<TRichEdit>(Form.get());
    other->LoadFromFile(Path("saved.rtf"));
    EXPECT_EQ(other->Document(), Edit->Document());

    Edit->SetPlainText(true);
    Edit->SaveToFile(Path("saved.txt"));
    // 14 characters of the first line and the two of its CR LF make the 16 bytes.
    EXPECT_EQ(LoadBytesFromFile(Path("saved.txt")).left(16), QByteArray("Tabella ORDINI\r\n"));
    TMemoryStream stream;
    Edit->SetPlainText(false);
    Edit->SaveToStream(stream);
    // Writing leaves the position behind the last byte, so the stream is rewound before it is
    // read.
    stream.SetPosition(0);
    other->LoadFromStream(stream);
    EXPECT_EQ(other->Document(), Edit->Document());
}

TEST_F(RichEditFixture, PasteTakesFormattingOnlyAndNeverHtmlOrPictures)
{
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\"><a href=\"http://x.invalid\">link</a>"));
    html->setText(QStringLiteral("plain"));
    Paste(html);
    EXPECT_EQ(Edit->RichWidget()->toHtml().contains(QLatin1String("<img")), false);
    // With both HTML and text on offer the text is taken, so the bold of the HTML is lost too.
    EXPECT_EQ(Edit->Document().Paragraphs.at(0).Text(), QStringLiteral("plain"));
    EXPECT_FALSE(Edit->Document().Paragraphs.at(0).Runs.at(0).Format.Bold);

    Edit->Clear();
    auto* rtf = new QMimeData;
    rtf->setData(QStringLiteral("text/rtf"),
                 "{\\rtf1 a{\\b b}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt c}}{\\pict 0101}}");
    rtf->setText(QStringLiteral("ignored"));
    Paste(rtf);
    const TRichTextParagraph paragraph = Edit->Document().Paragraphs.at(0);
    // The field leaves only its result "c" and the picture leaves nothing: "a", bold "b" and "c"
    // remain, with "b" as run 1.
    EXPECT_EQ(paragraph.Text(), QStringLiteral("abc"));
    EXPECT_TRUE(paragraph.Runs.at(1).Format.Bold);
    EXPECT_TRUE(Edit->Modified());

    // What is copied reads back as the same formatted text.
    Edit->SelectAll();
    Edit->CopyToClipboard();
    const QByteArray copied = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
    EXPECT_EQ(ReadRichText(copied).Paragraphs.at(0), paragraph);
}

TEST_F(RichEditFixture, SelectionAndParagraphAttributes)
{
    Edit->SetRichText("{\\rtf1 plain {\\b bold} tail\\par second\\par}");
    // "plain " fills positions 0 to 5 and "bold" 6 to 9, so 7 with length 3 selects "old", wholly
    // inside the bold run.
    Edit->SetSelStart(7);
    Edit->SetSelLength(3);
    EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(TFontStyle::fsBold));
    Edit->SetSelStart(0);
    Edit->SetSelLength(3);
    EXPECT_FALSE(Edit->SelAttributes()->Style().Contains(TFontStyle::fsBold));

    Edit->SelAttributes()->SetStyle(TFontStyles{TFontStyle::fsItalic});
    Edit->SelAttributes()->SetName(QStringLiteral("Courier New"));
    Edit->SelAttributes()->SetSize(14);
    Edit->SelAttributes()->SetColor(clRed);
    // The four setters act on the same selection and split "pla" off the run "plain ". Sizes are
    // kept in half points: 14 becomes 28.
    const TRichTextRun first = Edit->Document().Paragraphs.at(0).Runs.at(0);
    EXPECT_EQ(first.Text, QStringLiteral("pla"));
    EXPECT_TRUE(first.Format.Italic);
    EXPECT_EQ(first.Format.FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(first.Format.HalfPoints, 28);
    EXPECT_EQ(first.Format.Color, 0xFF0000);
    EXPECT_EQ(Edit->SelAttributes()->Color(), clRed);
    EXPECT_EQ(Edit->SelAttributes()->Size(), 14);

    TParaAttributes* paragraph = Edit->Paragraph();
    paragraph->SetFirstIndent(-10);
    paragraph->SetLeftIndent(30);
    paragraph->SetRightIndent(12);
    paragraph->SetAlignment(TAlignment::taCenter);
    paragraph->SetNumbering(TNumberingStyle::nsBullet);
    EXPECT_EQ(paragraph->FirstIndent(), -10);
    EXPECT_EQ(paragraph->LeftIndent(), 30);
    EXPECT_EQ(paragraph->RightIndent(), 12);
    EXPECT_EQ(paragraph->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(paragraph->Numbering(), TNumberingStyle::nsBullet);
    const TRichTextDocument document = Edit->Document();
    // The first line at -10 points, the others 30 points further right.
    EXPECT_EQ(document.Paragraphs.at(0).FirstIndent, -600);
    // The document counts in twentieths of a point and measures the first line from the left
    // indent: left is (-10 + 30) * 20 = 400, first is -30 * 20 = -600, and 400 - 600 = -200 is the
    // -10 points set above.
    EXPECT_EQ(document.Paragraphs.at(0).LeftIndent, 400);
    EXPECT_EQ(document.Paragraphs.at(0).RightIndent, 240);
    EXPECT_TRUE(document.Paragraphs.at(0).Bullet);
    EXPECT_FALSE(document.Paragraphs.at(1).Bullet) << "only the selected paragraph";
    EXPECT_EQ(ReadRichText(Edit->RichText()), document);
    paragraph->SetNumbering(TNumberingStyle::nsNone);
    EXPECT_FALSE(Edit->Document().Paragraphs.at(0).Bullet);

    EXPECT_EQ(Edit->LineFromChar(0), 0);
    EXPECT_EQ(Edit->LineFromChar(20), 1);
    // "plain bold tail" has 15 characters and the paragraph end takes one more, so the second line
    // starts at 16, and position 20 lies in it. A line that does not exist answers -1.
    EXPECT_EQ(Edit->LineIndex(1), 16);
    EXPECT_EQ(Edit->LineIndex(5), -1);
}

TEST_F(RichEditFixture, DefaultAttributesAreTheControlFont)
{
    // The default attributes write through to the control's font, and from there to the default
    // font of the Qt document.
    Edit->DefAttributes()->SetName(QStringLiteral("Arial"));
    Edit->DefAttributes()->SetSize(16);
    EXPECT_EQ(Edit->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(Edit->Font()->Size(), 16);
    EXPECT_EQ(Edit->RichWidget()->document()->defaultFont().pointSize(), 16);
    Edit->SetText(QStringLiteral("x"));
    EXPECT_EQ(Edit->SelAttributes()->Size(), 16) << "text of no size of its own shows the default";
    Edit->Font()->SetSize(20);
    EXPECT_FALSE(Edit->Modified()) << "a new font is no edit";
    EXPECT_EQ(Edit->Lines()->Get(0), QStringLiteral("x"));
}

TEST_F(RichEditFixture, TypingMarksTheContentModified)
{
    Form->Show();
    Edit->SetFocus();
    Edit->SetText(QStringLiteral("abc"));
    EXPECT_FALSE(Edit->Modified());
    int changes = 0;
    // Attached after SetText, so that only the typing is counted: one change for each of the two
    // keys.
    Edit->OnChange = [&](TObject*) { ++changes; };
    QTest::keyClicks(Edit->RichWidget(), QStringLiteral("xy"));
    EXPECT_TRUE(Edit->Modified());
    EXPECT_EQ(changes, 2);
    // The caret stands at the start after SetText, so the typed characters come before "abc".
    EXPECT_EQ(Edit->Lines()->Get(0), QStringLiteral("xyabc"));
    EXPECT_TRUE(Edit->CanUndo());
}

TEST_F(RichEditFixture, PrintsIntoAPdfFile)
{
    Edit->SetRichText(Fixture());
    Printer()->OutputFileName = Path("out.pdf");
    Edit->Print(QStringLiteral("Orders"));
    // The printer object outlives this test; a name left in it would send later print jobs to the
    // same file.
    Printer()->OutputFileName.clear();
    const QByteArray pdf = LoadBytesFromFile(Path("out.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}

} // namespace
