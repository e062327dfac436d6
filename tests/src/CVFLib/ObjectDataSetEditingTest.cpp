#include "ObjectDataSetFixtures.h"

#include "ObjectHandles.h"

namespace {

class ObjectDataSetEditing : public ObjectDataSetTest
{
protected:
    void SetUp() override
    {
        ObjectDataSetTest::SetUp();
        store = std::make_unique<TObjdsStore>();
        store->NewOrder(QStringLiteral("1"), QStringLiteral("Rossi"));
        store->NewOrder(QStringLiteral("2"), QStringLiteral("Bianchi"));
        store->Connector().ObjectStores()->Clear();
        selector = std::make_unique<TPersaSelector>();
        selector->SetConnector(&store->Connector());
        selector->SetCommand(QStringLiteral("SELECT * FROM TObjdsOrder ORDER BY Id"));
        selector->Open();
    }
    void TearDown() override
    {
        selector.reset();
        store.reset();
        ObjectDataSetTest::TearDown();
    }
    TField* F(const char* name) { return selector->FieldByName(QString::fromLatin1(name)); }

    std::unique_ptr<TObjdsStore> store;
    std::unique_ptr<TPersaSelector> selector;
};

} // namespace

// An object inserted and deleted within one remembering period leaves no
// trace: Revert does nothing for it, and it is neither shown nor stored.
TEST_F(ObjectDataSetEditing, ObjectDataSetInsertThenDeleteLeavesNoTrace)
{
    selector->Append();
    F("Id")->SetAsString(QStringLiteral("9"));
    F("Name")->SetAsString(QStringLiteral("Neri"));
    selector->Post();
    EXPECT_TRUE(store->Files().contains(store->OrderFile("9")));
    selector->Delete();
    EXPECT_FALSE(store->Files().contains(store->OrderFile("9")));
    selector->Revert();
    EXPECT_EQ(RecordNames(*selector), QStringLiteral("Rossi,Bianchi"));
    EXPECT_EQ(store->Files().size(), 2);
}

// A post without any change still counts as a modification; Revert then
// only stores the object again.
TEST_F(ObjectDataSetEditing, ObjectDataSetUnchangedPostRevertsToTheSameObject)
{
    const QByteArray before = store->Bytes(store->OrderFile("1"));
    selector->Edit();
    selector->Post();
    EXPECT_TRUE(selector->IsChanged());
    selector->Revert();
    EXPECT_FALSE(selector->IsChanged());
    EXPECT_EQ(store->Bytes(store->OrderFile("1")), before);
    EXPECT_EQ(RecordNames(*selector), QStringLiteral("Rossi,Bianchi"));
}

// Other code changing a shown object: the browsing data set shows the new
// value at once; an edit in progress keeps its own unless eoSyncEdit.
TEST_F(ObjectDataSetEditing, ObjectDataSetFollowsChangesMadeElsewhere)
{
    auto* rossi = static_cast<TObjdsOrder*>(selector->CurrentObject());
    ASSERT_NE(rossi, nullptr);
    rossi->SetName(QStringLiteral("Rossini"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Rossini"));
    selector->Edit();
    F("Amount")->SetAsFloat(3);
    rossi->SetName(QStringLiteral("Ignored"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Rossini"));
    selector->Cancel();
    selector->Close();
    selector->SetOptions({TPersaExposerOption::eoAutoApply, TPersaExposerOption::eoSyncEdit});
    selector->Open();
    rossi = static_cast<TObjdsOrder*>(selector->CurrentObject());
    selector->Edit();
    rossi->SetName(QStringLiteral("Seen"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Seen"));
    EXPECT_TRUE(selector->Modified());
    selector->Cancel();
}

TEST_F(ObjectDataSetEditing, ObjectDataSetCreateObjectEvents)
{
    TObject* created = nullptr;
    selector->AfterCreateObject = [&](TObject*, TObject* object) { created = object; };
    selector->Append();
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(selector->CurrentObject(), created);
    EXPECT_TRUE(created->InheritsFrom(TObjdsOrder::ClassInfo()));
    selector->Cancel();
    EXPECT_EQ(selector->RecordCount(), 2);
    // An object given by OnCreateObject is used instead of a new one.
    TPersaObjectPtr<TObjdsOrder> mine(TPersaObject::Create<TObjdsOrder>(&store->Connector()));
    mine->SetId(QStringLiteral("5"));
    mine->AddRef();
    selector->OnCreateObject = [&](TObject*, TObject*& object) { object = mine.get(); };
    selector->Append();
    EXPECT_EQ(selector->CurrentObject(), mine.get());
    F("Name")->SetAsString(QStringLiteral("Mine"));
    selector->Post();
    EXPECT_EQ(RecordNames(*selector), QStringLiteral("Rossi,Bianchi,Mine"));
    EXPECT_TRUE(store->Files().contains(store->OrderFile("5")));
}

// Persistent fields decide the field list: no property is examined.
TEST_F(ObjectDataSetTest, ObjectDataSetPersistentFieldsAreKept)
{
    TPersaExposer ds;
    auto* name = new TStringField;
    name->SetFieldName(QStringLiteral("NAME"));
    name->SetSize(10);
    name->SetDataSet(&ds);
    ds.SetMode(TPersaAccessMode::amContent);
    ds.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
    ds.SetSubject(PlainList());
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(ds.FieldDefs().Count(), 1);
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Bianchi,Verdi"));
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 1);
}

// The include event may let a property that refers back to its class be
// expanded a second time.
TEST_F(ObjectDataSetTest, ObjectDataSetIncludeEventOpensTheRepetitionGuard)
{
    TPersaExposer ds;
    ds.OnIncludeField = [](TObject*, const QString& name, bool& include) {
        if (name == u"Parent.Parent")
            include = true;
    };
    ds.SetObjectClass(&TObjdsPlainItem::ClassInfo());
    ds.Open();
    EXPECT_NE(ds.FindField(QStringLiteral("Parent.Parent.NAME")), nullptr);
    EXPECT_EQ(ds.FindField(QStringLiteral("Parent.Parent.Parent.NAME")), nullptr);
    // A skipped class property.
    TPersaExposer skip;
    skip.OnAddClassFieldDef = [](const QString& name, bool& breakProcess) { breakProcess = name == u"Parent"; };
    skip.SetObjectClass(&TObjdsPlainItem::ClassInfo());
    skip.Open();
    EXPECT_EQ(skip.FindField(QStringLiteral("Parent.NAME")), nullptr);
}

// A reset is a close and reopen that rebuilds the fields; a closed data set
// or one without subject stays closed.
TEST_F(ObjectDataSetTest, ObjectDataSetResetRebuildsTheFields)
{
    TPersaExposer* ds = PlainExposer();
    EXPECT_NE(ds->FindField(QStringLiteral("Parent.NAME")), nullptr);
    ds->SetFieldOptions({});
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->FindField(QStringLiteral("Parent.NAME")), nullptr);
    ds->Close();
    ds->Reset();
    EXPECT_FALSE(ds->Active());
    TPersaExposer empty;
    empty.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
    empty.Open();
    EXPECT_TRUE(empty.Active());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_TRUE(empty.FieldByName(QStringLiteral("NAME"))->IsNull());
    empty.Reset();
    EXPECT_FALSE(empty.Active());
}

// Deleting from a references container disposes the object, unless
// eoNotDisposeReferences: then it is only unlinked, as Remove always does.
TEST_F(ObjectDataSetEditing, ObjectDataSetReferencesAreUnlinkedOrDisposed)
{
    TPersaObjectPtr<TObjdsShelf> shelf(TPersaObject::Create<TObjdsShelf>(&store->Connector()));
    shelf->SetId(QStringLiteral("S"));
    // The references container takes a reference of its own.
    auto link = [&](const QString& id) {
        TPersaObjectPtr<TObjdsOrder> order(TPersaObject::Retrieve<TObjdsOrder>(id, false, false, &store->Connector()));
        shelf->_Links->Add(order.get());
    };
    link(QStringLiteral("1"));
    link(QStringLiteral("2"));
    ASSERT_EQ(shelf->_Links->Count(), 2);
    struct Case {
        TPersaExposerOptions options;
        bool useRemove;
        bool disposed;
    };
    const Case cases[] = {
        {{TPersaExposerOption::eoAutoApply, TPersaExposerOption::eoNotDisposeReferences}, false, false},
        {{TPersaExposerOption::eoAutoApply}, true, false},
        {{TPersaExposerOption::eoAutoApply}, false, true},
    };
    for (const Case& c : cases) {
        TPersaExposer ds;
        ds.SetOptions(c.options);
        ds.SetMode(TPersaAccessMode::amContent);
        ds.SetContainerName(QStringLiteral("Links"));
        ds.SetSubject(shelf.get());
        ASSERT_GE(ds.RecordCount(), 1);
        const QString id = ds.FieldByName(QStringLiteral("Id"))->AsString();
        const int before = ds.RecordCount();
        if (c.useRemove)
            ds.Remove();
        else
            ds.Delete();
        EXPECT_EQ(ds.RecordCount(), before - 1) << id.toStdString();
        EXPECT_EQ(store->Files().contains(store->OrderFile(id)), !c.disposed) << id.toStdString();
        if (c.useRemove || !c.disposed)
            link(id);
    }
}

// AppendRecord gives all the values at once: they reach the new object,
// which is stored as by a post.
TEST_F(ObjectDataSetEditing, ObjectDataSetAppendRecordStoresTheValues)
{
    selector->Close();
    selector->SetFieldOptions({});
    selector->Open();
    // Fields in name order: Amount, Id, Name, Notes, Picture.
    selector->AppendRecord({Variant(2.5), Variant("8"), Variant("Otto")});
    EXPECT_EQ(selector->RecordCount(), 3);
    EXPECT_TRUE(selector->Active());
    EXPECT_EQ(selector->FieldCount(), 5);
    EXPECT_EQ(RecordNames(*selector), QStringLiteral("Rossi,Bianchi,Otto"));
    EXPECT_TRUE(store->Files().contains(store->OrderFile("8")));
    auto* otto = static_cast<TObjdsOrder*>(selector->CurrentObject());
    ASSERT_NE(otto, nullptr);
    EXPECT_EQ(otto->Amount(), 2.5);
    // AssignFieldValue writes straight into the object, outside any edit.
    selector->AssignFieldValue(F("Name"), Variant("Otto bis"));
    EXPECT_EQ(otto->Name(), QStringLiteral("Otto bis"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Otto bis"));
}

// Calculated fields live in their own area of the record buffer, after the
// slots of the data fields, and follow every write-through.
TEST_F(ObjectDataSetTest, ObjectDataSetCalculatedFieldsFollowTheRecord)
{
    TPersaExposer ds;
    auto* id = new TIntegerField;
    id->SetFieldName(QStringLiteral("ID"));
    id->SetDataSet(&ds);
    auto* name = new TStringField;
    name->SetFieldName(QStringLiteral("NAME"));
    name->SetSize(30);
    name->SetDataSet(&ds);
    auto* label = new TStringField;
    label->SetFieldName(QStringLiteral("LABEL"));
    label->SetFieldKind(TFieldKind::fkCalculated);
    label->SetSize(40);
    label->SetDataSet(&ds);
    ds.OnCalcFields = [&](TDataSet*) { label->SetAsString(id->AsString() + u'-' + name->AsString()); };
    ds.SetMode(TPersaAccessMode::amContent);
    ds.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
    ds.SetSubject(PlainList());
    EXPECT_EQ(label->AsString(), QStringLiteral("1-Rossi"));
    ds.Last();
    EXPECT_EQ(label->AsString(), QStringLiteral("3-Verdi"));
    ds.Edit();
    name->SetAsString(QStringLiteral("Viola"));
    EXPECT_EQ(label->AsString(), QStringLiteral("3-Viola"));
    ds.Cancel();
    EXPECT_EQ(label->AsString(), QStringLiteral("3-Verdi"));
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Bianchi,Verdi"));
}
