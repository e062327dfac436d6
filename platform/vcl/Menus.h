/*
 * Menus are held as a tree of items, each of which owns its Qt action and, where there is one, its
 * Qt sub-menu. Child lists run down the tree and plain parent pointers run back up, so an item's
 * position is looked up in its parent's list and not stored. A menu holds a single root item, and
 * RootChanged is the hook through which the main menu and the popup menu, each with its own Qt
 * widget, follow changes to the root's children.
 */
#pragma once

#include "Controls.h"

#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class TCustomImageList;
class TMenu;

// One item of a menu: a command, a separator (caption "-") or a sub-menu.
// A parent item frees its children.
class TMenuItem : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // The test is exact: "-" is a separator, while "--" or " -" is an ordinary caption.
    bool IsLine() const { return FCaption == QLatin1String("-"); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool AutoCheck() const { return FAutoCheck; }
    // Only the flag changes here; it has its effect later, in Click.
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value) { FRadioItem = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Default() const { return FDefault; }
    void SetDefault(bool value);

    TBasicAction* Action() const;
    void SetAction(TBasicAction* value);

    TMenuItem* Parent() const { return FParent; }
    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    // Gives -1 for an item that is not a direct child. The cast only satisfies the list's element
    // type; the item itself is not changed.
    int IndexOf(const TMenuItem* item) const { return int(FItems.indexOf(const_cast<TMenuItem*>(item))); }
    // Searched for on each call, so it shifts as siblings come and go: the third child has 2, and
    // 1 once the first is removed. An item without a parent has -1.
    int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out without freeing it.
    void Remove(TMenuItem* item);
    // Frees the item at `index`.
    void Delete(int index);
    // Frees every child.
    void Clear();
    // The child with that caption ("&" ignored, ASCII case ignored).
    TMenuItem* Find(const QString& caption) const;
    TMenu* GetParentMenu() const;

    // AutoCheck, then the action (when linked) or OnClick.
    virtual void Click();
    TNotifyEvent OnClick;

    // The item keeps ownership: callers must not delete the action or hold the pointer past the
    // item's life.
    QAction* QtAction() const { return FQAction.get(); }
    // Null while the item holds no sub-menu, so test it before use.
    QMenu* SubMenu() const { return FSubMenu.get(); }

protected:
    virtual void ActionChange(TCustomAction* action);

private:
    friend class TMenu;
    void SyncQtAction();
    void RebuildSubMenu();
    void ChildrenChanged();

    QString FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FAutoCheck = false;
    bool FRadioItem = false;
    int FGroupIndex = 0;
    TShortCut FShortCut = 0;
    QString FHint;
    int FImageIndex = -1;
    bool FDefault = false;
    // A back pointer without ownership; null for a root item or one that is not in a parent.
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;
    QList<TMenuItem*> FItems;
    std::unique_ptr<QAction> FQAction;
    std::unique_ptr<QMenu> FSubMenu;
    std::unique_ptr<TActionLink> FActionLink;
};

class TMenu : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    TMenuItem* Items() const { return FItems; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);

protected:
    // The root's children changed: rebuild what shows them.
    virtual void RootChanged() {}
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TMenuItem;
    // Has no initial value here, so the constructor must set it before Items() is used.
    TMenuItem* FItems;
    TCustomImageList* FImages = nullptr;
};

// The menu bar of a form (TCustomForm::SetMenu).
class TMainMenu : public TMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    QMenuBar* MenuBar() const { return FMenuBar.data(); }

protected:
    // A call made while the TMenu constructor or destructor runs reaches the empty base version,
    // not this one.
    void RootChanged() override;

private:
    // The pointer turns null by itself when the bar is deleted, for example by its Qt parent, so
    // MenuBar() can return null.
    QPointer<QMenuBar> FMenuBar;
};

enum class TPopupAlignment { paLeft, paRight, paCenter };
TAVORIN_ENUM_NAMES(TPopupAlignment, "paLeft", "paRight", "paCenter");

class TPopupMenu : public TMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* value) { FPopupComponent = value; }
    // OnPopup, then shows the menu at the screen position (it does not wait).
    virtual void Popup(int x, int y);
    QMenu* QtMenu() const { return FMenu.get(); }

    TNotifyEvent OnPopup;

protected:
    void RootChanged() override;
    virtual void DoPopup();

private:
    std::unique_ptr<QMenu> FMenu;
    bool FAutoPopup = true;
    // A plain pointer without ownership, kept just as the caller set it.
    TComponent* FPopupComponent = nullptr;
};

// "&File" without its accelerator marks ("&&" stays one "&").
QString StripHotkey(const QString& caption);
