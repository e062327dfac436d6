#pragma once

#include "DataSet.h"
#include "DataSource.h"
#include "FieldTypes.h"
#include "IndexDefs.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

// The in-memory data set: records held in memory, created from field
// definitions or read from a data packet, ordered by an index, limited by a
// range, with a log of the changes since the data was loaded.
class TDataSetProvider;
class TStream;

class TClientDataSet : public TDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TClientDataSet(TComponent* owner = nullptr);
    ~TClientDataSet() override;

    // Makes an empty data store from FieldDefs (or, without definitions,
    // from the data fields) and opens the data set.
    void CreateDataSet();
    // A data store exists (it goes when the data set closes).
    bool HasData() const { return FHasData; }

    // Change log.
    bool LogChanges() const { return FLogChanges; }
    void SetLogChanges(bool value);
    int ChangeCount() const { return int(FLog.size()); }
    void MergeChangeLog();
    virtual void CancelUpdates();
    // Undoes the last logged change; with followChange the cursor goes to the
    // record it concerned. False when the log is empty.
    bool UndoLastChange(bool followChange);
    TUpdateStatus UpdateStatus() const;

    // Indexes.
    TIndexDefs& IndexDefs() { return *FIndexDefs; }
    const TIndexDefs& IndexDefs() const { return *FIndexDefs; }
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                  const QString& descFields = QString(), const QString& caseInsFields = QString());
    void DeleteIndex(const QString& name);
    const QString& IndexName() const { return FIndexName; }
    void SetIndexName(const QString& name);
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& names);
    void GetIndexNames(QStringList& names) const;
    // The fields of the current index, in key order.
    int IndexFieldCount() const { return int(FKey.size()); }
    TField* IndexFields(int index) const;

    // Keys of the current index, given as texts in key order (the fields'
    // AsString forms): FindKey goes to the exact match, FindNearest to the
    // first record at or after the key; SetRange keeps only the records
    // between the two keys (a shorter key matches on its leading fields).
    bool FindKey(const QStringList& keyValues);
    void FindNearest(const QStringList& keyValues);
    void SetRange(const QStringList& startValues, const QStringList& endValues);
    void CancelRange();
    bool RangeActive() const { return FRangeActive; }

    // Master/detail: the detail shows the records whose index fields equal
    // the master's MasterFields.
    TDataSource* MasterSource() const { return FMasterLink->DataSource(); }
    void SetMasterSource(TDataSource* source);
    const QString& MasterFields() const { return FMasterLink->FieldNames(); }
    void SetMasterFields(const QString& names);

    // Data packets (DataPacket.h). Saving builds the whole packet before the
    // file is touched and replaces the file in one step; loading reads the
    // whole packet before the data set changes. Errors are EDatabaseError
    // naming the file (and the field or row).
    void SaveToFile(const QString& fileName, TDataPacketFormat format);
    // The format follows the extension: ".xml" is XML in UTF-8, anything else binary.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);
    QByteArray SaveToBytes(TDataPacketFormat format) const;
    // `sourceName` names the packet in messages.
    void LoadFromBytes(const QByteArray& packet, const QString& sourceName = QString());
    // The packet written to (read from the rest of) a stream; the binary and
    // both XML forms are told apart on reading as files are.
    void SaveToStream(TStream& stream, TDataPacketFormat format = TDataPacketFormat::dfBinary) const;
    void LoadFromStream(TStream& stream);
    // The data as an XML packet text (the UTF-8 form); setting it loads the
    // packet the text holds.
    QString XMLData() const;
    void SetXMLData(const QString& xml);
    // Opening without data reads FileName; closing saves to it when the data
    // changed since it was loaded or saved (or the file is missing).
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    bool HasUnsavedChanges() const { return !FHasData || FUnsaved; }

    // Providers: with one, opening without data fetches the provider's
    // records (PacketRecords -1 all, 0 only the field definitions), and
    // ApplyUpdates applies the pending changes through it. ProviderName names
    // a provider among the owner's components.
    TDataSetProvider* Provider() const { return FProvider; }
    void SetProvider(TDataSetProvider* provider) { FProvider = provider; }
    const QString& ProviderName() const { return FProviderName; }
    void SetProviderName(const QString& name) { FProviderName = name; }
    int PacketRecords() const { return FPacketRecords; }
    void SetPacketRecords(int value) { FPacketRecords = value; }
    virtual int ApplyUpdates(int maxErrors);

    // Nested data sets: a data-set field holds the rows of its nested data
    // set, a client data set opened through the field (TDataSetField::
    // NestedDataSet) that shows the rows of the parent's current record,
    // follows the parent as it scrolls, and writes each change back into
    // that record (so the parent's change log holds it: a nested data set
    // logs no changes of its own).
    void DataEvent(TDataEvent event, intptr_t info) override;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    using TDataSet::GetFieldData;
    bool GetFieldData(TField* field, void* buffer) const override;
    void SetFieldData(TField* field, const void* buffer) override;
    bool GetBlobData(TField* field, QByteArray& data) const override;
    void SetBlobData(TField* field, const QByteArray& data) override;
    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) override;
    Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields) override;
    Variant GetStateFieldValue(TDataSetState state, TField* field) override;
    bool BookmarkValid(const TBookmark& bookmark) const override;
    int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const override;
    void SetRecNo(int value) override;

protected:
    void CloseCursor() override;
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    int GetRecordSize() const override { return FRecordSize; }
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return FCursorOpen; }
    void InternalInitFieldDefs() override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    void InternalPost() override;
    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    void InternalDelete() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    TRecordBuffer GetActiveRecordBuffer() const override;
    bool GetCanModify() const override { return !FReadOnly; }
    int GetRecNo() const override;
    int GetRecordCount() const override;

public:
    // One stored record: the field slots (a not-null byte, then the value in
    // native form, per definition), the blob values, and its change state.
    struct TRecord
    {
        int Id = 0;
        QByteArray Data;
        std::vector<QByteArray> Blobs;
        TUpdateStatus Status = TUpdateStatus::usUnmodified;
        bool Deleted = false;
        int ViewPos = -1;
    };

protected:
    // The data store, for the packet reader and writer.
    const std::vector<std::unique_ptr<TRecord>>& Records() const { return FRecords; }
    TRecord* NewStoreRecord();
    void CreateStore(const TFieldDefs& defs);
    int SlotOffset(int defIndex) const { return FOffsets[std::size_t(defIndex)]; }
    int SlotSize(int defIndex) const { return FSizes[std::size_t(defIndex)]; }
    const TFieldDefs& StoreDefs() const { return *FStoreDefs; }
    void RebuildView();

private:
    struct TLogEntry
    {
        enum class Kind { Insert, Modify, Delete } kind;
        int recordId;
        QByteArray data;
        std::vector<QByteArray> blobs;
        TUpdateStatus status;
    };
    struct TKeyPart
    {
        int defIndex;
        TFieldType type;
        bool descending;
        bool caseInsensitive;
    };

    void ComputeLayout();
    void PostToStore();
    void DeleteFromStore();
    // Nested data sets (see DataEvent).
    TClientDataSet* ParentClientDataSet() const;
    const TFieldDef& NestedStoreDef() const;
    void OpenNested();
    void LoadNestedRows();
    void CheckParentTakesChanges() const;
    void StoreInParent();
    // The packet a data-set field holds: the binary form of the live rows.
    QByteArray NestedPacket() const;
    void WriteXmlFields(QString& out, const TFieldDefs& defs, bool ansi) const;
    void WriteXmlRow(QString& out, const QByteArray& data, const std::vector<QByteArray>& blobs, int rowState,
                     int rowNo, bool ansi, const QString& element) const;
    TRecord* RecordOf(TRecordBuffer buffer) const;
    int RecordIdOf(TRecordBuffer buffer) const;
    void FillBuffer(TRecordBuffer buffer, const TRecord& record);
    std::vector<QByteArray>& BufferBlobs(TRecordBuffer buffer) const;
    void UpdateKey();
    int CompareRecords(const TRecord& a, const TRecord& b) const;
    int CompareSlot(const TKeyPart& part, const uint8_t* a, const uint8_t* b) const;
    int CompareToKey(const TRecord& record, const QByteArray& key, int parts, int unusedPartial = 0) const;
    QByteArray BuildKey(const QStringList& values);
    bool InRange(const TRecord& record) const;
    bool Visible(const TRecord& record) const;
    void PlaceInView(TRecord* record, int naturalIndex);
    void RemoveFromView(TRecord* record);
    void RenumberView(int from);
    void CheckUnique(const TRecord& candidate, const TRecord* self) const;
    bool IsUniqueIndex() const;
    bool FilterAccepts(TRecordBuffer buffer);
    void MasterChanged();
    void MasterDisabled();
    void UndoEntry(const TLogEntry& entry);
    struct TPacketIndex
    {
        QString name, fields, descFields, caseInsFields, expression;
        TIndexOptions options;
    };
    struct TPacket
    {
        std::unique_ptr<TFieldDefs> defs;
        std::vector<std::unique_ptr<TRecord>> records;
        std::vector<TLogEntry> log;
        std::vector<TPacketIndex> indexes;
    };
    // The index definitions a packet carries (those of IndexDefs).
    std::vector<TPacketIndex> PacketIndexes() const;
    // EDatabaseError naming the index for a bad one.
    static void CheckPacketIndexes(const TPacket& packet, const QString& source);
    QByteArray WriteXmlPacket(bool utf8) const;
    QByteArray WriteBinaryPacket() const;
    void ReadXmlPacket(const QByteArray& bytes, const QString& source, TPacket& packet) const;
    void ReadBinaryPacket(const QByteArray& bytes, const QString& source, TPacket& packet) const;
    void InstallPacket(TPacket& packet);
    TDataSetProvider* ResolveProvider() const;
    // The values of store definitions `defs` in a row image.
    QList<Variant> RowValues(const QByteArray& data, const std::vector<QByteArray>& blobs, const QList<int>& defs);
    // The change of record `id` reached its provider: it leaves the change log.
    void CommitRecord(int id);
    // A save on close that failed while the data set is destroyed: the
    // packet goes to a recovery file and the failure to the error hook.
    void SaveForRecovery(const Exception& failure);
    friend class TDataSetProvider;
    // View position of the first record matching the keys, or -1; leaves the
    // record in FScratch.
    int LocateRecord(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
    bool MatchesKey(TField* field, const Variant& value, TLocateOptions options) const;

    std::unique_ptr<TIndexDefs> FIndexDefs;
    std::unique_ptr<TFieldDefs> FStoreDefs;
    std::unique_ptr<TMasterDataLink> FMasterLink;
    std::vector<std::unique_ptr<TRecord>> FRecords;
    std::unordered_map<int, TRecord*> FById;
    std::vector<TRecord*> FView;
    std::vector<TLogEntry> FLog;
    std::vector<int> FOffsets;
    std::vector<int> FSizes;
    std::vector<TKeyPart> FKey;
    mutable std::unordered_map<TRecordBuffer, std::vector<QByteArray>> FBufferBlobs;
    QString FIndexName;
    QString FIndexFieldNames;
    QByteArray FRangeStart, FRangeEnd;
    int FRangeStartParts = 0, FRangeEndParts = 0;
    bool FRangeActive = false;
    int FRecordSize = 0;
    int FRecBufSize = 0;
    int FCursor = -1;
    int FNextId = 1;
    bool FHasData = false;
    bool FCursorOpen = false;
    bool FLogChanges = true;
    bool FReadOnly = false;
    bool FUniqueKey = false;
    bool FUnsaved = false;
    bool FDestroying = false;
    bool FStoringInParent = false;
    QString FFileName;
    QString FProviderName;
    TDataSetProvider* FProvider = nullptr;
    int FPacketRecords = -1;
    TRecordBuffer FFilterBuffer = nullptr;
    TRecordBuffer FStateBuffer = nullptr;
    std::vector<uint8_t> FScratch;
};

// The size of the native value of a field of `type` and `size` (0 for blobs).
int FieldTypeDataSize(TFieldType type, int size);
