/*
 * Gives each test a dictionary on a real file store and an empty web project, both inside one
 * temporary folder. SetUp first fixes the global settings, then opens the store and fills its
 * lookup tables, and last points the configuration at the project. Tests build modules and tables
 * with the make and add helpers, store them, and run the synchroniser over them with runPasses or
 * with their own lists made from workbenchOptions. Settings, language and configuration are
 * globals of the process, so the order in SetUp and TearDown matters.
 */
#pragma once

// A dictionary of our own on the real file store and a web project, both
// in a temporary folder, with the settings the synchroniser reads set to
// known values.

#include "DictModel.h"
#include "GryGlobal.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoModelCreator.h"

#include "FormatSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// A list of a and b prints as { "a" "b" }, and an empty one as { }, so a failed comparison shows
// where each text ends.
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (const QString& text : texts)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}

class ModelSyncTest : public ::testing::Test
{
protected:
    // Runs once for each test suite that uses the fixture or one derived from it, not once for
    // each test. The persistent classes registered here are shared by the tests of that suite.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
        RegisterDictModelPersistentClasses();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(temp.isValid());
        PersaCreateObjectNotifiers();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        StorageUpperCase = true;
        StorageWithUnderscores = false;
        SpacedFieldDescription = false;
        PersaObjectSupport = false;
        ChildPrefix = QStringLiteral("CV");
        // The first place takes the table and the second the column: column CUSTOMER of table
        // ORDERS gives ORDERS_CUSTOMER.
        ForeignKeyFormat = QStringLiteral("%s_%s");
        DetailForeignKeyFormat = QStringLiteral("%s_%s");
        // Kept because tests may widen the languages, as buildDictionary does with ITA;ENG.
        savedGui = GUILanguages;
        savedData = DataLanguages;
        GUILanguages = QStringLiteral("ITA");
        DataLanguages = QStringLiteral("ITA");
        root = temp.path() + QStringLiteral("/Dict/");
        QDir().mkpath(root);
        DictionaryDir = root;
        openStore();
        // Needs the open store. setType later fetches its field types through the same connector.
        InitDictionaryLookupTables(connector.get());
        savedHome = TZConfig::GetAppHomePath();
        home = temp.path() + QStringLiteral("/Web/");
        QDir().mkpath(home);
        TZConfig::SetAppHomePath(home);
        // Asked for only after the home path is set, so that the models folder lies inside the
        // temporary project.
        modelsPath = TZConfig::GetMetadataPath() + QStringLiteral("Models/");
        QDir().mkpath(modelsPath);
    }
    void TearDown() override
    {
        // Objects retrieved through the connector go before the connector itself, and the
        // notifiers that SetUp made before both go last.
        tables.clear();
        connector.reset();
        PersaFreeObjectNotifiers();
        DictionaryDir.clear();
        GUILanguages = savedGui;
        DataLanguages = savedData;
        ForeignKeyFormat = QStringLiteral("%s_%s");
        DetailForeignKeyFormat = QStringLiteral("%s_%s");
        // The shared configuration is dropped before the old home returns, so the next test does
        // not meet one built on this folder.
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
    }

    void openStore()
    {
        connector = std::make_unique<TPersaXMLConnector>();
        auto* accessor = new TPzXMLFilesAccessor(connector.get());
        accessor->SetRootFolder(root);
        TPersaConnector* c = connector.get();
        // Captures the plain connector pointer, so the handler is valid only while that connector
        // lives.
        accessor->XMLStorageInfo = [c](const QString& className, const QString& id, QString& storageName) {
            DictXMLStorageInfo(c, className, id, storageName);
        };
        connector->SetAccessor(accessor);
    }

    TPersaObjectPtr<TDictModule> makeModule(const QString& name)
    {
        TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(connector.get()));
        module->SetModName(name);
        module->Store();
        return module;
    }
    // Stores the table at once, still without columns. A caller that adds columns or changes
    // properties afterwards must store it again.
    TPersaObjectPtr<TDictTable> makeTable(const QString& name, const QString& moduleName,
                                          const QString& description = QString())
    {
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
        table->SetTabLgName(name);
        table->SetModuleName(moduleName);
        if (!description.isEmpty())
            table->SetDescription(description);
        table->Store();
        return table;
    }
    TDictTable* retrieveTable(const QString& id)
    {
        // The fixture keeps the table, so the pointer returned stays good until TearDown. Growing
        // the vector moves the smart pointers, not the tables.
        tables.emplace_back(TDictTable::Retrieve(id, false, false, connector.get()));
        return tables.back().get();
    }
    TPersaObjectPtr<TDictModule> retrieveModule(const QString& id)
    {
        return TPersaObjectPtr<TDictModule>(TDictModule::Retrieve(id, false, false, connector.get()));
    }
    // A column appended to the table (stored with it).
    TDictField* addField(TDictTable* table, const QString& lgName, int type = 1, int length = 0)
    {
        TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(connector.get()));
        table->_DictFields->Add(field.get());
        // From here the table's list holds the column and the local pointer lets go of it. Until
        // Add has returned, the local pointer would still free the column.
        TDictField* result = field.release();
        result->SetFldLgName(lgName);
        if (type != 1)
            setType(result, type);
        if (length)
            result->SetFldLen(length);
        return result;
    }
    void setType(TDictField* field, int type)
    {
        TPersaObjectPtr<TDictFieldType> fieldType(
            TDictFieldType::Retrieve(QString::number(type), false, false, connector.get()));
        // A number missing from the lookup tables leaves only this function: addField goes on with
        // the type the column had.
        ASSERT_TRUE(fieldType) << type;
        field->SetFldType(fieldType.get());
    }

    // The options of the workbench's two passes; its handler lets every
    // table be updated that is neither cached nor in memory.
    TModelUpdateOptions workbenchOptions(bool secondPass)
    {
        TModelUpdateOptions options;
        TPersaConnector* c = connector.get();
        options.FOnAllowedModel = [c](const QString& name, bool& allow) {
            TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(name, false, false, c));
            allow = !table || (!table->TabCache() && !table->TabInMem());
        };
        options.FConnector = c;
        // Captures the fixture, so the options must not outlive the test.
        options.FOnSkipped = [this](const QString& line) { skipped << line; };
        // Models are added in the first pass and detail references in the second, because a
        // detail's model may come from a module later in the list: the lines of an order in MSales
        // need the model of a table in MStock.
        options.AddModels = !secondPass;
        options.ModelNameFilter = QStringLiteral("*");
        options.UpdateModels = true;
        options.AddDetails = secondPass;
        options.DetailNameFilter = QStringLiteral("*");
        options.UseViews = true;
        options.AutoClassDefine = true;
        options.PreservePhisicalNames = true;
        return options;
    }
    // The two passes over the modules, each followed by a save; the log
    // lines of every list are gathered.
    void runPasses(const QStringList& moduleIds)
    {
        TModelCreator creator;
        TZConfig config;
        TZModels* models = config.Models();
        // The pass is the outer loop, so every module has finished its first pass before one
        // starts its second.
        for (const bool second : {false, true}) {
            for (const QString& id : moduleIds) {
                TPersaObjectPtr<TDictModule> module = retrieveModule(id);
                ASSERT_TRUE(module) << id.toStdString();
                auto list = creator.CreateModelUpdateList(connector.get(), models, module.get(),
                                                          workbenchOptions(second));
                list->OnLog = [this](const QString& line) { log << line; };
                list->Execute();
            }
            models->SaveAll();
        }
    }

    static QByteArray bytesOf(const QString& fileName)
    {
        // A file that cannot be opened reads as empty. Without text mode the line ends stay as
        // they are, so a comparison also sees a missing carriage return.
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName.toStdString();
        file.write(bytes);
    }

    // Declared first and so destroyed last: the folder is removed only after the members that may
    // use its files.
    QTemporaryDir temp;
    QString root, home, modelsPath, savedHome, savedGui, savedData;
    std::unique_ptr<TPersaXMLConnector> connector;
    std::vector<TPersaObjectPtr<TDictTable>> tables;
    QStringList log;
    QStringList skipped; // the lines the workbench puts in its log
    ScopedFormatSettings formatGuard{FormatSettings};
};
