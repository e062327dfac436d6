/*
 * Checks FbTestDatabase against the real engine: conversion of values to text, binding of
 * parameters and reporting of errors. Each test creates its own database, so the tables named T do
 * not collide.
 */
#include "FbTestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(FbTestDatabase, RunsStatementsAndReturnsExactValues)
{
    FbTestDatabase db;
    ASSERT_TRUE(QFile::exists(db.Path()));
    db.Execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(18,4), "
               "NAME VARCHAR(60), NOTE BLOB SUB_TYPE TEXT, BORN DATE, STAMP TIMESTAMP, OK BOOLEAN)");
    // The amount has 17 significant digits, more than a double keeps reliably, so it comes back
    // intact only if it is never converted to floating point.
    db.Execute("INSERT INTO T VALUES (1, 1234567890123.4567, 'città', 'testo lungo', "
               "'2024-01-15', '2024-01-15 10:30:00', TRUE)");
    db.Execute("INSERT INTO T (ID, AMOUNT) VALUES (2, -0.0001)");

    const QVector<QStringList> rows = db.Query("SELECT * FROM T ORDER BY ID");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringList({"1", "1234567890123.4567", "città", "testo lungo", "2024-01-15",
                                    "2024-01-15 10:30:00.0000", "TRUE"}));
    EXPECT_EQ(rows[1][1], "-0.0001");
    // isNull is needed because an empty QString compares equal to a null one.
    EXPECT_TRUE(rows[1][2].isNull());
    // The catalog gives the length in characters, not in UTF-8 bytes.
    EXPECT_EQ(db.Scalar("SELECT RDB$CHARACTER_LENGTH FROM RDB$FIELDS F JOIN RDB$RELATION_FIELDS R "
                        "ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME WHERE R.RDB$RELATION_NAME = 'T' "
                        "AND R.RDB$FIELD_NAME = 'NAME'"),
              "60");
}

TEST(FbTestDatabase, BindsTextParameters)
{
    FbTestDatabase db;
    db.Execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60))");
    db.Execute("INSERT INTO T VALUES (1, 'città')");
    db.Execute("INSERT INTO T VALUES (2, NULL)");
    EXPECT_EQ(db.Query("SELECT ID FROM T WHERE NAME = ? AND ID = ?", {"città", "1"}),
              QVector<QStringList>({{"1"}}));
    // The quotes are part of the bound value; pasted into the SQL text, they would make the
    // condition true for every row.
    EXPECT_TRUE(db.Query("SELECT ID FROM T WHERE NAME = ?", {"x' OR '1'='1"}).isEmpty());
    // A comparison with = NULL is never true, so this operator is needed to find row 2.
    EXPECT_EQ(db.Query("SELECT ID FROM T WHERE NAME IS NOT DISTINCT FROM ?", {QString()}),
              QVector<QStringList>({{"2"}}));
    // One marker and no parameter: Query's own count check raises this before executing.
    EXPECT_THROW(db.Query("SELECT ID FROM T WHERE NAME = ?"), FbTestDatabase::Error);
}

TEST(FbTestDatabase, ReportsTheEngineMessage)
{
    FbTestDatabase db;
    try {
        db.Execute("CREATE TABLE BROKEN (");
        FAIL() << "no error";
    } catch (const FbTestDatabase::Error& e) {
        // Execute puts the statement in front of the engine's messages, and that prefix is what is
        // found here.
        EXPECT_NE(std::string(e.what()).find("CREATE TABLE BROKEN"), std::string::npos) << e.what();
    }
    // This one fails while the statement is being prepared, before any row is fetched.
    EXPECT_THROW(db.Query("SELECT * FROM MISSING"), FbTestDatabase::Error);
}

} // namespace
