/*
 * Checks how a catalog built over a class model turns stored classes into table, field and index
 * descriptions, and how those descriptions compare and copy. The fixture fills a model with one
 * class; the catalog tests hand that model to a scheme through SetCatalog and read the resulting
 * tables back. Whole tables are flattened into lines of text, so a single list comparison covers
 * names, types, sizes, options and order at once. The last two tests build their metadata by hand,
 * with neither model nor scheme.
 */
#include "PersaScheme.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TPersaAttributeMetadata* AddAttribute(TPersaClassMetadata* owner, const char* name, TPersaAttributeType type)
{
    TPersaAttributeMetadata* attribute = owner->AttributeMetadatas()->Add();
    attribute->SetName(QString::fromLatin1(name));
    attribute->SetAttributeType(type);
    return attribute;
}

TPersaClassMetadata* AddStoredClass(TPersaModel& model, const char* name)
{
    TPersaClassMetadata* metadata = model.ClassMetadatas()->Add();
    metadata->SetName(QString::fromLatin1(name));
    metadata->SetPersistence(TPersaPersistence::peStored);
    return metadata;
}

// Options are listed in the order of the enum, not in the order they were set, so expected texts
// must follow it: foRequired before foIndexed, and foIndexed before foUnique and foPrimaryKey.
QString FieldText(const TPersaFieldMetadata* field)
{
    QStringList options;
    for (std::size_t i = 0; i < EnumCount<TPersaFieldOption>(); ++i)
        if (field->Options().Contains(TPersaFieldOption(i)))
            options << EnumName(TPersaFieldOption(i));
    // The two-string arg call fills %1 and %2 in one pass. Each later call fills the lowest marker
    // still left, so the size must come before the options to land in %3.
    return QStringLiteral("%1 %2 %3 [%4]")
        .arg(field->Name(), EnumName(field->DataType()))
        .arg(field->Size())
        .arg(options.join(u','));
}

// An index without a name gives a line that starts with a blank, as in " on Class;Id
// [ixPrimary,ixUnique]"; the expected lists rely on that blank.
QString IndexText(const TPersaIndexMetadata* index)
{
    QStringList options;
    for (std::size_t i = 0; i < EnumCount<TIndexOption>(); ++i)
        if (index->Options().Contains(TIndexOption(i)))
            options << EnumName(TIndexOption(i));
    return QStringLiteral("%1 on %2 [%3]").arg(index->Name(), index->Fields(), options.join(u','));
}

// The table name comes first, then the fields, then the indexes, each group in collection order.
// Comparing two such lists therefore fails on a changed creation order too.
QStringList TableText(TPersaTableMetadata* table)
{
    QStringList lines{table->Name()};
    for (int i = 0; i < table->FieldMetadataCount(); ++i)
        lines << FieldText(table->FieldMetadatas()->Items(i));
    for (int i = 0; i < table->IndexMetadataCount(); ++i)
        lines << IndexText(table->IndexMetadatas()->Items(i));
    return lines;
}

class PersaModelCatalog : public ::testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so a test may add classes and
    // attributes to the model without disturbing the others.
    void SetUp() override
    {
        TPersaClassMetadata* customer = AddStoredClass(model, "TCustomer");
        TPersaAttributeMetadata* code = AddAttribute(customer, "Code", TPersaAttributeType::atString);
        code->SetSize(10);
        // All three flags end up as options of the one field, but the expected table has just one
        // index for it, which is both primary and unique.
        code->SetIsPrimaryKey(true);
        code->SetIsUnique(true);
        code->SetIsIndexed(true);
        // A reference takes two fields in the table, AgentClass and AgentId, because the target is
        // identified by its class together with its id.
        TPersaAttributeMetadata* agent = AddAttribute(customer, "Agent", TPersaAttributeType::atReference);
        agent->SetObjectClassName(QStringLiteral("TAgent"));
        // Embedded parts stay in the owner's table as one field that carries the attribute's name;
        // the external container in the second test gets a table instead.
        AddAttribute(customer, "Lines", TPersaAttributeType::atParts)->SetStorageKind(TPersaStorageKind::skEmbedded);
    }

    // As a fixture member it outlives the schemes local to a test body, whose catalogs were given
    // its address.
    TPersaModel model;
};

} // namespace

TEST_F(PersaModelCatalog, WorkedExample)
{
    // The same model goes through both formats; the type of the Lines field is the one expected
    // difference, a blob for binary and a memo for XML.
    for (const auto format : {TPersaStreamFormat::sfBinary, TPersaStreamFormat::sfXML}) {
        TPersaScheme scheme;
        // Set ahead of the catalog, because the tables are filled from the catalog and the format
        // decides the type of the Lines field.
        scheme.SetBlobStreamFormat(format);
        scheme.SetCatalog(new TPersaModelCatalog(&scheme, &model));
        ASSERT_EQ(scheme.TableMetadataCount(), 1);
        // The class TCustomer yields the table name Customer, without the leading T, and the
        // lookup ignores case.
        TPersaTableMetadata* table = scheme.FindTableMetadata(QStringLiteral("customer"));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Scheme(), &scheme);
        const QString lines = format == TPersaStreamFormat::sfBinary ? QStringLiteral("Lines dtBlob 0 []")
                                                                     : QStringLiteral("Lines dtMemo 0 []");
        // Class, Id and UpdateCount lead the table although the model does not declare them; the
        // declared attributes follow in model order. The index on Code is named after the table
        // and the attribute together.
        EXPECT_EQ(TableText(table), (QStringList{
                                        "Customer",
                                        "Class dtString 32 [foRequired,foIndexed]",
                                        "Id dtString 32 [foRequired,foIndexed]",
                                        "UpdateCount dtInteger 0 []",
                                        "Code dtString 10 [foIndexed,foUnique,foPrimaryKey]",
                                        "AgentClass dtString 32 []",
                                        "AgentId dtString 32 []",
                                        lines,
                                        " on Class;Id [ixPrimary,ixUnique]",
                                        "CustomerCode on Code [ixPrimary,ixUnique]",
                                    }));
    }
}

TEST_F(PersaModelCatalog, ExternalContainersGetALinkTableAndSchemesAppend)
{
    TPersaClassMetadata* customer = model.ClassMetadatas()->Find(QStringLiteral("TCustomer"));
    TPersaAttributeMetadata* tags = AddAttribute(customer, "Tags", TPersaAttributeType::atReferences);
    // An external container leaves no field in Customer. Its links go to a table of their own,
    // which takes its name from ExternalStorageName.
    tags->SetStorageKind(TPersaStorageKind::skExternal);
    tags->SetExternalStorageName(QStringLiteral("CustomerTags"));
    TPersaAttributeMetadata* note = AddAttribute(customer, "Note", TPersaAttributeType::atMemo);
    note->SetIsRequired(true);
    note->SetIsIndexed(true);
    note->SetIsLocalized(true);
    // A second class on the same table adds only the attributes not there yet.
    TPersaClassMetadata* other = AddStoredClass(model, "TOther");
    // An explicit table name wins over the one derived from the class name, so both classes share
    // Customer and the scheme has two tables, not three.
    other->SetTableName(QStringLiteral("Customer"));
    // This integer Code meets the string Code of the first class under the same name. The earlier
    // one stays as it was, which the check for dtString 10 below confirms.
    AddAttribute(other, "Code", TPersaAttributeType::atInteger);
    AddAttribute(other, "Extra", TPersaAttributeType::atDate)->SetIsRequired(true);

    TPersaScheme scheme;
    // The size reaches the id fields only: Id, ParentId and ChildId become 38 long, while
    // ParentClass and ChildClass stay at 32.
    scheme.SetIdSize(38);
    scheme.SetCatalog(new TPersaModelCatalog(&scheme, &model));
    ASSERT_EQ(scheme.TableMetadataCount(), 2);
    // A link row names both ends by class and id and keeps its place in SequenceNo. The index over
    // the parent fields has no options, so it does not force a parent to be unique and one parent
    // can have many rows.
    EXPECT_EQ(TableText(scheme.TableMetadatas(1)), (QStringList{
                                                       "CustomerTags",
                                                       "Id dtString 38 [foRequired,foIndexed]",
                                                       "ParentClass dtString 32 []",
                                                       "ParentId dtString 38 []",
                                                       "ChildClass dtString 32 []",
                                                       "ChildId dtString 38 []",
                                                       "SequenceNo dtInteger 32 []",
                                                       " on Id [ixPrimary,ixUnique]",
                                                       "CustomerTags_PL on ParentClass;ParentId []",
                                                   }));
    TPersaTableMetadata* table = scheme.TableMetadatas(0);
    // The attribute is required, yet this localized memo field comes out without foRequired.
    // Extra, a plain date in the same table, keeps the option.
    EXPECT_EQ(FieldText(table->FindFieldMetadata(QStringLiteral("Note"))),
              QStringLiteral("Note dtMemo 0 [foIndexed,foMultiLanguage]"));
    EXPECT_EQ(FieldText(table->FindFieldMetadata(QStringLiteral("Code"))),
              QStringLiteral("Code dtString 10 [foIndexed,foUnique,foPrimaryKey]"));
    EXPECT_EQ(FieldText(table->FindFieldMetadata(QStringLiteral("Extra"))),
              QStringLiteral("Extra dtDate 0 [foRequired]"));
    EXPECT_EQ(table->FindFieldMetadata(QStringLiteral("Tags")), nullptr);

    int warnings = 0;
    scheme.SetOnWarning([&](TObject* sender, const QString&) {
        EXPECT_EQ(sender, &scheme);
        ++warnings;
    });
    // A second catalog adds its tables to those present instead of replacing them, even when the
    // names repeat: 2 + 2 = 4.
    scheme.SetCatalog(new TPersaModelCatalog(&scheme, &model));
    EXPECT_EQ(scheme.TableMetadataCount(), 4);
}

TEST(PersaSchemeMetadata, Equality)
{
    TPersaFieldMetadata a;
    TPersaFieldMetadata b;
    // The names differ only in case, which the comparisons below treat as equal.
    a.SetName(QStringLiteral("Name"));
    b.SetName(QStringLiteral("NAME"));
    a.SetDataType(TPersaDataType::dtString);
    b.SetDataType(TPersaDataType::dtString);
    a.SetSize(10);
    b.SetSize(20);
    // Size counts for strings, so 10 against 20 differs; with both types switched to integer the
    // same sizes no longer matter.
    EXPECT_FALSE(a.Equals(&b));
    a.SetDataType(TPersaDataType::dtInteger);
    b.SetDataType(TPersaDataType::dtInteger);
    EXPECT_TRUE(a.Equals(&b));
    b.SetDataType(TPersaDataType::dtFloat);
    EXPECT_FALSE(a.Equals(&b));
    // A field also matches when its alternate types include the type of the other: b is dtFloat
    // but accepts dtInteger, which is the type of a.
    b.SetAlternateDataTypes({TPersaDataType::dtInteger});
    EXPECT_TRUE(a.Equals(&b));
    TPersaFieldMetadata copy;
    copy.Assign(&b);
    EXPECT_TRUE(copy.Equals(&b));
    // Checked apart from Equals, which ignores the size for this type and so would not notice if
    // Assign had dropped it.
    EXPECT_EQ(copy.Size(), 20);

    TPersaIndexMetadata index;
    // The list is split at the semicolon and the blank after it is ignored, so the second entry
    // still matches the field Name.
    index.SetFields(QStringLiteral("Code; Name"));
    EXPECT_TRUE(index.IsFieldIndexed(&a));
    TPersaIndexMetadata other;
    other.Assign(&index);
    EXPECT_TRUE(other.Equals(&index));
    // The options take part in the comparison, so equal field lists alone are not enough.
    other.SetOptions({TIndexOption::ixUnique});
    EXPECT_FALSE(other.Equals(&index));
}

TEST(PersaSchemeMetadata, TablesAssignTheirFieldsAndIndexes)
{
    TPersaTableMetadata table;
    table.SetName(QStringLiteral("T"));
    table.FieldMetadatas()->AddFieldMetadata(QStringLiteral("A"), TPersaDataType::dtString, 5, {});
    table.IndexMetadatas()->AddIndexMetadata(QStringLiteral("IA"), QStringLiteral("A"), {TIndexOption::ixUnique});
    TPersaTableMetadata copy;
    copy.Assign(&table);
    EXPECT_EQ(TableText(&copy), TableText(&table));
    // The lower-case lookup finds field A, and the copied index covers the copied field.
    EXPECT_TRUE(copy.IndexMetadatas()->IsFieldIndexed(copy.FindFieldMetadata(QStringLiteral("a"))));
    // The copy has field objects of its own that point back to the copy, not to the source table.
    EXPECT_EQ(copy.FindFieldMetadata(QStringLiteral("A"))->TableMetadata(), &copy);
    EXPECT_EQ(copy.Scheme(), nullptr);
}
