/*
 * Runs the data-aware controls against a small in-memory data set and checks what they show, when
 * a change reaches the field and what remains after a refusal. Make creates a control by class
 * name and ties it to the shared source and a field. Focus and Leave then drive the controls that
 * hold their change back until they lose the focus, while check boxes and radio groups write on
 * the click. Hooks answer the file dialogs and questions, so no test waits for a user. Some tests
 * also save the data set and load it into a second one to confirm the stored value.
 */
#include "FTextEditor.h"
#include "PzXDBCtrls2.h"

#include "PzCommonMessages.h"
#include "PzLibMessages.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Forms.h"
#include "Reflection.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray ReadAll(const QString& name)
{
    // EXPECT is used because ASSERT needs a function returning void. A failed open is recorded as
    // a failure and the result is empty.
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Opening with WriteOnly truncates the file, so one name can serve several cases, and without text
// mode the bytes are written unchanged. A failed ASSERT leaves only this helper; the calling test
// goes on.
void WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(bytes);
}

// File dialogs answer with the queued names (none cancels) and count how
// often they were asked.
class FileAnswers
{
public:
    FileAnswers()
    {
        // The hook captures this object, so it must be removed before the object dies, which the
        // destructor does.
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            // Save dialogs pass this cast as well: the save tests read the extension and filter
            // that are recorded here.
            auto* file = dynamic_cast<TOpenDialog*>(&dialog);
            if (!file)
                return false;
            // Counted before an answer is chosen, so Asked == 0 proves that no file dialog was
            // opened, not just that none was accepted.
            ++Asked;
            LastDefaultExt = file->DefaultExt;
            LastFilter = file->Filter;
            // Names are used up from the front, one for each dialog. An empty queue gives an empty
            // name, which is returned as a cancel.
            const QString name = Files.isEmpty() ? QString() : Files.takeFirst();
            file->FileName = name;
            return !name.isEmpty();
        });
    }
    ~FileAnswers() { TCommonDialog::SetTestHook(nullptr); }
    QStringList Files;
    int Asked = 0;
    QString LastDefaultExt;
    QString LastFilter;
};

class DBControlsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The field definitions must be complete before CreateDataSet builds the data set from
        // them. The one record is posted, so tests start in browse state with CODE 2, NOTES old,
        // FLAG false and KIND T.
        Data.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10, false);
        Data.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo, 0, false);
        Data.FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftBoolean, 0, false);
        Data.FieldDefs().Add(QStringLiteral("KIND"), TFieldType::ftString, 10, false);
        Data.CreateDataSet();
        Data.Append();
        Data.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("2"));
        Data.FieldByName(QStringLiteral("NOTES"))->SetAsString(QStringLiteral("old"));
        Data.FieldByName(QStringLiteral("FLAG"))->SetAsBoolean(false);
        Data.FieldByName(QStringLiteral("KIND"))->SetAsString(QStringLiteral("T"));
        Data.Post();
        Source.SetDataSet(&Data);
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 500, 400);
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(300, 360, 100, 23);
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        // Exceptions raised while a control handles a click arrive here instead of in the test
        // body, so tests check Errors to see a refusal.
        Application->OnException = [this](TObject*, const Exception& e) { Errors << e.Message(); };
    }
    // The handler captures the fixture, so it is taken off before the fixture is destroyed.
    void TearDown() override { Application->OnException = nullptr; }
    // Creates the control through its registered class name, with the form as owner, so tests do
    // not delete the result. The source is set before the field. An empty field name leaves the
    // control unbound, which lets a test fill its lists before binding it.
    template <class T>
    T* Make(const char* className, const char* field, int top, int height = 23)
    {
        auto* control = dynamic_cast<T*>(FindClass(QString::fromLatin1(className))->CreateWith<TComponent*>(Form.get()));
        EXPECT_NE(control, nullptr) << className;
        control->SetParent(Form.get());
        control->SetBounds(80, top, 180, height);
        control->SetDataSource(&Source);
        control->SetDataField(QString::fromLatin1(field));
        return control;
    }
    // Visits Other first, so the control gets a focus-in even when it was focused already. Events
    // are processed after each step to let pending focus handling finish.
    void Focus(TControl* control)
    {
        Other->SetFocus();
        QCoreApplication::processEvents();
        control->SetFocus();
        QCoreApplication::processEvents();
    }
    void Leave()
    {
        Other->SetFocus();
        QCoreApplication::processEvents();
    }
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    TField* F(const char* name) { return Data.FieldByName(QString::fromLatin1(name)); }
    // Changes the field from the data side, as a control would see it after a change made
    // elsewhere, and leaves the data set in browse state.
    void SetCode(const QString& value)
    {
        Data.Edit();
        F("CODE")->SetAsString(value);
        Data.Post();
    }
    // Saves the data set to an XML packet and reads it back into `out`.
    void Reopen(TClientDataSet& out)
    {
        Data.SaveToFile(Path("data.xml"));
        out.LoadFromFile(Path("data.xml"));
    }

    // Members are destroyed in reverse order, so the form and its controls go first, then the
    // source and the data set they refer to, and the directory with the saved files last.
    QTemporaryDir Dir;
    TClientDataSet Data;
    TDataSource Source;
    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
    QStringList Errors;
};

TEST_F(DBControlsFixture, TheComboShowsItemsAndStoresValues)
{
    // Bound to no field at first: the items and values are filled in before SetDataField, so the
    // first display already has both lists to search.
    auto* combo = Make<TPzXDBComboBox>("TPzXDBComboBox", "", 20);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->Items()->SetText(QStringLiteral("One\nTwo\nThree"));
    combo->Values()->SetText(QStringLiteral("1\n2"));
    combo->SetDataField(QStringLiteral("CODE"));
    ASSERT_NE(combo->BoundLabel(), nullptr);

    struct Case
    {
        const char* stored;
        const char* shown;
    };
    // "two" is not among the values: the case-insensitive search of the shown
    // items finds Two. An unknown value is shown as it is where the style
    // allows a free text, else nothing is chosen.
    for (const Case& c : {Case{"2", "Two"}, Case{"two", "Two"}, Case{"1", "One"}, Case{"3", ""}}) {
        // Stored 2 is the second value, so the second item, Two, is shown. Stored 3 matches
        // neither a value nor an item and leaves the drop-down list without a choice.
        SetCode(QString::fromLatin1(c.stored));
        EXPECT_EQ(combo->ComboText(), QString::fromLatin1(c.shown)) << c.stored;
    }
    combo->SetStyle(TComboBoxStyle::csDropDown);
    SetCode(QStringLiteral("3"));
    EXPECT_EQ(combo->ComboText(), QStringLiteral("3"));
    combo->SetStyle(TComboBoxStyle::csDropDownList);

    // Choosing One stores 1; an item without a value stores its own text.
    for (const auto& [index, stored] : {std::pair{0, "1"}, std::pair{2, "Three"}}) {
        Focus(combo);
        // Setting the index from code does not emit activated, the signal that stands for a choice
        // by the user, so it is emitted by hand on the next line.
        combo->ComboWidget()->setCurrentIndex(index);
        emit combo->ComboWidget()->activated(index);
        // The choice opens the record for editing at once, but the value is checked only after
        // Leave, when the combo has written it to the field.
        EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
        Leave();
        EXPECT_EQ(F("CODE")->AsString(), QString::fromLatin1(stored));
        Data.Post();
    }
    EXPECT_FALSE(combo->IsEmpty());
    // A second data set filled from the file shows that the value was really stored and does not
    // just sit in the control or in Data.
    TClientDataSet back;
    Reopen(back);
    EXPECT_EQ(back.FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("Three"));
}

TEST_F(DBControlsFixture, LeavingAComboThatCannotEditShowsTheFieldAgain)
{
    auto* combo = Make<TPzXDBComboBox>("TPzXDBComboBox", "", 20);
    combo->Items()->SetText(QStringLiteral("One\nTwo"));
    combo->Values()->SetText(QStringLiteral("1\n2"));
    combo->SetDataField(QStringLiteral("CODE"));
    EXPECT_EQ(combo->ComboText(), QStringLiteral("Two"));
    // With AutoEdit off a control cannot put the data set into edit state by itself, so the combo
    // has no way to store the text it is given below.
    Source.SetAutoEdit(false);
    Focus(combo);
    // A text put in while the record cannot be edited does not stay.
    combo->SetText(QStringLiteral("One"));
    Leave();
    EXPECT_EQ(combo->ComboText(), QStringLiteral("Two"));
    EXPECT_EQ(F("CODE")->AsString(), QStringLiteral("2"));
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
}

TEST_F(DBControlsFixture, TheMemoLoadsAndSavesTextFiles)
{
    FileAnswers answers;
    auto* memo = Make<TPzXDBMemo>("TPzXDBMemo", "NOTES", 20, 80);
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("old"));
    // The menu offers the four operations in order.
    ASSERT_NE(memo->EditorPopUpMenu(), nullptr);
    // The memo uses its own editor menu as its context menu without being told to, so clicking an
    // item of PopupMenu runs the memo's operation.
    ASSERT_EQ(memo->PopupMenu(), memo->EditorPopUpMenu());
    const QStringList captions{PzCommonMessages::LOAD_FROM_FILE(), PzCommonMessages::SAVE_TO_FILE(),
                               PzCommonMessages::SHOW_CONTENT(), PzCommonMessages::DELETE_CONTENT()};
    ASSERT_EQ(memo->PopupMenu()->Items()->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memo->PopupMenu()->Items()->Items(i)->Caption(), captions.at(i));

    // A byte-order mark is skipped; bytes that are not UTF-8 are Windows-1252.
    struct Case
    {
        // In the second case E9 is followed by a blank instead of a continuation byte, so the
        // bytes are not valid UTF-8; read as Windows-1252, E9 is é and 80 is the euro sign. The
        // third case shows that CR LF is kept as it is.
        QByteArray bytes;
        QString text;
    };
    const QString accented = QStringLiteral("perch\u00e9 \u20ac");
    for (const Case& c : {Case{QByteArray("\xEF\xBB\xBF") + accented.toUtf8(), accented},
                          Case{QByteArray("perch\xE9 \x80"), accented},
                          Case{QByteArray("a\r\nb"), QStringLiteral("a\r\nb")}}) {
        WriteAll(Path("in.txt"), c.bytes);
        // The name must be queued before the click, because the dialog asks for it while the click
        // is being handled. Item 0 is the load operation.
        answers.Files << Path("in.txt");
        memo->PopupMenu()->Items()->Items(0)->Click();
        EXPECT_EQ(F("NOTES")->AsString(), c.text);
        EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
        // Drops the loaded text, so the next case, and the cancelled dialog after the loop, start
        // from "old" again.
        Data.Cancel();
    }
    // Cancelling the dialog changes nothing.
    memo->LoadFromFile();
    EXPECT_EQ(F("NOTES")->AsString(), QStringLiteral("old"));
    Data.Cancel();

    // Saving writes the shown text, UTF-8 without a mark, before it is posted.
    Focus(memo);
    // The caret stands at the start after focusing, so the x goes in front and the text becomes
    // xold.
    QTest::keyClicks(memo->MemoWidget(), QStringLiteral("x"));
    memo->Lines()->Add(QStringLiteral("\u00e8"));
    // The memo holds its text back until it loses the focus. The field still has the old value
    // here, so the file checked below can only come from the control.
    EXPECT_EQ(F("NOTES")->AsString(), QStringLiteral("old"));
    answers.Files << Path("out.txt");
    memo->SaveToFile();
    EXPECT_EQ(answers.LastDefaultExt, QStringLiteral(".txt"));
    EXPECT_EQ(answers.LastFilter, PzCommonMessages::TEXT_FILTER() + u'|' + PzCommonMessages::ALL_FILES_FILTER());
    const QByteArray saved = ReadAll(Path("out.txt"));
    EXPECT_FALSE(saved.startsWith("\xEF\xBB\xBF"));
    // The file ends with a line break after the last line, while the posted field checked further
    // down does not. Carriage returns are removed so that the comparison does not depend on the
    // kind of line break written.
    EXPECT_EQ(QString::fromUtf8(saved).remove(u'\r'), QStringLiteral("xold\n\u00e8\n"));
    // The handler chooses the default extension from the field: NOTES gives .notes in place of
    // .txt.
    memo->OnGetTextFileExt = [](TField* field) { return QStringLiteral(".") + field->FieldName().toLower(); };
    answers.Files << Path("out2.txt");
    memo->SaveToFile();
    EXPECT_EQ(answers.LastDefaultExt, QStringLiteral(".notes"));
    // Leaving moves the memo's text into the field, so that Post stores it.
    Leave();
    Data.Post();
    TClientDataSet back;
    Reopen(back);
    EXPECT_EQ(back.FieldByName(QStringLiteral("NOTES"))->AsString(), QStringLiteral("xold\n\u00e8"));

    // Deleting clears the control.
    Data.Edit();
    memo->DeleteContent();
    // Checks the control alone; the Cancel that follows restores the record.
    EXPECT_TRUE(memo->Text().isEmpty());
    Data.Cancel();
}

TEST_F(DBControlsFixture, LoadingRefusesBeforeAnyDialog)
{
    FileAnswers answers;
    auto* memo = Make<TPzXDBMemo>("TPzXDBMemo", "NOTES", 20, 80);
    // This name would be handed out if a dialog did open. It stays in the queue through both
    // refusals.
    answers.Files << Path("never.txt");
    memo->SetReadOnly(true);
    // Caught by hand instead of with EXPECT_THROW because the message tells the two refusals
    // apart, and both use the same exception class. FAIL covers the case where nothing is raised.
    try {
        memo->LoadFromFile();
        FAIL() << "read-only memo loaded";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), PzLibMessages::ERR_READONLY_FIELD());
    }
    // Read-only is lifted first, so the second refusal can come only from the missing edit state.
    memo->SetReadOnly(false);
    Source.SetAutoEdit(false);
    try {
        memo->LoadFromFile();
        FAIL() << "memo loaded without edit state";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), PzLibMessages::ERR_NO_EDITING_DATASET());
    }
    EXPECT_EQ(answers.Asked, 0);
    // A file that cannot be read leaves the field alone.
    Source.SetAutoEdit(true);
    // Assigns the whole list instead of appending: never.txt is still queued and would be answered
    // first.
    answers.Files = {Path("missing.txt")};
    EXPECT_THROW(memo->LoadFromFile(), EFOpenError);
    EXPECT_EQ(F("NOTES")->AsString(), QStringLiteral("old"));
}

TEST_F(DBControlsFixture, TheLabelGrowsToItsTextAndTheListShowsTheField)
{
    // Created 5 high, too low for its text, so the expected height below is reached only if the
    // label grows by itself.
    auto* label = Make<TPzXDBLabel>("TPzXDBLabel", "KIND", 20, 5);
    label->Font()->SetName(QStringLiteral("DejaVu Sans"));
    label->Font()->SetSize(8);
    EXPECT_EQ(label->Caption(), QStringLiteral("T"));
    // The height starts at 0 and is computed for the same font as the label's. One unit above the
    // text and six below give the 7 added in the check: a text 13 high needs a label of 20.
    QRect r(0, 0, 100, 0);
    CalcCaptionRect(r, QStringLiteral("T"), label->Font());
    // Client top 1, bottom of the text + 6.
    EXPECT_EQ(label->Height(), r.height() + 7);
    EXPECT_EQ(label->ClientRect(), QRect(1, 1, label->Width() - 2, label->Height() - 2));
    label->SetAutoHeight(false);
    label->SetBounds(label->Left(), label->Top(), label->Width(), 50);
    // A larger font would need more room, but with AutoHeight off the height that was set stays.
    label->Font()->SetSize(12);
    EXPECT_EQ(label->Height(), 50);

    auto* list = Make<TPzXDBListBox>("TPzXDBListBox", "KIND", 100, 80);
    list->Items()->SetText(QStringLiteral("S\nT\nU"));
    // The list was bound before it had items. An edit that is cancelled at once makes it read the
    // field again, and T is now found at index 1.
    Data.Edit();
    Data.Cancel();
    EXPECT_EQ(list->ItemIndex(), 1);
    Focus(list);
    // Changing the row is enough to start editing here; unlike the combo, no signal has to be
    // emitted by hand.
    list->ListWidget()->setCurrentRow(2);
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    Leave();
    EXPECT_EQ(F("KIND")->AsString(), QStringLiteral("U"));
    // The label is bound to the same field, so it follows the value that the list wrote on
    // leaving.
    EXPECT_EQ(label->Caption(), QStringLiteral("U"));
}

TEST_F(DBControlsFixture, ACheckBoxClickWritesTheFieldAtOnce)
{
    auto* check = Make<TPzXDBCheckBox>("TPzXDBCheckBox", "FLAG", 20);
    EXPECT_TRUE(check->ImmediateUpdate());
    EXPECT_TRUE(check->Transparent());
    EXPECT_FALSE(check->Checked());
    // The focus is not moved between this click and the check of the field, so the write cannot
    // come from leaving the control.
    check->CheckWidget()->click();
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    EXPECT_TRUE(F("FLAG")->AsBoolean());
    Data.Post();
    TClientDataSet back;
    Reopen(back);
    EXPECT_TRUE(back.FieldByName(QStringLiteral("FLAG"))->AsBoolean());

    // A field that refuses the value: the box shows the old one again.
    F("FLAG")->OnValidate = [](TField*) { throw EDatabaseError(QStringLiteral("refused")); };
    // The click asks for false and the validator raises. Exactly one error is reported, and both
    // the field and the box stay true.
    check->CheckWidget()->click();
    EXPECT_EQ(Errors, QStringList{QStringLiteral("refused")});
    EXPECT_TRUE(F("FLAG")->AsBoolean());
    EXPECT_TRUE(check->Checked());
    F("FLAG")->OnValidate = nullptr;
    Data.Cancel();

    // A left caption that grows keeps the right edge in place.
    check->SetAlignment(TAlignment::taLeftJustify);
    check->SetCaption(QStringLiteral("Flag"));
    // Measured after the first caption has been applied. When the longer one widens the box, Left
    // must fall by the same amount for this sum to stay equal.
    const int right = check->Left() + check->Width();
    const int height = check->Height();
    check->SetCaption(QStringLiteral("A much longer flag caption"));
    EXPECT_EQ(check->Left() + check->Width(), right);
    EXPECT_EQ(check->Height(), height);
}

TEST_F(DBControlsFixture, ACheckBoxShowsUnknownOnlyForARecordWithoutValue)
{
    auto* check = Make<TPzXDBCheckBox>("TPzXDBCheckBox", "KIND", 20);
    // KIND holds text, so the box needs the strings that stand for its two states. The stored T
    // matches the first and shows as checked.
    check->SetValueChecked(QStringLiteral("T"));
    check->SetValueUnchecked(QStringLiteral("F"));
    EXPECT_EQ(check->State(), TCheckBoxState::cbChecked);
    // A record whose value is missing: neither checked nor unchecked.
    Data.Edit();
    // Clear leaves the field without a value, which matches neither of the two strings.
    F("KIND")->Clear();
    Data.Post();
    EXPECT_EQ(check->State(), TCheckBoxState::cbGrayed);
    // No record at all (an empty page): nothing to show, unchecked.
    Data.Delete();
    ASSERT_TRUE(Data.IsEmpty());
    EXPECT_EQ(check->State(), TCheckBoxState::cbUnchecked);
    // A new record on the empty set has no value yet.
    Data.Append();
    EXPECT_EQ(check->State(), TCheckBoxState::cbGrayed);
    // Cancel discards the appended record, so the set is empty again and the gray state goes away
    // with the record.
    Data.Cancel();
    EXPECT_EQ(check->State(), TCheckBoxState::cbUnchecked);
}

TEST_F(DBControlsFixture, ARadioClickWritesTheFieldAtOnceAndFailureRestores)
{
    auto* group = Make<TPzXDBRadioGroup>("TPzXDBRadioGroup", "KIND", 20, 100);
    // The third item has no entry in Values, so choosing it stores its caption, Other.
    group->Items()->SetText(QStringLiteral("Table\nView\nOther"));
    group->Values()->SetText(QStringLiteral("T\nV"));
    EXPECT_EQ(group->ItemIndex(), 0);
    group->Buttons(1)->click();
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    EXPECT_EQ(F("KIND")->AsString(), QStringLiteral("V"));
    group->Buttons(2)->click();
    EXPECT_EQ(F("KIND")->AsString(), QStringLiteral("Other"));
    Data.Post();

    // While this runs, the field already reports the new value, so the handler can refuse T alone.
    // Putting back Other does not trip it, and Errors holds a single entry.
    F("KIND")->OnValidate = [](TField* f) {
        if (f->AsString() == QLatin1String("T"))
            throw EDatabaseError(QStringLiteral("refused"));
    };
    group->Buttons(0)->click();
    EXPECT_EQ(Errors, QStringList{QStringLiteral("refused")});
    EXPECT_EQ(F("KIND")->AsString(), QStringLiteral("Other"));
    // The group returns to the button that matches the kept field value; otherwise Table would
    // look chosen while the field says Other.
    EXPECT_EQ(group->ItemIndex(), 2);
    F("KIND")->OnValidate = nullptr;
    Data.Cancel();
}

TEST_F(DBControlsFixture, TheRichEditKeepsItsRichTextThroughFieldAndFile)
{
    FileAnswers answers;
    auto* rich = Make<TPzXDBRichEdit>("TPzXDBRichEdit", "NOTES", 20, 120);
    EXPECT_EQ(rich->ScrollBars(), TScrollStyle::ssBoth);
    EXPECT_EQ(rich->DialogFilters(), PzCommonMessages::RTF_FILTER() + u'|' + PzCommonMessages::ALL_FILES_FILTER());
    ASSERT_NE(rich->EditorPopUpMenu(), nullptr);
    EXPECT_EQ(rich->EditorPopUpMenu()->Items()->Count(), 4);
    // A field that is no rich text shows as plain text.
    EXPECT_EQ(rich->Lines()->Get(0), QStringLiteral("old"));

    // Blanks and line breaks under formatting are empty.
    const QString blank = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b   \\par  \\par}");
    Data.Edit();
    F("NOTES")->SetAsString(blank);
    // Emptiness is judged by the visible content: the stored markup is not an empty string, but it
    // shows only blanks and line breaks.
    EXPECT_TRUE(rich->IsEmpty());
    EXPECT_FALSE(F("NOTES")->AsString().isEmpty());
    const QString bold = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b bold\\b0\\par}");
    F("NOTES")->SetAsString(bold);
    EXPECT_FALSE(rich->IsEmpty());
    Data.Post();

    // Saving writes the rich text; loading it back gives the same content.
    answers.Files << Path("out.rtf");
    rich->SaveToFile();
    EXPECT_EQ(answers.LastDefaultExt, QStringLiteral(".rtf"));
    const QByteArray saved = ReadAll(Path("out.rtf"));
    EXPECT_TRUE(saved.startsWith("{\\rtf")) << saved.toStdString();
    EXPECT_EQ(saved, rich->RichText());
    // Kept so that the content after reloading can be compared with what was shown before.
    const QString shown = rich->RichTextString();
    Data.Edit();
    // Replaces the content first; without this, a load that did nothing would pass the comparison.
    F("NOTES")->SetAsString(QStringLiteral("gone"));
    answers.Files << Path("out.rtf");
    rich->LoadFromFile();
    EXPECT_EQ(rich->RichTextString(), shown);
    EXPECT_EQ(rich->Lines()->Get(0), QStringLiteral("plain bold"));
    Data.Post();
}

TEST_F(DBControlsFixture, TheLookupComboShowsTheListAndStoresTheKey)
{
    TClientDataSet kinds;
    kinds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftString, 5, false);
    kinds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20, false);
    kinds.CreateDataSet();
    for (const auto& [id, name] : {std::pair{"T", "Table"}, std::pair{"V", "View"}, std::pair{"P", "Procedure"}}) {
        kinds.Append();
        kinds.FieldByName(QStringLiteral("ID"))->SetAsString(QString::fromLatin1(id));
        kinds.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
        kinds.Post();
    }
    // Stops on the middle record, V. Filling the list has to walk through the records, and a
    // position that was not restored would show as another ID.
    kinds.First();
    kinds.Next();
    TDataSource kindSource;
    kindSource.SetDataSet(&kinds);
    auto* combo = Make<TPzXDBLookupComboBox>("TPzXDBLookupComboBox", "KIND", 20);
    EXPECT_EQ(combo->DropDownRows(), 15);
    // The source is set last, so the key and list fields are known when the list is read. KIND is
    // T, which then shows as Table.
    combo->Lookup()->SetKeyField(QStringLiteral("ID"));
    combo->Lookup()->SetListField(QStringLiteral("NAME"));
    combo->Lookup()->SetListSource(&kindSource);
    // Reading the list keeps the list's current record.
    EXPECT_EQ(kinds.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("V"));
    EXPECT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(combo->Text(), QStringLiteral("Table"));
    Focus(combo);
    // Items follow the order of the records, so index 2 is Procedure and its key P is what the
    // field receives.
    combo->ComboWidget()->setCurrentIndex(2);
    emit combo->ComboWidget()->activated(2);
    Leave();
    EXPECT_EQ(F("KIND")->AsString(), QStringLiteral("P"));
    EXPECT_FALSE(combo->IsEmpty());
    Data.Post();
    // Cutting the link empties the list. It also releases kindSource, a local that is destroyed
    // before the form and its combo.
    combo->Lookup()->SetListSource(nullptr);
    EXPECT_EQ(combo->Items()->Count(), 0);
}

TEST_F(DBControlsFixture, TheImageShowsDecodablePicturesOnly)
{
    TClientDataSet pictures;
    pictures.FieldDefs().Add(QStringLiteral("PIC"), TFieldType::ftBlob, 0, false);
    pictures.CreateDataSet();
    TDataSource pictureSource;
    pictureSource.SetDataSet(&pictures);
    auto* image = Make<TPzXDBImage>("TPzXDBImage", "", 20, 80);
    EXPECT_TRUE(image->Stretch());
    image->SetDataSource(&pictureSource);
    image->SetDataField(QStringLiteral("PIC"));
    // The size of 4 by 3 is unequal on purpose of the check below: swapped sides or a placeholder
    // of another size would not match.
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    pictures.Append();
    pictures.FieldByName(QStringLiteral("PIC"))->SetAsBytes(png);
    EXPECT_EQ(image->Image().size(), QSize(4, 3));
    // The first 20 bytes hold the PNG signature and only the beginning of the header chunk, so
    // nothing can be decoded and the picture must become null instead of keeping the earlier one.
    pictures.FieldByName(QStringLiteral("PIC"))->SetAsBytes(png.left(20));
    EXPECT_TRUE(image->Image().isNull());
    pictures.Cancel();
    // The local source and data set are destroyed before the form that owns the image, so the link
    // is cut first.
    image->SetDataSource(nullptr);
}

TEST_F(DBControlsFixture, TheNavigatorAppendsAndTakesTheSecondImageSet)
{
    auto* nav = dynamic_cast<TPzXDBNavigator*>(FindClass(QStringLiteral("TPzXDBNavigator"))->CreateWith<TComponent*>(Form.get()));
    ASSERT_NE(nav, nullptr);
    nav->SetParent(Form.get());
    nav->SetBounds(20, 20, 300, 25);
    nav->SetDataSource(&Source);
    EXPECT_EQ(nav->ButtonsStyle(), TButtonsStyle::bsDefault);
    QList<QImage> defaults;
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i) {
        defaults << nav->Glyph(TNavigateBtn(i));
        EXPECT_EQ(defaults.last().size(), QSize(32, 16)) << i;
    }
    nav->SetButtonsStyle(TButtonsStyle::bsLinux);
    EXPECT_EQ(nav->ButtonsStyle(), TButtonsStyle::bsLinux);
    // The second set differs for the buttons before nbApplyUpdates; from that button on, the
    // glyphs must equal the default ones.
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i)
        EXPECT_EQ(nav->Glyph(TNavigateBtn(i)) == defaults.at(i), i >= int(TNavigateBtn::nbApplyUpdates)) << i;
    EXPECT_EQ(TPzXDBNavigator::GlyphResourceName(TButtonsStyle::bsDefault, TNavigateBtn::nbApplyUpdates),
              QStringLiteral("dbn_APPLYUPDATES"));

    QStringList events;
    nav->BeforeAction = [&](TObject*, TNavigateBtn b) { events << QStringLiteral("before %1").arg(int(b)); };
    nav->OnNavClick = [&](TObject*, TNavigateBtn b) { events << QStringLiteral("click %1").arg(int(b)); };
    // At the first record: no moves back.
    Data.First();
    EXPECT_FALSE(nav->GetButton(TNavigateBtn::nbFirst)->isEnabled());
    EXPECT_FALSE(nav->GetButton(TNavigateBtn::nbPost)->isEnabled());
    EXPECT_TRUE(nav->GetButton(TNavigateBtn::nbInsert)->isEnabled());

    // Append mode adds the record at the end.
    nav->SetInsertMode(TNavInsMode::imAppend);
    // Adds a second record and returns to the first. With a single record, inserting before the
    // current one and appending would be harder to tell apart.
    Data.Append();
    F("CODE")->SetAsString(QStringLiteral("9"));
    Data.Post();
    Data.First();
    nav->GetButton(TNavigateBtn::nbInsert)->click();
    // nbInsert has the ordinal 4. BeforeAction fires ahead of the click event.
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 4"), QStringLiteral("click 4")}));
    EXPECT_EQ(Data.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(nav->GetButton(TNavigateBtn::nbPost)->isEnabled());
    F("CODE")->SetAsString(QStringLiteral("last"));
    nav->GetButton(TNavigateBtn::nbPost)->click();
    Data.Last();
    // The new record is found at the very end although the first one was current at the click. The
    // count is the original record, the 9 and this one.
    EXPECT_EQ(F("CODE")->AsString(), QStringLiteral("last"));
    EXPECT_EQ(Data.RecordCount(), 3);

    // On a closed data source only the click event fires.
    events.clear();
    Data.Close();
    // Called directly instead of through the button, so it runs whether or not the button is
    // enabled. With the data set closed, BeforeAction stays silent.
    nav->BtnClick(TNavigateBtn::nbInsert);
    EXPECT_EQ(events, QStringList{QStringLiteral("click 4")});
}

TEST_F(DBControlsFixture, ControlsForgetASourceThatIsFreed)
{
    // Both sources live on the heap so that they can be freed while the controls still exist.
    auto source = std::make_unique<TDataSource>();
    source->SetDataSet(&Data);
    auto list = std::make_unique<TDataSource>();
    list->SetDataSet(&Data);
    QList<TComponent*> made;
    for (const char* name : {"TPzXDBComboBox", "TPzXDBListBox", "TPzXDBMemo", "TPzXDBRichEdit", "TPzXDBLabel",
                             "TPzXDBImage", "TPzXDBCheckBox", "TPzXDBRadioGroup", "TPzXDBLookupListBox",
                             "TPzXDBLookupComboBox", "TPzXDBNavigator", "TPzXDbImageLink"}) {
        auto* c = dynamic_cast<TComponent*>(FindClass(QString::fromLatin1(name))->CreateWith<TComponent*>(Form.get()));
        ASSERT_NE(c, nullptr) << name;
        // The properties are reached by name, so one loop can serve classes that are handled here
        // only as TComponent. ListSource is set just where it is published.
        SetObjectProp(*c, QStringLiteral("DataSource"), source.get());
        if (IsPublishedProp(c, QStringLiteral("ListSource")))
            SetObjectProp(*c, QStringLiteral("ListSource"), list.get());
        EXPECT_EQ(GetObjectProp(*c, QStringLiteral("DataSource")), source.get()) << name;
        made << c;
    }
    // From here on a control that kept its pointer would return the address of a freed source;
    // each one has to report null instead.
    source.reset();
    list.reset();
    for (TComponent* c : made) {
        EXPECT_EQ(GetObjectProp(*c, QStringLiteral("DataSource")), nullptr);
        if (IsPublishedProp(c, QStringLiteral("ListSource"))) {
            EXPECT_EQ(GetObjectProp(*c, QStringLiteral("ListSource")), nullptr);
        }
    }
}

TEST_F(DBControlsFixture, ShowingTheMemoContentWritesTheEditedTextOnlyWhenSaved)
{
    auto* memo = Make<TPzXDBMemo>("TPzXDBMemo", "NOTES", 20, 80);
    F("NOTES")->SetDisplayLabel(QStringLiteral("Note"));
    // The discarding pass comes first, because the saving pass leaves the record in edit state
    // with the new text.
    for (const bool save : {false, true}) {
        QString caption;
        // Scheduled before the double click, which returns only after the editor is closed. The
        // callback runs inside the editor's event loop, fills in the text and presses the button
        // that ends it.
        QTimer::singleShot(0, [&] {
            TfmTextEditor* shown = nullptr;
            // The test has no pointer to the editor, so it searches the components owned by
            // Application for a form of that type.
            for (int i = 0; i < Application->ComponentCount(); ++i)
                if (auto* form = dynamic_cast<TfmTextEditor*>(Application->Components(i)))
                    shown = form;
            ASSERT_NE(shown, nullptr);
            caption = shown->Caption();
            shown->Editor->SetText(QStringLiteral("edited"));
            // Marks the text as changed by hand, since it was set from code. The queued mrNo
            // answers a question about the changes when the editor is closed.
            shown->Editor->SetModified(true);
            TDialogTestHook::QueueAnswers({mrNo});
            (save ? shown->btGetContent : shown->btClose)->ButtonWidget()->click();
        });
        // A double click shows the content.
        memo->OnDblClick(memo);
        EXPECT_EQ(caption, QStringLiteral("Note"));
        if (save) {
            EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
            EXPECT_EQ(F("NOTES")->AsString().trimmed(), QStringLiteral("edited"));
        } else {
            EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
            EXPECT_EQ(F("NOTES")->AsString(), QStringLiteral("old"));
        }
        // Clears any answer left unused, so that it cannot reach the next pass or another test.
        TDialogTestHook::Reset();
    }
    Data.Cancel();
}

} // namespace
