/*
 * Keeps rows of data in memory as a tree of nodes: a store has a header branch for the columns and
 * a records branch for the rows, and each row's fields are its child nodes. Changes are tracked at
 * two levels, by a modified flag on the field and a state on the record, with one backup slot per
 * record. The key belongs to the records node, and the store only forwards to it. A record can own
 * further stores, so master and detail data nest. Notification switching is a counter on the
 * store, so disable and enable calls must come in pairs.
 */
#pragma once

#include "QelTree.h"
#include "ZoppoTypes.h"

#include "Exceptions.h"
#include "FormatSettings.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TFields;
class TQelDBConnection;
class TQelDBQuery;
class TZStore;
class TZRecords;
class TZRecord;
class TZField;
class TZHeader;
class TZHeaderField;
class TZKey;

// An average over no records.

enum class TZRecordState : quint8 { rsNew, rsClean, rsDirty, rsDeleted };

using TZFieldChangeEvent = std::function<void(TZField* AField, Variant AOldValue, Variant ANewValue)>;
using TZSetTransientPropertyEvent = std::function<void(const QString& ASubjectType, const QString& ASubjectName,
                                                       const QString& APropertyName, const Variant& AValue)>;
using TZRecordPredicate = std::function<bool(TZRecord* ARecord)>;
using TZRecordProc = std::function<void(TZRecord* ARecord)>;
using TZRecordCompareFunc = std::function<int(TZRecord* ALeft, TZRecord* ARight)>;
using TZFieldFilterFunc = std::function<bool(TZField* AField)>;
using TZFieldEnumFunc = std::function<bool(TZField* AField)>;

// The column name is the node's own name, so there is no second copy to keep in step when the node
// is renamed.
class TZHeaderField : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    QString FieldName() const { return Name(); }
};

// The columns of a store: one header field per column, in column order,
// each with the data type of that column.
class TZHeader : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    TZHeaderField* AddField(const QString& AFieldName);
    // Replaces the record's fields by one linked field per header field.
    void Apply(TZRecord* ARecord);
    TZHeaderField* FindField(const QString& AFieldName);
    TZHeaderField* FieldByName(const QString& AFieldName);
    TZHeaderField* GetField(int I) const;
    // Counts child nodes without looking at their class, so whatever is added under the header
    // counts as a column.
    int FieldCount() const { return ChildCount(); }
    void GetFieldNames(QStringList& AList) const;
};

// Refers to a column by name alone and holds no pointer to the header field, so a key can outlive
// or precede the column it names.
class TZKeyField : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    QString FieldName() const { return Name(); }
    TZKey* Key() const;
};

// An ordered list of column names kept as child nodes. The order of the children is the order in
// which GetField indexes them.
class TZKey : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    int FieldCount() const { return ChildCount(); }
    TZKeyField* GetField(int I) const;
    QStringList GetFieldNames() const;
    void SetFieldNames(const QStringList& AFieldNames);
};

// One value of one record. The overrides of the node's value methods are where a plain tree value
// gains the modified flag and the link to its column.
class TZField : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    QString GetName() const override;
    TQelDataType* GetDataType() override;
    // Overriding this overload hides the other SetValue overloads of TQelNode, which is why the
    // using-declaration below brings them back into scope.
    void SetValue(const Variant& AValue) override;
    using TQelNode::SetValue;
    void SetToNull(bool AForceChangeNotification = false) override;
    // The new value and the accept flag come by reference, so an implementation can replace the
    // value or refuse the change. ValueChanged gets both values as constants and can only react.
    void ValueChanging(const Variant& AOldValue, Variant& ANewValue, bool& AAccept) override;
    void ValueChanged(const Variant& AOldValue, const Variant& ANewValue) override;
    void Assign(TQelTree* ASource, const TAssignNodeProc& AProc = {}) override;

    virtual QString GetFieldName() const;
    virtual int GetDecimalPrecision() { return 2; }
    virtual QString GetAsJSONValue(bool AForDisplay, bool AQuote, bool AEmptyNulls);
    virtual QString GetAsXMLValue(bool AForDisplay, bool AEmptyNulls);

    // Not virtual itself: it goes through GetFieldName, so a subclass changes the name in one
    // place and both calls agree.
    QString FieldName() const { return GetFieldName(); }
    TZHeaderField* HeaderField() const { return FHeaderField; }
    // Stores the pointer and nothing else. The header field is not owned here, so it must outlive
    // this field or be replaced before it goes away.
    void SetHeaderField(TZHeaderField* AValue) { FHeaderField = AValue; }
    bool IsModified() const { return FIsModified; }
    // Clears the flag of this field only. The state of the parent record stays as it was and has
    // to be set separately.
    void MarkAsUnmodified() { FIsModified = false; }
    TZRecord* ParentRecord() const;
    bool IsCompositeField() const;
    bool IsAutoAddField() const;
    bool IsPartOfCompositeField() const;
    void SetTransientProperty(const QString& APropertyName, const Variant& AValue);
    QString GetAsJSON(bool AForDisplay);
    QString GetAsXML(bool AForDisplay);

private:
    // Lets the record reach RestoreValue, whose qualified call goes straight to the base SetValue
    // and so skips the override in this class.
    friend class TZRecord;
    // Takes back a value without marking the field or its record.
    void RestoreValue(const Variant& AValue) { TQelNode::SetValue(AValue); }
    // Null until SetHeaderField is called, so code that reads the column through it must allow for
    // a field without one.
    TZHeaderField* FHeaderField = nullptr;
    bool FIsModified = false;
};

class TZRecord : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    // Constructor and destructor are defined out of line because FDetailStores holds unique_ptr to
    // TZStore, and deleting a store needs its full definition, which comes only at the end of this
    // header.
    TZRecord();
    ~TZRecord() override;
    const TClassInfo& GetChildClass(const QString& AName) override;

    virtual void AfterReadFromNode() {}
    // Maps a field name to the name used in the data set. The default is the identity, so only
    // records whose names differ need to override it.
    virtual QString GetDataSetFieldName(const QString& AFieldName) { return AFieldName; }
    virtual QString GetXMLTagName() { return Name(); }
    // By default leaves ANewValue and ADoIt untouched, so the change goes on as requested. An
    // override can alter either through the reference.
    virtual void FieldChanging(TZField* AField, const Variant& AOldValue, Variant& ANewValue, bool& ADoIt) {}
    virtual void FieldChanged(TZField* AField, const Variant& AOldValue, const Variant& ANewValue);
    virtual void ExpandExpression(QString& AExpression);

    TZRecordState State() const { return FState; }
    bool IsNew() const { return FState == TZRecordState::rsNew; }
    bool IsDeleted() const { return FState == TZRecordState::rsDeleted; }
    TZRecords* Records() const;
    TZStore* Store() const;
    TZKey* Key() const;
    // Detail stores are not included: they live in FDetailStores, outside the child nodes, and
    // have their own count.
    int FieldCount() const { return ChildCount(); }
    TZField* GetField(int I) const;
    int DetailStoreCount() const { return int(FDetailStores.size()); }
    TZStore* GetDetailsStore(int I) const;
    TZField* FindField(const QString& AFieldName) const;
    TZField* FieldByName(const QString& AFieldName) const;
    void EnumFields(const TZFieldEnumFunc& AProc);
    TZField* AddField(TZHeaderField* AHeaderField);
    bool MatchesValues(TQelNode* AValues) const;
    void ReadFromFields(TFields* AFields, bool AByIndex);
    void ReadFromNode(TQelNode* ANode);

    void SetState(TZRecordState AValue);
    // This and the two methods below go through SetState instead of writing FState, so the
    // handling of a state change stays in one place.
    void MarkAsNew() { SetState(TZRecordState::rsNew); }
    void MarkAsClean() { SetState(TZRecordState::rsClean); }
    void MarkAsDeleted() { SetState(TZRecordState::rsDeleted); }
    void MarkAsModified();
    // Only one earlier state is kept, so this is not an undo history. On a record just constructed
    // both states are rsNew, and the call asks for rsNew again.
    void RestorePreviousState() { SetState(FPreviousState); }
    bool ChangesPending() const;

    // There is a single FBackup slot, so backups do not nest; HasBackup tells whether it is
    // filled.
    void Backup();
    void Restore();
    bool HasBackup() const { return FBackup != nullptr; }
    TZStore* AddDetailStore(TZStore* AStore);
    Variant GetFieldValues(const QStringList& AFieldNames) const;
    QString GetFieldValuesAsString(const QStringList& AFieldNames, const QString& ASeparator) const;
    void SetTransientProperty(const QString& ASubjectType, const QString& ASubjectName, const QString& APropertyName,
                              const Variant& AValue);
    void HandleSetToNullInstructions();

    const TZFieldChangeEvent& OnFieldChange() const { return FOnFieldChange; }
    // Takes the handler by value and moves it in. An empty function removes the handler, and since
    // calling an empty std::function throws, it must be tested before use.
    void SetOnFieldChange(TZFieldChangeEvent AValue) { FOnFieldChange = std::move(AValue); }
    const TZSetTransientPropertyEvent& OnSetTransientProperty() const { return FOnSetTransientProperty; }
    void SetOnSetTransientProperty(TZSetTransientPropertyEvent AValue) { FOnSetTransientProperty = std::move(AValue); }

    QString GetAsJSON(bool AForDisplay, const TZFieldFilterFunc& AFieldFilterFunc = {});
    QString GetAsXML(bool AForDisplay);

private:
    std::unique_ptr<TQelNode> FBackup;
    TZRecordState FState = TZRecordState::rsNew;
    TZRecordState FPreviousState = TZRecordState::rsNew;
    // The record owns these stores and they are destroyed with it. Pointers obtained from
    // GetDetailsStore are borrowed and must not be deleted.
    std::vector<std::unique_ptr<TZStore>> FDetailStores;
    TZFieldChangeEvent FOnFieldChange;
    TZSetTransientPropertyEvent FOnSetTransientProperty;
};

class TZRecords : public TQelNode
{
    TAVORIN_CLASS_INFO
public:
    TZRecords();
    ~TZRecords() override;
    const TClassInfo& GetChildClass(const QString& AName) override;
    void Clear() override;

    TZStore* Store() const;
    // The returned key is still owned by FKey, so the pointer ends with this node or when the key
    // is replaced.
    TZKey* Key() const { return FKey.get(); }
    void SetKey(TZKey* AValue);
    // Counts records marked as deleted too, as they stay child nodes. With five records, one of
    // them marked deleted, this gives 5, while counting with EnumNonDeletedRecords gives 4.
    int RecordCount() const { return ChildCount(); }
    TZRecord* GetRecordByIndex(int I) const;
    TZRecord* Append();
    TZRecord* AppendAndInitialize();
    // Takes the record out of the tree, unlike MarkAsDeleted, which leaves it in place with the
    // rsDeleted state so that the deletion can still be found.
    void Remove(TZRecord* ARecord) { RemoveChild(ARecord); }
    TZRecord* FindRecord(TQelNode* AValues) const;
    TZRecord* GetRecord(TQelNode* AValues) const;
    void ForEach(const TZRecordProc& AProc);
    void MarkAsClean();

    static bool EnumAllRecords(TZRecord*) { return true; }
    // Lets new, clean and dirty records through; only rsDeleted is held back.
    static bool EnumNonDeletedRecords(TZRecord* ARecord) { return !ARecord->IsDeleted(); }
    int GetRecordCount(const TZRecordPredicate& APredicate) const;
    // Delivers AFor matching records (all when AFor is 0) starting after
    // the first AFrom matching records.
    void EnumRecords(int AFrom, int AFor, const TZRecordPredicate& APredicate, const TZRecordProc& AProc);
    virtual QString GetXMLTagName() { return Name(); }
    QString GetAsJSON(bool AForDisplay, int AFrom, int AFor, const TZFieldFilterFunc& AFieldFilterFunc = {});
    QString GetAsXML(bool AForDisplay, int AFrom, int AFor);
    void Sort(const TZRecordCompareFunc& ACompareFunc);

private:
    std::unique_ptr<TZKey> FKey;
};

// Records in memory under a header of typed columns and a key.
class TZStore : public TQelTree
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;

    TZHeader* Header();
    // Not const, and neither are the methods built on it, so even IsEmpty and RecordCount cannot
    // be called on a const store.
    TZRecords* Records();
    TZKey* Key() { return Records()->Key(); }
    void SetKey(TZKey* AValue) { Records()->SetKey(AValue); }
    int RecordCount() { return Records()->RecordCount(); }
    // A store whose records are all marked as deleted is not empty by this test. Count with
    // ExcludeDeleted asks the other question.
    bool IsEmpty() { return RecordCount() == 0; }

    // Calls nest: after two disables and one enable the counter is 1 and notifications stay off
    // until the second enable brings it to 0.
    void DisableChangeNotifications() { ++FChangeNotificationsDisabledCount; }
    void EnableChangeNotifications() { --FChangeNotificationsDisabledCount; }
    bool ChangeNotificationsEnabled() const { return FChangeNotificationsDisabledCount <= 0; }

    TZRecord* AppendRecord(TQelNode* AValues = nullptr);
    void RemoveRecord(TZRecord* ARecord) { Records()->Remove(ARecord); }
    void Load(TQelDBQuery* ADBQuery, bool AAppend = false, bool AFieldsByIndex = false,
              const TZRecordProc& AForEachRecord = {});
    void Load(TQelDBConnection* ADBConnection, const QString& ACommandText, bool AAppend = false,
              const TZRecordProc& AForEachRecord = {});
    TZRecord* FindRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                         const TNameTranslator& ATranslator = {}, int AValueIndex = -1);
    TZRecord* GetRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                        const TNameTranslator& ATranslator = {}, int AValueIndex = -1);
    bool ChangesPending();

    static bool All(TZRecord*) { return true; }
    // Has the signature of TZRecordPredicate, so it can be passed by name in the predicate list of
    // Iterate or Count.
    static bool ExcludeDeleted(TZRecord* ARecord) { return !ARecord->IsDeleted(); }
    void Iterate(const TZRecordProc& AProc, const QList<TZRecordPredicate>& APredicates = {});
    int Count(const QList<TZRecordPredicate>& APredicates = {});
    int Count(const QString& AFieldName, const Variant& AValue);
    Variant Sum(const QString& AFieldName);
    // EZeroDivide when no record takes part.
    Variant Avg(const QString& AFieldName);
    Variant Max(const QString& AFieldName);
    Variant Min(const QString& AFieldName);
    void Sort(const TZRecordCompareFunc& ACompareFunc) { Records()->Sort(ACompareFunc); }
    QString GetAsJSON(bool AForDisplay, int AFrom = 0, int AFor = 0, const TZFieldFilterFunc& AFieldFilterFunc = {})
    {
        return Records()->GetAsJSON(AForDisplay, AFrom, AFor, AFieldFilterFunc);
    }
    QString GetAsXML(bool AForDisplay, int AFrom = 0, int AFor = 0)
    {
        return Records()->GetAsXML(AForDisplay, AFrom, AFor);
    }

private:
    TZRecord* LookupRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                           const TNameTranslator& ATranslator, int AValueIndex, bool ARaise);
    // A counter and not a bool, so that an inner block which re-enables notifications does not
    // switch them on for an outer block still at work.
    int FChangeNotificationsDisabledCount = 0;
};
