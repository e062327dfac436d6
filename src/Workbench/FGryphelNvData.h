#pragma once

// Small readings of the workspace's data sets shared by the main window's
// units.

#include "DataSet.h"
#include "Fields.h"

#include <QString>

namespace GryphelNvData {

// Whether the data set is being edited or has a record being inserted.
inline bool IsEditing(const TDataSet* dataSet)
{
    return dataSet && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
}

// The current record's text of `field`; empty for a closed or empty data
// set or a field it does not have.
inline QString FieldText(TDataSet* dataSet, const char* field)
{
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return QString();
    TField* f = dataSet->FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

} // namespace GryphelNvData
