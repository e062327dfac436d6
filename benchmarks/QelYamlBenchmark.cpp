// Reading and writing a model file of about 1 MB with the framework's YAML
// reader and writer, and reading the same file with yaml-cpp for reference.
#include "BenchmarkSize.h"
#include "QelRegistration.h"
#include "QelYAML.h"

#include "FormatSettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include <fstream>
#include <sstream>

// Builds one model text in memory, saves it to a temporary file and times three loops: parsing
// that file into a TQelTree, saving such a tree, and parsing the file with yaml-cpp. The
// benchmarks share one fixture, built at first use, so both readers get identical bytes. main puts
// the invariant format settings and the class registrations in place before it runs the
// benchmarks.
void RegisterPlatformRtlClasses();

namespace {

// A model file in the writer's own form: comments, blank lines, quoted
// values, literal and folded blocks, nesting four levels deep.
QByteArray modelFile()
{
    QString text;
    text += QStringLiteral("# Generated benchmark model\r\n\r\nModelName: Benchmark\r\nDataView: Benchmark\r\n");
    text += QStringLiteral("Fields:\r\n");
    int i = 0;
    // The length is tested before each field block, so the text ends on a complete field and
    // passes the target by less than one block. The text is plain ASCII, so its QString length
    // equals its UTF-8 byte count.
    while (text.size() < BenchSize(1024 * 1024, 16 * 1024)) {
        text += QStringLiteral("  # field %1\r\n").arg(i);
        text += QStringLiteral("  Field%1:\r\n").arg(i);
        text += QStringLiteral("    DataType: String\r\n");
        text += QStringLiteral("    Size: %1\r\n").arg(i % 200);
        text += QStringLiteral("    IsRequired: %1\r\n").arg(i % 2 ? QStringLiteral("True") : QStringLiteral("False"));
        // Only %1 is replaced and .25 stays literal: i = 9 gives 9 % 7 = 2, hence 2.25.
        text += QStringLiteral("    Ratio: %1.25\r\n").arg(i % 7);
        text += QStringLiteral("    DisplayLabel: \"Field number %1\"\r\n").arg(i);
        text += QStringLiteral("    Hint: >\r\n      A folded description of the field that is long\r\n"
                               "      enough to be wrapped by the writer.\r\n");
        text += QStringLiteral("    Script: |\r\n      line one\r\n        line two\r\n");
        text += QStringLiteral("    Lookup:\r\n      Model: Other%1\r\n      KeyFields: Id\r\n\r\n").arg(i);
        ++i;
    }
    // The byte order mark goes in front of the encoded bytes, outside the length the loop tested.
    return "\xEF\xBB\xBF" + text.toUtf8();
}

struct Fixture
{
    QTemporaryDir dir;
    QString fileName;
    QByteArray bytes;
    Fixture()
    {
        bytes = modelFile();
        fileName = dir.filePath(QStringLiteral("Benchmark.yaml"));
        // This local QFile is closed, and so flushed, when the constructor ends, before a
        // benchmark opens the file by name.
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void QelRead(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Each iteration starts from a new tree, whose construction and destruction count in the
        // time.
        TQelTree tree;
        TQelYAMLReader().LoadTreeFromFile(&tree, f.fileName);
        benchmark::DoNotOptimize(tree.ChildCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}

void QelWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    TQelTree tree;
    // Loaded once before the loop, which keeps parsing out of the write time.
    TQelYAMLReader().LoadTreeFromFile(&tree, f.fileName);
    const QString out = f.dir.filePath(QStringLiteral("Out.yaml"));
    for (auto _ : state)
        TQelYAMLWriter::SaveTree(&tree, out);
    // The rate is based on the size of the source file, not of Out.yaml.
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}

void YamlCppRead(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string name = f.fileName.toStdString();
    for (auto _ : state) {
        YAML::Node node = YAML::LoadFile(name);
        benchmark::DoNotOptimize(node.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}

BENCHMARK(QelRead)->Unit(benchmark::kMillisecond);
BENCHMARK(QelWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(YamlCppRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScopedFormatSettings settings(TFormatSettings::Invariant());
    RegisterPlatformRtlClasses();
    RegisterZoppoSourceQelClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
