/*
 * Checks what the splash form shows in Italian and, with a translation, in English. The fixture
 * gives the global application object a title and version, which the form turns into its captions.
 * For English, the test writes a small translation repository to a temporary folder, starts the
 * translator on it and only then creates the form. Tear-down restores the title, version and
 * language, because all of them are shared with other tests.
 */
#include "FSplash.h"

#include "CDSTranslator.h"
#include "PzMultiLanguage.h"

#include "Forms.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SplashFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SavedTitle = Application->Title();
        Application->SetTitle(QStringLiteral("Tavorin 8.7"));
        Application->SetAppVersion(8, 7, 3, 120);
    }
    void TearDown() override
    {
        Application->SetTitle(SavedTitle);
        Application->SetAppVersion(0, 0, 0, 0);
        InitTranslator(QString(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
    }
    std::unique_ptr<TSplashForm> Show()
    {
        // The form is shown without blocking, so the caller can check it at once and owns it
        // through the returned pointer.
        std::unique_ptr<TSplashForm> splash(NewForm<TSplashForm>(nullptr));
        splash->Show();
        return splash;
    }
    QString SavedTitle;
};

TEST_F(SplashFixture, TheTitleInBlueAndTheVersionInRed)
{
    auto splash = Show();
    EXPECT_EQ(splash->Caption(), QStringLiteral(" "));
    EXPECT_EQ(splash->paTitle->Caption(), QStringLiteral("Tavorin 8.7"));
    EXPECT_EQ(splash->paTitle->Font()->Color(), clBlue);
    EXPECT_TRUE(splash->paTitle->Font()->Style().Contains(TFontStyle::fsBold));
    // Only the first three version parts appear; the fourth, 120, is left out.
    EXPECT_EQ(splash->paVersion->Caption(), QStringLiteral("Versione 8.7.3"));
    EXPECT_EQ(splash->paVersion->Font()->Color(), clRed);
    EXPECT_EQ(splash->PzXPanel1->Caption(), QStringLiteral("Caricamento in corso... attendere."));
    EXPECT_FALSE(splash->Image->Image().isNull());
    EXPECT_EQ(splash->ClientWidth(), 304);
    EXPECT_EQ(splash->ClientHeight(), 281);
    // From the bottom: waiting line, version, title; the picture above.
    EXPECT_GT(splash->PzXPanel1->Top(), splash->paVersion->Top());
    EXPECT_GT(splash->paVersion->Top(), splash->paTitle->Top());
    EXPECT_GT(splash->paTitle->Top(), splash->Image->Top());
}

TEST_F(SplashFixture, InEnglishTheTranslatedVersionPatternIsFormatted)
{
    QTemporaryDir repo;
    ASSERT_TRUE(repo.isValid());
    const bool savedUpdate = UpdateMode;
    // Switched on just while the repository files are written, and set back before the translator
    // reads them.
    UpdateMode = true;
    {
        // The inner scopes destroy each data set once it is saved, so neither is still open when
        // the translator uses the files.
        TCDSTrxPropList list;
        list.SetFileName(repo.filePath(QStringLiteral("TrxDefine.xml")));
        list.OpenCDS();
        list.Append();
        list.ComponentClassNameField()->SetAsString(QStringLiteral("TCustomPanel"));
        list.PropertyNameField()->SetAsString(QStringLiteral("Caption"));
        list.FieldTrxKind()->SetAsInteger(0);
        list.Post();
        list.SaveReformatXMLUTF8(true);
    }
    {
        TCDSTranslator file;
        // The path is relative to the folder later given to InitTranslator: the language, then a
        // file for this form.
        file.SetFileName(repo.filePath(QStringLiteral("ENG/Forms/SplashForm.xml")));
        file.OpenCDS();
        for (const auto& [component, text] :
             {std::pair{"paVersion", "Version %d.%d.%d"}, std::pair{"PzXPanel1", "Loading... please wait."}}) {
            file.Append();
            file.TypeField()->SetAsString(QStringLiteral("F"));
            file.CompNameField()->SetAsString(QString::fromLatin1(component));
            file.PropNameField()->SetAsString(QStringLiteral("Caption"));
            file.OrigValueField()->SetAsString(QStringLiteral("x"));
            file.StatusField()->SetAsString(QStringLiteral("!"));
            file.DeletedField()->SetAsBoolean(false);
            file.Post();
            // Called after Post, it fills in the translated text and status of the record just
            // added.
            file.SetRecordValues(TAppTrxStatus::tsTradotto, std::nullopt, QString::fromLatin1(text));
        }
        file.SaveReformatXMLUTF8(true);
    }
    UpdateMode = savedUpdate;
    InitTranslator(repo.path(), TAppLanguage::mlEnglish, false, TAppLanguage::mlItalian);
    auto splash = Show();
    // The pattern is translated first and the numbers are filled in afterwards: "Version %d.%d.%d"
    // becomes "Version 8.7.3". Formatting first would leave no pattern to replace.
    EXPECT_EQ(splash->paVersion->Caption(), QStringLiteral("Version 8.7.3"));
    EXPECT_EQ(splash->PzXPanel1->Caption(), QStringLiteral("Loading... please wait."));
    EXPECT_EQ(splash->paTitle->Caption(), QStringLiteral("Tavorin 8.7"));
}

} // namespace
