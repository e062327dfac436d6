#pragma once

#include "Component.h"
#include "Exceptions.h"
#include "PzClasses.h"
#include "PzDB.h"
#include "StringList.h"

#include <QChar>
#include <QString>
#include <functional>
#include <memory>

class TCustomIniFile;
class TDataSet;
class TField;
class QIODevice;

// Raised when no data set is given and when the user stops an export.
TAVORIN_DECLARE_EXCEPTION(TPzDBToExportError, EDatabaseError);

using TExportAcceptRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;
using TExportGetFieldName = std::function<void(TField* field, QString& value)>;

enum class TAcceptFieldType { afAll, afOnlyAccepted };
TAVORIN_ENUM_NAMES(TAcceptFieldType, "afAll", "afOnlyAccepted");

class TPzDataSetToCustomExport;
using TPzDataSetToCustomExportClass = const TClassInfo*;

// What every exporter shares: the data set, the choice of fields, the output
// file, the events and the rules file that lets an export be repeated.
class TPzDataSetToCustomExport : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDataSetToCustomExport(TComponent* owner = nullptr);
    ~TPzDataSetToCustomExport() override;

    TDataSet* Dataset() const { return FDataSet; }
    void SetDataset(TDataSet* dataSet);
    const QString& OutputFileName() const { return FOutputFileName; }
    void SetOutputFileName(const QString& v) { FOutputFileName = v; }
    const QString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& v) { FDefaultExt = v; }
    // One line per accepted field: its export name, the field as object.
    TStringList& AcceptedFields() { return *FAcceptedFields; }
    const TStringList& AcceptedFields() const { return *FAcceptedFields; }
    bool ExportMemoFields() const { return FExportMemoFields; }
    void SetExportMemoFields(bool v) { FExportMemoFields = v; }
    TAcceptFieldType AcceptFieldType() const { return FAcceptFieldType; }
    // afAll also empties the accepted-field list.
    void SetAcceptFieldType(TAcceptFieldType value);
    bool ReplaceOutputfile() const { return FReplaceOutputfile; }
    void SetReplaceOutputfile(bool v) { FReplaceOutputfile = v; }
    const QString& SourceDataId() const { return FSourceDataId; }
    void SetSourceDataId(const QString& v) { FSourceDataId = v; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& v) { FUserName = v; }
    bool UseDisplayLabel() const { return FUseDisplayLabel; }
    void SetUseDisplayLabel(bool v) { FUseDisplayLabel = v; }

    TExportAcceptRecordEvent OnAcceptRecord;
    TPzDbIncludeFieldEvent OnAcceptField;
    TExportGetFieldValue OnGetFieldValue;
    TExportGetFieldName OnGetFieldName;

    // The common preparation: checks the data set, takes a non-empty
    // FileName as OutputFileName and deletes an existing output file when
    // ReplaceOutputfile is set. Each exporter then writes its format.
    virtual void ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent);
    virtual void WriteIniRules(TCustomIniFile& ini);
    virtual void ReadIniRules(TCustomIniFile& ini);
    virtual bool ValidField(TField* field) const;
    virtual bool AcceptedField(TField* field);

    // The display label (with UseDisplayLabel) or the field name, then OnGetFieldName.
    QString ExportFieldName(TField* field) const;
    void AddAcceptedField(TField* field);
    void RemoveAcceptedField(TField* field);
    void ResetAcceptedFields();
    void AcceptAllFields();

    // The registered exporter class a rules file names; EReadError when it
    // names none.
    static TPzDataSetToCustomExportClass GetIniRulesClass(const QString& fileName);
    void LoadIniRules(const QString& fileName);
    void SaveIniRules(const QString& fileName);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Opens the data set (or goes to its first record) and calls `writeRecord`
    // for every accepted record, asking the progress callback before each.
    void ForEachAcceptedRecord(const TPzProgressEvent& progressEvent, const std::function<void()>& writeRecord);
    // The value text after OnGetFieldValue, when assigned.
    QString ApplyGetFieldValue(TField* field, const QString& text);

private:
    TDataSet* FDataSet = nullptr;
    QString FOutputFileName;
    QString FDefaultExt;
    std::unique_ptr<TStringList> FAcceptedFields;
    bool FExportMemoFields = false;
    TAcceptFieldType FAcceptFieldType = TAcceptFieldType::afAll;
    bool FReplaceOutputfile = true;
    QString FSourceDataId;
    QString FUserName;
    bool FUseDisplayLabel = false;
};

// Delimited text: one line per record, items separated by Delimiter and,
// with Quoted, enclosed in Quotechar.
class TPzDatasetToCSV : public TPzDataSetToCustomExport
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDatasetToCSV(TComponent* owner = nullptr);

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar v) { FDelimiter = v; }
    bool Quoted() const { return FQuoted; }
    void SetQuoted(bool v) { FQuoted = v; }
    bool AddFieldNames() const { return FAddFieldNames; }
    void SetAddFieldNames(bool v) { FAddFieldNames = v; }
    QChar Quotechar() const { return FQuoteChar; }
    void SetQuotechar(QChar v) { FQuoteChar = v; }

    void ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent) override;
    void WriteIniRules(TCustomIniFile& ini) override;
    void ReadIniRules(TCustomIniFile& ini) override;

    // One item of a record line: the text with CR as a blank and LF dropped;
    // without quoting the delimiter and the quote character go as well.
    QString ItemText(const QString& text) const;
    // The items joined by the delimiter, each quoted when Quoted is set.
    QString JoinItems(const QStringList& items) const;

private:
    QChar FDelimiter = u';';
    bool FQuoted = true;
    bool FAddFieldNames = true;
    QChar FQuoteChar = u'"';
};

// Fixed-width text: each valid field's text by type, no separators.
class TPzDatasetToText : public TPzDataSetToCustomExport
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDatasetToText(TComponent* owner = nullptr);

    bool AddFieldNames() const { return FAddFieldNames; }
    void SetAddFieldNames(bool v) { FAddFieldNames = v; }

    void ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent) override;
    void WriteIniRules(TCustomIniFile& ini) override;
    void ReadIniRules(TCustomIniFile& ini) override;

    // The fixed-width text of the field's current value.
    static QString FieldText(TField* field);

private:
    bool FAddFieldNames = false;
};

// XML: a client-data-set packet, or one line of elements of its own.
class TPzDatasetToXML : public TPzDataSetToCustomExport
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDatasetToXML(TComponent* owner = nullptr);

    const QString& RootNodeName() const { return FRootNodeName; }
    void SetRootNodeName(const QString& v);
    const QString& RecordNodeName() const { return FRecordNodeName; }
    void SetRecordNodeName(const QString& v);
    bool UTFEncoding() const { return FUTFEncoding; }
    void SetUTFEncoding(bool v) { FUTFEncoding = v; }
    bool IncludeHeader() const { return FIncludeHeader; }
    void SetIncludeHeader(bool v) { FIncludeHeader = v; }
    const QString& HeaderRootNodeName() const { return FHeaderRootNodeName; }
    void SetHeaderRootNodeName(const QString& v);
    const QString& HeaderFieldNodeName() const { return FHeaderFieldNodeName; }
    void SetHeaderFieldNodeName(const QString& v);
    const QString& HeaderChildDataSetNodeName() const { return FHeaderChildDataSetNodeName; }
    void SetHeaderChildDataSetNodeName(const QString& v) { FHeaderChildDataSetNodeName = v; }
    bool AsClientDataSet() const { return FAsClientDataSet; }
    void SetAsClientDataSet(bool v) { FAsClientDataSet = v; }

    void ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent) override;
    void WriteIniRules(TCustomIniFile& ini) override;
    void ReadIniRules(TCustomIniFile& ini) override;

private:
    void ExportAsClientDataSet(const TPzProgressEvent& progressEvent);
    void ExportAsElements(const TPzProgressEvent& progressEvent);

    QString FRootNodeName = QStringLiteral("DataSet");
    QString FRecordNodeName = QStringLiteral("Record");
    bool FUTFEncoding = true;
    bool FIncludeHeader = false;
    QString FHeaderRootNodeName = QStringLiteral("Header");
    QString FHeaderFieldNodeName = QStringLiteral("Field");
    QString FHeaderChildDataSetNodeName = QStringLiteral("ChildDataSet");
    bool FAsClientDataSet = false;
};

// Registers the exporter classes by class name.
void RegisterPzExportClasses();
