/*
 * Shows hint texts in small top-level windows that do not take the focus. THintWindow paints its
 * own text and is driven by ShowHintThroughWindow, which asks OnShowHint, measures the text,
 * places the window and activates it. One such window is kept between hints and replaced when the
 * application's hint window class changes. TBalloonHint works apart from that path: it builds a
 * widget with a title and a description on first use, and a timer can hide it.
 */
#include "HintWindow.h"

#include "Canvas.h"
#include "Forms.h"

#include "Reflection.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

QString GetShortHint(const QString& hint)
{
    // The first bar divides the hint: "Open|Opens a file" gives "Open" here and "Opens a file"
    // from GetLongHint. Without a bar both return the whole text.
    const auto at = hint.indexOf(QLatin1Char('|'));
    return at < 0 ? hint : hint.left(at);
}

QString GetLongHint(const QString& hint)
{
    const auto at = hint.indexOf(QLatin1Char('|'));
    return at < 0 ? hint : hint.mid(at + 1);
}

// --- THintWindow --------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(THintWindow, TCustomControl)

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    QWidget* w = Widget();
    // The flags turn the control's widget into a window of its own, and together with the
    // attribute below they keep the active window active when a hint appears.
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                      Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->hide();
    SetColor(clInfoBk);
}

THintWindow::~THintWindow() = default;

QRect THintWindow::CalcHintRect(int maxWidth, const QString& hint, TObject*)
{
    const QFontMetrics metrics(Font()->ToQFont());
    QRect r = metrics.boundingRect(QRect(0, 0, maxWidth, 0), Qt::TextWordWrap, hint);
    // The extra 6 and 4 pixels are the margins Paint leaves, 3 at each side and 2 above and below.
    // Text of 100 by 13 gives a window of 106 by 17, and Paint then draws into 100 by 13 again.
    // Change both places together.
    return QRect(0, 0, r.width() + 6, r.height() + 4);
}

void THintWindow::ActivateHint(const QRect& rect, const QString& hint)
{
    FHintText = hint;
    Widget()->setGeometry(rect);
    Widget()->show();
    // A window that is already visible with the same geometry would not repaint for a new text
    // without this.
    Widget()->update();
}

void THintWindow::ActivateHintData(const QRect& rect, const QString& hint, TObject*)
{
    ActivateHint(rect, hint);
}

void THintWindow::ReleaseHandle()
{
    // Only hides; the window remains for the next ActivateHint.
    Widget()->hide();
}

void THintWindow::Paint(TCanvas* canvas)
{
    QPainter* p = canvas->Painter();
    p->fillRect(QRect(0, 0, Width(), Height()), ColorToQColor(clInfoBk));
    p->setPen(ColorToQColor(clInfoText));
    p->drawText(QRect(3, 2, Width() - 6, Height() - 4), Qt::TextWordWrap, FHintText);
    TCustomControl::Paint(canvas);
}

// --- TBalloonHint -------------------------------------------------------------

const TClassInfo& TBalloonHint::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TBalloonHint>("TBalloonHint")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("Delay", &TBalloonHint::Delay, &TBalloonHint::SetDelay)
                                     .Default(500)
                                     .Property("Description", &TBalloonHint::Description,
                                               &TBalloonHint::SetDescription)
                                     .Property("HideAfter", &TBalloonHint::HideAfter, &TBalloonHint::SetHideAfter)
                                     .Default(-1)
                                     .Property("Style", &TBalloonHint::Style, &TBalloonHint::SetStyle)
                                     .Default(TBalloonHintStyle::bhsBalloon)
                                     .Property("Title", &TBalloonHint::Title, &TBalloonHint::SetTitle));
    return info;
}

TBalloonHint::TBalloonHint(TComponent* owner) : TComponent(owner) {}

TBalloonHint::~TBalloonHint() = default;

QWidget* TBalloonHint::BalloonWidget() const
{
    return FWidget.get();
}

QTimer* TBalloonHint::HideTimer() const
{
    // Gives the timer only while a countdown runs, so null also means that the balloon will not
    // hide by itself.
    return FTimer && FTimer->isActive() ? FTimer : nullptr;
}

void TBalloonHint::ShowHint(const QPoint& screenPoint)
{
    // Built once and reused. The labels, layout and timer are children of FWidget and die with it,
    // so FWidget being set means that the other pointers are valid too.
    if (!FWidget) {
        FWidget = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                         Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        FWidget->setAttribute(Qt::WA_ShowWithoutActivating);
        FWidget->setAutoFillBackground(true);
        QPalette palette = FWidget->palette();
        palette.setColor(QPalette::Window, ColorToQColor(clInfoBk));
        palette.setColor(QPalette::WindowText, ColorToQColor(clInfoText));
        FWidget->setPalette(palette);
        auto* layout = new QVBoxLayout(FWidget.get());
        layout->setContentsMargins(8, 6, 8, 6);
        FTitleLabel = new QLabel(FWidget.get());
        QFont bold = FTitleLabel->font();
        bold.setBold(true);
        FTitleLabel->setFont(bold);
        FTextLabel = new QLabel(FWidget.get());
        FTextLabel->setWordWrap(true);
        layout->addWidget(FTitleLabel);
        layout->addWidget(FTextLabel);
        FTimer = new QTimer(FWidget.get());
        FTimer->setSingleShot(true);
        QObject::connect(FTimer, &QTimer::timeout, FWidget.get(), [this] { HideTimerExpired(); });
    }
    FTitleLabel->setText(FTitle);
    // A hidden label takes no room in the layout, so an empty title or description leaves no gap.
    // Both are settled before adjustSize measures the balloon.
    FTitleLabel->setVisible(!FTitle.isEmpty());
    FTextLabel->setText(FDescription);
    FTextLabel->setVisible(!FDescription.isEmpty());
    FWidget->adjustSize();
    FShownAt = screenPoint;
    FWidget->move(screenPoint);
    FWidget->show();
    // Ends a countdown left from an earlier showing; otherwise it could hide this one early, even
    // with HideAfter at its default of -1, which starts no timer.
    FTimer->stop();
    if (FHideAfter > 0)
        FTimer->start(FHideAfter);
}

void TBalloonHint::HideHint()
{
    if (FTimer)
        FTimer->stop();
    if (FWidget)
        FWidget->hide();
}

bool TBalloonHint::ShowingHint() const
{
    return FWidget && FWidget->isVisible();
}

// --- The application's hint window --------------------------------------------

namespace {

// Watches the hint window's widget and turns null when that is destroyed, which the plain pointer
// in HintWindowInstance cannot do. Test this before using that pointer.
QPointer<QObject>& HintWindowGuard()
{
    static QPointer<QObject> guard;
    return guard;
}

THintWindow*& HintWindowInstance()
{
    static THintWindow* window = nullptr;
    return window;
}

QString& HintWindowInstanceClass()
{
    static QString name;
    return name;
}

} // namespace

THintWindow* ApplicationHintWindow()
{
    if (!Application || HintWindowGuard().isNull())
        return nullptr;
    return HintWindowInstance();
}

// Returns false when no suitable window class is set or no window could be made, and true when the
// hint was dealt with, including when OnShowHint suppressed it.
bool ShowHintThroughWindow(TControl* control, const QPoint& globalPos)
{
    if (!Application || !control || Application->HintWindowClass().isEmpty())
        return false;
    // A copy, so the name still matches the class looked up below if the OnShowHint handler sets
    // another HintWindowClass.
    const QString className = Application->HintWindowClass();
    const TClassInfo* info = FindClass(className);
    if (!info || !info->InheritsFrom(THintWindow::ClassInfo()))
        return false;
    THintInfo hintInfo;
    hintInfo.HintControl = control;
    hintInfo.HintStr = control->Hint();
    QString hint = control->Hint();
    bool canShow = !hint.isEmpty();
    // The handler can replace the text, veto the hint or supply HintData. It runs even for an
    // empty hint, so it can provide a text and set canShow itself.
    if (Application->OnShowHint)
        Application->OnShowHint(hint, canShow, hintInfo);
    if (!canShow || hint.isEmpty())
        return true;
    THintWindow* window = ApplicationHintWindow();
    // ApplicationHintWindow gives null for a window already destroyed, so the delete only meets a
    // live window of another class.
    if (!window || HintWindowInstanceClass() != className) {
        delete window;
        window = dynamic_cast<THintWindow*>(info->CreateWith<TComponent*>(Application));
        if (!window)
            return false;
        HintWindowInstance() = window;
        HintWindowInstanceClass() = className;
        HintWindowGuard() = window->Widget();
    }
    QRect rect = window->CalcHintRect(Screen ? Screen->Width() : 800, hint, hintInfo.HintData);
    // Places the hint 20 pixels below the given point: (300, 400) puts its top left corner at
    // (300, 420).
    rect.moveTo(globalPos + QPoint(0, 20));
    window->ActivateHintData(rect, hint, hintInfo.HintData);
    return true;
}
