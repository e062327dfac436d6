// A view-table store loading 100,000 rows with one joined reference from
// embedded Firebird and rendering them as display JSON, against the plain
// record store loading the same statement. Run by hand in a Release build;
// not a test.
#include "BenchmarkSize.h"
#include "QelDB.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoSQL.h"
#include "ZoppoStore.h"

#include "FDConnection.h"
#include "FDDataSet.h"
#include "Fields.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPlatformDacClasses();
void RegisterZoppoSourceQelClasses();
void RegisterZoppoSourceQelFDClasses();
void RegisterZoppoSourceClasses();

namespace {

// Keep this at 100,000 or below: the fixture can't generate more rows, while the items-processed
// figure would still count the larger number.
const int Rows = BenchSize(100000, 500);

// Creates the folders above the file first, and ends the process on failure, because a benchmark
// on half a configuration would measure nothing useful.
void writeFile(const QString& APath, const QByteArray& AText)
{
    QDir().mkpath(QFileInfo(APath).path());
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly) || file.write(AText) != AText.size())
        qFatal("cannot write %s", qPrintable(APath));
}

// The models and the view exist only as YAML files, so they are written first and the
// configuration is asked for them afterwards.
struct TFixture
{
    QTemporaryDir dir;
    QString statement;
    TFixture()
    {
        // The closing slash matters, as the paths below are made by plain concatenation.
        const QString home = dir.path() + u'/';
        TZConfig::SetAppHomePath(home);
        writeFile(home + QStringLiteral("Metadata/Config.yaml"),
                  "Databases:\n  Main: FD\n    Connection:\n      DriverID: FB\n      Database: " +
                      (home + QStringLiteral("b.fdb")).toUtf8() + "\n      CreateDatabase: Yes\n");
        writeFile(home + QStringLiteral("Metadata/Models/Category.yaml"),
                  "Fields:\n  ID: Integer not null primary key\n  NAME: String(40)\n");
        // The reference stores its key in CATEGORY_ID, which has to match the column of that name
        // in the Item table created below.
        writeFile(home + QStringLiteral("Metadata/Models/Item.yaml"),
                  "Fields:\n  ID: Integer not null primary key\n  CODE: String(20)\n  NAME: String(40)\n"
                  "  AMOUNT: Decimal(18, 4)\n  Category: Reference(Category)\n    PhysicalName: CAT\n"
                  "    Fields:\n      CATEGORY_ID:\n");
        writeFile(home + QStringLiteral("Metadata/Views/Items.yaml"), "Type: Data\nMainTable:\n  Model: Item\n");
        // The first use of the configuration instance, so Config.yaml has to be on disk by now.
        TQelDBConnection* db = TZConfig::Instance()->DefaultDBConnection();
        db->ExecuteImmediate(QStringLiteral("create table Category (ID integer not null primary key, NAME varchar(40))"));
        db->ExecuteImmediate(QStringLiteral("create table Item (ID integer not null primary key, CODE varchar(20), "
                                            "NAME varchar(40), AMOUNT numeric(18,4), CATEGORY_ID integer)"));
        // The IDs run from 0 to 49, the range of mod(x, 50) in the items, so each item finds its
        // category in the join.
        for (int i = 0; i < 50; ++i)
            db->ExecuteImmediate(QStringLiteral("insert into Category values (%1, 'Category %1')").arg(i));
        // Ten digits crossed five times make up to 100,000 rows.
        db->ExecuteImmediate(QStringLiteral("create table D (N integer)"));
        for (int i = 0; i < 10; ++i)
            db->ExecuteImmediate(QStringLiteral("insert into D values (%1)").arg(i));
        // Each digit table supplies one decimal place, so every x from 0 to 99999 comes up exactly
        // once and the primary key holds. For x = 142 the digits are 2, 4, 1, 0, 0, which gives
        // C142, Name 142 and category 42. The where clause cuts the set down to Rows.
        db->ExecuteImmediate(QStringLiteral(
            "insert into Item select x, 'C' || x, 'Name ' || x, x * 1.2345, mod(x, 50) from (select "
            "a.N + b.N * 10 + c.N * 100 + d.N * 1000 + e.N * 10000 x from D a, D b, D c, D d, D e) where x < %1").arg(Rows));
        // The query is never opened; it only receives the SQL the builder makes, which is kept for
        // the plain store to run.
        std::unique_ptr<TQelDBQuery> query(db->CreateDBQuery());
        TZSQLBuilder builder;
        builder.BuildSelectQuery(view()->MainTable(), QString(), QString(), query.get(), nullptr, 0, 0);
        statement = query->GetCommandText();
    }
    // The configuration goes first, while the directory with its files and database still exists.
    ~TFixture() { TZConfig::DestroyInstance(); }
    TZDataView* view() { return As<TZDataView>(TZConfig::Instance()->Views()->ViewByName(QStringLiteral("Items"))); }
};

// Built on the first call, before the timed loop of the benchmark that makes it, and reused after
// that.
TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

// Creating and freeing the store is timed along with loading it, as in the plain store benchmark
// below.
void BM_ViewTableStoreLoad(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        std::unique_ptr<TZViewTableStore> store(f.view()->MainTable()->CreateStore());
        benchmark::DoNotOptimize(store->Load());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ViewTableStoreLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading happens once before the loop, so only the display rendering is measured.
void BM_ViewTableStoreDisplayJSON(benchmark::State& state)
{
    TFixture& f = Fixture();
    std::unique_ptr<TZViewTableStore> store(f.view()->MainTable()->CreateStore());
    store->Load();
    for (auto _ : state) {
        const QString json = store->GetAsJSON(true);
        benchmark::DoNotOptimize(json.size());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ViewTableStoreDisplayJSON)->Unit(benchmark::kMillisecond)->Iterations(3);

// The view-table store here is never loaded. Its header serves as a pattern, so the plain store
// gets the same field names and types and the two load times can be compared.
void BM_StoreLoadSameStatement(benchmark::State& state)
{
    TFixture& f = Fixture();
    std::unique_ptr<TZViewTableStore> shape(f.view()->MainTable()->CreateStore());
    for (auto _ : state) {
        TZStore store;
        for (int i = 0; i < shape->Header()->FieldCount(); ++i)
            store.Header()->AddField(shape->Header()->GetField(i)->FieldName())
                ->SetDataType(shape->Header()->GetField(i)->DataType());
        store.Load(TZConfig::Instance()->DefaultDBConnection(), f.statement);
        benchmark::DoNotOptimize(store.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_StoreLoadSameStatement)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir lock;
    // The lock directory must be chosen before the Firebird client starts; a value from the
    // environment takes precedence.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", lock.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // The fixture looks up database drivers, models and views through registered classes, so
    // registration comes before the first benchmark runs.
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPlatformDacClasses();
    RegisterZoppoSourceQelClasses();
    RegisterZoppoSourceQelFDClasses();
    RegisterZoppoSourceClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
