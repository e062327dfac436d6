/*
 * Gives each test a store of its own on disk. The persistence layer is started and its classes
 * registered once per suite, while settings, lookup files, connector and accessor are made anew
 * for each test. Helpers write raw files under root or build objects through the connector, and
 * ExpectRaises checks an exception's type and text together.
 */
#pragma once

// An external dictionary in a temporary folder, written the way the older
// product writes it ("TDict" class names in the files), opened through the
// XML-files accessor that maps those names to the classes in memory.

#include "BvDictTable.h"
#include "ExtDictRegistration.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class ExtDictTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        RegisterExtDictPersistentClasses();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    void SetUp() override
    {
        PersaCreateObjectNotifiers();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        ResetExtDictSettings();
        // The final slash matters, because relative names are simply appended to root.
        root = temp.path() + QStringLiteral("/ExtDict/");
        QDir().mkpath(root);
        // The lookup files are on disk before the store opens, so type() and kind() can find them.
        writeLookups();
        openStore();
    }
    void TearDown() override
    {
        // The store goes first, then the retrieved objects and the notifiers, roughly the reverse
        // of SetUp.
        closeStore();
        ClearRetrievedObjects();
        PersaFreeObjectNotifiers();
        ResetExtDictSettings();
    }

    void openStore()
    {
        connector = std::make_unique<TPersaXMLConnector>();
        // Nothing in the fixture deletes this pointer; its lifetime is tied to the connector, and
        // closeStore only sets it to null.
        accessor = new TPzXMLFilesAccessor(connector.get());
        // With the two prefixes a TBvDictTable is stored as TDictTable, for example in
        // TABLES/TDictTable.AGED.1.xml.
        accessor->SetClassNamePrefix(QStringLiteral("TDict"));
        accessor->SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
        accessor->SetRootFolder(root);
        connector->SetAccessor(accessor);
    }
    void closeStore()
    {
        connector.reset();
        accessor = nullptr;
    }
    // Gives a new connector and accessor over the same files, so what a test stored can be read
    // back from disk.
    void reopenStore()
    {
        closeStore();
        openStore();
    }

    void writeFile(const QString& relative, const QByteArray& text)
    {
        const QString name = root + relative;
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile file(name);
        // A failure here leaves only this helper; the caller carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        file.write(text);
    }
    // The id serves as both key and description, and goes into the XML unescaped, so it must not
    // contain markup characters.
    static QByteArray lookupFile(const char* className, const QString& id)
    {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<") + className + ">\r\n  <Id>" +
               id.toUtf8() + "</Id>\r\n  <Descriz>" + id.toUtf8() + "</Descriz>\r\n</" + className + ">\r\n";
    }
    // Every field type and kind of the name tables, as the older product ships them.
    void writeLookups()
    {
        // String, for example, becomes DICTFIELDTYPE/TDictFieldType.String.1.xml; a type used in a
        // test needs its name in this list.
        for (const char* type : {"String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
                                 "Date", "Time", "DateTime", "Bytes", "AutoInc", "Blob", "Memo", "Graphic", "XML",
                                 "FixedChar", "WideString", "HugeClob", "SQLTimeStamp"})
            writeFile(QStringLiteral("DICTFIELDTYPE/TDictFieldType.%1.1.xml").arg(QLatin1String(type)),
                      lookupFile("TDictFieldType", QLatin1String(type)));
        for (const char* kind : {"Data", "Calculated", "Lookup", "InternalCalc"})
            writeFile(QStringLiteral("DICTFIELDKIND/TDictFieldKind.%1.1.xml").arg(QLatin1String(kind)),
                      lookupFile("TDictFieldKind", QLatin1String(kind)));
    }

    TPersaObjectPtr<TBvDictFieldType> type(const QString& name)
    {
        return TPersaObjectPtr<TBvDictFieldType>(TBvDictFieldType::Retrieve(name, false, false, connector.get()));
    }
    TPersaObjectPtr<TBvDictFieldKind> kind(const QString& name)
    {
        return TPersaObjectPtr<TBvDictFieldKind>(TBvDictFieldKind::Retrieve(name, false, false, connector.get()));
    }
    // The table exists only in memory until the test stores it.
    TPersaObjectPtr<TBvDictTable> newTable(const QString& name)
    {
        TPersaObjectPtr<TBvDictTable> table(TPersaObject::Create<TBvDictTable>(connector.get()));
        table->SetTabLgName(name);
        return table;
    }
    // A field added to the table (the table owns it).
    TBvDictField* addField(TBvDictTable* table, const QString& name, const QString& typeName = QStringLiteral("String"))
    {
        TPersaObjectPtr<TBvDictField> field(TPersaObject::Create<TBvDictField>(connector.get()));
        // The raw pointer is taken before release() empties the holder; from then on the table
        // owns the field, and the result must not be deleted.
        TBvDictField* result = field.get();
        table->AddDictField(field.release());
        result->SetFldLgName(name);
        // An empty type name leaves the field without a type. Otherwise the holder returned by
        // type() lives until the end of the statement, long enough for the setter.
        if (!typeName.isEmpty())
            result->SetFldType(type(typeName).get());
        return result;
    }
    static QByteArray bytesOf(const QString& fileName)
    {
        QFile file(fileName);
        // A file that cannot be opened gives the same empty array as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before the connector, so the folder is removed only after the connector has been
    // destroyed.
    QTemporaryDir temp;
    QString root;
    std::unique_ptr<TPersaXMLConnector> connector;
    // Valid only between openStore and closeStore; a reopened store has another accessor, so
    // copies of the old pointer must not be kept.
    TPzXMLFilesAccessor* accessor = nullptr;
};

// Expects `body` to raise E with exactly `message`.
template <class E, class F>
void ExpectRaises(F&& body, const QString& message)
{
    // The handler for E stands first, since the general one would otherwise catch any E derived
    // from std::exception.
    try {
        body();
        ADD_FAILURE() << "nothing raised; expected " << message.toStdString();
    } catch (const E& e) {
        EXPECT_EQ(e.Message().toStdString(), message.toStdString());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what();
    }
}
