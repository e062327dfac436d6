// Dictionary tables: names, flags, part containers and lookups.

#include "DictModel.h"
#include "DictModelPrivate.h"
#include "DictNameIndex.h"

#include "Format.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"
#include "UTrgUtils.h"

using namespace GryGlobal;

// Implements the dictionary's table object: its names and flags, its containers of fields,
// indexes, relations, triggers and layouts, and the searches through them. Setting the class name
// drives the rest, since it also fills in an empty physical name, description and parent and
// becomes the object's id, by which Retrieve finds it. The life-cycle methods run the base class
// step and then keep the record of the table's module in step with storage. Before a store,
// inherited parts are brought in and the values that parts copy from the table are refreshed.
// Triggers can be generated from the table, but one stored in it under the generated name takes
// precedence.
const TClassInfo& TDictTable::ClassInfo()
{
    using C = TDictTable;
    // Built on the first call and shared by later ones. The counts and TranslatedDescription are
    // registered with a getter only, because they are derived from other data.
    static const TClassInfo info(TClassInfoBuilder<C>("TDictTable")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Description2", &C::_Description2)
                                     .Field("_TabLgName", &C::_TabLgName)
                                     .Field("_TabPhName", &C::_TabPhName)
                                     .Field("_ParentClassName", &C::_ParentClassName)
                                     .Field("_Id_help", &C::_Id_help)
                                     .Field("_ModuleName", &C::_ModuleName)
                                     .Field("_TabCache", &C::_TabCache)
                                     .Field("_TabInMem", &C::_TabInMem)
                                     .Field("_TimRecords", &C::_TimRecords)
                                     .Field("_Note", &C::_Note)
                                     .Field("_DictFields", &C::_DictFields)
                                     .Field("_DictIndexes", &C::_DictIndexes)
                                     .Field("_DictRelations", &C::_DictRelations)
                                     .Field("_DictTriggers", &C::_DictTriggers)
                                     .Field("_DictLayouts", &C::_DictLayouts)
                                     .Field("_TabReadonly", &C::_TabReadonly)
                                     .Field("_RecordType", &C::_RecordType)
                                     .Property("Description2", &C::Description2, &C::SetDescription2)
                                     .Property("TabLgName", &C::TabLgName, &C::SetTabLgName)
                                     .Property("TabPhName", &C::TabPhName, &C::SetTabPhName)
                                     .Property("ParentClassName", &C::ParentClassName, &C::SetParentClassName)
                                     .Property("Id_help", &C::Id_help, &C::SetId_help)
                                     .Property("ModuleName", &C::ModuleName, &C::SetModuleName)
                                     .Property("TabCache", &C::TabCache, &C::SetTabCache)
                                     .Property("TabInMem", &C::TabInMem, &C::SetTabInMem)
                                     .Property("TimRecords", &C::TimRecords, &C::SetTimRecords)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("TabReadonly", &C::TabReadonly, &C::SetTabReadonly)
                                     .Property("RecordType", &C::RecordType, &C::SetRecordType)
                                     .Property("DictFieldCount", &C::DictFieldCount)
                                     .Property("DictIndexeCount", &C::DictIndexeCount)
                                     .Property("DictLayoutCount", &C::DictLayoutCount)
                                     .Property("DictRelationCount", &C::DictRelationCount)
                                     .Property("DictTriggerCount", &C::DictTriggerCount)
                                     .Property("TranslatedDescription", &C::TranslatedDescription));
    return info;
}

// The cast is unchecked: it relies on ClassInfo() being what tells the base class which type to
// retrieve. The result can be null, so callers test it.
TDictTable* TDictTable::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                 TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TDictTable*>(
        TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// Asks the name index first and reads the stored tables one by one only when the index gives no
// usable answer. On either path the caller receives a reference it has to release.
TDictTable* TDictTable::GetTableByPhName(TPersaConnector* connector, const QString& phName)
{
    QString tableId;
    if (DictNameIndexFindTable(connector, phName, tableId)) {
        // The index gave an answer, and an empty id means that no table has this name, so the slow
        // scan is spared.
        if (tableId.isEmpty())
            return nullptr;
        TDictTable* table = Retrieve(tableId, false, false, connector);
        // The id may be out of date, so the table itself has to confirm the name before it is
        // returned.
        if (table && SameText(table->TabPhName(), phName))
            return table;
        // The index no longer matches the files: they are read.
        TPersaObject::Free(table);
        // Dropping the index keeps later calls from following the same outdated entry; the scan
        // below settles this one.
        DictNameIndexForget(connector);
    }
    TDictTable* found = nullptr;
    ForEachStoredObject(connector, QStringLiteral("TDictTable"), [&](TPersaObject* object) {
        auto* table = dynamic_cast<TDictTable*>(object);
        if (table && SameText(table->TabPhName(), phName)) {
            // Takes a reference for the caller, so that the table outlives the loop that lent it
            // to this callback.
            table->AddRef();
            found = table;
            // False ends the scan, so the first match is the one returned.
            return false;
        }
        return true;
    });
    return found;
}

int TDictTable::GetCount(TPersaConnector* connector)
{
    return CountStoredObjects(connector, QStringLiteral("TDictTable"));
}

// Validates first, then changes several attributes as one step. Only an empty physical name,
// description or parent is filled in, so values chosen earlier survive a rename.
void TDictTable::SetTabLgName(const QString& newName)
{
    const QString value = Trim(newName);
    // The comparison is exact, so a change of case alone counts as a new name and goes through all
    // the checks.
    if (value == TabLgName())
        return;
    // Dictionary errors pass unchanged and other exceptions are rewrapped with their message, so a
    // caller can catch a refused name as EDictionaryError.
    try {
        CheckClassName(value);
    } catch (const EDictionaryError&) {
        throw;
    } catch (const Exception& e) {
        throw EDictionaryError(e.Message());
    }
    // With no connector there is no dictionary to compare with, and the check is left out. The
    // table passes itself so that it can be told apart from the others.
    if (TPersaConnector* connector = ConnectorOrNull())
        CheckDictionaryNameUnique(connector, value, this);

    // All or nothing: a refused parent class leaves the table as it was.
    const QString oldLgName = TabLgName();
    const QString oldPhName = TabPhName();
    const QString oldDescription = Description();
    const QString oldParent = ParentClassName();
    try {
        _TabLgName->SetValue(value);
        if (!value.isEmpty()) {
            if (TabPhName().isEmpty()) {
                // Drops the first letter of the class name: TCustomer gives Customer.
                const QString bare = value.mid(1);
                const QString derived = StorageWithUnderscores ? CamelToPhysicalName(bare) : bare;
                // A class name may give no valid physical name (T1Customer):
                // the user then names the table.
                if (IsValidObjectName(derived))
                    SetTabPhName(derived);
            }
            if (Description().isEmpty())
                SetDescription(value.mid(1));
            // TPzPersaObject is excluded, since it would otherwise become its own parent.
            if (PersaObjectSupport && ParentClassName().isEmpty() &&
                !SameText(value, QLatin1String("TPzPersaObject")))
                SetParentClassName(QStringLiteral("TPzPersaObject"));
        }
        // The id follows the class name, because Retrieve is called with class names throughout.
        // Setting it inside the try block means a failure here also restores the old values.
        SetId(value);
    } catch (...) {
        // The old values go straight into the attributes. The setters check what they are given,
        // and SetTabPhName could refuse an old value and throw in the middle of the restore.
        _TabLgName->SetValue(oldLgName);
        _TabPhName->SetValue(oldPhName);
        TPzPersaObject::SetDescription(oldDescription);
        _ParentClassName->SetValue(oldParent);
        throw;
    }
}

void TDictTable::SetTabPhName(const QString& value)
{
    // Physical names go into SQL statements.
    if (!IsValidObjectName(value))
        RaisePersaErrorFmt(ERR_NOME_NON_VALIDO(), {value});
    // With StorageUpperCase, Customer is kept as CUSTOMER. Lookups by physical name ignore case,
    // so either spelling finds the table.
    _TabPhName->SetValue(StorageUpperCase ? value.toUpper() : value);
}

// The parent has to be in the dictionary already, so base classes are entered before the classes
// derived from them. An empty name and TPersaObject are accepted without a lookup. The parent is
// retrieved only to prove that it exists.
void TDictTable::SetParentClassName(const QString& value)
{
    if (!value.isEmpty() && !SameText(value, QLatin1String("TPersaObject"))) {
        TPersaObjectPtr<TDictTable> parent(TDictTable::Retrieve(value, false, false, ConnectorOrNull()));
        if (!parent)
            RaiseDictionaryErrorFmt(ERR_CLASSE_NON_TROVATA(), {value});
    }
    _ParentClassName->SetValue(value);
}

void TDictTable::SetModuleName(const QString& value)
{
    // Kept in upper case, so "Sales" and "SALES" name the same module.
    _ModuleName->SetValue(value.toUpper());
}

// Cache, in-memory and read-only exclude one another: switching one on clears the other two, and
// switching one off leaves them alone. The others are written directly, because
// SetTabReadonly(false) would also empty TimRecords.
void TDictTable::SetTabCache(bool value)
{
    _TabCache->SetValue(value);
    if (value) {
        _TabInMem->SetValue(false);
        _TabReadonly->SetValue(false);
    }
}

void TDictTable::SetTabInMem(bool value)
{
    _TabInMem->SetValue(value);
    if (value) {
        _TabCache->SetValue(false);
        _TabReadonly->SetValue(false);
    }
}

// Takes part in the same exclusion as SetTabCache and SetTabInMem. Passing false also empties
// TimRecords, even if the table was not read-only before.
void TDictTable::SetTabReadonly(bool value)
{
    _TabReadonly->SetValue(value);
    if (value) {
        _TabCache->SetValue(false);
        _TabInMem->SetValue(false);
    } else
        _TimRecords->SetValue(QString());
}

// Description holds the Italian text; Description2 serves every other language.
QString TDictTable::TranslatedDescription() const
{
    return IsCurrentLanguageItalian() ? Description() : Description2();
}

// A container that does not exist counts as 0, here and in the other count methods, so loops
// bounded by the count never reach the getters below.
int TDictTable::DictFieldCount() const
{
    return _DictFields ? _DictFields->Count() : 0;
}

int TDictTable::DictIndexeCount() const
{
    return _DictIndexes ? _DictIndexes->Count() : 0;
}

int TDictTable::DictLayoutCount() const
{
    return _DictLayouts ? _DictLayouts->Count() : 0;
}

int TDictTable::DictRelationCount() const
{
    return _DictRelations ? _DictRelations->Count() : 0;
}

int TDictTable::DictTriggerCount() const
{
    return _DictTriggers ? _DictTriggers->Count() : 0;
}

// Needs an existing container and an index below DictFieldCount(). The result is null when the
// item is not a TDictField, which is why the loops in this class test it. The other part getters
// work the same way.
TDictField* TDictTable::GetDictFields(int index) const
{
    return dynamic_cast<TDictField*>(_DictFields->Items(index));
}

TDictIndex* TDictTable::GetDictIndexes(int index) const
{
    return dynamic_cast<TDictIndex*>(_DictIndexes->Items(index));
}

TDictLayout* TDictTable::GetDictLayouts(int index) const
{
    return dynamic_cast<TDictLayout*>(_DictLayouts->Items(index));
}

TDictRelation* TDictTable::GetDictRelations(int index) const
{
    return dynamic_cast<TDictRelation*>(_DictRelations->Items(index));
}

TDictTrigger* TDictTable::GetDictTriggers(int index) const
{
    return dynamic_cast<TDictTrigger*>(_DictTriggers->Items(index));
}

// Like the getters, the part setters use the container without testing it, so it has to exist.
void TDictTable::SetDictFields(int index, TDictField* value)
{
    _DictFields->SetItems(index, value);
}

void TDictTable::SetDictIndexes(int index, TDictIndex* value)
{
    _DictIndexes->SetItems(index, value);
}

void TDictTable::SetDictLayouts(int index, TDictLayout* value)
{
    _DictLayouts->SetItems(index, value);
}

void TDictTable::SetDictRelations(int index, TDictRelation* value)
{
    _DictRelations->SetItems(index, value);
}

void TDictTable::SetDictTriggers(int index, TDictTrigger* value)
{
    _DictTriggers->SetItems(index, value);
}

// Ignores case and returns the first match in field order, or null. The field still belongs to the
// table, so the pointer must not be used once the table is released.
TDictField* TDictTable::GetFieldByPhName(const QString& phName) const
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TDictField* field = GetDictFields(i); field && SameText(field->FldPhName(), phName))
            return field;
    return nullptr;
}

TDictField* TDictTable::GetFieldByLgName(const QString& lgName) const
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TDictField* field = GetDictFields(i); field && SameText(field->FldLgName(), lgName))
            return field;
    return nullptr;
}

TDictTrigger* TDictTable::FindTriggerByName(const QString& name) const
{
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (TDictTrigger* trigger = GetDictTriggers(i); trigger && SameText(trigger->TrgName(), name))
            return trigger;
    return nullptr;
}

// Returns 1 for a cached table, 2 for one in memory and 0 otherwise. The 0 also covers both flags
// being on, a state that the two setters prevent.
int TDictTable::GetTableKind() const
{
    if (TabCache() && !TabInMem())
        return 1;
    if (TabInMem() && !TabCache())
        return 2;
    return 0;
}

// Finds the detail table's field that points back to the master for a given container. Both names
// are cleared first, so empty results mean that a table is missing or no field fits.
void TDictTable::FindMasterReferenceField(TPersaConnector* connector, const QString& masterClass,
                                          const QString& detailClass, const QString& containerName, QString& lgName,
                                          QString& phName)
{
    lgName.clear();
    phName.clear();
    TPersaObjectPtr<TDictTable> master(TDictTable::Retrieve(masterClass, false, false, connector));
    TPersaObjectPtr<TDictTable> detail(TDictTable::Retrieve(detailClass, false, false, connector));
    if (!master || !detail)
        return;
    for (int i = 0; i < detail->DictFieldCount(); ++i) {
        TDictField* field = detail->GetDictFields(i);
        // A field without a container is passed over, so an empty containerName matches nothing.
        // The link is compared by the master's physical name, not by its class name.
        if (field && !field->FldContainer().isEmpty() && SameText(field->FldContainer(), containerName) &&
            SameText(field->FldLkTable(), master->TabPhName())) {
            lgName = field->FldLgName();
            phName = field->FldPhName();
            return;
        }
    }
}

QString TDictTable::GetReferenceFieldLgName(TPersaConnector* connector, const QString& tableClass,
                                            const QString& fieldPhName, const QString& lkClass)
{
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(tableClass, false, false, connector));
    if (!table)
        return QString();
    TDictField* field = table->GetFieldByPhName(fieldPhName);
    // The physical name alone is not enough: a field that links to another class gives an empty
    // result, just like a missing table or field.
    if (field && SameText(field->FldLkClass(), lkClass))
        return field->FldLgName();
    return QString();
}

// One optional reference to a stored class, declared by this table itself, is enough. Inherited
// and required fields do not count.
bool TDictTable::NeedsAutoClassFieldsTrigger() const
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TDictField* field = GetDictFields(i); field && !field->FldInherited() && field->IsReferenceToStoredClass() && !field->FldRqd())
            return true;
    return false;
}

bool TDictTable::NeedsAutoContainersTrigger() const
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TDictField* field = GetDictFields(i); field && !field->FldInherited() && field->IsAutoContainerReference())
            return true;
    return false;
}

// Each pair has to be complete: a time stamp field without its user field does not ask for a
// trigger. The creation pair counts only with AddTriggersForAudit, the last-update pair regardless
// of it.
bool TDictTable::NeedsServerSideAuditTrigger() const
{
    auto has = [this](const QString& phName) { return GetFieldByPhName(phName) != nullptr; };
    if (AddTriggersForAudit && has(AuditCreationTimeStampField) && has(AuditCreationUserIdField))
        return true;
    return has(AuditLastUpdateTimeStampField) && has(AuditLastUpdateUserIdField);
}

namespace {

// Guards the casts from int to TSQLType below; a number outside the range gives an empty trigger
// text. A dialect placed after TSQLDb2 in the enumeration would be refused until this bound is
// moved.
bool isDialect(int dialect)
{
    return dialect >= 0 && dialect <= int(TSQLType::TSQLDb2);
}

} // namespace

// For a table ORDERS the name is ORDERS_ACF. A trigger stored in the table under that name
// replaces the generated text, which is how a table can supply its own version.
void TDictTable::GetAutoClassFieldsTrigger(int dialect, QString& name, QString& text) const
{
    name = AutoTriggerName(this, QStringLiteral("ACF"));
    if (TDictTrigger* own = FindTriggerByName(name))
        text = own->GetTriggerText(dialect);
    else
        text = isDialect(dialect) ? BuildAutoClassFieldsTrigger(TSQLType(dialect), this, 0, false) : QString();
}

// Does not ask NeedsServerSideAuditTrigger, so a caller that wants the trigger only where it
// applies has to ask first. The builder receives the four audit field names and not the table.
void TDictTable::GetServerSideAuditTrigger(int dialect, QString& name, QString& text) const
{
    name = AutoTriggerName(this, QStringLiteral("SSA"));
    if (TDictTrigger* own = FindTriggerByName(name))
        text = own->GetTriggerText(dialect);
    else
        text = isDialect(dialect) ? BuildServerSideAuditTrigger(TSQLType(dialect), 0, AuditCreationTimeStampField,
                                                                AuditCreationUserIdField, AuditLastUpdateTimeStampField,
                                                                AuditLastUpdateUserIdField, true)
                                  : QString();
}

// Follows the same precedence as the other two: a stored trigger first, then a generated one, then
// an empty text for an unknown dialect.
void TDictTable::GetAutoContainersTrigger(int dialect, QString& name, QString& text) const
{
    name = AutoTriggerName(this, QStringLiteral("AMC"));
    if (TDictTrigger* own = FindTriggerByName(name))
        text = own->GetTriggerText(dialect);
    else
        text = isDialect(dialect) ? BuildAutoContainersTrigger(TSQLType(dialect), this, 0, true) : QString();
}

void TDictTable::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    // An attribute is checked here only if it is in this list, so a new one that needs checking
    // has to be added.
    CheckAttributes(errorList, {_ModuleName, _TabLgName, _Id_help, _Note, _TabCache, _TabInMem, _TabPhName,
                                _TimRecords, _DictFields, _DictIndexes, _DictLayouts, _DictRelations, _DictTriggers,
                                _ParentClassName});
}

void TDictTable::AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                    TPersaObject* object)
{
    TDictPersaObject::AfterContentChange(container, changeType, index, object);
    // Adding a field reads its number for the side effect, because the position is refreshed when
    // read. The range test keeps GetDictFields from being called with a position the container
    // does not have.
    if (container == _DictFields && changeType == TPersaContentChangeType::ctAdd && index >= 0 &&
        index < DictFieldCount())
        if (TDictField* field = GetDictFields(index))
            field->FldNumFld();
}

void TDictTable::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    _TabLgName->SetRequired(true);
    _TabPhName->SetRequired(true);
}

void TDictTable::AfterRefresh()
{
    TDictPersaObject::AfterRefresh();
    // Runs after the base step, when ModuleName() holds the value just read from storage and not
    // an earlier one.
    RememberStoredModule(ModuleName());
}

void TDictTable::AfterRetrieve()
{
    TDictPersaObject::AfterRetrieve();
    RememberStoredModule(ModuleName());
}

void TDictTable::AfterStore()
{
    TDictPersaObject::AfterStore();
    MemberAfterStore(this, ModuleName());
}

TDictTable::~TDictTable()
{
    OwnAttributes(TOwnAttributes::Free);
}

// One list serves both making and freeing, so whatever is created through it is also released
// through it. AfterCreateAttributes and the setters use these pointers without testing them.
void TDictTable::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _TabLgName, _TabPhName, _ParentClassName, _Id_help, _ModuleName, _TabCache, _TabInMem,
               _TimRecords, _Note, _DictFields, _DictIndexes, _DictRelations, _DictTriggers, _DictLayouts);
}

void TDictTable::BeforeCreateAttributes()
{
    // Made before the base step, so code that runs from there on finds the pointers set.
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

void TDictTable::BeforeDispose()
{
    TDictPersaObject::BeforeDispose();
    // The module name is passed while the table still exists; the step after disposal does without
    // it.
    MemberBeforeDispose(this, ModuleName());
}

void TDictTable::AfterDispose()
{
    TDictPersaObject::AfterDispose();
    MemberAfterDispose(this);
}

// The order matters: inherited parts come first, so that the loops below refresh them together
// with the table's own, and the module step comes last, when the table is complete.
void TDictTable::BeforeStore()
{
    TDictPersaObject::BeforeStore();
    SetUpdateTimeStamp(0);
    if (PersaObjectSupport) {
        InheritParentFields();
        InheritParentLayouts();
    }
    // The parts' copies of the table's name, their positions and the lookup
    // descriptions are refreshed when read (a lookup's description only when
    // the lookup itself changed): the file gets them as they are.
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TDictField* field = GetDictFields(i)) {
            // The results are dropped on purpose: reading is what refreshes these values. Without
            // the calls, a renamed table could be stored with parts that still carry its old name.
            field->FldLgTab();
            field->FldNumFld();
            field->DesType();
            field->DesKind();
        }
    for (int i = 0; i < DictIndexeCount(); ++i)
        if (TDictIndex* index = GetDictIndexes(i))
            index->KeyLgTab();
    for (int i = 0; i < DictRelationCount(); ++i)
        if (TDictRelation* relation = GetDictRelations(i))
            relation->RelLgTab();
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (TDictTrigger* trigger = GetDictTriggers(i))
            trigger->TrgLgTab();
    for (int i = 0; i < DictLayoutCount(); ++i)
        if (TDictLayout* layout = GetDictLayouts(i))
            layout->LayLgTab();
    MemberBeforeStore(this, ModuleName());
}

void TDictTable::ReadObject(TPersaReader& reader)
{
    // Has to be a named variable that lives until the read is over; a temporary would end the
    // scope before ReadObject starts.
    TDictFieldDefaultsScope defaults(ConnectorOrNull());
    TDictPersaObject::ReadObject(reader);
}

QString TDictTable::GetCaption() const
{
    // Class name and description joined by a bar, such as "TCustomer|Customers".
    return TabLgName() + QLatin1Char('|') + Description();
}

// The getters search the table's own triggers by this name, so a change to the pattern would stop
// stored replacements from being found.
QString AutoTriggerName(const TDictTable* table, const QString& typeId)
{
    return table->TabPhName() + QLatin1Char('_') + typeId;
}
