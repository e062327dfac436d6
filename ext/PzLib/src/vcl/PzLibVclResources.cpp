/*
 * Links in the embedded artwork and decodes one resource into an image, drawing SVG itself and
 * leaving the other formats to QImage.
 */
#include "PzLibVclResources.h"

#include "Streams.h"

#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE declares an external function and therefore must be used outside a namespace.
static void InitResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(PzLibVcl);
}

void InitPzLibVclResources()
{
    // A static local is initialised once, so repeated calls cost nothing.
    static const bool done = (InitResourcesOutsideNamespace(), true);
    Q_UNUSED(done);
}

QImage LoadBitmapResource(const QString& name)
{
    InitPzLibVclResources();
    TResourceStream stream(name);
    QByteArray bytes(int(stream.Size()), Qt::Uninitialized);
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), bytes.size());
    // Leading blanks are trimmed before the text marks of an SVG are sought.
    const QByteArray head = bytes.left(64).trimmed();
    if (head.startsWith("<svg") || head.startsWith("<?xml")) {
        QSvgRenderer renderer(bytes);
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    return QImage::fromData(bytes);
}
