// The committed sample dictionary: written again it is the same, byte for
// byte; opened, stored unchanged and opened twice, its files stay as they are.

#include "OrdersSample.h"

#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PzMultiLanguage.h"
#include "PzPersaPersistence.h"
#include "UTrgUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

// TAVORIN_SAMPLES has to be a string literal macro, because it is joined with "/Orders" at compile
// time. The tests use this folder only as a source: whatever is generated or stored goes to the
// copy under `temp`.
const QString SampleFolder = QStringLiteral(TAVORIN_SAMPLES "/Orders");

// Every file below `folder`, by its path relative to it.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    // QMap keeps its keys sorted, so two folders compare equal whatever order the iterator visits
    // them in.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened fails the test without stopping it, and still enters the
        // map, with empty content.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files.insert(base.relativeFilePath(path), file.readAll());
    }
    return files;
}

// With `objectFiles` false the .xml files stay behind and the rest, such as Tavorin.ini, is
// copied, which is the starting point the generator accepts. A failed assertion leaves only this
// function; the calling test goes on.
void copyFolder(const QString& from, const QString& to, bool objectFiles)
{
    const QDir base(from);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!objectFiles && path.endsWith(QLatin1String(".xml")))
            continue;
        const QString target = to + QLatin1Char('/') + base.relativeFilePath(path);
        // QFile::copy neither creates missing parent folders nor overwrites an existing target, so
        // the path is made first and `to` must not already hold the file.
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

// Compares the path lists first, then the bytes of the paths found on both sides. A missing or
// additional file is thus reported once, by the first check, and a differing one by its name
// rather than by a dump of its bytes.
void expectSameFiles(const QMap<QString, QByteArray>& expected, const QMap<QString, QByteArray>& actual)
{
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (actual.contains(it.key())) {
            EXPECT_TRUE(actual.value(it.key()) == it.value()) << "differs: " << it.key().toStdString();
        }
}

class TCountingAccessor : public TPzXMLFilesAccessor
{
public:
    using TPzXMLFilesAccessor::TPzXMLFilesAccessor;
    int Writes = 0;

protected:
    bool SaveObjectToFile(TPersaObject* object, const QString& fileName) override
    {
        // Counted before the base class saves, so a save that fails is counted as well.
        ++Writes;
        return TPzXMLFilesAccessor::SaveObjectToFile(object, fileName);
    }
};

class OrdersSample : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
        RegisterDictModelPersistentClasses();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing sample is
        // reported here and not as a row of differences.
        ASSERT_TRUE(QFile::exists(SampleFolder + QStringLiteral("/Tavorin.ini")));
        PersaCreateObjectNotifiers();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        folder = temp.path() + QStringLiteral("/Orders");
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        PersaFreeObjectNotifiers();
        // The dictionary folder and the trigger templates live outside the fixture; they are reset
        // so that the next test does not start with this one's.
        DictionaryDir.clear();
        ResetTriggerTemplates();
    }
    // Opens the folder as the workbench does: connect, load the objects,
    // seed the lookups. The store's writes are counted in `writes`.
    TOrdersDictionaryStore open(TObjectList& objects)
    {
        // Each opening makes a new accessor, so its count starts at 0. The pointer owns nothing,
        // and the tests read it only while the returned store is in scope.
        counting = nullptr;
        TOrdersDictionaryStore store = OpenDictionaryFolder(folder, [this](TComponent* owner) {
            counting = new TCountingAccessor(owner);
            return counting;
        });
        LoadDictionaryObjects(store.Connector.get(), &objects, true);
        InitDictionaryLookupTables(store.Connector.get());
        return store;
    }

    QTemporaryDir temp;
    QString folder;
    TCountingAccessor* counting = nullptr;
};

TEST_F(OrdersSample, WrittenAgainItIsTheCommittedSampleByteForByte)
{
    copyFolder(SampleFolder, folder, false);
    GenerateOrdersSample(folder);
    expectSameFiles(filesBelow(SampleFolder), filesBelow(folder));
}

TEST_F(OrdersSample, WritingIntoAFolderWithObjectFilesIsRefused)
{
    copyFolder(SampleFolder, folder, true);
    // Taken before the call, so the comparison also catches a generator that throws after it has
    // already changed something.
    const QMap<QString, QByteArray> before = filesBelow(folder);
    EXPECT_THROW(GenerateOrdersSample(folder), EInOutError);
    expectSameFiles(before, filesBelow(folder));
}

TEST_F(OrdersSample, OpenedItHoldsEveryKindOfObjectAndStoredUnchangedItsFilesStay)
{
    copyFolder(SampleFolder, folder, true);
    const QMap<QString, QByteArray> committed = filesBelow(folder);
    TObjectList objects(false);
    TOrdersDictionaryStore store = open(objects);
    // Checked before anything is stored below, so a write here could only come from the opening
    // itself.
    EXPECT_EQ(counting->Writes, 0);

    QMap<QString, int> counts;
    for (int i = 0; i < objects.Count(); ++i)
        ++counts[static_cast<TPersaObject*>(objects.Items(i))->ClassName()];
    // The whole map is compared, so an unexpected class fails just as a wrong count does. The
    // counts add up to 52 objects.
    const QMap<QString, int> expected = {
        {"TDictModule", 6},   {"TDictFieldType", 21}, {"TDictFieldKind", 2}, {"TDictTriggerType", 4},
        {"TDictTable", 12},   {"TDictStoredProc", 1}, {"TDictView", 2},      {"TDictScript", 4},
    };
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(DataLanguages, QStringLiteral("ITA;ENG"));
    EXPECT_TRUE(PersaObjectSupport);

    // What the sample is meant to show.
    TPersaObjectPtr<TDictTable> order(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, store.Connector.get()));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->ParentClassName(), QStringLiteral("TPzPersaObject"));
    EXPECT_TRUE(order->GetFieldByLgName(QStringLiteral("Id"))->FldInherited());
    EXPECT_TRUE(order->GetFieldByLgName(QStringLiteral("Shipments"))->IsVirtualContainer());
    EXPECT_EQ(order->DictTriggerCount(), 2);
    EXPECT_EQ(order->DictLayoutCount(), 2);
    TPersaObjectPtr<TDictTable> credit(
        TDictTable::Retrieve(QStringLiteral("TCREDITNOTE"), false, false, store.Connector.get()));
    ASSERT_TRUE(credit);
    EXPECT_TRUE(credit->GetFieldByLgName(QStringLiteral("Paid"))->FldInherited());
    EXPECT_FALSE(credit->GetFieldByLgName(QStringLiteral("Reason"))->FldInherited());
    // Both references are given up before the objects are stored and the list is cleared.
    order.reset();
    credit.reset();

    // Every object stored again, as it is (the script types are no member of
    // the list): the same bytes.
    const TPzPersaObject::TStampClock previous = TPzPersaObject::SetStampClock([] { return OrdersSampleStamp(); });
    for (int i = 0; i < objects.Count(); ++i) {
        auto* object = static_cast<TPersaObject*>(objects.Items(i));
        object->Changed();
        object->Store();
    }
    for (const char* id : {"BCD", "ACD", "BCT", "ACT"}) {
        TPersaObjectPtr<TDictScriptType> type(
            TDictScriptType::Retrieve(QString::fromLatin1(id), false, false, store.Connector.get()));
        ASSERT_TRUE(type) << id;
        type->Changed();
        type->Store();
    }
    TPzPersaObject::SetStampClock(previous);
    // Without this check equal bytes could simply mean that nothing was written: the 52 listed
    // objects must have caused at least 52 writes.
    EXPECT_GE(counting->Writes, objects.Count());
    ClearDictionaryObjects(&objects);
    expectSameFiles(committed, filesBelow(folder));
}

TEST_F(OrdersSample, OpeningItTwiceWritesNothing)
{
    copyFolder(SampleFolder, folder, true);
    const QMap<QString, QByteArray> committed = filesBelow(folder);
    // The second round opens the folder as the first one left it, so it also covers changes that
    // only a repeated opening would bring.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TObjectList objects(false);
        TOrdersDictionaryStore store = open(objects);
        EXPECT_EQ(counting->Writes, 0);
        ClearDictionaryObjects(&objects);
    }
    expectSameFiles(committed, filesBelow(folder));
}

} // namespace
