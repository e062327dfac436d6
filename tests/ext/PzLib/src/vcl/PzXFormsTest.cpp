/*
 * Exercises form helpers: moving the focus when controls are disabled or hidden, painting
 * backgrounds, storing appearance settings, a scroll box with a picture, and file and colour
 * dialogs. Focus tests need a shown, active form and pump events after each step. Painting tests
 * draw into an image and read single pixels back. Settings tests share one file on disk, and
 * dialog tests install a global hook, so both clean up after themselves.
 */
#include "PzXForms.h"
#include "PzXTypes.h"

#include "Forms.h"
#include "Registry.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The form holds First, Panel and Last from top to bottom, with Inner alone inside Panel. The
// tests rely on this order to predict where the focus goes.
class FocusFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 300, 300);
        First = AddEdit(Form.get(), 10);
        Panel = new TPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(10, 40, 200, 60);
        // Panel must accept the focus itself, because the first test expects it to land there and
        // not on Inner.
        Panel->SetTabStop(true);
        Panel->Widget()->setFocusPolicy(Qt::StrongFocus);
        Inner = AddEdit(Panel, 5);
        Last = AddEdit(Form.get(), 120);
        Form->Show();
        // Focus changes only take effect in an active window, and the events have to be processed
        // before Focused can be relied on.
        QApplication::setActiveWindow(Form->Widget());
        QCoreApplication::processEvents();
    }
    TEdit* AddEdit(TWinControl* parent, int top)
    {
        // The form owns each edit whatever its parent, so the raw pointers stay valid as long as
        // Form does.
        auto* e = new TEdit(Form.get());
        e->SetParent(parent);
        e->SetBounds(10, top, 100, 23);
        return e;
    }
    std::unique_ptr<TForm> Form;
    TEdit* First = nullptr;
    TPanel* Panel = nullptr;
    TEdit* Inner = nullptr;
    TEdit* Last = nullptr;
};

TEST_F(FocusFixture, DisablingTheFocusedControlHandsTheFocusOnAndEnablingTakesItBack)
{
    First->SetFocus();
    QCoreApplication::processEvents();
    EnableControlEx(false, First);
    QCoreApplication::processEvents();
    EXPECT_FALSE(First->Enabled());
    // Panel follows First in the tab order and is a tab stop, so it is next in line.
    EXPECT_TRUE(Panel->Focused());
    EnableControlEx(true, First);
    QCoreApplication::processEvents();
    EXPECT_TRUE(First->Focused());
}

TEST_F(FocusFixture, HidingAPanelWithTheFocusInsideMovesTheFocusOnOtherwiseNothingMoves)
{
    Inner->SetFocus();
    QCoreApplication::processEvents();
    // The focus must really be inside Panel, or hiding it would prove nothing.
    ASSERT_TRUE(HasFocusedChild(Panel));
    ShowControlEx(false, Panel);
    QCoreApplication::processEvents();
    // Inner vanishes together with Panel, so the search has to leave the panel and reaches Last.
    EXPECT_TRUE(Last->Focused());
    ShowControlEx(true, Panel);
    First->SetFocus();
    QCoreApplication::processEvents();
    // Last does not have the focus, so hiding it must leave First focused.
    ShowControlEx(false, Last);
    QCoreApplication::processEvents();
    EXPECT_TRUE(First->Focused());
    // Last is hidden now, so the search after Panel wraps round to First.
    EXPECT_EQ(FindNextTabControl(Panel), First);
    EXPECT_EQ(FindNextTabControl(Inner), Inner); // nothing else in its parent
}

TEST(BackgroundBitmapTest, TilesFromTheOriginWithOneSpareRowAndColumn)
{
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(Qt::white);
    // One red pixel at the tile's origin marks where each copy begins, so counting red pixels
    // counts copies.
    tile.setPixelColor(0, 0, Qt::red);
    QImage dc(60, 60, QImage::Format_RGB32);
    dc.fill(Qt::black);
    DrawBackgroundBitmap(&tile, nullptr, nullptr, dc, QRect(0, 0, 35, 25), dsMode::dsAffiancato, 0, 0);
    int copies = 0;
    for (int y = 0; y < 60; y += 10)
        for (int x = 0; x < 60; x += 10)
            if (dc.pixelColor(x, y) == QColor(Qt::red))
                ++copies;
    // Width 35 holds 3 whole tiles, plus one for the remainder and one spare, making 5 columns.
    // Height 25 gives 2 + 1 + 1 = 4 rows.
    EXPECT_EQ(copies, 5 * 4);
    // The last copy starts at (40, 30), outside the 35 x 25 rectangle: the spare tiles are not
    // clipped to it. The next column at 50 and the next row at 40 stay black.
    EXPECT_EQ(dc.pixelColor(40, 30), QColor(Qt::red));
    EXPECT_EQ(dc.pixelColor(50, 0), QColor(Qt::black));
    EXPECT_EQ(dc.pixelColor(0, 40), QColor(Qt::black));
}

TEST(BackgroundBitmapTest, CentredStretchedAndTheWatermarkMergedAtItsCorner)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 0));
    QImage dc(40, 30, QImage::Format_RGB32);
    dc.fill(Qt::white);
    DrawBackgroundBitmap(&picture, nullptr, nullptr, dc, dc.rect(), dsMode::dsCentrato, 0, 0);
    // Centred means (40 - 4) / 2 = 18 and (30 - 4) / 2 = 13; the pixel to the left is still white.
    EXPECT_EQ(dc.pixelColor(18, 13), QColor(0, 0, 0));
    EXPECT_EQ(dc.pixelColor(17, 13), QColor(Qt::white));
    // Stretching turns the whole target black, which the watermark sums below start from.
    DrawBackgroundBitmap(&picture, nullptr, nullptr, dc, dc.rect(), dsMode::dsAllargato, 0, 0);
    EXPECT_EQ(dc.pixelColor(39, 29), QColor(0, 0, 0));

    QImage watermark(5, 5, QImage::Format_RGB32);
    watermark.fill(QColor(0, 255, 0));
    QImage mask(5, 5, QImage::Format_RGB32);
    mask.fill(QColor(255, 0, 0));
    DrawBackgroundBitmap(nullptr, &watermark, &mask, dc, dc.rect(), dsMode::dsAllargato, -1, -1);
    // Watermark at (40 - 5 - 10, 30 - 5 - 10): NOT green OR black is magenta; AND red leaves red.
    EXPECT_EQ(dc.pixelColor(25, 15), QColor(255, 0, 0));
    // One pixel left of the watermark keeps the black background, which fixes its left edge at 25.
    EXPECT_EQ(dc.pixelColor(24, 15), QColor(0, 0, 0));
    // Offsets of 0 put the watermark at the top left corner, unlike -1. Without a mask the AND
    // step drops out, so NOT green OR black stays magenta.
    DrawBackgroundBitmap(nullptr, &watermark, nullptr, dc, dc.rect(), dsMode::dsAllargato, 0, 0);
    EXPECT_EQ(dc.pixelColor(0, 0), QColor(255, 0, 255));
}

class AppearanceFixture : public ::testing::Test
{
protected:
    // The file outlives a test, so it is removed before and after; otherwise stored values would
    // hide the defaults.
    void SetUp() override { QFile::remove(TRegistry::SettingsFileName()); }
    void TearDown() override { QFile::remove(TRegistry::SettingsFileName()); }
    const QString Company = QStringLiteral("Varunel");
    const QString App = QStringLiteral("tavorin");
};

TEST_F(AppearanceFixture, DefaultsWhenNothingIsStored)
{
    struct TCase
    {
        bool Windows10Name;
        const char* Expected;
    };
    for (const TCase& c : {TCase{false, "Windows"}, TCase{true, "Windows 10"}}) {
        QString style;
        // Both flags start opposite to their defaults, so the checks pass only if the call really
        // sets them.
        bool colorIcon = false;
        bool largeIcon = true;
        TFont font;
        font.SetPixelsPerInch(144);
        font.SetHeight(-16);
        // Nothing is stored, so the font keeps its own height, converted from 144 to 96 pixels per
        // inch and rounded to -11.
        ReadAppearanceSettingsEx(Company, App, style, &font, colorIcon, largeIcon, c.Windows10Name);
        EXPECT_EQ(style, QString::fromLatin1(c.Expected));
        EXPECT_TRUE(colorIcon);
        EXPECT_FALSE(largeIcon);
        EXPECT_EQ(font.Height(), -11); // -16 x 96 / 144 = -10.67
    }
}

TEST_F(AppearanceFixture, WrittenValuesReadBackAndBoldIsNeverTakenAway)
{
    TFont written;
    written.SetName(QStringLiteral("DejaVu Sans"));
    written.SetHeight(-15);
    written.SetColor(clNavy);
    written.SetStyle(TFontStyles{TFontStyle::fsItalic});
    WriteAppearanceSettings(Company, App, QStringLiteral("Carbon"), &written, false, true);

    TFont read;
    // Bold is set on the target font but not on the written one, which separates keeping a style
    // from reading it.
    read.SetStyle(TFontStyles{TFontStyle::fsBold});
    QString style;
    bool colorIcon = true;
    bool largeIcon = false;
    ReadAppearanceSettingsEx(Company, App, style, &read, colorIcon, largeIcon, true);
    EXPECT_EQ(style, QStringLiteral("Carbon"));
    EXPECT_EQ(read.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(read.Height(), -15);
    EXPECT_EQ(read.Color(), clNavy);
    // Reading adds the stored italic to the styles and leaves the existing bold in place.
    EXPECT_TRUE(read.Style().Contains(TFontStyle::fsBold));
    EXPECT_TRUE(read.Style().Contains(TFontStyle::fsItalic));
    EXPECT_FALSE(colorIcon);
    EXPECT_TRUE(largeIcon);

    TRegistry reg;
    // Passing false means the key is not created here, so opening it proves that the write made
    // it.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Varunel\\tavorin"), false));
    // The stored value is false, so the bold seen above can only come from the font passed in.
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("FontBold")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PixelsPerInch")), 96);
}

TEST_F(AppearanceFixture, AStoreThatCannotBeOpenedReadsDefaultsAndRefusesWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file stands where the configuration directory should be, so no folder or settings
    // file can be created beneath it.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit());
    QString style = QStringLiteral("x");
    TFont font;
    // Reading treats the unusable store like an empty one and still replaces the style "x" with
    // the default.
    EXPECT_NO_THROW(ReadAppearanceSettings(Company, App, style, &font, false));
    EXPECT_EQ(style, QStringLiteral("Windows"));
    // Writing must report the failure, since the values would otherwise be lost silently.
    EXPECT_THROW(WriteAppearanceSettings(Company, App, QStringLiteral("Carbon"), &font, true, false),
                 ERegistryException);
    // The variable affects the whole process, and TearDown asks for the settings file name again.
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(ScrollBoxTest, BackgroundPictureLoadsReplacesAndDrops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString redFile = dir.filePath(QStringLiteral("red.png"));
    const QString blueFile = dir.filePath(QStringLiteral("blue.bmp"));
    ASSERT_TRUE(red.save(redFile));
    ASSERT_TRUE(blue.save(blueFile));
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is text, so loading fails while decoding, not for want
    // of a file.
    broken.write("not a picture");
    broken.close();

    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* box = new TPzXScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 50, 40);
    EXPECT_EQ(box->BorderStyle(), TBorderStyle::bsNone);
    EXPECT_EQ(box->PzBevelOuter(), TBevelCut::bvRaised);
    form->Show();

    box->SetBackgroundBitmapfileName(redFile);
    ASSERT_NE(box->BackgroundBitmap(), nullptr);
    EXPECT_EQ(box->BackgroundBitmap()->pixelColor(0, 0), QColor(Qt::red));
    // The point (25, 20) is the centre of the 50 x 40 box, so this checks the painted result and
    // not just the loaded bitmap.
    EXPECT_EQ(box->Grab().pixelColor(25, 20), QColor(Qt::red));
    box->SetBackgroundBitmapfileName(blueFile);
    EXPECT_EQ(box->BackgroundBitmap()->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_THROW(box->SetBackgroundBitmapfileName(broken.fileName()), EInvalidGraphic);
    // A failed load does not keep the previous picture: the blue one is gone too.
    EXPECT_EQ(box->BackgroundBitmap(), nullptr);
    // An empty name means no picture and raises no error, unlike a broken file.
    box->SetBackgroundBitmapfileName(QString());
    EXPECT_EQ(box->BackgroundBitmap(), nullptr);
    EXPECT_NE(box->Grab().pixelColor(25, 20), QColor(Qt::red));

    // The switch is global and overrides the box's raised bevel at once. It is reset afterwards so
    // that other controls keep theirs.
    SetNoBevels(true);
    EXPECT_EQ(box->PzBevelOuter(), TBevelCut::bvNone);
    SetNoBevels(false);
}

} // namespace

#include "PzCommonMessages.h"

namespace {

TEST(SelectDialogTest, TheFileDialogStartsFromTheGivenNameAndDefaults)
{
    QStringList seen;
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        auto& dialog = static_cast<TOpenDialog&>(d);
        // Records what the dialog was given before the chosen name overwrites FileName; the
        // comparison below relies on this order.
        seen << dialog.Filter << dialog.Title << dialog.FileName << dialog.InitialDir << dialog.DefaultExt;
        dialog.FileName = QStringLiteral("/scelto/altro.csv");
        return true;
    });
    QString file = QStringLiteral("/dati/export/clienti.csv");
    int before = 0;
    // The two empty strings ask for the default filter and title. The callback receives the dialog
    // itself and must run exactly once.
    EXPECT_TRUE(SelectFileWithDialog(file, QString(), QString(), [&](TCommonDialog* d) {
        EXPECT_NE(dynamic_cast<TOpenDialog*>(d), nullptr);
        ++before;
    }));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(file, QStringLiteral("/scelto/altro.csv"));
    // The starting path is split three ways: clienti.csv as name, /dati/export as folder and .csv,
    // dot included, as default extension.
    EXPECT_EQ(seen, (QStringList{PzCommonMessages::ALL_FILES_FILTER(), PzCommonMessages::DEFAULT_DIALOG_TITLE(),
                                 QStringLiteral("clienti.csv"), QStringLiteral("/dati/export"), QStringLiteral(".csv")}));

    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        auto& dialog = static_cast<TColorDialog&>(d);
        // The caller's colour and custom list must reach the dialog before it is answered.
        EXPECT_EQ(dialog.Color, clRed);
        EXPECT_EQ(dialog.CustomColors, QStringList{QStringLiteral("ColorA=FF8000")});
        dialog.Color = clBlue;
        return true;
    });
    TColor color = clRed;
    const QStringList custom{QStringLiteral("ColorA=FF8000")};
    EXPECT_TRUE(SelectColorWithDialog(color, &custom));
    EXPECT_EQ(color, clBlue);
    // Returning false acts as Cancel: the call reports false and the colour keeps the blue chosen
    // before.
    TCommonDialog::SetTestHook([](TCommonDialog&) { return false; });
    EXPECT_FALSE(SelectColorWithDialog(color));
    EXPECT_EQ(color, clBlue);
    // The hook is shared by all dialogs, so it is removed before other tests open theirs.
    TCommonDialog::SetTestHook(nullptr);
}

} // namespace
