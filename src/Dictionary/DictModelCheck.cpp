// The check of a dictionary folder at open: what the store passes over or
// cannot show (second files of one object, files that no module lists,
// leftovers of interrupted writes, folders and links where object files
// are expected, objects whose module is missing), each named.

#include "DictModel.h"
#include "DictModelPrivate.h"

#include "FileUtils.h"
#include "List.h"
#include "Format.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PropValues.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Looks a text up by its id in the group "DictModelCheck" and hands over both language versions.
// The id is plain ASCII, but the Italian literals hold accented letters such as "può", so the
// texts must be decoded as UTF-8.
QString message(const char* id, const char* italian, const char* english)
{
    return GetMsgMultiLanguage(QStringLiteral("DictModelCheck"), QString::fromLatin1(id), QString::fromUtf8(italian),
                               QString::fromUtf8(english));
}

// Empty when the class has no registered metadata. The list of root storages drops such names
// before it is scanned, because root + "" would be the root folder itself.
QString storageOf(const char* className)
{
    const TPersaClassMetadata* metadata = PersaFindClassMetadata(QString::fromLatin1(className));
    return metadata ? metadata->TableName() : QString();
}

// Upper case makes the match ignore case, and the separator U+001F keeps the two parts apart:
// without it "AB" + "C" and "A" + "BC" would give one key. The members a module lists and the
// files found on disk must both be keyed here, or they would never match.
QString keyOf(const QString& className, const QString& objectId)
{
    return UpperCase(className) + QChar(u'\x1f') + UpperCase(objectId);
}

// Brings the spellings of one folder to a single key: "Shop" and "shop/" compare equal. Use it for
// comparing only, since the upper-case result need not exist on a case-sensitive file system.
QString folderKey(const QString& folder)
{
    return UpperCase(IncludeTrailingPathDelimiter(NormalizePathDelimiters(folder)));
}

// A link that leads nowhere: to itself, round a loop, or to nothing.
bool isDeadLink(const QFileInfo& info)
{
    // The static exists() follows the link, while isSymLink() looks at the link itself, so both
    // conditions hold only when the target cannot be reached.
    return info.isSymLink() && !QFileInfo::exists(info.absoluteFilePath());
}

// Turns the exception of the Id check into a yes or no. Only EPersaError counts as "no"; another
// exception passes through to the caller.
bool namesAFile(const QString& objectId)
{
    try {
        PersaXMLCheckObjectId(objectId);
        return true;
    } catch (const EPersaError&) {
        return false;
    }
}

// Works on its own copy and replaces control characters, line breaks and tabs included, so that an
// Id with a line feed in it still gives a one-line warning: "A\nB" is shown as "A?B".
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char('?');
    return text;
}

// What the folder scan needs to know of one module. Folder stays empty when the module has no
// repository path, and Members holds keys made by keyOf.
struct TModuleFolder
{
    QString ModuleId;
    QString Folder; // relative to the root, with a trailing delimiter
    QSet<QString> Members;
};

} // namespace

// Gives the warning for one listed member, or an empty string when there is nothing to say: a null
// argument, a connector that is not XML or not connected, or an Id that can name a file.
// CheckDictionaryFolder calls it for each member and adds only non-empty results.
QString MemberIdNoFileWarning(TPersaConnector* connector, TDictModule* module, TDictObjectIdentifier* member)
{
    auto* xml = dynamic_cast<TPersaXMLConnector*>(connector);
    if (!module || !member || !xml || !xml->HasConnection() || namesAFile(member->Id()))
        return QString();
    auto* accessor = dynamic_cast<TXMLFilesAccessor*>(xml->Connection());
    if (!accessor)
        return QString();
    return Format(message("WRN_MEMBER_ID_NO_FILE",
                          "Il modulo %s (file \"%s\") elenca l'oggetto %s('%s'), il cui codice non può "
                          "nominare un file: non è letto",
                          "The module %s (file \"%s\") lists the object %s('%s'), whose Id cannot name a "
                          "file: it is not read"),
                  {module->Id(), accessor->GetObjectFileName(storageOf("TDictModule"), module->ClassName(), module->Id()),
                   member->Description(), printable(member->Id())});
}

namespace {

// The objects of `className` that a query of the store lists, in its order:
// from the list the open loaded, or else from the store.
void forEachObjectOf(TPersaConnector* connector, const TObjectList* loaded, const QString& className,
                     const std::function<bool(TPersaObject*)>& visit)
{
    // Without a loaded list the store is queried. With one, the list may mix classes, so items are
    // filtered by exact class name, ignoring case; a descendant with another class name is not
    // visited. The walk over the list ends as soon as `visit` returns false.
    if (!loaded) {
        ForEachStoredObject(connector, className, visit);
        return;
    }
    for (int i = 0; i < loaded->Count(); ++i) {
        auto* object = dynamic_cast<TPersaObject*>(loaded->Items(i));
        if (object && SameText(object->ClassName(), className) && !visit(object))
            break;
    }
}

} // namespace

// Gathers the modules first, since the later steps all compare against them: scanning the root and
// module folders, pairing files of one object, looking for unregistered folders, and checking
// module names. Returns an empty list when the connector is not a connected XML one with a file
// accessor.
QStringList CheckDictionaryFolder(TPersaConnector* connector, const TObjectList* loaded)
{
    QStringList warnings;
    auto* xml = dynamic_cast<TPersaXMLConnector*>(connector);
    if (!xml || !xml->HasConnection())
        return warnings;
    auto* accessor = dynamic_cast<TXMLFilesAccessor*>(xml->Connection());
    if (!accessor)
        return warnings;
    const QString root = accessor->RootFolder();
    // Null for other kinds of accessor; class names are then taken from the file names as they
    // stand.
    const auto* pz = dynamic_cast<TPzXMLFilesAccessor*>(accessor);

    QSet<QString> moduleIds;
    QList<TModuleFolder> moduleFolders;
    forEachObjectOf(connector, loaded, QStringLiteral("TDictModule"), [&](TPersaObject* object) {
        auto* module = dynamic_cast<TDictModule*>(object);
        if (!module)
            return true;
        moduleIds.insert(UpperCase(module->Id()));
        TModuleFolder entry;
        entry.ModuleId = module->Id();
        // An empty path is kept empty instead of being given a delimiter, because the steps below
        // use isEmpty() to pass over modules without a folder of their own.
        entry.Folder = module->RepositoryPath().isEmpty()
                           ? QString()
                           : IncludeTrailingPathDelimiter(NormalizePathDelimiters(module->RepositoryPath()));
        for (int i = 0; i < module->DictClassListCount(); ++i)
            if (TDictObjectIdentifier* member = module->GetDictClassList(i)) {
                entry.Members.insert(keyOf(member->Description(), member->Id()));
                // An Id that could lead out of its folder ("../X") names no
                // file of the store: nothing is read for it, and the module
                // keeps the entry as it is.
                const QString unreadable = MemberIdNoFileWarning(connector, module, member);
                if (!unreadable.isEmpty())
                    warnings << unreadable;
            }
        moduleFolders << entry;
        return true;
    });

    // Objects of these three classes are looked for both under the root and under each module
    // folder; the classes added below are looked for under the root only.
    const QStringList memberStorages = {storageOf("TDictTable"), storageOf("TDictView"), storageOf("TDictStoredProc")};
    QStringList rootStorages = memberStorages;
    for (const char* name : {"TDictModule", "TDictFieldType", "TDictFieldKind", "TDictTriggerType", "TDictScript",
                             "TDictScriptType"})
        rootStorages << storageOf(name);
    rootStorages.removeAll(QString());
    rootStorages.removeDuplicates();

    // Folder (relative to the root) -> the modules that register it.
    QHash<QString, QList<const TModuleFolder*>> registered;
    // The hash keeps pointers into moduleFolders, so that list must not be changed from here on.
    // Several modules may register one folder and then share an entry.
    for (const TModuleFolder& entry : moduleFolders)
        if (!entry.Folder.isEmpty())
            registered[folderKey(entry.Folder)] << &entry;

    QHash<QString, QStringList> filesOfObject;
    // QHash has no dependable order; this list keeps the order in which objects were first met, so
    // the warnings come out in scan order.
    QStringList objectOrder;
    // `modules` is null for folders under the root, where no module has to list a file, and the
    // membership test is then skipped.
    const auto scan = [&](const QString& folder, const QList<const TModuleFolder*>* modules) {
        // The trailing delimiter has to go, so that the link itself is examined and not what it
        // points to.
        const QFileInfo folderInfo(ExcludeTrailingPathDelimiter(folder));
        if (isDeadLink(folderInfo)) {
            warnings << Format(message("WRN_FOLDER_LINK", "La cartella \"%s\" è un collegamento che non porta a una "
                                                          "cartella: i suoi oggetti non sono letti",
                                       "The folder \"%s\" is a link that leads to no folder: its objects are not read"),
                               {folderInfo.filePath()});
            return;
        }
        // A missing folder is normal, for a class without stored objects, and gives no warning.
        const QDir dir(folder);
        if (!dir.exists())
            return;
        // QDir::System is needed for dead links to be listed at all, and QDir::Dirs for folders
        // named like object files. Sorting by name keeps the result the same from run to run.
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& info : entries) {
            const QString name = info.fileName();
            // Tested before the extension, so that a leftover is reported whatever its name ends
            // in.
            if (PersaXMLIsTemporaryFile(name)) {
                warnings << Format(message("WRN_TEMPORARY_FILE",
                                           "Il file temporaneo \"%s\" è rimasto da una scrittura interrotta: può "
                                           "contenere l'ultima modifica, che non è letta",
                                           "The temporary file \"%s\" was left by an interrupted write: it may hold "
                                           "the last change, which is not read"),
                                   {info.filePath()});
                continue;
            }
            if (!name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                continue;
            // Dead links and folders must leave the loop before the file is recorded, or they
            // would count as a second file of an object.
            if (isDeadLink(info)) {
                warnings << Format(message("WRN_FILE_LINK", "Il file \"%s\" è un collegamento che non porta a un "
                                                            "file: non è letto",
                                           "The file \"%s\" is a link that leads to no file: it is not read"),
                                   {info.filePath()});
                continue;
            }
            if (info.isDir()) {
                warnings << Format(message("WRN_FOLDER_AS_FILE",
                                           "\"%s\" è una cartella con il nome di un file di oggetto: non è letta",
                                           "\"%s\" is a folder named like an object file: it is not read"),
                                   {info.filePath()});
                continue;
            }
            QString className, objectId;
            int updateCount = 0;
            if (!PersaXMLSplitFileName(name, className, objectId, updateCount))
                continue;
            // The class name must be mapped before the key is built, because the modules' members
            // are keyed by the class name used in memory.
            if (pz)
                className = pz->MemoryClassName(className);
            const QString key = keyOf(className, objectId);
            if (!filesOfObject.contains(key))
                objectOrder << key;
            filesOfObject[key] << info.filePath();
            // One listing is enough: if modules A and B share a folder and only B lists the
            // object, there is no warning. If neither does, the warning names the first of them.
            if (modules) {
                bool listed = false;
                for (const TModuleFolder* module : *modules)
                    listed = listed || module->Members.contains(key);
                if (!listed)
                    warnings << Format(message("WRN_NOT_LISTED",
                                               "Il file \"%s\" è nella cartella del modulo %s, che non elenca "
                                               "l'oggetto %s('%s')",
                                               "The file \"%s\" is in the folder of the module %s, which does not "
                                               "list the object %s('%s')"),
                                       {info.filePath(), modules->first()->ModuleId, className, objectId});
            }
        }
    };
    // The names are joined without a delimiter, so this relies on the root folder ending in one.
    for (const QString& storage : rootStorages)
        scan(root + storage, nullptr);
    // A folder shared by two modules is scanned once; a second scan would record each file again
    // and report it as two files of one object.
    QSet<QString> scannedModuleFolders;
    for (const TModuleFolder& entry : moduleFolders) {
        if (entry.Folder.isEmpty() || scannedModuleFolders.contains(folderKey(entry.Folder)))
            continue;
        scannedModuleFolders.insert(folderKey(entry.Folder));
        // The registered spelling may differ in case from the folder on disk. If nothing is found
        // the registered path is used, and the scan simply meets no folder.
        const QString found = FindPathIgnoringCase(ExcludeTrailingPathDelimiter(root + entry.Folder));
        const QString base = IncludeTrailingPathDelimiter(found.isEmpty() ? root + entry.Folder : found);
        const QList<const TModuleFolder*>& modules = registered[folderKey(entry.Folder)];
        for (const QString& storage : memberStorages)
            scan(base + storage, &modules);
    }
    for (const QString& key : objectOrder) {
        const QStringList& files = filesOfObject[key];
        // Each further file is paired with the first one found: three files give two warnings.
        // Class name and Id are cut back out of the key, so they appear in upper case.
        for (int i = 1; i < files.size(); ++i)
            warnings << Format(message("WRN_TWO_FILES",
                                       "L'oggetto %s('%s') ha due file, \"%s\" e \"%s\": se ne mostra uno solo",
                                       "The object %s('%s') has two files, \"%s\" and \"%s\": only one is shown"),
                               {key.section(QChar(u'\x1f'), 0, 0), key.section(QChar(u'\x1f'), 1), files.first(),
                                files[i]});
    }

    // Folders under the root that hold object folders of the members but
    // that no module registers: their objects are not read.
    const QDir rootDir(root);
    // Only direct subfolders of the root are looked at, and the root's own storage folders are
    // passed over.
    for (const QFileInfo& info : rootDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString relative = info.fileName() + QLatin1Char('/');
        if (registered.contains(folderKey(relative)) ||
            rootStorages.contains(info.fileName(), Qt::CaseInsensitive))
            continue;
        bool holdsObjects = false;
        for (const QString& storage : memberStorages)
            holdsObjects = holdsObjects || QDir(info.filePath() + QLatin1Char('/') + storage).exists();
        if (holdsObjects)
            warnings << Format(message("WRN_FOLDER_NOT_REGISTERED",
                                       "La cartella \"%s\" contiene oggetti, ma nessun modulo la registra: non sono "
                                       "letti",
                                       "The folder \"%s\" holds objects, but no module registers it: they are not "
                                       "read"),
                               {info.filePath()});
    }

    // Objects that name a module that is missing.
    for (const char* className : {"TDictTable", "TDictView", "TDictStoredProc", "TDictScript"})
        forEachObjectOf(connector, loaded, QString::fromLatin1(className), [&](TPersaObject* object) {
            if (!object)
                return true;
            // Read by property name, so that one loop serves all four classes. An empty name means
            // that the object belongs to no module and is not reported.
            const QString moduleName = GetPropValue(*object, QStringLiteral("ModuleName")).ToString();
            if (!moduleName.isEmpty() && !moduleIds.contains(UpperCase(moduleName)))
                warnings << Format(message("WRN_MODULE_MISSING",
                                           "L'oggetto %s('%s') appartiene al modulo %s, che manca",
                                           "The object %s('%s') belongs to the module %s, which is missing"),
                                   {object->ClassName(), object->Id(), moduleName});
            return true;
        });
    // The same text can arise twice, for example when a module lists one unusable Id two times.
    // The first occurrence stays and the order is kept.
    warnings.removeDuplicates();
    return warnings;
}
