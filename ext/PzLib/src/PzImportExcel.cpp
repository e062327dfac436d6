/*
 * Reads one sheet of an Excel workbook package straight from its XML parts and feeds it to the
 * shared import loop. TExcelSheetReader::Read() follows the relationships to the sheet's part,
 * loads the shared strings and cell styles, and then turns each cell into a typed TExcelCell in
 * FRows. ToDataSet() takes the first row as column names, picks a field type for each column from
 * the cells below it and fills a client data set. TPzDataSetFromExcel ties these steps together
 * and keeps the sheet name in the import rules. Errors in the workbook go through WorkbookError()
 * with the file name, so FFileName has to be set before Read() runs.
 */
#include "PzImportExcel.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "IniFiles.h"
#include "Numbers.h"
#include "Reflection.h"
#include "Strings.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <QFile>

namespace {

// Marked noreturn so that callers need no return value or else branch after reporting an error.
[[noreturn]] void WorkbookError(const QString& file, const QString& what)
{
    ExcelWorkbookError(file, what);
}

// Turns zero-based indexes into a reference for messages. Column letters are a base-26 count
// without a zero digit, hence the c - 1 in each step: row 4, column 27 starts with c = 28, gives
// B, goes on with c = 1, gives A, and ends as AB5.
QString CellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

namespace {

// Reads a part's XML; a DTD (and with it any entity of its own) is refused.
class TPartXml : public QXmlStreamReader
{
public:
    // The file and part names are kept only to make error messages point at the right place in the
    // package.
    TPartXml(const QByteArray& bytes, const QString& file, const QString& part)
        : QXmlStreamReader(bytes), FFile(file), FPart(part)
    {
    }
    // Moves to the next token and returns false at the end of the document. Malformed XML does not
    // come back as false but ends in Fail(), so a plain while loop over Next() needs no error
    // check of its own, unless its body also calls readElementText().
    bool Next()
    {
        if (atEnd())
            return false;
        const TokenType t = readNext();
        if (t == DTD)
            WorkbookError(FFile, Format(QStringLiteral("the part \"%s\" holds a DTD"), {FPart}));
        if (t == Invalid) {
            if (error() == PrematureEndOfDocumentError && atEnd())
                Fail();
            Fail();
        }
        return t != EndDocument;
    }
    [[noreturn]] void Fail()
    {
        WorkbookError(FFile, Format(QStringLiteral("the part \"%s\" is not well-formed XML (line %d): %s"),
                                    {FPart, int(lineNumber()), errorString()}));
    }
    // A missing attribute gives an empty string, which toInt() turns into 0; the callers rely on
    // this for optional attributes such as a cell's style.
    QString Attr(const char* name) const { return attributes().value(QLatin1String(name)).toString(); }
    // The text of all <t> elements inside the current element (rich runs
    // joined, phonetic runs left out).
    QString InnerText()
    {
        const QString end = name().toString();
        QString text;
        int phonetic = 0;
        // Starts at 1 for the element the reader already stands on, so the loop ends at that
        // element's own end tag and leaves its following siblings unread.
        int depth = 1;
        while (Next()) {
            if (isStartElement()) {
                ++depth;
                // While the counter is above zero, <t> elements are only counted for depth and
                // their text is dropped. Otherwise readElementText() also consumes the end tag of
                // <t>, so the depth added for it is taken back at once.
                if (name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (name() == QLatin1String("t") && phonetic == 0)
                    text += readElementText(QXmlStreamReader::IncludeChildElements), --depth;
            } else if (isEndElement()) {
                if (name() == QLatin1String("rPh"))
                    --phonetic;
                if (--depth == 0)
                    break;
            }
        }
        // An error met inside readElementText() makes the next Next() return false instead of
        // raising, so it has to be picked up here.
        if (hasError())
            Fail();
        return text;
    }

private:
    QString FFile;
    QString FPart;
};

// Built-in number formats that show dates or times.
bool IsBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// A custom format shows a date when, outside quotes, brackets and escapes,
// it holds a date or time letter.
bool IsDateFormatCode(const QString& code)
{
    // Quotes are tested first, so brackets and backslashes inside a quoted literal count as plain
    // text. A backslash, underscore or asterisk takes the character after it along. For example,
    // dd/mm/yyyy is a date at its first letter, while 0.00"d" and [Red]0.00 are not, as their
    // letters lie inside quotes or brackets.
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[')
            ++bracket;
        else if (c == u']')
            --bracket;
        else if (bracket == 0 && QStringLiteral("dmyhsDMYHS").contains(c))
            return true;
    }
    return false;
}

// Brings every kind of line break to CR LF. The first replacement must come before the second, or
// a CR LF pair would turn into two line feeds and end up as two breaks.
QString NormalizeLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

// The part a workbook relationship points at.
QString ResolveTarget(const QString& target)
{
    // A leading slash marks a path from the package root; other targets are relative to the xl
    // folder. So worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml, and ../custom/a.xml
    // becomes custom/a.xml. A ".." at the root is ignored.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    QStringList parts;
    for (const QString& p : path.split(u'/')) {
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String("."))
            parts.append(p);
    }
    return parts.join(u'/');
}

// Gives the zero-based column of a reference and stops at the first character that is no letter.
// AB12 counts 1, then 1 * 26 + 2 = 28, and returns 27. The result is -1 when there are no letters
// or the column lies past XFD; the test inside the loop also keeps a long run of letters from
// overflowing.
int ColumnOf(const QString& ref)
{
    int col = 0;
    int i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = ref.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
        if (col > 16384)
            return -1; // beyond the last column of a sheet
    }
    return i == 0 ? -1 : col - 1;
}

} // namespace

// Reads the whole sheet during construction. A limit for the parts is passed on to the package,
// which is needed only until Read() returns.
TExcelSheetReader::TExcelSheetReader(const QString& fileName, const QString& sheetName, qint64 partLimit)
{
    FFileName = fileName;
    Read(TExcelPackage::FromFile(fileName, partLimit), sheetName);
}

TExcelSheetReader TExcelSheetReader::FromBytes(const QByteArray& package, const QString& sheetName,
                                               const QString& sourceName, qint64 partLimit)
{
    // Starts from an empty reader and sets the source name first, because Read() puts it into its
    // error messages.
    TExcelSheetReader reader;
    reader.FFileName = sourceName;
    TExcelPackage parts(package, sourceName, partLimit);
    reader.Read(parts, sheetName);
    return reader;
}

// Takes a package that is already open and leaves it unchanged, so several sheets can be read from
// it one after another.
TExcelSheetReader TExcelSheetReader::FromPackage(const TExcelPackage& package, const QString& sheetName)
{
    TExcelSheetReader reader;
    reader.FFileName = package.FileName();
    reader.Read(package, sheetName);
    return reader;
}

namespace {

// The serial number (days from 30 December 1899, the time as the fraction)
// of an ISO 8601 date, date-time or time of day; ok false when the text is
// none of them.
double IsoDateTimeToSerial(const QString& text, bool& ok)
{
    // Day 0 of TDateTime, so the result can go into a date field without conversion. For example,
    // 2024-01-01T12:00:00Z gives 45292.5 and 06:00:00 gives 0.25.
    static const QDate origin(1899, 12, 30);
    auto timeFraction = [](const QTime& time) { return time.msecsSinceStartOfDay() / 86400000.0; };
    ok = true;
    QString stamp = text;
    // A zone is the writer's; the serial number has none.
    if (stamp.endsWith(u'Z'))
        stamp.chop(1);
    // Qt also accepts a date without a time here, as midnight, so the test for "T" leaves such
    // text to the date branch below.
    const QDateTime dateTime = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (dateTime.isValid() && stamp.contains(u'T'))
        return double(origin.daysTo(dateTime.date())) + timeFraction(dateTime.time());
    const QDate date = QDate::fromString(stamp, Qt::ISODate);
    if (date.isValid())
        return double(origin.daysTo(date));
    QTime time = QTime::fromString(stamp, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(stamp, QStringLiteral("HH:mm"));
    if (time.isValid())
        return timeFraction(time);
    ok = false;
    return 0;
}

} // namespace

// The parts are read in the order of their dependencies: the relationships give the path for the
// sheet entry, and the shared strings and styles must be complete before the first cell refers to
// them by index.
void TExcelSheetReader::Read(const TExcelPackage& parts, const QString& sheetName)
{
    FSheetName = sheetName;
    // Sheets of the workbook and where their parts are.
    QHash<QString, QString> targets;
    {
        const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
        TPartXml xml(parts.Read(rels), FFileName, rels);
        while (xml.Next())
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.Attr("Id"), ResolveTarget(xml.Attr("Target")));
    }
    QString sheetPart;
    // Serial numbers of a workbook in the 1904 date system count from
    // 1 January 1904, 1462 days after the 1900 system's day 0.
    bool date1904 = false;
    {
        const QString book = QStringLiteral("xl/workbook.xml");
        TPartXml xml(parts.Read(book), FFileName, book);
        // The loop runs on after a match, since FSheetNames takes every sheet of the workbook and
        // the date system flag is collected in the same pass. If two names match without regard to
        // case, the first one that leads to a part is used.
        while (xml.Next())
            if (xml.isStartElement() && xml.name() == QLatin1String("workbookPr")) {
                const QString flag = xml.Attr("date1904").trimmed();
                date1904 = flag == QLatin1String("1") || SameText(flag, QStringLiteral("true"));
            } else if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                const QString name = xml.Attr("name");
                FSheetNames.append(name);
                if (sheetPart.isEmpty() && AnsiSameText(name, sheetName)) {
                    QString id;
                    // The relationship id is written with a namespace prefix, usually r:id. Attr()
                    // looks for the full name, so the local name is compared here and any prefix
                    // works.
                    for (const QXmlStreamAttribute& a : xml.attributes())
                        if (a.name() == QLatin1String("id"))
                            id = a.value().toString();
                    sheetPart = targets.value(id);
                }
            }
    }
    // Also reached when the sheet is listed but its id has no relationship, because the lookup
    // then gives an empty path.
    if (sheetPart.isEmpty())
        WorkbookError(FFileName, Format(QStringLiteral("there is no sheet \"%s\""), {sheetName}));
    FSheetPart = sheetPart;

    // Cells refer to these texts by position, so an empty entry is appended too; leaving one out
    // would shift all later indexes.
    QStringList shared;
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (parts.Has(sharedPart)) {
        TPartXml xml(parts.Read(sharedPart), FFileName, sharedPart);
        while (xml.Next())
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared.append(xml.InnerText());
    }

    // Two parallel lists with one entry for each cell format; a cell's style attribute is the
    // index into both. Without a styles part they stay empty, and numbers are then neither dates
    // nor currency.
    QList<bool> dateStyles;
    QList<bool> currencyStyles;
    const QString stylesPart = QStringLiteral("xl/styles.xml");
    if (parts.Has(stylesPart)) {
        QHash<int, QString> codes;
        TPartXml xml(parts.Read(stylesPart), FFileName, stylesPart);
        // Other sections of the part hold <xf> elements as well. Counting those would move the
        // indexes and give cells the wrong format.
        bool inCellXfs = false;
        while (xml.Next()) {
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
                codes.insert(xml.Attr("numFmtId").toInt(), xml.Attr("formatCode"));
            else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                // The format code is looked up at once, which works because the <numFmt> elements
                // come before <cellXfs> in the part.
                const int id = xml.Attr("numFmtId").toInt();
                const QString code = codes.value(id);
                // A code defined by the workbook decides over the built-in range with the same id.
                dateStyles.append(codes.contains(id) ? IsDateFormatCode(code) : IsBuiltinDateFormat(id));
                // The code has to match exactly: #,##0.00 counts as currency, but the same code
                // with a currency sign or a colour added does not, unless its id is one of the
                // three listed.
                currencyStyles.append(code == QLatin1String("#,##0.00") || id == 4 || id == 7 || id == 8);
            }
        }
    }

    TPartXml xml(parts.Read(sheetPart), FFileName, sheetPart);
    // Used only for the cell names in messages. FRows gets one entry for each <row> element, so
    // for rows numbered 1, 2 and 5 it has three entries, and an error in the last one still names
    // row 5.
    int rowIndex = -1;
    QList<TExcelCell>* row = nullptr;
    int nextColumn = 0;
    while (xml.Next()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.Attr("r").toInt();
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            FRows.append(QList<TExcelCell>());
            // Fetched again after each append, because the list may move its elements when it
            // grows.
            row = &FRows.last();
            nextColumn = 0;
        } else if (xml.name() == QLatin1String("c") && row) {
            const QString ref = xml.Attr("r");
            // The reference is optional; a cell without one follows the cell before it. With B2
            // and then a cell without a reference, the second lands in column C.
            const int col = ref.isEmpty() ? nextColumn : ColumnOf(ref);
            if (col < 0)
                WorkbookError(FFileName, Format(QStringLiteral("sheet \"%s\": \"%s\" is no cell reference"),
                                                {sheetName, ref}));
            nextColumn = col + 1;
            const QString type = xml.Attr("t");
            const int style = xml.Attr("s").toInt();
            QString value;
            QString inlineText;
            bool hasInline = false;
            // Counts from 1 for the open <c> element. The two readers below consume the end tags
            // of <v> and <is> themselves, so only other children, such as a formula, raise the
            // depth, and their text is ignored.
            int depth = 1;
            while (depth > 0 && xml.Next()) {
                if (xml.isStartElement()) {
                    if (xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.name() == QLatin1String("is")) {
                        inlineText = xml.InnerText();
                        hasInline = true;
                    } else
                        ++depth;
                } else if (xml.isEndElement())
                    --depth;
            }
            const QString cellName = CellName(rowIndex, col);
            auto cellError = [&](const QString& what) {
                WorkbookError(FFileName,
                              Format(QStringLiteral("sheet \"%s\", cell %s: %s"), {sheetName, cellName, what}));
            };
            TExcelCell cell;
            if (type == QLatin1String("s")) {
                bool ok = false;
                // For shared strings the value is an index and not the text itself: with three
                // strings loaded, 0 to 2 are accepted and 3 is an error.
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= shared.size())
                    cellError(Format(QStringLiteral("no shared string %s"), {value}));
                cell.kind = TExcelCell::Kind::Text;
                cell.text = NormalizeLineBreaks(shared.at(index));
            } else if (type == QLatin1String("inlineStr") || hasInline) {
                // An <is> child is enough to treat the cell as inline text, even if the type
                // attribute does not say so.
                cell.kind = TExcelCell::Kind::Text;
                cell.text = NormalizeLineBreaks(inlineText);
            } else if (type == QLatin1String("str")) {
                cell.kind = TExcelCell::Kind::Text;
                cell.text = NormalizeLineBreaks(value);
            } else if (type == QLatin1String("b")) {
                cell.kind = TExcelCell::Kind::Boolean;
                // The flag is kept in number as 1 or 0, and ToDataSet() tests it against zero.
                cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
            } else if (type == QLatin1String("e")) {
                cell.kind = TExcelCell::Kind::Error;
                cell.text = value;
            } else if (type == QLatin1String("d")) {
                // A date written as ISO 8601 text: a date, a time of day or both.
                const QString text = value.trimmed();
                // An empty date cell keeps the default TExcelCell and raises no error.
                if (!text.isEmpty()) {
                    bool ok = false;
                    cell.number = IsoDateTimeToSerial(text, ok);
                    if (!ok)
                        cellError(Format(QStringLiteral("\"%s\" is not an ISO 8601 date"), {value}));
                    // The serial number already counts from 30 December 1899, so neither
                    // correction used for plain numbers below applies here.
                    cell.kind = TExcelCell::Kind::Number;
                    cell.isDate = true;
                }
            } else if (!value.isEmpty()) {
                bool ok = false;
                cell.number = value.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(cell.number))
                    cellError(Format(QStringLiteral("\"%s\" is not a number"), {value}));
                cell.kind = TExcelCell::Kind::Number;
                // The flag also decides on the shift below. In the 1900 system 59 (28 February)
                // becomes 60, 61 stays as it is, and 0.5 stays a time of day; in the 1904 system 0
                // becomes 1462.
                cell.isDate = style >= 0 && style < dateStyles.size() && dateStyles.at(style);
                cell.isCurrency = style >= 0 && style < currencyStyles.size() && currencyStyles.at(style);
                // As TDateTime counts: the 1904 system from its own day 0,
                // the 1900 system without the 29 February 1900 it counts
                // (days before 1 March 1900; times of day alone stay).
                if (cell.isDate && date1904)
                    cell.number += 1462;
                else if (cell.isDate && cell.number < 61 && !(cell.number >= 0 && cell.number < 1))
                    cell.number += 1;
            }
            // Cells may be missing from a row. If C comes right after A, the list grows to three
            // entries and B is left as a default cell. A second cell for the same column replaces
            // the first.
            if (row->size() <= col)
                row->resize(col + 1);
            (*row)[col] = cell;
        }
    }
}

// Works in three passes over FRows: names from the first row, types from all later rows, then the
// records. It leaves the reader unchanged and hands a new data set to the caller, who owns it.
std::unique_ptr<TClientDataSet> TExcelSheetReader::ToDataSet() const
{
    auto ds = std::make_unique<TClientDataSet>();
    // Rows can differ in length, so the widest one sets the number of fields, even if the header
    // row is shorter.
    int columns = 0;
    for (const auto& row : FRows)
        columns = std::max(columns, int(row.size()));
    QStringList names;
    QSet<QString> taken;
    for (int col = 0; col < columns; ++col) {
        QString name = !FRows.isEmpty() && col < FRows.first().size() ? FRows.first().at(col).text.trimmed() : QString();
        // A numeric heading has its value in number and not in text, so a column headed 2024 is
        // named from there.
        if (!FRows.isEmpty() && col < FRows.first().size() && FRows.first().at(col).kind == TExcelCell::Kind::Number)
            name = FloatToStr(FRows.first().at(col).number);
        // Blank headings and repeats, compared without regard to case, are named by position: with
        // Code, CODE and an empty cell, the columns become Code, F2 and F3.
        if (name.isEmpty() || taken.contains(name.toUpper()))
            name = QStringLiteral("F") + QString::number(col + 1);
        taken.insert(name.toUpper());
        names.append(name);
    }
    // Column kinds: the one kind all filled cells share, else text.
    QList<TFieldType> types;
    QList<int> sizes;
    for (int col = 0; col < columns; ++col) {
        // The four flags start as true and are cleared by the first cell that does not fit. In a
        // column without filled cells they all stay true, which is why any is tested too; such a
        // column becomes text of size 1.
        bool any = false, allBool = true, allDate = true, allCurrency = true, allNumber = true;
        int length = 1;
        bool lineBreak = false;
        for (int r = 1; r < FRows.size(); ++r) {
            if (col >= FRows[r].size() || FRows[r][col].kind == TExcelCell::Kind::Empty)
                continue;
            const TExcelCell& c = FRows[r][col];
            any = true;
            allBool = allBool && c.kind == TExcelCell::Kind::Boolean;
            allNumber = allNumber && c.kind == TExcelCell::Kind::Number;
            allDate = allDate && c.kind == TExcelCell::Kind::Number && c.isDate;
            allCurrency = allCurrency && c.kind == TExcelCell::Kind::Number && c.isCurrency;
            // A number needs at most 24 characters as text with 17 significant digits: sign,
            // digits, point and an exponent such as e-308.
            const int len = c.kind == TExcelCell::Kind::Number ? 24 : int(c.text.size());
            length = std::max(length, len);
            lineBreak = lineBreak || c.text.contains(u'\n');
        }
        // Dates and currency amounts are numbers too, so they must be tested before the general
        // number case. A column with one plain number among its dates becomes ftFloat, and one
        // with a text among them becomes text or memo.
        TFieldType type = TFieldType::ftWideString;
        if (any && allBool)
            type = TFieldType::ftBoolean;
        else if (any && allDate)
            type = TFieldType::ftDateTime;
        else if (any && allCurrency)
            type = TFieldType::ftCurrency;
        else if (any && allNumber)
            type = TFieldType::ftFloat;
        else if (lineBreak || length > 4000)
            type = TFieldType::ftMemo;
        types.append(type);
        sizes.append(type == TFieldType::ftWideString ? length : 0);
        ds->FieldDefs().Add(names[col], type, sizes.last());
    }
    // A sheet without cells still gets one field, so that the data set has a structure to be
    // created from.
    if (columns == 0)
        ds->FieldDefs().Add(QStringLiteral("F1"), TFieldType::ftWideString, 1);
    // All field definitions have to be in place by now, as the data set takes its structure from
    // them.
    ds->CreateDataSet();
    // Switched off before the records are added, so that loading them does not fill the change
    // log.
    ds->SetLogChanges(false);
    // Starts at 1 because the first row supplied the names. Each later row gives one record, even
    // when its cells are empty.
    for (int r = 1; r < FRows.size(); ++r) {
        ds->Append();
        // A row shorter than the data set leaves its remaining fields as Append() set them.
        for (int col = 0; col < columns && col < FRows[r].size(); ++col) {
            const TExcelCell& c = FRows[r][col];
            TField* field = ds->Fields()[col];
            switch (c.kind) {
            case TExcelCell::Kind::Empty: break;
            case TExcelCell::Kind::Boolean:
                // In a column of mixed kinds the value is stored as a word, since the field is
                // then text or memo.
                if (types[col] == TFieldType::ftBoolean)
                    field->SetAsBoolean(c.number != 0);
                else
                    field->SetAsString(c.number != 0 ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            case TExcelCell::Kind::Number:
                // In a text column a number is written in the shortest form that reads back as the
                // same value, so 0.1 does not turn into 0.10000000000000001. A date that shares
                // its column with text is stored as its serial number in the same way.
                if (types[col] == TFieldType::ftDateTime)
                    field->SetAsDateTime(c.number);
                else if (types[col] == TFieldType::ftCurrency)
                    field->SetAsCurrency(Currency::FromDouble(c.number));
                else if (types[col] == TFieldType::ftFloat)
                    field->SetAsFloat(c.number);
                else
                    field->SetAsString(QString::number(c.number, 'g', 17).toDouble() == c.number
                                           ? QString::number(c.number, 'g', QLocale::FloatingPointShortest)
                                           : QString::number(c.number, 'g', 17));
                break;
            case TExcelCell::Kind::Text:
            case TExcelCell::Kind::Error:
                // Text and error cells clear all four type flags of their column, so the field
                // here is a text or memo field.
                field->SetAsString(c.text);
                break;
            }
        }
        ds->Post();
    }
    // Leaves the cursor on the first record instead of the one posted last.
    ds->First();
    return ds;
}

const TClassInfo& TPzDataSetFromExcel::ClassInfo()
{
    // Built on the first call and shared from then on. The property name given here is the one by
    // which the sheet name can be reached through reflection.
    static const TClassInfo info(TClassInfoBuilder<TPzDataSetFromExcel>("TPzDataSetFromExcel")
                                     .Parent<TPzDataSetFromCustomImport>()
                                     .Factory()
                                     .Property("ExcelSheetName", &TPzDataSetFromExcel::ExcelSheetName,
                                               &TPzDataSetFromExcel::SetExcelSheetName));
    return info;
}

TPzDataSetFromExcel::TPzDataSetFromExcel(TComponent* owner) : TPzDataSetFromCustomImport(owner)
{
    // The asterisk turns the extension into a file mask.
    SetDefaultExt(u'*' + GetExcelDefaultExt(false));
}

void TPzDataSetFromExcel::ImportFile(const QString& fileName, const TPzProgressEvent& progressEvent)
{
    // Has to come first: the steps below take the path from InputFileName() and not from the
    // parameter.
    CheckImport(fileName);
    CheckExcelWorkbookFormat(InputFileName());
    // The sheet is read and converted completely before the copy starts, so an error in the
    // workbook is raised while the destination is still untouched. The source data set lives in
    // this method and must outlast the copy loop.
    TExcelSheetReader reader(InputFileName(), FExcelSheetName);
    std::unique_ptr<TClientDataSet> source = reader.ToDataSet();
    ImportFileFromDataSet(source.get(), progressEvent);
}

void TPzDataSetFromExcel::WriteIniRules(TCustomIniFile& ini)
{
    TPzDataSetFromCustomImport::WriteIniRules(ini);
    // Stored by name, and ReadIniRules() compares that text, so renaming an enumerator would make
    // existing rule files fall back to ex2000.
    ini.WriteString(QStringLiteral("Excel"), QStringLiteral("ExcelVersion"), EnumName(FExcelVersion));
    ini.WriteString(QStringLiteral("Excel"), QStringLiteral("ExcelSheetName"), FExcelSheetName);
}

void TPzDataSetFromExcel::ReadIniRules(TCustomIniFile& ini)
{
    TPzDataSetFromCustomImport::ReadIniRules(ini);
    const QString version = ini.ReadString(QStringLiteral("Excel"), QStringLiteral("ExcelVersion"), QStringLiteral("ex2000"));
    // Any text other than ex2007, without regard to case, gives ex2000, so a missing or unknown
    // version is not an error.
    FExcelVersion = SameText(version, QStringLiteral("ex2007")) ? TExcelVersion::ex2007 : TExcelVersion::ex2000;
    // Without the key, the default name replaces a sheet name set earlier; a caller who wants
    // another sheet sets it after loading the rules.
    FExcelSheetName = ini.ReadString(QStringLiteral("Excel"), QStringLiteral("ExcelSheetName"), QStringLiteral("Foglio1"));
}

// Needs to run before the importer is looked up by its class name, for example from a rules file.
void RegisterPzImportExcelClasses()
{
    RegisterClass(TPzDataSetFromExcel::ClassInfo());
}
