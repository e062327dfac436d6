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

// Fixture for the tests below: SetUp fills a dictionary through the model's classes and opens a
// manager over it, but creates no table in the database, so a test that needs real tables runs
// Create first. Tests then change the dictionary through FCustomer, FTag or FBuilder, store the
// change and run the manager again, judging it by its script, its log and the rows that remain.
class DbManagerDictionary : public DbManagerDictFixture
{
protected:
    // The order matters: the base fixture comes first because FFolder and the connector are used
    // here, the templates are in place before anything asks for triggers, and the settings are
    // assigned before Build and Open so that both work under them.
    void SetUp() override
    {
        DbManagerDictFixture::SetUp();
        const QDir templates(TestDataDir() + QStringLiteral("/src/DBStructure/Templates"));
        // QFile::copy makes no folders and returns false when the target exists, so the folder has
        // to be there first. A failed copy is fatal for SetUp: the test body is then skipped,
        // while TearDown still runs.
        QDir().mkpath(FFolder + QStringLiteral("/Templates"));
        for (const QString& name : templates.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(templates.filePath(name), FFolder + QStringLiteral("/Templates/") + name));
        OpenDictionary();
        StorageUpperCase = true;
        PersaObjectSupport = true;
        AutoClassFields = true;
        AddTriggersForAutoContainers = true;
        AddTriggersForAudit = true;
        // The four audit names are the upper-case forms of CreatedAt, CreatedBy, UpdatedAt and
        // UpdatedBy, which Build gives to TCustomer alone. A rename on one side needs the same
        // rename on the other.
        AuditCreationTimeStampField = QStringLiteral("CREATEDAT");
        AuditCreationUserIdField = QStringLiteral("CREATEDBY");
        AuditLastUpdateTimeStampField = QStringLiteral("UPDATEDAT");
        AuditLastUpdateUserIdField = QStringLiteral("UPDATEDBY");
        // The first %s takes the table and the second the reference: ORDERS and CUSTOMER give
        // FK_ORDERS_CUSTOMER. A reference that belongs to a container takes the other format, as
        // in FD_ORDERLINE_ORDERREF, so the tests can tell which rule named a key.
        ForeignKeyFormat = QStringLiteral("FK_%s_%s");
        DetailForeignKeyFormat = QStringLiteral("FD_%s_%s");
        // The prefix shows in the class names stored in the rows: TCustomer is written as
        // TCVCustomer. FillRows spells the names that way, and the class triggers are expected to
        // fill in the same form.
        ChildPrefix = QStringLiteral("CV");
        DataLanguages = QStringLiteral("ITA;ENG");
        Build();
        Open();
    }
    void TearDown() override
    {
        // The builder was made on Connector(), so it goes while the base fixture is still up. The
        // reset also works when SetUp stopped before Build and the pointer is still null.
        FBuilder.reset();
        DbManagerDictFixture::TearDown();
        AutoClassFields = AddTriggersForAutoContainers = AddTriggersForAudit = false;
        AuditCreationTimeStampField.clear();
        AuditCreationUserIdField.clear();
        AuditLastUpdateTimeStampField.clear();
        AuditLastUpdateUserIdField.clear();
        // With both formats back to the same plain pattern, a later fixture sees no FK_ or FD_
        // names it did not ask for.
        ForeignKeyFormat = DetailForeignKeyFormat = QStringLiteral("%s_%s");
    }

    // Writes the whole dictionary: modules, then tables from the referenced to the referring ones,
    // then procedures, views and scripts. Many expected values below come from here, among them
    // the counts (five tables, two views, two procedures, four scripts) and the order in which the
    // passes visit the tables.
    void Build()
    {
        FBuilder = std::make_unique<TDictBuilder>(Connector());
        TDictBuilder& b = *FBuilder;
        b.Module(QStringLiteral("MBase"));
        // MSales belongs to the company ACME, which the filter test uses to show that another
        // company leaves its tables alone. The last argument of MKeys is what
        // isModuleUsePrimaryKey reports as true.
        b.Module(QStringLiteral("MSales"), QStringLiteral("ACME"));
        b.Module(QStringLiteral("MKeys"), QString(), true);
        b.Store(b.Table(QStringLiteral("TPzPersaObject"), QStringLiteral("MBase"), QString()));

        TDictTable* tag = b.Table(QStringLiteral("TTag"), QStringLiteral("MKeys"));
        TDictField* code = b.Field(tag, QStringLiteral("Code"), FT::String, 10);
        code->SetFldRqd(true);
        // CODE is the key that the relation of ORDERLINE.TAGCODE points to; a foreign key can
        // refer only to columns with a primary or unique key, so the relation depends on this
        // flag.
        code->SetIsPrimaryKey(true);
        b.Field(tag, QStringLiteral("Label"), FT::String, 40);
        b.Store(tag);

        TDictTable* customer = b.Table(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
        TDictField* cCode = b.Field(customer, QStringLiteral("Code"), FT::String, 10);
        cCode->SetFldRqd(true);
        // Defaults are SQL text: a string carries its own quotes, whereas the 0 and 1 below stand
        // bare.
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
        // The columns of an index are one list separated by semicolons. The change test shortens
        // this one to NAME, so the index must be made again although its name stays.
        b.Index(customer, QStringLiteral("IX_CUSTOMER_NAME"), QStringLiteral("NAME;BORN"));
        b.Index(customer, QStringLiteral("IX_CUSTOMER_STAMP"), QStringLiteral("STAMP"), false, true);
        b.Store(customer);
        // Kept for the tests that alter these two tables. The members are plain pointers and the
        // fixture deletes neither.
        FCustomer = customer;
        FTag = tag;

        TDictTable* order = b.Table(QStringLiteral("TOrder"), QStringLiteral("MSales"));
        // ORDER is a reserved word in SQL, so the table gets another physical name. Statements and
        // table filters use ORDERS, while lookups by class still use TOrder.
        order->SetTabPhName(QStringLiteral("ORDERS"));
        b.Field(order, QStringLiteral("Number"), FT::Integer)->SetFldRqd(true);
        b.Field(order, QStringLiteral("OrderDate"), FT::Date);
        // A reference is stored as two columns, here CUSTOMERCLASS and CUSTOMERID. This one is
        // required; InvoiceTo is optional, and its class column is left to the automatic trigger
        // when a statement sets only the ID.
        b.Reference(order, QStringLiteral("Customer"), QStringLiteral("TCustomer"), true);
        b.Reference(order, QStringLiteral("InvoiceTo"), QStringLiteral("TCustomer"));
        b.Index(order, QStringLiteral("UX_ORDERS_NUMBER"), QStringLiteral("NUMBER"), true);
        // NUMBER is required, yet FillRows leaves it out, so the insert of an order depends on
        // this trigger. It acts only on a null, so a number given by the statement is kept. The
        // sequence it uses comes from the script SC_SEQUENCE.
        b.Trigger(order, QStringLiteral("GEN"), QStringLiteral("ORDERS_NUMBER_BI"),
                  QStringLiteral("ACTIVE BEFORE INSERT POSITION 5\r\nAS\r\nBEGIN\r\n  IF (NEW.NUMBER IS NULL) THEN\r\n"
                                 "    NEW.NUMBER = GEN_ID(GEN_ORDERS, 1);\r\nEND"));
        b.Store(order);

        TDictTable* line = b.Table(QStringLiteral("TOrderLine"), QStringLiteral("MSales"));
        TDictField* owner = b.Reference(line, QStringLiteral("OrderRef"), QStringLiteral("TOrder"));
        // Naming the container Lines turns the reference into that of a detail to its owner, which
        // is why its key is named with DetailForeignKeyFormat.
        owner->SetFldContainer(QStringLiteral("Lines"));
        b.Field(line, QStringLiteral("Quantity"), FT::Integer)->SetFldRqd(true);
        b.Field(line, QStringLiteral("Price"), FT::Currency);
        b.Field(line, QStringLiteral("TagCode"), FT::String, 10);
        // A relation written in the dictionary itself, on a plain column instead of a reference.
        // Its constraint is named TAG_CODE and it is made even when the persistence keys are not
        // asked for.
        b.Relation(line, QStringLiteral("TAGCODE"), QStringLiteral("TAG"), QStringLiteral("CODE"));
        b.Store(line);
        // TOrder and TOrderLine name each other. TOrder is therefore stored first without its
        // container, then the line that refers to it, and then TOrder again with the container
        // field, once the class it names exists.
        b.Field(order, QStringLiteral("Lines"), FT::Container)->SetFldLkClass(QStringLiteral("TOrderLine"));
        b.Store(order);

        // The text of a procedure starts at its parameters, since the manager puts CREATE
        // PROCEDURE and the name before it; a view holds its full statement. V_NEXT reads this
        // procedure and SP_CUSTOMER_COUNT reads a view, so creation has to go procedure, views,
        // procedure. One single pass over the procedures could not serve both.
        b.StoredProc(QStringLiteral("CVF$NEXT_NUMBER"), QStringLiteral("MBase"),
                     QStringLiteral("(N INTEGER)\r\nRETURNS (R INTEGER)\r\nAS\r\nBEGIN\r\n  R = N + 1;\r\n  SUSPEND;\r\nEND"),
                     1);
        // The count is of the rows of V_ORDER_TOTALS, one for each order that has lines. With the
        // rows of FillRows it gives 1, although there are two customers.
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
        // The block holds semicolons, so the terminator is changed around it. Scripts run again at
        // every Create, hence the test on RDB$GENERATORS before creating; the CREATE is passed as
        // a string because a block cannot contain DDL directly. The sequence must exist before the
        // order trigger and SC_RESTART use it.
        b.Script(QStringLiteral("BCD"), QStringLiteral("SC_SEQUENCE"), QString(), QStringLiteral("MSales"),
                 QStringLiteral("SET TERM ^ ;\r\nEXECUTE BLOCK AS\r\nBEGIN\r\n  IF (NOT EXISTS(SELECT 1 FROM "
                                "RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_ORDERS')) THEN\r\n    EXECUTE "
                                "STATEMENT 'CREATE SEQUENCE GEN_ORDERS';\r\nEND^\r\nSET TERM ; ^\r\n"));
        // The block sets a local variable and leaves nothing in the database, so its presence can
        // be seen in the written script alone.
        b.Script(QStringLiteral("BCT"), QStringLiteral("SC_BEFORE_TAG"), QStringLiteral("TAG"), QStringLiteral("MKeys"),
                 QStringLiteral("SET TERM ^ ;\r\nEXECUTE BLOCK AS\r\nDECLARE X INTEGER;\r\nBEGIN\r\n  X = 1;\r\nEND^\r\n"
                                "SET TERM ; ^\r\n"));
        // MATCHING (CODE) makes the script repeatable: the first run inserts A and B, a later one
        // updates the same two rows where a plain INSERT would break the key. The rows are also
        // what TAGCODE 'A' in FillRows refers to.
        b.Script(QStringLiteral("ACT"), QStringLiteral("SC_AFTER_TAG"), QStringLiteral("TAG"), QStringLiteral("MKeys"),
                 QStringLiteral("UPDATE OR INSERT INTO TAG (ID, DX, CODE, LABEL) VALUES ('A', 'Alpha', 'A', "
                                "'Alpha') MATCHING (CODE);\r\nUPDATE OR INSERT INTO TAG (ID, DX, CODE, LABEL) VALUES "
                                "('B', 'Beta', 'B', 'Beta') MATCHING (CODE);"));
        // Every executed Create puts the sequence back to 100, so the next order without a number
        // gets 101. A test that adds orders both before and after a second run would be given 101
        // twice.
        b.Script(QStringLiteral("ACD"), QStringLiteral("SC_RESTART"), QString(), QStringLiteral("MSales"),
                 QStringLiteral("ALTER SEQUENCE GEN_ORDERS RESTART WITH 100;"));
    }

    // The rows of the tests: two customers, an order with a line.
    void FillRows()
    {
        // Needs an executed Create: the tables, the sequence and the tag A must exist. C1 has a
        // birth date and a rate and C2 has neither, so nulls are carried through the upgrades as
        // well. Both have a name, which lets the change test make NAME required.
        Exec(QStringLiteral("INSERT INTO CUSTOMER (CLASS, ID, DX, CODE, NAME, BORN, VISITS, RANK, RATE) VALUES "
                            "('TCVCustomer', 'C1', 'First', 'A', 'Anna', '2001-02-03', 7, 1, 1.5)"));
        Exec(QStringLiteral("INSERT INTO CUSTOMER (CLASS, ID, DX, CODE, NAME, VISITS, RANK) VALUES "
                            "('TCVCustomer', 'C2', 'Second', 'B', 'Bruno', 9, 2)"));
        // NUMBER is left to the order trigger, and ORDERREFCLASS in the next insert to the class
        // trigger, so these inserts also test that the triggers work.
        Exec(QStringLiteral("INSERT INTO ORDERS (CLASS, ID, DX, CUSTOMERCLASS, CUSTOMERID) VALUES "
                            "('TCVOrder', 'O1', 'Order', 'TCVCustomer', 'C1')"));
        Exec(QStringLiteral("INSERT INTO ORDERLINE (CLASS, ID, DX, ORDERREFID, QUANTITY, PRICE, TAGCODE) VALUES "
                            "('TCVOrderLine', 'L1', 'Line', 'O1', 3, 2.5, 'A')"));
    }
    QStringList Customers()
    {
        // The columns are those whose values must outlive each change the tests make. VISITS is
        // renamed, RATE is deleted and RANK changes type, so they stay out; otherwise a list taken
        // before an upgrade could not be compared with one taken after it.
        return Rows(QStringLiteral("SELECT ID, DX, CODE, NAME, BORN FROM CUSTOMER ORDER BY ID"));
    }
    // The error lines of the log.
    QStringList Errors() const
    {
        // Warnings and other lines are left out, so an empty list means that nothing failed, not
        // that the log is empty.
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
        // Keys, triggers, views and procedures are made again on each run and must not count. The
        // quote in ' ADD "' lets a new column match but not ADD CONSTRAINT. The tag script does
        // not match either, since its statements start with UPDATE OR INSERT and not with INSERT
        // INTO.
        QStringList out;
        for (const QString& s : statements)
            if (s.startsWith(u"CREATE TABLE") || s.startsWith(u"DROP TABLE") || s.startsWith(u"INSERT INTO") ||
                s.contains(u"ALTER COLUMN") || s.contains(u" ADD \"") || s.contains(u" DROP \"") ||
                s.contains(u"INDEX"))
                out << s;
        return out;
    }
    // Proves that an upgrade reached its goal: the verify finds no difference, and one more
    // executed run logs nothing and leaves tables, columns and indexes alone. A column that the
    // manager compares wrongly with its own result would show here as a change made over and over.
    void ExpectSettled()
    {
        EXPECT_EQ(Verify().toStdString(), "");
        EXPECT_TRUE(Create());
        EXPECT_EQ(Log().toStdString(), "");
        EXPECT_EQ(TableStatements(Statements()), QStringList());
    }

    std::unique_ptr<TDictBuilder> FBuilder;
    // After a change the tests call FBuilder->Store before they run the manager.
    TDictTable* FCustomer = nullptr;
    // Results come back through the same object: after GetReadOnlyTablesData the test reads the
    // records straight from here.
    TDictTable* FTag = nullptr;
};

// Three runs over one database: script only, executed, then executed again on the finished
// database. The first and the last are compared with stored scripts, so a change in the order or
// the text of the statements fails here even when the result works.
TEST_F(DbManagerDictionary, CreatedOnAnEmptyDatabaseItVerifiesCleanAndASecondRunTouchesNoTable)
{
    // The script of the whole database, written without touching it.
    EXPECT_TRUE(Create(false));
    CompareWithExpected(QStringLiteral("dictionary-create-FB.sql"), Script());
    // The database must still differ from the dictionary, which shows that the run above wrote its
    // script and executed nothing.
    EXPECT_NE(Verify(), QString());

    EXPECT_TRUE(Create());
    // Nothing fails: the objects the empty database lacks are not dropped.
    EXPECT_EQ(Errors().join(u'\n').toStdString(), "");
    EXPECT_EQ(Verify().toStdString(), "");

    // Every object works: the after-table script filled the tags, the
    // after-database script restarted the sequence that the order trigger
    // uses, the class trigger filled the class of the optional reference,
    // the views and procedures answer, the keys hold.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE, LABEL FROM TAG ORDER BY CODE")), (QStringList{"A|Alpha", "B|Beta"}));
    FillRows();
    // Sets the ID alone, so that INVOICETOCLASS can come only from the class trigger.
    Exec(QStringLiteral("UPDATE ORDERS SET INVOICETOID = 'C2' WHERE ID = 'O1'"));
    // SC_RESTART left the sequence at 100 and the order trigger adds 1, which gives 101.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NUMBER, INVOICETOCLASS FROM ORDERS")), (QStringList{"101|TCVCustomer"}));
    // V_NEXT calls the procedure with 1, and 1 + 1 gives 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT R FROM V_NEXT")), (QStringList{"2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT N FROM SP_CUSTOMER_COUNT")), (QStringList{"1"}));
    // The only line has quantity 3 and price 2.5, so the total is 7.5, shown with four decimals.
    // TCVOrder was not in the insert: the class trigger wrote it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ORDERREFCLASS, TOTAL FROM ORDERLINE JOIN V_ORDER_TOTALS ON ORDERID = ORDERREFID")),
              (QStringList{"TCVOrder|7.5000"}));
    // The order has had one insert and one UPDATE, and together they leave the counter at 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT UPDATECOUNT FROM ORDERS")), (QStringList{"1"}));
    // Neither insert of a customer names an audit column, so the values come from the audit
    // triggers.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER WHERE CREATEDBY IS NOT NULL AND UPDATEDAT IS NOT NULL")),
              (QStringList{"2"}));
    // No tag has the code Z, so the dictionary's own relation refuses the row. The next insert
    // tests a persistence key in the same way, with a customer that does not exist.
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
    // Leaves a trace for the run below: if it executed its script, SC_AFTER_TAG would put B back.
    // The line of FillRows uses tag A, so no key stops this delete.
    Exec(QStringLiteral("DELETE FROM TAG WHERE CODE = 'B'"));
    EXPECT_TRUE(Create(false));
    EXPECT_EQ(Script().toStdString(), executed.toStdString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE FROM TAG")), (QStringList{"A"}));
    EXPECT_EQ(Verify().toStdString(), "");
}

// Applies the same dictionary changes to two databases, TEST by altering the tables in place and
// OTHER by rebuilding them through a copy. Both ways must keep the rows and end at a definition
// that verifies without differences.
TEST_F(DbManagerDictionary, ChangesApplyInPlaceAndThroughACopyKeepingTheRows)
{
    // Both databases are created and filled before the dictionary changes, so each upgrade starts
    // from the same old definition.
    for (const QString& alias : {QStringLiteral("TEST"), QStringLiteral("OTHER")}) {
        Open(alias);
        EXPECT_TRUE(Create());
        FillRows();
    }
    // Read from OTHER, the last one opened, and used for both, since FillRows put the same rows in
    // each.
    const QStringList before = Customers();
    ASSERT_EQ(before.size(), 2);

    // A rename, a longer column, a new default, a required column, an index
    // on fewer columns.
    TDictBuilder& b = *FBuilder;
    // Only the physical name changes, so the field is still found as Visits.
    FCustomer->GetFieldByLgName(QStringLiteral("Visits"))->SetFldPhName(QStringLiteral("VISITCOUNT"));
    FCustomer->GetFieldByLgName(QStringLiteral("Name"))->SetFldLen(80);
    FCustomer->GetFieldByLgName(QStringLiteral("Name"))->SetFldRqd(true);
    FCustomer->GetFieldByLgName(QStringLiteral("Balance"))->SetFldDflVal(QStringLiteral("5"));
    for (int i = 0; i < FCustomer->DictIndexeCount(); ++i)
        if (FCustomer->GetDictIndexes(i)->KeyLgName() == u"IX_CUSTOMER_NAME")
            FCustomer->GetDictIndexes(i)->SetKeyFlds(QStringLiteral("NAME"));
    b.Store(FCustomer);
    // Ties each database to its upgrade mode. The second round uses the same pairs, so each mode
    // also works on a table it has upgraded before.
    struct Run
    {
        QString Alias;
        TUpgradeMode Mode;
    };
    for (const Run& run : {Run{QStringLiteral("TEST"), TUpgradeMode::umAlterTable},
                           Run{QStringLiteral("OTHER"), TUpgradeMode::umTempTables}}) {
        SCOPED_TRACE(run.Alias.toStdString());
        Open(run.Alias);
        // The stored changes must be seen as differences first; without this check an upgrade that
        // did nothing could pass for a good one.
        EXPECT_NE(Verify(), QString());
        EXPECT_TRUE(Create(true, run.Mode));
        EXPECT_EQ(Errors(), QStringList()) << Log().toStdString();
        EXPECT_EQ(Customers(), before);
        CompareWithExpected(QStringLiteral("dictionary-change-%1-FB.sql").arg(run.Alias.toLower()), Script());
        ExpectSettled();
    }
    Open(QStringLiteral("TEST"));
    // The values 7 and 9 were written as VISITS. Finding them under the new name shows that the
    // column was renamed, not dropped and added empty.
    EXPECT_EQ(Rows(QStringLiteral("SELECT VISITCOUNT FROM CUSTOMER ORDER BY ID")), (QStringList{"7", "9"}));

    // A column more, one less, one of a wider type.
    b.Field(FCustomer, QStringLiteral("Email"), FT::String, 80);
    // The count is read again on each pass, so the index stays within the list after the delete.
    // One field alone is called Rate.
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
        // RANK keeps 1 and 2 through the change from SmallInt to Integer, and the rows that were
        // there before have a null in the new column.
        EXPECT_EQ(Rows(QStringLiteral("SELECT RANK, EMAIL FROM CUSTOMER ORDER BY ID")),
                  (QStringList{"1|<null>", "2|<null>"}));
        // The rebuilt CUSTOMER is referred to by ORDERS, and ORDERS by ORDERLINE. The line must
        // still be there, so the rebuild may not take the dependent rows with it.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ORDERLINE")), (QStringList{"1"}));
        ExpectSettled();
    }
}

// Lets the rebuild fail in two ways, by rows that do not fit and by an exception thrown from the
// step hook, and then lets it succeed. After each failure the rows must be the ones from before.
TEST_F(DbManagerDictionary, AFailedRebuildLeavesTheTableWithItsDefinitionAndRows)
{
    EXPECT_TRUE(Create());
    FillRows();
    Exec(QStringLiteral("INSERT INTO CUSTOMER (CLASS, ID, DX, CODE) VALUES ('TCVCustomer', 'C3', 'Third', 'C')"));
    const QStringList before = Customers();
    // The third customer has no name: the rows do not fit a required name.
    FCustomer->GetFieldByLgName(QStringLiteral("Name"))->SetFldRqd(true);
    FBuilder->Store(FCustomer);
    // The result is still true: a failed rebuild is told in the log and does not end the run, so
    // callers have to read the errors and not just the result.
    EXPECT_TRUE(Create(true, TUpgradeMode::umTempTables));
    EXPECT_TRUE(Log().contains(Format(ERR_REBUILD_RESTORED(), {QStringLiteral("CUSTOMER")}))) << Log().toStdString();
    EXPECT_EQ(Customers(), before);
    // APP_CUSTOMER is the working copy of the rebuild; the count of 0 shows that a failed one
    // leaves no copy behind.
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
    // With a name in C3 the rows now fit the required column, so the exception of the hook is the
    // one cause of failure left. NAME is part of Customers(), hence the new list below.
    Exec(QStringLiteral("UPDATE CUSTOMER SET NAME = 'Carla' WHERE ID = 'C3'"));
    const QStringList named = Customers();
    EXPECT_TRUE(Create(true, TUpgradeMode::umTempTables));
    EXPECT_TRUE(Log().contains(u"injected")) << Log().toStdString();
    EXPECT_TRUE(Log().contains(Format(ERR_REBUILD_RESTORED(), {QStringLiteral("CUSTOMER")})));
    EXPECT_EQ(Customers(), named);
    // With the hook gone the same upgrade must go through, which also shows that the two failures
    // left nothing in its way.
    FManager->OnRebuildStep = nullptr;
    EXPECT_TRUE(Create(true, TUpgradeMode::umTempTables));
    EXPECT_EQ(Errors(), QStringList()) << Log().toStdString();
    EXPECT_EQ(Customers(), named);
    EXPECT_EQ(Verify().toStdString(), "");
}



// Runs on an empty database, where a verify reports each table it looks at as missing. The names
// in the errors therefore tell exactly which tables the filters let through.
TEST_F(DbManagerDictionary, TablePassesFollowTheModuleTableAndCompanyFilters)
{
    // Results add up over calls, so they are cleared first. The table is the text between the
    // first two double quotes of an error line, so this helper depends on the messages naming the
    // table there.
    auto failed = [&](const QString& table, const QString& module, const QString& company) {
        FManager->ClearResults();
        EXPECT_TRUE(FManager->VerifyDB(true, false, FBlobXML, table, module, company, {}));
        QStringList tables;
        for (const QString& line : Errors())
            tables << line.section(u'"', 1, 1);
        return tables;
    };
    // With no filter the five tables come in the order in which Build stored them.
    EXPECT_EQ(failed({}, {}, {}), (QStringList{"PZPERSAOBJECT", "TAG", "CUSTOMER", "ORDERS", "ORDERLINE"}));
    // The filters ignore case: customer finds CUSTOMER here, and mkeys finds MKeys below.
    EXPECT_EQ(failed(QStringLiteral("customer"), {}, QStringLiteral("ACME")), (QStringList{"CUSTOMER"}));
    // A table of a module of another company is left alone.
    EXPECT_EQ(failed(QStringLiteral("CUSTOMER"), {}, QStringLiteral("OTHER")), QStringList());
    EXPECT_EQ(failed({}, QStringLiteral("mkeys"), {}), (QStringList{"TAG"}));
    // Skipping the update counts only with an active company.
    TPersaObjectPtr<TDictModule> keys(TDictModule::Retrieve(QStringLiteral("MKeys"), false, false, Connector()));
    // The module was just looked up by name; the test stops here if it was not found, before the
    // pointer is used.
    ASSERT_TRUE(keys);
    keys->SetSkipUpdateDB(true);
    keys->Store();
    EXPECT_EQ(failed({}, QStringLiteral("MKeys"), {}), (QStringList{"TAG"}));
    EXPECT_EQ(failed({}, QStringLiteral("MKeys"), QStringLiteral("ACME")), QStringList());
    EXPECT_FALSE(FManager->isModuleActive(QStringLiteral("MKeys"), QStringLiteral("ACME")));
    // An unknown module counts as active, so a table with a wrong module name is handled and not
    // silently passed over.
    EXPECT_TRUE(FManager->isModuleActive(QStringLiteral("NoSuchModule"), QStringLiteral("ACME")));
    EXPECT_TRUE(FManager->isModuleUsePrimaryKey(QStringLiteral("MKeys")));
    EXPECT_FALSE(FManager->isModuleUsePrimaryKey(QStringLiteral("MSales")));

    // Creating follows the same filters.
    EXPECT_TRUE(FManager->CreateDB(TUpgradeMode::umAlterTable, true, false, FBlobXML, {}, false,
                                   QStringLiteral("CUSTOMER"), {}, QStringLiteral("OTHER"), {}));
    EXPECT_EQ(TableStatements(Statements()), QStringList());
    EXPECT_TRUE(FManager->CreateDB(TUpgradeMode::umAlterTable, true, false, FBlobXML, {}, false,
                                   QStringLiteral("CUSTOMER"), {}, QStringLiteral("ACME"), {}));
    // The run for OTHER added no table, so this one CREATE TABLE comes from the run for ACME.
    EXPECT_EQ(Script().count(u"CREATE TABLE"), 1) << Script().toStdString();
}

// Checks which foreign keys each call writes and how they are named. Nothing is executed, so the
// tables need not exist.
TEST_F(DbManagerDictionary, RelationPassesKeepTheirFiltersAndKeysFollowTheKeyFormats)
{
    // Gives the names of the constraints a call would create. Each is the text after ADD
    // CONSTRAINT up to the line break: 'ADD CONSTRAINT TAG_CODE' followed by FOREIGN KEY on the
    // next line gives TAG_CODE.
    auto created = [&](bool forPersaObjects, const QString& table) {
        FManager->ClearResults();
        EXPECT_TRUE(FManager->ComputeRelations(false, true, forPersaObjects, false, table, {}, {}, {}));
        QStringList names;
        for (const QString& s : Statements())
            names << s.section(QStringLiteral("ADD CONSTRAINT "), 1).section(QStringLiteral("\r\n"), 0, 0);
        return names;
    };
    // The dictionary's own relations follow the table filter too.
    EXPECT_EQ(created(false, QStringLiteral("CUSTOMER")), QStringList());
    // Without the persistence keys only the dictionary's own relation is left; the same table with
    // them, further down, gives the key of its reference first and then this one.
    EXPECT_EQ(created(false, QStringLiteral("ORDERLINE")), (QStringList{"TAG_CODE"}));
    EXPECT_EQ(created(true, QStringLiteral("ORDERS")), (QStringList{"FK_ORDERS_CUSTOMER", "FK_ORDERS_INVOICETO"}));
    // A detail's reference takes the detail format.
    EXPECT_EQ(created(true, QStringLiteral("ORDERLINE")), (QStringList{"FD_ORDERLINE_ORDERREF", "TAG_CODE"}));
    // A persistence key covers class and ID together, so a row must match the pair and an ID that
    // exists under another class is refused.
    EXPECT_TRUE(Script().contains(u"FOREIGN KEY (ORDERREFCLASS,ORDERREFID)\r\nREFERENCES ORDERS (CLASS,ID)"))
        << Script().toStdString();

    // A read-only reference gets no key.
    TPersaObjectPtr<TDictFieldKind> readOnly(TDictFieldKind::Retrieve(QStringLiteral("1"), false, false, Connector()));
    ASSERT_TRUE(readOnly);
    TPersaObjectPtr<TDictTable> order(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, Connector()));
    ASSERT_TRUE(order);
    order->GetFieldByLgName(QStringLiteral("InvoiceTo"))->SetFldKind(readOnly.get());
    order->Store();
    order.reset();
    // InvoiceTo has just become read-only, so of the two keys found before, the one for the
    // customer remains.
    EXPECT_EQ(created(true, QStringLiteral("ORDERS")), (QStringList{"FK_ORDERS_CUSTOMER"}));
    // One table's persistence keys, by its class name as the user spells it.
    FManager->ClearResults();
    EXPECT_TRUE(FManager->ComputePORelations(QStringLiteral("TOrder"), false, true, false, {}, {}, {}));
    EXPECT_EQ(Statements().size(), 1);
    EXPECT_TRUE(Script().contains(u"FK_ORDERS_CUSTOMER"));
    // Results are not cleared between these calls. A module that does not hold the table and an
    // unknown class both return true and write nothing, so the count below is still the 1 of the
    // first call.
    EXPECT_TRUE(FManager->ComputePORelations(QStringLiteral("TOrder"), false, true, false, {}, QStringLiteral("MKeys"), {}));
    EXPECT_TRUE(FManager->ComputePORelations(QStringLiteral("TNoSuchClass"), false, true, false, {}, {}, {}));
    EXPECT_EQ(Statements().size(), 1);
}

// Tests when a script is run or passed over, and what happens to the rest of a script after an
// error. The scripts added here would leave visible text if they ran at the wrong place.
TEST_F(DbManagerDictionary, ScriptsRunWhereTheirTypeAndObjectSayAndAFailingStatementEndsItsScript)
{
    TDictBuilder& b = *FBuilder;
    // A before-table script that names no table and, next, a before-database script that names
    // one. Neither fits its type, and the full run below must write neither.
    b.Script(QStringLiteral("BCT"), QStringLiteral("SC_NO_TABLE"), QString(), QStringLiteral("MSales"),
             QStringLiteral("INSERT INTO NOWHERE VALUES (0);"));
    b.Script(QStringLiteral("BCD"), QStringLiteral("SC_FOR_TAG"), QStringLiteral("TAG"), QStringLiteral("MKeys"),
             QStringLiteral("UPDATE TAG SET LABEL = 'x';"));
    TPersaObjectPtr<TDictScript> restart;
    {
        // The script is found by its name among all of them. The query lives in its own block, so
        // it is gone before the manager runs.
        std::unique_ptr<TPersaQuery> query(Connector()->CreateQuery());
        query->SetCommand(QStringLiteral("SELECT * FROM TDictScript"));
        query->Open();
        for (int i = 0; i < query->ObjectCount(); ++i)
            if (auto* s = dynamic_cast<TDictScript*>(query->Objects(i)); s && s->ScLgName() == u"SC_RESTART") {
                // The failing statement stands between two restarts: the first sets 100, the
                // insert fails, and the 7 must not be reached.
                s->SetScIB(QStringLiteral("ALTER SEQUENCE GEN_ORDERS RESTART WITH 100;\r\nINSERT INTO NOWHERE VALUES "
                                          "(1);\r\nALTER SEQUENCE GEN_ORDERS RESTART WITH 7;"));
                s->Store();
            }
    }
    // Four scripts from Build and the two added above.
    EXPECT_EQ(FManager->GetScriptsCount(), 6);
    // The framework's user table, when there is one, gets its system flags.
    Exec(QStringLiteral("CREATE TABLE APPUSER (PROFILEID VARCHAR(20), IS_SYSTEM SMALLINT)"));
    // The three users cover the cases of the update: SYSTEM without a flag becomes 1, CLERK
    // without a flag becomes 0, and BOSS keeps the 1 it has because the statement takes only
    // nulls.
    Exec(QStringLiteral("INSERT INTO APPUSER VALUES ('SYSTEM', NULL)"));
    Exec(QStringLiteral("INSERT INTO APPUSER VALUES ('CLERK', NULL)"));
    Exec(QStringLiteral("INSERT INTO APPUSER VALUES ('BOSS', 1)"));

    EXPECT_TRUE(Create());
    const QString script = Script();
    EXPECT_FALSE(script.contains(u"VALUES (0)")) << script.toStdString();
    EXPECT_FALSE(script.contains(u"LABEL = 'x'"));
    EXPECT_TRUE(script.contains(u"RESTART WITH 100"));
    EXPECT_FALSE(script.contains(u"RESTART WITH 7"));
    // A step of 0 reads the sequence without moving it. The value 100 shows that the work done
    // before the error was kept and the statement after it was not run.
    EXPECT_EQ(Rows(QStringLiteral("SELECT GEN_ID(GEN_ORDERS, 0) FROM RDB$DATABASE")), (QStringList{"100"}));
    const QStringList failures = Errors().filter(u"SC_RESTART");
    ASSERT_EQ(failures.size(), 1) << Log().toStdString();
    EXPECT_TRUE(failures[0].contains(u"NOWHERE")) << failures[0].toStdString();
    EXPECT_TRUE(Statements().contains(QStringLiteral(
        "UPDATE APPUSER SET IS_SYSTEM = CASE WHEN PROFILEID = 'SYSTEM' THEN 1 ELSE 0 END WHERE IS_SYSTEM IS NULL")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT PROFILEID, IS_SYSTEM FROM APPUSER ORDER BY PROFILEID")),
              (QStringList{"BOSS|1", "CLERK|0", "SYSTEM|1"}));

    // With a table filter a before-database script of another table stays out.
    EXPECT_TRUE(FManager->CreateDB(TUpgradeMode::umAlterTable, true, false, FBlobXML, {}, false,
                                   QStringLiteral("CUSTOMER"), {}, {}, {}));
    EXPECT_FALSE(Script().contains(u"LABEL = 'x'"));
    // The scripts that name no table still take part when a table filter is given.
    EXPECT_TRUE(Script().contains(u"GEN_ORDERS"));
}

// The callback gets each progress message and ends the run by returning false, and the result of
// Create is then false. What the script holds at that moment shows how far the phases had come.
TEST_F(DbManagerDictionary, AStopEndsTheRunBeforeTheCreatePhase)
{
    auto stopAt = [](const QString& prefix) {
        // The prefix is captured by value because the returned function outlives the call that
        // made it.
        return [prefix](const QString& text, int) { return !text.startsWith(prefix); };
    };
    EXPECT_FALSE(Create(false, TUpgradeMode::umAlterTable, {},
                        stopAt(Format(CREA_TABELLA(), {QStringLiteral("ORDERS")}))));
    // PZPERSAOBJECT, TAG and CUSTOMER come before ORDERS. The stop falls on the message for
    // ORDERS, before its statement is written, so three are left.
    EXPECT_EQ(Script().count(u"CREATE TABLE"), 3) << Script().toStdString();
    EXPECT_FALSE(Script().contains(u"CREATE VIEW"));
    EXPECT_FALSE(Script().contains(u"FOREIGN KEY"));

    // A stop inside the data pump ends the run too.
    QDir().mkpath(FFolder + QStringLiteral("/TablesToCopy"));
    // An empty file is enough: the run stops at the message that names it.
    QFile pump(FFolder + QStringLiteral("/TablesToCopy/TAG.xml"));
    ASSERT_TRUE(pump.open(QIODevice::WriteOnly));
    pump.close();
    EXPECT_FALSE(Create(false, TUpgradeMode::umAlterTable, {},
                        [](const QString& text, int) { return !text.contains(u"TAG.xml"); }));
    // The data pump comes after the tables and before views and triggers, so here the five tables
    // are complete and nothing later has been written.
    EXPECT_EQ(Script().count(u"CREATE TABLE"), 5);
    EXPECT_FALSE(Script().contains(u"CREATE VIEW"));
    EXPECT_FALSE(Script().contains(u"CREATE OR ALTER TRIGGER"));
}

TEST_F(DbManagerDictionary, ViewAndProcedurePassesWalkTheirObjectsInOrder)
{
    FBuilder->StoredProc(QStringLiteral("SP_EMPTY"), QStringLiteral("MSales"), QString(), 3);
    EXPECT_EQ(FManager->GetViewsCount(), 2);
    EXPECT_EQ(FManager->GetStoredProcCount(), 3);
    EXPECT_EQ(FManager->GetTablesCount(), 5);

    // Every view the database holds is dropped, last first; only the
    // module's are created.
    Exec(QStringLiteral("CREATE VIEW V_ORDER_TOTALS (X) AS SELECT 1 FROM RDB$DATABASE"));
    Exec(QStringLiteral("CREATE VIEW V_NEXT (R) AS SELECT 1 FROM RDB$DATABASE"));
    Exec(QStringLiteral("CREATE PROCEDURE CVF$NEXT_NUMBER AS BEGIN END"));
    EXPECT_TRUE(FManager->ComputeViews(true, true, false, QStringLiteral("MBase"), {}, {}));
    // V_NEXT has order 2 and V_ORDER_TOTALS order 1, so dropping goes 2, 1. A view may read an
    // earlier one, and the reverse order removes the reader first.
    EXPECT_EQ(Statements(), (QStringList{"DROP VIEW V_NEXT", "DROP VIEW V_ORDER_TOTALS",
                                         "CREATE VIEW V_NEXT (R) AS SELECT R FROM CVF$NEXT_NUMBER(1)"}));
    FManager->ClearResults();
    // The third argument picks the group of procedures: true takes CVF$NEXT_NUMBER, which the
    // views may read, and false, further down, the ones that may read views themselves.
    EXPECT_TRUE(FManager->ComputeStoredProc(true, true, true, false, {}, {}, {}));
    EXPECT_EQ(Statements().size(), 2);
    EXPECT_EQ(Statements()[0], QStringLiteral("DROP PROCEDURE CVF$NEXT_NUMBER"));
    EXPECT_TRUE(Statements()[1].startsWith(u"CREATE PROCEDURE CVF$NEXT_NUMBER\r\n(N INTEGER)"));
    FManager->ClearResults();
    // A procedure without a text for the dialect: a warning, no statement.
    EXPECT_TRUE(FManager->ComputeStoredProc(false, true, false, false, {}, {}, {}));
    // SP_CUSTOMER_COUNT gives the one statement and SP_EMPTY the one warning.
    EXPECT_EQ(Statements().size(), 1);
    EXPECT_EQ(FManager->Warnings(), 1);
    EXPECT_TRUE(Log().contains(u"CREATE PROCEDURE") && Log().contains(u"SP_EMPTY")) << Log().toStdString();

    // The views and procedures are no tables.
    EXPECT_FALSE(FManager->IsPhysicalTable(QStringLiteral("V_NEXT"), nullptr));
    // No table has been created in this test, so the answer comes from the dictionary. It goes by
    // the physical name and ignores case.
    EXPECT_TRUE(FManager->IsPhysicalTable(QStringLiteral("orders"), nullptr));
    EXPECT_TRUE(FManager->IsDictionaryView(QStringLiteral("V_NEXT")));
    EXPECT_TRUE(FManager->IsDictionaryStoredProc(QStringLiteral("SP_EMPTY")));
    EXPECT_FALSE(FManager->IsDictionaryView(QStringLiteral("ORDERS")));
}

// Copies the rows of a read-only table into the dictionary as text, with | between columns and a
// line break after each row. A value holding either of these could not be read back as one column,
// so such a table is refused as a whole.
TEST_F(DbManagerDictionary, ReadOnlyTablesTakeTheirRowsUnlessAValueCannotBeKept)
{
    EXPECT_TRUE(Create());
    FTag->SetTabReadonly(true);
    FBuilder->Store(FTag);
    FManager->ClearResults();
    EXPECT_TRUE(FManager->GetReadOnlyTablesData(true, false, false, {}));
    // The columns are ID, DX, CODE and LABEL, so the first row reads A, Alpha, A, Alpha.
    EXPECT_EQ(FTag->TimRecords(), QStringLiteral("A|Alpha|A|Alpha\r\nB|Beta|B|Beta\r\n"));
    EXPECT_EQ(Log(), QString());
    // Filled records are left as they are.
    Exec(QStringLiteral("UPDATE TAG SET LABEL = 'Bravo' WHERE CODE = 'B'"));
    EXPECT_TRUE(FManager->GetReadOnlyTablesData(true, false, false, {}));
    // The database now says Bravo and the records still say Beta: a table is read only while its
    // records are empty.
    EXPECT_EQ(FTag->TimRecords(), QStringLiteral("A|Alpha|A|Alpha\r\nB|Beta|B|Beta\r\n"));

    // A value with the separator or a line break: an error naming table,
    // record and column, and the records stay empty.
    for (const char* value : {"x|y", "two\nlines"}) {
        SCOPED_TRACE(value);
        // Has to be emptied, as records already present would be left alone and the bad value
        // would not be looked at.
        FTag->SetTimRecords(QString());
        FBuilder->Store(FTag);
        Exec(QStringLiteral("UPDATE TAG SET LABEL = '%1' WHERE CODE = 'B'").arg(QString::fromLatin1(value)));
        FManager->ClearResults();
        EXPECT_TRUE(FManager->GetReadOnlyTablesData(true, false, false, {}));
        EXPECT_EQ(FTag->TimRecords(), QString());
        // Records are counted from 1 and B is the second row, hence the 2. The call itself
        // returned true, so the failure shows in the log alone.
        EXPECT_EQ(Errors(), (QStringList{ERROR_PREFIX() + QStringLiteral(": ") +
                                         Format(ERR_READONLY_VALUE_NOT_STORABLE(),
                                                {QStringLiteral("TAG"), 2, QStringLiteral("LABEL")})}));
    }
}

TEST_F(DbManagerDictionary, TheManagerTheWorkbenchCreatesTakesTheDictionaryConnector)
{
    // The class is set for this one creation and taken back before the first assertion, so a
    // failure below cannot leave it set for other tests.
    SetDBManagerClass(&TdmDBStructureFireDAC::ClassInfo());
    std::unique_ptr<TdmCVDBManagerFireDAC> created(CreateDBManager(nullptr));
    SetDBManagerClass(nullptr);
    auto* manager = dynamic_cast<TdmDBStructureFireDAC*>(created.get());
    ASSERT_TRUE(manager);
    TComponent notAConnector(nullptr);
    // The connector is passed as a plain component and its type is checked when it is set: a
    // component of another kind raises an exception at once and not at first use.
    EXPECT_THROW(manager->SetDictionaryParams(FFolder + u'/', QStringLiteral("FDconnections.ini"), &notAConnector),
                 EInvalidCast);
    manager->SetDictionaryParams(FFolder + u'/', QStringLiteral("FDconnections.ini"), Connector());
    EXPECT_EQ(manager->DictionaryConnector(), Connector());
    EXPECT_EQ(ExceptionMessage([&] { manager->ImportaTabella(QStringLiteral("ORDERS"), QStringLiteral("MSales")); }),
              Format(ERROR_IMPORT_TABLE(), {QStringLiteral("ORDERS")}));
}

// Stops in the middle of a table's own statements, where the stop has to end the loop over the
// tables too and not just the one inside the table.
TEST_F(DbManagerDictionary, AStopInsideOneTableEndsTheRelationAndTriggerPasses)
{
    auto stopAt = [](const QString& text) {
        return [text](const QString& message, int) { return message != text; };
    };
    EXPECT_FALSE(FManager->ComputeTriggers(false, true, false, {}, {}, {},
                                           stopAt(Format(CREA_TRIGGER(), {QStringLiteral("ORDERS_NUMBER_BI")}))));
    // The automatic class-fields trigger of ORDERS is written before the one from the dictionary,
    // so it is there when the stop comes. ORDERLINE follows ORDERS and must not be reached.
    EXPECT_TRUE(Script().contains(u"ORDERS_ACF"));
    EXPECT_FALSE(Script().contains(u"ORDERS_NUMBER_BI"));
    EXPECT_FALSE(Script().contains(u"ORDERLINE_")) << Script().toStdString();
    FManager->ClearResults();
    EXPECT_FALSE(FManager->ComputeRelations(false, true, true, false, {}, {}, {},
                                            stopAt(Format(CREA_RELAZIONE(), {QStringLiteral("TAG_CODE")}))));
    // The persistence key of ORDERLINE comes before its dictionary relation, so a stop at TAG_CODE
    // leaves the first written and the second not.
    EXPECT_TRUE(Script().contains(u"FD_ORDERLINE_ORDERREF"));
    EXPECT_FALSE(Script().contains(u"TAG_CODE"));
}

TEST_F(DbManagerDictionary, ZeroDatesBecomeNullInTheTablesAsCreated)
{
    EXPECT_TRUE(Create());
    FillRows();
    // 1899-12-30 is day zero of the Delphi date type, so an empty date saved as 0 appears as this
    // day.
    Exec(QStringLiteral("UPDATE CUSTOMER SET BORN = '1899-12-30', STAMP = '1899-12-30 00:00:00' WHERE ID = 'C2'"));
    FManager->ClearResults();
    EXPECT_TRUE(FManager->UpdateZeroDatesToNullDB(true, false, FBlobXML, {}));
    // C1 keeps its year 2001 and has a null stamp because none was ever given; C2 loses both zero
    // values.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, EXTRACT(YEAR FROM BORN), STAMP FROM CUSTOMER ORDER BY ID")),
              (QStringList{"C1|2001|<null>", "C2|<null>|<null>"}));
    // The table of a module with its own keys is compared as it was created.
    EXPECT_FALSE(Log().contains(u"\"TAG\"")) << Log().toStdString();
}

// Two tables ask for the drop of one trigger. When executed, the second drop would no longer find
// it; a run that only writes its script must leave out the repeat as well, or the script would
// fail when someone runs it.
TEST_F(DbManagerDictionary, ATriggerNamedTwiceIsDroppedOnceInTheScriptAsWhenExecuted)
{
    EXPECT_TRUE(Create());
    // A trigger of the dictionary takes the name of another table's own
    // class-fields trigger.
    FBuilder->Trigger(FCustomer, QStringLiteral("GEN"), QStringLiteral("orders_acf"),
                      QStringLiteral("ACTIVE BEFORE INSERT POSITION 9\r\nAS\r\nBEGIN\r\nEND"));
    FBuilder->Store(FCustomer);
    // Case is ignored because the name is in lower case in the dictionary and in upper case in the
    // database, and either spelling counts as the same drop.
    auto drops = [](const QString& script) {
        return script.count(QStringLiteral("DROP TRIGGER ORDERS_ACF"), Qt::CaseInsensitive);
    };

    FManager->ClearResults();
    // Nothing is executed here, so the trigger is still in the database when the second table asks
    // for it: looking there is not enough to leave out the repeat.
    EXPECT_TRUE(FManager->ComputeTriggers(true, false, false, {}, {}, {}, {}));
    const QString scripted = Script();
    EXPECT_EQ(drops(scripted), 1) << scripted.toStdString();
    EXPECT_EQ(Log().toStdString(), "");

    FManager->ClearResults();
    EXPECT_TRUE(FManager->ComputeTriggers(true, false, true, {}, {}, {}, {}));
    // The executed pass must write the same text as the script-only one, and an empty log shows
    // that no drop failed.
    EXPECT_EQ(Script().toStdString(), scripted.toStdString());
    EXPECT_EQ(Log().toStdString(), "");
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ORDERS_ACF'")),
              (QStringList{"0"}));

    // Each run starts afresh: made again, the next drop pass lists it again.
    Exec(QStringLiteral("CREATE TRIGGER ORDERS_ACF FOR ORDERS ACTIVE BEFORE INSERT POSITION 9 AS BEGIN END"));
    FManager->ClearResults();
    EXPECT_TRUE(FManager->ComputeTriggers(true, false, false, {}, {}, {}, {}));
    // A count of 0 here would mean that the names dropped by the run before were still remembered.
    EXPECT_EQ(drops(Script()), 1);
}
