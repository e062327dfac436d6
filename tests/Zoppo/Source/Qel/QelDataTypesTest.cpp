/*
 * Covers looking up data types by name, turning a node's value into JSON and XML text and back,
 * and picking a type for a YAML scalar. Most tests store a value in a node and then call the
 * node's own data type with that same node, so the type left by the setter decides the form of the
 * output. Format settings are passed in explicitly, which keeps the results independent of the
 * machine's locale. The later tests cover the null-safe variant helpers, the escaping functions
 * and filling a record's children from a JSON object.
 */
#include "QelJSON.h"
#include "QelTree.h"
#include "QelVariantUtils.h"
#include "QelXML.h"
#include "QelYAML.h"

#include "DateTime.h"

#include <gtest/gtest.h>

namespace {

// Goes through the shared factory. An unknown name raises EQelError instead of giving a null
// pointer, so callers can dereference the result directly.
TQelDataType* type(const char* name)
{
    return DataTypeFactory()->GetDataType(QString::fromLatin1(name));
}

} // namespace

TEST(QelDataTypes, FactorySharesOneInstancePerIdText)
{
    TQelDataType* string = type("String");
    EXPECT_EQ(type("String"), string);
    // Another spelling still finds the TQelStringDataType class but yields a separate instance, so
    // comparing data types by pointer holds only for names spelled alike.
    EXPECT_NE(type("string"), string);
    EXPECT_EQ(type("string")->ClassName(), QStringLiteral("TQelStringDataType"));
    EXPECT_EQ(DataTypeFactory()->GetDataType(&TQelCurrencyDataType::ClassInfo()), type("Currency"));
    EXPECT_THROW(type("NoSuchType"), EQelError);
    EXPECT_EQ(type("Memo")->GetTypeName(), QStringLiteral("Memo"));
    // The ids are compared as an ordered list: a type that is added, dropped or moved makes this
    // fail.
    EXPECT_EQ(DataTypeRegistry()->GetClassIds(),
              (QStringList{"String", "Memo", "Blob", "Integer", "Date", "Time", "DateTime", "Boolean", "Float",
                           "Currency", "Decimal", "Object"}));
}

TEST(QelDataTypes, Properties)
{
    // The display width is capped at 80 for strings, so 120 gives 80 while 30 stays 30.
    EXPECT_EQ(type("String")->GetDefaultDisplayWidth(120), 80);
    EXPECT_EQ(type("String")->GetDefaultDisplayWidth(30), 30);
    // A String of size 0 counts as a blob and one of size 10 does not, whereas a Memo is a blob
    // even with a size.
    EXPECT_TRUE(type("String")->IsBlob(0));
    EXPECT_FALSE(type("String")->IsBlob(10));
    EXPECT_TRUE(type("Memo")->IsBlob(10));
    EXPECT_FALSE(type("Memo")->HasSize());
    EXPECT_EQ(type("Integer")->GetDefaultColumnAlignment(), QStringLiteral("right"));
    EXPECT_FALSE(type("Boolean")->NeedsQuotes());
    EXPECT_TRUE(type("Date")->GetDefaultEmptyAsNull());
    EXPECT_FALSE(type("Blob")->SupportsJSON());
    EXPECT_EQ(type("Decimal")->GetJSTypeName(), QStringLiteral("float"));
    EXPECT_TRUE(type("Currency")->HasScale());
}

TEST(QelDataTypes, JsonAndXmlForms)
{
    TFormatSettings fs = TFormatSettings::Invariant();
    TQelNode node(QStringLiteral("Title"));
    // A null node gives the word null; with the last argument true it gives an empty text instead.
    EXPECT_EQ(node.DataType()->NodeToJSONValue(false, &node, fs, true, false), QStringLiteral("null"));
    EXPECT_EQ(node.DataType()->NodeToJSONValue(false, &node, fs, true, true), QString());
    node.SetAsBoolean(true);
    EXPECT_EQ(node.DataType()->NodeToJSONValue(false, &node, fs, false, false), QStringLiteral("true"));
    EXPECT_EQ(node.DataType()->NodeToXMLValue(false, &node, fs, false), QStringLiteral("<Title>true</Title>"));
    node.SetAsString(QStringLiteral("say \"hi\"\r\nC:\\dir"));
    // CR LF collapses into one \n escape, while the quotes and the backslash each gain a
    // backslash.
    EXPECT_EQ(node.DataType()->NodeToJSONValue(false, &node, fs, true, false),
              QStringLiteral("\"say \\\"hi\\\"\\nC:\\\\dir\""));
    node.SetAsString(QStringLiteral("a < b"));
    EXPECT_EQ(node.DataType()->NodeToXMLValue(false, &node, fs, false), QStringLiteral("<Title>a &lt; b</Title>"));
    // A text that is itself an XML document is embedded as markup, not escaped, and loses its
    // declaration, DOCTYPE and xmlns attribute. The blanks on both sides of the removed attribute
    // stay, hence the two blanks before k.
    node.SetAsString(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE x><root xmlns=\"urn:a\" "
                                    "k=\"1\">t</root>"));
    EXPECT_EQ(node.DataType()->NodeToXMLValue(false, &node, fs, false),
              QStringLiteral("<Title><root  k=\"1\">t</root></Title>"));

    TQelNode boolean(QStringLiteral("b"));
    // Gives the node the Boolean type first, so that the JSON texts below are read as booleans.
    // "ON" then means true, "1" means false, and NULL in capitals empties the node.
    boolean.SetAsBoolean(false);
    boolean.SetAsJSONValue(QStringLiteral("ON"), false, fs);
    EXPECT_TRUE(boolean.AsBoolean());
    boolean.SetAsJSONValue(QStringLiteral("1"), false, fs);
    EXPECT_FALSE(boolean.AsBoolean());
    boolean.SetAsJSONValue(QStringLiteral("NULL"), false, fs);
    EXPECT_TRUE(boolean.IsNull());
}

TEST(QelDataTypes, AmountPattern)
{
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.CurrencyDecimals = 2;
    TQelNode node(QStringLiteral("n"));
    node.SetAsCurrency(Currency::FromDouble(1234.5));
    // With the first argument true the thousands are grouped, giving 1,234.50; with false the
    // separator is left out but both decimals stay.
    EXPECT_EQ(node.DataType()->NodeToJSONValue(true, &node, fs, false, false), QStringLiteral("1,234.50"));
    EXPECT_EQ(node.DataType()->NodeToJSONValue(false, &node, fs, false, false), QStringLiteral("1234.50"));
}

TEST(QelDataTypes, JavaScriptDates)
{
    // The time is taken as written and the GMT+0100 offset is not applied: 10:30:15 is 37815
    // seconds, stored as the fraction 37815 / 86400 of a day.
    EXPECT_EQ(ParseJSDateTime(QStringLiteral("Sun Mar 04 2012 10:30:15 GMT+0100 (CET)")),
              QDateToDays(QDate(2012, 3, 4)) + (10 * 3600 + 30 * 60 + 15) / 86400.0);
    // An unknown month name and a text that is too short both raise, so no default date slips
    // through.
    EXPECT_THROW(ParseJSDateTime(QStringLiteral("Sun Xyz 04 2012 10:30:15")), EConvertError);
    EXPECT_THROW(ParseJSDateTime(QStringLiteral("short")), EConvertError);
}

TEST(QelDataTypes, TypingOfYamlValues)
{
    const TFormatSettings& fs = TQelYAMLReader::YAMLFormatSettings();
    // Each row holds the scalar's text, whether it stood in quotes, and the type it must get.
    // Quotes make "12" a String but leave 04/03/2012 a Date, and a time needs its seconds: 12:30
    // stays a String while 12:30:00 is a Time.
    struct Case
    {
        const char* text;
        bool quoted;
        const char* type;
    } cases[] = {
        {"12", false, "Integer"},       {"1.5", false, "Float"},        {"True", false, "Boolean"},
        {"false", false, "Boolean"},    {"yes", false, "String"},       {"12", true, "String"},
        {"12:30", false, "String"},     {"12:30:00", false, "Time"},    {"04/03/2012", false, "Date"},
        {"04/03/2012", true, "Date"},   {"04/03/2012 10:30:00", false, "DateTime"},
        {"1,5", false, "String"},       {"", false, "String"},          {"+5", false, "Integer"},
        // texts that the platform's conversions would take for numbers
        {"$1F", false, "String"},       {"X1", false, "String"},        {"0x10", false, "String"},
        {"Nan", false, "String"},       {"inf", false, "String"},       {"-INF", false, "String"},
        // an integer beyond 32 bits keeps every digit
        {"9007199254740993", false, "Integer"},                         {"1e5", false, "Float"},
    };
    for (const Case& c : cases) {
        // A fresh node for each row, so that no type or value carries over from the row before.
        TQelNode node(QStringLiteral("n"));
        TQelDataType::SetNodeDataTypeAndValueFromYaml(QString::fromLatin1(c.text), &node, fs, c.quoted);
        EXPECT_EQ(node.DataType()->GetTypeName(), QString::fromLatin1(c.type)) << c.text;
    }
    // This number is 2^53 + 1, which a double cannot hold; a detour through floating point would
    // end in 2 instead of 3.
    TQelNode big(QStringLiteral("n"));
    TQelDataType::SetNodeDataTypeAndValueFromYaml(QStringLiteral("9007199254740993"), &big, fs, false);
    EXPECT_EQ(big.AsString(), QStringLiteral("9007199254740993"));
    EXPECT_EQ(big.Value().ToInt64(), 9007199254740993LL);
    // A text kept as such still reads as the number it spells.
    TQelNode hex(QStringLiteral("n"));
    TQelDataType::SetNodeDataTypeAndValueFromYaml(QStringLiteral("$1F"), &hex, fs, false);
    // The dollar sign marks hexadecimal, so 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(hex.AsInteger(), 31);
}

TEST(QelDataTypes, TypingUsesFixedSettingsNotTheLocale)
{
    // German uses the comma as decimal separator, so 1.5 becomes a Float here only if the settings
    // passed in are used and not the locale.
    ScopedLocale locale(QStringLiteral("de_DE"));
    TQelNode node(QStringLiteral("n"));
    TQelDataType::SetNodeDataTypeAndValueFromYaml(QStringLiteral("1.5"), &node,
                                                  TQelYAMLReader::YAMLFormatSettings(), false);
    EXPECT_EQ(node.DataType()->GetTypeName(), QStringLiteral("Float"));
    EXPECT_EQ(node.AsFloat(), 1.5);
}

TEST(QelVariantUtils, NullSafeConversions)
{
    // Null and unassigned variants give the neutral value of the target type, but a text that is
    // not a number still raises.
    EXPECT_EQ(NullSafeVarToStr(Variant::Null()), QString());
    EXPECT_EQ(NullSafeVarToInteger(Variant()), 0);
    EXPECT_EQ(NullSafeVarToInteger(Variant(QStringLiteral("12"))), 12);
    EXPECT_FALSE(NullSafeVarToBoolean(Variant::Null()));
    EXPECT_THROW(NullSafeVarToFloat(Variant(QStringLiteral("x"))), EVariantError);
    EXPECT_TRUE(NullSafeVarLessOrEqual(Variant::Null(), Variant(5)));
    EXPECT_FALSE(NullSafeVarLessOrEqual(Variant(6), Variant(5)));
    EXPECT_TRUE(NullSafeVarLessOrEqual(Variant(), Variant(5)));
}

TEST(QelJsonXml, EscapingFunctions)
{
    // CR LF has to count as one break; replacing character by character would give two escapes
    // between a and b.
    EXPECT_EQ(JSONEscapeLineBreaks(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a\\nb\\nc\\nd"));
    EXPECT_EQ(XMLEscape(QStringLiteral("a & \"b\" \u0101")), QStringLiteral("a &amp; &quot;b&quot; \u0101"));
    // Positions count from 1, which leaves 0 free to mean that there is no header.
    EXPECT_EQ(XMLHeaderPos(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>")), 1);
    EXPECT_EQ(XMLHeaderPos(QStringLiteral("<a/>")), 0);
    QString twice = QStringLiteral("<a xmlns=\"x\"><b xmlns=\"y\"/></a>");
    EXPECT_TRUE(StripXMLNamespaces(twice));
    EXPECT_EQ(twice, QStringLiteral("<a ><b /></a>"));
    // The attribute value has no closing quote. The function then returns false and must leave the
    // text as it was.
    QString open = QStringLiteral("<a xmlns=\"x></a>");
    EXPECT_FALSE(StripXMLNamespaces(open));
    EXPECT_EQ(open, QStringLiteral("<a xmlns=\"x></a>"));
}

#include "QelSuperObject.h"

TEST(QelSuperObject, ChildrenFromJsonMembers)
{
    const TFormatSettings fs = TFormatSettings::Invariant();
    TQelNode record(QStringLiteral("r"));
    record.AddChild(QStringLiteral("Ids"), Variant(QStringLiteral("old")));
    TQelNode* flag = record.AddChild(QStringLiteral("Flag"));
    flag->SetAsBoolean(true);
    record.AddChild(QStringLiteral("Untouched"), Variant(7));
    const QJsonObject object{{"Ids", "3,4,5"}, {"Flag", ""}};
    // The last argument picks one item of a comma-separated text, counted from 0: item 1 of 3,4,5
    // is 4. A child without a matching JSON member keeps its value.
    SetChildValuesFromSuperObject(&record, object, true, fs, {}, 1);
    EXPECT_EQ(record.GetString(QStringLiteral("Ids")), QStringLiteral("4"));
    EXPECT_FALSE(flag->AsBoolean());
    EXPECT_EQ(record.GetInteger(QStringLiteral("Untouched")), 7);
    // Index 5 lies past the three items, which makes the child null and does not raise.
    SetChildValuesFromSuperObject(&record, object, true, fs, {}, 5);
    EXPECT_TRUE(record.FindNode(QStringLiteral("Ids"))->IsNull());
    // Index -1 takes the whole text without splitting it.
    SetChildValuesFromSuperObject(&record, object, true, fs, {}, -1);
    EXPECT_EQ(record.GetString(QStringLiteral("Ids")), QStringLiteral("3,4,5"));
    // The function maps a child's name to the member name to look for, so the child Ids finds the
    // member ids.
    SetChildValuesFromSuperObject(&record, QJsonObject{{"ids", "9"}}, true, fs,
                                  [](const QString& n) { return n.toLower(); });
    EXPECT_EQ(record.GetString(QStringLiteral("Ids")), QStringLiteral("9"));
}
