/*
 * Turns a hint request into a title, a text, a point and an arrow position, and shows them through
 * a TBalloonHint. ActivateHintData makes those choices from the control and its place on the
 * monitor, then calls ShowBalloon, which can also be called directly.
 */
#include "PzHintBalloon.h"

#include "PzTypInfo.h"

#include "Forms.h"

#include "Reflection.h"

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzHintBalloonWindow, THintWindow)

TPzHintBalloonWindow::TPzHintBalloonWindow(TComponent* owner)
    : THintWindow(owner), FBalloon(std::make_unique<TBalloonHint>(nullptr))
{
    FBalloon->SetStyle(TBalloonHintStyle::bhsBalloon);
    FBalloon->SetDelay(0);
    FBalloon->SetHideAfter(2000);
    if (Screen)
        Font()->Assign(Screen->HintFont());
    pnlAlign = new TPanel(this);
    lblTitle = new TLabel(this);
    lblTitle->SetParent(this);
    lblTitle->SetParentColor(true);
    lblTitle->SetParentFont(true);
    lblTitle->SetAutoSize(true);
    lblTitle->Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
    lblTitle->SetLeft(34);
    lblTitle->SetTop(12);
    lblText = new TLabel(this);
    lblText->SetParent(this);
    lblText->SetParentColor(true);
    lblText->SetParentFont(true);
    lblText->SetAutoSize(true);
    lblText->SetLeft(10);
    iconBitmap = new TImage(this);
    iconBitmap->SetParent(this);
    iconBitmap->SetTransparent(true);
    iconBitmap->SetLeft(10);
    iconBitmap->SetTop(10);
}

TPzHintBalloonWindow::~TPzHintBalloonWindow()
{
    FBalloon.reset();
}

// Left empty so that a request without data does not open the ordinary hint window.
void TPzHintBalloonWindow::ActivateHint(const QRect&, const QString&) {}

void TPzHintBalloonWindow::ActivateHintData(const QRect& rect, const QString& hint, TObject* data)
{
    if (hint.isEmpty())
        return;
    int x = rect.left();
    int y = rect.top();
    // This stands for data that is no windowed control, and for a control with neither a bound
    // caption nor a hint: the whole hint becomes the title.
    QString title = hint;
    QString text;
    if (auto* control = dynamic_cast<TWinControl*>(data)) {
        const QString caption = GetStrPropIfExists(*control, QStringLiteral("BoundCaption"));
        if (!caption.isEmpty()) {
            title = caption;
            text = hint;
        } else if (!control->Hint().isEmpty()) {
            title = GetShortHint(control->Hint());
            text = GetLongHint(control->Hint());
        }
        // A hint without a "|" has the same short and long part, and a caption may equal the hint.
        // The balloon then shows the words once, as its title.
        if (text == title)
            text.clear();
    }
    const TMonitor monitor = Screen ? Screen->MonitorFromWidget(Widget()) : TMonitor();
    // The arrow depends on the quarter of the monitor. On 1920 x 1080 the halves are 960 and 540:
    // a point at (1200, 300) gets blnArrowBottomLeft and moves up to y = 290, while (1200, 900)
    // with a rectangle 20 high gets blnArrowTopLeft and y = 880.
    const int hw = monitor.BoundsRect.width() / 2;
    const int hh = monitor.BoundsRect.height() / 2;
    TPzHintBalloonWindowPosition position;
    if (x > hw && y <= hh) {
        position = TPzHintBalloonWindowPosition::blnArrowBottomLeft;
        y -= 10;
    } else if (x <= hw && y > hh) {
        position = TPzHintBalloonWindowPosition::blnArrowTopRight;
        y -= rect.height();
    } else if (x > hw && y > hh) {
        position = TPzHintBalloonWindowPosition::blnArrowTopLeft;
        y -= rect.height();
    } else {
        position = TPzHintBalloonWindowPosition::blnArrowBottomRight;
    }
    x = std::max(x, 10);
    y = std::max(y, 10);
    ShowBalloon(QPoint(x, y), title, text, TPzHintBalloonWindowType::blnInfo, position);
}

void TPzHintBalloonWindow::ShowBalloon(const QPoint& point, const QString& blnTitle, const QString& blnText,
                                       TPzHintBalloonWindowType, TPzHintBalloonWindowPosition blnPosition)
{
    // The position is only remembered for LastPosition; the balloon receives the title, the text
    // and the point.
    FLastPosition = blnPosition;
    FBalloon->SetTitle(blnTitle);
    FBalloon->SetDescription(blnText);
    FBalloon->ShowHint(point);
}
