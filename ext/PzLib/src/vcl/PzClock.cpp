/*
 * Keeps a time of day and draws it as a face picture with three hands on a control of fixed size.
 * Times enter through UpdateClock, directly or by way of the hour, minute and second setters.
 * Painting asks RenderClock for a fresh image, in which the time becomes angles and the hand
 * objects turn the angles into end points around the cached centre. A change to a hand's look goes
 * back to the clock through the parent pointer and ends in a repaint.
 */
#include "PzClock.h"

#include "PzLibVclResources.h"

#include "Canvas.h"
#include "DateUtils.h"
#include "Graphics.h"
#include "Reflection.h"
#include "Streams.h"

#include <QBuffer>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace {

// The clock face of a new clock, as a bitmap.
std::unique_ptr<TPicture> SampleClockPicture()
{
    // The resource image is encoded as BMP in memory and read back by a TBitmap, so a new clock
    // starts with a bitmap graphic, the kind SetTransparent tests for.
    auto picture = std::make_unique<TPicture>();
    QImage face = LoadBitmapResource(QStringLiteral("SAMPLECLOCK")).convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "BMP");
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end, so the stream is rewound before the bitmap reads it.
    stream.SetPosition(0);
    TBitmap bitmap;
    bitmap.LoadFromStream(&stream);
    picture->SetGraphic(&bitmap);
    return picture;
}

} // namespace

// --- TClockIndicator --------------------------------------------------------

const TClassInfo& TClockIndicator::ClassInfo()
{
    using C = TClockIndicator;
    static const TClassInfo info(TClassInfoBuilder<C>("TClockIndicator")
                                     .Parent<TPersistent>()
                                     .Property("BackOffset", &C::BackOffset, &C::SetBackOffset)
                                     .Default(10)
                                     .Property("Color", &C::Color, &C::SetColor)
                                     .Default(255)
                                     .Property("Radius", &C::Radius, &C::SetRadius)
                                     .Default(90)
                                     .Property("Width", &C::Width, &C::SetWidth)
                                     .Default(4)
                                     .Property("Visible", &C::Visible, &C::SetVisible)
                                     .Default(true));
    return info;
}

TClockIndicator::TClockIndicator(TPzClock* parent) : FParent(parent) {}

// An indicator made without a parent only stores its values.
void TClockIndicator::Changed()
{
    if (FParent)
        FParent->Invalidate();
}

void TClockIndicator::SetBackOffset(int value)
{
    if (value != FBackOffset) {
        FBackOffset = value;
        Changed();
    }
}

void TClockIndicator::SetColor(TColor value)
{
    if (value != FColor) {
        FColor = value;
        Changed();
    }
}

void TClockIndicator::SetRadius(int value)
{
    if (value != FRadius) {
        FRadius = value;
        Changed();
    }
}

void TClockIndicator::SetWidth(int value)
{
    if (value != FWidth) {
        FWidth = value;
        Changed();
    }
}

void TClockIndicator::SetVisible(bool value)
{
    if (value != FVisible) {
        FVisible = value;
        Changed();
    }
}

// The tail lies opposite the tip, so the offsets are subtracted. Adding three quarters of a turn
// moves angle 0 from the x axis to twelve o'clock, and since y grows downwards a growing angle
// runs clockwise. At 3:30 the hour hand's angle is 105 degrees, so a is 375, the same direction as
// 15; with centre 50,50 and offset 6 the tail ends at 44,48.
QPoint TClockIndicator::TailPoint(QPoint centre, double angle) const
{
    const double a = angle + 3 * std::numbers::pi / 2;
    return QPoint(centre.x() - int(std::lround(FBackOffset * std::cos(a))),
                  centre.y() - int(std::lround(FBackOffset * std::sin(a))));
}

// Works as TailPoint does but adds the offsets. For the same 105 degrees and radius 28 they round
// to 27 and 7, so the tip is at 77,57.
QPoint TClockIndicator::TipPoint(QPoint centre, double angle) const
{
    const double a = angle + 3 * std::numbers::pi / 2;
    return QPoint(centre.x() + int(std::lround(FRadius * std::cos(a))),
                  centre.y() + int(std::lround(FRadius * std::sin(a))));
}

// --- TPzClock ---------------------------------------------------------------

const TClassInfo& TPzClock::ClassInfo()
{
    using C = TPzClock;
    static const TClassInfo info(TClassInfoBuilder<C>("TPzClock")
                                     .Parent<TCustomControl>()
                                     .Factory<TComponent*>()
                                     .Property("HoursIndicator", &C::HoursIndicator)
                                     .Property("MinutesIndicator", &C::MinutesIndicator)
                                     .Property("SecondsIndicator", &C::SecondsIndicator)
                                     .Property("Transparent", &C::Transparent, &C::SetTransparent)
                                     .Default(true)
                                     .Property("TransparentColor", &C::TransparentColor, &C::SetTransparentColor)
                                     .Default(16711935)
                                     .Property("Hour", &C::Hour, &C::SetHour)
                                     .Property("Minutes", &C::Minutes, &C::SetMinutes)
                                     .Property("Seconds", &C::Seconds, &C::SetSeconds)
                                     .Property("OnTimeChanged", &C::OnTimeChanged, &C::OnTimeChanged));
    return info;
}

TPzClock::TPzClock(TComponent* owner)
    : TCustomControl(owner), FHoursIndicator(std::make_unique<TClockIndicator>(this)),
      FMinutesIndicator(std::make_unique<TClockIndicator>(this)),
      FSecondsIndicator(std::make_unique<TClockIndicator>(this)), FPicture(SampleClockPicture())
{
    // RenderClock fills an image of the control's full size, so Qt need not erase the background
    // before painting.
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
    SetBounds(0, 0, 100, 100);
    FSecondsIndicator->SetBackOffset(10);
    FSecondsIndicator->SetColor(clRed);
    FSecondsIndicator->SetRadius(40);
    FSecondsIndicator->SetWidth(2);
    FMinutesIndicator->SetBackOffset(6);
    FMinutesIndicator->SetColor(clGray);
    // Integer arithmetic gives radius 36 for the minute hand and 28 for the hour hand, against 40
    // for the second hand.
    FMinutesIndicator->SetRadius(40 * 90 / 100);
    FMinutesIndicator->SetWidth(4);
    FHoursIndicator->SetBackOffset(6);
    FHoursIndicator->SetColor(clBlack);
    FHoursIndicator->SetRadius(40 * 70 / 100);
    FHoursIndicator->SetWidth(4);
    FTransparent = true;
    FTransparentColor = 16711935;
}

TPzClock::~TPzClock() = default;

void TPzClock::SetPicture(const TPicture* value)
{
    const bool bitmap = value && dynamic_cast<const TBitmap*>(value->Graphic());
    // A bitmap assigned later does not turn transparency on again; that takes a call of
    // SetTransparent.
    if (FTransparent && !bitmap)
        FTransparent = false;
    FPicture->Assign(value);
    CalcCentre();
    Invalidate();
}

void TPzClock::SetTransparent(bool value)
{
    if (value == FTransparent || !dynamic_cast<const TBitmap*>(FPicture->Graphic()))
        return;
    FTransparent = value;
    Invalidate();
}

void TPzClock::SetTransparentColor(TColor value)
{
    if (value == FTransparentColor)
        return;
    FTransparentColor = value;
    Invalidate();
}

// The fields hold the new time before the handler runs, so it can read them from the clock. The
// event fires even when the time is the same as before.
void TPzClock::UpdateClock(TDateTime clockTime)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(clockTime, h, n, s, ms);
    FHour = h;
    FMinutes = n;
    FSeconds = s;
    Invalidate();
    if (OnTimeChanged)
        OnTimeChanged(this);
}

// Builds a whole time from the new hour and the stored minutes and seconds: setting 9 at 3:30:15
// gives 9:30:15, which passes through UpdateClock with its repaint and event.
void TPzClock::SetHour(int value)
{
    UpdateClock(EncodeTime(value, FMinutes, FSeconds, 0));
}

void TPzClock::SetMinutes(int value)
{
    UpdateClock(EncodeTime(FHour, value, FSeconds, 0));
}

void TPzClock::SetSeconds(int value)
{
    UpdateClock(EncodeTime(FHour, FMinutes, value, 0));
}

double TPzClock::HoursAngle() const
{
    return (FHour + FMinutes / 60.0) * 2 * std::numbers::pi / 12;
}

double TPzClock::MinutesAngle() const
{
    return FMinutes * 2 * std::numbers::pi / 60;
}

double TPzClock::SecondsAngle() const
{
    return FSeconds * 2 * std::numbers::pi / 60;
}

// The width and height arguments are ignored. The centre depends on the size, so it is computed
// again after the base call and before the repaint.
void TPzClock::SetBounds(int left, int top, int, int)
{
    TCustomControl::SetBounds(left, top, 100, 100);
    CalcCentre();
    Invalidate();
}

void TPzClock::SetVisible(bool value)
{
    TCustomControl::SetVisible(value);
    Invalidate();
}

void TPzClock::Loaded()
{
    TCustomControl::Loaded();
    CalcCentre();
}

void TPzClock::CalcCentre()
{
    FCenterX = Width() / 2;
    FCenterY = Height() / 2;
}

// Draws from back to front: background colour, face, then the hour, minute and second hands, so
// the second hand lies on top.
QImage TPzClock::RenderClock() const
{
    QImage buffer(Width(), Height(), QImage::Format_RGB32);
    buffer.fill(ColorToQColor(Color()));
    QPainter painter(&buffer);
    if (const TGraphic* graphic = FPicture->Graphic(); graphic && !graphic->Empty()) {
        QImage face = QImage::fromData(graphic->Data());
        if (FTransparent) {
            // Pixels of the transparent colour show the control's colour.
            face = face.convertToFormat(QImage::Format_ARGB32);
            // The alpha byte is masked out on both sides, so only red, green and blue are
            // compared. A match becomes 0, which is fully transparent in the ARGB format chosen
            // above.
            const QRgb key = ColorToQColor(FTransparentColor).rgb();
            for (int y = 0; y < face.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
                for (int x = 0; x < face.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                        line[x] = 0;
            }
        }
        painter.drawImage(0, 0, face);
    }
    const QPoint centre(FCenterX, FCenterY);
    auto drawHand = [&](const TClockIndicator* hand, double angle) {
        if (!hand->Visible())
            return;
        QPen pen(ColorToQColor(hand->Color()));
        pen.setWidth(hand->Width());
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(centre, hand->TailPoint(centre, angle));
        painter.drawLine(centre, hand->TipPoint(centre, angle));
    };
    drawHand(FHoursIndicator.get(), HoursAngle());
    drawHand(FMinutesIndicator.get(), MinutesAngle());
    drawHand(FSecondsIndicator.get(), SecondsAngle());
    return buffer;
}

void TPzClock::Paint(TCanvas* canvas)
{
    canvas->Draw(0, 0, RenderClock());
}

// A left press that is released outside the client rectangle gives no click here.
void TPzClock::MouseUp(TMouseButton button, const TShiftState& shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == TMouseButton::mbLeft && ClientRect().contains(x, y))
        Click();
}
