/*
 * Runs SQL Server, Oracle and Db2 connections through Qt's QODBC plugin. The parameters become one
 * ODBC connection string, and a connection object opens a Qt database under its own registered
 * name, which later calls look up again instead of keeping a handle. Execute converts parameter
 * values to QVariant, runs the statement and copies the whole result into memory, with column
 * types chosen once from the metadata and then applied to the rows. Errors that Qt reports for
 * opening, statements and transactions become EDatabaseError, with the connection string and
 * password masked.
 */
#include "FDPhysODBC.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "StringList.h"

#include <cmath>

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace {

struct TDriverName
{
    const char* driverID;
    const char* odbcDriver;
};

// Default ODBC driver names, by driver identifier.
constexpr TDriverName kDriverNames[] = {
    {"MSSQL", "ODBC Driver 18 for SQL Server"},
    {"Ora", "Oracle 21 ODBC driver"},
    {"DB2", "IBM DB2 ODBC DRIVER"},
};

// Quotes a value for an ODBC connection string. A closing brace inside is doubled so that it
// cannot end the value early: a}b becomes {a}}b}.
QString braced(QString value)
{
    value.replace(u'}', QStringLiteral("}}"));
    return u'{' + value + u'}';
}

QString withoutSecrets(QString text, const QString& connectionString, const QString& password)
{
    // An empty search text would match at every position in QString::replace, hence the tests. The
    // full string goes first: with the password inside it already masked, it would no longer
    // match.
    if (!connectionString.isEmpty())
        text.replace(connectionString, QStringLiteral("(connection string)"));
    if (!password.isEmpty()) {
        // A password containing } appears with the brace doubled in a connection string, where the
        // plain text would not match it, so the braced form is replaced first.
        text.replace(braced(password), QStringLiteral("***"));
        text.replace(password, QStringLiteral("***"));
    }
    return text;
}

TFieldType fieldTypeOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Bool: return TFieldType::ftBoolean;
    case QMetaType::Short: case QMetaType::UShort: return TFieldType::ftSmallint;
    case QMetaType::Int: case QMetaType::UInt: return TFieldType::ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return TFieldType::ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return TFieldType::ftFloat;
    case QMetaType::QDate: return TFieldType::ftDate;
    case QMetaType::QTime: return TFieldType::ftTime;
    case QMetaType::QDateTime: return TFieldType::ftTimeStamp;
    case QMetaType::QByteArray: return TFieldType::ftBlob;
    // Text with a length from 1 to 8000 becomes a sized string column; an unknown length or one
    // such as 8001 makes it a memo. Types not listed above end here as well.
    default: return f.length() > 0 && f.length() <= 8000 ? TFieldType::ftString : TFieldType::ftMemo;
    }
}

// Gives the days since 30 December 1899 plus the fraction of the day. An invalid part counts as
// zero, so 18:00 alone is 64800000 / 86400000 = 0.75, and 1 January 1900 at 18:00 is 2.75.
TDateTime dateTimeOf(const QDate& d, const QTime& t)
{
    double days = d.isValid() ? double(QDate(1899, 12, 30).daysTo(d)) : 0.0;
    double frac = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return TDateTime(days + frac);
}

// Converts a parameter for addBindValue. The declared field type decides for binary and date
// kinds; for the rest it is the type the Variant holds, with text as the fallback.
QVariant toQVariant(const TFDValue& value)
{
    if (value.IsNull())
        return QVariant();
    const Variant& v = value.Value;
    switch (value.DataType) {
    case TFieldType::ftBlob: case TFieldType::ftGraphic: case TFieldType::ftBytes: case TFieldType::ftVarBytes:
        return value.Bytes;
    case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime: case TFieldType::ftTimeStamp: {
        const double dt = double(v.ToDateTime());
        // The day fraction is a double, so it is rounded to whole milliseconds; truncating could
        // lose one. 0.75 gives 64800000 ms, which the base date turns into 18:00 on 30 December
        // 1899.
        const qint64 ms = qint64(std::llround(dt * 86400000.0));
        QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
        return base.addMSecs(ms);
    }
    default:
        break;
    }
    switch (v.VType() & varTypeMask) {
    case varBoolean: return v.ToBoolean();
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: return v.ToInteger();
    case varInt64: case varLongWord: return qlonglong(v.ToInt64());
    case varSingle: case varDouble: return v.ToDouble();
    default: return v.ToString();
    }
}

class TODBCConnection final : public TFDPhysConnection
{
public:
    TODBCConnection(const QString& driverID, const TStrings& params)
        : FKind(FDKindOfDriver(driverID))
    {
        FConnectionString = FDBuildODBCConnectionString(driverID, params);
        // Kept beside the connection string so that error texts can be searched for it.
        FPassword = params.Values(QStringLiteral("Password"));
        // Shared by all instances and incremented atomically, so two objects do not get the same
        // name even when created on different threads. Adding a database under a name in use would
        // replace the earlier connection.
        static QAtomicInt counter;
        FName = QStringLiteral("tavorin-odbc-%1").arg(counter.fetchAndAddRelaxed(1));
    }
    ~TODBCConnection() override { Close(); }

    TFDRDBMSKind Kind() const override { return FKind; }

    void Open() override
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            throw EDatabaseError(QStringLiteral("The ODBC driver of Qt (QODBC) is not installed"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FName);
            db.setDatabaseName(FConnectionString);
            if (!db.open()) {
                const QString message = withoutSecrets(db.lastError().text(), FConnectionString, FPassword);
                // The message is taken first, because the error goes away with the handle.
                // Assigning an empty QSqlDatabase then releases the handle, as removeDatabase
                // needs the connection to be out of use.
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(FName);
                throw EDatabaseError(message);
            }
        }
        // Set last, so a failed open leaves the object closed and Close has nothing to do.
        FOpen = true;
    }

    void Close() override
    {
        if (!FOpen)
            return;
        {
            // The argument false keeps database() from opening the connection again. The braces
            // end the handle's life before removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::database(FName, false);
            // Work that was not committed is discarded on close.
            if (FInTransaction)
                db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(FName);
        FOpen = false;
        FInTransaction = false;
    }

    bool InTransaction() const override { return FInTransaction; }
    void StartTransaction(TFDTxIsolation) override
    {
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        if (!db.transaction())
            throw EDatabaseError(error(db.lastError()));
        FInTransaction = true;
    }
    void Commit() override
    {
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        // Cleared before the outcome is known, so after a commit that throws, InTransaction is
        // false and Close does not roll back.
        FInTransaction = false;
        if (!db.commit())
            throw EDatabaseError(error(db.lastError()));
    }
    void Rollback() override
    {
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        FInTransaction = false;
        if (!db.rollback())
            throw EDatabaseError(error(db.lastError()));
    }

    // Binds the values by position, in vector order. A statement without a result set returns its
    // row count alone; otherwise Columns is filled before the rows, because the row conversion
    // reads the types from it.
    TFDResultSet Execute(const QString& sql, const std::vector<TFDValue>& values) override
    {
        if (!FOpen)
            throw EDatabaseError(QStringLiteral("The connection is closed"));
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        QSqlQuery q(db);
        // Rows are read once from first to last, so Qt need not cache them. This has to be set
        // before the statement runs.
        q.setForwardOnly(true);
        // Numerics arrive as text, so digits are not lost in a double. The column loop below
        // depends on this to recognise them.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.prepare(sql))
            throw EDatabaseError(error(q.lastError()));
        for (const TFDValue& v : values)
            q.addBindValue(toQVariant(v));
        if (!q.exec())
            throw EDatabaseError(error(q.lastError()));
        TFDResultSet result;
        if (!q.isSelect()) {
            result.RowsAffected = q.numRowsAffected();
            return result;
        }
        result.HasCursor = true;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            TFDColumnDesc c;
            c.Name = f.name();
            c.DataType = fieldTypeOf(f);
            c.Required = f.requiredStatus() == QSqlField::Required;
            // QSqlField::precision is the number of decimals here: a NUMERIC(12,2) has length 12
            // and precision 2, giving Precision 12 and Size 2. With no decimals the test fails and
            // the type from fieldTypeOf stays.
            if (f.precision() > 0 && (f.metaType().id() == QMetaType::QString) && f.length() > 0 &&
                f.precision() <= f.length()) {
                // NUMERIC read as text under the high-precision policy.
                c.DataType = TFieldType::ftFMTBcd;
                c.Precision = f.length();
                c.Size = f.precision();
            } else if (c.DataType == TFieldType::ftString) {
                c.Size = f.length();
            }
            result.Columns.append(c);
        }
        while (q.next()) {
            std::vector<TFDValue> row;
            for (int i = 0; i < rec.count(); ++i) {
                TFDValue v;
                // Taken from the column and not from the value, so the rows of a column agree,
                // nulls included.
                v.DataType = result.Columns[i].DataType;
                const QVariant x = q.value(i);
                if (x.isNull()) {
                    v.Value = Variant::Null();
                } else {
                    switch (v.DataType) {
                    case TFieldType::ftBoolean: v.Value = Variant(x.toBool()); break;
                    case TFieldType::ftSmallint: case TFieldType::ftInteger: v.Value = Variant(x.toInt()); break;
                    case TFieldType::ftLargeint: v.Value = Variant(int64_t(x.toLongLong())); break;
                    case TFieldType::ftFloat: v.Value = Variant(x.toDouble()); break;
                    case TFieldType::ftDate: v.Value = Variant::FromDateTime(dateTimeOf(x.toDate(), QTime())); break;
                    case TFieldType::ftTime: v.Value = Variant::FromDateTime(dateTimeOf(QDate(), x.toTime())); break;
                    case TFieldType::ftTimeStamp: {
                        const QDateTime t = x.toDateTime();
                        v.Value = Variant::FromDateTime(dateTimeOf(t.date(), t.time()));
                        break;
                    }
                    // Binary content travels in Bytes, the member toQVariant reads for blob
                    // parameters.
                    case TFieldType::ftBlob: v.Bytes = x.toByteArray(); v.Value = Variant(QString()); break;
                    // NUMERIC columns come here too and keep their digits as text.
                    default: v.Value = Variant(x.toString()); break;
                    }
                }
                row.push_back(std::move(v));
            }
            result.Rows.push_back(std::move(row));
        }
        return result;
    }

private:
    QString error(const QSqlError& e) const { return withoutSecrets(e.text(), FConnectionString, FPassword); }

    TFDRDBMSKind FKind;
    QString FConnectionString, FPassword, FName;
    bool FOpen = false;
    bool FInTransaction = false;
};

} // namespace

// Ignores case. An unknown identifier gives an empty name, and FDBuildODBCConnectionString then
// leaves DRIVER out.
QString FDDefaultODBCDriverName(const QString& driverID)
{
    for (const TDriverName& d : kDriverNames)
        if (driverID.compare(QLatin1String(d.driverID), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(d.odbcDriver);
    return QString();
}

QString FDBuildODBCConnectionString(const QString& driverID, const TStrings& params)
{
    QString driver = params.Values(QStringLiteral("ODBCDriver"));
    if (driver.isEmpty())
        driver = FDDefaultODBCDriverName(driverID);
    const QString server = params.Values(QStringLiteral("Server"));
    const QString port = params.Values(QStringLiteral("Port"));
    const QString database = params.Values(QStringLiteral("Database"));
    // Collected first and written at the end, so that one loop does the quoting and drops empty
    // values.
    QList<QPair<QString, QString>> attrs;
    attrs.append({QStringLiteral("DRIVER"), driver});
    switch (FDKindOfDriver(driverID)) {
    case TFDRDBMSKind::mkOracle:
        attrs.append({QStringLiteral("DBQ"), database});
        break;
    case TFDRDBMSKind::mkDB2:
        attrs.append({QStringLiteral("DATABASE"), database});
        attrs.append({QStringLiteral("HOSTNAME"), server});
        attrs.append({QStringLiteral("PORT"), port});
        if (!server.isEmpty())
            attrs.append({QStringLiteral("PROTOCOL"), QStringLiteral("TCPIP")});
        break;
    default:
        // SQL Server takes the port after a comma: db1 and 1433 give db1,1433. A port without a
        // server is dropped.
        attrs.append({QStringLiteral("SERVER"), port.isEmpty() || server.isEmpty() ? server : server + u',' + port});
        attrs.append({QStringLiteral("DATABASE"), database});
        break;
    }
    // Windows authentication reaches the driver as asked; a driver of this
    // platform refuses it with its own message.
    const bool osAuthent = FDKindOfDriver(driverID) == TFDRDBMSKind::mkMSSQL &&
                           params.Values(QStringLiteral("OSAuthent")).compare(u"Yes", Qt::CaseInsensitive) == 0;
    if (osAuthent) {
        attrs.append({QStringLiteral("Trusted_Connection"), QStringLiteral("Yes")});
    } else {
        attrs.append({QStringLiteral("UID"), params.Values(QStringLiteral("User_Name"))});
        attrs.append({QStringLiteral("PWD"), params.Values(QStringLiteral("Password"))});
    }
    QString text;
    for (const auto& [key, value] : attrs) {
        // Unset parameters are left out instead of being sent as empty attributes.
        if (value.isEmpty())
            continue;
        text += key + u'=' + braced(value) + u';';
    }
    const QString advanced = params.Values(QStringLiteral("ODBCAdvanced"));
    if (!advanced.isEmpty())
        text += advanced;
    return text;
}

// Undoes the quoting of FDBuildODBCConnectionString: {a}}b} reads back as a}b. Keys are trimmed,
// unquoted values are not, and repeated keys are all kept.
QList<QPair<QString, QString>> FDParseODBCConnectionString(const QString& text)
{
    QList<QPair<QString, QString>> result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // A remainder without an equals sign ends the scan and is dropped.
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        if (i < n && text[i] == u'{') {
            ++i;
            while (i < n) {
                if (text[i] == u'}') {
                    // Two closing braces stand for one and the value goes on; a single one ends
                    // it. The bound check stops a brace at the very end from reading past the
                    // text.
                    if (i + 1 < n && text[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Text between the closing brace and the next semicolon is skipped. An unclosed value
            // has already run to the end, so i becomes n and the outer loop stops.
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = text.mid(i, (semi < 0 ? n : semi) - i);
            i = semi < 0 ? n : semi + 1;
        }
        result.append({key, value});
    }
    return result;
}

std::unique_ptr<TFDPhysConnection> FDCreateODBCConnection(const QString& driverID, const TStrings& params)
{
    return std::make_unique<TODBCConnection>(driverID, params);
}
