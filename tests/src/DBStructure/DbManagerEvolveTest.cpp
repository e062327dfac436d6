/*
 * Drives EvolveFieldDefinitions, which alters an existing table until its columns match the
 * dictionary's, against a small Firebird table holding two rows. A fixture test usually fills
 * FDict and FDictDefaults, calls Evolve, and then has Difference read the table again and compare.
 * Field definitions and defaults are parallel lists, so an index into one must stay valid in the
 * other. The dialect tests pass both definitions in directly and only script, so they need no
 * database.
 */
#include "DbManagerSupport.h"

#include "DCVDbManagerFireDACMessages.h"

namespace {

// One column of a table definition, written as a row in a test. Default is the SQL text of the
// DEFAULT clause, so a string brings its own quotes, as in "'Z'", and "" means no default.
struct Col
{
    const char* Name;
    TFieldType Type;
    int Size;
    bool Required;
    const char* Default;
};

void fill(TFieldDefs& defs, TStringList& defaults, std::initializer_list<Col> cols)
{
    // Both lists are emptied first because some tests fill the same pair more than once.
    defs.Clear();
    defaults.Clear();
    for (const Col& c : cols) {
        defs.Add(QString::fromUtf8(c.Name), c.Type, c.Size, c.Required);
        // A default is added even when it is empty. Skipping it would shift the later ones, and
        // entry i would no longer belong to field i.
        defaults.Add(QString::fromUtf8(c.Default));
    }
}

} // namespace

class DbManagerEvolve : public DbManagerFixture
{
protected:
    void SetUp() override
    {
        DbManagerFixture::SetUp();
        Exec(QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, DESCR VARCHAR(30), "
                            "QTY INTEGER DEFAULT 1, PRICE DOUBLE PRECISION)"));
        Exec(QStringLiteral("INSERT INTO ITEMS VALUES (1, 'A', 'first', 2, 1.5)"));
        // This row has NULL in DESCR and PRICE, while CODE and QTY have values in both rows. The
        // nullability test depends on that: CODE and QTY can become required, DESCR cannot.
        Exec(QStringLiteral("INSERT INTO ITEMS VALUES (2, 'B', NULL, 3, NULL)"));
    }
    // The database's definition as the manager reads it.
    void ReadDb()
    {
        bool view = false, sp = false;
        // The table may have just been altered, so the schema the manager knows is dropped before
        // the read. A failing ASSERT below leaves only this helper, and its caller carries on with
        // whatever FDb then holds.
        FManager->InvalidateSchema();
        ASSERT_TRUE(FManager->GetSQLTableDef(QStringLiteral("ITEMS"), view, sp, &FDbDefaults, FDb, FDbIndexes));
    }
    void Evolve(bool execute = true)
    {
        ReadDb();
        // Cleared on each call, so Script() and Warnings() afterwards describe this one evolution
        // and not the sum of several.
        FManager->ClearResults();
        // The argument order crosses over: the database comes first for the fields, but the
        // dictionary comes first for the defaults.
        FManager->EvolveFieldDefinitions(QStringLiteral("ITEMS"), &FDb, &FDict, &FDictDefaults, &FDbDefaults, execute);
    }
    // True when the database now matches the dictionary.
    std::string Difference()
    {
        // Reads the table again, which also refreshes FDb and FDbDefaults for the checks a test
        // makes afterwards. An empty result means no difference was found.
        ReadDb();
        QString text;
        for (int i = 0; i < FDict.Count(); ++i) {
            // Columns are paired by name. The index found, j, then selects both the database field
            // and its default, while i does the same on the dictionary side.
            const int j = FDb.IndexOf(FDict.Items(i)->Name());
            if (j < 0) {
                text += FDict.Items(i)->Name() + QStringLiteral(" missing; ");
                continue;
            }
            text += CompareFieldDefs(*FDict.Items(i), *FDb.Items(j), j, false, false, FDictDefaults.Strings(i),
                                     FDbDefaults.Strings(j));
        }
        // The loop walks the dictionary only, so a column left over in the database shows up just
        // here, for example 5 columns against 4.
        if (FDict.Count() != FDb.Count())
            text += QStringLiteral("count differs");
        return text.toStdString();
    }
    QStringList Items() { return Rows(QStringLiteral("SELECT * FROM ITEMS ORDER BY ID")); }

    TFieldDefs FDb{nullptr}, FDict{nullptr};
    TIndexDefs FDbIndexes{nullptr};
    TStringList FDbDefaults, FDictDefaults;
};

TEST_F(DbManagerEvolve, ARenamedColumnIsOneRenameAndTheOtherChangesFollowInTheSameCall)
{
    // DESCRIPTION stands where the table has DESCR, with the same type and size, and every other
    // column is unchanged. That makes it a rename, and the values must survive it.
    fill(FDict, FDictDefaults,
         {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftString, 10, true, ""},
          {"DESCRIPTION", TFieldType::ftString, 30, false, ""}, {"QTY", TFieldType::ftInteger, 0, false, "1"},
          {"PRICE", TFieldType::ftFloat, 0, false, ""}});
    Evolve();
    // Count is in script entries, three for a statement. So 3 stands for the single rename, and 6
    // further down for the rename back plus the longer CODE.
    EXPECT_EQ(FManager->SQLScript().Count(), 3) << Script().toStdString();
    EXPECT_TRUE(Script().contains(u"ALTER COLUMN \"DESCR\" TO \"DESCRIPTION\"")) << Script().toStdString();
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(Rows(QStringLiteral("SELECT DESCRIPTION FROM ITEMS ORDER BY ID")), (QStringList{"first", "<null>"}));

    // A rename together with a longer column: both in one apply.
    fill(FDict, FDictDefaults,
         {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftString, 10, true, ""},
          {"DESCR", TFieldType::ftString, 30, false, ""}, {"QTY", TFieldType::ftInteger, 0, false, "1"},
          {"PRICE", TFieldType::ftFloat, 0, false, ""}});
    // Item 1 is CODE, which goes from the 10 filled in above to 25.
    FDict.Items(1)->SetSize(25);
    Evolve();
    EXPECT_EQ(FManager->SQLScript().Count(), 6) << Script().toStdString();
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(Items(), (QStringList{"1|A|first|2|1.5", "2|B|<null>|3|<null>"}));
}

TEST_F(DbManagerEvolve, ADictionaryColumnAtAnotherPositionMeansNoRenames)
{
    // NEWCOL takes the place of PRICE with the same type, which alone would look like a rename.
    // But DESCR and CODE have changed places, so positions prove nothing here, and NEWCOL is added
    // while PRICE is dropped.
    fill(FDict, FDictDefaults,
         {{"ID", TFieldType::ftInteger, 0, true, ""}, {"DESCR", TFieldType::ftString, 30, false, ""},
          {"CODE", TFieldType::ftString, 10, true, ""}, {"QTY", TFieldType::ftInteger, 0, false, "1"},
          {"NEWCOL", TFieldType::ftFloat, 0, false, ""}});
    Evolve();
    EXPECT_FALSE(Script().contains(u" TO ")) << Script().toStdString();
    EXPECT_TRUE(Script().contains(u"ADD \"NEWCOL\"")) << Script().toStdString();
    EXPECT_TRUE(Script().contains(u"DROP \"PRICE\"")) << Script().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, CODE, DESCR, QTY FROM ITEMS ORDER BY ID")),
              (QStringList{"1|A|first|2", "2|B|<null>|3"}));
}

TEST_F(DbManagerEvolve, NullabilityChangesInPlaceAndARequiredColumnOverNullsIsReported)
{
    struct Case
    {
        const char* Name;
        bool CodeRequired, QtyRequired, DescrRequired;
        int Warnings;
    } cases[] = {
        {"required made optional", false, false, false, 0},
        {"optional made required", true, true, false, 0},
        {"required over NULLs", true, false, true, 1},
    };
    // The cases build on each other, since they all alter the same table. The first makes CODE
    // optional, the second makes CODE and QTY required, and the third makes QTY optional again and
    // tries DESCR. Reordering them changes what each one tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fill(FDict, FDictDefaults,
             {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftString, 10, c.CodeRequired, ""},
              {"DESCR", TFieldType::ftString, 30, c.DescrRequired, ""},
              {"QTY", TFieldType::ftInteger, 0, c.QtyRequired, "1"}, {"PRICE", TFieldType::ftFloat, 0, false, ""}});
        Evolve();
        EXPECT_EQ(FManager->Warnings(), c.Warnings) << Log().toStdString();
        // An ADD would mean that a column was rebuilt through a new one instead of being altered
        // where it stands.
        EXPECT_FALSE(Script().contains(u"ADD ")) << Script().toStdString();
        EXPECT_EQ(Items(), (QStringList{"1|A|first|2|1.5", "2|B|<null>|3|<null>"}));
        if (c.Warnings == 0) {
            EXPECT_EQ(Difference(), "");
        } else {
            // Evolve filled FDb before it altered anything, so the table is read again. DESCR,
            // item 2, must still be optional because the second row holds NULL in it.
            ReadDb();
            EXPECT_FALSE(FDb.Items(2)->Required());
            EXPECT_TRUE(Log().contains(u"DESCR")) << Log().toStdString();
        }
    }
}

TEST_F(DbManagerEvolve, DefaultsAreSetAndDropped)
{
    // Against the table, CODE gains 'Z', PRICE gains 0 and QTY loses its 1.
    fill(FDict, FDictDefaults,
         {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftString, 10, true, "'Z'"},
          {"DESCR", TFieldType::ftString, 30, false, ""}, {"QTY", TFieldType::ftInteger, 0, false, ""},
          {"PRICE", TFieldType::ftFloat, 0, false, "0"}});
    Evolve();
    EXPECT_EQ(Difference(), "");
    // Relies on the Difference() call above having reloaded FDbDefaults. Entry 1 is CODE and entry
    // 3 is QTY.
    EXPECT_EQ(FDbDefaults.Strings(1), QStringLiteral("'Z'"));
    EXPECT_EQ(FDbDefaults.Strings(3), QString());
}

TEST_F(DbManagerEvolve, ScriptOnlyLeavesTheDatabaseAndScriptsWhatARunExecutes)
{
    // Mixes several changes: CODE grows from 10 to 20, becomes optional and gains a default, DESCR
    // disappears, QTY becomes required with default 5, and NOTE is new.
    fill(FDict, FDictDefaults,
         {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftString, 20, false, "'Z'"},
          {"QTY", TFieldType::ftInteger, 0, true, "5"}, {"PRICE", TFieldType::ftFloat, 0, false, ""},
          {"NOTE", TFieldType::ftMemo, 0, false, ""}});
    // The run that only scripts has to come first. It leaves the table as it was, so the executing
    // run starts from the same columns and must produce the same text.
    Evolve(false);
    const QString scriptOnly = Script();
    EXPECT_FALSE(scriptOnly.isEmpty());
    EXPECT_EQ(Items(), (QStringList{"1|A|first|2|1.5", "2|B|<null>|3|<null>"}));
    Evolve(true);
    EXPECT_EQ(Script().toStdString(), scriptOnly.toStdString());
    EXPECT_EQ(Difference(), "");
    CompareWithExpected(QStringLiteral("evolve-FB.sql"), scriptOnly);
}

TEST_F(DbManagerEvolve, MissingDefinitionsAreRefusedBeforeAnything)
{
    FManager->ClearResults();
    const QString message = ExceptionMessage([&] {
        // Called directly because Evolve would pass a definition it has just read. The database
        // fields are null while the dictionary's are present, and the call must raise before it
        // scripts a statement or starts a transaction.
        FManager->EvolveFieldDefinitions(QStringLiteral("ITEMS"), nullptr, &FDict, nullptr, nullptr, true);
    });
    EXPECT_EQ(message, DCVDbManagerFireDACMessages::ERR_EVOLVE_DEFINITIONS_MISSING());
    EXPECT_EQ(Script(), QString());
    EXPECT_FALSE(FManager->SQLMetaData->InTransaction());
}

TEST_F(DbManagerEvolve, AFailingStatementRollsTheOpenStepBack)
{
    Exec(QStringLiteral("INSERT INTO ITEMS VALUES (3, 'C', 'third', 1, 2)"));
    // CODE becomes an integer although the rows hold 'A', 'B' and 'C', which cannot be converted.
    // Unlike a required column over NULLs, this raises an exception, and the old column must keep
    // its values.
    fill(FDict, FDictDefaults,
         {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftInteger, 0, true, ""},
          {"DESCR", TFieldType::ftString, 30, false, ""}, {"QTY", TFieldType::ftInteger, 0, false, "1"},
          {"PRICE", TFieldType::ftFloat, 0, false, ""}});
    EXPECT_THROW(Evolve(), EDatabaseError);
    EXPECT_FALSE(FManager->SQLMetaData->InTransaction());
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE FROM ITEMS ORDER BY ID")), (QStringList{"A", "B", "C"}));
}

// The texts of the other dialects, scripted without a server.
TEST(DbManagerEvolveDialects, ScriptsOfEveryDialectMatchTheExpectedFiles)
{
    for (const char* driver : {"MSSQL", "Ora", "DB2"}) {
        TTestDbManager m;
        // The driver name alone selects the dialect. No connection is opened, which works because
        // the call below has execute set to false.
        m.SQLMetaData->Params().SetValues(QStringLiteral("DriverID"), QString::fromUtf8(driver));
        TFieldDefs db(nullptr), dict(nullptr);
        TStringList dbDefaults, dictDefaults;
        fill(db, dbDefaults,
             {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftString, 10, true, "'A'"},
              {"DESCR", TFieldType::ftString, 30, false, ""}, {"OLDCOL", TFieldType::ftInteger, 0, false, "0"}});
        fill(dict, dictDefaults,
             {{"ID", TFieldType::ftInteger, 0, true, ""}, {"CODE", TFieldType::ftString, 20, false, "'B'"},
              {"DESCR", TFieldType::ftString, 30, true, ""}, {"NEWCOL", TFieldType::ftInteger, 0, true, "7"}});
        m.EvolveFieldDefinitions(QStringLiteral("ITEMS"), &db, &dict, &dictDefaults, &dbDefaults, false);
        // The log is placed before the script, so the messages a dialect gives are compared as
        // well as its statements.
        CompareWithExpected(QStringLiteral("evolve-%1.sql").arg(QString::fromUtf8(driver)),
                            m.LogResult().Text() + m.SQLScript().Text());
    }
}

TEST(DbManagerEvolveDialects, AStatementWithoutTextForTheDialectIsAWarningNotAnEmptyStatement)
{
    TTestDbManager m;
    m.SQLMetaData->Params().SetValues(QStringLiteral("DriverID"), QStringLiteral("DB2"));
    TFieldDefs db(nullptr), dict(nullptr);
    TStringList dbDefaults, dictDefaults;
    // OLDNAME and NEWNAME share position, type and nullability, so this is taken as a rename. DB2
    // has no text for it here, and the single warning names both the statement and the column.
    fill(db, dbDefaults, {{"ID", TFieldType::ftInteger, 0, true, ""}, {"OLDNAME", TFieldType::ftInteger, 0, false, ""}});
    fill(dict, dictDefaults, {{"ID", TFieldType::ftInteger, 0, true, ""}, {"NEWNAME", TFieldType::ftInteger, 0, false, ""}});
    m.EvolveFieldDefinitions(QStringLiteral("ITEMS"), &db, &dict, &dictDefaults, &dbDefaults, false);
    EXPECT_EQ(m.Warnings(), 1);
    EXPECT_TRUE(m.LogResult().Text().contains(u"RENAME COLUMN")) << m.LogResult().Text().toStdString();
    EXPECT_TRUE(m.LogResult().Text().contains(u"ITEMS.OLDNAME")) << m.LogResult().Text().toStdString();
    // Neither the rename nor an add and drop that would lose the values.
    EXPECT_EQ(m.SQLScript().Text().toStdString(), "");
}
