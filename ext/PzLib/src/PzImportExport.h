#pragma once

#include "Set.h"

#include <QString>

class TField;

enum class TExcelVersion { ex2000, ex2007 };
TAVORIN_ENUM_NAMES(TExcelVersion, "ex2000", "ex2007");

// The version whose extensions are the defaults. Workbooks are written and
// read in the .xlsx format only, so the default is ex2007.
extern TExcelVersion DefaultExcelVersion;

QString ExcelExtendedProperties(TExcelVersion version);
// ".xls" / ".xlsx"; with `isTemplate` ".xlt" / ".xltx".
QString ExcelFileExt(TExcelVersion version, bool isTemplate);
QString GetExcelDefaultExt(bool isTemplate);
// The connection text of the workbook: the 97-2003 provider text for ".xls",
// the Office Open XML text for any other extension (kept as a description
// of the workbook; no provider reads it here).
QString GetExcelConnectionString(const QString& fileName);

// EDatabaseError naming the file for a workbook in the 97-2003 format
// (".xls", ".xlt"), which can be neither written nor read here.
void CheckExcelWorkbookFormat(const QString& fileName);
// EDatabaseError naming file and sheet for an empty name, one over 31
// characters or one holding [ ] : * ? / or a backslash.
void CheckExcelSheetName(const QString& sheetName, const QString& fileName);

// The column type (the data-type codes of the original workbook layer) and
// the defined size (0 for none) of a sheet column for `field`.
int ExcelColumnType(const TField* field);
int ExcelColumnSize(const TField* field);
