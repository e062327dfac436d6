#include "VclTestSupport.h"

#include "ClientDataSet.h"
#include "DBGrids.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

// The record grid's in-place cell editor, driven by the keys and clicks a
// user gives: a grid of its own on a form, over three records of a client
// data set (ID, NAME "Row<ID>", AMOUNT 10 x ID; an AMOUNT below zero is
// refused by the field), with a plain edit beside it to take the focus.

namespace {

enum Columns { ColId = 0, ColName = 1, ColAmount = 2 };

class EditorFixture
{
public:
    explicit EditorFixture(const TDBGridOptions& options = DefaultOptions())
    {
        Data = std::make_unique<TClientDataSet>();
        Data->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Data->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Data->FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
        Data->CreateDataSet();
        for (int i = 1; i <= 3; ++i)
            Data->AppendRecord({Variant(i), Variant(QStringLiteral("Row%1").arg(i)), Variant(10.0 * i)});
        Data->First();
        Data->FieldByName(QStringLiteral("AMOUNT"))->OnValidate = [](TField* field) {
            if (field->AsFloat() < 0)
                throw EDatabaseError(QStringLiteral("The amount must not be negative"));
        };
        Source = std::make_unique<TDataSource>();
        Source->SetDataSet(Data.get());
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 600, 300);
        Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 400, 200);
        Grid->SetOptions(options);
        Grid->SetDataSource(Source.get());
        Grid->OnEnter() = [this](TObject*) { ++Enters; };
        Grid->OnExit() = [this](TObject*) { ++Exits; };
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(420, 10, 100, 21);
        ActivateForm(Form.get());
        Grid->SetFocus();
        QCoreApplication::processEvents();
    }
    ~EditorFixture()
    {
        Form.reset();
        Source.reset();
    }
    static TDBGridOptions DefaultOptions()
    {
        return {TDBGridOption::dgEditing,  TDBGridOption::dgTitles,      TDBGridOption::dgIndicator,
                TDBGridOption::dgColLines, TDBGridOption::dgRowLines,    TDBGridOption::dgTabs,
                TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit};
    }
    // Keys go where the focus is: the grid, or its editor once open.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void Type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QString Name() const { return Data->FieldByName(QStringLiteral("NAME"))->AsString(); }
    double Amount() const { return Data->FieldByName(QStringLiteral("AMOUNT"))->AsFloat(); }
    QLineEdit* Line() const
    {
        QWidget* editor = Grid->InplaceEditor();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(editor);
    }

    std::unique_ptr<TClientDataSet> Data;
    std::unique_ptr<TDataSource> Source;
    std::unique_ptr<TForm> Form;
    TDBGrid* Grid = nullptr;
    TEdit* Other = nullptr;
    int Enters = 0;
    int Exits = 0;
};

TDBGridOptions With(TDBGridOptions options, TDBGridOption option)
{
    options.Include(option);
    return options;
}

TDBGridOptions Without(TDBGridOptions options, TDBGridOption option)
{
    options.Exclude(option);
    return options;
}

} // namespace

TEST(LeftOutPiecesGridEditor, EnterOpensTheEditorAndWritesTheCellWhichIsPostedOnLeavingTheRow)
{
    EditorFixture f;
    ASSERT_TRUE(f.Grid->Focused());
    EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
    f.Grid->SetSelectedIndex(ColName);

    f.Key(Qt::Key_Return);
    ASSERT_NE(f.Line(), nullptr);
    EXPECT_TRUE(f.Grid->EditorMode());
    EXPECT_EQ(f.Line()->text(), QStringLiteral("Row1"));
    EXPECT_EQ(f.Line()->selectedText(), QStringLiteral("Row1"));
    EXPECT_TRUE(f.Line()->hasFocus());
    EXPECT_EQ(f.Grid->InplaceEditor()->geometry(), f.Grid->CellRect(f.Grid->Col(), f.Grid->Row()));

    f.Type(QStringLiteral("Neri"));
    EXPECT_EQ(f.Grid->EditorText(), QStringLiteral("Neri"));
    EXPECT_TRUE(f.Grid->EditorModified());
    EXPECT_EQ(f.Data->State(), TDataSetState::dsEdit);
    EXPECT_EQ(f.Name(), QStringLiteral("Row1")); // not yet in the field

    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(f.Grid->Focused());
    EXPECT_EQ(f.Name(), QStringLiteral("Neri"));
    EXPECT_EQ(f.Data->State(), TDataSetState::dsEdit); // the record is posted when left

    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(f.Data->RecNo(), 2);
    f.Key(Qt::Key_Up);
    EXPECT_EQ(f.Name(), QStringLiteral("Neri"));
}

// A key typed on the grid opens the editor with that key in place of the
// text; Tab writes the cell and takes the editor to the next one.
TEST(LeftOutPiecesGridEditor, TypingOpensTheEditorAndTabMovesItToTheNextCell)
{
    EditorFixture f;
    f.Grid->SetSelectedIndex(ColName);
    f.Type(QStringLiteral("Zed"));
    ASSERT_NE(f.Line(), nullptr);
    EXPECT_EQ(f.Line()->text(), QStringLiteral("Zed"));

    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.Grid->SelectedIndex(), int(ColAmount));
    EXPECT_EQ(f.Name(), QStringLiteral("Zed"));
    ASSERT_NE(f.Line(), nullptr);
    EXPECT_EQ(f.Line()->text(), QStringLiteral("10"));
    EXPECT_EQ(f.Line()->selectedText(), QStringLiteral("10"));
    EXPECT_EQ(f.Grid->InplaceEditor()->geometry(), f.Grid->CellRect(f.Grid->Col(), f.Grid->Row()));

    f.Type(QStringLiteral("12.5"));
    f.Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(f.Grid->SelectedIndex(), int(ColName));
    EXPECT_DOUBLE_EQ(f.Amount(), 12.5);
    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
    f.Key(Qt::Key_Up);
    EXPECT_EQ(f.Name(), QStringLiteral("Zed"));
    EXPECT_DOUBLE_EQ(f.Amount(), 12.5);

    // A character the field does not take opens nothing and writes nothing.
    f.Key(Qt::Key_Escape);
    f.Grid->SetSelectedIndex(ColAmount);
    f.Type(QStringLiteral("x"));
    EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
}

// Esc takes back the cell's typed text; on an unchanged cell it takes back
// the record's changes.
TEST(LeftOutPiecesGridEditor, EscTakesBackTheCellAndThenTheRecord)
{
    EditorFixture f;
    f.Grid->SetSelectedIndex(ColName);
    f.Key(Qt::Key_Return);
    f.Type(QStringLiteral("Neri"));
    f.Key(Qt::Key_Escape);
    EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
    EXPECT_FALSE(f.Grid->EditorModified());
    EXPECT_EQ(f.Name(), QStringLiteral("Row1"));
    EXPECT_EQ(f.Data->State(), TDataSetState::dsEdit);
    f.Key(Qt::Key_Escape);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);

    f.Key(Qt::Key_Return);
    f.Type(QStringLiteral("Neri"));
    f.Key(Qt::Key_Return); // written into the field
    EXPECT_EQ(f.Name(), QStringLiteral("Neri"));
    f.Key(Qt::Key_Escape);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(f.Name(), QStringLiteral("Row1"));
}

// Whichever way the user leaves a cell the field refuses, the refusal is
// reported once, the grid stays on the cell and the editor keeps the typed
// text; a good value then goes through.
TEST(LeftOutPiecesGridEditor, ARefusedValueIsReportedAndTheCellKeepsTheTypedText)
{
    struct Case
    {
        const char* leave;
        std::function<void(EditorFixture&)> action;
    };
    const Case cases[] = {
        {"Enter", [](EditorFixture&) { EditorFixture::Key(Qt::Key_Return); }},
        {"Tab", [](EditorFixture&) { EditorFixture::Key(Qt::Key_Tab, Qt::ShiftModifier); }},
        {"Down", [](EditorFixture&) { EditorFixture::Key(Qt::Key_Down); }},
        {"Up on the second row", [](EditorFixture&) { EditorFixture::Key(Qt::Key_Up); }},
        {"another control", [](EditorFixture& f) {
             f.Other->SetFocus();
             QCoreApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        EditorFixture f;
        const bool second = QString::fromLatin1(c.leave).contains(QStringLiteral("second"));
        if (second)
            f.Data->Next();
        TCapturedErrors errors;
        f.Grid->SetSelectedIndex(ColAmount);
        f.Key(Qt::Key_Return);
        f.Type(QStringLiteral("-5"));
        c.action(f);
        ASSERT_EQ(errors.Messages.size(), 1) << errors.Messages.join(u'|').toStdString();
        EXPECT_TRUE(errors.Messages[0].contains(QStringLiteral("The amount must not be negative")))
            << errors.Messages[0].toStdString();
        EXPECT_EQ(f.Data->RecNo(), second ? 2 : 1);
        EXPECT_EQ(f.Grid->SelectedIndex(), int(ColAmount));
        EXPECT_TRUE(f.Grid->EditorModified());
        EXPECT_EQ(f.Grid->EditorText(), QStringLiteral("-5"));
        EXPECT_DOUBLE_EQ(f.Amount(), second ? 20.0 : 10.0);

        // Back in the cell, a good value is written and posted.
        if (!f.Line()->hasFocus()) {
            f.Grid->SetFocus();
            QCoreApplication::processEvents();
        }
        ASSERT_NE(f.Line(), nullptr);
        EXPECT_EQ(f.Line()->text(), QStringLiteral("-5"));
        f.Line()->selectAll();
        f.Type(QStringLiteral("7"));
        f.Key(Qt::Key_Down);
        EXPECT_EQ(errors.Messages.size(), 1);
        EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
        f.Key(Qt::Key_Up);
        EXPECT_DOUBLE_EQ(f.Amount(), 7.0);
    }
}

// A post the data set refuses is reported, the record stays in edit mode
// and the grid goes to the column of the field the data set names.
TEST(LeftOutPiecesGridEditor, APostTheDataSetRefusesKeepsTheRecordAndSelectsTheField)
{
    EditorFixture f;
    f.Data->BeforePost = [](TDataSet* ds) {
        TField* name = ds->FieldByName(QStringLiteral("NAME"));
        if (name->AsString().isEmpty()) {
            name->FocusControl();
            throw EDatabaseError(QStringLiteral("A name is needed"));
        }
    };
    TCapturedErrors errors;
    f.Grid->SetSelectedIndex(ColName);
    f.Key(Qt::Key_Return);
    f.Key(Qt::Key_Backspace);
    EXPECT_EQ(f.Grid->EditorText(), QString());
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.Grid->SelectedIndex(), int(ColAmount));
    f.Key(Qt::Key_Down);
    ASSERT_EQ(errors.Messages.size(), 1) << errors.Messages.join(u'|').toStdString();
    EXPECT_TRUE(errors.Messages[0].contains(QStringLiteral("A name is needed"))) << errors.Messages[0].toStdString();
    EXPECT_EQ(f.Data->RecNo(), 1);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsEdit);
    EXPECT_EQ(f.Grid->SelectedIndex(), int(ColName));
    ASSERT_NE(f.Line(), nullptr);
    EXPECT_EQ(f.Line()->text(), QString());
    EXPECT_TRUE(f.Line()->hasFocus());
    f.Type(QStringLiteral("Neri"));
    f.Key(Qt::Key_Down);
    EXPECT_EQ(errors.Messages.size(), 1);
    EXPECT_EQ(f.Data->RecNo(), 2);
    f.Key(Qt::Key_Up);
    EXPECT_EQ(f.Name(), QStringLiteral("Neri"));
}

// Without dgAlwaysShowEditor Left, Right, Home and End move the caret in the
// editor; with it they leave the editor at the ends of its text, and the
// editor is open whenever the grid has the focus.
TEST(LeftOutPiecesGridEditor, CaretKeysLeaveTheEditorOnlyWhenItIsAlwaysShown)
{
    struct Case
    {
        bool always;
        int caret; // -1: all selected
        Qt::Key key;
        int column;
    };
    const Case cases[] = {
        {false, -1, Qt::Key_Right, ColName}, {false, 4, Qt::Key_Right, ColName}, {false, 0, Qt::Key_Left, ColName},
        {false, 2, Qt::Key_End, ColName},    {true, -1, Qt::Key_Right, ColAmount}, {true, 4, Qt::Key_Right, ColAmount},
        {true, 2, Qt::Key_Right, ColName},   {true, 0, Qt::Key_Left, ColId},       {true, 2, Qt::Key_Left, ColName},
        {true, 2, Qt::Key_End, ColName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "always " << c.always << " caret " << c.caret << " key " << c.key);
        EditorFixture f(c.always ? With(EditorFixture::DefaultOptions(), TDBGridOption::dgAlwaysShowEditor)
                                 : EditorFixture::DefaultOptions());
        f.Grid->SetSelectedIndex(ColName);
        if (!c.always)
            f.Key(Qt::Key_Return);
        ASSERT_NE(f.Line(), nullptr);
        if (c.caret >= 0)
            f.Line()->setCursorPosition(c.caret);
        f.Key(c.key);
        EXPECT_EQ(f.Grid->SelectedIndex(), c.column);
        ASSERT_NE(f.Line(), nullptr);
        EXPECT_TRUE(f.Line()->hasFocus());
        EXPECT_EQ(f.Grid->InplaceEditor()->geometry(), f.Grid->CellRect(f.Grid->Col(), f.Grid->Row()));
    }

    // Always shown: Esc and Enter leave the editor open.
    EditorFixture f(With(EditorFixture::DefaultOptions(), TDBGridOption::dgAlwaysShowEditor));
    ASSERT_NE(f.Line(), nullptr);
    f.Key(Qt::Key_Escape);
    EXPECT_NE(f.Grid->InplaceEditor(), nullptr);
    f.Key(Qt::Key_Return);
    EXPECT_NE(f.Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
}

// A column with a pick list edits in an editable drop-down list of its
// values, as many rows at once as the column says; Up and Down still move
// between records, Alt+Down opens the list.
TEST(LeftOutPiecesGridEditor, APickListColumnEditsInADropDownList)
{
    EditorFixture f;
    f.Grid->Columns()->Items(ColName)->PickList()->SetCommaText(QStringLiteral("Rossi,Bianchi,Verdi"));
    f.Grid->Columns()->Items(ColName)->SetDropDownRows(2);
    f.Grid->SetSelectedIndex(ColId);
    f.Key(Qt::Key_Return);
    EXPECT_NE(qobject_cast<QLineEdit*>(f.Grid->InplaceEditor()), nullptr); // no list: a plain edit
    f.Key(Qt::Key_Tab);
    auto* combo = qobject_cast<QComboBox*>(f.Grid->InplaceEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Bianchi"));
    EXPECT_EQ(combo->maxVisibleItems(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Row1"));
    EXPECT_TRUE(combo->hasFocus());

    f.Key(Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(combo->model()->index(1, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Bianchi"));
    EXPECT_TRUE(f.Grid->EditorModified());
    // The offscreen platform gives the window no activation back after a pop-up.
    ActivateForm(f.Form.get());
    EXPECT_TRUE(combo->hasFocus());
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Name(), QStringLiteral("Bianchi"));

    // A typed value outside the list is taken as well; Down posts it.
    f.Key(Qt::Key_Return);
    ASSERT_NE(f.Line(), nullptr);
    f.Line()->selectAll();
    f.Type(QStringLiteral("Neri"));
    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.Data->RecNo(), 2);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Row2"));
    f.Key(Qt::Key_Up);
    EXPECT_EQ(f.Name(), QStringLiteral("Neri"));
}

// Where the cell may not change, typing changes nothing: the record stays
// as it is and is not put into edit mode.
TEST(LeftOutPiecesGridEditor, CellsThatMayNotChangeTakeNoText)
{
    struct Case
    {
        const char* what;
        std::function<void(EditorFixture&)> setUp;
        bool editorOpens;
    };
    const Case cases[] = {
        {"read-only grid", [](EditorFixture& f) { f.Grid->SetReadOnly(true); }, true},
        {"read-only column", [](EditorFixture& f) { f.Grid->Columns()->Items(ColName)->SetReadOnly(true); }, true},
        {"read-only field", [](EditorFixture& f) { f.Data->FieldByName(QStringLiteral("NAME"))->SetReadOnly(true); },
         true},
        {"no auto-edit", [](EditorFixture& f) { f.Source->SetAutoEdit(false); }, true},
        {"no editing",
         [](EditorFixture& f) { f.Grid->SetOptions(Without(EditorFixture::DefaultOptions(), TDBGridOption::dgEditing)); },
         false},
        {"row select",
         [](EditorFixture& f) { f.Grid->SetOptions(With(EditorFixture::DefaultOptions(), TDBGridOption::dgRowSelect)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFixture f;
        c.setUp(f);
        f.Grid->SetSelectedIndex(ColName);
        f.Type(QStringLiteral("Q"));
        EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
        f.Key(Qt::Key_Return);
        EXPECT_EQ(f.Grid->InplaceEditor() != nullptr, c.editorOpens);
        f.Type(QStringLiteral("Q"));
        f.Key(Qt::Key_Backspace);
        f.Key(Qt::Key_Delete);
        if (f.Line()) {
            EXPECT_EQ(f.Line()->text(), QStringLiteral("Row1"));
        }
        f.Key(Qt::Key_Return);
        EXPECT_EQ(f.Name(), QStringLiteral("Row1"));
        EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
    }
}

// The focus going between the grid and its editor is no exit and no entry;
// leaving the editor for another control is leaving the grid, and writes
// the cell (without posting it).
TEST(LeftOutPiecesGridEditor, TheEditorIsPartOfTheGridForEnterAndExit)
{
    EditorFixture f;
    EXPECT_EQ(f.Enters, 1);
    f.Grid->SetSelectedIndex(ColName);
    f.Key(Qt::Key_Return);
    ASSERT_NE(f.Line(), nullptr);
    f.Key(Qt::Key_Return);
    f.Key(Qt::Key_Return);
    f.Type(QStringLiteral("Neri"));
    EXPECT_EQ(f.Enters, 1);
    EXPECT_EQ(f.Exits, 0);

    f.Other->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Exits, 1);
    EXPECT_EQ(f.Name(), QStringLiteral("Neri"));
    EXPECT_EQ(f.Data->State(), TDataSetState::dsEdit);

    // A click on the selected cell opens the editor; one on another row moves
    // there and posts.
    const QRect cell = f.Grid->CellRect(f.Grid->Col(), f.Grid->Row());
    QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.Enters, 2);
    ASSERT_NE(f.Line(), nullptr);
    EXPECT_TRUE(f.Line()->hasFocus());
    const QRect below = f.Grid->CellRect(f.Grid->Col(), f.Grid->Row() + 1);
    QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, below.center());
    EXPECT_EQ(f.Data->RecNo(), 2);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
    ASSERT_NE(f.Line(), nullptr);
    EXPECT_EQ(f.Line()->text(), QStringLiteral("Row2"));
    EXPECT_EQ(f.Enters, 2);
    EXPECT_EQ(f.Exits, 1);
}
