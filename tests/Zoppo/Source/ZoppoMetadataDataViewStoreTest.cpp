// View-table stores and records over embedded Firebird in a temporary folder.
#include "ZoppoViewsProject.h"

#include "QelDB.h"
#include "ZoppoAccessControl.h"
#include "ZoppoRules.h"

#include "DateUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <libxml/parser.h>
#include <memory>

namespace {

// One list shared by the rule objects, which are created through the registry and so cannot be
// handed a list by the test. It outlives each test, which is why SetUp clears it.
QStringList& ruleLog()
{
    static QStringList log;
    return log;
}

// The fixture's model rules: they note the hook they ran for.
class TZNoteRule : public TZRuleImpl
{
    TAVORIN_CLASS_INFO
public:
    void BeforeUpdate(TZRecord*) override { ruleLog() << Rule()->Name() + QStringLiteral(".BeforeUpdate"); }
    void AfterAdd(TZRecord*) override { ruleLog() << Rule()->Name() + QStringLiteral(".AfterAdd"); }
    // The new value arrives by reference and may be replaced, as "pen" becomes "PEN"; setting
    // ADoIt to false drops the change. The note is written in both cases, so the log also shows
    // rules that refused.
    void BeforeFieldChange(TZField* AField, const Variant&, Variant& ANewValue, bool& ADoIt) override
    {
        // "Shout" upper-cases an article; "Refuse" keeps the old value.
        if (Rule()->Name() == QLatin1String("Shout"))
            ANewValue = Variant(VarToStr(ANewValue).toUpper());
        if (Rule()->Name() == QLatin1String("Refuse"))
            ADoIt = false;
        ruleLog() << AField->FieldName() + QStringLiteral(" changing");
    }
    void AfterRefreshReferenceField(TZField* AField) override { ruleLog() << AField->FieldName() + QStringLiteral(" refreshed"); }
};
TAVORIN_DEFINE_CLASS_INFO(TZNoteRule, TZRuleImpl)

// Changes a value, then refuses the record.
class TZMeddleRule : public TZRuleImpl
{
    TAVORIN_CLASS_INFO
public:
    void BeforeUpdate(TZRecord* ARecord) override
    {
        // The change comes before the error on purpose: the test then checks that the Note has its
        // former value again.
        ARecord->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("meddled"));
        RaiseError({}, QStringLiteral("Refused."));
    }
};
TAVORIN_DEFINE_CLASS_INFO(TZMeddleRule, TZRuleImpl)

// Refuses READ on the start date and the order id; grants everything else.
class TZNoStartDateAccessController : public TZAccessController
{
    TAVORIN_CLASS_INFO
protected:
    Variant InternalGetAccessGrantValue(const QString&, const QString& AResourceURI, const QString& AMode) override
    {
        // Matches on the end of the resource URI, so it covers these fields in any model or view.
        // OrderId is refused as well to show that a key field survives in the header despite the
        // refusal.
        if (AMode == QLatin1String("READ") &&
            (AResourceURI.endsWith(QLatin1String("/StartDate")) || AResourceURI.endsWith(QLatin1String("/OrderId"))))
            return Variant(0);
        return Variant(1);
    }
};
TAVORIN_DEFINE_CLASS_INFO(TZNoStartDateAccessController, TZAccessController)

class ZoppoMetadataDataViewStore : public ZoppoViewsProject
{
protected:
    void SetUp() override
    {
        // The base class goes first because it provides the project folder, home and write(),
        // which the rest of this method uses.
        ZoppoViewsProject::SetUp();
        // One class serves four rule names; its hooks tell them apart by Rule()->Name(), which is
        // why the log entries begin with a name such as "Audit".
        for (const char* id : {"Audit", "Check", "Shout", "Refuse"})
            RuleImplRegistry()->RegisterClass(QLatin1String(id), &TZNoteRule::ClassInfo());
        RuleImplRegistry()->RegisterClass(QStringLiteral("Meddle"), &TZMeddleRule::ClassInfo());
        ruleLog().clear();
        uploads = home + QStringLiteral("Uploads");
        ASSERT_TRUE(QDir().mkpath(uploads));
        // The connection taken below finds its parameters in this document, so it has to be
        // written first. CreateDatabase lets the fresh folder start without a database file.
        write(QStringLiteral("Config.yaml"),
              (QStringLiteral("UploadPath: ") + uploads +
               QStringLiteral("\nDatabases:\n"
                              "  Main: FD\n"
                              "    Connection:\n"
                              "      DriverID: FB\n"
                              "      Database: ") +
               home + QStringLiteral("db/views.fdb\n"
                                     "      User_Name: SYSDBA\n"
                                     "      CreateDatabase: Yes\n"))
                  .toUtf8());
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("db")));
        TQelDBConnection* db = TZConfig::Instance()->DefaultDBConnection();
        // Order 10 has full data: two lines, the first with two notes and the second with one.
        // Order 11 has no region and no dates, for the null cases. The tables declare no foreign
        // keys, so a test can delete order 10 while its lines remain.
        for (const char* sql : {
                 "create table CUSTOMERS (CustomerId integer not null primary key, Name varchar(50) not null, "
                 "Code varchar(10), Active smallint)",
                 "create table Region (Country varchar(2) not null, Area varchar(3) not null, Code varchar(5) not null, "
                 "Name varchar(40), primary key (Country, Area, Code))",
                 "create table ORDERS (OrderId integer not null primary key, CustomerRef integer not null, "
                 "RegionCountry varchar(2), RegionArea varchar(3), RegionCode varchar(5), StartDate date, "
                 "EndDate date, Note varchar(200))",
                 "create table OrderLine (OrderId integer not null, LineNo integer not null, Article varchar(20), "
                 "primary key (OrderId, LineNo))",
                 "create table LineNote (NoteOrderId integer not null, NoteLineNo integer not null, "
                 "NoteNo integer not null, Text blob sub_type 1, primary key (NoteOrderId, NoteLineNo, NoteNo))",
                 "insert into CUSTOMERS values (1, 'Ada', 'A1', 1)",
                 "insert into CUSTOMERS values (2, 'Bob', null, 1)",
                 "insert into Region values ('IT', '5', '7', 'North')",
                 "insert into Region values ('FR', '1', '2', 'Paris')",
                 "insert into ORDERS values (10, 1, 'IT', '5', '7', date '2024-01-01', date '2024-01-31', 'n10')",
                 "insert into ORDERS (OrderId, CustomerRef) values (11, 2)",
                 "insert into OrderLine values (10, 1, 'Pen')",
                 "insert into OrderLine values (10, 2, 'Ink')",
                 "insert into OrderLine values (11, 1, 'Cup')",
                 "insert into LineNote values (10, 1, 1, 'first')",
                 "insert into LineNote values (10, 1, 2, 'second')",
                 "insert into LineNote values (10, 2, 1, 'third')",
             })
            db->ExecuteImmediate(QString::fromLatin1(sql));
        // Adds orders 12 to 34, which is 23 rows; with 10 and 11 the table holds the 25 orders
        // that the paging test counts.
        for (int id = 12; id < 35; ++id)
            db->ExecuteImmediate(QStringLiteral("insert into ORDERS (OrderId, CustomerRef) values (%1, 1)").arg(id));
    }
    void TearDown() override
    {
        // The registry belongs to the process and outlives the fixture, so the names are taken out
        // again before the next SetUp registers them.
        for (const char* id : {"Audit", "Check", "Shout", "Refuse", "Meddle"})
            RuleImplRegistry()->UnregisterClass(QLatin1String(id));
        ZoppoViewsProject::TearDown();
    }
    // The caller owns the new store, while the view table it was made from stays with the project.
    // The store starts without records until Load() or AppendRecord().
    std::unique_ptr<TZViewTableStore> store(const char* view)
    {
        return std::unique_ptr<TZViewTableStore>(dataView(view)->MainTable()->CreateStore());
    }
    static QStringList headerNames(TZViewTableStore* AStore)
    {
        QStringList names;
        AStore->Header()->GetFieldNames(names);
        return names;
    }
    // Searches by key value because a Load() without a sort clause promises no row order. Gives
    // null when the order is not among the loaded records, so callers must check before using it
    // if that can happen.
    static TZViewTableRecord* order(TZViewTableStore* AStore, int AId)
    {
        for (int i = 0; i < AStore->RecordCount(); ++i)
            if (AStore->Records()->Records(i)->FieldByName(QStringLiteral("OrderId"))->AsInteger() == AId)
                return AStore->Records()->Records(i);
        return nullptr;
    }
    QString uploads;
};

// The rules on the same project.
class ZoppoRules : public ZoppoMetadataDataViewStore
{
};

// Turns an expected error into a text that can be compared, with "<no error>" when the call
// succeeds. Exceptions that do not derive from Exception pass through and fail the test.
template <class F>
QString errorOf(F&& AFunction)
{
    try {
        AFunction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(ZoppoMetadataDataViewStore, HeadersAndKeysFollowTheViewTable)
{
    auto orders = store("Orders");
    // A reference appears under its own name, which holds the caption, followed by its physical
    // columns and derived fields. Region refers to a three-column key, so it also gets a joined
    // field whose name links the columns with "~"; Customer has one column and needs none.
    EXPECT_EQ(headerNames(orders.get()),
              QStringList({"OrderId", "Customer", "CustomerRef", "CustomerName", "Region", "RegionCountry",
                           "RegionArea", "RegionCode", "RegionCountry~RegionArea~RegionCode", "StartDate", "EndDate"}));
    EXPECT_EQ(orders->Key()->GetFieldNames(), QStringList{QStringLiteral("OrderId")});
    TZViewTableHeaderField* ref = orders->Header()->FieldByName(QStringLiteral("CustomerRef"));
    // A physical column belongs to two things at once: the view field it was added for, Customer,
    // and the model field it stores, CustomerRef.
    EXPECT_EQ(ref->ViewField()->Name(), QStringLiteral("Customer"));
    EXPECT_EQ(ref->ModelField()->FieldName(), QStringLiteral("CustomerRef"));
    EXPECT_EQ(ref->DataType()->GetTypeName(), QStringLiteral("Integer"));
    // A joined key is text whatever the types of its columns, since it holds values such as
    // "IT~5~7".
    EXPECT_EQ(orders->Header()->FieldByName(QStringLiteral("RegionCountry~RegionArea~RegionCode"))->DataType()->GetTypeName(),
              QStringLiteral("String"));

    TZViewTable* lines = dataView("Orders")->MainTable()->DetailTables(0);
    std::unique_ptr<TZViewTableStore> lineStore(lines->CreateStore());
    // A reference over one column adds only that column besides itself.
    EXPECT_EQ(headerNames(lineStore.get()), QStringList({"ParentOrder", "OrderId", "LineNo", "Article"}));
    EXPECT_EQ(lineStore->Key()->GetFieldNames(), QStringList({"OrderId", "LineNo"}));
    std::unique_ptr<TZViewTableStore> noteStore(lines->DetailTables(0)->CreateStore());
    // The reference from a note to its line covers two columns, so the joined
    // NoteOrderId~NoteLineNo is added. The key below lists the physical columns and leaves the
    // joined field out, because that one only repeats them.
    EXPECT_EQ(headerNames(noteStore.get()),
              QStringList({"Line", "NoteOrderId", "NoteLineNo", "NoteOrderId~NoteLineNo", "NoteNo", "Text"}));
    EXPECT_EQ(noteStore->Key()->GetFieldNames(), QStringList({"NoteOrderId", "NoteLineNo", "NoteNo"}));

    write(QStringLiteral("Views/Pictures.yaml"), "Type: Data\nMainTable:\n  Model: Customer\n  Fields:\n"
                                                 "    CustomerId:\n    Code:\n      IsPicture: True\n");
    // The view file was written after the project was set up, so the catalog is refreshed before
    // the view is asked for by name.
    views()->Refresh();
    auto pictures = store("Pictures");
    // IsPicture adds a companion text field, named by putting _URL_ before the field name.
    EXPECT_EQ(headerNames(pictures.get()), QStringList({"CustomerId", "Code", "_URL_Code"}));
    EXPECT_EQ(pictures->Header()->FieldByName(QStringLiteral("_URL_Code"))->DataType()->GetTypeName(),
              QStringLiteral("String"));
}

TEST_F(ZoppoMetadataDataViewStore, FieldsTheUserMayNotReadAreLeftOut)
{
    AccessControllerRegistry()->RegisterClass(QStringLiteral("NoStartDate"), &TZNoStartDateAccessController::ClassInfo());
    // Changed in the loaded configuration tree, not in the file, and before the store below is
    // made, since the header leaves fields out by asking the controller.
    TZConfig::Instance()->Config()->SetString(QStringLiteral("AccessControl"), QStringLiteral("NoStartDate"));
    auto orders = store("Orders");
    const QStringList names = headerNames(orders.get());
    EXPECT_FALSE(names.contains(QStringLiteral("StartDate")));
    // A key field stays, readable or not.
    EXPECT_TRUE(names.contains(QStringLiteral("OrderId")));
    EXPECT_EQ(orders->Key()->GetFieldNames(), QStringList{QStringLiteral("OrderId")});
    // Loading must still work with a field missing from the header, and the key must still find
    // its order although READ on it is refused.
    EXPECT_EQ(orders->Load(QStringLiteral("ORDERS.OrderId = 10")), 1);
    EXPECT_EQ(orders->Records()->Records(0)->FindField(QStringLiteral("StartDate")), nullptr);
    AccessControllerRegistry()->UnregisterClass(QStringLiteral("NoStartDate"));
}

TEST_F(ZoppoMetadataDataViewStore, LoadsPagesAndDetailStoresToDepthTwo)
{
    auto orders = store("Orders");
    EXPECT_EQ(orders->Load(), 25);
    // A page answers the total of the filtered set.
    EXPECT_EQ(orders->Load(QString(), QString(), 20, 10), 25);
    // Starting at row 20 with a page of 10 leaves only rows 21 to 25 of the 25, so the store holds
    // 5 records while Load() still answers 25.
    EXPECT_EQ(orders->RecordCount(), 5);
    // The filter keeps orders 10 to 19, so the total is 10, and the page takes 2 of them from
    // position 5. The total follows the filter but not the page.
    EXPECT_EQ(orders->Load(QStringLiteral("ORDERS.OrderId < 20"), QString(), 5, 2), 10);
    EXPECT_EQ(orders->RecordCount(), 2);
    int seen = 0;
    // A start and count of zero mean no paging. The callback runs once for each loaded record, and
    // the records of the previous Load() are replaced, so the store now holds orders 10 and 11.
    EXPECT_EQ(orders->Load(QStringLiteral("ORDERS.OrderId <= 11"), QString(), 0, 0, [&](TZRecord*) { ++seen; }), 2);
    EXPECT_EQ(seen, 2);

    TZViewTableRecord* first = order(orders.get(), 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FieldByName(QStringLiteral("Customer"))->AsString(), QStringLiteral("Ada"));
    EXPECT_EQ(first->FieldByName(QStringLiteral("CustomerName"))->AsString(), QStringLiteral("Ada"));
    EXPECT_EQ(first->FieldByName(QStringLiteral("Region"))->AsString(), QStringLiteral("North"));
    // The joined field is filled while loading, from the three region columns in key order.
    EXPECT_EQ(first->FieldByName(QStringLiteral("RegionCountry~RegionArea~RegionCode"))->AsString(),
              QStringLiteral("IT~5~7"));
    EXPECT_EQ(first->FieldByName(QStringLiteral("EndDate"))->AsDate(), EncodeDate(2024, 1, 31));
    // The optional reference of order 11 is empty.
    EXPECT_TRUE(order(orders.get(), 11)->FieldByName(QStringLiteral("Region"))->IsNull());
    EXPECT_EQ(order(orders.get(), 11)->FieldByName(QStringLiteral("Customer"))->AsString(), QStringLiteral("Bob"));

    // Detail stores exist only once ensured.
    EXPECT_EQ(first->FindDetailStoreByModelName(QStringLiteral("OrderLine")), nullptr);
    // Find answers null for a detail store that is not there; Get raises an error with the model's
    // name.
    EXPECT_EQ(errorOf([&] { first->GetDetailStoreByModelName(QStringLiteral("OrderLine")); }),
              QStringLiteral("DetailStore OrderLine not found."));
    // Goes down through all levels: the notes of each line are loaded too, so they can be read
    // below without another call.
    first->LoadDetailStores();
    // The model name is found in any letter case, here "orderline" for OrderLine.
    TZViewTableStore* lines = first->GetDetailStoreByModelName(QStringLiteral("orderline"));
    ASSERT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(lines->MasterRecord(), first);
    TZViewTableRecord* pen = lines->Records()->Records(0);
    EXPECT_EQ(pen->FieldByName(QStringLiteral("Article"))->AsString(), QStringLiteral("Pen"));
    TZViewTableStore* notes = pen->GetDetailStoreByModelName(QStringLiteral("LineNote"));
    ASSERT_EQ(notes->RecordCount(), 2);
    EXPECT_EQ(notes->Records()->Records(1)->FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("second"));
    EXPECT_EQ(lines->Records()->Records(1)->GetDetailStoreByModelName(QStringLiteral("LineNote"))->RecordCount(), 1);
    // Filling master and detail records must not count as editing them, or a store that was merely
    // read would look as if it had something to save.
    EXPECT_FALSE(orders->ChangesPending());
}

TEST_F(ZoppoMetadataDataViewStore, DetailRecordsTakeTheirMastersKey)
{
    auto orders = store("Orders");
    orders->Load(QStringLiteral("ORDERS.OrderId = 10"));
    TZViewTableRecord* master = orders->Records()->Records(0);
    master->EnsureDetailStores();
    TZViewTableStore* lines = master->DetailStores(0);
    TZViewTableRecord* fresh = lines->AppendRecord();
    // The master's key is copied when the record is appended, with no value set by the test: order
    // 10 gives OrderId 10 in the new line.
    EXPECT_EQ(fresh->FieldByName(QStringLiteral("OrderId"))->AsInteger(), 10);
    // The reference's caption (the order's first plain field) came with the key.
    EXPECT_EQ(fresh->FieldByName(QStringLiteral("ParentOrder"))->AsDate(), EncodeDate(2024, 1, 1));
    // The given values hold just LineNo, so the OrderId expected below can come from nowhere but
    // the master record.
    TQelNode values;
    values.AddChild(QStringLiteral("LineNo"), 3);
    TZViewTableRecord* given = lines->AppendRecord(&values);
    EXPECT_EQ(given->FieldByName(QStringLiteral("LineNo"))->AsInteger(), 3);
    // Read from values, a detail record still belongs to its master.
    EXPECT_EQ(given->FieldByName(QStringLiteral("OrderId"))->AsInteger(), 10);

    std::unique_ptr<TZViewTableStore> notes(lines->Records()->Records(0)->ViewTable()->DetailTables(0)->CreateStore());
    // This store was made by hand and not by its master, so it has to be told which record it
    // belongs to before anything is appended to it.
    notes->SetMasterRecord(fresh);
    // Must come before the note is appended, because the note takes its master's key values at
    // that moment; the line's LineNo was still empty until now.
    fresh->FieldByName(QStringLiteral("LineNo"))->SetAsInteger(4);
    TZViewTableRecord* note = notes->AppendRecord();
    EXPECT_EQ(note->FieldByName(QStringLiteral("NoteOrderId"))->AsInteger(), 10);
    EXPECT_EQ(note->FieldByName(QStringLiteral("NoteLineNo"))->AsInteger(), 4);
    // The joined field is put together from the two copied columns, 10 and 4.
    EXPECT_EQ(note->FieldByName(QStringLiteral("NoteOrderId~NoteLineNo"))->AsString(), QStringLiteral("10~4"));

    // Plain names are read from the note itself and names after MasterRecord from the line above
    // it: 7, then 4, then 10. A field that the master does not have leaves its token in the text
    // and raises no error.
    QString expression = QStringLiteral("{NoteNo}/{MasterRecord.LineNo}/{MasterRecord.OrderId}/{MasterRecord.Nope}");
    note->FieldByName(QStringLiteral("NoteNo"))->SetAsInteger(7);
    note->ExpandExpression(expression);
    EXPECT_EQ(expression, QStringLiteral("7/4/10/{MasterRecord.Nope}"));
}

TEST_F(ZoppoMetadataDataViewStore, ReferenceChangesRefreshDerivedFields)
{
    auto orders = store("Orders");
    orders->Load(QStringLiteral("ORDERS.OrderId = 10"));
    TZViewTableRecord* record = orders->Records()->Records(0);
    // One change sets off a chain: the new key 2 looks up customer Bob, which refreshes the
    // caption and the derived CustomerName, and the changed caption then clears the region that
    // depended on the former customer.
    record->FieldByName(QStringLiteral("CustomerRef"))->SetAsInteger(2);
    EXPECT_EQ(record->FieldByName(QStringLiteral("Customer"))->AsString(), QStringLiteral("Bob"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("CustomerName"))->AsString(), QStringLiteral("Bob"));
    // Setting the caption nulled the fields filtered by the customer.
    EXPECT_TRUE(record->FieldByName(QStringLiteral("Region"))->IsNull());
    EXPECT_TRUE(record->FieldByName(QStringLiteral("RegionCountry"))->IsNull());
    EXPECT_TRUE(record->FieldByName(QStringLiteral("RegionCountry~RegionArea~RegionCode"))->IsNull());

    // No customer 99 exists. The lookup finds no row, so the caption and the derived field become
    // null instead of keeping Bob or raising an error.
    record->FieldByName(QStringLiteral("CustomerRef"))->SetAsInteger(99);
    EXPECT_TRUE(record->FieldByName(QStringLiteral("Customer"))->IsNull());
    EXPECT_TRUE(record->FieldByName(QStringLiteral("CustomerName"))->IsNull());

    // A composite value fills its columns and refreshes the reference.
    record->FieldByName(QStringLiteral("RegionCountry~RegionArea~RegionCode"))->SetAsString(QStringLiteral("FR~1~2"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("RegionCountry"))->AsString(), QStringLiteral("FR"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("RegionArea"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("RegionCode"))->AsString(), QStringLiteral("2"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("Region"))->AsString(), QStringLiteral("Paris"));

    // The wrong number of parts from a client changes nothing.
    const QString message = errorOf([&] {
        // "IT~5" splits into two parts where the key needs three. The count is checked before a
        // column is written, so the record cannot end up with part of a new key and part of the
        // old one.
        record->FieldByName(QStringLiteral("RegionCountry~RegionArea~RegionCode"))->SetAsString(QStringLiteral("IT~5"));
    });
    EXPECT_EQ(message, QStringLiteral("Field RegionCountry~RegionArea~RegionCode has 3 parts but its value has 2."));
    EXPECT_EQ(record->FieldByName(QStringLiteral("RegionCountry~RegionArea~RegionCode"))->AsString(),
              QStringLiteral("FR~1~2"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("RegionCountry"))->AsString(), QStringLiteral("FR"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("Region"))->AsString(), QStringLiteral("Paris"));
}

TEST_F(ZoppoRules, FieldRulesSeeAndChangeNewValues)
{
    // LineNo gets two rules in this order, Shout and then Refuse, so the test can show what
    // happens when one rule changes a value and a later one rejects it.
    write(QStringLiteral("Views/Lines.yaml"),
          "Type: Data\nMainTable:\n  Model: OrderLine\n  Fields:\n    ParentOrder:\n    LineNo:\n      Rules:\n"
          "        Shout:\n        Refuse:\n    Article:\n      Rules:\n        Shout:\n");
    auto lines = store("Lines");
    TZViewTableRecord* record = lines->AppendRecord();
    record->FieldByName(QStringLiteral("Article"))->SetAsString(QStringLiteral("pen"));
    EXPECT_EQ(record->FieldByName(QStringLiteral("Article"))->AsString(), QStringLiteral("PEN"));
    // The last rule keeps the old value.
    record->FieldByName(QStringLiteral("LineNo"))->SetAsInteger(5);
    // Shout ran first, but Refuse had the final say, so the field keeps its old value, which is
    // null in a new record.
    EXPECT_TRUE(record->FieldByName(QStringLiteral("LineNo"))->IsNull());
    // Two entries for LineNo, because each of its rules runs for the same change; a refusal does
    // not hide the rule that ran before it.
    EXPECT_EQ(ruleLog(), QStringList({"Article changing", "LineNo changing", "LineNo changing"}));
}

TEST_F(ZoppoRules, RecordRulesRestoreValuesWhenTheyRefuse)
{
    write(QStringLiteral("Views/Ranged.yaml"),
          "Type: Data\nMainTable:\n  Model: Order\n  Fields:\n    OrderId:\n    StartDate:\n    EndDate:\n"
          "      DisplayLabel_Form: Until\n    Note:\n  Rules:\n    EnforceRange:\n      From: StartDate\n"
          "      To: EndDate\n");
    auto ranged = store("Ranged");
    ranged->Load(QStringLiteral("ORDERS.OrderId = 10"));
    TZViewTableRecord* record = ranged->Records()->Records(0);
    EXPECT_EQ(record->State(), TZRecordState::rsClean);
    record->ApplyBeforeRules(); // a clean record calls no hook
    EXPECT_TRUE(ruleLog().isEmpty());

    // Moves the start to 1 March 2024, past the loaded end of 31 January, so that the range rule
    // of the view is broken.
    record->FieldByName(QStringLiteral("StartDate"))->SetAsDate(EncodeDate(2024, 3, 1));
    EXPECT_EQ(record->State(), TZRecordState::rsDirty);
    // The message uses the label meant for forms, "Until", for the end field, and a label made
    // from the name, "Start Date", for the other one.
    EXPECT_EQ(errorOf([&] { record->ApplyBeforeRules(); }),
              QStringLiteral("Until must be greater than or equal to Start Date."));
    // Refusing restores the values from just before the rules ran, not those from the database:
    // the user's own edit stays in the record for correction.
    EXPECT_EQ(record->FieldByName(QStringLiteral("StartDate"))->AsDate(), EncodeDate(2024, 3, 1));
    // A null end passes; the model's Audit and Check ran after the table's rule.
    record->FieldByName(QStringLiteral("EndDate"))->SetToNull();
    record->ApplyBeforeRules();
    // The two entries come from the second call alone. In the first call the range rule raised its
    // error before the model's rules were reached, so they logged nothing.
    EXPECT_EQ(ruleLog(), QStringList({"Audit.BeforeUpdate", "Check.BeforeUpdate"}));

    // A rule that changes a value and then refuses leaves the values as they were.
    dataView("Ranged")->MainTable()->Rules()->AddChild(QStringLiteral("Meddle"));
    // Taken before the rules run. The Meddle rule sets the Note to "meddled" and then raises an
    // error, so equality afterwards proves that the change was undone.
    const QString before = record->FieldByName(QStringLiteral("Note"))->AsString();
    EXPECT_EQ(errorOf([&] { record->ApplyBeforeRules(); }), QStringLiteral("Refused."));
    EXPECT_EQ(record->FieldByName(QStringLiteral("Note"))->AsString(), before);
}

TEST_F(ZoppoRules, RangeRuleMessagesAndParameters)
{
    struct Case
    {
        const char* rule;
        const char* message;
    };
    // The first %s receives the label of the To field and the second that of From, and environment
    // macros in the text are expanded. An empty To counts as missing. A placeholder that does not
    // fit, such as %d, still has to give an error that names the rule.
    const Case cases[] = {
        {"      From: StartDate\n      To: EndDate\n      ErrorMessage: %s before %s (%ZVIEWS_RANGE_WORD%)\n",
         "End Date before Start Date (late)"},
        {"      From: StartDate\n", "Missing parameter To in rule EnforceRange"},
        {"      From: StartDate\n      To:\n", "Missing parameter To in rule EnforceRange"},
        {"      From: StartDate\n      To: EndDate\n      ErrorMessage: %d days\n", "(rule EnforceRange)"},
    };
    // The first case's message holds this variable as a macro, so it is set before the rules run
    // and removed after the loop.
    qputenv("ZVIEWS_RANGE_WORD", "late");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        write(QStringLiteral("Views/Ranged.yaml"),
              QByteArray("Type: Data\nMainTable:\n  Model: Order\n  Fields:\n    OrderId:\n    StartDate:\n"
                         "    EndDate:\n  Rules:\n    EnforceRange:\n") +
                  c.rule);
        // The loop writes the same view file again with different rules; without the refresh the
        // catalog could still give the view of the previous case.
        views()->Refresh();
        auto ranged = store("Ranged");
        ranged->Load(QStringLiteral("ORDERS.OrderId = 10"));
        TZViewTableRecord* record = ranged->Records()->Records(0);
        // An end of 1 January 2023 lies before the loaded start of 1 January 2024, so a complete
        // rule has something to refuse.
        record->FieldByName(QStringLiteral("EndDate"))->SetAsDate(EncodeDate(2023, 1, 1));
        // The message is worked out a second time only if the check fails, for the failure text.
        // That works because a refused call leaves the record's values as they were.
        EXPECT_TRUE(errorOf([&] { record->ApplyBeforeRules(); }).contains(QString::fromLatin1(c.message)))
            << errorOf([&] { record->ApplyBeforeRules(); }).toStdString();
        // Incomplete parameters are reported from the edit hook too, with the same text, so a
        // faulty rule shows up before the first save.
        if (std::string(c.message).find("Missing") == 0) { // whatever the hook
            EXPECT_EQ(errorOf([&] { record->ApplyEditRecordRules(); }), QString::fromLatin1(c.message));
        }
    }
    qunsetenv("ZVIEWS_RANGE_WORD");
    // A leading TZ or T is removed in any letter case, and the rest stays whole: "TZAuditRule"
    // gives "AuditRule" and keeps its ending.
    EXPECT_EQ(TZRuleImpl::ClassIdOf(QStringLiteral("TZAuditRule")), QStringLiteral("AuditRule"));
    EXPECT_EQ(TZRuleImpl::ClassIdOf(QStringLiteral("TMyRule")), QStringLiteral("MyRule"));
    EXPECT_EQ(TZRuleImpl::ClassIdOf(QStringLiteral("tzLower")), QStringLiteral("Lower"));
    TZEnforceRange range;
    EXPECT_EQ(range.GetClassId(), QStringLiteral("EnforceRange"));
    TZRuleImpl base;
    // Without a message of its own, a rule builds one from its class id; the base class TZRuleImpl
    // becomes "RuleImpl".
    EXPECT_EQ(base.GetDefaultErrorMessage(), QStringLiteral("Rule RuleImpl failed."));
}

TEST_F(ZoppoMetadataDataViewStore, DisplayRenderingsMaskPasswordsAndFillTemplates)
{
    write(QStringLiteral("Views/Secrets.yaml"),
          "Type: Data\nMainTable:\n  Model: Customer\n  Fields:\n    CustomerId:\n"
          "    Name:\n      IsPassword: True\n      DisplayWidth: 20\n"
          "    Code:\n      IsPassword: True\n      DisplayWidth: 3\n"
          "    Active: Shown\n      DisplayTemplate: {value} ({Code}) [{Name}] \"q\"\n");
    auto secrets = store("Secrets");
    EXPECT_EQ(secrets->Load(QString(), QStringLiteral("CUSTOMERS.CustomerId")), 2);
    TZViewTableRecord* ada = secrets->Records()->Records(0);
    // The mask follows the display width up to eight stars: width 20 gives 8 and width 3 gives 3.
    // The stored values have three and two characters, so the mask does not reveal their length.
    EXPECT_EQ(ada->FieldByName(QStringLiteral("Name"))->GetAsJSONValue(true, false, false), QStringLiteral("********"));
    EXPECT_EQ(ada->FieldByName(QStringLiteral("Code"))->GetAsJSONValue(true, false, false), QStringLiteral("***"));
    // Not for display: clients post the record back with its values.
    EXPECT_EQ(ada->FieldByName(QStringLiteral("Name"))->GetAsJSONValue(false, true, false), QStringLiteral("\"Ada\""));

    const QByteArray json = secrets->GetAsJSON(true).toUtf8();
    QJsonParseError error;
    // The template holds quotation marks of its own, so a successful parse shows that display
    // values are escaped when the array is built.
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    const QJsonObject first = doc.array().at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("Name")).toString(), QStringLiteral("********"));
    // Another field's token shows that field's display value, a password masked.
    EXPECT_EQ(first.value(QStringLiteral("Shown")).toString(), QStringLiteral("1 (***) [********] \"q\""));
    // Searches the whole text and not single fields, so a password leaking through a template or
    // another field would be found too.
    EXPECT_FALSE(json.contains("Ada"));
    EXPECT_FALSE(json.contains("A1"));
    const QJsonObject plain = QJsonDocument::fromJson(secrets->GetAsJSON(false).toUtf8()).array().at(0).toObject();
    EXPECT_EQ(plain.value(QStringLiteral("Name")).toString(), QStringLiteral("Ada"));

    const QByteArray xml = secrets->GetAsXML(true).toUtf8();
    // Parsed with libxml2 to prove that the text is well-formed, with network access switched off.
    // The document belongs to the caller and is freed below, once the null check has passed.
    xmlDocPtr parsed = xmlReadMemory(xml.constData(), int(xml.size()), "secrets.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(parsed, nullptr) << xml.toStdString();
    xmlFreeDoc(parsed);
    EXPECT_TRUE(xml.startsWith("<Customers><Customer>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<Name>********</Name>"));
    EXPECT_FALSE(xml.contains("Ada"));
    EXPECT_TRUE(secrets->GetAsXML(false).contains(QStringLiteral("<Name>Ada</Name>")));

    // A null Code shows as nothing in the template.
    TZViewTableRecord* bob = secrets->Records()->Records(1);
    // Replaces the view of the same name, hence the refresh and the new store below. Name is no
    // password here, so that the template's plain result can be compared.
    write(QStringLiteral("Views/Secrets.yaml"), "Type: Data\nMainTable:\n  Model: Customer\n  Fields:\n"
                                              "    Name:\n      DisplayTemplate: {value} ({Code})\n    Code:\n");
    views()->Refresh();
    auto shown = store("Secrets");
    shown->Load(QStringLiteral("CUSTOMERS.CustomerId = 2"));
    EXPECT_EQ(shown->Records()->Records(0)->FieldByName(QStringLiteral("Name"))->GetAsJSONValue(true, true, false),
              QStringLiteral("\"Bob ()\""));
    (void)bob;
}

TEST_F(ZoppoMetadataDataViewStore, TemplatesThatNameEachOtherEnd)
{
    write(QStringLiteral("Views/Loop.yaml"),
          "Type: Data\nMainTable:\n  Model: Customer\n  Fields:\n    CustomerId:\n"
          "    Name:\n      DisplayTemplate: <{Code}>\n    Code:\n      DisplayTemplate: [{Name}]\n");
    auto loop = store("Loop");
    loop->Load(QStringLiteral("CUSTOMERS.CustomerId = 1"));
    TZViewTableRecord* ada = loop->Records()->Records(0);
    // Name's template asks for Code, whose template asks for Name again. Name is already being
    // rendered at that point, so its plain value is used: Code becomes "[Ada]" and Name becomes
    // "<[Ada]>". Without that stop the two would call each other without end.
    EXPECT_EQ(ada->FieldByName(QStringLiteral("Name"))->GetAsJSONValue(true, false, false), QStringLiteral("<[Ada]>"));
    EXPECT_EQ(ada->FieldByName(QStringLiteral("Code"))->GetAsJSONValue(true, false, false), QStringLiteral("[<A1>]"));
}

TEST_F(ZoppoMetadataDataViewStore, FilesAreDeletedOnlyInsideTheUploadFolder)
{
    write(QStringLiteral("Views/Files.yaml"),
          "Type: Data\nMainTable:\n  Model: Customer\n  Fields:\n    CustomerId:\n"
          "    Code:\n      DataType: FileReference\n");
    auto files = store("Files");
    // The new record's Code is null, which matters below: an instruction is carried out only when
    // the field no longer holds a value.
    TZViewTableRecord* record = files->AppendRecord();
    // Answers false when the file cannot be opened or written, so the test stops early instead of
    // later taking a file that never existed for a deleted one.
    auto makeFile = [](const QString& APath) {
        QFile f(APath);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    const QString inside = uploads + QStringLiteral("/a.txt");
    const QString outside = home + QStringLiteral("outside.txt");
    ASSERT_TRUE(makeFile(inside));
    ASSERT_TRUE(makeFile(outside));
    // The folder has to exist so that "sub/../../outside.txt" is a path that really leads to the
    // outside file.
    ASSERT_TRUE(QDir().mkpath(uploads + QStringLiteral("/sub")));
    TZViewTableField* code = record->FieldByName(QStringLiteral("Code"));

    struct Case
    {
        QString name;
        bool refused;
    };
    // Covers an absolute path, climbing out directly, through a real subfolder and with
    // backslashes, and the upload folder itself, which is not a file inside it.
    const Case refusedCases[] = {
        {outside, true},
        {QStringLiteral("../outside.txt"), true},
        {QStringLiteral("sub/../../outside.txt"), true},
        {QStringLiteral("..\\outside.txt"), true},
        {uploads, true},
    };
    for (const Case& c : refusedCases) {
        SCOPED_TRACE(c.name.toStdString());
        // The request is stored beneath the field, apart from its value, and each round replaces
        // the one before. HandleDeleteFileInstructions() then acts on it.
        code->SetString(QStringLiteral("Sys/DeleteFile"), c.name);
        const QString message = errorOf([&] { record->HandleDeleteFileInstructions(); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Field Code: the file "))) << message.toStdString();
        // Checked after each case, so a file lost in one round is reported with the name that
        // caused it.
        EXPECT_TRUE(QFile::exists(outside));
    }
    // A link inside the folder to a file outside is outside.
    ASSERT_TRUE(QFile::link(outside, uploads + QStringLiteral("/link.txt")));
    // The name itself stays inside the folder, so comparing path texts would accept it; the place
    // that the link leads to has to be checked.
    code->SetString(QStringLiteral("Sys/DeleteFile"), QStringLiteral("link.txt"));
    EXPECT_NE(errorOf([&] { record->HandleDeleteFileInstructions(); }), QStringLiteral("<no error>"));
    EXPECT_TRUE(QFile::exists(outside));

    // A field that still holds a value deletes nothing.
    code->SetString(QStringLiteral("Sys/DeleteFile"), QStringLiteral("a.txt"));
    code->SetAsString(QStringLiteral("a.txt"));
    record->HandleDeleteFileInstructions();
    EXPECT_TRUE(QFile::exists(inside));
    // Emptying the field is what releases the deletion: the same instruction that did nothing a
    // moment ago now removes a.txt.
    code->SetToNull();
    record->HandleDeleteFileInstructions();
    EXPECT_FALSE(QFile::exists(inside));
    // Gone already: nothing to do.
    record->HandleDeleteFileInstructions();
    ASSERT_TRUE(makeFile(uploads + QStringLiteral("/sub/b.txt")));
    // An absolute path is accepted when it lies inside the upload folder, subfolders included; it
    // is the place that counts and not the form of the name.
    code->SetString(QStringLiteral("Sys/DeleteFile"), uploads + QStringLiteral("/sub/b.txt"));
    record->HandleDeleteFileInstructions();
    EXPECT_FALSE(QFile::exists(uploads + QStringLiteral("/sub/b.txt")));

    // No upload folder: nothing is deleted.
    TZConfig::Instance()->Config()->SetString(QStringLiteral("UploadPath"), QString());
    code->SetString(QStringLiteral("Sys/DeleteFile"), outside);
    record->HandleDeleteFileInstructions();
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(ZoppoMetadataDataViewStore, RecordsRefreshAndFindByKey)
{
    auto orders = store("Orders");
    orders->Load(QStringLiteral("ORDERS.OrderId = 10"));
    TZViewTableRecord* record = orders->Records()->Records(0);
    record->FieldByName(QStringLiteral("CustomerName"))->SetAsString(QStringLiteral("changed"));
    EXPECT_EQ(record->State(), TZRecordState::rsDirty);
    // Reads the row again by its key. The edited name is replaced by the stored one, and the
    // record counts as clean again.
    record->Refresh(true);
    EXPECT_EQ(record->FieldByName(QStringLiteral("CustomerName"))->AsString(), QStringLiteral("Ada"));
    EXPECT_EQ(record->State(), TZRecordState::rsClean);

    // Deletes the row behind the store's back, so the record in memory no longer has one to
    // refresh from.
    TZConfig::Instance()->DefaultDBConnection()->ExecuteImmediate(QStringLiteral("delete from ORDERS where OrderId = 10"));
    EXPECT_EQ(errorOf([&] { record->Refresh(true); }), QStringLiteral("Record not found"));
    record->FieldByName(QStringLiteral("CustomerName"))->SetAsString(QStringLiteral("kept"));
    // With false a missing row is no error. The record keeps its current values, even the unsaved
    // "kept", but it is marked clean all the same.
    record->Refresh(false);
    EXPECT_EQ(record->FieldByName(QStringLiteral("CustomerName"))->AsString(), QStringLiteral("kept"));
    EXPECT_EQ(record->State(), TZRecordState::rsClean);

    orders->Load(QStringLiteral("ORDERS.OrderId in (11, 12)"));
    // Clients send key values as text, so "12" has to be converted to the field's integer type
    // with the given format settings before records are compared.
    const QJsonObject key = QJsonDocument::fromJson("{\"OrderId\": \"12\"}").object();
    EXPECT_EQ(orders->GetRecord(&key, TZConfig::JSFormatSettings())->FieldByName(QStringLiteral("OrderId"))->AsInteger(), 12);
    const QJsonObject missing = QJsonDocument::fromJson("{\"OrderId\": \"99\"}").object();
    // FindRecord answers null for a key that is not loaded.
    EXPECT_EQ(orders->FindRecord(&missing, TZConfig::JSFormatSettings()), nullptr);
}

TEST_F(ZoppoMetadataDataViewStore, ReferencedRowsForRulesAndLookups)
{
    auto orders = store("Orders");
    orders->Load(QStringLiteral("ORDERS.OrderId = 10"));
    TZViewTableRecord* record = orders->Records()->Records(0);
    TZRuleImpl rule;
    // Loads the single customer row that the record's reference points to. The test does not
    // delete the store, as it is kept for later calls with the same name.
    TZStore* customer = rule.GetReferencedModelInstance(QStringLiteral("Customer"), record);
    ASSERT_EQ(customer->RecordCount(), 1);
    EXPECT_EQ(rule.GetReferencedModelInstanceValue(QStringLiteral("Customer"), QStringLiteral("Code"), record),
              Variant(QStringLiteral("A1")));
    // Works for a key of several columns too: IT, 5 and 7 together find the region North.
    EXPECT_EQ(rule.GetReferencedModelInstanceValue(QStringLiteral("Region"), QStringLiteral("Name"), record),
              Variant(QStringLiteral("North")));
    // Kept under its name, whatever the record says later.
    record->FieldByName(QStringLiteral("CustomerRef"))->SetAsInteger(2);
    // The record now refers to customer 2, yet the same store comes back with the row of customer
    // 1 and code A1. A rule that changes the reference must not expect fresh data here.
    EXPECT_EQ(rule.GetReferencedModelInstance(QStringLiteral("Customer"), record), customer);
    EXPECT_EQ(rule.GetReferencedModelInstanceValue(QStringLiteral("Customer"), QStringLiteral("Code"), record),
              Variant(QStringLiteral("A1")));

    TZViewField* region = dataView("Orders")->MainTable()->FieldByName(QStringLiteral("Region"));
    std::unique_ptr<TZStore> lookup(region->CreateReferenceStore());
    QStringList names;
    lookup->Header()->GetFieldNames(names);
    // The lookup store has the referenced model's key columns, its caption field and the joined
    // key, but no rows until it is loaded.
    EXPECT_EQ(names, QStringList({"Country", "Area", "Code", "Name", "Country~Area~Code"}));
    EXPECT_EQ(lookup->Key()->GetFieldNames(), QStringList({"Country", "Area", "Code"}));
    EXPECT_EQ(lookup->RecordCount(), 0);
    // Two parts cannot match a key of three columns. Here that gives an empty store and no error,
    // unlike setting the joined field of a record.
    std::unique_ptr<TZStore> none(region->CreateDerivedFieldsStore(QStringLiteral("IT~5")));
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_EQ(region->BuildSortClause(true).endsWith(QStringLiteral(" desc")), true);
}
