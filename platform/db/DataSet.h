#pragma once

#include "Component.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "FieldTypes.h"
#include "Fields.h"
#include "Object.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TFilterExpression;
class TStream;
class TParams;

// A bookmark: the bytes a data set's GetBookmarkData gives for a record
// (BookmarkSize of them); empty for no bookmark.
using TBookmark = QByteArray;

enum class TDataAction { daFail, daAbort, daRetry };
TAVORIN_ENUM_NAMES(TDataAction, "daFail", "daAbort", "daRetry");

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* dataSet, EDatabaseError& e, TDataAction& action)>;
using TFilterRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;

// Registers the field classes, TDataSource and the data sets of this library.
void RegisterPlatformDbClasses();

// Raises EDatabaseError with `message`, prefixed by the component's name
// when one is given ("Name: message").
[[noreturn]] void DatabaseError(const QString& message, const TDataSet* component = nullptr);

// The cursor engine shared by every data set. A descendant supplies the
// records through the protected hooks (record buffers, GetRecord, bookmarks,
// the Internal... operations, field data); this class keeps the ring of
// buffered records that data-aware controls show, the states, the events in
// their fixed order, navigation, editing, filtering and calculated fields.
//
// Event order:
//   Open     BeforeOpen, (fields), AfterOpen, AfterScroll
//   Close    BeforeClose, AfterClose
//   Insert   BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   Edit     BeforeEdit, AfterEdit
//   Post     (UpdateRecord), BeforePost, (required check, InternalPost), AfterPost
//   Cancel   BeforeCancel, (BeforeScroll), AfterCancel, (AfterScroll): scrolls only
//            when an insert is cancelled
//   Delete   BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
//   Refresh  BeforeRefresh, AfterRefresh
//   moves    BeforeScroll, AfterScroll (after a check of browse mode)
class TDataSet : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    bool Active() const { return FState != TDataSetState::dsInactive && FState != TDataSetState::dsOpening; }
    virtual void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    bool CanModify() const { return GetCanModify(); }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to `distance` records; returns how far it went.
    int MoveBy(int distance);
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    bool IsEmpty() const { return FActiveRecord >= FRecordCount; }
    int RecNo() const { return GetRecNo(); }
    virtual void SetRecNo(int value) {}
    int RecordCount() const { return GetRecordCount(); }
    virtual bool IsSequenced() const { return true; }

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insert; does nothing while browsing.
    void CheckBrowseMode();
    void Refresh();
    void Resync(TResyncMode mode);
    void UpdateRecord();
    void ClearFields();
    // Adds a whole record in one step (OnNewRecord, the values in field
    // order, BeforePost, InternalAddRecord, AfterPost); Empty values leave a
    // field as OnNewRecord set it.
    void AppendRecord(const QList<Variant>& values) { AddRecord(values, true); }
    void InsertRecord(const QList<Variant>& values) { AddRecord(values, false); }
    // Sets the fields of the current record from the values, in field order.
    void SetFields(const QList<Variant>& values);

    // Bookmarks.
    TBookmark Bookmark() const;
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
    void GotoBookmark(const TBookmark& bookmark);
    virtual bool BookmarkValid(const TBookmark& bookmark) const;
    virtual int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const;
    int BookmarkSize() const { return FBookmarkSize; }

    // Fields.
    TFields& Fields() { return *FFields; }
    const TFields& Fields() const { return *FFields; }
    int FieldCount() const { return FFields->Count(); }
    TField* FindField(const QString& name) const { return FFields->FindField(name); }
    TField* FieldByName(const QString& name) const;
    TFieldDefs& FieldDefs() { return *FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return *FFieldDefs; }
    void GetFieldNames(QStringList& names) const { FFields->GetFieldNames(names); }
    // Reads the field definitions without opening (InternalInitFieldDefs).
    void FieldDefsUpdate();
    // The fields named in a ";"-separated list (EDatabaseError for a missing one).
    void GetFieldList(QList<TField*>& list, const QString& fieldNames) const;
    // True when the data set has fields that were not made from FieldDefs.
    bool DefaultFields() const { return FDefaultFields; }
    // Makes one field per definition that has none yet.
    void CreateFieldsFromDefs() { CreateFields(); }
    virtual TFieldClass GetFieldClass(TFieldType type) const;

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount != 0; }

    // Filtering: OnFilterRecord and the filter text, when Filtered.
    bool Filtered() const { return FFiltered; }
    virtual void SetFiltered(bool value);
    const QString& Filter() const { return FFilterText; }
    virtual void SetFilterText(const QString& text);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(TFilterOptions options);
    void SetOnFilterRecord(TFilterRecordEvent handler);
    const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }

    // Calculated fields.
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }
    int CalcFieldsSize() const { return FCalcFieldsSize; }

    // The nested data-set field this data set shows the detail of, if any;
    // setting it makes this data set the field's nested data set.
    TDataSetField* DataSetField() const { return FDataSetField; }
    virtual void SetDataSetField(TDataSetField* field);
    // The data sets behind this data set's data-set fields.
    const QList<TDataSet*>& NestedDataSets() const { return FNestedDataSets; }
    // Data-set fields show as nested data sets (not as flat columns).
    bool ObjectView() const { return FObjectView; }
    void SetObjectView(bool value) { FObjectView = value; }
    // The nested data set for `field`: by default a data set of this class,
    // owned by this one.
    virtual TDataSet* CreateNestedDataSet(TDataSetField* field);

    // Provider support: what a provider asks of the data set it serves.
    virtual QString PSGetTableName() { return QString(); }
    virtual QString PSGetAttributes() { return QString(); }
    virtual void PSReset() {}
    virtual void PSSetCommandText(const QString& commandText) {}
    virtual TParams* PSGetParams() { return nullptr; }
    virtual void PSSetParams(const TParams& params) {}
    virtual void PSStartTransaction() {}
    virtual void PSEndTransaction(bool commit) {}
    virtual bool PSInTransaction() { return false; }

    // Field access for TField (and descendants); false for null.
    virtual bool GetFieldData(TField* field, void* buffer) const;
    // The same by field number (FieldNo).
    virtual bool GetFieldData(int fieldNo, void* buffer) const;
    virtual void SetFieldData(TField* field, const void* buffer);
    // A stream on the blob field of the active record, owned by the caller;
    // blob fields read and write through it. The platform's stream keeps the
    // value through GetBlobData and SetBlobData.
    virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
    // Blob values of the active record, for the platform's blob stream.
    virtual bool GetBlobData(TField* field, QByteArray& data) const;
    virtual void SetBlobData(TField* field, const QByteArray& data);

    // Field values by name: one Variant, or an array for several ";"-separated names.
    Variant FieldValues(const QString& fieldNames) const;
    void SetFieldValues(const QString& fieldNames, const Variant& value);
    // Goes to the first record whose KeyFields equal KeyValues (a Variant, or
    // an array for several fields); false, and no move, when none does.
    virtual bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
    // The ResultFields of the first record whose KeyFields equal KeyValues,
    // without moving; Null when none does.
    virtual Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields);
    // The value of `field` read in the temporary `state` (dsOldValue, dsNewValue).
    virtual Variant GetStateFieldValue(TDataSetState state, TField* field);

    // Every data source attached to this data set, then their data links.
    const QList<TDataSource*>& DataSources() const { return FDataSources; }

    // Events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // Sent by fields, links and descendants; reaches every data source.
    virtual void DataEvent(TDataEvent event, intptr_t info);

protected:
    // Record buffers.
    virtual TRecordBuffer AllocRecordBuffer();
    virtual void FreeRecordBuffer(TRecordBuffer& buffer);
    virtual int GetRecordSize() const { return 0; }
    virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
    virtual void InitRecord(TRecordBuffer buffer);
    virtual void ClearCalcFields(TRecordBuffer buffer);
    virtual void GetCalcFields(TRecordBuffer buffer);
    void CalculateFields(TRecordBuffer buffer);

    // Bookmarks.
    virtual void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const {}
    virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) {}
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const { return TBookmarkFlag::bfCurrent; }
    virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {}
    void SetBookmarkSize(int size) { FBookmarkSize = size; }

    // Cursor.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalHandleException();
    virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
    virtual void InternalAddRecord(TRecordBuffer buffer, bool append) {}
    virtual void InternalCancel() {}
    virtual void InternalDelete() {}
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalPost();
    virtual void InternalRefresh() {}
    virtual void InternalGotoBookmark(const TBookmark& bookmark) {}
    virtual void InternalSetToRecord(TRecordBuffer buffer) {}
    virtual void OpenCursor(bool infoQuery = false);
    virtual void CloseCursor();
    virtual void CreateFields();
    virtual void DestroyFields();
    void BindFields(bool binding);

    // Sets the filter flag alone, without moving the cursor: for data sets
    // that reposition themselves after a filter change.
    void SetFilteredFlag(bool value) { FFiltered = value; }

    virtual bool GetCanModify() const { return true; }
    virtual int GetRecNo() const { return -1; }
    virtual int GetRecordCount() const { return -1; }

    // The events in their fixed order; each Do... raises its handler.
    virtual void DoAfterCancel() { if (AfterCancel) AfterCancel(this); }
    virtual void DoAfterClose() { if (AfterClose) AfterClose(this); }
    virtual void DoAfterDelete() { if (AfterDelete) AfterDelete(this); }
    virtual void DoAfterEdit() { if (AfterEdit) AfterEdit(this); }
    virtual void DoAfterInsert() { if (AfterInsert) AfterInsert(this); }
    virtual void DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
    virtual void DoAfterPost() { if (AfterPost) AfterPost(this); }
    virtual void DoAfterRefresh() { if (AfterRefresh) AfterRefresh(this); }
    virtual void DoAfterScroll() { if (AfterScroll) AfterScroll(this); }
    virtual void DoBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
    virtual void DoBeforeClose() { if (BeforeClose) BeforeClose(this); }
    virtual void DoBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
    virtual void DoBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
    virtual void DoBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
    virtual void DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
    virtual void DoBeforePost() { if (BeforePost) BeforePost(this); }
    virtual void DoBeforeRefresh() { if (BeforeRefresh) BeforeRefresh(this); }
    virtual void DoBeforeScroll() { if (BeforeScroll) BeforeScroll(this); }
    virtual void DoOnCalcFields() { if (OnCalcFields) OnCalcFields(this); }
    virtual void DoOnNewRecord() { if (OnNewRecord) OnNewRecord(this); }

    // The buffer whose values the fields read in the current state:
    // the active record, the calculation buffer, or what a descendant says.
    virtual TRecordBuffer GetActiveRecordBuffer() const;
    TRecordBuffer ActiveBuffer() const;
    TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
    TRecordBuffer Buffer(int index) const { return FBuffers[std::size_t(index)]; }
    int BufferCount() const { return FBufferCount; }
    int BufferedRecordCount() const { return FRecordCount; }
    int ActiveRecord() const { return FActiveRecord; }
    // Points the fields at another buffered record without moving the
    // cursor: no scroll, no events. A grid paints its rows this way and puts
    // the index back afterwards. An index outside the buffered records
    // raises EDatabaseError naming it.
    void SetActiveRecord(int index);
    int CurrentRecord() const { return FCurrentRecord; }
    virtual void SetBufferCount(int value);
    // Ring maintenance: the descendants' GetNextRecords steps.
    virtual int GetNextRecords();
    virtual bool GetNextRecord();
    virtual bool GetPriorRecord();
    int GetPriorRecords();
    void ClearBuffers();
    void ActivateBuffers();
    void UpdateCursorPos();
    void CursorPosChanged() { FCurrentRecord = -1; }
    void SetCurrentRecord(int index);
    void SetState(TDataSetState value);
    TDataSetState SetTempState(TDataSetState value);
    void RestoreState(TDataSetState value);
    void SetModified(bool value) { FModified = value; }
    void CheckActive() const;
    void CheckInactive() const;
    void CheckCanModify() const;
    // True when the filter text or OnFilterRecord accepts the record of the
    // active record buffer; descendants call it from GetRecord while filtering.
    bool RecordFilterAccepts();
    bool HasFilter() const;
    TFilterExpression* FilterExpression() const { return FFilterExpression.get(); }
    // The lookup and calculated fields exist.
    bool HasCalcFields() const { return FCalcFieldsSize > 0; }
    void SetFieldDefsUpdated(bool value) { FFieldDefsUpdated = value; }
    bool FieldDefsUpdated() const { return FFieldDefsUpdated; }

private:
    friend class TField;
    friend class TFields;
    friend class TBlobField;
    friend class TDataSource;
    friend class TDataLink;

    void DoInternalOpen();
    void DoInternalClose();
    void MoveBuffer(int curIndex, int newIndex);
    void EndInsertAppend();
    void AddRecord(const QList<Variant>& values, bool append);
    void CheckFieldCompatibility(TField* field, const TFieldDef* def) const;
    void CalcFieldsLayout();
    void CheckRequiredFields();
    void HandleOperationError(const TDataSetErrorEvent& handler, const std::function<void()>& operation);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void CalcLookupValues(TRecordBuffer buffer);

    std::unique_ptr<TFields> FFields;
    std::unique_ptr<TFieldDefs> FFieldDefs;
    TDataSetState FState = TDataSetState::dsInactive;
    bool FModified = false;
    bool FBOF = true;
    bool FEOF = true;
    bool FDefaultFields = false;
    bool FFieldDefsUpdated = false;
    bool FAutoCalcFields = true;
    bool FFiltered = false;
    bool FInternalCalcFields = false;
    QString FFilterText;
    TFilterOptions FFilterOptions;
    TFilterRecordEvent FOnFilterRecord;
    std::unique_ptr<TFilterExpression> FFilterExpression;
    int FCalcFieldsSize = 0;
    int FBookmarkSize = 0;
    int FDisableCount = 0;
    TDataSetState FDisableState = TDataSetState::dsInactive;
    TDataEvent FEnableEvent = TDataEvent::deDataSetChange;
    bool FEventPending = false;
    TDataSetField* FDataSetField = nullptr;
    QList<TDataSet*> FNestedDataSets;
    bool FObjectView = false;
    QList<TDataSource*> FDataSources;

    // The ring: FBuffers[0..FBufferCount] (the last one is spare), of which
    // the first FRecordCount hold records; FActiveRecord is the current one.
    std::vector<TRecordBuffer> FBuffers;
    int FBufferCount = 0;
    int FRecordCount = 0;
    int FActiveRecord = 0;
    int FCurrentRecord = -1;
    TRecordBuffer FCalcBuffer = nullptr;
};
