/*
 * Runs the SQL text routines over tables of statements and compares whole result texts, blanks
 * included. The inputs and expected texts in those tables are written with [B] and [E], which T
 * turns into the library's skip markers. A TQelSQLStripper keeps state between calls: Strip cuts
 * each marked section out and stores it, and Unstrip needs those stored parts to rebuild the text.
 * The free clause routines are tested on marked text too, so a keyword inside a marked section
 * must not count for them.
 */
#include "QelSQL.h"
#include "QelTypes.h"

#include <gtest/gtest.h>

namespace {

const QString B = QString::fromLatin1(QelSQLSkipBeginMarker);
const QString E = QString::fromLatin1(QelSQLSkipEndMarker);

// Builds a test text from its short form, so "x [B]1[E] y" becomes x, a begin marker, 1, an end
// marker, y. Expected texts go through it as well, because a result may still hold markers.
QString T(const char* s)
{
    QString r = QString::fromUtf8(s);
    r.replace(QStringLiteral("[B]"), B);
    r.replace(QStringLiteral("[E]"), E);
    return r;
}

} // namespace

TEST(QelSQLStripper, StripsSectionsToNumberedPlaceholdersAndBack)
{
    // A section runs from its begin marker to the first end marker after it, and numbering starts
    // at 0. In "a [B]b [B]c[E]d" the single end marker closes the section opened first, so "b
    // [B]c" with its outer markers becomes part 0 and "d" stays.
    struct Case
    {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"select a from t", "select a from t"},
        {"select a [B]x y[E], b [B][E]c from t",
         "select a /**QEL_STRIPPED_PART_0**/, b /**QEL_STRIPPED_PART_1**/c from t"},
        // a begin marker inside a section belongs to it
        {"a [B]b [B]c[E]d", "a /**QEL_STRIPPED_PART_0**/d"},
        // an end marker without a begin marker stays
        {"a [E] b [B]c[E]", "a [E] b /**QEL_STRIPPED_PART_0**/"},
        {"[B][E][B][E]", "/**QEL_STRIPPED_PART_0**//**QEL_STRIPPED_PART_1**/"},
    };
    for (const Case& c : cases) {
        TQelSQLStripper stripper;
        const QString text = T(c.text);
        const QString stripped = stripper.Strip(text);
        EXPECT_EQ(stripped, T(c.stripped)) << c.text;
        // Unstrip has to run on the object that did the Strip, since the placeholders carry just a
        // number and the cut text lives in the stripper.
        EXPECT_EQ(stripper.Unstrip(stripped), text) << c.text;
    }
    TQelSQLStripper stripper;
    stripper.Strip(T("x [B]1[E] y"));
    ASSERT_EQ(stripper.StrippedParts().size(), 1);
    // A part is kept as placeholder, "=", then the section with both its markers, so putting it
    // back restores the markers too.
    EXPECT_EQ(stripper.StrippedParts().at(0), T("/**QEL_STRIPPED_PART_0**/=[B]1[E]"));
    // a new Strip forgets the parts of the last one
    stripper.Strip(QStringLiteral("plain"));
    EXPECT_TRUE(stripper.StrippedParts().isEmpty());
}

TEST(QelSQLStripper, MarkerGluedToAPlaceholderStillRoundTrips)
{
    // the "/" that ends the first placeholder begins the next marker
    const QString text = T("[B]a[E]") + B.mid(1) + QStringLiteral("x") + E;
    TQelSQLStripper stripper;
    const QString stripped = stripper.Strip(text);
    // Two parts prove that the search sees the text as already replaced. A scan of the untouched
    // input would find one begin marker.
    EXPECT_EQ(stripper.StrippedParts().size(), 2);
    EXPECT_EQ(stripper.Unstrip(stripped), text);
}

TEST(QelSQLStripper, UnmatchedBeginMarkerRaisesWithTheText)
{
    TQelSQLStripper stripper;
    try {
        stripper.Strip(T("select [B]a[E] from [B]t"));
        FAIL() << "no error";
    } catch (const EQelError& e) {
        // The message quotes the working text at the moment of failure: the first section is
        // already a placeholder, the unmatched marker is still there.
        EXPECT_EQ(e.Message(), T("Unmatched SQL skip marker pair in \"select /**QEL_STRIPPED_PART_0**/ from [B]t\"."));
    }
    // The clause routines raise the same error for an unmatched marker, whether they read a clause
    // or change one.
    EXPECT_THROW(ExtractWhereClause(T("select * from t where [B]x")), EQelError);
    EXPECT_THROW(AppendWhereCondition(T("[B]"), QStringLiteral("a=1"), QStringLiteral("and")), EQelError);
}

TEST(QelSQL, FindsWordsAtTheTopLevelOnly)
{
    // Positions count from 1, and 0 means not found. "select * from t " is 16 characters long, so
    // "where" is at 17. Letters, underscore and "$" next to the word make it part of a longer
    // word, while a tab or a parenthesis ends it. Quoted text and anything inside parentheses are
    // passed over, and a quoted ")" does not close a level.
    struct Case
    {
        const char* word;
        const char* text;
        int pos;
    } cases[] = {
        {"where", "select * from t where a=1", 17},
        {"where", "select * from t WHERE a=1", 17},
        {"where", "select * from t\twhere a=1", 17},
        {"where", "select * from (select 1 from u)where a=1", 32},
        {"where", "select * from t where(a=1)", 17},
        {"where", "select nowhere, where_x, a$where, where$ from t", 0},
        {"where", "select 'where' from t", 0},
        {"where", "select \"where\" from t", 0},
        {"where", "select 'it''s where' from t", 0},
        {"where", "select * from (select 1 from u where b=1) x", 0},
        {"where", "where", 1},
        {"where", "", 0},
        {"order", "select ')' from t order by 1", 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSQLWord(QString::fromUtf8(c.word), QString::fromUtf8(c.text)), c.pos) << c.text;
    // The smallest position wins: "union" is at 3 and "group" at 11, so the result is 3 whatever
    // the order of the list.
    EXPECT_EQ(FindEarliestTerminator(WhereClauseTerminators(), QStringLiteral("a union b group by c")), 3);
    EXPECT_EQ(FindEarliestTerminator(WhereClauseTerminators(), QStringLiteral("a b")), 0);
}

TEST(QelSQL, ClauseRoutines)
{
    // The double blanks in the results are expected. The text before the clause keeps its own
    // trailing blank and the new clause brings a leading one, so "select * from t " plus " where
    // x=9" has two. Without a where clause or a terminator the clause is simply added at the end,
    // with one blank.
    struct Case
    {
        const char* sql;
        const char* where;    // ExtractWhereClause
        const char* replaced; // ReplaceWhereClause with "x=9"
        // Removing a clause that is not there leaves the text as it was. Removing the last clause
        // leaves the blank that stood before it.
        const char* removed;  // ReplaceWhereClause with ""
        // An existing condition is joined to the new one with the operator; without one, the new
        // condition starts a where clause in front of the first terminator.
        const char* appended; // AppendWhereCondition "b=2" "and"
    } cases[] = {
        {"select * from t", "", "select * from t where x=9", "select * from t", "select * from t where b=2"},
        {"", "", " where x=9", "", " where b=2"},
        {"select * from t where a=1 order by d", "a=1", "select * from t  where x=9 order by d",
         "select * from t  order by d", "select * from t  where a=1 and b=2 order by d"},
        {"select * from t order by d", "", "select * from t  where x=9 order by d", "select * from t order by d",
         "select * from t  where b=2 order by d"},
        // a marked sub-select holding "order by", then the real one
        {"select * from t where a in ([B]select b from u order by b[E]) order by d",
         "a in ([B]select b from u order by b[E])", "select * from t  where x=9 order by d",
         "select * from t  order by d",
         "select * from t  where a in ([B]select b from u order by b[E]) and b=2 order by d"},
        // the first listed terminator is not the earliest one
        {"select a from t where a=1 union select a from u group by a", "a=1",
         "select a from t  where x=9 union select a from u group by a",
         "select a from t  union select a from u group by a",
         "select a from t  where a=1 and b=2 union select a from u group by a"},
        // a terminator before the where clause belongs to another select
        {"select a from t union select a from u where a=1", "a=1", "select a from t union select a from u  where x=9",
         "select a from t union select a from u ", "select a from t union select a from u  where a=1 and b=2"},
        {"select * from t\twhere a=1", "a=1", "select * from t\t where x=9", "select * from t\t",
         "select * from t\t where a=1 and b=2"},
        {"select * from (select a from u)where a=1", "a=1", "select * from (select a from u) where x=9",
         "select * from (select a from u)", "select * from (select a from u) where a=1 and b=2"},
        {"select * from t where a='where x order by y' order by a", "a='where x order by y'",
         "select * from t  where x=9 order by a", "select * from t  order by a",
         "select * from t  where a='where x order by y' and b=2 order by a"},
        {"select * from t where a in (select b from u where c=1 order by b)",
         "a in (select b from u where c=1 order by b)", "select * from t  where x=9", "select * from t ",
         "select * from t  where a in (select b from u where c=1 order by b) and b=2"},
        {"select * from (select a from u where a=1 order by a) x", "", "select * from (select a from u where a=1 order by a) x where x=9",
         "select * from (select a from u where a=1 order by a) x",
         "select * from (select a from u where a=1 order by a) x where b=2"},
        {"select * from t [B]where z=1[E]", "", "select * from t [B]where z=1[E] where x=9",
         "select * from t [B]where z=1[E]", "select * from t [B]where z=1[E] where b=2"},
        {"select * from t where a=1 group by a having count(*)>1 plan natural", "a=1",
         "select * from t  where x=9 group by a having count(*)>1 plan natural",
         "select * from t  group by a having count(*)>1 plan natural",
         "select * from t  where a=1 and b=2 group by a having count(*)>1 plan natural"},
    };
    for (const Case& c : cases) {
        const QString sql = T(c.sql);
        EXPECT_EQ(ExtractWhereClause(sql), T(c.where)) << c.sql;
        EXPECT_EQ(ReplaceWhereClause(sql, QStringLiteral("x=9")), T(c.replaced)) << c.sql;
        // An empty condition means removal, not a where clause with nothing behind it.
        EXPECT_EQ(ReplaceWhereClause(sql, QString()), T(c.removed)) << c.sql;
        EXPECT_EQ(AppendWhereCondition(sql, QStringLiteral("b=2"), QStringLiteral("and")), T(c.appended)) << c.sql;
        // Appending nothing must return the input unchanged, without the extra blanks a rewrite
        // would bring.
        EXPECT_EQ(AppendWhereCondition(sql, QString(), QStringLiteral("and")), sql) << c.sql;
    }
}

TEST(QelSQL, OtherClausesAndKeywords)
{
    // With no terminators the clause reaches to the end of the text.
    const QStringList none;
    // Extraction skips just the word it was given, so "by" stays at the front of the result.
    EXPECT_EQ(ExtractSQLClause(QStringLiteral("select a from t order by a, b"), QStringLiteral("order"), none),
              QStringLiteral("by a, b"));
    // Replacing completes "order" to "order by" itself, so the new text is passed without "by".
    EXPECT_EQ(ReplaceSQLClause(QStringLiteral("select a from t order by a"), QStringLiteral("order"),
                               QStringLiteral("b desc"), none),
              QStringLiteral("select a from t  order by b desc"));
    // The listed terminator does not occur in the text, so the new clause goes to the end.
    EXPECT_EQ(ReplaceSQLClause(QStringLiteral("select a from t"), QStringLiteral("group"), QStringLiteral("a"),
                               {QStringLiteral("order")}),
              QStringLiteral("select a from t group by a"));
    // Completion compares case exactly: "ORDER" comes back as it is, and so does a word that has
    // no second half.
    struct Case
    {
        const char* word;
        const char* completed;
    } cases[] = {{"order", "order by"}, {"group", "group by"}, {"ORDER", "ORDER"}, {"where", "where"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CompleteClauseKeyword(QString::fromUtf8(c.word)), QString::fromUtf8(c.completed));
}
