#pragma once

// The entries of the store's folders as last listed, so that naming a new
// object's file (which looks for an existing file whose name differs only
// in case, as made on Windows) does not list its folder every time.
//
// A folder's listing stays good while the folder's identity and
// modification time are those seen with it: every entry made, renamed or
// removed in the folder, by this program or by any other, changes that time.
// The accessor reports its own writes and deletes, so that they keep the
// listing instead of making it be read again.

#include <QHash>
#include <QString>
#include <QStringList>

class TXMLFolderEntries
{
public:
    // The entry of the folder whose name equals `name` ignoring case (the
    // first in code-unit order of several), empty when there is none or
    // the folder is missing.
    QString FindIgnoringCase(const QString& folder, const QString& name);
    // Whether the listing of the folder is there and current: taken before
    // an own write so that the write can keep it.
    bool IsCurrent(const QString& folder);
    // After an own write or delete of `name` in the folder: with `wasCurrent`
    // the listing takes the change, else it is read again on next use.
    void Added(const QString& folder, const QString& name, bool wasCurrent);
    void Removed(const QString& folder, const QString& name, bool wasCurrent);
    void Clear() { FFolders.clear(); }

private:
    struct TStamp
    {
        bool Exists = false;
        quint64 Device = 0;
        quint64 Inode = 0;
        qint64 Seconds = 0;
        qint64 Nanoseconds = 0;
        bool operator==(const TStamp& other) const = default;
    };
    struct TFolder
    {
        TStamp Stamp;
        // Case-folded name -> the entries of that name.
        QHash<QString, QStringList> Names;
    };
    static TStamp StampOf(const QString& folder);
    static QString KeyOf(const QString& name) { return name.toCaseFolded(); }
    TFolder* Listing(const QString& folder);
    // The folder's listing when it takes an own change (`wasCurrent`); a
    // listing that was not current is dropped, to be read again on next use.
    TFolder* Kept(const QString& folder, bool wasCurrent);

    QHash<QString, TFolder> FFolders;
};
