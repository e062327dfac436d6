/*
 * Passes each request straight on to Qt's application clipboard and keeps no data of its own. A
 * QGuiApplication must exist before use.
 */
#include "Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString TClipboard::AsText() const
{
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool TClipboard::HasText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Qt may give no data object at all, which counts as no text.
    return data && data->hasText();
}

bool TClipboard::HasImage() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

QImage TClipboard::Image() const
{
    return QGuiApplication::clipboard()->image();
}

void TClipboard::SetImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image);
}

void TClipboard::Clear()
{
    QGuiApplication::clipboard()->clear();
}

TClipboard* Clipboard()
{
    // One shared object, made on the first call; callers must not delete it.
    static TClipboard clipboard;
    return &clipboard;
}
