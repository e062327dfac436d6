#pragma once

#include <QString>
#include <QStringList>

// Clause editing of SQL statement texts without parsing SQL.
//
// Sections between a begin and an end skip marker are set aside by a
// stripper before a clause is searched and put back afterwards. A clause
// word or terminator counts only at the top level of the statement: outside
// string literals, quoted identifiers and parentheses, bounded on both sides
// by a character that is not a letter, digit, "_" or "$". The values handed
// to these routines are SQL text and are inserted as they stand: callers pass
// trusted fragments only and bind outside values as parameters.

inline constexpr const char* QelSQLSkipBeginMarker = "/**QEL_PARSER_SKIP_BEGIN**/";
inline constexpr const char* QelSQLSkipEndMarker = "/**QEL_PARSER_SKIP_END**/";

class TQelSQLStripper
{
public:
    // Cuts every marked section into a numbered placeholder; raises EQelError
    // for a begin marker without an end marker after it.
    QString Strip(const QString& ASQLString);
    // Puts back the sections of the last Strip.
    QString Unstrip(const QString& AStrippedSQLString) const;
    // One entry per cut section: placeholder "=" section text.
    const QStringList& StrippedParts() const { return FStrippedParts; }

private:
    QStringList FStrippedParts;
};

QStringList WhereClauseTerminators();

// 1-based position of AWord at the top level of AText (case ignored); 0 when
// absent. AFrom (1-based) is where the search starts.
int FindSQLWord(const QString& AWord, const QString& AText, int AFrom = 1);
// The smallest position of any of AWords at the top level; 0 when none occurs.
int FindEarliestTerminator(const QStringList& AWords, const QString& AText, int AFrom = 1);

QString ExtractSQLClause(const QString& ASQL, const QString& AClause, const QStringList& ATerminators);
QString ReplaceSQLClause(const QString& ASQL, const QString& AClause, const QString& AValue,
                         const QStringList& ATerminators);
QString ExtractWhereClause(const QString& ASQL);
QString ReplaceWhereClause(const QString& ASQL, const QString& AValue);
QString AppendWhereCondition(const QString& ASQL, const QString& ACondition, const QString& AConnector);
QString CompleteClauseKeyword(const QString& AClause);
