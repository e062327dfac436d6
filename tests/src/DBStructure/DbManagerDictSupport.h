/*
 * Prepares the object store, the notifiers, the language and the folders around each test, and
 * offers short calls to build dictionary objects and read results back. The order matters:
 * CopySample, if used, fills the folder, OpenDictionary then writes the alias file and makes the
 * connector, and Open creates the manager that works with it. Create, Verify and the reading
 * helpers all use that manager. TDictBuilder works through the same connector; it stores simple
 * objects at once but hands out tables unstored, so that fields, indexes, relations and triggers
 * can be added before Store.
 */
#pragma once

// A dictionary on the real file store in a temporary folder and an
// embedded Firebird database beside it, reached through an alias of the
// folder's connection-definition file, with the dictionary-driven manager
// connected to both.

#include "DDBStructureFireDAC.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "OrdersSample.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PzMultiLanguage.h"
#include "PzPersaPersistence.h"
#include "StringList.h"
#include "TestEnvironment.h"
#include "UTrgUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class DbManagerDictFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the whole suite. The persistence layer has to be started before classes
        // are registered with it, and the registration must precede any use of a dictionary.
        PersaPersistenceStartup();
        PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
        RegisterDictModelPersistentClasses();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        PersaCreateObjectNotifiers();
        // The language is shared by the whole process and set here so that texts come out in
        // English; TearDown puts Italian back.
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        FFolder = FTemp.path() + QStringLiteral("/Dict");
        QDir().mkpath(FFolder);
    }
    void TearDown() override
    {
        // The manager goes first because it was given a plain pointer to the connector, which
        // would dangle if the connector were freed before it. The notifiers created in SetUp go
        // after both.
        FManager.reset();
        FStore.Connector.reset();
        PersaFreeObjectNotifiers();
        // The folder, the trigger templates and the language outlive the test object, so they are
        // reset to keep the next test from inheriting them.
        DictionaryDir.clear();
        ResetTriggerTemplates();
        SetCurrentLanguage(TAppLanguage::mlItalian);
    }

    // Copies the committed sample dictionary into the folder.
    void CopySample(const QString& name)
    {
        // TAVORIN_SAMPLES has to be a string literal, since it is joined with "/" at compile time.
        const QString from = QStringLiteral(TAVORIN_SAMPLES "/") + name;
        const QDir base(from);
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The path relative to the sample is kept, so "a/b.xml" there becomes "Dict/a/b.xml"
            // here.
            const QString target = FFolder + u'/' + base.relativeFilePath(path);
            // QFile::copy does not create missing folders.
            QDir().mkpath(QFileInfo(target).path());
            // QFile::copy does not overwrite either, so copying the same sample twice fails here.
            ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
            // The copy takes over the permissions of its source, and a read-only sample would
            // otherwise give files the store cannot write.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // Opens the folder as the workbench does, with the aliases "TEST" and
    // "OTHER" on two databases of the temporary folder.
    void OpenDictionary()
    {
        QFile ini(FFolder + QStringLiteral("/FDconnections.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Both databases lie in FTemp, beside the dictionary folder and not in it, and are created
        // when first opened. Passing both paths in one arg call keeps a percent sign in the first
        // from being taken as a placeholder.
        ini.write(QStringLiteral("[TEST]\nDriverID=FB\nDatabase=%1\nCreateDatabase=Yes\nUser_Name=SYSDBA\n"
                                 "CharacterSet=UTF8\n\n[OTHER]\nDriverID=FB\nDatabase=%2\nCreateDatabase=Yes\n"
                                 "User_Name=SYSDBA\nCharacterSet=UTF8\n")
                      .arg(FTemp.filePath(QStringLiteral("t.fdb")), FTemp.filePath(QStringLiteral("o.fdb")))
                      .toUtf8());
        // Closing writes the buffered text to disk before the folder is opened.
        ini.close();
        FStore = OpenDictionaryFolder(FFolder);
        InitDictionaryLookupTables(Connector());
    }
    // A plain pointer that the fixture still owns; it is there from OpenDictionary until TearDown.
    TPersaConnector* Connector() const { return FStore.Connector.get(); }
    // Needs OpenDictionary first. The caller owns the result, so a test can hold a second manager,
    // for example on "OTHER", but must free it before the connector goes. OpenDB also sets
    // FBlobXML, so the alias opened last decides the blob format that Create and Verify pass on.
    std::unique_ptr<TdmDBStructureFireDAC> NewManager(const QString& alias = QStringLiteral("TEST"))
    {
        auto m = std::make_unique<TdmDBStructureFireDAC>();
        m->SetDictionaryParams(FFolder + u'/', QStringLiteral("FDconnections.ini"), Connector());
        bool alter = false;
        QString company;
        m->OpenDB(alias, FBlobXML, alter, company);
        return m;
    }
    void Open(const QString& alias = QStringLiteral("TEST"))
    {
        // The old manager is freed first. A plain assignment would connect the new one while the
        // old one still held its database.
        FManager.reset();
        FManager = NewManager(alias);
    }

    // The upgrade mode comes from the argument and not from the alias, whose own setting
    // NewManager reads and drops.
    bool Create(bool execute = true, TUpgradeMode mode = TUpgradeMode::umAlterTable,
                TdmCVDBManagerFireDAC::TCreateDBOptions options = {}, const TPzProgressEvent& progress = {})
    {
        return FManager->CreateDB(mode, PersaObjectSupport, IsMultiLanguageDictionary(), FBlobXML, options, execute,
                                  QString(), QString(), QString(), progress);
    }
    // The log of a verification of every table.
    QString Verify()
    {
        // Clearing first makes the returned text belong to this run alone. If VerifyDB returns
        // false the test is marked as failed, but the text is still returned.
        FManager->ClearResults();
        EXPECT_TRUE(FManager->VerifyDB(PersaObjectSupport, IsMultiLanguageDictionary(), FBlobXML, QString(),
                                       QString(), QString(), {}));
        return Log();
    }
    QString Log() const { return FManager->LogResult().Text(); }
    QString Script() const { return FManager->SQLScript().Text(); }
    // Goes straight to the connection, past the manager's own methods for building and changing
    // tables.
    void Exec(const QString& sql) { FManager->SQLMetaData->ExecSQL(sql); }
    // Gives one string for each row with its cells joined by bars, so 1 and NULL become
    // "1|<null>". The order is that of the query, so a test that compares lists needs an ORDER BY
    // or a single row.
    QStringList Rows(const QString& sql)
    {
        QStringList out;
        const TFDResultSet rs = FManager->SQLMetaData->Execute(sql, {});
        for (const auto& row : rs.Rows) {
            QStringList cells;
            for (const auto& v : row)
                cells << (v.IsNull() ? QStringLiteral("<null>") : v.Value.ToString());
            out << cells.join(u'|');
        }
        return out;
    }
    // The statements of the script (each is followed by its separator line
    // and an empty line).
    QStringList Statements() const
    {
        // Each statement is followed by its terminator line and an empty
        // line; a procedural one stands between "SET TERM" lines.
        QStringList out;
        const TStringList& script = FManager->SQLScript();
        // i stands on the first line of a group. An ordinary group has three lines, a procedural
        // one five: "SET TERM", the text, its terminator, the closing "SET TERM" and an empty
        // line.
        for (int i = 0; i < script.Count(); i += 3) {
            if (script[i].startsWith(QLatin1String("SET TERM "))) {
                out << script[i + 1];
                i += 2;
            } else {
                out << script[i];
            }
        }
        return out;
    }

    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the manager and the store that keep files in it.
    QTemporaryDir FTemp;
    QString FFolder;
    TOrdersDictionaryStore FStore;
    std::unique_ptr<TdmDBStructureFireDAC> FManager;
    // The true holds only until the first OpenDB, which replaces it with the format of the alias.
    bool FBlobXML = true;
};

// Builds dictionary objects through the model's classes and stores them.
class TDictBuilder
{
public:
    // The connector is not owned and must outlive the builder and the tables it keeps.
    explicit TDictBuilder(TPersaConnector* connector) : FConnector(connector) {}

    template <class T>
    TPersaObjectPtr<T> Make()
    {
        return TPersaObjectPtr<T>(TPersaObject::Create<T>(FConnector));
    }
    void Module(const QString& name, const QString& company = QString(), bool usePrimaryKey = false,
                bool skipUpdateDB = false)
    {
        TPersaObjectPtr<TDictModule> m = Make<TDictModule>();
        m->SetModName(name);
        m->SetCompany(company);
        m->SetUsePrimaryKey(usePrimaryKey);
        m->SetSkipUpdateDB(skipUpdateDB);
        // The numbers count up in the order of the calls, so the first three modules of a builder
        // get 1, 2 and 3.
        m->SetId_Help(++FModuleHelp);
        m->Store();
    }
    // A table (not stored yet); the builder keeps a reference.
    TDictTable* Table(const QString& name, const QString& module, const QString& parent = QStringLiteral("TPzPersaObject"))
    {
        TPersaObjectPtr<TDictTable> t = Make<TDictTable>();
        t->SetTabLgName(name);
        // A table is not made its own parent: a table called TPzPersaObject with the default
        // argument gets no parent, and neither does one with an empty argument.
        if (!parent.isEmpty() && parent != name)
            t->SetParentClassName(parent);
        t->SetModuleName(module);
        // Read before the table is added to the list, so the first one gets 0 + 1 = 1.
        t->SetId_help(int(FTables.size()) + 1);
        FTables.push_back(std::move(t));
        // The plain pointer stays valid when the vector grows, because only the smart pointers
        // move and not the tables.
        return FTables.back().get();
    }
    TDictField* Field(TDictTable* t, const QString& name, int type, int len = 0)
    {
        TDictField* f = Part<TDictField>(t->_DictFields);
        f->SetFldLgName(name);
        SetType(f, type);
        // A length of 0 means not given and leaves the model's own value in place.
        if (len)
            f->SetFldLen(len);
        return f;
    }
    void SetType(TDictField* f, int type)
    {
        // A new field may already have the wanted type, and then no type object has to be fetched.
        if (type == f->FieldType())
            return;
        TPersaObjectPtr<TDictFieldType> fieldType(TDictFieldType::Retrieve(QString::number(type), false, false, FConnector));
        // ASSERT_TRUE leaves the function on failure and works only in one that returns void;
        // Field, which returns a pointer, could not hold it. The field then keeps its old type.
        ASSERT_TRUE(fieldType) << type;
        f->SetFldType(fieldType.get());
    }
    TDictField* Reference(TDictTable* t, const QString& name, const QString& lookupClass, bool required = false)
    {
        TDictField* f = Field(t, name, DictFieldTypes::Reference);
        f->SetFldLkClass(lookupClass);
        f->SetFldRqd(required);
        return f;
    }
    TDictIndex* Index(TDictTable* t, const QString& name, const QString& fields, bool unique = false,
                      bool descending = false)
    {
        TDictIndex* i = Part<TDictIndex>(t->_DictIndexes);
        i->SetKeyLgName(name);
        i->SetKeyFlds(fields);
        i->SetKeyUnique(unique);
        i->SetKeyDscndg(descending);
        // Indexes start as case-sensitive; a test that needs another setting changes it through
        // the returned pointer.
        i->SetKeyCaseSen(true);
        return i;
    }
    // fields are columns of t and lookFields the columns of lookTable they refer to. The relation
    // starts active and with its check on, and both can be changed through the returned pointer.
    TDictRelation* Relation(TDictTable* t, const QString& fields, const QString& lookTable, const QString& lookFields)
    {
        TDictRelation* r = Part<TDictRelation>(t->_DictRelations);
        r->SetRelLookTab(lookTable);
        r->SetRelLkTFlds(lookFields);
        r->SetRelLgTFlds(fields);
        r->SetRelActive(true);
        r->SetRelWithCheck(true);
        return r;
    }
    // The type is fetched by its key. An empty name or text is not set at all, so the trigger
    // keeps what the model gives it.
    TDictTrigger* Trigger(TDictTable* t, const QString& type, const QString& name = QString(),
                          const QString& firebirdText = QString())
    {
        TDictTrigger* trg = Part<TDictTrigger>(t->_DictTriggers);
        if (!name.isEmpty())
            trg->SetTrgName(name);
        TPersaObjectPtr<TDictTriggerType> triggerType(TDictTriggerType::Retrieve(type, false, false, FConnector));
        trg->SetTrgAuto(triggerType.get());
        if (!firebirdText.isEmpty())
            trg->SetTrgIb(firebirdText);
        return trg;
    }
    void Store(TDictTable* t)
    {
        // Runs before the table is stored, so that what it calculates is saved too. Call Store
        // after the last part is added; later parts need another call.
        t->CalcIdHelp();
        t->Store();
    }
    // The caller chooses the help number, unlike modules and scripts, which are numbered by the
    // builder.
    void View(const QString& name, const QString& module, const QString& firebirdText, int help)
    {
        TPersaObjectPtr<TDictView> view = Make<TDictView>();
        view->SetViLgName(name);
        view->SetModuleName(module);
        view->SetViIb(firebirdText);
        view->SetId_Help(help);
        view->Store();
    }
    void StoredProc(const QString& name, const QString& module, const QString& firebirdText, int help)
    {
        TPersaObjectPtr<TDictStoredProc> sp = Make<TDictStoredProc>();
        sp->SetSpLgName(name);
        sp->SetModuleName(module);
        sp->SetSpIB(firebirdText);
        sp->SetId_Help(help);
        sp->Store();
    }
    void Script(const QString& type, const QString& name, const QString& object, const QString& module,
                const QString& firebirdText)
    {
        TPersaObjectPtr<TDictScript> script = Make<TDictScript>();
        script->SetScLgName(name);
        TPersaObjectPtr<TDictScriptType> scriptType(TDictScriptType::Retrieve(type, false, false, FConnector));
        script->SetScriptType(scriptType.get());
        script->SetScriptObject(object);
        script->SetModuleName(module);
        script->SetScIB(firebirdText);
        // Scripts have their own counter, so creating modules does not shift their numbers.
        script->SetId_Help(++FScriptHelp);
        script->Store();
    }
    // Drops the references the builder keeps.
    void Release() { FTables.clear(); }

private:
    template <class T>
    T* Part(TPersaParts* container)
    {
        // The part is in its container before release() gives up the smart pointer, so something
        // already holds it. Callers get a plain pointer for setting more values and do not free
        // it.
        TPersaObjectPtr<T> part = Make<T>();
        container->Add(part.get());
        return part.release();
    }

    TPersaConnector* FConnector;
    // Keeps the tables alive between Table and Store, when a test has only plain pointers to them.
    // Its size also gives the next help number, which therefore starts at 1 again after Release.
    std::vector<TPersaObjectPtr<TDictTable>> FTables;
    int FModuleHelp = 0;
    int FScriptHelp = 0;
};

