#pragma once

#include "Menus.h"

#include "StringList.h"

#include <functional>
#include <memory>

class TToolBar;

class TPzXMainMenu : public TMainMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXMainMenu(TComponent* owner);
};

// A menu item that can name the class it stands for.
class TPzXMenuItem : public TMenuItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXMenuItem(TComponent* owner);
    const QString& ObjectClassName() const { return FObjectClassName; }
    void SetObjectClassName(const QString& value) { FObjectClassName = value; }

private:
    QString FObjectClassName;
};

using THistoryItemClick = std::function<void(TObject* sender, const QString& fileName)>;
using TPopUPMenuItemCreate = std::function<void(TObject* sender, TMenuItem* menuItem)>;

// A pop-up menu that can list recently used files and copy the actions of a
// tool bar.
class TPzXPopupMenu : public TPopupMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXPopupMenu(TComponent* owner);
    ~TPzXPopupMenu() override;

    TStrings* Historyfiles() const { return FHistoryfiles.get(); }
    // Copies the lines and rebuilds the history items.
    void SetHistoryfiles(TStrings* value);
    int MaxHistoryfiles() const { return FMaxHistoryfiles; }
    // Rebuilds the history items, also for an unchanged value.
    void SetMaxHistoryfiles(int value);

    // Appends the tool bar's buttons as items (Category empty: every category).
    void FillFromToolbar(TToolBar* toolbar, const QString& category);

    THistoryItemClick OnHistoryItemClick;
    TPopUPMenuItemCreate OnMenuItemCreate;

private:
    void RebuildHistory();

    std::unique_ptr<TStringList> FHistoryfiles;
    int FMaxHistoryfiles = 10;
};

// The caption of a history item: names over 100 characters keep their first
// 3 and last 107 characters around "...".
QString HistoryCaption(const QString& fileName);
