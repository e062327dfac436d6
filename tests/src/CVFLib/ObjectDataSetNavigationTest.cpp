#include "ObjectDataSetFixtures.h"

#include "ObjectHandles.h"

namespace {

TObjdsPlainItem* Item(TObjectList* list, int index)
{
    return static_cast<TObjdsPlainItem*>(list->Items(index));
}

int Compare(TObject* a, TObject* b)
{
    const QString x = static_cast<TObjdsPlainItem*>(a)->NAME();
    const QString y = static_cast<TObjdsPlainItem*>(b)->NAME();
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

// A bookmark names its object by handle: once the object is freed it is
// invalid, even when another object takes the freed address.
TEST_F(ObjectDataSetTest, ObjectDataSetBookmarkOfAFreedObjectIsInvalid)
{
    TPersaExposer* ds = PlainExposer();
    ds->Next();
    const TBookmark bianchi = ds->Bookmark();
    ASSERT_TRUE(ds->BookmarkValid(bianchi));
    ds->Delete(); // the owning list frees Bianchi
    EXPECT_FALSE(ds->BookmarkValid(bianchi));
    // Objects made now may reuse the freed memory; the bookmark stays invalid.
    for (int i = 0; i < 8; ++i)
        ds->AddObject(new TObjdsPlainItem(10 + i, QStringLiteral("new")));
    EXPECT_FALSE(ds->BookmarkValid(bianchi));
    ds->First();
    ds->GotoBookmark(bianchi);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
    // Bookmarks of another length or of nothing are the empty bookmark.
    EXPECT_FALSE(ds->BookmarkValid(TBookmark("short")));
    EXPECT_FALSE(ds->BookmarkValid(TBookmark(12, '\0')));
    EXPECT_EQ(ds->CompareBookmarks(TBookmark(), ds->Bookmark()), 0);
}

// The sorted view places each object by halving search (an equal key goes
// before the equal object), keeps its bookmarks on their objects, and
// moves an edited object to its new place at post.
TEST_F(ObjectDataSetTest, ObjectDataSetSortedViewFollowsItsObjects)
{
    TPersaExposer* ds = PlainExposer();
    ds->Next(); // Bianchi
    const TBookmark bianchi = ds->Bookmark();
    ds->Last(); // Verdi
    const TBookmark verdi = ds->Bookmark();
    EXPECT_EQ(ds->CompareBookmarks(bianchi, verdi), -1);
    ds->SetOnCompare([](TObject*, TObject* a, TObject* b, int& compare) { compare = Compare(a, b); });
    ds->SetSorted(true);
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Bianchi,Rossi,Verdi"));
    ds->GotoBookmark(bianchi);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->CompareBookmarks(verdi, bianchi), 1);
    // Equal keys: each new one goes before the equal object found.
    auto* second = new TObjdsPlainItem(20, QStringLiteral("Rossi"));
    ds->AddObject(second);
    EXPECT_EQ(ds->Objects(1), second);
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Bianchi,Rossi,Rossi,Verdi"));
    // An edited key moves its record at post.
    ds->GotoBookmark(bianchi);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Zeta"));
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Zeta"));
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossi,Rossi,Verdi,Zeta"));
    EXPECT_EQ(ds->TotalCount(), 4);
    // Without OnCompare the order is the content's.
    ds->SetOnCompare({});
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossi,Zeta,Verdi,Rossi"));
}

TEST_F(ObjectDataSetTest, ObjectDataSetLimitedViewDropsRejectedObjectsAtPost)
{
    TPersaExposer* ds = PlainExposer();
    ds->SetOnLimit([](TObject*, TObject* o, bool& accept) {
        accept = !static_cast<TObjdsPlainItem*>(o)->NAME().startsWith(u'X');
    });
    ds->SetLimited(true);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Xrossi"));
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->Post();
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Bianchi,Verdi"));
    EXPECT_EQ(ds->TotalCount(), 3);
    // Without OnLimit every object is accepted.
    ds->SetOnLimit({});
    EXPECT_EQ(ds->RecordCount(), 3);
    // A progress handler that stops keeps what was placed before.
    ds->SetOnProgress([](TObject*, int count, bool& go) { go = count < 3; });
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Xrossi,Bianchi"));
}

TEST_F(ObjectDataSetTest, ObjectDataSetFilterRecordSkipsAndRestoresOnFailure)
{
    TPersaExposer* ds = PlainExposer();
    int busy = 0;
    int deepest = 0;
    SetPersaBusyEvent([&](TObject*, int count) {
        busy = count;
        deepest = std::max(deepest, count);
    });
    bool fail = false;
    ds->SetOnFilterRecord([&](TDataSet* d, bool& accept) {
        if (fail)
            throw EDatabaseError(QStringLiteral("filter failed"));
        accept = d->FieldByName(QStringLiteral("ID"))->AsInteger() != 1;
    });
    ds->SetFiltered(true);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Bianchi,Verdi"));
    EXPECT_EQ(ds->RecordCount(), 3); // every object still counts
    fail = true;
    EXPECT_THROW(ds->First(), EDatabaseError);
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(busy, 0);
    EXPECT_GE(deepest, 1);
    fail = false;
    ds->SetOnFilterRecord([](TDataSet*, bool& accept) { accept = false; });
    EXPECT_TRUE(ds->IsEmpty());
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 3);
    SetPersaBusyEvent({});
}

// Switching the filter off keeps the current record and refreshes it from
// its object; switching it on goes to the first accepted record. A pending
// edit is posted first; a closed data set only takes the flag.
TEST_F(ObjectDataSetTest, ObjectDataSetFilterOffStaysOnTheCurrentRecord)
{
    TPersaExposer* ds = PlainExposer();
    ds->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName(QStringLiteral("ID"))->AsInteger() != 1; });
    ds->SetFiltered(true);
    ASSERT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bianchi"));
    ds->Next();
    ASSERT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Verdi"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Verdini"));
    int refreshes = 0;
    ds->AfterRefresh = [&](TDataSet*) { ++refreshes; };
    ds->SetFiltered(false);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(static_cast<TObjdsPlainItem*>(FList->Items(2))->NAME(), QStringLiteral("Verdini"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Verdini"));
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(refreshes, 1);
    // The object changed behind the data set: the refresh shows it.
    ds->SetFiltered(true);
    ds->Last();
    static_cast<TObjdsPlainItem*>(FList->Items(2))->SetNAME(QStringLiteral("Verdoni"));
    ds->SetFiltered(false);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Verdoni"));
    EXPECT_EQ(ds->RecNo(), 3);
    ds->Prior();
    ds->Prior();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
    // Setting the same value again moves nothing.
    ds->Next();
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(refreshes, 2);
    // Closed: the flag alone.
    ds->Close();
    ds->SetFiltered(true);
    EXPECT_TRUE(ds->Filtered());
    ds->Open();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bianchi"));
}

TEST_F(ObjectDataSetTest, ObjectDataSetLocateLookupAndGotoObject)
{
    TPersaExposer* ds = PlainExposer();
    struct Case {
        const char* fields;
        Variant keys;
        TLocateOptions options;
        int id;
    };
    const Case cases[] = {
        {"NAME", Variant("Verdi"), {}, 3},
        {"NAME", Variant("verdi"), {}, 0},
        {"NAME", Variant("verdi"), {TLocateOption::loCaseInsensitive}, 3},
        {"NAME", Variant("Bia"), {TLocateOption::loPartialKey}, 2},
        {"ID;NAME", VarArrayOf({Variant(3), Variant("Verdi")}), {}, 3},
        {"ID;NAME", VarArrayOf({Variant(3), Variant("Rossi")}), {}, 0},
        {"Parent.NAME", Variant("x"), {}, 0},
    };
    for (const Case& c : cases) {
        ds->First();
        EXPECT_EQ(ds->Locate(QString::fromLatin1(c.fields), c.keys, c.options), c.id != 0) << c.fields;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), c.id ? c.id : 1) << c.fields;
    }
    ds->First();
    EXPECT_EQ(VarToStr(ds->Lookup(QStringLiteral("ID"), Variant(2), QStringLiteral("NAME"))), QStringLiteral("Bianchi"));
    EXPECT_EQ(ds->RecNo(), 2); // a found Lookup moves
    EXPECT_TRUE(ds->Lookup(QStringLiteral("ID"), Variant(9), QStringLiteral("NAME")).IsNull());
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_TRUE(ds->GotoObject(Item(FList.get(), 2)));
    EXPECT_EQ(ds->RecNo(), 3);
    TObjdsPlainItem stranger;
    EXPECT_FALSE(ds->GotoObject(&stranger));
    EXPECT_EQ(ds->RecNo(), 1);
}

// One object shown as one record: there is nothing to insert into.
TEST_F(ObjectDataSetTest, ObjectDataSetSingleObjectRefusesInsertSilently)
{
    TObjdsPlainItem item(1, QStringLiteral("Solo"));
    TPersaExposer ds;
    ds.SetSubject(&item);
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.CurrentObject(), &item);
    EXPECT_THROW(ds.Append(), EAbort);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 1);
    const TBookmark mark = ds.Bookmark();
    EXPECT_TRUE(ds.BookmarkValid(mark));
    // Setting the same subject again does nothing; no subject closes it.
    ds.SetSubject(&item);
    EXPECT_TRUE(ds.Active());
    ds.SetSubject(nullptr);
    EXPECT_FALSE(ds.Active());
}

// Inserting into an empty data set: the new record is the only one.
TEST_F(ObjectDataSetTest, ObjectDataSetInsertIntoAnEmptyList)
{
    TObjectList empty(true);
    TPersaExposer ds;
    ds.SetMode(TPersaAccessMode::amContent);
    ds.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
    ds.SetSubject(&empty);
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    ds.Insert();
    EXPECT_EQ(empty.Count(), 1);
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Primo"));
    EXPECT_EQ(Item(&empty, 0)->NAME(), QStringLiteral("Primo"));
    ds.Cancel();
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_TRUE(ds.IsEmpty());
    ds.Insert();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Primo"));
    ds.Post();
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(ds.RecNo(), 1);
    // InsertObject needs a current record; AddObject appends.
    TObjdsPlainItem* loose = new TObjdsPlainItem(5, QStringLiteral("Loose"));
    EXPECT_EQ(ds.AddObject(loose), 1);
    EXPECT_EQ(ds.CurrentObject(), loose);
    EXPECT_EQ(ds.RemoveObject(loose), -1 + 2);
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Primo"));
}

namespace {

// A link with a window of its own size, read row by row as a grid paints.
class TWindowLink : public TDataLink
{
public:
    QStringList Rows(const QString& fieldName)
    {
        QStringList rows;
        const int saved = ActiveRecord();
        for (int r = 0; r < RecordCount(); ++r) {
            SetActiveRecord(r);
            rows << DataSet()->FieldByName(fieldName)->AsString();
        }
        SetActiveRecord(saved);
        return rows;
    }
};

} // namespace

// Reading an object into a record may bring a stored copy in it up to date
// (as the dictionary's fields keep the description of their type); the
// change notice that raises for the object and its owner reaches the data
// set while it is filling its buffers. The window must still hold every
// record once, in order, the current one first after opening.
TEST_F(ObjectDataSetTest, ObjectDataSetReadThatChangesTheObjectKeepsTheBuffersInOrder)
{
    TObjdsStore store;
    TPersaObjectPtr<TObjdsShelf> shelf(TPersaObject::Create<TObjdsShelf>(&store.Connector()));
    shelf->SetId(QStringLiteral("S1"));
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        auto* order = TPersaObject::Create<TObjdsOrder>(&store.Connector());
        order->SetId(QString::number(i));
        order->SetName(QStringLiteral("order %1").arg(i, 2, 10, QLatin1Char('0')));
        shelf->_Orders->Add(order);
        names << order->Name();
    }
    TPersaExposer ds;
    ds.SetMode(TPersaAccessMode::amContent);
    ds.SetObjectClassName(QStringLiteral("TObjdsOrder"));
    int changes = 0;
    ds.OnTranslate = [&](TObject*, TField* field, Variant& value, bool write) {
        if (write || field->FieldName() != QLatin1String("Name"))
            return;
        for (int i = 0; i < shelf->_Orders->Count(); ++i) {
            auto* order = static_cast<TObjdsOrder*>(shelf->_Orders->Items(i));
            const QString seen = QStringLiteral("seen ") + order->Name();
            if (order->Name() == VarToStr(value) && order->Notes() != seen) {
                order->SetNotes(seen);
                ++changes;
            }
        }
    };
    TDataSource source;
    source.SetDataSet(&ds);
    TWindowLink link;
    link.SetBufferCount(4);
    link.SetDataSource(&source);
    ds.SetSubject(shelf.get());
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(link.Rows(QStringLiteral("Name")).join(u',').toStdString(), names.mid(0, 4).join(u',').toStdString());
    EXPECT_EQ(ds.RecNo(), 1);
    // A wider window (a grid made taller) reads the records that follow.
    link.SetBufferCount(10);
    EXPECT_EQ(link.Rows(QStringLiteral("Name")).join(u',').toStdString(), names.mid(0, 10).join(u',').toStdString());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Last();
    EXPECT_EQ(link.Rows(QStringLiteral("Name")).join(u',').toStdString(), names.mid(2, 10).join(u',').toStdString());
    link.SetBufferCount(14);
    EXPECT_EQ(link.Rows(QStringLiteral("Name")).join(u',').toStdString(), names.join(u',').toStdString());
    EXPECT_GT(changes, 0);
    // The copies the reads brought up to date are in the objects.
    for (int i = 0; i < shelf->_Orders->Count(); ++i) {
        auto* order = static_cast<TObjdsOrder*>(shelf->_Orders->Items(i));
        EXPECT_EQ(order->Notes(), QStringLiteral("seen ") + order->Name());
    }
    link.SetDataSource(nullptr);
    source.SetDataSet(nullptr);
}
