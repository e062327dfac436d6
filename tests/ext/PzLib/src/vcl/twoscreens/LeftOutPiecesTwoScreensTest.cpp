#include "DPzXActionResourcesVCL.h"
#include "FRichEditor.h"
#include "FVCLThemeSelector.h"
#include "PzXButtons.h"

#include "Styles.h"

#include "ActnList.h"
#include "Font.h"
#include "Forms.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Windows moved between the monitors of TwoScreensMain.cpp: the left one at
// pixel ratio 1, the right one at 2, both at 96 logical pixels per inch.
class LeftOutPiecesMonitorChange : public ::testing::Test
{
protected:
    static void MoveTo(TCustomForm* form, int left)
    {
        form->SetLeft(left);
        QApplication::processEvents();
    }
    static QString ScreenOf(const TCustomForm* form)
    {
        return form->Widget()->screen() ? form->Widget()->screen()->name() : QString();
    }
};

// The rich-text editor resizes the shared icon list when the monitor's
// resolution changes. Qt draws the icons at the monitor's pixel ratio and the
// logical resolution stays, so the list keeps its 24 pixels: a second scaling
// would make the icons twice as large as the text.
TEST_F(LeftOutPiecesMonitorChange, TheRichEditorsIconsKeepTheirSizeOnAMonitorOfPixelRatioTwo)
{
    std::unique_ptr<TfmRichEditor> editor(new TfmRichEditor(nullptr));
    editor->AfterConstruction();
    editor->SetBounds(100, 100, 600, 400);
    editor->Show();
    QApplication::processEvents();
    TSvgIconImageList* icons = TDmActionResources::Singleton()->ImageList();
    ASSERT_EQ(icons->Size(), 24);
    struct Step
    {
        int left;
        const char* screen;
        double ratio;
    };
    const Step steps[] = {{1100, "Right", 2.0}, {200, "Left", 1.0}, {1200, "Right", 2.0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.left);
        MoveTo(editor.get(), s.left);
        EXPECT_EQ(ScreenOf(editor.get()), QString::fromLatin1(s.screen));
        EXPECT_DOUBLE_EQ(editor->Widget()->devicePixelRatioF(), s.ratio);
        EXPECT_EQ(icons->Size(), 24);
        EXPECT_EQ(editor->PixelsPerInch(), 96);
        EXPECT_EQ(editor->Width(), 600);
        EXPECT_EQ(editor->Height(), 400);
    }
}

// On a monitor other than the main window's, the theme selector binds its
// buttons to their actions again; its font keeps its height (it does not
// take its parent's font, and with the parent's font the ratio of the two
// monitors' logical resolutions is 1).
TEST_F(LeftOutPiecesMonitorChange, TheThemeSelectorRebindsItsButtonsAndKeepsItsFont)
{
    TForm* mainForm = nullptr;
    if (!Application->MainForm())
        Application->CreateForm<TForm>(mainForm);
    ASSERT_NE(Application->MainForm(), nullptr);
    Application->MainForm()->SetBounds(0, 0, 400, 300);
    Application->MainForm()->Show();
    QApplication::processEvents();
    ASSERT_EQ(ScreenOf(Application->MainForm()), QStringLiteral("Left"));

    std::unique_ptr<TVCLThemeSelectorForm> selector(TVCLThemeSelectorForm::CreatePreview(nullptr, false, 3, 4));
    selector->Show();
    MoveTo(selector.get(), 20);
    ASSERT_EQ(ScreenOf(selector.get()), QStringLiteral("Left"));
    const int fontHeight = selector->Font()->Height();
    const QString applyCaption = selector->acApply->Caption();
    const QString cancelCaption = selector->acCancel->Caption();

    struct Step
    {
        const char* name;
        bool parentFont;
        int left;
        const char* screen;
        bool rebound;
    };
    const Step steps[] = {
        {"to the right monitor", false, 1100, "Right", true},
        {"within the right monitor", false, 1150, "Right", false},
        {"back to the main window's monitor", false, 30, "Left", true},
        {"with the parent's font, to the right monitor", true, 1100, "Right", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        selector->SetParentFont(s.parentFont);
        selector->Font()->SetHeight(fontHeight);
        selector->ApplyButton->SetCaption(QStringLiteral("changed"));
        selector->CancelButton->SetCaption(QStringLiteral("changed"));
        MoveTo(selector.get(), s.left);
        EXPECT_EQ(ScreenOf(selector.get()), QString::fromLatin1(s.screen));
        EXPECT_EQ(selector->ApplyButton->Caption(), s.rebound ? applyCaption : QStringLiteral("changed"));
        EXPECT_EQ(selector->CancelButton->Caption(), s.rebound ? cancelCaption : QStringLiteral("changed"));
        EXPECT_EQ(selector->ApplyButton->Action(), selector->acApply);
        EXPECT_EQ(selector->Font()->Height(), fontHeight);
        EXPECT_EQ(selector->PixelsPerInch(), 96);
    }
    TStyleManager::SetStyle(QStringLiteral("Windows"));
}

} // namespace
