/*
 * Paints a small sample window, with title bar, menu, edits, buttons and a check box, in the
 * palette of a chosen style. The setters only store their values and call Invalidate; Paint then
 * reads them all and draws into an image that goes to the canvas in one piece. Edits and buttons
 * are placed from the bottom edge upwards by EditRect and ButtonRect, the title bar and menu from
 * the top. Sizes pass through Scaled, apart from a few small margins and the frame width in most
 * places.
 */
#include "PzVCLStylePreview.h"

#include "Canvas.h"
#include "Styles.h"

#include "Reflection.h"
#include "Strings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <cmath>

namespace {

// These are positions in FCaptions, so they must follow the order of the texts in the constructor
// and of the lines given to SetCaptions. ciCount stays last, as the number of captions.
enum TCaptionIndex {
    ciMenu1,
    ciMenu2,
    ciMenu3,
    ciMenu4,
    ciTextEdit,
    ciButtonNormal,
    ciButtonHot,
    ciButtonPressed,
    ciButtonDisabled,
    ciRequiredEdit,
    ciReadOnlyEdit,
    ciCheckBox,
    ciCount
};

} // namespace

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzVclStylesPreview, TCustomControl)

TPzVclStylesPreview::TPzVclStylesPreview(TComponent* owner)
    : TCustomControl(owner),
      FCaptions({QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"), QStringLiteral("Help"),
                 QStringLiteral("Text edit"), QStringLiteral("Normal"), QStringLiteral("Hot"),
                 QStringLiteral("Pressed"), QStringLiteral("Disabled"), QStringLiteral("Required"),
                 QStringLiteral("ReadOnly"), QStringLiteral("Check")})
{
    SetBounds(0, 0, 300, 190);
}

void TPzVclStylesPreview::SetCustomStyle(const QString& styleName)
{
    FCustomStyle = styleName;
    Invalidate();
}

void TPzVclStylesPreview::SetCaptions(const QString& captions)
{
    QStringList lines = captions.split(QLatin1Char('\n'));
    // A closing line break is no extra caption: "A\r\nB\r\n" splits into three parts, the empty
    // last one goes, and captions 0 and 1 change. Missing lines keep their old captions, surplus
    // ones are ignored, and an empty line in between does blank its caption.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size() && i < ciCount; ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        FCaptions[i] = line;
    }
    Invalidate();
}

QStringList TPzVclStylesPreview::Captions() const
{
    return FCaptions;
}

void TPzVclStylesPreview::SetEditColors(TColor requiredColor, TColor readonlyColor)
{
    FEditRequiredColor = requiredColor;
    FEditReadonlyColor = readonlyColor;
    Invalidate();
}

void TPzVclStylesPreview::ChangeScale(int m, int d)
{
    if (d != 0) {
        // Factors build up over calls: 5/4 followed by 4/5 returns to the first scale. A divisor
        // of 0 is ignored.
        FScale = FScale * m / d;
        Invalidate();
    }
}

// At a scale of 1.5, a length of 25 becomes 37.5 and then 38, while 75 becomes 112.5 and then 112.
int TPzVclStylesPreview::Scaled(double value) const
{
    // Halves go to the even neighbour.
    return int(std::nearbyint(value * FScale));
}

int TPzVclStylesPreview::CaptionHeight() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

int TPzVclStylesPreview::FrameWidth() const
{
    // At least 1, so that the contents never touch the edge when the style reports no frame.
    return std::max(1, QApplication::style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
}

QRect TPzVclStylesPreview::EditRect(int which) const
{
    const int l = FrameWidth();
    const int offsets[] = {5, 90, 175};
    // With a frame of 4, a height of 190 and scale 1, edit 1 lies at x = 94, y = 85 and measures
    // 80 x 25. An index outside 0 to 2 is clamped to the nearest edit.
    return QRect(Scaled(l + offsets[std::clamp(which, 0, 2)]), Height() - Scaled(105), Scaled(80), Scaled(25));
}

QRect TPzVclStylesPreview::ButtonRect(int which) const
{
    const int l = FrameWidth();
    const int offsets[] = {0, 80, 0, 80, 160};
    which = std::clamp(which, 0, 4);
    // Indexes 0 and 1 form the upper row, 2 to 4 the lower one; at height 190 and scale 1 their
    // tops are 115 and 145. Index 4 is the narrower check box. The left margin of frame plus 5 is
    // not scaled.
    const int top = Height() - Scaled(which < 2 ? 75 : 45);
    return QRect(l + 5 + Scaled(offsets[which]), top, Scaled(which == 4 ? 25 : 75), Scaled(25));
}

void TPzVclStylesPreview::ApplyWindowRegion(QStyle* style)
{
    QStyleOptionTitleBar outline;
    outline.rect = QRect(0, 0, Width(), Height());
    outline.state = QStyle::State_Active | QStyle::State_Enabled;
    outline.titleBarState = Qt::WindowActive;
    outline.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
    QStyleHintReturnMask mask;
    const QRegion region =
        style->styleHint(QStyle::SH_WindowFrame_Mask, &outline, Widget(), &mask) ? mask.region : QRegion();
    // Called on each paint, so the widget's mask is touched only when the outline really changed.
    if (region == FRegion)
        return;
    // The previous outline goes with the new one set.
    FRegion = region;
    if (FRegion.isEmpty())
        Widget()->clearMask();
    else
        Widget()->setMask(FRegion);
}

void TPzVclStylesPreview::Paint(TCanvas* canvas)
{
    // Without a style name nothing is drawn, and an empty area could not back an image to paint
    // on.
    if (FCustomStyle.isEmpty() || Width() <= 0 || Height() <= 0)
        return;
    const QPalette palette = TStyleManager::StylePalette(FCustomStyle);
    const bool windows = SameText(FCustomStyle, QStringLiteral("Windows"));
    QStyle* style = QApplication::style();
    QImage image(Width(), Height(), QImage::Format_ARGB32);
    QPainter p(&image);
    QFont font = Font()->ToQFont();
    // A font height may be negative, so its size is taken without the sign: -11 at scale 1.5 gives
    // 16.5, cut to 16. The lower limit of 1 is needed because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::abs(Font()->Height()) * FScale)));
    p.setFont(font);

    const int captionHeight = Scaled(CaptionHeight());
    const int l = FrameWidth();
    // A new image holds undefined pixels, so the whole area is filled before anything else is
    // drawn.
    p.fillRect(image.rect(), palette.color(QPalette::Window));
    ApplyWindowRegion(style);

    // Caption bar.
    QStyleOptionTitleBar title;
    title.palette = palette;
    title.rect = QRect(0, 0, Width(), captionHeight);
    title.text = Caption();
    title.state = QStyle::State_Active | QStyle::State_Enabled;
    title.titleBarState = Qt::WindowActive;
    title.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    title.subControls = QStyle::SC_TitleBarLabel;
    // The "Windows" preview has a title bar without these buttons. The flags and the subcontrols
    // must be extended together, one naming the window's buttons and the other what gets drawn.
    if (!windows) {
        title.titleBarFlags |= Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;
        title.subControls |= QStyle::SC_TitleBarCloseButton | QStyle::SC_TitleBarMaxButton |
                             QStyle::SC_TitleBarMinButton | QStyle::SC_TitleBarContextHelpButton;
    }
    style->drawComplexControl(QStyle::CC_TitleBar, &title, &p);

    // Frame below the caption.
    QStyleOptionFrame frame;
    frame.palette = palette;
    frame.rect = QRect(0, captionHeight, Width(), Height() - captionHeight);
    frame.lineWidth = l;
    frame.state = QStyle::State_Active | QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_FrameWindow, &frame, &p);

    // Menu bar.
    const QRect menu(l, captionHeight + 1, Width() - 2 * l, Scaled(20));
    p.setPen(palette.color(QPalette::WindowText));
    int x = menu.left() + 10;
    for (int i = ciMenu1; i <= ciMenu4; ++i) {
        p.drawText(QRect(x, menu.top() + 3, menu.width(), menu.height()), Qt::AlignLeft | Qt::TextSingleLine,
                   FCaptions[i]);
        // The advance is estimated from the text length, not measured: "File" moves the next entry
        // 32 pixels on at scale 1.
        x += Scaled(8.0 * FCaptions[i].size());
    }

    // Edits.
    const std::pair<int, TColor> edits[] = {
        {ciTextEdit, clDefault}, {ciRequiredEdit, FEditRequiredColor}, {ciReadOnlyEdit, FEditReadonlyColor}};
    for (int e = 0; e < 3; ++e) {
        const auto [caption, color] = edits[e];
        // The plain edit is always drawn; the required and read-only ones appear only once they
        // have a colour of their own.
        if (e > 0 && color == clDefault)
            continue;
        const QRect r = EditRect(e);
        QStyleOptionFrame option;
        option.palette = palette;
        option.rect = r;
        option.lineWidth = 1;
        option.state = QStyle::State_Enabled | QStyle::State_Sunken;
        style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p);
        // The fill is kept 2 pixels inside so that the border drawn by the style remains visible.
        if (color != clDefault)
            p.fillRect(r.adjusted(2, 2, -2, -2), ColorToQColor(color));
        p.setPen(palette.color(QPalette::Text));
        p.drawText(r.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaptions[caption]);
    }

    // Buttons and the check box.
    const std::pair<int, QStyle::State> buttons[] = {
        {ciButtonNormal, QStyle::State_Enabled | QStyle::State_Raised},
        {ciButtonHot, QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver},
        {ciButtonPressed, QStyle::State_Enabled | QStyle::State_Sunken},
        {ciButtonDisabled, QStyle::State_Raised}};
    const int textDrop = windows ? 5 : 0;
    // The loop index serves both this table and ButtonRect, so the order of the entries fixes
    // their places; index 4 is left for the check box.
    for (int b = 0; b < 4; ++b) {
        QStyleOptionButton option;
        option.palette = palette;
        option.rect = ButtonRect(b);
        option.state = buttons[b].second;
        style->drawControl(QStyle::CE_PushButtonBevel, &option, &p);
        p.setPen(palette.color(b == 3 ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
        p.drawText(option.rect.translated(0, textDrop), Qt::AlignCenter | Qt::TextSingleLine,
                   FCaptions[buttons[b].first]);
    }
    QStyleOptionButton check;
    check.palette = palette;
    check.rect = ButtonRect(4);
    check.state = QStyle::State_Enabled | QStyle::State_On;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &p);
    p.setPen(palette.color(QPalette::WindowText));
    p.drawText(QRect(check.rect.left() + Scaled(25), check.rect.top() + textDrop, Scaled(100), check.rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaptions[ciCheckBox]);
    // Painting must end before the image is copied to the canvas.
    p.end();
    canvas->Painter()->drawImage(0, 0, image);
}
