/*
 * Exports the accepted records of a data set to an Excel workbook, by one of two routes that
 * ExportFile chooses between. A fresh workbook is built through libxlsxwriter in a temporary file,
 * while a template or a kept workbook is edited as XML inside its package in memory. Both routes
 * plan a cell from field type and value with PlanCell, so they agree on what becomes a number, a
 * boolean or text. Both touch the target at the very end, and both save the records written so far
 * when the user stops the export. The rules methods store the same settings in an ini file and
 * restore them.
 */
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
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include "PzImportExcel.h"
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {

// Integers beyond 2^53 and currency beyond 900 billion lose digits as the
// double a cell holds: they are written as text.
constexpr int64_t MaxExactInteger = 9007199254740992LL; // 2^53
// Raw currency counts ten-thousandths, so 900 billion is 9,000,000,000,000,000 raw, just under
// 2^53.
constexpr int64_t MaxExactCurrencyRaw = 9000000000000000LL; // 900 billion, four decimals

// Takes zero-based indexes and returns the sheet's own notation. The letters have no zero digit,
// hence the c - 1 in both steps: column 27 starts with c = 28, gives B, goes on with c = 1, gives
// A, and with row 0 the result is AB1.
QString CellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// What one cell gets for a field's value: its kind, and for numbers the
// number format (none, date, time, date and time, currency).
struct TCellPlan
{
    // None is the state of a null value, for which no cell is written at all.
    enum Kind { None, Number, Bool, Text } kind = None;
    // Also carries a boolean, as 1 or 0.
    double number = 0;
    QString text;
    // An index from 1 to 4 into the parallel tables of formats in TWorkbookWriter::Value and
    // EnsureStyles; 0 means no number format. A new format needs an entry in each of them at the
    // same position.
    int format = 0;
};

// The declared field type picks the kind of cell, not the type of the value. The value may already
// have passed through OnGetFieldValue, so for numeric and boolean fields its actual type is
// checked too.
TCellPlan PlanCell(TField* field, const Variant& value)
{
    TCellPlan cell;
    if (VarIsNull(value) || value.IsEmpty())
        return cell;
    auto text = [&](const QString& t) {
        cell.kind = TCellPlan::Text;
        cell.text = t;
    };
    auto number = [&](double n, int format) {
        cell.kind = TCellPlan::Number;
        cell.number = n;
        cell.format = format;
    };
    // A string in a numeric or boolean field is kept as the text it is instead of being converted
    // back, so wording supplied by an event handler reaches the sheet unchanged.
    const bool isText = value.VType() == varUString;
    using FT = TFieldType;
    switch (field->DataType()) {
    case FT::ftSmallint:
    case FT::ftWord:
    case FT::ftInteger:
    case FT::ftAutoInc:
    case FT::ftLargeint:
        // Both limits are still written as numbers: 9007199254740992 is a number, 9007199254740993
        // becomes text because a double cannot hold it.
        if (!isText && value.ToInt64() <= MaxExactInteger && value.ToInt64() >= -MaxExactInteger)
            number(double(value.ToInt64()), 0);
        else
            text(VarToStr(value));
        break;
    case FT::ftBoolean:
        if (isText)
            text(VarToStr(value));
        else {
            cell.kind = TCellPlan::Bool;
            cell.number = value.ToBoolean() ? 1 : 0;
        }
        break;
    case FT::ftFloat:
        if (isText)
            text(VarToStr(value));
        else
            number(value.ToDouble(), 0);
        break;
    case FT::ftCurrency:
    case FT::ftBCD:
    case FT::ftFMTBcd: {
        if (isText) {
            text(VarToStr(value));
            break;
        }
        const Currency c = value.ToCurrency();
        // The test is on the raw integer, before the conversion to double that could lose the
        // digits it guards.
        if (c.Raw() > MaxExactCurrencyRaw || c.Raw() < -MaxExactCurrencyRaw)
            text(CurrToStr(c));
        else
            number(c.ToDouble(), 4);
        break;
    }
    case FT::ftDate: number(value.ToDouble(), 1); break;
    case FT::ftTime: number(value.ToDouble(), 2); break;
    case FT::ftDateTime:
    case FT::ftTimeStamp: number(value.ToDouble(), 3); break;
    case FT::ftMemo:
    case FT::ftFmtMemo:
    // A line break inside a cell is a single LF, so the CR of each pair is dropped.
    case FT::ftWideMemo: text(VarToStr(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))); break;
    default: text(VarToStr(value)); break;
    }
    return cell;
}

// The system's words for the last failure of a device (full, over a size or
// quota limit, an I/O error), else `fallback`: the library names none.
QString DeviceReasonOr(int error, const QString& fallback)
{
    // Just these four codes describe the device itself; another errno could be left over from an
    // unrelated call, and then the fallback text says more.
    if (error == EFBIG || error == ENOSPC || error == EDQUOT || error == EIO)
        return QString::fromLocal8Bit(std::strerror(error));
    return fallback;
}

// Owns one libxlsxwriter workbook with a single sheet. Cells go to a temporary file, and the
// target changes only in Commit; a writer destroyed without Commit leaves the target as it was.
class TWorkbookWriter
{
public:
    TWorkbookWriter(const QString& target, const QString& sheetName) : FTarget(target), FSheetName(sheetName)
    {
        const QFileInfo info(target);
        // The temporary file sits beside the target under a hidden name: /data/out.xlsx gives
        // /data/.out.xlsx.partial. A leftover of the same name from an interrupted run is removed
        // before the book is created.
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
        // FBook is still set only when Commit was not reached, for example when a record raised an
        // error. Closing is what frees the book, but it also writes the file, so the file is
        // removed after the close and not before.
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

    // Writes a planned cell. A None plan makes no library call, so it does not count towards FRows
    // either.
    void Value(int row, int col, const TCellPlan& cell)
    {
        // The table holds pointers to members, not formats, so one static table serves every
        // writer. Its order must follow TCellPlan::format: 1 date, 2 time, 3 date and time, 4
        // currency.
        static lxw_format* TWorkbookWriter::*const formats[] = {nullptr, &TWorkbookWriter::FDate,
                                                                 &TWorkbookWriter::FTime, &TWorkbookWriter::FDateTime,
                                                                 &TWorkbookWriter::FCurrency};
        switch (cell.kind) {
        case TCellPlan::None: break;
        case TCellPlan::Number:
            Number(row, col, cell.number, cell.format ? this->*formats[cell.format] : nullptr);
            break;
        case TCellPlan::Bool: Boolean(row, col, cell.number != 0); break;
        case TCellPlan::Text: Text(row, col, cell.text); break;
        }
    }

    // Writes the workbook and puts it in place of the target.
    void Commit()
    {
        lxw_workbook* book = FBook;
        // The library frees the book in workbook_close even when it reports an error. Clearing the
        // member first keeps the destructor from closing it a second time.
        FBook = nullptr;
        // Cleared so that a code found after the close comes from the close and not from earlier
        // work.
        errno = 0;
        const lxw_error rc = workbook_close(book);
        if (rc != LXW_NO_ERROR) {
            const QString reason = DeviceReasonOr(errno, QString::fromUtf8(lxw_strerror(rc)));
            QFile::remove(FTemp);
            throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": cannot be written (%s)"), {FTarget, reason}));
        }
        // The library does not check the writes of its own temporary files:
        // on a full device it makes a workbook with rows missing and reports
        // success. The workbook is read back and must hold every row; it then
        // takes the target's place through the atomic write, which checks
        // every byte and syncs before renaming.
        const int error = errno;
        QByteArray bytes;
        // The temporary file is removed whether or not it could be read; from here on the workbook
        // exists only in memory.
        try {
            bytes = LoadBytesFromFile(FTemp);
            QFile::remove(FTemp);
        } catch (...) {
            QFile::remove(FTemp);
            throw;
        }
        bool whole = false;
        // A workbook that cannot even be parsed is treated like one with rows missing: the
        // exception is swallowed, whole stays false and the error below is raised before the
        // target is touched.
        try {
            whole = TExcelSheetReader::FromBytes(bytes, FSheetName, FTarget).Rows().size() == FRows;
        } catch (const Exception&) {
        }
        if (!whole)
            throw EInOutError(Format(QStringLiteral("Workbook \"%s\": cannot be written (%s)"),
                                     {FTarget, DeviceReasonOr(error, QStringLiteral("the workbook came out incomplete"))}));
        SaveBytesToFile(FTarget, bytes);
    }

private:
    lxw_format* NumberFormat(const char* pattern)
    {
        // The format belongs to the book and is freed with it, so nothing here releases it.
        lxw_format* format = workbook_add_format(FBook);
        format_set_num_format(format, pattern);
        return format;
    }
    void Check(lxw_error rc, int row, int col)
    {
        // Each cell write passes through here, which makes FRows the row count Commit compares
        // with. Rows are zero-based: a heading and three records with values reach row 3, so FRows
        // is 4.
        FRows = std::max(FRows, row + 1);
        if (rc != LXW_NO_ERROR)
            throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\", sheet cell %s: %s"),
                                        {FTarget, CellName(row, col), QString::fromUtf8(lxw_strerror(rc))}));
    }

    QString FTarget;
    QString FSheetName;
    QString FTemp;
    // The rows up to the last one written.
    int FRows = 0;
    lxw_workbook* FBook = nullptr;
    lxw_worksheet* FSheet = nullptr;
    lxw_format* FDate = nullptr;
    lxw_format* FTime = nullptr;
    lxw_format* FDateTime = nullptr;
    lxw_format* FCurrency = nullptr;
};


// ---------------------------------------------------------------------------
// Editing a kept workbook or a template: the package is read, the sheet part
// (for a new sheet also the workbook, its relationships and the content
// types) and the styles are rewritten, every other part is copied unchanged.

QString XmlText(const QString& s)
{
    // The double quote is escaped as well because the result is used inside attribute values, such
    // as a sheet name, and not just as element text.
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default:
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                out += QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
            else
                out += c;
        }
    }
    return out;
}

// Builds the XML of one cell for the package route, as TWorkbookWriter::Value does for the library
// route. The styles array is indexed by TCellPlan::format and must have been filled by
// EnsureStyles; a None plan gives an empty string, so the cell is simply absent.
QString CellXml(int row, int col, const TCellPlan& cell, const int styles[5])
{
    const QString ref = CellName(row, col);
    switch (cell.kind) {
    case TCellPlan::None: return QString();
    case TCellPlan::Number: {
        const QString style = cell.format ? QStringLiteral(" s=\"%1\"").arg(styles[cell.format]) : QString();
        // The shortest form that reads back as the same double is used, so 0.1 is stored as 0.1
        // and no digits are lost.
        return QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>")
            .arg(ref, style, QString::number(cell.number, 'g', QLocale::FloatingPointShortest));
    }
    case TCellPlan::Bool: return QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(int(cell.number));
    case TCellPlan::Text:
        // Inline strings keep the text in the sheet part, so the workbook's shared string table
        // needs no change. Both values go into one arg call, which replaces in a single pass; with
        // chained calls a text holding %1 or %2 would itself be substituted.
        return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
            .arg(ref, XmlText(cell.text));
    }
    return QString();
}

// The cell styles of the four number formats, added to the styles part
// when missing.
void EnsureStyles(TExcelPackage& package, int styles[5])
{
    // Same order and same patterns as the formats of TWorkbookWriter, so both routes show values
    // alike. Slot 0 is unused because format 0 means no style.
    static const char* const codes[5] = {nullptr, "dd/mm/yyyy", "hh:mm:ss", "dd/mm/yyyy hh:mm:ss", "#,##0.00"};
    const QString part = QStringLiteral("xl/styles.xml");
    if (!package.Has(part))
        ExcelWorkbookError(package.FileName(), QStringLiteral("the part \"xl/styles.xml\" is missing"));
    QString xml = QString::fromUtf8(package.Read(part));
    // Attribute order is free in XML, so one pattern finds the id before the code and the other
    // finds the code before the id.
    static const QRegularExpression numFmtRe(QStringLiteral("<numFmt\\b[^>]*?numFmtId=\"(\\d+)\"[^>]*?formatCode=\"([^\"]*)\""));
    static const QRegularExpression numFmtRe2(QStringLiteral("<numFmt\\b[^>]*?formatCode=\"([^\"]*)\"[^>]*?numFmtId=\"(\\d+)\""));
    QHash<QString, int> ids;
    // Ids below 164 are reserved for built-in formats, so the first added one is 164 unless the
    // file already goes higher: with 170 in use, the next is 171.
    int maxId = 163;
    for (auto it = numFmtRe.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        ids.insert(m.captured(2), m.captured(1).toInt());
        maxId = std::max(maxId, m.captured(1).toInt());
    }
    for (auto it = numFmtRe2.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        ids.insert(m.captured(1), m.captured(2).toInt());
        maxId = std::max(maxId, m.captured(2).toInt());
    }
    int fmtIds[5] = {0, 0, 0, 0, 0};
    QString added;
    for (int i = 1; i < 5; ++i) {
        const QString code = QString::fromLatin1(codes[i]);
        // A code the file already defines keeps its id, so repeated exports into one workbook do
        // not pile up duplicates.
        if (ids.contains(code))
            fmtIds[i] = ids.value(code);
        else {
            fmtIds[i] = ++maxId;
            added += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(fmtIds[i]).arg(code);
        }
    }
    if (!added.isEmpty()) {
        static const QRegularExpression numFmtsRe(QStringLiteral("<numFmts\\b[^>]*>"));
        const auto m = numFmtsRe.match(xml);
        if (m.hasMatch()) {
            const int close = int(xml.indexOf(QStringLiteral("</numFmts>"), m.capturedEnd()));
            if (close < 0)
                ExcelWorkbookError(package.FileName(), QStringLiteral("the part \"xl/styles.xml\" is damaged"));
            xml.insert(close, added);
        } else {
            // Without a numFmts element one is made right after the root tag, because the schema
            // wants it as the first child of styleSheet.
            static const QRegularExpression rootRe(QStringLiteral("<styleSheet\\b[^>]*>"));
            const auto root = rootRe.match(xml);
            if (!root.hasMatch())
                ExcelWorkbookError(package.FileName(), QStringLiteral("the part \"xl/styles.xml\" is damaged"));
            xml.insert(root.capturedEnd(), QStringLiteral("<numFmts>") + added + QStringLiteral("</numFmts>"));
        }
    }
    static const QRegularExpression cellXfsRe(QStringLiteral("<cellXfs\\b[^>]*>"), QRegularExpression::NoPatternOption);
    // Matched only now, after the number formats went in, because that insertion moves the text
    // behind it and older positions would be wrong.
    const auto xfs = cellXfsRe.match(xml);
    if (!xfs.hasMatch())
        ExcelWorkbookError(package.FileName(), QStringLiteral("the part \"xl/styles.xml\" has no cell styles"));
    const int close = int(xml.indexOf(QStringLiteral("</cellXfs>"), xfs.capturedEnd()));
    if (close < 0)
        ExcelWorkbookError(package.FileName(), QStringLiteral("the part \"xl/styles.xml\" is damaged"));
    const QString body = xml.mid(xfs.capturedEnd(), close - xfs.capturedEnd());
    static const QRegularExpression xfRe(QStringLiteral("<xf\\b([^>]*)>"));
    static const QRegularExpression idRe(QStringLiteral("numFmtId=\"(\\d+)\""));
    // The position in this list is the style number a cell refers to. An entry without a numFmtId
    // is therefore still appended, as 0, or the entries after it would be numbered one too low.
    QList<int> existing;
    for (auto it = xfRe.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        const auto id = idRe.match(m.captured(1));
        existing.append(id.hasMatch() ? id.captured(1).toInt() : 0);
    }
    QString newXfs;
    int count = int(existing.size());
    for (int i = 1; i < 5; ++i) {
        // The first style with the wanted number format is reused, along with its font and fill.
        // Otherwise one is added at the end: with two existing styles and no match, the four
        // formats get style numbers 2 to 5.
        const int at = int(existing.indexOf(fmtIds[i]));
        if (at >= 0)
            styles[i] = at;
        else {
            styles[i] = count++;
            newXfs += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                                     "applyNumberFormat=\"1\"/>")
                          .arg(fmtIds[i]);
        }
    }
    if (!newXfs.isEmpty()) {
        // The insertion at the end comes before the change of the opening tag. The other way
        // round, a longer count attribute would shift the position held in close.
        xml.insert(close, newXfs);
        QString start = xfs.captured(0);
        static const QRegularExpression countRe(QStringLiteral("count=\"\\d+\""));
        if (start.contains(countRe))
            start.replace(countRe, QStringLiteral("count=\"%1\"").arg(count));
        xml.replace(xfs.capturedStart(), xfs.capturedLength(), start);
    }
    // A styles part that already had all it needs is left untouched.
    if (!added.isEmpty() || !newXfs.isEmpty())
        package.Write(part, xml.toUtf8());
}

struct TSheetEntry
{
    QString name;
    int sheetId = 0;
};

// Lists the sheets in workbook order. The reader stops at malformed XML, so the list then holds
// the sheets found up to that point.
QList<TSheetEntry> WorkbookSheets(const QByteArray& workbook)
{
    QList<TSheetEntry> sheets;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
            sheets.append({xml.attributes().value(QLatin1String("name")).toString(),
                           xml.attributes().value(QLatin1String("sheetId")).toInt()});
    }
    return sheets;
}

// The workbook replaces the target as a whole, synced, or not at all.
void SaveAtomically(const QString& target, const QByteArray& bytes)
{
    SaveBytesToFile(target, bytes);
}

} // namespace

// Handles two cases: a template is copied to the target with its rows replaced, or a new sheet is
// added to an existing target. Either way the branch below prepares head, headerRow, tail, columns
// and firstDataRow, and the shared end fills in the records. The package is changed in memory
// only, so an error before finish leaves the target as it was.
void TPzDatasetToExcel::ExportIntoPackage(const QString& target, const TPzProgressEvent& progressEvent)
{
    const bool fromTemplate = !FTemplateFileName.isEmpty();
    if (fromTemplate && FileExists(target) && !ReplaceOutputfile())
        throw EInOutError(Format(QStringLiteral("Cannot copy \"%s\" to \"%s\": the file exists"),
                                 {FTemplateFileName, target}));
    if (fromTemplate)
        CheckExcelWorkbookFormat(FTemplateFileName);
    // Without a template the target is itself the source and must exist; ExportFile comes here in
    // that case only after checking that it does.
    TExcelPackage package = TExcelPackage::FromFile(fromTemplate ? FTemplateFileName : target);
    int styles[5] = {0, 0, 0, 0, 0};
    // Comes before any cell is built, because CellXml writes the style numbers into the cells.
    EnsureStyles(package, styles);
    TDataSet* ds = Dataset();

    QString sheetPart;
    QString head;
    QString tail;
    QString headerRow;
    // The source field of each sheet column (nullptr: the column stays empty).
    QList<TField*> columns;
    // Compares against SheetColumnName, so a heading written by an earlier export finds its field
    // again. The first match in field order wins.
    auto fieldNamed = [&](const QString& name) -> TField* {
        for (TField* field : ds->Fields())
            if (AnsiSameText(SheetColumnName(field), name))
                return field;
        return nullptr;
    };
    // Zero-based, like the rows CellXml takes: 1 is the second sheet row, just below a heading in
    // the first.
    int firstDataRow = 1;
    if (fromTemplate) {
        const TExcelSheetReader reader = TExcelSheetReader::FromPackage(package, FExcelSheetName);
        sheetPart = reader.SheetPart();
        const QList<TExcelCell> header = reader.Rows().isEmpty() ? QList<TExcelCell>() : reader.Rows().first();
        // Each heading of the template yields exactly one entry, so the following columns stay
        // under their own headings. The heading text is tried first, then the FItems line at the
        // same position; if neither names a field, or the field is not valid and accepted, the
        // entry is nullptr.
        for (int col = 0; col < header.size(); ++col) {
            TField* field = fieldNamed(header[col].text.trimmed());
            if (!field && col < FItems.size())
                field = fieldNamed(FItems[col].trimmed());
            columns.append(field && ValidField(field) && AcceptedField(field) ? field : nullptr);
        }
        const QString xml = QString::fromUtf8(package.Read(sheetPart));
        // An empty sheet may hold the self-closing form; then nothing is captured and no heading
        // row is found. The dot has to match line breaks, as the rows may be spread over several
        // lines.
        static const QRegularExpression dataRe(QStringLiteral("<sheetData\\s*/>|<sheetData\\b[^>]*>(.*?)</sheetData>"),
                                               QRegularExpression::DotMatchesEverythingOption);
        const auto m = dataRe.match(xml);
        if (!m.hasMatch())
            ExcelWorkbookError(FTemplateFileName, Format(QStringLiteral("sheet \"%s\" has no cell data"), {FExcelSheetName}));
        static const QRegularExpression rowRe(QStringLiteral("<row\\b[^>]*?(/>|>.*?</row>)"),
                                              QRegularExpression::DotMatchesEverythingOption);
        // Only the first row of the template is kept, as raw XML with its own styles. The rows
        // below it are dropped, because everything between head and tail is written anew.
        const auto first = rowRe.match(m.captured(1));
        if (first.hasMatch()) {
            headerRow = first.captured(0);
            static const QRegularExpression rRe(QStringLiteral("^<row\\b[^>]*?\\br=\"(\\d+)\""));
            const auto r = rRe.match(headerRow);
            // The one-based number of the heading row is also the zero-based index of the row
            // below it: a heading with r="3" gives 3, and the first record lands in sheet row 4. A
            // row without the attribute counts as the first.
            firstDataRow = r.hasMatch() ? r.captured(1).toInt() : 1;
        }
        // What surrounds the cell data in the template sheet is carried over unchanged in head and
        // tail.
        head = xml.left(m.capturedStart()) + QStringLiteral("<sheetData>");
        tail = QStringLiteral("</sheetData>") + xml.mid(m.capturedEnd());
    } else {
        const QString bookPart = QStringLiteral("xl/workbook.xml");
        QString book = QString::fromUtf8(package.Read(bookPart));
        // Sheet ids must be unique within the workbook, so the new sheet takes the highest one
        // found plus 1.
        int maxId = 0;
        for (const TSheetEntry& sheet : WorkbookSheets(package.Read(bookPart))) {
            if (AnsiSameText(sheet.name, FExcelSheetName))
                ExcelWorkbookError(target, Format(QStringLiteral("sheet \"%s\" exists already"), {FExcelSheetName}));
            maxId = std::max(maxId, sheet.sheetId);
        }
        // Takes the first free part name, since writing to a used one would overwrite another
        // sheet: with sheet1.xml and sheet2.xml present, n becomes 3. The same n goes into the
        // relationship id, which must match in the workbook part and in its relationships part.
        int n = 1;
        while (package.Has(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)))
            ++n;
        sheetPart = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        const QString relId = QStringLiteral("rIdTv%1").arg(n);
        const int sheetsEnd = int(book.indexOf(QStringLiteral("</sheets>")));
        if (sheetsEnd < 0)
            ExcelWorkbookError(target, QStringLiteral("the part \"xl/workbook.xml\" has no sheets"));
        book.insert(sheetsEnd, QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>")
                                   .arg(XmlText(FExcelSheetName))
                                   .arg(maxId + 1)
                                   .arg(relId));
        // The inserted sheet entry uses r:id, and without a declaration of that prefix the
        // workbook part would no longer be valid XML.
        if (!book.contains(QStringLiteral("xmlns:r=")))
            ExcelWorkbookError(target, QStringLiteral("the part \"xl/workbook.xml\" is damaged"));
        package.Write(bookPart, book.toUtf8());
        const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
        QString rels = QString::fromUtf8(package.Read(relsPart));
        const int relsEnd = int(rels.indexOf(QStringLiteral("</Relationships>")));
        if (relsEnd < 0)
            ExcelWorkbookError(target, QStringLiteral("the part \"xl/_rels/workbook.xml.rels\" is damaged"));
        rels.insert(relsEnd, QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/"
                                            "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet%2.xml\"/>")
                                 .arg(relId)
                                 .arg(n));
        package.Write(relsPart, rels.toUtf8());
        // Columns follow the field order of the data set, and unlike the template case there are
        // no empty ones.
        for (TField* field : ds->Fields())
            if (ValidField(field) && AcceptedField(field))
                columns.append(field);
        for (int col = 0; col < columns.size(); ++col)
            headerRow += CellXml(0, col, TCellPlan{TCellPlan::Text, 0, SheetColumnName(columns[col]), 0}, styles);
        headerRow = QStringLiteral("<row r=\"1\">") + headerRow + QStringLiteral("</row>");
        head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheetData>");
        tail = QStringLiteral("</sheetData></worksheet>");
    }
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    QString types = QString::fromUtf8(package.Read(typesPart));
    // A new sheet part has to be declared as a worksheet in the content types, or it is not
    // recognised as one.
    if (!fromTemplate) {
        const int end = int(types.indexOf(QStringLiteral("</Types>")));
        if (end < 0)
            ExcelWorkbookError(target, QStringLiteral("the part \"[Content_Types].xml\" is damaged"));
        types.insert(end, QStringLiteral("<Override PartName=\"/%1\" ContentType=\"application/vnd.openxmlformats-"
                                         "officedocument.spreadsheetml.worksheet+xml\"/>")
                              .arg(sheetPart));
        package.Write(typesPart, types.toUtf8());
    } else if (types.contains(QStringLiteral("spreadsheetml.template.main+xml")) &&
               !SameText(ExtractFileExt(target), QStringLiteral(".xltx"))) {
        // A template copied to a workbook becomes a workbook.
        types.replace(QStringLiteral("spreadsheetml.template.main+xml"), QStringLiteral("spreadsheetml.sheet.main+xml"));
        package.Write(typesPart, types.toUtf8());
    }

    QString rows = headerRow;
    int row = firstDataRow;
    // Used for a normal end and for a stop alike: it joins the sheet part and then replaces the
    // target in one step.
    auto finish = [&] {
        package.Write(sheetPart, (head + rows + tail).toUtf8());
        SaveAtomically(target, package.Save());
    };
    try {
        ForEachAcceptedRecord(progressEvent, [&] {
            QString cells;
            for (int col = 0; col < columns.size(); ++col) {
                TField* field = columns[col];
                if (!field)
                    continue;
                // Blob fields are taken as strings. Null is kept apart from an empty string, so a
                // null memo leaves its cell out.
                Variant value = field->IsBlob() ? (field->IsNull() ? Variant::Null() : Variant(field->AsString()))
                                                : field->Value();
                // The handler sees the value before PlanCell does, so what it puts there also
                // decides the kind of cell.
                if (OnGetFieldValue)
                    OnGetFieldValue(field, value);
                cells += CellXml(row, col, PlanCell(field, value), styles);
            }
            // The cells are added after arg has run, so a percent sign in the data is not mistaken
            // for a placeholder. A record without any values still gets its empty row, and the
            // rows after it keep their numbers.
            rows += QStringLiteral("<row r=\"%1\">").arg(row + 1) + cells + QStringLiteral("</row>");
            ++row;
        });
    } catch (const TPzDBToExportError&) {
        // A stop keeps the records gathered so far and is then passed on to the caller. Other
        // exceptions skip this and leave the target alone.
        finish();
        throw;
    }
    finish();
}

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
    // Stored in the form of a file mask, with the star in front.
    SetDefaultExt(u'*' + GetExcelDefaultExt(false));
}

void TPzDatasetToExcel::SetTemplateFileName(const QString& v)
{
    // With a template the headings decide which fields are exported, so naming one returns to
    // afAll, which also empties the accepted-field list. Clearing the name does not bring that
    // list back.
    FTemplateFileName = v;
    if (!v.isEmpty())
        SetAcceptFieldType(TAcceptFieldType::afAll);
}

// Turns an export name into a column heading: A.B(C) becomes A_BC. The template route compares
// headings through this same method, so a change here alters which columns of existing templates
// find their field.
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
    // Comes first because it settles OutputFileName, which the checks below and the choice of
    // route depend on.
    TPzDataSetToCustomExport::ExportFile(fileName, progressEvent);
    const QString target = OutputFileName();
    CheckExcelWorkbookFormat(target);
    CheckExcelSheetName(FExcelSheetName, target);
    // A workbook to be replaced is not deleted first: the new one takes its
    // place only once it is written whole, so a failed export keeps it.
    const bool replace = ReplaceOutputfile() && FileExists(target);
    TDataSet* ds = Dataset();
    // Opened here because the fields are walked for the headings before ForEachAcceptedRecord gets
    // its turn to open the data set.
    if (!ds->Active())
        ds->Open();
    // A template always takes the package route. Without one, an existing target that may not be
    // replaced gets an additional sheet, and any other target gets a new workbook.
    if (!FTemplateFileName.isEmpty() || (FileExists(target) && !replace)) {
        ExportIntoPackage(target, progressEvent);
        return;
    }
    // Settled once before the first record, so a column index means the same field in the heading
    // and in every row.
    QList<TField*> fields;
    for (TField* field : ds->Fields())
        if (ValidField(field) && AcceptedField(field))
            fields.append(field);

    TWorkbookWriter writer(target, FExcelSheetName);
    for (int col = 0; col < fields.size(); ++col)
        writer.Text(0, col, SheetColumnName(fields[col]));
    // Row 0 holds the headings, so the first record goes into row 1. The counter moves on after
    // each record, even one whose cells were all left out.
    int row = 1;
    try {
        ForEachAcceptedRecord(progressEvent, [&] {
            for (int col = 0; col < fields.size(); ++col) {
                TField* field = fields[col];
                Variant value = field->IsBlob() ? (field->IsNull() ? Variant::Null() : Variant(field->AsString()))
                                                : field->Value();
                if (OnGetFieldValue)
                    OnGetFieldValue(field, value);
                writer.Value(row, col, PlanCell(field, value));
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
    // Each line is followed by a semicolon, so the lines A and B are stored as A;B; and the reader
    // skips the empty part after the last one.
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
    // Any name other than ex2007, in whatever case, falls back to ex2000.
    FExcelVersion = SameText(version, QStringLiteral("ex2007")) ? TExcelVersion::ex2007 : TExcelVersion::ex2000;
    FExcelSheetName = ini.ReadString(section, QStringLiteral("ExcelSheetName"), QStringLiteral("Foglio1"));
    // Goes through the setter, so a named template also clears the accepted fields that the
    // inherited method may have read just before. The order of the two calls matters for that
    // reason.
    SetTemplateFileName(ini.ReadString(section, QStringLiteral("TemplateFileName"), QString()));
    FItems = ini.ReadString(section, QStringLiteral("TemplateDataSetMapping"), QString()).split(u';', Qt::SkipEmptyParts);
}

// Has to run before a rules file naming this exporter is loaded, since such a file is resolved
// through the registered classes.
void RegisterPzExportExcelClasses()
{
    RegisterClass(TPzDatasetToExcel::ClassInfo());
}
