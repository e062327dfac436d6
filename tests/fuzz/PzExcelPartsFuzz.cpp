// Workbook packages and sheet parts on arbitrary bytes. The bytes as a whole
// package and as the sheet part of a small package either read or fail with
// the library's error. A sheet that reads is written again as a sheet of
// inline strings, numbers and Booleans and reads to the same cells.
#include "ClientDataSet.h"
#include "Exceptions.h"
#include "PzImportExcel.h"
#include "PzMultiLanguage.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

// Reads the input first as a whole workbook package and then as the sheet part of a package built
// here. The cells of the second read go through SheetOf, Package and the reader again, and
// SameCells compares both sets. Zip builds the package in memory from 16-bit and 32-bit fields
// written low byte first, as the ZIP format requires.
void Put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04, the mark of a ZIP local
// header.
void Put32(QByteArray& b, quint32 v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Entries are stored without compression, which is why both size fields hold the same number.
// Local headers and data go straight to the output, while the directory is gathered beside it and
// appended at the end.
QByteArray Zip(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const auto& [name, data] : entries) {
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        // Taken before the header is appended, because the directory must point to the start of
        // the local header; the first entry gets 0.
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        // Version 20, then zeros for flags, method, time and date. Method 0 means stored data.
        for (int i = 0; i < 5; ++i)
            Put16(out, i == 0 ? 20 : 0);
        Put32(out, crc), Put32(out, quint32(data.size())), Put32(out, quint32(data.size()));
        Put16(out, quint32(name.size())), Put16(out, 0);
        out += name + data;
        Put32(central, 0x02014b50);
        for (int i = 0; i < 6; ++i)
            Put16(central, i < 2 ? 20 : 0);
        Put32(central, crc), Put32(central, quint32(data.size())), Put32(central, quint32(data.size()));
        // The name length, then zeros for the extra field, comment, disk number and internal
        // attributes.
        for (int i = 0; i < 5; ++i)
            Put16(central, i == 0 ? quint32(name.size()) : 0);
        Put32(central, 0), Put32(central, offset);
        central += name;
    }
    // The end record needs the place where the directory starts, so it is taken before the
    // directory is appended.
    const quint32 at = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0), Put16(out, quint32(entries.size())), Put16(out, quint32(entries.size()));
    Put32(out, quint32(central.size())), Put32(out, at), Put16(out, 0);
    return out;
}

QByteArray Package(const QByteArray& sheet)
{
    // The names form a chain: sheet S has the id rId1, the relationship leads from rId1 to s.xml,
    // and that target is relative to the xl folder. The callers ask for sheet S, so a change to
    // one name needs the others changed too.
    return Zip({
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"s.xml\"/></Relationships>"},
        {"xl/s.xml", sheet},
    });
}

QString Escape(const QString& s)
{
    return s.toHtmlEscaped();
}

QByteArray SheetOf(const QList<QList<TExcelCell>>& rows)
{
    QString xml = QStringLiteral("<worksheet><sheetData>");
    for (int r = 0; r < rows.size(); ++r) {
        xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const TExcelCell& cell = rows[r][c];
            QString col;
            // Column letters have no zero digit, hence the n - 1 in both places. Column index 27
            // starts as n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A, so the result
            // is AB.
            for (int n = c + 1; n > 0; n = (n - 1) / 26)
                col.prepend(QChar(u'A' + (n - 1) % 26));
            const QString ref = col + QString::number(r + 1);
            switch (cell.kind) {
            // An empty cell is left out. The cells after it keep their column through their own
            // reference, and a row without cells is still written so that the number of rows stays
            // the same.
            case TExcelCell::Kind::Empty: break;
            case TExcelCell::Kind::Number:
                // 17 significant digits are enough for a finite double to read back as exactly the
                // same value.
                xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(cell.number, 'g', 17));
                break;
            case TExcelCell::Kind::Boolean:
                xml += QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(cell.number != 0 ? 1 : 0);
                break;
            case TExcelCell::Kind::Text:
            case TExcelCell::Kind::Error:
                // An error is written as plain text, so it comes back as the kind Text. SameCells
                // compares the text as it was before this replacement, so a cell with \r\n matches
                // only if reading turns the line feed back into \r\n.
                xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                           .arg(ref, Escape(QString(cell.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
                break;
            }
        }
        xml += QStringLiteral("</row>");
    }
    return (xml + QStringLiteral("</sheetData></worksheet>")).toUtf8();
}

bool SameCells(const QList<QList<TExcelCell>>& a, const QList<QList<TExcelCell>>& b)
{
    if (a.size() != b.size())
        return false;
    for (int r = 0; r < a.size(); ++r) {
        for (int c = 0; c < std::max(a[r].size(), b[r].size()); ++c) {
            // Rows may differ in length, as empty cells at the end are not written. With 5 cells
            // against 3, the last two are compared with default cells.
            const TExcelCell x = c < a[r].size() ? a[r][c] : TExcelCell();
            const TExcelCell y = c < b[r].size() ? b[r][c] : TExcelCell();
            const auto kind = [](TExcelCell::Kind k) {
                return k == TExcelCell::Kind::Error ? TExcelCell::Kind::Text : k;
            };
            // Error counts as Text here because SheetOf writes it so. The number is passed over
            // only when the first cell is Text.
            if (kind(x.kind) != kind(y.kind) || x.text != y.text || (x.kind != TExcelCell::Kind::Text && x.number != y.number))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartPzMultiLanguage();
        return true;
    }();
    (void)started;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A sheet thousands of columns wide is valid, but its data set takes
    // longer than the fuzzer's time limit under instrumentation: the
    // conversion to a data set is checked on sheets up to 256 columns wide.
    const auto narrow = [](const TExcelSheetReader& reader) {
        // One row of 257 cells is enough to skip the conversion to a data set, but the sheet is
        // still read and compared.
        for (const auto& row : reader.Rows())
            if (row.size() > 256)
                return false;
        return true;
    };
    try {
        TExcelSheetReader reader =
            TExcelSheetReader::FromBytes(bytes, QStringLiteral("S"), QStringLiteral("fuzz.xlsx"), 1 << 20);
        if (narrow(reader))
            reader.ToDataSet();
    } catch (const EDatabaseError&) {
    }
    QList<QList<TExcelCell>> rows;
    try {
        TExcelSheetReader reader =
            TExcelSheetReader::FromBytes(Package(bytes), QStringLiteral("S"), QStringLiteral("fuzz.xlsx"), 1 << 20);
        // Copied out because the reader ends with this block. If ToDataSet then fails, the input
        // ends here without the comparison.
        rows = reader.Rows();
        if (narrow(reader))
            reader.ToDataSet();
    } catch (const EDatabaseError&) {
        return 0;
    }
    // Texts that XML cannot carry (control characters) do not round-trip.
    for (const auto& row : rows)
        for (const TExcelCell& c : row)
            for (QChar ch : c.text)
                if ((ch.unicode() < 0x20 && ch != u'\n' && ch != u'\r' && ch != u'\t') || ch.isSurrogate())
                    return 0;
    // Not guarded: the sheet was written by SheetOf, so an error while reading it ends the run as
    // a failure.
    const TExcelSheetReader again =
        TExcelSheetReader::FromBytes(Package(SheetOf(rows)), QStringLiteral("S"), QStringLiteral("again.xlsx"), 1 << 22);
    if (!SameCells(rows, again.Rows()))
        abort();
    return 0;
}
