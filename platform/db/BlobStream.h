#pragma once

#include "FieldTypes.h"
#include "Streams.h"

#include <QByteArray>

class TField;

// The platform's stream on a blob field of the active record: it holds the
// value in memory and hands a changed value back to the data set when it is
// destroyed. Data sets whose blobs live elsewhere return their own stream
// from CreateBlobStream.
class TBlobStream : public TMemoryStream
{
public:
    // Opening for writing needs an editable field of a data set in edit or
    // insert mode (EDatabaseError otherwise); bmWrite starts empty.
    TBlobStream(TField* field, TBlobStreamMode mode);
    ~TBlobStream() override;

    int64_t Write(const void* buffer, int64_t count) override;
    void SetSize(int64_t newSize) override;
    TField* Field() const { return FField; }

private:
    TField* FField;
    TBlobStreamMode FMode;
    bool FModified = false;
};
