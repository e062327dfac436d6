/*
 * Checks how model descriptions kept as YAML files are read, resolved and written back.
 * Free-standing tests cover spec parsing, name helpers, the class registry, the Reference data
 * type and models built without a catalog. The other tests share a fixture that points the
 * configuration at a temporary folder, copies three sample models there and opens the catalog on
 * first use. A test therefore writes its extra model files first, then asks for a model, and only
 * then looks at fields, references or saved bytes. The home path and the label switch are
 * process-wide, so the fixture puts them back after each test.
 */
#include "ZoppoConfig.h"
#include "ZoppoMetadataModels.h"

#include "DateTime.h"
#include "FileUtils.h"
#include "FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The directory is joined to the macro at compile time, so the macro has to be a plain string
// literal. Names go through Latin-1, so keep fixture file names ASCII.
QString fixture(const char* name)
{
    return QStringLiteral(TAVORIN_TEST_DATA "/zoppo/models/") + QLatin1String(name);
}

// Opened without the Text flag, so CRLF line ends and a byte order mark reach the comparison
// unchanged. A file that cannot be opened reads as empty bytes, which shows up as a mismatch
// against a fixture that has content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A project of its own: the fixture models copied into its Models folder,
// the configuration instance reading its (missing) Config.yaml.
class ZoppoMetadataModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Has to be read before the next line replaces it; TearDown puts this value back.
        savedHome = TZConfig::GetAppHomePath();
        TZConfig::SetAppHomePath(dir.path());
        // Asked for only after the home path is set, so that the models land under the temporary
        // folder. The trailing slash matters because file names are appended to modelsPath
        // directly.
        modelsPath = TZConfig::GetMetadataPath() + QStringLiteral("Models/");
        ASSERT_TRUE(QDir().mkpath(modelsPath));
        for (const char* name : {"Customer.yaml", "Order.yaml", "OrderLine.yaml"})
            ASSERT_TRUE(QFile::copy(fixture(name), modelsPath + QLatin1String(name)));
        // Only the path is set here. Opening is left to open(), which gives a test the chance to
        // add or replace files first.
        models.SetPath(modelsPath);
    }
    // The catalog is closed while its folder and configuration still exist, then the configuration
    // instance is dropped so that the next test starts with a new one. The label switch is reset
    // here because some tests leave it on.
    void TearDown() override
    {
        if (models.IsOpen())
            models.Close();
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
        TZConfig::SetUseAltLabels(false);
    }
    // WriteOnly truncates, so an existing model of that name is replaced as a whole. The bytes go
    // out untranslated, which is why the callers spell out "\r\n". A failed ASSERT_TRUE leaves
    // only this helper; the calling test goes on.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(modelsPath + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Opens the catalog on the first call and afterwards only looks up the name. Call write()
    // before the first open() of a test, or close and reopen the catalog as some tests do.
    TZModel* open(const QString& name)
    {
        if (!models.IsOpen())
            models.Open();
        return models.ModelByName(name);
    }

    // Declared before models, so it is destroyed after it: the folder outlives the catalog that
    // works in it.
    QTemporaryDir dir;
    QString savedHome;
    QString modelsPath;
    ScopedFormatSettings formatGuard{FormatSettings};
    TZModels models;
};

} // namespace

TEST(ZoppoMetadataModels, ParseFieldSpec)
{
    struct Case
    {
        const char* text;
        const char* type;
        int size;
        int scale;
        bool required;
        bool key;
        const char* referenced;
    };
    // The suffixes are taken off from the end, " primary key" before " not null", whatever their
    // case. Missing size and scale read as 0, except that a reference has scale -1 and puts the
    // text in parentheses into ReferencedModelName. "reference(Customer)" shows that the keyword
    // is matched without regard to case while TypeName keeps the spelling as written. An empty
    // spec means String.
    const Case cases[] = {
        {"Integer not null primary key", "Integer", 0, 0, true, true, ""},
        {"String(50, 0)", "String", 50, 0, false, false, ""},
        {"Decimal(18,4)", "Decimal", 18, 4, false, false, ""},
        {"Decimal( 18 , 4 )", "Decimal", 18, 4, false, false, ""},
        {"Reference(Customer) not null", "Reference", 0, -1, true, false, "Customer"},
        {"reference(Customer)", "reference", 0, -1, false, false, "Customer"},
        {"", "String", 0, 0, false, false, ""},
        {"Memo NOT NULL", "Memo", 0, 0, true, false, ""},
        {"Boolean", "Boolean", 0, 0, false, false, ""},
        // Type names no data type knows are read like any other type.
        {"FixedChar(10) not null", "FixedChar", 10, 0, true, false, ""},
        {"WideMemo", "WideMemo", 0, 0, false, false, ""},
        {"Unknown(4, 2) primary key", "Unknown", 4, 2, false, true, ""},
    };
    for (const Case& c : cases) {
        // Names the failing row in the output, since the expectations below are the same for every
        // row.
        SCOPED_TRACE(c.text);
        const TZFieldSpec spec = ParseFieldSpec(QString::fromLatin1(c.text));
        EXPECT_EQ(spec.TypeName, QString::fromLatin1(c.type));
        EXPECT_EQ(spec.Size, c.size);
        EXPECT_EQ(spec.Scale, c.scale);
        EXPECT_EQ(spec.IsRequired, c.required);
        EXPECT_EQ(spec.IsKey, c.key);
        EXPECT_EQ(spec.ReferencedModelName, QString::fromLatin1(c.referenced));
    }
    // Only a trailing " not null" goes: the rest after ")" is read as the scale.
    for (const char* bad : {"String(50) primary key not null", "String(5x)", "Decimal(18, four)"}) {
        // In the first text " primary key" is not at the end, so only " not null" is removed and
        // "String(50) primary key" remains, whose tail is no number. The other two fail on a size
        // of "5x" and a scale of "four".
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseFieldSpec(QString::fromLatin1(bad)), EConvertError);
    }
}

TEST(ZoppoMetadataModels, NamesMadeReadable)
{
    // Underscores become spaces, and a capital after a small letter or a digit after a letter
    // starts a new word. Names in capitals are lowered except for the first letter of a word.
    // "Müller" guards against taking a non-ASCII letter for a word boundary.
    const std::pair<const char*, const char*> beautified[] = {
        {"CUSTOMER_NAME", "Customer Name"}, {"CUSTOMER", "Customer"},   {"CustomerName", "Customer Name"},
        {"Line2", "Line 2"},                {"customer_id", "Customer Id"}, {"ORDER_LINE", "Order Line"},
        {"Müller", "Müller"},               {"", ""},
    };
    // UTF-8 rather than Latin-1 is needed here, or the two bytes of "ü" would become two
    // characters.
    for (const auto& [name, expected] : beautified)
        EXPECT_EQ(BeautifyDBName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    // A final y turns into "ies" in the case of the name, a name ending in s stays as it is, and
    // the "_(...)" wrapper is removed before the plural is made. Of several words only the last
    // one changes.
    const std::pair<const char*, const char*> plurals[] = {
        {"Category", "Categories"}, {"Customer", "Customers"}, {"Address", "Address"},
        {"COUNTRY", "COUNTRIES"},   {"_(Order)", "Orders"},     {"", ""},
        {"Customer Order", "Customer Orders"},
    };
    for (const auto& [name, expected] : plurals)
        EXPECT_EQ(MakePlural(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST_F(ZoppoMetadataModelsTest, ModelPropertiesAndDefaults)
{
    TZModel* customer = open(QStringLiteral("Customer"));
    EXPECT_EQ(customer->ModelName(), QStringLiteral("Customer"));
    EXPECT_EQ(customer->DBTableName(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(customer->DisplayLabel(), QStringLiteral("Client"));
    EXPECT_EQ(customer->PluralDisplayLabel(), QStringLiteral("Clients"));
    EXPECT_EQ(customer->PluralModelName(), QStringLiteral("Customers"));
    EXPECT_EQ(customer->ImageName(), QStringLiteral("default_model"));
    EXPECT_TRUE(customer->IsLarge());
    EXPECT_FALSE(customer->IsReadOnly());
    EXPECT_EQ(customer->GetKeyFieldNames(), QStringList{QStringLiteral("CustomerId")});
    // The default sorting is the key column with its table name in front, while the lookup sorting
    // below is the bare name of the caption field.
    EXPECT_EQ(customer->DefaultSorting(), QStringLiteral("CUSTOMERS.CustomerId"));
    EXPECT_EQ(customer->CaptionField()->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(customer->LookupSorting(), QStringLiteral("Name"));
    EXPECT_EQ(customer->GetACURI(), QStringLiteral("metadata://Model/Customer"));
    EXPECT_EQ(customer->Fields()->GetResourceURI(), QStringLiteral("metadata://Model/Customer/ModelFields"));
    // The lookup ignores case, but the URI carries the declared spelling. It also leaves out the
    // ModelFields segment that the URI of the field list has.
    EXPECT_EQ(customer->FieldByName(QStringLiteral("name"))->GetResourceURI(),
              QStringLiteral("metadata://Model/Customer/Name"));
    EXPECT_EQ(customer->DatabaseName(), QStringLiteral("Main"));

    TZModelField* name = customer->FieldByName(QStringLiteral("Name"));
    EXPECT_EQ(name->DataType()->GetTypeName(), QStringLiteral("String"));
    EXPECT_EQ(name->Size(), 50);
    EXPECT_TRUE(name->IsRequired());
    EXPECT_FALSE(name->IsKey());
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Full name"));
    EXPECT_EQ(name->DisplayLabel_Grid(), QStringLiteral("Full name"));
    EXPECT_EQ(name->DisplayWidth(), 50);
    EXPECT_EQ(name->QualifiedDBColumnName(), QStringLiteral("CUSTOMERS.Name"));
    EXPECT_TRUE(name->EmptyAsNull());
    EXPECT_TRUE(name->CanInsert());

    TZModelField* notes = customer->FieldByName(QStringLiteral("Notes"));
    EXPECT_FALSE(notes->IsVisible());
    // The two lines are joined by CRLF, with no line break after the last one. For this field the
    // expression also takes the place of the column name.
    EXPECT_EQ(notes->Expression(), QStringLiteral("first line\r\nsecond line"));
    EXPECT_FALSE(notes->CanUpdate());
    EXPECT_EQ(notes->DBColumnNameOrExpression(), notes->Expression());
    EXPECT_EQ(notes->DataType()->GetTypeName(), QStringLiteral("Memo"));

    TZModelField* id = customer->FieldByName(QStringLiteral("CustomerId"));
    EXPECT_EQ(id->DefaultDisplayLabel(), QStringLiteral("Customer Id"));
    EXPECT_EQ(id->AutoCompleteMinChars(), 4);
    EXPECT_EQ(id->DefaultFilterConnector(), QStringLiteral("and"));

    // Switched after the labels were already read once, so this also proves that labels are looked
    // up on each call and not kept: "Client" becomes "Customer" on the same object.
    TZConfig::SetUseAltLabels(true);
    EXPECT_EQ(customer->DisplayLabel(), QStringLiteral("Customer"));
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Name"));
}

TEST_F(ZoppoMetadataModelsTest, ScalesAndDisplayFormats)
{
    write(QStringLiteral("Price.yaml"),
          "Fields:\r\n  Id: Integer primary key\r\n  Net: Decimal(18)\r\n  Tax: Decimal(18, 4)\r\n"
          "  Cost: Currency\r\n    DisplayFormat: \"#.00\"\r\n");
    TZModel* price = open(QStringLiteral("Price"));
    // Decimal(18) gives no scale, so two decimals are assumed and the format is ",0.00". With a
    // scale of 4, as for Tax, the format has four zeros. A DisplayFormat in the file wins over the
    // derived one, and an Integer field has none.
    EXPECT_EQ(price->FieldByName(QStringLiteral("Net"))->DecimalPrecision(), 2);
    EXPECT_EQ(price->FieldByName(QStringLiteral("Net"))->DisplayFormat(), QStringLiteral(",0.00"));
    EXPECT_EQ(price->FieldByName(QStringLiteral("Tax"))->DisplayFormat(), QStringLiteral(",0.0000"));
    EXPECT_EQ(price->FieldByName(QStringLiteral("Cost"))->DisplayFormat(), QStringLiteral("#.00"));
    EXPECT_EQ(price->FieldByName(QStringLiteral("Id"))->DisplayFormat(), QString());
    // The file holds no label, so the model name, which comes from the file name, serves as the
    // label.
    EXPECT_EQ(price->DisplayLabel(), QStringLiteral("Price"));
}

TEST_F(ZoppoMetadataModelsTest, ReferencesSubFieldsAndKeys)
{
    TZModel* order = open(QStringLiteral("Order"));
    TZModel* customer = models.ModelByName(QStringLiteral("Customer"));
    TZModel* line = models.ModelByName(QStringLiteral("OrderLine"));
    // Physical names are compared without regard to case. The third lookup returns null because
    // "Customer" is a model name, while the table of that model is CUSTOMERS.
    EXPECT_EQ(models.FindModelByPhysicalName(QStringLiteral("ORDER")), order);
    EXPECT_EQ(models.FindModelByPhysicalName(QStringLiteral("customers")), customer);
    EXPECT_EQ(models.FindModelByPhysicalName(QStringLiteral("Customer")), nullptr);

    TZModelField* reference = order->FieldByName(QStringLiteral("Customer"));
    EXPECT_TRUE(reference->IsReference());
    EXPECT_EQ(reference->DataType()->GetTypeName(), QStringLiteral("Reference"));
    EXPECT_EQ(reference->ReferencedModel(), customer);
    // The field itself is of type Reference; its actual type is that of the key it points to, here
    // the Integer CustomerId.
    EXPECT_EQ(reference->GetActualDataType()->GetTypeName(), QStringLiteral("Integer"));
    EXPECT_EQ(reference->ReferenceFieldNames(), QStringList{QStringLiteral("CustomerRef")});
    // A sub-field of a reference can be found by name from the model, although it sits inside the
    // Customer field and not in the top-level list.
    TZModelField* sub = order->FieldByName(QStringLiteral("CustomerRef"));
    EXPECT_EQ(sub->ParentField(), reference);
    EXPECT_TRUE(sub->IsContained());
    EXPECT_EQ(sub->DataType()->GetTypeName(), QStringLiteral("Integer"));
    EXPECT_TRUE(sub->IsRequired());
    EXPECT_EQ(sub->ReferencedModelName(), QStringLiteral("Customer"));
    EXPECT_EQ(order->FindReferenceField(QStringLiteral("customer_fk")), reference);
    // The list narrows the search to a reference that fits the given field names. The name of the
    // reference itself fits in any case, whereas a sub-field name together with an unknown name
    // gives null.
    EXPECT_EQ(order->FindReferenceField(QStringLiteral("Customer"), {QStringLiteral("customer")}), reference);
    EXPECT_EQ(order->FindReferenceField(QStringLiteral("Customer"), {QStringLiteral("CustomerRef"), QStringLiteral("x")}),
              nullptr);
    EXPECT_EQ(order->FindReferenceField(customer), reference);
    EXPECT_EQ(order->FindFieldByPhysicalName(QStringLiteral("CUSTOMERREF")), sub);

    // The walk over physical fields replaces a reference by its sub-fields: Customer is left out
    // and CustomerRef stands in its place.
    QStringList physical;
    order->EnumPhysicalFields([&physical](TZModelField* f) { physical << f->FieldName(); });
    EXPECT_EQ(physical, (QStringList{QStringLiteral("OrderId"), QStringLiteral("CustomerRef")}));

    // The sub-fields of a key reference are keys.
    EXPECT_EQ(line->GetKeyFieldNames(), (QStringList{QStringLiteral("OrderId"), QStringLiteral("LineNo")}));
    EXPECT_EQ(line->GetKeyDBColumnNames(true, false),
              (QStringList{QStringLiteral("OrderLine.OrderId"), QStringLiteral("OrderLine.LineNo")}));
    EXPECT_EQ(line->KeyFieldCount(), 2);
    // The index counts from 0, so 1 is the second key field.
    EXPECT_EQ(line->GetKeyField(1)->FieldName(), QStringLiteral("LineNo"));
    EXPECT_EQ(line->CaptionField()->FieldName(), QStringLiteral("Article"));

    TZModelDetailReference* lines = order->DetailReferenceByName(QStringLiteral("lines"));
    EXPECT_EQ(lines->DetailModel(), line);
    EXPECT_EQ(lines->Model(), order);
    // The link is resolved in the detail model: it is the field of OrderLine that refers back to
    // Order, not a field of the master.
    EXPECT_EQ(lines->ReferenceField(), line->FieldByName(QStringLiteral("Order")));
    EXPECT_EQ(lines->DisplayLabel(), QStringLiteral("Order Line"));
    EXPECT_EQ(order->FindDetailReferenceByModel(line), lines);
    EXPECT_EQ(order->FindDetailReferenceByModelName(QStringLiteral("orderline")), lines);
    EXPECT_EQ(order->FindDetailReferenceByField(line->FieldByName(QStringLiteral("Order"))), lines);
    // The Find methods answer null for an unknown name, while the ByName methods throw.
    EXPECT_EQ(order->FindDetailReference(QStringLiteral("Nothing")), nullptr);
    EXPECT_THROW(order->DetailReferenceByName(QStringLiteral("Nothing")), EQelError);
}

TEST_F(ZoppoMetadataModelsTest, BadModelsGiveTheirErrors)
{
    // These mistakes do not stop the model from opening. Each one surfaces only when the affected
    // field or detail reference is asked for, so one file can hold them side by side. Buyer and
    // Payer are valid on their own but make a search for "the" Customer reference ambiguous.
    write(QStringLiteral("Twice.yaml"),
          "Fields:\r\n  Id: Integer primary key\r\n  Buyer: Reference(Customer)\r\n  Payer: Reference(Customer)\r\n"
          "  Lost: Reference(Nobody)\r\n  Odd: FixedChar(1)\r\n  Size: String(5x)\r\n"
          "DetailReferences:\r\n  Orders: Order\r\n");
    write(QStringLiteral("Keyless.yaml"), "Fields:\r\n  Name: String(10)\r\n");
    write(QStringLiteral("Loop.yaml"), "Fields:\r\n  Self: Reference(Loop) primary key\r\n    Fields:\r\n      Me:\r\n");
    TZModel* twice = open(QStringLiteral("Twice"));
    // Two references match, so the answer is null and not the first of them. Naming Payer in the
    // next call settles the choice.
    EXPECT_EQ(twice->FindReferenceField(models.ModelByName(QStringLiteral("Customer"))), nullptr);
    EXPECT_EQ(twice->FindReferenceField(QStringLiteral("Customer"), {QStringLiteral("Payer")}),
              twice->FieldByName(QStringLiteral("Payer")));
    // try and catch are used instead of EXPECT_THROW because the message is checked too. FAIL() is
    // reached only if the call does not throw.
    try {
        twice->FieldByName(QStringLiteral("Lost"))->ReferencedModel();
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Object Nobody not found. (model Twice, field Lost)"));
    }
    try {
        twice->FieldByName(QStringLiteral("Odd"))->DataType();
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class FixedChar not found. (model Twice, field Odd)"));
    }
    // Parsing the spec needs no known data type, so the size can still be read from a field whose
    // DataType() has just thrown.
    EXPECT_EQ(ParseFieldSpec(twice->FieldByName(QStringLiteral("Odd"))).Size, 1);
    try {
        twice->FieldByName(QStringLiteral("Size"))->Size();
        FAIL();
    } catch (const EConvertError& e) {
        // Only the parts that matter are compared: the offending text and the added place, model
        // and field. The wording in between may change.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" (model Twice, field Size)"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("5x"))) << e.Message().toStdString();
    }
    try {
        twice->FieldByName(QStringLiteral("Missing"));
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field Missing not found."));
    }
    try {
        // Order has a reference to Customer but none to Twice, so the detail reference cannot be
        // tied to its master.
        twice->GetDetailReference(0)->ReferenceField();
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("No reference field in detail model Order to detail reference Orders in master model Twice."));
    }
    try {
        models.ModelByName(QStringLiteral("Keyless"))->GetKeyFieldNames();
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Model Keyless has no primary key."));
    }
    // A missing key does not affect the caption field, which is found without it.
    EXPECT_EQ(models.ModelByName(QStringLiteral("Keyless"))->CaptionField()->FieldName(), QStringLiteral("Name"));
    // A key that refers back to its own model is an error, not an endless walk.
    TZModelField* me = models.ModelByName(QStringLiteral("Loop"))->FieldByName(QStringLiteral("Me"));
    // Me has no type of its own, so it takes the type of the key that Self refers to. That model
    // is Loop, whose key is Me again. The size follows the same path.
    EXPECT_THROW(me->DataType(), EZError);
    EXPECT_THROW(me->Size(), EZError);
}

TEST_F(ZoppoMetadataModelsTest, SavingDropsOnlyBareHelperNodes)
{
    TZModel* customer = open(QStringLiteral("Customer"));
    TZModel* order = models.ModelByName(QStringLiteral("Order"));
    // The result is not needed; the call is there so that OrderLine, too, has been read before the
    // save.
    models.ModelByName(QStringLiteral("OrderLine"));
    // Reading creates empty nodes that saving takes away again.
    for (int i = 0; i < customer->FieldCount(); ++i) {
        customer->GetField(i)->Fields();
        customer->GetField(i)->FindField(QStringLiteral("Nothing"));
        customer->GetField(i)->Rules();
    }
    // Added by hand and not by a getter, yet still a bare helper node, so it must not count as a
    // change either. All three files have to come out byte for byte as they were.
    customer->GetField(0)->AddChild(QStringLiteral("AllowedValues"));
    order->DetailReferences();
    customer->Rules();
    models.SaveAll();
    for (const char* name : {"Customer.yaml", "Order.yaml", "OrderLine.yaml"})
        EXPECT_EQ(readFile(modelsPath + QLatin1String(name)), readFile(fixture(name))) << name;

    // A changed model is written whole: its comments, the hand-set nodes and
    // the literal block stay; the empty DetailReferences node with a comment
    // above it stays, an empty Fields node under a field goes.
    TZModelField* email = As<TZModelField>(customer->Fields()->AddChild(QStringLiteral("Email"), Variant(QStringLiteral("String(80)"))));
    // Creates the empty Fields node that must be missing from the written file.
    email->Fields();
    customer->FieldByName(QStringLiteral("Name"))->SetString(QStringLiteral("DisplayLabel"), QStringLiteral("Customer name"));
    models.SaveAll();
    EXPECT_EQ(readFile(modelsPath + QStringLiteral("Customer.yaml")), readFile(fixture("Customer.expected.yaml")));
    EXPECT_EQ(readFile(modelsPath + QStringLiteral("Order.yaml")), readFile(fixture("Order.yaml")));

    // A second round from disk: the written file has to load and, with nothing changed, be left
    // alone by SaveAll. The pointers taken earlier are not used after Close; the model is fetched
    // again by name.
    models.Close();
    models.Open();
    models.SaveAll();
    EXPECT_EQ(readFile(modelsPath + QStringLiteral("Customer.yaml")), readFile(fixture("Customer.expected.yaml")));
    EXPECT_EQ(models.ModelByName(QStringLiteral("Customer"))->FieldByName(QStringLiteral("Email"))->Size(), 80);
}

TEST_F(ZoppoMetadataModelsTest, EmptyDetailReferencesWithoutCommentGo)
{
    // A name written twice by hand: both empty nodes go at once, so the next
    // run has nothing left to drop and writes nothing.
    write(QStringLiteral("Plain.yaml"),
          "Fields:\r\n  Id: Integer primary key\r\nDetailReferences:\r\nRules:\r\nDetailReferences:\r\n");
    TZModel* plain = open(QStringLiteral("Plain"));
    // Setting a value marks the model as changed. Without it SaveAll would leave the file alone,
    // as the second half of the test shows.
    plain->SetString(QStringLiteral("DisplayLabel"), QStringLiteral("Plain one"));
    models.SaveAll();
    // A rewritten file starts with a UTF-8 byte order mark even though the input had none, and the
    // new property goes to the end. The literal is split after the mark because the F of "Fields"
    // is a hex digit and would otherwise be read as part of the escape \xBF.
    EXPECT_EQ(readFile(modelsPath + QStringLiteral("Plain.yaml")),
              QByteArray("\xEF\xBB\xBF" "Fields:\r\n  Id: Integer primary key\r\nDisplayLabel: Plain one\r\n"));
    write(QStringLiteral("Plain.yaml"), "Fields:\r\n  Id: Integer primary key\r\nDetailReferences:\r\nDetailReferences:\r\n");
    models.Close();
    models.Open();
    // Brings the model in without changing it. Empty nodes alone are no reason to write, so both
    // DetailReferences lines survive and no byte order mark appears.
    models.FindModel(QStringLiteral("Plain"));
    models.SaveAll();
    EXPECT_EQ(readFile(modelsPath + QStringLiteral("Plain.yaml")),
              QByteArray("Fields:\r\n  Id: Integer primary key\r\nDetailReferences:\r\nDetailReferences:\r\n"));
}

TEST_F(ZoppoMetadataModelsTest, DefaultValues)
{
    // Has to exist before the default of Title is evaluated, as that value draws AppTitle from it.
    QFile config(TZConfig::GetMetadataPath() + QStringLiteral("Config.yaml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("AppTitle: Shop\r\n");
    config.close();
    write(QStringLiteral("Values.yaml"),
          "Fields:\r\n  Id: Integer primary key\r\n    DefaultValue: 7\r\n  Day: Date\r\n    DefaultValue: \"{Date}\"\r\n"
          "  Note: String(20)\r\n    DefaultValue: \"{date} 10:00\"\r\n  Title: String(20)\r\n"
          "    DefaultValue: \"%Config:AppTitle% order\"\r\n  Blank: String(5)\r\n");
    TZModel* values = open(QStringLiteral("Values"));
    EXPECT_EQ(values->FieldByName(QStringLiteral("Id"))->DefaultValue().ToInteger(), 7);
    // The date may change during the test. If midnight passes after this line, day holds the new
    // date, which no longer equals today but does equal the second Date() below.
    const TDateTime today = Date();
    const Variant day = values->FieldByName(QStringLiteral("Day"))->DefaultValue();
    EXPECT_TRUE(day.ToDouble() == today || day.ToDouble() == Date());
    // The placeholder is left alone in this string field, where more text follows it.
    // %Config:AppTitle%, by contrast, is replaced inside a longer text: "Shop" plus " order".
    EXPECT_EQ(VarToStr(values->FieldByName(QStringLiteral("Note"))->DefaultValue()), QStringLiteral("{date} 10:00"));
    EXPECT_EQ(VarToStr(values->FieldByName(QStringLiteral("Title"))->DefaultValue()), QStringLiteral("Shop order"));
    // A field without a DefaultValue gives a value that reads as an empty string, not an error.
    EXPECT_EQ(VarToStr(values->FieldByName(QStringLiteral("Blank"))->DefaultValue()), QString());
}

TEST(ZoppoMetadataModels, RegistryAcceptsOnlyModels)
{
    TZModelRegistry registry;
    try {
        // The base class TZMetadata is refused with an exception, and the id must not be left
        // behind in the registry.
        registry.RegisterClass(QStringLiteral("Odd"), &TZMetadata::ClassInfo());
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot register class TZMetadata (Id Odd). Class is not a TZModel subclass."));
    }
    EXPECT_FALSE(registry.HasClass(QStringLiteral("Odd")));
    registry.RegisterClass(QStringLiteral("Plain"), &TZModel::ClassInfo());
    // The first name is unknown, so the search falls through to the second, which matches "Plain"
    // in spite of its case.
    EXPECT_EQ(registry.FindClass(QStringLiteral("x"), QStringLiteral("plain")), &TZModel::ClassInfo());
}

TEST(ZoppoMetadataModels, ReferenceDataType)
{
    TQelDataType* type = DataTypeFactory()->GetDataType(QStringLiteral("Reference"));
    // An ASSERT, because the remaining checks make sense only if the factory hands out the special
    // reference type.
    ASSERT_NE(dynamic_cast<TZReferenceDataType*>(type), nullptr);
    EXPECT_EQ(type->GetTypeName(), QStringLiteral("Reference"));
    EXPECT_TRUE(type->SupportsEmptyAsNull());
    EXPECT_TRUE(type->GetDefaultEmptyAsNull());
    TQelNode node(QStringLiteral("Customer"));
    try {
        // A reference has no conversion from a YAML value to a node. The call has to throw and
        // name the method, not quietly do nothing.
        type->InternalYamlValueToNode(QStringLiteral("x"), &node, FormatSettings);
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TZReferenceDataType.InternalYamlValueToNode: Unsupported call."));
    }
}

TEST(ZoppoMetadataModels, FieldsOutsideACatalogUseTheirNodeType)
{
    TZModel model;
    model.SetPersistentName(QStringLiteral("Loose"));
    TQelNode* field = model.Fields()->AddChild(QStringLiteral("Kind"), Variant(QStringLiteral("FixedChar(3)")));
    auto* kind = As<TZModelField>(field);
    // Without a catalog there is no class lookup that could fail. The same FixedChar that throws
    // for a model in the catalog falls back to String here, while the size is still parsed from
    // the spec.
    EXPECT_EQ(kind->DataType()->GetTypeName(), QStringLiteral("String"));
    EXPECT_EQ(kind->Size(), 3);
    EXPECT_EQ(kind->Model(), &model);
    EXPECT_EQ(model.FindDefaultCaptionField(), kind);
    TZModel empty;
    // A model without fields has no caption field. The Find method reports this as null, but
    // CaptionField() treats it as a broken precondition and asserts.
    EXPECT_EQ(empty.FindDefaultCaptionField(), nullptr);
    EXPECT_THROW(empty.CaptionField(), EAssertionFailed);
}

TEST_F(ZoppoMetadataModelsTest, FieldListsFiltersAndRouters)
{
    // DatabaseRouter overrides the database name, which is "Main" for the Customer model. Hint2 is
    // the text used while alternative labels are on. BuyerId gets a physical name that differs
    // from its field name so that the two kinds of lookup can be told apart.
    write(QStringLiteral("Shop.yaml"),
          "DatabaseRouter:\r\n  DatabaseName: Stock\r\n"
          "Fields:\r\n  Id: Integer primary key\r\n  Status: String(1)\r\n    EmptyAsNull: False\r\n"
          "    AllowedValues:\r\n      A: Active\r\n      C: Closed\r\n    Hint: Current state\r\n    Hint2: Stato\r\n"
          "  Buyer: Reference(Customer)\r\n    EmptyAsNull: False\r\n    FilterBy:\r\n      BuyerId: A\r\n"
          "    Fields:\r\n      BuyerId:\r\n        PhysicalName: BUYER_ID\r\n");
    TZModel* shop = open(QStringLiteral("Shop"));
    EXPECT_EQ(shop->DatabaseName(), QStringLiteral("Stock"));
    TZModelField* status = shop->FieldByName(QStringLiteral("Status"));
    EXPECT_EQ(status->AllowedValues(), (TQelPairs{{QStringLiteral("A"), QStringLiteral("Active")},
                                                  {QStringLiteral("C"), QStringLiteral("Closed")}}));
    EXPECT_FALSE(status->EmptyAsNull());
    EXPECT_EQ(status->Hint(), QStringLiteral("Current state"));
    TZConfig::SetUseAltLabels(true);
    EXPECT_EQ(status->Hint(), QStringLiteral("Stato"));
    TZConfig::SetUseAltLabels(false);

    TZModelField* buyer = shop->FieldByName(QStringLiteral("Buyer"));
    TZModelField* buyerId = shop->FindFieldByPhysicalName(QStringLiteral("buyer_id"));
    ASSERT_NE(buyerId, nullptr);
    const auto filters = buyer->GetFilterByFields();
    // An ASSERT, since first() must not be called on an empty list.
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters.first().first, buyerId);
    EXPECT_EQ(filters.first().second, QStringLiteral("A"));
    // Status is a field of Shop but not a sub-field of Buyer. One such entry makes the whole call
    // throw; it is not skipped in favour of the valid one.
    buyer->FindChild(QStringLiteral("FilterBy"))->AddChild(QStringLiteral("Status"), Variant(QStringLiteral("C")));
    EXPECT_THROW(buyer->GetFilterByFields(), EZError);
    EXPECT_EQ(buyerId->FieldName(), QStringLiteral("BuyerId"));
    // Column name first, then the field name as its alias.
    EXPECT_EQ(buyerId->AliasedDBColumnName(), QStringLiteral("BUYER_ID BuyerId"));
    // Id is a primary key but is not marked "not null", and being a key alone does not make a
    // field required. So nothing matches and the result is null.
    EXPECT_EQ(shop->Fields()->FindFieldByPredicate([](TZModelField* f) { return f->IsRequired(); }), nullptr);
    EXPECT_EQ(shop->Fields()->FindFieldByPredicate([](TZModelField* f) { return f->IsReference(); }), buyer);
    EXPECT_EQ(shop->Fields()->GetFieldNames(),
              (QStringList{QStringLiteral("Id"), QStringLiteral("Status"), QStringLiteral("Buyer")}));
    // EnumFields stays on the top level: Buyer is visited, its sub-field BuyerId is not. This is
    // the counterpart of EnumPhysicalFields.
    QStringList top;
    shop->EnumFields([&top](TZModelField* f) { top << f->FieldName(); });
    EXPECT_EQ(top, shop->Fields()->GetFieldNames());
}

TEST_F(ZoppoMetadataModelsTest, BaseModelKeepsNoRecords)
{
    TZModel* model = open(QStringLiteral("Customer"));
    ASSERT_NE(model, nullptr);
    TZStore store;
    store.Header()->AddField(QStringLiteral("ID"))->SetDataType(DataTypeFactory()->GetDataType(QStringLiteral("Integer")));
    TZRecord* record = store.AppendRecord();
    record->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    int persisted = 0;
    // One counter serves both callbacks of the save calls and the one of LoadRecords, so a single
    // check at the end shows that none of them was called.
    const TZRecordProc count = [&](TZRecord*) { ++persisted; };
    // The plain model class has no storage behind it: loading reports 0 records and adds none,
    // although the filter would fit the record in the store.
    EXPECT_EQ(model->LoadRecords(&store, QStringLiteral("ID = 1"), QStringLiteral("ID"), 0, 10, count), 0);
    model->BeforeNewRecord(record, false);
    model->AfterNewRecord(record);
    model->SaveRecord(record, count, count, true);
    model->SaveRecords(&store, count, count, false);
    EXPECT_EQ(persisted, 0);
    EXPECT_EQ(store.RecordCount(), 1);
    // Had a save taken effect, the record would hardly still count as new. State, value and record
    // count together show that the calls left the store untouched.
    EXPECT_EQ(record->State(), TZRecordState::rsNew);
    EXPECT_EQ(record->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
}
