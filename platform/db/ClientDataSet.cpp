/*
 * Keeps a table in memory as a store of records and shows it through a view, a list of pointers
 * into that store, sorted by the index and limited by the range. Rows come from CreateDataSet, a
 * parent's field, a file or a provider. Edits happen in record buffers and reach the store on
 * post, where a log can remember how to undo them. Navigation moves a cursor over the view and
 * tests the filter record by record. To read fields from another buffer, the code enters a
 * temporary state that redirects GetActiveRecordBuffer.
 */
#include "ClientDataSet.h"

#include "DataPacket.h"
#include "ErrorHook.h"
#include "Exceptions.h"
#include "Provider.h"
#include "Reflection.h"
#include "FileUtils.h"

#include <QFileInfo>
#include "Strings.h"

#include <algorithm>
#include <cstring>

namespace {

// Record information at the end of a record buffer.
struct TRecInfo
{
    // Id of the stored record the buffer was filled from. Record widths vary, so this structure
    // may lie unaligned in the buffer; it is copied in and out with memcpy and not accessed
    // through a pointer.
    int32_t RecordId;
    int32_t Flag;
};

// Compares instead of subtracting, since the difference of two 64-bit values can overflow and need
// not fit an int.
int Sign64(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int SignD(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

template <class T>
T Load(const uint8_t* p)
{
    // p may sit at an odd address behind a not-null byte, where reading through a T pointer would
    // be undefined behaviour.
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Reads a slot up to its first zero character, or all of it if there is none. slotSize counts
// bytes at two per character, so a slot of 22 bytes gives at most 11 characters.
QString LoadText(const uint8_t* p, int slotSize)
{
    // Slots follow a not-null byte, so the text is not aligned: copy it out.
    QString text(slotSize / 2, Qt::Uninitialized);
    std::memcpy(text.data(), p, std::size_t(text.size()) * 2);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    return text;
}

} // namespace

// Bytes a value takes in a record, without the not-null byte in front. Text takes two bytes per
// character plus a terminator, so a string of size 10 needs (10 + 1) * 2 = 22. CompareSlot reads
// slots by these widths, so the two must change together.
int FieldTypeDataSize(TFieldType type, int size)
{
    using enum TFieldType;
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftOraInterval:
        return (size + 1) * 2;
    case ftGuid:
        // A GUID written with braces and hyphens has 38 characters.
        return (38 + 1) * 2;
    case ftShortint: case ftByte:
        return 1;
    case ftSmallint: case ftWord: case ftBoolean:
        return 2;
    case ftInteger: case ftAutoInc: case ftLongWord: case ftDate: case ftTime: case ftSingle:
        return 4;
    case ftLargeint: case ftFloat: case ftCurrency: case ftExtended: case ftBCD: case ftDateTime:
    case ftTimeStamp: case ftOraTimeStamp:
        return 8;
    case ftFMTBcd:
        // Held as one-byte text with a terminator; CompareSlot reads it back through fromLatin1.
        return TFMTBCDField::MaxTextLength + 1;
    case ftBytes:
        return size;
    case ftVarBytes:
        return size + 2;
    default:
        // Blob kinds have no bytes in the record: their slot is the not-null byte alone, and the
        // content lives in the Blobs list.
        return 0;
    }
}

const TClassInfo& TClientDataSet::ClassInfo()
{
    // The index fields are published: grids sort a client data set by
    // writing them, as they write an object data set's order clause.
    static const TClassInfo info(
        TClassInfoBuilder<TClientDataSet>("TClientDataSet")
            .Parent<TDataSet>()
            .Factory()
            .Property("IndexFieldNames", &TClientDataSet::IndexFieldNames, &TClientDataSet::SetIndexFieldNames));
    return info;
}

TClientDataSet::TClientDataSet(TComponent* owner)
    : TDataSet(owner), FIndexDefs(std::make_unique<TIndexDefs>(this)), FStoreDefs(std::make_unique<TFieldDefs>(this)),
      FMasterLink(std::make_unique<TMasterDataLink>(this))
{
    // A bookmark is the 32-bit record id and not a position, so it stays good when the view is
    // sorted anew.
    SetBookmarkSize(int(sizeof(int32_t)));
    // A change in the master narrows the range to its current values; losing the master lifts the
    // range again.
    FMasterLink->OnMasterChange = [this](TObject*) { MasterChanged(); };
    FMasterLink->OnMasterDisable = [this](TObject*) { MasterDisabled(); };
}

TClientDataSet::~TClientDataSet()
{
    // Cleared so that the close below runs neither of these handlers during destruction.
    BeforeClose = nullptr;
    AfterClose = nullptr;
    // Closing saves pending changes; a save that fails here cannot reach a
    // caller, so it ends in a recovery file and the error hook.
    FDestroying = true;
    try {
        if (Active())
            Close();
        else if (FCursorOpen)
            CloseCursor(); // an explicit close whose save failed left the rows open
    } catch (const Exception& e) {
        ReportUnhandledError(e);
    } catch (const std::exception& e) {
        ReportUnhandledError(Exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        ReportUnhandledError(Exception(QStringLiteral("Unknown error while closing %1").arg(Name())));
    }
    FMasterLink->SetDataSource(nullptr);
}

// ---------------------------------------------------------------------------
// Store and layout

void TClientDataSet::CreateDataSet()
{
    // With no definitions given, they are taken from the existing data fields; calculated and
    // lookup fields have no place in the store. CreateStore sets FHasData, so Open loads nothing
    // and the data set starts empty even if a file name is set.
    CheckInactive();
    if (FieldDefs().Count() == 0) {
        for (TField* field : Fields())
            if (field->FieldKind() == TFieldKind::fkData)
                FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    }
    if (FieldDefs().Count() == 0)
        DatabaseError(QStringLiteral("Field definitions missing"), this);
    CreateStore(FieldDefs());
    Open();
}

// Starts an empty store. The definitions are copied, so later changes to FieldDefs do not shift
// the offsets. Ids start at 1, which leaves 0 to mean no record.
void TClientDataSet::CreateStore(const TFieldDefs& defs)
{
    FRecords.clear();
    FById.clear();
    FView.clear();
    FLog.clear();
    FStoreDefs->Assign(defs);
    FNextId = 1;
    ComputeLayout();
    FHasData = true;
    FUnsaved = true;
}

// A slot is one not-null byte followed by the value, and slots follow each other without padding.
// An integer and a string of size 10 get offsets 0 and 5, sizes 4 and 22, and a record size of 5 +
// 23 = 28.
void TClientDataSet::ComputeLayout()
{
    FOffsets.clear();
    FSizes.clear();
    int offset = 0;
    for (int i = 0; i < FStoreDefs->Count(); ++i) {
        const TFieldDef* def = FStoreDefs->Items(i);
        const int size = FieldTypeDataSize(def->DataType(), def->Size());
        FOffsets.push_back(offset);
        FSizes.push_back(size);
        offset += 1 + size;
    }
    FRecordSize = offset;
}

// Appends a record in which all fields are null, because the not-null bytes are zero. FRecords
// owns it. FById and FView hold plain pointers, which stay valid when the vector grows or is
// reordered, since that moves the unique_ptr and not the record.
TClientDataSet::TRecord* TClientDataSet::NewStoreRecord()
{
    auto record = std::make_unique<TRecord>();
    record->Id = FNextId++;
    record->Data = QByteArray(FRecordSize, '\0');
    record->Blobs.resize(std::size_t(FStoreDefs->Count()));
    TRecord* raw = record.get();
    FById[raw->Id] = raw;
    FRecords.push_back(std::move(record));
    return raw;
}

TRecordBuffer TClientDataSet::AllocRecordBuffer()
{
    // The trailing parentheses zero the buffer. Blob values cannot live in raw bytes, so they are
    // kept in FBufferBlobs under the buffer's address.
    auto* buffer = new uint8_t[std::size_t(FRecBufSize)]();
    FBufferBlobs[buffer].resize(std::size_t(FStoreDefs->Count()));
    return buffer;
}

void TClientDataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    // The blob entry goes with the buffer; otherwise a later allocation at the same address would
    // find the old values.
    FBufferBlobs.erase(buffer);
    delete[] buffer;
    buffer = nullptr;
}

std::vector<QByteArray>& TClientDataSet::BufferBlobs(TRecordBuffer buffer) const
{
    return FBufferBlobs[buffer];
}

// ---------------------------------------------------------------------------
// Opening and closing

void TClientDataSet::InternalInitFieldDefs()
{
    if (FHasData && FStoreDefs.get() != &FieldDefs())
        FieldDefs().Assign(*FStoreDefs);
}

void TClientDataSet::InternalOpen()
{
    // Sources are tried in order: rows already in the store, the parent's field, the file, then
    // the provider. Each is asked only while FHasData is false, so a file that does not exist
    // falls through to the provider.
    if (!FHasData && DataSetField())
        OpenNested();
    if (!FHasData && !FFileName.isEmpty() && QFileInfo::exists(FFileName)) {
        TPacket packet;
        const QByteArray bytes = LoadBytesFromFile(FFileName);
        // The leading bytes choose the reader; the file name's extension plays no part.
        if (bytes.startsWith("TVDP"))
            ReadBinaryPacket(bytes, FFileName, packet);
        else
            ReadXmlPacket(bytes, FFileName, packet);
        InstallPacket(packet);
    }
    if (!FHasData) {
        if (TDataSetProvider* provider = ResolveProvider())
            provider->Fetch(*this, FPacketRecords == 0);
    }
    if (!FHasData)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    // The order matters: default fields are created from the definitions assigned here, and
    // UpdateKey has to run before RebuildView, which sorts by that key.
    InternalInitFieldDefs();
    if (DefaultFields())
        CreateFields();
    BindFields(true);
    // A buffer holds the stored fields, then the calculated ones, then TRecInfo, which the helpers
    // below find by counting back from the end.
    FRecBufSize = FRecordSize + CalcFieldsSize() + int(sizeof(TRecInfo));
    UpdateKey();
    RebuildView();
    // One place before the first record, so the first gmNext lands on position 0.
    FCursor = -1;
    FCursorOpen = true;
}

void TClientDataSet::InternalClose()
{
    // Nested data sets close first, while the definitions and blobs they read from here still
    // exist. The loop runs over a copy of the list, so it holds even if closing changes the
    // original.
    for (TDataSet* nested : QList<TDataSet*>(NestedDataSets()))
        nested->Close();
    FCursorOpen = false;
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    FRecords.clear();
    FById.clear();
    FView.clear();
    FLog.clear();
    FKey.clear();
    // The rows are gone after a close, so the next open loads them again from the parent, the file
    // or the provider.
    FHasData = false;
    FRangeActive = false;
}

// ---------------------------------------------------------------------------
// Buffers

TClientDataSet::TRecord* TClientDataSet::RecordOf(TRecordBuffer buffer) const
{
    // Gives null for a zeroed buffer, whose id is 0, and for a record that has been removed from
    // the store since.
    auto it = FById.find(RecordIdOf(buffer));
    return it == FById.end() ? nullptr : it->second;
}

int TClientDataSet::RecordIdOf(TRecordBuffer buffer) const
{
    return Load<TRecInfo>(buffer + FRecBufSize - int(sizeof(TRecInfo))).RecordId;
}

// Copies fields and blobs and tags the buffer with the record's id. The calculated part in between
// is left alone; GetRecord fills it afterwards.
void TClientDataSet::FillBuffer(TRecordBuffer buffer, const TRecord& record)
{
    std::memcpy(buffer, record.Data.constData(), std::size_t(FRecordSize));
    BufferBlobs(buffer) = record.Blobs;
    TRecInfo info{record.Id, int32_t(TBookmarkFlag::bfCurrent)};
    std::memcpy(buffer + FRecBufSize - sizeof(TRecInfo), &info, sizeof info);
}

void TClientDataSet::GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const
{
    const int32_t id = RecordIdOf(buffer);
    data = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
}

void TClientDataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data)
{
    TRecInfo info = Load<TRecInfo>(buffer + FRecBufSize - int(sizeof(TRecInfo)));
    // A bookmark of the wrong length becomes id 0, which names no record.
    info.RecordId = data.size() == sizeof(int32_t) ? Load<int32_t>(reinterpret_cast<const uint8_t*>(data.constData())) : 0;
    std::memcpy(buffer + FRecBufSize - sizeof(TRecInfo), &info, sizeof info);
}

TBookmarkFlag TClientDataSet::GetBookmarkFlag(TRecordBuffer buffer) const
{
    return TBookmarkFlag(Load<TRecInfo>(buffer + FRecBufSize - int(sizeof(TRecInfo))).Flag);
}

void TClientDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value)
{
    TRecInfo info = Load<TRecInfo>(buffer + FRecBufSize - int(sizeof(TRecInfo)));
    info.Flag = int32_t(value);
    std::memcpy(buffer + FRecBufSize - sizeof(TRecInfo), &info, sizeof info);
}

void TClientDataSet::InternalInitRecord(TRecordBuffer buffer)
{
    // Sets fields and blobs to null but leaves TRecInfo alone, because PostToStore reads from it
    // where the insert was made.
    std::memset(buffer, 0, std::size_t(FRecordSize));
    for (QByteArray& blob : BufferBlobs(buffer))
        blob.clear();
}

// Chooses the buffer that field reads and writes in this class work on, so a change of State
// redirects them. FFilterBuffer serves filters, key building, searches and lookups; FStateBuffer
// serves old values. Code that enters such a state has to restore both the state and the pointer,
// also when an exception passes through.
TRecordBuffer TClientDataSet::GetActiveRecordBuffer() const
{
    if (State() == TDataSetState::dsFilter)
        return FFilterBuffer;
    if (State() == TDataSetState::dsOldValue)
        return FStateBuffer;
    if (State() == TDataSetState::dsNewValue)
        return ActiveBuffer();
    return TDataSet::GetActiveRecordBuffer();
}

// ---------------------------------------------------------------------------
// Navigation

void TClientDataSet::InternalFirst()
{
    FCursor = -1;
}

void TClientDataSet::InternalLast()
{
    // One place past the last record, so the first gmPrior lands on the last one.
    FCursor = int(FView.size());
}

bool TClientDataSet::FilterAccepts(TRecordBuffer buffer)
{
    if (!HasFilter())
        return true;
    // The old pointer and state are saved and put back on both ways out, so this can run inside
    // another dsFilter section.
    TRecordBuffer saved = FFilterBuffer;
    FFilterBuffer = buffer;
    const TDataSetState old = SetTempState(TDataSetState::dsFilter);
    bool accept = false;
    try {
        accept = RecordFilterAccepts();
    } catch (...) {
        RestoreState(old);
        FFilterBuffer = saved;
        throw;
    }
    RestoreState(old);
    FFilterBuffer = saved;
    return accept;
}

TGetResult TClientDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    const int count = int(FView.size());
    // The view may have shrunk under the cursor (undo, range, delete).
    FCursor = std::clamp(FCursor, -1, count);
    // Steps on until the filter accepts a record or the view ends. At the ends the cursor rests
    // one place outside, at -1 or count, so turning round starts with the first or last record.
    for (;;) {
        switch (mode) {
        case TGetMode::gmNext:
            if (FCursor < count)
                ++FCursor;
            if (FCursor >= count)
                return TGetResult::grEOF;
            break;
        case TGetMode::gmPrior:
            if (FCursor >= 0)
                --FCursor;
            if (FCursor < 0)
                return TGetResult::grBOF;
            break;
        case TGetMode::gmCurrent:
            if (FCursor < 0 || FCursor >= count)
                return TGetResult::grError;
            break;
        }
        FillBuffer(buffer, *FView[std::size_t(FCursor)]);
        if (FilterAccepts(buffer))
            break;
        // gmCurrent does not move, so another round would test the same record for ever.
        if (mode == TGetMode::gmCurrent)
            return TGetResult::grError;
    }
    // Done for the accepted record alone, so skipped records cost no calculation.
    GetCalcFields(buffer);
    return TGetResult::grOK;
}

void TClientDataSet::InternalSetToRecord(TRecordBuffer buffer)
{
    // The cursor stays where it is when the record is gone or lies outside the view.
    if (TRecord* record = RecordOf(buffer); record && record->ViewPos >= 0)
        FCursor = record->ViewPos;
}

void TClientDataSet::InternalGotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.size() != int(sizeof(int32_t)))
        DatabaseError(QStringLiteral("Invalid bookmark"), this);
    auto it = FById.find(Load<int32_t>(reinterpret_cast<const uint8_t*>(bookmark.constData())));
    // A record that is flagged deleted or out of range is still found by its id, so ViewPos has to
    // be tested as well.
    if (it == FById.end() || it->second->ViewPos < 0)
        DatabaseError(QStringLiteral("Record not found"), this);
    FCursor = it->second->ViewPos;
}

bool TClientDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    if (!Active() || bookmark.size() != int(sizeof(int32_t)))
        return false;
    auto it = FById.find(Load<int32_t>(reinterpret_cast<const uint8_t*>(bookmark.constData())));
    return it != FById.end() && it->second->ViewPos >= 0;
}

int TClientDataSet::CompareBookmarks(const TBookmark& b1, const TBookmark& b2) const
{
    const bool v1 = BookmarkValid(b1), v2 = BookmarkValid(b2);
    // An invalid bookmark comes before a valid one, and two invalid ones are equal. Valid ones
    // compare by place in the view, so the answer depends on the current index.
    if (!v1 || !v2)
        return v1 == v2 ? 0 : (v1 ? 1 : -1);
    const TRecord* r1 = FById.at(Load<int32_t>(reinterpret_cast<const uint8_t*>(b1.constData())));
    const TRecord* r2 = FById.at(Load<int32_t>(reinterpret_cast<const uint8_t*>(b2.constData())));
    return Sign64(r1->ViewPos, r2->ViewPos);
}

int TClientDataSet::GetRecNo() const
{
    if (!Active() || State() == TDataSetState::dsInsert)
        return -1;
    TRecordBuffer buffer = TDataSet::GetActiveRecordBuffer();
    if (!buffer)
        return -1;
    const TRecord* record = RecordOf(buffer);
    if (!record || record->ViewPos < 0)
        return -1;
    // Without a filter the view position gives the number directly. With one, the accepted records
    // up to and including this one are counted: at ViewPos 4 with 2 rejected before it, the answer
    // is 3.
    if (!HasFilter())
        return record->ViewPos + 1;
    auto* self = const_cast<TClientDataSet*>(this);
    // A side buffer keeps the real record buffers untouched. Its blob list is registered under its
    // address and has to be erased before the vector frees that memory.
    std::vector<uint8_t> scratch(static_cast<std::size_t>(FRecBufSize));
    self->FBufferBlobs[scratch.data()];
    int n = 0;
    for (int i = 0; i <= record->ViewPos; ++i) {
        self->FillBuffer(scratch.data(), *FView[std::size_t(i)]);
        if (self->FilterAccepts(scratch.data()))
            ++n;
    }
    self->FBufferBlobs.erase(scratch.data());
    return n;
}

int TClientDataSet::GetRecordCount() const
{
    if (!Active())
        return 0;
    if (!HasFilter())
        return int(FView.size());
    auto* self = const_cast<TClientDataSet*>(this);
    std::vector<uint8_t> scratch(static_cast<std::size_t>(FRecBufSize));
    self->FBufferBlobs[scratch.data()];
    int n = 0;
    // The filter is run for each record in the view, so the time a call takes grows with the
    // number of rows.
    for (TRecord* record : FView) {
        self->FillBuffer(scratch.data(), *record);
        if (self->FilterAccepts(scratch.data()))
            ++n;
    }
    self->FBufferBlobs.erase(scratch.data());
    return n;
}

void TClientDataSet::SetRecNo(int value)
{
    CheckBrowseMode();
    if (value == RecNo() || value < 1)
        return;
    int target = -1;
    if (!HasFilter()) {
        if (value <= int(FView.size()))
            target = value - 1;
    } else {
        std::vector<uint8_t> scratch(static_cast<std::size_t>(FRecBufSize));
        FBufferBlobs[scratch.data()];
        int n = 0;
        for (int i = 0; i < int(FView.size()) && target < 0; ++i) {
            FillBuffer(scratch.data(), *FView[std::size_t(i)]);
            // The counter rises on accepted records alone: if positions 0, 2 and 5 are accepted,
            // the value 2 stops at i = 2.
            if (FilterAccepts(scratch.data()) && ++n == value)
                target = i;
        }
        FBufferBlobs.erase(scratch.data());
    }
    // A number beyond the last visible record is ignored without an error.
    if (target < 0)
        return;
    DoBeforeScroll();
    FCursor = target;
    Resync(TResyncMode{TResyncModeItem::rmCenter});
    DoAfterScroll();
}

// ---------------------------------------------------------------------------
// Field data

bool TClientDataSet::GetFieldData(TField* field, void* buffer) const
{
    if (field->FieldKind() != TFieldKind::fkData)
        return TDataSet::GetFieldData(field, buffer);
    // FieldNo counts from 1 and the store from 0, so a FieldNo of 0 gives -1 and reads as null.
    const int def = field->FieldNo() - 1;
    if (def < 0 || def >= int(FOffsets.size()))
        return false;
    TRecordBuffer record = GetActiveRecordBuffer();
    if (!record)
        return false;
    const uint8_t* slot = record + FOffsets[std::size_t(def)];
    if (!slot[0])
        return false;
    // Without a buffer the call just tells whether there is a value. The smaller of the two sizes
    // limits the copy, so neither side is overrun.
    if (buffer)
        std::memcpy(buffer, slot + 1, std::size_t(std::min(FSizes[std::size_t(def)], field->DataSize())));
    return true;
}

void TClientDataSet::SetFieldData(TField* field, const void* buffer)
{
    if (field->FieldKind() != TFieldKind::fkData) {
        TDataSet::SetFieldData(field, buffer);
        return;
    }
    const int def = field->FieldNo() - 1;
    TRecordBuffer record = GetActiveRecordBuffer();
    if (def < 0 || def >= int(FOffsets.size()) || !record)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    uint8_t* slot = record + FOffsets[std::size_t(def)];
    const int size = FSizes[std::size_t(def)];
    // The old value is wiped first, so a shorter one leaves no remains behind it. CompareSlot
    // compares byte kinds over the full width and would see them.
    std::memset(slot + 1, 0, std::size_t(size));
    slot[0] = buffer ? 1 : 0;
    if (buffer)
        std::memcpy(slot + 1, buffer, std::size_t(std::min(size, field->DataSize())));
    // No change is announced in these states. BuildKey relies on that when it writes key values
    // through the fields in dsFilter.
    if (State() != TDataSetState::dsCalcFields && State() != TDataSetState::dsFilter
        && State() != TDataSetState::dsNewValue)
        DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(field));
}

bool TClientDataSet::GetBlobData(TField* field, QByteArray& data) const
{
    data.clear();
    const int def = field->FieldNo() - 1;
    TRecordBuffer record = GetActiveRecordBuffer();
    if (def < 0 || def >= int(FOffsets.size()) || !record)
        return false;
    if (!record[FOffsets[std::size_t(def)]])
        return false;
    // The record holds the not-null byte tested above; the content sits in the buffer's list at
    // the same index.
    data = BufferBlobs(record)[std::size_t(def)];
    return true;
}

void TClientDataSet::SetBlobData(TField* field, const QByteArray& data)
{
    const int def = field->FieldNo() - 1;
    TRecordBuffer record = GetActiveRecordBuffer();
    if (def < 0 || def >= int(FOffsets.size()) || !record)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    // Empty content is stored as null. NestedPacket uses this: no rows give no bytes and thus a
    // null field.
    record[FOffsets[std::size_t(def)]] = data.isEmpty() ? 0 : 1;
    BufferBlobs(record)[std::size_t(def)] = data;
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(field));
}

// ---------------------------------------------------------------------------
// Editing

void TClientDataSet::InternalPost()
{
    TDataSet::InternalPost();
    if (!DataSetField()) {
        PostToStore();
        return;
    }
    // The parent is asked before the nested store changes, so a refusal leaves the rows as they
    // were. StoreInParent then writes the new rows into the parent's field.
    CheckParentTakesChanges();
    PostToStore();
    StoreInParent();
}

// Makes a candidate from the active buffer, tests it against the unique key and then changes the
// rows. In dsEdit the existing record is overwritten in place; otherwise a new one is added.
void TClientDataSet::PostToStore()
{
    FUnsaved = true;
    TRecordBuffer buffer = ActiveBuffer();
    TRecord candidate;
    candidate.Data = QByteArray(reinterpret_cast<const char*>(buffer), FRecordSize);
    candidate.Blobs = BufferBlobs(buffer);
    if (State() == TDataSetState::dsEdit) {
        TRecord* record = RecordOf(buffer);
        if (!record)
            DatabaseError(QStringLiteral("Record not found"), this);
        CheckUnique(candidate, record);
        if (FLogChanges) {
            // Holds the old content and status, so it has to be made before the record is
            // overwritten below.
            FLog.push_back({TLogEntry::Kind::Modify, record->Id, record->Data, record->Blobs, record->Status});
            // An inserted record that is edited again stays usInserted.
            if (record->Status == TUpdateStatus::usUnmodified)
                record->Status = TUpdateStatus::usModified;
        }
        record->Data = candidate.Data;
        record->Blobs = candidate.Blobs;
        // Without a key or range an edit cannot change the record's place. Otherwise the record is
        // taken out first, because new values in the old place would break the order the binary
        // search needs. If the values leave the range it stays out, and the cursor does not move.
        if (!FKey.empty() || FRangeActive) {
            RemoveFromView(record);
            if (Visible(*record))
                PlaceInView(record, -1);
        }
        if (record->ViewPos >= 0)
            FCursor = record->ViewPos;
        return;
    }
    CheckUnique(candidate, nullptr);
    // The natural position: before the record the insert was made on, or last.
    int natural = int(FRecords.size());
    const TBookmarkFlag flag = GetBookmarkFlag(buffer);
    // For an insert the buffer still carries the id of the record it was made on. An append is
    // marked bfEOF and keeps the last place.
    if (flag == TBookmarkFlag::bfInserted || flag == TBookmarkFlag::bfCurrent) {
        if (TRecord* before = RecordOf(buffer)) {
            for (int i = 0; i < int(FRecords.size()); ++i)
                if (FRecords[std::size_t(i)].get() == before) {
                    natural = i;
                    break;
                }
        }
    }
    TRecord* record = NewStoreRecord();
    // The new record was appended and is now moved into place. With 4 records before and natural =
    // 1 it goes from index 4 to 1, and the old 1 to 3 become 2 to 4. Size minus one is its own
    // index, so an append skips this.
    if (natural < int(FRecords.size()) - 1)
        std::rotate(FRecords.begin() + natural, FRecords.end() - 1, FRecords.end());
    record->Data = candidate.Data;
    record->Blobs = candidate.Blobs;
    if (FLogChanges) {
        record->Status = TUpdateStatus::usInserted;
        // No old content is needed, since undoing an insert removes the record.
        FLog.push_back({TLogEntry::Kind::Insert, record->Id, {}, {}, TUpdateStatus::usUnmodified});
    }
    // Has to be looked up before TRecInfo is overwritten below, after which the buffer names the
    // new record.
    TRecord* before = (flag == TBookmarkFlag::bfEOF || flag == TBookmarkFlag::bfBOF) ? nullptr : RecordOf(buffer);
    if (Visible(*record)) {
        int pos = -1;
        // Without a key the record goes directly before the one it was inserted on, or to the end
        // if that one is not in the view. With a key pos stays -1 and PlaceInView searches for the
        // place.
        if (FKey.empty())
            pos = before && before->ViewPos >= 0 ? before->ViewPos : int(FView.size());
        PlaceInView(record, pos);
    }
    SetBookmarkFlag(buffer, TBookmarkFlag::bfCurrent);
    // Ties the buffer to the new record, so RecordOf finds that one from here on.
    TRecInfo info{record->Id, int32_t(TBookmarkFlag::bfCurrent)};
    std::memcpy(buffer + FRecBufSize - sizeof(TRecInfo), &info, sizeof info);
    if (record->ViewPos >= 0)
        FCursor = record->ViewPos;
}

void TClientDataSet::InternalAddRecord(TRecordBuffer buffer, bool append)
{
    // bfEOF makes PostToStore ignore the id in the buffer and put the record last in the store.
    if (append)
        SetBookmarkFlag(buffer, TBookmarkFlag::bfEOF);
    InternalPost();
}

void TClientDataSet::InternalDelete()
{
    if (!DataSetField()) {
        DeleteFromStore();
        return;
    }
    CheckParentTakesChanges();
    DeleteFromStore();
    StoreInParent();
}

void TClientDataSet::DeleteFromStore()
{
    TRecord* record = RecordOf(ActiveBuffer());
    if (!record)
        DatabaseError(QStringLiteral("Record not found"), this);
    FUnsaved = true;
    // The view holds a plain pointer, so the record has to leave it before it can be freed below.
    RemoveFromView(record);
    if (FLogChanges) {
        // With logging on, the record stays in the store with its data and is just flagged, so
        // undo can bring it back. Without logging it is freed at once.
        FLog.push_back({TLogEntry::Kind::Delete, record->Id, {}, {}, record->Status});
        record->Deleted = true;
    } else {
        FById.erase(record->Id);
        FRecords.erase(std::find_if(FRecords.begin(), FRecords.end(),
                                    [record](const auto& r) { return r.get() == record; }));
    }
    // Deleting the last row leaves the cursor one past the end. It moves to the new last row, or
    // to -1 when the view is empty.
    if (FCursor >= int(FView.size()))
        FCursor = int(FView.size()) - 1;
}

void TClientDataSet::CheckUnique(const TRecord& candidate, const TRecord* self) const
{
    if (!FUniqueKey)
        return;
    // Searches the store and not the view, so a duplicate outside the range is found too. self is
    // the record being edited, which may keep its own key. Nulls count as equal.
    for (const auto& r : FRecords)
        if (!r->Deleted && r.get() != self && CompareRecords(*r, candidate) == 0)
            DatabaseError(QStringLiteral("Key violation"), this);
}

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    // A row being inserted is not in the store yet, so it is reported without a lookup.
    if (State() == TDataSetState::dsInsert)
        return TUpdateStatus::usInserted;
    TRecordBuffer buffer = TDataSet::GetActiveRecordBuffer();
    const TRecord* record = buffer ? RecordOf(buffer) : nullptr;
    return record ? record->Status : TUpdateStatus::usUnmodified;
}

// ---------------------------------------------------------------------------
// Change log

void TClientDataSet::SetLogChanges(bool value)
{
    // Entries logged so far stay when logging is switched off; later changes just add none.
    FLogChanges = value;
}

void TClientDataSet::MergeChangeLog()
{
    CheckBrowseMode();
    // Makes the present state the new baseline: flagged records are freed, statuses reset and the
    // log emptied. The view needs no rebuild, because flagged records had already left it and the
    // pointers to the others do not change.
    std::vector<std::unique_ptr<TRecord>> kept;
    for (auto& r : FRecords) {
        if (r->Deleted) {
            FById.erase(r->Id);
            continue;
        }
        r->Status = TUpdateStatus::usUnmodified;
        kept.push_back(std::move(r));
    }
    FRecords = std::move(kept);
    if (!FLog.empty())
        FUnsaved = true;
    FLog.clear();
}

// Reverses one entry. Entries have to be undone newest first, as each restores the state just
// before it. An entry whose record no longer exists is skipped.
void TClientDataSet::UndoEntry(const TLogEntry& entry)
{
    FUnsaved = true;
    auto it = FById.find(entry.recordId);
    if (it == FById.end())
        return;
    TRecord* record = it->second;
    switch (entry.kind) {
    case TLogEntry::Kind::Insert:
        RemoveFromView(record);
        FById.erase(it);
        FRecords.erase(std::find_if(FRecords.begin(), FRecords.end(),
                                    [record](const auto& r) { return r.get() == record; }));
        break;
    case TLogEntry::Kind::Modify:
        // Taken out and placed anew, because the restored values may have another key or lie
        // outside the range.
        RemoveFromView(record);
        record->Data = entry.data;
        record->Blobs = entry.blobs;
        record->Status = entry.status;
        if (Visible(*record))
            PlaceInView(record, -1);
        break;
    case TLogEntry::Kind::Delete:
        // The data stayed in the record, so clearing the flag and restoring the status is enough.
        record->Deleted = false;
        record->Status = entry.status;
        if (Visible(*record))
            PlaceInView(record, -1);
        break;
    }
}

void TClientDataSet::CancelUpdates()
{
    // A pending edit is not in the log yet, so it is dropped first.
    Cancel();
    if (FLog.empty())
        return;
    // Newest first: for a record that was inserted and then edited, the edit is undone and then
    // the insert removes the record.
    while (!FLog.empty()) {
        const TLogEntry entry = FLog.back();
        FLog.pop_back();
        UndoEntry(entry);
    }
    RebuildView();
    if (Active())
        First();
}

bool TClientDataSet::UndoLastChange(bool followChange)
{
    Cancel();
    if (FLog.empty())
        return false;
    const TLogEntry entry = FLog.back();
    FLog.pop_back();
    UndoEntry(entry);
    RebuildView();
    auto it = FById.find(entry.recordId);
    // An undone insert leaves no record to follow, and an undone edit may have moved it out of the
    // range; in both cases the view is just refreshed.
    if (followChange && it != FById.end() && it->second->ViewPos >= 0) {
        FCursor = it->second->ViewPos;
        Resync(TResyncMode{TResyncModeItem::rmCenter});
    } else {
        Resync({});
    }
    return true;
}

// ---------------------------------------------------------------------------
// View, index and range

bool TClientDataSet::Visible(const TRecord& record) const
{
    return !record.Deleted && InRange(record);
}

void TClientDataSet::RebuildView()
{
    // Works out membership, order and positions from scratch. Positions are reset to -1 first, so
    // ViewPos >= 0 means that a record is in the view, a rule the bookmark and cursor code depends
    // on. The stable sort keeps records with equal keys in store order.
    FView.clear();
    for (const auto& r : FRecords) {
        r->ViewPos = -1;
        if (Visible(*r))
            FView.push_back(r.get());
    }
    if (!FKey.empty())
        std::stable_sort(FView.begin(), FView.end(),
                         [this](const TRecord* a, const TRecord* b) { return CompareRecords(*a, *b) < 0; });
    RenumberView(0);
}

void TClientDataSet::RenumberView(int from)
{
    // Records before from have not moved, so their positions still hold.
    for (int i = from; i < int(FView.size()); ++i)
        FView[std::size_t(i)]->ViewPos = i;
}

// The record must not be in the view already. A negative pos asks for the right place to be found.
void TClientDataSet::PlaceInView(TRecord* record, int pos)
{
    if (pos < 0) {
        if (FKey.empty()) {
            // Natural order: after the visible records that precede it in the store.
            pos = 0;
            // Visible records before it at positions 0 and 1, for instance, give pos 2. The walk
            // stops at the record itself.
            for (const auto& r : FRecords) {
                if (r.get() == record)
                    break;
                if (r->ViewPos >= 0)
                    pos = r->ViewPos + 1;
            }
        } else {
            // Finds the place behind records with an equal key, so a new record comes after its
            // equals.
            auto it = std::upper_bound(FView.begin(), FView.end(), record,
                                       [this](const TRecord* a, const TRecord* b) { return CompareRecords(*a, *b) < 0; });
            pos = int(it - FView.begin());
        }
    }
    pos = std::clamp(pos, 0, int(FView.size()));
    FView.insert(FView.begin() + pos, record);
    RenumberView(pos);
}

void TClientDataSet::RemoveFromView(TRecord* record)
{
    // Callers may pass a record that is not in the view.
    if (record->ViewPos < 0)
        return;
    const int pos = record->ViewPos;
    FView.erase(FView.begin() + pos);
    record->ViewPos = -1;
    RenumberView(pos);
}

void TClientDataSet::UpdateKey()
{
    // Turns the index into key parts that name store columns. A plain field list sorts upwards and
    // minds case; a named index brings its options. With neither, FKey stays empty, which means
    // store order. An unknown field throws with FKey half built, so the setters put the old names
    // back and call this again.
    FKey.clear();
    FUniqueKey = false;
    QString fields, desc, caseIns;
    TIndexOptions options;
    if (!FIndexFieldNames.isEmpty()) {
        fields = FIndexFieldNames;
    } else if (!FIndexName.isEmpty()) {
        const TIndexDef* def = FIndexDefs->Find(FIndexName);
        fields = def->Fields();
        desc = def->DescFields();
        caseIns = def->CaseInsFields();
        options = def->Options();
    }
    auto listed = [](const QString& list, const QString& name) {
        for (const QString& n : list.split(u';', Qt::SkipEmptyParts))
            if (SameText(n.trimmed(), name))
                return true;
        return false;
    };
    for (const QString& part : fields.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        const int def = FStoreDefs->IndexOf(name);
        if (def < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(name), this);
        // An index option covers all its fields, while the two lists pick single ones: fields A;B
        // with B in the descending list sort A upwards and B downwards.
        FKey.push_back({def, FStoreDefs->Items(def)->DataType(),
                        options.Contains(TIndexOption::ixDescending) || listed(desc, name),
                        options.Contains(TIndexOption::ixCaseInsensitive) || listed(caseIns, name)});
    }
    // Without key parts any two records compare as equal, so a unique index would refuse the
    // second record.
    FUniqueKey = !FKey.empty()
        && (options.Contains(TIndexOption::ixUnique) || options.Contains(TIndexOption::ixPrimary));
}

bool TClientDataSet::IsUniqueIndex() const
{
    return FUniqueKey;
}

int TClientDataSet::CompareSlot(const TKeyPart& part, const uint8_t* a, const uint8_t* b) const
{
    // Null comes before a value and equals another null. In a descending part the callers flip the
    // sign, which puts nulls last.
    if (!a[0] || !b[0])
        return int(a[0] != 0) - int(b[0] != 0);
    ++a;
    ++b;
    using enum TFieldType;
    switch (part.type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
    case ftOraInterval: {
        const int size = FSizes[std::size_t(part.defIndex)];
        const QString x = LoadText(a, size), y = LoadText(b, size);
        const int c = part.caseInsensitive ? AnsiCompareText(x, y) : AnsiCompareStr(x, y);
        // Texts the locale treats as equal are told apart by CompareStr, so records of a
        // case-sensitive index do not tie on text that merely looks alike.
        return c != 0 || part.caseInsensitive ? c : CompareStr(x, y);
    }
    case ftShortint: return Sign64(Load<int8_t>(a), Load<int8_t>(b));
    case ftByte: return Sign64(Load<uint8_t>(a), Load<uint8_t>(b));
    case ftSmallint: return Sign64(Load<int16_t>(a), Load<int16_t>(b));
    case ftWord: return Sign64(Load<uint16_t>(a), Load<uint16_t>(b));
    // A non-zero value is true, so two different non-zero values compare as equal.
    case ftBoolean: return Sign64(Load<int16_t>(a) != 0, Load<int16_t>(b) != 0);
    case ftInteger: case ftAutoInc: case ftDate: case ftTime:
        return Sign64(Load<int32_t>(a), Load<int32_t>(b));
    case ftLongWord: return Sign64(Load<uint32_t>(a), Load<uint32_t>(b));
    case ftLargeint: case ftBCD: return Sign64(Load<int64_t>(a), Load<int64_t>(b));
    case ftSingle: return SignD(Load<float>(a), Load<float>(b));
    case ftFloat: case ftCurrency: case ftExtended: case ftDateTime: case ftTimeStamp:
    case ftOraTimeStamp:
        return SignD(Load<double>(a), Load<double>(b));
    case ftFMTBcd:
        // Stored as text, so it is converted first; compared as text, 10 would come before 9.
        return SignD(QString::fromLatin1(reinterpret_cast<const char*>(a)).toDouble(),
                     QString::fromLatin1(reinterpret_cast<const char*>(b)).toDouble());
    default: {
        const int size = FSizes[std::size_t(part.defIndex)];
        const int c = std::memcmp(a, b, std::size_t(size));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

int TClientDataSet::CompareRecords(const TRecord& a, const TRecord& b) const
{
    // The first differing part decides. 0 means equal in the whole key, or that there is no key.
    for (const TKeyPart& part : FKey) {
        const int offset = FOffsets[std::size_t(part.defIndex)];
        int c = CompareSlot(part, reinterpret_cast<const uint8_t*>(a.Data.constData()) + offset,
                            reinterpret_cast<const uint8_t*>(b.Data.constData()) + offset);
        if (c != 0)
            return part.descending ? -c : c;
    }
    return 0;
}

// key is a record image from BuildKey, so the same offsets fit both sides. With an index on
// country and city and parts = 1, the records of one country all match. The sign flips as in
// CompareRecords, which keeps binary searches in step with the sort order.
int TClientDataSet::CompareToKey(const TRecord& record, const QByteArray& key, int parts, int) const
{
    for (int i = 0; i < parts && i < int(FKey.size()); ++i) {
        const TKeyPart& part = FKey[std::size_t(i)];
        const int offset = FOffsets[std::size_t(part.defIndex)];
        int c = CompareSlot(part, reinterpret_cast<const uint8_t*>(record.Data.constData()) + offset,
                            reinterpret_cast<const uint8_t*>(key.constData()) + offset);
        if (c != 0)
            return part.descending ? -c : c;
    }
    return 0;
}

TField* TClientDataSet::IndexFields(int index) const
{
    if (index < 0 || index >= int(FKey.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // Key parts count store columns from 0, FieldNo counts from 1.
    TField* field = Fields().FieldByNumber(FKey[std::size_t(index)].defIndex + 1);
    if (!field)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(FStoreDefs->Items(FKey[std::size_t(index)].defIndex)->Name()), this);
    return field;
}

// Lays key texts into an otherwise empty record image. There may be fewer values than key parts;
// the caller then passes their number to CompareToKey.
QByteArray TClientDataSet::BuildKey(const QStringList& values)
{
    CheckActive();
    if (FKey.empty())
        DatabaseError(QStringLiteral("No index currently active"), this);
    if (values.size() > int(FKey.size()))
        DatabaseError(QStringLiteral("Too many key values"), this);
    std::vector<uint8_t> buffer(static_cast<std::size_t>(FRecBufSize));
    FBufferBlobs[buffer.data()].resize(std::size_t(FStoreDefs->Count()));
    TRecordBuffer saved = FFilterBuffer;
    FFilterBuffer = buffer.data();
    // Setting a field's text may mark the data set as modified. The flag is restored at the end,
    // as building a key does not change the active record.
    const bool modified = Modified();
    // In dsFilter the fields write into FFilterBuffer, which points to the temporary buffer here.
    const TDataSetState old = SetTempState(TDataSetState::dsFilter);
    try {
        for (int i = 0; i < values.size(); ++i) {
            TField* field = IndexFields(i);
            const int def = FKey[std::size_t(i)].defIndex;
            uint8_t* slot = buffer.data() + FOffsets[std::size_t(def)];
            // Converted by the field itself, so a key text reads as a value does.
            if (values[i].isEmpty()) {
                // An empty text stands for null in a key.
                slot[0] = 0;
            } else {
                // The value goes into a key and not into the record, so the field's read-only
                // setting is lifted for the moment. It is put back even when the text does not
                // convert.
                const bool ro = field->ReadOnly();
                field->SetReadOnly(false);
                try {
                    field->SetAsString(values[i]);
                } catch (...) {
                    field->SetReadOnly(ro);
                    throw;
                }
                field->SetReadOnly(ro);
            }
        }
    } catch (...) {
        RestoreState(old);
        FFilterBuffer = saved;
        SetModified(modified);
        FBufferBlobs.erase(buffer.data());
        throw;
    }
    RestoreState(old);
    FFilterBuffer = saved;
    SetModified(modified);
    FBufferBlobs.erase(buffer.data());
    // The calculated part and TRecInfo are cut off; comparisons use stored fields alone.
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), FRecordSize);
}

bool TClientDataSet::FindKey(const QStringList& keyValues)
{
    CheckBrowseMode();
    const QByteArray key = BuildKey(keyValues);
    const int parts = int(keyValues.size());
    // Needs a view sorted by the current key and gives the first record not below the searched
    // one. With 10, 20, 20, 30, a search for 20 gives position 1; a search for 25 gives position
    // 3, where the test below fails.
    auto it = std::lower_bound(FView.begin(), FView.end(), key, [&](const TRecord* r, const QByteArray& k) {
        return CompareToKey(*r, k, parts) < 0;
    });
    if (it == FView.end() || CompareToKey(**it, key, parts) != 0)
        return false;
    DoBeforeScroll();
    FCursor = int(it - FView.begin());
    Resync(TResyncMode{TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
    DoAfterScroll();
    return true;
}

void TClientDataSet::FindNearest(const QStringList& keyValues)
{
    CheckBrowseMode();
    const QByteArray key = BuildKey(keyValues);
    const int parts = int(keyValues.size());
    auto it = std::lower_bound(FView.begin(), FView.end(), key, [&](const TRecord* r, const QByteArray& k) {
        return CompareToKey(*r, k, parts) < 0;
    });
    DoBeforeScroll();
    // A key beyond the last record goes to the last one: with 10, 20, 30, the key 25 moves to 30,
    // and so does 40.
    if (it == FView.end()) {
        FCursor = int(FView.size());
        if (FView.empty())
            ClearBuffers();
        else {
            FCursor = int(FView.size()) - 1;
            Resync(TResyncMode{TResyncModeItem::rmCenter});
        }
    } else {
        FCursor = int(it - FView.begin());
        Resync(TResyncMode{TResyncModeItem::rmCenter});
    }
    DoAfterScroll();
}

bool TClientDataSet::InRange(const TRecord& record) const
{
    // Without a key there is nothing to measure against, so the record counts as inside.
    if (!FRangeActive || FKey.empty())
        return true;
    // Both ends are inclusive, and an end without values is open. Start and end follow the index
    // order, so in a descending index the start is the larger value.
    if (FRangeStartParts > 0 && CompareToKey(record, FRangeStart, FRangeStartParts) < 0)
        return false;
    if (FRangeEndParts > 0 && CompareToKey(record, FRangeEnd, FRangeEndParts) > 0)
        return false;
    return true;
}

void TClientDataSet::SetRange(const QStringList& startValues, const QStringList& endValues)
{
    CheckBrowseMode();
    // The bounds are kept as key images, so PlaceInView and Visible can test later edits against
    // them too.
    FRangeStart = BuildKey(startValues);
    FRangeEnd = BuildKey(endValues);
    FRangeStartParts = int(startValues.size());
    FRangeEndParts = int(endValues.size());
    FRangeActive = true;
    RebuildView();
    First();
}

void TClientDataSet::CancelRange()
{
    if (!FRangeActive)
        return;
    CheckBrowseMode();
    FRangeActive = false;
    RebuildView();
    if (Active())
        First();
}

void TClientDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                              const QString& descFields, const QString& caseInsFields)
{
    // An index of the same name is replaced.
    if (FIndexDefs->FindIndex(name))
        FIndexDefs->Delete(FIndexDefs->IndexOf(name));
    FIndexDefs->Add(name, fields, options);
    TIndexDef* def = FIndexDefs->FindIndex(name);
    def->SetDescFields(descFields);
    def->SetCaseInsFields(caseInsFields);
    // While the data set is closed the fields are not tested here; UpdateKey raises the error when
    // the index comes into use.
    if (Active()) {
        // Validate the fields now, so a bad index never stays defined.
        for (const QString& part : fields.split(u';', Qt::SkipEmptyParts))
            if (FStoreDefs->IndexOf(part.trimmed()) < 0) {
                FIndexDefs->Delete(FIndexDefs->IndexOf(name));
                DatabaseError(QStringLiteral("Field '%1' not found").arg(part.trimmed()), this);
            }
    }
}

void TClientDataSet::DeleteIndex(const QString& name)
{
    const int i = FIndexDefs->IndexOf(name);
    if (i < 0)
        DatabaseError(QStringLiteral("Index '%1' not found").arg(name), this);
    // The current index is switched off first, so UpdateKey does not look for a definition that is
    // gone.
    if (SameText(FIndexName, name))
        SetIndexName(QString());
    FIndexDefs->Delete(i);
}

void TClientDataSet::GetIndexNames(QStringList& names) const
{
    names.clear();
    for (int i = 0; i < FIndexDefs->Count(); ++i)
        names.append(FIndexDefs->Items(i)->Name());
}

void TClientDataSet::SetIndexName(const QString& name)
{
    if (!name.isEmpty() && !FIndexDefs->FindIndex(name))
        DatabaseError(QStringLiteral("Index '%1' not found").arg(name), this);
    if (Active())
        CheckBrowseMode();
    const QString oldName = FIndexName, oldFields = FIndexFieldNames;
    // An index name and a field list exclude each other, so setting one clears the other. While
    // closed, this is all that happens; InternalOpen builds the key.
    FIndexName = name;
    FIndexFieldNames.clear();
    if (!Active())
        return;
    try {
        UpdateKey();
    } catch (...) {
        // Puts the old pair back and builds its key again, so that FKey matches the order the view
        // still has.
        FIndexName = oldName;
        FIndexFieldNames = oldFields;
        UpdateKey();
        throw;
    }
    RebuildView();
    Resync({});
}

void TClientDataSet::SetIndexFieldNames(const QString& names)
{
    if (Active())
        CheckBrowseMode();
    const QString oldName = FIndexName, oldFields = FIndexFieldNames;
    FIndexFieldNames = names;
    FIndexName.clear();
    if (!Active())
        return;
    try {
        // As in SetIndexName, the view is rebuilt only after the key was built without an error.
        UpdateKey();
    } catch (...) {
        FIndexName = oldName;
        FIndexFieldNames = oldFields;
        UpdateKey();
        throw;
    }
    RebuildView();
    Resync({});
}

// ---------------------------------------------------------------------------
// Master/detail

void TClientDataSet::SetMasterSource(TDataSource* source)
{
    for (TDataSource* s = source; s; ) {
        // Follows the masters upwards and refuses a link that leads back here: if A is the master
        // of B, B cannot become the master of A. The walk ends at a data set of another class or
        // at one without a master.
        TDataSet* master = s->DataSet();
        if (master == this)
            DatabaseError(QStringLiteral("Circular datalinks are not allowed"), this);
        auto* cds = dynamic_cast<TClientDataSet*>(master);
        s = cds ? cds->MasterSource() : nullptr;
    }
    FMasterLink->SetDataSource(source);
}

void TClientDataSet::SetMasterFields(const QString& names)
{
    FMasterLink->SetFieldNames(names);
}

void TClientDataSet::MasterChanged()
{
    CheckBrowseMode();
    QStringList values;
    // The master's values serve as both ends of the range, which leaves the rows whose leading key
    // fields equal them. A null becomes an empty text, which BuildKey stores as null, so it
    // selects rows with a null there.
    for (TField* field : FMasterLink->Fields())
        values.append(field->IsNull() ? QString() : field->AsString());
    if (FKey.size() < std::size_t(values.size()))
        DatabaseError(QStringLiteral("The detail index has fewer fields than MasterFields"), this);
    FRangeStart = BuildKey(values);
    FRangeEnd = FRangeStart;
    FRangeStartParts = FRangeEndParts = int(values.size());
    FRangeActive = true;
    RebuildView();
    First();
}

void TClientDataSet::MasterDisabled()
{
    CancelRange();
}

// ---------------------------------------------------------------------------
// Searching

bool TClientDataSet::MatchesKey(TField* field, const Variant& value, TLocateOptions options) const
{
    // A null key matches null fields and nothing else.
    if (value.IsNull() || value.IsEmpty())
        return field->IsNull();
    if (field->IsNull())
        return false;
    if (IsStringFieldType(field->DataType())) {
        const QString text = field->AsString();
        const QString key = VarToStr(value);
        const bool ci = options.Contains(TLocateOption::loCaseInsensitive);
        // The field's text has to begin with the key: Ber finds Berlin.
        if (options.Contains(TLocateOption::loPartialKey))
            return ci ? AnsiStartsText(key, text) : text.startsWith(key);
        return ci ? AnsiSameText(text, key) : text == key;
    }
    try {
        return VarCompareValue(field->AsVariant(), value) == TVariantRelationship::vrEqual;
    } catch (const Exception&) {
        return false; // a key that does not convert matches nothing
    }
}

// Returns the view position of the first match or -1, without moving the cursor. It tries a binary
// search if the index fits and otherwise scans the view. On success FScratch holds the found
// record, which Lookup depends on.
int TClientDataSet::LocateRecord(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckActive();
    QList<TField*> fields;
    GetFieldList(fields, keyFields);
    if (fields.isEmpty())
        return -1;
    QList<Variant> keys;
    if (fields.size() == 1 && !keyValues.IsArray()) {
        keys.append(keyValues);
    } else {
        // Several fields need an array with at least as many values. Its low bound need not be 0.
        if (!keyValues.IsArray() || keyValues.HighBound() - keyValues.LowBound() + 1 < fields.size())
            DatabaseError(QStringLiteral("Too few key values for %1").arg(keyFields), this);
        for (int i = 0; i < fields.size(); ++i)
            keys.append(keyValues[keyValues.LowBound() + i]);
    }
    // The assignment may move the storage, so the entry under the old address is erased first and
    // a new one is registered afterwards.
    FBufferBlobs.erase(FScratch.data());
    FScratch.assign(std::size_t(FRecBufSize), 0);
    TRecordBuffer scratch = FScratch.data();
    FBufferBlobs[scratch].resize(std::size_t(FStoreDefs->Count()));
    // Keys on the leading fields of the current index, of kinds whose text
    // converts exactly, are found by a binary search.
    bool indexed = !HasFilter() && !options.Contains(TLocateOption::loPartialKey) && fields.size() <= int(FKey.size());
    for (int k = 0; indexed && k < fields.size(); ++k) {
        const TKeyPart& part = FKey[std::size_t(k)];
        const TFieldType type = fields[k]->DataType();
        // The fields have to be the leading index parts in the same order, with values that are
        // not null and the same case rule, because the view is sorted by that rule. Otherwise the
        // scan below does the work.
        indexed = fields[k]->FieldNo() - 1 == part.defIndex && !keys[k].IsNull() && !keys[k].IsEmpty()
            && part.caseInsensitive == options.Contains(TLocateOption::loCaseInsensitive)
            && (type == TFieldType::ftString || type == TFieldType::ftWideString || type == TFieldType::ftInteger
                || type == TFieldType::ftSmallint || type == TFieldType::ftLargeint || type == TFieldType::ftAutoInc
                || type == TFieldType::ftWord);
    }
    if (indexed) {
        QStringList texts;
        for (const Variant& k : keys)
            texts.append(VarToStr(k));
        QByteArray key;
        try {
            key = BuildKey(texts);
        } catch (const EConvertError&) {
            return -1; // no record holds a value of that text
        } catch (const EDatabaseError&) {
            return -1;
        }
        const int parts = int(texts.size());
        auto it = std::lower_bound(FView.begin(), FView.end(), key, [&](const TRecord* r, const QByteArray& k) {
            return CompareToKey(*r, k, parts) < 0;
        });
        // A miss is final here: in a sorted view the record could not stand elsewhere.
        if (it == FView.end() || CompareToKey(**it, key, parts) != 0)
            return -1;
        FillBuffer(scratch, **it);
        // The key text stands for the value only when it reads back the same.
        TRecordBuffer savedBuffer = FFilterBuffer;
        FFilterBuffer = scratch;
        const TDataSetState oldState = SetTempState(TDataSetState::dsFilter);
        bool all = true;
        for (int k = 0; k < fields.size() && all; ++k)
            all = MatchesKey(fields[k], keys[k], options);
        RestoreState(oldState);
        FFilterBuffer = savedBuffer;
        // If the found record does not match after all, the search goes on with the full scan.
        if (all)
            return int(it - FView.begin());
    }
    TRecordBuffer saved = FFilterBuffer;
    FFilterBuffer = scratch;
    const TDataSetState old = SetTempState(TDataSetState::dsFilter);
    int found = -1;
    try {
        for (int i = 0; i < int(FView.size()) && found < 0; ++i) {
            FillBuffer(scratch, *FView[std::size_t(i)]);
            // State and buffer are already set for filtering, so the filter is called directly and
            // not through FilterAccepts.
            if (HasFilter() && !RecordFilterAccepts())
                continue;
            bool all = true;
            for (int k = 0; k < fields.size() && all; ++k)
                all = MatchesKey(fields[k], keys[k], options);
            if (all)
                found = i;
        }
    } catch (...) {
        RestoreState(old);
        FFilterBuffer = saved;
        throw;
    }
    RestoreState(old);
    FFilterBuffer = saved;
    return found;
}

bool TClientDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const int pos = LocateRecord(keyFields, keyValues, options);
    if (pos < 0)
        return false;
    // Scroll events come after the search, so a failed Locate causes neither event nor movement.
    DoBeforeScroll();
    FCursor = pos;
    Resync(TResyncMode{TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
    DoAfterScroll();
    return true;
}

Variant TClientDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    // Reads the result from the scratch buffer that LocateRecord filled, so the cursor and the
    // active record stay as they are.
    const int pos = LocateRecord(keyFields, keyValues, {});
    if (pos < 0)
        return Variant::Null();
    TRecordBuffer scratch = FScratch.data();
    // LocateRecord copies stored fields alone, so calculated ones are worked out before they are
    // read.
    if (CalcFieldsSize() > 0)
        GetCalcFields(scratch);
    TRecordBuffer saved = FFilterBuffer;
    FFilterBuffer = scratch;
    const TDataSetState old = SetTempState(TDataSetState::dsFilter);
    Variant result;
    try {
        result = FieldValues(resultFields);
    } catch (...) {
        RestoreState(old);
        FFilterBuffer = saved;
        throw;
    }
    RestoreState(old);
    FFilterBuffer = saved;
    return result;
}

Variant TClientDataSet::GetStateFieldValue(TDataSetState state, TField* field)
{
    if (state != TDataSetState::dsOldValue)
        return TDataSet::GetStateFieldValue(state, field);
    // The old value is the one the record had before its first logged change.
    TRecordBuffer active = TDataSet::GetActiveRecordBuffer();
    std::vector<uint8_t> old(static_cast<std::size_t>(FRecBufSize), 0);
    FBufferBlobs[old.data()].resize(std::size_t(FStoreDefs->Count()));
    // During an insert the buffer stays zeroed, so the old values read as null.
    if (TRecord* record = active ? RecordOf(active) : nullptr; record && State() != TDataSetState::dsInsert) {
        FillBuffer(old.data(), *record);
        // The log is in time order, so the first Modify entry holds the oldest content: for a
        // value changed from 1 to 2 to 3 it is 1. Without an entry the stored record serves, which
        // an edit not yet posted has not touched.
        for (const TLogEntry& entry : FLog)
            if (entry.recordId == record->Id && entry.kind == TLogEntry::Kind::Modify) {
                std::memcpy(old.data(), entry.data.constData(), std::size_t(FRecordSize));
                FBufferBlobs[old.data()] = entry.blobs;
                break;
            }
    }
    // GetActiveRecordBuffer returns this in dsOldValue. It is reset below before the local buffer
    // goes away.
    FStateBuffer = old.data();
    Variant result;
    try {
        result = TDataSet::GetStateFieldValue(state, field);
    } catch (...) {
        FStateBuffer = nullptr;
        FBufferBlobs.erase(old.data());
        throw;
    }
    FStateBuffer = nullptr;
    FBufferBlobs.erase(old.data());
    return result;
}

// ---------------------------------------------------------------------------
// Providers

TDataSetProvider* TClientDataSet::ResolveProvider() const
{
    // A provider set directly wins over a name. With neither the result is null and the caller
    // decides, but a name that cannot be found among the owner's components is an error.
    if (FProvider)
        return FProvider;
    if (FProviderName.isEmpty())
        return nullptr;
    TComponent* found = Owner() ? Owner()->FindComponent(FProviderName) : nullptr;
    auto* provider = dynamic_cast<TDataSetProvider*>(found);
    if (!provider)
        DatabaseError(QStringLiteral("Provider '%1' not found").arg(FProviderName), this);
    return provider;
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckBrowseMode();
    TDataSetProvider* provider = ResolveProvider();
    if (!provider)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    return provider->ApplyUpdates(*this, maxErrors);
}

QList<Variant> TClientDataSet::RowValues(const QByteArray& data, const std::vector<QByteArray>& blobs, const QList<int>& defs)
{
    // Lays a record image into the scratch buffer and lets the fields convert it. This overwrites
    // FScratch, so it must not run between LocateRecord and the reading of its result. defs count
    // from 0, and a column without a field gives Null.
    FScratch.assign(std::size_t(FRecBufSize), 0);
    TRecordBuffer scratch = FScratch.data();
    std::memcpy(scratch, data.constData(), std::size_t(std::min<qsizetype>(data.size(), FRecordSize)));
    BufferBlobs(scratch) = blobs;
    TRecordBuffer saved = FFilterBuffer;
    FFilterBuffer = scratch;
    const TDataSetState old = SetTempState(TDataSetState::dsFilter);
    QList<Variant> values;
    try {
        for (int def : defs) {
            TField* field = Fields().FieldByNumber(def + 1);
            values.append(field ? field->AsVariant() : Variant::Null());
        }
    } catch (...) {
        RestoreState(old);
        FFilterBuffer = saved;
        throw;
    }
    RestoreState(old);
    FFilterBuffer = saved;
    FBufferBlobs.erase(scratch);
    return values;
}

void TClientDataSet::CommitRecord(int id)
{
    // Makes one record's changes final: without its log entries they can no longer be undone. A
    // flagged record is then freed, and another one counts as unmodified.
    FLog.erase(std::remove_if(FLog.begin(), FLog.end(), [id](const TLogEntry& e) { return e.recordId == id; }),
               FLog.end());
    auto it = FById.find(id);
    if (it == FById.end())
        return;
    TRecord* record = it->second;
    if (record->Deleted) {
        FById.erase(it);
        FRecords.erase(std::find_if(FRecords.begin(), FRecords.end(),
                                    [record](const auto& r) { return r.get() == record; }));
    } else {
        record->Status = TUpdateStatus::usUnmodified;
    }
}

// ---------------------------------------------------------------------------
// Nested data sets

TClientDataSet* TClientDataSet::ParentClientDataSet() const
{
    TDataSetField* field = DataSetField();
    return field ? dynamic_cast<TClientDataSet*>(field->DataSet()) : nullptr;
}

const TFieldDef& TClientDataSet::NestedStoreDef() const
{
    TClientDataSet* parent = ParentClientDataSet();
    // Can be called for a nested data set only, as DataSetField is used untested. Callers that
    // ignore the result use the call as a check: it throws unless the parent is open and the
    // column is of type ftDataSet.
    const int def = DataSetField()->FieldNo() - 1;
    if (!parent || !parent->Active() || def < 0 || def >= parent->FStoreDefs->Count()
        || parent->FStoreDefs->Items(def)->DataType() != TFieldType::ftDataSet)
        DatabaseError(QStringLiteral("Cannot open the nested dataset of field '%1': its parent dataset is not open")
                          .arg(DataSetField()->DisplayName()), this);
    return *parent->FStoreDefs->Items(def);
}

void TClientDataSet::OpenNested()
{
    const TFieldDef& def = NestedStoreDef();
    if (!def.HasChildDefs())
        DatabaseError(QStringLiteral("Field '%1' defines no nested fields").arg(def.Name()), this);
    CreateStore(const_cast<TFieldDef&>(def).ChildDefs());
    // CreateStore marks the store as unsaved, though nothing has been edited yet.
    FUnsaved = false;
    // Changes are written into the parent's field, so they are not logged a second time here.
    FLogChanges = false;
    LoadNestedRows();
}

void TClientDataSet::LoadNestedRows()
{
    TClientDataSet* parent = ParentClientDataSet();
    NestedStoreDef();
    QByteArray bytes;
    // An empty parent has no record to read from, unless one is being inserted; the nested store
    // then stays empty.
    if (!parent->IsEmpty() || parent->State() == TDataSetState::dsInsert)
        parent->GetBlobData(DataSetField(), bytes);
    TPacket packet;
    if (!bytes.isEmpty()) {
        ReadBinaryPacket(bytes, QStringLiteral("Field '%1'").arg(DataSetField()->DisplayName()), packet);
        // The rows are raw images that will be read with this store's offsets. If count, name,
        // type or size differed, values would be taken from the wrong bytes.
        bool same = packet.defs->Count() == FStoreDefs->Count();
        for (int i = 0; same && i < FStoreDefs->Count(); ++i)
            same = packet.defs->Items(i)->Name() == FStoreDefs->Items(i)->Name()
                && packet.defs->Items(i)->DataType() == FStoreDefs->Items(i)->DataType()
                && packet.defs->Items(i)->Size() == FStoreDefs->Items(i)->Size();
        if (!same)
            DatabaseError(QStringLiteral("The rows of field '%1' do not match its nested fields")
                              .arg(DataSetField()->DisplayName()), this);
    }
    // Replaces the old records, so the lists that point to them are cleared as well. The view
    // stays empty until the caller rebuilds it.
    FRecords = std::move(packet.records);
    FById.clear();
    FView.clear();
    FLog.clear();
    FNextId = 1;
    for (const auto& r : FRecords) {
        FById[r->Id] = r.get();
        // Ids from the packet are kept and new ones start above the highest: 1, 2 and 5 give 6.
        FNextId = std::max(FNextId, r->Id + 1);
    }
}

void TClientDataSet::CheckParentTakesChanges() const
{
    TClientDataSet* parent = ParentClientDataSet();
    NestedStoreDef();
    const TDataSetState state = parent->State();
    // A parent being edited or inserted takes the change directly. In browse mode it needs a
    // current record and has to be modifiable, because StoreInParent then edits and posts it.
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        return;
    if (state != TDataSetState::dsBrowse || parent->IsEmpty())
        DatabaseError(QStringLiteral("The parent of field '%1' has no current record to hold the change")
                          .arg(DataSetField()->DisplayName()), this);
    if (!parent->CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"), parent);
}

QByteArray TClientDataSet::NestedPacket() const
{
    bool any = false;
    for (const auto& r : FRecords)
        any = any || !r->Deleted;
    // No rows give no bytes, which the parent's field stores as null.
    if (!any)
        return QByteArray();
    TClientDataSet live;
    TPacket packet;
    packet.defs = std::make_unique<TFieldDefs>(nullptr);
    packet.defs->Assign(*FStoreDefs);
    // Every live row in store order (not the view: a range or a filter must
    // not drop rows).
    for (const auto& r : FRecords) {
        if (r->Deleted)
            continue;
        auto copy = std::make_unique<TRecord>();
        // The copies are numbered from 1 without gaps, whatever ids the originals have.
        copy->Id = int(packet.records.size()) + 1;
        copy->Data = r->Data;
        copy->Blobs = r->Blobs;
        packet.records.push_back(std::move(copy));
    }
    // A temporary data set takes over the copies and writes them in the binary form that
    // LoadNestedRows reads.
    live.InstallPacket(packet);
    return live.WriteBinaryPacket();
}

void TClientDataSet::StoreInParent()
{
    TClientDataSet* parent = ParentClientDataSet();
    const QByteArray bytes = NestedPacket();
    // Editing and posting the parent can send deParentScroll back here. The flag makes DataEvent
    // ignore it, since reloading would replace the rows in the middle of this change.
    FStoringInParent = true;
    try {
        const bool browse = parent->State() == TDataSetState::dsBrowse;
        // A parent in browse mode is edited and posted within this call. One that is already being
        // edited just receives the bytes and keeps them with its own pending edit.
        if (browse)
            parent->Edit();
        parent->SetBlobData(DataSetField(), bytes);
        if (browse)
            parent->Post();
    } catch (...) {
        FStoringInParent = false;
        // The parent kept its rows: show them again.
        try {
            LoadNestedRows();
            RebuildView();
            FCursor = FView.empty() ? -1 : 0;
        } catch (...) {
        }
        // The caller gets the first error; a failure of the reload above is dropped so that it
        // cannot take its place.
        throw;
    }
    FStoringInParent = false;
}

void TClientDataSet::DataEvent(TDataEvent event, intptr_t info)
{
    if (event == TDataEvent::deParentScroll && DataSetField() && ParentClientDataSet()) {
        // A closed data set has nothing to reload.
        if (FStoringInParent || !Active())
            return;
        // A pending edit belongs to the rows about to be replaced, so it is dropped.
        if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
            Cancel();
        // The rows are read from the field of the parent's current record, and the view and cursor
        // start afresh.
        LoadNestedRows();
        RebuildView();
        FCursor = -1;
        First();
        return;
    }
    TDataSet::DataEvent(event, info);
}
