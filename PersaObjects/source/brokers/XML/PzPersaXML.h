#pragma once

// The file accessor of the dictionary repository: a storage-info callback
// that may move an object's file into another storage folder, extra folders
// that queries list besides the storage folders under the root, and a
// class-name prefix mapping between the classes in memory and those in the
// files.

#include "PersaXML.h"

#include <QSet>
#include <memory>

using TPersaXMLStorageInfo =
    std::function<void(const QString& className, const QString& id, QString& storageName)>;

class TPzXMLFilesAccessor : public TXMLFilesAccessor
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXMLFilesAccessor(TComponent* owner = nullptr);
    ~TPzXMLFilesAccessor() override;

    TStringList* ClassFolderList() const { return FExtraFolderList.get(); }
    void SetClassFolderList(const TStrings* value);
    QString OriginClassNamePrefix() const { return FOriginClassNamePrefix; }
    void SetOriginClassNamePrefix(const QString& value) { FOriginClassNamePrefix = value; }
    QString ClassNamePrefix() const { return FClassNamePrefix; }
    void SetClassNamePrefix(const QString& value) { FClassNamePrefix = value; }
    TPersaXMLStorageInfo XMLStorageInfo;

    // Folder with a trailing delimiter, once (compared ignoring case).
    void RegisterExtraFolder(const QString& folder);
    void UnregisterExtraFolder(const QString& folder);

    // Whether both prefixes are set.
    bool MapsClassNames() const;
    // A class name of memory as the files name it, and back; unchanged
    // unless the name begins with the prefix and the mapping is on.
    QString FileClassName(const QString& className) const;
    QString MemoryClassName(const QString& className) const;
    // The object XML text of a file with the class names of its elements
    // mapped to memory; text content and attribute values are left alone.
    QString MapFileText(const QString& text) const;
    // The reverse for writing: the element names of an object written from
    // memory as the files name them, so that an unchanged object is stored
    // with the bytes it was read from.
    QByteArray MapMemoryText(const QByteArray& text) const;

    QString GetObjectFileName(const QString& storageName, const QString& objectClassName,
                              const QString& objectId) override;
    void LoadFileList(TStringList* fileList, const TStrings* storageNames, const QString& filterWildCard) override;
    QString ClassNameOfFile(const QString& fileClassName) const override { return MemoryClassName(fileClassName); }
    // With a storage-info callback the extra folders are listed for every
    // class: a file there counts only when the callback places its object
    // there (or the object's file is found where the callback places it).
    bool KeepsListedObject(const QString& className, const QString& objectId, QString& keptAs) override;

protected:
    // With the mapping on, the class names of the file's elements are read
    // as the classes in memory.
    bool LoadObjectFromFile(TPersaObject* object, const QString& objectId, const QString& fileName) override;
    // With the mapping on, the element names are written as the files name them.
    bool SaveObjectToFile(TPersaObject* object, const QString& fileName) override;

private:
    QString FOriginClassNamePrefix;
    QString FClassNamePrefix;
    std::unique_ptr<TStringList> FExtraFolderList;
    // Storage folders made (or found) on lookup: looked at once. A write
    // makes its folder again when it is gone.
    QSet<QString> FFoldersMade;
};
