// An external dictionary of 1,000 tables with 20 fields each, written the
// way the older product writes it: every table retrieved once and read as
// the class import reads it (descriptions, then each field by name with its
// descriptions, length, decimals and type), then one table renamed, which
// runs the dictionary-wide duplicate-name check. Run by hand in a Release
// build; not a test.
#include "BenchmarkSize.h"
#include "BvDictTable.h"
#include "ExtDictRegistration.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterCVFLibClasses();

namespace {

const int Tables = BenchSize(1000, 10);
constexpr int Fields = 20;
const char* const Types[] = {"String", "Integer", "BCD", "Date", "Boolean"};

QString tableName(int t)
{
    return QStringLiteral("TAB%1").arg(t, 4, 10, QChar(u'0'));
}

QString fieldName(int f)
{
    return QStringLiteral("FLD%1").arg(f, 2, 10, QChar(u'0'));
}

void writeFile(const QString& name, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(name));
}

QByteArray reference(const char* attribute, const char* className, const char* id)
{
    return QByteArray("      <") + attribute + ">\r\n        <" + className + ">\r\n          <Id>" + id +
           "</Id>\r\n        </" + className + ">\r\n      </" + attribute + ">\r\n";
}

QByteArray lookup(const char* className, const char* id)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<") + className + ">\r\n  <Id>" + id +
           "</Id>\r\n  <Descriz>" + id + "</Descriz>\r\n</" + className + ">\r\n";
}

QByteArray tableFile(int t)
{
    const QByteArray name = tableName(t).toLatin1();
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictTable>\r\n  <Id>" + name +
                      "</Id>\r\n  <TabLgName>" + name + "</TabLgName>\r\n  <Id_help>" +
                      QByteArray::number(1010000 + 10000 * t) + "</Id_help>\r\n  <TabDesc>Table " + name +
                      "</TabDesc>\r\n  <TabDescITA>Tabella " + name + "</TabDescITA>\r\n  <DictFields>\r\n";
    for (int f = 0; f < Fields; ++f) {
        const char* type = Types[f % 5];
        text += "    <TDictField>\r\n      <FldLgTab>" + name + "</FldLgTab>\r\n      <FldNumFld>" +
                QByteArray::number(f + 1) + "</FldNumFld>\r\n      <FldLgName>" + fieldName(f).toLatin1() +
                "</FldLgName>\r\n";
        text += reference("FldKind", "TDictFieldKind", "Data");
        text += reference("FldType", "TDictFieldType", type);
        text += "      <FldLen>" + QByteArray::number(f % 5 == 0 ? 30 : 0) + "</FldLen>\r\n      <FldDec>" +
                QByteArray::number(f % 5 == 2 ? 2 : 0) + "</FldDec>\r\n      <FldDesc>Field " +
                QByteArray::number(f) + "</FldDesc>\r\n      <FldDescITA>Campo " + QByteArray::number(f) +
                "</FldDescITA>\r\n    </TDictField>\r\n";
    }
    text += "  </DictFields>\r\n  <DictIndexes>\r\n    <TDictIndex>\r\n      <KeyLgName>PK_" + name +
            "</KeyLgName>\r\n      <KeyFlds>FLD00</KeyFlds>\r\n      <KeyPrimary>TRUE</KeyPrimary>\r\n"
            "    </TDictIndex>\r\n  </DictIndexes>\r\n</TDictTable>\r\n";
    return text;
}

struct TExternalDictionary
{
    QTemporaryDir Temp;
    QString Root = Temp.path() + QStringLiteral("/ExtDict/");
    std::unique_ptr<TPersaXMLConnector> Connector;

    TExternalDictionary()
    {
        for (const char* type : Types)
            writeFile(Root + QStringLiteral("DICTFIELDTYPE/TDictFieldType.%1.1.xml").arg(QLatin1String(type)),
                      lookup("TDictFieldType", type));
        writeFile(Root + QStringLiteral("DICTFIELDKIND/TDictFieldKind.Data.1.xml"), lookup("TDictFieldKind", "Data"));
        for (int t = 0; t < Tables; ++t)
            writeFile(Root + QStringLiteral("TABLES/TDictTable.%1.1.xml").arg(tableName(t)), tableFile(t));
    }
    void Open()
    {
        Connector = std::make_unique<TPersaXMLConnector>();
        auto* accessor = new TPzXMLFilesAccessor(Connector.get());
        accessor->SetClassNamePrefix(QStringLiteral("TDict"));
        accessor->SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
        accessor->SetRootFolder(Root);
        Connector->SetAccessor(accessor);
    }
};

void ReadEveryTableAsTheClassImport(benchmark::State& state)
{
    TExternalDictionary dictionary;
    for (auto _ : state) {
        dictionary.Open();
        long long checksum = 0;
        for (int t = 0; t < Tables; ++t) {
            TPersaObjectPtr<TBvDictTable> table(
                TBvDictTable::Retrieve(tableName(t), false, false, dictionary.Connector.get()));
            if (!table)
                state.SkipWithError("table missing");
            checksum += (table->TabDescITA().isEmpty() ? table->TabDesc() : table->TabDescITA()).size();
            for (int f = 0; f < Fields; ++f) {
                const TBvDictField* field = table->GetFieldByName(fieldName(f));
                checksum += field->FldDescITA().size() + field->FldDesc().size() + field->FldLen() + field->FldDec() +
                            field->FieldType();
            }
        }
        benchmark::DoNotOptimize(checksum);
        state.PauseTiming();
        dictionary.Connector.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Tables);
}

void RenameWithTheDuplicateNameCheck(benchmark::State& state)
{
    TExternalDictionary dictionary;
    dictionary.Open();
    int round = 0;
    for (auto _ : state) {
        TPersaObjectPtr<TBvDictTable> table(
            TBvDictTable::Retrieve(tableName(0), false, false, dictionary.Connector.get()));
        table->SetTabLgName(QStringLiteral("RENAMED%1").arg(++round));
    }
    dictionary.Connector.reset();
}

BENCHMARK(ReadEveryTableAsTheClassImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RenameWithTheDuplicateNameCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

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
