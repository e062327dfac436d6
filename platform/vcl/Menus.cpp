/*
 * Builds menus as a tree of items, each mirrored by a QAction. Item setters store the value in a
 * field and call SyncQtAction, which pushes all fields to the QAction, so the fields are the
 * source and Qt is the copy. When children change, the item rebuilds its submenu, and the root
 * also tells its TMenu, whose main or popup form refills its own Qt widget. A choice made in Qt
 * comes back through the triggered signal to Click, which runs the linked action or else OnClick.
 */
#include "Menus.h"

#include "ActnList.h"
#include "ImgList.h"

#include "Reflection.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// "&File" gives "File" and "R&&D" gives "R&D". A single "&" at the very end is dropped.
QString StripHotkey(const QString& caption)
{
    QString result;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                result += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        result += caption[i];
    }
    return result;
}

// --- TMenuItem ------------------------------------------------------------

const TClassInfo& TMenuItem::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TMenuItem>("TMenuItem")
            .Parent<TComponent>()
            .Factory<TComponent*>()
            .Property("Action", &TMenuItem::Action, &TMenuItem::SetAction)
            .Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck)
            .Default(false)
            .Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
            .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
            .Default(false)
            .Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault)
            .Default(false)
            .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
            .Default(true)
            .Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex)
            .Default(0)
            .Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
            .Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex)
            .Default(-1)
            .Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem)
            .Default(false)
            .Property("ShortCut", [](const TMenuItem& m) { return int(m.ShortCut()); },
                      [](TMenuItem& m, int v) { m.SetShortCut(TShortCut(v)); })
            .Default(0)
            .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
            .Default(true)
            .Property("OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick));
    return info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FQAction(std::make_unique<QAction>())
{
    // Qt emits triggered when the action is activated, not when setChecked is called, so
    // SyncQtAction cannot set off a Click. Capturing this is sound because the item owns the
    // QAction and the connection ends with it.
    QObject::connect(FQAction.get(), &QAction::triggered, [this] { GuardedCall([this] { Click(); }); });
    SyncQtAction();
}

TMenuItem::~TMenuItem()
{
    Destroying();
    // Dropped first, so that the action can no longer call back into an item that is being taken
    // apart.
    FActionLink.reset();
    // Each child leaves the list before it is deleted. Its destructor still calls Remove on this
    // item, which then finds nothing and returns without a rebuild.
    while (!FItems.isEmpty())
        delete FItems.takeLast();
    // An item deleted on its own unhooks itself from its parent here; Delete and Clear rely on it.
    if (FParent)
        FParent->Remove(this);
    FSubMenu.reset();
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("Menu index out of range"));
    return FItems[index];
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

// Null is ignored. An item that already has a parent is refused, even when that is this one, so
// moving an item takes a Remove first. An index equal to the count appends.
void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    if (item->FParent)
        throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
    if (index < 0 || index > FItems.size())
        throw EListError(QStringLiteral("Menu index out of range"));
    FItems.insert(index, item);
    item->FParent = this;
    ChildrenChanged();
}

// Takes the item out without deleting it. An item that is not a direct child is ignored.
void TMenuItem::Remove(TMenuItem* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    FItems.removeAt(index);
    item->FParent = nullptr;
    // Done here and not left to the rebuild, because a parent being destroyed skips the rebuild
    // below.
    if (FSubMenu)
        FSubMenu->removeAction(item->QtAction());
    if (!ComponentState().Contains(TComponentStateFlag::csDestroying))
        ChildrenChanged();
}

void TMenuItem::Delete(int index)
{
    delete Items(index);
}

void TMenuItem::Clear()
{
    // Ends because the destructor of the deleted item removes it from FItems. Each deletion also
    // rebuilds the submenu.
    while (!FItems.isEmpty())
        delete FItems.last();
}

// Looks at direct children only and ignores hotkey marks, so "Open" finds "&Open". The first match
// wins.
TMenuItem* TMenuItem::Find(const QString& caption) const
{
    const QString wanted = StripHotkey(caption);
    for (TMenuItem* item : FItems)
        if (SameText(StripHotkey(item->FCaption), wanted))
            return item;
    return nullptr;
}

// Only a root item has FMenu set, so the walk goes to the top first. A tree not yet attached to a
// menu gives nullptr.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

// Below the root FMenu is null and rebuilding the submenu is enough: the QAction it hangs on is
// already in place further up.
void TMenuItem::ChildrenChanged()
{
    RebuildSubMenu();
    if (FMenu)
        FMenu->RootChanged();
}

void TMenuItem::RebuildSubMenu()
{
    if (FItems.isEmpty()) {
        if (FSubMenu) {
            // The action lets go of the submenu before it is destroyed, so that it never points to
            // a dead menu. An item without children becomes a plain entry again.
            FQAction->setMenu(nullptr);
            FSubMenu.reset();
        }
        return;
    }
    if (!FSubMenu) {
        FSubMenu = std::make_unique<QMenu>();
        FQAction->setMenu(FSubMenu.get());
    }
    // The actions belong to the items, so they are taken out and put back in FItems order, not
    // deleted.
    const auto actions = FSubMenu->actions();
    for (QAction* a : actions)
        FSubMenu->removeAction(a);
    for (TMenuItem* item : FItems)
        FSubMenu->addAction(item->QtAction());
}

void TMenuItem::SyncQtAction()
{
    FQAction->setSeparator(IsLine());
    // A line carries no text: the style would draw it as a section title.
    FQAction->setText(IsLine() ? QString() : FCaption);
    // Qt draws a check mark only on a checkable action, so an item checked from code is made
    // checkable even without AutoCheck or RadioItem.
    FQAction->setCheckable(FChecked || FAutoCheck || FRadioItem);
    FQAction->setChecked(FChecked);
    FQAction->setEnabled(FEnabled);
    FQAction->setVisible(FVisible);
    FQAction->setToolTip(FHint);
    FQAction->setStatusTip(FHint);
    FQAction->setShortcut(ShortCutToKeySequence(FShortCut));
    // A linked action carries the shortcut itself; the item only shows it.
    FQAction->setShortcutContext(Action() ? Qt::WidgetShortcut : Qt::WindowShortcut);
    QFont font = FQAction->font();
    font.setBold(FDefault);
    FQAction->setFont(font);
    // The image is looked up at every sync. An item not yet under a menu, or under one without
    // Images, gets an empty icon, as does one with a negative index.
    TMenu* menu = GetParentMenu();
    if (menu && menu->Images() && FImageIndex >= 0)
        FQAction->setIcon(menu->Images()->GetIcon(FImageIndex));
    else
        FQAction->setIcon(QIcon());
}

void TMenuItem::SetCaption(const QString& value)
{
    FCaption = value;
    SyncQtAction();
}

void TMenuItem::SetChecked(bool value)
{
    FChecked = value;
    // Checking a radio item unchecks the checked radio siblings of the same GroupIndex: with A and
    // B in group 1 and C in group 2, checking B clears A and leaves C. Unchecking touches no
    // sibling.
    if (value && FRadioItem && FParent)
        for (TMenuItem* sibling : FParent->FItems)
            if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex && sibling->FChecked) {
                sibling->FChecked = false;
                sibling->SyncQtAction();
            }
    SyncQtAction();
}

void TMenuItem::SetEnabled(bool value)
{
    FEnabled = value;
    SyncQtAction();
}

void TMenuItem::SetVisible(bool value)
{
    FVisible = value;
    SyncQtAction();
}

void TMenuItem::SetShortCut(TShortCut value)
{
    FShortCut = value;
    SyncQtAction();
}

void TMenuItem::SetHint(const QString& value)
{
    FHint = value;
    SyncQtAction();
}

void TMenuItem::SetImageIndex(int value)
{
    FImageIndex = value;
    SyncQtAction();
}

void TMenuItem::SetDefault(bool value)
{
    FDefault = value;
    SyncQtAction();
}

TBasicAction* TMenuItem::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

// Passing null cuts the link, but the item keeps the caption, state and shortcut it last took from
// the action.
void TMenuItem::SetAction(TBasicAction* value)
{
    if (!value) {
        FActionLink.reset();
        SyncQtAction();
        return;
    }
    // The link is made once and reused for later actions. Its callback captures this, which holds
    // because the item owns the link.
    if (!FActionLink)
        FActionLink = std::make_unique<TActionLink>([this](TCustomAction* a) { ActionChange(a); });
    FActionLink->SetAction(value);
    // Needed even if the action changed no field, because the shortcut context depends on whether
    // an action is linked.
    SyncQtAction();
}

// Writes the fields directly and syncs once, where the setters would sync after every value.
// AutoCheck is turned off because the check state now comes from the action.
void TMenuItem::ActionChange(TCustomAction* action)
{
    if (!action)
        return;
    FCaption = action->Caption();
    FChecked = action->Checked();
    FEnabled = action->Enabled();
    FVisible = action->Visible();
    FHint = action->Hint();
    FImageIndex = action->ImageIndex();
    FShortCut = action->ShortCut();
    FAutoCheck = false;
    SyncQtAction();
}

void TMenuItem::Click()
{
    if (!FEnabled)
        return;
    // Toggled before the handler runs, so OnClick sees the new state. With a linked action the
    // item leaves its check state alone.
    if (FAutoCheck && !Action())
        SetChecked(!FChecked);
    // A linked action takes the whole click: OnClick of the item is not called.
    if (FActionLink && FActionLink->Action()) {
        FActionLink->Execute();
        return;
    }
    if (OnClick)
        OnClick(this);
}

// --- TMenu ----------------------------------------------------------------

const TClassInfo& TMenu::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TMenu>("TMenu")
                                     .Parent<TComponent>()
                                     .Property("Images", &TMenu::Images, &TMenu::SetImages)
                                     .Property("Items", &TMenu::Items));
    return info;
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(this))
{
    // This back pointer marks the item as the root; GetParentMenu and ChildrenChanged depend on
    // it.
    FItems->FMenu = this;
    FItems->SetSubComponent(true);
}

TMenu::~TMenu()
{
    Destroying();
    if (FImages)
        FImages->RemoveFreeNotification(this);
}

// The old list is told to forget this menu before the new one is registered; otherwise its end
// would still be reported here.
void TMenu::SetImages(TCustomImageList* value)
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (value)
        value->FreeNotification(this);
}

// Clears the pointers to an image list or root item that is going away, so that later calls see
// null. The RootChanged methods test for a missing root.
void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FImages)
        FImages = nullptr;
    if (operation == TOperation::opRemove && component == FItems)
        FItems = nullptr;
}

// --- TMainMenu ------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TMainMenu, TMenu)

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner), FMenuBar(new QMenuBar()) {}

TMainMenu::~TMainMenu()
{
    Destroying();
    delete FMenuBar.data();
}

// The bar shows the children of the root, not the root itself. Deeper levels need no work here,
// since each child's QAction carries its own submenu.
void TMainMenu::RootChanged()
{
    if (!FMenuBar || !Items())
        return;
    const auto actions = FMenuBar->actions();
    for (QAction* a : actions)
        FMenuBar->removeAction(a);
    for (int i = 0; i < Items()->Count(); ++i)
        FMenuBar->addAction(Items()->Items(i)->QtAction());
}

// --- TPopupMenu -----------------------------------------------------------

const TClassInfo& TPopupMenu::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPopupMenu>("TPopupMenu")
                                     .Parent<TMenu>()
                                     .Factory<TComponent*>()
                                     .Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup)
                                     .Default(true)
                                     .Property("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup));
    return info;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), FMenu(std::make_unique<QMenu>()) {}

TPopupMenu::~TPopupMenu()
{
    Destroying();
}

// Fills the popup's own QMenu, which is separate from the submenu the root item builds for itself,
// with the same QActions.
void TPopupMenu::RootChanged()
{
    if (!Items())
        return;
    const auto actions = FMenu->actions();
    for (QAction* a : actions)
        FMenu->removeAction(a);
    for (int i = 0; i < Items()->Count(); ++i)
        FMenu->addAction(Items()->Items(i)->QtAction());
}

void TPopupMenu::DoPopup()
{
    if (OnPopup)
        OnPopup(this);
}

// OnPopup runs first so that its handler can still add, remove or change items; the menu is then
// refilled and shown. The point is in screen coordinates, and the call returns at once without
// waiting for a choice.
void TPopupMenu::Popup(int x, int y)
{
    DoPopup();
    RootChanged();
    FMenu->popup(QPoint(x, y));
}
