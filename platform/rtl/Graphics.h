#pragma once

// Pictures and the graphic classes that hold them. A graphic keeps the
// encoded bytes of one image as it was read (a bitmap file, a PNG, a JPEG, a
// GIF, a metafile or an icon) together with the size its header gives; it
// writes those bytes back unchanged. Drawing is left to the user-interface
// layer, which decodes the bytes where it needs pixels.

#include "Exceptions.h"
#include "Persistent.h"

#include <QByteArray>

#include <functional>

class TStream;

// Raised when a stream holds no valid image of the graphic's format.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
};

class TGraphic : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;
    ~TGraphic() override;

    // True while the graphic holds no image.
    bool Empty() const { return FData.isEmpty(); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The encoded image, as read.
    const QByteArray& Data() const { return FData; }

    // Reads one image of this graphic's format from the stream's position and
    // leaves the stream after it. Data that is no such image raises
    // EInvalidGraphic; the graphic and the stream position stay as they were.
    void LoadFromStream(TStream* stream);
    // Writes the image at the stream's position; nothing when empty.
    void SaveToStream(TStream* stream) const;
    // Drops the image.
    void Clear();

    // nil clears; a graphic of the same class is copied; anything else is
    // the cannot-assign error.
    void Assign(const TPersistent* source) override;
    bool Equals(const TGraphic* other) const;

    std::function<void(TObject*)> OnChange;

protected:
    // The number of bytes of `data` (from its start) that make up one image,
    // with the image's size; 0 when `data` holds no valid image.
    virtual int64_t ImageExtent(const QByteArray& data, int& width, int& height) const = 0;
    // The error text for data of the wrong kind.
    virtual QString InvalidMessage() const = 0;
    void Changed();

private:
    QByteArray FData;
    int FWidth = 0;
    int FHeight = 0;
};

// A bitmap file: header, optional palette and pixels.
class TBitmap : public TGraphic
{
    TAVORIN_CLASS_INFO

public:
    ~TBitmap() override;

protected:
    int64_t ImageExtent(const QByteArray& data, int& width, int& height) const override;
    QString InvalidMessage() const override;
};

class TPngImage : public TGraphic
{
    TAVORIN_CLASS_INFO

public:
    ~TPngImage() override;

protected:
    int64_t ImageExtent(const QByteArray& data, int& width, int& height) const override;
    QString InvalidMessage() const override;
};

class TJPEGImage : public TGraphic
{
    TAVORIN_CLASS_INFO

public:
    ~TJPEGImage() override;

protected:
    int64_t ImageExtent(const QByteArray& data, int& width, int& height) const override;
    QString InvalidMessage() const override;
};

class TGIFImage : public TGraphic
{
    TAVORIN_CLASS_INFO

public:
    ~TGIFImage() override;

protected:
    int64_t ImageExtent(const QByteArray& data, int& width, int& height) const override;
    QString InvalidMessage() const override;
};

// An enhanced metafile, or a placeable or plain Windows metafile.
class TMetafile : public TGraphic
{
    TAVORIN_CLASS_INFO

public:
    ~TMetafile() override;

protected:
    int64_t ImageExtent(const QByteArray& data, int& width, int& height) const override;
    QString InvalidMessage() const override;
};

class TIcon : public TGraphic
{
    TAVORIN_CLASS_INFO

public:
    ~TIcon() override;

protected:
    int64_t ImageExtent(const QByteArray& data, int& width, int& height) const override;
    QString InvalidMessage() const override;
};

// Holds at most one graphic of any graphic class, always its own copy.
class TPicture : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    ~TPicture() override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes a copy of `graphic` (an instance of its class); nil frees the
    // current graphic.
    void SetGraphic(const TGraphic* graphic);
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // nil frees the graphic; a picture's graphic or a graphic is copied.
    void Assign(const TPersistent* source) override;

    std::function<void(TObject*)> OnChange;

private:
    void Changed();

    std::unique_ptr<TGraphic> FGraphic;
};
