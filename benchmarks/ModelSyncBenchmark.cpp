// The model synchroniser on a large dictionary: one table of 6,000 columns
// (a model file of about 1 MB) and a module of 200 tables of 15 columns.
// For each: planning and executing the first run on an empty project, the
// save of every new model, and a second run with nothing changed (plan,
// execute, save). Run by hand in a Release build; not a test.
#include "BenchmarkSize.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzPersaXML.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoModelCreator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMap>

#include <sys/stat.h>

// Builds a dictionary in a temporary folder once, then synchronises one of its modules into a
// fresh project folder per benchmark. Planning and execution happen in runPass, and saving is a
// separate SaveAll on the models, so the two are timed apart. The finer figures are counters taken
// with a steady clock beside the library's own timing. File stamps taken before and after the
// second run show how many files it wrote. The benchmark functions reach the dictionary through a
// global pointer that main sets before the run and clears after it.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();
void RegisterZoppoSourceQelClasses();
void RegisterZoppoSourceClasses();

namespace {

// Owns the folder and the connector that reads and writes it. Building one also sets the
// process-wide DictionaryDir, PersaObjectSupport and StorageUpperCase, so it has to exist before
// the benchmarks run.
struct Dictionary
{
    QTemporaryDir Temp;
    std::unique_ptr<TPersaXMLConnector> Connector = std::make_unique<TPersaXMLConnector>();

    Dictionary()
    {
        const QString root = Temp.path() + QStringLiteral("/Dict/");
        QDir().mkpath(root);
        DictionaryDir = root;
        PersaObjectSupport = false;
        StorageUpperCase = true;
        auto* accessor = new TPzXMLFilesAccessor(Connector.get());
        accessor->SetRootFolder(root);
        TPersaConnector* c = Connector.get();
        // Captures the plain connector pointer, so the callback is valid for as long as the
        // connector lives.
        accessor->XMLStorageInfo = [c](const QString& className, const QString& id, QString& storageName) {
            DictXMLStorageInfo(c, className, id, storageName);
        };
        Connector->SetAccessor(accessor);
        InitDictionaryLookupTables(c);
        // MODELSYNC_BENCH_SCALE=n divides the sizes by n for a quick look.
        const int scale = BenchQuick() ? 200 : std::max(1, qEnvironmentVariableIntValue("MODELSYNC_BENCH_SCALE"));
        auto started = std::chrono::steady_clock::now();
        // Scaling uses integer division: a scale of 7 gives 857 columns here and 28 tables in the
        // second module. The quick scale of 200 gives 30 columns and one table. An unset variable
        // reads as 0, which the max turns into 1, the full size.
        addModule(QStringLiteral("MBig"), 1, 6000 / scale);
        addModule(QStringLiteral("MMany"), 200 / scale, 15);
        std::fprintf(stderr, "dictionary built in %.0f ms\n",
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    // Drops the connector while the temporary folder still exists; the folder is removed
    // afterwards with the members.
    ~Dictionary() { Connector.reset(); }

    // Stores the module before the tables, which refer to it by name. Each table is stored once,
    // after its columns have been added and filled in.
    void addModule(const QString& name, int tables, int columns)
    {
        TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(Connector.get()));
        module->SetModName(name);
        module->Store();
        TPersaObjectPtr<TDictFieldType> integer(
            TDictFieldType::Retrieve(QStringLiteral("3"), false, false, Connector.get()));
        for (int t = 0; t < tables; ++t) {
            TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(Connector.get()));
            table->SetTabLgName(QStringLiteral("T%1Table%2").arg(name).arg(t));
            table->SetModuleName(name);
            table->SetDescription(QStringLiteral("Tabella %1").arg(t));
            for (int i = 0; i < columns; ++i) {
                TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(Connector.get()));
                // The table receives the field before the local pointer lets go of it, so there is
                // no moment without a holder. The raw pointer is then used to fill in the column.
                table->_DictFields->Add(field.get());
                TDictField* column = field.release();
                column->SetFldLgName(QStringLiteral("Column%1").arg(i));
                // Every third column, starting with 0, takes the integer type and the others a
                // length of 40. In a table of 15 columns that makes 5 and 10. Even-numbered
                // columns are required, 8 of the 15.
                if (i % 3 == 0)
                    column->SetFldType(integer.get());
                else
                    column->SetFldLen(40);
                column->SetFldEditCap(QStringLiteral("Caption of column %1").arg(i));
                column->SetFldRqd(i % 2 == 0);
            }
            table->Store();
        }
    }
};

// Functions registered with BENCHMARK receive just the state, so the dictionary is passed to them
// here.
Dictionary* TheDictionary = nullptr;

// The two passes differ in two switches: the first may add models but not details, the second
// details but not models. Both update existing models, and the filters and callback let every name
// through.
TModelUpdateOptions options(bool secondPass)
{
    TModelUpdateOptions result;
    result.FOnAllowedModel = [](const QString&, bool& allow) { allow = true; };
    result.FConnector = TheDictionary->Connector.get();
    result.AddModels = !secondPass;
    result.ModelNameFilter = QStringLiteral("*");
    result.UpdateModels = true;
    result.AddDetails = secondPass;
    result.DetailNameFilter = QStringLiteral("*");
    result.AutoClassDefine = true;
    result.PreservePhisicalNames = true;
    return result;
}

// Plans the changes for one module and carries them out on the given models. Nothing is saved
// here; the caller runs SaveAll, which lets it time the save apart.
void runPass(TZModels* models, const QString& moduleId, bool secondPass)
{
    TPersaObjectPtr<TDictModule> module(
        TDictModule::Retrieve(moduleId, false, false, TheDictionary->Connector.get()));
    TModelCreator creator;
    auto list = creator.CreateModelUpdateList(TheDictionary->Connector.get(), models, module.get(),
                                              options(secondPass));
    list->Execute();
}

// Adds up the files directly in the folder. Unlike folderStamps it does not descend into
// subfolders.
qint64 folderSize(const QString& path)
{
    qint64 size = 0;
    for (QDirIterator it(path, QDir::Files); it.hasNext();)
        size += QFileInfo(it.next()).size();
    return size;
}

// Every file of the folder with its modification time and identity.
QMap<QString, QPair<qint64, quint64>> folderStamps(const QString& path)
{
    QMap<QString, QPair<qint64, quint64>> stamps;
    for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        struct stat info;
        // The time is kept in nanoseconds together with the inode number, so a file replaced by
        // another shows up even if both carry the same time. A file whose stat fails is left out.
        if (::stat(QFile::encodeName(file).constData(), &info) == 0)
            stamps.insert(file, {qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                                 quint64(info.st_ino)});
    }
    return stamps;
}

// The files of `after` that are new or written since `before`.
int filesWritten(const QMap<QString, QPair<qint64, quint64>>& before,
                 const QMap<QString, QPair<qint64, quint64>>& after)
{
    int written = 0;
    // A name missing from the earlier map yields a pair of zeros, which differs from a real stamp,
    // so new files count as written. Files that have gone are not counted. If a is rewritten, b is
    // untouched and c is new, the result is 2.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            ++written;
    return written;
}

// The first run on an empty project, then a second run with nothing changed.
void Synchronise(benchmark::State& state, const QString& moduleId)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir web;
        // The home path is set first because the metadata path is asked for right after it.
        TZConfig::SetAppHomePath(web.path());
        QDir().mkpath(TZConfig::GetMetadataPath() + QStringLiteral("Models"));
        TZModels models;
        models.SetPath(TZConfig::GetMetadataPath() + QStringLiteral("Models/"));
        models.Open();
        state.ResumeTiming();

        auto started = std::chrono::steady_clock::now();
        // Stores the time since the previous lap and moves the start forward, so consecutive laps
        // do not overlap. Counters are overwritten rather than summed, which suits the single
        // iteration registered below.
        const auto lap = [&](const char* name) {
            const auto now = std::chrono::steady_clock::now();
            state.counters[name] = std::chrono::duration<double, std::milli>(now - started).count();
            started = now;
        };
        runPass(&models, moduleId, false);
        lap("first_plan_execute_ms");
        models.SaveAll();
        lap("first_save_ms");
        state.PauseTiming();
        // Taken after the first save and with the timer paused, as the baseline for the count of
        // written files.
        const auto modelsBefore = folderStamps(models.Path());
        const auto dictionaryBefore = folderStamps(DictionaryDir);
        state.ResumeTiming();
        // The benchmark's pause does not stop this clock, so it is restarted to keep the scan of
        // the folders out of the next lap.
        started = std::chrono::steady_clock::now();
        // The second run does both passes, models and then details, and one save, all in one
        // figure.
        runPass(&models, moduleId, false);
        runPass(&models, moduleId, true);
        models.SaveAll();
        lap("second_run_ms");
        state.PauseTiming();
        // An unchanged dictionary: the second run writes no file.
        state.counters["second_run_files_written"] =
            filesWritten(modelsBefore, folderStamps(models.Path())) +
            filesWritten(dictionaryBefore, folderStamps(DictionaryDir));
        state.ResumeTiming();

        state.PauseTiming();
        state.counters["bytes"] = double(folderSize(models.Path()));
        models.Close();
        // Drops the configuration instance so that the next benchmark can set up its own home
        // folder.
        TZConfig::DestroyInstance();
        state.ResumeTiming();
    }
}

void BigTable(benchmark::State& state)
{
    Synchronise(state, QStringLiteral("MBig"));
}

void ManyTables(benchmark::State& state)
{
    Synchronise(state, QStringLiteral("MMany"));
}

BENCHMARK(BigTable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ManyTables)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcDictionaryClasses();
    RegisterZoppoSourceQelClasses();
    RegisterZoppoSourceClasses();
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    PersaCreateObjectNotifiers();
    {
        // Lives in an inner block so that its connector is gone before the notifiers are freed and
        // persistence shuts down.
        Dictionary dictionary;
        TheDictionary = &dictionary;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        TheDictionary = nullptr;
    }
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return 0;
}
