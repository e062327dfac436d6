#include "Controls.h"
#include "ExtCtrls.h"
#include "Font.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QFontInfo>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Under Qt's scale factor 2 the layer keeps working in logical pixels: every
// position and size is the one the form asked for (the figures below are the
// ones set, as at factor 1), the resolution stays 96 pixels per inch, so
// nothing is scaled a second time on top of Qt, and only the picture has
// twice as many pixels each way.
TEST(LeftOutPiecesScaleFactor, LogicalGeometryAsAtFactorOneAndAGrabTwiceAsLarge)
{
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);

    int dpiNotices = 0;
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    form->OnBeforeMonitorDpiChanged = [&](TObject*, int, int) { ++dpiNotices; };
    form->OnAfterMonitorDpiChanged = [&](TObject*, int, int) { ++dpiNotices; };
    form->SetBounds(50, 40, 300, 200);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    form->Font()->SetHeight(-12);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(TAlign::alTop);
    panel->SetHeight(41);
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 60, 75, 25);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetAlign(TAlign::alBottom);
    edit->SetHeight(23);
    form->Show();
    QApplication::processEvents();

    struct Case
    {
        const char* name;
        TControl* control;
        QRect expected;
    };
    const Case cases[] = {
        {"panel aligned to the top", panel, QRect(0, 0, 300, 41)},
        {"button where it was put", button, QRect(10, 60, 75, 25)},
        {"edit aligned to the bottom", edit, QRect(0, 177, 300, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->BoundsRect(), c.expected);
        EXPECT_EQ(c.control->Widget()->geometry(), c.expected);
        const QPixmap picture = c.control->Widget()->grab();
        EXPECT_EQ(picture.size(), c.expected.size() * 2);
        EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), 2.0);
    }
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(form->Widget()->grab().size(), QSize(600, 400));

    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->CurrentPPI(), 96);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    EXPECT_EQ(Screen->MonitorFromWidget(form->Widget()).PixelsPerInch, 96);
    EXPECT_EQ(dpiNotices, 0);
    // The font keeps its height in logical pixels; Qt draws it with twice
    // the device pixels.
    EXPECT_EQ(form->Font()->Height(), -12);
    EXPECT_EQ(QFontInfo(button->Widget()->font()).pixelSize(), 12);
}

} // namespace
