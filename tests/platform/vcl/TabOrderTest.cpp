#include "VclTestSupport.h"

#include "ComCtrls.h"
#include "DBStdCtrls.h"
#include "ExtCtrls.h"
#include "Splitter.h"
#include "StdCtrls.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Walks the form's focus chain from `start`; returns the number of steps
// until it is back at `start`, or -1 when it never comes back (a cycle that
// leaves `start` out).
int ChainLength(QWidget* start)
{
    QWidget* w = start;
    for (int steps = 1; steps < 10000; ++steps) {
        w = w->nextInFocusChain();
        if (w == start)
            return steps;
    }
    return -1;
}

// A hidden memo followed by more controls, on the form itself and inside a
// page: the tab chain stays a single closed ring through every control.
TEST(TabOrderTest, HiddenMemoFollowedByControlsKeepsOneRing)
{
    for (const bool onPage : {false, true}) {
        SCOPED_TRACE(onPage ? "on a page" : "on the form");
        auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        TWinControl* host = form.get();
        if (onPage) {
            // A page control on a page of another one.
            auto* outer = new TPageControl(form.get());
            outer->SetParent(form.get());
            outer->SetAlign(TAlign::alClient);
            auto* outerSheet = new TTabSheet(form.get());
            outerSheet->SetPageControl(outer);
            auto* pages = new TPageControl(form.get());
            pages->SetParent(outerSheet);
            pages->SetAlign(TAlign::alBottom);
            auto* above = new TMemo(form.get());
            above->SetParent(outerSheet);
            above->SetAlign(TAlign::alClient);
            auto* sheet = new TTabSheet(form.get());
            sheet->SetPageControl(pages);
            auto* editor = new TMemo(form.get());
            editor->SetParent(sheet);
            editor->SetAlign(TAlign::alClient);
            host = new TTabSheet(form.get());
            static_cast<TTabSheet*>(host)->SetPageControl(pages);
            pages->SetActivePage(static_cast<TTabSheet*>(host));
        }
        // A memo and a splitter first on the page, the rest after them.
        auto* early = new TDBMemo(form.get());
        early->SetParent(host);
        early->SetAlign(TAlign::alRight);
        auto* earlySplitter = new TSplitter(form.get());
        earlySplitter->SetParent(host);
        earlySplitter->SetAlign(TAlign::alRight);
        early->SetVisible(false);
        earlySplitter->SetVisible(false);
        auto* first = new TEdit(form.get());
        first->SetParent(host);
        auto* memo = new TMemo(form.get());
        memo->SetParent(host);
        memo->SetAlign(TAlign::alRight);
        auto* splitter = new TSplitter(form.get());
        splitter->SetParent(host);
        splitter->SetAlign(TAlign::alRight);
        memo->SetVisible(false);
        splitter->SetVisible(false);
        auto* after = new TEdit(form.get());
        after->SetParent(host);
        auto* dbMemo = new TDBMemo(form.get());
        dbMemo->SetParent(host);
        dbMemo->SetVisible(false);
        auto* last = new TEdit(form.get());
        last->SetParent(host);
        memo->SetTabOrder(0);
        form->Show();
        QCoreApplication::processEvents();

        const int length = ChainLength(form->Widget());
        ASSERT_GT(length, 0);
        for (QWidget* w : {first->Widget(), after->Widget(), last->Widget(), memo->Widget(), dbMemo->Widget()}) {
            bool found = false;
            QWidget* it = form->Widget();
            for (int i = 0; i < length && !found; ++i, it = it->nextInFocusChain())
                found = it == w;
            EXPECT_TRUE(found);
        }
        // Tab moves on from the first edit to the next shown one.
        first->SetFocus();
        QCoreApplication::processEvents();
        if (first->Focused()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(after->Focused());
        }
    }
}

} // namespace

namespace {

// Only the active page is shown once the window shows, whichever page was
// made active and whether its controls were added before or after.
TEST(PageControlTest, OnlyTheActivePageIsShown)
{
    for (const int active : {0, 1, 2}) {
        SCOPED_TRACE(active);
        auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        auto* pages = new TPageControl(form.get());
        pages->SetParent(form.get());
        pages->SetAlign(TAlign::alClient);
        QList<TTabSheet*> sheets;
        for (int i = 0; i < 3; ++i) {
            auto* sheet = new TTabSheet(form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(QStringLiteral("Page %1").arg(i));
            auto* edit = new TEdit(form.get());
            edit->SetParent(sheet);
            sheets.append(sheet);
        }
        pages->SetActivePageIndex(active);
        sheets[(active + 1) % 3]->SetVisible(true);
        form->Show();
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sheets[i]->Widget()->isVisible(), i == active) << i;
        // Switching pages shows the new one alone.
        pages->SetActivePageIndex((active + 2) % 3);
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sheets[i]->Widget()->isVisible(), i == (active + 2) % 3) << i;
    }
}

} // namespace
