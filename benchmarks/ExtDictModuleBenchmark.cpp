// An external dictionary of 1,000 tables and 20 modules, each module listing
// 50 of the tables: the InModule answer of every table, which reads all the
// modules once per table, with the modules read each time or held by a
// module list. Run by hand in a Release build; not a test.
#include "BenchmarkSize.h"
#include "BvDictModule.h"
#include "BvDictTable.h"
#include "ExtDictRegistration.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "StringList.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Times one question put to a set of tables that are already loaded. The dictionary is written to
// a temporary folder as XML text, one file per table and one per module, and read back through a
// connector whose accessor is rooted there. Both registered cases run the same function and differ
// in whether a module list is filled before the tables are retrieved. Writing and retrieval stay
// outside the timed loop, and main does its registrations before the run.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterCVFLibClasses();

namespace {

const int Modules = BenchSize(20, 2);
const int TablesPerModule = BenchSize(50, 5);
// Derived from the other two so that the modules share out the tables with no gap or overlap: with
// 20 modules of 50, module 0 lists tables 0 to 49 and module 19 lists 950 to 999. The check after
// the timed loop relies on this.
const int Tables = Modules * TablesPerModule;

QString tableName(int t)
{
    // Pads the number with zeros to four digits, so table 7 is TAB0007. The table files, their Id
    // elements and the module lists all take the name from here and must agree.
    return QStringLiteral("TAB%1").arg(t, 4, 10, QChar(u'0'));
}

void writeFile(const QString& name, const QByteArray& text)
{
    // Opening a file for writing does not create its folder, so the path is made first.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    // A failed open or a short write ends the process, so no timing is taken on a partial
    // dictionary.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(name));
}

QByteArray tableFile(int t)
{
    const QByteArray name = tableName(t).toLatin1();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictTable>\r\n  <Id>" + name + "</Id>\r\n  <TabLgName>" +
           name + "</TabLgName>\r\n  <TabDesc>Table " + name + "</TabDesc>\r\n</TDictTable>\r\n";
}

QByteArray moduleFile(int m)
{
    const QByteArray name = "MOD" + QByteArray::number(m);
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictModule>\r\n  <Id>" + name +
                      "</Id>\r\n  <Name>" + name + "</Name>\r\n  <Tables>\r\n";
    // Half-open range: with 50 tables per module, module 1 lists tables 50 to 99.
    for (int t = m * TablesPerModule; t < (m + 1) * TablesPerModule; ++t)
        text += "    <TDictTable>\r\n      <Id>" + tableName(t).toLatin1() + "</Id>\r\n    </TDictTable>\r\n";
    return text + "  </Tables>\r\n</TDictModule>\r\n";
}

// With `holdModules`, a module list holds every module for the run, as a
// window listing the modules does.
void InModuleOfEveryTable(benchmark::State& state, bool holdModules)
{
    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/ExtDict/");
    for (int t = 0; t < Tables; ++t)
        writeFile(root + QStringLiteral("TABLES/TDictTable.%1.1.xml").arg(tableName(t)), tableFile(t));
    for (int m = 0; m < Modules; ++m)
        writeFile(root + QStringLiteral("MODULES/TDictModule.MOD%1.1.xml").arg(m), moduleFile(m));
    auto connector = std::make_unique<TPersaXMLConnector>();
    auto* accessor = new TPzXMLFilesAccessor(connector.get());
    // The files and their root elements begin with TDict while the classes begin with TBvDict, so
    // the accessor is given both prefixes.
    accessor->SetClassNamePrefix(QStringLiteral("TDict"));
    accessor->SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
    accessor->SetRootFolder(root);
    connector->SetAccessor(accessor);
    TStringList modules;
    // Filled before the tables are retrieved and released after the loop, so the list spans the
    // whole timed part.
    if (holdModules)
        TBvDictModule::AssignModuleList(connector.get(), &modules);
    std::vector<TPersaObjectPtr<TBvDictTable>> tables;
    for (int t = 0; t < Tables; ++t)
        tables.emplace_back(TBvDictTable::Retrieve(tableName(t), false, false, connector.get()));
    for (auto _ : state) {
        int inModule = 0;
        for (const auto& table : tables)
            inModule += table->InModule() ? 1 : 0;
        // Each table is listed in one module, so a lower count means a lookup failed and the
        // timing is reported as an error.
        if (inModule != Tables)
            state.SkipWithError("a table is in no module");
    }
    state.SetItemsProcessed(state.iterations() * Tables);
    // The table references and the module list go before the connector they were loaded through.
    tables.clear();
    ReleaseBvObjectList(&modules);
    connector.reset();
}

BENCHMARK_CAPTURE(InModuleOfEveryTable, ModulesReadEachTime, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(InModuleOfEveryTable, ModulesHeldByAList, true)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcExtDictClasses();
    PersaPersistenceStartup();
    RegisterExtDictPersistentClasses();
    PersaCreateObjectNotifiers();
    SetCurrentLanguage(TAppLanguage::mlItalian);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return 0;
}
