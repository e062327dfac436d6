/*
 * Carries a data set's state and events to the links that follow it. The source mirrors the data
 * set's state in FState, which is dsInactive when the source is disabled or has no data set, and
 * events pass through DataEvent and NotifyDataLinks to the links before the source's own handlers
 * run. A link turns that state into its active and editing flags and keeps a window of rows over
 * the shared record buffer. The master link uses the same path to tell a detail data set that its
 * master fields changed.
 */
#include "DataSource.h"

#include "DataSet.h"

#include <algorithm>

const TClassInfo& TDataSource::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TDataSource"), &TComponent::ClassInfo(),
                                 [] { return static_cast<TObject*>(new TDataSource); });
    return info;
}

const TClassInfo& TDataLink::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TDataLink"), &TObject::ClassInfo());
    return info;
}

const TClassInfo& TDetailDataLink::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TDetailDataLink"), &TDataLink::ClassInfo());
    return info;
}

const TClassInfo& TMasterDataLink::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TMasterDataLink"), &TDetailDataLink::ClassInfo());
    return info;
}

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Handlers go first so that the teardown calls none of them. The data set is released while the
// links are still attached, so they hear the change to dsInactive. The loop then walks a copy,
// because each SetDataSource(nullptr) removes its link from FDataLinks.
TDataSource::~TDataSource()
{
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    SetDataSet(nullptr);
    for (TDataLink* link : QList<TDataLink*>(FDataLinks))
        link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    // Checked before anything changes, so a refused data set leaves the old one connected.
    if (dataSet && IsLinkedTo(dataSet))
        throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        // The links let go of the old data set first (its fields, buffers
        // and bookmarks), as when it closes; the new one then reaches them
        // as an activation, even when both are open in the same state.
        FDataSet = nullptr;
        UpdateState();
    }
    FDataSet = dataSet;
    if (FDataSet) {
        FDataSet->AddDataSource(this);
        // The new data set buffers as many records as the widest link.
        if (FDataSet->Active()) {
            // Links of 1, 15 and 8 rows over a data set buffering 10 records raise it to 15; a
            // larger buffer is left as it is.
            int count = FDataSet->BufferCount();
            for (TDataLink* link : FDataLinks)
                count = std::max(count, link->BufferCount());
            if (count > FDataSet->BufferCount())
                FDataSet->SetBufferCount(count);
        }
    }
    for (TDataLink* link : QList<TDataLink*>(FDataLinks))
        link->UpdateState();
    UpdateState();
}

// Walks down from master to detail. If a link here feeds detail B, and a source on B feeds detail
// C, then IsLinkedTo(C) meets B, asks B's source and returns true, so SetDataSet refuses C for
// this source.
bool TDataSource::IsLinkedTo(TDataSet* dataSet) const
{
    // The data set (or a master above it) feeds a link of this source.
    for (TDataLink* link : FDataLinks) {
        TDataSet* detail = link->GetDetailDataSet();
        if (!detail)
            continue;
        if (detail == dataSet)
            return true;
        for (TDataSource* s : detail->DataSources())
            if (s->IsLinkedTo(dataSet))
                return true;
    }
    return false;
}

void TDataSource::SetEnabled(bool value)
{
    FEnabled = value;
    UpdateState();
}

void TDataSource::Edit()
{
    if (FAutoEdit && FState == TDataSetState::dsBrowse)
        FDataSet->Edit();
}

void TDataSource::UpdateState()
{
    SetState(FEnabled && FDataSet ? FDataSet->State() : TDataSetState::dsInactive);
}

void TDataSource::SetState(TDataSetState value)
{
    if (FState == value)
        return;
    const TDataSetState prior = FState;
    FState = value;
    NotifyDataLinks(TDataEvent::deUpdateState, 0);
    if (OnStateChange)
        OnStateChange(this);
    if (prior == TDataSetState::dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info)
{
    // Handled ahead of the inactive test below, since this event is what can bring an inactive
    // source to life.
    if (event == TDataEvent::deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == TDataSetState::dsInactive)
        return;
    NotifyDataLinks(event, info);
    switch (event) {
    case TDataEvent::deFieldChange:
        if (OnDataChange)
            OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::NotifyDataLinks(TDataEvent event, intptr_t info)
{
    // Walks a copy, because a handler may add or remove links. A link destroyed on the way has
    // left FDataLinks through its destructor, so the contains test keeps its stale pointer from
    // being called.
    for (TDataLink* link : QList<TDataLink*>(FDataLinks))
        if (FDataLinks.contains(link))
            link->DataEvent(event, info);
}

void TDataSource::AddDataLink(TDataLink* link)
{
    FDataLinks.append(link);
    if (FDataSet && FDataSet->Active() && link->BufferCount() > FDataSet->BufferCount())
        FDataSet->SetBufferCount(link->BufferCount());
}

void TDataSource::RemoveDataLink(TDataLink* link)
{
    FDataLinks.removeAll(link);
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

// Only leaves the source's list. Virtual calls made here would no longer reach an override, so a
// derived class that wants the closing notices must detach in its own destructor.
TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
    FDataSource = source;
    if (FDataSource)
        FDataSource->AddDataLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value)
{
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    UpdateState();
}

void TDataLink::UpdateState()
{
    // Active goes first, so that ActiveChanged can resolve or drop a field before EditingChanged
    // asks about it.
    SetActive(FDataSource && FDataSource->State() != TDataSetState::dsInactive);
    SetEditing(FDataSource && !FReadOnly
               && (FDataSource->State() == TDataSetState::dsEdit
                   || FDataSource->State() == TDataSetState::dsInsert
                   || FDataSource->State() == TDataSetState::dsSetKey));
}

void TDataLink::SetActive(bool value)
{
    if (FActive == value)
        return;
    FActive = value;
    if (value)
        UpdateRange();
    else
        FFirstRecord = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool value)
{
    if (FEditing == value)
        return;
    FEditing = value;
    EditingChanged();
}

// Moves the window as little as needed to keep the active record inside. With 10 buffered records,
// a window of 4 and active record 6, low is 3 and high is 6, so a first record of 0 becomes 3 and
// one of 8 becomes 6. Should low exceed high, low wins and the active record stays in view.
void TDataLink::UpdateRange()
{
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    const int active = ds->ActiveRecord();
    const int low = std::max(0, active - FBufferCount + 1);
    const int high = std::max(0, std::min(active, ds->BufferedRecordCount() - FBufferCount));
    FFirstRecord = std::max(low, std::min(FFirstRecord, std::max(low, high)));
}

int TDataLink::ActiveRecord() const
{
    TDataSet* ds = DataSet();
    if (!ds || FDataSource->State() == TDataSetState::dsSetKey)
        return 0;
    return ds->ActiveRecord() - FFirstRecord;
}

void TDataLink::SetActiveRecord(int value)
{
    TDataSet* ds = DataSet();
    if (!ds || !FActive || FDataSource->State() == TDataSetState::dsSetKey)
        return;
    // Row 0 is let through even for an empty window; the test below then returns without touching
    // the data set.
    if (value < 0 || value >= std::max(RecordCount(), 1))
        throw EDatabaseError(QStringLiteral("Row %1 is outside the data link's window of %2 records")
                                 .arg(value)
                                 .arg(RecordCount()));
    if (ds->BufferedRecordCount() == 0)
        return;
    ds->SetActiveRecord(value + FFirstRecord);
}

void TDataLink::SetBufferCount(int value)
{
    value = std::max(value, 1);
    if (FBufferCount == value)
        return;
    FBufferCount = value;
    if (TDataSet* ds = DataSet(); ds && ds->Active()) {
        // The buffer is shared, so it takes the largest count among the links, this one's new
        // value included. With links of 4 and 12, cutting the 12 to 2 asks the data set for 4.
        int count = 1;
        for (TDataLink* link : FDataSource->DataLinks())
            count = std::max(count, link->BufferCount());
        ds->SetBufferCount(count);
        UpdateRange();
    }
}

int TDataLink::RecordCount() const
{
    TDataSet* ds = DataSet();
    if (!ds || !FActive)
        return 0;
    return std::max(0, std::min(ds->BufferedRecordCount() - FFirstRecord, FBufferCount));
}

bool TDataLink::Edit()
{
    if (!FReadOnly && FDataSource)
        FDataSource->Edit();
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    // While this is set, DataEvent drops field and record changes, so the write made by UpdateData
    // does not come back as a reload. The catch clears it too, or the link would ignore such
    // changes from then on.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info)
{
    if (event == TDataEvent::deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        if (!FUpdating)
            RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange: {
        const int oldFirst = FFirstRecord;
        UpdateRange();
        // The distance is corrected by the window's own shift: with info 1 and a window moving
        // from 2 to 3, 1 + 2 - 3 gives 0, no movement in the link's rows.
        if (event == TDataEvent::deDataSetScroll)
            DataSetScrolled(int(info) + oldFirst - FFirstRecord);
        else if (event == TDataEvent::deLayoutChange)
            LayoutChanged();
        else
            DataSetChanged();
        break;
    }
    case TDataEvent::deUpdateRecord:
        UpdateRecord();
        break;
    case TDataEvent::deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case TDataEvent::deFocusControl:
        FocusControl(reinterpret_cast<TField*>(info));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// TMasterDataLink

TMasterDataLink::TMasterDataLink(TDataSet* detail) : FDetail(detail) {}

void TMasterDataLink::SetFieldNames(const QString& names)
{
    if (FFieldNames == names)
        return;
    FFieldNames = names;
    ActiveChanged();
}

void TMasterDataLink::ResolveFields()
{
    FFields.clear();
    if (Active() && DataSet())
        DataSet()->GetFieldList(FFields, FFieldNames);
}

void TMasterDataLink::ActiveChanged()
{
    // Old pointers go first, and the catch clears again, so a failed lookup leaves an empty list
    // and not half of one.
    FFields.clear();
    if (Active()) {
        try {
            ResolveFields();
        } catch (...) {
            FFields.clear();
            throw;
        }
    }
    if (FDetail && FDetail->Active() && !FDetail->ControlsDisabled()) {
        if (Active() && !FFields.isEmpty()) {
            if (OnMasterChange)
                OnMasterChange(this);
        } else if (OnMasterDisable) {
            OnMasterDisable(this);
        }
    }
}

void TMasterDataLink::CheckBrowseMode()
{
    if (FDetail && FDetail->Active())
        FDetail->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged()
{
    ActiveChanged();
}

// A null field stands for the whole record. It also comes from data set changes and scrolls, whose
// base versions end here, so moving the master refreshes the detail. A single field counts only
// when it is listed in FFields.
void TMasterDataLink::RecordChanged(TField* field)
{
    if (!FDetail || !FDetail->Active() || FFields.isEmpty() || !OnMasterChange)
        return;
    if (field && !FFields.contains(field))
        return;
    OnMasterChange(this);
}
