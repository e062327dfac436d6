/*
 * Wraps the Firebird C API so that tests can create a scratch database, run SQL and read results
 * as strings. The constructor creates the file and keeps the handle; Execute and Query each copy
 * that handle and work in a transaction of their own. Execute commits, while Query rolls back, so
 * changes made through Query do not last. Engine failures go through check and raise, which turn a
 * status vector into an exception. Query converts each column by its SQL type, using the helpers
 * below for decimals, dates and times, and Scalar builds on Query.
 */
#include "FbTestDatabase.h"

#include <QDate>
#include <QTime>
#include <ibase.h>

// The header stores the handle as a plain unsigned so that its users need not include ibase.h;
// this stops the build if the two sizes ever differ.
static_assert(sizeof(isc_db_handle) == sizeof(unsigned), "database handle size");

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <vector>

namespace {

// Joins all messages of the status vector into one line, after the text in what.
[[noreturn]] void raise(const ISC_STATUS* status, const QString& what)
{
    QString message = what + QStringLiteral(": ");
    char buffer[1024];
    const ISC_STATUS* p = status;
    bool first = true;
    // fb_interpret moves p forward through the vector and returns 0 when no message is left, so
    // status itself stays untouched.
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!first)
            message += QStringLiteral(" - ");
        message += QString::fromUtf8(buffer);
        first = false;
    }
    throw FbTestDatabase::Error(message.toStdString());
}

void check(const ISC_STATUS* status, const QString& what)
{
    // A vector starting with 1 and a nonzero code is an error. Success has 0 in the second slot,
    // even when warnings follow, so warnings do not raise.
    if (status[0] == 1 && status[1] != 0)
        raise(status, what);
}

// Exact numerics arrive as an integer and a negative scale. Text is built from the digits, not
// through a double, so no digit is lost. Value -1 with scale -4: digits "1" are padded to "00001",
// the point goes in at position 1, and the sign makes "-0.0001".
QString scaled(qint64 value, int scale)
{
    if (scale >= 0)
        return QString::number(value);
    const bool negative = value < 0;
    // Negating as unsigned keeps the smallest qint64 valid, whose positive counterpart does not
    // fit a qint64.
    QString digits = QString::number(negative ? -static_cast<quint64>(value) : quint64(value));
    const int decimals = -scale;
    // Pads to one digit more than the decimals, so that a zero always stands before the point.
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, u'0') + digits;
    digits.insert(digits.size() - decimals, u'.');
    return negative ? u'-' + digits : digits;
}

QString dateText(ISC_DATE date)
{
    tm t{};
    isc_decode_sql_date(&date, &t);
    // tm counts years from 1900 and months from 0.
    return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday).toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(ISC_TIME time)
{
    // ISC_TIME counts ten-thousandths of a second.
    const unsigned secs = time / 10000;
    // A time of 378000000 is 37800 seconds: 37800 / 3600 gives 10, 630 % 60 gives 30, and the
    // result is "10:30:00.0000".
    return QStringLiteral("%1:%2:%3.%4")
        .arg(secs / 3600, 2, 10, QChar(u'0'))
        .arg(secs / 60 % 60, 2, 10, QChar(u'0'))
        .arg(secs % 60, 2, 10, QChar(u'0'))
        .arg(time % 10000, 4, 10, QChar(u'0'));
}

} // namespace

FbTestDatabase::FbTestDatabase()
{
    // The embedded engine runs threads of its own: stop them before the
    // process ends, so exit-time checks (LeakSanitizer) meet a quiet process.
    static std::once_flag shutdownRegistered;
    // Many databases may be created in one process, but the exit handler must be registered once.
    std::call_once(shutdownRegistered, [] {
        std::atexit([] { fb_shutdown(0, fb_shutrsn_app_stopped); });
    });
    if (!FDir.isValid())
        throw Error("cannot create a temporary folder for the test database");
    FPath = FDir.filePath(QStringLiteral("test.fdb"));
    QString quoted = FPath;
    // The path becomes an SQL string literal, where a single quote is written twice.
    quoted.replace(u'\'', QStringLiteral("''"));
    const QByteArray sql = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 "
                                          "DEFAULT CHARACTER SET UTF8")
                               .arg(quoted)
                               .toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // CREATE DATABASE runs without a connection or transaction, so both handles start at 0; the
    // engine fills db with the new attachment.
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr);
    check(status, QStringLiteral("CREATE DATABASE %1").arg(FPath));
    FDb = db;
}

// The drop comes before FDir is destroyed, so the engine lets go of the file before its folder is
// removed. The status is ignored because a destructor must not throw.
FbTestDatabase::~FbTestDatabase()
{
    if (FDb) {
        ISC_STATUS_ARRAY status;
        isc_db_handle db = FDb;
        isc_drop_database(status, &db);
    }
}

void FbTestDatabase::Execute(const QString& sql)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle db = FDb;
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    check(status, QStringLiteral("start transaction"));
    const QByteArray text = sql.toUtf8();
    isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    if (status[0] == 1 && status[1] != 0) {
        // A separate vector for the rollback keeps the statement's own error in status for raise.
        ISC_STATUS_ARRAY ignored;
        isc_rollback_transaction(ignored, &tr);
        raise(status, sql);
    }
    isc_commit_transaction(status, &tr);
    check(status, QStringLiteral("commit of ") + sql);
}

QVector<QStringList> FbTestDatabase::Query(const QString& sql, const QStringList& params)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle db = FDb;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    check(status, QStringLiteral("start transaction"));
    // Releases the statement and then the transaction on every way out, including exceptions. It
    // holds pointers because the statement handle is still 0 here and is filled in later.
    struct Cleanup
    {
        isc_tr_handle* tr;
        isc_stmt_handle* stmt;
        ~Cleanup()
        {
            ISC_STATUS_ARRAY s;
            if (*stmt)
                isc_dsql_free_statement(s, stmt, DSQL_drop);
            if (*tr)
                isc_rollback_transaction(s, tr);
        }
    } cleanup{&tr, &stmt};

    isc_dsql_allocate_statement(status, &db, &stmt);
    check(status, QStringLiteral("allocate statement"));

    // An XSQLDA ends in an array of column entries, so its size depends on their number. sqln is
    // the capacity given to the engine; sqld is the number it reports back.
    auto sqlda = [](int columns) {
        auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns)));
        da->version = SQLDA_VERSION1;
        da->sqln = short(columns);
        return std::unique_ptr<XSQLDA, decltype(&std::free)>(da, &std::free);
    };
    auto out = sqlda(1);
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, out.get());
    check(status, sql);
    // The first guess has room for one column. A seven-column SELECT reports sqld 7 against sqln
    // 1, so a larger area is allocated and described again.
    if (out->sqld > out->sqln) {
        out = sqlda(out->sqld);
        isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, out.get());
        check(status, sql);
    }
    const int columns = out->sqld;
    std::vector<std::vector<char>> buffers(columns);
    std::vector<short> nulls(columns);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        // sqllen leaves out the two-byte length that precedes a VARCHAR value, hence the extra 2.
        buffers[i].assign(size_t(v.sqllen) + 2, 0);
        v.sqldata = buffers[i].data();
        v.sqlind = &nulls[i];
        v.sqltype |= 1; // always ask for the null indicator
    }
    // Keeps at least one slot so that the marker count can be read even when no parameter is
    // given.
    auto in = sqlda(std::max(1, int(params.size())));
    isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, in.get());
    check(status, sql);
    // The engine reports the full marker count even beyond the capacity, so this check also keeps
    // the loop below inside the allocated slots.
    if (in->sqld != params.size())
        throw Error(QStringLiteral("%1 parameters given, %2 expected by %3")
                        .arg(params.size())
                        .arg(in->sqld)
                        .arg(sql)
                        .toStdString());
    // Sized once and kept until after the execute, because the descriptor only points into these
    // vectors.
    std::vector<QByteArray> values(params.size());
    std::vector<short> paramNulls(params.size());
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        values[i] = params[i].toUtf8();
        paramNulls[i] = params[i].isNull() ? -1 : 0;
        // Replaces the described type with text and leaves the conversion to the engine, so "1"
        // can match an INTEGER column. The scale described for a numeric marker must be cleared as
        // well.
        v.sqltype = SQL_TEXT | 1;
        v.sqlscale = 0;
        // The length is in bytes: "città" has 5 characters but 6 bytes in UTF-8.
        v.sqllen = short(values[i].size());
        v.sqldata = values[i].data();
        v.sqlind = &paramNulls[i];
    }
    isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, params.isEmpty() ? nullptr : in.get());
    check(status, sql);

    QVector<QStringList> rows;
    while (true) {
        const ISC_STATUS fetched = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, out.get());
        // 100 means that no row is left; other nonzero results are errors for check.
        if (fetched == 100)
            break;
        check(status, sql);
        QStringList row;
        for (int i = 0; i < columns; ++i) {
            const XSQLVAR& v = out->sqlvar[i];
            if (nulls[i] < 0) {
                row << QString();
                continue;
            }
            const char* data = v.sqldata;
            // The lowest bit is the null flag set above, and must be masked off before comparing
            // types.
            switch (v.sqltype & ~1) {
            case SQL_TEXT:
                // Takes the full column length without trimming, so blanks that pad a CHAR value
                // stay.
                row << QString::fromUtf8(data, v.sqllen);
                break;
            case SQL_VARYING: {
                short len;
                // Copied with memcpy because a char buffer may not be read directly as another
                // type.
                std::memcpy(&len, data, sizeof len);
                row << QString::fromUtf8(data + 2, len);
                break;
            }
            case SQL_SHORT: {
                short x;
                std::memcpy(&x, data, sizeof x);
                row << scaled(x, v.sqlscale);
                break;
            }
            case SQL_LONG: {
                ISC_LONG x;
                std::memcpy(&x, data, sizeof x);
                row << scaled(x, v.sqlscale);
                break;
            }
            case SQL_INT64: {
                ISC_INT64 x;
                std::memcpy(&x, data, sizeof x);
                row << scaled(x, v.sqlscale);
                break;
            }
            case SQL_FLOAT: {
                float x;
                std::memcpy(&x, data, sizeof x);
                row << QString::number(x, 'g', 7);
                break;
            }
            case SQL_DOUBLE: {
                double x;
                std::memcpy(&x, data, sizeof x);
                row << QString::number(x, 'g', 15);
                break;
            }
            case SQL_BOOLEAN:
                row << (*data ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            case SQL_TYPE_DATE: {
                ISC_DATE x;
                std::memcpy(&x, data, sizeof x);
                row << dateText(x);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME x;
                std::memcpy(&x, data, sizeof x);
                row << timeText(x);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP x;
                std::memcpy(&x, data, sizeof x);
                row << dateText(x.timestamp_date) + u' ' + timeText(x.timestamp_time);
                break;
            }
            // The row holds only the blob's id; the contents are read in the transaction that
            // fetched it.
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, data, sizeof id);
                isc_blob_handle blob = 0;
                isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
                check(status, QStringLiteral("open blob"));
                QByteArray bytes;
                char segment[4096];
                unsigned short got = 0;
                while (true) {
                    const ISC_STATUS r = isc_get_segment(status, &blob, &got, sizeof segment, segment);
                    // isc_segment means that the segment is longer than the buffer and more
                    // follows: 10000 bytes arrive as 4096, 4096 and 1808.
                    if (r != 0 && r != isc_segment)
                        break;
                    bytes.append(segment, got);
                }
                ISC_STATUS_ARRAY s;
                isc_close_blob(s, &blob);
                // Decoding waits until all pieces are joined, since a multi-byte character may be
                // split between two of them.
                row << QString::fromUtf8(bytes);
                break;
            }
            default:
                // Reached only by a value that is not null, as nulls are handled before the
                // switch.
                throw Error(QStringLiteral("unsupported column type %1 in %2")
                                .arg(v.sqltype & ~1)
                                .arg(sql)
                                .toStdString());
            }
        }
        rows << row;
    }
    return rows;
}

QString FbTestDatabase::Scalar(const QString& sql)
{
    // All rows are fetched, and a first value of NULL gives the same result as no row.
    const QVector<QStringList> rows = Query(sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}
