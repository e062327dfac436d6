/*
 * Implements actions that move through, change, post or refresh a data set reached through a data
 * source. HandlesTarget has to accept a target first: UpdateTarget and ExecuteTarget use the
 * result of GetDataSet without a null test. An action with a DataSource of its own accepts that
 * one source, while an action without one accepts a data source that has a data set. UpdateTarget
 * then enables or disables the action from the data set's present state, and ExecuteTarget makes
 * the one matching call.
 */
#include "DBActns.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Reflection.h"

namespace {

// Shared by Post and Cancel, which are enabled when it holds, and by Edit, which needs it to be
// false. A closed data set is in none of the three states, so Post and Cancel get by without an
// Active test.
bool InEditModes(const TDataSet* ds)
{
    const TDataSetState s = ds->State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert || s == TDataSetState::dsSetKey;
}

} // namespace

const TClassInfo& TDataSetAction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDataSetAction>("TDataSetAction")
                                     .Parent<TAction>()
                                     .Factory<TComponent*>()
                                     .Property("DataSource", &TDataSetAction::DataSource,
                                               &TDataSetAction::SetDataSource));
    return info;
}

TDataSetAction::TDataSetAction(TComponent* owner) : TAction(owner) {}

TDataSetAction::~TDataSetAction()
{
    // Going through the setter takes this action off the source's notification list, so the source
    // does not later notify a destroyed action.
    SetDataSource(nullptr);
}

void TDataSetAction::SetDataSource(TDataSource* value)
{
    if (value == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveFreeNotification(this);
    FDataSource = value;
    if (value)
        value->FreeNotification(this);
}

void TDataSetAction::Notification(TComponent* component, TOperation operation)
{
    TAction::Notification(component, operation);
    // The pointer is cleared directly, so the source that is being removed gets no
    // RemoveFreeNotification call.
    if (operation == TOperation::opRemove && component == FDataSource)
        FDataSource = nullptr;
}

TDataSet* TDataSetAction::GetDataSet(TObject* target) const
{
    auto* source = dynamic_cast<TDataSource*>(target);
    return source ? source->DataSet() : nullptr;
}

bool TDataSetAction::HandlesTarget(TObject* target)
{
    // The target must be this very source, and it must have a data set: that second test is what
    // lets the subclasses use GetDataSet unchecked.
    if (FDataSource)
        return target == FDataSource && FDataSource->DataSet();
    auto* source = dynamic_cast<TDataSource*>(target);
    return source && source->DataSet();
}

TObject* TDataSetAction::OwnTarget() const
{
    return FDataSource;
}

// Supplies the class info and the constructor of one action. A new action needs a line here, one
// in the header's list, and its own ExecuteTarget and UpdateTarget.
#define TAVORIN_DATASET_ACTION_INFO(Name)                                     \
    TAVORIN_DEFINE_COMPONENT_CLASS_INFO(Name, TDataSetAction)                 \
    Name::Name(TComponent* owner) : TDataSetAction(owner) {}

TAVORIN_DATASET_ACTION_INFO(TDataSetFirst)
TAVORIN_DATASET_ACTION_INFO(TDataSetPrior)
TAVORIN_DATASET_ACTION_INFO(TDataSetNext)
TAVORIN_DATASET_ACTION_INFO(TDataSetLast)
TAVORIN_DATASET_ACTION_INFO(TDataSetInsert)
TAVORIN_DATASET_ACTION_INFO(TDataSetDelete)
TAVORIN_DATASET_ACTION_INFO(TDataSetEdit)
TAVORIN_DATASET_ACTION_INFO(TDataSetPost)
TAVORIN_DATASET_ACTION_INFO(TDataSetCancel)
TAVORIN_DATASET_ACTION_INFO(TDataSetRefresh)

void TDataSetFirst::ExecuteTarget(TObject* target) { GetDataSet(target)->First(); }
void TDataSetFirst::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    SetEnabled(ds->Active() && !ds->Bof());
}

void TDataSetPrior::ExecuteTarget(TObject* target) { GetDataSet(target)->Prior(); }
void TDataSetPrior::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    SetEnabled(ds->Active() && !ds->Bof());
}

void TDataSetNext::ExecuteTarget(TObject* target) { GetDataSet(target)->Next(); }
void TDataSetNext::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    SetEnabled(ds->Active() && !ds->Eof());
}

void TDataSetLast::ExecuteTarget(TObject* target) { GetDataSet(target)->Last(); }
void TDataSetLast::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    SetEnabled(ds->Active() && !ds->Eof());
}

void TDataSetInsert::ExecuteTarget(TObject* target) { GetDataSet(target)->Insert(); }
void TDataSetInsert::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    // Insert stays enabled while a record is being edited, and is off only when an insert is
    // already under way.
    SetEnabled(ds->Active() && ds->CanModify() && ds->State() != TDataSetState::dsInsert);
}

void TDataSetDelete::ExecuteTarget(TObject* target) { GetDataSet(target)->Delete(); }
void TDataSetDelete::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    // An open data set that may be modified can still hold no record, which leaves nothing to
    // delete.
    SetEnabled(ds->Active() && ds->CanModify() && !ds->IsEmpty());
}

void TDataSetEdit::ExecuteTarget(TObject* target) { GetDataSet(target)->Edit(); }
void TDataSetEdit::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    SetEnabled(ds->Active() && ds->CanModify() && !InEditModes(ds));
}

void TDataSetPost::ExecuteTarget(TObject* target) { GetDataSet(target)->Post(); }
void TDataSetPost::UpdateTarget(TObject* target)
{
    SetEnabled(InEditModes(GetDataSet(target)));
}

void TDataSetCancel::ExecuteTarget(TObject* target) { GetDataSet(target)->Cancel(); }
void TDataSetCancel::UpdateTarget(TObject* target)
{
    SetEnabled(InEditModes(GetDataSet(target)));
}

void TDataSetRefresh::ExecuteTarget(TObject* target) { GetDataSet(target)->Refresh(); }
void TDataSetRefresh::UpdateTarget(TObject* target)
{
    SetEnabled(GetDataSet(target)->Active());
}
