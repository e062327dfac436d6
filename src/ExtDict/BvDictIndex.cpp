/*
 * Keeps the names, field lists and flags of a table's indexes and relations in step with the table
 * that owns them. A text setter with rules puts the value in upper case, runs its checks and only
 * then stores it, so a failed check leaves the old value. The name and primary flag of an index
 * drive each other: taking the primary key name makes it primary, and the reverse. CalcName picks
 * the first free numbered name, and VerificaRelazione checks a relation again as a whole. Without
 * an owning table, checks against the owner's fields are skipped.
 */
#include "BvDictIndex.h"

#include "BvDictTable.h"
#include "Reflection.h"
#include "Format.h"
#include "PzDbLib.h"
#include "Strings.h"

using namespace DictGlobal;

const TClassInfo& TBvDictIndex::ClassInfo()
{
    using C = TBvDictIndex;
    // Built on the first call and kept from then on. A Field entry gives the attribute object
    // itself, while a Property entry goes through getter and setter, so a value set by property
    // name meets the same checks as a direct call.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictIndex")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_KeyLgTab", &C::_KeyLgTab)
                                     .Field("_KeyLgName", &C::_KeyLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_KeyDesc", &C::_KeyDesc)
                                     .Field("_KeyFlds", &C::_KeyFlds)
                                     .Field("_KeyPrimary", &C::_KeyPrimary)
                                     .Field("_KeyUnique", &C::_KeyUnique)
                                     .Field("_KeyDscndg", &C::_KeyDscndg)
                                     .Field("_KeyCaseSen", &C::_KeyCaseSen)
                                     .Field("_Note", &C::_Note)
                                     .Field("_isClustered", &C::_isClustered)
                                     .Field("_Compress", &C::_Compress)
                                     .Property("KeyLgTab", &C::KeyLgTab, &C::SetKeyLgTab)
                                     .Property("KeyLgName", &C::KeyLgName, &C::SetKeyLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("KeyDesc", &C::KeyDesc, &C::SetKeyDesc)
                                     .Property("KeyFlds", &C::KeyFlds, &C::SetKeyFlds)
                                     .Property("KeyPrimary", &C::KeyPrimary, &C::SetKeyPrimary)
                                     .Property("KeyUnique", &C::KeyUnique, &C::SetKeyUnique)
                                     .Property("KeyDscndg", &C::KeyDscndg, &C::SetKeyDscndg)
                                     .Property("KeyCaseSen", &C::KeyCaseSen, &C::SetKeyCaseSen)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("isClustered", &C::isClustered, &C::SetisClustered)
                                     .Property("Compress", &C::Compress, &C::SetCompress));
    return info;
}

TBvDictIndex* TBvDictIndex::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    // The cast is unchecked: it relies on ClassInfo() being handed to the base, which decides the
    // class of the object that comes back.
    return static_cast<TBvDictIndex*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

namespace {

QStringList splitFieldList(const QString& text)
{
    // Empty items stay in the list: "A; B;" gives "A", "B" and "". Code that looks the names up as
    // fields drops them with nonEmpty first.
    QStringList names;
    for (const QString& part : text.split(QLatin1Char(';')))
        names << Trim(part);
    return names;
}

QStringList nonEmpty(const QStringList& names)
{
    // Order and duplicates are kept, so the result still follows the order in which the fields
    // were written.
    QStringList result;
    for (const QString& name : names)
        if (!name.isEmpty())
            result << name;
    return result;
}

// The first name of the list that is no field of the table, or "".
QString missingField(const TBvDictTable* table, const QStringList& names)
{
    // Skipping empty items keeps a trailing ";" from counting as a missing field, and lets callers
    // read an empty result as "nothing missing".
    for (const QString& name : nonEmpty(names))
        if (!table->GetFieldByName(name))
            return name;
    return QString();
}

// One rule for mandatory text: empty input raises, anything else comes back in upper case, so the
// setters can compare it with the stored name by plain ==.
QString requiredUpper(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    return UpperCase(value);
}

} // namespace

TBvDictTable* TBvDictIndex::OwnerTable() const
{
    // Null both without an owner and when the owner is of another class; callers treat the two
    // alike and skip what needs the table.
    return dynamic_cast<TBvDictTable*>(Owner());
}

QString TBvDictIndex::KeyLgTab() const
{
    // The name is taken from the owner at each call, so it follows a renamed table; the _KeyLgTab
    // attribute is not read here.
    const TBvDictTable* table = OwnerTable();
    return table ? table->TabLgName() : QString();
}

QStringList TBvDictIndex::GetIndexFieldNames() const
{
    return splitFieldList(KeyFlds());
}

QString TBvDictIndex::BuildIndexFieldNames(const QString& formatMask, const QString& separator, bool useNulls,
                                           bool excludeCdCmpany) const
{
    // The separator goes between the items written only, so a skipped
    // last item leaves none behind.
    QStringList items;
    for (const QString& name : GetIndexFieldNames()) {
        // The comparison is exact, which fits because SetKeyFlds stores upper case. With fields
        // CDCMPANY;CDCLI and the exclusion on, CDCLI alone is written, without a separator.
        if (excludeCdCmpany && name == QLatin1String("CDCMPANY"))
            continue;
        // The mask gets the name twice, so it can place it in two spots, as a comparison of two
        // sides needs. With useNulls it gets the single argument NULL, so such a mask may have one
        // place only.
        items << (useNulls ? Format(formatMask, {QStringLiteral("NULL")}) : Format(formatMask, {name, name}));
    }
    return items.join(separator);
}

void TBvDictIndex::SetKeyLgName(const QString& value)
{
    const QString name = requiredUpper(value);
    // Leaving early for an unchanged name avoids checking it again, and ends the exchange with
    // SetKeyPrimary when the name is already right.
    if (name == KeyLgName())
        return;
    // Both checks come before the store: first the form of the name against the table's name, then
    // its uniqueness, with this index passed along as the object being named.
    CheckAsBvError([&] { CheckTableSubName(KeyLgTab(), name); });
    TBvDictTable::VerificaDuplicazioneNome(Connector(), name, this);
    _KeyLgName->SetValue(name);
    // Taking the primary key name turns the index into the primary key. The KeyPrimary() test
    // stops a loop: when SetKeyPrimary itself called this setter, the flag is already set and
    // nothing more happens.
    if (OwnerTable() && SameText(name, PzDbLib::GetPrimaryKeyName(KeyLgTab())) && !KeyPrimary())
        SetKeyPrimary(true);
}

void TBvDictIndex::SetKeyFlds(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    // The text is stored whole, with its blanks: "a; b" becomes "A; B", and GetIndexFieldNames
    // trims the items on reading.
    const QString text = UpperCase(value);
    // An index without a table accepts any field names, since there is nothing to compare them
    // with.
    if (const TBvDictTable* table = OwnerTable()) {
        const QString missing = missingField(table, splitFieldList(text));
        if (!missing.isEmpty())
            RaiseBvErrorFmt(CAMPO_DELL_INDICE_NON_ESISTE(), {missing, KeyLgName(), table->TabLgName()});
    }
    _KeyFlds->SetValue(text);
}

void TBvDictIndex::SetKeyPrimary(bool value)
{
    // Setting the current value does nothing, so an index that is already primary is not renamed
    // and its fields are not touched again.
    if (value == KeyPrimary())
        return;
    TBvDictTable* table = OwnerTable();
    if (value) {
        if (table) {
            // Every field is checked before anything changes: a missing
            // one leaves the other indexes and the fields as they were.
            const QString missing = missingField(table, GetIndexFieldNames());
            if (!missing.isEmpty())
                RaiseBvErrorFmt(CAMPO_DELL_INDICE_NON_ESISTE(), {missing, KeyLgName(), table->TabLgName()});
            const QString primaryName = PzDbLib::GetPrimaryKeyName(KeyLgTab());
            // When the name will have to change, the checks of SetKeyLgName are run here in
            // advance, so that an unusable name raises before other indexes lose their flag.
            if (!SameText(KeyLgName(), primaryName)) {
                CheckAsBvError([&] { CheckTableSubName(KeyLgTab(), UpperCase(primaryName)); });
                TBvDictTable::VerificaDuplicazioneNome(Connector(), primaryName, this);
            }
            // A table has at most one primary index. Setting the flag to false on the former one
            // also runs its CalcName, which looks for a numbered name in place of the primary one.
            for (int i = 0; i < table->DictIndexesCount(); ++i)
                if (TBvDictIndex* other = table->GeTBvDictIndexes(i); other && other != this && other->KeyPrimary())
                    other->SetKeyPrimary(false);
            // Fields of a primary key must be filled in. The later step back to a plain index does
            // not undo this: the fields stay required.
            for (const QString& name : nonEmpty(GetIndexFieldNames()))
                table->GetFieldByName(name)->SetFldRqd(true);
        }
        // Written to the attributes directly. Unique goes first because a primary index is always
        // unique, and the primary flag must be set before the rename below, or SetKeyLgName would
        // call back into this method.
        _KeyUnique->SetValue(true);
        _KeyPrimary->SetValue(true);
        // Stored names are in upper case, so the primary name is converted for the comparison. It
        // matches already when the call came from SetKeyLgName, and no second rename follows.
        if (table && KeyLgName() != UpperCase(PzDbLib::GetPrimaryKeyName(KeyLgTab())))
            SetKeyLgName(PzDbLib::GetPrimaryKeyName(KeyLgTab()));
    } else {
        // The new name is found while the index is still primary; if the duplicate check in
        // CalcName raises, the flag keeps its value. KeyUnique stays true.
        CalcName();
        _KeyPrimary->SetValue(false);
    }
}

void TBvDictIndex::SetKeyUnique(bool value)
{
    // Unique can be cleared only after KeyPrimary has been cleared, which keeps the rule that a
    // primary index is unique.
    if (!value && KeyPrimary())
        RaiseBvError(NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY());
    _KeyUnique->SetValue(value);
}

void TBvDictIndex::CalcName()
{
    const TBvDictTable* table = OwnerTable();
    if (!table || table->TabLgName().isEmpty())
        return;
    // Tries the table name followed by 1 to 99. With ORD1 and ORD3 held by other indexes of table
    // ORD, this one becomes ORD2. If the 99 names are all held by others, the loop ends and the
    // name stays as it was.
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = table->TabLgName() + QString::number(n);
        const TBvDictIndex* holder = table->GetIndexByName(candidate);
        // This index already has the lowest name it can get, so it is kept without a write.
        if (holder == this)
            return;
        if (holder)
            continue;
        TBvDictTable::VerificaDuplicazioneNome(Connector(), candidate, this);
        // Stored directly, not through SetKeyLgName, so choosing a name never touches the primary
        // flag.
        _KeyLgName->SetValue(candidate);
        return;
    }
}

void TBvDictIndex::CalcIdHelp(int indexNum)
{
    const TBvDictTable* table = OwnerTable();
    if (SkipDictChecks || !table)
        return;
    // Index 2 of a table with help number 120 gets 2 + 120 + 9000 = 9122. A table without a help
    // number gives 0. Relations start from 9500 instead, so index numbers up to 500 stay below
    // those of the same table's relations.
    _Id_Help->SetValue(table->Id_help() != 0 ? indexNum + table->Id_help() + 9000 : 0);
}

QString TBvDictIndex::GetCaption() const
{
    return KeyLgName();
}

const TClassInfo& TBvDictRelation::ClassInfo()
{
    using C = TBvDictRelation;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictRelation")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_RelLgTab", &C::_RelLgTab)
                                     .Field("_RelName", &C::_RelName)
                                     .Field("_RelLookTab", &C::_RelLookTab)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_RelDesc", &C::_RelDesc)
                                     .Field("_RelLgTFlds", &C::_RelLgTFlds)
                                     .Field("_RelLkTFlds", &C::_RelLkTFlds)
                                     .Field("_RelUpdMode", &C::_RelUpdMode)
                                     .Field("_RelDelMode", &C::_RelDelMode)
                                     .Field("_RelActive", &C::_RelActive)
                                     .Field("_Note", &C::_Note)
                                     .Field("_RelCheck", &C::_RelCheck)
                                     .Field("_RelDeferred", &C::_RelDeferred)
                                     .Field("_RelDeferrable", &C::_RelDeferrable)
                                     .Property("RelLgTab", &C::RelLgTab, &C::SetRelLgTab)
                                     .Property("RelName", &C::RelName, &C::SetRelName)
                                     .Property("RelLookTab", &C::RelLookTab, &C::SetRelLookTab)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("RelDesc", &C::RelDesc, &C::SetRelDesc)
                                     .Property("RelLgTFlds", &C::RelLgTFlds, &C::SetRelLgTFlds)
                                     .Property("RelLkTFlds", &C::RelLkTFlds, &C::SetRelLkTFlds)
                                     .Property("RelUpdMode", &C::RelUpdMode, &C::SetRelUpdMode)
                                     .Property("RelDelMode", &C::RelDelMode, &C::SetRelDelMode)
                                     .Property("RelActive", &C::RelActive, &C::SetRelActive)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("RelCheck", &C::RelCheck, &C::SetRelCheck)
                                     .Property("RelDeferred", &C::RelDeferred, &C::SetRelDeferred)
                                     .Property("RelDeferrable", &C::RelDeferrable, &C::SetRelDeferrable));
    return info;
}

TBvDictRelation* TBvDictRelation::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictRelation*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

TBvDictTable* TBvDictRelation::OwnerTable() const
{
    return dynamic_cast<TBvDictTable*>(Owner());
}

QString TBvDictRelation::RelLgTab() const
{
    const TBvDictTable* table = OwnerTable();
    return table ? table->TabLgName() : QString();
}

QStringList TBvDictRelation::GetRelationKeyFieldNames() const
{
    return splitFieldList(RelLgTFlds());
}

QStringList TBvDictRelation::GetRelationLookupFieldNames() const
{
    return splitFieldList(RelLkTFlds());
}

namespace {

TBvDictTable* retrieveLookup(const QString& tableName, const QString& relationName, TPersaConnector* connector)
{
    // Looked up in upper case and with creation off, so a mistyped name yields an error naming the
    // relation and not a new empty table. The caller takes over the returned reference.
    TBvDictTable* table = TBvDictTable::Retrieve(UpperCase(tableName), false, false, connector);
    if (!table)
        RaiseBvErrorFmt(TABELLA_LOOKUP_NON_ESISTE(), {tableName, relationName});
    return table;
}

} // namespace

void TBvDictRelation::SetRelName(const QString& value)
{
    const QString name = requiredUpper(value);
    if (name == RelName())
        return;
    // As for an index, the form and uniqueness of the name are settled before it is stored.
    CheckAsBvError([&] { CheckTableSubName(RelLgTab(), name); });
    TBvDictTable::VerificaDuplicazioneNome(Connector(), name, this);
    _RelName->SetValue(name);
}

void TBvDictRelation::SetRelLookTab(const QString& value)
{
    const QString name = requiredUpper(value);
    // The table is fetched just to prove that it exists; the smart pointer lets it go at once.
    // With SkipDictChecks set, the name is stored unproved, so tables can be filled in any order.
    if (!SkipDictChecks)
        TPersaObjectPtr<TBvDictTable> lookup(retrieveLookup(name, RelName(), Connector()));
    _RelLookTab->SetValue(name);
}

void TBvDictRelation::SetRelLgTFlds(const QString& value)
{
    const QString text = requiredUpper(value);
    // This check depends on the owner alone and runs even when SkipDictChecks is set, so the
    // table's fields must be there before the relation's field list.
    if (const TBvDictTable* table = OwnerTable()) {
        const QString missing = missingField(table, splitFieldList(text));
        if (!missing.isEmpty())
            RaiseBvErrorFmt(CAMPO_DELLA_RELAZIONE_NON_ESISTE(), {missing, RelName(), table->TabLgName()});
    }
    _RelLgTFlds->SetValue(text);
}

void TBvDictRelation::SetRelLkTFlds(const QString& value)
{
    const QString text = requiredUpper(value);
    // Without a lookup table name there is nothing to check against, so RelLookTab should be set
    // before this list if the check is wanted.
    if (!SkipDictChecks && !RelLookTab().isEmpty()) {
        TPersaObjectPtr<TBvDictTable> lookup(retrieveLookup(RelLookTab(), RelName(), Connector()));
        const QString missing = missingField(lookup.get(), splitFieldList(text));
        if (!missing.isEmpty())
            RaiseBvErrorFmt(CAMPO_DELLA_RELAZIONE_NON_ESISTE(), {missing, RelName(), lookup->TabLgName()});
        // Changes the other table: its fields named here become required, as VerificaRelazione
        // demands. This happens after the whole list was found, so a wrong name leaves the fields
        // unmarked.
        for (const QString& name : nonEmpty(splitFieldList(text)))
            lookup->GetFieldByName(name)->SetFldRqd(true);
    }
    _RelLkTFlds->SetValue(text);
}

namespace {

QString checkedMode(const QString& value, const QString& message)
{
    // Lower-case "c" and "b" are accepted and stored as capitals. Empty input raises the
    // mandatory-field error, not the message passed in.
    const QString mode = requiredUpper(value);
    if (mode != QLatin1String("C") && mode != QLatin1String("B"))
        RaiseBvError(message);
    return mode;
}

} // namespace

void TBvDictRelation::SetRelUpdMode(const QString& value)
{
    _RelUpdMode->SetValue(checkedMode(value, MOD_AGGIORNAMENTO_RELAZIONE_ERRATA()));
}

void TBvDictRelation::SetRelDelMode(const QString& value)
{
    _RelDelMode->SetValue(checkedMode(value, MOD_CANCELLAZIONE_RELAZIONE_ERRATA()));
}

void TBvDictRelation::CalcName()
{
    const TBvDictTable* table = OwnerTable();
    if (!table || table->TabLgName().isEmpty())
        return;
    // Steps of ten in four digits: table ORD gives ORD0010, ORD0020 and so on up to ORD9990. The
    // gaps leave room for names set by hand. With ORD0010 held by another relation, this one gets
    // ORD0020; if no name is free, the old one stays.
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = table->TabLgName() + QStringLiteral("%1").arg(n * 10, 4, 10, QLatin1Char('0'));
        const TBvDictRelation* holder = table->GetRelationByName(candidate);
        if (holder == this)
            return;
        if (holder)
            continue;
        TBvDictTable::VerificaDuplicazioneNome(Connector(), candidate, this);
        _RelName->SetValue(candidate);
        return;
    }
}

void TBvDictRelation::CalcIdHelp(int relNum)
{
    const TBvDictTable* table = OwnerTable();
    if (SkipDictChecks || !table)
        return;
    // Relation 2 of a table with help number 120 gets 2 + 120 + 9500 = 9622; a table without a
    // help number gives 0.
    _Id_Help->SetValue(table->Id_help() != 0 ? relNum + table->Id_help() + 9500 : 0);
}

void TBvDictRelation::VerificaRelazione()
{
    // Inactive relations may stay incomplete, so they pass without a look at their fields.
    if (!RelActive())
        return;
    if (const TBvDictTable* table = OwnerTable()) {
        const QString missing = missingField(table, GetRelationKeyFieldNames());
        if (!missing.isEmpty())
            RaiseBvErrorFmt(CAMPO_DELLA_RELAZIONE_NON_ESISTE(), {missing, RelName(), table->TabLgName()});
    }
    if (RelLookTab().isEmpty())
        return;
    // Unlike the setters, this ignores SkipDictChecks, so it catches names that were stored
    // unchecked, or a lookup table changed after its field list.
    TPersaObjectPtr<TBvDictTable> lookup(retrieveLookup(RelLookTab(), RelName(), Connector()));
    for (const QString& name : nonEmpty(GetRelationLookupFieldNames())) {
        const TBvDictField* field = lookup->GetFieldByName(name);
        if (!field)
            RaiseBvErrorFmt(CAMPO_DELLA_RELAZIONE_NON_ESISTE(), {name, RelName(), lookup->TabLgName()});
        // Here a lookup field that is not required is an error and is left as it is; it is
        // SetRelLkTFlds that marks the fields.
        if (!field->FldRqd())
            RaiseBvErrorFmt(CAMPO_NON_IMPOSTATO_OBBLIGATORIO(), {name, lookup->TabLgName()});
    }
}

QString TBvDictRelation::GetCaption() const
{
    return RelName();
}
