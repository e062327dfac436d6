// Loading and saving a 100,000-row data packet, and Locate on an indexed
// field. The XML load is set beside an expat parse of the same packet that
// makes nothing of it (every element and attribute handed to a callback):
// BM_LoadBesideExpat takes the two in turns, and the medians and the median
// of the ratios are printed at the end. Run by hand in a Release build; not
// a test.
#include "BenchmarkSize.h"
#include "BenchmarkTiming.h"
#include "ClientDataSet.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <expat.h>
#include <vector>

void RegisterPlatformRtlClasses();

namespace {

const int Rows = BenchSize(100000, 500);

// The one source of rows for this program: BM_Append times it directly, and the others work on
// packets saved from it. It expects a fresh data set, because it adds the field definitions and
// creates the data set itself.
void Fill(TClientDataSet& ds)
{
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftWideString, 40);
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftBCD, 4);
    ds.FieldDefs().Add(QStringLiteral("BORN"), TFieldType::ftDate);
    ds.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
    ds.CreateDataSet();
    // Set before the first Append, so that the setting covers each row of the fill.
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
        // 7919 shares no factor with 100,000 or 500, so the remainders visit each number below
        // Rows once: the codes are unique but out of ID order. At full size row 1 gets C007919 and
        // row 13 gets C002947 (102,947 less 100,000). An index on CODE therefore orders the rows
        // differently from the way they were added.
        code->SetAsString(QStringLiteral("C%1").arg(i * 7919 % Rows, 6, 10, QChar(u'0')));
        name->SetAsString(QStringLiteral("Nome %1 città").arg(i));
        amount->SetAsCurrency(Currency::FromRaw(int64_t(i) * 12345));
        born->SetAsDateTime(40000 + i % 5000);
        // The other nine rows in ten leave the memo untouched. Nothing needs clearing, because
        // each Append starts a new record.
        if (i % 10 == 0)
            notes->SetAsString(QStringLiteral("line 1\r\nline %1").arg(i));
        ds.Post();
    }
    ds.EnableControls();
}

// Builds the packet for a format on first request and keeps it for the life of the process, so the
// reference stays valid. An empty slot means not built yet. The first call costs a whole Fill and
// save, which is why the benchmarks ask for the packet before their timed loop.
const QByteArray& Packet(TDataPacketFormat format)
{
    static QByteArray xml, ansi, binary;
    // A format other than the two XML ones lands in the binary slot, so a fourth format would need
    // a slot of its own or it would be handed the wrong packet.
    QByteArray& slot = format == TDataPacketFormat::dfXMLUTF8 ? xml : (format == TDataPacketFormat::dfXML ? ansi : binary);
    if (slot.isEmpty()) {
        TClientDataSet ds;
        Fill(ds);
        slot = ds.SaveToBytes(format);
    }
    return slot;
}

// Times the whole life of a data set: field definitions, creation, the rows and the release at the
// end of each round.
void BM_Append(benchmark::State& state)
{
    for (auto _ : state) {
        TClientDataSet ds;
        Fill(ds);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}

// The argument is a TDataPacketFormat passed as an integer. The data set is loaded from a packet
// of the same format it then saves, and the throughput counts that packet's size once per round.
void BM_Save(benchmark::State& state)
{
    TClientDataSet ds;
    ds.LoadFromBytes(Packet(TDataPacketFormat(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.SaveToBytes(TDataPacketFormat(state.range(0))));
    state.SetBytesProcessed(int64_t(state.iterations()) * Packet(TDataPacketFormat(state.range(0))).size());
}

// Processor seconds (one thread works); each figure is the best of the runs.
double loadXmlSeconds = 0;
// Both figures stay 0 until their benchmark has run, which main uses to tell whether there is
// anything to compare. The library may call a benchmark function several times while it looks for
// an iteration count; each call overwrites the figure, so the last one stands.
double expatSeconds = 0;

void BM_Load(benchmark::State& state)
{
    const QByteArray& packet = Packet(TDataPacketFormat(state.range(0)));
    // Higher than any real run, so the first round always replaces it.
    double best = 1e9;
    for (auto _ : state) {
        // The data set is let go after the clock stops.
        TClientDataSet ds;
        const double start = ProcessorSeconds();
        ds.LoadFromBytes(packet);
        benchmark::DoNotOptimize(ds.RecordCount());
        best = std::min(best, ProcessorSeconds() - start);
    }
    // Just the UTF-8 figure is kept, because that is the packet expat parses.
    if (TDataPacketFormat(state.range(0)) == TDataPacketFormat::dfXMLUTF8)
        loadXmlSeconds = best;
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
}

// For scale: the packet parsed by expat, every start tag's attributes
// counted, nothing kept; its processor seconds.
double ExpatParseSeconds(const QByteArray& packet, bool& parsed)
{
    // The clock starts before the parser is created and is read after it is freed, so both are
    // part of the figure.
    const double start = ProcessorSeconds();
    long attributes = 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &attributes);
    // The handler captures nothing, as expat takes a plain function pointer; the counter reaches
    // it through the user data. The attributes come as name, value, name, value and a closing
    // null, hence the step of two: a tag with three attributes adds 3.
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** atts) {
        long& count = *static_cast<long*>(data);
        for (const XML_Char** a = atts; *a; a += 2)
            ++count;
    });
    // The closing 1 tells expat that this is the whole document, so a packet cut short is reported
    // as an error instead of waiting for more.
    parsed = XML_Parse(parser, packet.constData(), int(packet.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(attributes);
    return ProcessorSeconds() - start;
}

void BM_ExpatParse(benchmark::State& state)
{
    const QByteArray& packet = Packet(TDataPacketFormat::dfXMLUTF8);
    double best = 1e9;
    for (auto _ : state) {
        bool parsed = false;
        best = std::min(best, ExpatParseSeconds(packet, parsed));
        if (!parsed)
            state.SkipWithError("expat refused the packet");
    }
    expatSeconds = best;
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
}

// The UTF-8 load and the expat parse in turns, so that each pair sees the
// same machine.
std::vector<double> pairedLoads, pairedParses, pairedRatios;

// The ratio is taken within each pair, and its median need not equal the ratio of the two medians.
// Loads of 2, 3 and 10 against parses of 1, 3 and 2 give ratios 2, 1 and 5, median 2, while the
// medians 3 and 2 would give 1.5.
void BM_LoadBesideExpat(benchmark::State& state)
{
    const QByteArray& packet = Packet(TDataPacketFormat::dfXMLUTF8);
    for (auto _ : state) {
        bool parsed = false;
        const double parse = ExpatParseSeconds(packet, parsed);
        if (!parsed)
            state.SkipWithError("expat refused the packet");
        TClientDataSet ds;
        const double start = ProcessorSeconds();
        ds.LoadFromBytes(packet);
        benchmark::DoNotOptimize(ds.RecordCount());
        const double load = ProcessorSeconds() - start;
        pairedLoads.push_back(load);
        pairedParses.push_back(parse);
        pairedRatios.push_back(load / parse);
    }
}

void BM_LocateIndexed(benchmark::State& state)
{
    TClientDataSet ds;
    ds.LoadFromBytes(Packet(TDataPacketFormat::dfBinary));
    // The index is chosen before the loop, so that call is not timed. Without it this would
    // measure a search on an unindexed field.
    ds.SetIndexFieldNames(QStringLiteral("CODE"));
    int i = 0;
    for (auto _ : state) {
        const QString key = QStringLiteral("C%1").arg((i++ * 104729) % Rows, 6, 10, QChar(u'0'));
        benchmark::DoNotOptimize(ds.Locate(QStringLiteral("CODE"), Variant(key), {}));
    }
}

// Same packet, index and sequence of keys as BM_LocateIndexed, so the two figures differ by the
// call alone: FindKey takes values for the index fields, where Locate is told the field name.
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

// Initialising this constant runs the registrations before main, and so before any benchmark body
// creates a data set. The value itself carries no information.
const bool registered = [] {
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    return true;
}();

} // namespace

BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(int(TDataPacketFormat::dfXMLUTF8))->Arg(int(TDataPacketFormat::dfXML))->Arg(int(TDataPacketFormat::dfBinary))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(int(TDataPacketFormat::dfXMLUTF8))->Arg(int(TDataPacketFormat::dfXML))->Arg(int(TDataPacketFormat::dfBinary))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatParse)->Unit(benchmark::kMillisecond);
// Both counts are odd, so Median returns a figure that was really measured and not the mean of
// two. Fixing the count also keeps trial calls of the library from adding pairs to the vectors.
BENCHMARK(BM_LoadBesideExpat)->Iterations(BenchSize(11, 3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKeyIndexed)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Either figure is 0 when a benchmark filter left its benchmark out; the line is then dropped,
    // which also keeps the division from meeting a zero.
    if (loadXmlSeconds > 0 && expatSeconds > 0)
        std::printf("XML load of %d rows %.3f s, expat parse %.3f s (processor, best run), ratio %.2f\n", Rows,
                    loadXmlSeconds,
                    expatSeconds, loadXmlSeconds / expatSeconds);
    // The check also protects the range figures: on an empty vector min_element and max_element
    // return the end, which must not be dereferenced.
    if (!pairedRatios.empty())
        std::printf("XML load beside expat, %zu pairs (processor, medians): load %.3f s, expat %.3f s, ratio %.2f"
                    " (ratios %.2f to %.2f)\n",
                    pairedRatios.size(), Median(pairedLoads), Median(pairedParses), Median(pairedRatios),
                    *std::min_element(pairedRatios.begin(), pairedRatios.end()),
                    *std::max_element(pairedRatios.begin(), pairedRatios.end()));
    std::fflush(stdout);
    return 0;
}
