/*
 * Declares a family of importers built round one shared copy loop: a class for a file format
 * overrides ImportFile(), and ImportFileFromDataSet() moves the records of a source data set into
 * Dataset(). The base class holds what the formats share, which is the destination, the input file
 * name, the mapping lines and the callbacks. A caller sets the destination and the rules, directly
 * or from an ini file, before it starts the import. The text branch has a second level of
 * overriding, where the CSV class replaces the reading step and keeps the inherited ImportFile().
 */
#pragma once

#include "Component.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "PzClasses.h"
#include "PzDB.h"
#include "Variant.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TClientDataSet;
class TCustomIniFile;
class TField;

enum class TTextFileImportType { tfiCSV, tfiTXT };
// The names stand in the order of the enumerators, so a new import type needs its name added at
// the same position.
TAVORIN_ENUM_NAMES(TTextFileImportType, "tfiCSV", "tfiTXT");

// Raised when no data set is given and when the user stops an import.
TAVORIN_DECLARE_EXCEPTION(TPzDBFromImportError, EDatabaseError);

using TImportAcceptRecordEvent = std::function<void(TDataSet* dataSet, bool& accept, bool& append)>;
using TImportGetFieldValue = std::function<void(TField* field, Variant& value)>;
using TImportDatabaseErrorEvent = std::function<void(const Exception& e, int recordNumber, bool& ignoreError)>;
using TOnConvertSpecialValue = std::function<Variant(const QString& specialValue)>;

using TPzDataSetFromCustomImportClass = const TClassInfo*;

// Copies the records of a source data set into the destination data set,
// matching fields by column name or through mapping lines
// ("Source=Destination"; a source in double quotes is a constant, one
// holding "@" a special value such as "@GUID@").
class TPzDataSetFromCustomImport : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDataSetFromCustomImport(TComponent* owner = nullptr);
    ~TPzDataSetFromCustomImport() override;

    // The importer keeps a plain pointer and does not own the destination, which has to stay alive
    // while an import runs.
    TDataSet* Dataset() const { return FDataSet; }
    void SetDataset(TDataSet* dataSet);
    const QString& InputFileName() const { return FInputFileName; }
    void SetInputFileName(const QString& v) { FInputFileName = v; }
    const QString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& v) { FDefaultExt = v; }
    // Gives a reference to the stored list, so callers can edit single lines in place, while
    // SetFieldMappings() replaces them all. For example, CODE=ID copies the source column CODE
    // into ID, and "IT"=COUNTRY puts the constant IT into COUNTRY.
    QStringList& FieldMappings() { return FFieldMappings; }
    void SetFieldMappings(const QStringList& lines) { FFieldMappings = lines; }
    const QString& DestDataId() const { return FDestDataId; }
    void SetDestDataId(const QString& v) { FDestDataId = v; }

    // The handlers are optional std::function members, and calling an empty one throws, so test a
    // handler before each call. They answer through their reference parameters: accept and append
    // steer a record, value can be replaced, and ignoreError decides about a failed record.
    TImportAcceptRecordEvent OnAcceptRecord;
    TPzDbIncludeFieldEvent OnAcceptField;
    TImportGetFieldValue OnGetFieldValue;
    TImportDatabaseErrorEvent OnDatabaseError;
    TDataSetNotifyEvent AfterImportRecord;
    TOnConvertSpecialValue OnConvertSpecialValue;

    // The two rule methods form a pair: a subclass that overrides them calls the base version as
    // well, or the shared rules are lost, and reads the same sections and keys that it writes.
    virtual void WriteIniRules(TCustomIniFile& ini);
    virtual void ReadIniRules(TCustomIniFile& ini);
    // The checks every file importer makes first: a data set, and an
    // existing input file (a non-empty FileName becomes InputFileName).
    virtual void ImportFile(const QString& fileName, const TPzProgressEvent& progressEvent);
    virtual bool ValidField(TField* field) const;
    // The field name without line breaks, "!", "(", ")", "=" and backslashes.
    static QString ValidColumnName(TField* field);

    // The import loop from `sourceDataSet` into Dataset.
    void ImportFileFromDataSet(TDataSet* sourceDataSet, const TPzProgressEvent& progressEvent);

    // Static, because the class has to be known from the rules file before there is an importer
    // object to load it into.
    static TPzDataSetFromCustomImportClass GetIniRulesClass(const QString& fileName);
    void LoadIniRules(const QString& fileName);
    void SaveIniRules(const QString& fileName);

protected:
    // Both data set members are plain pointers to components with a life of their own; this is the
    // hook through which a component hears that another one is going away.
    void Notification(TComponent* component, TOperation operation) override;
    // Not virtual and open to subclasses, so that an ImportFile() override can run the common
    // checks without calling the base ImportFile(). TPzDataSetFromExcel does this as its first
    // step.
    void CheckImport(const QString& fileName);
    TDataSet* SourceDataSet() const { return FSourceDataSet; }

private:
    Variant SpecialValue(const QString& text);
    void FillRecord(const QList<TField*>& sources);

    TDataSet* FDataSet = nullptr;
    TDataSet* FSourceDataSet = nullptr;
    QString FInputFileName;
    QString FDefaultExt;
    QStringList FFieldMappings;
    QString FDestDataId;
};

// Fixed-width text lines, read by the field definitions (FieldDefs or the
// side file FieldDefsFileName, by default the input file's name with
// ".fielddefs.txt").
class TPzDatasetFromText : public TPzDataSetFromCustomImport
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDatasetFromText(TComponent* owner = nullptr);
    // Declared here and defined in the source file, because TClientDataSet is only
    // forward-declared in this header and std::unique_ptr needs the complete type to delete it.
    ~TPzDatasetFromText() override;

    TTextFileImportType ImportType() const { return FImportType; }
    void SetImportType(TTextFileImportType v) { FImportType = v; }
    const QStringList& FieldDefs() const { return FFieldDefs; }
    void SetFieldDefs(const QStringList& lines);
    const QString& FieldDefsFileName() const { return FFieldDefsFileName; }
    void SetFieldDefsFileName(const QString& fileName);
    // The importer keeps ownership; the pointer must not be deleted by the caller or used after
    // the importer is gone.
    TClientDataSet* TextDataSet() const { return FTextDataSet.get(); }

    void ImportFile(const QString& fileName, const TPzProgressEvent& progressEvent) override;

protected:
    // Being virtual, it gives each text format its own side file: for the same input, the CSV
    // class looks for ".fielddefs.csv" instead of ".fielddefs.txt".
    virtual QString DefaultFieldDefsExt() const { return QStringLiteral(".fielddefs.txt"); }
    // The step that differs between the text formats. TPzDatasetFromCSV overrides this one and not
    // ImportFile().
    virtual void ReadTextFile();
    void PrepareDefinitions();
    QString DefinitionSource() const;

private:
    void RebuildTextDataSet();
    void LoadFieldDefsFile(const QString& fileName);

    std::unique_ptr<TClientDataSet> FTextDataSet;
    TTextFileImportType FImportType = TTextFileImportType::tfiCSV;
    QStringList FFieldDefs;
    QString FFieldDefsFileName;
};

// Delimited lines after a header line (side file ".fielddefs.csv").
class TPzDatasetFromCSV : public TPzDatasetFromText
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDatasetFromCSV(TComponent* owner = nullptr);

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar v) { FDelimiter = v; }
    bool Quoted() const { return FQuoted; }
    void SetQuoted(bool v) { FQuoted = v; }
    QChar Quotechar() const { return FQuoteChar; }
    void SetQuotechar(QChar v) { FQuoteChar = v; }

    void WriteIniRules(TCustomIniFile& ini) override;
    void ReadIniRules(TCustomIniFile& ini) override;

protected:
    QString DefaultFieldDefsExt() const override { return QStringLiteral(".fielddefs.csv"); }
    void ReadTextFile() override;

private:
    // Starting values for a file with semicolons and double quotes. Each is a single QChar, so a
    // separator of several characters cannot be expressed.
    QChar FDelimiter = u';';
    bool FQuoted = true;
    QChar FQuoteChar = u'"';
};

// A client-data-set XML packet.
class TPzDatasetFromXML : public TPzDataSetFromCustomImport
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDatasetFromXML(TComponent* owner = nullptr);

    const QString& RootNodeName() const { return FRootNodeName; }
    void SetRootNodeName(const QString& v);
    const QString& RecordNodeName() const { return FRecordNodeName; }
    void SetRecordNodeName(const QString& v);
    bool AsClientDataSet() const { return FAsClientDataSet; }
    void SetAsClientDataSet(bool v) { FAsClientDataSet = v; }
    const QString& HeaderRootNodeName() const { return FHeaderRootNodeName; }
    void SetHeaderRootNodeName(const QString& v);
    const QString& HeaderFieldNodeName() const { return FHeaderFieldNodeName; }
    void SetHeaderFieldNodeName(const QString& v);
    const QString& HeaderChildDataSetNodeName() const { return FHeaderChildDataSetNodeName; }
    void SetHeaderChildDataSetNodeName(const QString& v) { FHeaderChildDataSetNodeName = v; }

    void ImportFile(const QString& fileName, const TPzProgressEvent& progressEvent) override;
    void WriteIniRules(TCustomIniFile& ini) override;
    void ReadIniRules(TCustomIniFile& ini) override;

private:
    // These element names apply until a setter or ReadIniRules() replaces them.
    QString FRootNodeName = QStringLiteral("DataSet");
    QString FRecordNodeName = QStringLiteral("Record");
    bool FAsClientDataSet = true;
    QString FHeaderRootNodeName = QStringLiteral("Header");
    QString FHeaderFieldNodeName = QStringLiteral("Field");
    QString FHeaderChildDataSetNodeName = QStringLiteral("ChildDataSet");
};

// Registers the importer classes by class name.
void RegisterPzImportClasses();
