/*
 * Reads and writes object files whose class names carry one prefix in memory and another on disk,
 * and finds them in folders chosen by a callback or registered as extra. A load decodes the bytes,
 * maps the text to the memory names and fills the object; a save writes the object to a buffer,
 * maps it the other way and stores the bytes. MapFileText and MapMemoryText must stay mirror
 * images, or saved files would not load again.
 */
#include "PzPersaXML.h"

#include "CodePage1252.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "Streams.h"
#include "Reflection.h"
#include "StringList.h"

#include <QIODevice>
#include <QRegularExpression>
#include "PzMultiLanguage.h"

namespace PzPersaXMLMessages {

// The first placeholder takes the file name, the second the text of the error; both languages must
// keep that order.
QString ERR_CARICAMENTO_FILE()
{
    return GetMsgMultiLanguage(QStringLiteral("PzPersaXML"), QStringLiteral("ERR_CARICAMENTO_FILE"),
                               QStringLiteral("Errore nel caricamento del file \"%s\": %s"),
                               QStringLiteral("Error loading the file \"%s\": %s"));
}

} // namespace PzPersaXMLMessages


namespace {

QString withDelimiter(const QString& folder)
{
    return IncludeTrailingPathDelimiter(NormalizePathDelimiters(folder));
}

} // namespace

const TClassInfo& TPzXMLFilesAccessor::ClassInfo()
{
    using C = TPzXMLFilesAccessor;
    static const TClassInfo info(TClassInfoBuilder<C>("TPzXMLFilesAccessor")
                                     .Parent<TXMLFilesAccessor>()
                                     .Factory<TComponent*>()
                                     .Property("OriginClassNamePrefix", &C::OriginClassNamePrefix,
                                               &C::SetOriginClassNamePrefix)
                                     .Property("ClassNamePrefix", &C::ClassNamePrefix, &C::SetClassNamePrefix));
    return info;
}

TPzXMLFilesAccessor::TPzXMLFilesAccessor(TComponent* owner)
    : TXMLFilesAccessor(owner), FExtraFolderList(std::make_unique<TStringList>())
{
}

TPzXMLFilesAccessor::~TPzXMLFilesAccessor() = default;

// Replaces the whole list, folders added by RegisterExtraFolder included. Entries are taken as
// given and get their normal form only in LoadFileList.
void TPzXMLFilesAccessor::SetClassFolderList(const TStrings* value)
{
    FExtraFolderList->Assign(value);
}

void TPzXMLFilesAccessor::RegisterExtraFolder(const QString& folder)
{
    // Stored in normal form, so a folder given with and without its trailing delimiter counts as
    // one; UnregisterExtraFolder has to look it up in the same form.
    const QString entry = withDelimiter(folder);
    for (int i = 0; i < FExtraFolderList->Count(); ++i)
        if (SameText(FExtraFolderList->Strings(i), entry))
            return;
    FExtraFolderList->Add(entry);
}

void TPzXMLFilesAccessor::UnregisterExtraFolder(const QString& folder)
{
    const int index = FExtraFolderList->IndexOf(withDelimiter(folder));
    if (index >= 0)
        FExtraFolderList->Delete(index);
}

// Both prefixes are needed: each string starts with the empty one, so with only one set, names
// would gain or lose a prefix they should keep.
bool TPzXMLFilesAccessor::MapsClassNames() const
{
    return !FOriginClassNamePrefix.isEmpty() && !FClassNamePrefix.isEmpty();
}

// With origin prefix "TA" and file prefix "TB", "TAItem" becomes "TBItem": mid(2) leaves "Item". A
// name without the origin prefix passes unchanged.
QString TPzXMLFilesAccessor::FileClassName(const QString& className) const
{
    if (MapsClassNames() && className.startsWith(FOriginClassNamePrefix))
        return FClassNamePrefix + className.mid(FOriginClassNamePrefix.size());
    return className;
}

QString TPzXMLFilesAccessor::MemoryClassName(const QString& className) const
{
    if (MapsClassNames() && className.startsWith(FClassNamePrefix))
        return FOriginClassNamePrefix + className.mid(FClassNamePrefix.size());
    return className;
}

QString TPzXMLFilesAccessor::MapFileText(const QString& text) const
{
    if (!MapsClassNames())
        return text;
    // Element names only: "<" or "</" directly followed by the prefix.
    const QRegularExpression element(QStringLiteral("<(/?)") + QRegularExpression::escape(FClassNamePrefix));
    // The group keeps the optional slash and \1 puts it back: with "TB" on disk and "TA" in
    // memory, "</TBItem>" becomes "</TAItem>", while a "TBItem" in text content stays.
    QString result = text;
    result.replace(element, QStringLiteral("<\\1") + FOriginClassNamePrefix);
    return result;
}

QByteArray TPzXMLFilesAccessor::MapMemoryText(const QByteArray& text) const
{
    if (!MapsClassNames())
        return text;
    // Markup characters never occur raw in text content or attribute
    // values, so "<" and "</" start element names only; the prefixes are
    // ASCII, the same bytes in every encoding the writer uses.
    const QByteArray origin = FOriginClassNamePrefix.toUtf8();
    const QByteArray target = FClassNamePrefix.toUtf8();
    QByteArray result = text;
    // Neither replacement can touch the other's matches, as the slash stands between "<" and the
    // prefix in an end tag.
    result.replace("</" + origin, "</" + target);
    result.replace("<" + origin, "<" + target);
    return result;
}

QString TPzXMLFilesAccessor::GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                               const QString& objectId)
{
    // The id is checked before the callback runs and before a folder is made for it.
    PersaXMLCheckObjectId(objectId);
    const QString root = CheckedRootFolder();
    // The callback may leave this untouched, and the given storage name then holds.
    QString storage = storageName;
    if (XMLStorageInfo) {
        XMLStorageInfo(objectClassName, objectId, storage);
        // The answer comes from the modules' files, which may have been
        // written on Windows.
        storage = NormalizePathDelimiters(storage);
        // Made on lookup so that a new file lands where the callback says;
        // a folder that cannot be made fails the write that needs it (with
        // its name), never a read of a dictionary that cannot be written.
        if (!FFoldersMade.contains(root + storage)) {
            try {
                // The folder is remembered only after both calls succeed; after a failure the next
                // lookup tries again.
                PersaXMLEnsureFolder(root);
                PersaXMLEnsureFolder(root + storage);
                FFoldersMade.insert(root + storage);
            } catch (const EInOutError&) {
            }
        }
    }
    // The callback was asked with the class name used in memory; the file name takes the one used
    // on disk.
    return TXMLFilesAccessor::GetObjectFileName(storage, FileClassName(objectClassName), objectId);
}

bool TPzXMLFilesAccessor::LoadObjectFromFile(TPersaObject* object, const QString& objectId, const QString& fileName)
{
    if (!FileExists(fileName))
        return false;
    // A custom load that takes the object ends here, so its file is neither decoded nor mapped by
    // this class.
    if (CustomLoad(object, objectId, fileName))
        return true;
    QString text;
    try {
        // The byte-order mark decides; without one the declared encoding,
        // and UTF-8 when the bytes are valid UTF-8, else Windows-1252.
        text = PersaXMLDecodeFileText(LoadObjectBytes(fileName));
    } catch (const Exception& e) {
        throw EInOutError(Format(PzPersaXMLMessages::ERR_CARICAMENTO_FILE(), {fileName, e.Message()}));
    }
    // Outside the try block, so an error in reading the XML goes up as it is; only failures to
    // fetch or decode the bytes get the message with the file name.
    ReadObjectFromText(object, MapFileText(text), fileName);
    return true;
}

bool TPzXMLFilesAccessor::SaveObjectToFile(TPersaObject* object, const QString& fileName)
{
    // A custom save handler goes through the base class, and what it writes is not mapped here.
    if (!MapsClassNames() || OnCustomSaveToXMLFile)
        return TXMLFilesAccessor::SaveObjectToFile(object, fileName);
    // The whole object is buffered before mapping, as a tag cut between two pieces would be
    // missed.
    TBytesStream buffer;
    PersaWriteObject(&buffer, TPersaStreamFormat::sfXML, object);
    SaveObjectBytes(fileName, MapMemoryText(buffer.Bytes()));
    return true;
}

void TPzXMLFilesAccessor::LoadFileList(TStringList* fileList, const TStrings* storageNames,
                                       const QString& filterWildCard)
{
    TXMLFilesAccessor::LoadFileList(fileList, storageNames, filterWildCard);
    const QString root = CheckedRootFolder();
    for (int i = 0; i < FExtraFolderList->Count(); ++i) {
        const QString entry = FExtraFolderList->Strings(i);
        // An entry may be "name=folder" or a plain folder: "docs=extra" and "extra" both give
        // "extra/". Only the first "=" splits.
        const int equals = entry.indexOf(QLatin1Char('='));
        const QString folder = withDelimiter(equals < 0 ? entry : entry.mid(equals + 1));
        // Every storage name is looked for under every extra folder: two folders and three names
        // make six scans, added after what the base class listed.
        for (int j = 0; j < storageNames->Count(); ++j)
            AppendFolderEntries(fileList, root + folder + storageNames->Strings(j), filterWildCard);
    }
}

bool TPzXMLFilesAccessor::KeepsListedObject(const QString& className, const QString& objectId, QString& keptAs)
{
    // Without the callback, or for a class without metadata, the object is kept and keptAs stays
    // as the caller set it.
    if (!XMLStorageInfo)
        return true;
    const TPersaClassMetadata* metadata = PersaFindClassMetadata(className);
    if (!metadata)
        return true;
    // A listed object counts only if its file is where the callback puts it, so a copy in another
    // folder does not stand in for it. keptAs is set even when the answer is false, and the lookup
    // may make the folder.
    keptAs = GetObjectFileName(metadata->TableName(), className, objectId);
    return FileExists(keptAs);
}
