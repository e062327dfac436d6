// The database manager verifying every table of an embedded Firebird
// database against its expected definition: 100 and 1,000 tables, with the
// number of catalog statements of a run. Run by hand in a Release build;
// not a test.
#include "BenchmarkSize.h"
#include "DCVDbManagerFireDAC.h"
#include "FieldDefs.h"
#include "IndexDefs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// The subclass of the manager supplies one expected layout from memory, and it serves twice:
// VerifyTables first has the manager create the tables from it, then times passes that compare
// those tables with it, so a pass should find nothing to report. Creation stays outside the timed
// loop, and each pass first drops the results, schema and statement counts of the one before. main
// prepares the lock folder and the class registrations before a benchmark opens a database.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPzLibClasses();
void RegisterPlatformDacClasses();

namespace {

// Every table has the same expected layout.
class TBenchManager : public TdmCVDBManagerFireDAC
{
public:
    bool IsDictionaryView(const QString&) override { return false; }
    bool IsDictionaryStoredProc(const QString&) override { return false; }
    void LoadTableDefinition(const QString&, const QString& name, TFieldDefs& fields, TIndexDefs& indexes,
                             TStrings& defaults, bool, bool, bool) override
    {
        fields.Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
        fields.Add(QStringLiteral("CODE"), TFieldType::ftString, 20, true);
        fields.Add(QStringLiteral("NAME"), TFieldType::ftString, 60);
        fields.Add(QStringLiteral("STAMP"), TFieldType::ftDateTime);
        for (int i = 0; i < 4; ++i)
            defaults.Add(QString());
        // Index names carry the table name, so they differ between tables: T0007 gets PK_T0007 and
        // IX_T0007.
        indexes.Add(QStringLiteral("PK_") + name, QStringLiteral("ID"),
                    TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique});
        indexes.Add(QStringLiteral("IX_") + name, QStringLiteral("CODE"), TIndexOptions{});
    }
};

void VerifyTables(benchmark::State& state)
{
    const int tables = int(state.range(0));
    // Declared before the manager and so destroyed after it: the folder outlives the object that
    // has the database open.
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("FDconnections.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[BENCH]\nDriverID=FB\nDatabase=%1\nCreateDatabase=Yes\n")
                  .arg(dir.filePath(QStringLiteral("b.fdb"))).toUtf8());
    // Closing flushes the buffered text, so the connection definition is on disk before the
    // manager looks for it.
    ini.close();
    TBenchManager m;
    m.SetDictionaryParams(dir.path() + u'/', QStringLiteral("FDconnections.ini"), nullptr);
    bool xml = false, alter = false;
    QString company;
    m.OpenDB(QStringLiteral("BENCH"), xml, alter, company);
    for (int i = 0; i < tables; ++i) {
        // Padded to four digits, so 7 gives T0007; the verifying loop below must build the same
        // names.
        const QString name = QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0'));
        m.CreateOrUpdateTable(TUpgradeMode::umAlterTable, name, name, QString(), false, false, false, true, {});
    }
    int statements = 0;
    for (auto _ : state) {
        m.ClearResults();
        m.InvalidateSchema();
        m.SQLMetaData->ResetStatementCounts();
        for (int i = 0; i < tables; ++i) {
            const QString name = QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0'));
            m.VerifyTableStructure(name, name, false, false, false);
        }
        // The counts were reset at the start of the pass, so this is the figure of the last pass
        // alone, not a sum over the iterations.
        statements = m.SQLMetaData->StatementCount(TFDStatementKind::skCatalog);
        if (m.Errors() != 0)
            state.SkipWithError("verification found differences");
    }
    state.counters["catalog_statements"] = statements;
}

} // namespace

BENCHMARK(VerifyTables)->Arg(BenchSize(100, 5))->Arg(BenchSize(1000, 10))->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QTemporaryDir lock;
    // A value set from outside is kept. Otherwise it must be set before Firebird is loaded, and
    // the folder, main's first local, lives until main returns.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", lock.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPlatformDacClasses();
    RegisterPzLibClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
