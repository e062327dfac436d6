#include "PzImportExport.h"

#include "Exceptions.h"
#include "FieldTypes.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "Strings.h"

TExcelVersion DefaultExcelVersion = TExcelVersion::ex2007;

QString ExcelExtendedProperties(TExcelVersion version)
{
    return version == TExcelVersion::ex2000 ? QStringLiteral("Excel 8.0") : QStringLiteral("Excel 12.0 Xml");
}

QString ExcelFileExt(TExcelVersion version, bool isTemplate)
{
    if (version == TExcelVersion::ex2000)
        return isTemplate ? QStringLiteral(".xlt") : QStringLiteral(".xls");
    return isTemplate ? QStringLiteral(".xltx") : QStringLiteral(".xlsx");
}

QString GetExcelDefaultExt(bool isTemplate)
{
    return ExcelFileExt(DefaultExcelVersion, isTemplate);
}

QString GetExcelConnectionString(const QString& fileName)
{
    QString ext = ExtractFileExt(fileName);
    if (ext.isEmpty())
        ext = GetExcelDefaultExt(false);
    if (SameText(ext, QStringLiteral(".xls")))
        return Format(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Extended Properties=%s"),
                      {fileName, ExcelExtendedProperties(TExcelVersion::ex2000)});
    return Format(QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%s;Extended Properties='%s'"),
                  {fileName, ExcelExtendedProperties(TExcelVersion::ex2007)});
}

void CheckExcelWorkbookFormat(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName);
    if (SameText(ext, QStringLiteral(".xls")) || SameText(ext, QStringLiteral(".xlt")))
        throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": the Excel 97-2003 format cannot be written or "
                                                   "read; save the workbook as .xlsx"),
                                    {fileName}));
}

void CheckExcelSheetName(const QString& sheetName, const QString& fileName)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    bool bad = sheetName.isEmpty() || sheetName.size() > 31 || sheetName.startsWith(u'\'') ||
               sheetName.endsWith(u'\'');
    for (QChar c : sheetName)
        bad = bad || forbidden.contains(c);
    if (bad)
        throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": \"%s\" is not a valid sheet name (1 to 31 "
                                                   "characters, none of [ ] : * ? / \\)"),
                                    {fileName, sheetName}));
}

int ExcelColumnType(const TField* field)
{
    if (field->Size() >= 256)
        return 203;
    using FT = TFieldType;
    switch (field->DataType()) {
    case FT::ftSmallint:
    case FT::ftWord: return 2;
    case FT::ftInteger:
    case FT::ftAutoInc: return 3;
    case FT::ftBoolean: return 11;
    case FT::ftFloat:
    case FT::ftBCD:
    case FT::ftFMTBcd: return 5;
    case FT::ftCurrency: return 6;
    case FT::ftDate:
    case FT::ftTime:
    case FT::ftDateTime:
    case FT::ftTimeStamp: return 7;
    case FT::ftMemo:
    case FT::ftFmtMemo:
    case FT::ftWideMemo: return 203;
    case FT::ftLargeint: return 20;
    default: return 202;
    }
}

int ExcelColumnSize(const TField* field)
{
    return field->Size() > 255 ? 255 : field->Size();
}
