/*
 * Tests the rich text editor form TfmRichEditor: its ruler, format buttons, files, content editing
 * and printing. Each test gets a form already on screen, a temporary folder, and a hook that
 * answers the common dialogs with file names from a list. Some tests send real mouse and key
 * events, others call the form's handlers directly and then compare indents, button states or the
 * parsed document. Questions to the user are answered from a queue in TDialogTestHook, which must
 * be filled before the call that asks.
 */
#include "FRichEditor.h"

#include "Printers.h"

#include "FileUtils.h"
#include "Format.h"
#include "StringList.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <memory>

namespace {

// Reads the sample document from a folder fixed when the tests are built. A file that does not
// open is noted as a failure and gives an empty array; ASSERT_TRUE cannot be used in a function
// that returns a value.
QByteArray Fixture()
{
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/rtl/richtext/document.rtf"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The file dialogs answer through the test hook with the next name (an
// empty one cancels); the print dialog is accepted.
class TFileAnswers
{
public:
    TFileAnswers()
    {
        // The hook is global and captures this object, so the destructor has to take it away
        // again. TOpenDialog also stands for the save dialog, which descends from it.
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            auto* file = dynamic_cast<TOpenDialog*>(&dialog);
            if (!file)
                return true;
            // An empty list cancels just like an empty name, so a dialog that a test did not
            // expect changes no file.
            const QString name = Files.isEmpty() ? QString() : Files.takeFirst();
            file->FileName = name;
            return !name.isEmpty();
        });
        // Drops queued answers and recorded questions left by an earlier test.
        TDialogTestHook::Reset();
    }
    ~TFileAnswers()
    {
        TCommonDialog::SetTestHook(nullptr);
        TDialogTestHook::Reset();
    }
    QStringList Files;
};

class RichEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, which would otherwise
        // write to paths outside a valid folder.
        ASSERT_TRUE(Dir.isValid());
        Form.reset(NewForm<TfmRichEditor>(nullptr));
        Form->Show();
    }
    QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    // The start goes first, since moving it collapses the selection; a length set before it would
    // be lost.
    void Select(int start, int length)
    {
        Form->Editor->SetSelStart(start);
        Form->Editor->SetSelLength(length);
    }

    QTemporaryDir Dir;
    // Declared before Form so that it is destroyed after it: a dialog opened while the form goes
    // away still meets the hook.
    TFileAnswers Answers;
    std::unique_ptr<TfmRichEditor> Form;
};

TEST_F(RichEditorFixture, RulerMarkersFollowTheParagraphIndents)
{
    const int width = Form->Ruler->ClientWidth();
    struct TCase
    {
        int First, Left, Right;
        int FirstAt, LeftAt, RightAt;
    };
    // Indents are in points and markers in pixels, 4 pixels to 3 points. For {30, 15, 12} the
    // first-line marker is at 2 + 40 = 42. The left one counts from the first-line indent, 2 + (30
    // + 15) * 4 / 3 = 62, and the right one is at width - 14 - 16.
    const TCase cases[] = {
        {0, 0, 0, 2, 2, width - 14},
        {30, 15, 12, 42, 62, width - 30},
        // Truncation goes toward zero: -13.3 gives -13.
        {-10, 20, 1, -11, 15, width - 15},
        {1, 1, 0, 3, 4, width - 14},
    };
    for (const TCase& c : cases) {
        Form->Editor->Paragraph()->SetFirstIndent(c.First);
        Form->Editor->Paragraph()->SetLeftIndent(c.Left);
        Form->Editor->Paragraph()->SetRightIndent(c.Right);
        // Called by hand so that the markers are placed from the indents just set, whether or not
        // setting them reports a change of selection.
        Form->SelectionChange(nullptr);
        EXPECT_EQ(Form->FirstInd->Left(), c.FirstAt) << c.First << "," << c.Left << "," << c.Right;
        EXPECT_EQ(Form->LeftInd->Left(), c.LeftAt) << c.First << "," << c.Left << "," << c.Right;
        EXPECT_EQ(Form->RightInd->Left(), c.RightAt) << c.First << "," << c.Left << "," << c.Right;
    }
}

// Each marker, pressed and let go with the mouse where it is, leaves the
// paragraph's indents as they were (its half width brings it back).
TEST_F(RichEditorFixture, AMarkerClickedWithoutMovingKeepsTheIndents)
{
    struct TCase
    {
        int First, Left, Right;
    };
    const TCase cases[] = {{0, 0, 0}, {30, 15, 12}};
    Form->Editor->SetText(QStringLiteral("paragrafo"));
    for (const TCase& c : cases)
        for (TLabel* marker : {Form->FirstInd, Form->LeftInd, Form->RightInd}) {
            Form->Editor->Paragraph()->SetFirstIndent(c.First);
            Form->Editor->Paragraph()->SetLeftIndent(c.Left);
            Form->Editor->Paragraph()->SetRightIndent(c.Right);
            Form->SelectionChange(nullptr);
            // The middle is the point that matters: a press puts the marker's middle under the
            // pointer, so pressing elsewhere would shift it.
            const QPoint middle(marker->Width() / 2, marker->Height() / 2);
            QTest::mousePress(marker->Widget(), Qt::LeftButton, Qt::NoModifier, middle);
            QTest::mouseRelease(marker->Widget(), Qt::LeftButton, Qt::NoModifier, middle);
            EXPECT_EQ(Form->Editor->Paragraph()->FirstIndent(), c.First) << marker->Name().toStdString();
            EXPECT_EQ(Form->Editor->Paragraph()->LeftIndent(), c.Left) << marker->Name().toStdString();
            EXPECT_EQ(Form->Editor->Paragraph()->RightIndent(), c.Right) << marker->Name().toStdString();
        }
}

// The markers are drawn as arrow heads 9 pixels wide and 5 high, whatever
// fonts the system has: the first-line marker points down onto the ruler's
// line, the two others point up to it. Rows of ink counted on a grab of each
// marker, top to bottom.
TEST_F(RichEditorFixture, TheRulerMarkersAreDrawnAsArrowHeads)
{
    // Twelve rows for each marker. The downward head fills rows 5 to 9 and narrows from 9 pixels
    // to 1; the upward one fills rows 7 to 11 and widens from 1 to 9.
    const QList<int> down = {0, 0, 0, 0, 0, 9, 7, 5, 3, 1, 0, 0};
    const QList<int> up = {0, 0, 0, 0, 0, 0, 0, 1, 3, 5, 7, 9};
    const struct
    {
        TLabel* Marker;
        QList<int> Rows;
    } cases[] = {{Form->FirstInd, down}, {Form->LeftInd, up}, {Form->RightInd, up}};
    for (const auto& c : cases) {
        const QImage image = c.Marker->Widget()->grab().toImage();
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            int ink = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Ink is a pixel more than half opaque and clearly dark. The paler pixels of
                // smoothed edges and the background are left out, which keeps the counts exact.
                if (qAlpha(pixel) > 128 && qGray(pixel) < 96)
                    ++ink;
            }
            rows << ink;
        }
        EXPECT_EQ(rows, c.Rows) << c.Marker->Name().toStdString();
        // The head's point is on the middle column.
        const int pointRow = c.Rows == down ? 9 : 7;
        EXPECT_LT(qGray(image.pixel(4, pointRow)), 96) << c.Marker->Name().toStdString();
    }
    // The markers keep their places on the ruler.
    EXPECT_EQ(Form->FirstInd->Left(), 2);
    EXPECT_EQ(Form->LeftInd->Left(), 2);
    EXPECT_EQ(Form->RightInd->Left(), Form->Ruler->ClientWidth() - 14);
}

TEST_F(RichEditorFixture, DraggingTheMarkersSetsTheIndents)
{
    // A fixed width of 10 gives a half width of 5, the number used in the sums below, whatever the
    // font would have made it.
    for (TLabel* marker : {Form->FirstInd, Form->LeftInd, Form->RightInd}) {
        marker->SetAutoSize(false);
        marker->SetWidth(10);
    }
    const int width = Form->Ruler->ClientWidth();
    Form->Editor->SetText(QStringLiteral("paragrafo"));
    Form->SelectionChange(nullptr);
    ASSERT_EQ(Form->LeftInd->Left(), 2);

    // The left marker dragged 40 pixels to the left of the first-line one:
    // trunc((2 - 40 + 5 - 6) * 3 / 4) = -29.
    Form->RulerItemMouseDown(Form->LeftInd, TMouseButton::mbLeft, {}, 5, 5);
    // Pressed at 5 and moved to -35 within the marker, a way of 40 pixels: 2 - 40 = -38.
    Form->RulerItemMouseMove(Form->LeftInd, {}, -35, 5);
    EXPECT_EQ(Form->LeftInd->Left(), -38);
    Form->LeftIndMouseUp(Form->LeftInd, TMouseButton::mbLeft, {}, -35, 5);
    EXPECT_EQ(Form->Editor->Paragraph()->FirstIndent(), 0);
    EXPECT_EQ(Form->Editor->Paragraph()->LeftIndent(), -29);
    // On release the marker is placed anew from the rounded indent, not left where it was dropped:
    // trunc(-29 * 4 / 3) + 2 = -36.
    EXPECT_EQ(Form->LeftInd->Left(), -36);

    // The first-line marker 60 pixels right: trunc((62 + 5 - 6) * 3 / 4) = 45;
    // the other lines stay where they were.
    Form->RulerItemMouseDown(Form->FirstInd, TMouseButton::mbLeft, {}, 65, 5);
    Form->FirstIndMouseUp(Form->FirstInd, TMouseButton::mbLeft, {}, 65, 5);
    EXPECT_EQ(Form->Editor->Paragraph()->FirstIndent(), 45);
    // Counted from the first-line indent, so the other lines start at 45 - 72 = -27 points.
    EXPECT_EQ(Form->Editor->Paragraph()->LeftIndent(), -72);

    // The right marker 30 pixels left: trunc((44 + 5 - 2) * 3 / 4) - 12 = 23.
    Form->RulerItemMouseDown(Form->RightInd, TMouseButton::mbLeft, {}, -25, 5);
    // The press has already moved the marker: width - 14 - 25 - 5.
    EXPECT_EQ(Form->RightInd->Left(), width - 44);
    Form->RightIndMouseUp(Form->RightInd, TMouseButton::mbLeft, {}, -25, 5);
    EXPECT_EQ(Form->Editor->Paragraph()->RightIndent(), 23);
    const TRichTextParagraph paragraph = Form->Editor->Document().Paragraphs.at(0);
    // The document holds twips, 20 to a point, so 23 points are 460. It also turns the indents
    // round: the left one is absolute, 45 - 72 = -27 points, and the first line is counted from
    // it, 72 points to the right.
    EXPECT_EQ(paragraph.RightIndent, 460);
    EXPECT_EQ(paragraph.LeftIndent, -27 * 20);
    EXPECT_EQ(paragraph.FirstIndent, 72 * 20);
}

TEST_F(RichEditorFixture, SelectingFormattedTextSetsTheButtonsWithoutChangingTheText)
{
    Form->Editor->SetRichText("{\\rtf1 normale {\\b\\i grassetto}\\par\\pard\\qr{\\pntext x}{\\*\\pn\\pnlvlblt} destra\\par}");
    // Taken before any selection, as the measure for the last checks: pressing a button down to
    // show a format must not apply that format to the text.
    const QByteArray before = Form->Editor->RichText();
    // "normale " takes positions 0 to 7, so 9 lies inside the bold and italic word.
    Select(9, 3);
    EXPECT_TRUE(Form->BoldButton->Down());
    EXPECT_TRUE(Form->ItalicButton->Down());
    EXPECT_FALSE(Form->UnderlineButton->Down());
    EXPECT_TRUE(Form->LeftAlign->Down());
    EXPECT_FALSE(Form->BulletsButton->Down());
    Select(20, 2);
    EXPECT_FALSE(Form->BoldButton->Down());
    EXPECT_TRUE(Form->RightAlign->Down());
    EXPECT_FALSE(Form->LeftAlign->Down());
    EXPECT_TRUE(Form->BulletsButton->Down());
    EXPECT_EQ(Form->StatusBar->Panels()->Items(0)->Text(), Format(FRichEditor::LINEA_COLONNA(), {2, 3}));
    EXPECT_EQ(Form->Editor->RichText(), before);
    EXPECT_FALSE(Form->Editor->Modified());
}

TEST_F(RichEditorFixture, TheButtonsFormatTheSelection)
{
    Form->Editor->SetText(QStringLiteral("uno due"));
    Select(0, 3);
    // The clicks go to the Qt buttons themselves, so the button's state and its handler are tested
    // together.
    Form->BoldButton->ButtonWidget()->click();
    Form->UnderlineButton->ButtonWidget()->click();
    Form->CenterAlign->ButtonWidget()->click();
    Form->BulletsButton->ButtonWidget()->click();
    const TRichTextParagraph paragraph = Form->Editor->Document().Paragraphs.at(0);
    // Bold and underline split the paragraph into runs: "uno" becomes the first, and the rest of
    // the text stays plain in the second.
    EXPECT_EQ(paragraph.Runs.at(0).Text, QStringLiteral("uno"));
    EXPECT_TRUE(paragraph.Runs.at(0).Format.Bold);
    EXPECT_TRUE(paragraph.Runs.at(0).Format.Underline);
    EXPECT_FALSE(paragraph.Runs.at(1).Format.Bold);
    // Alignment and bullet belong to the whole paragraph, although just three letters are
    // selected.
    EXPECT_EQ(paragraph.Alignment, TRichTextAlignment::Center);
    EXPECT_TRUE(paragraph.Bullet);
    EXPECT_FALSE(Form->LeftAlign->Down());
    EXPECT_TRUE(Form->Editor->Modified());
    EXPECT_EQ(Form->StatusBar->Panels()->Items(1)->Text(), FRichEditor::MODIFICATO());

    // Changing the text of the size box is enough to apply it to the selection. Sizes are stored
    // in half-points, so 18 becomes 36.
    Form->FontSize->SetText(QStringLiteral("18"));
    EXPECT_EQ(Form->Editor->Document().Paragraphs.at(0).Runs.at(0).Format.HalfPoints, 36);
}

TEST_F(RichEditorFixture, AFixtureFileReadWrittenAndReadAgainIsUnchanged)
{
    EXPECT_FALSE(Form->Editor->Modified()) << "an untouched text holds no changes";
    Form->FormResize(nullptr);
    EXPECT_FALSE(Form->Editor->Modified());
    SaveBytesToFile(Path("tabella.rtf"), Fixture());
    Answers.Files = {Path("tabella.rtf")};
    Form->FileOpen(nullptr);
    EXPECT_EQ(Form->FileName(), Path("tabella.rtf"));
    const TRichTextDocument read = Form->Editor->Document();
    // The editor's document is compared with what the parser makes of the same bytes, so loading
    // it into the editor and taking it out again may lose nothing.
    EXPECT_EQ(read, ReadRichText(Fixture()));

    Answers.Files = {Path("copia.rtf")};
    Form->FileSaveAs(nullptr);
    // A second form reads the copy, so that nothing kept in the first one can hide a loss in the
    // file.
    auto other = std::unique_ptr<TfmRichEditor>(NewForm<TfmRichEditor>(nullptr));
    ASSERT_FALSE(other->Editor->Modified()) << "a new editor holds no changes";
    Answers.Files = {Path("copia.rtf")};
    other->FileOpen(nullptr);
    EXPECT_EQ(other->Editor->Document(), read);
    // The copy has to match the writer's own output for the document. It is not compared with the
    // sample's bytes, which may spell the same document differently.
    EXPECT_EQ(LoadBytesFromFile(Path("copia.rtf")), WriteRichText(read));
}

TEST_F(RichEditorFixture, ABrokenFileChangesNeitherTextNorName)
{
    Form->Editor->SetText(QStringLiteral("resta"));
    // Two groups are opened and neither is closed.
    SaveBytesToFile(Path("rotto.rtf"), "{\\rtf1 {\\b aperto");
    Answers.Files = {Path("rotto.rtf")};
    try {
        Form->FileOpen(nullptr);
        ADD_FAILURE() << "a broken file opens";
    } catch (const ERichTextError& e) {
        EXPECT_TRUE(e.Message().contains(Path("rotto.rtf")));
        // The text is 17 bytes long, so byte 18 is the place just past its end, where a closing
        // brace was still awaited.
        EXPECT_TRUE(e.Message().contains(QLatin1String("byte 18")));
    }
    EXPECT_EQ(Form->Editor->Lines()->Text(), QStringLiteral("resta\r\n"));
    EXPECT_EQ(Form->FileName(), FRichEditor::DEFAULTFILENAME());
}

TEST_F(RichEditorFixture, StringsLoadAsRichTextOrPlainText)
{
    TStringList lines;
    lines.Add(QStringLiteral("# Tabella **ORDINI**"));
    lines.Add(QStringLiteral("perché {\\b no}"));
    // The first line does not begin as rich text, so the whole list is taken as plain text and the
    // braces in the second line stay as typed.
    LoadRichEditFromStrings(&lines, Form->Editor);
    EXPECT_EQ(Form->Editor->Lines()->Get(1), QStringLiteral("perché {\\b no}"));

    lines.Clear();
    lines.Add(QStringLiteral("{\\rtf1 {\\b perch\\'e9} \u00e8"));
    lines.Add(QStringLiteral("}"));
    // The lines are read as one text: the group opened in the first line is closed in the second.
    // An escaped é and a plain è both have to survive.
    LoadRichEditFromStrings(&lines, Form->Editor);
    const TRichTextParagraph paragraph = Form->Editor->Document().Paragraphs.at(0);
    EXPECT_EQ(paragraph.Text(), QStringLiteral("perché è"));
    EXPECT_TRUE(paragraph.Runs.at(0).Format.Bold);
}

TEST_F(RichEditorFixture, ContentEditingReturnsRichTextOnSaveOnly)
{
    for (bool save : {true, false}) {
        QString text = QStringLiteral("{\\rtf1 {\\b campo}}");
        // Queued before the call below, which returns only once the form is closed. The captures
        // by reference hold because that call ends before `text` and `save` go out of scope.
        QTimer::singleShot(0, [&] {
            TfmRichEditor* shown = nullptr;
            // The form under test is made inside EditRichTextContent, so it has to be looked up
            // among the application's components. The fixture's own form was created without an
            // owner.
            for (int i = 0; i < Application->ComponentCount(); ++i)
                if (auto* form = dynamic_cast<TfmRichEditor*>(Application->Components(i)))
                    shown = form;
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->Caption(), QStringLiteral("Descrizione"));
            EXPECT_EQ(shown->SaveDialog->Filter, QStringLiteral("RTF|*.rtf"));
            EXPECT_TRUE(shown->SaveDialog->Options.Contains(TOpenOption::ofNoReadOnlyReturn));
            EXPECT_TRUE(shown->Editor->Document().Paragraphs.at(0).Runs.at(0).Format.Bold);
            // Position 5 is the end of "campo"; text typed there takes on the bold of the run
            // before it.
            shown->Editor->SetSelStart(5);
            QTest::keyClicks(shown->Editor->RichWidget(), QStringLiteral(" mio"));
            // Answers the question about unsaved changes if closing asks it. An answer nobody used
            // is dropped by the Reset at the end of the round.
            TDialogTestHook::QueueAnswers({mrNo});
            (save ? shown->btGetContent : shown->btClose)->ButtonWidget()->click();
        });
        const bool result = EditRichTextContent(text, QStringLiteral("Descrizione"), QStringLiteral("RTF|*.rtf"),
                                                TOpenOptions{}, TOpenOptions{TOpenOption::ofNoReadOnlyReturn});
        EXPECT_EQ(result, save);
        if (save) {
            const TRichTextParagraph paragraph = ReadRichText(text.toLatin1()).Paragraphs.at(0);
            EXPECT_EQ(paragraph.Text(), QStringLiteral("campo mio"));
            EXPECT_TRUE(paragraph.Runs.at(0).Format.Bold);
        } else {
            EXPECT_EQ(text, QStringLiteral("{\\rtf1 {\\b campo}}"));
        }
        TDialogTestHook::Reset();
    }
}

TEST_F(RichEditorFixture, BrokenRichTextIsRefusedBeforeAnythingShows)
{
    QString text = QStringLiteral("{\\rtf1 {\\b aperto");
    // No callback is queued to close a form, so the text has to be refused before a modal loop
    // starts, or this call would not return.
    EXPECT_THROW(EditRichTextContent(text, QStringLiteral("Descrizione"), QString(), {}, {}), ERichTextError);
    EXPECT_EQ(text, QStringLiteral("{\\rtf1 {\\b aperto"));
    for (int i = 0; i < Application->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TfmRichEditor*>(Application->Components(i)), nullptr) << "the form is freed";
}

TEST_F(RichEditorFixture, FileModeOnlyOpensTheCommandLineFileAndNewAsksFirst)
{
    SaveBytesToFile(Path("riga.rtf"), "{\\rtf1 dal comando}");
    // While content is being edited the command line file is ignored; the same call opens it once
    // the mode is off.
    Form->SetContendEditing(true);
    Form->Editor->SetText(QStringLiteral("contenuto"));
    Form->OpenCommandLineFile(Path("riga.rtf"));
    EXPECT_EQ(Form->Editor->Lines()->Get(0), QStringLiteral("contenuto"));
    Form->SetContendEditing(false);
    Form->OpenCommandLineFile(Path("riga.rtf"));
    EXPECT_EQ(Form->Editor->Lines()->Get(0), QStringLiteral("dal comando"));

    Form->Editor->SetModified(true);
    TDialogTestHook::QueueAnswers({mrCancel});
    // Cancel comes out as EAbort, which stops FileNew before it clears the text.
    EXPECT_THROW(Form->FileNew(nullptr), EAbort);
    EXPECT_EQ(Form->Editor->Lines()->Get(0), QStringLiteral("dal comando"));
    EXPECT_EQ(TDialogTestHook::Recorded().size(), 1);
}

TEST_F(RichEditorFixture, PrintsUnderItsFileName)
{
    Form->Editor->SetRichText(Fixture());
    // Just the name is set and no such file is written; it has to turn up as the title of the
    // print job.
    Form->SetFileName(QStringLiteral("ORDINI.rtf"));
    // The printer object is shared by the whole process, so the file name is cleared again after
    // printing.
    Printer()->OutputFileName = Path("stampa.pdf");
    Form->FilePrint(nullptr);
    Printer()->OutputFileName.clear();
    const auto pdf = Poppler::Document::load(Path("stampa.pdf"));
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("ORDINI.rtf"));
    const QString text = pdf->page(0)->text(QRectF());
    EXPECT_TRUE(text.contains(QStringLiteral("Tabella ORDINI"))) << text.toStdString();
}

} // namespace
