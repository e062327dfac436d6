#pragma once

// Object data sets: data sets of the platform's data-access layer whose
// records are in-memory objects. A data set reaches its objects through an
// accessor chosen by the class of its subject; every field change goes
// straight into the object, post stores it, delete disposes it, and a revert
// buffer can undo a whole editing period.

#include "DataSet.h"
#include "DataSource.h"
#include "Params.h"
#include "Persistent.h"
#include "PersaObject.h"
#include "PersaUtils.h"
#include "Streams.h"
#include "StringList.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TPersaAttribute;
class TPersaAttributeMetadata;
class TPersaBlob;
class TPersaConnector;
class TPersaContentBuffer;
class TPersaCustomExposer;
class TPersaCodeClass;
class TPersaObjectNotifier;
class TPersaQuery;
class TPersaRecordBuffer;

enum class TPersaAccessMode { amObject, amContent };
TAVORIN_ENUM_NAMES(TPersaAccessMode, "amObject", "amContent");

enum class TPersaExposerFieldOption { foObjects, foThorough, foRecurseNesting };
TAVORIN_ENUM_NAMES(TPersaExposerFieldOption, "foObjects", "foThorough", "foRecurseNesting");
using TPersaExposerFieldOptions = TSet<TPersaExposerFieldOption>;

enum class TPersaExposerOption { eoAutoApply, eoAutoRemember, eoNotDisposeReferences, eoDeferInsert, eoSyncEdit };
TAVORIN_ENUM_NAMES(TPersaExposerOption, "eoAutoApply", "eoAutoRemember", "eoNotDisposeReferences",
                   "eoDeferInsert", "eoSyncEdit");
using TPersaExposerOptions = TSet<TPersaExposerOption>;

enum class TPersaChangeType { ctAppearance, ctData };
TAVORIN_ENUM_NAMES(TPersaChangeType, "ctAppearance", "ctData");

using TPersaChangeEvent = std::function<void(TObject* sender, TPersaChangeType changeType)>;
using TPersaCompareObjectsEvent = std::function<void(TObject* sender, TObject* object1, TObject* object2, int& compare)>;
using TPersaLimitObjectsEvent = std::function<void(TObject* sender, TObject* object, bool& accept)>;
using TPersaCreateObjectEvent = std::function<void(TObject* sender, TObject*& object)>;
using TPersaAfterCreateObjectEvent = std::function<void(TObject* sender, TObject* object)>;
using TPersaFieldEvent = std::function<void(TObject* sender, TField* field)>;
using TPersaFieldErrorEvent = std::function<void(TObject* sender, const Exception& e, TField* field,
                                                 const Variant& value, bool write, bool& handled)>;
using TPersaIncludeFieldEvent = std::function<void(TObject* sender, const QString& fieldName, bool& include)>;
using TPersaAddClassFieldDefEvent = std::function<void(const QString& fieldName, bool& breakProcess)>;
using TPersaFieldDefEvent = std::function<void(TObject* sender, TFieldDef* fieldDef)>;
using TPersaFieldTranslateEvent = std::function<void(TObject* sender, TField* field, Variant& value, bool write)>;
using TPersaBusyEvent = std::function<void(TObject* sender, int count)>;

// ---------------------------------------------------------------------------
// Accessors

class TPersaAccessor;

// An accessor class: its reflected class, the class of the subjects it
// serves (exactly: the registry walks the subject's ancestors) and its
// constructor.
struct TPersaAccessorClassRef
{
    const TClassInfo* (*ClassInfo)();
    const TClassInfo* (*SubjectClass)();
    TPersaAccessor* (*Create)(TObject* subject);
};
using TPersaAccessorClass = const TPersaAccessorClassRef*;

// Stands between an object data set and its subject: counts, fetches,
// finds, adds, inserts, removes and creates the subject's objects and keeps
// the view (the same objects sorted by OnCompare, thinned by OnLimit). The
// base class serves any subject as one object.
class TPersaAccessor : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaAccessor(TObject* subject = nullptr);
    ~TPersaAccessor() override;
    TPersaAccessor(const TPersaAccessor&) = delete;
    TPersaAccessor& operator=(const TPersaAccessor&) = delete;

    static TPersaAccessorClass Class();
    static const TClassInfo* SubjectClass();

    // Exception "Subject non assegnato" without one.
    TObject* Subject() const;
    TObject* SubjectIfAny() const { return FSubject; }
    bool HasSubject() const { return FSubject != nullptr; }

    TPersaAccessMode Mode() const { return GetMode(); }
    void SetMode(TPersaAccessMode value);
    const QString& ContainerName() const { return FContainerName; }
    void SetContainerName(const QString& value);
    // The explicit class, else the registered class of ObjectClassName
    // (EPersaError "Classe %s non registrata"), else the content class
    // (without subject or in amContent), else the subject's class.
    const TClassInfo* ObjectClass();
    void SetObjectClass(const TClassInfo* value);
    QString ObjectClassName();
    void SetObjectClassName(const QString& value);

    bool Limited() const { return FLimited; }
    void SetLimited(bool value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    const TPersaCompareObjectsEvent& OnCompare() const { return FOnCompare; }
    void SetOnCompare(TPersaCompareObjectsEvent value);
    const TPersaLimitObjectsEvent& OnLimit() const { return FOnLimit; }
    void SetOnLimit(TPersaLimitObjectsEvent value);
    const TPersaProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TPersaProgressEvent value);
    TPersaChangeEvent OnChange;

    // The view is in use: Limited, Sorted or an OnProgress handler.
    bool Altered() const { return FLimited || FSorted || static_cast<bool>(FOnProgress); }
    TPersaConnector* Connector() const { return GetConnector(); }
    bool InContent() const { return Mode() == TPersaAccessMode::amContent; }
    bool IsChanged() { return InternalGetIsChanged(); }
    int ObjectCount() { return GetObjectCount(); }
    int TotalCount() { return InternalGetObjectCount(); }

    int AddObject(TObject* object);
    int InsertObject(int index, TObject* object);
    int RemoveObject(TObject* object);
    // After an edit: the object's new place in the view (-1 when the view is
    // not in use, negative when the object was not in the view or the limit
    // now rejects it).
    int RepositionObject(TObject* object);
    void Clear();
    TObject* CreateObject();
    virtual int FindObject(const QString& keyFields, const Variant& keyValues, TPersaCompareOptions options);
    TObject* GetObjects(int index);
    TObject* Objects(int index) { return GetObjects(index); }
    int IndexOfObject(TObject* object);
    int IndexOfInstance(TObject* instance);
    void ApplyChanges() { InternalApplyChanges(); }
    void Refresh();
    void RefreshObjects() { InternalRefreshObjects(); }
    void RefreshView();
    void ReleaseObject(TObject* object) { InternalReleaseObject(object); }
    void Reset() { DestroyView(); }
    void ChangedAppearance();
    void ChangedClass();
    void ChangedData() { Changed(TPersaChangeType::ctData); }
    void DisableChanges() { ++FChangesDisabledCount; }
    void EnableChanges()
    {
        if (FChangesDisabledCount > 0)
            --FChangesDisabledCount;
    }
    bool ChangesDisabled() const { return FChangesDisabledCount > 0; }

protected:
    virtual void Changed(TPersaChangeType changeType);
    virtual void DestroyView();
    virtual TPersaConnector* GetConnector() const { return nullptr; }
    virtual TPersaAccessMode GetMode() const { return FMode; }
    virtual int GetObjectCount();
    // Built on first use.
    void GetView();
    bool HasView() const { return FViewBuilt; }
    virtual int InternalAddObject(TObject*) { return -1; }
    virtual void InternalAddToView(TObject* object) { FView.append(object); }
    virtual void InternalApplyChanges() {}
    virtual void InternalClear() {}
    virtual TObject* InternalCreateObject();
    virtual bool InternalGetIsChanged() { return false; }
    virtual const TClassInfo* InternalGetObjectClass() { return nullptr; }
    virtual QString InternalGetObjectClassName() { return QString(); }
    virtual int InternalGetObjectCount() { return 1; }
    virtual TObject* InternalGetObjects(int) { return FSubject; }
    virtual TObject* InternalGetViewObjects(int index);
    virtual int InternalIndexOfInstance(TObject* instance) { return InternalIndexOfObject(instance); }
    virtual int InternalIndexOfObject(TObject* object) { return object && object == FSubject ? 0 : -1; }
    virtual void InternalInsertInView(int index, TObject* object) { FView.insert(index, object); }
    virtual int InternalInsertObject(int, TObject*) { return -1; }
    virtual void InternalRefreshObjects() {}
    virtual void InternalReleaseObject(TObject*) {}
    virtual int InternalRemoveFromView(TObject* object);
    virtual int InternalRemoveObject(TObject*) { return -1; }
    virtual int InternalViewIndexOfInstance(TObject* instance) { return InternalViewIndexOfObject(instance); }
    virtual int InternalViewIndexOfObject(TObject* object) { return int(FView.indexOf(object)); }
    virtual int InternalViewCount() const { return int(FView.size()); }
    virtual void InternalClearView() { FView.clear(); }

    // The view steps of the protocol.
    int AddToView(TObject* object);
    int InsertInView(int index, TObject* object);
    int RemoveFromView(TObject* object);

private:
    TObject* FSubject = nullptr;
    TPersaAccessMode FMode = TPersaAccessMode::amObject;
    QString FContainerName;
    const TClassInfo* FObjectClass = nullptr;
    QString FObjectClassName;
    const TClassInfo* FCachedClass = nullptr;
    bool FLimited = false;
    bool FSorted = false;
    TPersaCompareObjectsEvent FOnCompare;
    TPersaLimitObjectsEvent FOnLimit;
    TPersaProgressEvent FOnProgress;
    int FChangesDisabledCount = 0;
    QList<TObject*> FView;
    bool FViewBuilt = false;
};

// Serves a query: its result objects in amContent.
class TPersaQueryAccessor : public TPersaAccessor
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaQueryAccessor(TObject* subject);
    // Gives back the references it holds on the objects it added.
    ~TPersaQueryAccessor() override;
    static TPersaAccessorClass Class();
    static const TClassInfo* SubjectClass();
    TPersaQuery* Query() const;

protected:
    TPersaConnector* GetConnector() const override;
    TPersaAccessMode GetMode() const override { return TPersaAccessMode::amContent; }
    int InternalAddObject(TObject* object) override;
    void InternalApplyChanges() override;
    bool InternalGetIsChanged() override;
    QString InternalGetObjectClassName() override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    void InternalRefreshObjects() override;
    void InternalReleaseObject(TObject* object) override;
    int InternalRemoveObject(TObject* object) override;

private:
    // The query's results do not hold the objects added to them: the
    // accessor holds one reference on each until it leaves the results.
    void Hold(TObject* object);
    void Unhold(TObject* object);
    QList<TPersaObject*> FHeld;
};

// The registry of accessor classes, process-wide, in registration order.
void PersaRegisterAccessorClass(TPersaAccessorClass accessorClass);
// The first registered class serving exactly `subjectClass` or, failing
// that, one of its ancestors, nearest first; nullptr when none.
TPersaAccessorClass PersaFindAccessorClass(const TClassInfo* subjectClass);
// EPersaError "Classe di accesso non trovata per la classe %s " when none.
TPersaAccessorClass PersaGetAccessorClass(const TObject* subject);
// The attribute metadata at a dotted path of `aClass` (the steps before the
// last dot are class-typed published properties); nullptr when a step is
// missing or the class is not a modelled persistent class.
TPersaAttributeMetadata* PersaFindAttributeMetadata(const TClassInfo* aClass, const QString& path);

// Busy hooks: a host may show a busy indicator while records are fetched.
void SetPersaBusyEvent(TPersaBusyEvent event);
int PersaBusyCount();
void PersaBeginBusy(TObject* sender);
void PersaEndBusy(TObject* sender);

// ---------------------------------------------------------------------------
// Blob stream

// Reads and writes the blob attribute of the current object of an object
// data set. On an object that is not persistent it reads and writes nothing.
// A memo field reads and writes the text of a memo attribute as UTF-16 code
// units, as every data set hands text to memo fields, whatever bytes the
// attribute keeps (UTF-8 outside Unicode mode); the other blob fields get
// the attribute's bytes as they are.
class TPersaBlobStream : public TStream
{
public:
    // Opening for writing needs an editable field of a data set in edit or
    // insert mode (EDatabaseError otherwise); bmWrite starts a fresh value.
    TPersaBlobStream(TField* field, TBlobStreamMode mode);
    // Marks the field modified and tells the data set; a failure there goes
    // to the process-wide error hook.
    ~TPersaBlobStream() override;

    TField* Field() const { return FField; }
    TPersaBlob* Attribute() const { return GetAttribute(); }
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t newSize) override;

protected:
    // `redirect` may replace the field's attribute by another one of the
    // same object before the stream first touches it.
    using TRedirect = std::function<TPersaBlob*(TPersaBlob* attribute)>;
    TPersaBlobStream(TField* field, TBlobStreamMode mode, const TRedirect& redirect);
    virtual TPersaBlob* GetAttribute() const { return FAttribute; }

private:
    // The attribute's text as the field's bytes, when the field is a memo over
    // a memo attribute; nullptr for the byte-for-byte blobs.
    QByteArray* TextBytes(TPersaBlob* attribute);
    void StoreTextBytes(TPersaBlob* attribute, const QByteArray& bytes);

    TField* FField;
    TPersaCustomExposer* FDataSet;
    TPersaBlob* FAttribute = nullptr;
    int FPosition = 0;
    bool FIsChanged = false;
    bool FTextRead = false;
    TPersaBlob* FTextAttribute = nullptr;
    QByteArray FText;
};

// ---------------------------------------------------------------------------
// Record buffers and the revert buffer

// One remembered field of an object.
class TPersaFieldBuffer
{
public:
    TField* Field = nullptr;
    TPersaAttribute* Attribute = nullptr;
    std::unique_ptr<TPersaAttribute> ClonedAttr;
    // Without attribute: the value before the change and whether the
    // property had one at all (Null when the path did not resolve).
    Variant PropertyValue;
};

// The remembered state of one object: its old field values, and its place
// and copy when it was deleted.
class TPersaRecordBuffer : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaRecordBuffer(TObject* object, TPersaContentBuffer* owner);
    ~TPersaRecordBuffer() override;
    TPersaRecordBuffer(const TPersaRecordBuffer&) = delete;
    TPersaRecordBuffer& operator=(const TPersaRecordBuffer&) = delete;

    TObject* Subject() const { return FSubject; }
    TPersaContentBuffer* Owner() const { return FOwner; }
    void SetOwner(TPersaContentBuffer* owner) { FOwner = owner; }
    TUpdateStatus UpdateStatus() const { return FUpdateStatus; }
    bool IsChanged() const { return FUpdateStatus != TUpdateStatus::usUnmodified; }
    int FieldBufferCount() const { return int(FFieldBuffers.size()); }
    TPersaFieldBuffer* GetFieldBuffer(int index) const;
    int DeletedObjectRecNo() const { return FDeletedRecNo; }
    TPersaObject* DeletedObjectInstance() const { return FDeletedInstance; }
    bool DeletedObjectWasDisposed() const { return FDeletedWasDisposed; }

    // Remembers the field's current value, once per field.
    void RegisterField(TField* field);
    void RegisterAsModified();
    void RegisterAsInserted();
    // Returns false when the buffer freed itself (an insert deleted within
    // the same period).
    bool RegisterAsDeleted(int recNo, bool autoApplyChanges, bool dispose);
    // Puts the remembered values back into the object. With
    // `restoreUnchanged`, an object that had no changes when its first field
    // was remembered counts as unchanged again.
    void UndoChanges(bool restoreUnchanged = false);

private:
    void DropDeletedInstance();

    TObject* FSubject;
    TPersaContentBuffer* FOwner;
    TUpdateStatus FUpdateStatus = TUpdateStatus::usUnmodified;
    std::vector<std::unique_ptr<TPersaFieldBuffer>> FFieldBuffers;
    int FDeletedRecNo = 0;
    TPersaObject* FDeletedInstance = nullptr;
    bool FDeletedWasDisposed = false;
    bool FSubjectWasUnchanged = false;
};

// The changes of one remembering period of a data set.
class TPersaContentBuffer : public TObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaContentBuffer(bool autoApplyChanges);
    ~TPersaContentBuffer() override;
    TPersaContentBuffer(const TPersaContentBuffer&) = delete;
    TPersaContentBuffer& operator=(const TPersaContentBuffer&) = delete;

    bool AutoApplyChanges() const { return FAutoApplyChanges; }
    int Count() const { return int(FRecordBuffers.size()); }
    TPersaRecordBuffer* Items(int index) const { return FRecordBuffers[index]; }

    void AddRecordBuffer(TPersaRecordBuffer* recordBuffer);
    void RegisterAsInserted(TObject* object);
    void RegisterAsModified(TObject* object, TDataSetState state);
    void RegisterAsDeleted(TObject* object, int recNo, bool dispose);
    // Takes the record buffer out of the list without freeing it.
    void ReleaseRecordBuffer(TPersaRecordBuffer* recordBuffer);
    void DisposeDeletedObjects();
    void RevertChanges(TPersaCustomExposer* exposer);

private:
    TPersaRecordBuffer* FindOrAdd(TObject* object);

    bool FAutoApplyChanges;
    QList<TPersaRecordBuffer*> FRecordBuffers;
};

// ---------------------------------------------------------------------------
// The object data set

// The bookmark of a record: the record number when it was taken and the
// object, by its handle (a freed object's handle names nothing).
#pragma pack(push, 1)
struct TPersaBookmark
{
    int32_t RecNo = 0;
    int64_t Instance = 0;
};
#pragma pack(pop)

class TPersaCustomExposer : public TDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCustomExposer(TComponent* owner = nullptr);
    ~TPersaCustomExposer() override;

    // ---- Settings ----
    TPersaExposerFieldOptions FieldOptions() const { return FFieldOptions; }
    void SetFieldOptions(TPersaExposerFieldOptions value);
    TPersaExposerOptions Options() const { return FOptions; }
    // EPersaError "Non è possibile effettuare questa operazione su un
    // Exposer cambiato" while a revert buffer or an insert exists.
    void SetOptions(TPersaExposerOptions value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool UseUnicode();
    void SetUseUnicode(bool value);
    bool Limited() const;
    void SetLimited(bool value);
    bool Sorted() const;
    void SetSorted(bool value);
    const TPersaCompareObjectsEvent& OnCompare() const;
    void SetOnCompare(TPersaCompareObjectsEvent value);
    const TPersaLimitObjectsEvent& OnLimit() const;
    void SetOnLimit(TPersaLimitObjectsEvent value);
    const TPersaProgressEvent& OnProgress() const;
    void SetOnProgress(TPersaProgressEvent value);
    void SetFiltered(bool value) override;

    TPersaCreateObjectEvent OnCreateObject;
    TPersaAfterCreateObjectEvent AfterCreateObject;
    TPersaFieldEvent BeforePostField, AfterPostField;
    TPersaFieldErrorEvent OnFieldError;
    TPersaIncludeFieldEvent OnIncludeField;
    TPersaAddClassFieldDefEvent OnAddClassFieldDef;
    TPersaFieldDefEvent OnInitFieldDef;
    TPersaFieldEvent OnInitField;
    TPersaFieldTranslateEvent OnTranslate;

    // ---- Model ----
    TPersaAccessor* Accessor();
    TObject* CurrentObject() const { return const_cast<TPersaCustomExposer*>(this)->GetCurrentObject(); }
    TObject* Subject() const { return const_cast<TPersaCustomExposer*>(this)->GetSubject(); }
    bool HasSubject() const { return Subject() != nullptr; }
    bool IsChanged();
    bool IsSubjectChanged();
    int ObjectCount();
    int TotalCount();
    bool IsDefaultFields() const;
    TObject* Objects(int index);
    const TClassInfo* ObjectClass();
    QString ObjectClassName();
    TPersaAccessMode Mode();
    // In design state, the class of ObjectClassName in the design-time source
    // project (PersaCodeDesignModel); nullptr outside design state, without
    // such a project, or when it has no class of that name.
    TPersaCodeClass* DesignClass();

    // ---- Content ----
    int AddObject(TObject* object);
    void InsertObject(TObject* object);
    int RemoveObject(TObject* object);
    void DeleteObject(int index);
    void Remove();
    void ReleaseObject(TObject* object);
    TObject* CreateObject();
    void Clear();
    void Remember();
    void Revert();
    void ApplyChanges();
    void PostChanges(bool forceStore);
    bool GotoObject(TObject* object);
    int IndexOfObject(TObject* object);
    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) override;
    Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields) override;
    bool BookmarkValid(const TBookmark& bookmark) const override;
    int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const override;
    void UpdateBookmark(TPersaBookmark& bookmark) const;
    void LoadFields();
    void AssignFieldValue(TField* field, const Variant& value);
    bool GetFieldData(TField* field, void* buffer) const override;
    bool GetFieldData(int fieldNo, void* buffer) const override;
    void SetFieldData(TField* field, const void* buffer) override;
    int GetFieldStrings(TField* field, TStrings& strings);
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
    void RefreshCurrentObject();
    void RefreshData();
    void RefreshDataView();
    void Reset();
    void DisableChanges();
    void EnableChanges();
    bool ChangesDisabled();
    void SetRecNo(int value) override;
    void DataEvent(TDataEvent event, intptr_t info) override;
    void SetActive(bool value) override;
    TDataSet* CreateNestedDataSet(TDataSetField* field) override;

    // Provider support.
    QString PSGetTableName() override { return ObjectClassName(); }
    QString PSGetAttributes() override { return QString(); }
    void PSReset() override { Reset(); }

    // The detail data sets that are object data sets (nested ones and
    // those linked through a data source of this one).
    QList<TPersaCustomExposer*> DetailExposers() const;
    // Used by the revert buffer and the blob stream.
    TPersaRecordBuffer* EditBuffer();
    void MarkFieldModified(TField* field);
    int InternalInsertObject(int recNo, TObject* object);
    int InternalRemoveObject(TObject* object);
    void ResyncBuffers() { Resync({}); }
    bool DeletingCurrentObject = false;

protected:
    // ---- Hooks of the engine ----
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    int GetRecordSize() const override { return FRecordSize; }
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    int GetNextRecords() override;
    void InitRecord(TRecordBuffer buffer) override;
    void ClearCalcFields(TRecordBuffer buffer) override;
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return FIsOpen; }
    void InternalInitFieldDefs() override;
    void InternalFirst() override { FRecNo = 0; }
    void InternalLast() override;
    void InternalHandleException() override {}
    void InternalInitRecord(TRecordBuffer) override {}
    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalInsert() override;
    void InternalPost() override;
    void InternalRefresh() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    void CreateFields() override;
    TFieldClass GetFieldClass(TFieldType type) const override;
    bool GetCanModify() const override;
    int GetRecNo() const override;
    int GetRecordCount() const override;
    TRecordBuffer GetActiveRecordBuffer() const override;
    void DoAfterDelete() override;
    void DoBeforeCancel() override;
    void DoBeforeInsert() override;
    void DoBeforeRefresh() override;

    // ---- Hooks of its own ----
    virtual TGetResult InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck);
    virtual TPersaAccessor* CreateAccessor();
    virtual void DoAfterPostField(TField* field);
    virtual void DoBeforePostField(TField* field);
    virtual void DoIncludeField(const QString& fieldName, bool& include);
    virtual TObject* GetCurrentObject();
    virtual TObject* GetSubject() = 0;
    virtual bool HandleFieldError(const Exception& e, TField* field, const Variant& value, bool write);
    virtual void InitField(TField* field);
    virtual void InitFieldDef(TFieldDef* fieldDef);
    virtual void InternalReleaseObject(TObject* object);
    virtual void InternalReset();
    virtual void LoadField(TField* field, TRecordBuffer buffer, TObject* object);
    virtual void ApplyFieldMetadata(TObject* object, TField* field);
    virtual Variant ReadPropertyValue(TField* field, TObject* object);
    virtual void SaveField(TField* field);
    virtual void UndoPendingChanges();
    virtual void UndoRecordBuffer();
    virtual void WritePropertyValue(TField* field, TObject* object, const Variant& value);
    virtual bool DoAddClassFieldDef(const QString& fieldName);
    virtual TObject* DoCreateObject();

    // ---- Field definitions and values ----
    void AddClassFieldDefs(const QString& prefix, const TClassInfo* aClass);
    TFieldDef* AddPropFieldDef(const QString& prefix, const TPropInfo* prop);
    TFieldDef* AddFieldDef(const QString& name, TFieldType dataType, int size, TFieldAttributes attributes);
    bool IncludeField(const QString& name, bool defaultValue);
    void InitFields();
    TPersaAttributeMetadata* FindAttributeMetadata(const QString& fieldName);
    void LoadFieldValue(TField* field, uint8_t* slot, TObject* object);
    void SaveFieldValue(TField* field, const uint8_t* slot, TObject* object);

    // ---- Records ----
    void LoadRecord(int recNo, TRecordBuffer buffer);
    void ObjectToRecord(TObject* object, TRecordBuffer buffer);
    void ClearRecord(TRecordBuffer buffer);
    uint8_t* FieldSlot(TField* field, TRecordBuffer buffer) const;
    bool HasSlot(const TField* field) const;
    TPersaBookmark BookmarkOf(TRecordBuffer buffer) const;
    void SetBookmarkOf(TRecordBuffer buffer, const TPersaBookmark& bookmark);
    int32_t RecInfoRecNo(TRecordBuffer buffer) const;
    void SetRecInfoRecNo(TRecordBuffer buffer, int32_t recNo);
    bool InFiltering() const { return FFilterBuffer != nullptr; }
    void FreeAccessor();
    // A nested data set takes the options of its parent.
    void TakeOptionsOf(const TPersaCustomExposer* parent)
    {
        FOptions = parent->FOptions;
        FFieldOptions = parent->FFieldOptions;
    }
    bool IsNestedDataSet() const { return DataSetField() != nullptr; }
    // The remembered values of the record being edited; nullptr without.
    TPersaRecordBuffer* PendingRecordBuffer() const { return FRecordBuffer.get(); }

    int FRecNo = 0;
    std::unique_ptr<TPersaAccessor> FAccessor;
    TPersaAccessMode FMode = TPersaAccessMode::amObject;
    QString FContainerName;
    const TClassInfo* FObjectClass = nullptr;
    QString FObjectClassName;

private:
    friend class TPersaContentBuffer;
    friend class TPersaBlobStream;

    void CalcBufferLayout();
    void AccessorChanged(TPersaChangeType changeType);
    void PostField(TField* field);
    void RecordToObject(TObject* object, TRecordBuffer buffer, bool changedOnly);
    // The length of the object's text when the text field can show it only
    // cut to its size (a change made there would lose the rest), else 0.
    int CutTextLength(TField* field, TObject* object);
    void StoreObject(TObject* object, bool force);
    void DisposeObject(TObject* object);
    bool CanDisposeContent();
    TObject* CreateNewObject(TRecordBuffer buffer, bool append);
    void AddNewObject(TRecordBuffer buffer, TObject* object, bool append);
    void MoveToRecNo(int recNo);
    bool LocateObject(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
    void SyncObject(TPersaObject* object);
    bool IsRemembering() const { return FSaveRevertBuffer; }
    TPersaContentBuffer* ContentBuffer();
    void DropNewObject();
    TPersaBookmark ReadBookmark(const TBookmark& bookmark) const;
    TObject* BookmarkObject(const TPersaBookmark& bookmark) const;

    uint16_t FRecordSize = 0;
    int FRecInfoOfs = 0;
    int FBookmarkOfs = 0;
    int FRecBufSize = 0;
    QList<int> FSlotOffsets; // by field index; -1 for fields without slot
    bool FIsOpen = false;
    bool FLimited = false;
    bool FSorted = false;
    TPersaCompareObjectsEvent FOnCompare;
    TPersaLimitObjectsEvent FOnLimit;
    TPersaProgressEvent FOnProgress;
    TPersaExposerOptions FOptions;
    TPersaExposerFieldOptions FFieldOptions;
    bool FReadOnly = false;
    bool FUseUnicode = false;
    std::unique_ptr<TPersaContentBuffer> FContentBuffer;
    bool FContentChanged = false;
    bool FSaveRevertBuffer = false;
    std::unique_ptr<TPersaRecordBuffer> FRecordBuffer;
    // The object of the insert in progress, held by handle.
    int64_t FNewObject = 0;
    // The object being removed, by handle: bookmarks naming it are invalid.
    int64_t FRemovedObject = 0;
    bool FNewObjectMadeHere = false;
    TRecordBuffer FFilterBuffer = nullptr;
    bool FInSetFieldData = false;
    // Objects being read into a record buffer: reading some attributes
    // brings their stored copies up to date, and the change notices that
    // raises come back here while a ring operation is half done.
    int FReadingObject = 0;
    friend class TExposerNotifier;
    TPersaObjectNotifier* FNotifier = nullptr;
};

// ---------------------------------------------------------------------------
// Exposer and selector

class TPersaExposer;

// The link of a detail exposer to the data source of its master.
class TPersaExposerLink : public TDetailDataLink
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaExposerLink(TPersaExposer* detailExposer);

    TPersaExposer* DetailExposer() const { return FDetailExposer; }
    const QString& MasterProperty() const { return FMasterProperty; }
    void SetMasterProperty(const QString& value) { FMasterProperty = value; }
    // The master data set as an object data set; nullptr without one;
    // EPersaError "Master dataset non valido, classe %s. Classe %s
    // richiesta." for another kind of data set.
    TPersaCustomExposer* MasterExposer() const;
    // The master's current object, or the object at MasterProperty on it.
    TObject* Subject() const;
    TDataSet* GetDetailDataSet() const override;

    TNotifyEvent OnMasterChange;
    TNotifyEvent OnMasterDisable;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;

private:
    TPersaExposer* FDetailExposer;
    QString FMasterProperty;
};

// Shows one object, or the content of one of its containers, of a list or
// of a collection; may follow a master object data set.
class TPersaExposer : public TPersaCustomExposer
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaExposer(TComponent* owner = nullptr);
    ~TPersaExposer() override;

    void SetSubject(TObject* value) { DoSetSubject(value); }
    const QString& ContainerName() const { return FContainerName; }
    void SetContainerName(const QString& value);
    TPersaAccessMode Mode() const { return FMode; }
    void SetMode(TPersaAccessMode value);
    void SetObjectClassName(const QString& value);
    void SetObjectClass(const TClassInfo* value);
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* value);
    QString MasterProperty() const;
    void SetMasterProperty(const QString& value);
    TPersaExposerLink* MasterLink();
    void DataEvent(TDataEvent event, intptr_t info) override;
    void SetDataSetField(TDataSetField* field) override;

protected:
    TObject* GetSubject() override { return FSubject; }
    virtual void DoSetSubject(TObject* value);
    virtual void SubjectChanged();

private:
    void MasterChanged();
    void AttachToDataSetField(TDataSetField* field);

    TObject* FSubject = nullptr;
    std::unique_ptr<TPersaExposerLink> FMasterLink;
};

// Shows the result objects of a PQL command run through a connector's query.
class TPersaSelector : public TPersaCustomExposer
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaSelector(TComponent* owner = nullptr);
    ~TPersaSelector() override;

    TStringList* Command();
    void SetCommand(const QString& text);
    TPersaConnector* Connector() const { return FConnector; }
    void SetConnector(TPersaConnector* value);
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int value) { FMaxCount = value; }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool value) { FParamCheck = value; }
    TParams* Params();
    // Copies the values only.
    void SetParams(const TParams& value);
    bool AutoOpen() const { return FAutoOpen; }
    void SetAutoOpen(bool value) { FAutoOpen = value; }
    TPersaLoadMode RequestedLoadMode() const { return FRequestedLoadMode; }
    void SetRequestedLoadMode(TPersaLoadMode value) { FRequestedLoadMode = value; }
    void SetObjectClassName(const QString& value);
    TPersaQuery* Query();
    TPersaLoadMode ActualLoadMode();
    virtual void UpdateParams();
    void SetActive(bool value) override;
    void Loaded() override;
    TDataSet* CreateNestedDataSet(TDataSetField* field) override;

    void PSSetCommandText(const QString& commandText) override;
    TParams* PSGetParams() override { return Params(); }
    void PSSetParams(const TParams& params) override;
    void PSStartTransaction() override;
    void PSEndTransaction(bool commit) override;
    bool PSInTransaction() override;

protected:
    TObject* GetSubject() override;
    void InternalOpen() override;
    void InternalClose() override;
    void Notification(TComponent* component, TOperation operation) override;
    bool HasQuery() const { return FQuery != nullptr; }
    // Its own connector, else the default one.
    TPersaConnector* EffectiveConnector() const;

private:
    void CommandChanged();
    void DestroyQuery();

    std::unique_ptr<TStringList> FCommand;
    TPersaConnector* FConnector = nullptr;
    int FMaxCount = 0;
    bool FParamCheck = true;
    std::unique_ptr<TParams> FParams;
    bool FAutoOpen = false;
    TPersaLoadMode FRequestedLoadMode = TPersaLoadMode::lmKeysFirst;
    std::unique_ptr<TPersaQuery> FQuery;
    bool FPlainQuery = false;
};

void RegisterPersaPresentationClasses();
