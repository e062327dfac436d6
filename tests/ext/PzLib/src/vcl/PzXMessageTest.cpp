/*
 * Checks the message functions: which buttons, title and text they ask for, how an answer becomes
 * a result or an exception, and what raised errors carry. Most tests queue answers in
 * TDialogTestHook, which gives them in place of a user and records the requests for Last() to
 * read. Each dialog takes one answer, so as many must be queued as dialogs follow. The last test
 * queues none and drives the real message box from a timer.
 */
#include "PzXMessage.h"
#include "PzXMsgDlg.h"

#include "Forms.h"
#include "MessageText.h"
#include "PzMultiLanguage.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The language and the text hook are global, so they are saved before the change and put back for
// the tests that follow.
class MessageFixture : public ::testing::Test
{
protected:
    // The dialogs as an English interface shows them: the translation
    // engine gives the window layer's titles.
    void SetUp() override
    {
        TDialogTestHook::Reset();
        savedLanguage = GetCurrentLanguage();
        savedHook = SetMessageTextHook(&GetMsgMultiLanguage);
        SetCurrentLanguage(TAppLanguage::mlEnglish);
    }
    void TearDown() override
    {
        TDialogTestHook::Reset();
        SetCurrentLanguage(savedLanguage);
        SetMessageTextHook(savedHook);
    }
    TAppLanguage savedLanguage = TAppLanguage::mlItalian;
    TMessageTextHook savedHook;
    // Valid only once a dialog has been recorded, as last() needs a list that is not empty.
    const TMessageDialogRequest& Last() const { return TDialogTestHook::Recorded().last(); }
};

using B = TMsgDlgBtn;

TEST_F(MessageFixture, TheDefaultButtonIsTheFirstOfTheFixedOrder)
{
    struct TCase
    {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Expected;
    };
    // The order in which a set is written plays no part: Retry and Abort give Abort, Close and
    // Help give Help. The empty set stays last, because the check after the loop reads the last
    // recorded request.
    const TCase cases[] = {
        {{B::mbOK, B::mbCancel}, B::mbOK},
        {{B::mbYes, B::mbNo, B::mbCancel}, B::mbYes},
        {{B::mbNo, B::mbCancel}, B::mbNo},
        {{B::mbYes, B::mbNo}, B::mbYes},
        {{B::mbOK, B::mbNo}, B::mbOK},
        {{B::mbRetry, B::mbAbort}, B::mbAbort},
        {{B::mbClose, B::mbHelp}, B::mbHelp},
        {{}, B::mbYes},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DefaultMessageButton(c.Buttons), c.Expected) << int(c.Buttons.ToBits());
        TDialogTestHook::QueueAnswers({mrOk});
        ShowMessageDialog(QStringLiteral("x"), TMsgDlgType::mtInformation, c.Buttons, 0);
        EXPECT_EQ(Last().DefaultButton, c.Expected);
    }
    // An empty set shows OK alone.
    EXPECT_EQ(Last().Buttons, TMsgDlgButtons{B::mbOK});
}

TEST_F(MessageFixture, APlainConfirmationShowsAsAWarningATitledOneKeepsItsType)
{
    TDialogTestHook::QueueAnswers({mrYes, mrYes, mrYes});
    MessageDialog(QStringLiteral("a"), TMsgDlgType::mtConfirmation, TMsgDlgButtons{B::mbYes, B::mbNo});
    EXPECT_EQ(Last().DlgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(Last().Caption, QStringLiteral("Warning"));
    // A title is put in capitals on a line of its own above the text; without one the text stands
    // alone, with no empty line before it.
    TitledMessageDialog(QStringLiteral("Salvataggio Dati"), QStringLiteral("Salvare?"), TMsgDlgType::mtConfirmation,
                        TMsgDlgButtons{B::mbYes, B::mbNo});
    EXPECT_EQ(Last().DlgType, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Last().Text, QStringLiteral("SALVATAGGIO DATI\r\nSalvare?"));
    TitledMessageDialogDefButton(QString(), QStringLiteral("Solo testo"), TMsgDlgType::mtInformation,
                                 TMsgDlgButtons{B::mbYes, B::mbNo}, B::mbNo);
    EXPECT_EQ(Last().Text, QStringLiteral("Solo testo"));
    EXPECT_EQ(Last().DefaultButton, B::mbNo);
}

TEST_F(MessageFixture, QuestionsAreTrueForYesAlone)
{
    // Each round asks three times, hence three equal answers. Closing the box counts as a refusal,
    // like No and Cancel.
    for (TModalResult answer : {mrYes, mrNo, mrCancel, mrClose}) {
        TDialogTestHook::QueueAnswers({answer, answer, answer});
        EXPECT_EQ(ConfirmMessage(QStringLiteral("c")), answer == mrYes) << answer;
        EXPECT_EQ(Last().Buttons, (TMsgDlgButtons{B::mbYes, B::mbNo, B::mbCancel}));
        EXPECT_EQ(WarningMessage(QStringLiteral("w")), answer == mrYes) << answer;
        EXPECT_EQ(ConfirmMessageFmt(QStringLiteral("tabella %s, %d righe"), {QStringLiteral("T"), 3}),
                  answer == mrYes);
        EXPECT_EQ(Last().Text, QStringLiteral("tabella T, 3 righe"));
    }
}

TEST_F(MessageFixture, ConfirmOrAbortEndsTheOperationSilentlyWhileCleanupRuns)
{
    QStringList steps;
    TExceptionEvent saved = Application->OnException;
    int handled = 0;
    // The handler refers to a local variable, so the saved one must be back before the test
    // returns.
    Application->OnException = [&](TObject*, const Exception&) { ++handled; };
    for (TModalResult answer : {mrYes, mrNo, mrCancel}) {
        TDialogTestHook::QueueAnswers({answer});
        GuardedCall([&] {
            struct TCleanup
            {
                QStringList& Steps;
                // Runs on the normal way out and also when the exception from a refusal passes
                // through, so Yes leaves two steps, No and Cancel one each.
                ~TCleanup() { Steps << QStringLiteral("cleanup"); }
            } cleanup{steps};
            ConfirmOrAbort(QStringLiteral("Procedo?"));
            steps << QStringLiteral("went on");
        });
    }
    Application->OnException = saved;
    EXPECT_EQ(steps, (QStringList{QStringLiteral("went on"), QStringLiteral("cleanup"), QStringLiteral("cleanup"),
                                  QStringLiteral("cleanup")}));
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(TDialogTestHook::Recorded().size(), 3);
    TDialogTestHook::QueueAnswers({mrNo});
    EXPECT_THROW(WarningOrAbortFmt(QStringLiteral("%s?"), {QStringLiteral("Cancello")}), EAbort);
    EXPECT_EQ(Last().Text, QStringLiteral("Cancello?"));
}

TEST_F(MessageFixture, RaisedErrorsCarryTheirHelpContext)
{
    for (int context : {0, 10}) {
        // The derived class is caught first: a handler for Exception placed above it would take
        // both kinds.
        try {
            RaiseError(QStringLiteral("errore"), context);
        } catch (const EDatabaseError&) {
            FAIL() << "a plain exception was expected";
        } catch (const Exception& e) {
            EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
            EXPECT_EQ(e.HelpContext(), context);
        }
        try {
            RaiseDatabaseError(QStringLiteral("Corrispondenza non trovata!"), context);
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Corrispondenza non trovata!"));
            EXPECT_EQ(e.HelpContext(), context);
        }
    }
    try {
        RaiseErrorFmt(QStringLiteral("Campo %s mancante"), {QStringLiteral("NOME")}, 7);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Campo NOME mancante"));
        EXPECT_EQ(e.HelpContext(), 7);
    }
}

TEST_F(MessageFixture, AFormatThatDoesNotMatchItsArgumentsFailsBeforeAnyDialog)
{
    // This answer must still be pending at the end, which shows that formatting failed before a
    // dialog took it. One format gets text for a number, the other one argument for two places.
    TDialogTestHook::QueueAnswers({mrYes});
    EXPECT_THROW(ConfirmOrAbortFmt(QStringLiteral("%d righe"), {QStringLiteral("tre")}), EConvertError);
    EXPECT_THROW(InfoMessageFmt(QStringLiteral("%s e %s"), {QStringLiteral("uno")}), EConvertError);
    EXPECT_TRUE(TDialogTestHook::Recorded().isEmpty());
    EXPECT_EQ(TDialogTestHook::PendingAnswers(), 1);
}

TEST_F(MessageFixture, TheRealDialogAnswersByKeyboard)
{
    struct TCase
    {
        Qt::Key Key;
        bool Expected;
    };
    for (const TCase& c : {TCase{Qt::Key_Return, true}, TCase{Qt::Key_Escape, false}}) {
        QString shownTitle;
        // ConfirmMessage() returns only when the box closes, so the key press is scheduled
        // beforehand and runs inside the box's own event loop, while the captured locals are still
        // alive. Return takes the default button, Yes; Escape refuses.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownTitle = box->windowTitle();
            QTest::keyClick(box, c.Key);
        });
        EXPECT_EQ(ConfirmMessage(QStringLiteral("Confermi?")), c.Expected);
        EXPECT_EQ(shownTitle, QStringLiteral("Warning"));
    }
}

} // namespace
