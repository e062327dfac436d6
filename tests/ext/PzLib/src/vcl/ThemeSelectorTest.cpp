/*
 * Checks a dialog that lets the user pick a visual style from small previews: its size, its
 * buttons, when a choice can be applied and what the caller gets back. The selector is driven
 * through its buttons, and its size is compared with the function that the first test pins down
 * with fixed numbers. The active style decides which of two preview kinds a cell holds. That style
 * is shared by the whole process, so the fixture puts it back after each test. The last tests
 * drive both kinds of preview directly, without the selector.
 */
#include "FVCLThemeSelector.h"
#include "PzVCLStylePreview.h"
#include "PzVCLStylePreviewForm.h"
#include "PzXTypes.h"

#include "PzLibMessages.h"

#include "Styles.h"

#include "Format.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The lines of the preview captions in the current language.
QStringList PreviewValues()
{
    // The text may use CR LF line ends, and a CR left on a line would make the caption comparisons
    // fail. The tests rely on positions in this list: 2 is a menu, 5 to 7 are the miniature
    // button's normal, hot and pressed texts, and the tabs start at 12.
    QStringList lines = PzLibMessages::THEME_PREVIEW_VALUES().split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

const int CellWidth = 312;  // 300 + 4 + 2 x 4
const int CellHeight = 202; // 190 + 4 + 2 x 4

// Monitor and scroll bar width are passed in as plain values, so the results do not depend on the
// machine. Without scrolling, the height is the rows plus 25 + 38 = 63. With scrolling, the width
// gains two scroll bars and 6 pixels: the first case gives 624 + 32 + 6 = 662 by 25 + 606 + 38 =
// 669.
TEST(ThemeSelectorSizeTest, RowsColumnsAndScrollBarsByMonitor)
{
    struct TCase
    {
        int Styles, Columns, Rows;
        QRect Monitor;
        TThemeSelectorSize Expected;
    };
    const int sb = 16;
    // In the fourth case four columns need 1248 pixels, but 1280 - 100 leaves 1180, so three
    // remain; the height is still that of three rows, although six styles fill just two. In the
    // fifth, 669 exceeds 600 - 100, which gives 500.
    const TCase cases[] = {
        // Eight styles in two columns need four rows, more than three: scroll.
        {8, 2, 3, QRect(0, 0, 3840, 2160), {2 * CellWidth + 2 * sb + 6, 25 + 3 * CellHeight + 38, true}},
        // One row of four fits.
        {4, 4, 3, QRect(0, 0, 1920, 1080), {4 * CellWidth, CellHeight + 63, false}},
        // Fewer styles than columns: only as wide as the styles.
        {3, 4, 3, QRect(0, 0, 1920, 1080), {3 * CellWidth, CellHeight + 63, false}},
        // Too narrow for four columns: the scrolling width drops to three.
        {6, 4, 3, QRect(0, 0, 1280, 1024), {3 * CellWidth + 2 * sb + 6, 25 + 3 * CellHeight + 38, true}},
        // Too low: the height stops 100 pixels short of the monitor's.
        {8, 2, 3, QRect(0, 0, 800, 600), {2 * CellWidth + 2 * sb + 6, 500, true}},
        // A monitor exactly 100 pixels larger than needed still fits.
        {4, 2, 3, QRect(0, 0, 2 * CellWidth + 100, 2 * CellHeight + 63 + 100), {2 * CellWidth, 2 * CellHeight + 63, false}},
    };
    for (const TCase& c : cases) {
        const TThemeSelectorSize size =
            ComputeThemeSelectorSize(c.Styles, c.Columns, c.Rows, CellWidth, CellHeight, 25, 38, c.Monitor, sb);
        EXPECT_EQ(size.ClientWidth, c.Expected.ClientWidth) << c.Styles << " on " << c.Monitor.width();
        EXPECT_EQ(size.ClientHeight, c.Expected.ClientHeight) << c.Styles << " on " << c.Monitor.width();
        EXPECT_EQ(size.ScrollBars, c.Expected.ScrollBars) << c.Styles << " on " << c.Monitor.width();
    }
}

// Keeps the process-wide style registry and active style from leaking between tests, and holds the
// helpers that open a selector and read its state.
class ThemeSelectorFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The active style is reset first, so that no style is unregistered while it is still in
        // use.
        TStyleManager::SetStyle(QStringLiteral("Windows"));
        for (const QString& name : Added)
            TStyleManager::UnregisterStyle(name);
    }
    // Styles of the theme table, made available for the test.
    void AddStyles(const QStringList& names)
    {
        for (const QString& name : names) {
            // Each added style borrows the palette of Windows10, so the test needs no style files;
            // the name is what the selector looks up.
            TStyleManager::RegisterStyle(name, TStyleManager::StylePalette(QStringLiteral("Windows10")));
            Added << name;
        }
    }
    // Rows come before columns here, while ComputeThemeSelectorSize takes columns first. The form
    // has no owner, so the returned pointer is what deletes it.
    std::unique_ptr<TVCLThemeSelectorForm> Open(bool excludeWindows, int maxRows, int maxColumns)
    {
        return std::unique_ptr<TVCLThemeSelectorForm>(
            TVCLThemeSelectorForm::CreatePreview(nullptr, excludeWindows, maxRows, maxColumns));
    }
    // The selector marks the current choice by a bold button font, so a correct state gives one
    // caption here, or none when the active style has no button.
    static QStringList BoldButtons(const TVCLThemeSelectorForm& form)
    {
        QStringList bold;
        for (TPzXButton* b : form.StyleButtons())
            if (b->Font()->Style().Contains(TFontStyle::fsBold))
                bold << b->Caption();
        return bold;
    }
    // Uses the form's own counts and the monitor it is on, so the expected size holds on any
    // screen. It shows that the form applies the function's result, not that the function is
    // right.
    static TThemeSelectorSize Expected(const TVCLThemeSelectorForm& form)
    {
        return ComputeThemeSelectorSize(form.StyleCount(), form.MaxColumns(), form.MaxRows(), CellWidth, CellHeight,
                                        25, 38, Screen->MonitorFromWidget(form.Widget()).BoundsRect,
                                        QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    // Googletest builds a new fixture object for each test, so this list starts empty every time.
    QStringList Added;
};

TEST_F(ThemeSelectorFixture, AnExcludedWindowsStyleHasNoButtonYetCountsForTheSize)
{
    // Three rows and two columns. "Windows" is active and excluded, which is why three buttons
    // appear below while the style count stays at four.
    auto form = Open(true, 3, 2);
    QStringList captions;
    for (TPzXButton* b : form->StyleButtons())
        captions << b->Caption();
    EXPECT_EQ(captions, QStringList({QStringLiteral("Windows10"), QStringLiteral("Windows10 Dark"),
                                     QStringLiteral("Windows11 Modern Dark")}));
    EXPECT_EQ(form->StyleCount(), 4);
    EXPECT_EQ(form->LightCount(), 2);
    EXPECT_EQ(form->DarkCount(), 2);
    EXPECT_EQ(form->LeftScrollBox->Align(), TAlign::alLeft);
    const TThemeSelectorSize size = Expected(*form);
    EXPECT_EQ(form->ClientWidth(), size.ClientWidth);
    EXPECT_EQ(form->ClientHeight(), size.ClientHeight);
    EXPECT_EQ(form->Caption(), PzLibMessages::SELECT_THEME());

    // Running "Windows", each style is a painted preview.
    auto* preview = dynamic_cast<TPzVclStylesPreview*>(form->StyleButtons()[0]->Parent()->Controls(1));
    // The cast gives null if the cell holds the other kind of preview, and the checks that follow
    // dereference it.
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->CustomStyle(), QStringLiteral("Windows10"));
    // The painted preview takes the first twelve lines; the later ones are tab captions, which the
    // miniature form uses.
    EXPECT_EQ(preview->Captions(), PreviewValues().mid(0, 12));
    TPzThemeAttribute* attributes = nullptr;
    GetThemeAttributes(QStringLiteral("Windows10"), attributes);
    EXPECT_EQ(preview->EditRequiredColor(), attributes->EditRequiredColor);

    // Nothing was active among the buttons: any choice can be applied.
    EXPECT_TRUE(BoldButtons(*form).isEmpty());
    EXPECT_FALSE(form->SelectedLabel->Visible());
    // Two choices in a row show that the bold mark moves: the first button must lose it when the
    // second is chosen.
    form->SelectionClick(form->StyleButton(QStringLiteral("Windows10 Dark")));
    form->SelectionClick(form->StyleButton(QStringLiteral("Windows10")));
    EXPECT_EQ(BoldButtons(*form), QStringList({QStringLiteral("Windows10")}));
    EXPECT_EQ(form->StyleName(), QStringLiteral("Windows10"));
    EXPECT_TRUE(form->SelectedLabel->Visible());
    EXPECT_EQ(form->SelectedLabel->Caption(), Format(PzLibMessages::THEME_SELECTED(), {QStringLiteral("Windows10")}));
    EXPECT_TRUE(form->acApply->Enabled());
}

TEST_F(ThemeSelectorFixture, ChoosingTheActiveStyleAgainDisablesApply)
{
    // Must come before the form is opened, because the form takes the style active at that moment
    // as its previous style.
    TStyleManager::SetStyle(QStringLiteral("Windows10 Dark"));
    auto form = Open(false, 3, 4);
    EXPECT_EQ(form->PreviousStyleName(), QStringLiteral("Windows10 Dark"));
    EXPECT_EQ(BoldButtons(*form), QStringList({QStringLiteral("Windows10 Dark")}));
    EXPECT_FALSE(form->acApply->Enabled());

    form->SelectionClick(form->StyleButton(QStringLiteral("Windows")));
    EXPECT_TRUE(form->acApply->Enabled());
    EXPECT_TRUE(form->SelectedLabel->Visible());
    form->SelectionClick(form->StyleButton(QStringLiteral("Windows10 Dark")));
    EXPECT_FALSE(form->acApply->Enabled());
    // Updating the action works out its state anew, and this must not enable Apply again while the
    // choice equals the active style.
    form->acApply->Update();
    EXPECT_FALSE(form->acApply->Enabled());
    EXPECT_FALSE(form->SelectedLabel->Visible());

    // Running a custom style, each style is a miniature form.
    auto* mini = dynamic_cast<TPzVCLPreviewForm*>(form->StyleButton(QStringLiteral("Windows10"))->Parent()->Controls(1));
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->StyleName(), QStringLiteral("Windows10"));
    EXPECT_EQ(mini->TabControl->Tabs()->Strings(0), PreviewValues()[12]);
    EXPECT_EQ(mini->TabControl->Tabs()->Strings(2), PreviewValues()[14]);
    EXPECT_EQ(mini->MainMenu->Items()->Items(2)->Caption(), PreviewValues()[2]);
    // The miniature must wear the palette of the style it shows, although Windows10 Dark is the
    // active one.
    EXPECT_EQ(mini->Widget()->palette().color(QPalette::Window),
              TStyleManager::StylePalette(QStringLiteral("Windows10")).color(QPalette::Window));
    // The miniature is a real form inside a cell, so a request to close it must leave it visible
    // instead of emptying the cell.
    mini->Close();
    EXPECT_TRUE(mini->Visible());
}

TEST_F(ThemeSelectorFixture, FewerDarkStylesMakeTheNarrowerRightColumnAndTheColumnsScrollTogether)
{
    // Both count as light, giving four light styles against two dark. They are added with Sky
    // first, yet the positions checked below put Luna on top, so the rows do not follow the order
    // of registration.
    AddStyles({QStringLiteral("Sky"), QStringLiteral("Luna")});
    auto form = Open(false, 3, 2);
    EXPECT_EQ(form->LightCount(), 4);
    EXPECT_EQ(form->DarkCount(), 2);
    EXPECT_EQ(form->RightScrollBox->Align(), TAlign::alRight);
    EXPECT_EQ(form->LeftScrollBox->Align(), TAlign::alClient);
    const TThemeSelectorSize size = Expected(*form);
    EXPECT_EQ(form->ClientWidth(), size.ClientWidth);
    EXPECT_EQ(form->ClientHeight(), size.ClientHeight);
    auto* left = static_cast<QScrollArea*>(form->LeftScrollBox->Widget());
    auto* right = static_cast<QScrollArea*>(form->RightScrollBox->Widget());
    EXPECT_EQ(left->verticalScrollBarPolicy(),
              size.ScrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form->RightScrollBox->Width(), form->ClientWidth() / 2);

    // The positions are read after the form is shown and its events have run, so that the layout
    // is settled.
    form->Show();
    QCoreApplication::processEvents();
    // One light style a row in the narrow column, 4 pixels around each.
    EXPECT_EQ(form->StyleButton(QStringLiteral("Luna"))->Parent()->Left(), 4);
    EXPECT_EQ(form->StyleButton(QStringLiteral("Luna"))->Parent()->Top(), 4);
    // Luna ends at 4 + 190 = 194, and 4 pixels below it plus 4 above Sky put Sky at 202.
    EXPECT_EQ(form->StyleButton(QStringLiteral("Sky"))->Parent()->Top(), 4 + 190 + 8);
    // On a large monitor everything may fit, leaving nothing to scroll. Equal ranges are forced
    // after the layout, which could otherwise reset them, and they keep one bar from stopping
    // earlier than the other.
    left->verticalScrollBar()->setRange(0, 500);
    right->verticalScrollBar()->setRange(0, 500);
    // An angle delta of -120 is one notch of a usual wheel, turned towards the user, which scrolls
    // down.
    QWheelEvent wheel(QPointF(10, 10), left->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(left->viewport(), &wheel);
    EXPECT_GT(left->verticalScrollBar()->value(), 0);
    EXPECT_EQ(left->verticalScrollBar()->value(), right->verticalScrollBar()->value());
}

TEST_F(ThemeSelectorFixture, TheSelectorAnswersTheChosenStyleOnlyOnApply)
{
    for (const bool apply : {true, false}) {
        // The selector runs modally and blocks this test, so the clicks are queued beforehand and
        // run inside its event loop.
        QTimer::singleShot(0, [apply] {
            auto* form = dynamic_cast<TVCLThemeSelectorForm*>(Screen->ActiveForm());
            if (!form) {
                ADD_FAILURE() << "no selector";
                // Without this a wrong modal window would stay open and the test would never
                // return.
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            form->StyleButton(QStringLiteral("Windows11 Modern Dark"))->Click();
            (apply ? form->ApplyButton : form->CancelButton)->Click();
        });
        // A recognisable start value shows that cancelling leaves the caller's string alone, even
        // though a style was clicked.
        QString style = QStringLiteral("unchanged");
        EXPECT_EQ(ShowVCLThemeSelector(style, true, 2, 3), apply);
        EXPECT_EQ(style, apply ? QStringLiteral("Windows11 Modern Dark") : QStringLiteral("unchanged"));
    }
}

TEST_F(ThemeSelectorFixture, TheMiniatureButtonShowsHotAndPressedCaptions)
{
    auto form = std::unique_ptr<TPzVCLPreviewForm>(NewForm<TPzVCLPreviewForm>(nullptr));
    form->SetCaptions(PzLibMessages::THEME_PREVIEW_VALUES());
    QWidget* button = form->ButtonNormal->Widget();
    const QStringList values = PreviewValues();
    // The order matters, since each step starts from the state the previous one left. After the
    // release the mouse is still over the button, so the hot caption returns, and leaving brings
    // back the normal one.
    const std::pair<QEvent::Type, QString> steps[] = {{QEvent::Enter, values[6]},
                                                      {QEvent::MouseButtonPress, values[7]},
                                                      {QEvent::MouseButtonRelease, values[6]},
                                                      {QEvent::Leave, values[5]}};
    for (const auto& [type, caption] : steps) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            // Qt's list of held buttons leaves out the one just released, hence NoButton on
            // release.
            QMouseEvent e(type, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(button, &e);
        } else {
            QEvent e(type);
            QApplication::sendEvent(button, &e);
        }
        EXPECT_EQ(form->ButtonNormal->Caption(), caption);
    }
}

TEST(StylesPreviewTest, EditColoursCaptionsAndNothingWithoutAStyle)
{
    auto owner = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    owner->SetBounds(0, 0, 400, 300);
    auto* preview = new TPzVclStylesPreview(owner.get());
    preview->SetParent(owner.get());
    preview->SetBounds(10, 10, 300, 190);
    owner->Show();
    QCoreApplication::processEvents();
    // Without a style nothing is painted, so each sampled pixel must equal the one near the
    // middle. Steps of 7 pixels keep the scan short.
    const QImage blank = preview->Grab();
    const QColor background = blank.pixelColor(150, 100);
    for (int y = 0; y < blank.height(); y += 7)
        for (int x = 0; x < blank.width(); x += 7)
            ASSERT_EQ(blank.pixelColor(x, y), background) << x << "," << y;

    preview->SetCustomStyle(QStringLiteral("Windows10 Dark"));
    // A TColor stores blue, green, red from the high byte down, so 0x00FFFF is yellow, QColor(255,
    // 255, 0).
    preview->SetEditColors(TColor(0x00FFFF), TColor(0x808080));
    QImage shot = preview->Grab();
    // Four pixels in from the corner, to sample the fill and not the border.
    auto inside = [](const QRect& r) { return QPoint(r.left() + 4, r.top() + 4); };
    EXPECT_EQ(shot.pixelColor(inside(preview->EditRect(1))), QColor(255, 255, 0));
    EXPECT_EQ(shot.pixelColor(inside(preview->EditRect(2))), QColor(128, 128, 128));
    const QPalette dark = TStyleManager::StylePalette(QStringLiteral("Windows10 Dark"));
    EXPECT_EQ(shot.pixelColor(150, preview->CaptionHeight() + 30), dark.color(QPalette::Window));
    // The rectangles are measured from the frame on the left and from the bottom edge: at a height
    // of 190 the edit starts at 85 and the button at 145.
    EXPECT_EQ(preview->EditRect(1), QRect(preview->FrameWidth() + 90, 190 - 105, 80, 25));
    EXPECT_EQ(preview->ButtonRect(4), QRect(preview->FrameWidth() + 5 + 160, 190 - 45, 25, 25));

    // Without a required colour that edit is left out.
    preview->SetEditColors(clDefault, TColor(0x808080));
    shot = preview->Grab();
    // The window colour shows through where the edit was.
    EXPECT_EQ(shot.pixelColor(inside(preview->EditRect(1))), dark.color(QPalette::Window));

    // The scale is the quotient 3 / 2 = 1.5, so an edit 80 pixels wide becomes 120.
    preview->ChangeScale(3, 2);
    EXPECT_DOUBLE_EQ(preview->Scale(), 1.5);
    EXPECT_EQ(preview->EditRect(0).width(), 120);

    // Four lines change the menus alone.
    const QStringList before = preview->Captions();
    // The line break at the end must not count as a fifth, empty caption; from index 4 on the old
    // texts stay.
    preview->SetCaptions(QStringLiteral("A\nB\nC\nD\n"));
    QStringList expected = before;
    expected[0] = QStringLiteral("A");
    expected[1] = QStringLiteral("B");
    expected[2] = QStringLiteral("C");
    expected[3] = QStringLiteral("D");
    EXPECT_EQ(preview->Captions(), expected);
}

// A painted preview takes the outline the style gives a window with an
// active caption (the expected regions come from the style itself, asked
// for that outline over the preview's rectangle); a new size gives a new
// outline, and a preview without a style keeps its plain rectangle.
TEST(LeftOutPiecesStylePreview, PaintingGivesThePreviewTheStylesWindowOutline)
{
    auto owner = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    owner->SetBounds(0, 0, 400, 300);
    auto* preview = new TPzVclStylesPreview(owner.get());
    preview->SetParent(owner.get());
    preview->SetBounds(10, 10, 300, 190);
    owner->Show();
    QCoreApplication::processEvents();
    // Grabbing forces a paint, and painting is what would set the outline.
    preview->Grab();
    EXPECT_TRUE(preview->WindowRegion().isEmpty());
    EXPECT_TRUE(preview->Widget()->mask().isEmpty());

    // Asks the running application style directly; an empty region means that it offers no
    // outline.
    auto styleOutline = [](const QSize& size) {
        QStyleOptionTitleBar option;
        option.rect = QRect(QPoint(0, 0), size);
        option.state = QStyle::State_Active | QStyle::State_Enabled;
        option.titleBarState = Qt::WindowActive;
        option.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
        QStyleHintReturnMask mask;
        return QApplication::style()->styleHint(QStyle::SH_WindowFrame_Mask, &option, nullptr, &mask) ? mask.region
                                                                                                         : QRegion();
    };
    preview->SetCustomStyle(QStringLiteral("Windows10 Dark"));
    for (const QSize size : {QSize(300, 190), QSize(240, 150)}) {
        SCOPED_TRACE(size.width());
        preview->SetBounds(10, 10, size.width(), size.height());
        // The outline follows the new size once the preview has been painted again.
        preview->Grab();
        const QRegion expected = styleOutline(size);
        // Two empty regions would be equal, so an empty expectation would let the comparisons pass
        // without proving anything.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(preview->WindowRegion(), expected);
        EXPECT_EQ(preview->Widget()->mask(), expected);
        EXPECT_TRUE(preview->Widget()->mask().contains(QPoint(size.width() / 2, size.height() / 2)));
    }
}

} // namespace
