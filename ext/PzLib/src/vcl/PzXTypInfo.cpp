/*
 * Gives any component a common edit-control interface, whatever its class. PzXEditControl tries
 * the component's own implementation, then the registered adapters, then a fixed list of classes,
 * and falls back on a plain IPzXEditControl. It never returns null, so the helpers at the end call
 * straight through the result; each makes an adapter for one call and drops it.
 */
#include "PzXTypInfo.h"

#include "PzDBNumberBox.h"
#include "PzDbBlob.h"
#include "PzDbMultiValue.h"
#include "PzDbReferenceButtons.h"
#include "PzXButtonEdit.h"
#include "PzXCheckLst.h"
#include "PzXCtrls.h"
#include "PzXCurrencyEdit.h"
#include "PzXDBCtrls.h"
#include "PzXDBCtrls2.h"
#include "PzXDbImage.h"
#include "PzXExtCtrls.h"
#include "PzXMask.h"

#include "DBCtrls.h"
#include "DBStdCtrls.h"

#include <QList>

namespace {

// A component that implements the interface itself, seen through a
// forwarding object so that every answer has one owner.
class TOwnEditControl final : public IPzXEditControl
{
public:
    // The caller's unique_ptr frees this forwarder and not the component behind it.
    explicit TOwnEditControl(IPzXEditControl* own) : FOwn(own) {}
    bool HasDataField() const override { return FOwn->HasDataField(); }
    QString DataField() const override { return FOwn->DataField(); }
    void SetDataField(const QString& value) override { FOwn->SetDataField(value); }
    bool HasDataSource() const override { return FOwn->HasDataSource(); }
    TDataSource* DataSource() const override { return FOwn->DataSource(); }
    void SetDataSource(TDataSource* value) override { FOwn->SetDataSource(value); }
    bool HasReadOnly() const override { return FOwn->HasReadOnly(); }
    bool ReadOnly() const override { return FOwn->ReadOnly(); }
    void SetReadOnly(bool value) override { FOwn->SetReadOnly(value); }
    bool HasCharCase() const override { return FOwn->HasCharCase(); }
    void SetCharCase(TEditCharCase value) override { FOwn->SetCharCase(value); }
    bool HasBoundLabel() const override { return FOwn->HasBoundLabel(); }
    TPzXBoundLabel* BoundLabel() const override { return FOwn->BoundLabel(); }
    void SetBoundCaption(const QString& value) override { FOwn->SetBoundCaption(value); }
    bool HasCaption() const override { return FOwn->HasCaption(); }
    void SetCaption(const QString& value) override { FOwn->SetCaption(value); }

private:
    // Not owned: the component has to outlive this object.
    IPzXEditControl* FOwn;
};

// A static inside the function exists from its first use, so adapters can be registered even while
// other globals are still being initialised.
QList<TPzXEditControlAdapter>& LaterAdapters()
{
    static QList<TPzXEditControlAdapter> adapters;
    return adapters;
}

// The first class of the list that the component is, most derived first:
// several classes hide a base member (SetDataField of the button edit).
template <class... T>
std::unique_ptr<IPzXEditControl> AdaptFirst(TComponent* component)
{
    // The fold tries the classes from left to right; once one gives a result, the test of result
    // skips the rest.
    std::unique_ptr<IPzXEditControl> result;
    ((result || (result = AdaptEditControl<T>(component))), ...);
    return result;
}

} // namespace

std::unique_ptr<IPzXEditControl> PzXEditControl(TComponent* component)
{
    // The base class itself stands in for a missing component, and its default methods give the
    // answers.
    if (!component)
        return std::make_unique<IPzXEditControl>();
    if (auto* own = dynamic_cast<IPzXEditControl*>(component))
        return std::make_unique<TOwnEditControl>(own);
    // Asked before the built-in list, so a registered adapter can take over a class listed there.
    // The earliest registered one that returns a result wins; null passes the component on.
    for (const TPzXEditControlAdapter& adapt : LaterAdapters())
        if (auto result = adapt(component))
            return result;
    // The order matters: a class placed behind one of its bases would be adapted as that base. New
    // classes go ahead of the general ones such as TCustomEdit at the end.
    auto result = AdaptFirst<
        // The library's controls.
        TPzXDBButtonEdit, TPzXDBCurrencyEdit, TPzXDBEdit, TPzDBNumberBox, TPzDbReferenceButtons, TPzDbMultiValue,
        TPzXDbImageLink, TPzDbBlob, TPzXDBComboBox, TPzXDBLookupComboBox, TPzXDBListBox, TPzXDBLookupListBox, TPzXDBMemo,
        TPzXDBRichEdit, TPzXDBImage, TPzXDBLabel, TPzXDBCheckBox, TPzXDBRadioGroup, TPzXButtonEdit, TPzXMaskEdit,
        TPzXEdit, TPzXComboBox, TPzXListBox, TPzXMemo, TPzXCheckListBox, TPzXRadioGroup, TPzXImage, TPzXColorBox,
        // The platform's, for controls without a bound label.
        TDBEdit, TDBComboBox, TDBLookupComboBox, TDBListBox, TDBLookupListBox, TDBMemo, TDBRichEdit, TDBImage,
        TDBText, TDBCheckBox, TDBRadioGroup, TCustomEdit, TCustomGroupBox, TButtonControl, TCustomLabel>(component);
    return result ? std::move(result) : std::make_unique<IPzXEditControl>();
}

void RegisterEditControlAdapter(const TPzXEditControlAdapter& adapt)
{
    // An empty adapter is dropped here because PzXEditControl calls each entry without a test.
    // Nothing checks for duplicates; a second copy is asked only after the first has returned
    // null.
    if (adapt)
        LaterAdapters().append(adapt);
}

void SetBoundCaption(TComponent* component, const QString& caption)
{
    // The temporary adapter lives until the end of this statement, long enough for the call.
    PzXEditControl(component)->SetBoundCaption(caption);
}

void SetControlCaption(TComponent* component, const QString& caption)
{
    PzXEditControl(component)->SetCaption(caption);
}

TPzXBoundLabel* GetBoundLabel(TComponent* component)
{
    return PzXEditControl(component)->BoundLabel();
}

QString GetDataField(TComponent* component)
{
    // The name is returned by value, so it stays valid after the adapter is gone.
    return PzXEditControl(component)->DataField();
}
