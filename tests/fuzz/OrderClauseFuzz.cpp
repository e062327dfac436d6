// The local order clause and the column alias of a provider statement, from
// arbitrary text: the first line is a column, the second an alias. A clause
// built from the column gives the column and its direction back, and a
// statement that names the column with the alias gives the alias back.
#include "PzPersaPresentation.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    // Whatever the text, reading it must not fail.
    const TPzOrderClause raw = ParseOrderClause(input);
    if (!raw.Descending && raw.Fields != input.trimmed())
        std::abort();
    (void)FindColumnAlias(input, raw.Fields);

    const qsizetype cut = input.indexOf(u'\n');
    const QString column = (cut < 0 ? input : input.left(cut)).trimmed();
    const QString alias = cut < 0 ? QStringLiteral("Alias") : input.mid(cut + 1);
    if (column.isEmpty() || column.contains(QStringLiteral("DESC")))
        return 0;

    const TPzOrderClause ascending = ParseOrderClause(column);
    const TPzOrderClause descending = ParseOrderClause(column + QStringLiteral(" DESC"));
    if (ascending.Descending || ascending.Fields != column || !descending.Descending || descending.Fields != column)
        std::abort();

    // The column must first occur where the statement names it.
    const QString prefix = QStringLiteral("SELECT ");
    const QString statement = prefix + column + QStringLiteral(" as \"") + alias + QStringLiteral("\" FROM T");
    if (alias.contains(u'"') || statement.indexOf(column, 0, Qt::CaseInsensitive) != prefix.size())
        return 0;
    if (FindColumnAlias(statement, column) != alias)
        std::abort();
    const QString plain = prefix + column + QStringLiteral(" FROM T");
    if (plain.indexOf(column, 0, Qt::CaseInsensitive) == prefix.size() && !FindColumnAlias(plain, column).isEmpty())
        std::abort();
    return 0;
}
