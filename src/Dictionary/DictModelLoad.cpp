// Loading of an open dictionary, the lookup lists, the lookups of tables and
// modules by name, the framework base classes and the unit start.

#include "DictModel.h"
#include "DictModelPrivate.h"

#include "Format.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"
#include "UTrgUtils.h"

using namespace GryGlobal;

// ---- Framework base classes -----------------------------------------------------------------------

namespace {

// Objects come out of the store through a TPersaConnector and stay alive by reference counts: a
// list filled here holds one reference for each entry, and ClearDictionaryObjects gives them back.
// Table lookups try such a list before they go to the store, and add to it what they retrieve. The
// framework base classes sit in a single process-wide list, which StartDictModel fills and
// FinishDictModel drops. StartDictModel also registers the dictionary classes, so it has to run
// before dictionary objects are retrieved by class.
std::unique_ptr<QList<TFrameworkBaseClass>>& baseClassList()
{
    // Being local to the function, the pointer exists from the first call on, whatever the
    // initialization order of other statics. It is handed out by reference so that the start and
    // finish functions can replace or reset it.
    static std::unique_ptr<QList<TFrameworkBaseClass>> list;
    return list;
}

} // namespace

void RegisterFrameworkBaseClass(const QString& baseClassName, const QString& inheritedClassName,
                                const QString& storageName, int id)
{
    // The list is made on demand and duplicates are not filtered. An entry registered before
    // StartDictModel is lost, because that function installs a new list.
    auto& list = baseClassList();
    if (!list)
        list = std::make_unique<QList<TFrameworkBaseClass>>();
    TFrameworkBaseClass entry;
    entry.BaseClassName = baseClassName;
    entry.InheritedClassName = inheritedClassName;
    entry.StorageName = storageName;
    entry.Id = id;
    list->append(entry);
}

bool IsFrameworkBaseClass(const QString& className)
{
    const auto& list = baseClassList();
    if (!list)
        return false;
    // Only the base class name counts, compared without regard to case; a name that occurs just as
    // an inherited class gives false.
    for (const TFrameworkBaseClass& entry : *list)
        if (SameText(entry.BaseClassName, className))
            return true;
    return false;
}

// The reference holds until StartDictModel or FinishDictModel replaces or frees the list, so
// callers should not keep it beyond that.
const QList<TFrameworkBaseClass>& FrameworkBaseClasses()
{
    static const QList<TFrameworkBaseClass> none;
    return baseClassList() ? *baseClassList() : none;
}

// ---- Dictionary object list -----------------------------------------------------------------------

void LoadDictionaryObjects(TPersaConnector* connector, TObjectList* list, bool withTables)
{
    // This drops the entries without giving back their references; a list filled earlier goes
    // through ClearDictionaryObjects first.
    list->Clear();
    // The module files may have changed since the last open (another
    // session, a checkout): the folders of the members are read again.
    InvalidateModuleIndexes();
    // Modules come first because retrieving one registers its repository folder with the file
    // store (TDictModule::AfterRetrieve), before the tables, procedures and views that may lie
    // there are queried.
    QStringList classes = {QStringLiteral("TDictModule"), QStringLiteral("TDictFieldType"),
                           QStringLiteral("TDictFieldKind"), QStringLiteral("TDictTriggerType")};
    if (withTables)
        classes << QStringLiteral("TDictTable");
    classes << QStringLiteral("TDictStoredProc") << QStringLiteral("TDictView") << QStringLiteral("TDictScript");
    for (const QString& className : classes)
        ForEachStoredObject(connector, className, [list](TPersaObject* object) {
            // The visited object is null when a query result is not a TPersaObject. The list takes
            // its own reference because the query is destroyed when ForEachStoredObject returns.
            if (object)
                AddObjectReferenced(object, list);
            return true;
        });
}

void ClearDictionaryObjects(TObjectList* list)
{
    // Walking backwards keeps the remaining indexes valid. Each entry leaves the list before its
    // reference is given back, so the list never points at a freed object; it must not own its
    // items itself.
    for (int i = list->Count() - 1; i >= 0; --i) {
        auto* object = dynamic_cast<TPersaObject*>(list->Items(i));
        list->Delete(i);
        TPersaObject::Free(object);
    }
    list->Clear();
}

void AddObjectReferenced(TPersaObject* object, TObjectList* list)
{
    list->Add(object);
    object->AddRef();
}

// ---- Lookup lists ---------------------------------------------------------------------------------

namespace {

struct TLookupEntry
{
    const TClassInfo* Class;
    QString Id;
    QString Description;
};

// Builds the wanted entries in memory, at most 5 kinds + 52 types + 4 trigger types + 4 script
// types = 65. Kinds and types that their IsAllowed function rejects are left out, and the number
// itself becomes the Id, so type 3 is stored under "3".
QList<TLookupEntry> lookupEntries()
{
    QList<TLookupEntry> entries;
    for (int kind = 0; kind <= 4; ++kind)
        if (IsAllowedFieldKind(kind))
            entries.append({&TDictFieldKind::ClassInfo(), QString::number(kind), GetFieldAccessDescription(kind)});
    for (int type = 0; type <= 51; ++type)
        if (IsAllowedFieldType(type))
            entries.append(
                {&TDictFieldType::ClassInfo(), QString::number(type), GetFieldTypeDescription(TFieldType(type))});
    const TClassInfo* triggerType = &TDictTriggerType::ClassInfo();
    entries.append({triggerType, QStringLiteral("GEN"), STR_TRG_GENERICO()});
    entries.append({triggerType, QStringLiteral("ACF"), STR_TRG_BIU_AUTOCLASSFIELD()});
    entries.append({triggerType, QStringLiteral("SSA"), STR_TRG_BIU_SERVERSIDEAUDIT()});
    entries.append({triggerType, QStringLiteral("AMC"), STR_TRG_AID_AUTOCONTAINERS()});
    const TClassInfo* scriptType = &TDictScriptType::ClassInfo();
    entries.append({scriptType, QStringLiteral("BCD"), STR_SCRIPT_BEFORECREATEDB()});
    entries.append({scriptType, QStringLiteral("ACD"), STR_SCRIPT_AFTERCREATEDB()});
    entries.append({scriptType, QStringLiteral("BCT"), STR_SCRIPT_BEFORECREATETABLE()});
    entries.append({scriptType, QStringLiteral("ACT"), STR_SCRIPT_AFTERCREATETABLE()});
    return entries;
}

} // namespace

void InitDictionaryLookupTables(TPersaConnector* connector)
{
    for (const TLookupEntry& entry : lookupEntries()) {
        TPersaObjectPtr<TPzPersaObject> object(
            TPzPersaObject::Retrieve(*entry.Class, entry.Id, false, false, connector));
        // The trimmed text is both compared and stored; otherwise a description with outer blanks
        // would look changed at every open.
        const QString description = Trim(entry.Description);
        // An entry that is there with the current language's text stays as
        // it is: opening an unchanged dictionary writes nothing.
        if (object && object->Description() == description)
            continue;
        if (!object)
            object.reset(static_cast<TPzPersaObject*>(TPersaObject::Create(*entry.Class, connector)));
        object->SetId(entry.Id);
        object->SetDescription(description);
        try {
            // The first failure ends the loop with an error naming the class, Id and description.
            // The entries before it have already been stored.
            object->Store(TPersaConflictAction::caFail);
        } catch (const Exception& e) {
            throw EDictionaryError(
                Format(QStringLiteral("%s \"%s\" (%s): %s"), {entry.Class->Name(), entry.Id, description, e.Message()}));
        }
    }
}

// ---- Lookups by name ----------------------------------------------------------------------------------

bool GetTableInfo(TPersaConnector* connector, const QString& className, int& idHelp, QString& description,
                  QString& lgName, bool& cached, bool translated)
{
    // The results are reset before anything can return, so a caller that gets false sees empty
    // values and not those of an earlier call.
    description.clear();
    lgName.clear();
    idHelp = 0;
    cached = false;
    if (className.isEmpty())
        return false;
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(className, false, false, connector));
    if (!table)
        return false;
    idHelp = table->Id_help();
    description = translated ? table->TranslatedDescription() : table->Description();
    lgName = table->TabLgName();
    cached = table->TabCache();
    return true;
}

// The caller receives a reference of its own and must free it, whether the table came from the
// list or the store. On a list hit className takes the table's own spelling; after a retrieval it
// stays as passed.
TDictTable* FindOrRetrieveDictTable(TPersaConnector* connector, TObjectList* list, QString& className)
{
    const QString shortName = RemovePOClassPrefix(className);
    for (int i = 0; i < list->Count(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(list->Items(i));
        if (table && (SameText(table->TabLgName(), className) || SameText(table->TabLgName(), shortName))) {
            table->AddRef();
            className = table->TabLgName();
            return table;
        }
    }
    if (shortName.isEmpty())
        return nullptr;
    TDictTable* table = TDictTable::Retrieve(shortName, false, false, connector);
    // Retrieve's reference goes to the caller and the list adds a second one, so either can let go
    // first.
    if (table)
        AddObjectReferenced(table, list);
    return table;
}

TDictModule* GetModuleOfTable(TPersaConnector* connector, const QString& className)
{
    // The temporary list does not own its items, so its references have to be given back by hand
    // on both the normal and the error path. The returned module carries a reference that the
    // caller frees.
    TObjectList list(false);
    QString name = className;
    TDictModule* module = nullptr;
    try {
        TPersaObjectPtr<TDictTable> table(FindOrRetrieveDictTable(connector, &list, name));
        if (table && !table->ModuleName().isEmpty())
            module = TDictModule::Retrieve(table->ModuleName(), false, false, connector);
    } catch (...) {
        ClearDictionaryObjects(&list);
        throw;
    }
    ClearDictionaryObjects(&list);
    return module;
}

bool CreateTableInModule(const QString& fileName, const QString& moduleName, TPersaConnector* connector)
{
    // The import comes first because the table's Id is known only from the file. If that Id is
    // already stored, the function returns false and writes nothing.
    TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector));
    table->ImportFromXMLFile(fileName);
    {
        TPersaObjectPtr<TDictTable> existing(TDictTable::Retrieve(table->Id(), false, false, connector));
        if (existing)
            return false;
    }
    // Set after the import, so the given module wins over one the file may name.
    table->SetModuleName(moduleName);
    table->Store(TPersaConflictAction::caFail);
    // Listing follows the store, so the module does not name a table whose store failed. A member
    // already listed is not added twice, and an empty module name does nothing.
    AddObjectToModule(connector, table->ClassName(), table->Id(), table->ModuleName());
    return true;
}

// ---- Unit start -----------------------------------------------------------------------------------

void RegisterDictModelPersistentClasses()
{
    // Alphabetical, as the persistence registry lists them.
    PersaRegisterClasses({&TDictField::ClassInfo(), &TDictFieldKind::ClassInfo(), &TDictFieldType::ClassInfo(),
                          &TDictIndex::ClassInfo(), &TDictLayout::ClassInfo(), &TDictModule::ClassInfo(),
                          &TDictObjectIdentifier::ClassInfo(), &TDictRelation::ClassInfo(),
                          &TDictScript::ClassInfo(), &TDictScriptType::ClassInfo(), &TDictStoredProc::ClassInfo(),
                          &TDictTable::ClassInfo(), &TDictTrigger::ClassInfo(), &TDictTriggerType::ClassInfo(),
                          &TDictView::ClassInfo()});
}

void StartDictModel()
{
    StorageUpperCase = true;
    UseBlobStorageNames = false;
    // Two names are joined by an underscore: "A" and "B" give "A_B".
    ForeignKeyFormat = QStringLiteral("%s_%s");
    DetailForeignKeyFormat = ForeignKeyFormat;

    // The same fifteen classes go into two registries, here and in
    // RegisterDictModelPersistentClasses; a new dictionary class belongs in both lists.
    for (const TClassInfo* aClass :
         {&TDictField::ClassInfo(), &TDictFieldKind::ClassInfo(), &TDictFieldType::ClassInfo(),
          &TDictIndex::ClassInfo(), &TDictLayout::ClassInfo(), &TDictModule::ClassInfo(),
          &TDictObjectIdentifier::ClassInfo(), &TDictRelation::ClassInfo(), &TDictStoredProc::ClassInfo(),
          &TDictTable::ClassInfo(), &TDictTrigger::ClassInfo(), &TDictTriggerType::ClassInfo(),
          &TDictView::ClassInfo(), &TDictScriptType::ClassInfo(), &TDictScript::ClassInfo()})
        RegisterClass(*aClass);
    RegisterDictModelPersistentClasses();

    // Starting from a new list keeps a repeated start from doubling the entries.
    baseClassList() = std::make_unique<QList<TFrameworkBaseClass>>();
    RegisterFrameworkBaseClass(QStringLiteral("TPzPersaObject"), QStringLiteral("TPersaObject"),
                               QStringLiteral("PZPO"), 0);
    RegisterFrameworkBaseClass(QStringLiteral("TPzSelectObject"), QStringLiteral("TPzPersaObject"),
                               QStringLiteral("PZSELECT"), 200);
    RegisterFrameworkBaseClass(QStringLiteral("TFWPersaObject"), QStringLiteral("TPersaObject"),
                               QStringLiteral("PZPO"), 2000);
    // The root of the chain has no inherited class and no storage name. Its Id 0 is also that of
    // TPzPersaObject, so the Id alone does not identify an entry.
    RegisterFrameworkBaseClass(QStringLiteral("TPersaObject"), QString(), QString(), 0);
}

void FinishDictModel()
{
    // From here on IsFrameworkBaseClass answers false for every name, until something is
    // registered again.
    baseClassList().reset();
    ResetTriggerTemplates();
}
