/*
 * Reads a tree of stored dictionary objects through their classes, checks what they hold, and
 * writes them back to compare the bytes. The fixture copies the tree into the test's root folder
 * while the store is closed, then opens the store on it. Both tests start with retrieveAll, which
 * fills the shared objects list from the file names, and the first then finds its objects with the
 * object template. The second takes the files away and stores the same instances again. The list
 * has to be emptied before the connector the objects came from is taken down.
 */
#include "ExtDictTestSupport.h"

#include "BvDictAutoView.h"
#include "BvDictDbRule.h"
#include "BvDictModule.h"
#include "BvDictStoredProc.h"
#include "BvDictUpdater.h"
#include "PersaXML.h"
#include "PzWin32.h"
#include "Reflection.h"
#include "TestEnvironment.h"

#include <QDirIterator>

#include <vector>

namespace {

// The folder tests/data/extdict-modules, the older product's files of
// modules, groups and the objects they name, copied into a temporary folder
// and opened there.
class ExtDictModuleFolder : public ExtDictTest
{
protected:
    void SetUp() override
    {
        // The store the base class opened is closed before the files are copied, so that the one
        // opened at the end starts from the complete folder.
        ExtDictTest::SetUp();
        closeStore();
        // The trailing slash matters: filesUnder cuts off as many characters as the folder name
        // has, and what remains is joined to root as well as to fixture.
        fixture = TestDataDir() + QStringLiteral("/extdict-modules/");
        files = filesUnder(fixture);
        for (const QString& name : files)
            writeFile(name, bytesOf(fixture + name));
        // The path is set before the store is opened, so that objects read from it find the
        // dictionary folder in place.
        SetDictionaryPath(root);
        openStore();
    }
    void TearDown() override
    {
        // The objects were retrieved through the connector, so they are released before the base
        // class takes its set-up down.
        objects.clear();
        SetDictionaryPath(QString());
        ExtDictTest::TearDown();
    }
    static QStringList filesUnder(const QString& folder)
    {
        QStringList result;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        // The iterator promises no order. Sorting makes the order of the objects the same on each
        // run.
        while (it.hasNext())
            result << it.next().mid(folder.size());
        result.sort();
        return result;
    }
    // Every object file of the fixture, through the class its name gives.
    void retrieveAll()
    {
        // For MODULES/TDictModule.BASE.1.xml the folder is dropped and the rest split into class
        // TDictModule and id BASE. Dropping the T and putting TBv in front gives TBvDictModule,
        // the name FindClass is asked for. A failed ASSERT leaves this helper but not the test
        // that called it, so the callers check what they got.
        for (const QString& name : files) {
            QString fileClass, id;
            int updateCount = 0;
            ASSERT_TRUE(PersaXMLSplitFileName(name.section(QLatin1Char('/'), 1), fileClass, id, updateCount))
                << name.toStdString();
            const QString className = QStringLiteral("TBv") + fileClass.mid(1);
            const TClassInfo* info = FindClass(className);
            ASSERT_TRUE(info) << className.toStdString();
            TPersaObjectPtr<TBvPersaObject> object(TBvPersaObject::Retrieve(*info, id, false, false, connector.get()));
            ASSERT_TRUE(object) << name.toStdString();
            EXPECT_EQ(object->ClassName(), className);
            objects.push_back({name, std::move(object)});
        }
    }
    template <class T>
    T* object(const QString& id)
    {
        // An id alone does not pick one object: SALES is both a module and a group. The cast
        // chooses between them, and the search goes on past an object of another class. The
        // pointer still belongs to the list, and null means there is no such object.
        for (auto& entry : objects)
            if (entry.second->Id() == id)
                if (auto* result = dynamic_cast<T*>(entry.second.get()))
                    return result;
        return nullptr;
    }

    QString fixture;
    QStringList files;
    std::vector<std::pair<QString, TPersaObjectPtr<TBvPersaObject>>> objects;
};

TEST_F(ExtDictModuleFolder, EveryClassReadsItsObjects)
{
    retrieveAll();

    TBvDictModule* base = object<TBvDictModule>(QStringLiteral("BASE"));
    TBvDictModule* sales = object<TBvDictModule>(QStringLiteral("SALES"));
    ASSERT_TRUE(base && sales);
    EXPECT_EQ(base->Name(), QStringLiteral("Base"));
    EXPECT_EQ(base->Caption(), QStringLiteral("Base|Registry tables"));
    ASSERT_EQ(base->TableCount(), 2);
    // Pointers are compared, not ids: the module's reference has to lead to the very instance that
    // retrieveAll holds.
    EXPECT_EQ(base->GetTables(0), object<TBvDictTable>(QStringLiteral("CUSTOMERS")));
    EXPECT_EQ(base->GetTables(1), object<TBvDictTable>(QStringLiteral("ORDERS")));
    EXPECT_EQ(base->StoredProcCount(), 0);
    EXPECT_FALSE(base->WithRowGuid());
    EXPECT_TRUE(sales->WithRowGuid());
    EXPECT_EQ(sales->Suffix1(), QStringLiteral("SL"));
    EXPECT_EQ(sales->Suffix2(), QStringLiteral("X"));
    ASSERT_EQ(sales->StoredProcCount(), 1);
    EXPECT_EQ(sales->GetStoredProcs(0), object<TBvDictStoredProc>(QStringLiteral("SP_TOTAL")));
    // Called with false it counts entries whose object is missing and deletes none. Zero means
    // that the module's references all find their files.
    EXPECT_EQ(sales->ClearMissingObjects(false), 0);
    EXPECT_TRUE(object<TBvDictStoredProc>(QStringLiteral("SP_TOTAL"))->InModule());

    TBvDictGroup* anag = object<TBvDictGroup>(QStringLiteral("ANAG"));
    ASSERT_TRUE(anag);
    EXPECT_EQ(anag->Note(), QStringLiteral("Registry\r\nCustomers and suppliers"));
    EXPECT_EQ(object<TBvDictGroup>(QStringLiteral("SALES"))->Name(), QStringLiteral("Sales"));

    // The class names of an updater's entries are data: they stay as written.
    TBvDictUpdater* step = object<TBvDictUpdater>(QStringLiteral("8.6-8.7"));
    ASSERT_TRUE(step);
    EXPECT_EQ(step->RepositoryVersion(), QStringLiteral("8.6"));
    EXPECT_EQ(step->DatabaseVersion(), QStringLiteral("8.7"));
    ASSERT_EQ(step->DetailCount(), 2);
    EXPECT_EQ(step->GetDetails(0)->ObjectClassName(), QStringLiteral("TDictTable"));
    EXPECT_TRUE(step->OperationExists(QStringLiteral("TDictTable"), QStringLiteral("ORDERS"),
                                      TUpdateOperation::uoUpgrade));
    // The class name is asked for in lower case on purpose: the search must not depend on its
    // case.
    EXPECT_TRUE(step->OperationExists(QStringLiteral("tdictstoredproc"), QStringLiteral("SP_TOTAL"),
                                      TUpdateOperation::uoNew));

    // The rule places the partition lines of the orders.
    TBvDictDbRule* rule = object<TBvDictDbRule>(QStringLiteral("PROD"));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->Caption(), QStringLiteral("PROD: Production database"));
    ASSERT_EQ(rule->DictTableSpaceCount(), 2);
    EXPECT_TRUE(rule->GeTBvDictTableSpaces(0)->NoLogging());
    EXPECT_FALSE(rule->GeTBvDictTableSpaces(1)->NoLogging());
    EXPECT_TRUE(rule->Partitioning());
    EXPECT_FALSE(rule->Parallelism());
    QString table, indexes, lobs;
    bool noLoggingTable = false, noLoggingIndex = false;
    // The group comes from the table, and the rule turns it into three table spaces and two flags.
    // Both flags start as false, so the true one shows that the call writes them.
    rule->GetTableSpacesForGroup(object<TBvDictTable>(QStringLiteral("ORDERS"))->TabGroup(), table, indexes, lobs,
                                 noLoggingTable, noLoggingIndex);
    EXPECT_EQ(table + QLatin1Char('/') + indexes + QLatin1Char('/') + lobs, QStringLiteral("TS_SALES/TS_IDX/TS_LOB"));
    EXPECT_FALSE(noLoggingTable);
    EXPECT_TRUE(noLoggingIndex);
    TBvDictPartition* partition = object<TBvDictPartition>(QStringLiteral("P_ORDERS"));
    ASSERT_TRUE(partition);
    ASSERT_EQ(partition->DictPartLineCount(), 2);
    EXPECT_EQ(partition->GeTBvDictPartLines(1)->SQLCond(), QStringLiteral("VALUES ('02', '03')"));
    // The two partitions land in different table spaces, TS_ANAG and TS_SALES, so one space used
    // for the whole table would not pass.
    EXPECT_EQ(rule->GetSQLPartitionForTable(QStringLiteral("ORDERS"), QString()),
              QStringLiteral("PARTITION BY LIST (CDCMPANY)\r\n(PARTITION P01 VALUES ('01') TABLESPACE TS_ANAG,\r\n"
                             " PARTITION P02 VALUES ('02', '03') TABLESPACE TS_SALES\r\n)\r\nENABLE ROW MOVEMENT"));

    // The automatic view of three tables sharing their key: its stored
    // texts are the expected ones, and made again they stay so.
    TBvDictAutoView* view = object<TBvDictAutoView>(QStringLiteral("AV_ORDERS"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->DictTableCount(), 3);
    EXPECT_EQ(view->GeTBvDictTables(2), object<TBvDictTable>(QStringLiteral("ORDERS_SHIP")));
    EXPECT_TRUE(view->InModule());
    EXPECT_EQ(sales->GetAutoViews(0), view);
    const QString expected = TestDataDir() + QStringLiteral("/extdict-autoview/AV_ORDERS.");
    // Round 0 compares the texts as they were read, round 1 those that UpdateSQL made at the end
    // of round 0.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(view->AvOracleView().toStdString(), bytesOf(expected + QStringLiteral("view.sql")).toStdString());
        EXPECT_EQ(view->AvOracleTriggerInsert().toStdString(),
                  bytesOf(expected + QStringLiteral("insert.sql")).toStdString());
        EXPECT_EQ(view->AvOracleTriggerUpdate().toStdString(),
                  bytesOf(expected + QStringLiteral("update.sql")).toStdString());
        EXPECT_EQ(view->AvOracleTriggerDelete().toStdString(),
                  bytesOf(expected + QStringLiteral("delete.sql")).toStdString());
        // Emptied first, so that the next round cannot pass on the view text that came from the
        // file.
        view->SetAvOracleView(QString());
        view->UpdateSQL();
    }
}

// Each object, its file taken away, stored again: the fixture's bytes.
TEST_F(ExtDictModuleFolder, EveryObjectStoredAgainGivesTheFixtureBytes)
{
    retrieveAll();
    // Catches a retrieveAll that stopped halfway, which would otherwise leave some files
    // unchecked.
    ASSERT_EQ(objects.size(), size_t(files.size()));
    for (auto& [name, stored] : objects) {
        // With the file gone, the bytes read below can come only from this Store. They are read
        // under the old name, so class, id and update count in it must not move either.
        ASSERT_TRUE(QFile::remove(root + name)) << name.toStdString();
        // Nothing was edited since the object was read, so it is marked as changed to have Store
        // write it.
        stored->SetIsChanged(true);
        ASSERT_NO_THROW(stored->Store(TPersaConflictAction::caFail)) << name.toStdString();
        EXPECT_EQ(bytesOf(root + name).toStdString(), bytesOf(fixture + name).toStdString()) << name.toStdString();
    }
}

} // namespace
