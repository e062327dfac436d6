// The columns, defaults and indexes a dictionary table must have in a SQL
// database, for the framework's layout and the plain one.

#include "DictModelTestSupport.h"

#include "FieldDefs.h"
#include "IndexDefs.h"
#include "StringList.h"

namespace {

// Builds one table, TOrder, whose fields and indexes each bring out a different storage rule, and
// stores it. The tests turn it into column and index definitions, and columnsOf and indexesOf
// write these as text, so that a whole layout is compared at once and a mismatch shows the entry
// that differs.
class DictStructure : public DictStoreTest
{
protected:
    void SetUp() override
    {
        DictStoreTest::SetUp();
        // These settings are global and the tests change them, so they start from known values
        // here and are put back in TearDown.
        AutoClassFields = false;
        UseBlobStorageNames = false;
        DataLanguages = QStringLiteral("ITA;ENG");
        makeTable(QStringLiteral("TPzPersaObject"));
        makeTable(QStringLiteral("TCustomer"));
        TPersaObjectPtr<TDictTable> address = makeTable(QStringLiteral("TAddress"), QString(), false);
        // This decides how a reference to TAddress is stored in the framework's layout: one
        // column, ADDRESS, instead of the class and id pair that Customer gets.
        address->SetTabCache(true);
        address->Store();

        order = makeTable(QStringLiteral("TOrder"), QString(), false);
        order->SetTabPhName(QStringLiteral("ORDERS"));
        order->SetParentClassName(QStringLiteral("TPzPersaObject"));
        TDictField* id = add(QStringLiteral("Id"), DictFieldTypes::String, 32, true);
        id->SetFldRqd(true);
        // No length is given, so the framework's layout falls back to 200 while the plain one
        // reports 0.
        TDictField* dx = add(QStringLiteral("Description"), DictFieldTypes::String, 0, true);
        dx->SetFldPhName(QStringLiteral("DX"));
        TDictField* customer = add(QStringLiteral("Customer"), DictFieldTypes::Reference);
        customer->SetFldLkClass(QStringLiteral("TCustomer"));
        customer->SetFldRqd(true);
        // In the framework's layout the default goes to CUSTOMERID and not to CUSTOMERCLASS.
        customer->SetFldDflVal(QStringLiteral("C1"));
        TDictField* address2 = add(QStringLiteral("Address"), DictFieldTypes::Reference);
        address2->SetFldLkClass(QStringLiteral("TAddress"));
        // The plain layout names the column ADDR; the framework's layout keeps ADDRESS, even when
        // storage names are on for blobs.
        address2->SetFldPhName(QStringLiteral("ADDR"));
        // A reference whose class is no table of the dictionary.
        add(QStringLiteral("Ghost"), DictFieldTypes::Reference)->_FldLkClass->SetValue(QStringLiteral("TNoSuch"));
        // The framework's layout calls this column Lines unless UseBlobStorageNames is set; the
        // plain one uses ORDLINES either way.
        add(QStringLiteral("Lines"), DictFieldTypes::Container)->SetFldPhName(QStringLiteral("ORDLINES"));
        TDictField* virtualLines = add(QStringLiteral("Shipments"), DictFieldTypes::Container);
        TPersaObjectPtr<TDictFieldKind> readOnlyKind(TDictFieldKind::Retrieve("1", false, false, connector.get()));
        // A container of this kind gets no column in the framework's layout but does get one,
        // SHIPMENTS, in the plain layout.
        virtualLines->SetFldKind(readOnlyKind.get());
        add(QStringLiteral("Code"), DictFieldTypes::String, 10, true);
        TDictField* title = add(QStringLiteral("Title"), DictFieldTypes::String, 40);
        // With languages on, a localized field gets an extra column for each entry of
        // DataLanguages. ITA_TITLE and ENG_TITLE are optional although Title is required.
        title->SetFldLocalized(true);
        title->SetFldRqd(true);
        // NOW is not passed on as text: the default becomes a CURRENT_TIMESTAMP expression in both
        // layouts.
        add(QStringLiteral("UpdTimeStamp"), DictFieldTypes::DateTime, 0, true)->SetFldDflVal(QStringLiteral("NOW"));
        TDictField* total = add(QStringLiteral("Total"), DictFieldTypes::Float);
        total->_FldPrcsn->SetValue(15);
        total->SetFldRdOnly(true);

        addIndex(QStringLiteral("IX_CUSTTITLE"), QStringLiteral("CUSTOMER;TITLE"), false)->SetKeyUnique(true);
        // With no fields of its own the index falls back to CLASS;ID in the framework's layout and
        // stays empty in the plain one.
        addIndex(QStringLiteral("IX_EMPTY"), QString(), true)->SetKeyDscndg(true);
        TDictIndex* primary = addIndex(QStringLiteral("IX_CODE"), QStringLiteral("CODE"), true);
        primary->SetKeyPrimary(true);
        // The name is read back after the index is made primary, so the expected lists use
        // whatever name it has by then.
        primaryName = primary->KeyLgName();
        order->Store();
    }
    void TearDown() override
    {
        order.reset();
        AutoClassFields = false;
        UseBlobStorageNames = false;
        DataLanguages.clear();
        DictStoreTest::TearDown();
    }
    TDictField* add(const QString& lgName, int type, int len = 0, bool inherited = false)
    {
        TDictField* field = addField(order.get(), lgName, type);
        // Zero means that no length is set, which is how Description reaches the layouts without
        // one.
        if (len)
            field->SetFldLen(len);
        field->SetFldInherited(inherited);
        return field;
    }
    TDictIndex* addIndex(const QString& name, const QString& fields, bool caseSensitive)
    {
        TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(connector.get()));
        // The table takes the index over before its name and fields are set. The returned pointer
        // is borrowed and lasts only as long as the table.
        order->_DictIndexes->Add(index.get());
        TDictIndex* result = index.release();
        result->SetKeyLgName(name);
        result->SetKeyFlds(fields);
        result->SetKeyCaseSen(caseSensitive);
        return result;
    }

    // "NAME:type:size[:precision][ R][ RO]=default"
    static QStringList columnsOf(const TFieldDefs& defs, const TStringList& defaults)
    {
        QStringList result;
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef* def = defs.Items(i);
            QString text = def->Name() + QLatin1Char(':') + QString::number(int(def->DataType())) + QLatin1Char(':') +
                           QString::number(def->Size());
            if (def->Precision())
                text += QLatin1Char(':') + QString::number(def->Precision());
            if (def->Required())
                text += QStringLiteral(" R");
            if (def->Attributes().Contains(TFieldAttribute::faReadonly))
                text += QStringLiteral(" RO");
            // Defaults are matched to columns by position. A column without an entry shows a
            // question mark, which avoids reading past the end of a short list.
            result << text + QLatin1Char('=') + (i < defaults.Count() ? defaults.Strings(i) : QStringLiteral("?"));
        }
        // The loop cannot reveal surplus defaults, so a differing count adds a line that makes the
        // comparison fail.
        if (defaults.Count() != defs.Count())
            result << QStringLiteral("defaults: %1").arg(defaults.Count());
        return result;
    }
    // "NAME(fields) P U D C" for primary, unique, descending, case-insensitive.
    static QStringList indexesOf(const TIndexDefs& defs)
    {
        QStringList result;
        for (int i = 0; i < defs.Count(); ++i) {
            const TIndexDef* def = defs.Items(i);
            QString text = def->Name() + QLatin1Char('(') + def->Fields() + QLatin1Char(')');
            // The array fixes the order of the marks, so the text does not depend on how the
            // option set is stored.
            const std::pair<TIndexOption, const char*> flags[] = {{TIndexOption::ixPrimary, " P"},
                                                                  {TIndexOption::ixUnique, " U"},
                                                                  {TIndexOption::ixDescending, " D"},
                                                                  {TIndexOption::ixCaseInsensitive, " C"}};
            for (const auto& [option, mark] : flags)
                if (def->Options().Contains(option))
                    text += QLatin1String(mark);
            result << text;
        }
        return result;
    }

    TPersaObjectPtr<TDictTable> order;
    QString primaryName;
};

TEST_F(DictStructure, ColumnsForEachLayout)
{
    struct Case
    {
        const char* name;
        bool forPersaObjects, multilanguage, blobStreamingXML, autoClassFields, useBlobStorageNames;
        QStringList expected;
    };
    // The framework's layout puts CLASS, ID and UPDATECOUNT first and splits a reference into a
    // class and an id column. Code, which is inherited, and Shipments are absent.
    const QStringList framework = {
        "CLASS:1:32 R=", "ID:1:32 R=", "UPDATECOUNT:3:0=0", "DX:1:200=", "CUSTOMERCLASS:1:32 R=",
        "CUSTOMERID:1:32 R=C1", "ADDRESS:15:0=", "GHOSTCLASS:1:32=", "GHOSTID:1:32=", "Lines:15:0=",
        "TITLE:1:40 R=", "UPDTIMESTAMP:11:0=CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", "TOTAL:6:0:15 RO="};
    // Class defaults are the class name with TCV for its T, so TOrder gives TCVOrder. GHOSTCLASS
    // stays without one, because TNoSuch is not a table of the dictionary.
    QStringList autoClass = framework;
    autoClass[0] = "CLASS:1:32 R=TCVOrder";
    autoClass[4] = "CUSTOMERCLASS:1:32 R=TCVCustomer";
    QStringList languages = framework;
    languages[9] = "ORDLINES:16:0=";
    // TITLE is entry 10, so the language columns go in at 11 and 12, the second position counting
    // the first insertion.
    languages.insert(11, "ITA_TITLE:1:40=");
    languages.insert(12, "ENG_TITLE:1:40=");
    const QStringList plain = {"ID:1:32 R=", "DX:1:0=", "CUSTOMER:28:0 R=C1", "ADDR:28:0=", "GHOST:28:0=",
                               "ORDLINES:29:0=", "SHIPMENTS:29:0=", "CODE:1:10 R=", "TITLE:1:40 R=",
                               "UPDTIMESTAMP:11:0=CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", "TOTAL:6:0:15 RO="};
    QStringList plainLanguages = plain;
    plainLanguages.insert(9, "ITA_TITLE:1:40=");
    plainLanguages.insert(10, "ENG_TITLE:1:40=");
    // The first plain case switches on XML blobs, class defaults and storage names and still
    // expects the unchanged plain list, which shows that they matter to the framework's layout
    // only.
    const Case cases[] = {
        {"framework", true, false, false, false, false, framework},
        {"framework, class defaults", true, false, false, true, false, autoClass},
        {"framework, languages, XML blobs, storage names", true, true, true, false, true, languages},
        {"plain", false, false, true, true, true, plain},
        {"plain, languages", false, true, false, false, false, plainLanguages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The builder takes these two from the global settings and the other three choices as
        // arguments.
        AutoClassFields = c.autoClassFields;
        UseBlobStorageNames = c.useBlobStorageNames;
        TFieldDefs defs(nullptr);
        TStringList defaults;
        BuildTableFieldDefs(order.get(), &defs, &defaults, c.forPersaObjects, c.multilanguage, c.blobStreamingXML);
        EXPECT_EQ(columnsOf(defs, defaults), c.expected);
    }
}

TEST_F(DictStructure, IndexesForEachLayout)
{
    struct Case
    {
        const char* name;
        bool forPersaObjects;
        bool idAndCodeAreKeys;
        QStringList expected;
    };
    // The framework's layout has its own primary index, ORDERS_ID on CLASS;ID, and leaves out the
    // table's primary index on CODE. The plain layout keeps that one and adds ORDERS_ID only when
    // fields are marked as keys, listing them in field order.
    const Case cases[] = {
        {"framework", true, false,
         {"ORDERS_ID(CLASS;ID) P U", "IX_CUSTTITLE(CUSTOMERCLASS;CUSTOMERID;TITLE) U C", "IX_EMPTY(CLASS;ID) D"}},
        {"plain, no key fields", false, false,
         {"IX_CUSTTITLE(CUSTOMER;TITLE) U C", "IX_EMPTY() D", primaryName + "(CODE) P U"}},
        {"plain, key fields", false, true,
         {"ORDERS_ID(ID;CODE) P U", "IX_CUSTTITLE(CUSTOMER;TITLE) U C", "IX_EMPTY() D",
          primaryName + "(CODE) P U"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one table, so the key marks are set to true or false each time and none
        // carries over from the case before.
        order->GetFieldByLgName(QStringLiteral("Id"))->SetIsPrimaryKey(c.idAndCodeAreKeys);
        order->GetFieldByLgName(QStringLiteral("Code"))->SetIsPrimaryKey(c.idAndCodeAreKeys);
        TFieldDefs fieldDefs(nullptr);
        TIndexDefs indexDefs(nullptr);
        TStringList defaults;
        // The columns are built first because the index builder takes them as input.
        BuildTableFieldDefs(order.get(), &fieldDefs, &defaults, c.forPersaObjects, false, false);
        BuildTableIndexDefs(order.get(), &fieldDefs, &indexDefs, c.forPersaObjects);
        EXPECT_EQ(indexesOf(indexDefs), c.expected);
    }
}

TEST_F(DictStructure, TheStructureOfAStoredClassReplacesWhatTheListsHeld)
{
    // Dropping the table and reopening the store makes the call below work from what was saved,
    // not from the object built in SetUp.
    order.reset();
    reopenStore();
    TFieldDefs fieldDefs(nullptr);
    TIndexDefs indexDefs(nullptr);
    TStringList defaults;
    // These leftovers must be gone after the call, otherwise the counts would be 14 columns and 4
    // indexes.
    fieldDefs.Add(QStringLiteral("OLD"), TFieldType::ftString, 5);
    indexDefs.Add(QStringLiteral("OLD_IX"), QStringLiteral("OLD"), {});
    GetTableStructure(connector.get(), QStringLiteral("TOrder"), &fieldDefs, &indexDefs, &defaults, true, false,
                      false);
    // Thirteen columns and three indexes are what the framework's layout gives in the two tests
    // above.
    ASSERT_EQ(fieldDefs.Count(), 13);
    EXPECT_EQ(fieldDefs.Items(0)->Name(), QStringLiteral("CLASS"));
    EXPECT_EQ(defaults.Count(), 13);
    ASSERT_EQ(indexDefs.Count(), 3);
    EXPECT_EQ(indexDefs.Items(0)->Name(), QStringLiteral("ORDERS_ID"));

    // An unknown class empties both lists and adds no default.
    GetTableStructure(connector.get(), QStringLiteral("TNoSuch"), &fieldDefs, &indexDefs, &defaults, true, false,
                      false);
    EXPECT_EQ(fieldDefs.Count(), 0);
    EXPECT_EQ(indexDefs.Count(), 0);
    // The 13 defaults are those of the first call: the list of defaults is not emptied, so after
    // an unknown class it no longer matches the columns.
    EXPECT_EQ(defaults.Count(), 13);
}

} // namespace
