// Documentation of a large dictionary: 1,000 tables of 20 fields and two
// indexes each, written through the model and the file store. The help id
// pass, the page building and the saving of the help set are timed apart
// and printed. Run by hand in a Release build; not a test.
#include "BenchmarkDictionary.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzHelpMarkdown.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "TavorinHelpGen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();
void RegisterSrcFrameworkClasses();
void RegisterSrcHelpClasses();

namespace {

using TStore = TBenchmarkStore;

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main()
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcDictionaryClasses();
    RegisterSrcFrameworkClasses();
    RegisterSrcHelpClasses();
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    PersaCreateObjectNotifiers();
    SetCurrentLanguage(TAppLanguage::mlItalian);
    PersaObjectSupport = false;
    {
        QTemporaryDir temp;
        const QString folder = temp.path() + QStringLiteral("/Dict/");
        DictionaryDir = folder;
        {
            TStore store(folder);
            TBenchmarkDictionaryShape shape;
            shape.IndexesPerTable = 2;
            shape.RelationAndTrigger = false;
            shape.Descriptions = true;
            WriteBenchmarkDictionary(store.Connector.get(), shape);
        }
        const auto keepGoing = [](const QString&, int) { return true; };
        // Opened as the workbench opens it: the dictionary objects, lookups
        // among them, are held while the documentation is written.
        TStore store(folder);
        TObjectList objects(false);
        LoadDictionaryObjects(store.Connector.get(), &objects, true);
        QElapsedTimer timer;
        timer.start();
        ReassignHelpIds(store.Connector.get(), keepGoing);
        const double pass = seconds(timer);
        TMDHelpStructure help;
        timer.restart();
        GenerateSchemaHelp(store.Connector.get(), 1000, QStringLiteral("Schema"), &help, keepGoing);
        const double generate = seconds(timer);
        const QString out = temp.path() + QStringLiteral("/Help/");
        QDir().mkpath(out);
        timer.restart();
        help.SaveToFile(out + QStringLiteral("help.md"), out + QStringLiteral("index.md"));
        const double save = seconds(timer);
        std::printf("help id pass %.3f s; pages (schema help less its pass) %.3f s; saving %.3f s; %d files\n",
                    pass, generate - pass, save, int(QDir(out).entryList(QDir::Files).size()));
        std::fflush(stdout);
        ClearDictionaryObjects(&objects);
    }
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return 0;
}
