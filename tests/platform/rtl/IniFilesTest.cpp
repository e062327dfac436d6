/*
 * Checks the reading and writing of INI files against a fixture with repeated names, quotes,
 * comments and odd blanks. TMemIniFile loads a file once, keeps changes in memory and writes them
 * on UpdateFile, leaving untouched lines as they were; TIniFile goes to the disk for its reads and
 * writes. Tests that change the fixture work on a copy in a temporary folder, and other files are
 * made on the spot. Lookups ignore case and, for a repeated name, the first occurrence counts.
 */
#include "IniFiles.h"

#include "FileUtils.h"
#include "StringList.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString fixture()
{
    return TestDataDir() + "/rtl/profile.ini";
}

QStringList sectionOf(TCustomIniFile& ini, const QString& section)
{
    TStringList list;
    ini.ReadSection(section, list);
    return list.ToStringList();
}

// A file that cannot be opened yields a marker text, so it never compares equal to an empty file.
QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test its own writable copy of the fixture, so changes made by one test reach neither
// the original nor another test.
class IniFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a copy
        // that was not made.
        ASSERT_TRUE(FDir.isValid());
        FName = FDir.filePath("Tavorin.ini");
        ASSERT_TRUE(QFile::copy(fixture(), FName));
    }
    // Its destructor removes the folder and the copy in it.
    QTemporaryDir FDir;
    QString FName;
};

struct StringCase
{
    QString section;
    QString key;
    QString expected;
};

TEST(IniFile, ReadsTheFixtureAsWindowsReadsIt)
{
    TMemIniFile ini(fixture());
    // A text that no value in the file has, so a key with an empty value ("Blank" gives "") can be
    // told from one that has no value or is absent.
    const QString dflt = "<default>";
    const std::vector<StringCase> cases = {
        {"GRYPHELX", "NAME", "Modello Dati"},          // blanks and one pair of quotes off
        {"gryphelx", "name", "Modello Dati"},          // case ignored; the first NAME counts
        {"GRYPHELX", "HELPFILE", "ApplicationHelp.chm"}, // single quotes too
        {"GRYPHELX", "Quoted Inside", "say \"hi\" now"}, // inner quotes stay
        {"GRYPHELX", "OnlyOpen", "\"unbalanced"},
        {"GRYPHELX", "Mixed", "\"a'"},
        {"GRYPHELX", ";Commented", dflt},              // a comment is no key
        {"GRYPHELX", "Commented", dflt},
        {"GRYPHELX", "NoValue", dflt},                 // listed, but without value
        {"GRYPHELX", "HomeFolder", "{DictionaryPath}..\\Web"},
        {"GRYPHELX", "Hidden", dflt},                  // a repeated section is not read
        {"GRYPHELX", "Blank", ""},
        {"MULTILANGUAGE", "gui_languages", "ENG;DEU"},  // tabs around '=' and the key
        {"Spaced Section", "Key", "v"},
        {" spaced section ", " KEY\t", "v"},          // blanks around names do not count
        {"Missing", "NAME", dflt},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE((c.section + "/" + c.key).toStdString());
        EXPECT_EQ(ini.ReadString(c.section, c.key, dflt), c.expected);
    }

    TStringList sections;
    ini.ReadSections(sections);
    // A repeated section is listed once, in the spelling of its first occurrence, and in file
    // order.
    EXPECT_EQ(sections.ToStringList(),
              QStringList({"GRYPHELX", "multilanguage", "Spaced Section"}));
    // Keys are listed by name alone: NoValue appears although reading it gives the default, while
    // the second NAME, the comment and the keys of the repeated section do not.
    EXPECT_EQ(sectionOf(ini, "gryphelx"),
              QStringList({"NAME", "HelpFile", "ReadOnlyModules", "StorageUpperCase",
                           "Quoted Inside", "OnlyOpen", "Mixed", "NoValue", "HomeFolder", "Hex",
                           "Dollar", "Negative", "Bool7", "BoolText", "Blank"}));
    TStringList values;
    ini.ReadSectionValues("MultiLanguage", values);
    EXPECT_EQ(values.ToStringList(), QStringList({"languages=ITA;ENG", "GUI_LANGUAGES=ENG;DEU"}));
    EXPECT_EQ(values.Values("gui_languages"), "ENG;DEU");

    EXPECT_TRUE(ini.SectionExists("MULTILANGUAGE"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    // A key without a value exists too, so a true result here does not mean that ReadString will
    // return something other than the default.
    EXPECT_TRUE(ini.ValueExists("GRYPHELX", "novalue"));
    EXPECT_TRUE(ini.ValueExists("GRYPHELX", "homefolder"));
    EXPECT_FALSE(ini.ValueExists("GRYPHELX", "Commented"));
}

TEST(IniFile, IntegersAndBooleans)
{
    TMemIniFile ini(fixture());
    struct Case
    {
        QString key;
        int integer;   // ReadInteger with default -99
        bool boolTrue; // ReadBool with default true
        bool boolFalse;
    };
    // A dollar sign marks hexadecimal, so $10 reads as 16. As a boolean, zero is false and other
    // numbers are true, -12 and 7 included; the text "true" is not a number and so gives the
    // default.
    const std::vector<Case> cases = {
        {"StorageUpperCase", 0, false, false},
        {"Hex", 31, true, true},
        {"Dollar", 16, true, true},
        {"Negative", -12, true, true},
        {"Bool7", 7, true, true},
        {"BoolText", -99, true, false}, // not a number: the default
        {"Blank", -99, true, false},
        {"NAME", -99, true, false},
        {"Missing", -99, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ini.ReadInteger("GRYPHELX", c.key, -99), c.integer);
        // Asking with both defaults separates a value that was read from a fallback: 7 is true
        // both times, while BoolText follows whatever default is passed.
        EXPECT_EQ(ini.ReadBool("GRYPHELX", c.key, true), c.boolTrue);
        EXPECT_EQ(ini.ReadBool("GRYPHELX", c.key, false), c.boolFalse);
    }
}

TEST_F(IniFixture, UnchangedFileIsWrittenBackByteForByte)
{
    TMemIniFile ini(FName);
    EXPECT_FALSE(ini.Modified());
    // Updating without changes must not normalise anything: repeated sections, blanks and quotes
    // all have to survive.
    ini.UpdateFile();
    EXPECT_EQ(contentOf(FName), contentOf(fixture()));
}

TEST_F(IniFixture, ChangesKeepCommentsAndLayout)
{
    TMemIniFile ini(FName);
    // The names match in any case, but the line keeps its own key spelling, so the result is
    // "NAME=Nuovo" and the later "name=Second" stays as it is.
    ini.WriteString("gryphelx", "name", "Nuovo");       // first NAME, spelling kept
    // A new key goes after the last entry of the first matching section, here behind Blank. Placed
    // in the repeated [Gryphelx], it would not be found when read.
    ini.WriteString("GRYPHELX", "Added", "x");          // before the blank line
    ini.WriteString("gryphelx", "homefolder", "/web");
    ini.WriteInteger("New", "Count", 12);               // a new section at the end
    ini.WriteBool("New", "Flag", true);
    ini.DeleteKey("GRYPHELX", "Hex");
    ini.EraseSection("multilanguage");
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadString("GRYPHELX", "NAME", ""), "Nuovo");
    ini.UpdateFile();

    const QString expected =
        "; Settings of the dictionary\r\n"
        "[GRYPHELX]\r\n"
        "NAME=Nuovo\r\n"
        "HelpFile='ApplicationHelp.chm'\r\n"
        "ReadOnlyModules=MFramework;MFrameworkSelect\r\n"
        "StorageUpperCase=0\r\n"
        "Quoted Inside=say \"hi\" now\r\n"
        "OnlyOpen=\"unbalanced\r\n"
        "Mixed=\"a'\r\n"
        ";Commented=1\r\n"
        "NoValue\r\n"
        "HomeFolder=/web\r\n"
        "Dollar=$10\r\n"
        "Negative=-12\r\n"
        "Bool7=7\r\n"
        "BoolText=true\r\n"
        "Blank=\r\n"
        "Added=x\r\n"
        "\r\n"
        "[Gryphelx]\r\n"
        "name=Second\r\n"
        "Hidden=1\r\n"
        "\r\n"
        "[ Spaced Section ]\r\n"
        "Key=v\r\n"
        "\r\n"
        "[New]\r\n"
        "Count=12\r\n"
        "Flag=1\r\n";
    // The whole text is compared, so line endings, the comment lines and the order of the sections
    // count as well. The boolean was stored as 1.
    EXPECT_EQ(QString::fromUtf8(contentOf(FName)), expected);

    // A second object reads from the disk, which shows that the saved text means the same as what
    // was in memory.
    TMemIniFile again(FName);
    EXPECT_EQ(again.ReadInteger("new", "count", 0), 12);
    EXPECT_TRUE(again.ReadBool("NEW", "FLAG", false));
    EXPECT_EQ(again.ReadString("GRYPHELX", "Hex", "gone"), "gone");
    EXPECT_FALSE(again.SectionExists("MULTILANGUAGE"));
}

TEST_F(IniFixture, EraseSectionRemovesEveryOccurrence)
{
    TMemIniFile ini(FName);
    ini.EraseSection("GRYPHELX");
    // If the first section alone went, the repeated [Gryphelx] further down would take its place
    // and the name would still exist.
    EXPECT_FALSE(ini.SectionExists("gryphelx"));
    EXPECT_EQ(ini.ReadString("Gryphelx", "HomeFolder", "none"), "none");
}

TEST_F(IniFixture, EntriesThatDoNotFitOnALineAreRefused)
{
    TMemIniFile ini(FName);
    // Each entry would read back as something else: a line break starts a new line, "]" closes the
    // section name early, "=" ends the key early, a leading ";" makes a comment, and an empty key
    // names nothing.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"GRYPHELX", "NAME", "two\r\n[GRYPHELX]\r\nNAME=lines"},
        {"GRYPHELX", "NAME", "lf\nonly"},
        {"GRY]PHELX", "NAME", "x"},
        {"GRYPHELX\n", "NAME", "x"},
        {"GRYPHELX", "NA=ME", "x"},
        {"GRYPHELX", "", "x"},
        {"GRYPHELX", ";NAME", "x"},
    };
    for (const auto& [section, key, value] : cases) {
        SCOPED_TRACE((section + "/" + key + "=" + value).toStdString());
        try {
            ini.WriteString(section, key, value);
            ADD_FAILURE() << "written";
        } catch (const EIniFileException& e) {
            EXPECT_TRUE(e.Message().contains(FName)) << e.Message().toStdString();
        }
    }
    // A refused write leaves no trace: the object is still unmodified and the old value is still
    // there.
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.ReadString("GRYPHELX", "NAME", ""), "Modello Dati");
}

TEST(IniFile, MissingUnreadableAndEncodedFiles)
{
    QTemporaryDir dir;
    // A file that does not exist reads as an empty one, without an error; a path that exists but
    // cannot be read as a file raises EFOpenError, as the folder below does.
    TMemIniFile missing(dir.filePath("none.ini"));
    EXPECT_EQ(missing.ReadString("A", "B", "d"), "d");
    TStringList names;
    missing.ReadSections(names);
    EXPECT_EQ(names.Count(), 0);

    try {
        TMemIniFile folder(dir.path());
        ADD_FAILURE() << "a folder was read as a file";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(dir.path())) << e.Message().toStdString();
    }

    // Windows-1252 without a BOM; written back as UTF-8.
    const QString ansi = dir.filePath("ansi.ini");
    SaveBytesToFile(ansi, "[S]\r\nK=citt\xE0\r\n");
    {
        TMemIniFile ini(ansi);
        EXPECT_EQ(ini.ReadString("S", "K", ""), QString::fromUtf8("città"));
        ini.WriteString("S", "L", "x");
        ini.UpdateFile();
    }
    // The single byte E0 became C3 A0, also in the line that was not changed, because the file is
    // written in one encoding throughout.
    EXPECT_EQ(contentOf(ansi), "[S]\r\nK=citt\xC3\xA0\r\nL=x\r\n");

    // UTF-16LE with a BOM keeps its encoding.
    const QString wide = dir.filePath("wide.ini");
    SaveBytesToFile(wide, EncodeText("[S]\r\nK=\"€\"\r\n", TTextEncoding::teUtf16LE));
    {
        TMemIniFile ini(wide);
        EXPECT_EQ(ini.ReadString("s", "k", ""), QString::fromUtf8("€"));
        ini.WriteString("S", "K", "x");
        ini.UpdateFile();
    }
    // The quotes around the old value are gone: the new value replaces everything after "=".
    EXPECT_EQ(contentOf(wide), EncodeText("[S]\r\nK=x\r\n", TTextEncoding::teUtf16LE));
}

TEST(IniFile, ProfileFileSeesTheDiskAndWritesAtOnce)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("rules.ini");
    // Two objects on one file, neither of which may rely on what it read earlier. The file does
    // not exist yet and the first write creates it.
    TIniFile a(name);
    TIniFile b(name);
    a.WriteString("Component", "ClassName", "TPzDatasetToCSV");
    EXPECT_TRUE(QFile::exists(name));
    EXPECT_EQ(b.ReadString("component", "classname", ""), "TPzDatasetToCSV");
    b.WriteBool("CSV", "Quoted", false);
    a.WriteString("Component", "SourceDataId", "X"); // does not lose b's change
    TMemIniFile check(name);
    // The default is true, so false can only come from the line that b wrote.
    EXPECT_FALSE(check.ReadBool("CSV", "Quoted", true));
    EXPECT_EQ(check.ReadString("Component", "SourceDataId", ""), "X");

    SaveBytesToFile(name, "[Other]\r\nK=1\r\n"); // changed behind its back
    TStringList sections;
    a.ReadSections(sections);
    EXPECT_EQ(sections.ToStringList(), QStringList({"Other"}));

    // The parent folder does not exist, so the file cannot be created. Constructing the object is
    // no error yet; the write raises, and a read still gives the default.
    TIniFile nowhere(dir.filePath("missing/rules.ini"));
    try {
        nowhere.WriteString("A", "B", "C");
        ADD_FAILURE() << "written";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + dir.filePath("missing/rules.ini"));
    }
    EXPECT_EQ(nowhere.ReadString("A", "B", "none"), "none");
}

} // namespace

namespace {

// Keys and sections repeated in other case count once, in file order, also
// in files far larger than a profile usually is.
TEST(IniFile, LargeFilesListEachNameOnce)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("big.ini");
    QByteArray text = "[Main]\r\n";
    // Comparing each of 60000 names with those before it would take about 1.8 billion comparisons
    // for the keys alone. No time limit is checked, so a slow lookup shows only in the duration of
    // the test.
    const int keys = 60000;
    for (int i = 0; i < keys; ++i)
        text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    // Both repeat earlier keys in another case and must add nothing to the list, which stays at
    // 60000 names with Key59999 last. The closing [main] and [s1] do the same for the sections:
    // Main and S0 to S59999 make 60001.
    text += "KEY0=again\r\nkey1\r\n";
    for (int i = 0; i < keys; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\n";
    text += "[main]\r\nKey0=ignored\r\n[s1]\r\n";
    SaveBytesToFile(name, text);
    TMemIniFile ini(name);
    const QStringList read = sectionOf(ini, "MAIN");
    ASSERT_EQ(read.size(), keys);
    EXPECT_EQ(read.first(), "Key0");
    EXPECT_EQ(read.last(), QString("Key%1").arg(keys - 1));
    EXPECT_EQ(ini.ReadString("Main", "key0", "-"), "0");
    const QStringList sections = ini.SectionNames();
    ASSERT_EQ(sections.size(), keys + 1);
    EXPECT_EQ(sections.first(), "Main");
    EXPECT_EQ(sections.last(), QString("S%1").arg(keys - 1));
}

} // namespace
