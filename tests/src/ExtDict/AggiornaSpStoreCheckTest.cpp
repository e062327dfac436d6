#include "ExtDictTemplatesSupport.h"

#include "AggiornaSpStoreCheck.h"
#include "ClientDataSet.h"
#include "FDConnection.h"
#include "FileUtils.h"
#include "Format.h"
#include "PzStrUtils.h"
#include "StringList.h"

namespace {

using namespace DictGlobal;

const QString OrdersFields = QStringLiteral("CDCMPANY\r\nNRORD\r\nDESCR");

struct TKind
{
    TSpType Type;
    const char* Name;
    const char* Prefix;
    const char* SpName;
};
const TKind Kinds[] = {{TSpType::spCheck, "CHECK", "STOREDPROC_CHECK_", "Bv_Check_ORDERS"},
                       {TSpType::spStore, "STORE", "STOREDPROC_STORE_", "Bv_Store_ORDERS"},
                       {TSpType::spApply, "APPLY", "STOREDPROC_APPLY_", "Bv_ApplyChangeORDERS"}};

struct TDialect
{
    TDBType Type;
    const char* Name;
};
const TDialect Dialects[] = {{TDBType::TDbINTERBASE, "FIREBIRD"},
                             {TDBType::TDbMSSQL, "MS-SQL"},
                             {TDBType::TDbOracle, "ORACLE"},
                             {TDBType::TDbDB2, "IBM-DB2"}};

class SpGeneration : public ExtDictWithTemplates
{
protected:
    void SetUp() override
    {
        ExtDictWithTemplates::SetUp();
        // Generated files go where the procedure's store may write them:
        // inside the dictionary's folder.
        out = root + QStringLiteral("out/");
        QDir().mkpath(out);
    }

    // The text generated into a file of `out` (named by the callback).
    QString generate(TDBType dbType, const QString& prefix, TSpType kind, const QString& spName,
                     TBvDictTable* forTable, const QString& fieldUsed = OrdersFields)
    {
        TPersaObjectPtr<TBvDictStoredProc> proc(newProc());
        QString written;
        auto callback = [&](TDBType, TObject*, QString& path) {
            path = written = out + spName + QStringLiteral(".sql");
        };
        EXPECT_TRUE(proc->AggiornaSpStoreCheck(dbType, forTable, QStringLiteral("ORDERS"),
                                               fieldUsed, spName, QStringLiteral("Bv_Check_ORDERS"),
                                               prefix, callback, kind));
        const QString text = QString::fromUtf8(bytesOf(written));
        QFile::remove(written);
        return text;
    }

    // Everything of the procedure that a failed or refused generation must leave alone.
    static QString snapshot(TBvDictStoredProc* proc)
    {
        return QStringList{proc->SpDesc(),        proc->SpIB(),           proc->SpMsSql(),
                           proc->SpOracle(),      proc->SpDb2(),          proc->IBFileName(),
                           proc->MsSqlFileName(), proc->OracleFileName(), proc->Db2FileName(),
                           proc->LastSavedPath}
            .join(QLatin1Char('|'));
    }

    QString out;
};

// The three kinds in the four dialects, from the templates whose names
// differ in case, compared with the expected files byte for byte.
TEST_F(SpGeneration, EveryKindInEveryDialectGivesTheExpectedText)
{
    TPersaObjectPtr<TBvDictTable> orders(table(QStringLiteral("ORDERS")));
    ASSERT_TRUE(orders);
    for (const TKind& kind : Kinds)
        for (const TDialect& dialect : Dialects) {
            const QString name =
                QLatin1String(kind.Name) + QLatin1Char('_') + QLatin1String(dialect.Name);
            const QString text = generate(dialect.Type, QLatin1String(kind.Prefix), kind.Type,
                                          QLatin1String(kind.SpName), orders.get());
            EXPECT_EQ(text.toUtf8(), expected(name + QStringLiteral(".sql"))) << name.toStdString();
            EXPECT_FALSE(text.contains(QLatin1Char('<'))) << name.toStdString();
        }
}

// The worked example of the key lists, placeholders written in lower case,
// CDCMPANY at the end of the key, and a template without placeholders.
TEST_F(SpGeneration, KeyListsLowerCasePlaceholdersAndPlainTemplates)
{
    TPersaObjectPtr<TBvDictTable> orders(table(QStringLiteral("ORDERS")));
    ASSERT_TRUE(orders);
    const QString lower = QStringLiteral("LOWER_CASE_");
    EXPECT_EQ(generate(TDBType::TDbOracle, lower, TSpType::spCheck,
                       QStringLiteral("Bv_Check_ORDERS"), orders.get()),
              QStringLiteral("-- Bv_Check_ORDERS for ORDERS\r\n"
                             "select count(*) from ORDERS where\r\n"
                             "  CDCMPANY = @PK_CDCMPANY AND\r\n"
                             "  NRORD = @PK_NRORD;\r\n"
                             "-- p_NRORD\r\n"));
    EXPECT_EQ(generate(TDBType::TDbMSSQL, QStringLiteral("NO_PLACEHOLDERS_"), TSpType::spApply,
                       QStringLiteral("Bv_ApplyChangeORDERS"), orders.get()),
              QStringLiteral("SELECT 1 FROM DUAL WHERE 1 < 2 -- no <NAMES> here\r\n"));

    // CDCMPANY last: the lists without it leave no separator behind.
    orders->GetPrimaryKey()->SetKeyFlds(QStringLiteral("NRORD;CDCMPANY"));
    EXPECT_EQ(generate(TDBType::TDbOracle, lower, TSpType::spCheck,
                       QStringLiteral("Bv_Check_ORDERS"), orders.get()),
              QStringLiteral("-- Bv_Check_ORDERS for ORDERS\r\n"
                             "select count(*) from ORDERS where\r\n"
                             "  NRORD = @PK_NRORD AND\r\n"
                             "  CDCMPANY = @PK_CDCMPANY;\r\n"
                             "-- p_NRORD\r\n"));
    EXPECT_EQ(generate(TDBType::TDbOracle, QStringLiteral("STOREDPROC_CHECK_"), TSpType::spCheck,
                       QStringLiteral("Bv_Check_ORDERS"), orders.get())
                  .toUtf8(),
              expected(QStringLiteral("CHECK_ORACLE_CDCMPANY_LAST.sql")));
}

// Where the text goes: the default folder, the folder last written, an
// existing check file kept, a store file regenerated through the memo, a
// missing file, and a callback that takes the file away.
TEST_F(SpGeneration, TheTextGoesToTheFileOrTheMemo)
{
    TPersaObjectPtr<TBvDictTable> orders(table(QStringLiteral("ORDERS")));
    const QString folder = root + QStringLiteral("Scripts/Oracle/StoredProcedures/");
    const TGetFileNameEvent none;
    const QString checkName = QStringLiteral("Bv_Check_ORDERS");

    // No file name, no callback: the default folder under the dictionary.
    TPersaObjectPtr<TBvDictStoredProc> store(newProc());
    store->SetSpLgName(QStringLiteral("SP_ORDERS"));
    ASSERT_TRUE(
        store->AggiornaSpStoreCheck(TDBType::TDbOracle, orders.get(), QStringLiteral("ORDERS"),
                                    OrdersFields, QStringLiteral("SP_ORDERS"), checkName,
                                    QStringLiteral("STOREDPROC_STORE_"), none, TSpType::spStore));
    const QString spFile = folder + QStringLiteral("SP_ORDERS.sql");
    ASSERT_TRUE(QFile::exists(spFile));
    const QByteArray storeText = bytesOf(spFile);
    EXPECT_EQ(storeText,
              expected(QStringLiteral("STORE_ORACLE.sql")).replace("Bv_Store_ORDERS", "SP_ORDERS"));
    EXPECT_EQ(ExpandFileNameMacros(store->OracleFileName()), spFile);
    EXPECT_TRUE(store->OracleFileName().startsWith(QLatin1Char('{')))
        << store->OracleFileName().toStdString();
    EXPECT_EQ(store->LastSavedPath, folder);
    EXPECT_EQ(store->SpDesc(), Format(DESC_SP_STORE(), {QStringLiteral("ORDERS")}));
    EXPECT_TRUE(store->SpOracle().isEmpty());

    // The same instance writes its next file where the last one went.
    store->LastSavedPath = out;
    TPersaObjectPtr<TBvDictStoredProc> other(newProc());
    other->LastSavedPath = out;
    ASSERT_TRUE(other->AggiornaSpStoreCheck(
        TDBType::TDbMSSQL, orders.get(), QStringLiteral("ORDERS"), OrdersFields, checkName,
        QString(), QStringLiteral("STOREDPROC_CHECK_"), none, TSpType::spCheck));
    EXPECT_EQ(ExpandFileNameMacros(other->MsSqlFileName()),
              out + checkName + QStringLiteral(".sql"));
    EXPECT_EQ(bytesOf(out + checkName + QStringLiteral(".sql")),
              expected(QStringLiteral("CHECK_MS-SQL.sql")));

    // A check file already in the default folder stays as it is, and still
    // becomes the procedure's file.
    const QString checkFile = folder + checkName + QStringLiteral(".sql");
    SaveBytesToFile(checkFile, "-- written by hand\r\n");
    TPersaObjectPtr<TBvDictStoredProc> check(newProc());
    EXPECT_TRUE(check->AggiornaSpStoreCheck(
        TDBType::TDbOracle, orders.get(), QStringLiteral("ORDERS"), OrdersFields, checkName,
        QString(), QStringLiteral("STOREDPROC_CHECK_"), none, TSpType::spCheck));
    EXPECT_EQ(bytesOf(checkFile), QByteArray("-- written by hand\r\n"));
    EXPECT_EQ(ExpandFileNameMacros(check->OracleFileName()), checkFile);
    EXPECT_TRUE(check->LastSavedPath.isEmpty());
    // Named now: the check file is kept again, nothing changes.
    EXPECT_FALSE(check->AggiornaSpStoreCheck(
        TDBType::TDbOracle, orders.get(), QStringLiteral("ORDERS"), OrdersFields, checkName,
        QString(), QStringLiteral("STOREDPROC_CHECK_"), none, TSpType::spCheck));
    EXPECT_TRUE(check->SpOracle().isEmpty());

    // A store file that differs: the memo takes the text, the store writes it.
    SaveBytesToFile(spFile, "-- old text\r\n");
    EXPECT_TRUE(
        store->AggiornaSpStoreCheck(TDBType::TDbOracle, orders.get(), QStringLiteral("ORDERS"),
                                    OrdersFields, QStringLiteral("SP_ORDERS"), checkName,
                                    QStringLiteral("STOREDPROC_STORE_"), none, TSpType::spStore));
    EXPECT_EQ(store->SpOracle().toUtf8(), storeText);
    EXPECT_EQ(bytesOf(spFile), QByteArray("-- old text\r\n"));
    store->Store(TPersaConflictAction::caFail);
    EXPECT_EQ(bytesOf(spFile), storeText);
    EXPECT_TRUE(store->SpOracle().isEmpty());
    // Equal now: nothing to do.
    EXPECT_FALSE(
        store->AggiornaSpStoreCheck(TDBType::TDbOracle, orders.get(), QStringLiteral("ORDERS"),
                                    OrdersFields, QStringLiteral("SP_ORDERS"), checkName,
                                    QStringLiteral("STOREDPROC_STORE_"), none, TSpType::spStore));

    // A named file that is missing differs from any text, whatever the kind.
    ASSERT_TRUE(QFile::remove(checkFile));
    EXPECT_TRUE(check->AggiornaSpStoreCheck(
        TDBType::TDbOracle, orders.get(), QStringLiteral("ORDERS"), OrdersFields, checkName,
        QString(), QStringLiteral("STOREDPROC_CHECK_"), none, TSpType::spCheck));
    EXPECT_EQ(check->SpOracle().toUtf8(), expected(QStringLiteral("CHECK_ORACLE.sql")));

    // A callback that empties the path: no file, no name, no folder.
    TPersaObjectPtr<TBvDictStoredProc> unnamed(newProc());
    auto emptying = [&](TDBType dbType, TObject* sender, QString& path) {
        EXPECT_EQ(dbType, TDBType::TDbDB2);
        EXPECT_EQ(sender, unnamed.get());
        EXPECT_EQ(path, root + QStringLiteral("Scripts/DB2/StoredProcedures/") + checkName +
                            QStringLiteral(".sql"));
        path.clear();
    };
    EXPECT_FALSE(unnamed->AggiornaSpStoreCheck(
        TDBType::TDbDB2, orders.get(), QStringLiteral("ORDERS"), OrdersFields, checkName, QString(),
        QStringLiteral("STOREDPROC_CHECK_"), emptying, TSpType::spCheck));
    EXPECT_TRUE(unnamed->Db2FileName().isEmpty());
    EXPECT_TRUE(unnamed->SpDb2().isEmpty());
    EXPECT_FALSE(QDir(root + QStringLiteral("Scripts/DB2")).exists());

    // The dialect none: nothing.
    EXPECT_FALSE(unnamed->AggiornaSpStoreCheck(
        TDBType::TDbUNKNOW, orders.get(), QStringLiteral("ORDERS"), OrdersFields, checkName,
        QString(), QStringLiteral("STOREDPROC_CHECK_"), none, TSpType::spCheck));
}

// With ScriptsBaseFolder set the default folder lies under it; without it
// and without a dictionary folder there is none, and the error says so.
TEST_F(SpGeneration, TheDefaultFolderFollowsTheSetting)
{
    EXPECT_EQ(SpScriptsDefaultFolder(TDBType::TDbINTERBASE, connector.get(), QStringLiteral("P")),
              root + QStringLiteral("Scripts/Firebird/StoredProcedures/"));
    ScriptsBaseFolder = out;
    EXPECT_EQ(SpScriptsDefaultFolder(TDBType::TDbMSSQL, connector.get(), QStringLiteral("P")),
              out + QStringLiteral("Scripts/MSSQL/StoredProcedures/"));
    ScriptsBaseFolder.clear();
    SetDictionaryPath(QString());
    EXPECT_THROW(SpScriptsDefaultFolder(TDBType::TDbDB2, nullptr, QStringLiteral("P")),
                 EBvPersaError);
}

// Refusals and failures leave the procedure as it was, its description
// included, and write no file.
TEST_F(SpGeneration, AFailedGenerationChangesNothing)
{
    TPersaObjectPtr<TBvDictTable> orders(table(QStringLiteral("ORDERS")));
    TPersaObjectPtr<TBvDictStoredProc> proc(newProc());
    proc->SetSpDesc(QStringLiteral("kept"));
    proc->SetSpOracle(QStringLiteral("-- kept"));
    const QString before = snapshot(proc.get());
    const TGetFileNameEvent none;
    auto run = [&](TBvDictTable* forTable, const QString& fieldUsed, const QString& spName,
                   const QString& spCheckName, const QString& prefix,
                   const TGetFileNameEvent& callback = {}) {
        return proc->AggiornaSpStoreCheck(TDBType::TDbOracle, forTable, QStringLiteral("ORDERS"),
                                          fieldUsed, spName, spCheckName, prefix, callback,
                                          TSpType::spStore);
    };
    const QString prefix = QStringLiteral("STOREDPROC_STORE_");
    const QString check = QStringLiteral("Bv_Check_ORDERS");

    // Names that would change what the SQL or the file name does.
    struct TBadName
    {
        const char* FieldUsed;
        const char* SpName;
        const char* SpCheckName;
        const char* Named;
    };
    for (const TBadName& c : {TBadName{"CDCMPANY\r\nNRORD); DROP TABLE X;--", "Bv_Store_ORDERS",
                                       "Bv_Check_ORDERS", "NRORD); DROP TABLE X;--"},
                              {"CDCMPANY\r\nNRORD", "../../evil", "Bv_Check_ORDERS", "../../evil"},
                              {"CDCMPANY\r\nNRORD", "Bv_Store_ORDERS", "", ""},
                              {"CDCMPANY\r\nNRORD", "Bv_Store_ORDERS", "X Y", "X Y"}}) {
        try {
            run(orders.get(), QLatin1String(c.FieldUsed), QLatin1String(c.SpName),
                QLatin1String(c.SpCheckName), prefix);
            ADD_FAILURE() << "accepted " << c.Named;
        } catch (const EBvPersaError& e) {
            EXPECT_TRUE(
                e.Message().contains(QLatin1Char('"') + QLatin1String(c.Named) + QLatin1Char('"')))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String("ORDERS"))) << e.Message().toStdString();
        }
        EXPECT_EQ(snapshot(proc.get()), before) << c.Named;
    }

    // A key field with a name the SQL cannot take (as read from a file).
    orders->GetPrimaryKey()->_KeyFlds->SetValue(QStringLiteral("CDCMPANY;NR ORD"));
    EXPECT_THROW(run(orders.get(), OrdersFields, QStringLiteral("Bv_Store_ORDERS"), check, prefix),
                 EBvPersaError);
    orders->GetPrimaryKey()->_KeyFlds->SetValue(QStringLiteral("CDCMPANY;NRORD"));

    // A table without a primary key: false, whatever the template.
    TPersaObjectPtr<TBvDictTable> noKey(newTable(QStringLiteral("NOKEY")));
    addField(noKey.get(), QStringLiteral("CODE"));
    EXPECT_FALSE(run(noKey.get(), QStringLiteral("CODE"), QStringLiteral("Bv_Store_NOKEY"), check,
                     QStringLiteral("MISSING_")));
    EXPECT_EQ(snapshot(proc.get()), before);

    // A missing template names the full file name.
    ExpectRaises<EInOutError>(
        [&] {
            run(orders.get(), OrdersFields, QStringLiteral("Bv_Store_ORDERS"), check,
                QStringLiteral("MISSING_"));
        },
        Format(FILE_NOT_FOUND(), {templates + QStringLiteral("MISSING_ORACLE.sql")}));
    EXPECT_EQ(snapshot(proc.get()), before);

    // A file that cannot be written: the error, and the procedure unchanged.
    QDir().mkpath(out + QStringLiteral("taken.sql"));
    auto intoFolder = [&](TDBType, TObject*, QString& path) {
        path = out + QStringLiteral("taken.sql");
    };
    EXPECT_THROW(run(orders.get(), OrdersFields, QStringLiteral("Bv_Store_ORDERS"), check, prefix,
                     intoFolder),
                 Exception);
    EXPECT_EQ(snapshot(proc.get()), before);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList());
}

// A file outside the dictionary's folder is refused by the generation as by
// the procedure's own store: nothing is written, the procedure is unchanged.
TEST_F(SpGeneration, AFileOutsideTheDictionaryIsRefusedTheFirstTimeToo)
{
    TPersaObjectPtr<TBvDictTable> orders(table(QStringLiteral("ORDERS")));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/SP_ORDERS.sql");
    auto toOutside = [&](TDBType, TObject*, QString& path) { path = outside; };
    for (TSpType kind : {TSpType::spStore, TSpType::spCheck}) {
        TPersaObjectPtr<TBvDictStoredProc> proc(newProc());
        proc->SetSpLgName(QStringLiteral("SP_ORDERS"));
        const QString before = snapshot(proc.get());
        EXPECT_THROW(proc->AggiornaSpStoreCheck(TDBType::TDbOracle, orders.get(), QStringLiteral("ORDERS"),
                                                OrdersFields, QStringLiteral("SP_ORDERS"),
                                                QStringLiteral("Bv_Check_ORDERS"),
                                                kind == TSpType::spStore ? QStringLiteral("STOREDPROC_STORE_")
                                                                         : QStringLiteral("STOREDPROC_CHECK_"),
                                                toOutside, kind),
                     EInOutError);
        EXPECT_FALSE(QFile::exists(outside));
        EXPECT_EQ(snapshot(proc.get()), before);
    }
    // The store refuses the same file with the same rule.
    TPersaObjectPtr<TBvDictStoredProc> named(newProc());
    named->SetSpLgName(QStringLiteral("SP_ORDERS"));
    named->SetOracleFileName(outside);
    named->SetSpOracle(QStringLiteral("-- text"));
    EXPECT_THROW(named->Store(TPersaConflictAction::caFail), EInOutError);
    EXPECT_FALSE(QFile::exists(outside));
}

// The Firebird texts run: the table made from the dictionary, the check,
// store and apply procedures created and called through the data-access
// layer, their effect read back.
TEST_F(SpGeneration, TheFirebirdProceduresRunOnTheEngine)
{
    TPersaObjectPtr<TBvDictTable> orders(table(QStringLiteral("ORDERS")));
    ASSERT_TRUE(orders);
    TClientDataSet cds;
    TStringList defaults;
    TStringList autoInc;
    orders->GetFields(TDBType::TDbINTERBASE, cds.FieldDefs(), &defaults, &autoInc, false);
    QStringList columns;
    for (int i = 0; i < cds.FieldDefs().Count(); ++i) {
        const TFieldDef* def = cds.FieldDefs().Items(i);
        columns << def->Name() + QLatin1Char(' ') +
                       GetSQLFieldType(int(def->DataType()), TDBType::TDbINTERBASE, def->Size(),
                                       def->Precision(), true, BooleanAsChar, KeepNVarChar) +
                       (def->Required() ? QStringLiteral(" NOT NULL") : QString());
    }
    columns << QStringLiteral("PRIMARY KEY (") +
                   orders->GetPrimaryKey()->GetIndexFieldNames().join(QStringLiteral(", ")) +
                   QLatin1Char(')');

    TFDConnection db;
    db.Params().Add(QStringLiteral("DriverID=FB"));
    db.Params().Add(QStringLiteral("Database=") + temp.path() + QStringLiteral("/db/orders.fdb"));
    db.Params().Add(QStringLiteral("User_Name=SYSDBA"));
    db.Params().Add(QStringLiteral("CreateDatabase=Yes"));
    db.Open();
    db.ExecSQL(QStringLiteral("CREATE TABLE ORDERS (") + columns.join(QStringLiteral(", ")) +
               QLatin1Char(')'));
    for (const TKind& kind : Kinds) {
        const QString text = generate(TDBType::TDbINTERBASE, QLatin1String(kind.Prefix), kind.Type,
                                      QLatin1String(kind.SpName), orders.get());
        ASSERT_NO_THROW(db.ExecSQL(text)) << text.toStdString();
    }
    auto rows = [&](const QString& sql) {
        QStringList result;
        for (const auto& row : db.Execute(sql, {}).Rows) {
            QStringList values;
            for (const TFDValue& value : row)
                values << (value.IsNull() ? QStringLiteral("<null>") : value.Value.ToString());
            result << values.join(QLatin1Char('|'));
        }
        return result;
    };
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM Bv_Store_ORDERS('ACME', 7, 'first')")),
              QStringList{"INSERTED"});
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM Bv_Store_ORDERS('ACME', 7, 'second')")),
              QStringList{"UPDATED"});
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM Bv_Store_ORDERS('ACME', 8, 'third')")),
              QStringList{"INSERTED"});
    EXPECT_EQ(rows(QStringLiteral("SELECT CDCMPANY, NRORD, DESCR FROM ORDERS ORDER BY NRORD")),
              (QStringList{"ACME|7|second", "ACME|8|third"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT FOUND, MSG FROM Bv_Check_ORDERS('ACME', 7)")),
              QStringList{"1|"});
    EXPECT_EQ(rows(QStringLiteral("SELECT FOUND, MSG FROM Bv_Check_ORDERS('ACME', NULL)")),
              QStringList{"0|Chiave incompleta per ORDERS: ?"});
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM Bv_Store_ORDERS('ACME', NULL, 'none')")),
              QStringList{"Chiave incompleta per ORDERS: ?"});
    db.ExecSQL(QStringLiteral("EXECUTE PROCEDURE Bv_ApplyChangeORDERS('ACME', 7)"));
    EXPECT_EQ(rows(QStringLiteral("SELECT NRORD FROM ORDERS")), QStringList{"8"});
    db.Close();
}

} // namespace
