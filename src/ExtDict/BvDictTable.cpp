/*
 * Holds table definitions of the external dictionary: naming and numbering rules, containers of
 * fields, indexes, relations and triggers, and passes over the stored tables. ForEachBvObject runs
 * a query and hands its objects to a visitor, and the name check, help numbering and
 * dictionary-wide passes are built on it. The upper-cased table name doubles as the object's Id,
 * which is what lookups by name rely on. Passes that store tables first collect them with a
 * reference each and write afterwards. Each store goes through BeforeStore, which refuses a partly
 * loaded table, then cleans, numbers and checks the definition before the triggers' external files
 * are written.
 */
#include "BvDictTable.h"

#include "Format.h"
#include "PersaConnector.h"
#include "PersaPresentation.h"
#include "PersaQuery.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <memory>
#include "PzMultiLanguage.h"

namespace BvDictTableMessages {

// Raised by BeforeStore for a table filled by CustomLoadXMLFile. The "%s" receives the table name,
// or the object's Id while the name is still empty.
QString ERR_TABELLA_PARZIALE()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictTable"), QStringLiteral("ERR_TABELLA_PARZIALE"),
                               QStringLiteral("La tabella %s è caricata solo in parte (campi) e non può essere memorizzata."),
                               QStringLiteral("Table %s is only partly loaded (fields) and cannot be stored."));
}

} // namespace BvDictTableMessages


using namespace DictGlobal;

namespace {

// Table help numbers are multiples of this step. Both SetId_help and the automatic numbering
// depend on it, so changing it would make SetId_help reject numbers already stored that are not
// multiples of the new value.
constexpr int IdHelpStep = 10000;
// The lowest number SetId_help accepts; automatic numbering starts one step higher, at
// IdHelpFirst.
constexpr int IdHelpMin = 1000000;
// The upper bound is not itself a multiple of the step, so the highest number SetId_help really
// accepts is 999690000.
constexpr int IdHelpMax = 999699999;
// Must stay a multiple of IdHelpStep within the range above, because CalcIdHelp and
// CalcTuttiIdHelp write it to the attribute directly, without the checks of SetId_help.
constexpr int IdHelpFirst = 1010000;

// Reads one part of a container as its concrete type. A null entry is passed on as null, so
// callers test the result; an object of another class raises an invalid cast error, which is what
// makes the static_cast below valid.
template <class T>
T* typedItem(TPersaParts* parts, int index)
{
    TPersaObject* object = parts->Items(index);
    if (object && !dynamic_cast<T*>(object))
        RaiseInvalidCast(*object, T::ClassInfo());
    return static_cast<T*>(object);
}

} // namespace

// Returns whether `dest` differs from `source`, so a caller writes the attribute only on a real
// change. With CleanComments off, `dest` is a plain copy and the result is false. Quotes and
// apostrophes become blanks, so "L'ordine" turns into "L ordine". With `dropMarkerLines` the text
// is also rebuilt line by line with CR LF: "a\nb" becomes "a\r\nb\r\n", and a second pass over
// that leaves it alone. Without it, `marker` is not used.
bool CleanCommentText(const QString& source, QString& dest, bool dropMarkerLines, const QString& marker)
{
    dest = source;
    if (!CleanComments)
        return false;
    dest.replace(QLatin1Char('\''), QLatin1Char(' '));
    dest.replace(QLatin1Char('"'), QLatin1Char(' '));
    if (dropMarkerLines) {
        QString normal = dest;
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = normal.split(QLatin1Char('\n'));
        // A closing line break makes split() return an empty last element. It is dropped because
        // the rebuild below ends every line with CR LF; otherwise each pass would add one more
        // blank line at the end.
        if (!lines.isEmpty() && lines.last().isEmpty() && normal.endsWith(QLatin1Char('\n')))
            lines.removeLast();
        // Runs backwards so that a removal does not shift the lines still to be visited. It stops
        // at index 1, so the first line stays even when it equals the marker.
        for (int i = lines.size() - 1; i >= 1; --i)
            if (SameText(Trim(lines.at(i)), marker))
                lines.removeAt(i);
        dest.clear();
        for (const QString& line : lines)
            dest += line + QStringLiteral("\r\n");
    }
    return dest != source;
}

// Visits the stored objects of a class in query order until the visitor returns false. The visitor
// gets null for a result that is not a TPersaObject, so it must test its argument. The query lives
// only as long as this call; a visitor that keeps an object beyond it takes its own reference with
// AddRef, as allTables does.
void ForEachBvObject(TPersaConnector* connector, const QString& className,
                     const std::function<bool(TPersaObject*)>& visit)
{
    std::unique_ptr<TPersaQuery> query(connector->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM ") + className);
    query->Open();
    for (int i = 0; i < query->ObjectCount(); ++i)
        if (!visit(dynamic_cast<TPersaObject*>(query->Objects(i))))
            break;
}

// Built once, on the first call, and shared from then on. The quoted names are the keys by which
// reflection finds members, so renaming a C++ member must leave them as they are unless the users
// of the name change too. The part containers are published as fields only, and InModule has no
// setter and is read-only.
const TClassInfo& TBvDictTable::ClassInfo()
{
    using C = TBvDictTable;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictTable")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_TabLgName", &C::_TabLgName)
                                     .Field("_Id_help", &C::_Id_help)
                                     .Field("_TabDesc", &C::_TabDesc)
                                     .Field("_TabDescITA", &C::_TabDescITA)
                                     .Field("_TabDescENG", &C::_TabDescENG)
                                     .Field("_TabDescDEU", &C::_TabDescDEU)
                                     .Field("_TabDescESP", &C::_TabDescESP)
                                     .Field("_TabDescFRA", &C::_TabDescFRA)
                                     .Field("_TabDescPTG", &C::_TabDescPTG)
                                     .Field("_TabDescRUS", &C::_TabDescRUS)
                                     .Field("_TabDescJPN", &C::_TabDescJPN)
                                     .Field("_TabDescROM", &C::_TabDescROM)
                                     .Field("_TabDescUKR", &C::_TabDescUKR)
                                     .Field("_TabGroup", &C::_TabGroup)
                                     .Field("_TabCache", &C::_TabCache)
                                     .Field("_TabInMem", &C::_TabInMem)
                                     .Field("_TimRecords", &C::_TimRecords)
                                     .Field("_Note", &C::_Note)
                                     .Field("_DictFields", &C::_DictFields)
                                     .Field("_DictIndexes", &C::_DictIndexes)
                                     .Field("_DictRelations", &C::_DictRelations)
                                     .Field("_DictTriggers", &C::_DictTriggers)
                                     .Field("_TemporaryTable", &C::_TemporaryTable)
                                     .Field("_TemporaryTableName", &C::_TemporaryTableName)
                                     .Field("_FreezeTableName", &C::_FreezeTableName)
                                     .Field("_FeTableName", &C::_FeTableName)
                                     .Property("TabLgName", &C::TabLgName, &C::SetTabLgName)
                                     .Property("Id_help", &C::Id_help, &C::SetId_help)
                                     .Property("TabDesc", &C::TabDesc, &C::SetTabDesc)
                                     .Property("TabDescITA", &C::TabDescITA, &C::SetTabDescITA)
                                     .Property("TabDescENG", &C::TabDescENG, &C::SetTabDescENG)
                                     .Property("TabDescDEU", &C::TabDescDEU, &C::SetTabDescDEU)
                                     .Property("TabDescESP", &C::TabDescESP, &C::SetTabDescESP)
                                     .Property("TabDescFRA", &C::TabDescFRA, &C::SetTabDescFRA)
                                     .Property("TabDescPTG", &C::TabDescPTG, &C::SetTabDescPTG)
                                     .Property("TabDescRUS", &C::TabDescRUS, &C::SetTabDescRUS)
                                     .Property("TabDescJPN", &C::TabDescJPN, &C::SetTabDescJPN)
                                     .Property("TabDescROM", &C::TabDescROM, &C::SetTabDescROM)
                                     .Property("TabDescUKR", &C::TabDescUKR, &C::SetTabDescUKR)
                                     .Property("TabGroup", &C::TabGroup, &C::SetTabGroup)
                                     .Property("TabCache", &C::TabCache, &C::SetTabCache)
                                     .Property("TabInMem", &C::TabInMem, &C::SetTabInMem)
                                     .Property("TimRecords", &C::TimRecords, &C::SetTimRecords)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("TemporaryTable", &C::TemporaryTable, &C::SetTemporaryTable)
                                     .Property("TemporaryTableName", &C::TemporaryTableName, &C::SetTemporaryTableName)
                                     .Property("FreezeTableName", &C::FreezeTableName, &C::SetFreezeTableName)
                                     .Property("FeTableName", &C::FeTableName, &C::SetFeTableName)
                                     .Property("InModule", &C::InModule));
    return info;
}

TBvDictTable* TBvDictTable::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                     TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // The cast holds because ClassInfo() of this class is what tells the base Retrieve which class
    // to deliver.
    return static_cast<TBvDictTable*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// ---- Property rules ----------------------------------------------------------------------------------------

void TBvDictTable::SetTabLgName(const QString& value)
{
    // The checks all come before the first write, so a refused name leaves the table with its old
    // name and Id.
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    const QString name = UpperCase(value);
    // Compared after upper-casing, so writing "orders" to a table named "ORDERS" ends here and
    // spares the duplicate check, which reads the whole dictionary.
    if (name == TabLgName())
        return;
    CheckAsBvError([&] { CheckTableName(name); });
    VerificaDuplicazioneNome(Connector(), name, this);
    _TabLgName->SetValue(name);
    // The Id has to follow the name: GetTableByName passes the upper-cased name to Retrieve as the
    // object Id.
    SetId(name);
}

// 0 means "not numbered yet" and is accepted without checks; CalcIdHelp later replaces it. Any
// other value must lie in the range and be a multiple of the step: 1010000 passes, 1015000 is in
// range but fails the step check, and 990000 fails the range check. SkipDictChecks turns both
// checks off.
void TBvDictTable::SetId_help(int value)
{
    if (value != 0 && !SkipDictChecks) {
        if (value < IdHelpMin || value > IdHelpMax)
            RaiseBvErrorFmt(ID_HELP_FUORI_RANGE(), {value, TabLgName(), IdHelpMin, IdHelpMax});
        if (value % IdHelpStep != 0)
            RaiseBvErrorFmt(ERR_ID_HELP_MULTIPLO_STEP(), {IdHelpStep});
    }
    _Id_help->SetValue(value);
}

void TBvDictTable::SetTabGroup(const QString& value)
{
    _TabGroup->SetValue(UpperCase(value));
}

// Caching and in-memory are mutually exclusive. Switching the cache on goes through
// SetTabInMem(false), which also empties TimRecords; switching it off leaves the in-memory flag as
// it was.
void TBvDictTable::SetTabCache(bool value)
{
    _TabCache->SetValue(value);
    if (value)
        SetTabInMem(false);
}

// TimRecords has a meaning only for an in-memory table, so clearing the flag empties it as well.
// The cache flag is written through its attribute here, since there is nothing further for
// SetTabCache to do when the value is false.
void TBvDictTable::SetTabInMem(bool value)
{
    _TabInMem->SetValue(value);
    if (value)
        _TabCache->SetValue(false);
    else
        _TimRecords->SetValue(QString());
}

// ---- Part containers ---------------------------------------------------------------------------------------

int TBvDictTable::AddDictField(TBvDictField* item)
{
    // A field without a number gets the highest existing one plus 1, not the next round step:
    // after 10, 20 and 30 comes 31. RinumeraCampi restores even spacing. A field that already has
    // a number keeps it, even if another field uses the same one.
    if (item && item->FldNumFld() == 0)
        item->SetFldNumFld(GetLastFieldNumber() + 1);
    return _DictFields->Add(item);
}

// Unlike AddDictField, this gives no number. A field inserted with number 0 keeps it, and a later
// SortFields would move it ahead of the fields with positive numbers.
void TBvDictTable::InserTBvDictField(int index, TBvDictField* item)
{
    _DictFields->Insert(index, item);
}

void TBvDictTable::DeleteDictField(int index)
{
    _DictFields->Delete(index);
}

int TBvDictTable::RemoveDictField(TBvDictField* item)
{
    return _DictFields->Remove(item);
}

int TBvDictTable::IndexOfDictField(TBvDictField* item) const
{
    return _DictFields->IndexOf(item);
}

void TBvDictTable::ClearDictFields()
{
    _DictFields->Clear();
}

// May return null for an empty entry, hence the test after each call in the loops of this class.
TBvDictField* TBvDictTable::GeTBvDictFields(int index) const
{
    return typedItem<TBvDictField>(_DictFields, index);
}

void TBvDictTable::SeTBvDictFields(int index, TBvDictField* item)
{
    _DictFields->SetItems(index, item);
}

int TBvDictTable::DictFieldCount() const
{
    return _DictFields->Count();
}

// Indexes, relations and triggers carry no number of their own like the one AddDictField assigns.
// CalcIdHelp hands them their position in the container instead, so their order matters to it.
int TBvDictTable::AddDictIndex(TBvDictIndex* item)
{
    return _DictIndexes->Add(item);
}

void TBvDictTable::InserTBvDictIndex(int index, TBvDictIndex* item)
{
    _DictIndexes->Insert(index, item);
}

void TBvDictTable::DeleteDictIndex(int index)
{
    _DictIndexes->Delete(index);
}

int TBvDictTable::RemoveDictIndex(TBvDictIndex* item)
{
    return _DictIndexes->Remove(item);
}

int TBvDictTable::IndexOfDictIndex(TBvDictIndex* item) const
{
    return _DictIndexes->IndexOf(item);
}

void TBvDictTable::ClearDictIndexes()
{
    _DictIndexes->Clear();
}

TBvDictIndex* TBvDictTable::GeTBvDictIndexes(int index) const
{
    return typedItem<TBvDictIndex>(_DictIndexes, index);
}

void TBvDictTable::SeTBvDictIndexes(int index, TBvDictIndex* item)
{
    _DictIndexes->SetItems(index, item);
}

int TBvDictTable::DictIndexesCount() const
{
    return _DictIndexes->Count();
}

int TBvDictTable::AddDictRelation(TBvDictRelation* item)
{
    return _DictRelations->Add(item);
}

void TBvDictTable::InserTBvDictRelation(int index, TBvDictRelation* item)
{
    _DictRelations->Insert(index, item);
}

void TBvDictTable::DeleteDictRelation(int index)
{
    _DictRelations->Delete(index);
}

int TBvDictTable::RemoveDictRelation(TBvDictRelation* item)
{
    return _DictRelations->Remove(item);
}

int TBvDictTable::IndexOfDictRelation(TBvDictRelation* item) const
{
    return _DictRelations->IndexOf(item);
}

void TBvDictTable::ClearDictRelations()
{
    _DictRelations->Clear();
}

TBvDictRelation* TBvDictTable::GeTBvDictRelations(int index) const
{
    return typedItem<TBvDictRelation>(_DictRelations, index);
}

void TBvDictTable::SeTBvDictRelations(int index, TBvDictRelation* item)
{
    _DictRelations->SetItems(index, item);
}

int TBvDictTable::DictRelationCount() const
{
    return _DictRelations->Count();
}

int TBvDictTable::AddDictTrigger(TBvDictTrigger* item)
{
    return _DictTriggers->Add(item);
}

void TBvDictTable::InserTBvDictTrigger(int index, TBvDictTrigger* item)
{
    _DictTriggers->Insert(index, item);
}

void TBvDictTable::DeleteDictTrigger(int index)
{
    _DictTriggers->Delete(index);
}

int TBvDictTable::RemoveDictTrigger(TBvDictTrigger* item)
{
    return _DictTriggers->Remove(item);
}

int TBvDictTable::IndexOfDictTrigger(TBvDictTrigger* item) const
{
    return _DictTriggers->IndexOf(item);
}

void TBvDictTable::ClearDictTriggers()
{
    _DictTriggers->Clear();
}

TBvDictTrigger* TBvDictTable::GeTBvDictTriggers(int index) const
{
    return typedItem<TBvDictTrigger>(_DictTriggers, index);
}

void TBvDictTable::SeTBvDictTriggers(int index, TBvDictTrigger* item)
{
    _DictTriggers->SetItems(index, item);
}

int TBvDictTable::DictTriggerCount() const
{
    return _DictTriggers->Count();
}

// ---- Lookups -----------------------------------------------------------------------------------------------

TBvDictField* TBvDictTable::GetFieldByName(const QString& fieldName) const
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TBvDictField* field = GeTBvDictFields(i); field && SameText(field->FldLgName(), fieldName))
            return field;
    return nullptr;
}

TBvDictIndex* TBvDictTable::GetIndexByName(const QString& indexName) const
{
    for (int i = 0; i < DictIndexesCount(); ++i)
        if (TBvDictIndex* index = GeTBvDictIndexes(i); index && SameText(index->KeyLgName(), indexName))
            return index;
    return nullptr;
}

TBvDictRelation* TBvDictTable::GetRelationByName(const QString& relationName) const
{
    for (int i = 0; i < DictRelationCount(); ++i)
        if (TBvDictRelation* relation = GeTBvDictRelations(i);
            relation && SameText(relation->RelName(), relationName))
            return relation;
    return nullptr;
}

TBvDictTrigger* TBvDictTable::GetTriggerByName(const QString& triggerName) const
{
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (TBvDictTrigger* trigger = GeTBvDictTriggers(i); trigger && SameText(trigger->TrgName(), triggerName))
            return trigger;
    return nullptr;
}

// The first index flagged as primary, or null. Nothing here enforces a single primary index; with
// two flagged, the order in the container decides.
TBvDictIndex* TBvDictTable::GetPrimaryKey() const
{
    for (int i = 0; i < DictIndexesCount(); ++i)
        if (TBvDictIndex* index = GeTBvDictIndexes(i); index && index->KeyPrimary())
            return index;
    return nullptr;
}

// Upper-cases the name because Ids are stored that way, and does not create a missing table. The
// result may be null and comes with a reference that the caller has to give back; GetCampiChiave
// does so by holding it in a TPersaObjectPtr.
TBvDictTable* TBvDictTable::GetTableByName(const QString& tableName, TPersaConnector* connector)
{
    return Retrieve(UpperCase(tableName), false, false, connector);
}

// ---- Field numbers -----------------------------------------------------------------------------------------

int TBvDictTable::GetLastFieldNumber() const
{
    // Starting from 0 makes the first field added to an empty table number 1.
    int last = 0;
    for (int i = 0; i < DictFieldCount(); ++i)
        if (const TBvDictField* field = GeTBvDictFields(i))
            last = qMax(last, field->FldNumFld());
    return last;
}

void TBvDictTable::SortFields()
{
    if (DictFieldCount() < 2)
        return;
    // Compares explicitly instead of subtracting, so that numbers far apart cannot overflow the
    // int result.
    _DictFields->Sort([](TPersaObject*, TPersaObject* a, TPersaObject* b) {
        const int na = static_cast<TBvDictField*>(a)->FldNumFld();
        const int nb = static_cast<TBvDictField*>(b)->FldNumFld();
        return na < nb ? -1 : (na > nb ? 1 : 0);
    });
}

// Puts the fields in order of their present numbers and then spaces them evenly: with step 10,
// fields numbered 10, 15 and 20 become 10, 20 and 30. Sorting has to come first, since the new
// number follows from the position.
void TBvDictTable::RinumeraCampi(int step)
{
    SortFields();
    bool changed = false;
    for (int i = 0; i < DictFieldCount(); ++i) {
        TBvDictField* field = GeTBvDictFields(i);
        // The number depends on the position alone, so a null entry still uses up its place in the
        // sequence.
        const int number = step * (i + 1);
        if (field && field->_FldNumFld->GetValue() != number) {
            field->_FldNumFld->SetValue(number);
            changed = true;
        }
    }
    // Storing runs the whole of BeforeStore, so it is done only when at least one number really
    // changed.
    if (changed)
        Store(TPersaConflictAction::caFail);
}

// ---- Help numbers ------------------------------------------------------------------------------------------

int TBvDictTable::GetLastIDHelp(TPersaConnector* connector)
{
    int last = 0;
    ForEachBvObject(connector, QStringLiteral("TBvDictTable"), [&](TPersaObject* object) {
        if (auto* table = dynamic_cast<TBvDictTable*>(object))
            last = qMax(last, table->Id_help());
        return true;
    });
    return last;
}

// Runs on each store, so a table that already has a number must keep it; only 0 is replaced. With
// 1250000 as the highest stored number, the table gets 1260000. Under SkipDictChecks neither the
// table nor its parts are numbered.
void TBvDictTable::CalcIdHelp()
{
    if (Id_help() == 0 && !SkipDictChecks) {
        const int last = GetLastIDHelp(Connector());
        _Id_help->SetValue(last == 0 ? IdHelpFirst : last + IdHelpStep);
    }
    if (SkipDictChecks)
        return;
    // The parts are asked even when the table already had its number, because parts may have been
    // added since the last store. Fields get no argument, while indexes, relations and triggers
    // are told their position.
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TBvDictField* field = GeTBvDictFields(i))
            field->CalcIdHelp();
    for (int i = 0; i < DictIndexesCount(); ++i)
        if (TBvDictIndex* index = GeTBvDictIndexes(i))
            index->CalcIdHelp(i);
    for (int i = 0; i < DictRelationCount(); ++i)
        if (TBvDictRelation* relation = GeTBvDictRelations(i))
            relation->CalcIdHelp(i);
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (TBvDictTrigger* trigger = GeTBvDictTriggers(i))
            trigger->CalcIdHelp(i);
}

void TBvDictTable::CalcTuttiIdHelp(TPersaConnector* connector, bool azzera)
{
    // Zeroing first and numbering afterwards in query order from the first
    // number: numbers never climb run after run.
    QList<TBvDictTable*> tables;
    // Only collects. Storing inside the visitor would write tables while the query is still
    // delivering them.
    ForEachBvObject(connector, QStringLiteral("TBvDictTable"), [&](TPersaObject* object) {
        if (auto* table = dynamic_cast<TBvDictTable*>(object)) {
            table->AddRef();
            tables.append(table);
        }
        return true;
    });
    // Takes over the references added above and releases them on every way out, also when a Store
    // raises an error halfway. Tables stored before that point keep their new numbers.
    std::vector<TPersaObjectPtr<TBvDictTable>> held;
    for (TBvDictTable* table : tables)
        held.emplace_back(table);
    int running = azzera ? 0 : GetLastIDHelp(connector);
    if (azzera)
        for (auto& table : held)
            table->_Id_help->SetValue(0);
    // One step below the first number, so that the first increment in the loop lands exactly on
    // 1010000.
    if (running == 0)
        running = IdHelpFirst - IdHelpStep;
    for (auto& table : held)
        if (azzera || table->Id_help() == 0) {
            running += IdHelpStep;
            // Set before Store, because BeforeStore calls CalcIdHelp: with a number in place it
            // leaves the table's own alone, instead of searching all tables again for each one
            // stored.
            table->_Id_help->SetValue(running);
            table->Store(TPersaConflictAction::caFail);
        }
}

// ---- Names -------------------------------------------------------------------------------------------------

void TBvDictTable::VerificaDuplicazioneNome(TPersaConnector* connector, const QString& nome,
                                            const TPersaObject* oggetto)
{
    // Without a connector there is nothing to compare with, so the name passes.
    if (SkipDictChecks || !connector)
        return;
    // The comparisons below use ==, not SameText, and therefore rely on stored names being
    // upper-case as well.
    const QString name = UpperCase(nome);
    PersaBeginBusy(nullptr);
    // Ends the busy state in a destructor, so it is closed on each way out, including the error
    // raised at the end and one raised by a query.
    struct TBusyEnd
    {
        ~TBusyEnd() { PersaEndBusy(nullptr); }
    } busyEnd;
    // Holds the message of the first clash; empty means none so far. The visitors only record it
    // and stop, and the error is raised once the queries are closed.
    QString found;
    ForEachBvObject(connector, QStringLiteral("TBvDictTable"), [&](TPersaObject* object) {
        auto* table = dynamic_cast<TBvDictTable*>(object);
        if (!table)
            return true;
        // `oggetto` is the object being named and is excluded, so that it does not clash with
        // itself. Only that one object is: a table's own indexes, relations and triggers are still
        // compared, so a table cannot take the name of one of its indexes.
        if (table->TabLgName() == name && table != oggetto) {
            found = NOME_TABELLA_ESISTENTE();
            return false;
        }
        for (int i = 0; i < table->DictIndexesCount(); ++i)
            if (TBvDictIndex* item = table->GeTBvDictIndexes(i); item && item != oggetto && item->KeyLgName() == name) {
                found = NOME_INDICE_ESISTENTE();
                return false;
            }
        for (int i = 0; i < table->DictRelationCount(); ++i)
            if (TBvDictRelation* item = table->GeTBvDictRelations(i);
                item && item != oggetto && item->RelName() == name) {
                found = NOME_RELAZIONE_ESISTENTE();
                return false;
            }
        for (int i = 0; i < table->DictTriggerCount(); ++i)
            if (TBvDictTrigger* item = table->GeTBvDictTriggers(i); item && item != oggetto && item->TrgName() == name) {
                found = NOME_TRIGGER_ESISTENTE();
                return false;
            }
        return true;
    });
    // The program objects share the name space once their classes are there.
    struct TOther
    {
        const char* ClassName;
        const char* Property;
        QString (*Message)();
    };
    // The property names must match those published in each class's ClassInfo, since they are read
    // through reflection. This keeps the check free of any compile-time dependence on those
    // classes.
    const TOther others[] = {{"TBvDictStoredProc", "SpLgName", NOME_STOREDPROC_ESISTENTE},
                             {"TBvDictView", "ViLgName", NOME_VISTA_ESISTENTE},
                             {"TBvDictPackage", "PaLgName", NOME_PACKAGE_ESISTENTE}};
    for (const TOther& other : others) {
        if (!found.isEmpty())
            break;
        // A class that is not registered is passed over, since no query could deliver its objects.
        if (!FindClass(QString::fromLatin1(other.ClassName)))
            continue;
        ForEachBvObject(connector, QString::fromLatin1(other.ClassName), [&](TPersaObject* object) {
            if (object && object != oggetto &&
                GetStrProp(*object, QString::fromLatin1(other.Property)) == name) {
                found = other.Message();
                return false;
            }
            return true;
        });
    }
    if (!found.isEmpty())
        RaiseBvErrorFmt(found, {name});
}

// ---- Keys and relations ------------------------------------------------------------------------------------

bool TBvDictTable::IsCampoChiave(const QString& fieldName) const
{
    const TBvDictIndex* key = GetPrimaryKey();
    if (!key)
        return false;
    for (const QString& name : key->GetIndexFieldNames())
        if (SameText(name, fieldName))
            return true;
    return false;
}

QString TBvDictTable::GetCampiChiave(const QString& tableName, TPersaConnector* connector)
{
    // The pointer releases the retrieved table at the end of the call; the key list is returned as
    // a QString of its own, so it outlives the table.
    TPersaObjectPtr<TBvDictTable> table(GetTableByName(tableName, connector));
    if (!table)
        return QString();
    const TBvDictIndex* key = table->GetPrimaryKey();
    return key ? key->KeyFlds() : QString();
}

// Looks in one direction only: whether a relation of this table has `externalTable` as its lookup
// table. Relations defined on the other table are not considered, so the answer can differ when
// the two are swapped.
bool TBvDictTable::IsRelatedWith(const TBvDictTable* externalTable) const
{
    if (!externalTable)
        return false;
    for (int i = 0; i < DictRelationCount(); ++i)
        if (const TBvDictRelation* relation = GeTBvDictRelations(i);
            relation && SameText(relation->RelLookTab(), externalTable->TabLgName()))
            return true;
    return false;
}

// A table is a history table when a historicizing trigger of some table names it as its target.
// The search stops at the first such trigger and returns the table that owns it.
bool TBvDictTable::IsTabellaStorica(TBvDictTable*& sourceDictTable) const
{
    sourceDictTable = nullptr;
    const QString name = TabLgName();
    ForEachBvObject(Connector(), QStringLiteral("TBvDictTable"), [&](TPersaObject* object) {
        auto* table = dynamic_cast<TBvDictTable*>(object);
        if (!table)
            return true;
        for (int i = 0; i < table->DictTriggerCount(); ++i)
            if (const TBvDictTrigger* trigger = table->GeTBvDictTriggers(i);
                trigger && trigger->isTriggerStoricizza() && trigger->TrgStLgTab() == name) {
                // The reference lets the table outlive the query and passes to the caller, who has
                // to release it. When the result is false, `sourceDictTable` is null and there is
                // nothing to release.
                table->AddRef();
                sourceDictTable = table;
                return false;
            }
        return true;
    });
    return sourceDictTable != nullptr;
}

namespace {

// Every stored table of the connector in query order, one reference each:
// the passes that store tables do not store while the query runs.
std::vector<TPersaObjectPtr<TBvDictTable>> allTables(TPersaConnector* connector)
{
    std::vector<TPersaObjectPtr<TBvDictTable>> tables;
    ForEachBvObject(connector, QStringLiteral("TBvDictTable"), [&](TPersaObject* object) {
        if (auto* table = dynamic_cast<TBvDictTable*>(object)) {
            // The smart pointer takes over a reference without adding one. Without this AddRef,
            // the end of the vector would release a reference it never had.
            table->AddRef();
            tables.emplace_back(table);
        }
        return true;
    });
    return tables;
}

} // namespace

void TBvDictTable::VerificaRelazioni(TPersaConnector* connector)
{
    for (auto& table : allTables(connector))
        for (int i = 0; i < table->DictRelationCount(); ++i)
            if (TBvDictRelation* relation = table->GeTBvDictRelations(i))
                relation->VerificaRelazione();
}

void TBvDictTable::VerificaTriggers(TPersaConnector* connector)
{
    // Checks every trigger against all four dialects, whichever database the connector works on.
    for (auto& table : allTables(connector))
        for (int i = 0; i < table->DictTriggerCount(); ++i)
            if (TBvDictTrigger* trigger = table->GeTBvDictTriggers(i))
                for (TDBType dbType :
                     {TDBType::TDbMSSQL, TDBType::TDbOracle, TDBType::TDbDB2, TDBType::TDbINTERBASE})
                    trigger->VerificaTrigger(dbType);
}

void TBvDictTable::AggiornaTriggers(TPersaConnector* connector)
{
    for (auto& table : allTables(connector)) {
        for (int i = 0; i < table->DictTriggerCount(); ++i)
            if (TBvDictTrigger* trigger = table->GeTBvDictTriggers(i))
                trigger->AggiornaTrigger(true);
        // One store per table, after all its triggers are updated. Tables without triggers are
        // left unstored.
        if (table->DictTriggerCount() > 0)
            table->Store(TPersaConflictAction::caFail);
    }
}

// Moves CDCMPANY to the front of every index that contains it and keeps the order of the other
// fields: "ANNO;CDCMPANY;NUM" becomes "CDCMPANY;ANNO;NUM". Indexes without the column are not
// touched.
void TBvDictTable::SetCDCMPANYAtFirstPos(TPersaConnector* connector)
{
    const QString company = QStringLiteral("CDCMPANY");
    for (auto& table : allTables(connector))
        for (int i = 0; i < table->DictIndexesCount(); ++i) {
            TBvDictIndex* index = table->GeTBvDictIndexes(i);
            if (!index)
                continue;
            const QStringList names = index->GetIndexFieldNames();
            bool holds = false;
            // Starts with the column already in first place. The loop then skips it wherever it
            // occurs, so it cannot appear twice, and drops empty names left by stray separators.
            QStringList fields{company};
            for (const QString& name : names) {
                if (SameText(name, company))
                    holds = true;
                else if (!name.isEmpty())
                    fields.append(name);
            }
            if (!holds)
                continue;
            index->_KeyFlds->SetValue(fields.join(QLatin1Char(';')));
            table->Store(TPersaConflictAction::caFail);
        }
}

// ---- Other operations --------------------------------------------------------------------------------------

void TBvDictTable::GetFieldsDescription(TStrings* fieldsDescription) const
{
    fieldsDescription->Clear();
    // Lists only fields whose FieldKind is 0. Each line carries its field as the attached object;
    // the pointer is taken without a reference, so it must not be used once the table has released
    // the field.
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TBvDictField* field = GeTBvDictFields(i); field && field->FieldKind() == 0)
            fieldsDescription->AddObject(field->FldLgName(), field);
}

void TBvDictTable::CheckPKFieldsAsRequired()
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TBvDictField* field = GeTBvDictFields(i))
            field->CheckPKFieldAsRequired();
}

void TBvDictTable::CheckBooleanFieldsAsRequired()
{
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TBvDictField* field = GeTBvDictFields(i))
            field->CheckBooleanFieldAsRequired();
}

// Called on each store. The note is rebuilt line by line and loses lines holding only "\par",
// apart from a first one; the description only has its quotes replaced and keeps its line breaks.
// The setters run only when the text changed.
void TBvDictTable::ClearComments()
{
    QString cleaned;
    if (CleanCommentText(Note(), cleaned, true, QStringLiteral("\\par")))
        SetNote(cleaned);
    if (CleanCommentText(TabDesc(), cleaned, false, QStringLiteral("\\par")))
        SetTabDesc(cleaned);
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TBvDictField* field = GeTBvDictFields(i))
            field->ClearComments();
}

QString TBvDictTable::GetCaption() const
{
    return TabLgName() + QLatin1Char('|') + TabDesc();
}

// Loads the simple attributes and the fields, but no indexes, relations or triggers. Such a table
// is good for reading only: storing it would write a definition without those parts.
bool TBvDictTable::CustomLoadXMLFile(const TBvXMLNode& document, const QString& objectId)
{
    // Set before anything is read, so that BeforeStore refuses the object even if loading stops
    // halfway with an error.
    FPartlyLoaded = true;
    SetId(objectId);
    for (TPersaAttribute* attribute :
         std::initializer_list<TPersaAttribute*>{_TabLgName, _Id_help, _TabDesc, _TabDescITA, _TabDescENG, _TabDescDEU,
                                                 _TabDescESP, _TabDescFRA, _TabDescPTG, _TabDescRUS, _TabDescJPN,
                                                 _TabDescROM, _TabDescUKR, _TabGroup, _TabCache, _TabInMem,
                                                 _TimRecords, _Note})
        LoadSimpleFromXML(document, attribute);
    if (const TBvXMLNode* fields = document.Child(QStringLiteral("DictFields")))
        for (const auto& child : fields->Children) {
            TPersaObjectPtr<TBvDictField> field(TPersaObject::Create<TBvDictField>(Connector()));
            // release() empties the smart pointer as the container takes the field over, so the
            // plain pointer is kept to fill the field afterwards.
            TBvDictField* raw = field.get();
            _DictFields->Add(field.release());
            raw->LoadFromXMLNode(*child);
        }
    for (TPersaAttribute* attribute :
         std::initializer_list<TPersaAttribute*>{_TemporaryTable, _TemporaryTableName, _FreezeTableName, _FeTableName})
        LoadSimpleFromXML(document, attribute);
    return true;
}

void TBvDictTable::BeforeStore()
{
    // Comes first, so that a refused table is left unchanged and none of the triggers' files are
    // written.
    if (FPartlyLoaded)
        RaiseBvErrorFmt(BvDictTableMessages::ERR_TABELLA_PARZIALE(),
                        {TabLgName().isEmpty() ? Id() : TabLgName()});
    TBvPersaObject::BeforeStore();
    // The steps below change the definition itself, so they have to run before it is written. A
    // caller will therefore find the object altered after a store, for instance with cleaned texts
    // and newly assigned help numbers.
    ClearComments();
    CheckPKFieldsAsRequired();
    UpdatePKOrder();
    CalcIdHelp();
    // The mirrored tables are asked about here and brought in line once this
    // table's own store succeeded.
    CheckMirroredTables();
    // The triggers' external files are written before the table's file.
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (TBvDictTrigger* trigger = GeTBvDictTriggers(i)) {
            // Cleaning comes before writing, so that the external files receive the cleaned text.
            trigger->ClearComments();
            trigger->WriteExternalFiles();
        }
}
