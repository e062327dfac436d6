/*
 * Checks the class and attribute descriptors of the unit maker and the pieces of Pascal text
 * derived from them, without writing a unit. Apart from the notification test, which uses a bare
 * attribute list, the tests start from a fixture whose maker holds one class, TCustomer based on
 * TPzPersaObject. They fill descriptors through the setters, then compare what the getters,
 * lookups and text functions return. Generated text is compared exactly, spacing and line ends
 * included. Many tests change the same descriptor step by step, so the order of their statements
 * matters.
 */
#include "PzUnitMakerMethods.h"
#include "UnitgenTestSupport.h"

#include <gtest/gtest.h>

using namespace unitgen_test;
using T = TPOAttributeType;

namespace {

class TCountingAttributes : public TPzPOAttributes
{
public:
    using TPzPOAttributes::TPzPOAttributes;
    int Updates = 0;

protected:
    // Counts each notification and does not call the base class, so the count depends only on what
    // the setters report.
    void Update(TCollectionItem*) override { ++Updates; }
};

struct TClassFixture
{
    // Must stay ahead of `Class`: members are initialised in declaration order, and the
    // initialiser of `Class` already calls the maker.
    TPzUnitMaker Maker{nullptr, false};
    TPzPOClass* Class = Maker.Classes()->Add();
    TClassFixture()
    {
        Class->SetPOClassName(QStringLiteral("TCustomer"));
        Class->SetBaseClass(QStringLiteral("TPzPersaObject"));
    }
    // Returns the new descriptor, so that a test can chain one more setter to it. Without a
    // storage name a null string is passed on.
    TPzPOAttribute* Add(const QString& name, TPOAttributeType type, const QString& storage = QString())
    {
        return AddAttribute(*Class, name, type, storage);
    }
};

} // namespace

TEST(PzUnitMakerDescriptors, WritesNotifyOnlyOnChange)
{
    // Made without a class, which shows that the setters notify their list even when there is no
    // class behind it.
    TCountingAttributes list(nullptr);
    TPzPOAttribute* a = list.Add();
    // Set to zero so that the notification for adding the item is left out.
    list.Updates = 0;
    a->SetAttributeDesc(QStringLiteral("A"));
    a->SetAttributeDesc(QStringLiteral("A"));
    a->SetAttributeSize(3);
    a->SetAttributeSize(3);
    a->SetAttributeMinValue(1.5);
    a->SetAttributeMinValue(1.5);
    // Three properties, each written twice with the same value: only the first write of each
    // counts.
    EXPECT_EQ(list.Updates, 3);
    a->SetAttributeMinValue(std::nan(""));
    a->SetAttributeMinValue(std::nan(""));
    // NaN compares unequal even to itself, so both writes count as changes and the total goes from
    // 3 to 5.
    EXPECT_EQ(list.Updates, 5);
    a->SetAttributeName(QStringLiteral("Code"));
    a->SetAttributeName(QStringLiteral("Code"));
    EXPECT_EQ(list.Updates, 6);
    a->SetAttributeCharCase(TPzCharCase::ccUpperCase);
    // The character case is written without a notification, so the count stays at the 6 reached by
    // the rename.
    EXPECT_EQ(list.Updates, 6);
}

TEST(PzUnitMakerDescriptors, RenameCarriesAnEqualStorageName)
{
    TClassFixture f;
    // The comparison is exact. "Code" stored as "Code" follows the rename to "Key", while "Code2"
    // stored as "CODE2" differs in case and keeps its storage name.
    TPzPOAttribute* same = f.Add(QStringLiteral("Code"), T::atString, QStringLiteral("Code"));
    TPzPOAttribute* upper = f.Add(QStringLiteral("Code2"), T::atString, QStringLiteral("CODE2"));
    same->SetAttributeName(QStringLiteral("Key"));
    upper->SetAttributeName(QStringLiteral("Key2"));
    EXPECT_EQ(same->StorageName(), QStringLiteral("Key"));
    EXPECT_EQ(upper->StorageName(), QStringLiteral("CODE2"));
}

TEST(PzUnitMakerDescriptors, CaptionFallbacksAndAssign)
{
    TClassFixture f;
    TPzPOAttribute* a = f.Add(QStringLiteral("Code"), T::atString);
    a->SetAttributeEditCaption(QStringLiteral("Edit"));
    a->SetAttributeDesc2(QStringLiteral("Second"));
    // Neither title was set: the first falls back on the edit caption, the second on the second
    // description.
    EXPECT_EQ(a->AttributeColumnTitle(), QStringLiteral("Edit"));
    EXPECT_EQ(a->AttributeColumnTitle2(), QStringLiteral("Second"));
    // A text that comes only from a fallback does not count as available, although the getter
    // returns one.
    EXPECT_FALSE(a->isDescAvailable(TDescPropertyType::dpColumnTitle));
    EXPECT_FALSE(a->isDescAvailable(TDescPropertyType::dpDisplayLabel));
    // Added with no name and no type, so whatever is found on it afterwards came through Assign.
    TPzPOAttribute* copy = f.Add(QString(), T::atUnknown);
    copy->Assign(a);
    EXPECT_EQ(copy->AttributeName(), QStringLiteral("Code"));
    // Assign stores what the getters return, so a fallback in the source becomes a value of the
    // copy's own. The column title "Edit", not available on `a`, is available here.
    EXPECT_TRUE(copy->isDescAvailable(TDescPropertyType::dpColumnTitle));
    EXPECT_EQ(copy->AttributeEditCaption2(), QStringLiteral("Second"));
    // The first description has no fallback, so the copy has nothing to take over.
    EXPECT_TRUE(copy->AttributeDesc().isEmpty());
}

TEST(PzUnitMakerDescriptors, ClassDescriptorReaders)
{
    TClassFixture f;
    TPzPOClass& c = *f.Class;
    // The description falls back on the class name; the second description has no such fallback
    // and stays empty.
    EXPECT_EQ(c.POClassDesc(), QStringLiteral("TCustomer"));
    EXPECT_TRUE(c.POClassDesc2().isEmpty());
    c.SetChildUnitPrefix(QStringLiteral("U"));
    EXPECT_EQ(c.ChildUnitName(), QStringLiteral("UCustomer"));
    c.SetChildUnitName(QStringLiteral("Own"));
    // A unit name set explicitly takes precedence over the one derived from prefix and class name.
    EXPECT_EQ(c.ChildUnitName(), QStringLiteral("Own"));
    TPzPOClass* t = f.Maker.Classes()->Add();
    t->SetPOClassName(QStringLiteral("T"));
    t->SetChildUnitPrefix(QStringLiteral("U"));
    // Nothing is left of "T" once its leading letter is dropped, so the result is empty and not
    // the bare prefix "U".
    EXPECT_TRUE(t->ChildUnitName().isEmpty());

    c.SetConstValues(QStringLiteral("A|One\nB|Two\r\nC|Three"));
    EXPECT_EQ(c.ConstValueLines()->Count(), 3);
    // Mixed line breaks are accepted on input; on reading, each line ends with CR LF, the last one
    // included.
    EXPECT_EQ(c.ConstValues(), QStringLiteral("A|One\r\nB|Two\r\nC|Three\r\n"));

    c.SetStorageName(QStringLiteral("CUST"));
    f.Add(QStringLiteral("Code"), T::atString, QStringLiteral("CODE"))->SetAttributeSize(10);
    TPzPOClass* copy = f.Maker.Classes()->Add();
    copy->Assign(&c);
    EXPECT_EQ(copy->POClassDesc(), QStringLiteral("TCustomer"));
    EXPECT_EQ(copy->ChildUnitName(), QStringLiteral("Own"));
    // Assign on a class copies its attribute list too, sizes and storage names included, as the
    // checks below show.
    ASSERT_EQ(copy->AttributeList()->Count(), 1);
    EXPECT_EQ(copy->AttributeList()->Items(0)->AttributeSize(), 10);
    EXPECT_EQ(copy->AttributeList()->Items(0)->GetOwnerClassName(), QStringLiteral("TCustomer"));
    EXPECT_EQ(copy->DisplayName(), QStringLiteral("TCustomer - TPzPersaObject - CUST"));
    EXPECT_EQ(copy->AttributeList()->Items(0)->DisplayName(), QStringLiteral("Code: String(10) stored 'CODE';"));
    int index = -1;
    EXPECT_TRUE(f.Maker.Classes()->GetPOClassPos(QStringLiteral("TCustomer"), index));
    // The maker now holds two classes named TCustomer, the original at 0 and the copy at 2, and
    // the lookup returns the first. The comparison is case-sensitive, so "TCUSTOMER" finds
    // neither.
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(f.Maker.Classes()->GetPOClassPos(QStringLiteral("TCUSTOMER"), index));
}

TEST(PzUnitMakerDescriptors, StorageNameLookups)
{
    TClassFixture f;
    // Two attributes share the storage name ID on purpose: the lookup must return the width of the
    // first, 36, and not the 10 of the second.
    f.Add(QStringLiteral("A"), T::atString, QStringLiteral("ID"))->SetAttributeDisplaySize(36);
    f.Add(QStringLiteral("B"), T::atString, QStringLiteral("ID"))->SetAttributeDisplaySize(10);
    const TPzPOAttributes& list = *f.Class->AttributeList();
    int size = 0;
    EXPECT_TRUE(list.GetPODisplaySize(QStringLiteral("ID"), size));
    EXPECT_EQ(size, 36);
    EXPECT_FALSE(list.GetPODisplaySize(QStringLiteral("id"), size));
    // A failed size lookup overwrites its output with -1, so the 36 found before does not survive.
    EXPECT_EQ(size, -1);
    EXPECT_FALSE(list.GetPOSize(QStringLiteral("NONE"), size));
    EXPECT_EQ(size, -1);
    // The position lookup behaves differently: when it finds nothing it leaves the caller's value
    // alone, so 7 must still be there.
    int index = 7;
    EXPECT_FALSE(list.GetPOAttributePos(QStringLiteral("NONE"), index));
    EXPECT_EQ(index, 7);
}

TEST(PzUnitMakerDescriptors, MetadataLines)
{
    TClassFixture f;
    struct TLine
    {
        const char* name;
        // Receives a new attribute named Code whose type is atUnknown, and sets only what the row
        // is about.
        std::function<void(TPzPOAttribute&)> fill;
        // Goes in after the leading T of a referenced class: "XY" turns TCustomer into
        // TXYCustomer. The library's base class is recognised whatever its case and keeps its
        // name.
        QString prefix;
        // Empty where no line is expected, as for an inherited attribute.
        QString line;
    };
    // Each row shows one rule of the line's form. A size is printed for String and Float but left
    // out for Integer, and an attribute whose type was never set is written as Unknown.
    const QList<TLine> cases = {
        {"string with size, storage, required",
         [](TPzPOAttribute& a) {
             a.SetAttributeType(T::atString);
             a.SetAttributeSize(10);
             a.SetStorageName(QStringLiteral("CODE"));
             a.SetAttributeRequired(true);
         },
         QString(), QStringLiteral("Code: String(10) stored 'CODE' required;")},
        {"integer without size", [](TPzPOAttribute& a) { a.SetAttributeType(T::atInteger); a.SetAttributeSize(4); }, QString(),
         QStringLiteral("Code: Integer;")},
        {"float with size", [](TPzPOAttribute& a) { a.SetAttributeType(T::atFloat); a.SetAttributeSize(4); }, QString(),
         QStringLiteral("Code: Float(4);")},
        {"reference with child prefix",
         [](TPzPOAttribute& a) { a.SetAttributeType(T::atReference); a.SetReferenceClass(QStringLiteral("TCustomer")); },
         QStringLiteral("XY"), QStringLiteral("Code: Reference(TXYCustomer);")},
        {"reference to the library's base",
         [](TPzPOAttribute& a) { a.SetAttributeType(T::atReference); a.SetReferenceClass(QStringLiteral("tpzpersaobject")); },
         QStringLiteral("XY"), QStringLiteral("Code: Reference(tpzpersaobject);")},
        {"virtual references container",
         [](TPzPOAttribute& a) {
             a.SetAttributeType(T::atReferences);
             // Get-only makes the container virtual: the line then names the container and two
             // fields made from the master field, so DOCS and OWNER give
             // 'DOCS;OWNERCLASS;OWNERID'. The storage name set below must not appear.
             a.SetAttributeGetOnly(true);
             a.SetStorageName(QStringLiteral("IGNORED"));
             a.SetAttributeContainer(QStringLiteral("DOCS"));
             a.SetAttributeMasterField(QStringLiteral("OWNER"));
         },
         QString(), QStringLiteral("Code: References virtual 'DOCS;OWNERCLASS;OWNERID';")},
        {"every option",
         [](TPzPOAttribute& a) {
             a.SetAttributeType(T::atString);
             a.SetAttributeEditMask(QStringLiteral("!9"));
             a.SetAttributeValidChars(QStringLiteral("0..9"));
             a.SetAttributeDisplaySize(5);
             // The default is the one value written in double quotes; the mask, the valid
             // characters and the foreign keys get single ones.
             a.SetAttributeDefValue(QStringLiteral("1"));
             a.SetAttributeRequired(true);
             a.SetAttributeUseNull(true);
             // atMasterField is what produces "localized". The next row, with atTranslateField,
             // gets no such word.
             a.SetAttributeTranslate(TAttributeTranslate::atMasterField);
             a.SetAttributeIsPrimaryKey(true);
             a.SetAttributeIsDescription(true);
             a.SetAttributeForeignKeys(QStringLiteral("A;B"));
         },
         QString(),
         QStringLiteral("Code: String mask '!9' valid '0..9' width 5 default \"1\" required usenull localized primarykey "
                        "description foreignkeyfields 'A;B';")},
        {"translation attribute", [](TPzPOAttribute& a) { a.SetAttributeType(T::atString); a.SetAttributeTranslate(TAttributeTranslate::atTranslateField); },
         QString(), QStringLiteral("Code: String;")},
        {"kind never set", [](TPzPOAttribute&) {}, QString(), QStringLiteral("Code: Unknown;")},
        {"inherited", [](TPzPOAttribute& a) { a.SetAttributeInherited(true); }, QString(), QString()},
    };
    for (const TLine& c : cases) {
        SCOPED_TRACE(c.name);
        TPzPOAttribute* a = f.Add(QStringLiteral("Code"), T::atUnknown);
        c.fill(*a);
        EXPECT_EQ(GetMetadataLine(*a, c.prefix), c.line);
        // Leaves the list empty for the next row, which adds a Code of its own; `a` must not be
        // used after this.
        f.Class->AttributeList()->Clear();
    }
}

TEST(PzUnitMakerDescriptors, AttributeMembers)
{
    TClassFixture f;
    TPzPOAttribute* name = f.Add(QStringLiteral("Name"), T::atString);
    // The type of the field depends on the base class: TPzPersaObject and TFWPersaObject give
    // TPzPersaString, while TPersaObject gives TPersaString, as the two changes of base below
    // show.
    EXPECT_EQ(name->GetFieldDeclaration(), QStringLiteral("_Name: TPzPersaString;"));
    // The second argument chooses the form: false gives the declaration inside the class, true the
    // whole implementation, qualified with the class name.
    EXPECT_EQ(name->GetMethod(TAttributeMethod::amReadMethod, false), QStringLiteral("function GetName: string; virtual;"));
    EXPECT_EQ(name->GetMethod(TAttributeMethod::amWriteMethod, false),
              QStringLiteral("procedure SetName(const Value: string); virtual;"));
    EXPECT_EQ(name->GetPropertyDeclaration(), QStringLiteral("property Name: string read GetName write SetName;"));
    EXPECT_EQ(name->GetMethod(TAttributeMethod::amReadMethod, true),
              QStringLiteral("function TCustomer.GetName: string;\r\nbegin\r\n  Result := _Name.Value;\r\nend;"));
    // Add methods belong to containers, so a plain string attribute yields an empty text and not
    // an error.
    EXPECT_TRUE(name->GetMethod(TAttributeMethod::amAddMethod, false).isEmpty());
    // Get-only removes the setter and the write clause of the property together; one without the
    // other would not compile.
    name->SetAttributeGetOnly(true);
    EXPECT_TRUE(name->GetMethod(TAttributeMethod::amWriteMethod, false).isEmpty());
    EXPECT_EQ(name->GetPropertyDeclaration(), QStringLiteral("property Name: string read GetName;"));
    f.Class->SetBaseClass(QStringLiteral("TPersaObject"));
    EXPECT_EQ(name->GetFieldDeclaration(), QStringLiteral("_Name: TPersaString;"));
    f.Class->SetBaseClass(QStringLiteral("TFWPersaObject"));
    EXPECT_EQ(name->GetFieldDeclaration(), QStringLiteral("_Name: TPzPersaString;"));

    TPzPOAttribute* items = f.Add(QStringLiteral("Items"), T::atParts);
    items->SetReferenceClass(QStringLiteral("TItem"));
    // The parameter carries the attribute's own name here, while RemoveItems calls its parameter
    // Value.
    EXPECT_EQ(items->GetMethod(TAttributeMethod::amIndexOfMethod, false), QStringLiteral("function IndexOfItems(Items: TItem): Integer;"));
    EXPECT_EQ(items->GetMethod(TAttributeMethod::amRemoveMethod, false),
              QStringLiteral("function RemoveItems(Value : TItem): Integer; virtual;"));
    EXPECT_EQ(items->GetIndexedPropertyDeclaration(),
              QStringLiteral("property Items [Index: Integer]: TItem read GetItems write SetItems;"));
    EXPECT_EQ(items->GetCountPropertyDeclaration(), QStringLiteral("property ItemsCount: Integer read GetItemsCount;"));

    TPzPOAttribute* inherited = f.Add(QStringLiteral("Notes"), T::atMemo);
    // An inherited attribute is already declared by an ancestor, so neither a field nor a getter
    // may be generated for it again.
    inherited->SetAttributeInherited(true);
    EXPECT_TRUE(inherited->GetFieldDeclaration().isEmpty());
    EXPECT_TRUE(inherited->GetMethod(TAttributeMethod::amReadMethod, false).isEmpty());
}

TEST(PzUnitMakerDescriptors, SerialiserAttributes)
{
    TClassFixture f;
    TPzPOAttribute* ref = f.Add(QStringLiteral("Owner"), T::atReference);
    ref->SetReferenceClass(QStringLiteral("TOwner"));
    // With no JSON name set, the attribute's name is used as it stands; once set, the JSON name
    // replaces it in both forms.
    EXPECT_EQ(ref->GetNeonFieldAttribute(), QStringLiteral("[NeonInclude, NeonProperty('Owner')]"));
    ref->SetAttributeJSONName(QStringLiteral("owner"));
    EXPECT_EQ(ref->GetNeonFieldAttribute(), QStringLiteral("[NeonInclude, NeonProperty('owner')]"));
    // The given condition becomes the argument of NeonInclude. With an empty one the parentheses
    // disappear, as the last check of this test shows.
    EXPECT_EQ(ref->GetNeonPropertyAttribute(QStringLiteral("IncludeIf.NotEmpty")),
              QStringLiteral("[NeonInclude(IncludeIf.NotEmpty), NeonProperty('owner')]"));
    ref->SetAttributeNoSerialize(true);
    // Excluding the attribute from serialisation takes precedence over the JSON name that is still
    // set.
    EXPECT_TRUE(ref->GetNeonFieldAttribute().isEmpty());
    TPzPOAttribute* plain = f.Add(QStringLiteral("Qty"), T::atFloat);
    // The property form names the property only when it has a JSON name, so this one gets the bare
    // include.
    EXPECT_EQ(plain->GetNeonPropertyAttribute(QString()), QStringLiteral("[NeonInclude]"));
}

TEST(PzUnitMakerDescriptors, ClassMethodConditions)
{
    TClassFixture f;
    TPzPOAttribute* id = f.Add(QStringLiteral("Id"), T::atString, QStringLiteral("ID"));
    id->SetAttributeInherited(true);
    // A display width of 32 on the inherited Id needs no method and gives an empty text; 36 gives
    // an override returning that number.
    const struct
    {
        int displaySize;
        QString body;
    } sizes[] = {{32, QString()}, {36, QStringLiteral("class function TCustomer.GetIDSize : integer;\r\nbegin\r\n  Result := 36;\r\nend;")}};
    for (const auto& s : sizes) {
        id->SetAttributeDisplaySize(s.displaySize);
        EXPECT_EQ(GetClassMethod(TPOClassMethod::GetIDSize, *f.Class, true), s.body) << s.displaySize;
    }
    // Larger than 16 bits can hold, so the number must come out whole. The help context 5 of the
    // attribute Code does not appear in the expected body.
    f.Class->SetHelpContext(70000);
    f.Add(QStringLiteral("Code"), T::atString)->SetAttributeHelpContext(5);
    EXPECT_EQ(GetClassMethod(TPOClassMethod::GetPropHelpContext, *f.Class, true),
              QStringLiteral("class function TCustomer.GetPropHelpContext(const PropertyName : string) : integer;\r\n"
                             "begin\r\n  Result := 70000;\r\nend;"));
    EXPECT_TRUE(GetClassMethod(TPOClassMethod::Retrieve, *f.Class, false).isEmpty());
    EXPECT_TRUE(GetClassMethod(TPOClassMethod::CheckValues, *f.Class, false).startsWith(QStringLiteral("procedure CheckValues(")));
    // The same call gave a declaration just above; changing only the base class to TFWPersaObject
    // is enough to leave CheckValues out.
    f.Class->SetBaseClass(QStringLiteral("TFWPersaObject"));
    EXPECT_TRUE(GetClassMethod(TPOClassMethod::CheckValues, *f.Class, false).isEmpty());
    // No attribute here has a caption of its own, so the override only hands the question on to
    // the inherited method.
    EXPECT_EQ(GetClassMethod(TPOClassMethod::GetEditCaption, *f.Class, true),
              QStringLiteral("class function TCustomer.GetEditCaption(const PropertyName: string): string;\r\n"
                             "begin\r\n  Result := inherited GetEditCaption(PropertyName);\r\n;\r\nend;"));
}
