// A framework Config folder written by hand: it loads through the XML store
// and every object stores back to the same bytes.
#include "CVModel.h"
#include "MAccessPrivilege.h"
#include "MAccessRole.h"
#include "MProfile.h"
#include "MUser.h"

#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PersaXML.h"
#include "PzPersaPersistence.h"
#include "PzStrUtils.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Maps the path of a file relative to root to its bytes. QMap sorts by path, so the order in which
// the directory is walked has no influence on a comparison. A file that cannot be opened gets no
// entry and shows up as a missing key.
QMap<QString, QByteArray> FilesOf(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return files;
}

// The time of the last store is the one thing a store changes.
QMap<QString, QByteArray> WithoutStoreTimes(QMap<QString, QByteArray> files)
{
    // The pattern takes a time indented by exactly two spaces; one nested deeper stays in the
    // comparison. Without MultilineOption the ^ would match only at the start of the text.
    static const QRegularExpression stamp(
        QStringLiteral("^  <UpdateTimeStamp>\\d+</UpdateTimeStamp>"),
        QRegularExpression::MultilineOption);
    // The map came in by value, so masking the times leaves the caller's map as it was read.
    for (QByteArray& bytes : files) {
        QString text = QString::fromUtf8(bytes);
        text.replace(stamp, QStringLiteral("  <UpdateTimeStamp>(stored)</UpdateTimeStamp>"));
        bytes = text.toUtf8();
    }
    return files;
}

// Each test works on its own copy of the fixture folder, so storing objects leaves the test data
// untouched.
class FrameworkConfig : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        StartFrameworkModel();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FRoot = FDir.path() + QStringLiteral("/Config");
        const QString fixture = TestDataDir() + QStringLiteral("/framework/Config");
        QDirIterator it(fixture, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = FRoot + u'/' + QDir(fixture).relativeFilePath(from);
            // QFile::copy does not create directories, so the target's folder has to exist first;
            // mkpath also succeeds when it is already there.
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(from, to));
        }
        auto* accessor = new TXMLFilesAccessor(&FConnector);
        accessor->SetRootFolder(FRoot);
        FConnector.SetAccessor(accessor);
    }
    void TearDown() override { FConnector.ObjectStores()->Clear(); }

    // Every object of a class, held for the test.
    std::vector<TPersaObjectPtr<TPersaObject>> All(const char* className)
    {
        // The query is destroyed on return. The AddRef below gives the result a reference of its
        // own for each object, so the objects outlive the query.
        std::unique_ptr<TPersaQuery> query(FConnector.CreateQuery());
        query->SetCommand(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(className)));
        query->Open();
        std::vector<TPersaObjectPtr<TPersaObject>> objects;
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* object = As<TPersaObject>(query->Objects(i));
            object->AddRef();
            objects.emplace_back(object);
        }
        return objects;
    }

    // Members are destroyed in reverse order: the connector goes first and the temporary folder is
    // removed last.
    QTemporaryDir FDir;
    QString FRoot;
    TPersaXMLConnector FConnector;
};

} // namespace

TEST_F(FrameworkConfig, TheMenuItsFunctionsAndItsUsersLoad)
{
    // The counts add up to 3 + 2 + 1 + 1 + 1 + 1 + 1 = 10, the number of files the store test
    // expects.
    const std::pair<const char*, size_t> counts[] = {
        {"TCVMenuItem", 3},   {"TCVFunction", 2},        {"TCVUser", 1},     {"TCVProfile", 1},
        {"TCVAccessRole", 1}, {"TCVAccessPrivilege", 1}, {"TCVLanguage", 1},
    };
    for (const auto& [className, count] : counts)
        EXPECT_EQ(All(className).size(), count) << className;

    TPersaObjectPtr<TCVMenuItem> root(TCVMenuItem::Retrieve("SALES", false, false, &FConnector));
    ASSERT_NE(root.get(), nullptr);
    EXPECT_EQ(root->GetRootIndex(), 1);
    EXPECT_TRUE(root->GetFavorites());
    // Stops the test on another count, since items 0 and 1 are dereferenced below.
    ASSERT_EQ(root->GetSubItemsCount(), 2);
    auto* orders = root->GetSubItems(0);
    auto* customers = root->GetSubItems(1);
    EXPECT_EQ(orders->GetHint(), "Gestione ordini");
    EXPECT_EQ(orders->GetSubItemsCount(), 0);
    ASSERT_NE(orders->GetID_Function(), nullptr);
    EXPECT_EQ(orders->GetID_Function()->GetPOClassName(), "TCVOrder");
    EXPECT_EQ(orders->GetID_Function()->GetHelpContext(), 0);
    EXPECT_EQ(orders->GetID_Function()->GetWhereCond(), "STATUS <> 'X'");
    EXPECT_EQ(orders->GetID_Function()->GetReferenceStopLevel(), 1) << "the class model's default";
    ASSERT_EQ(orders->GetID_Function()->GetDetailPagesCount(), 1);
    EXPECT_EQ(orders->GetID_Function()->GetDetailPages(0)->GetContainers(), "Lines");
    EXPECT_EQ(orders->GetID_Function()->GetDetailPages(0)->GetImageIndex(), 2);
    EXPECT_EQ(customers->GetID_Function()->GetHelpContext(), 1300000);
    ASSERT_NE(customers->GetUser(), nullptr);
    EXPECT_EQ(customers->GetUser()->Description(), "Rossi Anna");

    TPersaObjectPtr<TCVUser> user(TCVUser::Retrieve("ROSSI", false, false, &FConnector));
    ASSERT_NE(user.get(), nullptr);
    // The stored password is not compared with the plain text; the check also takes the user's id.
    EXPECT_TRUE(CheckUserPassword(user->Id(), user->GetPassword(), "Secret1!"));
    EXPECT_EQ(user->GetLanguage()->GetSeqNumber(), 1);
    // Follows the user to the profile, its first role and that role's first privilege.
    EXPECT_EQ(user->GetProfile()->GetAccessRoles(0)->GetAccessPrivileges(0)->GetGrantModes(), "RW");
}

TEST_F(FrameworkConfig, EveryObjectStoresBackToTheSameBytes)
{
    const QMap<QString, QByteArray> before = FilesOf(FRoot);
    ASSERT_EQ(before.size(), 10);
    for (const char* className : {"TCVMenuItem", "TCVFunction", "TCVUser", "TCVProfile",
                                  "TCVAccessRole", "TCVAccessPrivilege", "TCVLanguage"})
        for (auto& object : All(className)) {
            // Nothing was edited, so the object is marked as changed by hand to have Store write
            // it.
            object->SetIsChanged(true);
            object->Store();
        }
    FConnector.ObjectStores()->Clear();
    const QMap<QString, QByteArray> after = FilesOf(FRoot);
    // No file may be added, lost or renamed by storing.
    EXPECT_EQ(after.keys(), before.keys());
    // Compared before the times are masked, because the new times are what shows that something
    // was written.
    EXPECT_NE(after, before) << "every object was written again";
    const auto expected = WithoutStoreTimes(before), written = WithoutStoreTimes(after);
    // Goes file by file so that a failure names its file. A path missing from written yields an
    // empty value and fails as a difference.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(written.value(it.key()).toStdString(), it.value().toStdString())
            << it.key().toStdString();
}
