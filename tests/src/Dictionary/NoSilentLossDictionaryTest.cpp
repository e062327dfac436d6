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

namespace {

// The file of a stored table whose note is "NOTE_MARK", with its declaration
// naming `encoding` and `note` (bytes) in place of the mark.
QByteArray withNote(QByteArray file, const QByteArray& encoding, const QByteArray& note)
{
    file.replace("encoding=\"UTF-8\"", "encoding=\"" + encoding + "\"");
    file.replace("NOTE_MARK", note);
    return file;
}

} // namespace

TEST_F(NoSilentLossDictionary, AFileIsReadInTheEncodingItDeclaresOrRefusedNamingIt)
{
    makeModule(QStringLiteral("MSales"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), false);
    table->SetNote(QStringLiteral("NOTE_MARK"));
    table->Store();
    table.reset();
    const QString file = fileOf("XMLClasses", "TDictTable", "TORDER");
    const QByteArray stored = bytesOf(file);
    ASSERT_TRUE(stored.contains("encoding=\"UTF-8\"") && stored.contains("NOTE_MARK"));

    // The characters each declaration gives, by the code page's own table.
    const struct
    {
        const char* encoding;
        QByteArray note;
        const char16_t* expected;
    } read[] = {
        {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", u"café €"},
        // Not UTF-8 after all: Windows-1252, as a file without a declaration.
        {"UTF-8", "caf\xE9 \x80", u"café €"},
        {"windows-1252", "caf\xE9 \x80", u"café €"},
        // The declaration holds even where the bytes would also be UTF-8.
        {"windows-1252", "\xC3\xA9", u"Ã©"},
        {"ISO-8859-1", "caf\xE9", u"café"},
        {"us-ascii", "plain", u"plain"},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.note.toStdString());
        QFile::remove(file);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(withNote(stored, c.encoding, c.note));
        out.close();
        reopenStore();
        TPersaObjectPtr<TDictTable> again(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, connector.get()));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Note(), QString::fromUtf16(c.expected));
    }

    // A code page the reader does not have would change the characters at
    // the next store: the file is refused, named, and stays as it is.
    for (const char* encoding : {"windows-1251", "KOI8-R", "UTF-16", "Shift_JIS"}) {
        SCOPED_TRACE(encoding);
        const QByteArray bytes = withNote(stored, encoding, "\xCF\xF0\xE8\xE2\xE5\xF2");
        QFile::remove(file);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        reopenStore();
        try {
            TPersaObjectPtr<TDictTable> again(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, connector.get()));
            ADD_FAILURE() << "read as " << again->Note().toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Codifica \"%1\" non supportata").arg(QLatin1String(encoding))))
                << e.Message().toStdString();
        }
        EXPECT_EQ(bytesOf(file), bytes);
    }
}

TEST_F(NoSilentLossDictionary, AReferenceTheReaderDoesNotKnowNamesTheFileAndTheLine)
{
    makeModule(QStringLiteral("MSales"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), false);
    table->SetNote(QStringLiteral("NOTE_MARK"));
    table->Store();
    table.reset();
    const QString file = fileOf("XMLClasses", "TDictTable", "TORDER");
    const QByteArray stored = bytesOf(file);
    // The line of the note in the file as written.
    const int line = int(stored.left(stored.indexOf("NOTE_MARK")).count('\n')) + 1;

    const struct
    {
        QByteArray note;
        const char16_t* expected; // nullptr: refused
    } cases[] = {
        {"&#x41;&#66;", u"AB"},
        {"&#128512;", u"\U0001F600"},
        {"&nbsp;", nullptr},
        {"&eacute;", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        QFile::remove(file);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(withNote(stored, "UTF-8", c.note));
        out.close();
        reopenStore();
        try {
            TPersaObjectPtr<TDictTable> again(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, connector.get()));
            ASSERT_TRUE(again);
            EXPECT_TRUE(c.expected) << "read as " << again->Note().toStdString();
            if (c.expected) {
                EXPECT_EQ(again->Note(), QString::fromUtf16(c.expected));
            }
        } catch (const Exception& e) {
            EXPECT_FALSE(c.expected) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("(riga %1)").arg(line))) << e.Message().toStdString();
        }
    }
}

TEST_F(NoSilentLossDictionary, ACharacterXmlCannotHoldIsRefusedAtTheStoreNamingTheField)
{
    makeModule(QStringLiteral("MSales"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), false);
    table->SetNote(QStringLiteral("NOTE_MARK"));
    table->Store();
    const QString file = fileOf("XMLClasses", "TDictTable", "TORDER");
    const QByteArray stored = bytesOf(file);

    // A vertical tab pasted from an office program.
    table->SetNote(QStringLiteral("one") + QChar(u'\x0B') + QStringLiteral("two"));
    try {
        table->Store();
        ADD_FAILURE() << "stored";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Il campo Note di TDictTable('TORDER') contiene un carattere che il testo XML non ammette (U+000B)")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(bytesOf(file), stored);
    table.reset();

    // A file written before, holding one, still opens.
    QFile::remove(file);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(withNote(stored, "UTF-8", "one\x0Btwo"));
    out.close();
    reopenStore();
    TPersaObjectPtr<TDictTable> again(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, connector.get()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Note(), QStringLiteral("one") + QChar(u'\x0B') + QStringLiteral("two"));
}
