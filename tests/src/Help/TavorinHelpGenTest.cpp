/*
 * Stores a small data dictionary, generates Markdown help from it and compares pages, index
 * entries and progress reports with fixed expectations. The fixtures build on each other: the
 * first stores tables, procedures and a view, the next adds a detail table shared by two forms,
 * and the last adds functions and menu items. Clock, number formats and language are set to known
 * values, because the generated text must come out the same on every run. Pages are checked as
 * text, against data files or fragments, and as parsed Markdown, where links have to lead to
 * pages.
 */
#include "TavorinHelpGen.h"

#include "MarkdownParse.h"

#include "CVModel.h"
#include "DPersaHelpFunzioniNv.h"

#include "DateUtils.h"
#include "DictModelTestSupport.h"
#include "FormatSettings.h"
#include "PzHelpMarkdown.h"
#include "StringList.h"

#include <QDate>
#include <QSet>
#include <QTime>

#include <algorithm>

namespace {

// Stands in for the current time, both for the stamps of stored objects and for the help
// generator, so that dates in the pages can be compared with stored data.
TDateTime FixedTime()
{
    return EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
}

QByteArray ReadData(const QString& name)
{
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/Help/") + name);
    // A data file that can't be opened gives a marker with its name instead of empty bytes. The
    // comparison then fails with a readable cause, even when the generated text is empty too.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing " + name.toUtf8() + ">");
}

// Writes the generated file beside the build when it differs, to ease review.
void ExpectSameAsData(const QString& dataName, const QByteArray& actual)
{
    const QByteArray expected = ReadData(dataName);
    if (expected != actual) {
        QFile out(QStringLiteral("actual-") + dataName);
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
    }
    // This is an EXPECT, so a mismatch in one language does not keep a caller's loop from checking
    // the next one.
    EXPECT_EQ(expected.toStdString(), actual.toStdString()) << dataName.toStdString();
}

} // namespace

TEST(MarkdownText, CellAndLinkEscapes)
{
    struct Case {
        const char* text;
        const char* cell;
        const char* link;
    };
    // A table cell has to stay on one line, so each line break becomes one space, with "\r\n"
    // counting as a single break, and a pipe is escaped because it would end the cell. A link text
    // keeps its breaks and pipes, but brackets and backslashes are escaped because they would
    // change where the link text ends.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a|b", "a\\|b", "a|b"},
        {"one\r\ntwo\nthree\rfour", "one two three four", "one\r\ntwo\nthree\rfour"},
        {"[x] \\ y", "[x] \\ y", "\\[x\\] \\\\ y"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkdownCellText(QString::fromUtf8(c.text)).toStdString(), c.cell) << c.text;
        EXPECT_EQ(MarkdownLinkText(QString::fromUtf8(c.text)).toStdString(), c.link) << c.text;
    }
}

class HelpGenTest : public DictStoreTest
{
protected:
    void SetUp() override
    {
        // The clocks are replaced before the base fixture and buildDictionary() store anything, so
        // objects stored during set-up already carry the fixed time. The previous stamp clock is
        // kept for TearDown().
        savedStamp = TPzPersaObject::SetStampClock(&FixedTime);
        HelpGenClock = &FixedTime;
        HelpMenuMode = false;
        HelpContextPrefix = QStringLiteral("Rodezode");
        DictStoreTest::SetUp();
        buildDictionary();
    }
    void TearDown() override
    {
        // The base fixture is taken down while the fixed clock is still in place. The globals are
        // put back afterwards, so that no later test sees this fixture's clock, mode or prefix.
        DictStoreTest::TearDown();
        TPzPersaObject::SetStampClock(savedStamp);
        HelpGenClock = nullptr;
        HelpMenuMode = false;
        HelpContextPrefix.clear();
    }

    // Fills the store with the cases the page tests count on. Customer, address and category have
    // help ids 1, 2 and 3, which the tests expect as pages 10000, 20000 and 30000. They are stored
    // in another order than their ids, and a fourth table has no help id.
    void buildDictionary()
    {
        makeModule(QStringLiteral("MSales"));

        auto category = makeTable(QStringLiteral("TCategory"), QStringLiteral("MSales"), false);
        category->SetDescription(QStringLiteral("Categorie"));
        category->SetDescription2(QStringLiteral("Categories"));
        category->SetId_help(3);
        category->SetTabInMem(true);
        TDictField* code = addField(category.get(), QStringLiteral("Code"));
        code->SetFldLen(10);
        code->SetFldDispWidth(10);
        TDictField* name = addField(category.get(), QStringLiteral("Name"));
        name->SetFldLen(40);
        name->SetFldDispWidth(80);
        addField(category.get(), QStringLiteral("updatetimestamp"))->SetFldDispWidth(20);
        // Two records of three fields each, with "|" between fields and a line break between
        // records. They account for the heading on predefined records that only the category page
        // is expected to have.
        category->SetTimRecords(QStringLiteral("A|Alpha|2024\r\nB|Beta|2023"));
        category->Store();

        auto address = makeTable(QStringLiteral("TAddress"), QStringLiteral("MSales"), false);
        address->SetDescription(QStringLiteral("Indirizzi"));
        address->SetDescription2(QStringLiteral("Addresses"));
        address->SetId_help(2);
        address->SetTabCache(true);
        addField(address.get(), QStringLiteral("Street"))->SetFldLen(60);
        address->Store();

        auto hidden = makeTable(QStringLiteral("THidden"), QStringLiteral("MSales"), false);
        hidden->SetDescription(QStringLiteral("Senza help"));
        hidden->SetDescription2(QStringLiteral("Without help"));
        // Help id 0 means no page. The table is still visited by the pass over help ids, and a
        // field of the customer table refers to it, which tests a reference that has no page to
        // link to.
        hidden->SetId_help(0);
        hidden->Store();

        auto customer = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"), false);
        // The brackets test link escaping, since this description also becomes a link text in the
        // index. The expected text there is "TCustomer - Customers [active]", with the escapes
        // resolved by the parser.
        customer->SetDescription(QStringLiteral("Clienti [attivi]"));
        customer->SetDescription2(QStringLiteral("Customers [active]"));
        customer->SetId_help(1);
        customer->SetNote(QStringLiteral("Prima riga\r\nSeconda riga"));
        TDictField* ccode = addField(customer.get(), QStringLiteral("CustCode"));
        ccode->SetFldLen(12);
        ccode->SetFldRqd(true);
        // A pipe and a line break in one description would each break a table row. The page is
        // expected to show the English text as "Code \| inner unique".
        ccode->SetDescription(QStringLiteral("Codice | interno\r\nunico"));
        ccode->SetDescription2(QStringLiteral("Code | inner\r\nunique"));
        TDictField* amount = addField(customer.get(), QStringLiteral("Amount"), DictFieldTypes::Float);
        amount->SetFldDec(2);
        amount->SetFldLen(0);
        TDictField* ref = addField(customer.get(), QStringLiteral("Category"));
        ref->SetFldLkClass(QStringLiteral("TCategory"));
        ref->SetFldLkTable(QStringLiteral("CATEGORY"));
        // Refers to the table without a help id, so the page shows the bare field name in bold
        // where the Category field gets a link.
        TDictField* lost = addField(customer.get(), QStringLiteral("Lost"));
        lost->SetFldLkClass(QStringLiteral("THidden"));
        lost->SetFldLkTable(QStringLiteral("HIDDEN"));
        TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(connector.get()));
        index->SetKeyLgName(QStringLiteral("IX_CUSTCODE"));
        index->SetKeyFlds(QStringLiteral("CUSTCODE"));
        index->SetDescription(QStringLiteral("Per codice"));
        // The index, the relation and the trigger are handed over with release() before the table
        // is stored, so that Store() finds them in the table's collections.
        customer->_DictIndexes->Add(index.release());
        TPersaObjectPtr<TDictRelation> relation(TPersaObject::Create<TDictRelation>(connector.get()));
        relation->SetRelName(QStringLiteral("FK_CUSTOMER_CATEGORY"));
        relation->SetRelLgTFlds(QStringLiteral("CATEGORY"));
        relation->SetRelLookTab(QStringLiteral("CATEGORY"));
        relation->SetRelLkTFlds(QStringLiteral("CODE"));
        customer->_DictRelations->Add(relation.release());
        TPersaObjectPtr<TDictTrigger> trigger(TPersaObject::Create<TDictTrigger>(connector.get()));
        trigger->SetTrgName(QStringLiteral("CUSTOMER_BI"));
        trigger->SetDescription(QStringLiteral("Prima dell'inserimento"));
        customer->_DictTriggers->Add(trigger.release());
        customer->Store();

        TPersaObjectPtr<TDictStoredProc> proc(TPersaObject::Create<TDictStoredProc>(connector.get()));
        proc->SetSpLgName(QStringLiteral("SP_TOTALS"));
        proc->SetModuleName(QStringLiteral("MSales"));
        proc->SetDescription(QStringLiteral("Totali"));
        proc->SetId_Help(5);
        proc->SetSpMsSql(QStringLiteral("SELECT 1"));
        proc->SetSpIB(QStringLiteral("SELECT 1\r\nFROM RDB$DATABASE"));
        proc->Store();
        TPersaObjectPtr<TDictStoredProc> quiet(TPersaObject::Create<TDictStoredProc>(connector.get()));
        quiet->SetSpLgName(QStringLiteral("SP_QUIET"));
        quiet->SetModuleName(QStringLiteral("MSales"));
        // With help id 0 this procedure is reported as progress but gets no page, unlike
        // SP_TOTALS, whose id 5 is used unscaled as page 5.
        quiet->SetId_Help(0);
        quiet->Store();
        TPersaObjectPtr<TDictView> view(TPersaObject::Create<TDictView>(connector.get()));
        view->SetViLgName(QStringLiteral("V_CUSTOMERS"));
        view->SetModuleName(QStringLiteral("MSales"));
        view->Store();
    }

    // The pages, the index and the content file written to a fresh folder.
    QByteArray generateAll(bool& result, QStringList* reported = nullptr)
    {
        TMDHelpStructure help;
        // The callback answers true each time, so generation runs to its end. Texts are collected
        // only when the caller passes a list, and the outcome goes back through the reference
        // because the return value holds the file contents.
        result = GenerateSchemaHelp(connector.get(), 1000, QStringLiteral("Vendite"), &help,
                                    [&](const QString& text, int) {
                                        if (reported)
                                            *reported << text;
                                        return true;
                                    });
        const QString out = temp.path() + QStringLiteral("/Out/");
        // A test may call this once per language, and a page left from an earlier call would
        // otherwise be listed among the new ones.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        help.SaveToFile(out + QStringLiteral("help.md"), out + QStringLiteral("index.md"));
        QByteArray all;
        files.clear();
        // Sorting by name fixes the order of the files in the joined text, which is compared byte
        // for byte with a data file. Each file is introduced by a "==== name" line.
        for (const QString& name : QDir(out).entryList(QDir::Files, QDir::Name)) {
            files.append({name, bytesOf(out + name)});
            all += "==== " + name.toUtf8() + "\n" + files.back().second + "\n";
        }
        return all;
    }

    // Name and content of each file from the latest generateAll() call; an earlier call's entries
    // are dropped.
    QList<QPair<QString, QByteArray>> files;

    TPzPersaObject::TStampClock savedStamp;
    // As a member it is in force before SetUp() and until after TearDown(). Numbers such as 9.5
    // are therefore written with a point whatever the machine's locale.
    ScopedFormatSettings formats{TFormatSettings::Invariant()};
};

TEST_F(HelpGenTest, SchemaPagesInBothLanguages)
{
    struct Case {
        TAppLanguage language;
        const char* data;
    };
    // The data files' links name the files of the pages written ("10000.md";
    // a part of a table page names the table page), as a Markdown reader
    // follows them; a number of no page written stays a number.
    for (const Case c : {Case{TAppLanguage::mlItalian, "schema-it.txt"}, Case{TAppLanguage::mlEnglish, "schema-en.txt"}}) {
        // The language is chosen before generating, since the headings and descriptions are
        // written in it at that moment.
        SetCurrentLanguage(c.language);
        bool result = false;
        const QByteArray all = generateAll(result);
        EXPECT_TRUE(result);
        ExpectSameAsData(QString::fromLatin1(c.data), all);
    }
}

TEST_F(HelpGenTest, HelpMenuModeWritesNoRevisionLine)
{
    HelpMenuMode = true;
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    bool result = false;
    const QByteArray all = generateAll(result);
    EXPECT_TRUE(result);
    EXPECT_FALSE(all.contains("Last date revision"));
    // Shows that pages were written at all: empty output would also pass the check for the absent
    // revision line.
    EXPECT_TRUE(all.contains("SP_TOTALS"));
}

TEST_F(HelpGenTest, ProgressReportsInOrder)
{
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    bool result = false;
    QStringList reported;
    // Ten reports are expected. The pass over help ids names all four tables, the table pages
    // leave out THidden and name three, and then come two procedures and one view. SP_QUIET is
    // among the procedures although it has no page.
    generateAll(result, &reported);
    EXPECT_TRUE(result);
    // Every table in the help id pass, then only the tables with a help id
    // per kind, the procedures and the views.
    EXPECT_EQ(reported.size(), 4 + 3 + 2 + 1) << reported.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reported.contains(QStringLiteral("Creating Help for SQL view \"V_CUSTOMERS\"")));
    EXPECT_FALSE(reported.contains(QStringLiteral("Creating Help for table \"THidden\"")));
}

TEST_F(HelpGenTest, StopsWhereTheCallbackSaysNo)
{
    // stopAt is the start of the report that gets the answer no. pages counts the topics left in
    // the structure apart from topic 1000, and schemaPage tells whether topic 1000 was still made.
    struct Case {
        const char* stopAt;
        int pages;
        bool schemaPage;
    };
    // The help id pass, a class section (the schema page still follows),
    // the procedures and the views.
    const Case cases[] = {
        {"reassign Help ID", 0, false},
        {"Creating Help for table \"TCustomer\"", 3, true},
        {"Creating Help for procedure \"SP_TOTALS\"", 3, false},
        {"Creating Help for SQL view", 4, false},
    };
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    for (const Case& c : cases) {
        TMDHelpStructure help;
        const bool result = GenerateSchemaHelp(connector.get(), 1000, QStringLiteral("Vendite"), &help,
                                               [&](const QString& text, int) {
                                                   return !text.startsWith(QString::fromUtf8(c.stopAt));
                                               });
        // Each stop has to show in the return value as well, even where the structure already
        // holds pages.
        EXPECT_FALSE(result) << c.stopAt;
        int pages = 0;
        bool schema = false;
        for (const auto& topic : help.Topics()) {
            if (topic->TopicId == 1000)
                schema = true;
            else
                ++pages;
        }
        EXPECT_EQ(pages, c.pages) << c.stopAt;
        EXPECT_EQ(schema, c.schemaPage) << c.stopAt;
        if (c.pages == 0) {
            // Even a stop before the first page leaves two index entries, the second pointing to
            // the schema page that was not made. The size is asserted first because the next line
            // reads element 1.
            ASSERT_EQ(help.Indexes().size(), 2u);
            EXPECT_EQ(help.Indexes()[1]->LinkID, 1000);
        }
    }
}

TEST_F(HelpGenTest, TablePageForThePrintCommand)
{
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    TPersaObjectPtr<TDictTable> customer(TDictTable::Retrieve(QStringLiteral("TCustomer"), false, false,
                                                              connector.get()));
    ASSERT_TRUE(customer);
    // Id_help() is read afterwards as the number of the page to generate and to fetch, so it has
    // to be computed first.
    customer->CalcIdHelp();
    TMDHelpStructure help;
    GenerateTableHelp(customer.get(), customer->Id_help(), &help);
    TStringList lines;
    help.GetHelpPage(customer->Id_help(), lines);
    const QString text = lines.Text();
    // The field description keeps the table whole.
    EXPECT_TRUE(text.contains(QStringLiteral("|Code \\| inner unique|")));
    // The text held in memory links by page number. The ".md" targets that other tests look for
    // appear in the saved files. The category page itself is not generated here, so the link does
    // not depend on it.
    EXPECT_TRUE(text.contains(QStringLiteral("[TCategory](30000)")));
    EXPECT_TRUE(text.contains(QStringLiteral("|**Lost**|")));
}

TEST_F(HelpGenTest, PagesParseAsMarkdownWithWorkingLinks)
{
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    bool result = false;
    generateAll(result);
    ASSERT_TRUE(result);
    // Page numbers are taken from the file names: chopping three characters turns "10000.md" into
    // 10000. The two fixed names are skipped because they hold no number and would enter the set
    // as 0.
    QSet<qint64> pages;
    for (const auto& [name, bytes] : files)
        if (name.endsWith(QStringLiteral(".md")) && name != QStringLiteral("help.md") &&
            name != QStringLiteral("index.md"))
            pages.insert(name.chopped(3).toLongLong());
    // The set has no number for THidden or SP_QUIET, whose help id is 0, nor for the view, which
    // is only listed on the schema page.
    EXPECT_EQ(pages, (QSet<qint64>{5, 1000, 10000, 20000, 30000}));

    struct Case {
        const char* file;
        QStringList headings;
        int fieldRows; // -1: no table
        const char* firstCell;
    };
    const Case cases[] = {
        {"1000.md",
         {"2 Vendite", "3 Definition of the database schema", "4 List of archives list in the database",
          "4 Embedded classes in the database", "4 System classes:", "4 List of stored procedures in the database",
          "4 List of SQL views in the database:"},
         -1, ""},
        {"10000.md",
         {"2 Class/Table TCustomer (CUSTOMER)", "3 Customers [active]", "4 Structure Class/Table:",
          "4 Indexes Class/Table", "4 Relationships with other tables/archives:", "4 Triggers:"},
         4, "CustCode"},
        {"20000.md", {"2 Class/Table TAddress (ADDRESS)", "3 Addresses", "4 Structure Class/Table:"}, 1, "Street"},
        {"30000.md",
         {"2 Class/Table TCategory (CATEGORY)", "3 Categories", "4 Structure Class/Table:",
          "4 Predefined records of Class/Table"},
         3, "Code"},
        {"5.md", {"2 Stored Procedure SP_TOTALS", "3 Totali"}, -1, ""},
    };
    // The headings are compared as a whole list, so a missing, extra or misplaced section fails. A
    // heading reads as its level and text, for example "3 Addresses" for a line starting with
    // three hashes.
    for (const Case& c : cases) {
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const auto& f) { return f.first == QString::fromLatin1(c.file); });
        ASSERT_NE(it, files.end()) << c.file;
        const TParsedMarkdown parsed = ParseMarkdown(it->second);
        EXPECT_EQ(parsed.Headings, c.headings) << c.file << ": " << parsed.Headings.join(QLatin1Char('/')).toStdString();
        if (c.fieldRows < 0) {
            EXPECT_TRUE(parsed.TableRowCells.empty()) << c.file;
        } else {
            ASSERT_EQ(parsed.TableRowCells.size(), 1u) << c.file;
            // One header row plus the field rows, each with ten cells. For the customer page with
            // its four fields this is five entries of 10.
            EXPECT_EQ(parsed.TableRowCells[0], std::vector<int>(size_t(c.fieldRows) + 1, 10)) << c.file;
            // Row 0 is the header, so the first field is in row 1. value() gives an empty string
            // when that row is absent, and the check then fails without reading past the end.
            EXPECT_EQ(parsed.TableFirstCells[0].value(1), QString::fromLatin1(c.firstCell)) << c.file;
        }
        // Every target names the file of a written page (a part of a table
        // page, a field, an index, a relation, names the table page).
        for (const QString& target : parsed.LinkTargets)
            EXPECT_TRUE(target.endsWith(QStringLiteral(".md")) && pages.contains(target.chopped(3).toLongLong()))
                << c.file << ": " << target.toStdString();
    }

    const auto index = std::find_if(files.begin(), files.end(),
                                    [](const auto& f) { return f.first == QStringLiteral("index.md"); });
    ASSERT_NE(index, files.end());
    const TParsedMarkdown parsed = ParseMarkdown(index->second);
    // Depth 1 is the single root entry. Each 3 belongs to the nearest 2 before it, so three of the
    // four entries at depth 2 have children: one, one and two.
    EXPECT_EQ(parsed.ListItemDepths, (std::vector<int>{1, 2, 2, 3, 2, 3, 2, 3, 3}));
    // After the schema page's link (the group entries are text, no links).
    EXPECT_EQ(parsed.LinkTexts.value(1), QStringLiteral("TCustomer - Customers [active]"));
    // The entries without a page are plain text; every link names a page.
    for (const QString& target : parsed.LinkTargets)
        EXPECT_TRUE(target.endsWith(QStringLiteral(".md")) && pages.contains(target.chopped(3).toLongLong()))
            << target.toStdString();
}

class FormHelpTest : public HelpGenTest
{
protected:
    void SetUp() override
    {
        HelpGenTest::SetUp();
        // Set after the base SetUp(), which switches this mode off.
        HelpMenuMode = true;
        SetCurrentLanguage(TAppLanguage::mlEnglish);

        auto line = makeTable(QStringLiteral("TOrderLine"), QStringLiteral("MSales"), false);
        line->SetDescription2(QStringLiteral("Order lines"));
        line->SetId_help(7);
        // The fields cover the sentences a form page can hold: limits and a preset value here,
        // then a required field with a length and a note, a read-only field, and a hidden one that
        // must not appear.
        TDictField* qty = addField(line.get(), QStringLiteral("Qty"), DictFieldTypes::Integer);
        qty->SetFldEditCap(QStringLiteral("Quantity"));
        qty->SetDescription(QStringLiteral("Quantity"));
        qty->SetFldMinVal(1);
        qty->SetFldMaxVal(9.5);
        qty->SetFldDflVal(QStringLiteral("1"));
        TDictField* code = addField(line.get(), QStringLiteral("Code"));
        code->SetFldLen(12);
        code->SetFldRqd(true);
        code->SetDescription(QStringLiteral("Article code"));
        code->SetFldEditCap(QStringLiteral("Code"));
        code->SetNote(QStringLiteral("Shown on the invoice"));
        TDictField* locked = addField(line.get(), QStringLiteral("Locked"));
        locked->SetFldLen(20);
        locked->SetFldRdOnly(true);
        locked->SetFldEditCap(QStringLiteral("Locked"));
        locked->SetDescription(QStringLiteral("Locked"));
        TDictField* hiddenField = addField(line.get(), QStringLiteral("Secret"));
        hiddenField->SetFldHidden(true);
        line->Store();

        // Both forms contain the same detail table, which lets a test check that its page is made
        // once. Their help ids 8 and 9 lead to pages 80000 and 90000.
        for (const char* name : {"TOrder", "TQuote"}) {
            auto order = makeTable(QString::fromLatin1(name), QStringLiteral("MSales"), false);
            order->SetDescription2(QString::fromLatin1(name) + QStringLiteral(" form"));
            order->SetId_help(QString::fromLatin1(name) == QStringLiteral("TOrder") ? 8 : 9);
            TDictField* lines = addField(order.get(), QStringLiteral("Lines"), DictFieldTypes::Container);
            lines->SetFldLkClass(QStringLiteral("TOrderLine"));
            lines->SetFldLkTable(QStringLiteral("ORDERLINE"));
            lines->SetFldContainer(QStringLiteral("Lines"));
            lines->SetFldEditCap(QStringLiteral("Lines"));
            lines->SetDescription(QStringLiteral("Lines"));
            order->Store();
        }
        // Runs once all tables are stored, so that the new ones are included. The tests then find
        // TOrderLine, stored with id 7, at page 70000.
        ReassignHelpIds(connector.get(), nullptr);
    }

    // Loads a new object from the store at each call, so a test can change what it gets without
    // affecting what another call returns.
    TPersaObjectPtr<TDictTable> table(const char* name)
    {
        return TPersaObjectPtr<TDictTable>(
            TDictTable::Retrieve(QString::fromLatin1(name), false, false, connector.get()));
    }
    QString page(const TMDHelpStructure& help, int id)
    {
        TStringList lines;
        help.GetHelpPage(id, lines);
        return lines.Text();
    }
};

TEST_F(FormHelpTest, AFormPageDescribesEveryVisibleField)
{
    TMDHelpStructure help;
    TStringList done;
    auto order = table("TOrder");
    ASSERT_TRUE(order);
    // The false argument asks for the form's own page as well; with true only its details get
    // pages. The list receives the number of each page made.
    GenerateFormHelp(order.get(), 80000, &help, QStringLiteral("Menu: Sales"), false, &done);
    const QString orderPage = page(help, 80000);
    EXPECT_TRUE(orderPage.startsWith(QStringLiteral("## \tTOrder form\r\n\r\n###  Menu: Sales\r\n---\r\n")));
    EXPECT_TRUE(orderPage.contains(QStringLiteral("\r\n####  List of details:\r\n")));
    // The link joins the two pages: the Lines field on page 80000 leads to the page of the table
    // it contains.
    EXPECT_TRUE(orderPage.contains(QStringLiteral("\r\n\t Is the owner of this detail: [ Go](70000)")));

    const QString linePage = page(help, 70000);
    const struct {
        const char* text;
        bool present;
    } cases[] = {
        // The length reaches the sentence as decimal text.
        {"\r\n\t May not be longer than 12 characters", true},
        // A read-only field gets no length sentence.
        {"May not be longer than 20", false},
        {"\r\n\t Is always required", true},
        {"\r\n\t The field is preset with the value \"1\"", true},
        {"\r\n\t Allowed values between 1 and 9.5", true},
        {"### Code\r\n\r\nArticle code\r\n", true},
        {"\r\n Shown on the invoice", true},
        {"Secret", false},
        {"Last date revision", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linePage.contains(QString::fromUtf8(c.text)), c.present) << c.text << "\n" << linePage.toStdString();
    // The form is noted before its detail, so the list shows the order in which the pages were
    // begun.
    EXPECT_EQ(done.Text(), QStringLiteral("80000\r\n70000\r\n"));
}

TEST_F(FormHelpTest, ADetailReachedFromTwoFormsGetsOnePage)
{
    TMDHelpStructure help;
    TStringList done;
    // The table from table() is a temporary that lives until the end of this statement, long
    // enough for the call that uses its pointer.
    GenerateFormHelp(table("TOrder").get(), 80000, &help, QStringLiteral("Menu: Sales"), true, &done);
    // The same list and structure go into both calls. The first notes 70000, and the second finds
    // it there and adds no further page for TOrderLine.
    GenerateFormHelp(table("TQuote").get(), 90000, &help, QStringLiteral("Menu: Sales"), true, &done);
    // Only the details get pages when the form's own table is left out.
    ASSERT_EQ(help.Topics().size(), 1u);
    EXPECT_EQ(help.Topics()[0]->TopicId, 70000);
    EXPECT_EQ(done.Text(), QStringLiteral("70000\r\n"));
}

TEST_F(FormHelpTest, AContainerNamingNoTableIsReported)
{
    auto order = table("TOrder");
    // Only the loaded copy is changed and it is not stored, so the generator has to read the
    // container's table name from the object it is given.
    order->GetDictFields(0)->SetFldLkTable(QStringLiteral("NOWHERE"));
    TMDHelpStructure help;
    TStringList done;
    ExpectRaises<EDictionaryError>(
        [&] { GenerateFormHelp(order.get(), 80000, &help, QStringLiteral("Menu"), false, &done); },
        QStringLiteral("Table NOWHERE not found during help generation."));
}

TEST_F(FormHelpTest, MenuTableLines)
{
    struct Case {
        const char* className;
        const char* line;
    };
    // A table with a page gives a link with escaped brackets, a table without one gives plain text
    // with the brackets as they are, and an unknown class gives just the physical name and a tab.
    // The indent of two spaces is followed by " - ", hence three spaces before the dash.
    const Case cases[] = {
        {"TOrder", "\r\n   - [Orders \\[all\\]](80000)"},
        {"THidden", "\r\n   - \tOrders [all]"},
        {"TNothing", "\r\nPHYS\t"},
    };
    for (const Case& c : cases) {
        TStringList lines;
        AddMenuTableLine(connector.get(), QStringLiteral("PHYS"), QString::fromLatin1(c.className),
                         QStringLiteral("Orders [all]"), &lines, QStringLiteral("  "));
        ASSERT_EQ(lines.Count(), 1) << c.className;
        EXPECT_EQ(lines[0].toStdString(), c.line) << c.className;
    }
}

class MenuHelpTest : public FormHelpTest
{
protected:
    void SetUp() override
    {
        FormHelpTest::SetUp();
        // This connector ends with SetUp(), and run() passes on only the root folder and the
        // dictionary's connector. The functions and menu items therefore have to be stored before
        // this method returns.
        TPersaXMLConnector config;
        auto* configAccessor = new TXMLFilesAccessor(&config);
        configAccessor->SetRootFolder(temp.path() + QStringLiteral("/Config/"));
        config.SetAccessor(configAccessor);
        auto function = [&](const char* id, const char* className, int helpContext) {
            TPersaObjectPtr<TCVFunction> f(TPersaObject::Create<TCVFunction>(&config));
            f->SetId(QString::fromLatin1(id));
            f->SetPOClassName(QString::fromLatin1(className));
            f->SetHelpContext(helpContext);
            f->SetDescription(QString::fromLatin1(id));
            f->Store();
            return f;
        };
        // Takes its sub-items as existing objects, so the menu is built from the leaves up. A root
        // index of 0 marks an item that appears only below another one.
        auto item = [&](const char* id, const char* description, int rootIndex, TCVFunction* f,
                        std::initializer_list<TCVMenuItem*> subItems) {
            TPersaObjectPtr<TCVMenuItem> i(TPersaObject::Create<TCVMenuItem>(&config));
            i->SetId(QString::fromLatin1(id));
            i->SetDescription(QString::fromLatin1(description));
            i->SetRootIndex(rootIndex);
            if (f)
                i->SetID_Function(f);
            for (TCVMenuItem* s : subItems)
                i->AddSubItem(s);
            i->Store();
            return i;
        };
        // The help context 250 is used directly as link target. The other functions have 0, so
        // their links come from the table: F_CUSTOMERS leads to 10000.
        auto orders = function("F_ORDERS", "TOrder", 250);
        {
            // A function's own detail pages belong to the application's
            // forms: the help pages come from the dictionary's containers.
            TPersaObjectPtr<TCVFuncDetails> detail(TPersaObject::Create<TCVFuncDetails>(&config));
            detail->SetId(QStringLiteral("DP_LINES"));
            detail->SetDescription(QStringLiteral("Righe"));
            detail->SetContainers(QStringLiteral("OrderLines"));
            // The function was already stored when it was created, so it is stored once more to
            // keep the added detail page.
            orders->AddDetailPage(detail.release());
            orders->Store();
        }
        auto customers = function("F_CUSTOMERS", "TCustomer", 0);
        auto nowhere = function("F_NOWHERE", "TNothing", 0);
        auto quotes = function("F_QUOTES", "TQuote", 0);
        // The function names a class that is not in the dictionary. The item comes first in its
        // menu, which shows that leaving it out does not end the listing of its siblings.
        auto lost = item("LOST", "Persa", 0, nowhere.get(), {});
        auto order = item("ORDERS", "Ordini", 0, orders.get(), {});
        auto customer = item("CUSTOMERS", "Clienti", 0, customers.get(), {});
        auto quote = item("QUOTES", "Preventivi", 0, quotes.get(), {});
        auto folder = item("FOLDER", "Cartella", 0, nullptr, {quote.get()});
        item("SALES", "Vendite", 2, nullptr, {lost.get(), order.get(), customer.get()});
        // Zeta and Amministrazione share root index 1, and Zeta is stored first. The page must
        // still list Amministrazione first, so the order of creation cannot decide the order of
        // the menu.
        item("ZETA", "Zeta", 1, nullptr, {});
        item("ADMIN", "Amministrazione", 1, nullptr, {folder.get()});
        config.ObjectStores()->Clear();
    }

    // Runs the menu help with the given answer to each report; without an answer it goes on to the
    // end. Every text is recorded before the answer is asked, so the report that stops a run is in
    // the list as well.
    bool run(TMDHelpStructure& help, const std::function<bool(const QString&)>& answer = nullptr)
    {
        // The list does not own its entries, so they are released one by one after the call.
        TObjectList cache(false);
        TdmPersaHelpFunzioni module;
        const QString savedName = DictionaryName;
        // A global that appears in the generated index as the name in "List of menu items in", so
        // it is set for the run and put back afterwards.
        DictionaryName = QStringLiteral("Model");
        const bool result = module.CreaHelpMenu(&cache, connector.get(), root, 1000, QStringLiteral("Vendite"),
                                                &help, [&](const QString& text, int) {
                                                    reported << text;
                                                    return !answer || answer(text);
                                                });
        for (int i = 0; i < cache.Count(); ++i)
            static_cast<TPersaObject*>(cache.Items(i))->Release();
        DictionaryName = savedName;
        return result;
    }
    QStringList reported;
};

TEST_F(MenuHelpTest, TheMenuPageListsTheMainMenuInOrder)
{
    TMDHelpStructure help;
    ASSERT_TRUE(run(help));
    const QString menu = page(help, 1000);
    const qsizetype admin = menu.indexOf(QStringLiteral("\r\n####  List of menu items in \"Amministrazione\":"));
    const qsizetype zeta = menu.indexOf(QStringLiteral("\r\n####  List of menu items in \"Zeta\":"));
    const qsizetype sales = menu.indexOf(QStringLiteral("\r\n####  List of menu items in \"Vendite\":"));
    // indexOf() gives -1 for a missing text. Testing the first position against 0 is enough,
    // because the other two have to be greater.
    EXPECT_TRUE(admin >= 0 && admin < zeta && zeta < sales) << menu.toStdString();
    // The item naming no table is left out; its siblings are described.
    EXPECT_FALSE(menu.contains(QStringLiteral("Persa")));
    EXPECT_TRUE(menu.contains(QStringLiteral("\r\n - [Ordini](250)\r\n")));
    EXPECT_TRUE(menu.contains(QStringLiteral("\r\n - [Clienti](10000)\r\n")));
    // An item without a function is skipped with its sub-items.
    EXPECT_FALSE(menu.contains(QStringLiteral("Preventivi")));

    QSet<int> pages;
    // 250 is not among the topics, since it is only a link target. TOrderLine has a form page
    // because it is a detail, while TOrder and TQuote get class/table pages.
    for (const auto& topic : help.Topics())
        pages.insert(topic->TopicId);
    // The detail's form page, and class/table pages for the other tables.
    EXPECT_EQ(pages, (QSet<int>{1000, 70000, 10000, 20000, 30000, 80000, 90000}));
    EXPECT_TRUE(page(help, 70000).startsWith(QStringLiteral("## \tOrder lines\r\n")));
    EXPECT_TRUE(page(help, 80000).startsWith(QStringLiteral("##  Class/Table TOrder (ORDER)")));
    QStringList index;
    for (const auto& entry : help.Indexes())
        index << QString::number(entry->Level) + QLatin1Char(' ') + entry->Description + QLatin1Char(' ') +
                     QString::number(entry->LinkID);
    // Each entry reads as level, description and link number, where 0 means no page. The second
    // description starts with a space of its own, hence the two spaces after its level.
    EXPECT_EQ(index, (QStringList{"1 Vendite 0", "2  List of menu items in \"Model\": 1000", "2 Amministrazione 0",
                                  "2 Zeta 0", "2 Vendite 0", "3 Ordini 250", "3 Clienti 10000"}))
        << index.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MenuHelpTest, AStopEndsTheWholeRun)
{
    TMDHelpStructure help;
    // Ordini stands before Clienti in the same menu, so a refusal there must keep Clienti from
    // being reported.
    EXPECT_FALSE(run(help, [](const QString& text) { return !text.contains(QStringLiteral("Ordini")); }));
    // Nothing is described after the stop, and no menu page is made.
    EXPECT_FALSE(reported.join(QLatin1Char('\n')).contains(QStringLiteral("Clienti")));
    for (const auto& topic : help.Topics())
        EXPECT_NE(topic->TopicId, 1000);
}

TEST_F(MenuHelpTest, TheMenuPagesAsWritten)
{
    struct Case {
        TAppLanguage language;
        const char* data;
    };
    for (const Case c : {Case{TAppLanguage::mlItalian, "menu-it.txt"}, Case{TAppLanguage::mlEnglish, "menu-en.txt"}}) {
        SetCurrentLanguage(c.language);
        TMDHelpStructure help;
        ASSERT_TRUE(run(help));
        // Each language has its own folder, so the second run cannot pick up a page written by the
        // first.
        const QString out = temp.path() + QStringLiteral("/MenuOut-") + QString::fromLatin1(c.data) + QLatin1Char('/');
        QDir().mkpath(out);
        help.SaveToFile(out + QStringLiteral("help.md"), out + QStringLiteral("index.md"));
        QByteArray all;
        // Only the menu page, the detail's form page and the index are compared here.
        for (const QString& name : {QStringLiteral("1000.md"), QStringLiteral("70000.md"), QStringLiteral("index.md")})
            all += "==== " + name.toUtf8() + "\n" + bytesOf(out + name) + "\n";
        ExpectSameAsData(QString::fromLatin1(c.data), all);
    }
}

TEST_F(MenuHelpTest, TheMenuPagesParseAsMarkdownWithWorkingLinks)
{
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    TMDHelpStructure help;
    ASSERT_TRUE(run(help));
    const QString out = temp.path() + QStringLiteral("/MenuParse/");
    QDir().mkpath(out);
    help.SaveToFile(out + QStringLiteral("help.md"), out + QStringLiteral("index.md"));
    QSet<qint64> pages;
    // Taken from the topics in memory, so a link in a saved file is checked against the pages the
    // generator made.
    for (const auto& topic : help.Topics())
        pages.insert(topic->TopicId);

    const TParsedMarkdown menu = ParseMarkdown(bytesOf(out + QStringLiteral("1000.md")));
    EXPECT_EQ(menu.Headings, (QStringList{"2 Vendite", "3 List of functions and procedures",
                                          "4 List of menu items in \"Amministrazione\":",
                                          "4 List of menu items in \"Zeta\":", "4 List of menu items in \"Vendite\":"}))
        << menu.Headings.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(menu.LinkTexts, (QStringList{"Ordini", "Clienti"}));
    // A function's help context names a page of its own, not written by
    // this run; every target names a page's file.
    EXPECT_EQ(menu.LinkTargets, (QStringList{"250.md", "10000.md"}));
    EXPECT_TRUE(pages.contains(10000));

    const TParsedMarkdown form = ParseMarkdown(bytesOf(out + QStringLiteral("70000.md")));
    ASSERT_FALSE(form.Headings.isEmpty());
    EXPECT_EQ(form.Headings.first(), QStringLiteral("2 Order lines"));
    EXPECT_TRUE(form.Headings.contains(QStringLiteral("3 Quantity")));
    // A form page describes each field under its own heading, whereas a class/table page lists the
    // fields in a table.
    EXPECT_TRUE(form.TableRowCells.empty());
    for (const QString& target : form.LinkTargets)
        EXPECT_TRUE(target.endsWith(QStringLiteral(".md")) && pages.contains(target.chopped(3).toLongLong()))
            << target.toStdString();

    const TParsedMarkdown index = ParseMarkdown(bytesOf(out + QStringLiteral("index.md")));
    EXPECT_FALSE(index.ListItemDepths.empty());
    // Menu items are the deepest entries: the root is at 1, the menus at 2 and their items at 3.
    EXPECT_EQ(*std::max_element(index.ListItemDepths.begin(), index.ListItemDepths.end()), 3);
}
