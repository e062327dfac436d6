/*
 * Exercises collections of items through small classes of its own: a column item, an owned
 * collection that logs its hooks, and a grid component that publishes the collection. Adding,
 * moving and deleting items goes through the base collection, which calls Notify for single items
 * and Update once the change is done. Both write to the grid's log, so the tests can compare the
 * exact order of events. The class descriptions tie this together, since the collection creates
 * its items from the item class it was given.
 */
#include "Collection.h"
#include "Component.h"
#include "Exceptions.h"
#include "Reflection.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The default null collection allows a column that stands alone, which the name path test uses.
class TColumn : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TColumn(TCollection* collection = nullptr) : TCollectionItem(collection) {}

    QString Caption;
    int Width = 0;

    void Assign(const TPersistent* source) override
    {
        // The class check makes the cast below valid. Other sources, and null, go to the base,
        // which raises the conversion error.
        if (source && source->InheritsFrom(TColumn::ClassInfo())) {
            const auto* other = static_cast<const TColumn*>(source);
            Caption = other->Caption;
            Width = other->Width;
            return;
        }
        TCollectionItem::Assign(source);
    }

protected:
    QString GetDisplayName() const override { return Caption.isEmpty() ? TCollectionItem::GetDisplayName() : Caption; }
};

// Keeps a log of the collection's hooks.
class TColumns : public TOwnedCollection
{
    TAVORIN_CLASS_INFO

public:
    TColumns(TPersistent* owner, QStringList* log)
        : TOwnedCollection(owner, TColumn::ClassInfo()), FLog(log)
    {
    }
    ~TColumns() override { FLog = nullptr; }

    // Hides the untyped Add of the base. The cast holds because the constructor fixes the item
    // class to TColumn.
    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }

protected:
    // A null item means that the whole collection changed.
    void Update(TCollectionItem* item) override
    {
        if (!FLog)
            return;
        // An update sees whole items only: a grid lays its columns out here.
        QString partMade;
        // While only the base part of an item is constructed, the dynamic cast fails. The expected
        // logs carry no such mark, so the update has to come after the item's constructor has
        // finished.
        for (int i = 0; i < Count(); ++i)
            if (!dynamic_cast<TColumn*>(TCollection::Items(i)))
                partMade += QStringLiteral(" (part-made %1)").arg(TCollection::Items(i)->ID());
        FLog->append((item ? QStringLiteral("update %1").arg(item->ID()) : QStringLiteral("update all")) + partMade);
    }
    // Logs the ID and not the caption, which is still empty at cnAdded because addColumn sets it
    // after Add returns.
    void Notify(TCollectionItem* item, TCollectionNotification action) override
    {
        if (FLog)
            FLog->append(QStringLiteral("%1 %2").arg(EnumName(action)).arg(item->ID()));
    }

private:
    QStringList* FLog;
};

// A component that publishes its collection, as a grid publishes Columns.
class TGrid : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TGrid(TComponent* owner = nullptr) : TComponent(owner), FColumns(this, &Log) {}

    // Declared before FColumns, so it is constructed before the collection that writes to it and
    // destroyed after it.
    QStringList Log;
    // Const, yet hands out the collection for changing. ClassInfo registers it as the getter of
    // Columns, without a setter.
    TColumns* Columns() const { return const_cast<TColumns*>(&FColumns); }

private:
    TColumns FColumns;
};

// An item class without the collection constructor.
class TBareItem : public TCollectionItem
{
    TAVORIN_CLASS_INFO
};

} // namespace

const TClassInfo& TColumn::ClassInfo()
{
    // Built on the first call and kept, so its address identifies the class. The factory taking a
    // TCollection* is what lets a collection create columns.
    static const TClassInfo info(TClassInfoBuilder<TColumn>("TColumn")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("Caption", &TColumn::Caption, &TColumn::Caption)
                                     .Property("Width", &TColumn::Width, &TColumn::Width)
                                     .Default(0));
    return info;
}

const TClassInfo& TColumns::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TColumns>("TColumns").Parent<TOwnedCollection>());
    return info;
}

const TClassInfo& TGrid::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TGrid>("TGrid")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("Columns", &TGrid::Columns));
    return info;
}

const TClassInfo& TBareItem::ClassInfo()
{
    // No factory is registered, so a collection accepts this class but cannot create an item of
    // it.
    static const TClassInfo info(TClassInfoBuilder<TBareItem>("TBareItem").Parent<TCollectionItem>());
    return info;
}

namespace {

// Valid for collections of TColumn only, as the cast is not checked.
QStringList captions(const TCollection& c)
{
    QStringList result;
    for (int i = 0; i < c.Count(); ++i)
        result << static_cast<TColumn*>(c.Items(i))->Caption;
    return result;
}

TColumn* addColumn(TColumns* columns, const char* caption)
{
    TColumn* c = columns->Add();
    // Written straight to the field, so setting a caption adds no entry to the log.
    c->Caption = QString::fromLatin1(caption);
    return c;
}

TEST(TCollection, AddInsertDeleteKeepOrderAndIds)
{
    TGrid grid;
    TColumns* columns = grid.Columns();
    TColumn* a = addColumn(columns, "A");
    TColumn* b = addColumn(columns, "B");
    EXPECT_EQ(grid.Log, QStringList({"cnAdded 0", "update all", "cnAdded 1", "update all"}));
    EXPECT_EQ(&columns->ItemClass(), &TColumn::ClassInfo());
    EXPECT_EQ(a->Collection(), columns);
    EXPECT_EQ(a->ClassName(), "TColumn");

    // The ID follows the order of creation and the index the place, so this item has ID 2 at index
    // 0.
    auto* c = static_cast<TColumn*>(columns->Insert(0));
    c->Caption = QStringLiteral("C");
    EXPECT_EQ(captions(*columns), QStringList({"C", "A", "B"}));
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_EQ(columns->FindItemID(1), b);
    EXPECT_EQ(columns->FindItemID(7), nullptr);

    grid.Log.clear();
    // The order is now C, A, B, so index 1 is A and the log shows its ID 0.
    columns->Delete(1);
    EXPECT_EQ(grid.Log, QStringList({"cnDeleting 0", "cnExtracting 0", "update all"}));
    EXPECT_EQ(captions(*columns), QStringList({"C", "B"}));
    TColumn* d = addColumn(columns, "D");
    EXPECT_EQ(d->ID(), 3); // IDs are never reused

    b->SetIndex(0);
    EXPECT_EQ(captions(*columns), QStringList({"B", "C", "D"}));
    // With three items the valid places are 0 to 2.
    EXPECT_THROW(b->SetIndex(3), EListError);
    EXPECT_THROW(columns->Items(3), EListError);
    EXPECT_THROW(columns->Items(-1), EListError);
    EXPECT_THROW(columns->Delete(5), EListError);
    EXPECT_THROW(columns->Insert(9), EListError);
    EXPECT_EQ(columns->Count(), 3); // the failed Insert left nothing behind

    delete c; // an item destroyed directly leaves its collection
    EXPECT_EQ(captions(*columns), QStringList({"B", "D"}));
    columns->Clear();
    EXPECT_EQ(columns->Count(), 0);
}

TEST(TCollection, UpdatesAreHeldBackUntilTheLastEndUpdate)
{
    TGrid grid;
    TColumns* columns = grid.Columns();
    TColumn* a = addColumn(columns, "A");
    addColumn(columns, "B");
    grid.Log.clear();

    // Calls are counted, so the first EndUpdate lowers the count to 1 and releases nothing. Notify
    // is not held back: cnAdded is logged at once, while the new item and the changed name share
    // one update at the end.
    columns->BeginUpdate();
    columns->BeginUpdate();
    addColumn(columns, "C");
    a->SetDisplayName(QStringLiteral("x"));
    columns->EndUpdate();
    EXPECT_EQ(grid.Log, QStringList({"cnAdded 2"}));
    columns->EndUpdate();
    EXPECT_EQ(grid.Log, QStringList({"cnAdded 2", "update all"}));
    EXPECT_EQ(columns->UpdateCount(), 0);

    grid.Log.clear();
    // A change to one item names that item, while a move affects the places of others and is
    // reported for the whole collection.
    a->SetDisplayName(QStringLiteral("x")); // one item changed
    a->SetIndex(1); // every item moved
    EXPECT_EQ(grid.Log, QStringList({"update 0", "update all"}));

    grid.Log.clear();
    // After the move the order is B, A, C with IDs 1, 0 and 2, and Clear takes them from the end.
    // Unlike Delete it sends no cnDeleting.
    columns->Clear();
    EXPECT_EQ(grid.Log, QStringList({"cnExtracting 2", "cnExtracting 0", "cnExtracting 1", "update all"}));
}

TEST(TCollection, AssignCopiesEveryItem)
{
    TGrid source;
    addColumn(source.Columns(), "A")->Width = 10;
    addColumn(source.Columns(), "B")->Width = 20;
    TGrid target;
    addColumn(target.Columns(), "Old");
    target.Log.clear();

    target.Columns()->Assign(source.Columns());
    EXPECT_EQ(captions(*target.Columns()), QStringList({"A", "B"}));
    EXPECT_EQ(static_cast<TColumn*>(target.Columns()->Items(1))->Width, 20);
    // Removing Old and adding two columns gives a single update, so Assign holds updates back
    // while it works.
    EXPECT_EQ(target.Log.count("update all"), 1);

    // The item at place 0 takes over the values of the source's B, and the count stays at two.
    target.Columns()->SetItems(0, static_cast<TColumn*>(source.Columns()->Items(1)));
    EXPECT_EQ(captions(*target.Columns()), QStringList({"B", "B"}));

    TComponent notACollection;
    try {
        target.Columns()->Assign(&notACollection);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TComponent to a TColumns");
    }
    // The refused Assign leaves the items in place, so the source is judged before anything is
    // cleared.
    EXPECT_EQ(target.Columns()->Count(), 2);
}

// A path is made of the owner's name, the property under which the owner publishes the collection,
// and the index of the item. The form owning the grid does not appear in it.
TEST(TCollection, NamePathsAndOwners)
{
    TComponent form;
    form.SetName(QStringLiteral("Form1"));
    auto* grid = new TGrid(&form);
    grid->SetName(QStringLiteral("Grid1"));
    TColumn* a = addColumn(grid->Columns(), "A");
    // With an empty caption the display name falls back to the class name, as checked below.
    TColumn* b = addColumn(grid->Columns(), "");

    EXPECT_EQ(grid->Columns()->GetOwner(), grid);
    EXPECT_EQ(grid->Columns()->PropName(), "Columns");
    EXPECT_EQ(grid->Columns()->GetNamePath(), "Grid1.Columns");
    EXPECT_EQ(b->GetNamePath(), "Grid1.Columns[1]");
    EXPECT_EQ(a->GetOwner(), grid->Columns());
    EXPECT_EQ(a->DisplayName(), "A");
    EXPECT_EQ(b->DisplayName(), "TColumn");

    // Without an owner there is no property name to find, so the class name starts the path.
    TCollection loose(TColumn::ClassInfo());
    auto* looseItem = static_cast<TColumn*>(loose.Add());
    EXPECT_EQ(loose.GetOwner(), nullptr);
    EXPECT_EQ(loose.GetNamePath(), "TCollection");
    EXPECT_EQ(looseItem->GetNamePath(), "TCollection[0]");
    TColumn alone;
    EXPECT_EQ(alone.GetNamePath(), "TColumn");
    EXPECT_EQ(alone.Index(), -1);

    // An item moves between collections.
    looseItem->SetCollection(grid->Columns());
    EXPECT_EQ(loose.Count(), 0);
    EXPECT_EQ(grid->Columns()->Count(), 3);
    // The item gets a new ID from the collection it joins, where 0 and 1 are already given out.
    EXPECT_EQ(looseItem->ID(), 2);
}

TEST(TCollection, ItemClassMustBeAnItemWithACollectionConstructor)
{
    // A class that is not a collection item is refused at construction. One that merely lacks the
    // right constructor is noticed later, when Add tries to create an item.
    EXPECT_THROW(TCollection{TComponent::ClassInfo()}, EInvalidCast);
    TCollection bare(TBareItem::ClassInfo());
    try {
        bare.Add();
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "Cannot create an item of class TBareItem");
    }
    EXPECT_EQ(bare.Count(), 0);

    // A collection can be made through its own class too, with the item class as the argument. The
    // pointer owns the result.
    std::unique_ptr<TObject> made(TCollection::ClassInfo().CreateWith<const TClassInfo&>(TColumn::ClassInfo()));
    ASSERT_TRUE(made);
    auto* collection = static_cast<TCollection*>(made.get());
    EXPECT_EQ(collection->Add()->ClassName(), "TColumn");
    EXPECT_EQ(FindClass(QStringLiteral("TOwnedCollection")), &TOwnedCollection::ClassInfo());
}

} // namespace
