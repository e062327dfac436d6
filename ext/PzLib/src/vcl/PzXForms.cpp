/*
 * Gathers helpers for forms: moving the focus when a control is switched on or off, painting
 * background pictures, running file and colour dialogs, and keeping appearance settings in the
 * registry. The last part is a scroll box that ties in with two of these areas. It holds a picture
 * loaded by file name, and an event filter on its client widget paints that picture through
 * DrawBackgroundBitmap on each paint event. Its bevels and border obey the same shared switches as
 * the other panels, both when they are set and after loading.
 */
#include "PzXForms.h"

#include "PzXTypes.h"

#include "PzCommonMessages.h"

#include "Graphics.h"
#include "Reflection.h"
#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

// --- Focus ----------------------------------------------------------------

TWinControl* FindNextTabControl(TControl* control)
{
    if (!control || !control->Parent())
        return nullptr;
    const QList<TControl*>& list = control->Parent()->TabList();
    if (list.isEmpty())
        return nullptr;
    int start = int(list.indexOf(control));
    // A control missing from the tab list starts the search at the last entry, so the first one
    // tried is index 0: with three entries, (2 + 1) % 3 = 0.
    if (start < 0)
        start = int(list.size()) - 1;
    int i = start;
    // Goes once round the list and tries the starting entry last. In a list A, B, C the search
    // from B tries C, A and then B, so the control itself is returned when nothing else can take
    // the focus.
    do {
        i = (i + 1) % int(list.size());
        auto* candidate = dynamic_cast<TWinControl*>(list[i]);
        if (candidate && candidate->CanFocus() && candidate->TabStop())
            return candidate;
    } while (i != start);
    return nullptr;
}

bool HasFocusedChild(TControl* control)
{
    auto* win = dynamic_cast<TWinControl*>(control);
    if (!win)
        return false;
    // Only direct children are asked; focus held deeper in the tree does not count.
    for (int i = 0; i < win->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(win->Controls(i)); child && child->Focused())
            return true;
    return false;
}

namespace {

void ChangeKeepingFocus(bool on, TControl* control, bool (TControl::*get)() const, void (TControl::*set)(bool))
{
    // When the state does not change, the focus is left alone as well.
    if (!control || (control->*get)() == on)
        return;
    if (on) {
        // Looked up while the control is still off. This is the control that would have received
        // the focus when this one was switched off.
        TWinControl* next = FindNextTabControl(control);
        (control->*set)(true);
        // Focus on that neighbour is taken as a sign that it was only passed on, so it comes back.
        // If the focus is anywhere else, it stays there.
        if (next && next->Focused() && control->CanFocus()) {
            if (control->TabStop())
                control->SetFocus();
            else if (TWinControl* after = FindNextTabControl(control))
                after->SetFocus();
        }
        return;
    }
    // Has to be read before the setter runs, since disabling or hiding a control can take its
    // focus away.
    const bool hadFocus = control->Focused() || HasFocusedChild(control);
    (control->*set)(false);
    // The search runs after the change, so the control, now disabled or hidden, is no longer a
    // candidate. If none is found, no focus is set.
    if (hadFocus)
        if (TWinControl* next = FindNextTabControl(control))
            next->SetFocus();
}

} // namespace

void EnableControlEx(bool enable, TControl* control)
{
    ChangeKeepingFocus(enable, control, &TControl::Enabled, &TControl::SetEnabled);
}

void ShowControlEx(bool visible, TControl* control)
{
    ChangeKeepingFocus(visible, control, &TControl::Visible, &TControl::SetVisible);
}

// --- Background -----------------------------------------------------------

namespace {

// Combines `src` into `dc` at (x, y) pixel by pixel.
template <class Op>
void Combine(QImage& dc, const QImage& src, int x, int y, Op op)
{
    // Both images need 32-bit pixels, because the loops below read and write scan lines as QRgb.
    // The target is converted in place, so the caller's image may change its format.
    const QImage source = src.convertToFormat(QImage::Format_RGB32);
    if (dc.format() != QImage::Format_RGB32 && dc.format() != QImage::Format_ARGB32)
        dc = dc.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < source.height(); ++row) {
        const int ty = y + row;
        // Rows and columns outside the target are skipped, so x and y may be negative: at x = -3
        // the first three source columns are dropped.
        if (ty < 0 || ty >= dc.height())
            continue;
        const auto* s = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        auto* d = reinterpret_cast<QRgb*>(dc.scanLine(ty));
        for (int col = 0; col < source.width(); ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= dc.width())
                continue;
            // The operation also works on the alpha byte, so that byte is discarded and replaced
            // by full opacity.
            d[tx] = 0xFF000000u | (op(s[col], d[tx]) & 0x00FFFFFFu);
        }
    }
}

} // namespace

void DrawBackgroundBitmap(const QImage* bitmap, const QImage* watermark, const QImage* mask, QImage& dc,
                          const QRect& rect, dsMode style, int watermarkTop, int watermarkLeft)
{
    // Only the size of rect counts; its position is ignored and drawing starts at (0, 0) of dc.
    if (bitmap && !bitmap->isNull()) {
        // The painter ends with this block, before Combine writes to the pixels directly or
        // replaces the image.
        QPainter painter(&dc);
        // Source mode copies pixels as they are, so transparent parts of the bitmap replace what
        // was there instead of blending with it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The three styles stretch the bitmap to the area, centre it at its own size, or tile it.
        // Centring a bitmap 140 wide in an area 100 wide gives x = -20, which cuts 20 pixels off
        // each side.
        switch (style) {
        case dsMode::dsAllargato: painter.drawImage(QRect(0, 0, rect.width(), rect.height()), *bitmap); break;
        case dsMode::dsCentrato:
            painter.drawImage(QPoint((rect.width() - bitmap->width()) / 2, (rect.height() - bitmap->height()) / 2),
                              *bitmap);
            break;
        case dsMode::dsAffiancato: {
            // The loops include the upper bound, so the area is covered with tiles to spare. For a
            // height of 100 and a bitmap of 40, rows is 3 and tiles start at 0, 40, 80 and 120;
            // the last is clipped. A non-null bitmap has no zero side, so the division holds.
            const int rows = rect.height() / bitmap->height() + 1;
            const int columns = rect.width() / bitmap->width() + 1;
            for (int row = 0; row <= rows; ++row)
                for (int column = 0; column <= columns; ++column)
                    painter.drawImage(QPoint(column * bitmap->width(), row * bitmap->height()), *bitmap);
            break;
        }
        }
    }
    if (watermark && !watermark->isNull()) {
        // -1 means 10 pixels in from the right or bottom edge: a watermark 50 wide in an area of
        // 200 lands at 140. The mask below reuses the position worked out here.
        if (watermarkLeft == -1)
            watermarkLeft = rect.width() - watermark->width() - 10;
        if (watermarkTop == -1)
            watermarkTop = rect.height() - watermark->height() - 10;
        // White in the watermark leaves the target unchanged and black turns it white. For
        // example, 0xF0F0F0 over 0x202020 gives 0x0F0F0F | 0x202020 = 0x2F2F2F. The mask works
        // with AND instead: white keeps the target, black blackens it.
        Combine(dc, *watermark, watermarkLeft, watermarkTop, [](QRgb s, QRgb d) { return ~s | d; });
    }
    if (mask && !mask->isNull())
        Combine(dc, *mask, watermarkLeft, watermarkTop, [](QRgb s, QRgb d) { return s & d; });
}

// --- Dialogs --------------------------------------------------------------

bool SelectFileWithDialog(QString& fileName, const QString& title, const QString& filter,
                          const TDialogBeforeExecute& beforeExecute)
{
    TOpenDialog dialog(nullptr);
    dialog.Filter = filter.isEmpty() ? PzCommonMessages::ALL_FILES_FILTER() : filter;
    dialog.Title = title.isEmpty() ? PzCommonMessages::DEFAULT_DIALOG_TITLE() : title;
    const QFileInfo info(fileName);
    dialog.FileName = fileName.isEmpty() ? QString() : info.fileName();
    dialog.InitialDir = fileName.isEmpty() ? QString() : QDir::cleanPath(info.absolutePath());
    // Only the last suffix is used: "a.tar.gz" gives ".gz".
    dialog.DefaultExt = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // Runs after the fields are filled and before the dialog opens, so the callback can override
    // any of them.
    if (beforeExecute)
        beforeExecute(&dialog);
    // On cancel the caller's fileName is left untouched.
    if (!dialog.Execute())
        return false;
    fileName = dialog.FileName;
    return true;
}

bool SelectColorWithDialog(TColor& color, const QStringList* customColors, const TDialogBeforeExecute& beforeExecute)
{
    TColorDialog dialog(nullptr);
    dialog.Color = color;
    // The list is only read; custom colours changed in the dialog are not handed back.
    if (customColors)
        dialog.CustomColors = *customColors;
    if (beforeExecute)
        beforeExecute(&dialog);
    if (!dialog.Execute())
        return false;
    color = dialog.Color;
    return true;
}

// --- Appearance settings --------------------------------------------------

namespace {

QString AppearanceKey(const QString& company, const QString& appName)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the company name is
    // not replaced.
    return QStringLiteral("\\Software\\%1\\%2").arg(company, appName);
}

} // namespace

void ReadAppearanceSettingsEx(const QString& company, const QString& appName, QString& appStyle, TFont* font,
                              bool& colorIcon, bool& largeIcon, bool useWindows10Name)
{
    TRegistry reg;
    // A key that cannot be opened gives the defaults, never another key's values.
    const bool open = reg.OpenKey(AppearanceKey(company, appName), true);
    // Each value is tested through this first, so nothing is read from a key that failed to open.
    auto has = [&](const char* name) { return open && reg.ValueExists(QString::fromLatin1(name)); };
    appStyle = has("AppStyle") ? reg.ReadString(QStringLiteral("AppStyle")) : QString();
    // A stored but empty style counts as missing.
    if (appStyle.isEmpty())
        appStyle = QStringLiteral("Windows");
    if (useWindows10Name && appStyle == QLatin1String("Windows"))
        appStyle = QStringLiteral("Windows 10");
    if (font) {
        if (has("FontName"))
            font->SetName(reg.ReadString(QStringLiteral("FontName")));
        // Without a stored height the current one is scaled to 96 dots per inch: -15 at 120
        // becomes -12. This uses the font's own PixelsPerInch, before a stored one is applied
        // below.
        if (has("FontHeight"))
            font->SetHeight(reg.ReadInteger(QStringLiteral("FontHeight")));
        else
            font->SetHeight(MulDiv(font->Height(), 96, font->PixelsPerInch()));
        if (has("FontColor"))
            font->SetColor(reg.ReadInteger(QStringLiteral("FontColor")));
        if (has("PixelsPerInch"))
            font->SetPixelsPerInch(reg.ReadInteger(QStringLiteral("PixelsPerInch")));
        // Starts from the font's present style and only adds to it; a stored false leaves a style
        // that is already set.
        TFontStyles style = font->Style();
        const std::pair<const char*, TFontStyle> styles[] = {{"FontBold", TFontStyle::fsBold},
                                                             {"FontItalic", TFontStyle::fsItalic},
                                                             {"FontUnderline", TFontStyle::fsUnderline},
                                                             {"FontStrikeOut", TFontStyle::fsStrikeOut}};
        for (const auto& [name, flag] : styles)
            if (has(name) && reg.ReadBool(QString::fromLatin1(name)))
                style.Include(flag);
        font->SetStyle(style);
    }
    colorIcon = has("ColorIcon") ? reg.ReadBool(QStringLiteral("ColorIcon")) : true;
    largeIcon = has("LargeIcon") ? reg.ReadBool(QStringLiteral("LargeIcon")) : false;
}

void ReadAppearanceSettings(const QString& company, const QString& appName, QString& appStyle, TFont* font,
                            bool useWindows10Name)
{
    // Both icon flags are read and dropped, for callers that need only the style and font.
    bool colorIcon = true;
    bool largeIcon = false;
    ReadAppearanceSettingsEx(company, appName, appStyle, font, colorIcon, largeIcon, useWindows10Name);
}

void WriteAppearanceSettings(const QString& company, const QString& appName, const QString& appStyle, TFont* font,
                             bool colorIcon, bool largeIcon)
{
    TRegistry reg;
    const QString key = AppearanceKey(company, appName);
    // Reading falls back to defaults, but a failed save is reported, and before any value has been
    // written.
    if (!reg.OpenKey(key, true))
        throw ERegistryException(
            QStringLiteral("Failed to open the settings key '%1' in %2").arg(key, TRegistry::SettingsFileName()));
    reg.WriteString(QStringLiteral("AppStyle"), appStyle);
    // Without a font, the font values already stored stay as they are.
    if (font) {
        reg.WriteString(QStringLiteral("FontName"), font->Name());
        reg.WriteInteger(QStringLiteral("FontHeight"), font->Height());
        reg.WriteInteger(QStringLiteral("FontColor"), font->Color());
        reg.WriteInteger(QStringLiteral("PixelsPerInch"), font->PixelsPerInch());
        reg.WriteBool(QStringLiteral("FontBold"), font->Style().Contains(TFontStyle::fsBold));
        reg.WriteBool(QStringLiteral("FontItalic"), font->Style().Contains(TFontStyle::fsItalic));
        reg.WriteBool(QStringLiteral("FontUnderline"), font->Style().Contains(TFontStyle::fsUnderline));
        reg.WriteBool(QStringLiteral("FontStrikeOut"), font->Style().Contains(TFontStyle::fsStrikeOut));
    }
    reg.WriteBool(QStringLiteral("ColorIcon"), colorIcon);
    reg.WriteBool(QStringLiteral("LargeIcon"), largeIcon);
}

// --- TPzXScrollBox --------------------------------------------------------

namespace {

// Paints the box's picture behind the content. It is a child of the client widget and is deleted
// with it; FBox is a plain pointer that it does not own.
class TBackgroundPainter : public QObject
{
public:
    explicit TBackgroundPainter(TPzXScrollBox* box) : QObject(box->ClientWidget()), FBox(box) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Returning false, here and at the end, lets the event go on to the widget, which then
        // does its own painting on top.
        if (e->type() != QEvent::Paint || !FBox->BackgroundBitmap())
            return false;
        auto* content = static_cast<QWidget*>(watched);
        auto* area = static_cast<QScrollArea*>(FBox->Widget());
        const QSize viewport = area->viewport()->size();
        const QPoint offset(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        // The image has the size of the visible part and is drawn at the scroll offset, so the
        // background seems to stand still while the content moves: scrolled down by 300, it is
        // drawn at y = 300. The fill shows wherever the picture leaves a gap, as with a centred
        // one.
        QImage image(viewport, QImage::Format_RGB32);
        image.fill(ColorToQColor(FBox->Color()));
        DrawBackgroundBitmap(FBox->BackgroundBitmap(), nullptr, nullptr, image, QRect(QPoint(0, 0), viewport),
                             FBox->BackgroundDrawStyle(), offset.y(), offset.x());
        QPainter painter(content);
        painter.drawImage(offset, image);
        return false;
    }

private:
    TPzXScrollBox* FBox;
};

} // namespace

const TClassInfo& TPzXScrollBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXScrollBox>("TPzXScrollBox")
                                     .Parent<TScrollBox>()
                                     .Factory<TComponent*>()
                                     .Property("BackgroundBitmapfileName", &TPzXScrollBox::BackgroundBitmapfileName,
                                               &TPzXScrollBox::SetBackgroundBitmapfileName)
                                     .Property("BackgroundDrawStyle", &TPzXScrollBox::BackgroundDrawStyle,
                                               &TPzXScrollBox::SetBackgroundDrawStyle)
                                     .Default(dsMode::dsAllargato)
                                     .Property("BevelInner", &TPzXScrollBox::PzBevelInner,
                                               &TPzXScrollBox::SetPzBevelInner)
                                     .Default(TBevelCut::bvNone)
                                     .Property("BevelOuter", &TPzXScrollBox::PzBevelOuter,
                                               &TPzXScrollBox::SetPzBevelOuter)
                                     .Default(TBevelCut::bvRaised)
                                     .Property("BorderStyle", &TScrollBox::BorderStyle, &TPzXScrollBox::SetPzBorderStyle)
                                     .Default(TBorderStyle::bsNone));
    return info;
}

TPzXScrollBox::TPzXScrollBox(TComponent* owner) : TScrollBox(owner)
{
    TScrollBox::SetBevelInner(TBevelCut::bvNone);
    TScrollBox::SetBevelOuter(TBevelCut::bvRaised);
    TScrollBox::SetBorderStyle(TBorderStyle::bsNone);
    ClientWidget()->installEventFilter(new TBackgroundPainter(this));
}

TPzXScrollBox::~TPzXScrollBox() = default;

namespace {

bool Designing(const TComponent* c)
{
    return c->ComponentState().Contains(TComponentStateFlag::csDesigning);
}

} // namespace

TBevelCut TPzXScrollBox::PzBevelInner() const
{
    // The switch is applied on reading too, since the stored bevel can differ from what the switch
    // demands: the constructor stores a raised outer bevel whatever the switch says.
    return GetNoBevels() && !Designing(this) ? TBevelCut::bvNone : TScrollBox::BevelInner();
}

void TPzXScrollBox::SetPzBevelInner(TBevelCut value)
{
    TScrollBox::SetBevelInner(GetNoBevels() && !Designing(this) ? TBevelCut::bvNone : value);
}

TBevelCut TPzXScrollBox::PzBevelOuter() const
{
    return GetNoBevels() && !Designing(this) ? TBevelCut::bvNone : TScrollBox::BevelOuter();
}

void TPzXScrollBox::SetPzBevelOuter(TBevelCut value)
{
    TScrollBox::SetBevelOuter(GetNoBevels() && !Designing(this) ? TBevelCut::bvNone : value);
}

void TPzXScrollBox::SetPzBorderStyle(TBorderStyle value)
{
    TScrollBox::SetBorderStyle(GetNoBorders() && !Designing(this) ? TBorderStyle::bsNone : value);
}

void TPzXScrollBox::Loaded()
{
    TScrollBox::Loaded();
    // Comes after the base class has loaded, so bevels set during loading are overridden.
    if (GetNoBevels()) {
        SetCtl3D(false);
        TScrollBox::SetBevelInner(TBevelCut::bvNone);
        TScrollBox::SetBevelOuter(TBevelCut::bvNone);
    }
}

void TPzXScrollBox::SetBackgroundBitmapfileName(const QString& value)
{
    // Setting the same name again does not read the file again, even if its content has changed.
    if (value == FBackgroundBitmapfileName)
        return;
    if (value.isEmpty()) {
        FBackgroundBitmapfileName.clear();
        FBackgroundBitmap.reset();
    } else {
        // A new file replaces the picture held.
        QImage image(value);
        // A file that cannot be read still leaves its name in the property, but no picture. The
        // repaint is requested before the throw, which skips the calls at the end.
        if (image.isNull()) {
            FBackgroundBitmap.reset();
            FBackgroundBitmapfileName = value;
            Invalidate();
            throw EInvalidGraphic(QStringLiteral("Cannot read the picture '%1': unknown or damaged image").arg(value));
        }
        FBackgroundBitmapfileName = value;
        FBackgroundBitmap = std::make_unique<QImage>(std::move(image));
    }
    Invalidate();
    // The picture is painted on the client widget, so that widget gets its own update.
    if (ClientWidget())
        ClientWidget()->update();
}
