// Storing dictionary objects on a device that refuses the bytes past a
// limit: the store raises naming the file, no object file is cut, and a
// module lists a new member only once the member's file is written.

#include "DictModelTestSupport.h"

#include "Exceptions.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>

namespace {

class NoSilentLossDictionary : public DictStoreTest
{
};

// A note long enough to make the table's file about `size` bytes.
QString noteOf(int size)
{
    QString note;
    for (int i = 0; note.size() < size; ++i)
        note += QStringLiteral("riga %1 della nota; ").arg(i);
    return note;
}

// A 3 KB table fits in the write buffer and reaches the disk only at the
// end; a 30 KB one is cut after the first 8 KB.
struct SizeCase
{
    int size;
    rlim_t limit;
};
const SizeCase sizes[] = {{3 * 1024, 1024}, {30 * 1024, 8 * 1024}};

} // namespace

TEST_F(NoSilentLossDictionary, AChangedTableThatDoesNotFitKeepsItsOldFile)
{
    makeModule(QStringLiteral("MSales"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"));
    const QString file = fileOf("XMLClasses", "TDictTable", "TORDER");
    const QByteArray old = bytesOf(file);
    ASSERT_FALSE(old.isEmpty());
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.size);
        const TLimitedRun run = RunWithFileSizeLimit(c.limit, [&] {
            table->SetNote(noteOf(c.size));
            table->Store();
        });
        EXPECT_FALSE(run.Completed) << "the store reported success";
        EXPECT_TRUE(run.Raised) << run.Message.toStdString();
        EXPECT_TRUE(run.Message.contains(file)) << run.Message.toStdString();
        EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
        EXPECT_EQ(bytesOf(file), old);
        EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TORDER.1.xml"});
    }
}

TEST_F(NoSilentLossDictionary, ANewTableThatDoesNotFitIsNotListedByItsModule)
{
    // With and without a folder of the module's own.
    QDir().mkpath(temp.path() + QStringLiteral("/Shared"));
    const struct
    {
        const char* module;
        const char* repositoryPath;
        const char* table;
        QString tableFolder;
    } modules[] = {
        {"MSales", "", "TInvoice", root + QStringLiteral("XMLClasses")},
        {"MShared", "..\\Shared\\", "TParty", temp.path() + QStringLiteral("/Shared/XMLClasses")},
    };
    const auto tableFiles = [&] {
        return QDir(root + QStringLiteral("XMLClasses")).entryList(QDir::Files | QDir::Hidden)
               + QDir(temp.path() + QStringLiteral("/Shared/XMLClasses")).entryList(QDir::Files | QDir::Hidden);
    };
    for (const auto& m : modules) {
        const QString moduleName = QString::fromLatin1(m.module);
        const QString tableName = QString::fromLatin1(m.table);
        makeModule(moduleName, QString::fromLatin1(m.repositoryPath));
        const QString moduleFile = fileOf("XMLModules", "TDictModule", moduleName.toUpper());
        const QByteArray moduleBefore = bytesOf(moduleFile);
        ASSERT_FALSE(moduleBefore.isEmpty());
        const QStringList filesBefore = tableFiles();
        for (const SizeCase& c : sizes) {
            SCOPED_TRACE(std::string(m.module) + ", " + std::to_string(c.size));
            const TLimitedRun run = RunWithFileSizeLimit(c.limit, [&] {
                auto table = makeTable(tableName, moduleName, false);
                table->SetNote(noteOf(c.size));
                table->Store();
            });
            EXPECT_FALSE(run.Completed) << "the store reported success";
            EXPECT_TRUE(run.Raised) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
            // The module's list is as it was and no table file was left.
            EXPECT_EQ(bytesOf(moduleFile), moduleBefore);
            EXPECT_EQ(tableFiles(), filesBefore);
        }
        // Opened again, the dictionary has the module without the table.
        reopenStore();
        EXPECT_EQ(membersOf(moduleName.toUpper()), QStringList());

        // With room enough the table is stored in the module's folder and then listed.
        makeTable(tableName, moduleName);
        const QString stored = QStringLiteral("TDictTable.") + tableName.toUpper() + QStringLiteral(".1.xml");
        EXPECT_TRUE(QDir(m.tableFolder).entryList(QDir::Files).contains(stored));
        EXPECT_EQ(membersOf(moduleName.toUpper()), QStringList{QStringLiteral("TDictTable:") + tableName.toUpper()});
        reopenStore();
        TPersaObjectPtr<TDictTable> again(TDictTable::Retrieve(tableName.toUpper(), false, false, connector.get()));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->ModuleName(), moduleName.toUpper());
    }
}
