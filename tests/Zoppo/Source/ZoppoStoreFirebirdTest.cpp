// The record store loading from embedded Firebird in a temporary folder.
#include "ZoppoStore.h"

#include "QelFDDB.h"
#include "QelTree.h"
#include "ZoppoConfig.h"

#include "DateUtils.h"
#include "FDConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One entry describes a column for both sides: its SQL type for the table and its data type for
// the store's header.
struct TColumn
{
    const char* name;
    const char* sqlType;
    const char* dataType;
};

// Table and header are built from this list in the same order, which loading by index depends on.
// The literal insert in SetUp follows that order too.
const TColumn columns[] = {
    {"ID", "integer not null primary key", "Integer"},
    {"BIG", "bigint", "Integer"},
    {"AMOUNT", "numeric(18,4)", "Decimal"},
    {"NOTE", "blob sub_type 1", "Memo"},
    {"ACTIVE", "boolean", "Boolean"},
    {"STAMP", "timestamp", "DateTime"},
    {"NAME", "varchar(40)", "String"},
};

class ZoppoStoreFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedHome = TZConfig::GetAppHomePath();
        TZConfig::SetAppHomePath(dir.path());
        // The connection is made directly and not through a configuration file, so the fixture
        // owns it and sets its parameters itself.
        connection = std::make_unique<TQelFDDBConnection>();
        TFDConnection* fd = connection->FDConnection();
        fd->Params().Add(QStringLiteral("DriverID=FB"));
        fd->Params().Add(QStringLiteral("Database=") + dir.filePath(QStringLiteral("db/store.fdb")));
        fd->Params().Add(QStringLiteral("User_Name=SYSDBA"));
        fd->Params().Add(QStringLiteral("CreateDatabase=Yes"));
        QStringList defs;
        for (const TColumn& c : columns) {
            defs << QString::fromLatin1(c.name) + u' ' + QString::fromLatin1(c.sqlType);
            store.Header()->AddField(QString::fromLatin1(c.name))->SetDataType(
                DataTypeFactory()->GetDataType(QString::fromLatin1(c.dataType)));
        }
        connection->ExecuteImmediate(QStringLiteral("create table T (") + defs.join(QStringLiteral(", ")) + u')');
        // BIG is 2^53 + 1, the first integer a double cannot hold, and AMOUNT has 18 significant
        // digits. A detour through floating point would therefore change either value and be
        // noticed.
        connection->ExecuteImmediate(QStringLiteral(
            "insert into T values (1, 9007199254740993, 12345678901234.5678, 'l''ultimo\u00e8 testo', true, "
            "timestamp '2024-02-29 13:45:10', 'Ada')"));
        // The second row has only its key, so the other columns are null.
        connection->ExecuteImmediate(QStringLiteral("insert into T (ID) values (2)"));
    }
    // The connection is released here, before the folder holding its database file is removed
    // along with the fixture.
    void TearDown() override
    {
        store.Records()->Clear();
        connection.reset();
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
    }
    QTemporaryDir dir;
    QString savedHome;
    std::unique_ptr<TQelFDDBConnection> connection;
    TZStore store;
};

} // namespace

TEST_F(ZoppoStoreFirebird, LoadsEveryTypeByNameAndByIndex)
{
    // Both ways of matching columns to fields must give the same values. The second pass replaces
    // the records of the first, hence a count of 2 each time.
    for (bool byIndex : {false, true}) {
        std::unique_ptr<TQelDBQuery> query(connection->CreateDBQuery());
        query->SetCommandText(QStringLiteral("select * from T order by ID"));
        store.Load(query.get(), false, byIndex);
        query->Close();
        ASSERT_EQ(store.RecordCount(), 2) << byIndex;
        TZRecord* full = store.Records()->GetRecordByIndex(0);
        // The byIndex flag is printed with the checks that are sensitive to the conversion, to
        // tell which pass failed.
        auto f = [&](TZRecord* ARecord, const char* AName) {
            return ARecord->FieldByName(QString::fromLatin1(AName));
        };
        EXPECT_EQ(f(full, "ID")->AsInteger(), 1);
        EXPECT_EQ(f(full, "BIG")->Value().ToInt64(), INT64_C(9007199254740993)) << byIndex;
        EXPECT_EQ(f(full, "AMOUNT")->AsString(), QStringLiteral("12345678901234.5678")) << byIndex;
        EXPECT_EQ(f(full, "NOTE")->AsString(), QStringLiteral("l'ultimo\u00e8 testo"));
        EXPECT_TRUE(f(full, "ACTIVE")->AsBoolean());
        EXPECT_EQ(f(full, "STAMP")->AsDateTime(), EncodeDateTime(2024, 2, 29, 13, 45, 10, 0));
        EXPECT_EQ(f(full, "NAME")->AsString(), QStringLiteral("Ada"));
        TZRecord* empty = store.Records()->GetRecordByIndex(1);
        // Null has to survive for every type, and must not turn into zero, false or an empty text.
        // ID is left out because it is the key and has a value.
        for (const TColumn& c : columns)
            if (std::string(c.name) != "ID") {
                EXPECT_TRUE(f(empty, c.name)->IsNull()) << c.name;
            }
        EXPECT_FALSE(store.ChangesPending());
    }
    // The last argument appends: the 2 records of the loop stay and one more is added, which makes
    // 3.
    store.Load(connection.get(), QStringLiteral("select ID, NAME from T where ID = 2"), true);
    EXPECT_EQ(store.RecordCount(), 3);
}

// The values make the round trip from the database into a record and from there into the
// parameters of an insert.
TEST_F(ZoppoStoreFirebird, ExactValuesGoBackIntoParametersUnchanged)
{
    store.Load(connection.get(), QStringLiteral("select * from T where ID = 1"));
    ASSERT_EQ(store.RecordCount(), 1);
    TZRecord* record = store.Records()->GetRecordByIndex(0);
    std::unique_ptr<TQelDBCommand> insert(connection->CreateDBCommand());
    insert->SetCommandText(QStringLiteral("insert into T (ID, BIG, AMOUNT) values (3, :BIG, :AMOUNT)"));
    record->FieldByName(QStringLiteral("BIG"))->AssignValueToParam(insert->Params()->ParamByName(QStringLiteral("BIG")));
    record->FieldByName(QStringLiteral("AMOUNT"))
        ->AssignValueToParam(insert->Params()->ParamByName(QStringLiteral("AMOUNT")));
    EXPECT_EQ(insert->Execute(), 1);
    // The comparison is made by the database with exact literals, so a conversion on the way back
    // to the program cannot hide a difference.
    EXPECT_EQ(connection->GetSingletonValue(QStringLiteral("select count(*) from T where ID = 3 and "
                                                           "BIG = 9007199254740993 and AMOUNT = 12345678901234.5678"))
                  .ToInteger(),
              1);
}
