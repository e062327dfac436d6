#include "DictNameIndex.h"

#include "Component.h"
#include "DictModel.h"
#include "DictModelPrivate.h"
#include "FileUtils.h"
#include "PersaCache.h"
#include "PersaConnector.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzPersaXML.h"
#include "StringList.h"
#include "Strings.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>

#include <array>
#include <optional>
#include <sys/stat.h>

namespace {

// The indexed classes, in the order the name check visits them.
enum TGroup { gTable, gStoredProc, gView, gScript, gCount };

const TClassInfo& classOf(int group)
{
    switch (group) {
    case gTable:
        return TDictTable::ClassInfo();
    case gStoredProc:
        return TDictStoredProc::ClassInfo();
    case gView:
        return TDictView::ClassInfo();
    default:
        return TDictScript::ClassInfo();
    }
}

int groupOf(const TPersaObject* object)
{
    if (dynamic_cast<const TDictTable*>(object))
        return gTable;
    if (dynamic_cast<const TDictStoredProc*>(object))
        return gStoredProc;
    if (dynamic_cast<const TDictView*>(object))
        return gView;
    if (dynamic_cast<const TDictScript*>(object))
        return gScript;
    return -1;
}

// The key of a name: the check compares ignoring ASCII case.
QString keyOf(const QString& name)
{
    return UpperCase(name);
}

// One name an object carries, with the part that carries it (for the
// comparison with the object being checked).
struct TName
{
    TDictNameClash Kind;
    QString Name;
    const TPersaObject* Carrier;
};

QList<TName> namesOf(TPersaObject* object, int group)
{
    QList<TName> names;
    switch (group) {
    case gTable: {
        auto* table = static_cast<TDictTable*>(object);
        names.append({TDictNameClash::ncTable, table->TabLgName(), table});
        for (int i = 0; i < table->DictRelationCount(); ++i)
            if (TDictRelation* relation = table->GetDictRelations(i))
                names.append({TDictNameClash::ncRelation, relation->RelName(), relation});
        for (int i = 0; i < table->DictTriggerCount(); ++i)
            if (TDictTrigger* trigger = table->GetDictTriggers(i))
                names.append({TDictNameClash::ncTrigger, trigger->TrgName(), trigger});
        break;
    }
    case gStoredProc:
        names.append({TDictNameClash::ncStoredProc, static_cast<TDictStoredProc*>(object)->SpLgName(), object});
        break;
    case gView:
        names.append({TDictNameClash::ncView, static_cast<TDictView*>(object)->ViLgName(), object});
        break;
    case gScript:
        names.append({TDictNameClash::ncScript, static_cast<TDictScript*>(object)->ScLgName(), object});
        break;
    default:
        break;
    }
    return names;
}

// What a folder looked like: its identity and modification time, or that
// it is missing.
struct TFolderStamp
{
    QString Path;
    bool Exists = false;
    quint64 Inode = 0;
    qint64 Seconds = 0;
    qint64 Nanoseconds = 0;

    bool operator==(const TFolderStamp& other) const
    {
        return Path == other.Path && Exists == other.Exists && Inode == other.Inode && Seconds == other.Seconds &&
               Nanoseconds == other.Nanoseconds;
    }
};

TFolderStamp stampOf(const QString& path)
{
    TFolderStamp stamp;
    stamp.Path = path;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        stamp.Exists = true;
        stamp.Inode = quint64(info.st_ino);
        stamp.Seconds = qint64(info.st_mtim.tv_sec);
        stamp.Nanoseconds = qint64(info.st_mtim.tv_nsec);
    }
    return stamp;
}

TXMLFilesAccessor* accessorOf(TPersaConnector* connector)
{
    auto* xml = dynamic_cast<TPersaXMLConnector*>(connector);
    if (!xml || !xml->HasConnection())
        return nullptr;
    return dynamic_cast<TXMLFilesAccessor*>(xml->Connection());
}

// The folders a query of the indexed classes lists, and the folders that
// hold them (a storage folder made later shows in its parent).
QList<TFolderStamp> stampsOf(TXMLFilesAccessor* accessor)
{
    const QString root = accessor->RootFolder();
    QStringList parents{root};
    if (auto* pz = dynamic_cast<TPzXMLFilesAccessor*>(accessor)) {
        const TStringList* extra = pz->ClassFolderList();
        for (int i = 0; i < extra->Count(); ++i) {
            const QString entry = extra->Strings(i);
            const int equals = entry.indexOf(QLatin1Char('='));
            parents << IncludeTrailingPathDelimiter(
                root + NormalizePathDelimiters(equals < 0 ? entry : entry.mid(equals + 1)));
        }
    }
    QStringList storages;
    for (int group = 0; group < gCount; ++group)
        if (TPersaClassMetadata* metadata = PersaFindClassMetadata(classOf(group).Name()))
            if (!storages.contains(metadata->TableName()))
                storages << metadata->TableName();
    QList<TFolderStamp> stamps;
    for (const QString& parent : parents) {
        stamps << stampOf(ExcludeTrailingPathDelimiter(parent));
        for (const QString& storage : storages) {
            TFolderStamp stamp = stampOf(parent + storage);
            if (!stamp.Exists) {
                // The queries list a folder that differs only in case.
                const QString found = FindPathIgnoringCase(parent + storage);
                if (!found.isEmpty())
                    stamp = stampOf(found);
            }
            stamps << stamp;
        }
    }
    return stamps;
}

struct TStoredObject
{
    QList<TName> Names; // carriers are not kept
    QString PhName;
};

struct TEntry
{
    QList<TFolderStamp> Stamps;
    std::array<QHash<QString, TStoredObject>, gCount> Objects;
    // Name key -> (group, Id) of the stored objects carrying it.
    QHash<QString, QSet<QPair<int, QString>>> ByName;
    // Physical-name key -> Ids of the stored tables.
    QHash<QString, QSet<QString>> ByPhName;

    void Remove(int group, const QString& id)
    {
        const auto found = Objects[group].constFind(id);
        if (found == Objects[group].constEnd())
            return;
        for (const TName& name : found->Names) {
            auto set = ByName.find(keyOf(name.Name));
            if (set != ByName.end()) {
                set->remove({group, id});
                if (set->isEmpty())
                    ByName.erase(set);
            }
        }
        if (group == gTable) {
            auto set = ByPhName.find(keyOf(found->PhName));
            if (set != ByPhName.end()) {
                set->remove(id);
                if (set->isEmpty())
                    ByPhName.erase(set);
            }
        }
        Objects[group].remove(id);
    }

    void Put(int group, const QString& id, TPersaObject* object)
    {
        Remove(group, id);
        TStoredObject stored;
        stored.Names = namesOf(object, group);
        for (TName& name : stored.Names) {
            name.Carrier = nullptr;
            ByName[keyOf(name.Name)].insert({group, id});
        }
        if (group == gTable) {
            stored.PhName = static_cast<TDictTable*>(object)->TabPhName();
            ByPhName[keyOf(stored.PhName)].insert(id);
        }
        Objects[group].insert(id, std::move(stored));
    }
};

TPersaObjectStore* liveStore(TPersaConnector* connector, int group)
{
    return connector->ObjectStores()->FindObjectStore(&classOf(group));
}

bool isLive(TPersaConnector* connector, int group, const QString& id)
{
    TPersaObjectStore* store = liveStore(connector, group);
    return store && store->Find(id);
}

// Calls `visit` with every object of the group alive in memory that has a
// file, in Id order.
template <class F>
void forEachLive(TPersaConnector* connector, int group, F&& visit)
{
    if (TPersaObjectStore* store = liveStore(connector, group))
        store->Cache().ForEach([&](TPersaObject* object) {
            if (object && object->IsPersistent() && !object->IsAbandoned())
                visit(object);
        });
}

class TNameIndexes : public TComponent
{
public:
    ~TNameIndexes() override
    {
        for (auto it = FEntries.cbegin(); it != FEntries.cend(); ++it)
            it.key()->RemoveFreeNotification(this);
    }

    // The current index of the connector, read from the files when there
    // is none or its folders changed; nullptr for a connector that is no
    // file store.
    TEntry* Entry(TPersaConnector* connector)
    {
        TXMLFilesAccessor* accessor = accessorOf(connector);
        if (!accessor)
            return nullptr;
        QList<TFolderStamp> stamps = stampsOf(accessor);
        auto found = FEntries.find(connector);
        if (found != FEntries.end() && found->Stamps == stamps)
            return &*found;
        // Reading the objects asks no name of the index; should it, the
        // asker reads the objects itself.
        if (FBuilding)
            return nullptr;
        FBuilding = true;
        struct TDone
        {
            bool& Flag;
            ~TDone() { Flag = false; }
        } done{FBuilding};
        TEntry fresh;
        for (int group = 0; group < gCount; ++group)
            ForEachStoredObject(connector, classOf(group).Name(), [&](TPersaObject* object) {
                if (object && groupOf(object) == group)
                    fresh.Put(group, object->PersistentId().isEmpty() ? object->Id() : object->PersistentId(),
                              object);
                return true;
            });
        // Reading the objects wrote nothing; a folder that changed meanwhile
        // is read again next time.
        fresh.Stamps = stamps;
        if (!FEntries.contains(connector))
            connector->FreeNotification(this);
        FEntries.insert(connector, std::move(fresh));
        return &*FEntries.find(connector);
    }

    // The index as it is, without looking at the folders.
    TEntry* Existing(TPersaConnector* connector)
    {
        auto found = FEntries.find(connector);
        return found == FEntries.end() ? nullptr : &*found;
    }

    void Forget(TPersaConnector* connector) { FEntries.remove(connector); }

    // Before a write: an index whose folders changed since it last saw them
    // goes; one that is current is kept through the write.
    void Validate(TPersaConnector* connector)
    {
        TEntry* entry = Existing(connector);
        if (!entry)
            return;
        TXMLFilesAccessor* accessor = accessorOf(connector);
        if (!accessor || entry->Stamps != stampsOf(accessor))
            Forget(connector);
    }

    // After an own write: the folders as they are now.
    void Restamp(TPersaConnector* connector, TEntry* entry)
    {
        TXMLFilesAccessor* accessor = accessorOf(connector);
        if (accessor)
            entry->Stamps = stampsOf(accessor);
        else
            Forget(connector);
    }

    // The Id an object's file had before the write, taken by the hook
    // before it.
    QHash<const TPersaObject*, QString> PendingIds;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove)
            FEntries.remove(component);
    }

private:
    QHash<TComponent*, TEntry> FEntries;
    bool FBuilding = false;
};

TNameIndexes& nameIndexes()
{
    static TNameIndexes indexes;
    return indexes;
}

struct TCandidate
{
    int Group = gCount;
    QString Id;
    TDictNameClash Kind = TDictNameClash::ncNone;

    bool Before(const TCandidate& other) const
    {
        if (Group != other.Group)
            return Group < other.Group;
        // The queries' order: the objects' file names.
        const int byId = CompareStr(Id + QStringLiteral(".1.xml"), other.Id + QStringLiteral(".1.xml"));
        if (byId != 0)
            return byId < 0;
        return int(Kind) < int(other.Kind);
    }
};

void consider(std::optional<TCandidate>& best, const TCandidate& candidate)
{
    if (!best || candidate.Before(*best))
        best = candidate;
}

// The first stored object, alive or not, carrying the name, other than `self`.
std::optional<TCandidate> firstClash(TPersaConnector* connector, TEntry* entry, const QString& name,
                                     const TPersaObject* self)
{
    std::optional<TCandidate> best;
    const auto holders = entry->ByName.constFind(keyOf(name));
    if (holders != entry->ByName.constEnd())
        for (const auto& [group, id] : *holders) {
            // One alive in memory is taken as it is now, below.
            if (isLive(connector, group, id))
                continue;
            for (const TName& stored : entry->Objects[group].value(id).Names)
                if (SameText(stored.Name, name))
                    consider(best, {group, id, stored.Kind});
        }
    for (int group = 0; group < gCount; ++group)
        forEachLive(connector, group, [&](TPersaObject* object) {
            for (const TName& live : namesOf(object, group))
                if (live.Carrier != self && SameText(live.Name, name))
                    consider(best, {group, object->PersistentId(), live.Kind});
        });
    return best;
}

// Whether the stored object still carries the name as the index says: it
// is read from its file.
bool confirmedOnDisk(TPersaConnector* connector, const TCandidate& candidate, const QString& name)
{
    TPersaObjectPtr<TPersaObject> object(
        TPersaObject::Retrieve(classOf(candidate.Group), candidate.Id, false, false, connector));
    if (!object || groupOf(object.get()) != candidate.Group)
        return false;
    for (const TName& carried : namesOf(object.get(), candidate.Group))
        if (carried.Kind == candidate.Kind && SameText(carried.Name, name))
            return true;
    return false;
}

} // namespace

bool DictNameIndexFindClash(TPersaConnector* connector, const QString& name, const TPersaObject* self,
                            TDictNameClash& clash)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        TEntry* entry = nameIndexes().Entry(connector);
        if (!entry)
            return false;
        const std::optional<TCandidate> best = firstClash(connector, entry, name, self);
        if (!best) {
            clash = TDictNameClash::ncNone;
            return true;
        }
        // A clash with an object that is not in memory is confirmed by its
        // file: an index that no longer matches the files is read again.
        if (isLive(connector, best->Group, best->Id) || confirmedOnDisk(connector, *best, name)) {
            clash = best->Kind;
            return true;
        }
        nameIndexes().Forget(connector);
    }
    return false;
}

bool DictNameIndexFindTable(TPersaConnector* connector, const QString& phName, QString& tableId)
{
    TEntry* entry = nameIndexes().Entry(connector);
    if (!entry)
        return false;
    std::optional<TCandidate> best;
    const auto holders = entry->ByPhName.constFind(keyOf(phName));
    if (holders != entry->ByPhName.constEnd())
        for (const QString& id : *holders)
            if (!isLive(connector, gTable, id))
                consider(best, {gTable, id, TDictNameClash::ncTable});
    forEachLive(connector, gTable, [&](TPersaObject* object) {
        if (SameText(static_cast<TDictTable*>(object)->TabPhName(), phName))
            consider(best, {gTable, object->PersistentId(), TDictNameClash::ncTable});
    });
    tableId = best ? best->Id : QString();
    return true;
}

void DictNameIndexBeforeWrite(TPersaObject* object)
{
    TPersaConnector* connector = object->Connector();
    if (!connector || groupOf(object) < 0)
        return;
    nameIndexes().Validate(connector);
    nameIndexes().PendingIds.insert(object, object->PersistentId());
}

void DictNameIndexAfterStore(TPersaObject* object)
{
    const QString oldId = nameIndexes().PendingIds.take(object);
    TPersaConnector* connector = object->Connector();
    const int group = groupOf(object);
    if (!connector || group < 0)
        return;
    TEntry* entry = nameIndexes().Existing(connector);
    if (!entry)
        return;
    if (!oldId.isEmpty() && oldId != object->PersistentId())
        entry->Remove(group, oldId);
    entry->Put(group, object->PersistentId(), object);
    nameIndexes().Restamp(connector, entry);
}

void DictNameIndexAfterDispose(TPersaObject* object)
{
    QString oldId = nameIndexes().PendingIds.take(object);
    TPersaConnector* connector = object->Connector();
    const int group = groupOf(object);
    if (!connector || group < 0)
        return;
    TEntry* entry = nameIndexes().Existing(connector);
    if (!entry)
        return;
    if (oldId.isEmpty())
        oldId = object->PersistentId();
    entry->Remove(group, oldId);
    nameIndexes().Restamp(connector, entry);
}

void DictNameIndexForget(TPersaConnector* connector)
{
    nameIndexes().Forget(connector);
}
