#pragma once

#include "Colors.h"
#include "Controls.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// SVG icons by name: registered artwork, or a drawn badge (a rounded square
// with the name's first letter, coloured by the name) for a name without any.
void RegisterSvgIcon(const QString& name, const QByteArray& svg);
bool HasRegisteredSvgIcon(const QString& name);
QByteArray SvgIconData(const QString& name);
// The icon rendered at `size` pixels.
QIcon SvgIcon(const QString& name, int size = 24);
QImage RenderSvgIcon(const QString& name, int size);
// The icon as a glyph in one colour: every drawn pixel takes `colour`,
// keeping its coverage (an invalid colour keeps the artwork's own colours).
QImage RenderSvgIcon(const QString& name, int size, const QColor& colour);
QIcon SvgIcon(const QString& name, int size, const QColor& colour);

// A list of equally sized images, addressed by index or by name.
class TCustomImageList : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;

    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    int Count() const { return int(FIcons.size()); }

    int Add(const QIcon& icon, const QString& name = QString());
    void Delete(int index);
    void Clear();
    QIcon GetIcon(int index) const;
    QImage GetImage(int index) const;
    const QString& Names(int index) const { return FNames.at(index); }
    // -1 for a name the list does not hold (ASCII case ignored); the first
    // image of a repeated name.
    int IndexOfName(const QString& name) const;

    TNotifyEvent OnChange;

protected:
    void Changed();
    QList<QIcon> FIcons;
    QStringList FNames;

private:
    int FWidth = 16;
    int FHeight = 16;
};

class TImageList : public TCustomImageList
{
    TAVORIN_CLASS_INFO

public:
    explicit TImageList(TComponent* owner);
};

// An image list of SVG icons, drawn at Size (width and height) pixels.
class TSvgIconImageList : public TCustomImageList
{
    TAVORIN_CLASS_INFO

public:
    explicit TSvgIconImageList(TComponent* owner);
    int Size() const { return Width(); }
    void SetSize(int value);
    // Adds the icon of that name; returns its index.
    int AddIcon(const QString& name);
    void AddIcons(const QStringList& names);
    // The index of the icon of that name, added first when the list lacks it.
    int IconIndex(const QString& name);
    // clNone (the default): each icon in its own colours; any other colour:
    // every icon drawn as a glyph in that colour.
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);

private:
    QIcon Render(const QString& name) const;
    void RenderAll();

    TColor FFixedColor = clNone;
};
