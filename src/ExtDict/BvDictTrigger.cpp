/*
 * Keeps the definition of a database trigger owned by a dictionary table or view, with its SQL for
 * four dialects held inline or in external files. The one-letter or one-digit id of the trigger
 * type steers nearly everything: the predicates compare it, and CalcTrgValues derives the name and
 * history settings from it. Setters normalise and check a value before storing it, and most
 * failures surface as raised errors. On store, BeforeStore moves inline SQL into the files named
 * for it, after which the Get...Content methods read it back from there.
 */
#include "BvDictTrigger.h"

#include "BvDictTable.h"
#include "BvDictView.h"
#include "CodePage1252.h"
#include "FileUtils.h"
#include "Format.h"
#include "Reflection.h"
#include "Strings.h"
#include "PzMultiLanguage.h"

namespace BvDictTriggerMessages {

// The first %s takes the trigger name and the second the file path, in the order
// WriteExternalFiles passes them, so both language texts must keep two placeholders in that order.
QString ERR_TESTO_NON_CP1252()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictTrigger"), QStringLiteral("ERR_TESTO_NON_CP1252"),
                               QStringLiteral("Il testo del trigger %s contiene caratteri che il file \"%s\" (Windows-1252) non può contenere."),
                               QStringLiteral("The text of trigger %s holds characters that the file \"%s\" (Windows-1252) cannot hold."));
}

} // namespace BvDictTriggerMessages


using namespace DictGlobal;

// The function-local static is built on the first call and shared from then on. Fields and
// properties are registered under string names, so renaming a member here does not rename its
// registered key.
const TClassInfo& TBvDictTriggerType::ClassInfo()
{
    using C = TBvDictTriggerType;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictTriggerType")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Descriz", &C::_Descriz)
                                     .Property("Descriz", &C::Descriz, &C::SetDescriz));
    return info;
}

// The static_cast is unchecked: it relies on the base Retrieve returning an object of the class
// described by the ClassInfo() passed to it.
TBvDictTriggerType* TBvDictTriggerType::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictTriggerType*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// The type reference is registered as the field _TrgAuto only, with no matching property, while
// the other fields also have one. A new persistent member needs its Field entry here, plus a
// Property entry if it is to be reached through its getter and setter.
const TClassInfo& TBvDictTrigger::ClassInfo()
{
    using C = TBvDictTrigger;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictTrigger")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_TrgLgTab", &C::_TrgLgTab)
                                     .Field("_TrgName", &C::_TrgName)
                                     .Field("_TrgDesc", &C::_TrgDesc)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_TrgAuto", &C::_TrgAuto)
                                     .Field("_TrgStLgTab", &C::_TrgStLgTab)
                                     .Field("_TrgStFld", &C::_TrgStFld)
                                     .Field("_TrgMsSql", &C::_TrgMsSql)
                                     .Field("_TrgOracle", &C::_TrgOracle)
                                     .Field("_TrgDb2", &C::_TrgDb2)
                                     .Field("_TrgIb", &C::_TrgIb)
                                     .Field("_TrgCustomSql", &C::_TrgCustomSql)
                                     .Field("_TrgUserNot", &C::_TrgUserNot)
                                     .Field("_TrgOracleFileName", &C::_TrgOracleFileName)
                                     .Field("_TrgMsSqlFileName", &C::_TrgMsSqlFileName)
                                     .Field("_TrgIBFileName", &C::_TrgIBFileName)
                                     .Field("_TrgDB2FileName", &C::_TrgDB2FileName)
                                     .Field("_TrgStCond", &C::_TrgStCond)
                                     .Property("TrgLgTab", &C::TrgLgTab, &C::SetTrgLgTab)
                                     .Property("TrgName", &C::TrgName, &C::SetTrgName)
                                     .Property("TrgDesc", &C::TrgDesc, &C::SetTrgDesc)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("TrgStLgTab", &C::TrgStLgTab, &C::SetTrgStLgTab)
                                     .Property("TrgStFld", &C::TrgStFld, &C::SetTrgStFld)
                                     .Property("TrgMsSql", &C::TrgMsSql, &C::SetTrgMsSql)
                                     .Property("TrgOracle", &C::TrgOracle, &C::SetTrgOracle)
                                     .Property("TrgDb2", &C::TrgDb2, &C::SetTrgDb2)
                                     .Property("TrgIb", &C::TrgIb, &C::SetTrgIb)
                                     .Property("TrgCustomSql", &C::TrgCustomSql, &C::SetTrgCustomSql)
                                     .Property("TrgUserNot", &C::TrgUserNot, &C::SetTrgUserNot)
                                     .Property("TrgOracleFileName", &C::TrgOracleFileName, &C::SetTrgOracleFileName)
                                     .Property("TrgMsSqlFileName", &C::TrgMsSqlFileName, &C::SetTrgMsSqlFileName)
                                     .Property("TrgIBFileName", &C::TrgIBFileName, &C::SetTrgIBFileName)
                                     .Property("TrgDB2FileName", &C::TrgDB2FileName, &C::SetTrgDB2FileName)
                                     .Property("TrgStCond", &C::TrgStCond, &C::SetTrgStCond));
    return info;
}

TBvDictTrigger* TBvDictTrigger::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictTrigger*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// Returns null both when no reference is set and when the reference yields no object, so callers
// must test the result. An object of another class raises an invalid cast error, which is what
// makes the final static_cast valid.
TBvDictTriggerType* TBvDictTrigger::TrgAuto() const
{
    if (!_TrgAuto->HasReference())
        return nullptr;
    TPersaObject* object = _TrgAuto->Value();
    if (object && !dynamic_cast<TBvDictTriggerType*>(object))
        RaiseInvalidCast(*object, TBvDictTriggerType::ClassInfo());
    return static_cast<TBvDictTriggerType*>(object);
}

// Owner() may be a table or a view; the dynamic_cast gives null for the other kind, and callers
// use that null to choose their branch.
TBvDictTable* TBvDictTrigger::OwnerTable() const
{
    return dynamic_cast<TBvDictTable*>(Owner());
}

TBvDictView* TBvDictTrigger::OwnerView() const
{
    return dynamic_cast<TBvDictView*>(Owner());
}

// The name is taken from the owner at each call and not from the _TrgLgTab field, so it follows a
// renamed owner. With neither a table nor a view as owner it is empty.
QString TBvDictTrigger::TrgLgTab() const
{
    if (const TBvDictTable* table = OwnerTable())
        return table->TabLgName();
    const TBvDictView* view = OwnerView();
    return view ? view->ViLgName() : QString();
}

// A trigger without a type gives an empty id, which matches none of the letters or digits tested
// below.
QString TBvDictTrigger::triggerTypeId() const
{
    const TBvDictTriggerType* type = TrgAuto();
    return type ? type->Id() : QString();
}

bool TBvDictTrigger::isTriggerStoricizza() const
{
    return triggerTypeId() == QLatin1String("T");
}

bool TBvDictTrigger::isTriggerAudit() const
{
    const QString id = triggerTypeId();
    return id == QLatin1String("I") || id == QLatin1String("U") || id == QLatin1String("D");
}

// The null test matters: without a type the id is empty, which differs from "F" and would
// otherwise count as automatic. Types "T", "I" and "0" give true, "F" gives false.
bool TBvDictTrigger::isTriggerAuto() const
{
    return TrgAuto() && triggerTypeId() != QLatin1String("F");
}

bool TBvDictTrigger::isTriggerInsteadOf() const
{
    const QString id = triggerTypeId();
    return id == QLatin1String("0") || id == QLatin1String("1") || id == QLatin1String("2");
}

// Only the audit ids map to an action: "I", "U" and "D". Any other id, or no type, gives an empty
// string.
QString TBvDictTrigger::GetAzioneAuditing() const
{
    const QString id = triggerTypeId();
    if (id == QLatin1String("I"))
        return QStringLiteral("INSERT");
    if (id == QLatin1String("U"))
        return QStringLiteral("UPDATE");
    if (id == QLatin1String("D"))
        return QStringLiteral("DELETE");
    return QString();
}

// Picks the SQL Server pseudo-table to read rows from. Type "U" gives UPDATE and so INSERTED, the
// new row values; type "D" gives DELETED. An empty action also falls to DELETED, so a "T" trigger
// works on the old rows.
QString TBvDictTrigger::GetTabellaTrigger() const
{
    const QString action = GetAzioneAuditing();
    return action == QLatin1String("INSERT") || action == QLatin1String("UPDATE") ? QStringLiteral("INSERTED")
                                                                                  : QStringLiteral("DELETED");
}

// Blank entries are kept, so callers must skip them as VerificaTrigger does: "COD; DES;" gives
// "COD", "DES" and "", and an empty field list gives a single empty name.
QStringList TBvDictTrigger::GetTriggerStoricoFieldNames() const
{
    QStringList names;
    for (const QString& part : TrgStFld().split(QLatin1Char(';')))
        names << Trim(part);
    return names;
}

// ---- Property rules ----------------------------------------------------------------------------------------

void TBvDictTrigger::SetTrgName(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    // Upper-casing comes before the comparison, so a name differing only in case returns early
    // without repeating the checks. Both checks run before SetValue, so a refused name leaves the
    // old one in place.
    const QString name = UpperCase(value);
    if (name == TrgName())
        return;
    CheckAsBvError([&] { CheckTableSubName(TrgLgTab(), name); });
    TBvDictTable::VerificaDuplicazioneNome(Connector(), name, this);
    _TrgName->SetValue(name);
}

// The type must be stored before CalcTrgValues runs, since that method reads it back through
// triggerTypeId().
void TBvDictTrigger::SetTrgAuto(TBvDictTriggerType* value)
{
    _TrgAuto->SetValue(value);
    CalcTrgValues();
}

// Setting the text recalculates the derived values. For a type that is neither history nor audit,
// CalcTrgValues empties the text again, so custom SQL lasts only on types "T", "I", "U" and "D".
void TBvDictTrigger::SetTrgCustomSql(const QString& value)
{
    _TrgCustomSql->SetValue(value);
    CalcTrgValues();
}

// Each name must exist in the owner table, though blank parts between semicolons are allowed.
// Without an owner table, as for a view, nothing is checked. The upper-cased text is stored whole,
// spaces included, which is why readers trim each part.
void TBvDictTrigger::SetTrgStFld(const QString& value)
{
    const QString text = UpperCase(value);
    if (const TBvDictTable* table = OwnerTable())
        for (const QString& part : text.split(QLatin1Char(';'))) {
            const QString name = Trim(part);
            if (!name.isEmpty() && !table->GetFieldByName(name))
                RaiseBvErrorFmt(CAMPO_DEL_TRIGGER_NON_ESISTE(), {name, TrgName(), table->TabLgName()});
        }
    _TrgStFld->SetValue(text);
}

// An empty name is accepted and clears the setting. Otherwise the table must already be in the
// dictionary, unless SkipDictChecks is on; the lookup passes false for createIfMissing so that it
// does not create the table it is looking for.
void TBvDictTrigger::SetTrgStLgTab(const QString& value)
{
    const QString name = UpperCase(value);
    if (!name.isEmpty() && !SkipDictChecks) {
        TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(name, false, false, Connector()));
        if (!table)
            RaiseBvErrorFmt(TABELLA_TRIGGER_STORICO_NON_ESISTE(), {name, TrgName()});
    }
    _TrgStLgTab->SetValue(name);
}

// Generates one setter per dialect. The path is stored with its macros collapsed, and contentOf
// and WriteExternalFiles expand it again before touching the disk. A trigger still without a name
// takes it from the file: "trg_ord.sql" gives TRG_ORD, because SetTrgName upper-cases and checks
// it. An existing name is never replaced.
#define TAVORIN_BV_TRIGGER_FILE_SETTER(Name)                                                                         \
    void TBvDictTrigger::Set##Name(const QString& value)                                                             \
    {                                                                                                                \
        _##Name->SetValue(value.isEmpty() ? value : CollapseFileNameMacros(value));                                  \
        if (TrgName().isEmpty() && !value.isEmpty())                                                                 \
            SetTrgName(ExtractFileNameNoExt(value));                                                                 \
    }
TAVORIN_BV_TRIGGER_FILE_SETTER(TrgMsSqlFileName)
TAVORIN_BV_TRIGGER_FILE_SETTER(TrgOracleFileName)
TAVORIN_BV_TRIGGER_FILE_SETTER(TrgIBFileName)
TAVORIN_BV_TRIGGER_FILE_SETTER(TrgDB2FileName)
#undef TAVORIN_BV_TRIGGER_FILE_SETTER

// ---- Generated values --------------------------------------------------------------------------------------

void TBvDictTrigger::VerificaTrigger(TDBType dbType)
{
    if (const TBvDictTable* table = OwnerTable())
        for (const QString& name : GetTriggerStoricoFieldNames())
            if (!name.isEmpty() && !table->GetFieldByName(name))
                RaiseBvErrorFmt(CAMPO_DEL_TRIGGER_NON_ESISTE(), {name, TrgName(), table->TabLgName()});
    if (isTriggerStoricizza() && !TrgStLgTab().isEmpty())
        checkHistoryTable(dbType);
}

// Unlike VerificaTrigger, this check honours SkipDictChecks, needs a table as owner and always
// compares the SQL Server structure.
void TBvDictTrigger::CheckTriggerStorico()
{
    if (!SkipDictChecks && isTriggerStoricizza() && OwnerTable() && !TrgStLgTab().isEmpty())
        checkHistoryTable(TDBType::TDbMSSQL);
}

void TBvDictTrigger::checkHistoryTable(TDBType dbType)
{
    TPersaObjectPtr<TBvDictTable> history(TBvDictTable::Retrieve(TrgStLgTab(), false, false, Connector()));
    if (!history)
        RaiseBvErrorFmt(TABELLA_TRIGGER_STORICO_NON_ESISTE(), {TrgStLgTab(), TrgName()});
    // The owner's fields come from the table object when there is one, otherwise by name through
    // TrgLgTab(). Both lists are filled for the same dialect so that the comparison is like for
    // like.
    TBvDictFieldDefList own;
    if (const TBvDictTable* table = OwnerTable())
        table->FillCampiTabella(dbType, own, false);
    else
        TBvDictTable::GetCampiTabella(dbType, TrgLgTab(), own, false, Connector());
    TBvDictFieldDefList copied;
    history->FillCampiTabella(dbType, copied, false);
    QString differences;
    if (!TBvDictTable::CheckStruttureIdentiche(own, copied, differences, false))
        // Formatted first: a "%" among the differences stays as it is.
        RaiseBvError(Format(ERR_STORICO_DISALLINEATO(), {TrgName(), TrgStLgTab(), TrgLgTab()}) +
                     QStringLiteral("\r\n") + differences);
}

// Recomputes what follows from the type. History and audit triggers get a name derived from the
// owner table, replacing any name set by hand; audit triggers also get BVAUDIT as target table.
// Other types keep their name but lose the history table, fields, condition and custom SQL.
void TBvDictTrigger::CalcTrgValues()
{
    if (isTriggerStoricizza()) {
        SetTrgName(GetHistoryTableName(TrgLgTab()));
    } else if (isTriggerAudit()) {
        // The audit table is checked first: a refused trigger keeps its name.
        const QString auditTable = QStringLiteral("BVAUDIT");
        if (!SkipDictChecks) {
            TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(auditTable, false, false, Connector()));
            if (!table)
                RaiseBvErrorFmt(TABELLA_TRIGGER_STORICO_NON_ESISTE(), {auditTable, TrgName()});
        }
        SetTrgName(GetAuditObjectName(TrgLgTab(), GetAzioneAuditing()));
        SetTrgStLgTab(auditTable);
    } else {
        SetTrgStLgTab(QString());
        SetTrgStFld(QString());
        SetTrgStCond(QString());
        // The test ends a recursion: SetTrgCustomSql calls CalcTrgValues again. With text "X" the
        // inner call finds it already empty and stops; without the test the two methods would call
        // each other endlessly.
        if (!TrgCustomSql().isEmpty())
            SetTrgCustomSql(QString());
    }
}

void TBvDictTrigger::CalcIdHelp(int trgNum)
{
    const TBvDictTable* table = OwnerTable();
    const TBvDictView* view = OwnerView();
    if (SkipDictChecks || (!table && !view))
        return;
    // The owner's help number is offset by 9900 plus the trigger number: owner 120000 with trigger
    // 3 gives 129903. An owner without a number gives 0, so no id is made up from the offset
    // alone.
    const int ownerHelp = table ? table->Id_help() : view->Id_Help();
    _Id_Help->SetValue(ownerHelp != 0 ? ownerHelp + trgNum + 9900 : 0);
}

void TBvDictTrigger::AggiornaTrigger(bool)
{
    SetId_Help(0);
}

// ---- SQL per dialect ---------------------------------------------------------------------------------------

namespace {

// A file name takes precedence over inline text, even when both are set. A named file that does
// not exist raises an error instead of falling back to the inline text.
QString contentOf(const QString& fileName, const QString& inlineText)
{
    if (fileName.isEmpty())
        return inlineText;
    const QString expanded = ExpandFileNameMacros(fileName);
    if (!FileExists(expanded))
        throw EInOutError(Format(FILE_NOT_FOUND(), {expanded}));
    return LoadTextFile(expanded, true);
}

} // namespace

QString TBvDictTrigger::GetMsSqlContent() const
{
    return contentOf(TrgMsSqlFileName(), TrgMsSql());
}

QString TBvDictTrigger::GetOracleContent() const
{
    return contentOf(TrgOracleFileName(), TrgOracle());
}

QString TBvDictTrigger::GetDb2Content() const
{
    return contentOf(TrgDB2FileName(), TrgDb2());
}

QString TBvDictTrigger::GetIbContent() const
{
    return contentOf(TrgIBFileName(), TrgIb());
}

// One file name in any dialect is enough; the other dialects may still hold their SQL inline.
bool TBvDictTrigger::GetIsExternal() const
{
    return !TrgMsSqlFileName().isEmpty() || !TrgOracleFileName().isEmpty() || !TrgDB2FileName().isEmpty() ||
           !TrgIBFileName().isEmpty();
}

// ---- Store -------------------------------------------------------------------------------------------------

void TBvDictTrigger::ClearComments()
{
    QString cleaned;
    if (CleanCommentText(TrgDesc(), cleaned, false, QStringLiteral("\\par")))
        SetTrgDesc(cleaned);
}

void TBvDictTrigger::BeforeStore()
{
    // The files are written last, and an error there leaves BeforeStore as an exception.
    TBvPersaObject::BeforeStore();
    ClearComments();
    WriteExternalFiles();
}

void TBvDictTrigger::WriteExternalFiles()
{
    // Pairs each file name field with its inline text so that both loops treat the dialects alike.
    // The pointers refer to the trigger's own fields, so clearing Inline below changes the trigger
    // itself.
    struct TDialect
    {
        TPersaString* FileName;
        TPersaMemo* Inline;
    };
    const TDialect dialects[] = {{_TrgMsSqlFileName, _TrgMsSql},
                                 {_TrgOracleFileName, _TrgOracle},
                                 {_TrgDB2FileName, _TrgDb2},
                                 {_TrgIBFileName, _TrgIb}};
    // Every file is checked before any is written.
    for (const TDialect& d : dialects) {
        // Both parts are needed. Without a file name the SQL stays inline; without inline text
        // there is nothing new to write, and the existing file must not be emptied.
        if (d.FileName->GetValue().isEmpty() || d.Inline->GetValue().isEmpty())
            continue;
        const QString file = ExpandFileNameMacros(d.FileName->GetValue());
        CheckWritableDictPath(file, Connector(), TrgName());
        // The file is saved as Windows-1252, so text that cannot be encoded is refused here,
        // before any file has changed. An arrow such as U+2192 is refused, while accented Italian
        // letters pass.
        if (!IsCp1252Encodable(d.Inline->GetValue()))
            throw EInOutError(Format(BvDictTriggerMessages::ERR_TESTO_NON_CP1252(),
                                     {TrgName(), file}));
    }
    for (const TDialect& d : dialects) {
        if (d.FileName->GetValue().isEmpty() || d.Inline->GetValue().isEmpty())
            continue;
        const QString file = ExpandFileNameMacros(d.FileName->GetValue());
        // A file named but missing is created with the text.
        const QString current = FileExists(file) ? LoadTextFile(file, true) : QString();
        // A file that already holds the same text is not rewritten.
        if (!FileExists(file) || current != d.Inline->GetValue()) {
            try {
                SaveBytesToFile(file, EncodeCp1252(d.Inline->GetValue()));
            } catch (const Exception& e) {
                // Rethrown with the path added, so the message tells which of the files failed.
                throw EInOutError(Format(QStringLiteral("%s (%s)"), {e.Message(), file}));
            }
        }
        // From here the file is the only holder of the SQL, and a later store finds no inline text
        // and leaves the file alone. Clearing after the save means that a failed save keeps the
        // inline text.
        d.Inline->SetValue(QString());
    }
}

QString TBvDictTrigger::GetCaption() const
{
    // The separator is present even when the description is empty: "TRG_ORD|".
    return TrgName() + QLatin1Char('|') + TrgDesc();
}
