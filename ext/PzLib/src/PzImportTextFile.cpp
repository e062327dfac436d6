/*
 * Imports text files into a client data set, guided by definition lines that give each field a
 * type, size and format. The file functions parse the definitions, read the whole text, open the
 * data set if it is closed and pass each data line to the fixed-width or the delimited importer.
 * These walk the fields of the data set, not the definitions, cut the next piece of the line for
 * each defined field and convert it in StoreValue. A failed conversion cancels the record and
 * stops the import, its message gaining first the field and position, then the file and line;
 * records posted earlier stay.
 */
#include "PzImportTextFile.h"

#include "ClientDataSet.h"
#include "Currency.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "PzStrUtils.h"
#include "PzWin32.h"
#include "StringList.h"
#include "Strings.h"

#include <QFile>

namespace {

struct TTypeWord
{
    const char* word;
    TFieldType type;
};

constexpr TTypeWord TypeWords[] = {
    {"string", TFieldType::ftString},     {"date", TFieldType::ftDate},
    {"datetime", TFieldType::ftDateTime}, {"currency", TFieldType::ftCurrency},
    {"float", TFieldType::ftFloat},       {"integer", TFieldType::ftInteger},
    {"boolean", TFieldType::ftBoolean},   {"imagefilename", TFieldType::ftBlob},
    {"memo", TFieldType::ftMemo},         {"fmtmemo", TFieldType::ftFmtMemo},
};

// An unknown word raises no error: the field gets ftUnknown, for which StoreValue stores nothing,
// though its text still takes up its place in the line.
TFieldType TypeOfWord(const QString& word)
{
    const QString w = word.trimmed();
    for (const TTypeWord& t : TypeWords)
        if (SameText(w, QLatin1String(t.word)))
            return t.type;
    return TFieldType::ftUnknown;
}

[[noreturn]] void DefinitionError(const QString& line)
{
    throw Exception(Format(QStringLiteral("Field definition \"%s\" is wrong"), {line}));
}

bool ReadWholeNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// The settings whose short date format is `format`, its separator the
// first character of the format that is no letter.
TFormatSettings DateSettings(const QString& format)
{
    // A copy, so the global settings stay as they are. With dd.mm.yyyy the separator becomes a
    // period; yyyymmdd has none and keeps the global one.
    TFormatSettings settings = FormatSettings;
    if (format.trimmed().isEmpty())
        return settings;
    settings.ShortDateFormat = format.trimmed();
    for (QChar c : settings.ShortDateFormat)
        if (!c.isLetter()) {
            settings.DateSeparator = c;
            break;
        }
    return settings;
}

// A date-and-time format splits at its first blank into the date part and
// the time part; without one the default date-time format applies.
TDateTime ReadDateTime(const QString& text, const QString& format)
{
    const QString f = format.trimmed().isEmpty() ? GetDefaultDateTimeFormat() : format.trimmed();
    const int blank = int(f.indexOf(u' '));
    TFormatSettings settings = DateSettings(blank < 0 ? f : f.left(blank));
    return StrToDateTime(text.trimmed(), settings);
}

int64_t Pow10(int n)
{
    int64_t p = 1;
    for (int i = 0; i < n && i < 18; ++i)
        p *= 10;
    return p;
}

// Converts one piece of text to the type of its definition and lets conversion errors pass to the
// caller, which adds the field and position. It works on a copy of the text, so that the message
// can quote what stood in the file.
void StoreValue(TField* field, const TImportFieldDef& def, const QString& valueText, bool fixedWidth,
                const QString& imageFolder)
{
    QString text = valueText;
    switch (def.DataType) {
    case TFieldType::ftString:
        field->SetAsString(text);
        break;
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        field->SetAsString(text.replace(u'|', QStringLiteral("\r\n")));
        break;
    case TFieldType::ftInteger: {
        NormalizeNumberText(text, def);
        bool ok = false;
        const int64_t value = text.trimmed().toLongLong(&ok, 10);
        if (!ok)
            throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value"), {text}));
        field->SetAsLargeInt(value);
        break;
    }
    case TFieldType::ftFloat: {
        NormalizeNumberText(text, def);
        // With format 9.999,99 the text 1.234,5 has become 1234,5 by now; the comma then turns
        // into the period that DotStrToFloat reads.
        const int comma = int(text.indexOf(u','));
        if (comma >= 0)
            text[comma] = u'.';
        field->SetAsFloat(DotStrToFloat(text.trimmed()));
        break;
    }
    case TFieldType::ftCurrency: {
        NormalizeNumberText(text, def);
        const int comma = int(text.indexOf(u','));
        if (comma >= 0)
            text[comma] = u'.';
        Currency value = DotStrToCurr(text.trimmed());
        // Fixed-width amounts may leave out the decimal point, Precision telling how many digits
        // are decimals: 12345 with precision 2 becomes 123.45. The division works on the raw
        // integer, which avoids floating point, and rounds halves away from zero: raw 150 by 100
        // gives 2, raw -150 gives -2. The doubled remainder cannot overflow, as the divisor is at
        // most 10^18.
        if (fixedWidth && def.Precision > 0) {
            const int64_t divisor = Pow10(def.Precision);
            const int64_t raw = value.Raw();
            int64_t q = raw / divisor;
            const int64_t r = raw % divisor;
            if (2 * (r < 0 ? -r : r) >= divisor)
                q += raw < 0 ? -1 : 1;
            value = Currency::FromRaw(q);
        }
        field->SetAsCurrency(value);
        break;
    }
    case TFieldType::ftBoolean: {
        static const char* const trueTexts[] = {"si", "true", "yes", "t", "y", "s", "1"};
        // Text outside the list, the empty text included, is stored as false rather than refused.
        bool value = false;
        for (const char* t : trueTexts)
            if (SameText(text, QLatin1String(t)))
                value = true;
        field->SetAsBoolean(value);
        break;
    }
    case TFieldType::ftDate:
        if (text.trimmed().isEmpty())
            field->Clear();
        else
            field->SetAsDateTime(StrToDate(text.trimmed(), DateSettings(def.Format)));
        break;
    case TFieldType::ftDateTime:
        if (text.trimmed().isEmpty())
            field->Clear();
        else
            field->SetAsDateTime(ReadDateTime(text, def.Format));
        break;
    // The text is a file name and the field receives the file's bytes. The name is tried as it
    // stands first; imageFolder is added only to a bare name without a path. A file found in
    // neither place leaves the field unset without an error.
    case TFieldType::ftBlob: {
        QString fileName = Trim(ExpandPathMacros(0, text));
        if (fileName.isEmpty())
            break;
        if (!FileExists(fileName) && !imageFolder.isEmpty() && ExtractFilePath(fileName).isEmpty())
            fileName = IncludeTrailingPathDelimiter(imageFolder) + fileName;
        if (FileExists(fileName))
            field->SetAsBytes(LoadBytesFromFile(fileName));
        break;
    }
    default:
        break;
    }
}

[[noreturn]] void ReadingError(const TImportFieldDef& def, const QString& text, int row, int position,
                               const QString& message)
{
    throw Exception(Format(QStringLiteral("Error reading Field \"%s\" value: \"%s\" from row %d, position %d and "
                                          "length %d:\r\nError Message: \"%s\""),
                           {def.FieldName, text, row, position, def.Size, message}));
}

QString MessageOf(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

// The next item of a delimited line from `pos` (0-based), which moves past
// the delimiter that ends it.
QString NextItem(const QString& line, int& pos, QChar delimiter, bool quoted, QChar quoteChar)
{
    const int n = int(line.size());
    // Here pos == n is an empty last item, as after the second delimiter of a;b; and n + 1 means
    // the line is used up. Further calls keep returning empty text, so fields missing at the end
    // of a short line read as empty.
    if (pos >= n) {
        pos = n + 1;
        return QString();
    }
    QString item;
    if (quoted && line.at(pos) == quoteChar) {
        int i = pos + 1;
        bool closed = false;
        while (i < n) {
            if (line.at(i) == quoteChar) {
                if (i + 1 < n && line.at(i + 1) == quoteChar) {
                    item += quoteChar;
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            item += line.at(i++);
        }
        if (!closed) {
            // An item whose quote never closes is taken as it stands.
            item = line.mid(pos);
            pos = n + 1;
            return item;
        }
        // The search starts behind the closing quote, so delimiters inside the quotes belong to
        // the item. Text between the quote and the delimiter is kept: "ab"x; gives abx.
        const int end = int(line.indexOf(delimiter, i));
        if (end < 0) {
            item += line.mid(i);
            pos = n + 1;
        } else {
            item += line.mid(i, end - i);
            pos = end + 1;
        }
        return item;
    }
    const int end = int(line.indexOf(delimiter, pos));
    if (end < 0) {
        item = line.mid(pos);
        pos = n + 1;
    } else {
        item = line.mid(pos, end - pos);
        pos = end + 1;
    }
    return item;
}

QStringList ReadLines(const QString& fileName)
{
    TStringList lines;
    lines.LoadFromFile(fileName);
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result.append(lines.Strings(i));
    return result;
}

// A closed data set gets its store made, and its field definitions from the
// definition lines when it has none.
void OpenForImport(const QStringList& defLines, TClientDataSet* ds)
{
    // An open data set is used as it is, and the new records join those it already holds.
    if (ds->Active())
        return;
    if (ds->FieldDefs().Count() == 0 && ds->FieldCount() == 0)
        CreateFieldDefsFromText(defLines, ds);
    ds->CreateDataSet();
}

[[noreturn]] void RethrowAt(const std::exception& e, const QString& fileName, int line)
{
    throw Exception(Format(QStringLiteral("%s\r\nFile \"%s\", line %d"), {MessageOf(e), fileName, line}));
}

} // namespace

// Reads Name=type(size,precision);format, where a semicolon may replace the equals sign.
// Total=currency(12,2);9.999,99 gives the name Total, type ftCurrency, size 12, precision 2 and
// format 9.999,99.
TImportFieldDef ParseImportFieldDef(const QString& line)
{
    TImportFieldDef def;
    int sep = int(line.indexOf(u'='));
    if (sep < 0)
        sep = int(line.indexOf(u';'));
    if (sep < 0)
        DefinitionError(line);
    def.FieldName = line.left(sep).trimmed();
    const QString rest = line.mid(sep + 1);
    // Only a semicolon beyond the separator starts a format; in Name;string(30) the last semicolon
    // is the separator itself, so there is none.
    const int lastSemicolon = int(line.lastIndexOf(u';'));
    QString typePart = rest;
    if (lastSemicolon > sep) {
        def.Format = line.mid(lastSemicolon + 1);
        typePart = line.mid(sep + 1, lastSemicolon - sep - 1);
    }
    const int open = int(typePart.indexOf(u'('));
    const int close = int(typePart.indexOf(u')'));
    if (open < 0 && close < 0) {
        def.DataType = TypeOfWord(rest);
        return def;
    }
    if (open < 0 || close < open)
        DefinitionError(line);
    const QString inner = typePart.mid(open + 1, close - open - 1);
    const int comma = int(inner.indexOf(u','));
    int size = 0;
    int precision = 0;
    const bool sizeRead = comma < 0 ? ReadWholeNumber(inner, size)
                                    : ReadWholeNumber(inner.left(comma), size) &&
                                          ReadWholeNumber(inner.mid(comma + 1), precision);
    if (!sizeRead) {
        def.DataType = TypeOfWord(rest);
        return def;
    }
    if (size < 0 || precision < 0)
        DefinitionError(line);
    def.Size = size;
    def.Precision = precision;
    def.DataType = TypeOfWord(typePart.left(open));
    return def;
}

TImportFieldDefs ParseImportFieldDefs(const QStringList& lines, const QString& sourceName)
{
    TImportFieldDefs defs;
    for (int i = 0; i < lines.size(); ++i) {
        try {
            defs.append(ParseImportFieldDef(lines[i]));
        } catch (const Exception& e) {
            if (sourceName.isEmpty())
                throw Exception(Format(QStringLiteral("%s\r\nLine %d"), {e.Message(), i + 1}));
            RethrowAt(e, sourceName, i + 1);
        }
    }
    return defs;
}

bool FindImportFieldDef(const QString& name, const TImportFieldDefs& defs, TImportFieldDef& def)
{
    for (const TImportFieldDef& d : defs)
        if (AnsiSameText(d.FieldName, name)) {
            def = d;
            return true;
        }
    def = TImportFieldDef();
    return false;
}

void CreateFieldDefsFromText(const QStringList& lines, TClientDataSet* clientDataSet)
{
    clientDataSet->FieldDefs().Clear();
    for (const QString& line : lines) {
        TFieldDef* fieldDef = clientDataSet->FieldDefs().AddFieldDef();
        if (line.trimmed().isEmpty())
            continue;
        const TImportFieldDef def = ParseImportFieldDef(line);
        fieldDef->SetName(def.FieldName);
        fieldDef->SetDataType(def.DataType);
        // For other types the size is only the width of the text in the file, not a property of
        // the field.
        if (def.DataType == TFieldType::ftString)
            fieldDef->SetSize(def.Size);
    }
}

// Blank text becomes 0, so an empty number is stored as zero and not as null. A trailing sign
// moves to the front, 125- giving -125, since the conversions expect it there.
void NormalizeNumberText(QString& text, const TImportFieldDef& def)
{
    if (text.trimmed().isEmpty()) {
        text = QStringLiteral("0");
        return;
    }
    if (text.endsWith(u'-') || text.endsWith(u'+')) {
        const QChar sign = text.back();
        text.chop(1);
        text.prepend(sign);
    }
    // The first five characters of the format tell which thousands separator to remove: 9,999.99
    // turns 1,234.50 into 1234.50, and 9.999,99 turns 1.234,50 into 1234,50. Other formats leave
    // the text alone.
    const QString head = def.Format.left(5);
    if (head == QLatin1String("9,999"))
        text.remove(u',');
    else if (head == QLatin1String("9.999"))
        text.remove(u'.');
}

void ImportFixedWidthLine(const QString& line, int rowNumber, const TImportFieldDefs& defs,
                          TClientDataSet* clientDataSet, const QString& imageFolder)
{
    clientDataSet->Append();
    try {
        // Counts from 1, as in the error message: columns of 10 and 5 characters start at
        // positions 1 and 11. Only defined fields advance it, so the fields of the data set must
        // stand in the order of the columns in the file.
        int position = 1;
        for (TField* field : clientDataSet->Fields()) {
            TImportFieldDef def;
            if (!FindImportFieldDef(field->FieldName(), defs, def))
                continue;
            const QString text = line.mid(position - 1, def.Size);
            try {
                StoreValue(field, def, text, true, imageFolder);
            } catch (const std::exception& e) {
                ReadingError(def, text, rowNumber, position, MessageOf(e));
            }
            position += def.Size;
        }
        clientDataSet->Post();
    } catch (...) {
        // Drops the half-filled record, so that the data set does not stay in insert mode with it.
        clientDataSet->Cancel();
        throw;
    }
}

void ImportDelimitedLine(const QString& line, int rowNumber, const TImportFieldDefs& defs,
                         TClientDataSet* clientDataSet, QChar delimiter, bool quoted, QChar quoteChar,
                         const QString& imageFolder)
{
    clientDataSet->Append();
    try {
        int pos = 0;
        for (TField* field : clientDataSet->Fields()) {
            TImportFieldDef def;
            if (!FindImportFieldDef(field->FieldName(), defs, def))
                continue;
            const int start = pos;
            const QString text = NextItem(line, pos, delimiter, quoted, quoteChar);
            try {
                StoreValue(field, def, text, false, imageFolder);
            } catch (const std::exception& e) {
                ReadingError(def, text, rowNumber, start + 1, MessageOf(e));
            }
        }
        clientDataSet->Post();
    } catch (...) {
        clientDataSet->Cancel();
        throw;
    }
}

// The loop runs at least once, so an empty line gives one empty item; a;b; gives a, b and an empty
// item, because pos equals the line length after the second delimiter.
QStringList SplitDelimitedLine(const QString& line, QChar delimiter, bool quoted, QChar quoteChar)
{
    QStringList items;
    int pos = 0;
    do
        items.append(NextItem(line, pos, delimiter, quoted, quoteChar));
    while (pos <= line.size());
    return items;
}

void ImportFixedWidthFile(const QStringList& defLines, const QString& fileName, TClientDataSet* clientDataSet,
                          const QString& imageFolder, const QString& defsSourceName)
{
    // Definitions and text are read before the data set is opened, so a wrong definition leaves it
    // untouched.
    const TImportFieldDefs defs = ParseImportFieldDefs(defLines, defsSourceName);
    const QStringList lines = ReadLines(fileName);
    OpenForImport(defLines, clientDataSet);
    for (int i = 0; i < lines.size(); ++i) {
        try {
            ImportFixedWidthLine(lines[i], i, defs, clientDataSet, imageFolder);
        } catch (const std::exception& e) {
            RethrowAt(e, fileName, i + 1);
        }
    }
}

void ImportDelimitedFile(const QStringList& defLines, const QString& fileName, TClientDataSet* clientDataSet,
                         const QString& delimiter, bool quoted, QChar quoteChar, const QString& imageFolder,
                         const QString& defsSourceName)
{
    const TImportFieldDefs defs = ParseImportFieldDefs(defLines, defsSourceName);
    const QStringList lines = ReadLines(fileName);
    // Only the first character of the delimiter counts; an empty one means a semicolon.
    const QChar delim = delimiter.isEmpty() ? QChar(u';') : delimiter.at(0);
    OpenForImport(defLines, clientDataSet);
    // Starts at 1 because the first line is skipped as a heading, whatever it holds. The row in
    // the message thus counts data lines, while i + 1 is the line of the file.
    for (int i = 1; i < lines.size(); ++i) {
        try {
            ImportDelimitedLine(lines[i], i, defs, clientDataSet, delim, quoted, quoteChar, imageFolder);
        } catch (const std::exception& e) {
            RethrowAt(e, fileName, i + 1);
        }
    }
}
