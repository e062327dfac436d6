#pragma once

#include "Controls.h"

#include "DateTime.h"
#include "Persistent.h"

#include <QImage>
#include <QPoint>
#include <memory>

class TPicture;
class TPzClock;

// One hand of the clock: a tail behind the centre and the hand itself.
class TClockIndicator : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    explicit TClockIndicator(TPzClock* parent = nullptr);

    int BackOffset() const { return FBackOffset; }
    void SetBackOffset(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Radius() const { return FRadius; }
    void SetRadius(int value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // The hand's two end points for an angle (0 at twelve, clockwise).
    QPoint TailPoint(QPoint centre, double angle) const;
    QPoint TipPoint(QPoint centre, double angle) const;

private:
    void Changed();

    int FBackOffset = 10;
    TColor FColor = clRed;
    TPzClock* FParent = nullptr;
    int FRadius = 80;
    int FWidth = 4;
    bool FVisible = true;
};

// An analogue clock drawn from a face picture and three hands; always
// 100 x 100.
class TPzClock : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzClock(TComponent* owner);
    ~TPzClock() override;

    TClockIndicator* HoursIndicator() const { return FHoursIndicator.get(); }
    TClockIndicator* MinutesIndicator() const { return FMinutesIndicator.get(); }
    TClockIndicator* SecondsIndicator() const { return FSecondsIndicator.get(); }
    TPicture* Picture() const { return FPicture.get(); }
    // Takes a copy; a picture that is no bitmap turns Transparent off.
    void SetPicture(const TPicture* value);
    bool Transparent() const { return FTransparent; }
    // Changes only while the picture holds a bitmap.
    void SetTransparent(bool value);
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor value);
    int Hour() const { return FHour; }
    void SetHour(int value);
    int Minutes() const { return FMinutes; }
    void SetMinutes(int value);
    int Seconds() const { return FSeconds; }
    void SetSeconds(int value);
    QPoint Centre() const { return QPoint(FCenterX, FCenterY); }
    double HoursAngle() const;
    double MinutesAngle() const;
    double SecondsAngle() const;

    // Splits the time (milliseconds dropped), repaints, fires OnTimeChanged.
    void UpdateClock(TDateTime clockTime);
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool value) override;
    void Loaded() override;
    // The face and the hands as drawn.
    QImage RenderClock() const;

    TNotifyEvent OnTimeChanged;

protected:
    void Paint(TCanvas* canvas) override;
    // A left click on the clock is its click.
    void MouseUp(TMouseButton button, const TShiftState& shift, int x, int y) override;

private:
    void CalcCentre();

    int FCenterX = 50;
    int FCenterY = 50;
    std::unique_ptr<TClockIndicator> FHoursIndicator;
    std::unique_ptr<TClockIndicator> FMinutesIndicator;
    std::unique_ptr<TClockIndicator> FSecondsIndicator;
    std::unique_ptr<TPicture> FPicture;
    bool FTransparent = true;
    TColor FTransparentColor = 16711935;
    int FHour = 0;
    int FMinutes = 0;
    int FSeconds = 0;
};
