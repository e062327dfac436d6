/*
 * Tests an edit that carries a button: the keys that click it, its collapsed form, the masks of
 * its styles, the dialogs and documents it opens, and its data-bound variant. The base fixture
 * shows a form with the edit under test and a second edit that takes the focus away, since dates
 * are checked and rewritten on exit. Dialogs are answered by a test hook, errors from event
 * handling are collected through the application's exception handler, and opened files are noted
 * by a registered opener. These are shared by the whole program, so TearDown puts them back to
 * rest. The derived fixture adds a one-record data set and a bound edit on the same form.
 */
#include "PzXButtonEdit.h"

#include "PzLibVclResources.h"
#include "PzWin32.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Fields.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "DateUtils.h"
#include "PropValues.h"
#include "Reflection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records what reaches the file openers while a test listens.
class TRecordingOpener : public IFileOpener
{
public:
    // Returns false when no test listens, so a registration that outlives its test does not claim
    // files.
    bool OpenFile(QObject*, quintptr, const QString& fileName, TObject*) override
    {
        if (!Listening)
            return false;
        Opened << fileName;
        return true;
    }
    // Static, because the registered object is handed over at once and tests have no pointer to
    // it.
    static inline bool Listening = false;
    static inline QStringList Opened;
};

void InstallRecordingOpener()
{
    // A static local is initialised once, so the opener is registered a single time however many
    // tests call this.
    static const bool installed = [] {
        RegisterFileOpener(std::make_shared<TRecordingOpener>(), false);
        return true;
    }();
    Q_UNUSED(installed);
}

class ButtonEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFormatSettings s = TFormatSettings::Invariant();
        // Day first: "03/04/2025" is the 3rd of April in these tests.
        s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        Settings = std::make_unique<ScopedFormatSettings>(s);
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 240);
        Edit = dynamic_cast<TPzXButtonEdit*>(FindClass(QStringLiteral("TPzXButtonEdit"))->CreateWith<TComponent*>(Form.get()));
        ASSERT_NE(Edit, nullptr);
        Edit->SetParent(Form.get());
        Edit->SetBounds(60, 20, 150, 23);
        // Counts the clicks. Tests that want the built-in dialog or opener clear this handler
        // first.
        Edit->OnButtonEditClick = [this](TObject*) { ++Clicks; };
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(60, 200, 150, 23);
        // Errors raised while events are handled arrive here and not in the test body, so tests
        // look at Errors after Leave().
        Application->OnException = [this](TObject*, const Exception& e) { Errors << e.Message(); };
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must not outlive it.
        Application->OnException = nullptr;
        TCommonDialog::SetTestHook(nullptr);
        TRecordingOpener::Listening = false;
        TRecordingOpener::Opened.clear();
    }
    // Goes through the other edit first, so the control really gains the focus even if it already
    // had it. That matters where entry restores the mask.
    void Enter(TControl* control)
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

    std::unique_ptr<ScopedFormatSettings> Settings;
    std::unique_ptr<TForm> Form;
    TPzXButtonEdit* Edit = nullptr;
    TEdit* Other = nullptr;
    int Clicks = 0;
    QStringList Errors;
};

TEST_F(ButtonEditFixture, TheKeysThatClickTheButton)
{
    struct TCase
    {
        TButtonEditStyle Style;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Clicks;
    };
    // Read by key: of the styles listed, Return clicks only for besEllipsis, F3 clicks for each
    // one tried, and Down needs Alt on a date edit.
    const TCase cases[] = {
        {TButtonEditStyle::besEllipsis, Qt::Key_Return, Qt::NoModifier, 1},
        {TButtonEditStyle::besFind, Qt::Key_Return, Qt::NoModifier, 0},
        {TButtonEditStyle::besDate, Qt::Key_Return, Qt::NoModifier, 0},
        {TButtonEditStyle::besEllipsis, Qt::Key_F3, Qt::NoModifier, 1},
        {TButtonEditStyle::besColor, Qt::Key_F3, Qt::NoModifier, 1},
        // The shortcut's modifiers are not compared.
        {TButtonEditStyle::besFile, Qt::Key_F3, Qt::ShiftModifier, 1},
        {TButtonEditStyle::besDate, Qt::Key_Down, Qt::AltModifier, 1},
        {TButtonEditStyle::besDate, Qt::Key_Down, Qt::ControlModifier, 0},
        {TButtonEditStyle::besEllipsis, Qt::Key_Down, Qt::NoModifier, 0},
        // Space clicks only a collapsed edit.
        {TButtonEditStyle::besEllipsis, Qt::Key_Space, Qt::NoModifier, 0},
    };
    for (const TCase& c : cases) {
        Edit->SetButtonEditStyle(c.Style);
        Enter(Edit);
        // Zeroed after the focus change, so only the key press is counted.
        Clicks = 0;
        QTest::keyClick(Edit->EditWidget(), c.Key, c.Modifiers);
        EXPECT_EQ(Clicks, c.Clicks) << int(c.Style) << " key " << c.Key;
        Leave();
    }
}

TEST_F(ButtonEditFixture, ACollapsedEditIsOnlyItsButton)
{
    Edit->SetText(QStringLiteral("valore"));
    Edit->SetCollapsed(true);
    // The button is 20 wide, so the collapsed edit is 20 + 4 = 24.
    EXPECT_EQ(Edit->Width(), Edit->ButtonWidth() + 4);
    // A collapsed edit refuses the width of 300 and stays at 24.
    Edit->SetBounds(10, 10, 300, 23);
    EXPECT_EQ(Edit->Width(), 24);
    Enter(Edit);
    QTest::keyClick(Edit->EditWidget(), Qt::Key_Space);
    EXPECT_EQ(Clicks, 1);
    // Delete empties the text although none of it is visible, and it does not count as a click.
    QTest::keyClick(Edit->EditWidget(), Qt::Key_Delete);
    EXPECT_EQ(Edit->Text(), QString());
    EXPECT_EQ(Clicks, 1);
    Edit->SetCollapsed(false);
    Edit->SetBounds(10, 10, 300, 23);
    EXPECT_EQ(Edit->Width(), 300);
    // The button lies in the edit's right edge.
    EXPECT_EQ(Edit->ButtonRect(), QRect(300 - 1 - 20, 1, 20, 21));
}

TEST_F(ButtonEditFixture, MasksFollowTheStyleAndLeavingRewritesDates)
{
    struct TCase
    {
        TButtonEditStyle Style;
        const char* Mask;
        bool DateTime;
    };
    const TCase cases[] = {
        {TButtonEditStyle::besDate, "!99/99/9999;1; ", true},
        {TButtonEditStyle::besDateHHMM, "!99/99/9999 99:99;1; ", true},
        {TButtonEditStyle::besDateHHMMSS, "!99/99/9999 99:99:99;1; ", true},
        {TButtonEditStyle::besTime, "!99:99;1; ", true},
        {TButtonEditStyle::besColor, ">aaaaaa;1; ", false},
    };
    for (const TCase& c : cases) {
        // Going back to a style without a mask and clearing the mask means each row shows the mask
        // its own style sets, not one left by the row before.
        Edit->SetButtonEditStyle(TButtonEditStyle::besEllipsis);
        Edit->SetEditMask(QString());
        Edit->SetButtonEditStyle(c.Style);
        EXPECT_EQ(Edit->EditMask(), QString::fromLatin1(c.Mask));
        EXPECT_EQ(Edit->isDateTimeInput(), c.DateTime);
    }
    // besTimeHHMMSS has no mask of its own and is no date-time input.
    Edit->SetEditMask(QString());
    Edit->SetButtonEditStyle(TButtonEditStyle::besTimeHHMMSS);
    EXPECT_EQ(Edit->EditMask(), QString());
    EXPECT_FALSE(Edit->isDateTimeInput());
    // "9:5" would be a candidate for rewriting if this style counted as date-time input; it has to
    // leave exactly as typed.
    Edit->SetText(QStringLiteral("9:5"));
    Enter(Edit);
    Leave();
    EXPECT_EQ(Edit->Text(), QStringLiteral("9:5"));

    // An empty date leaves without text and mask; the mask comes back on entry.
    Edit->SetButtonEditStyle(TButtonEditStyle::besDate);
    Edit->SetText(QString());
    EXPECT_TRUE(Edit->IsEmpty());
    Enter(Edit);
    Leave();
    EXPECT_EQ(Edit->Text(), QString());
    EXPECT_EQ(Edit->EditMask(), QString());
    Enter(Edit);
    EXPECT_EQ(Edit->EditMask(), QStringLiteral("!99/99/9999;1; "));
    // The digits have to start at the first place of the mask. The eight typed ones then skip the
    // separators: "03042025" becomes "03/04/2025".
    Edit->EditWidget()->setCursorPosition(0);
    QTest::keyClicks(Edit->EditWidget(), QStringLiteral("03042025"));
    EXPECT_FALSE(Edit->IsEmpty());
    // The value can be read while the edit still has the focus, before the exit rewrites the text.
    EXPECT_DOUBLE_EQ(Edit->DateTimeValue(), EncodeDate(2025, 4, 3));
    Leave();
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(Edit->Text(), QStringLiteral("03/04/2025"));

    // A date that does not convert: the conversion error after the focus
    // came back, the text as typed.
    Enter(Edit);
    // Well formed for the mask, but February has no 31st, so only the conversion can reject it.
    Edit->SetText(QStringLiteral("31/02/2025"));
    Leave();
    // Exactly one error: returning the focus to the edit must not start a second check.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("31/02/2025"))) << Errors[0].toStdString();
    EXPECT_EQ(Edit->Text(), QStringLiteral("31/02/2025"));
    EXPECT_TRUE(Edit->Focused());
    // Text that does not convert reads as 0 here and raises nothing; the error belongs to the
    // exit.
    EXPECT_DOUBLE_EQ(Edit->DateTimeValue(), 0);
}

TEST_F(ButtonEditFixture, ColourAndFileDialogsWriteBackTheirPick)
{
    Edit->OnButtonEditClick = nullptr;
    QStringList shown;
    Edit->BeforeDialogExecute = [&shown](TObject* sender) { shown << sender->ClassName(); };
    // Takes the place of each dialog; returning true means the user accepted. The text holds red,
    // green, blue while TColor has red in the lowest byte, so "FF8000" must reach the dialog as
    // 0x0080FF, and the pick 0x123456 comes back as "563412".
    TCommonDialog::SetTestHook([](TCommonDialog& dialog) {
        if (auto* colour = dynamic_cast<TColorDialog*>(&dialog)) {
            EXPECT_EQ(colour->Color, TColor(0x0080FF));
            colour->Color = 0x123456;
        }
        if (auto* open = dynamic_cast<TOpenDialog*>(&dialog))
            open->FileName = QCoreApplication::applicationDirPath() + QStringLiteral("/sub/scelta.txt");
        return true;
    });
    Edit->SetButtonEditStyle(TButtonEditStyle::besColor);
    Edit->SetText(QStringLiteral("FF8000"));
    Edit->ButtonEditClick();
    EXPECT_EQ(Edit->Text(), QStringLiteral("563412"));
    // Six characters that are not hexadecimal: the conversion error.
    Edit->SetEditMask(QString());
    Edit->SetText(QStringLiteral("ZZ0000"));
    EXPECT_THROW(Edit->ButtonEditClick(), EConvertError);

    Edit->SetButtonEditStyle(TButtonEditStyle::besFile);
    Edit->SetText(QStringLiteral("{app}/old.txt"));
    Edit->ButtonEditClick();
    // The pick is kept with a folder macro in front (which one depends on
    // where the program lies) and expands back to the file picked.
    EXPECT_TRUE(Edit->Text().startsWith(QLatin1Char('{'))) << Edit->Text().toStdString();
    EXPECT_EQ(ExpandPathMacros(0, Edit->Text()),
              QCoreApplication::applicationDirPath() + QStringLiteral("/sub/scelta.txt"));
    // BeforeDialogExecute ran once per dialog shown. The failed conversion above added no entry,
    // so it was raised before the dialog stage.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TColorDialog"), QStringLiteral("TOpenDialog")}));
}

// A read-only or disabled file edit hands on only an existing document:
// macros expanded, no folder, no program, nothing missing.
TEST_F(ButtonEditFixture, AReadOnlyFileEditOffersOnlyAnExistingDocument)
{
    InstallRecordingOpener();
    TRecordingOpener::Listening = true;
    // Created below the temporary folder so that a path relative to that folder can be put behind
    // the {UserTemp} macro.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pzxbuttonedit-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString document = dir.filePath(QStringLiteral("nota.txt"));
    const QString program = dir.filePath(QStringLiteral("avvia.sh"));
    for (const QString& name : {document, program}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Both files have the same content; the execute permission is what makes this one a program.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Joined to "{UserTemp}/" in the second case, this has to expand to the same full path as
    // document.
    const QString relative = QDir(QDir::tempPath()).relativeFilePath(document);

    Edit->OnButtonEditClick = nullptr;
    Edit->SetButtonEditStyle(TButtonEditStyle::besFile);
    struct TCase
    {
        QString Text;
        bool ReadOnly;
        QStringList Opened;
    };
    const TCase cases[] = {
        {document, true, {document}},
        {QStringLiteral("{UserTemp}/") + relative, true, {document}},
        {dir.filePath(QStringLiteral("manca.txt")), true, {}},
        {dir.path(), true, {}},
        {program, true, {}},
    };
    for (const TCase& c : cases) {
        // The list is shared by the cases, so it is emptied before each; otherwise a refused file
        // would show the previous entry.
        TRecordingOpener::Opened.clear();
        Edit->SetReadOnly(c.ReadOnly);
        Edit->SetText(c.Text);
        Edit->ButtonEditClick();
        EXPECT_EQ(TRecordingOpener::Opened, c.Opened) << c.Text.toStdString();
    }
    TRecordingOpener::Opened.clear();
    Edit->SetReadOnly(false);
    // Disabled but not read-only: either one turns the click from choosing a file into opening it.
    // The click is called directly, as a disabled control receives no key presses.
    Edit->SetEnabled(false);
    Edit->SetText(document);
    Edit->ButtonEditClick();
    EXPECT_EQ(TRecordingOpener::Opened, QStringList{document});
    EXPECT_TRUE(IsOpenableDocument(document));
    EXPECT_FALSE(IsOpenableDocument(program));
    // An empty path is refused quietly and raises nothing.
    EXPECT_FALSE(IsOpenableDocument(QString()));
}

TEST_F(ButtonEditFixture, TheGlyphStripsAreOurArtworkFoundIgnoringCase)
{
    // Asked for in lower case, the next one in upper case; both must find their strip.
    const QImage search = LoadBitmapResource(QStringLiteral("pzxbuttonedit_pzsearch"));
    EXPECT_EQ(search.size(), QSize(96, 16));
    EXPECT_EQ(LoadBitmapResource(QStringLiteral("PZXBUTTONEDIT_PZCALENDAR")).size(), QSize(96, 16));
    EXPECT_EQ(LoadBitmapResource(QStringLiteral("SampleClock")).size(), QSize(100, 100));
    for (const char* name : {"BTN_LOAD_FILE", "BTN_SAVE_FILE", "BTN_VIEW", "BTN_DELETE", ".pdf", "BTN_PLUS",
                             "BTN_MINUS", "BTN_ELLIPSIS", "BTN_CLEAN", "PZ_RBELLIPSIS", "PZ_RBFIND", "PZ_RBCLEAR"})
        EXPECT_FALSE(LoadBitmapResource(QString::fromLatin1(name)).isNull()) << name;
    // An unknown name raises an exception instead of returning a null image, so callers need no
    // null check for it.
    EXPECT_THROW(LoadBitmapResource(QStringLiteral("NO_SUCH_GLYPH")), Exception);
    EXPECT_EQ(Edit->TextIndicatorImages()->Count(), 4);
    EXPECT_EQ(Edit->TextIndicatorImages()->Width(), 24);
    // A scale of 3/2 takes the button from 20 to 30 and the indicator images from 24 to 36 wide.
    Edit->ChangeScale(3, 2);
    EXPECT_EQ(Edit->ButtonWidth(), 30);
    EXPECT_EQ(Edit->TextIndicatorImages()->Width(), 36);
    EXPECT_EQ(Edit->TextIndicatorImages()->Height(), 24);
}

class DBButtonEditFixture : public ButtonEditFixture
{
protected:
    void SetUp() override
    {
        // Must come first: the bound edit below is created on the form that the base setup makes.
        ButtonEditFixture::SetUp();
        Data.FieldDefs().Add(QStringLiteral("DAY"), TFieldType::ftDate, 0, false);
        Data.FieldDefs().Add(QStringLiteral("COLOUR"), TFieldType::ftInteger, 0, false);
        Data.CreateDataSet();
        // DAY is left null and COLOUR is 5, which gives the tests one empty and one filled field.
        Data.Append();
        Data.FieldByName(QStringLiteral("COLOUR"))->SetAsInteger(5);
        Data.Post();
        Source.SetDataSet(&Data);
        DBEdit = dynamic_cast<TPzXDBButtonEdit*>(
            FindClass(QStringLiteral("TPzXDBButtonEdit"))->CreateWith<TComponent*>(Form.get()));
        DBEdit->SetParent(Form.get());
        DBEdit->SetBounds(60, 60, 150, 23);
        DBEdit->SetDataSource(&Source);
    }
    TClientDataSet Data;
    TDataSource Source;
    TPzXDBButtonEdit* DBEdit = nullptr;
};

TEST_F(DBButtonEditFixture, ThePickGoesToTheFieldWhenTheDataCanChange)
{
    // A source without a field name is not enough to change data.
    EXPECT_FALSE(DBEdit->CanChangeData());
    // Set by property name as a string, the way a stored form would do it. Binding a date field
    // also switches the style to besDate.
    SetStrProp(*DBEdit, QStringLiteral("DataField"), QStringLiteral("DAY"));
    EXPECT_EQ(DBEdit->ButtonEditStyle(), TButtonEditStyle::besDate);
    EXPECT_TRUE(DBEdit->IsEmpty());

    DBEdit->SetDataField(QStringLiteral("COLOUR"));
    // An integer field does not suggest colours, so the style is set by hand after the binding.
    DBEdit->SetButtonEditStyle(TButtonEditStyle::besColor);
    EXPECT_FALSE(DBEdit->IsEmpty());
    TCommonDialog::SetTestHook([](TCommonDialog& dialog) {
        // The cast is to a reference, so a dialog of any other kind throws instead of being passed
        // over.
        dynamic_cast<TColorDialog&>(dialog).Color = 0x00FF00;
        return true;
    });
    // With AutoEdit off and the data set in dsBrowse the edit may not open the record, so the
    // accepted pick is dropped and the field keeps 5.
    Source.SetAutoEdit(false);
    EXPECT_FALSE(DBEdit->CanChangeData());
    DBEdit->ButtonEditClick();
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Data.FieldByName(QStringLiteral("COLOUR"))->AsInteger(), 5);

    Source.SetAutoEdit(true);
    EXPECT_TRUE(DBEdit->CanChangeData());
    // With AutoEdit on the same click puts the data set in edit state and stores the colour as a
    // number, not as six-character text.
    DBEdit->ButtonEditClick();
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Data.FieldByName(QStringLiteral("COLOUR"))->AsInteger(), 0x00FF00);

    // Delete on a collapsed edit clears the field.
    DBEdit->SetCollapsed(true);
    Enter(DBEdit);
    QTest::keyClick(DBEdit->EditWidget(), Qt::Key_Delete);
    // Clearing means null and not 0, which would be a valid colour.
    EXPECT_TRUE(Data.FieldByName(QStringLiteral("COLOUR"))->IsNull());
    EXPECT_TRUE(DBEdit->IsEmpty());
    Leave();
    // Leaving the edit and posting must not write anything back over the null.
    Data.Post();
    EXPECT_TRUE(Data.FieldByName(QStringLiteral("COLOUR"))->IsNull());
}

} // namespace
