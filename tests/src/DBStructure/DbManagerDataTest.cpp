/*
 * Checks how the manager moves and changes rows: export to XML packets, import in several append
 * modes, rollback after a failed row or a stop, clearing of zero dates, and emptying or dropping
 * all tables. The fixture builds PEOPLE and NOTES from one definition and fills them, so every
 * test starts from the same three rows. Import tests typically export a table, change its rows,
 * read the file back and compare the rows as text. An import finds its target through the file
 * name, so the names given to the files are part of each case.
 */
#include "DbManagerSupport.h"

#include "DCVDbManagerFireDACMessages.h"
#include "GryGlobal.h"
#include "PzMultiLanguage.h"

namespace {

using F = TTestTable::Field;

// CLASS and ID form the key together. ENG_NAME is the language column of the translation tests,
// and the three date columns serve the zero-date test. The index is named for PEOPLE, so a second
// table built from this definition must rename it.
TTestTable people()
{
    TTestTable t;
    t.Fields = {F{"CLASS", TFieldType::ftString, 20, true}, F{"ID", TFieldType::ftInteger, 0, true},
                F{"NAME", TFieldType::ftString, 40}, F{"ENG_NAME", TFieldType::ftString, 40},
                F{"BORN", TFieldType::ftDate}, F{"STAMP", TFieldType::ftDateTime},
                F{"UPDTIMESTAMP", TFieldType::ftDateTime}};
    t.Indexes = {{"PK_PEOPLE", "CLASS;ID", {TIndexOption::ixPrimary, TIndexOption::ixUnique}}};
    return t;
}

} // namespace

// Adds a folder for the packets, separate from the one with the ini file, and two filled tables.
class DbManagerData : public DbManagerFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because CreateTables and Exec need the manager it provides.
        DbManagerFixture::SetUp();
        ASSERT_TRUE(FPump.isValid());
        CreateTables(*FManager);
        // Anna has a translation and a birth date while Bruno has neither, so the packets carry
        // both filled and null values.
        Exec(QStringLiteral("INSERT INTO PEOPLE (CLASS, ID, NAME, ENG_NAME, BORN) VALUES ('P', 1, 'Anna', 'Ann', '1990-01-02')"));
        Exec(QStringLiteral("INSERT INTO PEOPLE (CLASS, ID, NAME) VALUES ('P', 2, 'Bruno')"));
        // The bar is also the separator in the row texts compared by the tests; inside a value it
        // must survive the trip through XML unchanged.
        Exec(QStringLiteral("INSERT INTO NOTES (CLASS, ID, NAME) VALUES ('N', 1, 'first | line')"));
    }
    // Takes the manager as an argument so that it can also prepare a second one, whose Tables map
    // starts empty, on a new database.
    void CreateTables(TTestDbManager& m)
    {
        m.Tables[QStringLiteral("PEOPLE")] = people();
        m.Tables[QStringLiteral("NOTES")] = people();
        // The copied definition still says PK_PEOPLE, and Firebird does not accept the same index
        // name twice in a database.
        m.Tables[QStringLiteral("NOTES")].Indexes[0].Name = QStringLiteral("PK_NOTES");
        for (const QString& t : {QStringLiteral("PEOPLE"), QStringLiteral("NOTES")})
            m.CreateOrUpdateTable(TUpgradeMode::umAlterTable, t, t, QString(), false, false, false, true, {});
        ASSERT_EQ(m.Errors(), 0) << m.LogResult().Text().toStdString();
        m.InvalidateSchema();
    }
    QString PumpDir() const { return FPump.path() + u'/'; }
    // The order by key makes two results comparable as lists. A row reads like "P|2|Bruno|<null>".
    QStringList People() { return Rows(QStringLiteral("SELECT CLASS, ID, NAME, ENG_NAME FROM PEOPLE ORDER BY CLASS, ID")); }
    // Clears the log first, so the errors and texts a test sees afterwards belong to this import
    // alone. The empty callback means that nothing can stop it.
    bool Import(const QString& file, TPzAppendMode mode)
    {
        FManager->ClearResults();
        return FManager->ImportFromClientDataSet(file, mode, nullptr, false, {});
    }
    // Exports PEOPLE, then lets the test change the table before an import.
    QString ExportPeople()
    {
        // The file is named after the table because the import derives its target from that name.
        const QString file = PumpDir() + QStringLiteral("PEOPLE.xml");
        FManager->ExportToClientDataSet(QStringLiteral("PEOPLE"), file);
        return file;
    }

    // The folder and its packets are removed when the test object is destroyed.
    QTemporaryDir FPump;
};

TEST_F(DbManagerData, ExportedTablesImportIntoANewDatabaseRowForRow)
{
    ASSERT_TRUE(FManager->ExportXMLTablesFromDB(PumpDir(), true, {}));
    EXPECT_TRUE(QFileInfo::exists(PumpDir() + QStringLiteral("PEOPLE.xml")));
    EXPECT_TRUE(QFileInfo::exists(PumpDir() + QStringLiteral("NOTES.xml")));
    // The rows are read before FManager is replaced, since People() will then query the new
    // database.
    const QStringList before = People();
    const QStringList notes = Rows(QStringLiteral("SELECT * FROM NOTES"));

    // The alias keeps its name but now points to a new file, so the next manager starts with an
    // empty database.
    WriteIni(QStringLiteral("[TEST]\nDriverID=FB\nDatabase=%1\nCreateDatabase=Yes\n").arg(FDir.filePath(QStringLiteral("new.fdb"))));
    FManager = NewManager();
    CreateTables(*FManager);
    ASSERT_TRUE(FManager->ImportXMLTablesIntoDB(false, false, false, PumpDir(), TPzAppendMode::amAppend, true, {}, {}));
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    EXPECT_EQ(People(), before);
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM NOTES")), notes);
}

TEST_F(DbManagerData, AppendModesMeetTheExistingRows)
{
    // The file holds keys 1 (Anna) and 2 (Bruno), the table keys 1 (Changed) and 3 (Carla).
    // amAppendIfEmpty leaves the filled table alone, amReplace keeps just the file's rows, and
    // amMerge overwrites 1, adds 2 and keeps 3. amTranslations takes only "Ann" for key 1, leaves
    // its NAME as it was and does not add key 2.
    struct Case
    {
        TPzAppendMode Mode;
        QStringList Expected;
    } cases[] = {
        {TPzAppendMode::amAppendIfEmpty, {"P|1|Changed|<null>", "P|3|Carla|<null>"}},
        {TPzAppendMode::amReplace, {"P|1|Anna|Ann", "P|2|Bruno|<null>"}},
        {TPzAppendMode::amMerge, {"P|1|Anna|Ann", "P|2|Bruno|<null>", "P|3|Carla|<null>"}},
        {TPzAppendMode::amTranslations, {"P|1|Changed|Ann", "P|3|Carla|<null>"}},
    };
    const QString file = ExportPeople();
    // The language columns are those of the data languages.
    const QString languages = DataLanguages;
    // This makes ENG_NAME a translation column. The setting is global, so the old value is kept
    // and put back after the loop.
    DataLanguages = QStringLiteral("ENG");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        // Each mode changes the table, so the starting rows are built again in every round.
        Exec(QStringLiteral("DELETE FROM PEOPLE"));
        Exec(QStringLiteral("INSERT INTO PEOPLE (CLASS, ID, NAME) VALUES ('P', 1, 'Changed')"));
        Exec(QStringLiteral("INSERT INTO PEOPLE (CLASS, ID, NAME) VALUES ('P', 3, 'Carla')"));
        // amAppendIfEmpty returns true as well: skipping a table that has rows is not a failure.
        EXPECT_TRUE(Import(file, c.Mode)) << Log().toStdString();
        EXPECT_EQ(People(), c.Expected);
    }
    DataLanguages = languages;
    // Appending over the same keys fails row by row and keeps the rest.
    Exec(QStringLiteral("DELETE FROM PEOPLE WHERE ID = 2"));
    // The last case left keys 1 and 3. The file's first row collides with key 1 and is logged with
    // its record number, while its second row goes in, which makes three rows.
    EXPECT_FALSE(Import(file, TPzAppendMode::amAppend));
    EXPECT_TRUE(Log().contains(u"RecNo: 1")) << Log().toStdString();
    EXPECT_EQ(People().size(), 3);

    // Translations into a table without columns of the data languages:
    // nothing to take, no statement, no failed row.
    DataLanguages = QStringLiteral("DEU");
    Exec(QStringLiteral("DELETE FROM PEOPLE"));
    Exec(QStringLiteral("INSERT INTO PEOPLE (CLASS, ID, NAME) VALUES ('P', 1, 'Changed')"));
    EXPECT_TRUE(Import(file, TPzAppendMode::amTranslations)) << Log().toStdString();
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    // The file does hold "Ann", but ENG is not a data language at this point, so ENG_NAME stays
    // null.
    EXPECT_EQ(People(), QStringList{"P|1|Changed|<null>"});
    DataLanguages = languages;
}

TEST_F(DbManagerData, ReplaceWithAFailingRowLeavesTheTableAsItWas)
{
    // A packet of PEOPLE whose second row repeats the first one's key.
    Exec(QStringLiteral("CREATE TABLE PEOPLE2 (CLASS VARCHAR(20), ID INTEGER, NAME VARCHAR(40), ENG_NAME VARCHAR(40), "
                        "BORN DATE, STAMP TIMESTAMP, UPDTIMESTAMP TIMESTAMP)"));
    // PEOPLE2 has no primary key and so accepts both rows with the key P, 7. PEOPLE would refuse
    // the second.
    Exec(QStringLiteral("INSERT INTO PEOPLE2 (CLASS, ID, NAME) VALUES ('P', 7, 'One')"));
    Exec(QStringLiteral("INSERT INTO PEOPLE2 (CLASS, ID, NAME) VALUES ('P', 7, 'Two')"));
    FManager->Tables[QStringLiteral("PEOPLE2")] = people();
    // The table was created with plain SQL, past the manager, so a snapshot read earlier would not
    // contain it.
    FManager->InvalidateSchema();
    // The rows come from PEOPLE2, but the file name sends the import to PEOPLE. The lower-case
    // name is enough to find the table.
    FManager->ExportToClientDataSet(QStringLiteral("PEOPLE2"), PumpDir() + QStringLiteral("people.xml"));
    const QStringList before = People();
    EXPECT_FALSE(Import(PumpDir() + QStringLiteral("people.xml"), TPzAppendMode::amReplace));
    EXPECT_GE(FManager->Errors(), 1);
    // Anna and Bruno must still be there: the deletion of the old rows has to be undone together
    // with the insert of the first new one.
    EXPECT_EQ(People(), before);
}

TEST_F(DbManagerData, FilesNotNamedAfterATableOrBrokenAreRefused)
{
    // Valid packets under names that are no table of the database.
    const QString packet = ExportPeople();
    const QStringList before = People();
    // The second name carries SQL text. Like the first it must fail as a table name and must not
    // become part of a statement.
    for (const QString& name : {QStringLiteral("CUSTOMERS.xml"), QStringLiteral("PEOPLE; DELETE FROM NOTES.xml")}) {
        const QString file = PumpDir() + name;
        ASSERT_TRUE(QFile::copy(packet, file));
        // amReplace is the mode that would cost rows if the refusal came too late.
        EXPECT_FALSE(Import(file, TPzAppendMode::amReplace));
        EXPECT_EQ(FManager->Errors(), 1) << Log().toStdString();
        EXPECT_EQ(People(), before);
        QFile::remove(file);
    }

    // This name does match a table, so the import gets as far as the content, which breaks off
    // inside FIELDS.
    QFile broken(PumpDir() + QStringLiteral("notes.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>");
    broken.close();
    EXPECT_FALSE(Import(broken.fileName(), TPzAppendMode::amReplace));
    EXPECT_TRUE(Log().contains(broken.fileName())) << Log().toStdString();
    // NOTES was the target of this last import and was also named in the SQL text of the second
    // file name; its row must have survived both.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NAME FROM NOTES")), QStringList{QStringLiteral("first | line")});
}

TEST_F(DbManagerData, ZeroDatesBecomeNullExceptInExcludedFieldsByWholeName)
{
    // 1899-12-30 is day zero of the Delphi date type, the value an unset date has there. Two rows
    // with three such columns give six zero dates.
    Exec(QStringLiteral("UPDATE PEOPLE SET BORN = '1899-12-30', STAMP = '1899-12-30 00:00:00', "
                        "UPDTIMESTAMP = '1899-12-30 00:00:00'"));
    FManager->ClearResults();
    FManager->UpdateTableZeroDates(QStringLiteral("PEOPLE"), QStringLiteral("PEOPLE"), false, false, false);
    // BORN and STAMP become null in two rows, 2 x 2 = 4. UPDTIMESTAMP is excluded and contains the
    // text STAMP, so a comparison by part of the name would have spared STAMP too and left only 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT BORN, STAMP, UPDTIMESTAMP FROM PEOPLE ORDER BY ID")).join(u'\n').count(u"<null>"), 4)
        << Rows(QStringLiteral("SELECT BORN, STAMP, UPDTIMESTAMP FROM PEOPLE ORDER BY ID")).join(u'\n').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE WHERE UPDTIMESTAMP IS NULL")), QStringLiteral("0"));
    EXPECT_TRUE(Log().contains(u"PEOPLE")) << Log().toStdString();
}

TEST_F(DbManagerData, DatabaseVersionComesFromTheConfigurationTable)
{
    Exec(QStringLiteral("CREATE TABLE CONFIG (DBVERSION VARCHAR(10))"));
    FManager->InvalidateSchema();
    // The table exists but has no row yet. That raises the not-found message; no empty version is
    // returned.
    EXPECT_EQ(ExceptionMessage([&] { FManager->GetDbVersion(QStringLiteral("CONFIG"), QStringLiteral("DBVERSION")); }),
              DCVDbManagerFireDACMessages::DBVERSION_NOT_FOUND());
    Exec(QStringLiteral("INSERT INTO CONFIG VALUES ('1.2.3')"));
    EXPECT_EQ(FManager->GetDbVersion(QStringLiteral("CONFIG"), QStringLiteral("DBVERSION")), QStringLiteral("1.2.3"));
    // A table argument that holds more than a name ends in a database error, not in a version.
    EXPECT_THROW(FManager->GetDbVersion(QStringLiteral("CONFIG; DROP TABLE PEOPLE"), QStringLiteral("X")), EDatabaseError);
}

TEST_F(DbManagerData, DeletingAllTablesDropsThePhysicalOnes)
{
    // Procedures, views and relations report success without doing anything, which leaves the
    // tables as the part of DeleteDB under test.
    struct TDropAll : TTestDbManager
    {
        bool ComputeStoredProc(bool, bool, bool, bool, const QString&, const QString&, const TPzProgressEvent&) override { return true; }
        bool ComputeViews(bool, bool, bool, const QString&, const QString&, const TPzProgressEvent&) override { return true; }
        bool ComputeRelations(bool, bool, bool, bool, const QString&, const QString&, const QString&,
                              const TPzProgressEvent&) override { return true; }
    };
    // This table has no entry in Tables, so it must outlive the deletion.
    Exec(QStringLiteral("CREATE TABLE FOREIGN_T (X INTEGER)"));
    TDropAll m;
    m.SetDictionaryParams(FDir.path() + u'/', QStringLiteral("FDconnections.ini"), nullptr);
    // The fixture's manager is released before another one opens the same database.
    FManager.reset();
    bool xml = false, alter = false;
    QString company;
    m.OpenDB(QStringLiteral("TEST"), xml, alter, company);
    m.Tables[QStringLiteral("PEOPLE")] = people();
    // The index name is not adapted here, because these definitions are used to drop tables and
    // not to build them.
    m.Tables[QStringLiteral("NOTES")] = people();
    ASSERT_TRUE(m.DeleteDB(false, false, false, true, {}));
    EXPECT_EQ(m.SQLScript().Text().count(u"DROP TABLE"), 2) << m.SQLScript().Text().toStdString();
    // The lookup takes lower case and answers with the catalog's spelling, or with an empty string
    // once the table is gone.
    EXPECT_EQ(m.CatalogTableName(QStringLiteral("people")), QString());
    EXPECT_EQ(m.CatalogTableName(QStringLiteral("foreign_t")), QStringLiteral("FOREIGN_T"));
    // A stop ends the run with False.
    EXPECT_FALSE(m.DeleteDB(false, false, false, true, [](const QString&, int) { return false; }));
}

TEST_F(DbManagerData, AStopDuringACopyRollsItsRowsBack)
{
    const QString file = ExportPeople();
    const QStringList before = People();
    for (TPzAppendMode mode : {TPzAppendMode::amReplace, TPzAppendMode::amAppend}) {
        SCOPED_TRACE(int(mode));
        // Append could add nothing while both keys are present. Without key 2 the file has a row
        // that would really go in, so an unchanged table means something.
        if (mode == TPzAppendMode::amAppend)
            Exec(QStringLiteral("DELETE FROM PEOPLE WHERE ID = 2"));
        // Taken after the delete, since that is the state the rollback must lead back to.
        const QStringList start = People();
        FManager->ClearResults();
        int rows = 0;
        // Calls with a negative step do not count as rows. The first row makes rows 1 and goes on;
        // the second makes it 2, the comparison fails and the import is stopped.
        const bool ok = FManager->ImportFromClientDataSet(file, mode, nullptr, false, [&](const QString&, int step) {
            return step < 0 || ++rows < 2; // stop at the second row
        });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(Log().contains(GryGlobal::ERR_OP_INTERROTTA())) << Log().toStdString();
        EXPECT_EQ(People(), start);
    }
    Q_UNUSED(before);
}

TEST_F(DbManagerData, EmptyingAllTablesKeepsThem)
{
    FManager->ClearResults();
    ASSERT_TRUE(FManager->EmptyDB(false, false, false, true, {}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTES")), QStringLiteral("0"));
    // Two tables with three script lines each make six, so each table is emptied by one statement.
    EXPECT_EQ(FManager->SQLScript().Count(), 6) << Script().toStdString();
    EXPECT_FALSE(FManager->CatalogTableName(QStringLiteral("PEOPLE")).isEmpty());
}
