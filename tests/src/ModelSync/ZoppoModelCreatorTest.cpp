/*
 * Runs the synchroniser from the dictionary to the model files and checks what it plans, logs and
 * writes. The first fixture builds two modules and compares the files of complete two-pass runs
 * with folders of expected files. The second derives from it and plans one module at a time on a
 * catalog of its own, so a test can read or switch off actions before Execute applies them.
 * Execute changes the catalog in memory: files change on SaveAll, and files a test writes are read
 * when the catalog is next opened.
 */
#include "ModelSyncTestSupport.h"

#include "ZoppoMetadataHelpers.h"
#include "ZoppoTypes.h"

#include "Exceptions.h"

#include <QDateTime>
#include <QDirIterator>

namespace {

QString expectedFolder(const char* name)
{
    // The slash at the end lets callers append a file name directly.
    return QStringLiteral(TAVORIN_TEST_DATA "/modelsync/") + QLatin1String(name) + u'/';
}

QStringList yamlFiles(const QString& folder)
{
    // Sorted by name, so the lists of two folders can be compared as they are. A folder that does
    // not exist gives an empty list.
    return QDir(folder).entryList({QStringLiteral("*.yaml")}, QDir::Files, QDir::Name);
}

class ZoppoModelCreatorTest : public ModelSyncTest
{
protected:
    // Two modules: sales (customers and orders with their lines as a
    // container) and stock (order lines, a cached country table).
    void buildDictionary()
    {
        // The second language gives the second descriptions, captions and column titles below a
        // place in the models.
        GUILanguages = QStringLiteral("ITA;ENG");
        makeModule(QStringLiteral("MSales"));
        makeModule(QStringLiteral("MStock"));
        TPersaObjectPtr<TDictTable> country = makeTable(QStringLiteral("TCountry"), QStringLiteral("MStock"),
                                                        QStringLiteral("Nazioni"));
        // The handler in workbenchOptions refuses cached tables, so this one gets no model
        // although other tables refer to it.
        country->SetTabCache(true);
        addField(country.get(), QStringLiteral("Code"), 1, 2);
        // makeTable stored the table before the flag and the column were set, so it has to be
        // stored again.
        country->Store();

        TPersaObjectPtr<TDictTable> customer =
            makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"), QStringLiteral("Cliente"));
        customer->SetDescription2(QStringLiteral("Customer"));
        TDictField* name = addField(customer.get(), QStringLiteral("Name"), 1, 50);
        name->SetFldRqd(true);
        name->SetFldEditCap(QStringLiteral("Ragione sociale"));
        name->SetFldEditCap2(QStringLiteral("Company name"));
        // Only the second language gets a column title of its own. The first has just the caption,
        // which covers the case of a title left unset.
        name->SetFldColTit2(QStringLiteral("Company"));
        addField(customer.get(), QStringLiteral("Code"), 1, 3)->SetFldRdOnly(true);
        addField(customer.get(), QStringLiteral("Notes"), DictFieldTypes::Memo);
        TDictField* colour = addField(customer.get(), QStringLiteral("Colour"), DictFieldTypes::Colour);
        colour->SetFldHidden(true);
        addField(customer.get(), QStringLiteral("Born"), DictFieldTypes::Date);
        // Type names no data type of the framework knows.
        addField(customer.get(), QStringLiteral("Page"), DictFieldTypes::WideMemo);
        addField(customer.get(), QStringLiteral("Letter"), DictFieldTypes::FmtMemo);
        TDictField* balance = addField(customer.get(), QStringLiteral("Balance"), DictFieldTypes::Float, 12);
        balance->SetFldDec(2);
        balance->SetFldDispWidth(15);
        balance->SetFldDflVal(QStringLiteral("0"));
        // Points to the cached table, which has no model to refer to. The plan therefore adds
        // Nation as a plain field, while Customer in the order becomes a reference field.
        TDictField* nation = addField(customer.get(), QStringLiteral("Nation"), DictFieldTypes::Reference);
        nation->SetFldLkClass(QStringLiteral("TCountry"));
        // The key the references to a customer take (AutoAddFields "Id").
        addField(customer.get(), QStringLiteral("Id"), 1, 32)->SetFldRqd(true);
        customer->Store();

        // The line and the order name each other. The line is stored without columns first, and
        // gets its reference to the order once the order is stored.
        TPersaObjectPtr<TDictTable> line =
            makeTable(QStringLiteral("TOrderLine"), QStringLiteral("MStock"), QStringLiteral("Riga ordine"));
        TPersaObjectPtr<TDictTable> order =
            makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), QStringLiteral("Ordine"));
        // Differs from the class name on purpose: the model is still called Order, but its foreign
        // keys start with ORDERS.
        order->SetTabPhName(QStringLiteral("ORDERS"));
        TDictField* number = addField(order.get(), QStringLiteral("Number"), DictFieldTypes::Integer);
        number->SetFldRqd(true);
        TDictField* client = addField(order.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
        client->SetFldLkClass(QStringLiteral("TCustomer"));
        client->SetFldRqd(true);
        // A container is no field of the order's model. The second pass turns it into a detail
        // reference to the model of the lines.
        TDictField* lines = addField(order.get(), QStringLiteral("Lines"), DictFieldTypes::Container);
        lines->SetFldLkClass(QStringLiteral("TOrderLine"));
        addField(order.get(), QStringLiteral("Id"), 1, 32)->SetFldRqd(true);
        order->Store();

        addField(line.get(), QStringLiteral("Quantity"), DictFieldTypes::Integer);
        TDictField* master = addField(line.get(), QStringLiteral("OrderRef"), DictFieldTypes::Reference);
        master->SetFldLkClass(QStringLiteral("TOrder"));
        // Ties this reference to the order's Lines column by that column's physical name, which is
        // in upper case.
        master->SetFldContainer(QStringLiteral("LINES"));
        addField(line.get(), QStringLiteral("Price"), DictFieldTypes::Currency);
        line->Store();
    }

    // Every model file equals its expected file byte for byte, and no
    // other file is there.
    void expectModels(const QString& expected)
    {
        // A missing or surplus file fails here. The comparison goes on, and a missing file then
        // also differs because it reads as empty.
        EXPECT_EQ(yamlFiles(modelsPath), yamlFiles(expected));
        for (const QString& name : yamlFiles(expected)) {
            const QByteArray actual = bytesOf(modelsPath + name);
            // Compared as standard strings, so a failure prints the text of both files.
            EXPECT_EQ(actual.toStdString(), bytesOf(expected + name).toStdString()) << name.toStdString();
        }
        // MODELSYNC_DUMP=folder keeps the files written, for review.
        if (const QByteArray dump = qgetenv("MODELSYNC_DUMP"); !dump.isEmpty()) {
            // The subfolder takes the name of the expected folder, so the dumps for first and
            // changed do not overwrite each other.
            const QString folder = QString::fromLocal8Bit(dump) + u'/' + QDir(expected).dirName() + u'/';
            QDir().mkpath(folder);
            for (const QString& name : yamlFiles(modelsPath)) {
                // QFile::copy refuses to replace a file that exists, so one left by an earlier run
                // has to go first.
                QFile::remove(folder + name);
                QFile::copy(modelsPath + name, folder + name);
            }
        }
    }

    // Sets every model file's time into the past; a file written later
    // has a newer one.
    void ageFiles()
    {
        // A time in whole seconds, which writtenFiles compares for equality. Both functions must
        // use the same value.
        const QDateTime past = QDateTime::fromSecsSinceEpoch(946684800);
        for (const QString& name : yamlFiles(modelsPath)) {
            QFile file(modelsPath + name);
            // The time can be set only on an open file. ReadWrite keeps the content, where
            // WriteOnly would empty the file.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
        }
    }
    QStringList writtenFiles()
    {
        // Has a meaning only after ageFiles: each file whose time is not the aged one counts as
        // written, also one created since.
        QStringList written;
        const QDateTime past = QDateTime::fromSecsSinceEpoch(946684800);
        for (const QString& name : yamlFiles(modelsPath))
            if (QFileInfo(modelsPath + name).lastModified() != past)
                written << name;
        return written;
    }
};

TEST_F(ZoppoModelCreatorTest, TwoPassesKeepHandEditsAndWriteOnlyWhatChanged)
{
    buildDictionary();
    // The project as a user left it after an earlier run and some editing.
    for (const QString& name : yamlFiles(expectedFolder("project")))
        ASSERT_TRUE(QFile::copy(expectedFolder("project") + name, modelsPath + name));

    // Sales runs before stock, so the model of the order lines does not exist when the orders are
    // first handled. The second pass has to add the detail reference.
    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    expectModels(expectedFolder("first"));

    // Nothing changed: nothing is written.
    ageFiles();
    log.clear();
    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    // Equal content would not be enough, as a file saved again with the same bytes would still
    // have a new time.
    EXPECT_EQ(writtenFiles(), QStringList());
    expectModels(expectedFolder("first"));

    // A new column and a changed caption touch their model only.
    TDictTable* customer = retrieveTable(QStringLiteral("TCustomer"));
    // The files still have their aged time, since the run before wrote none. That is why only
    // Customer.yaml may show up below.
    addField(customer, QStringLiteral("Email"), 1, 80);
    customer->GetFieldByPhName(QStringLiteral("BORN"))->SetFldEditCap(QStringLiteral("Nato il"));
    customer->Store();
    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    EXPECT_EQ(writtenFiles(), QStringList{QStringLiteral("Customer.yaml")});
    expectModels(expectedFolder("changed"));

    // The last run gave Customer.yaml a new time, so the files are aged again before checking that
    // the change was taken over completely.
    ageFiles();
    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    EXPECT_EQ(writtenFiles(), QStringList());
}

} // namespace

namespace {

// One module, one list, on a catalog of the project's models folder.
class ZoppoModelCreatorPlanTest : public ZoppoModelCreatorTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because it sets modelsPath.
        ZoppoModelCreatorTest::SetUp();
        models.SetPath(modelsPath);
    }
    void TearDown() override
    {
        // A test may end with the catalog closed, for instance after a failed Open, so its state
        // is asked first. It is closed before the base takes down the store and the project.
        if (models.IsOpen())
            models.Close();
        ZoppoModelCreatorTest::TearDown();
    }
    std::unique_ptr<TModelUpdateList> plan(const QString& moduleId, const TModelUpdateOptions& options)
    {
        // Opens on first use, so a test can put model files in the folder beforehand. One that
        // writes files later must close the catalog, or the plan works with the models read
        // earlier.
        if (!models.IsOpen())
            models.Open();
        TPersaObjectPtr<TDictModule> module = retrieveModule(moduleId);
        // A function with a result cannot use ASSERT_TRUE. If the module is missing, the null
        // passed on is refused with an exception.
        EXPECT_TRUE(module);
        auto list = creator.CreateModelUpdateList(connector.get(), &models, module.get(), options);
        list->OnLog = [this](const QString& line) { log << line; };
        return list;
    }
    void sync(const QString& moduleId, const TModelUpdateOptions& options)
    {
        // Keeps no list and saves nothing: the result is in the catalog's models, where the next
        // plan finds it.
        plan(moduleId, options)->Execute();
    }
    // "Class(Index): AsString" of every action, sub-actions indented.
    static QStringList describe(TModelUpdateList* list, const QString& indent = QString())
    {
        QStringList lines;
        for (int i = 0; i < list->Count(); ++i) {
            TModelUpdateAction* action = list->Get(i);
            // A line is the image index, a space and the action's text, as in "8 Name". The number
            // tells apart actions with the same text, such as a field added and a field modified.
            lines << indent + QString::number(action->ImageIndex()) + u' ' + action->AsString();
            // Each level adds two spaces, so a field stands indented under its model.
            lines << describe(action->SubActions(), indent + QStringLiteral("  "));
        }
        return lines;
    }

    TModelCreator creator;
    TZModels models;
};

TEST_F(ZoppoModelCreatorPlanTest, PlanAndLogOfANewModel)
{
    buildDictionary();
    auto list = plan(QStringLiteral("MSales"), workbenchOptions(false));
    // 5 adds a model, 8 a field and 11 a reference. Class comes first, as AutoClassDefine asks for
    // it. Customer was declared between Number and Id, but references are planned after the plain
    // fields. The container Lines is absent, since details are off in this pass.
    EXPECT_EQ(describe(list.get()),
              (QStringList{"5 Customer", "  8 Class", "  8 Name", "  8 Code", "  8 Notes", "  8 Colour", "  8 Born",
                           "  8 Page", "  8 Letter", "  8 Balance", "  8 Nation", "  8 Id", "5 Order", "  8 Class",
                           "  8 Number", "  8 Id", "  11 Customer"}));
    // The planned values can be read, and single actions switched off.
    TModelUpdateAction* name = list->Get(0)->SubActions()->Get(1);
    EXPECT_EQ(name->Metadata()->GetString(QStringLiteral("DataType")), QStringLiteral("String"));
    EXPECT_EQ(name->Metadata()->GetInteger(QStringLiteral("Size")), 50);
    // Index 0 is Class and 1 is Name, so 2 is Code. Execute logs a skipping line in its place and
    // goes on with the next action, and the model is left without that field.
    list->Get(0)->SubActions()->Get(2)->SetIsActive(false);
    list->Execute();
    EXPECT_EQ(log, (QStringList{"Adding model Customer.", "  Adding field Class to Model Customer.",
                                "  Adding field Name to Model Customer.", "  Skipping action",
                                "  Adding field Notes to Model Customer.", "  Adding field Colour to Model Customer.",
                                "  Adding field Born to Model Customer.", "  Adding field Page to Model Customer.",
                                "  Adding field Letter to Model Customer.",
                                "  Adding field Balance to Model Customer.",
                                "  Adding field Nation to Model Customer.", "  Adding field Id to Model Customer.",
                                "Adding model Order.", "  Adding field Class to Model Order.",
                                "  Adding field Number to Model Order.", "  Adding field Id to Model Order.",
                                "  Adding reference field Customer to Model Order."}));
    EXPECT_FALSE(models.ModelByName(QStringLiteral("Customer"))->FindField(QStringLiteral("Code")));
    // The cached table of the other module gets no model.
    log.clear();
    // The changes of the first list are still in the open catalog, so the two modules build on
    // each other here as they do in runPasses.
    sync(QStringLiteral("MStock"), workbenchOptions(false));
    EXPECT_FALSE(models.FindModel(QStringLiteral("Country")));
    EXPECT_TRUE(models.FindModel(QStringLiteral("OrderLine")));
}

TEST_F(ZoppoModelCreatorPlanTest, OptionsThatPlanNothing)
{
    buildDictionary();
    TModelUpdateOptions none = workbenchOptions(false);
    none.AddModels = false;
    none.UpdateModels = false;
    EXPECT_EQ(plan(QStringLiteral("MSales"), none)->Count(), 0);

    // Without a model and without AddModels a table gets no action, also
    // when its update is allowed.
    TModelUpdateOptions updateOnly = workbenchOptions(true);
    EXPECT_EQ(plan(QStringLiteral("MSales"), updateOnly)->Count(), 0);

    TModelUpdateOptions emptyFilter = workbenchOptions(false);
    // An empty filter lets no table through. It does not stand for all of them, as the asterisk
    // does.
    emptyFilter.ModelNameFilter.clear();
    EXPECT_EQ(plan(QStringLiteral("MSales"), emptyFilter)->Count(), 0);

    struct Filter
    {
        const char* filter;
        QStringList planned;
    };
    // Patterns are held against the class name, so TOrder matches and Order is only the resulting
    // model. A tilde turns a pattern round, a space separates alternatives, a question mark stands
    // for one character, and case counts: torder finds nothing.
    const Filter filters[] = {
        {"*", {"Customer", "Order"}},
        {"TOrder", {"Order"}},
        {"~TOrder", {"Customer"}},
        {"TCust* TOrd?r", {"Customer", "Order"}},
        {"torder", {}},
    };
    for (const Filter& f : filters) {
        TModelUpdateOptions options = workbenchOptions(false);
        options.ModelNameFilter = QLatin1String(f.filter);
        auto list = plan(QStringLiteral("MSales"), options);
        QStringList planned;
        for (int i = 0; i < list->Count(); ++i)
            planned << list->Get(i)->AsString();
        EXPECT_EQ(planned, f.planned) << f.filter;
    }

    // Missing arguments are refused before anything is done.
    TPersaObjectPtr<TDictModule> module = retrieveModule(QStringLiteral("MSales"));
    // The options plan nothing, so the exceptions can only come from the check of the arguments.
    // Each call leaves out a different one.
    EXPECT_THROW(creator.CreateModelUpdateList(nullptr, &models, module.get(), none), Exception);
    EXPECT_THROW(creator.CreateModelUpdateList(connector.get(), nullptr, module.get(), none), Exception);
    EXPECT_THROW(creator.CreateModelUpdateList(connector.get(), &models, nullptr, none), Exception);
}

TEST_F(ZoppoModelCreatorPlanTest, ASynchronisedModelNeedsNoActionAndUpdatesNeedAHandler)
{
    buildDictionary();
    sync(QStringLiteral("MSales"), workbenchOptions(false));
    sync(QStringLiteral("MStock"), workbenchOptions(false));
    // Both modules have their first pass behind them, so the model of the order lines exists when
    // the detail reference to it is added.
    sync(QStringLiteral("MSales"), workbenchOptions(true));
    // Checked for both passes: neither the fields and references nor the detail references may be
    // seen as different when compared again.
    EXPECT_EQ(describe(plan(QStringLiteral("MSales"), workbenchOptions(false)).get()), QStringList());
    EXPECT_EQ(describe(plan(QStringLiteral("MSales"), workbenchOptions(true)).get()), QStringList());
    EXPECT_EQ(describe(plan(QStringLiteral("MStock"), workbenchOptions(true)).get()), QStringList());

    // A changed table description alone makes no effective action.
    TDictTable* customer = retrieveTable(QStringLiteral("TCustomer"));
    // The table is stored each time because plan retrieves its module anew from the store and does
    // not use this object.
    customer->SetDescription(QStringLiteral("Clientela"));
    customer->Store();
    EXPECT_EQ(plan(QStringLiteral("MSales"), workbenchOptions(false))->Count(), 0);

    // A changed column is planned, but only with a handler that allows it.
    customer->GetFieldByPhName(QStringLiteral("NAME"))->SetFldRqd(false);
    customer->Store();
    // 7 modifies a model and 10 a field. Only Name is listed, so the other columns compare as
    // equal.
    EXPECT_EQ(describe(plan(QStringLiteral("MSales"), workbenchOptions(false)).get()),
              (QStringList{"7 Customer", "  10 Name"}));
    TModelUpdateOptions noHandler = workbenchOptions(false);
    // The model exists already, so all that is left is an update, and without a handler no update
    // is allowed. AddModels being on does not help.
    noHandler.FOnAllowedModel = nullptr;
    EXPECT_EQ(plan(QStringLiteral("MSales"), noHandler)->Count(), 0);
}

// Every field type of the dictionary, added and synchronised again: the
// second plan is empty, and modifying a field the comparison accepts
// leaves it as it is.
TEST_F(ZoppoModelCreatorPlanTest, EveryFieldTypeReadsBackAsTheSame)
{
    makeModule(QStringLiteral("MAll"));
    // Gets no columns. It is there so that the reference finds a model.
    TPersaObjectPtr<TDictTable> target = makeTable(QStringLiteral("TTarget"), QStringLiteral("MAll"));
    TPersaObjectPtr<TDictTable> table = makeTable(QStringLiteral("TAll"), QStringLiteral("MAll"));
    const int ordinals[] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 16, 17, 18, 25, 27, 30, 31, 39};
    for (int ordinal : ordinals) {
        TDictField* field = addField(table.get(), QStringLiteral("F%1").arg(ordinal), ordinal);
        // Length and decimals are set only where the type has them. The length depends on the
        // ordinal, so F1 gets 10 + 1 = 11, and a length taken from the wrong column would show.
        if (DictFieldTypeHas(ordinal, TDictFieldCapability::fcLength))
            field->SetFldLen(10 + ordinal);
        if (DictFieldTypeHas(ordinal, TDictFieldCapability::fcDecimals))
            field->SetFldDec(2);
        // The properties are spread over the types: even ordinals are required, 5 is hidden, 6 is
        // read-only, 1 has a display width of 30 and 3 a default of 7. Other columns get their own
        // width back, which leaves it unchanged.
        field->SetFldRqd(ordinal % 2 == 0);
        field->SetFldHidden(ordinal == 5);
        field->SetFldRdOnly(ordinal == 6);
        field->SetFldDispWidth(ordinal == 1 ? 30 : field->FldDispWidth());
        field->SetFldDflVal(ordinal == 3 ? QStringLiteral("7") : QString());
        field->SetFldEditCap(QStringLiteral("Caption %1").arg(ordinal));
    }
    TDictField* ref = addField(table.get(), QStringLiteral("Target"), DictFieldTypes::Reference);
    ref->SetFldLkClass(QStringLiteral("TTarget"));
    table->Store();

    sync(QStringLiteral("MAll"), workbenchOptions(false));
    EXPECT_EQ(describe(plan(QStringLiteral("MAll"), workbenchOptions(false)).get()), QStringList());

    TZModel* model = models.ModelByName(QStringLiteral("All"));
    TDictTable* all = retrieveTable(QStringLiteral("TAll"));
    for (int i = 0; i < all->DictFieldCount(); ++i) {
        TDictField* column = all->GetDictFields(i);
        // References have a comparison of their own, checked after the loop.
        if (column->IsReferenceToStoredClass())
            continue;
        TZModelField* field = model->FindFieldByPhysicalName(column->FldPhName());
        ASSERT_TRUE(field) << column->FldPhName().toStdString();
        ASSERT_TRUE(IsSameField(field, column)) << column->FldPhName().toStdString();
        TZModel copy;
        // The modification runs on a copy, so the catalog's model stays as synchronised for the
        // columns that follow.
        copy.Assign(model);
        TZModelField* copied = copy.FindFieldByPhysicalName(column->FldPhName());
        const QString before = TQelYAMLWriter::TreeAsString(&copy);
        // Built by hand, because a plan has no action for a field that compares as equal. It gets
        // the field found in the copy. The catalog's own field would leave the copy untouched and
        // the check would prove nothing.
        TModifyField modify(&models, &copy, copied, column, workbenchOptions(false));
        modify.Execute();
        // The whole model is compared as text, so a node added, dropped or moved anywhere in it
        // also fails.
        EXPECT_EQ(TQelYAMLWriter::TreeAsString(&copy).toStdString(), before.toStdString())
            << column->FldPhName().toStdString();
    }
    EXPECT_TRUE(IsSameReferenceField(model->FindField(QStringLiteral("Target")), ref));
}

TEST_F(ZoppoModelCreatorPlanTest, DeletionStepsRemoveEachFieldOnceAndKeepWhatBelongs)
{
    makeModule(QStringLiteral("MDel"));
    TPersaObjectPtr<TDictTable> target = makeTable(QStringLiteral("TTarget"), QStringLiteral("MDel"));
    TPersaObjectPtr<TDictTable> table = makeTable(QStringLiteral("TItem"), QStringLiteral("MDel"));
    addField(table.get(), QStringLiteral("Name"), 1, 20);
    TDictField* ref = addField(table.get(), QStringLiteral("Target"), DictFieldTypes::Reference);
    ref->SetFldLkClass(QStringLiteral("TTarget"));
    table->Store();
    writeFile(modelsPath + QStringLiteral("Item.yaml"),
              QByteArray("ModelName: Item\r\nPhysicalName: ITEM\r\nFields:\r\n"
                         "  Gone: String(5)\r\n    PhysicalName: GONE\r\n"
                         "  TargetID: Integer\r\n    PhysicalName: TARGETID\r\n"
                         "  Old: Reference(Target)\r\n    PhysicalName: ITEM_OLD\r\n"
                         "  Class: String(32) not null primary key\r\n    PhysicalName: CLASS\r\n"));
    // The workbench options leave both kinds of deletion off, so they are switched on here.
    TModelUpdateOptions options = workbenchOptions(false);
    options.DeleteFields = true;
    options.DeleteReferences = true;
    auto list = plan(QStringLiteral("MDel"), options);
    // 9 deletes a field and 12 a reference. Gone and Old have no column in the dictionary and are
    // listed once each. TargetID has no column of that name either, but it belongs to the new
    // reference and so gets no deletion.
    EXPECT_EQ(describe(list.get()),
              (QStringList{"5 Target", "  8 Class", "7 Item", "  10 Class", "  8 Name", "  9 Gone", "  11 Target", "  12 Old"}));
    list->Execute();
    TZModel* item = models.ModelByName(QStringLiteral("Item"));
    // Old is gone although the model it refers to exists: what counts is whether the table still
    // has a column for it.
    EXPECT_EQ(item->Fields()->GetFieldNames(), (QStringList{"Class", "Name", "Target"}));
    // The plain field of the reference's id moved under it.
    EXPECT_EQ(item->FindField(QStringLiteral("Target"))->GetFieldNames(),
              (QStringList{"TargetCLASS", "TargetID"}));
    // The type is still the Integer of the file, which shows that the field was moved and not made
    // anew.
    EXPECT_EQ(item->FindField(QStringLiteral("Target"))->FindField(QStringLiteral("TargetID"))->AsString(),
              QStringLiteral("Integer"));
    // With deletions still on, a second plan must not take the moved field or the new reference
    // for leftovers.
    EXPECT_EQ(describe(plan(QStringLiteral("MDel"), options).get()), QStringList());
}

TEST_F(ZoppoModelCreatorPlanTest, BadInputGivesClearErrorsAndWritesNothing)
{
    buildDictionary();
    // A field in the way of a reference.
    writeFile(modelsPath + QStringLiteral("Order.yaml"),
              QByteArray("ModelName: Order\r\nPhysicalName: ORDERS\r\nFields:\r\n"
                         "  Customer: String\r\n    PhysicalName: ORDERS_CUSTOMER\r\n"));
    try {
        // The String field has the physical name ORDERS_CUSTOMER, which is also the key name of
        // the reference to be added. The conflict is found while planning, so no list is returned
        // that could be half executed.
        plan(QStringLiteral("MSales"), workbenchOptions(false));
        ADD_FAILURE() << "nothing raised";
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field Customer (ORDERS.ORDERS_CUSTOMER) is not a reference field."));
    }
    // The exception left the catalog open with the old file in it. Closing makes the next plan
    // read the new one.
    models.Close();

    // A size that is no number names the model and the field.
    writeFile(modelsPath + QStringLiteral("Order.yaml"),
              QByteArray("ModelName: Order\r\nPhysicalName: ORDERS\r\nFields:\r\n"
                         "  Number: Integer(5x)\r\n    PhysicalName: NUMBER\r\n"));
    try {
        plan(QStringLiteral("MSales"), workbenchOptions(false));
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        // Only the part with the names is compared, so the wording of the conversion error before
        // it is free to change.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("(model Order, field Number)"))) << e.Message().toStdString();
    }
    models.Close();

    // A file that does not read: the catalog does not open, nothing is written.
    const QByteArray broken("ModelName: Order\r\n  Fields:\r\n    x: 1\r\n  bad\r\n");
    writeFile(modelsPath + QStringLiteral("Order.yaml"), broken);
    try {
        // Opened directly and not through plan, to show that reading the file fails on its own.
        models.Open();
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Order.yaml"))) << e.Message().toStdString();
    }
    // Byte for byte the text written above: a failed reading must not lead to a file written back.
    EXPECT_EQ(bytesOf(modelsPath + QStringLiteral("Order.yaml")), broken);
    // Without this the next plan would stop at the same file and never reach the check of the key
    // format.
    QFile::remove(modelsPath + QStringLiteral("Order.yaml"));

    // A foreign-key format that cannot name keys stops the run before
    // anything changes.
    ForeignKeyFormat = QStringLiteral("%s");
    try {
        plan(QStringLiteral("MSales"), workbenchOptions(false));
        ADD_FAILURE() << "nothing raised";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FOREIGNKEYFORMAT"))) << e.Message().toStdString();
    }
    // The folder is empty and nothing was added before the format was refused, so the catalog has
    // no model.
    EXPECT_EQ(models.ModelCount(), 0);
}

TEST_F(ZoppoModelCreatorPlanTest, DetailReferencesWaitForTheirModelAndReferenceField)
{
    buildDictionary();
    sync(QStringLiteral("MSales"), workbenchOptions(false));
    log.clear();
    // The detail model does not exist yet: skipped with a line.
    sync(QStringLiteral("MSales"), workbenchOptions(true));
    // The missing model does not stop the plan. The action is listed and logged like any other,
    // and only when it is carried out is the detail passed over. The next assertion shows that no
    // empty reference is left behind.
    EXPECT_EQ(log, (QStringList{"Modifying model Order.", "  Adding detail reference OrderLines to Model Order.",
                                "  Couldn't find model for table TOrderLine. Skipping..."}));
    EXPECT_EQ(models.ModelByName(QStringLiteral("Order"))->DetailReferenceCount(), 0);

    // A detail model without the back reference: created without one.
    models.SaveAll();
    writeFile(modelsPath + QStringLiteral("OrderLine.yaml"),
              QByteArray("ModelName: OrderLine\r\nPhysicalName: ORDERLINE\r\nFields:\r\n  Quantity: Integer\r\n"));
    // The models made so far were saved first, so reopening brings them back together with the
    // file just written.
    models.Close();
    log.clear();
    sync(QStringLiteral("MSales"), workbenchOptions(true));
    // Only the lines of this second run are compared, as the log was cleared. The detail model is
    // found this time, so the message is about the missing field in it.
    EXPECT_EQ(log, (QStringList{"Modifying model Order.", "  Adding detail reference OrderLines to Model Order.",
                                "  Couldn't find a reference field in detail model OrderLine for foreign key "
                                "Lines. Detail reference will be created without one."}));
    TZModelDetailReference* lines = models.ModelByName(QStringLiteral("Order"))->GetDetailReference(0);
    // The key name comes from the dictionary, not from the model file: table ORDERLINE and column
    // ORDERREF in the format %s_%s.
    EXPECT_EQ(lines->DBForeignKeyName(), QStringLiteral("ORDERLINE_ORDERREF"));
    // The node is left out altogether, not written with an empty value.
    EXPECT_FALSE(lines->FindChild(QStringLiteral("ReferenceField")));
}

} // namespace

namespace {

TEST_F(ZoppoModelCreatorPlanTest, PhysicalNamesAreWrittenOnlyWhereTheyDifferUnlessPreserved)
{
    makeModule(QStringLiteral("MNames"));
    TPersaObjectPtr<TDictTable> table = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MNames"));
    // NAME is what the field name Name gives in upper case, so it need not be written. CUSTCODE
    // cannot be derived from Code and has to be.
    addField(table.get(), QStringLiteral("Name"), 1, 20)->SetFldPhName(QStringLiteral("NAME"));
    addField(table.get(), QStringLiteral("Code"), 1, 5)->SetFldPhName(QStringLiteral("CUSTCODE"));
    table->Store();
    TModelUpdateOptions options = workbenchOptions(false);
    options.PreservePhisicalNames = false;
    // Without it the model gets no Class field, so only the columns of the dictionary are left to
    // look at.
    options.AutoClassDefine = false;
    sync(QStringLiteral("MNames"), options);
    TZModel* model = models.ModelByName(QStringLiteral("Customer"));
    EXPECT_FALSE(model->FindChild(QStringLiteral("PhysicalName")));
    EXPECT_FALSE(model->FindField(QStringLiteral("Name"))->FindChild(QStringLiteral("PhysicalName")));
    EXPECT_EQ(model->FindField(QStringLiteral("Code"))->GetString(QStringLiteral("PhysicalName")),
              QStringLiteral("CUSTCODE"));
    // The counterpart of the plan for a new model, where the option is on and Class comes first.
    EXPECT_FALSE(model->FindField(QStringLiteral("Class")));
    // The table is found again by its physical name: nothing more to do.
    EXPECT_EQ(plan(QStringLiteral("MNames"), options)->Count(), 0);
}

} // namespace

namespace {

TEST_F(ZoppoModelCreatorTest, ATableSharedByTwoClassesGetsTheModelOfTheClassTheOtherDerivesFrom)
{
    // A product and a service product kept in the same table; the service
    // derives from the product and its module is synchronised first.
    makeModule(QStringLiteral("MShop"));
    makeModule(QStringLiteral("MServices"));
    TPersaObjectPtr<TDictTable> product =
        makeTable(QStringLiteral("TProduct"), QStringLiteral("MShop"), QStringLiteral("Prodotto"));
    addField(product.get(), QStringLiteral("Code"), 1, 10);
    product->Store();
    TPersaObjectPtr<TDictTable> service =
        makeTable(QStringLiteral("TServiceProduct"), QStringLiteral("MServices"), QStringLiteral("Servizio"));
    // The derivation decides between the two classes. The shared physical name set next is what
    // makes them compete for one model.
    service->SetParentClassName(QStringLiteral("TProduct"));
    service->SetTabPhName(QStringLiteral("PRODUCT"));
    addField(service.get(), QStringLiteral("Hours"), DictFieldTypes::Integer);
    service->Store();

    // The derived class is met first, when no model for the table exists yet. It must still be
    // passed over in favour of the class it derives from, so the order of the modules makes no
    // difference.
    runPasses({QStringLiteral("MSERVICES"), QStringLiteral("MSHOP")});
    // A single file means that no second model, named after the service, was made for the same
    // table.
    EXPECT_EQ(yamlFiles(modelsPath), QStringList{QStringLiteral("Product.yaml")});
    const QString model = QString::fromUtf8(bytesOf(modelsPath + QStringLiteral("Product.yaml")));
    // The line end is part of the text looked for, so a longer model name that starts with Product
    // would not pass.
    EXPECT_TRUE(model.contains(QStringLiteral("ModelName: Product\r\n"))) << model.toStdString();
    EXPECT_TRUE(model.contains(QStringLiteral("DisplayLabel: Prodotto\r\n"))) << model.toStdString();
    EXPECT_FALSE(model.contains(QStringLiteral("Servizio"))) << model.toStdString();
    // The column of the derived class is not merged into the model of the base.
    EXPECT_FALSE(model.contains(QStringLiteral("Hours"))) << model.toStdString();
    // One line a pass names the class left out.
    ASSERT_FALSE(skipped.isEmpty());
    // These lines come through the handler in the options and not through the list's log. Both
    // passes must give the same text, which names the class left out, the table and the class that
    // has the model.
    for (const QString& line : skipped)
        EXPECT_EQ(line, QStringLiteral("Class TServiceProduct left out: table PRODUCT has the model of class TProduct."));
}

} // namespace
