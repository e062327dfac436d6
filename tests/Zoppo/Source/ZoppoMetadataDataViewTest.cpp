/*
 * Drives view tables and their fields through the lookups and fallbacks that join a view file to
 * its model, and compares names, labels, SQL terms, defaults and error texts with literal values.
 * A test asks the base fixture for a view by name, goes to its main table, and from there walks
 * detail tables and fields; several tests first write a view file of their own and then look it
 * up. Rules are observed indirectly: a logging rule class is registered for the length of a test
 * and appends to a shared log, which the test then compares as a whole. That log outlives the
 * fixture, so it has to be emptied before it is compared.
 */
#include "ZoppoViewsProject.h"

#include "QelLocalization.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoRules.h"

#include <memory>

namespace {

// Returns a reference to one list, created on the first call, so that the rule class can append to
// it and the tests can read and clear it. Entries stay from one test to the next unless cleared.
QStringList& ruleLog()
{
    static QStringList log;
    return log;
}

// Notes the rule it was given: its name and its "Level" parameter.
class TZLogRule : public TZRuleImpl
{
    TAVORIN_CLASS_INFO
protected:
    // The entry is built from the rule node, not from the class, which is how one class registered
    // under two names can still tell them apart. A node named Check with Level 2 logs "Check:2"; a
    // node without a Level logs just the name and the colon, as in "Audit:".
    void InternalSetRule(TZRule* AValue) override
    {
        TZRuleImpl::InternalSetRule(AValue);
        ruleLog() << AValue->Name() + u':' + AValue->GetString(QStringLiteral("Level"));
    }
};
TAVORIN_DEFINE_CLASS_INFO(TZLogRule, TZRuleImpl)

class ZoppoMetadataDataViewTest : public ZoppoViewsProject
{
protected:
    void SetUp() override
    {
        ZoppoViewsProject::SetUp();
        // Both names lead to the same logging class, so rule nodes called Audit or Check in the
        // metadata can be instantiated. Other rule names stay unknown, which the "Nope" case in
        // the rules test relies on.
        RuleImplRegistry()->RegisterClass(QStringLiteral("Audit"), &TZLogRule::ClassInfo());
        RuleImplRegistry()->RegisterClass(QStringLiteral("Check"), &TZLogRule::ClassInfo());
        ruleLog().clear();
    }
    void TearDown() override
    {
        // The names are taken out again before the base teardown, so that the registrations last
        // no longer than the test and the next setup can add them afresh.
        RuleImplRegistry()->UnregisterClass(QStringLiteral("Audit"));
        RuleImplRegistry()->UnregisterClass(QStringLiteral("Check"));
        ZoppoViewsProject::TearDown();
    }
    // Looks the view up anew on each call. Tests mix calls to this with pointers kept from earlier
    // ones, so repeated lookups within a test have to yield the same objects.
    TZViewTable* main(const char* view) { return dataView(view)->MainTable(); }
    TZViewField* field(const char* view, const char* name)
    {
        return main(view)->FieldByName(QString::fromLatin1(name));
    }
};

// Runs the callable, discards its result and returns the message of the Exception it throws. If
// nothing is thrown the result is a marker text, so a missing error shows up as a failed
// comparison and not as a silent pass. Exceptions of unrelated types are not caught here.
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

// Collects the full names in table order, such as "Customer.Name", so comparing the result checks
// the order as well as the set.
QStringList fieldNames(TZViewTable* ATable)
{
    QStringList names;
    for (int i = 0; i < ATable->FieldCount(); ++i)
        names << ATable->Fields(i)->Name();
    return names;
}

} // namespace

TEST_F(ZoppoMetadataDataViewTest, FieldsComeFromTheFileOrElseFromTheModel)
{
    // Listed fields are exactly those.
    EXPECT_EQ(fieldNames(main("Orders")),
              QStringList({"OrderId", "Customer", "Customer.Name", "Region", "StartDate", "EndDate"}));
    // Unlisted: every model field, with its AutoAddFields right after it.
    TZViewTable* table = main("OrdersByRef");
    // Customer brings in Name and Code, which sit directly behind it and ahead of Region; they are
    // not gathered at the end.
    EXPECT_EQ(fieldNames(table), QStringList({"OrderId", "Customer", "Customer.Name", "Customer.Code", "Region",
                                              "StartDate", "EndDate", "Note"}));
    EXPECT_EQ(table->FieldByName(QStringLiteral("Customer.Name"))->Alias(), QStringLiteral("CustomerName"));
    TZViewField* code = table->FieldByName(QStringLiteral("Customer.Code"));
    // No alias is stored for this field, unlike Customer.Name. The SQL test shows what follows
    // from that: its select term carries no alias.
    EXPECT_TRUE(code->Alias().isEmpty());
    EXPECT_EQ(code->DisplayLabel(), QStringLiteral("Customer code"));
    // Filled once: the node now holds the fields.
    EXPECT_EQ(table->FieldsNode()->ChildCount(), 8);
    // These are the names without the reference part: "Customer.Name" is listed here as "Name".
    EXPECT_EQ(table->GetFieldNames(),
              QStringList({"OrderId", "Customer", "Name", "Code", "Region", "StartDate", "EndDate", "Note"}));
    EXPECT_EQ(main("Orders")->GetKeyFieldAliasedNames(), QStringList{QStringLiteral("OrderId")});
}

TEST_F(ZoppoMetadataDataViewTest, ATableThatStatesNothingInheritsItsModel)
{
    TZViewTable* customers = main("Customers");
    EXPECT_EQ(customers->ModelName(), QStringLiteral("Customer"));
    EXPECT_EQ(customers->DefaultFilter(), QStringLiteral("(ACTIVE = 1)"));
    EXPECT_EQ(customers->ImageName(), QStringLiteral("customer_image"));
    EXPECT_EQ(customers->DisplayLabel(), QStringLiteral("Client"));
    EXPECT_EQ(customers->PluralDisplayLabel(), QStringLiteral("Clients"));
    EXPECT_EQ(customers->DefaultSorting(), QStringLiteral("CUSTOMERS.CustomerId"));
    EXPECT_EQ(customers->DatabaseName(), QStringLiteral("Main"));
    EXPECT_FALSE(customers->IsLarge());
    // The view's label comes from the plural label of its main table, hence "Clients" where the
    // table itself says "Client".
    EXPECT_EQ(dataView("Customers")->DisplayLabel(), QStringLiteral("Clients"));
    EXPECT_EQ(dataView("Customers")->ImageName(), QStringLiteral("customer_image"));

    TZViewTable* orders = main("Orders");
    // QString's comparison treats a null and an empty string as equal, so this accepts either form
    // of "no filter".
    EXPECT_EQ(orders->DefaultFilter(), QString());
    // "default_view" stands for the main table's image.
    EXPECT_EQ(dataView("Orders")->ImageName(), QStringLiteral("default_model"));
    EXPECT_EQ(dataView("Orders")->DatabaseName(), QString());

    // A model's own node wins over the detail reference's label.
    TZViewTable* lines = orders->DetailTables(0);
    TZViewTable* notes = lines->DetailTables(0);
    EXPECT_EQ(lines->DisplayLabel(), QStringLiteral("Order Line"));
    EXPECT_EQ(notes->DisplayLabel(), QStringLiteral("Note"));
    // The label derived from the detail reference is still available through this call, even
    // though DisplayLabel above prefers the model's "Note".
    EXPECT_EQ(notes->GetDefaultDisplayLabel(), QStringLiteral("Line notes"));
}

TEST_F(ZoppoMetadataDataViewTest, AlternativeLabelsAndRouters)
{
    // The file has to be written before the view is looked up. It gives both the view and its
    // table a second label, and a router with a fixed database name beneath it.
    write(QStringLiteral("Views/Alt.yaml"),
          "Type: Data\n"
          "DisplayLabel: One\n"
          "DisplayLabel2: Two\n"
          "MainTable:\n"
          "  Model: Customer\n"
          "  DisplayLabel: Table one\n"
          "  DisplayLabel2: Table two\n"
          "  DatabaseRouter: Static\n"
          "    DatabaseName: Archive\n");
    TZDataView* view = dataView("Alt");
    EXPECT_EQ(view->DisplayLabel(), QStringLiteral("One"));
    EXPECT_EQ(view->MainTable()->DisplayLabel(), QStringLiteral("Table one"));
    EXPECT_EQ(view->MainTable()->DatabaseName(), QStringLiteral("Archive"));
    // The view object stays the same while its answers change from "One" to "Two", so labels must
    // be worked out at each call; holding on to the first result would break the next two checks.
    TZConfig::SetUseAltLabels(true);
    EXPECT_EQ(view->DisplayLabel(), QStringLiteral("Two"));
    EXPECT_EQ(view->MainTable()->DisplayLabel(), QStringLiteral("Table two"));
    // No "DisplayLabel2" in the model: its default label.
    EXPECT_EQ(main("Customers")->DisplayLabel(), QStringLiteral("Customer"));
}

// Walks two views from the main table down to the second detail level and checks how names,
// addresses and layouts are composed at each depth. The second half covers index lookups and a
// detail table added at run time.
TEST_F(ZoppoMetadataDataViewTest, DetailTablesNamePathsLayoutsAndResourceURIs)
{
    struct Case
    {
        const char* view;
        // How many times the first detail table is followed from the main table; 0 stands for the
        // main table itself.
        int depth;
        const char* model;
        // Path elements joined with a slash, without the view's name; empty for the main table.
        const char* namePath;
        const char* uri;
        const char* layoutKind;
        // Expected persistent name of the layout; an empty string means that no layout of that
        // kind is to be found.
        const char* layout;
    };
    // Layout names take the view, then the path with dots, then the kind: view Orders with path
    // OrderLine/LineNote and kind Grid gives "Orders.OrderLine.LineNote_Grid". The main table's
    // path is empty, so its resource address ends in the slash after the view name and its layout
    // is plain "Orders_Form".
    const Case cases[] = {
        {"Orders", 0, "Order", "", "metadata://View/Orders/", "Form", "Orders_Form"},
        {"Orders", 1, "OrderLine", "OrderLine", "metadata://View/Orders/OrderLine", "Grid", "Orders.OrderLine_Grid"},
        {"Orders", 2, "LineNote", "OrderLine/LineNote", "metadata://View/Orders/OrderLine/LineNote", "Grid",
         "Orders.OrderLine.LineNote_Grid"},
        // The second element names the first-level table's detail reference.
        {"OrdersByRef", 1, "OrderLine", "OrderLine", "metadata://View/OrdersByRef/OrderLine", "Grid", ""},
        {"OrdersByRef", 2, "LineNote", "OrderLine/Lines", "metadata://View/OrdersByRef/OrderLine/Lines", "Form",
         "OrdersByRef.OrderLine.Lines_Form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.depth));
        TZViewTable* table = main(c.view);
        for (int i = 0; i < c.depth; ++i)
            table = table->DetailTables(0);
        // An assertion and not an expectation, because the lines below dereference the table.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->IsDetail(), c.depth > 0);
        EXPECT_EQ(table->View(), dataView(c.view));
        EXPECT_EQ(table->ModelName(), QString::fromLatin1(c.model));
        EXPECT_EQ(table->GetNamePath().join(u'/'), QString::fromLatin1(c.namePath));
        EXPECT_EQ(table->GetResourceURI(), QString::fromLatin1(c.uri));
        TZLayout* layout = table->FindLayout(QString::fromLatin1(c.layoutKind));
        // A layout that is not found is turned into an empty string, which lets the rows state its
        // absence in the same column as a name.
        EXPECT_EQ(layout ? layout->PersistentName() : QString(), QString::fromLatin1(c.layout));
        // The main table has no master, so asking for its index there would dereference null.
        if (c.depth > 0) {
            EXPECT_EQ(table->MasterTable()->GetDetailTableIndex(table), 0);
        }
    }
    TZViewTable* orders = main("Orders");
    TZViewTable* lines = orders->DetailTables(0);
    EXPECT_EQ(orders->DetailTableCount(), 1);
    // An index past the end yields null and does not throw.
    EXPECT_EQ(orders->DetailTables(1), nullptr);
    // The index lookup covers direct details only: a detail of a detail gives -1, and so does the
    // table itself.
    EXPECT_EQ(orders->GetDetailTableIndex(lines->DetailTables(0)), -1);
    EXPECT_EQ(orders->GetDetailTableIndex(orders), -1);
    EXPECT_EQ(lines->ModelDetailReference()->DetailReferenceName(), QStringLiteral("Lines"));
    EXPECT_EQ(lines->DetailTables(0)->ModelDetailReference()->DetailReferenceName(), QStringLiteral("Notes"));
    EXPECT_EQ(orders->MasterTable(), nullptr);
    EXPECT_EQ(lines->MasterTable(), orders);

    auto added = std::make_unique<TZViewTable>();
    added->SetName(QStringLiteral("Table"));
    added->SetString(QStringLiteral("Model"), QStringLiteral("LineNote"));
    // The plain pointer is taken before release() empties the smart pointer. From the next line on
    // the test no longer owns the table and uses it only to look at it.
    TZViewTable* extra = added.get();
    orders->AddDetailTable(added.release());
    EXPECT_EQ(orders->DetailTableCount(), 2);
    EXPECT_EQ(orders->GetDetailTableIndex(extra), 1);
    // The new table was never told its view; it finds it once it has been attached beneath the
    // main table.
    EXPECT_EQ(extra->View(), dataView("Orders"));
    // LineNote is no detail of Order.
    EXPECT_EQ(errorOf([&] { extra->ModelDetailReference(); }),
              QStringLiteral("Couldn't find detail reference from Order to LineNote. (view Orders)"));
}

// Broken view files still load. Errors appear only when a property that needs the missing piece is
// read, and most of the messages checked here end with the view's name so that the file can be
// found.
TEST_F(ZoppoMetadataDataViewTest, BadViewFilesNameTheView)
{
    write(QStringLiteral("Views/Bad.yaml"),
          "Type: Data\n"
          "MainTable:\n"
          "  Model: Nope\n"
          "  DetailTables:\n"
          "    Table:\n"
          "      DetailReference: Lines\n");
    write(QStringLiteral("Views/Bad2.yaml"),
          "Type: Data\n"
          "MainTable:\n"
          "  Model: Order\n"
          "  Fields:\n"
          "    A.B.C:\n"
          "    OrderId.X:\n"
          "    Nope.X:\n"
          "  DetailTables:\n"
          "    Table:\n"
          "      DetailReference: Nope\n"
          "    Table:\n"
          "      IsLarge: True\n");
    TZViewTable* bad = main("Bad");
    EXPECT_EQ(errorOf([&] { bad->Model(); }), QStringLiteral("Object Nope not found. (view Bad)"));
    EXPECT_EQ(errorOf([&] { bad->DisplayLabel(); }), QStringLiteral("Object Nope not found. (view Bad)"));
    // The detail names no model, so its model has to be found through the reference on the
    // master's model. That master model is what is missing, and so the message speaks of Nope and
    // not of Lines.
    EXPECT_EQ(errorOf([&] { bad->DetailTables(0)->ModelName(); }), QStringLiteral("Object Nope not found. (view Bad)"));

    TZViewTable* bad2 = main("Bad2");
    // A name may have a field part and one reference part. Three parts fit neither, so the field
    // name, the reference and the model name each fail with a message of their own.
    EXPECT_EQ(errorOf([&] { bad2->FieldByName(QStringLiteral("A.B.C"))->FieldName(); }),
              QStringLiteral("Couldn't determine field name for field A.B.C. (view Bad2)"));
    EXPECT_EQ(errorOf([&] { bad2->FieldByName(QStringLiteral("A.B.C"))->ReferenceName(); }),
              QStringLiteral("Couldn't determine referenced model name for field A.B.C. (view Bad2)"));
    EXPECT_EQ(errorOf([&] { bad2->FieldByName(QStringLiteral("A.B.C"))->ModelName(); }),
              QStringLiteral("Couldn't determine model name for field A.B.C. (view Bad2)"));
    // This name splits properly into reference OrderId and field X, but OrderId is a plain field
    // and leads to no other model. In the next case the reference part does not exist in the model
    // at all, which gives a different message.
    EXPECT_EQ(errorOf([&] { bad2->FieldByName(QStringLiteral("OrderId.X"))->ModelName(); }),
              QStringLiteral("Couldn't determine model name for field OrderId.X. (view Bad2)"));
    EXPECT_EQ(errorOf([&] { bad2->FieldByName(QStringLiteral("Nope.X"))->ModelName(); }),
              QStringLiteral("Field Nope not found. (view Bad2)"));
    // Properties of a field without a model field have nothing to fall back on.
    EXPECT_EQ(errorOf([&] { bad2->FieldByName(QStringLiteral("A.B.C"))->DisplayLabel(); }),
              QStringLiteral("Couldn't determine field name for field A.B.C. (view Bad2)"));
    // Here the master's model exists, so the lookup gets one step further and fails on the
    // reference name itself.
    EXPECT_EQ(errorOf([&] { bad2->DetailTables(0)->ModelName(); }), QStringLiteral("Node Nope not found. (view Bad2)"));
    // Neither "Model" nor "DetailReference": no model name, and no model.
    TZViewTable* anonymous = bad2->DetailTables(1);
    EXPECT_FALSE(anonymous->HasModelName());
    // A property stated in the file can be read even though the table has no model to fall back
    // on.
    EXPECT_TRUE(anonymous->IsLarge());
    // The two spaces are intended: the empty model name is placed between "Object" and "not
    // found".
    EXPECT_EQ(errorOf([&] { anonymous->Model(); }), QStringLiteral("Object  not found. (view Bad2)"));
    // Lookups by aliased name report the bare name, without the view suffix seen above.
    EXPECT_EQ(errorOf([&] { bad2->FieldByAliasedName(QStringLiteral("Nope")); }), QStringLiteral("ViewField Nope not found."));
}

// Checks how a field's name turns into the parts of a SQL statement, first by rows for four
// fields, then through single lookups on the same table.
TEST_F(ZoppoMetadataDataViewTest, FieldNamesAndSqlTerms)
{
    struct Case
    {
        const char* name;
        const char* fieldName;
        const char* referenceName;
        // The stated alias if there is one; otherwise the name with its dot replaced, so
        // Customer.Code becomes Customer_Code.
        const char* aliasedName;
        const char* dbName;
        // Differs from the aliased name when no alias is stated: Customer.Code gives the plain
        // column Code here.
        const char* aliasedDBName;
        // Own fields are prefixed with the table's name, fields of a referenced model with the
        // foreign key column. Customer.Name therefore becomes CUSTOMER_FK.Name, and the select
        // term adds the alias: "CUSTOMER_FK.Name CustomerName".
        const char* qualifiedDBName;
        const char* selectTerm;
        bool autoAdd;
        bool key;
        bool reference;
    };
    const Case cases[] = {
        {"OrderId", "OrderId", "", "OrderId", "OrderId", "OrderId", "ORDERS.OrderId", "ORDERS.OrderId", false, true, false},
        {"Customer", "Customer", "", "Customer", "CUSTOMER_FK", "CUSTOMER_FK", "ORDERS.CUSTOMER_FK", "ORDERS.CUSTOMER_FK",
         false, false, true},
        {"Customer.Name", "Name", "Customer", "CustomerName", "Name", "CustomerName", "CUSTOMER_FK.Name",
         "CUSTOMER_FK.Name CustomerName", true, false, false},
        {"Customer.Code", "Code", "Customer", "Customer_Code", "Code", "Code", "CUSTOMER_FK.Code", "CUSTOMER_FK.Code",
         true, false, false},
    };
    TZViewTable* table = main("OrdersByRef");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZViewField* f = table->FieldByName(QString::fromLatin1(c.name));
        EXPECT_EQ(f->FieldName(), QString::fromLatin1(c.fieldName));
        EXPECT_EQ(f->ReferenceName(), QString::fromLatin1(c.referenceName));
        EXPECT_EQ(f->AliasedName(), QString::fromLatin1(c.aliasedName));
        EXPECT_EQ(f->DBName(), QString::fromLatin1(c.dbName));
        EXPECT_EQ(f->AliasedDBName(), QString::fromLatin1(c.aliasedDBName));
        EXPECT_EQ(f->QualifiedDBName(), QString::fromLatin1(c.qualifiedDBName));
        EXPECT_EQ(f->QualifiedAliasedDBNameOrExpression(), QString::fromLatin1(c.selectTerm));
        EXPECT_EQ(f->IsAutoAddField(), c.autoAdd);
        EXPECT_EQ(f->IsKey(), c.key);
        EXPECT_EQ(f->IsReference(), c.reference);
        // Auto-add fields are not inserted unless the view says so.
        EXPECT_EQ(f->CanInsert(), !c.autoAdd);
    }
    TZViewField* customer = table->FieldByName(QStringLiteral("Customer"));
    // For a reference this leads to the Name column of the referenced model, whereas DBName in the
    // rows above gives the foreign key CUSTOMER_FK. The data type checked below is likewise that
    // of the text.
    EXPECT_EQ(customer->DBNameOrExpression(), QStringLiteral("Name"));
    EXPECT_EQ(customer->QualifiedDBNameOrExpression(), QStringLiteral("CUSTOMER_FK.Name"));
    // An update writes to the fields that store the reference, not to the reference's own name.
    // Where there are several of them they are joined with a tilde, as for Region.
    EXPECT_EQ(customer->FieldNamesForUpdate(), QStringLiteral("CustomerRef"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("Region"))->FieldNamesForUpdate(),
              QStringLiteral("RegionCountry~RegionArea~RegionCode"));
    EXPECT_EQ(customer->ActualDataType()->GetTypeName(), QStringLiteral("String"));
    EXPECT_EQ(customer->FieldType(), TFieldType::ftWideString);
    // Customer is itself the reference and not reached through one, so this is null; for
    // Customer.Name it is the Customer field of the order model.
    EXPECT_EQ(customer->ReferenceField(), nullptr);
    TZViewField* name = table->FieldByName(QStringLiteral("Customer.Name"));
    EXPECT_EQ(name->ReferenceField(), table->Model()->FieldByName(QStringLiteral("Customer")));
    EXPECT_EQ(name->ModelField(), views()->Models()->ModelByName(QStringLiteral("Customer"))->FieldByName(QStringLiteral("Name")));
    // The model field's label node, in the translation form.
    EXPECT_EQ(name->DisplayLabel(), TranslateText(QStringLiteral("_(Full name)")));
    EXPECT_TRUE(customer->DerivedFieldsExist());
    EXPECT_FALSE(table->FieldByName(QStringLiteral("Region"))->DerivedFieldsExist());
    QStringList derived;
    for (TZViewField* f : customer->GetDerivedFields())
        derived << f->Name();
    // The list starts with the reference field itself, followed by the fields reached through it.
    EXPECT_EQ(derived, QStringList({"Customer", "Customer.Name", "Customer.Code"}));
    // Lookups by aliased name and by column name ignore case, as the lower-case arguments here and
    // below show.
    EXPECT_EQ(table->FieldByAliasedName(QStringLiteral("customername")), name);
    EXPECT_EQ(table->FieldByDBColumnName(QStringLiteral("customer_fk")), customer);
    EXPECT_EQ(errorOf([&] { table->FieldByDBColumnName(QStringLiteral("X")); }),
              QStringLiteral("Couldn't find a field with DB column name X."));
    EXPECT_EQ(table->FindParentField(QStringLiteral("CustomerRef")), customer);
    // Part of a composite key is enough to find its reference: two of Region's three storing
    // fields are given. An ordinary field such as OrderId belongs to no reference and gives null.
    EXPECT_EQ(table->FindParentField(QStringLiteral("RegionArea~RegionCode")), table->FieldByName(QStringLiteral("Region")));
    EXPECT_EQ(table->FindParentField(QStringLiteral("OrderId")), nullptr);
    EXPECT_EQ(table->ApplyFieldAliasedName(QStringLiteral("Customer.Name")), QStringLiteral("CustomerName"));
    // A name that matches no field comes back unchanged instead of raising an error.
    EXPECT_EQ(table->ApplyFieldAliasedName(QStringLiteral("Other")), QStringLiteral("Other"));
    EXPECT_EQ(name->GetURLFieldName(), QStringLiteral("_URL_CustomerName"));
    EXPECT_TRUE(TZViewField::IsURLFieldName(QStringLiteral("_URL_X")));
    // The prefix is matched with case, unlike the field lookups above.
    EXPECT_FALSE(TZViewField::IsURLFieldName(QStringLiteral("_url_X")));
    // The main table's empty name path leaves two slashes in a row before the field's aliased
    // name.
    EXPECT_EQ(name->GetResourceURI(), QStringLiteral("metadata://View/OrdersByRef//CustomerName"));
}

TEST_F(ZoppoMetadataDataViewTest, ViewFieldPropertiesFallBackOnTheModelField)
{
    // The value beside a field name is its alias, so OrderId is also known as Id and StartDate as
    // Hidden. The entries below each field override single properties; whatever is not stated
    // still comes from the model.
    write(QStringLiteral("Views/Props.yaml"),
          "Type: Data\n"
          "MainTable:\n"
          "  Model: Order\n"
          "  IsReadOnly: True\n"
          "  Controller:\n"
          "    VisibleFields: hidden other\n"
          "  Fields:\n"
          "    OrderId: Id\n"
          "      IsRequired: False\n"
          "      CanInsert: True\n"
          "    Note: Total\n"
          "      Expression: A + B\n"
          "      DisplayTemplate:\n"
          "      Size: 12\n"
          "      IsPassword: True\n"
          "    StartDate: Hidden\n"
          "      IsVisible: False\n"
          "    EndDate:\n"
          "      IsVisible: False\n"
          "      DataType: String\n"
          "      DisplayLabel_Form: Ends\n");
    TZViewTable* table = main("Props");
    TZViewField* id = table->FieldByName(QStringLiteral("OrderId"));
    EXPECT_TRUE(id->IsRequired()); // the model's "not null" wins
    // The field's own CanInsert holds although the table is read-only, while the edit check on the
    // next line does take the table into account.
    EXPECT_TRUE(id->CanInsert());
    EXPECT_FALSE(id->CanEditField(true)); // the table is read-only
    EXPECT_EQ(id->DisplayLabel(), QStringLiteral("Order Id"));
    EXPECT_EQ(id->QualifiedAliasedDBNameOrExpression(), QStringLiteral("ORDERS.OrderId Id"));
    TZViewField* total = table->FieldByName(QStringLiteral("Note"));
    // The expression takes the place of the qualified column, without a table prefix, and is
    // followed by Note.
    EXPECT_EQ(total->QualifiedAliasedDBNameOrExpression(), QStringLiteral("A + B Note"));
    EXPECT_EQ(total->DBNameOrExpression(), QStringLiteral("A + B"));
    EXPECT_EQ(total->Size(), 12);
    // Overriding Size leaves the display width alone; it does not shrink to 12.
    EXPECT_EQ(total->DisplayWidth(), 80);
    EXPECT_TRUE(total->IsPassword());
    EXPECT_EQ(total->DisplayTemplate(), QString());
    EXPECT_FALSE(total->IsRequired());
    EXPECT_EQ(total->DataType()->GetTypeName(), QStringLiteral("String"));
    EXPECT_FALSE(total->IsBlob());
    TZViewField* ends = table->FieldByName(QStringLiteral("EndDate"));
    EXPECT_EQ(ends->DataType()->GetTypeName(), QStringLiteral("String"));
    // The form-specific label affects forms only; the grid label goes on to the general one, "End
    // Date".
    EXPECT_EQ(ends->DisplayLabel_Form(), QStringLiteral("Ends"));
    EXPECT_EQ(ends->DisplayLabel_Grid(), QStringLiteral("End Date"));
    EXPECT_TRUE(table->IsFieldVisible(total));
    // StartDate and EndDate are both marked as not visible. The controller's list contains
    // "hidden", which matches the alias Hidden regardless of case and brings StartDate back;
    // EndDate is not listed and stays out. Note is not listed either, yet it is visible because
    // nothing hides it.
    EXPECT_TRUE(table->IsFieldVisible(table->FieldByName(QStringLiteral("StartDate"))));
    EXPECT_FALSE(table->IsFieldVisible(ends));
}

TEST_F(ZoppoMetadataDataViewTest, DefaultValuesFoldCompositeReferences)
{
    TZViewTable* table = main("OrdersByRef");
    // The caller owns the returned node, hence the smart pointer. It has a child only for fields
    // that have a default, two in this table.
    std::unique_ptr<TQelNode> values(table->GetDefaultValues(false));
    ASSERT_EQ(values->ChildCount(), 2);
    // Region's three storing fields are folded into a single child whose name joins theirs with
    // tildes.
    EXPECT_EQ(values->GetChild(0)->Name(), QStringLiteral("RegionCountry~RegionArea~RegionCode"));
    // The leading empty piece vanishes.
    EXPECT_EQ(values->GetChild(0)->AsString(), QStringLiteral("5~7"));
    EXPECT_EQ(values->GetChild(1)->Name(), QStringLiteral("Note"));
    EXPECT_EQ(values->GetChild(1)->AsString(), QStringLiteral("none"));
    std::unique_ptr<TQelNode> keys(table->GetDefaultValues(true));
    // With true as the argument, neither Region nor Note is returned.
    EXPECT_EQ(keys->ChildCount(), 0);

    // The view's own "DefaultValue" children overwrite the sub-fields' defaults.
    TZViewField* region = table->FieldByName(QStringLiteral("Region"));
    region->SetString(QStringLiteral("DefaultValue/RegionCountry"), QStringLiteral("FR"));
    region->SetString(QStringLiteral("DefaultValue/RegionCode"), QStringLiteral("9"));
    TQelNode node;
    // Adds to a node that the caller supplies and keeps, here one on the stack.
    region->AppendDefaultValues(&node);
    ASSERT_EQ(node.ChildCount(), 1);
    // Country is now FR and Code changes from 7 to 9, while Area keeps the model's 5. With no
    // empty piece left, three values appear where there were two before.
    EXPECT_EQ(node.GetChild(0)->AsString(), QStringLiteral("FR~5~9"));
}

TEST_F(ZoppoMetadataDataViewTest, RulesAndFilterByRelations)
{
    // The table's own Check, then the model's Audit; the model's Check is
    // the table's and runs once.
    main("Orders")->ApplyRules([](TZRuleImpl* ARule) { EXPECT_NE(ARule->Rule(), nullptr); });
    EXPECT_EQ(ruleLog(), QStringList({"Check:2", "Audit:"}));
    // The log is compared as a whole, so the entries of the previous step have to go before the
    // next one.
    ruleLog().clear();
    TZViewField* note = main("OrdersByRef")->FieldByName(QStringLiteral("Note"));
    EXPECT_TRUE(note->HasRules());
    note->ApplyRules([](TZRuleImpl*) {});
    // The field in this view gets its rule from the model; the missing Level leaves nothing behind
    // the colon.
    EXPECT_EQ(ruleLog(), QStringList({"Audit:"}));
    EXPECT_FALSE(main("OrdersByRef")->FieldByName(QStringLiteral("OrderId"))->HasRules());
    // Reading the model's rules leaves no node behind in a field without any.
    main("OrdersByRef")->FieldByName(QStringLiteral("OrderId"))->ApplyRules([](TZRuleImpl*) {});
    EXPECT_EQ(views()->Models()->ModelByName(QStringLiteral("Order"))->FieldByName(QStringLiteral("OrderId"))->FindChild(
                  QStringLiteral("Rules")),
              nullptr);

    TZRule* unknown = As<TZRule>(main("Customers")->Rules()->AddChild(QStringLiteral("Nope")));
    // The node itself is accepted when added. The name is resolved to a class only when the rule
    // is applied, and that is where the error arises.
    EXPECT_EQ(errorOf([&] { ApplyRuleNode(unknown, [](TZRuleImpl*) {}); }), QStringLiteral("Class Nope not found."));

    TZViewTable* orders = main("Orders");
    const QList<TZFilterByViewField> relations = orders->GetFilterByFields();
    // Stops the test when the list has another size, since at(0) below requires an element.
    ASSERT_EQ(relations.size(), 1);
    // The relation reads from source to destination: the value chosen in Customer restricts what
    // Region offers, by way of the foreign field Country.
    EXPECT_EQ(relations.at(0).DestinationField, orders->FieldByName(QStringLiteral("Region")));
    EXPECT_EQ(relations.at(0).SourceField, orders->FieldByName(QStringLiteral("Customer")));
    EXPECT_EQ(relations.at(0).ForeignFieldName, QStringLiteral("Country"));
    // The callback decides which relations are kept; refusing the single one leaves an empty list.
    EXPECT_TRUE(orders->GetFilterByFields([](const TZFilterByViewField&) { return false; }).isEmpty());
}
