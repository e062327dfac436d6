#pragma once

#include "ExtCtrls.h"
#include "FieldDataLink.h"

#include <QObject>

class TDataSource;
class TField;
class TPzXDBMultiControls;

// The panel's data link: hands the data link's notifications to the panel
// after the field link's own handling.
class TPzXMultiDataLink : public TFieldDataLink
{
public:
    explicit TPzXMultiDataLink(TPzXDBMultiControls* panel);
    TPzXDBMultiControls* Panel() const { return FPanel; }
    // The panel is being freed: no more notifications reach it.
    void DetachPanel() { FPanel = nullptr; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
    void FocusControl(TField* field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TPzXDBMultiControls* FPanel;
};

// A data-aware scroll box that builds and places controls for the fields
// of its data set. This level keeps the data link and the guard; the edit
// panel (PzXLayoutControls) builds the controls.
class TPzXDBMultiControls : public TScrollBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBMultiControls(TComponent* owner);
    ~TPzXDBMultiControls() override;

    TDataSource* DataSource() const;
    virtual void SetDataSource(TDataSource* value);
    TPzXMultiDataLink* DataLink() const { return FDataLink.get(); }
    TField* SelectedField() const { return FSelectedField; }
    // Stored only when SetFocusByField of the field succeeds.
    void SetSelectedField(TField* value);
    // Held while controls are destroyed, built or arranged; every rebuild
    // and arrangement does nothing while it is set.
    bool UpdatingControls() const { return FUpdatingControls; }
    void SetUpdatingControls(bool value) { FUpdatingControls = value; }
    int ClientBorderWidth() const { return FClientBorderWidth; }
    void SetClientBorderWidth(int value) { FClientBorderWidth = value; }
    // While the library's no-bevels switch is on, bevels stay bvNone.
    void SetBevelInner(TBevelCut value);
    void SetBevelOuter(TBevelCut value);

    virtual void CreateControls();
    virtual void DestroyControls() {}
    virtual void ArrangeControls() {}
    virtual void RefreshControls();
    virtual void RecordChanged() {}
    virtual void DataSetChanged() {}
    virtual void ActiveChanged(bool active) {}
    virtual void UpdateData() {}
    virtual void EditingChanged() {}
    virtual bool SetFocusByField(TField* field) { return false; }
    virtual void ClearEditControls();

    // Read from a form: builds the controls and scrolls one line per wheel
    // notch from now on.
    void Loaded() override;
    // One wheel notch scrolls one line, down for a negative delta.
    void PanelMouseWheel(int wheelDelta, bool& handled);
    bool HasWheelHandler() const { return FWheelFilter != nullptr; }

    TNotifyEvent AfterLayoutChanged;
    TNotifyEvent BeforeDestroy;
    TNotifyEvent OnFontChange;
    TNotifyEvent OnCtl3DChange;

protected:
    bool Loading() const { return ComponentState().Contains(TComponentStateFlag::csLoading); }
    bool Designing() const { return ComponentState().Contains(TComponentStateFlag::csDesigning); }
    void FontChanged() override;
    void Ctl3DChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    // The derived level's destructor frees its controls through this, so
    // that no control is freed while this level is already gone.
    void BeginDestroy();

private:
    class TWheelFilter;

    std::unique_ptr<TPzXMultiDataLink> FDataLink;
    TField* FSelectedField = nullptr;
    bool FUpdatingControls = false;
    int FClientBorderWidth = 8;
    bool FDestroying = false;
    TWheelFilter* FWheelFilter = nullptr;
};
