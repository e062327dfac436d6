/*
 * Checks how data sets bind to the objects behind them. The first tests look up accessors and
 * attribute metadata by class. The next ones put an exposer over a collection, a list, a master's
 * current object or a nested container, and compare what the data set shows with the objects
 * themselves. The selector tests run commands against an XML store and follow their parameters.
 * Locals are declared so that the subjects outlive the data sets that show them.
 */
#include "ObjectDataSetFixtures.h"

#include "ObjectHandles.h"
#include "PersaAccessors.h"
#include "PersaMetadata.h"
#include "PersaQuery.h"
#include "Reflection.h"

namespace {

// Adds nothing to its parent but a class info of its own, which gives the registry a more specific
// class to match. It doesn't own its items.
class TObjdsSpecialList : public TObjectList
{
    TAVORIN_CLASS_INFO

public:
    TObjdsSpecialList() : TObjectList(false) {}
};

// Has no class info of its own and reports that of TPersaListAccessor, so the registry test tells
// the two apart by the address that Class returns.
class TObjdsSpecialAccessor : public TPersaListAccessor
{
public:
    using TPersaListAccessor::TPersaListAccessor;
    static TPersaAccessorClass Class()
    {
        // Static, so each call returns the same address. The three functions give the accessor's
        // class info, the subject class it serves and a new accessor for a subject.
        static const TPersaAccessorClassRef ref{
            [] { return &TPersaListAccessor::ClassInfo(); }, [] { return &TObjdsSpecialList::ClassInfo(); },
            [](TObject* subject) -> TPersaAccessor* { return new TObjdsSpecialAccessor(subject); }};
        return &ref;
    }
};

} // namespace

const TClassInfo& TObjdsSpecialList::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TObjdsSpecialList>("TObjdsSpecialList").Parent<TObjectList>());
    return info;
}

// Each subject finds the accessor registered for its class or its nearest
// ancestor; a more specific registration wins.
TEST_F(ObjectDataSetTest, ObjectDataSetAccessorRegistry)
{
    struct Case {
        const TClassInfo* subject;
        TPersaAccessorClass expected;
    };
    // A null registration comes first, and the rows below must still resolve after it.
    PersaRegisterAccessorClass(nullptr);
    PersaRegisterAccessorClass(TObjdsSpecialAccessor::Class());
    // TObjdsOrder has no entry of its own and gets the one for TPersaObject, while TObjdsPlainItem
    // falls back to the general TPersaAccessor. The two list rows show that registering the
    // special list leaves plain lists alone. A null subject finds nothing.
    const Case cases[] = {
        {&TObjdsOrder::ClassInfo(), TPersaObjectAccessor::Class()},
        {&TPersaObject::ClassInfo(), TPersaObjectAccessor::Class()},
        {&TObjectList::ClassInfo(), TPersaListAccessor::Class()},
        {&TObjdsSpecialList::ClassInfo(), TObjdsSpecialAccessor::Class()},
        {&TCollection::ClassInfo(), TPersaCollectionAccessor::Class()},
        {&TPersaQuery::ClassInfo(), TPersaQueryAccessor::Class()},
        {&TObjdsPlainItem::ClassInfo(), TPersaAccessor::Class()},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PersaFindAccessorClass(c.subject), c.expected) << (c.subject ? c.subject->Name().toStdString() : "nil");
}

// A path may start at a plain class as long as it ends at a persistent attribute: "Order.Amount"
// goes through the holder's Order property to TObjdsOrder and finds Amount there. "Order" alone
// stops at a plain property, which has no metadata. The case of a name doesn't matter.
TEST_F(ObjectDataSetTest, ObjectDataSetAttributeMetadataByDottedPath)
{
    struct Case {
        const TClassInfo* aClass;
        const char* path;
        const char* found;
    };
    const Case cases[] = {
        {&TObjdsOrder::ClassInfo(), "Name", "Name"},
        {&TObjdsOrder::ClassInfo(), "name", "Name"},
        {&TObjdsOrder::ClassInfo(), "Missing", nullptr},
        {&TObjdsOrderHolder::ClassInfo(), "Order.Amount", "Amount"},
        {&TObjdsOrderHolder::ClassInfo(), "Order", nullptr},
        {&TObjdsOrderHolder::ClassInfo(), "Missing.Amount", nullptr},
        {&TObjdsPlainItem::ClassInfo(), "NAME", nullptr},
        {&TObjdsPlainItem::ClassInfo(), "Parent.NAME", nullptr},
        {nullptr, "Name", nullptr},
    };
    for (const Case& c : cases) {
        TPersaAttributeMetadata* found = PersaFindAttributeMetadata(c.aClass, QString::fromLatin1(c.path));
        // Null on either side is turned into an empty string, so a missing attribute compares
        // equal to an expected null and nothing null is dereferenced.
        EXPECT_EQ(found ? found->Name().toStdString() : std::string(), c.found ? std::string(c.found) : std::string())
            << c.path;
    }
}

// A collection serves its items in both modes; removing an item frees it.
TEST_F(ObjectDataSetTest, ObjectDataSetOverACollection)
{
    // Declared before the exposer, so it is destroyed after it.
    TCollection tags(TObjdsTag::ClassInfo());
    static_cast<TObjdsTag*>(tags.Add())->SetText(QStringLiteral("uno"));
    static_cast<TObjdsTag*>(tags.Add())->SetText(QStringLiteral("due"));
    TPersaExposer ds;
    ds.SetSubject(&tags);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ObjectClass(), &TObjdsTag::ClassInfo());
    // Append puts the new item into the collection at once: the count is 3 before anything is
    // posted.
    ds.Append();
    EXPECT_EQ(tags.Count(), 3);
    ds.FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("tre"));
    ds.Post();
    EXPECT_EQ(static_cast<TObjdsTag*>(tags.Items(2))->Text(), QStringLiteral("tre"));
    // Deleting the first record removes "uno", so "due" moves up to index 0.
    ds.First();
    ds.Delete();
    EXPECT_EQ(tags.Count(), 2);
    EXPECT_EQ(static_cast<TObjdsTag*>(tags.Items(0))->Text(), QStringLiteral("due"));
    // Since Append has already added an item, Cancel must take it out again to bring the count
    // back to 2.
    ds.Append();
    ds.Cancel();
    EXPECT_EQ(tags.Count(), 2);
}

// A list in amObject is one record, the list itself.
TEST_F(ObjectDataSetTest, ObjectDataSetListAsOneObject)
{
    TObjectList* list = PlainList();
    TPersaExposer ds;
    ds.SetSubject(list);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.CurrentObject(), list);
    // This object lives on the stack while the list owns its items, so AddObject must refuse it;
    // it returns -1 and the list keeps its three items.
    TObjdsPlainItem loose(9, QStringLiteral("x"));
    EXPECT_EQ(ds.AddObject(&loose), -1);
    EXPECT_EQ(list->Count(), 3);
}

// A detail exposer follows the current object of its master, or the object
// that a property of it holds.
TEST_F(ObjectDataSetTest, ObjectDataSetDetailFollowsItsMaster)
{
    // Only the first two items get a parent. The third keeps null and serves as the case without a
    // detail object further down.
    TObjdsPlainItem first(10, QStringLiteral("Genitore uno"));
    TObjdsPlainItem second(20, QStringLiteral("Genitore due"));
    TPersaExposer* master = PlainExposer();
    static_cast<TObjdsPlainItem*>(FList->Items(0))->SetParent(&first);
    static_cast<TObjdsPlainItem*>(FList->Items(1))->SetParent(&second);
    // The parents were set on the objects directly, not through the data set, so the master is
    // refreshed before a detail reads from it.
    master->Refresh();
    TDataSource source;
    source.SetDataSet(master);

    TPersaExposer detail;
    detail.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
    detail.SetMasterProperty(QStringLiteral("Parent"));
    // Set last, when the class and the master property are known; the detail is active right after
    // this without a call to Open.
    detail.SetMasterSource(&source);
    ASSERT_TRUE(detail.Active());
    EXPECT_EQ(detail.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Genitore uno"));
    master->Next();
    EXPECT_EQ(detail.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Genitore due"));
    // No object at the property: no records, but the fields are there.
    master->Next();
    EXPECT_EQ(detail.RecordCount(), 0);
    EXPECT_NE(detail.FindField(QStringLiteral("NAME")), nullptr);
    // Without a master property the subject is the master's current object.
    TPersaExposer same;
    // The master stands on its third record by now, so this exposer shows "Verdi" itself and not a
    // parent.
    same.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
    same.SetMasterSource(&source);
    EXPECT_EQ(same.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Verdi"));
    // An inactive master closes the detail.
    master->Close();
    EXPECT_FALSE(detail.Active());
    // The master belongs to the fixture and outlives these locals, so the links are undone from
    // the details back to the source.
    same.SetMasterSource(nullptr);
    detail.SetMasterSource(nullptr);
    source.SetDataSet(nullptr);
}

// The data-set field of a container shows the container of the parent's
// current object and follows the parent's scroll.
TEST_F(ObjectDataSetTest, ObjectDataSetNestedContainerFollowsTheParent)
{
    // Declared first so that the connector outlives the shelves and orders created on it.
    TObjdsStore store;
    TPersaObjectPtr<TObjdsShelf> shelves[2] = {TPersaObjectPtr<TObjdsShelf>(TPersaObject::Create<TObjdsShelf>(&store.Connector())),
                                              TPersaObjectPtr<TObjdsShelf>(TPersaObject::Create<TObjdsShelf>(&store.Connector()))};
    TList list;
    int id = 1;
    for (int s = 0; s < 2; ++s) {
        shelves[s]->SetId(QStringLiteral("S%1").arg(s + 1));
        // Shelf S1 gets one order and S2 gets two: s = 0 adds order 1, s = 1 adds orders 2 and 3.
        // The different counts make a scroll of the parent visible.
        for (int i = 0; i <= s; ++i) {
            auto* order = TPersaObject::Create<TObjdsOrder>(&store.Connector());
            order->SetId(QString::number(id));
            // The increment sits in the last use of id, so an order's id and name carry the same
            // number.
            order->SetName(QStringLiteral("order %1").arg(id++));
            shelves[s]->_Orders->Add(order);
        }
        list.Add(shelves[s].get());
    }
    {
        TPersaExposer parent;
        parent.SetMode(TPersaAccessMode::amContent);
        parent.SetObjectClassName(QStringLiteral("TObjdsShelf"));
        parent.SetSubject(&list);
        // The nested data set is reached only through the field's own type, hence the cast. The
        // pointer is fetched once and used across the parent's scroll, so the same data set must
        // refill itself.
        auto* field = dynamic_cast<TDataSetField*>(parent.FieldByName(QStringLiteral("Orders")));
        ASSERT_NE(field, nullptr);
        auto* nested = dynamic_cast<TPersaExposer*>(field->NestedDataSet());
        ASSERT_NE(nested, nullptr);
        ASSERT_TRUE(nested->Active());
        EXPECT_EQ(nested->Mode(), TPersaAccessMode::amContent);
        EXPECT_EQ(nested->RecordCount(), 1);
        // A nested data set has no container fields of its own.
        EXPECT_EQ(nested->FindField(QStringLiteral("Orders")), nullptr);
        // Moves from S1 to S2, and the nested count goes from 1 to 2.
        parent.Next();
        EXPECT_EQ(nested->RecordCount(), 2);
        QStringList names;
        nested->First();
        while (!nested->Eof()) {
            names << nested->FieldByName(QStringLiteral("Name"))->AsString();
            nested->Next();
        }
        EXPECT_EQ(names.join(u','), QStringLiteral("order 2,order 3"));
        // An edit in the nested data set is cancelled with the parent's.
        nested->First();
        // The nested edit is never posted. Cancelling the parent must drop it, which is checked on
        // the order object and not on the field.
        nested->Edit();
        nested->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
        parent.Edit();
        parent.Cancel();
        EXPECT_EQ(static_cast<TObjdsOrder*>(shelves[1]->_Orders->Items(0))->Name(), QStringLiteral("order 2"));
    }
}

// Setting a new command rebuilds the parameter list but keeps the values of names found in both
// commands. Here Name keeps "Rossi", Id disappears, and Amount is new and therefore null.
TEST_F(ObjectDataSetTest, ObjectDataSetSelectorParametersFollowTheCommand)
{
    TObjdsStore store;
    store.NewOrder(QStringLiteral("1"), QStringLiteral("Rossi"));
    TPersaSelector selector;
    selector.SetConnector(&store.Connector());
    selector.SetCommand(QStringLiteral("SELECT * FROM TObjdsOrder WHERE Name = :Name AND Id = :Id"));
    ASSERT_EQ(selector.Params()->Count(), 2);
    selector.Params()->ParamByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Rossi"));
    selector.Params()->ParamByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("1"));
    selector.SetCommand(QStringLiteral("SELECT * FROM TObjdsOrder WHERE Name = :Name AND Amount = :Amount"));
    ASSERT_EQ(selector.Params()->Count(), 2);
    EXPECT_EQ(selector.Params()->ParamByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Rossi"));
    EXPECT_TRUE(selector.Params()->ParamByName(QStringLiteral("Amount"))->IsNull());
    EXPECT_EQ(selector.Params()->FindParam(QStringLiteral("Id")), nullptr);
    // The table name is the class named after FROM.
    EXPECT_EQ(selector.PSGetTableName(), QStringLiteral("TObjdsOrder"));
    // Removing the connector component closes the selector and forgets it.
    {
        // A second store with one order, so the count of 1 can't come from the outer store.
        TObjdsStore other;
        other.NewOrder(QStringLiteral("7"), QStringLiteral("Sette"));
        TPersaSelector all;
        all.SetCommand(QStringLiteral("SELECT * FROM TObjdsOrder"));
        all.SetConnector(&other.Connector());
        all.Open();
        EXPECT_EQ(all.RecordCount(), 1);
        all.Close();
        // Without a connector the command has nothing to run against, and opening must throw
        // instead of giving an empty result.
        all.SetConnector(nullptr);
        EXPECT_THROW(all.Open(), EPersaError);
    }
}

// Read from a form: the command takes effect when loading ends, and
// AutoOpen opens the selector then.
TEST_F(ObjectDataSetTest, ObjectDataSetSelectorLoadedFromAForm)
{
    TObjdsStore store;
    store.NewOrder(QStringLiteral("1"), QStringLiteral("Rossi"));
    TPersaSelector selector;
    // From here until loading ends the setters only record their values: there are no parameters
    // yet and AutoOpen opens nothing.
    selector.BeginReading();
    selector.SetConnector(&store.Connector());
    selector.SetCommand(QStringLiteral("SELECT * FROM TObjdsOrder WHERE Name = :Name"));
    selector.SetAutoOpen(true);
    EXPECT_EQ(selector.Params()->Count(), 0);
    EXPECT_FALSE(selector.Active());
    // Both calls are needed before the checks: EndReading ends the state begun above, and Loaded
    // comes after it.
    selector.EndReading();
    selector.Loaded();
    EXPECT_TRUE(selector.Active());
    EXPECT_EQ(selector.Params()->Count(), 1);
    // A provider's parameters replace the selector's and close it; its
    // command text replaces the command.
    TParams params;
    params.CreateParam(TFieldType::ftString, QStringLiteral("Name"), TParamType::ptInput)->SetAsString(QStringLiteral("x"));
    selector.PSSetParams(params);
    EXPECT_FALSE(selector.Active());
    EXPECT_EQ(selector.PSGetParams()->ParamByName(QStringLiteral("Name"))->AsString(), QStringLiteral("x"));
    selector.PSSetCommandText(QStringLiteral("SELECT * FROM TObjdsOrder"));
    EXPECT_EQ(selector.Command()->Text().trimmed(), QStringLiteral("SELECT * FROM TObjdsOrder"));
    // The new command has no parameters, so the "x" set above filters nothing and the one stored
    // order is found.
    selector.Open();
    EXPECT_EQ(selector.RecordCount(), 1);
    EXPECT_FALSE(selector.PSInTransaction());
}

// Notices sent while changes are disabled are dropped, not queued. The first ChangedData leaves
// the counter at 0, and after enabling, the second brings it to 1 and not 2.
TEST_F(ObjectDataSetTest, ObjectDataSetChangesCanBeHeldBack)
{
    TPersaExposer* ds = PlainExposer();
    ds->DisableChanges();
    EXPECT_TRUE(ds->ChangesDisabled());
    int scrolls = 0;
    ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    ds->Accessor()->ChangedData();
    EXPECT_EQ(scrolls, 0);
    ds->EnableChanges();
    EXPECT_FALSE(ds->ChangesDisabled());
    ds->Accessor()->ChangedData();
    EXPECT_EQ(scrolls, 1);
    // Clear empties the content; the owning list frees the objects.
    ds->Clear();
    // The list object itself stays alive but empty; the fixture releases it in TearDown.
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(FList->Count(), 0);
}
