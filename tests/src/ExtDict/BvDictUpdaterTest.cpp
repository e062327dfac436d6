/*
 * Checks updater objects, which describe one step between a repository version and a database
 * version and list the objects to create, upgrade or delete in it. The pair of versions forms the
 * Id, and with it the name of the XML file, so changing a version renames the updater; whether the
 * new pair is free is decided in Store. Details keep the order in which they were added, belong to
 * their updater, and are written and read back with it.
 */
#include "ExtDictTestSupport.h"

#include "BvDictUpdater.h"

namespace {

class ExtDictUpdaters : public ExtDictTest
{
protected:
    TPersaObjectPtr<TBvDictUpdater> updater(const QString& dictVersion, const QString& dbVersion)
    {
        return TPersaObjectPtr<TBvDictUpdater>(TBvDictUpdater::CreateUpdater(dictVersion, dbVersion, connector.get()));
    }
};

TEST_F(ExtDictUpdaters, TheIdIsThePairOfVersions)
{
    auto step = updater(QStringLiteral("8.6"), QStringLiteral("8.7"));
    EXPECT_EQ(step->Id(), QStringLiteral("8.6-8.7"));
    EXPECT_EQ(step->RepositoryVersion(), QStringLiteral("8.6"));
    step->SetDatabaseVersion(QStringLiteral("8.8"));
    EXPECT_EQ(step->Id(), QStringLiteral("8.6-8.8"));
    step->SetRepositoryVersion(QStringLiteral("8.5"));
    EXPECT_EQ(step->Id(), QStringLiteral("8.5-8.8"));
    // An empty version leaves only its side of the dash blank.
    EXPECT_EQ(TBvDictUpdater::CalcId(QString(), QStringLiteral("1")), QStringLiteral("-1"));
}

TEST_F(ExtDictUpdaters, OperationsAndTheirTexts)
{
    struct Case
    {
        const char* Text;
        TUpdateOperation Operation;
    };
    for (const Case& c : {Case{"New", TUpdateOperation::uoNew}, {"new", TUpdateOperation::uoNew},
                          {"upgrade", TUpdateOperation::uoUpgrade}, {"UPGRADE", TUpdateOperation::uoUpgrade},
                          {"Delete", TUpdateOperation::uoDelete}}) {
        EXPECT_EQ(TBvDictUpdaterDetails::StrOperation(QLatin1String(c.Text)), c.Operation) << c.Text;
        // Compared ignoring case because OperationStr gives one fixed spelling: "UPGRADE" is read
        // as uoUpgrade and comes back as "Upgrade".
        EXPECT_TRUE(SameText(TBvDictUpdaterDetails::OperationStr(c.Operation), QLatin1String(c.Text))) << c.Text;
    }
    EXPECT_EQ(TBvDictUpdaterDetails::OperationStr(TUpdateOperation::uoUpgrade), QStringLiteral("Upgrade"));
    // Apart from case the text must match exactly: "Update" is no operation's name, and the blank
    // in "New " is not trimmed.
    for (const char* text : {"Update", "", "New "})
        ExpectRaises<Exception>([&] { TBvDictUpdaterDetails::StrOperation(QLatin1String(text)); },
                                QStringLiteral("Operation %1 is not corrent").arg(QLatin1String(text)));
}

TEST_F(ExtDictUpdaters, DetailsAreAddedAsAskedAndFoundIgnoringCase)
{
    auto step = updater(QStringLiteral("8.6"), QStringLiteral("8.7"));
    step->AddDetailObject(QStringLiteral("TBvDictTable"), QStringLiteral("ORDERS"), TUpdateOperation::uoUpgrade);
    step->AddDetailObject(QStringLiteral("TBvDictTable"), QStringLiteral("ORDERS"), TUpdateOperation::uoUpgrade);
    step->AddDetailObject(QStringLiteral("TBvDictView"), QStringLiteral("V_ORDERS"), TUpdateOperation::uoNew);
    // Nothing is merged: ORDERS, added twice, counts twice, which with V_ORDERS makes 3.
    ASSERT_EQ(step->DetailCount(), 3);
    TBvDictUpdaterDetails* first = step->GetDetails(0);
    EXPECT_EQ(first->ObjectClassName(), QStringLiteral("TBvDictTable"));
    EXPECT_EQ(first->ObjectId(), QStringLiteral("ORDERS"));
    EXPECT_EQ(first->Operation(), QStringLiteral("Upgrade"));
    EXPECT_EQ(first->Owner(), step.get());
    // Class name, object Id and operation must all match in one entry, the first two ignoring
    // case. The calls below each miss by one part: ORDERS has no delete entry, and it is not
    // listed as a view.
    EXPECT_TRUE(step->OperationExists(QStringLiteral("tbvdicttable"), QStringLiteral("orders"),
                                      TUpdateOperation::uoUpgrade));
    EXPECT_FALSE(step->OperationExists(QStringLiteral("TBvDictTable"), QStringLiteral("ORDERS"),
                                       TUpdateOperation::uoDelete));
    EXPECT_FALSE(step->OperationExists(QStringLiteral("TBvDictView"), QStringLiteral("ORDERS"),
                                       TUpdateOperation::uoNew));

    // An entry that cannot be filled joins no list (and is freed: the
    // sanitizer build sees a leak otherwise).
    auto* notifier = new TPersaObjectNotifier(&TBvDictUpdaterDetails::ClassInfo(), true);
    // While the notifier exists, a newly created detail gets a handler that throws when its
    // ObjectId is set. AddDetailObject thus fails after the entry was made but before it is
    // complete.
    notifier->OnObjectCreated = [](TPersaObject* created) {
        created->OnAttributeChanged = [](TPersaObject*, TPersaAttribute* attribute) {
            if (attribute->Name() == QLatin1String("ObjectId"))
                throw EPersaError(QStringLiteral("refused"));
        };
    };
    EXPECT_THROW(step->AddDetailObject(QStringLiteral("TBvDictTable"), QStringLiteral("X"), TUpdateOperation::uoNew),
                 EPersaError);
    // As long as the notifier exists, details made later would get the throwing handler too.
    delete notifier;
    EXPECT_EQ(step->DetailCount(), 3);
}

TEST_F(ExtDictUpdaters, StoredWithItsDetailsAndNotOntoAnotherPair)
{
    {
        // The inner block frees both updaters before the store is reopened.
        auto step = updater(QStringLiteral("8.6"), QStringLiteral("8.7"));
        step->AddDetailObject(QStringLiteral("TBvDictTable"), QStringLiteral("ORDERS"), TUpdateOperation::uoNew);
        step->AddDetailObject(QStringLiteral("TBvDictStoredProc"), QStringLiteral("SP_X"), TUpdateOperation::uoDelete);
        step->Store(TPersaConflictAction::caFail);
        updater(QStringLiteral("8.7"), QStringLiteral("8.8"))->Store(TPersaConflictAction::caFail);
    }
    reopenStore();
    const QString file = root + QStringLiteral("DICTUPDATER/TDictUpdater.8.6-8.7.1.xml");
    const QByteArray before = bytesOf(file);
    // Retrieve returns the base type; the cast holds because the class asked for is
    // TBvDictUpdater.
    TPersaObjectPtr<TBvDictUpdater> step(static_cast<TBvDictUpdater*>(TBvPersaObject::Retrieve(
        TBvDictUpdater::ClassInfo(), QStringLiteral("8.6-8.7"), false, false, connector.get())));
    ASSERT_TRUE(step);
    ASSERT_EQ(step->DetailCount(), 2);
    EXPECT_EQ(step->GetDetails(1)->ObjectId(), QStringLiteral("SP_X"));
    EXPECT_EQ(step->GetDetails(1)->Operation(), QStringLiteral("Delete"));

    TPersaObjectPtr<TBvDictUpdater> next(static_cast<TBvDictUpdater*>(TBvPersaObject::Retrieve(
        TBvDictUpdater::ClassInfo(), QStringLiteral("8.7-8.8"), false, false, connector.get())));
    ASSERT_TRUE(next);
    next->SetRepositoryVersion(QStringLiteral("8.6"));
    // The setters accept the pair although 8.6-8.7 is taken. Between the two calls the Id is
    // 8.6-8.8, so the clash is judged in Store, on the final pair.
    next->SetDatabaseVersion(QStringLiteral("8.7"));
    EXPECT_THROW(next->Store(TPersaConflictAction::caFail), EBvPersaError);
    EXPECT_EQ(bytesOf(file), before);

    // A version change onto a free pair moves the updater there.
    step->SetDatabaseVersion(QStringLiteral("9.0"));
    step->Store(TPersaConflictAction::caFail);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("DICTUPDATER/TDictUpdater.8.6-9.0.1.xml")));
    // A move, not a copy: the file of the old pair must be gone.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
