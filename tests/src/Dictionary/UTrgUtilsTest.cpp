// Trigger texts from the templates beside the dictionary.

#include "DictModelTestSupport.h"

#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "PzLibMessages.h"
#include "UTrgUtils.h"

#include <QDirIterator>

using namespace GryGlobal;

namespace {

// Checks that trigger texts are built from template files and the fields of a dictionary table.
// SetUp fills a scratch dictionary with copies of the templates and an orders table whose three
// references differ in being required or having a container, which decides the fields that yield
// trigger code. The builders are then compared with expected files per dialect, and tried with no
// qualifying field, missing templates and templates rewritten after a first read. The placeholder
// helpers are tested apart, without a dictionary. Template texts stay cached between builds, so a
// rewritten file counts only after ResetTriggerTemplates.
class TriggerTemplates : public DictStoreTest
{
protected:
    void SetUp() override
    {
        // The base goes first: `root`, the dictionary folder used for every path below, comes from
        // it.
        DictStoreTest::SetUp();
        templates = root + QStringLiteral("Templates/");
        QDir().mkpath(templates);
        // Working on copies lets a test overwrite a template without touching the shared test
        // data.
        QDirIterator it(QStringLiteral(TAVORIN_TEST_DATA "/dict/templates"), QDir::Files);
        while (it.hasNext()) {
            const QString source = it.next();
            ASSERT_TRUE(QFile::copy(source, templates + it.fileName()));
        }
        makeModule(QStringLiteral("MSales"));
        for (const char* name : {"TCustomer", "TAgent", "TShop"})
            makeTable(QString::fromUtf8(name), QStringLiteral("MSales"));
        // Left unstored until its fields are in, then stored once. Customer is optional with a
        // container, Agent is required, Shop is optional without a container: one field for each
        // case the builders tell apart.
        orders = makeTable(QStringLiteral("TOrders"), QStringLiteral("MSales"), false);
        addField(orders.get(), QStringLiteral("Code"));
        TDictField* customer = addField(orders.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
        customer->SetFldLkClass(QStringLiteral("TCustomer"));
        customer->SetFldContainer(QStringLiteral("Orders"));
        TDictField* agent = addField(orders.get(), QStringLiteral("Agent"), DictFieldTypes::Reference);
        agent->SetFldLkClass(QStringLiteral("TAgent"));
        agent->SetFldRqd(true);
        TDictField* shop = addField(orders.get(), QStringLiteral("Shop"), DictFieldTypes::Reference);
        shop->SetFldLkClass(QStringLiteral("TShop"));
        orders->Store();
    }
    void TearDown() override
    {
        // Releases the table before the base fixture takes down what the table was made in.
        orders.reset();
        DictStoreTest::TearDown();
    }
    // The comparison is of whole texts, so line ends and trailing blanks in the expected file
    // count.
    static QString expected(const char* name)
    {
        return QString::fromUtf8(bytesOf(QStringLiteral(TAVORIN_TEST_DATA "/dict/triggers/") + QString::fromUtf8(name)));
    }
    // Replaces the template whole. The QFile closes on leaving the function, so the text is on
    // disk before the next build reads it. A failed open ends only this helper, not the calling
    // test.
    void writeTemplate(const QString& name, const QString& text)
    {
        QFile file(templates + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QString templates;
    TPersaObjectPtr<TDictTable> orders;
};

TEST_F(TriggerTemplates, TextsAreAssembledFromTheTemplatesOfEachDialect)
{
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLType::TSQLFirebird, orders.get(), 5, false), expected("Firebird_ACF_5.txt"));
    // Every <POSITION> of a class-fields template goes.
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLType::TSQLMsSQL, orders.get(), 0, false), expected("MsSQL_ACF_0.txt"));
    // Only the first <POSITION> of an audit template.
    EXPECT_EQ(BuildServerSideAuditTrigger(TSQLType::TSQLFirebird, 7, QStringLiteral("CREATED_AT"),
                                          QStringLiteral("CREATED_BY"), QStringLiteral("CHANGED_AT"),
                                          QStringLiteral("CHANGED_BY"), true),
              expected("Firebird_SSA_7.txt"));
    // A creation stamp without its user column: no creation piece.
    EXPECT_EQ(BuildServerSideAuditTrigger(TSQLType::TSQLFirebird, 0, QStringLiteral("CREATED_AT"), QString(),
                                          QStringLiteral("CHANGED_AT"), QStringLiteral("CHANGED_BY"), true),
              expected("Firebird_SSA_noCreation.txt"));
    EXPECT_EQ(BuildAutoContainersTrigger(TSQLType::TSQLFirebird, orders.get(), 0, true), expected("Firebird_AMC_0.txt"));
}

// Customer is required, which rules it out for class fields, and has no container, which rules it
// out for containers. Both builders must then give an empty text, not a template with an empty
// body.
TEST_F(TriggerTemplates, NoQualifyingFieldMeansNoTrigger)
{
    TPersaObjectPtr<TDictTable> plain(makeTable(QStringLiteral("TPlain"), QStringLiteral("MSales"), false));
    addField(plain.get(), QStringLiteral("Code"));
    TDictField* required = addField(plain.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
    required->SetFldLkClass(QStringLiteral("TCustomer"));
    required->SetFldRqd(true);
    EXPECT_TRUE(BuildAutoClassFieldsTrigger(TSQLType::TSQLFirebird, plain.get(), 0, true).isEmpty());
    EXPECT_TRUE(BuildAutoContainersTrigger(TSQLType::TSQLFirebird, plain.get(), 0, true).isEmpty());
}

TEST_F(TriggerTemplates, MissingTemplatesGiveNoTextOrTheLookupError)
{
    // Oracle has no templates here.
    EXPECT_TRUE(BuildAutoClassFieldsTrigger(TSQLType::TSQLOracle, orders.get(), 0, false).isEmpty());
    // `NoProgram/..` folds away on expansion, so the error must name the file in Templates
    // directly under the temporary folder.
    const QString missing = ExpandFileName(temp.path() + QStringLiteral("/NoProgram/../Templates/") +
                                           QStringLiteral("TSQLOracle_AutoContainers_Template.txt"));
    // The two builders differ here: class fields give an empty text when the template is missing,
    // containers raise.
    ExpectRaises<EInOutError>([&] { BuildAutoContainersTrigger(TSQLType::TSQLOracle, orders.get(), 0, true); },
                              Format(PzLibMessages::FILE_NOT_FOUND(), {missing}));
    // A template that comes later is read at the next build.
    writeTemplate(QStringLiteral("TSQLOracle_AutoClassFields_Template.txt"), QStringLiteral("O <BODY>"));
    writeTemplate(QStringLiteral("TSQLOracle_AutoClassField.txt"), QStringLiteral("<FIELD_ID>;"));
    // Each optional reference gives one piece ending in CRLF, CUSTOMERID; and SHOPID;, and one
    // more CRLF closes the text. Agent is absent because it is required.
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLType::TSQLOracle, orders.get(), 0, false),
              QStringLiteral("O CUSTOMERID;\r\nSHOPID;\r\n\r\n"));
}

TEST_F(TriggerTemplates, EachFileIsReadOnceUntilTheCacheIsReset)
{
    const QString firebird = BuildAutoClassFieldsTrigger(TSQLType::TSQLFirebird, orders.get(), 0, false);
    const QString msSql = BuildAutoClassFieldsTrigger(TSQLType::TSQLMsSQL, orders.get(), 0, false);
    // The two dialects must differ, or the checks below could not tell if one received the other's
    // cached text.
    EXPECT_NE(firebird, msSql);
    writeTemplate(QStringLiteral("TSQLFirebird_AutoClassFields_Template.txt"), QStringLiteral("NEW <BODY>"));
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLType::TSQLFirebird, orders.get(), 0, false), firebird);
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLType::TSQLMsSQL, orders.get(), 0, false), msSql);
    ResetTriggerTemplates();
    EXPECT_TRUE(BuildAutoClassFieldsTrigger(TSQLType::TSQLFirebird, orders.get(), 0, false).startsWith(QLatin1String("NEW ")));
}

TEST(TriggerPieces, PlaceholdersAreReplacedIgnoringCase)
{
    ChildPrefix = QStringLiteral("CV");
    // The default class value gets ChildPrefix after its leading T: TCustomer with CV becomes
    // 'TCVCustomer', quotes included.
    EXPECT_EQ(SubstituteAutoClassField(QStringLiteral("<field_id>|<Field_Class>|<FIELD_CLASS_DEFAULTVALUE>|<FIELD_ID>"),
                                       QStringLiteral("CUST"), QStringLiteral("TCustomer")),
              QStringLiteral("CUSTID|CUSTCLASS|'TCVCustomer'|CUSTID"));
    EXPECT_EQ(SubstituteAuditPiece(QStringLiteral("<Operation> <timestamp_field> <USERID_FIELD>"),
                                   QStringLiteral("Inserting"), QStringLiteral("TS"), QStringLiteral("US")),
              QStringLiteral("Inserting TS US"));
    // The container name keeps its case, while the field name C only gains ID.
    EXPECT_EQ(SubstituteAutoContainerField(QStringLiteral("<OWNER_TABLE>.<owner_container>=<FIELD_ID>"),
                                           QStringLiteral("C"), QStringLiteral("CUSTOMER"), QStringLiteral("Orders")),
              QStringLiteral("CUSTOMER.Orders=CID"));
    EXPECT_EQ(TriggerPositionText(7), QStringLiteral("position 7"));
    // Zero means no position clause at all, not "position 0".
    EXPECT_TRUE(TriggerPositionText(0).isEmpty());
    // The last argument chooses between the first match and all of them; case is ignored either
    // way.
    EXPECT_EQ(ReplacePlaceholder(QStringLiteral("a<X>b<x>"), QStringLiteral("<X>"), QStringLiteral("1"), false),
              QStringLiteral("a1b<x>"));
    // The replacement contains the placeholder itself, so inserted text must not be searched
    // again, or the replacing would never end.
    EXPECT_EQ(ReplacePlaceholder(QStringLiteral("a<X>b<x>"), QStringLiteral("<X>"), QStringLiteral("<X>"), true),
              QStringLiteral("a<X>b<X>"));
    // Text without a placeholder comes back unchanged.
    EXPECT_EQ(SubstituteAuditPiece(QStringLiteral("plain <other>"), QStringLiteral("x"), QStringLiteral("y"),
                                   QStringLiteral("z")),
              QStringLiteral("plain <other>"));
}

// Both builds use the same template, so filling it for the first trigger must leave the cached
// text with its placeholders for the second.
TEST_F(TriggerTemplates, TwoAuditTriggersKeepTheirOwnColumns)
{
    const QString first = BuildServerSideAuditTrigger(TSQLType::TSQLFirebird, 0, QStringLiteral("A1"),
                                                      QStringLiteral("B1"), QStringLiteral("C1"), QStringLiteral("D1"), true);
    const QString second = BuildServerSideAuditTrigger(TSQLType::TSQLFirebird, 0, QStringLiteral("A2"),
                                                       QStringLiteral("B2"), QStringLiteral("C2"), QStringLiteral("D2"), true);
    EXPECT_TRUE(first.contains(QLatin1String("NEW.A1 ")) && !first.contains(QLatin1String("A2")));
    EXPECT_TRUE(second.contains(QLatin1String("NEW.D2 ")) && !second.contains(QLatin1String("D1")));
}

} // namespace
