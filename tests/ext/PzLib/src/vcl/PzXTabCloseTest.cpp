/*
 * Exercises the close buttons of the page control and the tab control by clicking and hovering on
 * real tab bars. Switching the buttons on pads each caption to make room for a glyph, and a click
 * inside a glyph reports the tab's index and removes the tab. Glyph rectangles are in the
 * control's client coordinates while Qt's tab rectangles are in those of the bar, so the tests
 * convert between the two. The form has to be shown before rectangles are used for clicks, and the
 * style is global state that the fixture resets.
 */
#include "PzXComCtrls.h"
#include "PzXTypes.h"

#include "Forms.h"
#include "Styles.h"

#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PzXTabCloseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 500, 300);
    }
    void TearDown() override
    {
        // The form goes before the style changes, so the switch back to Windows does not have to
        // restyle this test's controls. The reset matters because one test selects a dark style
        // that would otherwise carry over into the next.
        Form.reset();
        TStyleManager::SetStyle(QStringLiteral("Windows"));
    }
    TPzXPageControl* MakePages(const QStringList& captions)
    {
        auto* pages = new TPzXPageControl(Form.get());
        pages->SetParent(Form.get());
        pages->SetBounds(0, 0, 480, 200);
        for (const QString& caption : captions) {
            auto* sheet = new TTabSheet(Form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
        }
        return pages;
    }
    TPzXTabControl* MakeTabs(const QStringList& texts)
    {
        auto* tabs = new TPzXTabControl(Form.get());
        tabs->SetParent(Form.get());
        tabs->SetBounds(0, 0, 480, 200);
        for (const QString& text : texts)
            tabs->Tabs()->Add(text);
        return tabs;
    }
    void Show()
    {
        Form->Show();
        QCoreApplication::processEvents();
    }
    // A left click at a point of the control's client area, on its tab bar.
    static void ClickAt(QTabBar* bar, QWidget* host, const QPoint& clientPoint)
    {
        // Qt's mapFrom requires host to be an ancestor of bar. Callers can therefore pass points
        // in the same client coordinates that CloseButtonRect uses.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFrom(host, clientPoint));
        QCoreApplication::processEvents();
    }
    static QStringList Captions(TPageControl* pages)
    {
        QStringList result;
        for (int i = 0; i < pages->PageCount(); ++i)
            result << pages->Pages(i)->Caption();
        return result;
    }
    static QStringList Texts(TTabControl* tabs)
    {
        QStringList result;
        for (int i = 0; i < tabs->Tabs()->Count(); ++i)
            result << tabs->Tabs()->Strings(i);
        return result;
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(PzXTabCloseFixture, CloseButtonsPadTheCaptionsAndSwitchingThemOffTrims)
{
    TPzXPageControl* pages = MakePages({QStringLiteral("One"), QStringLiteral(" Two "), QStringLiteral("Three")});
    // Each caption is trimmed and then given eight trailing spaces, so " Two " loses its leading
    // space and ends up as "Two" plus eight. Switching off trims again, which is why the original
    // spaces around "Two" do not come back.
    pages->SetShowCloseButton(true);
    EXPECT_EQ(Captions(pages), QStringList({QStringLiteral("One        "), QStringLiteral("Two        "),
                                            QStringLiteral("Three        ")}));
    EXPECT_EQ(pages->TabWidget()->tabText(0), QStringLiteral("One        "));
    EXPECT_EQ(pages->CloseButtonCount(), 3);
    pages->SetShowCloseButton(false);
    EXPECT_EQ(Captions(pages), QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    EXPECT_EQ(pages->CloseButtonCount(), 0);

    // The same value again does nothing on a page control...
    pages->Pages(0)->SetCaption(QStringLiteral(" One "));
    pages->SetShowCloseButton(false);
    EXPECT_EQ(pages->Pages(0)->Caption(), QStringLiteral(" One "));
    // ...but every update of the active page trims without close buttons.
    pages->SetActivePageIndex(1);
    EXPECT_EQ(pages->Pages(0)->Caption(), QStringLiteral("One"));
    // With the close buttons off, the update that follows a page change also turns owner drawing
    // off again.
    pages->SetOwnerDraw(true);
    pages->SetActivePageIndex(2);
    EXPECT_FALSE(pages->OwnerDraw());

    // ...and pads the texts again on a tab control.
    TPzXTabControl* tabs = MakeTabs({QStringLiteral("A"), QStringLiteral("B")});
    tabs->SetShowCloseButton(true);
    // A repeated call trims before it pads, so the text keeps eight spaces and does not grow to
    // sixteen.
    tabs->SetShowCloseButton(true);
    EXPECT_EQ(Texts(tabs), QStringList({QStringLiteral("A        "), QStringLiteral("B        ")}));
    tabs->SetShowCloseButton(false);
    EXPECT_EQ(Texts(tabs), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(PzXTabCloseFixture, ClickingTheThirdGlyphFreesTheThirdPage)
{
    TPzXPageControl* pages = MakePages({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    pages->SetOwnerDraw(true);
    pages->SetShowCloseButton(true);
    // Set once more after the buttons are switched on, so owner drawing is certainly active when
    // the form is shown. Under the Windows style the glyphs have a rectangle only while it is on.
    pages->SetOwnerDraw(true);
    QList<int> closed;
    int mouseUps = 0;
    pages->OnCloseButtonClick = [&](TObject*, int index) { closed << index; };
    pages->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++mouseUps; };
    Show();
    QTabBar* bar = pages->TabWidget()->tabBar();
    QWidget* host = pages->TabWidget();
    for (int i = 0; i < 3; ++i) {
        const QRect glyph = pages->CloseButtonRect(i);
        EXPECT_EQ(glyph.size(), QSize(14, 14)) << i;
        // tabRect counts from the bar's own corner, so it is moved by the bar's position before it
        // is compared with the glyph's client rectangle.
        EXPECT_TRUE(pages->TabWidget()->tabBar()->tabRect(i).translated(bar->pos()).contains(glyph)) << i;
    }

    // Outside the glyph: nothing closes.
    const QRect third = bar->tabRect(2).translated(bar->pos());
    // Four pixels from the tab's left edge lies on the third tab but outside its glyph. The click
    // must still reach OnMouseUp, which shows that the missing close is not simply a lost event.
    ClickAt(bar, host, QPoint(third.left() + 4, third.center().y()));
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_EQ(mouseUps, 1);

    // QPointer turns null when its widget is destroyed, so it tells a freed page from one that was
    // merely taken off the control.
    QPointer<QWidget> thirdSheet = pages->Pages(2)->Widget();
    ClickAt(bar, host, pages->CloseButtonRect(2).center());
    EXPECT_EQ(closed, QList<int>({2}));
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_TRUE(thirdSheet.isNull());
    // The click that closes a page raises OnMouseUp as well, bringing the count from one to two.
    EXPECT_EQ(mouseUps, 2);
    EXPECT_EQ(pages->CloseButtonCount(), 2);
}

TEST_F(PzXTabCloseFixture, AfterAClosedTabTheRectanglesFollowTheRemainingTabs)
{
    TPzXTabControl* tabs = MakeTabs({QStringLiteral("A long first tab"), QStringLiteral("B"),
                                     QStringLiteral("Gamma"), QStringLiteral("D")});
    tabs->SetOwnerDraw(true);
    tabs->SetShowCloseButton(true);
    tabs->SetOwnerDraw(true);
    QList<int> closed;
    tabs->OnCloseButtonClick = [&](TObject*, int index) { closed << index; };
    Show();
    QTabBar* bar = tabs->TabBarWidget();
    ClickAt(bar, tabs->Widget(), tabs->CloseButtonRect(0).center());
    EXPECT_EQ(Texts(tabs), QStringList({QStringLiteral("B        "), QStringLiteral("Gamma        "),
                                        QStringLiteral("D        ")}));
    ASSERT_EQ(tabs->CloseButtonCount(), 3);
    // Right away, before any painting: each glyph sits on its own tab.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(tabs->TabRect(i).contains(tabs->CloseButtonRect(i))) << i;
    // Index 1 now means "Gamma", which started at index 2. The handler therefore receives 0 and
    // then 1: indexes count the tabs present at the time of each click.
    ClickAt(bar, tabs->Widget(), tabs->CloseButtonRect(1).center());
    EXPECT_EQ(Texts(tabs), QStringList({QStringLiteral("B        "), QStringLiteral("D        ")}));
    EXPECT_EQ(closed, QList<int>({0, 1}));
}

TEST_F(PzXTabCloseFixture, WithoutOwnerDrawingOrACustomStyleNoGlyphIsDrawnOrClicked)
{
    TPzXTabControl* tabs = MakeTabs({QStringLiteral("A"), QStringLiteral("B")});
    tabs->SetShowCloseButton(true);
    Show();
    // The buttons are still counted per tab, but without drawing their rectangles stay empty and a
    // click has nothing to hit.
    EXPECT_EQ(tabs->CloseButtonCount(), 2);
    EXPECT_TRUE(tabs->CloseButtonRect(1).isEmpty());
    const QRect tab = tabs->TabRect(1);
    ClickAt(tabs->TabBarWidget(), tabs->Widget(), QPoint(tab.right() - 10, tab.center().y()));
    EXPECT_EQ(tabs->Tabs()->Count(), 2);
}

TEST_F(PzXTabCloseFixture, UnderADarkStyleTheGlyphUnderTheMouseIsHot)
{
    TStyleManager::SetStyle(QStringLiteral("Windows10 Dark"));
    TPzXTabControl* tabs = MakeTabs({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
    tabs->SetShowCloseButton(true);
    // Makes the first tab the active one, so that glyphs 0 and 1 can be compared below as active
    // against inactive.
    tabs->SetTabIndex(0);
    Show();
    QTabBar* bar = tabs->TabBarWidget();
    const QRect third = tabs->CloseButtonRect(2);
    ASSERT_FALSE(third.isEmpty());
    // Grabs the pixels of one glyph. The rectangle is shifted by minus the bar's position because
    // grab expects the bar's own coordinates.
    auto glyph = [&](int index) {
        const QRect r = tabs->CloseButtonRect(index).translated(-bar->pos());
        return bar->grab(r).toImage();
    };
    const QImage before = glyph(2);
    QTest::mouseMove(bar, bar->mapFrom(tabs->Widget(), third.center()));
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->HotIndex(), 2);
    const QImage hot = glyph(2);
    EXPECT_NE(hot, before);
    // The active tab's glyph is the normal one, the others' the disabled one.
    EXPECT_NE(glyph(0), glyph(1));

    // The Leave event is sent directly, so the hot state ends without depending on where the real
    // pointer is. The hot index falls back to -1 and the glyph must look exactly as it did before
    // the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->HotIndex(), -1);
    EXPECT_EQ(glyph(2), before);
}

} // namespace
