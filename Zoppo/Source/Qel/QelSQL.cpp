/*
 * Reads and edits one clause of a SQL statement by looking for keywords. Reading and replacing
 * both let a stripper cut out the marked sections, find the clause word and the nearest terminator
 * after it in what remains, and put the sections back as the last step. Appending a condition
 * reads the where clause, joins the condition to it and replaces the clause with the result.
 */
#include "QelSQL.h"

#include "QelLocalization.h"
#include "QelTypes.h"

#include "Format.h"

namespace {

const QString& BeginMarker()
{
    static const QString s = QString::fromLatin1(QelSQLSkipBeginMarker);
    return s;
}

const QString& EndMarker()
{
    static const QString s = QString::fromLatin1(QelSQLSkipEndMarker);
    return s;
}

QString PlaceholderOf(qsizetype AIndex)
{
    return QStringLiteral("/**QEL_STRIPPED_PART_") + QString::number(AIndex) + QStringLiteral("**/");
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

QString TQelSQLStripper::Strip(const QString& ASQLString)
{
    FStrippedParts.clear();
    QString text = ASQLString;
    while (true) {
        const qsizetype begin = text.indexOf(BeginMarker());
        if (begin < 0)
            return text;
        // The end marker is looked for only behind the begin marker, so a stray end marker earlier
        // in the text neither pairs up nor raises an error.
        const qsizetype end = text.indexOf(EndMarker(), begin + 1);
        if (end < 0)
            throw EQelError(Format(TranslateText(QStringLiteral("Unmatched SQL skip marker pair in \"%s\".")),
                                   {text}));
        const qsizetype after = end + EndMarker().size();
        const QString section = text.mid(begin, after - begin);
        // The number is the count of sections cut so far: the first section of a text becomes part
        // 0, the next one part 1. It starts at 0 again with each call.
        const QString placeholder = PlaceholderOf(FStrippedParts.size());
        FStrippedParts.append(placeholder + u'=' + section);
        text = text.left(begin) + placeholder + text.mid(after);
    }
}

QString TQelSQLStripper::Unstrip(const QString& AStrippedSQLString) const
{
    QString result = AStrippedSQLString;
    // last cut first: a later section may hold (part of) an earlier
    // placeholder, so the reverse order undoes every cut exactly
    for (qsizetype k = FStrippedParts.size() - 1; k >= 0; --k) {
        const QString& part = FStrippedParts.at(k);
        // The placeholder holds no "=", so the first one is the divider and a section such as
        // "a=1" comes back whole.
        const qsizetype eq = part.indexOf(u'=');
        const QString placeholder = part.left(eq);
        const QString section = part.mid(eq + 1);
        // one pass over the text: an inserted section is not searched again
        QString out;
        qsizetype from = 0;
        while (true) {
            const qsizetype i = result.indexOf(placeholder, from);
            if (i < 0)
                break;
            out += QStringView(result).mid(from, i - from);
            out += section;
            from = i + placeholder.size();
        }
        out += QStringView(result).mid(from);
        result = out;
    }
    return result;
}

QStringList WhereClauseTerminators()
{
    return {QStringLiteral("group"), QStringLiteral("having"), QStringLiteral("union"), QStringLiteral("plan"),
            QStringLiteral("order")};
}

int FindSQLWord(const QString& AWord, const QString& AText, int AFrom)
{
    if (AWord.isEmpty())
        return 0;
    const qsizetype n = AText.size();
    const qsizetype len = AWord.size();
    int depth = 0;
    // The scan starts at the first character even when AFrom lies further on, because whether
    // AFrom is inside quotes or parentheses depends on all the text before it.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (c == u'\'' || c == u'"') {
            // a literal or quoted identifier; a doubled quote stays inside
            qsizetype j = i + 1;
            // In 'it''s' the two quotes after "t" are stepped over as a pair and the last quote
            // ends the literal. A literal that is never closed runs to the end of the text, so no
            // word is found after it.
            while (j < n) {
                if (AText.at(j) == c) {
                    if (j + 1 < n && AText.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (c == u'(') {
            ++depth;
            continue;
        }
        // The depth stays at 0 for an unmatched closing parenthesis. At -1, the next opening one
        // would bring it back to 0 and its contents would count as top level.
        if (c == u')') {
            if (depth > 0)
                --depth;
            continue;
        }
        if (depth > 0 || i + 1 < AFrom)
            continue;
        if (i > 0 && IsWordChar(AText.at(i - 1)))
            continue;
        if (i + len > n)
            continue;
        if (QStringView(AText).mid(i, len).compare(AWord, Qt::CaseInsensitive) != 0)
            continue;
        // Rejects "order" at the start of "orders"; the test on the character before rejects
        // "where" at the end of "elsewhere".
        if (i + len < n && IsWordChar(AText.at(i + len)))
            continue;
        return int(i + 1);
    }
    return 0;
}

int FindEarliestTerminator(const QStringList& AWords, const QString& AText, int AFrom)
{
    int best = 0;
    for (const QString& word : AWords) {
        const int p = FindSQLWord(word, AText, AFrom);
        if (p > 0 && (best == 0 || p < best))
            best = p;
    }
    return best;
}

// Searches use the single word, written text the full keyword. The comparison is case-sensitive,
// so clause names are expected in lower case.
QString CompleteClauseKeyword(const QString& AClause)
{
    if (AClause == QLatin1String("order") || AClause == QLatin1String("group"))
        return AClause + QStringLiteral(" by");
    return AClause;
}

QString ExtractSQLClause(const QString& ASQL, const QString& AClause, const QStringList& ATerminators)
{
    TQelSQLStripper stripper;
    const QString stripped = stripper.Strip(ASQL);
    const int p = FindSQLWord(AClause, stripped);
    if (p == 0)
        return QString();
    // In "select a from t where x=1 order by a" the word is found at 17, so the rest starts at 22.
    // The terminator is at 27, and the 5 characters between them trim to "x=1".
    const int restStart = p + int(AClause.size()); // 1-based start of the rest
    const int e = FindEarliestTerminator(ATerminators, stripped, restStart);
    const QString clause = e > 0 ? stripped.mid(restStart - 1, e - restStart) : stripped.mid(restStart - 1);
    // Trimming comes before the sections return, so blanks inside a marked section are kept.
    return stripper.Unstrip(clause.trimmed());
}

QString ReplaceSQLClause(const QString& ASQL, const QString& AClause, const QString& AValue,
                         const QStringList& ATerminators)
{
    TQelSQLStripper stripper;
    const QString s = stripper.Strip(ASQL);
    QString r = s;
    const QString keyword = CompleteClauseKeyword(AClause);
    const int p = FindSQLWord(AClause, s);
    if (p > 0) {
        // Everything before the clause word stays. An empty value adds no keyword, which removes
        // the clause and keeps the terminator and what follows it.
        r = s.left(p - 1);
        if (!AValue.isEmpty())
            r += u' ' + keyword + u' ' + AValue;
        // the clause ends at the first terminator after its word, as when
        // it is read, so no text is kept twice
        const int e = FindEarliestTerminator(ATerminators, s, p + int(AClause.size()));
        if (e > 0)
            r += u' ' + s.mid(e - 1);
    } else if (!AValue.isEmpty()) {
        // A missing clause has to go in front of the first terminator: in "select a from t order
        // by a" the where clause is inserted before "order". Without a terminator it goes at the
        // end.
        const int e = FindEarliestTerminator(ATerminators, s);
        if (e > 0)
            r.insert(e - 1, u' ' + keyword + u' ' + AValue + u' ');
        else
            r += u' ' + keyword + u' ' + AValue;
    }
    return stripper.Unstrip(r);
}

QString ExtractWhereClause(const QString& ASQL)
{
    return ExtractSQLClause(ASQL, QStringLiteral("where"), WhereClauseTerminators());
}

QString ReplaceWhereClause(const QString& ASQL, const QString& AValue)
{
    return ReplaceSQLClause(ASQL, QStringLiteral("where"), AValue, WhereClauseTerminators());
}

QString AppendWhereCondition(const QString& ASQL, const QString& ACondition, const QString& AConnector)
{
    if (ACondition.isEmpty())
        return ASQL;
    // The clause read here has its marked sections back in place. They pass through the
    // replacement unchanged, since only ASQL is stripped there and not the new value.
    QString w = ExtractWhereClause(ASQL);
    if (!w.isEmpty())
        w = w + u' ' + AConnector + u' ' + ACondition;
    else
        w = ACondition;
    return ReplaceWhereClause(ASQL, w);
}
