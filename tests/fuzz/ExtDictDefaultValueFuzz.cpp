// Arbitrary bytes as the default value of a field of the external
// dictionary: the first byte picks the dialect and the column type, the rest
// is the value. The SQL text is either refused with the dictionary's error
// or safe to put into a DEFAULT clause: outside its string literals there is
// no statement end, no comment, no comma outside brackets and the brackets
// balance. A text value that is quoted reads back, unquoted, as the value.
#include "BvDictTable.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace BvFieldType;

const int Types[] = {ftString, ftMemo, ftWideString, ftBoolean, ftInteger, ftFloat, ftDate, ftTime, ftDateTime, 36};

bool safeOutsideLiterals(const QString& sql)
{
    int depth = 0;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // A literal runs to the next quote that is not doubled.
            ++i;
            for (;; ++i) {
                if (i >= sql.size())
                    return false;
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('\''))
                        ++i;
                    else
                        break;
                }
            }
            continue;
        }
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char(';') || (c == QLatin1Char('-') && next == QLatin1Char('-')) ||
            (c == QLatin1Char('/') && next == QLatin1Char('*')) || c == QLatin1Char('"'))
            return false;
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')') && --depth < 0)
            return false;
        if (c == QLatin1Char(',') && depth == 0)
            return false;
    }
    return depth == 0;
}

QString unquoted(const QString& literal)
{
    return literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TDBType dbType = TDBType(data[0] % 5);
    const int type = Types[(data[0] / 5) % (sizeof(Types) / sizeof(Types[0]))];
    BooleanAsChar = (data[0] & 0x80) != 0;
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString sql;
    try {
        sql = GetDefaultValueSQL(dbType, value, type, QStringLiteral("F"));
    } catch (const EBvPersaError&) {
        return 0;
    }
    if (!safeOutsideLiterals(sql))
        abort();
    const bool text = type == ftString || type == ftMemo || type == ftWideString;
    if (text && !value.isEmpty() && !value.startsWith(QLatin1Char('=')) && unquoted(sql) != value)
        abort();
    return 0;
}
