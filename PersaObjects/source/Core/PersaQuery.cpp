/*
 * Wraps hooks that a derived query overrides in a fixed public protocol. SetCommand stores and
 * translates the text, and Open translates it again before InternalOpen runs. ObjectCount and
 * Objects add the cap and the missing-object error to the raw hooks, and the bulk operations are
 * loops over these two. Loops that must not trigger loading ask ObjectFetched before touching a
 * result. The result class name and the parameters come from parsing FCommand afresh in a
 * temporary command object, so neither needs an open query.
 */
#include "PersaQuery.h"

#include "PersaCommand.h"
#include "PersaConnector.h"
#include "PersaObject.h"
#include "Params.h"
#include "Reflection.h"
#include "MessageText.h"

namespace PersaQueryMessages {

// Objects fills the three %s in order: class name, object reference, reason. Both language texts
// must keep that order.
QString ERR_RECUPERO()
{
    return MessageText(QStringLiteral("PersaQuery"), QStringLiteral("ERR_RECUPERO"),
                               QStringLiteral("Errore nel recupero dell'oggetto %s('%s'): \"%s\""),
                               QStringLiteral("Error retrieving the object %s('%s'): \"%s\""));
}

QString STR_OGGETTO_NON_DISPONIBILE()
{
    return MessageText(QStringLiteral("PersaQuery"), QStringLiteral("STR_OGGETTO_NON_DISPONIBILE"),
                               QStringLiteral("Oggetto non disponibile!"),
                               QStringLiteral("Object not available!"));
}

} // namespace PersaQueryMessages


const TClassInfo& TPersaQuery::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaQuery>("TPersaQuery").Parent<TComponent>().Factory());
    return info;
}

TPersaQuery::TPersaQuery(TPersaConnector* connector) : TComponent(nullptr), FConnector(connector)
{
}

TPersaQuery::~TPersaQuery() = default;

void TPersaQuery::SetCommand(const QString& value)
{
    if (value == FCommand)
        return;
    FCommand = value;
    // Runs for an empty text too, so an override has to cope with an empty command here, unlike in
    // Open.
    TranslateCommand();
}

void TPersaQuery::SetActive(bool value)
{
    // GetActive answers false in the base, so there SetActive(false) does nothing and
    // SetActive(true) opens on every call.
    if (value == Active())
        return;
    if (value)
        Open();
    else
        Close();
}

int TPersaQuery::ObjectCount()
{
    const int count = InternalGetObjectCount();
    // A limit of 10 turns 25 results into 10 and leaves 7 as 7; a limit of 0 leaves 25.
    return FMaxCount != 0 && FMaxCount < count ? FMaxCount : count;
}

TObject* TPersaQuery::Objects(int index)
{
    // The index goes to the hook unchecked: MaxCount limits ObjectCount, not what can be asked for
    // here.
    TObject* object = InternalGetObjects(index);
    if (!object)
        throw EPersaAccessError(PersaQueryMessages::ERR_RECUPERO(),
                                {ObjectClassName(), ObjectReferenceId(index), PersaQueryMessages::STR_OGGETTO_NON_DISPONIBILE()});
    return object;
}

void TPersaQuery::Open()
{
    if (!FCommand.isEmpty())
        TranslateCommand();
    InternalOpen();
}

void TPersaQuery::Close()
{
    InternalClose();
}

// An exception from Store ends the loop, leaving later objects unstored while earlier ones have
// already been stored.
void TPersaQuery::ApplyChanges()
{
    for (int i = 0; i < ObjectCount(); ++i) {
        if (!ObjectFetched(i))
            continue;
        if (auto* object = dynamic_cast<TPersaObject*>(Objects(i)))
            object->Store(TPersaConflictAction::caFail);
    }
}

bool TPersaQuery::HasChangedObject()
{
    for (int i = 0; i < ObjectCount(); ++i) {
        if (!ObjectFetched(i))
            continue;
        if (auto* object = dynamic_cast<TPersaObject*>(Objects(i)); object && object->IsChanged())
            return true;
    }
    return false;
}

// Compares by identity, and answers false for an object whose result is not fetched yet.
bool TPersaQuery::HasObject(TObject* object)
{
    for (int i = 0; i < ObjectCount(); ++i)
        if (ObjectFetched(i) && Objects(i) == object)
            return true;
    return false;
}

// Has no ObjectFetched test, so every counted result is requested. If one fails, those before it
// are already in the list.
void TPersaQuery::GetObjectList(QList<TPersaObject*>& list)
{
    for (int i = 0; i < ObjectCount(); ++i)
        list.append(As<TPersaObject>(Objects(i)));
}

bool TPersaQuery::GetActive()
{
    return false;
}

const TClassInfo& TPersaQuery::GetObjectClass()
{
    return GetClass(ObjectClassName());
}

QString TPersaQuery::GetObjectClassName()
{
    TPersaQueryCommand command;
    command.SetText(FCommand);
    return command.ResultClassName();
}

void TPersaQuery::FetchParams(const QString&, TParams* params)
{
    InternalFetchParams(params);
}

TParams* TPersaQuery::GetParams()
{
    return nullptr;
}

void TPersaQuery::SetParamsValue(TParams*)
{
}

namespace {

// Walks the parse tree depth first, each node before its children. Names met as A, B, A yield A
// and B, because FindParam stops the second A.
void CollectParams(const TPersaPQLObject* node, TParams* params)
{
    if (auto* param = dynamic_cast<const TPersaPQLParam*>(node)) {
        if (!params->FindParam(param->ParamName()))
            params->CreateParam(TFieldType::ftUnknown, param->ParamName(), TParamType::ptInput);
    }
    for (int i = 0; i < node->ObjectCount(); ++i)
        CollectParams(node->Objects(i), params);
}

} // namespace

void TPersaQuery::InternalFetchParams(TParams* params)
{
    if (!params)
        return;
    TPersaQueryCommand command;
    command.SetText(FCommand);
    CollectParams(&command, params);
}

int TPersaQuery::InternalAddObject(TObject*)
{
    return -1;
}

void TPersaQuery::InternalClose()
{
}

int TPersaQuery::InternalGetObjectCount()
{
    return 0;
}

TObject* TPersaQuery::InternalGetObjects(int)
{
    return nullptr;
}

int TPersaQuery::InternalIndexOfObject(TObject*)
{
    return -1;
}

void TPersaQuery::InternalInsertObject(int, TObject*)
{
}

void TPersaQuery::InternalOpen()
{
}

void TPersaQuery::InternalRefreshObjects()
{
}

void TPersaQuery::InternalReleaseObject(TObject*)
{
}

int TPersaQuery::InternalRemoveObject(TObject*)
{
    return -1;
}

// A query that loads results on demand must override this, or ApplyChanges and the searches will
// request every result.
bool TPersaQuery::ObjectFetched(int)
{
    return true;
}

void TPersaQuery::TranslateCommand()
{
}

QString TPersaQuery::InternalGetObjectReferenceId(int index)
{
    return QStringLiteral("Query.Object[%1]").arg(index);
}
