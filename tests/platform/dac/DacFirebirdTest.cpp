/*
 * Exercises the data access layer against an embedded Firebird engine, with a new database for
 * each test. Statements travel either straight through the connection or through the queries,
 * tables and metadata queries attached to it, and what one route wrote is often read back by
 * another, so a data set's own buffers cannot vouch for themselves. FConnection is already open
 * when a test body starts; a second attachment comes from MakeConnection. Where the number of
 * statements matters, the connection's counters are reset just before the calls being measured.
 */
#include "DacTestSupport.h"
#include "Exceptions.h"
#include "FDCatalog.h"
#include "FDDataSet.h"
#include "Fields.h"

#include <QFileInfo>

namespace {

// Scaled by 10000 this is 12345678901234567, an odd number above 2^53, so a detour through a
// double would change the last digit.
const QString kDecimal = QStringLiteral("1234567890123.4567");
const QString kText = QStringLiteral("Ελληνικά, русский, 日本語 – ünïcödé");

// GetData takes no length, so the buffer must be large enough by itself: NUMERIC(18,4) needs at
// most 18 digits, a sign and a point. Zeroing it keeps the text terminated.
QString decimalText(TField* f)
{
    char buffer[64] = {};
    f->GetData(buffer);
    return QString::fromLatin1(buffer);
}

} // namespace

// The fixture's first open has already created the folder and the file. Row 7 is the witness for
// the second open: had that made the database anew, KEEP would be gone and the select would throw.
TEST_F(DacFirebirdTest, CreateDatabaseMakesTheFileAndItsFolderOnce)
{
    EXPECT_TRUE(QFileInfo::exists(FPath));
    Exec(QStringLiteral("CREATE TABLE KEEP (ID INTEGER)"));
    Exec(QStringLiteral("INSERT INTO KEEP VALUES (7)"));
    FConnection->Close();
    auto again = MakeConnection();
    again->Open(); // the file exists: opened as it is
    const TFDResultSet rs = again->Execute(QStringLiteral("SELECT ID FROM KEEP"), {});
    ASSERT_EQ(rs.Rows.size(), 1u);
    EXPECT_EQ(rs.Rows[0][0].Value.ToInteger(), 7);
}

TEST_F(DacFirebirdTest, AMissingDatabaseWithoutCreateDatabaseIsAConnectError)
{
    TFDConnection c;
    // Built by hand because MakeConnection would add CreateDatabase=Yes; without that setting a
    // failed open must leave no file behind.
    c.Params().AddStrings(QStringList{"DriverID=FB", "Database=" + FDir.filePath("none/x.fdb")});
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath("none/x.fdb")));
}

// Row 1 and row 2 go in through parameters, a query reads them back, then a table with cached
// updates changes row 1 and adds row 3. The final select bypasses the data sets and shows what the
// engine stored.
TEST_F(DacFirebirdTest, ExactDecimalsAndTextBlobsTravelUnchanged)
{
    Exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(18,4), NOTE BLOB SUB_TYPE 1, "
                        "NAME VARCHAR(40), D DATE, TS TIMESTAMP, BIG BIGINT)"));
    // Parameters.
    TFDQuery ins;
    ins.SetConnection(FConnection.get());
    ins.SQL().SetText(QStringLiteral("INSERT INTO T (ID, AMOUNT, NOTE, NAME, BIG) VALUES (:ID, :AMOUNT, :NOTE, :NAME, :BIG)"));
    // Assigning the SQL text is enough to build the parameter list from its :names, before any
    // value is set.
    ASSERT_EQ(ins.Params().Count(), 5);
    ins.ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
    // The value is handed over as text, so the declared type is what marks it as an exact decimal
    // rather than a string.
    ins.ParamByName(QStringLiteral("AMOUNT"))->SetDataType(TFieldType::ftFMTBcd);
    ins.ParamByName(QStringLiteral("AMOUNT"))->SetValue(Variant(kDecimal));
    ins.ParamByName(QStringLiteral("NOTE"))->SetDataType(TFieldType::ftMemo);
    ins.ParamByName(QStringLiteral("NOTE"))->SetValue(Variant(kText));
    ins.ParamByName(QStringLiteral("NAME"))->SetAsString(kText.left(20));
    // 2^53 + 1, the first whole number a double cannot hold; passing through one would give
    // 9007199254740992.
    ins.ParamByName(QStringLiteral("BIG"))->SetAsLargeInt(INT64_C(9007199254740993));
    EXPECT_EQ(ins.ExecSQL(), 1);
    ins.ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
    // A Currency counts ten-thousandths, so the raw value -12345678901234567 stands for
    // -1234567890123.4567, the text expected further down.
    ins.ParamByName(QStringLiteral("AMOUNT"))->SetAsCurrency(Currency::FromRaw(INT64_C(-12345678901234567)));
    EXPECT_EQ(ins.ExecSQL(), 1);

    // Queries.
    TFDQuery q;
    q.SetConnection(FConnection.get());
    q.SQL().SetText(QStringLiteral("SELECT * FROM T WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    TField* amount = q.FieldByName(QStringLiteral("AMOUNT"));
    EXPECT_EQ(amount->DataType(), TFieldType::ftFMTBcd);
    EXPECT_EQ(q.FieldDefs().Find(QStringLiteral("AMOUNT"))->Precision(), 18);
    EXPECT_EQ(q.FieldDefs().Find(QStringLiteral("AMOUNT"))->Size(), 4);
    EXPECT_EQ(decimalText(amount), kDecimal);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOTE"))->AsString(), kText);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), kText.left(20));
    EXPECT_EQ(q.FieldByName(QStringLiteral("BIG"))->DataType(), TFieldType::ftLargeint);
    EXPECT_EQ(q.FieldByName(QStringLiteral("BIG"))->AsLargeInt(), INT64_C(9007199254740993));
    // The query is closed before its parameter changes, so the next Open runs the select again for
    // ID 2.
    q.Close();
    q.ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
    q.Open();
    EXPECT_EQ(decimalText(q.FieldByName(QStringLiteral("AMOUNT"))), QStringLiteral("-1234567890123.4567"));
    q.Close();

    // Cached updates through a table: edit one row, insert one, apply.
    TFDTable t;
    t.SetConnection(FConnection.get());
    t.SetTableName(QStringLiteral("T"));
    t.SetCachedUpdates(true);
    t.Open();
    // The table promises no row order, so the row is found by key; the assertion stops the test
    // before a wrong row could be edited.
    ASSERT_TRUE(t.Locate(QStringLiteral("ID"), Variant(1), {}));
    t.Edit();
    t.FieldByName(QStringLiteral("AMOUNT"))->SetAsString(QStringLiteral("987654321098.7654"));
    t.FieldByName(QStringLiteral("NOTE"))->SetAsString(kText + kText);
    t.Post();
    t.Append();
    t.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    t.FieldByName(QStringLiteral("AMOUNT"))->SetAsString(kDecimal);
    t.FieldByName(QStringLiteral("NOTE"))->SetAsString(kText);
    t.Post();
    // One edit and one insert are waiting in the cache. The server still counts two rows below,
    // which shows that Post sent nothing.
    EXPECT_EQ(t.PendingUpdateCount(), 2);
    // Reset after Open, so that catalog reads made while opening the table do not count towards
    // the figure checked after ApplyUpdates.
    FConnection->ResetStatementCounts();
    EXPECT_EQ(FConnection->Execute(QStringLiteral("SELECT COUNT(*) FROM T"), {}).Rows[0][0].Value.ToInteger(), 2);
    // The argument is the number of errors tolerated and the result the number met, so zero here
    // means both changes were stored.
    EXPECT_EQ(t.ApplyUpdates(0), 0);
    EXPECT_EQ(t.PendingUpdateCount(), 0);
    EXPECT_EQ(FConnection->StatementCount(TFDStatementKind::skCatalog), 2); // the primary key, read once
    // Ordering by ID fixes the indexes used below: row 0 is the edited record and row 2 the
    // appended one.
    const TFDResultSet rs = FConnection->Execute(QStringLiteral("SELECT ID, AMOUNT, NOTE FROM T ORDER BY ID"), {});
    ASSERT_EQ(rs.Rows.size(), 3u);
    EXPECT_EQ(rs.Rows[0][1].Value.ToString(), QStringLiteral("987654321098.7654"));
    EXPECT_EQ(rs.Rows[0][2].Value.ToString(), kText + kText);
    EXPECT_EQ(rs.Rows[2][1].Value.ToString(), kDecimal);
    EXPECT_EQ(rs.Rows[2][2].Value.ToString(), kText);
}

TEST_F(DacFirebirdTest, ApplyUpdatesReportsFailuresThroughTheErrorEvent)
{
    Exec(QStringLiteral("CREATE TABLE U (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    Exec(QStringLiteral("INSERT INTO U VALUES (1, 'a')"));
    TFDQuery q;
    q.SetConnection(FConnection.get());
    q.SetCachedUpdates(true);
    q.SQL().SetText(QStringLiteral("SELECT * FROM U"));
    QStringList messages;
    // The handler sees each failed row. Choosing eaSkip leaves that row pending and lets the
    // remaining ones be applied.
    q.OnExecuteError = [&](TDataSet*, EDatabaseError& e, TFDErrorAction& action) {
        messages << e.Message();
        action = TFDErrorAction::eaSkip;
    };
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("ID"))->SetAsInteger(1); // duplicate key
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("dup"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    q.Post();
    // With -1 the number of errors is not limited: the duplicate ID 1 fails and is counted, and ID
    // 2 is still inserted after it.
    EXPECT_EQ(q.ApplyUpdates(-1), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)) << messages[0].toStdString();
    // Only the refused row stays in the cache. The table holds the original row 1 and the new row
    // 2, hence a count of two.
    EXPECT_EQ(q.PendingUpdateCount(), 1);
    EXPECT_EQ(FConnection->Execute(QStringLiteral("SELECT COUNT(*) FROM U"), {}).Rows[0][0].Value.ToInteger(), 2);
}

TEST_F(DacFirebirdTest, WithoutCachedUpdatesAPostGoesToTheServerAtOnce)
{
    // Firebird folds unquoted names to upper case but keeps quoted ones as written. The update
    // generated for this column must therefore quote its name, or the engine would look for MIXED.
    Exec(QStringLiteral("CREATE TABLE W (ID INTEGER NOT NULL PRIMARY KEY, \"Mixed\" VARCHAR(10))"));
    Exec(QStringLiteral("INSERT INTO W VALUES (1, 'a')"));
    TFDTable t;
    t.SetConnection(FConnection.get());
    t.SetTableName(QStringLiteral("W"));
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("Mixed"))->SetAsString(QStringLiteral("b"));
    t.Post();
    t.Append();
    t.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    // The key is already taken, and since nothing is cached the engine's refusal surfaces from
    // Post itself.
    EXPECT_THROW(t.Post(), EDatabaseError);
    // The refused row is still being inserted, so it is dropped before the cursor moves to the
    // stored one.
    t.Cancel();
    t.First();
    // Deletes the only stored row at once; a count of zero also proves that the refused insert
    // left nothing behind.
    t.Delete();
    EXPECT_EQ(FConnection->Execute(QStringLiteral("SELECT COUNT(*) FROM W"), {}).Rows[0][0].Value.ToInteger(), 0);
}

TEST_F(DacFirebirdTest, TransactionsAndRowsAffected)
{
    Exec(QStringLiteral("CREATE TABLE R (ID INTEGER)"));
    // RDB$RELATIONS is a system table with more than three rows in any database, so ROWS 3 gives
    // an exact affected count without preparing data.
    EXPECT_EQ(FConnection->ExecSQL(QStringLiteral("INSERT INTO R SELECT RDB$RELATION_ID FROM RDB$RELATIONS ROWS 3")), 3);
    FConnection->StartTransaction();
    EXPECT_TRUE(FConnection->InTransaction());
    // The delete reports three rows inside the transaction, and the count after the rollback must
    // be three again.
    EXPECT_EQ(FConnection->ExecSQL(QStringLiteral("DELETE FROM R")), 3);
    FConnection->Rollback();
    EXPECT_FALSE(FConnection->InTransaction());
    EXPECT_EQ(FConnection->Execute(QStringLiteral("SELECT COUNT(*) FROM R"), {}).Rows[0][0].Value.ToInteger(), 3);
    // Turns the exception into a value that can be checked outside the handler. If nothing is
    // thrown, the result does not name the table and the expectation fails.
    const QString m = [&] {
        try {
            FConnection->ExecSQL(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    }();
    EXPECT_TRUE(m.contains(QStringLiteral("NO_SUCH_TABLE"))) << m.toStdString();
    // No transaction was started by the caller, so a failed statement must not leave one open
    // either.
    EXPECT_FALSE(FConnection->InTransaction());
}

// Checks the separate listings of columns, indexes and index fields first, then reads the whole
// schema in one snapshot and compares it, table by table, with those same listings.
TEST_F(DacFirebirdTest, CatalogListingsAndTheSchemaSnapshotAgree)
{
    Exec(QStringLiteral("CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, CODE VARCHAR(60) DEFAULT 'X' NOT NULL, "
                        "AMOUNT NUMERIC(18,4), NOTE BLOB SUB_TYPE 1, CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID))"));
    Exec(QStringLiteral("CREATE UNIQUE INDEX UX_CODE ON CUSTOMERS (CODE, ID)"));
    Exec(QStringLiteral("CREATE DESC INDEX IX_AMOUNT ON CUSTOMERS (AMOUNT)"));
    // Firebird backs a foreign key with an index named after the constraint. That index exists
    // here so the end of the test can show that the snapshot leaves it out.
    Exec(QStringLiteral("CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER INTEGER, "
                        "CONSTRAINT FK_ORD_CUST FOREIGN KEY (CUSTOMER) REFERENCES CUSTOMERS (ID))"));
    FConnection->ResetStatementCounts();

    TFDMetaInfoQuery fields;
    fields.SetConnection(FConnection.get());
    fields.SetMetaInfoKind(TFDPhysMetaInfoKind::mkTableFields);
    fields.SetObjectName(QStringLiteral("CUSTOMERS"));
    fields.Open();
    ASSERT_EQ(fields.RecordCount(), 4);
    // One catalog statement serves all four columns, rather than one for each column.
    EXPECT_EQ(FConnection->StatementCount(TFDStatementKind::skCatalog), 1);
    fields.Locate(QStringLiteral("COLUMN_NAME"), Variant(QStringLiteral("CODE")), {});
    // Positions count from 1, so CODE, the second column declared, is at 2.
    EXPECT_EQ(fields.FieldByName(QStringLiteral("COLUMN_POSITION"))->AsInteger(), 2);
    EXPECT_EQ(fields.FieldByName(QStringLiteral("COLUMN_DATATYPE"))->AsInteger(), int(TFieldType::ftString));
    EXPECT_EQ(fields.FieldByName(QStringLiteral("COLUMN_LENGTH"))->AsInteger(), 60);
    EXPECT_EQ(fields.FieldByName(QStringLiteral("IS_REQUIRED"))->AsInteger(), 1);
    // The listing gives the whole clause, including the word DEFAULT, and not just the value.
    EXPECT_EQ(fields.FieldByName(QStringLiteral("DEFAULT_VALUE"))->AsString(), QStringLiteral("DEFAULT 'X'"));
    fields.Locate(QStringLiteral("COLUMN_NAME"), Variant(QStringLiteral("AMOUNT")), {});
    EXPECT_EQ(fields.FieldByName(QStringLiteral("COLUMN_DATATYPE"))->AsInteger(), int(TFieldType::ftFMTBcd));
    EXPECT_EQ(fields.FieldByName(QStringLiteral("COLUMN_PRECISION"))->AsInteger(), 18);
    EXPECT_EQ(fields.FieldByName(QStringLiteral("COLUMN_SCALE"))->AsInteger(), 4);

    TFDMetaInfoQuery indexes;
    indexes.SetConnection(FConnection.get());
    indexes.SetMetaInfoKind(TFDPhysMetaInfoKind::mkIndexes);
    indexes.SetObjectName(QStringLiteral("CUSTOMERS"));
    indexes.Open();
    QStringList seen;
    for (indexes.First(); !indexes.Eof(); indexes.Next())
        seen << indexes.FieldByName(QStringLiteral("INDEX_NAME"))->AsString() + u'=' +
                    indexes.FieldByName(QStringLiteral("INDEX_TYPE"))->AsString();
    // The type is 0 for a plain index, 1 for a unique one and 2 for the primary key. The lists are
    // compared in order, so the listing must also come sorted by name.
    EXPECT_EQ(seen, (QStringList{"IX_AMOUNT=0", "PK_CUSTOMERS=2", "UX_CODE=1"}));

    TFDMetaInfoQuery cols;
    cols.SetConnection(FConnection.get());
    cols.SetMetaInfoKind(TFDPhysMetaInfoKind::mkIndexFields);
    cols.SetObjectName(QStringLiteral("UX_CODE"));
    // For index fields the object is the index, and its table goes in the base object name.
    cols.SetBaseObjectName(QStringLiteral("CUSTOMERS"));
    cols.Open();
    ASSERT_EQ(cols.RecordCount(), 2);
    // Columns come in index order, CODE before ID, although the table declares ID first.
    EXPECT_EQ(cols.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString(), QStringLiteral("CODE"));
    cols.Next();
    EXPECT_EQ(cols.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString(), QStringLiteral("ID"));
    EXPECT_EQ(cols.FieldByName(QStringLiteral("COLUMN_POSITION"))->AsInteger(), 2);

    // A name holding a quote is bound, not spliced into the text.
    TFDMetaInfoQuery odd;
    odd.SetConnection(FConnection.get());
    odd.SetMetaInfoKind(TFDPhysMetaInfoKind::mkTableFields);
    // Pasted between quotes, this text would end the literal after X and make the condition true
    // for every row. Bound as a value it is just a name that no table has, so nothing is found.
    odd.SetObjectName(QStringLiteral("X' OR '1'='1"));
    odd.Open();
    EXPECT_EQ(odd.RecordCount(), 0);

    FConnection->ResetStatementCounts();
    const TFDSchemaSnapshot snap = FDReadSchemaSnapshot(*FConnection, QString());
    // Four catalog statements cover both tables together, and none may be counted under another
    // kind.
    EXPECT_EQ(FConnection->StatementCount(TFDStatementKind::skCatalog), 4);
    EXPECT_EQ(FConnection->StatementCount(TFDStatementKind::skOther), 0);
    // The snapshot's rows of one table equal that table's own listing.
    for (const QString& table : {QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS")}) {
        // Each listing kind is paired with a pointer to its part of the snapshot, which avoids
        // copying the result sets.
        for (auto [kind, whole] : {std::pair{TFDPhysMetaInfoKind::mkTableFields, &snap.Columns},
                                   std::pair{TFDPhysMetaInfoKind::mkIndexes, &snap.Indexes}}) {
            const TFDResultSet one = FDReadMetaInfo(*FConnection, kind, table, {}, {});
            const int tcol = FDColumnIndex(*whole, QStringLiteral("TABLE_NAME"));
            std::vector<QStringList> a, b;
            // Makes rows comparable as text. Nulls get a marker of their own, so a null and an
            // empty text do not pass as equal.
            auto rowText = [](const std::vector<TFDValue>& row) {
                QStringList l;
                for (std::size_t i = 1; i < row.size(); ++i) // RECNO differs
                    l << (row[i].IsNull() ? QStringLiteral("<null>") : row[i].Value.ToString());
                return l;
            };
            for (const auto& row : whole->Rows)
                if (row[std::size_t(tcol)].Value.ToString() == table)
                    a.push_back(rowText(row));
            for (const auto& row : one.Rows)
                b.push_back(rowText(row));
            EXPECT_EQ(a, b) << table.toStdString() << " " << EnumName(kind).toStdString();
            // Two empty lists would also be equal, so this makes sure the comparison had rows to
            // look at.
            EXPECT_FALSE(a.empty());
        }
    }
    const int icol = FDColumnIndex(snap.Indexes, QStringLiteral("INDEX_NAME"));
    for (const auto& row : snap.Indexes.Rows)
        EXPECT_NE(row[std::size_t(icol)].Value.ToString(), QStringLiteral("FK_ORD_CUST"));
}

TEST_F(DacFirebirdTest, ReusedStatementsGiveWayToDDL)
{
    Exec(QStringLiteral("CREATE TABLE C (A INTEGER)"));
    Exec(QStringLiteral("INSERT INTO C VALUES (1)"));
    const QString select = QStringLiteral("SELECT * FROM C");
    // Running the same text several times gives the connection the chance to keep a prepared
    // statement, which the DROP below must not be blocked by.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FConnection->Execute(select, {}).Rows.size(), 1u);
    Exec(QStringLiteral("DROP TABLE C")); // no prepared statement keeps the table in use
    Exec(QStringLiteral("CREATE TABLE C (B VARCHAR(5), D INTEGER)"));
    // The text is unchanged but the table is not. A statement kept from before would still
    // describe the single column A, while a fresh one reports B and D.
    const TFDResultSet rs = FConnection->Execute(select, {});
    ASSERT_EQ(rs.Columns.size(), 2);
    EXPECT_EQ(rs.Columns[0].Name, QStringLiteral("B"));
    EXPECT_TRUE(rs.Rows.empty());
}

TEST_F(DacFirebirdTest, ADataSetForgetsADestroyedConnection)
{
    auto other = MakeConnection();
    TFDQuery q;
    q.SetConnection(other.get());
    q.SQL().SetText(QStringLiteral("SELECT 1 AS ONE FROM RDB$DATABASE"));
    FConnection->Close(); // one process, one embedded attachment at a time is enough here
    // Nobody opened this connection by hand; opening the query does it.
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ONE"))->AsInteger(), 1);
    // The connection goes away while the query is still open. The query must drop its pointer,
    // still close without trouble, and refuse to open again.
    other.reset();
    EXPECT_EQ(q.Connection(), nullptr);
    q.Close();
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_F(DacFirebirdTest, DatesAndTimesKeepTheirFractions)
{
    Exec(QStringLiteral("CREATE TABLE D (D DATE, T TIME, TS TIMESTAMP)"));
    Exec(QStringLiteral("INSERT INTO D VALUES ('1899-12-30', '13:45:12.3456', '2024-02-29 23:59:59.9990')"));
    TFDQuery q;
    q.SetConnection(FConnection.get());
    q.SQL().SetText(QStringLiteral("SELECT * FROM D"));
    q.Open();
    // 30 December 1899 is day zero of a TDateTime, so the date reads as exactly 0.0.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("D"))->AsDateTime(), 0.0);
    // 12.3456 seconds round to 12.346, which makes 49512.346 seconds of the day, or about 0.57306.
    const double t = (13 * 3600 + 45 * 60 + 12.346) / 86400.0; // the time field keeps milliseconds
    // A tolerance of 1e-9 day is about 0.09 milliseconds, tight enough to notice a single lost
    // millisecond.
    EXPECT_NEAR(q.FieldByName(QStringLiteral("T"))->AsDateTime(), t, 1e-9);
    const double ts = 45351 + (86399.999) / 86400.0; // 29 February 2024 is day 45351
    EXPECT_NEAR(q.FieldByName(QStringLiteral("TS"))->AsDateTime(), ts, 1e-9);

    // Bound back, the engine sees the same values.
    TFDQuery ins;
    ins.SetConnection(FConnection.get());
    ins.SQL().SetText(QStringLiteral("INSERT INTO D VALUES (:D, :T, :TS)"));
    ins.ParamByName(QStringLiteral("D"))->SetAsDate(q.FieldByName(QStringLiteral("D"))->AsDateTime());
    ins.ParamByName(QStringLiteral("T"))->SetAsTime(t);
    ins.ParamByName(QStringLiteral("TS"))->SetAsDateTime(ts);
    ins.ExecSQL();
    // The engine itself turns the values into text, so the check does not depend on the client's
    // date conversion. Row 1 is the bound one, and its time ends in .3460 because the rounded
    // value was sent.
    const TFDResultSet rs = FConnection->Execute(
        QStringLiteral("SELECT CAST(D AS VARCHAR(30)), CAST(T AS VARCHAR(30)), CAST(TS AS VARCHAR(30)) FROM D"), {});
    ASSERT_EQ(rs.Rows.size(), 2u);
    EXPECT_EQ(rs.Rows[1][0].Value.ToString(), QStringLiteral("1899-12-30"));
    EXPECT_EQ(rs.Rows[1][1].Value.ToString(), QStringLiteral("13:45:12.3460"));
    EXPECT_EQ(rs.Rows[1][2].Value.ToString(), QStringLiteral("2024-02-29 23:59:59.9990"));
}

// Another attachment inserts a row between two counts of one transaction. The snapshot round
// counts 0 and 0; the read committed round starts at 1 and then sees 2.
TEST_F(DacFirebirdTest, TheIsolationLevelDecidesWhatATransactionSees)
{
    Exec(QStringLiteral("CREATE TABLE I (ID INTEGER)"));
    auto other = MakeConnection();
    other->Open();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM I");
    for (auto [level, seesNewRows] : {std::pair{TFDTxIsolation::xiSnapshot, false},
                                      std::pair{TFDTxIsolation::xiReadCommitted, true}}) {
        // Set before StartTransaction, because a transaction keeps the isolation it was started
        // with.
        FConnection->TxOptions().Isolation = level;
        FConnection->StartTransaction();
        const int before = FConnection->Execute(count, {}).Rows[0][0].Value.ToInteger();
        other->ExecSQL(QStringLiteral("INSERT INTO I VALUES (1)"));
        const int after = FConnection->Execute(count, {}).Rows[0][0].Value.ToInteger();
        FConnection->Commit();
        EXPECT_EQ(after, seesNewRows ? before + 1 : before) << EnumName(level).toStdString();
    }
}

TEST_F(DacFirebirdTest, ATextTooLongForAParameterIsAnErrorNotATruncation)
{
    Exec(QStringLiteral("CREATE TABLE L (S VARCHAR(8000), M BLOB SUB_TYPE 1)"));
    TFDValue longText{TFieldType::ftString, Variant(QString(40000, u'x')), {}};
    // 40000 characters cannot fit VARCHAR(8000), and the call must fail rather than store a
    // shortened text.
    EXPECT_THROW(FConnection->Execute(QStringLiteral("INSERT INTO L (S) VALUES (?)"), {longText}), EDatabaseError);
    // In UTF-8 each of these characters takes two bytes, so the memo is 80000 bytes, more than the
    // 65535 a single blob segment can carry.
    TFDValue memo{TFieldType::ftMemo, Variant(QString(40000, u'é')), {}};
    FConnection->Execute(QStringLiteral("INSERT INTO L (M) VALUES (?)"), {memo});
    const TFDResultSet rs = FConnection->Execute(QStringLiteral("SELECT M FROM L"), {});
    ASSERT_EQ(rs.Rows.size(), 1u);
    EXPECT_EQ(rs.Rows[0][0].Value.ToString(), QString(40000, u'é'));
}
