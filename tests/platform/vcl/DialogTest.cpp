#include "VclTestSupport.h"

#include "HelpIntfs.h"

#include <QMessageBox>
#include <QPushButton>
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
    void NotifyID(int id) override { ID = id; }
    void SoftShutDown() override {}
    void ShutDown() override {}
    bool UnderstandsTopic(const QString&) override { return false; }
    void DisplayTopic(const QString&) override {}
    bool UnderstandsContext(int context, const QString&) override { return context != 0; }
    void DisplayHelpByContext(int context, const QString&) override { Contexts << context; }
    int ID = 0;
    QList<int> Contexts;
};

QPushButton* ButtonLabelled(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

TEST(MessageDialogTest, TheRealDialogAnswersByKeyboard)
{
    struct TCase
    {
        const char* Name;
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        Qt::Key Key;
        TModalResult Expected;
    };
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
    TDialogTestHook::Reset();
    for (const TCase& c : cases) {
        TMessageDialogRequest request;
        request.Text = QString::fromLatin1(c.Name);
        request.DlgType = TMsgDlgType::mtConfirmation;
        request.Buttons = c.Buttons;
        request.DefaultButton = c.Default;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), request.Text);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
            QTest::keyClick(box, c.Key);
        });
        EXPECT_EQ(ShowMessageDialogBox(request), c.Expected) << c.Name;
    }
    EXPECT_EQ(TDialogTestHook::Recorded().size(), int(std::size(cases)));
    TDialogTestHook::Reset();
}

TEST(MessageDialogTest, AnEmptyButtonSetShowsOneOkButton)
{
    TMessageDialogRequest request;
    request.Text = QStringLiteral("Fatto");
    request.Buttons = TMsgDlgButtons();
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
    IHelpManager* manager = nullptr;
    ASSERT_TRUE(RegisterViewer(viewer, manager));
    TMessageDialogRequest request;
    request.Text = QStringLiteral("Continuare?");
    request.Buttons = TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp};
    request.DefaultButton = TMsgDlgBtn::mbYes;
    request.HelpContext = 10;
    std::function<void(QWidget*)> pressHelpThenNo = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ButtonLabelled(box, QStringLiteral("&Help"))->click();
        WhenModal([&](QWidget* again) {
            ButtonLabelled(qobject_cast<QMessageBox*>(again), QStringLiteral("&No"))->click();
        });
    };
    WhenModal(pressHelpThenNo);
    EXPECT_EQ(ShowMessageDialogBox(request), mrNo);
    EXPECT_EQ(viewer->Contexts, QList<int>{10});
    manager->Release(viewer->ID);
    TDialogTestHook::Reset();
}

TEST(MessageDialogTest, TheTestHookAnswersFromItsQueueAndRecordsEveryDialog)
{
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrNo, mrYes});
    EXPECT_EQ(MessageDlg(QStringLiteral("primo"), TMsgDlgType::mtWarning,
                         TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
              mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("secondo"), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 5),
              mrYes);
    EXPECT_EQ(TDialogTestHook::PendingAnswers(), 0);
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 2);
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Text, QStringLiteral("primo"));
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(TDialogTestHook::Recorded()[1].Caption, QStringLiteral("Error"));
    EXPECT_EQ(TDialogTestHook::Recorded()[1].HelpContext, 5);
    TDialogTestHook::Reset();
}

TEST(CommonDialogTest, TheHookAnswersFileDialogs)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* dialog = new TOpenDialog(owner.get());
    dialog->Filter = QStringLiteral("Testo|*.txt;*.log|Tutti|*.*");
    EXPECT_EQ(dialog->NameFilters(), (QStringList{QStringLiteral("Testo (*.txt *.log)"), QStringLiteral("Tutti (*.*)")}));
    TCommonDialog::SetTestHook([](TCommonDialog& d) {
        static_cast<TOpenDialog&>(d).FileName = QStringLiteral("/tmp/scelto.txt");
        return true;
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, QStringLiteral("/tmp/scelto.txt"));
    TCommonDialog::SetTestHook(nullptr);
}

} // namespace
