// The dictionary-driven manager over a dictionary made here through the
// model's classes: every column kind, defaults, required flags, indexes,
// relations, the persistence keys, automatic triggers from the template
// fixtures, views, stored procedures and scripts of the four types.

#include "DbManagerDictSupport.h"
#include "DbManagerSupport.h"

#include "DCVDbManagerFireDACMessages.h"
#include "PersaQuery.h"

#include <QRegularExpression>

namespace FT = DictFieldTypes;
using namespace DCVDbManagerFireDACMessages;

class DbManagerDictionary : public DbManagerDictFixture
{
protected:
    void SetUp() override
    {
        DbManagerDictFixture::SetUp();
        const QDir templates(TestDataDir() + QStringLiteral("/src/DBStructure/Templates"));
        QDir().mkpath(FFolder + QStringLiteral("/Templates"));
        for (const QString& name : templates.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(templates.filePath(name), FFolder + QStringLiteral("/Templates/") + name));
        OpenDictionary();
        StorageUpperCase = true;
        PersaObjectSupport = true;
        AutoClassFields = true;
        AddTriggersForAutoContainers = true;
        AddTriggersForAudit = true;
        AuditCreationTimeStampField = QStringLiteral("CREATEDAT");
        AuditCreationUserIdField = QStringLiteral("CREATEDBY");
        AuditLastUpdateTimeStampField = QStringLiteral("UPDATEDAT");
        AuditLastUpdateUserIdField = QStringLiteral("UPDATEDBY");
        ForeignKeyFormat = QStringLiteral("FK_%s_%s");
        DetailForeignKeyFormat = QStringLiteral("FD_%s_%s");
        ChildPrefix = QStringLiteral("CV");
        DataLanguages = QStringLiteral("ITA;ENG");
        Build();
        Open();
    }
    void TearDown() override
    {
        FBuilder.reset();
        DbManagerDictFixture::TearDown();
        AutoClassFields = AddTriggersForAutoContainers = AddTriggersForAudit = false;
        AuditCreationTimeStampField.clear();
        AuditCreationUserIdField.clear();
        AuditLastUpdateTimeStampField.clear();
        AuditLastUpdateUserIdField.clear();
        ForeignKeyFormat = DetailForeignKeyFormat = QStringLiteral("%s_%s");
    }

    void Build()
    {
        FBuilder = std::make_unique<TDictBuilder>(Connector());
        TDictBuilder& b = *FBuilder;
        b.Module(QStringLiteral("MBase"));
        b.Module(QStringLiteral("MSales"), QStringLiteral("ACME"));
        b.Module(QStringLiteral("MKeys"), QString(), true);
        b.Store(b.Table(QStringLiteral("TPzPersaObject"), QStringLiteral("MBase"), QString()));

        TDictTable* tag = b.Table(QStringLiteral("TTag"), QStringLiteral("MKeys"));
        TDictField* code = b.Field(tag, QStringLiteral("Code"), FT::String, 10);
        code->SetFldRqd(true);
        code->SetIsPrimaryKey(true);
        b.Field(tag, QStringLiteral("Label"), FT::String, 40);
        b.Store(tag);

        TDictTable* customer = b.Table(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
        TDictField* cCode = b.Field(customer, QStringLiteral("Code"), FT::String, 10);
        cCode->SetFldRqd(true);
        cCode->SetFldDflVal(QStringLiteral("'X'"));
        b.Field(customer, QStringLiteral("Name"), FT::String, 60);
        b.Field(customer, QStringLiteral("Born"), FT::Date);
        b.Field(customer, QStringLiteral("Stamp"), FT::DateTime);
        b.Field(customer, QStringLiteral("Balance"), FT::Currency)->SetFldDflVal(QStringLiteral("0"));
        b.Field(customer, QStringLiteral("Rate"), FT::Float);
        b.Field(customer, QStringLiteral("Active"), FT::Boolean)->SetFldDflVal(QStringLiteral("1"));
        b.Field(customer, QStringLiteral("Notes"), FT::Memo);
        b.Field(customer, QStringLiteral("Visits"), FT::Integer);
        b.Field(customer, QStringLiteral("Rank"), FT::SmallInt);
        b.Field(customer, QStringLiteral("Opens"), FT::Time);
        b.Field(customer, QStringLiteral("Photo"), FT::Blob);
        b.Field(customer, QStringLiteral("CreatedAt"), FT::DateTime);
        b.Field(customer, QStringLiteral("CreatedBy"), FT::String, 31);
        b.Field(customer, QStringLiteral("UpdatedAt"), FT::DateTime);
        b.Field(customer, QStringLiteral("UpdatedBy"), FT::String, 31);
        b.Index(customer, QStringLiteral("UX_CUSTOMER_CODE"), QStringLiteral("CODE"), true);
        b.Index(customer, QStringLiteral("IX_CUSTOMER_NAME"), QStringLiteral("NAME;BORN"));
        b.Index(customer, QStringLiteral("IX_CUSTOMER_STAMP"), QStringLiteral("STAMP"), false, true);
        b.Store(customer);
        FCustomer = customer;
        FTag = tag;

        TDictTable* order = b.Table(QStringLiteral("TOrder"), QStringLiteral("MSales"));
        order->SetTabPhName(QStringLiteral("ORDERS"));
        b.Field(order, QStringLiteral("Number"), FT::Integer)->SetFldRqd(true);
        b.Field(order, QStringLiteral("OrderDate"), FT::Date);
        b.Reference(order, QStringLiteral("Customer"), QStringLiteral("TCustomer"), true);
        b.Reference(order, QStringLiteral("InvoiceTo"), QStringLiteral("TCustomer"));
        b.Index(order, QStringLiteral("UX_ORDERS_NUMBER"), QStringLiteral("NUMBER"), true);
        b.Trigger(order, QStringLiteral("GEN"), QStringLiteral("ORDERS_NUMBER_BI"),
                  QStringLiteral("ACTIVE BEFORE INSERT POSITION 5\r\nAS\r\nBEGIN\r\n  IF (NEW.NUMBER IS NULL) THEN\r\n"
                                 "    NEW.NUMBER = GEN_ID(GEN_ORDERS, 1);\r\nEND"));
        b.Store(order);

        TDictTable* line = b.Table(QStringLiteral("TOrderLine"), QStringLiteral("MSales"));
        TDictField* owner = b.Reference(line, QStringLiteral("OrderRef"), QStringLiteral("TOrder"));
        owner->SetFldContainer(QStringLiteral("Lines"));
        b.Field(line, QStringLiteral("Quantity"), FT::Integer)->SetFldRqd(true);
        b.Field(line, QStringLiteral("Price"), FT::Currency);
        b.Field(line, QStringLiteral("TagCode"), FT::String, 10);
        b.Relation(line, QStringLiteral("TAGCODE"), QStringLiteral("TAG"), QStringLiteral("CODE"));
        b.Store(line);
        b.Field(order, QStringLiteral("Lines"), FT::Container)->SetFldLkClass(QStringLiteral("TOrderLine"));
        b.Store(order);

        b.StoredProc(QStringLiteral("CVF$NEXT_NUMBER"), QStringLiteral("MBase"),
                     QStringLiteral("(N INTEGER)\r\nRETURNS (R INTEGER)\r\nAS\r\nBEGIN\r\n  R = N + 1;\r\n  SUSPEND;\r\nEND"),
                     1);
        b.StoredProc(QStringLiteral("SP_CUSTOMER_COUNT"), QStringLiteral("MSales"),
                     QStringLiteral("RETURNS (N INTEGER)\r\nAS\r\nBEGIN\r\n  SELECT COUNT(*) FROM V_ORDER_TOTALS "
                                    "INTO :N;\r\n  SUSPEND;\r\nEND"),
                     2);
        b.View(QStringLiteral("V_ORDER_TOTALS"), QStringLiteral("MSales"),
               QStringLiteral("CREATE VIEW V_ORDER_TOTALS (ORDERID, TOTAL) AS\r\nSELECT ORDERREFID, SUM(QUANTITY * "
                              "PRICE) FROM ORDERLINE GROUP BY ORDERREFID"),
               1);
        b.View(QStringLiteral("V_NEXT"), QStringLiteral("MBase"),
               QStringLiteral("CREATE VIEW V_NEXT (R) AS SELECT R FROM CVF$NEXT_NUMBER(1)"), 2);
        b.Script(QStringLiteral("BCD"), QStringLiteral("SC_SEQUENCE"), QString(), QStringLiteral("MSales"),
                 QStringLiteral("SET TERM ^ ;\r\nEXECUTE BLOCK AS\r\nBEGIN\r\n  IF (NOT EXISTS(SELECT 1 FROM "
                                "RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_ORDERS')) THEN\r\n    EXECUTE "
                                "STATEMENT 'CREATE SEQUENCE GEN_ORDERS';\r\nEND^\r\nSET TERM ; ^\r\n"));
        b.Script(QStringLiteral("BCT"), QStringLiteral("SC_BEFORE_TAG"), QStringLiteral("TAG"), QStringLiteral("MKeys"),
                 QStringLiteral("SET TERM ^ ;\r\nEXECUTE BLOCK AS\r\nDECLARE X INTEGER;\r\nBEGIN\r\n  X = 1;\r\nEND^\r\n"
                                "SET TERM ; ^\r\n"));
        b.Script(QStringLiteral("ACT"), QStringLiteral("SC_AFTER_TAG"), QStringLiteral("TAG"), QStringLiteral("MKeys"),
                 QStringLiteral("UPDATE OR INSERT INTO TAG (ID, DX, CODE, LABEL) VALUES ('A', 'Alpha', 'A', "
                                "'Alpha') MATCHING (CODE);\r\nUPDATE OR INSERT INTO TAG (ID, DX, CODE, LABEL) VALUES "
                                "('B', 'Beta', 'B', 'Beta') MATCHING (CODE);"));
        b.Script(QStringLiteral("ACD"), QStringLiteral("SC_RESTART"), QString(), QStringLiteral("MSales"),
                 QStringLiteral("ALTER SEQUENCE GEN_ORDERS RESTART WITH 100;"));
    }

    // The rows of the tests: two customers, an order with a line.
    void FillRows()
    {
        Exec(QStringLiteral("INSERT INTO CUSTOMER (CLASS, ID, DX, CODE, NAME, BORN, VISITS, RANK, RATE) VALUES "
                            "('TCVCustomer', 'C1', 'First', 'A', 'Anna', '2001-02-03', 7, 1, 1.5)"));
        Exec(QStringLiteral("INSERT INTO CUSTOMER (CLASS, ID, DX, CODE, NAME, VISITS, RANK) VALUES "
                            "('TCVCustomer', 'C2', 'Second', 'B', 'Bruno', 9, 2)"));
        Exec(QStringLiteral("INSERT INTO ORDERS (CLASS, ID, DX, CUSTOMERCLASS, CUSTOMERID) VALUES "
                            "('TCVOrder', 'O1', 'Order', 'TCVCustomer', 'C1')"));
        Exec(QStringLiteral("INSERT INTO ORDERLINE (CLASS, ID, DX, ORDERREFID, QUANTITY, PRICE, TAGCODE) VALUES "
                            "('TCVOrderLine', 'L1', 'Line', 'O1', 3, 2.5, 'A')"));
    }
    QStringList Customers()
    {
        return Rows(QStringLiteral("SELECT ID, DX, CODE, NAME, BORN FROM CUSTOMER ORDER BY ID"));
    }
    // The error lines of the log.
    QStringList Errors() const
    {
        QStringList out;
        const TStringList& log = FManager->LogResult();
        for (int i = 0; i < log.Count(); ++i)
            if (log[i].startsWith(ERROR_PREFIX() + QStringLiteral(": ")))
                out << log[i];
        return out;
    }
    // Statements that create, change, fill or drop a table.
    static QStringList TableStatements(const QStringList& statements)
    {
        QStringList out;
        for (const QString& s : statements)
            if (s.startsWith(u"CREATE TABLE") || s.startsWith(u"DROP TABLE") || s.startsWith(u"INSERT INTO") ||
                s.contains(u"ALTER COLUMN") || s.contains(u" ADD \"") || s.contains(u" DROP \"") ||
                s.contains(u"INDEX"))
                out << s;
        return out;
    }
    void ExpectSettled()
    {
        EXPECT_EQ(Verify().toStdString(), "");
        EXPECT_TRUE(Create());
        EXPECT_EQ(Log().toStdString(), "");
        EXPECT_EQ(TableStatements(Statements()), QStringList());
    }

    std::unique_ptr<TDictBuilder> FBuilder;
    TDictTable* FCustomer = nullptr;
    TDictTable* FTag = nullptr;
};

TEST_F(DbManagerDictionary, CreatedOnAnEmptyDatabaseItVerifiesCleanAndASecondRunTouchesNoTable)
{
    // The script of the whole database, written without touching it.
    EXPECT_TRUE(Create(false));
    CompareWithExpected(QStringLiteral("dictionary-create-FB.sql"), Script());
    EXPECT_NE(Verify(), QString());

    EXPECT_TRUE(Create());
    // Only the drops of objects not there yet fail.
    for (const QString& line : Errors())
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^ERROR: Delet(e|ion) of")))) << line.toStdString();
    EXPECT_FALSE(Errors().isEmpty());
    EXPECT_EQ(Verify().toStdString(), "");

    // Every object works: the after-table script filled the tags, the
    // after-database script restarted the sequence that the order trigger
    // uses, the class trigger filled the class of the optional reference,
    // the views and procedures answer, the keys hold.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE, LABEL FROM TAG ORDER BY CODE")), (QStringList{"A|Alpha", "B|Beta"}));
    FillRows();
    Exec(QStringLiteral("UPDATE ORDERS SET INVOICETOID = 'C2' WHERE ID = 'O1'"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT NUMBER, INVOICETOCLASS FROM ORDERS")), (QStringList{"101|TCVCustomer"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT R FROM V_NEXT")), (QStringList{"2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT N FROM SP_CUSTOMER_COUNT")), (QStringList{"1"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ORDERREFCLASS, TOTAL FROM ORDERLINE JOIN V_ORDER_TOTALS ON ORDERID = ORDERREFID")),
              (QStringList{"TCVOrder|7.5000"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT UPDATECOUNT FROM ORDERS")), (QStringList{"1"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER WHERE CREATEDBY IS NOT NULL AND UPDATEDAT IS NOT NULL")),
              (QStringList{"2"}));
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO ORDERLINE (CLASS, ID, DX, QUANTITY, TAGCODE) VALUES "
                                     "('TCVOrderLine', 'L2', 'Line', 1, 'Z')")),
                 Exception);
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO ORDERS (CLASS, ID, DX, CUSTOMERCLASS, CUSTOMERID) VALUES "
                                     "('TCVOrder', 'O2', 'Order', 'TCVCustomer', 'NOBODY')")),
                 Exception);

    // Run again: every drop finds its object, no table is touched.
    EXPECT_TRUE(Create());
    EXPECT_EQ(Log().toStdString(), "");
    EXPECT_EQ(TableStatements(Statements()), QStringList());
    CompareWithExpected(QStringLiteral("dictionary-create-again-FB.sql"), Script());
    EXPECT_EQ(Customers().size(), 2);

    // Script only: the same script, nothing executed.
    const QString executed = Script();
    Exec(QStringLiteral("DELETE FROM TAG WHERE CODE = 'B'"));
    EXPECT_TRUE(Create(false));
    EXPECT_EQ(Script().toStdString(), executed.toStdString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE FROM TAG")), (QStringList{"A"}));
    EXPECT_EQ(Verify().toStdString(), "");
}

TEST_F(DbManagerDictionary, ChangesApplyInPlaceAndThroughACopyKeepingTheRows)
{
    for (const QString& alias : {QStringLiteral("TEST"), QStringLiteral("OTHER")}) {
        Open(alias);
        EXPECT_TRUE(Create());
        FillRows();
    }
    const QStringList before = Customers();
    ASSERT_EQ(before.size(), 2);

    // A rename, a longer column, a new default, a required column, an index
    // on fewer columns.
    TDictBuilder& b = *FBuilder;
    FCustomer->GetFieldByLgName(QStringLiteral("Visits"))->SetFldPhName(QStringLiteral("VISITCOUNT"));
    FCustomer->GetFieldByLgName(QStringLiteral("Name"))->SetFldLen(80);
    FCustomer->GetFieldByLgName(QStringLiteral("Name"))->SetFldRqd(true);
    FCustomer->GetFieldByLgName(QStringLiteral("Balance"))->SetFldDflVal(QStringLiteral("5"));
    for (int i = 0; i < FCustomer->DictIndexeCount(); ++i)
        if (FCustomer->GetDictIndexes(i)->KeyLgName() == u"IX_CUSTOMER_NAME")
            FCustomer->GetDictIndexes(i)->SetKeyFlds(QStringLiteral("NAME"));
    b.Store(FCustomer);
    struct Run
    {
        QString Alias;
        TUpgradeMode Mode;
    };
    for (const Run& run : {Run{QStringLiteral("TEST"), TUpgradeMode::umAlterTable},
                           Run{QStringLiteral("OTHER"), TUpgradeMode::umTempTables}}) {
        SCOPED_TRACE(run.Alias.toStdString());
        Open(run.Alias);
        EXPECT_NE(Verify(), QString());
        EXPECT_TRUE(Create(true, run.Mode));
        EXPECT_EQ(Errors(), QStringList()) << Log().toStdString();
        EXPECT_EQ(Customers(), before);
        CompareWithExpected(QStringLiteral("dictionary-change-%1-FB.sql").arg(run.Alias.toLower()), Script());
        ExpectSettled();
    }
    Open(QStringLiteral("TEST"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT VISITCOUNT FROM CUSTOMER ORDER BY ID")), (QStringList{"7", "9"}));

    // A column more, one less, one of a wider type.
    b.Field(FCustomer, QStringLiteral("Email"), FT::String, 80);
    for (int i = 0; i < FCustomer->DictFieldCount(); ++i)
        if (FCustomer->GetDictFields(i)->FldLgName() == u"Rate")
            FCustomer->_DictFields->Delete(i);
    b.SetType(FCustomer->GetFieldByLgName(QStringLiteral("Rank")), FT::Integer);
    b.Store(FCustomer);
    for (const Run& run : {Run{QStringLiteral("TEST"), TUpgradeMode::umAlterTable},
                           Run{QStringLiteral("OTHER"), TUpgradeMode::umTempTables}}) {
        SCOPED_TRACE(run.Alias.toStdString());
        Open(run.Alias);
        EXPECT_TRUE(Create(true, run.Mode));
        EXPECT_EQ(Errors(), QStringList()) << Log().toStdString();
        EXPECT_EQ(Customers(), before);
        EXPECT_EQ(Rows(QStringLiteral("SELECT RANK, EMAIL FROM CUSTOMER ORDER BY ID")),
                  (QStringList{"1|<null>", "2|<null>"}));
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ORDERLINE")), (QStringList{"1"}));
        ExpectSettled();
    }
}

TEST_F(DbManagerDictionary, AFailedRebuildLeavesTheTableWithItsDefinitionAndRows)
{
    EXPECT_TRUE(Create());
    FillRows();
    Exec(QStringLiteral("INSERT INTO CUSTOMER (CLASS, ID, DX, CODE) VALUES ('TCVCustomer', 'C3', 'Third', 'C')"));
    const QStringList before = Customers();
    // The third customer has no name: the rows do not fit a required name.
    FCustomer->GetFieldByLgName(QStringLiteral("Name"))->SetFldRqd(true);
    FBuilder->Store(FCustomer);
    EXPECT_TRUE(Create(true, TUpgradeMode::umTempTables));
    EXPECT_TRUE(Log().contains(Format(ERR_REBUILD_RESTORED(), {QStringLiteral("CUSTOMER")}))) << Log().toStdString();
    EXPECT_EQ(Customers(), before);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'APP_CUSTOMER'")),
              (QStringList{"0"}));
    // The old definition: a verify names the required flag only.
    const QString verify = Verify();
    EXPECT_TRUE(verify.contains(u"NAME")) << verify.toStdString();
    EXPECT_EQ(Errors().size(), 1) << verify.toStdString();

    // A failure after the drop: the same.
    FManager->OnRebuildStep = [](const QString& step) {
        if (step == u"fill table")
            throw EDatabaseError(QStringLiteral("injected"));
    };
    Exec(QStringLiteral("UPDATE CUSTOMER SET NAME = 'Carla' WHERE ID = 'C3'"));
    const QStringList named = Customers();
    EXPECT_TRUE(Create(true, TUpgradeMode::umTempTables));
    EXPECT_TRUE(Log().contains(u"injected")) << Log().toStdString();
    EXPECT_TRUE(Log().contains(Format(ERR_REBUILD_RESTORED(), {QStringLiteral("CUSTOMER")})));
    EXPECT_EQ(Customers(), named);
    FManager->OnRebuildStep = nullptr;
    EXPECT_TRUE(Create(true, TUpgradeMode::umTempTables));
    EXPECT_EQ(Errors(), QStringList()) << Log().toStdString();
    EXPECT_EQ(Customers(), named);
    EXPECT_EQ(Verify().toStdString(), "");
}


