// Opening a large dictionary: 1,000 tables of 20 fields each (with an
// index, a relation and a trigger inside each table's file) in 10 modules,
// written through the model and the file store. Opening (connect, load the
// dictionary objects, seed the lookups) is compared with a plain read of
// the same files; the ratio of the two is printed at the end. Run by hand in
// a Release build; not a test.
#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();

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

double openSeconds = 0;
double readSeconds = 0;
double parseSeconds = 0;

void OpenDictionary(benchmark::State& state)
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
    openSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

void ReadEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    int files = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        files = 0;
        qint64 bytes = 0;
        QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
            ++files;
        }
        benchmark::DoNotOptimize(bytes);
        nanoseconds += timer.nsecsElapsed();
    }
    state.counters["files"] = files;
    readSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

// For scale: every file read and tokenised by a plain XML reader, with no
// objects made.
void ParseEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 tokens = 0;
        bytes = 0;
        QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = file.readAll();
            bytes += data.size();
            QXmlStreamReader reader(data);
            while (!reader.atEnd()) {
                reader.readNext();
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
        nanoseconds += timer.nsecsElapsed();
    }
    state.counters["bytes"] = double(bytes);
    parseSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

BENCHMARK(OpenDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParseEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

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
        std::printf("open %.3f s, plain read %.3f s, ratio %.2f\n", openSeconds, readSeconds,
                    openSeconds / readSeconds);
    if (parseSeconds > 0)
        std::printf("plain XML tokenising %.3f s, ratio %.2f\n", parseSeconds, openSeconds / parseSeconds);
    std::fflush(stdout);
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return 0;
}
