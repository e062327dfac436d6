#pragma once

#include "Controls.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>

class QLabel;
class QTimer;

// The part of a hint before "|" (all of it without one) and the part after
// it (all of it without one).
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);

// The window that shows a hint: a frameless top-level tool window that
// never takes the activation and stays on top. The application makes one of
// the class named by its HintWindowClass.
class THintWindow : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit THintWindow(TComponent* owner);
    ~THintWindow() override;

    // Shows `hint` in the window, placed at the screen rectangle.
    virtual void ActivateHint(const QRect& rect, const QString& hint);
    // The same with the data the show-hint handler attached (a control).
    virtual void ActivateHintData(const QRect& rect, const QString& hint, TObject* data);
    // The size the hint needs at most maxWidth pixels wide, at (0, 0).
    virtual QRect CalcHintRect(int maxWidth, const QString& hint, TObject* data);
    void ReleaseHandle();

protected:
    void Paint(TCanvas* canvas) override;

private:
    QString FHintText;
};

enum class TBalloonHintStyle { bhsStandard, bhsBalloon };
TAVORIN_ENUM_NAMES(TBalloonHintStyle, "bhsStandard", "bhsBalloon");

// A hint with a bold title and a description, shown at a screen point and
// hidden again HideAfter milliseconds later.
class TBalloonHint : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TBalloonHint(TComponent* owner);
    ~TBalloonHint() override;

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& value) { FDescription = value; }
    TBalloonHintStyle Style() const { return FStyle; }
    void SetStyle(TBalloonHintStyle value) { FStyle = value; }
    int Delay() const { return FDelay; }
    void SetDelay(int value) { FDelay = value; }
    int HideAfter() const { return FHideAfter; }
    void SetHideAfter(int value) { FHideAfter = value; }

    void ShowHint(const QPoint& screenPoint);
    void HideHint();
    bool ShowingHint() const;
    // Where the balloon was shown last.
    const QPoint& ShownAt() const { return FShownAt; }
    QWidget* BalloonWidget() const;
    // The running hide timer (nullptr while hidden); its end hides the balloon.
    QTimer* HideTimer() const;
    void HideTimerExpired() { HideHint(); }

private:
    QString FTitle;
    QString FDescription;
    TBalloonHintStyle FStyle = TBalloonHintStyle::bhsBalloon;
    int FDelay = 500;
    int FHideAfter = -1;
    QPoint FShownAt;
    std::unique_ptr<QWidget> FWidget;
    QLabel* FTitleLabel = nullptr;
    QLabel* FTextLabel = nullptr;
    QTimer* FTimer = nullptr;
};

// Shows the hint of `control` through the application's hint window class
// at the screen point of the mouse; false when no class is set (or it is
// unknown), so that the plain tool tip shows.
bool ShowHintThroughWindow(TControl* control, const QPoint& globalPos);
// The application's hint window (nullptr before the first hint or without a class).
THintWindow* ApplicationHintWindow();
