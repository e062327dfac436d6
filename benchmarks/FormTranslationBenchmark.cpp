// Creating and translating a two-level form of 500 components against
// translation files of 2,000 rows per level. Run by hand; figures go to the
// issue's note.

#include "BenchmarkSize.h"
#include "fmTrxBase.h"

#include "StdCtrls.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Compares creating and deleting one form with a translator set up and without. The translated
// case first writes a property definition, creates the form once with the translator's third
// argument true, then pads and translates the two level files before starting the translator again
// with that argument false. The form has two inheritance levels, and each constructor calls
// ReadState with its own level name. The translated benchmark clears the translator at its end,
// which the untranslated one after it relies on.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPzLibClasses();
void RegisterCDSTranslatorClasses();
void RegisterPlatformVclClasses();
void RegisterPzLibVclClasses();

namespace {

class TfmLevelOne : public TfmTrxBase
{
public:
    explicit TfmLevelOne(TComponent* owner) : TfmTrxBase(owner)
    {
        for (int i = 0; i < 250; ++i) {
            auto* label = new TLabel(this);
            label->SetName(QStringLiteral("lbOne%1").arg(i));
            label->SetParent(this);
            label->SetCaption(QStringLiteral("Etichetta %1").arg(i));
        }
        // Called last, when the 250 labels of this level have their names, parent and captions.
        ReadState(QStringLiteral("fmLevelOne"));
    }
};

class TfmLevelTwo : public TfmLevelOne
{
public:
    // The base constructor has finished by now, so the first level's labels exist and its
    // ReadState has run before this level adds its own.
    explicit TfmLevelTwo(TComponent* owner) : TfmLevelOne(owner)
    {
        for (int i = 0; i < 250; ++i) {
            auto* label = new TLabel(this);
            label->SetName(QStringLiteral("lbTwo%1").arg(i));
            label->SetParent(this);
            label->SetCaption(QStringLiteral("Campo %1").arg(i));
        }
        ReadState(QStringLiteral("fmLevelTwo"));
    }
};

void FillLevel(const QString& file, int rows)
{
    TCDSTranslator level;
    level.SetFileName(file);
    level.OpenCDS();
    // Starts at the rows already present, so a file holding 250 rows and asked for 2,000 gains
    // 1,750, named old250 to old1999. A file that already has enough gains none. No label on the
    // form has such a name, so these rows only add bulk.
    for (int i = level.RecordCount(); i < rows; ++i) {
        level.Append();
        level.TypeField()->SetAsString(QStringLiteral("F"));
        level.CompNameField()->SetAsString(QStringLiteral("old%1").arg(i));
        level.PropNameField()->SetAsString(QStringLiteral("Caption"));
        level.OrigValueField()->SetAsString(QStringLiteral("vecchio %1").arg(i));
        level.TrxField()->SetAsString(QStringLiteral("old %1").arg(i));
        level.StatusField()->SetAsString(QStringLiteral("*"));
        level.DeletedField()->SetAsBoolean(false);
        level.Post();
    }
    // Appending leaves the cursor at the end, so the pass over the rows has to go back to the
    // start.
    level.First();
    while (!level.Eof()) {
        // The padding rows already have a translation and are skipped. A row without one gets its
        // original text with a T in front: Etichetta 3 becomes T Etichetta 3.
        if (level.TrxField()->AsString().isEmpty())
            level.SetRecordValues(TAppTrxStatus::tsTradotto, std::nullopt,
                                  QStringLiteral("T ") + level.OrigValueField()->AsString());
        level.Next();
    }
    level.SaveReformatXMLUTF8(true);
}

void BM_CreateAndTranslateTwoLevelForm(benchmark::State& state)
{
    QTemporaryDir repo;
    {
        UpdateMode = true;
        TCDSTrxPropList list;
        list.SetFileName(repo.filePath(QStringLiteral("TrxDefine.xml")));
        list.OpenCDS();
        list.Append();
        // Names the ancestor class; the labels on the form are TLabel, which descends from it.
        list.ComponentClassNameField()->SetAsString(QStringLiteral("TCustomLabel"));
        list.PropertyNameField()->SetAsString(QStringLiteral("Caption"));
        list.FieldTrxKind()->SetAsInteger(0);
        list.Post();
        list.SaveReformatXMLUTF8(true);
    }
    InitTranslator(repo.path(), TAppLanguage::mlEnglish, true, TAppLanguage::mlItalian);
    // One untimed creation before FillLevel opens the file of each level.
    delete NewForm<TfmLevelTwo>(nullptr);
    FillLevel(repo.filePath(QStringLiteral("ENG/Forms/fmLevelOne.xml")), BenchSize(2000, 50));
    FillLevel(repo.filePath(QStringLiteral("ENG/Forms/fmLevelTwo.xml")), BenchSize(2000, 50));
    // Started again after the files were changed, and before the timed loop.
    InitTranslator(repo.path(), TAppLanguage::mlEnglish, false, TAppLanguage::mlItalian);
    for (auto _ : state) {
        TfmLevelTwo* form = NewForm<TfmLevelTwo>(nullptr);
        benchmark::DoNotOptimize(form);
        delete form;
    }
    // Leaves an empty folder and Italian for both languages, so later forms are created without
    // these translations.
    InitTranslator(QString(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
}
BENCHMARK(BM_CreateAndTranslateTwoLevelForm)->Unit(benchmark::kMillisecond);

void BM_CreateTwoLevelFormUntranslated(benchmark::State& state)
{
    for (auto _ : state) {
        TfmLevelTwo* form = NewForm<TfmLevelTwo>(nullptr);
        benchmark::DoNotOptimize(form);
        delete form;
    }
}
BENCHMARK(BM_CreateTwoLevelFormUntranslated)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when neither variable is set. This must come before
    // QApplication is constructed, because that is when Qt loads its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPzLibClasses();
    RegisterCDSTranslatorClasses();
    RegisterPlatformVclClasses();
    RegisterPzLibVclClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
