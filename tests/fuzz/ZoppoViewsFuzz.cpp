// A view file of arbitrary text in a views folder over known models. Opening
// the catalog either fails with the reader's error (and leaves it closed) or
// loads it; every view, table and field property then raises nothing but the
// framework's and the platform's conversion errors, and never runs without
// end (the model fallback guards itself); names found lead back to fields of
// the same names (by name and by aliased name), and a detail table's index to
// the same table.
#include "QelRegistration.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoMetadataViews.h"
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

// Each pair is a model name, which becomes the file name, and its YAML text. Together they offer a
// view many shapes to build on: a plain key (Customer), a two-part key and a reference with two
// fields to match (Region), physical names that differ from the model's, and a chain of details
// from Order through OrderLine to LineNote. The reference in LineNote has two fields because the
// key of OrderLine is itself a reference plus a line number.
const char* const models[][2] = {
    {"Customer", "PhysicalName: CUSTOMERS\nDefaultFilter: ACTIVE = 1\nFields:\n"
                 "  CustomerId: Integer not null primary key\n  Name: String(50) not null\n"
                 "    DisplayLabel: _(Full name)\n  Code: String(10)\n"},
    {"Region", "Fields:\n  Country: String(2) not null primary key\n  Code: String(5) not null primary key\n"
               "  Name: String(40)\n"},
    {"Order", "PhysicalName: ORDERS\nFields:\n  OrderId: Integer not null primary key\n"
              "  Customer: Reference(Customer) not null\n    PhysicalName: CUSTOMER_FK\n    Fields:\n"
              "      CustomerRef:\n    AutoAddFields:\n      Name: CustomerName\n"
              "  Region: Reference(Region)\n    Fields:\n      RegionCountry:\n      RegionCode:\n"
              "        DefaultValue: 7\n  StartDate: Date\n  Note: String(200)\n    Rules:\n      Audit:\n"
              "DetailReferences:\n  Lines: OrderLine\nRules:\n  Audit:\n"},
    {"OrderLine", "Fields:\n  ParentOrder: Reference(Order) not null primary key\n    PhysicalName: ORDER_FK\n"
                  "    Fields:\n      OrderId:\n  LineNo: Integer not null primary key\n  Article: String(20)\n"
                  "DetailReferences:\n  Notes: LineNote\n"},
    {"LineNote", "Fields:\n  Line: Reference(OrderLine) not null primary key\n    Fields:\n      NoteOrderId:\n"
                 "      NoteLineNo:\n  NoteNo: Integer not null primary key\n  Text: Memo\n"},
    // A model that refers to itself.
    {"Loop", "Fields:\n  Parent: Reference(Loop) primary key\n    Fields:\n      ParentId:\n"
             "DetailReferences:\n  Children: Loop\n"},
};

// Holds what every input shares: the application object, the temporary folder and the model files.
// The argument members stand before app because QCoreApplication refers to them for as long as it
// lives.
struct Environment
{
    int argc = 1;
    char arg0[16] = "zoppo_fuzz";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir dir;
    QString viewsPath;
    QString modelsPath;

    Environment()
    {
        app = std::make_unique<QCoreApplication>(argc, argv);
        // Both metadata paths below are derived from this setting, so it must come first;
        // otherwise the files would land outside the temporary folder.
        TZConfig::SetAppHomePath(dir.path());
        RegisterZoppoSourceQelClasses();
        RegisterZoppoSourceClasses();
        modelsPath = TZConfig::GetMetadataPath() + QStringLiteral("Models/");
        viewsPath = TZConfig::GetMetadataPath() + QStringLiteral("Views/");
        QDir().mkpath(modelsPath);
        // Creates Views along with Layouts, since mkpath makes missing parents. The input file is
        // later written straight into Views.
        QDir().mkpath(viewsPath + QStringLiteral("Layouts"));
        // Writes all models before any catalog is opened. A failure aborts, because views checked
        // against half a set of models would give misleading results.
        for (const auto& model : models) {
            QFile file(modelsPath + QLatin1String(model[0]) + QStringLiteral(".yaml"));
            if (!file.open(QIODevice::WriteOnly) || file.write(model[1]) < 0)
                abort();
        }
    }
};

// The first call builds the environment and later calls return the same one. The models stay as
// written; just the view file changes from input to input.
Environment& environment()
{
    static Environment env;
    return env;
}

// Runs one read and swallows the three exception types that bad metadata may cause. Anything else
// escapes to the fuzzer, and an abort inside the lambda is no exception, so the checks placed in
// probes still stop the run.
template <class F>
void probe(F&& read)
{
    try {
        read();
    } catch (const EQelError&) {
    } catch (const EConvertError&) {
    } catch (const EVariantError&) {
    }
}

// Expects a field that belongs to the given table, because the first two probes look it up there
// again. The rest calls the getters one by one and ignores their results.
void readField(TZViewTable* table, TZViewField* field)
{
    // Names are compared and not pointers, without regard to case. With two fields called Code,
    // the lookup for the second may return the first, and that is still right.
    probe([&] {
        // A file may repeat a name: the first field of that name answers.
        if (table->FieldByName(field->Name())->Name().compare(field->Name(), Qt::CaseInsensitive) != 0)
            abort();
    });
    // The same round trip by aliased name. The name is read once and used for both the lookup and
    // the comparison; if reading it raises an accepted error, the lookup is skipped.
    probe([&] {
        const QString aliased = field->AliasedName();
        if (table->FieldByAliasedName(aliased)->AliasedName().compare(aliased, Qt::CaseInsensitive) != 0)
            abort();
    });
    probe([&] { (void)field->ModelName(); });
    probe([&] { (void)field->ModelField(); });
    probe([&] { (void)field->HasModelField(); });
    probe([&] { (void)field->FieldName(); });
    probe([&] { (void)field->ReferenceName(); });
    probe([&] { (void)field->ReferenceField(); });
    probe([&] { (void)field->IsReference(); });
    probe([&] { (void)field->IsDetailReference(); });
    probe([&] { (void)field->IsKey(); });
    probe([&] { (void)field->DBName(); });
    probe([&] { (void)field->AliasedDBName(); });
    probe([&] { (void)field->QualifiedDBName(); });
    probe([&] { (void)field->QualifiedAliasedDBName(); });
    probe([&] { (void)field->DBNameOrExpression(); });
    probe([&] { (void)field->QualifiedDBNameOrExpression(); });
    probe([&] { (void)field->QualifiedAliasedDBNameOrExpression(); });
    probe([&] { (void)field->FieldNamesForUpdate(); });
    probe([&] { (void)field->GetURLFieldName(); });
    probe([&] { (void)field->DataType(); });
    probe([&] { (void)field->ActualDataType(); });
    probe([&] { (void)field->FieldType(); });
    probe([&] { (void)field->IsBlob(); });
    probe([&] { (void)field->DisplayLabel(); });
    probe([&] { (void)field->DisplayLabel_Form(); });
    probe([&] { (void)field->DisplayLabel_Grid(); });
    probe([&] { (void)field->Hint(); });
    probe([&] { (void)field->DisplayTemplate(); });
    probe([&] { (void)field->DisplayFormat(); });
    probe([&] { (void)field->DisplayWidth(); });
    probe([&] { (void)field->DecimalPrecision(); });
    probe([&] { (void)field->Size(); });
    probe([&] { (void)field->DefaultFilter(); });
    probe([&] { (void)field->DefaultFilterConnector(); });
    probe([&] { (void)field->LookupFilter(); });
    probe([&] { (void)field->FileNameField(); });
    probe([&] { (void)field->AllowedValues(); });
    probe([&] { (void)field->GetColorsAsPairs(); });
    probe([&] { (void)field->BlankValue(); });
    probe([&] { (void)field->AutoCompleteMinChars(); });
    probe([&] { (void)field->EmptyAsNull(); });
    probe([&] { (void)field->IsRequired(); });
    probe([&] { (void)field->CanInsert(); });
    probe([&] { (void)field->CanUpdate(); });
    probe([&] { (void)field->CanEditField(true); });
    probe([&] { (void)field->IsVisible(); });
    probe([&] { (void)field->IsPassword(); });
    probe([&] { (void)field->IsPicture(); });
    probe([&] { (void)field->Expression(); });
    probe([&] { (void)field->DefaultValue(); });
    // The node that receives the defaults is local to the lambda, so it is destroyed even when the
    // call raises halfway.
    probe([&] {
        TQelNode values;
        field->AppendDefaultValues(&values);
    });
    probe([&] { (void)field->GetFilterByFields(); });
    // Derived fields and the reference store are asked for only on reference fields. The question
    // itself stays inside the probe, as it can raise on a broken model name.
    probe([&] {
        if (field->IsReference()) {
            (void)field->GetDerivedFields();
            // The caller owns the returned store, and the smart pointer frees it at the end of the
            // probe.
            std::unique_ptr<TZStore> store(field->CreateReferenceStore());
        }
    });
    probe([&] { (void)field->DerivedFieldsExist(); });
    probe([&] { (void)field->BuildSortClause(false); });
    probe([&] { (void)field->HasRules(); });
    probe([&] { (void)field->GetResourceURI(); });
    probe([&] { (void)table->IsFieldVisible(field); });
    probe([&] { (void)table->FindParentField(field->Name()); });
}

// Reads a table's own properties, then its fields, then its detail tables, calling itself for each
// of those one level deeper.
void readTable(TZViewTable* table, int depth)
{
    probe([&] { (void)table->View(); });
    probe([&] { (void)table->ModelName(); });
    probe([&] { (void)table->Model(); });
    // The link to the master's model is asked for only on a detail table; the main table has no
    // master to look in.
    probe([&] {
        if (table->IsDetail())
            (void)table->ModelDetailReference();
    });
    probe([&] { (void)table->DisplayLabel(); });
    probe([&] { (void)table->PluralDisplayLabel(); });
    probe([&] { (void)table->ImageName(); });
    probe([&] { (void)table->IsLarge(); });
    probe([&] { (void)table->IsReadOnly(); });
    probe([&] { (void)table->DefaultFilter(); });
    probe([&] { (void)table->DefaultSorting(); });
    probe([&] { (void)table->DatabaseName(); });
    probe([&] { (void)table->GetNamePath(); });
    probe([&] { (void)table->FindLayout(QStringLiteral("Form")); });
    probe([&] { (void)table->GetResourceURI(); });
    probe([&] { (void)table->IsAccessGranted(QStringLiteral("READ")); });
    probe([&] { (void)table->GetFieldNames(); });
    probe([&] { (void)table->GetKeyFieldAliasedNames(); });
    probe([&] { (void)table->GetFilterByFields(); });
    // Both this call and CreateStore hand over a new object, so each result goes into a smart
    // pointer.
    probe([&] { std::unique_ptr<TQelNode> values(table->GetDefaultValues(false)); });
    probe([&] { std::unique_ptr<TZViewTableStore> store(table->CreateStore()); });
    // Stays 0 if FieldCount raises, for example over a model that does not exist. The fields are
    // then skipped, but the detail tables below are still visited.
    int count = 0;
    probe([&] { count = table->FieldCount(); });
    for (int i = 0; i < count; ++i)
        readField(table, table->Fields(i));
    // Tables at depths 0 to 6 are read, and the last of these does not go on to its details. This
    // bounds the walk for deeply nested files.
    if (depth >= 6)
        return;
    const int details = table->DetailTableCount();
    for (int i = 0; i < details; ++i) {
        TZViewTable* detail = table->DetailTables(i);
        // Going from index to table and back must give the same index, and the detail must point
        // to the very table it was reached from. These calls are outside any probe, so an
        // exception here is a finding too.
        if (table->GetDetailTableIndex(detail) != i || detail->MasterTable() != table)
            abort();
        readTable(detail, depth + 1);
    }
}

// Walks the nodes of a tree view. The view is handed down unchanged, as each node needs it for its
// access URI, while nodes moves to the entry itself, which is a node container as well. Entries at
// depths 0 to 6 are visited.
void readTree(TZViews* views, IZTreeViewNodes* nodes, TZView* view, int depth)
{
    const int count = nodes->TreeViewNodeCount();
    for (int i = 0; i < count; ++i) {
        TZTreeViewNode* entry = nodes->TreeViewNodes(i);
        // The index is within the count just read, so a null entry means that the two calls
        // disagree.
        if (!entry)
            abort();
        probe([&] { (void)entry->FindView(views); });
        probe([&] { (void)entry->GetACURI(view); });
        if (depth < 6)
            readTree(views, entry, view, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Environment& env = environment();
    QFile file(env.viewsPath + QStringLiteral("Fuzz.yaml"));
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(data), qint64(size)) < 0)
        abort();
    // The file object lives until the end of the function, so it must be closed by hand; otherwise
    // buffered text might not be on disk when the catalog opens it.
    file.close();

    // The models are fixed and known to load, so they are opened without a try block. They are
    // declared before the views, which hold a pointer to them, and are therefore destroyed after
    // them.
    TZModels models;
    models.SetPath(env.modelsPath);
    models.Open();
    TZViews views(&models);
    views.SetPath(env.viewsPath);
    // Any framework exception may refuse the view file, but a catalog that counts as open after a
    // failed Open is a finding.
    try {
        views.Open();
    } catch (const Exception&) {
        if (views.IsOpen())
            abort();
        return 0; // the reader's error, naming the file
    }
    // Once Open has succeeded, the view must be found under its file name without the extension,
    // whatever the text says.
    TZView* view = views.FindView(QStringLiteral("Fuzz"));
    if (!view)
        abort();
    probe([&] { (void)view->DisplayLabel(); });
    probe([&] { (void)view->ImageName(); });
    probe([&] { (void)view->ControllerType(); });
    probe([&] { (void)view->GetResourceURI(); });
    // Data views lead to the table walk and tree views to the node walk. A view of another kind
    // has had its general properties read above and needs nothing more.
    if (auto* dataView = AsDataView(view)) {
        probe([&] { (void)dataView->DatabaseName(); });
        readTable(dataView->MainTable(), 0);
    }
    if (auto* tree = dynamic_cast<TZTreeView*>(view))
        readTree(&views, tree, view, 0);
    return 0;
}
