/*
 * Drives the import of database table definitions into the dictionary and checks what ends up in
 * it. A test fills the shared field and index definitions, hands them to AddNewTableDefinition of
 * the data model, then retrieves the resulting table by its upper-case class name and compares
 * fields, indexes, log lines or stored files. The fixture opens the sample dictionary for each
 * test and carries the running table number from one import to the next. Definitions must be in
 * place before the import call, and index definitions stay until the test ends, since only the
 * fields are cleared between imports.
 */
#include "WorkspaceTestSupport.h"

#include "BvDictField.h"
#include "BvDictTable.h"
#include "BvPersaObject.h"
#include "DictModel.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "IndexDefs.h"

namespace {

// One database column in the short form that define() takes. It has no precision and no default
// value; tests that need those fill the field definitions or the defaults list themselves.
struct Column
{
    const char* name;
    TFieldType type;
    int size;
    bool required;
};

class DTavorinImportTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        openSample();
        // Read only once the sample is open, so that the number continues from the tables already
        // in it. The tests compare against this start value instead of a fixed number.
        last = dm->LastTableNumber();
    }
    void TearDown() override
    {
        // The teardown runs in the reverse order of SetUp(): what this class added goes first and
        // the base class comes last. Most tests never fill the connector, and resetting an empty
        // pointer does nothing.
        external.reset();
        ClearRetrievedObjects();
        WorkspaceTest::TearDown();
    }

    // Replaces the whole column list, so a second call in a test describes a new state of the
    // table and adds nothing to the old one. The index definitions are left alone: a key added
    // before the first import is also passed to the next.
    void define(std::initializer_list<Column> columns)
    {
        fieldDefs.Clear();
        for (const Column& c : columns) {
            TFieldDef* def = fieldDefs.AddFieldDef();
            def->SetName(QString::fromLatin1(c.name));
            def->SetDataType(c.type);
            def->SetSize(c.size);
            def->SetRequired(c.required);
        }
    }
    // Imports the current definitions with the module and parent class that these tests share. The
    // call updates last: it goes up by one when a table is added and stays as it is when an
    // existing one is skipped or replaced. Column defaults can't be passed here, so tests about
    // them call AddNewTableDefinition directly.
    void import(const QString& className, const QString& tableName, bool replace = false,
                TPersaConnector* externalConnector = nullptr)
    {
        dm->AddNewTableDefinition(className, tableName, QStringLiteral("MPRODUCTS"), &fieldDefs, &indexDefs, last,
                                  replace, QStringLiteral("TPzPersaObject"), externalConnector);
    }
    // The id is the class name in upper case, so TArticle is found as TARTICLE. The pointer is
    // empty when there is no such table, which some tests use to prove that nothing was created.
    TPersaObjectPtr<TDictTable> table(const QString& id)
    {
        return TPersaObjectPtr<TDictTable>(TDictTable::Retrieve(id, false, true, dm->icDictXML));
    }
    // Puts all fields in one line, in dictionary order, so that a single comparison covers order,
    // names, types, lengths and roles. A string column CODE of length 10 that serves as the
    // description reads "CODE/CODE:1:10 dx": physical name, logical name, type number, length,
    // then the markers.
    static QString describe(TDictTable* table)
    {
        QStringList parts;
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            TDictField* f = table->GetDictFields(i);
            parts << QStringLiteral("%1/%2:%3:%4%5%6")
                         .arg(f->FldPhName(), f->FldLgName())
                         .arg(f->FieldType())
                         .arg(f->FldLen())
                         .arg(f->IsPrimaryKey() ? QStringLiteral(" pk") : QString(),
                              f->IsDescription() ? QStringLiteral(" dx") : QString());
        }
        return parts.join(u',');
    }

    TFieldDefs fieldDefs{nullptr};
    TIndexDefs indexDefs{nullptr};
    int last = 0;
    // Held by the fixture and not by the test body, so it outlives the local object pointers
    // created through it and is released in TearDown().
    std::unique_ptr<TPersaXMLConnector> external;
};

TEST_F(DTavorinImportTest, ANewTableTakesTheColumnsTheKeyAndADescriptiveField)
{
    // Eight columns go in and seven fields come out. Class and UpdateCount get no field of their
    // own, ID merges with the inherited Id, and DX comes from the parent class without having a
    // column.
    define({{"ID", TFieldType::ftString, 32, true},
            {"Class", TFieldType::ftString, 50, false},
            {"CODE", TFieldType::ftString, 10, true},
            {"AMOUNT", TFieldType::ftFMTBcd, 2, false},
            {"QTY", TFieldType::ftInteger, 0, false},
            {"CREATED", TFieldType::ftTimeStamp, 0, false},
            {"NOTES", TFieldType::ftMemo, 0, false},
            {"UpdateCount", TFieldType::ftInteger, 0, false}});
    // The primary index is what turns ID into the key field; being required is not enough, as the
    // tests without an index show.
    indexDefs.Add(QStringLiteral("PK_ARTICLE"), QStringLiteral("ID"), {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    const int before = last;
    SpacedFieldDescription = false;
    import(QStringLiteral("TArticle"), QStringLiteral("ARTICLE"));
    EXPECT_EQ(last, before + 1);
    EXPECT_TRUE(dm->LogMessages()->Text().isEmpty()) << dm->LogMessages()->Text().toStdString();
    auto article = table(QStringLiteral("TARTICLE"));
    ASSERT_TRUE(article);
    EXPECT_EQ(article->TabPhName(), QStringLiteral("ARTICLE"));
    EXPECT_EQ(article->ModuleName(), QStringLiteral("MPRODUCTS"));
    // The new table takes the raised number as its help id, so last and the stored table must
    // agree.
    EXPECT_EQ(article->Id_help(), before + 1);
    // CODE carries the descriptive mark because it is the first string column outside the key. The
    // size 2 of AMOUNT does not appear as a length: it becomes the number of decimals, checked
    // separately below, and the length stays 0. QTY has size 0 in the column but gets length 10.
    EXPECT_EQ(describe(article.get()), QStringLiteral("ID/Id:1:32 pk,DX/Description:1:200,CODE/CODE:1:10 dx,"
                                                      "AMOUNT/AMOUNT:7:0,QTY/QTY:3:10,CREATED/CREATED:11:0,NOTES/NOTES:16:0"));
    TDictField* notes = article->GetFieldByPhName(QStringLiteral("NOTES"));
    EXPECT_EQ(notes->FldDispWidth(), 1000);
    // The model names the texts after the field as soon as it is named.
    EXPECT_EQ(notes->Description(), QStringLiteral("NOTES"));
    EXPECT_EQ(notes->FldColTit(), QStringLiteral("NOTES"));
    TDictField* code = article->GetFieldByPhName(QStringLiteral("CODE"));
    EXPECT_TRUE(code->FldRqd());
    EXPECT_EQ(code->FieldKind(), 0);
    EXPECT_EQ(article->GetFieldByPhName(QStringLiteral("AMOUNT"))->FldDec(), 2);
    EXPECT_TRUE(locateTable(QStringLiteral("TArticle")));

    // The same table again, without replacing: nothing at all changes.
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TARTICLE.1.xml");
    // Comparing bytes also catches a file that was written again with the same meaning but another
    // layout.
    const QByteArray stored = FileBytes(file);
    // The name differs in case and the class is a different one, yet this is still the existing
    // ARTICLE: tables are matched by their physical name without regard to case. The single short
    // column would show up at once if the definition were taken over.
    define({{"article", TFieldType::ftString, 5, false}});
    import(QStringLiteral("TOther"), QStringLiteral("article"));
    EXPECT_EQ(last, before + 1);
    EXPECT_EQ(FileBytes(file), stored);
    // The skipped import must not leave a second table behind under the new class name either.
    EXPECT_FALSE(table(QStringLiteral("TOTHER")));
}

// A column whose name gains the suffix _Lire is taken as the existing field under a new name, so
// what the dictionary knows about that field survives the replacement.
TEST_F(DTavorinImportTest, AReplacedTableTakesAColumnInLireIntoItsField)
{
    define({{"ID", TFieldType::ftString, 32, true}, {"AMOUNT", TFieldType::ftFloat, 2, false}});
    import(QStringLiteral("TPrice"), QStringLiteral("PRICE"));
    const int afterFirst = last;
    // The size drops from 2 to 0 on purpose. The 2 decimals expected below can then only come from
    // the field that the first import made, not from this column.
    define({{"ID", TFieldType::ftString, 32, true}, {"AMOUNT_Lire", TFieldType::ftFloat, 0, false}});
    import(QStringLiteral("TPrice"), QStringLiteral("price"), true);
    // Replacing keeps the table's place in the numbering, and the lower-case name still finds
    // PRICE.
    EXPECT_EQ(last, afterFirst);
    auto price = table(QStringLiteral("TPRICE"));
    ASSERT_TRUE(price);
    // The parent's fields come along (Id and the description DX).
    EXPECT_EQ(price->DictFieldCount(), 3);
    TDictField* amount = price->GetFieldByPhName(QStringLiteral("AMOUNT_LIRE"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->FldPhName(), QStringLiteral("AMOUNT_LIRE"));
    // The physical name is put in upper case, while the logical name keeps the spelling of the
    // column.
    EXPECT_EQ(amount->FldLgName(), QStringLiteral("AMOUNT_Lire"));
    EXPECT_EQ(amount->FldDec(), 2);
    // Without a key the first string became the descriptive field, and stays so.
    EXPECT_TRUE(price->GetFieldByPhName(QStringLiteral("ID"))->IsDescription());
    EXPECT_FALSE(amount->IsDescription());
}

// Replacing the current table: the detail data sets held it while the
// tables' list was read again, and the list then held a freed table.
TEST_F(DTavorinImportTest, ReplacingTheCurrentTableLeavesTheListSound)
{
    define({{"ID", TFieldType::ftInteger, 0, true}});
    import(QStringLiteral("TWidget"), QStringLiteral("WIDGET"), true);
    // Makes the table the current one, which is the state the second import has to cope with.
    // Without this step the detail data sets would not be holding the table being replaced.
    ASSERT_TRUE(locateTable(QStringLiteral("TWidget")));
    define({{"ID", TFieldType::ftInteger, 0, true}, {"NAME", TFieldType::ftString, 40, false}});
    import(QStringLiteral("TWidget"), QStringLiteral("WIDGET"), true);
    ASSERT_TRUE(locateTable(QStringLiteral("TWidget")));
    // The fields shown belong to the current table, so finding NAME proves that the details follow
    // the new definition and not the one replaced.
    EXPECT_NE(dm->tbFields->Locate(QStringLiteral("FldPhName"), Variant(QStringLiteral("NAME")), {}), false);
    // Moving on to a table of the sample makes the list search its entries once more after the
    // replacement.
    EXPECT_TRUE(locateTable(QStringLiteral("TCountry")));
}

TEST_F(DTavorinImportTest, OnlyAKeyStringGivesNoDescriptiveField)
{
    // CODE is the only string column and it is the key, so no column is left to describe the
    // record. In the price test the same kind of column was outside the key and did become
    // descriptive.
    define({{"CODE", TFieldType::ftString, 8, true}, {"RATE", TFieldType::ftFloat, 0, false}});
    indexDefs.Add(QStringLiteral("pk_rate"), QStringLiteral("CODE"), {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    import(QStringLiteral("TRate"), QStringLiteral("RATE"));
    auto rate = table(QStringLiteral("TRATE"));
    ASSERT_TRUE(rate);
    // There is no ID column here, so the inherited Id stays a plain field of length 32 and the key
    // mark goes to CODE. The inherited DX is a string too, but it does not get the mark.
    EXPECT_EQ(describe(rate.get()), QStringLiteral("ID/Id:1:32,DX/Description:1:200,CODE/CODE:1:8 pk,RATE/RATE:6:0"));
}

TEST_F(DTavorinImportTest, ARefusedColumnTypeIsALogLineNamingTheTable)
{
    define({{"ID", TFieldType::ftString, 32, true}, {"TOKEN", TFieldType::ftGuid, 38, false}});
    import(QStringLiteral("TToken"), QStringLiteral("TOKENS"));
    // A column type that the dictionary can't take is reported in the log and does not raise an
    // error, so an import of many tables can go on. The assertion stops the test here because the
    // next lines read entry 0.
    ASSERT_EQ(dm->LogMessages()->Count(), 1);
    EXPECT_TRUE(dm->LogMessages()->Strings(0).contains(QStringLiteral("\"TOKENS\""))) << dm->LogMessages()->Strings(0).toStdString();
    EXPECT_TRUE(dm->LogMessages()->Strings(0).contains(QStringLiteral("ftGuid")));
    // One refused column holds back the whole table: the valid ID column is not stored alone.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("XMLClasses/TDictTable.TTOKEN.1.xml")));
    // The next table is imported as usual.
    define({{"ID", TFieldType::ftString, 32, true}});
    import(QStringLiteral("TNext"), QStringLiteral("NEXTONE"));
    EXPECT_TRUE(table(QStringLiteral("TNEXT")));
    // Messages add up over several imports until they are cleared. A count still at 1 shows that
    // the good import logged nothing and did not wipe the earlier line.
    EXPECT_EQ(dm->LogMessages()->Count(), 1);
    dm->ClearLogMessages();
    EXPECT_EQ(dm->LogMessages()->Count(), 0);
}

TEST_F(DTavorinImportTest, IndexDefinitionsAreCheckedAgainstTheFieldSizes)
{
    define({{"ID", TFieldType::ftString, 32, true}, {"CODE", TFieldType::ftString, 10, false}});
    import(QStringLiteral("TPart"), QStringLiteral("PART"));
    ASSERT_TRUE(locateTable(QStringLiteral("TPart")));
    // Later checks are relative to this count, so they hold whatever the import itself put there.
    const int indexes = dm->CurrentTable()->DictIndexeCount();
    // Kept apart from the fixture's index definitions because these are added one at a time to a
    // table that already exists.
    TIndexDefs defs(nullptr);
    const QString longName = QString(31, u'X');
    // 31 characters is one more than the limit of 30 for an index name. The next definition does
    // the same for the field list, with 201 characters against 200, and the third is refused for
    // being primary.
    defs.Add(longName, QStringLiteral("CODE"), {});
    defs.Add(QStringLiteral("IX_WIDE"), QString(201, u'C'), {});
    defs.Add(QStringLiteral("PK_PART"), QStringLiteral("ID"), {TIndexOption::ixPrimary});
    defs.Add(QStringLiteral("ix_code"), QStringLiteral("code"), {TIndexOption::ixUnique, TIndexOption::ixDescending});
    ExpectRaisesWith<EDictionaryError>([&] { dm->AddIndexDefinition(QStringLiteral("PART"), defs.Items(0)); },
                                       {longName, QStringLiteral("PART"), QStringLiteral("30")});
    ExpectRaisesWith<EDictionaryError>([&] { dm->AddIndexDefinition(QStringLiteral("PART"), defs.Items(1)); },
                                       {QStringLiteral("IX_WIDE"), QStringLiteral("PART"), QStringLiteral("200")});
    ExpectRaisesWith<EDictionaryError>([&] { dm->AddIndexDefinition(QStringLiteral("PART"), defs.Items(2)); },
                                       {QStringLiteral("PK_PART"), QStringLiteral("PART")});
    // A refused index must not leave the data set in the middle of an insert, or the next addition
    // would start from a half-filled record. The count below shows that none of the three got in.
    EXPECT_EQ(dm->tbIndex->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dm->CurrentTable()->DictIndexeCount(), indexes);
    dm->AddIndexDefinition(QStringLiteral("PART"), defs.Items(3));
    auto part = table(QStringLiteral("TPART"));
    ASSERT_EQ(part->DictIndexeCount(), indexes + 1);
    // New indexes go to the end, so the old count is the position of the added one.
    TDictIndex* index = part->GetDictIndexes(indexes);
    // Both the index name and its field list were given in lower case and are stored in upper
    // case.
    EXPECT_EQ(index->KeyLgName(), QStringLiteral("IX_CODE"));
    EXPECT_EQ(index->KeyFlds(), QStringLiteral("CODE"));
    EXPECT_TRUE(index->KeyUnique());
    EXPECT_TRUE(index->KeyDscndg());
    EXPECT_FALSE(index->KeyPrimary());
    // Not case-insensitive in the database: case sensitive in the dictionary.
    EXPECT_TRUE(index->KeyCaseSen());
}

TEST_F(DTavorinImportTest, AnExternalDictionaryGivesDescriptionsSizesAndTypes)
{
    // The second dictionary gets its own folder, so its files don't mix with those of the sample
    // under test.
    const QString extRoot = temp.path() + QStringLiteral("/ExtDict/");
    QDir().mkpath(extRoot);
    external = std::make_unique<TPersaXMLConnector>();
    auto* accessor = new TPzXMLFilesAccessor(external.get());
    accessor->SetClassNamePrefix(QStringLiteral("TDict"));
    accessor->SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
    accessor->SetRootFolder(extRoot);
    external->SetAccessor(accessor);
    external->SetConnected(true);
    // Creates and stores one field type. The caller has to keep the returned pointer, because the
    // fields below are given only the raw pointer to it.
    auto makeType = [&](const char* name) {
        TPersaObjectPtr<TBvDictFieldType> type(TPersaObject::Create<TBvDictFieldType>(external.get()));
        type->SetId(QString::fromLatin1(name));
        type->Store();
        return type;
    };
    auto stringType = makeType("String");
    auto smallType = makeType("SmallInt");
    auto bcdType = makeType("BCD");
    {
        // The inner block ends the life of this table pointer before the import starts; the import
        // is handed only the connector.
        TPersaObjectPtr<TBvDictTable> article(TPersaObject::Create<TBvDictTable>(external.get()));
        article->SetTabLgName(QStringLiteral("ARTICLE"));
        article->SetTabDesc(QStringLiteral("Article"));
        article->SetTabDescITA(QStringLiteral("Articolo"));
        auto add = [&](const char* name, TBvDictFieldType* type, const char* desc, const char* ita, int len, int dec) {
            TPersaObjectPtr<TBvDictField> field(TPersaObject::Create<TBvDictField>(external.get()));
            // The raw pointer is taken before release() empties the smart pointer. From then on
            // the table holds the field, and f is only used to fill it in.
            TBvDictField* f = field.get();
            article->AddDictField(field.release());
            f->SetFldLgName(QString::fromLatin1(name));
            f->SetFldType(type);
            f->SetFldDesc(QString::fromUtf8(desc));
            f->SetFldDescITA(QString::fromUtf8(ita));
            f->SetFldLen(len);
            f->SetFldDec(dec);
        };
        add("CODE", stringType.get(), "Code", "Codice", 12, 0);
        // The Italian text is left empty to try the fallback: the imported description is then the
        // English "Price".
        add("PRICE", bcdType.get(), "Price", "", 15, 3);
        add("QTY", smallType.get(), "Quantity", "Quantità", 4, 0);
        article->Store();
    }
    // With this prefix taken off, the view V_ARTICLE is matched with the external table ARTICLE.
    // The external dictionary has no entry under the full view name.
    ClassImportViewPrefix = QStringLiteral("V_");
    // Each column disagrees with the external dictionary on one point: length 10 against 12, 2
    // decimals against 3, and integer against small integer. The checks below expect the external
    // side to win every time.
    define({{"CODE", TFieldType::ftString, 10, true},
            {"PRICE", TFieldType::ftFloat, 2, false},
            {"QTY", TFieldType::ftInteger, 0, false}});
    import(QStringLiteral("TArticleView"), QStringLiteral("V_ARTICLE"), false, external.get());
    EXPECT_TRUE(dm->LogMessages()->Text().isEmpty()) << dm->LogMessages()->Text().toStdString();
    auto imported = table(QStringLiteral("TARTICLEVIEW"));
    ASSERT_TRUE(imported);
    // The Italian text becomes the main description and the English one the second.
    EXPECT_EQ(imported->Description(), QStringLiteral("Articolo"));
    EXPECT_EQ(imported->Description2(), QStringLiteral("Article"));
    TDictField* code = imported->GetFieldByPhName(QStringLiteral("CODE"));
    EXPECT_EQ(code->Description(), QStringLiteral("Codice"));
    EXPECT_EQ(code->Description2(), QStringLiteral("Code"));
    EXPECT_EQ(code->FldLen(), 12);
    TDictField* price = imported->GetFieldByPhName(QStringLiteral("PRICE"));
    EXPECT_EQ(price->Description(), QStringLiteral("Price"));
    EXPECT_EQ(price->FieldType(), DictFieldTypes::Float);
    EXPECT_EQ(price->FldDec(), 3);
    TDictField* qty = imported->GetFieldByPhName(QStringLiteral("QTY"));
    EXPECT_EQ(qty->FieldType(), DictFieldTypes::SmallInt);
    EXPECT_EQ(qty->Description(), QStringLiteral("Quantità"));
}

} // namespace

namespace {

// One column with the field it must become. Unlike Column it carries precision and a default, and
// the expected text lets one row state the whole result.
struct TypeCase
{
    const char* name;
    TFieldType type;
    int size;
    int precision;
    const char* defaultValue;
    const char* expected; // type:length:decimals:precision:default
};

} // namespace

TEST_F(DTavorinImportTest, EveryColumnKeepsItsTypeSizeScaleAndDefaultAndTheIndexesAreKept)
{
    // A size means different things by type: for strings it is the length, for exact numbers the
    // decimals. AMOUNT with size 4 and precision 18 therefore gives "7:0:4:18:0", with length 0.
    // Defaults are kept as written, so 'AB' keeps its quotes.
    const TypeCase cases[] = {
        {"ID", TFieldType::ftString, 32, 0, "", "1:32:0:0:"},
        {"CODE", TFieldType::ftFixedChar, 5, 0, "'AB'", "1:5:0:0:'AB'"},
        {"WIDE", TFieldType::ftWideString, 20, 0, "", "1:20:0:0:"},
        {"BIG", TFieldType::ftLargeint, 0, 0, "7", "25:0:0:0:7"},
        // An exact number with at most four decimals is a currency field
        // that keeps the column's precision and decimals.
        {"AMOUNT", TFieldType::ftFMTBcd, 4, 18, "0", "7:0:4:18:0"},
        // More decimals only fit a float, which keeps no precision (the
        // log names the column).
        {"RATIO", TFieldType::ftFMTBcd, 6, 18, "", "6:0:6:0:"},
        {"BORN", TFieldType::ftDate, 0, 0, "", "9:0:0:0:"},
        {"OPENS", TFieldType::ftTime, 0, 0, "", "10:0:0:0:"},
        {"STAMP", TFieldType::ftTimeStamp, 0, 0, "CURRENT_TIMESTAMP", "11:0:0:0:CURRENT_TIMESTAMP"},
        {"ACTIVE", TFieldType::ftBoolean, 0, 0, "FALSE", "5:0:0:0:FALSE"},
        {"RANK", TFieldType::ftSmallint, 0, 0, "", "2:3:0:0:"},
        {"QTY", TFieldType::ftInteger, 0, 0, "1", "3:10:0:0:1"},
        {"NOTES", TFieldType::ftMemo, 0, 0, "", "16:0:0:0:"},
    };
    fieldDefs.Clear();
    // Matched to the columns by position, so a column without a default still adds an empty entry.
    // Leaving one out would shift each later default to the wrong field.
    TStringList defaults;
    for (const TypeCase& c : cases) {
        TFieldDef* def = fieldDefs.AddFieldDef();
        def->SetName(QString::fromLatin1(c.name));
        def->SetDataType(c.type);
        def->SetSize(c.size);
        def->SetPrecision(c.precision);
        defaults.Add(QString::fromLatin1(c.defaultValue));
    }
    indexDefs.Add(QStringLiteral("PK_ARTICLE"), QStringLiteral("ID"), {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    // The two fields are separated by a semicolon and written in lower case; the stored list keeps
    // the order and the separator and reads CODE;BORN.
    indexDefs.Add(QStringLiteral("IX_ARTICLE_CODE"), QStringLiteral("code;born"), {});
    indexDefs.Add(QStringLiteral("UX_ARTICLE_BIG"), QStringLiteral("BIG"), {TIndexOption::ixUnique, TIndexOption::ixDescending});
    indexDefs.Add(QStringLiteral("IX_ARTICLE_WIDE"), QStringLiteral("WIDE"), {TIndexOption::ixCaseInsensitive});
    // A primary index under the engine's own name is the key, not an index.
    indexDefs.Add(QStringLiteral("RDB$PRIMARY7"), QStringLiteral("ID"), {TIndexOption::ixPrimary, TIndexOption::ixUnique});

    // A fatal assertion inside the lambda leaves only the lambda, not the test. It needs a
    // function without a return value, so nothing is returned here.
    auto check = [&] {
        auto article = table(QStringLiteral("TARTICLE"));
        ASSERT_TRUE(article);
        for (const TypeCase& c : cases) {
            TDictField* f = article->GetFieldByPhName(QString::fromLatin1(c.name));
            ASSERT_TRUE(f) << c.name;
            // The default value is filled in last because it is free text: a percent sign with a
            // digit in it would otherwise be taken as a place for a later argument.
            EXPECT_EQ(QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(f->FieldType())
                          .arg(f->FldLen())
                          .arg(f->FldDec())
                          .arg(f->FldPrcsn())
                          .arg(f->FldDflVal())
                          .toStdString(),
                      c.expected)
                << c.name;
        }
        EXPECT_TRUE(article->GetFieldByPhName(QStringLiteral("ID"))->IsPrimaryKey());
        QStringList indexes;
        for (int i = 0; i < article->DictIndexeCount(); ++i) {
            TDictIndex* x = article->GetDictIndexes(i);
            indexes << QStringLiteral("%1(%2)%3%4%5%6")
                           .arg(x->KeyLgName(), x->KeyFlds())
                           .arg(x->KeyUnique() ? QStringLiteral(" unique") : QString())
                           .arg(x->KeyDscndg() ? QStringLiteral(" desc") : QString())
                           .arg(x->KeyCaseSen() ? QStringLiteral(" case") : QString())
                           .arg(x->KeyPrimary() ? QStringLiteral(" pk") : QString());
        }
        // Five definitions give three indexes, in the order they were added, as both primary ones
        // are left out. Only the case-insensitive index lacks the "case" mark.
        EXPECT_EQ(indexes, (QStringList{"IX_ARTICLE_CODE(CODE;BORN) case", "UX_ARTICLE_BIG(BIG) unique desc case",
                                        "IX_ARTICLE_WIDE(WIDE)"}));
    };
    dm->AddNewTableDefinition(QStringLiteral("TArticle"), QStringLiteral("ARTICLE"), QStringLiteral("MPRODUCTS"),
                              &fieldDefs, &indexDefs, last, false, QStringLiteral("TPzPersaObject"), nullptr, &defaults);
    EXPECT_TRUE(dm->LogMessages()->Text().contains(QStringLiteral("RATIO"))) << dm->LogMessages()->Text().toStdString();
    // Exactly one line: the currency field AMOUNT with its 4 decimals passes silently, and only
    // RATIO with 6 is reported.
    EXPECT_EQ(dm->LogMessages()->Count(), 1) << dm->LogMessages()->Text().toStdString();
    check();
}

namespace {

// Adds nothing to the fixture; it only groups the tests about defaults under a suite name of their
// own.
class OutsideSchemaRoundTrip : public DTavorinImportTest
{
};

TEST_F(OutsideSchemaRoundTrip, AReImportKeepsTheDefaultsTheDatabaseCannotShow)
{
    define({{"ID", TFieldType::ftString, 32, true},
            {"QTY", TFieldType::ftInteger, 0, false},
            {"RANK", TFieldType::ftInteger, 0, false},
            {"CODE", TFieldType::ftString, 10, false}});
    TStringList defaults;
    // In column order: QTY starts with 1 and CODE with x, while ID and RANK have none.
    defaults.AddStrings(QStringList{"", "1", "", "x"});
    dm->AddNewTableDefinition(QStringLiteral("TArticle"), QStringLiteral("ARTICLE"), QStringLiteral("MPRODUCTS"),
                              &fieldDefs, &indexDefs, last, false, QStringLiteral("TPzPersaObject"), nullptr, &defaults);
    {
        auto article = table(QStringLiteral("TARTICLE"));
        ASSERT_TRUE(article);
        // Stands for an edit made in the dictionary after the import. QTY replaces an imported
        // default and RANK gets one where there was none, so both starting points are covered.
        article->GetFieldByPhName(QStringLiteral("QTY"))->SetFldDflVal(QStringLiteral("=0"));
        article->GetFieldByPhName(QStringLiteral("RANK"))->SetFldDflVal(QStringLiteral("5"));
        article->Store();
    }
    // The database has no default for QTY and RANK, a new one for CODE.
    TStringList again;
    again.AddStrings(QStringList{"", "", "", "y"});
    dm->AddNewTableDefinition(QStringLiteral("TArticle"), QStringLiteral("ARTICLE"), QStringLiteral("MPRODUCTS"),
                              &fieldDefs, &indexDefs, last, true, QStringLiteral("TPzPersaObject"), nullptr, &again);
    // Drops the objects retrieved so far, so that the checks look at the stored result and not at
    // an instance left from before.
    ClearRetrievedObjects();
    auto article = table(QStringLiteral("TARTICLE"));
    ASSERT_TRUE(article);
    // An empty incoming default counts as unknown, not as removed: QTY keeps the edited =0 and
    // does not fall back to the first import's 1. For CODE the incoming y is not empty and
    // replaces x.
    EXPECT_EQ(article->GetFieldByPhName(QStringLiteral("QTY"))->FldDflVal(), QStringLiteral("=0"));
    EXPECT_EQ(article->GetFieldByPhName(QStringLiteral("RANK"))->FldDflVal(), QStringLiteral("5"));
    EXPECT_EQ(article->GetFieldByPhName(QStringLiteral("CODE"))->FldDflVal(), QStringLiteral("y"));
}

TEST_F(OutsideSchemaRoundTrip, AnImportDropsADefaultTheStatementsWouldRefuseWithALogLine)
{
    define({{"ID", TFieldType::ftString, 32, true}, {"QTY", TFieldType::ftInteger, 0, false}});
    TStringList defaults;
    // Placed after DEFAULT in a create statement, this text would not end with the value 0 but go
    // on to declare another column.
    defaults.AddStrings(QStringList{"", "0 NOT NULL, INJECTED INTEGER"});
    dm->AddNewTableDefinition(QStringLiteral("TArticle"), QStringLiteral("ARTICLE"), QStringLiteral("MPRODUCTS"),
                              &fieldDefs, &indexDefs, last, false, QStringLiteral("TPzPersaObject"), nullptr, &defaults);
    auto article = table(QStringLiteral("TARTICLE"));
    ASSERT_TRUE(article);
    // Only the default is dropped. The column itself is still imported, and the log line quotes
    // the refused text in full so that it can be found again.
    EXPECT_EQ(article->GetFieldByPhName(QStringLiteral("QTY"))->FldDflVal(), QString());
    EXPECT_TRUE(dm->LogMessages()->Text().contains(QStringLiteral("0 NOT NULL, INJECTED INTEGER")))
        << dm->LogMessages()->Text().toStdString();
}

} // namespace
