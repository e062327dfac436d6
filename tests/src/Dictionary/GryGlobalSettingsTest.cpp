// The per-dictionary settings file and the small routines around the settings.
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "GryGlobal.h"
#include "IniFiles.h"
#include "PzMultiLanguage.h"
#include "PzWin32.h"
#include "Registry.h"
#include "StringList.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using enum TAppLanguage;

// Ties one text key of the settings file to the global it fills. Variable points at the global
// itself, so a check through the table reads whatever the latest load left there, not a copy made
// when the table was built.
struct StringSetting
{
    const char* Key;
    QString* Variable;
    const char* FromFixture;
    const char* Default;
};

// The Boolean counterpart of StringSetting, with the expected values held as real bools because
// the file spells them as numbers.
struct BoolSetting
{
    const char* Key;
    bool* Variable;
    bool FromFixture;
    bool Default;
};

// Every string and Boolean key with its value in the complete fixture and its
// default. NAME, HOMEFOLDER, the languages and the lists are checked apart.
const StringSetting StringSettings[] = {
    {"HELPFILE", &HelpFileName, "OrdersHelp.chm", "ApplicationHelp.chm"},
    {"HELPDOC", &HelpDocName, "OrdersModel.chm", "ModelHelp.chm"},
    {"READONLYMODULES", &ReadOnlyModules, "MBase, MShared",
     "MFramework;MFrameworkSelect;MMultiLanguage"},
    {"FOREIGNKEYFORMAT", &ForeignKeyFormat, "FK_%s_%s", "%s_%s"},
    {"DETAILFOREIGNKEYFORMAT", &DetailForeignKeyFormat, "FKD_%s_%s", "%s_%s"},
    {"DEFAULTCLASSORDER", &DefaultClassOrder, "TabLgName", "Id_Help"},
    {"CHILDPREFIX", &ChildPrefix, "Ord", "CV"},
    {"AuditCreationTimeStampField", &AuditCreationTimeStampField, "CREATED_AT", ""},
    {"AuditCreationUserIdField", &AuditCreationUserIdField, "CREATED_BY", ""},
    {"AuditLastUpdateTimeStampField", &AuditLastUpdateTimeStampField, "UPDATED_AT", ""},
    {"AuditLastUpdateUserIdField", &AuditLastUpdateUserIdField, "UPDATED_BY", ""},
    {"NeonAttributeString", &NeonAttributeString, "[NeonInclude(IncludeIf.NotEmpty)]", ""},
    {"NeonAttributeDate", &NeonAttributeDate, "[NeonInclude(IncludeIf.NotDefault)]", ""},
    {"NeonAttributeNumber", &NeonAttributeNumber, "[NeonInclude(IncludeIf.NotDefault)]", ""},
    {"SubscriptionKey", &AzureSubscriptionKey, "key-from-the-dictionary-file", ""},
    {"ClassImport DictionaryPath", &ClassImportDictionaryPath, "../OldDictionary", ""},
    {"ModuleName", &ClassImportModuleName, "MImported", "MDictionary"},
    {"ParentClassName", &ClassImportParentClassName, "TOrdBase", "TPzPersaObject"},
    {"ViewPrefix", &ClassImportViewPrefix, "V_", ""},
};

// In each row the fixture value is the opposite of the default. A key that the loader ignores or
// misspells therefore leaves the wrong value and fails the complete-file test. A new row must keep
// the two different, or that test can no longer tell a read key from an unread one.
const BoolSetting BoolSettings[] = {
    {"STORAGEUPPERCASE", &StorageUpperCase, false, true},
    {"USEBLOBSTORAGENAMES", &UseBlobStorageNames, true, false},
    {"STORAGEWITHUNDERSCORES", &StorageWithUnderscores, true, false},
    {"SPACEDFIELDDESCRIPTION", &SpacedFieldDescription, true, false},
    {"FILTEREDBYMODULE", &FilteredByModule, false, true},
    {"RECORDTYPEVISIBLE", &RecordTypeVisible, true, false},
    {"StorageNameForBaseClasses", &StorageNameForBaseClasses, true, false},
    {"NeonSupport", &NeonSupport, true, false},
    {"Support64Bit", &Support64Bit, true, false},
    {"AutoClassFields", &AutoClassFields, true, false},
    {"AddTriggersForAutoContainers", &AddTriggersForAutoContainers, true, false},
    {"AddTriggersForAudit", &AddTriggersForAudit, true, false},
    {"PersaObjectSupport", &PersaObjectSupport, false, true},
    {"DropCreateView", &DropCreateView, false, true},
    {"DropCreateTriggers", &DropCreateTriggers, false, true},
    {"DropCreateRelations", &DropCreateRelations, true, false},
    {"DropCreateStoredProc", &DropCreateStoredProc, false, true},
    {"ExecScriptSQL", &ExecScriptSQL, false, true},
    {"Firebird", &FirebirdSupport, false, true},
    {"MSSQL", &MSSQLSupport, false, true},
    {"Oracle", &OracleSupport, false, true},
    {"DB2", &DB2Support, false, true},
};

// Copies the list in index order, so one EXPECT_EQ compares number, order and text of the lines
// together.
QStringList Lines(const TStringList* list)
{
    QStringList lines;
    for (int i = 0; i < list->Count(); ++i)
        lines.append(list->Strings(i));
    return lines;
}

// The settings under test are globals of the whole process, so each test runs between a SetUp that
// records the current dictionary folder, path and language and a TearDown that puts them back.
// Files are made below a temporary folder of the test's own. The user's settings store is one
// shared file outside that folder and is deleted on both sides of the test.
class GryGlobalSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test works with an
        // empty root path.
        ASSERT_TRUE(FDir.isValid());
        FRoot = FDir.path() + u'/';
        FSavedDictionaryDir = DictionaryDir;
        FSavedDictionaryPath = GetDictionaryPath();
        FSavedLanguage = CurrentLanguage;
        // Some defaults and messages depend on the language, so each test starts from a known one.
        // Tests that need Italian switch to it themselves.
        SetCurrentLanguage(mlEnglish);
        // A key left in the store would win over the one in the dictionary file and break the
        // checks on AzureSubscriptionKey.
        QFile::remove(TRegistry::SettingsFileName());
    }
    void TearDown() override
    {
        // Back to the defaults, so no other test sees this test's settings.
        LoadDictionarySettings(Folder("defaults"));
        // Has to follow the load above, because LoadDictionarySettings makes the folder it loads
        // the current dictionary path. In the other order the path would stay on the temporary
        // folder.
        SetDictionaryPath(FSavedDictionaryPath);
        DictionaryDir = FSavedDictionaryDir;
        SetCurrentLanguage(FSavedLanguage);
        SetTemplatesProgramFolder(QString());
        QFile::remove(TRegistry::SettingsFileName());
    }

    // A folder of the test, with a trailing '/'.
    QString Folder(const QString& name)
    {
        // mkpath also succeeds for a folder that already exists, so a second call with the same
        // name returns the same folder with its files still in it. Nested names such as
        // "first/dict" get their parents created too.
        QDir().mkpath(FRoot + name);
        return FRoot + name + u'/';
    }
    // Replaces a file's whole content and creates its folder first, which lets tests write
    // straight into "Templates/". The file is opened without text mode, so the bytes arrive as
    // given and the "\r\n" in the settings texts stays exact. The assertion returns from this
    // helper alone; the calling test carries on after the failure is recorded.
    static void Write(const QString& fileName, const QByteArray& text)
    {
        QDir().mkpath(ExtractFilePath(fileName));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            << fileName.toStdString();
        file.write(text);
    }
    // Gives a test its own copy of the complete settings file. QFile::copy does not overwrite, so
    // a folder that already has a Tavorin.ini keeps the one it has.
    QString FixtureFolder(const QString& name)
    {
        const QString dir = Folder(name);
        QFile::copy(TestDataDir() + QStringLiteral("/dict/settings/Tavorin.ini"),
                    dir + "Tavorin.ini");
        return dir;
    }
    // Puts the key where the loader looks before the dictionary file. The true argument lets
    // OpenKey create the key, which is needed because SetUp has deleted the store. The registry
    // object ends with this function, before a caller loads settings or reads the store file.
    static void StoreSubscriptionKey(const QString& value)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(AppRegistryKey() + QStringLiteral("\\AzureAccount"), true));
        registry.WriteString("SubscriptionKey", value);
    }

    // Compares everything that has a fixed default. DictionaryName is left to the caller because
    // its default changes with the language. The where text goes into each failure message, since
    // a failing line in here doesn't show which test called it.
    void ExpectDefaults(const char* where)
    {
        for (const StringSetting& s : StringSettings)
            EXPECT_EQ(*s.Variable, QString::fromUtf8(s.Default)) << where << ": " << s.Key;
        for (const BoolSetting& s : BoolSettings)
            EXPECT_EQ(*s.Variable, s.Default) << where << ": " << s.Key;
        EXPECT_EQ(ZoppoHomeFolder, "") << where;
        EXPECT_EQ(DataLanguages, "") << where;
        EXPECT_EQ(GUILanguages, "") << where;
        EXPECT_EQ(CompanyList->Count(), 0) << where;
        EXPECT_EQ(TableRecordTypes->Count(), 0) << where;
    }

    // The folder and its content are deleted when the fixture object is destroyed, which is after
    // TearDown, so TearDown can still load from it. Each test gets a new fixture object and with
    // it a new, empty folder.
    QTemporaryDir FDir;
    QString FRoot;
    QString FSavedDictionaryDir, FSavedDictionaryPath;
    TAppLanguage FSavedLanguage = mlItalian;
};

} // namespace

TEST_F(GryGlobalSettings, EveryKeyOfACompleteFileReachesItsVariable)
{
    const QString dir = FixtureFolder("dict");
    LoadDictionarySettings(dir);
    for (const StringSetting& s : StringSettings)
        EXPECT_EQ(*s.Variable, QString::fromUtf8(s.FromFixture)) << s.Key;
    for (const BoolSetting& s : BoolSettings)
        EXPECT_EQ(*s.Variable, s.FromFixture) << s.Key;
    EXPECT_EQ(DictionaryName, "Orders model");
    EXPECT_EQ(DataLanguages, "ITA;ENG");
    EXPECT_EQ(GUILanguages, "ENG;DEU");
    // "{DictionaryPath}\..\Web" is expanded against the folder being loaded.
    EXPECT_EQ(ZoppoHomeFolder, FRoot + "Web");
    EXPECT_EQ(GetDictionaryPath(), dir);
    // Both lists keep their section's lines as "key=value" in file order, and Values finds the
    // text behind a key, as the next check does for GLOBEX.
    EXPECT_EQ(Lines(CompanyList), QStringList({"ACME=Acme Corporation", "GLOBEX=Globex Ltd"}));
    EXPECT_EQ(CompanyList->Values("GLOBEX"), "Globex Ltd");
    EXPECT_EQ(Lines(TableRecordTypes), QStringList({"ORDERS=ORD", "CUSTOMERS=CUS"}));
}

TEST_F(GryGlobalSettings, AFolderWithoutSettingsGivesEveryDefault)
{
    // The complete file goes first so that every setting holds a non-default value. Starting with
    // the empty folder would also pass if the loader merely left missing keys untouched.
    LoadDictionarySettings(FixtureFolder("dict"));
    // The default name is chosen while loading, so the language must be set before the load. That
    // is why the English half of the test switches the language and then loads the empty folder
    // again.
    SetCurrentLanguage(mlItalian);
    LoadDictionarySettings(Folder("empty"));
    ExpectDefaults("after a complete file");
    EXPECT_EQ(DictionaryName, "Modello Dati");
    SetCurrentLanguage(mlEnglish);
    LoadDictionarySettings(Folder("empty"));
    EXPECT_EQ(DictionaryName, "Data Model");
}

TEST_F(GryGlobalSettings, TheOlderFileIsReadOnlyWhenTheCurrentOneIsMissing)
{
    const QString older = Folder("older");
    Write(older + "GryphelX.ini",
          "[GRYPHELX]\r\nNAME=Older\r\n[PERSAOBJECT]\r\nCHILDPREFIX=Old\r\n");
    LoadDictionarySettings(older);
    EXPECT_EQ(DictionaryName, "Older");
    EXPECT_EQ(ChildPrefix, "Old");

    // With both files only "Tavorin.ini" counts, also for the keys it lacks.
    Write(older + "Tavorin.ini", "[GRYPHELX]\r\nNAME=Current\r\n");
    LoadDictionarySettings(older);
    EXPECT_EQ(DictionaryName, "Current");
    EXPECT_EQ(ChildPrefix, "CV");

    // A folder made on Windows may spell the name in other letters.
    const QString other = Folder("other");
    // The older file lies beside the upper-case one, so a lookup that minds the case would fall
    // back to it and give "Older" instead of "Upper".
    Write(other + "TAVORIN.INI", "[GRYPHELX]\r\nNAME=Upper\r\n");
    Write(other + "GryphelX.ini", "[GRYPHELX]\r\nNAME=Older\r\n");
    LoadDictionarySettings(other);
    EXPECT_EQ(DictionaryName, "Upper");

    // A folder named without its trailing delimiter is the same folder.
    LoadDictionarySettings(FRoot + "older");
    // By now this folder holds both files, so the name is that of Tavorin.ini.
    EXPECT_EQ(DictionaryName, "Current");
}

// A missing detail format takes the foreign key format just loaded, here "FK_%s_%s", and not the
// fixed "%s_%s". The table can still list "%s_%s" as its default, because with both keys missing
// the foreign key format has itself fallen back to that.
TEST_F(GryGlobalSettings, TheDetailForeignKeyFormatFollowsTheForeignKeyFormat)
{
    const QString dir = Folder("fk");
    Write(dir + "Tavorin.ini", "[GRYPHELX]\r\nFOREIGNKEYFORMAT=FK_%s_%s\r\n");
    LoadDictionarySettings(dir);
    EXPECT_EQ(ForeignKeyFormat, "FK_%s_%s");
    EXPECT_EQ(DetailForeignKeyFormat, "FK_%s_%s");
}

TEST_F(GryGlobalSettings, BadValuesTakeTheDefaultAndLinesWithoutEqualsAreSkipped)
{
    const QString dir = Folder("bad");
    // The bad values sit on keys with different defaults. "yes" for a default of true and "true"
    // for a default of false both end at the default, which shows that words are not read as
    // Booleans at all. The number -1 turns a default of false into true, and 0 turns a default of
    // true into false.
    Write(dir + "Tavorin.ini",
          "[GRYPHELX]\r\nSTORAGEUPPERCASE=yes\r\nFILTEREDBYMODULE=\r\nRECORDTYPEVISIBLE=2\r\n"
          "USEBLOBSTORAGENAMES=true\r\n"
          "[DBUpgrade]\r\nDropCreateRelations=-1\r\nPersaObjectSupport=0\r\n"
          "[MODULES]\r\nACME=Acme\r\nNOEQUALS\r\nEMPTY=\r\n; a comment\r\n"
          "[MapTableToRecord]\r\nORDERS\r\nCUSTOMERS=CUS\r\n");
    LoadDictionarySettings(dir);
    EXPECT_TRUE(StorageUpperCase) << "not a number: the default";
    EXPECT_TRUE(FilteredByModule) << "empty: the default";
    EXPECT_FALSE(UseBlobStorageNames) << "not a number: the default";
    EXPECT_TRUE(RecordTypeVisible) << "any number but 0 is true";
    EXPECT_TRUE(DropCreateRelations);
    EXPECT_FALSE(PersaObjectSupport);
    // NOEQUALS and the comment line are dropped, while "EMPTY=" stays as an entry with an empty
    // value: the equals sign decides, not the text after it.
    EXPECT_EQ(Lines(CompanyList), QStringList({"ACME=Acme", "EMPTY="}));
    EXPECT_EQ(Lines(TableRecordTypes), QStringList({"CUSTOMERS=CUS"}));

    // The lists are emptied before each load.
    const QString next = Folder("next");
    Write(next + "Tavorin.ini", "[MODULES]\r\nGLOBEX=Globex\r\n");
    LoadDictionarySettings(next);
    EXPECT_EQ(Lines(CompanyList), QStringList({"GLOBEX=Globex"}));
    // The second file has no [MapTableToRecord] section, so a missing section has to empty its
    // list too. CUSTOMERS from the first load must not remain.
    EXPECT_EQ(TableRecordTypes->Count(), 0);
}

TEST_F(GryGlobalSettings, TheZoppoHomeFolderIsExpandedAgainstEachFolderLoaded)
{
    // Both files hold the same text, so a difference can come only from the folder being loaded.
    // An expansion against the previous dictionary would give "first/Web" on the second pass.
    for (const char* name : {"first", "second"}) {
        const QString dir = Folder(QString::fromLatin1(name) + "/dict");
        Write(dir + "Tavorin.ini", "[ZOPPO]\r\nHOMEFOLDER={DictionaryPath}\\..\\Web\r\n");
        LoadDictionarySettings(dir);
        // For "first" the placeholder becomes the folder "first/dict", the "..\" step takes "dict"
        // off again and "first/Web" remains. The result has forward slashes and no trailing one.
        EXPECT_EQ(ZoppoHomeFolder, FRoot + name + "/Web");
    }
    const QString plain = Folder("plain");
    Write(plain + "Tavorin.ini", "[ZOPPO]\r\nHOMEFOLDER=/srv/web\r\n");
    LoadDictionarySettings(plain);
    // A value without the placeholder is kept as written and is not made relative to the
    // dictionary folder.
    EXPECT_EQ(ZoppoHomeFolder, "/srv/web");
}

TEST_F(GryGlobalSettings, TheSubscriptionKeyComesFromTheUsersStoreFirst)
{
    const QString dir = FixtureFolder("dict");
    // Nothing in the store: the dictionary file's key, and the store is left
    // as it was (not even created).
    LoadDictionarySettings(dir);
    EXPECT_EQ(AzureSubscriptionKey, "key-from-the-dictionary-file");
    EXPECT_FALSE(QFile::exists(TRegistry::SettingsFileName()));

    StoreSubscriptionKey("key-from-the-store");
    // Keeps the store's bytes for the comparison at the end of the test. The lambda closes the
    // file before the next load opens the store; if the file can't be opened the result is an
    // empty array.
    const QByteArray storeBefore = [] {
        QFile f(TRegistry::SettingsFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    LoadDictionarySettings(dir);
    EXPECT_EQ(AzureSubscriptionKey, "key-from-the-store");
    LoadDictionarySettings(Folder("nokey"));
    EXPECT_EQ(AzureSubscriptionKey, "key-from-the-store") << "also without a dictionary key";

    // An empty value in the store counts as none.
    StoreSubscriptionKey("");
    LoadDictionarySettings(dir);
    EXPECT_EQ(AzureSubscriptionKey, "key-from-the-dictionary-file");

    // Writing the same value again must bring the file back to the bytes kept above. The load that
    // follows then has to leave them alone, or the last comparison fails.
    StoreSubscriptionKey("key-from-the-store");
    LoadDictionarySettings(dir);
    QFile f(TRegistry::SettingsFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), storeBefore) << "loading never writes the key";
}

TEST_F(GryGlobalSettings, AnUnreadableFileIsAnErrorNamingItAndKeepsTheSettings)
{
    // Permission bits don't stop root from reading, so the load would succeed and the test would
    // fail for the wrong reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    // Gives the settings recognisable values first. Without them, the checks after the failed load
    // could not tell kept settings from defaults.
    LoadDictionarySettings(FixtureFolder("dict"));
    const QString dir = Folder("locked");
    Write(dir + "Tavorin.ini", "[GRYPHELX]\r\nNAME=Locked\r\n");
    // An empty permission set takes away all access, the owner's included, while the file still
    // exists. This is a different case from a missing file, which gives the defaults without an
    // error.
    QFile::setPermissions(dir + "Tavorin.ini", QFileDevice::Permissions());
    try {
        LoadDictionarySettings(dir);
        FAIL() << "an unreadable settings file loads";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(dir + "Tavorin.ini")) << e.Message().toStdString();
    }
    // A failed load has to be all or nothing: name, prefix and dictionary path still belong to the
    // folder loaded before. A loader that reset the globals or moved the path before reading the
    // file would break this.
    EXPECT_EQ(DictionaryName, "Orders model");
    EXPECT_EQ(ChildPrefix, "Ord");
    EXPECT_EQ(GetDictionaryPath(), FRoot + "dict/");
    QFile::setPermissions(dir + "Tavorin.ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The list is split at semicolons and commas, blanks around each name are ignored, and whole names
// are compared without regard to case. "Modulo1, Modulo2 ; Modulo3" thus gives three names, and "
// Modulo1 " matches the first. "Modulo1, Modulo2" matches none, as the module name itself is not
// split.
TEST_F(GryGlobalSettings, ReadOnlyModulesAreWholeNamesSeparatedBySemicolonsOrCommas)
{
    struct Case
    {
        const char* List;
        const char* Module;
        bool ReadOnly;
    };
    // The partial names guard against a plain substring search, which would find "Framework",
    // "Select" and "MFrame" in the first list. The empty module name needs its own rows, because a
    // list such as ";;," splits into empty pieces that it must not match.
    const Case cases[] = {
        {"MFramework;MFrameworkSelect;MMultiLanguage", "MFramework", true},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "mframework", true},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "MMULTILANGUAGE", true},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "Framework",
         false}, // the tail of a listed name
        {"MFramework;MFrameworkSelect;MMultiLanguage", "Select", false},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "MFrame", false},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "MOrders", false},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "", false},
        {"Modulo1,Modulo2", "Modulo2", true}, // as the message tells users to write it
        {"Modulo1, Modulo2 ; Modulo3", "modulo3", true},
        {"Modulo1, Modulo2 ; Modulo3", "Modulo2", true},
        {"Modulo1, Modulo2 ; Modulo3", " Modulo1 ", true},
        {"Modulo1, Modulo2 ; Modulo3", "Modulo1, Modulo2", false},
        {";;,", "", false},
        {"", "MFramework", false},
    };
    for (const Case& c : cases) {
        ReadOnlyModules = QString::fromLatin1(c.List);
        EXPECT_EQ(IsReadOnlyModule(QString::fromLatin1(c.Module)), c.ReadOnly)
            << c.List << " / " << c.Module;
    }

    ReadOnlyModules = "MBase,MShared";
    EXPECT_NO_THROW(CheckModuleNotReadOnly("MOrders"));
    SetCurrentLanguage(mlEnglish);
    try {
        CheckModuleNotReadOnly("mshared");
        FAIL() << "a read-only module passes";
    } catch (const EDatabaseError& e) {
        // The message repeats the name as the caller passed it, "mshared", and not in the spelling
        // of the list, "MShared".
        EXPECT_EQ(e.Message(), Format(GryGlobal::MODULO_READONLY(), {"mshared"}));
        EXPECT_TRUE(e.Message().contains("\"mshared\""));
    }
}

// ReadTemplateFile looks in "Templates" below DictionaryDir and then in the "Templates" folder
// next to the program's own folder. With the program in "app/bin" the second place is
// "app/Templates", not "app/bin/Templates".
TEST_F(GryGlobalSettings, TemplatesComeFromTheDictionaryThenFromBesideTheProgram)
{
    const QString dict = Folder("dict");
    const QString program = Folder("app/bin");
    SetTemplatesProgramFolder(program);
    const QString programTemplates = FRoot + "app/Templates/";
    // The lookup follows this global, which the test sets directly. No settings are loaded here.
    DictionaryDir = dict;

    struct Case
    {
        bool InDictionary, BesideProgram;
        const char* Expected;
    };
    // The text comes back with "\r\n" line ends whatever the file uses. The last line gets one
    // even when the file has none: "program\nline 2" returns as "program\r\nline 2\r\n".
    const Case cases[] = {
        {true, true, "dictionary\r\n"},
        {true, false, "dictionary\r\n"},
        {false, true, "program\r\nline 2\r\n"},
    };
    for (const Case& c : cases) {
        // Both folders go before each case, since a file left by the previous one would answer in
        // its place. The third case, for example, would still find the dictionary's template.
        QDir(dict + "Templates").removeRecursively();
        QDir(programTemplates).removeRecursively();
        if (c.InDictionary)
            Write(dict + "Templates/Trigger.sql", "dictionary\n");
        if (c.BesideProgram)
            Write(programTemplates + "Trigger.sql", "program\nline 2");
        EXPECT_EQ(ReadTemplateFile("Trigger.sql", true), c.Expected)
            << c.InDictionary << c.BesideProgram;
    }

    // A folder made on Windows with other letters is found as well.
    QDir(programTemplates).removeRecursively();
    QDir(dict + "Templates").removeRecursively();
    Write(dict + "TEMPLATES/Trigger.sql", "upper\n");
    EXPECT_EQ(ReadTemplateFile("Trigger.sql", true), "upper\r\n");
    // Leaves both places without the template, which the checks for a missing file below depend
    // on.
    QDir(dict + "TEMPLATES").removeRecursively();

    // Neither: empty text, or an error naming the path beside the program.
    EXPECT_EQ(ReadTemplateFile("Trigger.sql", false), "");
    // The check below compares the full English wording of the error.
    SetCurrentLanguage(mlEnglish);
    try {
        ReadTemplateFile("Trigger.sql", true);
        FAIL() << "a missing template reads";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File \"" + programTemplates + "Trigger.sql\" not found");
    }
}

// The first letter stays in front and ChildPrefix goes in behind it: "MOrders" with "CV" splits
// into "M" and "Orders" and becomes "MCVOrders". A one-letter name just gets the prefix appended,
// and an empty name stays empty instead of turning into a bare prefix.
TEST_F(GryGlobalSettings, ChildUnitNamesTakeThePrefixAfterTheFirstLetter)
{
    struct Case
    {
        const char* Prefix;
        const char* Unit;
        const char* Expected;
    };
    const Case cases[] = {
        {"CV", "MOrders", "MCVOrders"}, {"CV", "M", "MCV"}, {"Ord", "MCustomers", "MOrdCustomers"},
        {"", "MOrders", "MOrders"},     {"CV", "", ""},
    };
    for (const Case& c : cases) {
        ChildPrefix = QString::fromLatin1(c.Prefix);
        EXPECT_EQ(ChildUnitName(QString::fromLatin1(c.Unit)), c.Expected)
            << c.Prefix << "/" << c.Unit;
    }
}

TEST_F(GryGlobalSettings, TableKindAndSideBarNames)
{
    SetCurrentLanguage(mlItalian);
    // Numbers on either side of the valid range, here -1 and 3, give an empty text and no error.
    // The captions below follow the same rule with -1 and 5.
    const std::pair<int, const char*> kinds[] = {{0, "Classe/Tabella"},
                                                 {1, "Classe interna/Tabella"},
                                                 {2, "Tabella di Sistema"},
                                                 {3, ""},
                                                 {-1, ""}};
    for (const auto& [kind, name] : kinds)
        EXPECT_EQ(TableKindName(kind), name) << kind;
    const std::pair<int, const char*> captions[] = {{0, "Moduli Units"},
                                                    {1, "Classi Tabelle"},
                                                    {2, "Procedure SQL"},
                                                    {3, "Viste SQL"},
                                                    {4, "Scripts SQL"},
                                                    {5, ""},
                                                    {-1, ""}};
    for (const auto& [index, caption] : captions)
        EXPECT_EQ(SideBarCaption(index), caption) << index;
    // Ties the enumeration to the plain indexes above: cxScripts must still lead to the caption of
    // index 4. Reordering the enumeration without the captions shows up here.
    EXPECT_EQ(SideBarCaption(int(TTavContext::cxScripts)), "Scripts SQL");
    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(TableKindName(1), "Embedded Class/Table");
    EXPECT_EQ(SideBarCaption(int(TTavContext::cxModelli)), "Modules Units");
}

// The first description is Italian when either list begins with ITA in any case. The second code
// is the three characters after the first separator of the GUI list, so "ITA;ENG;DEU" gives "ENG",
// and the data list plays no part in it. The dictionary is multilingual when either list has more
// than one entry.
TEST_F(GryGlobalSettings, DescriptionLanguagesFollowTheLanguageLists)
{
    // Second is not compared in the row whose code is "fra", because that call raises. With no
    // second code, SecondDescriptionLanguage answers Italian, which is why those rows carry
    // mlItalian.
    struct Case
    {
        const char *Gui, *Data;
        bool FirstItalian;
        const char* SecondCode;
        TAppLanguage Second;
        bool MultiLanguage;
    };
    // "ITA;EN" shows that the two rules differ: its two entries make the dictionary multilingual,
    // but with six characters it is too short to yield a second code.
    const Case cases[] = {
        {"ENG;DEU", "ITA;ENG", true, "DEU", mlGerman, true},
        {"ITA;ENG", "", true, "ENG", mlEnglish, true},
        {"ita;fra", "", true, "fra", mlItalian, true}, // raises below
        {"ENG;ITA", "ENG", false, "ITA", mlItalian, true},
        {"ENG", "ENG;ITA", false, "", mlItalian, true}, // six characters or fewer: no second
        {"ITA;EN", "", true, "", mlItalian, true},
        {"", "ita", true, "", mlItalian, false},
        {"", "", false, "", mlItalian, false},
        {"ITA;ENG;DEU", "", true, "ENG", mlEnglish, true},
        {"DEU", "ESP", false, "", mlItalian, false},
    };
    const QString savedData = DataLanguages, savedGui = GUILanguages;
    for (const Case& c : cases) {
        GUILanguages = QString::fromLatin1(c.Gui);
        DataLanguages = QString::fromLatin1(c.Data);
        EXPECT_EQ(IsFirstDescriptionItalian(), c.FirstItalian) << c.Gui << "/" << c.Data;
        EXPECT_EQ(SecondDescriptionLanguageCode(), c.SecondCode) << c.Gui;
        EXPECT_EQ(IsMultiLanguageDictionary(), c.MultiLanguage) << c.Gui << "/" << c.Data;
        // The code is handed back in the case of the list, so "fra" comes through unchanged and
        // fails when it is turned into a language. The first language's check is more lenient and
        // accepts "ita".
        if (QString::fromLatin1(c.SecondCode) == "fra")
            EXPECT_THROW(SecondDescriptionLanguage(), EMultiLanguageException)
                << "codes are upper case";
        else
            EXPECT_EQ(SecondDescriptionLanguage(), c.Second) << c.Gui;
    }
    DataLanguages = savedData;
    GUILanguages = savedGui;
}

// Needs no fixture, as it neither loads nor changes settings.
TEST(GryGlobalProgram, TheVersionComesFromTheBuild)
{
    EXPECT_GT(AppVersionMajor, 0);
    EXPECT_GE(AppVersionMinor, 0);
    EXPECT_GE(AppVersionRelease, 0);
    EXPECT_GE(AppVersionBuild, 0);
    // The text has three parts and leaves the build number out: 2, 0 and 1 with build 7 would give
    // "2.0.1".
    EXPECT_EQ(AppVersion,
              Format("%d.%d.%d", {AppVersionMajor, AppVersionMinor, AppVersionRelease}));
    // The key ends in the executable's file name, so programs with different file names, this test
    // program included, keep their settings under different keys.
    EXPECT_EQ(AppRegistryKey(), "\\Software\\Varunel\\" + ExtractFileName(ParamStr(0)));
}
