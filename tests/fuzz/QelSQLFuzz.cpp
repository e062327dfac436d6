// Clause routines over arbitrary statement texts: stripping, clause reading,
// replacing and appending never crash or hang, unmatched markers are refused
// with EQelError, and putting back what was stripped gives the text again.
#include "QelSQL.h"
#include "QelTypes.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

bool balanced(const QString& AText)
{
    if (AText.contains(QStringLiteral("QEL_")) || AText.contains(QStringLiteral("/**")))
        return false;
    int depth = 0;
    QChar quote;
    for (QChar c : AText) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0 && quote.isNull();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    try {
        TQelSQLStripper stripper;
        const QString stripped = stripper.Strip(text);
        // a text that already holds placeholder text cannot be told apart
        // from one that was stripped
        if (!text.contains(QStringLiteral("QEL_STRIPPED_PART_")) && stripper.Unstrip(stripped) != text)
            std::abort();
        if (!stripped.contains(QString::fromLatin1(QelSQLSkipBeginMarker)) && stripper.StrippedParts().isEmpty() &&
            stripped != text)
            std::abort();
    } catch (const EQelError&) {
        return 0;
    }
    try {
        const QString where = ExtractWhereClause(text);
        const QString replaced = ReplaceWhereClause(text, QStringLiteral("x=1"));
        const QString removed = ReplaceWhereClause(text, QString());
        const QString appended = AppendWhereCondition(text, QStringLiteral("y=2"), QStringLiteral("and"));
        (void)ExtractSQLClause(text, QStringLiteral("order"), {QStringLiteral("plan")});
        // a clause put into a statement whose quotes and parentheses are
        // balanced reads back as the value given
        if (balanced(text) && ExtractWhereClause(replaced) != QStringLiteral("x=1"))
            std::abort();
        (void)where;
        (void)removed;
        (void)appended;
    } catch (const EQelError&) {
    }
    return 0;
}
