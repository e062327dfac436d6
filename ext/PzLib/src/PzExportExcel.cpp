#include "PzExportExcel.h"

#include "DataSet.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "Numbers.h"
#include "IniFiles.h"
#include "PzCommonMessages.h"
#include "Reflection.h"
#include "Strings.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Integers beyond 2^53 and currency beyond 900 billion lose digits as the
// double a cell holds: they are written as text.
constexpr int64_t MaxExactInteger = 9007199254740992LL; // 2^53
constexpr int64_t MaxExactCurrencyRaw = 9000000000000000LL; // 900 billion, four decimals

QString CellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

class TWorkbookWriter
{
public:
    TWorkbookWriter(const QString& target, const QString& sheetName) : FTarget(target)
    {
        const QFileInfo info(target);
        FTemp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".partial");
        QFile::remove(FTemp);
        FBook = workbook_new(QFile::encodeName(FTemp).constData());
        if (!FBook)
            throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": cannot be created"), {target}));
        FSheet = workbook_add_worksheet(FBook, sheetName.toUtf8().constData());
        if (!FSheet)
            throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": sheet \"%s\" cannot be created"),
                                        {target, sheetName}));
        FDate = NumberFormat("dd/mm/yyyy");
        FTime = NumberFormat("hh:mm:ss");
        FDateTime = NumberFormat("dd/mm/yyyy hh:mm:ss");
        FCurrency = NumberFormat("#,##0.00");
    }
    ~TWorkbookWriter()
    {
        if (FBook) {
            workbook_close(FBook);
            QFile::remove(FTemp);
        }
    }

    void Text(int row, int col, const QString& text)
    {
        Check(worksheet_write_string(FSheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr),
              row, col);
    }
    void Number(int row, int col, double value, lxw_format* format = nullptr)
    {
        Check(worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col), value, format), row, col);
    }
    void Boolean(int row, int col, bool value)
    {
        Check(worksheet_write_boolean(FSheet, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, nullptr), row, col);
    }

    void Value(int row, int col, TField* field, const Variant& value)
    {
        if (VarIsNull(value) || value.IsEmpty())
            return;
        using FT = TFieldType;
        switch (field->DataType()) {
        case FT::ftSmallint:
        case FT::ftWord:
        case FT::ftInteger:
        case FT::ftAutoInc:
        case FT::ftLargeint: {
            if (value.VType() != varUString && value.ToInt64() <= MaxExactInteger && value.ToInt64() >= -MaxExactInteger)
                Number(row, col, double(value.ToInt64()));
            else
                Text(row, col, VarToStr(value));
            break;
        }
        case FT::ftBoolean:
            if (value.VType() == varUString)
                Text(row, col, VarToStr(value));
            else
                Boolean(row, col, value.ToBoolean());
            break;
        case FT::ftFloat:
            if (value.VType() == varUString)
                Text(row, col, VarToStr(value));
            else
                Number(row, col, value.ToDouble());
            break;
        case FT::ftCurrency:
        case FT::ftBCD:
        case FT::ftFMTBcd: {
            if (value.VType() == varUString) {
                Text(row, col, VarToStr(value));
                break;
            }
            const Currency c = value.ToCurrency();
            if (c.Raw() > MaxExactCurrencyRaw || c.Raw() < -MaxExactCurrencyRaw)
                Text(row, col, CurrToStr(c));
            else
                Number(row, col, c.ToDouble(), FCurrency);
            break;
        }
        case FT::ftDate:
            Number(row, col, value.ToDouble(), FDate);
            break;
        case FT::ftTime:
            Number(row, col, value.ToDouble(), FTime);
            break;
        case FT::ftDateTime:
        case FT::ftTimeStamp:
            Number(row, col, value.ToDouble(), FDateTime);
            break;
        case FT::ftMemo:
        case FT::ftFmtMemo:
        case FT::ftWideMemo:
            Text(row, col, VarToStr(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            break;
        default:
            Text(row, col, VarToStr(value));
            break;
        }
    }

    // Writes the workbook and puts it in place of the target.
    void Commit()
    {
        lxw_workbook* book = FBook;
        FBook = nullptr;
        const lxw_error rc = workbook_close(book);
        if (rc != LXW_NO_ERROR) {
            QFile::remove(FTemp);
            throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": cannot be written (%s)"),
                                        {FTarget, QString::fromUtf8(lxw_strerror(rc))}));
        }
        if (std::rename(QFile::encodeName(FTemp).constData(), QFile::encodeName(FTarget).constData()) != 0) {
            QFile::remove(FTemp);
            throw EInOutError(Format(QStringLiteral("Workbook \"%s\": cannot be replaced"), {FTarget}));
        }
    }

private:
    lxw_format* NumberFormat(const char* pattern)
    {
        lxw_format* format = workbook_add_format(FBook);
        format_set_num_format(format, pattern);
        return format;
    }
    void Check(lxw_error rc, int row, int col)
    {
        if (rc != LXW_NO_ERROR)
            throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\", sheet cell %s: %s"),
                                        {FTarget, CellName(row, col), QString::fromUtf8(lxw_strerror(rc))}));
    }

    QString FTarget;
    QString FTemp;
    lxw_workbook* FBook = nullptr;
    lxw_worksheet* FSheet = nullptr;
    lxw_format* FDate = nullptr;
    lxw_format* FTime = nullptr;
    lxw_format* FDateTime = nullptr;
    lxw_format* FCurrency = nullptr;
};

} // namespace

const TClassInfo& TPzDatasetToExcel::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDatasetToExcel>("TPzDatasetToExcel")
                                     .Parent<TPzDataSetToCustomExport>()
                                     .Factory()
                                     .Property("AddFieldNames", &TPzDatasetToExcel::AddFieldNames,
                                               &TPzDatasetToExcel::SetAddFieldNames)
                                     .Property("ExcelSheetName", &TPzDatasetToExcel::ExcelSheetName,
                                               &TPzDatasetToExcel::SetExcelSheetName)
                                     .Property("TemplateFileName", &TPzDatasetToExcel::TemplateFileName,
                                               &TPzDatasetToExcel::SetTemplateFileName));
    return info;
}

TPzDatasetToExcel::TPzDatasetToExcel(TComponent* owner) : TPzDataSetToCustomExport(owner)
{
    SetDefaultExt(u'*' + GetExcelDefaultExt(false));
}

void TPzDatasetToExcel::SetTemplateFileName(const QString& v)
{
    FTemplateFileName = v;
    if (!v.isEmpty())
        SetAcceptFieldType(TAcceptFieldType::afAll);
}

QString TPzDatasetToExcel::SheetColumnName(TField* field) const
{
    QString name = ExportFieldName(field);
    name.replace(u'.', u'_');
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(u'!'), QChar(u'('), QChar(u')'), QChar(u'='), QChar(u'\\')})
        name.remove(c);
    return name;
}

void TPzDatasetToExcel::ExportFile(const QString& fileName, const TPzProgressEvent& progressEvent)
{
    TPzDataSetToCustomExport::ExportFile(fileName, progressEvent);
    const QString target = OutputFileName();
    CheckExcelWorkbookFormat(target);
    CheckExcelSheetName(FExcelSheetName, target);
    if (ReplaceOutputfile() && FileExists(target) && !DeleteFile(target))
        throw Exception(Format(PzCommonMessages::ERR_DELETE_FILE(), {target}));
    if (!FTemplateFileName.isEmpty() || FileExists(target))
        throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": filling a template or adding sheet \"%s\" to a "
                                                   "kept workbook is not available; export to a new workbook"),
                                    {target, FExcelSheetName}));
    TDataSet* ds = Dataset();
    if (!ds->Active())
        ds->Open();
    QList<TField*> fields;
    for (TField* field : ds->Fields())
        if (ValidField(field) && AcceptedField(field))
            fields.append(field);

    TWorkbookWriter writer(target, FExcelSheetName);
    for (int col = 0; col < fields.size(); ++col)
        writer.Text(0, col, SheetColumnName(fields[col]));
    int row = 1;
    try {
        ForEachAcceptedRecord(progressEvent, [&] {
            for (int col = 0; col < fields.size(); ++col) {
                TField* field = fields[col];
                Variant value = field->IsBlob() ? (field->IsNull() ? Variant::Null() : Variant(field->AsString()))
                                                : field->Value();
                if (OnGetFieldValue)
                    OnGetFieldValue(field, value);
                writer.Value(row, col, field, value);
            }
            ++row;
        });
    } catch (const TPzDBToExportError&) {
        // A stop keeps what was written before it.
        writer.Commit();
        throw;
    }
    writer.Commit();
}

void TPzDatasetToExcel::WriteIniRules(TCustomIniFile& ini)
{
    TPzDataSetToCustomExport::WriteIniRules(ini);
    const QString section = QStringLiteral("Excel");
    ini.WriteBool(section, QStringLiteral("AddFieldNames"), FAddFieldNames);
    ini.WriteString(section, QStringLiteral("ExcelVersion"), EnumName(FExcelVersion));
    ini.WriteString(section, QStringLiteral("ExcelSheetName"), FExcelSheetName);
    ini.WriteString(section, QStringLiteral("TemplateFileName"), FTemplateFileName);
    QString mapping;
    for (const QString& line : FItems)
        mapping += line + u';';
    ini.WriteString(section, QStringLiteral("TemplateDataSetMapping"), mapping);
}

void TPzDatasetToExcel::ReadIniRules(TCustomIniFile& ini)
{
    TPzDataSetToCustomExport::ReadIniRules(ini);
    const QString section = QStringLiteral("Excel");
    FAddFieldNames = ini.ReadBool(section, QStringLiteral("AddFieldNames"), true);
    const QString version = ini.ReadString(section, QStringLiteral("ExcelVersion"), QStringLiteral("ex2000"));
    FExcelVersion = SameText(version, QStringLiteral("ex2007")) ? TExcelVersion::ex2007 : TExcelVersion::ex2000;
    FExcelSheetName = ini.ReadString(section, QStringLiteral("ExcelSheetName"), QStringLiteral("Foglio1"));
    SetTemplateFileName(ini.ReadString(section, QStringLiteral("TemplateFileName"), QString()));
    FItems = ini.ReadString(section, QStringLiteral("TemplateDataSetMapping"), QString()).split(u';', Qt::SkipEmptyParts);
}

void RegisterPzExportExcelClasses()
{
    RegisterClass(TPzDatasetToExcel::ClassInfo());
}
