#pragma once

#include "ComCtrls.h"

#include "StringList.h"

#include <memory>

class QTabBar;


// A row of tabs over a client area; the tabs are the lines of Tabs and
// TabIndex the selected one (-1 only without tabs). The children share the area
// below the tabs.
class TTabControl : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TTabControl(TComponent* owner);
    ~TTabControl() override;

    TStrings* Tabs() const { return FTabs.get(); }
    void SetTabs(TStrings* value) { FTabs->Assign(value); }
    int TabIndex() const;
    void SetTabIndex(int value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value);
    // The tab's rectangle in the control's client coordinates; empty when
    // there is no such tab.
    QRect TabRect(int index) const;
    // The tab under a client point; -1 for none.
    int IndexOfTabAt(int x, int y) const;
    QTabBar* TabBarWidget() const { return FTabBar; }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    void AdjustClientRect(QRect& rect) const override;
    void Resize() override;
    // The tabs were changed: the bar's tabs are built again.
    virtual void TabsChanged();

private:
    std::unique_ptr<TStringList> FTabs;
    QTabBar* FTabBar = nullptr;
    bool FOwnerDraw = false;
    bool FSyncing = false;
    int FLastIndex = -1;
};
