/*
 * Drives the SQL Server branches of index, default value and copy code against a scripted server,
 * so the statements sent and the reaction to their answers can both be checked. A test fills
 * FRules, calls the code under test through FConnection, then compares the results and FLog, where
 * statements and transaction markers stand in the order they arrived. The server reads both lists
 * through pointers, so rules added after the connection is open still count. The last test leaves
 * the script aside and goes through a real ODBC driver to a closed port.
 */
#include "PzFireDACSupport.h"

#include "FieldDefs.h"
#include "Format.h"
#include "IndexDefs.h"
#include "PzCommonMessages.h"
#include "PzFDMetadata.h"

#include <QFileInfo>

namespace {

// A server of another dialect that answers from a script: the first rule
// whose text occurs in a statement gives its rows, or fails it.
class ScriptedServer final : public TFDPhysConnection
{
public:
    // One scripted reaction. A failure text wins over an answer function, and the function wins
    // over the fixed result. An empty contains text would match every statement.
    struct Rule
    {
        QString contains;
        TFDResultSet result;
        QString failure;
        // Receives the bound values, so one rule can answer the same statement differently, for
        // example once per index name.
        std::function<TFDResultSet(const std::vector<TFDValue>&)> answer;
    };
    // The log and the rules stay the property of the caller and must outlive the server.
    ScriptedServer(TFDRDBMSKind kind, QStringList* log, const QList<Rule>* rules) : FKind(kind), FLog(log), FRules(rules) {}
    void Open() override {}
    void Close() override {}
    bool InTransaction() const override { return FTx; }
    // Transaction markers share the log with the statements, so a test can check what ran inside a
    // transaction and what ran outside.
    void StartTransaction(TFDTxIsolation) override { FTx = true; *FLog << QStringLiteral("<start>"); }
    void Commit() override { FTx = false; *FLog << QStringLiteral("<commit>"); }
    void Rollback() override { FTx = false; *FLog << QStringLiteral("<rollback>"); }
    TFDRDBMSKind Kind() const override { return FKind; }
    TFDResultSet Execute(const QString& sql, const std::vector<TFDValue>& values) override
    {
        // Bound values are joined with commas behind an arrow, as in " <- dbo,T,PK_T". The entry
        // is written before a rule is looked up, so a statement that fails is logged too.
        QStringList bound;
        for (const TFDValue& v : values)
            bound << v.Value.ToString();
        *FLog << sql + (bound.isEmpty() ? QString() : QStringLiteral(" <- ") + bound.join(u','));
        // The first match ends the search, so a rule for a narrower text has to be added before
        // one that would also match its statement.
        for (const Rule& r : *FRules) {
            if (!sql.contains(r.contains))
                continue;
            if (!r.failure.isEmpty())
                throw EDatabaseError(r.failure);
            return r.answer ? r.answer(values) : r.result;
        }
        // Statements without a rule succeed with a default result, which is why the identity
        // switch below needs no script.
        return {};
    }

private:
    TFDRDBMSKind FKind;
    QStringList* FLog;
    const QList<Rule>* FRules;
    bool FTx = false;
};

// Builds a result in which every column is text of size 100, so numbers and flags are scripted as
// strings such as "1". Nothing compares the length of a row with the number of columns: the caller
// must keep them equal.
TFDResultSet rows(const QStringList& columns, const QList<QList<Variant>>& data)
{
    TFDResultSet rs;
    rs.HasCursor = true;
    for (const QString& c : columns) {
        TFDColumnDesc d;
        d.Name = c;
        d.DataType = TFieldType::ftString;
        d.Size = 100;
        rs.Columns.append(d);
    }
    for (const auto& row : data) {
        std::vector<TFDValue> r;
        for (int i = 0; i < row.size(); ++i) {
            TFDValue v;
            v.DataType = TFieldType::ftString;
            // Null stays null instead of becoming empty text, so a script can say that an index
            // has no constraint or a column no default.
            v.Value = row[i].IsNull() ? Variant::Null() : Variant(row[i].ToString());
            r.push_back(v);
        }
        rs.Rows.push_back(r);
    }
    return rs;
}

class PzFireDACScripted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be in place before Open, and it hands each new server this fixture's
        // log and rules.
        FDSetPhysFactory([this](const QString& driverID, const TStrings&) {
            return std::make_unique<ScriptedServer>(FDKindOfDriver(driverID), &FLog, &FRules);
        });
        FConnection.SetName(QStringLiteral("conScripted"));
        FConnection.SetDriverName(QStringLiteral("MSSQL"));
        FConnection.Open();
    }
    // The factory lambda holds the address of this fixture, which is gone after the test, so it
    // must not stay installed for later tests.
    void TearDown() override { FDSetPhysFactory({}); }

    QStringList FLog;
    QList<ScriptedServer::Rule> FRules;
    // Declared last and therefore destroyed first, while the log and the rules its server points
    // to still exist.
    TPzFDConnection FConnection;
};

} // namespace

TEST_F(PzFireDACScripted, SqlServerIndexDefinitions)
{
    // Four indexes are listed but three are expected: _wa_Sys_0001 has to be left out. By the
    // expectations below, type 2 stands for primary and unique, 1 for unique and 0 for neither.
    FRules << ScriptedServer::Rule{QStringLiteral("FROM sys.indexes"),
                                   rows({"TABLE_NAME", "INDEX_NAME", "CONSTRAINT_NAME", "INDEX_TYPE"},
                                        {{"T", "PK_T", "PK_T", "2"}, {"T", "_wa_Sys_0001", Variant::Null(), "0"},
                                         {"T", "IX_AB", Variant::Null(), "0"}, {"T", "UX_C", Variant::Null(), "1"}}),
                                   {}, {}};
    // The index name is the last value bound to the column query, after schema and table.
    FRules << ScriptedServer::Rule{QStringLiteral("FROM sys.index_columns"), {}, {}, [](const std::vector<TFDValue>& v) {
        const QString index = v.back().Value.ToString();
        const QStringList cols = {"TABLE_NAME", "INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"};
        if (index == u"PK_T")
            return rows(cols, {{"T", "PK_T", "ID", "1", "A"}});
        // The rows arrive with position 2 before position 1, so the expected "A;B" holds only if
        // the columns are ordered by COLUMN_POSITION. The single "D" on column B is enough to make
        // the whole index descending.
        if (index == u"IX_AB")
            return rows(cols, {{"T", "IX_AB", "B", "2", "D"}, {"T", "IX_AB", "A", "1", "A"}});
        if (index == u"UX_C")
            return rows(cols, {{"T", "UX_C", "C", "1", "A"}});
        // An index not named above still gets a valid column, so _wa_Sys_0001 would show up as a
        // fourth definition if it were not skipped by its name.
        return rows(cols, {{"T", index, "X", "1", "A"}});
    }};
    TIndexDefs defs(nullptr);
    ReadIndexDefs(&FConnection, QStringLiteral("dbo"), QStringLiteral("T"), defs, true);
    ASSERT_EQ(defs.Count(), 3);
    EXPECT_EQ(defs.Items(0)->Name(), QStringLiteral("PK_T"));
    EXPECT_TRUE(defs.Items(0)->Options() == (TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique}));
    EXPECT_EQ(defs.Items(1)->Name(), QStringLiteral("IX_AB"));
    EXPECT_EQ(defs.Items(1)->Fields(), QStringLiteral("A;B"));
    // The two indexes that are not primary carry ixCaseInsensitive here, while PK_T does not.
    EXPECT_TRUE(defs.Items(1)->Options() == (TIndexOptions{TIndexOption::ixDescending, TIndexOption::ixCaseInsensitive}));
    EXPECT_TRUE(defs.Items(2)->Options() == (TIndexOptions{TIndexOption::ixUnique, TIndexOption::ixCaseInsensitive}));
    // Names are bound: schema, table, index.
    EXPECT_TRUE(FLog.filter(QStringLiteral("sys.index_columns")).first().endsWith(QStringLiteral(" <- dbo,T,PK_T")));

    // With false only the primary key is read. The same list is passed again, and a count of 1
    // shows that the three old definitions were replaced, not added to.
    ReadIndexDefs(&FConnection, QStringLiteral("dbo"), QStringLiteral("T"), defs, false);
    ASSERT_EQ(defs.Count(), 1);
    EXPECT_EQ(defs.Items(0)->Name(), QStringLiteral("PK_T"));
}

TEST_F(PzFireDACScripted, SqlServerDefaultsFromTheCatalog)
{
    const QStringList listing = {"TABLE_NAME",  "COLUMN_NAME",    "COLUMN_POSITION", "COLUMN_TYPENAME",
                                 "COLUMN_TYPECODE", "COLUMN_SUBTYPE", "COLUMN_LENGTH", "COLUMN_PRECISION",
                                 "COLUMN_SCALE", "IS_REQUIRED",    "DEFAULT_VALUE"};
    // Answers the side query for defaults and required flags. It stands before the listing rule
    // because a statement containing both texts must get these rows. The lower case "a" has to
    // find column A, and F has no row at all.
    FRules << ScriptedServer::Rule{QStringLiteral("FIELD_NAME"),
                                   rows({"FIELD_NAME", "IS_REQUIRED", "DEFAULT_VALUE"},
                                        {{"a", "1", "((0))"}, {"B", "0", "('abc')"}, {"C", "0", "(getdate())"},
                                         {"D", "1", "(CONVERT([timestamp],getdate(),(0)))"}, {"E", "0", Variant::Null()}}),
                                   {}, {}};
    // The listing itself has no default for any column, so the texts expected below can come only
    // from the side query.
    FRules << ScriptedServer::Rule{QStringLiteral("FROM sys.columns"),
                                   rows(listing, {{"T", "A", "1", "int", "0", "0", "4", "10", "0", "1", Variant::Null()},
                                                  {"T", "B", "2", "varchar", "0", "0", "10", "0", "0", "0", Variant::Null()},
                                                  {"T", "C", "3", "datetime", "0", "0", "8", "0", "0", "0", Variant::Null()},
                                                  {"T", "D", "4", "datetime", "0", "0", "8", "0", "0", "1", Variant::Null()},
                                                  {"T", "E", "5", "int", "0", "0", "4", "10", "0", "0", Variant::Null()},
                                                  {"T", "F", "6", "int", "0", "0", "4", "10", "0", "0", Variant::Null()}}),
                                   {}, {}};
    QString reason;
    std::unique_ptr<TPzFDMetadata> meta(OpenMetadataDataSet(&FConnection, TFDPhysMetaInfoKind::mkTableFields,
                                                            QStringLiteral("T"), {}, QStringLiteral("dbo"), &reason));
    ASSERT_NE(meta, nullptr) << reason.toStdString();
    TStringList defaults;
    meta->UpdateDefaultValues(TSQLType::TSQLMsSQL, defaults);
    // One entry per listed column, in listing order: A loses both pairs of parentheses, B its
    // single pair, C keeps its own, D is rewritten, and both the null of E and the missing F give
    // empty text.
    EXPECT_EQ(defaults.ToStringList(),
              (QStringList{"0", "'abc'", "(getdate())", "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", "", ""}));
    // The table name is bound in the side query.
    const QString side = FLog.filter(QStringLiteral("FIELD_NAME")).first();
    // The server sees a ? marker, and the name travels as a value instead of being pasted into the
    // text.
    EXPECT_TRUE(side.contains(QStringLiteral("WHERE t.name = ?")) && side.endsWith(QStringLiteral(" <- T"))) << side.toStdString();

    // The definitions start as not required, so the true flags of A and D must come from the
    // catalog.
    TFieldDefs fields(nullptr);
    for (const char* n : {"A", "B", "C", "D", "E"})
        fields.Add(QString::fromUtf8(n), TFieldType::ftInteger, 0, false);
    meta->UpdateFieldDefsRequired(TSQLType::TSQLMsSQL, fields); // F has no definition: skipped
    const bool required[] = {true, false, false, true, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fields.Items(i)->Required(), required[i]) << i;
}

TEST_F(PzFireDACScripted, AFailedCopyTurnsTheIdentitySwitchOffAgain)
{
    // Fails just the copy itself: "SET IDENTITY_INSERT T_NEW" does not contain "INSERT INTO", so
    // both switch statements succeed.
    FRules << ScriptedServer::Rule{QStringLiteral("INSERT INTO"), {}, QStringLiteral("Violation of PRIMARY KEY"), {}};
    TFieldDefs source(nullptr), target(nullptr);
    source.Add(QStringLiteral("ID"), TFieldType::ftAutoInc, 0, true);
    target.Add(QStringLiteral("ID"), TFieldType::ftAutoInc, 0, true);
    const QString m = ExceptionMessage([&] { CopyDataSQL(&FConnection, "T_OLD", "T_NEW", source, target, nullptr, true); });
    // With false as the last argument the statement is returned but not run. The log comparison
    // below depends on that, since it expects the text once, from the first call.
    const QString sql = CopyDataSQL(&FConnection, "T_OLD", "T_NEW", source, target, nullptr, false);
    EXPECT_EQ(m, Format(PzCommonMessages::ERR_COPY_DATA(),
                        {QStringLiteral("T_OLD"), QStringLiteral("T_NEW"), QStringLiteral("Violation of PRIMARY KEY"), sql}));
    // The switch is turned on in a committed transaction of its own, the copy fails outside any,
    // and the switch is still turned off. SQL Server allows it for one table per session at a
    // time, so leaving it on would block the next copy. The trailing spaces belong to the compared
    // text.
    EXPECT_EQ(FLog, (QStringList{"<start>", "SET IDENTITY_INSERT T_NEW ON ", "<commit>", sql, "<start>",
                                 "SET IDENTITY_INSERT T_NEW OFF ", "<commit>"}));
}

TEST(PzFireDACODBC, AClosedPortIsAConnectionErrorWithoutThePassword)
{
    const QString freeTds = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    // Skipping returns from the test at once, so no connection is tried without the driver.
    if (!QFileInfo::exists(freeTds))
        GTEST_SKIP() << "FreeTDS (tdsodbc) is not installed";
    TPzFDConnection c;
    // The semicolon and the closing brace in the password have a meaning in ODBC connection
    // strings, so they must be quoted on the way to the driver.
    c.Params().AddStrings(QStringList{"DriverID=MSSQL", "Server=127.0.0.1", "Port=1", "Database=Orders",
                                      "User_Name=sa", "Password=Pa;ss}word", "ODBCDriver=" + freeTds});
    const QString m = ExceptionMessage([&] { c.Open(); });
    EXPECT_TRUE(m.startsWith(Format(PzCommonMessages::ERRORE_CONNESSIONE(), {QString()}))) << m.toStdString();
    // The password is looked for in two overlapping pieces, because a message could hold it cut at
    // the semicolon or with the brace doubled, and a search for the whole text would miss both.
    EXPECT_FALSE(m.contains(QStringLiteral("Pa;ss")));
    EXPECT_FALSE(m.contains(QStringLiteral("ss}word")));
}
