// A model file of arbitrary text in a models folder beside a known model.
// Opening the catalog either fails with the reader's error (and leaves the
// catalog closed) or loads it; saving right away writes nothing; every model
// and field property then raises nothing but the framework's and the
// platform's conversion errors; a save and a reload give a file that a
// further run leaves byte for byte as it is.
#include "QelRegistration.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoRegistration.h"

#include "Exceptions.h"
#include "Variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// QCoreApplication keeps references to argc and argv, so they are members declared before app and
// outlive it. The folder lives as long as this object and holds the models for every input.
struct Environment
{
    int argc = 1;
    char arg0[16] = "zoppo_fuzz";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir dir;
    QString modelsPath;

    Environment()
    {
        app = std::make_unique<QCoreApplication>(argc, argv);
        // The home path must be set before GetMetadataPath is asked below, so that the models
        // folder ends up inside the temporary one.
        TZConfig::SetAppHomePath(dir.path());
        RegisterZoppoSourceQelClasses();
        RegisterZoppoSourceClasses();
        modelsPath = TZConfig::GetMetadataPath() + QStringLiteral("Models/");
        QDir().mkpath(modelsPath);
        // Gives the input a model it can refer to, with a key and a text field; readModel also
        // looks it up by name.
        QFile customer(modelsPath + QStringLiteral("Customer.yaml"));
        if (customer.open(QIODevice::WriteOnly))
            customer.write("Fields:\r\n  Id: Integer not null primary key\r\n  Name: String(40)\r\n");
    }
};

// Built on the first call and kept for the whole process. Between inputs only Fuzz.yaml is
// rewritten by this harness.
Environment& environment()
{
    static Environment env;
    return env;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so a short input leaves no tail of a longer one before it. The file is
// closed on return, and the catalog can read the full text straight away. A partial write counts
// as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs one read; the framework's errors and conversion errors are the
// answers bad input may give, anything else escapes and is a finding.
template <class F>
void probe(F&& read)
{
    // Each getter gets its own call of this function, so one that raises does not keep the
    // following ones from being run.
    try {
        read();
    } catch (const EQelError&) {
    } catch (const EConvertError&) {
    } catch (const EVariantError&) {
    }
}

// Results are thrown away: the point is that each getter returns or raises one of the accepted
// errors, whatever the file says about the field.
void readField(TZModelField* field, int depth)
{
    probe([&] { (void)field->DataType(); });
    probe([&] { (void)field->GetActualDataType(); });
    probe([&] { (void)field->Size(); });
    probe([&] { (void)field->DecimalPrecision(); });
    probe([&] { (void)field->IsRequired(); });
    probe([&] { (void)field->IsKey(); });
    probe([&] { (void)field->ReferencedModelName(); });
    probe([&] { (void)field->IsReference(); });
    probe([&] { (void)field->ReferencedModel(); });
    probe([&] { (void)field->ReferenceFieldNames(); });
    probe([&] { (void)field->GetReferenceFields(); });
    probe([&] { (void)field->PhysicalName(); });
    probe([&] { (void)field->DBColumnName(); });
    probe([&] { (void)field->QualifiedDBColumnNameOrExpression(); });
    probe([&] { (void)field->AliasedDBColumnNameOrExpression(); });
    probe([&] { (void)field->FieldNameOrExpression(); });
    probe([&] { (void)field->EditFormat(); });
    probe([&] { (void)field->DisplayTemplate(); });
    probe([&] { (void)field->DefaultFilter(); });
    probe([&] { (void)field->LookupFilter(); });
    probe([&] { (void)field->FileNameField(); });
    probe([&] { (void)field->DisplayFormat(); });
    probe([&] { (void)field->DefaultFilterConnector(); });
    probe([&] { (void)field->IsVisible(); });
    probe([&] { (void)field->IsReadOnly(); });
    probe([&] { (void)field->IsGenerated(); });
    probe([&] { (void)field->BlankValue(); });
    probe([&] { (void)field->AutoCompleteMinChars(); });
    probe([&] { (void)field->CanInsert(); });
    probe([&] { (void)field->CanUpdate(); });
    probe([&] { (void)field->EmptyAsNull(); });
    probe([&] { (void)field->AllowedValues(); });
    probe([&] { (void)field->DisplayLabel(); });
    probe([&] { (void)field->DisplayLabel_Form(); });
    probe([&] { (void)field->DisplayLabel_Grid(); });
    probe([&] { (void)field->Hint(); });
    probe([&] { (void)field->DisplayWidth(); });
    probe([&] { (void)field->DefaultValue(); });
    probe([&] { (void)field->GetResourceURI(); });
    probe([&] { (void)field->GetFilterByFields(); });
    probe([&] { (void)field->GetDBColumnNames(); });
    // Stops endless descent through nested fields: readModel starts at depth 0, so depths 0 to 8
    // are read. FieldCount and GetField stand outside any probe, so even a conversion error from
    // them is a finding.
    if (depth < 8)
        for (int i = 0; i < field->FieldCount(); ++i)
            readField(field->GetField(i), depth + 1);
}

void readModel(TZModel* model)
{
    probe([&] { (void)model->DBTableName(); });
    probe([&] { (void)model->DisplayLabel(); });
    probe([&] { (void)model->PluralDisplayLabel(); });
    probe([&] { (void)model->PluralModelName(); });
    probe([&] { (void)model->ImageName(); });
    probe([&] { (void)model->IsLarge(); });
    probe([&] { (void)model->IsReadOnly(); });
    probe([&] { (void)model->DefaultFilter(); });
    probe([&] { (void)model->DefaultSorting(); });
    probe([&] { (void)model->DatabaseName(); });
    probe([&] { (void)model->GetACURI(); });
    // Sorting for lookups is asked for only when the model has a caption field. The search itself
    // is inside the probe, as it may raise too.
    probe([&] {
        if (model->FindCaptionField())
            (void)model->LookupSorting();
    });
    // If the count raises, the whole loop is skipped; if one key field raises, the remaining keys
    // are not visited.
    probe([&] {
        const int keys = model->KeyFieldCount();
        for (int i = 0; i < keys; ++i)
            (void)model->GetKeyField(i)->GetActualDataType();
    });
    probe([&] { (void)model->GetKeyDBColumnNames(true, true); });
    // Customer serves as the other end of both searches, whether or not the input refers to it, so
    // the case with no match is run as well.
    probe([&] {
        TZModel* customer = model->Catalog()->FindModel(QStringLiteral("Customer"));
        (void)model->FindReferenceField(customer);
        (void)model->FindDetailReferenceByModel(customer);
    });
    for (int i = 0; i < model->FieldCount(); ++i)
        readField(model->GetField(i), 0);
    // An exception from the callback passes through the enumeration and is caught here, so the
    // walk ends at the first field whose column name cannot be worked out.
    probe([&] { model->EnumPhysicalFields([](TZModelField* f) { (void)f->DBColumnName(); }); });
    for (int i = 0; i < model->DetailReferenceCount(); ++i) {
        TZModelDetailReference* reference = model->GetDetailReference(i);
        probe([&] { (void)reference->DetailModel(); });
        probe([&] { (void)reference->ReferenceField(); });
        probe([&] { (void)reference->DisplayLabel(); });
        probe([&] { (void)reference->DBForeignKeyName(); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Environment& env = environment();
    const QString fileName = env.modelsPath + QStringLiteral("Fuzz.yaml");
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!writeFile(fileName, input))
        abort();

    // Declared outside the block so that it survives the first catalog, which is gone before the
    // second one opens the same folder.
    QByteArray saved;
    {
        TZModels models;
        models.SetPath(env.modelsPath);
        // Wider than the errors probe accepts: any framework exception may refuse the file here,
        // but the catalog must then report itself closed.
        try {
            models.Open();
        } catch (const Exception&) {
            if (models.IsOpen())
                abort();
            return 0; // the reader's error, naming the file
        }
        // Has to come before readModel, since the check concerns a catalog that nothing has
        // touched since Open. The file must still equal the input byte for byte, odd spacing and
        // line ends included.
        models.SaveAll();
        if (readFile(fileName) != input)
            abort();
        TZModel* model = models.FindModel(QStringLiteral("Fuzz"));
        if (!model)
            abort();
        readModel(model);
        // Saves again now that every property has been read. The result may differ from the input;
        // only EQelError is accepted as a reason for not writing.
        try {
            models.SaveAll();
        } catch (const EQelError&) {
            return 0; // a tree the writer cannot write keeps its old file
        }
        saved = readFile(fileName);
    }
    // No try block here: a file that the first catalog wrote must open again, so a reader's error
    // at this point is a finding.
    TZModels again;
    again.SetPath(env.modelsPath);
    again.Open();
    again.FindModel(QStringLiteral("Fuzz"));
    again.SaveAll();
    // The comparison is with the first saved text and not with the input. Saving may bring a file
    // into the writer's form once, but a second pass must find nothing left to change.
    if (readFile(fileName) != saved)
        abort();
    return 0;
}
