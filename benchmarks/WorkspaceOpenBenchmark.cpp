// Opening a large dictionary through the workspace: the dictionary of the
// dictionary-open benchmark (1,000 tables of 20 fields in 10 modules) opened
// with OpenXMLRepository, which also opens every data set, compared with the
// model's own load and with a plain read of the files. Run by hand in a
// Release build; not a test.
#include "DTavorin.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCDSTranslatorClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();
void RegisterPlatformVclClasses();
void RegisterPzLibVclClasses();

namespace {

constexpr int Tables = 1000;
constexpr int FieldsPerTable = 20;
constexpr int Modules = 10;

struct TStore
{
    std::unique_ptr<TPersaXMLConnector> Connector = std::make_unique<TPersaXMLConnector>();

    explicit TStore(const QString& root)
    {
        auto* accessor = new TPzXMLFilesAccessor(Connector.get());
        accessor->SetRootFolder(root);
        TPersaConnector* c = Connector.get();
        accessor->XMLStorageInfo = [c](const QString& className, const QString& id, QString& storageName) {
            DictXMLStorageInfo(c, className, id, storageName);
        };
        Connector->SetAccessor(accessor);
    }
};

QString moduleName(int i)
{
    return QStringLiteral("MMODULE%1").arg(i);
}

// The dictionary is written once per run. Table and part names are set
// directly: the writers' dictionary-wide name checks would make the writing,
// which is not measured, quadratic.
const QString& dictionaryFolder()
{
    static QTemporaryDir temp;
    static const QString root = [] {
        const QString folder = temp.path() + QStringLiteral("/Dict/");
        DictionaryDir = folder;
        TStore store(folder);
        TPersaConnector* c = store.Connector.get();
        InitDictionaryLookupTables(c);
        QFile ini(folder + QStringLiteral("Tavorin.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[GRYPHELX]\r\nNAME=Benchmark\r\n");
        for (int m = 0; m < Modules; ++m) {
            TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(c));
            module->SetModName(moduleName(m));
            module->Store();
        }
        TPersaObjectPtr<TDictFieldType> integer(TDictFieldType::Retrieve(QStringLiteral("3"), false, false, c));
        TPersaObjectPtr<TDictTriggerType> generic(TDictTriggerType::Retrieve(QStringLiteral("GEN"), false, false, c));
        for (int t = 0; t < Tables; ++t) {
            const QString name = QStringLiteral("TTable%1").arg(t, 4, 10, QChar(u'0'));
            const QString phName = name.mid(1).toUpper();
            TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(c));
            table->_TabLgName->SetValue(name);
            table->_TabPhName->SetValue(phName);
            table->SetId(name);
            table->SetDescription(name.mid(1));
            table->SetModuleName(moduleName(t % Modules));
            table->SetId_help(t + 1);
            for (int f = 0; f < FieldsPerTable; ++f) {
                TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(c));
                table->_DictFields->Add(field.get());
                TDictField* own = field.release();
                own->SetFldLgName(QStringLiteral("Field%1").arg(f));
                if (f % 2)
                    own->SetFldType(integer.get());
                else
                    own->SetFldLen(40);
            }
            TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(c));
            table->_DictIndexes->Add(index.get());
            index.release()->_KeyLgName->SetValue(QStringLiteral("IX_") + phName);
            TPersaObjectPtr<TDictRelation> relation(TPersaObject::Create<TDictRelation>(c));
            table->_DictRelations->Add(relation.get());
            TDictRelation* rel = relation.release();
            rel->_RelName->SetValue(QStringLiteral("REL_") + phName);
            rel->_RelLgTFlds->SetValue(QStringLiteral("FIELD0"));
            TPersaObjectPtr<TDictTrigger> trigger(TPersaObject::Create<TDictTrigger>(c));
            table->_DictTriggers->Add(trigger.get());
            TDictTrigger* trg = trigger.release();
            trg->_TrgName->SetValue(QStringLiteral("TRG_") + phName);
            trg->_TrgAuto->SetValue(generic.get());
            trg->SetTrgIb(QStringLiteral("AS BEGIN END"));
            table->CalcIdHelp();
            table->Store();
        }
        return folder;
    }();
    return root;
}

double workspaceSeconds = 0;
double modelSeconds = 0;
double readSeconds = 0;

void OpenWorkspace(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    TdmTavorin* workspace = CreateDataModule<TdmTavorin>(nullptr);
    qint64 nanoseconds = 0;
    int tables = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        workspace->OpenXMLRepository(root);
        tables = workspace->tbTables->RecordCount();
        workspace->CloseXMLRepository();
        nanoseconds += timer.nsecsElapsed();
    }
    delete workspace;
    state.counters["tables"] = tables;
    workspaceSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

void OpenModel(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TStore store(root);
        TObjectList objects(false);
        LoadDictionaryObjects(store.Connector.get(), &objects, true);
        InitDictionaryLookupTables(store.Connector.get());
        benchmark::DoNotOptimize(objects.Count());
        ClearDictionaryObjects(&objects);
        nanoseconds += timer.nsecsElapsed();
    }
    modelSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

void ReadEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 bytes = 0;
        QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
        nanoseconds += timer.nsecsElapsed();
    }
    readSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

BENCHMARK(OpenWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCDSTranslatorClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcDictionaryClasses();
    RegisterPlatformVclClasses();
    RegisterPzLibVclClasses();
    RegisterWorkspaceClasses();
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    PersaCreateObjectNotifiers();
    SetCurrentLanguage(TAppLanguage::mlItalian);
    PersaObjectSupport = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (readSeconds > 0)
        std::printf("workspace open %.3f s, model load %.3f s, plain read %.3f s, ratios %.2f and %.2f\n",
                    workspaceSeconds, modelSeconds, readSeconds, workspaceSeconds / readSeconds,
                    modelSeconds / readSeconds);
    std::fflush(stdout);
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return 0;
}
