// Script splitting on arbitrary text. The statements of a script are
// trimmed and not empty. When they split back to themselves each followed by ";",
// the same statements wrapped between "SET TERM <t> ;" and "SET TERM ; <t>"
// with <t> after each one split into the same list: a changed terminator
// loses, merges or alters no statement.
#include "PzDbLib.h"
#include "StringList.h"
#include "Strings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

QStringList split(const QString& text, const QString& terminator)
{
    TStringList statements;
    SplitSQLScript(text, terminator, statements);
    QStringList out;
    for (int i = 0; i < statements.Count(); ++i) {
        if (statements[i].isEmpty() || Trim(statements[i]) != statements[i])
            std::abort();
        out << statements[i];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    split(text, QStringLiteral("GO"));
    const QStringList statements = split(text, QStringLiteral(";"));
    QString terminated;
    for (const QString& statement : statements)
        terminated += statement + QStringLiteral("\r\n;\r\n");
    if (statements.isEmpty() || split(terminated, QStringLiteral(";")) != statements)
        return 0;
    for (const char* candidate : {"^", "!!", "#", "@@", "~"}) {
        const QString terminator = QString::fromLatin1(candidate);
        bool used = false;
        for (const QString& statement : statements)
            used = used || statement.contains(terminator);
        if (used)
            continue;
        QString wrapped = QStringLiteral("SET TERM ") + terminator + QStringLiteral(" ;\r\n");
        for (const QString& statement : statements)
            wrapped += statement + QStringLiteral("\r\n") + terminator + QStringLiteral("\r\n");
        wrapped += QStringLiteral("SET TERM ; ") + terminator + QStringLiteral("\r\n");
        if (split(wrapped, QStringLiteral(";")) != statements)
            std::abort();
        break;
    }
    return 0;
}
