/*
 * Implements the action classes that menus and buttons are bound to: general actions with a
 * composed hint, data-set actions, and actions on the pending changes of client data sets. A
 * data-set action works in two steps: UpdateTarget decides from the data set's state whether the
 * action is enabled, and ExecuteTarget does the work on the same target. The search action reaches
 * its dialog through one shared runner, which has to be installed before a search with the dialog
 * can do anything. Small helpers decide what counts as a pending change and which format a file
 * gets. RegisterPzXActnListClasses makes the classes known by name.
 */
#include "PzXActnList.h"

#include "PzXMessage.h"

#include "PzDbLib.h"
#include "PzLibMessages.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Reflection.h"

#include <QFileInfo>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXActionList, TActionList)

TPzXActionList::TPzXActionList(TComponent* owner) : TActionList(owner) {}

// The declared defaults of false repeat the member initialisers in the class; change one and the
// other has to follow.
const TClassInfo& TPzActionAccessControlOptions::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzActionAccessControlOptions>("TPzActionAccessControlOptions")
            .Parent<TPersistent>()
            .Factory()
            .Property("ManageEnabled", &TPzActionAccessControlOptions::ManageEnabled,
                      &TPzActionAccessControlOptions::ManageEnabled)
            .Default(false)
            .Property("ManageVisible", &TPzActionAccessControlOptions::ManageVisible,
                      &TPzActionAccessControlOptions::ManageVisible)
            .Default(false));
    return info;
}

// Copies both flags when the source has this type. Another type, or a null source, fails the cast
// and is left to TPersistent::Assign.
void TPzActionAccessControlOptions::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TPzActionAccessControlOptions*>(source)) {
        ManageVisible = other->ManageVisible;
        ManageEnabled = other->ManageEnabled;
        return;
    }
    TPersistent::Assign(source);
}

// --- TPzAction ------------------------------------------------------------

const TClassInfo& TPzAction::ClassInfo()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid.
    static const TClassInfo info(TClassInfoBuilder<TPzAction>("TPzAction")
                                     .Parent<TAction>()
                                     .Factory<TComponent*>()
                                     .Property("AccessControlOptions", &TPzAction::AccessControlOptions,
                                               &TPzAction::SetAccessControlOptions)
                                     .Property("Description", &TPzAction::Description, &TPzAction::SetDescription)
                                     .Property("FunctionName", &TPzAction::FunctionName, &TPzAction::SetFunctionName)
                                     .Property("Parameters", &TPzAction::Parameters, &TPzAction::SetParameters));
    return info;
}

// The options object is made with the action and is never replaced, so AccessControlOptions() does
// not return null while the action lives.
TPzAction::TPzAction(TComponent* owner)
    : TAction(owner), FAccessControlOptions(std::make_unique<TPzActionAccessControlOptions>())
{
}

TPzAction::~TPzAction() = default;

// FDescription is stored first because Hint() builds its fallback from it. SetHint is given the
// raw StoredHint(), not Hint(): passing the composed text would turn the fallback into a stored
// hint, and later changes of Caption would no longer show in it.
void TPzAction::SetDescription(const QString& value)
{
    FDescription = value;
    SetHint(StoredHint());
}

// The values are copied, so the caller keeps its object and later changes to it have no effect
// here. Null is ignored.
void TPzAction::SetAccessControlOptions(TPzActionAccessControlOptions* value)
{
    if (value)
        FAccessControlOptions->Assign(value);
}

// With no stored hint, Caption "Save" and Description "the record" give "Save the record"; without
// the Description the result is "Save".
QString TPzAction::Hint() const
{
    if (!StoredHint().isEmpty())
        return StoredHint();
    if (!FDescription.isEmpty())
        return Caption() + QLatin1Char(' ') + FDescription;
    return Caption();
}

// Role actions add no behaviour to TPzAction. What sets them apart is their class, which has its
// own class info and name.
#define TAVORIN_PZ_ROLE_ACTION_INFO(Name)                                     \
    TAVORIN_DEFINE_COMPONENT_CLASS_INFO(Name, TPzAction)                      \
    Name::Name(TComponent* owner) : TPzAction(owner) {}

TAVORIN_PZ_ROLE_ACTION_INFO(TPzCreate)
TAVORIN_PZ_ROLE_ACTION_INFO(TPzDelete)
TAVORIN_PZ_ROLE_ACTION_INFO(TPzSearch)
TAVORIN_PZ_ROLE_ACTION_INFO(TPzStore)
TAVORIN_PZ_ROLE_ACTION_INFO(TPzModalResultOK)
TAVORIN_PZ_ROLE_ACTION_INFO(TPzModalResultCancel)

// --- TPzDataSetSearch -----------------------------------------------------

namespace {

// The runner lives in a function-local static, so it is constructed on first use and can be
// installed during start-up in whatever order units initialise. It is empty until
// SetPzSearchDialogRunner is called.
TPzSearchDialogRunner& SearchDialogRunner()
{
    static TPzSearchDialogRunner runner;
    return runner;
}

} // namespace

// A new runner replaces the earlier one. Passing an empty function removes it, after which a
// search that needs the dialog returns without doing anything.
void SetPzSearchDialogRunner(TPzSearchDialogRunner runner)
{
    SearchDialogRunner() = std::move(runner);
}

const TClassInfo& TPzDataSetSearch::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDataSetSearch>("TPzDataSetSearch")
                                     .Parent<TDataSetAction>()
                                     .Factory<TComponent*>()
                                     .Property("ShowParamDialog", &TPzDataSetSearch::ShowParamDialog,
                                               &TPzDataSetSearch::SetShowParamDialog)
                                     .Default(true));
    return info;
}

TPzDataSetSearch::TPzDataSetSearch(TComponent* owner) : TDataSetAction(owner) {}

// Enabled only while the data set is open and browsing, so a search cannot move away from a record
// being edited. The target must yield a data set, as the pointer is used without a test.
void TPzDataSetSearch::UpdateTarget(TObject* target)
{
    const TDataSet* ds = GetDataSet(target);
    SetEnabled(ds->Active() && ds->State() == TDataSetState::dsBrowse);
}

// Without the dialog, the preset KeyFields, KeyValues and Options are used and a miss shows only
// in Found. With the dialog, the user's answers replace them and a miss also raises an error.
void TPzDataSetSearch::ExecuteTarget(TObject* target)
{
    TDataSet* ds = GetDataSet(target);
    if (!FShowParamDialog) {
        Found = ds->Locate(KeyFields, KeyValues, Options);
        return;
    }
    // With no runner installed the search ends here; Found keeps the value of the previous search.
    if (!SearchDialogRunner())
        return;
    TPzSearchRequest request;
    // The current options go in as the dialog's starting choice; the field and the value start
    // empty.
    request.SearchOptions = Options;
    if (!SearchDialogRunner()(*this, ds, request))
        return;
    // The answers are kept in the action only after the dialog was accepted, so cancelling leaves
    // the earlier criteria intact. A later run with ShowParamDialog off repeats this search.
    KeyFields = request.SearchField;
    KeyValues = Variant(request.SearchValue);
    Options = request.SearchOptions;
    Found = ds->Locate(KeyFields, KeyValues, Options);
    // Found is already set when the error is raised, so a handler can read it.
    if (!Found)
        RaiseDatabaseError(PzDbLibMessages::ERR_RICERCA_FALLITA());
}

// --- Data-set actions -----------------------------------------------------

#define TAVORIN_PZ_DATASET_ACTION_INFO(Name, Base)                            \
    TAVORIN_DEFINE_COMPONENT_CLASS_INFO(Name, Base)                           \
    Name::Name(TComponent* owner) : Base(owner) {}

// These navigation and refresh actions inherit their whole behaviour; the macro gives them a
// constructor and a class info of their own.
TAVORIN_PZ_DATASET_ACTION_INFO(TPzDataSetFirst, TDataSetFirst)
TAVORIN_PZ_DATASET_ACTION_INFO(TPzDataSetPrior, TDataSetPrior)
TAVORIN_PZ_DATASET_ACTION_INFO(TPzDataSetNext, TDataSetNext)
TAVORIN_PZ_DATASET_ACTION_INFO(TPzDataSetLast, TDataSetLast)
TAVORIN_PZ_DATASET_ACTION_INFO(TPzDataSetRefresh, TDataSetRefresh)

#define TAVORIN_PZ_BEFORE_ACTION_INFO(Name, Base)                             \
    const TClassInfo& Name::ClassInfo()                                       \
    {                                                                         \
        static const TClassInfo info(TClassInfoBuilder<Name>(#Name)           \
                                         .Parent<Base>()                      \
                                         .Factory<TComponent*>()              \
                                         .Property("BeforeExecute", &Name::BeforeExecute, &Name::BeforeExecute)); \
        return info;                                                          \
    }                                                                         \
    Name::Name(TComponent* owner) : Base(owner) {}                            \
    void Name::ExecuteTarget(TObject* target)                                 \
    {                                                                         \
        if (BeforeExecute)                                                    \
            BeforeExecute(this, target);                                      \
        Base::ExecuteTarget(target);                                          \
    }

TAVORIN_PZ_BEFORE_ACTION_INFO(TPzDataSetDelete, TDataSetDelete)
TAVORIN_PZ_BEFORE_ACTION_INFO(TPzDataSetEdit, TDataSetEdit)
TAVORIN_PZ_BEFORE_ACTION_INFO(TPzDataSetPost, TDataSetPost)
TAVORIN_PZ_BEFORE_ACTION_INFO(TPzDataSetCancel, TDataSetCancel)

const TClassInfo& TPzDataSetInsert::ClassInfo()
{
    // AppendRecord defaults to false here and in FAppendRecord; the two must agree.
    static const TClassInfo info(TClassInfoBuilder<TPzDataSetInsert>("TPzDataSetInsert")
                                     .Parent<TDataSetInsert>()
                                     .Factory<TComponent*>()
                                     .Property("AppendRecord", &TPzDataSetInsert::AppendRecord,
                                               &TPzDataSetInsert::SetAppendRecord)
                                     .Default(false)
                                     .Property("BeforeExecute", &TPzDataSetInsert::BeforeExecute,
                                               &TPzDataSetInsert::BeforeExecute));
    return info;
}

TPzDataSetInsert::TPzDataSetInsert(TComponent* owner) : TDataSetInsert(owner) {}

// BeforeExecute runs before FAppendRecord is read, so a handler can still switch between appending
// and the inherited insert for this very call.
void TPzDataSetInsert::ExecuteTarget(TObject* target)
{
    if (BeforeExecute)
        BeforeExecute(this, target);
    if (FAppendRecord)
        GetDataSet(target)->Append();
    else
        TDataSetInsert::ExecuteTarget(target);
}

// --- Client-data-set actions ----------------------------------------------

bool HasPendingChanges(const TClientDataSet* ds)
{
    // A record still being edited does not count until the data set is back in browse state. For
    // example, three changes in browse state with neither a provider nor a file name give false,
    // as do a null pointer and a change count of 0.
    return ds && ds->State() == TDataSetState::dsBrowse && ds->ChangeCount() > 0
           && (!ds->ProviderName().isEmpty() || !ds->FileName().isEmpty());
}

TDataPacketFormat SaveFormatForFile(const QString& fileName)
{
    // QFileInfo strips the folder before the test: "xml/orders.cds" is judged as "ORDERS.CDS" and
    // gives binary, while "orders.xml.bak" gives XML because the letters may stand at any place in
    // the name.
    return QFileInfo(fileName).fileName().toUpper().contains(QLatin1String("XML")) ? TDataPacketFormat::dfXMLUTF8
                                                                                  : TDataPacketFormat::dfBinary;
}

const TClassInfo& TPzClientDataSetAction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzClientDataSetAction>("TPzClientDataSetAction")
                                     .Parent<TDataSetAction>()
                                     .Factory<TComponent*>()
                                     .Property("AllDataSets", &TPzClientDataSetAction::AllDataSets,
                                               &TPzClientDataSetAction::SetAllDataSets)
                                     .Default(false)
                                     .Property("BeforeExecute", &TPzClientDataSetAction::BeforeExecute,
                                               &TPzClientDataSetAction::BeforeExecute));
    return info;
}

TPzClientDataSetAction::TPzClientDataSetAction(TComponent* owner) : TDataSetAction(owner) {}

// The inherited test comes first, so GetDataSet is asked only about a target the base class
// accepts. The cast then refuses data sets that are not client data sets.
bool TPzClientDataSetAction::HandlesTarget(TObject* target)
{
    return TDataSetAction::HandlesTarget(target) && dynamic_cast<TClientDataSet*>(GetDataSet(target));
}

// Null when the target's data set is of another class; UpdateTarget and Affected rely on that.
TClientDataSet* TPzClientDataSetAction::GetClientDataSet(TObject* target) const
{
    return dynamic_cast<TClientDataSet*>(GetDataSet(target));
}

// The list may hold sets without pending changes, so callers filter it. With AllDataSets on, an
// owner holding a button and two client data sets yields both sets, in the owner's component
// order.
QList<TClientDataSet*> TPzClientDataSetAction::Affected(TObject* target) const
{
    TClientDataSet* own = GetClientDataSet(target);
    // Without an owner there is nothing to search, so the target's own set stands alone even with
    // AllDataSets on. No client data set gives an empty list.
    if (!FAllDataSets || !own || !own->Owner())
        return own ? QList<TClientDataSet*>{own} : QList<TClientDataSet*>{};
    QList<TClientDataSet*> all;
    TComponent* owner = own->Owner();
    // Looks only at the owner's direct components, not at what those components own themselves.
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto* cds = dynamic_cast<TClientDataSet*>(owner->Components(i)))
            all.append(cds);
    return all;
}

namespace {

// Stops at the first set with pending changes; an empty list gives false.
bool AnyPending(const QList<TClientDataSet*>& sets)
{
    for (const TClientDataSet* cds : sets)
        if (HasPendingChanges(cds))
            return true;
    return false;
}

} // namespace

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzClientDataSetApplyUpdates, TPzClientDataSetAction)

TPzClientDataSetApplyUpdates::TPzClientDataSetApplyUpdates(TComponent* owner) : TPzClientDataSetAction(owner) {}

// The owner's sets are searched only when AllDataSets is on and the target's own set has nothing
// pending.
void TPzClientDataSetApplyUpdates::UpdateTarget(TObject* target)
{
    SetEnabled(HasPendingChanges(GetClientDataSet(target)) || (AllDataSets() && AnyPending(Affected(target))));
}

// A single target is applied without another test, as UpdateTarget has already judged it. With
// AllDataSets the list also holds unchanged sets, and these are skipped.
void TPzClientDataSetApplyUpdates::ExecuteTarget(TObject* target)
{
    for (TClientDataSet* cds : Affected(target))
        if (!AllDataSets() || HasPendingChanges(cds))
            cds->ApplyUpdates(-1);
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzClientDataSetCancelUpdates, TPzClientDataSetAction)

TPzClientDataSetCancelUpdates::TPzClientDataSetCancelUpdates(TComponent* owner) : TPzClientDataSetAction(owner) {}

void TPzClientDataSetCancelUpdates::UpdateTarget(TObject* target)
{
    SetEnabled(HasPendingChanges(GetClientDataSet(target)) || (AllDataSets() && AnyPending(Affected(target))));
}

// One question covers all affected sets and is asked before the first is touched, so a refusal
// leaves every one as it was.
void TPzClientDataSetCancelUpdates::ExecuteTarget(TObject* target)
{
    if (!ConfirmMessage(PzLibMessages::WARNING_CANCEL_UPDATES()))
        return;
    for (TClientDataSet* cds : Affected(target))
        if (!AllDataSets() || HasPendingChanges(cds))
            cds->CancelUpdates();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzClientDataSetSaveToFile, TPzClientDataSetAction)

TPzClientDataSetSaveToFile::TPzClientDataSetSaveToFile(TComponent* owner) : TPzClientDataSetAction(owner) {}

// Stricter than HasPendingChanges: a provider alone is not enough, because saving needs a file
// name. AllDataSets plays no part here.
void TPzClientDataSetSaveToFile::UpdateTarget(TObject* target)
{
    const TClientDataSet* cds = GetClientDataSet(target);
    SetEnabled(cds && cds->State() == TDataSetState::dsBrowse && cds->ChangeCount() > 0 && !cds->FileName().isEmpty());
}

// The handler runs before the file name is read, so it may still set one. Only a name that is
// empty after that raises the error.
void TPzClientDataSetSaveToFile::ExecuteTarget(TObject* target)
{
    if (BeforeExecute)
        BeforeExecute(this, target);
    TClientDataSet* cds = GetClientDataSet(target);
    if (cds->FileName().isEmpty())
        RaiseDatabaseError(PzLibMessages::ERR_SAVETOFILE_CDS());
    // Writes back to the data set's own file, in the format its name calls for.
    cds->SaveToFile(cds->FileName(), SaveFormatForFile(cds->FileName()));
}

void RegisterPzXActnListClasses()
{
    // A name that FindClass already knows is skipped, so the function can be called repeatedly and
    // a class registered earlier under the same name stays in place. A new action class has to be
    // added to this list to be found by name.
    for (const TClassInfo* info :
         {&TPzXActionList::ClassInfo(), &TPzActionAccessControlOptions::ClassInfo(), &TPzAction::ClassInfo(),
          &TPzCreate::ClassInfo(), &TPzDelete::ClassInfo(), &TPzSearch::ClassInfo(), &TPzStore::ClassInfo(),
          &TPzModalResultOK::ClassInfo(), &TPzModalResultCancel::ClassInfo(), &TPzDataSetSearch::ClassInfo(),
          &TPzDataSetFirst::ClassInfo(), &TPzDataSetPrior::ClassInfo(), &TPzDataSetNext::ClassInfo(),
          &TPzDataSetLast::ClassInfo(), &TPzDataSetRefresh::ClassInfo(), &TPzDataSetInsert::ClassInfo(),
          &TPzDataSetDelete::ClassInfo(), &TPzDataSetEdit::ClassInfo(), &TPzDataSetPost::ClassInfo(),
          &TPzDataSetCancel::ClassInfo(), &TPzClientDataSetAction::ClassInfo(),
          &TPzClientDataSetApplyUpdates::ClassInfo(), &TPzClientDataSetCancelUpdates::ClassInfo(),
          &TPzClientDataSetSaveToFile::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
