/*
 * Checks that the application's style, font and icon size are applied, written to the settings
 * store and taken back by InitApplicationSettings. The state lives in globals (AppStyleName,
 * LargeIcons, AppFont and the active style), so a test imitates a new start by changing them and
 * initialising again. SetUp gives each test an empty store in a temporary folder, and TearDown
 * puts the globals back.
 */
#include "GryGlobalAppearance.h"

#include "Font.h"
#include "GryGlobal.h"
#include "PzXForms.h"
#include "Styles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A settings store of its own for each test.
class GryGlobalAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        // Set before the start call, so that the settings are looked for in the temporary folder
        // from the beginning.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        StartGryGlobalAppearance();
    }
    void TearDown() override
    {
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
        AppStyleName.clear();
        LargeIcons = false;
        FinishGryGlobalAppearance();
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    QTemporaryDir config;
    QByteArray savedConfig;
};

TEST_F(GryGlobalAppearanceTest, NothingStoredGivesThePlatformStyleAndSmallIcons)
{
    // Set to the opposite of the expected value, so the false below must come from the
    // initialisation.
    LargeIcons = true;
    InitApplicationSettings();
    EXPECT_EQ(AppStyleName, QStringLiteral("Windows"));
    EXPECT_FALSE(LargeIcons);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows"));
    ASSERT_NE(AppFont, nullptr);
}

TEST_F(GryGlobalAppearanceTest, StyleFontAndLargeIconsAreWrittenAndRestored)
{
    ApplyAppStyle(QStringLiteral("Windows10 Dark"), true);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows10 Dark"));
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    font.SetHeight(-15);
    SetAppFont(&font, true);
    SetLargeIcons(true);

    // What the store holds, read as the control library reads it.
    QString style;
    TFont stored;
    // Both flags start false; the single SetLargeIcons(true) above must have stored the two of
    // them.
    bool colorIcon = false;
    bool largeIcon = false;
    ReadAppearanceSettingsEx(QString::fromLatin1(AppCompanyName), AppearanceApplicationName(), style, &stored,
                             colorIcon, largeIcon, false);
    EXPECT_EQ(style, QStringLiteral("Windows10 Dark"));
    EXPECT_EQ(stored.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(colorIcon);
    EXPECT_TRUE(largeIcon);

    // A new start takes all three back.
    TStyleManager::TrySetStyle(QStringLiteral("Windows"));
    AppStyleName.clear();
    LargeIcons = false;
    AppFont->SetName(QStringLiteral("Other"));
    InitApplicationSettings();
    EXPECT_EQ(AppStyleName, QStringLiteral("Windows10 Dark"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows10 Dark"));
    EXPECT_TRUE(LargeIcons);
    EXPECT_EQ(AppFont->Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(AppFont->Height(), -15);
}

TEST_F(GryGlobalAppearanceTest, AnUnknownStyleKeepsItsNameButNotTheLook)
{
    ApplyAppStyle(QStringLiteral("Windows10"), false);
    // The name is remembered and stored although no such style can be applied, so the active style
    // stays the one set before, also after initialising again.
    ApplyAppStyle(QStringLiteral("No such style"), true);
    EXPECT_EQ(AppStyleName, QStringLiteral("No such style"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows10"));
    AppStyleName.clear();
    InitApplicationSettings();
    EXPECT_EQ(AppStyleName, QStringLiteral("No such style"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows10"));
}

} // namespace
