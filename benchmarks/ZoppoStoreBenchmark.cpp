// The record store loading 100,000 rows of eight columns from embedded
// Firebird, by name and by index, and rendering them as JSON, against
// walking the same query through the data-access layer and reading every
// field. Run by hand in a Release build; not a test.
#include "BenchmarkSize.h"
#include "QelFDDB.h"
#include "QelTree.h"
#include "ZoppoConfig.h"
#include "ZoppoStore.h"

#include "FDConnection.h"
#include "FDDataSet.h"
#include "Fields.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

// These are declared by hand because they are called from main, which has to run them before the
// fixture asks for a class or data type by name.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterZoppoSourceQelClasses();
void RegisterZoppoSourceClasses();

namespace {

// The same value fills the table and feeds the items-processed figure, so the reported rate stays
// per row whatever size BenchSize returns.
const int Rows = BenchSize(100000, 500);

struct TColumn
{
    const char* name;
    const char* dataType;
};
// The order repeats that of the create table statement, so position i in the store header and in
// the result of select * is the same column, as loading by index needs.
const TColumn columns[] = {{"ID", "Integer"},      {"CODE", "String"},    {"NAME", "String"},
                           {"AMOUNT", "Decimal"},  {"BORN", "Date"},      {"STAMP", "DateTime"},
                           {"ACTIVE", "Boolean"},  {"NOTE", "Memo"}};

// Members are destroyed in reverse order, so the connection closes its database before the
// temporary directory holding it is removed.
struct TFixture
{
    QTemporaryDir dir;
    TQelFDDBConnection connection;
    TFixture()
    {
        TZConfig::SetAppHomePath(dir.path());
        TFDConnection* fd = connection.FDConnection();
        fd->Params().AddStrings(QStringList{QStringLiteral("DriverID=FB"),
                                            QStringLiteral("Database=") + dir.filePath(QStringLiteral("b.fdb")),
                                            QStringLiteral("CreateDatabase=Yes")});
        // Runs ahead of the explicit transaction, because Firebird lets rows go into a table only
        // once the creation of that table is committed.
        connection.ExecuteImmediate(QStringLiteral(
            "create table T (ID integer not null primary key, CODE varchar(20), NAME varchar(40), "
            "AMOUNT numeric(18,4), BORN date, STAMP timestamp, ACTIVE boolean, NOTE blob sub_type 1)"));
        TFDQuery q;
        q.SetConnection(fd);
        q.SQL().SetText(QStringLiteral("insert into T values (:ID, :CODE, :NAME, :AMOUNT, :BORN, :STAMP, :ACTIVE, :NOTE)"));
        // The type is set up front, since nine rows in ten only clear this parameter and give no
        // value to take a type from.
        q.ParamByName(QStringLiteral("NOTE"))->SetDataType(TFieldType::ftMemo);
        // The inserts share one transaction, committed once after the loop, which keeps the
        // filling of the table short.
        fd->StartTransaction();
        for (int i = 0; i < Rows; ++i) {
            q.ParamByName(QStringLiteral("ID"))->SetAsInteger(i);
            // Pads the number to six digits, so row 42 gets C000042.
            q.ParamByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')));
            q.ParamByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Nome %1 citt\u00e0").arg(i));
            // Raw currency counts ten-thousandths: row 2 stores 24690, that is 2.4690, which uses
            // all four decimals of the column.
            q.ParamByName(QStringLiteral("AMOUNT"))->SetAsCurrency(Currency::FromRaw(int64_t(i) * 12345));
            q.ParamByName(QStringLiteral("BORN"))->SetAsDate(40000 + i % 5000);
            // Starts at noon of day 45000 and moves a thousandth of a day per row, so row 250
            // falls on 45000.75, six in the evening.
            q.ParamByName(QStringLiteral("STAMP"))->SetAsDateTime(45000.5 + i / 1000.0);
            q.ParamByName(QStringLiteral("ACTIVE"))->SetAsBoolean(i % 2 == 0);
            // Row 20 gets a note with a line break and rows 21 to 29 get null, so both cases are
            // loaded and rendered.
            if (i % 10 == 0)
                q.ParamByName(QStringLiteral("NOTE"))->SetValue(Variant(QStringLiteral("line 1\r\nline %1").arg(i)));
            else
                q.ParamByName(QStringLiteral("NOTE"))->Clear();
            q.ExecSQL();
        }
        fd->Commit();
    }
    ~TFixture() { TZConfig::DestroyInstance(); }
    void MakeHeader(TZStore& AStore)
    {
        for (const TColumn& c : columns)
            AStore.Header()->AddField(QString::fromLatin1(c.name))->SetDataType(
                DataTypeFactory()->GetDataType(QString::fromLatin1(c.dataType)));
    }
};

// The database is built on the first call, which the benchmarks make before their timed loop, and
// is then shared by them.
TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

// The baseline: creating and opening the query is timed too, and the text lengths are summed so
// that reading the fields can't be optimized away.
void BM_WalkQuery(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        std::unique_ptr<TQelDBQuery> query(f.connection.CreateDBQuery());
        query->SetCommandText(QStringLiteral("select * from T"));
        query->Open();
        int64_t size = 0;
        TDataSet* ds = query->DataSet();
        for (; !ds->Eof(); ds->Next())
            for (int i = 0; i < ds->FieldCount(); ++i)
                size += ds->Fields()[i]->AsString().size();
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_WalkQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each pass starts from an empty store and a new query, so building the header and running the
// statement are part of the measured time.
void LoadStore(benchmark::State& state, bool AByIndex)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        TZStore store;
        f.MakeHeader(store);
        std::unique_ptr<TQelDBQuery> query(f.connection.CreateDBQuery());
        query->SetCommandText(QStringLiteral("select * from T"));
        store.Load(query.get(), false, AByIndex);
        benchmark::DoNotOptimize(store.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_StoreLoadByName(benchmark::State& state)
{
    LoadStore(state, false);
}
BENCHMARK(BM_StoreLoadByName)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreLoadByIndex(benchmark::State& state)
{
    LoadStore(state, true);
}
BENCHMARK(BM_StoreLoadByIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The store is loaded once outside the loop, which leaves only the rendering to be timed.
void BM_StoreGetAsJSON(benchmark::State& state)
{
    TFixture& f = Fixture();
    TZStore store;
    f.MakeHeader(store);
    std::unique_ptr<TQelDBQuery> query(f.connection.CreateDBQuery());
    query->SetCommandText(QStringLiteral("select * from T"));
    store.Load(query.get(), false, true);
    for (auto _ : state) {
        const QString json = store.GetAsJSON(false);
        benchmark::DoNotOptimize(json.size());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_StoreGetAsJSON)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir lock;
    // Set before the Firebird client is first used, because it reads the variable when it starts;
    // a value the user has already set is kept.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", lock.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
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
