/*
 * Checks the helpers that turn dictionary columns into model fields, mostly by running tables of
 * cases and comparing the resulting text. The tests up to the fixture class work on bare models
 * and fields in memory. The last test needs the dictionary fixture, because key names and
 * visibility are worked out from stored column objects and from the global key formats. Its steps
 * build on each other: the column and the formats keep what an earlier step set.
 */
#include "ModelSyncTestSupport.h"

#include "ZoppoMetadataHelpers.h"
#include "ZoppoTypes.h"

#include "Exceptions.h"

namespace {

TEST(ZoppoMetadataHelpers, DataTypeNames)
{
    // Every name is one the framework reads (its node data types, the
    // reference and the HTML memo of the views): a platform type it lacks
    // gets the nearest one, a type with no counterpart none.
    const std::pair<int, const char*> cases[] = {
        {0, ""},          {1, "String"},     {2, "Integer"},   {3, "Integer"},     {4, "Integer"},
        {5, "Boolean"},   {6, "Float"},      {7, "Currency"},  {8, "Decimal"},     {9, "Date"},
        {10, "Time"},     {11, "DateTime"},  {13, "String"},   {14, "Integer"},    {15, "Blob"},
        {16, "Memo"},     {17, "Blob"},      {18, "HTMLMemo"}, {19, "Blob"},       {22, ""},
        {23, "String"},   {24, "String"},    {25, "Integer"},  {27, "String"},     {28, "Reference"},
        {29, ""},         {30, "String"},    {31, "String"},   {36, "DateTime"},   {39, "HTMLMemo"},
        {45, "Float"},    {-1, ""},          {99, ""},
    };
    // An ordinal outside the list, such as -1 or 99, must give an empty name and not an exception.
    for (const auto& [ordinal, name] : cases)
        EXPECT_EQ(ZoppoDataTypeName(ordinal), QLatin1String(name)) << ordinal;
}

TEST(ZoppoMetadataHelpers, NamesWithoutTypePrefix)
{
    // Exactly one leading T goes, in either case, and a name that starts otherwise stays whole. T
    // alone leaves an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"TCustomer", "Customer"}, {"tCustomer", "Customer"}, {"Customer", "Customer"}, {"T", ""}, {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(StripTypePrefix(QLatin1String(name)), QLatin1String(expected)) << name;
}

TEST(ZoppoMetadataHelpers, FieldSpecTexts)
{
    struct Case
    {
        const char* type;
        int size, scale;
        bool notNull, key;
        const char* model;
        const char* expected;
    };
    // A size of 0 drops the brackets and the scale with them, so String with scale 2 is plain
    // String. A reference puts its model in the brackets, and its size 10 and scale 2 are left
    // out. The not null mark comes before the key mark.
    const Case cases[] = {
        {"String", 50, 0, true, false, "", "String(50) not null"},
        {"String", 0, 2, false, false, "", "String"},
        {"Decimal", 18, 4, false, false, "", "Decimal(18, 4)"},
        {"Integer", 0, 0, true, true, "", "Integer not null primary key"},
        {"Reference", 10, 2, true, false, "Customer", "Reference(Customer) not null"},
        {"FixedChar", 3, 0, false, false, "", "FixedChar(3)"},
    };
    for (const Case& c : cases) {
        TZModelField field;
        SetFieldSpec(&field, QLatin1String(c.type), c.size, c.scale, c.notNull, c.key, QLatin1String(c.model));
        EXPECT_EQ(field.AsString(), QLatin1String(c.expected)) << c.expected;
    }
}

TEST(ZoppoMetadataHelpers, KeyMarksRewriteTheValueInItsCanonicalForm)
{
    struct Case
    {
        const char* value;
        bool key;
        const char* expected;
    };
    // An empty value counts as String, so setting the mark gives String primary key. Clearing a
    // mark that is absent changes nothing but spacing.
    const Case cases[] = {
        {"", true, "String primary key"},
        {"String(50) not null", true, "String(50) not null primary key"},
        {"Integer not null primary key", false, "Integer not null"},
        {"Reference(Customer) not null", false, "Reference(Customer) not null"},
        // Names no data type knows keep their size and scale.
        {"WideMemo(10)", true, "WideMemo(10) primary key"},
        {"FixedChar( 3 , 1 )", false, "FixedChar(3, 1)"},
    };
    for (const Case& c : cases) {
        TZModelField field;
        field.SetAsString(QLatin1String(c.value));
        SetIsKey(&field, c.key);
        EXPECT_EQ(field.AsString(), QLatin1String(c.expected)) << c.value;
    }
    TZModelField bad;
    // Setting the text accepts the bad size. The error comes when SetIsKey has to parse the value
    // to rewrite it.
    bad.SetAsString(QStringLiteral("String(5x)"));
    EXPECT_THROW(SetIsKey(&bad, true), Exception);
}

TEST(ZoppoMetadataHelpers, ModelEditsCheckTheirArgumentsAndNames)
{
    TZModel model;
    auto* field = new TZModelField();
    field->SetName(QStringLiteral("Name"));
    AddField(&model, field);
    EXPECT_EQ(model.FieldCount(), 1);
    auto* sub = new TZModelField();
    sub->SetName(QStringLiteral("Sub"));
    AddField(field, sub);
    EXPECT_EQ(field->FieldCount(), 1);
    // The inner field is taken out first, while its parent is still in the model.
    RemoveField(field, sub);
    EXPECT_EQ(field->FieldCount(), 0);
    RemoveField(&model, field);
    EXPECT_EQ(model.FieldCount(), 0);
    EXPECT_THROW(AddField(&model, static_cast<TZModelField*>(nullptr)), Exception);

    SetModelName(&model, QStringLiteral("Customer"));
    EXPECT_EQ(model.ModelName(), QStringLiteral("Customer"));
    // The name can be read through the accessor and as a node of the model, and both must agree.
    EXPECT_EQ(model.GetString(QStringLiteral("ModelName")), QStringLiteral("Customer"));
    // A model's name is also its file's name, as in Customer.yaml, so separators, dot names,
    // control characters and an empty name are refused. The check after the loop shows that a
    // refused name leaves the old one in place.
    for (const char* bad : {"a/b", "a\\b", "..", ".", "a\tb", ""})
        EXPECT_THROW(SetModelName(&model, QString::fromLatin1(bad)), EZError) << bad;
    EXPECT_EQ(model.ModelName(), QStringLiteral("Customer"));
}

class ZoppoMetadataHelpersTest : public ModelSyncTest
{};

TEST_F(ZoppoMetadataHelpersTest, VisibilityAndForeignKeyNames)
{
    makeModule(QStringLiteral("MSales"));
    TPersaObjectPtr<TDictTable> customer = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
    TPersaObjectPtr<TDictTable> orders = makeTable(QStringLiteral("TOrders"), QStringLiteral("MSales"));
    TDictField* ref = addField(orders.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
    ref->SetFldLkClass(QStringLiteral("TCustomer"));
    // Table ORDERS and column CUSTOMER fill the two places of %s_%s.
    EXPECT_EQ(ReferenceForeignKeyName(ref), QStringLiteral("ORDERS_CUSTOMER"));
    // With a container set the column is the back reference of a detail, so its key follows the
    // detail format: FK_%s_%s gives FK_ORDERS_CUSTOMER.
    ref->SetFldContainer(QStringLiteral("LINES"));
    DetailForeignKeyFormat = QStringLiteral("FK_%s_%s");
    EXPECT_EQ(ReferenceForeignKeyName(ref), QStringLiteral("FK_ORDERS_CUSTOMER"));
    // An empty detail format follows the plain one.
    DetailForeignKeyFormat.clear();
    EXPECT_EQ(ReferenceForeignKeyName(ref), QStringLiteral("ORDERS_CUSTOMER"));

    // Formats that cannot name a key are refused naming the setting.
    for (const char* bad : {"%s", "%s_%s_%s", "%d_%s", "%s_%", "KEY"}) {
        ForeignKeyFormat = QString::fromLatin1(bad);
        try {
            CheckForeignKeyFormats();
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("FOREIGNKEYFORMAT"))) << e.Message().toStdString();
        }
        EXPECT_THROW(ReferenceForeignKeyName(ref), EConvertError) << bad;
    }
    // A doubled percent sign is plain text and takes no argument, and places numbered 0 and 1
    // count like plain ones.
    for (const char* good : {"%s_%s", "FK_%s%%%s", "%0:s_%1:s"}) {
        ForeignKeyFormat = QString::fromLatin1(good);
        EXPECT_NO_THROW(CheckForeignKeyFormats()) << good;
    }
    ForeignKeyFormat = QStringLiteral("%s_%s");

    struct Visible
    {
        const char* name;
        bool hidden, expected;
    };
    // Class and UpdateCount are invisible although their hidden flag is off. For an ordinary
    // column the flag decides.
    const Visible cases[] = {
        {"Name", false, true}, {"Name2", true, false}, {"Class", false, false}, {"UpdateCount", false, false},
    };
    for (const Visible& c : cases) {
        TDictField* field = addField(customer.get(), QLatin1String(c.name));
        // Class keeps its mixed case as physical name, while the others become NAME, NAME2 and
        // UPDATECOUNT.
        field->SetFldPhName(QString::fromLatin1(c.name).toUpper() == QLatin1String("CLASS")
                                ? QStringLiteral("Class")
                                : QString::fromLatin1(c.name).toUpper());
        field->SetFldHidden(c.hidden);
        EXPECT_EQ(IsFieldVisible(field), c.expected) << c.name;
    }
}

} // namespace
