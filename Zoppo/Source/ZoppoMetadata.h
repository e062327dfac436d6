#pragma once

#include "QelObserverIntf.h"
#include "QelTree.h"
#include "QelTypes.h"
#include "QelYAML.h"
#include "ZoppoTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TZMetadataCatalog;

// Maps a document's type name to the class that represents it.
class TZMetadataRegistry : public TQelRegistry
{
public:
    using TQelRegistry::FindClass;
    using TQelRegistry::GetClass;
    // AId1, else AId2, else "Sys$" + AId1, else "Sys$" + AId2.
    TQelClassRef FindClass(const QString& AId1, const QString& AId2) const;
    TQelClassRef GetClass(const QString& AId1, const QString& AId2) const;
};

// One metadata object: the tree of one YAML file of a catalog.
class TZMetadata : public TQelPersistentTree
{
    TAVORIN_CLASS_INFO
public:
    TZMetadataCatalog* Catalog() const { return FCatalog; }
    void SetCatalog(TZMetadataCatalog* AValue) { FCatalog = AValue; }

    void Assign(TQelTree* ASource, const TAssignNodeProc& AProc = {}) override;
    QString GetPersistentFileName() override;

    // The class name without its leading "TZ".
    virtual QString GetClassNameForResourceURI() const;
    virtual QString GetResourceURI();
    virtual QString GetACURI();
    // The configuration instance's answer for GetACURI.
    virtual bool IsAccessGranted(const QString& AMode);
    void CheckAccessGranted(const QString& AMode);

private:
    TZMetadataCatalog* FCatalog = nullptr;
};
using TZMetadataClass = const TClassInfo*;

// A node inside a metadata object.
class TZMetadataItem : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    virtual QString GetClassNameForResourceURI() const;
    virtual QString GetResourceURI();
    virtual QString GetACURI() { return GetResourceURI(); }
    virtual bool IsAccessGranted(const QString& AMode);
    void CheckAccessGranted(const QString& AMode);
};

// A folder of YAML files, one metadata object each, indexed by name (the file
// name without ".yaml", compared ignoring case). Objects are loaded on demand
// and owned by the catalog; SaveAll writes what changed and deletes the files
// of disposed objects. Observers get "ObjectAdded", "ObjectRemoved" and
// "ObjectDisposed", a tab and a name.
class TZMetadataCatalog : public TQelSubjectAndObserver
{
public:
    using TPredicate = std::function<bool(TZMetadata*)>;

    TZMetadataCatalog();
    ~TZMetadataCatalog() override;
    TZMetadataCatalog(const TZMetadataCatalog&) = delete;
    TZMetadataCatalog& operator=(const TZMetadataCatalog&) = delete;

    const QString& Path() const { return FPath; }
    virtual void SetPath(const QString& AValue) { FPath = AValue; }

    virtual void Open();
    virtual void Refresh();
    virtual void Close();
    bool IsOpen() const { return FIndex.has_value(); }

    // The file of an object name. A name that would leave the folder or
    // could not be a file name raises EZError.
    QString GetFullFileName(const QString& AName) const;
    static void CheckObjectName(const QString& AName);

    int ObjectCount() const;
    TZMetadata* GetObject(int I);
    QString ObjectName(int I) const;
    TZMetadata* FindObject(const QString& AName);
    TZMetadata* FindObject(const QStringList& ANames);
    TZMetadata* ObjectByName(const QString& AName);
    TZMetadata* ObjectByName(const QStringList& ANames);
    TZMetadata* FindObjectByPredicate(const TPredicate& APredicate);
    TZMetadata* FindObjectByNode(TQelNode* ANode);
    TZMetadata* ObjectByNode(TQelNode* ANode);

    // The catalog owns AObject once added; on an error the caller keeps it.
    void AddObject(TZMetadata* AObject);
    // Hands ownership back to the caller.
    void RemoveObject(TZMetadata* AObject);
    // Frees the object; its file stays on disk.
    void DeleteObject(int AIndex);
    // The catalog takes AObject; its file is deleted by the next SaveAll.
    void MarkObjectAsDisposed(TZMetadata* AObject);

    void AddDynamicObject(TZMetadata* AObject, const QString& AName);
    void AddNonpersistentObject(TZMetadata* AObject, TQelNode* ANode);
    TZMetadata* FindDynamicObject(const QString& AName) const;
    TZMetadata* FindNonpersistentObject(TQelNode* ANode) const;
    // Remove the entry and hand the object back to the caller.
    TZMetadata* DeleteDynamicObject(const QString& AName);
    TZMetadata* DeleteNonpersistentObject(TQelNode* ANode);

    void SaveObject(TZMetadata* AObject);
    // Writes every loaded object whose text differs from the one it had when
    // it was loaded or last saved (new objects always), then deletes the
    // files of the disposed objects.
    void SaveAll();
    // The files the catalog's SaveAll calls wrote, each once, in the order
    // first written.
    const QStringList& WrittenFiles() const { return FWrittenFiles; }

protected:
    virtual void SetupObject(TZMetadata* AObject);
    virtual TZMetadataClass GetObjectClassType() const = 0;
    virtual QString GetDefaultObjectTypeName() const { return QString(); }
    virtual TZMetadataRegistry* GetMetadataRegistry() const = 0;

private:
    struct TEntry
    {
        QString Name;
        std::unique_ptr<TZMetadata> Object;
        // The writer's text of the object as loaded or last saved; none for
        // an object added in memory.
        std::optional<QString> SavedText;
    };

    void LoadIndex();
    qsizetype IndexOf(const QString& AName) const;
    qsizetype InsertPosition(const QString& AName) const;
    TEntry& EntryAt(int I);
    TZMetadata* Fetch(TEntry& AEntry);
    std::unique_ptr<TZMetadata> LoadObject(const QString& AName);
    std::unique_ptr<TZMetadata> ApplyType(std::unique_ptr<TZMetadata> AObject);
    void Announce(TZMetadata* AObject);
    TQelYAMLReader* Reader();
    TQelYAMLWriter* Writer();
    void Notify(const char* AWhat, const QString& AName);

    QString FPath;
    std::optional<std::vector<TEntry>> FIndex;
    std::unique_ptr<TQelYAMLReader> FReader;
    std::unique_ptr<TQelYAMLWriter> FWriter;
    std::vector<std::unique_ptr<TZMetadata>> FDisposedObjects;
    std::vector<std::pair<TQelNode*, std::unique_ptr<TZMetadata>>> FNonpersistentObjects;
    std::map<QString, std::unique_ptr<TZMetadata>> FDynamicObjects;
    QStringList FWrittenFiles;
};
