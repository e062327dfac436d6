/*
 * Extends a client data set so that it can fill itself with default records when opened, report
 * field changes, and save its data as sorted, indented XML. Opening goes through SetActive, which
 * in memory-table mode creates the data if there is none and then runs LoadDefaultRecords and
 * FillDefaultRecords. CloseCursor and ApplyUpdates can each write the data to FileName; for XML
 * they then hand the file to ReformatDataPacketFile, which reads it back, sorts it with a
 * generated XSL stylesheet and indents it. LoadFromDataSet stands apart and copies another data
 * set through a short-lived provider.
 */
#include "PzDBClient.h"

#include "DataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Format.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Provider.h"
#include "PzCommonMessages.h"
#include "PzDB.h"
#include "PzFields.h"
#include "PzStrUtils.h"
#include "PzXMLUtils.h"
#include "PzXXslUtils.h"
#include "Reflection.h"
#include "Strings.h"

#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Default-record texts are read with fixed settings, whatever the user's are.
TFormatSettings DefaultRecordSettings()
{
    // Starts from a copy of the global settings, so the process-wide date format stays as it is;
    // values not set here still follow the user's.
    TFormatSettings settings = FormatSettings;
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.DateSeparator = QLatin1Char('/');
    settings.TimeSeparator = QLatin1Char(':');
    return settings;
}

// Converts one default text by the field's type. Types without a case, such as ftLargeint or
// ftWideString, raise an error naming the field.
void SetDefaultValue(TField* field, const QString& text)
{
    using enum TFieldType;
    const TFormatSettings settings = DefaultRecordSettings();
    switch (field->DataType()) {
    case ftString: case ftMemo:
        field->SetAsString(text);
        break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        field->SetAsInteger(StrToInt(text));
        break;
    case ftBoolean:
        // The first letter decides: "True" and "yes" give true, "1" and "False" give false. The
        // empty test comes first because text[0] needs a character.
        field->SetAsBoolean(!text.isEmpty()
                            && QStringLiteral("TtYy").contains(text[0]));
        break;
    case ftFloat: case ftCurrency: {
        QString number = text;
        // Default texts may use a comma as decimal mark: "2,5" becomes "2.5" where the user's
        // separator is a point. The global settings are used here because StrToFloat is called
        // without settings of its own.
        number.replace(QLatin1Char(','), FormatSettings.DecimalSeparator);
        field->SetAsFloat(StrToFloat(number));
        break;
    }
    case ftDate: case ftTime: case ftDateTime:
        // An empty text clears the field. Otherwise StrToDateTime gets both a date and a time:
        // "05/03/2024" is read as "05/03/2024 00:00:00", and "14:30:00" as "01/01/01 14:30:00".
        if (text.isEmpty())
            field->Clear();
        else if (field->DataType() == ftDate)
            field->SetAsDateTime(StrToDateTime(text + QStringLiteral(" 00:00:00"), settings));
        else if (field->DataType() == ftTime)
            field->SetAsDateTime(StrToDateTime(QStringLiteral("01/01/01 ") + text, settings));
        else
            field->SetAsDateTime(StrToDateTime(text, settings));
        break;
    default:
        DatabaseError(Format(PzCommonMessages::TIPO_CAMPO_NON_SUPPORTATO(), {field->DisplayName()}));
    }
}

// Gives the data-type for a sort key. An empty result makes the caller leave the attribute out,
// and XSLT then sorts as text.
QString SortTypeWord(TFieldType type)
{
    using enum TFieldType;
    switch (type) {
    case ftString: case ftDate: case ftTime: case ftDateTime: case ftMemo: case ftFmtMemo: case ftFixedChar:
    case ftWideString:
        return QStringLiteral("text");
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd:
        return QStringLiteral("number");
    default:
        return {};
    }
}

// Builds an identity copy with a special template for ROWDATA. The sort lines go directly behind
// the opening for-each, because XSLT wants xsl:sort before the other content there. Without sort
// lines the rows keep their order.
QString SortStylesheet(const QString& sortLines)
{
    const QString header = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">\r\n"
        "  <xsl:output method=\"xml\" version=\"1.0\" encoding=\"UTF-8\" indent=\"no\" standalone=\"yes\"/>\r\n"
        "  <xsl:template match=\"*\">\r\n"
        "    <xsl:copy>\r\n"
        "      <xsl:apply-templates select=\"@*|node()\"/>\r\n"
        "    </xsl:copy>\r\n"
        "  </xsl:template>\r\n"
        "  <xsl:template match=\"@*|text()|comment()|processing-instruction\">\r\n"
        "    <xsl:copy-of select=\".\"/>\r\n"
        "  </xsl:template>\r\n"
        "  <xsl:template match=\"ROWDATA\">\r\n"
        "    <xsl:copy>\r\n"
        "      <xsl:apply-templates select=\"@*\"/>\r\n"
        "      <xsl:for-each select=\"ROW\">\r\n");
    const QString tail = QStringLiteral(
        "\r\n"
        "        <xsl:copy>\r\n"
        "          <xsl:apply-templates select=\"@*|node()\"/>\r\n"
        "        </xsl:copy>\r\n"
        "      </xsl:for-each>\r\n"
        "    </xsl:copy>\r\n"
        "  </xsl:template>\r\n"
        "</xsl:stylesheet>");
    return header + sortLines + tail;
}

} // namespace

// The info is built once, on the first call. PzClassName is given a getter alone and so cannot be
// written through the property.
const TClassInfo& TPzClientDataSet::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzClientDataSet>("TPzClientDataSet")
            .Parent<TClientDataSet>()
            .Factory()
            .Property("Active", [](const TPzClientDataSet& ds) { return ds.Active(); },
                      [](TPzClientDataSet& ds, bool value) { ds.SetActive(value); })
            .Stored(false)
            .Property("AfterCreateFields", &TPzClientDataSet::AfterCreateFields, &TPzClientDataSet::AfterCreateFields)
            .Property("TableName", &TPzClientDataSet::TableName, &TPzClientDataSet::SetTableName)
            .Property("BeforeDefaultsRecords", &TPzClientDataSet::BeforeDefaultsRecords,
                      &TPzClientDataSet::BeforeDefaultsRecords)
            .Property("AsMemTable", &TPzClientDataSet::AsMemTable, &TPzClientDataSet::SetAsMemTable)
            .Property("OnFieldChange", &TPzClientDataSet::OnFieldChange, &TPzClientDataSet::OnFieldChange)
            .Property("DataPacketFormat", &TPzClientDataSet::DataPacketFormat, &TPzClientDataSet::SetDataPacketFormat)
            .Property("BeforeSaveReformatXML", &TPzClientDataSet::BeforeSaveReformatXML,
                      &TPzClientDataSet::BeforeSaveReformatXML)
            .Property("PzClassName", &TPzClientDataSet::PzClassName));
    return info;
}

TPzClientDataSet::TPzClientDataSet(TComponent* owner)
    : TClientDataSet(owner), FDefaultRecords(std::make_unique<TStringList>())
{
}

TPzClientDataSet::~TPzClientDataSet() = default;

// Null empties the list and turns memory-table mode off. SetAsMemTable can still change the mode
// afterwards.
void TPzClientDataSet::SetDefaultRecords(const TStrings* value)
{
    FDefaultRecords->Clear();
    if (value)
        FDefaultRecords->AddStrings(*value);
    FAsMemTable = value && value->Count() > 0;
}

QString TPzClientDataSet::PzClassName() const
{
    return GetDataSetDisplayName(this);
}

void TPzClientDataSet::SetActive(bool value)
{
    // Closing goes straight to the base class. So does a nested open while FOpening is set, for
    // instance from an event handler, which keeps the default records from being loaded twice.
    if (!value || FOpening) {
        TClientDataSet::SetActive(value);
        return;
    }
    FOpening = true;
    try {
        if (FAsMemTable) {
            if (!HasData())
                CreateDataSet();
            TClientDataSet::SetActive(true);
            LoadDefaultRecords();
        } else {
            TClientDataSet::SetActive(true);
        }
    } catch (...) {
        // The flag must fall on failure too, or later opens would take the nested path and skip
        // the default records.
        FOpening = false;
        throw;
    }
    FOpening = false;
}

void TPzClientDataSet::LoadDefaultRecords()
{
    if (BeforeDefaultsRecords)
        BeforeDefaultsRecords(this);
    FillDefaultRecords();
}

void TPzClientDataSet::FillDefaultRecords()
{
    // Rows already present win, so reopening a filled table adds no second set of defaults.
    if (FDefaultRecords->Count() == 0 || RecordCount() > 0)
        return;
    DisableControls();
    auto finish = [this] {
        First();
        EnableControls();
    };
    try {
        for (int line = 0; line < FDefaultRecords->Count(); ++line) {
            Append();
            try {
                // An empty line splits into one empty value, so it fits a data set with a single
                // field definition and raises the count error for others.
                const QStringList values = FDefaultRecords->Strings(line).split(QLatin1Char('|'));
                if (values.size() != FieldDefs().Count() || values.size() > 255)
                    DatabaseError(Format(PzCommonMessages::ERRORE_NUM_CAMPI_DEFAULTRECORDS(), {line + 1, Name()}));
                // Values follow the order of the field definitions; the field is looked up by
                // name, so the order of the field objects does not matter.
                for (int i = 0; i < values.size(); ++i)
                    SetDefaultValue(FieldByName(FieldDefs()[i]->Name()), values[i]);
                Post();
            } catch (...) {
                // Drops the half-filled record of the failing line. Rows posted from earlier lines
                // stay.
                Cancel();
                throw;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TPzClientDataSet::DoFieldChange(TField* field)
{
    if (OnFieldChange)
        OnFieldChange(field);
}

void TPzClientDataSet::DataEvent(TDataEvent event, intptr_t info)
{
    // The base class handles the event first, so OnFieldChange runs after it. For deFieldChange,
    // info carries the field pointer, and 0 means there is no field to report.
    TClientDataSet::DataEvent(event, info);
    if (event == TDataEvent::deFieldChange && info != 0)
        DoFieldChange(reinterpret_cast<TField*>(info));
}

TFieldClass TPzClientDataSet::GetFieldClass(TFieldType type) const
{
    return PzFieldClasses(type);
}

void TPzClientDataSet::CreateFields()
{
    TClientDataSet::CreateFields();
    if (AfterCreateFields)
        AfterCreateFields(this);
}

// Saves before closing unless there is no file name, the component is in the designer, or nothing
// changed and the file exists. An unchanged data set whose file is missing is therefore still
// written.
void TPzClientDataSet::CloseCursor()
{
    const bool changed = HasUnsavedChanges();
    // A copy is needed, because FileName is emptied during the close and restored from here.
    const QString fileName = FileName();
    if (fileName.isEmpty() || ComponentState().Contains(TComponentStateFlag::csDesigning)
        || (!changed && QFileInfo::exists(fileName))) {
        TClientDataSet::CloseCursor();
        return;
    }
    SaveToFile(fileName, FDataPacketFormat);
    // With no name set, the base close has no file to write to. Both the normal and the failing
    // path put the name back.
    SetFileName(QString());
    try {
        TClientDataSet::CloseCursor();
    } catch (...) {
        SetFileName(fileName);
        throw;
    }
    SetFileName(fileName);
    if (FDataPacketFormat != TDataPacketFormat::dfBinary)
        ReformatDataPacketFile(this, fileName, FDataPacketFormat);
}

// With a provider or without a file name the base class does the work. Otherwise the data goes to
// the file, maxErrors plays no part and the result is 0. BeforeSaveReformatXML fires on both
// paths.
int TPzClientDataSet::ApplyUpdates(int maxErrors)
{
    if (BeforeSaveReformatXML)
        BeforeSaveReformatXML(this);
    if (!ProviderName().isEmpty() || FileName().isEmpty())
        return TClientDataSet::ApplyUpdates(maxErrors);
    // Merging first leaves no pending changes in the packet, and ReformatDataPacketFile sorts just
    // those packets that hold no change log.
    if (Active())
        MergeChangeLog();
    // XML is written for an "xml" extension in any letter case, combined with an XML format. Other
    // extensions get the binary format whatever FDataPacketFormat says.
    if (SameText(QFileInfo(FileName()).suffix(), QStringLiteral("XML"))
        && FDataPacketFormat != TDataPacketFormat::dfBinary)
        SaveToFileReformatted(this, FDataPacketFormat);
    else
        SaveToFile(FileName(), TDataPacketFormat::dfBinary);
    return 0;
}

void TPzClientDataSet::ResetFieldsAndIndexes()
{
    FieldDefs().Clear();
    IndexDefs().Clear();
    SetIndexFieldNames(QString());
    SetIndexName(QString());
}

bool TPzClientDataSet::IndexExists(const QString& indexName) const
{
    QStringList names;
    GetIndexNames(names);
    for (const QString& name : names)
        if (SameText(name, indexName))
            return true;
    return false;
}

// Gives Null without IndexFieldNames, the bare value for one index field, and an array for more:
// three fields give bounds 0 to 2, in index order.
Variant TPzClientDataSet::GetIndexFieldValues(TFieldValueType valueType) const
{
    if (IndexFieldNames().isEmpty())
        return Variant::Null();
    auto valueOf = [valueType](const TField* field) {
        switch (valueType) {
        case TFieldValueType::fvOld: return field->OldValue();
        case TFieldValueType::fvNew: return field->NewValue();
        default: return field->Value();
        }
    };
    const int count = IndexFieldCount();
    if (count == 1)
        return valueOf(IndexFields(0));
    Variant result = VarArrayCreate(0, count - 1);
    for (int i = 0; i < count; ++i)
        result.SetElement(i, valueOf(IndexFields(i)));
    return result;
}

// The format must be an XML one, since the rewrite reads the file as text; ApplyUpdates takes care
// of that before calling.
void SaveToFileReformatted(TClientDataSet* clientDataSet, TDataPacketFormat format)
{
    clientDataSet->SaveToFile(clientDataSet->FileName(), format);
    ReformatDataPacketFile(clientDataSet, clientDataSet->FileName(), format);
}

void LoadFromDataSet(TClientDataSet* clientDataSet, TDataSet* source)
{
    Assert(clientDataSet != nullptr, QStringLiteral("Client data set not assigned"));
    clientDataSet->Close();
    // Without a file name the open below takes its data from the provider. The name is not put
    // back afterwards.
    clientDataSet->SetFileName(QString());
    // -1 asks for all records in one packet, which matters because the provider is gone when this
    // function returns.
    clientDataSet->SetPacketRecords(-1);
    // Opening through the provider may open the source, so its earlier state is noted and cleanUp
    // closes it again if it was closed.
    const bool wasActive = source->Active();
    auto provider = std::make_unique<TDataSetProvider>(clientDataSet->Owner());
    auto cleanUp = [&] {
        // The client never keeps a pointer to the provider that goes away here.
        clientDataSet->SetProvider(nullptr);
        provider->SetDataSet(nullptr);
        provider.reset();
        if (!wasActive)
            source->Close();
    };
    try {
        provider->SetDataSet(source);
        clientDataSet->SetProvider(provider.get());
        clientDataSet->Open();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void ReformatDataPacketFile(TClientDataSet* clientDataSet, const QString& fileName, TDataPacketFormat format)
{
    const bool utf8 = format == TDataPacketFormat::dfXMLUTF8;
    QString text = ReadTextFile(fileName, utf8);
    // A change log refers to rows by number, so sorting such a packet would make its entries point
    // at other rows. It is indented without being sorted.
    if (!clientDataSet->IndexFieldNames().isEmpty() && utf8 && !text.contains(QStringLiteral("PARAMS CHANGE_LOG"))) {
        QString sortLines;
        // The order of the names is the order of the sort keys, the first being the strongest. An
        // integer field CODE gives the select "@CODE" with the data-type "number"; unknown names
        // and nested data sets are passed over.
        for (const QString& name : clientDataSet->IndexFieldNames().split(QLatin1Char(';'))) {
            TField* field = clientDataSet->Fields().FindField(name);
            if (!field || dynamic_cast<TDataSetField*>(field))
                continue;
            const QString word = SortTypeWord(field->DataType());
            const QString attribute = word.isEmpty() ? QString() : Format(QStringLiteral(" data-type=\"%s\""), {word});
            sortLines += Format(QStringLiteral("<xsl:sort select=\"@%s\"%s/>"), {field->FieldName(), attribute}) + CRLF;
        }
        // Falls back to a local renderer when no shared one is available.
        TXslRendering* renderer = XslRendering();
        TXslRendering local;
        text = (renderer ? renderer : &local)->ApplyXslToXml(text, SortStylesheet(sortLines), TXslOutput::xoXML);
        // The serialiser puts a bare line feed after the declaration and at
        // the end; the indentation below gives the file its own line breaks.
        const int declarationEnd = text.startsWith(QStringLiteral("<?xml")) ? int(text.indexOf(QStringLiteral("?>"))) : -1;
        if (declarationEnd >= 0 && text.mid(declarationEnd + 2, 1) == QLatin1String("\n"))
            text.remove(declarationEnd + 2, 1);
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
    }
    // An ANSI packet declares no encoding and stays in the ANSI code page.
    WriteTextFile(FormatXMLText(text, 2), fileName, utf8);
}
