#pragma once

// What one file accessor saw of each object file: the size and a hash of the
// bytes, taken when it last wrote the file and when each object in memory
// was read from it. A store or a delete over a file that no
// longer matches would drop what another session wrote in the meantime.
//
// One file may be read into several objects at different times; each keeps
// the stamp of its own read. A write of this accessor makes the written
// bytes its own: every object's older stamp of that file gives way to it.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>

class TXMLFileStamps
{
public:
    // The object `reader` was read from the file as it is now.
    void Read(const QString& fileName, const void* reader);
    // The object `reader` was read from `bytes`, the file's whole content
    // as that read found it.
    void Read(const QString& fileName, const void* reader, const QByteArray& bytes);
    // This accessor wrote the file as it is now.
    void Wrote(const QString& fileName);
    // This accessor wrote the file and `bytes` are its whole content: the
    // stamp is taken from them, as a read of the file would take it.
    void Wrote(const QString& fileName, const QByteArray& bytes);
    void Forget(const QString& fileName);
    void Clear() { FFiles.clear(); }
    bool Knows(const QString& fileName) const;
    // Whether the file changed since `reader` was read from it or since this
    // accessor last wrote it, whichever the file still matches: false when
    // it matches either, and for a file this accessor never read nor wrote.
    // Deleted, another size or other bytes is a change; a touch that kept
    // the bytes is none. A null reader asks about the last write only.
    bool ChangedSince(const QString& fileName, const void* reader) const;

private:
    struct TStamp
    {
        qint64 Size = -1;
        std::array<quint64, 2> Hash{};
        bool IsSet() const { return Size >= 0; }
        bool SameBytes(const TStamp& other) const { return Size == other.Size && Hash == other.Hash; }
    };
    struct TFile
    {
        TStamp Written;
        QHash<const void*, TStamp> Reads;
    };
    static QString KeyOf(const QString& fileName);
    // False when the file cannot be read.
    static bool StampOf(const QString& fileName, TStamp& stamp);
    static TStamp StampOfBytes(const QByteArray& bytes);
    void NoteRead(const QString& fileName, const void* reader, const TStamp& stamp);
    QHash<QString, TFile> FFiles;
};
