/*
 * Runs the main window on a temporary copy of the sample dictionary and checks its contexts,
 * pages, editors, icons, captions, dialogs, shortcuts and grids. The fixture creates the window
 * without a dictionary; a test that needs one picks the folder through a hooked folder dialog,
 * then chooses a context and locates a table, in that order, since the pages follow from it.
 * Languages, database support, title and style are program-wide variables, so a value set in one
 * test can reach another. The helpers near the end compare the rows a grid paints with the records
 * read separately from its data set.
 */
#include "FGryphelNv.h"

#include "WorkspaceTestSupport.h"

#include "PzCommonMessages.h"
#include "PzDB.h"
#include "PzXDBCtrls.h"
#include "PzXDBCtrls2.h"
#include "PzXDbGrid.h"
#include "PzPersaExplorer.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Fields.h"
#include "Forms.h"
#include "Menus.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "Styles.h"
#include "GryGlobalAppearance.h"
#include "FVCLThemeSelector.h"
#include "StdCtrls.h"
#include "Format.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace {

// Owns a window for each test and puts hooks in place of the user's dialogs. No dictionary is open
// after the set-up; tests call openSampleInWindow for that.
class MainWindowTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The global data module and the fixture's one have to be the same object, because the
        // tests read through dm what the window has changed.
        ASSERT_EQ(dmTavorin, dm);
        TDialogTestHook::Reset();
        // The title is a global that the caption test overwrites, so it is kept here and put back
        // in the tear-down.
        savedTitle = AppTitle;
        form.reset(NewForm<TfmGryphelNv>(nullptr));
        // The first action update must not ask for a folder by itself.
        form->FirstTime = true;
        form->ShowSplash = false;
    }
    void TearDown() override
    {
        // The hooks are static and would otherwise answer the next test's dialogs.
        TCommonDialog::SetTestHook(nullptr);
        TDialogTestHook::Reset();
        // The window goes before the base class takes down the workspace, whose data sets its
        // controls are attached to.
        form.reset();
        AppTitle = savedTitle;
        WorkspaceTest::TearDown();
    }
    // Opens `folder` as the user picking it in the folder dialog.
    void pickFolder(const QString& folder)
    {
        // The hook stays installed after this call, so the folder is captured by value. A later
        // folder dialog gets the same answer until another hook replaces it.
        TCommonDialog::SetTestHook([folder](TCommonDialog& dialog) {
            static_cast<TFolderDialog&>(dialog).Directory = folder;
            return true;
        });
        // An exception from the folder change passes through to the caller, which the tests of
        // declined and failed openings depend on.
        form->CambiaDir(false);
    }
    void openSampleInWindow()
    {
        pickFolder(root);
        ASSERT_TRUE(dm->Connected());
    }
    void clickContext(TTavContext context)
    {
        // The enum's value serves as the button's index, so the side bar's buttons have to stand
        // in the order of the contexts.
        form->SideBar->Buttons(int(context))->Click();
    }
    // Gives the names in page order and leaves hidden pages out, so a comparison covers both which
    // pages are shown and their sequence.
    QStringList visibleTabs() const
    {
        QStringList names;
        for (int i = 0; i < form->pcMain->PageCount(); ++i)
            if (form->pcMain->Pages(i)->TabVisible())
                names << form->pcMain->Pages(i)->Name();
        return names;
    }

    // Released by hand in the tear-down; left to the destructor, the window would outlive the
    // workspace it shows.
    std::unique_ptr<TfmGryphelNv> form;
    QString savedTitle;
};

TEST_F(MainWindowTest, SideBarContextsSwitchThePages)
{
    // A new window stands in the modules context. Its side bar stays disabled until a dictionary
    // is open and the actions have been updated.
    EXPECT_EQ(form->ActiveContext(), TTavContext::cxModelli);
    EXPECT_EQ(visibleTabs(), QStringList{QStringLiteral("tsModels")});
    EXPECT_FALSE(form->SideBar->Enabled());
    openSampleInWindow();
    form->ActionsUpdate();
    EXPECT_TRUE(form->SideBar->Enabled());

    // One context with the pages it must show, in order, and the page that must be in front after
    // the click.
    struct TCase
    {
        TTavContext Context;
        QStringList Tabs;
        const char* Active;
    };
    // The modules context comes last, so going back to the starting context is tested as well as
    // leaving it.
    const TCase cases[] = {
        {TTavContext::cxTabelle,
         {QStringLiteral("tsTables"), QStringLiteral("tsFields"), QStringLiteral("tsIndex"),
          QStringLiteral("tsLayouts"), QStringLiteral("tsRelations"), QStringLiteral("tsTriggers")},
         "tsTables"},
        {TTavContext::cxProcedure, {QStringLiteral("tsStoredProc")}, "tsStoredProc"},
        {TTavContext::cxViste, {QStringLiteral("tsViews")}, "tsViews"},
        {TTavContext::cxScripts, {QStringLiteral("tsScripts")}, "tsScripts"},
        {TTavContext::cxModelli, {QStringLiteral("tsModels")}, "tsModels"},
    };
    for (const TCase& c : cases) {
        clickContext(c.Context);
        EXPECT_EQ(form->ActiveContext(), c.Context);
        EXPECT_EQ(visibleTabs(), c.Tabs) << int(c.Context);
        EXPECT_EQ(form->pcMain->ActivePage()->Name(), QString::fromLatin1(c.Active));
        // Exactly one button may be down: the one whose index is the context's value.
        for (int i = 0; i < form->SideBar->ButtonCount(); ++i)
            EXPECT_EQ(form->SideBar->Buttons(i)->Down(), i == int(c.Context));
    }
}

TEST_F(MainWindowTest, TheModulePageExploresTheCurrentModulesObjects)
{
    // Tree texts of the explorer, the level as indentation.
    auto texts = [this] {
        QStringList result;
        // A std::function is needed so that the lambda can call itself. It lists a node before its
        // children and indents by two blanks for each level.
        std::function<void(TTreeNode*)> walk = [&](TTreeNode* node) {
            result << QString(node->Level() * 2, u' ') + node->Text();
            for (int i = 0; i < node->Count(); ++i)
                walk(node->Item(i));
        };
        TTreeNodes* nodes = form->ieDictClassList->TreeView()->Items();
        for (int i = 0; i < nodes->TopCount(); ++i)
            walk(nodes->TopItem(i));
        return result;
    };
    // Builds the expected texts from the module itself: the root's caption, then each class
    // indented by two blanks, as the walk above writes a node of level one.
    auto members = [](TDictModule* module) {
        QStringList result{GryGlobal::STR_OGGETTI()};
        for (int i = 0; i < module->DictClassListCount(); ++i)
            result << QStringLiteral("  ") + module->GetDictClassList(i)->DetailDescription();
        return result;
    };
    EXPECT_EQ(form->ieDictClassList->Layout(), TPersaExplorerLayout::loTreeOnly);
    EXPECT_TRUE(form->ieDictClassList->ReadOnly());
    openSampleInWindow();
    form->ActionsUpdate();
    EXPECT_TRUE(form->ieDictClassList->Visible());
    for (const char* name : {"MCustomers", "MOrders"}) {
        ASSERT_TRUE(locateModule(QString::fromLatin1(name)));
        TDictModule* module = dm->CurrentModule();
        ASSERT_NE(module, nullptr);
        ASSERT_GT(module->DictClassListCount(), 0) << name;
        // Compares the pointers, so the tree has to show the module's own list and not an equal
        // one left from the module before.
        EXPECT_EQ(form->ieDictClassList->RootObject(), module->_DictClassList) << name;
        EXPECT_EQ(texts(), members(module)) << name;
    }
    // While the module is edited the tree is out of the way.
    dm->tbModels->Edit();
    // The tree's visibility is worked out in the action update, so the edit alone is not enough
    // for the check below.
    form->ActionsUpdate();
    EXPECT_FALSE(form->ieDictClassList->Visible());
    dm->tbModels->Cancel();

    // Closing the repository leaves the tree holding nothing of it.
    form->CloseRepository();
    EXPECT_EQ(form->ieDictClassList->RootObject(), nullptr);
    EXPECT_TRUE(texts().isEmpty());
    // Painting once more after the close brings out a tree that still draws from objects the
    // repository has released.
    form->Widget()->repaint();
}

// Picks another type for a field, once cancelled and once posted. The table must then refer to the
// new type, while the type records themselves stay as they were.
TEST_F(MainWindowTest, ChoosingATypeInTheLookupStoresTheFieldsType)
{
    openSampleInWindow();
    // With the module filter off, the tables are not limited to one module, so TOrder can be
    // located whichever module is current.
    dm->SetModuleFilterEnabled(false);
    clickContext(TTavContext::cxTabelle);
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    form->pcMain->SetActivePage(form->tsFields);
    ASSERT_TRUE(dm->tbFields->Locate(QStringLiteral("FldLgName"), Variant(QStringLiteral("Number")), {}));
    auto* type = dynamic_cast<TPzXDBLookupComboBox*>(form->EditorByName(QStringLiteral("lcType")));
    auto* kind = dynamic_cast<TPzXDBLookupComboBox*>(form->EditorByName(QStringLiteral("lcKind")));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(kind, nullptr);
    // Both lists are attached and show the field's current values.
    EXPECT_EQ(type->Lookup()->ListSource(), static_cast<TDataSource*>(dm->dsTbType));
    EXPECT_EQ(kind->Lookup()->ListSource(), static_cast<TDataSource*>(dm->dsTbKind));
    EXPECT_EQ(type->Text(), dm->tbFields->FieldByName(QStringLiteral("FldType.Description"))->AsString());
    EXPECT_FALSE(type->Text().isEmpty());
    EXPECT_EQ(kind->Text(), dm->tbFields->FieldByName(QStringLiteral("FldKind.Description"))->AsString());

    const QString table = root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml");
    // The file of type 3, which the field refers to at the start.
    const QString integerType = root + QStringLiteral("XMLFieldType/TDictFieldType.3.1.xml");
    const QByteArray integerBefore = FileBytes(integerType);
    // The description is read from the type data set and not written into the test, then compared
    // with the editor's text after the post.
    ASSERT_TRUE(dm->tbType->Locate(QStringLiteral("Id"), Variant(QStringLiteral("2")), {}));
    const QString smallInteger = dm->tbType->FieldByName(QStringLiteral("Description"))->AsString();
    const int row = type->Lookup()->IndexOfKey(QStringLiteral("2"));
    ASSERT_GE(row, 0);

    // Setting a combo box's index from code does not send Qt's activated signal, which is reserved
    // for the user's choice. The signal is therefore sent by hand, after the record has been put
    // into edit.
    auto choose = [&] {
        dm->tbFields->Edit();
        type->ComboWidget()->setCurrentIndex(row);
        emit type->ComboWidget()->activated(row);
    };
    TDictField* field = form->CurrentField();
    ASSERT_NE(field, nullptr);
    // A choice that is cancelled leaves the field's type.
    choose();
    dm->tbFields->Cancel();
    ASSERT_NE(field->FldType(), nullptr);
    EXPECT_EQ(field->FldType()->Id(), QStringLiteral("3"));

    choose();
    dm->tbFields->Post();
    // Fetched again after the post instead of trusting the pointer taken before it.
    field = form->CurrentField();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->FldType(), nullptr);
    EXPECT_EQ(field->FldType()->Id(), QStringLiteral("2"));
    EXPECT_EQ(type->Text(), smallInteger);
    // The table's file holds the new reference; the type itself is untouched.
    const QByteArray xml = FileBytes(table);
    // Cuts out this field's entry, from its name to the next closing field tag, so that the type
    // found below belongs to Number and not to another field.
    const qsizetype number = xml.indexOf("<FldLgName>Number</FldLgName>");
    ASSERT_GE(number, 0);
    const QByteArray entry = xml.mid(number, xml.indexOf("</TDictField>", number) - number);
    const qsizetype typeAt = entry.indexOf("<FldType>");
    ASSERT_GE(typeAt, 0);
    // Runs of blanks and line breaks are reduced to single blanks, so indentation does not matter.
    // The reference holds just the Id, without the type's other values.
    EXPECT_EQ(entry.mid(typeAt, entry.indexOf("</FldType>") - typeAt).simplified(),
              QByteArray("<FldType> <TDictFieldType> <Id>2</Id> </TDictFieldType>"));
    // Storing the choice must change which type the field points to. Writing the new key into the
    // old type's record would show here as a changed file.
    EXPECT_EQ(FileBytes(integerType), integerBefore);
    // The type that was referenced before keeps its Id.
    EXPECT_TRUE(dm->tbType->Locate(QStringLiteral("Id"), Variant(QStringLiteral("3")), {}));
}

TEST_F(MainWindowTest, SecondLanguageAndJsonEditorsLiveInPanelsThatFollowTheSettings)
{
    // Pairs an editor with the panel it must sit in, so that hiding the panel hides the editor
    // with it.
    struct TParented
    {
        const char* Editor;
        TPanel* Panel;
    };
    const TParented parented[] = {
        {"deTabDescription2", form->paTable2}, {"Im3", form->paTable2},
        {"edFldDescription2", form->paAttrib2}, {"edFldEditCap2", form->paAttrib2},
        {"edFldColTit2", form->paAttrib2},     {"Im2", form->paAttrib2},
        {"edFldJSONName", form->paNeonAttribute}, {"cbFldNoSerialize", form->paNeonAttribute},
    };
    for (const TParented& p : parented) {
        ASSERT_NE(p.Panel, nullptr) << p.Editor;
        TControl* editor = form->EditorByName(QString::fromLatin1(p.Editor));
        ASSERT_NE(editor, nullptr) << p.Editor;
        EXPECT_EQ(editor->Parent(), p.Panel) << p.Editor;
    }
    ASSERT_NE(form->im1, nullptr);

    openSampleInWindow();
    dm->SetModuleFilterEnabled(false);
    clickContext(TTavContext::cxTabelle);
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    const bool savedNeon = NeonSupport;
    // First is the image index expected for the first flag. Second is a language whose enum value
    // is itself the image index of the second flag.
    struct TCase
    {
        const char* Gui;
        const char* Data;
        bool Neon;
        int First;
        TAppLanguage Second;
    };
    // The first flag follows the first interface language and not the data language: ENG with FRA
    // expects index 1, just as ENG with ENG does. With one interface language the second flag is
    // still set, although its panels are hidden.
    const TCase cases[] = {
        {"ITA;ENG", "ITA", true, 0, TAppLanguage::mlEnglish},
        {"ENG;DEU", "ENG", false, 1, TAppLanguage::mlGerman},
        {"ENG", "FRA", true, 1, TAppLanguage::mlItalian},
    };
    for (const TCase& c : cases) {
        GUILanguages = QString::fromLatin1(c.Gui);
        DataLanguages = QString::fromLatin1(c.Data);
        NeonSupport = c.Neon;
        // A semicolon means a second interface language, and that alone decides whether the
        // second-language panels are shown.
        const bool two = GUILanguages.contains(u';');
        form->ShowLanguageFlags();
        // The checks run for the tables and for the fields, since the panels belong to the pages
        // of both data sets.
        form->CheckControls(dm->tbTables);
        form->CheckControls(dm->tbFields);
        EXPECT_EQ(form->im1->Image(), form->VirtualImageListLanguages->GetImage(c.First)) << c.Gui;
        const QImage second = form->VirtualImageListLanguages->GetImage(int(c.Second));
        EXPECT_EQ(form->Im2->Image(), second) << c.Gui;
        EXPECT_EQ(form->Im3->Image(), second) << c.Gui;
        EXPECT_EQ(form->paTable2->Visible(), two) << c.Gui;
        EXPECT_EQ(form->paAttrib2->Visible(), two) << c.Gui;
        EXPECT_EQ(form->paNeonAttribute->Visible(), c.Neon) << c.Gui;
        // The panels are shown and hidden, never their editors one by one.
        for (const char* name : {"deTabDescription2", "edFldDescription2", "edFldJSONName"})
            EXPECT_TRUE(form->EditorByName(QString::fromLatin1(name))->Visible()) << name;
    }
    // The flags differ from each other: each is its own picture.
    EXPECT_NE(form->VirtualImageListLanguages->GetImage(0), form->VirtualImageListLanguages->GetImage(1));
    // NeonSupport is global, so the value from before the loop is put back.
    NeonSupport = savedNeon;
}

TEST_F(MainWindowTest, TheWindowsIconsAreDrawnGlyphsInTheStylesIconColour)
{
    // The names the frame, the side bar and the pages use have artwork.
    for (const char* name :
         {"folder-open", "door-open", "filter", "cog", "key", "arrow-up", "table-large", "shape", "database-sync",
          "database-search", "database-edit", "table-edit", "key-plus", "monitor-cellphone-star", "key-change",
          "flash-alert", "DBN_INSERT", "DBN_POST", "DBN_CANCEL", "PZ_RBFIND", "it", "gb", "de", "es", "fr", "pt"})
        EXPECT_TRUE(HasRegisteredSvgIcon(QString::fromLatin1(name))) << name;
    // Looked up by its action and not by its position, so adding buttons to the tool bar does not
    // break this check.
    TToolButton* open = nullptr;
    for (int i = 0; i < form->toFile->ButtonCount(); ++i)
        if (form->toFile->Buttons(i)->Action() == form->CambiaDirectory)
            open = form->toFile->Buttons(i);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->ButtonWidget()->icon().isNull());
    EXPECT_FALSE(form->SideBar->Buttons(0)->ButtonWidget()->icon().isNull());
    // The side bar's captions wrap at their blanks to fit the buttons.
    for (int i = 0; i < form->SideBar->ButtonCount(); ++i) {
        QToolButton* button = form->SideBar->Buttons(i)->ButtonWidget();
        // Simplifying turns the line breaks of the wrapped caption back into blanks, so the text
        // must be the same apart from where it breaks.
        EXPECT_EQ(button->text().simplified(), SideBarCaption(i).simplified());
        // Only lines that still hold a blank are measured. A single word cannot be wrapped
        // further, so it may be wider than the button.
        for (const QString& line : button->text().split(u'\n'))
            if (line.contains(u' ')) {
                EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(line), form->SideBar->ButtonWidth())
                    << line.toStdString();
            }
    }

    // The colour of the drawn pixels of an icon of each list.
    auto colourOf = [](TSvgIconImageList* list, int index) {
        // Takes the first fully opaque pixel from the top, because the smoothed edges of a glyph
        // are partly transparent. An image without such a pixel gives 0, which has no alpha and so
        // equals none of the expected colours.
        const QImage image = list->GetImage(index);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255)
                    return image.pixelColor(x, y).rgb();
        return QRgb(0);
    };
    // The chosen style name and the style really active are separate values that may differ, so
    // both are kept and put back.
    const QString savedStyle = AppStyleName;
    const QString active = TStyleManager::ActiveStyleName();
    struct TCase
    {
        const char* Style;
        QRgb Colour;
    };
    // Fixed colours are expected for three styles, while the dark one must use the button text
    // colour of its own palette.
    const TCase cases[] = {
        {"Windows", qRgb(0, 120, 215)},
        {"Windows10", qRgb(0, 120, 215)},
        {"Windows10 SlateGray", qRgb(255, 255, 255)},
        {"Windows10 Dark",
         TStyleManager::StylePalette(QStringLiteral("Windows10 Dark")).color(QPalette::Active, QPalette::ButtonText).rgb()},
    };
    const int folder = form->VirtualImageListAction->IndexOfName(QStringLiteral("folder-open"));
    ASSERT_GE(folder, 0);
    for (const TCase& c : cases) {
        AppStyleName = QString::fromLatin1(c.Style);
        // A style that is not available is not set, yet the icon colour still has to follow
        // AppStyleName, so the checks below run for each case.
        if (TStyleManager::IsValidStyle(AppStyleName))
            TStyleManager::SetStyle(AppStyleName);
        form->ApplyStyleColors();
        // The colour is checked at three points: the value the window computes, the pixels the
        // lists draw, and the colour given to the data module's collections.
        EXPECT_EQ(QColor(ColorToQColor(form->IconColor())).rgb(), c.Colour) << c.Style;
        EXPECT_EQ(colourOf(form->VirtualImageListAction, folder), c.Colour) << c.Style;
        EXPECT_EQ(colourOf(form->VirtualImageListSideBar, 0), c.Colour) << c.Style;
        EXPECT_EQ(colourOf(form->VirtualImageListPages, 0), c.Colour) << c.Style;
        EXPECT_EQ(dm->SVGIconImageAction->FixedColor(), form->IconColor()) << c.Style;
        EXPECT_EQ(dm->SVGIconImageSideBar->FixedColor(), form->IconColor()) << c.Style;
        // The flags keep their colours.
        EXPECT_EQ(form->VirtualImageListLanguages->FixedColor(), clNone);
        EXPECT_EQ(form->btConferma->Action(), form->PzDataSetPost);
        EXPECT_EQ(form->btAnnulla->Action(), form->PzDataSetCancel);
    }
    AppStyleName = savedStyle;
    TStyleManager::SetStyle(active);
}

TEST_F(MainWindowTest, TheThemeSelectorAppliesTheChosenStyleWithoutOfferingWindows)
{
    const QString savedStyle = AppStyleName;
    const QString active = TStyleManager::ActiveStyleName();
    const QString dark = QStringLiteral("Windows11 Modern Dark");
    // The cancelled round comes first. After the applied one the dark style would already be
    // active, and a cancel could prove nothing.
    for (const bool apply : {false, true}) {
        // Starts as true, so the check below fails if the timer never got as far as looking at the
        // selector.
        bool windowsOffered = true;
        // Capturing by reference works because the selector runs inside Execute below, within the
        // same round of the loop.
        QTimer::singleShot(0, [&] {
            auto* selector = dynamic_cast<TVCLThemeSelectorForm*>(Screen->ActiveForm());
            if (!selector) {
                ADD_FAILURE() << "no selector";
                // Another modal window would keep Execute from returning, so it is closed and the
                // test can end with a failure.
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            windowsOffered = selector->StyleButton(QStringLiteral("Windows")) != nullptr;
            selector->StyleButton(dark)->Click();
            (apply ? selector->ApplyButton : selector->CancelButton)->Click();
        });
        form->acStyleSelection->Execute();
        EXPECT_FALSE(windowsOffered);
        // The comparison with apply covers both rounds: the dark style must be active after Apply
        // and must not be after Cancel.
        EXPECT_EQ(TStyleManager::ActiveStyleName() == dark, apply);
        EXPECT_EQ(AppStyleName == dark, apply);
    }
    const QRgb buttonText = TStyleManager::StylePalette(dark).color(QPalette::Active, QPalette::ButtonText).rgb();
    EXPECT_EQ(QColor(ColorToQColor(form->IconColor())).rgb(), buttonText);
    // The saved name may be empty. In that case the style that was active is applied, and the
    // empty name is put back afterwards.
    ApplyAppStyle(savedStyle.isEmpty() ? active : savedStyle, false);
    AppStyleName = savedStyle;
    TStyleManager::SetStyle(active);
}

TEST_F(MainWindowTest, EachGridShowsItsPagesColumnsOnTheOpenDictionary)
{
    openSampleInWindow();
    dm->SetModuleFilterEnabled(false);
    clickContext(TTavContext::cxTabelle);
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    struct TCase
    {
        TPzXDbGrid* Grid;
        const char* Columns;
    };
    // The columns are compared as one joined text, so a missing, added or moved column fails in
    // the same way.
    const TCase cases[] = {
        {form->dgTables, "Id_help,TabLgName,TabPhName,Description,Description2,ParentClassName,ModuleName,TabCache,"
                         "TabInMem,Note"},
        {form->dgFields, "FldInherited,FldNumFld,FldLgName,DesType,FldLkClass,Description,Description2,FldRqd,"
                         "FldPhName,FldLkTable,FldContainer,FldLen,FldDec,FldPrcsn,FldDispWidth,FldDflVal,FldDspFmt,"
                         "FldEdtMask,FldRdOnly,Id_help"},
        {form->dgIndex, "KeyPrimary,KeyLgName,Description,KeyFlds,KeyUnique,KeyDscndg,KeyCaseSen"},
        {form->dgScripts, "ScLgName,Description,ModuleName,Id_Help"},
    };
    for (const TCase& c : cases) {
        QStringList names;
        for (int i = 0; i < c.Grid->Columns()->Count(); ++i) {
            TColumn* column = c.Grid->Columns()->Items(i);
            names << column->FieldName();
            // A column has a field only if the open data set knows its name, so a wrong name shows
            // here even where the list of names matches.
            EXPECT_NE(column->Field(), nullptr) << column->FieldName().toStdString();
        }
        EXPECT_EQ(names.join(u','), QString::fromLatin1(c.Columns)) << c.Grid->Name().toStdString();
    }
}

// Follows the caption and the title label from no dictionary, through an open one, to one with a
// module filter.
TEST_F(MainWindowTest, CaptionAndTitleLabel)
{
    AppTitle = QStringLiteral("Tavorin");
    // An empty name stands for no dictionary: the title has no bracketed part, the caption no
    // folder, and the label stays empty.
    DictionaryName.clear();
    const QString base = QStringLiteral("Tavorin ") + PzCommonMessages::STR_MULTILINGUA() + QStringLiteral(" (64 Bit)");
    form->UpdateMainCaption();
    EXPECT_EQ(Application->Title(), base);
    EXPECT_EQ(form->Caption(), base + u' ' + AppVersion);
    form->UpdateTitleLabel();
    EXPECT_EQ(form->lbTitle->Caption(), QString());

    openSampleInWindow();
    ASSERT_FALSE(DictionaryName.isEmpty());
    form->UpdateMainCaption();
    // With a dictionary open the title starts with its name in brackets. The caption is that title
    // followed by the version, a dash and the folder.
    EXPECT_EQ(Application->Title(), u'[' + DictionaryName + QStringLiteral("] ") + base);
    EXPECT_EQ(form->Caption(), Application->Title() + u' ' + AppVersion + QStringLiteral(" - ") + root);

    dm->SetModuleFilterEnabled(false);
    clickContext(TTavContext::cxTabelle);
    EXPECT_EQ(form->lbTitle->Caption(), u' ' + DictionaryName + QStringLiteral(": ") + GryGlobal::STR_TABELLE());
    // The module is named in the label only while the filter is on; the check just before, with
    // the filter off, expects the table caption alone.
    dm->SetModuleFilterEnabled(true);
    ASSERT_TRUE(locateModule(QStringLiteral("MCustomers")));
    form->UpdateTitleLabel();
    EXPECT_EQ(form->lbTitle->Caption(), u' ' + DictionaryName + QStringLiteral(": ") + GryGlobal::STR_TABELLE()
                                            + Format(GryGlobal::DEL_MODULO(), {QStringLiteral("MCustomers")}));
    // The modules context never names a module.
    clickContext(TTavContext::cxModelli);
    // The filter is still on here, so the missing module name comes from the context and not from
    // the filter.
    EXPECT_EQ(form->lbTitle->Caption(), u' ' + DictionaryName + QStringLiteral(": ") + GryGlobal::STR_MODULI());
}

TEST_F(MainWindowTest, TranslationFolderIsBesideTheDictionaryFolder)
{
    struct TCase
    {
        const char* Folder;
        const char* Expected;
    };
    // The last folder of the path is replaced: /work/Dict/ gives /work/ and then TrxRepository/.
    // The names differ in length, so cutting off a fixed number of characters would fail. An empty
    // folder gives a relative path.
    const TCase cases[] = {
        {"/work/Dictionary/", "/work/TrxRepository/"},
        {"/work/Dict/", "/work/TrxRepository/"},
        {"/srv/data/a-much-longer-folder-name/", "/srv/data/TrxRepository/"},
        {"/Dict/", "/TrxRepository/"},
        {"", "TrxRepository/"},
    };
    for (const TCase& c : cases) {
        ::DictionaryDir = QString::fromLatin1(c.Folder);
        EXPECT_EQ(form->TralsationDir(), QString::fromLatin1(c.Expected)) << c.Folder;
    }
    ::DictionaryDir.clear();
}

// Goes through a declined question, the folder already open, a cancelled dialog and an accepted
// but failing opening. Each step relies on the state the one before left behind.
TEST_F(MainWindowTest, ChangingFolderAsksBeforeANewRepositoryAndKeepsTheOpenOne)
{
    openSampleInWindow();
    const QString empty = temp.path() + QStringLiteral("/Empty/");
    QDir().mkpath(empty);

    // Declined: nothing changes, the open dictionary stays.
    TDialogTestHook::QueueAnswers({mrNo});
    // The answer No ends the change with EAbort, which comes out of the folder change to this
    // caller.
    EXPECT_THROW(pickFolder(empty), EAbort);
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_TRUE(TDialogTestHook::Recorded()[0].Text.contains(empty));
    EXPECT_EQ(form->DictionaryDir(), root);
    EXPECT_TRUE(dm->Connected());
    // Declining must also leave the disk alone: no repository folder has been made.
    EXPECT_FALSE(QDir(empty + QStringLiteral("XMLModules")).exists());

    // The folder already open: no question, nothing reopened.
    TDialogTestHook::Reset();
    pickFolder(root);
    EXPECT_TRUE(TDialogTestHook::Recorded().isEmpty());

    // Cancelling the folder dialog changes nothing.
    TCommonDialog::SetTestHook([](TCommonDialog&) { return false; });
    // The hook returns false, as a cancelled dialog does. The next pickFolder call replaces it
    // with one that accepts.
    form->CambiaDir(false);
    EXPECT_EQ(form->DictionaryDir(), root);

    // Accepted in a folder without settings: the opening fails, naming the
    // folder, and the window holds no folder any more.
    TDialogTestHook::QueueAnswers({mrYes});
    ExpectRaisesWith<Exception>([&] { pickFolder(empty); }, {empty});
    // The folders are made before the opening fails, so they exist although no dictionary is
    // connected. The former dictionary has been closed by then too.
    EXPECT_TRUE(QDir(empty + QStringLiteral("XMLModules")).exists());
    EXPECT_TRUE(form->DictionaryDir().isEmpty());
    EXPECT_FALSE(dm->Connected());
    EXPECT_FALSE(form->Caption().contains(empty));
}

TEST_F(MainWindowTest, DialectBodiesFollowTheDatabaseSupport)
{
    openSampleInWindow();
    // The four settings are global. They are kept in the order Firebird, MSSQL, Oracle, DB2 and
    // put back by index at the end.
    const bool saved[] = {FirebirdSupport, MSSQLSupport, OracleSupport, DB2Support};
    FirebirdSupport = true;
    MSSQLSupport = OracleSupport = DB2Support = false;
    // Setting the folder again, though it is the same one, is what applies the changed settings to
    // the pages.
    form->SetDictionaryDir(root);
    // Each of these page controls holds one page for each database, the Firebird one first. With
    // Firebird alone, page 0 is visible and pages 1 to 3 are not.
    for (TPageControl* body : {form->pcTriggers, form->pcStoredProc, form->pcViews, form->pcScripts}) {
        ASSERT_EQ(body->PageCount(), 4);
        EXPECT_TRUE(body->Pages(0)->TabVisible()) << body->Name().toStdString();
        for (int i = 1; i < 4; ++i)
            EXPECT_FALSE(body->Pages(i)->TabVisible()) << body->Pages(i)->Name().toStdString();
    }
    MSSQLSupport = OracleSupport = DB2Support = true;
    form->SetDictionaryDir(root);
    for (TPageControl* body : {form->pcTriggers, form->pcStoredProc, form->pcViews, form->pcScripts})
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(body->Pages(i)->TabVisible());
    FirebirdSupport = saved[0];
    MSSQLSupport = saved[1];
    OracleSupport = saved[2];
    DB2Support = saved[3];
}

TEST_F(MainWindowTest, ErrorsShowTheirCategoryAndOnlyFaultsOfferAbort)
{
    Exception plain(QStringLiteral("boom"));
    Exception withHelp(QStringLiteral("see help"));
    withHelp.SetHelpContext(70);
    // One answer for each of the three errors below. Each is OK, so the application must still be
    // running afterwards.
    TDialogTestHook::QueueAnswers({mrOk, mrOk, mrOk});
    form->ApplicationExceptionHandler(nullptr, plain);
    form->ApplicationExceptionHandler(nullptr, withHelp);
    form->ForeignExceptionHandler(QStringLiteral("bad cast"));
    const auto& shown = TDialogTestHook::Recorded();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].Text.contains(QStringLiteral("boom")));
    // An ordinary exception offers OK alone. A help context adds Help, and an error of a foreign
    // kind adds Abort instead.
    EXPECT_EQ(shown[0].Buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    EXPECT_EQ(shown[0].DefaultButton, TMsgDlgBtn::mbOK);
    EXPECT_EQ(shown[1].Buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(shown[1].HelpContext, 70);
    EXPECT_EQ(shown[2].Buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}));
    EXPECT_TRUE(shown[2].Text.contains(UnexpectedErrorText(QStringLiteral("bad cast"))));
    EXPECT_FALSE(Application->Terminated());
    // The window is the application's exception event.
    TDialogTestHook::QueueAnswers({mrOk});
    // Goes through the application this time and not through the window's handler. The recorded
    // messages add up, so a fourth one shows that the window received the exception.
    Application->HandleException(plain);
    EXPECT_EQ(TDialogTestHook::Recorded().size(), 4);
}

TEST_F(MainWindowTest, ActionsCarryTheStoredShortcutsOnce)
{
    struct TCase
    {
        const char* Action;
        const char* Keys;
    };
    // An empty text means that the action must have no shortcut, as with PzDataSetFirst.
    const TCase cases[] = {
        {"acFiltraOggetti", "F8"}, {"PzDataSetSearch", "F7"}, {"PzDataSetInsert", "F4"},
        {"PzDataSetDelete", "F6"}, {"PzDataSetEdit", "F5"},   {"RecordDown", "Ctrl+Down"},
        {"RecordUp", "Ctrl+Up"},   {"PzDataSetPrior", "F9"},  {"PzDataSetNext", "F10"},
        {"PzDataSetLast", "F11"},  {"PzDataSetFirst", ""},
    };
    for (const TCase& c : cases) {
        TCustomAction* action = form->ActionByName(QString::fromLatin1(c.Action));
        ASSERT_NE(action, nullptr) << c.Action;
        // The shortcuts are compared in their text form, so a failure prints readable key names.
        EXPECT_EQ(ShortCutToText(action->ShortCut()), QString::fromLatin1(c.Keys)) << c.Action;
    }
}

TEST_F(MainWindowTest, ToolBarAndMenusHoldTheActionsInTheirOrder)
{
    // Turns a bar or menu into one text: a dash for a separator, the action's name otherwise, and
    // a question mark for an entry without an action, so that a forgotten one stands out.
    auto names = [](const QList<TBasicAction*>& actions, const QList<bool>& separators) {
        QStringList out;
        for (int i = 0; i < actions.size(); ++i)
            out << (separators[i] ? QStringLiteral("-") : actions[i] ? actions[i]->Name() : QStringLiteral("?"));
        return out.join(QLatin1Char(','));
    };
    QList<TBasicAction*> actions;
    QList<bool> separators;
    for (int i = 0; i < form->toFile->ButtonCount(); ++i) {
        TToolButton* button = form->toFile->Buttons(i);
        actions << button->Action();
        // Tool buttons tell a separator by their style, while the menu entries below tell it by a
        // caption of a single dash.
        separators << (button->Style() == TToolButtonStyle::tbsSeparator);
    }
    EXPECT_EQ(names(actions, separators),
              QStringLiteral("CambiaDirectory,-,acStyleSelection,CambiaFont,ViewLog,AddUpdateZoppoPrj,POGenerate,"
                             "DBStruct,acDbManager,AggHelp,-,Print,acFilterTable,-,PzDataSetSearch,PzDataSetInsert,"
                             "PzDataSetEdit,PzDataSetDelete,acRefresh,-,actnClone,actnMoveClass,acImportClass,"
                             "RecordDown,RecordUp,-,ActnGotoInherited,JumpToReference,JumpPrior,JumpNext,-,"
                             "acFiltraOggetti,actnModuloPrec,actnModuloSucc,-,PzDataSetFirst,PzDataSetPrior,"
                             "PzDataSetNext,PzDataSetLast"));
    auto menu = [&](int index) {
        QList<TBasicAction*> items;
        QList<bool> seps;
        // The index picks a top-level menu, counted from zero; the entries read are its direct
        // children.
        TMenuItem* top = form->mmMain->Items()->Items(index);
        for (int i = 0; i < top->Count(); ++i) {
            items << top->Items(i)->Action();
            seps << (top->Items(i)->Caption() == QLatin1String("-"));
        }
        return names(items, seps);
    };
    EXPECT_EQ(menu(1), QStringLiteral("ViewLog,AggHelp,-,AddUpdateZoppoPrj,POGenerate,DBStruct,-,acDbManager,"
                                      "acUpdateVirtualContainers,-,acUpdateTranslations,acEmptyTranslations,"
                                      "actnImportFromTrxRepos"));
    EXPECT_EQ(menu(2), QStringLiteral("PzDataSetInsert,PzDataSetEdit,PzDataSetDelete,acRefresh,-,Print,"
                                      "PzDataSetSearch,acFilterTable,-,acFiltraOggetti,actnModuloPrec,"
                                      "actnModuloSucc,-,acExportExcel"));
}

TEST_F(MainWindowTest, IconSizesFollowTheScreenResolution)
{
    form->ScaleForPPI(96);
    EXPECT_EQ(form->SmallIconSize(), 24);
    EXPECT_EQ(form->LargeIconSize(), 32);
    // 144 is one and a half times 96, so 24 becomes 36 and 32 becomes 48.
    form->ScaleForPPI(144);
    EXPECT_EQ(form->SmallIconSize(), 36);
    EXPECT_EQ(form->LargeIconSize(), 48);
    form->ApplyIconSize(true);
    // The button width is the large icon of 48 plus 12, so 60 at this resolution.
    EXPECT_EQ(form->toFile->ButtonWidth(), 48 + 12);
    form->Show();
    // Asks for less than the window allows. It must stay at least 800 by 600.
    form->SetBounds(0, 0, 300, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(form->Widget()->width(), 800);
    EXPECT_GE(form->Widget()->height(), 600);
}

// Edits a description with real key presses, posting once with Return and cancelling once with
// Escape, and checks the file after both.
TEST_F(MainWindowTest, KeyboardEditsAndPostsATableDescription)
{
    openSampleInWindow();
    dm->SetModuleFilterEnabled(false);
    clickContext(TTavContext::cxTabelle);
    ASSERT_TRUE(locateTable(QStringLiteral("TCustomer")));
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TCUSTOMER.1.xml");
    const QByteArray before = FileBytes(file);
    ASSERT_FALSE(before.isEmpty()) << file.toStdString();

    // Key presses and focus need a window that is shown and active. The events are processed so
    // that both have taken effect before the grid is given the focus.
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    QCoreApplication::processEvents();
    form->dgTables->SetFocus();
    QCoreApplication::processEvents();
    // The shortcut works through an action, whose enabled state has to be up to date before the
    // key arrives.
    form->UpdateActions();
    QTest::keyClick(form->dgTables->Widget(), Qt::Key_F5);
    ASSERT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    auto* description = dynamic_cast<TPzXDBEdit*>(form->EditorByName(QStringLiteral("deTabDesciption")));
    ASSERT_NE(description, nullptr);
    description->SetFocus();
    QCoreApplication::processEvents();
    // With all of the old text selected, typing replaces it instead of adding to it.
    description->SelectAll();
    QTest::keyClicks(description->Widget(), QStringLiteral("Clients"));
    // The record has gone into edit since the last update, so the actions are refreshed again
    // before Return is expected to post.
    form->UpdateActions();
    QTest::keyClick(description->Widget(), Qt::Key_Return);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Clients"));
    const QByteArray after = FileBytes(file);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("Clients"));

    // Esc cancels another edit: the file stays as posted.
    form->dgTables->SetFocus();
    QCoreApplication::processEvents();
    form->UpdateActions();
    QTest::keyClick(form->dgTables->Widget(), Qt::Key_F5);
    ASSERT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    description->SetFocus();
    QCoreApplication::processEvents();
    description->SelectAll();
    QTest::keyClicks(description->Widget(), QStringLiteral("Other"));
    form->UpdateActions();
    QTest::keyClick(description->Widget(), Qt::Key_Escape);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    // Compared with the bytes after the post, not with the first ones: the cancelled text must be
    // gone and the posted one kept.
    EXPECT_EQ(FileBytes(file), after);
}

TEST_F(MainWindowTest, ScreenshotOfTheFieldsPage)
{
    openSampleInWindow();
    dm->SetModuleFilterEnabled(false);
    clickContext(TTavContext::cxTabelle);
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    form->UpdatePagesForContext();
    form->pcMain->SetActivePage(form->tsFields);
    form->Show();
    form->SetBounds(0, 0, 1280, 860);
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(TAVORIN_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    // The test checks only that the picture could be drawn and saved. It lands in the build folder
    // for someone to look at.
    EXPECT_TRUE(form->Widget()->grab().save(folder + QStringLiteral("/main-window.png")));
}

// The texts of one record as the grid's columns show them.
QString RowText(TPzXDbGrid* grid)
{
    QStringList cells;
    for (int c = 0; c < grid->Columns()->Count(); ++c) {
        TField* field = grid->Columns()->Items(c)->Field();
        cells << (field ? field->DisplayText() : QStringLiteral("<none>"));
    }
    return cells.join(u'|');
}

// Every row the grid paints, read through its link's window as painting does.
QStringList GridRows(TPzXDbGrid* grid)
{
    QStringList rows;
    TGridDataLink* link = grid->DataLink();
    // A link that is not active has no rows to read, so the list stays empty.
    if (!link->Active())
        return rows;
    // Moving the link's active record changes the record the fields read from, so the old position
    // is put back before returning.
    const int saved = link->ActiveRecord();
    // The link counts the rows in its window and not the whole data set, so only rows the grid
    // holds are read.
    for (int r = 0; r < link->RecordCount(); ++r) {
        link->SetActiveRecord(r);
        rows << RowText(grid);
    }
    link->SetActiveRecord(saved);
    return rows;
}

// The data set's records in order, walked on their own, the current one put back.
QStringList RecordRows(TPzXDbGrid* grid)
{
    QStringList rows;
    TDataSet* ds = grid->DataSet();
    // Walking the records moves the data set and with it the grid, so a caller that wants the
    // grid's rows as they stand must read them first.
    const TBookmark mark = ds->Bookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << RowText(grid);
    // There is no bookmark to return to when the data set was empty.
    if (!mark.isEmpty() && ds->BookmarkValid(mark))
        ds->GotoBookmark(mark);
    return rows;
}

// Takes the names from the columns and not from their fields, so a column without a field is
// listed as well.
QStringList ColumnFields(TPzXDbGrid* grid)
{
    QStringList names;
    for (int c = 0; c < grid->Columns()->Count(); ++c)
        names << grid->Columns()->Items(c)->FieldName();
    return names;
}

// What a page's grid shows must be the data set's records: a run of them in
// order with none repeated or blank, as many as fit or exist, the current
// record on the marked row.
void ExpectGridShowsRecords(TPzXDbGrid* grid, const char* page)
{
    SCOPED_TRACE(page);
    ASSERT_TRUE(grid->DataLink()->Active());
    // The painted rows, the marked row and the current record's text are all taken before the
    // records are walked, because that walk moves the grid.
    const QStringList shown = GridRows(grid);
    const int current = grid->DataLink()->ActiveRecord();
    const QString currentText = RowText(grid);
    const QStringList records = RecordRows(grid);
    // With room for 20 rows and 8 records the grid must show 8; with room for 5 and 30 records it
    // must show 5.
    EXPECT_EQ(shown.size(), std::min(grid->VisibleRowCount(), int(records.size())));
    if (shown.isEmpty())
        return;
    // The grid may be scrolled, so the run starts wherever its first row is found among the
    // records. If that is record 3 and ten rows are shown, they must equal records 3 to 12.
    const int first = int(records.indexOf(shown.first()));
    ASSERT_GE(first, 0) << shown.first().toStdString();
    // Joined into one text, a difference prints both lists in full, and a repeated, missing or
    // swapped row shows at once.
    EXPECT_EQ(shown.join(u'\n').toStdString(), records.mid(first, shown.size()).join(u'\n').toStdString());
    EXPECT_EQ(shown.value(current).toStdString(), currentText.toStdString());
}

// The columns each page's grid is given, one list per page.
const std::pair<const char*, const char*> PageColumns[] = {
    {"tsModels", "ModName,SourcePath,RepositoryPath,Description,ChildUnitPrefix,Company,ConnectionName,SkipUpdateDB,"
                 "UsePrimaryKey"},
    {"tsTables", "Id_help,TabLgName,TabPhName,Description,Description2,ParentClassName,ModuleName,TabCache,TabInMem,"
                 "Note"},
    {"tsFields", "FldInherited,FldNumFld,FldLgName,DesType,FldLkClass,Description,Description2,FldRqd,FldPhName,"
                 "FldLkTable,FldContainer,FldLen,FldDec,FldPrcsn,FldDispWidth,FldDflVal,FldDspFmt,FldEdtMask,"
                 "FldRdOnly,Id_help"},
    {"tsIndex", "KeyPrimary,KeyLgName,Description,KeyFlds,KeyUnique,KeyDscndg,KeyCaseSen"},
    {"tsLayouts", "LayLgName,LayObject,LayStdType"},
    {"tsRelations", "RelActive,RelName,RelLgTFlds,RelLookTab,Description,RelLkTFlds"},
    {"tsTriggers", "TrgName,Position,Description"},
    {"tsStoredProc", "SpLgName,Description,ModuleName,Id_Help"},
    {"tsViews", "ViLgName,Description,ModuleName,Id_Help"},
    {"tsScripts", "ScLgName,Description,ModuleName,Id_Help"},
};

// An unknown page gives an empty text, which then fails against a grid that has columns.
QString PageColumnsOf(const QString& page)
{
    for (const auto& [name, columns] : PageColumns)
        if (page == QLatin1String(name))
            return QString::fromLatin1(columns);
    return QString();
}

// Checks the grid of each page in each context, then moves to other tables and checks that the
// detail grids follow.
TEST_F(MainWindowTest, EveryPagesGridShowsItsListedColumnsAndTheRecordsInOrder)
{
    openSampleInWindow();
    dm->SetModuleFilterEnabled(false);
    clickContext(TTavContext::cxTabelle);
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    form->UpdatePagesForContext();
    // The fields page is brought to the front before the window is first shown, so the first check
    // sees a grid that has just been laid out.
    form->pcMain->SetActivePage(form->tsFields);
    form->Show();
    form->SetBounds(0, 0, 1280, 860);
    QCoreApplication::processEvents();

    // Brings the named page to the front and lets pending events run, so the grid has its final
    // size and rows. A name that is not found gives null, which the caller has to check.
    auto showPage = [this](const QString& name) {
        TTabSheet* page = nullptr;
        for (int i = 0; i < form->pcMain->PageCount(); ++i)
            if (form->pcMain->Pages(i)->Name() == name)
                page = form->pcMain->Pages(i);
        if (page)
            form->pcMain->SetActivePage(page);
        QCoreApplication::processEvents();
        return page;
    };
    auto checkPage = [&](const QString& name) {
        SCOPED_TRACE(name.toStdString());
        TTabSheet* page = showPage(name);
        ASSERT_NE(page, nullptr);
        TPzXDbGrid* grid = form->GridOf(page);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(ColumnFields(grid).join(u',').toStdString(), PageColumnsOf(name).toStdString());
        // The titles the window gives stay the grid's.
        const std::pair<const char*, QString> titles[] = {
            {"tsRelations", QStringLiteral("Attiva")},
            {"tsScripts", QStringLiteral("Ordine")},
        };
        for (const auto& [titled, caption] : titles)
            if (name == QLatin1String(titled)) {
                // The scripts page sets the title of its fourth column, Id_Help, while the
                // relations page sets that of its first, RelActive.
                TColumn* column = name == QLatin1String("tsScripts") ? grid->Columns()->Items(3)
                                                                      : grid->Columns()->Items(0);
                EXPECT_EQ(column->Title()->Caption().toStdString(), caption.toStdString());
            }
        if (name == QLatin1String("tsRelations")) {
            EXPECT_EQ(grid->Columns()->Items(3)->Title()->Caption().toStdString(), "Nome Tabella di Lookup o Master");
        }
        ExpectGridShowsRecords(grid, name.toLatin1().constData());
    };
    // The fields of TOrder, as the user sees them first.
    checkPage(QStringLiteral("tsFields"));
    // Makes sure that the check just done had a fair number of records to compare.
    EXPECT_GT(dm->tbFields->RecordCount(), 5);

    const std::pair<TTavContext, QStringList> contexts[] = {
        {TTavContext::cxTabelle,
         {QStringLiteral("tsTables"), QStringLiteral("tsFields"), QStringLiteral("tsIndex"),
          QStringLiteral("tsLayouts"), QStringLiteral("tsRelations"), QStringLiteral("tsTriggers")}},
        {TTavContext::cxModelli, {QStringLiteral("tsModels")}},
        {TTavContext::cxProcedure, {QStringLiteral("tsStoredProc")}},
        {TTavContext::cxViste, {QStringLiteral("tsViews")}},
        {TTavContext::cxScripts, {QStringLiteral("tsScripts")}},
    };
    for (const auto& [context, pages] : contexts) {
        clickContext(context);
        for (const QString& name : pages)
            checkPage(name);
    }

    // Scrolled to another table, the detail grids show that table's records:
    // located, and moved on with the keyboard in the tables grid.
    auto expectFieldsOfCurrentTable = [&](const char* step) {
        SCOPED_TRACE(step);
        // The expected names come from the table object in the dictionary, not from the data set,
        // so a data set left on the wrong table cannot agree with itself.
        TDictTable* table = dm->CurrentTable();
        ASSERT_NE(table, nullptr);
        QStringList own, listed;
        for (int i = 0; i < table->DictFieldCount(); ++i)
            own << table->GetDictFields(i)->FldLgName();
        showPage(QStringLiteral("tsFields"));
        for (const QString& row : GridRows(form->dgFields))
            listed << row.section(u'|', 2, 2);
        // Section 2 is the third cell, FldLgName, which stands after FldInherited and FldNumFld in
        // the page's columns. The list must begin with the table's first field.
        EXPECT_EQ(listed.join(u',').toStdString(), own.mid(0, listed.size()).join(u',').toStdString());
        EXPECT_EQ(listed.size(), std::min(int(own.size()), form->dgFields->VisibleRowCount()));
    };
    clickContext(TTavContext::cxTabelle);
    showPage(QStringLiteral("tsTables"));
    ASSERT_TRUE(locateTable(QStringLiteral("TCustomer")));
    QCoreApplication::processEvents();
    // The first entry is the tables context, so its six pages are checked again, now for
    // TCustomer.
    for (const QString& name : contexts[0].second)
        checkPage(name);
    expectFieldsOfCurrentTable("located");
    EXPECT_EQ(dm->CurrentTable()->TabLgName(), QStringLiteral("TCustomer"));
    // Two steps down need at least two tables after TCustomer. Each step starts on the tables
    // page, since its grid has to be visible to take the focus and the key.
    for (int step = 0; step < 2; ++step) {
        showPage(QStringLiteral("tsTables"));
        const QString before = dm->CurrentTable()->TabLgName();
        form->dgTables->SetFocus();
        QTest::keyClick(form->dgTables->Widget(), Qt::Key_Down);
        QCoreApplication::processEvents();
        // Guards the checks that follow: had the key not moved the grid, they would repeat
        // themselves on the same table.
        EXPECT_NE(dm->CurrentTable()->TabLgName(), before);
        checkPage(QStringLiteral("tsTables"));
        expectFieldsOfCurrentTable("moved down");
        checkPage(QStringLiteral("tsFields"));
    }
}

} // namespace
