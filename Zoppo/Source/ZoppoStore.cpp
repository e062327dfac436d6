/*
 * Keeps rows in memory as a tree: a store holds a header and a records node, and each record holds
 * fields laid out after the header and may own detail stores. Rows come in through Load from a
 * query or AppendRecord from a node; both call AppendAndInitialize, which must lay out the fields
 * before values are read into them. An edit travels upwards: the field marks its record as
 * modified and, while the store's change notifications are enabled, hands the change to the
 * record. Lookups, totals and the JSON and XML output then walk the records in order.
 */
#include "ZoppoStore.h"

#include "QelDB.h"
#include "QelLocalization.h"
#include "QelMacros.h"
#include "QelStrUtils.h"
#include "QelSuperObject.h"
#include "ZoppoConfig.h"

#include "DataSet.h"
#include "Fields.h"
#include "Format.h"

#include <algorithm>

TAVORIN_DEFINE_CLASS_INFO(TZHeaderField, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZHeader, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZKeyField, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZKey, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZField, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZRecord, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZRecords, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZStore, TQelTree)

namespace {

// Builds the exception and leaves the throw to the caller, so a FieldByName visibly ends in a
// throw after its search has failed.
EZError FieldNotFound(const QString& AFieldName)
{
    return EZError(Format(TranslateText(QStringLiteral("Field %s not found.")), {AFieldName}));
}

QString MultiFieldSeparator()
{
    return TZConfig::Instance()->MultiFieldSeparator();
}

// Pairs a disable with its enable, also when the work in between fails.
class TNotificationsOff
{
public:
    // A null store is accepted and makes both ends do nothing. Otherwise the store must outlive
    // this object, because the destructor calls it again.
    explicit TNotificationsOff(TZStore* AStore) : FStore(AStore)
    {
        if (FStore)
            FStore->DisableChangeNotifications();
    }
    ~TNotificationsOff()
    {
        if (FStore)
            FStore->EnableChangeNotifications();
    }
    // A copy would enable notifications a second time for a single disable, so copying is ruled
    // out.
    TNotificationsOff(const TNotificationsOff&) = delete;
    TNotificationsOff& operator=(const TNotificationsOff&) = delete;

private:
    TZStore* FStore;
};

// Switches macro expansion off for the calling thread and back on at the end of the scope, also
// when an exception leaves it. An instance must therefore be destroyed on the thread that made it.
class TMacrosOff
{
public:
    TMacrosOff() { TQelMacroExpansionEngine::DisableForCurrentThread(); }
    ~TMacrosOff() { TQelMacroExpansionEngine::EnableForCurrentThread(); }
    TMacrosOff(const TMacrosOff&) = delete;
    TMacrosOff& operator=(const TMacrosOff&) = delete;
};

// Decides which of the two additions AddValues uses. A type missing from the list, such as text or
// a floating-point value, counts as not integral.
bool IsIntegral(const Variant& AValue)
{
    switch (AValue.VType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// One null operand makes the result null. Two integral values are added in 64 bits, so 2000000000
// + 2000000000 gives 4000000000 and not a wrapped 32-bit number; as soon as one side is not
// integral, both are added as doubles, so 2 + 0.5 gives 2.5.
Variant AddValues(const Variant& A, const Variant& B)
{
    if (A.IsNull() || B.IsNull())
        return Variant::Null();
    if (IsIntegral(A) && IsIntegral(B))
        return Variant(qint64(A.ToInt64() + B.ToInt64()));
    return Variant(A.ToDouble() + B.ToDouble());
}

} // namespace

// ---------------------------------------------------------------------------

const TClassInfo& TZHeader::GetChildClass(const QString&)
{
    return TZHeaderField::ClassInfo();
}

TZHeaderField* TZHeader::AddField(const QString& AFieldName)
{
    return static_cast<TZHeaderField*>(AddChild(AFieldName));
}

// Drops the record's present fields with their values and makes one per header field, in header
// order. Reading by index relies on that order.
void TZHeader::Apply(TZRecord* ARecord)
{
    Assert(ARecord != nullptr, QStringLiteral("TZHeader.Apply: Assigned(ARecord)"));
    ARecord->ClearChildren();
    for (int i = 0; i < FieldCount(); ++i)
        ARecord->AddField(GetField(i));
}

// Compares names without regard to case and returns the first match, or null; FieldByName is the
// variant that raises instead.
TZHeaderField* TZHeader::FindField(const QString& AFieldName)
{
    for (int i = 0; i < FieldCount(); ++i)
        if (GetField(i)->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return GetField(i);
    return nullptr;
}

TZHeaderField* TZHeader::FieldByName(const QString& AFieldName)
{
    if (TZHeaderField* field = FindField(AFieldName))
        return field;
    throw FieldNotFound(AFieldName);
}

// The unchecked cast relies on GetChildClass naming TZHeaderField as the class of the header's
// children.
TZHeaderField* TZHeader::GetField(int I) const
{
    return static_cast<TZHeaderField*>(GetChild(I));
}

void TZHeader::GetFieldNames(QStringList& AList) const
{
    AList.clear();
    for (int i = 0; i < FieldCount(); ++i)
        AList.append(GetField(i)->FieldName());
}

// Gives null while the field does not sit under a key.
TZKey* TZKeyField::Key() const
{
    return dynamic_cast<TZKey*>(Parent());
}

const TClassInfo& TZKey::GetChildClass(const QString&)
{
    return TZKeyField::ClassInfo();
}

TZKeyField* TZKey::GetField(int I) const
{
    return static_cast<TZKeyField*>(GetChild(I));
}

QStringList TZKey::GetFieldNames() const
{
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i)
        names.append(GetField(i)->FieldName());
    return names;
}

// Replaces the whole key: the old key fields are destroyed, so pointers to them must not be kept.
// The order of the names becomes the key order. An empty list is refused, because a key without
// fields would match any record.
void TZKey::SetFieldNames(const QStringList& AFieldNames)
{
    Assert(!AFieldNames.isEmpty(), QStringLiteral("TZKey.SetFieldNames: Length(AFieldNames) > 0"));
    ClearChildren();
    for (const QString& name : AFieldNames)
        AddChild(name);
}

// ---------------------------------------------------------------------------

QString TZField::GetName() const
{
    // a field still being made has no header field yet
    return FHeaderField ? FHeaderField->Name() : TQelNode::GetName();
}

// Needs the header field, which AddField sets just after the node is made. Before that moment the
// name can be asked for but not the data type.
TQelDataType* TZField::GetDataType()
{
    Assert(FHeaderField != nullptr, QStringLiteral("TZField.GetDataType: Assigned(HeaderField)"));
    return FHeaderField->DataType();
}

QString TZField::GetFieldName() const
{
    Assert(FHeaderField != nullptr, QStringLiteral("TZField.FieldName: Assigned(HeaderField)"));
    return FHeaderField->Name();
}

TZRecord* TZField::ParentRecord() const
{
    return dynamic_cast<TZRecord*>(Parent());
}

// The comparison has to come before the base class stores the value, since afterwards Value()
// would no longer be the old one. Setting an equal value leaves the field and record flags alone
// but still reaches the base class.
void TZField::SetValue(const Variant& AValue)
{
    if (!QelSameValue(Value(), AValue)) {
        FIsModified = true;
        if (TZRecord* record = ParentRecord())
            record->MarkAsModified();
    }
    TQelNode::SetValue(AValue);
}

// A field that is already null is marked as modified only when the notification is forced; either
// way the call goes on to the base class.
void TZField::SetToNull(bool AForceChangeNotification)
{
    if (AForceChangeNotification || !IsNull()) {
        FIsModified = true;
        if (TZRecord* record = ParentRecord())
            record->MarkAsModified();
    }
    TQelNode::SetToNull(AForceChangeNotification);
}

// The base class goes first, then the record, which receives the new value and the accept flag by
// reference and so sees what the base class made of them. A field outside a record, or a record
// outside a store, reports nothing.
void TZField::ValueChanging(const Variant& AOldValue, Variant& ANewValue, bool& AAccept)
{
    TQelNode::ValueChanging(AOldValue, ANewValue, AAccept);
    TZRecord* record = ParentRecord();
    if (record && record->Store() && record->Store()->ChangeNotificationsEnabled())
        record->FieldChanging(this, AOldValue, ANewValue, AAccept);
}

void TZField::ValueChanged(const Variant& AOldValue, const Variant& ANewValue)
{
    TQelNode::ValueChanged(AOldValue, ANewValue);
    TZRecord* record = ParentRecord();
    if (record && record->Store() && record->Store()->ChangeNotificationsEnabled())
        record->FieldChanged(this, AOldValue, ANewValue);
}

// The header field is shared with the source and not copied, so it must outlive both fields. It is
// in place before the base class copies, so a name or type asked for during that copy already
// resolves through it.
void TZField::Assign(TQelTree* ASource, const TAssignNodeProc& AProc)
{
    if (auto* source = dynamic_cast<TZField*>(ASource))
        FHeaderField = source->FHeaderField;
    TQelNode::Assign(ASource, AProc);
}

bool TZField::IsCompositeField() const
{
    return FieldName().contains(MultiFieldSeparator());
}

bool TZField::IsAutoAddField() const
{
    return FieldName().contains(u'.');
}

// Looks for a sibling whose name joins several names with the separator and has this name among
// its parts. With "#" as the separator, a sibling "A#B" makes A and B parts of a composite, but
// not "A#B" itself. Unlike FindField, the comparison respects case.
bool TZField::IsPartOfCompositeField() const
{
    TZRecord* record = ParentRecord();
    if (!record)
        return false;
    const QString separator = MultiFieldSeparator();
    const QString name = FieldName();
    for (int i = 0; i < record->FieldCount(); ++i) {
        TZField* field = record->GetField(i);
        if (field->FieldName().contains(separator) && field->FieldName().split(separator).contains(name))
            return true;
    }
    return false;
}

// The change is filed under the subject type "Field" and the field's name; without a parent record
// the call has no effect.
void TZField::SetTransientProperty(const QString& APropertyName, const Variant& AValue)
{
    if (TZRecord* record = ParentRecord())
        record->SetTransientProperty(QStringLiteral("Field"), FieldName(), APropertyName, AValue);
}

QString TZField::GetAsJSONValue(bool AForDisplay, bool AQuote, bool AEmptyNulls)
{
    // A local copy, so setting the currency decimals to this field's precision does not carry over
    // to other fields.
    TFormatSettings settings = TZConfig::JSFormatSettings();
    settings.CurrencyDecimals = quint8(GetDecimalPrecision());
    return DataType()->NodeToJSONValue(AForDisplay, this, settings, AQuote, AEmptyNulls);
}

QString TZField::GetAsXMLValue(bool AForDisplay, bool AEmptyNulls)
{
    return DataType()->NodeToXMLValue(AForDisplay, this, TZConfig::Instance()->UserFormatSettings(), AEmptyNulls);
}

namespace {

// The line breaks of a JSON member text as "<br/>" for display: the value
// writer escapes them ("\r\n", "\n", "\r"), so the escapes are what is
// replaced; a CR LF pair gives one "<br/>", an escaped backslash stays.
QString DisplayLineBreaks(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c == u'\r' || c == u'\n') {
            // Raw line breaks are covered next to the escaped ones; skipping the LF of a CR LF
            // pair keeps it from giving a second break.
            if (c == u'\r' && i + 1 < AText.size() && AText.at(i + 1) == u'\n')
                ++i;
            result += QStringLiteral("<br/>");
        } else if (c == u'\\' && i + 1 < AText.size()) {
            const QChar next = AText.at(i + 1);
            if (next == u'r' || next == u'n') {
                ++i;
                // At this point i stands on the "r", so the next two characters are tested for an
                // escaped LF. In a\r\nb, written with escapes, the backslash is at 1 and the "r"
                // at 2; the test finds the backslash at 3 and "n" at 4, i moves to 4, and the loop
                // goes on with "b" at 5.
                if (next == u'r' && i + 2 < AText.size() && AText.at(i + 1) == u'\\' && AText.at(i + 2) == u'n')
                    i += 2;
                result += QStringLiteral("<br/>");
            } else {
                // Both characters of any other escape are consumed together. Otherwise the second
                // backslash of an escaped backslash followed by "n" would be read as the start of
                // a line break.
                result += c;
                result += next;
                ++i;
            }
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

// Gives the whole member, name and value, or an empty text when the data type has no JSON form;
// TZRecord::GetAsJSON leaves empty members out, so no stray comma arises.
QString TZField::GetAsJSON(bool AForDisplay)
{
    TQelDataType* type = DataType();
    if (!type->SupportsJSON())
        return QString();
    QString name = FieldName();
    name.replace(u'"', QStringLiteral("\\\""));
    // For display the value is quoted whatever its type; otherwise the type decides, so a type
    // that needs no quotes is written bare.
    QString result = u'"' + name + QStringLiteral("\":") +
                     GetAsJSONValue(AForDisplay, AForDisplay || type->NeedsQuotes(), false);
    if (AForDisplay)
        result = DisplayLineBreaks(result);
    return result;
}

QString TZField::GetAsXML(bool AForDisplay)
{
    if (!DataType()->SupportsXML())
        return QString();
    return GetAsXMLValue(AForDisplay, false);
}

// ---------------------------------------------------------------------------

TZRecord::TZRecord() = default;
TZRecord::~TZRecord() = default;

const TClassInfo& TZRecord::GetChildClass(const QString&)
{
    return TZField::ClassInfo();
}

TZRecords* TZRecord::Records() const
{
    return dynamic_cast<TZRecords*>(Parent());
}

// Goes up through the records node and gives null when a link is missing, so callers have to
// expect null for a detached record.
TZStore* TZRecord::Store() const
{
    TZRecords* records = Records();
    return records ? records->Store() : nullptr;
}

TZKey* TZRecord::Key() const
{
    TZRecords* records = Records();
    return records ? records->Key() : nullptr;
}

TZField* TZRecord::GetField(int I) const
{
    return static_cast<TZField*>(GetChild(I));
}

// The returned store stays owned by the record. Asking a record without detail stores fails the
// assertion; an index outside 0 to the count minus one raises the list error.
TZStore* TZRecord::GetDetailsStore(int I) const
{
    Assert(!FDetailStores.empty(), QStringLiteral("TZRecord.GetDetailsStore: Assigned(FDetailStores)"));
    if (I < 0 || I >= DetailStoreCount())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {I}));
    return FDetailStores[size_t(I)].get();
}

TZField* TZRecord::FindField(const QString& AFieldName) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (GetField(i)->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return GetField(i);
    return nullptr;
}

TZField* TZRecord::FieldByName(const QString& AFieldName) const
{
    if (TZField* field = FindField(AFieldName))
        return field;
    throw FieldNotFound(AFieldName);
}

// Stops at the first field for which AProc returns false; an empty AProc visits nothing.
void TZRecord::EnumFields(const TZFieldEnumFunc& AProc)
{
    if (!AProc)
        return;
    for (int i = 0; i < FieldCount(); ++i)
        if (!AProc(GetField(i)))
            return;
}

// The node is made under the header's name first and linked to the header field second; until the
// link is set, GetName falls back to the node's own name.
TZField* TZRecord::AddField(TZHeaderField* AHeaderField)
{
    auto* field = static_cast<TZField*>(AddChild(AHeaderField->Name()));
    field->SetHeaderField(AHeaderField);
    return field;
}

// All given values must match, so an empty set matches any record. A name the record does not have
// raises the field error and does not count as a mismatch.
bool TZRecord::MatchesValues(TQelNode* AValues) const
{
    Assert(AValues != nullptr, QStringLiteral("TZRecord.MatchesValues: Assigned(AValues)"));
    for (TQelNode* value : AValues->NodeList())
        if (!FieldByName(value->Name())->EqualsValue(value->Value()))
            return false;
    return true;
}

// Fills the record from the current row of a data set and leaves it clean. By index, both sides
// must have the same number of fields in the same order; otherwise columns are found by name. If a
// step fails, the values held before the call are put back and the exception goes on.
void TZRecord::ReadFromFields(TFields* AFields, bool AByIndex)
{
    Assert(AFields != nullptr, QStringLiteral("TZRecord.ReadFromFields: Assigned(AFields)"));
    Assert(!AByIndex || FieldCount() == AFields->Count(),
           QStringLiteral("TZRecord.ReadFromFields: FieldCount = AFields.Count"));
    Backup();
    try {
        const QString separator = MultiFieldSeparator();
        for (int i = 0; i < FieldCount(); ++i) {
            TZField* field = GetField(i);
            TField* source = nullptr;
            // The column at the same position is tried by name before the search, which saves a
            // lookup per field when the query returns its columns in header order.
            if (AByIndex)
                source = AFields->Fields(i);
            else if (i < AFields->Count() &&
                     AFields->Fields(i)->FieldName().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                source = AFields->Fields(i);
            else
                source = AFields->FindField(GetDataSetFieldName(field->FieldName()));
            // The field's flag is cleared right after the assignment, because a value just read is
            // not an edit. A field with neither a column nor a composite name keeps its value.
            if (source) {
                field->AssignFieldValue(source);
                field->MarkAsUnmodified();
            } else if (!separator.isEmpty() && field->FieldName().contains(separator)) {
                QString combined;
                for (const QString& part : field->FieldName().split(separator)) {
                    const QString text = AFields->FieldByName(GetDataSetFieldName(part))->AsString();
                    combined = combined.isEmpty() ? text : combined + separator + text;
                }
                field->SetAsString(combined);
                field->MarkAsUnmodified();
            }
        }
    } catch (...) {
        Restore();
        throw;
    }
    // Comes after the loop, so whatever state the assignments left behind, a record that was read
    // completely ends up clean.
    SetState(TZRecordState::rsClean);
}

// Takes over the values the node holds under the field names; fields the node does not mention
// keep theirs. The record must belong to a store, because undoing a failed read switches that
// store's notifications off.
void TZRecord::ReadFromNode(TQelNode* ANode)
{
    Assert(ANode != nullptr, QStringLiteral("TZRecord.ReadFromNode: Assigned(ANode)"));
    Assert(Store() != nullptr, QStringLiteral("TZRecord.ReadFromNode: Assigned(Store)"));
    Backup();
    try {
        for (int i = 0; i < FieldCount(); ++i) {
            TZField* field = GetField(i);
            if (TQelNode* source = ANode->FindNode(field->FieldName()))
                field->AssignValue(source);
        }
    } catch (...) {
        // Putting the old values back is not an edit, so it must not reach the change handlers.
        TNotificationsOff off(Store());
        Restore();
        throw;
    }
    AfterReadFromNode();
    // A clean record becomes dirty even if no value differed. A new or deleted record keeps its
    // state.
    if (FState == TZRecordState::rsClean)
        SetState(TZRecordState::rsDirty);
}

// Remembers one earlier state; each further call overwrites it, so only a single step back is
// known.
void TZRecord::SetState(TZRecordState AValue)
{
    FPreviousState = FState;
    FState = AValue;
}

// An edit does not turn a new or deleted record into a dirty one; the other states all become
// dirty.
void TZRecord::MarkAsModified()
{
    if (FState != TZRecordState::rsNew && FState != TZRecordState::rsDeleted)
        SetState(TZRecordState::rsDirty);
}

// A record that is clean itself still has pending changes if one of its detail stores has; those
// stores ask their own records, so the check reaches down through all levels.
bool TZRecord::ChangesPending() const
{
    if (FState != TZRecordState::rsClean)
        return true;
    for (const auto& store : FDetailStores)
        if (store->ChangesPending())
            return true;
    return false;
}

// Takes a snapshot of the values in field order. There is one snapshot per record, so a second
// Backup replaces the first.
void TZRecord::Backup()
{
    if (!FBackup)
        FBackup = std::make_unique<TQelNode>();
    FBackup->ClearChildren();
    for (int i = 0; i < FieldCount(); ++i) {
        TZField* field = GetField(i);
        TQelNode* copy = FBackup->AddChild(field->FieldName());
        // The type is set and locked before the value goes in, so the copy holds the value under
        // the field's own type and not under one chosen from the value.
        copy->SetDataType(field->DataType());
        copy->LockDataType();
        copy->SetValue(field->Value());
    }
}

// Needs an earlier Backup and pairs values with fields by position, so fields must not be
// reordered in between. If the counts differ, the surplus fields are left as they are.
void TZRecord::Restore()
{
    Assert(FBackup != nullptr, QStringLiteral("TZRecord.Restore: Assigned(FBackup)"));
    for (int i = 0; i < FieldCount() && i < FBackup->ChildCount(); ++i)
        GetField(i)->RestoreValue(FBackup->GetChild(i)->Value());
}

// The record takes ownership and destroys the store with itself, so the caller must neither delete
// the store nor hand it to a second record.
TZStore* TZRecord::AddDetailStore(TZStore* AStore)
{
    FDetailStores.emplace_back(AStore);
    return AStore;
}

// The array follows the order of the names, also for a single name; an unknown name raises the
// field error.
Variant TZRecord::GetFieldValues(const QStringList& AFieldNames) const
{
    QList<Variant> values;
    for (const QString& name : AFieldNames)
        values.append(FieldByName(name)->Value());
    return VarArrayOf(values);
}

QString TZRecord::GetFieldValuesAsString(const QStringList& AFieldNames, const QString& ASeparator) const
{
    QString result;
    for (qsizetype i = 0; i < AFieldNames.size(); ++i) {
        // The separator depends on position, not on content, so an empty value keeps its place: 1,
        // empty and 3 joined with "#" give "1##3".
        if (i > 0)
            result += ASeparator;
        result += FieldByName(AFieldNames.at(i))->AsString();
    }
    return result;
}

void TZRecord::SetTransientProperty(const QString& ASubjectType, const QString& ASubjectName,
                                    const QString& APropertyName, const Variant& AValue)
{
    if (FOnSetTransientProperty)
        FOnSetTransientProperty(ASubjectType, ASubjectName, APropertyName, AValue);
}

void TZRecord::HandleSetToNullInstructions()
{
    // A field carries the instruction as a "Sys/SetToNull" value beneath it. The call is not
    // forced, so a field that is already null is not marked as modified.
    for (int i = 0; i < FieldCount(); ++i)
        if (GetField(i)->GetBoolean(QStringLiteral("Sys/SetToNull"), false))
            GetField(i)->SetToNull(false);
}

// Replaces "{FieldName}" by the field's text, one field after the other, changing the caller's
// string in place. A placeholder that names no field of the record stays in the text.
void TZRecord::ExpandExpression(QString& AExpression)
{
    for (int i = 0; i < FieldCount(); ++i)
        ReplaceEvery(AExpression, Format(QStringLiteral("{%s}"), {GetField(i)->FieldName()}), GetField(i)->AsString());
}

// Reached from TZField::ValueChanged, and there only while the store's notifications are enabled,
// so the handler does not hear of values read during Load or AppendRecord.
void TZRecord::FieldChanged(TZField* AField, const Variant& AOldValue, const Variant& ANewValue)
{
    if (FOnFieldChange)
        FOnFieldChange(AField, AOldValue, ANewValue);
}

// Joins the members that pass the filter into one object; without a filter all fields take part.
// Detail stores are not written here, unlike in GetAsXML.
QString TZRecord::GetAsJSON(bool AForDisplay, const TZFieldFilterFunc& AFieldFilterFunc)
{
    QStringList parts;
    for (int i = 0; i < FieldCount(); ++i) {
        TZField* field = GetField(i);
        if (AFieldFilterFunc && !AFieldFilterFunc(field))
            continue;
        const QString text = field->GetAsJSON(AForDisplay);
        if (!text.isEmpty())
            parts.append(text);
    }
    return u'{' + parts.join(u',') + u'}';
}

QString TZRecord::GetAsXML(bool AForDisplay)
{
    QStringList parts;
    for (int i = 0; i < FieldCount(); ++i) {
        const QString text = GetField(i)->GetAsXML(AForDisplay);
        if (!text.isEmpty())
            parts.append(text);
    }
    QString body = parts.join(QStringLiteral("\r\n"));
    // Detail stores are written inside this record's element, after its fields, which nests a
    // detail under its master.
    for (const auto& store : FDetailStores)
        body += store->GetAsXML(AForDisplay, 0, 0);
    const QString tag = GetXMLTagName();
    return Format(QStringLiteral("<%s>%s</%s>"), {tag, body, tag});
}

// ---------------------------------------------------------------------------

TZRecords::TZRecords() : FKey(std::make_unique<TZKey>()) {}
TZRecords::~TZRecords() = default;

const TClassInfo& TZRecords::GetChildClass(const QString&)
{
    return TZRecord::ClassInfo();
}

void TZRecords::Clear()
{
    // the node keeps its name, so the store finds it again
    ClearChildren();
}

TZStore* TZRecords::Store() const
{
    return dynamic_cast<TZStore*>(Parent());
}

// Copies the definition into the existing key object. Pointers to the key stay valid, and AValue
// remains the caller's.
void TZRecords::SetKey(TZKey* AValue)
{
    FKey->Assign(AValue);
}

TZRecord* TZRecords::GetRecordByIndex(int I) const
{
    return static_cast<TZRecord*>(GetChild(I));
}

// Gives a record without fields; AppendAndInitialize is the one to use when values are to follow.
// All records share one node name, so they are told apart by index or by their values.
TZRecord* TZRecords::Append()
{
    return static_cast<TZRecord*>(AddChild(QStringLiteral("Record")));
}

TZRecord* TZRecords::AppendAndInitialize()
{
    TZRecord* record = Append();
    TZStore* store = Store();
    Assert(store != nullptr, QStringLiteral("TZRecords.AppendAndInitialize: Assigned(Store)"));
    store->Header()->Apply(record);
    // Reading by index pairs fields with columns by position, so a record whose layout differs
    // from the header must not get any further.
    Assert(record->FieldCount() == store->Header()->FieldCount(),
           QStringLiteral("TZRecords.AppendAndInitialize: FieldCount = Header.FieldCount"));
    return record;
}

// A linear search that returns the first match. Records marked as deleted are not skipped, and an
// empty set of values finds the first record.
TZRecord* TZRecords::FindRecord(TQelNode* AValues) const
{
    Assert(AValues != nullptr, QStringLiteral("TZRecords.FindRecord: Assigned(AValues)"));
    for (int i = 0; i < RecordCount(); ++i)
        if (GetRecordByIndex(i)->MatchesValues(AValues))
            return GetRecordByIndex(i);
    return nullptr;
}

// Same search as FindRecord, but a miss raises an error that lists the values sought.
TZRecord* TZRecords::GetRecord(TQelNode* AValues) const
{
    if (TZRecord* record = FindRecord(AValues))
        return record;
    throw EZError(Format(TranslateText(QStringLiteral("Record not found for predicate {%s}.")),
                         {AValues->GetChildStrings(QStringLiteral(" and "), QStringLiteral("="))}));
}

void TZRecords::ForEach(const TZRecordProc& AProc)
{
    if (!AProc)
        return;
    for (int i = 0; i < RecordCount(); ++i)
        AProc(GetRecordByIndex(i));
}

void TZRecords::MarkAsClean()
{
    for (int i = 0; i < RecordCount(); ++i)
        GetRecordByIndex(i)->MarkAsClean();
}

int TZRecords::GetRecordCount(const TZRecordPredicate& APredicate) const
{
    int count = 0;
    for (int i = 0; i < RecordCount(); ++i)
        if (APredicate(GetRecordByIndex(i)))
            ++count;
    return count;
}

// Calls AProc for one page of the records that satisfy APredicate. With five records of which the
// second fails the predicate, AFrom 1 and AFor 2 pass over the first and deliver the third and
// fourth.
void TZRecords::EnumRecords(int AFrom, int AFor, const TZRecordPredicate& APredicate, const TZRecordProc& AProc)
{
    // AFrom and the page are both counted among matching records, so a
    // page never starts on a skipped record nor runs past the last one
    int skip = std::max(AFrom, 0);
    // Zero or less means no limit: -1 never becomes 0, because only a positive count is lowered,
    // so the loop runs to the last record.
    int left = AFor > 0 ? AFor : -1;
    for (int i = 0; i < RecordCount() && left != 0; ++i) {
        TZRecord* record = GetRecordByIndex(i);
        if (!APredicate(record))
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        if (AProc)
            AProc(record);
        if (left > 0)
            --left;
    }
}

QString TZRecords::GetAsJSON(bool AForDisplay, int AFrom, int AFor, const TZFieldFilterFunc& AFieldFilterFunc)
{
    QStringList parts;
    // Deleted records are left out before paging, so AFrom and AFor count only records the reader
    // gets to see.
    EnumRecords(AFrom, AFor, &TZRecords::EnumNonDeletedRecords,
                [&](TZRecord* ARecord) { parts.append(ARecord->GetAsJSON(AForDisplay, AFieldFilterFunc)); });
    return u'[' + parts.join(u',') + u']';
}

QString TZRecords::GetAsXML(bool AForDisplay, int AFrom, int AFor)
{
    QString body;
    EnumRecords(AFrom, AFor, &TZRecords::EnumNonDeletedRecords,
                [&](TZRecord* ARecord) { body += ARecord->GetAsXML(AForDisplay); });
    const QString tag = GetXMLTagName();
    return Format(QStringLiteral("<%s>%s</%s>"), {tag, body, tag});
}

void TZRecords::Sort(const TZRecordCompareFunc& ACompareFunc)
{
    TQelTree::Sort([&](TQelNode* ALeft, TQelNode* ARight) {
        return ACompareFunc(static_cast<TZRecord*>(ALeft), static_cast<TZRecord*>(ARight));
    });
}

// ---------------------------------------------------------------------------

const TClassInfo& TZStore::GetChildClass(const QString& AName)
{
    // The class of a child follows from its name. The casts in Header() and Records() depend on
    // these two names, so they must be changed together.
    if (AName.compare(QLatin1String("Header"), Qt::CaseInsensitive) == 0)
        return TZHeader::ClassInfo();
    if (AName.compare(QLatin1String("Records"), Qt::CaseInsensitive) == 0)
        return TZRecords::ClassInfo();
    return TQelTree::GetChildClass(AName);
}

TZHeader* TZStore::Header()
{
    return static_cast<TZHeader*>(FindChild(QStringLiteral("Header"), true));
}

TZRecords* TZStore::Records()
{
    return static_cast<TZRecords*>(FindChild(QStringLiteral("Records"), true));
}

// The new record is laid out from the header and then filled, with notifications off throughout.
// Null values leave it with the bare layout; if reading the values fails, the exception reaches
// the caller.
TZRecord* TZStore::AppendRecord(TQelNode* AValues)
{
    TNotificationsOff off(this);
    TZRecord* record = Records()->AppendAndInitialize();
    if (AValues)
        record->ReadFromNode(AValues);
    return record;
}

void TZStore::Load(TQelDBQuery* ADBQuery, bool AAppend, bool AFieldsByIndex, const TZRecordProc& AForEachRecord)
{
    Assert(ADBQuery != nullptr, QStringLiteral("TZStore.Load: Assigned(ADBQuery)"));
    TNotificationsOff off(this);
    if (!AAppend)
        Records()->Clear();
    // A query that is already open is read from its current row onwards, and in either case it is
    // left open for the caller.
    if (!ADBQuery->IsOpen())
        ADBQuery->Open();
    // Starts after Open, so the query is opened with macro expansion as the caller had it and only
    // the reading of the rows runs without it.
    TMacrosOff macrosOff;
    TDataSet* dataSet = ADBQuery->DataSet();
    while (!dataSet->Eof()) {
        TZRecord* record = Records()->AppendAndInitialize();
        record->ReadFromFields(&dataSet->Fields(), AFieldsByIndex);
        // The callback receives the record filled and clean, and still with notifications and
        // macro expansion off.
        if (AForEachRecord)
            AForEachRecord(record);
        dataSet->Next();
    }
}

// Runs the text through a query of its own and matches columns by name. The query is closed on
// success and on failure alike; the other Load finds it open and does not open it again.
void TZStore::Load(TQelDBConnection* ADBConnection, const QString& ACommandText, bool AAppend,
                   const TZRecordProc& AForEachRecord)
{
    Assert(ADBConnection != nullptr, QStringLiteral("TZStore.Load: Assigned(ADBConnection)"));
    Assert(!ACommandText.isEmpty(), QStringLiteral("TZStore.Load: ACommandText <> ''"));
    std::unique_ptr<TQelDBQuery> query(ADBConnection->CreateDBQuery());
    query->SetCommandText(ACommandText);
    query->Open();
    try {
        Load(query.get(), AAppend, false, AForEachRecord);
    } catch (...) {
        query->Close();
        throw;
    }
    query->Close();
}

// Turns the JSON key into typed values, one per key field, and searches the records with them.
// ARaise governs only the case of no match; a value that does not convert raises an error either
// way.
TZRecord* TZStore::LookupRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                                const TNameTranslator& ATranslator, int AValueIndex, bool ARaise)
{
    Assert(AKey != nullptr, QStringLiteral("TZStore.FindRecord: Assigned(AKey)"));
    TQelNode values;
    for (int i = 0; i < Key()->FieldCount(); ++i) {
        const QString name = Key()->GetField(i)->FieldName();
        // one key field at a time, so a value that does not convert is
        // reported with the field it was meant for
        TQelNode single;
        TQelNode* node = single.AddChild(name);
        // the key takes the column's data type, so a JSON text converts
        // to what the records hold
        if (TZHeaderField* header = Header()->FindField(name)) {
            node->SetDataType(header->DataType());
            node->LockDataType();
        }
        try {
            SetChildValuesFromSuperObject(&single, *AKey, true, AFormatSettings, ATranslator, AValueIndex);
        } catch (const EConvertError& e) {
            throw EConvertError(Format(TranslateText(QStringLiteral("Key field %s: %s")), {name, e.Message()}));
        }
        // Each converted value joins the set under its own locked type, so the comparison with the
        // records uses the column's type and not the JSON text.
        TQelNode* copy = values.AddChild(name);
        copy->SetDataType(node->DataType());
        copy->LockDataType();
        copy->AssignValue(node);
    }
    return ARaise ? Records()->GetRecord(&values) : Records()->FindRecord(&values);
}

TZRecord* TZStore::FindRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                              const TNameTranslator& ATranslator, int AValueIndex)
{
    return LookupRecord(AKey, AFormatSettings, ATranslator, AValueIndex, false);
}

TZRecord* TZStore::GetRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                             const TNameTranslator& ATranslator, int AValueIndex)
{
    return LookupRecord(AKey, AFormatSettings, ATranslator, AValueIndex, true);
}

bool TZStore::ChangesPending()
{
    for (int i = 0; i < RecordCount(); ++i)
        if (Records()->GetRecordByIndex(i)->ChangesPending())
            return true;
    return false;
}

// A record must pass every predicate, tried in list order up to the first that fails. An empty
// list lets all records through, deleted ones included.
void TZStore::Iterate(const TZRecordProc& AProc, const QList<TZRecordPredicate>& APredicates)
{
    if (!AProc)
        return;
    for (int i = 0; i < RecordCount(); ++i) {
        TZRecord* record = Records()->GetRecordByIndex(i);
        const bool passes = std::all_of(APredicates.begin(), APredicates.end(),
                                        [&](const TZRecordPredicate& APredicate) { return APredicate(record); });
        if (passes)
            AProc(record);
    }
}

// Counts what Iterate would visit, so deleted records count unless a predicate rules them out; the
// overload by field value leaves them out itself.
int TZStore::Count(const QList<TZRecordPredicate>& APredicates)
{
    int count = 0;
    Iterate([&](TZRecord*) { ++count; }, APredicates);
    return count;
}

int TZStore::Count(const QString& AFieldName, const Variant& AValue)
{
    int count = 0;
    for (int i = 0; i < RecordCount(); ++i) {
        TZRecord* record = Records()->GetRecordByIndex(i);
        if (!record->IsDeleted() && record->FieldByName(AFieldName)->EqualsValue(AValue))
            ++count;
    }
    return count;
}

// Starts from integer 0, so integral columns give an integral total and an empty store gives 0. A
// null in one record that is not deleted makes the whole sum null: 2, 3 and null give null, not 5.
Variant TZStore::Sum(const QString& AFieldName)
{
    Variant total(0);
    for (int i = 0; i < RecordCount(); ++i) {
        TZRecord* record = Records()->GetRecordByIndex(i);
        if (!record->IsDeleted() && !total.IsNull())
            total = AddValues(total, record->FieldByName(AFieldName)->Value());
    }
    return total;
}

// Divides as doubles, so 1 and 2 give 1.5 even for an integral column. A null value makes the
// result null, as in Sum.
Variant TZStore::Avg(const QString& AFieldName)
{
    Variant total(0);
    int count = 0;
    for (int i = 0; i < RecordCount(); ++i) {
        TZRecord* record = Records()->GetRecordByIndex(i);
        if (!record->IsDeleted() && !total.IsNull()) {
            total = AddValues(total, record->FieldByName(AFieldName)->Value());
            ++count;
        }
    }
    if (total.IsNull())
        return total;
    // With no record left to count there is no average, so this raises an error where Sum would
    // return 0.
    if (count == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return Variant(total.ToDouble() / count);
}

// Unlike Sum and Avg, nulls are passed over: 3, null and 7 give 7. The result is null when there
// are no records to look at or all their values are null.
Variant TZStore::Max(const QString& AFieldName)
{
    Variant result = Variant::Null();
    for (int i = 0; i < RecordCount(); ++i) {
        TZRecord* record = Records()->GetRecordByIndex(i);
        if (record->IsDeleted())
            continue;
        const Variant value = record->FieldByName(AFieldName)->Value();
        // As long as nothing but nulls has been seen, the next value is taken as it is; this also
        // keeps null out of the comparison below.
        if (result.IsNull())
            result = value;
        else if (!value.IsNull() && result < value)
            result = value;
    }
    return result;
}

// The mirror of Max with the same treatment of nulls and deleted records: 3, null and 7 give 3.
Variant TZStore::Min(const QString& AFieldName)
{
    Variant result = Variant::Null();
    for (int i = 0; i < RecordCount(); ++i) {
        TZRecord* record = Records()->GetRecordByIndex(i);
        if (record->IsDeleted())
            continue;
        const Variant value = record->FieldByName(AFieldName)->Value();
        if (result.IsNull())
            result = value;
        else if (!value.IsNull() && value < result)
            result = value;
    }
    return result;
}
