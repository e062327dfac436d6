/*
 * Builds the Oracle SQL of a view that joins dictionary tables on their common primary key,
 * together with the INSTEAD OF triggers that pass changes on the view down to the tables. The
 * generator, makeTexts, changes no state: it takes a list of tables and a name, checks the names
 * and returns the four texts, which store then writes to the memos. Adding or inserting a table,
 * or renaming the view, runs the generator on the intended state first, so a refusal comes before
 * anything changes. A change in the table list arrives at AfterContentChange, which generates
 * again from the list as it now stands. The first table leads: its key columns are the ones the
 * view selects, and the others are joined to it.
 */
#include "BvDictAutoView.h"

#include "BvDictModule.h"
#include "BvDictTable.h"
#include "Format.h"
#include "Reflection.h"
#include "Strings.h"

#include <QRegularExpression>
#include "PzMultiLanguage.h"

namespace BvDictAutoViewMessages {

// The messages are functions, so the text is asked for at each call; the Italian wording comes
// before the English one.
QString ERR_PK_NON_DEFINITA()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictAutoView"), QStringLiteral("ERR_PK_NON_DEFINITA"),
                               QStringLiteral("Impossibile ricavare l'elenco dei campi della PK: la PK non è definita"),
                               QStringLiteral("Cannot get the list of the PK fields: the PK is not defined"));
}

QString ERR_PK_NESSUNA_TABELLA()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictAutoView"), QStringLiteral("ERR_PK_NESSUNA_TABELLA"),
                               QStringLiteral("Impossibile ricavare la PK: nessuna tabella inclusa nella vista"),
                               QStringLiteral("Cannot get the PK: no table is included in the view"));
}

// The placeholders are filled in order by admit: the table first, then the view. Both languages
// must keep that order.
QString ERR_TABELLA_NON_AMMESSA()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictAutoView"), QStringLiteral("ERR_TABELLA_NON_AMMESSA"),
                               QStringLiteral("La tabella %s non può far parte della vista automatica %s: la chiave primaria manca o differisce, o un campo ha il nome di un campo di un'altra tabella."),
                               QStringLiteral("Table %s cannot be part of the automatic view %s: the primary key is missing or different, or a field has the name of a field of another table."));
}

// Filled with the refused name first and the view's name second.
QString ERR_NOME_NON_ACCETTATO()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictAutoView"), QStringLiteral("ERR_NOME_NON_ACCETTATO"),
                               QStringLiteral("Il nome %s non è accettato nel codice SQL della vista automatica %s."),
                               QStringLiteral("The name %s is not accepted in the SQL code of the automatic view %s."));
}

// The text ends in a blank because the view's name is appended to it rather than formatted in.
QString ERR_UPDATE_TRIGGER()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictAutoView"), QStringLiteral("ERR_UPDATE_TRIGGER"),
                               QStringLiteral("Impossibile creare gli statement di UPDATE per il trigger della vista automatica "),
                               QStringLiteral("Cannot create the UPDATE statements for the trigger of the automatic view "));
}

} // namespace BvDictAutoViewMessages


using namespace DictGlobal;

namespace {

// Line breaks and indentation are whitespace to items(), which is how a list laid out for SQL can
// be taken apart again.
const QString CRLF = QStringLiteral("\r\n");
const QString Indent = QStringLiteral("    ");

// A table without a primary key gives an empty list here, which lets CanContainTable and the name
// checks go on without an exception; the SQL builders use keyNamesOrRaise.
QStringList keyNames(const TBvDictTable* table)
{
    const TBvDictIndex* key = table->GetPrimaryKey();
    return key ? key->GetIndexFieldNames() : QStringList();
}

[[noreturn]] void raiseNoKey()
{
    throw Exception(BvDictAutoViewMessages::ERR_PK_NON_DEFINITA());
}

// For the callers that build conditions: an empty list would leave a WHERE with nothing behind it,
// so a missing key raises instead.
QStringList keyNamesOrRaise(const TBvDictTable* table)
{
    if (!table->GetPrimaryKey())
        raiseNoKey();
    return keyNames(table);
}

// The fields of the table in their order, the key fields left out unless
// asked: Prefix before each, Sep and a line break between them; each
// qualified with the table's name when asked.
QString fieldList(const TBvDictTable* table, const QString& prefix, bool withKeys, bool qualified, const QString& sep)
{
    // The prefix goes in before any field is known, so a table with no field to list gives the
    // prefix alone, not an empty string.
    QString result = prefix;
    // A flag and not i > 0, because the leading fields may be skipped; with key K at position 0
    // and X at 1, X must still come without a separator.
    bool first = true;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        const TBvDictField* field = table->GeTBvDictFields(i);
        if (!field || (!withKeys && table->IsCampoChiave(field->FldLgName())))
            continue;
        if (!first)
            result += sep + CRLF + prefix;
        first = false;
        result += qualified ? table->TabLgName() + QLatin1Char('.') + field->FldLgName() : field->FldLgName();
    }
    return result;
}

// Takes a fieldList text apart again: "    A.X, " and "    A.Y" on two lines give the two items
// A.X and A.Y. A prefix of blanks disappears, while ":new." stays attached to its field. A name
// holding a comma or a blank would come out as several items.
QStringList items(const QString& list)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return list.split(separators, Qt::SkipEmptyParts);
}

// Counts with the same test that fieldList applies when keys are left out; the two must stay in
// step, since makeTexts decides by this count whether a table gets an UPDATE.
int nonKeyFieldCount(const TBvDictTable* table)
{
    int count = 0;
    for (int i = 0; i < table->DictFieldCount(); ++i)
        if (const TBvDictField* field = table->GeTBvDictFields(i); field && !table->IsCampoChiave(field->FldLgName()))
            ++count;
    return count;
}

// The key columns are taken from the first table alone, as the join makes them equal in the
// others. The first line carries no indentation because the view's template already supplies it.
QString keySelect(const QList<TBvDictTable*>& tables)
{
    if (tables.isEmpty())
        throw Exception(BvDictAutoViewMessages::ERR_PK_NESSUNA_TABELLA());
    const TBvDictTable* first = tables.first();
    QStringList parts;
    for (const QString& name : keyNamesOrRaise(first))
        parts << first->TabLgName() + QLatin1Char('.') + name;
    return parts.join(QStringLiteral(", ") + CRLF + Indent);
}

// Finds the row of one table by its key. With key fields K1 and K2 of table A and prefix ":old."
// the result is (A.K1 = :old.K1) AND (A.K2 = :old.K2). Unlike keySelect, the text brings its own
// leading indentation.
QString keyCondition(const TBvDictTable* table, const QString& prefix)
{
    QStringList conditions;
    for (const QString& name : keyNamesOrRaise(table))
        conditions << QStringLiteral("(") + table->TabLgName() + QLatin1Char('.') + name + QStringLiteral(" = ") +
                          prefix + name + QLatin1Char(')');
    return Indent + conditions.join(QStringLiteral(" AND ") + CRLF + Indent);
}

// Ties each later table to the first one, not to its neighbour: three tables with a two-field key
// give 2 x 2 = 4 conditions. The first table's key names are written on both sides, so the tables
// must share those names, as CanContainTable requires.
QString joinCondition(const QList<TBvDictTable*>& tables)
{
    if (tables.isEmpty())
        throw Exception(BvDictAutoViewMessages::ERR_PK_NESSUNA_TABELLA());
    const TBvDictTable* first = tables.first();
    const QStringList names = keyNamesOrRaise(first);
    QStringList conditions;
    for (int t = 1; t < tables.size(); ++t)
        for (const QString& name : names)
            conditions << QStringLiteral("(") + first->TabLgName() + QLatin1Char('.') + name + QStringLiteral(" = ") +
                              tables.at(t)->TabLgName() + QLatin1Char('.') + name + QLatin1Char(')');
    return conditions.join(QStringLiteral(" AND ") + CRLF + Indent);
}

// The separator is the caller's: a comma for the FROM clause, a slash for the list of tables in
// the duplicate key message.
QString tableList(const QList<TBvDictTable*>& tables, const QString& sep)
{
    QStringList names;
    for (const TBvDictTable* table : tables)
        names << table->TabLgName();
    return names.join(sep);
}

} // namespace

// The description is built once, at the first call. The class name given here is the same string
// GetLastIDHelp uses to go through the views, so the two must change together. InModule is
// registered with a getter only, being computed.
const TClassInfo& TBvDictAutoView::ClassInfo()
{
    using C = TBvDictAutoView;
    static const TClassInfo info(
        TClassInfoBuilder<C>("TBvDictAutoView")
            .Parent<TBvPersaObject>()
            .Factory<TPersaConnector*>()
            .Field("_AvLgName", &C::_AvLgName)
            .Field("_AvDesc", &C::_AvDesc)
            .Field("_Id_Help", &C::_Id_Help)
            .Field("_DictTables", &C::_DictTables)
            .Field("_AvOracleView", &C::_AvOracleView)
            .Field("_AvOracleTriggerInsert", &C::_AvOracleTriggerInsert)
            .Field("_AvOracleTriggerUpdate", &C::_AvOracleTriggerUpdate)
            .Field("_AvOracleTriggerDelete", &C::_AvOracleTriggerDelete)
            .Property("AvLgName", &C::AvLgName, &C::SetAvLgName)
            .Property("AvDesc", &C::AvDesc, &C::SetAvDesc)
            .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
            .Property("AvOracleView", &C::AvOracleView, &C::SetAvOracleView)
            .Property("AvOracleTriggerInsert", &C::AvOracleTriggerInsert, &C::SetAvOracleTriggerInsert)
            .Property("AvOracleTriggerUpdate", &C::AvOracleTriggerUpdate, &C::SetAvOracleTriggerUpdate)
            .Property("AvOracleTriggerDelete", &C::AvOracleTriggerDelete, &C::SetAvOracleTriggerDelete)
            .Property("InModule", &C::InModule));
    return info;
}

bool TBvDictAutoView::InModule() const
{
    // The cast is there because the lookup takes a non-const pointer.
    return TBvDictModule::ObjectInAnyModules(const_cast<TBvDictAutoView*>(this));
}

void TBvDictAutoView::SetAvLgName(const QString& value)
{
    CheckAsBvError([&] { CheckViewName(value); });
    // The texts are made with the new name while the field still holds the old one. If a check or
    // the generation raises, name, Id and memos are all as before.
    const TTexts texts = makeTexts(tables(), value);
    _AvLgName->SetValue(value);
    SetId(UpperCase(value));
    store(texts);
}

QString TBvDictAutoView::GetCaption() const
{
    return AvLgName() + QLatin1Char('|') + AvDesc();
}

// ---- Tables ------------------------------------------------------------------------------------------------

QList<TBvDictTable*> TBvDictAutoView::tables() const
{
    QList<TBvDictTable*> result;
    for (int i = 0; i < DictTableCount(); ++i)
        if (TBvDictTable* table = GeTBvDictTables(i))
            result << table;
    return result;
}

// The table must not be null: CanContainTable would refuse it, and the error text then reads its
// name. The callers test for null first.
void TBvDictAutoView::admit(TBvDictTable* table) const
{
    if (!CanContainTable(table))
        RaiseBvErrorFmt(BvDictAutoViewMessages::ERR_TABELLA_NON_AMMESSA(),
                        {table->TabLgName(), AvLgName()});
}

int TBvDictAutoView::AddDictTable(TBvDictTable* item)
{
    if (item) {
        admit(item);
        // A trial run whose result is dropped: it raises on an unacceptable name while the list is
        // still untouched. The memos are filled later, through AfterContentChange.
        makeTexts(tables() << item, AvLgName());
    }
    return _DictTables->Add(item);
}

void TBvDictAutoView::InserTBvDictTable(int index, TBvDictTable* item)
{
    if (item) {
        admit(item);
        QList<TBvDictTable*> candidate = tables();
        // tables() leaves out null entries, so the position is kept within the candidate list:
        // with two tables, -1 becomes 0 and 9 becomes 2. The real insertion below receives the
        // index as given.
        candidate.insert(qBound(0, index, int(candidate.size())), item);
        makeTexts(candidate, AvLgName());
    }
    _DictTables->Insert(index, item);
}

void TBvDictAutoView::DeleteDictTable(int index)
{
    // Removing the first table makes the next one lead, and going down to a single table empties
    // the four memos.
    _DictTables->Delete(index);
}

int TBvDictAutoView::RemoveDictTable(TBvDictTable* item)
{
    return _DictTables->Remove(item);
}

int TBvDictAutoView::IndexOfDictTable(TBvDictTable* item) const
{
    return _DictTables->IndexOf(item);
}

void TBvDictAutoView::ClearDictTables()
{
    _DictTables->Clear();
}

TBvDictTable* TBvDictAutoView::GeTBvDictTables(int index) const
{
    TPersaObject* object = _DictTables->Items(index);
    // A null entry passes through and is returned as null; an object of another class raises,
    // which is what makes the static cast below valid.
    if (object && !dynamic_cast<TBvDictTable*>(object))
        RaiseInvalidCast(*object, TBvDictTable::ClassInfo());
    return static_cast<TBvDictTable*>(object);
}

void TBvDictAutoView::SeTBvDictTables(int index, TBvDictTable* item)
{
    _DictTables->SetItems(index, item);
}

bool TBvDictAutoView::ContainsDictTable(TBvDictTable* dictTable) const
{
    return dictTable && IndexOfDictTable(dictTable) >= 0;
}

bool TBvDictAutoView::ContainsDictTable(const QString& dictTableName) const
{
    // The smart pointer holds the table found for the length of the test; a name with no table
    // gives false.
    TPersaObjectPtr<TBvDictTable> table(TBvDictTable::GetTableByName(dictTableName, Connector()));
    return table && ContainsDictTable(table.get());
}

bool TBvDictAutoView::CanContainTable(TBvDictTable* dictTable) const
{
    if (!dictTable || !dictTable->GetPrimaryKey())
        return false;
    // The first table of a view only needs a primary key, since there is nothing yet to compare it
    // with.
    const QList<TBvDictTable*> current = tables();
    if (current.isEmpty())
        return true;
    const QStringList key = keyNames(dictTable);
    const QStringList leading = keyNames(current.first());
    if (key.size() != leading.size())
        return false;
    // Key fields are compared as a set, so their order in the index does not matter: (K1, K2)
    // matches (k2, k1). The sizes were compared first, so that a key that is merely part of the
    // other is refused.
    for (const QString& name : key) {
        bool found = false;
        for (const QString& other : leading)
            found = found || SameText(name, other);
        if (!found)
            return false;
    }
    // Only non-key fields are compared, as the key fields are meant to coincide. The view selects
    // its columns without aliases, so two tables with a field X would give it two columns X, and
    // :new.X could not tell them apart. A table already in the view clashes with itself as soon as
    // it has a non-key field.
    const QStringList fields = items(fieldList(dictTable, QString(), false, false, QStringLiteral(",")));
    for (const TBvDictTable* table : current)
        for (const QString& other : items(fieldList(table, QString(), false, false, QStringLiteral(","))))
            for (const QString& name : fields)
                if (SameText(name, other))
                    return false;
    return true;
}

void TBvDictAutoView::AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                         TPersaObject* object)
{
    // By the time this runs the list has already changed, so an exception from the generation
    // comes too late to refuse the table. That is why adding and inserting try the texts
    // beforehand.
    TBvPersaObject::AfterContentChange(container, changeType, index, object);
    if (container == _DictTables)
        UpdateSQL();
}

// ---- Generation --------------------------------------------------------------------------------------------

TBvDictAutoView::TTexts TBvDictAutoView::makeTexts(const QList<TBvDictTable*>& joined, const QString& name) const
{
    TTexts texts;
    // With nothing to join or no name the four texts stay empty, and storing them clears whatever
    // the memos held before.
    if (joined.size() < 2 || name.isEmpty())
        return texts;
    // Every name that goes into the SQL.
    CheckAsBvError([&] { CheckViewName(name); });
    // Names are put into the SQL as they are, without quotes, so each one has to pass before any
    // text is built.
    auto checkName = [&](const QString& sqlName) {
        if (!IsValidDictName(sqlName))
            RaiseBvErrorFmt(BvDictAutoViewMessages::ERR_NOME_NON_ACCETTATO(),
                            {sqlName, name});
    };
    for (const TBvDictTable* table : joined) {
        checkName(table->TabLgName());
        for (int i = 0; i < table->DictFieldCount(); ++i)
            if (const TBvDictField* field = table->GeTBvDictFields(i))
                checkName(field->FldLgName());
        // The key names are read from the index and not from the field list, so they are checked
        // on their own.
        for (const QString& key : keyNames(table))
            checkName(key);
    }

    // The view.
    QString keyText = keySelect(joined);
    // Key fields are left out here because the key text already selects them once, from the first
    // table.
    QStringList selected;
    for (const TBvDictTable* table : joined)
        selected << fieldList(table, Indent, false, true, QStringLiteral(", "));
    const QString fields = selected.join(QStringLiteral(", ") + CRLF);
    if (!fields.isEmpty())
        keyText += QLatin1Char(',');
    // For A with fields K, X and B with fields K, Y, key K in both, the view V selects A.K, A.X,
    // B.Y from A, B where (A.K = B.K). A row shows up only if its key is present in each of the
    // tables.
    texts.View = Format(QStringLiteral("CREATE OR REPLACE VIEW %s \r\nAS\r\nSELECT \r\n    %s\r\n%s\r\nFROM \r\n    "
                                       "%s\r\nWHERE \r\n    %s\r\n"),
                        {name, keyText, fields, tableList(joined, QStringLiteral(", ")), joinCondition(joined)});

    // The update trigger; a table of key fields alone has nothing to set.
    QStringList updates;
    for (const TBvDictTable* table : joined) {
        // The skip also keeps the count check below from failing: such a table would give no
        // columns but one value, the bare ":new." prefix, and 0 against 1 raises.
        if (nonKeyFieldCount(table) == 0)
            continue;
        // Columns and values come from the same fields in the same order, so they pair by
        // position: A.X with :new.X gives "A.X = :new.X". Different counts would shift the pairs,
        // so they stop the generation.
        const QStringList columns = items(fieldList(table, Indent, false, true, QStringLiteral(", ")));
        const QStringList values = items(fieldList(table, QStringLiteral("    :new."), false, false, QStringLiteral(", ")));
        if (columns.size() != values.size())
            throw Exception(BvDictAutoViewMessages::ERR_UPDATE_TRIGGER() +
                            name);
        QStringList assignments;
        for (int i = 0; i < columns.size(); ++i)
            assignments << Indent + columns.at(i) + QStringLiteral(" = ") + values.at(i);
        updates << Format(QStringLiteral("  UPDATE %s \r\n  SET\r\n%s\r\n  WHERE\r\n%s;\r\n"),
                          {table->TabLgName(), assignments.join(QStringLiteral(", ") + CRLF),
                           keyCondition(table, QStringLiteral(":new."))});
    }
    // A block needs one statement: with nothing to set, the trigger does nothing.
    const QString updateBody = updates.isEmpty() ? QStringLiteral("  NULL;\r\n") : updates.join(CRLF);
    texts.Update = Format(QStringLiteral("CREATE OR REPLACE TRIGGER %s_UPDATE \r\nINSTEAD OF UPDATE ON %s \r\n"
                                         "REFERENCING NEW AS NEW OLD AS OLD \r\n \r\nBEGIN \r\n%s\r\nEND %s_UPDATE; \r\n"),
                          {name, name, updateBody, name});

    // The delete trigger, from the last table to the first.
    QStringList deletes;
    // The reverse of the insert order: if rows of later tables refer to the first table, they are
    // gone before its own row is deleted. The key is read from :old, since Oracle leaves :new null
    // in a delete.
    for (int t = joined.size() - 1; t >= 0; --t)
        deletes << Format(QStringLiteral("  DELETE FROM %s \r\n  WHERE\r\n%s;\r\n"),
                          {joined.at(t)->TabLgName(), keyCondition(joined.at(t), QStringLiteral(":old."))});
    texts.Delete = Format(QStringLiteral("CREATE OR REPLACE TRIGGER %s_DELETE \r\nINSTEAD OF DELETE ON %s \r\n"
                                         "REFERENCING NEW AS NEW OLD AS OLD \r\n \r\nBEGIN \r\n%s\r\nEND %s_DELETE; \r\n"),
                          {name, name, deletes.join(CRLF), name});

    // The insert trigger.
    QStringList inserts;
    // Here the key fields are included: the view shows the key once, but each table needs its own
    // copy, taken from the same :new values. The columns and the values must list the same fields
    // in the same order.
    for (const TBvDictTable* table : joined)
        inserts << Format(QStringLiteral("  INSERT INTO %s (\r\n%s\r\n  ) VALUES (\r\n%s\r\n  ); \r\n"),
                          {table->TabLgName(), fieldList(table, Indent, true, true, QStringLiteral(", ")),
                           fieldList(table, QStringLiteral("    :new."), true, false, QStringLiteral(", "))});
    // ORA-00001 is Oracle's unique constraint violation; the trigger turns it into an application
    // error, whose number must lie between -20000 and -20999. One handler serves all the inserts,
    // so the message names the joined tables together, as in "Duplicate KEY on A/B", and not the
    // one that failed.
    texts.Insert = Format(
        QStringLiteral("CREATE OR REPLACE TRIGGER %s_INSERT \r\nINSTEAD OF INSERT ON %s \r\nREFERENCING NEW AS NEW OLD "
                       "AS OLD \r\n \r\nDECLARE \r\nduplicate_info EXCEPTION; \r\nPRAGMA EXCEPTION_INIT "
                       "(duplicate_info, -00001); \r\n \r\nBEGIN \r\n%s\r\n\r\n  EXCEPTION\r\n  WHEN duplicate_info "
                       "THEN \r\n      RAISE_APPLICATION_ERROR (\r\n      num=> -20107,\r\n      msg=> 'Duplicate KEY "
                       "on %s');\r\nEND %s_INSERT; \r\n"),
        {name, name, inserts.join(CRLF), tableList(joined, QStringLiteral("/")), name});
    return texts;
}

// Takes finished texts only, so a failed generation never leaves some memos new and others old.
void TBvDictAutoView::store(const TTexts& texts)
{
    _AvOracleView->SetValue(texts.View);
    _AvOracleTriggerUpdate->SetValue(texts.Update);
    _AvOracleTriggerDelete->SetValue(texts.Delete);
    _AvOracleTriggerInsert->SetValue(texts.Insert);
}

void TBvDictAutoView::UpdateSQL()
{
    store(makeTexts(tables(), AvLgName()));
}

void TBvDictAutoView::UpdateView()
{
    // The four texts are made and one is kept, so an error in a trigger's text also stops the view
    // from being refreshed. The three trigger methods below work the same way.
    _AvOracleView->SetValue(makeTexts(tables(), AvLgName()).View);
}

void TBvDictAutoView::UpdateTriggerInsert()
{
    _AvOracleTriggerInsert->SetValue(makeTexts(tables(), AvLgName()).Insert);
}

void TBvDictAutoView::UpdateTriggerUpdate()
{
    _AvOracleTriggerUpdate->SetValue(makeTexts(tables(), AvLgName()).Update);
}

void TBvDictAutoView::UpdateTriggerDelete()
{
    _AvOracleTriggerDelete->SetValue(makeTexts(tables(), AvLgName()).Delete);
}

// ---- Help numbers ------------------------------------------------------------------------------------------

int TBvDictAutoView::GetLastIDHelp(TPersaConnector* connector)
{
    // Zero is the answer when no view has a positive number, and CalcIdHelp takes it as the sign
    // to begin the series.
    int last = 0;
    ForEachBvObject(connector, QStringLiteral("TBvDictAutoView"), [&](TPersaObject* object) {
        if (const auto* view = dynamic_cast<TBvDictAutoView*>(object))
            last = qMax(last, view->Id_Help());
        return true;
    });
    return last;
}

void TBvDictAutoView::CalcIdHelp()
{
    // A number already given is kept, so calling this again changes nothing.
    if (Id_Help() != 0 || SkipDictChecks)
        return;
    const int last = GetLastIDHelp(Connector());
    // One more than the highest in use, so gaps are not filled: with 999400001 and 999400007 taken
    // the next is 999400008. With none taken it is FirstIdHelp.
    SetId_Help(last != 0 ? last + 1 : FirstIdHelp);
}
