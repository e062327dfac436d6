/*
 * Exercises the code-model attribute through its one-line text form and its setters, using
 * GoogleTest. A fixture keeps one metadata info named TOrder, and most tests add attributes to it,
 * read a line such as "Code: String(10);" into them and compare names, types, storage rules and
 * the linked metadata. Reading, writing back and reading again must end in the same metadata, so
 * line text and metadata are checked against each other. Later tests follow the shared lifetime of
 * an attribute and its metadata item, then the class members that an attribute finds by name.
 * Startup has to run before a line is read, and shutdown after the last info is gone.
 */
#include "PersaCode.h"
#include "PersaCodeMetadataText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh fixture object, while startup and shutdown run once around the whole
// suite. FInfo is freed with the fixture object, so no info outlives TearDownTestSuite.
class PersaCodeAttribute : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PersaCodeStartup(); }
    static void TearDownTestSuite() { PersaCodeShutdown(); }

    void SetUp() override { NewInfo(); }

    // Replaces the info and so drops the attributes read so far. Table tests call it for each row,
    // so that names, default container and metadata of one row can't leak into the next. Attribute
    // pointers from the earlier info must not be used after the call.
    void NewInfo()
    {
        FInfo.reset(TPersaCodeObject::Create<TPersaCodeMetadataInfo>());
        FInfo->SetName(QStringLiteral("TOrder"));
    }

    // A new attribute of the info read from `line`; the error message, empty
    // when it reads.
    QString ReadLine(const QString& line, TPersaCodeAttribute*& attribute)
    {
        // The attribute is added before the line is read, so a line that fails still leaves it in
        // FInfo and the caller still gets the pointer. Tests that count attributes must allow for
        // this.
        attribute = FInfo->AddAttribute();
        try {
            attribute->SetAsString(line);
        } catch (const EPersaCodeError& e) {
            // Written only on failure; after a line that reads, FErrorPos keeps its earlier value.
            // Other exception types are not caught here and fail the test by themselves.
            FErrorPos = e.Position();
            return e.Message();
        }
        return QString();
    }

    std::unique_ptr<TPersaCodeMetadataInfo> FInfo;
    TPersaTextPos FErrorPos;
};

} // namespace

TEST_F(PersaCodeAttribute, SingularAndDerivedNames)
{
    // The ending decides the singular: "ies" becomes "y" (Categories, but also Series to Sery and
    // Ties to Ty), "es" goes after x, ch, sh and ss (Boxes, Matches, Wishes, Addresses), otherwise
    // a single "s" goes. Bathes therefore loses just the "s". The rule is purely textual and
    // case-sensitive: STATUS stays whole, Gas becomes Ga, and a lone "s" gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"Categories", "Category"}, {"Series", "Sery"},   {"Keys", "Key"},         {"Boxes", "Box"},
        {"Matches", "Match"},       {"Bathes", "Bathe"},  {"Addresses", "Address"}, {"Items", "Item"},
        {"Data", "Data"},           {"STATUS", "STATUS"}, {"Toys", "Toy"},          {"Wishes", "Wish"},
        {"Ties", "Ty"},            {"s", ""},            {"Gas", "Ga"},
    };
    TPersaCodeAttribute* attribute = FInfo->AddAttribute();
    for (const auto& [name, singular] : cases) {
        attribute->SetName(QString::fromLatin1(name));
        EXPECT_EQ(attribute->SingularName(), QString::fromLatin1(singular)) << name;
    }

    // From here one name feeds the derived member names: the field takes a leading underscore, the
    // value property takes the name as it is, and the count property is built on the singular.
    attribute->SetName(QStringLiteral("Categories"));
    EXPECT_EQ(attribute->FieldName(), QStringLiteral("_Categories"));
    EXPECT_EQ(attribute->ValuePropName(), QStringLiteral("Categories"));
    EXPECT_EQ(attribute->CountPropName(), QStringLiteral("CategoryCount"));
    using M = TPersaCodeContainerMethodType;
    // Clear acts on the whole container and so takes the plural name; the other five act on one
    // item and take the singular.
    const std::pair<M, const char*> methods[] = {
        {M::mtAdd, "AddCategory"},         {M::mtClear, "ClearCategories"},   {M::mtDelete, "DeleteCategory"},
        {M::mtIndexOf, "IndexOfCategory"}, {M::mtInsert, "InsertCategory"}, {M::mtRemove, "RemoveCategory"},
    };
    for (const auto& [type, name] : methods)
        EXPECT_EQ(attribute->GetMethodName(type), QString::fromLatin1(name));

    // An explicit singular name wins until cleared.
    attribute->SetSingularName(QStringLiteral("Cat"));
    EXPECT_EQ(attribute->CountPropName(), QStringLiteral("CatCount"));
    // Clear is built from the attribute name, not from the singular, so the explicit "Cat" must
    // leave it alone.
    EXPECT_EQ(attribute->GetMethodName(M::mtClear), QStringLiteral("ClearCategories"));
    attribute->SetSingularName(QString());
    EXPECT_EQ(attribute->SingularName(), QStringLiteral("Category"));
}

TEST_F(PersaCodeAttribute, LinesReadAndWriteBack)
{
    // `line` is what is read and `written` the normal form expected back. The two differ where the
    // writer reorders options, changes quotes or leaves something out.
    struct Case {
        const char16_t* line;
        const char16_t* written;
    };
    // The normal form has a fixed option order, for example primarykey before required, whatever
    // order was read. Double quotes come back as single quotes, with inner single quotes doubled.
    // Option words are matched without regard to case, and a format in parentheses after DateTime
    // returns as a mask. Index names are trimmed, but the trailing blank of a mask is kept. An
    // empty default text is dropped, while an empty external name stays, since the word itself
    // selects the storage kind.
    const Case cases[] = {
        {u"Code: String(10) stored 'CODE' required;", u"Code: String(10) stored 'CODE' required;"},
        {u"Code: String(10) stored 'CODE' valid 'A..Z' width 10 required primarykey;",
         u"Code: String(10) stored 'CODE' valid 'A..Z' width 10 primarykey required;"},
        {u"Discount: Float stored 'DISCOUNT' default \"0\";", u"Discount: Float stored 'DISCOUNT' default '0';"},
        // Quotes inside values are doubled, so they read back.
        {u"Name: String(40) default 'O''Brien' mask '>L<ll' label 'It''s';",
         u"Name: String(40) default 'O''Brien' mask '>L<ll' label 'It''s';"},
        {u"Say: String default \"say \"\"hi\"\" it's\";", u"Say: String default 'say \"hi\" it''s';"},
        {u"Born: DateTime stored 'BORN' mask '!99/99/9999;1; ' usenull;",
         u"Born: DateTime stored 'BORN' mask '!99/99/9999;1; ' usenull;"},
        {u"When: DateTime('dd/mm/yyyy');", u"When: DateTime mask 'dd/mm/yyyy';"},
        {u"Note: Memo(200) LOCALIZED Description;", u"Note: Memo(200) description localized;"},
        {u"Pic: Graphic;", u"Pic: Graphic;"},
        {u"Ix: Integer index ' IX_A ' unique;", u"Ix: Integer index 'IX_A' unique;"},
        {u"Ix: Integer index;", u"Ix: Integer index;"},
        {u"Flag: Boolean usenull required;", u"Flag: Boolean required;"},
        {u"Color: Enum(TColor) default 'clRed';", u"Color: Enum(TColor) default 'clRed';"},
        {u"Kind: Enum;", u"Kind: Enum;"},
        // The options after the complex types are kept.
        {u"Customer: Reference(TSlCustomer) stored 'CUSTOMER' required;",
         u"Customer: Reference(TSlCustomer) stored 'CUSTOMER' required;"},
        {u"Country: Reference(TSlCountry) stored 'COUNTRY' width 3 foreignkeyfields 'COUNTRY_ID';",
         u"Country: Reference(TSlCountry) stored 'COUNTRY' foreignkeyfields 'COUNTRY_ID' width 3;"},
        {u"Owner: Part(TAddr) stored 'ADDR' external 'EXT' description;",
         u"Owner: Part(TAddr) stored 'ADDR' external 'EXT' description;"},
        {u"Boss: Reference(TPerson) external 'P''S';", u"Boss: Reference(TPerson) external 'P''S';"},
        // The name of the earlier storage kind is written before the later kind.
        {u"Ref: Reference(TC) foreignkeyfields 'F' external 'E';", u"Ref: Reference(TC) foreignkeyfields 'F' external 'E';"},
        {u"Ref: Reference(TC) external 'E' foreignkeyfields 'F';", u"Ref: Reference(TC) external 'E' foreignkeyfields 'F';"},
        {u"Invoices: References(TSlOrder) virtual 'ORDERS;INVOICEDCLASS;INVOICEDID';",
         u"Invoices: References(TSlOrder) virtual 'ORDERS;INVOICEDCLASS;INVOICEDID';"},
        {u"Lines: Parts(TLine) required virtual 'V' default;", u"Lines: Parts(TLine) virtual 'V' required default;"},
        {u"Tags: References(TTag) external '' default 'x';", u"Tags: References(TTag) external '' default 'x';"},
        // "default" alone is the default container, also for a plain attribute.
        {u"Main: Integer default;", u"Main: Integer default;"},
        {u"Text: String stored 'T' default '' ;", u"Text: String stored 'T';"},
    };
    // Each row makes a full round trip. ASSERT is used for the reads because the steps after them
    // would compare a half-filled attribute.
    for (const Case& c : cases) {
        NewInfo();
        TPersaCodeAttribute* attribute = nullptr;
        const QString line = QString::fromUtf16(c.line);
        ASSERT_EQ(ReadLine(line, attribute), QString()) << line.toStdString();
        const QString written = attribute->AsString();
        EXPECT_EQ(written, QString::fromUtf16(c.written)) << line.toStdString();
        // The metadata is kept as text because the next NewInfo replaces the info it comes from.
        // Taking the text of the whole class, not just of the attribute, also covers the default
        // container name.
        const QString first = PersaCodeClassMetadataText(*FInfo->Metadata());

        // Read again: the same metadata.
        NewInfo();
        TPersaCodeAttribute* again = nullptr;
        ASSERT_EQ(ReadLine(written, again), QString()) << written.toStdString();
        EXPECT_EQ(PersaCodeClassMetadataText(*FInfo->Metadata()), first) << written.toStdString();
        // The normal form must be stable: writing what was read from it gives the same line, so
        // repeated load and save don't keep changing the text.
        EXPECT_EQ(again->AsString(), written);
    }
}

// One line with many options is checked at both ends, on the attribute's own accessors and on the
// metadata object behind it, so that neither can drift from the other.
TEST_F(PersaCodeAttribute, LineReadSetsMetadata)
{
    TPersaCodeAttribute* a = nullptr;
    ASSERT_EQ(ReadLine(QStringLiteral("Lines: Parts(TLine) stored 'LN' required default label 'Righe' width 20;"), a),
              QString());
    TPersaAttributeMetadata* m = a->Metadata();
    EXPECT_EQ(a->Name(), QStringLiteral("Lines"));
    EXPECT_EQ(m->Name(), QStringLiteral("Lines"));
    EXPECT_EQ(a->AttributeType(), TPersaAttributeType::atParts);
    EXPECT_EQ(a->ObjectClassName(), QStringLiteral("TLine"));
    EXPECT_EQ(m->StorageName(), QStringLiteral("LN"));
    EXPECT_EQ(a->StorageName(), QStringLiteral("LN"));
    EXPECT_TRUE(a->IsRequired());
    EXPECT_TRUE(a->IsDefault());
    // The bare word "default" marks the attribute and also records its name in the class metadata,
    // which is where the default container is kept.
    EXPECT_EQ(FInfo->Metadata()->DefaultContainerName(), QStringLiteral("Lines"));
    EXPECT_EQ(m->DisplayLabel(), QStringLiteral("Righe"));
    EXPECT_EQ(m->DisplayWidth(), 20);
    EXPECT_TRUE(a->IsContainer());
    EXPECT_TRUE(a->IsComplex());
    EXPECT_FALSE(a->IsEnum());
    EXPECT_EQ(FInfo->Metadata()->AttributeMetadataCount(), 1);
    EXPECT_EQ(a->StartPos().Offset, 0);
    // The range is half open: the line has 72 characters with its semicolon, so it starts at 0 and
    // ends at 72, one past the last character.
    EXPECT_EQ(a->EndPos().Offset, 72);

    // Without storage name the storage name is the attribute name.
    ASSERT_EQ(ReadLine(QStringLiteral("Age: Integer;"), a), QString());
    EXPECT_EQ(a->StorageName(), QStringLiteral("Age"));
    a->SetStorageName(QStringLiteral("AGE"));
    EXPECT_EQ(a->Metadata()->StorageName(), QStringLiteral("AGE"));
    // A storage name equal to the attribute name is held as empty in the metadata. With "AGE" the
    // metadata keeps the text, with "Age" it is cleared, and the attribute's own accessor falls
    // back to its name.
    a->SetStorageName(QStringLiteral("Age"));
    EXPECT_EQ(a->Metadata()->StorageName(), QString());
}

TEST_F(PersaCodeAttribute, BadLinesNameWhatAndWhere)
{
    struct Case {
        const char* line;
        const char* error;
        int column;
    };
    // The column counts from 1 and points just behind the last piece read, not at its start. In
    // "Code: Text;" the word Text fills columns 7 to 10, so the error stands at 11. In the row
    // without parentheses the reader has already taken the word "stored", columns 16 to 21, when
    // it misses the bracket, hence 22. Unknown parameters are reported in lower case, so BOGUS
    // appears as bogus.
    const Case cases[] = {
        {"Code String;", "Expected ':'", 5},
        {"Code: Text;", "Unknown type: Text", 11},
        {"Code: String BOGUS 'x';", "Unknown parameter: bogus", 19},
        {"Code: String width x;", "Expected integer value", 21},
        {"Code: String(x);", "Expected size as integer", 15},
        {"Code: Integer(4);", "Too many arguments", 16},
        {"Ref: Reference stored 'X';", "Expected '('", 22},
        {"Ref: Reference(1);", "Expected class name", 17},
        {"Ref: Reference(TX) virtual 'V';", "Unknown parameter: virtual", 27},
    };
    for (const Case& c : cases) {
        NewInfo();
        TPersaCodeAttribute* a = nullptr;
        EXPECT_EQ(ReadLine(QString::fromLatin1(c.line), a), QString::fromLatin1(c.error)) << c.line;
        // The rows are single lines, so the line number must stay 1 and only the column varies.
        EXPECT_EQ(FErrorPos.Line, 1) << c.line;
        EXPECT_EQ(FErrorPos.Column, c.column) << c.line;
    }
}

// The setter and the line reader follow different rules for a Reference: the setter refuses two
// storage kinds that depend on the type, whereas the reader takes "external" without that check.
TEST_F(PersaCodeAttribute, ReferenceStorageKind)
{
    TPersaCodeAttribute* a = FInfo->AddAttribute();
    a->SetName(QStringLiteral("Customer"));
    a->SetAttributeType(TPersaAttributeType::atReference);
    a->SetStorageKind(TPersaStorageKind::skForeignKeys);
    EXPECT_EQ(a->StorageKind(), TPersaStorageKind::skForeignKeys);
    // The kind was set to skForeignKeys first, so that a refused call can be seen to leave the old
    // value in place instead of falling back to some default.
    for (TPersaStorageKind refused : {TPersaStorageKind::skExternal, TPersaStorageKind::skVirtual}) {
        try {
            a->SetStorageKind(refused);
            // Reached only when the setter does not throw; without it a setter that accepts the
            // kind could pass unnoticed until the comparison below.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error assigning StorageKind for Metadata of Reference: only "
                                                  "\"skForeignKeys\" or \"skEmbedded\" are accepted."));
        }
        EXPECT_EQ(a->StorageKind(), TPersaStorageKind::skForeignKeys);
    }
    a->SetStorageKind(TPersaStorageKind::skEmbedded);
    EXPECT_EQ(a->StorageKind(), TPersaStorageKind::skEmbedded);

    // The line's "external" is taken as it stands.
    TPersaCodeAttribute* read = nullptr;
    ASSERT_EQ(ReadLine(QStringLiteral("Boss: Reference(TPerson) external 'P';"), read), QString());
    EXPECT_EQ(read->StorageKind(), TPersaStorageKind::skExternal);
    EXPECT_EQ(read->ExternalStorageName(), QStringLiteral("P"));

    // Other types take every kind.
    a->SetAttributeType(TPersaAttributeType::atParts);
    a->SetStorageKind(TPersaStorageKind::skVirtual);
    EXPECT_EQ(a->StorageKind(), TPersaStorageKind::skVirtual);
}

// Visibility follows the type between published for plain attributes and public for containers.
// The move applies in both directions, but a private or protected setting stays through a type
// change.
TEST_F(PersaCodeAttribute, TypeChangesMoveVisibility)
{
    using V = TPersaCodeVisibility;
    TPersaCodeAttribute* a = FInfo->AddAttribute();
    a->SetName(QStringLiteral("Items"));
    EXPECT_EQ(a->Visibility(), V::viPublished);
    a->SetAttributeType(TPersaAttributeType::atParts);
    EXPECT_EQ(a->Visibility(), V::viPublic);
    // Going from one container type to another must not move the visibility back to published.
    a->SetAttributeType(TPersaAttributeType::atReferences);
    EXPECT_EQ(a->Visibility(), V::viPublic);
    a->SetAttributeType(TPersaAttributeType::atString);
    EXPECT_EQ(a->Visibility(), V::viPublished);

    // Private and protected are tested in opposite directions, to a container type and to a plain
    // one, since each direction could overwrite the setting.
    a->SetVisibility(V::viPrivate);
    a->SetAttributeType(TPersaAttributeType::atParts);
    EXPECT_EQ(a->Visibility(), V::viPrivate);
    a->SetVisibility(V::viProtected);
    a->SetAttributeType(TPersaAttributeType::atInteger);
    EXPECT_EQ(a->Visibility(), V::viProtected);
}

TEST_F(PersaCodeAttribute, TypeTextAndValueType)
{
    // `typeText` is the type as the line writes it, and `propType` is the type name that a
    // property for the attribute would have.
    struct Case {
        const char* line;
        const char* typeText;
        const char* propType;
    };
    // Size and class arguments belong to the type text, but only a class or enum name reaches the
    // property type: String(10) gives string, Parts(TItem) gives TItem. An Enum without a name has
    // no property type, so the result is empty.
    const Case cases[] = {
        {"A: String(10);", "String(10)", "string"},  {"A: String;", "String", "string"},
        {"A: Memo(5);", "Memo(5)", "string"},        {"A: Float;", "Float", "Double"},
        {"A: Date;", "Date", "TDate"},               {"A: Time;", "Time", "TTime"},
        {"A: Blob;", "Blob", "string"},              {"A: Currency;", "Currency", "Currency"},
        {"A: Reference(TC);", "Reference(TC)", "TC"}, {"A: Parts(TItem);", "Parts(TItem)", "TItem"},
        {"A: Enum(TColor);", "Enum(TColor)", "TColor"}, {"A: Enum;", "Enum", ""},
    };
    for (const Case& c : cases) {
        NewInfo();
        TPersaCodeAttribute* a = nullptr;
        ASSERT_EQ(ReadLine(QString::fromLatin1(c.line), a), QString());
        EXPECT_EQ(a->AttributeTypeText(), QString::fromLatin1(c.typeText)) << c.line;
        EXPECT_EQ(a->PropTypeName(), QString::fromLatin1(c.propType)) << c.line;
    }
    TPersaCodeAttribute* a = FInfo->AddAttribute();
    a->SetAttributeType(TPersaAttributeType::atUnknown);
    EXPECT_EQ(a->AttributeTypeText(), QString());
    // Setting a property type name works backwards to the attribute type, without regard to case:
    // tdatetime selects atDateTime.
    a->SetPropTypeName(QStringLiteral("tdatetime"));
    EXPECT_EQ(a->AttributeType(), TPersaAttributeType::atDateTime);
    // A name that matches no attribute type leaves the type as it was, so it is still atDateTime
    // from the step before.
    a->SetPropTypeName(QStringLiteral("TCustomer"));
    EXPECT_EQ(a->AttributeType(), TPersaAttributeType::atDateTime);
}

// Type and storage kind decide together which names an attribute may carry.
TEST_F(PersaCodeAttribute, StorageRules)
{
    using T = TPersaAttributeType;
    using K = TPersaStorageKind;
    struct Case {
        T type;
        K kind;
        bool storage, external, foreignKeys, canBeExternal;
    };
    // An external Part may have both a storage name and an external name, but an external Parts
    // only the external one. Foreign key fields need a Reference; Parts accepts the kind
    // skForeignKeys and still may not have them. In these rows CanBeExternal follows the type
    // alone: it is true for Parts with three different answers elsewhere, and false for Reference.
    const Case cases[] = {
        {T::atString, K::skEmbedded, true, false, false, false},
        {T::atPart, K::skExternal, true, true, false, true},
        {T::atParts, K::skExternal, false, true, false, true},
        {T::atReferences, K::skVirtual, false, false, false, true},
        {T::atReference, K::skForeignKeys, false, false, true, false},
        {T::atParts, K::skForeignKeys, false, false, false, true},
    };
    for (const Case& c : cases) {
        TPersaCodeAttribute* a = FInfo->AddAttribute();
        // The type goes first because the kind is checked against it when it is set.
        a->SetAttributeType(c.type);
        a->SetStorageKind(c.kind);
        EXPECT_EQ(a->CanHaveStorageName(), c.storage);
        EXPECT_EQ(a->CanHaveExternalStorageName(), c.external);
        EXPECT_EQ(a->CanHaveForeignKeyFields(), c.foreignKeys);
        EXPECT_EQ(a->CanBeExternal(), c.canBeExternal);
    }
}

// An attribute under an info shares its metadata item with the class metadata, so creating,
// renaming and freeing the attribute has to keep the class's list and default container in step.
TEST_F(PersaCodeAttribute, MetadataItemLivesAndLeavesWithTheAttribute)
{
    TPersaClassMetadata* classMetadata = FInfo->Metadata();
    TPersaCodeAttribute* a = FInfo->AddAttribute();
    a->SetName(QStringLiteral("Items"));
    a->SetAttributeType(TPersaAttributeType::atParts);
    a->SetIsDefault(true);
    EXPECT_EQ(a->Metadata()->ClassMetadata(), classMetadata);
    ASSERT_EQ(classMetadata->AttributeMetadataCount(), 1);
    EXPECT_EQ(classMetadata->AttributeMetadatas()->Items(0), a->Metadata());

    // A rename renames the item and keeps the class's default container.
    a->SetName(QStringLiteral("Lines"));
    EXPECT_EQ(classMetadata->AttributeMetadatas()->Items(0)->Name(), QStringLiteral("Lines"));
    EXPECT_EQ(classMetadata->DefaultContainerName(), QStringLiteral("Lines"));
    EXPECT_TRUE(a->IsDefault());

    // A plain delete must detach the attribute from its owner's lists and take the metadata item
    // with it. The default container name is cleared too, since it would name an attribute that no
    // longer exists. `classMetadata` stays valid because it belongs to FInfo.
    delete a;
    EXPECT_EQ(FInfo->AttributeCount(), 0);
    EXPECT_EQ(FInfo->ObjectCount(), 0);
    EXPECT_EQ(classMetadata->AttributeMetadataCount(), 0);
    EXPECT_EQ(classMetadata->DefaultContainerName(), QString());

    // Without owner the attribute has its own metadata, and frees it.
    std::unique_ptr<TPersaCodeAttribute> free(TPersaCodeObject::Create<TPersaCodeAttribute>());
    free->SetName(QStringLiteral("Loose"));
    EXPECT_EQ(free->Metadata()->ClassMetadata(), nullptr);
    EXPECT_EQ(free->Metadata()->AttributeType(), TPersaAttributeType::atString);
    EXPECT_EQ(free->HostClass(), nullptr);
    // There is no class metadata here to record a default container name, yet the flag must still
    // read back as set.
    free->SetIsDefault(true);
    EXPECT_TRUE(free->IsDefault());
}

// Assign copies between attributes of two different infos. Singular name and visibility are set by
// hand first, since the line does not carry them and comparing lines alone would miss them.
TEST_F(PersaCodeAttribute, AssignCopiesSettingsAndMetadata)
{
    TPersaCodeAttribute* source = nullptr;
    ASSERT_EQ(ReadLine(QStringLiteral("Items: Parts(TItem) stored 'IT' external 'X' required default;"), source),
              QString());
    source->SetSingularName(QStringLiteral("Entry"));
    source->SetVisibility(TPersaCodeVisibility::viProtected);

    std::unique_ptr<TPersaCodeMetadataInfo> other(TPersaCodeObject::Create<TPersaCodeMetadataInfo>());
    TPersaCodeAttribute* copy = other->AddAttribute();
    copy->Assign(source);
    EXPECT_EQ(copy->Name(), QStringLiteral("Items"));
    EXPECT_EQ(copy->SingularName(), QStringLiteral("Entry"));
    EXPECT_EQ(copy->Visibility(), TPersaCodeVisibility::viProtected);
    EXPECT_TRUE(copy->IsDefault());
    // The default flag has to arrive in the class metadata of the copy's own info, not only on the
    // copy.
    EXPECT_EQ(other->Metadata()->DefaultContainerName(), QStringLiteral("Items"));
    EXPECT_EQ(PersaCodeAttributeMetadataText(*copy->Metadata()), PersaCodeAttributeMetadataText(*source->Metadata()));
    EXPECT_EQ(copy->AsString(), source->AsString());
}

// Builds a small project by hand and lets an attribute find the members that belong to it through
// the names it derives. The project is the outer owner; the other objects are created under it and
// held here as plain pointers.
TEST_F(PersaCodeAttribute, HostClassMembersAndObjectClass)
{
    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    auto* module = TPersaCodeObject::Create<TPersaCodeModule>(project.get());
    auto* item = TPersaCodeObject::Create<TPersaCodeClass>(module);
    item->SetName(QStringLiteral("TItem"));
    auto* order = TPersaCodeObject::Create<TPersaCodeClass>(module);
    order->SetName(QStringLiteral("TOrder"));
    auto* members = TPersaCodeObject::Create<TPersaCodeMembers>(order);
    // The text starts at the first member and runs to the class's closing "end;". It holds two
    // fields, two methods and three properties, hence the seven members expected below.
    TPersaCodeReader reader(QStringLiteral("_Items: TPzPersaParts;\r\n    _Code: TPzPersaString;\r\n"
                                           "    function AddItem: TItem;\r\n"
                                           "    procedure ClearItems;\r\n"
                                           "    property Items[Index: Integer]: TItem read GetItem;\r\n"
                                           "    property ItemCount: Integer read GetItemCount;\r\n"
                                           "    property Code: string read GetCode;\r\n  end;"));
    members->Read(reader);
    ASSERT_EQ(order->MemberCount(), 7);

    auto* info = TPersaCodeObject::Create<TPersaCodeMetadataInfo>(order);
    info->SetName(QStringLiteral("TOrder"));
    TPersaCodeAttribute* items = info->AddAttribute();
    // The class name is written in lower case on purpose: the lookup of TItem must ignore case.
    items->SetAsString(QStringLiteral("Items: Parts(titem);"));
    EXPECT_EQ(items->HostClass(), order);
    EXPECT_EQ(items->Project(), project.get());
    EXPECT_EQ(items->ObjectClass(), item);
    EXPECT_EQ(items->FindField(), order->FindField(QStringLiteral("_Items")));
    EXPECT_NE(items->FindField(), nullptr);
    EXPECT_NE(items->FindValueProp(), nullptr);
    EXPECT_NE(items->FindCountProp(), nullptr);
    EXPECT_NE(items->FindMethod(TPersaCodeContainerMethodType::mtAdd), nullptr);
    EXPECT_NE(items->FindMethod(TPersaCodeContainerMethodType::mtClear), nullptr);
    // The text declares no RemoveItem, so the search returns null instead of some other method.
    EXPECT_EQ(items->FindMethod(TPersaCodeContainerMethodType::mtRemove), nullptr);

    // Deleting the attribute takes its field and its two properties along.
    info->DeleteObject(items);
    EXPECT_EQ(info->AttributeCount(), 0);
    EXPECT_EQ(order->FindField(QStringLiteral("_Items")), nullptr);
    EXPECT_EQ(order->FindProperty(QStringLiteral("Items")), nullptr);
    EXPECT_EQ(order->FindProperty(QStringLiteral("ItemCount")), nullptr);
    EXPECT_EQ(order->MemberCount(), 4);
    EXPECT_NE(order->FindField(QStringLiteral("_Code")), nullptr);
    EXPECT_NE(order->FindProperty(QStringLiteral("Code")), nullptr);

    // Without host class there is nothing to find or delete.
    std::unique_ptr<TPersaCodeAttribute> loose(TPersaCodeObject::Create<TPersaCodeAttribute>());
    loose->SetName(QStringLiteral("Items"));
    EXPECT_EQ(loose->FindField(), nullptr);
    EXPECT_EQ(loose->ObjectClass(), nullptr);
    // The unique_ptr still frees the object afterwards, so this call may only deal with class
    // members, and here there is no class to search.
    loose->Delete();
}
