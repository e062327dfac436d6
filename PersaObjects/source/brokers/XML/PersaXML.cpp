#include "PersaXML.h"

#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "PersaObject.h"
#include "Streams.h"
#include "Reflection.h"
#include "StringList.h"

#include <QDir>
#include <QRegularExpression>

void PersaXMLCheckObjectId(const QString& objectId)
{
    if (objectId.isEmpty())
        throw EPersaError(QStringLiteral("Codice oggetto vuoto: impossibile formare il nome del file"));
    if (objectId == QLatin1String(".") || objectId == QLatin1String(".."))
        throw EPersaError(QStringLiteral("Codice oggetto \"%s\" non valido come nome di file"), {objectId});
    for (QChar c : objectId)
        if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            throw EPersaError(QStringLiteral("Codice oggetto \"%s\" non valido come nome di file"),
                              {QString(objectId).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")),
                                                         QStringLiteral("?"))});
}

QString PersaXMLObjectFileName(const QString& rootFolder, const QString& storageName, const QString& className,
                               const QString& objectId)
{
    PersaXMLCheckObjectId(objectId);
    return IncludeTrailingPathDelimiter(rootFolder) + storageName + QLatin1Char('/') + className + QLatin1Char('.') +
           objectId + QStringLiteral(".1.xml");
}

bool PersaXMLSplitFileName(const QString& fileName, QString& className, QString& objectId, int& updateCount)
{
    const int first = fileName.indexOf(QLatin1Char('.'));
    const int last = fileName.lastIndexOf(QLatin1Char('.'));
    const int secondLast = last > 0 ? fileName.lastIndexOf(QLatin1Char('.'), last - 1) : -1;
    if (first < 0 || secondLast <= first)
        return false;
    className = fileName.left(first);
    objectId = fileName.mid(first + 1, secondLast - first - 1);
    bool ok = false;
    updateCount = fileName.mid(secondLast + 1, last - secondLast - 1).toInt(&ok);
    if (!ok)
        updateCount = 0;
    return true;
}

bool PersaXMLIsTemporaryFile(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("\\.xml\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

// ---- TXMLFilesAccessor ----------------------------------------------------------------

const TClassInfo& TXMLFilesAccessor::ClassInfo()
{
    using C = TXMLFilesAccessor;
    static const TClassInfo info(TClassInfoBuilder<C>("TXMLFilesAccessor")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("RootFolder", &C::RootFolder, &C::SetRootFolder)
                                     .Property("XMLFileFormat", &C::XMLFileFormat, &C::SetXMLFileFormat));
    return info;
}

TXMLFilesAccessor::TXMLFilesAccessor(TComponent* owner) : TComponent(owner) {}

TXMLFilesAccessor::~TXMLFilesAccessor() = default;

QString TXMLFilesAccessor::RootFolder() const
{
    return IncludeTrailingPathDelimiter(FRootFolder);
}

void TXMLFilesAccessor::SetRootFolder(const QString& value)
{
    if (value != FRootFolder)
        FRootFolder = value;
}

void TXMLFilesAccessor::SetConnected(bool value)
{
    if (value && !FConnected) {
        const QString root = ExcludeTrailingPathDelimiter(RootFolder());
        if (!DirectoryExists(root) && !QDir().mkdir(root))
            throw EInOutError(Format(QStringLiteral("Impossibile creare la cartella \"%s\""), {root}));
    }
    FConnected = value;
}

QString TXMLFilesAccessor::GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                             const QString& objectId)
{
    const QString fileName = PersaXMLObjectFileName(RootFolder(), storageName, objectClassName, objectId);
    if (FileExists(fileName))
        return fileName;
    const QString found = FindPathIgnoringCase(fileName);
    return found.isEmpty() ? fileName : found;
}

bool TXMLFilesAccessor::LocatePersaObject(const QString& storageName, const QString& objectClassName,
                                          const QString& objectId)
{
    const QString fileName = GetObjectFileName(storageName, objectClassName, objectId);
    return ObjectFileExists(objectClassName, objectId, fileName);
}

namespace {

int updateCountOf(const QString& fileName)
{
    QString className, id;
    int count = 0;
    PersaXMLSplitFileName(ExtractFileName(fileName), className, id, count);
    return count;
}

void createFolderOneLevel(const QString& folder)
{
    const QString path = ExcludeTrailingPathDelimiter(folder);
    if (!DirectoryExists(path) && !QDir().mkdir(path))
        throw EInOutError(Format(QStringLiteral("Impossibile creare la cartella \"%s\""), {path}));
}

QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

bool TXMLFilesAccessor::ReadPersaObject(TPersaObject* object, const QString& storageName, const QString& objectId,
                                        int& objectUpdateCount)
{
    const QString fileName = GetObjectFileName(storageName, object->ClassName(), objectId);
    const bool read = LoadObjectFromFile(object, objectId, fileName);
    objectUpdateCount = updateCountOf(fileName);
    return read;
}

bool TXMLFilesAccessor::WritePersaObject(TPersaObject* object, const QString& storageName, int& objectUpdateCount)
{
    const QString fileName = GetObjectFileName(storageName, object->ClassName(), object->Id());
    QString oldFileName;
    if (object->IsPersistent() && object->IsIdChanged())
        oldFileName = GetObjectFileName(storageName, object->ClassName(), object->PersistentId());
    createFolderOneLevel(RootFolder());
    createFolderOneLevel(ExtractFileDir(fileName));
    const bool written = SaveObjectToFile(object, fileName);
    if (written && !oldFileName.isEmpty() && oldFileName != fileName && FileExists(oldFileName))
        DeleteObjectFile(object, oldFileName);
    objectUpdateCount = updateCountOf(fileName);
    return written;
}

bool TXMLFilesAccessor::DeletePersaObject(TPersaObject* object, const QString& storageName)
{
    return DeleteObjectFile(object, GetObjectFileName(storageName, object->ClassName(), object->Id()));
}

void TXMLFilesAccessor::ReadObjectFromText(TPersaObject* object, const QByteArray& text, const QString& fileName)
{
    try {
        TBytesStream stream(text);
        PersaReadObject(&stream, TPersaStreamFormat::sfXML, object);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        EInOutError failure(Format(QStringLiteral("Errore nel caricamento del file \"%s\": %s"), {fileName, messageOf(e)}));
        failure.SetOriginalException(std::current_exception());
        throw failure;
    }
}

bool TXMLFilesAccessor::LoadObjectFromFile(TPersaObject* object, const QString& objectId, const QString& fileName)
{
    if (!FileExists(fileName))
        return false;
    if (OnCustomLoadXMLFile && OnCustomLoadXMLFile(object, objectId, fileName))
        return true;
    QByteArray text;
    try {
        text = LoadBytesFromFile(fileName);
    } catch (const Exception& e) {
        throw EInOutError(Format(QStringLiteral("Errore nel caricamento del file \"%s\": %s"), {fileName, e.Message()}));
    }
    ReadObjectFromText(object, text, fileName);
    return true;
}

// The text is made while the temporary file beside the old one is open: a
// failure anywhere abandons the temporary file and keeps the old content.
bool TXMLFilesAccessor::SaveObjectToFile(TPersaObject* object, const QString& fileName)
{
    if (OnCustomSaveToXMLFile)
        return OnCustomSaveToXMLFile(object, fileName);
    SaveFileAtomically(fileName, [object](QIODevice& device) {
        TBytesStream buffer;
        PersaWriteObject(&buffer, TPersaStreamFormat::sfXML, object);
        if (device.write(buffer.Bytes()) != buffer.Bytes().size())
            throw EWriteError(QStringLiteral("Stream write error"));
    });
    return true;
}

bool TXMLFilesAccessor::CheckConflict(TPersaObject*, const QString&, const QString&)
{
    return false;
}

bool TXMLFilesAccessor::ObjectFileExists(const QString&, const QString&, const QString& fileName)
{
    return FileExists(fileName);
}

bool TXMLFilesAccessor::DeleteObjectFile(TPersaObject*, const QString& fileName)
{
    return DeleteFile(fileName);
}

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
    for (const QString& name : ListDirectory(path + mask, faAnyFile))
        if (!PersaXMLIsTemporaryFile(name))
            fileList->Add(name);
}

void TXMLFilesAccessor::LoadFileList(TStringList* fileList, const TStrings* storageNames,
                                     const QString& filterWildCard)
{
    fileList->Clear();
    for (int i = 0; i < storageNames->Count(); ++i)
        AppendFolderEntries(fileList, RootFolder() + storageNames->Strings(i), filterWildCard);
}

void RegisterPersaObjectsBrokersXMLClasses()
{
    RegisterClass(TXMLFilesAccessor::ClassInfo());
}
