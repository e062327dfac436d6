// Generation on a device that refuses the bytes past a limit: the run
// raises naming the unit that did not fit, and the units there were keep
// their bytes.

#include "FileSizeLimit.h"
#include "UnitgenTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace unitgen_test;

namespace {

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The sales module, with `resourceStrings` more resource strings when the
// resources unit is to be the larger of the two.
void FillModule(TPzUnitMaker& maker, int resourceStrings)
{
    FillSalesModule(maker);
    QStringList lines;
    for (int i = 0; i < resourceStrings; ++i)
        lines << QStringLiteral("SALES_TEXT_%1 = 'Testo numero %1 del modulo';").arg(i);
    if (!lines.isEmpty())
        maker.ResourceStrings()->SetText(lines.join(QStringLiteral("\r\n")));
}

struct UnitSizes
{
    qint64 model = 0;
    qint64 consts = 0;
};

// The sizes of the two units as the generator writes them with room enough.
UnitSizes SizesOf(int resourceStrings)
{
    QTemporaryDir scratch;
    auto maker = NewMaker(scratch.path(), QStringLiteral("Sales"));
    FillModule(*maker, resourceStrings);
    maker->CreateUnit(true, false);
    return {QFileInfo(scratch.filePath("Sales.pas")).size(), QFileInfo(scratch.filePath("SalesConsts.pas")).size()};
}

} // namespace

TEST(NoSilentLossUnitgen, AUnitThatDoesNotFitIsNamedAndTheOldUnitsStay)
{
    const UnitSizes plain = SizesOf(0);
    const UnitSizes wordy = SizesOf(1000);
    ASSERT_GT(plain.model, 2048);
    ASSERT_GT(wordy.consts, wordy.model + 1024);

    struct Case
    {
        const char* what;
        int resourceStrings;
        rlim_t limit;
        // The unit the error names.
        const char* failing;
    };
    const Case cases[] = {
        {"model unit", 0, 1024, "Sales.pas"},
        {"resources unit", 1000, rlim_t(wordy.model + 512), "SalesConsts.pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString model = dir.filePath("Sales.pas");
        const QString consts = dir.filePath("SalesConsts.pas");
        WriteFile(model, "old model");
        WriteFile(consts, "old consts");

        const TLimitedRun run = RunWithFileSizeLimit(c.limit, [&] {
            auto maker = NewMaker(dir.path(), QStringLiteral("Sales"));
            FillModule(*maker, c.resourceStrings);
            maker->CreateUnit(true, false);
        });

        EXPECT_FALSE(run.Completed) << "generation reported success";
        ASSERT_TRUE(run.Raised) << run.Message.toStdString();
        const QString failing = dir.filePath(QString::fromLatin1(c.failing));
        EXPECT_TRUE(run.Message.endsWith(QStringLiteral(": fileName: \"") + failing + u'"'))
            << run.Message.toStdString();
        EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
        EXPECT_EQ(ReadBytes(model), QByteArray("old model"));
        EXPECT_EQ(ReadBytes(consts), QByteArray("old consts"));
        // Nothing else was written: no child unit, no temporary file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"Sales.pas", "SalesConsts.pas"}));
    }
}
