// Views, stored procedures, scripts and layouts.

#include "DictModel.h"
#include "DictModelPrivate.h"

#include "Format.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <algorithm>

using namespace GryGlobal;

namespace {

// The name writer shared by views, stored procedures and scripts; the name
// is also the object's Id.
void setSqlObjectName(TPzPersaObject* self, TPersaString* attribute, const QString& value)
{
    // Setting the name it already has does nothing, which spares the uniqueness search. The
    // comparison is with the stored form and respects case.
    if (value == attribute->GetValue())
        return;
    // This check and the next raise before anything is written, so a refused name leaves both the
    // attribute and the Id as they were. An empty value passes this one.
    if (!IsValidObjectName(value))
        RaiseDictionaryErrorFmt(ERR_NOME_NON_VALIDO(), {value});
    // Uniqueness can only be judged against a store, so an object without a connector takes any
    // valid name. Passing self keeps the object from counting as its own clash.
    if (TPersaConnector* connector = self->Connector())
        CheckDictionaryNameUnique(connector, value, self);
    attribute->SetValue(StorageUpperCase ? value.toUpper() : value);
    self->SetId(value);
}

} // namespace

// ---- TDictView ------------------------------------------------------------------------------------

const TClassInfo& TDictView::ClassInfo()
{
    using C = TDictView;
    // Built on the first call and shared by later ones. The properties are registered with their
    // setters, so a name written through reflection passes the same checks as a direct call to
    // SetViLgName.
    static const TClassInfo info(TClassInfoBuilder<C>("TDictView")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_ViLgName", &C::_ViLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_ViMsSql", &C::_ViMsSql)
                                     .Field("_ViOracle", &C::_ViOracle)
                                     .Field("_ViDb2", &C::_ViDb2)
                                     .Field("_ViIb", &C::_ViIb)
                                     .Field("_ModuleName", &C::_ModuleName)
                                     .Property("ViLgName", &C::ViLgName, &C::SetViLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("ViMsSql", &C::ViMsSql, &C::SetViMsSql)
                                     .Property("ViOracle", &C::ViOracle, &C::SetViOracle)
                                     .Property("ViDb2", &C::ViDb2, &C::SetViDb2)
                                     .Property("ViIb", &C::ViIb, &C::SetViIb)
                                     .Property("ModuleName", &C::ModuleName, &C::SetModuleName));
    return info;
}

TDictView* TDictView::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                               TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // The static cast relies on ClassInfo() being the class asked for; passing another class's
    // info here would make the cast invalid.
    return static_cast<TDictView*>(
        TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

int TDictView::GetCount(TPersaConnector* connector)
{
    return CountStoredObjects(connector, QStringLiteral("TDictView"));
}

void TDictView::SetViLgName(const QString& value)
{
    setSqlObjectName(this, _ViLgName, value);
}

void TDictView::SetModuleName(const QString& value)
{
    // Module names are held in upper case, so "sales" and "SALES" name the same module.
    _ModuleName->SetValue(value.toUpper());
}

void TDictView::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    // The base check runs first, and both add to the same errorList, so one pass can gather the
    // problems of the common and the view's own attributes.
    CheckAttributes(errorList, {_Id_Help, _ViDb2, _ViIb, _ViLgName, _ViMsSql, _ViOracle, _ModuleName});
}

void TDictView::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    // The attribute must exist by now: BeforeCreateAttributes makes it, and this hook runs after
    // creation. An empty name gets through SetViLgName, so the need for a name is declared here.
    _ViLgName->SetRequired(true);
}

void TDictView::AfterRefresh()
{
    TDictPersaObject::AfterRefresh();
    // Runs once the base step is done, so that ModuleName() is the value just read. AfterRetrieve
    // does the same, which keeps the remembered module in step with the store whichever way the
    // view was loaded.
    RememberStoredModule(ModuleName());
}

void TDictView::AfterRetrieve()
{
    TDictPersaObject::AfterRetrieve();
    RememberStoredModule(ModuleName());
}

void TDictView::AfterStore()
{
    TDictPersaObject::AfterStore();
    // Second half of the pair begun by MemberBeforeStore in BeforeStore. Both get the current
    // module name, so the module must not change between them.
    MemberAfterStore(this, ModuleName());
}

TDictView::~TDictView()
{
    // Frees what BeforeCreateAttributes made. Both go through OwnAttributes, so one list of
    // attributes serves for making and freeing and the two cannot drift apart.
    OwnAttributes(TOwnAttributes::Free);
}

void TDictView::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _ViLgName, _Id_Help, _ViMsSql, _ViOracle, _ViDb2, _ViIb, _ModuleName);
}

void TDictView::BeforeCreateAttributes()
{
    // The view's own attributes are made before the base step runs, so they are already there for
    // whatever that step does with them.
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

void TDictView::BeforeDispose()
{
    TDictPersaObject::BeforeDispose();
    // The module name is handed over while the object still exists in the store; AfterDispose then
    // passes only the object.
    MemberBeforeDispose(this, ModuleName());
}

void TDictView::AfterDispose()
{
    TDictPersaObject::AfterDispose();
    MemberAfterDispose(this);
}

void TDictView::BeforeStore()
{
    TDictPersaObject::BeforeStore();
    // Set after the base step, so the zero replaces a stamp which that step may have set.
    SetUpdateTimeStamp(0);
    MemberBeforeStore(this, ModuleName());
}

QString TDictView::GetCaption() const
{
    // Name and description are joined by a bar, for example "CUSTVIEW|Customers by area". The bar
    // stays when the description is empty.
    return ViLgName() + QLatin1Char('|') + Description();
}

// ---- TDictStoredProc ------------------------------------------------------------------------------

const TClassInfo& TDictStoredProc::ClassInfo()
{
    using C = TDictStoredProc;
    // Same arrangement as for views: one shared instance, with properties bound to their setters
    // so that reflection cannot go round the name checks.
    static const TClassInfo info(TClassInfoBuilder<C>("TDictStoredProc")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_SpLgName", &C::_SpLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_ModuleName", &C::_ModuleName)
                                     .Field("_SpMsSql", &C::_SpMsSql)
                                     .Field("_SpOracle", &C::_SpOracle)
                                     .Field("_SpDb2", &C::_SpDb2)
                                     .Field("_SpIB", &C::_SpIB)
                                     .Property("SpLgName", &C::SpLgName, &C::SetSpLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("ModuleName", &C::ModuleName, &C::SetModuleName)
                                     .Property("SpMsSql", &C::SpMsSql, &C::SetSpMsSql)
                                     .Property("SpOracle", &C::SpOracle, &C::SetSpOracle)
                                     .Property("SpDb2", &C::SpDb2, &C::SetSpDb2)
                                     .Property("SpIB", &C::SpIB, &C::SetSpIB));
    return info;
}

TDictStoredProc* TDictStoredProc::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                           TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TDictStoredProc*>(
        TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

int TDictStoredProc::GetCount(TPersaConnector* connector)
{
    return CountStoredObjects(connector, QStringLiteral("TDictStoredProc"));
}

void TDictStoredProc::SetSpLgName(const QString& value)
{
    // Shares the name rules of views and scripts, so a procedure cannot take the name of a stored
    // view, script, table, relation or trigger when a connector is present.
    setSqlObjectName(this, _SpLgName, value);
}

void TDictStoredProc::SetModuleName(const QString& value)
{
    _ModuleName->SetValue(value.toUpper());
}

void TDictStoredProc::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    // Covers the same attributes that OwnAttributes makes, so an attribute added to one list has
    // to be considered for the other.
    CheckAttributes(errorList, {_Id_Help, _SpDb2, _SpIB, _ModuleName, _SpLgName, _SpMsSql, _SpOracle});
}

void TDictStoredProc::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    _SpLgName->SetRequired(true);
    // A procedure must belong to a module; views and scripts require only their name.
    _ModuleName->SetRequired(true);
}

void TDictStoredProc::AfterRefresh()
{
    TDictPersaObject::AfterRefresh();
    // Read after the base refresh so that the module remembered is the stored one, not a value
    // from before the refresh.
    RememberStoredModule(ModuleName());
}

void TDictStoredProc::AfterRetrieve()
{
    TDictPersaObject::AfterRetrieve();
    RememberStoredModule(ModuleName());
}

void TDictStoredProc::AfterStore()
{
    TDictPersaObject::AfterStore();
    MemberAfterStore(this, ModuleName());
}

TDictStoredProc::~TDictStoredProc()
{
    // The list in OwnAttributes must match what was made, because it also decides what is freed
    // here.
    OwnAttributes(TOwnAttributes::Free);
}

void TDictStoredProc::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _SpLgName, _Id_Help, _ModuleName, _SpMsSql, _SpOracle, _SpDb2, _SpIB);
}

void TDictStoredProc::BeforeCreateAttributes()
{
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

void TDictStoredProc::BeforeDispose()
{
    TDictPersaObject::BeforeDispose();
    MemberBeforeDispose(this, ModuleName());
}

void TDictStoredProc::AfterDispose()
{
    TDictPersaObject::AfterDispose();
    MemberAfterDispose(this);
}

void TDictStoredProc::BeforeStore()
{
    TDictPersaObject::BeforeStore();
    SetUpdateTimeStamp(0);
    // Comes last, so the module handling sees the object after the base preparation. AfterStore
    // completes it with MemberAfterStore.
    MemberBeforeStore(this, ModuleName());
}

QString TDictStoredProc::GetCaption() const
{
    return SpLgName() + QLatin1Char('|') + Description();
}

// ---- TDictScript ----------------------------------------------------------------------------------

const TClassInfo& TDictScript::ClassInfo()
{
    using C = TDictScript;
    static const TClassInfo info(TClassInfoBuilder<C>("TDictScript")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_ScLgName", &C::_ScLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_ScMsSql", &C::_ScMsSql)
                                     .Field("_ScOracle", &C::_ScOracle)
                                     .Field("_ScDb2", &C::_ScDb2)
                                     .Field("_ScIB", &C::_ScIB)
                                     .Field("_ScriptType", &C::_ScriptType)
                                     .Field("_ScriptObject", &C::_ScriptObject)
                                     .Field("_ModuleName", &C::_ModuleName)
                                     .Property("ScLgName", &C::ScLgName, &C::SetScLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("ScMsSql", &C::ScMsSql, &C::SetScMsSql)
                                     .Property("ScOracle", &C::ScOracle, &C::SetScOracle)
                                     .Property("ScDb2", &C::ScDb2, &C::SetScDb2)
                                     .Property("ScIB", &C::ScIB, &C::SetScIB)
                                     .Property("ScriptType", &C::ScriptType, &C::SetScriptType)
                                     .Property("ScriptObject", &C::ScriptObject, &C::SetScriptObject)
                                     .Property("ModuleName", &C::ModuleName, &C::SetModuleName));
    return info;
}

int TDictScript::GetCount(TPersaConnector* connector)
{
    return CountStoredObjects(connector, QStringLiteral("TDictScript"));
}

// Returns the highest Id_Help among the stored scripts, not a free number: the caller adds the
// step. The result is 0 when there are no scripts.
int TDictScript::NextScriptNumber(TPersaConnector* connector)
{
    int highest = 0;
    ForEachStoredObject(connector, QStringLiteral("TDictScript"), [&](TPersaObject* object) {
        if (auto* script = dynamic_cast<TDictScript*>(object))
            highest = std::max(highest, script->Id_Help());
        // Always continues, because the scripts come in no promised order and the highest number
        // may be the last one read.
        return true;
    });
    return highest;
}

void TDictScript::SetScLgName(const QString& value)
{
    setSqlObjectName(this, _ScLgName, value);
}

TDictScriptType* TDictScript::ScriptType() const
{
    // Null both when no type is set and when the reference leads to an object of another class.
    return _ScriptType->HasReference() ? dynamic_cast<TDictScriptType*>(_ScriptType->Value()) : nullptr;
}

void TDictScript::SetScriptType(TDictScriptType* value)
{
    if (value == ScriptType())
        return;
    // The reference is written first because IsTableScript and BuildScriptName read it.
    _ScriptType->SetValue(value);
    // Only table scripts keep their table. Changing BCT to ACT keeps it, and a name BCT_CUSTOMER
    // becomes ACT_CUSTOMER; changing to another type clears it, and the name then stays as it was.
    if (!IsTableScript())
        SetScriptObject(QString());
    BuildScriptName();
}

void TDictScript::SetScriptObject(const QString& value)
{
    // An empty value skips the lookup and clears the table. Any other value must be the physical
    // name of a table the connector can find; without a connector no table is found, so the call
    // raises.
    if (!value.isEmpty()) {
        TPersaConnector* connector = ConnectorOrNull();
        // The table is fetched only to prove that it exists. The smart pointer holds it for this
        // block, and the script keeps just the name.
        TPersaObjectPtr<TDictTable> table(connector ? TDictTable::GetTableByPhName(connector, value) : nullptr);
        if (!table)
            RaisePersaErrorFmt(ERR_TABELLA_LOOKUP_REL_NON_ESISTE(), {value, ScLgName()});
    }
    _ScriptObject->SetValue(value);
    BuildScriptName();
}

void TDictScript::SetModuleName(const QString& value)
{
    _ModuleName->SetValue(value.toUpper());
}

bool TDictScript::IsTableScript() const
{
    if (!_ScriptType->HasReference())
        return false;
    // Decided by the type's id, so the type object itself is not needed. The comparison respects
    // case.
    const QString id = _ScriptType->ObjectId();
    return id == QLatin1String("BCT") || id == QLatin1String("ACT");
}

void TDictScript::BuildScriptName()
{
    // Type BCT with table Customer gives BCT_CUSTOMER. While either part is missing the current
    // name stands. Going through SetScLgName means the built name is checked and becomes the Id,
    // so setting the type or the table can raise for a name already taken.
    if (_ScriptType->HasReference() && !ScriptObject().isEmpty())
        SetScLgName(_ScriptType->ObjectId() + QLatin1Char('_') + ScriptObject().toUpper());
}

void TDictScript::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    CheckAttributes(errorList, {_Id_Help, _ScDb2, _ScIB, _ScLgName, _ScMsSql, _ScOracle, _ModuleName});
}

void TDictScript::AfterCreate()
{
    TDictPersaObject::AfterCreate();
    // Only a script without a number gets one, so a number already present is kept. Without a
    // connector it stays 0.
    if (Id_Help() == 0)
        if (TPersaConnector* connector = ConnectorOrNull()) {
            // Declared outside the try block so that a failed read leaves it at 0 and the script
            // still gets a number.
            int highest = 0;
            try {
                highest = NextScriptNumber(connector);
            } catch (const EPersaError&) {
                // A connector that reaches no store holds no scripts.
            }
            // Numbers go up in steps of ten from the highest: the first script gets 10, and after
            // 10, 20 and 35 the next gets 45.
            SetId_Help(highest + 10);
        }
}

void TDictScript::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    // BuildScriptName may leave the name empty when the type or the table is missing, so the name
    // is declared required here.
    _ScLgName->SetRequired(true);
}

void TDictScript::AfterRefresh()
{
    TDictPersaObject::AfterRefresh();
    RememberStoredModule(ModuleName());
}

void TDictScript::AfterRetrieve()
{
    TDictPersaObject::AfterRetrieve();
    // Follows the base step for the same reason as in AfterRefresh: the module has to be the one
    // just loaded.
    RememberStoredModule(ModuleName());
}

void TDictScript::AfterStore()
{
    TDictPersaObject::AfterStore();
    MemberAfterStore(this, ModuleName());
}

TDictScript::~TDictScript()
{
    OwnAttributes(TOwnAttributes::Free);
}

void TDictScript::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _ScLgName, _Id_Help, _ScMsSql, _ScOracle, _ScDb2, _ScIB, _ModuleName);
}

void TDictScript::BeforeCreateAttributes()
{
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

void TDictScript::BeforeDispose()
{
    TDictPersaObject::BeforeDispose();
    MemberBeforeDispose(this, ModuleName());
}

void TDictScript::AfterDispose()
{
    TDictPersaObject::AfterDispose();
    MemberAfterDispose(this);
}

void TDictScript::BeforeStore()
{
    TDictPersaObject::BeforeStore();
    SetUpdateTimeStamp(0);
    // Reads the module name at the moment of storing, so a change made through SetModuleName since
    // loading is what the module handling sees.
    MemberBeforeStore(this, ModuleName());
}

QString TDictScript::GetCaption() const
{
    return ScLgName() + QLatin1Char('|') + Description();
}

// ---- TDictLayout ----------------------------------------------------------------------------------

const TClassInfo& TDictLayout::ClassInfo()
{
    using C = TDictLayout;
    static const TClassInfo info(TClassInfoBuilder<C>("TDictLayout")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_LayLgName", &C::_LayLgName)
                                     .Field("_LayLgTab", &C::_LayLgTab)
                                     .Field("_LayObject", &C::_LayObject)
                                     .Field("_LayStdType", &C::_LayStdType)
                                     .Field("_LayCustomLayout", &C::_LayCustomLayout)
                                     .Property("LayLgName", &C::LayLgName, &C::SetLayLgName)
                                     .Property("LayLgTab", &C::LayLgTab, &C::SetLayLgTab)
                                     .Property("LayObject", &C::LayObject, &C::SetLayObject)
                                     .Property("LayStdType", &C::LayStdType, &C::SetLayStdType)
                                     .Property("LayCustomLayout", &C::LayCustomLayout, &C::SetLayCustomLayout));
    return info;
}

TDictTable* TDictLayout::OwnerTable() const
{
    // Null when the layout has no owner or the owner is not a table, so callers have to test the
    // result.
    return dynamic_cast<TDictTable*>(Owner());
}

QString TDictLayout::LayLgTab() const
{
    const TDictTable* table = OwnerTable();
    const QString value = table ? table->TabLgName() : QString();
    // The table name is derived from the owner, and the attribute is only a copy for storage,
    // brought up to date when this getter runs. Comparing first avoids writing an attribute that
    // already matches. The write is possible in a const method because the member is a pointer.
    if (_LayLgTab->GetValue() != value)
        _LayLgTab->SetValue(value);
    return value;
}

void TDictLayout::SetLayLgName(const QString& value)
{
    // Has to be taken before the name is written, since it compares the description with the old
    // name. A description equal to the name follows it: with both CUST_M, renaming to CUST_E
    // changes both, while a description "Main map" is kept.
    const bool followed = Description() == LayLgName();
    _LayLgName->SetValue(value);
    if (followed || Description().isEmpty())
        SetDescription(value);
}

void TDictLayout::SetLayObject(const QString& value)
{
    // Exactly "M" or "E" is accepted; lower case and an empty value raise before anything changes.
    if (value != QLatin1String("M") && value != QLatin1String("E"))
        RaisePersaError(ERR_LAYOUT_OBJ_MAPPA_ERRATO());
    // The old code is needed after the write, to tell a standard name from one chosen by hand.
    const QString previous = LayObject();
    _LayObject->SetValue(value);
    const TDictTable* table = OwnerTable();
    // On table CUSTOMER, going from M to E turns CUSTOMER_M into CUSTOMER_E, while a name such as
    // MYLAYOUT is left alone. SetLayLgName may carry the description along.
    if (LayLgName().isEmpty() || LayLgName() == StandardLayoutName(table, previous))
        SetLayLgName(StandardLayoutName(table, value));
}

void TDictLayout::SetLayStdType(const QString& value)
{
    // Checked like the object code: one of three exact letters, or an error with the old value
    // kept. The layout name does not depend on it.
    if (value != QLatin1String("L") && value != QLatin1String("T") && value != QLatin1String("C"))
        RaisePersaError(ERR_LAYOUT_STD_ERRATO());
    _LayStdType->SetValue(value);
}

void TDictLayout::BeforeStore()
{
    TDictPersaObject::BeforeStore();
    // Layouts take no part in the module steps that views, procedures and scripts run here.
    SetUpdateTimeStamp(0);
}

QString StandardLayoutName(const TDictTable* table, const QString& layObject)
{
    // Table CUSTOMER with M gives CUSTOMER_M. Without a table only the underscore and the code
    // remain, as in _M, so SetLayObject can still recognise the name of a layout that has no
    // owner.
    return (table ? table->TabLgName() : QString()) + QLatin1Char('_') + layObject;
}
