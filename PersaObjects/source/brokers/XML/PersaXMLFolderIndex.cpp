/*
 * Answers name lookups that ignore case from cached folder listings, each kept with the stamp of
 * its folder. A lookup goes through Listing, which reads the folder again only when the stamp
 * differs. An own write takes three steps: IsCurrent, then the change on disk, then Added or
 * Removed with that answer. Asked after the change, IsCurrent would find the folder's time moved
 * and the listing would be dropped.
 */
#include "PersaXMLFolderIndex.h"

#include "Strings.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

TXMLFolderEntries::TStamp TXMLFolderEntries::StampOf(const QString& folder)
{
    TStamp stamp;
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        stamp.Exists = true;
        stamp.Device = quint64(info.st_dev);
        stamp.Inode = quint64(info.st_ino);
        stamp.Seconds = qint64(info.st_mtim.tv_sec);
        stamp.Nanoseconds = qint64(info.st_mtim.tv_nsec);
    }
    return stamp;
}

TXMLFolderEntries::TFolder* TXMLFolderEntries::Listing(const QString& folder)
{
    // The time is taken before the listing: a change while listing makes
    // the next use list again.
    const TStamp stamp = StampOf(folder);
    auto found = FFolders.find(folder);
    if (found != FFolders.end() && found->Stamp == stamp)
        return &*found;
    if (!stamp.Exists) {
        FFolders.remove(folder);
        return nullptr;
    }
    TFolder listing;
    listing.Stamp = stamp;
    if (DIR* handle = opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* item = readdir(handle)) {
            const QString entry = QFile::decodeName(item->d_name);
            if (entry != QLatin1String(".") && entry != QLatin1String(".."))
                listing.Names[KeyOf(entry)].append(entry);
        }
        closedir(handle);
    }
    // The pointer leads into FFolders, so it is good only until that hash next changes.
    return &*FFolders.insert(folder, std::move(listing));
}

QString TXMLFolderEntries::FindIgnoringCase(const QString& folder, const QString& name)
{
    const TFolder* listing = Listing(folder);
    if (!listing)
        return QString();
    const auto names = listing->Names.constFind(KeyOf(name));
    if (names == listing->Names.constEnd())
        return QString();
    // Names that differ only in case share one key. With "Rossi.xml" and "ROSSI.xml" both present
    // the second wins, as "O" (79) comes before "o" (111), whatever order the folder was read in.
    // The size test drops an entry that has the same folded key but another length.
    QString found;
    for (const QString& entry : *names)
        if (entry.size() == name.size() && entry.compare(name, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || CompareStr(entry, found) < 0))
            found = entry;
    return found;
}

bool TXMLFolderEntries::IsCurrent(const QString& folder)
{
    const auto found = FFolders.constFind(folder);
    return found != FFolders.constEnd() && found->Stamp == StampOf(folder);
}

TXMLFolderEntries::TFolder* TXMLFolderEntries::Kept(const QString& folder, bool wasCurrent)
{
    auto found = FFolders.find(folder);
    if (found == FFolders.end())
        return nullptr;
    // A listing that was already out of date must not take a new stamp: the entries it lacks would
    // then stay hidden until the folder changed again.
    if (!wasCurrent) {
        FFolders.erase(found);
        return nullptr;
    }
    return &found.value();
}

void TXMLFolderEntries::Added(const QString& folder, const QString& name, bool wasCurrent)
{
    TFolder* found = Kept(folder, wasCurrent);
    if (!found)
        return;
    QStringList& names = found->Names[KeyOf(name)];
    // Writing over an existing file makes no new entry, so a name already listed is not added
    // twice.
    if (!names.contains(name))
        names.append(name);
    // The new entry moved the folder's time; with the old stamp the next lookup would list the
    // folder again.
    found->Stamp = StampOf(folder);
}

void TXMLFolderEntries::Removed(const QString& folder, const QString& name, bool wasCurrent)
{
    TFolder* found = Kept(folder, wasCurrent);
    if (!found)
        return;
    const QString key = KeyOf(name);
    auto names = found->Names.find(key);
    if (names != found->Names.end()) {
        // Only this exact spelling goes; entries that differ in case stay under the key.
        names->removeAll(name);
        if (names->isEmpty())
            found->Names.erase(names);
    }
    found->Stamp = StampOf(folder);
}
