/*
 * Exports data set records and field definitions as XML text, copies records into a client data
 * set and picks a display name for a data set. Record export is a mutual recursion: DataSetToXML
 * walks the records, DataSetRecordToXML writes one, and a field with a nested data set leads back
 * to DataSetToXML with a longer path. Other values go through FieldValueToXMLText unless the
 * caller supplies a value event. The walk uses the data set's own cursor, so the export moves it.
 */
#include "PzDB.h"

#include "ClientDataSet.h"
#include "DataSet.h"
#include "Fields.h"
#include "PzStrUtils.h"
#include "PzTypInfo.h"
#include "PzXMLUtils.h"
#include "Reflection.h"

const TClassInfo& TPzDataSource::ClassInfo()
{
    // Built once, on the first call. The declared default 0 agrees with the constructor's
    // SetAutoEdit(false); change the two together.
    static const TClassInfo info(TClassInfoBuilder<TPzDataSource>("TPzDataSource")
                                     .Parent<TDataSource>()
                                     .Factory()
                                     .Property("AutoEdit", &TPzDataSource::AutoEdit, &TPzDataSource::SetAutoEdit)
                                     .Default(0));
    return info;
}

TPzDataSource::TPzDataSource(TComponent* owner) : TDataSource(owner)
{
    SetAutoEdit(false);
}

void TPzDataSource::Loaded()
{
    TDataSource::Loaded();
}

void CopyRecordValues(TDataSet* source, TClientDataSet* dest)
{
    // Fields are paired by position, not by name, and the target's count sets the range: the
    // source needs at least as many fields, in the same order. Further source fields are ignored.
    for (int i = 0; i < dest->Fields().Count(); ++i) {
        TField* from = source->Fields()[i];
        TField* to = dest->Fields()[i];
        // The source field's class alone decides whether the value travels as text or as a
        // Variant.
        if (dynamic_cast<TStringField*>(from) || dynamic_cast<TMemoField*>(from))
            to->SetAsString(from->AsString());
        else
            to->SetValue(from->Value());
    }
}

void AppendRecordCopy(TDataSet* source, TClientDataSet* dest)
{
    dest->Append();
    try {
        CopyRecordValues(source, dest);
        dest->Post();
    } catch (...) {
        // Drops the half-filled record, so a failed copy or Post does not leave the target in
        // insert state; the caller still gets the exception.
        dest->Cancel();
        throw;
    }
}

QString GetDataSetDisplayName(const TDataSet* dataSet)
{
    if (!dataSet)
        return {};
    // The order is the priority: an empty ObjectClassName with TableName "Orders" gives "Orders",
    // and the component's name is used only when both are missing or empty.
    for (const char* prop : {"ObjectClassName", "TableName"}) {
        const QString value = GetStrPropIfExists(*dataSet, QString::fromLatin1(prop));
        if (!value.isEmpty())
            return value;
    }
    return dataSet->Name();
}

QString FieldValueToXMLText(const TField* field)
{
    QString text;
    if (dynamic_cast<const TDateTimeField*>(field)) {
        // Zero is the day of no date; as a time it is midnight, a value like
        // any other, and written.
        if (!field->IsNull() && (field->AsDateTime() != 0 || dynamic_cast<const TTimeField*>(field)))
            text = field->DisplayText();
    } else if (dynamic_cast<const TNumericField*>(field)) {
        // A null number is written as no text, not as 0.
        if (field->IsNull())
            text.clear();
        else if (dynamic_cast<const TLargeintField*>(field))
            text = field->Text();
        else if (dynamic_cast<const TIntegerField*>(field))
            text = QString::number(field->AsLargeInt());
        else if (dynamic_cast<const TCurrencyField*>(field))
            text = CurrToDotStr(field->AsCurrency());
        else if (dynamic_cast<const TFloatField*>(field))
            text = FloatToDotStr8(field->AsFloat());
        else
            text = field->Text();
    } else {
        text = field->Text();
    }
    // The one place where the branches above are escaped; a caller that escaped the result again
    // would turn "&amp;" into "&amp;amp;".
    return EscapeXMLText(text);
}

QString DataSetRecordToXML(const QString& recordTag, const QString& path, TDataSet* dataSet,
                           const TPzDbIncludeFieldEvent& onIncludeField,
                           const TExportGetFieldValue& onGetFieldValue)
{
    QString content;
    for (TField* field : dataSet->Fields()) {
        bool include = true;
        if (onIncludeField)
            onIncludeField(dataSet, path, field, include);
        if (!include)
            continue;
        if (auto* nested = dynamic_cast<TDataSetField*>(field)) {
            const QString& name = field->FieldName();
            // Splits at the last dot: "Order.Lines" gives the record tag "Lines" inside one
            // enclosing "Order" element, while the path keeps the full name.
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            const QString last = dot < 0 ? name : name.mid(dot + 1);
            const QString prefix = dot < 0 ? QString() : name.left(dot);
            if (!nested->NestedDataSet())
                continue;
            // Passes false for currentOnly, so the nested records are all visited even when the
            // outer call asked for just the current one.
            const QString inner = DataSetToXML(last, path + QLatin1Char('.') + name, nested->NestedDataSet(), false,
                                               onIncludeField, onGetFieldValue);
            if (!inner.isEmpty())
                content += prefix.isEmpty() ? inner : XMLElement(prefix, inner);
            continue;
        }
        QString text;
        // The event replaces FieldValueToXMLText entirely: its number formats and its rule for
        // zero dates do not apply here.
        if (onGetFieldValue) {
            Variant value = field->Value();
            onGetFieldValue(field, value);
            // The event changes a value, not markup: the text is escaped
            // like any other, or a "<" or "&" in it would break the file.
            text = value.IsNull() ? QString() : EscapeXMLText(VarToStr(value));
        } else {
            text = FieldValueToXMLText(field);
        }
        content += XMLElement(field->FieldName(), text);
    }
    // A record whose fields were all left out yields no text rather than an empty element.
    return content.isEmpty() ? QString() : XMLElement(recordTag, content);
}

QString DataSetToXML(const QString& recordTag, const QString& path, TDataSet* dataSet, bool currentOnly,
                     const TPzDbIncludeFieldEvent& onIncludeField, const TExportGetFieldValue& onGetFieldValue)
{
    if (currentOnly)
        return DataSetRecordToXML(recordTag, path, dataSet, onIncludeField, onGetFieldValue);
    QString result;
    // Starts from the first record whatever the current one is, and leaves the cursor at the end;
    // the currentOnly branch does not move this data set.
    dataSet->First();
    while (!dataSet->Eof()) {
        result += DataSetRecordToXML(recordTag, path, dataSet, onIncludeField, onGetFieldValue);
        dataSet->Next();
    }
    return result;
}

QString FieldDefsToXML(const QString& listTag, const QString& fieldTag, const QString& nestedTag,
                       const TFields& fields, const TPzDbIncludeFieldEvent& onIncludeField)
{
    QString content;
    for (TField* field : fields) {
        bool include = true;
        // The event receives an empty path here, at nested levels too, so a handler shared with
        // the record export cannot tell levels apart by path.
        if (onIncludeField)
            onIncludeField(fields.DataSet(), QString(), field, include);
        if (!include)
            continue;
        // Names and labels are text of the element, escaped as values are.
        content += XMLElement(fieldTag, XMLElement(QStringLiteral("FieldName"), EscapeXMLText(field->FieldName()))
                                            + XMLElement(QStringLiteral("DisplayLabel"),
                                                         EscapeXMLText(field->DisplayLabel()))
                                            + XMLElement(QStringLiteral("DataType"), EnumName(field->DataType()))
                                            + XMLElement(QStringLiteral("Size"), QString::number(field->Size()))
                                            + XMLElement(QStringLiteral("Visible"),
                                                         field->Visible() ? QStringLiteral("-1") : QStringLiteral("0")));
        if (auto* nested = dynamic_cast<TDataSetField*>(field); nested && nested->NestedDataSet())
            content += XMLElement(nestedTag, FieldDefsToXML(nestedTag, listTag, fieldTag,
                                                            nested->NestedDataSet()->Fields(), onIncludeField));
    }
    return content.isEmpty() ? QString() : XMLElement(listTag, content);
}
