/*
 * Resolves a view's tables and fields against the models they show, and builds the in-memory
 * stores that carry the rows. A view node is asked first and the model answers for what the view
 * leaves out, so a view needs to state just its differences. A store takes its layout from the
 * view table once, when it is constructed, and loads through queries made by TZSQLBuilder; a
 * record's field then finds its view field and model field through the store's header. Edits pass
 * through FieldChanging and FieldChanged, which apply rules, split composite keys and refresh the
 * fields read through a reference.
 */
#include "ZoppoMetadataDataView.h"

#include "QelDB.h"
#include "QelJSON.h"
#include "QelLocalization.h"
#include "QelMacros.h"
#include "QelStrUtils.h"
#include "QelSysUtils.h"
#include "ZoppoConfig.h"
#include "ZoppoDatabaseRouter.h"
#include "ZoppoSQL.h"

#include "DataSet.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

const QString fieldsName = QStringLiteral("Fields");
const QString detailTablesName = QStringLiteral("DetailTables");
const QString rulesName = QStringLiteral("Rules");
const QString mainTableName = QStringLiteral("MainTable");

// With alternative labels on, "DisplayLabel" is read as "DisplayLabel2". When that node is empty
// the callers go on to the model's label, not to the view's own label without the suffix.
QString labelPath(const QString& AName)
{
    return TZConfig::UseAltLabels() ? AName + u'2' : AName;
}

// The view is the root of the tree, so a node not yet attached to a view gives an empty name here
// instead of an error.
QString viewNameOf(TQelNode* ANode)
{
    auto* view = dynamic_cast<TZView*>(ANode->GetRoot());
    return view ? view->PersistentName() : QString();
}

// Adds the view to a message about its metadata, once.
[[noreturn]] void rethrowNamingView(TQelNode* ANode, Exception& AError)
{
    const QString suffix = Format(TranslateText(QStringLiteral(" (view %s)")), {viewNameOf(ANode)});
    // One failure can pass through several handlers that end here: TZViewTable::Model names the
    // view, and TZViewField::ModelName may then catch the same error. The suffix test keeps the
    // view from being named twice.
    if (!AError.Message().endsWith(suffix))
        AError.SetMessage(AError.Message() + suffix);
    // A bare throw raises the exception now being handled, with its own type and the message
    // changed above. It needs an active handler: called outside a catch block, this function would
    // end the program.
    throw;
}

// Builds the error, then throws and catches it on the spot, because rethrowNamingView can work
// only on an exception that is being handled. AFormat must hold one %s, which takes AName.
[[noreturn]] void raiseNamed(TQelNode* ANode, const char* AFormat, const QString& AName)
{
    EZError error(Format(TranslateText(QString::fromLatin1(AFormat)), {AName}));
    try {
        throw error;
    } catch (EZError& e) {
        rethrowNamingView(ANode, e);
    }
}

// A missing type counts as no reference, so callers may pass null.
bool isReferenceType(TQelDataType* AType)
{
    return AType && AType->InheritsFrom(TZReferenceDataType::ClassInfo());
}

// Clears a re-entrance flag however the guarded call ends.
class TFlagGuard
{
public:
    // The flag must be false on entry. The destructor sets it to false and does not bring back an
    // earlier value, so a second guard on the same flag would clear it for the first one too.
    explicit TFlagGuard(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
};

// Looks at the direct child and does not create it. FindNode would not do here: on a view field or
// view table it goes on to the model, and inherited rules would pass for own ones.
TZRules* ownRules(TQelTree* ANode)
{
    return dynamic_cast<TZRules*>(ANode->FindChild(rulesName));
}

// Own rules first, then the inherited ones whose names the own rules do not hold.
void applyRules(TZRules* AOwn, TZRules* AInherited, const TZRuleApplyProc& AApplyProc)
{
    if (AOwn)
        for (int i = 0; i < AOwn->RuleCount(); ++i)
            ApplyRuleNode(AOwn->GetRule(i), AApplyProc);
    if (AInherited)
        for (int i = 0; i < AInherited->RuleCount(); ++i) {
            TZRule* rule = AInherited->GetRule(i);
            // Rules are matched by node name. With own rules A and B and inherited rules B and C,
            // the calls run A, B, C, and B is the own one; a view thus replaces a model's rule by
            // repeating its name.
            if (!AOwn || !AOwn->FindChild(rule->Name()))
                ApplyRuleNode(rule, AApplyProc);
        }
}

} // namespace

// The second argument is the parent class, which the InheritsFrom tests rely on: a file reference
// also passes as a string type in TZViewField::DefaultValue.
TAVORIN_DEFINE_CLASS_INFO(TZFileReferenceDataType, TQelStringDataType)
TAVORIN_DEFINE_CLASS_INFO(TZHTMLMemoDataType, TQelMemoDataType)
TAVORIN_DEFINE_CLASS_INFO(TZDataView, TZView)
TAVORIN_DEFINE_CLASS_INFO(TZViewTable, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZViewTables, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZViewFields, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZViewField, TZMetadataItem)

TZDataView* AsDataView(TZView* AView)
{
    // Null for a view of another class, and also for a null view, so callers test the result and
    // need no check before the call.
    return dynamic_cast<TZDataView*>(AView);
}

// ---------------------------------------------------------------------------
// TZDataView
// ---------------------------------------------------------------------------

const TClassInfo& TZDataView::GetChildClass(const QString& AName)
{
    // The class of a child node is chosen by its name. MainTable() casts its result to TZViewTable
    // and depends on this choice.
    if (SameText(AName, mainTableName))
        return TZViewTable::ClassInfo();
    return TZView::GetChildClass(AName);
}

TZViewTable* TZDataView::MainTable()
{
    // The second argument creates the node when it is missing, so a view without a main table gets
    // an empty one. The lack shows later, when that table is asked for its model.
    return As<TZViewTable>(FindChild(mainTableName, true));
}

QString TZDataView::DatabaseName()
{
    // The router node names the router and is also passed to it, so it can carry parameters. An
    // empty result means that the view has no router, and TZViewTable::DatabaseName then asks the
    // model.
    if (TQelNode* router = FindChild(QStringLiteral("DatabaseRouter")))
        return DatabaseRouterFactory()->GetDatabaseName(router->AsString(), this, router);
    return QString();
}

QString TZDataView::GetDisplayLabel()
{
    const QString label = TZView::GetDisplayLabel();
    // A view without a label of its own is called by its main table's plural label, which in turn
    // may come from the model.
    return label.isEmpty() ? MainTable()->PluralDisplayLabel() : label;
}

QString TZDataView::GetDefaultImageName()
{
    return MainTable()->ImageName();
}

QString TZDataView::GetImageName()
{
    const QString name = TZView::GetImageName();
    // The base class's answer "default_view" is taken to mean that no image was chosen, and the
    // main table's image replaces it. A view that asks for "default_view" by name gets the same
    // replacement.
    return name == QLatin1String("default_view") ? DefaultImageName() : name;
}

// ---------------------------------------------------------------------------
// TZViewTables and TZViewFields
// ---------------------------------------------------------------------------

const TClassInfo& TZViewTables::GetChildClass(const QString& AName)
{
    // Children of other names get the base class's choice and may sit among the tables. That is
    // why the counting and indexing methods of TZViewTable test each child's class.
    if (SameText(AName, QStringLiteral("Table")))
        return TZViewTable::ClassInfo();
    return TZMetadataItem::GetChildClass(AName);
}

// Null when the collection hangs directly under a view and not under a table; View() handles both
// places.
TZViewTable* TZViewTables::Table() const
{
    return dynamic_cast<TZViewTable*>(Parent());
}

TZView* TZViewTables::View()
{
    // Under a table, the search goes on in TZViewTable::View, which climbs from detail to master.
    // Only a collection outside a table looks at its own parent for the view.
    if (TZViewTable* table = Table())
        return table->View();
    if (auto* view = dynamic_cast<TZView*>(Parent()))
        return view;
    throw EZError(TranslateText(QStringLiteral("Structure error. View not found for TZViewTables.")));
}

const TClassInfo& TZViewFields::GetChildClass(const QString&)
{
    // Names here are field names chosen by the document, so the class cannot depend on them: each
    // child is a view field.
    return TZViewField::ClassInfo();
}

TZViewTable* TZViewFields::Table() const
{
    return dynamic_cast<TZViewTable*>(Parent());
}

TZViewField* TZViewFields::Fields(int I) const
{
    return As<TZViewField>(GetChild(I));
}

// ---------------------------------------------------------------------------
// TZViewTable
// ---------------------------------------------------------------------------

const TClassInfo& TZViewTable::GetChildClass(const QString& AName)
{
    if (SameText(AName, fieldsName))
        return TZViewFields::ClassInfo();
    if (SameText(AName, detailTablesName))
        return TZViewTables::ClassInfo();
    if (SameText(AName, rulesName))
        return TZRules::ClassInfo();
    return TZMetadataItem::GetChildClass(AName);
}

// An own node wins; otherwise the model's node with the same path is returned. Reading through
// FindNode therefore inherits from the model, while FindChild sees the view alone. The model is
// always asked with false, so a lookup made through a view adds no nodes to a model that other
// views may share.
TQelNode* TZViewTable::FindNode(const QString& APath, bool ACreateMissingNodes)
{
    if (TQelNode* own = TZMetadataItem::FindNode(APath, ACreateMissingNodes))
        return own;
    // Finding the model needs ModelName(), which itself calls FindNode("Model"). The flag makes
    // that inner call answer from the table's own nodes; without it a table that has no "Model"
    // node would call itself without end.
    if (FFindingNode)
        return nullptr;
    TFlagGuard guard(FFindingNode);
    // Model() raises an error when the name is empty or unknown. A table that has no model name
    // yet must report a missing node as null, not fail.
    if (!HasModelName())
        return nullptr;
    return Model()->FindNode(APath, false);
}

void TZViewTable::RethrowNamingView(Exception& AError)
{
    rethrowNamingView(this, AError);
}

TZDataView* TZViewTable::View()
{
    TQelTree* parent = Parent();
    // The main table's parent is the view itself. A detail climbs through its master instead, one
    // level for each call, until it reaches that main table.
    if (auto* view = dynamic_cast<TZDataView*>(parent))
        return view;
    if (TZViewTable* master = MasterTable())
        return master->View();
    // Reached by a table whose collection hangs directly under a view: it has no master, so the
    // view is found through the collection node.
    if (auto* tables = dynamic_cast<TZViewTables*>(parent))
        if (TZDataView* view = AsDataView(tables->View()))
            return view;
    throw EZError(TranslateText(QStringLiteral("Structure error. View not found for TZViewTable.")));
}

bool TZViewTable::IsDetail()
{
    // Judged by the parent's class alone, not by the presence of a master table.
    return dynamic_cast<TZViewTables*>(Parent()) != nullptr;
}

TZViewTable* TZViewTable::MasterTable()
{
    // Two steps up: the parent is the DetailTables node, and the parent of that is the master.
    // Null for the main table.
    auto* tables = dynamic_cast<TZViewTables*>(Parent());
    return tables ? tables->Table() : nullptr;
}

TZViewFields* TZViewTable::FieldsNode()
{
    auto* fields = As<TZViewFields>(FindChild(fieldsName, true));
    // Fields listed in the view are taken as the whole list, and the model's other fields are not
    // added. An empty node means not filled yet, so after a failed attempt the next call tries
    // again.
    if (fields->ChildCount() > 0)
        return fields;
    // Filled from the model once; a failure leaves the node empty rather
    // than holding only some of the model's fields.
    try {
        TZModel* model = Model();
        const int count = model->FieldCount();
        for (int i = 0; i < count; ++i) {
            TZModelField* modelField = model->GetField(i);
            fields->AddChild(modelField->FieldName());
            TQelNode* autoAdd = modelField->FindNode(QStringLiteral("AutoAddFields"));
            if (!autoAdd)
                continue;
            // Each child asks for a field of the referenced model. A model field "Customer" with
            // the child "City" adds the view field "Customer.City", which FieldName() and
            // ReferenceName() later take apart at the dot.
            for (TQelNode* child : autoAdd->NodeList()) {
                // The child's value is the alias. It becomes the value of the new node, where
                // Alias() reads it; an empty one is stored as null, and AliasedName() then derives
                // a name.
                const QString alias = child->AsExpandedString();
                TQelNode* field = fields->AddChild(modelField->FieldName() + u'.' + child->Name(),
                                                   alias.isEmpty() ? Variant::Null() : Variant(alias));
                // The properties are cloned, so the model keeps its own nodes. The class is asked
                // of the view field, which makes a "Rules" child a TZRules that ApplyRules can
                // use.
                for (TQelNode* property : child->NodeList())
                    field->AddChild(TQelNode::Clone(field->GetChildClass(property->Name()), property));
            }
        }
    } catch (...) {
        fields->ClearChildren();
        throw;
    }
    return fields;
}

int TZViewTable::FieldCount()
{
    return FieldsNode()->FieldCount();
}

TZViewField* TZViewTable::Fields(int I)
{
    return FieldsNode()->Fields(I);
}

TZViewTables* TZViewTable::DetailTablesNode()
{
    return As<TZViewTables>(FindChild(detailTablesName, true));
}

int TZViewTable::DetailTableCount()
{
    int count = 0;
    // Counts the view tables and passes over other children, to agree with the indexes of
    // DetailTables and GetDetailTableIndex.
    for (TQelNode* child : DetailTablesNode()->NodeList())
        if (dynamic_cast<TZViewTable*>(child))
            ++count;
    return count;
}

TZViewTable* TZViewTable::DetailTables(int I)
{
    // The index counts view tables, not child nodes. With the children table, other node, table,
    // the index 1 gives the third child. An index out of range gives null.
    if (I < 0)
        return nullptr;
    int index = 0;
    for (TQelNode* child : DetailTablesNode()->NodeList())
        if (auto* table = dynamic_cast<TZViewTable*>(child)) {
            if (index == I)
                return table;
            ++index;
        }
    return nullptr;
}

TZRules* TZViewTable::Rules()
{
    // Adds an empty node to the view table when there is none. That is acceptable on the view's
    // own tree; the model is read through ownRules instead.
    return As<TZRules>(FindChild(rulesName, true));
}

QString TZViewTable::ModelName()
{
    // A table without its own "Model" node comes back into this method once, through FindNode and
    // HasModelName. The inner call finds the flag set and goes on to the detail reference below.
    // The value is expanded first, so it may hold macros.
    if (TQelNode* node = FindNode(QStringLiteral("Model"))) {
        const QString name = node->AsExpandedString();
        if (!name.isEmpty())
            return name;
    }
    // A detail may name the master's detail reference instead of a model. With DetailReference
    // "Lines", and a "Lines" reference on the master's model that leads to the model "OrderLine",
    // the result is "OrderLine".
    const QString reference = ModelDetailReferenceName();
    if (IsDetail() && !reference.isEmpty()) {
        TZViewTable* master = MasterTable();
        // IsDetail() looks at the parent's class only, so a table collected directly under a view
        // passes it and still has no master.
        if (!master)
            throw EZError(TranslateText(QStringLiteral("Structure error. View not found for TZViewTable.")));
        // Outside the try block, since Model() already names the view in its own errors.
        TZModel* masterModel = master->Model();
        try {
            return masterModel->DetailReferenceByName(reference)->DetailModelName();
        } catch (EQelError& e) {
            RethrowNamingView(e);
        }
    }
    // An empty name means that no model is given. HasModelName() reports it without raising an
    // error; Model() goes on to look the name up.
    return QString();
}

TZModel* TZViewTable::Model()
{
    // The model is looked up by name at each call and not kept, so code that needs it several
    // times does better to hold the result, as FieldsNode does.
    const QString name = ModelName();
    TZViews* views = View()->Catalog();
    Assert(views != nullptr && views->Models() != nullptr,
           QStringLiteral("TZViewTable.Model: the view belongs to a views catalog with models"));
    try {
        return views->Models()->ModelByName(name);
    } catch (EQelError& e) {
        RethrowNamingView(e);
    }
}

bool TZViewTable::HasModelName()
{
    return !ModelName().isEmpty();
}

QString TZViewTable::ModelDetailReferenceName()
{
    TQelNode* node = FindChild(QStringLiteral("DetailReference"));
    return node ? node->AsString() : QString();
}

TZModelDetailReference* TZViewTable::ModelDetailReference()
{
    // Must hold before MasterTable() is used below: the main table has no master to ask.
    Assert(IsDetail(), QStringLiteral("TZViewTable.ModelDetailReference: IsDetail"));
    TZModel* masterModel = MasterTable()->Model();
    TZModel* model = Model();
    if (TZModelDetailReference* reference = masterModel->FindDetailReferenceByModel(model))
        return reference;
    const QString name = ModelDetailReferenceName();
    if (!name.isEmpty())
        if (TZModelDetailReference* reference = masterModel->FindDetailReference(name))
            return reference;
    // Thrown and caught here for the same reason as in raiseNamed, which cannot serve because this
    // message takes two names.
    EZError error(Format(TranslateText(QStringLiteral("Couldn't find detail reference from %s to %s.")),
                         {masterModel->ModelName(), model->ModelName()}));
    try {
        throw error;
    } catch (EZError& e) {
        RethrowNamingView(e);
    }
}

QString TZViewTable::DisplayLabel()
{
    const QString label = GetString(labelPath(QStringLiteral("DisplayLabel")));
    return label.isEmpty() ? GetDefaultDisplayLabel() : label;
}

QString TZViewTable::GetDefaultDisplayLabel()
{
    // A detail is labelled by the reference that leads to it, so it shows its role under the
    // master and not the model's general label.
    return IsDetail() ? ModelDetailReference()->DisplayLabel() : Model()->DisplayLabel();
}

QString TZViewTable::PluralDisplayLabel()
{
    // An empty text counts as not set, so a view cannot blank the model's label this way.
    const QString label = GetString(labelPath(QStringLiteral("PluralDisplayLabel")));
    return label.isEmpty() ? Model()->PluralDisplayLabel() : label;
}

QString TZViewTable::ImageName()
{
    const QString name = GetString(QStringLiteral("ImageName"));
    return name.isEmpty() ? Model()->ImageName() : name;
}

bool TZViewTable::IsLarge()
{
    // The presence of the node decides, so a false in the view overrides a true in the model.
    // FindNode also reaches the model's node, and the model's method answers when neither tree
    // holds one.
    if (TQelNode* node = FindNode(QStringLiteral("IsLarge")))
        return node->AsBoolean();
    return Model()->IsLarge();
}

bool TZViewTable::IsReadOnly()
{
    if (TQelNode* node = FindNode(QStringLiteral("IsReadOnly")))
        return node->AsBoolean();
    return Model()->IsReadOnly();
}

QString TZViewTable::DefaultFilter()
{
    const QString filter = GetString(QStringLiteral("DefaultFilter"));
    // The brackets keep the filter whole when it is joined with other conditions: "A = 1 or B = 2"
    // becomes "(A = 1 or B = 2)", and a following "and" cannot split it. An empty filter stays
    // empty and does not become "()".
    return filter.isEmpty() ? QString() : u'(' + filter + u')';
}

QString TZViewTable::DefaultSorting()
{
    const QString sorting = GetString(QStringLiteral("DefaultSorting"));
    return sorting.isEmpty() ? Model()->DefaultSorting() : sorting;
}

QString TZViewTable::DatabaseName()
{
    // A router found for the table comes first, then the view's, then the model's database. The
    // table is passed as the context, unlike in TZDataView, which passes the view.
    if (TQelNode* router = FindNode(QStringLiteral("DatabaseRouter")))
        return DatabaseRouterFactory()->GetDatabaseName(router->AsString(), this, router);
    const QString name = View()->DatabaseName();
    return name.isEmpty() ? Model()->DatabaseName() : name;
}

TZViewField* TZViewTable::FindField(const QString& AName)
{
    // Searches by node name, so a field read through a reference is found as "Customer.City", not
    // by its alias "Customer_City". Null when the view does not hold the field; FieldByName raises
    // an error instead.
    return As<TZViewField>(FieldsNode()->FindChild(AName));
}

TZViewField* TZViewTable::FieldByName(const QString& AName)
{
    return As<TZViewField>(FieldsNode()->ChildByName(AName));
}

TZViewField* TZViewTable::FindFieldByAliasedName(const QString& AAliasedName)
{
    const int count = FieldCount();
    // Compares the names that stores and records use, ignoring case. A field "Customer.City"
    // without an alias is found as "Customer_City".
    for (int i = 0; i < count; ++i)
        if (SameText(Fields(i)->AliasedName(), AAliasedName))
            return Fields(i);
    return nullptr;
}

TZViewField* TZViewTable::FieldByAliasedName(const QString& AAliasedName)
{
    if (TZViewField* field = FindFieldByAliasedName(AAliasedName))
        return field;
    throw EZError(Format(TranslateText(QStringLiteral("ViewField %s not found.")), {AAliasedName}));
}

TZViewField* TZViewTable::FindFieldByDBColumnName(const QString& ADBColumnName)
{
    const int count = FieldCount();
    // Compares the model field's column, whatever the alias. Fields read through a reference take
    // part too, and the first match in the view's order wins.
    for (int i = 0; i < count; ++i)
        if (SameText(Fields(i)->ModelField()->DBColumnName(), ADBColumnName))
            return Fields(i);
    return nullptr;
}

TZViewField* TZViewTable::FieldByDBColumnName(const QString& ADBColumnName)
{
    if (TZViewField* field = FindFieldByDBColumnName(ADBColumnName))
        return field;
    throw EZError(Format(TranslateText(QStringLiteral("Couldn't find a field with DB column name %s.")),
                         {ADBColumnName}));
}

TZViewField* TZViewTable::FindFieldByModelField(TZModelField* AModelField)
{
    const int count = FieldCount();
    // Compares node pointers, not names, so two models with a field of the same name are not
    // confused.
    for (int i = 0; i < count; ++i)
        if (Fields(i)->ModelField() == AModelField)
            return Fields(i);
    return nullptr;
}

TZViewField* TZViewTable::FieldByModelField(TZModelField* AModelField)
{
    if (TZViewField* field = FindFieldByModelField(AModelField))
        return field;
    throw EZError(Format(TranslateText(QStringLiteral("ViewField not found for model field %s.")),
                         {AModelField ? AModelField->FieldName() : QString()}));
}

QList<TZViewField*> TZViewTable::FieldsByModelFields(const QList<TZModelField*>& AModelFields)
{
    QList<TZViewField*> result;
    // The result keeps the order of the input. The first model field that the view does not hold
    // raises an error, so the result never has gaps.
    for (TZModelField* modelField : AModelFields)
        result.append(FieldByModelField(modelField));
    return result;
}

TZViewField* TZViewTable::FindParentField(const QString& AFieldName)
{
    const QString separator = TZConfig::Instance()->MultiFieldSeparator();
    QString name = AFieldName;
    // The first part stands for a composite name: with "#" as separator, "Company#Code" is looked
    // up as "Company". The empty test matters because every string contains the empty string.
    if (!separator.isEmpty() && name.contains(separator))
        name = name.left(name.indexOf(separator));
    TZModelField* modelField = Model()->FindField(name);
    // Null for an unknown name and for a field that is not part of a reference; neither is an
    // error.
    if (!modelField || !modelField->ParentField())
        return nullptr;
    return FindFieldByModelField(modelField->ParentField());
}

QString TZViewTable::ApplyFieldAliasedName(const QString& AFieldName)
{
    TZViewField* field = FindField(AFieldName);
    // A name that the view does not know is returned unchanged. This serves the physical fields of
    // a reference: they are not view fields, yet records hold them under their model names.
    return field ? field->AliasedName() : AFieldName;
}

QStringList TZViewTable::GetFieldNames()
{
    const int count = FieldCount();
    if (count == 0)
        return Model()->Fields()->GetFieldNames();
    QStringList names;
    // FieldName() drops the reference part, so "Customer.City" is listed as "City".
    for (int i = 0; i < count; ++i)
        names << Fields(i)->FieldName();
    return names;
}

QStringList TZViewTable::GetKeyFieldAliasedNames()
{
    // The model's key order is kept, since callers pair these names with key values by position. A
    // key field that the view does not hold keeps its model name.
    QStringList names = Model()->GetKeyFieldNames();
    for (QString& name : names)
        if (TZViewField* field = FindField(name))
            name = field->AliasedName();
    return names;
}

QList<TZViewField*> TZViewTable::GetFieldArray(const TZViewFieldPredicate& AFilter)
{
    QList<TZViewField*> result;
    const int count = FieldCount();
    // An empty predicate accepts each field. The pointers belong to the view table, so the list
    // must not outlive it.
    for (int i = 0; i < count; ++i)
        if (!AFilter || AFilter(Fields(i)))
            result.append(Fields(i));
    return result;
}

QList<TZFilterByViewField> TZViewTable::GetFilterByFields(const TZFilterByPredicate& APredicate)
{
    QList<TZFilterByViewField> result;
    const int count = FieldCount();
    for (int i = 0; i < count; ++i)
        for (const TZFilterByViewField& relation : Fields(i)->GetFilterByFields())
            if (!APredicate || APredicate(relation))
                result.append(relation);
    return result;
}

TZViewTable* TZViewTable::DetailTableByName(const QString& AName)
{
    return As<TZViewTable>(DetailTablesNode()->ChildByName(AName));
}

int TZViewTable::GetDetailTableIndex(TZViewTable* AViewTable)
{
    // The reverse of DetailTables(I): other children are not counted. The result is -1 for a table
    // that is not a direct detail of this one.
    int index = 0;
    for (TQelNode* child : DetailTablesNode()->NodeList())
        if (auto* table = dynamic_cast<TZViewTable*>(child)) {
            if (table == AViewTable)
                return index;
            ++index;
        }
    return -1;
}

void TZViewTable::AddDetailTable(TZViewTable* AViewTable)
{
    Assert(AViewTable != nullptr, QStringLiteral("TZViewTable.AddDetailTable: Assigned(AViewTable)"));
    DetailTablesNode()->AddChild(AViewTable);
}

QStringList TZViewTable::GetNamePath()
{
    // The main table ends the recursion with an empty path, and each level below adds one element.
    // Layout names and resource URIs are built from this path, so a change here renames both.
    TZViewTable* master = MasterTable();
    if (!master)
        return {};
    QStringList path = master->GetNamePath();
    // The element names the master's detail reference, as layout names
    // have always been made.
    const QString reference = master->ModelDetailReferenceName();
    // Take a main table without a DetailReference, below it a detail of the model "Line" with
    // DetailReference "Lines", and a further detail below that. The first detail has the path
    // "Line", because its master names no reference; the second has "Line", "Lines".
    path << (reference.isEmpty() ? ModelName() : reference);
    return path;
}

TZLayout* TZViewTable::FindLayout(const QString& AKind)
{
    TZDataView* view = View();
    QStringList parts;
    // For the view "Orders", the path "Line" and the kind "Form" the layout is "Orders.Line_Form".
    // Empty parts are dropped, so a view without a name leaves no leading dot.
    for (const QString& part : QStringList{view->PersistentName()} + GetNamePath())
        if (!part.isEmpty())
            parts << part;
    TZViews* views = view->Catalog();
    Assert(views != nullptr, QStringLiteral("TZViewTable.FindLayout: Assigned(View.Catalog)"));
    return views->Layouts()->FindLayout(parts.join(u'.') + u'_' + AKind);
}

QString TZViewTable::GetResourceURI()
{
    const QString viewURI = View()->GetResourceURI();
    // An empty view URI passes down to the tables and their fields. For a main table the name path
    // is empty, so its URI is the view's followed by a slash.
    if (viewURI.isEmpty())
        return QString();
    return viewURI + u'/' + GetNamePath().join(u'/');
}

bool TZViewTable::IsAccessGranted(const QString& AMode)
{
    TZConfig* config = TZConfig::Instance();
    // Both the view table and its model must grant the mode: a view can narrow what the model
    // allows but cannot widen it.
    return config->IsAccessGranted(GetResourceURI(), AMode) &&
           config->IsAccessGranted(Model()->GetResourceURI(), AMode);
}

bool TZViewTable::IsFieldVisible(TZViewField* AField)
{
    Assert(AField != nullptr, QStringLiteral("TZViewTable.IsFieldVisible: Assigned(AField)"));
    if (AField->IsVisible())
        return true;
    // The controller's list can show a field that is hidden by default, but it cannot hide one,
    // because visible fields have already returned. The list holds aliased names, compared
    // ignoring case.
    const QStringList visible = GetStringArray(QStringLiteral("Controller/VisibleFields"));
    return visible.contains(AField->AliasedName(), Qt::CaseInsensitive);
}

TQelNode* TZViewTable::GetDefaultValues(bool AKeyOnly)
{
    // The caller owns the returned node. It is held by a smart pointer until the end, so an error
    // while a default value is worked out does not leak it.
    auto values = std::make_unique<TQelNode>();
    const int count = FieldCount();
    for (int i = 0; i < count; ++i)
        if (!AKeyOnly || Fields(i)->IsKey())
            Fields(i)->AppendDefaultValues(values.get());
    return values.release();
}

void TZViewTable::ApplyRules(const TZRuleApplyProc& AApplyProc)
{
    Assert(static_cast<bool>(AApplyProc), QStringLiteral("TZViewTable.ApplyRules: Assigned(AApplyProc)"));
    // Reading the model's rules does not add an empty "Rules" node to it.
    applyRules(Rules(), ownRules(Model()), AApplyProc);
}

// ---------------------------------------------------------------------------
// TZViewField: structure and model
// ---------------------------------------------------------------------------

const TClassInfo& TZViewField::GetChildClass(const QString& AName)
{
    if (SameText(AName, rulesName))
        return TZRules::ClassInfo();
    return TZMetadataItem::GetChildClass(AName);
}

TQelNode* TZViewField::FindNode(const QString& APath, bool ACreateMissingNodes)
{
    if (TQelNode* own = TZMetadataItem::FindNode(APath, ACreateMissingNodes))
        return own;
    // FindModelField gives null where ModelField would raise an error, so a property can be read
    // from a field that is not yet in a table or whose model is unknown. The model is never asked
    // to create nodes.
    if (TZModelField* modelField = FindModelField())
        return modelField->FindNode(APath, false);
    return nullptr;
}

void TZViewField::RethrowNamingView(Exception& AError)
{
    rethrowNamingView(this, AError);
}

QStringList TZViewField::NameParts() const
{
    // The form of a name tells where the field comes from: one part is a field of the table's own
    // model, two parts are a reference and a field of the model it leads to. The methods that need
    // to know raise an error for more parts.
    return Name().split(u'.');
}

TZViewTable* TZViewField::Table() const
{
    auto* fields = dynamic_cast<TZViewFields*>(Parent());
    TZViewTable* table = fields ? fields->Table() : nullptr;
    // Raises an error for a detached field, so callers use the result without a test.
    // FindModelField checks the parent itself to avoid this.
    Assert(table != nullptr, QStringLiteral("TZViewField.Table: the field is in a view table"));
    return table;
}

QString TZViewField::FieldName()
{
    const QStringList parts = NameParts();
    if (parts.size() == 1)
        return parts.first();
    // For "Customer.City" this is "City", while ReferenceName() gives "Customer".
    if (parts.size() == 2)
        return parts.at(1);
    raiseNamed(this, "Couldn't determine field name for field %s.", Name());
}

QString TZViewField::ReferenceName()
{
    const QStringList parts = NameParts();
    // An empty result means a field of the table's own model, not an error.
    if (parts.size() == 1)
        return QString();
    if (parts.size() == 2)
        return parts.first();
    raiseNamed(this, "Couldn't determine referenced model name for field %s.", Name());
}

QString TZViewField::ModelName()
{
    const QStringList parts = NameParts();
    QString result;
    if (parts.size() == 1) {
        result = Table()->ModelName();
    } else if (parts.size() == 2) {
        try {
            // For "Customer.City" the table's model must have a reference "Customer", and the
            // model it leads to is the answer. When the first part is no reference, or the name
            // has more than two parts, the result stays empty and the error below is raised.
            TZModelField* reference = Table()->Model()->FieldByName(parts.first());
            if (reference->IsReference())
                result = reference->ReferencedModelName();
        } catch (EQelError& e) {
            RethrowNamingView(e);
        }
    }
    if (result.isEmpty())
        raiseNamed(this, "Couldn't determine model name for field %s.", Name());
    return result;
}

TZModel* TZViewField::Model()
{
    const QString name = ModelName();
    // The catalog comes from the table's model, so both ends of a reference are looked up in the
    // same set of models.
    TZModels* models = Table()->Model()->Catalog();
    Assert(models != nullptr, QStringLiteral("TZViewField.Model: Assigned(Table.Model.Catalog)"));
    try {
        return models->ModelByName(name);
    } catch (EQelError& e) {
        RethrowNamingView(e);
    }
}

TZModelField* TZViewField::ModelField()
{
    const QString name = FieldName();
    try {
        return Model()->FieldByName(name);
    } catch (EQelError& e) {
        RethrowNamingView(e);
    }
}

TZModelField* TZViewField::FindModelField()
{
    auto* fields = dynamic_cast<TZViewFields*>(Parent());
    if (!fields || !fields->Table())
        return nullptr;
    // Any failure, such as a malformed name or an unknown model, is reported as no model field.
    // This makes the method fit for questions; code that needs the field calls ModelField and gets
    // the reason.
    try {
        return Model()->FindField(FieldName());
    } catch (const Exception&) {
        return nullptr;
    }
}

bool TZViewField::HasModelField()
{
    return FindModelField() != nullptr;
}

bool TZViewField::IsAutoAddField() const
{
    // The dot decides, so a dotted field written in the view by hand counts as well as one that
    // FieldsNode added.
    return Name().contains(u'.');
}

bool TZViewField::IsReference()
{
    // A field read through a reference is normally no reference itself: "Customer.Country" is a
    // plain value here even when Country is a reference in the customer's model, because its model
    // is not the table's.
    return Model() == Table()->Model() && ModelField()->IsReference();
}

bool TZViewField::IsDetailReference()
{
    TZViewTable* table = Table();
    // True for the field that ties a detail to its master. IsDetail() must be tested first, since
    // ModelDetailReference() asserts it.
    return table->IsDetail() && table->ModelDetailReference()->ReferenceField() == ModelField();
}

bool TZViewField::IsKey()
{
    // The key of a referenced model is no key of this table, hence the comparison of model names.
    // HasModelField() comes before ModelField(), which would raise an error for a missing field.
    return ModelName() == Table()->ModelName() && HasModelField() && ModelField()->IsKey();
}

TZModelField* TZViewField::ReferenceField()
{
    TZModel* model = Model();
    TZModel* tableModel = Table()->Model();
    // Null for a field of the table's own model; otherwise the field of the table's model that
    // leads to this field's model.
    return model == tableModel ? nullptr : tableModel->FindReferenceField(model);
}

// ---------------------------------------------------------------------------
// TZViewField: names
// ---------------------------------------------------------------------------

QString TZViewField::Alias()
{
    // The alias is the node's own value; the other properties of the field are its child nodes.
    return AsString();
}

// The name under which stores, records and resource URIs know the field. Without an alias,
// "Customer.City" becomes "Customer_City". The error is reached only when the alias and the node
// name are both empty.
QString TZViewField::AliasedName()
{
    QString name = Alias();
    if (name.isEmpty())
        name = QString(Name()).replace(u'.', u'_');
    if (name.isEmpty())
        raiseNamed(this, "ViewField %s must have an alias.", Name());
    return name;
}

QString TZViewField::DBName()
{
    const QString name = Name();
    // A dotted name gives its last part as written, without asking the model: "Customer.City"
    // gives "City". A plain name is translated to the model's column name.
    if (name.contains(u'.'))
        return name.mid(name.lastIndexOf(u'.') + 1);
    return ModelField()->DBColumnName();
}

QString TZViewField::AliasedDBName()
{
    QString name = Alias();
    // The column under which a query returns the field. TZViewTableHeaderField::DataSetFieldName
    // uses it to match the data set with the record.
    if (name.isEmpty())
        name = DBName().replace(u'.', u'_');
    if (name.isEmpty())
        raiseNamed(this, "ViewField %s must have an alias.", Name());
    return name;
}

QString TZViewField::QualifiedDBName()
{
    const QStringList parts = NameParts();
    if (parts.size() == 1)
        return Model()->DBTableName() + u'.' + ModelField()->DBColumnName();
    if (parts.size() != 2)
        FieldName(); // raises the field-name error
    TZViewField* reference = nullptr;
    try {
        reference = Table()->FieldByName(parts.first());
    } catch (EQelError& e) {
        RethrowNamingView(e);
    }
    // The prefix is the reference's column and not the referenced table, so two references to the
    // same table give different prefixes. With the column CUSTOMER_ID for the reference and CITY
    // for the field, the result is "CUSTOMER_ID.CITY".
    if (reference->IsReference())
        return reference->ModelField()->DBColumnName() + u'.' + ModelField()->DBColumnName();
    return Name();
}

QString TZViewField::QualifiedAliasedDBName()
{
    QString name = Alias();
    if (name.isEmpty())
        name = QualifiedDBName().replace(u'.', u'_');
    if (name.isEmpty())
        raiseNamed(this, "ViewField %s must have an alias.", Name());
    return name;
}

QString TZViewField::DBNameOrExpression()
{
    // A reference is shown by the caption field of the model it leads to, so the caption's column
    // or expression stands in for the key.
    if (IsReference())
        return ModelField()->ReferencedModel()->CaptionField()->DBColumnNameOrExpression();
    const QString expression = Expression();
    return expression.isEmpty() ? DBName() : expression;
}

QString TZViewField::QualifiedDBNameOrExpression()
{
    // Uses the reference's column as the prefix, in the same way as QualifiedDBName does for
    // dotted fields. With the column CUSTOMER_ID and the caption column NAME this is
    // "CUSTOMER_ID.NAME".
    if (IsReference())
        return DBName() + u'.' + ModelField()->ReferencedModel()->CaptionField()->DBColumnNameOrExpression();
    const QString expression = Expression();
    return expression.isEmpty() ? QualifiedDBName() : expression;
}

QString TZViewField::QualifiedAliasedDBNameOrExpression()
{
    if (Name().isEmpty())
        throw EZError(TranslateText(QStringLiteral("Missing field name.")));
    const QString expression = Expression();
    // The expression is followed by the field name as its column alias: the field Total with "Qty
    // * Price" gives "Qty * Price Total". A plain column gets an alias only when the view states
    // one.
    if (!expression.isEmpty())
        return expression + u' ' + FieldName();
    const QString alias = Alias();
    return alias.isEmpty() ? QualifiedDBName() : QualifiedDBName() + u' ' + alias;
}

QString TZViewField::FieldNamesForUpdate()
{
    // A reference is not written under its own name but through its physical fields, joined in the
    // form of the composite header field that TZViewTableStore adds.
    if (IsReference())
        return ModelField()->ReferenceFieldNames().join(TZConfig::Instance()->MultiFieldSeparator());
    return FieldName();
}

QString TZViewField::GetURLFieldName()
{
    // The prefix marks the extra text field that a store adds next to a picture field.
    // IsURLFieldName must test for the same prefix.
    return QStringLiteral("_URL_") + AliasedName();
}

bool TZViewField::IsURLFieldName(const QString& AFieldName)
{
    return AFieldName.startsWith(QLatin1String("_URL_"));
}

// ---------------------------------------------------------------------------
// TZViewField: types and presentation
// ---------------------------------------------------------------------------

TQelDataType* TZViewField::DataType()
{
    const QString name = GetString(QStringLiteral("DataType"));
    if (name.isEmpty())
        return ModelField()->DataType();
    try {
        // A type named in the view replaces the model's; an error about the name reports the view
        // that holds it.
        return DataTypeFactory()->GetDataType(name);
    } catch (EQelError& e) {
        RethrowNamingView(e);
    }
}

TQelDataType* TZViewField::ActualDataType()
{
    TQelDataType* type = DataType();
    // Tests the type and not IsReference(), so a dotted field whose own type is a reference is
    // resolved to its caption type as well.
    if (!isReferenceType(type))
        return type;
    return ModelField()->ReferencedModel()->CaptionField()->DataType();
}

TFieldType TZViewField::FieldType()
{
    if (IsReference())
        return ModelField()->ReferencedModel()->CaptionField()->DataType()->GetFieldType();
    return DataType()->GetFieldType();
}

bool TZViewField::IsBlob()
{
    return DataType()->IsBlob(Size());
}

QString TZViewField::LabelPath(const QString& AName) const
{
    return labelPath(AName);
}

QString TZViewField::DisplayLabel()
{
    const QString label = GetString(LabelPath(QStringLiteral("DisplayLabel")));
    // An empty label counts as not set and gives way to the model's. The form and grid labels
    // follow the same rule, each with its own counterpart in the model.
    return label.isEmpty() ? ModelField()->DisplayLabel() : label;
}

QString TZViewField::DisplayLabel_Form()
{
    const QString label = GetString(LabelPath(QStringLiteral("DisplayLabel_Form")));
    return label.isEmpty() ? ModelField()->DisplayLabel_Form() : label;
}

QString TZViewField::DisplayLabel_Grid()
{
    const QString label = GetString(LabelPath(QStringLiteral("DisplayLabel_Grid")));
    return label.isEmpty() ? ModelField()->DisplayLabel_Grid() : label;
}

QString TZViewField::Hint()
{
    const QString hint = GetString(QStringLiteral("Hint"));
    return hint.isEmpty() ? ModelField()->Hint() : hint;
}

QString TZViewField::DisplayTemplate()
{
    // The presence of the node decides, unlike with the labels: an empty template in the view
    // switches off the one in the model.
    if (TQelNode* node = FindNode(QStringLiteral("DisplayTemplate")))
        return QelTranslatedString(node->AsString());
    return ModelField()->DisplayTemplate();
}

QString TZViewField::DisplayFormat()
{
    QString format = GetString(QStringLiteral("DisplayFormat"));
    if (format.isEmpty())
        format = ModelField()->DisplayFormat();
    // Without a display format in the view or in the model, values are shown as they are edited.
    return format.isEmpty() ? EditFormat() : format;
}

QString TZViewField::EditFormat()
{
    const QString format = GetString(QStringLiteral("EditFormat"));
    return format.isEmpty() ? ModelField()->EditFormat() : format;
}

int TZViewField::DisplayWidth()
{
    // Zero stands for not set, here and in DecimalPrecision and Size, so a zero in the view gives
    // way to the model's number.
    const int width = GetInteger(QStringLiteral("DisplayWidth"), 0);
    return width != 0 ? width : ModelField()->DisplayWidth();
}

int TZViewField::DecimalPrecision()
{
    const int precision = GetInteger(QStringLiteral("DecimalPrecision"), 0);
    return precision != 0 ? precision : ModelField()->DecimalPrecision();
}

int TZViewField::Size()
{
    const int size = GetInteger(QStringLiteral("Size"), 0);
    return size != 0 ? size : ModelField()->Size();
}

QString TZViewField::DefaultFilter()
{
    const QString filter = GetString(QStringLiteral("DefaultFilter"));
    return filter.isEmpty() ? ModelField()->DefaultFilter() : filter;
}

QString TZViewField::DefaultFilterConnector()
{
    const QString connector = GetString(QStringLiteral("DefaultFilterConnector"));
    return connector.isEmpty() ? ModelField()->DefaultFilterConnector() : connector;
}

QString TZViewField::LookupFilter()
{
    const QString filter = GetString(QStringLiteral("LookupFilter"));
    return filter.isEmpty() ? ModelField()->LookupFilter() : filter;
}

QString TZViewField::FileNameField()
{
    const QString name = GetString(QStringLiteral("FileNameField"));
    return name.isEmpty() ? ModelField()->FileNameField() : name;
}

TQelPairs TZViewField::AllowedValues()
{
    if (TQelNode* node = FindNode(QStringLiteral("AllowedValues"))) {
        const TQelPairs pairs = node->GetChildPairs(false);
        // An empty list counts as not given, so the model's values stay in force; a view cannot
        // clear them with an empty node.
        if (!pairs.isEmpty())
            return pairs;
    }
    return ModelField()->AllowedValues();
}

TQelPairs TZViewField::GetColorsAsPairs()
{
    TQelNode* node = FindNode(QStringLiteral("Colors"));
    // Without a node there are no colours, and the empty list is a normal result.
    return node ? node->GetChildPairs(true) : TQelPairs();
}

bool TZViewField::BlankValue()
{
    if (TQelNode* node = FindNode(QStringLiteral("BlankValue")))
        return node->AsBoolean();
    return ModelField()->BlankValue();
}

int TZViewField::AutoCompleteMinChars()
{
    if (TQelNode* node = FindNode(QStringLiteral("AutoCompleteMinChars")))
        return node->AsInteger();
    return ModelField()->AutoCompleteMinChars();
}

bool TZViewField::GetEmptyAsNull()
{
    if (TQelNode* node = FindNode(QStringLiteral("EmptyAsNull")))
        return node->AsBoolean();
    return ModelField()->EmptyAsNull();
}

bool TZViewField::IsRequired()
{
    // The view can make an optional field required but cannot relax a required one: false in the
    // view with true in the model still gives true.
    const bool modelRequired = ModelField()->IsRequired();
    if (TQelNode* node = FindNode(QStringLiteral("IsRequired")))
        return node->AsBoolean() || modelRequired;
    return modelRequired;
}

bool TZViewField::CanInsert()
{
    // Permission stated by a node still needs a model field that can be modified at all. Without a
    // node, a dotted field refuses and a plain one follows the model. CanUpdate works the same
    // way.
    if (TQelNode* node = FindNode(QStringLiteral("CanInsert")))
        return node->AsBoolean() && ModelField()->CanActuallyModify();
    return !IsAutoAddField() && ModelField()->CanInsert();
}

bool TZViewField::CanUpdate()
{
    if (TQelNode* node = FindNode(QStringLiteral("CanUpdate")))
        return node->AsBoolean() && ModelField()->CanActuallyModify();
    return !IsAutoAddField() && ModelField()->CanUpdate();
}

bool TZViewField::IsReadOnly()
{
    return GetBoolean(QStringLiteral("IsReadOnly"), false);
}

bool TZViewField::IsVisible()
{
    return GetBoolean(QStringLiteral("IsVisible"), true);
}

bool TZViewField::IsPassword()
{
    return GetBoolean(QStringLiteral("IsPassword"), false);
}

bool TZViewField::IsPicture()
{
    return GetBoolean(QStringLiteral("IsPicture"), false);
}

QString TZViewField::Expression()
{
    return GetString(QStringLiteral("Expression"));
}

TZRules* TZViewField::Rules()
{
    return As<TZRules>(FindChild(rulesName, true));
}

// ---------------------------------------------------------------------------
// TZViewField: behaviour
// ---------------------------------------------------------------------------

bool TZViewField::CanEditField(bool AInsertOperation)
{
    // Each test can only refuse. The last one leaves out fields of another model, which are shown
    // through a reference and are not stored in this table's rows, even if CanInsert or CanUpdate
    // has allowed them.
    if (IsReadOnly() || !IsAccessGranted(QStringLiteral("MODIFY")))
        return false;
    if (!(AInsertOperation ? CanInsert() : CanUpdate()))
        return false;
    TZViewTable* table = Table();
    return !table->IsReadOnly() && Model() == table->Model();
}

Variant TZViewField::DefaultValue()
{
    Variant value = ExpandDefaultValueMacros(GetValue(QStringLiteral("DefaultValue")));
    // The model's default serves only when the view gives none; an empty text in the view is not
    // null and stays.
    if (value.IsNull())
        value = ModelField()->DefaultValue();
    // Text is expanded once more, which also covers a default that came from the model. A null
    // becomes an empty text on the way, so a string field without a default yields "" and not
    // null; AppendDefaultValues tests for both.
    if (DataType()->InheritsFrom(TQelStringDataType::ClassInfo())) {
        QString text = VarToStr(value);
        DefaultMacroExpansionEngine()->Expand(text);
        value = Variant(text);
    }
    return value;
}

void TZViewField::AppendDefaultValues(TQelNode* ANode)
{
    Assert(ANode != nullptr, QStringLiteral("TZViewField.AppendDefaultValues: Assigned(ANode)"));
    const Variant value = DefaultValue();
    // A single value is stored under the field's own name and ends the work. Only a reference
    // without one goes on to its physical fields.
    if (!value.IsNull() && !VarToStr(value).isEmpty()) {
        ANode->AddChild(FieldName(), value);
        return;
    }
    if (!IsReference())
        return;
    const QList<TZModelField*> subFields = ModelField()->GetReferenceFields();
    for (TZModelField* subField : subFields) {
        const Variant subValue = subField->DefaultValue();
        if (!subValue.IsNull() && !VarToStr(subValue).isEmpty())
            ANode->AddChild(subField->FieldName(), subValue);
    }
    // The view may give a default for each physical field as children of "DefaultValue". They are
    // applied after the model's defaults and replace them, creating the entries that are still
    // missing.
    if (TQelNode* defaults = FindNode(QStringLiteral("DefaultValue")))
        for (TQelNode* child : defaults->NodeList())
            ANode->FindChild(child->Name(), true)->SetValue(child->Value());
    // With a single physical field, its own entry is already in the form a record reads.
    if (subFields.size() <= 1)
        return;
    const QString separator = TZConfig::Instance()->MultiFieldSeparator();
    QString joined;
    QStringList names;
    // The separate entries are taken out and replaced by one composite entry. The text is copied
    // before its node is removed.
    for (TZModelField* subField : subFields) {
        names << subField->FieldName();
        QString piece;
        if (TQelNode* child = ANode->FindChild(subField->FieldName())) {
            piece = child->AsString();
            ANode->RemoveChild(child);
        }
        // An empty text so far is replaced, not extended: with "#" as separator, "5" and "7" give
        // "5#7", "5" and "" give "5#", but "" and "7" give "7".
        joined = joined.isEmpty() ? piece : joined + separator + piece;
    }
    // Added even when no part has a default, so a reference with several physical fields always
    // leaves a composite entry, with empty text in that case.
    ANode->FindChild(names.join(separator), true)->SetAsString(joined);
}

QList<TZFilterByViewField> TZViewField::GetFilterByFields()
{
    QList<TZFilterByViewField> result;
    TZViewTable* table = Table();
    // Each child names the view field that does the filtering, and its value is the matching field
    // on the referenced side. This field is the one being filtered, the destination of the
    // relation.
    if (TQelNode* filterBy = FindNode(QStringLiteral("FilterBy"))) {
        for (TQelNode* child : filterBy->NodeList()) {
            TZViewField* source = nullptr;
            try {
                source = table->FieldByName(child->Name());
            } catch (EQelError& e) {
                RethrowNamingView(e);
            }
            result.append({this, source, child->AsString()});
        }
        // The node replaces the model's relations altogether; an empty "FilterBy" therefore means
        // no filtering.
        return result;
    }
    // The filtering field must be in the view as well: FieldByModelField raises an error when it
    // is not.
    for (const auto& [modelField, foreignFieldName] : ModelField()->GetFilterByFields())
        result.append({this, table->FieldByModelField(modelField), foreignFieldName});
    return result;
}

QList<TZViewField*> TZViewField::GetDerivedFields()
{
    Assert(IsReference(), QStringLiteral("TZViewField.GetDerivedFields: IsReference"));
    const QString fieldName = FieldName();
    // The reference itself is part of the result, together with the fields read through it: for
    // "Customer" that is "Customer" and, say, "Customer.City". The list of a reference is
    // therefore not empty.
    return Table()->GetFieldArray(
        [this, &fieldName](TZViewField* AField) { return AField == this || AField->ReferenceName() == fieldName; });
}

bool TZViewField::DerivedFieldsExist()
{
    // Asks about other fields only: the reference itself has no ReferenceField() and does not
    // count, unlike in GetDerivedFields.
    TZModelField* modelField = ModelField();
    TZViewTable* table = Table();
    const int count = table->FieldCount();
    for (int i = 0; i < count; ++i)
        if (table->Fields(i)->ReferenceField() == modelField)
            return true;
    return false;
}

bool TZViewField::HasRules()
{
    // Read through ownRules, so that the question does not add an empty "Rules" node to the view
    // or to the model.
    if (TZRules* own = ownRules(this); own && own->RuleCount() > 0)
        return true;
    // Rules on a field of the referenced model do not pass to a dotted field; ApplyRules makes the
    // same exception.
    if (IsAutoAddField())
        return false;
    TZRules* inherited = ownRules(ModelField());
    return inherited && inherited->RuleCount() > 0;
}

void TZViewField::ApplyRules(const TZRuleApplyProc& AApplyProc)
{
    Assert(static_cast<bool>(AApplyProc), QStringLiteral("TZViewField.ApplyRules: Assigned(AApplyProc)"));
    applyRules(Rules(), IsAutoAddField() ? nullptr : ownRules(ModelField()), AApplyProc);
}

QString TZViewField::GetResourceURI()
{
    const QString tableURI = Table()->GetResourceURI();
    // Built from the aliased name, so a changed alias also changes the URI that access rules must
    // match.
    return tableURI.isEmpty() ? QString() : tableURI + u'/' + AliasedName();
}

bool TZViewField::IsAccessGranted(const QString& AMode)
{
    TZConfig* config = TZConfig::Instance();
    // As for the table, both sides must agree: the field in this view and the field in its model.
    return config->IsAccessGranted(GetResourceURI(), AMode) &&
           config->IsAccessGranted(ModelField()->GetResourceURI(), AMode);
}

// ---------------------------------------------------------------------------
// TZViewField: stores and sorting
// ---------------------------------------------------------------------------

namespace {

// The query of a table's database, freed whatever happens.
std::unique_ptr<TQelDBQuery> createQuery(TZViewTable* ATable)
{
    // The connection belongs to the configuration and is only borrowed; the query belongs to the
    // caller.
    TQelDBConnection* connection = TZConfig::Instance()->GetDBConnection(ATable->DatabaseName());
    return std::unique_ptr<TQelDBQuery>(connection->CreateDBQuery());
}

// Serves the plain stores made below. The fields of a view table's own store go through
// TZViewTableStore::AddHeaderField instead.
void addStoreField(TZStore* AStore, const QString& AName, TQelDataType* ADataType)
{
    TZHeaderField* field = AStore->Header()->AddField(AName);
    field->SetDataType(ADataType);
    field->LockDataType();
}

} // namespace

QString TZViewField::BuildSortClause(bool AIsDescending)
{
    TZSQLBuilder builder;
    return builder.GetSortClause(this, AIsDescending);
}

TZStore* TZViewField::CreateReferenceStore()
{
    Assert(IsReference(), QStringLiteral("TZViewField.CreateReferenceStore: IsReference"));
    // The store has a layout but no rows, and the caller owns it. It holds the key fields of the
    // referenced model, its caption and, for several key fields, a composite one.
    auto store = std::make_unique<TZStore>();
    TZModel* referenced = ModelField()->ReferencedModel();
    const QStringList keyNames = referenced->GetKeyFieldNames();
    for (const QString& name : keyNames) {
        TQelDataType* type = referenced->FieldByName(name)->GetActualDataType();
        TQelNode* key = store->Key()->AddChild(name);
        key->SetDataType(type);
        key->LockDataType();
        addStoreField(store.get(), name, type);
    }
    TZModelField* caption = referenced->CaptionField();
    // The caption may itself be a key field, which the loop above has already added.
    if (!store->Header()->FindField(caption->FieldName()))
        addStoreField(store.get(), caption->FieldName(), caption->DataType());
    // For the keys Company and Code, with "#" as separator, this adds a text field "Company#Code",
    // the form in which a record carries the whole key. A single key needs none, as the joined
    // name would be the key's own.
    if (keyNames.size() > 1)
        addStoreField(store.get(), keyNames.join(TZConfig::Instance()->MultiFieldSeparator()),
                      DataTypeFactory()->GetDataType(QStringLiteral("String")));
    return store.release();
}

TZStore* TZViewField::CreateReferencedModelStore(const Variant& AKeyValues)
{
    Assert(IsReference(), QStringLiteral("TZViewField.CreateReferencedModelStore: IsReference"));
    auto store = std::make_unique<TZStore>();
    TZModel* referenced = ModelField()->ReferencedModel();
    const QStringList keyNames = referenced->GetKeyFieldNames();
    // Takes each physical field of the referenced model, not just those the view shows, and
    // repeats the key fields in the store's key.
    referenced->EnumPhysicalFields([&](TZModelField* AField) {
        addStoreField(store.get(), AField->FieldName(), AField->GetActualDataType());
        if (keyNames.contains(AField->FieldName())) {
            TQelNode* key = store->Key()->AddChild(AField->FieldName());
            key->SetDataType(AField->GetActualDataType());
            key->LockDataType();
        }
    });
    std::unique_ptr<TQelDBQuery> query = createQuery(Table());
    TZSQLBuilder::CreateAndExecute(
        [&](TZSQLBuilder* ABuilder) { ABuilder->BuildSingletonSelectQuery(referenced, query.get(), AKeyValues); });
    store->Load(query.get(), false, true);
    return store.release();
}

TZStore* TZViewField::CreateDerivedFieldsStore(const QString& AKeyValues)
{
    Assert(IsReference(), QStringLiteral("TZViewField.CreateDerivedFieldsStore: IsReference"));
    const QList<TZViewField*> derived = GetDerivedFields();
    Assert(!derived.isEmpty(), QStringLiteral("TZViewField.CreateDerivedFieldsStore: derived fields exist"));
    auto store = std::make_unique<TZStore>();
    // Off while the header is built and the row is loaded, so that filling the store does not
    // count as editing. They must be on again before the caller gets the store.
    store->DisableChangeNotifications();
    // The aliased names matter: FieldChanged finds the matching fields of its record by them.
    for (TZViewField* field : derived)
        addStoreField(store.get(), field->AliasedName(), field->DataType());
    std::unique_ptr<TQelDBQuery> query = createQuery(Table());
    // Stays false when the builder makes no query for the key. The store is then returned without
    // rows, and FieldChanged sets the derived fields to null.
    bool found = false;
    TZSQLBuilder::CreateAndExecute(
        [&](TZSQLBuilder* ABuilder) { found = ABuilder->BuildDerivedSelectQuery(this, query.get(), AKeyValues); });
    if (found)
        store->Load(query.get(), false, true);
    store->EnableChangeNotifications();
    return store.release();
}

// ---------------------------------------------------------------------------
// TZViewTableHeader and its fields
// ---------------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TZViewTableHeaderField, TZHeaderField)
TAVORIN_DEFINE_CLASS_INFO(TZViewTableHeader, TZHeader)
TAVORIN_DEFINE_CLASS_INFO(TZViewTableField, TZField)
TAVORIN_DEFINE_CLASS_INFO(TZViewTableRecord, TZRecord)
TAVORIN_DEFINE_CLASS_INFO(TZViewTableRecords, TZRecords)

const TClassInfo& TZViewTableStore::ClassInfo()
{
    // Made with its view table only.
    static const TClassInfo info(QStringLiteral("TZViewTableStore"), &TZStore::ClassInfo());
    return info;
}

TZViewTableHeaderField* TZViewTableHeaderField::SetViewField(TZViewField* AValue, TQelDataType* AOverrideDataType)
{
    FViewField = AValue;
    // The kept data-set name depends on the view field and has to be worked out again.
    FHasDataSetFieldName = false;
    if (!AValue) {
        FViewFieldIsPassword = false;
        FViewFieldDisplayTemplate.clear();
        FViewFieldDecimalPrecision = 2;
        // The own flag keeps lock and unlock in balance: the type is unlocked only if this method
        // locked it, and calling it again does not lock twice.
        if (FDataTypeLocked)
            UnlockDataType();
        FDataTypeLocked = false;
        SetDataType(nullptr);
        return this;
    }
    // Copied so that writing a value does not search the view and the model each time. A later
    // change in the view is not seen until the view field is set again.
    FViewFieldIsPassword = AValue->IsPassword();
    FViewFieldDisplayTemplate = AValue->DisplayTemplate();
    // Read when each number is written as JSON: kept, as the other two.
    FViewFieldDecimalPrecision = AValue->DecimalPrecision();
    if (!FDataTypeLocked)
        LockDataType();
    FDataTypeLocked = true;
    // The override serves fields that share a view field but differ in type, such as the text of a
    // picture's URL or one physical field of a reference.
    SetDataType(AOverrideDataType ? AOverrideDataType : AValue->DataType());
    return this;
}

TZViewTableHeaderField* TZViewTableHeaderField::SetModelField(TZModelField* AValue)
{
    FModelField = AValue;
    FHasDataSetFieldName = false;
    return this;
}

QString TZViewTableHeaderField::DataSetFieldName()
{
    // Worked out once and kept. SetViewField and SetModelField drop the kept name.
    if (FHasDataSetFieldName)
        return FDataSetFieldName;
    QString name = FieldName();
    if (FViewField) {
        if (FViewField->IsReference()) {
            // The physical fields of a reference share its view field, so they are told apart by
            // name and give their own columns. The reference itself and its composite field match
            // none of several and keep their header names.
            for (TZModelField* sub : FViewField->ModelField()->GetReferenceFields())
                if (sub->FieldName() == name) {
                    name = sub->DBColumnName();
                    break;
                }
        } else {
            name = FViewField->AliasedDBName();
        }
    }
    FDataSetFieldName = name;
    FHasDataSetFieldName = true;
    return name;
}

const TClassInfo& TZViewTableHeader::GetChildClass(const QString&)
{
    // The base header creates its fields through this class; the casts in the typed methods below
    // depend on it.
    return TZViewTableHeaderField::ClassInfo();
}

TZViewTableHeaderField* TZViewTableHeader::AddField(const QString& AFieldName)
{
    return As<TZViewTableHeaderField>(TZHeader::AddField(AFieldName));
}

TZViewTableHeaderField* TZViewTableHeader::FindField(const QString& AFieldName)
{
    return As<TZViewTableHeaderField>(TZHeader::FindField(AFieldName));
}

TZViewTableHeaderField* TZViewTableHeader::FieldByName(const QString& AFieldName)
{
    return As<TZViewTableHeaderField>(TZHeader::FieldByName(AFieldName));
}

TZViewTableHeaderField* TZViewTableHeader::Fields(int I) const
{
    return As<TZViewTableHeaderField>(GetField(I));
}

// ---------------------------------------------------------------------------
// TZViewTableField
// ---------------------------------------------------------------------------

TZViewTableRecord* TZViewTableField::ParentRecord() const
{
    return dynamic_cast<TZViewTableRecord*>(Parent());
}

TZViewTableHeaderField* TZViewTableField::HeaderField() const
{
    return dynamic_cast<TZViewTableHeaderField*>(TZField::HeaderField());
}

TZViewField* TZViewTableField::ViewField() const
{
    TZViewTableHeaderField* header = HeaderField();
    // Null when the field has no header entry or the entry has no view field. The callers then
    // fall back to the plain TZField behaviour or leave the rules out.
    return header ? header->ViewField() : nullptr;
}

TZModelField* TZViewTableField::ModelField() const
{
    TZViewTableHeaderField* header = HeaderField();
    return header ? header->ModelField() : nullptr;
}

bool TZViewTableField::IsPhysicalPartOfReference()
{
    TZViewField* viewField = ViewField();
    // All header fields of a reference share one view field, and the model field tells them apart.
    // The reference and its composite field carry the reference's model field, while a physical
    // part carries its own.
    return viewField && viewField->IsReference() && ModelField() != viewField->ModelField();
}

bool TZViewTableField::GetEmptyAsNull()
{
    TZViewField* viewField = ViewField();
    return viewField ? viewField->EmptyAsNull() : TZField::GetEmptyAsNull();
}

int TZViewTableField::GetDecimalPrecision()
{
    TZViewTableHeaderField* header = HeaderField();
    return header && header->ViewField() ? header->ViewFieldDecimalPrecision() : TZField::GetDecimalPrecision();
}

QString TZViewTableField::GetJSONText(bool AForDisplay, bool AEmptyNulls, bool& AIsNull)
{
    AIsNull = false;
    TZViewTableHeaderField* header = HeaderField();
    TZViewField* viewField = header ? header->ViewField() : nullptr;
    // The mask comes before the null test, so a password field without a value looks the same as
    // one with a value. The number of stars follows the display width, not the text: a width of 20
    // gives 8 stars, a width of 5 gives 5.
    if (AForDisplay && viewField && header->ViewFieldIsPassword())
        return QString(std::clamp(viewField->DisplayWidth(), 0, 8), u'*');
    if (IsNull()) {
        // Tells the caller that the text is the JSON literal null and must not be quoted. With
        // AEmptyNulls a null is an ordinary empty text.
        AIsNull = !AEmptyNulls;
        return AEmptyNulls ? QString() : QStringLiteral("null");
    }
    TFormatSettings settings = TZConfig::JSFormatSettings();
    // Changes a local copy of the settings, so that the precision of this field does not reach the
    // next one.
    settings.CurrencyDecimals = quint8(GetDecimalPrecision());
    QString text = DataType()->InternalFormatNodeValue(AForDisplay, this, settings);
    if (!AForDisplay || !viewField || header->ViewFieldDisplayTemplate().isEmpty())
        return text;
    TZViewTableRecord* record = ParentRecord();
    // Ends the recursion between templates. If A shows "{B}" and B shows "{A}", displaying A
    // expands B, which asks for A again; A is in the list by then and gives its plain text.
    if (record && record->FFieldsBeingDisplayed.contains(this))
        return text;
    QString filled = header->ViewFieldDisplayTemplate();
    ReplaceEvery(filled, QStringLiteral("{value}"), text);
    if (record) {
        record->FFieldsBeingDisplayed.append(this);
        // The field must leave the list on an error too, or later displays of this record would
        // skip its template.
        try {
            record->ExpandFieldJSONValues(filled, viewField);
        } catch (...) {
            record->FFieldsBeingDisplayed.removeOne(this);
            throw;
        }
        record->FFieldsBeingDisplayed.removeOne(this);
    }
    return filled;
}

QString TZViewTableField::GetAsJSONValue(bool AForDisplay, bool AQuote, bool AEmptyNulls)
{
    bool isNull = false;
    const QString text = GetJSONText(AForDisplay, AEmptyNulls, isNull);
    // The word null goes out without quotes even when AQuote is set; in quotes it would be a
    // string of four letters.
    if (isNull)
        return text;
    return AQuote ? JSONQuotedString(text) : JSONEscapeLineBreaks(text);
}

QString TZViewTableField::GetAsXMLValue(bool AForDisplay, bool AEmptyNulls)
{
    TZViewTableHeaderField* header = HeaderField();
    // Masks a password for display in the same way as GetJSONText does. The two-argument arg fills
    // both markers in one pass, so a percent sign in the first text is not read as a marker.
    if (AForDisplay && header && header->ViewField() && header->ViewFieldIsPassword())
        return QStringLiteral("<%1>%2</%1>")
            .arg(Name(), QString(std::clamp(header->ViewField()->DisplayWidth(), 0, 8), u'*'));
    return TZField::GetAsXMLValue(AForDisplay, AEmptyNulls);
}

// ---------------------------------------------------------------------------
// TZViewTableRecord
// ---------------------------------------------------------------------------

namespace {

class TReferenceChangeGuard
{
public:
    // Marks the reference whose derived fields are being set, so that FieldChanged can recognise
    // the changes it causes itself. The slot goes back to null however the block ends.
    TReferenceChangeGuard(TZViewField*& ASlot, TZViewField* AValue) : FSlot(ASlot) { FSlot = AValue; }
    ~TReferenceChangeGuard() { FSlot = nullptr; }
    TReferenceChangeGuard(const TReferenceChangeGuard&) = delete;
    TReferenceChangeGuard& operator=(const TReferenceChangeGuard&) = delete;

private:
    TZViewField*& FSlot;
};

// Pieces joined with a separator, an accumulated text that is still empty
// being replaced rather than extended.
QString joinDroppingLeadingEmpty(const QStringList& APieces, const QString& ASeparator)
{
    // With "#" as separator, the pieces "", "5", "" give "5#": the leading empty piece leaves no
    // separator, the trailing one does.
    QString joined;
    for (const QString& piece : APieces)
        joined = joined.isEmpty() ? piece : joined + ASeparator + piece;
    return joined;
}

TZViewTableField* asViewTableField(TZField* AField, const char* AWhere)
{
    auto* field = dynamic_cast<TZViewTableField*>(AField);
    Assert(field != nullptr, QStringLiteral("TZViewTableRecord.%1: the field is a TZViewTableField").arg(QLatin1String(AWhere)));
    return field;
}

} // namespace

const TClassInfo& TZViewTableRecord::GetChildClass(const QString&)
{
    return TZViewTableField::ClassInfo();
}

TZViewTableRecords* TZViewTableRecord::Records() const
{
    return dynamic_cast<TZViewTableRecords*>(TZRecord::Records());
}

TZViewTableStore* TZViewTableRecord::Store() const
{
    return dynamic_cast<TZViewTableStore*>(TZRecord::Store());
}

TZViewTable* TZViewTableRecord::ViewTable() const
{
    // Null for a record outside a view table's store. The rule methods below use the result
    // without a test, so they need a record that is in such a store.
    TZViewTableStore* store = Store();
    return store ? store->ViewTable() : nullptr;
}

TZViewTableField* TZViewTableRecord::Fields(int I) const
{
    return As<TZViewTableField>(GetField(I));
}

TZViewTableField* TZViewTableRecord::FieldByName(const QString& AFieldName) const
{
    return As<TZViewTableField>(TZRecord::FieldByName(AFieldName));
}

TZViewTableField* TZViewTableRecord::FindField(const QString& AFieldName) const
{
    return As<TZViewTableField>(TZRecord::FindField(AFieldName));
}

TZViewTableStore* TZViewTableRecord::DetailStores(int I) const
{
    return As<TZViewTableStore>(GetDetailsStore(I));
}

TZViewTableStore* TZViewTableRecord::AddDetailStore(TZViewTableStore* AStore)
{
    TZRecord::AddDetailStore(AStore);
    return AStore;
}

void TZViewTableRecord::AfterReadFromNode()
{
    // The base comes first: it fills in the values of the node, which the master's keys then
    // overwrite.
    TZRecord::AfterReadFromNode();
    // A detail record stays with its master, whatever the values said.
    if (TZViewTableStore* store = Store())
        if (store->MasterRecord())
            SetDetailFieldValues(store->MasterRecord());
}

QString TZViewTableRecord::GetDataSetFieldName(const QString& AFieldName)
{
    if (TZViewTableField* field = FindField(AFieldName))
        if (TZViewTableHeaderField* header = field->HeaderField())
            return header->DataSetFieldName();
    // A name without a header field is returned unchanged, so callers always get a usable name.
    return AFieldName;
}

QString TZViewTableRecord::GetXMLTagName()
{
    TZViewTable* table = ViewTable();
    return table ? table->ModelName() : TZRecord::GetXMLTagName();
}

void TZViewTableRecord::FieldChanging(TZField* AField, const Variant& AOldValue, Variant& ANewValue, bool& ADoIt)
{
    TZViewTableField* field = asViewTableField(AField, "FieldChanging");
    // Rules work on copies, so an error raised by one of them leaves the caller's value and
    // decision as they were. A rule may replace the value or refuse the change.
    Variant newValue = ANewValue;
    bool doIt = ADoIt;
    if (TZViewField* viewField = field->ViewField())
        viewField->ApplyRules(
            [&](TZRuleImpl* ARule) { ARule->BeforeFieldChange(field, AOldValue, newValue, doIt); });
    // A composite value from a client must have a part per field: one that
    // does not is refused before anything is set.
    if (doIt && field->IsCompositeField() && !newValue.IsNull() && !VarToStr(newValue).isEmpty()) {
        const QString separator = TZConfig::Instance()->MultiFieldSeparator();
        const qsizetype names = field->FieldName().split(separator).size();
        const qsizetype values = VarToStr(newValue).split(separator).size();
        // With "#" as separator, the field "Company#Code" accepts "1#2" and refuses "1". Null and
        // empty text are let through above, because FieldChanged clears each part for them.
        if (names != values)
            throw EZError(Format(TranslateText(QStringLiteral("Field %s has %d parts but its value has %d.")),
                                 {field->FieldName(), int(names), int(values)}));
    }
    ADoIt = doIt;
    // The value as the rules left it is passed back only if the change goes on.
    if (doIt)
        ANewValue = newValue;
}

void TZViewTableRecord::FieldChanged(TZField* AField, const Variant& AOldValue, const Variant& ANewValue)
{
    TZViewTableField* field = asViewTableField(AField, "FieldChanged");
    TZViewField* viewField = field->ViewField();
    const QString separator = TZConfig::Instance()->MultiFieldSeparator();
    const QString name = field->FieldName();
    // A composite field holds no data of its own kind: its value is spread over the physical
    // fields, which must be up to date before the derived fields are read below.
    if (field->IsCompositeField()) {
        const QStringList names = name.split(separator);
        if (ANewValue.IsNull() || VarToStr(ANewValue).isEmpty()) {
            for (const QString& part : names)
                FieldByName(part)->SetToNull();
        } else {
            const QStringList values = VarToStr(ANewValue).split(separator);
            // The loop below takes names and values by the same index, so equal counts must hold
            // here whatever FieldChanging has checked.
            if (values.size() != names.size())
                throw EZError(Format(TranslateText(QStringLiteral("Field %s has %d parts but its value has %d.")),
                                     {name, int(names.size()), int(values.size())}));
            for (qsizetype i = 0; i < names.size(); ++i)
                FieldByName(names.at(i))->SetAsString(values.at(i));
        }
    }
    // A part of a composite key does not refresh the derived fields, because the key is complete
    // only with its last part. The composite field does it once for all of them.
    if (viewField && viewField->IsReference() && !field->IsPartOfCompositeField()) {
        // Under a name other than the view field's own, the changed field is the key, and what is
        // read through the reference has to follow. Under the view field's own name it is the
        // shown caption.
        if (name != viewField->AliasedName()) {
            // A change of the same reference caused by the refresh below ends here; without this
            // test it would start the query again.
            if (FReferenceViewFieldBeingChanged == viewField)
                return;
            TReferenceChangeGuard guard(FReferenceViewFieldBeingChanged, viewField);
            std::unique_ptr<TZStore> derived(viewField->CreateDerivedFieldsStore(VarToStr(ANewValue)));
            // A key that is empty or matches no row gives null, and the derived fields are then
            // cleared, so no values of the previous key remain.
            TZRecord* row = derived->RecordCount() > 0 ? derived->Records()->GetRecordByIndex(0) : nullptr;
            for (int i = 0; i < derived->Header()->FieldCount(); ++i) {
                const QString derivedName = derived->Header()->GetField(i)->FieldName();
                // The store's fields are named as this record's fields are;
                // the data-set name is the fallback of earlier versions.
                TZViewTableField* target = FindField(derivedName);
                if (!target)
                    target = FindField(GetDataSetFieldName(derivedName));
                // The derived fields include the reference's own caption. Setting it comes back
                // into this method under the view field's name and leads to the clearing of
                // dependent fields below.
                if (target)
                    target->SetValue(row ? row->GetField(i)->Value() : Variant::Null());
            }
            viewField->ApplyRules([field](TZRuleImpl* ARule) { ARule->AfterRefreshReferenceField(field); });
        } else if (TZViewTable* table = ViewTable()) {
            // A field filtered by this one may hold a choice that no longer fits, so it is
            // cleared. A destination that is a reference has several record fields with the same
            // view field, and the loop clears each of them.
            for (const TZFilterByViewField& relation : table->GetFilterByFields())
                if (relation.SourceField == viewField)
                    for (int i = 0; i < FieldCount(); ++i)
                        if (Fields(i)->ViewField() == relation.DestinationField)
                            Fields(i)->SetToNull(true);
        }
    }
    TZRecord::FieldChanged(AField, AOldValue, ANewValue);
}

void TZViewTableRecord::ExpandExpression(QString& AExpression)
{
    // The record's own fields are expanded first, then those of the master. For a master with Id
    // 12, "{MasterRecord.Id}" becomes "12"; without a master such markers stay in the text.
    TZRecord::ExpandExpression(AExpression);
    TZViewTableStore* store = Store();
    TZViewTableRecord* master = store ? store->MasterRecord() : nullptr;
    if (!master)
        return;
    for (int i = 0; i < master->FieldCount(); ++i)
        ReplaceEvery(AExpression, Format(QStringLiteral("{MasterRecord.%s}"), {master->GetField(i)->FieldName()}),
                     master->GetField(i)->AsString());
}

void TZViewTableRecord::ExpandFieldJSONValues(QString& AText, TZViewField* ASender)
{
    for (int i = 0; i < FieldCount(); ++i) {
        TZViewTableField* field = Fields(i);
        // The sender's own text has already been put in place of "{value}". Its other record
        // fields, which share the view field, are passed over as well.
        if (field->ViewField() == ASender)
            continue;
        const QString token = u'{' + field->FieldName() + u'}';
        // Getting a field's text may expand that field's own template, so it is done only for
        // fields the text names.
        if (!AText.contains(token))
            continue;
        bool isNull = false;
        // Nulls are asked for as empty text, so the null flag has nothing to report and is not
        // read.
        ReplaceEvery(AText, token, field->GetJSONText(true, true, isNull));
    }
}

void TZViewTableRecord::EnsureDetailStores()
{
    // Existing stores are kept with their rows, so the call may be repeated.
    if (DetailStoreCount() > 0)
        return;
    TZViewTable* table = ViewTable();
    Assert(table != nullptr, QStringLiteral("TZViewTableRecord.EnsureDetailStores: Assigned(ViewTable)"));
    const int count = table->DetailTableCount();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TZViewTableStore> store(table->DetailTables(i)->CreateStore());
        // The master must be set before the store loads or appends: the queries are restricted by
        // it, and new detail records take their keys from it.
        store->SetMasterRecord(this);
        AddDetailStore(store.release());
    }
}

void TZViewTableRecord::LoadDetailStores()
{
    EnsureDetailStores();
    for (int i = 0; i < DetailStoreCount(); ++i) {
        TZViewTableStore* store = DetailStores(i);
        // One load for each detail store at each level. A record with two detail tables of five
        // rows each, where each row has one detail table of its own, needs 2 + 10 = 12 loads.
        store->Load();
        for (int j = 0; j < store->RecordCount(); ++j)
            store->Records()->Records(j)->LoadDetailStores();
    }
}

TZViewTableStore* TZViewTableRecord::FindDetailStoreByModelName(const QString& AModelName, bool AForceLoad)
{
    // Searches the stores that already exist and creates none, so EnsureDetailStores must have
    // run. The first detail table with this model wins.
    for (int i = 0; i < DetailStoreCount(); ++i) {
        TZViewTableStore* store = DetailStores(i);
        if (!SameText(store->ViewTable()->ModelName(), AModelName))
            continue;
        // A store without rows is loaded even when no load is forced; a detail that is really
        // empty is therefore queried again at each call.
        if (AForceLoad || store->RecordCount() == 0)
            store->Load();
        return store;
    }
    return nullptr;
}

TZViewTableStore* TZViewTableRecord::GetDetailStoreByModelName(const QString& AModelName, bool AForceLoad)
{
    if (TZViewTableStore* store = FindDetailStoreByModelName(AModelName, AForceLoad))
        return store;
    throw EZError(Format(TranslateText(QStringLiteral("DetailStore %s not found.")), {AModelName}));
}

void TZViewTableRecord::SetDetailFieldValues(TZViewTableRecord* AMasterRecord)
{
    Assert(AMasterRecord != nullptr, QStringLiteral("TZViewTableRecord.SetDetailFieldValues: Assigned(AMasterRecord)"));
    TZViewTable* table = ViewTable();
    Assert(table != nullptr && table->IsDetail(),
           QStringLiteral("TZViewTableRecord.SetDetailFieldValues: ViewTable.IsDetail"));
    TZViewTable* masterTable = table->MasterTable();
    const QStringList masterNames = masterTable->Model()->GetKeyFieldNames();
    const QStringList detailNames = table->ModelDetailReference()->ReferenceField()->ReferenceFieldNames();
    // Master keys and detail fields are paired by position, so the counts must agree; a shorter
    // list would leave part of the tie unset.
    Assert(!masterNames.isEmpty() && masterNames.size() == detailNames.size(),
           QStringLiteral("TZViewTableRecord.SetDetailFieldValues: as many detail as master key fields"));
    QStringList mappedNames;
    QStringList values;
    for (qsizetype i = 0; i < masterNames.size(); ++i) {
        // Records know their fields by aliased names, while the models give plain ones, so both
        // sides are translated first. A field that the view does not hold keeps its model name.
        TZField* source = AMasterRecord->TZRecord::FieldByName(masterTable->ApplyFieldAliasedName(masterNames.at(i)));
        const QString target = table->ApplyFieldAliasedName(detailNames.at(i));
        TZRecord::FieldByName(target)->SetValue(source->Value());
        mappedNames << target;
        values << source->AsString();
    }
    // A key of several fields also has a composite field, which must agree with its parts. For
    // OrderYear 5 and OrderNumber 17, with "#" as separator, "OrderYear#OrderNumber" is set to
    // "5#17".
    if (masterNames.size() > 1) {
        const QString separator = TZConfig::Instance()->MultiFieldSeparator();
        TZRecord::FieldByName(joinDroppingLeadingEmpty(mappedNames, separator))
            ->SetAsString(joinDroppingLeadingEmpty(values, separator));
    }
}

void TZViewTableRecord::Refresh(bool AStrict)
{
    TZViewTable* table = ViewTable();
    Assert(table != nullptr, QStringLiteral("TZViewTableRecord.Refresh: Assigned(ViewTable)"));
    // The key is taken from the record's present values in the order of the model's key fields,
    // the order in which the query is given them.
    QList<Variant> keyValues;
    for (const QString& name : table->GetKeyFieldAliasedNames())
        keyValues << TZRecord::FieldByName(name)->Value();
    std::unique_ptr<TQelDBQuery> query = createQuery(table);
    TZSQLBuilder::CreateAndExecute([&](TZSQLBuilder* ABuilder) {
        ABuilder->BuildSingletonSelectQuery(table, query.get(), VarArrayOf(keyValues));
    });
    query->Open();
    TDataSet* dataSet = query->DataSet();
    // The row is gone. A strict call raises an error; otherwise the record keeps its values and is
    // marked as clean.
    if (dataSet->Eof()) {
        query->Close();
        if (AStrict)
            throw Exception(QStringLiteral("Record not found"));
        MarkAsClean();
        return;
    }
    ReadFromFields(&dataSet->Fields(), false);
    query->Close();
    // Marked after reading, so that values set from the database do not leave the record looking
    // edited.
    MarkAsClean();
}

void TZViewTableRecord::ApplyNewRecordRules()
{
    // The rules run before the mark, so the field changes they make cannot leave the record in any
    // state but new.
    ViewTable()->ApplyRules([this](TZRuleImpl* ARule) { ARule->NewRecord(this); });
    MarkAsNew();
}

void TZViewTableRecord::ApplyEditRecordRules()
{
    ViewTable()->ApplyRules([this](TZRuleImpl* ARule) { ARule->EditRecord(this); });
}

void TZViewTableRecord::ApplyAfterShowEditWindowRules()
{
    ViewTable()->ApplyRules([this](TZRuleImpl* ARule) { ARule->AfterShowEditWindow(this); });
}

void TZViewTableRecord::ApplyDuplicateRecordRules()
{
    ViewTable()->ApplyRules([this](TZRuleImpl* ARule) { ARule->DuplicateRecord(this); });
}

void TZViewTableRecord::ApplyStateRules(bool ABefore)
{
    // A rule may have changed fields before a later one refuses. The backup lets the whole record
    // go back to its state before the first rule, and the error still reaches the caller.
    Backup();
    try {
        // Read once for all rules, so a rule that changes fields cannot send the next rule to a
        // different event. A clean record has no event and leaves at once.
        const TZRecordState state = State();
        if (state == TZRecordState::rsClean)
            return;
        ViewTable()->ApplyRules([this, state, ABefore](TZRuleImpl* ARule) {
            switch (state) {
            case TZRecordState::rsNew:
                ABefore ? ARule->BeforeAdd(this) : ARule->AfterAdd(this);
                break;
            case TZRecordState::rsDirty:
                ABefore ? ARule->BeforeUpdate(this) : ARule->AfterUpdate(this);
                break;
            case TZRecordState::rsDeleted:
                ABefore ? ARule->BeforeDelete(this) : ARule->AfterDelete(this);
                break;
            case TZRecordState::rsClean:
                break;
            }
        });
    } catch (...) {
        // Taking the values back is no change a field rule may refuse.
        TZViewTableStore* store = Store();
        if (store)
            store->DisableChangeNotifications();
        Restore();
        if (store)
            store->EnableChangeNotifications();
        throw;
    }
}

void TZViewTableRecord::ApplyBeforeRules()
{
    ApplyStateRules(true);
}

void TZViewTableRecord::ApplyAfterRules()
{
    ApplyStateRules(false);
}

void TZViewTableRecord::HandleDeleteFileInstructions()
{
    TZConfig* config = TZConfig::Instance();
    for (int i = 0; i < FieldCount(); ++i) {
        TZViewTableField* field = Fields(i);
        // A file goes only with a field that has been emptied; a field that holds a value is
        // passed over even if it carries an instruction.
        if (!field->IsNull() || !field->DataType()->InheritsFrom(TZFileReferenceDataType::ClassInfo()))
            continue;
        const QString name = NormalizePathDelimiters(field->GetString(QStringLiteral("Sys/DeleteFile")));
        if (name.isEmpty())
            continue;
        // The name comes with a client's record: only a file inside the
        // upload folder may go, and without one nothing does.
        const QString uploadPath = NormalizePathDelimiters(config->UploadPath());
        if (uploadPath.isEmpty())
            continue;
        const QFileInfo uploadInfo(uploadPath);
        // The canonical path resolves links and ".." but is empty for a path that does not exist,
        // so the cleaned absolute path takes its place. The target below is treated the same way,
        // which keeps the two comparable.
        QString folder = uploadInfo.canonicalFilePath();
        if (folder.isEmpty())
            folder = QDir::cleanPath(uploadInfo.absoluteFilePath());
        // A relative name is taken from the upload folder, not from the program's current folder.
        const QString path = IsAbsolutePath(name) ? name : IncludeTrailingPathDelimiter(uploadPath) + name;
        const QFileInfo info(path);
        QString target = info.canonicalFilePath();
        if (target.isEmpty())
            target = QDir::cleanPath(info.absoluteFilePath());
        // The delimiter at the end of the folder is needed: without it, "/data/up2/a.txt" would
        // pass as a file inside "/data/up".
        if (!target.startsWith(IncludeTrailingPathDelimiter(folder)))
            throw EZError(Format(TranslateText(QStringLiteral("Field %s: the file %s is not in the upload folder.")),
                                 {field->FieldName(), name}));
        const QFileInfo targetInfo(target);
        // A file that is already gone is no error, so an instruction may be handled twice. Folders
        // are left alone.
        if (!targetInfo.exists() || !targetInfo.isFile())
            continue;
        // An error stops the loop, and the files deleted for earlier fields stay deleted.
        if (!QFile::remove(target))
            throw EZError(Format(TranslateText(QStringLiteral("Field %s: cannot delete file %s.")),
                                 {field->FieldName(), name}));
    }
}

// ---------------------------------------------------------------------------
// TZViewTableRecords and TZViewTableStore
// ---------------------------------------------------------------------------

const TClassInfo& TZViewTableRecords::GetChildClass(const QString&)
{
    return TZViewTableRecord::ClassInfo();
}

QString TZViewTableRecords::GetXMLTagName()
{
    TZViewTableStore* store = Store();
    // The rows are wrapped in the model's plural name, while each record uses the model's name.
    return store && store->ViewTable() ? store->ViewTable()->Model()->PluralModelName() : TZRecords::GetXMLTagName();
}

TZViewTableRecord* TZViewTableRecords::Append()
{
    return As<TZViewTableRecord>(TZRecords::Append());
}

TZViewTableRecord* TZViewTableRecords::AppendAndInitialize()
{
    return As<TZViewTableRecord>(TZRecords::AppendAndInitialize());
}

TZViewTableRecord* TZViewTableRecords::FindRecord(TQelNode* AValues) const
{
    return As<TZViewTableRecord>(TZRecords::FindRecord(AValues));
}

TZViewTableRecord* TZViewTableRecords::GetRecord(TQelNode* AValues) const
{
    return As<TZViewTableRecord>(TZRecords::GetRecord(AValues));
}

TZViewTableRecord* TZViewTableRecords::Records(int I) const
{
    return As<TZViewTableRecord>(GetRecordByIndex(I));
}

TZViewTableStore* TZViewTableRecords::Store() const
{
    return dynamic_cast<TZViewTableStore*>(TZRecords::Store());
}

TZViewTableStore::TZViewTableStore(TZViewTable* AViewTable) : FViewTable(AViewTable)
{
    Assert(AViewTable != nullptr, QStringLiteral("TZViewTableStore.Create: Assigned(AViewTable)"));
    const QString separator = TZConfig::Instance()->MultiFieldSeparator();
    TQelDataType* stringType = DataTypeFactory()->GetDataType(QStringLiteral("String"));
    const int count = AViewTable->FieldCount();
    for (int i = 0; i < count; ++i) {
        // One view field can give several header fields. For a reference "Customer" with the
        // physical fields Company and Code, and "#" as separator, they are "Customer", "Company",
        // "Code" and "Company#Code".
        TZViewField* field = AViewTable->Fields(i);
        TZModelField* modelField = field->ModelField();
        const bool isReference = field->IsReference();
        const bool readable = field->IsAccessGranted(QStringLiteral("READ"));
        // A reference is not marked as key itself; its physical fields below carry the key.
        AddHeaderField(field->AliasedName(), field->DataType(), field->IsKey() && !isReference, readable, field,
                       modelField);
        // A picture gets a second text field for its URL, readable under the same right as the
        // picture.
        if (field->IsPicture())
            AddHeaderField(field->GetURLFieldName(), stringType, false, readable, field, modelField);
        if (!isReference)
            continue;
        const QList<TZModelField*> subFields = modelField->GetReferenceFields();
        Assert(!subFields.isEmpty(), QStringLiteral("TZViewTableStore.Create: the reference has sub-fields"));
        QStringList names;
        for (TZModelField* sub : subFields) {
            names << sub->FieldName();
            // Type, key and access come from the physical field, but the view field stays the
            // reference, which is how FieldChanged sees that a key change concerns it.
            AddHeaderField(sub->FieldName(), sub->DataType(), sub->IsKey() && !sub->IsReference(),
                           sub->IsAccessGranted(QStringLiteral("READ")), field, sub);
        }
        // With one physical field the joined name is the name just added, and AddHeaderField
        // passes over it; only several fields give a composite one. Its access follows the first
        // part.
        AddHeaderField(names.join(separator), stringType, false,
                       subFields.first()->IsAccessGranted(QStringLiteral("READ")), field, modelField);
    }
}

void TZViewTableStore::AddHeaderField(const QString& AName, TQelDataType* ADataType, bool AIsKey, bool AIsReadable,
                                      TZViewField* AViewField, TZModelField* AModelField)
{
    // A field the user may not read has no place in the store.
    if (!AIsKey && !AIsReadable)
        return;
    // The key is settled before the header is searched, so a name that is already in the header
    // can still become part of the key. Key fields get this far even when unreadable, because
    // records are found by them.
    if (AIsKey && !Key()->FindChild(AName)) {
        TQelNode* key = Key()->AddChild(AName);
        key->SetDataType(ADataType);
        key->LockDataType();
    }
    // The first field of a name wins: a physical field that the view also lists itself keeps the
    // entry that was made first.
    if (Header()->FindField(AName))
        return;
    Header()->AddField(AName)->SetViewField(AViewField, ADataType)->SetModelField(AModelField);
}

const TClassInfo& TZViewTableStore::GetChildClass(const QString& AName)
{
    if (SameText(AName, QStringLiteral("Header")))
        return TZViewTableHeader::ClassInfo();
    if (SameText(AName, QStringLiteral("Records")))
        return TZViewTableRecords::ClassInfo();
    return TZStore::GetChildClass(AName);
}

TZViewTableHeader* TZViewTableStore::Header()
{
    return As<TZViewTableHeader>(TZStore::Header());
}

TZViewTableRecords* TZViewTableStore::Records()
{
    return As<TZViewTableRecords>(TZStore::Records());
}

int TZViewTableStore::Load(const QString& AFilter, const QString& ASort, int AFrom, int AFor,
                           const TZRecordProc& AForEachRecord)
{
    Assert(FViewTable != nullptr, QStringLiteral("TZViewTableStore.Load: Assigned(ViewTable)"));
    std::unique_ptr<TQelDBQuery> query = createQuery(FViewTable);
    // Means not counted. A real count of 0 must be returned as 0, so zero could not serve as the
    // mark.
    int total = -1;
    // A page needs a count of its own, as the loaded rows do not tell the total. With AFrom 0,
    // AFor 20 and 135 matching rows, up to 20 are loaded and 135 is returned; without paging, the
    // number of records is the answer.
    if (AFrom != 0 || AFor != 0) {
        TZSQLBuilder::CreateAndExecute([&](TZSQLBuilder* ABuilder) {
            ABuilder->BuildCountQuery(FViewTable, AFilter, query.get(), FMasterRecord);
        });
        query->Open();
        total = query->DataSet()->Fields().Fields(0)->AsInteger();
        // The same query object runs the selection next, so it is closed first.
        query->Close();
    }
    TZSQLBuilder::CreateAndExecute([&](TZSQLBuilder* ABuilder) {
        ABuilder->BuildSelectQuery(FViewTable, AFilter, ASort, query.get(), FMasterRecord, AFrom, AFor);
    });
    try {
        TZStore::Load(query.get(), false, false, AForEachRecord);
    } catch (...) {
        query->Close();
        throw;
    }
    query->Close();
    return total >= 0 ? total : RecordCount();
}

TZViewTableRecord* TZViewTableStore::AppendRecord(TQelNode* AValues)
{
    auto* record = As<TZViewTableRecord>(TZStore::AppendRecord(AValues));
    // Values given by the caller are read from a node, and AfterReadFromNode sets the master's
    // keys for those; here just the record made without values is left to do.
    if (FMasterRecord && !AValues)
        record->SetDetailFieldValues(FMasterRecord);
    return record;
}

TNameTranslator TZViewTableStore::KeyNameTranslator()
{
    // The function holds the view table and not this store, so it stays usable for as long as the
    // view exists. It turns field names into the aliased names used in the store.
    TZViewTable* table = FViewTable;
    return [table](const QString& AName) {
        TZViewField* field = table->FindField(AName);
        return field ? field->AliasedName() : AName;
    };
}

TZViewTableRecord* TZViewTableStore::GetRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                                               int AValueIndex)
{
    return As<TZViewTableRecord>(TZStore::GetRecord(AKey, AFormatSettings, KeyNameTranslator(), AValueIndex));
}

TZViewTableRecord* TZViewTableStore::FindRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                                                int AValueIndex)
{
    return As<TZViewTableRecord>(TZStore::FindRecord(AKey, AFormatSettings, KeyNameTranslator(), AValueIndex));
}

TZViewTableStore* TZViewTable::CreateStore()
{
    // The caller owns the store. The store keeps a pointer to this view table, which must outlive
    // it.
    return new TZViewTableStore(this);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down
// ---------------------------------------------------------------------------

void RegisterZoppoMetadataDataView()
{
    // Each class is tested first, so the function can be called again without registering a name
    // twice.
    if (!ViewRegistry()->HasClass(QStringLiteral("Sys$Data")))
        ViewRegistry()->RegisterClass(QStringLiteral("Sys$Data"), &TZDataView::ClassInfo());
    if (!DataTypeRegistry()->HasClass(QStringLiteral("FileReference")))
        DataTypeRegistry()->RegisterClass(QStringLiteral("FileReference"), &TZFileReferenceDataType::ClassInfo());
    if (!DataTypeRegistry()->HasClass(QStringLiteral("HTMLMemo")))
        DataTypeRegistry()->RegisterClass(QStringLiteral("HTMLMemo"), &TZHTMLMemoDataType::ClassInfo());
}

void UnregisterZoppoMetadataDataView()
{
    DataTypeRegistry()->UnregisterClass(QStringLiteral("HTMLMemo"));
    DataTypeRegistry()->UnregisterClass(QStringLiteral("FileReference"));
    // Asks for the registry only if it still exists, since the order in which things are shut down
    // may have removed it already.
    if (TZViewRegistry::HasInstance())
        ViewRegistry()->UnregisterClass(QStringLiteral("Sys$Data"));
}
