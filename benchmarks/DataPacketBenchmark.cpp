// Loading and saving a 100,000-row data packet, and Locate on an indexed
// field. Run by hand in a Release build; not a test.
#include "BenchmarkSize.h"
#include "ClientDataSet.h"

#include <benchmark/benchmark.h>

#include <QStringList>

void RegisterPlatformRtlClasses();

namespace {

const int Rows = BenchSize(100000, 500);

void Fill(TClientDataSet& ds)
{
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftWideString, 40);
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftBCD, 4);
    ds.FieldDefs().Add(QStringLiteral("BORN"), TFieldType::ftDate);
    ds.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
    ds.CreateDataSet();
    ds.SetLogChanges(false);
    TField* id = ds.FieldByName(QStringLiteral("ID"));
    TField* code = ds.FieldByName(QStringLiteral("CODE"));
    TField* name = ds.FieldByName(QStringLiteral("NAME"));
    TField* amount = ds.FieldByName(QStringLiteral("AMOUNT"));
    TField* born = ds.FieldByName(QStringLiteral("BORN"));
    TField* notes = ds.FieldByName(QStringLiteral("NOTES"));
    ds.DisableControls();
    for (int i = 0; i < Rows; ++i) {
        ds.Append();
        id->SetAsInteger(i);
        code->SetAsString(QStringLiteral("C%1").arg(i * 7919 % Rows, 6, 10, QChar(u'0')));
        name->SetAsString(QStringLiteral("Nome %1 città").arg(i));
        amount->SetAsCurrency(Currency::FromRaw(int64_t(i) * 12345));
        born->SetAsDateTime(40000 + i % 5000);
        if (i % 10 == 0)
            notes->SetAsString(QStringLiteral("line 1\r\nline %1").arg(i));
        ds.Post();
    }
    ds.EnableControls();
}

const QByteArray& Packet(TDataPacketFormat format)
{
    static QByteArray xml, ansi, binary;
    QByteArray& slot = format == TDataPacketFormat::dfXMLUTF8 ? xml : (format == TDataPacketFormat::dfXML ? ansi : binary);
    if (slot.isEmpty()) {
        TClientDataSet ds;
        Fill(ds);
        slot = ds.SaveToBytes(format);
    }
    return slot;
}

void BM_Append(benchmark::State& state)
{
    for (auto _ : state) {
        TClientDataSet ds;
        Fill(ds);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}

void BM_Save(benchmark::State& state)
{
    TClientDataSet ds;
    ds.LoadFromBytes(Packet(TDataPacketFormat(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.SaveToBytes(TDataPacketFormat(state.range(0))));
    state.SetBytesProcessed(int64_t(state.iterations()) * Packet(TDataPacketFormat(state.range(0))).size());
}

void BM_Load(benchmark::State& state)
{
    const QByteArray& packet = Packet(TDataPacketFormat(state.range(0)));
    for (auto _ : state) {
        TClientDataSet ds;
        ds.LoadFromBytes(packet);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
}

void BM_LocateIndexed(benchmark::State& state)
{
    TClientDataSet ds;
    ds.LoadFromBytes(Packet(TDataPacketFormat::dfBinary));
    ds.SetIndexFieldNames(QStringLiteral("CODE"));
    int i = 0;
    for (auto _ : state) {
        const QString key = QStringLiteral("C%1").arg((i++ * 104729) % Rows, 6, 10, QChar(u'0'));
        benchmark::DoNotOptimize(ds.Locate(QStringLiteral("CODE"), Variant(key), {}));
    }
}

void BM_FindKeyIndexed(benchmark::State& state)
{
    TClientDataSet ds;
    ds.LoadFromBytes(Packet(TDataPacketFormat::dfBinary));
    ds.SetIndexFieldNames(QStringLiteral("CODE"));
    int i = 0;
    for (auto _ : state) {
        const QString key = QStringLiteral("C%1").arg((i++ * 104729) % Rows, 6, 10, QChar(u'0'));
        benchmark::DoNotOptimize(ds.FindKey({key}));
    }
}

const bool registered = [] {
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    return true;
}();

} // namespace

BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(int(TDataPacketFormat::dfXMLUTF8))->Arg(int(TDataPacketFormat::dfXML))->Arg(int(TDataPacketFormat::dfBinary))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(int(TDataPacketFormat::dfXMLUTF8))->Arg(int(TDataPacketFormat::dfXML))->Arg(int(TDataPacketFormat::dfBinary))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKeyIndexed)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
