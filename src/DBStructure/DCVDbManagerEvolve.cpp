// Evolving the columns of a table in place with ALTER TABLE statements.

#include "DCVDbManagerFireDAC.h"

#include "DCVDbManagerFireDACMessages.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "Format.h"
#include "PzStrUtils.h"

using namespace DCVDbManagerFireDACMessages;

namespace {

// Out-of-range indexes and a null list give an empty string, so the defaults lists may be shorter
// than the field lists and a missing entry reads as "no default".
QString at(const TStrings* list, int index)
{
    return list && index >= 0 && index < list->Count() ? list->Strings(index) : QString();
}

// Identifiers cannot be bound as parameters, so they are checked before they go into statement
// text. The error names the table if the table name fails and the column otherwise; the statement
// label tells which command was being built.
void checkNames(const QString& tableName, const QString& columnName, const QString& statement)
{
    if (!IsPlainSQLName(tableName, true) || !IsPlainSQLName(columnName))
        throw EDatabaseError(Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(),
                                    {IsPlainSQLName(tableName, true) ? columnName : tableName, statement}));
}

// Firebird's statement that lets a column take NULL again.
QString dropNotNullSQL(const QString& tableName, const QString& columnName)
{
    checkNames(tableName, columnName, QStringLiteral("DROP NOT NULL"));
    return Format(QStringLiteral("ALTER TABLE %s ALTER %s DROP not null"),
                  {QuoteIfNeeded(tableName, u'"'), QuoteIfNeeded(columnName, u'"')});
}

} // namespace

// Works in two passes over SetDefaultSQL: false only builds the text, true also executes it. The
// text is returned either way so that the caller can script it. A database error in the second
// pass is logged as a plain message and does not stop the caller; an error while building the text
// does propagate.
QString TdmCVDBManagerFireDAC::SetFieldDefault(const QString& fieldName, const QString& tableName,
                                               const QString& defaultValue)
{
    const QString sql = SetDefaultSQL(SQLMetaData, fieldName, tableName, defaultValue, QString(), false);
    if (FExecuteDefaults && !sql.isEmpty()) {
        try {
            SetDefaultSQL(SQLMetaData, fieldName, tableName, defaultValue, QString(), true);
        } catch (const EDatabaseError& e) {
            AppendMsg(e.Message());
        }
    }
    return sql;
}

// Same two passes as SetFieldDefault, except that a database error in the executing pass is
// dropped without a log entry, so the caller goes on as if there had been no default to remove.
QString TdmCVDBManagerFireDAC::DropFieldDefault(const QString& fieldName, const QString& tableName)
{
    const QString sql = DropDefaultSQL(SQLMetaData, fieldName, tableName, QString(), false);
    if (FExecuteDefaults && !sql.isEmpty()) {
        try {
            DropDefaultSQL(SQLMetaData, fieldName, tableName, QString(), true);
        } catch (const EDatabaseError&) {
        }
    }
    return sql;
}

// Brings the table to the dictionary's shape in a fixed order: renames, additions, removals,
// changes. Renames write the new names into dbFields, so the later passes find those columns by
// name and neither add nor drop them. Entry i of each defaults list belongs to field i of its
// field list.
void TdmCVDBManagerFireDAC::EvolveFieldDefinitions(const QString& tableName, TFieldDefs* dbFields,
                                                   TFieldDefs* dictFields, const TStrings* dictDefaults,
                                                   const TStrings* dbDefaults, bool executeImmediate)
{
    if (!dbFields || !dictFields)
        throw Exception(ERR_EVOLVE_DEFINITIONS_MISSING());
    const TSQLType dialect = SQLType();
    const bool mssql = dialect == TSQLType::TSQLMsSQL;
    // Yields false when the dialect has no statement for the change; RunBuilder has then logged a
    // warning already.
    auto run = [&](const QString& kind, const QString& object, const QString& sql) {
        return RunStatement(kind, object, sql, executeImmediate);
    };
    auto commitPoint = [&] { CommitPoint(executeImmediate); };
    // SetFieldDefault and DropFieldDefault execute by themselves when FExecuteDefaults is set, so
    // only their text is left to record here. Passing it through run would execute it a second
    // time.
    auto scriptDefault = [&](const QString& sql) {
        if (!sql.isEmpty())
            AddScript(sql);
    };
    // SetFieldDefault and DropFieldDefault read this member instead of taking a parameter. The
    // previous value is put back after the commit and in the handler.
    const bool savedExecuteDefaults = FExecuteDefaults;
    FExecuteDefaults = executeImmediate;

    // A rename the dialect cannot state leaves the rest of the table alone:
    // adding and dropping instead would lose the column's values.
    bool renameMissing = false;
    if (executeImmediate)
        StartTransaction();
    try {
        // Renames: same column count, columns that differ only by name.
        if ((dialect == TSQLType::TSQLFirebird || dialect == TSQLType::TSQLOracle || dialect == TSQLType::TSQLDb2) &&
            dbFields->Count() == dictFields->Count()) {
            int renameCount = 0;
            // Columns are paired by position. With dictionary (ID, NAME) and database (ID, NOME),
            // the pair at position 1 is a rename if nothing but the name differs.
            for (int j = 0; j < dictFields->Count(); ++j) {
                TFieldDef* dict = dictFields->Items(j);
                TFieldDef* db = dbFields->Items(j);
                const int elsewhere = dbFields->IndexOf(dict->Name());
                // A dictionary name found at another position means the column order differs, so
                // pairing by position would match unrelated columns. With dictionary (A, B) and
                // database (B, A) the test stops at A and no rename is made.
                if (elsewhere >= 0 && elsewhere != j) {
                    renameCount = 0;
                    break;
                }
                if (dict->Name().compare(db->Name(), Qt::CaseInsensitive) != 0 && dictFields->IndexOf(db->Name()) < 0) {
                    const QString name = dict->Name();
                    // The definition borrows the database name for the comparison, so that
                    // CompareFieldDefs reports only differences other than the name. The real name
                    // must be put back before anything else reads dictFields.
                    dict->SetName(db->Name());
                    const QString difference = CompareFieldDefs(*dict, *db, j, false, false, at(dictDefaults, j),
                                                                at(dbDefaults, j));
                    dict->SetName(name);
                    if (difference.isEmpty())
                        ++renameCount;
                }
            }
            // One pair that differs by name alone is enough to enter. The loop then renames each
            // pair whose names differ, and what else differs in them is left to the changed
            // columns pass.
            if (renameCount > 0) {
                for (int j = 0; j < dictFields->Count(); ++j) {
                    TFieldDef* dict = dictFields->Items(j);
                    TFieldDef* db = dbFields->Items(j);
                    if (dict->Name().compare(db->Name(), Qt::CaseInsensitive) == 0)
                        continue;
                    if (!run(QStringLiteral("RENAME COLUMN"), tableName + u'.' + db->Name(),
                             RenameColumnSQL(dialect, tableName, db->Name(), dict->Name()))) {
                        renameMissing = true;
                        // The remaining renames are still tried; only the add, drop and change
                        // passes are switched off by the flag.
                        continue;
                    }
                    commitPoint();
                    // The database column now bears the dictionary's name; the
                    // other changes go on against it.
                    db->SetName(dict->Name());
                }
            }
        }

        // Added columns.
        for (int k = 0; !renameMissing && k < dictFields->Count(); ++k) {
            TFieldDef* f = dictFields->Items(k);
            if (dbFields->IndexOf(f->Name()) >= 0)
                continue;
            // A default beginning with "=" is a value for copied rows only.
            QString defaultText = at(dictDefaults, k);
            if (defaultText.startsWith(u'='))
                defaultText.clear();
            // The default becomes part of the statement text, so it is checked before the column
            // definition is built.
            if (!defaultText.isEmpty())
                CheckSQLDefault(defaultText, tableName, f->Name());
            QString defaultClause, nullness;
            const QString type = ColumnDefinitionSQL(dialect, f, defaultText, false, defaultClause, nullness);
            run(QStringLiteral("ADD COLUMN"), tableName + u'.' + f->Name(),
                AddColumnSQL(dialect, tableName, f->Name(), type, defaultClause, nullness));
            commitPoint();
            // On SQL Server the default is a separate statement that needs the column to exist,
            // and NOT NULL follows once the default is in place.
            if (mssql) {
                if (!defaultText.isEmpty()) {
                    scriptDefault(SetFieldDefault(f->Name(), tableName, defaultText));
                    commitPoint();
                }
                if (f->Required()) {
                    run(QStringLiteral("SET NOT NULL"), tableName + u'.' + f->Name(),
                        SetNotNullSQL(dialect, tableName, f->Name(), f));
                    commitPoint();
                }
            }
        }
        commitPoint();

        // Removed columns.
        for (int j = 0; !renameMissing && j < dbFields->Count(); ++j) {
            const QString name = dbFields->Items(j)->Name();
            if (dictFields->IndexOf(name) >= 0)
                continue;
            // SQL Server keeps a default as a constraint and refuses to drop a column that still
            // has one, so the default goes first.
            if (mssql)
                scriptDefault(DropFieldDefault(name, tableName));
            run(QStringLiteral("DROP COLUMN"), tableName + u'.' + name, DropColumnSQL(dialect, tableName, name));
            commitPoint();
        }

        // Changed columns.
        for (int j = 0; !renameMissing && j < dbFields->Count(); ++j) {
            TFieldDef* d = dbFields->Items(j);
            const int k = dictFields->IndexOf(d->Name());
            // Columns removed by the pass above are still listed in dbFields; they have no
            // dictionary entry and are skipped here.
            if (k < 0)
                continue;
            TFieldDef* t = dictFields->Items(k);
            QString dictDefault = at(dictDefaults, k);
            if (dictDefault.startsWith(u'='))
                dictDefault.clear();
            const QString dbDefault = at(dbDefaults, j);
            if (CompareFieldDefs(*t, *d, j, false, false, dictDefault, dbDefault).isEmpty())
                continue;
            const QString object = tableName + u'.' + t->Name();
            const bool requiredChanged = d->Required() != t->Required();
            if (requiredChanged) {
                if (dialect == TSQLType::TSQLFirebird) {
                    if (t->Required()) {
                        // A required column over NULL values is reported, not forced.
                        checkNames(tableName, t->Name(), QStringLiteral("SET NOT NULL"));
                        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") +
                                              QuoteIfNeeded(tableName, u'"') + QStringLiteral(" WHERE ") +
                                              QuoteIfNeeded(t->Name(), u'"') + QStringLiteral(" IS NULL");
                        int nulls = 0;
                        // When only a script is wanted and there is no connection, the NULL values
                        // cannot be counted: nulls stays 0 and the SET NOT NULL statement is
                        // written.
                        if (executeImmediate || SQLMetaData->Connected()) {
                            const TFDResultSet rs = SQLMetaData->Execute(count, {});
                            nulls = rs.Rows.empty() || rs.Rows[0].empty() ? 0 : rs.Rows[0][0].Value.ToInteger();
                        }
                        if (nulls > 0) {
                            // With 3 NULL rows, say, the column stays nullable and the warning
                            // gives the count; type and default changes of the same column still
                            // go on.
                            AppendWarningFmt(WARN_REQUIRED_OVER_NULLS(), {t->Name(), tableName, nulls});
                        } else {
                            run(QStringLiteral("SET NOT NULL"), object, SetNotNullSQL(dialect, tableName, t->Name(), t));
                            commitPoint();
                        }
                    } else {
                        run(QStringLiteral("DROP NOT NULL"), object, dropNotNullSQL(tableName, t->Name()));
                        commitPoint();
                    }
                } else {
                    run(QStringLiteral("ALTER NULLABILITY"), object,
                        AlterNullabilitySQL(dialect, tableName, t->Name(), t));
                }
            }
            // For decimal columns the size holds the scale, so precision needs its own test: going
            // from 10,2 to 12,2 leaves the size at 2 and changes only the precision.
            if (d->Size() != t->Size() || d->DataType() != t->DataType() || d->Precision() != t->Precision())
                run(QStringLiteral("ALTER COLUMN TYPE"), object, AlterColumnTypeSQL(dialect, tableName, t->Name(), t));
            if (dictDefault.compare(dbDefault, Qt::CaseInsensitive) != 0) {
                // The old default is removed before the new one is set, since SQL Server allows
                // one default constraint per column. An empty dictionary default ends with the
                // removal.
                if (!dbDefault.isEmpty())
                    scriptDefault(DropFieldDefault(t->Name(), tableName));
                if (!dictDefault.isEmpty())
                    scriptDefault(SetFieldDefault(t->Name(), tableName, dictDefault));
            }
            if (mssql && requiredChanged && !dictDefault.isEmpty()) {
                if (!dbDefault.isEmpty())
                    scriptDefault(DropFieldDefault(t->Name(), tableName));
                scriptDefault(SetFieldDefault(t->Name(), tableName, dictDefault));
            }
            // Stated even when the flag itself did not change, and after the type and default
            // statements, so that the column ends up NOT NULL whatever those did to it.
            if (mssql && t->Required()) {
                run(QStringLiteral("SET NOT NULL"), object, SetNotNullSQL(dialect, tableName, t->Name(), t));
                commitPoint();
            }
        }
        if (executeImmediate)
            Commit();
    } catch (...) {
        // Rollback undoes only the work since the last commit point; columns changed before it
        // stay changed. The table is therefore marked stale even on failure, and the exception
        // goes on to the caller.
        FExecuteDefaults = savedExecuteDefaults;
        if (executeImmediate)
            Rollback();
        MarkStale(tableName);
        throw;
    }
    FExecuteDefaults = savedExecuteDefaults;
    if (executeImmediate)
        MarkStale(tableName);
}
