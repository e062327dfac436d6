/*
 * Rewrites ":Name" markers to "?" for drivers that bind by position, and picks the driver for a
 * driver identifier. The rewriting is one pass over the text that copies quoted parts and comments
 * through untouched. A factory set with FDSetPhysFactory is shared by the whole process and takes
 * the creation requests while it is set; otherwise the identifier becomes a server kind, and the
 * kind selects Firebird, ODBC or an error.
 */
#include "FDPhys.h"

#include "Exceptions.h"
#include "FDPhysFB.h"
#include "FDPhysODBC.h"
#include "StringList.h"

TFDParsedSQL FDParseSQLParams(const QString& sql)
{
    TFDParsedSQL out;
    out.Text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A quoted literal or name, its quote doubled inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j ends at n: the rest of the text is copied and i = n + 1
            // ends the loop.
            out.Text += sql.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            out.Text += sql.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.Text += sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_') &&
                   (i == 0 || (!isNameChar(sql[i - 1]) && sql[i - 1] != u':'))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A name used twice is listed twice, since each "?" takes a value of its own: "a = :X
            // or b = :X" gives X, X.
            out.Names.append(sql.mid(i + 1, j - i - 1));
            out.Text += u'?';
            i = j;
        } else {
            out.Text += c;
            ++i;
        }
    }
    return out;
}

TFDRDBMSKind FDKindOfDriver(const QString& driverID)
{
    static const struct
    {
        const char* id;
        TFDRDBMSKind kind;
    } kinds[] = {{"FB", TFDRDBMSKind::mkFirebird}, {"MSSQL", TFDRDBMSKind::mkMSSQL},
                 {"Ora", TFDRDBMSKind::mkOracle},  {"DB2", TFDRDBMSKind::mkDB2},
                 {"NexusDB1", TFDRDBMSKind::mkNexus}};
    for (const auto& k : kinds)
        if (driverID.compare(QLatin1String(k.id), Qt::CaseInsensitive) == 0)
            return k.kind;
    return TFDRDBMSKind::mkUnknown;
}

namespace {
TFDPhysFactory& physFactory()
{
    // Built on the first call, so a factory set during static initialisation is not lost.
    static TFDPhysFactory factory;
    return factory;
}
} // namespace

void FDSetPhysFactory(TFDPhysFactory factory) { physFactory() = std::move(factory); }

std::unique_ptr<TFDPhysConnection> FDCreatePhysConnection(const QString& driverID, const TStrings& params)
{
    if (physFactory())
        return physFactory()(driverID, params);
    switch (FDKindOfDriver(driverID)) {
    case TFDRDBMSKind::mkFirebird:
        return FDCreateFirebirdConnection(params);
    case TFDRDBMSKind::mkMSSQL:
    case TFDRDBMSKind::mkOracle:
    case TFDRDBMSKind::mkDB2:
        return FDCreateODBCConnection(driverID, params);
    case TFDRDBMSKind::mkNexus:
        throw EDatabaseError(QStringLiteral("Driver \"%1\" not available here").arg(driverID));
    default:
        throw EDatabaseError(QStringLiteral("Driver \"%1\" not supported").arg(driverID));
    }
}
