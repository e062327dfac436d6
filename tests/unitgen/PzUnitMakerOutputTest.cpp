#include "UnitgenTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace unitgen_test;

namespace {

void CompileAll(const QString& folder, const QStringList& defines = {})
{
    const QStringList units = QDir(folder).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(units.isEmpty());
    for (const QString& u : units) {
        const TCompileResult r = CompileUnit(folder + u'/' + u, defines);
        EXPECT_TRUE(r.Ok) << u.toStdString() << ":\n" << r.Output.toStdString();
    }
}

} // namespace

TEST(PzUnitMakerOutput, SalesMasterSingleLanguage)
{
    ScopedUiLanguage english(TAppLanguage::mlEnglish);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales.pas"));
    FillSalesModule(*maker);
    maker->CreateUnit(true, false);
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"Sales.pas", "SalesConsts.pas", "UCustomer.pas", "UOrderStatus.pas"}));
    for (const QString& f : written)
        ExpectSameAsExpected(dir.path() + u'/' + f, QStringLiteral("single/") + f);
    CompileAll(dir.path());
}
