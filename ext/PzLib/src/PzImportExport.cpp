/*
 * Maps Excel versions to extensions, connection texts and column codes, checks workbook and sheet
 * names, and edits the zip package of an .xlsx workbook in memory. Constructing a package indexes
 * its central directory at once; Read finds a part in that index and unpacks it on demand, Write
 * only marks an entry as replaced, and Save builds a new package from the index. The original
 * bytes must stay in FData for the life of the object, because an untouched entry is no more than
 * offsets and sizes that point into them.
 */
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

// Only the extension decides the text; the file name itself goes in unchanged. A name without one,
// such as Book, is judged by the default extension, so with DefaultExcelVersion at ex2007 it gets
// the ACE text.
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
    // An apostrophe is refused at either end but allowed inside: Year's end passes, 'Total' does
    // not.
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
    // The size test comes before the type: a string field of size 255 gives 202, one of size 256
    // gives 203, the code the memo types get.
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

// ---------------------------------------------------------------------------
// TExcelPackage

#include <QFile>
#include <zlib.h>

// Does not return, and callers depend on it: Read dereferences the entry right after this call has
// dealt with a null one.
void ExcelWorkbookError(const QString& fileName, const QString& what)
{
    throw EDatabaseError(Format(QStringLiteral("Workbook \"%s\": %s"), {fileName, what}));
}

TExcelPackage::TExcelPackage(const QByteArray& package, const QString& fileName, qint64 limit)
    : FData(package), FFileName(fileName), FLimit(limit)
{
    Index();
}

TExcelPackage TExcelPackage::FromFile(const QString& fileName, qint64 limit)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        ExcelWorkbookError(fileName, file.errorString());
    // The package itself is bounded too.
    if (file.size() > 4 * limit)
        ExcelWorkbookError(fileName, Format(QStringLiteral("the workbook is larger than %d bytes"), {4 * limit}));
    return TExcelPackage(file.readAll(), fileName, limit);
}

// Zip numbers are little-endian, so the bytes 50 4B read as 0x4B50 on any platform. There is no
// range check here; callers make sure first that the bytes lie inside FData.
quint32 TExcelPackage::U16(qint64 at) const
{
    const auto* p = reinterpret_cast<const uchar*>(FData.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8);
}

quint32 TExcelPackage::U32(qint64 at) const
{
    return U16(at) | (U16(at + 2) << 16);
}

void TExcelPackage::Damaged(const QString& name) const
{
    ExcelWorkbookError(FFileName, Format(QStringLiteral("the part \"%s\" is damaged"), {name}));
}

void TExcelPackage::NotAZip() const
{
    ExcelWorkbookError(FFileName, QStringLiteral("not an .xlsx workbook (no zip package)"));
}

void TExcelPackage::TooLarge(const QString& name) const
{
    ExcelWorkbookError(FFileName, Format(QStringLiteral("the part \"%s\" is larger than %d bytes"), {name, FLimit}));
}

void TExcelPackage::Index()
{
    const qint64 n = FData.size();
    qint64 eocd = -1;
    // The end record has 22 fixed bytes and then a comment of up to 65535 bytes, so the search
    // runs backwards over that range. Data shorter than 22 bytes never enters the loop and is
    // refused below.
    for (qint64 at = n - 22; at >= 0 && at >= n - 22 - 65535; --at)
        if (U32(at) == 0x06054b50) {
            eocd = at;
            break;
        }
    if (eocd < 0)
        NotAZip();
    const quint32 count = U16(eocd + 10);
    qint64 at = U32(eocd + 16);
    for (quint32 i = 0; i < count; ++i) {
        if (at < 0 || at + 46 > n || U32(at) != 0x02014b50)
            NotAZip();
        TEntry e;
        e.flags = U16(at + 8);
        e.method = int(U16(at + 10));
        e.time = U32(at + 12);
        e.crc = U32(at + 16);
        e.compressed = U32(at + 20);
        e.size = U32(at + 24);
        const qint64 nameLength = U16(at + 28);
        const qint64 extra = U16(at + 30);
        const qint64 comment = U16(at + 32);
        e.offset = U32(at + 42);
        if (at + 46 + nameLength > n)
            NotAZip();
        e.name = QString::fromUtf8(FData.constData() + at + 46, nameLength);
        // A zip64 entry holds 0xFFFFFFFF here and keeps the real value in its extra field, which
        // is not read; such a part is refused rather than read with a false size or offset.
        if (e.compressed == 0xFFFFFFFF || e.size == 0xFFFFFFFF || e.offset == 0xFFFFFFFF)
            TooLarge(e.name);
        FEntries.append(e);
        at += 46 + nameLength + extra + comment;
    }
}

// The first match wins when names repeat, and case is ignored. The pointer goes into FEntries, so
// it must not be kept across a Write, which may append.
const TExcelPackage::TEntry* TExcelPackage::Find(const QString& name) const
{
    for (const TEntry& e : FEntries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool TExcelPackage::Has(const QString& name) const
{
    return Find(name) != nullptr;
}

QStringList TExcelPackage::Names() const
{
    QStringList names;
    for (const TEntry& e : FEntries)
        names.append(e.name);
    return names;
}

// The local header has its own name and extra lengths, which may differ from those in the central
// directory, so the start is worked out from it: offset 0 with a 19-byte name and no extra field
// gives 49. The last check guarantees that all compressed bytes lie in FData, which Read relies on
// when it hands zlib a bare pointer.
qint64 TExcelPackage::DataStart(const TEntry& e) const
{
    const qint64 local = e.offset;
    if (local < 0 || local + 30 > FData.size() || U32(local) != 0x04034b50)
        Damaged(e.name);
    const qint64 start = local + 30 + U16(local + 26) + U16(local + 28);
    if (start + e.compressed > FData.size())
        Damaged(e.name);
    return start;
}

QByteArray TExcelPackage::Read(const QString& name) const
{
    const TEntry* e = Find(name);
    if (!e)
        ExcelWorkbookError(FFileName, Format(QStringLiteral("the part \"%s\" is missing"), {name}));
    // Content set by Write comes back as it is, with no limit or checksum test; the crc and size
    // fields of such an entry do not describe it.
    if (e->replaced)
        return e->content;
    if (e->size > FLimit)
        TooLarge(name);
    const char* src = FData.constData() + DataStart(*e);
    QByteArray out;
    if (e->method == 0) {
        // For a stored part the bytes copied are the compressed count, so that count is limited as
        // well as the declared size.
        if (e->compressed > FLimit)
            TooLarge(name);
        out = QByteArray(src, e->compressed);
    } else if (e->method == 8) {
        z_stream z{};
        // Negative window bits select a raw deflate stream; zip entries carry no zlib header or
        // trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            Damaged(name);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
        z.avail_in = uInt(e->compressed);
        char buffer[65536];
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            const qint64 n = qint64(sizeof buffer - z.avail_out);
            // Input used up, nothing produced and no end of stream: the data is cut short.
            const bool stuck = rc == Z_OK && n == 0 && z.avail_in == 0;
            if ((rc != Z_OK && rc != Z_STREAM_END) || stuck) {
                // z has no destructor and Damaged throws, so the inflater must be released first.
                inflateEnd(&z);
                Damaged(name);
            }
            // The header may understate the size: the inflated bytes count.
            if (out.size() + n > FLimit) {
                inflateEnd(&z);
                TooLarge(name);
            }
            out.append(buffer, n);
        }
        inflateEnd(&z);
    } else
        ExcelWorkbookError(FFileName, Format(QStringLiteral("the part \"%s\" uses an unknown compression"), {name}));
    if (crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) != e->crc)
        Damaged(name);
    return out;
}

void TExcelPackage::Write(const QString& name, const QByteArray& content)
{
    for (TEntry& e : FEntries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.replaced = true;
            e.content = content;
            return;
        }
    TEntry e;
    e.name = name;
    e.replaced = true;
    e.content = content;
    e.time = (0x21u << 16); // 1 January 1980
    FEntries.append(e);
}

namespace {

void Put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray& b, quint32 v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

QByteArray Deflate(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible result, so one deflate call with Z_FINISH is enough
    // and the buffer only has to be cut to total_out.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

// Writes each local header and its data in turn while collecting the matching central records,
// then appends those and the end record. Extra fields and comments are not carried over, hence the
// zero lengths.
QByteArray TExcelPackage::Save() const
{
    QByteArray out;
    QByteArray central;
    for (const TEntry& e : FEntries) {
        const QByteArray name = e.name.toUtf8();
        QByteArray data;
        quint32 crc = e.crc;
        qint64 size = e.size;
        int method = e.method;
        // Bit 3 says that checksum and sizes follow the data in a separate descriptor. None is
        // copied here, so leaving the bit set would make a reader look for one.
        quint32 flags = e.flags & ~0x0008u; // sizes are in the headers
        if (e.replaced) {
            data = Deflate(e.content);
            crc = crc32(0, reinterpret_cast<const Bytef*>(e.content.constData()), uInt(e.content.size()));
            size = e.content.size();
            method = 8;
            flags = 0x0800; // UTF-8 names
        } else
            data = FData.mid(DataStart(e), e.compressed);
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20), Put16(out, flags), Put16(out, quint32(method)), Put32(out, e.time);
        Put32(out, crc), Put32(out, quint32(data.size())), Put32(out, quint32(size));
        Put16(out, quint32(name.size())), Put16(out, 0);
        out += name + data;
        Put32(central, 0x02014b50);
        Put16(central, 20), Put16(central, 20), Put16(central, flags), Put16(central, quint32(method));
        Put32(central, e.time);
        Put32(central, crc), Put32(central, quint32(data.size())), Put32(central, quint32(size));
        Put16(central, quint32(name.size())), Put16(central, 0), Put16(central, 0), Put16(central, 0);
        Put16(central, 0), Put32(central, 0), Put32(central, offset);
        central += name;
    }
    const quint32 at = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0), Put16(out, quint32(FEntries.size())), Put16(out, quint32(FEntries.size()));
    Put32(out, quint32(central.size())), Put32(out, at), Put16(out, 0);
    return out;
}
