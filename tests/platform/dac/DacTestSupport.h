/*
 * Gives each test its own temporary folder with an open embedded database in it, plus a factory
 * for further connections to the same file.
 */
#pragma once

#include "FDConnection.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// An embedded Firebird database made by the first connection, in a
// temporary folder of the test.
class DacFirebirdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The db folder does not exist yet; the first open has to create it.
        FPath = FDir.filePath(QStringLiteral("db/test.fdb"));
        FConnection = MakeConnection();
        FConnection->Open();
    }
    std::unique_ptr<TFDConnection> MakeConnection() const
    {
        auto c = std::make_unique<TFDConnection>();
        c->SetName(QStringLiteral("conTest"));
        c->Params().Add(QStringLiteral("DriverID=FB"));
        c->Params().Add(QStringLiteral("Database=") + FPath);
        c->Params().Add(QStringLiteral("User_Name=SYSDBA"));
        c->Params().Add(QStringLiteral("CreateDatabase=Yes"));
        return c;
    }
    void Exec(const QString& sql) { FConnection->ExecSQL(sql); }

    // Members are destroyed in reverse order, so the connection closes the file before the folder
    // is deleted.
    QTemporaryDir FDir;
    QString FPath;
    std::unique_ptr<TFDConnection> FConnection;
};
