/*
 * Gives each database test a new Firebird file and turns a thrown Exception into its message, so
 * failures can be compared as text.
 */
#pragma once

#include "PzFireDAC.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// An embedded Firebird database of the test, reached through the tools'
// connection class.
class PzFireDACDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FConnection = std::make_unique<TPzFDConnection>();
        FConnection->SetName(QStringLiteral("conTest"));
        FConnection->Params().AddStrings(QStringList{QStringLiteral("DriverID=FB"),
                                                     QStringLiteral("Database=") + FDir.filePath(QStringLiteral("t.fdb")),
                                                     QStringLiteral("CreateDatabase=Yes")});
        FConnection->Open();
    }
    void Exec(const QString& sql) { FConnection->ExecSQL(sql); }
    // An empty result and a null value both give an empty string.
    QString Scalar(const QString& sql)
    {
        const TFDResultSet rs = FConnection->Execute(sql, {});
        if (rs.Rows.empty() || rs.Rows[0][0].IsNull())
            return QString();
        return rs.Rows[0][0].Value.ToString();
    }

    // Declared before the connection, so the directory is removed only after the connection is
    // destroyed.
    QTemporaryDir FDir;
    std::unique_ptr<TPzFDConnection> FConnection;
};

// Exceptions of other types pass through. The fallback text makes a missing exception fail the
// caller's comparison.
inline QString ExceptionMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}
