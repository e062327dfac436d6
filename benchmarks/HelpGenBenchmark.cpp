// Documentation of a large dictionary: 1,000 tables of 20 fields and two
// indexes each, written through the model and the file store. The help id
// pass, the page building and the saving of the help set are timed apart
// and printed. Run by hand in a Release build; not a test.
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

void writeDictionary(TPersaConnector* c)
{
    InitDictionaryLookupTables(c);
    for (int m = 0; m < Modules; ++m) {
        TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(c));
        module->SetModName(QStringLiteral("MMODULE%1").arg(m));
        module->Store();
    }
    TPersaObjectPtr<TDictFieldType> integer(TDictFieldType::Retrieve(QStringLiteral("3"), false, false, c));
    for (int t = 0; t < Tables; ++t) {
        // Names set directly: the writers' dictionary-wide checks would make
        // the writing, which is not measured, quadratic.
        const QString name = QStringLiteral("TTable%1").arg(t, 4, 10, QChar(u'0'));
        const QString phName = name.mid(1).toUpper();
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(c));
        table->_TabLgName->SetValue(name);
        table->_TabPhName->SetValue(phName);
        table->SetId(name);
        table->SetDescription(QStringLiteral("Tabella %1").arg(t));
        table->SetDescription2(QStringLiteral("Table %1").arg(t));
        table->SetModuleName(QStringLiteral("MMODULE%1").arg(t % Modules));
        table->SetId_help(t + 1);
        for (int f = 0; f < FieldsPerTable; ++f) {
            TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(c));
            table->_DictFields->Add(field.get());
            TDictField* own = field.release();
            own->SetFldLgName(QStringLiteral("Field%1").arg(f));
            own->SetDescription(QStringLiteral("Campo %1 | descrizione").arg(f));
            if (f % 2)
                own->SetFldType(integer.get());
            else
                own->SetFldLen(40);
        }
        for (int i = 0; i < 2; ++i) {
            TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(c));
            table->_DictIndexes->Add(index.get());
            TDictIndex* own = index.release();
            own->_KeyLgName->SetValue(QStringLiteral("IX%1_").arg(i) + phName);
            own->SetKeyFlds(QStringLiteral("FIELD%1").arg(i));
        }
        table->CalcIdHelp();
        table->Store();
    }
}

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
            writeDictionary(store.Connector.get());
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
