/*
 * Keeps metadata objects stored as YAML files, one per object, in a folder that a catalog indexes
 * by name. Open and Refresh run LoadIndex, which fills the sorted index and loads the objects;
 * FindObject looks there first, then among objects made from registered classes, while objects
 * described inside another tree are kept by their node. The catalog owns what it holds and tells
 * observers when objects come and go. An object's "Type" value picks its class, and its URI is
 * what access is checked against. Close discards without saving, so SaveAll has to come first.
 */
#include "ZoppoMetadata.h"

#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "ZoppoConfig.h"

#include "FileUtils.h"
#include "Format.h"

#include <algorithm>

namespace {

const QString sysPrefix = QStringLiteral("Sys$");
const QString yamlExt = QStringLiteral(".yaml");

[[noreturn]] void objectNotFound(const QString& AName)
{
    throw EZError(Format(TranslateText(QStringLiteral("Object %s not found.")), {AName}));
}

[[noreturn]] void duplicateObject(const QString& AName)
{
    throw EZError(Format(TranslateText(QStringLiteral("Duplicate object %s.")), {AName}));
}

// "TZView" gives "View"; a name without the prefix is returned unchanged.
QString classNameWithoutTZ(const QString& AClassName)
{
    return AClassName.startsWith(QLatin1String("TZ")) ? AClassName.mid(2) : AClassName;
}

// The one ordering of the index: case-insensitive and independent of the locale. Sorting,
// searching and the duplicate check have to agree on it, or the binary search would miss entries.
int compareNames(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------------------
// TZMetadataRegistry
// ---------------------------------------------------------------------------

TQelClassRef TZMetadataRegistry::FindClass(const QString& AId1, const QString& AId2) const
{
    // Both plain ids are tried before either prefixed one. For "Foo" and "Bar" the order is "Foo",
    // "Bar", "Sys$Foo", "Sys$Bar", so a class registered under a plain id takes precedence over a
    // "Sys$" one.
    if (!AId1.isEmpty())
        if (TQelClassRef cls = FindClass(AId1))
            return cls;
    if (!AId2.isEmpty())
        if (TQelClassRef cls = FindClass(AId2))
            return cls;
    if (TQelClassRef cls = FindClass(sysPrefix + AId1))
        return cls;
    return FindClass(sysPrefix + AId2);
}

TQelClassRef TZMetadataRegistry::GetClass(const QString& AId1, const QString& AId2) const
{
    if (TQelClassRef cls = FindClass(AId1, AId2))
        return cls;
    throw EQelError(Format(QStringLiteral("Class %s not found."), {AId1.isEmpty() ? AId2 : AId1}));
}

// ---------------------------------------------------------------------------
// TZMetadata and TZMetadataItem
// ---------------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TZMetadata, TQelPersistentTree)
TAVORIN_DEFINE_CLASS_INFO(TZMetadataItem, TQelNode)

void TZMetadata::Assign(TQelTree* ASource, const TAssignNodeProc& AProc)
{
    TQelPersistentTree::Assign(ASource, AProc);
    // The base class knows nothing of the catalog, so the copy takes it over here; without one
    // GetPersistentFileName fails its Assert.
    if (auto* source = dynamic_cast<TZMetadata*>(ASource))
        FCatalog = source->FCatalog;
}

QString TZMetadata::GetPersistentFileName()
{
    Assert(FCatalog != nullptr, QStringLiteral("TZMetadata.GetPersistentFileName: Assigned(Catalog)"));
    return FCatalog->GetFullFileName(PersistentName());
}

QString TZMetadata::GetClassNameForResourceURI() const
{
    return classNameWithoutTZ(ClassName());
}

QString TZMetadata::GetResourceURI()
{
    const QString name =
        HasChild(QStringLiteral("ResourceName")) ? GetString(QStringLiteral("ResourceName")) : PersistentName();
    if (name.isEmpty())
        return QString();
    return QStringLiteral("metadata://") + GetClassNameForResourceURI() + u'/' + name;
}

QString TZMetadata::GetACURI()
{
    QString name;
    // "ACName" goes before "ResourceName", so objects can share one access rule, or have their
    // own, without a change to their resource URI. An object with no name at all gets an empty
    // URI.
    if (HasChild(QStringLiteral("ACName")))
        name = GetString(QStringLiteral("ACName"));
    else if (HasChild(QStringLiteral("ResourceName")))
        name = GetString(QStringLiteral("ResourceName"));
    else
        name = PersistentName();
    if (name.isEmpty())
        return QString();
    return QStringLiteral("metadata://") + GetClassNameForResourceURI() + u'/' + name;
}

bool TZMetadata::IsAccessGranted(const QString& AMode)
{
    return TZConfig::Instance()->IsAccessGranted(GetACURI(), AMode);
}

void TZMetadata::CheckAccessGranted(const QString& AMode)
{
    TZConfig::Instance()->CheckAccessGranted(GetACURI(), AMode);
}

bool TZMetadataItem::IsAccessGranted(const QString& AMode)
{
    return TZConfig::Instance()->IsAccessGranted(GetACURI(), AMode);
}

void TZMetadataItem::CheckAccessGranted(const QString& AMode)
{
    TZConfig::Instance()->CheckAccessGranted(GetACURI(), AMode);
}

QString TZMetadataItem::GetClassNameForResourceURI() const
{
    return classNameWithoutTZ(ClassName());
}

QString TZMetadataItem::GetResourceURI()
{
    if (auto* metadata = dynamic_cast<TZMetadata*>(Parent()))
        return metadata->GetResourceURI() + u'/' + GetClassNameForResourceURI();
    return QStringLiteral("metadata://") + GetClassNameForResourceURI();
}

// ---------------------------------------------------------------------------
// TZMetadataCatalog
// ---------------------------------------------------------------------------

TZMetadataCatalog::TZMetadataCatalog() = default;

TZMetadataCatalog::~TZMetadataCatalog()
{
    // Close asserts an open catalog, so one that was never opened, or is closed already, must skip
    // it.
    if (IsOpen())
        Close();
}

// An object's name becomes its file name, so a separator, a dot name or a control character is
// refused: "Sales/East" would point into another folder. The ban on control characters also keeps
// tabs out of the names sent by Notify.
void TZMetadataCatalog::CheckObjectName(const QString& AName)
{
    bool valid = !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..");
    for (QChar c : AName)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127)
            valid = false;
    if (!valid)
        throw EZError(Format(TranslateText(QStringLiteral("Invalid object name \"%s\": it cannot be a file name.")),
                             {AName}));
}

QString TZMetadataCatalog::GetFullFileName(const QString& AName) const
{
    // Checking here covers loading, saving and deleting alike, since they take their paths from
    // this method. An unnamed object therefore has no path but an EZError.
    CheckObjectName(AName);
    return IncludeTrailingPathDelimiter(FPath) + AName + yamlExt;
}

void TZMetadataCatalog::Open()
{
    Assert(!IsOpen(), QStringLiteral("TZMetadataCatalog.Open: not IsOpen"));
    // The index has to exist before LoadIndex, which inserts into it, and before the Close in the
    // handler, which asserts that the catalog is open.
    FIndex.emplace();
    try {
        LoadIndex();
    } catch (...) {
        // A folder that cannot be read whole leaves the catalog closed, so
        // nothing half-loaded is ever saved.
        Close();
        throw;
    }
}

void TZMetadataCatalog::Refresh()
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.Refresh: IsOpen"));
    LoadIndex();
}

// Brings the index in line with the folder in two passes: the first adds new files and rereads
// known ones, the second drops entries whose file is gone and loads the rest. On Open the index
// starts empty, so the first pass just adds names and the second one does the loading.
void TZMetadataCatalog::LoadIndex()
{
    // Plain files only: no folders, no hidden names (a leftover temporary
    // file of an interrupted save ends in its own suffix and never matches).
    const QStringList files =
        ListDirectory(IncludeTrailingPathDelimiter(FPath) + QStringLiteral("*") + yamlExt,
                      faReadOnly | faArchive | faNormal);
    for (const QString& file : files) {
        // The comparison is case-sensitive, so a listed "Users.YAML" is passed over;
        // GetFullFileName would build "Users.yaml" for it, which may be a different file.
        if (!file.endsWith(yamlExt))
            continue;
        const QString name = file.chopped(yamlExt.size());
        const qsizetype pos = IndexOf(name);
        if (pos >= 0) {
            TEntry& entry = (*FIndex)[size_t(pos)];
            // Two files whose names differ only in case would be one object
            // on a folder that ignores case.
            if (entry.Name != name)
                duplicateObject(name);
            // A known object is reread in place rather than replaced, so pointers already handed
            // out stay valid. ApplyType is not run again: the object keeps its class even if
            // "Type" has changed in the file.
            TZMetadata* object = Fetch(entry);
            Reader()->LoadTreeFromFile(object, GetFullFileName(name));
            try {
                // The comparison text has to follow the reread, or SaveAll would take the new
                // content for an unsaved change and write the file again.
                entry.SavedText = Writer()->TreeText(object);
            } catch (const Exception&) {
                entry.SavedText.reset();
            }
            continue;
        }
        CheckObjectName(name);
        // The entry starts without an object or a saved text; Fetch fills in both.
        FIndex->insert(FIndex->begin() + InsertPosition(name), TEntry{name, nullptr, std::nullopt});
        Notify("ObjectAdded", name);
    }
    // Runs backwards because entries are erased on the way: erasing entry i moves just the entries
    // after it, which have been visited already.
    for (qsizetype i = qsizetype(FIndex->size()) - 1; i >= 0; --i) {
        TEntry& entry = (*FIndex)[size_t(i)];
        // An entry not yet loaded is dropped here without a Fetch, which would throw for the
        // missing file. The path is built before the erase, which ends the life of the entry.
        if (!entry.Object && !FileExists(GetFullFileName(entry.Name))) {
            const QString fileName = GetFullFileName(entry.Name);
            FIndex->erase(FIndex->begin() + i);
            Notify("ObjectRemoved", fileName);
            continue;
        }
        TZMetadata* object = Fetch(entry);
        // An object put in by AddObject and not yet saved has no file either, so a Refresh before
        // SaveAll deletes it, and pointers to it are then invalid.
        if (!FileExists(object->PersistentFileName()))
            DeleteObject(int(i));
    }
}

// Nothing is written: unsaved changes are lost, and files of objects marked as disposed but not
// yet removed by SaveAll stay on disk. Pointers obtained from the catalog are invalid afterwards.
void TZMetadataCatalog::Close()
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.Close: IsOpen"));
    FNonpersistentObjects.clear();
    FDynamicObjects.clear();
    FDisposedObjects.clear();
    for (auto it = FIndex->rbegin(); it != FIndex->rend(); ++it)
        it->Object.reset();
    FIndex.reset();
}

// Takes the first entry not less than AName and checks that it is equal. With "Apple" and "cherry"
// in the index, "APPLE" gives 0, while "Banana" lands on position 1, finds "cherry" there and
// gives -1.
qsizetype TZMetadataCatalog::IndexOf(const QString& AName) const
{
    const qsizetype pos = InsertPosition(AName);
    if (pos < qsizetype(FIndex->size()) && compareNames((*FIndex)[size_t(pos)].Name, AName) == 0)
        return pos;
    return -1;
}

// Needs an open catalog and a sorted index. Inserting at the position returned here is what keeps
// the index sorted.
qsizetype TZMetadataCatalog::InsertPosition(const QString& AName) const
{
    const auto it = std::lower_bound(FIndex->begin(), FIndex->end(), AName,
                                     [](const TEntry& e, const QString& n) { return compareNames(e.Name, n) < 0; });
    return it - FIndex->begin();
}

TZMetadataCatalog::TEntry& TZMetadataCatalog::EntryAt(int I)
{
    // The index itself stands in for the name in the error, as in "Object 7 not found."
    if (I < 0 || I >= int(FIndex->size()))
        objectNotFound(QString::number(I));
    return (*FIndex)[size_t(I)];
}

int TZMetadataCatalog::ObjectCount() const
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.ObjectCount: IsOpen"));
    return int(FIndex->size());
}

QString TZMetadataCatalog::ObjectName(int I) const
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.ObjectName: IsOpen"));
    // EntryAt is not const because it hands out a changeable entry. Reading the name does not load
    // the object.
    return const_cast<TZMetadataCatalog*>(this)->EntryAt(I).Name;
}

TZMetadata* TZMetadataCatalog::GetObject(int I)
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.GetObject: IsOpen"));
    return Fetch(EntryAt(I));
}

// Loads on first request and then returns the same object. The saved text is taken after
// LoadObject has finished, so whatever a class change or AfterLoad did to the tree counts as
// unchanged in SaveAll.
TZMetadata* TZMetadataCatalog::Fetch(TEntry& AEntry)
{
    if (!AEntry.Object) {
        AEntry.Object = LoadObject(AEntry.Name);
        try {
            AEntry.SavedText = Writer()->TreeText(AEntry.Object.get());
        } catch (const Exception&) {
            // A tree the writer refuses is written (and refused) on save.
            AEntry.SavedText.reset();
        }
    }
    return AEntry.Object.get();
}

std::unique_ptr<TZMetadata> TZMetadataCatalog::LoadObject(const QString& AName)
{
    const QString fileName = GetFullFileName(AName);
    if (!FileExists(fileName))
        objectNotFound(AName);
    // The file is first read into the catalog's general class, because the "Type" that picks the
    // final class is known only from its content. SetupObject comes before AfterLoad so that
    // AfterLoad already finds the catalog set.
    TZMetadataClass cls = GetObjectClassType();
    std::unique_ptr<TZMetadata> object(As<TZMetadata>(cls->Create()));
    object->SetPersistentName(AName);
    Reader()->LoadTreeFromFile(object.get(), fileName);
    object = ApplyType(std::move(object));
    SetupObject(object.get());
    object->AfterLoad();
    return object;
}

std::unique_ptr<TZMetadata> TZMetadataCatalog::ApplyType(std::unique_ptr<TZMetadata> AObject)
{
    // Without a "Type" the catalog's default type name is looked up, then the object's own name.
    // If no class is registered for either, or it is the class the object already has, the object
    // is kept as it is.
    const QString typeName = AObject->GetString(QStringLiteral("Type"), GetDefaultObjectTypeName());
    TQelClassRef cls = GetMetadataRegistry()->FindClass(typeName, AObject->PersistentName());
    if (!cls || cls == &AObject->ClassType())
        return AObject;
    std::unique_ptr<TObject> created(cls->Create());
    Assert(created != nullptr, QStringLiteral("TZMetadataCatalog: %1 cannot be created").arg(cls->Name()));
    std::unique_ptr<TZMetadata> result(As<TZMetadata>(created.get()));
    created.release();
    // The new object takes over the content, and the old one is freed on return, so no pointer to
    // it may be kept across this call.
    result->Assign(AObject.get());
    return result;
}

TZMetadata* TZMetadataCatalog::FindObject(const QString& AName)
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.FindObject: IsOpen"));
    const qsizetype pos = IndexOf(AName);
    if (pos >= 0)
        return Fetch((*FIndex)[size_t(pos)]);
    if (TZMetadata* dynamic = FindDynamicObject(AName))
        return dynamic;
    // Neither a file nor a dynamic object has this name, but a class registered under it can stand
    // in. The object made is kept as a dynamic one, so the next search returns the same object; it
    // is not in the index, so SaveAll does not write it.
    TQelClassRef cls = GetMetadataRegistry()->FindClass(AName, QString());
    if (!cls)
        return nullptr;
    std::unique_ptr<TObject> created(cls->Create());
    Assert(created != nullptr, QStringLiteral("TZMetadataCatalog: %1 cannot be created").arg(cls->Name()));
    std::unique_ptr<TZMetadata> object(As<TZMetadata>(created.get()));
    created.release();
    object->SetPersistentName(AName);
    TZMetadata* result = object.get();
    AddDynamicObject(object.release(), AName);
    return result;
}

TZMetadata* TZMetadataCatalog::FindObject(const QStringList& ANames)
{
    // The first name that gives an object wins, and each name goes through the whole search: an
    // earlier one that matches just a registered class beats a later one that has a file.
    for (const QString& name : ANames)
        if (TZMetadata* object = FindObject(name))
            return object;
    return nullptr;
}

TZMetadata* TZMetadataCatalog::ObjectByName(const QString& AName)
{
    if (TZMetadata* object = FindObject(AName))
        return object;
    objectNotFound(AName);
}

TZMetadata* TZMetadataCatalog::ObjectByName(const QStringList& ANames)
{
    if (TZMetadata* object = FindObject(ANames))
        return object;
    objectNotFound(ANames.join(u'|'));
}

TZMetadata* TZMetadataCatalog::FindObjectByPredicate(const TPredicate& APredicate)
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.FindObjectByPredicate: IsOpen"));
    Assert(static_cast<bool>(APredicate),
           QStringLiteral("TZMetadataCatalog.FindObjectByPredicate: Assigned(APredicate)"));
    // Goes through the index in name order, loading objects as needed. Dynamic and nonpersistent
    // objects are not offered to the predicate.
    for (size_t i = 0; i < FIndex->size(); ++i) {
        TZMetadata* object = Fetch((*FIndex)[i]);
        if (APredicate(object))
            return object;
    }
    return nullptr;
}

// A node with a value refers to an object by name, and one with only children describes an object
// of its own. The latter is built once and kept under the node's address, so later changes to the
// node do not reach it. The entry has to be taken out with DeleteNonpersistentObject before the
// node is freed, or a new node at that address would get the old object.
TZMetadata* TZMetadataCatalog::FindObjectByNode(TQelNode* ANode)
{
    if (!ANode)
        return nullptr;
    if (TZMetadata* object = FindNonpersistentObject(ANode))
        return object;
    const QString value = ANode->AsExpandedString();
    if (!value.isEmpty())
        return FindObject(value);
    if (ANode->ChildCount() == 0)
        return nullptr;
    std::unique_ptr<TZMetadata> object(As<TZMetadata>(GetObjectClassType()->Create()));
    object->Assign(ANode);
    object = ApplyType(std::move(object));
    TZMetadata* result = object.get();
    AddNonpersistentObject(result, ANode);
    object.release();
    return result;
}

TZMetadata* TZMetadataCatalog::ObjectByNode(TQelNode* ANode)
{
    if (TZMetadata* object = FindObjectByNode(ANode))
        return object;
    objectNotFound(ANode ? ANode->Name() + u':' + ANode->AsString() : QStringLiteral("<nil>"));
}

// The catalog owns AObject from the insertion on; when the name is refused, it still belongs to
// the caller. With no saved text recorded, the next SaveAll writes its file.
void TZMetadataCatalog::AddObject(TZMetadata* AObject)
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.AddObject: IsOpen"));
    Assert(AObject != nullptr, QStringLiteral("TZMetadataCatalog.AddObject: Assigned(AObject)"));
    Assert(!AObject->PersistentName().isEmpty(),
           QStringLiteral("TZMetadataCatalog.AddObject: AObject.PersistentName <> ''"));
    const QString name = AObject->PersistentName();
    CheckObjectName(name);
    if (IndexOf(name) >= 0)
        duplicateObject(name);
    FIndex->insert(FIndex->begin() + InsertPosition(name),
                   TEntry{name, std::unique_ptr<TZMetadata>(AObject), std::nullopt});
    Announce(AObject);
}

void TZMetadataCatalog::RemoveObject(TZMetadata* AObject)
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.RemoveObject: IsOpen"));
    Assert(AObject != nullptr, QStringLiteral("TZMetadataCatalog.RemoveObject: Assigned(AObject)"));
    const qsizetype pos = IndexOf(AObject->PersistentName());
    if (pos < 0)
        return;
    TEntry& entry = (*FIndex)[size_t(pos)];
    // Letting go of the pointer keeps the erase below from destroying the object, which belongs to
    // the caller again. Its file stays on disk.
    if (entry.Object.get() == AObject)
        (void)entry.Object.release();
    FIndex->erase(FIndex->begin() + pos);
    Notify("ObjectRemoved", AObject->PersistentFileName());
}

// Destroys the object but leaves its file, so a later Refresh would add it again;
// MarkObjectAsDisposed followed by SaveAll removes the file too.
void TZMetadataCatalog::DeleteObject(int AIndex)
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.DeleteObject: IsOpen"));
    TEntry& entry = EntryAt(AIndex);
    // Taken before the erase, which destroys the object along with its entry.
    const QString fileName = Fetch(entry)->PersistentFileName();
    FIndex->erase(FIndex->begin() + AIndex);
    Notify("ObjectRemoved", fileName);
}

void TZMetadataCatalog::MarkObjectAsDisposed(TZMetadata* AObject)
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.MarkObjectAsDisposed: IsOpen"));
    Assert(AObject != nullptr, QStringLiteral("TZMetadataCatalog.MarkObjectAsDisposed: Assigned(AObject)"));
    const qsizetype pos = AObject->PersistentName().isEmpty() ? -1 : IndexOf(AObject->PersistentName());
    if (pos >= 0)
        Assert((*FIndex)[size_t(pos)].Object.get() == AObject,
               QStringLiteral("TZMetadataCatalog.MarkObjectAsDisposed: the index entry holds AObject"));
    // The disposal list takes the object before the index lets go of it, so a failed allocation
    // here leaves the index as owner. The object lives on until SaveAll has removed its file or
    // the catalog is closed.
    FDisposedObjects.emplace_back(AObject);
    if (pos < 0)
        return;
    (void)(*FIndex)[size_t(pos)].Object.release();
    FIndex->erase(FIndex->begin() + pos);
    Notify("ObjectDisposed", AObject->PersistentFileName());
}

void TZMetadataCatalog::AddDynamicObject(TZMetadata* AObject, const QString& AName)
{
    Assert(AObject != nullptr, QStringLiteral("TZMetadataCatalog.AddDynamicObject: Assigned(AObject)"));
    // Thrown before ownership is taken, so a refused object still belongs to the caller.
    if (FDynamicObjects.count(AName))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    FDynamicObjects.emplace(AName, std::unique_ptr<TZMetadata>(AObject));
    Announce(AObject);
}

void TZMetadataCatalog::AddNonpersistentObject(TZMetadata* AObject, TQelNode* ANode)
{
    Assert(AObject != nullptr, QStringLiteral("TZMetadataCatalog.AddNonpersistentObject: Assigned(AObject)"));
    if (FindNonpersistentObject(ANode))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    FNonpersistentObjects.emplace_back(ANode, std::unique_ptr<TZMetadata>(AObject));
    AObject->SetCatalog(this);
    // A tree made from a node has no file of its own to name.
    Notify("ObjectAdded", AObject->PersistentName().isEmpty() ? QString() : AObject->PersistentFileName());
}

TZMetadata* TZMetadataCatalog::FindDynamicObject(const QString& AName) const
{
    const auto it = FDynamicObjects.find(AName);
    return it == FDynamicObjects.end() ? nullptr : it->second.get();
}

TZMetadata* TZMetadataCatalog::FindNonpersistentObject(TQelNode* ANode) const
{
    for (const auto& [node, object] : FNonpersistentObjects)
        if (node == ANode)
            return object.get();
    return nullptr;
}

// Takes the object out and returns it without destroying it: the caller owns it from then on.
// Observers are not told.
TZMetadata* TZMetadataCatalog::DeleteDynamicObject(const QString& AName)
{
    const auto it = FDynamicObjects.find(AName);
    if (it == FDynamicObjects.end())
        return nullptr;
    TZMetadata* object = it->second.release();
    FDynamicObjects.erase(it);
    return object;
}

// As with DeleteDynamicObject, the caller becomes the owner of the object returned and observers
// are not told.
TZMetadata* TZMetadataCatalog::DeleteNonpersistentObject(TQelNode* ANode)
{
    for (auto it = FNonpersistentObjects.begin(); it != FNonpersistentObjects.end(); ++it)
        if (it->first == ANode) {
            TZMetadata* object = it->second.release();
            FNonpersistentObjects.erase(it);
            return object;
        }
    return nullptr;
}

// Writes whether or not anything has changed. The saved text and the list of written files are
// left alone; SaveAll keeps those itself.
void TZMetadataCatalog::SaveObject(TZMetadata* AObject)
{
    Assert(AObject != nullptr, QStringLiteral("TZMetadataCatalog.SaveObject: Assigned(AObject)"));
    Assert(!AObject->PersistentName().isEmpty(),
           QStringLiteral("TZMetadataCatalog.SaveObject: AObject.PersistentName <> ''"));
    Writer()->SaveTreeToFile(AObject, GetFullFileName(AObject->PersistentName()));
}

void TZMetadataCatalog::SaveAll()
{
    Assert(IsOpen(), QStringLiteral("TZMetadataCatalog.SaveAll: IsOpen"));
    for (TEntry& entry : *FIndex) {
        // An entry that was never loaded cannot have changed.
        if (!entry.Object)
            continue;
        // Only what changed is written: a run that changes nothing leaves
        // every file (and its time stamp) as it was.
        const QString text = Writer()->TreeText(entry.Object.get());
        // An unchanged object is still written when its file has vanished, and one without a saved
        // text is written whatever its content.
        if (entry.SavedText && *entry.SavedText == text &&
            FileExists(GetFullFileName(entry.Object->PersistentName())))
            continue;
        SaveObject(entry.Object.get());
        entry.SavedText = text;
        const QString written = GetFullFileName(entry.Object->PersistentName());
        if (!FWrittenFiles.contains(written))
            FWrittenFiles << written;
    }
    // An object leaves the list after its file is gone. If the deletion fails, the exception
    // leaves it there and the next SaveAll tries again. One whose file does not exist is simply
    // dropped.
    while (!FDisposedObjects.empty()) {
        TZMetadata* object = FDisposedObjects.back().get();
        if (!object->PersistentName().isEmpty()) {
            const QString fileName = GetFullFileName(object->PersistentName());
            if (FileExists(fileName) && !DeleteFile(fileName))
                throw EInOutError(Format(TranslateText(QStringLiteral("Cannot delete file %s.")), {fileName}));
        }
        FDisposedObjects.pop_back();
    }
}

void TZMetadataCatalog::SetupObject(TZMetadata* AObject)
{
    AObject->SetCatalog(this);
}

void TZMetadataCatalog::Announce(TZMetadata* AObject)
{
    // The catalog is set first because the file name sent to the observers is built from it.
    AObject->SetCatalog(this);
    Notify("ObjectAdded", AObject->PersistentFileName());
}

TQelYAMLReader* TZMetadataCatalog::Reader()
{
    if (!FReader)
        FReader = std::make_unique<TQelYAMLReader>();
    return FReader.get();
}

// One writer makes both the saved texts and the texts SaveAll compares them with, so a difference
// between them comes from the object.
TQelYAMLWriter* TZMetadataCatalog::Writer()
{
    if (!FWriter)
        FWriter = std::make_unique<TQelYAMLWriter>();
    return FWriter.get();
}

void TZMetadataCatalog::Notify(const char* AWhat, const QString& AName)
{
    // A tab parts the event from the name, as in "ObjectAdded", tab, "Users". The event words used
    // here contain no tab, so an observer can split at the first one.
    NotifyObservers(QLatin1String(AWhat) + u'\t' + AName);
}
