/*
 * Fills pop-up menus from two sources: a list of file names and the buttons of a tool bar. Both
 * write to the same Items(), and each history rebuild clears them all, so tool bar items have to
 * be added after the history is set. History items carry an index into FHistoryfiles, which the
 * click handler turns back into the full name.
 */
#include "PzXMenus.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "StdActns.h"

#include "Reflection.h"
#include "Strings.h"

#include <algorithm>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXMainMenu, TMainMenu)

TPzXMainMenu::TPzXMainMenu(TComponent* owner) : TMainMenu(owner) {}

const TClassInfo& TPzXMenuItem::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXMenuItem>("TPzXMenuItem")
                                     .Parent<TMenuItem>()
                                     .Factory<TComponent*>()
                                     .Property("ObjectClassName", &TPzXMenuItem::ObjectClassName,
                                               &TPzXMenuItem::SetObjectClassName));
    return info;
}

TPzXMenuItem::TPzXMenuItem(TComponent* owner) : TMenuItem(owner) {}

const TClassInfo& TPzXPopupMenu::ClassInfo()
{
    // The default of 10 has to match the initial value of FMaxHistoryfiles in the class.
    static const TClassInfo info(TClassInfoBuilder<TPzXPopupMenu>("TPzXPopupMenu")
                                     .Parent<TPopupMenu>()
                                     .Factory<TComponent*>()
                                     .Property("MaxHistoryfiles", &TPzXPopupMenu::MaxHistoryfiles,
                                               &TPzXPopupMenu::SetMaxHistoryfiles)
                                     .Default(10));
    return info;
}

TPzXPopupMenu::TPzXPopupMenu(TComponent* owner) : TPopupMenu(owner), FHistoryfiles(std::make_unique<TStringList>()) {}

TPzXPopupMenu::~TPzXPopupMenu() = default;

QString HistoryCaption(const QString& fileName)
{
    if (fileName.size() <= 100)
        return fileName;
    // A name of 200 characters becomes a caption of 3 + 3 + 107 = 113.
    return fileName.left(3) + QStringLiteral("...") + fileName.right(107);
}

void TPzXPopupMenu::SetHistoryfiles(TStrings* value)
{
    FHistoryfiles->Assign(value);
    RebuildHistory();
}

void TPzXPopupMenu::SetMaxHistoryfiles(int value)
{
    FMaxHistoryfiles = value;
    RebuildHistory();
}

void TPzXPopupMenu::RebuildHistory()
{
    Items()->Clear();
    // With a limit of 10 and 4 names this gives 4 items; a limit of zero or below gives none.
    const int count = std::min(FMaxHistoryfiles, FHistoryfiles->Count());
    for (int i = 0; i < count; ++i) {
        auto* item = new TMenuItem(this);
        Items()->Add(item);
        const QString fileName = FHistoryfiles->Get(i);
        item->SetCaption(HistoryCaption(fileName));
        // The caption may be shortened, so the click finds the name by this index, at the time of
        // the click. Lines changed through Historyfiles() don't rebuild the items, and the indexes
        // then refer to the changed list.
        item->SetTag(i);
        item->SetHint(fileName);
        item->OnClick = [this](TObject* sender) {
            auto* clicked = static_cast<TMenuItem*>(sender);
            if (OnHistoryItemClick)
                OnHistoryItemClick(clicked, FHistoryfiles->Get(int(clicked->Tag())));
        };
        // Called once the item is in the menu and fully set up, so the handler can override what
        // was set here.
        if (OnMenuItemCreate)
            OnMenuItemCreate(this, item);
    }
}

void TPzXPopupMenu::FillFromToolbar(TToolBar* toolbar, const QString& category)
{
    if (!toolbar || !toolbar->Showing())
        return;
    if (TWinControl* parent = toolbar->Parent(); parent && (!parent->Enabled() || !parent->Visible()))
        return;
    // The separator sets the copied buttons off from the items already in the menu.
    if (toolbar->ButtonCount() > 0) {
        SetImages(toolbar->Images());
        auto* separator = new TMenuItem(this);
        separator->SetCaption(QStringLiteral("-"));
        Items()->Add(separator);
    }
    for (int i = 0; i < toolbar->ButtonCount(); ++i) {
        TToolButton* button = toolbar->Buttons(i);
        if (!button->Enabled())
            continue;
        if (button->Style() == TToolButtonStyle::tbsButton) {
            TBasicAction* action = button->Action();
            // The checks below need a TCustomAction; a button with another kind of action skips
            // them and gets its item.
            if (auto* custom = dynamic_cast<TCustomAction*>(action)) {
                // File actions are exempt from the group check, but not from the category filter.
                const bool fileAction = dynamic_cast<TFileOpen*>(action) || dynamic_cast<TFileSaveAs*>(action);
                // The chosen option of a group is already showing.
                if (!fileAction && custom->Checked() && custom->AutoCheck() && custom->GroupIndex() != 0)
                    continue;
                if (!category.isEmpty() && !SameText(custom->Category(), category))
                    continue;
            }
            auto* item = new TPzXMenuItem(this);
            // Until Add succeeds the item is not part of the menu's items, so a failure deletes it
            // here instead of leaving it with its owner.
            try {
                item->SetAction(action);
                Items()->Add(item);
            } catch (...) {
                delete item;
                throw;
            }
        } else if (button->Style() == TToolButtonStyle::tbsSeparator) {
            auto* separator = new TMenuItem(this);
            separator->SetCaption(QStringLiteral("-"));
            Items()->Add(separator);
        }
    }
}
