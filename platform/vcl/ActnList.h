#pragma once

#include "Controls.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class TBasicAction;
class TCustomAction;
class TCustomActionList;
class TCustomImageList;

// The tie between an action and one client (a control, a menu item, a tool
// button): the client hears of every change of the action, and the link
// drops the action when the action goes away first.
class TActionLink
{
public:
    explicit TActionLink(std::function<void(TCustomAction*)> onChange);
    ~TActionLink();
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* action);
    // Updates the action, then runs it when it is enabled; true when run.
    bool Execute();
    void Update();

private:
    friend class TBasicAction;
    void Changed();

    TBasicAction* FAction = nullptr;
    std::function<void(TCustomAction*)> FOnChange;
};

using TActionEvent = std::function<void(TBasicAction* action, bool& handled)>;
using TTargetNotifyEvent = std::function<void(TObject* sender, TObject* target)>;

class TBasicAction : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TBasicAction(TComponent* owner);
    ~TBasicAction() override;

    // OnExecute, or the target found for a standard action; true when handled.
    virtual bool Execute();
    // OnUpdate, or the target found for a standard action; true when handled.
    virtual bool Update();

    // Standard actions: which objects they work on and what they do to them.
    virtual bool HandlesTarget(TObject* target) { return false; }
    virtual void UpdateTarget(TObject* target) {}
    virtual void ExecuteTarget(TObject* target) {}
    // The target this action names itself (a data source); nullptr here.
    virtual TObject* OwnTarget() const { return nullptr; }
    // The first object that HandlesTarget accepts: the own target, the active
    // control of the action's form and its parents, then the form's controls.
    TObject* FindTarget();

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    // Tells every client of a change.
    void Change();

private:
    friend class TActionLink;
    QList<TActionLink*> FClients;
};

class TContainedAction : public TBasicAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TContainedAction(TComponent* owner);
    ~TContainedAction() override;

    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* list);
    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& value);
    // Position in the action list (-1 without one).
    int Index() const;

    bool Execute() override;
    bool Update() override;

private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
    QString FCategory;
};

// An action with the properties its clients show: caption, hint, enabled,
// checked, visible, image, shortcut and help context. Its shortcut works in
// the window of the form that owns it.
class TCustomAction : public TContainedAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomAction(TComponent* owner);
    ~TCustomAction() override;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // The hint clients show; a class can read it by its own rule.
    virtual QString Hint() const { return FHint; }
    void SetHint(const QString& value);
    const QString& StoredHint() const { return FHint; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    const QString& ImageName() const { return FImageName; }
    void SetImageName(const QString& value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value);
    bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
    void SetDisableIfNoHandler(bool value) { FDisableIfNoHandler = value; }

    bool Execute() override;
    bool Update() override;

    // The Qt action that carries the shortcut.
    QAction* QtAction() const { return FQAction; }

private:
    void SyncQtAction();

    QString FCaption;
    QString FHint;
    bool FEnabled = true;
    bool FChecked = false;
    bool FVisible = true;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
    int FImageIndex = -1;
    QString FImageName;
    TShortCut FShortCut = 0;
    int FHelpContext = 0;
    bool FDisableIfNoHandler = true;
    QAction* FQAction = nullptr;
};

class TAction : public TCustomAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TAction(TComponent* owner);
};

enum class TActionListState { asNormal, asSuspended, asSuspendedEnabled };
TAVORIN_ENUM_NAMES(TActionListState, "asNormal", "asSuspended", "asSuspendedEnabled");

class TCustomActionList : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomActionList(TComponent* owner);
    ~TCustomActionList() override;

    int ActionCount() const { return int(FActions.size()); }
    TContainedAction* Actions(int index) const { return FActions.at(index); }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);
    TActionListState State() const { return FState; }
    void SetState(TActionListState value) { FState = value; }

    // Updates every action of the list.
    void UpdateActions();

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TContainedAction;
    QList<TContainedAction*> FActions;
    TCustomImageList* FImages = nullptr;
    TActionListState FState = TActionListState::asNormal;
};

class TActionList : public TCustomActionList
{
    TAVORIN_CLASS_INFO

public:
    explicit TActionList(TComponent* owner);
};
