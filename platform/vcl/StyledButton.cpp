/*
 * Builds a push button whose face is either the platform's own drawing or a style sheet with
 * rounded corners, and whose image from an image list may stand on any side of the caption.
 * Setters store their value and then call one of two refreshers: UpdateRendering rebuilds the
 * style sheet, UpdateImage sets the icon, the layout direction and the painter for stacked images.
 * New buttons copy their starting look from one record shared by the whole process, so a change to
 * that record reaches only buttons built afterwards. The image list is not owned; free
 * notifications clear the pointer when the list goes away.
 */
#include "StyledButton.h"

#include "ActnList.h"
#include "ImgList.h"

#include "Reflection.h"

#include <QEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The look given to new buttons. These initializers are also what ResetDefaultRenderingStyle
// restores, since it assigns a freshly built record.
struct TDefaultRendering
{
    TStyledButtonDrawType DrawType = TStyledButtonDrawType::btRect;
    QString Family = QStringLiteral("Classic");
    QString Class = QStringLiteral("Windows");
    QString Appearance = QStringLiteral("Normal");
    int Radius = 0;
    TCursor Cursor = crDefault;
};

// The record is created on first use, so it is ready even when called during static
// initialization. Callers get a reference to the one shared instance and may write through it.
TDefaultRendering& DefaultRendering()
{
    static TDefaultRendering rendering;
    return rendering;
}

// Paints a push button whose image stands above (or below) its caption,
// both centred: the platform's push button places an image only beside its
// text.
class TGlyphStackPainter : public QObject
{
public:
    // The button is the QObject parent, so the painter is destroyed with it and FButton cannot
    // outlive its target. The object name is how UpdateImage finds the painter again.
    TGlyphStackPainter(QPushButton* button, bool above) : QObject(button), FButton(button), FAbove(above)
    {
        setObjectName(Name());
    }
    static QString Name() { return QStringLiteral("glyphStackPainter"); }
    void SetAbove(bool above) { FAbove = above; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Without an icon there is nothing to stack, so the event goes on to the button's normal
        // painting. Returning true after Paint keeps the button from drawing its own face over the
        // result.
        if (watched != FButton || event->type() != QEvent::Paint || FButton->icon().isNull())
            return false;
        Paint();
        return true;
    }

private:
    void Paint()
    {
        QStylePainter painter(FButton);
        QStyleOptionButton option;
        // The option's text and icon stay empty; both are drawn by hand further down, at the
        // stacked positions.
        option.initFrom(FButton);
        option.features = QStyleOptionButton::None;
        if (FButton->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (FButton->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (FButton->isDown() || FButton->isChecked())
            option.state |= QStyle::State_Sunken;
        else if (!FButton->isFlat())
            option.state |= QStyle::State_Raised;
        if (FButton->isChecked())
            option.state |= QStyle::State_On;
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        const QRect contents = FButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, FButton);
        const QSize iconSize = FButton->iconSize();
        const QString text = FButton->text();
        const int textHeight = text.isEmpty() ? 0 : FButton->fontMetrics().height();
        const int gap = text.isEmpty() ? 0 : 2;
        // Centres image, gap and caption as one block. With contents at top 4 and 60 high, an
        // image of 32, a gap of 2 and text of 16, top is 4 + (60 - 32 - 2 - 16) / 2 = 9. Image
        // above: image at 9, text at 43. Image below: text at 9, image at 27.
        const int top = contents.top() + (contents.height() - iconSize.height() - gap - textHeight) / 2;
        const int iconTop = FAbove ? top : top + textHeight + gap;
        const int textTop = FAbove ? top + iconSize.height() + gap : top;
        const QIcon::Mode mode = !FButton->isEnabled() ? QIcon::Disabled : QIcon::Normal;
        const QPixmap pixmap =
            FButton->icon().pixmap(iconSize, mode, FButton->isChecked() ? QIcon::On : QIcon::Off);
        painter.drawPixmap(contents.left() + (contents.width() - iconSize.width()) / 2, iconTop, pixmap);
        if (!text.isEmpty())
            painter.drawItemText(QRect(contents.left(), textTop, contents.width(), textHeight),
                                 Qt::AlignCenter | Qt::TextShowMnemonic, option.palette, FButton->isEnabled(), text,
                                 QPalette::ButtonText);
        if (FButton->hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(FButton);
            focus.rect = FButton->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, FButton);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

    QPushButton* FButton;
    bool FAbove;
};

} // namespace

const TClassInfo& TStyledButton::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TStyledButton>("TStyledButton")
            .Parent<TButton>()
            .Factory<TComponent*>()
            .Property("ImageAlignment", &TStyledButton::ImageAlignment, &TStyledButton::SetImageAlignment)
            .Default(TImageAlignment::iaLeft)
            .Property("ImageIndex", &TStyledButton::ImageIndex, &TStyledButton::SetImageIndex)
            .Default(-1)
            .Property("ImageName", &TStyledButton::ImageName, &TStyledButton::SetImageName)
            .Property("Images", &TStyledButton::Images, &TStyledButton::SetImages)
            .Property("StyleAppearance", &TStyledButton::StyleAppearance, &TStyledButton::SetStyleAppearance)
            .Property("StyleClass", &TStyledButton::StyleClass, &TStyledButton::SetStyleClass)
            .Property("StyleDrawType", &TStyledButton::StyleDrawType, &TStyledButton::SetStyleDrawType)
            .Property("StyleFamily", &TStyledButton::StyleFamily, &TStyledButton::SetStyleFamily)
            .Property("StyleRadius", &TStyledButton::StyleRadius, &TStyledButton::SetStyleRadius));
    return info;
}

TStyledButton::TStyledButton(TComponent* owner)
    : TStyledButton(owner, DefaultRendering().Family, DefaultRendering().Class, DefaultRendering().Appearance)
{
}

// Only family, class and appearance come from the caller; draw type, radius and cursor are still
// taken from the shared defaults.
TStyledButton::TStyledButton(TComponent* owner, const QString& family, const QString& styleClass,
                             const QString& appearance)
    : TButton(owner),
      FFamily(family),
      FClass(styleClass),
      FAppearance(appearance),
      FDrawType(DefaultRendering().DrawType),
      FRadius(DefaultRendering().Radius)
{
    // With crDefault registered, the cursor set up by the base class is left alone.
    if (DefaultRendering().Cursor != crDefault)
        SetCursor(DefaultRendering().Cursor);
    UpdateRendering();
}

TStyledButton::~TStyledButton() = default;

// Buttons that already exist keep the values they copied. A negative radius is stored as 0.
void TStyledButton::RegisterDefaultRenderingStyle(TStyledButtonDrawType drawType, const QString& family,
                                                  const QString& styleClass, const QString& appearance, int radius,
                                                  TCursor cursor)
{
    TDefaultRendering& d = DefaultRendering();
    d.DrawType = drawType;
    d.Family = family;
    d.Class = styleClass;
    d.Appearance = appearance;
    d.Radius = radius < 0 ? 0 : radius;
    d.Cursor = cursor;
}

void TStyledButton::ResetDefaultRenderingStyle()
{
    DefaultRendering() = TDefaultRendering();
}

TStyledButtonDrawType TStyledButton::DefaultDrawType()
{
    return DefaultRendering().DrawType;
}

// The reference points into the shared record, so its text changes with the next registration or
// reset; copy it to keep the value.
const QString& TStyledButton::DefaultFamily()
{
    return DefaultRendering().Family;
}

const QString& TStyledButton::DefaultClass()
{
    return DefaultRendering().Class;
}

const QString& TStyledButton::DefaultAppearance()
{
    return DefaultRendering().Appearance;
}

int TStyledButton::DefaultRadius()
{
    return DefaultRendering().Radius;
}

TCursor TStyledButton::DefaultCursor()
{
    return DefaultRendering().Cursor;
}

void TStyledButton::SetStyleFamily(const QString& value)
{
    FFamily = value;
    UpdateRendering();
}

void TStyledButton::SetStyleClass(const QString& value)
{
    FClass = value;
    UpdateRendering();
}

void TStyledButton::SetStyleAppearance(const QString& value)
{
    FAppearance = value;
    UpdateRendering();
}

void TStyledButton::SetStyleDrawType(TStyledButtonDrawType value)
{
    FDrawType = value;
    UpdateRendering();
}

void TStyledButton::SetStyleRadius(int value)
{
    FRadius = value < 0 ? 0 : value;
    UpdateRendering();
}

// Does nothing while there is no push button widget. The ellipse radius is half the height at the
// time of this call, so a height of 25 gives 12px. A rounded rectangle with radius 0 falls back to
// 3px.
void TStyledButton::UpdateRendering()
{
    QPushButton* button = ButtonWidget();
    if (!button)
        return;
    // An empty style sheet hands the drawing back to the platform style; the radius has no effect
    // here.
    if (FDrawType == TStyledButtonDrawType::btRect) {
        button->setStyleSheet(QString());
        return;
    }
    // The face follows the widget's palette, so styles and colours reach it.
    const QString radius = FDrawType == TStyledButtonDrawType::btEllipse ? QStringLiteral("%1px").arg(Height() / 2)
                           : FDrawType == TStyledButtonDrawType::btRoundRect
                               ? QStringLiteral("%1px").arg(FRadius > 0 ? FRadius : 3)
                               : QStringLiteral("%1px").arg(FRadius);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: %1; background-color: "
                       "palette(button); color: palette(button-text); padding: 1px 6px; }"
                       "QPushButton:hover { background-color: palette(midlight); }"
                       "QPushButton:pressed { background-color: palette(dark); }"
                       "QPushButton:focus, QPushButton:default { border-color: palette(highlight); }"
                       "QPushButton:disabled { color: palette(mid); }")
            .arg(radius));
}

// The old list must be released before the pointer is overwritten, and the new one asked to
// announce its destruction, because Notification relies on that to clear FImages.
void TStyledButton::SetImages(TCustomImageList* value)
{
    if (FImages == value)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages)
        FImages->FreeNotification(this);
    UpdateImage();
}

// Any value is accepted. One outside the list just shows no image, and it is kept, so the image
// can appear once a list that contains it is assigned.
void TStyledButton::SetImageIndex(int value)
{
    FImageIndex = value;
    UpdateImage();
}

void TStyledButton::SetImageName(const QString& value)
{
    FImageName = value;
    if (FImages && !value.isEmpty()) {
        // A name the list does not know leaves the previous index in place.
        const int index = FImages->IndexOfName(value);
        if (index >= 0)
            FImageIndex = index;
    }
    UpdateImage();
}

void TStyledButton::SetImageAlignment(TImageAlignment value)
{
    FImageAlignment = value;
    UpdateImage();
}

// Qt puts a button's icon on the leading side, so the direction decides where the image stands.
// Right alignment and mirroring cancel out: iaRight gives right-to-left on a normal button but
// left-to-right on a mirrored one, while iaLeft gives the reverse.
Qt::LayoutDirection TStyledButton::BiDiLayoutDirection() const
{
    return (FImageAlignment == TImageAlignment::iaRight) != UseRightToLeftAlignment() ? Qt::RightToLeft
                                                                                       : Qt::LeftToRight;
}

// Brings the widget in line with the image fields and can be called repeatedly: at most one stack
// painter exists per button, and it is created, adjusted or removed as the alignment requires.
void TStyledButton::UpdateImage()
{
    QPushButton* button = ButtonWidget();
    if (!button)
        return;
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->Count()) {
        button->setIcon(FImages->GetIcon(FImageIndex));
        button->setIconSize(QSize(FImages->Width(), FImages->Height()));
    } else {
        button->setIcon(QIcon());
    }
    // BiDiLayoutDirection depends on the image alignment, so the mode is applied again after a
    // change.
    ApplyBiDiMode();
    // An image above or below the caption is painted by a painter of its own.
    const bool stacked =
        FImageAlignment == TImageAlignment::iaTop || FImageAlignment == TImageAlignment::iaBottom;
    // The painter class has no Q_OBJECT macro, so the search goes by name for a plain QObject. The
    // cast holds because the name is used for this class alone.
    auto* painter = static_cast<TGlyphStackPainter*>(
        button->findChild<QObject*>(TGlyphStackPainter::Name(), Qt::FindDirectChildrenOnly));
    if (stacked && !painter) {
        painter = new TGlyphStackPainter(button, FImageAlignment == TImageAlignment::iaTop);
        button->installEventFilter(painter);
    } else if (stacked) {
        painter->SetAbove(FImageAlignment == TImageAlignment::iaTop);
    } else if (painter) {
        button->removeEventFilter(painter);
        delete painter;
    }
    // Switching between top and bottom changes only the painter's flag, which the widget does not
    // notice, so a repaint is requested here.
    button->update();
}

void TStyledButton::Notification(TComponent* component, TOperation operation)
{
    TButton::Notification(component, operation);
    // The pointer is cleared before UpdateImage runs, so the list being removed is not asked for
    // its count or icon. SetImages(nullptr) would instead call back into that list.
    if (operation == TOperation::opRemove && component == FImages) {
        FImages = nullptr;
        UpdateImage();
    }
}

void TStyledButton::ActionChange(TCustomAction* action)
{
    TButton::ActionChange(action);
    // An action's image list is adopted only while the button has none, so a list assigned earlier
    // wins. An action with a negative image index, or whose action list has no images, changes
    // nothing here.
    if (action && action->ImageIndex() >= 0 && !FImages && action->ActionList() && action->ActionList()->Images()) {
        SetImages(action->ActionList()->Images());
        SetImageIndex(action->ImageIndex());
    }
}
