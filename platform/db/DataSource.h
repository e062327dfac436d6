#pragma once

#include "Component.h"
#include "FieldTypes.h"
#include "Fields.h"
#include "Object.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class TDataSet;
class TDataLink;
class TDataSource;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

// Connects data-aware controls (through their data links) to a data set.
class TDataSource : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Typing into a bound control puts the data set into edit mode.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    TDataSetState State() const { return FState; }
    const QList<TDataLink*>& DataLinks() const { return FDataLinks; }
    // Puts the data set into edit mode when AutoEdit and browsing.
    void Edit();
    bool IsLinkedTo(TDataSet* dataSet) const;

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent event, intptr_t info);
    void NotifyDataLinks(TDataEvent event, intptr_t info);
    void SetState(TDataSetState value);
    void UpdateState();
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = TDataSetState::dsInactive;
    QList<TDataLink*> FDataLinks;
};

// One client of a data source: a control, a master link. It sees a window of
// BufferCount records of the data set's ring.
class TDataLink : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // The data set's current record as a row of this link's window.
    int ActiveRecord() const;
    // Makes row `value` of the window the record the fields read, without
    // scrolling the data set (a grid paints each row so and restores the
    // row afterwards). A row outside the window raises EDatabaseError.
    void SetActiveRecord(int value);
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int value);
    // Records of the window that hold data.
    int RecordCount() const;
    // Puts the data set into edit mode (through the data source); true when editing.
    bool Edit();
    void UpdateRecord();
    virtual TDataSet* GetDetailDataSet() const { return nullptr; }

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    friend class TDataSet;

    void DataEvent(TDataEvent event, intptr_t info);
    void UpdateState();
    void SetActive(bool value);
    void SetEditing(bool value);
    void UpdateRange();

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    int FBufferCount = 1;
    int FFirstRecord = 0;
};

// A link that answers GetDetailDataSet: the data set that follows the master.
class TDetailDataLink : public TDataLink
{
    TAVORIN_CLASS_INFO
};

// The link of a detail data set to its master: the master fields named in
// FieldNames, and a notice whenever the master's current record changes.
class TMasterDataLink : public TDetailDataLink
{
    TAVORIN_CLASS_INFO

public:
    explicit TMasterDataLink(TDataSet* detail);

    TDataSet* GetDetailDataSet() const override { return FDetail; }
    const QString& FieldNames() const { return FFieldNames; }
    void SetFieldNames(const QString& names);
    // The master fields, resolved when the link becomes active.
    const QList<TField*>& Fields() const { return FFields; }

    TNotifyEvent OnMasterChange;
    TNotifyEvent OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    void ResolveFields();

    TDataSet* FDetail;
    QString FFieldNames;
    QList<TField*> FFields;
};
