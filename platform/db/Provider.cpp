/*
 * Copies the rows of a source data set into a client's record store and later writes the client's
 * changed rows back. Fetch builds the store from the source's data fields and fills it row by row;
 * ApplyUpdates walks the client's records, inserts, deletes or edits the matching source rows, and
 * commits in the client those that went through. Both need a data set, open it when it is closed
 * and move its own cursor. The provider does not own the data set and learns of its end through a
 * free notification.
 */
#include "Provider.h"

#include "ClientDataSet.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Reflection.h"

#include <cstring>

const TClassInfo& TDataSetProvider::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDataSetProvider>("TDataSetProvider")
                                     .Parent<TComponent>()
                                     .Factory()
                                     .Factory<TComponent*>());
    return info;
}

TDataSetProvider::TDataSetProvider(TComponent* owner) : TComponent(owner) {}

TDataSetProvider::~TDataSetProvider()
{
    // Takes back the free notification, so that the data set does not keep a pointer to a
    // destroyed provider.
    SetDataSet(nullptr);
}

void TDataSetProvider::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->FreeNotification(this);
}

void TDataSetProvider::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The data set is going away, so the pointer is simply dropped; a later Fetch or ApplyUpdates
    // then raises "Missing data set".
    if (operation == TOperation::opRemove && component == FDataSet)
        FDataSet = nullptr;
}

void TDataSetProvider::Fetch(TClientDataSet& client, bool metadataOnly)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("%1: Missing data set").arg(Name()));
    TDataSet& source = *FDataSet;
    if (!source.Active())
        source.Open();
    TFieldDefs defs(nullptr);
    // Grows in step with defs: fields[i] belongs to definition i, and the copy below uses the same
    // i for the slot and the blob. A field skipped here must be skipped in both.
    QList<TField*> fields;
    for (TField* field : source.Fields()) {
        if (field->FieldKind() != TFieldKind::fkData)
            continue;
        defs.Add(field->FieldName(), field->DataType(), field->IsBlob() ? 0 : field->Size(), field->Required());
        TFieldDef* def = defs.Items(defs.Count() - 1);
        if (const auto* bcd = dynamic_cast<const TBCDField*>(field))
            def->SetPrecision(bcd->Precision());
        else if (const auto* fmt = dynamic_cast<const TFMTBCDField*>(field))
            def->SetPrecision(fmt->Precision());
        if (field->ReadOnly())
            def->SetAttributes(def->Attributes().Include(TFieldAttribute::faReadonly));
        fields.append(field);
    }
    // Also done for metadataOnly, which leaves the client with definitions and no rows copied.
    client.CreateStore(defs);
    if (!metadataOnly) {
        // The copy runs on the source's own cursor, so its place is noted before the first move,
        // and the controls are held off until it is back.
        const TBookmark position = source.Bookmark();
        source.DisableControls();
        try {
            source.First();
            while (!source.Eof()) {
                TClientDataSet::TRecord* record = client.NewStoreRecord();
                for (int i = 0; i < fields.size(); ++i) {
                    TField* field = fields[i];
                    // The first byte of a slot tells whether there is a value, and the value
                    // starts at the byte after it. A null field is skipped before that byte is
                    // set. Blob contents go to Blobs, and the slot then holds just the mark.
                    char* slot = record->Data.data() + client.SlotOffset(i);
                    // The rows of a data-set field stay with the source
                    // (the copy holds flat values only).
                    if (field->IsNull() || field->DataType() == TFieldType::ftDataSet)
                        continue;
                    if (field->IsBlob()) {
                        record->Blobs[std::size_t(i)] = field->AsBytes();
                    } else {
                        // GetData writes into a buffer of the field's own size, and the smaller of
                        // the two sizes is copied: a DataSize of 8 and a SlotSize of 4 copy 4
                        // bytes.
                        QByteArray value(field->DataSize(), '\0');
                        field->GetData(value.data());
                        std::memcpy(slot + 1, value.constData(),
                                    std::size_t(std::min<qsizetype>(value.size(), client.SlotSize(i))));
                    }
                    slot[0] = 1;
                }
                source.Next();
            }
        } catch (...) {
            source.EnableControls();
            // Sets the store up again and takes back the data mark, so that a source read halfway
            // does not pass for a complete one.
            client.CreateStore(defs);
            client.FHasData = false;
            throw;
        }
        // Without a usable bookmark the source stays at its end, where the loop left it.
        if (!position.isEmpty() && source.BookmarkValid(position))
            source.GotoBookmark(position);
        source.EnableControls();
    }
    client.FUnsaved = false;
}

int TDataSetProvider::ApplyUpdates(TClientDataSet& client, int maxErrors)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("%1: Missing data set").arg(Name()));
    TDataSet& source = *FDataSet;
    if (!source.Active())
        source.Open();
    // Key: the fields marked pfInKey, else every non-blob field.
    QList<int> keyDefs, allDefs;
    QStringList keyNames;
    const TFieldDefs& defs = client.StoreDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        // A client field that the source does not have goes into neither list, so it is neither
        // searched by nor written.
        TField* sourceField = source.FindField(defs.Items(i)->Name());
        if (!sourceField)
            continue;
        allDefs.append(i);
        if (sourceField->ProviderFlags().Contains(TProviderFlag::pfInKey)) {
            keyDefs.append(i);
            keyNames.append(defs.Items(i)->Name());
        }
    }
    // Nested data sets are left out here like blobs. With ID, NAME and a blob PHOTO, none of them
    // marked, the key is "ID;NAME".
    if (keyDefs.isEmpty())
        for (int i : allDefs)
            if (!IsBlobFieldType(defs.Items(i)->DataType()) && defs.Items(i)->DataType() != TFieldType::ftDataSet) {
                keyDefs.append(i);
                keyNames.append(defs.Items(i)->Name());
            }
    int errors = 0;
    // The ids wait here until the loop is over, because CommitRecord may change the records and
    // the log that the loop is walking.
    std::vector<int> done;
    auto locate = [&](const QByteArray& data, const std::vector<QByteArray>& blobs) {
        const QList<Variant> key = client.RowValues(data, blobs, keyDefs);
        // One key field is searched by its bare value, several by an array in the order of
        // keyNames: 7 for "ID", but 7 and 2 for "ID;LINE".
        const Variant keyValue = key.size() == 1 ? key[0] : VarArrayOf(key);
        if (!source.Locate(keyNames.join(u';'), keyValue, {}))
            throw EDatabaseError(QStringLiteral("Record not found or changed by another user"));
    };
    auto assign = [&](const TClientDataSet::TRecord& record) {
        // The values follow allDefs, while slots and blobs go by definition number. With allDefs
        // holding 0 and 2, k = 1 means values[1] but Blobs[2].
        const QList<Variant> values = client.RowValues(record.Data, record.Blobs, allDefs);
        for (int k = 0; k < allDefs.size(); ++k) {
            TField* f = source.FieldByName(defs.Items(allDefs[k])->Name());
            if (f->ReadOnly())
                continue;
            if (defs.Items(allDefs[k])->DataType() == TFieldType::ftDataSet) {
                // A nested field that has a value makes the whole record fail and count as an
                // error; an empty one is passed over.
                if (record.Data[client.SlotOffset(allDefs[k])])
                    throw EDatabaseError(QStringLiteral("Field '%1': nested rows cannot be applied through a provider")
                                             .arg(f->FieldName()));
                continue;
            }
            if (f->IsBlob())
                f->SetAsBytes(record.Blobs[std::size_t(allDefs[k])]);
            else
                f->SetAsVariant(values[k]);
        }
    };
    for (const auto& r : client.Records()) {
        // Tested before each record: with maxErrors 0 the first failure ends the run, with 2 the
        // third does, and a negative number lets it go on to the end.
        if (maxErrors >= 0 && errors > maxErrors)
            break;
        const TClientDataSet::TRecord& record = *r;
        const bool inserted = record.Status == TUpdateStatus::usInserted;
        if (record.Status == TUpdateStatus::usUnmodified && !record.Deleted)
            continue;
        // The source never had this row, so there is nothing to send, but it still has to be
        // committed in the client.
        if (inserted && record.Deleted) {
            done.push_back(record.Id);
            continue;
        }
        // The values the source still has: before the first logged change.
        QByteArray original = record.Data;
        std::vector<QByteArray> originalBlobs = record.Blobs;
        // The first match is the oldest change. If a key went from 5 to 6 to 7, that entry holds
        // 5, which is what the source can be searched for. Without an entry the current data
        // serves.
        for (const auto& e : client.FLog)
            if (e.recordId == record.Id && e.kind == TClientDataSet::TLogEntry::Kind::Modify) {
                original = e.data;
                originalBlobs = e.blobs;
                break;
            }
        try {
            if (inserted) {
                source.Append();
                assign(record);
                source.Post();
            } else if (record.Deleted) {
                locate(original, originalBlobs);
                source.Delete();
            } else {
                locate(original, originalBlobs);
                source.Edit();
                assign(record);
                source.Post();
            }
            done.push_back(record.Id);
        } catch (const Exception&) {
            // Leaves the edit or insert state, so that the next record does not start inside a
            // half-written one. The failed record is not in done and stays pending.
            if (source.State() == TDataSetState::dsEdit || source.State() == TDataSetState::dsInsert)
                source.Cancel();
            ++errors;
        }
    }
    for (int id : done)
        client.CommitRecord(id);
    client.Resync({});
    return errors;
}
