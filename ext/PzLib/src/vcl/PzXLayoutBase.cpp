/*
 * Carries data link events and wheel turns to a scroll box that a derived class fills with field
 * controls. The link lets the field link act first and then calls the matching panel method, most
 * of which are empty hooks at this level. Destruction goes through BeginDestroy, which frees the
 * controls and then cuts the link's pointer to the panel, so events arriving late find no panel. A
 * free notification on the data source leads back to SetDataSource with null when that source goes
 * away.
 */
#include "PzXLayoutBase.h"

#include "PzXTypes.h"

#include "DataSource.h"
#include "Reflection.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

TPzXMultiDataLink::TPzXMultiDataLink(TPzXDBMultiControls* panel) : FPanel(panel)
{
    SetControl(panel);
}

void TPzXMultiDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
    if (FPanel)
        FPanel->ActiveChanged(Active());
}

void TPzXMultiDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    if (FPanel)
        FPanel->DataSetChanged();
}

void TPzXMultiDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    if (FPanel)
        FPanel->EditingChanged();
}

void TPzXMultiDataLink::FocusControl(TField* field)
{
    TFieldDataLink::FocusControl(field);
    if (FPanel && field)
        FPanel->SetSelectedField(field);
}

void TPzXMultiDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    if (FPanel)
        FPanel->RefreshControls();
}

void TPzXMultiDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    // A null field means that the whole record changed; a change to a single field is not passed
    // on.
    if (FPanel && !field)
        FPanel->RecordChanged();
}

void TPzXMultiDataLink::UpdateData()
{
    TFieldDataLink::UpdateData();
    if (FPanel)
        FPanel->UpdateData();
}

// The wheel of a panel read from a form.
class TPzXDBMultiControls::TWheelFilter : public QObject
{
public:
    explicit TWheelFilter(TPzXDBMultiControls* panel) : FPanel(panel) {}
    void Detach() { FPanel = nullptr; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (!FPanel || e->type() != QEvent::Wheel)
            return false;
        // The vertical turn of the wheel; a handled event stops here, so the viewport does not
        // scroll a second time.
        const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        bool handled = false;
        GuardedCall([&] { FPanel->PanelMouseWheel(delta, handled); });
        return handled;
    }

private:
    TPzXDBMultiControls* FPanel;
};

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXDBMultiControls, TScrollBox)

TPzXDBMultiControls::TPzXDBMultiControls(TComponent* owner)
    : TScrollBox(owner), FDataLink(std::make_unique<TPzXMultiDataLink>(this))
{
    SetCaption(QString());
    SetBounds(Left(), Top(), 200, 200);
    SetBorderStyle(TBorderStyle::bsSingle);
    SetBevelInner(TBevelCut::bvNone);
    SetBevelOuter(GetNoBevels() ? TBevelCut::bvNone : TBevelCut::bvLowered);
}

TPzXDBMultiControls::~TPzXDBMultiControls()
{
    // Runs here only if no derived destructor did it already, since by now virtual calls reach
    // this level's empty DestroyControls.
    if (!FDestroying)
        BeginDestroy();
    if (FWheelFilter) {
        FWheelFilter->Detach();
        delete FWheelFilter;
    }
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink.reset();
}

void TPzXDBMultiControls::BeginDestroy()
{
    FDestroying = true;
    if (BeforeDestroy)
        BeforeDestroy(this);
    DestroyControls();
    FDataLink->DetachPanel();
}

TDataSource* TPzXDBMultiControls::DataSource() const
{
    return FDataLink ? FDataLink->DataSource() : nullptr;
}

void TPzXDBMultiControls::SetDataSource(TDataSource* value)
{
    if (value == FDataLink->DataSource())
        return;
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
}

void TPzXDBMultiControls::SetSelectedField(TField* value)
{
    if (SetFocusByField(value))
        FSelectedField = value;
}

void TPzXDBMultiControls::SetBevelInner(TBevelCut value)
{
    // At design time the given value passes through even with the switch on.
    TScrollBox::SetBevelInner(GetNoBevels() && !Designing() ? TBevelCut::bvNone : value);
}

void TPzXDBMultiControls::SetBevelOuter(TBevelCut value)
{
    TScrollBox::SetBevelOuter(GetNoBevels() && !Designing() ? TBevelCut::bvNone : value);
}

void TPzXDBMultiControls::CreateControls()
{
    if (!FUpdatingControls)
        DestroyControls();
}

void TPzXDBMultiControls::RefreshControls()
{
    // Design time rebuilds the controls because the fields themselves may have changed; at run
    // time the existing ones are only placed again.
    if (Designing())
        CreateControls();
    else
        ArrangeControls();
}

void TPzXDBMultiControls::ClearEditControls()
{
    if (!FUpdatingControls)
        DestroyControls();
}

void TPzXDBMultiControls::Loaded()
{
    // The inherited call goes first: the edit panel's CreateControls does nothing while the
    // loading flag is set.
    TScrollBox::Loaded();
    CreateControls();
    if (!FWheelFilter) {
        FWheelFilter = new TWheelFilter(this);
        static_cast<QScrollArea*>(Widget())->viewport()->installEventFilter(FWheelFilter);
    }
}

void TPzXDBMultiControls::PanelMouseWheel(int wheelDelta, bool& handled)
{
    QScrollBar* bar = static_cast<QScrollArea*>(Widget())->verticalScrollBar();
    // Qt reports 120 per notch, so -240 gives two steps down, and a fine wheel's 40 still gives
    // one step instead of none.
    const int notches = std::max(1, std::abs(wheelDelta) / 120);
    for (int i = 0; i < notches; ++i)
        bar->triggerAction(wheelDelta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    handled = true;
}

void TPzXDBMultiControls::FontChanged()
{
    TScrollBox::FontChanged();
    // The handler runs before the arranging, so what it changes is already laid out in this pass.
    if (OnFontChange)
        OnFontChange(this);
    ArrangeControls();
}

void TPzXDBMultiControls::Ctl3DChanged()
{
    TScrollBox::Ctl3DChanged();
    if (OnCtl3DChange)
        OnCtl3DChange(this);
    ArrangeControls();
}

void TPzXDBMultiControls::Notification(TComponent* component, TOperation operation)
{
    TScrollBox::Notification(component, operation);
    // SetDataSource is virtual, so the derived panel also takes the dying source away from its
    // edit controls.
    if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
        SetDataSource(nullptr);
}
