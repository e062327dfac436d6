// The shared base of the dictionary classes, modules and their member lists,
// and the storage-folder rule of the dictionary's file store.

#include "DictModel.h"
#include "DictModelPrivate.h"
#include "DictNameIndex.h"

#include "FileUtils.h"
#include "Format.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <atomic>
#include <exception>
#include <map>
#include <utility>

using namespace GryGlobal;

// ---- Shared helpers ---------------------------------------------------------------------------------

TDictPersaObject::~TDictPersaObject() = default;

std::function<QString(const TPersaObject* object, const QString& attributeName)> DictAttributeCaption;

QString TDictPersaObject::GetDisplayLabel(const QString& propertyName) const
{
    if (DictAttributeCaption)
        if (const QString caption = DictAttributeCaption(this, propertyName); !caption.isEmpty())
            return caption;
    return TPzPersaObject::GetDisplayLabel(propertyName);
}

void TDictPersaObject::CheckAttributes(TStringList* errorList, std::initializer_list<TPersaAttribute*> attributes)
{
    for (TPersaAttribute* attribute : attributes) {
        // Without a display label the attribute classes name the attribute.
        const QString label = GetDisplayLabel(attribute->Name());
        if (auto* s = dynamic_cast<TPzPersaString*>(attribute))
            s->CheckValid(errorList, label);
        else if (auto* i = dynamic_cast<TPzPersaInteger*>(attribute))
            i->CheckValid(errorList, label);
        else if (auto* f = dynamic_cast<TPzPersaFloat*>(attribute))
            f->CheckValid(errorList, label);
        else if (auto* b = dynamic_cast<TPzPersaBoolean*>(attribute))
            b->CheckValid(errorList, label);
        else if (auto* m = dynamic_cast<TPzPersaMemo*>(attribute))
            m->CheckValid(errorList, label);
        else if (auto* r = dynamic_cast<TPzPersaReference*>(attribute))
            r->CheckValid(errorList, label);
        else if (auto* p = dynamic_cast<TPzPersaParts*>(attribute))
            p->CheckValid(errorList, label);
    }
}

void TDictPersaObject::AfterDispose()
{
    TPzPersaObject::AfterDispose();
    DictNameIndexAfterDispose(this);
}

TPersaConnector* TDictPersaObject::ConnectorOrNull() const
{
    return Connector();
}

void ForEachStoredObject(TPersaConnector* connector, const QString& className,
                         const std::function<bool(TPersaObject*)>& visit)
{
    std::unique_ptr<TPersaQuery> query(connector->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM ") + className);
    query->Open();
    for (int i = 0; i < query->ObjectCount(); ++i)
        if (!visit(dynamic_cast<TPersaObject*>(query->Objects(i))))
            break;
}

int CountStoredObjects(TPersaConnector* connector, const QString& className)
{
    std::unique_ptr<TPersaQuery> query(connector->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM ") + className);
    query->Open();
    return query->ObjectCount();
}

// ---- TDictObjectIdentifier ------------------------------------------------------------------------

const TClassInfo& TDictObjectIdentifier::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDictObjectIdentifier>("TDictObjectIdentifier")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>());
    return info;
}

TPersaObject* TDictObjectIdentifier::RetrieveObject()
{
    const TClassInfo* memberClass = PersaFindClass(Description());
    if (!memberClass)
        return nullptr;
    return TPersaObject::Retrieve(*memberClass, Id(), false, false, Connector());
}

bool TDictObjectIdentifier::ObjectExists()
{
    TPersaObjectPtr<TPersaObject> object(RetrieveObject());
    return object.get() != nullptr;
}

QString TDictObjectIdentifier::GetCaption() const
{
    return Description() + QLatin1Char(' ') + Id();
}

// ---- TDictModule ----------------------------------------------------------------------------------

const TClassInfo& TDictModule::ClassInfo()
{
    using C = TDictModule;
    static const TClassInfo info(TClassInfoBuilder<C>("TDictModule")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_ModName", &C::_ModName)
                                     .Field("_SourcePath", &C::_SourcePath)
                                     .Field("_ChildUnitPrefix", &C::_ChildUnitPrefix)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_InterfUses", &C::_InterfUses)
                                     .Field("_InterfConsts", &C::_InterfConsts)
                                     .Field("_ImplemUses", &C::_ImplemUses)
                                     .Field("_ResStrings", &C::_ResStrings)
                                     .Field("_DictClassList", &C::_DictClassList)
                                     .Field("_RepositoryPath", &C::_RepositoryPath)
                                     .Field("_Company", &C::_Company)
                                     .Field("_ConnectionName", &C::_ConnectionName)
                                     .Field("_SkipUpdateDB", &C::_SkipUpdateDB)
                                     .Field("_UsePrimaryKey", &C::_UsePrimaryKey)
                                     .Property("ModName", &C::ModName, &C::SetModName)
                                     .Property("SourcePath", &C::SourcePath, &C::SetSourcePath)
                                     .Property("ChildUnitPrefix", &C::ChildUnitPrefix, &C::SetChildUnitPrefix)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("InterfUses", &C::InterfUses, &C::SetInterfUses)
                                     .Property("InterfConsts", &C::InterfConsts, &C::SetInterfConsts)
                                     .Property("ImplemUses", &C::ImplemUses, &C::SetImplemUses)
                                     .Property("ResStrings", &C::ResStrings, &C::SetResStrings)
                                     .Property("RepositoryPath", &C::RepositoryPath, &C::SetRepositoryPath)
                                     .Property("Company", &C::Company, &C::SetCompany)
                                     .Property("ConnectionName", &C::ConnectionName, &C::SetConnectionName)
                                     .Property("SkipUpdateDB", &C::SkipUpdateDB, &C::SetSkipUpdateDB)
                                     .Property("UsePrimaryKey", &C::UsePrimaryKey, &C::SetUsePrimaryKey)
                                     .Property("DictClassListCount", &C::DictClassListCount));
    return info;
}

TDictModule::~TDictModule()
{
    OwnAttributes(TOwnAttributes::Free);
}

TDictModule* TDictModule::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                   TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // Module Ids are stored in upper case: a module asked for by its name in
    // another case is the one in memory, not a second copy that no store
    // would take.
    return static_cast<TDictModule*>(TPzPersaObject::Retrieve(ClassInfo(), AnsiUpperCase(objectId), createIfMissing,
                                                              refresh, connector, objectData));
}

void TDictModule::SetModName(const QString& value)
{
    _ModName->SetValue(value);
    SetId(value.toUpper());
}

void TDictModule::SetConnectionName(const QString& value)
{
    const QString previous = ConnectionName();
    if (value == previous)
        return;
    // Kept as the workbench has always done it: a module that had a
    // separate connection is left out of updates and keys by its own fields.
    SetSkipUpdateDB(!previous.isEmpty());
    SetUsePrimaryKey(!previous.isEmpty());
    _ConnectionName->SetValue(value);
}

int TDictModule::DictClassListCount() const
{
    return _DictClassList ? _DictClassList->Count() : 0;
}

TDictObjectIdentifier* TDictModule::GetDictClassList(int index) const
{
    return dynamic_cast<TDictObjectIdentifier*>(_DictClassList->Items(index));
}

void TDictModule::SetDictClassList(int index, TDictObjectIdentifier* value)
{
    _DictClassList->SetItems(index, value);
}

TDictObjectIdentifier* TDictModule::FindObject(const QString& className, const QString& objectId) const
{
    for (int i = 0; i < DictClassListCount(); ++i) {
        TDictObjectIdentifier* member = GetDictClassList(i);
        if (member && SameText(member->Description(), className) && SameText(member->Id(), objectId))
            return member;
    }
    return nullptr;
}

void TDictModule::AddObject(const QString& className, const QString& objectId)
{
    if (FindObject(className, objectId))
        return;
    TPersaObjectPtr<TDictObjectIdentifier> member(TPersaObject::Create<TDictObjectIdentifier>(Connector()));
    member->SetDescription(className);
    member->SetId(objectId);
    _DictClassList->Add(member.release());
    Store(TPersaConflictAction::caFail);
}

void TDictModule::RemoveObject(const QString& className, const QString& objectId)
{
    TDictObjectIdentifier* member = FindObject(className, objectId);
    if (!member)
        return;
    _DictClassList->Delete(_DictClassList->IndexOf(member));
}

bool TDictModule::PurgeMissingObjects()
{
    bool purged = false;
    for (int i = DictClassListCount() - 1; i >= 0; --i) {
        TDictObjectIdentifier* member = GetDictClassList(i);
        if (member && !member->ObjectExists()) {
            _DictClassList->Delete(i);
            purged = true;
        }
    }
    return purged;
}

void TDictModule::RegisterRepositoryFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    auto* connector = dynamic_cast<TPersaXMLConnector*>(Connector());
    if (!connector || !connector->HasConnection())
        return;
    if (auto* accessor = dynamic_cast<TPzXMLFilesAccessor*>(connector->Connection()))
        accessor->RegisterExtraFolder(NormalizePathDelimiters(folder));
}

bool TDictModule::AdjustStorageName(const QString& className, const QString& objectId, QString& storageName) const
{
    if (className != QLatin1String("TDictTable") && className != QLatin1String("TDictView") &&
        className != QLatin1String("TDictStoredProc"))
        return false;
    if (!FindObject(className, objectId))
        return false;
    storageName = NormalizePathDelimiters(RepositoryPath()) + storageName;
    return true;
}

void TDictModule::ValidateObject()
{
    TDictPersaObject::ValidateObject();
    RegisterRepositoryFolder(RepositoryPath());
}

void TDictModule::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    CheckAttributes(errorList, {_DictClassList, _Id_Help, _ImplemUses, _InterfConsts, _InterfUses, _ModName,
                                _SourcePath, _RepositoryPath, _ResStrings, _ChildUnitPrefix, _Company});
}

void TDictModule::AfterCreate()
{
    TDictPersaObject::AfterCreate();
    SetSourcePath(QStringLiteral("..\\src\\"));
    SetRepositoryPath(QString());
    SetChildUnitPrefix(QStringLiteral("M"));
    SetSkipUpdateDB(false);
    SetUsePrimaryKey(false);
}

void TDictModule::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    _ModName->SetRequired(true);
    _SourcePath->SetRequired(true);
    _ChildUnitPrefix->SetRequired(true);
}

namespace {
// Defined with the module-membership index below.
void moduleWritten(TPersaConnector* connector, const QString& moduleId, TDictModule* module);
QSet<const TDictModule*>& modulesBeingRenamed();
} // namespace

void TDictModule::AfterStore()
{
    TDictPersaObject::AfterStore();
    if (modulesBeingRenamed().remove(this))
        InvalidateModuleIndexes();
    else
        moduleWritten(Connector(), PersistentId(), this);
}

void TDictModule::AfterDispose()
{
    TDictPersaObject::AfterDispose();
    InvalidateModuleIndexes();
}

void TDictModule::AfterRetrieve()
{
    TDictPersaObject::AfterRetrieve();
    RegisterRepositoryFolder(RepositoryPath());
}

void TDictModule::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _ModName, _SourcePath, _ChildUnitPrefix, _Id_Help, _InterfUses, _InterfConsts, _ImplemUses,
               _ResStrings, _DictClassList, _RepositoryPath, _Company);
}

void TDictModule::BeforeCreateAttributes()
{
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

void TDictModule::BeforeStore()
{
    TDictPersaObject::BeforeStore();
    SetUpdateTimeStamp(0);
    if (IsPersistent() && IsIdChanged())
        modulesBeingRenamed().insert(this);
    else
        modulesBeingRenamed().remove(this);
}

QString TDictModule::GetCaption() const
{
    return ModName();
}

// ---- Membership -----------------------------------------------------------------------------------

namespace {

QString currentFileName(TPersaObject* object, const QString& objectId);

// The modules whose member lists this connector read or wrote, kept in
// memory: every store of a new table reads its module's list and writes it
// again, and reading the file each time made a table's store cost more the
// more members the module has. A kept module serves only while its file
// holds what this connector last read or wrote there (the store's own stamp
// of the file: another program's change, a removal or a move drops it and
// the module is read again); a connector that is freed lets its modules go.
class TKeptModules;
bool keptModulesAlive = false;
TKeptModules& keptModules();
void dropKeptModulesOf(TPersaXMLConnector* connector);

class TKeptModules : public TComponent
{
public:
    TKeptModules()
    {
        keptModulesAlive = true;
        SetPersaXMLConnectorDestroyingHook(dropKeptModulesOf);
    }
    ~TKeptModules() override
    {
        keptModulesAlive = false;
        SetPersaXMLConnectorDestroyingHook(nullptr);
        // At the program's end the persistence may be shut down already: the
        // modules are left to the process.
        for (auto& [connector, modules] : FKept) {
            connector->RemoveFreeNotification(this);
            for (auto& [name, module] : modules)
                (void)module.release();
        }
    }

    // The kept module of that name, with one more reference, or null.
    TDictModule* Find(TPersaConnector* connector, const QString& moduleName)
    {
        auto found = FKept.find(connector);
        if (found == FKept.end())
            return nullptr;
        auto module = found->second.find(AnsiUpperCase(moduleName));
        if (module == found->second.end())
            return nullptr;
        TDictModule* kept = module->second.get();
        if (!Current(connector, kept, moduleName)) {
            TPersaObjectPtr<TDictModule> dropped = std::move(module->second);
            found->second.erase(module);
            return nullptr;
        }
        kept->AddRef();
        return kept;
    }

    void Keep(TPersaConnector* connector, TDictModule* module)
    {
        if (!connector || !module || !accessorOf(connector))
            return;
        const QString key = AnsiUpperCase(module->Id());
        auto found = FKept.find(connector);
        if (found == FKept.end()) {
            connector->FreeNotification(this);
            found = FKept.emplace(connector, TModules()).first;
        }
        auto existing = found->second.find(key);
        if (existing != found->second.end() && existing->second.get() == module)
            return;
        module->AddRef();
        found->second[key] = TPersaObjectPtr<TDictModule>(module);
    }

    // Lets every kept module go: an open reads the modules' files afresh.
    void Clear()
    {
        std::map<TComponent*, TModules> kept;
        kept.swap(FKept);
        for (auto& [connector, modules] : kept)
            connector->RemoveFreeNotification(this);
    }

    // Lets the modules of a connector go while the whole connector is still
    // there (its destruction has just begun): freeing a module detaches it
    // from the connector's store.
    void Drop(TPersaConnector* connector)
    {
        auto found = FKept.find(connector);
        if (found == FKept.end())
            return;
        connector->RemoveFreeNotification(this);
        TModules modules = std::move(found->second);
        FKept.erase(found);
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation != TOperation::opRemove)
            return;
        // Only a connector of another kind gets here (an XML connector's
        // modules went when its destruction began): the modules are let go
        // without touching it any more.
        auto found = FKept.find(component);
        if (found == FKept.end())
            return;
        for (auto& [name, module] : found->second)
            (void)module.release();
        FKept.erase(found);
    }

private:
    using TModules = std::map<QString, TPersaObjectPtr<TDictModule>>;

    static TXMLFilesAccessor* accessorOf(TPersaConnector* connector)
    {
        auto* xml = dynamic_cast<TPersaXMLConnector*>(connector);
        if (!xml || !xml->HasConnection())
            return nullptr;
        return dynamic_cast<TXMLFilesAccessor*>(xml->Connection());
    }

    // Whether the kept module still is what its file holds.
    static bool Current(TPersaConnector* connector, TDictModule* module, const QString& moduleName)
    {
        TXMLFilesAccessor* accessor = accessorOf(connector);
        if (!accessor || module->Connector() != connector || !module->IsPersistent() || module->IsChanged() ||
            !SameText(module->Id(), moduleName))
            return false;
        const QString fileName = currentFileName(module, module->Id());
        return !fileName.isEmpty() && accessor->FileStamps().Knows(fileName) && QFile::exists(fileName) &&
               !accessor->FileStamps().ChangedSince(fileName, module);
    }

    std::map<TComponent*, TModules> FKept;
};

TKeptModules& keptModules()
{
    static TKeptModules modules;
    return modules;
}

void dropKeptModulesOf(TPersaXMLConnector* connector)
{
    if (keptModulesAlive)
        keptModules().Drop(connector);
}

TPersaObjectPtr<TDictModule> retrieveModule(TPersaConnector* connector, const QString& moduleName)
{
    if (TDictModule* kept = keptModules().Find(connector, moduleName))
        return TPersaObjectPtr<TDictModule>(kept);
    TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(moduleName, false, false, connector));
    if (!module)
        RaiseDictionaryErrorFmt(ERR_MODULO_NON_TROVATO(), {moduleName});
    keptModules().Keep(connector, module.get());
    return module;
}

} // namespace

void AddObjectToModule(TPersaConnector* connector, const QString& className, const QString& objectId,
                       const QString& moduleName)
{
    if (moduleName.isEmpty() || objectId.isEmpty())
        return;
    TPersaObjectPtr<TDictModule> module = retrieveModule(connector, moduleName);
    module->AddObject(className, objectId);
    module->Store(TPersaConflictAction::caFail);
}

void RemoveObjectFromModule(TPersaConnector* connector, const QString& className, const QString& objectId,
                            const QString& moduleName)
{
    if (moduleName.isEmpty() || objectId.isEmpty())
        return;
    TPersaObjectPtr<TDictModule> module = retrieveModule(connector, moduleName);
    module->RemoveObject(className, objectId);
    module->Store(TPersaConflictAction::caFail);
}

// ---- Module-membership index ------------------------------------------------------------------------
//
// The file store asks for the storage folder of every object it reads or
// writes; asking the stored modules each time made opening a dictionary
// read every module file once per table, field type and reference. The
// index keeps, per connector, which module folder holds each member table,
// view and stored procedure. A module the connector stores updates that
// connector's index with its members (a store of every imported table adds
// it to its module); deleting a module, renaming one, or a store by another
// connector makes the index stale; a connector that is freed or moved to
// another root folder drops its own.

namespace {

std::atomic<quint64> moduleGeneration{1};

QString memberKey(const QString& className, const QString& objectId)
{
    return UpperCase(className) + QChar(u'\x1f') + UpperCase(objectId);
}

bool isModuleMemberClass(const QString& className)
{
    return className == QLatin1String("TDictTable") || className == QLatin1String("TDictView") ||
           className == QLatin1String("TDictStoredProc");
}

QString storeRootFolder(TPersaConnector* connector)
{
    auto* xml = dynamic_cast<TPersaXMLConnector*>(connector);
    if (!xml || !xml->HasConnection())
        return QString();
    auto* accessor = dynamic_cast<TXMLFilesAccessor*>(xml->Connection());
    return accessor ? accessor->RootFolder() : QString();
}

class TModuleIndexes : public TComponent
{
public:
    // A module's folder and member keys.
    struct TModuleMembers
    {
        QString Folder;
        QSet<QString> Keys;
    };
    struct TEntry
    {
        quint64 Generation = 0;
        QString RootFolder;
        // Member key -> repository path of the first module, in query
        // order, that lists the member.
        QHash<QString, QString> Folders;
        // The modules in query order (their file names), with their folder
        // and member keys: a module stored or deleted by the connector
        // itself updates its own members instead of the whole index.
        QMap<QString, TModuleMembers> Modules;
    };

    ~TModuleIndexes() override
    {
        for (auto it = FEntries.cbegin(); it != FEntries.cend(); ++it)
            it.key()->RemoveFreeNotification(this);
    }

    const TEntry& Entry(TPersaConnector* connector)
    {
        const QString root = storeRootFolder(connector);
        const quint64 generation = moduleGeneration.load();
        const auto found = FEntries.constFind(connector);
        if (found != FEntries.constEnd() && found->Generation == generation && found->RootFolder == root)
            return *found;
        // Built before the table is touched: reading the modules may ask
        // for other folders.
        TEntry fresh;
        fresh.RootFolder = root;
        fresh.Generation = generation;
        ForEachStoredObject(connector, QStringLiteral("TDictModule"), [&](TPersaObject* object) {
            auto* module = dynamic_cast<TDictModule*>(object);
            if (!module)
                return true;
            const QString folder = NormalizePathDelimiters(module->RepositoryPath());
            const QStringList keys = memberKeys(module);
            // The first module, in query order, that lists a member keeps it.
            for (const QString& key : keys)
                if (!fresh.Folders.contains(key))
                    fresh.Folders.insert(key, folder);
            fresh.Modules.insert(moduleFileKey(module->PersistentId()),
                                 {folder, QSet<QString>(keys.cbegin(), keys.cend())});
            return true;
        });
        if (!FEntries.contains(connector))
            connector->FreeNotification(this);
        FEntries.insert(connector, std::move(fresh));
        return *FEntries.constFind(connector);
    }

    // After the connector stored (`module` set) or deleted the module of
    // that Id: its index, when current, takes the module's members; every
    // other index is stale.
    void ModuleWritten(TPersaConnector* connector, const QString& moduleId, TDictModule* module)
    {
        const quint64 before = moduleGeneration.load();
        const quint64 after = ++moduleGeneration;
        auto found = FEntries.find(connector);
        if (!connector || found == FEntries.end() || found->Generation != before ||
            found->RootFolder != storeRootFolder(connector))
            return;
        TEntry& entry = *found;
        const QString fileKey = moduleFileKey(moduleId);
        const TModuleMembers previous = entry.Modules.value(fileKey);
        TModuleMembers now;
        if (module) {
            now.Folder = NormalizePathDelimiters(module->RepositoryPath());
            const QStringList keys = memberKeys(module);
            now.Keys = QSet<QString>(keys.cbegin(), keys.cend());
        }
        // Only the members that joined or left this module (all of them when
        // its folder changed or it went) may lie in another folder now.
        QSet<QString> affected;
        if (!module || now.Folder != previous.Folder) {
            affected = previous.Keys;
            affected.unite(now.Keys);
        } else {
            for (const QString& key : previous.Keys)
                if (!now.Keys.contains(key))
                    affected.insert(key);
            for (const QString& key : now.Keys)
                if (!previous.Keys.contains(key))
                    affected.insert(key);
        }
        if (module)
            entry.Modules.insert(fileKey, std::move(now));
        else
            entry.Modules.remove(fileKey);
        for (const QString& key : affected) {
            entry.Folders.remove(key);
            for (auto it = entry.Modules.cbegin(); it != entry.Modules.cend(); ++it)
                if (it->Keys.contains(key)) {
                    entry.Folders.insert(key, it->Folder);
                    break;
                }
        }
        entry.Generation = after;
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove)
            FEntries.remove(component);
    }

private:
    static QStringList memberKeys(TDictModule* module)
    {
        QStringList keys;
        for (int i = 0; i < module->DictClassListCount(); ++i)
            if (TDictObjectIdentifier* member = module->GetDictClassList(i))
                keys << memberKey(member->Description(), member->Id());
        return keys;
    }
    // The order of the queries: the modules' file names.
    static QString moduleFileKey(const QString& moduleId) { return moduleId + QStringLiteral(".1.xml"); }

    // Keyed by the component: a connector being freed is no connector any more.
    QHash<TComponent*, TEntry> FEntries;
};

TModuleIndexes& moduleIndexes()
{
    static TModuleIndexes indexes;
    return indexes;
}

// Members being stored for the first time: their module lists them only
// once their file is written, and the file goes to that module's folder
// meanwhile. Keyed by connector and member.
QHash<QString, QString>& joiningMembers()
{
    static QHash<QString, QString> members;
    return members;
}

QString joiningKey(TPersaConnector* connector, const QString& className, const QString& objectId)
{
    return QString::number(quintptr(connector), 16) + QChar(u'\x1f') + memberKey(className, objectId);
}

} // namespace

void InvalidateModuleIndexes()
{
    ++moduleGeneration;
    // The kept modules may no longer be what their files hold either.
    keptModules().Clear();
}

namespace {

// Modules whose Id changes in the store under way: their old Id would stay
// in the index, which is therefore made again.
QSet<const TDictModule*>& modulesBeingRenamed()
{
    static QSet<const TDictModule*> modules;
    return modules;
}

void moduleWritten(TPersaConnector* connector, const QString& moduleId, TDictModule* module)
{
    moduleIndexes().ModuleWritten(connector, moduleId, module);
}

} // namespace

void DictXMLStorageInfo(TPersaConnector* connector, const QString& className, const QString& objectId,
                        QString& storageName)
{
    if (!connector || !isModuleMemberClass(className))
        return;
    const auto& folders = moduleIndexes().Entry(connector).Folders;
    const auto it = folders.constFind(memberKey(className, objectId));
    if (it != folders.constEnd()) {
        storageName = it.value() + storageName;
        return;
    }
    const auto joining = joiningMembers().constFind(joiningKey(connector, className, objectId));
    if (joining != joiningMembers().constEnd())
        storageName = joining.value() + storageName;
}

// ---- Member-list upkeep -----------------------------------------------------------------------------

namespace {

// The object's file as the store names it now, or empty when the object is
// not kept by a dictionary file store.
QString currentFileName(TPersaObject* object, const QString& objectId)
{
    auto* connector = dynamic_cast<TPersaXMLConnector*>(object->Connector());
    if (!connector || !connector->HasConnection() || objectId.isEmpty())
        return QString();
    auto* accessor = dynamic_cast<TXMLFilesAccessor*>(connector->Connection());
    if (!accessor)
        return QString();
    return accessor->GetObjectFileName(object->Metadata()->StorageName(), object->ClassName(), objectId);
}

bool moduleExists(TPersaConnector* connector, const QString& moduleName)
{
    TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(moduleName, false, false, connector));
    return module.get() != nullptr;
}

TModuleMoveStepHook& moduleMoveStepHook()
{
    static TModuleMoveStepHook hook;
    return hook;
}

void moveStep(const char* step)
{
    if (const TModuleMoveStepHook& hook = moduleMoveStepHook())
        hook(QString::fromLatin1(step));
}

TPzXMLFilesAccessor* dictionaryAccessor(TPersaObject* object)
{
    auto* connector = dynamic_cast<TPersaXMLConnector*>(object->Connector());
    if (!connector || !connector->HasConnection())
        return nullptr;
    return dynamic_cast<TPzXMLFilesAccessor*>(connector->Connection());
}

// The object's file as it would lie in the module's folder; empty when the
// store keeps no such file or the module is missing.
QString fileInModuleFolder(TPersaObject* object, const QString& moduleName)
{
    TPzXMLFilesAccessor* accessor = dictionaryAccessor(object);
    if (!accessor || object->Id().isEmpty())
        return QString();
    QString storage = object->Metadata()->StorageName();
    if (isModuleMemberClass(object->ClassName())) {
        TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(moduleName, false, false, object->Connector()));
        if (!module)
            return QString();
        storage = NormalizePathDelimiters(module->RepositoryPath()) + storage;
    }
    return accessor->TXMLFilesAccessor::GetObjectFileName(storage, accessor->FileClassName(object->ClassName()),
                                                          object->Id());
}

bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// A store or delete over a file that another session changed since this one
// read it is refused before any member list is written.
void checkNotChangedElsewhere(TPersaObject* self)
{
    auto* connector = dynamic_cast<TPersaXMLConnector*>(self->Connector());
    if (!self->IsPersistent() || !connector || !connector->HasConnection())
        return;
    auto* accessor = dynamic_cast<TXMLFilesAccessor*>(connector->Connection());
    const QString fileName = currentFileName(self, self->PersistentId());
    if (accessor && !fileName.isEmpty() && QFile::exists(fileName) &&
        accessor->CheckConflict(self, self->Metadata()->StorageName(), self->PersistentId()))
        PersaXMLRaiseUpdatedElsewhere(self->ClassName(), self->PersistentId());
}

} // namespace

TModuleMoveStepHook SetModuleMoveStepHook(TModuleMoveStepHook hook)
{
    TModuleMoveStepHook previous = std::move(moduleMoveStepHook());
    moduleMoveStepHook() = std::move(hook);
    return previous;
}

void TDictModuleMember::MemberBeforeStore(TPersaObject* self, const QString& moduleName)
{
    DictNameIndexBeforeWrite(self);
    TPersaConnector* connector = self->Connector();
    const QString className = self->ClassName();
    FOldFileName.clear();
    checkNotChangedElsewhere(self);
    const bool moduleChanged = !FStoredModuleName.isEmpty() && !SameText(FStoredModuleName, moduleName);
    // The file as it is named before the member lists change: after a
    // rename or a module change it may lie in another module's folder.
    if (self->IsPersistent() && (moduleChanged || self->IsIdChanged()))
        FOldFileName = currentFileName(self, self->PersistentId());
    FJoiningModuleName.clear();
    FJoiningWithNewFile = false;
    if (moduleChanged && self->IsPersistent() && !self->IsIdChanged() && moduleExists(connector, moduleName)) {
        // A move, in the order that leaves after every step one file that
        // a module lists: the object's file in the new module's folder,
        // the new module's list, the old module's list; the store then
        // writes the file in place, and the old file goes last.
        const QString copy = fileInModuleFolder(self, moduleName);
        if (!copy.isEmpty() && !FOldFileName.isEmpty() && !sameFile(copy, FOldFileName)) {
            dictionaryAccessor(self)->WriteObjectFile(self, copy);
            moveStep("copied");
        }
        AddObjectToModule(connector, className, self->Id(), moduleName);
        moveStep("listed");
        if (moduleExists(connector, FStoredModuleName)) {
            RemoveObjectFromModule(connector, className, self->Id(), FStoredModuleName);
            moveStep("unlisted");
        }
        return;
    }
    if (self->IsIdChanged() && self->IsPersistent())
        RemoveObjectFromModule(connector, className, self->PersistentId(), moduleName);
    // A module change moves the member: the module it was stored in lets it
    // go (a module deleted in the meantime lists nothing).
    if (moduleChanged && moduleExists(connector, FStoredModuleName))
        RemoveObjectFromModule(connector, className,
                               self->IsPersistent() ? self->PersistentId() : self->Id(), FStoredModuleName);
    FJoiningModuleName.clear();
    if (moduleChanged || moduleName.isEmpty() || self->Id().isEmpty()) {
        AddObjectToModule(connector, className, self->Id(), moduleName);
        return;
    }
    // A member its module does not list yet joins the list only after its
    // own file is written (MemberAfterStore): a store that fails leaves the
    // module as it was instead of listing an object that has no file.
    TPersaObjectPtr<TDictModule> module = retrieveModule(connector, moduleName);
    if (module->FindObject(className, self->Id()))
        return;
    joiningMembers().insert(joiningKey(connector, className, self->Id()),
                            NormalizePathDelimiters(module->RepositoryPath()));
    FJoiningModuleName = moduleName;
    const QString fileName = currentFileName(self, self->Id());
    FJoiningWithNewFile = !fileName.isEmpty() && !QFile::exists(fileName);
}

void TDictModuleMember::MemberAfterStore(TPersaObject* self, const QString& moduleName)
{
    if (!FJoiningModuleName.isEmpty()) {
        const QString joining = std::exchange(FJoiningModuleName, QString());
        // Named while the joining entry still gives the module's folder.
        const QString madeFile = std::exchange(FJoiningWithNewFile, false) ? currentFileName(self, self->Id()) : QString();
        joiningMembers().remove(joiningKey(self->Connector(), self->ClassName(), self->Id()));
        try {
            AddObjectToModule(self->Connector(), self->ClassName(), self->Id(), joining);
        } catch (...) {
            if (!madeFile.isEmpty() && QFile::remove(madeFile))
                if (TPzXMLFilesAccessor* accessor = dictionaryAccessor(self))
                    accessor->FileStamps().Forget(madeFile);
            throw;
        }
    }
    FStoredModuleName = moduleName;
    if (!FOldFileName.isEmpty()) {
        moveStep("stored");
        const QString oldFile = FOldFileName;
        FOldFileName.clear();
        const QString newFile = currentFileName(self, self->Id());
        // The new file is written: only then does the one in the old folder go.
        if (!newFile.isEmpty() && QFile::exists(newFile) && !sameFile(oldFile, newFile) && QFile::remove(oldFile)) {
            if (TPzXMLFilesAccessor* accessor = dictionaryAccessor(self))
                accessor->FileStamps().Forget(oldFile);
            moveStep("removed");
        }
    }
    DictNameIndexAfterStore(self);
}

void TDictModuleMember::MemberBeforeDispose(TPersaObject* self, const QString& moduleName)
{
    DictNameIndexBeforeWrite(self);
    TPersaConnector* connector = self->Connector();
    checkNotChangedElsewhere(self);
    FLeaving.clear();
    if (self->IsIdChanged() && self->IsPersistent())
        FLeaving.append({self->PersistentId(), moduleName});
    if (!FStoredModuleName.isEmpty() && !SameText(FStoredModuleName, moduleName) &&
        moduleExists(connector, FStoredModuleName))
        FLeaving.append({self->IsPersistent() ? self->PersistentId() : self->Id(), FStoredModuleName});
    FLeaving.append({self->Id(), moduleName});
    FDisposedFile = currentFileName(self, self->IsPersistent() ? self->PersistentId() : self->Id());
    FDisposedContent.clear();
    if (!FDisposedFile.isEmpty()) {
        QFile file(FDisposedFile);
        if (file.open(QIODevice::ReadOnly))
            FDisposedContent = file.readAll();
        else
            FDisposedFile.clear();
    }
}

void TDictModuleMember::MemberAfterDispose(TPersaObject* self)
{
    TPersaConnector* connector = self->Connector();
    const QString className = self->ClassName();
    const QList<QPair<QString, QString>> leaving = std::exchange(FLeaving, {});
    const QString file = std::exchange(FDisposedFile, QString());
    const QByteArray content = std::exchange(FDisposedContent, QByteArray());
    try {
        for (const auto& [objectId, moduleName] : leaving)
            RemoveObjectFromModule(connector, className, objectId, moduleName);
    } catch (...) {
        // The file goes back as it was; one that cannot be written back is
        // named beside the error that stopped the deletion, since it is now
        // missing from the folder while its module still lists it.
        const std::exception_ptr stopped = std::current_exception();
        if (!file.isEmpty() && !QFile::exists(file)) {
            try {
                SaveBytesToFile(file, content);
            } catch (const Exception& restoreError) {
                QString original;
                try {
                    std::rethrow_exception(stopped);
                } catch (const Exception& e) {
                    original = e.Message();
                } catch (const std::exception& e) {
                    original = QString::fromLocal8Bit(e.what());
                } catch (...) {
                }
                throw EInOutError(Format(
                    GetMsgMultiLanguage(QStringLiteral("DictModelModule"), QStringLiteral("ERR_FILE_NON_RIPRISTINATO"),
                                        QStringLiteral("%s\r\nIl file \"%s\" non è stato riscritto: %s"),
                                        QStringLiteral("%s\r\nThe file \"%s\" could not be written back: %s")),
                    {original, file, restoreError.Message()}));
            }
        }
        throw;
    }
}

void UndoModuleMove(TPersaObject* object, const QString& fromModule, const QString& toModule)
{
    TPersaConnector* connector = object->Connector();
    const QString className = object->ClassName();
    const QString copy = fileInModuleFolder(object, toModule);
    AddObjectToModule(connector, className, object->Id(), fromModule);
    RemoveObjectFromModule(connector, className, object->Id(), toModule);
    const QString kept = currentFileName(object, object->Id());
    TPzXMLFilesAccessor* accessor = dictionaryAccessor(object);
    // Only the copy this session wrote and nobody changed since goes.
    if (accessor && !copy.isEmpty() && !kept.isEmpty() && !sameFile(copy, kept) && QFile::exists(kept) &&
        accessor->FileStamps().Knows(copy) && !accessor->FileStamps().ChangedSince(copy, nullptr) && QFile::remove(copy))
        accessor->FileStamps().Forget(copy);
}
