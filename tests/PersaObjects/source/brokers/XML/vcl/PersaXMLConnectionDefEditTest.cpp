/*
 * Tests a modal edit form from inside its own event loop. The call that shows the form returns
 * only when the form closes, so a test queues a zero-delay timer first; its callback finds the
 * form with OpenForm, checks and changes the controls, and ends the form with Escape or Return.
 * Afterwards the test checks the result of the call and the values left in the definition.
 */
#include "PersaXMLConnectionDefEdit.h"

#include "Dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A form that exists but is hidden does not count, so nullptr after an edit shows that no form was
// left open.
TPersaXMLConnectionDefEditForm* OpenForm()
{
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* form = dynamic_cast<TPersaXMLConnectionDefEditForm*>(Screen->Forms(i)); form && form->Visible())
            return form;
    return nullptr;
}

TEST(PersaXMLConnectionDefEditTest, OkTakesTheValuesBackCancelLeavesTheDefinitionAlone)
{
    TPersaXMLConnectionDef def;
    def.SetRootFolder(QStringLiteral("/dati/dizionario"));
    def.SetXMLFileFormat(TXMLFileFormat::xffIso);

    // Cancel by Esc: the definition keeps its values.
    QTimer::singleShot(0, [] {
        TPersaXMLConnectionDefEditForm* form = OpenForm();
        // A failed ASSERT leaves only this lambda; the edit call outside it goes on.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), QStringLiteral("XML Connection"));
        EXPECT_EQ(form->RootDirEdit->Text(), QStringLiteral("/dati/dizionario"));
        // Index 1 stands for xffIso; index 0, chosen further down, comes back as xffUtf8.
        EXPECT_EQ(form->EncodingComboBox->ItemIndex(), 1);
        form->RootDirEdit->SetText(QStringLiteral("/altrove"));
        QTest::keyClick(form->RootDirEdit->Widget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(EditPersaXMLConnectionDef(def));
    EXPECT_EQ(def.RootFolder(), QStringLiteral("/dati/dizionario"));

    // The folder button, then Enter on the default OK.
    TCommonDialog::SetTestHook([](TCommonDialog& dialog) {
        // The cast holds because the only common dialog opened while the hook is set is the folder
        // one. Returning true counts as accepting it.
        auto& folder = static_cast<TFolderDialog&>(dialog);
        EXPECT_EQ(folder.Title, QStringLiteral("&XML data root directory"));
        EXPECT_EQ(folder.Directory, QStringLiteral("/dati/dizionario"));
        folder.Directory = QStringLiteral("/dati/nuovo");
        return true;
    });
    QTimer::singleShot(0, [] {
        TPersaXMLConnectionDefEditForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        // The hook answers within this click, so the edit already holds /dati/nuovo when Return is
        // sent.
        form->BrowseButton->ButtonWidget()->click();
        form->EncodingComboBox->SetItemIndex(0);
        QTest::keyClick(form->RootDirEdit->Widget(), Qt::Key_Return);
    });
    EXPECT_TRUE(EditPersaXMLConnectionDef(def));
    // The hook is static state and would otherwise stay in force for later tests.
    TCommonDialog::SetTestHook(nullptr);
    EXPECT_EQ(def.RootFolder(), QStringLiteral("/dati/nuovo"));
    EXPECT_EQ(def.XMLFileFormat(), TXMLFileFormat::xffUtf8);
    EXPECT_EQ(OpenForm(), nullptr);
}

TEST(PersaXMLConnectionDefEditTest, RegisteringMakesTheDefinitionsEditShowTheForm)
{
    // The start-up of this test registered the form.
    TPersaXMLConnectionDef def;
    def.SetRootFolder(QStringLiteral("/dati"));
    QTimer::singleShot(0, [] {
        TPersaXMLConnectionDefEditForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->RootDirEdit->Text(), QStringLiteral("/dati"));
        form->RootDirEdit->SetText(QStringLiteral("/dati/altri"));
        QTest::keyClick(form->RootDirEdit->Widget(), Qt::Key_Return);
    });
    // Edit takes no form argument: it reaches the form through the registration.
    EXPECT_TRUE(def.Edit());
    EXPECT_EQ(def.RootFolder(), QStringLiteral("/dati/altri"));

    QTimer::singleShot(0, [] {
        TPersaXMLConnectionDefEditForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        form->RootDirEdit->SetText(QStringLiteral("/scartato"));
        QTest::keyClick(form->RootDirEdit->Widget(), Qt::Key_Escape);
    });
    // The fallback value is the one accepted by the first edit, not the initial /dati.
    EXPECT_FALSE(def.Edit());
    EXPECT_EQ(def.RootFolder(), QStringLiteral("/dati/altri"));
    EXPECT_EQ(OpenForm(), nullptr);
}

} // namespace
