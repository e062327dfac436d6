/*
 * Tests the connector layer against fakes that record calls instead of reaching a database. The
 * transaction tests compare the recorded start, commit and rollback calls with the state calls
 * that enlisted objects receive. Others cover identifier generation, the single default connector,
 * database build commands, and a connection definition that creates connectors and copies its
 * settings into them.
 */
#include "PersaConnector.h"

#include "PersaQuery.h"
#include "PersaStoreFakes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(PersaConnector, NestedTransactionsReachTheDatabaseOnce)
{
    TFakeConnector connector;
    TFakeStoredObject a;
    TFakeStoredObject b;
    connector.StartTransaction();
    // A second start merely raises the level; the fake database sees a single start.
    connector.StartTransaction();
    EXPECT_EQ(connector.TransactionLevel(), 2);
    EXPECT_EQ(connector.AddTransactedObject(&a), 0);
    EXPECT_EQ(connector.AddTransactedObject(&b), 1);
    // The result is the object's index in the list, and -1 says that nothing was enlisted.
    EXPECT_EQ(connector.AddTransactedObject(nullptr), -1);
    connector.CommitTransaction();
    EXPECT_TRUE(connector.InTransaction());
    // Objects must wait for the outermost commit, because until then the work can still be rolled
    // back.
    EXPECT_TRUE(a.StateCalls.isEmpty());
    connector.CommitTransaction();
    EXPECT_FALSE(connector.InTransaction());
    EXPECT_EQ(connector.DatabaseCalls, (QStringList{"start", "commit"}));
    EXPECT_EQ(a.StateCalls, QStringList{"apply"});
    EXPECT_EQ(b.StateCalls, QStringList{"apply"});
    // With no transaction open both calls do nothing, so the database calls stay at the two
    // recorded above.
    connector.CommitTransaction();
    connector.RollbackTransaction();
    EXPECT_EQ(connector.DatabaseCalls.size(), 2);
}

// An inner rollback cannot undo its part alone, so it marks the whole transaction. The outer
// commit then rolls back, restores the enlisted objects and throws, so that the caller does not
// take the work as saved.
TEST(PersaConnector, InnerRollbackIsNeverCommitted)
{
    TFakeConnector connector;
    TFakeStoredObject object;
    connector.StartTransaction();
    connector.AddTransactedObject(&object);
    connector.StartTransaction();
    connector.RollbackTransaction();
    EXPECT_TRUE(connector.RollbackOnly());
    EXPECT_EQ(connector.TransactionLevel(), 1);
    try {
        connector.CommitTransaction();
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Transazione annullata: una transazione interna è stata annullata"));
    }
    // The exception must leave the connector closed and unmarked, otherwise the mark would spoil
    // the next transaction as well.
    EXPECT_FALSE(connector.InTransaction());
    EXPECT_FALSE(connector.RollbackOnly());
    EXPECT_EQ(connector.DatabaseCalls, (QStringList{"start", "rollback"}));
    EXPECT_EQ(object.StateCalls, QStringList{"restore"});

    // The next transaction starts clean.
    connector.StartTransaction();
    connector.CommitTransaction();
    EXPECT_EQ(connector.DatabaseCalls.last(), QStringLiteral("commit"));
}

TEST(PersaConnector, WithoutTransactionsNothingHappens)
{
    TFakeConnector connector;
    connector.SetUseTransactions(false);
    connector.StartTransaction();
    // The level stays at 0, so the commit and rollback below have nothing to close.
    EXPECT_EQ(connector.TransactionLevel(), 0);
    connector.CommitTransaction();
    connector.RollbackTransaction();
    EXPECT_TRUE(connector.DatabaseCalls.isEmpty());
}

TEST(PersaConnector, GeneratedIds)
{
    // Declared first and so destroyed last, after the connector and the object that use the class
    // it sets up.
    TFakeStoredClassGuard guard;
    TFakeConnector connector;
    TFakeStoredObject object(&connector);
    const QString guid = connector.GenerateId(&object);
    // The default identifier is a GUID as 32 upper-case hex digits, without braces or hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(guid).hasMatch()) << guid.toStdString();
    EXPECT_NE(connector.GenerateId(&object), guid);

    // For integer identifiers the connector makes no value of its own and gives back an empty
    // string.
    connector.SetIdDataType(TPersaDataType::dtInteger);
    EXPECT_EQ(connector.GenerateId(&object), QString());
    connector.SetIdDataType(TPersaDataType::dtString);

    // A handler's value replaces the generated one; the empty handler set afterwards restores the
    // normal path for the checks below.
    connector.SetOnGenerateId([](TObject*, TPersaObject*, QString& id) { id = QStringLiteral("fixed"); });
    EXPECT_EQ(connector.GenerateId(&object), QStringLiteral("fixed"));
    connector.SetOnGenerateId({});

    // Code and Stamp form the key and Note does not, so its text must never show up in an
    // identifier.
    TPersaAttributeMetadata* code = guard.Metadata()->AttributeMetadatas()->Add();
    code->SetName(QStringLiteral("Code"));
    code->SetIsPrimaryKey(true);
    TPersaAttributeMetadata* note = guard.Metadata()->AttributeMetadatas()->Add();
    note->SetName(QStringLiteral("Note"));
    TPersaAttributeMetadata* stamp = guard.Metadata()->AttributeMetadatas()->Add();
    stamp->SetName(QStringLiteral("Stamp"));
    stamp->SetIsPrimaryKey(true);
    connector.SetIdByPrimaryKey(true);

    // Key texts are joined with a bar, and a backslash escapes both bars and backslashes inside a
    // text. Without this, "a|b" with "c" and "a" with "b|c" would both give a|b|c, and two objects
    // would share an identifier. A trailing backslash is doubled too, or it would seem to escape
    // the separator. An empty text keeps its place, as in "|B".
    const struct {
        const char* code;
        const char* stamp;
        const char* id;
    } cases[] = {
        {"A", "20261221101500000", "A|20261221101500000"},
        {"", "B", "|B"},
        {"a|b", "c", "a\\|b|c"},
        {"a", "b|c", "a|b\\|c"},
        {"x\\", "y", "x\\\\|y"},
    };
    QStringList ids;
    for (const auto& c : cases) {
        object.KeyTexts = {{QStringLiteral("Code"), QString::fromUtf8(c.code)},
                           {QStringLiteral("Note"), QStringLiteral("ignored")},
                           {QStringLiteral("Stamp"), QString::fromUtf8(c.stamp)}};
        ids << connector.GenerateId(&object);
        EXPECT_EQ(ids.last().toStdString(), c.id);
    }
    // With no key texts at all the identifier is empty, not a lone separator.
    object.KeyTexts.clear();
    EXPECT_EQ(connector.GenerateId(&object), QString());
    EXPECT_EQ(PersaJoinKeyTexts({QStringLiteral("only")}), QStringLiteral("only"));
}

TEST(PersaConnector, DefaultConnectorAndQueries)
{
    TFakeConnector first;
    TFakeConnector second;
    second.SetIsDefault(false);
    EXPECT_FALSE(first.IsDefault());
    first.SetIsDefault(true);
    second.SetIsDefault(true);
    // Making one connector the default takes the flag from the other, so at most one holds it.
    EXPECT_FALSE(first.IsDefault());
    EXPECT_TRUE(second.IsDefault());
    // Clearing the current default leaves none; the earlier holder does not get it back.
    second.SetIsDefault(false);
    EXPECT_EQ(PersaGetDefaultConnector(), nullptr);

    std::unique_ptr<TPersaQuery> query(first.CreateQuery());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Connector(), &first);
    {
        // The default connector is destroyed at the end of this block and must withdraw itself, or
        // the global pointer would dangle.
        TFakeConnector leaving;
        leaving.SetIsDefault(true);
    }
    EXPECT_EQ(PersaGetDefaultConnector(), nullptr);
}

TEST(PersaConnector, BuildCommands)
{
    TFakeConnector connector;
    std::unique_ptr<TPersaDBBuildCommand> add(connector.Broker()->CreateDBBuildCommand(TPersaDBBuildCommandType::ctAddTable));
    std::unique_ptr<TPersaDBBuildCommand> drop(connector.Broker()->CreateDBBuildCommand(TPersaDBBuildCommandType::ctDropIndex));
    EXPECT_TRUE(add->Enabled());
    EXPECT_FALSE(drop->Enabled());
    // Without metadata the description holds the class and the command type; once metadata are
    // set, their name is added.
    EXPECT_EQ(add->Description(), QStringLiteral("TPersaUnsupportedDBBuildCommand [ctAddTable]"));
    TPersaTableMetadata table;
    table.SetName(QStringLiteral("Customer"));
    add->SetNewMetadata(&table);
    EXPECT_EQ(add->Description(), QStringLiteral("TPersaUnsupportedDBBuildCommand [ctAddTable, Customer]"));
    try {
        add->Execute();
        FAIL() << "no exception";
    } catch (const EPersaDBBuildError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Lo step \"TPersaUnsupportedDBBuildCommand [ctAddTable, Customer]\" "
                                              "di creazione del database non è supportato"));
    }
    EXPECT_EQ(add->Connector(), &connector);
    EXPECT_FALSE(connector.Broker()->IsCatalogSupported());
    try {
        std::unique_ptr<TPersaScheme> scheme(connector.Broker()->ReadDatabaseScheme({}));
        // EPersaError derives from Exception, so its handler has to come first for the two to be
        // told apart. A missing catalogue must raise an exception outside the EPersaError family.
        FAIL() << "no exception";
    } catch (const EPersaError&) {
        FAIL() << "not the platform's base exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Catalogo non definito per ")));
    }
    TFakeBroker orphan;
    EXPECT_THROW(orphan.Connector(), EPersaError);
}

TEST(PersaConnector, BuildDatabaseDisconnectsAndPassesTheScheme)
{
    TFakeConnector connector;
    connector.SetBlobStreamFormat(TPersaStreamFormat::sfXML);
    connector.SetIdSize(40);
    int schemes = 0;
    // The handler runs inside BuildDatabase, and the counter shows that it was called exactly
    // once.
    connector.SetBeforeBuildDatabase([&](TObject*, TPersaScheme* scheme) {
        ++schemes;
        EXPECT_NE(scheme, nullptr);
    });
    TPersaModel model;
    connector.BuildDatabase(&model);
    EXPECT_EQ(schemes, 1);
    // A connection opened for the build must be closed again afterwards.
    EXPECT_EQ(connector.DatabaseCalls, (QStringList{"connect", "disconnect"}));
}

namespace {

class TFakeConnectionDef : public TPersaConnectionDef
{
public:
    using TPersaConnectionDef::TPersaConnectionDef;
    bool FailInit = false;

    QString ConnectionTypeName() const override { return QStringLiteral("Fake"); }
    const TClassInfo& ConnectorClass() const override { return FakeConnectorClass(); }
    bool Edit() override { return false; }
    // Runs the inherited step first, so with FailInit set the exception hits a connector that
    // already exists and has its settings.
    void InitConnector(TPersaConnector* connector) override
    {
        TPersaConnectionDef::InitConnector(connector);
        if (FailInit)
            throw EPersaError(QStringLiteral("bad definition"));
    }

    // The function-local static is built on the first call and lives until the program ends, so
    // the returned reference stays valid. The factory takes the owner, which lets a connector be
    // created from the class information alone.
    static const TClassInfo& FakeConnectorClass()
    {
        static const TClassInfo info(
            TClassInfoBuilder<TFakeConnector>("TFakeConnector").Parent<TPersaConnector>().Factory<TComponent*>());
        return info;
    }
};

} // namespace

TEST(PersaConnectionDef, MakesInitialisedConnectors)
{
    TFakeConnectionDef definition;
    EXPECT_EQ(definition.IdSize(), 32);
    EXPECT_EQ(definition.IdDataType(), TPersaDataType::dtString);
    EXPECT_EQ(definition.BlobStreamFormat(), TPersaStreamFormat::sfBinary);
    // These values differ from the defaults checked above, so the later comparisons cannot pass
    // unless the settings are copied.
    definition.SetIdSize(16);
    definition.SetBlobStreamFormat(TPersaStreamFormat::sfXML);
    definition.SetUseUnicode(true);
    definition.SetDefaultStatementCacheCapacity(7);
    TComponent owner;
    TPersaConnector* connector = definition.CreateConnector(&owner);
    ASSERT_NE(connector, nullptr);
    // The owner component frees the connector, so the test does not delete it.
    EXPECT_EQ(connector->Owner(), &owner);
    EXPECT_EQ(connector->IdSize(), 16);
    EXPECT_EQ(connector->BlobStreamFormat(), TPersaStreamFormat::sfXML);
    EXPECT_TRUE(connector->UseUnicode());
    EXPECT_EQ(connector->DefaultStatementCacheCapacity(), 7);
    EXPECT_EQ(definition.Caption(), QString());
    definition.TestConnection();

    definition.FailInit = true;
    const int components = owner.ComponentCount();
    EXPECT_THROW(definition.CreateConnector(&owner), EPersaError);
    // A connector whose initialisation fails must be destroyed before the exception leaves; an
    // unchanged count shows that no half-made one stays with the owner.
    EXPECT_EQ(owner.ComponentCount(), components);
}
