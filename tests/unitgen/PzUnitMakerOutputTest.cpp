/*
 * Checks the Pascal units that the unit maker writes, both by their bytes and by whether Free
 * Pascal accepts them. A test fills a maker in a temporary folder, calls CreateUnit, then compares
 * the result with expected files or looks for passages of text, and compiles the folder last.
 * Tests that compare with expected files fix the user-interface language first, so that the result
 * does not vary with the language in force. The language guard and the temporary folder clean up
 * when the test ends.
 */
#include "UnitgenTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace unitgen_test;

namespace {

// Uses EXPECT, so a compile error does not cut the test short. A folder without units fails too,
// because CompileFolder then returns a message instead of an empty string.
void CompileAll(const QString& folder, const QStringList& defines = {})
{
    const QString failures = CompileFolder(folder, defines);
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
}

} // namespace

TEST(PzUnitMakerOutput, SalesMasterSingleLanguage)
{
    ScopedUiLanguage english(TAppLanguage::mlEnglish);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name carries its extension here, while other tests pass a bare name; the file list below
    // shows that the extension is not doubled.
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales.pas"));
    FillSalesModule(*maker);
    maker->CreateUnit(true, false);
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"Sales.pas", "SalesConsts.pas", "UCustomer.pas", "UOrderStatus.pas"}));
    for (const QString& f : written)
        ExpectSameAsExpected(dir.path() + u'/' + f, QStringLiteral("single/") + f);
    CompileAll(dir.path());
}

TEST(PzUnitMakerOutput, SalesMasterMultiLanguageItalianHeader)
{
    ScopedUiLanguage italian(TAppLanguage::mlItalian);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales"));
    FillSalesModule(*maker);
    maker->SetAppMultiLanguageUnit(QStringLiteral("PzMultiLanguage"));
    maker->SetAppDefaultLanguage(TAppLanguage::mlItalian);
    maker->SetMsgMultilangSuffix(QStringLiteral("DEU"));
    maker->ResourceStrings()->SetText(QStringLiteral("SALES_TITLE = 'Sales';"));
    maker->CreateUnit(true, false);
    for (const QString& f : QStringList{"Sales.pas", "SalesConsts.pas", "UCustomer.pas", "UOrderStatus.pas"})
        ExpectSameAsExpected(dir.path() + u'/' + f, QStringLiteral("multi/") + f);
    CompileAll(dir.path());
}

TEST(PzUnitMakerOutput, NonMasterModule)
{
    ScopedUiLanguage english(TAppLanguage::mlEnglish);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Stock"), true);
    FillStockModule(*maker);
    maker->CreateUnit(true, false);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pas")}, QDir::Files), QStringList{"Stock.pas"});
    ExpectSameAsExpected(dir.path() + QStringLiteral("/Stock.pas"), QStringLiteral("nonmaster/Stock.pas"));
    CompileAll(dir.path());
    // The second pass defines WINLINUX64, so that code under that conditional is compiled as well.
    CompileAll(dir.path(), {QStringLiteral("WINLINUX64")});
}

TEST(PzUnitMakerOutput, ModuleWithoutTables)
{
    ScopedUiLanguage english(TAppLanguage::mlEnglish);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both makers write into one folder under different unit names, so the second leaves the first
    // one's files alone.
    for (const bool master : {true, false}) {
        auto maker = NewMaker(dir.path(), master ? QStringLiteral("Empty") : QStringLiteral("Bare"));
        if (master) {
            maker->SetChildPrefix(QStringLiteral("Xy"));
            maker->SetAppMultiLanguageUnit(QStringLiteral("PzMultiLanguage"));
        }
        maker->CreateUnit(true, false);
    }
    for (const QString& f : QStringList{"Empty.pas", "EmptyConsts.pas", "Bare.pas"})
        ExpectSameAsExpected(dir.path() + u'/' + f, QStringLiteral("empty/") + f);
    CompileAll(dir.path());
}

TEST(PzUnitMakerOutput, NeonForm)
{
    ScopedUiLanguage english(TAppLanguage::mlEnglish);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales"));
    FillSalesModule(*maker);
    maker->SetNeonSupport(true);
    maker->SetNeonAttributeString(QStringLiteral("IncludeIf.NotEmpty"));
    maker->SetNeonAttributeNumber(QStringLiteral("IncludeIf.NotDefault"));
    // Positions count from zero in the order in which FillSalesModule adds things: class 1 is
    // TCustomer, and its attributes 2, 8 and 12 are Code, Active and Email. Inserting a class or
    // attribute earlier there moves these settings to other attributes.
    maker->Classes()->Items(1)->AttributeList()->Items(2)->SetAttributeJSONName(QStringLiteral("code"));
    maker->Classes()->Items(1)->AttributeList()->Items(8)->SetAttributeJSONName(QStringLiteral("isActive"));
    maker->Classes()->Items(1)->AttributeList()->Items(12)->SetAttributeNoSerialize(true);
    maker->Classes()->Items(1)->AttributeList()->Items(14)->SetAttributeJSONName(QStringLiteral("nation"));
    maker->CreateUnit(true, false);
    ExpectSameAsExpected(dir.path() + QStringLiteral("/Sales.pas"), QStringLiteral("neon/Sales.pas"));
    CompileAll(dir.path());
}

// Matches two passages of the child unit, line ends included, instead of a whole expected file.
// Compiling with the define then checks the guarded code itself.
TEST(PzUnitMakerOutput, SixtyFourBitMasterCompilesWithTypedRetrieve)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales"), true);
    FillSalesModule(*maker);
    maker->CreateUnit(true, false);
    const QString child = ReadText(dir.path() + QStringLiteral("/UCustomer.pas"));
    EXPECT_TRUE(child.contains(QStringLiteral("  TSlCustomer = class(TCustomer)\r\n  {POMETADATA stored 'CUSTOMER'; }\r\n  public\r\n"
                                              "    {$IFDEF WINLINUX64}\r\n")));
    EXPECT_TRUE(child.contains(QStringLiteral("{ TSlCustomer}\r\n\r\n{$IFDEF WINLINUX64}\r\nclass function TSlCustomer.Retrieve(")));
    CompileAll(dir.path(), {QStringLiteral("WINLINUX64")});
}

// Compiling is the whole check here: the maker must write these names in a form that the compiler
// accepts as identifiers.
TEST(PzUnitMakerOutput, NamesThatOnlyLookReserved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Words"));
    TPzPOClass* c = AddClass(*maker, QStringLiteral("TWords"), QStringLiteral("TPzPersaObject"));
    for (const char* name : {"On", "Operator", "Result", "Caption", "Index", "Default", "Message"})
        AddAttribute(*c, QString::fromLatin1(name), TPOAttributeType::atInteger);
    maker->CreateUnit(true, false);
    CompileAll(dir.path());
}
