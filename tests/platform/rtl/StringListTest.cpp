/*
 * Pins down the behaviour of a string list: splitting and joining text, name and value lines,
 * sorting, owned objects, change notifications, assignment and files. Most tests are tables of
 * cases run through a fresh list, with the source text in the trace so that a failure identifies
 * its row. Others carry one list through a chain of edits, where later indexes depend on the
 * earlier steps. Error tests also check that the list keeps its lines after a refused operation.
 * The final test uses a minimal second implementation of the base class to check copying between
 * different kinds of lists.
 */
#include "Exceptions.h"
#include "FormatSettings.h"
#include "StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Gives the lines as a plain value, so that content and order are compared in a single
// expectation.
QStringList lines(const TStrings& s)
{
    return s.ToStringList();
}

// Records its id when destroyed, which shows whether a list freed its objects and in what order.
// The vector is held by reference and must outlive the probe.
class Probe : public TObject
{
public:
    Probe(int id, std::vector<int>& freed) : FId(id), FFreed(freed) {}
    ~Probe() override { FFreed.push_back(FId); }

private:
    int FId;
    std::vector<int>& FFreed;
};

TEST(TStringListText, EveryLineEndsWithCrLfAndAnyBreakSplits)
{
    // Holds the input, the lines it must split into and the text the list must write back, which
    // differs from the input when breaks are normalised.
    struct Case { QString text; QStringList lines; QString written; };
    // A break ends a line and does not start another, so "a" with or without a final break is one
    // line. CR LF counts as one break, but LF CR as two, which puts an empty line between "a" and
    // "b". A NUL is an ordinary character here.
    const std::vector<Case> cases = {
        {"", {}, ""},
        {"a", {"a"}, "a\r\n"},
        {"a\r\n", {"a"}, "a\r\n"},
        {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        {"\n", {""}, "\r\n"},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {QString("x") + QChar(0) + "y", {QString("x") + QChar(0) + "y"}, QString("x") + QChar(0) + "y\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(lines(list), c.lines);
        EXPECT_EQ(list.Text(), c.written);
    }
}

TEST(TStringListDelimited, CommaTextQuotesWhatNeedsIt)
{
    struct Case { QStringList lines; QString comma; };
    // A single empty line is written as a pair of quotes to keep it apart from an empty list,
    // which gives empty text. Between other items an empty line needs no quotes. Quotes inside a
    // quoted item are doubled.
    const std::vector<Case> cases = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a", "", "b"}, "a,,b"},
        {{"a b", "c,d", "say \"hi\"", "e"}, "\"a b\",\"c,d\",\"say \"\"hi\"\"\",e"},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comma.toStdString());
        TStringList list;
        list.AddStrings(c.lines);
        EXPECT_EQ(list.CommaText(), c.comma);
        // The written form must read back to the same lines, so quoting loses nothing.
        TStringList back;
        back.SetCommaText(c.comma);
        EXPECT_EQ(lines(back), c.lines);
    }
}

TEST(TStringListDelimited, ReadingSplitsAtDelimiterAndUnlessStrictAtBlanks)
{
    struct Case { QChar delimiter; bool strict; QString text; QStringList lines; };
    // Without strict mode blanks separate items too and those around an item vanish; with it they
    // belong to the item. A trailing delimiter adds a last empty item in both modes, and a quote
    // left open runs to the end of the text.
    const std::vector<Case> cases = {
        {u',', false, "  a , b  ", {"a", "b"}},
        {u',', false, "a b,c", {"a", "b", "c"}},
        {u',', false, "a,", {"a", ""}},
        {u',', false, "a,,b", {"a", "", "b"}},
        {u',', false, "\"x, y\" z", {"x, y", "z"}},
        {u',', false, "\"open", {"open"}},
        {u';', false, "Code;\"Customer Name\" Notes", {"Code", "Customer Name", "Notes"}},
        {u';', true, " a b ; c", {" a b ", " c"}},
        {u';', true, "a;\"b;c\";d", {"a", "b;c", "d"}},
        {u';', true, "a;", {"a", ""}},
        {u'|', true, "", {}},
        // An unquoted NUL separates items as a blank does; a quoted one is kept.
        {u',', false, QString::fromUtf8("a,b\0c,d", 7), {"a", "b", "c", "d"}},
        {u',', false, QString::fromUtf8("\0a", 2), {"a"}},
        {u',', false, QString::fromUtf8("\"b\0c\"", 5), {QString::fromUtf8("b\0c", 3)}},
        {u',', true, QString::fromUtf8("a,b\0c,d", 7), {"a", QString::fromUtf8("b\0c", 3), "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TStringList list;
        // Both settings go in before the text, since they decide how it is split.
        list.SetDelimiter(c.delimiter);
        list.SetStrictDelimiter(c.strict);
        list.SetDelimitedText(c.text);
        EXPECT_EQ(lines(list), c.lines);
    }
    TStringList list;
    list.SetDelimiter(u';');
    list.SetStrictDelimiter(true);
    list.AddStrings(QStringList{"a b", "c;d", "e"});
    // In strict mode a blank does not split, so "a b" goes unquoted and just the item containing
    // the delimiter is quoted.
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("a b;\"c;d\";e"));
    // CommaText uses its own rules whatever the settings: "a b" is quoted and "c;d" is not. The
    // list's delimiter must still be the semicolon afterwards.
    EXPECT_EQ(list.CommaText(), QStringLiteral("\"a b\",c;d,e"));
    EXPECT_EQ(list.Delimiter(), u';');
}

TEST(TStringListValues, NamesValuesAndSeparator)
{
    TStringList list;
    // Covers a line with no separator, one with an empty name, and one with two separators, where
    // the first one splits: "Path" and "a=b".
    list.SetText("Host=localhost\r\nPort=3050\r\nplain\r\n=empty name\r\nPath=a=b\r\n");
    EXPECT_EQ(list.Names(0), "Host");
    // A line without a separator has an empty name, yet looking up the empty name skips it and
    // finds "=empty name".
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Values("host"), "localhost"); // ignores case
    EXPECT_EQ(list.Values("PATH"), "a=b");
    EXPECT_EQ(list.Values(""), "empty name");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.IndexOfName("port"), 1);
    EXPECT_EQ(list.IndexOfName("plain"), -1);

    // Three effects of one call: a known name is replaced in place, an unknown one is appended,
    // and an empty value deletes the line. Deleting Host moves the lines after it up by one.
    list.SetValues("Port", "3051");
    list.SetValues("User", "SYSDBA");
    list.SetValues("Host", "");
    EXPECT_EQ(lines(list), QStringList({"Port=3051", "plain", "=empty name", "Path=a=b", "User=SYSDBA"}));
    list.SetValueFromIndex(3, "c");
    // A negative index appends a line instead of failing; its name is empty, hence "=new".
    list.SetValueFromIndex(-1, "new");
    EXPECT_EQ(list[3], "Path=c");
    EXPECT_EQ(list[5], "=new");

    TStringList colon;
    // With a colon as separator the equals sign is just part of the value.
    colon.SetNameValueSeparator(u':');
    colon.Add("Name:Value=1");
    EXPECT_EQ(colon.Names(0), "Name");
    EXPECT_EQ(colon.Values("name"), "Value=1");
}

TEST(TStringListSorted, DuplicatesRule)
{
    // Holds the rule, the lines expected after adding "BETA" to a list that has "Beta", and
    // whether that addition must raise an error.
    struct Case { TDuplicates duplicates; QStringList lines; bool raises; };
    const std::vector<Case> cases = {
        {TDuplicates::dupIgnore, {"alpha", "Beta", "gamma"}, false},
        {TDuplicates::dupAccept, {"alpha", "BETA", "Beta", "gamma"}, false},
        {TDuplicates::dupError, {"alpha", "Beta", "gamma"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.duplicates).toStdString());
        TStringList list;
        // Sorting is on before the first line goes in, so Add places the lines itself and the
        // order of the calls does not matter.
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        list.Add("gamma");
        list.Add("Beta");
        list.Add("alpha");
        if (c.raises) {
            try {
                list.Add("BETA");
                FAIL() << "no error";
            } catch (const EListError& e) {
                EXPECT_EQ(e.Message(), "String list does not allow duplicates");
            }
        } else {
            // Both rules give 1 for different reasons: dupIgnore returns the index of the existing
            // "Beta", while dupAccept inserts "BETA" in front of it.
            const int index = list.Add("BETA");
            EXPECT_EQ(index, 1);
        }
        EXPECT_EQ(lines(list), c.lines);
        int found = -1;
        EXPECT_TRUE(list.Find("beta", found));
        EXPECT_EQ(found, 1);
        // When nothing matches, the index is where the line would be inserted: "b" belongs after
        // "alpha", at 1, and "zeta" past the last line.
        EXPECT_FALSE(list.Find("b", found));
        EXPECT_EQ(found, 1);
        EXPECT_FALSE(list.Find("zeta", found));
        EXPECT_EQ(found, list.Count());
        EXPECT_EQ(list.IndexOf("GAMMA"), list.Count() - 1);
        EXPECT_EQ(list.IndexOf("delta"), -1);
    }
}

TEST(TStringListSorted, RefusesPositionalEditsAndKeepsEveryLine)
{
    TStringList list;
    list.AddStrings(QStringList{"b", "a", "c"});
    // Switching sorting on reorders the lines already present.
    list.SetSorted(true);
    EXPECT_EQ(lines(list), QStringList({"a", "b", "c"}));
    // A caller's choice of position could break the order, so these edits are refused while the
    // list is sorted.
    EXPECT_THROW(list.Insert(0, "z"), EListError);
    EXPECT_THROW(list.SetStrings(0, "z"), EListError);
    try {
        list.Move(0, 2);
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
    }
    EXPECT_EQ(lines(list), QStringList({"a", "b", "c"}));
    // Switching sorting off keeps the current order and allows Move again: "a" goes from 0 to 2
    // and the others shift down.
    list.SetSorted(false);
    list.Move(0, 2);
    EXPECT_EQ(lines(list), QStringList({"b", "c", "a"}));
}

TEST(TStringListCompare, CaseSensitivityAndLocaleOrder)
{
    // The expected order is a matter of locale, so the test sets one instead of relying on the
    // machine's.
    ScopedLocale italian(QStringLiteral("it_IT"));
    TStringList list;
    list.AddStrings(QStringList{"zeta", "Èrba", "erba", "Alfa", "città"});
    EXPECT_FALSE(list.CaseSensitive());
    // Index 4 is still the insertion order. The match shows that ignoring case covers accented
    // letters as well.
    EXPECT_EQ(list.IndexOf("CITTÀ"), 4);
    list.SetSorted(true);
    // Accented letters sort beside their base letter, not after "z".
    EXPECT_EQ(list[0], "Alfa");
    EXPECT_EQ(list[1], "città");
    // With 0, 1 and 4 settled, the two spellings of "erba" must hold 2 and 3.
    EXPECT_EQ(list[4], "zeta");
    // The list is already sorted when the comparison rule changes, and lookups must work under the
    // new rule straight away.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("CITTÀ"), -1);
    EXPECT_EQ(list.IndexOf("città"), 1);
    EXPECT_LT(list.IndexOf("erba"), list.IndexOf("Èrba"));
}

TEST(TStringListSort, CustomSortSeesIndexesAndIsStable)
{
    TStringList list;
    list.AddStrings(QStringList{"bb", "a", "ccc", "dd", "e"});
    // The callback receives the list and two indexes and reads the lines itself, so they must stay
    // in place while comparing. A negative result puts the first before the second. "bb" and "dd"
    // tie at length 2 and keep their original order.
    list.CustomSort([](TStringList& l, int i, int j) { return int(l[i].size() - l[j].size()); });
    EXPECT_EQ(lines(list), QStringList({"a", "e", "bb", "dd", "ccc"}));
    // Index i + 100 is out of range, so the callback raises EListError. The error must pass
    // through the sort with the five lines still there.
    EXPECT_THROW(list.CustomSort([](TStringList& l, int i, int) -> int { return int(l[i + 100].size()); }),
                 EListError);
    EXPECT_EQ(list.Count(), 5);
}

TEST(TStringListObjects, OwnsObjectsFreesOnDeleteClearAndDestroy)
{
    std::vector<int> freed;
    {
        // The argument makes the list the owner of its objects.
        TStringList list(true);
        list.AddObject("a", new Probe(0, freed));
        list.AddObject("b", new Probe(1, freed));
        list.AddObject("c", new Probe(2, freed));
        list.AddObject("d", new Probe(3, freed));
        EXPECT_EQ(list.IndexOfObject(list.Objects(2)), 2);
        list.Delete(1);
        EXPECT_EQ(freed, std::vector<int>({1}));
        // Objects travel with their lines: "a", "c", "d" becomes "c", "a", "d", so Clear then
        // frees 2, 0, 3 in list order.
        list.Exchange(0, 1);
        EXPECT_EQ(list[0], "c");
        list.Clear();
        EXPECT_EQ(freed, std::vector<int>({1, 2, 0, 3}));
        // Left in the list on purpose, so that the destructor has something to free.
        list.AddObject("e", new Probe(4, freed));
    }
    EXPECT_EQ(freed, std::vector<int>({1, 2, 0, 3, 4}));

    freed.clear();
    // Lives on the stack, so a list that freed it would be deleting memory it does not own. It is
    // still alive at the final check, which is why the record must be empty there.
    Probe p(9, freed);
    {
        TStringList notOwning;
        notOwning.AddObject("p", &p);
        notOwning.Delete(0);
        notOwning.AddObject("p", &p);
    }
    EXPECT_TRUE(freed.empty());
}

TEST(TStringListEvents, UpdateBracketsHoldNotificationsUntilTheLastEnd)
{
    TStringList list;
    QStringList log;
    list.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        log << "changing";
    };
    // Logs the count at the moment of the notification, which shows that the edit is complete by
    // then.
    list.OnChange = [&](TObject*) { log << "change:" + QString::number(list.Count()); };
    list.Add("a");
    EXPECT_EQ(log, QStringList({"changing", "change:1"}));

    log.clear();
    list.BeginUpdate();
    // Brackets nest: the first EndUpdate stays silent and the second sends the single change. It
    // reports 3 because SetText replaced both earlier lines.
    list.BeginUpdate();
    list.Add("b");
    list.SetText("x\ny\nz");
    list.EndUpdate();
    EXPECT_EQ(log, QStringList({"changing"}));
    list.EndUpdate();
    EXPECT_EQ(log, QStringList({"changing", "change:3"}));

    log.clear();
    // Replacing the text touches several lines but sends one pair of notifications.
    list.SetText("one\ntwo");
    EXPECT_EQ(log, QStringList({"changing", "change:2"}));

    log.clear();
    TStringList empty;
    // Reuses the handler to show that clearing or sorting an empty list reports no change.
    empty.OnChange = list.OnChange;
    empty.Clear();
    empty.Sort();
    EXPECT_TRUE(log.isEmpty());
}

TEST(TStringListAssign, CopiesLinesObjectsAndSettings)
{
    TStringList source;
    source.SetNameValueSeparator(u':');
    source.SetDelimiter(u';');
    source.SetStrictDelimiter(true);
    source.SetQuoteChar(u'\'');
    source.SetDuplicates(TDuplicates::dupAccept);
    source.SetCaseSensitive(true);
    // Any object pointer will do here; a list that does not own its objects may even refer to
    // itself.
    source.AddObject("b", &source);
    source.Add("a");
    // Sorting last moves "b" from 0 to 1, and its object has to follow, as the check on the
    // target's index 1 shows.
    source.SetSorted(true);

    TStringList target;
    target.Add("old");
    int changes = 0;
    target.OnChange = [&](TObject*) { ++changes; };
    target.Assign(&source);
    // Clearing, copying lines and taking over settings count as one change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lines(target), QStringList({"a", "b"}));
    EXPECT_EQ(target.Objects(1), &source);
    EXPECT_EQ(target.NameValueSeparator(), u':');
    EXPECT_EQ(target.Delimiter(), u';');
    EXPECT_TRUE(target.StrictDelimiter());
    EXPECT_EQ(target.QuoteChar(), u'\'');
    EXPECT_TRUE(target.Sorted());
    EXPECT_TRUE(target.CaseSensitive());
    EXPECT_EQ(target.Duplicates(), TDuplicates::dupAccept);
    EXPECT_TRUE(target.Equals(source));

    // With sorting off, the copied lines are appended after the others instead of being merged
    // among them.
    target.SetSorted(false);
    // The list is both source and target: it must add the two lines it had at the start and not
    // chase its own growth. Assigning it to itself must likewise not empty it first.
    target.AddStrings(target);
    target.Assign(&target);
    EXPECT_EQ(target.Count(), 4);

    // Not a list of strings, so there is nothing to copy, and the message names both classes. The
    // checks after it show that a refused assignment leaves the lines alone.
    TPersistent other;
    try {
        target.Assign(&other);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TStringList");
    }
    EXPECT_THROW(target.Assign(nullptr), EConvertError);
    EXPECT_EQ(target.Count(), 4);
    EXPECT_EQ(lines(target), QStringList({"a", "b", "a", "b"}));
}

TEST(TStringListEdits, InsertDeleteMoveExchangeAndBadIndexes)
{
    TStringList list;
    list.AddStrings(QStringList{"a", "b", "c"});
    list.Insert(1, "x");
    // An insertion index equal to the count is valid and appends.
    list.Insert(4, "end");
    EXPECT_EQ(lines(list), QStringList({"a", "x", "b", "c", "end"}));
    list.Delete(0);
    // From "x", "b", "c", "end" this gives "end", "x", "b", "c"; the exchange then swaps "x" and
    // "b".
    list.Move(3, 0);
    list.Exchange(1, 2);
    list.SetStrings(3, "C");
    EXPECT_EQ(lines(list), QStringList({"end", "b", "x", "C"}));
    // Pairs an operation with the index its message must report, which for Move is the target and
    // not the source.
    struct Bad { const char* what; std::function<void()> op; int index; };
    // With four lines, 4 is the first bad index for reading, replacing, deleting and moving, but
    // Insert still accepts it and fails from 5.
    const std::vector<Bad> bad = {
        {"get", [&] { (void)list[4]; }, 4},
        {"get negative", [&] { (void)list[-1]; }, -1},
        {"put", [&] { list.SetStrings(4, "y"); }, 4},
        {"insert", [&] { list.Insert(5, "y"); }, 5},
        {"delete", [&] { list.Delete(4); }, 4},
        {"object", [&] { (void)list.Objects(7); }, 7},
        {"move", [&] { list.Move(0, 4); }, 4},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            b.op();
            FAIL() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(b.index));
        }
    }
    EXPECT_EQ(list.Count(), 4);
}

// Gives each test a temporary folder of its own, removed together with its files when the fixture
// is destroyed.
class TStringListFiles : public ::testing::Test
{
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The local file object closes on return, so the bytes are on disk before the caller opens
        // the path.
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        // Opened without text translation, so line breaks are compared byte for byte.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(TStringListFiles, LoadsEveryEncodingOfTheSameLines)
{
    const QStringList expected = {"Città", "€ 5", "naïve"};
    // Mixes CR LF and a bare LF, so the files test line splitting along with decoding.
    const QString text = "Città\r\n€ 5\nnaïve\r\n";
    struct Case { const char* name; QByteArray bytes; };
    const std::vector<Case> cases = {
        {"utf8.txt", text.toUtf8()},
        {"utf8bom.txt", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le.txt", EncodeText(text, TTextEncoding::teUtf16LE)},
        {"utf16be.txt", EncodeText(text, TTextEncoding::teUtf16BE)},
        {"ansi.txt", QByteArray("Citt\xE0\r\n\x80 5\nna\xEFve\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // No encoding is passed, so the loader must work it out from the bytes. In the ansi case
        // E0 is followed by a CR, which is not valid UTF-8.
        list.LoadFromFile(write(c.name, c.bytes));
        EXPECT_EQ(lines(list), expected);
    }
}

TEST_F(TStringListFiles, SavesCrLfLinesInTheChosenEncoding)
{
    TStringList list;
    list.AddStrings(QStringList{"Città", "€"});
    struct Case { TTextEncoding encoding; QByteArray bytes; };
    // The UTF-16 row has an explicit length because of its zero bytes: 2 for the mark, 10 and 4
    // for the texts, 6 bytes more for... two breaks of 4 and 4 less the euro sign's 2.
    const std::vector<Case> cases = {
        {TTextEncoding::teUtf8, "Citt\xC3\xA0\r\n\xE2\x82\xAC\r\n"},
        {TTextEncoding::teUtf8Bom, "\xEF\xBB\xBF" "Citt\xC3\xA0\r\n\xE2\x82\xAC\r\n"},
        {TTextEncoding::teCp1252, "Citt\xE0\r\n\x80\r\n"},
        {TTextEncoding::teUtf16LE, QByteArray("\xFF\xFE" "C\0i\0t\0t\0\xE0\0\r\0\n\0\xAC\x20\r\0\n\0", 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.encoding).toStdString());
        const QString path = dir.filePath("out.txt");
        list.SaveToFile(path, c.encoding);
        EXPECT_EQ(read(path), c.bytes);
        TStringList back;
        // Loading does not name the encoding either, so what was saved must be recognisable by
        // itself.
        back.LoadFromFile(path);
        EXPECT_TRUE(back.Equals(list));
    }
    list.SaveToFile(dir.filePath("default.txt"));
    // Without an argument the file is UTF-8 with no byte order mark, the same as the first case.
    EXPECT_EQ(read(dir.filePath("default.txt")), cases[0].bytes);
    EXPECT_EQ(list.SaveToBytes(TTextEncoding::teCp1252), cases[2].bytes);
    TStringList fromBytes;
    fromBytes.LoadFromBytes(cases[2].bytes, TTextEncoding::teCp1252);
    EXPECT_TRUE(fromBytes.Equals(list));
}

TEST_F(TStringListFiles, ErrorsNameTheFileAndKeepTheList)
{
    TStringList list;
    list.Add("kept");
    const QString missing = dir.filePath("missing.txt");
    try {
        list.LoadFromFile(missing);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // Compares the beginning alone, since the system's reason that follows varies.
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + missing + "\"")) << e.Message().toStdString();
    }
    // The failed load must not have cleared the list before the file was open.
    EXPECT_EQ(lines(list), QStringList({"kept"}));
    const QString badTarget = dir.filePath("no/such/folder/out.txt");
    try {
        list.SaveToFile(badTarget);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().contains(badTarget)) << e.Message().toStdString();
    }
}

} // namespace

namespace {

// The smallest TStrings of another kind than TStringList.
class VectorStrings : public TStrings
{
public:
    // These five overrides are enough: SetText, SetValues, IndexOf, Equals and Assign, used below,
    // come from the base class and work through them.
    int Count() const override { return int(FLines.size()); }
    QString Get(int index) const override { return FLines.at(index); }
    void Insert(int index, const QString& s) override { FLines.insert(index, s); }
    void Delete(int index) override { FLines.removeAt(index); }
    void Clear() override { FLines.clear(); }

private:
    QStringList FLines;
};

TEST(TStringListAssign, FromAnotherKindOfStringsKeepsASortedListSorted)
{
    VectorStrings source;
    source.SetText("pear\napple\nPEAR\nfig");
    // "pear" and "PEAR" are plain lines without a separator, so no line has that name and a new
    // one is appended.
    source.SetValues("pear", "x");
    EXPECT_EQ(source.Text(), "pear\r\napple\r\nPEAR\r\nfig\r\npear=x\r\n");
    EXPECT_EQ(source.IndexOf("FIG"), 3);

    TStringList sorted;
    sorted.SetSorted(true);
    // The source is not a TStringList, and the target stays sorted, unlike a copy from an unsorted
    // TStringList, which takes over that setting.
    sorted.Assign(&source);
    EXPECT_TRUE(sorted.Sorted());
    // Each line goes in through Add: the sorted list's dupIgnore drops PEAR.
    EXPECT_EQ(lines(sorted), QStringList({"apple", "fig", "pear", "pear=x"}));

    VectorStrings copy;
    // The other direction: a sorted list is copied into one that has no sorting, line by line in
    // the order it stands.
    copy.Assign(&sorted);
    EXPECT_TRUE(copy.Equals(sorted));
}

} // namespace
