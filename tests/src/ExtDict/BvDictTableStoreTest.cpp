/*
 * Checks how dictionary tables are written to and read from the XML store, and which rules their
 * setters and renumbering calls enforce. A typical test builds a table with newTable, fills it
 * through setters, calls Store, and then looks at the file under root or at a copy retrieved
 * through connector. Name setters upper-case and check a value at once, while a clash with another
 * stored table can also surface in Store. Two switches, SkipDictChecks and CleanComments, steer
 * part of this and are set before the calls they affect.
 */
#include "ExtDictTestSupport.h"

namespace {

using namespace DictGlobal;

class ExtDictTableStore : public ExtDictTest
{
};

TEST_F(ExtDictTableStore, AStoredTableIsWrittenWithTheOlderProductsClassNames)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("zone")));
    EXPECT_EQ(table->Id(), QStringLiteral("ZONE"));
    table->SetTabDesc(QStringLiteral("Zone"));
    TBvDictField* code = addField(table.get(), QStringLiteral("cdzona"));
    code->SetFldLen(4);
    code->SetFldKind(kind(QStringLiteral("Data")).get());
    table->Store(TPersaConflictAction::caFail);
    const QString fileName = root + QStringLiteral("TABLES/TDictTable.ZONE.1.xml");
    const QByteArray written = bytesOf(fileName);
    ASSERT_FALSE(written.isEmpty());
    // The class is TBvDictTable in the code but TDictTable in the file's tags and name. The search
    // covers nested objects too, such as the field and its type.
    EXPECT_FALSE(written.contains("TBvDict")) << written.toStdString();
    EXPECT_TRUE(written.contains("<TDictTable>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<TDictField>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<TDictFieldType>")) << written.toStdString();
    // Read back and stored unchanged: the same bytes.
    table.reset();
    reopenStore();
    TPersaObjectPtr<TBvDictTable> again(TBvDictTable::Retrieve(QStringLiteral("ZONE"), false, false, connector.get()));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->DictFieldCount(), 1);
    EXPECT_EQ(again->GeTBvDictFields(0)->FldLen(), 4);
    EXPECT_EQ(again->GeTBvDictFields(0)->FieldType(), 1);
    // No help number was set above: the table received 1010000 by being stored, and its field at
    // position 0 got that number plus 1.
    EXPECT_EQ(again->Id_help(), 1010000);
    EXPECT_EQ(again->GeTBvDictFields(0)->Id_help(), 1010001);
    again->Store(TPersaConflictAction::caFail);
    EXPECT_EQ(bytesOf(fileName), written);
}

TEST_F(ExtDictTableStore, NameHelpNumberAndCacheRules)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("ordini")));
    EXPECT_EQ(table->TabLgName(), QStringLiteral("ORDINI"));
    table->SetTabLgName(QStringLiteral("Ordini"));
    EXPECT_EQ(table->Id(), QStringLiteral("ORDINI"));
    // A refused name leaves the old one in place. The reserved prefix is found in any case, so
    // SysOrdini fails and is reported as SYSORDINI.
    ExpectRaises<EBvPersaError>([&] { table->SetTabLgName(QString()); }, CAMPO_OBBLIGATORIO());
    ExpectRaises<EBvPersaError>([&] { table->SetTabLgName(QStringLiteral("SysOrdini")); },
                                QStringLiteral("Il nome della tabella SYSORDINI inizia con il prefisso riservato SYS."));
    EXPECT_EQ(table->TabLgName(), QStringLiteral("ORDINI"));

    // Accepted are 0 and the multiples of 10000 from 1000000 to 999699999. So 1015000 fails as no
    // multiple, 10000 is a multiple but below the minimum, and 999690000 is the largest number
    // that meets both rules.
    struct Case
    {
        int value;
        bool accepted;
    } cases[] = {{0, true}, {1000000, true}, {1015000, false}, {999700000, false}, {999690000, true}, {10000, false}};
    for (const Case& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(table->SetId_help(c.value)) << c.value;
        } else {
            EXPECT_THROW(table->SetId_help(c.value), EBvPersaError) << c.value;
        }
    }
    ExpectRaises<EBvPersaError>([&] { table->SetId_help(1015000); }, QStringLiteral("L'ID Help deve essere un multiplo di 10000"));
    ExpectRaises<EBvPersaError>([&] { table->SetId_help(999700000); },
                                QStringLiteral("L'ID Help 999700000 di ORDINI non rientra nei limiti consentiti: "
                                               "minimo: 1000000; massimo: 999699999."));

    // In-memory and cached exclude each other, and the setter called last wins: turning the cache
    // on clears the in-memory flag together with its records, and turning in-memory on clears the
    // cache flag.
    table->SetTabInMem(true);
    table->SetTimRecords(QStringLiteral("1|A"));
    table->SetTabCache(true);
    EXPECT_FALSE(table->TabInMem());
    EXPECT_TRUE(table->TimRecords().isEmpty());
    table->SetTabInMem(true);
    EXPECT_FALSE(table->TabCache());
    table->SetTabGroup(QStringLiteral("vendite"));
    EXPECT_EQ(table->TabGroup(), QStringLiteral("VENDITE"));
}

TEST_F(ExtDictTableStore, HelpNumbersStartAt1010000AndRenumberingDoesNotClimb)
{
    for (const char* name : {"A1", "A2", "A3"}) {
        TPersaObjectPtr<TBvDictTable> table(newTable(QLatin1String(name)));
        table->Store(TPersaConflictAction::caFail);
    }
    // Retrieves the tables anew on each call; -1 stands for one that could not be retrieved and
    // makes the comparison fail.
    auto numbers = [&] {
        std::vector<int> result;
        for (const char* name : {"A1", "A2", "A3"}) {
            TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(QLatin1String(name), false, false, connector.get()));
            result.push_back(table ? table->Id_help() : -1);
        }
        return result;
    };
    EXPECT_EQ(numbers(), (std::vector<int>{1010000, 1020000, 1030000}));
    // If a run counted on from the highest number in use, the first would give 1040000 to 1060000
    // and the next would go on from there. The result is sorted because which table gets which
    // number is left open.
    for (int run = 0; run < 3; ++run) {
        TBvDictTable::CalcTuttiIdHelp(connector.get(), true);
        std::vector<int> after = numbers();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, (std::vector<int>{1010000, 1020000, 1030000})) << run;
    }
    EXPECT_EQ(TBvDictTable::GetLastIDHelp(connector.get()), 1030000);
}

TEST_F(ExtDictTableStore, NamesAreSharedAcrossTablesAndTheirParts)
{
    TPersaObjectPtr<TBvDictTable> first(newTable(QStringLiteral("CLIENTI")));
    TPersaObjectPtr<TBvDictIndex> index(TPersaObject::Create<TBvDictIndex>(connector.get()));
    index->SetKeyLgName(QStringLiteral("IX_NOME"));
    first->AddDictIndex(index.release());
    TPersaObjectPtr<TBvDictTrigger> trigger(TPersaObject::Create<TBvDictTrigger>(connector.get()));
    trigger->SetTrgName(QStringLiteral("TR_CLIENTI"));
    first->AddDictTrigger(trigger.release());
    first->Store(TPersaConflictAction::caFail);
    TPersaObjectPtr<TBvDictTable> second(newTable(QStringLiteral("FORNITORI")));
    // Names are compared ignoring case across tables, indexes and triggers, and the message tells
    // which kind of object holds the name. So "tr_clienti" is refused because of a trigger
    // although a table is being named.
    struct Case
    {
        const char* name;
        const char* message;
    } cases[] = {{"clienti", "Il nome CLIENTI è già utilizzato da un'altra tabella."},
                 {"IX_NOME", "Il nome IX_NOME è già utilizzato da un indice."},
                 {"tr_clienti", "Il nome TR_CLIENTI è già utilizzato da un Trigger."}};
    for (const Case& c : cases)
        ExpectRaises<EBvPersaError>([&] { second->SetTabLgName(QLatin1String(c.name)); }, QString::fromUtf8(c.message));
    EXPECT_EQ(second->TabLgName(), QStringLiteral("FORNITORI"));
    // The object's own name passes.
    EXPECT_NO_THROW(TBvDictTable::VerificaDuplicazioneNome(connector.get(), QStringLiteral("CLIENTI"), first.get()));
    SkipDictChecks = true;
    EXPECT_NO_THROW(TBvDictTable::VerificaDuplicazioneNome(connector.get(), QStringLiteral("CLIENTI"), second.get()));
}

TEST_F(ExtDictTableStore, RenumberingSortsAndStoresOnlyOnChange)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("RIGHE")));
    TBvDictField* c = addField(table.get(), QStringLiteral("C"));
    c->SetFldNumFld(3);
    TBvDictField* a = addField(table.get(), QStringLiteral("A"));
    a->SetFldNumFld(1);
    TBvDictField* b = addField(table.get(), QStringLiteral("B"));
    b->SetFldNumFld(2);
    // Fields are sorted by their number and then numbered in steps of 10: A, B and C with 1, 2 and
    // 3 become 10, 20 and 30. The call also stores the table, which is why its file exists below
    // without a Store here.
    table->RinumeraCampi(10);
    ASSERT_EQ(table->DictFieldCount(), 3);
    EXPECT_EQ(table->GeTBvDictFields(0)->FldLgName(), QStringLiteral("A"));
    EXPECT_EQ(table->GeTBvDictFields(2)->FldNumFld(), 30);
    const QString fileName = root + QStringLiteral("TABLES/TDictTable.RIGHE.1.xml");
    ASSERT_TRUE(QFile::exists(fileName));
    // Removing the file makes a second write visible: the numbers already are 10, 20 and 30, so
    // the next run must not bring the file back.
    ASSERT_TRUE(QFile::remove(fileName));
    table->RinumeraCampi(10);
    EXPECT_FALSE(QFile::exists(fileName));
}

TEST_F(ExtDictTableStore, CommentsAreCleanedOnlyWhenAsked)
{
    // Each single or double quote becomes one blank. With drop set, a line equal to the marker
    // goes away and the text ends with a line break, yet a text made of the marker alone keeps it.
    // The function's result tells whether dest differs from the source.
    struct Case
    {
        const char* source;
        bool drop;
        const char* expected;
        bool changed;
    } cases[] = {
        {"Riga 'uno'\r\n\\par\r\n", true, "Riga  uno \r\n", true},
        {"\\par", true, "\\par\r\n", true},
        {"A \"B\"", false, "A  B ", true},
        {"Plain", false, "Plain", false},
    };
    CleanComments = true;
    for (const Case& c : cases) {
        QString dest;
        EXPECT_EQ(CleanCommentText(QLatin1String(c.source), dest, c.drop, QStringLiteral("\\par")), c.changed)
            << c.source;
        EXPECT_EQ(dest.toStdString(), c.expected) << c.source;
    }
    CleanComments = false;
    QString dest;
    EXPECT_FALSE(CleanCommentText(QStringLiteral("'x'"), dest, true, QStringLiteral("\\par")));
    EXPECT_EQ(dest, QStringLiteral("'x'"));
}

} // namespace

namespace {

TEST_F(ExtDictTableStore, ARenameOntoAnotherStoredTableIsRefusedBeforeAnyFileIsWritten)
{
    // Without this the setter would already refuse PRIMA; here the clash has to be caught by
    // Store.
    SkipDictChecks = true;
    TPersaObjectPtr<TBvDictTable> first(newTable(QStringLiteral("PRIMA")));
    first->SetTabDesc(QStringLiteral("First"));
    first->Store(TPersaConflictAction::caFail);
    TPersaObjectPtr<TBvDictTable> second(newTable(QStringLiteral("SECONDA")));
    second->Store(TPersaConflictAction::caFail);
    const QString firstFile = root + QStringLiteral("TABLES/TDictTable.PRIMA.1.xml");
    const QString secondFile = root + QStringLiteral("TABLES/TDictTable.SECONDA.1.xml");
    const QByteArray before = bytesOf(firstFile);
    second->SetTabLgName(QStringLiteral("prima"));
    EXPECT_THROW(second->Store(TPersaConflictAction::caFail), EBvPersaError);
    // Both files matter: PRIMA must keep its own content, and SECONDA must not be removed as the
    // old file of a rename that failed.
    EXPECT_EQ(bytesOf(firstFile), before);
    EXPECT_TRUE(QFile::exists(secondFile));
    // A rename onto a free name goes through.
    second->SetTabLgName(QStringLiteral("TERZA"));
    EXPECT_NO_THROW(second->Store(TPersaConflictAction::caFail));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("TABLES/TDictTable.TERZA.1.xml")));
}

} // namespace
