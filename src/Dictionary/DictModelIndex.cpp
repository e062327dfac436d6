// Indexes, relations and triggers of a dictionary table.

#include "DictModel.h"
#include "DictModelPrivate.h"

#include "Format.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"
#include "UTrgUtils.h"

using namespace GryGlobal;

namespace {

// Names come back as written: "COD;;ANNO;" gives COD and ANNO because empty parts are dropped,
// while a blank after a semicolon stays part of the name. An empty string gives an empty list, so
// loops over the result do nothing.
QStringList splitNames(const QString& names)
{
    return names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A dynamic_cast of a null owner is null as well, so a part with no owner, or with an owner that
// is not a table, gets an empty name instead of an error.
QString ownerTableName(const TPersaObject* part)
{
    const auto* table = dynamic_cast<const TDictTable*>(part->Owner());
    return table ? table->TabLgName() : QString();
}

// The owner's TabLgName() decides, not the stored attribute. When the two differ the attribute is
// overwritten, so a renamed table shows through at the next read, and a part without an owner
// table has its stored name emptied. The caller receives the name through `value`.
void refreshOwnerName(TPersaString* attribute, const TPersaObject* part, QString& value)
{
    value = ownerTableName(part);
    // Comparing first keeps a plain read from calling SetValue when nothing has changed.
    if (attribute->GetValue() != value)
        attribute->SetValue(value);
}

} // namespace

// ---- TDictIndex -----------------------------------------------------------------------------------

const TClassInfo& TDictIndex::ClassInfo()
{
    using C = TDictIndex;
    // The static local is built on the first call and shared from then on. The quoted names are
    // plain text tied to the member pointers by hand, so renaming a C++ member does not change the
    // name registered here.
    static const TClassInfo info(TClassInfoBuilder<C>("TDictIndex")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_KeyLgTab", &C::_KeyLgTab)
                                     .Field("_KeyLgName", &C::_KeyLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_KeyFlds", &C::_KeyFlds)
                                     .Field("_KeyPrimary", &C::_KeyPrimary)
                                     .Field("_KeyUnique", &C::_KeyUnique)
                                     .Field("_KeyDscndg", &C::_KeyDscndg)
                                     .Field("_KeyCaseSen", &C::_KeyCaseSen)
                                     .Field("_Note", &C::_Note)
                                     .Field("_isClustered", &C::_isClustered)
                                     .Property("KeyLgTab", &C::KeyLgTab, &C::SetKeyLgTab)
                                     .Property("KeyLgName", &C::KeyLgName, &C::SetKeyLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("KeyFlds", &C::KeyFlds, &C::SetKeyFlds)
                                     .Property("KeyPrimary", &C::KeyPrimary, &C::SetKeyPrimary)
                                     .Property("KeyUnique", &C::KeyUnique, &C::SetKeyUnique)
                                     .Property("KeyDscndg", &C::KeyDscndg, &C::SetKeyDscndg)
                                     .Property("KeyCaseSen", &C::KeyCaseSen, &C::SetKeyCaseSen)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("isClustered", &C::isClustered, &C::SetisClustered));
    return info;
}

TDictIndex* TDictIndex::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                 TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // The cast is unchecked and relies on ClassInfo() having told the base Retrieve which class to
    // deliver. A null result stays null through the cast.
    return static_cast<TDictIndex*>(
        TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// Null when the index has no owner or the owner is not a table. The callers below test for that,
// and skip the work that needs the table's fields.
TDictTable* TDictIndex::OwnerTable() const
{
    return dynamic_cast<TDictTable*>(Owner());
}

// Although const, this getter may write: it brings _KeyLgTab in line with the owner table before
// answering, so the value stored earlier is never what decides the result.
QString TDictIndex::KeyLgTab() const
{
    QString value;
    refreshOwnerName(_KeyLgTab, this, value);
    return value;
}

QStringList TDictIndex::KeyFieldList() const
{
    return splitNames(KeyFlds());
}

// Raises on the first name the owner table lacks, looking names up by physical name. Without an
// owner table nothing can be looked up and the list passes unchecked, so an index that is not yet
// attached accepts names that are tested only by a later call.
void TDictIndex::CheckKeyFields(const QStringList& fields) const
{
    TDictTable* table = OwnerTable();
    if (!table)
        return;
    for (const QString& field : fields)
        if (!table->GetFieldByPhName(field))
            RaisePersaErrorFmt(ERR_CAMPO_DELL_INDICE_NON_ESISTE(), {field, KeyLgName(), table->TabLgName()});
}

// Setting the name can also change the key: a name equal to the table's primary key name turns the
// index into the primary key. SetKeyPrimary in turn calls back here to impose that name, so the
// two methods have to be changed together.
void TDictIndex::SetKeyLgName(const QString& value)
{
    // The uniqueness check needs a connector and is skipped without one. Passing `this` lets the
    // check know which object is being named. It runs before the store, so an error leaves the old
    // name in place.
    if (TPersaConnector* connector = ConnectorOrNull())
        CheckDictionaryNameUnique(connector, value, this);
    _KeyLgName->SetValue(StorageUpperCase ? value.toUpper() : value);
    // SameText ignores case, so the match still works after the name was turned to upper case. The
    // !KeyPrimary() test ends the mutual calls: SetKeyPrimary sets the flag before it sets the
    // name, so the nested call stops here.
    if (SameText(KeyLgName(), PzDbLib::GetPrimaryKeyName(KeyLgTab())) && !KeyPrimary())
        SetKeyPrimary(true);
}

void TDictIndex::SetKeyFlds(const QString& value)
{
    // Checking before storing means an unknown field name leaves the previous field list
    // untouched.
    CheckKeyFields(splitNames(value));
    _KeyFlds->SetValue(value);
}

// Making an index primary reaches beyond the index: other primary indexes of the table lose the
// flag, the key fields become required, the index becomes unique and it takes the primary key
// name. Clearing the flag undoes none of this; uniqueness, name and required fields stay as they
// are.
void TDictIndex::SetKeyPrimary(bool value)
{
    if (!value) {
        _KeyPrimary->SetValue(false);
        return;
    }
    if (TDictTable* table = OwnerTable()) {
        // Keeps at most one primary key per table. With indexes A (primary) and B, making B
        // primary first clears A. The loop does not leave out this index, which does no harm
        // because its own flag is set again further down.
        for (int i = 0; i < table->DictIndexeCount(); ++i)
            if (TDictIndex* other = table->GetDictIndexes(i); other && other->KeyPrimary())
                other->SetKeyPrimary(false);
        const QStringList fields = KeyFieldList();
        // Guards the loop that follows, which dereferences GetFieldByPhName without a null test. A
        // field may have vanished since the list was stored, or the list may have been stored
        // before the index had an owner.
        CheckKeyFields(fields);
        for (const QString& name : fields)
            table->GetFieldByPhName(name)->SetFldRqd(true);
        SetKeyUnique(true);
    }
    // The flag has to be set before SetKeyLgName is called below. Otherwise that method would see
    // the primary key name on a non-primary index and call back into this one again.
    _KeyPrimary->SetValue(true);
    const QString primaryName = PzDbLib::GetPrimaryKeyName(KeyLgTab());
    // This comparison is case-sensitive, unlike the one in SetKeyLgName, so a name differing only
    // in case is written once more.
    if (KeyLgName() != primaryName)
        SetKeyLgName(primaryName);
}

void TDictIndex::SetKeyUnique(bool value)
{
    // A primary key must stay unique, so the flag can be dropped only after SetKeyPrimary(false).
    // The check comes before the store, which leaves the index unchanged on error.
    if (!value && KeyPrimary())
        RaisePersaError(ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY());
    _KeyUnique->SetValue(value);
}

void TDictIndex::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    // The inherited checks have already run by now, so both sets of findings are gathered in the
    // same errorList.
    CheckAttributes(errorList, {_isClustered, _Id_Help, _KeyCaseSen, _KeyDscndg, _KeyFlds, _KeyLgName, _KeyLgTab,
                                _KeyPrimary, _KeyUnique, _Note});
}

// SetRequired dereferences the attributes, so they must exist by now; BeforeCreateAttributes makes
// them. A usable index needs a field list, a name and a table name.
void TDictIndex::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    _KeyFlds->SetRequired(true);
    _KeyLgName->SetRequired(true);
    _KeyLgTab->SetRequired(true);
}

TDictIndex::~TDictIndex()
{
    // Inside a destructor a virtual call resolves to this class's own version, so this releases
    // the attributes listed in this class's OwnAttributes and not those of some derived class.
    OwnAttributes(TOwnAttributes::Free);
}

// One list serves both making and freeing, with `action` choosing the direction, so creation and
// release cannot drift apart.
void TDictIndex::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _KeyLgTab, _KeyLgName, _Id_Help, _KeyFlds, _KeyPrimary, _KeyUnique, _KeyDscndg, _KeyCaseSen,
               _Note, _isClustered);
}

void TDictIndex::BeforeCreateAttributes()
{
    // Made ahead of the inherited step, so that the attribute pointers are already valid while the
    // base class does its part.
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

QString TDictIndex::GetCaption() const
{
    return KeyLgName();
}

// ---- TDictRelation --------------------------------------------------------------------------------

const TClassInfo& TDictRelation::ClassInfo()
{
    using C = TDictRelation;
    static const TClassInfo info(TClassInfoBuilder<C>("TDictRelation")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_RelLgTab", &C::_RelLgTab)
                                     .Field("_RelName", &C::_RelName)
                                     .Field("_RelLookTab", &C::_RelLookTab)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_RelLgTFlds", &C::_RelLgTFlds)
                                     .Field("_RelLkTFlds", &C::_RelLkTFlds)
                                     .Field("_RelUpdMode", &C::_RelUpdMode)
                                     .Field("_RelDelMode", &C::_RelDelMode)
                                     .Field("_RelActive", &C::_RelActive)
                                     .Field("_Note", &C::_Note)
                                     .Field("_RelWithCheck", &C::_RelWithCheck)
                                     .Property("RelLgTab", &C::RelLgTab, &C::SetRelLgTab)
                                     .Property("RelName", &C::RelName, &C::SetRelName)
                                     .Property("RelLookTab", &C::RelLookTab, &C::SetRelLookTab)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("RelLgTFlds", &C::RelLgTFlds, &C::SetRelLgTFlds)
                                     .Property("RelLkTFlds", &C::RelLkTFlds, &C::SetRelLkTFlds)
                                     .Property("RelUpdMode", &C::RelUpdMode, &C::SetRelUpdMode)
                                     .Property("RelDelMode", &C::RelDelMode, &C::SetRelDelMode)
                                     .Property("RelActive", &C::RelActive, &C::SetRelActive)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("RelWithCheck", &C::RelWithCheck, &C::SetRelWithCheck));
    return info;
}

TDictRelation* TDictRelation::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                       TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // Same unchecked cast as for indexes: it holds because this class's own ClassInfo() is handed
    // over.
    return static_cast<TDictRelation*>(
        TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

TDictTable* TDictRelation::OwnerTable() const
{
    return dynamic_cast<TDictTable*>(Owner());
}

// Works like TDictIndex::KeyLgTab: the name is taken from the owner table on every read and the
// stored attribute is corrected on the way.
QString TDictRelation::RelLgTab() const
{
    QString value;
    refreshOwnerName(_RelLgTab, this, value);
    return value;
}

// BuildRelName also comes through here, so a name derived from the lookup table and fields passes
// the same uniqueness check and case rule as one set by hand.
void TDictRelation::SetRelName(const QString& value)
{
    if (TPersaConnector* connector = ConnectorOrNull())
        CheckDictionaryNameUnique(connector, value, this);
    _RelName->SetValue(StorageUpperCase ? value.toUpper() : value);
}

namespace {

// Finds the table by physical name or raises; callers may therefore use the result without a null
// test. A missing connector is treated like a missing table. The result is a smart pointer, so the
// caller must keep it alive while working with the table's fields.
TPersaObjectPtr<TDictTable> referencedTable(TPersaConnector* connector, const QString& phName,
                                            const QString& relationName)
{
    TPersaObjectPtr<TDictTable> table(connector ? TDictTable::GetTableByPhName(connector, phName) : nullptr);
    if (!table)
        RaisePersaErrorFmt(ERR_TABELLA_LOOKUP_REL_NON_ESISTE(), {phName, relationName});
    return table;
}

} // namespace

// An empty name is accepted without a lookup and clears the reference. Any other name must belong
// to an existing table, and is stored only after that is known.
void TDictRelation::SetRelLookTab(const QString& value)
{
    if (!value.isEmpty())
        referencedTable(ConnectorOrNull(), value, RelName());
    _RelLookTab->SetValue(value);
    // Has to follow the store, since BuildRelName reads the lookup table back from the attribute.
    BuildRelName();
}

// Checks the fields on the owner's side of the relation. Without an owner table the names are
// stored unchecked. This list plays no part in the relation's name, so no rebuild follows.
void TDictRelation::SetRelLgTFlds(const QString& value)
{
    if (TDictTable* table = OwnerTable())
        for (const QString& field : splitNames(value))
            if (!table->GetFieldByPhName(field))
                RaisePersaErrorFmt(ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE(), {field, RelName(), table->TabLgName()});
    _RelLgTFlds->SetValue(value);
}

// Checks the fields on the lookup side, which needs the lookup table: set RelLookTab first,
// because with it empty the names are stored without a check.
void TDictRelation::SetRelLkTFlds(const QString& value)
{
    if (!RelLookTab().isEmpty()) {
        TPersaObjectPtr<TDictTable> table = referencedTable(ConnectorOrNull(), RelLookTab(), RelName());
        const QStringList fields = splitNames(value);
        for (const QString& field : fields)
            if (!table->GetFieldByPhName(field))
                RaisePersaErrorFmt(ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE(), {field, RelName(), table->TabLgName()});
        // A second pass, so that no field is made required until all names have been found. With
        // "COD;XXX" and no field XXX, the error comes before COD is touched. It also makes the
        // unguarded dereference here valid.
        for (const QString& field : fields)
            table->GetFieldByPhName(field)->SetFldRqd(true);
    }
    _RelLkTFlds->SetValue(value);
    BuildRelName();
}

// Joins lookup table and lookup fields with underscores: CLIENTI with "COD;ANNO" becomes
// CLIENTI_COD_ANNO. While either part is empty the name is emptied, so a name set by hand does not
// survive a later change of the lookup table or its fields.
void TDictRelation::BuildRelName()
{
    if (!RelLookTab().isEmpty() && !RelLkTFlds().isEmpty()) {
        // QString::replace works in place, so it is given a local copy and the stored field list
        // keeps its semicolons.
        QString fields = RelLkTFlds();
        SetRelName(RelLookTab() + QLatin1Char('_') + fields.replace(QLatin1Char(';'), QLatin1Char('_')));
    } else
        SetRelName(QString());
}

void TDictRelation::SetRelUpdMode(const QString& value)
{
    // The comparison is exact: "c", an empty string or any other text raises, and the mode stored
    // before remains.
    if (value != QLatin1String("C") && value != QLatin1String("B"))
        RaisePersaError(ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA());
    _RelUpdMode->SetValue(value);
}

void TDictRelation::SetRelDelMode(const QString& value)
{
    // Accepts the same two codes as the update mode, but raises its own message so the user can
    // tell which setting was wrong.
    if (value != QLatin1String("C") && value != QLatin1String("B"))
        RaisePersaError(ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA());
    _RelDelMode->SetValue(value);
}

void TDictRelation::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    CheckAttributes(errorList, {_Id_Help, _Note, _RelActive, _RelDelMode, _RelLgTab, _RelLgTFlds, _RelLkTFlds,
                                _RelLookTab, _RelName, _RelUpdMode});
}

void TDictRelation::AfterCreate()
{
    TDictPersaObject::AfterCreate();
    // A new relation starts with update mode B, delete mode C and inactive. Both modes go through
    // the setters, so the defaults have to be codes those setters accept.
    SetRelUpdMode(QStringLiteral("B"));
    SetRelDelMode(QStringLiteral("C"));
    SetRelActive(false);
}

void TDictRelation::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    // One loop is enough because these attributes share the type TPzPersaString. RelUpdMode gets a
    // default in AfterCreate, and the relation name fills itself once lookup table and fields are
    // set.
    for (TPzPersaString* attribute : {_RelLgTab, _RelLgTFlds, _RelLkTFlds, _RelLookTab, _RelName, _RelUpdMode})
        attribute->SetRequired(true);
}

TDictRelation::~TDictRelation()
{
    OwnAttributes(TOwnAttributes::Free);
}

void TDictRelation::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _RelLgTab, _RelName, _RelLookTab, _Id_Help, _RelLgTFlds, _RelLkTFlds, _RelUpdMode, _RelDelMode,
               _RelActive, _Note);
}

void TDictRelation::BeforeCreateAttributes()
{
    // The attributes have to exist before the inherited step and before AfterCreateAttributes,
    // which dereferences them.
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

QString TDictRelation::GetCaption() const
{
    return RelName();
}

// ---- TDictTrigger ---------------------------------------------------------------------------------

const TClassInfo& TDictTrigger::ClassInfo()
{
    using C = TDictTrigger;
    static const TClassInfo info(TClassInfoBuilder<C>("TDictTrigger")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_TrgLgTab", &C::_TrgLgTab)
                                     .Field("_TrgName", &C::_TrgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_TrgAuto", &C::_TrgAuto)
                                     .Field("_TrgStLgTab", &C::_TrgStLgTab)
                                     .Field("_TrgStFld", &C::_TrgStFld)
                                     .Field("_TrgMsSql", &C::_TrgMsSql)
                                     .Field("_TrgOracle", &C::_TrgOracle)
                                     .Field("_TrgDb2", &C::_TrgDb2)
                                     .Field("_TrgIb", &C::_TrgIb)
                                     .Field("_DesTrgAuto", &C::_DesTrgAuto)
                                     .Field("_Position", &C::_Position)
                                     .Property("TrgLgTab", &C::TrgLgTab, &C::SetTrgLgTab)
                                     .Property("TrgName", &C::TrgName, &C::SetTrgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("TrgAuto", &C::TrgAuto, &C::SetTrgAuto)
                                     .Property("TrgStLgTab", &C::TrgStLgTab, &C::SetTrgStLgTab)
                                     .Property("TrgStFld", &C::TrgStFld, &C::SetTrgStFld)
                                     .Property("TrgMsSql", &C::TrgMsSql, &C::SetTrgMsSql)
                                     .Property("TrgOracle", &C::TrgOracle, &C::SetTrgOracle)
                                     .Property("TrgDb2", &C::TrgDb2, &C::SetTrgDb2)
                                     .Property("TrgIb", &C::TrgIb, &C::SetTrgIb)
                                     .Property("DesTrgAuto", &C::DesTrgAuto, &C::SetDesTrgAuto)
                                     .Property("Position", &C::Position, &C::SetPosition));
    return info;
}

TDictTrigger* TDictTrigger::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                     TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // Passing TDictTrigger's ClassInfo() is what justifies the unchecked cast; null passes through
    // unchanged.
    return static_cast<TDictTrigger*>(
        TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

TDictTable* TDictTrigger::OwnerTable() const
{
    return dynamic_cast<TDictTable*>(Owner());
}

// Reads the owner's current name and updates the stored copy if it differs, as the index and
// relation getters do.
QString TDictTrigger::TrgLgTab() const
{
    QString value;
    refreshOwnerName(_TrgLgTab, this, value);
    return value;
}

// Tests for a reference before asking for its value. Null means either that no type is set or that
// the referenced object is not a TDictTriggerType.
TDictTriggerType* TDictTrigger::TrgAuto() const
{
    return _TrgAuto->HasReference() ? dynamic_cast<TDictTriggerType*>(_TrgAuto->Value()) : nullptr;
}

void TDictTrigger::SetTrgName(const QString& value)
{
    // For automatic triggers SetTrgAuto supplies the name, and it is subject to this check like
    // any other.
    if (TPersaConnector* connector = ConnectorOrNull())
        CheckDictionaryNameUnique(connector, value, this);
    _TrgName->SetValue(StorageUpperCase ? value.toUpper() : value);
}

void TDictTrigger::SetTrgStLgTab(const QString& value)
{
    if (!value.isEmpty()) {
        // The table is looked up only to prove that it exists, and is not created when absent.
        // Here the value serves as the object id, whereas a relation's lookup table is sought by
        // physical name. The smart pointer lets go of it at the end of the block.
        TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(value, false, false, ConnectorOrNull()));
        if (!table)
            RaisePersaErrorFmt(ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE(), {value, TrgName()});
    }
    _TrgStLgTab->SetValue(value);
}

// May hold several names separated by semicolons. Each must be a field of the owner table, not of
// the table named in TrgStLgTab; without an owner table the check is skipped.
void TDictTrigger::SetTrgStFld(const QString& value)
{
    if (TDictTable* table = OwnerTable())
        for (const QString& field : splitNames(value))
            if (!table->GetFieldByPhName(field))
                RaisePersaErrorFmt(ERR_CAMPO_DEL_TRIGGER_NON_ESISTE(), {field, TrgName(), table->TabLgName()});
    _TrgStFld->SetValue(value);
}

// Choosing a type can fill in the rest of the trigger: description, name and the text for four
// dialects. Each step has its own condition, so the result depends on the type, on the owner table
// and on what was filled before. A null type clears the reference and leaves description, name and
// texts alone.
void TDictTrigger::SetTrgAuto(TDictTriggerType* value)
{
    _TrgAuto->SetValue(value);
    if (!value)
        return;
    // A description that is already there is kept; only an empty one is taken from the type.
    if (Description().isEmpty())
        SetDescription(value->Description());
    const QString typeId = value->Id();
    TDictTable* table = OwnerTable();
    // Name and texts both derive from the table, so attach the trigger to its table before setting
    // the type. Otherwise only the type and perhaps the description are set.
    if (!table)
        return;
    // Type GEN keeps the name it has; any other type gets a name worked out from the table and the
    // type id.
    if (typeId != QLatin1String("GEN"))
        SetTrgName(AutoTriggerName(table, typeId));
    // The texts of an automatic trigger come from the templates.
    std::function<QString(TSQLType)> build;
    // A builder is chosen only if the type id matches and the table really needs that trigger. The
    // lambdas capture locals by reference, which is valid because they run before this method
    // returns.
    if (typeId == QLatin1String("ACF") && table->NeedsAutoClassFieldsTrigger())
        build = [&](TSQLType dialect) { return BuildAutoClassFieldsTrigger(dialect, table, Position(), false); };
    else if (typeId == QLatin1String("SSA") && table->NeedsServerSideAuditTrigger())
        build = [&](TSQLType dialect) {
            // Unlike the other two builders this one receives no table; it works from the names of
            // the four audit fields.
            return BuildServerSideAuditTrigger(dialect, Position(), AuditCreationTimeStampField,
                                               AuditCreationUserIdField, AuditLastUpdateTimeStampField,
                                               AuditLastUpdateUserIdField, false);
        };
    else if (typeId == QLatin1String("AMC") && table->NeedsAutoContainersTrigger())
        build = [&](TSQLType dialect) { return BuildAutoContainersTrigger(dialect, table, Position(), false); };
    // No builder was chosen, for example for GEN or for a table that does not need the trigger.
    // The existing texts stay as they are.
    if (!build)
        return;
    // The loop number is both cast to TSQLType and used as the case in SetTriggerText, so the
    // enumerators and those cases must keep the same numbering. With 3, the text built for
    // TSQLType(3) lands in TrgOracle.
    for (int dialect = 1; dialect <= 4; ++dialect)
        SetTriggerText(dialect, build(TSQLType(dialect)));
}

// Counterpart of SetTriggerText; the numbers in the two switches have to match. A number outside 1
// to 4 gives an empty string, which looks the same as a trigger with no text for that dialect.
QString TDictTrigger::GetTriggerText(int dialect) const
{
    switch (dialect) {
    case 1:
        return TrgIb();
    case 2:
        return TrgMsSql();
    case 3:
        return TrgOracle();
    case 4:
        return TrgDb2();
    default:
        return QString();
    }
}

void TDictTrigger::SetTriggerText(int dialect, const QString& text)
{
    switch (dialect) {
    case 1:
        SetTrgIb(text);
        break;
    case 2:
        SetTrgMsSql(text);
        break;
    case 3:
        SetTrgOracle(text);
        break;
    case 4:
        SetTrgDb2(text);
        break;
    // An unknown dialect is ignored silently and the text is dropped, so a new dialect needs a
    // case here, one in GetTriggerText and a wider loop in SetTrgAuto.
    default:
        break;
    }
}

void TDictTrigger::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    CheckAttributes(errorList, {_DesTrgAuto, _Id_Help, _TrgAuto, _TrgDb2, _TrgIb, _TrgLgTab, _TrgMsSql, _TrgName,
                                _TrgOracle, _TrgStFld, _TrgStLgTab});
}

void TDictTrigger::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    // Only table and name are made required here; the texts may stay empty, for instance for a
    // dialect that is not used.
    _TrgLgTab->SetRequired(true);
    _TrgName->SetRequired(true);
}

TDictTrigger::~TDictTrigger()
{
    OwnAttributes(TOwnAttributes::Free);
}

void TDictTrigger::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _TrgLgTab, _TrgName, _Id_Help, _TrgAuto, _TrgStLgTab, _TrgStFld, _TrgMsSql, _TrgOracle, _TrgDb2,
               _TrgIb, _DesTrgAuto);
}

void TDictTrigger::BeforeCreateAttributes()
{
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

QString TDictTrigger::GetCaption() const
{
    // The separator is always written, so a trigger without a description shows as its name
    // followed by a bare "|".
    return TrgName() + QLatin1Char('|') + Description();
}
