/*
 * Ties a control to one named field. Activation, a new name or a layout change looks the field up
 * again, and a different field re-evaluates editing and reloads the control. The link's own
 * editing flag needs both an editing base link and a field that can change, while the modified
 * flag decides whether UpdateData calls its handler.
 */
#include "FieldDataLink.h"

#include "DataSet.h"
#include "Reflection.h"

const TClassInfo& TFieldDataLink::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFieldDataLink>("TFieldDataLink").Parent<TDataLink>().Factory());
    return info;
}

TFieldDataLink::TFieldDataLink() = default;

TFieldDataLink::~TFieldDataLink()
{
    OnDataChange = nullptr;
    OnEditingChange = nullptr;
    OnUpdateData = nullptr;
    OnActiveChange = nullptr;
    // Detaching here still reaches this class's overrides, which drop the field; the handlers were
    // emptied first, so none of them runs.
    SetDataSource(nullptr);
}

void TFieldDataLink::SetFieldName(const QString& value)
{
    if (value == FFieldName)
        return;
    FFieldName = value;
    UpdateField();
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && FField && FField->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return FEditing;
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField()
{
    TDataSet* ds = DataSet();
    if (Active() && ds && !FFieldName.isEmpty())
        SetField(ds->FieldByName(FFieldName));
    else
        SetField(nullptr);
}

void TFieldDataLink::SetField(TField* value)
{
    if (value == FField)
        return;
    FField = value;
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::SetEditingState(bool value)
{
    if (value == FEditing)
        return;
    FEditing = value;
    FModified = false;
    if (OnEditingChange)
        OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange(this);
}

void TFieldDataLink::EditingChanged()
{
    SetEditingState(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    if (field && field != FField)
        return;
    if (OnDataChange)
        OnDataChange(this);
    // Cleared after the handler, because loading the control may itself call Modified().
    FModified = false;
}

void TFieldDataLink::UpdateData()
{
    if (!FModified)
        return;
    if (FField && OnUpdateData)
        OnUpdateData(this);
    FModified = false;
}
