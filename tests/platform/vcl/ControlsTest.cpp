/*
 * Drives the standard controls from both sides, through their own setters and through the Qt
 * widgets they wrap, and checks that the two agree and that events fire as often as they should.
 * The control tests share a visible 400x300 form that owns and parents what they create. The
 * printer and clipboard tests stand apart and need no form.
 */
#include "VclTestSupport.h"

#include "Clipbrd.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Printers.h"
#include "StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ControlsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
    }
    // Makes the form both owner and parent: as owner it frees the control, as parent it shows it
    // and lays it out.
    template <class C>
    C* Make()
    {
        auto* c = new C(Form.get());
        c->SetParent(Form.get());
        return c;
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(ControlsFixture, EditsReportChangesAndMemoLinesFollowTheText)
{
    auto* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText(QStringLiteral("uno"));
    edit->SetText(QStringLiteral("uno"));
    QTest::keyClicks(edit->Widget(), QStringLiteral("x"));
    // The first SetText counts, the repeat of the same text does not, and the typed character
    // does, which gives 2.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(edit->Modified());
    edit->SetCharCase(TEditCharCase::ecUpperCase);
    // Changing the case setting converts the text already there, not only what is typed later.
    EXPECT_EQ(edit->Text(), QStringLiteral("UNOX"));
    edit->SetMaxLength(3);
    EXPECT_EQ(edit->EditWidget()->maxLength(), 3);

    auto* memo = Make<TMemo>();
    memo->Lines()->Add(QStringLiteral("prima"));
    memo->Lines()->Add(QStringLiteral("seconda"));
    EXPECT_EQ(memo->MemoWidget()->toPlainText(), QStringLiteral("prima\nseconda"));
    memo->MemoWidget()->setPlainText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(memo->Lines()->Count(), 3);
    // Text ends each line with CR LF, the last included, whereas the Qt widget's own text has bare
    // line feeds and none at the end.
    EXPECT_EQ(memo->Text(), QStringLiteral("a\r\nb\r\nc\r\n"));
}

TEST_F(ControlsFixture, ListsCombosChecksAndRadioGroups)
{
    auto* combo = Make<TComboBox>();
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->Items()->SetText(QStringLiteral("rosso\r\nverde\r\nblu\r\n"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), QStringLiteral("blu"));
    // Setting the text of a drop-down list selects the item that matches it, here "verde" at index
    // 1.
    combo->SetText(QStringLiteral("verde"));
    EXPECT_EQ(combo->ItemIndex(), 1);

    auto* list = Make<TListBox>();
    list->Items()->SetText(QStringLiteral("a\r\nb\r\n"));
    int listChanges = 0;
    list->OnChange = [&](TObject*) { ++listChanges; };
    list->ListWidget()->setCurrentRow(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(listChanges, 1);
    list->SetItemIndex(0);
    EXPECT_EQ(listChanges, 1); // set in code: no event

    auto* check = Make<TCheckBox>();
    int clicks = 0;
    check->OnClick = [&](TObject*) { ++clicks; };
    check->CheckWidget()->click();
    EXPECT_TRUE(check->Checked());
    check->SetChecked(false);
    // Unlike the list box above, a check box fires its event for a change made in code too: one
    // from the click, one from SetChecked(false).
    EXPECT_EQ(clicks, 2);
    check->SetAllowGrayed(true);
    check->SetState(TCheckBoxState::cbGrayed);
    EXPECT_EQ(check->State(), TCheckBoxState::cbGrayed);

    auto* group = Make<TRadioGroup>();
    group->SetBounds(0, 0, 200, 100);
    group->Items()->SetText(QStringLiteral("uno\r\ndue\r\ntre\r\n"));
    group->SetItemIndex(1);
    EXPECT_TRUE(group->Buttons(1)->isChecked());
    int groupClicks = 0;
    group->OnClick = [&](TObject*) { ++groupClicks; };
    group->Buttons(2)->click();
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(group->Buttons(1)->isChecked());
    EXPECT_EQ(groupClicks, 1);
}

TEST_F(ControlsFixture, PageControlsCanRefuseAChangeOfPage)
{
    auto* pages = Make<TPageControl>();
    QList<TTabSheet*> sheets;
    for (const char* caption : {"Generale", "Campi", "Indici"}) {
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetPageControl(pages);
        sheet->SetCaption(QString::fromLatin1(caption));
        sheets << sheet;
    }
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->TabWidget()->tabText(1), QStringLiteral("Campi"));
    bool allow = false;
    int changes = 0;
    // The handler answers through its reference argument; copying allow into it lets the test
    // switch from refusing to accepting without a new handler.
    pages->OnChanging = [&](TObject*, bool& a) { a = allow; };
    pages->OnChange = [&](TObject*) { ++changes; };
    pages->TabWidget()->setCurrentIndex(1);
    // A refused change must put the Qt tab widget back as well, so the active page is still the
    // first.
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    allow = true;
    pages->TabWidget()->setCurrentIndex(2);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    // Only the accepted change is reported; the refused one must not reach OnChange.
    EXPECT_EQ(changes, 1);
    // Moves the third sheet to the front, giving Indici, Generale, Campi. The sheets list keeps
    // its creation order, so sheets[1] is still Campi.
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pages->TabWidget()->tabText(0), QStringLiteral("Indici"));
    delete sheets[1];
    // Deleting a sheet must remove it from the page control and from the Qt tab widget, so both
    // counts are checked.
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->TabWidget()->count(), 2);

    // Children of a sheet align inside it.
    auto* panel = new TPanel(Form.get());
    panel->SetParent(sheets[0]);
    panel->SetAlign(TAlign::alClient);
    // The sheet is brought to the front and events are processed before its width is compared, so
    // that pending layout work is done.
    pages->SetActivePage(sheets[0]);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->Width(), sheets[0]->Widget()->width());
}

TEST_F(ControlsFixture, StatusPanelsToolButtonsAndTrackBars)
{
    auto* bar = Make<TToolBar>();
    auto* first = new TToolButton(Form.get());
    first->SetParent(bar);
    auto* separator = new TToolButton(Form.get());
    separator->SetStyle(TToolButtonStyle::tbsSeparator);
    separator->SetParent(bar);
    auto* last = new TToolButton(Form.get());
    last->SetParent(bar);
    EXPECT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->Align(), TAlign::alTop);
    EXPECT_EQ(bar->Width(), Form->ClientWidth());
    // The last button follows one normal button and the separator, which is 8 pixels wide.
    EXPECT_EQ(last->Left(), first->Left() + bar->ButtonWidth() + 8);

    auto* status = Make<TStatusBar>();
    status->Panels()->Add()->SetText(QStringLiteral("Pronto"));
    EXPECT_EQ(status->Align(), TAlign::alBottom);
    // A status bar aligned to the bottom ends exactly where the form's client area does.
    EXPECT_EQ(status->Top() + status->Height(), Form->ClientHeight());

    auto* track = Make<TTrackBar>();
    track->SetMax(20);
    int moves = 0;
    track->OnChange = [&](TObject*) { ++moves; };
    track->SetPosition(30);
    // A position past the maximum is cut to it, 30 to 20, and the move is reported once.
    EXPECT_EQ(track->Position(), 20);
    EXPECT_EQ(moves, 1);
}

TEST(PrinterTest, PrintsIntoAPdfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPrinter printer;
    printer.OutputFileName = dir.filePath(QStringLiteral("stampa.pdf"));
    printer.Title = QStringLiteral("Prova");
    // A new page needs a document in progress, so this throws until BeginDoc() has been called.
    EXPECT_THROW(printer.NewPage(), EInvalidOperation);
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    printer.Canvas()->TextOut(100, 100, QStringLiteral("Pagina uno"));
    printer.NewPage();
    // BeginDoc() opens page 1, so a single NewPage() leads to page 2.
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    // The file is read only after EndDoc() has finished the document; a PDF file starts with these
    // four characters.
    QFile pdf(printer.OutputFileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(4), QByteArray("%PDF"));
}

TEST(ClipboardTest, TextGoesInAndComesBack)
{
    Clipboard()->SetAsText(QStringLiteral("copiato"));
    EXPECT_TRUE(Clipboard()->HasText());
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("copiato"));
    // The clipboard is shared beyond this test, so the text is not left behind.
    Clipboard()->Clear();
}

} // namespace
