/*
 * Buffers a blob field's value in memory and stores it in the data set on destruction. The
 * constructor checks that the field may be written and, except in write mode, loads the current
 * value; writing or resizing marks the buffer as changed, and an unchanged buffer is not stored.
 * The field and its data set must outlive the stream.
 */
#include "BlobStream.h"

#include "DataSet.h"
#include "Fields.h"

TBlobStream::TBlobStream(TField* field, TBlobStreamMode mode) : FField(field), FMode(mode)
{
    TDataSet* ds = field->DataSet();
    if (!ds)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(field->DisplayName()));
    if (mode != TBlobStreamMode::bmRead) {
        if (field->ReadOnly())
            DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()), ds);
        if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
            DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), ds);
    }
    if (mode == TBlobStreamMode::bmWrite)
        FModified = true; // a fresh value, even when nothing is written
    else
        ds->GetBlobData(field, FData);
}

TBlobStream::~TBlobStream()
{
    if (!FModified)
        return;
    // An exception leaving a destructor would end the program, so a failed store is dropped here.
    try {
        FField->DataSet()->SetBlobData(FField, FData);
        if (auto* blob = dynamic_cast<TBlobField*>(FField))
            blob->SetModified(true);
    } catch (...) {
        // A destructor cannot report; the checks at creation make this rare.
    }
}

int64_t TBlobStream::Write(const void* buffer, int64_t count)
{
    if (FMode == TBlobStreamMode::bmRead)
        throw EWriteError(QStringLiteral("Stream write error"));
    FModified = true;
    return TMemoryStream::Write(buffer, count);
}

void TBlobStream::SetSize(int64_t newSize)
{
    if (FMode == TBlobStreamMode::bmRead)
        throw EWriteError(QStringLiteral("Stream write error"));
    FModified = true;
    TMemoryStream::SetSize(newSize);
}
