#pragma once

// The XML-file object store: every stored object is one XML file,
//     <root>/<storage name>/<class name>.<Id>.1.xml
// one folder per storage name directly under the root. This unit holds the
// file layout (building and splitting object file names, listing the
// storage folders) and the file accessor that the store's connector uses.

#include "Component.h"
#include "PersaStreamable.h"
#include "Set.h"

#include <QString>
#include <QStringList>
#include <functional>

class TPersaObject;
class TStringList;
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

// The base rule of the layout; `rootFolder` with or without a trailing
// delimiter.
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

class TXMLFilesAccessor : public TComponent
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
    bool Connected() const { return FConnected; }
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The existing file of that name when there is one (for folders made on
    // Windows, a case-insensitive match); else the name by the layout.
    virtual QString GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                      const QString& objectId);
    bool LocatePersaObject(const QString& storageName, const QString& objectClassName, const QString& objectId);
    // False when the file is missing; EInOutError "Errore nel caricamento
    // del file ..." naming the file when it cannot be read or parsed.
    bool ReadPersaObject(TPersaObject* object, const QString& storageName, const QString& objectId,
                         int& objectUpdateCount);
    // The file is replaced as a whole, so a failed write leaves the old one.
    // After an Id change the file of the new Id is written first and the
    // old one deleted only then: the object is never left without a file.
    bool WritePersaObject(TPersaObject* object, const QString& storageName, int& objectUpdateCount);
    bool DeletePersaObject(TPersaObject* object, const QString& storageName);
    // Never detects a conflict: the last writer wins.
    bool CheckConflict(TPersaObject* object, const QString& storageName, const QString& objectId);
    // The names of the entries of each storage folder, in the order of
    // `storageNames` and, within a folder, sorted in code-unit order; the
    // mask defaults to "*.xml"; temporary files of interrupted writes are
    // never listed.
    virtual void LoadFileList(TStringList* fileList, const TStrings* storageNames, const QString& filterWildCard);

protected:
    virtual bool LoadObjectFromFile(TPersaObject* object, const QString& objectId, const QString& fileName);
    virtual bool SaveObjectToFile(TPersaObject* object, const QString& fileName);
    virtual bool ObjectFileExists(const QString& objectClassName, const QString& objectId, const QString& fileName);
    virtual bool DeleteObjectFile(TPersaObject* object, const QString& fileName);
    // Reads the object from its XML text; failures are raised again as
    // EInOutError naming the file.
    void ReadObjectFromText(TPersaObject* object, const QByteArray& text, const QString& fileName);
    // Appends the listed entries of one folder.
    void AppendFolderEntries(TStringList* fileList, const QString& folder, const QString& filterWildCard);

private:
    bool FConnected = false;
    QString FRootFolder;
    TXMLFileFormat FXMLFileFormat = TXMLFileFormat::xffUtf8;
};

void RegisterPersaObjectsBrokersXMLClasses();
