#include "UnitgenTestSupport.h"

#include "Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace unitgen_test;

namespace {

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QDateTime ModifiedAt(const QString& fileName)
{
    return QFileInfo(fileName).lastModified();
}

// Sets back the modification time, so that a rewrite shows even within the
// file system's time resolution.
void Age(const QString& fileName)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
}

} // namespace

TEST(PzUnitMakerFiles, ConstructionAndUnitName)
{
    try {
        TPzUnitMaker maker(nullptr);
        ADD_FAILURE() << "plain constructor succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("use TPzUnitMaker.CreateMaker constructor"));
    }
    TPzUnitMaker maker(nullptr, false);
    EXPECT_EQ(maker.AppDefaultLanguage(), TAppLanguage::mlEnglish);
    try {
        maker.CreateUnit(true, false);
        ADD_FAILURE() << "no error for an empty unit name";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UnitName mancante"));
    }
    const struct
    {
        const char* given;
        const char* stored;
    } names[] = {{"Orders.pas", "Orders"}, {"ORDERS.PAS", "ORDERS"}, {"Orders", "Orders"}, {"a.pas.pas", "a"}};
    for (const auto& n : names) {
        maker.SetOutUnitName(QString::fromLatin1(n.given));
        EXPECT_EQ(maker.OutUnitName(), QString::fromLatin1(n.stored)) << n.given;
    }
    EXPECT_EQ(maker.UnitConstsName(), QStringLiteral("aConsts"));
}

TEST(PzUnitMakerFiles, ClearAllKeepsTheSerialiserConditions)
{
    TPzUnitMaker maker(nullptr, true);
    maker.SetOutUnitName(QStringLiteral("X"));
    maker.SetChildPrefix(QStringLiteral("P"));
    maker.SetNeonSupport(true);
    maker.SetNeonAttributeDate(QStringLiteral("D"));
    maker.SetAppDefaultLanguage(TAppLanguage::mlItalian);
    maker.InterfaceUses()->Add(QStringLiteral("A"));
    maker.Classes()->Add();
    maker.ClearAll();
    EXPECT_TRUE(maker.OutUnitName().isEmpty());
    EXPECT_FALSE(maker.isMasterClass());
    EXPECT_FALSE(maker.NeonSupport());
    EXPECT_EQ(maker.NeonAttributeDate(), QStringLiteral("D"));
    EXPECT_TRUE(maker.Support64Bit());
    EXPECT_EQ(maker.AppDefaultLanguage(), TAppLanguage::mlEnglish);
    EXPECT_EQ(maker.InterfaceUses()->Count(), 0);
    EXPECT_EQ(maker.Classes()->Count(), 0);
}

TEST(PzUnitMakerFiles, NoOverwriteLeavesEveryFileAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString model = dir.path() + QStringLiteral("/Sales.pas");
    const QString consts = dir.path() + QStringLiteral("/SalesConsts.pas");
    WriteFile(model, "old model");
    WriteFile(consts, "old consts");
    Age(model);
    Age(consts);
    const QDateTime modelTime = ModifiedAt(model);
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales"));
    FillSalesModule(*maker);
    maker->CreateUnit(false, false);
    EXPECT_EQ(ReadBytes(model), QByteArray("old model"));
    EXPECT_EQ(ReadBytes(consts), QByteArray("old consts"));
    EXPECT_EQ(ModifiedAt(model), modelTime);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"Sales.pas", "SalesConsts.pas"}));
}

TEST(PzUnitMakerFiles, ExistingChildUnitsAreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString child = dir.path() + QStringLiteral("/UCustomer.pas");
    WriteFile(child, "edited by hand");
    Age(child);
    const QDateTime childTime = ModifiedAt(child);
    for (const bool overwrite : {false, true}) {
        auto maker = NewMaker(dir.path(), QStringLiteral("Sales"));
        FillSalesModule(*maker);
        maker->CreateUnit(overwrite, false);
        EXPECT_EQ(ReadBytes(child), QByteArray("edited by hand"));
        EXPECT_EQ(ModifiedAt(child), childTime);
        EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/UOrderStatus.pas")));
        EXPECT_TRUE(ReadBytes(dir.path() + QStringLiteral("/Sales.pas")).startsWith("unit Sales;\r\n"));
    }
}

TEST(PzUnitMakerFiles, AFileThatCannotBeWrittenKeepsTheOldFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString model = dir.path() + QStringLiteral("/Sales.pas");
    WriteFile(model, "old model");
    // A folder where the resources unit should go cannot be replaced by a file.
    const QString consts = dir.path() + QStringLiteral("/SalesConsts.pas");
    ASSERT_TRUE(QDir().mkpath(consts));
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales"));
    FillSalesModule(*maker);
    try {
        maker->CreateUnit(true, false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": fileName: \"") + consts + u'"')) << e.Message().toStdString();
    }
    EXPECT_EQ(ReadBytes(model), QByteArray("old model"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/UCustomer.pas")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Sales.pas"});

    auto missing = NewMaker(dir.path() + QStringLiteral("/no/such/folder"), QStringLiteral("Stock"));
    try {
        missing->CreateUnit(true, false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": fileName: \"") + dir.path()
                                         + QStringLiteral("/no/such/folder/Stock.pas\"")))
            << e.Message().toStdString();
    }
}

TEST(PzUnitMakerFiles, HarnessFailsOnAPlantedError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Stock"));
    FillStockModule(*maker);
    maker->CreateUnit(true, false);
    const QString unit = dir.path() + QStringLiteral("/Stock.pas");
    ASSERT_TRUE(CompileUnit(unit).Ok);
    QByteArray text = ReadBytes(unit);
    text.replace("  Result := _Quantity.Value;", "  Result := _Quantity.Value");
    text.replace("  Result := _Weight.Value;", "  Result := _Weight.Valeu;");
    WriteFile(unit, text);
    const TCompileResult broken = CompileUnit(unit);
    EXPECT_FALSE(broken.Ok);
    EXPECT_TRUE(broken.Output.contains(QStringLiteral("Valeu"))) << broken.Output.toStdString();
}

TEST(PzUnitMakerFiles, HarnessFailsWithoutTheCompiler)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    TCompileResult result;
    EXPECT_NONFATAL_FAILURE(result = CompileUnit(dir.path() + QStringLiteral("/Any.pas")), "fpc");
    qputenv("PATH", path);
    EXPECT_FALSE(result.Ok);
}
