/*
 * Exercises message boxes and the open dialog, partly with a real QMessageBox and partly with
 * hooks that answer in place of a user. For a real box, the callback given to WhenModal has to be
 * in place before ShowMessageDialogBox is called, because that call returns only after the box has
 * been answered. TDialogTestHook keeps its queued answers and recorded dialogs across calls, so
 * the message tests reset it once their dialogs are done. The message text hook and the common
 * dialog hook are shared in the same way and are put back after use.
 */
#include "VclTestSupport.h"

#include "HelpIntfs.h"
#include "MessageText.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Answers context help and counts the requests.
class TCountingViewer : public ICustomHelpViewer, public IExtendedHelpViewer
{
public:
    QString GetViewerName() override { return QStringLiteral("counting"); }
    int UnderstandsKeyword(const QString&) override { return 0; }
    QStringList GetHelpStrings(const QString&) override { return {}; }
    bool CanShowTableOfContents() override { return false; }
    void ShowTableOfContents() override {}
    void ShowHelp(const QString&) override {}
    // The id is kept because it is what the test passes to Release to take the viewer out again.
    void NotifyID(int id) override { ID = id; }
    void SoftShutDown() override {}
    void ShutDown() override {}
    bool UnderstandsTopic(const QString&) override { return false; }
    void DisplayTopic(const QString&) override {}
    // Context 0 stands for no help topic and is declined; another number, such as 10, is accepted.
    bool UnderstandsContext(int context, const QString&) override { return context != 0; }
    void DisplayHelpByContext(int context, const QString&) override { Contexts << context; }
    int ID = 0;
    // A list rather than a counter, so a comparison with {10} checks both the context asked for
    // and that it was asked for once.
    QList<int> Contexts;
};

// The English texts of the messages while it lives, as the translation
// engine gives them when English is the interface language.
class TEnglishMessages
{
public:
    // The hook receives four strings and returns the last, the English text. SetMessageTextHook
    // hands back the hook that was set before, which is kept for the destructor.
    TEnglishMessages()
        : FSaved(SetMessageTextHook([](const QString&, const QString&, const QString&, const QString& english) {
              return english;
          }))
    {
    }
    // Puts back the earlier hook rather than clearing it, so guards can be nested and must end in
    // reverse order of creation.
    ~TEnglishMessages() { SetMessageTextHook(FSaved); }

private:
    TMessageTextHook FSaved;
};

TEST(MessageDialogTest, TheRealDialogAnswersByKeyboard)
{
    struct TCase
    {
        // Used both as the text of the dialog and as the label of a failed check.
        const char* Name;
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        Qt::Key Key;
        TModalResult Expected;
    };
    // The Escape rows show the order of choice: Cancel if it is offered, otherwise No, and the OK
    // button when it stands alone.
    const TCase cases[] = {
        {"enter on the default Yes", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
         TMsgDlgBtn::mbYes, Qt::Key_Return, mrYes},
        {"enter on the default No", {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, TMsgDlgBtn::mbNo, Qt::Key_Return, mrNo},
        {"escape gives Cancel", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, TMsgDlgBtn::mbYes,
         Qt::Key_Escape, mrCancel},
        {"escape without Cancel gives No", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbYes, Qt::Key_Escape,
         mrNo},
        {"escape on OK alone gives OK", {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK, Qt::Key_Escape, mrOk},
    };
    // The record must start empty because its size is compared with the number of cases at the
    // end.
    TDialogTestHook::Reset();
    TEnglishMessages english;
    for (const TCase& c : cases) {
        TMessageDialogRequest request;
        request.Text = QString::fromLatin1(c.Name);
        request.DlgType = TMsgDlgType::mtConfirmation;
        request.Buttons = c.Buttons;
        request.DefaultButton = c.Default;
        // The captures by reference hold because request and c live until ShowMessageDialogBox
        // returns, and the callback runs inside that call.
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), request.Text);
            // The request sets no caption, so the title comes from the type: mtConfirmation gives
            // "Confirm" while the English texts are in force.
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
            QTest::keyClick(box, c.Key);
        });
        EXPECT_EQ(ShowMessageDialogBox(request), c.Expected) << c.Name;
    }
    // Dialogs really shown are recorded too, not just those answered from the queue: five cases
    // leave five entries.
    EXPECT_EQ(TDialogTestHook::Recorded().size(), int(std::size(cases)));
    TDialogTestHook::Reset();
}

TEST(MessageDialogTest, AnEmptyButtonSetShowsOneOkButton)
{
    TMessageDialogRequest request;
    request.Text = QStringLiteral("Fatto");
    request.Buttons = TMsgDlgButtons();
    // Starts at a count no box can have, so the check below fails if the callback did not run.
    int buttons = -1;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        buttons = int(box->buttons().size());
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageDialogBox(request), mrOk);
    EXPECT_EQ(buttons, 1);
    TDialogTestHook::Reset();
}

TEST(MessageDialogTest, TheHelpButtonShowsTheContextAndKeepsTheDialogOpen)
{
    auto viewer = std::make_shared<TCountingViewer>();
    // RegisterViewer fills this in; it is needed at the end to release the viewer.
    IHelpManager* manager = nullptr;
    ASSERT_TRUE(RegisterViewer(viewer, manager));
    TMessageDialogRequest request;
    request.Text = QStringLiteral("Continuare?");
    request.Buttons = TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp};
    request.DefaultButton = TMsgDlgBtn::mbYes;
    request.HelpContext = 10;
    // Answers in two steps. Help is clicked first, then a second callback is queued for the dialog
    // that must still be modal. Had Help ended the dialog, the result could not be mrNo.
    std::function<void(QWidget*)> pressHelpThenNo = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Qt's standard buttons: their labels come from Qt's catalogue.
        ASSERT_NE(box->button(QMessageBox::Help), nullptr);
        box->button(QMessageBox::Help)->click();
        WhenModal([&](QWidget* again) {
            // The box is looked up again from the widget passed in, since the locals of the outer
            // callback may be gone when this one runs.
            auto* box = qobject_cast<QMessageBox*>(again);
            ASSERT_NE(box->button(QMessageBox::No), nullptr);
            box->button(QMessageBox::No)->click();
        });
    };
    WhenModal(pressHelpThenNo);
    EXPECT_EQ(ShowMessageDialogBox(request), mrNo);
    EXPECT_EQ(viewer->Contexts, QList<int>{10});
    // Takes the viewer out of the help system so that later tests do not reach it.
    manager->Release(viewer->ID);
    TDialogTestHook::Reset();
}

TEST(MessageDialogTest, TheTestHookAnswersFromItsQueueAndRecordsEveryDialog)
{
    TDialogTestHook::Reset();
    TEnglishMessages english;
    // Answers are used first in, first out: "primo" gets mrNo and "secondo" gets mrYes. The second
    // dialog offers just OK, which shows that an answer is not checked against the buttons.
    TDialogTestHook::QueueAnswers({mrNo, mrYes});
    EXPECT_EQ(MessageDlg(QStringLiteral("primo"), TMsgDlgType::mtWarning,
                         TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
              mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("secondo"), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 5),
              mrYes);
    EXPECT_EQ(TDialogTestHook::PendingAnswers(), 0);
    // Stops the test here on a wrong size, because the lines below index entries 0 and 1.
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 2);
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Text, QStringLiteral("primo"));
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(TDialogTestHook::Recorded()[1].Caption, QStringLiteral("Error"));
    EXPECT_EQ(TDialogTestHook::Recorded()[1].HelpContext, 5);
    TDialogTestHook::Reset();
}

// The titles are the window layer's own messages (Italian without the
// translation engine, the language of the original texts); the buttons are
// Qt's standard ones, named by Qt's catalogue of the interface language.
TEST(MessageDialogTest, TitlesAndButtonsSpeakTheInterfaceLanguage)
{
    struct TCase
    {
        TMsgDlgType Type;
        const char* Italian;
        const char* English;
    };
    const TCase cases[] = {{TMsgDlgType::mtWarning, "Attenzione", "Warning"},
                           {TMsgDlgType::mtError, "Errore", "Error"},
                           {TMsgDlgType::mtInformation, "Informazione", "Information"},
                           {TMsgDlgType::mtConfirmation, "Conferma", "Confirm"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(DialogCaption(c.Type), QString::fromUtf8(c.Italian));
        // Lives to the end of the loop round, so the Italian check of the next round runs without
        // the hook again.
        TEnglishMessages english;
        EXPECT_EQ(DialogCaption(c.Type), QString::fromUtf8(c.English));
    }

    QTranslator italian;
    const bool catalogue =
        italian.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Must come before the box is created, as the labels of its buttons are looked up then.
    if (catalogue)
        QCoreApplication::installTranslator(&italian);
    TMessageDialogRequest request;
    request.Text = QStringLiteral("Continuare?");
    request.DlgType = TMsgDlgType::mtWarning;
    request.Buttons = TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
    request.DefaultButton = TMsgDlgBtn::mbYes;
    // Filled while the box is open and checked afterwards, when its widgets can no longer be
    // asked.
    QStringList labels;
    QString title;
    int standard = 0;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) {
            labels << b->text();
            // standardButton gives NoButton for a button added with a custom text or role, so a
            // count of 3 means that Yes, No and Cancel are all Qt's own.
            if (box->standardButton(b) != QMessageBox::NoButton)
                ++standard;
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMessageDialogBox(request), mrCancel);
    if (catalogue)
        QCoreApplication::removeTranslator(&italian);
    TDialogTestHook::Reset();
    EXPECT_EQ(title, QStringLiteral("Attenzione"));
    EXPECT_EQ(standard, 3);
    // Qt's Italian catalogue (Debian's qt6-translations-l10n) names them.
    if (catalogue) {
        // The ampersand belongs to the label: it marks the keyboard mnemonic and is part of what
        // text() returns.
        EXPECT_TRUE(labels.contains(QStringLiteral("&S\u00ec"))) << labels.join(u',').toStdString();
        EXPECT_TRUE(labels.contains(QStringLiteral("Annulla"))) << labels.join(u',').toStdString();
    } else {
        ADD_FAILURE() << "Qt's Italian catalogue qtbase_it is not installed";
    }
}

TEST(CommonDialogTest, TheHookAnswersFileDialogs)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* dialog = new TOpenDialog(owner.get());
    // Descriptions and masks alternate between bars. Semicolons inside a mask list become spaces
    // in Qt's form, so "*.txt;*.log" turns into "(*.txt *.log)".
    dialog->Filter = QStringLiteral("Testo|*.txt;*.log|Tutti|*.*");
    EXPECT_EQ(dialog->NameFilters(), (QStringList{QStringLiteral("Testo (*.txt *.log)"), QStringLiteral("Tutti (*.*)")}));
    // The hook takes the place of the dialog window, and its return value becomes that of Execute.
    // The cast holds because the one dialog run here is a TOpenDialog.
    TCommonDialog::SetTestHook([](TCommonDialog& d) {
        static_cast<TOpenDialog&>(d).FileName = QStringLiteral("/tmp/scelto.txt");
        return true;
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, QStringLiteral("/tmp/scelto.txt"));
    // The hook is static, so it would otherwise answer the dialogs of later tests.
    TCommonDialog::SetTestHook(nullptr);
}

} // namespace
