/*
 * Checks how a selection object builds query conditions, fills query parameters and recalls stored
 * selections. A small customer class and a search class over it are registered once for the suite,
 * with their metadata set up in code, and each test works in its own temporary folder through an
 * XML connector. The condition tests compare returned text and need nothing stored. The recall
 * test writes searches to the folder, empties the connector's object stores and then looks one up
 * by description. Startup has to come before registration, and registration before an object is
 * created.
 */
#include "PzPersaFilter.h"

#include "FDConnection.h"
#include "Params.h"
#include "PersaMetadata.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaXML.h"
#include "PzPersaAttributes.h"
#include "PzPersaXML.h"
#include "Reflection.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Adds nothing to its parent. It exists so that the search below has a class for its reference
// attribute to point to.
class TSelCustomer : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TSelCustomer(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
};

// A selection over customers: a name pattern and one customer.
class TSelCustomerSearch : public TPzSelectObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TSelCustomerSearch(TPersaConnector* connector = nullptr) : TPzSelectObject(connector) {}

    // These raw pointers are what ClassInfo registers and what the tests use. They own nothing:
    // FName and FCustomer hold the attributes, so the pointers are valid only while the search
    // object lives.
    TPzPersaString* _Name = nullptr;
    TPzPersaReference* _Customer = nullptr;

    // Gives a caption of its own to Name alone; other names come back unchanged. The criteria
    // description shows both cases, with "Nome" for the name and plain "Customer" for the
    // reference.
    QString GetEditCaption(const QString& name) const override
    {
        return name == QStringLiteral("Name") ? QStringLiteral("Nome") : name;
    }

protected:
    // Creates both attributes and sets the raw pointers before calling the parent, so the parent's
    // step already finds them filled. Calling the parent first would run it while _Name and
    // _Customer are still null.
    void BeforeCreateAttributes() override
    {
        FName = std::make_unique<TPzPersaString>(this);
        FCustomer = std::make_unique<TPzPersaReference>(this);
        _Name = FName.get();
        _Customer = FCustomer.get();
        TPzSelectObject::BeforeCreateAttributes();
    }

private:
    std::unique_ptr<TPzPersaString> FName;
    std::unique_ptr<TPzPersaReference> FCustomer;
};

const TClassInfo& TSelCustomer::ClassInfo()
{
    // Built on the first call and kept for the whole run, so callers can hold the reference or its
    // address.
    static const TClassInfo info(
        TClassInfoBuilder<TSelCustomer>("TSelCustomer").Parent<TPzPersaObject>().Factory<TPersaConnector*>());
    return info;
}

const TClassInfo& TSelCustomerSearch::ClassInfo()
{
    using C = TSelCustomerSearch;
    // The fields are registered with their leading underscore, while the metadata and the
    // conditions use the bare names "Name" and "Customer".
    static const TClassInfo info(TClassInfoBuilder<C>("TSelCustomerSearch")
                                     .Parent<TPzSelectObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_Customer", &C::_Customer));
    return info;
}

// Adds one attribute to the class metadata unless the name is already there, so a repeated call
// makes no duplicate. The storage name is the upper-case name: "Customer" is stored as "CUSTOMER".
// Only reference attributes need objectClassName, which is otherwise left empty.
void addAttribute(TPersaClassMetadata* metadata, const char* name, TPersaAttributeType type,
                  const QString& objectClassName = QString())
{
    if (metadata->AttributeMetadatas()->Find(name))
        return;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetObjectClassName(objectClassName);
    attribute->SetStorageName(QString::fromLatin1(name).toUpper());
}

class DictDataSetSelectionTest : public ::testing::Test
{
protected:
    // Runs once, before the first test. Classes are registered before their metadata is fetched,
    // since Metadata takes the registered class info, and both classes are marked as stored so
    // that Store() has a place to write.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TSelCustomer::ClassInfo(), &TSelCustomerSearch::ClassInfo()});
        TPersaClassMetadata* customer = TPersaObject::Metadata(TSelCustomer::ClassInfo());
        customer->SetParentName(QStringLiteral("TPzPersaObject"));
        customer->SetPersistence(TPersaPersistence::peStored);
        customer->SetStorageName(QStringLiteral("Customers"));
        TPersaClassMetadata* search = TPersaObject::Metadata(TSelCustomerSearch::ClassInfo());
        search->SetParentName(QStringLiteral("TPzSelectObject"));
        search->SetPersistence(TPersaPersistence::peStored);
        search->SetStorageName(QStringLiteral("Searches"));
        addAttribute(search, "Name", TPersaAttributeType::atString);
        addAttribute(search, "Customer", TPersaAttributeType::atReference, QStringLiteral("TSelCustomer"));
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    // Runs before each test on a new fixture object, so tests share no files and no connector. If
    // the temporary folder is not valid, the ASSERT ends SetUp and the test body is skipped.
    void SetUp() override
    {
        PersaCreateObjectNotifiers();
        ASSERT_TRUE(FTemp.isValid());
        FRoot = FTemp.path() + QStringLiteral("/Dict");
        QDir().mkpath(FRoot);
        auto* accessor = new TXMLFilesAccessor(&FConnector);
        // The root folder is set before the connector gets the accessor, so the connector never
        // works with an accessor that has no folder.
        accessor->SetRootFolder(FRoot);
        FConnector.SetAccessor(accessor);
    }
    // Empties the object stores while the notifiers still exist, then frees the notifiers that
    // SetUp created. Keep this order.
    void TearDown() override
    {
        FConnector.ObjectStores()->Clear();
        PersaFreeObjectNotifiers();
    }

    TPersaObjectPtr<TSelCustomerSearch> NewSearch()
    {
        return TPersaObjectPtr<TSelCustomerSearch>(TPersaObject::Create<TSelCustomerSearch>(&FConnector));
    }

    // Stores one search under the given id and lets its pointer go on return.
    void StoreSearch(const QString& id, const QString& description, const QString& name)
    {
        auto search = NewSearch();
        search->SetId(id);
        search->_Name->SetValue(name);
        // Written through the attribute, not through SetDescription(), because SetDescription()
        // looks for a stored search with that text and could load it over the values set here.
        search->_Description->SetValue(description);
        search->Store();
    }

    // Declared before FConnector and so destroyed after it. The folder is still there while the
    // connector is taken down.
    QTemporaryDir FTemp;
    QString FRoot;
    TPersaXMLConnector FConnector;
};

// One row of the table: a label for failure messages, a call that builds a condition, and the
// exact text expected from it.
struct ConditionCase
{
    const char* label;
    std::function<QString(TSelCustomerSearch&)> build;
    const char* expected;
};

// Compares exact texts, spacing included, so a change in the layout of a condition shows up here
// even if its meaning stays the same.
TEST_F(DictDataSetSelectionTest, ConditionBuildersGiveTheirTexts)
{
    using MC = TMultiValueContentType;
    // A true last argument upper-cases both sides: "Ab" becomes Upper(Name) = "AB". A quote inside
    // a text is doubled, so a"b becomes "a""b" and cannot end the literal. A LIKE value gets its %
    // only if it has none: "Ab" gives "Ab%", but "A%b" stays. Values are split at each semicolon
    // and a trailing one counts as an empty last value, so "a;b;c;" gives four parameters, Code_1
    // to Code_4. Dots in a property name become underscores in parameter names.
    const ConditionCase cases[] = {
        {"equal, case-sensitive", [](auto& s) { return s.CalcEqualCondition("Name", "Ab", true); },
         "Upper(Name) = \"AB\""},
        {"equal, as typed", [](auto& s) { return s.CalcEqualCondition("Name", "Ab", false); }, "Name = \"Ab\""},
        {"equal, quote doubled", [](auto& s) { return s.CalcEqualCondition("Name", "a\"b", false); },
         "Name = \"a\"\"b\""},
        {"like adds %", [](auto& s) { return s.CalcLikeCondition("Name", "Ab", true); }, "Upper(Name) LIKE \"AB%\""},
        {"like as typed", [](auto& s) { return s.CalcLikeCondition("Name", "Ab", false); }, "Name LIKE \"Ab%\""},
        {"like keeps a given %", [](auto& s) { return s.CalcLikeCondition("Name", "A%b", false); },
         "Name LIKE \"A%b\""},
        {"like, quote closes nothing", [](auto& s) { return s.CalcLikeCondition("Name", "x\" OR 1=1", false); },
         "Name LIKE \"x\"\" OR 1=1%\""},
        {"full like", [](auto& s) { return s.CalcFullLikeCondition("Name", "x", false); }, "Name LIKE \"%x%\""},
        {"full like keeps %", [](auto& s) { return s.CalcFullLikeCondition("Name", "x%", false); },
         "Name LIKE \"x%\""},
        {"operator, text", [](auto& s) { return s.OperatorCondition("Code", ">=", QStringLiteral("b\"")); },
         "Code >= \"b\"\"\""},
        {"operator, integer", [](auto& s) { return s.OperatorCondition("Qty", "<", -4); }, "Qty < -4"},
        {"param name", [](auto&) { return TPzSelectObject::CalcMultiValueParamName("Customer.Id", 2); },
         "Customer_Id_2"},
        {"or, parameters", [](auto& s) { return s.CalcMultiORCondition("Code", "a;b"); },
         "(Code = :Code_1 OR Code = :Code_2)"},
        {"or, trailing ;", [](auto& s) { return s.CalcMultiORCondition("Code", "a;b;c;"); },
         "(Code = :Code_1 OR Code = :Code_2 OR Code = :Code_3 OR Code = :Code_4)"},
        {"or values, reference", [](auto& s) { return s.CalcMultiORConditionValues("Customer.Id", "ab;c1", MC::mcReference); },
         "(Customer.Id = AB OR Customer.Id = C1)"},
        {"or values, text", [](auto& s) { return s.CalcMultiORConditionValues("Name", "a;b\"c", MC::mcString); },
         "(Name = \"a\" OR Name = \"b\"\"c\")"},
        {"or values, text with trailing ;", [](auto& s) { return s.CalcMultiORConditionValues("Name", "a;", MC::mcString); },
         "(Name = \"a\" OR Name = \"\")"},
        {"or values, date", [](auto& s) { return s.CalcMultiORConditionValues("Born", "20240131", MC::mcDate); },
         "(Born = \"20240131\")"},
        {"or values, numbers", [](auto& s) { return s.CalcMultiORConditionValues("Price", "1.5;-2;.25", MC::mcFloat); },
         "(Price = 1.5 OR Price = -2 OR Price = .25)"},
        {"or values, integers", [](auto& s) { return s.CalcMultiORConditionValues("Qty", "1;+20", MC::mcInteger); },
         "(Qty = 1 OR Qty = +20)"},
        {"range, parameters", [](auto& s) { return s.CalcMultiRangeCondition("Price"); },
         "(Price>= :Price_1 AND Price<= :Price_2)"},
        {"range values", [](auto& s) { return s.CalcMultiRangeConditionValues("Price", "1;9.5", MC::mcCurrency); },
         "(Price>= 1 AND Price<= 9.5)"},
        {"range values, one value", [](auto& s) { return s.CalcMultiRangeConditionValues("Name", "a", MC::mcString); },
         "(Name>= \"a\" AND Name<= )"},
        {"range values, three values", [](auto& s) { return s.CalcMultiRangeConditionValues("Qty", "1;2;3", MC::mcInteger); },
         ""},
        {"quoted value", [](auto& s) { return s.QuotedValue("a\"b"); }, "\"a\"\"b\""},
        {"quoted empty value", [](auto& s) { return s.QuotedValue(""); }, ""},
    };
    // One search serves the whole table, so a builder must not leave anything behind that changes
    // the result of a later row.
    auto search = NewSearch();
    EXPECT_EQ(search->SQLQuote(), QStringLiteral("\""));
    for (const ConditionCase& c : cases)
        EXPECT_EQ(c.build(*search), QString::fromUtf8(c.expected)) << c.label;
}

// Numbers and references go into the condition without quotes, so a value that does not fit its
// type must be refused instead of copied into the text.
TEST_F(DictDataSetSelectionTest, BadValuesAreRefusedNamingValueAndProperty)
{
    using MC = TMultiValueContentType;
    struct Bad
    {
        const char* prop;
        const char* values;
        MC type;
        // The part of the message that names the bad value. An empty value is expected as a pair
        // of quotes, since there would be nothing else to see.
        const char* named;
    };
    const Bad cases[] = {
        {"Qty", "1;1.5", MC::mcInteger, "1.5"},
        {"Qty", "1;", MC::mcInteger, "\"\""},
        {"Price", "1,5", MC::mcFloat, "1,5"},
        {"Price", "2 OR 1=1", MC::mcCurrency, "2 OR 1=1"},
        {"Customer.Id", "A OR X", MC::mcReference, "A OR X"},
        {"Customer.Id", "A\"", MC::mcReference, "A\""},
        {"Customer.Id", "", MC::mcReference, "\"\""},
    };
    auto search = NewSearch();
    // Uses try and catch because the message is examined too. In "1;1.5" the first value is valid,
    // so the check has to reach the second and name 1.5. ADD_FAILURE lets the remaining rows run.
    for (const Bad& c : cases) {
        try {
            search->CalcMultiORConditionValues(c.prop, c.values, c.type);
            ADD_FAILURE() << "accepted: " << c.values;
        } catch (const EPersaError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.named))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.prop))) << e.Message().toStdString();
        }
    }
    EXPECT_THROW(search->CalcMultiRangeConditionValues("Qty", "x;2", MC::mcInteger), EPersaError);

    // More than 1001 values are refused by every form; 1001 are handled.
    const QString many = QString(QStringLiteral("1;")).repeated(MaxMultiValueCount) + u'1';
    // The list has MaxMultiValueCount separators and therefore one value more than allowed. Each
    // value is a valid integer, so only the count can be the reason for refusal.
    EXPECT_THROW(search->CalcMultiORCondition("Qty", many), EPersaError);
    EXPECT_THROW(search->CalcMultiORConditionValues("Qty", many, MC::mcInteger), EPersaError);
    TParams params;
    EXPECT_THROW(search->SetMultiORValues("Qty", many, MC::mcInteger, &params), EPersaError);
    const QString limit = QString(QStringLiteral("1;")).repeated(MaxMultiValueCount - 1) + u'1';
    // The list holds exactly MaxMultiValueCount values, and joining n values takes n - 1 times "
    // OR ".
    EXPECT_EQ(search->CalcMultiORCondition("Qty", limit).count(QStringLiteral(" OR ")), MaxMultiValueCount - 1);
}

// Each condition gets its own parentheses and is appended to the right of the earlier ones, which
// are not grouped again. In SQL, (A) and (B) or (C) therefore reads as A and B together, or C.
// Empty conditions are ignored, both at the start and later.
TEST_F(DictDataSetSelectionTest, ConditionsAccumulateInParentheses)
{
    auto search = NewSearch();
    search->AddOrWhereCond(QString());
    EXPECT_TRUE(search->WhereCondition().isEmpty());
    search->AddAndWhereCond(QStringLiteral("A"));
    search->AddAndWhereCond(QStringLiteral("B"));
    EXPECT_EQ(search->WhereCondition(), QStringLiteral("(A) and (B)"));
    search->AddOrWhereCond(QString());
    search->AddOrWhereCond(QStringLiteral("C"));
    EXPECT_EQ(search->WhereCondition(), QStringLiteral("(A) and (B) or (C)"));
    // Collected where conditions do not stand in for selection criteria: the call still throws for
    // this class, which defines none.
    EXPECT_THROW(search->CalcSelectionCriteria(), EPersaError);
}

// Values go to parameters by name and position, in the same way for TParams and TFDParams.
TEST_F(DictDataSetSelectionTest, MultiValuesFillTheirParametersOfBothKinds)
{
    using MC = TMultiValueContentType;
    TParams params;
    params.CreateParam(TFieldType::ftUnknown, QStringLiteral("Customer_Id_1"), TParamType::ptInput);
    params.CreateParam(TFieldType::ftUnknown, QStringLiteral("Customer_Id_3"), TParamType::ptInput);
    auto search = NewSearch();
    // Customer_Id_2 is left out on purpose. Its value "cd" is skipped without an error, and "ef"
    // still goes to number 3, because the number counts values and not the parameters found.
    // References are upper-cased on the way.
    search->SetMultiORValues("Customer.Id", "ab;cd;ef", MC::mcReference, &params);
    EXPECT_EQ(params.FindParam("Customer_Id_1")->Value().ToString(), QStringLiteral("AB"));
    EXPECT_EQ(params.FindParam("Customer_Id_3")->Value().ToString(), QStringLiteral("EF"));

    TFDParams fd;
    fd.Add(QStringLiteral("Qty_1"));
    fd.Add(QStringLiteral("Qty_2"));
    fd.Add(QStringLiteral("Price_1"));
    fd.Add(QStringLiteral("Born_1"));
    fd.Add(QStringLiteral("Born_2"));
    search->SetMultiORValues("Qty", "7;12", MC::mcInteger, &fd);
    EXPECT_EQ(fd.FindParam("Qty_1")->Value().ToInt64(), 7);
    // Filling a parameter also sets its data type; Qty_2 was added with a name only.
    EXPECT_EQ(fd.FindParam("Qty_2")->DataType(), TFieldType::ftInteger);
    search->SetMultiORValues("Price", "2.5", MC::mcFloat, &fd);
    EXPECT_DOUBLE_EQ(fd.FindParam("Price_1")->Value().ToDouble(), 2.5);
    // The second date is eight blanks, which stands for no date and makes Born_2 null instead of
    // failing.
    search->SetMultiORValues("Born", "20240229;        ", MC::mcDate, &fd);
    EXPECT_FALSE(fd.FindParam("Born_1")->IsNull());
    EXPECT_TRUE(fd.FindParam("Born_2")->IsNull());

    // A bad integer fails; the values before it stay.
    EXPECT_ANY_THROW(search->SetMultiORValues("Qty", "3;x", MC::mcInteger, &fd));
    // The 7 set earlier has become 3, so values are written one by one and not rolled back when a
    // later one fails.
    EXPECT_EQ(fd.FindParam("Qty_1")->Value().ToInt64(), 3);
}

// Setting a description works as a lookup: a stored search with the same text is loaded into the
// object, id and attributes included.
TEST_F(DictDataSetSelectionTest, DescriptionRecallsTheSelectionStoredUnderIt)
{
    StoreSearch(QStringLiteral("A1"), QStringLiteral("Alpha"), QStringLiteral("alpha name"));
    StoreSearch(QStringLiteral("B2"), QStringLiteral("Beta"), QStringLiteral("beta name"));
    StoreSearch(QStringLiteral("C3"), QStringLiteral("Gamma"), QStringLiteral("gamma name"));
    // Empties the stores so that the lookup has to go to the saved files and not to objects left
    // from storing.
    FConnector.ObjectStores()->Clear();

    auto search = NewSearch();
    search->SetDescription(QStringLiteral("Beta"));
    EXPECT_EQ(search->Id(), QStringLiteral("B2"));
    EXPECT_EQ(search->_Name->GetValue(), QStringLiteral("beta name"));

    // The same description again does nothing.
    search->_Name->SetValue(QStringLiteral("edited"));
    // "edited" would turn back into "beta name" if the same description started another lookup.
    search->SetDescription(QStringLiteral("Beta"));
    EXPECT_EQ(search->_Name->GetValue(), QStringLiteral("edited"));

    // A description under which nothing is stored assigns nothing.
    auto fresh = NewSearch();
    fresh->_Name->SetValue(QStringLiteral("mine"));
    fresh->SetDescription(QStringLiteral("Delta"));
    EXPECT_TRUE(fresh->Id().isEmpty());
    EXPECT_EQ(fresh->_Name->GetValue(), QStringLiteral("mine"));
    // The new text is kept although nothing was found, which lets a user name a new selection.
    EXPECT_EQ(fresh->Description(), QStringLiteral("Delta"));

    // Setting the value this way starts the same lookup, so the id of the stored "Gamma" arrives
    // as well.
    fresh->SetDescriptionValue(QStringLiteral("Gamma"));
    EXPECT_EQ(fresh->Id(), QStringLiteral("C3"));
}

TEST_F(DictDataSetSelectionTest, ValidationAndCriteriaDescription)
{
    auto search = NewSearch();
    // In this mode validation accepts a search without a description. It also fills the empty id
    // with 32 characters, none of them a lower-case letter.
    search->QuickSearchMode = true;
    EXPECT_NO_THROW(search->ValidateObject());
    EXPECT_EQ(search->Id().size(), 32);
    EXPECT_EQ(search->Id(), search->Id().toUpper());

    TPersaObjectPtr<TSelCustomer> customer(TPersaObject::Create<TSelCustomer>(&FConnector));
    customer->SetId(QStringLiteral("ROSSI"));
    auto criteria = NewSearch();
    criteria->_Name->SetValue(QStringLiteral("Ro%"));
    criteria->_Customer->SetValue(customer.get());
    // Joins the filled attributes as caption and quoted value, with " - " between them. The
    // customer is shown by its id.
    criteria->CalcStdWhereDescription();
    EXPECT_EQ(criteria->Description(), QStringLiteral("(Nome: \"Ro%\" - Customer: \"ROSSI\")"));

    auto empty = NewSearch();
    // With no attribute filled the result is empty text, not an empty pair of parentheses.
    empty->CalcStdWhereDescription();
    EXPECT_TRUE(empty->Description().isEmpty());
    EXPECT_FALSE(empty->GetSelectOption(&TSelCustomer::ClassInfo()));
    // An empty class name falls back to the name of the search's own class.
    EXPECT_EQ(empty->GetSelectClassDescription(QString()), QStringLiteral("TSelCustomerSearch"));
    EXPECT_NE(FindClass(QStringLiteral("TPzSelectObject")), nullptr);
}

} // namespace
