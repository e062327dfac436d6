/*
 * Keeps each object in one XML file, inside a folder per storage name under a root folder, and
 * answers queries from the file names in those folders. The accessor does the file work; the
 * resolver decides whether an object may be read, stored or deleted and then calls the accessor;
 * the query turns listed names into references that load their objects on demand. File names carry
 * the class, the Id and an update count, so the functions that build and split them must agree.
 * The accessor notes what it read or wrote, and the resolver relies on those notes, under a write
 * lock, to detect changes made by another session. Names are looked up exactly first and then
 * without regard to case, so callers must use the path that comes back and not the one they asked
 * for.
 */
#include "PersaXML.h"
#include "PersaXMLWriteLock.h"

#include "CodePage1252.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "Params.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaRtti.h"
#include "PersaUtils.h"
#include "PersaXMLCatalog.h"
#include "PersaXMLFolderIndex.h"
#include "PzMultiLanguage.h"
#include "Reflection.h"
#include "Streams.h"
#include "StringList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace PersaXMLMessages {

// The message functions give a group, a key, and the Italian and English texts. Both texts need
// the same %s places in the same order, because a caller fills either one with a single argument
// list.
QString ERR_CODICE_VUOTO()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_CODICE_VUOTO"),
                               QStringLiteral("Codice oggetto vuoto: impossibile formare il nome del file"),
                               QStringLiteral("Empty object code: the file name cannot be formed"));
}

QString ERR_CODICE_NON_VALIDO()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_CODICE_NON_VALIDO"),
                               QStringLiteral("Codice oggetto \"%s\" non valido come nome di file"),
                               QStringLiteral("Object code \"%s\" is not valid as a file name"));
}

QString ERR_CLASSE_NON_VALIDA()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_CLASSE_NON_VALIDA"),
                               QStringLiteral("Nome di classe \"%s\" non valido come nome di file"),
                               QStringLiteral("Class name \"%s\" is not valid as a file name"));
}

QString ERR_CREAZIONE_CARTELLA()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_CREAZIONE_CARTELLA"),
                               QStringLiteral("Impossibile creare la cartella \"%s\""),
                               QStringLiteral("Cannot create the folder \"%s\""));
}

QString ERR_RADICE_NON_IMPOSTATA()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_RADICE_NON_IMPOSTATA"),
                               QStringLiteral("Cartella radice dell'archivio XML non impostata"),
                               QStringLiteral("The root folder of the XML store is not set"));
}

QString ERR_CARICAMENTO_FILE()
{
    // The first place takes the file name and the second the cause, as raiseLoadError and
    // LoadObjectFromFile pass them.
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_CARICAMENTO_FILE"),
                               QStringLiteral("Errore nel caricamento del file \"%s\": %s"),
                               QStringLiteral("Error loading the file \"%s\": %s"));
}

QString ERR_OGGETTO_ESISTENTE()
{
    // The places take the class name and then the Id, the order used by the conflict errors below
    // as well.
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_OGGETTO_ESISTENTE"),
                               QStringLiteral("L'oggetto %s('%s') esiste già"),
                               QStringLiteral("The object %s('%s') already exists"));
}

QString ERR_OGGETTO_AGGIORNATO()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_OGGETTO_AGGIORNATO"),
                               QStringLiteral("L'oggetto %s('%s') è stato aggiornato da un'altra sessione"),
                               QStringLiteral("The object %s('%s') has been updated by another session"));
}

QString ERR_CANCELLAZIONE_FILE()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_CANCELLAZIONE_FILE"),
                               QStringLiteral("Impossibile cancellare il file \"%s\""),
                               QStringLiteral("Cannot delete the file \"%s\""));
}

QString ERR_OGGETTO_CANCELLATO()
{
    return GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("ERR_OGGETTO_CANCELLATO"),
                               QStringLiteral("L'oggetto %s('%s') è stato cancellato da un'altra sessione"),
                               QStringLiteral("The object %s('%s') has been deleted by another session"));
}

} // namespace PersaXMLMessages

// Throws unless the Id can stand inside a file name. Dots are allowed, so "A.1" passes, because
// PersaXMLSplitFileName finds the Id between the first and the second last dot; "A/1" is refused,
// since the slash would lead into another folder.
void PersaXMLCheckObjectId(const QString& objectId)
{
    if (objectId.isEmpty())
        throw EPersaError(PersaXMLMessages::ERR_CODICE_VUOTO());
    // These two hold none of the characters refused below, so they need a test of their own.
    if (objectId == QLatin1String(".") || objectId == QLatin1String(".."))
        throw EPersaError(PersaXMLMessages::ERR_CODICE_NON_VALIDO(), {objectId});
    // Control characters are shown as "?" in the error, so that the message itself stays on one
    // readable line.
    for (QChar c : objectId)
        if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            throw EPersaError(PersaXMLMessages::ERR_CODICE_NON_VALIDO(),
                              {QString(objectId).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")),
                                                         QStringLiteral("?"))});
}

// Stricter than the check of the Id: a dot is refused too, because the first dot of a file name
// ends the class name when the name is split again.
void PersaXMLCheckClassName(const QString& className)
{
    bool valid = !className.isEmpty();
    // The loop only records the result, so that an empty name and a bad character end in the same
    // error below.
    for (QChar c : className)
        if (c.unicode() < 32 || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            valid = false;
    if (!valid)
        throw EPersaError(PersaXMLMessages::ERR_CLASSE_NON_VALIDA(),
                          {QString(className).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")),
                                                      QStringLiteral("?"))});
}

// Builds the one name under which an object is stored. Root "/data", storage "Person", class
// "TPerson" and Id "A.1" give "/data/Person/TPerson.A.1.1.xml". Both name checks run first and
// throw, so no path is formed from a class or an Id that could not be split off again.
QString PersaXMLObjectFileName(const QString& rootFolder, const QString& storageName, const QString& className,
                               const QString& objectId)
{
    PersaXMLCheckClassName(className);
    PersaXMLCheckObjectId(objectId);
    return IncludeTrailingPathDelimiter(rootFolder) + storageName + QLatin1Char('/') + className + QLatin1Char('.') +
           objectId + QStringLiteral(".1.xml");
}

// Reverses PersaXMLObjectFileName for a name without its folder. In "TPerson.A.1.1.xml" the dots
// used are at 7, 11 and 13, which gives the class "TPerson", the Id "A.1" and the count 1. The
// parts are not validated: "TPerson..1.xml" succeeds with an empty Id, so a caller that lists
// foreign files must check the Id itself.
bool PersaXMLSplitFileName(const QString& fileName, QString& className, QString& objectId, int& updateCount)
{
    const int first = fileName.indexOf(QLatin1Char('.'));
    const int last = fileName.lastIndexOf(QLatin1Char('.'));
    // Qt reads a start position of -1 as the last character, so a last dot at position 0 must not
    // reach this search.
    const int secondLast = last > 0 ? fileName.lastIndexOf(QLatin1Char('.'), last - 1) : -1;
    // At least three dots are needed. "TPerson.1.xml" has its first and second last dot both at 7
    // and is refused, with the output arguments left untouched.
    if (first < 0 || secondLast <= first)
        return false;
    className = fileName.left(first);
    objectId = fileName.mid(first + 1, secondLast - first - 1);
    bool ok = false;
    // A count that is no number, as in "TPerson.7.x.xml", becomes 0, and the name is still
    // accepted as an object file.
    updateCount = fileName.mid(secondLast + 1, last - secondLast - 1).toInt(&ok);
    if (!ok)
        updateCount = 0;
    return true;
}

// Recognises names such as "TPerson.7.1.xml.aB3xY9", where exactly six letters or digits follow
// ".xml.". AppendFolderEntries leaves such files out, so that they are not taken for objects.
bool PersaXMLIsTemporaryFile(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("\\.xml\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

// The store's one way to report a change made by another session; the resolver's store and delete
// both reach it through raiseUpdatedElsewhere.
void PersaXMLRaiseUpdatedElsewhere(const QString& className, const QString& objectId)
{
    throw EPersaConflict(PersaXMLMessages::ERR_OGGETTO_AGGIORNATO(), {className, objectId});
}

// Returns the folder that is really there, without a trailing delimiter, creating it when needed.
// The result may differ in case from the argument, so callers must build their paths from it. At
// most one level is created: with the parent missing as well, the call throws.
QString PersaXMLEnsureFolder(const QString& folder)
{
    const QString path = ExcludeTrailingPathDelimiter(folder);
    if (DirectoryExists(path))
        return path;
    // An existing folder that differs only in case is taken before a new one is made, or the
    // objects of one storage would be divided between two folders.
    const QString found = FindPathIgnoringCase(path);
    if (!found.isEmpty() && DirectoryExists(found))
        return found;
    const QString parent = ExtractFileDir(path);
    QString target = path;
    // The folder is missing, but its parent may exist in another case. For "/data/Store/Person"
    // with only "/data/store" present, the new folder becomes "/data/store/Person".
    if (!parent.isEmpty() && !DirectoryExists(parent)) {
        const QString parentFound = FindPathIgnoringCase(parent);
        if (!parentFound.isEmpty() && DirectoryExists(parentFound))
            target = IncludeTrailingPathDelimiter(parentFound) + ExtractFileName(path);
    }
    if (!QDir().mkdir(target))
        throw EInOutError(Format(PersaXMLMessages::ERR_CREAZIONE_CARTELLA(), {path}));
    return target;
}

// ---- TXMLFilesAccessor ----------------------------------------------------------------

namespace {

// FileExists in one status call: an entry that is there and no folder.
bool isFileOnDisk(const QString& fileName)
{
    // The status call follows symbolic links, so a link to a file counts as a file and a link to a
    // folder does not.
    struct stat info;
    return !fileName.isEmpty() && ::stat(QFile::encodeName(fileName).constData(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

} // namespace

const TClassInfo& TXMLFilesAccessor::ClassInfo()
{
    using C = TXMLFilesAccessor;
    // Built on the first call and kept for the rest of the program. The two names given as
    // properties are those by which reflection reaches the values.
    static const TClassInfo info(TClassInfoBuilder<C>("TXMLFilesAccessor")
                                     .Parent<TCustomConnection>()
                                     .Factory<TComponent*>()
                                     .Property("RootFolder", &C::RootFolder, &C::SetRootFolder)
                                     .Property("XMLFileFormat", &C::XMLFileFormat, &C::SetXMLFileFormat));
    return info;
}

TXMLFilesAccessor::TXMLFilesAccessor(TComponent* owner)
    : TCustomConnection(owner), FFolderEntries(std::make_unique<TXMLFolderEntries>())
{
}

TXMLFilesAccessor::~TXMLFilesAccessor() = default;

QString TXMLFilesAccessor::RootFolder() const
{
    return IncludeTrailingPathDelimiter(FRootFolder);
}

// The stamps belong to files under the old root, so they are dropped when the root really changes.
// Setting the same value again keeps them, and with them the detection of changes.
void TXMLFilesAccessor::SetRootFolder(const QString& value)
{
    if (value != FRootFolder) {
        FRootFolder = value;
        FFileStamps.Clear();
    }
}

// Tests the field itself, because RootFolder() first passes the value through the delimiter call.
// Code that builds object paths goes through here, so that an unset root raises an error instead
// of giving a path outside the store.
QString TXMLFilesAccessor::CheckedRootFolder() const
{
    if (FRootFolder.isEmpty())
        throw EPersaError(PersaXMLMessages::ERR_RADICE_NON_IMPOSTATA());
    return RootFolder();
}

// Creates only the last level of the root. A root whose parent is missing makes the connection
// fail, whereas createRootWithParents builds the whole path.
void TXMLFilesAccessor::DoConnect()
{
    const QString root = ExcludeTrailingPathDelimiter(CheckedRootFolder());
    if (!DirectoryExists(root) && !QDir().mkdir(root))
        throw EInOutError(Format(PersaXMLMessages::ERR_CREAZIONE_CARTELLA(), {root}));
    FConnected = true;
}

// Forgets the stamps along with the connection, so that a later session of this accessor does not
// judge files by what an earlier one had read.
void TXMLFilesAccessor::DoDisconnect()
{
    FConnected = false;
    FFileStamps.Clear();
}

// Returns a path whether or not the file exists: the existing file when one matches, else the
// place where a new one belongs. Callers must therefore test for existence themselves.
QString TXMLFilesAccessor::GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                             const QString& objectId)
{
    const QString fileName = PersaXMLObjectFileName(CheckedRootFolder(), storageName, objectClassName, objectId);
    // The exact name is tried first, which settles the usual case with one status call and no
    // folder listing.
    if (isFileOnDisk(fileName))
        return fileName;
    // A file whose name differs only in case is the object's file; a new
    // file goes into the storage folder that is there, whatever the case of
    // its name: a second folder beside it would hide every object of the
    // first from the queries. The folder's entries come from the listing
    // kept while the folder is unchanged.
    QString folder = ExtractFileDir(fileName);
    const QString name = ExtractFileName(fileName);
    if (!DirectoryExists(folder)) {
        const QString folderFound = FindPathIgnoringCase(folder);
        // With no such folder in any case, no object file can exist either, so the name as built
        // is the answer; StorageFolderOf creates the folder when the object is stored.
        if (folderFound.isEmpty() || !DirectoryExists(folderFound))
            return fileName;
        folder = folderFound;
    }
    // When "TPerson.abc.1.xml" is asked for and the folder holds "TPerson.ABC.1.xml", the path
    // with "ABC" is returned. Reading, overwriting and deleting thus all hit the same file.
    const QString found = FFolderEntries->FindIgnoringCase(folder, name);
    return IncludeTrailingPathDelimiter(folder) + (found.isEmpty() ? name : found);
}

bool TXMLFilesAccessor::LocatePersaObject(const QString& storageName, const QString& objectClassName,
                                          const QString& objectId)
{
    const QString fileName = GetObjectFileName(storageName, objectClassName, objectId);
    return ObjectFileExists(objectClassName, objectId, fileName);
}

namespace {

// A name that cannot be split leaves the count at 0. Names formed by PersaXMLObjectFileName end in
// ".1.xml" and give 1.
int updateCountOf(const QString& fileName)
{
    QString className, id;
    int count = 0;
    PersaXMLSplitFileName(ExtractFileName(fileName), className, id, count);
    return count;
}

// The library's own exceptions carry their message as a QString, which is taken directly; the text
// of other exceptions is read as UTF-8.
QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

// A failure while loading an object file, as the store's error naming the
// file; called from the handler of `e`.
[[noreturn]] void raiseLoadError(const QString& fileName, const std::exception& e)
{
    EInOutError failure(Format(PersaXMLMessages::ERR_CARICAMENTO_FILE(), {fileName, messageOf(e)}));
    // The current exception exists only while a handler is running, so this function must be
    // called from inside one for the original cause to be kept.
    failure.SetOriginalException(std::current_exception());
    throw failure;
}

// The decoded text as the object's reading has always taken it: through
// UTF-8, which drops a leading U+FEFF and has no form for a lone surrogate.
// Any other text passes through UTF-8 unchanged, so it is read as it is.
QString textAsRead(const QString& text)
{
    // Only text that the round trip could change pays for it. A proper surrogate pair takes that
    // path too and comes out unchanged, while a leading mark disappears: U+FEFF followed by "<a>"
    // becomes "<a>".
    const bool leadingMark = text.startsWith(QChar(0xFEFF));
    const bool surrogate = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    return leadingMark || surrogate ? DecodeText(text.toUtf8()) : text;
}

} // namespace

bool TXMLFilesAccessor::ReadPersaObject(TPersaObject* object, const QString& storageName, const QString& objectId,
                                        int& objectUpdateCount)
{
    return ReadPersaObjectFile(object, objectId, GetObjectFileName(storageName, object->ClassName(), objectId),
                               objectUpdateCount);
}

// False without any read when the file is not there. The name is worked out once and serves both
// the existence test and the read, which saves a second lookup in the folder.
bool TXMLFilesAccessor::ReadLocatedPersaObject(TPersaObject* object, const QString& storageName,
                                               const QString& objectId, int& objectUpdateCount)
{
    const QString fileName = GetObjectFileName(storageName, object->ClassName(), objectId);
    return ObjectFileExists(object->ClassName(), objectId, fileName) &&
           ReadPersaObjectFile(object, objectId, fileName, objectUpdateCount);
}

// Loads the object and then notes the state of its file, which CheckConflict compares with later.
// LoadObjectBytes leaves the file name and the bytes in two fields, so the note can describe
// exactly the bytes that were parsed, even if the file changes on disk just after.
bool TXMLFilesAccessor::ReadPersaObjectFile(TPersaObject* object, const QString& objectId, const QString& fileName,
                                            int& objectUpdateCount)
{
    // Cleared before the load, since an earlier load that threw may have left its bytes here, and
    // they would be noted for the wrong read.
    FLoadedFileName.clear();
    FLoadedBytes.clear();
    const bool read = LoadObjectFromFile(object, objectId, fileName);
    // The bytes the object was read from, unless the load did not read
    // them here (a custom load) or another file was read meanwhile.
    if (read && FLoadedFileName == fileName)
        FFileStamps.Read(fileName, object, FLoadedBytes);
    else if (read)
        FFileStamps.Read(fileName, object);
    // Cleared again so that the accessor does not hold a file's whole content until the next read.
    FLoadedFileName.clear();
    FLoadedBytes.clear();
    // The count comes from the file name alone, so it is set even when nothing was read; the
    // result tells whether it means anything.
    objectUpdateCount = updateCountOf(fileName);
    return read;
}

// Leaves a note of the name and the bytes for ReadPersaObjectFile. QByteArray shares its data, so
// keeping a second reference copies nothing.
QByteArray TXMLFilesAccessor::LoadObjectBytes(const QString& fileName)
{
    QByteArray bytes = LoadBytesFromFile(fileName);
    FLoadedFileName = fileName;
    FLoadedBytes = bytes;
    return bytes;
}

QString TXMLFilesAccessor::StorageFolderOf(const QString& fileName)
{
    // A folder that is there has its root: only a missing one needs both.
    const QString folder = ExcludeTrailingPathDelimiter(ExtractFileDir(fileName));
    if (DirectoryExists(folder))
        return folder;
    // The root has to come first, because PersaXMLEnsureFolder creates a single level and the
    // storage folder needs its parent.
    PersaXMLEnsureFolder(CheckedRootFolder());
    return PersaXMLEnsureFolder(folder);
}

// The one path by which an object reaches the disk: it saves, then brings the file stamps and the
// folder listing up to date. If the save reports false, neither is touched.
bool TXMLFilesAccessor::SaveAndNote(TPersaObject* object, const QString& folder, const QString& fileName)
{
    // Asked before the save, because writing the file changes the folder itself; afterwards nobody
    // could tell whether the kept listing had been current. Added() receives this earlier answer.
    const bool listed = FFolderEntries->IsCurrent(folder);
    // SaveObjectBytes fills these two fields. Left over from an earlier save to the same name,
    // they would make a custom save look like one of the accessor's own.
    FSavedFileName.clear();
    FSavedBytes.clear();
    if (!SaveObjectToFile(object, fileName))
        return false;
    // Bytes this accessor wrote itself are the file's content; what a
    // custom save wrote is read back.
    const bool ownBytes = FSavedFileName == fileName;
    if (ownBytes)
        FFileStamps.Wrote(fileName, FSavedBytes);
    else
        FFileStamps.Wrote(fileName);
    FSavedFileName.clear();
    FSavedBytes.clear();
    // A custom save may report success without leaving a file of this name, so the entry is added
    // only when the file is really there.
    if (ownBytes || FileExists(fileName))
        FFolderEntries->Added(folder, ExtractFileName(fileName), listed);
    return true;
}

// Writes the object under its current Id and afterwards removes the file of its former Id. In this
// order a failed write leaves the old file in place, so the stored object is not lost.
bool TXMLFilesAccessor::WritePersaObject(TPersaObject* object, const QString& storageName, int& objectUpdateCount)
{
    QString fileName = GetObjectFileName(storageName, object->ClassName(), object->Id());
    QString oldFileName;
    // Only an object already stored under another Id has a former file; for the rest the old name
    // stays empty and the removal below is skipped.
    if (object->IsPersistent() && object->IsIdChanged())
        oldFileName = GetObjectFileName(storageName, object->ClassName(), object->PersistentId());
    const QString folder = StorageFolderOf(fileName);
    // The folder found may differ in case from the one in the name, so the path is put together
    // again from the folder that exists.
    fileName = IncludeTrailingPathDelimiter(folder) + ExtractFileName(fileName);
    const bool written = SaveAndNote(object, folder, fileName);
    // The two names can be equal although the Ids differ: changing "abc" to "ABC" finds the same
    // file for both, and deleting the "old" one would delete what was just written. The stamp is
    // forgotten only once the file is gone.
    if (written && !oldFileName.isEmpty() && oldFileName != fileName && FileExists(oldFileName) &&
        DeleteObjectFile(object, oldFileName))
        FFileStamps.Forget(oldFileName);
    objectUpdateCount = updateCountOf(fileName);
    return written;
}

// Stores under a file name chosen by the caller, with the same folder and noting steps as
// WritePersaObject, but without removing the file of a former Id.
void TXMLFilesAccessor::WriteObjectFile(TPersaObject* object, const QString& fileName)
{
    const QString folder = StorageFolderOf(fileName);
    SaveAndNote(object, folder, IncludeTrailingPathDelimiter(folder) + ExtractFileName(fileName));
}

// Here every listed file counts as an object. The last parameter is left unset, because the query
// reads it only after an answer of false.
bool TXMLFilesAccessor::KeepsListedObject(const QString&, const QString&, QString&)
{
    return true;
}

// Repeated texts are dropped, so reading the same file again or reopening a query does not make
// the list grow.
void TXMLFilesAccessor::AddWarning(const QString& text)
{
    if (!FWarnings.contains(text))
        FWarnings << text;
}

// The file on disk is the one of the Id last stored: after an Id change
// that was not stored yet, the current Id names no file.
bool TXMLFilesAccessor::DeletePersaObject(TPersaObject* object, const QString& storageName)
{
    const QString id = object->IsPersistent() ? object->PersistentId() : object->Id();
    const QString fileName = GetObjectFileName(storageName, object->ClassName(), id);
    // If the file could not be deleted its stamp stays, since the file still exists and may yet be
    // compared.
    const bool deleted = DeleteObjectFile(object, fileName);
    if (deleted)
        FFileStamps.Forget(fileName);
    return deleted;
}

// Parses the text into the object while collecting the element names its classes do not know. The
// collecting handler refers to a local list, so each way out of this function has to put the
// previous handler back before that list disappears.
void TXMLFilesAccessor::ReadObjectFromText(TPersaObject* object, const QString& text, const QString& fileName)
{
    // Elements the classes do not know (a newer version wrote them) are
    // dropped by the next store: they are named.
    QStringList unknown;
    TPersaXMLUnknownElementEvent previous =
        SetPersaXMLUnknownElementEvent([&unknown](const QString& className, const QString& elementName) {
            // An element repeated in the file is named once, for example as "TPerson.Nickname".
            const QString entry = className + QStringLiteral(".") + elementName;
            if (!unknown.contains(entry))
                unknown << entry;
        });
    try {
        // Held in a variable because the parser receives only a view, which must not outlive its
        // text.
        const QString read = textAsRead(text);
        PersaReadObjectFromText(QStringView(read), object, nullptr);
    } catch (const EAbort&) {
        // An abort passes through unchanged. This handler has to stand before the general one,
        // which would turn the abort into a load error.
        SetPersaXMLUnknownElementEvent(std::move(previous));
        throw;
    } catch (const std::exception& e) {
        // Restored before raiseLoadError, which does not return.
        SetPersaXMLUnknownElementEvent(std::move(previous));
        raiseLoadError(fileName, e);
    }
    SetPersaXMLUnknownElementEvent(std::move(previous));
    // Reached only after a successful read, so a file that fails to load gives an error and no
    // warning.
    if (!unknown.isEmpty())
        AddWarning(Format(GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("WRN_UNKNOWN_ELEMENTS"),
                                              QStringLiteral("Il file \"%s\" contiene elementi sconosciuti (%s): "
                                                             "la prossima memorizzazione dell'oggetto li toglie"),
                                              QStringLiteral("The file \"%s\" holds unknown elements (%s): the "
                                                             "next store of the object drops them")),
                          {fileName, unknown.join(QStringLiteral(", "))}));
}

// Gives the event the first chance to load the object. With no event assigned, or when the event
// answers false, LoadObjectFromFile goes on with the built-in reading.
bool TXMLFilesAccessor::CustomLoad(TPersaObject* object, const QString& objectId, const QString& fileName)
{
    if (!OnCustomLoadXMLFile)
        return false;
    try {
        return OnCustomLoadXMLFile(object, objectId, fileName);
    } catch (const EAbort&) {
        // Kept apart from the other exceptions so that an abort is not reported as a broken file.
        throw;
    } catch (const std::exception& e) {
        raiseLoadError(fileName, e);
    }
}

// A missing file gives false; a file that is there but cannot be read, decoded or parsed throws an
// error naming it. Callers can therefore tell an absent object from a damaged one.
bool TXMLFilesAccessor::LoadObjectFromFile(TPersaObject* object, const QString& objectId, const QString& fileName)
{
    if (!FileExists(fileName))
        return false;
    if (CustomLoad(object, objectId, fileName))
        return true;
    QByteArray bytes;
    try {
        // Goes through LoadObjectBytes and not straight to the file, because the stamp made after
        // the load needs the same bytes.
        bytes = LoadObjectBytes(fileName);
    } catch (const Exception& e) {
        throw EInOutError(Format(PersaXMLMessages::ERR_CARICAMENTO_FILE(), {fileName, e.Message()}));
    }
    // A file that is no UTF-8 (written by hand, or by an older program in
    // its "ANSI" code page) is read as Windows-1252: its characters survive
    // the next store instead of turning into replacement characters. An
    // encoding the reader does not have is refused, naming the file.
    QString text;
    try {
        text = PersaXMLDecodeFileText(bytes);
    } catch (const std::exception& e) {
        raiseLoadError(fileName, e);
    }
    // Gives up only this reference; the one kept by LoadObjectBytes lasts until the stamp has been
    // made.
    bytes = QByteArray();
    ReadObjectFromText(object, text, fileName);
    return true;
}

// The text is made in memory first: a failure anywhere writes nothing and
// keeps the old content.
bool TXMLFilesAccessor::SaveObjectToFile(TPersaObject* object, const QString& fileName)
{
    // An assigned event replaces the built-in save entirely: its false means that the object was
    // not stored, unlike a false from the load event, which falls back to the built-in reading.
    if (OnCustomSaveToXMLFile)
        return OnCustomSaveToXMLFile(object, fileName);
    TBytesStream buffer;
    PersaWriteObject(&buffer, TPersaStreamFormat::sfXML, object);
    SaveObjectBytes(fileName, buffer.Bytes());
    return true;
}

// An incomplete write shows only in the count that write returns, so it is turned into an
// exception here. The fields are set after the file is complete, so a save that throws leaves no
// claim about the file's content.
void TXMLFilesAccessor::SaveObjectBytes(const QString& fileName, const QByteArray& bytes)
{
    SaveFileAtomically(fileName, [&bytes](QIODevice& device) {
        if (device.write(bytes) != bytes.size())
            throw EWriteError(QStringLiteral("Stream write error"));
    });
    FSavedFileName = fileName;
    FSavedBytes = bytes;
}

// True when the file no longer matches what was noted for this object. A null object or an empty
// Id names no file and counts as no conflict.
bool TXMLFilesAccessor::CheckConflict(TPersaObject* object, const QString& storageName, const QString& objectId)
{
    if (!object || objectId.isEmpty())
        return false;
    return FFileStamps.ChangedSince(GetObjectFileName(storageName, object->ClassName(), objectId), object);
}

bool TXMLFilesAccessor::ObjectFileExists(const QString&, const QString&, const QString& fileName)
{
    return FileExists(fileName);
}

// As in SaveAndNote, the state of the listing is asked before the change, because the deletion
// itself alters the folder. A failed deletion leaves the listing as it was.
bool TXMLFilesAccessor::DeleteObjectFile(TPersaObject*, const QString& fileName)
{
    const QString folder = ExtractFileDir(fileName);
    const bool listed = FFolderEntries->IsCurrent(folder);
    const bool deleted = DeleteFile(fileName);
    if (deleted)
        FFolderEntries->Removed(folder, ExtractFileName(fileName), listed);
    return deleted;
}

// Adds bare file names without their folder. A storage that has no folder yet adds nothing and is
// no error, so a query on a class without stored objects is simply empty.
void TXMLFilesAccessor::AppendFolderEntries(TStringList* fileList, const QString& folder,
                                            const QString& filterWildCard)
{
    const QString mask = filterWildCard.isEmpty() ? QStringLiteral("*.xml") : filterWildCard;
    QString path = IncludeTrailingPathDelimiter(folder);
    if (!DirectoryExists(path)) {
        const QString found = FindPathIgnoringCase(ExcludeTrailingPathDelimiter(path));
        if (found.isEmpty())
            return;
        path = IncludeTrailingPathDelimiter(found);
    }
    // A caller's wider mask, such as "*", would also match temporary files, so they are removed by
    // name here.
    for (const QString& name : ListDirectory(path + mask, faAnyFile))
        if (!PersaXMLIsTemporaryFile(name))
            fileList->Add(name);
}

// Starts from an empty list and appends folder after folder in the order of the storage names. The
// same file name can appear twice when two folders hold it; the query removes such doubles.
void TXMLFilesAccessor::LoadFileList(TStringList* fileList, const TStrings* storageNames,
                                     const QString& filterWildCard)
{
    fileList->Clear();
    const QString root = CheckedRootFolder();
    for (int i = 0; i < storageNames->Count(); ++i)
        AppendFolderEntries(fileList, root + storageNames->Strings(i), filterWildCard);
}

// ---- Connection definition ------------------------------------------------------------------------

const TClassInfo& TPersaXMLConnectionDef::ClassInfo()
{
    using C = TPersaXMLConnectionDef;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaXMLConnectionDef")
                                     .Parent<TPersaConnectionBasedConnectionDef>()
                                     .Factory<TCollection*>()
                                     .Property("RootFolder", &C::RootFolder, &C::SetRootFolder)
                                     .Property("XMLFileFormat", &C::XMLFileFormat, &C::SetXMLFileFormat));
    return info;
}

TPersaXMLConnectionDef::TPersaXMLConnectionDef(TCollection* collection)
    : TPersaConnectionBasedConnectionDef(collection)
{
}

TPersaXMLConnectionDef::~TPersaXMLConnectionDef() = default;

namespace {
TPersaXMLConnectionDefEditor& InstalledConnectionDefEditor()
{
    // A static inside a function exists from its first use, so an editor can be installed even
    // while other static objects are still being initialised.
    static TPersaXMLConnectionDefEditor editor;
    return editor;
}
} // namespace

// Hands back the editor that was installed, so that a caller can replace it for a while and then
// put it back.
TPersaXMLConnectionDefEditor SetPersaXMLConnectionDefEditor(TPersaXMLConnectionDefEditor editor)
{
    TPersaXMLConnectionDefEditor previous = std::move(InstalledConnectionDefEditor());
    InstalledConnectionDefEditor() = std::move(editor);
    return previous;
}

bool TPersaXMLConnectionDef::Edit()
{
    // A copy: the editor may install another one while it runs.
    const TPersaXMLConnectionDefEditor editor = InstalledConnectionDefEditor();
    // With no editor installed the definition cannot be edited, and the answer is false.
    return editor ? editor(*this) : false;
}

const TClassInfo& TPersaXMLConnectionDef::ConnectorClass() const
{
    return TPersaXMLConnector::ClassInfo();
}

// The new accessor receives the root folder and the file format as the definition holds them now.
// Nothing on disk is touched here; the root is checked and created when the accessor connects.
TCustomConnection* TPersaXMLConnectionDef::CreateConnection(TPersaConnectionBasedConnector* owner)
{
    auto* accessor = new TXMLFilesAccessor(owner);
    accessor->SetRootFolder(FRootFolder);
    accessor->SetXMLFileFormat(FXMLFileFormat);
    return accessor;
}

// ---- Connector ----------------------------------------------------------------------------------------

const TClassInfo& TPersaXMLConnector::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaXMLConnector>("TPersaXMLConnector")
                                     .Parent<TPersaConnectionBasedConnector>()
                                     .Factory<TComponent*>());
    return info;
}

TPersaXMLConnector::TPersaXMLConnector(TComponent* owner) : TPersaConnectionBasedConnector(owner)
{
    // These settings fit a store of plain files: the work on files in this code runs without
    // transactions and asks for no login.
    SetUseTransactions(false);
    SetLoginPrompt(false);
    SetUseUnicode(false);
    TPersaConnectionBasedConnector::SetBlobStreamFormat(TPersaStreamFormat::sfXML);
    SetReadObjectListWithNoLock(true);
}

namespace {
TPersaXMLConnectorDestroyingHook connectorDestroyingHook = nullptr;
} // namespace

void SetPersaXMLConnectorDestroyingHook(TPersaXMLConnectorDestroyingHook hook)
{
    connectorDestroyingHook = hook;
}

// The hook runs in the destructor's body, when the connector's base parts still exist, so it may
// still use the pointer as a key or read base data from it.
TPersaXMLConnector::~TPersaXMLConnector()
{
    if (connectorDestroyingHook)
        connectorDestroyingHook(this);
}

TXMLFilesAccessor* TPersaXMLConnector::Accessor()
{
    return As<TXMLFilesAccessor>(Connection());
}

// A request for another format is ignored without an error, so the constructor's choice of XML
// stays in force.
void TPersaXMLConnector::SetBlobStreamFormat(TPersaStreamFormat value)
{
    if (value == TPersaStreamFormat::sfXML)
        TPersaConnectionBasedConnector::SetBlobStreamFormat(value);
}

TPersaBroker* TPersaXMLConnector::CreateBroker()
{
    return new TPersaXMLBroker(this);
}

// The root folder serves as the name of the database; without a connection there is none, and the
// name is empty.
QString TPersaXMLConnector::GetDatabaseName()
{
    return HasConnection() ? Accessor()->RootFolder() : QString();
}

bool TPersaXMLConnector::GetDatabaseExists()
{
    return HasConnection() && DirectoryExists(Accessor()->RootFolder());
}

namespace {

// Creates every missing level of the root, as needed when a store is set up in a new place. Does
// nothing when the root is already there.
void createRootWithParents(TXMLFilesAccessor* accessor)
{
    const QString root = accessor->RootFolder();
    if (!DirectoryExists(root) && !ForceDirectories(root))
        throw EInOutError(Format(QStringLiteral("Cannot create directory %s"), {root}));
}

// A connector of another kind makes the cast give null, and it ends in the same error as an XML
// connector without a connection.
TXMLFilesAccessor* requireAccessor(TPersaConnector* connector)
{
    auto* xml = dynamic_cast<TPersaXMLConnector*>(connector);
    if (!xml || !xml->HasConnection())
        throw EPropertyError(QStringLiteral("Connessione non assegnata"));
    return xml->Accessor();
}

} // namespace

void TPersaXMLConnector::InternalCreateDatabase()
{
    createRootWithParents(requireAccessor(this));
}

TPersaQuery* TPersaXMLConnector::InternalCreateQuery()
{
    return new TPersaXMLQuery(this);
}

// ---- Broker -----------------------------------------------------------------------------------------------

const TClassInfo& TPersaXMLBroker::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaXMLBroker>("TPersaXMLBroker").Parent<TPersaCustomRelationalBroker>());
    return info;
}

TPersaXMLBroker::TPersaXMLBroker(TPersaConnector* connector) : TPersaCustomRelationalBroker(connector) {}

TPersaXMLBroker::~TPersaXMLBroker() = default;

TXMLFilesAccessor* TPersaXMLBroker::Accessor() const
{
    return As<TPersaXMLConnector>(TPersaBroker::Connector())->Accessor();
}

// Keeps one resolver per storage name, ignoring case: after "Person", a request for "PERSON"
// returns the same resolver with its first spelling. The broker owns the resolvers, and because
// the list holds pointers to them, those handed out earlier stay valid as it grows.
TPersaXMLResolver* TPersaXMLBroker::ResolverOf(const QString& storageName)
{
    for (const auto& resolver : FResolverList)
        if (resolver->StorageName().compare(storageName, Qt::CaseInsensitive) == 0)
            return resolver.get();
    FResolverList.push_back(std::make_unique<TPersaXMLResolver>(this, storageName));
    return FResolverList.back().get();
}

TPersaCustomResolver* TPersaXMLBroker::EnsureResolver(TPersaAttributeMap* map)
{
    return ResolverOf(map->Name());
}

// Only adding and dropping a table touch folders here; any other command type is left to the base
// class.
TPersaDBBuildCommand* TPersaXMLBroker::CreateDBBuildCommand(TPersaDBBuildCommandType commandType)
{
    switch (commandType) {
    case TPersaDBBuildCommandType::ctAddTable:
        return new TPersaDBBuildXMLAddTableCommand(commandType, TPersaBroker::Connector());
    case TPersaDBBuildCommandType::ctDropTable:
        return new TPersaDBBuildXMLDropTableCommand(commandType, TPersaBroker::Connector());
    default:
        return TPersaCustomRelationalBroker::CreateDBBuildCommand(commandType);
    }
}

TPersaCatalog* TPersaXMLBroker::CreateCatalog(TPersaScheme* scheme)
{
    return new TPersaXMLCatalog(scheme, this);
}

const TClassInfo* TPersaXMLBroker::GetCatalogClass()
{
    return &TPersaXMLCatalog::ClassInfo();
}

TPersaQuery* TPersaXMLBroker::InternalCreateQuery()
{
    return new TPersaXMLQuery(TPersaBroker::Connector());
}

// ---- Resolver ------------------------------------------------------------------------------------------

const TClassInfo& TPersaXMLResolver::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaXMLResolver>("TPersaXMLResolver").Parent<TPersaCustomResolver>());
    return info;
}

TPersaXMLResolver::TPersaXMLResolver(TPersaXMLBroker* broker, const QString& storageName)
    : TPersaCustomResolver(broker), FStorageName(storageName)
{
}

TPersaXMLResolver::~TPersaXMLResolver() = default;

TXMLFilesAccessor* TPersaXMLResolver::Accessor() const
{
    return static_cast<TPersaXMLBroker*>(Broker())->Accessor();
}

// Only the map of the class's own storage has a file; the others count as
// present.
bool TPersaXMLResolver::LocatesFileOf(TPersaObject* object) const
{
    return object->Metadata()->TableName() == FStorageName;
}

// A map of another storage is reported as present without looking at the disk, so that it does not
// make the whole object seem missing.
bool TPersaXMLResolver::ObjectExists(TPersaObject* object, const QString& objectId)
{
    if (!LocatesFileOf(object))
        return true;
    return Accessor()->LocatePersaObject(FStorageName, object->ClassName(), objectId);
}

namespace {

// An object may be processed once per map. Conflict checks and the update count are tied to the
// root map, so that they take place once for the object.
bool isRootMap(TPersaObject* object, TPersaAttributeMap* map)
{
    return map == object->Metadata()->StorageMaps()->RootMap();
}

// Another session wrote or deleted the file after this one read it: a store
// or a delete now would drop that session's work without a word.
[[noreturn]] void raiseUpdatedElsewhere(TPersaObject* object)
{
    PersaXMLRaiseUpdatedElsewhere(object->ClassName(), object->PersistentId());
}

} // namespace

void TPersaXMLResolver::InternalRetrieveMap(TPersaObject* object, const QString& objectId, TPersaAttributeMap* map,
                                            TPersaConflictAction, TPersaOperationInfo& info,
                                            TPersaAbstractObjectData*)
{
    int updateCount = 0;
    // As ObjectExists and then the read, with the file's name worked out once.
    if (LocatesFileOf(object))
        info.Success = Accessor()->ReadLocatedPersaObject(object, FStorageName, objectId, updateCount);
    else
        info.Success = Accessor()->ReadPersaObject(object, FStorageName, objectId, updateCount);
    // Only a successful read of the root map sets the count; after a failure the count returned
    // from the file name describes no loaded object.
    if (info.Success && isRootMap(object, map))
        TPersaBroker::SetObjectUpdateCount(object, updateCount);
}

// A new object, or one whose Id changed, must not take the file of another
// object: written over it, that object would be lost without a word. An Id
// that differs from the stored one only in case names the object's own file.
void TPersaXMLResolver::CheckNotOverwritingAnother(TPersaObject* object)
{
    // A stored object with an unchanged Id writes over its own file, so there is nothing to check.
    if (object->IsPersistent() && !object->IsIdChanged())
        return;
    TXMLFilesAccessor* accessor = Accessor();
    if (!accessor->LocatePersaObject(FStorageName, object->ClassName(), object->Id()))
        return;
    // An object stored as "abc" and renamed "ABC" finds an existing file, but both Ids lead to the
    // same path, so the file is its own. A new object has no stored Id to compare and goes on to
    // the conflict.
    if (object->IsPersistent() &&
        accessor->GetObjectFileName(FStorageName, object->ClassName(), object->Id()) ==
            accessor->GetObjectFileName(FStorageName, object->ClassName(), object->PersistentId()))
        return;
    throw EPersaConflict(PersaXMLMessages::ERR_OGGETTO_ESISTENTE(), {object->ClassName(), object->Id()});
}

// Under the lock the steps run in a fixed order: look for a change by another session, look for
// another object's file, then write. Any check that fails throws before the disk is touched.
void TPersaXMLResolver::InternalStoreMap(TPersaObject* object, TPersaAttributeMap* map,
                                         TPersaConflictAction conflictAction, TPersaOperationInfo& info)
{
    const bool root = isRootMap(object, map);
    // From the check until the file is written no other program stores.
    const TXMLWriteLock lock(Accessor()->RootFolder());
    // The stored Id is used here, because the file that was read carries it and not a changed Id.
    // A new object has no earlier state to compare, and a file that is gone skips this check.
    if (object->IsPersistent() && root && ObjectExists(object, object->PersistentId()) &&
        Accessor()->CheckConflict(object, FStorageName, object->PersistentId()))
        raiseUpdatedElsewhere(object);
    int updateCount = 1;
    // The whole object lies in the file of its own storage, so maps of other storages have nothing
    // to write and report success.
    if (object->Metadata()->TableName() != FStorageName) {
        info.Success = true;
    } else {
        // Only caFail refuses to take an existing file; under the other conflict actions the write
        // goes ahead over it.
        if (root && conflictAction == TPersaConflictAction::caFail)
            CheckNotOverwritingAnother(object);
        // Called after both checks have passed and before the file is written, with the Id the
        // object had in the store, or its current Id if it is new.
        if (root)
            PersaXMLStoreChecked(object->ClassName(), object->IsPersistent() ? object->PersistentId() : object->Id());
        info.Success = Accessor()->WritePersaObject(object, FStorageName, updateCount);
    }
    if (root)
        TPersaBroker::SetObjectUpdateCount(object, updateCount);
}

// Deletes the object's file when it is there and unchanged since it was read. The lock covers the
// check and the deletion, so that no store can slip in between them. Maps of other storages pass
// ObjectExists and end in success without deleting anything.
void TPersaXMLResolver::InternalDisposeMap(TPersaObject* object, TPersaAttributeMap* map,
                                           TPersaConflictAction conflictAction, TPersaOperationInfo& info)
{
    const TXMLWriteLock lock(Accessor()->RootFolder());
    if (ObjectExists(object, object->PersistentId())) {
        if (isRootMap(object, map) && object->Metadata()->TableName() == FStorageName &&
            Accessor()->CheckConflict(object, FStorageName, object->PersistentId()))
            raiseUpdatedElsewhere(object);
        // A file that stays would bring the object back with the next query.
        if (object->Metadata()->TableName() == FStorageName && !Accessor()->DeletePersaObject(object, FStorageName))
            throw EInOutError(Format(PersaXMLMessages::ERR_CANCELLAZIONE_FILE(),
                                     {Accessor()->GetObjectFileName(FStorageName, object->ClassName(),
                                                                    object->PersistentId())}));
        info.Success = true;
        return;
    }
    // The file is already gone, which means somebody else deleted the object. With caFail this is
    // reported, and only for the root map.
    if (isRootMap(object, map) && conflictAction == TPersaConflictAction::caFail)
        throw EPersaConflict(PersaXMLMessages::ERR_OGGETTO_CANCELLATO(),
                             {object->ClassName(), object->PersistentId()});
    // With caIgnore a file that is already gone is what was asked for.
    info.Success = true;
}

// ---- Translator --------------------------------------------------------------------------------------

const TClassInfo& TPersaXMLTranslator::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaXMLTranslator>("TPersaXMLTranslator").Parent<TPersaRelationalTranslator>());
    return info;
}

TPersaXMLTranslator::TPersaXMLTranslator(TPersaQuery* query) : TPersaRelationalTranslator(query) {}

TPersaXMLTranslator::~TPersaXMLTranslator() = default;

// Tells the query which folders to list and which classes to accept. Both lists are replaced on
// each translation, so nothing remains from an earlier command.
void TPersaXMLTranslator::AfterTranslate()
{
    TPersaRelationalTranslator::AfterTranslate();
    auto* query = As<TPersaXMLQuery>(Query());
    QStringList storageNames, classNames;
    TPersaPQLCommand* command = Command();
    // Without a table path both lists stay empty, and the query then finds no object.
    if (Context() && Context()->TablePathCount() > 0) {
        storageNames << Context()->TableName();
        classNames << command->ObjectClassName();
        // A query that admits derived classes must look into their storages as well. For TAnimal
        // with a registered TDog stored in "Dog", the folder "Dog" and the class TDog are added.
        // Names met twice do no harm, since the query's setters remove duplicates.
        if (command->Any()) {
            QList<const TClassInfo*> classes;
            PersaGetRegisteredClasses(&classes, &PersaGetClass(command->ObjectClassName()));
            for (const TClassInfo* cls : classes) {
                // A class without metadata has no storage of its own to add, but its name is still
                // accepted, as its objects may lie in a folder already listed.
                if (TPersaClassMetadata* metadata = PersaFindClassMetadata(cls->Name()))
                    storageNames << metadata->TableName();
                classNames << cls->Name();
            }
        }
    }
    query->SetStorageNames(storageNames);
    query->SetObjectClassNames(classNames);
}

// ---- Query -------------------------------------------------------------------------------------------------

const TClassInfo& TPersaXMLQuery::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaXMLQuery>("TPersaXMLQuery").Parent<TPersaCustomRelationalQuery>());
    return info;
}

TPersaXMLQuery::TPersaXMLQuery(TPersaConnector* connector) : TPersaCustomRelationalQuery(connector) {}

TPersaXMLQuery::~TPersaXMLQuery()
{
    // Lets the references give their objects back while the other members of the query still
    // exist.
    FObjectReferenceList.reset();
}

namespace {

// Sorted and free of duplicates, in code-unit order.
QStringList sortedUnique(QStringList list)
{
    // The folders are listed in this order, so it also decides which of two files of the same
    // object InternalOpen meets first and keeps.
    list.sort(Qt::CaseSensitive);
    list.removeDuplicates();
    return list;
}

} // namespace

// The mask takes effect only when the folders are listed, so an open query is closed and opened
// again. An unchanged value returns early and spares that work.
void TPersaXMLQuery::SetFilterWildCard(const QString& value)
{
    if (value == FFilterWildCard)
        return;
    FFilterWildCard = value;
    if (Active()) {
        Close();
        Open();
    }
}

void TPersaXMLQuery::SetStorageNames(const QStringList& value)
{
    FStorageNames = sortedUnique(value);
}

void TPersaXMLQuery::SetObjectClassNames(const QStringList& value)
{
    FObjectClassNames = sortedUnique(value);
}

std::unique_ptr<TPersaRelationalTranslator> TPersaXMLQuery::CreateTranslator()
{
    return std::make_unique<TPersaXMLTranslator>(this);
}

TXMLFilesAccessor* TPersaXMLQuery::Accessor() const
{
    return As<TPersaXMLConnector>(Connector())->Accessor();
}

// Created on first use and owned by the query; callers must not free it.
TParams* TPersaXMLQuery::GetParams()
{
    if (!FParamsObject)
        FParamsObject = std::make_unique<TParams>();
    return FParamsObject.get();
}

namespace {

// A listed name whose Id part could never name a file of the store ("..",
// empty, control characters) is no object of it.
bool isObjectId(const QString& objectId)
{
    // Turns the exception of the check into a plain answer, so that one stray file is skipped and
    // does not end the listing.
    try {
        PersaXMLCheckObjectId(objectId);
        return true;
    } catch (const EPersaError&) {
        return false;
    }
}

} // namespace

// Builds the result from file names alone: list the folders, split each name, keep the wanted
// classes, drop doubles, and make a reference for each object left. No object file is read here
// unless the command has an ORDER BY, which needs the objects' values.
void TPersaXMLQuery::InternalOpen()
{
    TPersaCustomRelationalQuery::InternalOpen();
    FPQLCommand = std::make_unique<TPersaPQLCommand>();
    FPQLCommand->SetText(Command());
    TXMLFilesAccessor* accessor = Accessor();
    accessor->Open();
    TStringList files;
    TStringList storageNames;
    for (const QString& name : FStorageNames)
        storageNames.Add(name);
    accessor->LoadFileList(&files, &storageNames, FFilterWildCard);
    auto list = std::make_unique<std::vector<std::unique_ptr<TPersaObjectReference>>>();
    // The keys join class and Id in upper case with U+001F between them. That character is refused
    // in both parts of a valid name, so class "AB" with Id "C" cannot be confused with class "A"
    // and Id "BC".
    std::set<QString> seen;
    for (int i = 0; i < files.Count(); ++i) {
        QString className, objectId;
        int updateCount = 0;
        // Files that do not follow the naming scheme are passed over silently, so other files may
        // lie in the same folder.
        if (!PersaXMLSplitFileName(files.Strings(i), className, objectId, updateCount) || !isObjectId(objectId))
            continue;
        className = accessor->ClassNameOfFile(className);
        // Compared without regard to case, in line with the file lookup; a folder may also hold
        // objects of classes the query did not ask for.
        const bool listed = std::any_of(FObjectClassNames.begin(), FObjectClassNames.end(), [&](const QString& name) {
            return name.compare(className, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            continue;
        // One object, one row: a second file of the same class and Id (in
        // another folder, or differing in case) would show the first file's
        // object twice.
        if (!seen.insert(UpperCase(className) + QChar(u'\x1f') + UpperCase(objectId)).second)
            continue;
        // A file that is not where the store keeps its object (a folder of
        // a module that does not list it) reads as nothing: it is passed
        // over and named instead of failing the whole query.
        QString keptAs;
        if (!accessor->KeepsListedObject(className, objectId, keptAs)) {
            accessor->AddWarning(Format(
                GetMsgMultiLanguage(QStringLiteral("PersaXML"), QStringLiteral("WRN_FILE_NOT_WHERE_KEPT"),
                                    QStringLiteral("L'oggetto %s('%s') ha un file fuori dalla sua cartella: "
                                                   "il file \"%s\" dove è tenuto manca"),
                                    QStringLiteral("The object %s('%s') has a file outside its folder: "
                                                   "the file \"%s\" where it is kept is missing")),
                {className, objectId, keptAs}));
            continue;
        }
        auto reference = std::make_unique<TPersaObjectReference>();
        // The reference holds only the class and the Id; the object is read when Load first needs
        // it.
        reference->ReferenceObject(className, objectId);
        list->push_back(std::move(reference));
    }
    // Assigned only when the list is complete, so an exception in the loop leaves no half-filled
    // result. It has to happen before Sort, which works on the member.
    FObjectReferenceList = std::move(list);
    if (FPQLCommand->Order() && !FObjectReferenceList->empty())
        Sort();
}

void TPersaXMLQuery::InternalClose()
{
    // The references release their objects first, and the base class closes last, the reverse of
    // the order in InternalOpen.
    FObjectReferenceList.reset();
    FPQLCommand.reset();
    TPersaCustomRelationalQuery::InternalClose();
}

int TPersaXMLQuery::InternalGetObjectCount()
{
    return FObjectReferenceList ? int(FObjectReferenceList->size()) : 0;
}

TPersaObject* TPersaXMLQuery::Load(TPersaObjectReference* reference)
{
    // The query owns what it hands out: its reference keeps one count of
    // its own, also on an object that another holder (a list read before, a
    // detail data set) still has, so that holder letting go frees nothing
    // the query still lists. Releasing, removing and closing give it back.
    return reference->Dereference(Connector(), true);
}

TObject* TPersaXMLQuery::InternalGetObjects(int index)
{
    // Covers a closed query as well, which has no list and therefore no valid index.
    if (!FObjectReferenceList || index < 0 || index >= int(FObjectReferenceList->size()))
        throw EPersaAccessError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
    return Load((*FObjectReferenceList)[index].get());
}

// Tells whether the object is already in memory, without loading it. A closed query or an index
// out of range answers false.
bool TPersaXMLQuery::ObjectFetched(int index)
{
    return FObjectReferenceList && index >= 0 && index < int(FObjectReferenceList->size()) &&
           (*FObjectReferenceList)[index]->HasInstance();
}

// Appends the Id to the base text, so Id "42" adds "[42]". It needs an open query and a valid
// index.
QString TPersaXMLQuery::InternalGetObjectReferenceId(int index)
{
    return TPersaCustomRelationalQuery::InternalGetObjectReferenceId(index) + QLatin1Char('[') +
           (*FObjectReferenceList)[index]->ObjectId() + QLatin1Char(']');
}

// Searches from the start and returns the first match. The comparison is made by the reference
// itself, so entries that are not loaded need not be loaded for it. An object of another kind, or
// a query without a list, gives -1.
int TPersaXMLQuery::InternalIndexOfObject(TObject* object)
{
    auto* persa = dynamic_cast<TPersaObject*>(object);
    if (!FObjectReferenceList || !persa)
        return -1;
    for (int i = 0; i < int(FObjectReferenceList->size()); ++i)
        if ((*FObjectReferenceList)[i]->Equals(persa))
            return i;
    return -1;
}

// Works on a query that was not opened too, by starting an empty list. The index is brought into
// range instead of being refused: with three entries, 9 appends at position 3 and -2 inserts at 0.
void TPersaXMLQuery::InternalInsertObject(int index, TObject* object)
{
    if (!FObjectReferenceList)
        FObjectReferenceList = std::make_unique<std::vector<std::unique_ptr<TPersaObjectReference>>>();
    auto reference = std::make_unique<TPersaObjectReference>(As<TPersaObject>(object), false);
    index = std::clamp(index, 0, int(FObjectReferenceList->size()));
    FObjectReferenceList->insert(FObjectReferenceList->begin() + index, std::move(reference));
}

int TPersaXMLQuery::InternalAddObject(TObject* object)
{
    // Taken before the insertion, so the count of old entries is the index of the new one.
    const int index = InternalGetObjectCount();
    InternalInsertObject(index, object);
    return index;
}

// Erasing the entry destroys its reference, which gives back the query's hold on the object. The
// result is the former index, or -1 when the object was not listed.
int TPersaXMLQuery::InternalRemoveObject(TObject* object)
{
    const int index = InternalIndexOfObject(object);
    if (index >= 0)
        FObjectReferenceList->erase(FObjectReferenceList->begin() + index);
    return index;
}

void TPersaXMLQuery::InternalReleaseObject(TObject* object)
{
    const int index = InternalIndexOfObject(object);
    // The reference gives its count back and goes on designating the
    // object, which the next access reads again.
    if (index >= 0)
        (*FObjectReferenceList)[index]->DestroyInstance();
}

// Collects only the objects already in memory and starts no loading, so calling it on a large
// result is cheap.
void TPersaXMLQuery::GetFetchedObjects(TPersaObjectReferenceList& list)
{
    if (!FObjectReferenceList)
        return;
    for (const auto& reference : *FObjectReferenceList)
        if (reference->HasInstance())
            list.Add(reference->Instance());
}

namespace {

// Takes the first path found in the order entry and joins its attributes with dots, for example
// "Address.City". An entry without a path gives an empty text.
QString pathTextOf(const TPersaPQLOrderSpec* spec)
{
    const QList<const TPersaPQLObject*> paths = CollectObjects(spec, TPersaPQLPath::ClassInfo());
    if (paths.isEmpty())
        return QString();
    const auto* path = static_cast<const TPersaPQLPath*>(paths.first());
    QStringList parts;
    for (int i = 0; i < path->AttributeCount(); ++i)
        parts << path->Attributes(i);
    return parts.join(QLatin1Char('.'));
}

// The quicksort the query has always used, so that references of equal
// values keep the order they always had; `compare` is called with indexes
// into the list as it is being reordered, `swap` exchanges two of them.
template <class Compare, class Swap>
void quickSort(int left, int right, const Compare& compare, const Swap& swap)
{
    while (left < right) {
        int i = left;
        int j = right;
        // The pivot is a position and not a copy of the value, because the comparison knows only
        // indexes.
        int pivot = (left + right) / 2;
        do {
            // The bounds keep a comparison that is not consistent (a value
            // that compares unequal to itself) inside the list.
            while (i < right && compare(i, pivot) < 0)
                ++i;
            while (j > left && compare(j, pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    swap(i, j);
                // A swap may move the pivot's element, so its index has to follow. With keys 2, 3,
                // 1 the pivot is position 1; swapping positions 1 and 2 gives 2, 1, 3, and the
                // pivot becomes 2. Without this, later comparisons would use a different value.
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion and the right part by the next turn of the outer
        // loop.
        if (left < j)
            quickSort(left, j, compare, swap);
        left = i;
    }
}

} // namespace

// Orders the references by the values of their objects. The values are fetched once for each
// object before sorting, so that a comparison reads only prepared keys. Both the list and the
// parsed command must exist when it is called.
void TPersaXMLQuery::Sort()
{
    auto& list = *FObjectReferenceList;
    // One reference is in order without being read.
    if (list.size() < 2)
        return;
    // The paths and directions of the ORDER BY, then every object's values
    // at those paths, in the list's order.
    QStringList paths;
    QList<bool> descending;
    // The order entries form a chain. The path and the direction are added together, or skipped
    // together, because the comparison uses one index for both lists.
    for (const TPersaPQLOrder* order = FPQLCommand->Order(); order; order = order->NextOrder())
        if (const TPersaPQLOrderSpec* spec = order->OrderSpec()) {
            paths << pathTextOf(spec);
            descending << (spec->OrderDirection() == TPersaPQLOrderDirection::odDesc);
        }
    // Row i holds the values of reference i, one for each path. The two containers have to stay in
    // step for as long as the sort runs.
    std::vector<std::vector<Variant>> keys(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Load keeps the query's count on the object, so after sorting every listed object stays
        // in memory.
        TPersaObject* object = Load(list[i].get());
        keys[i].reserve(size_t(paths.size()));
        for (const QString& path : paths)
            keys[i].push_back(PersaGetProperty(object, path));
    }
    // The first path whose values differ decides, and a descending path has its sign reversed. For
    // rows (1, "a") and (1, "b") with the second path descending, the first path gives 0 and the
    // second puts "b" in front.
    const auto compare = [&](int a, int b) {
        for (qsizetype k = 0; k < paths.size(); ++k) {
            int result = PersaCompareVariants(keys[size_t(a)][size_t(k)], keys[size_t(b)][size_t(k)]);
            if (descending[k])
                result = -result;
            if (result != 0)
                return result;
        }
        return 0;
    };
    // References and keys are exchanged together; moving only one of them would make the following
    // comparisons use another object's values.
    const auto swap = [&](int a, int b) {
        std::swap(list[size_t(a)], list[size_t(b)]);
        std::swap(keys[size_t(a)], keys[size_t(b)]);
    };
    quickSort(0, int(list.size()) - 1, compare, swap);
}

// ---- Build commands -------------------------------------------------------------------------------------

const TClassInfo& TPersaDBBuildXMLCommand::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaDBBuildXMLCommand>("TPersaDBBuildXMLCommand").Parent<TPersaDBBuildCommand>());
    return info;
}

// These commands act on folders and have no statement text. The single position 0 answers with an
// empty text, and any other index is an error.
QString TPersaDBBuildXMLCommand::Statements(int index) const
{
    if (index != 0)
        throw EPersaDBBuildError(QStringLiteral("Command index out of bounds."));
    return QString();
}

TXMLFilesAccessor* TPersaDBBuildXMLCommand::Accessor() const
{
    return requireAccessor(Connector());
}

// Prefers the new metadata and falls back to the old one. With neither, the name is empty, which
// the drop command has to handle.
QString TPersaDBBuildXMLCommand::TableName() const
{
    TPersaMetadata* metadata = NewMetadata() ? NewMetadata() : OldMetadata();
    return metadata ? metadata->Name() : QString();
}

const TClassInfo& TPersaDBBuildXMLAddTableCommand::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaDBBuildXMLAddTableCommand>("TPersaDBBuildXMLAddTableCommand")
                                     .Parent<TPersaDBBuildXMLCommand>());
    return info;
}

// Only the root folder is made here. The folder of the storage itself appears when its first
// object is stored, through StorageFolderOf.
void TPersaDBBuildXMLAddTableCommand::InternalExecute()
{
    createRootWithParents(Accessor());
}

const TClassInfo& TPersaDBBuildXMLDropTableCommand::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaDBBuildXMLDropTableCommand>("TPersaDBBuildXMLDropTableCommand")
                                     .Parent<TPersaDBBuildXMLCommand>());
    return info;
}

// Empties the storage's folder and then removes it. A storage that has no folder needs no work and
// raises no error.
void TPersaDBBuildXMLDropTableCommand::InternalExecute()
{
    TXMLFilesAccessor* accessor = Accessor();
    const QString table = TableName();
    // An empty name would make the path below the root folder itself, and the files in it would be
    // deleted.
    if (table.isEmpty())
        return;
    const QString folder = accessor->RootFolder() + table;
    if (!DirectoryExists(folder))
        return;
    for (const QString& name : ListDirectory(IncludeTrailingPathDelimiter(folder) + QStringLiteral("*.*")))
        DeleteFile(IncludeTrailingPathDelimiter(folder) + name);
    // Comes last because only an empty folder can be removed. If something is left in it, the
    // folder stays and no error is raised.
    QDir().rmdir(folder);
}

// The connector goes to the registration function of TPersaConnector, while the accessor and the
// connection definition use the general one. It has to run before these classes are looked up by
// name.
void RegisterPersaObjectsBrokersXMLClasses()
{
    RegisterClass(TXMLFilesAccessor::ClassInfo());
    RegisterClass(TPersaXMLConnectionDef::ClassInfo());
    TPersaConnector::RegisterClass(TPersaXMLConnector::ClassInfo());
}

