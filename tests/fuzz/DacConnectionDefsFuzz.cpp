// A connection-definition file of arbitrary bytes: reading it either works
// or raises EInOutError; what it read writes back as a file that reads the
// same, and every alias's ODBC connection string parses back into the
// attributes it was built from.
#include "Exceptions.h"
#include "FDConnection.h"
#include "FDPhysODBC.h"
#include "StringList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QPair<QString, QStringList>> defs;
    try {
        defs = FDParseConnectionDefs(text, QStringLiteral("fuzz.ini"));
    } catch (const EInOutError&) {
        return 0;
    }
    QString again;
    for (const auto& [name, params] : defs) {
        again += u'[' + name + QStringLiteral("]\n");
        for (const QString& p : params)
            again += p + u'\n';
    }
    if (FDParseConnectionDefs(again, QStringLiteral("again.ini")) != defs)
        std::abort();

    static const char* const keys[] = {"ODBCDriver", "Server", "Port", "Database", "User_Name", "Password"};
    for (const auto& [name, params] : defs) {
        TStringList list;
        list.AddStrings(params);
        for (const char* driver : {"MSSQL", "Ora", "DB2"}) {
            TStringList use;
            for (const char* key : keys)
                if (!list.Values(QLatin1String(key)).isEmpty())
                    use.SetValues(QLatin1String(key), list.Values(QLatin1String(key)));
            const QString built = FDBuildODBCConnectionString(QLatin1String(driver), use);
            const auto attrs = FDParseODBCConnectionString(built);
            QString rebuilt;
            for (const auto& [k, v] : attrs) {
                QString value = v;
                rebuilt += k + QStringLiteral("={") + value.replace(u'}', QStringLiteral("}}")) + QStringLiteral("};");
            }
            if (rebuilt != built)
                std::abort();
            for (const auto& [k, v] : attrs)
                if (k == u"PWD" && v != use.Values(QStringLiteral("Password")))
                    std::abort();
        }
    }
    return 0;
}
