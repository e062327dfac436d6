// Writing through the workspace, as the user does it:
// - the structure window's import of 100, 1,000 and 5,000 tables of 20
//   columns and one secondary index (`BeginTableImport`,
//   `AddNewTableDefinition` per table, `EndTableImport`) into an open
//   dictionary, beside the store writing tables of the same shape with their
//   names set directly (no checks, no workspace);
// - the class import: the same import with an external dictionary of the
//   older product connected that describes every imported table (its
//   descriptions, lengths and types are taken over), at the same sizes,
//   beside the store writing tables of that shape with descriptions, names
//   set directly;
// - posting one changed field description of a table of 1,000 fields through
//   the fields' data set, beside storing that table once through the store.
// Prints each figure, its reference and the ratio. Run by hand in a Release
// build; not a test.
#include "BenchmarkDictionary.h"
#include "BenchmarkExternalDictionary.h"
#include "DTavorin.h"
#include "DictModel.h"
#include "FieldDefs.h"
#include "GryGlobal.h"
#include "IndexDefs.h"
#include "PersaPersistence.h"
#include "PzMultiLanguage.h"
#include "PzPersaPresentation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

void RegisterCDSTranslatorClasses();
void RegisterPlatformVclClasses();
void RegisterPzLibVclClasses();
void RegisterSrcExtDictClasses();

namespace {

// A dictionary folder with its settings file and the benchmark's modules
// (and `tables` tables of `fields` fields when asked).
QString makeDictionary(QTemporaryDir& temp, int tables, int fields)
{
    const QString folder = temp.path() + QStringLiteral("/Dict/");
    DictionaryDir = folder;
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("Tavorin.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[GRYPHELX]\r\nNAME=Benchmark\r\n");
    TBenchmarkStore store(folder);
    TBenchmarkDictionaryShape shape;
    shape.Tables = tables;
    shape.FieldsPerTable = fields;
    shape.RelationAndTrigger = false;
    WriteBenchmarkDictionary(store.Connector.get(), shape);
    return folder;
}

std::map<int, double> importSeconds;
std::map<int, double> directSeconds;
std::map<int, double> classImportSeconds;
std::map<int, double> describedDirectSeconds;

// The column and index definitions a database catalog read gives for one
// table of the import: 20 columns, text and integer in turn, and a unique
// index on the first.
void defineTable(const QString& tableName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs)
{
    fieldDefs.Clear();
    indexDefs.Clear();
    for (int f = 0; f < 20; ++f) {
        TFieldDef* def = fieldDefs.AddFieldDef();
        def->SetName(QStringLiteral("FIELD%1").arg(f));
        def->SetDataType(f % 2 ? TFieldType::ftInteger : TFieldType::ftString);
        def->SetSize(f % 2 ? 0 : 40);
    }
    TIndexDef* index = indexDefs.AddIndexDef();
    index->SetName(QStringLiteral("IX_") + tableName);
    index->SetFields(QStringLiteral("FIELD0"));
    index->SetOptions({TIndexOption::ixUnique});
}

void ImportTables(benchmark::State& state)
{
    const int tables = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        const QString folder = makeDictionary(temp, 0, 0);
        TdmTavorin* workspace = CreateDataModule<TdmTavorin>(nullptr);
        workspace->OpenXMLRepository(folder);
        TFieldDefs fieldDefs(nullptr);
        TIndexDefs indexDefs(nullptr);
        int last = workspace->LastTableNumber();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        workspace->BeginTableImport();
        for (int t = 0; t < tables; ++t) {
            const QString tableName = QStringLiteral("TABLE%1").arg(t, 4, 10, QChar(u'0'));
            defineTable(tableName, fieldDefs, indexDefs);
            workspace->AddNewTableDefinition(QStringLiteral("TTable%1").arg(t, 4, 10, QChar(u'0')), tableName,
                                             QStringLiteral("MMODULE%1").arg(t % 10), &fieldDefs, &indexDefs, last,
                                             true, QStringLiteral("TPersaObject"), nullptr);
        }
        workspace->EndTableImport();
        total += timer.nsecsElapsed() / 1e9;
        state.PauseTiming();
        if (workspace->tbTables->RecordCount() != tables)
            state.SkipWithError("not every table was imported");
        workspace->CloseXMLRepository();
        delete workspace;
        state.ResumeTiming();
    }
    importSeconds[tables] = total / double(state.iterations()) / tables;
    state.counters["ms_per_table"] = importSeconds[tables] * 1000;
}

// The store writing tables of the import's shape (20 fields, one index),
// names set directly, with or without descriptions; seconds per table.
void WriteShapedTablesDirectly(benchmark::State& state, bool descriptions, std::map<int, double>& seconds)
{
    const int tables = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        const QString folder = temp.path() + QStringLiteral("/Dict/");
        DictionaryDir = folder;
        TBenchmarkStore store(folder);
        TBenchmarkDictionaryShape shape;
        shape.Tables = tables;
        shape.RelationAndTrigger = false;
        shape.Descriptions = descriptions;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        WriteBenchmarkDictionary(store.Connector.get(), shape);
        total += timer.nsecsElapsed() / 1e9;
    }
    seconds[tables] = total / double(state.iterations()) / tables;
    state.counters["ms_per_table"] = seconds[tables] * 1000;
}

// The reference of the structure import.
void WriteTablesDirectly(benchmark::State& state)
{
    WriteShapedTablesDirectly(state, false, directSeconds);
}

// The columns of one table of the external dictionary as the catalog read
// gives them: its field names, a type per field as the external dictionary
// has it, and its primary key on the first.
void defineExternalTable(TFieldDefs& fieldDefs, TIndexDefs& indexDefs)
{
    static const TFieldType types[] = {TFieldType::ftString, TFieldType::ftInteger, TFieldType::ftBCD,
                                       TFieldType::ftDate, TFieldType::ftSmallint};
    fieldDefs.Clear();
    indexDefs.Clear();
    for (int f = 0; f < ExternalDictionary::Fields; ++f) {
        TFieldDef* def = fieldDefs.AddFieldDef();
        def->SetName(ExternalDictionary::FieldName(f));
        def->SetDataType(types[f % 5]);
        def->SetSize(f % 5 == 0 ? 30 : f % 5 == 2 ? 2 : 0);
        if (f % 5 == 2)
            def->SetPrecision(15);
    }
    TIndexDef* index = indexDefs.AddIndexDef();
    index->SetName(QStringLiteral("PK_KEY"));
    index->SetFields(ExternalDictionary::FieldName(0));
    index->SetOptions({TIndexOption::ixPrimary, TIndexOption::ixUnique});
}

void ClassImportTables(benchmark::State& state)
{
    const int tables = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        const QString folder = makeDictionary(temp, 0, 0);
        ExternalDictionary::TExternalDictionary external(tables);
        external.Open();
        external.Connector->SetConnected(true);
        TdmTavorin* workspace = CreateDataModule<TdmTavorin>(nullptr);
        workspace->OpenXMLRepository(folder);
        TFieldDefs fieldDefs(nullptr);
        TIndexDefs indexDefs(nullptr);
        int last = workspace->LastTableNumber();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        workspace->BeginTableImport();
        for (int t = 0; t < tables; ++t) {
            defineExternalTable(fieldDefs, indexDefs);
            workspace->AddNewTableDefinition(QStringLiteral("TTab%1").arg(t, 4, 10, QChar(u'0')),
                                             ExternalDictionary::TableName(t), QStringLiteral("MMODULE%1").arg(t % 10),
                                             &fieldDefs, &indexDefs, last, true, QStringLiteral("TPersaObject"),
                                             external.Connector.get());
        }
        workspace->EndTableImport();
        total += timer.nsecsElapsed() / 1e9;
        state.PauseTiming();
        if (workspace->tbTables->RecordCount() != tables)
            state.SkipWithError("not every table was imported");
        else {
            TPersaObjectPtr<TDictTable> first(
                TDictTable::GetTableByPhName(workspace->icDictXML, ExternalDictionary::TableName(0)));
            if (!first || first->Description() != QStringLiteral("Tabella ") + ExternalDictionary::TableName(0))
                state.SkipWithError("the external descriptions were not taken over");
        }
        workspace->CloseXMLRepository();
        delete workspace;
        external.Connector.reset();
        state.ResumeTiming();
    }
    classImportSeconds[tables] = total / double(state.iterations()) / tables;
    state.counters["ms_per_table"] = classImportSeconds[tables] * 1000;
}

// The class import's reference: the same tables with descriptions.
void WriteDescribedTablesDirectly(benchmark::State& state)
{
    WriteShapedTablesDirectly(state, true, describedDirectSeconds);
}

double postSeconds = 0;
double storeSeconds = 0;
const int postFields = BenchSize(1000, 50);

// One table of many fields in an otherwise small dictionary.
const QString& wideDictionary()
{
    static QTemporaryDir temp;
    static const QString folder = makeDictionary(temp, 1, postFields);
    return folder;
}

void PostOneDescription(benchmark::State& state)
{
    TdmTavorin* workspace = CreateDataModule<TdmTavorin>(nullptr);
    workspace->OpenXMLRepository(wideDictionary());
    if (!workspace->tbTables->Locate(QStringLiteral("TABLGNAME"), Variant(QStringLiteral("TTable0000")),
                                     {TLocateOption::loCaseInsensitive})) {
        state.SkipWithError("no wide table");
        delete workspace;
        return;
    }
    TDataSet* fields = workspace->tbFields;
    if (!fields->Locate(QStringLiteral("FldLgName"), Variant(QStringLiteral("Field%1").arg(postFields / 2)), {})) {
        state.SkipWithError("no field in the middle");
        delete workspace;
        return;
    }
    qint64 nanoseconds = 0;
    int round = 0;
    for (auto _ : state) {
        fields->Edit();
        fields->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Descrizione %1").arg(++round));
        QElapsedTimer timer;
        timer.start();
        fields->Post();
        nanoseconds += timer.nsecsElapsed();
    }
    postSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    workspace->CloseXMLRepository();
    delete workspace;
}

void StoreTableOnce(benchmark::State& state)
{
    TBenchmarkStore store(wideDictionary());
    DictionaryDir = wideDictionary();
    InitDictionaryLookupTables(store.Connector.get());
    TPersaObjectPtr<TDictTable> table(
        TDictTable::Retrieve(QStringLiteral("TTABLE0000"), false, false, store.Connector.get()));
    if (!table || table->DictFieldCount() != postFields) {
        state.SkipWithError("no wide table");
        return;
    }
    TDictField* field = table->GetDictFields(postFields / 2);
    qint64 nanoseconds = 0;
    int round = 0;
    for (auto _ : state) {
        field->SetDescription(QStringLiteral("Descrizione diretta %1").arg(++round));
        QElapsedTimer timer;
        timer.start();
        table->Store();
        nanoseconds += timer.nsecsElapsed();
    }
    storeSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

// 100, 1,000 and 5,000 tables, one round each.
void TableCounts(benchmark::internal::Benchmark* b)
{
    b->Arg(BenchSize(100, 5))->Arg(BenchSize(1000, 10))->Arg(BenchSize(5000, 20));
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(ImportTables)->Apply(TableCounts);
BENCHMARK(WriteTablesDirectly)->Apply(TableCounts);
BENCHMARK(ClassImportTables)->Apply(TableCounts);
BENCHMARK(WriteDescribedTablesDirectly)->Apply(TableCounts);
BENCHMARK(PostOneDescription)->Unit(benchmark::kMillisecond)->Iterations(BenchSize(20, 2));
BENCHMARK(StoreTableOnce)->Unit(benchmark::kMillisecond)->Iterations(BenchSize(20, 2));

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterCDSTranslatorClasses();
    RegisterPlatformVclClasses();
    RegisterPzLibVclClasses();
    RegisterWorkspaceClasses();
    StartDictionaryBenchmark();
    RegisterSrcExtDictClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto report = [](const char* what, const std::map<int, double>& imports,
                           const std::map<int, double>& references) {
        double lowest = 0, highest = 0;
        for (const auto& [tables, imported] : imports) {
            const auto direct = references.find(tables);
            if (direct == references.end())
                continue;
            std::printf("%s, %5d tables: %.3f ms/table, store direct %.3f ms/table, ratio %.2f\n", what, tables,
                        imported * 1000, direct->second * 1000, imported / direct->second);
            lowest = lowest == 0 ? imported : std::min(lowest, imported);
            highest = std::max(highest, imported);
        }
        if (lowest > 0)
            std::printf("%s, time per table, largest over smallest: %.2f\n", what, highest / lowest);
    };
    report("import", importSeconds, directSeconds);
    report("class import", classImportSeconds, describedDirectSeconds);
    if (storeSeconds > 0)
        std::printf("post of one description, %d fields: %.3f ms, the table stored once %.3f ms, ratio %.2f\n",
                    postFields, postSeconds * 1000, storeSeconds * 1000, postSeconds / storeSeconds);
    std::fflush(stdout);
    StopDictionaryBenchmark();
    return 0;
}
