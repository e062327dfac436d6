// Replacing the attribute list of a class descriptor: the old list and its
// descriptors are freed, the collection hears of the change, and a list made
// for another class is refused.

#include "Exceptions.h"
#include "PzUnitMaker.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its own destruction, so that a test sees the old list freed.
class TWatchedAttributes : public TPzPOAttributes
{
public:
    TWatchedAttributes(TPzPOClass* poClass, int* destroyed) : TPzPOAttributes(poClass), FDestroyed(destroyed) {}
    ~TWatchedAttributes() override { ++*FDestroyed; }

private:
    int* FDestroyed;
};

class TCountingClasses : public TPzPOClasses
{
public:
    using TPzPOClasses::TPzPOClasses;
    int Updates = 0;

protected:
    void Update(TCollectionItem*) override { ++Updates; }
};

TEST(LeftOutPiecesUnitgen, ANewAttributeListFreesTheOldOne)
{
    int destroyed = 0;
    TCountingClasses classes(nullptr);
    TPzPOClass* c = classes.Add();
    c->SetPOClassName(QStringLiteral("TCustomer"));

    auto first = std::make_unique<TWatchedAttributes>(c, &destroyed);
    first->Add()->SetAttributeName(QStringLiteral("Code"));
    TPzPOAttributes* firstList = first.get();
    classes.Updates = 0;
    c->SetAttributeList(std::move(first));
    EXPECT_EQ(c->AttributeList(), firstList);
    EXPECT_EQ(classes.Updates, 1);
    ASSERT_EQ(c->AttributeList()->Count(), 1);
    // The descriptor reaches its class through the new list.
    EXPECT_EQ(c->AttributeList()->Items(0)->AttributeList()->POClass(), c);
    EXPECT_EQ(destroyed, 0);

    auto second = std::make_unique<TWatchedAttributes>(c, &destroyed);
    second->Add()->SetAttributeName(QStringLiteral("Name"));
    second->Add()->SetAttributeName(QStringLiteral("City"));
    c->SetAttributeList(std::move(second));
    EXPECT_EQ(destroyed, 1);  // the first list, with its descriptor
    EXPECT_EQ(classes.Updates, 2);
    ASSERT_EQ(c->AttributeList()->Count(), 2);
    EXPECT_EQ(c->AttributeList()->Items(1)->AttributeName(), QStringLiteral("City"));

    // No list: an empty one, never a missing one the writers would read.
    c->SetAttributeList(nullptr);
    EXPECT_EQ(destroyed, 2);
    ASSERT_NE(c->AttributeList(), nullptr);
    EXPECT_EQ(c->AttributeList()->Count(), 0);
    EXPECT_EQ(c->AttributeList()->POClass(), c);

    // The destruction of the class frees the list it holds.
    c->SetAttributeList(std::make_unique<TWatchedAttributes>(c, &destroyed));
    delete c;
    EXPECT_EQ(destroyed, 3);
}

TEST(LeftOutPiecesUnitgen, AListMadeForAnotherClassIsRefusedAndTheOldOneKept)
{
    int destroyed = 0;
    TPzPOClasses classes(nullptr);
    TPzPOClass* customer = classes.Add();
    customer->SetPOClassName(QStringLiteral("TCustomer"));
    TPzPOClass* order = classes.Add();
    customer->AttributeList()->Add()->SetAttributeName(QStringLiteral("Code"));
    TPzPOAttributes* kept = customer->AttributeList();

    EXPECT_THROW(customer->SetAttributeList(std::make_unique<TWatchedAttributes>(order, &destroyed)), Exception);
    EXPECT_EQ(destroyed, 1);  // the refused list is not leaked
    EXPECT_EQ(customer->AttributeList(), kept);
    ASSERT_EQ(customer->AttributeList()->Count(), 1);
    EXPECT_EQ(customer->AttributeList()->Items(0)->AttributeName(), QStringLiteral("Code"));
}

} // namespace
