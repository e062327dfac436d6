/*
 * Checks that the chosen interface language is stored only after a Yes, and that error titles and
 * dialog captions follow the language in force. The first test runs the main window's action
 * through two dialogs: a waiting callback answers the option dialog and a queued answer serves the
 * restart question. The second sets the language for a scope and compares texts. Both the stored
 * and the current language outlast a test, so each part puts back what it changed.
 */
#include "FGryphelNv.h"

#include "MainWindowTestSupport.h"

#include "FPzSelectOptions.h"
#include "PzError.h"
#include "PzMultiLanguage.h"
#include "fmTrxBase.h"

#include "ActnList.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "Forms.h"
#include "MessageText.h"
#include "StdCtrls.h"

#include <QTimer>

namespace {

// Null while no such dialog is up, which is the condition the test waits on.
TfmSelectOption* ModalOptionDialog()
{
    return ModalForm<TfmSelectOption>();
}

// The interface language while it lives, as the program's start sets it.
class TInterfaceLanguage
{
public:
    // The initialisers save the old language and the old hook before the body changes the
    // language.
    explicit TInterfaceLanguage(TAppLanguage language)
        : FSaved(GetCurrentLanguage()), FHook(SetMessageTextHook(&GetMsgMultiLanguage))
    {
        SetCurrentLanguage(language);
    }
    // Objects may be nested: the inner one ends first and gives back the language of the outer
    // one.
    ~TInterfaceLanguage()
    {
        SetCurrentLanguage(FSaved);
        SetMessageTextHook(FHook);
    }

private:
    TAppLanguage FSaved;
    TMessageTextHook FHook;
};

class RestartQuestionTest : public MainWindowOnSampleTest
{
protected:
    void TearDown() override
    {
        // The last case leaves Italian stored, so English is written back for the tests that
        // follow. The key is the program's path without its extension.
        WriteAppLanguage(QStringLiteral("Varunel"), ChangeFileExt(ParamStr(0), QString()), TAppLanguage::mlEnglish);
        MainWindowOnSampleTest::TearDown();
    }
};

// The language chooser offers Italian and English; after the choice the
// restart question (Yes, No, Cancel) decides: only Yes stores the language and
// restarts the program.
TEST_F(RestartQuestionTest, OnlyYesStoresTheLanguageAndRestarts)
{
    struct TCase
    {
        TModalResult Answer;
        TAppLanguage Stored;
        int Restarts;
    };
    const TCase cases[] = {
        {mrNo, TAppLanguage::mlEnglish, 0},
        {mrCancel, TAppLanguage::mlEnglish, 0},
        {mrYes, TAppLanguage::mlItalian, 1},
    };
    for (const TCase& c : cases) {
        // Every round starts from English, so Italian can only come from this round's answer.
        WriteAppLanguage(QStringLiteral("Varunel"), ChangeFileExt(ParamStr(0), QString()), TAppLanguage::mlEnglish);
        int restarts = 0;
        // Counts the restart request in place of a real restart, which would end the test run.
        form->OnRestart = [&](const QString&, const QStringList&) { ++restarts; };
        TDialogTestHook::Reset();
        // The answer must be queued before the action runs, because the question comes up inside
        // Execute.
        TDialogTestHook::QueueAnswers({c.Answer});
        WhenReady([] { return ModalOptionDialog() != nullptr; },
                  [] {
                      TfmSelectOption* dialog = ModalOptionDialog();
                      dialog->rgOptions->SetItemIndex(0); // Italiano / Italian
                      dialog->bbSelect->Click();
                  });
        action("actnTrxForm")->Execute();
        // Only the restart question is recorded, not the option dialog. The check also guards the
        // access to element 0 below.
        ASSERT_EQ(TDialogTestHook::Recorded().size(), 1) << int(c.Answer);
        EXPECT_TRUE(TDialogTestHook::Recorded()[0].Buttons.Contains(TMsgDlgBtn::mbNo));
        EXPECT_EQ(ReadUILanguage(), c.Stored) << int(c.Answer);
        EXPECT_EQ(restarts, c.Restarts) << int(c.Answer);
    }
}

// Texts that the program showed in Italian only have an English twin; the
// expected texts are the Italian originals and their translations as written
// for this program.
TEST(InterfaceLanguageTest, ErrorTitlesAndTheUnexpectedErrorSpeakTheInterfaceLanguage)
{
    struct TCase
    {
        const char* ClassName;
        bool AccessViolation;
        const char* Italian;
        const char* English;
    };
    // The first two classes share a title; EConvertError has none of its own and gets the general
    // one.
    const TCase cases[] = {
        {"EPersaError", false, "Errore nei dati", "Data error"},
        {"EDatabaseError", false, "Errore nei dati", "Data error"},
        {"EFilerError", false, "Errore nell'input/output dei files", "File input/output error"},
        {"EAccessViolation", true, "Errore non previsto nel programma", "Unexpected program error"},
        {"EConvertError", false, "Errore", "Error"},
    };
    for (const TCase& c : cases) {
        {
            // The block ends the Italian setting before the English one begins, so each saves and
            // restores the starting language.
            TInterfaceLanguage italian(TAppLanguage::mlItalian);
            EXPECT_EQ(ErrorCategoryText(QString::fromLatin1(c.ClassName), c.AccessViolation),
                      QString::fromUtf8(c.Italian));
        }
        TInterfaceLanguage english(TAppLanguage::mlEnglish);
        EXPECT_EQ(ErrorCategoryText(QString::fromLatin1(c.ClassName), c.AccessViolation),
                  QString::fromUtf8(c.English));
    }
    TInterfaceLanguage english(TAppLanguage::mlEnglish);
    // The percent sign must come through unchanged and not be read as a format mark.
    const QString text = UnexpectedErrorText(QStringLiteral("bad 100% cast"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("An unexpected error occurred in the program.\n\nbad 100% cast\n\n")))
        << text.toStdString();
    EXPECT_EQ(DialogCaption(TMsgDlgType::mtWarning), QStringLiteral("Warning"));
    // Takes over from the English object, which is still alive; from here on the texts are
    // Italian.
    TInterfaceLanguage italian(TAppLanguage::mlItalian);
    EXPECT_EQ(DialogCaption(TMsgDlgType::mtWarning), QStringLiteral("Attenzione"));
    EXPECT_TRUE(UnexpectedErrorText(QStringLiteral("x")).startsWith(
        QString::fromUtf8("Si è verificato un errore inatteso nel programma.\n\nx\n\nSi consiglia")));
}

} // namespace
