// The dictionary-driven manager verifying a dictionary of 100 and 1,000
// tables against an embedded Firebird database that holds them: the time of
// VerifyDB and the number of catalog statements of a run. Run by hand in a
// Release build; not a test.
#include "BenchmarkSize.h"
#include "DDBStructureFireDAC.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "OrdersSample.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PzPersaPersistence.h"
#include "StringList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPlatformDacClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();
void RegisterDBStructureClasses();

namespace {

void field(TPersaConnector* connector, TDictTable* table, const QString& name, int type, int len, bool required)
{
    TPersaObjectPtr<TDictField> made(TPersaObject::Create<TDictField>(connector));
    table->_DictFields->Add(made.get());
    TDictField* f = made.release();
    f->SetFldLgName(name);
    if (type != DictFieldTypes::String) {
        TPersaObjectPtr<TDictFieldType> fieldType(TDictFieldType::Retrieve(QString::number(type), false, false, connector));
        f->SetFldType(fieldType.get());
    }
    if (len)
        f->SetFldLen(len);
    f->SetFldRqd(required);
}

void VerifyDictionary(benchmark::State& state)
{
    const int tables = int(state.range(0));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Dict"));
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/FDconnections.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[BENCH]\nDriverID=FB\nDatabase=%1\nCreateDatabase=Yes\n")
                  .arg(dir.filePath(QStringLiteral("b.fdb"))).toUtf8());
    ini.close();
    PersaCreateObjectNotifiers();
    {
        TOrdersDictionaryStore store = OpenDictionaryFolder(folder);
        TPersaConnector* connector = store.Connector.get();
        InitDictionaryLookupTables(connector);
        PersaObjectSupport = true;
        {
            TPersaObjectPtr<TDictTable> root(TPersaObject::Create<TDictTable>(connector));
            root->SetTabLgName(QStringLiteral("TPzPersaObject"));
            root->Store();
        }
        for (int i = 0; i < tables; ++i) {
            TPersaObjectPtr<TDictTable> t(TPersaObject::Create<TDictTable>(connector));
            t->SetTabLgName(QStringLiteral("TBench%1").arg(i, 4, 10, QChar(u'0')));
            t->SetParentClassName(QStringLiteral("TPzPersaObject"));
            t->SetId_help(i + 2);
            field(connector, t.get(), QStringLiteral("Code"), DictFieldTypes::String, 20, true);
            field(connector, t.get(), QStringLiteral("Name"), DictFieldTypes::String, 60, false);
            field(connector, t.get(), QStringLiteral("Stamp"), DictFieldTypes::DateTime, 0, false);
            field(connector, t.get(), QStringLiteral("Qty"), DictFieldTypes::Integer, 0, false);
            t->Store();
        }
        TdmDBStructureFireDAC m;
        m.SetDictionaryParams(folder + u'/', QStringLiteral("FDconnections.ini"), connector);
        bool xml = false, alter = false;
        QString company;
        m.OpenDB(QStringLiteral("BENCH"), xml, alter, company);
        TdmCVDBManagerFireDAC::TCreateDBOptions tablesOnly;
        tablesOnly.UpdateViews = tablesOnly.UpdateSP = tablesOnly.UpdateRelations = tablesOnly.UpdateTriggers = false;
        tablesOnly.ExecuteScriptSQL = false;
        m.CreateDB(TUpgradeMode::umAlterTable, true, false, xml, tablesOnly, true, {}, {}, {}, {});
        int statements = 0;
        for (auto _ : state) {
            m.ClearResults();
            m.SQLMetaData->ResetStatementCounts();
            m.VerifyDB(true, false, xml, {}, {}, {}, {});
            statements = m.SQLMetaData->StatementCount(TFDStatementKind::skCatalog);
            if (m.Errors() != 0)
                state.SkipWithError("verification found differences");
        }
        state.counters["catalog_statements"] = statements;
    }
    PersaFreeObjectNotifiers();
}

} // namespace

BENCHMARK(VerifyDictionary)->Arg(BenchSize(100, 5))->Arg(BenchSize(1000, 10))->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    QTemporaryDir lock;
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", lock.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPlatformDacClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcDictionaryClasses();
    RegisterDBStructureClasses();
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PersaPersistenceShutdown();
    return 0;
}
