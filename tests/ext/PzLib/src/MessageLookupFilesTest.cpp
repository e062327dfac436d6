// The message lookup on real unit translation files in a repository folder.
#include "CDSTranslator.h"
#include "PzMultiLanguage.h"
#include "StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so a comparison of
// two results tells about content and not about existence.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a small repository in a temporary folder with the unit U in three languages. The texts in
// the files differ from the built-in ones passed by the tests, so an expected value reveals its
// source: "Hello" is built in, "Hi from the file" was read.
class MessageLookupFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        StartPzMultiLanguage();
        // Set before the first WriteUnit, which takes its path from it. The closing slash is
        // needed because UnitFile appends the language code directly.
        FRepo = FDir.path() + QStringLiteral("/TrxRepository/");
        // The blanks around Hallo let a test see which side gets trimmed, and the row EMPTY has no
        // translation at all. The last cell is the status: the tests expect a "*" text to be kept
        // in update mode and an "@" text to be replaced by the built-in one.
        WriteUnit("DEU", "U", {{"ID", "Ciao", "  Hallo  ", "*"}, {"EMPTY", "Ciao", "", "!"}});
        WriteUnit("ENG", "U", {{"ID", "Ciao", "Hi from the file", "*"}, {"AUTO", "Ciao", "Old auto", "@"}});
        WriteUnit("ITA", "U", {{"ID", "Hello", "Ciao dal file", "*"}});
    }
    void TearDown() override { FinishPzMultiLanguage(); }

    QString UnitFile(const char* code, const char* unit) const
    {
        return FRepo + QString::fromLatin1(code) + QStringLiteral("/Units/") + QString::fromLatin1(unit)
               + QStringLiteral(".xml");
    }
    // The four cells of a row are identifier, original text, translation and status. The language
    // folder is not made here; the final save has to create it.
    void WriteUnit(const char* code, const char* unit, std::initializer_list<std::array<const char*, 4>> rows)
    {
        std::unique_ptr<TCDSTranslator> t(
            TCDSTranslator::CreateCDSTranslator(nullptr, UnitFile(code, unit), TAppLanguage::mlGerman));
        t->OpenCDS();
        for (const auto& r : rows) {
            t->Append();
            t->TypeField()->SetAsString("M");
            t->CompNameField()->SetAsString("Message");
            t->PropNameField()->SetAsString(r[0]);
            t->OrigValueField()->SetAsString(r[1]);
            t->TrxField()->SetAsString(r[2]);
            t->StatusField()->SetAsString(r[3]);
            t->DeletedField()->SetAsBoolean(false);
            t->Post();
        }
        t->SaveReformatXMLUTF8(true);
    }

    // Removed together with the fixture object, which happens after TearDown, so the folder still
    // exists while the engine shuts down.
    QTemporaryDir FDir;
    QString FRepo;
};

// Italian and English are the built-in texts handed to the lookup, and Expected is the answer
// under the given current and default language.
struct TLookupCase
{
    TAppLanguage Current, Default;
    const char *Unit, *Id, *Italian, *English, *Expected;
};

// Runs the cases in order without resetting anything in between, so a case can depend on what an
// earlier one left in the open files; the update mode test needs this. Both language settings keep
// the values of the last case. A failing case does not stop the rest.
void RunCases(std::initializer_list<TLookupCase> cases, const char* where)
{
    for (const TLookupCase& c : cases) {
        DefaultLanguage = c.Default;
        SetCurrentLanguage(c.Current);
        EXPECT_EQ(GetMsgMultiLanguage(c.Unit, c.Id, QString::fromUtf8(c.Italian), QString::fromUtf8(c.English)),
                  QString::fromUtf8(c.Expected))
            << where << ": " << EnumName(c.Current).toStdString() << "/" << EnumName(c.Default).toStdString()
            << " " << c.Unit << "." << c.Id << " '" << c.Italian << "'/'" << c.English << "'";
    }
}

using enum TAppLanguage;

} // namespace

TEST_F(MessageLookupFilesTest, AllFiveCasesWithoutRepository)
{
    RunCases({// 1: Italian current.
              {mlItalian, mlItalian, "U", "ID", "Ciao", "Hello", "Ciao"},
              {mlItalian, mlItalian, "U", "ID", "", "Hello", ""},
              // 2: the other built-in language current.
              {mlEnglish, mlItalian, "U", "ID", "Ciao", "Hello", "Hello"},
              {mlEnglish, mlItalian, "U", "ID", "Ciao", "", ""},
              // 3: default English.
              {mlGerman, mlEnglish, "U", "ID", "Ciao", "Hello", "Hello"},
              // 4: default Italian.
              {mlGerman, mlItalian, "U", "ID", "Ciao", "Hello", "Ciao"},
              // 5: neither.
              {mlGerman, mlFrench, "U", "ID", "Ciao", "Hello", ""}},
             "no repository");
    // No unit was opened or cached, so the answers above came from the built-in texts alone.
    EXPECT_EQ(MessageTranslator()->CacheList()->Count(), 0);
}

// The same lookups with files present and update mode off. For German with Italian as default, "
// Hallo  " comes back as "  Hallo", while an empty translation, a missing row and a missing unit
// all fall back to "Ciao".
TEST_F(MessageLookupFilesTest, AllFiveCasesWithRepository)
{
    InitTranslator(FRepo, mlGerman, false, mlItalian);
    const QByteArray before = ReadAll(UnitFile("DEU", "U"));
    RunCases({// 1: Italian is the default language: no file is read.
              {mlItalian, mlItalian, "U", "ID", "", "Hello", "Hello"},
              // 1 with English as the default: the Italian file fills an empty text.
              {mlItalian, mlEnglish, "U", "ID", "", "Hello", "Ciao dal file"},
              {mlItalian, mlEnglish, "U", "ID", "Ciao", "Hello", "Ciao"},
              // 2: an empty English text is looked up; a built-in one is kept.
              {mlEnglish, mlItalian, "U", "ID", "Ciao", "", "Hi from the file"},
              {mlEnglish, mlItalian, "U", "ID", "Ciao", "Hello", "Hello"},
              {mlEnglish, mlItalian, "U", "NOROW", "Ciao", "", "Ciao"},
              // 3: default English, looked up by identifier.
              {mlGerman, mlEnglish, "U", "ID", "Ciao", "Hello", "  Hallo"},
              {mlGerman, mlEnglish, "U", "NOROW", "Ciao", "Hello", "Hello"},
              // 4: default Italian; trailing blanks go, leading ones stay.
              {mlGerman, mlItalian, "U", "ID", "Ciao", "Hello", "  Hallo"},
              {mlGerman, mlItalian, "U", "EMPTY", "Ciao", "Hello", "Ciao"},
              {mlGerman, mlItalian, "U", "NOROW", "Ciao", "Hello", "Ciao"},
              {mlGerman, mlItalian, "NoSuchUnit", "ID", "Ciao", "Hello", "Ciao"},
              // 5: neither built-in language is the default.
              {mlGerman, mlFrench, "U", "ID", "Ciao", "Hello", ""}},
             "repository");
    EXPECT_FALSE(QDir(FRepo + "DEU/Units").exists("NoSuchUnit.xml")) << "nothing is made outside update mode";
    EXPECT_EQ(ReadAll(UnitFile("DEU", "U")), before);
}

// The order of the cases matters. NEW gives "Nuovo" while its row is being added and "New" once
// the row is there. AUTO goes from "Old auto" to "Hello", then to "Hello!" when the original
// becomes "Ciao!", and stays there although "Hello again" is offered next.
TEST_F(MessageLookupFilesTest, UpdateModeWorksOnTheOpenFilesAndNeverSaves)
{
    const QByteArray englishBefore = ReadAll(UnitFile("ENG", "U"));
    InitTranslator(FRepo, mlEnglish, true, mlItalian);
    RunCases({// A new message is appended with its built-in text: Italian until
              // its row exists, then the auto-translated English text.
              {mlEnglish, mlItalian, "U", "NEW", "Nuovo", "New", "Nuovo"},
              {mlEnglish, mlItalian, "U", "NEW", "Nuovo", "New", "New"},
              // A translation made by hand wins over the built-in text.
              {mlEnglish, mlItalian, "U", "ID", "Ciao", "Hello", "Hi from the file"},
              // An auto-translated row follows the built-in text.
              {mlEnglish, mlItalian, "U", "AUTO", "Ciao", "Hello", "Hello"},
              // A changed original marks the row to verify, so a later built-in
              // text no longer replaces its translation.
              {mlEnglish, mlItalian, "U", "AUTO", "Ciao!", "Hello!", "Hello!"},
              {mlEnglish, mlItalian, "U", "AUTO", "Ciao!", "Hello again", "Hello!"},
              // Case 4 in update mode: a unit without a file gets one in memory.
              {mlGerman, mlItalian, "Fresh", "ID", "Ciao", "Hello", "Ciao"},
              {mlGerman, mlItalian, "Fresh", "ID", "Ciao", "Hello", "Ciao"}},
             "update mode");
    EXPECT_TRUE(QDir(FRepo + "DEU/Units").exists()) << "the folder is made in update mode";
    EXPECT_FALSE(QFile::exists(UnitFile("DEU", "Fresh")));
    // Switches language before comparing, so that a save triggered by the switch would show up in
    // the bytes.
    SetCurrentLanguage(mlFrench);
    EXPECT_EQ(ReadAll(UnitFile("ENG", "U")), englishBefore) << "rows added in update mode are never saved";
}

// Follows the list through four stages: written by hand, loaded, replaced by an empty one, and
// saved after a change.
TEST_F(MessageLookupFilesTest, InitTranslatorLoadsTheTranslatablePropertyList)
{
    {
        TCDSTrxPropList list;
        list.SetFileName(FRepo + "TrxDefine.xml");
        list.OpenCDS();
        for (const char* property : {"Caption", "Hint"}) {
            list.Append();
            list.ComponentClassNameField()->SetAsString("TClientDataSet");
            list.PropertyNameField()->SetAsString(property);
            list.FieldTrxKind()->SetAsInteger(0);
            list.Post();
        }
        list.SaveReformatXMLUTF8(true);
    }
    InitTranslator(FRepo, mlGerman, false, mlItalian);
    ASSERT_NE(TrxPropList(), nullptr);
    EXPECT_EQ(TrxPropList()->RecordCount(), 2);
    // Class names are matched without regard to case; an unknown name gives null.
    EXPECT_EQ(TrxPropList()->RegisteredClass("tclientdataset"), &TClientDataSet::ClassInfo());
    EXPECT_EQ(TrxPropList()->RegisteredClass("TNoSuchClass"), nullptr);

    // A folder without the list gives an empty one.
    InitTranslator(FDir.path() + "/missing", mlGerman, false, mlItalian);
    EXPECT_EQ(TrxPropList()->RecordCount(), 0);
    EXPECT_TRUE(TrxPropList()->Active());
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "Ciao", "Hello"), QStringLiteral("Ciao"));
    EXPECT_FALSE(QDir(FDir.path() + "/missing").exists()) << "reading makes no folder";

    // In update mode a changed list is saved when the engine ends.
    InitTranslator(FRepo, mlGerman, true, mlItalian);
    // Fetched after the latest InitTranslator call and not used past FinishPzMultiLanguage, after
    // which TrxPropList() is null.
    TCDSTrxPropList* list = TrxPropList();
    list->Append();
    list->ComponentClassNameField()->SetAsString("TClientDataSet");
    list->PropertyNameField()->SetAsString("Filter");
    list->FieldTrxKind()->SetAsInteger(1);
    list->Post();
    FinishPzMultiLanguage();
    EXPECT_EQ(TrxPropList(), nullptr);
    EXPECT_FALSE(ReadAll(FRepo + "TrxDefine.xml").contains("<!--stat:")) << "the list has no statistics header";
    EXPECT_TRUE(ReadAll(FRepo + "TrxDefine.xml").contains("Filter"));
    // Starts the engine again so that TearDown has one to finish.
    StartPzMultiLanguage();
}

// A plain file stands where a folder would be needed, so creating the path beneath it fails
// whatever the access rights are. Opening a file that does not exist raises nothing; the error
// comes with the save and names the folder, not the file.
TEST_F(MessageLookupFilesTest, SaveIntoAFolderThatCannotBeMade)
{
    QFile blocker(FDir.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TCDSTranslator t;
    t.SetFileName(blocker.fileName() + "/DEU/Units/U.xml");
    t.OpenCDS();
    try {
        t.SaveReformatXMLUTF8(true);
        // FAIL returns from the test at once, so a missing exception here also skips the check of
        // the unnamed translator.
        FAIL() << "no error";
    } catch (const EMultiLanguageException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Translation Error! Cannot create directory ") + blocker.fileName() + "/DEU/Units");
    }
    // Without a file name the error already comes from opening.
    TCDSTranslator unnamed;
    try {
        unnamed.OpenCDS();
        FAIL() << "no error";
    } catch (const EMultiLanguageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Translator Error! FileName property not assigned."));
    }
}
