#pragma once

#include "PzImport.h"
#include "PzImportExport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TClientDataSet;

// One cell of a sheet as the workbook holds it.
struct TExcelCell
{
    enum class Kind { Empty, Number, Boolean, Text, Error } kind = Kind::Empty;
    double number = 0;
    QString text;
    bool isDate = false;
    bool isCurrency = false;
};

// The cells of one sheet of an .xlsx workbook, read from the zip package
// (shared and inline strings, numbers, Booleans, cached formula results and
// the number formats that mark dates, ISO 8601 date cells and the 1904 date
// system, whose dates come back as the serial numbers of the 1900 system
// that TDateTime counts). Every part is limited in size, on the
// size its header declares and on the bytes inflated; a part with a DTD is
// refused. Errors are EDatabaseError naming the file, the sheet and, for a
// cell, the cell.
class TExcelSheetReader
{
public:
    static constexpr qint64 DefaultPartLimit = 256LL * 1024 * 1024;

    TExcelSheetReader(const QString& fileName, const QString& sheetName, qint64 partLimit = DefaultPartLimit);
    // The same from the bytes of a package, for callers that hold them.
    static TExcelSheetReader FromBytes(const QByteArray& package, const QString& sheetName,
                                       const QString& sourceName, qint64 partLimit = DefaultPartLimit);

    static TExcelSheetReader FromPackage(const class TExcelPackage& package, const QString& sheetName);

    const QStringList& SheetNames() const { return FSheetNames; }
    // The package part that holds the sheet.
    const QString& SheetPart() const { return FSheetPart; }
    // Rows in sheet order; each row holds its cells by column (0-based).
    const QList<QList<TExcelCell>>& Rows() const { return FRows; }

    // The first row as column names ("F" + column for an empty or repeated
    // one) and the rows after it as records of a new client data set whose
    // column types follow the cells (Boolean, date and time, currency,
    // float, else text; a line break reads as CR LF).
    std::unique_ptr<TClientDataSet> ToDataSet() const;

private:
    TExcelSheetReader() = default;
    void Read(const class TExcelPackage& parts, const QString& sheetName);

    QString FFileName;
    QString FSheetName;
    QStringList FSheetNames;
    QString FSheetPart;
    QList<QList<TExcelCell>> FRows;
};

// Reads a sheet of a workbook into the destination data set through the
// common import loop.
class TPzDataSetFromExcel : public TPzDataSetFromCustomImport
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDataSetFromExcel(TComponent* owner = nullptr);

    TExcelVersion ExcelVersion() const { return FExcelVersion; }
    void SetExcelVersion(TExcelVersion v) { FExcelVersion = v; }
    const QString& ExcelSheetName() const { return FExcelSheetName; }
    void SetExcelSheetName(const QString& v) { FExcelSheetName = v; }
    QString ConnectionString() const { return GetExcelConnectionString(InputFileName()); }

    void ImportFile(const QString& fileName, const TPzProgressEvent& progressEvent) override;
    void WriteIniRules(TCustomIniFile& ini) override;
    void ReadIniRules(TCustomIniFile& ini) override;

private:
    TExcelVersion FExcelVersion = TExcelVersion::ex2000;
    QString FExcelSheetName = QStringLiteral("Foglio1");
};

void RegisterPzImportExcelClasses();
