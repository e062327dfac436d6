// The dictionary-driven manager verifying a dictionary of 100 and 1,000
// tables against an embedded Firebird database that holds them: the time of
// VerifyDB and the number of catalog statements of a run, beside the same
// catalog facts read by four bulk queries (tables, columns with their
// domains, index segments, constraints) on the same connection, and the
// peak resident memory of a verify. Run by hand in a Release build; not a
// test.
#include "BenchmarkMemory.h"
#include "BenchmarkSize.h"
#include "BenchmarkTiming.h"
#include "DDBStructureFireDAC.h"
#include "DictModel.h"
#include "FDDataSet.h"
#include "Fields.h"
#include "GryGlobal.h"
#include "OrdersSample.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PzPersaPersistence.h"
#include "StringList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

// Adds one field to the table and then fills it in. The pointer is released only after the list
// has the object, so it is never without a holder; from then on f is good as long as the table
// keeps the field. Nothing is stored here: the caller stores the table once all its fields are in.
void field(TPersaConnector* connector, TDictTable* table, const QString& name, int type, int len, bool required)
{
    TPersaObjectPtr<TDictField> made(TPersaObject::Create<TDictField>(connector));
    table->_DictFields->Add(made.get());
    TDictField* f = made.release();
    f->SetFldLgName(name);
    // A string field keeps the type a new field starts with. Other types are looked up through the
    // connector, by their number written as text, so the lookup tables must have been initialised.
    if (type != DictFieldTypes::String) {
        TPersaObjectPtr<TDictFieldType> fieldType(TDictFieldType::Retrieve(QString::number(type), false, false, connector));
        f->SetFldType(fieldType.get());
    }
    // A length of 0 means none is set, as for the date and integer fields.
    if (len)
        f->SetFldLen(len);
    f->SetFldRqd(required);
}

// Every row of the catalog facts a verify compares, each value read as
// text: the number of values read.
qint64 ReadCatalogInBulk(TFDConnection* connection)
{
    // The system flag may be null, which COALESCE counts as 0, a user object. The index query
    // gives one row per segment, so an index on two columns appears twice. The left join keeps
    // constraints that are not foreign keys, with nulls for the rules.
    static const char* const queries[] = {
        "SELECT RDB$RELATION_NAME, RDB$RELATION_TYPE, RDB$VIEW_BLR IS NULL AS IS_TABLE FROM RDB$RELATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, RF.RDB$NULL_FLAG, "
        "RF.RDB$DEFAULT_SOURCE, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, "
        "F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, F.RDB$NULL_FLAG, "
        "F.RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
        "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT I.RDB$RELATION_NAME, I.RDB$INDEX_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
        "S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S "
        "ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$INDEX_NAME, "
        "R.RDB$CONST_NAME_UQ, R.RDB$UPDATE_RULE, R.RDB$DELETE_RULE FROM RDB$RELATION_CONSTRAINTS C "
        "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME",
    };
    qint64 values = 0;
    for (const char* sql : queries) {
        TFDQuery q;
        q.SetConnection(connection);
        q.SQL().SetText(QString::fromLatin1(sql));
        q.Open();
        // The size test holds for any string, so each value counts as 1; its purpose is to have
        // AsString convert the value. A row of the first query adds 3.
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i)
                values += q.Fields()[i]->AsString().size() >= 0 ? 1 : 0;
    }
    return values;
}

// Builds a dictionary, has the manager create the database from it, then times the verification of
// one against the other. All the preparation lies before the loop and is not timed.
void VerifyDictionary(benchmark::State& state)
{
    const int tables = int(state.range(0));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Dict"));
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/FDconnections.ini"));
    ini.open(QIODevice::WriteOnly);
    // The section name must be the one given to OpenDB, and the file name the one given to
    // SetDictionaryParams. The file is closed before the manager is opened, so that its content is
    // on disk by then.
    ini.write(QStringLiteral("[BENCH]\nDriverID=FB\nDatabase=%1\nCreateDatabase=Yes\n")
                  .arg(dir.filePath(QStringLiteral("b.fdb"))).toUtf8());
    ini.close();
    // The notifiers must outlast everything in the block below: its closing brace destroys the
    // manager and then the store, and only after that are they freed.
    PersaCreateObjectNotifiers();
    {
        TOrdersDictionaryStore store = OpenDictionaryFolder(folder);
        TPersaConnector* connector = store.Connector.get();
        InitDictionaryLookupTables(connector);
        PersaObjectSupport = true;
        {
            // The parent class goes in first, because each table made below names it as its
            // parent.
            TPersaObjectPtr<TDictTable> root(TPersaObject::Create<TDictTable>(connector));
            root->SetTabLgName(QStringLiteral("TPzPersaObject"));
            root->Store();
        }
        for (int i = 0; i < tables; ++i) {
            TPersaObjectPtr<TDictTable> t(TPersaObject::Create<TDictTable>(connector));
            t->SetTabLgName(QStringLiteral("TBench%1").arg(i, 4, 10, QChar(u'0')));
            t->SetParentClassName(QStringLiteral("TPzPersaObject"));
            // Runs from 2 to tables + 1, a different number for each table.
            t->SetId_help(i + 2);
            field(connector, t.get(), QStringLiteral("Code"), DictFieldTypes::String, 20, true);
            field(connector, t.get(), QStringLiteral("Name"), DictFieldTypes::String, 60, false);
            field(connector, t.get(), QStringLiteral("Stamp"), DictFieldTypes::DateTime, 0, false);
            field(connector, t.get(), QStringLiteral("Qty"), DictFieldTypes::Integer, 0, false);
            t->Store();
        }
        // Declared after the store, so it is destroyed first: it works with the store's connector.
        TdmDBStructureFireDAC m;
        m.SetDictionaryParams(folder + u'/', QStringLiteral("FDconnections.ini"), connector);
        // OpenDB receives these as variables. The value left in xml is passed on to CreateDB and
        // VerifyDB; the other two are not read again.
        bool xml = false, alter = false;
        QString company;
        m.OpenDB(QStringLiteral("BENCH"), xml, alter, company);
        TdmCVDBManagerFireDAC::TCreateDBOptions tablesOnly;
        // The dictionary describes nothing but tables, so views, procedures, relations, triggers
        // and scripts are switched off.
        tablesOnly.UpdateViews = tablesOnly.UpdateSP = tablesOnly.UpdateRelations = tablesOnly.UpdateTriggers = false;
        tablesOnly.ExecuteScriptSQL = false;
        // Creates the tables the verification then has to find. If the two disagree, Errors is not
        // 0 and the benchmark is reported as failed instead of giving a time.
        m.CreateDB(TUpgradeMode::umAlterTable, true, false, xml, tablesOnly, true, {}, {}, {}, {});
        int statements = 0;
        qint64 verifyNs = 0;
        double verifyCpu = 0;
        double peak = 0, base = 0;
        for (auto _ : state) {
            // Results and counters start from zero each round, so the errors and the statement
            // count belong to a single verify and are not a sum over the rounds.
            m.ClearResults();
            m.SQLMetaData->ResetStatementCounts();
            // The order matters: free memory is given back first, and only then does the peak
            // start over, or it would begin at the larger size. After the loop base is that of the
            // last round, while peak is the highest of all.
            base = SettledResidentMiB();
            ResetPeakResident();
            QElapsedTimer timer;
            timer.start();
            // These clocks enclose VerifyDB alone; the library's own time for a round also
            // includes the clearing and the memory settling above.
            const double cpu = ProcessorSeconds();
            m.VerifyDB(true, false, xml, {}, {}, {}, {});
            verifyCpu += ProcessorSeconds() - cpu;
            verifyNs += timer.nsecsElapsed();
            peak = std::max(peak, PeakResidentMiB());
            statements = m.SQLMetaData->StatementCount(TFDStatementKind::skCatalog);
            if (m.Errors() != 0)
                state.SkipWithError("verification found differences");
        }
        // The reference, on the same connection once the verify is done.
        const int bulkRuns = 3;
        qint64 bulkNs = 0, values = 0;
        double bulkCpu = 0;
        // Still inside the block, where the manager's connection is open, and after the loop, so
        // the library does not time it. The times add up over the runs, while values is
        // overwritten and ends as the count of one run.
        for (int run = 0; run < bulkRuns; ++run) {
            QElapsedTimer timer;
            timer.start();
            const double cpu = ProcessorSeconds();
            values = ReadCatalogInBulk(m.SQLMetaData);
            bulkCpu += ProcessorSeconds() - cpu;
            bulkNs += timer.nsecsElapsed();
        }
        // Nanoseconds over all rounds become milliseconds per round: 3,000,000,000 over 2 rounds
        // is 1,500. The bulk figure is divided by its own number of runs, so the two compare one
        // verify with one read.
        const double verifyMs = double(verifyNs) / 1e6 / double(state.iterations());
        const double bulkMs = double(bulkNs) / 1e6 / bulkRuns;
        state.counters["catalog_statements"] = statements;
        state.counters["bulk_ms"] = bulkMs;
        state.counters["bulk_values"] = double(values);
        state.counters["peak_MiB"] = peak;
        const double verifyCpuMs = verifyCpu * 1e3 / double(state.iterations());
        const double bulkCpuMs = bulkCpu * 1e3 / bulkRuns;
        // A ratio above 1 means the verify takes longer than the bulk read. The peak is a whole
        // resident size, so what the verify added is the peak less the size before.
        std::printf("%d tables: verify %.1f ms, bulk catalog read %.1f ms, ratio %.2f; processor %.1f / %.1f ms, "
                    "ratio %.2f; resident %.1f MiB before, peak %.1f MiB during the verify\n",
                    tables, verifyMs, bulkMs, verifyMs / bulkMs, verifyCpuMs, bulkCpuMs, verifyCpuMs / bulkCpuMs, base,
                    peak);
        std::fflush(stdout);
    }
    PersaFreeObjectNotifiers();
}

} // namespace

// With the count fixed at 2 the library makes no trial calls, each of which would build the
// dictionary and the database again.
BENCHMARK(VerifyDictionary)->Arg(BenchSize(100, 5))->Arg(BenchSize(1000, 10))->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Has to be in place before the first connection, as embedded Firebird puts its lock files
    // there. A value already set wins.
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
    // Startup and shutdown enclose all the benchmarks. VerifyDictionary lets go of its store and
    // objects before it returns, so none is left when the shutdown runs.
    PersaPersistenceStartup();
    // The generated tables name this class as their parent, so it is registered along with the
    // dictionary's own classes before any benchmark runs.
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PersaPersistenceShutdown();
    return 0;
}
