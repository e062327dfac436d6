/*
 * Text and image access goes through the one shared object that Clipboard() returns.
 */
#pragma once

#include <QImage>
#include <QString>

// The system clipboard.
class TClipboard
{
public:
    QString AsText() const;
    void SetAsText(const QString& text);
    bool HasText() const;
    bool HasImage() const;
    QImage Image() const;
    void SetImage(const QImage& image);
    void Clear();
};

TClipboard* Clipboard();
