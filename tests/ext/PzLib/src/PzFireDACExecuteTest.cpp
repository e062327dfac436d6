/*
 * Runs the Firebird texts on a live database and reads the system tables afterwards to see what
 * each one did. The run flag of the builders is true here; where it is false, the text is only
 * fetched to compare it with a message. The builders without such a flag go through
 * ExecuteSQLStatement. It is one long test on the table T_ORDERS, and its steps depend on their
 * order: keys and triggers are dropped again before rows are copied.
 */
#include "PzFireDACSupport.h"

#include "FieldDefs.h"
#include "Format.h"
#include "IndexDefs.h"
#include "PzCommonMessages.h"
#include "PzFDMetadata.h"

namespace {

// Appends a definition and then sets its precision, which Add is not given.
void addDef(TFieldDefs& defs, const char* name, TFieldType type, int size, bool required, int precision = 0)
{
    defs.Add(QString::fromUtf8(name), type, size, required);
    defs.Items(defs.Count() - 1)->SetPrecision(precision);
}

} // namespace

class PzFireDACExecute : public PzFireDACDatabase
{
protected:
    // Column name -> "type length scale required default" as the catalog keeps it.
    QMap<QString, QString> Columns(const QString& table)
    {
        // Keyed by the name as stored, so a quoted column such as Descr keeps its small letters. A
        // table that does not exist gives an empty map.
        QMap<QString, QString> map;
        // Firebird stores the scale as a negative number, hence the minus sign. Length and
        // required flag are null where they do not apply and are read as 0. The default is the
        // source text with its keyword, in the case in which it was written.
        const TFDResultSet rs = FConnection->Execute(
            QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                           "-F.RDB$FIELD_SCALE, COALESCE(RF.RDB$NULL_FLAG, 0), RF.RDB$DEFAULT_SOURCE "
                           "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "WHERE RF.RDB$RELATION_NAME = ?"),
            {TFDValue{TFieldType::ftString, Variant(table), {}}});
        for (const auto& row : rs.Rows)
            map[row[0].Value.ToString()] = QStringLiteral("%1 %2 %3 %4 %5")
                                               .arg(row[1].Value.ToString(), row[2].Value.ToString(),
                                                    row[3].Value.ToString(), row[4].Value.ToString(),
                                                    row[5].IsNull() ? QStringLiteral("-") : row[5].Value.ToString());
        return map;
    }
    // An empty or non-numeric result also gives 0.
    int Count(const QString& sql) { return Scalar(sql).toInt(); }
};

TEST_F(PzFireDACExecute, EveryFirebirdTextRunsAndTheCatalogShowsItsEffect)
{
    TPzFDConnection* con = FConnection.get();
    TFieldDefs target(nullptr);
    addDef(target, "ID", TFieldType::ftInteger, 0, true);
    addDef(target, "CODE", TFieldType::ftString, 30, true);
    addDef(target, "Descr", TFieldType::ftString, 40, false);
    addDef(target, "AMOUNT", TFieldType::ftCurrency, 0, false);
    addDef(target, "NOTE", TFieldType::ftMemo, 0, false);
    addDef(target, "STAMP", TFieldType::ftDateTime, 0, false);
    addDef(target, "FLAG", TFieldType::ftBoolean, 0, true);
    addDef(target, "NEWCOL", TFieldType::ftInteger, 0, false);
    TStringList defaults;
    // By position, as the columns above: "1" goes to the required FLAG and the copy expression
    // "=0" to NEWCOL.
    defaults.AddStrings(QStringList{"", "'X'", "", "0", "", "CURRENT_TIMESTAMP", "1", "=0"});

    CreateTableSQL(con, "T_ORDERS", "", target, false, &defaults, true);
    // A snapshot; the checks after later changes call Columns again.
    auto cols = Columns(QStringLiteral("T_ORDERS"));
    EXPECT_EQ(cols.size(), 8);
    EXPECT_EQ(cols[QStringLiteral("ID")], QStringLiteral("8 0 0 1 -"));
    // Read as type 37 for a string column, 30 characters, no decimals, required, and the default
    // with its keyword.
    EXPECT_EQ(cols[QStringLiteral("CODE")], QStringLiteral("37 30 0 1 DEFAULT 'X'"));
    EXPECT_EQ(cols[QStringLiteral("Descr")], QStringLiteral("37 40 0 0 -"));
    // The currency column is stored as a whole number with 4 decimals: type 16, no character
    // length, scale 4, not required.
    EXPECT_EQ(cols[QStringLiteral("AMOUNT")], QStringLiteral("16 0 4 0 DEFAULT 0"));
    EXPECT_EQ(cols[QStringLiteral("FLAG")], QStringLiteral("7 0 0 1 DEFAULT 1"));
    EXPECT_EQ(cols[QStringLiteral("NEWCOL")], QStringLiteral("8 0 0 0 -")); // "=0" is never a DEFAULT clause
    // The table already exists, so the second run fails. The message must hold the whole
    // statement, which the same call with the run flag false supplies.
    const QString again = ExceptionMessage([&] { CreateTableSQL(con, "T_ORDERS", "", target, false, nullptr, true); });
    EXPECT_TRUE(again.contains(CreateTableSQL(con, "T_ORDERS", "", target, false, nullptr, false))) << again.toStdString();

    // Indexes.
    TIndexDefs indexes(nullptr);
    indexes.Add("PK_T_ORDERS", "ID", TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique});
    indexes.Add("UX_CODE", "CODE;Descr", TIndexOptions{TIndexOption::ixUnique, TIndexOption::ixDescending});
    indexes.Add("IX_STAMP", "STAMP", TIndexOptions{});
    for (int i = 0; i < indexes.Count(); ++i)
        CreateIndexSQL(con, "T_ORDERS", *indexes.Items(i), true);
    TIndexDefs read(nullptr);
    ReadIndexDefs(con, QString(), QStringLiteral("T_ORDERS"), read, true);
    // Stops the test if an index is missing, since the lines below use the result of FindIndex at
    // once.
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.FindIndex(QStringLiteral("UX_CODE"))->Fields(), QStringLiteral("CODE;Descr"));
    EXPECT_TRUE(read.FindIndex(QStringLiteral("UX_CODE"))->Options() ==
                (TIndexOptions{TIndexOption::ixUnique, TIndexOption::ixDescending}));
    EXPECT_TRUE(read.FindIndex(QStringLiteral("PK_T_ORDERS"))->Options().Contains(TIndexOption::ixPrimary));
    // Item 2 is IX_STAMP; the primary key and UX_CODE must be left.
    DropIndexSQL(con, "T_ORDERS", *indexes.Items(2), true);
    ReadIndexDefs(con, QString(), QStringLiteral("T_ORDERS"), read, true);
    EXPECT_EQ(read.Count(), 2);

    // A foreign key over a lower-case column.
    TFieldDefs customers(nullptr);
    addDef(customers, "ID", TFieldType::ftInteger, 0, true);
    // Required, unlike the column in T_ORDERS, because a primary key column must not be null.
    addDef(customers, "Descr", TFieldType::ftString, 40, true);
    CreateTableSQL(con, "T_CUSTOMERS", "", customers, false, nullptr, true);
    TIndexDef pk(nullptr);
    pk.SetName(QStringLiteral("PK_T_CUSTOMERS"));
    pk.SetFields(QStringLiteral("ID;Descr"));
    pk.SetOptions(TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique});
    // A foreign key needs a primary or unique key over the referenced columns, so this one must
    // exist before the next call.
    CreateIndexSQL(con, "T_CUSTOMERS", pk, true);
    // C is the update rule and N the delete rule, which the catalog shows as CASCADE/NO ACTION.
    AddForeignKeySQL(con, "T_CUSTOMERS", "T_ORDERS", "ID;Descr", "ID;Descr", "FK_ORD_CUST", "C", "N", true, true);
    const QString fkCount = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'FK_ORD_CUST'");
    EXPECT_EQ(Count(fkCount), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT TRIM(RDB$UPDATE_RULE) || '/' || TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS "
                                    "WHERE RDB$CONSTRAINT_NAME = 'FK_ORD_CUST'")),
              QStringLiteral("CASCADE/NO ACTION"));
    DropForeignKeySQL(con, "T_ORDERS", "FK_ORD_CUST", true);
    EXPECT_EQ(Count(fkCount), 0);
    // Without the check of existing rows (a clause Firebird does not take).
    AddForeignKeySQL(con, "T_CUSTOMERS", "T_ORDERS", "ID;Descr", "ID;Descr", "FK_ORD_CUST", "N", "N", false, true);
    EXPECT_EQ(Count(fkCount), 1);
    // The key must be gone before the copy below. T_CUSTOMERS is empty, so the copied row with ID
    // 7 would be refused.
    DropForeignKeySQL(con, "T_ORDERS", "FK_ORD_CUST", true);

    // Trigger, procedure, view.
    CreateTriggerSQL(con, "TR_ORDERS_BI", "T_ORDERS",
                     "ACTIVE BEFORE INSERT POSITION 0\r\nAS\r\nBEGIN\r\n  NEW.CODE = UPPER(NEW.CODE);\r\nEND", true);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TR_ORDERS_BI'")), 1);
    // SUSPEND hands out a row, which is what lets the SELECT below read from the procedure.
    CreateProcedureSQL(con, "SP_ONE", "RETURNS (N INTEGER)\r\nAS\r\nBEGIN\r\n  N = 1;\r\n  SUSPEND;\r\nEND", true);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT N FROM SP_ONE")), QStringLiteral("1"));
    CreateViewSQL(con, "CREATE VIEW V_ORDERS AS SELECT ID, CODE FROM T_ORDERS", true);
    // The catalog keeps tables and views in one list; only a view has a compiled definition in
    // this column.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'V_ORDERS' "
                                   "AND RDB$VIEW_BLR IS NOT NULL")), 1);
    DropViewSQL(con, "V_ORDERS", true);
    DropProcedureSQL(con, "SP_ONE", true);
    // Dropped before the copy too: with this trigger in place, abc would arrive as ABC.
    DropTriggerSQL(con, "TR_ORDERS_BI", true);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TR_ORDERS_BI'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_ONE'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'V_ORDERS'")), 0);

    // Defaults.
    SetDefaultSQL(con, "NEWCOL", "T_ORDERS", "5", "", true);
    EXPECT_EQ(Columns(QStringLiteral("T_ORDERS"))[QStringLiteral("NEWCOL")], QStringLiteral("8 0 0 0 DEFAULT 5"));
    // The column must look just as it did before the default was set.
    DropDefaultSQL(con, "NEWCOL", "T_ORDERS", "", true);
    EXPECT_EQ(Columns(QStringLiteral("T_ORDERS"))[QStringLiteral("NEWCOL")], QStringLiteral("8 0 0 0 -"));
    SetDefaultSQL(con, "Descr", "T_ORDERS", "'d'", "", true);
    EXPECT_EQ(Columns(QStringLiteral("T_ORDERS"))[QStringLiteral("Descr")], QStringLiteral("37 40 0 0 DEFAULT 'd'"));

    // Copy from a table with fewer and longer columns.
    TFieldDefs source(nullptr);
    // Three of the eight target columns; the rest have to come from the defaults.
    addDef(source, "ID", TFieldType::ftInteger, 0, true);
    addDef(source, "CODE", TFieldType::ftString, 40, true);
    addDef(source, "Descr", TFieldType::ftString, 40, false);
    CreateTableSQL(con, "T_OLD", "", source, false, nullptr, true);
    Exec(QStringLiteral("INSERT INTO T_OLD VALUES (7, 'abc', 'Seven')"));
    CopyDataSQL(con, "T_OLD", "T_ORDERS", source, target, &defaults, true);
    // FLAG 1 and AMOUNT 0 come from their defaults and NEWCOL 0 from "=0". AMOUNT prints four
    // decimals because of its scale. The blank after set is right: the two literals of the CASE
    // give a fixed length of 4. A null in one of the joined columns would make the whole text
    // null.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ID || ' ' || CODE || ' ' || \"Descr\" || ' ' || FLAG || ' ' || NEWCOL || ' ' || "
                                    "AMOUNT || ' ' || CASE WHEN STAMP IS NULL THEN 'none' ELSE 'set' END FROM T_ORDERS")),
              QStringLiteral("7 abc Seven 1 0 0.0000 set "));
    EXPECT_EQ(GetTableRecordCount(con, QStringLiteral("T_ORDERS")), 1);
    EXPECT_FALSE(IsTableEmpty(con, QStringLiteral("T_ORDERS")));

    // Column evolution, each text through the statement builder.
    const TSQLType fb = TSQLType::TSQLFirebird;
    TFieldDefs evo(nullptr);
    addDef(evo, "EXTRA", TFieldType::ftString, 10, true);
    QString defaultClause, nullness;
    // Fills the default clause and the nullness that the next statement is put together from.
    const QString type = ColumnDefinitionSQL(fb, evo.Items(0), QStringLiteral("'a'"), true, defaultClause, nullness);
    ExecuteSQLStatement(con, AddColumnSQL(fb, "T_ORDERS", "EXTRA", type, defaultClause, nullness), true);
    // EXTRA is a required field, yet the catalog shows 0 after adding it. The column comes in as
    // nullable, gets its values, and is made NOT NULL only then, so existing rows do not stand in
    // the way.
    EXPECT_EQ(Columns(QStringLiteral("T_ORDERS"))[QStringLiteral("EXTRA")], QStringLiteral("37 10 0 0 default 'a'"));
    ExecuteSQLStatement(con, RenameColumnSQL(fb, "T_ORDERS", "EXTRA", "EXTRA2"), true);
    // Gives the existing row a value, so that no null is left when the column becomes NOT NULL.
    ExecuteSQLStatement(con, UpdateColumnSQL("T_ORDERS", "EXTRA2", "'z'"), true);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT EXTRA2 FROM T_ORDERS")), QStringLiteral("z"));
    ExecuteSQLStatement(con, SetNotNullSQL(fb, "T_ORDERS", "EXTRA2", evo.Items(0)), true);
    // The default has survived the renaming, and the required flag is now 1.
    EXPECT_EQ(Columns(QStringLiteral("T_ORDERS"))[QStringLiteral("EXTRA2")], QStringLiteral("37 10 0 1 default 'a'"));
    // The new type is taken from the definition, so the size is changed there first.
    evo.Items(0)->SetSize(20);
    ExecuteSQLStatement(con, AlterColumnTypeSQL(fb, "T_ORDERS", "EXTRA2", evo.Items(0)), true);
    EXPECT_TRUE(Columns(QStringLiteral("T_ORDERS"))[QStringLiteral("EXTRA2")].startsWith(QStringLiteral("37 20 ")));
    // Firebird gets no text from this builder; the change to NOT NULL went through SetNotNullSQL
    // above.
    EXPECT_TRUE(AlterNullabilitySQL(fb, "T_ORDERS", "EXTRA2", evo.Items(0)).isEmpty());
    ExecuteSQLStatement(con, DropColumnSQL(fb, "T_ORDERS", "EXTRA2"), true);
    EXPECT_FALSE(Columns(QStringLiteral("T_ORDERS")).contains(QStringLiteral("EXTRA2")));

    // Emptying and dropping.
    DeleteTableDataSQL(con, "T_ORDERS", true);
    EXPECT_TRUE(IsTableEmpty(con, QStringLiteral("T_ORDERS")));
    DropTableSQL(con, "T_OLD", true);
    EXPECT_TRUE(Columns(QStringLiteral("T_OLD")).isEmpty());
    // The table is already gone, so this drop must fail and report it.
    const QString m = ExceptionMessage([&] { DropTableSQL(con, "T_OLD", true); });
    // Only the first 20 characters are compared, because the parts filled with empty texts here
    // hold details of the error in the real message.
    EXPECT_TRUE(m.startsWith(Format(PzCommonMessages::ERR_DELETE_TABLE(), {QStringLiteral("T_OLD"), QString(), QString()}).left(20)))
        << m.toStdString();
    // The statement stands at the end of the message, so a user can see what was run.
    EXPECT_TRUE(m.endsWith(QStringLiteral("DROP TABLE T_OLD"))) << m.toStdString();
}
