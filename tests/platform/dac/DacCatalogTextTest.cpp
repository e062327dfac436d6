/*
 * Builds one text per SQL dialect from the generated catalog queries and compares it with a stored
 * file, so any change in a statement shows up as a difference. The statements follow each other in
 * the order of the loops, each under a heading line, which makes the order of the arrays part of
 * the expected files. With an environment variable set, the same run writes those files instead of
 * comparing.
 */
#include "FDCatalog.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The macro must expand to a string literal, because it is joined with the path at compile time.
QString TestData(const QString& name) { return QStringLiteral(TAVORIN_TEST_DATA "/platform/dac/") + name; }

} // namespace

// The catalog statements of every dialect: each kind for one object and for
// a whole schema, every name a bound marker.
TEST(DacCatalogText, StatementsOfEveryDialectMatchTheExpectedFiles)
{
    const std::pair<TFDRDBMSKind, const char*> dialects[] = {{TFDRDBMSKind::mkFirebird, "FB"},
                                                             {TFDRDBMSKind::mkMSSQL, "MSSQL"},
                                                             {TFDRDBMSKind::mkOracle, "Ora"},
                                                             {TFDRDBMSKind::mkDB2, "DB2"}};
    const TFDPhysMetaInfoKind kinds[] = {TFDPhysMetaInfoKind::mkTables, TFDPhysMetaInfoKind::mkTableFields,
                                         TFDPhysMetaInfoKind::mkIndexes, TFDPhysMetaInfoKind::mkIndexFields};
    for (const auto& [dialect, name] : dialects) {
        QString text;
        for (TFDPhysMetaInfoKind kind : kinds)
            for (bool whole : {false, true}) {
                const QString sql = FDCatalogSQL(dialect, kind, whole);
                text += QStringLiteral("-- %1%2\r\n%3\r\n\r\n")
                            .arg(EnumName(kind), whole ? QStringLiteral(", whole schema") : QString(), sql);
                // The statement for tables is left out of this check; the other three kinds must
                // bind the object's name. For a whole schema the name must not occur at all.
                if (!whole && kind != TFDPhysMetaInfoKind::mkTables) {
                    EXPECT_TRUE(sql.contains(QStringLiteral(":OBJECT_NAME"))) << name;
                }
                if (whole) {
                    EXPECT_FALSE(sql.contains(QStringLiteral("OBJECT_NAME"))) << name;
                }
            }
        const QString path = TestData(QStringLiteral("catalog-%1.sql").arg(QLatin1String(name)));
        QFile f(path);
        // Skips the comparison, so a run with the variable set proves nothing about the
        // statements; run again without it.
        if (qEnvironmentVariableIsSet("TAVORIN_WRITE_EXPECTED")) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
            continue;
        }
        // A missing file ends the test here, while a difference in the text lets the remaining
        // dialects run.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(text.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << name;
    }
    // A dialect without catalog statements answers with an empty text and does not raise.
    EXPECT_TRUE(FDCatalogSQL(TFDRDBMSKind::mkNexus, TFDPhysMetaInfoKind::mkTables, false).isEmpty());
}
