/*
 * Checks the drawing side of the library without user input: colours, fonts, shortcuts, canvas,
 * styles, icon lists, the timer and the cursor. System colours such as clWindow are resolved
 * through the active style, so their value changes with it. Styles, registered icons and the
 * screen cursor are shared by the whole process, which is why the style tests finish on the
 * Windows style and the cursor is changed through scoped guards.
 */
#include "Canvas.h"
#include "Colors.h"
#include "ExtCtrls.h"
#include "Font.h"
#include "Forms.h"
#include "ImgList.h"
#include "Keys.h"
#include "Styles.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ColorTest, NamesNumbersAndSystemColours)
{
    struct TCase
    {
        const char* Text;
        bool Valid;
        TColor Color;
    };
    // A colour holds red in its lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000. Names
    // ignore case, a dollar sign introduces hexadecimal digits, and plain digits are decimal.
    const TCase cases[] = {
        {"clRed", true, 0x0000FF}, {"CLBLUE", true, 0xFF0000}, {"$00D3D3D3", true, 0xD3D3D3},
        {"255", true, 255}, {"clBtnFace", true, clBtnFace}, {"rosso", false, 0}, {"$GG", false, 0},
    };
    for (const TCase& c : cases) {
        TColor color = 0;
        EXPECT_EQ(IdentToColor(QString::fromLatin1(c.Text), color), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(color, c.Color) << c.Text;
        }
    }
    // Unlike IdentToColor, which returns false, this conversion throws on an unknown name.
    EXPECT_THROW(StringToColor(QStringLiteral("rosso")), EConvertError);
    EXPECT_EQ(ColorToString(clInfoBk), QStringLiteral("clInfoBk"));
    // A colour without a name is written as a dollar sign and eight hexadecimal digits, padded
    // with zeros.
    EXPECT_EQ(ColorToString(0x123456), QStringLiteral("$00123456"));
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ColorToRGB(clWindow), QColorToColor(QApplication::palette().color(QPalette::Base)));
}

TEST(FontTest, MulDivRoundsHalvesAwayFromZeroAndHeightIsNegativePixels)
{
    struct TCase
    {
        int A, B, C, Expected;
    };
    // A times B divided by C, rounded: -16 * 96 / 144 is -10.67 and gives -11, while 3 / 2 and -3
    // / 2 give 2 and -2. A zero divisor gives -1 instead of failing.
    for (const TCase& c : {TCase{-16, 96, 144, -11}, TCase{9, 96, 72, 12}, TCase{3, 1, 2, 2}, TCase{-3, 1, 2, -2},
                           TCase{5, 5, 0, -1}})
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << " " << c.B << " " << c.C;
    TFont font;
    font.SetSize(9);
    // Nine points at 96 pixels per inch are 9 * 96 / 72 = 12 pixels, stored as a negative height.
    // The way back from -16 is 16 * 72 / 96 = 12 points.
    EXPECT_EQ(font.Height(), -12);
    font.SetHeight(-16);
    EXPECT_EQ(font.Size(), 12);
    int changes = 0;
    // Attached after the size changes above, so the count covers the style change alone.
    font.OnChange = [&](TObject*) { ++changes; };
    font.SetStyle(TFontStyles{TFontStyle::fsBold});
    EXPECT_TRUE(font.ToQFont().bold());
    EXPECT_EQ(changes, 1);
}

TEST(ShortCutTest, ValuesWithAnUnknownFlagHaveNoKey)
{
    // 16500 is 0x4000 for Ctrl plus 116, the key code of F5.
    EXPECT_EQ(ShortCutToText(16500), QStringLiteral("Ctrl+F5"));
    EXPECT_EQ(ShortCutToText(118), QStringLiteral("F7"));
    // Ctrl 0x4000, Shift 0x2000 and the letter code 0x53 add up to 0x6053.
    EXPECT_EQ(ShortCut('S', TShiftState{TShiftStateFlag::ssCtrl, TShiftStateFlag::ssShift}), 0x6053);
    // These values are 0x1000 plus 50, 52, 53 and 54. That bit is neither Ctrl nor Shift, so the
    // whole value yields an empty sequence rather than the bare key.
    for (TShortCut flagged : {TShortCut(4146), TShortCut(4148), TShortCut(4149), TShortCut(4150)})
        EXPECT_TRUE(ShortCutToKeySequence(flagged).isEmpty()) << flagged;
}

TEST(CanvasTest, PaintsOnAnImage)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the canvas before the image is read directly below, so no painter is
        // still active on it.
        TCanvas canvas(&image);
        canvas.Brush().Color = clRed;
        // Covers x and y from 0 to 4: pixel (4, 4) is red and (5, 5) keeps the white background.
        canvas.FillRect(QRect(0, 0, 5, 5));
        canvas.Pen().Color = clBlue;
        canvas.MoveTo(0, 9);
        canvas.LineTo(9, 9);
        EXPECT_EQ(canvas.Pixel(4, 4), clRed);
        EXPECT_EQ(canvas.Pixel(5, 5), clWhite);
    }
    EXPECT_EQ(QColorToColor(image.pixelColor(3, 9)), clBlue);
}

TEST(StyleTest, UnknownStylesAreRefusedAndTheActiveOneStays)
{
    ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Windows10 Dark")));
    // Kept as a number, because clWindow itself resolves differently once the style changes.
    const TColor dark = ColorToRGB(clWindow);
    EXPECT_TRUE(TStyleManager::IsCustomStyleActive());
    EXPECT_THROW(TStyleManager::SetStyle(QStringLiteral("Nessuno")), EInvalidOperation);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows10 Dark"));
    // The name is matched without regard to case, and the active name is then reported in its
    // registered spelling.
    TStyleManager::SetStyle(QStringLiteral("windows"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows"));
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    EXPECT_NE(ColorToRGB(clWindow), dark);
    EXPECT_GE(TStyleManager::StyleNames().size(), 3);
}

TEST(ImageListTest, IconsByNameAndRenderedAtTheListSize)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* list = new TSvgIconImageList(owner.get());
    RegisterSvgIcon(QStringLiteral("square-red"),
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                    "<rect width=\"24\" height=\"24\" fill=\"#ff0000\"/></svg>");
    EXPECT_EQ(list->AddIcon(QStringLiteral("square-red")), 0);
    EXPECT_EQ(list->AddIcon(QStringLiteral("magnify")), 1);
    // Adding the same icon again creates a new entry at index 2; the lookup by name still returns
    // the first match, 0.
    EXPECT_EQ(list->AddIcon(QStringLiteral("SQUARE-RED")), 2);
    EXPECT_EQ(list->IndexOfName(QStringLiteral("Square-Red")), 0);
    EXPECT_EQ(list->IndexOfName(QStringLiteral("nothing")), -1);
    const QImage red = list->GetImage(0);
    EXPECT_EQ(red.size(), QSize(24, 24));
    EXPECT_EQ(red.pixelColor(12, 12), QColor(255, 0, 0));
    EXPECT_FALSE(list->GetImage(1).isNull());
    list->SetSize(48);
    EXPECT_EQ(list->GetImage(0).size(), QSize(48, 48));
}

TEST(ImageListTest, AFixedColourDrawsEveryIconAsAGlyphInThatColour)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* list = new TSvgIconImageList(owner.get());
    // A two-coloured icon with a transparent half.
    RegisterSvgIcon(QStringLiteral("two-tone"),
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                    "<rect width=\"12\" height=\"12\" fill=\"#ff0000\"/>"
                    "<rect y=\"12\" width=\"12\" height=\"12\" fill=\"#00ff00\"/></svg>");
    EXPECT_EQ(list->FixedColor(), clNone);
    list->AddIcon(QStringLiteral("two-tone"));
    EXPECT_EQ(list->GetImage(0).pixelColor(6, 6), QColor(255, 0, 0));
    EXPECT_EQ(list->GetImage(0).pixelColor(6, 18), QColor(0, 255, 0));

    // The fixed colour replaces the red and the green alike but leaves transparency untouched, as
    // the pixel at (18, 6) in the empty right half shows.
    list->SetFixedColor(RGB(0, 120, 215));
    for (const QPoint p : {QPoint(6, 6), QPoint(6, 18)})
        EXPECT_EQ(list->GetImage(0).pixelColor(p), QColor(0, 120, 215)) << p.x() << ',' << p.y();
    EXPECT_EQ(list->GetImage(0).pixelColor(18, 6).alpha(), 0);
    // Icons added later and a new size keep the colour.
    list->AddIcon(QStringLiteral("two-tone"));
    EXPECT_EQ(list->GetImage(1).pixelColor(6, 18), QColor(0, 120, 215));
    list->SetSize(48);
    // At twice the size the point (6, 18) of the 24 pixel artwork lies at (12, 36).
    EXPECT_EQ(list->GetImage(1).pixelColor(12, 36), QColor(0, 120, 215));
    // Back to the artwork's own colours.
    list->SetFixedColor(clNone);
    EXPECT_EQ(list->GetImage(0).pixelColor(12, 36), QColor(0, 255, 0));
}

TEST(TimerTest, ATickRunsTheHandlerOnlyWhenOneIsSet)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* timer = new TTimer(owner.get());
    int ticks = 0;
    // A tick without a handler must pass quietly and is not counted, so the final count is 1.
    timer->Tick();
    timer->SetOnTimer([&](TObject*) { ++ticks; });
    timer->Tick();
    EXPECT_EQ(ticks, 1);
}

TEST(ScreenTest, TheCursorGuardRestoresTheCursorItFound)
{
    ASSERT_EQ(Screen->Cursor(), crDefault);
    {
        TCursorGuard busy;
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        {
            // Guards nest: the inner one returns to the hourglass it found, not to the default
            // cursor.
            TCursorGuard inner(crSQLWait);
            EXPECT_EQ(Screen->Cursor(), crSQLWait);
        }
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_GE(Screen->MonitorCount(), 1);
    EXPECT_TRUE(Screen->Monitors(0).BoundsRect.isValid());
}

} // namespace

#include "StdCtrls.h"

namespace {

TEST(StyleTest, ControlsRepaintTheirSystemColoursWhenTheStyleChanges)
{
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* fixed = new TEdit(form.get());
    fixed->SetParent(form.get());
    // An explicit colour is not a system colour, so this edit must stay yellow through the style
    // change.
    fixed->SetColor(clYellow);
    const QColor light = edit->Widget()->palette().color(QPalette::Base);
    TStyleManager::SetStyle(QStringLiteral("Windows10 Dark"));
    // Lets the controls handle pending events from the style change before their palettes are
    // read.
    QCoreApplication::processEvents();
    EXPECT_NE(edit->Widget()->palette().color(QPalette::Base), light);
    EXPECT_EQ(edit->Widget()->palette().color(QPalette::Base), ColorToQColor(clWindow));
    EXPECT_EQ(fixed->Widget()->palette().color(QPalette::Base), QColor(255, 255, 0));
    TStyleManager::SetStyle(QStringLiteral("Windows"));
}

} // namespace
