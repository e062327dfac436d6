/*
 * Runs SQL on a Firebird server or a local database file through the client library's C API. A
 * connection holds one attachment, at most one explicit transaction and a small cache of prepared
 * statements. Execute picks the transaction, run finds or prepares the statement, binds the
 * values, executes it and copies the rows out before it returns. The helpers in front turn status
 * vectors into EDatabaseError and convert decimals, dates and texts between the engine's form and
 * TFDValue. Handles of the API are 0 when unused, and statements must be dropped before the
 * attachment goes.
 */
#include "FDPhysFB.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "StringList.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <ibase.h>

#include <cmath>
#include <list>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// FDb is kept as a plain unsigned and copied to an isc_db_handle for the calls, so the two must
// have the same size.
static_assert(sizeof(isc_db_handle) == sizeof(unsigned), "database handle size");

void registerShutdown()
{
    // The engine runs threads of its own: stop them before the process ends.
    static std::once_flag once;
    // Both opening and creating a database come through here; the flag keeps it to one exit
    // handler.
    std::call_once(once, [] { std::atexit([] { fb_shutdown(0, fb_shutrsn_app_stopped); }); });
}

// fb_interpret gives one message per call and moves p along the vector until nothing is left, so
// the messages come out joined by line breaks. It works on a copy of the pointer.
QString statusText(const ISC_STATUS* status)
{
    QString message;
    char buffer[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!message.isEmpty())
            message += u'\n';
        message += QString::fromUtf8(buffer);
    }
    return message;
}

// An error vector starts with 1 and a nonzero code. A vector that carries just warnings has 0 in
// the second place and passes as success.
bool failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

void check(const ISC_STATUS* status)
{
    if (failed(status))
        throw EDatabaseError(statusText(status));
}

// Owns one XSQLDA, whose array of variables runs past the end of the struct and therefore needs a
// size computed at run time. Copying is off, because two owners would free the same block.
struct SqlDa
{
    XSQLDA* da = nullptr;
    explicit SqlDa(int n) { resize(n); }
    ~SqlDa() { std::free(da); }
    SqlDa(const SqlDa&) = delete;
    SqlDa& operator=(const SqlDa&) = delete;
    // Throws the old descriptions away, so the caller has to describe again afterwards. sqln tells
    // the library how many variables fit; at least one is allocated even for n = 0.
    void resize(int n)
    {
        std::free(da);
        n = std::max(1, n);
        da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
        da->version = SQLDA_VERSION1;
        da->sqln = short(n);
    }
};

// The low byte of a text column's subtype is its character set, the rest its collation. The engine
// reports lengths in bytes: a VARCHAR(10) in UTF8 arrives as 40, and 40 / 4 gives back the 10.
int bytesPerChar(int charSet)
{
    switch (charSet & 0xFF) {
    case 3: return 3; // UNICODE_FSS
    case 4: return 4; // UTF8
    default: return 1;
    }
}

// Integer arithmetic keeps the powers exact, which a double would not for the larger ones. Zero or
// a negative n gives 1.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The scale is the engine's, negative for decimals: 12345 with -2 gives "123.45". Short numbers
// are first padded with zeros to leave a digit before the point: 5 with -3 becomes "0005" and then
// "0.005".
QString scaledText(qint64 value, int scale)
{
    if (scale >= 0)
        return QString::number(value);
    const bool negative = value < 0;
    // Negated as unsigned, since the lowest qint64 has no positive counterpart and negating it as
    // signed would overflow.
    QString digits = QString::number(negative ? -static_cast<quint64>(value) : quint64(value));
    const int decimals = -scale;
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, u'0') + digits;
    digits.insert(digits.size() - decimals, u'.');
    return negative ? u'-' + digits : digits;
}

// The exact decimal text as an integer of 10^-decimals units; half away
// from zero beyond the last kept digit.
qint64 decimalToScaled(const QString& text, int decimals)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t[0] == u'-';
        t.remove(0, 1);
    }
    // A comma is taken as the decimal point too. A second separator stays in the fraction and
    // fails the digit test below, as does an exponent such as "1e5".
    t.replace(u',', u'.');
    const qsizetype dot = t.indexOf(u'.');
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    for (QChar c : whole + frac)
        if (!c.isDigit())
            throw EDatabaseError(QStringLiteral("'%1' is not a valid decimal value").arg(text));
    // Decided before the fraction is cut, from the first digit that gets lost. "1.005" with 2
    // decimals has the fraction "005": the third digit is 5, so 100 becomes 101. The sign is put
    // on last, hence "-1.005" gives -101.
    bool roundUp = frac.size() > decimals && frac[decimals] >= u'5';
    frac = frac.left(decimals).leftJustified(decimals, u'0');
    const QString digits = (whole + frac).isEmpty() ? QStringLiteral("0") : whole + frac;
    bool ok = false;
    qint64 v = digits.toLongLong(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("Decimal value '%1' out of range").arg(text));
    if (roundUp)
        ++v;
    return negative ? -v : v;
}

// Gives the value as a whole number of 10^-decimals units, the form in which the engine stores
// NUMERIC columns. A plain integer column is the case decimals = 0.
qint64 toScaled(const TFDValue& value, int decimals)
{
    const Variant& v = value.Value;
    switch (v.VType() & varTypeMask) {
    case varCurrency: {
        // Currency counts in units of 1/10000, so with four or more decimals it only needs
        // multiplying.
        const qint64 raw = v.ToCurrency().Raw();
        if (decimals >= 4)
            return raw * pow10(decimals - 4);
        const qint64 d = pow10(4 - decimals);
        // Half rounds away from zero: raw 12350 with 2 decimals gives d = 100, q = 123, r = 50,
        // and 2 * 50 >= 100 makes it 124. The direction comes from raw, not from q, because q can
        // be 0 for a negative value: -60 must give -1.
        const qint64 q = raw / d, r = raw % d;
        return q + (2 * std::llabs(r) >= d ? (raw < 0 ? -1 : 1) : 0);
    }
    case varUString: case varString: case varOleStr:
        return decimalToScaled(v.ToString(), decimals);
    case varSingle: case varDouble:
        return qint64(std::llround(v.ToDouble() * double(pow10(decimals))));
    case varBoolean:
        // A Boolean in an integer column is 1 or 0, as the SMALLINT a
        // dictionary Boolean is made as holds it (not the variant's -1).
        return (v.ToBoolean() ? 1 : 0) * pow10(decimals);
    default:
        return v.ToInt64() * pow10(decimals);
    }
}

constexpr TDateTime kDayNumberOf1858 = -15018; // 17 November 1858, day 0 of the engine

// Day 15018 of the engine is day 0 of TDateTime, so 15020 becomes 2.0.
TDateTime fromIscDate(ISC_DATE d) { return TDateTime(double(d) + kDayNumberOf1858); }
// The engine counts time of day in 1/10000 second, 864000000 to the day.
TDateTime fromIscTime(ISC_TIME t) { return TDateTime(double(t) / (86400.0 * 10000.0)); }

// Splits a TDateTime into the engine's day number and ticks, the reverse of the two functions
// above.
void toIsc(TDateTime value, ISC_DATE& date, ISC_TIME& time)
{
    // Floor instead of truncation keeps the time part from going negative: -1.25 splits into day
    // -2 and 0.75 of a day, which add up to -1.25 again when read back.
    double days = std::floor(double(value));
    double frac = double(value) - days;
    qint64 ticks = std::llround(frac * 86400.0 * 10000.0);
    // Rounding can reach a full day, as 0.99999999999 does with 864000000 ticks. That is no valid
    // time of day, so it becomes midnight of the next day.
    if (ticks >= qint64(86400) * 10000) {
        ticks -= qint64(86400) * 10000;
        days += 1;
    }
    date = ISC_DATE(days - kDayNumberOf1858);
    time = ISC_TIME(ticks);
}

// Text form for parameters that travel as text. Seventeen significant digits let a double read
// back as the same number, and Currency keeps its four decimals exactly.
QString valueText(const TFDValue& value)
{
    const Variant& v = value.Value;
    switch (v.VType() & varTypeMask) {
    case varCurrency: return scaledText(v.ToCurrency().Raw(), -4);
    case varSingle: case varDouble: return QString::number(v.ToDouble(), 'g', 17);
    case varBoolean: return v.ToBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    default: return v.ToString();
    }
}

// One attachment to a Firebird database. The constructor just gathers the parameters; Open
// attaches and Close undoes it. The cached statements belong to the attachment and work under
// whichever transaction is passed to run.
class TFirebirdConnection final : public TFDPhysConnection
{
public:
    explicit TFirebirdConnection(const TStrings& params)
    {
        FDatabase = params.Values(QStringLiteral("Database"));
        const QString server = params.Values(QStringLiteral("Server"));
        const QString port = params.Values(QStringLiteral("Port"));
        // The attach string is "host/port:path", or "host:path" without a port. A port without a
        // server is ignored.
        if (!server.isEmpty())
            FName = server + (port.isEmpty() ? QString() : u'/' + port) + u':' + FDatabase;
        else
            FName = FDatabase;
        FUser = params.Values(QStringLiteral("User_Name"));
        if (FUser.isEmpty())
            FUser = QStringLiteral("SYSDBA");
        FPassword = params.Values(QStringLiteral("Password"));
        FCharSet = params.Values(QStringLiteral("CharacterSet"));
        if (FCharSet.isEmpty())
            FCharSet = QStringLiteral("UTF8");
        FCreate = params.Values(QStringLiteral("CreateDatabase")).compare(u"Yes", Qt::CaseInsensitive) == 0;
        // Decides whether Open may test for the file and create it, which makes sense only for a
        // path on this machine.
        FEmbedded = server.isEmpty() && !isRemoteName(FDatabase);
    }
    ~TFirebirdConnection() override
    {
        // An exception that leaves a destructor ends the program, so failures while closing stop
        // here.
        try {
            Close();
        } catch (...) {
        }
    }

    TFDRDBMSKind Kind() const override { return TFDRDBMSKind::mkFirebird; }

    void Open() override
    {
        registerShutdown();
        if (FDatabase.isEmpty())
            throw EDatabaseError(QStringLiteral("No database named in the connection parameters"));
        // Creation happens only when asked for and when no file is there, so an existing database
        // is not replaced. The folder comes first, because the engine does not create it.
        if (FCreate && FEmbedded && !QFileInfo::exists(FDatabase)) {
            const QString folder = QFileInfo(FDatabase).absolutePath();
            if (!QDir().mkpath(folder))
                throw EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(folder));
            // This call detaches again when it is done; the attach below then works the same for
            // new and existing databases.
            FDFirebirdCreateDatabase(FDatabase, FUser, FPassword);
        }
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        // Each entry is a tag, one length byte and the value. One byte can state no more than 255,
        // so the value is cut there to keep the entry consistent.
        auto add = [&dpb](char tag, const QByteArray& value) {
            dpb.append(tag);
            dpb.append(char(std::min<qsizetype>(value.size(), 255)));
            dpb.append(value.left(255));
        };
        add(isc_dpb_user_name, FUser.toUtf8());
        if (!FPassword.isEmpty())
            add(isc_dpb_password, FPassword.toUtf8());
        add(isc_dpb_lc_ctype, FCharSet.toUtf8());
        const QByteArray name = FName.toUtf8();
        ISC_STATUS_ARRAY status;
        isc_db_handle db = 0;
        isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()), dpb.constData());
        // FDb is set only after this check, so a failed attach leaves no half-open connection
        // behind.
        check(status);
        FDb = db;
    }

    // The order matters: the cached statements need the attachment to be dropped, and the engine
    // refuses to detach while a transaction is open. Uncommitted work is rolled back. Errors are
    // ignored and the handles zeroed regardless, so a second Close does nothing.
    void Close() override
    {
        clearCache();
        if (FTr) {
            ISC_STATUS_ARRAY s;
            isc_rollback_transaction(s, &FTr);
            FTr = 0;
        }
        if (FDb) {
            ISC_STATUS_ARRAY s;
            isc_db_handle db = FDb;
            isc_detach_database(s, &db);
            FDb = 0;
        }
    }

    bool InTransaction() const override { return FTr != 0; }

    void StartTransaction(TFDTxIsolation isolation) override
    {
        if (FTr)
            throw EDatabaseError(QStringLiteral("A transaction is already active"));
        FTr = start(isolation);
    }
    void Commit() override
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &FTr);
        // Raises before FTr is cleared: after a failed commit the transaction still counts as
        // active, and the caller can roll it back.
        check(status);
        FTr = 0;
    }
    void Rollback() override
    {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &FTr);
        // Cleared before the check, unlike in Commit, so a failed rollback does not leave the
        // connection stuck in a transaction.
        FTr = 0;
        check(status);
    }

    TFDResultSet Execute(const QString& sql, const std::vector<TFDValue>& values) override
    {
        if (!FDb)
            throw EDatabaseError(QStringLiteral("The connection is closed"));
        // Within the caller's transaction a failure just raises; whether to commit or roll back
        // stays with the caller.
        if (FTr)
            return run(FTr, sql, values);
        isc_tr_handle tr = start(TFDTxIsolation::xiReadCommitted);
        try {
            // The result is complete here, blobs included. That has to be so, because blob ids are
            // read through the transaction that the next lines end.
            TFDResultSet result = run(tr, sql, values);
            ISC_STATUS_ARRAY status;
            isc_commit_transaction(status, &tr);
            check(status);
            return result;
        } catch (...) {
            // A successful commit sets tr to 0, so it is nonzero here only while the transaction
            // still needs ending.
            if (tr) {
                ISC_STATUS_ARRAY s;
                isc_rollback_transaction(s, &tr);
            }
            throw;
        }
    }

private:
    static bool isRemoteName(const QString& name)
    {
        // "host:path" or "host/port:path"; a drive letter ("C:") is a local path.
        const qsizetype colon = name.indexOf(u':');
        // "srv:/data/a.fdb" has its colon at 3 and is remote, "C:\a.fdb" has it at 1 and is local.
        // A backslash or a leading slash before the colon also marks a local path.
        return colon > 1 && !name.left(colon).contains(u'\\') && !name.left(colon).startsWith(u'/');
    }

    // Starts a writing transaction that waits for locks held by others instead of failing at once.
    // The caller owns the handle and must end it.
    isc_tr_handle start(TFDTxIsolation isolation)
    {
        QByteArray tpb;
        tpb.append(char(isc_tpb_version3));
        tpb.append(char(isc_tpb_write));
        tpb.append(char(isc_tpb_wait));
        switch (isolation) {
        case TFDTxIsolation::xiRepeatableRead:
        // Firebird's snapshot covers repeatable read as well, so both levels map to it.
        case TFDTxIsolation::xiSnapshot:
            tpb.append(char(isc_tpb_concurrency));
            break;
        case TFDTxIsolation::xiSerializible:
            tpb.append(char(isc_tpb_consistency));
            break;
        // Dirty read lands here too, since the engine has no such level. With rec_version a reader
        // gets the last committed version of a row instead of waiting for a pending change.
        default:
            tpb.append(char(isc_tpb_read_committed));
            tpb.append(char(isc_tpb_rec_version));
            break;
        }
        ISC_STATUS_ARRAY status;
        isc_db_handle db = FDb;
        isc_tr_handle tr = 0;
        isc_start_transaction(status, &tr, 1, &db, unsigned(tpb.size()), tpb.constData());
        check(status);
        return tr;
    }

    // Owns a statement handle and drops it at the end of its life, also when preparing fails
    // halfway.
    struct Statement
    {
        isc_stmt_handle h = 0;
        ~Statement()
        {
            if (h) {
                ISC_STATUS_ARRAY s;
                isc_dsql_free_statement(s, &h, DSQL_drop);
            }
        }
    };

    // Collects the whole blob in memory, one segment at a time.
    QByteArray readBlob(isc_tr_handle& tr, ISC_QUAD id)
    {
        ISC_STATUS_ARRAY status;
        isc_db_handle db = FDb;
        isc_blob_handle blob = 0;
        isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
        check(status);
        QByteArray bytes;
        char segment[32768];
        unsigned short got = 0;
        while (true) {
            const ISC_STATUS r = isc_get_segment(status, &blob, &got, sizeof segment, segment);
            // isc_segment means that the buffer was filled with more of the segment to come, so
            // its bytes count like those of a complete one. Any other nonzero code ends the loop,
            // be it the end of the blob or an error.
            if (r != 0 && r != isc_segment)
                break;
            bytes.append(segment, got);
        }
        const bool bad = status[1] != 0 && status[1] != isc_segstr_eof && status[1] != isc_segment;
        // Closing uses a status of its own, or it would overwrite the read error that is checked
        // afterwards.
        ISC_STATUS_ARRAY s;
        isc_close_blob(s, &blob);
        if (bad)
            check(status);
        return bytes;
    }

    // Stores the bytes as a new blob and returns the id to bind. The blob belongs to tr, so the
    // statement that uses the id must run in the same transaction. Empty bytes make an empty blob,
    // not NULL.
    ISC_QUAD writeBlob(isc_tr_handle& tr, const QByteArray& bytes)
    {
        ISC_STATUS_ARRAY status;
        isc_db_handle db = FDb;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        isc_create_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
        check(status);
        // A segment's length is a 16-bit number, so larger contents go in pieces: 70000 bytes as
        // 32768, 32768 and 4464.
        for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
            const qsizetype n = std::min<qsizetype>(32768, bytes.size() - pos);
            isc_put_segment(status, &blob, static_cast<unsigned short>(n), bytes.constData() + pos);
            if (failed(status)) {
                ISC_STATUS_ARRAY s;
                isc_cancel_blob(s, &blob);
                check(status);
            }
        }
        isc_close_blob(status, &blob);
        check(status);
        return id;
    }

    // Translates the engine's description of a column into the driver-neutral one that read and
    // the callers use.
    static TFDColumnDesc describe(const XSQLVAR& v)
    {
        TFDColumnDesc c;
        c.Name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        if (c.Name.isEmpty())
            c.Name = QString::fromUtf8(v.sqlname, v.sqlname_length);
        // The lowest bit of sqltype says that the column may be NULL; the other bits are the type
        // itself.
        c.Required = (v.sqltype & 1) == 0;
        const int type = v.sqltype & ~1;
        const int scale = -v.sqlscale;
        switch (type) {
        case SQL_TEXT:
            c.DataType = TFieldType::ftFixedChar;
            c.Size = v.sqllen / bytesPerChar(v.sqlsubtype);
            break;
        case SQL_VARYING:
            c.DataType = TFieldType::ftString;
            c.Size = v.sqllen / bytesPerChar(v.sqlsubtype);
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (scale > 0) {
                c.DataType = TFieldType::ftFMTBcd;
                c.Size = scale;
                // The description has no declared precision, so this gives the number of digits
                // that fits the storage type in full: 16 bits reach 32767, which holds any 4
                // digits but not any 5.
                c.Precision = type == SQL_SHORT ? 4 : type == SQL_LONG ? 9 : 18;
            } else {
                c.DataType = type == SQL_SHORT ? TFieldType::ftSmallint
                           : type == SQL_LONG  ? TFieldType::ftInteger
                                               : TFieldType::ftLargeint;
            }
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.DataType = TFieldType::ftFloat;
            break;
        case SQL_TYPE_DATE: c.DataType = TFieldType::ftDate; break;
        case SQL_TYPE_TIME: c.DataType = TFieldType::ftTime; break;
        case SQL_TIMESTAMP: c.DataType = TFieldType::ftTimeStamp; break;
        case SQL_BOOLEAN: c.DataType = TFieldType::ftBoolean; break;
        case SQL_BLOB:
            c.DataType = v.sqlsubtype == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
            break;
        default:
            // Raised while preparing, before the statement has run or changed anything.
            throw EDatabaseError(QStringLiteral("Column %1 has a type (%2) this layer does not read").arg(c.Name).arg(type));
        }
        return c;
    }

    // Copies one field out of the fetch buffer, which the next fetch overwrites. memcpy is used
    // because the buffer promises no alignment for the types inside.
    TFDValue read(isc_tr_handle& tr, const XSQLVAR& v, const TFDColumnDesc& c)
    {
        TFDValue out;
        out.DataType = c.DataType;
        if ((v.sqltype & 1) && *v.sqlind < 0) {
            out.Value = Variant::Null();
            return out;
        }
        const char* data = v.sqldata;
        switch (v.sqltype & ~1) {
        case SQL_TEXT: {
            QString s = QString::fromUtf8(data, v.sqllen);
            // CHAR values arrive padded with spaces to the full column width, so trailing spaces
            // are cut off.
            qsizetype end = s.size();
            while (end > 0 && s[end - 1] == u' ')
                --end;
            s.truncate(end);
            out.Value = Variant(s);
            break;
        }
        case SQL_VARYING: {
            // A VARCHAR starts with a 2-byte length, and the text follows without a terminator.
            short len;
            std::memcpy(&len, data, sizeof len);
            out.Value = Variant(QString::fromUtf8(data + 2, len));
            break;
        }
        case SQL_SHORT: case SQL_LONG: case SQL_INT64: {
            qint64 x = 0;
            if ((v.sqltype & ~1) == SQL_SHORT) { short s; std::memcpy(&s, data, 2); x = s; }
            else if ((v.sqltype & ~1) == SQL_LONG) { ISC_LONG l; std::memcpy(&l, data, 4); x = l; }
            else std::memcpy(&x, data, 8);
            // Decimals leave as exact text, not as double: a stored 12345 with scale -2 gives
            // "123.45".
            if (c.DataType == TFieldType::ftFMTBcd)
                out.Value = Variant(scaledText(x, v.sqlscale));
            else if (c.DataType == TFieldType::ftLargeint)
                out.Value = Variant(int64_t(x));
            else
                out.Value = Variant(int(x));
            break;
        }
        case SQL_FLOAT: { float f; std::memcpy(&f, data, 4); out.Value = Variant(double(f)); break; }
        case SQL_DOUBLE: case SQL_D_FLOAT: { double d; std::memcpy(&d, data, 8); out.Value = Variant(d); break; }
        case SQL_TYPE_DATE: { ISC_DATE d; std::memcpy(&d, data, sizeof d); out.Value = Variant::FromDateTime(fromIscDate(d)); break; }
        case SQL_TYPE_TIME: { ISC_TIME t; std::memcpy(&t, data, sizeof t); out.Value = Variant::FromDateTime(fromIscTime(t)); break; }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            out.Value = Variant::FromDateTime(TDateTime(double(fromIscDate(ts.timestamp_date)) + double(fromIscTime(ts.timestamp_time))));
            break;
        }
        case SQL_BOOLEAN: out.Value = Variant(*data != 0); break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            // The row holds only the blob's id; the content needs another trip through the same
            // transaction. A memo ends up in both Bytes and Value, a binary blob in Bytes alone.
            out.Bytes = readBlob(tr, id);
            out.Value = c.DataType == TFieldType::ftMemo ? Variant(QString::fromUtf8(out.Bytes)) : Variant(QString());
            break;
        }
        }
        return out;
    }

    // A prepared statement with its descriptions, kept for the next run of
    // the same text (DDL is never kept, and any DDL drops them all).
    struct Prepared
    {
        Statement stmt;
        // Room for 16 columns spares narrower results a second describe call.
        SqlDa out{16};
        SqlDa in{1};
        int type = 0;
        QList<TFDColumnDesc> columns;
        // The parameter descriptions as the server gave them. Binding overwrites the types and
        // lengths in the descriptor, so each run starts again from this copy.
        std::vector<XSQLVAR> inDescribed;
        // The descriptor in out points into these two vectors, so they must not be resized once
        // prepare has set the pointers.
        std::vector<QByteArray> outBufs;
        std::vector<short> outInds;
    };

    // Prepares the text, learns the statement's type and parameters, and sets up the output
    // buffers that later runs reuse.
    std::unique_ptr<Prepared> prepare(isc_tr_handle& tr, const QString& sql)
    {
        ISC_STATUS_ARRAY status;
        isc_db_handle db = FDb;
        auto p = std::make_unique<Prepared>();
        isc_dsql_allocate_statement(status, &db, &p->stmt.h);
        check(status);
        const QByteArray text = sql.toUtf8();
        isc_dsql_prepare(status, &tr, &p->stmt.h, 0, text.constData(), SQL_DIALECT_V6, p->out.da);
        check(status);
        // sqld is the number of columns needed, sqln the number that fitted. With too little room
        // the descriptions are incomplete, so the area grows and is described again.
        if (p->out.da->sqld > p->out.da->sqln) {
            p->out.resize(p->out.da->sqld);
            isc_dsql_describe(status, &p->stmt.h, SQL_DIALECT_V6, p->out.da);
            check(status);
        }
        const char typeItem[] = {isc_info_sql_stmt_type};
        char typeBuf[16] = {};
        isc_dsql_sql_info(status, &p->stmt.h, sizeof typeItem, typeItem, sizeof typeBuf, typeBuf);
        check(status);
        if (typeBuf[0] == isc_info_sql_stmt_type) {
            // The reply is the item code, a 2-byte length and the value, both numbers with the low
            // byte first, which isc_vax_integer reads on any machine.
            const short len = short(isc_vax_integer(typeBuf + 1, 2));
            p->type = int(isc_vax_integer(typeBuf + 3, len));
        }
        isc_dsql_describe_bind(status, &p->stmt.h, SQL_DIALECT_V6, p->in.da);
        check(status);
        if (p->in.da->sqld > p->in.da->sqln) {
            p->in.resize(p->in.da->sqld);
            isc_dsql_describe_bind(status, &p->stmt.h, SQL_DIALECT_V6, p->in.da);
            check(status);
        }
        p->inDescribed.assign(p->in.da->sqlvar, p->in.da->sqlvar + p->in.da->sqld);
        const int columns = p->out.da->sqld;
        p->outBufs.resize(static_cast<std::size_t>(columns));
        p->outInds.resize(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            XSQLVAR& v = p->out.da->sqlvar[i];
            p->columns.append(describe(v));
            // A VARCHAR needs 2 bytes for its length on top of sqllen; the extra 4 cover that.
            p->outBufs[std::size_t(i)].fill('\0', v.sqllen + 4);
            v.sqldata = p->outBufs[std::size_t(i)].data();
            v.sqlind = &p->outInds[std::size_t(i)];
        }
        return p;
    }

    void clearCache() { FCache.clear(); }

    // Runs one statement in the given transaction, which it neither commits nor rolls back.
    TFDResultSet run(isc_tr_handle& tr, const QString& sql, const std::vector<TFDValue>& values)
    {
        ISC_STATUS_ARRAY status;
        std::unique_ptr<Prepared> owned;
        Prepared* p = nullptr;
        for (auto it = FCache.begin(); it != FCache.end(); ++it) {
            if (it->first == sql) {
                p = it->second.get();
                // A statement found moves to the front, which keeps the list ordered by last use.
                // Splicing relinks the node, so p stays valid.
                if (it != FCache.begin())
                    FCache.splice(FCache.begin(), FCache, it);
                break;
            }
        }
        if (!p) {
            owned = prepare(tr, sql);
            p = owned.get();
            if (p->type != isc_info_sql_stmt_ddl) {
                // Moving the unique_ptr leaves the object where it is, so p remains good. The new
                // entry sits at the front, and the trimming below drops the least recently used
                // one at the back.
                FCache.emplace_front(sql, std::move(owned));
                while (FCache.size() > 32)
                    FCache.pop_back();
            }
        }
        const bool ddl = p->type == isc_info_sql_stmt_ddl;

        // Values to bind, from the described types each time.
        XSQLDA* inDa = p->in.da;
        if (inDa->sqld != int(values.size()))
            throw EDatabaseError(QStringLiteral("The statement takes %1 parameters, %2 were given")
                                     .arg(inDa->sqld).arg(values.size()));
        std::vector<QByteArray> bufs(values.size());
        std::vector<short> inds(values.size());
        for (int i = 0; i < inDa->sqld; ++i) {
            XSQLVAR& v = inDa->sqlvar[i];
            v = p->inDescribed[std::size_t(i)];
            const TFDValue& value = values[std::size_t(i)];
            QByteArray& b = bufs[std::size_t(i)];
            // A blob may come with Bytes only and no Value, so both must be missing for NULL.
            inds[std::size_t(i)] = value.IsNull() && value.Bytes.isEmpty() ? -1 : 0;
            v.sqlind = &inds[std::size_t(i)];
            const int type = v.sqltype & ~1;
            if (inds[std::size_t(i)] < 0) {
                // NULL still gets a buffer, to give sqldata something valid to point at; the
                // indicator of -1 is what counts.
                b.fill('\0', std::max<int>(v.sqllen, 8) + 2);
                v.sqldata = b.data();
                v.sqltype = short(type | 1);
                continue;
            }
            bind(tr, v, type, value, b);
            // Added after bind has set the length, so it is not sent as part of the value.
            // Appending may move the buffer, which is why sqldata is taken afterwards.
            b.append(char(0));
            v.sqldata = b.data();
        }

        TFDResultSet result;
        result.Columns = p->columns;
        const int columns = p->out.da->sqld;
        XSQLDA* bindDa = values.empty() ? nullptr : inDa;
        if (p->type == isc_info_sql_stmt_select || p->type == isc_info_sql_stmt_select_for_upd) {
            isc_dsql_execute(status, &tr, &p->stmt.h, SQL_DIALECT_V6, bindDa);
            check(status);
            result.HasCursor = true;
            // Closes the cursor on return and on an exception alike. DSQL_close keeps the
            // statement prepared; with the cursor left open, the cached statement could not be
            // executed again.
            struct CloseCursor
            {
                isc_stmt_handle& h;
                ~CloseCursor()
                {
                    ISC_STATUS_ARRAY s;
                    isc_dsql_free_statement(s, &h, DSQL_close);
                }
            } closeCursor{p->stmt.h};
            while (true) {
                const ISC_STATUS fetched = isc_dsql_fetch(status, &p->stmt.h, SQL_DIALECT_V6, p->out.da);
                // isc_dsql_fetch returns 100 when there are no more rows.
                if (fetched == 100)
                    break;
                check(status);
                std::vector<TFDValue> row;
                row.reserve(std::size_t(columns));
                for (int i = 0; i < columns; ++i)
                    row.push_back(read(tr, p->out.da->sqlvar[i], result.Columns[i]));
                result.Rows.push_back(std::move(row));
            }
            return result;
        }
        // Safe for p: a DDL statement is held by owned and never enters the cache.
        if (ddl)
            clearCache();
        // Columns without a select come from statements such as INSERT ... RETURNING or EXECUTE
        // PROCEDURE. They deliver their single row with the execution itself, so there is no
        // cursor to fetch from or close.
        if (columns > 0) {
            isc_dsql_execute2(status, &tr, &p->stmt.h, SQL_DIALECT_V6, bindDa, p->out.da);
            check(status);
            result.HasCursor = true;
            std::vector<TFDValue> row;
            for (int i = 0; i < columns; ++i)
                row.push_back(read(tr, p->out.da->sqlvar[i], result.Columns[i]));
            result.Rows.push_back(std::move(row));
        } else {
            isc_dsql_execute(status, &tr, &p->stmt.h, SQL_DIALECT_V6, bindDa);
            check(status);
        }
        result.RowsAffected = rowsAffected(p->stmt.h);
        return result;
    }

    static short textLength(const QByteArray& b)
    {
        // A text parameter travels with a 16-bit length.
        if (b.size() > 32765)
            throw EDatabaseError(QStringLiteral("A text value of %1 bytes is too long for a parameter (at most 32765)")
                                     .arg(b.size()));
        return short(b.size());
    }

    // Fills b with the value and rewrites v to describe what b holds, which may differ from the
    // column's type; the server converts. The added 1 marks the parameter as nullable, so that its
    // indicator is looked at.
    void bind(isc_tr_handle& tr, XSQLVAR& v, int type, const TFDValue& value, QByteArray& b)
    {
        switch (type) {
        case SQL_SHORT: case SQL_LONG: case SQL_INT64: {
            // Every integer width is sent as 64 bits with the column's scale kept: "1.5" for a
            // NUMERIC(9,2) goes out as 150 with scale -2. A value too large for the column is then
            // refused by the server instead of being cut here.
            const qint64 x = toScaled(value, -v.sqlscale);
            b = QByteArray(reinterpret_cast<const char*>(&x), 8);
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = 8;
            break;
        }
        case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT: {
            const double d = value.Value.ToDouble();
            b = QByteArray(reinterpret_cast<const char*>(&d), 8);
            v.sqltype = SQL_DOUBLE | 1;
            v.sqllen = 8;
            break;
        }
        case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TIMESTAMP: {
            const TVarType vt = value.Value.VType() & varTypeMask;
            // A date given as text is left to the server to parse. Subtype 4 declares the bytes as
            // UTF8.
            if (vt == varUString || vt == varString || vt == varOleStr) {
                b = value.Value.ToString().toUtf8();
                v.sqltype = SQL_TEXT | 1;
                v.sqllen = textLength(b);
                v.sqlsubtype = 4;
                break;
            }
            ISC_TIMESTAMP ts;
            toIsc(value.Value.ToDateTime(), ts.timestamp_date, ts.timestamp_time);
            if (type == SQL_TYPE_DATE)
                b = QByteArray(reinterpret_cast<const char*>(&ts.timestamp_date), sizeof(ISC_DATE));
            else if (type == SQL_TYPE_TIME)
                b = QByteArray(reinterpret_cast<const char*>(&ts.timestamp_time), sizeof(ISC_TIME));
            else
                b = QByteArray(reinterpret_cast<const char*>(&ts), sizeof ts);
            v.sqltype = short(type | 1);
            break;
        }
        case SQL_BOOLEAN: {
            const TVarType vt = value.Value.VType() & varTypeMask;
            // For such text "true" in any case and "1" mean true, and other text means false.
            const bool flag = vt == varUString ? (value.Value.ToString().compare(u"true", Qt::CaseInsensitive) == 0 ||
                                                  value.Value.ToString() == u"1")
                                               : value.Value.ToBoolean();
            b = QByteArray(1, flag ? 1 : 0);
            v.sqltype = SQL_BOOLEAN | 1;
            v.sqllen = 1;
            break;
        }
        case SQL_BLOB: {
            QByteArray bytes = value.Bytes;
            // A blob given only as a value is made from its text: UTF-8 for a text blob, one
            // Latin-1 byte per character for a binary one.
            if (bytes.isEmpty() && !value.IsNull())
                bytes = v.sqlsubtype == 1 ? valueText(value).toUtf8() : value.Value.ToString().toLatin1();
            const ISC_QUAD id = writeBlob(tr, bytes);
            b = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
            v.sqltype = SQL_BLOB | 1;
            break;
        }
        // Text columns end up here, with numbers and Booleans written out by valueText.
        default: {
            b = valueText(value).toUtf8();
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = textLength(b);
            v.sqlsubtype = 4;
            break;
        }
        }
    }

    // Adds up the inserted, updated and deleted rows of the last run. A failed query gives 0
    // rather than an error, because the statement itself has already succeeded.
    static int rowsAffected(isc_stmt_handle& h)
    {
        ISC_STATUS_ARRAY status;
        const char item[] = {isc_info_sql_records};
        char buf[64] = {};
        isc_dsql_sql_info(status, &h, sizeof item, item, sizeof buf, buf);
        if (failed(status) || buf[0] != isc_info_sql_records)
            return 0;
        int total = 0;
        // Behind the item code and its 2-byte length come entries of a code, a 2-byte length and a
        // count, closed by isc_info_end. Three updated rows and one inserted give 4; the count of
        // rows selected is skipped.
        const char* p = buf + 3;
        while (*p != isc_info_end && p < buf + sizeof buf - 3) {
            const char code = *p++;
            const short len = short(isc_vax_integer(p, 2));
            p += 2;
            const int count = int(isc_vax_integer(p, len));
            p += len;
            if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                code == isc_info_req_delete_count)
                total += count;
        }
        return total;
    }

    // Most recently used first, at most 32 entries, searched by exact SQL text.
    std::list<std::pair<QString, std::unique_ptr<Prepared>>> FCache;
    QString FDatabase, FName, FUser, FPassword, FCharSet;
    bool FCreate = false;
    bool FEmbedded = true;
    unsigned FDb = 0;
    isc_tr_handle FTr = 0;
};

} // namespace

std::unique_ptr<TFDPhysConnection> FDCreateFirebirdConnection(const TStrings& params)
{
    return std::make_unique<TFirebirdConnection>(params);
}

void FDFirebirdCreateDatabase(const QString& path, const QString& userName, const QString& password)
{
    registerShutdown();
    // SQL text takes no parameters here, so quotes are doubled: a path "it's.fdb" becomes
    // 'it''s.fdb'.
    auto literal = [](QString s) { return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\''; };
    // Both values go in with one arg call, so a "%2" inside the path is not mistaken for a marker.
    QString sql = QStringLiteral("CREATE DATABASE %1 USER %2").arg(literal(path), literal(userName.isEmpty() ? QStringLiteral("SYSDBA") : userName));
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD ") + literal(password);
    sql += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // CREATE DATABASE needs no attachment and returns one to the new database in db, hence the
    // detach at the end.
    isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    if (failed(status))
        throw EDatabaseError(QStringLiteral("Cannot create the database %1: %2").arg(path, statusText(status)));
    ISC_STATUS_ARRAY s;
    isc_detach_database(s, &db);
}
