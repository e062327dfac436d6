/*
 * Checks the triggers of a dictionary table: how the kind chosen for a trigger sets its name and
 * settings, how its help number follows from the table's, and how its SQL text moves to an
 * external file. The fixture holds one table, ORDERS, with the fields CDORD and NOTE, and the
 * tests hang their triggers on it. Storing that table is what writes a trigger's text to its file,
 * so the checks on external files run through orders->Store.
 */
#include "ExtDictTestSupport.h"

#include "PzWin32.h"

namespace {

using namespace DictGlobal;

class ExtDictTrigger : public ExtDictTest
{
protected:
    void SetUp() override
    {
        ExtDictTest::SetUp();
        // kindOf retrieves these kinds by Id, so their files are written before a test sets one.
        for (const char* id : {"T", "I", "U", "D", "F", "0"})
            writeFile(QStringLiteral("DICTTRIGGERTYPE/TDictTriggerType.%1.1.xml").arg(QLatin1String(id)),
                      lookupFile("TDictTriggerType", QLatin1String(id)));
        orders = newTable(QStringLiteral("ORDERS"));
        addField(orders.get(), QStringLiteral("CDORD"));
        addField(orders.get(), QStringLiteral("NOTE"));
    }
    TPersaObjectPtr<TBvDictTriggerType> kindOf(const QString& id)
    {
        return TPersaObjectPtr<TBvDictTriggerType>(TBvDictTriggerType::Retrieve(id, false, false, connector.get()));
    }
    // The caller must not free the result: the table takes the trigger over. The pointer is read
    // before release() empties the holder, and it is good only as long as orders lives.
    TBvDictTrigger* addTrigger()
    {
        TPersaObjectPtr<TBvDictTrigger> trigger(TPersaObject::Create<TBvDictTrigger>(connector.get()));
        TBvDictTrigger* result = trigger.get();
        orders->AddDictTrigger(trigger.release());
        return result;
    }
    void TearDown() override
    {
        // Given back while the connector is still there.
        orders.reset();
        ExtDictTest::TearDown();
    }
    TPersaObjectPtr<TBvDictTable> orders;
};

TEST_F(ExtDictTrigger, KindsNameTheTriggerAfterItsTable)
{
    TBvDictTrigger* history = addTrigger();
    history->SetTrgAuto(kindOf(QStringLiteral("T")).get());
    EXPECT_EQ(history->TrgName(), QStringLiteral("ST_ORDERS"));
    EXPECT_TRUE(history->isTriggerStoricizza());
    EXPECT_TRUE(history->isTriggerAuto());

    // Without the audit table the trigger keeps its name.
    TBvDictTrigger* audit = addTrigger();
    audit->SetTrgName(QStringLiteral("TR_AUDIT"));
    // This kind needs the BVAUDIT table in the store. When it is missing the setter raises and the
    // name stays; the same call works once BVAUDIT has been stored.
    ExpectRaises<EBvPersaError>([&] { audit->SetTrgAuto(kindOf(QStringLiteral("U")).get()); },
                                QStringLiteral("La tabella BVAUDIT a cui il trigger TR_AUDIT fa riferimento non esiste "
                                               "nel Dizionario Dati."));
    EXPECT_EQ(audit->TrgName(), QStringLiteral("TR_AUDIT"));
    TPersaObjectPtr<TBvDictTable> bvaudit(newTable(QStringLiteral("BVAUDIT")));
    bvaudit->Store(TPersaConflictAction::caFail);
    audit->SetTrgAuto(kindOf(QStringLiteral("U")).get());
    EXPECT_EQ(audit->TrgName(), QStringLiteral("AU_UPDATE_ORDERS"));
    EXPECT_EQ(audit->TrgStLgTab(), QStringLiteral("BVAUDIT"));
    // The table the trigger reads follows its kind: INSERTED for an update, DELETED for a delete.
    EXPECT_EQ(audit->GetTabellaTrigger(), QStringLiteral("INSERTED"));
    audit->SetTrgAuto(kindOf(QStringLiteral("D")).get());
    EXPECT_EQ(audit->GetTabellaTrigger(), QStringLiteral("DELETED"));

    // A manual trigger drops the history settings.
    history->SetTrgStFld(QStringLiteral("cdord;note"));
    EXPECT_EQ(history->GetTriggerStoricoFieldNames(), (QStringList{"CDORD", "NOTE"}));
    // The list is split at semicolons and upper-cased, and a name that is no field of ORDERS is
    // refused.
    ExpectRaises<EBvPersaError>([&] { history->SetTrgStFld(QStringLiteral("NONE")); },
                                QStringLiteral("Il campo NONE del trigger ST_ORDERS non esiste nella tabella ORDERS"));
    history->SetTrgAuto(kindOf(QStringLiteral("F")).get());
    EXPECT_TRUE(history->TrgStFld().isEmpty());
    history->SetTrgCustomSql(QStringLiteral("select 1"));
    EXPECT_TRUE(history->TrgCustomSql().isEmpty());
    EXPECT_FALSE(history->isTriggerAuto());
    TBvDictTrigger* plain = addTrigger();
    EXPECT_FALSE(plain->isTriggerAuto());
    EXPECT_TRUE(plain->GetAzioneAuditing().isEmpty());
}

TEST_F(ExtDictTrigger, HelpNumbersByPosition)
{
    addTrigger();
    addTrigger();
    TBvDictTrigger* third = addTrigger();
    orders->SetId_help(1010000);
    third->CalcIdHelp(2);
    // The number is the table's plus 9900 plus the position passed in: 1010000 + 9900 + 2 =
    // 1019902.
    EXPECT_EQ(third->Id_Help(), 1019902);
    // A table without a number gives its triggers none: the result is 0, not 9902.
    orders->SetId_help(0);
    third->CalcIdHelp(2);
    EXPECT_EQ(third->Id_Help(), 0);
}

TEST_F(ExtDictTrigger, ExternalFilesTakeTheTextOnStore)
{
    const QString sqlFolder = root + QStringLiteral("SQL/");
    QDir().mkpath(sqlFolder);
    TBvDictTrigger* trigger = addTrigger();
    // Naming the file also names the trigger, after the file without its folder and extension.
    trigger->SetTrgMsSqlFileName(sqlFolder + QStringLiteral("TR_ORDERS_LOG.sql"));
    EXPECT_EQ(trigger->TrgName(), QStringLiteral("TR_ORDERS_LOG"));
    EXPECT_TRUE(trigger->GetIsExternal());
    // A file named but missing is an error when read, and is made on store.
    ExpectRaises<EInOutError>([&] { trigger->GetMsSqlContent(); },
                              QStringLiteral("Errore: file \"%1TR_ORDERS_LOG.sql\" non trovato!").arg(sqlFolder));
    trigger->SetTrgMsSql(QStringLiteral("-- caffè\r\nSELECT 1\r\n"));
    // Store moves the text into the file and empties the property; from then on GetMsSqlContent
    // reads it from the file.
    orders->Store(TPersaConflictAction::caFail);
    EXPECT_TRUE(trigger->TrgMsSql().isEmpty());
    const QByteArray written = bytesOf(sqlFolder + QStringLiteral("TR_ORDERS_LOG.sql"));
    // The file uses one byte for "è", E8, where UTF-8 would need C3 A8. Line ends stay CR LF.
    EXPECT_EQ(written, QByteArray("-- caff\xE8\r\nSELECT 1\r\n"));
    EXPECT_EQ(trigger->GetMsSqlContent(), QStringLiteral("-- caffè\r\nSELECT 1\r\n"));
    // The same text again leaves the file as it is.
    QFile::setPermissions(sqlFolder + QStringLiteral("TR_ORDERS_LOG.sql"), QFileDevice::ReadOwner);
    trigger->SetTrgMsSql(QStringLiteral("-- caffè\r\nSELECT 1\r\n"));
    // The file is read-only now, so a needless rewrite would fail. The property is emptied all the
    // same.
    EXPECT_NO_THROW(orders->Store(TPersaConflictAction::caFail));
    EXPECT_TRUE(trigger->TrgMsSql().isEmpty());
    QFile::setPermissions(sqlFolder + QStringLiteral("TR_ORDERS_LOG.sql"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ExtDictTrigger, UnsafeOrUnencodableFilesAreRefusedWithNothingWritten)
{
    QTemporaryDir elsewhere;
    TBvDictTrigger* trigger = addTrigger();
    trigger->SetTrgName(QStringLiteral("TR_OUT"));
    orders->Store(TPersaConflictAction::caFail);
    const QString tableFile = root + QStringLiteral("TABLES/TDictTable.ORDERS.1.xml");
    const QByteArray before = bytesOf(tableFile);
    // The first path lies outside the dictionary folder, the second climbs above it through "..",
    // and the third is inside but its text holds U+4E2D, which the one-byte encoding cannot
    // express.
    struct Case
    {
        QString fileName;
        QString text;
    } cases[] = {
        {elsewhere.path() + QStringLiteral("/x.sql"), QStringLiteral("SELECT 1")},
        {root + QStringLiteral("SQL/../../x.sql"), QStringLiteral("SELECT 1")},
        {root + QStringLiteral("SQL/y.sql"), QStringLiteral("SELECT '\u4E2D'")},
    };
    // A link inside the folder that points outside it.
    QDir().mkpath(root + QStringLiteral("SQL"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("SQL/out")));
    Case linked{root + QStringLiteral("SQL/out/z.sql"), QStringLiteral("SELECT 1")};
    for (const Case& c : {cases[0], cases[1], cases[2], linked}) {
        // Sets the attribute directly, since SetTrgMsSqlFileName would also rename the trigger.
        trigger->_TrgMsSqlFileName->SetValue(c.fileName);
        trigger->SetTrgMsSql(c.text);
        EXPECT_THROW(orders->Store(TPersaConflictAction::caFail), EInOutError) << c.fileName.toStdString();
        // The text has reached no file, so it must stay in the property. The table's file must be
        // unchanged too, which means the external file is dealt with before the table is written.
        EXPECT_EQ(trigger->TrgMsSql(), c.text);
        EXPECT_FALSE(QFile::exists(ExpandFileNameMacros(c.fileName))) << c.fileName.toStdString();
        EXPECT_EQ(bytesOf(tableFile), before);
    }
    // Covers the link case as well: z.sql would have ended up here.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    // The folder "{DictionaryPath}" names is allowed too.
    SetDictionaryPath(elsewhere.path() + QLatin1Char('/'));
    trigger->_TrgMsSqlFileName->SetValue(elsewhere.path() + QStringLiteral("/ok.sql"));
    trigger->SetTrgMsSql(QStringLiteral("SELECT 2"));
    EXPECT_NO_THROW(orders->Store(TPersaConflictAction::caFail));
    EXPECT_EQ(bytesOf(elsewhere.path() + QStringLiteral("/ok.sql")), QByteArray("SELECT 2"));
    SetDictionaryPath(QString());
}

} // namespace
