// The walk over every window the program makes, in both interface languages,
// against the translation repository that the build puts beside the program.

#include "FGryphelNv.h"

#include "WorkspaceTestSupport.h"

#include "FAboutGryphel.h"
#include "FDBStructureNv.h"
#include "FDbManagerFireDAC.h"
#include "FDefIndiceNv.h"
#include "FElencoCampiNv.h"
#include "FElencoModelliNv.h"
#include "FElencoTabelleNv.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FRichEditor.h"
#include "FPzXRicercaVCL.h"
#include "FSplash.h"

#include "CDSTranslator.h"
#include "CDSTranslatorVCL.h"
#include "PzMultiLanguage.h"
#include "fmTrxBase.h"

#include "DBStdCtrls.h"
#include "DataSet.h"
#include "Dialogs.h"
#include "Fields.h"
#include "Forms.h"
#include "Reflection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The repository's source data, and its copy that the build puts beside the
// program (the program reads "<program folder>/../TrxRepository").
const QString SourceRepository = QDir::cleanPath(QStringLiteral(TAVORIN_SAMPLES "/../TrxRepository"));
const QString BuiltRepository = QStringLiteral(TAVORIN_BUILD_DIR "/src/TrxRepository");

// Texts that English shows as designed: the program writes them in English
// already, or they are the same word in both languages.
const QStringList SameInBothLanguages = {
    QStringLiteral("OK"), QStringLiteral("Tavorin"), QStringLiteral("Translate fields descriptions"),
    QStringLiteral("Case Sensitive"), QStringLiteral("Descending"), QStringLiteral("Unique"),
    QStringLiteral("Primary Key"), QStringLiteral("Embedded"), QStringLiteral("Record type"),
    QStringLiteral("Layout"), QStringLiteral("Normal\r\nUpperCase\r\nLowerCase\r\n"),
    QStringLiteral("References\r\nDates\r\nIntegers\r\nCurrencies\r\nFloats\r\nStrings\r\n"),
    QStringLiteral("Standard Layout"), QStringLiteral("Left-Middle\r\nTop-Left\r\nCustom\r\n"),
    QStringLiteral("Modules"), QStringLiteral("Units"), QStringLiteral("Classes"), QStringLiteral("Tables"),
    QStringLiteral("SQL"), QStringLiteral("Procedures"), QStringLiteral("SQL views"), QStringLiteral("SQL scripts"),
    QStringLiteral("Modules\nUnits"), QStringLiteral("Classes\nTables"), QStringLiteral("SQL\nProcedures"),
    // The SQL console and the rich-text editor are written in English.
    QStringLiteral("Varunel Database Manager"), QStringLiteral("Apply Updates"), QStringLiteral("Undo"),
    QStringLiteral("Connect"), QStringLiteral("Disconnect"), QStringLiteral("Copy"), QStringLiteral("Cut"),
    QStringLiteral("Paste"), QStringLiteral("E&xit"), QStringLiteral("&Open configuration..."),
    QStringLiteral("Close results"), QStringLiteral("Open..."),
    QStringLiteral("Show fields, indexes and data of selected table/view"), QStringLiteral("Database List"),
    QStringLiteral("Columns"), QStringLiteral("Data"), QStringLiteral("Indexes"), QStringLiteral("Messages"),
    QStringLiteral("Query results"), QStringLiteral("SQL Script"), QStringLiteral("Data structure"),
    QStringLiteral("Summary"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline"),
    QStringLiteral("Centered"), QStringLiteral("Left justify"), QStringLiteral("Right justify"),
    QStringLiteral("Dotted list|Enter dotted list mode"), QStringLiteral("Font name|Select font name and type"),
    QStringLiteral("Font size|Select font size"),
    // Field labels that are identifiers or the same in English.
    QStringLiteral("TPzPersaObject"), QStringLiteral("FldJSONName"), QStringLiteral("FldType.Description"),
    QStringLiteral("FldType.Id"), QStringLiteral("KeyUnique"), QStringLiteral("Implementation Uses"),
    QStringLiteral("Interface Consts"), QStringLiteral("Interface Uses"), QStringLiteral("Resourcestrings"),
    QStringLiteral("Order"), QStringLiteral("ScriptType"), QStringLiteral("Record Type"),
    QStringLiteral("TrgAuto.Description"), QStringLiteral("TrgAuto.Id"), QStringLiteral("Edit Mask"),
};

// Texts that are no words: set at run time from the application title, or
// the glyphs of the rich-text editor's ruler.
const QStringList NotWords = {
    QStringLiteral("SplashForm.paTitle.Caption"), QStringLiteral("fmRichEditor.Ruler.Caption"),
    QStringLiteral("fmRichEditor.FirstInd.Caption"), QStringLiteral("fmRichEditor.LeftInd.Caption"),
    QStringLiteral("fmRichEditor.RightInd.Caption"),
};

struct TTranslatable
{
    QString Class, Property;
    int Kind = 0;
};

// The properties that hold displayed text: captions, hints, field labels
// (grid titles and editor labels) and radio items (whose stored values are
// a list of their own). Never texts, masks, formats or shortcuts that carry
// values.
const TTranslatable DisplayedTextProperties[] = {
    {QStringLiteral("TComponent"), QStringLiteral("Caption"), 0},
    {QStringLiteral("TComponent"), QStringLiteral("Hint"), 0},
    {QStringLiteral("TField"), QStringLiteral("DisplayLabel"), 0},
    {QStringLiteral("TCustomRadioGroup"), QStringLiteral("Items"), 1},
    {QStringLiteral("TListView"), QStringLiteral("Columns"), 3},
    {QStringLiteral("TStatusBar"), QStringLiteral("Panels"), 4},
};

// The rows of the translatable-property list of the repository.
std::vector<TTranslatable> TranslatableProperties()
{
    std::vector<TTranslatable> rows;
    TCDSTrxPropList* list = TrxPropList();
    if (!list || !list->Active())
        return rows;
    list->First();
    while (!list->Eof()) {
        rows.push_back({list->ComponentClassNameField()->AsString(), list->PropertyNameField()->AsString(),
                        list->FieldTrxKind()->AsInteger()});
        list->Next();
    }
    return rows;
}

// Every translatable text of a window: "window.component.property" to text,
// for the named components the translator walks (the window itself and what
// it owns).
using TTexts = QMap<QString, QString>;

void CollectTexts(TComponent* window, const std::vector<TTranslatable>& rows, TTexts& texts)
{
    TCDSTrxPropList* list = TrxPropList();
    QString prefix = window->Name();
    if (const int underscore = prefix.lastIndexOf(u'_'); underscore > 0)
        prefix.truncate(underscore);
    prefix += u'.';
    auto visit = [&](TComponent* c, const QString& name) {
        if (name.isEmpty())
            return;
        // A data-aware radio group stores its item's text when it has no
        // values of its own: translating its items would change what is
        // stored.
        if (auto* radio = dynamic_cast<TDBRadioGroup*>(c); radio && radio->Values()->Count() != radio->Items()->Count())
            texts[QStringLiteral("!unsafe.") + prefix + name] = radio->Items()->Text();
        for (const TTranslatable& row : rows) {
            const TClassInfo* cls = list->RegisteredClass(row.Class);
            if (!cls || !c->InheritsFrom(*cls) || !IsPublishedProp(c, row.Property))
                continue;
            QString value;
            if (TCDSTranslatorVCL::ReadByKind(c, row.Property, row.Kind, value) && !value.trimmed().isEmpty())
                texts[prefix + name + u'.' + row.Property] = value;
        }
    };
    visit(window, QStringLiteral("Self"));
    for (int i = 0; i < window->ComponentCount(); ++i)
        visit(window->Components(i), window->Components(i)->Name());
}

class LanguageWalk : public WorkspaceTest
{
protected:
    void TearDown() override
    {
        TDialogTestHook::Reset();
        InitTranslator(QString(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
        WorkspaceTest::TearDown();
    }

    // Makes every window in `language`, from the repository in `folder`
    // (none: the designed texts), in update mode when asked, and gathers
    // their translatable texts.
    TTexts walk(const QString& folder, TAppLanguage language, bool updateMode)
    {
        InitTranslator(folder, language, updateMode, TAppLanguage::mlItalian);
        OpenTranslationRepositoryAt(folder, language);
        if (updateMode)
            ::UpdateMode = true;
        const std::vector<TTranslatable> rows = TranslatableProperties();
        InitDBStructureUnit();
        TTexts texts;
        // The data module first: the windows show its fields' labels.
        delete dm;
        dm = CreateDataModule<TdmTavorin>(nullptr);
        CollectTexts(dm, rows, texts);
        // Its fields are made when a dictionary opens; their labels are the
        // grids' titles. A label that is the field's own name is no word.
        openSample();
        for (int i = 0; i < dm->ComponentCount(); ++i)
            if (auto* dataSet = dynamic_cast<TDataSet*>(dm->Components(i)))
                for (int f = 0; f < dataSet->FieldCount(); ++f) {
                    TField* field = dataSet->Fields().Fields(f);
                    const QString key = QStringLiteral("dmTavorinFields.") + dataSet->Name()
                                        + QString(field->FieldName()).remove(u'.') + QStringLiteral(".DisplayLabel");
                    texts[key] = field->DisplayLabel();
                    if (field->DisplayLabel() == field->FieldName())
                        identifiers << key;
                }
        const std::vector<std::function<TComponent*()>> windows = {
            [] { return NewForm<TfmGryphelNv>(nullptr); },
            [] { return NewForm<TfmLogResult>(nullptr); },
            [] { return NewForm<TfmProgressForm>(nullptr); },
            [] { return NewForm<TfmLoginDB>(nullptr); },
            [] { return NewForm<TfmDBStructureNv>(nullptr); },
            [] { return NewForm<TfmDbManagerFireDAC>(nullptr); },
            [] { return NewForm<TfmElencoModelli>(nullptr); },
            [] { return NewForm<TfmElencoTabelle>(nullptr); },
            [] { return NewForm<TfmElencoCampi>(nullptr); },
            [] { return NewForm<TfmDefIndice>(nullptr); },
            [] { return NewForm<TSplashForm>(nullptr); },
            [] { return NewForm<TfmAboutTavorin>(nullptr); },
            [] { return NewForm<TfmRichEditor>(nullptr); },
            [] { return NewForm<TfmRicerca>(nullptr); },
        };
        for (const auto& make : windows) {
            std::unique_ptr<TComponent> window(make());
            CollectTexts(window.get(), rows, texts);
        }
        ::UpdateMode = false;
        InitTranslator(QString(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
        return texts;
    }

    // The keys of field labels that are the field's own name (no word).
    QSet<QString> identifiers;

    // The rows of every form translation file under `folder`, as
    // "file|component|property|status".
    static QStringList FormRows(const QString& folder)
    {
        QStringList rows;
        QDirIterator it(folder + QStringLiteral("/ENG/Forms"), {QStringLiteral("*.xml")}, QDir::Files);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& file : files) {
            TCDSTranslator trx;
            trx.SetFileName(file);
            trx.OpenCDS();
            trx.First();
            while (!trx.Eof()) {
                rows << QFileInfo(file).fileName() + u'|' + trx.CompNameField()->AsString() + u'|'
                            + trx.PropNameField()->AsString() + u'|' + trx.StatusField()->AsString();
                trx.Next();
            }
        }
        return rows;
    }
};

// In English every translatable text differs from the designed one, except
// the words that are the same in both languages; in Italian every one is the
// designed text. The designed texts are those of the windows made with no
// repository (the texts written in the program).
TEST_F(LanguageWalk, EnglishDiffersItalianIsTheDesign)
{
    ASSERT_TRUE(QFileInfo::exists(BuiltRepository + QStringLiteral("/TrxDefine.xml")));
    // Italian: the repository is not opened (the start does not open it for
    // the default language) and every window shows its designed texts, read
    // here through the repository's property list.
    const TTexts italian = walk(BuiltRepository, TAppLanguage::mlItalian, false);
    const TTexts english = walk(BuiltRepository, TAppLanguage::mlEnglish, false);
    ASSERT_GT(italian.size(), 200);
    // The originals recorded in the repository are the designed texts.
    QStringList stale;
    QDirIterator files(BuiltRepository + QStringLiteral("/ENG/Forms"), {QStringLiteral("*.xml")}, QDir::Files);
    while (files.hasNext()) {
        const QString file = files.next();
        TCDSTranslator trx;
        trx.SetFileName(file);
        trx.OpenCDS();
        for (trx.First(); !trx.Eof(); trx.Next()) {
            const QString key = QFileInfo(file).completeBaseName() + u'.' + trx.CompNameField()->AsString() + u'.'
                                + trx.PropNameField()->AsString();
            // A row not to be translated may hold a text the window sets from
            // a message in the current language (the side bar).
            if (trx.StatusField()->AsString() != QStringLiteral("0")
                && italian.value(key) != trx.OrigValueField()->AsString())
                stale << key + QStringLiteral(": ") + italian.value(key) + QStringLiteral(" / ")
                             + trx.OrigValueField()->AsString();
        }
    }
    EXPECT_TRUE(stale.isEmpty()) << stale.join(u'\n').toStdString();
    QStringList unsafe;
    for (auto it = italian.cbegin(); it != italian.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("!unsafe.")))
            unsafe << it.key();
    EXPECT_TRUE(unsafe.isEmpty()) << unsafe.join(u'\n').toStdString();
    QStringList same;
    for (auto it = italian.cbegin(); it != italian.cend(); ++it) {
        const QString shown = english.value(it.key());
        if (shown == it.value() && !SameInBothLanguages.contains(it.value()) && !NotWords.contains(it.key())
            && !identifiers.contains(it.key()))
            same << it.key() + QStringLiteral(" = ") + it.value();
    }
    EXPECT_TRUE(same.isEmpty()) << same.size() << " texts stay Italian:\n" << same.join(u'\n').toStdString();
}

// Running the engine in update mode over a copy of the repository records no
// text that it lacks: every translatable text of every window has its row.
TEST_F(LanguageWalk, UpdateModeAddsNoRow)
{
    QTemporaryDir copy;
    ASSERT_TRUE(CopyTree(BuiltRepository, copy.path()));
    const QStringList before = FormRows(copy.path());
    ASSERT_FALSE(before.isEmpty());
    walk(copy.path(), TAppLanguage::mlEnglish, true);
    const QStringList after = FormRows(copy.path());
    QStringList added, changed;
    for (const QString& row : after)
        if (!before.contains(row))
            added << row;
    for (const QString& row : before)
        if (!after.contains(row))
            changed << row;
    EXPECT_TRUE(added.isEmpty()) << added.join(u'\n').toStdString();
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
}

// Not a check: fills the repository's source folder in update mode and
// writes the English texts from the table beside it. Run by hand with
// --gtest_also_run_disabled_tests after a window gains a text.
TEST_F(LanguageWalk, DISABLED_HarvestIntoTheSourceFolder)
{
    if (!QFileInfo::exists(SourceRepository + QStringLiteral("/TrxDefine.xml"))) {
        const bool saved = ::UpdateMode;
        ::UpdateMode = true;
        TCDSTrxPropList list;
        list.SetFileName(SourceRepository + QStringLiteral("/TrxDefine.xml"));
        list.OpenCDS();
        for (const TTranslatable& row : DisplayedTextProperties) {
            list.Append();
            list.ComponentClassNameField()->SetAsString(row.Class);
            list.PropertyNameField()->SetAsString(row.Property);
            list.FieldTrxKind()->SetAsInteger(row.Kind);
            list.Post();
        }
        list.SaveReformatXMLUTF8(true);
        ::UpdateMode = saved;
    }
    walk(SourceRepository, TAppLanguage::mlEnglish, true);
    QMap<QString, QString> englishOf;
    QFile table(SourceRepository + QStringLiteral("/../tests/data/TrxRepository/English.txt"));
    if (table.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(table.readAll()).split(u'\n');
        for (const QString& line : lines) {
            const int tab = line.indexOf(u'\t');
            if (tab > 0 && !line.startsWith(u'#'))
                englishOf[QString(line.left(tab)).replace(QStringLiteral("\\n"), QStringLiteral("\n"))] =
                    line.mid(tab + 1);
        }
    }
    QStringList missing;
    QDirIterator it(SourceRepository + QStringLiteral("/ENG/Forms"), {QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext()) {
        TCDSTranslator trx;
        trx.SetFileName(it.next());
        trx.OpenCDS();
        trx.First();
        while (!trx.Eof()) {
            const QString original = trx.OrigValueField()->AsString();
            const QString lineBreak = original.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n")
                                                                                : QStringLiteral("\n");
            const QString key = QString(original).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (englishOf.value(key) == QStringLiteral("="))
                trx.SetRecordValues(TAppTrxStatus::tsDaIgnorare, std::nullopt, QString());
            else if (englishOf.contains(key))
                trx.SetRecordValues(TAppTrxStatus::tsTradotto, std::nullopt,
                                    QString(englishOf[key]).replace(QStringLiteral("\\n"), lineBreak));
            else if (trx.TrxField()->AsString().isEmpty())
                missing << QString(original).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
            trx.Next();
        }
        trx.SaveReformatXMLUTF8(true);
    }
    missing.removeDuplicates();
    QFile out(QDir::tempPath() + QStringLiteral("/tavorin-untranslated.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(missing.join(u'\n').toUtf8());
}

} // namespace
