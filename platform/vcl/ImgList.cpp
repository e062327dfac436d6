/*
 * Draws SVG icons by name and keeps them in image lists. The free functions look a name up in one
 * shared registry, fall back to a drawn badge, and render the result in its own colours or tinted
 * to one. A list holds two parallel sequences, icons and names, where an index means the same
 * image in both, so entries are added and removed in both together before OnChange fires. The SVG
 * list renders through the free functions and draws its icons again from the stored names when
 * Size or FixedColor changes.
 */
#include "ImgList.h"

#include "Reflection.h"
#include "Strings.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Created on the first call, so an icon may be registered even while other static objects are
// still being initialised. Keys are lower case: the functions that use the registry lower the name
// first.
QHash<QString, QByteArray>& IconRegistry()
{
    static QHash<QString, QByteArray> registry;
    return registry;
}

QByteArray BadgeSvg(const QString& name)
{
    // Hashing the lowered name gives "Save" and "save" the same colour. Only the hue varies (0 to
    // 359); saturation and brightness stay fixed.
    const uint hash = qHash(name.toLower());
    const int hue = int(hash % 360);
    const QColor colour = QColor::fromHsv(hue, 160, 150);
    // Escaped because the letter goes into XML: a name starting with "&" would otherwise make the
    // SVG malformed.
    const QString letter = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper().toHtmlEscaped();
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
                          "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" rx=\"4\" fill=\"%1\"/>"
                          "<text x=\"12\" y=\"17\" font-size=\"14\" font-family=\"sans-serif\" font-weight=\"bold\" "
                          "text-anchor=\"middle\" fill=\"#ffffff\">%2</text></svg>")
        .arg(colour.name(), letter)
        .toUtf8();
}

} // namespace

// Registering a name again replaces its artwork. Icons already rendered into a list keep the old
// drawing until that list renders them again.
void RegisterSvgIcon(const QString& name, const QByteArray& svg)
{
    IconRegistry().insert(name.toLower(), svg);
}

bool HasRegisteredSvgIcon(const QString& name)
{
    return IconRegistry().contains(name.toLower());
}

QByteArray SvgIconData(const QString& name)
{
    const auto found = IconRegistry().constFind(name.toLower());
    return found != IconRegistry().constEnd() ? *found : BadgeSvg(name);
}

QImage RenderSvgIcon(const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(SvgIconData(name));
    QPainter painter(&image);
    // Without a target rectangle the drawing fills the whole image, whatever size the SVG itself
    // declares.
    renderer.render(&painter);
    return image;
}

QIcon SvgIcon(const QString& name, int size)
{
    return QIcon(QPixmap::fromImage(RenderSvgIcon(name, size)));
}

QImage RenderSvgIcon(const QString& name, int size, const QColor& colour)
{
    QImage image = RenderSvgIcon(name, size);
    if (!colour.isValid())
        return image;
    QPainter painter(&image);
    // SourceIn paints the fill only as far as the pixel below is covered: a half-transparent edge
    // pixel takes the new colour and stays half transparent, and an empty one stays empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Rebuilt from red, green and blue to drop the colour's own alpha, which would thin out the
    // icon's coverage.
    painter.fillRect(image.rect(), QColor(colour.red(), colour.green(), colour.blue()));
    return image;
}

QIcon SvgIcon(const QString& name, int size, const QColor& colour)
{
    return QIcon(QPixmap::fromImage(RenderSvgIcon(name, size, colour)));
}

// --- TCustomImageList -----------------------------------------------------

const TClassInfo& TCustomImageList::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCustomImageList>("TCustomImageList")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight)
                                     .Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth));
    return info;
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

// Zero and negative sizes are ignored. The stored icons are left as they are; the size takes
// effect when GetImage asks for a pixmap.
void TCustomImageList::SetWidth(int value)
{
    if (value > 0 && value != FWidth) {
        FWidth = value;
        Changed();
    }
}

void TCustomImageList::SetHeight(int value)
{
    if (value > 0 && value != FHeight) {
        FHeight = value;
        Changed();
    }
}

// Names are not checked for duplicates. The returned index is valid until an earlier entry is
// deleted.
int TCustomImageList::Add(const QIcon& icon, const QString& name)
{
    FIcons.append(icon);
    FNames.append(name);
    Changed();
    return int(FIcons.size()) - 1;
}

// Entries after the deleted one move down by one, so indexes held elsewhere may then mean another
// image. Unlike GetIcon, a bad index throws here.
void TCustomImageList::Delete(int index)
{
    if (index < 0 || index >= FIcons.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FIcons.removeAt(index);
    FNames.removeAt(index);
    Changed();
}

void TCustomImageList::Clear()
{
    FIcons.clear();
    FNames.clear();
    Changed();
}

// A bad index, such as the -1 that means no image, gives an empty icon instead of an error.
QIcon TCustomImageList::GetIcon(int index) const
{
    return index >= 0 && index < FIcons.size() ? FIcons[index] : QIcon();
}

QImage TCustomImageList::GetImage(int index) const
{
    return GetIcon(index).pixmap(FWidth, FHeight).toImage();
}

int TCustomImageList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < FNames.size(); ++i)
        if (SameText(FNames[i], name))
            return i;
    return -1;
}

void TCustomImageList::Changed()
{
    if (OnChange)
        OnChange(this);
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TImageList, TCustomImageList)

TImageList::TImageList(TComponent* owner) : TCustomImageList(owner) {}

// --- TSvgIconImageList ----------------------------------------------------

const TClassInfo& TSvgIconImageList::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TSvgIconImageList>("TSvgIconImageList")
                                     .Parent<TCustomImageList>()
                                     .Factory<TComponent*>()
                                     .Property("Size", &TSvgIconImageList::Size, &TSvgIconImageList::SetSize)
                                     .Property("FixedColor", &TSvgIconImageList::FixedColor,
                                               &TSvgIconImageList::SetFixedColor));
    return info;
}

TSvgIconImageList::TSvgIconImageList(TComponent* owner) : TCustomImageList(owner)
{
    SetWidth(24);
    SetHeight(24);
}

// OnChange can fire three times. Going from 24 to 32, it first fires with the width at 32, the
// height at 24 and the old icons, then for the height, and last from RenderAll with the new icons.
// Setting the current size again still redraws them.
void TSvgIconImageList::SetSize(int value)
{
    if (value <= 0)
        return;
    SetWidth(value);
    SetHeight(value);
    RenderAll();
}

void TSvgIconImageList::SetFixedColor(TColor value)
{
    if (value == FFixedColor)
        return;
    FFixedColor = value;
    RenderAll();
}

QIcon TSvgIconImageList::Render(const QString& name) const
{
    // An invalid colour tells SvgIcon to keep the artwork's own colours, so clNone is turned into
    // one.
    return SvgIcon(name, Width(), FFixedColor == clNone ? QColor() : ColorToQColor(FFixedColor));
}

// Replaces the icons in place, so their indexes stay the same, and fires OnChange once at the end.
void TSvgIconImageList::RenderAll()
{
    for (int i = 0; i < FNames.size(); ++i)
        FIcons[i] = Render(FNames[i]);
    Changed();
}

// Adds a further entry even when the name is already in the list; IconIndex is the call that
// reuses one.
int TSvgIconImageList::AddIcon(const QString& name)
{
    return Add(Render(name), name);
}

void TSvgIconImageList::AddIcons(const QStringList& names)
{
    for (const QString& n : names)
        AddIcon(n);
}

// An empty name means no icon and gives -1. For a new name the call changes the list and fires
// OnChange.
int TSvgIconImageList::IconIndex(const QString& name)
{
    if (name.isEmpty())
        return -1;
    const int index = IndexOfName(name);
    return index >= 0 ? index : AddIcon(name);
}
