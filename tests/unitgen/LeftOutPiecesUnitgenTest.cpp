// Replacing the attribute list of a class descriptor: the old list and its
// descriptors are freed, the collection hears of the change, and a list made
// for another class is refused.

#include "Exceptions.h"
#include "PzUnitMaker.h"
#include "Reflection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its own destruction, so that a test sees the old list freed.
class TWatchedAttributes : public TPzPOAttributes
{
public:
    // `destroyed` must outlive the list, which increments it in its destructor. The tests
    // therefore declare the counter ahead of the collection, so that it is destroyed after it.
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
    // Counts every notification, whether it concerns one item or the whole collection, and does
    // not pass it on to the base class.
    void Update(TCollectionItem*) override { ++Updates; }
};

TEST(LeftOutPiecesUnitgen, ANewAttributeListFreesTheOldOne)
{
    int destroyed = 0;
    TCountingClasses classes(nullptr);
    TPzPOClass* c = classes.Add();
    c->SetPOClassName(QStringLiteral("TCustomer"));

    // The list is built for `c` itself, because SetAttributeList refuses one whose class is
    // another.
    auto first = std::make_unique<TWatchedAttributes>(c, &destroyed);
    first->Add()->SetAttributeName(QStringLiteral("Code"));
    // The move below empties `first`, so the address is kept to show that the class adopts this
    // very list and does not copy it.
    TPzPOAttributes* firstList = first.get();
    // Set to zero after the preparation, so that adding and naming the class do not count as
    // replacements.
    classes.Updates = 0;
    c->SetAttributeList(std::move(first));
    EXPECT_EQ(c->AttributeList(), firstList);
    EXPECT_EQ(classes.Updates, 1);
    ASSERT_EQ(c->AttributeList()->Count(), 1);
    // The descriptor reaches its class through the new list.
    EXPECT_EQ(c->AttributeList()->Items(0)->AttributeList()->POClass(), c);
    // The list replaced here was the class's own plain one, which does not count its destruction;
    // the watched list is still alive.
    EXPECT_EQ(destroyed, 0);

    auto second = std::make_unique<TWatchedAttributes>(c, &destroyed);
    second->Add()->SetAttributeName(QStringLiteral("Name"));
    second->Add()->SetAttributeName(QStringLiteral("City"));
    c->SetAttributeList(std::move(second));
    EXPECT_EQ(destroyed, 1);  // the first list, with its descriptor
    // One notification for each replacement, not for each descriptor: the second list brings two
    // attributes and the count still goes only from 1 to 2.
    EXPECT_EQ(classes.Updates, 2);
    ASSERT_EQ(c->AttributeList()->Count(), 2);
    EXPECT_EQ(c->AttributeList()->Items(1)->AttributeName(), QStringLiteral("City"));

    // No list: an empty one, never a missing one the writers would read.
    c->SetAttributeList(nullptr);
    // The second watched list is gone too. The empty one that takes its place is not a watched
    // list, so its own replacement further down leaves the counter at 2.
    EXPECT_EQ(destroyed, 2);
    ASSERT_NE(c->AttributeList(), nullptr);
    EXPECT_EQ(c->AttributeList()->Count(), 0);
    EXPECT_EQ(c->AttributeList()->POClass(), c);

    // The destruction of the class frees the list it holds.
    c->SetAttributeList(std::make_unique<TWatchedAttributes>(c, &destroyed));
    // Only the watched list set just above can raise the counter from 2 to 3.
    delete c;
    EXPECT_EQ(destroyed, 3);
}

TEST(LeftOutPiecesUnitgen, AListMadeForAnotherClassIsRefusedAndTheOldOneKept)
{
    int destroyed = 0;
    TPzPOClasses classes(nullptr);
    TPzPOClass* customer = classes.Add();
    customer->SetPOClassName(QStringLiteral("TCustomer"));
    // Never filled: this class is only there to be the owner of the list that `customer` must
    // refuse.
    TPzPOClass* order = classes.Add();
    customer->AttributeList()->Add()->SetAttributeName(QStringLiteral("Code"));
    TPzPOAttributes* kept = customer->AttributeList();

    // The temporary unique_ptr owns the list during the call, so it has to be destroyed although
    // the setter throws.
    EXPECT_THROW(customer->SetAttributeList(std::make_unique<TWatchedAttributes>(order, &destroyed)), Exception);
    EXPECT_EQ(destroyed, 1);  // the refused list is not leaked
    // Same address and same content: the check must come before the old list is touched, or a
    // refusal would leave the class with an emptied or freed one.
    EXPECT_EQ(customer->AttributeList(), kept);
    ASSERT_EQ(customer->AttributeList()->Count(), 1);
    EXPECT_EQ(customer->AttributeList()->Items(0)->AttributeName(), QStringLiteral("Code"));
}

} // namespace

namespace {

// Name and type of each published property, in declaration order, as the
// tables of the class and attribute descriptors give them.
using TPropRow = std::pair<const char*, const char*>;

// Compares names and types by position, so a property moved within its table fails as surely as a
// missing one.
void ExpectPublished(const TClassInfo& info, const std::vector<TPropRow>& expected)
{
    const QList<const TPropInfo*> props = GetPropList(info);
    // Fatal, because the loop indexes `props` up to the expected size and would run past its end
    // if there were fewer properties.
    ASSERT_EQ(props.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(props[qsizetype(i)]->Name().toStdString(), expected[i].first);
        EXPECT_EQ(props[qsizetype(i)]->PropType().Name().toStdString(), expected[i].second) << expected[i].first;
        EXPECT_TRUE(props[qsizetype(i)]->IsWritable()) << expected[i].first;
    }
}

} // namespace

TEST(LeftOutPiecesUnitgen, DescriptorsPublishTheirPropertiesInDeclarationOrder)
{
    // A property added, removed, renamed or moved in the descriptor has to be changed here as
    // well. The types are the names given by the type information, such as "string" or "Boolean",
    // not those of C++.
    ExpectPublished(TPzPOAttribute::ClassInfo(),
                    {{"StorageName", "string"},           {"AttributeInherited", "Boolean"},
                     {"AttributeName", "string"},         {"AttributeDesc", "string"},
                     {"AttributeDesc2", "string"},        {"AttributePrecision", "Integer"},
                     {"AttributeReadOnly", "Boolean"},    {"AttributeRequired", "Boolean"},
                     {"AttributeUseNull", "Boolean"},     {"AttributeHelpContext", "Integer"},
                     {"AttributeGetOnly", "Boolean"},     {"AttributeHidden", "Boolean"},
                     {"AttributeSize", "Integer"},        {"AttributeType", "TPOAttributeType"},
                     {"AttributeMasterAttr", "string"},   {"AttributeMasterField", "string"},
                     {"AttributeContainer", "string"},    {"AttributeEditMask", "string"},
                     {"AttributeValidChars", "string"},   {"AttributeDisplaySize", "Integer"},
                     {"AttributeMinValue", "Double"},     {"AttributeMaxValue", "Double"},
                     {"AttributeDefValue", "string"},     {"AttributeEditCaption", "string"},
                     {"AttributeEditCaption2", "string"}, {"AttributeColumnTitle", "string"},
                     {"AttributeColumnTitle2", "string"}, {"AttributeTranslate", "TAttributeTranslate"},
                     {"AttributeDefaultTrx", "Boolean"},  {"AttributeTrxLang", "TAppLanguage"},
                     {"AttributeCharCase", "TPzCharCase"}, {"AttributeNoSerialize", "Boolean"},
                     {"ReferenceClass", "string"},        {"ReferenceContainer", "string"},
                     {"ReferenceReadOnly", "Boolean"},    {"AttributeIsPrimaryKey", "Boolean"},
                     {"AttributeIsDescription", "Boolean"}, {"AttributeForeignKeys", "string"},
                     {"AttributeJSONName", "string"}});
    // AttributeList is the one row whose type is a class. It must be writable like the others,
    // since the next test sets it by name.
    ExpectPublished(TPzPOClass::ClassInfo(),
                    {{"POClassName", "string"},
                     {"POClassDesc", "string"},
                     {"POClassDesc2", "string"},
                     {"HelpContext", "Integer"},
                     {"BaseClass", "string"},
                     {"ChildUnitPrefix", "string"},
                     {"StorageName", "string"},
                     {"AttributeList", "TPzPOAttributes"},
                     {"ChildUnitName", "string"},
                     {"isSystemClass", "Boolean"},
                     {"HasMultiLangAttr", "Boolean"},
                     {"HasDescriptionLocalized", "Boolean"},
                     {"ConstValues", "string"},
                     {"HelpContextDetailed", "Boolean"}});
}

TEST(LeftOutPiecesUnitgen, PropertiesByNameGoThroughTheAccessors)
{
    TCountingClasses classes(nullptr);
    TPzPOClass* c = classes.Add();
    SetStrProp(*c, QStringLiteral("POClassName"), QStringLiteral("TCustomer"));
    SetStrProp(*c, QStringLiteral("ChildUnitPrefix"), QStringLiteral("U"));
    // Read with their fallbacks.
    EXPECT_EQ(GetStrProp(*c, QStringLiteral("POClassDesc")), QStringLiteral("TCustomer"));
    // The derived unit name drops the leading T of the class name and puts the prefix in front:
    // "U" and "TCustomer" give "UCustomer".
    EXPECT_EQ(GetStrProp(*c, QStringLiteral("ChildUnitName")), QStringLiteral("UCustomer"));
    // The text is split at its line breaks, here bare line feeds, so three values give three
    // lines.
    SetStrProp(*c, QStringLiteral("ConstValues"), QStringLiteral("1|One\n2|Two\n3|Three"));
    EXPECT_EQ(c->ConstValueLines()->Count(), 3);

    TPzPOAttribute* a = c->AttributeList()->Add();
    a->SetAttributeName(QStringLiteral("Code"));
    a->SetStorageName(QStringLiteral("Code"));
    // The name write carries an equal storage name along.
    SetStrProp(*a, QStringLiteral("AttributeName"), QStringLiteral("Key"));
    EXPECT_EQ(a->StorageName(), QStringLiteral("Key"));
    SetEnumProp(*a, QStringLiteral("AttributeType"), QStringLiteral("atReference"));
    EXPECT_EQ(a->AttributeType(), TPOAttributeType::atReference);
    SetEnumProp(*a, QStringLiteral("AttributeTrxLang"), QStringLiteral("mlGerman"));
    EXPECT_EQ(a->AttributeTrxLang(), TAppLanguage::mlGerman);
    SetFloatProp(*a, QStringLiteral("AttributeMaxValue"), 99.5);
    // 99.5 has an exact binary form, so an exact comparison is enough.
    EXPECT_EQ(a->AttributeMaxValue(), 99.5);
    // A Boolean is written by its ordinal, 1 standing for true.
    SetOrdProp(*a, QStringLiteral("AttributeRequired"), 1);
    EXPECT_TRUE(a->AttributeRequired());
    a->SetAttributeEditCaption(QStringLiteral("Customer key"));
    // No column title was set, so reading it by name gives the edit caption, as the getter does.
    EXPECT_EQ(GetStrProp(*a, QStringLiteral("AttributeColumnTitle")), QStringLiteral("Customer key"));
    // An unknown enumeration name raises before anything is stored, so the type keeps the value
    // set earlier.
    EXPECT_THROW(SetEnumProp(*a, QStringLiteral("AttributeType"), QStringLiteral("atNothing")), EPropertyConvertError);
    EXPECT_EQ(a->AttributeType(), TPOAttributeType::atReference);

    // The list written by name: the class takes copies of its descriptors,
    // the caller keeps the list it gave, and the collection hears of it.
    EXPECT_EQ(GetObjectProp(*c, QStringLiteral("AttributeList")), c->AttributeList());
    TPzPOClass* other = classes.Add();
    other->AttributeList()->Add()->SetAttributeName(QStringLiteral("Name"));
    other->AttributeList()->Add()->SetAttributeName(QStringLiteral("City"));
    // Set to zero once `other` is complete, so that only the write by name is counted.
    classes.Updates = 0;
    SetObjectProp(*c, QStringLiteral("AttributeList"), other->AttributeList());
    EXPECT_EQ(classes.Updates, 1);
    ASSERT_EQ(c->AttributeList()->Count(), 2);
    // Unlike SetAttributeList, which takes over the list it is given, the write by name leaves two
    // separate lists. Both classes can then be freed without sharing a descriptor.
    EXPECT_NE(c->AttributeList(), other->AttributeList());
    EXPECT_EQ(c->AttributeList()->POClass(), c);
    EXPECT_EQ(c->AttributeList()->Items(1)->AttributeName(), QStringLiteral("City"));
    EXPECT_EQ(other->AttributeList()->Count(), 2);
    // Its own list again changes nothing; nil empties it.
    SetObjectProp(*c, QStringLiteral("AttributeList"), c->AttributeList());
    // Still 1 from the write before. Writing a list onto itself has to be recognised, because
    // emptying the target first would also empty the source.
    EXPECT_EQ(classes.Updates, 1);
    SetObjectProp(*c, QStringLiteral("AttributeList"), nullptr);
    // As with SetAttributeList, nil leaves an empty list in place, so readers need no null check.
    ASSERT_NE(c->AttributeList(), nullptr);
    EXPECT_EQ(c->AttributeList()->Count(), 0);
}
