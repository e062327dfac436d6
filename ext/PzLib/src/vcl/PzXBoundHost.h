#pragma once

#include "PzXTypes.h"

#include "Controls.h"

#include <QString>

// What every control with a bound label does, on top of its platform base:
// the label is made with the host, follows its bounds, parent and
// visibility, forgets itself when removed and takes the caption. `Reserve`:
// a bounds change first leaves room for the caption (client-aligned hosts);
// `PlaceOnFont`: a font change places the label again.
template <class TBase, bool Reserve, bool PlaceOnFont>
class TPzXBoundHost : public TBase
{
public:
    explicit TPzXBoundHost(TComponent* owner) : TBase(owner) { FBoundLabel = new TPzXBoundLabel(this); }

    TPzXBoundLabel* BoundLabel() const { return FBoundLabel; }
    const QString& BoundCaption() const { return FBoundCaption; }
    virtual void SetBoundCaption(const QString& value)
    {
        if (FBoundLabel)
            ChangeBoundCaption(value, FBoundLabel, this);
        FBoundCaption = value;
    }

    void SetBounds(int left, int top, int width, int height) override
    {
        if (Reserve && FBoundLabel)
            ReserveLabelSpace(left, top, width, height, FBoundLabel, this);
        TBase::SetBounds(left, top, width, height);
        if (FBoundLabel)
            PlaceBoundLabel(FBoundLabel, this);
    }
    void SetParent(TWinControl* parent) override
    {
        TBase::SetParent(parent);
        if (FBoundLabel)
            AttachBoundLabel(FBoundLabel, parent, this);
    }

protected:
    void VisibleChanging() override
    {
        TBase::VisibleChanging();
        if (FBoundLabel)
            FBoundLabel->SetVisible(!this->Visible());
    }
    void Notification(TComponent* component, TOperation operation) override
    {
        TBase::Notification(component, operation);
        if (operation == TOperation::opRemove && component == FBoundLabel)
            FBoundLabel = nullptr;
    }
    void FontChanged() override
    {
        TBase::FontChanged();
        if (PlaceOnFont && FBoundLabel)
            this->SetBounds(this->Left(), this->Top(), this->Width(), this->Height());
    }

    TPzXBoundLabel* FBoundLabel = nullptr;
    QString FBoundCaption;
};

// Windowed hosts add the focus handling: after the platform's enter and
// exit, the focus colour is applied and taken back.
template <class TBase, bool Reserve, bool PlaceOnFont>
class TPzXBoundWinHost : public TPzXBoundHost<TBase, Reserve, PlaceOnFont>
{
public:
    using TPzXBoundHost<TBase, Reserve, PlaceOnFont>::TPzXBoundHost;

protected:
    void DoEnter() override
    {
        TBase::DoEnter();
        if (this->FBoundLabel)
            ApplyFocusColor(this, this->FBoundLabel);
    }
    void DoExit() override
    {
        TBase::DoExit();
        if (this->FBoundLabel)
            RestoreFocusColor(this, this->FBoundLabel);
    }
};
