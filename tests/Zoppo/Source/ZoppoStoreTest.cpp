// The record store over a query that reads a client data set.
#include "ZoppoStore.h"

#include "QelDB.h"
#include "QelTree.h"
#include "ZoppoConfig.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "Fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cmath>
#include <memory>

namespace {

// The type comes from the shared factory by its registered name, so the headers in these tests
// only borrow it.
TQelDataType* type(const char* AName)
{
    return DataTypeFactory()->GetDataType(QString::fromLatin1(AName));
}

// This query lets a store load from a client data set without a database. The command text is kept
// but has no effect, and parameters and master source are absent. The data set is borrowed and
// must outlive the query.
class TTestQuery : public TQelDBQuery
{
public:
    explicit TTestQuery(TClientDataSet* AData) : FData(AData) {}
    QString GetCommandText() override { return FText; }
    void SetCommandText(const QString& AValue) override { FText = AValue; }
    bool GetPrepared() override { return false; }
    void SetPrepared(bool) override {}
    TParams* GetParams() override { return nullptr; }
    void SetParams(TParams*) override {}
    TDataSource* GetMasterSource() override { return nullptr; }
    void SetMasterSource(TDataSource*) override {}
    TDataSet* GetDataSet() override { return FData; }
    void Open() override
    {
        // Opening goes back to the first row, so the same data can be loaded several times.
        FOpen = true;
        FData->First();
    }
    // Only the flag changes. The data set stays open, and the test can go on appending rows to it
    // or reading them.
    void Close() override { FOpen = false; }
    bool IsOpen() override { return FOpen; }

private:
    TClientDataSet* FData;
    QString FText;
    bool FOpen = false;
};

// A column that has no XML rendering.
class TNoXMLDataType : public TQelStringDataType
{
public:
    bool SupportsXML() const override { return false; }
};

// The fixture pairs a client data set with a store whose header does not quite match it: ACTIVE
// has no column, and FIRST~LAST takes its value from two columns.
class ZoppoStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedHome = TZConfig::GetAppHomePath();
        TZConfig::SetAppHomePath(dir.path());
        data.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0);
        data.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 40);
        data.FieldDefs().Add(QStringLiteral("FIRST"), TFieldType::ftString, 20);
        data.FieldDefs().Add(QStringLiteral("LAST"), TFieldType::ftString, 20);
        data.CreateDataSet();
        header("ID", "Integer");
        header("NAME", "String");
        header("ACTIVE", "Boolean");
        header("FIRST~LAST", "String");
        // The key holds ID and also ACTIVE, a Boolean that loading leaves null. The searches by
        // key depend on this combination.
        store.Key()->SetFieldNames({QStringLiteral("ID"), QStringLiteral("ACTIVE")});
    }
    void TearDown() override
    {
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
    }
    void header(const char* AName, const char* AType)
    {
        store.Header()->AddField(QString::fromLatin1(AName))->SetDataType(type(AType));
    }
    // A null string leaves the column null, while an empty one that is not null would be stored.
    // The defaults are null, so a shorter call leaves the later columns unset.
    void row(int AId, const QString& AName, const QString& AFirst = QString(), const QString& ALast = QString())
    {
        data.Append();
        data.FieldByName(QStringLiteral("ID"))->SetAsInteger(AId);
        if (!AName.isNull())
            data.FieldByName(QStringLiteral("NAME"))->SetAsString(AName);
        if (!AFirst.isNull())
            data.FieldByName(QStringLiteral("FIRST"))->SetAsString(AFirst);
        if (!ALast.isNull())
            data.FieldByName(QStringLiteral("LAST"))->SetAsString(ALast);
        data.Post();
    }
    // The query lives only during the load. The store holds copies of the values, as the later
    // tests go on using its records afterwards.
    void load(bool AAppend = false)
    {
        TTestQuery query(&data);
        store.Load(&query, AAppend);
    }
    // The records are listed in their present order, deleted ones included.
    QList<int> ids()
    {
        QList<int> result;
        for (int i = 0; i < store.RecordCount(); ++i)
            result << store.Records()->GetRecordByIndex(i)->FieldByName(QStringLiteral("ID"))->AsInteger();
        return result;
    }
    TZRecord* rec(int I) { return store.Records()->GetRecordByIndex(I); }

    QTemporaryDir dir;
    QString savedHome;
    TClientDataSet data;
    TZStore store;
};

// The text is judged by a real parser: libxml2 returns null for a document that is not well
// formed. The options keep it off the network and silence its messages. The document it returns
// belongs to the caller and has to be freed.
bool WellFormedXML(const QString& AText)
{
    // The bytes are kept in a variable, because the parser is given a pointer into them.
    const QByteArray bytes = AText.toUtf8();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "store.xml", "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    xmlFreeDoc(doc);
    return true;
}

} // namespace

TEST_F(ZoppoStore, LoadReplacesOrAppendsAndLeavesRecordsClean)
{
    row(1, QStringLiteral("Ada"), QString(), QStringLiteral("Lovelace"));
    // a value that looks like a macro is data and stays as it was read
    row(2, QStringLiteral("%Date%"), QStringLiteral("Alan"), QStringLiteral("Turing"));
    load();
    // The second load replaces the records of the first, so the ids are not doubled. Only the
    // appending call further down adds to them.
    load();
    EXPECT_EQ(ids(), (QList<int>{1, 2}));
    load(true);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 1, 2}));
    for (int i = 0; i < store.RecordCount(); ++i) {
        TZRecord* record = rec(i);
        // Loading must not count as editing, or freshly read records would be written back as
        // changes.
        EXPECT_EQ(record->State(), TZRecordState::rsClean);
        for (int f = 0; f < record->FieldCount(); ++f)
            EXPECT_FALSE(record->GetField(f)->IsModified()) << f;
        // a column the data set lacks stays null
        EXPECT_TRUE(record->FieldByName(QStringLiteral("ACTIVE"))->IsNull());
        // A record is the parent of its fields, and this link has to be right for appended records
        // as well.
        EXPECT_EQ(record->FieldByName(QStringLiteral("ID"))->Parent(), record);
    }
    // a composite field whose first part is empty has no leading separator
    EXPECT_EQ(rec(0)->FieldByName(QStringLiteral("FIRST~LAST"))->AsString(), QStringLiteral("Lovelace"));
    // Field names are found regardless of case. Both parts have a value here, so they are joined
    // by "~".
    EXPECT_EQ(rec(1)->FieldByName(QStringLiteral("first~last"))->AsString(), QStringLiteral("Alan~Turing"));
    EXPECT_EQ(rec(1)->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("%Date%"));
    EXPECT_TRUE(store.ChangeNotificationsEnabled());
    EXPECT_FALSE(store.ChangesPending());
    EXPECT_EQ(store.Records()->Name(), QStringLiteral("Records"));
}

TEST_F(ZoppoStore, LoadByIndexAndAFailedRecordIsRestored)
{
    TZStore byIndex;
    // None of these names exists in the data set. The fields can only be filled by position: A
    // takes ID, B takes NAME, C takes FIRST and D takes LAST.
    for (const char* name : {"A", "B", "C", "D"})
        byIndex.Header()->AddField(QString::fromLatin1(name))->SetDataType(type("String"));
    row(5, QStringLiteral("x"), QStringLiteral("f"), QStringLiteral("l"));
    TTestQuery query(&data);
    byIndex.Load(&query, false, true);
    ASSERT_EQ(byIndex.RecordCount(), 1);
    EXPECT_EQ(byIndex.Records()->GetRecordByIndex(0)->FieldByName(QStringLiteral("A"))->AsString(), QStringLiteral("5"));
    EXPECT_EQ(byIndex.Records()->GetRecordByIndex(0)->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("l"));

    // a composite part missing from the data set fails the record, whose
    // values read so far go back
    load();
    // NAME comes first in the header and can be read, while the NOPE part of the second field has
    // no column.
    TZStore broken;
    broken.Header()->AddField(QStringLiteral("NAME"))->SetDataType(type("String"));
    broken.Header()->AddField(QStringLiteral("FIRST~NOPE"))->SetDataType(type("String"));
    TZRecord* record = broken.AppendRecord();
    record->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("before"));
    // ReadFromFields reads the current row, so the cursor is put on the first one.
    data.First();
    EXPECT_THROW(record->ReadFromFields(&data.Fields(), false), EDatabaseError);
    // The value "Ada" or "x" from the row must not remain after the failure: the record has its
    // earlier value and state again and is not half read.
    EXPECT_EQ(record->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("before"));
    EXPECT_EQ(record->State(), TZRecordState::rsNew);
    EXPECT_THROW(record->ReadFromFields(&data.Fields(), true), EAssertionFailed);
}

TEST_F(ZoppoStore, AppendRecordAndStates)
{
    TZRecord* empty = store.AppendRecord();
    EXPECT_EQ(empty->State(), TZRecordState::rsNew);
    for (int f = 0; f < empty->FieldCount(); ++f)
        EXPECT_TRUE(empty->GetField(f)->IsNull());
    TQelNode values;
    // The name in the node is in lower case and still reaches the field NAME. Fields without a
    // child in the node stay null.
    values.AddChild(QStringLiteral("name"), Variant(QStringLiteral("Grace")));
    TZRecord* some = store.AppendRecord(&values);
    EXPECT_EQ(some->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Grace"));
    EXPECT_TRUE(some->FieldByName(QStringLiteral("NAME"))->IsModified());
    EXPECT_TRUE(some->FieldByName(QStringLiteral("ID"))->IsNull());
    EXPECT_EQ(some->State(), TZRecordState::rsNew);

    // Modifying turns only a clean record into a dirty one. A new record stays new, because it
    // still has to be inserted, and a deleted one stays deleted.
    struct Case
    {
        TZRecordState start;
        TZRecordState afterModified;
    } cases[] = {
        {TZRecordState::rsNew, TZRecordState::rsNew},
        {TZRecordState::rsClean, TZRecordState::rsDirty},
        {TZRecordState::rsDirty, TZRecordState::rsDirty},
        {TZRecordState::rsDeleted, TZRecordState::rsDeleted},
    };
    for (const Case& c : cases) {
        // Each case passes through the clean state first, so that the start state does not follow
        // directly on the result of the case before.
        empty->SetState(TZRecordState::rsClean);
        empty->SetState(c.start);
        empty->MarkAsModified();
        EXPECT_EQ(empty->State(), c.afterModified) << int(c.start);
    }
    // Restoring exchanges the present state with the previous one. After clean and deleted the
    // first call gives clean and the second gives deleted again, so it is no undo over several
    // steps.
    empty->MarkAsClean();
    empty->MarkAsDeleted();
    empty->RestorePreviousState();
    EXPECT_EQ(empty->State(), TZRecordState::rsClean);
    empty->RestorePreviousState();
    EXPECT_EQ(empty->State(), TZRecordState::rsDeleted);

    // reading a clean record from a node makes it dirty even without change
    empty->MarkAsClean();
    // The node has no children, so no field can change. The state changes all the same, which
    // differs from setting a field to the value it already has.
    TQelNode none;
    empty->ReadFromNode(&none);
    EXPECT_EQ(empty->State(), TZRecordState::rsDirty);

    // a value change of a clean record
    row(1, QStringLiteral("Ada"));
    load();
    // Assigning an equal value is no change and leaves the record clean. Setting the field to null
    // is one, and the store reports it as pending.
    rec(0)->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Ada"));
    EXPECT_EQ(rec(0)->State(), TZRecordState::rsClean);
    rec(0)->FieldByName(QStringLiteral("NAME"))->SetToNull();
    EXPECT_EQ(rec(0)->State(), TZRecordState::rsDirty);
    EXPECT_TRUE(store.ChangesPending());
}

TEST_F(ZoppoStore, DetailStoresBackupAndEvents)
{
    row(1, QStringLiteral("Ada"));
    load();
    TZRecord* master = rec(0);
    EXPECT_EQ(master->DetailStoreCount(), 0);
    // A record without detail stores raises an assertion, while an index beyond the existing ones
    // raises a list error, as seen further down.
    EXPECT_THROW(master->GetDetailsStore(0), EAssertionFailed);
    // The new store is handed to the record. The test keeps only the returned pointer and does not
    // delete it.
    TZStore* detail = master->AddDetailStore(new TZStore);
    detail->Header()->AddField(QStringLiteral("X"))->SetDataType(type("Integer"));
    TZRecord* line = detail->AppendRecord();
    // An appended record starts as new, so it is marked clean to make the edit that follows the
    // only change. That edit is then reported by the master record and by its store, although no
    // field of the master was touched.
    line->MarkAsClean();
    EXPECT_FALSE(store.ChangesPending());
    line->FieldByName(QStringLiteral("X"))->SetAsInteger(3);
    EXPECT_TRUE(master->ChangesPending());
    EXPECT_TRUE(store.ChangesPending());
    EXPECT_THROW(master->GetDetailsStore(1), EListError);

    // The backup covers the field values. After the restore the field must still be tied to its
    // header field, or its name and type would be lost.
    master->Backup();
    master->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("changed"));
    master->Restore();
    EXPECT_EQ(master->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Ada"));
    EXPECT_EQ(master->FieldByName(QStringLiteral("NAME"))->HeaderField(), store.Header()->FindField(QStringLiteral("NAME")));

    QStringList changes;
    // The handler notes the field and its new value. The old value is passed too but is not used
    // here.
    master->SetOnFieldChange([&](TZField* AField, Variant, Variant ANew) {
        changes << AField->FieldName() + u'=' + (ANew.IsNull() ? QStringLiteral("null") : ANew.ToString());
    });
    master->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    // While notifications are off the value still changes, to 10, but the handler is not called.
    // The list therefore holds only the 9.
    store.DisableChangeNotifications();
    master->FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
    store.EnableChangeNotifications();
    EXPECT_EQ(changes, QStringList{QStringLiteral("ID=9")});
    changes.clear();

    QStringList transient;
    // A transient property is not stored as data but reported to this handler, with the kind of
    // object, its name, the property and the value.
    master->SetOnSetTransientProperty([&](const QString& AType, const QString& AName, const QString& AProperty,
                                          const Variant& AValue) {
        transient << AType + u'/' + AName + u'/' + AProperty + u'/' + AValue.ToString();
    });
    master->FieldByName(QStringLiteral("NAME"))->SetTransientProperty(QStringLiteral("ReadOnly"), Variant(true));
    EXPECT_EQ(transient.size(), 1);
    // Only the beginning is compared, which leaves open how the Boolean is written as text.
    EXPECT_TRUE(transient.value(0).startsWith(QStringLiteral("Field/NAME/ReadOnly/")));

    // The instruction is a child node of the field. Handling it sets only the marked fields to
    // null, so ID keeps its value, and it goes through the usual change notification.
    master->FieldByName(QStringLiteral("NAME"))->SetBoolean(QStringLiteral("Sys/SetToNull"), true);
    master->HandleSetToNullInstructions();
    EXPECT_TRUE(master->FieldByName(QStringLiteral("NAME"))->IsNull());
    EXPECT_FALSE(master->FieldByName(QStringLiteral("ID"))->IsNull());
    EXPECT_EQ(changes, QStringList{QStringLiteral("NAME=null")});
}

TEST_F(ZoppoStore, FindingRecords)
{
    row(1, QStringLiteral("Ada"));
    row(2, QStringLiteral("Alan"));
    load();
    // The two records now differ in the second key field: it is false for Alan and still null for
    // Ada.
    rec(1)->FieldByName(QStringLiteral("ACTIVE"))->SetAsBoolean(false);
    // With the index -1 the value is taken whole. Otherwise it is a list separated by commas, and
    // the index picks one entry: index 1 of "1,2" is 2, which finds the second record.
    struct Case
    {
        const char* json;
        int valueIndex;
        int found; // record index, -1 for none
    } cases[] = {
        {R"({"ID": "2"})", -1, 1},        // a missing Boolean key searches for false
        {R"({"ID": "1"})", -1, -1},       // record 1's ACTIVE is null, not false
        {R"({"ID": "1,2", "ACTIVE": ""})", 1, 1},
        {R"({"ID": "3"})", -1, -1},
    };
    for (const Case& c : cases) {
        const QJsonObject key = QJsonDocument::fromJson(c.json).object();
        TZRecord* record = store.FindRecord(&key, TZConfig::JSFormatSettings(), {}, c.valueIndex);
        EXPECT_EQ(record, c.found < 0 ? nullptr : rec(c.found)) << c.json;
    }
    TQelNode values;
    // A node without children sets no condition, so the first record matches.
    EXPECT_EQ(store.Records()->FindRecord(&values), rec(0));
    values.AddChild(QStringLiteral("NAME"), Variant(QStringLiteral("Alan")));
    EXPECT_EQ(store.Records()->FindRecord(&values), rec(1));
    // A name that is not a field raises an error. Without it, a mistyped name would look the same
    // as a search without a result.
    values.AddChild(QStringLiteral("NOPE"), Variant(1));
    try {
        store.Records()->FindRecord(&values);
        FAIL() << "no error";
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field NOPE not found."));
    }
    store.Records()->Clear();
    EXPECT_EQ(store.Records()->Name(), QStringLiteral("Records"));
    TQelNode none;
    // On an empty store the find method returns null, whereas the get method raises an error that
    // shows the predicate.
    EXPECT_EQ(store.Records()->FindRecord(&none), nullptr);
    try {
        store.Records()->GetRecord(&none);
        FAIL() << "no error";
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Record not found for predicate {}."));
    }
    const QJsonObject key = QJsonDocument::fromJson(R"({"ID": "7"})").object();
    EXPECT_THROW(store.GetRecord(&key, TZConfig::JSFormatSettings()), EZError);
    // A key value that cannot be converted is an error and not a failed search. The message starts
    // with the field, so that one can tell which part of the key was at fault.
    const QJsonObject bad = QJsonDocument::fromJson(R"({"ID": "seven"})").object();
    try {
        store.FindRecord(&bad, TZConfig::JSFormatSettings());
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Key field ID: "))) << e.Message().toStdString();
    }
}

TEST_F(ZoppoStore, FieldValuesAndExpressions)
{
    // The value itself looks like an expression, which shows whether inserted text is expanded
    // once more.
    row(4, QStringLiteral("{NAME} and {ID}"));
    load();
    TZRecord* record = rec(0);
    QString text = QStringLiteral("id {ID}: {NAME} {name}");
    record->ExpandExpression(text);
    // Expansion makes no second pass over inserted values, so the braces from the record stay.
    // Names are compared with their case here, and {name} is left alone.
    EXPECT_EQ(text, QStringLiteral("id 4: {NAME} and {ID} {name}"));
    const Variant values = record->GetFieldValues({QStringLiteral("ID"), QStringLiteral("NAME")});
    EXPECT_EQ(values[0].ToInteger(), 4);
    // A field may be asked for twice and then appears twice, with the separator only between the
    // values.
    EXPECT_EQ(record->GetFieldValuesAsString({QStringLiteral("ID"), QStringLiteral("ID")}, QStringLiteral("|")),
              QStringLiteral("4|4"));
    EXPECT_THROW(record->GetFieldValuesAsString({QStringLiteral("X")}, QStringLiteral("|")), EZError);
    EXPECT_TRUE(record->FieldByName(QStringLiteral("FIRST~LAST"))->IsCompositeField());
    EXPECT_TRUE(record->FieldByName(QStringLiteral("FIRST~LAST"))->IsPartOfCompositeField() == false);
    EXPECT_FALSE(record->FieldByName(QStringLiteral("NAME"))->IsAutoAddField());
    QStringList names;
    store.Header()->GetFieldNames(names);
    EXPECT_EQ(names.size(), 4);
    EXPECT_THROW(store.Header()->FieldByName(QStringLiteral("X")), EZError);
    int seen = 0;
    // The callback returns false to stop. It returns true for the first field and false for the
    // second, so 2 of the 4 fields are visited.
    record->EnumFields([&](TZField*) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST_F(ZoppoStore, Aggregates)
{
    TZStore numbers;
    numbers.Header()->AddField(QStringLiteral("N"))->SetDataType(type("Integer"));
    // A null argument leaves the field as the new record has it, which is null. The second
    // argument marks the record as deleted after its value was set.
    auto add = [&](const Variant& AValue, bool ADeleted = false) {
        TZRecord* record = numbers.AppendRecord();
        if (!AValue.IsNull())
            record->FieldByName(QStringLiteral("N"))->SetValue(AValue);
        if (ADeleted)
            record->MarkAsDeleted();
    };
    // An empty store has the sum 0 and no maximum. The average divides by the number of records,
    // which is 0, and raises an error.
    EXPECT_EQ(numbers.Sum(QStringLiteral("N")).ToInteger(), 0);
    EXPECT_TRUE(numbers.Max(QStringLiteral("N")).IsNull());
    EXPECT_THROW(numbers.Avg(QStringLiteral("N")), EZeroDivide);
    add(Variant(1));
    add(Variant(2));
    add(Variant(100), true);
    add(Variant(4));
    // The deleted 100 is left out: 1 + 2 + 4 = 7, and the average divides by 3 and not by 4.
    EXPECT_EQ(numbers.Sum(QStringLiteral("N")).ToInt64(), 7);
    EXPECT_DOUBLE_EQ(numbers.Avg(QStringLiteral("N")).ToDouble(), 7.0 / 3.0);
    EXPECT_EQ(numbers.Count(QStringLiteral("N"), Variant(100)), 0);
    EXPECT_EQ(numbers.Count(QStringLiteral("N"), Variant(2)), 1);
    // Counting by value ignores deleted records, but counting without arguments includes them. The
    // filter has to be passed to get 3 instead of 4.
    EXPECT_EQ(numbers.Count({&TZStore::ExcludeDeleted}), 3);
    EXPECT_EQ(numbers.Count(), 4);
    EXPECT_THROW(numbers.Sum(QStringLiteral("X")), EZError);
    numbers.Records()->Clear();
    add(Variant(3));
    // One null among the values is enough to make the sum and the average null, while the maximum
    // and minimum pass over it and give 7 and 3.
    add(Variant::Null());
    add(Variant(7));
    EXPECT_EQ(numbers.Max(QStringLiteral("N")).ToInteger(), 7);
    EXPECT_EQ(numbers.Min(QStringLiteral("N")).ToInteger(), 3);
    EXPECT_TRUE(numbers.Sum(QStringLiteral("N")).IsNull());
    EXPECT_TRUE(numbers.Avg(QStringLiteral("N")).IsNull());
    numbers.Records()->Clear();
    // With nothing but nulls there is no value to compare, so the maximum and minimum are null
    // too.
    add(Variant::Null());
    EXPECT_TRUE(numbers.Max(QStringLiteral("N")).IsNull());
    EXPECT_TRUE(numbers.Min(QStringLiteral("N")).IsNull());
}

TEST_F(ZoppoStore, PagingSortingAndRenderings)
{
    for (int i = 1; i <= 5; ++i)
        row(i, QStringLiteral("n%1").arg(i));
    load();
    // The record with ID 2 is deleted, and the paging below has to work on 1, 3, 4 and 5.
    rec(1)->MarkAsDeleted();
    // The start is counted over the records that pass the filter, not over the whole list:
    // skipping 1 and taking 2 gives 3 and 4. A count of 0 means no limit, so {2, 0} gives 4 and 5.
    // A start past the end gives an empty page.
    struct Case
    {
        int from, count;
        QList<int> expected;
    } cases[] = {
        {0, 0, {1, 3, 4, 5}}, {1, 2, {3, 4}}, {0, 2, {1, 3}}, {3, 5, {5}}, {4, 1, {}}, {9, 0, {}}, {2, 0, {4, 5}},
    };
    for (const Case& c : cases) {
        QList<int> got;
        store.Records()->EnumRecords(c.from, c.count, &TZRecords::EnumNonDeletedRecords, [&](TZRecord* ARecord) {
            got << ARecord->FieldByName(QStringLiteral("ID"))->AsInteger();
        });
        EXPECT_EQ(got, c.expected) << c.from << " " << c.count;
    }
    // The comparison returns a negative number when A comes first. Subtracting A from B therefore
    // sorts in descending order. The deleted record is sorted along with the others.
    store.Sort([](TZRecord* A, TZRecord* B) {
        return B->FieldByName(QStringLiteral("ID"))->AsInteger() - A->FieldByName(QStringLiteral("ID"))->AsInteger();
    });
    EXPECT_EQ(ids(), (QList<int>{5, 4, 3, 2, 1}));

    // The page of 2 is taken after sorting, so it holds the records 5 and 4.
    const QString json = store.GetAsJSON(false, 0, 2);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    ASSERT_EQ(doc.array().size(), 2);
    EXPECT_EQ(doc.array().at(0).toObject().value(QStringLiteral("ID")).toInt(), 5);
    EXPECT_EQ(doc.array().at(1).toObject().value(QStringLiteral("NAME")).toString(), QStringLiteral("n4"));
    EXPECT_TRUE(doc.array().at(0).toObject().value(QStringLiteral("ACTIVE")).isNull());
    // A filter that refuses every field gives an empty object, and a store without records gives
    // an empty array, so both remain valid JSON.
    EXPECT_EQ(rec(0)->GetAsJSON(false, [](TZField*) { return false; }), QStringLiteral("{}"));
    EXPECT_EQ(TZStore().GetAsJSON(false), QStringLiteral("[]"));

    rec(0)->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("a\r\nb <&> \"q\""));
    const QString display = rec(0)->FieldByName(QStringLiteral("NAME"))->GetAsJSON(true);
    EXPECT_FALSE(display.contains(u'\n'));
    // For display, even a number is written as a JSON string.
    EXPECT_TRUE(rec(0)->FieldByName(QStringLiteral("ID"))->GetAsJSON(true).startsWith(QStringLiteral("\"ID\":\"")));

    const QString xml = store.GetAsXML(false);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<Records><Record><ID>5</ID>\r\n<NAME>"))) << xml.toStdString();
    // Deleted records are left out of the rendering although they are still in the store.
    EXPECT_FALSE(xml.contains(QStringLiteral("<ID>2</ID>")));

    TZStore plain;
    plain.Header()->AddField(QStringLiteral("A"))->SetDataType(type("String"));
    // The header keeps a pointer to the type, so the object is static and outlives the store.
    static TNoXMLDataType noXML;
    plain.Header()->AddField(QStringLiteral("B"))->SetDataType(&noXML);
    plain.Header()->AddField(QStringLiteral("C"))->SetDataType(type("String"));
    TZRecord* record = plain.AppendRecord();
    record->FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("1 <&> \"q\""));
    record->FieldByName(QStringLiteral("B"))->SetAsString(QStringLiteral("2"));
    record->FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("3"));
    // Field B is skipped together with its separator, so a single line break stands between A and
    // C. The special characters of the value are written as entities.
    EXPECT_EQ(record->GetAsXML(false),
              QStringLiteral("<Record><A>1 &lt;&amp;&gt; &quot;q&quot;</A>\r\n<C>3</C></Record>"));
    // The line break inside the value is the same text as the separator between fields, and the
    // whole must still be well formed.
    plain.AppendRecord()->FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("line\r\nbreak"));
    const QString plainXML = plain.GetAsXML(false);
    EXPECT_TRUE(WellFormedXML(plainXML)) << plainXML.toStdString();
}

namespace {

// The store's renderings read by the programs that take them: an XML reader
// (libxml2) and, for display, an HTML page that shows "<br/>" as a break.
class OutputConsumers : public ZoppoStore
{
};

TEST_F(OutputConsumers, ACompositeFieldGivesWellFormedXML)
{
    row(1, QStringLiteral("Ada"), QStringLiteral("Ada"), QStringLiteral("Lovelace"));
    row(2, QStringLiteral("Alan"), QStringLiteral("Alan"), QStringLiteral("Turing"));
    load();
    // Both renderings go through the parser, since text prepared for display could break the
    // markup in its own way.
    for (bool display : {false, true}) {
        const QString xml = store.GetAsXML(display);
        EXPECT_TRUE(WellFormedXML(xml)) << xml.toStdString();
        // The parts' joint "~" is no name character: the element is FIRST_LAST.
        EXPECT_TRUE(xml.contains(QStringLiteral("<FIRST_LAST>"))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("</FIRST_LAST>"))) << xml.toStdString();
    }
}

TEST_F(OutputConsumers, LineBreaksOfADisplayedJSONValueBecomeBreakTags)
{
    // The row has all three kinds of line break and also a backslash followed by the letter n,
    // which must not be taken for one.
    row(1, QStringLiteral("a\r\nb\nc\rd\\ne"));
    load();
    TZField* name = rec(0)->FieldByName(QStringLiteral("NAME"));
    const QString display = name->GetAsJSON(true);
    // Three breaks (a CR LF pair is one); the backslash before "n" of the
    // text is no break and stays escaped.
    EXPECT_EQ(display.count(QStringLiteral("<br/>")), 3) << display.toStdString();
    // JSON writes the backslash of the text as two, so the fragment sought has two of them before
    // "ne".
    EXPECT_TRUE(display.contains(QStringLiteral("a<br/>b<br/>c<br/>d\\\\ne"))) << display.toStdString();
    // Not for display: the value as JSON, its breaks escaped (as line feeds).
    const QString plain = name->GetAsJSON(false);
    EXPECT_FALSE(plain.contains(QStringLiteral("<br/>"))) << plain.toStdString();
    // A field renders as a name and value pair without braces. They are added here to make a
    // document that can be parsed.
    const QJsonDocument doc = QJsonDocument::fromJson((u'{' + plain + u'}').toUtf8());
    // The CR LF pair and the lone CR both come back as a single line feed, so the kind of break is
    // not kept.
    EXPECT_EQ(doc.object().value(QStringLiteral("NAME")).toString(), QStringLiteral("a\nb\nc\nd\\ne"));
}

} // namespace
