#pragma once

#include "StdCtrls.h"

#include <QString>
#include <functional>
#include <memory>

class TComponent;
class TControl;
class TDataSource;
class TPzXBoundLabel;

// What the edit panel sets on its edit controls besides the members every
// control has (Color, Font, TabStop, Hint, Enabled). Each capability comes
// with its Has... test; a control without it is left alone for it.
//
// A control class may implement this interface itself; for the library's
// data-aware controls PzXEditControl supplies it.
class IPzXEditControl
{
public:
    virtual ~IPzXEditControl() = default;

    virtual bool HasDataField() const { return false; }
    virtual QString DataField() const { return QString(); }
    virtual void SetDataField(const QString&) {}
    virtual bool HasDataSource() const { return false; }
    virtual TDataSource* DataSource() const { return nullptr; }
    virtual void SetDataSource(TDataSource*) {}
    virtual bool HasReadOnly() const { return false; }
    virtual bool ReadOnly() const { return false; }
    virtual void SetReadOnly(bool) {}
    virtual bool HasCharCase() const { return false; }
    virtual void SetCharCase(TEditCharCase) {}
    virtual bool HasBoundLabel() const { return false; }
    virtual TPzXBoundLabel* BoundLabel() const { return nullptr; }
    virtual void SetBoundCaption(const QString&) {}
    // A caption of its own (check box, radio group, group box, label).
    virtual bool HasCaption() const { return false; }
    virtual void SetCaption(const QString&) {}
};

// The capabilities of a component: its own implementation when it has
// one, else the library's for its class; never nullptr (a component of an
// unknown class answers no capability).
std::unique_ptr<IPzXEditControl> PzXEditControl(TComponent* component);

// A later control class (one built after this unit) makes itself known:
// `adapt` answers nullptr for components that are not of its class.
using TPzXEditControlAdapter = std::function<std::unique_ptr<IPzXEditControl>(TComponent* component)>;
void RegisterEditControlAdapter(const TPzXEditControlAdapter& adapt);

// The four accessors of the panel; each does nothing (or answers nullptr
// or empty) for a component without that property.
void SetBoundCaption(TComponent* component, const QString& caption);
void SetControlCaption(TComponent* component, const QString& caption);
TPzXBoundLabel* GetBoundLabel(TComponent* component);
QString GetDataField(TComponent* component);

// The adapter over a control class, its capabilities found from its
// members; for classes that register themselves.
template <class T>
class TPzXEditControlOf : public IPzXEditControl
{
public:
    explicit TPzXEditControlOf(T* control) : FControl(control) {}

    bool HasDataField() const override { return requires(T& t) { t.SetDataField(QString()); }; }
    QString DataField() const override
    {
        if constexpr (requires(T& t) { QString(t.DataField()); })
            return FControl->DataField();
        return QString();
    }
    void SetDataField(const QString& value) override
    {
        if constexpr (requires(T& t) { t.SetDataField(value); })
            FControl->SetDataField(value);
    }
    bool HasDataSource() const override { return requires(T& t, TDataSource* s) { t.SetDataSource(s); }; }
    TDataSource* DataSource() const override
    {
        if constexpr (requires(T& t) { static_cast<TDataSource*>(t.DataSource()); })
            return FControl->DataSource();
        return nullptr;
    }
    void SetDataSource(TDataSource* value) override
    {
        if constexpr (requires(T& t) { t.SetDataSource(value); })
            FControl->SetDataSource(value);
    }
    bool HasReadOnly() const override { return requires(T& t) { t.SetReadOnly(true); }; }
    bool ReadOnly() const override
    {
        if constexpr (requires(T& t) { bool(t.ReadOnly()); })
            return FControl->ReadOnly();
        return false;
    }
    void SetReadOnly(bool value) override
    {
        if constexpr (requires(T& t) { t.SetReadOnly(value); })
            FControl->SetReadOnly(value);
    }
    bool HasCharCase() const override { return requires(T& t) { t.SetCharCase(TEditCharCase::ecNormal); }; }
    void SetCharCase(TEditCharCase value) override
    {
        if constexpr (requires(T& t) { t.SetCharCase(value); })
            FControl->SetCharCase(value);
    }
    bool HasBoundLabel() const override { return requires(T& t) { static_cast<TPzXBoundLabel*>(t.BoundLabel()); }; }
    TPzXBoundLabel* BoundLabel() const override
    {
        if constexpr (requires(T& t) { static_cast<TPzXBoundLabel*>(t.BoundLabel()); })
            return FControl->BoundLabel();
        return nullptr;
    }
    void SetBoundCaption(const QString& value) override
    {
        if constexpr (requires(T& t) { t.SetBoundCaption(value); })
            FControl->SetBoundCaption(value);
    }
    bool HasCaption() const override { return OwnCaption(); }
    void SetCaption(const QString& value) override
    {
        if (OwnCaption())
            FControl->SetCaption(value);
    }

private:
    // Every control has a text; only these kinds show it as a caption.
    static constexpr bool OwnCaption()
    {
        return std::is_base_of_v<TButtonControl, T> || std::is_base_of_v<TCustomGroupBox, T>
            || std::is_base_of_v<TCustomLabel, T>;
    }

    T* FControl;
};

// An adapter for T and its descendants, for RegisterEditControlAdapter.
template <class T>
std::unique_ptr<IPzXEditControl> AdaptEditControl(TComponent* component)
{
    if (auto* control = dynamic_cast<T*>(component))
        return std::make_unique<TPzXEditControlOf<T>>(control);
    return nullptr;
}
