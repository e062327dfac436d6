/*
 * Tests the plain text editor form TfmTextEditor: saving and opening, questions about unsaved
 * changes, content editing, dropped files, font size and printing. File dialogs are answered by a
 * hook from a list of names, and questions from a queue in TDialogTestHook; with nothing queued
 * the real message box appears and has to be pressed from a timer. Answers must therefore be in
 * place before the call that asks. Results are read from the memo, the form's file name and the
 * bytes on disk.
 */
#include "FTextEditor.h"

#include "Printers.h"

#include "FileUtils.h"
#include "Format.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <memory>

namespace {

// Runs `step` once the next modal loop waits for input.
void WhenModal(std::function<void(QWidget*)> step)
{
    // The callback is moved into the timer's lambda because this function returns long before it
    // runs. The modal widget is looked up when the timer fires, as it does not exist yet now.
    QTimer::singleShot(0, [step = std::move(step)] { step(QApplication::activeModalWidget()); });
}

// Presses the button of that caption in the message box being shown.
void PressInMessageBox(QWidget* modal, const QString& caption)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    // Captions can hold a mnemonic mark, as in "&Cancel". It is removed from a copy, so the button
    // itself is not changed.
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove(QLatin1Char('&')) == caption) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// The file dialogs answer through the test hook: the next `FileName`, or a
// cancel when it is empty.
class TDialogAnswers
{
public:
    TDialogAnswers()
    {
        // Dialogs of all kinds are counted, which lets a test show that none was opened. The hook
        // captures this object, so the destructor takes it away.
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            ++Calls;
            if (auto* file = dynamic_cast<TOpenDialog*>(&dialog)) {
                // Both cases cancel, but an empty name is used up while an empty list stays as it
                // is. A list of an empty name and a file thus cancels the first dialog and answers
                // the second.
                if (Files.isEmpty() || Files.first().isEmpty()) {
                    if (!Files.isEmpty())
                        Files.removeFirst();
                    return false;
                }
                file->FileName = Files.takeFirst();
                // Stands for the user ticking the read-only box, so it is set on the dialog before
                // it reports acceptance.
                if (ReadOnly)
                    file->Options.Include(TOpenOption::ofReadOnly);
                return true;
            }
            // Any dialog without a file name, such as the print dialog, ends here.
            return Accept;
        });
        TDialogTestHook::Reset();
    }
    ~TDialogAnswers()
    {
        TCommonDialog::SetTestHook(nullptr);
        TDialogTestHook::Reset();
    }
    QStringList Files;
    bool ReadOnly = false;
    bool Accept = true;
    int Calls = 0;
};

class TextEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The form is not shown here; tests that need it on screen call Show themselves.
        Form.reset(NewForm<TfmTextEditor>(nullptr));
    }
    QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    void Type(const QString& text)
    {
        // Text is added at the end wherever the cursor was, so a second call continues the first.
        Form->Editor->MemoWidget()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Form->Editor->MemoWidget(), text);
    }

    QTemporaryDir Dir;
    // Declared before Form and so destroyed after it, which keeps the hook in place while the form
    // goes away.
    TDialogAnswers Answers;
    std::unique_ptr<TfmTextEditor> Form;
};

TEST_F(TextEditorFixture, ANewTextIsSavedThroughTheDialogAndAnOpenedFileWithout)
{
    Form->Show();
    EXPECT_FALSE(Form->Editor->Modified()) << "an untouched text holds no changes";
    Form->FormResize(nullptr);
    EXPECT_FALSE(Form->Editor->Modified());
    EXPECT_EQ(Form->FileName(), FTextEditor::DEFAULTFILENAME());
    Type(QStringLiteral("prima riga"));
    EXPECT_EQ(Form->StatusBar->Panels()->Items(1)->Text(), FTextEditor::MODIFICATO());
    Answers.Files = {Path("nuovo.txt")};
    // The text still has its default name, so a plain save has to ask where to write.
    Form->FileSave(nullptr);
    EXPECT_EQ(Answers.Calls, 1);
    EXPECT_EQ(Form->FileName(), Path("nuovo.txt"));
    EXPECT_TRUE(Form->Caption().startsWith(QStringLiteral("nuovo.txt - ")));
    // The last line is written with a line break although none was typed.
    EXPECT_EQ(LoadBytesFromFile(Path("nuovo.txt")), QByteArray("prima riga\r\n"));
    EXPECT_TRUE(Form->StatusBar->Panels()->Items(1)->Text().isEmpty());

    Type(QStringLiteral(" e basta"));
    Form->FileSave(nullptr);
    EXPECT_EQ(Answers.Calls, 1) << "an opened file is written without a dialog";
    EXPECT_EQ(LoadBytesFromFile(Path("nuovo.txt")), QByteArray("prima riga e basta\r\n"));

    auto other = std::unique_ptr<TfmTextEditor>(NewForm<TfmTextEditor>(nullptr));
    Answers.Files = {Path("nuovo.txt")};
    other->FileOpen(nullptr);
    EXPECT_EQ(other->Editor->Lines()->Text(), QStringLiteral("prima riga e basta\r\n"));
    EXPECT_EQ(other->FileName(), Path("nuovo.txt"));
    EXPECT_FALSE(other->Editor->Modified());
}

TEST_F(TextEditorFixture, SavingAsOverAnExistingFileAsksFirst)
{
    SaveBytesToFile(Path("esiste.txt"), "vecchio\r\n");
    Form->Editor->SetText(QStringLiteral("nuovo"));
    // Yes has to come last, because it overwrites the file that the No and Cancel rounds expect to
    // find unchanged.
    for (TModalResult answer : {mrNo, mrCancel, mrYes}) {
        TDialogTestHook::QueueAnswers({answer});
        Answers.Files = {Path("esiste.txt")};
        Form->FileSaveAs(nullptr);
        EXPECT_EQ(LoadBytesFromFile(Path("esiste.txt")),
                  answer == mrYes ? QByteArray("nuovo\r\n") : QByteArray("vecchio\r\n"));
    }
    EXPECT_EQ(Form->FileName(), Path("esiste.txt"));
}

TEST_F(TextEditorFixture, UnsavedChangesAreAskedForBeforeNewAndOpen)
{
    SaveBytesToFile(Path("altro.txt"), "altro\r\n");
    struct TCase
    {
        TModalResult Answer;
        QStringList SaveAs; // the save dialog's answer after Yes
        bool Replaced;
        bool Saved;
    };
    const TCase cases[] = {
        {mrNo, {}, true, false},
        {mrCancel, {}, false, false},
        {mrYes, {Path("salvato.txt")}, true, true},
        // Yes with the save dialog cancelled keeps the text: nothing is lost.
        {mrYes, {QString()}, false, false},
    };
    // Each answer is tried with New and with Open, since both may throw the text away.
    for (bool open : {false, true})
        for (const TCase& c : cases) {
            // Every round starts from the same state: no saved file, the default name and a
            // changed text. The default name is what makes Yes open the save dialog.
            QFile::remove(Path("salvato.txt"));
            Form->SetFileName(FTextEditor::DEFAULTFILENAME());
            Form->Editor->SetText(QStringLiteral("da non perdere"));
            Form->Editor->SetModified(true);
            TDialogTestHook::Reset();
            TDialogTestHook::QueueAnswers({c.Answer});
            // The names are used in the order the dialogs appear, first the save dialog after Yes,
            // then the open dialog. A name left over after a cancel is replaced in the next round.
            Answers.Files = c.SaveAs;
            if (open)
                Answers.Files.append(Path("altro.txt"));
            auto run = [&] { open ? Form->FileOpen(nullptr) : Form->FileNew(nullptr); };
            if (c.Replaced)
                run();
            else
                EXPECT_THROW(run(), EAbort);
            // Fatal on failure, since the next check reads the first record.
            ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
            EXPECT_EQ(TDialogTestHook::Recorded().at(0).Text.toStdString(),
                      Format(FTextEditor::SALVARE_MODIFICHE(), {FTextEditor::DEFAULTFILENAME()}).toStdString());
            // A kept or opened text reads back with a line break after its last line, while New
            // leaves nothing at all.
            const QString expected = !c.Replaced ? QStringLiteral("da non perdere\r\n")
                                     : open      ? QStringLiteral("altro\r\n")
                                                 : QString();
            EXPECT_EQ(Form->Editor->Lines()->Text(), expected) << open << " " << c.Answer;
            EXPECT_EQ(FileExists(Path("salvato.txt")), c.Saved) << open << " " << c.Answer;
        }
}

TEST_F(TextEditorFixture, TheRealQuestionKeepsTheFormOpenOnCancel)
{
    Form->Show();
    Form->Editor->SetText(QStringLiteral("testo"));
    Form->Editor->SetModified(true);
    // No answer is queued here, so the form shows its real message box, and the timer presses the
    // button while the box blocks the call below.
    WhenModal([](QWidget* modal) { PressInMessageBox(modal, QStringLiteral("Cancel")); });
    // Starts as true so that the false checked below can only come from the handler.
    bool canClose = true;
    Form->FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    WhenModal([](QWidget* modal) { PressInMessageBox(modal, QStringLiteral("No")); });
    canClose = true;
    Form->FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
}

TEST_F(TextEditorFixture, ContentEditingHandsTheTextBackOnSaveOnly)
{
    struct TCase
    {
        bool Save;
        bool Result;
        QString Text;
    };
    // Saving returns the memo's text, with a line break added at the end. Closing leaves the
    // caller's string untouched, and so without that break.
    for (const TCase& c : {TCase{true, true, QStringLiteral("riga uno\r\nriga due e tre\r\n")},
                           TCase{false, false, QStringLiteral("riga uno\r\nriga due")}}) {
        QString text = QStringLiteral("riga uno\r\nriga due");
        TFont font;
        font.SetName(QStringLiteral("Courier New"));
        TfmTextEditor* shown = nullptr;
        // The lambda looks for the form itself and does not use the modal widget it is given,
        // because EditTextContent creates the form and hands out no pointer to it.
        WhenModal([&](QWidget*) {
            for (int i = 0; i < Application->ComponentCount(); ++i)
                if (auto* form = dynamic_cast<TfmTextEditor*>(Application->Components(i)))
                    shown = form;
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->paBottom->Visible());
            EXPECT_EQ(shown->Caption(), QStringLiteral("Campo Note"));
            EXPECT_EQ(shown->Editor->Font()->Name(), QStringLiteral("Courier New"));
            EXPECT_EQ(shown->OpenDialog->Filter, QStringLiteral("Note|*.note"));
            EXPECT_TRUE(shown->SaveDialog->Options.Contains(TOpenOption::ofOverwritePrompt))
                << "empty options leave the dialog's own";
            shown->Editor->MemoWidget()->moveCursor(QTextCursor::End);
            QTest::keyClicks(shown->Editor->MemoWidget(), QStringLiteral(" e tre"));
            // Meets the question about unsaved changes, which the typing above may raise on
            // closing. The Reset after each round removes it if it was not used.
            TDialogTestHook::QueueAnswers({mrNo});
            (c.Save ? shown->btGetContent : shown->btClose)->ButtonWidget()->click();
        });
        EXPECT_EQ(EditTextContent(text, &font, QStringLiteral("Campo Note"), QStringLiteral("Note|*.note"),
                                  TOpenOptions{TOpenOption::ofFileMustExist}, TOpenOptions{}),
                  c.Result);
        EXPECT_EQ(text, c.Text);
        TDialogTestHook::Reset();
    }
}

TEST_F(TextEditorFixture, TheCommandLineFileIsOpenedInFileModeOnly)
{
    SaveBytesToFile(Path("riga.txt"), "dal comando\r\n");
    // Content editing shuts out the command line file, as replacing the text would lose what the
    // caller passed in.
    Form->SetContendEditing(true);
    Form->Editor->SetText(QStringLiteral("contenuto"));
    Form->OpenCommandLineFile(Path("riga.txt"));
    EXPECT_EQ(Form->Editor->Lines()->Text(), QStringLiteral("contenuto\r\n"));
    Form->SetContendEditing(false);
    // The mode now allows a file, so just the path being a folder can keep the text as it was.
    Form->OpenCommandLineFile(Dir.path());
    EXPECT_EQ(Form->Editor->Lines()->Text(), QStringLiteral("contenuto\r\n")) << "a folder is no file";
    Form->OpenCommandLineFile(Path("riga.txt"));
    EXPECT_EQ(Form->Editor->Lines()->Text(), QStringLiteral("dal comando\r\n"));
}

TEST_F(TextEditorFixture, ADroppedFileIsTheFirstLocalOneAndAsksAboutChangesFirst)
{
    SaveBytesToFile(Path("trascinato.txt"), "trascinato\r\n");
    Form->Show();
    Form->Editor->SetText(QStringLiteral("modificato"));
    Form->Editor->SetModified(true);
    // The text counts as changed, so the drop raises the question; No lets the file replace it.
    TDialogTestHook::QueueAnswers({mrNo});
    QMimeData data;
    // The web address comes first and has to be passed over. The third entry names a file that was
    // not written, and taking the last local one would pick it.
    data.setUrls({QUrl(QStringLiteral("http://example.invalid/a.txt")), QUrl::fromLocalFile(Path("trascinato.txt")),
                  QUrl::fromLocalFile(Path("missing.txt"))});
    // A scroll area receives its drag and drop events through the viewport, not through the outer
    // widget.
    QWidget* viewport = Form->Editor->MemoWidget()->viewport();
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event goes first, as in a real drag: a target has to accept it before a drop can
    // follow.
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_EQ(Form->FileName(), Path("trascinato.txt"));
    EXPECT_EQ(Form->Editor->Lines()->Text(), QStringLiteral("trascinato\r\n"));
}

TEST_F(TextEditorFixture, FontSizeSpinsDownToSixAndAReadOnlyOpeningDisablesSaving)
{
    struct TCase
    {
        const char* Start;
        bool Up;
        const char* Result;
    };
    // Six is the floor going down, yet a smaller size typed by hand can still be raised: 5 goes up
    // to 6.
    for (const TCase& c : {TCase{"10", false, "9"}, TCase{"6", false, "6"}, TCase{"10", true, "11"},
                           TCase{"5", true, "6"}}) {
        Form->FontSize->SetText(QLatin1String(c.Start));
        c.Up ? Form->SpinButton1->UpButton()->click() : Form->SpinButton1->DownButton()->click();
        EXPECT_EQ(Form->FontSize->Text(), QLatin1String(c.Result)) << c.Start;
        // The editor's font has to follow the box, not just the number shown in it.
        EXPECT_EQ(Form->Editor->Font()->Size(), QString::fromLatin1(c.Result).toInt());
    }

    SaveBytesToFile(Path("sola.txt"), "sola lettura\r\n");
    Answers.Files = {Path("sola.txt")};
    // Makes the hook tick the read-only box for the opening below; the file itself is an ordinary
    // writable one.
    Answers.ReadOnly = true;
    Form->FileOpen(nullptr);
    Form->Show();
    // Called by hand because the test runs no event loop in which the actions would be refreshed.
    Form->UpdateActions();
    EXPECT_TRUE(Form->Editor->ReadOnly());
    EXPECT_FALSE(Form->FileSaveCmd->Enabled());
    EXPECT_FALSE(Form->FileSaveAsCmd->Enabled());
    EXPECT_FALSE(Form->EditPasteCmd->Enabled());
}

TEST_F(TextEditorFixture, PrintsEveryLineIntoAPdf)
{
    Form->Editor->SetText(QStringLiteral("Tabella ORDINI\r\nCampo CODICE\r\n"));
    // The printer is shared by all tests, so its output name is set for this print alone and
    // cleared right after.
    Printer()->OutputFileName = Path("stampa.pdf");
    Form->FilePrint(nullptr);
    Printer()->OutputFileName.clear();
    const auto pdf = Poppler::Document::load(Path("stampa.pdf"));
    ASSERT_NE(pdf, nullptr);
    // Checked before page 0 is read, since a document without pages has none to give.
    ASSERT_GE(pdf->numPages(), 1);
    const QString text = pdf->page(0)->text(QRectF());
    EXPECT_TRUE(text.contains(QStringLiteral("Tabella ORDINI"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Campo CODICE"))) << text.toStdString();
}

} // namespace
