#pragma once

// The XML-file object store: every stored object is one XML file,
//     <root>/<storage name>/<class name>.<Id>.1.xml
// one folder per storage name directly under the root. This unit holds the
// file layout (building and splitting object file names, listing the
// storage folders) and the file accessor that the store's connector uses.

#include "Component.h"
#include "CustomConnection.h"
#include "PersaBrokers.h"
#include "PersaStreamable.h"
#include "PersaXMLFileStamps.h"
#include "Set.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TPersaObject;
class TStringList;
class TXMLFolderEntries;
class TStrings;

enum class TXMLFileFormat { xffUtf8, xffIso };
TAVORIN_ENUM_NAMES(TXMLFileFormat, "xffUtf8", "xffIso");

using TXMLFileOpenEvent =
    std::function<bool(TPersaObject* object, const QString& objectId, const QString& fileName)>;
using TXMLFileSaveEvent = std::function<bool(TPersaObject* object, const QString& fileName)>;

// EPersaError when the Id cannot be part of a file name inside its storage
// folder: empty, "." or "..", or holding "/", "\", NUL or another control
// character. Checked before any file name is built from it.
void PersaXMLCheckObjectId(const QString& objectId);

// EPersaError when the class name cannot be the class part of a file name:
// empty, or holding ".", "/", "\" or a control character (the name would
// not split back, or would leave the storage folder).
void PersaXMLCheckClassName(const QString& className);

// The base rule of the layout; `rootFolder` with or without a trailing
// delimiter. The class name and the Id are checked first.
QString PersaXMLObjectFileName(const QString& rootFolder, const QString& storageName, const QString& className,
                               const QString& objectId);

// A file name split back: the class is the text before the first ".", the Id
// the text between the first and the second-to-last ".", the update count
// the number between the last two dots (0 when it is none). False when the
// name has fewer than three dots.
bool PersaXMLSplitFileName(const QString& fileName, QString& className, QString& objectId, int& updateCount);

// A temporary file left by an interrupted atomic write: "<object file>.xml"
// followed by "." and six letters or digits.
bool PersaXMLIsTemporaryFile(const QString& fileName);

// EPersaConflict "L'oggetto %s('%s') è stato aggiornato da un'altra
// sessione" (in the interface language): the object's file was changed by
// another session since this one read it.
[[noreturn]] void PersaXMLRaiseUpdatedElsewhere(const QString& className, const QString& objectId);

// The folder as it is on disk: the exact name, else (folders made on
// Windows) an existing folder whose name differs only in case; when there is
// neither, it is made, one level, inside its parent as found on disk.
// EInOutError "Impossibile creare la cartella ..." when that fails.
QString PersaXMLEnsureFolder(const QString& folder);

class TXMLFilesAccessor : public TCustomConnection
{
    TAVORIN_CLASS_INFO

public:
    explicit TXMLFilesAccessor(TComponent* owner = nullptr);
    ~TXMLFilesAccessor() override;

    // Always with a trailing path delimiter.
    QString RootFolder() const;
    void SetRootFolder(const QString& value);
    TXMLFileFormat XMLFileFormat() const { return FXMLFileFormat; }
    void SetXMLFileFormat(TXMLFileFormat value) { FXMLFileFormat = value; }
    TXMLFileOpenEvent OnCustomLoadXMLFile;
    TXMLFileSaveEvent OnCustomSaveToXMLFile;

    // Connecting creates the root folder when it is missing (one level;
    // EInOutError when that fails).

    // The existing file of that name when there is one (for folders made on
    // Windows, a case-insensitive match); else the name by the layout, in
    // the storage folder as it is on disk. EPersaError without a root folder.
    virtual QString GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                      const QString& objectId);
    bool LocatePersaObject(const QString& storageName, const QString& objectClassName, const QString& objectId);
    // False when the file is missing; EInOutError "Errore nel caricamento
    // del file ..." naming the file when it cannot be read or parsed.
    bool ReadPersaObject(TPersaObject* object, const QString& storageName, const QString& objectId,
                         int& objectUpdateCount);
    // LocatePersaObject, then ReadPersaObject of the file it found, the
    // file's name worked out once: false when the file is missing.
    bool ReadLocatedPersaObject(TPersaObject* object, const QString& storageName, const QString& objectId,
                                int& objectUpdateCount);
    // The file is replaced as a whole, so a failed write leaves the old one.
    // After an Id change the file of the new Id is written first and the
    // old one deleted only then: the object is never left without a file.
    bool WritePersaObject(TPersaObject* object, const QString& storageName, int& objectUpdateCount);
    // Deletes the file of the persistent Id (the current one for an object
    // never stored); whether it was deleted.
    bool DeletePersaObject(TPersaObject* object, const QString& storageName);
    // Whether the object's file changed since this accessor last read or
    // wrote it (another session stored over it or deleted it); never for a
    // file it did not read or write.
    bool CheckConflict(TPersaObject* object, const QString& storageName, const QString& objectId);
    // The stamps of the files this accessor read or wrote.
    TXMLFileStamps& FileStamps() { return FFileStamps; }
    // Writes the object into that file, its folder made when missing, as a
    // store would write it there (its stamp taken as this accessor's write).
    void WriteObjectFile(TPersaObject* object, const QString& fileName);
    // What the queries passed over (a second file of one object, a file
    // that is not where its object is kept), each text once until cleared.
    const QStringList& Warnings() const { return FWarnings; }
    void AddWarning(const QString& text);
    void ClearWarnings() { FWarnings.clear(); }
    // The names of the entries of each storage folder, in the order of
    // `storageNames` and, within a folder, sorted in code-unit order; the
    // mask defaults to "*.xml"; temporary files of interrupted writes are
    // never listed.
    virtual void LoadFileList(TStringList* fileList, const TStrings* storageNames, const QString& filterWildCard);
    // Whether a listed file of that class and Id can be read as its object;
    // when not, `keptAs` is the file the object would be read from. Always
    // true here: every listed folder is a storage folder of its class.
    virtual bool KeepsListedObject(const QString& className, const QString& objectId, QString& keptAs);
    // The class in memory of a class name taken from a file name; the same
    // name unless the accessor maps class names.
    virtual QString ClassNameOfFile(const QString& fileClassName) const { return fileClassName; }

protected:
    // The root folder with a trailing delimiter; EPersaError when none is
    // set (the empty root would be the file system's root).
    QString CheckedRootFolder() const;
    bool GetConnected() override { return FConnected; }
    void DoConnect() override;
    void DoDisconnect() override;
    virtual bool LoadObjectFromFile(TPersaObject* object, const QString& objectId, const QString& fileName);
    virtual bool SaveObjectToFile(TPersaObject* object, const QString& fileName);
    // Replaces the file with `bytes` (SaveFileAtomically) for
    // SaveObjectToFile: the stamp of the write is then taken from these
    // bytes, not by reading the file back. Raises as SaveFileAtomically.
    void SaveObjectBytes(const QString& fileName, const QByteArray& bytes);
    // Reads the whole file for LoadObjectFromFile (LoadBytesFromFile): the
    // stamp of the read is then taken from these bytes, not by reading the
    // file a second time, which could also see another session's later write.
    QByteArray LoadObjectBytes(const QString& fileName);
    virtual bool ObjectFileExists(const QString& objectClassName, const QString& objectId, const QString& fileName);
    virtual bool DeleteObjectFile(TPersaObject* object, const QString& fileName);
    // Whether OnCustomLoadXMLFile read the object; its failures are raised
    // again as EInOutError naming the file.
    bool CustomLoad(TPersaObject* object, const QString& objectId, const QString& fileName);
    // Reads the object from its decoded XML text (PersaXMLDecodeFileText);
    // failures are raised again as EInOutError naming the file.
    void ReadObjectFromText(TPersaObject* object, const QString& text, const QString& fileName);
    // Appends the listed entries of one folder.
    void AppendFolderEntries(TStringList* fileList, const QString& folder, const QString& filterWildCard);

private:
    bool ReadPersaObjectFile(TPersaObject* object, const QString& objectId, const QString& fileName,
                             int& objectUpdateCount);
    // The folder of a file to write, as it is on disk, made when missing
    // (and the root with it).
    QString StorageFolderOf(const QString& fileName);
    // SaveObjectToFile, then the file's stamp and its entry in the folder's
    // listing; whether the file was written.
    bool SaveAndNote(TPersaObject* object, const QString& folder, const QString& fileName);

    bool FConnected = false;
    QString FRootFolder;
    // What SaveObjectBytes wrote last, for the stamp of that write.
    QString FSavedFileName;
    QByteArray FSavedBytes;
    // What LoadObjectBytes read last, for the stamp of that read.
    QString FLoadedFileName;
    QByteArray FLoadedBytes;
    TXMLFileFormat FXMLFileFormat = TXMLFileFormat::xffUtf8;
    TXMLFileStamps FFileStamps;
    QStringList FWarnings;
    // The storage folders' entries, for naming files without listing.
    std::unique_ptr<TXMLFolderEntries> FFolderEntries;
};

// ---- Connection definition, connector, broker and resolver -------------------------------------

class TPersaXMLConnectionDef : public TPersaConnectionBasedConnectionDef
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaXMLConnectionDef(TCollection* collection = nullptr);
    ~TPersaXMLConnectionDef() override;

    const QString& RootFolder() const { return FRootFolder; }
    void SetRootFolder(const QString& value) { FRootFolder = value; }
    TXMLFileFormat XMLFileFormat() const { return FXMLFileFormat; }
    void SetXMLFileFormat(TXMLFileFormat value) { FXMLFileFormat = value; }

    QString ConnectionTypeName() const override { return QStringLiteral("XML"); }
    const TClassInfo& ConnectorClass() const override;
    // Shows the edit form the program start installed (see
    // SetPersaXMLConnectionDefEditor); without one nothing is confirmed.
    bool Edit() override;
    // A TXMLFilesAccessor owned by `owner`, with the root folder and format.
    TCustomConnection* CreateConnection(TPersaConnectionBasedConnector* owner) override;

private:
    QString FRootFolder;
    TXMLFileFormat FXMLFileFormat = TXMLFileFormat::xffUtf8;
};

// The edit form of an XML connection definition lives with the windows; the
// program start installs it here so that this broker links no widgets. True
// when the user confirmed the changed values.
using TPersaXMLConnectionDefEditor = std::function<bool(TPersaXMLConnectionDef& def)>;
// Installs the editor and returns the one installed before; an empty one
// removes it.
TPersaXMLConnectionDefEditor SetPersaXMLConnectionDefEditor(TPersaXMLConnectionDefEditor editor);

class TPersaXMLConnector : public TPersaConnectionBasedConnector
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaXMLConnector(TComponent* owner = nullptr);
    ~TPersaXMLConnector() override;

    // EPersaError "Connessione non assegnata" without one; EInvalidCast for
    // a connection of another class.
    TXMLFilesAccessor* Accessor();
    void SetAccessor(TXMLFilesAccessor* value) { SetConnection(value); }
    // Only sfXML is accepted; any other value is ignored.
    void SetBlobStreamFormat(TPersaStreamFormat value) override;
    const TClassInfo& ConnectionDefClass() const { return TPersaXMLConnectionDef::ClassInfo(); }

protected:
    TPersaBroker* CreateBroker() override;
    QString GetDatabaseName() override;
    // Whether the root folder exists; never without an accessor.
    bool GetDatabaseExists() override;
    // EPropertyError "Connessione non assegnata" without an accessor;
    // EInOutError "Cannot create directory %s" when the root cannot be made.
    void InternalCreateDatabase() override;
    TPersaQuery* InternalCreateQuery() override;
    void InternalStartTransaction() override {}
    void InternalCommitTransaction() override {}
    void InternalRollbackTransaction() override {}
};

// Called first thing when an XML connector is destroyed, while all of it is
// still there: a layer that keeps objects of a connector lets them go here.
// One hook; nullptr removes it.
using TPersaXMLConnectorDestroyingHook = void (*)(TPersaXMLConnector* connector);
void SetPersaXMLConnectorDestroyingHook(TPersaXMLConnectorDestroyingHook hook);

class TPersaXMLResolver;

class TPersaXMLBroker : public TPersaCustomRelationalBroker
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaXMLBroker(TPersaConnector* connector = nullptr);
    ~TPersaXMLBroker() override;

    TXMLFilesAccessor* Accessor() const;
    // Found by storage name ignoring case; made on first demand.
    TPersaXMLResolver* ResolverOf(const QString& storageName);
    TPersaCustomResolver* EnsureResolver(TPersaAttributeMap* map) override;
    TPersaDBBuildCommand* CreateDBBuildCommand(TPersaDBBuildCommandType commandType) override;
    // A TPersaXMLCatalog.
    TPersaCatalog* CreateCatalog(TPersaScheme* scheme) override;
    const TClassInfo* GetCatalogClass() override;

protected:
    TPersaQuery* InternalCreateQuery() override;

private:
    std::vector<std::unique_ptr<TPersaXMLResolver>> FResolverList;
};

class TPersaXMLResolver : public TPersaCustomResolver
{
    TAVORIN_CLASS_INFO

public:
    TPersaXMLResolver(TPersaXMLBroker* broker, const QString& storageName);
    ~TPersaXMLResolver() override;

    const QString& StorageName() const { return FStorageName; }

protected:
    // Whether this store keeps the object's class (its table is the
    // store's): only then is the object's file looked for before a read.
    bool LocatesFileOf(TPersaObject* object) const;
    bool ObjectExists(TPersaObject* object, const QString& objectId);
    void InternalRetrieveMap(TPersaObject* object, const QString& objectId, TPersaAttributeMap* map,
                             TPersaConflictAction conflictAction, TPersaOperationInfo& info,
                             TPersaAbstractObjectData* objectData) override;
    void InternalStoreMap(TPersaObject* object, TPersaAttributeMap* map, TPersaConflictAction conflictAction,
                          TPersaOperationInfo& info) override;
    void InternalDisposeMap(TPersaObject* object, TPersaAttributeMap* map, TPersaConflictAction conflictAction,
                            TPersaOperationInfo& info) override;

private:
    TXMLFilesAccessor* Accessor() const;
    // EPersaConflict "L'oggetto %s('%s') esiste già" when the file of the
    // object's Id belongs to another object.
    void CheckNotOverwritingAnother(TPersaObject* object);
    QString FStorageName;
};

// ---- Query and translator ------------------------------------------------------------------------

class TPersaObjectReference;
class TPersaXMLQuery;

class TPersaXMLTranslator : public TPersaRelationalTranslator
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaXMLTranslator(TPersaQuery* query = nullptr);
    ~TPersaXMLTranslator() override;

protected:
    // The storage folders and class names of the query: the translated
    // table and the FROM class, with ANY every registered descendant too.
    void AfterTranslate() override;
};

// Lists the storage folders of its classes; objects are read when they are
// accessed, or all at once when the command orders the result. The WHERE
// part is not evaluated.
class TPersaXMLQuery : public TPersaCustomRelationalQuery
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaXMLQuery(TPersaConnector* connector = nullptr);
    ~TPersaXMLQuery() override;

    const QString& FilterWildCard() const { return FFilterWildCard; }
    // Reopens an open query.
    void SetFilterWildCard(const QString& value);
    const QStringList& StorageNames() const { return FStorageNames; }
    void SetStorageNames(const QStringList& value);
    const QStringList& ObjectClassNames() const { return FObjectClassNames; }
    void SetObjectClassNames(const QStringList& value);

    std::unique_ptr<TPersaRelationalTranslator> CreateTranslator() override;

protected:
    bool GetActive() override { return FObjectReferenceList != nullptr; }
    TParams* GetParams() override;
    int InternalAddObject(TObject* object) override;
    void InternalClose() override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    void InternalInsertObject(int index, TObject* object) override;
    void InternalOpen() override;
    void InternalReleaseObject(TObject* object) override;
    int InternalRemoveObject(TObject* object) override;
    bool ObjectFetched(int index) override;
    QString InternalGetObjectReferenceId(int index) override;
    QString GetStatement() const override { return FStatement; }
    void SetStatementValue(const QString& value) override { FStatement = value; }
    void GetFetchedObjects(TPersaObjectReferenceList& list) override;

private:
    TXMLFilesAccessor* Accessor() const;
    TPersaObject* Load(TPersaObjectReference* reference);
    // Orders the references by the command's ORDER BY; each object is read
    // and its ordering values taken once.
    void Sort();

    std::unique_ptr<std::vector<std::unique_ptr<TPersaObjectReference>>> FObjectReferenceList;
    QString FStatement;
    std::unique_ptr<TParams> FParamsObject;
    QStringList FStorageNames;
    QStringList FObjectClassNames;
    std::unique_ptr<TPersaPQLCommand> FPQLCommand;
    QString FFilterWildCard;
};

// ---- Build commands --------------------------------------------------------------------------------

class TPersaDBBuildXMLCommand : public TPersaDBBuildCommand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaDBBuildCommand::TPersaDBBuildCommand;

    int StatementCount() const { return 1; }
    // Empty; EPersaDBBuildError "Command index out of bounds." outside 0..0.
    QString Statements(int index) const;

protected:
    // EPropertyError "Connessione non assegnata" without an accessor.
    TXMLFilesAccessor* Accessor() const;
    // The table name of the new metadata, else of the old.
    QString TableName() const;
};

// Creates the root with its missing parents; the storage folder itself
// comes into being with the first object written.
class TPersaDBBuildXMLAddTableCommand : public TPersaDBBuildXMLCommand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaDBBuildXMLCommand::TPersaDBBuildXMLCommand;

protected:
    void InternalExecute() override;
};

// Deletes the files of the storage folder, then the folder; failures are
// ignored.
class TPersaDBBuildXMLDropTableCommand : public TPersaDBBuildXMLCommand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaDBBuildXMLCommand::TPersaDBBuildXMLCommand;

protected:
    void InternalExecute() override;
};

void RegisterPersaObjectsBrokersXMLClasses();
