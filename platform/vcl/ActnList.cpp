/*
 * Lets one command object drive several clients and run from them or from a shortcut. A property
 * change is stored in the action, copied to its QAction where Qt needs it, and passed by Change to
 * the links, whose callbacks refresh the clients. A run tries the action list's handler first,
 * then the action's own event, then a target found on a form; an update takes the same path.
 * Actions, links and lists point at one another without owning, so whichever goes first clears the
 * pointers held by the other side.
 */
#include "ActnList.h"

#include "Forms.h"
#include "ImgList.h"

#include "Reflection.h"

#include <QAction>

// --- TActionLink ----------------------------------------------------------

TActionLink::TActionLink(std::function<void(TCustomAction*)> onChange) : FOnChange(std::move(onChange)) {}

TActionLink::~TActionLink()
{
    if (FAction)
        FAction->FClients.removeOne(this);
}

// Assigning an action calls the callback at once, so the client takes over the current state
// without waiting for a change. Assigning nullptr just detaches: the callback stays silent, unlike
// when the action is destroyed.
void TActionLink::SetAction(TBasicAction* action)
{
    if (action == FAction)
        return;
    if (FAction)
        FAction->FClients.removeOne(this);
    FAction = action;
    if (FAction) {
        FAction->FClients.append(this);
        Changed();
    }
}

// The callback gets nullptr when the action is gone or is no TCustomAction, so it must accept
// that.
void TActionLink::Changed()
{
    if (FOnChange)
        FOnChange(dynamic_cast<TCustomAction*>(FAction));
}

bool TActionLink::Execute()
{
    if (!FAction)
        return false;
    // Updating first lets OnUpdate refresh Enabled, so the test below judges the present state. A
    // plain TBasicAction has no Enabled and goes straight to Execute.
    FAction->Update();
    if (auto* custom = dynamic_cast<TCustomAction*>(FAction); custom && !custom->Enabled())
        return false;
    return FAction->Execute();
}

void TActionLink::Update()
{
    if (FAction)
        FAction->Update();
}

// --- TBasicAction ---------------------------------------------------------

const TClassInfo& TBasicAction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TBasicAction>("TBasicAction")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("OnExecute", &TBasicAction::OnExecute, &TBasicAction::OnExecute)
                                     .Property("OnUpdate", &TBasicAction::OnUpdate, &TBasicAction::OnUpdate));
    return info;
}

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction()
{
    Destroying();
    for (TActionLink* link : FClients) {
        // The pointer is cleared before the callback, so the client sees nullptr, and a link moved
        // to another action inside it does not touch FClients while this loop walks it.
        link->FAction = nullptr;
        link->Changed();
    }
    FClients.clear();
}

void TBasicAction::Change()
{
    // Callbacks may attach or detach links, so the loop walks a copy. If the first of three
    // callbacks destroys the third link, its destructor takes it out of FClients and the stale
    // pointer in the copy is skipped.
    const QList<TActionLink*> clients = FClients;
    for (TActionLink* link : clients)
        if (FClients.contains(link))
            link->Changed();
}

TObject* TBasicAction::FindTarget()
{
    if (TObject* own = OwnTarget(); own && HandlesTarget(own))
        return own;
    TCustomForm* form = nullptr;
    // The nearest form up the owner chain is used; an action owned outside a form falls back to
    // the active form.
    for (TComponent* o = Owner(); o && !form; o = o->Owner())
        form = dynamic_cast<TCustomForm*>(o);
    if (!form && Screen)
        form = Screen->ActiveForm();
    if (!form)
        return nullptr;
    for (TControl* c = form->ActiveControl(); c; c = c->Parent())
        if (TObject* t = c->ActionTarget(); t && HandlesTarget(t))
            return t;
    TObject* found = nullptr;
    form->ForEachControl([&](TControl* c) {
        if (!found && c->Showing())
            if (TObject* t = c->ActionTarget(); t && HandlesTarget(t))
                found = t;
    });
    if (found)
        return found;
    return HandlesTarget(form) ? form : nullptr;
}

// An assigned OnExecute counts as handled whatever it does, and rules out the target search.
// HandlesTarget refuses everything in this class, so a plain action without a handler returns
// false.
bool TBasicAction::Execute()
{
    if (OnExecute) {
        OnExecute(this);
        return true;
    }
    if (TObject* target = FindTarget()) {
        ExecuteTarget(target);
        return true;
    }
    return false;
}

bool TBasicAction::Update()
{
    if (OnUpdate) {
        OnUpdate(this);
        return true;
    }
    if (TObject* target = FindTarget()) {
        UpdateTarget(target);
        return true;
    }
    return false;
}

// --- TContainedAction -----------------------------------------------------

const TClassInfo& TContainedAction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TContainedAction>("TContainedAction")
                                     .Parent<TBasicAction>()
                                     .Factory<TComponent*>()
                                     .Property("ActionList", &TContainedAction::ActionList,
                                               &TContainedAction::SetActionList)
                                     .Stored(false)
                                     .Property("Category", &TContainedAction::Category,
                                               &TContainedAction::SetCategory));
    return info;
}

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

TContainedAction::~TContainedAction()
{
    SetActionList(nullptr);
}

// FActionList and the list's FActions are changed together and must mirror each other. A newcomer
// goes to the end: joining a list of three actions gives it Index 3.
void TContainedAction::SetActionList(TCustomActionList* list)
{
    if (list == FActionList)
        return;
    if (FActionList) {
        FActionList->FActions.removeOne(this);
        FActionList->RemoveFreeNotification(this);
    }
    FActionList = list;
    if (list) {
        list->FActions.append(this);
        list->FreeNotification(this);
    }
}

void TContainedAction::SetCategory(const QString& value)
{
    FCategory = value;
}

int TContainedAction::Index() const
{
    return FActionList ? int(FActionList->FActions.indexOf(const_cast<TContainedAction*>(this))) : -1;
}

bool TContainedAction::Execute()
{
    if (FActionList && FActionList->OnExecute) {
        // handled starts false, so a list handler that leaves it alone lets the action's own
        // OnExecute or target run as well.
        bool handled = false;
        FActionList->OnExecute(this, handled);
        if (handled)
            return true;
    }
    return TBasicAction::Execute();
}

bool TContainedAction::Update()
{
    if (FActionList) {
        // Both suspended states report the update as handled, so TCustomAction::Update leaves
        // Enabled as it is instead of setting it from OnExecute. Execute does not look at the
        // state.
        if (FActionList->State() != TActionListState::asNormal)
            return true;
        if (FActionList->OnUpdate) {
            bool handled = false;
            FActionList->OnUpdate(this, handled);
            if (handled)
                return true;
        }
    }
    return TBasicAction::Update();
}

// --- TCustomAction --------------------------------------------------------

const TClassInfo& TCustomAction::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TCustomAction>("TCustomAction")
            .Parent<TContainedAction>()
            .Factory<TComponent*>()
            .Property("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck)
            .Default(false)
            .Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption)
            .Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked)
            .Default(false)
            .Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled)
            .Default(true)
            .Property("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex)
            .Default(0)
            .Property("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext)
            .Default(0)
            .Property("Hint", &TCustomAction::StoredHint, &TCustomAction::SetHint)
            .Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex)
            .Default(-1)
            .Property("ImageName", &TCustomAction::ImageName, &TCustomAction::SetImageName)
            .Property("ShortCut", [](const TCustomAction& a) { return int(a.ShortCut()); },
                      [](TCustomAction& a, int v) { a.SetShortCut(TShortCut(v)); })
            .Default(0)
            .Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible)
            .Default(true));
    return info;
}

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner), FQAction(new QAction())
{
    // A window shortcut fires while the window of a widget holding the QAction is active, which is
    // why the action is added to the form's widget below.
    FQAction->setShortcutContext(Qt::WindowShortcut);
    // The lambda captures this; the connection ends with FQAction, which the destructor deletes.
    // Visible is not copied to the QAction, so a hidden action's shortcut still arrives here and
    // is stopped by the test.
    QObject::connect(FQAction, &QAction::triggered, [this] {
        GuardedCall([this] {
            Update();
            if (FEnabled && FVisible)
                Execute();
        });
    });
    TCustomForm* form = nullptr;
    for (TComponent* o = owner; o && !form; o = o->Owner())
        form = dynamic_cast<TCustomForm*>(o);
    if (form && form->Widget())
        form->Widget()->addAction(FQAction);
}

TCustomAction::~TCustomAction()
{
    delete FQAction;
}

void TCustomAction::SyncQtAction()
{
    FQAction->setText(FCaption);
    FQAction->setToolTip(Hint());
    FQAction->setEnabled(FEnabled);
    // QAction ignores setChecked while it is not checkable, so this comes first. FChecked counts
    // too, because an action checked by code without AutoCheck must still show its mark.
    FQAction->setCheckable(FAutoCheck || FChecked);
    FQAction->setChecked(FChecked);
    FQAction->setShortcut(ShortCutToKeySequence(FShortCut));
    // Clients are told last, so a callback that reads QtAction finds it up to date.
    Change();
}

void TCustomAction::SetCaption(const QString& value)
{
    if (value != FCaption) {
        FCaption = value;
        SyncQtAction();
    }
}

void TCustomAction::SetHint(const QString& value)
{
    if (value != FHint) {
        FHint = value;
        SyncQtAction();
    }
}

void TCustomAction::SetEnabled(bool value)
{
    // Update can call this on each round; the comparison keeps an unchanged value from notifying
    // the clients again.
    if (value != FEnabled) {
        FEnabled = value;
        SyncQtAction();
    }
}

void TCustomAction::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    // The group walk calls SetChecked(false), which skips the walk itself, so the recursion ends
    // one level down. With A checked in group 2, checking B unchecks A and tells A's clients
    // first, then B's. Group 0 means no group, and a group may end up with none checked.
    FChecked = value;
    // A checked action of a group unchecks the others of its group.
    if (value && FGroupIndex > 0 && ActionList())
        for (int i = 0; i < ActionList()->ActionCount(); ++i)
            if (auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
                other && other != this && other->FGroupIndex == FGroupIndex)
                other->SetChecked(false);
    SyncQtAction();
}

void TCustomAction::SetVisible(bool value)
{
    if (value != FVisible) {
        FVisible = value;
        SyncQtAction();
    }
}

void TCustomAction::SetGroupIndex(int value)
{
    // Nothing is unchecked or announced here; the new group counts from the next time an action is
    // checked.
    FGroupIndex = value;
}

void TCustomAction::SetImageIndex(int value)
{
    if (value != FImageIndex) {
        FImageIndex = value;
        Change();
    }
}

void TCustomAction::SetImageName(const QString& value)
{
    if (value == FImageName)
        return;
    FImageName = value;
    if (ActionList() && ActionList()->Images()) {
        // A known name replaces the image index, written straight to the field so that clients get
        // one notification. An unknown name, an index below 0, keeps the earlier index.
        const int index = ActionList()->Images()->IndexOfName(value);
        if (index >= 0)
            FImageIndex = index;
    }
    Change();
}

void TCustomAction::SetShortCut(TShortCut value)
{
    if (value != FShortCut) {
        FShortCut = value;
        SyncQtAction();
    }
}

void TCustomAction::SetHelpContext(int value)
{
    if (value != FHelpContext) {
        FHelpContext = value;
        Change();
    }
}

bool TCustomAction::Execute()
{
    if (ComponentState().Contains(TComponentStateFlag::csDesigning))
        return false;
    // Toggling comes before the handlers, so OnExecute reads the new Checked. The toggle stays
    // even when nothing handles the run.
    if (FAutoCheck)
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

bool TCustomAction::Update()
{
    const bool handled = TContainedAction::Update();
    // With no update handler and no target, Enabled follows whether OnExecute is set, replacing a
    // value set by hand. Clearing DisableIfNoHandler leaves Enabled alone.
    if (!handled && FDisableIfNoHandler)
        SetEnabled(bool(OnExecute));
    return handled;
}

// --- TAction --------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TAction, TCustomAction)

TAction::TAction(TComponent* owner) : TCustomAction(owner) {}

// --- TCustomActionList ----------------------------------------------------

const TClassInfo& TCustomActionList::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCustomActionList>("TCustomActionList")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("Images", &TCustomActionList::Images, &TCustomActionList::SetImages)
                                     .Property("State", &TCustomActionList::State, &TCustomActionList::SetState)
                                     .Default(TActionListState::asNormal)
                                     .Property("OnExecute", &TCustomActionList::OnExecute,
                                               &TCustomActionList::OnExecute)
                                     .Property("OnUpdate", &TCustomActionList::OnUpdate,
                                               &TCustomActionList::OnUpdate));
    return info;
}

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {}

TCustomActionList::~TCustomActionList()
{
    Destroying();
    // The field is cleared directly, since SetActionList would remove entries from FActions during
    // the loop. The actions live on without a list.
    for (TContainedAction* action : FActions)
        action->FActionList = nullptr;
    FActions.clear();
}

void TCustomActionList::SetImages(TCustomImageList* value)
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (value)
        value->FreeNotification(this);
}

// The loop over FActions runs backwards, so removing an entry does not shift the ones still to be
// checked.
void TCustomActionList::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (component == FImages)
        FImages = nullptr;
    // An action going away leaves the list (it is only a TComponent by now).
    for (int i = int(FActions.size()) - 1; i >= 0; --i)
        if (static_cast<TComponent*>(FActions[i]) == component)
            FActions.removeAt(i);
}

void TCustomActionList::UpdateActions()
{
    // OnUpdate handlers may remove or destroy actions, so a copy is walked and an action no longer
    // in the list is skipped.
    const QList<TContainedAction*> actions = FActions;
    for (TContainedAction* action : actions)
        if (FActions.contains(action))
            action->Update();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TActionList, TCustomActionList)

TActionList::TActionList(TComponent* owner) : TCustomActionList(owner) {}
