/*
 * Checks the settings store that TRegistry keeps in an INI file: keys become sections, values
 * become entries, and the tests read back what was written, at times from the file itself. The
 * fixture removes the file around every test, so none depends on what another left behind. The
 * tests open a key before they use its values, and the way it was opened decides whether writing
 * is allowed.
 */
#include "Registry.h"

#include "FileUtils.h"
#include "IniFiles.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

class RegistryStore : public ::testing::Test
{
protected:
    // Also clears what an interrupted run may have left. When there is no file, remove() just
    // returns false, which is ignored.
    void SetUp() override { QFile::remove(TRegistry::SettingsFileName()); }
    void TearDown() override { QFile::remove(TRegistry::SettingsFileName()); }
};

TEST_F(RegistryStore, LivesInThePrivateConfigurationFolderOfTheTests)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The fixture deletes the settings file, so the path has to lie under a configuration folder
    // set for the tests and not under the user's own.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_NE(config, QDir::homePath() + "/.config");
    EXPECT_EQ(TRegistry::SettingsFileName(), config + "/Tavorin/registry.ini");
}

TEST_F(RegistryStore, ValuesRoundTripThroughOneSectionPerKeyPath)
{
    const QString key = "\\Software\\Varunel\\tavorin";
    {
        // Scoped, so that the checks below use a second object that has to get the values from the
        // store.
        TRegistry reg;
        EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
        EXPECT_FALSE(reg.OpenKey(key, false));
        ASSERT_TRUE(reg.OpenKey(key, true));
        EXPECT_EQ(reg.CurrentPath(), "Software\\Varunel\\tavorin");
        reg.WriteString("AppStyle", "Windows");
        // Integers are stored as dword: and hexadecimal digits, so a text of that shape must still
        // come back as a string and not as the number 10.
        reg.WriteString("LooksLikeANumber", "dword:0000000a");
        reg.WriteString("Odd", " C:\\Dict\\ \"quoted\"\r\nnext ");
        reg.WriteInteger("FontHeight", -11);
        reg.WriteBool("FontBold", true);
        reg.CloseKey();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\varunel\\TAVORIN", false)); // case ignored
    EXPECT_EQ(reg.ReadString("appstyle"), "Windows");
    EXPECT_EQ(reg.ReadString("Odd"), " C:\\Dict\\ \"quoted\"\r\nnext ");
    EXPECT_EQ(reg.ReadInteger("FontHeight"), -11);
    EXPECT_TRUE(reg.ReadBool("FontBold"));
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(reg.ReadString("LooksLikeANumber"), "dword:0000000a");
    EXPECT_THROW(reg.ReadInteger("LooksLikeANumber"), ERegistryException);

    TMemIniFile file(TRegistry::SettingsFileName());
    // There is one section for the full path and none for its parents, and it keeps the spelling
    // of the first opening.
    EXPECT_EQ(file.SectionNames(), QStringList({"HKEY_CURRENT_USER\\Software\\Varunel\\tavorin"}));
    // -11 is stored in 32-bit two's complement: 2^32 - 11 is fffffff5 in hexadecimal.
    EXPECT_EQ(file.ReadString("HKEY_CURRENT_USER\\Software\\Varunel\\tavorin", "FontHeight", ""),
              "dword:fffffff5");
}

TEST_F(RegistryStore, KeysRelativePathsAndDeletion)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Varunel", true));
    ASSERT_TRUE(reg.OpenKey("Sub\\Deeper", true)); // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Varunel\\Sub\\Deeper");
    reg.WriteString("Language", "ENG");
    EXPECT_TRUE(reg.ValueExists("LANGUAGE"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Varunel\\Sub"));
    // No key was opened under this name alone; it exists because deeper paths begin with it.
    EXPECT_TRUE(reg.KeyExists("\\Software"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Other"));
    EXPECT_TRUE(reg.DeleteValue("language"));
    EXPECT_FALSE(reg.DeleteValue("language"));
    EXPECT_FALSE(reg.ValueExists("Language"));

    reg.SetRootKey(HKEY_LOCAL_MACHINE); // closes the key
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_FALSE(reg.KeyExists("\\Software\\Varunel"));
}

TEST_F(RegistryStore, TypesAndReadOnlyKeysAreChecked)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Varunel", true));
        reg.WriteString("Text", "12");
        reg.WriteInteger("Number", 12);
    }
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Missing"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Varunel"));
    struct Case
    {
        std::function<void()> call;
        QString message;
    };
    // The key was opened for reading only, so writing and deleting fail alike. A missing integer
    // raises, whereas a missing string reads as empty.
    const std::vector<Case> cases = {
        {[&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {[&] { reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
        {[&] { reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { reg.WriteString("Text", "x"); }, "Failed to set data for 'Text'"},
        {[&] { reg.DeleteValue("Text"); }, "Failed to set data for 'Text'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(reg.ReadString("Text"), "12");
}

TEST_F(RegistryStore, HandWrittenValuesAndBadNames)
{
    ForceDirectories(ExtractFilePath(TRegistry::SettingsFileName()));
    // If escapes were applied, the \n and \t in this path would become a line break and a tab.
    SaveTextToFile(TRegistry::SettingsFileName(),
                   "[HKEY_CURRENT_USER\\Software\\Varunel]\r\nPath=C:\\new\\tavorin\r\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Varunel", false));
    EXPECT_EQ(reg.ReadString("Path"), "C:\\new\\tavorin"); // no escapes outside quotes
    // An = would end the name early, a leading ; would turn the line into a comment, and an empty
    // name would leave nothing to look up.
    for (const char* bad : {"a=b", ";x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(reg.WriteString(bad, "v"), ERegistryException);
    }
    EXPECT_EQ(reg.ReadString("Path"), "C:\\new\\tavorin");
}

TEST_F(RegistryStore, TwoStoresSeeEachOthersChanges)
{
    TRegistry a;
    TRegistry b;
    ASSERT_TRUE(a.OpenKey("\\Software\\Varunel", true));
    ASSERT_TRUE(b.OpenKey("\\Software\\Varunel", false));
    // Both objects have the key open before either writes. Each write must therefore keep the
    // other's value instead of saving an older copy of the key.
    a.WriteString("A", "1");
    b.WriteString("B", "2");
    EXPECT_EQ(a.ReadString("B"), "2");
    EXPECT_EQ(b.ReadString("A"), "1");
}

TEST_F(RegistryStore, TheFileIsReadableByTheUserAlone)
{
    const QFileDevice::Permissions privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString file = TRegistry::SettingsFileName();
    // Qt reports the current user's access in the User flags as well as the owner's, so those are
    // masked out before comparing.
    auto mode = [&] { return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                                          | QFileDevice::ExeUser); };
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Varunel\\tavorin", true)); // creates the file
        EXPECT_EQ(mode(), privateMode);
        reg.WriteString("Secret", "s3cr3t");
        EXPECT_EQ(mode(), privateMode) << "a rewrite keeps the mode";
    }

    // A file left readable by others, written by hand or by an older
    // program, is narrowed at the next write.
    QFile::setPermissions(file, privateMode | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    struct Change
    {
        const char* What;
        std::function<void(TRegistry&)> Apply;
    };
    // The order matters: the deletion removes the Number that the entry before it wrote.
    const Change changes[] = {
        {"value", [](TRegistry& r) { r.WriteInteger("Number", 1); }},
        {"deletion", [](TRegistry& r) { r.DeleteValue("Number"); }},
        {"new key", [](TRegistry& r) { r.OpenKey("\\Software\\Varunel\\other", true); }},
    };
    for (const Change& c : changes) {
        // Widened again on each pass, because the previous change has already narrowed it.
        QFile::setPermissions(file, privateMode | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Varunel\\tavorin", false));
        c.Apply(reg);
        EXPECT_EQ(mode(), privateMode) << c.What;
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Varunel\\tavorin", false));
    EXPECT_EQ(reg.ReadString("Secret"), "s3cr3t");
}

} // namespace
