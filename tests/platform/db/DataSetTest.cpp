/*
 * Checks TClientDataSet together with the fields, filters, bookmarks, data sources and links that
 * work on it. Most cases start from a shared fixture of three records, 1 Rossi, 2 Bianchi and 3
 * Verdi, with the cursor on the first, and then compare the result of an operation with literal
 * values. Event order is compared as one string of names separated by spaces, which the log hands
 * over and clears on Take, and record order as a comma-separated list of names. Cases about filter
 * syntax, lookups and nesting build their own data sets, because they need other fields or no
 * records.
 */
#include "DbTestSupport.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so edits, deletions and handlers from one
// test do not reach the next.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefineTenFields(ds);
        ds.CreateDataSet();
        AddRow(ds, 1, QStringLiteral("Rossi"));
        AddRow(ds, 2, QStringLiteral("Bianchi"));
        AddRow(ds, 3, QStringLiteral("Verdi"));
        ds.First();
        // The log is attached last, so the events of creating, filling and rewinding the data set
        // stay out of it. Tests that read the log without clearing it first depend on this order.
        log.Attach(ds);
    }

    TClientDataSet ds;
    TEventLog log;
};

} // namespace

// Each operation fires its events in the original order; the data set ends
// in the state and on the record the operation leaves it.
TEST_F(DataSetTest, OperationsFireTheirEventsInOrder)
{
    RunEventOrderTable(ds, log);
}

TEST_F(DataSetTest, OpenFiresAfterScrollOnlyWithRecords)
{
    TClientDataSet empty;
    TEventLog l;
    empty.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftInteger);
    // Attached before CreateDataSet, so that the events of opening are recorded. With no record to
    // arrive on, AfterScroll is missing from them.
    l.Attach(empty);
    empty.CreateDataSet();
    EXPECT_EQ(l.Take(), QStringLiteral("BeforeOpen AfterOpen"));
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.RecordCount(), 0);
    // Edit on an empty data set inserts.
    empty.Edit();
    EXPECT_EQ(empty.State(), TDataSetState::dsInsert);
}

TEST_F(DataSetTest, NavigationThroughTheRing)
{
    // A grid of two rows makes the ring smaller than the data.
    log.Take();
    RunNavigationTable(ds);
}

TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRecord)
{
    // Moves to Bianchi, record 2. The new record takes that place, so Neri gets RecNo 2 and
    // Bianchi moves down to 3.
    ds.Next();
    ds.Insert();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Neri"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Neri"));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Neri,Bianchi,Verdi"));
}

TEST_F(DataSetTest, RequiredFieldStopsThePostAndKeepsTheEdit)
{
    ds.Append();
    // Only NAME is filled. ID stays without a value, which is what makes Post fail.
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    try {
        ds.Post();
        FAIL() << "post without the required ID";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'ID' must have a value"));
    }
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    // BeforePost is logged but AfterPost is not: the required check runs after the first event and
    // stops the rest. The record stays pending in dsInsert until Cancel drops it.
    EXPECT_EQ(log.Take(), QStringLiteral("BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforePost"));
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(DataSetTest, PostErrorHandlerDecides)
{
    int calls = 0;
    // The handler's action decides how the failure reaches the caller: daAbort turns the
    // EDatabaseError into an EAbort. The new record has no ID, so Post fails, calls the handler
    // once and leaves the data set in dsInsert.
    ds.OnPostError = [&](TDataSet*, EDatabaseError&, TDataAction& action) {
        ++calls;
        action = TDataAction::daAbort;
    };
    ds.Append();
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
}

TEST_F(DataSetTest, WritingOutsideEditModeAndReadOnlyFieldsFail)
{
    TField* name = ds.FieldByName(QStringLiteral("NAME"));
    // The data set is still browsing here, so the write fails because of the state, before the
    // field is made read-only.
    EXPECT_THROW(name->SetAsString(QStringLiteral("x")), EDatabaseError);
    name->SetReadOnly(true);
    // With the data set in edit mode, the read-only flag is the one reason left for the write to
    // fail, and the message names the field.
    ds.Edit();
    try {
        name->SetAsString(QStringLiteral("x"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'NAME' cannot be modified"));
    }
    ds.Cancel();
    EXPECT_EQ(name->AsString(), QStringLiteral("Rossi"));
}

TEST_F(DataSetTest, BookmarksFollowTheirRecordAndCompareByPosition)
{
    ds.Next();
    const TBookmark second = ds.Bookmark();
    ds.Last();
    const TBookmark third = ds.Bookmark();
    EXPECT_TRUE(ds.BookmarkValid(second));
    EXPECT_EQ(ds.CompareBookmarks(second, third), -1);
    EXPECT_EQ(ds.CompareBookmarks(third, second), 1);
    EXPECT_EQ(ds.CompareBookmarks(second, second), 0);
    // Sorting by NAME gives Bianchi, Rossi, Verdi, so the two bookmarks move from positions 2 and
    // 3 to 1 and 3. Their order, and so the result of -1, stays the same.
    ds.SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(ds.CompareBookmarks(second, third), -1); // Bianchi before Verdi still
    ds.GotoBookmark(second);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bianchi"));
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(second));
    EXPECT_THROW(ds.GotoBookmark(second), EDatabaseError);
    // Bytes that did not come from Bookmark() are reported as invalid instead of raising an error.
    EXPECT_FALSE(ds.BookmarkValid(TBookmark("xx")));
}

TEST_F(DataSetTest, FilterExpressionsAndOnFilterRecord)
{
    struct Case { const char* filter; TFilterOptions options; const char* names; };
    // Comparison respects case unless foCaseInsensitive is set. A trailing * matches by prefix,
    // but under foNoPartialCompare 'B*' finds nothing. SMALL has no value in these records, so
    // comparing it with 0 matches none of them. A doubled quote inside a string stands for one
    // quote.
    const Case cases[] = {
        {"ID > 1", {}, "Bianchi,Verdi"},
        {"ID >= 2 and ID <= 2", {}, "Bianchi"},
        {"not (ID = 2)", {}, "Rossi,Verdi"},
        {"NAME = 'rossi'", {}, ""},
        {"NAME = 'rossi'", {TFilterOption::foCaseInsensitive}, "Rossi"},
        {"NAME = 'B*'", {}, "Bianchi"},
        {"NAME = 'B*'", {TFilterOption::foNoPartialCompare}, ""},
        {"NAME <> 'Verdi' and (ID = 1 or ID = 3)", {}, "Rossi"},
        {"[NAME] < 'S'", {}, "Rossi,Bianchi"},
        {"SMALL = 0", {}, ""},
        {"NAME = 'It''s'", {}, ""},
    };
    for (const Case& c : cases) {
        // Filtering is off while options and text change, so a case is not evaluated with the text
        // of the one before it.
        ds.SetFiltered(false);
        ds.SetFilterOptions(c.options);
        ds.SetFilterText(QString::fromLatin1(c.filter));
        ds.SetFiltered(true);
        EXPECT_EQ(RecordNames(ds), QString::fromLatin1(c.names)) << c.filter;
        // The expected count comes from the list of names: "Rossi,Verdi" has one comma and so two
        // records. An empty list needs its own branch, or it would count as one.
        EXPECT_EQ(ds.RecordCount(), c.names[0] ? int(QString::fromLatin1(c.names).count(u',')) + 1 : 0) << c.filter;
    }
    // Filtering stays on with an empty text, which leaves the decision to the OnFilterRecord
    // handler alone.
    ds.SetFilterText(QString());
    ds.SetOnFilterRecord([](TDataSet* d, bool& accept) {
        accept = d->FieldByName(QStringLiteral("ID"))->AsInteger() != 2;
    });
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Verdi"));
    ds.Last();
    // RecNo counts only the records the filter lets through: Verdi is third in the data but second
    // here.
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST(FilterExpression, SyntaxErrorsNameTheTextAndPosition)
{
    // The data set is closed and has no fields, so the errors have to come from parsing, at the
    // moment the text is set.
    TClientDataSet ds;
    // The last entry contains %1 so that the message is checked for carrying the text unchanged; a
    // later QString::arg call on a message that already held it would replace the marker.
    const char* bad[] = {"ID >", "(ID = 1", "ID = 'open", "ID 1", "ID = 1 xor 2", "= 3", "ID ! 2", "ID = 1.2.3", "NAME = '%1"};
    for (const char* text : bad) {
        try {
            ds.SetFilterText(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(text))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("position"))) << e.Message().toStdString();
        }
        // A rejected text is not stored, so the filter is still empty after every failure.
        EXPECT_EQ(ds.Filter(), QString()) << text;
    }
}

// Nesting is capped with the parser's own error at the place it is passed;
// long chains of "or" and "and" are no nesting and work at any length.
TEST_F(DataSetTest, FilterNestingIsCappedAndChainsAreNot)
{
    struct Case
    {
        const char* what;
        QString filter;
        int position; // 0 when the text is accepted
    };
    const auto repeat = [](const char* part, int n) { return QString::fromLatin1(part).repeated(n); };
    // Positions count from 1 and point at the token that opens level 257. For "not ", four
    // characters long, that is 256 * 4 + 1 = 1025, written as 257 * 4 - 3. Each "not (" opens two
    // levels, so 128 of them use up all 256 and the next "not" starts at 128 * 5 + 1 = 641. The
    // 100000 parentheses are never closed, yet the cap is reported first.
    const Case cases[] = {
        {"256 parentheses", repeat("(", 256) + QStringLiteral("ID = 1") + repeat(")", 256), 0},
        {"257 parentheses", repeat("(", 257) + QStringLiteral("ID = 1") + repeat(")", 257), 257},
        {"100000 parentheses", repeat("(", 100000), 257},
        {"100000 nots", repeat("not ", 100000) + QStringLiteral("ID = 1"), 257 * 4 - 3},
        {"mixed", repeat("not (", 129) + QStringLiteral("ID = 1") + repeat(")", 129), 128 * 5 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds.SetFiltered(false);
        ds.SetFilterText(QString());
        try {
            ds.SetFilterText(c.filter);
            EXPECT_EQ(c.position, 0) << "accepted";
        } catch (const EDatabaseError& e) {
            // The messages are cut because they can carry the whole filter, which runs to hundreds
            // of thousands of characters here.
            EXPECT_NE(c.position, 0) << e.Message().left(200).toStdString();
            EXPECT_TRUE(e.Message().endsWith(
                QStringLiteral("nesting deeper than 256 levels at position %1").arg(c.position)))
                << e.Message().right(100).toStdString();
        }
    }
    ds.SetFiltered(false);
    QStringList terms;
    // Odd terms all ask for ID 3 and even ones for IDs from 1000 up, which no record has, so the
    // chain of 100000 terms selects Verdi alone.
    for (int i = 0; i < 100000; ++i)
        terms << QStringLiteral("ID = %1").arg(i % 2 == 0 ? 1000 + i : 3);
    ds.SetFilterText(terms.join(QStringLiteral(" or ")));
    ds.SetFiltered(true);
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Verdi"));
    ds.SetFiltered(false);
    ds.SetFilterText(QStringLiteral("ID > 0").repeated(1) + QStringLiteral(" and ID > 0").repeated(100000));
    ds.SetFiltered(true);
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Bianchi,Verdi"));
}

// A character outside the first plane is named whole in the message.
TEST(FilterExpression, UnexpectedCharactersAreNamedWhole)
{
    TClientDataSet ds;
    // "ID = 1 " takes seven characters, so the unexpected one is at position 8. QString stores it
    // as a surrogate pair, and the message must show both halves together.
    const QString text = QString::fromUtf8("ID = 1 \xF0\x9F\x98\x80");
    try {
        ds.SetFilterText(text);
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().endsWith(QString::fromUtf8(": unexpected '\xF0\x9F\x98\x80' at position 8")))
            << e.Message().toStdString();
    }
}

// A position after a [bracketed] name counts from the start of the text.
TEST(FilterExpression, PositionsAfterABracketedNameAreReal)
{
    TClientDataSet ds;
    try {
        // "[ID]" covers positions 1 to 4 and the space is 5, so the second bracket, where a
        // comparison should stand, is at 6.
        ds.SetFilterText(QStringLiteral("[ID] [NAME]"));
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("comparison expected at position 6")))
            << e.Message().toStdString();
    }
}

TEST_F(DataSetTest, DisableControlsHoldsNoticesUntilEnabled)
{
    TDataSource source;
    source.SetDataSet(&ds);
    TGridLink grid(&source, 1);
    // Drops whatever the link counted while it was being attached.
    grid.changes = grid.scrolls = 0;
    ds.DisableControls();
    ds.Next();
    ds.Next();
    EXPECT_EQ(grid.changes + grid.scrolls, 0);
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.EnableControls();
    // The two moves made while controls were disabled arrive as a single change notice, not one
    // for each move.
    EXPECT_EQ(grid.changes, 1);
    EXPECT_FALSE(ds.ControlsDisabled());
}

TEST_F(DataSetTest, DataSourceReportsStateAndDataChanges)
{
    TDataSource source;
    QStringList seen;
    // The handlers are set before the data set is, so attaching it is reported too, first the
    // state and then the data. A null field means that the whole record may have changed and is
    // noted as "*".
    source.OnStateChange = [&](TObject*) { seen << EnumName(source.State()); };
    source.OnDataChange = [&](TObject*, TField* f) { seen << (f ? f->FieldName() : QStringLiteral("*")); };
    source.SetDataSet(&ds);
    EXPECT_EQ(seen.join(u' '), QStringLiteral("dsBrowse *"));
    seen.clear();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    ds.Cancel();
    // Edit gives "dsEdit *", writing the field gives "NAME", and Cancel gives "dsBrowse *".
    EXPECT_EQ(seen.join(u' '), QStringLiteral("dsEdit * NAME dsBrowse *"));
    // AutoEdit governs what a typing control may do.
    TGridLink link(&source, 1);
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    source.SetAutoEdit(true);
    EXPECT_TRUE(link.Edit());
    ds.Cancel();
}

TEST_F(DataSetTest, CalculatedFieldsFollowTheRecord)
{
    // The data set is closed so that fields made by hand can take the place of the fixture's.
    ds.Close();
    auto* id = new TIntegerField;
    id->SetFieldName(QStringLiteral("ID"));
    id->SetDataSet(&ds);
    auto* name = new TStringField;
    name->SetFieldName(QStringLiteral("NAME"));
    name->SetDataSet(&ds);
    auto* calc = new TStringField;
    calc->SetFieldName(QStringLiteral("LABEL"));
    calc->SetFieldKind(TFieldKind::fkCalculated);
    calc->SetDataSet(&ds);
    ds.OnCalcFields = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("LABEL"))->SetAsString(
            d->FieldByName(QStringLiteral("ID"))->AsString() + u'-' + d->FieldByName(QStringLiteral("NAME"))->AsString());
    };
    // With the old definitions cleared, CreateDataSet derives them from the attached fields. The
    // calculated LABEL gets none, so the count at the end is 2, for ID and NAME.
    ds.FieldDefs().Clear();
    ds.CreateDataSet();
    AddRow(ds, 7, QStringLiteral("Neri"));
    EXPECT_EQ(calc->AsString(), QStringLiteral("7-Neri"));
    ds.Edit();
    name->SetAsString(QStringLiteral("Blu"));
    // The label is worked out again as soon as NAME is written, before any Post, and returns to
    // its old text on Cancel.
    EXPECT_EQ(calc->AsString(), QStringLiteral("7-Blu"));
    ds.Cancel();
    EXPECT_EQ(calc->AsString(), QStringLiteral("7-Neri"));
    EXPECT_EQ(ds.FieldDefs().Count(), 2);
}

TEST_F(DataSetTest, ValidateSeesTheNewValueAndCanRefuseIt)
{
    TField* name = ds.FieldByName(QStringLiteral("NAME"));
    QString seen;
    // During validation the field already reads as the new value. Throwing from here refuses it:
    // the field goes back to "good" and OnChange does not run, so the change count stays at 1.
    name->OnValidate = [&](TField* f) {
        seen = f->AsString();
        if (seen == u"bad")
            throw EDatabaseError(QStringLiteral("refused"));
    };
    int changes = 0;
    name->OnChange = [&](TField*) { ++changes; };
    ds.Edit();
    name->SetAsString(QStringLiteral("good"));
    EXPECT_EQ(seen, QStringLiteral("good"));
    EXPECT_THROW(name->SetAsString(QStringLiteral("bad")), EDatabaseError);
    EXPECT_EQ(name->AsString(), QStringLiteral("good"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(ds.Modified());
    ds.Cancel();
}

TEST_F(DataSetTest, LocateWithSeveralKeysAndOptions)
{
    // An id of 0 means that no record should be found.
    struct Case { const char* fields; Variant keys; TLocateOptions options; int id; };
    // Several fields are separated by semicolons and take an array of keys, all of which must
    // match. The text "2" finds the integer 2, while "x" simply finds nothing and raises no error.
    // A null key matches a field without a value.
    const Case cases[] = {
        {"NAME", Variant("Verdi"), {}, 3},
        {"NAME", Variant("verdi"), {}, 0},
        {"NAME", Variant("verdi"), {TLocateOption::loCaseInsensitive}, 3},
        {"NAME", Variant("Bia"), {TLocateOption::loPartialKey}, 2},
        {"NAME", Variant("bia"), {TLocateOption::loPartialKey}, 0},
        {"NAME", Variant("bia"), {TLocateOption::loPartialKey, TLocateOption::loCaseInsensitive}, 2},
        {"ID;NAME", VarArrayOf({Variant(3), Variant("Verdi")}), {}, 3},
        {"ID;NAME", VarArrayOf({Variant(3), Variant("Rossi")}), {}, 0},
        {"ID", Variant("2"), {}, 2},
        {"SMALL", Variant::Null(), {}, 1},
        {"ID", Variant("x"), {}, 0},
    };
    for (const Case& c : cases) {
        // Each search starts on record 1, so a failed Locate can be seen to leave the cursor
        // there.
        ds.First();
        const bool found = ds.Locate(QString::fromLatin1(c.fields), c.keys, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields << " " << VarToStr(c.keys).toStdString();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), c.id ? c.id : 1) << c.fields;
    }
    // Asking for two result fields returns an array in the order they are named; a search without
    // a match returns null.
    const Variant both = ds.Lookup(QStringLiteral("NAME"), Variant("Verdi"), QStringLiteral("ID;NAME"));
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[0].ToInteger(), 3);
    EXPECT_EQ(both[1].ToString(), QStringLiteral("Verdi"));
    EXPECT_TRUE(ds.Lookup(QStringLiteral("NAME"), Variant("none"), QStringLiteral("ID")).IsNull());
    EXPECT_EQ(ds.RecNo(), 1); // Lookup does not move
    EXPECT_THROW(ds.Locate(QStringLiteral("MISSING"), Variant(1), {}), EDatabaseError);
}

TEST_F(DataSetTest, LookupFieldsTakeTheirValueFromAnotherDataSet)
{
    TClientDataSet towns;
    towns.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    towns.FieldDefs().Add(QStringLiteral("TOWN"), TFieldType::ftString, 20);
    towns.CreateDataSet();
    for (auto [id, town] : {std::pair{1, "Roma"}, std::pair{2, "Milano"}}) {
        towns.Append();
        towns.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        towns.FieldByName(QStringLiteral("TOWN"))->SetAsString(QString::fromLatin1(town));
        towns.Post();
    }
    TClientDataSet people;
    auto* id = new TIntegerField;
    id->SetFieldName(QStringLiteral("TOWNID"));
    id->SetDataSet(&people);
    auto* town = new TStringField;
    town->SetFieldName(QStringLiteral("TOWN"));
    // The lookup takes TOWNID from the current person, finds the town whose ID equals it and
    // returns that record's TOWN.
    town->SetFieldKind(TFieldKind::fkLookup);
    town->SetLookupDataSet(&towns);
    town->SetKeyFields(QStringLiteral("TOWNID"));
    town->SetLookupKeyFields(QStringLiteral("ID"));
    town->SetLookupResultField(QStringLiteral("TOWN"));
    town->SetDataSet(&people);
    people.CreateDataSet();
    people.Append();
    id->SetAsInteger(2);
    // The town follows the key as soon as it is written, before Post. A key with no match, such as
    // 7 below, gives null.
    EXPECT_EQ(town->AsString(), QStringLiteral("Milano"));
    people.Post();
    EXPECT_EQ(town->AsString(), QStringLiteral("Milano"));
    people.Append();
    id->SetAsInteger(7);
    EXPECT_TRUE(town->IsNull());
    people.Cancel();
}

TEST_F(DataSetTest, OldValueIsTheValueBeforeThePendingChanges)
{
    // The fixture's rows are pending insertions themselves. Merging the log makes them the
    // baseline that OldValue refers to; a newly appended record has none, so its OldValue is null.
    ds.MergeChangeLog();
    TField* name = ds.FieldByName(QStringLiteral("NAME"));
    ds.Edit();
    name->SetAsString(QStringLiteral("Rosso"));
    EXPECT_EQ(name->OldValue().ToString(), QStringLiteral("Rossi"));
    EXPECT_EQ(name->NewValue().ToString(), QStringLiteral("Rosso"));
    ds.Post();
    ds.Edit();
    name->SetAsString(QStringLiteral("Rossini"));
    ds.Post();
    // Two edits were posted, Rosso and then Rossini, but OldValue still goes back to the baseline
    // and not to the value in between.
    EXPECT_EQ(name->OldValue().ToString(), QStringLiteral("Rossi"));
    EXPECT_EQ(name->AsString(), QStringLiteral("Rossini"));
    ds.Append();
    EXPECT_TRUE(name->OldValue().IsNull());
    ds.Cancel();
}

namespace {

// A nested data set that counts the parent's scrolls it hears of.
class TNestedProbe : public TClientDataSet
{
public:
    int parentScrolls = 0;
    // Counts the event and then passes it on, so the base class still handles it as usual.
    void DataEvent(TDataEvent event, intptr_t info) override
    {
        if (event == TDataEvent::deParentScroll)
            ++parentScrolls;
        TClientDataSet::DataEvent(event, info);
    }
};

} // namespace

TEST(NestedDataSets, DataSetFieldsHaveANestedDataSetThatHearsTheParentScroll)
{
    TClientDataSet parent;
    parent.SetObjectView(true);
    parent.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    parent.FieldDefs().Add(QStringLiteral("ITEMS"), TFieldType::ftDataSet);
    parent.CreateDataSet();
    auto* items = dynamic_cast<TDataSetField*>(parent.FieldByName(QStringLiteral("ITEMS")));
    ASSERT_NE(items, nullptr);
    TDataSet* made = items->NestedDataSet();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), &parent);
    EXPECT_EQ(made->DataSetField(), items);
    EXPECT_TRUE(made->InheritsFrom(TClientDataSet::ClassInfo()));
    EXPECT_EQ(parent.NestedDataSets().size(), 1);

    TNestedProbe probe;
    // The nested data set that came with the field is detached first, so that the probe can take
    // its place.
    made->SetDataSetField(nullptr);
    probe.SetDataSetField(items);
    EXPECT_EQ(items->NestedDataSet(), &probe);
    for (int id = 1; id <= 3; ++id) {
        parent.Append();
        parent.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        parent.Post();
    }
    // The appends above also scroll the parent, so the count restarts here. First and Next then
    // add one each.
    probe.parentScrolls = 0;
    parent.First();
    parent.Next();
    EXPECT_EQ(probe.parentScrolls, 2);
    EXPECT_THROW(parent.SaveToBytes(TDataPacketFormat::dfXMLUTF8), EDatabaseError);
    // The probe is destroyed before the parent, being declared after it, so it is detached while
    // both still exist.
    probe.SetDataSetField(nullptr);
}

TEST_F(DataSetTest, AppendAndInsertRecordAddWholeRecords)
{
    ds.Next();
    log.Take();
    ds.InsertRecord({Variant(8), Variant("Neri")});
    // Unlike Append followed by Post, adding a whole record logs no AfterScroll.
    EXPECT_EQ(log.Take(), QStringLiteral("BeforeInsert BeforeScroll OnNewRecord AfterInsert BeforePost AfterPost"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Neri"));
    ds.AppendRecord({Variant(9), Variant("Gialli"), Variant()});
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Neri,Bianchi,Verdi,Gialli"));
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    // A refused record leaves nothing behind.
    EXPECT_THROW(ds.AppendRecord({Variant::Null(), Variant("x")}), EDatabaseError);
    // The missing ID makes the post fail, and the pending record is then dropped. After a plain
    // Append and a failed Post the data set would remain in dsInsert.
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
}
