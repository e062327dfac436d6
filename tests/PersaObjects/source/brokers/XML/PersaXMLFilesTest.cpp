#include "PersaXML.h"
#include "PzPersaXML.h"

#include "Exceptions.h"
#include "FileUtils.h"
#include "PersaConnector.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "Reflection.h"
#include "Streams.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class TNullBroker : public TPersaBroker
{
public:
    using TPersaBroker::TPersaBroker;

protected:
    // Store and dispose report success and retrieve finds nothing, so the broker has no effect on
    // the files a test looks at.
    bool InternalStoreObject(TPersaObject*, TPersaConflictAction) override { return true; }
    bool InternalRetrieveObject(TPersaObject*, const QString&, TPersaConflictAction,
                                TPersaAbstractObjectData*) override
    {
        return false;
    }
    bool InternalDisposeObject(TPersaObject*, TPersaConflictAction) override { return true; }
};

class TNullConnector : public TPersaConnector
{
protected:
    TPersaBroker* CreateBroker() override { return new TNullBroker(this); }
    void InternalConnect() override {}
    void InternalDisconnect() override {}
    TPersaScheme* InternalCreateScheme(TPersaModel*) override { return nullptr; }
    void InternalStartTransaction() override {}
    void InternalCommitTransaction() override {}
    void InternalRollbackTransaction() override {}
};

// Its text is refused after the attributes were written.
class TFailingObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TFailingObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    void WriteObject(TPersaWriter& writer) override
    {
        // The base class writes first, so output has already begun when the exception leaves.
        // Throwing before this call would only cover a failure with nothing written.
        TPersaObject::WriteObject(writer);
        throw EWriteError(QStringLiteral("refused half-way"));
    }
};

const TClassInfo& TFailingObject::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFailingObject>("TFailingObject").Parent<TPersaObject>().Factory<TPersaConnector*>());
    return info;
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison means
// something only when the expected bytes are not empty.
QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the folder as well, so a test can begin with a file in a storage folder that does not
// exist yet. The assertion returns from this helper only; the calling test runs on. The file is
// closed, and so flushed, when the function returns.
void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(ExtractFileDir(fileName));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class XMLFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PersaCreateObjectNotifiers();
        object.reset(TPersaObject::Create(TPersaObject::ClassInfo(), &connector));
        accessor.SetRootFolder(temp.path() + QStringLiteral("/Root"));
    }
    void TearDown() override
    {
        // The object is a member and would outlive TearDown, so it is released by hand while the
        // notifiers still exist.
        object.reset();
        PersaFreeObjectNotifiers();
    }
    // The name is class, id, then ".1.xml": the id OLD gives Root/S/TPersaObject.OLD.1.xml under
    // the temporary folder.
    QString fileOf(const QString& id) const
    {
        return temp.path() + QStringLiteral("/Root/S/TPersaObject.") + id + QStringLiteral(".1.xml");
    }

    // Members are destroyed in reverse order: the object pointer goes before the connector it was
    // created with, and the folder is removed last.
    QTemporaryDir temp;
    TNullConnector connector;
    TPersaObjectPtr<TPersaObject> object;
    TXMLFilesAccessor accessor;
};

TEST_F(XMLFilesTest, AnIdChangeWritesTheNewFileBeforeTheOldIsDeleted)
{
    QStringList seen;
    accessor.OnCustomSaveToXMLFile = [&](TPersaObject*, const QString& fileName) {
        // Records, at the moment of the write, whether the old file is still there; a true result
        // is formatted as 1. Had the old file been deleted first, the entry would end in old=0.
        seen << QStringLiteral("write %1 old=%2").arg(ExtractFileName(fileName)).arg(FileExists(fileOf("OLD")));
        writeBytes(fileName, "new");
        return true;
    };
    writeBytes(fileOf(QStringLiteral("OLD")), "old");
    // The persistent id names the file on disk and Id the one to be written. Setting both to OLD
    // and then Id to NEW gives the state of a stored object that was renamed but not yet stored
    // again.
    object->SetId(QStringLiteral("OLD"));
    object->SetPersistentId(QStringLiteral("OLD"));
    object->SetId(QStringLiteral("NEW"));
    int count = 0;
    EXPECT_TRUE(accessor.WritePersaObject(object.get(), QStringLiteral("S"), count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("write TPersaObject.NEW.1.xml old=1")});
    TStringList storages, files;
    storages.Add(QStringLiteral("S"));
    accessor.LoadFileList(&files, &storages, QStringLiteral("*"));
    // One file is left after the write, so OLD was deleted once NEW existed.
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Strings(0), QStringLiteral("TPersaObject.NEW.1.xml"));
}

TEST_F(XMLFilesTest, AFailedWriteAfterAnIdChangeKeepsTheOldFile)
{
    // The writer throws instead of returning false. The error has to reach the caller, and the
    // deletion of the old file must not be reached.
    accessor.OnCustomSaveToXMLFile = [](TPersaObject*, const QString&) -> bool {
        throw EInOutError(QStringLiteral("disk full"));
    };
    writeBytes(fileOf(QStringLiteral("OLD")), "old");
    object->SetId(QStringLiteral("OLD"));
    object->SetPersistentId(QStringLiteral("OLD"));
    object->SetId(QStringLiteral("NEW"));
    int count = 0;
    EXPECT_THROW(accessor.WritePersaObject(object.get(), QStringLiteral("S"), count), EInOutError);
    EXPECT_EQ(bytesOf(fileOf(QStringLiteral("OLD"))), QByteArray("old"));
}

// The serialisation fails while the temporary file beside the object file
// is open: the old content stays and nothing new is listed.
TEST_F(XMLFilesTest, AWriteThatFailsHalfWayLeavesTheOldFileIntact)
{
    const QByteArray old = bytesOf(QStringLiteral(TAVORIN_TEST_DATA "/xmlstore/XMLFieldType/TDictFieldType.A.1.xml"));
    // Without this check a missing fixture would give empty bytes, and the comparison at the end
    // could hold for an unreadable file too.
    ASSERT_FALSE(old.isEmpty());
    const QString fileName = temp.path() + QStringLiteral("/Root/S/TFailingObject.A.1.xml");
    writeBytes(fileName, old);
    TPersaObjectPtr<TPersaObject> failing(TPersaObject::Create(TFailingObject::ClassInfo(), &connector));
    // Id and persistent id are equal, so this is an overwrite in place and not a rename.
    failing->SetId(QStringLiteral("A"));
    failing->SetPersistentId(QStringLiteral("A"));
    int count = 0;
    EXPECT_THROW(accessor.WritePersaObject(failing.get(), QStringLiteral("S"), count), EWriteError);
    EXPECT_EQ(bytesOf(fileName), old);
    TStringList storages, files;
    storages.Add(QStringLiteral("S"));
    accessor.LoadFileList(&files, &storages, QStringLiteral("*"));
    // A listed leftover of the broken write would make this 2.
    EXPECT_EQ(files.Count(), 1);
}

TEST_F(XMLFilesTest, ReadingAMissingFileFailsQuietlyAndABadOneNamesTheFile)
{
    int count = -1;
    // A missing file is an answer, false, while a file that is there but cannot be read as an
    // object is an error.
    EXPECT_FALSE(accessor.ReadPersaObject(object.get(), QStringLiteral("S"), QStringLiteral("NONE"), count));
    writeBytes(fileOf(QStringLiteral("BAD")), "this is no object");
    try {
        accessor.ReadPersaObject(object.get(), QStringLiteral("S"), QStringLiteral("BAD"), count);
        // FAIL returns from the test and throws nothing by default, so the handler below does not
        // swallow it.
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Errore nel caricamento del file \"") +
                                           fileOf(QStringLiteral("BAD")) + QStringLiteral("\": ")))
            << e.Message().toStdString();
    }
}

TEST_F(XMLFilesTest, CustomLoadAndDelete)
{
    // The content is no object, so a successful read shows that the custom loader took the place
    // of the normal parsing.
    writeBytes(fileOf(QStringLiteral("C")), "x");
    QString asked;
    accessor.OnCustomLoadXMLFile = [&](TPersaObject*, const QString& id, const QString& fileName) {
        asked = id + QLatin1Char(' ') + ExtractFileName(fileName);
        return true;
    };
    int count = 0;
    EXPECT_TRUE(accessor.ReadPersaObject(object.get(), QStringLiteral("S"), QStringLiteral("C"), count));
    EXPECT_EQ(asked, QStringLiteral("C TPersaObject.C.1.xml"));
    // A custom reader's failure names the file, as the store's own does.
    accessor.OnCustomLoadXMLFile = [](TPersaObject*, const QString&, const QString&) -> bool {
        // The loader's own text must come out behind the file's name, as an EInOutError.
        throw EReadError(QStringLiteral("unreadable"));
    };
    try {
        accessor.ReadPersaObject(object.get(), QStringLiteral("S"), QStringLiteral("C"), count);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Errore nel caricamento del file \"") + fileOf(QStringLiteral("C")) +
                                   QStringLiteral("\": unreadable"));
    }
    object->SetId(QStringLiteral("C"));
    EXPECT_TRUE(accessor.DeletePersaObject(object.get(), QStringLiteral("S")));
    EXPECT_FALSE(FileExists(fileOf(QStringLiteral("C"))));
    // The file is already gone; a delete that finds none answers false and does not throw.
    EXPECT_FALSE(accessor.DeletePersaObject(object.get(), QStringLiteral("S")));
}

} // namespace

namespace {

// A new object's file is named from the folder's listing kept between
// writes; files another program makes or removes meanwhile change the
// folder, and the listing is read again.
TEST_F(XMLFilesTest, NewFileNamesFollowFilesMadeAndRemovedByAnotherProgram)
{
    writeBytes(fileOf(QStringLiteral("FIRST")), "first");
    const QString folder = temp.path() + QStringLiteral("/Root/S/");
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TPersaObject"), QStringLiteral("second")),
              folder + QStringLiteral("TPersaObject.second.1.xml"));
    // Made on Windows by another program: the object's file, whatever the case.
    writeBytes(folder + QStringLiteral("TPersaObject.SECOND.1.xml"), "second");
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TPersaObject"), QStringLiteral("second")),
              folder + QStringLiteral("TPersaObject.SECOND.1.xml"));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("TPersaObject.SECOND.1.xml")));
    // With the other program's file removed, the name falls back to the id as it was asked for,
    // "second".
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TPersaObject"), QStringLiteral("second")),
              folder + QStringLiteral("TPersaObject.second.1.xml"));

    // The accessor's own writes and deletes keep the listing current.
    object->SetId(QStringLiteral("Third"));
    int count = 0;
    ASSERT_TRUE(accessor.WritePersaObject(object.get(), QStringLiteral("S"), count));
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TPersaObject"), QStringLiteral("THIRD")),
              folder + QStringLiteral("TPersaObject.Third.1.xml"));
    // This file appears straight after a write of the accessor's own, which must not make the kept
    // listing look current when it no longer is.
    writeBytes(folder + QStringLiteral("TPersaObject.fourth.1.xml"), "fourth");
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TPersaObject"), QStringLiteral("FOURTH")),
              folder + QStringLiteral("TPersaObject.fourth.1.xml"));
    // With Id and persistent id equal there is no rename pending, and the delete has one file to
    // go for.
    object->SetPersistentId(QStringLiteral("Third"));
    EXPECT_TRUE(accessor.DeletePersaObject(object.get(), QStringLiteral("S")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("TPersaObject.Third.1.xml")));
    // The file Third no longer lends its spelling, so the requested THIRD is used as given.
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TPersaObject"), QStringLiteral("THIRD")),
              folder + QStringLiteral("TPersaObject.THIRD.1.xml"));
    // Of two files that differ only in case, the first in code-unit order.
    writeBytes(folder + QStringLiteral("TPersaObject.Fifth.1.xml"), "a");
    // The names part at their second letter: "I" is 0x49 and "i" is 0x69, so FIFTH comes first
    // although it was made last. Both files can exist only on a file system that tells case apart.
    writeBytes(folder + QStringLiteral("TPersaObject.FIFTH.1.xml"), "b");
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TPersaObject"), QStringLiteral("fifth")),
              folder + QStringLiteral("TPersaObject.FIFTH.1.xml"));
}

} // namespace
