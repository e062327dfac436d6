// Node values to and from data-set fields and command parameters.
#include "QelTree.h"
#include "QelValue.h"

#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Params.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests compare a node's DataType() with this result by pointer, so they rely on the factory
// handing out the same object each time a name is asked for.
TQelDataType* type(const QString& name)
{
    return DataTypeFactory()->GetDataType(name);
}

// The length is given because the first byte is zero: without it the array would end there and be
// empty. The literal is split before "A" because A is also a hex digit and would be read as part
// of the \xff escape.
const QByteArray binary("\x00\x01\x7f\x80\xfe\xff" "A", 7);
// Holds a CR LF pair and a character outside Latin-1, so a conversion that changes line breaks or
// narrows the text shows up as a difference.
const QString memoText = QStringLiteral("line 1\r\nline 2 \u2211");
// The run-time library's date routines are not ready during static
// initialisation: the dates are made when asked.
TDateTime day() { return EncodeDate(2012, 3, 4); }
// A time of day with no date part. day() and dayTime() are the two halves of moment(), which lets
// the tests check that a Date node keeps one half of a date-time field and a Time node the other.
TDateTime dayTime() { return EncodeTime(10, 30, 15, 0); }
TDateTime moment() { return EncodeDateTime(2012, 3, 4, 10, 30, 15, 0); }

// One row of the field table. The size goes to FieldDefs().Add as it stands and is 0 for the kinds
// that are given no length or scale.
struct TFieldSpec
{
    const char* name;
    TFieldType type;
    int size;
};

// One field of each kind the bridges know, and two they do not (L, FWC).
const TFieldSpec fieldSpecs[] = {
    {"S", TFieldType::ftString, 20},      {"W", TFieldType::ftWideString, 20},
    {"FC", TFieldType::ftFixedChar, 5},   {"M", TFieldType::ftMemo, 0},
    {"WM", TFieldType::ftWideMemo, 0},    {"SI", TFieldType::ftSmallint, 0},
    {"I", TFieldType::ftInteger, 0},      {"WO", TFieldType::ftWord, 0},
    {"B", TFieldType::ftBoolean, 0},      {"F", TFieldType::ftFloat, 0},
    {"C", TFieldType::ftCurrency, 0},     {"BCD", TFieldType::ftBCD, 4},
    {"FMT", TFieldType::ftFMTBcd, 4},     {"D", TFieldType::ftDate, 0},
    {"T", TFieldType::ftTime, 0},         {"DT", TFieldType::ftDateTime, 0},
    {"TS", TFieldType::ftTimeStamp, 0},   {"BL", TFieldType::ftBlob, 0},
    {"L", TFieldType::ftLargeint, 0},     {"FWC", TFieldType::ftFixedWideChar, 5},
};

// A client data set of those fields: record 1 holds a value in every field,
// record 2 is all null.
class QelDataSetBridge : public ::testing::Test
{
protected:
    // Fields are created in the order of fieldSpecs, which the AddFieldsAsChildren test depends
    // on. The second Append and Post set no value, which makes the all-null record. First() comes
    // last so that each test starts on the filled record; a test that wants the nulls calls
    // Last().
    void SetUp() override
    {
        for (const TFieldSpec& spec : fieldSpecs)
            ds.FieldDefs().Add(QString::fromLatin1(spec.name), spec.type, spec.size);
        ds.CreateDataSet();
        ds.Append();
        F("S")->SetAsString(QStringLiteral("Ada"));
        F("W")->SetAsString(QStringLiteral("\u017B\u00F3\u0142w"));
        F("FC")->SetAsString(QStringLiteral("abcde"));
        F("M")->SetAsString(memoText);
        F("WM")->SetAsString(memoText);
        F("SI")->SetAsInteger(-7);
        F("I")->SetAsInteger(42);
        // Above 32767, the largest signed 16-bit value, so a Word read as a Smallint would come
        // back negative.
        F("WO")->SetAsInteger(65000);
        F("B")->SetAsBoolean(true);
        F("F")->SetAsFloat(2.5);
        F("C")->SetAsCurrency(Currency::FromDouble(1234.5));
        F("BCD")->SetAsCurrency(Currency::FromDouble(12.3456));
        F("FMT")->SetAsString(QStringLiteral("1234.5678"));
        F("D")->SetAsDateTime(day());
        F("T")->SetAsDateTime(dayTime());
        F("DT")->SetAsDateTime(moment());
        F("TS")->SetAsDateTime(moment());
        F("BL")->SetAsBytes(binary);
        // 2 to the power 40 is 1099511627776, too large for 32 bits. The String test expects all
        // of its digits.
        F("L")->SetAsLargeInt(int64_t(1) << 40);
        F("FWC")->SetAsString(QStringLiteral("on"));
        ds.Post();
        ds.Append();
        ds.Post();
        ds.First();
    }

    // Gives the field, not a value: what is read or written through it belongs to the record the
    // data set stands on at that moment. Take values into locals before moving to another record.
    TField* F(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }

    // A node of the data type named, still Null.
    static std::unique_ptr<TQelNode> typedNode(const QString& typeName)
    {
        // Only the type is set, not a value, so the node starts Null and a later IsNull() check
        // can tell whether a failed copy left something behind.
        auto node = std::make_unique<TQelNode>(QStringLiteral("n"));
        node->SetDataType(type(typeName));
        return node;
    }

    // Google Test builds a new fixture object for each test, so edits and added records do not
    // carry over from one test to the next.
    TClientDataSet ds;
};

// Same kind and value; date-times within half a millisecond, as the fields
// keep them.
void expectSame(const Variant& actual, const Variant& expected, const QString& what)
{
    // The kind is checked apart from the value, so that an Integer 42 does not pass where a Float
    // 42.0 is expected. The check does not stop the function, and a difference in value is still
    // reported.
    EXPECT_EQ(actual.VType(), expected.VType()) << qPrintable(what);
    if (actual.VType() == varDate && expected.VType() == varDate) {
        // A date-time counts in days, so one millisecond is 1/86400000 and the tolerance is about
        // 5.8e-9. An exact comparison could fail on the rounding of the stored value alone.
        EXPECT_NEAR(actual.ToDouble(), expected.ToDouble(), 0.5 / MSecsPerDay) << qPrintable(what);
    } else {
        EXPECT_TRUE(QelEquals(actual, expected))
            << qPrintable(what) << ": " << qPrintable(QelValueText(actual, TFormatSettings::Invariant()));
    }
}

void expectValue(TQelNode& node, const Variant& expected, const QString& what)
{
    expectSame(node.Value(), expected, what);
}

// Passes only if the call raises EQelError with exactly this text. An exception of an unrelated
// type is not caught here and fails the test by leaving it.
void expectMessage(const std::function<void()>& call, const QString& message)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected " << qPrintable(message);
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

TEST_F(QelDataSetBridge, FieldTypesOfTheDataTypes)
{
    // String and Memo share ftWideString. This is the type an untyped parameter takes from a Null
    // node; a String or Memo node with a value gives ftString instead, as the parameter tests
    // show.
    const struct
    {
        const char* type;
        TFieldType fieldType;
    } cases[] = {
        {"String", TFieldType::ftWideString}, {"Memo", TFieldType::ftWideString},
        {"Blob", TFieldType::ftBlob},         {"Date", TFieldType::ftDate},
        {"Time", TFieldType::ftTime},         {"DateTime", TFieldType::ftDateTime},
        {"Boolean", TFieldType::ftBoolean},   {"Integer", TFieldType::ftInteger},
        {"Currency", TFieldType::ftCurrency}, {"Float", TFieldType::ftFloat},
        {"Decimal", TFieldType::ftFMTBcd},    {"Object", TFieldType::ftUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(type(QString::fromLatin1(c.type))->GetFieldType(), c.fieldType) << c.type;
    // The two base classes name no field type of their own and answer ftUnknown, as Object does.
    EXPECT_EQ(TQelDecimalNumericDataTypeBase().GetFieldType(), TFieldType::ftUnknown);
    EXPECT_EQ(TQelDateTimeDataTypeBase().GetFieldType(), TFieldType::ftUnknown);
}

// The base conversion, chosen by the field's type, seen through a Blob node
// (Blob keeps the base behaviour): the node's data type stays Blob.
TEST_F(QelDataSetBridge, BaseConversionFollowsTheFieldType)
{
    // The expected kinds matter as much as the values: C gives a Currency, while BCD and FMT both
    // give a floating-point Variant, and the date and time kinds all give a date Variant.
    const struct
    {
        const char* field;
        Variant expected;
    } cases[] = {
        {"S", Variant(QStringLiteral("Ada"))},
        {"W", Variant(QStringLiteral("\u017B\u00F3\u0142w"))},
        {"FC", Variant(QStringLiteral("abcde"))},
        {"M", Variant(memoText)},
        {"WM", Variant(memoText)},
        {"SI", Variant(-7)},
        {"I", Variant(42)},
        {"WO", Variant(65000)},
        {"B", Variant(true)},
        {"F", Variant(2.5)},
        {"C", Variant(Currency::FromDouble(1234.5))},
        {"BCD", Variant(12.3456)},
        {"FMT", Variant(1234.5678)},
        {"D", Variant::FromDateTime(day())},
        {"T", Variant::FromDateTime(dayTime())},
        {"DT", Variant::FromDateTime(moment())},
        {"TS", Variant::FromDateTime(moment())},
        {"BL", QelBytesToVariant(binary)},
    };
    for (const auto& c : cases) {
        auto node = typedNode(QStringLiteral("Blob"));
        node->AssignFieldValue(F(c.field));
        EXPECT_EQ(node->DataType(), type(QStringLiteral("Blob"))) << c.field;
        EXPECT_FALSE(node->IsDataTypeLocked()) << c.field;
        expectValue(*node, c.expected, QString::fromLatin1(c.field));
    }
    // Checks the two byte helpers against each other. Without it, a loss inside QelBytesToVariant
    // would be the same on both sides of the BL row and go unseen.
    EXPECT_EQ(QelVariantToBytes(QelBytesToVariant(binary)), binary);

    // The message names the field's own type, so the expected text is built from the field. A
    // refused field must leave the node Null and its data type free to change again.
    for (const char* field : {"L", "FWC"}) {
        auto node = typedNode(QStringLiteral("Blob"));
        expectMessage([&] { node->AssignFieldValue(F(field)); },
                      QStringLiteral("TQelDataType.InternalFieldValueToNode: Field data type %1 not supported.")
                          .arg(EnumName(F(field)->DataType())));
        EXPECT_TRUE(node->IsNull());
        EXPECT_FALSE(node->IsDataTypeLocked()) << "the lock is released when the copy fails";
    }
}

TEST_F(QelDataSetBridge, EachDataTypeReadsTheFieldInItsOwnTerms)
{
    // Each row is read by the node's type, not the field's. Integer from FMT rounds 1234.5678 to
    // 1235 where cutting would give 1234; Date and Time each keep one part of DT; String writes 4
    // March 2012 day first, as 04/03/2012. String also reads L, which the base conversion refuses.
    // An empty expected value marks a row that must raise.
    const struct
    {
        const char* type;
        const char* field;
        Variant expected;
    } cases[] = {
        {"String", "I", Variant(QStringLiteral("42"))},
        {"String", "B", Variant(QStringLiteral("True"))},
        {"String", "D", Variant(QStringLiteral("04/03/2012"))},
        {"String", "L", Variant(QStringLiteral("1099511627776"))},
        {"Memo", "M", Variant(memoText)},
        {"Integer", "SI", Variant(-7)},
        {"Integer", "FMT", Variant(1235)},
        {"Integer", "S", Variant()}, // see below: "Ada" is no integer
        {"Date", "DT", Variant::FromDateTime(day())},
        {"Time", "DT", Variant::FromDateTime(dayTime())},
        {"DateTime", "D", Variant::FromDateTime(day())},
        {"DateTime", "TS", Variant::FromDateTime(moment())},
        {"Currency", "F", Variant(Currency::FromDouble(2.5))},
        {"Currency", "BCD", Variant(Currency::FromDouble(12.3456))},
        {"Float", "I", Variant(42.0)},
        {"Decimal", "FMT", Variant(1234.5678)},
        {"Decimal", "BCD", Variant(12.3456)},
        {"Boolean", "B", Variant(true)},
        {"Blob", "BL", QelBytesToVariant(binary)},
    };
    for (const auto& c : cases) {
        const QString what = QStringLiteral("%1 from %2").arg(QLatin1String(c.type), QLatin1String(c.field));
        auto node = typedNode(QString::fromLatin1(c.type));
        // The conversion error has to leave the node Null. The type and lock checks after this
        // branch cover the failing row too.
        if (c.expected.IsEmpty()) {
            EXPECT_THROW(node->AssignFieldValue(F(c.field)), EConvertError) << qPrintable(what);
            EXPECT_TRUE(node->IsNull()) << qPrintable(what);
        } else {
            node->AssignFieldValue(F(c.field));
            expectValue(*node, c.expected, what);
        }
        EXPECT_EQ(node->DataType(), type(QString::fromLatin1(c.type))) << qPrintable(what);
        EXPECT_FALSE(node->IsDataTypeLocked()) << qPrintable(what);
    }

    // Object refuses even an Integer field, which the base conversion can read, and it too must
    // release the lock when it raises.
    auto object = typedNode(QStringLiteral("Object"));
    expectMessage([&] { object->AssignFieldValue(F("I")); },
                  QStringLiteral("TQelObjectDataType.InternalFieldValueToNode: Unsupported call."));
    EXPECT_FALSE(object->IsDataTypeLocked());
}

TEST_F(QelDataSetBridge, BooleanNodesReadWordsAndOnes)
{
    // The words true, t, yes, y and on count as true in upper, lower or mixed case, and other text
    // as false. That includes "1", although the number 1 is true in the table below. FWC works
    // here although the base conversion refuses it, so Boolean reads text fields by its own route.
    const struct
    {
        const char* field;
        const char* text;
        bool expected;
    } texts[] = {
        {"S", "true", true}, {"S", "T", true},   {"S", "Yes", true},  {"S", "y", true},
        {"S", "ON", true},   {"S", "1", false},  {"S", "no", false},  {"S", "", false},
        {"S", "truth", false}, {"W", "yEs", true}, {"FC", "on", true}, {"FWC", "t", true},
        {"FWC", "off", false},
    };
    for (const auto& c : texts) {
        // A field can be written only while the record is in an edit state, so each row opens the
        // record and posts it again. The rows overwrite the same record in turn.
        ds.Edit();
        F(c.field)->SetAsString(QString::fromLatin1(c.text));
        ds.Post();
        auto node = typedNode(QStringLiteral("Boolean"));
        node->AssignFieldValue(F(c.field));
        // Empty text may be held by the data set as null. Null is then carried over as a Null
        // node, not as false, so the expected value of the row does not apply.
        if (F(c.field)->IsNull()) {
            EXPECT_TRUE(node->IsNull()) << c.field << " '" << c.text << "'";
            continue;
        }
        expectValue(*node, Variant(c.expected), QStringLiteral("%1 '%2'").arg(QLatin1String(c.field), QLatin1String(c.text)));
    }

    const struct
    {
        const char* field;
        int value;
        bool expected;
    } numbers[] = {{"SI", 1, true}, {"SI", 2, false}, {"SI", -1, false}, {"I", 1, true}, {"I", 0, false}};
    // Only exactly 1 is true for these field types: 2 and -1 are stored as false, unlike the usual
    // rule that any nonzero number is true.
    for (const auto& c : numbers) {
        ds.Edit();
        F(c.field)->SetAsInteger(c.value);
        ds.Post();
        auto node = typedNode(QStringLiteral("Boolean"));
        node->AssignFieldValue(F(c.field));
        expectValue(*node, Variant(c.expected), QStringLiteral("%1 %2").arg(QLatin1String(c.field)).arg(c.value));
    }

    // Other field types take the base way: a Word is stored as the integer.
    auto node = typedNode(QStringLiteral("Boolean"));
    // The node's type stays Boolean while its value is the integer 65000, so Value() on a Boolean
    // node need not hold a Boolean. AsBoolean() converts on reading and gives true here.
    node->AssignFieldValue(F("WO"));
    expectValue(*node, Variant(65000), QStringLiteral("WO"));
    EXPECT_EQ(node->DataType(), type(QStringLiteral("Boolean")));
    EXPECT_TRUE(node->AsBoolean());
}

TEST_F(QelDataSetBridge, NullFieldsMakeNullNodesOfTheSameType)
{
    // Moves to the record with no values, where every field is null.
    ds.Last();
    for (const TFieldSpec& spec : fieldSpecs) {
        // Starts with the value 5, so a Null result shows that the null field cleared the node,
        // and the Integer type shows that clearing did not reset it.
        TQelNode node(QStringLiteral("n"), Variant(5));
        ASSERT_EQ(node.DataType(), type(QStringLiteral("Integer")));
        // Also a field type that the conversions do not know: null comes first.
        node.AssignFieldValue(F(spec.name));
        EXPECT_TRUE(node.IsNull()) << spec.name;
        EXPECT_EQ(node.DataType(), type(QStringLiteral("Integer"))) << spec.name;
    }
}

TEST_F(QelDataSetBridge, AddFieldsAsChildrenMakesStringNodesInFieldOrder)
{
    TQelTree tree;
    // An existing node is found ignoring case, keeps its place and its type.
    TQelNode* existing = tree.SetValue(QStringLiteral("i"), Variant(1));
    // Each field goes to the child of its name, and a child is added where none is found.
    tree.AddFieldsAsChildren(&ds.Fields());

    // The counts agree only if the node "i" was reused for field I. A lookup that minded case
    // would have added a second node and left one child too many.
    ASSERT_EQ(tree.ChildCount(), ds.Fields().Count());
    EXPECT_EQ(tree.Children(0), existing);
    EXPECT_EQ(existing->Name(), QStringLiteral("i"));
    expectValue(*existing, Variant(42), QStringLiteral("i"));
    EXPECT_EQ(existing->DataType(), type(QStringLiteral("Integer")));
    QStringList names;
    for (TQelNode* child : tree.NodeList())
        names << child->Name();
    QStringList fieldNames;
    for (const TFieldSpec& spec : fieldSpecs)
        if (QLatin1String(spec.name) != QLatin1String("I"))
            fieldNames << QString::fromLatin1(spec.name);
    EXPECT_EQ(names.mid(1), fieldNames);
    for (TQelNode* child : tree.NodeList().mid(1)) {
        EXPECT_EQ(child->DataType(), type(QStringLiteral("String"))) << qPrintable(child->Name());
        // New nodes are String nodes, so their value is the field's text. This holds for L and FWC
        // as well, which the base conversion refuses.
        expectValue(*child, Variant(F(qPrintable(child->Name()))->AsString()), child->Name());
    }
    EXPECT_EQ(tree.GetString(QStringLiteral("DT")), QStringLiteral("04/03/2012 10:30:15"));
    EXPECT_EQ(tree.GetString(QStringLiteral("M")), memoText);

    // A second call on another record reuses the nodes: the count stays the same and the old
    // values give way to nulls, so one tree can be filled from record after record.
    ds.Last();
    tree.AddFieldsAsChildren(&ds.Fields());
    EXPECT_EQ(tree.ChildCount(), ds.Fields().Count());
    for (TQelNode* child : tree.NodeList())
        EXPECT_TRUE(child->IsNull()) << qPrintable(child->Name());
}

TEST_F(QelDataSetBridge, NodesIntoFields)
{
    // Each setter runs on a new node, and the value is then converted to suit the field: text "12"
    // becomes the integer 12 in I, and a full date-time written to T keeps only 10:30:15. The
    // expected kind is that of the field's AsVariant, which is Currency for BCD but text for FMT.
    const struct
    {
        std::function<void(TQelNode&)> set;
        const char* field;
        Variant expected; // the field's AsVariant
    } cases[] = {
        {[](TQelNode& n) { n.SetAsString(QStringLiteral("Grace")); }, "S", Variant(QStringLiteral("Grace"))},
        {[](TQelNode& n) { n.SetAsString(QStringLiteral("12")); }, "I", Variant(12)},
        {[](TQelNode& n) { n.SetAsString(memoText); }, "M", Variant(memoText)},
        {[](TQelNode& n) { n.SetAsString(memoText); }, "WM", Variant(memoText)},
        {[](TQelNode& n) { n.SetAsInteger(7); }, "SI", Variant(7)},
        {[](TQelNode& n) { n.SetAsInteger(7); }, "WO", Variant(7)},
        {[](TQelNode& n) { n.SetAsBoolean(true); }, "B", Variant(true)},
        {[](TQelNode& n) { n.SetAsString(QStringLiteral("false")); }, "B", Variant(false)},
        {[](TQelNode& n) { n.SetAsFloat(2.25); }, "F", Variant(2.25)},
        {[](TQelNode& n) { n.SetAsCurrency(Currency::FromDouble(99.99)); }, "C", Variant(Currency::FromDouble(99.99))},
        {[](TQelNode& n) { n.SetAsDecimal(12.3456); }, "BCD", Variant(Currency::FromDouble(12.3456))},
        {[](TQelNode& n) { n.SetAsDecimal(1234.5678); }, "FMT", Variant(QStringLiteral("1234.5678"))},
        {[](TQelNode& n) { n.SetAsDate(day()); }, "D", Variant::FromDateTime(day())},
        {[](TQelNode& n) { n.SetAsDateTime(moment()); }, "T", Variant::FromDateTime(dayTime())},
        {[](TQelNode& n) { n.SetAsDateTime(moment()); }, "DT", Variant::FromDateTime(moment())},
        {[](TQelNode& n) { n.SetAsDateTime(moment()); }, "TS", Variant::FromDateTime(moment())},
        {[](TQelNode& n) { n.SetAsString(QStringLiteral("2012-03-04 10:30:15")); }, "DT",
         Variant::FromDateTime(moment())},
    };
    // Opens a new record that the whole test writes to and never posts. The Cancel at the end
    // drops it, and until then values from earlier rows remain in it.
    ds.Append();
    for (const auto& c : cases) {
        TQelNode node(QStringLiteral("n"));
        c.set(node);
        node.AssignValueToField(F(c.field));
        expectSame(F(c.field)->AsVariant(), c.expected, QString::fromLatin1(c.field));
    }

    TQelNode bytes(QStringLiteral("n"));
    bytes.SetAsBytes(binary);
    bytes.AssignValueToField(F("BL"));
    EXPECT_EQ(F("BL")->AsBytes(), binary);

    // A Null node clears the field.
    TQelNode null(QStringLiteral("n"));
    null.SetAsInteger(3);
    null.SetToNull();
    null.AssignValueToField(F("I"));
    EXPECT_TRUE(F("I")->IsNull());
    null.AssignValueToField(F("BL"));
    EXPECT_TRUE(F("BL")->IsNull());
    null.AssignValueToField(F("L")); // no conversion is asked of a Null node
    EXPECT_TRUE(F("L")->IsNull());

    // The same two fields accepted a Null node, but a value needs a conversion and is refused. The
    // field must still be null after the error.
    for (const char* field : {"L", "FWC"}) {
        TQelNode node(QStringLiteral("n"), Variant(5));
        expectMessage([&] { node.AssignValueToField(F(field)); },
                      QStringLiteral("TQelDataType.InternalNodeToField: Field data type %1 not supported.")
                          .arg(EnumName(F(field)->DataType())));
        EXPECT_TRUE(F(field)->IsNull());
    }
    ds.Cancel();
}

// A record read into nodes of the matching types and written into a new
// record gives the same values back; read into the String nodes of
// AddFieldsAsChildren, the text, number and Boolean kinds come back as well.
// Dates read as text do not: a text is read back as a date only in the fixed
// form "yyyy-mm-dd", which raises and leaves the field as it was.
TEST_F(QelDataSetBridge, RecordsRoundTripThroughNodes)
{
    // L and FWC are left out because a value cannot be written to them from a node.
    const struct
    {
        const char* field;
        const char* type;
    } cases[] = {
        {"S", "String"},  {"W", "String"},      {"FC", "String"},   {"M", "Memo"},      {"WM", "Memo"},
        {"SI", "Integer"}, {"I", "Integer"},    {"WO", "Integer"},  {"B", "Boolean"},   {"F", "Float"},
        {"C", "Currency"}, {"BCD", "Decimal"},  {"FMT", "Decimal"}, {"D", "Date"},      {"T", "Time"},
        {"DT", "DateTime"}, {"TS", "DateTime"}, {"BL", "Blob"},
    };
    // The type is set before the field is read, because AssignFieldValue keeps the node's type and
    // converts to it. Both trees must be filled here, while the data set still stands on the
    // original record.
    TQelTree typed;
    for (const auto& c : cases) {
        TQelNode* node = typed.AddChild(QString::fromLatin1(c.field));
        node->SetDataType(type(QString::fromLatin1(c.type)));
        node->AssignFieldValue(F(c.field));
    }
    TQelTree texts;
    texts.AddFieldsAsChildren(&ds.Fields());

    // Fields that are copied only from the typed tree. In the record written from the text tree
    // they are skipped and stay null, which the date check at the end relies on.
    const auto onlyTyped = [](const char* field) {
        return QStringList{"D", "T", "DT", "TS", "BL"}.contains(QLatin1String(field));
    };
    for (TQelTree* tree : {&typed, &texts}) {
        ds.Append();
        for (const auto& c : cases)
            if (tree == &typed || !onlyTyped(c.field))
                tree->GetNode(QString::fromLatin1(c.field))->AssignValueToField(F(c.field));
        ds.Post();
        // The bookmark is taken after Post, when the new record is in place. The loop below moves
        // between the original and the copy, so the original's values are saved in locals before
        // each jump.
        const TBookmark copy = ds.Bookmark();
        for (const auto& c : cases) {
            if (tree == &texts && onlyTyped(c.field))
                continue;
            ds.First();
            const Variant original = F(c.field)->AsVariant();
            const QByteArray originalBytes = F(c.field)->IsBlob() ? F(c.field)->AsBytes() : QByteArray();
            ds.GotoBookmark(copy);
            expectSame(F(c.field)->AsVariant(), original,
                       QString::fromLatin1(c.field) + (tree == &typed ? " typed" : " as text"));
            if (F(c.field)->IsBlob()) {
                EXPECT_EQ(F(c.field)->AsBytes(), originalBytes) << c.field;
            }
        }
    }

    // The last comparison left the data set on the record written from the text tree, where D was
    // never filled. D being null after the failed write therefore shows that nothing was stored,
    // and the same node succeeds once its text is 2012-03-04.
    ds.Edit();
    EXPECT_EQ(texts.GetString(QStringLiteral("D")), QStringLiteral("04/03/2012"));
    EXPECT_THROW(texts.GetNode(QStringLiteral("D"))->AssignValueToField(F("D")), EConvertError);
    EXPECT_TRUE(F("D")->IsNull());
    texts.SetString(QStringLiteral("D"), QStringLiteral("2012-03-04"));
    texts.GetNode(QStringLiteral("D"))->AssignValueToField(F("D"));
    expectSame(F("D")->AsVariant(), Variant::FromDateTime(day()), QStringLiteral("D"));
    ds.Cancel();
}

TEST_F(QelDataSetBridge, NodesIntoParameters)
{
    // The node's type picks the parameter's type and the form of its value. A Time node drops the
    // date from moment(), but a Date node passes the whole moment on, time included. The text
    // "2KB" in an Integer node is read as 2 * 1024 = 2048.
    const struct
    {
        const char* type;
        std::function<void(TQelNode&)> set;
        TFieldType paramType;
        Variant expected;
    } cases[] = {
        {"String", [](TQelNode& n) { n.SetAsString(QStringLiteral("Ada")); }, TFieldType::ftString,
         Variant(QStringLiteral("Ada"))},
        {"String", [](TQelNode& n) { n.SetValue(Variant(42)); }, TFieldType::ftString, Variant(QStringLiteral("42"))},
        {"Memo", [](TQelNode& n) { n.SetValue(Variant(memoText)); }, TFieldType::ftString, Variant(memoText)},
        {"Integer", [](TQelNode& n) { n.SetAsInteger(-9); }, TFieldType::ftInteger, Variant(-9)},
        {"Integer", [](TQelNode& n) { n.SetValue(Variant(QStringLiteral("2KB"))); }, TFieldType::ftInteger,
         Variant(2048)},
        {"Boolean", [](TQelNode& n) { n.SetAsBoolean(true); }, TFieldType::ftBoolean, Variant(true)},
        {"Float", [](TQelNode& n) { n.SetAsFloat(0.125); }, TFieldType::ftFloat, Variant(0.125)},
        {"Currency", [](TQelNode& n) { n.SetAsCurrency(Currency::FromDouble(1234.5)); }, TFieldType::ftCurrency,
         Variant(Currency::FromDouble(1234.5))},
        {"Decimal", [](TQelNode& n) { n.SetAsDecimal(1234.5678); }, TFieldType::ftFMTBcd, Variant(1234.5678)},
        {"Date", [](TQelNode& n) { n.SetValue(Variant::FromDateTime(moment())); }, TFieldType::ftDate,
         Variant::FromDateTime(moment())},
        {"Date", [](TQelNode& n) { n.SetValue(Variant(QStringLiteral("2012-03-04"))); }, TFieldType::ftDate,
         Variant::FromDateTime(day())},
        {"Time", [](TQelNode& n) { n.SetValue(Variant::FromDateTime(moment())); }, TFieldType::ftTime,
         Variant::FromDateTime(dayTime())},
        {"DateTime", [](TQelNode& n) { n.SetAsDateTime(moment()); }, TFieldType::ftDateTime,
         Variant::FromDateTime(moment())},
        {"Blob", [](TQelNode& n) { n.SetAsBytes(binary); }, TFieldType::ftBlob, QelBytesToVariant(binary)},
    };
    for (const auto& c : cases) {
        auto node = typedNode(QString::fromLatin1(c.type));
        // Setting a value can change a node's type to suit the value: SetValue with 42 would make
        // the String node an Integer one. The lock holds the type under test, and the ASSERT below
        // stops the test if it did not.
        node->LockDataType();
        c.set(*node);
        node->UnlockDataType();
        ASSERT_EQ(node->DataType(), type(QString::fromLatin1(c.type))) << c.type;
        TParams params;
        TParam* param = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("P"), TParamType::ptInput);
        node->AssignValueToParam(param);
        EXPECT_EQ(param->DataType(), c.paramType) << c.type;
        expectSame(param->Value(), c.expected, QString::fromLatin1(c.type));
        EXPECT_TRUE(param->Bound()) << c.type;
        // AssignValueToParam leaves the name alone, although the node is called "n". AssignToParam
        // is the call that renames.
        EXPECT_EQ(param->Name(), QStringLiteral("P"));
    }
    // The empty array has to survive the byte helpers as well, since no row above covers it.
    EXPECT_EQ(QelVariantToBytes(QelBytesToVariant(QByteArray())), QByteArray());

    // The node is an Integer one, so the two refusing types are called directly instead of through
    // the node. One parameter serves both calls and must still be unbound after them.
    TQelNode number(QStringLiteral("n"), Variant(5));
    TParams params;
    TParam* param = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("P"), TParamType::ptInput);
    expectMessage([&] { type(QStringLiteral("Object"))->NodeToParam(&number, param); },
                  QStringLiteral("TQelObjectDataType.InternalNodeToParam: Unsupported call."));
    expectMessage([&] { TQelDecimalNumericDataTypeBase().NodeToParam(&number, param); },
                  QStringLiteral("TQelDecimalNumericDataTypeBase.InternalNodeToParam: Unsupported call."));
    EXPECT_FALSE(param->Bound());
}

TEST_F(QelDataSetBridge, NullNodesIntoParameters)
{
    // Object is in the list although it refuses a node with a value: a Null node is dealt with
    // before the type's own conversion is asked. Its field type is ftUnknown, so the untyped
    // parameter stays untyped but is still bound.
    for (const char* name : {"String", "Memo", "Blob", "Date", "Time", "DateTime", "Boolean", "Integer", "Currency",
                             "Float", "Decimal", "Object"}) {
        auto node = typedNode(QString::fromLatin1(name));
        TParams params;
        // An untyped parameter takes the data type's field type, bound to Null.
        TParam* untyped = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("A"), TParamType::ptInput);
        node->AssignValueToParam(untyped);
        EXPECT_EQ(untyped->DataType(), node->DataType()->GetFieldType()) << name;
        EXPECT_TRUE(untyped->Value().IsNull()) << name;
        EXPECT_TRUE(untyped->Bound()) << name;
        // A typed one keeps its type and loses its value.
        TParam* typed = params.CreateParam(TFieldType::ftSmallint, QStringLiteral("B"), TParamType::ptInput);
        // The value 3 is there to be lost. Without it the parameter would be null from the start
        // and the check below would prove nothing.
        typed->SetValue(Variant(3));
        node->AssignValueToParam(typed);
        EXPECT_EQ(typed->DataType(), TFieldType::ftSmallint) << name;
        EXPECT_TRUE(typed->IsNull()) << name;
    }
}

TEST_F(QelDataSetBridge, AssignToParamAlsoNamesTheParameter)
{
    TQelTree tree;
    // The path makes a child below "a". The parameter takes only the node's own name, CustomerId,
    // without the path.
    TQelNode* node = tree.SetValue(QStringLiteral("a/CustomerId"), Variant(17));
    TParams params;
    TParam* param = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("Old"), TParamType::ptInput);
    node->AssignToParam(param);
    EXPECT_EQ(param->Name(), QStringLiteral("CustomerId"));
    EXPECT_EQ(param->DataType(), TFieldType::ftInteger);
    EXPECT_EQ(param->AsInteger(), 17);
    // The collection finds the same parameter under its new name, ignoring case, so the renaming
    // is visible to lookups by name.
    EXPECT_EQ(params.FindParam(QStringLiteral("customerid")), param);
}

TEST_F(QelDataSetBridge, ArgumentsAreRequired)
{
    TQelNode node(QStringLiteral("n"), Variant(1));
    TQelTree tree;
    TParams params;
    TParam* param = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("P"), TParamType::ptInput);
    // A null field, parameter or field list raises EAssertionFailed at each of these entry points.
    // The node has a value, so the checks do not depend on it being Null.
    EXPECT_THROW(node.AssignFieldValue(nullptr), EAssertionFailed);
    EXPECT_THROW(node.AssignValueToField(nullptr), EAssertionFailed);
    EXPECT_THROW(node.AssignValueToParam(nullptr), EAssertionFailed);
    EXPECT_THROW(node.AssignToParam(nullptr), EAssertionFailed);
    EXPECT_THROW(tree.AddFieldsAsChildren(nullptr), EAssertionFailed);
    // The data type's own methods can be called without going through a node, so they have to
    // check the node argument themselves.
    TQelDataType* integer = type(QStringLiteral("Integer"));
    EXPECT_THROW(integer->FieldValueToNode(F("I"), nullptr), EAssertionFailed);
    EXPECT_THROW(integer->NodeToField(nullptr, F("I")), EAssertionFailed);
    EXPECT_THROW(integer->NodeToParam(nullptr, param), EAssertionFailed);
    // The refused calls above must not leave the node locked, or its type could no longer follow
    // later values.
    EXPECT_FALSE(node.IsDataTypeLocked());
}
