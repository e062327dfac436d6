#pragma once

// The binary kinds of simple attribute: their value is a sequence of bytes
// in an in-memory stream. TPersaBlob holds arbitrary data, TPersaMemo long
// text, TPersaGraphic pictures. The text view depends on the Unicode setting
// of the owner's connector (else the default connector's, else off).
//
// A memo outside Unicode mode holds its text as UTF-8 bytes, so that every
// character survives whatever the code page: ASCII texts keep their sizes.

#include "PersaAttribute.h"

#include <QByteArray>

class TStream;
class TMemoryStream;
class TPicture;

class TPersaBlob : public TPersaSimple
{
    TAVORIN_CLASS_INFO

public:
    TPersaBlob(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaBlob() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atBlob; }

    virtual QString GetValue() const;
    virtual void SetValue(const QString& value);

    int Size() const;
    QByteArray Bytes() const;
    void SetBytes(const QByteArray& bytes);
    void Clear();
    int ReadBuffer(void* buffer, int position, int count) { return InternalReadBuffer(buffer, position, count); }
    // Marks the attribute changed when bytes were written; equal bytes write
    // nothing and leave the flag alone.
    int WriteBuffer(const void* buffer, int position, int count);
    // The whole content of `stream` from its start; nothing for nullptr.
    void LoadDataFromStream(TStream* stream);
    // The whole content, at the stream's position; nothing for nullptr.
    void SaveDataToStream(TStream* stream) const;
    // The picture's graphic saved into the stream (emptied first); Clear
    // when the picture holds none.
    void AssignPicture(const TPicture* source);
    // The picture takes a copy of the image the bytes hold, loaded by the
    // graphic class registered for their format; an empty attribute clears
    // the picture's graphic.
    void AssignToPicture(TPicture* dest) const;

    QString GetAsString() const override { return GetValue(); }
    void SetAsString(const QString& value) override { SetValue(value); }
    Variant GetAsVariant() const override { return Variant(GetValue()); }
    void SetAsVariant(const Variant& value) override;
    bool GetIsNull() const override { return Size() == 0; }
    bool GetIsEmpty() const override { return GetValue().isEmpty(); }

    void Assign(const TPersistent* source) override;
    void Initialize() override;
    void Reset() override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

    bool UnicodeMode() const;

protected:
    // A picture gets AssignToPicture.
    void AssignTo(TPersistent* dest) const override;
    virtual int InternalReadBuffer(void* buffer, int position, int count) const;
    virtual int InternalWriteBuffer(const void* buffer, int position, int count);
    // Empties the stream and writes `bytes`; Clear for none.
    void ReplaceBytes(const QByteArray& bytes);
    void ReplaceBytes(const QByteArray& bytes, const QString& validationText);
    TMemoryStream& Stream() const;

private:
    mutable std::unique_ptr<TMemoryStream> FStream;
};

class TPersaMemo : public TPersaBlob
{
    TAVORIN_CLASS_INFO

public:
    using TPersaBlob::TPersaBlob;
    ~TPersaMemo() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atMemo; }
    QString GetValue() const override;
    // Nothing when the text equals the current one.
    void SetValue(const QString& value) override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;
};

class TPersaGraphic : public TPersaBlob
{
    TAVORIN_CLASS_INFO

public:
    using TPersaBlob::TPersaBlob;
    ~TPersaGraphic() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atGraphic; }
};

void RegisterPersaBlobClasses();
