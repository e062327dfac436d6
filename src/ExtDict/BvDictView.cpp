/*
 * Keeps views of the dictionary, each with SQL per dialect and its own triggers, and generates for
 * one table a view, three triggers and three stored procedures. Setting the table name on the
 * check-store object derives the missing names and the field list from the table. UpdateObjects
 * then checks the names and runs the view, trigger and procedure steps in that order. The order
 * counts: the trigger steps fetch the view that the view step has stored. These objects are
 * fetched and created on the same connector as the check-store object.
 */
#include "BvDictView.h"

#include "BvDictModule.h"
#include "BvDictStoredProc.h"
#include "BvDictTable.h"
#include "Format.h"
#include "PzMultiLanguage.h"
#include "Reflection.h"
#include "Strings.h"

#include <vector>

using namespace DictGlobal;

namespace {

const QString Section = QStringLiteral("BvDictView");

QString ERR_NOME_NON_VALIDO_SQL_VISTA()
{
    return GetMsgMultiLanguage(
        Section, QStringLiteral("ERR_NOME_NON_VALIDO_SQL_VISTA"),
        QStringLiteral("Il nome \"%s\" di %s non è un nome valido per l'SQL."),
        QStringLiteral("The name \"%s\" of %s is not a valid SQL name."));
}

QString ERR_NOME_TABELLA_TROPPO_LUNGO()
{
    return GetMsgMultiLanguage(
        Section, QStringLiteral("ERR_NOME_TABELLA_TROPPO_LUNGO"),
        QStringLiteral("Il nome della tabella %s supera i %d caratteri della vista %s."),
        QStringLiteral("The table name %s is longer than the %d characters of view %s."));
}

template <class T>
T* typedItem(TPersaContainer* list, int index)
{
    // No reference is added here, and a null item is returned as null.
    TPersaObject* object = list->Items(index);
    if (object && !dynamic_cast<T*>(object))
        RaiseInvalidCast(*object, T::ClassInfo());
    return static_cast<T*>(object);
}

// Every non-blank line of a list of names, trimmed.
QStringList namesOf(const QString& lines)
{
    // For example "ID\r\n\r\n NAME " splits into "ID", "" and " NAME " and gives ID and NAME; an
    // empty text gives no names.
    QString text = lines;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList names;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (const QString name = Trim(line); !name.isEmpty())
            names.append(name);
    return names;
}

} // namespace

// ---- Views
// -------------------------------------------------------------------------------------------------

const TClassInfo& TBvDictView::ClassInfo()
{
    using C = TBvDictView;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictView")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_ViLgName", &C::_ViLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_ViDesc", &C::_ViDesc)
                                     .Field("_ViLgAls", &C::_ViLgAls)
                                     .Field("_ViMsSql", &C::_ViMsSql)
                                     .Field("_ViOracle", &C::_ViOracle)
                                     .Field("_ViDb2", &C::_ViDb2)
                                     .Field("_ViIb", &C::_ViIb)
                                     .Field("_DictTriggers", &C::_DictTriggers)
                                     .Property("ViLgName", &C::ViLgName, &C::SetViLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("ViDesc", &C::ViDesc, &C::SetViDesc)
                                     .Property("ViLgAls", &C::ViLgAls, &C::SetViLgAls)
                                     .Property("ViMsSql", &C::ViMsSql, &C::SetViMsSql)
                                     .Property("ViOracle", &C::ViOracle, &C::SetViOracle)
                                     .Property("ViDb2", &C::ViDb2, &C::SetViDb2)
                                     .Property("ViIb", &C::ViIb, &C::SetViIb)
                                     .Property("InModule", &C::InModule));
    return info;
}

TBvDictView* TBvDictView::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                   TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // The cast relies on ClassInfo() being passed as the class to look up. The result can be null
    // when the object does not exist and createIfMissing is false; callers here put it in a
    // TPersaObjectPtr, which gives the reference back.
    return static_cast<TBvDictView*>(TBvPersaObject::Retrieve(
        ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// The name is also the Id, so both change together and only after the checks have passed: a
// refused name leaves the view as it was. Names are kept in upper case, so "v_orders" on a view
// named V_ORDERS ends at the comparison, without a duplicate search.
void TBvDictView::SetViLgName(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    const QString name = UpperCase(value);
    if (name == ViLgName())
        return;
    CheckAsBvError([&] { CheckViewName(name); });
    TBvDictTable::VerificaDuplicazioneNome(Connector(), name, this);
    _ViLgName->SetValue(name);
    SetId(name);
}

// Zero means not numbered yet and is accepted outside the range; both limits belong to the range.
void TBvDictView::SetId_Help(int value)
{
    if (value != 0 && (value < HelpLowest || value > HelpHighest))
        RaiseBvErrorFmt(ID_HELP_FUORI_RANGE(), {value, ViLgName(), HelpLowest, HelpHighest});
    _Id_Help->SetValue(value);
}

void TBvDictView::SetViLgAls(const QString& value)
{
    _ViLgAls->SetValue(UpperCase(value));
}

bool TBvDictView::InModule() const
{
    return TBvDictModule::ObjectInAnyModules(const_cast<TBvDictView*>(this));
}

int TBvDictView::AddDictTrigger(TBvDictTrigger* item)
{
    return _DictTriggers->Add(item);
}

void TBvDictView::InserTBvDictTrigger(int index, TBvDictTrigger* item)
{
    _DictTriggers->Insert(index, item);
}

void TBvDictView::DeleteDictTrigger(int index)
{
    _DictTriggers->Delete(index);
}

int TBvDictView::RemoveDictTrigger(TBvDictTrigger* item)
{
    return _DictTriggers->Remove(item);
}

int TBvDictView::IndexOfDictTrigger(TBvDictTrigger* item) const
{
    return _DictTriggers->IndexOf(item);
}

void TBvDictView::ClearDictTriggers()
{
    _DictTriggers->Clear();
}

TBvDictTrigger* TBvDictView::GeTBvDictTriggers(int index) const
{
    return typedItem<TBvDictTrigger>(_DictTriggers, index);
}

void TBvDictView::SeTBvDictTriggers(int index, TBvDictTrigger* item)
{
    _DictTriggers->SetItems(index, item);
}

int TBvDictView::DictTriggerCount() const
{
    return _DictTriggers->Count();
}

// The first trigger of that name wins, with ASCII case ignored. The pointer stays owned by the
// list, so it is good only while the view is held and the trigger is in it.
TBvDictTrigger* TBvDictView::GetTriggerByName(const QString& triggerName) const
{
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (TBvDictTrigger* trigger = GeTBvDictTriggers(i);
            trigger && SameText(trigger->TrgName(), triggerName))
            return trigger;
    return nullptr;
}

// The highest number among the connector's views, 0 when there is none or none is numbered.
// Triggers are not counted.
int TBvDictView::GetLastIDHelp(TPersaConnector* connector)
{
    int last = 0;
    ForEachBvObject(connector, QStringLiteral("TBvDictView"), [&](TPersaObject* object) {
        if (auto* view = dynamic_cast<TBvDictView*>(object))
            last = qMax(last, view->Id_Help());
        return true;
    });
    return last;
}

int TBvDictView::GetLastIDHelpTrigger() const
{
    int last = 0;
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (const TBvDictTrigger* trigger = GeTBvDictTriggers(i))
            last = qMax(last, trigger->Id_Help());
    return last;
}

// A number once given is kept. The first view gets HelpLowest + 1; with HelpLowest + 7 as the
// highest in use, the next gets HelpLowest + 8. Beyond HelpHighest the setter raises instead of
// wrapping round.
void TBvDictView::CalcIdHelp()
{
    if (Id_Help() != 0 || SkipDictChecks)
        return;
    const int last = GetLastIDHelp(Connector());
    SetId_Help(last == 0 ? HelpLowest + 1 : last + 1);
}

void TBvDictView::CalcTuttiIdHelp(TPersaConnector* connector, bool azzera)
{
    // Without azzera, numbering goes on after the highest number in use: views at 0, HelpLowest +
    // 4 and 0 become HelpLowest + 5, HelpLowest + 4 and HelpLowest + 6. With azzera, each view is
    // stored with 0.
    int running = azzera ? 0 : GetLastIDHelp(connector);
    if (running == 0)
        running = HelpLowest;
    // Held while they are stored: the query's objects go with the query.
    std::vector<TPersaObjectPtr<TBvDictView>> views;
    ForEachBvObject(connector, QStringLiteral("TBvDictView"), [&](TPersaObject* object) {
        if (auto* view = dynamic_cast<TBvDictView*>(object)) {
            // The holder gives back one reference when it goes, so it needs one of its own beside
            // the query's.
            view->AddRef();
            views.emplace_back(view);
        }
        return true;
    });
    for (auto& view : views)
        if (azzera || view->Id_Help() == 0) {
            ++running;
            view->SetId_Help(azzera ? 0 : running);
            view->Store(TPersaConflictAction::caFail);
        }
}

QString TBvDictView::GetViewContent(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE:
        return ViIb();
    case TDBType::TDbMSSQL:
        return ViMsSql();
    case TDBType::TDbOracle:
        return ViOracle();
    case TDBType::TDbDB2:
        return ViDb2();
    case TDBType::TDbUNKNOW:
        break;
    }
    return QString();
}

QString TBvDictView::GetCaption() const
{
    return ViLgName() + QLatin1Char('|') + ViDesc();
}

void TBvDictView::ClearComments()
{
    QString cleaned;
    if (CleanCommentText(ViDesc(), cleaned, false, QStringLiteral("\\par")))
        SetViDesc(cleaned);
}

void TBvDictView::BeforeStore()
{
    // The cleaning comes after the base step and before the write, so the stored description is
    // the cleaned one.
    TBvPersaObject::BeforeStore();
    ClearComments();
}

// Fills the dialect's template with the view, table and field names. The result tells whether the
// SQL text changed; the description is set in either case, so a caller that gets false may still
// have a changed view. For a dialect other than SQL Server and Oracle the text is not kept and the
// result is false.
bool TBvDictView::ApplyTableViewTemplate(TDBType dbType, const QString& tableName,
                                         const QString& fieldList)
{
    const QString view = ViLgName().isEmpty() ? Id() : ViLgName();
    auto check = [&](const QString& name) {
        if (!IsValidDictName(name))
            RaiseBvErrorFmt(ERR_NOME_NON_VALIDO_SQL_VISTA(), {name, view});
    };
    // The names go into the SQL by plain text replacement, with no quoting added, so each must be
    // a valid name by itself.
    check(tableName);
    check(ViLgName());
    for (const QString& name : namesOf(fieldList))
        check(name);

    // The text is whole before the view changes.
    const QString lines =
        FormatFieldLines(fieldList, QStringLiteral("  %s"), QStringLiteral(","), false);
    // The template is chosen by the dialect's numeric value, so DialectNames must keep the order
    // of TDBType.
    QString text = LoadSQLTemplate(QStringLiteral("VIEW_TABLE_") +
                                   QString::fromLatin1(DialectNames[std::size_t(dbType)]));
    text.replace(QStringLiteral("<TABLENAME>"), tableName, Qt::CaseInsensitive);
    text.replace(QStringLiteral("<VIEWNAME>"), ViLgName(), Qt::CaseInsensitive);
    text.replace(QStringLiteral("<FIELDLIST>"), lines, Qt::CaseInsensitive);

    SetViDesc(Format(DESC_VISTA_FOR_TABLE(), {tableName}));
    TPersaMemo* memo = dbType == TDBType::TDbMSSQL    ? _ViMsSql
                       : dbType == TDBType::TDbOracle ? _ViOracle
                                                      : nullptr;
    // An equal text is not assigned again, so a repeated run reports no change.
    if (!memo || memo->GetValue() == text)
        return false;
    memo->SetValue(text);
    return true;
}

// ---- The views of a module
// ---------------------------------------------------------------------------------

int TBvDictModule::AddView(TBvDictView* item)
{
    return _Views->Add(item);
}

void TBvDictModule::InsertView(int index, TBvDictView* item)
{
    _Views->Insert(index, item);
}

int TBvDictModule::RemoveView(TBvDictView* item)
{
    return _Views->Remove(item);
}

int TBvDictModule::IndexOfView(TBvDictView* item) const
{
    return _Views->IndexOf(item);
}

TBvDictView* TBvDictModule::GetViews(int index) const
{
    return typedItem<TBvDictView>(_Views, index);
}

void TBvDictModule::SetViews(int index, TBvDictView* item)
{
    _Views->SetItems(index, item);
}

// ---- Check-store layers
// ------------------------------------------------------------------------------------

const TClassInfo& TBvDictViewCheckStore::ClassInfo()
{
    using C = TBvDictViewCheckStore;
    static const TClassInfo info(
        TClassInfoBuilder<C>("TBvDictViewCheckStore")
            .Parent<TBvPersaObject>()
            .Factory<TPersaConnector*>()
            .Field("_ViewName", &C::_ViewName)
            .Field("_TableName", &C::_TableName)
            .Field("_Id_Help", &C::_Id_Help)
            .Field("_Trigger_Insert", &C::_Trigger_Insert)
            .Field("_Trigger_Update", &C::_Trigger_Update)
            .Field("_Trigger_Delete", &C::_Trigger_Delete)
            .Field("_StoredProc_Check", &C::_StoredProc_Check)
            .Field("_StoredProc_Store", &C::_StoredProc_Store)
            .Field("_StoredProc_Apply", &C::_StoredProc_Apply)
            .Field("_FieldsUsed", &C::_FieldsUsed)
            .Property("ViewName", &C::ViewName, &C::SetViewName)
            .Property("TableName", &C::TableName, &C::SetTableName)
            .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
            .Property("Trigger_Insert", &C::Trigger_Insert, &C::SetTrigger_Insert)
            .Property("Trigger_Update", &C::Trigger_Update, &C::SetTrigger_Update)
            .Property("Trigger_Delete", &C::Trigger_Delete, &C::SetTrigger_Delete)
            .Property("StoredProc_Check", &C::StoredProc_Check, &C::SetStoredProc_Check)
            .Property("StoredProc_Store", &C::StoredProc_Store, &C::SetStoredProc_Store)
            .Property("StoredProc_Apply", &C::StoredProc_Apply, &C::SetStoredProc_Apply)
            .Property("FieldsUsed", &C::FieldsUsed, &C::SetFieldsUsed));
    return info;
}

// No search for duplicates here, unlike in TBvDictView: a view of that name may already exist, and
// viewStep then updates it.
void TBvDictViewCheckStore::SetViewName(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    const QString name = UpperCase(value);
    if (name == ViewName())
        return;
    CheckAsBvError([&] { CheckViewName(name); });
    _ViewName->SetValue(name);
    SetId(name);
}

void TBvDictViewCheckStore::SetTableName(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    const QString name = UpperCase(value);
    // A longer name would stand for another table once cut to its size.
    if (name.size() > TableNameSize)
        RaiseBvErrorFmt(ERR_NOME_TABELLA_TROPPO_LUNGO(),
                        {name, TableNameSize, ViewName().isEmpty() ? Id() : ViewName()});
    if (!SkipDictChecks) {
        TPersaObjectPtr<TBvDictTable> table(
            TBvDictTable::Retrieve(name, false, false, Connector()));
        if (!table)
            RaiseBvErrorFmt(TABELLA_NON_ESISTE(), {name});
    }
    // The comparison comes after the checks, so setting the same name again still confirms that
    // the table exists, unless SkipDictChecks, but derives no names again.
    if (name == TableName())
        return;
    _TableName->SetValue(name);
    fillDefaultNames();
}

// For table ORDERS the names become V_ORDERS, INS_ORDERS, UPD_ORDERS, DEL_ORDERS, Bv_Check_ORDERS,
// Bv_Store_ORDERS and Bv_ApplyChangeORDERS, the last without an underscore before the table. Only
// empty names are filled: names set earlier stay, also when the table is changed later.
void TBvDictViewCheckStore::fillDefaultNames()
{
    const QString t = TableName();
    if (t.isEmpty())
        return;
    if (ViewName().isEmpty())
        SetViewName(QStringLiteral("V_") + t);
    const std::pair<TPersaString*, QString> names[] = {
        {_Trigger_Insert, QStringLiteral("INS_") + t},
        {_Trigger_Update, QStringLiteral("UPD_") + t},
        {_Trigger_Delete, QStringLiteral("DEL_") + t},
        {_StoredProc_Check, QStringLiteral("Bv_Check_") + t},
        {_StoredProc_Store, QStringLiteral("Bv_Store_") + t},
        {_StoredProc_Apply, QStringLiteral("Bv_ApplyChange") + t}};
    for (const auto& [attribute, name] : names)
        if (attribute->GetValue().isEmpty())
            attribute->SetValue(name);
    SetFieldsUsed(fieldListToUse());
}

// A field list that is not blank wins over the table's own fields. A blank one gives way to the
// table's field names, or to an empty text when the table is missing. Nothing is changed here, so
// UpdateObjects can check the list before it sets it.
QString TBvDictViewCheckStore::fieldListToUse() const
{
    if (TableName().isEmpty() || !Trim(FieldsUsed()).isEmpty())
        return FieldsUsed();
    TPersaObjectPtr<TBvDictTable> table(
        TBvDictTable::Retrieve(TableName(), false, false, Connector()));
    return table ? table->GetFieldNamesText() : QString();
}

int TBvDictViewCheckStore::GetLastIDHelp(TPersaConnector* connector)
{
    int last = 0;
    ForEachBvObject(connector, QStringLiteral("TBvDictViewCheckStore"), [&](TPersaObject* object) {
        if (auto* item = dynamic_cast<TBvDictViewCheckStore*>(object))
            last = qMax(last, item->Id_Help());
        return true;
    });
    return last;
}

// Numbered apart from the views: the highest number is sought among check-store objects alone, and
// the first one gets HelpFirst where a view gets HelpLowest + 1.
void TBvDictViewCheckStore::CalcIdHelp()
{
    if (Id_Help() != 0 || SkipDictChecks)
        return;
    const int last = GetLastIDHelp(Connector());
    SetId_Help(last == 0 ? HelpFirst : last + 1);
}

void TBvDictViewCheckStore::AfterStore()
{
    TBvPersaObject::AfterStore();
}

void TBvDictViewCheckStore::UpdateObjects(const TGetFileNameEvent& onGetSpFileName)
{
    // Every name that reaches SQL or a file name, before anything changes.
    const QString fields = fieldListToUse();
    const QString object = ViewName().isEmpty() ? Id() : ViewName();
    QStringList names;
    // Empty names are left out because the steps pass over them; the rest, with each field name,
    // must be valid before the first step stores anything.
    for (const QString& name :
         {TableName(), ViewName(), Trigger_Insert(), Trigger_Update(), Trigger_Delete(),
          StoredProc_Check(), StoredProc_Store(), StoredProc_Apply()})
        if (!name.isEmpty())
            names.append(name);
    names += namesOf(fields);
    for (const QString& name : names)
        if (!IsValidDictName(name))
            RaiseBvErrorFmt(ERR_NOME_NON_VALIDO_SQL_VISTA(), {name, object});

    // The steps read FieldsUsed() and not the local list, so it has to be set before they run.
    if (fields != FieldsUsed())
        SetFieldsUsed(fields);
    if (!ViewName().isEmpty()) {
        viewStep();
        // The first argument is the Id under which the trigger type is stored: 0 for the insert
        // trigger, 1 for update and 2 for delete.
        triggerStep(QStringLiteral("0"), Trigger_Insert());
        triggerStep(QStringLiteral("1"), Trigger_Update());
        triggerStep(QStringLiteral("2"), Trigger_Delete());
    }
    procedureStep(StoredProc_Check(), QString(), QStringLiteral("STOREDPROC_CHECK_"),
                  onGetSpFileName, TSpType::spCheck);
    procedureStep(StoredProc_Store(), StoredProc_Check(), QStringLiteral("STOREDPROC_STORE_"),
                  onGetSpFileName, TSpType::spStore);
    procedureStep(StoredProc_Apply(), QString(), QStringLiteral("STOREDPROC_APPLY_"),
                  onGetSpFileName, TSpType::spApply);
}

void TBvDictViewCheckStore::viewStep()
{
    if (TableName().isEmpty() || ViewName().isEmpty())
        return;
    TPersaObjectPtr<TBvDictView> view(TBvDictView::Retrieve(ViewName(), false, false, Connector()));
    if (!view)
        view.reset(TPersaObject::Create<TBvDictView>(Connector()));
    // An existing view keeps its number and, having this name already, passes SetViLgName
    // unchanged. A new one gets its name and Id there, which ApplyTableViewTemplate reads.
    view->CalcIdHelp();
    view->SetViLgName(ViewName());
    // The result is not needed: the view is stored even with the same SQL, since its number or
    // description may have changed.
    view->ApplyTableViewTemplate(TDBType::TDbOracle, TableName(), FieldsUsed());
    view->Store(TPersaConflictAction::caFail);
}

void TBvDictViewCheckStore::triggerStep(const QString& typeId, const QString& triggerName)
{
    if (TableName().isEmpty() || ViewName().isEmpty() || triggerName.isEmpty())
        return;
    TPersaObjectPtr<TBvDictView> view(TBvDictView::Retrieve(ViewName(), false, false, Connector()));
    if (!view)
        return;
    TBvDictTrigger* trigger = view->GetTriggerByName(triggerName);
    if (!trigger) {
        TPersaObjectPtr<TBvDictTrigger> created(TPersaObject::Create<TBvDictTrigger>(Connector()));
        // The plain pointer is taken first, because release empties the holder. From then on the
        // list owns the trigger, which lives as long as the view keeps it.
        trigger = created.get();
        const int position = view->AddDictTrigger(created.release());
        trigger->CalcIdHelp(position);
    }
    trigger->SetTrgName(triggerName);
    TPersaObjectPtr<TBvDictTriggerType> type(
        TBvDictTriggerType::Retrieve(typeId, false, false, Connector()));
    // Assigned only when it differs, so that an up-to-date trigger does not mark the view as
    // changed and cause a store. A type that is not found sets the trigger's type to null.
    if (trigger->TrgAuto() != type.get())
        trigger->SetTrgAuto(type.get());
    if (view->IsChanged())
        view->Store(TPersaConflictAction::caFail);
}

// Fetches or creates the procedure, has its text generated for Oracle and stores it. A missing
// name or table ends the step without an error. Only the store procedure comes with a checkName,
// that of the check procedure.
void TBvDictViewCheckStore::procedureStep(const QString& procName, const QString& checkName,
                                          const QString& prefix,
                                          const TGetFileNameEvent& onGetSpFileName, TSpType kind)
{
    if (TableName().isEmpty() || ViewName().isEmpty() || procName.isEmpty())
        return;
    TPersaObjectPtr<TBvDictTable> table(
        TBvDictTable::Retrieve(TableName(), false, false, Connector()));
    if (!table)
        return;
    // Procedure Ids are upper-case names.
    TPersaObjectPtr<TBvDictStoredProc> proc(
        TBvDictStoredProc::Retrieve(UpperCase(procName), false, false, Connector()));
    if (!proc)
        proc.reset(TPersaObject::Create<TBvDictStoredProc>(Connector()));
    const int helpBefore = proc->Id_Help();
    const QString descriptionBefore = proc->SpDesc();
    // A numbered procedure keeps its number from one run to the next.
    if (proc->Id_Help() == 0)
        proc->CalcIdHelp();
    proc->SetSpLgName(procName);
    proc->SetSpDesc(QString());
    try {
        proc->AggiornaSpStoreCheck(TDBType::TDbOracle, table.get(), TableName(), FieldsUsed(),
                                   procName, checkName, prefix, onGetSpFileName, kind);
    } catch (...) {
        proc->SetSpDesc(descriptionBefore);
        // Written to the attribute directly, so the earlier number returns just as it was, 0
        // included.
        proc->_Id_Help->SetValue(helpBefore);
        throw;
    }
    // The generated procedure joins the dictionary; its store also writes a
    // regenerated text to the procedure's file.
    proc->Store(TPersaConflictAction::caFail);
}
