#include "DataSet.h"

#include "BlobStream.h"
#include "DataSource.h"
#include "FilterExpression.h"

#include <algorithm>
#include <cstring>

namespace {

bool InEditModes(TDataSetState state)
{
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

} // namespace

void DatabaseError(const QString& message, const TDataSet* component)
{
    if (component && !component->Name().isEmpty())
        throw EDatabaseError(component->Name() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

const TClassInfo& TDataSet::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TDataSet"), &TComponent::ClassInfo());
    return info;
}

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), FFields(std::make_unique<TFields>(this)), FFieldDefs(std::make_unique<TFieldDefs>(this))
{
}

TDataSet::~TDataSet()
{
    if (FDataSetField && FDataSetField->DataSet())
        FDataSetField->DataSet()->FNestedDataSets.removeAll(this);
    if (FDataSetField)
        FDataSetField->SetNestedDataSet(nullptr);
    for (TDataSet* nested : QList<TDataSet*>(FNestedDataSets))
        nested->FDataSetField = nullptr;
    // Closing here runs no events: the descendant part is already gone, so
    // descendants close in their own destructors.
    for (TDataSource* source : QList<TDataSource*>(FDataSources))
        source->SetDataSet(nullptr);
    for (TRecordBuffer& b : FBuffers)
        delete[] b;
    FBuffers.clear();
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* field = FFields->FindField(name);
    if (!field)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name), this);
    return field;
}

void TDataSet::GetFieldList(QList<TField*>& list, const QString& fieldNames) const
{
    list.clear();
    for (const QString& part : fieldNames.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            list.append(FieldByName(name));
    }
}

TFieldClass TDataSet::GetFieldClass(TFieldType type) const
{
    return DefaultFieldClass(type);
}

// ---------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool value)
{
    if (FState == TDataSetState::dsOpening)
        return;
    if (value == Active())
        return;
    if (value) {
        DoBeforeOpen();
        FState = TDataSetState::dsOpening;
        try {
            OpenCursor(false);
        } catch (...) {
            FState = TDataSetState::dsInactive;
            try {
                DoInternalClose();
            } catch (...) {
            }
            throw;
        }
        FState = TDataSetState::dsInactive;
        SetState(TDataSetState::dsBrowse);
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        SetState(TDataSetState::dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::OpenCursor(bool infoQuery)
{
    if (infoQuery) {
        InternalInitFieldDefs();
        return;
    }
    DoInternalOpen();
}

void TDataSet::CloseCursor()
{
    DoInternalClose();
}

void TDataSet::DoInternalOpen()
{
    FDefaultFields = FFields->Count() == 0;
    InternalOpen();
    FBOF = true;
    FEOF = true;
    int count = 1;
    for (TDataSource* source : FDataSources)
        for (TDataLink* link : source->DataLinks())
            count = std::max(count, link->BufferCount());
    SetBufferCount(count);
    ClearBuffers();
    InternalFirst();
    if (GetNextRecord())
        GetNextRecords();
    FBOF = true;
}

void TDataSet::DoInternalClose()
{
    ClearBuffers();
    for (TRecordBuffer& b : FBuffers)
        FreeRecordBuffer(b);
    FBuffers.clear();
    FBufferCount = 0;
    FCalcBuffer = nullptr;
    if (IsCursorOpen())
        InternalClose();
    FCalcFieldsSize = 0;
}

void TDataSet::CreateFields()
{
    for (int i = 0; i < FFieldDefs->Count(); ++i) {
        const TFieldDef* def = FFieldDefs->Items(i);
        if (def->DataType() != TFieldType::ftUnknown && !FFields->FindField(def->Name()))
            def->CreateField(this);
    }
}

void TDataSet::DestroyFields()
{
    FFields->Clear();
}

void TDataSet::BindFields(bool binding)
{
    FCalcFieldsSize = 0;
    for (TField* field : *FFields) {
        if (!binding) {
            if (field->FieldKind() == TFieldKind::fkData)
                field->FFieldNo = 0;
            field->FOffset = 0;
            continue;
        }
        if (field->FieldKind() == TFieldKind::fkCalculated || field->FieldKind() == TFieldKind::fkLookup) {
            field->FFieldNo = -1;
            field->FOffset = FCalcFieldsSize;
            FCalcFieldsSize += field->DataSize() + 1;
        } else {
            const int index = FFieldDefs->IndexOf(field->FieldName());
            if (index < 0)
                DatabaseError(QStringLiteral("Field '%1' not found").arg(field->DisplayName()), this);
            const TFieldDef* def = FFieldDefs->Items(index);
            CheckFieldCompatibility(field, def);
            field->FFieldNo = def->FieldNo();
        }
    }
}

void TDataSet::CheckFieldCompatibility(TField* field, const TFieldDef* def) const
{
    if (field->DataType() != def->DataType()) {
        DatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                          .arg(field->DisplayName(), FieldTypeDisplayName(field->DataType()),
                               FieldTypeDisplayName(def->DataType())),
                      this);
    }
}

// ---------------------------------------------------------------------------
// Buffers

TRecordBuffer TDataSet::AllocRecordBuffer()
{
    return nullptr;
}

void TDataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    buffer = nullptr;
}

void TDataSet::SetBufferCount(int value)
{
    value = std::max(value, 1);
    if (value == FBufferCount && !FBuffers.empty())
        return;
    const int wanted = value + 1;
    while (int(FBuffers.size()) < wanted)
        FBuffers.push_back(AllocRecordBuffer());
    if (int(FBuffers.size()) > wanted) {
        // Keep the active record within the smaller ring.
        while (FRecordCount > value) {
            if (FActiveRecord > 0) {
                MoveBuffer(0, FRecordCount);
                --FActiveRecord;
            }
            --FRecordCount;
            CursorPosChanged();
        }
        while (int(FBuffers.size()) > wanted) {
            FreeRecordBuffer(FBuffers.back());
            FBuffers.pop_back();
        }
    }
    FBufferCount = value;
    if (FRecordCount > 0 && FRecordCount < FBufferCount && Active()) {
        GetNextRecords();
        const int before = FRecordCount;
        const int prior = GetPriorRecords();
        Q_UNUSED(before);
        Q_UNUSED(prior);
    }
}

void TDataSet::MoveBuffer(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    TRecordBuffer b = FBuffers[std::size_t(curIndex)];
    FBuffers.erase(FBuffers.begin() + curIndex);
    FBuffers.insert(FBuffers.begin() + newIndex, b);
}

void TDataSet::ClearBuffers()
{
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = true;
    FEOF = true;
}

void TDataSet::ActivateBuffers()
{
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = false;
    FEOF = false;
}

void TDataSet::SetCurrentRecord(int index)
{
    if (FCurrentRecord == index)
        return;
    TRecordBuffer buffer = FBuffers[std::size_t(index)];
    switch (GetBookmarkFlag(buffer)) {
    case TBookmarkFlag::bfCurrent:
    case TBookmarkFlag::bfInserted:
        InternalSetToRecord(buffer);
        break;
    case TBookmarkFlag::bfBOF:
        InternalFirst();
        break;
    case TBookmarkFlag::bfEOF:
        InternalLast();
        break;
    }
    FCurrentRecord = index;
}

void TDataSet::UpdateCursorPos()
{
    if (FRecordCount > 0)
        SetCurrentRecord(FActiveRecord);
}

bool TDataSet::GetNextRecord()
{
    TGetMode mode = TGetMode::gmNext;
    if (FRecordCount > 0) {
        SetCurrentRecord(FRecordCount - 1);
        if (FState == TDataSetState::dsInsert && FCurrentRecord == FActiveRecord
            && GetBookmarkFlag(ActiveBuffer()) == TBookmarkFlag::bfCurrent)
            mode = TGetMode::gmCurrent;
    }
    const bool ok = GetRecord(FBuffers[std::size_t(FRecordCount)], mode, true) == TGetResult::grOK;
    if (ok) {
        if (FRecordCount == 0)
            ActivateBuffers();
        else if (FRecordCount < FBufferCount)
            ++FRecordCount;
        else
            MoveBuffer(0, FRecordCount);
        FCurrentRecord = FRecordCount - 1;
    } else {
        CursorPosChanged();
    }
    return ok;
}

bool TDataSet::GetPriorRecord()
{
    if (FRecordCount > 0)
        SetCurrentRecord(0);
    const bool ok = GetRecord(FBuffers[std::size_t(FRecordCount)], TGetMode::gmPrior, true) == TGetResult::grOK;
    if (ok) {
        if (FRecordCount == 0) {
            ActivateBuffers();
        } else {
            MoveBuffer(FRecordCount, 0);
            if (FRecordCount < FBufferCount) {
                ++FRecordCount;
                ++FActiveRecord;
            }
        }
        FCurrentRecord = 0;
    } else {
        CursorPosChanged();
    }
    return ok;
}

int TDataSet::GetNextRecords()
{
    int count = 0;
    while (FRecordCount < FBufferCount && GetNextRecord())
        ++count;
    return count;
}

int TDataSet::GetPriorRecords()
{
    int count = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord())
        ++count;
    return count;
}

void TDataSet::SetActiveRecord(int index)
{
    if (index == FActiveRecord)
        return;
    if (index < 0 || index >= FRecordCount)
        DatabaseError(QStringLiteral("Record index %1 is outside the %2 buffered records")
                          .arg(index)
                          .arg(FRecordCount),
                      this);
    FActiveRecord = index;
}

TRecordBuffer TDataSet::ActiveBuffer() const
{
    return FBuffers.empty() ? nullptr : FBuffers[std::size_t(FActiveRecord)];
}

TRecordBuffer TDataSet::GetActiveRecordBuffer() const
{
    switch (FState) {
    case TDataSetState::dsBrowse:
        return IsEmpty() ? nullptr : ActiveBuffer();
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        return ActiveBuffer();
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsInternalCalc:
        return FCalcBuffer;
    default:
        return nullptr;
    }
}

void TDataSet::InitRecord(TRecordBuffer buffer)
{
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    SetBookmarkFlag(buffer, TBookmarkFlag::bfInserted);
}

void TDataSet::ClearCalcFields(TRecordBuffer buffer)
{
    if (buffer && FCalcFieldsSize > 0)
        std::memset(buffer + GetRecordSize(), 0, std::size_t(FCalcFieldsSize));
}

void TDataSet::GetCalcFields(TRecordBuffer buffer)
{
    if (FCalcFieldsSize > 0 || FInternalCalcFields)
        CalculateFields(buffer);
}

void TDataSet::CalculateFields(TRecordBuffer buffer)
{
    TRecordBuffer saved = FCalcBuffer;
    FCalcBuffer = buffer;
    if (FState != TDataSetState::dsInternalCalc) {
        const TDataSetState old = SetTempState(TDataSetState::dsCalcFields);
        try {
            ClearCalcFields(buffer);
            CalcLookupValues(buffer);
            DoOnCalcFields();
        } catch (...) {
            RestoreState(old);
            FCalcBuffer = saved;
            throw;
        }
        RestoreState(old);
    }
    FCalcBuffer = saved;
}

void TDataSet::CalcLookupValues(TRecordBuffer)
{
    for (TField* field : *FFields) {
        if (field->FieldKind() != TFieldKind::fkLookup || !field->LookupDataSet()
            || !field->LookupDataSet()->Active())
            continue;
        const Variant keys = FieldValues(field->KeyFields());
        bool anyNull = keys.IsNull();
        if (keys.IsArray())
            for (int i = keys.LowBound(); i <= keys.HighBound(); ++i)
                anyNull = anyNull || keys[i].IsNull();
        if (anyNull)
            continue;
        field->SetAsVariant(field->LookupDataSet()->Lookup(field->LookupKeyFields(), keys, field->LookupResultField()));
    }
}

Variant TDataSet::FieldValues(const QString& fieldNames) const
{
    QList<TField*> fields;
    GetFieldList(fields, fieldNames);
    if (fields.size() == 1)
        return fields[0]->AsVariant();
    QList<Variant> values;
    for (TField* f : fields)
        values.append(f->AsVariant());
    return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const QString& fieldNames, const Variant& value)
{
    QList<TField*> fields;
    GetFieldList(fields, fieldNames);
    if (fields.size() == 1) {
        fields[0]->SetAsVariant(value);
        return;
    }
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(value[value.LowBound() + i]);
}

bool TDataSet::Locate(const QString&, const Variant&, TLocateOptions)
{
    DatabaseError(QStringLiteral("Operation not supported"), this);
}

Variant TDataSet::Lookup(const QString&, const Variant&, const QString&)
{
    DatabaseError(QStringLiteral("Operation not supported"), this);
}

Variant TDataSet::GetStateFieldValue(TDataSetState state, TField* field)
{
    const TDataSetState old = SetTempState(state);
    Variant result;
    try {
        result = field->AsVariant();
    } catch (...) {
        RestoreState(old);
        throw;
    }
    RestoreState(old);
    return result;
}

TDataSetState TDataSet::SetTempState(TDataSetState value)
{
    const TDataSetState old = FState;
    FState = value;
    ++FDisableCount;
    return old;
}

void TDataSet::RestoreState(TDataSetState value)
{
    --FDisableCount;
    FState = value;
}

void TDataSet::SetState(TDataSetState value)
{
    if (FState == value)
        return;
    FState = value;
    FModified = false;
    DataEvent(TDataEvent::deUpdateState, 0);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), this);
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"), this);
}

void TDataSet::InternalHandleException()
{
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        InternalFirst();
        if (GetNextRecord())
            GetNextRecords();
    } catch (...) {
        FBOF = true;
        DataEvent(TDataEvent::deDataSetChange, 0);
        throw;
    }
    FBOF = true;
    DataEvent(TDataEvent::deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        InternalLast();
        if (GetPriorRecord())
            GetPriorRecords();
    } catch (...) {
        FEOF = true;
        DataEvent(TDataEvent::deDataSetChange, 0);
        throw;
    }
    FEOF = true;
    DataEvent(TDataEvent::deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
    if ((distance > 0 && !FEOF) || (distance < 0 && !FBOF)) {
        FBOF = false;
        FEOF = false;
        const int oldRecordCount = FRecordCount;
        int scrolled = 0;
        try {
            while (distance > 0) {
                if (FActiveRecord < FRecordCount - 1) {
                    ++FActiveRecord;
                } else {
                    const int before = FRecordCount;
                    if (!GetNextRecord()) {
                        FEOF = true;
                        break;
                    }
                    if (FRecordCount == before)
                        --scrolled;
                    FActiveRecord = FRecordCount - 1;
                }
                --distance;
                ++moved;
            }
            while (distance < 0) {
                if (FActiveRecord > 0) {
                    --FActiveRecord;
                } else {
                    const int before = FRecordCount;
                    if (!GetPriorRecord()) {
                        FBOF = true;
                        break;
                    }
                    if (FRecordCount == before)
                        ++scrolled;
                    FActiveRecord = 0;
                }
                ++distance;
                --moved;
            }
        } catch (...) {
            DataEvent(TDataEvent::deDataSetChange, 0);
            throw;
        }
        if (FRecordCount != oldRecordCount)
            DataEvent(TDataEvent::deDataSetChange, 0);
        else
            DataEvent(TDataEvent::deDataSetScroll, scrolled);
        DoAfterScroll();
    }
    return moved;
}

void TDataSet::Resync(TResyncMode mode)
{
    TRecordBuffer spare = FBuffers[std::size_t(FRecordCount)];
    if (mode.Contains(TResyncModeItem::rmExact)) {
        CursorPosChanged();
        if (GetRecord(spare, TGetMode::gmCurrent, true) != TGetResult::grOK)
            DatabaseError(QStringLiteral("Record not found"), this);
    } else if (GetRecord(spare, TGetMode::gmCurrent, false) != TGetResult::grOK
               && GetRecord(spare, TGetMode::gmNext, false) != TGetResult::grOK
               && GetRecord(spare, TGetMode::gmPrior, false) != TGetResult::grOK) {
        ClearBuffers();
        DataEvent(TDataEvent::deDataSetChange, 0);
        return;
    }
    int count = mode.Contains(TResyncModeItem::rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    MoveBuffer(FRecordCount, 0);
    ActivateBuffers();
    try {
        while (count > 0 && GetPriorRecord())
            --count;
        GetNextRecords();
        GetPriorRecords();
    } catch (...) {
        DataEvent(TDataEvent::deDataSetChange, 0);
        throw;
    }
    DataEvent(TDataEvent::deDataSetChange, 0);
}

// ---------------------------------------------------------------------------
// Editing

void TDataSet::HandleOperationError(const TDataSetErrorEvent& handler, const std::function<void()>& operation)
{
    for (;;) {
        try {
            UpdateCursorPos();
            operation();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = TDataAction::daFail;
            if (handler)
                handler(this, e, action);
            if (action == TDataAction::daFail)
                throw;
            if (action == TDataAction::daAbort)
                Abort();
        }
    }
}

void TDataSet::Edit()
{
    if (InEditModes(FState))
        return;
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    HandleOperationError(OnEditError, [this] { InternalEdit(); });
    GetCalcFields(ActiveBuffer());
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    const TBookmark current = Bookmark();
    MoveBuffer(FRecordCount, FActiveRecord);
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    if (FRecordCount == 0)
        SetBookmarkFlag(buffer, TBookmarkFlag::bfBOF);
    else
        SetBookmarkData(buffer, current);
    if (FRecordCount < FBufferCount)
        ++FRecordCount;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    ClearBuffers();
    TRecordBuffer buffer = FBuffers[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, TBookmarkFlag::bfEOF);
    FRecordCount = 1;
    FBOF = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::EndInsertAppend()
{
    SetState(TDataSetState::dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        UpdateCursorPos();
        SetState(TDataSetState::dsBrowse);
        Resync({});
        throw;
    }
    FModified = false;
    DataEvent(TDataEvent::deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Post()
{
    UpdateRecord();
    if (!InEditModes(FState))
        return;
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    DoBeforePost();
    HandleOperationError(OnPostError, [this] { InternalPost(); });
    SetState(TDataSetState::dsBrowse);
    Resync({});
    DoAfterPost();
}

void TDataSet::InternalPost()
{
    CheckRequiredFields();
}

void TDataSet::CheckRequiredFields()
{
    for (TField* field : *FFields) {
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData
            && field->IsNull()) {
            field->FocusControl();
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(field->DisplayName()), this);
        }
    }
}

void TDataSet::Cancel()
{
    if (!InEditModes(FState))
        return;
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    DoBeforeCancel();
    const bool scrollEvents = FState == TDataSetState::dsInsert;
    if (scrollEvents)
        DoBeforeScroll();
    UpdateCursorPos();
    InternalCancel();
    SetState(TDataSetState::dsBrowse);
    Resync({});
    DoAfterCancel();
    if (scrollEvents)
        DoAfterScroll();
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == TDataSetState::dsInsert || FState == TDataSetState::dsSetKey) {
        Cancel();
        return;
    }
    if (FRecordCount == 0)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), this);
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    HandleOperationError(OnDeleteError, [this] { InternalDelete(); });
    SetState(TDataSetState::dsBrowse);
    Resync({});
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    switch (FState) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case TDataSetState::dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord()
{
    if (!InEditModes(FState) && FState != TDataSetState::dsSetKey)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    DataEvent(TDataEvent::deUpdateRecord, 0);
}

void TDataSet::ClearFields()
{
    if (!InEditModes(FState))
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    InternalInitRecord(ActiveBuffer());
    if (FState != TDataSetState::dsSetKey)
        GetCalcFields(ActiveBuffer());
    DataEvent(TDataEvent::deRecordChange, 0);
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoBeforeRefresh();
    UpdateCursorPos();
    InternalRefresh();
    Resync({});
    DoAfterRefresh();
}

// ---------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::Bookmark() const
{
    TBookmark result;
    if ((FState == TDataSetState::dsBrowse || InEditModes(FState)) && !IsEmpty()
        && GetBookmarkFlag(ActiveBuffer()) == TBookmarkFlag::bfCurrent)
        GetBookmarkData(ActiveBuffer(), result);
    return result;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    Resync(TResyncMode{TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) const
{
    return false;
}

int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) const
{
    return 0;
}

// ---------------------------------------------------------------------------
// Controls and events

void TDataSet::DisableControls()
{
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = TDataEvent::deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0) {
        if (FDisableState != FState)
            DataEvent(TDataEvent::deUpdateState, 0);
        if (FDisableState != TDataSetState::dsInactive && FState != TDataSetState::dsInactive)
            DataEvent(FEnableEvent, 0);
    }
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info)
{
    switch (event) {
    case TDataEvent::deFieldChange: {
        auto* field = reinterpret_cast<TField*>(info);
        if (field->FieldKind() == TFieldKind::fkData || field->FieldKind() == TFieldKind::fkInternalCalc)
            FModified = true;
        if (FState != TDataSetState::dsSetKey) {
            if (FCalcFieldsSize != 0 && FAutoCalcFields && field->FieldKind() == TFieldKind::fkData)
                CalculateFields(ActiveBuffer());
            field->Change();
        }
        break;
    }
    case TDataEvent::dePropertyChange:
        FFieldDefs->SetUpdated(false);
        break;
    default:
        break;
    }
    if ((event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll) && FDisableCount == 0)
        for (TDataSet* nested : QList<TDataSet*>(FNestedDataSets))
            nested->DataEvent(TDataEvent::deParentScroll, 0);
    if (FDisableCount == 0 && FState != TDataSetState::dsBlockRead) {
        for (TDataSource* source : QList<TDataSource*>(FDataSources))
            source->DataEvent(event, info);
    } else if ((event == TDataEvent::deUpdateState && FState == TDataSetState::dsInactive)
               || event == TDataEvent::deLayoutChange) {
        FEnableEvent = TDataEvent::deLayoutChange;
    }
}

void TDataSet::AddDataSource(TDataSource* source)
{
    if (!FDataSources.contains(source))
        FDataSources.append(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    FDataSources.removeAll(source);
}

// ---------------------------------------------------------------------------
// Filters

void TDataSet::SetFiltered(bool value)
{
    if (FFiltered == value)
        return;
    if (Active()) {
        CheckBrowseMode();
        FFiltered = value;
        First();
    } else {
        FFiltered = value;
    }
}

void TDataSet::SetFilterText(const QString& text)
{
    if (text == FFilterText)
        return;
    std::unique_ptr<TFilterExpression> expression;
    if (!text.trimmed().isEmpty())
        expression = std::make_unique<TFilterExpression>(text, this);
    FFilterText = text;
    FFilterExpression = std::move(expression);
    if (Active() && FFiltered) {
        CheckBrowseMode();
        First();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    FFilterOptions = options;
    if (Active() && FFiltered) {
        CheckBrowseMode();
        First();
    }
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler)
{
    FOnFilterRecord = std::move(handler);
    if (Active() && FFiltered) {
        CheckBrowseMode();
        First();
    }
}

bool TDataSet::HasFilter() const
{
    return FFiltered && (FOnFilterRecord || FFilterExpression);
}

bool TDataSet::RecordFilterAccepts()
{
    bool accept = true;
    if (FFilterExpression)
        accept = FFilterExpression->Evaluate(FFilterOptions);
    if (accept && FOnFilterRecord)
        FOnFilterRecord(this, accept);
    return accept;
}

// ---------------------------------------------------------------------------
// Field data

bool TDataSet::GetFieldData(TField* field, void* buffer) const
{
    if (field->FieldKind() != TFieldKind::fkCalculated && field->FieldKind() != TFieldKind::fkLookup)
        return false;
    TRecordBuffer record = GetActiveRecordBuffer();
    if (!record)
        return false;
    const uint8_t* slot = record + GetRecordSize() + field->Offset();
    if (!slot[0])
        return false;
    if (buffer)
        std::memcpy(buffer, slot + 1, std::size_t(field->DataSize()));
    return true;
}

void TDataSet::SetFieldData(TField* field, const void* buffer)
{
    if (field->FieldKind() != TFieldKind::fkCalculated && field->FieldKind() != TFieldKind::fkLookup)
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()), this);
    TRecordBuffer record = GetActiveRecordBuffer();
    if (!record)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    uint8_t* slot = record + GetRecordSize() + field->Offset();
    slot[0] = buffer ? 1 : 0;
    if (buffer)
        std::memcpy(slot + 1, buffer, std::size_t(field->DataSize()));
    else
        std::memset(slot + 1, 0, std::size_t(field->DataSize()));
    if (FState != TDataSetState::dsCalcFields && FState != TDataSetState::dsInternalCalc
        && FState != TDataSetState::dsFilter && FState != TDataSetState::dsNewValue)
        DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(field));
}

bool TDataSet::GetBlobData(TField*, QByteArray& data) const
{
    data.clear();
    return false;
}

void TDataSet::SetBlobData(TField* field, const QByteArray&)
{
    DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()), this);
}

void TDataSet::FieldDefsUpdate()
{
    if (!Active())
        InternalInitFieldDefs();
    FFieldDefs->SetUpdated(true);
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    return std::make_unique<TBlobStream>(field, mode);
}

void TDataSet::SetDataSetField(TDataSetField* field)
{
    if (field == FDataSetField)
        return;
    CheckInactive();
    if (FDataSetField) {
        if (FDataSetField->DataSet())
            FDataSetField->DataSet()->FNestedDataSets.removeAll(this);
        FDataSetField->SetNestedDataSet(nullptr);
    }
    FDataSetField = field;
    if (field) {
        if (field->NestedDataSetIfAny() && field->NestedDataSetIfAny() != this)
            DatabaseError(QStringLiteral("Field '%1' already has a nested dataset").arg(field->DisplayName()), this);
        field->SetNestedDataSet(this);
        if (field->DataSet() && !field->DataSet()->FNestedDataSets.contains(this))
            field->DataSet()->FNestedDataSets.append(this);
    }
}

TDataSet* TDataSet::CreateNestedDataSet(TDataSetField* field)
{
    TObject* made = ClassType().Create();
    auto* nested = dynamic_cast<TDataSet*>(made);
    if (!nested) {
        delete made;
        DatabaseError(QStringLiteral("Cannot create a nested dataset for field '%1'").arg(field->DisplayName()), this);
    }
    InsertComponent(nested);
    nested->SetDataSetField(field);
    return nested;
}

bool TDataSet::GetFieldData(int fieldNo, void* buffer) const
{
    TField* field = FFields->FieldByNumber(fieldNo);
    return field ? GetFieldData(field, buffer) : false;
}

void TDataSet::SetFields(const QList<Variant>& values)
{
    if (!InEditModes(FState))
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    for (int i = 0; i < values.size() && i < FFields->Count(); ++i)
        if (!values[i].IsEmpty())
            FFields->Fields(i)->SetAsVariant(values[i]);
}

void TDataSet::AddRecord(const QList<Variant>& values, bool append)
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    if (!append)
        UpdateCursorPos();
    DisableControls();
    try {
        const TBookmark current = Bookmark();
        MoveBuffer(FRecordCount, FActiveRecord);
        TRecordBuffer buffer = ActiveBuffer();
        try {
            InitRecord(buffer);
            if (append || FRecordCount == 0)
                SetBookmarkFlag(buffer, append ? TBookmarkFlag::bfEOF : TBookmarkFlag::bfBOF);
            else
                SetBookmarkData(buffer, current);
            FState = TDataSetState::dsInsert;
            try {
                DoOnNewRecord();
                DoAfterInsert();
                SetCurrentRecord(FActiveRecord);
                SetFields(values);
                DoBeforePost();
                InternalAddRecord(buffer, append);
            } catch (...) {
                FState = TDataSetState::dsBrowse;
                FModified = false;
                throw;
            }
            FState = TDataSetState::dsBrowse;
            FModified = false;
        } catch (...) {
            MoveBuffer(FActiveRecord, FRecordCount);
            CursorPosChanged();
            throw;
        }
        Resync({});
        DoAfterPost();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}
