/*
 * Implements the panel, bevel, image, paint box, timer, radio group, scroll box and colour box
 * controls on top of Qt painting, widgets and timers. The property setters store a value and then
 * trigger what depends on it: Invalidate for a repaint, Realign or ArrangeButtons where the layout
 * changes, UpdateTimer for the timer. The panel, bevel, image and paint box draw in Paint through
 * the canvas they are given, while the radio group, scroll box and colour box steer real Qt
 * widgets. The image and the radio group also listen to an object they own (picture, item list)
 * through its OnChange, and detach from it in their destructors. The ClassInfo functions publish
 * the properties by name.
 */
#include "ExtCtrls.h"

#include "Reflection.h"

#include <QComboBox>
#include <QFrame>
#include <QPixmap>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

// Draws one bevel ring of the given width just inside r and shrinks r past it, so the caller can
// draw the next ring with the same rectangle. The space used has to agree with
// TCustomPanel::FrameWidth, or children would overlap the bevel.
void DrawBevel(TCanvas* canvas, QRect& r, TBevelCut cut, int width)
{
    // No bevel takes no room: r stays as it was, unlike bvSpace, which draws nothing but still
    // shrinks r.
    if (cut == TBevelCut::bvNone)
        return;
    // The light colour goes to the top and left edges. Swapping the two colours turns a raised
    // edge into a sunken one.
    const TColor light = cut == TBevelCut::bvRaised ? clBtnHighlight : clBtnShadow;
    const TColor dark = cut == TBevelCut::bvRaised ? clBtnShadow : clBtnHighlight;
    QPainter* p = canvas->Painter();
    for (int i = 0; i < width; ++i) {
        // The dark lines come second, so they own the top right and bottom left corner pixels that
        // both pairs touch.
        if (cut != TBevelCut::bvSpace) {
            p->setPen(ColorToQColor(light));
            p->drawLine(r.left(), r.top(), r.right(), r.top());
            p->drawLine(r.left(), r.top(), r.left(), r.bottom());
            p->setPen(ColorToQColor(dark));
            p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p->drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        // One pixel off every side per pass: a width of 2 turns a 185 x 41 rectangle into 181 x
        // 37.
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

// --- TCustomPanel ---------------------------------------------------------

const TClassInfo& TCustomPanel::ClassInfo()
{
    // Built once, on the first call. A Default belongs to the Property before it and repeats the
    // initial value of the field in the class (BevelOuter bvRaised, BevelWidth 1), so change both
    // together.
    static const TClassInfo info(
        TClassInfoBuilder<TCustomPanel>("TCustomPanel")
            .Parent<TCustomControl>()
            .Factory<TComponent*>()
            .Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
            .Default(TAlignment::taCenter)
            .Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
            .Default(TBevelCut::bvNone)
            .Property("BevelKind", &TCustomPanel::BevelKind, &TCustomPanel::SetBevelKind)
            .Default(TBevelKind::bkNone)
            .Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
            .Default(TBevelCut::bvRaised)
            .Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
            .Default(1)
            .Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
            .Default(TBorderStyle::bsNone)
            .Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth)
            .Default(0)
            .Property("Caption", &TControl::Caption, &TControl::SetCaption)
            .Property("Color", &TControl::Color, &TControl::SetColor)
            .Property("ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground)
            .Property("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption)
            .Default(true));
    return info;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner, new TControlWidget<QFrame>(this))
{
    SetBoundsInternal(0, 0, 185, 41);
}

void TCustomPanel::SetText(const QString& value)
{
    FCaption = value;
    Invalidate();
}

// Sums what Paint draws around the inside, on one side. With BorderWidth 3, BevelWidth 2, both
// bevels set and a single border it gives 3 + 2 + 2 + 1 = 8.
int TCustomPanel::FrameWidth() const
{
    int w = FBorderWidth;
    if (FBevelOuter != TBevelCut::bvNone)
        w += FBevelWidth;
    if (FBevelInner != TBevelCut::bvNone)
        w += FBevelWidth;
    if (FBorderStyle == TBorderStyle::bsSingle)
        w += 1;
    return w;
}

// Keeps aligned children clear of the border and bevels by taking the frame off all four sides.
void TCustomPanel::AdjustClientRect(QRect& rect) const
{
    const int w = FrameWidth();
    rect.adjust(w, w, -w, -w);
}

// Works from the outside in, with r as the space still free: border line, outer bevel, border
// width, inner bevel, then the caption in what is left. A change in these steps needs the same
// change in FrameWidth.
void TCustomPanel::Paint(TCanvas* canvas)
{
    QRect r(0, 0, Width(), Height());
    // A panel that takes its parent's colour paints no background of its own.
    if (!ParentColor()) {
        canvas->Brush().Color = Color();
        canvas->FillRect(r);
    }
    if (FBorderStyle == TBorderStyle::bsSingle) {
        canvas->Painter()->setPen(ColorToQColor(clWindowFrame));
        // With a one pixel pen drawRect reaches one pixel beyond the width and height it is given.
        // Without the -1 the right and bottom lines would fall outside the panel.
        canvas->Painter()->drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    DrawBevel(canvas, r, FBevelOuter, FBevelWidth);
    // The border width is the plain gap between the outer and the inner bevel.
    r.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    DrawBevel(canvas, r, FBevelInner, FBevelWidth);
    if (FShowCaption && !FCaption.isEmpty()) {
        QPainter* p = canvas->Painter();
        p->setFont(Font()->ToQFont());
        p->setPen(ColorToQColor(Font()->Color()));
        // The caption is centred vertically in every case; Alignment only chooses the horizontal
        // side.
        Qt::Alignment a = Qt::AlignVCenter;
        a |= FAlignment == TAlignment::taLeftJustify  ? Qt::AlignLeft
             : FAlignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignHCenter;
        p->drawText(r, int(a), FCaption);
    }
    TCustomControl::Paint(canvas);
}

// The bevel is part of the frame width, so the children are laid out again before the repaint. The
// same goes for the inner bevel, both widths and the border style.
void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    FBevelInner = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelKind(TBevelKind value)
{
    FBevelKind = value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value)
{
    // At least 1, so a bevel that is switched on always has a visible or reserved ring. To have
    // none, set the cut to bvNone.
    FBevelWidth = std::max(1, value);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int value)
{
    // A negative width would push the client area outside the panel, so it becomes 0.
    FBorderWidth = std::max(0, value);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Invalidate();
}

void TCustomPanel::SetShowCaption(bool value)
{
    FShowCaption = value;
    Invalidate();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPanel, TCustomPanel)

TPanel::TPanel(TComponent* owner) : TCustomPanel(owner) {}

// --- TBevel ---------------------------------------------------------------

const TClassInfo& TBevel::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TBevel>("TBevel")
                                     .Parent<TGraphicControl>()
                                     .Factory<TComponent*>()
                                     .Property("Shape", &TBevel::Shape, &TBevel::SetShape)
                                     .Default(TBevelShape::bsBox)
                                     .Property("Style", &TBevel::Style, &TBevel::SetStyle)
                                     .Default(TBevelStyle::bsLowered));
    return info;
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    SetBoundsInternal(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value)
{
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value)
{
    FStyle = value;
    Invalidate();
}

// Draws edges from two one pixel lines of opposite shade. Lowered puts the shadow first (top or
// left) and the highlight second, raised the other way round, which makes a line look like a
// groove or a ridge.
void TBevel::Paint(TCanvas* canvas)
{
    QPainter* p = canvas->Painter();
    const QColor first = ColorToQColor(FStyle == TBevelStyle::bsLowered ? clBtnShadow : clBtnHighlight);
    const QColor second = ColorToQColor(FStyle == TBevelStyle::bsLowered ? clBtnHighlight : clBtnShadow);
    // The last pixel column and row, not the size: a width of 50 gives 49.
    const int w = Width() - 1;
    const int h = Height() - 1;
    switch (FShape) {
    case TBevelShape::bsBox:
    case TBevelShape::bsFrame:
        p->setPen(first);
        p->drawLine(0, 0, w, 0);
        p->drawLine(0, 0, 0, h);
        p->setPen(second);
        p->drawLine(0, h, w, h);
        p->drawLine(w, 0, w, h);
        break;
    case TBevelShape::bsTopLine:
        p->setPen(first);
        p->drawLine(0, 0, w, 0);
        p->setPen(second);
        p->drawLine(0, 1, w, 1);
        break;
    case TBevelShape::bsBottomLine:
        p->setPen(first);
        // The pair ends on the control's last row, so the first line lies one row above it.
        p->drawLine(0, h - 1, w, h - 1);
        p->setPen(second);
        p->drawLine(0, h, w, h);
        break;
    case TBevelShape::bsLeftLine:
        p->setPen(first);
        p->drawLine(0, 0, 0, h);
        p->setPen(second);
        p->drawLine(1, 0, 1, h);
        break;
    case TBevelShape::bsRightLine:
        p->setPen(first);
        p->drawLine(w - 1, 0, w - 1, h);
        p->setPen(second);
        p->drawLine(w, 0, w, h);
        break;
    // A spacer takes up room in the layout but draws no lines.
    case TBevelShape::bsSpacer: break;
    }
    TGraphicControl::Paint(canvas);
}

// --- TImage ---------------------------------------------------------------

const TClassInfo& TImage::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TImage>("TImage")
                                     .Parent<TGraphicControl>()
                                     .Factory<TComponent*>()
                                     .Property("Center", &TImage::Center, &TImage::SetCenter)
                                     .Default(false)
                                     .Property("Picture", &TImage::Picture, &TImage::SetPicture)
                                     .Property("Proportional", &TImage::Proportional, &TImage::SetProportional)
                                     .Default(false)
                                     .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
                                     .Default(false)
                                     .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent)
                                     .Default(false));
    return info;
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>())
{
    SetBoundsInternal(0, 0, 105, 105);
    // A change inside the picture object has to reach FImage, the decoded copy that Paint and
    // DestRect use.
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage()
{
    // Members are destroyed in reverse order, so FImage goes before FPicture. A change notice from
    // the picture at that point would write to a dead image.
    FPicture->OnChange = nullptr;
}

// Decodes the picture's bytes again. No graphic, an empty one or bytes Qt cannot read all end in a
// null image, which Paint skips.
void TImage::PictureChanged()
{
    const TGraphic* graphic = FPicture->Graphic();
    FImage = graphic && !graphic->Empty() ? QImage::fromData(graphic->Data()) : QImage();
    Invalidate();
}

// Replaces only the decoded image and leaves Picture alone. The next change of Picture overwrites
// what was set here.
void TImage::SetImage(const QImage& image)
{
    FImage = image;
    Invalidate();
}

void TImage::SetStretch(bool value)
{
    FStretch = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    FCenter = value;
    Invalidate();
}

void TImage::SetProportional(bool value)
{
    FProportional = value;
    Invalidate();
}

// Starts at the image's own size, scales it if asked, then places it at the top left or in the
// centre.
QRect TImage::DestRect() const
{
    int w = FImage.width();
    int h = FImage.height();
    const int cw = Width();
    const int ch = Height();
    // Without an image there is nothing to place, and the divisions below would be by zero.
    if (w <= 0 || h <= 0)
        return QRect(0, 0, 0, 0);
    // Proportional alone only shrinks an image that is too large. Together with Stretch it also
    // enlarges: 50 x 25 in a 100 x 100 control becomes 100 x 50.
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional) {
            // The smaller ratio lets both sides fit. 400 x 200 in 100 x 100 gives min(0.25, 0.5) =
            // 0.25, so 100 x 50, and with Center it is drawn at (0, 25).
            const double scale = std::min(double(cw) / w, double(ch) / h);
            w = int(w * scale);
            h = int(h * scale);
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0;
    int y = 0;
    if (FCenter) {
        // The offset is negative for an unscaled image larger than the control: 200 wide in 100
        // starts at -50, which shows its middle part.
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return QRect(x, y, w, h);
}

void TImage::Paint(TCanvas* canvas)
{
    if (!FImage.isNull())
        canvas->StretchDraw(DestRect(), FImage);
    TGraphicControl::Paint(canvas);
}

// --- TPaintBox ------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPaintBox, TGraphicControl)

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    SetBoundsInternal(0, 0, 105, 105);
}

// Lends the canvas to the OnPaint handler through the Canvas property and takes it back
// afterwards.
void TPaintBox::Paint(TCanvas* canvas)
{
    FCanvas = canvas;
    try {
        if (OnPaint)
            OnPaint(this);
        TGraphicControl::Paint(canvas);
    } catch (...) {
        // An exception from the handler must not leave Canvas pointing to a canvas whose painting
        // is over. It is cleared first, then passed on.
        FCanvas = nullptr;
        throw;
    }
    FCanvas = nullptr;
}

// --- TTimer ---------------------------------------------------------------

const TClassInfo& TTimer::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TTimer>("TTimer")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled)
                                     .Default(true)
                                     .Property("Interval", &TTimer::Interval, &TTimer::SetInterval)
                                     .Default(1000)
                                     .Property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer));
    return info;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), FTimer(std::make_unique<QTimer>())
{
    // The timer is set up but not started, as there is no handler yet. The lambda may hold this
    // because the connection ends with FTimer, which this object owns.
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { GuardedCall([this] { Tick(); }); });
}

TTimer::~TTimer()
{
    FTimer->stop();
}

void TTimer::SetInterval(int value)
{
    FInterval = value;
    UpdateTimer();
}

void TTimer::SetEnabled(bool value)
{
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    FOnTimer = std::move(handler);
    UpdateTimer();
}

// The one place that starts the Qt timer. It runs only with Enabled on, an interval above 0 and a
// handler set, so an interval of 0 means off here, although a plain QTimer would fire
// continuously.
void TTimer::UpdateTimer()
{
    // Stopping first makes any setter call restart the wait from zero, even one that sets the same
    // value again.
    FTimer->stop();
    if (FEnabled && FInterval > 0 && FOnTimer) {
        FTimer->setInterval(FInterval);
        FTimer->start();
    }
}

void TTimer::Tick()
{
    // Tick is public and can be called without a handler.
    if (FOnTimer)
        FOnTimer(this);
}

// --- TCustomRadioGroup ----------------------------------------------------

const TClassInfo& TCustomRadioGroup::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCustomRadioGroup>("TCustomRadioGroup")
                                     .Parent<TCustomGroupBox>()
                                     .Factory<TComponent*>()
                                     .Property("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns)
                                     .Default(1)
                                     .Property("ItemIndex", &TCustomRadioGroup::ItemIndex,
                                               &TCustomRadioGroup::SetItemIndex)
                                     .Default(-1)
                                     .Property("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems));
    return info;
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), FItems(std::make_unique<TStringList>())
{
    // The buttons mirror the list, so a change notice from it rebuilds them all.
    FItems->OnChange = [this](TObject*) { RebuildButtons(); };
    SetTabStop(true);
}

TCustomRadioGroup::~TCustomRadioGroup()
{
    // FButtons is destroyed before FItems. A late change notice from the list would rebuild
    // buttons in a half destroyed group.
    FItems->OnChange = nullptr;
}

// Throws all buttons away and makes one per item, which keeps the index held by each button's
// lambda equal to its place in the list.
void TCustomRadioGroup::RebuildButtons()
{
    qDeleteAll(FButtons);
    FButtons.clear();
    for (int i = 0; i < FItems->Count(); ++i) {
        auto* button = new QRadioButton(FItems->Get(i), GroupWidget());
        button->setFocusPolicy(Qt::StrongFocus);
        // Done before the connection below, so restoring the selection does not count as a click.
        button->setChecked(i == FItemIndex);
        QObject::connect(button, &QRadioButton::toggled, button, [this, i](bool on) {
            // One user choice toggles two buttons, the old one off and the new one on; only the
            // new one counts. FSetting shuts out changes made by SetItemIndex.
            if (on && !FSetting)
                GuardedCall([this, i] {
                    // Stored before Click, so that a click handler already reads the new
                    // ItemIndex.
                    FItemIndex = i;
                    Click();
                });
        });
        // Qt keeps a child hidden when it is added to a parent that is already visible, until it
        // is shown explicitly.
        button->show();
        FButtons.append(button);
    }
    // The selection is kept by position, not by text. If index 2 was checked and two items remain,
    // it falls back to -1 without a click.
    if (FItemIndex >= FItems->Count())
        FItemIndex = -1;
    ArrangeButtons();
}

// Fills the columns from top to bottom, then left to right, in equal cells of the client area.
void TCustomRadioGroup::ArrangeButtons()
{
    if (FButtons.isEmpty())
        return;
    QRect r = ClientRect();
    AdjustClientRect(r);
    const int columns = std::max(1, FColumns);
    // Rounds up: 5 buttons in 2 columns need (5 + 2 - 1) / 2 = 3 rows. Items 0 to 2 go to the
    // first column, 3 and 4 to the second.
    const int rows = (int(FButtons.size()) + columns - 1) / columns;
    const int colWidth = r.width() / columns;
    const int rowHeight = rows > 0 ? r.height() / rows : r.height();
    for (int i = 0; i < FButtons.size(); ++i) {
        const int col = i / rows;
        const int row = i % rows;
        // In a column 100 wide the button starts at 6 and is 92 wide, which leaves 2 pixels before
        // the next column.
        FButtons[i]->setGeometry(r.x() + 6 + col * colWidth, r.y() + row * rowHeight, colWidth - 8, rowHeight);
    }
}

void TCustomRadioGroup::Resize()
{
    TCustomGroupBox::Resize();
    ArrangeButtons();
}

// Selects by code without calling Click. An index outside the list becomes -1, nothing selected,
// so Items must be filled before the index is set.
void TCustomRadioGroup::SetItemIndex(int value)
{
    if (value < -1 || value >= FItems->Count())
        value = -1;
    FItemIndex = value;
    FSetting = true;
    for (int i = 0; i < FButtons.size(); ++i) {
        // Qt will not uncheck the checked button of an exclusive group, so exclusivity is lifted
        // while the state is set. Without this, -1 would leave the old button checked.
        FButtons[i]->setAutoExclusive(false);
        FButtons[i]->setChecked(i == value);
        FButtons[i]->setAutoExclusive(true);
    }
    FSetting = false;
}

void TCustomRadioGroup::SetColumns(int value)
{
    FColumns = std::clamp(value, 1, 16);
    ArrangeButtons();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TRadioGroup, TCustomRadioGroup)

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}

// --- TScrollBox -----------------------------------------------------------

const TClassInfo& TScrollBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TScrollBox>("TScrollBox")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("BevelInner", &TScrollBox::BevelInner, &TScrollBox::SetBevelInner)
                                     .Property("BevelKind", &TScrollBox::BevelKind, &TScrollBox::SetBevelKind)
                                     .Property("BevelOuter", &TScrollBox::BevelOuter, &TScrollBox::SetBevelOuter)
                                     .Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
                                     .Property("Color", &TControl::Color, &TControl::SetColor));
    return info;
}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner, new TControlWidget<QScrollArea>(this))
{
    auto* area = static_cast<QScrollArea*>(Widget());
    FContent = new QWidget();
    // The scroll area takes ownership of the content widget here.
    area->setWidget(FContent);
    // The content keeps the size AlignControls gives it. If the area resized it to the viewport,
    // there would be nothing to scroll.
    area->setWidgetResizable(false);
    SetBoundsInternal(0, 0, 185, 41);
}

QWidget* TScrollBox::ClientWidget() const
{
    return FContent;
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    static_cast<QScrollArea*>(Widget())->setFrameShape(value == TBorderStyle::bsSingle ? QFrame::StyledPanel
                                                                                        : QFrame::NoFrame);
}

// The visible part of the box, not the whole content, so children are aligned to what the user
// sees without scrolling.
QRect TScrollBox::ClientRect() const
{
    const auto* area = static_cast<QScrollArea*>(Widget());
    if (!area)
        return TWinControl::ClientRect();
    QSize viewport = area->viewport()->size();
    if (!area->isVisible()) {
        // A hidden area lays its viewport out only when shown: take the
        // area less its frame and the bars that always show.
        viewport = area->maximumViewportSize();
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            viewport.rwidth() -= area->verticalScrollBar()->sizeHint().width();
        if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            viewport.rheight() -= area->horizontalScrollBar()->sizeHint().height();
    }
    return QRect(0, 0, viewport.width(), viewport.height());
}

void TScrollBox::SetAutoScroll(bool value)
{
    if (value == FAutoScroll)
        return;
    FAutoScroll = value;
    auto* area = static_cast<QScrollArea*>(Widget());
    const Qt::ScrollBarPolicy policy = value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    area->setHorizontalScrollBarPolicy(policy);
    area->setVerticalScrollBarPolicy(policy);
    // The content size was not updated while scrolling was off, so it has to catch up with the
    // children now.
    if (value)
        Realign();
}

void TScrollBox::AlignControls(QRect rect)
{
    // The base class places the children first; the content size below is measured from their
    // final positions.
    TWinControl::AlignControls(rect);
    if (!FAutoScroll)
        return;
    // The content grows to hold every child.
    int right = rect.width();
    int bottom = rect.height();
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (c->Visible()) {
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
    }
    FContent->resize(right, bottom);
}

// --- TColorBox ------------------------------------------------------------

const TClassInfo& TColorBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TColorBox>("TColorBox")
                                     .Parent<TCustomComboBox>()
                                     .Factory<TComponent*>()
                                     .Property("ItemHeight", &TColorBox::ItemHeight, &TColorBox::SetItemHeight)
                                     .Property("Selected", &TColorBox::Selected, &TColorBox::SetSelected)
                                     .Default(clBlack));
    return info;
}

// Fills FColors and FNames as parallel lists: the same position in both is one colour. The other
// methods go from an item's text to its position in FNames and from there to the colour.
TColorBox::TColorBox(TComponent* owner) : TCustomComboBox(owner)
{
    SetStyle(TComboBoxStyle::csDropDownList);
    const TColor colors[] = {clBlack, clMaroon, clGreen,  clOlive,      clNavy,     clPurple, clTeal,
                             clGray,  clSilver, clRed,    clLime,       clYellow,   clBlue,   clFuchsia,
                             clAqua,  clWhite,  clMoneyGreen, clSkyBlue, clCream,   clMedGray};
    Items()->BeginUpdate();
    for (TColor color : colors) {
        // "clRed" is shown as "Red".
        const QString name = ColorToString(color).mid(2);
        // Both lists get the colour before the item is added, so ItemsChanged can find it by name.
        FColors.append(color);
        FNames.append(name);
        Items()->Add(name);
    }
    Items()->EndUpdate();
}

// Puts the swatches and row heights back on the combo's rows. Rows are matched by text, so an item
// keeps its colour wherever it stands; a text that is not in FNames gets the height but no swatch.
void TColorBox::ItemsChanged()
{
    TCustomComboBox::ItemsChanged();
    QComboBox* combo = ComboWidget();
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        const int at = FNames.indexOf(combo->itemText(i));
        if (at >= 0) {
            QPixmap swatch(12, 12);
            swatch.fill(ColorToQColor(FColors.at(at)));
            combo->setItemIcon(i, swatch);
        }
        combo->setItemData(i, QSize(0, FItemHeight), Qt::SizeHintRole);
    }
}

// The index counts the items of the list, not the entries of FColors. It throws for an index out
// of range and also for an item whose text is no known colour name.
TColor TColorBox::Colors(int index) const
{
    const int at = index >= 0 && index < Items()->Count() ? FNames.indexOf(Items()->Strings(index)) : -1;
    if (at < 0)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FColors.at(at);
}

TColor TColorBox::Selected() const
{
    const int index = ItemIndex();
    return index >= 0 ? Colors(index) : clBlack;
}

// Selects the first item with that colour. If none matches, the selection is cleared and Selected
// then returns clBlack.
void TColorBox::SetSelected(TColor value)
{
    for (int i = 0; i < Items()->Count(); ++i) {
        const int at = FNames.indexOf(Items()->Strings(i));
        if (at >= 0 && FColors.at(at) == value) {
            SetItemIndex(i);
            return;
        }
    }
    SetItemIndex(-1);
}

// Updates the rows already there; rows set up later get the stored height in ItemsChanged.
void TColorBox::SetItemHeight(int value)
{
    FItemHeight = value;
    if (QComboBox* combo = ComboWidget())
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemData(i, QSize(0, value), Qt::SizeHintRole);
}
