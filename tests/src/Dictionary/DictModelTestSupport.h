/*
 * Builds a dictionary from a connector and an accessor that work on XML files under `root`, and
 * gives tests small builders and readers over it. SetUp fixes the global settings first and then
 * opens the store, so the connector starts under known settings; TearDown closes the store before
 * it frees the notifiers. The builders create their objects on the current connector, so a test
 * has to let go of them before closeStore or reopenStore replaces it.
 */
#pragma once

// A dictionary on the real file store in a temporary folder, with the
// storage-folder rule of the workspace, the lookup lists seeded and the
// settings the model reads set to known values.

#include "DictModel.h"
#include "GryGlobal.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class DictStoreTest : public ::testing::Test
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
        PersaCreateObjectNotifiers();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        StorageUpperCase = true;
        StorageWithUnderscores = false;
        SpacedFieldDescription = false;
        PersaObjectSupport = false;
        AddTriggersForAudit = false;
        AuditCreationTimeStampField.clear();
        AuditCreationUserIdField.clear();
        AuditLastUpdateTimeStampField.clear();
        AuditLastUpdateUserIdField.clear();
        ChildPrefix = QStringLiteral("CV");
        ResetTriggerTemplatesForTest();
        // The trailing slash matters: fileOf and filesIn append the folder name to root directly.
        root = temp.path() + QStringLiteral("/Dict/");
        QDir().mkpath(root);
        DictionaryDir = root;
        SetTemplatesProgramFolder(temp.path() + QStringLiteral("/NoProgram"));
        openStore();
        // SetUp runs after construction, so an override of SeedLookups in a derived fixture takes
        // effect here.
        if (SeedLookups())
            InitDictionaryLookupTables(connector.get());
    }
    // Settings not reset here, such as StorageUpperCase and ChildPrefix, keep their values until
    // the next SetUp sets them again.
    void TearDown() override
    {
        closeStore();
        PersaFreeObjectNotifiers();
        DictionaryDir.clear();
        SetTemplatesProgramFolder(QString());
        SetCurrentLanguage(TAppLanguage::mlItalian);
        ResetTriggerTemplatesForTest();
    }

    virtual bool SeedLookups() const { return true; }
    virtual TPzXMLFilesAccessor* makeAccessor(TComponent* owner) { return new TPzXMLFilesAccessor(owner); }
    static void ResetTriggerTemplatesForTest();

    void openStore()
    {
        connector = std::make_unique<TPersaXMLConnector>();
        accessor = makeAccessor(connector.get());
        accessor->SetRootFolder(root);
        // The callback captures a plain pointer, so it must not run once this connector is gone;
        // reopenStore installs a new callback along with the new connector.
        TPersaConnector* c = connector.get();
        accessor->XMLStorageInfo = [c](const QString& className, const QString& id, QString& storageName) {
            DictXMLStorageInfo(c, className, id, storageName);
        };
        connector->SetAccessor(accessor);
    }
    void closeStore()
    {
        // The connector lets go of the objects still held.
        connector.reset();
        // This pointer does not own the accessor, which was created with the connector as its
        // owner; clearing it keeps tests from reaching the old one.
        accessor = nullptr;
    }
    // Drops everything held in memory and reads the folder afresh.
    void reopenStore()
    {
        closeStore();
        openStore();
    }

    TPersaObjectPtr<TDictModule> makeModule(const QString& name, const QString& repositoryPath = QString())
    {
        TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(connector.get()));
        module->SetModName(name);
        module->SetRepositoryPath(repositoryPath);
        module->Store();
        return module;
    }
    // With store = false the table stays in memory, so a test can fill it before the first Store.
    TPersaObjectPtr<TDictTable> makeTable(const QString& name, const QString& moduleName = QString(),
                                          bool store = true)
    {
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
        table->SetTabLgName(name);
        table->SetModuleName(moduleName);
        if (store)
            table->Store();
        return table;
    }
    // A field appended to the table (not stored).
    TDictField* addField(TDictTable* table, const QString& lgName, int type = 1)
    {
        TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(connector.get()));
        table->_DictFields->Add(field.get());
        // Name and type are set after Add, when the field already sits in its table. The pointer
        // returned does not own the field.
        TDictField* result = field.release();
        result->SetFldLgName(lgName);
        // Type 1 does no lookup here, so such a field can be added even when SeedLookups is false.
        if (type != 1)
            setType(result, type);
        return result;
    }
    void setType(TDictField* field, int type)
    {
        TPersaObjectPtr<TDictFieldType> fieldType(
            TDictFieldType::Retrieve(QString::number(type), false, false, connector.get()));
        // A failed ASSERT leaves setType alone: addField goes on and returns the field without the
        // requested type.
        ASSERT_TRUE(fieldType) << type;
        field->SetFldType(fieldType.get());
    }
    QString fileOf(const QString& folder, const QString& className, const QString& id) const
    {
        // The id is used as given: "XMLClasses", "TDictTable" and "TCUSTOMER" give root +
        // "XMLClasses/TDictTable.TCUSTOMER.1.xml".
        return root + folder + QLatin1Char('/') + className + QLatin1Char('.') + id + QStringLiteral(".1.xml");
    }
    static QByteArray bytesOf(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(root + folder).entryList(QDir::Files, QDir::Name);
    }
    // Lists the members as "description:id" in list order; an unknown module gives an empty list,
    // just as a module without members does.
    QStringList membersOf(const QString& moduleId)
    {
        TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(moduleId, false, false, connector.get()));
        QStringList members;
        if (module)
            for (int i = 0; i < module->DictClassListCount(); ++i)
                members << module->GetDictClassList(i)->Description() + QLatin1Char(':') +
                               module->GetDictClassList(i)->Id();
        return members;
    }

    // Declared before the connector and so destroyed after it: the folder outlives the store that
    // works in it.
    QTemporaryDir temp;
    QString root;
    std::unique_ptr<TPersaXMLConnector> connector;
    TPzXMLFilesAccessor* accessor = nullptr;
};

// Expects `body` to raise E with exactly `message`.
template <class E, class F>
void ExpectRaises(F&& body, const QString& message)
{
    try {
        body();
        ADD_FAILURE() << "nothing raised; expected " << message.toStdString();
    } catch (const E& e) {
        EXPECT_EQ(e.Message().toStdString(), message.toStdString());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what();
    }
}
