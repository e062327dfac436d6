/*
 * Checks three things a pop-up menu does: shortening long file names, building a history list, and
 * copying a toolbar's buttons. The history tests need no window. The toolbar tests share a fixture
 * that shows a real form, because the copy depends on whether the bar's panel is visible and
 * enabled. They add buttons, fill the menu and compare its captions in order.
 */
#include "PzXMenus.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdActns.h"

#include <QAction>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(HistoryMenuTest, LongNamesKeepTheirEndsAroundAnEllipsis)
{
    struct TCase
    {
        int Length;
        int CaptionLength;
        bool Whole;
    };
    // Names up to 100 characters stay whole. Beyond that the caption is 3 leading characters, 3
    // dots and up to 107 trailing ones: 101 gives 3 + 3 + 101 = 107, 107 gives 113, and 200 also
    // gives 113.
    for (const TCase& c : {TCase{100, 100, true}, TCase{101, 107, false}, TCase{106, 112, false},
                           TCase{107, 113, false}, TCase{200, 113, false}}) {
        QString name;
        for (int i = 0; i < c.Length; ++i)
            name += QChar(u'a' + i % 26);
        const QString caption = HistoryCaption(name);
        EXPECT_EQ(caption.size(), c.CaptionLength) << c.Length;
        if (c.Whole)
            EXPECT_EQ(caption, name);
        else
            EXPECT_EQ(caption, name.left(3) + QStringLiteral("...") + name.right(std::min(107, c.Length)));
    }
}

TEST(HistoryMenuTest, ItemsFollowTheListAndTheMaximumAndClicksHandTheFileName)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* menu = new TPzXPopupMenu(owner.get());
    TStringList files;
    for (int i = 0; i < 15; ++i)
        files.Add(QStringLiteral("/dati/dizionario%1").arg(i));
    int created = 0;
    // Set before the list is handed over: SetHistoryfiles() creates the items at once, and a
    // handler set later would miss them.
    menu->OnMenuItemCreate = [&](TObject* sender, TMenuItem*) {
        EXPECT_EQ(sender, menu);
        ++created;
    };
    QString clicked;
    menu->OnHistoryItemClick = [&](TObject*, const QString& fileName) { clicked = fileName; };
    menu->SetHistoryfiles(&files);
    ASSERT_EQ(menu->Items()->Count(), 10);
    EXPECT_EQ(created, 10);
    EXPECT_EQ(menu->Items()->Items(3)->Hint(), QStringLiteral("/dati/dizionario3"));
    EXPECT_EQ(menu->Items()->Items(3)->Tag(), 3);
    menu->Items()->Items(3)->QtAction()->trigger();
    EXPECT_EQ(clicked, QStringLiteral("/dati/dizionario3"));

    // Changing the lines directly rebuilds nothing; setting the maximum does.
    menu->Historyfiles()->Delete(0);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), QStringLiteral("/dati/dizionario0"));
    // Ten items were shown already, so the same number still rebuilds them. The first line is gone
    // by now, which moves dizionario1 to the top. A maximum of 0 empties the menu.
    menu->SetMaxHistoryfiles(10);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), QStringLiteral("/dati/dizionario1"));
    menu->SetMaxHistoryfiles(0);
    EXPECT_EQ(menu->Items()->Count(), 0);
}

// A shown form with a toolbar inside a panel, an action list and the menu to fill. The form owns
// the other components, so the plain pointers must not be deleted by hand.
class ToolbarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Panel = new TPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetAlign(TAlign::alTop);
        Bar = new TToolBar(Form.get());
        Bar->SetParent(Panel);
        List = new TActionList(Form.get());
        Menu = new TPzXPopupMenu(Form.get());
        Form->Show();
    }
    TCustomAction* AddButton(TCustomAction* action, const QString& caption, const QString& category)
    {
        action->SetActionList(List);
        action->SetCaption(caption);
        action->SetCategory(category);
        action->OnExecute = [](TObject*) {};
        auto* button = new TToolButton(Form.get());
        button->SetParent(Bar);
        button->SetAction(action);
        return action;
    }
    void AddSeparator()
    {
        auto* button = new TToolButton(Form.get());
        button->SetStyle(TToolButtonStyle::tbsSeparator);
        button->SetParent(Bar);
    }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < Menu->Items()->Count(); ++i)
            c << Menu->Items()->Items(i)->Caption();
        return c;
    }
    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
    TToolBar* Bar = nullptr;
    TActionList* List = nullptr;
    TPzXPopupMenu* Menu = nullptr;
};

TEST_F(ToolbarFixture, CopiesEnabledButtonsOfTheCategoryAndLeavesOutTheChosenOptionOfAGroup)
{
    AddButton(new TAction(Form.get()), QStringLiteral("Nuovo"), QStringLiteral("PzDataSet"));
    // Auto-check, a group and the checked state together keep this one out. Filtro below is
    // checked too but has no group, so it is copied.
    TCustomAction* chosen = AddButton(new TAction(Form.get()), QStringLiteral("Griglia"), QStringLiteral("PzDataSet"));
    chosen->SetAutoCheck(true);
    chosen->SetGroupIndex(2);
    chosen->SetChecked(true);
    // The category is written in lower case and still matches PzDataSet.
    TCustomAction* ungrouped = AddButton(new TAction(Form.get()), QStringLiteral("Filtro"), QStringLiteral("pzdataset"));
    ungrouped->SetAutoCheck(true);
    ungrouped->SetChecked(true);
    AddSeparator();
    AddButton(new TAction(Form.get()), QStringLiteral("Moduli"), QStringLiteral("Moduli"));
    TCustomAction* disabled = AddButton(new TAction(Form.get()), QStringLiteral("Spento"), QStringLiteral("PzDataSet"));
    disabled->SetEnabled(false);
    AddButton(new TFileOpen(Form.get()), QStringLiteral("Apri"), QStringLiteral("PzDataSet"))->SetChecked(true);

    Menu->FillFromToolbar(Bar, QStringLiteral("PzDataSet"));
    // The first dash is added by the fill itself, the second is the bar's own separator.
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("-"), QStringLiteral("Nuovo"), QStringLiteral("Filtro"),
                                       QStringLiteral("-"), QStringLiteral("Apri")}));
    EXPECT_NE(dynamic_cast<TPzXMenuItem*>(Menu->Items()->Items(1)), nullptr);

    // With an empty category no button is left out for its category, so Moduli joins the list,
    // while Spento stays out for being disabled.
    Menu->Items()->Clear();
    Menu->FillFromToolbar(Bar, QString());
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("-"), QStringLiteral("Nuovo"), QStringLiteral("Filtro"),
                                       QStringLiteral("-"), QStringLiteral("Moduli"), QStringLiteral("Apri")}));
    chosen->SetGroupIndex(0);
    Menu->Items()->Clear();
    Menu->FillFromToolbar(Bar, QString());
    EXPECT_TRUE(Captions().contains(QStringLiteral("Griglia")));
}

// The bar itself is not hidden or disabled here, only its panel, so the fill has to look at the
// parent too. The first two fills leave the menu empty, and the last can be compared without a
// Clear().
TEST_F(ToolbarFixture, AToolBarInAHiddenPanelAddsNothingNotEvenTheSeparator)
{
    AddButton(new TAction(Form.get()), QStringLiteral("Nuovo"), QString());
    Panel->Hide();
    Menu->FillFromToolbar(Bar, QString());
    EXPECT_EQ(Menu->Items()->Count(), 0);
    Panel->Show();
    Panel->SetEnabled(false);
    Menu->FillFromToolbar(Bar, QString());
    EXPECT_EQ(Menu->Items()->Count(), 0);
    Panel->SetEnabled(true);
    Menu->FillFromToolbar(Bar, QString());
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("-"), QStringLiteral("Nuovo")}));
}

} // namespace
