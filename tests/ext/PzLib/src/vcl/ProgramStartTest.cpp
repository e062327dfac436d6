/*
 * Replays a program's start on real settings and checks the first form, then lets a data module
 * translate itself from a repository on disk. In the first test the settings are written, read
 * back and applied step by step before any form exists, so the later checks on palette, fonts and
 * button defaults depend on that order. The second test makes the same module twice: the first
 * pass collects its texts, the second shows the edited translation. Both tests work on
 * process-wide state such as the format settings, the active style and the translator, so what
 * they leave behind can reach other tests.
 */
#include "PzXCtrls.h"
#include "PzXForms.h"
#include "PzXTypes.h"
#include "fmTrxBase.h"

#include "PzDateTimeUtils.h"

#include "ActnList.h"
#include "FormatSettings.h"
#include "Registry.h"
#include "Styles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The start of the program: date format, appearance, style, language, then
// the first form, which shows the result of every step before it.
TEST(ProgramStartTest, EachStepRunsBeforeTheFirstForm)
{
    // Values left in the settings file by an earlier run could otherwise pass for the ones written
    // below.
    QFile::remove(TRegistry::SettingsFileName());
    const TFormatSettings savedFormat = FormatSettings;
    FormatSettings.ShortDateFormat = QStringLiteral("dd/mm/yy");
    const QFileInfo program(QCoreApplication::applicationFilePath());
    TFont stored;
    stored.SetName(QStringLiteral("DejaVu Sans"));
    stored.SetHeight(-15);
    WriteAppearanceSettings(QStringLiteral("Varunel"), program.fileName(), QStringLiteral("Windows10 Dark"), &stored,
                            true, false);
    // The language is stored under the program's path without its last suffix, the appearance
    // above under the bare file name: /opt/demo.exe would give /opt/demo here and demo.exe there.
    WriteAppLanguage(QStringLiteral("Varunel"), QDir(program.absolutePath()).filePath(program.completeBaseName()),
                     TAppLanguage::mlItalian);

    FixShortDateFormatYear();
    // Registered before any button is made, because the button created further down is given no
    // look of its own and must pick up these defaults.
    TStyledButton::RegisterDefaultRenderingStyle(TStyledButtonDrawType::btRounded, QStringLiteral("Classic"),
                                                 QStringLiteral("Windows"), QStringLiteral("Normal"), 6,
                                                 crHandPoint);
    QString style;
    TFont font;
    ReadAppearanceSettings(QStringLiteral("Varunel"), program.fileName(), style, &font, false);
    // A failed style is reported only by the result, and the palette checks below mean nothing
    // without it, so the test stops here.
    ASSERT_TRUE(TStyleManager::TrySetStyle(style));
    InitUILanguage();
    auto owner = std::make_unique<TComponent>(nullptr);
    TfmTrxBase* first = NewForm<TfmTrxBase>(owner.get());
    ApplyApplicationFont(first, &font);

    EXPECT_EQ(FormatSettings.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows10 Dark"));
    EXPECT_TRUE(IsCustomStyleActive());
    // The form paints clBtnFace, the dark style's button colour.
    EXPECT_EQ(first->Widget()->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(GetCurrentLanguage(), TAppLanguage::mlItalian);
    // Choosing Italian sets the current language without switching translation on.
    EXPECT_FALSE(IsTranslationActive());
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Screen->MenuFont()->Name(), QStringLiteral("DejaVu Sans"));
    // The stored height is scaled from the form's resolution to the screen's: with 96 on both it
    // stays -15, with a screen at 96 and a form at 144 it becomes -10.
    EXPECT_EQ(Screen->MenuFont()->Height(), MulDiv(-15, Screen->PixelsPerInch(), first->CurrentPPI()));
    // Every button of the forms takes the rounded look with the hand cursor.
    auto* button = new TPzXButton(first);
    button->SetParent(first);
    EXPECT_EQ(button->StyleDrawType(), TStyledButtonDrawType::btRounded);
    EXPECT_EQ(button->StyleRadius(), 6);
    EXPECT_EQ(button->Cursor(), crHandPoint);
    TStyledButton::ResetDefaultRenderingStyle();

    // Frees the form and its button while the style they were painted with is still active.
    owner.reset();
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    FormatSettings = savedFormat;
    QFile::remove(TRegistry::SettingsFileName());
}

// Data module with one action and its own translator, which it runs on itself.
class TdmWorkspace : public TDataModule
{
public:
    explicit TdmWorkspace(TComponent* owner) : TDataModule(owner)
    {
        Open = new TAction(this);
        Open->SetName(QStringLiteral("acApri"));
        Open->SetCaption(QStringLiteral("Apri"));
        ReadState(QStringLiteral("dmWorkspace"));
        Translator = new TFormTranslatorVCL(this);
        Translator->AddForm(this, Name());
    }
    void AfterConstruction() override
    {
        // Runs after the constructor, when the action and the translator both exist, and before
        // the inherited step, which thus meets translated texts.
        Translator->DoFormTranslation();
        TDataModule::AfterConstruction();
    }
    TAction* Open;
    TFormTranslatorVCL* Translator;
};

TEST(DataModuleTranslationTest, ADataModuleOwnsItsOwnTranslator)
{
    QTemporaryDir repo;
    ASSERT_TRUE(repo.isValid());
    UpdateMode = true;
    {
        // The block closes the property list before the repository that holds it is opened. It
        // names the caption of TAction as a text to translate.
        TCDSTrxPropList list;
        list.SetFileName(repo.filePath(QStringLiteral("TrxDefine.xml")));
        list.OpenCDS();
        list.Append();
        list.ComponentClassNameField()->SetAsString(QStringLiteral("TAction"));
        list.PropertyNameField()->SetAsString(QStringLiteral("Caption"));
        list.FieldTrxKind()->SetAsInteger(0);
        list.Post();
        list.SaveReformatXMLUTF8(true);
    }
    OpenTranslationRepositoryAt(repo.path(), TAppLanguage::mlEnglish);
    UpdateMode = true;
    // With UpdateMode on, making and freeing the module is enough to get its texts written to the
    // repository, as the file opened next proves.
    delete CreateDataModule<TdmWorkspace>(nullptr);
    {
        TCDSTranslator file;
        file.SetFileName(repo.filePath(QStringLiteral("ENG/Forms/dmWorkspace.xml")));
        file.OpenCDS();
        QString text;
        ASSERT_TRUE(file.FindTranslation(QStringLiteral("acApri"), QStringLiteral("Caption"), text));
        // Plays the human translator: the text Apri gets Open as its English counterpart.
        file.SetRecordValues(TAppTrxStatus::tsTradotto, std::nullopt, QStringLiteral("Open"));
        file.SaveReformatXMLUTF8(true);
    }
    // Opened again after the edit, so that the second module is translated from the changed file.
    OpenTranslationRepositoryAt(repo.path(), TAppLanguage::mlEnglish);
    std::unique_ptr<TdmWorkspace> module(CreateDataModule<TdmWorkspace>(nullptr));
    EXPECT_EQ(module->Open->Caption(), QStringLiteral("Open"));
    module.reset();
    InitTranslator(QString(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
}

} // namespace
