/*
 * Compares dictionary tables with the framework's models and turns the differences into a tree of
 * actions that are planned first and executed later. TModelCreator walks a module's classes,
 * settles on one class for a physical table, and plans either TAddModel or TModifyModel; their
 * constructors compare columns and build the sub-actions for fields, references and details.
 * Planning leaves the models unchanged and stores what is to be written in a metadata tree, which
 * InternalExecute reads later. Execution runs a parent before its sub-actions, so a model exists
 * by the time its fields are added. The actions keep plain pointers to model nodes, so those nodes
 * must not be freed between planning and execution except by the actions themselves.
 */
#include "ZoppoModelCreator.h"

#include "DictModel.h"
#include "GryGlobal.h"
#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "QelTree.h"
#include "PersaConnector.h"
#include "PersaQuery.h"
#include "ZoppoMetadataHelpers.h"
#include "ZoppoMetadataModels.h"

#include "Exceptions.h"
#include "Format.h"
#include "Strings.h"

#include <algorithm>

namespace {

// Node names of the metadata tree that links planning to execution. Several, such as PhysicalName,
// IsReadOnly, IsVisible, DisplayWidth and DefaultValue, are also written to the model itself, so
// changing one of those changes the model's format and not just the internal hand-over.
const QString nFieldName = QStringLiteral("FieldName");
const QString nPhysicalName = QStringLiteral("PhysicalName");
const QString nDataType = QStringLiteral("DataType");
const QString nSize = QStringLiteral("Size");
const QString nScale = QStringLiteral("Scale");
const QString nIsRequired = QStringLiteral("IsRequired");
const QString nIsKey = QStringLiteral("IsKey");
const QString nDisplayWidth = QStringLiteral("DisplayWidth");
const QString nDefaultValue = QStringLiteral("DefaultValue");
const QString nIsReadOnly = QStringLiteral("IsReadOnly");
const QString nIsVisible = QStringLiteral("IsVisible");
const QString nModelName = QStringLiteral("ModelName");
const QString nReferenceName = QStringLiteral("ReferenceName");
const QString nForeignKeyName = QStringLiteral("ForeignKeyName");
const QString nForeignKeyFields = QStringLiteral("ForeignKeyFields");
const QString nDetailReferenceName = QStringLiteral("DetailReferenceName");
const QString nDetailModelName = QStringLiteral("DetailModelName");

// The template is translated before the arguments go in, so the lookup sees the constant text with
// its placeholders. A translation must keep the same placeholders in the same order.
QString translatedFormat(const QString& AFormat, std::initializer_list<QString> AArgs)
{
    std::vector<TVarRec> args;
    for (const QString& arg : AArgs)
        args.emplace_back(arg);
    return Format(TranslateText(AFormat), args);
}

TZFieldSpec fieldSpec(TZModelField* AField)
{
    return ModelFieldSpec(AField);
}

// Decides from the type name in the field's value, so types derived from the reference type count
// too. A type name missing from the registry gives false, while a value that does not read raises
// through ModelFieldSpec.
bool isReferenceField(TZModelField* AField)
{
    const TQelClassRef type = DataTypeRegistry()->FindClass(fieldSpec(AField).TypeName);
    return type && type->InheritsFrom(TZReferenceDataType::ClassInfo());
}

// The primary-key marks: set on the fields named "class" and "id", cleared
// on the others. A field whose mark is already right keeps its text.
void setKeyFields(TZModel* AModel)
{
    // Goes over the model's direct fields and compares the logical name without regard to case.
    // FillPlainFieldMetadata applies the same two names to the physical name instead.
    for (int i = 0; i < AModel->FieldCount(); ++i) {
        TZModelField* field = AModel->GetField(i);
        const bool isKey = SameText(field->FieldName(), QStringLiteral("class")) ||
                           SameText(field->FieldName(), QStringLiteral("id"));
        if (fieldSpec(field).IsKey != isKey)
            SetIsKey(field, isKey);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Options

bool TModelUpdateOptions::IsNewModelAllowed(const QString& AName) const
{
    // Pieces are separated by spaces and empty ones are dropped, so "A  B" with two spaces still
    // gives "A" and "B". One match is enough; the pieces are alternatives, not conditions that
    // must hold together.
    const QStringList pieces = ModelNameFilter.split(u' ', Qt::SkipEmptyParts);
    const bool matches = std::any_of(pieces.begin(), pieces.end(),
                                     [&](const QString& piece) { return MatchesWildcardOrNegated(AName, piece); });
    if (!matches)
        return false;
    // Without a connector the dictionary cannot be asked and the filter alone decides.
    if (!FConnector)
        return true;
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(AName, false, false, FConnector));
    // A name with no table in the dictionary is allowed; the cache and memory marks can refuse
    // only a table that was found.
    return !table || (!table->TabCache() && !table->TabInMem());
}

bool TModelUpdateOptions::IsUpdateModelAllowed(const QString& AName) const
{
    // The answer starts as a refusal, so without a handler no existing model is updated, even when
    // UpdateModels is on.
    bool allow = false;
    if (FOnAllowedModel)
        FOnAllowedModel(AName, allow);
    return allow;
}

bool TModelUpdateOptions::IsDeleteModelAllowed(const QString& AName) const
{
    // Deleting follows the same permission as updating, so one handler governs both.
    return IsUpdateModelAllowed(AName);
}

// PlanDetailReferences passes the physical name of a container column here. As with new models,
// one matching piece is needed and an empty filter matches nothing, which leaves the container
// columns without detail actions.
bool TModelUpdateOptions::IsDetailForeignKey(const QString& AForeignKeyName) const
{
    const QStringList pieces = DetailNameFilter.split(u' ', Qt::SkipEmptyParts);
    const bool matches = std::any_of(pieces.begin(), pieces.end(), [&](const QString& piece) {
        return MatchesWildcardOrNegated(AForeignKeyName, piece);
    });
    if (!matches)
        return false;
    if (!FConnector)
        return true;
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(AForeignKeyName, false, false, FConnector));
    return !table || (!table->TabCache() && !table->TabInMem());
}

// True when the PhysicalName node can be left out because the logical name already says the same
// apart from case: "City" and "CITY" give true, "City" and "TOWN" give false. With
// PreservePhisicalNames set the result is false even for equal names, so callers write the node.
bool TModelUpdateOptions::SamePhisicalName(const QString& AName, const QString& APhisicalName) const
{
    return !PreservePhisicalNames && SameText(AName, APhisicalName);
}

// ---------------------------------------------------------------------------
// List and base action

TModelUpdateList::~TModelUpdateList() = default;

// The list takes ownership and keeps the order of adding, which is also the order of execution.
void TModelUpdateList::Add(std::unique_ptr<TModelUpdateAction> AAction)
{
    Assert(AAction != nullptr, QStringLiteral("TModelUpdateList.Add: Assigned(AAction)"));
    FItems.push_back(std::move(AAction));
}

void TModelUpdateList::Clear()
{
    FItems.clear();
}

void TModelUpdateList::Execute()
{
    // The pointers are copied first, so an action that adds to this list while running does not
    // disturb the loop, and what it adds waits for another Execute. The snapshot owns nothing: an
    // action must not clear the list it runs from.
    std::vector<TModelUpdateAction*> snapshot;
    for (const auto& item : FItems)
        snapshot.push_back(item.get());
    for (TModelUpdateAction* action : snapshot) {
        // Replaces the handler the action had. OnLog is looked up when a line is logged, so a
        // handler set after this point still receives it. The lambda keeps a pointer to the list,
        // which must therefore outlive further logging by the action.
        action->SetOnLog([this](const QString& text) {
            if (OnLog)
                OnLog(text);
        });
        action->Execute();
    }
}

// The collection of models is required, but the model may be null: TAddModel starts without one
// and supplies it through SetModel during execution.
TModelUpdateAction::TModelUpdateAction(TZModels* AModels, TZModel* AModel)
    : FModels(AModels), FModel(AModel), FSubActions(std::make_unique<TModelUpdateList>())
{
    Assert(AModels != nullptr, QStringLiteral("TModelUpdateAction.Create: Assigned(AModels)"));
}

TModelUpdateAction::~TModelUpdateAction() = default;

TQelTree* TModelUpdateAction::Metadata()
{
    // Made on first use, so constructors can fill it and actions that store nothing do not carry a
    // tree. The action keeps ownership of the returned tree.
    if (!FMetadata)
        FMetadata = std::make_unique<TQelTree>();
    return FMetadata.get();
}

// Runs the action's own work and then its sub-actions in the order they were added. An inactive
// action skips its whole branch, not just its own step. An exception stops the remaining steps,
// and what earlier steps have changed stays changed as far as this method is concerned.
void TModelUpdateAction::Execute()
{
    if (!FIsActive) {
        Log(TranslateText(QStringLiteral("Skipping action")));
        return;
    }
    InternalExecute();
    // The count is read again on each pass, so a sub-action added by InternalExecute or by an
    // earlier sub-action is run as well.
    for (int i = 0; i < FSubActions->Count(); ++i)
        FSubActions->Get(i)->Execute();
}

QString TModelUpdateAction::GetAsString()
{
    return TranslateText(QStringLiteral("<unknown>"));
}

void TModelUpdateAction::Log(const QString& AText)
{
    // Without a handler the text is dropped, which is the case while a constructor is still
    // planning.
    if (FOnLog)
        FOnLog(AText);
}

void TModelUpdateAction::LogFmt(const QString& AFormat, std::initializer_list<QString> AArgs)
{
    Log(translatedFormat(AFormat, AArgs));
}

void TModelUpdateAction::AddSubAction(std::unique_ptr<TModelUpdateAction> AAction)
{
    Assert(AAction != nullptr, QStringLiteral("TModelUpdateAction.AddSubAction: Assigned(AAction)"));
    // Lines travel up through the parents and gain two spaces at each level, so a field's line
    // appears indented under its model's line. Capturing the parent works because the parent owns
    // the sub-action.
    AAction->SetOnLog([this](const QString& text) { Log(QStringLiteral("  ") + text); });
    FSubActions->Add(std::move(AAction));
}

// ---------------------------------------------------------------------------
// Table actions

TDictTableModelUpdateAction::TDictTableModelUpdateAction(TPersaConnector* AConnector, TZModels* AModels,
                                                         TDictTable* ADictTable, const TModelUpdateOptions& AOptions)
    : TModelUpdateAction(AModels, nullptr), FOptions(AOptions), FDictTable(HoldPersaObject(ADictTable)),
      FConnector(AConnector)
{
}

TDictTableModelUpdateAction::~TDictTableModelUpdateAction()
{
    // The sub-actions hold columns of the table: they go first.
    SubActions()->Clear();
}

QString TDictTableModelUpdateAction::GetAsString()
{
    return Metadata()->GetString(nModelName);
}

// Copies the table's names and labels into the metadata at planning time. The dictionary has one
// description per language, which fills the display label, its plural and the plural model name
// alike.
void TDictTableModelUpdateAction::FillMetadata()
{
    TDictTable* table = DictTable();
    Assert(table != nullptr, QStringLiteral("TDictTableModelUpdateAction.FillMetadata: Assigned(DictTable)"));
    TQelTree* md = Metadata();
    // A table of class "TCustomer" gives the model name "Customer"; this name is used for the new
    // model, for the log lines and for GetAsString.
    md->SetString(nModelName, StripTypePrefix(table->TabLgName()));
    md->SetString(nPhysicalName, table->TabPhName());
    md->SetString(QStringLiteral("DisplayLabel"), table->Description());
    md->SetString(QStringLiteral("PluralDisplayLabel"), table->Description());
    md->SetString(QStringLiteral("PluralModelName"), table->Description());
    if (IsMultiLanguageDictionary()) {
        md->SetString(QStringLiteral("DisplayLabel2"), table->Description2());
        md->SetString(QStringLiteral("PluralDisplayLabel2"), table->Description2());
        md->SetString(QStringLiteral("PluralModelName2"), table->Description2());
    }
}

TZModelField* TDictTableModelUpdateAction::FindModelField(const QString& APhysicalName)
{
    // An action that has no model yet finds no field, which its callers can treat like a field
    // that does not exist.
    return FModel ? FModel->FindFieldByPhysicalName(APhysicalName) : nullptr;
}

namespace {

// The model's fields by physical name for one planning pass, which changes
// no field: the field the model's own search finds first for each name (the
// direct fields in order, then depth first into each field's sub-fields),
// made in one walk instead of one walk per column.
class TFieldsByPhysicalName
{
public:
    explicit TFieldsByPhysicalName(TZModel* AModel) : FModel(AModel) {}

    // Made on first use, as the model's search makes the Fields node.
    TZModelField* Find(const QString& APhysicalName)
    {
        // No model means that nothing is found, so for TAddModel the planned columns come out as
        // additions.
        if (!FModel)
            return nullptr;
        if (!FMade) {
            Add(FModel->Fields());
            FMade = true;
        }
        // Keys are upper-cased both here and when stored, which makes the search ignore case. A
        // missing name gives the hash's default value, a null pointer.
        return FFields.value(UpperCase(APhysicalName));
    }

private:
    // Two passes keep the order of precedence: the direct fields are entered first and their
    // sub-fields afterwards, and a name already present is not replaced. If the first field has a
    // sub-field "CITY" and the second direct field is itself "CITY", the direct one is found.
    void Add(TZModelFields* AFields)
    {
        if (!AFields)
            return;
        for (int i = 0; i < AFields->FieldCount(); ++i) {
            TZModelField* field = AFields->GetField(i);
            const QString key = UpperCase(field->PhysicalName());
            if (!FFields.contains(key))
                FFields.insert(key, field);
        }
        // A field without a Fields node gives null here, which ends that branch of the recursion
        // at the check above.
        for (int i = 0; i < AFields->FieldCount(); ++i)
            Add(dynamic_cast<TZModelFields*>(AFields->GetField(i)->FindChild(QStringLiteral("Fields"))));
    }

    TZModel* FModel;
    bool FMade = false;
    QHash<QString, TZModelField*> FFields;
};

} // namespace

// Plans an addition for a plain column the model lacks and a change for one that differs, and
// tells whether it planned anything. TModifyModel uses the answer to decide whether it has work to
// do. The class column comes first, so a new model gets it ahead of the table's own columns.
bool TDictTableModelUpdateAction::PlanColumns()
{
    TDictTable* table = DictTable();
    Assert(table != nullptr, QStringLiteral("TDictTableModelUpdateAction.PlanColumns: Assigned(DictTable)"));
    bool appended = false;
    TFieldsByPhysicalName fields(FModel);
    if (FOptions.AutoClassDefine) {
        // Looked up before the column is built, because the same result decides below between
        // changing, adding and leaving alone.
        TZModelField* existing = fields.Find(QStringLiteral("CLASS"));
        // The class column is synthetic: it is built from constants and the table, not taken from
        // the table's columns. The action keeps it in FClassColumn because the planned field
        // actions need it until they run.
        if (!FClassColumn) {
            TPersaConnector* connector = table->Connector();
            FClassColumn.reset(TPersaObject::Create<TDictField>(connector));
            TDictField* column = FClassColumn.get();
            column->SetFldLgName(QStringLiteral("Class"));
            column->SetFldPhName(QStringLiteral("CLASS"));
            column->SetDescription(QStringLiteral("Nome della Classe"));
            column->SetFldEditCap(QStringLiteral("Nome Classe"));
            column->SetFldColTit(QStringLiteral("Classe"));
            if (IsMultiLanguageDictionary()) {
                column->SetDescription2(QStringLiteral("Class Name"));
                column->SetFldEditCap2(QStringLiteral("Class Name"));
                column->SetFldColTit2(QStringLiteral("Class"));
            }
            TPersaObjectPtr<TDictFieldType> type(TDictFieldType::Retrieve(QStringLiteral("1"), false, false, connector));
            column->SetFldType(type.get());
            TPersaObjectPtr<TDictFieldKind> kind(TDictFieldKind::Retrieve(QStringLiteral("0"), false, false, connector));
            column->SetFldKind(kind.get());
            column->SetFldLen(32);
            column->SetFldDec(0);
            column->SetFldRqd(true);
            QString defaultValue = table->TabLgName();
            // The first capital T, wherever it stands, becomes "TCV", so "TCustomer" gives the
            // default value "TCVCustomer". The search is case-sensitive, and a name without a
            // capital T is used as it is.
            const qsizetype t = defaultValue.indexOf(u'T');
            if (t >= 0)
                defaultValue.replace(t, 1, QStringLiteral("TCV"));
            column->SetFldDflVal(defaultValue);
        }
        // A field that reports IsContained is left as it stands: it is neither changed nor added a
        // second time. The addition below depends on nothing having been found, not on the two
        // fields being different.
        if (existing && !existing->IsContained() && !IsSameField(existing, FClassColumn.get())) {
            AddSubAction(std::make_unique<TModifyField>(FModels, FModel, existing, FClassColumn.get(), FOptions));
            appended = true;
        } else if (!existing) {
            AddSubAction(std::make_unique<TAddField>(FModels, FModel, FClassColumn.get(), FOptions));
            appended = true;
        }
    }
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* column = table->GetDictFields(i);
        // References and containers are planned by their own steps, since they become reference
        // fields and detail references rather than plain fields.
        if (!column || column->IsReferenceToStoredClass() || column->IsContainerField())
            continue;
        // The class column of the table is the one planned above.
        if (FOptions.AutoClassDefine && SameText(column->FldPhName(), QStringLiteral("CLASS")))
            continue;
        TZModelField* existing = fields.Find(column->FldPhName());
        if (existing) {
            // A match needs no action. This is what keeps a repeated run on an unchanged table
            // from planning work.
            if (existing->IsContained() || IsSameField(existing, column))
                continue;
            AddSubAction(std::make_unique<TModifyField>(FModels, FModel, existing, column, FOptions));
        } else {
            AddSubAction(std::make_unique<TAddField>(FModels, FModel, column, FOptions));
        }
        appended = true;
    }
    return appended;
}

// Plans the removal of the model's direct plain fields whose physical name no longer belongs to
// the table. Without a model, or with DeleteFields off, there is nothing to plan.
bool TDictTableModelUpdateAction::PlanDeletedColumns()
{
    if (!FOptions.DeleteFields || !FModel)
        return false;
    TDictTable* table = DictTable();
    // Names a field may carry and still belong to the table: its columns,
    // the sub-fields its reference columns take over, and the class column.
    QSet<QString> kept;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* column = table->GetDictFields(i);
        if (!column)
            continue;
        kept.insert(column->FldPhName().toUpper());
        if (column->IsReferenceToStoredClass()) {
            // A reference column "CUST" keeps three names: "CUST", "CUSTCLASS" and "CUSTID".
            // Without the last two, plain fields holding the parts of the key would be planned for
            // deletion before AddSubFields could move them under the reference.
            kept.insert((column->FldPhName() + QStringLiteral("CLASS")).toUpper());
            kept.insert((column->FldPhName() + QStringLiteral("ID")).toUpper());
        }
    }
    if (FOptions.AutoClassDefine)
        kept.insert(QStringLiteral("CLASS"));
    bool appended = false;
    // Nothing is removed while planning, so the indexes stay valid; the direction of the loop just
    // makes the deletions run from the last field to the first.
    for (int i = FModel->FieldCount() - 1; i >= 0; --i) {
        TZModelField* field = FModel->GetField(i);
        // Reference fields are the next step's.
        if (isReferenceField(field) || kept.contains(field->DBColumnName().toUpper()))
            continue;
        AddSubAction(std::make_unique<TDeleteField>(FModels, FModel, field));
        appended = true;
    }
    return appended;
}

// Plans the reference fields, which are matched by the name ReferenceForeignKeyName builds and not
// by the column's own physical name. A reference whose class has no table in the dictionary is
// still planned; one whose class is kept in memory is reported and passed over.
bool TDictTableModelUpdateAction::PlanReferenceColumns()
{
    TDictTable* table = DictTable();
    bool appended = false;
    TFieldsByPhysicalName fields(FModel);
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* column = table->GetDictFields(i);
        if (!column || !column->IsReferenceToStoredClass())
            continue;
        // A class kept in memory has no table and no model to refer to.
        TPersaObjectPtr<TDictTable> referenced(
            TDictTable::Retrieve(column->FldLkClass(), false, false, table->Connector()));
        if (referenced && referenced->TabInMem()) {
            const QString line = translatedFormat(
                QStringLiteral("Field %s of table %s skipped: %s is kept in memory and has no model."),
                {column->FldLgName(), table->TabPhName(), column->FldLkClass()});
            Log(line);
            // Planning happens in the constructor, before a list or a parent has set a log
            // handler, so this callback is what carries the message to the caller at that time.
            if (FOptions.FOnSkipped)
                FOptions.FOnSkipped(line);
            continue;
        }
        TZModelField* existing = fields.Find(ReferenceForeignKeyName(column));
        // A plain field that already bears the key's name stops the planning with an error instead
        // of being overwritten as a reference. As this happens inside the constructor, no action
        // for the model comes into being.
        if (existing && !isReferenceField(existing))
            throw EZError(Format(QStringLiteral("Field %s (%s) is not a reference field."),
                                 {existing->FieldName(), existing->QualifiedDBColumnName()}));
        if (existing) {
            if (IsSameReferenceField(existing, column))
                continue;
            AddSubAction(std::make_unique<TModifyReferenceField>(FModels, FModel, existing, column, FOptions));
        } else {
            AddSubAction(std::make_unique<TAddReferenceField>(FModels, FModel, column, FOptions));
        }
        appended = true;
    }
    return appended;
}

// The counterpart of PlanDeletedColumns for reference fields; between them the two steps divide
// the direct fields by type, so a field is considered for deletion by just one of them.
bool TDictTableModelUpdateAction::PlanDeletedReferenceColumns()
{
    if (!FOptions.DeleteReferences || !FModel)
        return false;
    TDictTable* table = DictTable();
    QSet<QString> kept;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* column = table->GetDictFields(i);
        if (!column)
            continue;
        kept.insert(column->FldPhName().toUpper());
        // A reference field carries the formatted key name, so both that name and the plain column
        // name are kept. With the column name alone, a reference still in use would look obsolete.
        if (column->IsReferenceToStoredClass())
            kept.insert(ReferenceForeignKeyName(column).toUpper());
    }
    bool appended = false;
    for (int i = FModel->FieldCount() - 1; i >= 0; --i) {
        TZModelField* field = FModel->GetField(i);
        if (!isReferenceField(field) || kept.contains(field->DBColumnName().toUpper()))
            continue;
        AddSubAction(std::make_unique<TDeleteReferenceField>(FModels, FModel, field));
        appended = true;
    }
    return appended;
}

// Plans detail references for the container columns that pass the detail filter. An existing one
// is recognised by the name DetailForeignKeyName gives, so a detail reference that was renamed in
// the model can still be matched.
bool TDictTableModelUpdateAction::PlanDetailReferences()
{
    if (!FOptions.AddDetails)
        return false;
    TDictTable* table = DictTable();
    bool appended = false;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* column = table->GetDictFields(i);
        if (!column || !column->IsContainerField() || !FOptions.IsDetailForeignKey(column->FldPhName()))
            continue;
        TZModelDetailReference* existing =
            FModel ? FModel->FindDetailReferenceByPhysicalName(DetailForeignKeyName(column)) : nullptr;
        if (existing) {
            if (IsSameDetailReference(existing, column))
                continue;
            AddSubAction(
                std::make_unique<TModifyDetailReference>(FConnector, FModels, FModel, existing, column));
        } else {
            AddSubAction(std::make_unique<TAddDetailReference>(FConnector, FModels, FModel, column));
        }
        appended = true;
    }
    return appended;
}

bool TDictTableModelUpdateAction::PlanDeletedDetailReferences()
{
    if (!FOptions.DeleteDetails || !FModel)
        return false;
    bool appended = false;
    for (int i = FModel->DetailReferenceCount() - 1; i >= 0; --i) {
        AddSubAction(std::make_unique<TDeleteDetailReference>(FConnector, FModels, FModel,
                                                              FModel->GetDetailReference(i)));
        appended = true;
    }
    return appended;
}

TAddModel::TAddModel(TPersaConnector* AConnector, TZModels* AModels, TDictTable* ADictTable,
                     const TModelUpdateOptions& AOptions)
    : TDictTableModelUpdateAction(AConnector, AModels, ADictTable, AOptions)
{
    // FModel is still null at this point, so the steps find no existing fields, and the ones that
    // delete return at once.
    BuildSubActions();
}

// The order of these steps is the order in which the sub-actions run. Plain fields come before
// references because AddSubFields searches the model for fields it can move under the reference.
// Details follow the references, because a container whose detail model is this same model needs
// the reference field to be there already.
void TAddModel::BuildSubActions()
{
    FillMetadata();
    PlanColumns();
    PlanDeletedColumns();
    PlanReferenceColumns();
    PlanDeletedReferenceColumns();
    PlanDetailReferences();
    PlanDeletedDetailReferences();
}

// Builds the bare model with its names and labels and puts it in the collection; the fields follow
// when Execute runs the sub-actions. An error in one of those comes after this method's own
// clean-up, so the model is then already in the collection.
void TAddModel::InternalExecute()
{
    Assert(DictTable() != nullptr, QStringLiteral("TAddModel.InternalExecute: Assigned(DictTable)"));
    TQelTree* md = Metadata();
    const QString name = md->GetString(nModelName);
    LogFmt(QStringLiteral("Adding model %s."), {name});
    // Owned here until the collection has accepted it. It is declared outside the try block, so it
    // is still alive in the handler and is freed as the exception leaves.
    auto model = std::make_unique<TZModel>();
    SetModel(model.get());
    try {
        SetModelName(model.get(), name);
        if (!FOptions.SamePhisicalName(name, md->GetString(nPhysicalName)))
            model->SetString(nPhysicalName, md->GetString(nPhysicalName));
        QStringList copied = {QStringLiteral("DatabaseRouter"), QStringLiteral("PluralDisplayLabel"),
                              QStringLiteral("PluralModelName"), QStringLiteral("DisplayLabel")};
        if (IsMultiLanguageDictionary())
            copied << QStringLiteral("PluralDisplayLabel2") << QStringLiteral("PluralModelName2")
                   << QStringLiteral("DisplayLabel2");
        // Only nodes present in the metadata are copied, so a name in the list that was not filled
        // leaves no empty node in the model.
        for (const QString& nodeName : copied)
            if (TQelNode* source = md->FindChild(nodeName))
                model->AddChild(nodeName)->Assign(source);
        // The sub-actions were planned without a model and assert that they have one when they
        // run, so they must receive it before this method returns.
        for (int i = 0; i < SubActions()->Count(); ++i)
            SubActions()->Get(i)->SetModel(model.get());
        setKeyFields(model.get());
        // Ownership is released only after AddObject has returned. Were that call to throw, the
        // pointer would still be the owner and the model would be freed.
        FModels->AddObject(model.get());
        model.release();
    } catch (...) {
        // The action and its sub-actions would otherwise keep pointers to a model that is about to
        // be destroyed.
        SetModel(nullptr);
        for (int i = 0; i < SubActions()->Count(); ++i)
            SubActions()->Get(i)->SetModel(nullptr);
        throw;
    }
}

TModifyModel::TModifyModel(TZModels* AModels, TZModel* AModel, TPersaConnector* AConnector, TDictTable* ADictTable,
                           const TModelUpdateOptions& AOptions)
    : TDictTableModelUpdateAction(AConnector, AModels, ADictTable, AOptions)
{
    FIsEffective = false;
    // Must come before the planning, which compares the columns with the fields of this model.
    // With a null model the existing fields would be planned as additions.
    SetModel(AModel);
    BuildEffectiveSubActions();
}

void TModifyModel::BuildEffectiveSubActions()
{
    FillMetadata();
    // Every step runs, whatever the one before found.
    const bool columns = PlanColumns();
    const bool deleted = PlanDeletedColumns();
    const bool references = PlanReferenceColumns();
    const bool deletedReferences = PlanDeletedReferenceColumns();
    const bool details = PlanDetailReferences();
    // Columns, references and details count here, the model's own labels do not: a table whose
    // description alone has changed gives an action that is not effective, and ProcessTable then
    // drops it.
    FIsEffective = columns || deleted || references || deletedReferences || details;
}

void TModifyModel::InternalExecute()
{
    Assert(FModel != nullptr, QStringLiteral("TModifyModel.InternalExecute: Assigned(Model)"));
    TQelTree* md = Metadata();
    LogFmt(QStringLiteral("Modifying model %s."), {md->GetString(nModelName)});
    QStringList labels = {QStringLiteral("PluralDisplayLabel"), QStringLiteral("PluralModelName"),
                          QStringLiteral("DisplayLabel")};
    if (IsMultiLanguageDictionary())
        labels << QStringLiteral("PluralDisplayLabel2") << QStringLiteral("PluralModelName2")
               << QStringLiteral("DisplayLabel2");
    // The labels are taken over from the dictionary without comparison, so wording edited in the
    // model is replaced whenever the action runs.
    for (const QString& label : labels)
        FModel->SetString(label, md->GetString(label));
    Assert(DictTable() != nullptr, QStringLiteral("TModifyModel.InternalExecute: Assigned(DictTable)"));
    // Runs before the sub-actions and so corrects the fields the model has at this moment. Fields
    // added or changed afterwards get their key mark from WriteField.
    setKeyFields(FModel);
}

// ---------------------------------------------------------------------------
// Field actions

TModelFieldUpdateAction::TModelFieldUpdateAction(TZModels* AModels, TZModel* AModel, TZModelField* AField)
    : TModelUpdateAction(AModels, AModel), FField(AField)
{
}

// Gathers the labels and flags shared by plain and reference fields. The grid label and the hint
// are stored just when they differ from the edit caption: with caption "City" and column title
// "City" there is no grid label, with title "Town" it is "Town".
void TModelFieldUpdateAction::FillFieldMetadata(TDictField* AColumn)
{
    TQelTree* md = Metadata();
    md->SetString(QStringLiteral("DisplayLabel"), AColumn->FldEditCap());
    if (AColumn->FldColTit() != AColumn->FldEditCap())
        md->SetString(QStringLiteral("DisplayLabel_Grid"), AColumn->FldColTit());
    if (AColumn->Description() != AColumn->FldEditCap())
        md->SetString(QStringLiteral("Hint"), AColumn->Description());
    md->SetBoolean(nIsReadOnly, AColumn->FldRdOnly());
    md->SetBoolean(nIsVisible, IsFieldVisible(AColumn));
    if (IsMultiLanguageDictionary()) {
        md->SetString(QStringLiteral("DisplayLabel2"), AColumn->FldEditCap2());
        if (AColumn->FldColTit2() != AColumn->FldEditCap2())
            md->SetString(QStringLiteral("DisplayLabel_Grid2"), AColumn->FldColTit2());
        if (AColumn->Description2() != AColumn->FldEditCap2())
            md->SetString(QStringLiteral("Hint2"), AColumn->Description2());
    }
}

void TModelFieldUpdateAction::FillPlainFieldMetadata(TDictField* AColumn)
{
    TQelTree* md = Metadata();
    md->SetString(nFieldName, AColumn->FldLgName());
    md->SetString(nPhysicalName, AColumn->FldPhName());
    // May be empty for a type with no counterpart. That is not an error at planning time;
    // SkippedForItsType acts on it when the action runs.
    md->SetString(nDataType, ZoppoColumnDataTypeName(AColumn));
    // An integer column's length is replaced by 0, which SetFieldSpec reads as no size, so the
    // written type carries no parentheses.
    md->SetInteger(nSize, AColumn->FieldType() == DictFieldTypes::Integer ? 0 : AColumn->FldLen());
    md->SetInteger(nScale, AColumn->FldDec());
    md->SetBoolean(nIsRequired, AColumn->FldRqd());
    // The key is recognised by the physical names ID and CLASS, not from an index or key
    // definition in the dictionary.
    md->SetBoolean(nIsKey, SameText(AColumn->FldPhName(), QStringLiteral("ID")) ||
                               SameText(AColumn->FldPhName(), QStringLiteral("CLASS")));
    FillFieldMetadata(AColumn);
    md->SetInteger(nDisplayWidth, AColumn->FldDispWidth());
    md->SetString(nDefaultValue, AColumn->FldDflVal());
}

// Writes just what departs from the ordinary: labels that are not empty, a read-only mark that is
// true and a visibility that is false. Nodes the field already has are otherwise left as they are,
// and an ordinary field stays short.
void TModelFieldUpdateAction::ApplyModelMetadata(TZModelField* AField)
{
    TQelTree* md = Metadata();
    const auto copyLabels = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const QString nodeName = QString::fromLatin1(name);
            const QString value = md->GetString(nodeName);
            if (!value.isEmpty())
                AField->SetString(nodeName, value);
        }
    };
    copyLabels({"DisplayLabel", "DisplayLabel_Form", "DisplayLabel_Grid", "Hint"});
    if (md->GetBoolean(nIsReadOnly, false))
        AField->SetBoolean(nIsReadOnly, true);
    if (!md->GetBoolean(nIsVisible, true))
        AField->SetBoolean(nIsVisible, false);
    if (IsMultiLanguageDictionary())
        copyLabels({"DisplayLabel2", "DisplayLabel_Form2", "DisplayLabel_Grid2", "Hint2"});
}

// Tells the caller to stop when the column's type has no data type. Callers ask before touching
// the model, so an addition leaves nothing behind and a change leaves the field as it was. The
// message goes to the log and, where one is set, to the FOnSkipped handler.
bool TModelFieldUpdateAction::SkippedForItsType(TDictField* AColumn, const TModelUpdateOptions& AOptions)
{
    if (!Metadata()->GetString(nDataType).isEmpty())
        return false;
    TDictTable* table = AColumn->OwnerTable();
    // A column without an owning table is still reported, with an empty table name in the text.
    const QString line =
        translatedFormat(QStringLiteral("Field %s of table %s skipped: its type has no data type in the framework."),
                         {AColumn->FldLgName(), table ? table->TabPhName() : QString()});
    Log(line);
    if (AOptions.FOnSkipped)
        AOptions.FOnSkipped(line);
    return true;
}

// Writes the metadata of a plain field, first the value with type, size and marks, then the
// labels, width and default. TAddField and TModifyField share it, so a new field and a changed one
// are written by the same rules.
void TModelFieldUpdateAction::WriteField(TZModelField* AField)
{
    TQelTree* md = Metadata();
    SetFieldSpec(AField, md->GetString(nDataType), md->GetInteger(nSize), md->GetInteger(nScale),
                 md->GetBoolean(nIsRequired), md->GetBoolean(nIsKey));
    ApplyModelMetadata(AField);
    // The width is written only when it says more than the size: size 40 and width 40 add no node,
    // width 20 does. An integer has size 0 here, so its width of 10 is written.
    if (md->GetInteger(nDisplayWidth) != md->GetInteger(nSize))
        AField->SetInteger(nDisplayWidth, md->GetInteger(nDisplayWidth));
    const QString defaultValue = md->GetString(nDefaultValue);
    if (!defaultValue.isEmpty())
        AField->SetString(nDefaultValue, defaultValue);
}

TAddField::TAddField(TZModels* AModels, TZModel* AModel, TDictField* AColumnInfo, const TModelUpdateOptions& AOptions)
    : TModelFieldUpdateAction(AModels, AModel, nullptr), FColumnInfo(HoldPersaObject(AColumnInfo)), FOptions(AOptions)
{
    // The column is required because the metadata is read from it at once and its physical name is
    // needed again at execution. FColumnInfo holds it for the time in between.
    Assert(AColumnInfo != nullptr, QStringLiteral("TAddField.Create: Assigned(AColumnInfo)"));
    InitMetadata();
}

void TAddField::FillMetadata()
{
    FillPlainFieldMetadata(FColumnInfo.get());
}

QString TAddField::GetAsString()
{
    return Metadata()->GetString(nFieldName);
}

void TAddField::InternalExecute()
{
    Assert(FModel != nullptr && FColumnInfo, QStringLiteral("TAddField.InternalExecute: Assigned(Model)"));
    const QString name = Metadata()->GetString(nFieldName);
    // Comes before the field is created, so a skipped column needs no undoing.
    if (SkippedForItsType(FColumnInfo.get(), FOptions))
        return;
    LogFmt(QStringLiteral("Adding field %s to Model %s."), {name, FModel->ModelName()});
    auto* field = new TZModelField();
    field->SetName(name);
    // From here on the model owns the field, which is why no smart pointer guards it.
    AddField(FModel, field);
    try {
        if (!FOptions.SamePhisicalName(name, FColumnInfo->FldPhName()))
            field->SetString(nPhysicalName, FColumnInfo->FldPhName());
        WriteField(field);
    } catch (...) {
        // RemoveField both detaches and frees the half-written field, so a failure leaves neither
        // a partial field in the model nor a leak.
        RemoveField(FModel, field);
        throw;
    }
}

TModifyField::TModifyField(TZModels* AModels, TZModel* AModel, TZModelField* AField, TDictField* AColumnInfo,
                           const TModelUpdateOptions& AOptions)
    : TModelFieldUpdateAction(AModels, AModel, AField), FColumnInfo(HoldPersaObject(AColumnInfo)), FOptions(AOptions)
{
    Assert(AColumnInfo != nullptr, QStringLiteral("TModifyField.Create: Assigned(AColumnInfo)"));
    InitMetadata();
}

void TModifyField::FillMetadata()
{
    Assert(FField != nullptr, QStringLiteral("TModifyField.FillMetadata: Assigned(Field)"));
    FillPlainFieldMetadata(FColumnInfo.get());
}

QString TModifyField::GetAsString()
{
    return Metadata()->GetString(nFieldName);
}

void TModifyField::InternalExecute()
{
    Assert(FModel != nullptr && FField != nullptr && FColumnInfo,
           QStringLiteral("TModifyField.InternalExecute: Assigned(Model), Assigned(Field), Assigned(ColumnInfo)"));
    if (SkippedForItsType(FColumnInfo.get(), FOptions))
        return;
    LogFmt(QStringLiteral("Modifying field %s.%s."), {FModel->ModelName(), FField->FieldName()});
    // The rename comes first because the next test compares the field's current name with the
    // physical name. Done later, the test would judge the old name.
    FField->Rename(Metadata()->GetString(nFieldName));
    if (!FOptions.SamePhisicalName(FField->FieldName(), FColumnInfo->FldPhName()))
        FField->SetString(nPhysicalName, FColumnInfo->FldPhName());
    WriteField(FField);
}

TDeleteField::TDeleteField(TZModels* AModels, TZModel* AModel, TZModelField* AField)
    : TModelFieldUpdateAction(AModels, AModel, AField)
{
}

QString TDeleteField::GetAsString()
{
    Assert(FField != nullptr, QStringLiteral("TDeleteField.GetAsString: Assigned(Field)"));
    return FField->FieldName();
}

// Removing frees the node, so the pointer is cleared straight after. Another run, or a call to
// GetAsString, then stops at the assertion instead of reading freed memory.
void TDeleteField::InternalExecute()
{
    Assert(FModel != nullptr && FField != nullptr, QStringLiteral("TDeleteField.InternalExecute: Assigned(Field)"));
    RemoveField(FModel, FField);
    FField = nullptr;
}

// ---------------------------------------------------------------------------
// Reference fields

void TReferenceFieldUpdateAction::FillReferenceMetadata(TDictField* AColumn)
{
    Assert(FModels != nullptr, QStringLiteral("TReferenceFieldUpdateAction.FillMetadata: Assigned(Models)"));
    TQelTree* md = Metadata();
    md->SetString(nReferenceName, AColumn->FldLgName());
    md->SetString(nForeignKeyName, ReferenceForeignKeyName(AColumn));
    // Names the two columns that form the key, separated by a semicolon: column "CUST" gives
    // "CUSTCLASS;CUSTID".
    md->SetString(nForeignKeyFields, AColumn->FldPhName() + QStringLiteral("CLASS;") + AColumn->FldPhName() +
                                         QStringLiteral("ID"));
    md->SetBoolean(nIsRequired, AColumn->FldRqd());
    FillFieldMetadata(AColumn);
}

// Size and scale are 0 and the key mark is off, so the model name takes the place of the size. A
// required column linked to "TCustomer" is written as "Reference(Customer) not null".
void TReferenceFieldUpdateAction::WriteReference(TZModelField* AField, TDictField* AColumn)
{
    SetFieldSpec(AField, QStringLiteral("Reference"), 0, 0, Metadata()->GetBoolean(nIsRequired), false,
                 StripTypePrefix(AColumn->FldLkClass()));
}

// Puts the parts of the key under the reference field. A column "Customer" with physical name
// "CUST" gets "CustomerID" for "CUSTID" and, with AutoClassDefine, "CustomerCLASS" for "CUSTCLASS"
// ahead of it. A part that already exists elsewhere in the model is moved instead of being made
// anew.
void TReferenceFieldUpdateAction::AddSubFields(TZModelField* AReference, TDictField* AColumn,
                                               const TModelUpdateOptions& AOptions)
{
    Assert(AReference != nullptr && AColumn != nullptr,
           QStringLiteral("TReferenceFieldUpdateAction.AddSubFields: Assigned(AReference) and Assigned(AColumn)"));
    FOptions = AOptions;
    QStringList suffixes;
    if (FOptions.AutoClassDefine)
        suffixes << QStringLiteral("CLASS");
    suffixes << QStringLiteral("ID");
    for (const QString& suffix : suffixes) {
        const QString physicalName = AColumn->FldPhName() + suffix;
        const QString logicalName = AColumn->FldLgName() + suffix;
        TZModelField* source = FModel->FindFieldByPhysicalName(physicalName);
        // Already under this reference, so there is nothing to move. Without this check the field
        // would be copied and removed within the same parent.
        if (source && source->ParentField() == AReference)
            continue;
        if (source) {
            // The field an earlier run added on its own moves under the
            // reference with its name, value, children and comments.
            auto* copy = static_cast<TZModelField*>(TQelNode::Clone(TZModelField::ClassInfo(), source));
            // The copy is in place before the source goes, because RemoveField frees the source
            // and everything worth keeping must have been cloned by then.
            AddField(AReference, copy);
            if (!FOptions.SamePhisicalName(copy->FieldName(), physicalName))
                copy->SetString(nPhysicalName, physicalName);
            // The source may be a direct field of the model or lie under another field, and it has
            // to be removed from the place that owns it.
            if (TZModelField* parent = source->ParentField())
                RemoveField(parent, source);
            else
                RemoveField(FModel, source);
        } else {
            // A new part gets a name and, where needed, a physical name, but no type of its own;
            // its value is left unset here.
            auto* field = new TZModelField();
            field->SetName(logicalName);
            AddField(AReference, field);
            if (!FOptions.SamePhisicalName(logicalName, physicalName))
                field->SetString(nPhysicalName, physicalName);
        }
    }
}

namespace {

// Gets the AutoAddFields node, making it if needed, and points its Id entry at the reference:
// "Customer" gives "Customer_Id". Since the entry is derived from the name, a modified reference
// has to come through here after its rename.
void setAutoAddFields(TZModelField* AField, const QString& AName)
{
    TQelNode* autoAdd = AField->FindChild(QStringLiteral("AutoAddFields"), true);
    autoAdd->SetAsString(QString());
    autoAdd->SetString(QStringLiteral("Id"), AName + QStringLiteral("_Id"));
}

} // namespace

TAddReferenceField::TAddReferenceField(TZModels* AModels, TZModel* AModel, TDictField* AForeignKeyInfo,
                                       const TModelUpdateOptions& AOptions)
    : TReferenceFieldUpdateAction(AModels, AModel, nullptr), FForeignKeyInfo(HoldPersaObject(AForeignKeyInfo))
{
    Assert(AForeignKeyInfo != nullptr, QStringLiteral("TAddReferenceField.Create: Assigned(AForeignKeyInfo)"));
    FOptions = AOptions;
    InitMetadata();
}

void TAddReferenceField::FillMetadata()
{
    FillReferenceMetadata(FForeignKeyInfo.get());
}

QString TAddReferenceField::GetAsString()
{
    return Metadata()->GetString(nReferenceName);
}

// Creates the reference field, then its sub-fields. The sub-fields wait until the field is
// complete and in the model, since AddSubFields compares parents with this very field and may take
// plain fields out of the model.
void TAddReferenceField::InternalExecute()
{
    Assert(FModel != nullptr && FForeignKeyInfo,
           QStringLiteral("TAddReferenceField.InternalExecute: Assigned(Model)"));
    TQelTree* md = Metadata();
    const QString name = md->GetString(nReferenceName);
    LogFmt(QStringLiteral("Adding reference field %s to Model %s."), {name, FModel->ModelName()});
    auto* field = new TZModelField();
    field->SetName(name);
    AddField(FModel, field);
    try {
        WriteReference(field, FForeignKeyInfo.get());
        // The key name usually follows the configured format and so differs from the reference's
        // name; the node is left out when the two agree apart from case and physical names need
        // not be preserved.
        if (!FOptions.SamePhisicalName(md->GetString(nForeignKeyName), name))
            field->SetString(nPhysicalName, md->GetString(nForeignKeyName));
        ApplyModelMetadata(field);
        setAutoAddFields(field, name);
    } catch (...) {
        // The same undo as in TAddField: the field is taken out of the model and freed before the
        // error goes on.
        RemoveField(FModel, field);
        throw;
    }
    FField = field;
    AddSubFields(field, FForeignKeyInfo.get(), FOptions);
}

TModifyReferenceField::TModifyReferenceField(TZModels* AModels, TZModel* AModel, TZModelField* AReferenceField,
                                             TDictField* AForeignKeyInfo, const TModelUpdateOptions& AOptions)
    : TReferenceFieldUpdateAction(AModels, AModel, AReferenceField), FForeignKeyInfo(HoldPersaObject(AForeignKeyInfo))
{
    Assert(AForeignKeyInfo != nullptr, QStringLiteral("TModifyReferenceField.Create: Assigned(AForeignKeyInfo)"));
    FOptions = AOptions;
    InitMetadata();
}

void TModifyReferenceField::FillMetadata()
{
    FillReferenceMetadata(FForeignKeyInfo.get());
}

QString TModifyReferenceField::GetAsString()
{
    Assert(FField != nullptr, QStringLiteral("TModifyReferenceField.GetAsString: Assigned(Field)"));
    return FField->FieldName();
}

// Renames the reference and rewrites its type, labels and AutoAddFields entry from the dictionary.
// The sub-fields are not handled here; they are made by the action that adds a reference.
void TModifyReferenceField::InternalExecute()
{
    Assert(FField != nullptr && FForeignKeyInfo,
           QStringLiteral("TModifyReferenceField.InternalExecute: Assigned(ForeignKeyInfo)"));
    const QString name = Metadata()->GetString(nReferenceName);
    FField->Rename(name);
    WriteReference(FField, FForeignKeyInfo.get());
    ApplyModelMetadata(FField);
    setAutoAddFields(FField, name);
}

TDeleteReferenceField::TDeleteReferenceField(TZModels* AModels, TZModel* AModel, TZModelField* AField)
    : TReferenceFieldUpdateAction(AModels, AModel, AField)
{
    InitMetadata();
}

QString TDeleteReferenceField::GetAsString()
{
    Assert(FField != nullptr, QStringLiteral("TDeleteReferenceField.GetAsString: Assigned(Field)"));
    return FField->FieldName();
}

void TDeleteReferenceField::InternalExecute()
{
    Assert(FModel != nullptr && FField != nullptr,
           QStringLiteral("TDeleteReferenceField.InternalExecute: Assigned(Field)"));
    // The field is freed by this call, so FField is cleared next and later use stops at an
    // assertion.
    RemoveField(FModel, FField);
    FField = nullptr;
}

// ---------------------------------------------------------------------------
// Detail references

TDetailReferenceUpdateAction::TDetailReferenceUpdateAction(TPersaConnector* AConnector, TZModels* AModels,
                                                           TZModel* AModel, TZModelDetailReference* ADetailReference)
    : TModelUpdateAction(AModels, AModel), FDetailReference(ADetailReference), FConnector(AConnector)
{
}

TAddDetailReference::TAddDetailReference(TPersaConnector* AConnector, TZModels* AModels, TZModel* AModel,
                                         TDictField* AForeignKeyInfo)
    : TDetailReferenceUpdateAction(AConnector, AModels, AModel, nullptr),
      FForeignKeyInfo(HoldPersaObject(AForeignKeyInfo))
{
    Assert(AForeignKeyInfo != nullptr, QStringLiteral("TAddDetailReference.Create: Assigned(AForeignKeyInfo)"));
    InitMetadata();
}

void TAddDetailReference::FillMetadata()
{
    Assert(FModels != nullptr, QStringLiteral("TAddDetailReference.FillMetadata: Assigned(Models)"));
    TDictField* column = FForeignKeyInfo.get();
    TQelTree* md = Metadata();
    // At planning time the detail's model may not exist yet, as when its own TAddModel is still
    // waiting in the list. The names then come from the linked class: "TOrderRow" gives the model
    // name "OrderRow" and its plural for the reference. If the model is there, its actual name is
    // used, which may differ from the class name.
    if (TZModel* detail = FModels->FindModelByPhysicalName(column->FldLkTable())) {
        md->SetString(nDetailReferenceName, MakePlural(detail->ModelName()));
        md->SetString(nDetailModelName, detail->ModelName());
    } else {
        const QString name = StripTypePrefix(column->FldLkClass());
        md->SetString(nDetailReferenceName, MakePlural(name));
        md->SetString(nDetailModelName, name);
    }
    md->SetString(nForeignKeyName, column->FldPhName());
}

QString TAddDetailReference::GetAsString()
{
    return Metadata()->GetString(nDetailReferenceName);
}

// Adds the link from a master model to its detail model. A missing detail model or reference field
// is logged and not treated as an error, so the remaining actions go on.
void TAddDetailReference::InternalExecute()
{
    Assert(FModel != nullptr && FModels != nullptr && FForeignKeyInfo,
           QStringLiteral("TAddDetailReference.InternalExecute: Assigned(Model)"));
    TDictField* column = FForeignKeyInfo.get();
    const QString name = Metadata()->GetString(nDetailReferenceName);
    LogFmt(QStringLiteral("Adding detail reference %s to Model %s."), {name, FModel->ModelName()});
    // Searched again rather than remembered from planning, because earlier actions may have added
    // the model since. It must be in the collection by now: either it existed before or its action
    // stood earlier in the list.
    TZModel* detail = FModels->FindModelByPhysicalName(column->FldLkTable());
    if (!detail) {
        LogFmt(QStringLiteral("Couldn't find model for table %s. Skipping..."), {column->FldLkClass()});
        return;
    }
    auto reference = std::make_unique<TZModelDetailReference>();
    reference->SetName(name);
    // The detail model's current name is the value, even where the planned name was derived from
    // the class.
    reference->SetAsString(detail->ModelName());
    const QString fk = DetailForeignKeyName(column);
    reference->SetString(nPhysicalName, fk);
    // An empty key name means the container has no back-reference column, so no search is made and
    // the detail reference is created without a ReferenceField node.
    TZModelField* referenceField = fk.isEmpty() ? nullptr : detail->FindReferenceField(fk);
    if (referenceField)
        reference->SetString(QStringLiteral("ReferenceField"), referenceField->FieldName());
    else
        LogFmt(QStringLiteral("Couldn't find a reference field in detail model %s for foreign key %s. Detail "
                              "reference will be created without one."),
               {detail->ModelName(), column->FldLgName()});
    // The smart pointer gives up ownership only after the model has taken the node, so an error
    // while adding frees it.
    AddDetailReference(FModel, reference.get());
    FDetailReference = reference.release();
}

TModifyDetailReference::TModifyDetailReference(TPersaConnector* AConnector, TZModels* AModels, TZModel* AModel,
                                               TZModelDetailReference* ADetailReference, TDictField* AForeignKeyInfo)
    : TDetailReferenceUpdateAction(AConnector, AModels, AModel, ADetailReference),
      FForeignKeyInfo(HoldPersaObject(AForeignKeyInfo))
{
    Assert(AForeignKeyInfo != nullptr, QStringLiteral("TModifyDetailReference.Create: Assigned(AForeignKeyInfo)"));
    InitMetadata();
}

void TModifyDetailReference::FillMetadata()
{
    Assert(FDetailReference != nullptr, QStringLiteral("TModifyDetailReference.FillMetadata: Assigned(DetailReference)"));
    TQelTree* md = Metadata();
    md->SetString(nDetailReferenceName, FDetailReference->DetailReferenceName());
    md->SetString(nDetailModelName, FDetailReference->DetailModelName());
    md->SetString(nForeignKeyName, FDetailReference->DBForeignKeyName());
}

QString TModifyDetailReference::GetAsString()
{
    Assert(FDetailReference != nullptr, QStringLiteral("TModifyDetailReference.GetAsString: Assigned(DetailReference)"));
    return FDetailReference->DetailReferenceName();
}

void TModifyDetailReference::InternalExecute()
{
    Assert(FModel != nullptr && FDetailReference != nullptr && FForeignKeyInfo,
           QStringLiteral("TModifyDetailReference.InternalExecute: Assigned(DetailReference)"));
    LogFmt(QStringLiteral("Modifying detail reference %s."), {FDetailReference->DetailReferenceName()});
    FDetailReference->Rename(Metadata()->GetString(nDetailReferenceName));
}

QString TDeleteDetailReference::GetAsString()
{
    Assert(FDetailReference != nullptr, QStringLiteral("TDeleteDetailReference.GetAsString: Assigned(DetailReference)"));
    return FDetailReference->DetailReferenceName();
}

void TDeleteDetailReference::InternalExecute()
{
    Assert(FDetailReference != nullptr,
           QStringLiteral("TDeleteDetailReference.InternalExecute: Assigned(DetailReference)"));
    // Logged before the removal, because the name is read from the node that the next call frees.
    LogFmt(QStringLiteral("Deleting detail reference %s."), {FDetailReference->DetailReferenceName()});
    RemoveDetailReference(FModel, FDetailReference);
    FDetailReference = nullptr;
}

// ---------------------------------------------------------------------------
// Creator

std::unique_ptr<TModelUpdateList> TModelCreator::CreateModelUpdateList(TPersaConnector* AConnector,
                                                                       TZModels* AModels, TDictModule* ADictModule,
                                                                       const TModelUpdateOptions& AOptions)
{
    Assert(AConnector != nullptr, QStringLiteral("TModelCreator.CreateModelUpdateList: Assigned(AConnector)"));
    Assert(AModels != nullptr, QStringLiteral("TModelCreator.CreateModelUpdateList: Assigned(AModels)"));
    Assert(ADictModule != nullptr, QStringLiteral("TModelCreator.CreateModelUpdateList: Assigned(ADictModule)"));
    // Kept in members because ProcessTable and TableModelClass work from them. They must be set
    // before the first table is processed.
    FModels = AModels;
    FDictModule = ADictModule;
    FOptions = AOptions;
    FConnector = AConnector;
    auto list = std::make_unique<TModelUpdateList>();
    // Lets one creator plan several times: names handled in an earlier call would otherwise be
    // passed over in this one.
    FProcessedTableNames.clear();
    // With adding and updating both off there is nothing to plan, and the list comes back empty
    // rather than null, before the key formats are checked.
    if (!FOptions.AddModels && !FOptions.UpdateModels)
        return list;
    // A foreign-key format that cannot name keys is refused before any
    // model changes.
    CheckForeignKeyFormats();
    for (int i = 0; i < ADictModule->DictClassListCount(); ++i) {
        TDictObjectIdentifier* entry = ADictModule->GetDictClassList(i);
        if (!entry)
            continue;
        // An Id that names no file of the store ("../X") has no table: the
        // entry is passed over with a line naming the module's file, as the
        // open names it, and the module's other tables get their models.
        if (const QString unreadable = MemberIdNoFileWarning(FConnector, ADictModule, entry); !unreadable.isEmpty()) {
            if (FOptions.FOnSkipped)
                FOptions.FOnSkipped(unreadable);
            continue;
        }
        TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(entry->Id(), false, false, FConnector));
        // An entry without a table is passed over silently. A table that is found gives at most
        // one action, and the module's order becomes the order of execution.
        if (table)
            ProcessTable(list.get(), table.get());
    }
    return list;
}

// Chooses the one class whose model stands for a physical table. If TPerson and TEmployee share a
// table and TPerson is TEmployee's parent, TPerson is chosen because its own parent is not among
// the table's classes. The choice looks at the whole dictionary and not just the module, so it
// does not depend on which classes the module lists.
QString TModelCreator::TableModelClass(TDictTable* ATable)
{
    // The map is built once and kept for later tables, which saves a full query for each. It
    // reflects the dictionary as it was at that first call.
    if (!FTableModelClassesRead) {
        FTableModelClassesRead = true;
        // Each table's classes with their parents.
        QHash<QString, QList<QPair<QString, QString>>> classes;
        std::unique_ptr<TPersaQuery> query(FConnector->CreateQuery());
        query->SetCommand(QStringLiteral("SELECT * FROM TDictTable"));
        query->Open();
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
            // Cached and in-memory tables, and those without a physical name, do not compete for a
            // model. Grouping by the upper-cased name brings together classes that spell the table
            // differently.
            if (table && !table->TabCache() && !table->TabInMem() && !table->TabPhName().isEmpty())
                classes[table->TabPhName().toUpper()].append({table->TabLgName(), table->ParentClassName()});
        }
        for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
            QStringList all, roots;
            for (const auto& entry : it.value())
                all << entry.first;
            for (const auto& entry : it.value())
                if (!all.contains(entry.second, Qt::CaseInsensitive))
                    roots << entry.first;
            // If the classes name each other as parents there is no root, and the choice falls
            // back to the full list. A group has at least one entry because it is created by
            // adding one, so taking the first element is valid.
            QStringList& chosen = roots.isEmpty() ? all : roots;
            // With several roots the first by name wins, so the result does not hang on the order
            // in which the query returns the tables.
            std::sort(chosen.begin(), chosen.end(),
                      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            FTableModelClasses.insert(it.key(), chosen.first());
        }
    }
    // A table left out of the map gets its own class name back, so ProcessTable does not take it
    // for a class that lost to another.
    return FTableModelClasses.value(ATable->TabPhName().toUpper(), ATable->TabLgName());
}

void TModelCreator::ProcessTable(TModelUpdateList* AList, TDictTable* ATable)
{
    // Prefix and case are removed, so "TCustomer" and "tCustomer" count as one entry and the
    // second is ignored.
    const QString key = StripTypePrefix(ATable->TabLgName()).toLower();
    if (FProcessedTableNames.contains(key))
        return;
    // Marked before the decisions below, so a class that is left out is reported once even when
    // the module lists it twice.
    FProcessedTableNames.insert(key);
    // A table shared by several classes gets one model, from one class.
    const QString owner = TableModelClass(ATable);
    if (!SameText(owner, ATable->TabLgName())) {
        if (FOptions.FOnSkipped)
            FOptions.FOnSkipped(translatedFormat(
                QStringLiteral("Class %s left out: table %s has the model of class %s."),
                {ATable->TabLgName(), ATable->TabPhName(), owner}));
        return;
    }
    // Matched by physical table name, so a model whose name was changed is updated instead of
    // being added again.
    TZModel* model = FModels->FindModelByPhysicalName(ATable->TabPhName());
    if (!model) {
        // Without a model only a new one can be planned.
        if (FOptions.AddModels && FOptions.IsNewModelAllowed(ATable->TabLgName()))
            AList->Add(std::make_unique<TAddModel>(FConnector, FModels, ATable, FOptions));
        return;
    }
    if (FOptions.UpdateModels && FOptions.IsUpdateModelAllowed(ATable->TabLgName())) {
        // Building the action already does the comparison. One that finds no difference is
        // discarded here, so the returned list names just the models with work to do.
        auto modify = std::make_unique<TModifyModel>(FModels, model, FConnector, ATable, FOptions);
        if (modify->IsEffective())
            AList->Add(std::move(modify));
    }
}
