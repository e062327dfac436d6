#pragma once

#include "DataSource.h"
#include "Variant.h"

#include <QString>
#include <functional>

class TClientDataSet;
class TDataSet;
class TField;
class TFields;

// A data source that does not put its data set into edit mode when a bound
// control is typed into.
class TPzDataSource : public TDataSource
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDataSource(TComponent* owner = nullptr);
    void Loaded() override;
};

// Asked for every field the XML routines write; Include arrives True.
using TPzDbIncludeFieldEvent =
    std::function<void(TObject* sender, const QString& masterField, TField* field, bool& include)>;
// Lets the export change the value written for a field.
using TExportGetFieldValue = std::function<void(TField* field, Variant& value)>;

// Copies the current record of `source` into `dest`, field by position.
void CopyRecordValues(TDataSet* source, TClientDataSet* dest);
// Appends a record to `dest` holding the current record of `source`; the
// new record is cancelled when filling or posting fails.
void AppendRecordCopy(TDataSet* source, TClientDataSet* dest);
// ObjectClassName, else TableName, else the component name.
QString GetDataSetDisplayName(const TDataSet* dataSet);

// The field's value as escaped element text.
QString FieldValueToXMLText(const TField* field);
QString DataSetRecordToXML(const QString& recordTag, const QString& path, TDataSet* dataSet,
                           const TPzDbIncludeFieldEvent& onIncludeField,
                           const TExportGetFieldValue& onGetFieldValue);
QString DataSetToXML(const QString& recordTag, const QString& path, TDataSet* dataSet, bool currentOnly,
                     const TPzDbIncludeFieldEvent& onIncludeField, const TExportGetFieldValue& onGetFieldValue);
QString FieldDefsToXML(const QString& listTag, const QString& fieldTag, const QString& nestedTag,
                       const TFields& fields, const TPzDbIncludeFieldEvent& onIncludeField);
