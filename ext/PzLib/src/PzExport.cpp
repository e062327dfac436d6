/*
 * Exports the records of a dataset as delimited text, fixed-width text or XML. A common base keeps
 * the dataset, the field selection and the record loop, and the subclasses turn each record into
 * output; each of them calls the base ExportFile first, which checks the dataset and settles the
 * file name. The export moves the dataset's own cursor, so the caller's position is lost. Events
 * can rename fields, refuse records or change values along the way. Settings can be saved as ini
 * rules and loaded again by an exporter of the class named in the file.
 */
#include "PzExport.h"

#include "ClientDataSet.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "FieldTypes.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "FormatSettings.h"
#include "IniFiles.h"
#include "Numbers.h"
#include "PzCommonMessages.h"
#include "PzStrUtils.h"
#include "PzXMLUtils.h"
#include "Reflection.h"
#include "Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

// These names are part of the saved rules format and are used for both writing and reading;
// changing one makes existing files fall back to defaults or be refused.
const QString SectionGeneral = QStringLiteral("General");
const QString SectionComponent = QStringLiteral("Component");
const QString SectionFile = QStringLiteral("File");
const QString SectionRules = QStringLiteral("ExportRules");

// A text file the exporters write line by line (UTF-8, no byte-order mark).
// The text is kept until Commit(), which replaces the file as a whole: an
// export that fails half-way, or does not fit on the device, leaves the file
// there was.
class TExportTextFile
{
public:
    explicit TExportTextFile(const QString& fileName) : FFileName(fileName) {}
    // Each call is converted on its own, so a character made of two UTF-16 units must not be split
    // between two calls.
    void Write(const QString& text) { FBytes += text.toUtf8(); }
    // Lines end in CR LF on every platform, not in the host's own line ending.
    void WriteLine(const QString& text) { Write(text + QStringLiteral("\r\n")); }
    void Commit() { SaveBytesToFile(FFileName, FBytes); }
    // Runs the records' loop; a stop keeps the lines written before it.
    void WriteRecords(const std::function<void()>& loop)
    {
        // Only the exporters' own error type, which the record loop raises on a stop, commits what
        // was collected. Any other exception passes through with the old file untouched. The stop
        // is rethrown so that the caller still learns the export is incomplete.
        try {
            loop();
        } catch (const TPzDBToExportError&) {
            Commit();
            throw;
        }
        Commit();
    }

private:
    QString FFileName;
    QByteArray FBytes;
};

// Only the first character of a longer setting counts: ";|" yields ";".
QChar FirstCharOr(const QString& value, QChar defaultChar)
{
    return value.isEmpty() ? defaultChar : value.at(0);
}

// Case is ignored, and any text other than afOnlyAccepted, an empty one included, means that all
// fields are accepted.
TAcceptFieldType AcceptFieldTypeFromName(const QString& name)
{
    return SameText(name, QStringLiteral("afOnlyAccepted")) ? TAcceptFieldType::afOnlyAccepted
                                                            : TAcceptFieldType::afAll;
}

// Pads a number text with "0" on the left to `width`, keeping a sign first.
QString PadNumberLeft(const QString& text, int width)
{
    // The sign is taken off before padding and counts towards the width: "-42" at width 5 becomes
    // "-0042", where plain padding would give "00-42". An empty text becomes all zeros.
    if (!text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+'))
        return text.at(0) + PadLeft(text.mid(1), width - 1, u'0');
    return PadLeft(text, width, u'0');
}

// Pads a float text with "0" on the right to `width` without changing its
// value: the zeros go after a decimal separator (added when missing) and an
// exponent text stays as it is.
QString PadFloatRight(const QString& text, int width)
{
    if (text.isEmpty())
        return PadRight(text, width, u'0');
    // A text that is already long enough is returned whole; digits are not cut to make it fit.
    if (text.size() >= width)
        return text;
    // Zeros after an exponent would change the number: "1E5" would turn into "1E500".
    if (text.contains(u'E') || text.contains(u'e'))
        return text;
    QString result = text;
    // With "." as separator and width 6, "12" becomes "12." and then "12.000"; without the
    // separator it would read as 120000. A text one character short ends in the bare separator:
    // "1234" at width 5 gives "1234.".
    if (!result.contains(FormatSettings.DecimalSeparator))
        result += FormatSettings.DecimalSeparator;
    return PadRight(result, width, u'0');
}

} // namespace

// ---------------------------------------------------------------------------
// TPzDataSetToCustomExport

const TClassInfo& TPzDataSetToCustomExport::ClassInfo()
{
    // Unlike the three derived exporters, the base registers no factory.
    static const TClassInfo info(TClassInfoBuilder<TPzDataSetToCustomExport>("TPzDataSetToCustomExport")
                                     .Parent<TComponent>()
                                     .Property("OutputFileName", &TPzDataSetToCustomExport::OutputFileName,
                                               &TPzDataSetToCustomExport::SetOutputFileName)
                                     .Property("DefaultExt", &TPzDataSetToCustomExport::DefaultExt,
                                               &TPzDataSetToCustomExport::SetDefaultExt)
                                     .Property("ExportMemoFields", &TPzDataSetToCustomExport::ExportMemoFields,
                                               &TPzDataSetToCustomExport::SetExportMemoFields)
                                     .Property("ReplaceOutputfile", &TPzDataSetToCustomExport::ReplaceOutputfile,
                                               &TPzDataSetToCustomExport::SetReplaceOutputfile)
                                     .Property("SourceDataId", &TPzDataSetToCustomExport::SourceDataId,
                                               &TPzDataSetToCustomExport::SetSourceDataId)
                                     .Property("UserName", &TPzDataSetToCustomExport::UserName,
                                               &TPzDataSetToCustomExport::SetUserName)
                                     .Property("UseDisplayLabel", &TPzDataSetToCustomExport::UseDisplayLabel,
                                               &TPzDataSetToCustomExport::SetUseDisplayLabel));
    return info;
}

TPzDataSetToCustomExport::TPzDataSetToCustomExport(TComponent* owner)
    : TComponent(owner), FAcceptedFields(std::make_unique<TStringList>())
{
    FReplaceOutputfile = true;
}

TPzDataSetToCustomExport::~TPzDataSetToCustomExport()
{
    // The dataset can outlive the exporter and would otherwise notify a destroyed object.
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
}

void TPzDataSetToCustomExport::SetDataset(TDataSet* dataSet)
{
    // Returning early keeps the exporter from registering twice with the same dataset.
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->FreeNotification(this);
}

void TPzDataSetToCustomExport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDataSet) {
        FDataSet = nullptr;
        // The list stores field pointers next to the names, and these go away with the dataset.
        FAcceptedFields->Clear();
    }
}

void TPzDataSetToCustomExport::SetAcceptFieldType(TAcceptFieldType value)
{
    // Choosing afAll empties the list, so code that sets both must set the type first and add the
    // fields afterwards, as ReadIniRules does.
    FAcceptFieldType = value;
    if (value == TAcceptFieldType::afAll)
        FAcceptedFields->Clear();
}

void TPzDataSetToCustomExport::ExportFile(const QString& fileName, const TPzProgressEvent&)
{
    // Checked before the stored file name changes, so a failed call leaves the exporter as it was.
    if (!FDataSet)
        throw TPzDBToExportError(PzCommonMessages::ERR_NO_DATASET());
    // A given name replaces the OutputFileName property for good; a later export with an empty
    // name writes to the same place.
    if (!fileName.isEmpty())
        FOutputFileName = fileName;
    // The exporters replace the file as a whole once all of it is written;
    // the old file is not deleted first, so a failed export keeps it.
}

// The type list is a whitelist: types not named here, such as binary ones, are left out whatever
// their visibility. Memo types depend on ExportMemoFields alone, so a hidden memo field is still
// valid when that option is on.
bool TPzDataSetToCustomExport::ValidField(TField* field) const
{
    using FT = TFieldType;
    switch (field->DataType()) {
    case FT::ftMemo:
    case FT::ftFmtMemo:
    case FT::ftWideMemo:
        return FExportMemoFields;
    case FT::ftString:
    case FT::ftSmallint:
    case FT::ftInteger:
    case FT::ftWord:
    case FT::ftBoolean:
    case FT::ftFloat:
    case FT::ftCurrency:
    case FT::ftBCD:
    case FT::ftDate:
    case FT::ftTime:
    case FT::ftDateTime:
    case FT::ftAutoInc:
    case FT::ftFixedChar:
    case FT::ftWideString:
    case FT::ftLargeint:
    case FT::ftGuid:
    case FT::ftTimeStamp:
    case FT::ftFMTBcd:
        return field->Visible();
    default:
        return false;
    }
}

QString TPzDataSetToCustomExport::ExportFieldName(TField* field) const
{
    // This name is also the key of the accepted list. Changing UseDisplayLabel, or what the
    // handler returns, after the list was filled makes its entries stop matching.
    QString name = FUseDisplayLabel ? field->DisplayLabel() : field->FieldName();
    if (OnGetFieldName)
        OnGetFieldName(field, name);
    return name;
}

bool TPzDataSetToCustomExport::AcceptedField(TField* field)
{
    bool include = true;
    if (FAcceptFieldType == TAcceptFieldType::afOnlyAccepted) {
        const QString name = ExportFieldName(field);
        // In this mode a field starts as refused, so an empty list excludes every field unless the
        // event below lets one in.
        include = false;
        for (int i = 0; i < FAcceptedFields->Count(); ++i)
            if (AnsiSameText(FAcceptedFields->Strings(i), name)) {
                include = true;
                break;
            }
    }
    // The event runs last and has the final say: it can drop a listed field as well as admit one
    // that is not listed.
    if (OnAcceptField)
        OnAcceptField(FDataSet, QString(), field, include);
    return include;
}

void TPzDataSetToCustomExport::AddAcceptedField(TField* field)
{
    const QString name = ExportFieldName(field);
    // Names are kept unique without regard to case. With display labels, two fields both labelled
    // "Date" share one entry, and AcceptedField then accepts both.
    for (int i = 0; i < FAcceptedFields->Count(); ++i)
        if (AnsiSameText(FAcceptedFields->Strings(i), name))
            return;
    FAcceptedFields->AddObject(name, field);
}

void TPzDataSetToCustomExport::RemoveAcceptedField(TField* field)
{
    const QString name = ExportFieldName(field);
    for (int i = 0; i < FAcceptedFields->Count(); ++i)
        if (AnsiSameText(FAcceptedFields->Strings(i), name)) {
            // Stopping at the first match is enough, because AddAcceptedField keeps names unique.
            FAcceptedFields->Delete(i);
            return;
        }
}

void TPzDataSetToCustomExport::ResetAcceptedFields()
{
    FAcceptedFields->Clear();
}

void TPzDataSetToCustomExport::AcceptAllFields()
{
    // Rebuilds the list from the current dataset without changing the accept type; without a
    // dataset the list just ends up empty. AcceptedField consults it only in afOnlyAccepted mode.
    FAcceptedFields->Clear();
    if (!FDataSet)
        return;
    for (TField* field : FDataSet->Fields())
        if (ValidField(field))
            AddAcceptedField(field);
}

TPzDataSetToCustomExportClass TPzDataSetToCustomExport::GetIniRulesClass(const QString& fileName)
{
    TMemIniFile ini(fileName);
    const QString className = ini.ReadString(SectionComponent, QStringLiteral("ClassName"), QString());
    // FindClass knows registered classes only, so RegisterPzExportClasses has to run first. The
    // inheritance test then rejects a class that is registered but is not an exporter. A file
    // without a class name fails with the same error.
    const TClassInfo* info = className.isEmpty() ? nullptr : FindClass(className);
    if (!info || !info->InheritsFrom(TPzDataSetToCustomExport::ClassInfo()))
        throw EReadError(Format(PzCommonMessages::FILE_NON_COMPATIBILE(), {fileName}));
    return info;
}

void TPzDataSetToCustomExport::LoadIniRules(const QString& fileName)
{
    TMemIniFile ini(fileName);
    ReadIniRules(ini);
}

void TPzDataSetToCustomExport::SaveIniRules(const QString& fileName)
{
    TMemIniFile ini(fileName);
    WriteIniRules(ini);
    // TMemIniFile keeps changes in memory; without this call nothing reaches the disk.
    ini.UpdateFile();
}

void TPzDataSetToCustomExport::WriteIniRules(TCustomIniFile& ini)
{
    if (!FUserName.isEmpty())
        ini.WriteString(SectionGeneral, QStringLiteral("UserName"), FUserName);
    ini.WriteString(SectionComponent, QStringLiteral("ClassName"), ClassName());
    ini.WriteString(SectionComponent, QStringLiteral("SourceDataId"), FSourceDataId);
    ini.WriteString(SectionFile, QStringLiteral("OutputFileName"), FOutputFileName);
    ini.WriteString(SectionFile, QStringLiteral("DefaultExt"), FDefaultExt);
    ini.WriteBool(SectionFile, QStringLiteral("ReplaceOutputFile"), FReplaceOutputfile);
    ini.WriteString(SectionRules, QStringLiteral("AcceptFieldType"),
                    EnumName(FAcceptFieldType));
    QString accepted;
    // Every name is followed by a separator, giving for example "Id;Name;". The reader skips the
    // empty part this leaves at the end.
    for (int i = 0; i < FAcceptedFields->Count(); ++i)
        accepted += FAcceptedFields->Strings(i) + u';';
    ini.WriteString(SectionRules, QStringLiteral("AcceptedFields"), accepted);
    ini.WriteBool(SectionRules, QStringLiteral("ExportMemoFields"), FExportMemoFields);
    ini.WriteBool(SectionRules, QStringLiteral("UseDisplayLabel"), FUseDisplayLabel);
}

void TPzDataSetToCustomExport::ReadIniRules(TCustomIniFile& ini)
{
    const QString className = ini.ReadString(SectionComponent, QStringLiteral("ClassName"), QString());
    SetUserName(ini.ReadString(SectionGeneral, QStringLiteral("UserName"), QString()));
    // The class must match exactly apart from case, so rules saved by the CSV exporter cannot be
    // loaded into the XML one, although both derive from this class.
    if (!SameText(className, ClassName()))
        throw EReadError(Format(PzCommonMessages::FILE_NON_COMPATIBILE(), {ini.FileName()}));
    const QString sourceId = ini.ReadString(SectionComponent, QStringLiteral("SourceDataId"), QString());
    // A file without a source id fits any exporter; one that has an id loads only where
    // SourceDataId is the same, ignoring case.
    if (!sourceId.isEmpty() && !AnsiSameText(sourceId, FSourceDataId))
        throw EReadError(Format(PzCommonMessages::FILE_NON_COMPATIBILE(), {ini.FileName()}));
    FOutputFileName = ini.ReadString(SectionFile, QStringLiteral("OutputFileName"), QString());
    FDefaultExt = ini.ReadString(SectionFile, QStringLiteral("DefaultExt"), QString());
    FReplaceOutputfile = ini.ReadBool(SectionFile, QStringLiteral("ReplaceOutputFile"), true);
    // Comes before the accepted names are read, since afAll clears the list. UseDisplayLabel must
    // also be set before them, because it determines the name under which AddAcceptedField stores
    // a field.
    SetAcceptFieldType(AcceptFieldTypeFromName(
        ini.ReadString(SectionRules, QStringLiteral("AcceptFieldType"), QStringLiteral("afAll"))));
    FExportMemoFields = ini.ReadBool(SectionRules, QStringLiteral("ExportMemoFields"), false);
    FUseDisplayLabel = ini.ReadBool(SectionRules, QStringLiteral("UseDisplayLabel"), false);
    const QString accepted = ini.ReadString(SectionRules, QStringLiteral("AcceptedFields"), QString());
    FAcceptedFields->Clear();
    const QStringList names = accepted.split(u';', Qt::SkipEmptyParts);
    // The names have to be resolved to fields, so a dataset is needed, but only when the file
    // lists any.
    if (!names.isEmpty() && !FDataSet)
        throw TPzDBToExportError(PzCommonMessages::ERR_NO_DATASET());
    for (const QString& name : names)
        if (TField* field = FDataSet->FindField(name))
            AddAcceptedField(field);
}

void TPzDataSetToCustomExport::ForEachAcceptedRecord(const TPzProgressEvent& progressEvent,
                                                     const std::function<void()>& writeRecord)
{
    // Opening places the cursor on the first record; a dataset that is already open may stand
    // anywhere and has to be rewound. It is left open and at its end afterwards.
    if (!FDataSet->Active())
        FDataSet->Open();
    else
        FDataSet->First();
    while (!FDataSet->Eof()) {
        // Called before the record filter, so progress counts refused records as well. A false
        // answer ends the loop with the error that WriteRecords turns into a partial file.
        if (progressEvent && !progressEvent(PzCommonMessages::EXPORTING_DATA(), 1))
            throw TPzDBToExportError(PzCommonMessages::ERR_BREAK());
        bool accept = true;
        if (OnAcceptRecord)
            OnAcceptRecord(FDataSet, accept);
        if (accept)
            writeRecord();
        // Must also run for refused records, or the loop would stay on the same one forever.
        FDataSet->Next();
    }
}

QString TPzDataSetToCustomExport::ApplyGetFieldValue(TField* field, const QString& text)
{
    if (!OnGetFieldValue)
        return text;
    // The handler receives the exporter's prepared text, not the field's raw value, and whatever
    // it leaves in the variant is converted back to text.
    Variant value(text);
    OnGetFieldValue(field, value);
    return VarToStr(value);
}

// ---------------------------------------------------------------------------
// TPzDatasetToCSV

const TClassInfo& TPzDatasetToCSV::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDatasetToCSV>("TPzDatasetToCSV")
                                     .Parent<TPzDataSetToCustomExport>()
                                     .Factory()
                                     .Property("Quoted", &TPzDatasetToCSV::Quoted, &TPzDatasetToCSV::SetQuoted)
                                     .Property("AddFieldNames", &TPzDatasetToCSV::AddFieldNames,
                                               &TPzDatasetToCSV::SetAddFieldNames));
    return info;
}

TPzDatasetToCSV::TPzDatasetToCSV(TComponent* owner) : TPzDataSetToCustomExport(owner)
{
    SetDefaultExt(QStringLiteral("*.txt"));
}

QString TPzDatasetToCSV::ItemText(const QString& text) const
{
    QString result;
    result.reserve(text.size());
    // Keeps a value on one line: CR becomes a space and LF is dropped, so "a", CR LF, "b" gives "a
    // b". Without quoting there is no way to escape a delimiter, so it is removed: "Rossi; Mario"
    // becomes "Rossi Mario". With quoting both special characters stay, and JoinItems deals with
    // them.
    for (QChar c : text) {
        if (c == u'\r')
            result += u' ';
        else if (c == u'\n')
            continue;
        else if (!FQuoted && (c == FDelimiter || c == FQuoteChar))
            continue;
        else
            result += c;
    }
    return result;
}

QString TPzDatasetToCSV::JoinItems(const QStringList& items) const
{
    QString line;
    const QString quote(FQuoteChar);
    const QString doubled = quote + quote;
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            line += FDelimiter;
        // Quotes inside an item are doubled before it is wrapped: 5" pipe is written as "5""
        // pipe". The replacement works on a copy because the list is const.
        if (FQuoted)
            line += quote + QString(items[i]).replace(quote, doubled) + quote;
        else
            line += items[i];
    }
    return line;
}

void TPzDatasetToCSV::ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent)
{
    TPzDataSetToCustomExport::ExportFile(fileName, progressEvent);
    TExportTextFile file(OutputFileName());
    TDataSet* ds = Dataset();
    // Opened before the columns are chosen, because a dataset without persistent fields creates
    // them only on opening. The record loop then finds it open and rewinds it.
    if (!ds->Active())
        ds->Open();
    // Chosen once for the whole export, so the accept event is asked once per field and the
    // heading has the same columns as the rows.
    QList<TField*> fields;
    for (TField* field : ds->Fields())
        if (ValidField(field) && AcceptedField(field))
            fields.append(field);
    if (FAddFieldNames) {
        QStringList names;
        for (TField* field : fields)
            names.append(ExportFieldName(field));
        // Written before the record loop, so a stop at the very first record still leaves a file
        // with the heading line.
        file.WriteLine(JoinItems(names));
    }
    file.WriteRecords([&] {
        ForEachAcceptedRecord(progressEvent, [&] {
            QStringList items;
            // The order is clean-up, then the handler, then quoting: the handler sees text without
            // line breaks, and quotes it adds are still doubled by JoinItems.
            for (TField* field : fields)
                items.append(ApplyGetFieldValue(field, ItemText(field->DisplayText())));
            file.WriteLine(JoinItems(items));
        });
    });
}

void TPzDatasetToCSV::WriteIniRules(TCustomIniFile& ini)
{
    TPzDataSetToCustomExport::WriteIniRules(ini);
    const QString section = QStringLiteral("CSV");
    ini.WriteString(section, QStringLiteral("Delimiter"), QString(FDelimiter));
    ini.WriteBool(section, QStringLiteral("Quoted"), FQuoted);
    ini.WriteString(section, QStringLiteral("Quotechar"), QString(FQuoteChar));
    ini.WriteBool(section, QStringLiteral("AddFieldNames"), FAddFieldNames);
}

void TPzDatasetToCSV::ReadIniRules(TCustomIniFile& ini)
{
    // The base goes first and raises for rules of another class, before any CSV setting has
    // changed.
    TPzDataSetToCustomExport::ReadIniRules(ini);
    const QString section = QStringLiteral("CSV");
    // A missing or empty setting falls back to a semicolon here and to a double quote below, so
    // neither character can end up undefined.
    FDelimiter = FirstCharOr(ini.ReadString(section, QStringLiteral("Delimiter"), QString()), u';');
    FQuoted = ini.ReadBool(section, QStringLiteral("Quoted"), true);
    FQuoteChar = FirstCharOr(ini.ReadString(section, QStringLiteral("Quotechar"), QString()), u'"');
    FAddFieldNames = ini.ReadBool(section, QStringLiteral("AddFieldNames"), true);
}

// ---------------------------------------------------------------------------
// TPzDatasetToText

const TClassInfo& TPzDatasetToText::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDatasetToText>("TPzDatasetToText")
                                     .Parent<TPzDataSetToCustomExport>()
                                     .Factory()
                                     .Property("AddFieldNames", &TPzDatasetToText::AddFieldNames,
                                               &TPzDatasetToText::SetAddFieldNames)
                                     .Default(1));
    return info;
}

TPzDatasetToText::TPzDatasetToText(TComponent* owner) : TPzDataSetToCustomExport(owner) {}

// Turns a field into the text of one fixed-width column. There are no separators between columns,
// so the padding is what lets a reader find them.
QString TPzDatasetToText::FieldText(TField* field)
{
    using FT = TFieldType;
    switch (field->DataType()) {
    case FT::ftString:
    case FT::ftFixedChar:
    case FT::ftWideString:
        return PadRight(field->DisplayText(), field->DisplayWidth(), u' ');
    case FT::ftSmallint:
    case FT::ftWord:
        // 42 is written as "00042" and -42 as "-0042".
        return PadNumberLeft(field->DisplayText(), 5);
    case FT::ftInteger:
    case FT::ftAutoInc:
    case FT::ftLargeint:
        // Eleven characters have room for -2147483648 with its sign.
        return PadNumberLeft(field->DisplayText(), 11);
    case FT::ftBoolean:
        return field->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case FT::ftFloat: {
        const auto* floatField = dynamic_cast<const TFloatField*>(field);
        // The field's own precision is the column width; 15 stands in when the object is not a
        // TFloatField.
        return PadFloatRight(field->DisplayText(), floatField ? floatField->Precision() : 15);
    }
    case FT::ftCurrency:
    case FT::ftBCD:
    case FT::ftFMTBcd:
        // Null is turned into an empty text first, which pads to eleven zeros. A value of 12.5
        // becomes seven zeros followed by "12.5".
        return PadNumberLeft(field->IsNull() ? QString() : CurrToStr(field->AsCurrency()), 11);
    case FT::ftDate:
    case FT::ftTime:
    case FT::ftDateTime:
    case FT::ftTimeStamp: {
        // Eight blanks, the same length as both "yyyymmdd" and "hh:nn:ss", so a null date or time
        // keeps the column's width.
        if (field->IsNull())
            return QString(8, u' ');
        const TDateTime value = field->AsDateTime();
        // A TDateTime holds days in its whole part and the time in its fraction, and the value,
        // not the field type, picks the format. 0.5 gives "12:00:00", 2.0 gives "19000101" and 2.5
        // gives "19000101-12:00:00". A date-time at exactly midnight is therefore written as a
        // date only.
        const bool hasDate = std::trunc(value) != 0;
        const bool hasTime = std::abs(value - std::trunc(value)) > 0;
        if (hasTime && !hasDate)
            return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
        if (hasTime)
            return FormatDateTime(QStringLiteral("yyyymmdd-hh:nn:ss"), value);
        return FormatDateTime(QStringLiteral("yyyymmdd"), value);
    }
    case FT::ftGuid:
        return field->AsString();
    // Memo types that ValidField lets through have no fixed width and add nothing to the line.
    default:
        return QString();
    }
}

void TPzDatasetToText::ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent)
{
    TPzDataSetToCustomExport::ExportFile(fileName, progressEvent);
    TExportTextFile file(OutputFileName());
    TDataSet* ds = Dataset();
    file.WriteRecords([&] {
        ForEachAcceptedRecord(progressEvent, [&] {
            QString line;
            // The fields are read inside the loop, after ForEachAcceptedRecord has opened the
            // dataset, so no separate Open is needed here.
            for (TField* field : ds->Fields()) {
                if (!ValidField(field))
                    continue;
                QString text = FieldText(field);
                // Each line break character is swapped for exactly one space, so the length stays
                // the same and the columns after it do not shift. ItemText in the CSV exporter
                // drops LF instead.
                text.replace(u'\r', u' ').replace(u'\n', u' ');
                // The handler's result is not padded again; a handler has to return text of the
                // same length to keep the columns aligned.
                line += ApplyGetFieldValue(field, text);
            }
            file.WriteLine(line);
        });
    });
}

void TPzDatasetToText::WriteIniRules(TCustomIniFile& ini)
{
    TPzDataSetToCustomExport::WriteIniRules(ini);
    ini.WriteBool(QStringLiteral("TEXT"), QStringLiteral("AddFieldNames"), FAddFieldNames);
}

void TPzDatasetToText::ReadIniRules(TCustomIniFile& ini)
{
    TPzDataSetToCustomExport::ReadIniRules(ini);
    FAddFieldNames = ini.ReadBool(QStringLiteral("TEXT"), QStringLiteral("AddFieldNames"), true);
}

// ---------------------------------------------------------------------------
// TPzDatasetToXML

const TClassInfo& TPzDatasetToXML::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDatasetToXML>("TPzDatasetToXML")
                                     .Parent<TPzDataSetToCustomExport>()
                                     .Factory()
                                     .Property("RootNodeName", &TPzDatasetToXML::RootNodeName,
                                               &TPzDatasetToXML::SetRootNodeName)
                                     .Property("RecordNodeName", &TPzDatasetToXML::RecordNodeName,
                                               &TPzDatasetToXML::SetRecordNodeName)
                                     .Property("UTFEncoding", &TPzDatasetToXML::UTFEncoding,
                                               &TPzDatasetToXML::SetUTFEncoding)
                                     .Property("IncludeHeader", &TPzDatasetToXML::IncludeHeader,
                                               &TPzDatasetToXML::SetIncludeHeader)
                                     .Property("AsClientDataSet", &TPzDatasetToXML::AsClientDataSet,
                                               &TPzDatasetToXML::SetAsClientDataSet));
    return info;
}

TPzDatasetToXML::TPzDatasetToXML(TComponent* owner) : TPzDataSetToCustomExport(owner)
{
    SetDefaultExt(QStringLiteral("*.xml"));
}

namespace {

// Empty names are refused because they would produce tags without a name. The property name goes
// into the message.
QString RequiredNodeName(const QString& value, const char* property, bool replaceChars)
{
    if (value.isEmpty())
        throw EPropertyError(Format(PzCommonMessages::PROPERTY_REQUIRED(), {QString::fromLatin1(property)}));
    return replaceChars ? ReplaceFileNameChars(value, u'_', false) : value;
}

} // namespace

void TPzDatasetToXML::SetRootNodeName(const QString& v)
{
    FRootNodeName = RequiredNodeName(v, "RootNodeName", true);
}

void TPzDatasetToXML::SetRecordNodeName(const QString& v)
{
    FRecordNodeName = RequiredNodeName(v, "RecordNodeName", true);
}

void TPzDatasetToXML::SetHeaderRootNodeName(const QString& v)
{
    FHeaderRootNodeName = RequiredNodeName(v, "HeaderRootNodeName", true);
}

void TPzDatasetToXML::SetHeaderFieldNodeName(const QString& v)
{
    // The only one of the four required-name setters' paths that keeps the text exactly as given,
    // without replacing characters.
    FHeaderFieldNodeName = RequiredNodeName(v, "HeaderFieldNodeName", false);
}

void TPzDatasetToXML::ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent)
{
    TPzDataSetToCustomExport::ExportFile(fileName, progressEvent);
    if (FAsClientDataSet)
        ExportAsClientDataSet(progressEvent);
    else
        ExportAsElements(progressEvent);
}

void TPzDatasetToXML::ExportAsClientDataSet(const TPzProgressEvent& progressEvent)
{
    TDataSet* ds = Dataset();
    if (!ds->Active())
        ds->Open();
    TClientDataSet packet;
    // The copy gets its structure from the source's definitions, and these must be in place before
    // CreateDataSet builds the packet from them.
    packet.FieldDefs().Assign(ds->FieldDefs());
    packet.CreateDataSet();
    // With logging on, every appended record would be recorded as a pending insert and saved as
    // part of a change log instead of as plain data.
    packet.SetLogChanges(false);
    ForEachAcceptedRecord(progressEvent, [&] { AppendRecordCopy(ds, &packet); });
    // Saved only after the loop has finished: a stop raises past this line, so this form writes no
    // partial file.
    packet.SaveToFile(OutputFileName(), FUTFEncoding ? TDataPacketFormat::dfXMLUTF8 : TDataPacketFormat::dfXML);
}

void TPzDatasetToXML::ExportAsElements(const TPzProgressEvent& progressEvent)
{
    TDataSet* ds = Dataset();
    // An empty folder means the current directory, which needs no creating. Otherwise the folder
    // is made before the records are read.
    const QString folder = ExtractFileDir(OutputFileName());
    if (!folder.isEmpty() && !DirectoryExists(folder))
        ForceDirectories(folder);
    TExportTextFile file(OutputFileName());
    if (!ds->Active())
        ds->Open();
    QString body;
    if (FIncludeHeader)
        body += FieldDefsToXML(FHeaderRootNodeName, FHeaderFieldNodeName, FHeaderChildDataSetNodeName, ds->Fields(),
                               OnAcceptField);
    // WriteRecords is not used here: half an XML document has no closing root tag, so a stop has
    // to leave the previous file in place instead of committing what was collected.
    ForEachAcceptedRecord(progressEvent, [&] {
        body += DataSetRecordToXML(FRecordNodeName, QString(), ds, OnAcceptField, OnGetFieldValue);
    });
    // Passing both values in one arg call substitutes them in a single pass, so a "%1" inside the
    // record data stays plain text. Root "DataSet" and body "<Record/>" give
    // "<DataSet><Record/></DataSet>".
    const QString document = QStringLiteral("<%1>%2</%1>").arg(FRootNodeName, body);
    // The flag decides only whether the declaration is written. The bytes are UTF-8 either way,
    // which is also what XML assumes when there is no declaration.
    if (FUTFEncoding)
        file.Write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + document);
    else
        file.Write(document);
    file.Commit();
}

void TPzDatasetToXML::WriteIniRules(TCustomIniFile& ini)
{
    TPzDataSetToCustomExport::WriteIniRules(ini);
    const QString section = QStringLiteral("XML");
    ini.WriteString(section, QStringLiteral("RootNodeName"), FRootNodeName);
    ini.WriteString(section, QStringLiteral("RecordNodeName"), FRecordNodeName);
    ini.WriteBool(section, QStringLiteral("UTFEncoding"), FUTFEncoding);
    ini.WriteBool(section, QStringLiteral("AsClientDataSet"), FAsClientDataSet);
    // The header settings matter only for the element form, so they are saved only for it;
    // ReadIniRules fills in defaults in the other case.
    if (!FAsClientDataSet) {
        ini.WriteBool(section, QStringLiteral("IncludeHeader"), FIncludeHeader);
        ini.WriteString(section, QStringLiteral("HeaderRootNodeName"), FHeaderRootNodeName);
        ini.WriteString(section, QStringLiteral("HeaderFieldNodeName"), FHeaderFieldNodeName);
        ini.WriteString(section, QStringLiteral("HeaderChildDataSetNodeName"), FHeaderChildDataSetNodeName);
    }
}

void TPzDatasetToXML::ReadIniRules(TCustomIniFile& ini)
{
    TPzDataSetToCustomExport::ReadIniRules(ini);
    const QString section = QStringLiteral("XML");
    // Loaded through the setters, so names from a file undergo the same checks and character
    // replacement as names set in code. A missing key takes the default.
    SetRootNodeName(ini.ReadString(section, QStringLiteral("RootNodeName"), QStringLiteral("DataSet")));
    SetRecordNodeName(ini.ReadString(section, QStringLiteral("RecordNodeName"), QStringLiteral("Record")));
    FUTFEncoding = ini.ReadBool(section, QStringLiteral("UTFEncoding"), true);
    FAsClientDataSet = ini.ReadBool(section, QStringLiteral("AsClientDataSet"), false);
    // Resets the header settings, so an exporter that was used before does not keep values from
    // its earlier rules.
    if (FAsClientDataSet) {
        FIncludeHeader = false;
        FHeaderRootNodeName = QStringLiteral("Header");
        FHeaderFieldNodeName = QStringLiteral("Field");
        FHeaderChildDataSetNodeName = QStringLiteral("ChildDataSet");
    } else {
        FIncludeHeader = ini.ReadBool(section, QStringLiteral("IncludeHeader"), false);
        SetHeaderRootNodeName(ini.ReadString(section, QStringLiteral("HeaderRootNodeName"), QStringLiteral("Header")));
        SetHeaderFieldNodeName(ini.ReadString(section, QStringLiteral("HeaderFieldNodeName"), QStringLiteral("Field")));
        SetHeaderChildDataSetNodeName(
            ini.ReadString(section, QStringLiteral("HeaderChildDataSetNodeName"), QStringLiteral("ChildDataSet")));
    }
}

// Has to run before GetIniRulesClass is used, which finds an exporter by the class name stored in
// a rules file.
void RegisterPzExportClasses()
{
    RegisterClass(TPzDataSetToCustomExport::ClassInfo());
    RegisterClass(TPzDatasetToCSV::ClassInfo());
    RegisterClass(TPzDatasetToText::ClassInfo());
    RegisterClass(TPzDatasetToXML::ClassInfo());
}
