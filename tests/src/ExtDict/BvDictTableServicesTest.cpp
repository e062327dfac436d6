/*
 * Tests the services built on table definitions: comparing column lists, turning default values
 * and keys into SQL for four database dialects, filling dataset field and index definitions, and
 * keeping mirror tables in line with their base table. Most tests build a table in memory with the
 * fixture's helpers, and store it first when the service under test looks it up by name. The
 * mirror tests store two companion tables, then store the base table and watch the question hook,
 * whose answer decides whether a mirror is updated. Global switches and the hook are shared state
 * that outlives a single call.
 */
#include "ExtDictTestSupport.h"

#include "ClientDataSet.h"
#include "Format.h"
#include "StringList.h"

namespace {

using namespace DictGlobal;
using namespace BvFieldType;

// Keeps the rows of expected columns short. The initialiser is positional, so the order name,
// type, size, precision must match the order of the members in TBvDictFieldDef.
TBvDictFieldDef def(const char* name, int type, int size, int precision = 0)
{
    return TBvDictFieldDef{QLatin1String(name), type, size, precision};
}

// Adds helpers for indexes and stored tables to the common fixture, and takes back the question
// hook after each test.
class ExtDictTableServices : public ExtDictTest
{
protected:
    void TearDown() override
    {
        // The hook is global, and the mirror fixture installs a lambda that captures the fixture
        // itself. It has to go before the fixture is destroyed, or a later store would call into a
        // dead object.
        SetExtDictQuestionHook(nullptr);
        ExtDictTest::TearDown();
    }
    TBvDictIndex* addIndex(TBvDictTable* table, const QString& name, const QString& fields, bool primary)
    {
        TPersaObjectPtr<TBvDictIndex> index(TPersaObject::Create<TBvDictIndex>(connector.get()));
        // The raw pointer is taken before release() empties the smart pointer. From then on the
        // table holds the index, so the returned pointer must not be deleted or used after the
        // table is gone.
        TBvDictIndex* result = index.get();
        table->AddDictIndex(index.release());
        result->SetKeyLgName(name);
        result->SetKeyFlds(fields);
        if (primary)
            result->SetKeyPrimary(true);
        return result;
    }
    // Mirrors are compared in their Oracle columns, derived here.
    static void oracleString(TBvDictField* field, int length)
    {
        field->SetFldLen(length);
        field->SetOracleDefault(true);
    }
    // A stored table with string fields of the names and lengths given.
    void storeTable(const QString& name, std::initializer_list<std::pair<const char*, int>> fields)
    {
        // The table object lives only within this call. Tests that need it afterwards load it
        // again by name.
        TPersaObjectPtr<TBvDictTable> table(newTable(name));
        for (const auto& [fieldName, length] : fields)
            oracleString(addField(table.get(), QLatin1String(fieldName)), length);
        table->Store(TPersaConflictAction::caFail);
    }
    QString fieldNamesOf(const QString& name)
    {
        TPersaObjectPtr<TBvDictTable> table(TBvDictTable::GetTableByName(name, connector.get()));
        // The marker keeps a missing table apart from one whose field list is empty, so a failed
        // comparison shows which of the two happened.
        return table ? table->GetFieldNamesText() : QStringLiteral("<none>");
    }
};

TEST_F(ExtDictTableServices, ComparingColumnListsReportsEachDifferenceOfTheFirstPairThatDiffers)
{
    // "CODE" and "code" count as equal, so the first pair passes. QTY differs in type and in
    // length and gives two lines. NOTE against NOTES is never reported, because the comparison
    // ends with the first pair that differs.
    const TBvDictFieldDefList first = {def("CODE", ftString, 10), def("QTY", ftInteger, 0), def("NOTE", ftString, 20)};
    const TBvDictFieldDefList second = {def("code", ftString, 10), def("QTY", ftString, 5), def("NOTES", ftString, 20)};
    QString errors;
    EXPECT_FALSE(TBvDictTable::CheckStruttureIdentiche(first, second, errors, false));
    EXPECT_EQ(errors, QStringLiteral("Tipo di campo diverso tra QTY e QTY\r\nLunghezza campo diversa tra QTY e QTY\r\n"));

    TBvDictFieldDefList longer = first;
    longer.push_back(def("EXTRA", ftInteger, 0));
    longer.push_back(def("MORE", ftInteger, 0));
    errors.clear();
    // The last argument lets the second list be longer: three columns against five pass, and fail
    // once it is false. It works one way only, as the call with the lists swapped shows.
    EXPECT_TRUE(TBvDictTable::CheckStruttureIdentiche(first, longer, errors, true));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(TBvDictTable::CheckStruttureIdentiche(first, longer, errors, false));
    EXPECT_EQ(errors, ERR_STORICO_TOT_CAMPI() + QStringLiteral("\r\n"));
    errors.clear();
    EXPECT_FALSE(TBvDictTable::CheckStruttureIdentiche(longer, first, errors, true));
    EXPECT_EQ(errors, ERR_STORICO_TOT_CAMPI() + QStringLiteral("\r\n"));

    errors.clear();
    // Within one pair each difference adds its own line. Type and decimals agree here, so just the
    // name and the precision (15 against 18) are reported.
    EXPECT_FALSE(TBvDictTable::CheckFieldDefIdentico(def("A", ftBCD, 2, 15), def("B", ftBCD, 2, 18), errors));
    EXPECT_EQ(errors, QStringLiteral("Nome di campi diversi: A e B\r\nPrecisione campo diversa tra A e B\r\n"));
}

TEST_F(ExtDictTableServices, ColumnListsOfAStoredTable)
{
    {
        // The inner block ends the life of this object, so the calls below have to find DOCS
        // through the store.
        TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("DOCS")));
        addField(table.get(), QStringLiteral("CODE"))->SetFldLen(8);
        addField(table.get(), QStringLiteral("BODY"), QStringLiteral("Memo"));
        addField(table.get(), QStringLiteral("SCAN"), QStringLiteral("Blob"));
        TBvDictField* amount = addField(table.get(), QStringLiteral("AMOUNT"), QStringLiteral("BCD"));
        amount->SetFldPrcsn(15);
        amount->SetFldDec(2);
        table->Store(TPersaConflictAction::caFail);
    }
    // The list starts with a leftover column to show that the call replaces the content instead of
    // appending to it.
    TBvDictFieldDefList list = {def("STALE", ftString, 1)};
    // With false, the Memo and Blob columns are left out, which leaves CODE and AMOUNT. The call
    // with true below returns the four columns in field order.
    TBvDictTable::GetCampiTabella(TDBType::TDbMSSQL, QStringLiteral("docs"), list, false, connector.get());
    EXPECT_EQ(TBvDictTable::GetCampiTabellaStr(list), QStringLiteral("CODE;AMOUNT"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Size, 8);
    // For a BCD column Size carries the decimals, not a length: 2 here, with the 15 digits in
    // Precision.
    EXPECT_EQ(list[1].Size, 2);
    EXPECT_EQ(list[1].Precision, 15);
    TBvDictTable::GetCampiTabella(TDBType::TDbMSSQL, QStringLiteral("DOCS"), list, true, connector.get());
    EXPECT_EQ(TBvDictTable::GetCampiTabellaStr(list), QStringLiteral("CODE;BODY;SCAN;AMOUNT"));
    EXPECT_EQ(TBvDictTable::GetCampiTabellaStr({}), QString());
    // Unlike a lookup by table name, which returns an empty pointer, this service raises for an
    // unknown table. The message shows the name in upper case, whatever case was asked for.
    ExpectRaises<EBvPersaError>(
        [&] { TBvDictTable::GetCampiTabella(TDBType::TDbMSSQL, QStringLiteral("nowhere"), list, true, connector.get()); },
        QStringLiteral("La tabella NOWHERE non esiste nel Dizionario Dati."));
    TPersaObjectPtr<TBvDictTable> docs(TBvDictTable::GetTableByName(QStringLiteral("DOCS"), connector.get()));
    EXPECT_EQ(docs->GetFieldNamesText(), QStringLiteral("CODE\r\nBODY\r\nSCAN\r\nAMOUNT"));
}

TEST_F(ExtDictTableServices, DefaultValuesAsSQL)
{
    const TDBType ms = TDBType::TDbMSSQL, ora = TDBType::TDbOracle, fb = TDBType::TDbINTERBASE,
                  db2 = TDBType::TDbDB2;
    // Each row gives dialect, stored default, column type and expected SQL. Text is quoted with
    // inner quotes doubled, unless it begins with "=", which passes it on as an expression with
    // the sign kept. Dates are accepted as 2024/01/31 or 20240131 and written the way the dialect
    // wants them. "0" is day zero, 1899-12-30, or midnight for a time column. TODAY and NOW are
    // recognised in any case, and on Firebird the result for NOW also depends on the column type.
    struct Case
    {
        TDBType db;
        const char* value;
        int type;
        const char* sql;
    } cases[] = {
        {ms, "", ftString, ""},
        {ms, "abc", ftString, "'abc'"},
        {fb, "it's", ftWideString, "'it''s'"},
        {ora, "=abc", ftString, "=abc"},
        {ms, "=COALESCE(A, 0)", ftMemo, "=COALESCE(A, 0)"},
        {ora, "2024/01/31", ftDate, "TO_DATE('2024/01/31','YYYY/MM/DD')"},
        {ms, "2024/01/31", ftDate, "'20240131'"},
        {fb, "2024/01/31", ftDate, "'2024-01-31'"},
        {db2, "2024/01/31", ftDate, "'2024-01-31'"},
        {fb, "20240131", ftDateTime, "'2024-01-31 00:00:00'"},
        {ora, "20240131", ftDate, "TO_DATE('20240131','YYYYMMDD')"},
        {ms, "20240131", ftDate, "'20240131'"},
        {ora, "0", ftDate, "TO_DATE('18991230','YYYYMMDD')"},
        {ms, "0", ftDate, "CAST('18991230' AS DATE)"},
        {fb, "0", ftDate, "'1899-12-30'"},
        {fb, "0", ftTime, "'00:00:00'"},
        {ora, "today", ftDate, "TRUNC(CURRENT_DATE)"},
        {ms, "TODAY", ftDateTime, "CAST(GETDATE() AS DATE)"},
        {fb, "Today", ftDate, "CURRENT_DATE"},
        {db2, "TODAY", ftDate, "CURRENT DATE"},
        {ora, "NOW", ftDateTime, "CURRENT_DATE"},
        {ms, "now", ftDateTime, "GETDATE()"},
        {fb, "NOW", ftDateTime, "CURRENT_TIMESTAMP"},
        {fb, "NOW", ftTime, "CURRENT_TIME"},
        {db2, "NOW", ftDateTime, "CURRENT TIMESTAMP"},
        {ms, "next week", ftDate, "'next week'"},
        {fb, "CURRENT_DATE", ftDate, "CURRENT_DATE"},
        {ms, "T", ftBoolean, "1"},
        {ms, "F", ftBoolean, "0"},
        {fb, "1", ftBoolean, "1"},
        {ms, "12.5", ftFloat, "12.5"},
        {fb, "-3", ftInteger, "-3"},
        {ora, "NULL", ftInteger, "NULL"},
        {ms, "'x'", ftInteger, "'x'"},
    };
    // The expectation does not stop the loop, so one run lists each row that is wrong. The dialect
    // is cast to int to make it printable.
    for (const Case& c : cases)
        EXPECT_EQ(GetDefaultValueSQL(c.db, QLatin1String(c.value), c.type).toStdString(), c.sql)
            << c.value << " " << int(c.db) << " " << c.type;

    // The same boolean defaults now become characters: 1 gives 'T' and 0 gives 'F'. Other text is
    // quoted with its quote doubled. The switch is global and has to be put back; EXPECT_EQ does
    // not leave the function, so a mismatch still reaches the reset below.
    BooleanAsChar = true;
    EXPECT_EQ(GetDefaultValueSQL(ms, QStringLiteral("1"), ftBoolean), QStringLiteral("'T'"));
    EXPECT_EQ(GetDefaultValueSQL(ms, QStringLiteral("0"), ftBoolean), QStringLiteral("'F'"));
    EXPECT_EQ(GetDefaultValueSQL(ms, QStringLiteral("Y'"), ftBoolean), QStringLiteral("'Y'''"));
    BooleanAsChar = false;

    // What would change the statement is refused, naming the field and the value.
    struct Bad
    {
        // The "=" rows mark the limits of an expression. A comma is accepted inside brackets, as
        // in "=COALESCE(A, 0)" above, but not outside them. Brackets must be closed, and counting
        // them is not enough: "=A), EXTRA INT, (B" has one of each, yet closes before it opens. A
        // lone "=" is refused as well, and so is "1e", a number without its exponent.
        TDBType db;
        const char* value;
        int type;
    } bad[] = {{ms, "=1); DROP TABLE X; --", ftString}, {ora, "2024/01/31') FROM DUAL; --", ftDate},
               {fb, "SELECT 1", ftDate},          {fb, "1 OR 1=1", ftInteger},
               {ms, "T; DROP TABLE X", ftBoolean}, {db2, "=A'B", ftMemo},
               {ms, "=", ftString},               {ora, "1e", ftFloat},
               {fb, "=A), EXTRA INT, (B", ftString}, {fb, "=A, EXTRA INT", ftString},
               {ms, "=COALESCE(A", ftString}};
    for (const Bad& b : bad)
        ExpectRaises<EBvPersaError>([&] { GetDefaultValueSQL(b.db, QLatin1String(b.value), b.type, QStringLiteral("QTY")); },
                                    QStringLiteral("Il valore predefinito \"%1\" del campo QTY non è ammesso.")
                                        .arg(QLatin1String(b.value)));
}

TEST_F(ExtDictTableServices, FieldListWithTypesTakesExactNamesAndLeavesTheModelAlone)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("ITEMS")));
    // COD is the beginning of CODE, so a search by partial text would return both. Asking for
    // "code" below must give CODE alone.
    addField(table.get(), QStringLiteral("COD"))->SetFldLen(3);
    addField(table.get(), QStringLiteral("CODE"))->SetFldLen(10);
    addField(table.get(), QStringLiteral("CDCMPANY"))->SetFldLen(4);
    TBvDictField* qty = addField(table.get(), QStringLiteral("QTY"), QStringLiteral("Integer"));
    addField(table.get(), QStringLiteral("BODY"), QStringLiteral("Memo"));
    const QString fmt = QStringLiteral("@%s %s");

    // The format receives the field name first and the type second. The name is written as the
    // table has it, so "code" comes out as CODE.
    EXPECT_EQ(table->BuildFieldListAndTypes(QStringLiteral("code"), fmt, QStringLiteral(", "), TDBType::TDbMSSQL, false,
                                            true, false, false),
              QStringLiteral("@CODE VARCHAR(10)"));
    // Names may be separated by line breaks, semicolons or, as in the next call, commas. The last
    // argument set to true drops CDCMPANY from the result even though it was asked for.
    EXPECT_EQ(table->BuildFieldListAndTypes(QStringLiteral("CODE\r\nCDCMPANY;QTY"), fmt, QStringLiteral(", "),
                                            TDBType::TDbMSSQL, false, true, false, true),
              QStringLiteral("@CODE VARCHAR(10), @QTY INTEGER"));
    // With the sixth argument false the type is written without its length, VARCHAR instead of
    // VARCHAR(10).
    EXPECT_EQ(table->BuildFieldListAndTypes(QStringLiteral("CDCMPANY,CODE"), fmt, QStringLiteral(","),
                                            TDBType::TDbMSSQL, false, false, false, true),
              QStringLiteral("@CODE VARCHAR"));
    // With the fifth argument true a Memo is written as a VARCHAR(8000) instead of a memo type.
    EXPECT_EQ(table->BuildFieldListAndTypes(QStringLiteral("BODY"), fmt, QStringLiteral(","), TDBType::TDbMSSQL, true,
                                            true, false, false),
              QStringLiteral("@BODY VARCHAR(8000)"));

    // The Oracle column is derived for the text only; the stored one stays.
    qty->_OracleDefault->SetValue(true);
    // Writing the attribute directly turns the switch on without deriving the column, so the
    // Oracle type is still 0. This is the state the next call has to cope with.
    ASSERT_EQ(qty->FieldType(TDBType::TDbOracle), 0);
    EXPECT_EQ(table->BuildFieldListAndTypes(QStringLiteral("QTY"), fmt, QStringLiteral(","), TDBType::TDbOracle, false,
                                            true, false, false),
              QStringLiteral("@QTY NUMBER(9,0)"));
    // The text above needed a derived Oracle type, NUMBER(9,0), yet the field still reports 0:
    // building a list must not alter the definition it reads.
    EXPECT_EQ(qty->FieldType(TDBType::TDbOracle), 0);
    EXPECT_EQ(table->DictFieldCount(), 5);
    // The seventh argument asks for a reference to the column's type instead of the type itself.
    // That form names the table, so the field needs its table name first.
    qty->SetFldLgTab(QStringLiteral("ITEMS"));
    EXPECT_EQ(table->BuildFieldListAndTypes(QStringLiteral("QTY"), fmt, QStringLiteral(","), TDBType::TDbOracle, false,
                                            true, true, false),
              QStringLiteral("@QTY ITEMS.QTY%TYPE"));
}

TEST_F(ExtDictTableServices, KeyAsOneCharacterExpression)
{
    {
        TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("PERIODS")));
        addField(table.get(), QStringLiteral("CODE"))->SetFldLen(10);
        addField(table.get(), QStringLiteral("YEAR"), QStringLiteral("SmallInt"));
        addField(table.get(), QStringLiteral("START"), QStringLiteral("Date"));
        addField(table.get(), QStringLiteral("RATE"), QStringLiteral("Float"));
        // START and RATE are not part of this key, so they must not appear in the expression for
        // PERIODS.
        addIndex(table.get(), QStringLiteral("PK_PERIODS"), QStringLiteral("CODE;YEAR"), true);
        table->Store(TPersaConflictAction::caFail);
        TPersaObjectPtr<TBvDictTable> spans(newTable(QStringLiteral("SPANS")));
        // The elements of a braced list are evaluated from left to right, so the fields are added
        // in the order START, RATE, CODE.
        for (TBvDictField* f : {addField(spans.get(), QStringLiteral("START"), QStringLiteral("Date")),
                                addField(spans.get(), QStringLiteral("RATE"), QStringLiteral("Float")),
                                addField(spans.get(), QStringLiteral("CODE"))}) {
            f->SetFldLen(f->FieldType() == ftString ? 10 : 0);
            // The cases below ask for the key in Oracle, DB2 and Firebird as well, so the columns
            // for these three are derived as well as the general one.
            f->SetOracleDefault(true);
            f->SetDB2Default(true);
            f->SetFirebirdDefault(true);
        }
        // The blank before RATE is deliberate: field names in a key are trimmed, and the expected
        // text has none.
        addIndex(spans.get(), QStringLiteral("PK_SPANS"), QStringLiteral("START; RATE;CODE"), true);
        spans->Store(TPersaConflictAction::caFail);
        // A table with a field but no index. It has no primary key, and the expected result is an
        // empty string.
        TPersaObjectPtr<TBvDictTable> plain(newTable(QStringLiteral("PLAIN")));
        addField(plain.get(), QStringLiteral("A"));
        plain->Store(TPersaConflictAction::caFail);
    }
    // Each part is cast to a fixed width, so that keys of different types can be joined: the
    // string keeps its own length of 10 and the SmallInt gets 10 too. The prefix "t." comes out in
    // upper case.
    EXPECT_EQ(TBvDictTable::GetCampiChiaveAsString(TDBType::TDbMSSQL, QStringLiteral("periods"), QStringLiteral("t."),
                                                   QStringLiteral("||"), connector.get()),
              QStringLiteral("CAST(T.CODE AS CHAR(10))||CAST(T.YEAR AS CHAR(10))"));
    EXPECT_EQ(TBvDictTable::GetCampiChiaveAsString(TDBType::TDbMSSQL, QStringLiteral("PLAIN"), QString(),
                                                   QStringLiteral("+"), connector.get()),
              QString());
    // An unknown table gives an empty string as well, so the result alone does not tell it from a
    // table without a key.
    EXPECT_EQ(TBvDictTable::GetCampiChiaveAsString(TDBType::TDbMSSQL, QStringLiteral("NONE"), QString(),
                                                   QStringLiteral("+"), connector.get()),
              QString());

    // The date piece in each dialect's own syntax.
    struct Case
    {
        TDBType db;
        const char* date;
    } cases[] = {{TDBType::TDbMSSQL, "CONVERT(CHAR(10),START,102)"},
                 {TDBType::TDbINTERBASE, "CAST(CAST(START AS DATE) AS CHAR(10))"},
                 {TDBType::TDbDB2, "CHAR(DATE(START),ISO)"},
                 {TDBType::TDbOracle, "TO_CHAR(START,'YYYY.MM.DD')"}};
    // Only the date part varies by dialect. RATE as CHAR(20) and CODE as CHAR(10) follow
    // unchanged, and the separator is passed on as given.
    for (const Case& c : cases)
        EXPECT_EQ(TBvDictTable::GetCampiChiaveAsString(c.db, QStringLiteral("SPANS"), QString(), QStringLiteral("||"),
                                                       connector.get())
                      .toStdString(),
                  std::string(c.date) + "||CAST(RATE AS CHAR(20))||CAST(CODE AS CHAR(10))")
            << int(c.db);
}

TEST_F(ExtDictTableServices, DataSetDefinitionsForADialect)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("ORDERS")));
    // The lower-case name is deliberate; the definitions below are expected in upper case.
    TBvDictField* id = addField(table.get(), QStringLiteral("id"), QStringLiteral("AutoInc"));
    TBvDictField* code = addField(table.get(), QStringLiteral("CODE"));
    code->SetFldLen(12);
    code->SetFldRqd(true);
    code->SetFldDflVal(QStringLiteral("NEW"));
    TBvDictField* total = addField(table.get(), QStringLiteral("TOTAL"), QStringLiteral("BCD"));
    total->SetFldPrcsn(15);
    total->SetFldDec(2);
    total->SetFldRdOnly(true);
    TBvDictField* day = addField(table.get(), QStringLiteral("DAY"), QStringLiteral("Date"));
    day->SetFldDflVal(QStringLiteral("TODAY"));
    TBvDictField* calc = addField(table.get(), QStringLiteral("SHOWN"));
    // The definition is asked for in the Firebird dialect, so these fields need their Firebird
    // columns derived.
    for (TBvDictField* f : {id, code, total, day}) {
        f->SetFldKind(kind(QStringLiteral("Data")).get());
        f->SetFirebirdDefault(true);
    }
    // A calculated field has no column in the database, so SHOWN must be missing from the
    // definitions.
    calc->SetFldKind(kind(QStringLiteral("Calculated")).get());
    addIndex(table.get(), QStringLiteral("pk_orders"), QStringLiteral("ID"), true);
    // The settings of this index end up in three places: unique and descending as options, the
    // compression as the grouping level, and clustered as an entry in the separate list.
    TBvDictIndex* byCode = addIndex(table.get(), QStringLiteral("IX_ORDERS_CODE"), QStringLiteral("CODE;DAY"), false);
    byCode->SetKeyUnique(true);
    byCode->SetKeyDscndg(true);
    byCode->SetisClustered(true);
    byCode->SetCompress(2);

    TClientDataSet cds;
    // This old definition has to disappear, which shows that the dataset's field list is rebuilt
    // and not extended.
    cds.FieldDefs().Add(QStringLiteral("OLD"), TFieldType::ftString, 5);
    TStringList defaults;
    TStringList autoInc;
    std::vector<TIndexDef*> clustered;
    // The suffix "_T" is added to the index names. The last argument asks for an extra ROWGUID
    // column, which also joins the primary key.
    table->GeTBvDictTableDefinition(TDBType::TDbINTERBASE, &cds, &defaults, &autoInc, clustered, QStringLiteral("_T"),
                                    true);
    const TFieldDefs& fields = cds.FieldDefs();
    // Four stored fields and ROWGUID make five; the calculated SHOWN is not counted.
    ASSERT_EQ(fields.Count(), 5);
    const char* names[] = {"ID", "CODE", "TOTAL", "DAY", "ROWGUID"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fields.Items(i)->Name().toStdString(), names[i]);
    EXPECT_EQ(fields.Items(1)->Size(), 12);
    EXPECT_TRUE(fields.Items(1)->Required());
    // As in the column lists, the size of a BCD field holds its decimals, here 2 of 15 digits.
    EXPECT_EQ(fields.Items(2)->Size(), 2);
    EXPECT_EQ(fields.Items(2)->Precision(), 15);
    EXPECT_TRUE(fields.Items(2)->Attributes().Contains(TFieldAttribute::faReadonly));
    EXPECT_EQ(fields.Items(4)->Size(), 38);
    EXPECT_TRUE(fields.Items(4)->Required());
    // There is one line per field, blank where no default is set, so the line number matches the
    // field index: blank for ID, 'NEW' for CODE, blank for TOTAL, CURRENT_DATE for DAY, blank for
    // ROWGUID.
    EXPECT_EQ(defaults.Text(), QStringLiteral("\r\n'NEW'\r\n\r\nCURRENT_DATE\r\n\r\n"));
    EXPECT_EQ(autoInc.Text(), QStringLiteral("ID\r\n"));
    const TIndexDefs& indexes = cds.IndexDefs();
    ASSERT_EQ(indexes.Count(), 2);
    EXPECT_EQ(indexes.Items(0)->Name(), QStringLiteral("PK_ORDERS_T"));
    // ROWGUID is appended to the primary key only. The second index keeps CODE;DAY.
    EXPECT_EQ(indexes.Items(0)->Fields(), QStringLiteral("ID;ROWGUID"));
    EXPECT_TRUE(indexes.Items(0)->Options().Contains(TIndexOption::ixPrimary));
    EXPECT_EQ(indexes.Items(1)->Fields(), QStringLiteral("CODE;DAY"));
    // The set is compared as a whole, so clustering must not show up as an option. It is reported
    // through the clustered list instead.
    EXPECT_EQ(indexes.Items(1)->Options(),
              TIndexOptions({TIndexOption::ixUnique, TIndexOption::ixDescending}));
    EXPECT_EQ(indexes.Items(1)->GroupingLevel(), 2);
    ASSERT_EQ(clustered.size(), 1u);
    // The list holds the address of the dataset's own index definition, so the entry is valid no
    // longer than that definition.
    EXPECT_EQ(clustered[0], indexes.Items(1));

    // A default that would change the statement leaves everything as it was.
    day->SetFldDflVal(QStringLiteral("TODAY; DELETE FROM ORDERS"));
    // The same objects, already filled, are passed again. The counts below stay at 5, 2 and 5, so
    // the bad default has to be found before anything is cleared.
    EXPECT_THROW(table->GeTBvDictTableDefinition(TDBType::TDbINTERBASE, &cds, &defaults, &autoInc, clustered,
                                                 QString(), false),
                 EBvPersaError);
    EXPECT_EQ(cds.FieldDefs().Count(), 5);
    EXPECT_EQ(cds.IndexDefs().Count(), 2);
    EXPECT_EQ(defaults.Count(), 5);
}

TEST_F(ExtDictTableServices, NamesThatCannotGoIntoSQLAreRefused)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("SAFE")));
    TBvDictField* good = addField(table.get(), QStringLiteral("GOOD"));
    good->SetFldKind(kind(QStringLiteral("Data")).get());
    TBvDictField* bad = addField(table.get(), QStringLiteral("BAD"));
    bad->SetFldKind(kind(QStringLiteral("Data")).get());
    // As a hand-edited file may hold it: the loader checks nothing.
    bad->_FldLgName->SetValue(QStringLiteral("X INT) DROP TABLE SAFE --"));
    // The message quotes the name exactly as stored and adds the table it belongs to.
    const QString message =
        QStringLiteral("Il nome \"X INT) DROP TABLE SAFE --\" della tabella SAFE non è un nome valido per l'SQL.");
    ExpectRaises<EBvPersaError>(
        [&] {
            // The odd name has no separator in it, so it stays one entry of the list and matches
            // the field as a whole. It is refused although the field exists.
            table->BuildFieldListAndTypes(QStringLiteral("GOOD;X INT) DROP TABLE SAFE --"), QStringLiteral("%s %s"),
                                          QStringLiteral(","), TDBType::TDbMSSQL, false, true, false, false);
        },
        message);
    TClientDataSet cds;
    TStringList defaults;
    TStringList autoInc;
    // GOOD comes before the bad field, yet nothing may be added for it either: the counts below
    // are 0, so the names are checked before the first definition is written.
    ExpectRaises<EBvPersaError>([&] { table->GetFields(TDBType::TDbMSSQL, cds.FieldDefs(), &defaults, &autoInc, false); },
                                message);
    EXPECT_EQ(cds.FieldDefs().Count(), 0);
    EXPECT_EQ(defaults.Count(), 0);

    // Gives the field a valid name again, so that the index is the only thing left to refuse.
    bad->_FldLgName->SetValue(QStringLiteral("BAD"));
    addIndex(table.get(), QStringLiteral("PK_SAFE"), QStringLiteral("GOOD"), true)
        ->_KeyFlds->SetValue(QStringLiteral("GOOD;1=1"));
    std::vector<TIndexDef*> clustered;
    // Just the offending part of "GOOD;1=1" is named. The valid first part is not enough to get a
    // half-built index added.
    ExpectRaises<EBvPersaError>(
        [&] { table->GetIndexes(cds.FieldDefs(), cds.IndexDefs(), clustered, QString(), false); },
        QStringLiteral("Il nome \"1=1\" della tabella SAFE non è un nome valido per l'SQL."));
    EXPECT_EQ(cds.IndexDefs().Count(), 0);
}

// Sets up a base table, CLIENTS, with two possible mirrors. The mirrors are stored beforehand,
// while CLIENTS is built by each test and stored as the step under test, because storing it
// triggers the comparison.
class ExtDictMirroredTables : public ExtDictTableServices
{
protected:
    void SetUp() override
    {
        ExtDictTableServices::SetUp();
        // Both mirrors begin with the fields of CLIENTS and add their own behind them. The
        // temporary table may have such extra fields; for the freeze table FROZEN already counts
        // as a difference.
        storeTable(QStringLiteral("TMP_CLIENTS"), {{"CODE", 8}, {"NAME", 40}, {"SESSION", 10}, {"STEP", 4}});
        storeTable(QStringLiteral("FRZ_CLIENTS"), {{"CODE", 8}, {"NAME", 40}, {"FROZEN", 1}});
        // Stands in for the user: it records the question and returns the prepared answer. The
        // lambda reads the member when it is called, so a test can still change the answer after
        // set-up.
        SetExtDictQuestionHook([this](const QString& message) {
            questions.append(message);
            return answer;
        });
    }
    // The returned table is in memory only. The temporary mirror is always linked, the freeze
    // mirror on request, so a test decides how many comparisons a store makes.
    TPersaObjectPtr<TBvDictTable> clients(bool freeze)
    {
        TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("CLIENTS")));
        oracleString(addField(table.get(), QStringLiteral("CODE")), 8);
        oracleString(addField(table.get(), QStringLiteral("NAME")), 40);
        table->SetTemporaryTableName(QStringLiteral("TMP_CLIENTS"));
        if (freeze)
            table->SetFreezeTableName(QStringLiteral("FRZ_CLIENTS"));
        return table;
    }
    QStringList questions;
    // No is the default, so a test has to ask for the update of a mirror explicitly.
    bool answer = false;
};

TEST_F(ExtDictMirroredTables, MirrorsInLineAskNothing)
{
    TPersaObjectPtr<TBvDictTable> table(clients(false));
    QString errors;
    // TMP_CLIENTS has SESSION and STEP beyond the base fields and still passes. The two checks
    // after it pass because no such mirror has been named for this table.
    EXPECT_TRUE(table->CheckTabellaTemporaneaCongruente(errors));
    EXPECT_TRUE(table->CheckTabellaFreezeCongruente(errors));
    EXPECT_TRUE(table->CheckTabellaFeCongruente(errors));
    EXPECT_TRUE(errors.isEmpty());
    table->Store(TPersaConflictAction::caFail);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ExtDictMirroredTables, AnsweredNoTheStoreGoesOnAndTheMirrorStays)
{
    // The temporary mirror is in line, so the single question expected comes from the freeze
    // table, which has three fields against two.
    TPersaObjectPtr<TBvDictTable> table(clients(true));
    const QString before = QString::fromUtf8(bytesOf(root + QStringLiteral("TABLES/TDictTable.FRZ_CLIENTS.1.xml")));
    table->Store(TPersaConflictAction::caFail);
    ASSERT_EQ(questions.size(), 1);
    // The question is put together from the heading with the table names, the differences, a blank
    // line and the offer to update the structure.
    EXPECT_EQ(questions[0], Format(ERR_TABELLA_FREEZE_DISALLINEATO(), {QStringLiteral("CLIENTS"),
                                                                        QStringLiteral("FRZ_CLIENTS"),
                                                                        QStringLiteral("CLIENTS")}) +
                                QStringLiteral("\r\n") + ERR_STORICO_TOT_CAMPI() + QStringLiteral("\r\n\r\n") +
                                STR_AUTO_UPDATE_STRCUTURE());
    // Answering no refuses the update of the mirror, not the store itself: the base table's file
    // is there and the mirror's file has not changed.
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("TABLES/TDictTable.CLIENTS.1.xml")));
    EXPECT_EQ(QString::fromUtf8(bytesOf(root + QStringLiteral("TABLES/TDictTable.FRZ_CLIENTS.1.xml"))), before);
}

TEST_F(ExtDictMirroredTables, AnsweredYesTheMirrorTakesTheFieldsAndKeepsItsOwnTrailingOnes)
{
    TPersaObjectPtr<TBvDictTable> table(clients(false));
    // Fields are counted from zero, so this is NAME, now 60 long against 40 in the mirror. Its
    // Oracle column is already switched on, so the new length shows up in the comparison.
    table->GeTBvDictFields(1)->SetFldLen(60);
    oracleString(addField(table.get(), QStringLiteral("MAIL")), 80);
    answer = true;
    table->Store(TPersaConflictAction::caFail);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Lunghezza campo diversa tra NAME e NAME"))) << questions[0].toStdString();
    // The table is released and the store reopened, so the checks below see what was written and
    // not the objects used for the update.
    table.reset();
    reopenStore();
    // SESSION stood where MAIL now goes; STEP, past the base table's fields, stays.
    EXPECT_EQ(fieldNamesOf(QStringLiteral("TMP_CLIENTS")), QStringLiteral("CODE\r\nNAME\r\nMAIL\r\nSTEP"));
    TPersaObjectPtr<TBvDictTable> mirror(TBvDictTable::GetTableByName(QStringLiteral("TMP_CLIENTS"), connector.get()));
    EXPECT_EQ(mirror->GetFieldByName(QStringLiteral("NAME"))->FldLen(), 60);
    EXPECT_EQ(mirror->GetFieldByName(QStringLiteral("STEP"))->FldLen(), 4);
    // The kept field has to be numbered after the new one, or the mirror's field order would no
    // longer begin with that of the base table.
    EXPECT_GT(mirror->GetFieldByName(QStringLiteral("STEP"))->FldNumFld(),
              mirror->GetFieldByName(QStringLiteral("MAIL"))->FldNumFld());
    QString errors;
    TPersaObjectPtr<TBvDictTable> base(TBvDictTable::GetTableByName(QStringLiteral("CLIENTS"), connector.get()));
    // Closes the circle: after the update the check that led to the question finds nothing to
    // report.
    EXPECT_TRUE(base->CheckTabellaTemporaneaCongruente(errors)) << errors.toStdString();
}

TEST_F(ExtDictMirroredTables, TheSecondQuestionHoldsTheDifferencesOfBoth)
{
    TPersaObjectPtr<TBvDictTable> table(clients(true));
    // CODE becomes 9 long while both mirrors have 8, so each of them is out of line and asks its
    // own question, the temporary table first.
    table->GeTBvDictFields(0)->SetFldLen(9);
    table->Store(TPersaConflictAction::caFail);
    ASSERT_EQ(questions.size(), 2);
    const QString lengthLine = QStringLiteral("Lunghezza campo diversa tra CODE e CODE\r\n");
    EXPECT_EQ(questions[0].count(lengthLine), 1);
    EXPECT_TRUE(questions[1].startsWith(ERR_TABELLA_FREEZE_DISALLINEATO().left(20)));
    // The line must appear exactly once, so the text of the second question may not repeat it,
    // even though both mirrors differ in the same field.
    EXPECT_EQ(questions[1].count(lengthLine), 1);
    EXPECT_TRUE(questions[1].contains(ERR_STORICO_TOT_CAMPI())) << questions[1].toStdString();
}

TEST_F(ExtDictMirroredTables, RaisingOnMismatchStoresNothing)
{
    // With this switch a mismatch raises instead of asking. Both mirrors differ here, and the
    // message expected below opens with the temporary table's heading.
    RaiseOnStructureMismatch = true;
    TPersaObjectPtr<TBvDictTable> table(clients(true));
    // A "%" in a field name reaches the text as it is.
    TBvDictField* odd = addField(table.get(), QStringLiteral("ODD"));
    // The name is written straight into the attribute. As third field it is compared with SESSION,
    // and its "%s" and "%d" must not be taken as places to fill when the message is formatted.
    odd->_FldLgName->SetValue(QStringLiteral("P%sQ%d"));
    try {
        // The mismatch has to arrive as an exception that is not an EBvPersaError, so callers can
        // tell it from an ordinary storage error. The first handler exists to fail the test if it
        // is one.
        table->Store(TPersaConflictAction::caFail);
        ADD_FAILURE() << "nothing raised";
    } catch (const EBvPersaError&) {
        ADD_FAILURE() << "the mismatch is a plain error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(Format(ERR_TABELLA_TEMPORANEA_DISALLINEATO(),
                                                  {QStringLiteral("CLIENTS"), QStringLiteral("TMP_CLIENTS"),
                                                   QStringLiteral("CLIENTS")})))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Nome di campi diversi: P%sQ%d e SESSION")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(questions.isEmpty());
    // The base table has no file, so the mirrors are compared before the table is written.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("TABLES/TDictTable.CLIENTS.1.xml")));
}

} // namespace
