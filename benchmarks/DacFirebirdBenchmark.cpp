// Embedded Firebird through the data-access layer: 100,000 rows of mixed
// types inserted with bound parameters in one transaction, and read back
// into a query. Run by hand in a Release build; not a test.
#include "BenchmarkSize.h"
#include "FDDataSet.h"
#include "Fields.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();

namespace {

// Worked out before main starts, so TAVORIN_BENCH_QUICK counts only if it is already in the
// environment when the process is launched.
const int Rows = BenchSize(100000, 500);

// The database file lives in dir, so dir has to outlive the connection. Both callers declare dir
// first, which means the connection is destroyed before the directory is removed.
std::unique_ptr<TFDConnection> NewDatabase(const QTemporaryDir& dir, const QString& name)
{
    auto c = std::make_unique<TFDConnection>();
    c->Params().AddStrings(QStringList{QStringLiteral("DriverID=FB"), QStringLiteral("Database=") + dir.filePath(name),
                                       QStringLiteral("CreateDatabase=Yes")});
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(40), "
                              "AMOUNT NUMERIC(18,4), BORN DATE, STAMP TIMESTAMP, NOTE BLOB SUB_TYPE 1)"));
    return c;
}

// Expects an empty table: the IDs run from 0 to Rows - 1, and a second call on the same database
// would break the primary key.
void Insert(TFDConnection& c)
{
    TFDQuery q;
    q.SetConnection(&c);
    q.SQL().SetText(QStringLiteral("INSERT INTO T VALUES (:ID, :CODE, :NAME, :AMOUNT, :BORN, :STAMP, :NOTE)"));
    // The parameters are looked up once, after the SQL text is set, so the loop measures binding
    // and execution without a search by name for each row.
    TFDParam* id = q.ParamByName(QStringLiteral("ID"));
    TFDParam* code = q.ParamByName(QStringLiteral("CODE"));
    TFDParam* name = q.ParamByName(QStringLiteral("NAME"));
    TFDParam* amount = q.ParamByName(QStringLiteral("AMOUNT"));
    TFDParam* born = q.ParamByName(QStringLiteral("BORN"));
    TFDParam* stamp = q.ParamByName(QStringLiteral("STAMP"));
    TFDParam* note = q.ParamByName(QStringLiteral("NOTE"));
    // The type is fixed before the loop because nine rows in ten bind this blob as null.
    note->SetDataType(TFieldType::ftMemo);
    c.StartTransaction();
    for (int i = 0; i < Rows; ++i) {
        id->SetAsInteger(i);
        code->SetAsString(QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')));
        name->SetAsString(QStringLiteral("Nome %1 città").arg(i));
        // The product is taken in 64 bits: in int it would overflow past row 173,955.
        amount->SetAsCurrency(Currency::FromRaw(int64_t(i) * 12345));
        born->SetAsDate(40000 + i % 5000);
        stamp->SetAsDateTime(45000.5 + i / 1000.0);
        // Rows 0, 10, 20 and so on carry a text. The others must clear the parameter, which would
        // otherwise still hold the text of the last tenth row.
        if (i % 10 == 0)
            note->SetValue(Variant(QStringLiteral("line 1\r\nline %1").arg(i)));
        else
            note->Clear();
        q.ExecSQL();
    }
    c.Commit();
}

void BM_InsertBoundParameters(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto c = NewDatabase(dir, QStringLiteral("i%1.fdb").arg(round++));
        state.ResumeTiming();
        Insert(*c);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_InsertBoundParameters)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadRows(benchmark::State& state)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir, QStringLiteral("r.fdb"));
    Insert(*c);
    for (auto _ : state) {
        TFDQuery q;
        q.SetConnection(c.get());
        q.SQL().SetText(QStringLiteral("SELECT * FROM T"));
        q.Open();
        int64_t sum = 0;
        // The query selects all seven columns, but the loop converts just this one to text;
        // summing the lengths gives the conversion a result that has to be computed.
        TField* amount = q.FieldByName(QStringLiteral("AMOUNT"));
        for (q.First(); !q.Eof(); q.Next())
            sum += amount->AsString().size();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Embedded Firebird keeps its lock files where FIREBIRD_LOCK points, so this must be set
    // before the first connection opens. A value from outside is respected, and the directory
    // lasts until main returns.
    QTemporaryDir lock;
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", lock.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPlatformDacClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
