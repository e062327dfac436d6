#pragma once

// The large dictionary the benchmarks open: tables of plain and integer
// fields in a few modules, written through the model and the file store.
// Table and part names are set directly unless the shape asks for the
// writers' dictionary-wide name checks, as an import makes them.

#include "BenchmarkSize.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <memory>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();

// The classes, persistence and language a dictionary benchmark runs with
// (Italian texts, no persistence columns), and their shut-down.
inline void StartDictionaryBenchmark()
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcDictionaryClasses();
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    PersaCreateObjectNotifiers();
    SetCurrentLanguage(TAppLanguage::mlItalian);
    PersaObjectSupport = false;
}

inline void StopDictionaryBenchmark()
{
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
}

// A file store on a dictionary folder, with the dictionary's storage-folder
// rule.
struct TBenchmarkStore
{
    std::unique_ptr<TPersaXMLConnector> Connector = std::make_unique<TPersaXMLConnector>();

    explicit TBenchmarkStore(const QString& root)
    {
        auto* accessor = new TPzXMLFilesAccessor(Connector.get());
        accessor->SetRootFolder(root);
        TPersaConnector* c = Connector.get();
        accessor->XMLStorageInfo = [c](const QString& className, const QString& id, QString& storageName) {
            DictXMLStorageInfo(c, className, id, storageName);
        };
        Connector->SetAccessor(accessor);
    }
};

struct TBenchmarkDictionaryShape
{
    int Tables = BenchSize(1000, 10);
    int FieldsPerTable = 20;
    int Modules = 10;
    int IndexesPerTable = 1;
    // A relation and a trigger inside each table's file.
    bool RelationAndTrigger = true;
    // Italian and English descriptions of tables and fields.
    bool Descriptions = false;
    // Names through the model's setters, each checked against the whole
    // dictionary; else set directly.
    bool CheckNames = false;
};

inline void WriteBenchmarkDictionary(TPersaConnector* c, const TBenchmarkDictionaryShape& shape = {})
{
    InitDictionaryLookupTables(c);
    for (int m = 0; m < shape.Modules; ++m) {
        TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(c));
        module->SetModName(QStringLiteral("MMODULE%1").arg(m));
        module->Store();
    }
    TPersaObjectPtr<TDictFieldType> integer(TDictFieldType::Retrieve(QStringLiteral("3"), false, false, c));
    TPersaObjectPtr<TDictTriggerType> generic(TDictTriggerType::Retrieve(QStringLiteral("GEN"), false, false, c));
    for (int t = 0; t < shape.Tables; ++t) {
        const QString name = QStringLiteral("TTable%1").arg(t, 4, 10, QChar(u'0'));
        const QString phName = name.mid(1).toUpper();
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(c));
        if (shape.CheckNames) {
            table->SetTabPhName(phName);
            table->SetTabLgName(name);
        } else {
            table->_TabLgName->SetValue(name);
            table->_TabPhName->SetValue(phName);
            table->SetId(name);
        }
        if (shape.Descriptions) {
            table->SetDescription(QStringLiteral("Tabella %1").arg(t));
            table->SetDescription2(QStringLiteral("Table %1").arg(t));
        } else {
            table->SetDescription(name.mid(1));
        }
        table->SetModuleName(QStringLiteral("MMODULE%1").arg(t % shape.Modules));
        table->SetId_help(t + 1);
        for (int f = 0; f < shape.FieldsPerTable; ++f) {
            TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(c));
            table->_DictFields->Add(field.get());
            TDictField* own = field.release();
            own->SetFldLgName(QStringLiteral("Field%1").arg(f));
            if (shape.Descriptions)
                own->SetDescription(QStringLiteral("Campo %1 | descrizione").arg(f));
            if (f % 2)
                own->SetFldType(integer.get());
            else
                own->SetFldLen(40);
        }
        for (int i = 0; i < shape.IndexesPerTable; ++i) {
            TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(c));
            table->_DictIndexes->Add(index.get());
            TDictIndex* own = index.release();
            const QString indexName = (i == 0 ? QStringLiteral("IX_") : QStringLiteral("IX%1_").arg(i)) + phName;
            if (shape.CheckNames)
                own->SetKeyLgName(indexName);
            else
                own->_KeyLgName->SetValue(indexName);
            if (shape.IndexesPerTable > 1)
                own->SetKeyFlds(QStringLiteral("FIELD%1").arg(i));
        }
        if (shape.RelationAndTrigger) {
            TPersaObjectPtr<TDictRelation> relation(TPersaObject::Create<TDictRelation>(c));
            table->_DictRelations->Add(relation.get());
            TDictRelation* rel = relation.release();
            if (shape.CheckNames)
                rel->SetRelName(QStringLiteral("REL_") + phName);
            else
                rel->_RelName->SetValue(QStringLiteral("REL_") + phName);
            rel->_RelLgTFlds->SetValue(QStringLiteral("FIELD0"));
            TPersaObjectPtr<TDictTrigger> trigger(TPersaObject::Create<TDictTrigger>(c));
            table->_DictTriggers->Add(trigger.get());
            TDictTrigger* trg = trigger.release();
            if (shape.CheckNames)
                trg->SetTrgName(QStringLiteral("TRG_") + phName);
            else
                trg->_TrgName->SetValue(QStringLiteral("TRG_") + phName);
            trg->_TrgAuto->SetValue(generic.get());
            trg->SetTrgIb(QStringLiteral("AS BEGIN END"));
        }
        table->CalcIdHelp();
        table->Store();
    }
}

// Opens the dictionary as the workbench does (connect, load the objects,
// seed the lookups) and lets it go; the number of objects loaded.
inline int OpenBenchmarkDictionary(const QString& root)
{
    TBenchmarkStore store(root);
    TObjectList objects(false);
    LoadDictionaryObjects(store.Connector.get(), &objects, true);
    InitDictionaryLookupTables(store.Connector.get());
    const int count = objects.Count();
    ClearDictionaryObjects(&objects);
    return count;
}

// Reads every object file of the folder with nothing made of it; the bytes
// read, and the files in `files`.
inline qint64 ReadBenchmarkDictionaryFiles(const QString& root, int* files = nullptr)
{
    qint64 bytes = 0;
    int count = 0;
    QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
        ++count;
    }
    if (files)
        *files = count;
    return bytes;
}
