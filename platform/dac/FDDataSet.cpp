/*
 * Turns rows fetched through a connection into an in-memory store, and turns edits of that store
 * back into INSERT, UPDATE and DELETE statements. On open, the base class calls the derived
 * class's Fetch, builds field definitions from the result columns and writes each non-null value
 * into its record slot or blob. On edit, post and delete it records old and new values as a
 * change; Send makes the statement at once, or ApplyUpdates does so later from the pending list
 * when updates are cached. Query, table and catalog data sets differ mainly in how they fetch,
 * which table they name and which key they offer.
 */
#include "FDDataSet.h"

#include "FDCatalog.h"
#include "Reflection.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace {

// A name as it may stand in a statement: plain identifiers as written,
// anything else double-quoted with its quotes doubled.
QString quotedName(const QString& name)
{
    // Lower-case letters count as plain here, so Orders stays bare, while Order Items becomes
    // "Order Items" and a"b becomes "a""b".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    // The copy is needed because replace changes the string it is called on.
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A column name: plain upper-case names as written, others quoted so that
// they name the column exactly.
QString quotedColumn(const QString& name)
{
    // Stricter than quotedName: ID stays bare, but Id and id are quoted, since the name comes from
    // the result's column description and its case has to survive.
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Gives equal decimals the same text: "1.500" becomes "1.5", "2.000" becomes "2", and "-0.00"
// shrinks to "-0" and then to "0".
QString canonicalDecimal(QString text)
{
    // Zeros are cut only behind a decimal point; without this test "100" would become "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

// Writes one non-null value into a record slot: a flag byte, then the data in the layout of the
// field type. slotSize counts the data bytes only, without the flag. Callers skip nulls, so a null
// field's flag stays as the new record had it.
void writeSlot(char* slot, int slotSize, TFieldType type, const TFDValue& value)
{
    char* d = slot + 1;
    const Variant& v = value.Value;
    switch (type) {
    case TFieldType::ftString: case TFieldType::ftFixedChar: case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar: case TFieldType::ftGuid: {
        const QString s = v.ToString();
        // One 16-bit unit is held back for the terminator: a slot of 22 bytes takes 10 characters,
        // and longer text is cut to fit.
        const int units = std::min<int>(int(s.size()), slotSize / 2 - 1);
        std::memcpy(d, s.utf16(), std::size_t(units) * 2);
        std::memset(d + units * 2, 0, 2);
        break;
    }
    case TFieldType::ftSmallint: case TFieldType::ftWord: case TFieldType::ftBoolean: {
        // A boolean fills two bytes as 0 or 1, the same width as a small integer.
        const int16_t x = type == TFieldType::ftBoolean ? int16_t(v.ToBoolean() ? 1 : 0) : int16_t(v.ToInteger());
        std::memcpy(d, &x, 2);
        break;
    }
    case TFieldType::ftInteger: case TFieldType::ftAutoInc: {
        const int32_t x = v.ToInteger();
        std::memcpy(d, &x, 4);
        break;
    }
    case TFieldType::ftLargeint: {
        const int64_t x = v.ToInt64();
        std::memcpy(d, &x, 8);
        break;
    }
    case TFieldType::ftFloat: case TFieldType::ftCurrency: {
        const double x = v.ToDouble();
        std::memcpy(d, &x, 8);
        break;
    }
    case TFieldType::ftBCD: {
        const int64_t x = v.ToCurrency().Raw();
        std::memcpy(d, &x, 8);
        break;
    }
    case TFieldType::ftFMTBcd: {
        // The decimal is kept as Latin-1 text, cut to leave at least one zero byte. The whole slot
        // is cleared first, so a reader finds the end of the text.
        const QByteArray t = canonicalDecimal(v.ToString()).toLatin1().left(slotSize - 1);
        std::memset(d, 0, std::size_t(slotSize));
        std::memcpy(d, t.constData(), std::size_t(t.size()));
        break;
    }
    case TFieldType::ftDate: {
        // The day number is the whole part shifted by 693594, so a value of 2.5 is stored as
        // 693596.
        const int32_t x = int32_t(std::floor(v.ToDateTime())) + 693594;
        std::memcpy(d, &x, 4);
        break;
    }
    case TFieldType::ftTime: {
        const double dt = v.ToDateTime();
        // Only the fraction of the day counts, as milliseconds: 2.5 gives 43200000, which is noon.
        // Rounding keeps a fraction that is a hair too small from losing a millisecond.
        const int32_t x = int32_t(std::llround((dt - std::floor(dt)) * 86400000.0));
        std::memcpy(d, &x, 4);
        break;
    }
    case TFieldType::ftDateTime: {
        const double dt = v.ToDateTime();
        const double days = std::floor(dt);
        // Days and time are scaled separately and then added, so only the time part is rounded:
        // 2.5 gives 693596 * 86400000 + 43200000 = 59926737600000.
        const double x = (days + 693594) * 86400000.0 + double(std::llround((dt - days) * 86400000.0));
        std::memcpy(d, &x, 8);
        break;
    }
    case TFieldType::ftTimeStamp: {
        const double x = v.ToDateTime();
        std::memcpy(d, &x, 8);
        break;
    }
    // A type without a slot layout returns before the flag is set, so nothing is marked as
    // present.
    default:
        return;
    }
    slot[0] = 1;
}

TFieldType storeType(TFieldType type)
{
    return type == TFieldType::ftUnknown ? TFieldType::ftString : type;
}

// Rebuilds the definitions in column order. InternalOpen relies on that order, as it uses one
// index for the result column, the store definition and the slot.
void defsFromResult(TFieldDefs& defs, const TFDResultSet& rs)
{
    defs.Clear();
    for (const TFDColumnDesc& c : rs.Columns) {
        QString name = c.Name;
        // Repeated column names get a number, since fields are found by name: three columns called
        // ID become ID, ID_1 and ID_2.
        for (int n = 1; defs.IndexOf(name) >= 0; ++n)
            name = c.Name + u'_' + QString::number(n);
        const TFieldType type = storeType(c.DataType);
        int size = 0;
        // Text needs a length of at least 1 even if the server reports 0. Decimals keep the
        // reported size as it is, and other types, blobs included, stay at 0.
        if (IsStringFieldType(type) && !IsBlobFieldType(type))
            size = std::max(1, c.Size);
        else if (type == TFieldType::ftFMTBcd || type == TFieldType::ftBCD)
            size = c.Size;
        defs.Add(name, type, size, c.Required);
        if (type == TFieldType::ftFMTBcd || type == TFieldType::ftBCD)
            defs.Items(defs.Count() - 1)->SetPrecision(c.Precision);
    }
}

} // namespace

const TClassInfo& TFDRdbmsDataSet::ClassInfo()
{
    // No factory is given, because Fetch is pure virtual and the class cannot be created by
    // itself.
    static const TClassInfo info(TClassInfoBuilder<TFDRdbmsDataSet>("TFDRdbmsDataSet").Parent<TClientDataSet>());
    return info;
}

const TClassInfo& TFDQuery::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFDQuery>("TFDQuery").Parent<TFDRdbmsDataSet>().Factory<TComponent*>());
    return info;
}

const TClassInfo& TFDTable::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFDTable>("TFDTable").Parent<TFDRdbmsDataSet>().Factory<TComponent*>());
    return info;
}

const TClassInfo& TFDMetaInfoQuery::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFDMetaInfoQuery>("TFDMetaInfoQuery").Parent<TFDRdbmsDataSet>().Factory<TComponent*>());
    return info;
}

void RegisterPlatformDacClasses()
{
    for (const TClassInfo* info : {&TFDParam::ClassInfo(), &TFDParams::ClassInfo(), &TFDConnection::ClassInfo(),
                                   &TFDRdbmsDataSet::ClassInfo(), &TFDQuery::ClassInfo(), &TFDTable::ClassInfo(),
                                   &TFDMetaInfoQuery::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}

// ---------------------------------------------------------------------------

TFDRdbmsDataSet::TFDRdbmsDataSet(TComponent* owner) : TClientDataSet(owner)
{
    // Matches the initial FCachedUpdates of false: edits go out at post, so no local log is kept.
    SetLogChanges(false);
}

TFDRdbmsDataSet::~TFDRdbmsDataSet() = default;

// The flag and the client log switch together. Changes already in FPending are not touched by a
// switch; they wait for ApplyUpdates, CancelUpdates or CommitUpdates.
void TFDRdbmsDataSet::SetCachedUpdates(bool value)
{
    FCachedUpdates = value;
    SetLogChanges(value);
}

void TFDRdbmsDataSet::SetConnection(TFDConnection* connection)
{
    if (connection == FConnection)
        return;
    // The old connection must stop notifying this data set before the pointer is replaced, and the
    // new one must start, so that Notification can clear FConnection when that connection is
    // destroyed.
    if (FConnection)
        FConnection->RemoveFreeNotification(this);
    FConnection = connection;
    if (FConnection)
        FConnection->FreeNotification(this);
}

void TFDRdbmsDataSet::Notification(TComponent* component, TOperation operation)
{
    TClientDataSet::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FConnection)
        FConnection = nullptr;
}

// Tests only that a connection is assigned, not that it is open.
void TFDRdbmsDataSet::CheckConnection() const
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: Connection not defined").arg(Name()));
}

// The name goes into the statement as it stands, so a name that needs quotes must be set with
// them.
QString TFDRdbmsDataSet::UpdateTable() const { return FUpdateOptions.UpdateTableName; }

void TFDRdbmsDataSet::InternalOpen()
{
    // Fetches only when the store is empty; a data set that already holds data opens on that data
    // without a statement.
    if (!HasData()) {
        const TFDResultSet rs = Fetch();
        defsFromResult(FieldDefs(), rs);
        CreateStore(FieldDefs());
        const int columns = int(rs.Columns.size());
        std::vector<TFieldType> types;
        for (int i = 0; i < columns; ++i)
            types.push_back(StoreDefs().Items(i)->DataType());
        for (const auto& row : rs.Rows) {
            TRecord* record = NewStoreRecord();
            for (int i = 0; i < columns; ++i) {
                const TFDValue& value = row[std::size_t(i)];
                if (value.IsNull())
                    continue;
                const TFieldType type = types[std::size_t(i)];
                if (IsBlobFieldType(type)) {
                    if (type == TFieldType::ftMemo || type == TFieldType::ftWideMemo || type == TFieldType::ftFmtMemo) {
                        const QString s = value.Value.ToString();
                        // Text blobs are kept as UTF-16 bytes without a terminator, so "ab" takes
                        // 4 bytes.
                        record->Blobs[std::size_t(i)] = QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
                    } else {
                        record->Blobs[std::size_t(i)] = value.Bytes;
                    }
                    // Blob content lives outside the slot, but the slot's flag still tells whether
                    // the field has a value.
                    record->Data[SlotOffset(i)] = 1;
                    continue;
                }
                writeSlot(record->Data.data() + SlotOffset(i), SlotSize(i), type, value);
            }
        }
    }
    // The base opens on the store, so the store has to be filled before this call.
    TClientDataSet::InternalOpen();
}

// Must pick the same fields in the same order as CurrentValues, because Send pairs names and
// values by index.
QStringList TFDRdbmsDataSet::DataFieldNames() const
{
    QStringList names;
    for (TField* f : Fields())
        if (f->FieldKind() == TFieldKind::fkData)
            names << f->FieldName();
    return names;
}

std::vector<TFDValue> TFDRdbmsDataSet::CurrentValues() const
{
    std::vector<TFDValue> values;
    for (TField* f : Fields()) {
        if (f->FieldKind() != TFieldKind::fkData)
            continue;
        TFDValue v;
        v.DataType = f->DataType();
        if (f->IsNull()) {
            v.Value = Variant::Null();
            values.push_back(v);
            continue;
        }
        switch (f->DataType()) {
        // The decimal is read as its stored text rather than through a double, which would lose
        // digits beyond its precision.
        case TFieldType::ftFMTBcd: {
            char buffer[64] = {};
            f->GetData(buffer);
            v.Value = Variant(QString::fromLatin1(buffer));
            break;
        }
        case TFieldType::ftBCD: v.Value = Variant(f->AsCurrency()); break;
        case TFieldType::ftFloat: case TFieldType::ftCurrency: v.Value = Variant(f->AsFloat()); break;
        case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord: case TFieldType::ftAutoInc:
            v.Value = Variant(f->AsInteger());
            break;
        case TFieldType::ftLargeint: v.Value = Variant(int64_t(f->AsLargeInt())); break;
        case TFieldType::ftBoolean: v.Value = Variant(f->AsBoolean()); break;
        case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime: case TFieldType::ftTimeStamp:
            v.Value = Variant::FromDateTime(f->AsDateTime());
            break;
        case TFieldType::ftBlob: case TFieldType::ftGraphic: case TFieldType::ftTypedBinary:
        case TFieldType::ftBytes: case TFieldType::ftVarBytes:
            // Binary content travels in Bytes, and the various binary types are all sent as
            // ftBlob. Memo fields take the default branch and travel as text.
            v.Bytes = f->AsBytes();
            v.Value = Variant(QString());
            v.DataType = TFieldType::ftBlob;
            break;
        default: v.Value = Variant(f->AsString()); break;
        }
        values.push_back(v);
    }
    return values;
}

void TFDRdbmsDataSet::InternalEdit()
{
    // Taken before the user can change a field. InternalPost hands this copy to Send, which needs
    // it to find the row and to tell which columns changed.
    FEditOld = CurrentValues();
    TClientDataSet::InternalEdit();
}

void TFDRdbmsDataSet::InternalPost()
{
    TChange change;
    change.names = DataFieldNames();
    change.newValues = CurrentValues();
    if (State() == TDataSetState::dsInsert) {
        change.kind = TChange::Kind::Insert;
    } else {
        change.kind = TChange::Kind::Update;
        change.oldValues = FEditOld;
    }
    // Sending comes before the local post: if the server refuses the change, the exception leaves
    // here and the store does not take the record. With cached updates the order turns round, so a
    // change is queued only after the local post succeeded.
    if (!FCachedUpdates)
        Send(change);
    TClientDataSet::InternalPost();
    if (FCachedUpdates)
        FPending.push_back(std::move(change));
}

void TFDRdbmsDataSet::InternalDelete()
{
    TChange change;
    change.kind = TChange::Kind::Delete;
    change.names = DataFieldNames();
    // The values must be read while the record still exists; they form the WHERE clause of the
    // DELETE.
    change.oldValues = CurrentValues();
    if (!FCachedUpdates)
        Send(change);
    TClientDataSet::InternalDelete();
    if (FCachedUpdates)
        FPending.push_back(std::move(change));
}

namespace {

// Null equals only null. If either side carries bytes the bytes decide, otherwise the variants do.
bool sameValue(const TFDValue& a, const TFDValue& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    if (!a.Bytes.isEmpty() || !b.Bytes.isEmpty())
        return a.Bytes == b.Bytes;
    return a.Value == b.Value;
}

} // namespace

// Builds and runs the statement for one change. Values are bound by position, so each "?" must be
// added in the same order as its entry in `values`.
void TFDRdbmsDataSet::Send(const TChange& change)
{
    CheckConnection();
    const QString table = UpdateTable();
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no table to send the changes to").arg(Name()));
    // The key comes from KeyFields, else from the data set's default. With neither, all columns
    // but blobs serve as the key, so an update or delete then also fails if another user changed
    // one of them.
    QStringList keys = FUpdateOptions.KeyFields.isEmpty() ? DefaultKeyFields()
                                                          : FUpdateOptions.KeyFields.split(u';', Qt::SkipEmptyParts);
    if (keys.isEmpty()) {
        for (int i = 0; i < change.names.size(); ++i)
            if (!IsBlobFieldType(FieldByName(change.names[i])->DataType()))
                keys << change.names[i];
    }
    std::vector<TFDValue> values;
    QString sql;
    auto where = [&]() {
        QStringList parts;
        for (const QString& key : keys) {
            const int i = int(change.names.indexOf(key));
            // An exact match wins; otherwise the key is looked up ignoring case, and the statement
            // uses the column's own spelling.
            const int at = i >= 0 ? i : [&] {
                for (int j = 0; j < change.names.size(); ++j)
                    if (change.names[j].compare(key, Qt::CaseInsensitive) == 0)
                        return j;
                throw EDatabaseError(QStringLiteral("%1: key field %2 not found").arg(Name(), key));
            }();
            const TFDValue& old = change.oldValues[std::size_t(at)];
            // In SQL "= NULL" matches no row, so a null key value is written as IS NULL and takes
            // no marker.
            if (old.IsNull()) {
                parts << quotedColumn(change.names[at]) + QStringLiteral(" IS NULL");
            } else {
                parts << quotedColumn(change.names[at]) + QStringLiteral(" = ?");
                values.push_back(old);
            }
        }
        return parts.join(QStringLiteral(" AND "));
    };
    switch (change.kind) {
    case TChange::Kind::Insert: {
        QStringList cols, marks;
        for (int i = 0; i < change.names.size(); ++i) {
            const TFDValue& v = change.newValues[std::size_t(i)];
            // Null columns are left out, which lets the server apply its column defaults. If
            // nothing remains, the DEFAULT VALUES form is used, as an empty column list is not
            // valid.
            if (v.IsNull() && v.Bytes.isEmpty())
                continue;
            cols << quotedColumn(change.names[i]);
            marks << QStringLiteral("?");
            values.push_back(v);
        }
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        break;
    }
    case TChange::Kind::Update: {
        QStringList sets;
        for (int i = 0; i < change.names.size(); ++i) {
            // Only changed columns are set, so an untouched column does not overwrite what another
            // user wrote there.
            if (std::size_t(i) < change.oldValues.size() &&
                sameValue(change.oldValues[std::size_t(i)], change.newValues[std::size_t(i)]))
                continue;
            sets << quotedColumn(change.names[i]) + QStringLiteral(" = ?");
            values.push_back(change.newValues[std::size_t(i)]);
        }
        // A post that changed nothing sends no statement, and so cannot fail with "record was not
        // found" either.
        if (sets.isEmpty())
            return;
        // where() appends to `values` and must run after the SET values are in. For SET NAME = ?,
        // QTY = ? WHERE ID = ? the order is new NAME, new QTY, old ID; using the old key finds the
        // row even when the key itself was edited.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where());
        break;
    }
    case TChange::Kind::Delete:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where());
        break;
    }
    const TFDResultSet rs = FConnection->Execute(sql, values);
    // No affected row means no row still has the old key values. An insert is not checked.
    if (change.kind != TChange::Kind::Insert && rs.RowsAffected == 0)
        throw EDatabaseError(QStringLiteral("%1: the record was not found in %2 (changed or deleted by another user)")
                                 .arg(Name(), table));
}

int TFDRdbmsDataSet::ApplyUpdates(int maxErrors)
{
    CheckConnection();
    if (FPending.empty())
        return 0;
    int errors = 0;
    // A transaction the caller began is used but neither committed nor rolled back here.
    const bool started = !FConnection->InTransaction();
    if (started)
        FConnection->StartTransaction();
    std::vector<TChange> remaining;
    try {
        for (std::size_t i = 0; i < FPending.size(); ++i) {
            try {
                Send(FPending[i]);
            } catch (EDatabaseError& e) {
                TFDErrorAction action = TFDErrorAction::eaDefault;
                if (OnExecuteError)
                    OnExecuteError(this, e, action);
                if (action == TFDErrorAction::eaFail)
                    throw;
                // The handler has dealt with the change itself: it is neither counted as a failure
                // nor kept.
                if (action == TFDErrorAction::eaApplied)
                    continue;
                ++errors;
                remaining.push_back(FPending[i]);
                // With maxErrors 1 and five changes of which the second and fourth fail, the loop
                // stops at the fourth. The second, fourth and fifth stay pending, the first and
                // third are committed, and the result is 2. So more changes can be pending than
                // the result says.
                if (maxErrors >= 0 && errors > maxErrors) {
                    remaining.insert(remaining.end(), FPending.begin() + std::ptrdiff_t(i) + 1, FPending.end());
                    break;
                }
            }
        }
        if (started)
            FConnection->Commit();
    } catch (...) {
        // Reached by eaFail and by exceptions other than EDatabaseError. FPending has not been
        // replaced yet, so the whole list is still there after the rollback.
        if (started && FConnection->InTransaction())
            FConnection->Rollback();
        throw;
    }
    FPending = std::move(remaining);
    // The client log is merged only once nothing is pending.
    if (FPending.empty())
        MergeChangeLog();
    return errors;
}

void TFDRdbmsDataSet::CancelUpdates()
{
    FPending.clear();
    TClientDataSet::CancelUpdates();
}

void TFDRdbmsDataSet::CommitUpdates()
{
    // Sends nothing: it drops the pending changes and makes the local state the accepted one.
    FPending.clear();
    MergeChangeLog();
}

// ---------------------------------------------------------------------------

TFDQuery::TFDQuery(TComponent* owner) : TFDRdbmsDataSet(owner), FParams(this)
{
    // Any edit of the SQL lines reparses the statement, so Params is ready to be filled straight
    // after the text is set.
    FSQL.OnChange = [this](TObject*) { SQLChanged(); };
}

TFDQuery::~TFDQuery() = default;

void TFDQuery::SQLChanged()
{
    FPrepared = false;
    FParsed = FDParseSQLParams(FSQL.Text());
    QStringList unique;
    // FParsed.Names may repeat a name, and BindValues is given that full list. For ":id ... :ID"
    // there is one parameter but two bound values.
    for (const QString& n : FParsed.Names)
        if (!unique.contains(n, Qt::CaseInsensitive))
            unique << n;
    // Keep the parameters that stay (with their values), in statement order.
    TFDParams old;
    // The copy must be made before Clear, which would otherwise lose the values.
    old.Assign(&FParams);
    FParams.Clear();
    for (const QString& n : unique) {
        TFDParam* p = FParams.Add(n);
        if (TParam* was = old.FindParam(n))
            p->Assign(was);
    }
}

// Opens the connection if needed and sets the flag, without sending the statement. Fetch and
// ExecSQL do not look at the flag, and the next SQL change clears it.
void TFDQuery::Prepare()
{
    CheckConnection();
    if (!Connection()->Connected())
        Connection()->Open();
    FPrepared = true;
}

TFDResultSet TFDQuery::Fetch()
{
    CheckConnection();
    return Connection()->Execute(FParsed.Text, FParams.BindValues(FParsed.Names));
}

int TFDQuery::ExecSQL()
{
    CheckConnection();
    // The rows stored in the data set are not touched. If the statement raises, FRowsAffected
    // keeps its earlier count.
    FRowsAffected = Connection()->Execute(FParsed.Text, FParams.BindValues(FParsed.Names)).RowsAffected;
    return FRowsAffected;
}

QString TFDQuery::UpdateTable() const
{
    if (!UpdateOptions().UpdateTableName.isEmpty())
        return UpdateOptions().UpdateTableName;
    // Takes the first name after FROM: "select * from Sales.Orders o" gives Sales.Orders, and a
    // quoted name keeps its quotes, ready for use in a statement. Without a match the result is
    // empty and Send raises.
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_$.]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(FSQL.Text());
    return m.hasMatch() ? m.captured(1) : QString();
}

// ---------------------------------------------------------------------------

TFDTable::TFDTable(TComponent* owner) : TFDRdbmsDataSet(owner) {}

QString TFDTable::UpdateTable() const
{
    if (FTableName.isEmpty())
        return QString();
    // Each part is quoted on its own, so schema SALES and table Order Items give SALES."Order
    // Items".
    return (FSchemaName.isEmpty() ? QString() : quotedName(FSchemaName) + u'.') + quotedName(FTableName);
}

TFDResultSet TFDTable::Fetch()
{
    CheckConnection();
    if (FTableName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: table name missing").arg(Name()));
    return Connection()->Execute(QStringLiteral("SELECT * FROM ") + UpdateTable(), {});
}

void TFDTable::InternalInitFieldDefs()
{
    if (HasData() || Active()) {
        TFDRdbmsDataSet::InternalInitFieldDefs();
        return;
    }
    CheckConnection();
    // The condition is never true, so the server describes the columns without sending rows.
    const TFDResultSet rs = Connection()->Execute(QStringLiteral("SELECT * FROM ") + UpdateTable() +
                                                     QStringLiteral(" WHERE 1 = 0"), {});
    defsFromResult(FieldDefs(), rs);
}

void TFDTable::InternalOpen()
{
    // Makes the next DefaultKeyFields read the catalog again, in case the key changed since the
    // last open.
    FKeysRead = false;
    TFDRdbmsDataSet::InternalOpen();
}

// Reads the key only when Send first needs it and KeyFields is empty; later calls use the cached
// list.
QStringList TFDTable::DefaultKeyFields() const
{
    if (!Connection())
        return {};
    if (FKeysRead)
        return FKeys;
    FKeys.clear();
    // Marked as read even if no primary key is found, so such a table does not cost a catalog
    // query for each change sent.
    FKeysRead = true;
    const TFDResultSet indexes = FDReadMetaInfo(*Connection(), TFDPhysMetaInfoKind::mkIndexes, FTableName, {}, FSchemaName);
    const int nameCol = FDColumnIndex(indexes, QStringLiteral("INDEX_NAME"));
    const int typeCol = FDColumnIndex(indexes, QStringLiteral("INDEX_TYPE"));
    for (const auto& row : indexes.Rows) {
        // Type 2 is the primary index. Its columns, possibly several, form the key, and the search
        // ends there.
        if (row[std::size_t(typeCol)].Value.ToInteger() != 2)
            continue;
        const QString index = row[std::size_t(nameCol)].Value.ToString();
        const TFDResultSet cols = FDReadMetaInfo(*Connection(), TFDPhysMetaInfoKind::mkIndexFields, index, FTableName, FSchemaName);
        const int colCol = FDColumnIndex(cols, QStringLiteral("COLUMN_NAME"));
        for (const auto& c : cols.Rows)
            FKeys << c[std::size_t(colCol)].Value.ToString();
        return FKeys;
    }
    return FKeys;
}

// ---------------------------------------------------------------------------

TFDMetaInfoQuery::TFDMetaInfoQuery(TComponent* owner) : TFDRdbmsDataSet(owner)
{
    FetchOptions().RowsetSize = 10000;
    // A catalog listing has no table of its own that edits could go to.
    SetReadOnly(true);
}

TFDResultSet TFDMetaInfoQuery::Fetch()
{
    CheckConnection();
    // The kind and names are read at fetch time, so setting them on an open data set changes
    // nothing until its rows are fetched again.
    return FDReadMetaInfo(*Connection(), FKind, FObjectName, FBaseObjectName, FSchemaName);
}
