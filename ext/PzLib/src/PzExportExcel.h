#pragma once

#include "PzExport.h"
#include "PzImportExport.h"

#include <QStringList>

// Writes the accepted records of a data set into a new .xlsx workbook: a
// header row of column names, then one row per accepted record, each value
// in the cell kind of its field (numbers, currency as "#,##0.00", dates and
// times with date formats, Booleans, text). The workbook is written to a
// temporary file beside the target and renamed over it only when complete;
// a stop asked by the progress callback keeps the header and the rows
// before it.
class TPzDatasetToExcel : public TPzDataSetToCustomExport
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDatasetToExcel(TComponent* owner = nullptr);

    bool AddFieldNames() const { return FAddFieldNames; }
    void SetAddFieldNames(bool v) { FAddFieldNames = v; }
    TExcelVersion ExcelVersion() const { return FExcelVersion; }
    void SetExcelVersion(TExcelVersion v) { FExcelVersion = v; }
    const QString& ExcelSheetName() const { return FExcelSheetName; }
    void SetExcelSheetName(const QString& v) { FExcelSheetName = v; }
    const QString& TemplateFileName() const { return FTemplateFileName; }
    // A template also makes AcceptFieldType afAll.
    void SetTemplateFileName(const QString& v);
    const QStringList& TemplateDataSetMapping() const { return FItems; }
    void SetTemplateDataSetMapping(const QStringList& lines) { FItems = lines; }
    QString ConnectionString() const { return GetExcelConnectionString(OutputFileName()); }

    void ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent) override;
    void WriteIniRules(TCustomIniFile& ini) override;
    void ReadIniRules(TCustomIniFile& ini) override;

    // The export name with "." as "_" and without line breaks, "!", "(",
    // ")", "=" and backslashes.
    QString SheetColumnName(TField* field) const;

private:
    void ExportIntoPackage(const QString& target, const TPzProgressEvent& progressEvent);

    bool FAddFieldNames = true;
    TExcelVersion FExcelVersion = TExcelVersion::ex2000;
    QString FExcelSheetName = QStringLiteral("Foglio1");
    QString FTemplateFileName;
    QStringList FItems;
};

void RegisterPzExportExcelClasses();
