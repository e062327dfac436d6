/*
 * Checks the dialect and isolation names, connection handling, catalog metadata, datasets and
 * parameter copying of the tools' database layer. Tests of pure text rules call the functions
 * directly, while those on PzFireDACDatabase create what they need with Exec, run the code under
 * test and read the outcome back with Scalar or from the filled lists. Expected failures go
 * through ExceptionMessage and are compared with the shared message texts. The definition manager
 * is shared by the whole process, so the test that uses it closes it before and after.
 */
#include "PzFireDACSupport.h"

#include "ClientDataSet.h"
#include "IndexDefs.h"
#include "PzCommonMessages.h"
#include "PzFDMetadata.h"
#include "Format.h"

#include <QFile>

// A driver name must match as a whole: "DB" and "FBX" are refused although they resemble DB2 and
// FB.
TEST(PzFireDACDialect, WholeDriverIdentifiersIgnoringCase)
{
    struct Case
    {
        const char* driver;
        // Compared with the numeric value of TSQLType, so reordering that enumeration breaks the
        // table. NexusDB is 0 and supported, yet none of the four Is functions below is true for
        // it.
        int dialect; // -1: not supported
    } cases[] = {{"FB", 1}, {"fb", 1},       {"MSSQL", 2}, {"mssql", 2},  {"Ora", 3}, {"ORA", 3},
                 {"DB2", 4}, {"NexusDB1", 0}, {"nexusdb1", 0}, {"DB", -1}, {"S", -1}, {"Nex", -1},
                 {"SQLite", -1}, {"", -1},   {"FBX", -1}};
    for (const Case& c : cases) {
        // The connection is never opened; its driver name alone decides the dialect.
        TFDConnection con;
        con.SetDriverName(QString::fromUtf8(c.driver));
        if (c.dialect < 0) {
            EXPECT_EQ(ExceptionMessage([&] { GetSQLType(&con); }),
                      Format(PzCommonMessages::ERR_DRIVER_NOT_SUPPORTED(), {QString::fromUtf8(c.driver)}))
                << c.driver;
            // An unknown driver makes the question itself fail instead of answering false.
            EXPECT_THROW(IsFirebird(&con), EDatabaseError);
        } else {
            EXPECT_EQ(int(GetSQLType(&con)), c.dialect) << c.driver;
            EXPECT_EQ(IsFirebird(&con), c.dialect == 1);
            EXPECT_EQ(IsMSSQL(&con), c.dialect == 2);
            EXPECT_EQ(IsOracle(&con), c.dialect == 3);
            EXPECT_EQ(IsDb2(&con), c.dialect == 4);
        }
    }
}

TEST(PzFireDACDialect, IsolationByWholeNameInBothSpellings)
{
    struct Case
    {
        const char* text;
        TFDTxIsolation level;
        // False when the level is just the fallback. Empty text gives the same level as
        // "Whatever", but counts as known.
        bool known;
    } cases[] = {
        {"", TFDTxIsolation::xiReadCommitted, true},
        {"ReadCommitted", TFDTxIsolation::xiReadCommitted, true},
        {"xiReadCommitted", TFDTxIsolation::xiReadCommitted, true},
        {"Snapshot", TFDTxIsolation::xiSnapshot, true},
        {"xiRepeatableRead", TFDTxIsolation::xiRepeatableRead, true},
        {"DirtyRead", TFDTxIsolation::xiDirtyRead, true},
        {"Serializable", TFDTxIsolation::xiSerializible, true},
        {"xiSerializible", TFDTxIsolation::xiSerializible, true},
        {"SERIALIZIBLE", TFDTxIsolation::xiSerializible, true},
        {"Unspecified", TFDTxIsolation::xiUnspecified, true},
        {"Read", TFDTxIsolation::xiReadCommitted, false},
        {"Whatever", TFDTxIsolation::xiReadCommitted, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the function does
        // not write it.
        bool known = !c.known;
        EXPECT_EQ(StrToTxIsolation(QString::fromUtf8(c.text), &known), c.level) << c.text;
        EXPECT_EQ(known, c.known) << c.text;
    }
}

TEST(PzFireDACDialect, WarningsNameTheAliasNeverTheSecret)
{
    TStringList params;
    params.AddStrings(QStringList{"DriverID=MSSQL", "Password=hunter2", "ODBCAdvanced=TrustServerCertificate=yes",
                                  "Isolation=Sometimes"});
    // Four parameters give three warnings. Each must name the connection, in quotes, because the
    // reader sees the line apart from its definition.
    const QStringList lines = ConnectionDefWarnings(QStringLiteral("Prod"), params);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& l : lines) {
        EXPECT_TRUE(l.contains(QStringLiteral("\"Prod\""))) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("hunter2")));
    }
    // A definition with only a driver and a database gives no warning.
    TStringList clean;
    clean.AddStrings(QStringList{"DriverID=FB", "Database=/x.fdb"});
    EXPECT_TRUE(ConnectionDefWarnings(QStringLiteral("Dev"), clean).isEmpty());
}

TEST(PzFireDACConnection, ConnectFailuresAreOneMessageWithoutThePassword)
{
    QTemporaryDir dir;
    TPzFDConnection c;
    // Without CreateDatabase the missing file makes Open fail.
    c.Params().AddStrings(QStringList{"DriverID=FB", "Database=" + dir.filePath("missing.fdb"), "Password=s3cr3t!"});
    const QString m = ExceptionMessage([&] { c.Open(); });
    // Formatting with an empty argument leaves the fixed start of the message. The size check
    // below then makes sure that a reason follows it.
    const QString prefix = Format(PzCommonMessages::ERRORE_CONNESSIONE(), {QString()});
    EXPECT_TRUE(m.startsWith(prefix)) << m.toStdString();
    EXPECT_GT(m.size(), prefix.size());
    EXPECT_FALSE(m.contains(QStringLiteral("s3cr3t!")));

    c.SetLoginPrompt(true);
    // Cancelling the login has to reach the caller as EAbort, not wrapped as a connection error,
    // so that it can be told apart from a failure.
    c.OnLogin = [](TFDConnection*, TStrings&) { throw EAbort(QStringLiteral("cancelled")); };
    EXPECT_THROW(c.Open(), EAbort);

    // NexusDB1 has a dialect of its own in GetSQLType, but opening it is refused with the same
    // message as a driver that is unknown.
    for (const char* driver : {"NexusDB1", "SQLite"}) {
        TPzFDConnection other;
        other.SetDriverName(QString::fromUtf8(driver));
        EXPECT_EQ(ExceptionMessage([&] { other.Open(); }),
                  Format(PzCommonMessages::ERR_DRIVER_NOT_SUPPORTED(), {QString::fromUtf8(driver)}));
    }

    TPzFDConnection closed;
    closed.SetName(QStringLiteral("conClosed"));
    // The message starts with the component name, which tells the user which connection was
    // closed.
    EXPECT_EQ(ExceptionMessage([&] { closed.Commit(); }),
              QStringLiteral("conClosed: Cannot perform this operation on a closed connection"));
}

TEST(PzFireDACConnection, ConnectionParamsComeFromTheDefinitionManager)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FDconnections.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Orders]\r\nDriverID=FB\r\nDatabase=" + dir.filePath("o.fdb").toUtf8() + "\r\nCreateDatabase=Yes\r\n");
    }
    // The manager may still be active from earlier use, so it is closed before it gets another
    // file.
    FDManager().Close();
    FDManager().SetConnectionDefFileName(file);
    FDManager().LoadConnectionDefFile();
    FDManager().Open();
    TPzFDConnection c;
    c.SetConnectionDefName(QStringLiteral("Orders"));
    EXPECT_EQ(c.ConnectionParams().Values(QStringLiteral("DriverID")), QStringLiteral("FB"));
    // The driver comes from the named definition, and the connection need not be open for that.
    EXPECT_EQ(GetSQLType(&c), TSQLType::TSQLFirebird);
    c.Open();
    EXPECT_TRUE(c.Connected());
    c.Close();
    c.SetConnectionDefName(QStringLiteral("Nope"));
    // An unknown definition name gives an empty list, not an exception.
    EXPECT_EQ(c.ConnectionParams().Count(), 0);
    FDManager().Close();
}

TEST_F(PzFireDACDatabase, ExecSQLInTransactionInsideOutsideAndOnFailure)
{
    Exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    // Outside: committed at once.
    EXPECT_EQ(ExecSQLInTransaction(FConnection.get(), QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    // The call has ended its own transaction.
    EXPECT_FALSE(FConnection->InTransaction());
    // Inside: neither committed nor rolled back.
    FConnection->StartTransaction();
    ExecSQLInTransaction(FConnection.get(), QStringLiteral("INSERT INTO T VALUES (2)"));
    EXPECT_TRUE(FConnection->InTransaction());
    FConnection->Rollback();
    // Row 2 went with the caller's rollback. Had the call committed by itself, the count would be
    // 2.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("1"));
    // A failure leaves no transaction open and passes unchanged.
    EXPECT_THROW(ExecSQLInTransaction(FConnection.get(), QStringLiteral("INSERT INTO T VALUES (1)")), EDatabaseError);
    // The duplicate key has failed inside the call's own transaction, which must be closed before
    // the exception leaves.
    EXPECT_FALSE(FConnection->InTransaction());
}

TEST_F(PzFireDACDatabase, ReadIndexDefsFromTheCatalog)
{
    Exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(10) NOT NULL, B INTEGER, "
                        "CONSTRAINT PK_T PRIMARY KEY (ID))"));
    // The key order B, A is the reverse of the order in the table, so the expected "B;A" proves
    // that the index order is kept.
    Exec(QStringLiteral("CREATE UNIQUE INDEX UX_T_AB ON T (B, A)"));
    Exec(QStringLiteral("CREATE DESC INDEX IX_T_B ON T (B)"));
    TIndexDefs defs(nullptr);
    ReadIndexDefs(FConnection.get(), QString(), QStringLiteral("T"), defs, true);
    ASSERT_EQ(defs.Count(), 3);
    struct Expect
    {
        const char* name;
        const char* fields;
        TIndexOptions options;
    } expected[] = {
        {"IX_T_B", "B", TIndexOptions{TIndexOption::ixDescending}},
        {"PK_T", "ID", TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique}},
        {"UX_T_AB", "B;A", TIndexOptions{TIndexOption::ixUnique}},
    };
    // Looked up by name, since the order in which the indexes are listed is not part of the test.
    for (const Expect& e : expected) {
        const TIndexDef* d = defs.FindIndex(QString::fromUtf8(e.name));
        ASSERT_NE(d, nullptr) << e.name;
        EXPECT_EQ(d->Fields(), QString::fromUtf8(e.fields)) << e.name;
        EXPECT_TRUE(d->Options() == e.options) << e.name;
    }
    // The list still holds three definitions, so a count of 1 also shows that it is cleared first.
    ReadIndexDefs(FConnection.get(), QString(), QStringLiteral("T"), defs, false);
    ASSERT_EQ(defs.Count(), 1);
    EXPECT_EQ(defs.Items(0)->Name(), QStringLiteral("PK_T"));
}

TEST_F(PzFireDACDatabase, MetadataDataSetFailureCarriesItsReason)
{
    QString reason;
    // A plain connection of the base class, to the same file the fixture has open: the function
    // does not need the tools' own class.
    TFDConnection odd;
    odd.SetDriverName(QStringLiteral("FB"));
    odd.Params().Add(QStringLiteral("Database=") + FDir.filePath(QStringLiteral("t.fdb")));
    odd.Open();
    // A kind without a listing: nil and the reason.
    TPzFDMetadata* meta = OpenMetadataDataSet(&odd, TFDPhysMetaInfoKind::mkNone, QStringLiteral("T"), {}, {}, &reason);
    EXPECT_EQ(meta, nullptr);
    EXPECT_FALSE(reason.isEmpty());
    // The check turns the nil dataset into an exception that carries the reason on. There is no
    // dataset to free here.
    const QString m = ExceptionMessage([&] { CheckMetadataDataSet(meta, reason); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Meta DataSet not assigned: "))) << m.toStdString();
    EXPECT_TRUE(m.contains(reason));
}

TEST_F(PzFireDACDatabase, RequiredFlagsAndDefaultValuesFromTheCatalog)
{
    // The extra spaces before the 0 and the doubled quote matter: the first must vanish from the
    // cleaned default, the second must stay.
    Exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, CODE VARCHAR(20) DEFAULT 'it''s' NOT NULL, "
                        "N INTEGER DEFAULT   0, D TIMESTAMP DEFAULT CURRENT_TIMESTAMP, X INTEGER)"));
    TPzFDTable table;
    table.SetConnection(FConnection.get());
    table.SetTableName(QStringLiteral("T"));
    table.FieldDefs().Update();
    ASSERT_EQ(table.FieldDefs().Count(), 5);
    // The flags are cleared so that the true values below can come only from
    // UpdateFieldDefsRequired, not from the definitions just read.
    for (int i = 0; i < 5; ++i)
        table.FieldDefs().Items(i)->SetRequired(false);

    QString reason;
    // The caller owns the returned dataset, so it goes straight into a smart pointer.
    std::unique_ptr<TPzFDMetadata> meta(OpenMetadataDataSet(FConnection.get(), TFDPhysMetaInfoKind::mkTableFields,
                                                            QStringLiteral("T"), {}, {}, &reason));
    ASSERT_NE(meta, nullptr) << reason.toStdString();
    meta->UpdateFieldDefsRequired(TSQLType::TSQLFirebird, table.FieldDefs());
    const bool required[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.FieldDefs().Items(i)->Required(), required[i]) << i;

    TStringList defaults;
    meta->UpdateDefaultValues(TSQLType::TSQLFirebird, defaults);
    // One entry per column in table order, empty for ID and X, which have no default. The texts
    // are SQL, so 'it''s' keeps its quotes.
    EXPECT_EQ(defaults.ToStringList(), (QStringList{"", "'it''s'", "0", "CURRENT_TIMESTAMP", ""}));
    // Dialects without a catalog text: one empty entry per column.
    for (TSQLType t : {TSQLType::TSQLDb2, TSQLType::TSQLNexusDB}) {
        // The same list is used again and ends with five entries, not ten, so each call replaces
        // the content.
        meta->UpdateDefaultValues(t, defaults);
        EXPECT_EQ(defaults.ToStringList(), (QStringList{"", "", "", "", ""}));
    }
}

TEST(PzFireDACMetadata, DefaultTextsAreCleanedPerDialect)
{
    // For SQL Server, parentheses are removed around plain values but stay around getdate(). For
    // Firebird, the leading keyword goes in any case and with any white space after it, while
    // "DEFAULTS" stays whole because it is another word.
    struct Case
    {
        TSQLType type;
        const char* catalog;
        const char* cleaned;
    } cases[] = {
        {TSQLType::TSQLMsSQL, "((0))", "0"},
        {TSQLType::TSQLMsSQL, "('abc')", "'abc'"},
        {TSQLType::TSQLMsSQL, "(getdate())", "(getdate())"},
        {TSQLType::TSQLMsSQL, "(CONVERT([timestamp],getdate(),(0)))", "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)"},
        {TSQLType::TSQLMsSQL, "  ", ""},
        {TSQLType::TSQLFirebird, "DEFAULT 0", "0"},
        {TSQLType::TSQLFirebird, "default    'A B'", "'A B'"},
        {TSQLType::TSQLFirebird, "DEFAULT\n  CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {TSQLType::TSQLFirebird, "DEFAULTS", "DEFAULTS"},
        {TSQLType::TSQLOracle, " 'x' ", "'x'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PzFDCleanDefaultValue(c.type, QString::fromUtf8(c.catalog)), QString::fromUtf8(c.cleaned)) << c.catalog;
    // The two dialects without a catalog statement give empty text whether or not defaults are
    // asked for.
    for (bool withDefaults : {false, true}) {
        EXPECT_TRUE(PzFDColumnCatalogSQL(TSQLType::TSQLDb2, withDefaults).isEmpty());
        EXPECT_TRUE(PzFDColumnCatalogSQL(TSQLType::TSQLNexusDB, withDefaults).isEmpty());
        for (TSQLType t : {TSQLType::TSQLFirebird, TSQLType::TSQLMsSQL, TSQLType::TSQLOracle}) {
            const QString sql = PzFDColumnCatalogSQL(t, withDefaults);
            EXPECT_TRUE(sql.contains(QStringLiteral(":OBJECT_NAME")));
            // The default column is part of the statement exactly when it was asked for.
            EXPECT_EQ(sql.contains(QStringLiteral("DEFAULT_VALUE")), withDefaults);
        }
    }
}

TEST_F(PzFireDACDatabase, QueryStatementAndOrderByClause)
{
    TPzFDQuery q;
    q.SetConnection(FConnection.get());
    q.SetSQLStatement(QStringLiteral("SELECT * FROM RDB$DATABASE ORDER BY 1"));
    // The statement is kept as lines of text, so a line break is added at its end and also ends up
    // in the clause read back.
    EXPECT_EQ(q.SQLStatement(), QStringLiteral("SELECT * FROM RDB$DATABASE ORDER BY 1\r\n"));
    EXPECT_EQ(q.OrderByClause(), QStringLiteral("1\r\n"));
    q.Open();
    // The clause is changed while the query is open, and the query has to be active again
    // afterwards.
    q.SetOrderByClause(QStringLiteral("1 DESC"));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.SQLStatement(), QStringLiteral("SELECT * FROM RDB$DATABASE ORDER BY 1 DESC\r\n"));
    q.SetOrderByClause(QString());
    // Only the clause is cut off; the space before it stays.
    EXPECT_EQ(q.SQLStatement(), QStringLiteral("SELECT * FROM RDB$DATABASE \r\n"));
    q.SetOrderByClause(QStringLiteral("1"));
    // With no clause to replace, the new one goes behind the line break as a line of its own with
    // a leading space.
    EXPECT_EQ(q.SQLStatement(), QStringLiteral("SELECT * FROM RDB$DATABASE \r\n ORDER BY 1\r\n"));
    EXPECT_TRUE(q.Active());

    // Activation with parameters asks for their values first.
    TPzFDQuery p;
    p.SetConnection(FConnection.get());
    p.SetSQLStatement(QStringLiteral("SELECT CAST(:V AS INTEGER) + 1 AS R FROM RDB$DATABASE"));
    int asked = 0;
    // Sets the value at the moment it is asked for. With 41 bound to V the query returns 41 + 1 =
    // 42, so the handler must have run before execution.
    p.OnGetParamValues = [&](TDataSet*) {
        ++asked;
        p.ParamByName(QStringLiteral("V"))->SetAsInteger(41);
    };
    p.Open();
    // Preparing and opening together may ask just once, or the user would have to enter the values
    // twice.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(p.Prepared());
    EXPECT_EQ(p.FieldByName(QStringLiteral("R"))->AsInteger(), 42);
}

TEST_F(PzFireDACDatabase, SimpleDataSetGathersUpdateErrors)
{
    Exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    Exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    TPzFDSimpleDataSet s;
    s.SetConnection(FConnection.get());
    s.SetCachedUpdates(true);
    s.SQL().SetText(QStringLiteral("SELECT * FROM T"));
    s.Open();
    // Row 1 exists already, so the first two inserts break the primary key and only 3 gets in.
    // Cached updates hold all of them back until ApplyUpdates, so Post succeeds.
    for (int id : {1, 1, 3}) {
        s.Append();
        s.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        s.Post();
    }
    // A limit of -1 means that errors do not stop the run, so row 3 is still tried after two
    // failures.
    const QString m = ExceptionMessage([&] { s.ApplyUpdates(-1); });
    EXPECT_TRUE(m.startsWith(Format(PzCommonMessages::ERR_UPDATE(), {QString()}))) << m.toStdString();
    EXPECT_EQ(s.ErrorList().Count(), 2);
    // The stored row 1 plus the new row 3.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("2"));
}

TEST_F(PzFireDACDatabase, AssignParamsFromFieldsKeepsExactValues)
{
    Exec(QStringLiteral("CREATE TABLE S (ID INTEGER, AMOUNT NUMERIC(18,4), NOTE BLOB SUB_TYPE 1)"));
    Exec(QStringLiteral("CREATE TABLE D (ID INTEGER, AMOUNT NUMERIC(18,4), NOTE BLOB SUB_TYPE 1)"));
    // The amount has 17 significant digits. A double near this size has steps of about 0.00024, so
    // passing through one would lose the fourth decimal.
    Exec(QStringLiteral("INSERT INTO S VALUES (1, 1234567890123.4567, 'Ζωή')"));
    TPzFDQuery src;
    src.SetConnection(FConnection.get());
    src.SQL().SetText(QStringLiteral("SELECT * FROM S"));
    src.Open();
    TPzFDQuery dst;
    dst.SetConnection(FConnection.get());
    dst.SQL().SetText(QStringLiteral("INSERT INTO D (ID, AMOUNT, NOTE) VALUES (:ID, :AMOUNT, :NOTE)"));
    // The parameters must exist by now, so the statement text is set first. The values come from
    // the current row of the open source query.
    AssignParamsFromFields(src.Fields(), dst.Params());
    // An exact decimal type, which keeps all four decimals on the way to the insert.
    EXPECT_EQ(dst.ParamByName(QStringLiteral("AMOUNT"))->DataType(), TFieldType::ftFMTBcd);
    dst.ExecSQL();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT AMOUNT FROM D")), QStringLiteral("1234567890123.4567"));
    // The Greek text checks that the character set survives the way through a text blob parameter.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NOTE FROM D")), QStringLiteral("Ζωή"));
}
