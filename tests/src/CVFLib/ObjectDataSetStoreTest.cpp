/*
 * Checks data sets whose objects are kept in files, comparing what the data set shows with the
 * objects in memory and the exact bytes in the store. One fixture shows the orders held inside a
 * single stored shelf through an exposer; the other queries separately stored orders through a
 * selector. Both build the same three names, Rossi, Bianchi and Verdi, under ids 1 to 3, so record
 * order and file names can be predicted. The option set passed when a data set is made decides
 * whether a post or delete reaches the files at once, waits for ApplyChanges, or holds a new
 * record back until it is posted.
 */
#include "ObjectDataSetFixtures.h"

#include "ObjectHandles.h"
#include "PersaObjectReference.h"

#include <QFile>

namespace {

// Holds one shelf with three orders inside it. The exposer gets a plain pointer to the shelf, and
// the shelf is created on the store's connector, so the store must outlive the shelf and the shelf
// must outlive the exposer.
class ObjectDataSetStoreTest : public ObjectDataSetTest
{
protected:
    void SetUp() override
    {
        ObjectDataSetTest::SetUp();
        store = std::make_unique<TObjdsStore>();
        shelf.reset(TPersaObject::Create<TObjdsShelf>(&store->Connector()));
        shelf->SetId(QStringLiteral("S1"));
        shelf->SetTitle(QStringLiteral("Shelf"));
        int id = 1;
        for (const char* name : {"Rossi", "Bianchi", "Verdi"}) {
            auto* order = TPersaObject::Create<TObjdsOrder>(&store->Connector());
            order->SetId(QString::number(id++));
            order->SetName(QString::fromLatin1(name));
            shelf->_Orders->Add(order);
        }
        // Stored after the orders are added, so the tests start from a shelf that has already been
        // written with its parts.
        shelf->Store();
    }
    void TearDown() override
    {
        // Released in order of dependence, the user before what it uses: exposer, shelf, then
        // store. The base fixture is torn down last, mirroring SetUp.
        exposer.reset();
        shelf.reset();
        store.reset();
        ObjectDataSetTest::TearDown();
    }
    // The fixture owns the exposer it returns. A second call replaces the first exposer, which
    // leaves earlier pointers dangling.
    TPersaExposer* Exposer(TPersaExposerOptions options = {TPersaExposerOption::eoAutoApply,
                                                          TPersaExposerOption::eoAutoRemember})
    {
        exposer = std::make_unique<TPersaExposer>();
        exposer->SetOptions(options);
        exposer->SetMode(TPersaAccessMode::amContent);
        exposer->SetSubject(shelf.get());
        return exposer.get();
    }
    QString Name(int index) { return static_cast<TObjdsOrder*>(shelf->_Orders->Items(index))->Name(); }

    std::unique_ptr<TObjdsStore> store;
    TPersaObjectPtr<TObjdsShelf> shelf;
    std::unique_ptr<TPersaExposer> exposer;
};

} // namespace

TEST_F(ObjectDataSetStoreTest, ObjectDataSetTablesOverAStoredContainer)
{
    TPersaExposer* ds = Exposer();
    // The log has to be attached before the table runs, otherwise the events of its steps would
    // not be recorded.
    FLog.Attach(*ds);
    RunEventOrderTable(*ds, FLog,
                       {{"locate missing", "BeforeScroll", "Neri2", "Locate raises BeforeScroll before it searches"},
                        {"lookup", "AfterScroll", "Rossi", "a Lookup that finds its key moves to that record"},
                        {"unfilter", "BeforeRefresh AfterRefresh", "Rossi", "switching the filter off refreshes in place"}});
    // The parts live in the shelf's own file, written when the shelf is stored.
    QStringList names;
    // Read from the shelf's own list rather than through the data set, to show that the table's
    // edits reached the objects: from Rossi, Bianchi, Verdi the list has become Rossa, Verdi,
    // Neri2.
    for (int i = 0; i < shelf->_Orders->Count(); ++i)
        names << Name(i);
    EXPECT_EQ(names.join(u','), QStringLiteral("Rossa,Verdi,Neri2"));
}

namespace {

// Orders stored one file each, shown by a selector.
class ObjectDataSetSelectorTest : public ObjectDataSetTest
{
protected:
    void SetUp() override
    {
        ObjectDataSetTest::SetUp();
        store = std::make_unique<TObjdsStore>();
        store->NewOrder(QStringLiteral("1"), QStringLiteral("Rossi"));
        store->NewOrder(QStringLiteral("2"), QStringLiteral("Bianchi"));
        store->NewOrder(QStringLiteral("3"), QStringLiteral("Verdi"));
        // Cleared once the orders are made, so that what creating them left in the connector's
        // object stores does not carry over into the selector's query.
        store->Connector().ObjectStores()->Clear();
    }
    void TearDown() override
    {
        selector.reset();
        store.reset();
        ObjectDataSetTest::TearDown();
    }
    // Connector, options and command are set before Open, which needs them to run the query.
    // Ordering by Id is what gives the sequence Rossi, Bianchi, Verdi that the tests compare with.
    // The fixture keeps ownership of the returned selector.
    TPersaSelector* Selector(TPersaExposerOptions options = {TPersaExposerOption::eoAutoApply,
                                                            TPersaExposerOption::eoAutoRemember})
    {
        selector = std::make_unique<TPersaSelector>();
        selector->SetConnector(&store->Connector());
        selector->SetOptions(options);
        selector->SetCommand(QStringLiteral("SELECT * FROM TObjdsOrder ORDER BY Id"));
        selector->Open();
        return selector.get();
    }
    TField* Field(const char* name) { return selector->FieldByName(QString::fromLatin1(name)); }

    std::unique_ptr<TObjdsStore> store;
    std::unique_ptr<TPersaSelector> selector;
};

// Builds the exact bytes expected for an order that has just an id and a name: CRLF line ends,
// two-space indents and no elements for empty attributes. The arguments go in as they are, so they
// must be UTF-8 and free of characters that XML would need escaped.
QByteArray OrderXml(const char* id, const char* name)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TObjdsOrder>\r\n  <Id>") + id
           + "</Id>\r\n  <Name>" + name + "</Name>\r\n</TObjdsOrder>\r\n";
}

} // namespace

TEST_F(ObjectDataSetSelectorTest, ObjectDataSetStorePostRewritesExactlyTheEditedFile)
{
    TPersaSelector* ds = Selector();
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossi,Bianchi,Verdi"));
    // The neighbours' bytes are taken before the edit; comparing them after the post shows that
    // storing order 2 left files 1 and 3 alone, and the count of 3 that no extra file appeared.
    const QByteArray first = store->Bytes(store->OrderFile("1"));
    const QByteArray third = store->Bytes(store->OrderFile("3"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("Name"), Variant("Bianchi"), {}));
    ds->Edit();
    Field("Name")->SetAsString(QStringLiteral("Bianchini è"));
    ds->Post();
    QFile expected(QStringLiteral(TAVORIN_TEST_DATA "/persa/objds/TObjdsOrder.2.1.xml"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(store->Bytes(store->OrderFile("2")).toStdString(), expected.readAll().toStdString());
    EXPECT_EQ(store->Bytes(store->OrderFile("1")), first);
    EXPECT_EQ(store->Bytes(store->OrderFile("3")), third);
    EXPECT_EQ(store->Files().size(), 3);
}

// Revert goes back past changes that were already stored: the file returns with the name Bianchi,
// which it had when the selector was opened, not with the last posted "Changed again". The record
// also regains its middle place.
TEST_F(ObjectDataSetSelectorTest, ObjectDataSetStoreDeleteDisposesAndRevertPutsTheOldObjectBack)
{
    TPersaSelector* ds = Selector();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Name"), Variant("Bianchi"), {}));
    // Two edits, each posted and stored, then the delete.
    for (const char* name : {"Changed", "Changed again"}) {
        ds->Edit();
        Field("Name")->SetAsString(QString::fromLatin1(name));
        ds->Post();
    }
    EXPECT_EQ(store->Bytes(store->OrderFile("2")).toStdString(), OrderXml("2", "Changed again").toStdString());
    ds->Delete();
    EXPECT_FALSE(store->Files().contains(store->OrderFile("2")));
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossi,Verdi"));
    // Still changed although the delete has already removed the file: the data set remembers what
    // Revert needs to undo it.
    EXPECT_TRUE(ds->IsChanged());
    ds->Revert();
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossi,Bianchi,Verdi"));
    EXPECT_EQ(store->Bytes(store->OrderFile("2")).toStdString(), OrderXml("2", "Bianchi").toStdString());
    EXPECT_FALSE(ds->IsChanged());
}

TEST_F(ObjectDataSetSelectorTest, ObjectDataSetStoreDeferredInsertCancelledLeavesTheFolder)
{
    const QStringList before = store->Files();
    TPersaSelector* ds = Selector({TPersaExposerOption::eoAutoApply, TPersaExposerOption::eoAutoRemember,
                                   TPersaExposerOption::eoDeferInsert});
    ds->Append();
    Field("Id")->SetAsString(QStringLiteral("9"));
    Field("Name")->SetAsString(QStringLiteral("Neri"));
    // With eoDeferInsert the new record stays out of the content while it is being filled in, so
    // the count remains 3 until Post and Cancel has no file to remove.
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(store->Files(), before);
    // Posted, the deferred insert joins the content and is stored.
    ds->Append();
    Field("Id")->SetAsString(QStringLiteral("9"));
    Field("Name")->SetAsString(QStringLiteral("Neri"));
    ds->Post();
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossi,Bianchi,Verdi,Neri"));
    EXPECT_EQ(store->Bytes(store->OrderFile("9")).toStdString(), OrderXml("9", "Neri").toStdString());
}

// Without eoAutoApply a delete takes effect in the data set first; the file of order 3 stays until
// ApplyChanges disposes of it, after which nothing is left pending.
TEST_F(ObjectDataSetSelectorTest, ObjectDataSetStoreApplyChangesDisposesWithoutAutoApply)
{
    TPersaSelector* ds = Selector({TPersaExposerOption::eoAutoRemember});
    ds->Last();
    ds->Delete();
    EXPECT_TRUE(store->Files().contains(store->OrderFile("3")));
    ds->ApplyChanges();
    EXPECT_FALSE(store->Files().contains(store->OrderFile("3")));
    EXPECT_FALSE(ds->IsChanged());
}

TEST_F(ObjectDataSetSelectorTest, ObjectDataSetSelectorReopenedRunsAFreshQuery)
{
    TPersaSelector* ds = Selector();
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->Close();
    // Made while the selector is closed, so the fourth record can appear only if Open runs the
    // command again instead of reusing the earlier result.
    store->NewOrder(QStringLiteral("4"), QStringLiteral("Neri"));
    ds->Open();
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossi,Bianchi,Verdi,Neri"));
}

TEST_F(ObjectDataSetSelectorTest, ObjectDataSetSelectorWithoutConnectorStaysClosed)
{
    TPersaSelector ds;
    ds.SetCommand(QStringLiteral("SELECT * FROM TObjdsOrder"));
    // Caught by hand because the message is compared as well as the type. FAIL covers the case
    // where Open returns normally.
    try {
        ds.Open();
        FAIL() << "opened without connector";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connettore non assegnato"));
    }
    EXPECT_FALSE(ds.Active());
    // The default connector serves a selector without one.
    PersaSetDefaultConnector(&store->Connector());
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Close();
    // The default connector is global and this one belongs to the fixture's store, so it is reset
    // before TearDown destroys the store and leaves later tests a dangling pointer.
    PersaSetDefaultConnector(nullptr);
}

// Edit, edit again, cancel: the object and its file are as before, an
// empty value included.
TEST_F(ObjectDataSetSelectorTest, ObjectDataSetStoreCancelLeavesObjectAndFile)
{
    // Added before the selector opens so that the query finds it. Its empty name checks that
    // Cancel restores an empty value too, rather than taking it for nothing to restore.
    store->NewOrder(QStringLiteral("4"), QString());
    TPersaSelector* ds = Selector();
    for (const char* id : {"1", "4"}) {
        ASSERT_TRUE(ds->Locate(QStringLiteral("Id"), Variant(id), {})) << id;
        auto* order = static_cast<TObjdsOrder*>(ds->CurrentObject());
        const QString before = order->Name();
        const QByteArray file = store->Bytes(store->OrderFile(id));
        ds->Edit();
        // Two writes in one edit: Cancel must return to the name from before Edit, not to "first".
        // The check that follows shows the object takes each value at once, before any post, so
        // Cancel really has something to undo.
        Field("Name")->SetAsString(QStringLiteral("first"));
        Field("Name")->SetAsString(QStringLiteral("second"));
        EXPECT_EQ(order->Name(), QStringLiteral("second"));
        ds->Cancel();
        EXPECT_EQ(order->Name(), before) << id;
        EXPECT_EQ(Field("Name")->AsString(), before) << id;
        EXPECT_EQ(store->Bytes(store->OrderFile(id)), file) << id;
        // Restoring the name is not enough: the object must also no longer count as changed.
        EXPECT_FALSE(order->IsChanged()) << id;
    }
}
