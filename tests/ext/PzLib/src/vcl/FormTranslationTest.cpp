/*
 * Checks how forms built in several inheritance levels get their texts recorded and translated,
 * using one XML file per level under ENG/Forms. A temporary folder serves as the repository. In
 * update mode, creating a form writes its texts there; the tests then edit those files and create
 * the form again to see which text wins. Further tests cover the naming of levels, the choice of
 * language at startup and the window lock around a monitor DPI change. The translator's settings
 * and the form design are global, so the fixture resets both around each of its tests.
 */
#include "fmTrxBase.h"

#include "ComCtrls.h"
#include "StdCtrls.h"

#include "Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What the derived level builds; tests change it between creations.
struct TDesign
{
    // The accented letter also has to survive being saved to the XML file and read back.
    QString CityCaption = QStringLiteral("Città");
    bool WithCity = true;
};
// Global because NewForm is given only the owner, so a test has no other way to pass choices to
// the constructor. SetUp restores the defaults, which keeps one test's changes out of the next.
TDesign Design;

// Middle level of the test form. It holds one control for each way a text is stored: a single
// caption, memo lines, list columns and status panels.
class TfmAnagrafica : public TfmTrxBase
{
public:
    explicit TfmAnagrafica(TComponent* owner) : TfmTrxBase(owner)
    {
        NameLabel = new TLabel(this);
        // The component name is the key of the translation row, so the strings passed to Translate
        // and Row must match it exactly.
        NameLabel->SetName(QStringLiteral("lbNome"));
        NameLabel->SetParent(this);
        NameLabel->SetCaption(QStringLiteral("Nome"));
        Notes = new TMemo(this);
        Notes->SetName(QStringLiteral("mmNote"));
        Notes->SetParent(this);
        Notes->Lines()->SetText(QStringLiteral("riga uno\r\nriga due\r\n"));
        Columns = new TListView(this);
        Columns->SetName(QStringLiteral("lvElenco"));
        Columns->SetParent(this);
        for (const char* c : {"Codice", "Descrizione", "Note"})
            Columns->Columns()->Add()->SetCaption(QString::fromUtf8(c));
        Status = new TStatusBar(this);
        Status->SetName(QStringLiteral("sbStato"));
        Status->SetParent(this);
        Status->Panels()->Add()->SetText(QStringLiteral("Pronto"));
        SetCaption(QStringLiteral("Anagrafica"));
        // Comes last, when this level's controls exist and carry their original texts. The derived
        // constructor has not run its body yet, so only what exists by now can belong to this
        // level.
        ReadState(QStringLiteral("fmAnagrafica"));
    }
    TLabel* NameLabel;
    TMemo* Notes;
    TListView* Columns;
    TStatusBar* Status;
};

// Deepest level. Its label is created after the base level's ReadState call, which is why lbCitta
// is expected in fmCliente and not in fmAnagrafica.
class TfmCliente : public TfmAnagrafica
{
public:
    explicit TfmCliente(TComponent* owner) : TfmAnagrafica(owner)
    {
        if (Design.WithCity) {
            City = new TLabel(this);
            City->SetName(QStringLiteral("lbCitta"));
            City->SetParent(this);
            City->SetCaption(Design.CityCaption);
        }
        ReadState(QStringLiteral("fmCliente"));
    }
    // Stays null when the design leaves the label out, so tests may use it only with WithCity set.
    TLabel* City = nullptr;
};

class FormTranslationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Repo.isValid());
        Design = TDesign();
        // The translatable properties.
        {
            // Set before the list is opened, appended to and saved; Translate does the same for
            // its own edits.
            UpdateMode = true;
            TCDSTrxPropList list;
            list.SetFileName(Repo.filePath(QStringLiteral("TrxDefine.xml")));
            list.OpenCDS();
            struct TRow
            {
                const char* Class;
                const char* Property;
                int Kind;
            };
            // The label, memo and form rows name base classes, yet they cover the TLabel, TMemo
            // and form instances built above. The last two rows name a class and a property that
            // don't exist: creating a form must get past them without failing.
            for (const TRow& r : {TRow{"TCustomForm", "Caption", 0}, TRow{"TCustomLabel", "Caption", 0},
                                  TRow{"TCustomMemo", "Lines", 1}, TRow{"TListView", "Columns", 3},
                                  TRow{"TStatusBar", "Panels", 4}, TRow{"TNoSuchClass", "Caption", 0},
                                  TRow{"TCustomLabel", "NoSuchProperty", 0}}) {
                list.Append();
                list.ComponentClassNameField()->SetAsString(QString::fromLatin1(r.Class));
                list.PropertyNameField()->SetAsString(QString::fromLatin1(r.Property));
                list.FieldTrxKind()->SetAsInteger(r.Kind);
                list.Post();
            }
            list.SaveReformatXMLUTF8(true);
        }
        Owner = std::make_unique<TComponent>(nullptr);
    }
    void TearDown() override
    {
        // Forms go first, while the translator they were created with is still set up. The call
        // after it selects the source language with no repository, leaving no translation for
        // later tests.
        Owner.reset();
        InitTranslator(QString(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
    }
    QString Path(const QString& relative) const { return Repo.filePath(relative); }
    // The texts in the code are Italian and the target is English. Pass true to have form creation
    // record texts, false to check the translations applied to a form.
    void Start(bool updateMode) { InitTranslator(Repo.path(), TAppLanguage::mlEnglish, updateMode, TAppLanguage::mlItalian); }
    // Edits one level file: sets the translation of a row, adding the row when missing.
    void Translate(const QString& form, const QString& component, const QString& property, const QString& text)
    {
        // The mode is global, so the caller's value is put back at the end; otherwise a form
        // created after an edit would run in update mode.
        const bool saved = UpdateMode;
        UpdateMode = true;
        TCDSTranslator file;
        file.SetFileName(Path(QStringLiteral("ENG/Forms/%1.xml").arg(form)));
        file.OpenCDS();
        QString old;
        // A successful search leaves the found row current, and Append with Post leaves the new
        // one current, so SetRecordValues below writes to the right row in both cases.
        if (!file.FindTranslation(component, property, old)) {
            file.Append();
            file.TypeField()->SetAsString(QStringLiteral("F"));
            file.CompNameField()->SetAsString(component);
            file.PropNameField()->SetAsString(property);
            file.OrigValueField()->SetAsString(QStringLiteral("x"));
            file.StatusField()->SetAsString(QStringLiteral("!"));
            file.DeletedField()->SetAsBoolean(false);
            file.Post();
        }
        // An empty text still leaves a row, marked as to be translated. That differs from having
        // no row: the row stops the search from falling back to a shallower level.
        file.SetRecordValues(text.isEmpty() ? TAppTrxStatus::tsDaTradurre : TAppTrxStatus::tsTradotto, std::nullopt,
                             text);
        file.SaveReformatXMLUTF8(true);
        UpdateMode = saved;
    }
    struct TRow
    {
        bool Found = false;
        QString Original;
        QString Translation;
        QString Status;
    };
    // Reads a row back from the saved file, not from the translator's memory. When the row is
    // missing, Found stays false and the strings stay empty.
    TRow Row(const QString& form, const QString& component, const QString& property)
    {
        TCDSTranslator file;
        file.SetFileName(Path(QStringLiteral("ENG/Forms/%1.xml").arg(form)));
        file.OpenCDS();
        TRow row;
        QString text;
        row.Found = file.FindTranslation(component, property, text);
        if (row.Found) {
            row.Original = file.OrigValueField()->AsString();
            row.Translation = text;
            row.Status = file.StatusField()->AsString();
        }
        return row;
    }
    QTemporaryDir Repo;
    std::unique_ptr<TComponent> Owner;
};

TEST_F(FormTranslationFixture, UpdateModeRecordsEachTextInTheShallowestLevelThatHasIt)
{
    Start(true);
    // The form is still alive when the rows are read below, so creation alone must have written
    // the files.
    NewForm<TfmCliente>(Owner.get());
    // The base level has no text of its own, so its file holds no change to save.
    EXPECT_FALSE(QFile::exists(Path("ENG/Forms/fmTrxBase.xml")));
    const TRow baseName = Row("fmAnagrafica", "lbNome", "Caption");
    EXPECT_TRUE(baseName.Found);
    EXPECT_EQ(baseName.Status, QStringLiteral("!"));
    EXPECT_EQ(Row("fmAnagrafica", "mmNote", "Lines").Original, QStringLiteral("riga uno\r\nriga due\r\n"));
    EXPECT_EQ(Row("fmAnagrafica", "lvElenco", "Columns").Original, QStringLiteral("Codice\r\nDescrizione\r\nNote\r\n"));
    EXPECT_EQ(Row("fmAnagrafica", "Self", "Caption").Original, QStringLiteral("Anagrafica"));
    EXPECT_FALSE(Row("fmCliente", "lbNome", "Caption").Found);
    EXPECT_EQ(Row("fmCliente", "lbCitta", "Caption").Original, QStringLiteral("Città"));
}

TEST_F(FormTranslationFixture, TwoLevelsWithFallbackAndAnEmptyTranslationBlocksIt)
{
    Start(true);
    // Deleting the form frees the name fmCliente, so the next instance gets it again without a
    // number.
    delete NewForm<TfmCliente>(Owner.get());
    Translate("fmAnagrafica", "lbNome", "Caption", "Name");
    Translate("fmAnagrafica", "lvElenco", "Columns", "Code\r\nDescription\r\n");
    Translate("fmAnagrafica", "sbStato", "Panels", "Ready\r\n");
    Translate("fmAnagrafica", "mmNote", "Lines", "line one\r\n");
    Translate("fmAnagrafica", "Self", "Caption", "Registry");
    Translate("fmCliente", "lbCitta", "Caption", "City");
    Translate("fmCliente", "Self", "Caption", ""); // blocks the base level's translation

    Start(false);
    auto* form = NewForm<TfmCliente>(Owner.get());
    EXPECT_EQ(form->NameLabel->Caption(), QStringLiteral("Name"));
    EXPECT_EQ(form->City->Caption(), QStringLiteral("City"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Anagrafica"));
    EXPECT_EQ(form->Notes->Lines()->Text(), QStringLiteral("line one\r\n"));
    EXPECT_EQ(form->Columns->Columns()->Items(0)->Caption(), QStringLiteral("Code"));
    EXPECT_EQ(form->Columns->Columns()->Items(1)->Caption(), QStringLiteral("Description"));
    EXPECT_EQ(form->Columns->Columns()->Items(2)->Caption(), QStringLiteral("Note")); // no line: unchanged
    EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), QStringLiteral("Ready"));

    // A second instance takes "_1" and shares the first one's files.
    auto* second = NewForm<TfmCliente>(Owner.get());
    EXPECT_EQ(second->Name(), QStringLiteral("fmCliente_1"));
    EXPECT_EQ(second->City->Caption(), QStringLiteral("City"));
    TStringList* levels = second->GetFormTranslator()->GetFormList();
    // Levels run from base to derived: 0 is fmTrxBase, 1 fmAnagrafica, 2 fmCliente. The last name
    // carries no "_1", although the form itself does.
    ASSERT_EQ(levels->Count(), 3);
    EXPECT_EQ(levels->Get(0), QStringLiteral("fmTrxBase"));
    EXPECT_EQ(levels->Get(2), QStringLiteral("fmCliente"));
    int level = -1;
    // The level returned is the one that introduces the component: 2 for the city label, 1 for the
    // inherited name label.
    EXPECT_TRUE(second->GetFormTranslator()->GotoComponent(second->City, level));
    EXPECT_EQ(level, 2);
    EXPECT_TRUE(second->GetFormTranslator()->GotoComponent(second->NameLabel, level));
    EXPECT_EQ(level, 1);
}

TEST_F(FormTranslationFixture, AChangedCaptionIsMarkedAndARemovedComponentLosesItsRows)
{
    Start(true);
    delete NewForm<TfmCliente>(Owner.get());
    Translate("fmCliente", "lbCitta", "Caption", "City");
    // Translate changed the file through its own dataset, so the translator is initialised again
    // before the next form is created.
    Start(true);
    Design.CityCaption = QStringLiteral("Comune");
    delete NewForm<TfmCliente>(Owner.get());
    const TRow changed = Row("fmCliente", "lbCitta", "Caption");
    // The new original replaces "Città", while the old translation is kept and the status turns to
    // "?".
    EXPECT_EQ(changed.Status, QStringLiteral("?"));
    EXPECT_EQ(changed.Original, QStringLiteral("Comune"));
    EXPECT_EQ(changed.Translation, QStringLiteral("City"));

    Design.WithCity = false;
    delete NewForm<TfmCliente>(Owner.get());
    EXPECT_FALSE(Row("fmCliente", "lbCitta", "Caption").Found);
    EXPECT_TRUE(Row("fmAnagrafica", "lbNome", "Caption").Found);
}

TEST_F(FormTranslationFixture, NothingIsTranslatedInTheDefaultLanguageAndAMissingListIsNoError)
{
    InitTranslator(Repo.path(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
    auto* form = NewForm<TfmCliente>(Owner.get());
    // With the target equal to the source language no level is registered, and -1 reports that.
    EXPECT_EQ(form->GetFormTranslator()->AddForm(form, form->Name()), -1);
    EXPECT_EQ(form->NameLabel->Caption(), QStringLiteral("Nome"));
    EXPECT_FALSE(QDir(Path("ENG")).exists());

    QTemporaryDir empty;
    // This folder has no TrxDefine.xml, so no property is listed as translatable and the form
    // keeps its own texts.
    InitTranslator(empty.path(), TAppLanguage::mlEnglish, false, TAppLanguage::mlItalian);
    auto* plain = NewForm<TfmCliente>(Owner.get());
    EXPECT_EQ(plain->NameLabel->Caption(), QStringLiteral("Nome"));
}

TEST_F(FormTranslationFixture, AMalformedTranslationFileFailsTheFormsCreationNamingTheFile)
{
    ASSERT_TRUE(QDir().mkpath(Path("ENG/Forms")));
    QFile broken(Path("ENG/Forms/fmAnagrafica.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<DATAPACKET><broken");
    // Closing flushes the text to disk before the form's creation reads it.
    broken.close();
    Start(false);
    try {
        NewForm<TfmCliente>(Owner.get());
        ADD_FAILURE() << "the creation must fail";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("fmAnagrafica.xml"))) << e.Message().toStdString();
    }
}

// Only an underscore followed by digits up to the end is cut: "fmX_12" gives "fmX", but "fmX_" has
// no digits and stays whole. This is how numbered instances share one set of files.
TEST(FormTranslatorTest, LevelNamesDropATrailingNumberOnly)
{
    struct TCase
    {
        const char* Name;
        const char* Level;
    };
    for (const TCase& c : {TCase{"fmX_1", "fmX"}, TCase{"fmX_12", "fmX"}, TCase{"fmX_a", "fmX_a"},
                           TCase{"fm_X", "fm_X"}, TCase{"fmX", "fmX"}, TCase{"fmX_", "fmX_"}})
        EXPECT_EQ(TFormTranslator::LevelName(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Level)) << c.Name;
}

TEST(LanguageStartupTest, ReadsTheUsersLanguageAndRefusesUnknownCodes)
{
    // Removes stored settings so that the first read shows the default; the same removal at the
    // end keeps the values written here from later tests.
    QFile::remove(TRegistry::SettingsFileName());
    EXPECT_EQ(ReadUILanguage(), TAppLanguage::mlEnglish);
    EXPECT_EQ(GetCurrentLanguage(), TAppLanguage::mlItalian);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The key is the program's full path without its extension. The registry path opened below
    // must be built from the same key, or ReadUILanguage would not see the values.
    const QString key = QDir(program.absolutePath()).filePath(program.completeBaseName());
    WriteAppLanguage(QStringLiteral("Varunel"), key, TAppLanguage::mlGerman);
    EXPECT_EQ(ReadUILanguage(), TAppLanguage::mlGerman);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Varunel\\") + key, true));
    reg.WriteString(QStringLiteral("Language"), QStringLiteral("XYZ"));
    try {
        ReadUILanguage();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Translator Error! Language corresponding to XYZ not allowed."));
    }
    EXPECT_EQ(GetCurrentLanguage(), TAppLanguage::mlItalian);

    reg.WriteString(QStringLiteral("Language"), QStringLiteral("ITA"));
    // Portuguese is used nowhere else here, so finding it unchanged proves that the hook was not
    // called for the source language.
    TAppLanguage handed = TAppLanguage::mlPortuguese;
    SetUILanguageHook([&](TAppLanguage l) { handed = l; });
    InitUILanguage();
    EXPECT_FALSE(IsTranslationActive());
    EXPECT_EQ(handed, TAppLanguage::mlPortuguese);
    // The hook captures a local variable by reference and must be removed before that variable
    // goes out of scope.
    SetUILanguageHook(nullptr);
    QFile::remove(TRegistry::SettingsFileName());
}

TEST(DpiLockTest, OneWindowIsLockedAtATime)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* first = NewForm<TfmTrxBase>(owner.get());
    auto* second = NewForm<TfmTrxBase>(owner.get());
    EXPECT_EQ(second->Name(), QStringLiteral("fmTrxBase_1"));
    first->FormBeforeMonitorDpiChanged(first, 96, 144);
    EXPECT_FALSE(first->Widget()->updatesEnabled());
    // The first window never gets its "after" call, so the second one's "before" call has to
    // release it; otherwise it would stay frozen.
    second->FormBeforeMonitorDpiChanged(second, 96, 144);
    EXPECT_TRUE(first->Widget()->updatesEnabled());
    EXPECT_FALSE(second->Widget()->updatesEnabled());
    EXPECT_EQ(DpiLockedWindow(), second->Widget());
    second->FormAfterMonitorDpiChanged(second, 96, 144);
    EXPECT_TRUE(second->Widget()->updatesEnabled());
    EXPECT_EQ(DpiLockedWindow(), nullptr);
    // Locking does not scale: going from 96 to 144 would turn 354 into 531 and -12 into -18.
    EXPECT_EQ(first->ClientWidth(), 354);
    EXPECT_EQ(first->Font()->Height(), -12);
}

} // namespace
