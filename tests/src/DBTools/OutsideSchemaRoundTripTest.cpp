// A Firebird database written by hand elsewhere (tests/data/dbtools/
// outside-schema.sql, run with isql-fb) goes through the structure window:
// import into a new dictionary, create a new database from it, verify, the
// data pump, and the dictionary applied back to its own source.
//
// The expected columns and defaults below are written by hand from the
// fixture and from what `isql-fb -x` shows of it (CREATE TABLE COUNTRY
// (CODE CHAR(2) NOT NULL, ..., ENABLED BOOLEAN DEFAULT TRUE, NOTE CHAR(1)
// DEFAULT NULL, PRIMARY KEY (CODE), UNIQUE (NAME)) and so on).

#include "FDBStructureNv.h"

#include "DbToolsCommon.h"
#include "DbWindowsSupport.h"
#include "FLogResult.h"
#include "FProgressForm.h"

#include "DCVDbManagerFireDAC.h"
#include "DCVDbManagerFireDACMessages.h"
#include "DTavorin.h"
#include "DictModel.h"
#include "ExtDictRegistration.h"
#include "GryGlobal.h"
#include "PersaObjectReference.h"
#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "PzFireDAC.h"
#include "PzMultiLanguage.h"
#include "PzPersaPresentation.h"
#include "TestEnvironment.h"

#include "ActnList.h"
#include "ExtCtrls.h"
#include "FPzSelectOptions.h"
#include "Forms.h"
#include "ComCtrls.h"
#include "StdCtrls.h"

#include "DataSet.h"
#include "Fields.h"
#include "StringList.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTimer>
#include <memory>

using namespace GryGlobal;

namespace {

// Holds what one log window showed. Run copies caption and lines out before it closes the form, so
// tests can read them after the form has gone.
struct TShown
{
    QString Caption;
    QStringList Lines;
};

// The settings of a new dictionary for outside databases: no persistence
// columns, imported tables in the module MOUTSIDE under no framework class.
const char* const kSettings = "[GRYPHELX]\r\nNAME=Outside\r\nSTORAGEUPPERCASE=1\r\n"
                              "[DBUpgrade]\r\nPersaObjectSupport=0\r\n"
                              "[ClassImport]\r\nModuleName=MOUTSIDE\r\nParentClassName=\r\n";

// Each test gets its own dictionary folder, a source database built by isql-fb, and a data module
// opened on that folder. The window comes later, from the first Connect, so a test that needs none
// never makes one. A usual test calls Connect, queues the dialog answers, starts an action through
// Run, then reads Log, Rows or Imported.
class OutsideSchemaRoundTrip : public DbWindowsFixture
{
protected:
    // Runs once for the whole suite, so the class registrations are shared by its tests and are in
    // place before SetUp opens the first repository.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
        RegisterDictModelPersistentClasses();
        RegisterExtDictPersistentClasses();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    // The settings, the module file and the connections file are written before the data module
    // opens the folder, as they are what it finds there. TearDown undoes the global state set
    // here.
    void SetUp() override
    {
        DbWindowsFixture::SetUp();
        PersaCreateObjectNotifiers();
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        // Root keeps its trailing slash because file names are appended to it directly.
        Root = Path(QStringLiteral("Dict")) + u'/';
        QDir().mkpath(Root + QStringLiteral("XMLModules"));
        Source = Path(QStringLiteral("source.fdb"));
        // An ASSERT inside a helper returns from that helper only. The wrapper makes SetUp stop
        // too, so no test goes on without its source database.
        ASSERT_NO_FATAL_FAILURE(RunIsql(Source, TestDataDir() + QStringLiteral("/dbtools/outside-schema.sql")));
        Write(Root + QStringLiteral("Tavorin.ini"), QString::fromLatin1(kSettings));
        // The Id has to match ModuleName in kSettings: an import whose module setting names no
        // existing module is stopped, as the last test shows.
        Write(Root + QStringLiteral("XMLModules/TDictModule.MOUTSIDE.1.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TDictModule>\n  <Id>MOUTSIDE</Id>\n"
                             "  <ModName>MOutside</ModName>\n</TDictModule>\n"));
        // The tests choose a connection by its position: 0 is SOURCE, 1 is COPY. Only COPY has
        // CreateDatabase=Yes, since copy.fdb does not exist yet, while source.fdb was made just
        // above.
        Write(Root + QStringLiteral("FDconnections.ini"),
              QStringLiteral("[SOURCE]\r\nDriverID=FB\r\nDatabase=%1\r\nUser_Name=SYSDBA\r\nPassword=x\r\n"
                             "CharacterSet=UTF8\r\n"
                             "[COPY]\r\nDriverID=FB\r\nDatabase=%2\r\nCreateDatabase=Yes\r\nUser_Name=SYSDBA\r\n"
                             "Password=x\r\nCharacterSet=UTF8\r\n")
                  .arg(Source, Path(QStringLiteral("copy.fdb"))));
        SetDictionaryPath(Root);
        dmTavorin = CreateDataModule<TdmTavorin>(nullptr);
        dmTavorin->SetDictionaryDir(Root);
        dmTavorin->OpenXMLRepository(Root);
        ::DictionaryDir = dmTavorin->DictionaryDir();
        // The do-nothing handler stays for the length of the test; TearDown puts an empty one
        // back.
        SetReconnectHandler([] {});
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: the window first, then the data module it
        // works on, then the object notifiers.
        Window.reset();
        EndProgress();
        SetReconnectHandler({});
        // The fixture owns the global data module. ReImportTheSample may have replaced the one
        // from SetUp, so this deletes whichever is current.
        delete dmTavorin;
        dmTavorin = nullptr;
        PersaFreeObjectNotifiers();
        ::DictionaryDir.clear();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        DbWindowsFixture::TearDown();
    }

    // Replaces the whole file with the text as UTF-8. The file is not opened in text mode, so the
    // \r\n of the ini texts reaches the disk unchanged. It returns void because ASSERT_TRUE needs
    // a void function.
    static void Write(const QString& file, const QString& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        f.write(text.toUtf8());
    }
    // A new database made by isql-fb from the script.
    static void RunIsql(const QString& database, const QString& script)
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << script.toStdString();
        QProcess isql;
        // With -bail isql stops at the first failing statement and ends with an error code, which
        // the exit code check below turns into a test failure. Without it a half-built source
        // could pass unnoticed.
        isql.start(QStringLiteral("/usr/bin/isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")});
        ASSERT_TRUE(isql.waitForStarted());
        // The CREATE DATABASE statement goes in ahead of the script, so the script runs in the new
        // database and need not name one. The path is filled in here only; the script's own text
        // is sent untouched.
        isql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
                       .arg(database)
                       .toUtf8());
        isql.write(f.readAll());
        // Closing the input tells isql that the script has ended. Left open, isql would wait for
        // more statements and the 60 second wait below would run out.
        isql.closeWriteChannel();
        ASSERT_TRUE(isql.waitForFinished(60000));
        ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
    }

    // Opens the connection at this position of FDconnections.ini. The first call creates the
    // window; later calls reuse it and close the open database first, so a test can move between
    // source and copy. Checkbox states set on the window therefore last across calls.
    void Connect(int alias)
    {
        if (!Window) {
            Window.reset(NewForm<TfmDBStructureNv>(nullptr));
            Window->Show();
            Window->cbPO->SetChecked(false);
        } else {
            Window->CloseDB->Execute();
        }
        Window->lbAlias->SetItemIndex(alias);
        // The click handler is called by hand after the selection is set in code, so that the
        // window takes up the alias as it would after a user's click.
        Window->lbAliasClick(nullptr);
        Window->OpenDB->Execute();
        ASSERT_TRUE(Window->Manager()->SQLMetaData->Connected());
    }
    // Executes an action that may stop in a modal log window, and returns what each such window
    // showed. The action blocks inside the window's own event loop, so a zero-delay timer polls
    // from within that loop, copies the lines and closes the form. Execute then continues, and the
    // timer re-arms itself for the next window.
    QList<TShown> Run(TAction* action)
    {
        QList<TShown> shown;
        // A std::function rather than a plain lambda, because the body has to name itself to
        // re-arm. It refers to the locals of Run, so no shot may remain pending once Run returns.
        std::function<void()> watch = [&] {
            if (fmLogResult && fmLogResult->IsModal()) {
                TShown s{fmLogResult->Caption(), {}};
                for (int i = 0; i < fmLogResult->meVerifyResult->Lines()->Count(); ++i)
                    s.Lines << fmLogResult->meVerifyResult->Lines()->Get(i);
                shown << s;
                // Setting the modal result ends the window's loop and lets the blocked action go
                // on. The lines are copied before this.
                fmLogResult->SetModalResult(mrCancel);
            }
            if (Watching)
                QTimer::singleShot(0, watch);
        };
        // Has to be set before Execute: with it off, the first shot would run once and not arm
        // another, and a log window opened later would block the test.
        Watching = true;
        QTimer::singleShot(0, watch);
        try {
            action->Execute();
        } catch (...) {
            // The exception leaves a shot pending that refers to locals of this call. With
            // Watching off, processing the events lets it run out without re-arming, and only then
            // is the exception passed on. The normal path below does the same.
            Watching = false;
            QCoreApplication::processEvents();
            throw;
        }
        Watching = false;
        QCoreApplication::processEvents();
        return shown;
    }
    // Joins the lines of all the windows into one text for searching; the captions are left out.
    static QString Text(const QList<TShown>& shown)
    {
        QStringList lines;
        for (const TShown& s : shown)
            lines << s.Lines;
        return lines.join(u'\n');
    }
    // The manager's own log, as opposed to the window text that Run returns. It belongs to the
    // current window, so Connect has to come first.
    QString Log() const { return Window->Manager()->LogResult().Text(); }
    TFDConnection* Db() const { return Window->Manager()->SQLMetaData; }
    // Returns one string per row, with the cells joined by a bar and a null shown as <null>, which
    // keeps it apart from an empty text. A null and two true booleans give "<null>|True|True". It
    // reads whichever database Connect opened last.
    QStringList Rows(const QString& sql)
    {
        QStringList out;
        const TFDResultSet rs = Db()->Execute(sql, {});
        for (const auto& row : rs.Rows) {
            QStringList cells;
            for (const auto& v : row)
                cells << (v.IsNull() ? QStringLiteral("<null>") : v.Value.ToString());
            out << cells.join(u'|');
        }
        return out;
    }
    void Exec(const QString& sql) { ExecSQLInTransaction(Db(), sql); }
    // Returns the database's error message, or an empty string when the statement was accepted.
    // Tests compare with the empty string both ways: equal means taken, different means refused.
    // An accepted statement does change the data.
    QString Refusal(const QString& sql)
    {
        try {
            Exec(sql);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // Refreshes first, so that tables just imported are found, then moves the data module to the
    // row with this physical name. Gives nullptr when the dictionary has no such table, which is
    // how tests check that something was left out.
    TDictTable* Imported(const QString& name)
    {
        dmTavorin->RefreshData();
        if (!dmTavorin->tbTables->Locate(QStringLiteral("TabPhName"), Variant(name), {}))
            return nullptr;
        return dmTavorin->CurrentTable();
    }
    // Every column of the database's tables: name, type, length, scale,
    // required and default, as the catalog has them.
    QStringList Catalog()
    {
        // A column's own null flag and default win over those of its domain, hence the order
        // inside COALESCE. The default source is a blob and is cast to text to be comparable.
        // Sorting by relation and position lets two results be compared as whole lists.
        return Rows(QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
            "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), "
            "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
            "CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(200)) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
    }
    // Answers the option dialog with its line `index` (0-based).
    static void AnswerOption(int index)
    {
        // The dialog blocks its caller, so the answer is posted beforehand and runs in the
        // dialog's event loop. It fires once and does nothing if no option dialog is modal at that
        // moment, so call it just before the action.
        QTimer::singleShot(0, [index] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* f = dynamic_cast<TfmSelectOption*>(Screen->Forms(i)); f && f->IsModal()) {
                    f->rgOptions->SetItemIndex(index);
                    f->bbSelect->Click();
                }
        });
    }
    // The Yes is queued before the action starts, because Execute does not return until its
    // questions are answered. The result holds the log windows of the import.
    QList<TShown> ImportEveryTable()
    {
        TDialogTestHook::QueueAnswers({mrYes});
        return Run(Window->ImportaTabelle);
    }

    // Defined further down, after FilesUnder, which it uses.
    void ReImportTheSample(TAppLanguage language, const QString& tag);

    QString Root, Source;
    bool Watching = false;
    // Null until the first Connect or ReImportTheSample; Connect relies on this to tell the first
    // call from later ones.
    std::unique_ptr<TfmDBStructureNv> Window;
};

} // namespace

// Imports the hand-written source and compares the dictionary with what the script declares: the
// left-out objects first, then keys, unique indexes, and finally types and defaults.
TEST_F(OutsideSchemaRoundTrip, ImportKeepsKeysDefaultsAndExactNumbersAndLeavesOutWhatItCannotHold)
{
    Connect(0);
    const QString log = Text(ImportEveryTable());
    // The view and the table with an array column are left out, each with a line.
    EXPECT_TRUE(log.contains(Format(FDBStructureNvMessages::WARN_VISTA_NON_IMPORTATA(), {QStringLiteral("V_CUSTOMER")})))
        << log.toStdString();
    EXPECT_TRUE(log.contains(Format(FDBStructureNvMessages::WARN_TABELLA_CON_ARRAY(),
                                    {QStringLiteral("MEASURE"), QStringLiteral("READINGS"),
                                     QStringLiteral("INTEGER ARRAY")})))
        << log.toStdString();
    // RATE is imported, as the Float entry in the field table below shows, but the log must still
    // mention it.
    EXPECT_TRUE(log.contains(QStringLiteral("RATE"))) << log.toStdString();
    EXPECT_EQ(Imported(QStringLiteral("V_CUSTOMER")), nullptr);
    EXPECT_EQ(Imported(QStringLiteral("MEASURE")), nullptr);

    // Every key comes back, whatever the database named its index.
    struct KeyCase
    {
        const char* table;
        QStringList key;
    } keys[] = {{"COUNTRY", {"CODE"}}, {"CUSTOMER", {"ID"}}, {"ORDER_LINE", {"ORDER_NO", "LINE_NO"}},
                {"EVENT_LOG", {"ID"}}};
    for (const KeyCase& k : keys) {
        TDictTable* table = Imported(QString::fromLatin1(k.table));
        // A fatal check, because the loops below use the table pointer.
        ASSERT_NE(table, nullptr) << k.table << "\n" << log.toStdString();
        QStringList flagged;
        for (int i = 0; i < table->DictFieldCount(); ++i)
            if (table->GetDictFields(i)->IsPrimaryKey())
                flagged << table->GetDictFields(i)->FldPhName();
        // Order counts as well: ORDER_LINE has to give ORDER_NO and then LINE_NO.
        EXPECT_EQ(flagged, k.key) << k.table;
        // No inherited persistence columns: exactly the table's own.
        for (int i = 0; i < table->DictFieldCount(); ++i)
            EXPECT_FALSE(table->GetDictFields(i)->FldPhName() == u"DX" || table->GetDictFields(i)->FldPhName() == u"CLASS")
                << k.table;
    }
    // Unique constraints, named or not, are indexes of the table.
    auto indexes = [&](const char* name) {
        // Writes each index as name=fields plus its flags, for example "UQ_COUNTRY_NAME=NAME
        // unique". The list is sorted so the dictionary's own order does not matter. A missing
        // table gives an empty list, which fails the comparison instead of crashing.
        QStringList out;
        TDictTable* table = Imported(QString::fromLatin1(name));
        for (int i = 0; table && i < table->DictIndexeCount(); ++i) {
            TDictIndex* x = table->GetDictIndexes(i);
            out << x->KeyLgName() + u'=' + x->KeyFlds() + (x->KeyUnique() ? QStringLiteral(" unique") : QString()) +
                       (x->KeyPrimary() ? QStringLiteral(" primary") : QString());
        }
        out.sort();
        return out;
    };
    // The lists are compared whole, so an extra entry, such as one for the primary key, would fail
    // too.
    EXPECT_EQ(indexes("COUNTRY"), (QStringList{"UQ_COUNTRY_NAME=NAME unique"}));
    EXPECT_EQ(indexes("CUSTOMER"), (QStringList{"IX_CUSTOMER_NAME=NAME", "UQ_CUSTOMER_CODE=CODE unique"}));

    // Defaults as the dictionary keeps them.
    auto field = [&](const char* table, const char* name) -> TDictField* {
        TDictTable* t = Imported(QString::fromLatin1(table));
        return t ? t->GetFieldByPhName(QString::fromLatin1(name)) : nullptr;
    };
    // An empty dflt means that the dictionary holds no default: COUNTRY.NOTE, declared DEFAULT
    // NULL, ends up that way. Date literals keep their quotes ('NOW'), while keywords such as
    // CURRENT_USER stand without them.
    const struct
    {
        const char *table, *name, *dflt;
        int type, precision, decimals;
    } fields[] = {
        {"COUNTRY", "NOTE", "", DictFieldTypes::String, 0, 0},
        {"COUNTRY", "ENABLED", "TRUE", DictFieldTypes::Boolean, 0, 0},
        {"CUSTOMER", "CREDIT", "0", DictFieldTypes::Currency, 10, 2},
        {"CUSTOMER", "BALANCE", "", DictFieldTypes::Currency, 18, 4},
        {"CUSTOMER", "RATE", "", DictFieldTypes::Float, 0, 0},
        {"CUSTOMER", "CREATED", "CURRENT_TIMESTAMP", DictFieldTypes::DateTime, 0, 0},
        {"CUSTOMER", "CREATED_BY", "CURRENT_USER", DictFieldTypes::String, 0, 0},
        {"EVENT_LOG", "HAPPENED", "'NOW'", DictFieldTypes::DateTime, 0, 0},
        {"EVENT_LOG", "DAY_OF", "'TODAY'", DictFieldTypes::Date, 0, 0},
        {"ORDER_LINE", "SHIPPED", "FALSE", DictFieldTypes::Boolean, 0, 0},
        {"ORDER_LINE", "QTY", "1", DictFieldTypes::Integer, 0, 0},
    };
    for (const auto& f : fields) {
        TDictField* d = field(f.table, f.name);
        ASSERT_NE(d, nullptr) << f.table << "." << f.name;
        EXPECT_EQ(d->FldDflVal(), QString::fromLatin1(f.dflt)) << f.table << "." << f.name;
        EXPECT_EQ(d->FieldType(), f.type) << f.table << "." << f.name;
        // A precision of 0 in the table means "not compared". CREDIT, with 10 and 2, is checked
        // for both precision and decimals.
        if (f.precision > 0) {
            EXPECT_EQ(d->FldPrcsn(), f.precision) << f.table << "." << f.name;
            EXPECT_EQ(d->FldDec(), f.decimals) << f.table << "." << f.name;
        }
    }
}

// One long path in which each stage needs the one before: import, create the copy, probe and empty
// it, export from the source, import into the copy, then verify and apply the dictionary on the
// source itself.
TEST_F(OutsideSchemaRoundTrip, TheCopyMadeFromTheDictionaryBehavesAsTheSourceAndTheDataPumpFillsIt)
{
    Connect(0);
    const QString importLog = Text(ImportEveryTable());
    // Taken before anything is applied to the source, as the reference for the last comparison of
    // the test.
    const QStringList sourceCatalog = Catalog();

    // A new database from the dictionary, verified clean.
    Connect(1);
    // Each action asks its own question, so a Yes is queued again before each Run.
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    EXPECT_EQ(Window->Manager()->Errors(), 0) << Log().toStdString();
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acVerificaDB);
    EXPECT_EQ(Window->Manager()->Errors(), 0) << Log().toStdString();

    // Probe inserts that leave out every column with a default, giving what
    // the source's trigger fills: the copy takes them as the source does.
    const QStringList probes = {
        "INSERT INTO COUNTRY (CODE, NAME) VALUES ('DE', 'Deutschland')",
        "INSERT INTO CUSTOMER (ID, CODE, NAME, COUNTRY) VALUES (9, 'NEU', 'Neu', 'DE')",
        "INSERT INTO ORDER_LINE (ORDER_NO, LINE_NO, CUSTOMER_ID, QTY, PRICE) VALUES (9, 1, 9, 1, 1.25)",
        "INSERT INTO EVENT_LOG (ID, TEXT) VALUES (99, 'probe')",
    };
    for (const QString& probe : probes)
        EXPECT_EQ(Refusal(probe), QString()) << probe.toStdString();
    // The new row shows the defaults at work: NOTE stays null, CREATED_BY is the current user and
    // CREATED is filled, although the insert named none of them.
    EXPECT_EQ(Rows("SELECT COUNTRY.NOTE, CUSTOMER.CREATED_BY = CURRENT_USER, CUSTOMER.CREATED IS NOT NULL "
                   "FROM COUNTRY JOIN CUSTOMER ON CUSTOMER.COUNTRY = COUNTRY.CODE WHERE COUNTRY.CODE = 'DE'"),
              (QStringList{"<null>|True|True"}));
    // A duplicate key and a duplicate unique value are refused.
    EXPECT_NE(Refusal("INSERT INTO COUNTRY (CODE, NAME) VALUES ('DE', 'Other')"), QString());
    // The code XX is new, so the primary key has no objection; only the repeated name can cause
    // the refusal.
    EXPECT_NE(Refusal("INSERT INTO COUNTRY (CODE, NAME) VALUES ('XX', 'Deutschland')"), QString());
    // The pair 9 and 1 is already there from the probes, so this tests the two-column key.
    EXPECT_NE(Refusal("INSERT INTO ORDER_LINE (ORDER_NO, LINE_NO, CUSTOMER_ID, QTY, PRICE) VALUES (9, 1, 9, 1, 1)"),
              QString());
    // ID 10 is free, which leaves the repeated code NEU as the reason for refusal.
    EXPECT_NE(Refusal("INSERT INTO CUSTOMER (ID, CODE, NAME) VALUES (10, 'NEU', 'x')"), QString());
    // Removes the probe rows, in the reverse order of their insertion. Any left behind would show
    // up as extra rows when the copy is compared with the source.
    for (const char* table : {"ORDER_LINE", "EVENT_LOG", "CUSTOMER", "COUNTRY"})
        Exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));

    // The data pump: every table of the dictionary from the source to the copy.
    Connect(0);
    Window->cbUpdateTriggers->SetChecked(false);
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acEsportaXML);
    EXPECT_EQ(Window->Manager()->Errors(), 0) << Log().toStdString();
    const char* const pumped[] = {"COUNTRY", "CUSTOMER", "ORDER_LINE", "EVENT_LOG"};
    // Sorts by the first two columns so that both databases give their rows in a comparable order.
    // With SELECT * the column order is part of the comparison too.
    auto content = [&](const char* table) {
        return Rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QString::fromLatin1(table)));
    };
    QMap<QString, QStringList> sourceRows;
    for (const char* table : pumped) {
        EXPECT_TRUE(QFileInfo::exists(Window->DataPumpFolder() + QString::fromLatin1(table) + QStringLiteral(".xml")))
            << table << "\n" << Log().toStdString();
        // Read now, while the source is open: after the next Connect the same query would read the
        // copy.
        sourceRows[QString::fromLatin1(table)] = content(table);
    }
    // Exact numbers compared as decimals.
    EXPECT_EQ(Rows("SELECT CAST(BALANCE AS VARCHAR(30)) FROM CUSTOMER WHERE ID = 1"),
              (QStringList{"12345678901234.5678"}));
    Connect(1);
    // Posted before Run, since the option dialog appears while the import action is executing.
    AnswerOption(0);
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acImportaXML);
    // A BOOLEAN of the source is a SMALLINT of the copy: True is 1, False 0.
    for (QStringList& rows : sourceRows)
        for (QString& row : rows) {
            // Only whole cells are replaced, so a longer text that merely contains the word stays
            // as it is. "A|True|<null>" becomes "A|1|<null>".
            QStringList cells = row.split(u'|');
            for (QString& c : cells)
                c = c == u"True" ? QStringLiteral("1") : c == u"False" ? QStringLiteral("0") : c;
            row = cells.join(u'|');
        }
    for (const char* table : pumped)
        EXPECT_EQ(content(table), sourceRows[QString::fromLatin1(table)]) << table << "\n" << Log().toStdString();
    // The value has 18 significant digits, more than a double can hold exactly. Had it passed
    // through one on its way into or out of the XML, the last decimals would differ; the cast
    // makes the server write it out as text.
    EXPECT_EQ(Rows("SELECT CAST(BALANCE AS VARCHAR(30)) FROM CUSTOMER WHERE ID = 1"),
              (QStringList{"12345678901234.5678"}));

    // The dictionary against its unchanged source: only the limits, as warnings.
    Connect(0);
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acVerificaDB);
    EXPECT_EQ(Window->Manager()->Errors(), 0) << Log().toStdString();
    // These texts have to be in the log although the error count above is zero: the differences
    // are reported but do not count as errors.
    EXPECT_TRUE(Log().contains(QStringLiteral("CHAR(2)"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("BOOLEAN"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("CUSTOMER.RATE"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("BIGINT"))) << Log().toStdString();

    // Applied to its own source, the dictionary changes no column type or default.
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    EXPECT_EQ(Window->Manager()->Errors(), 0) << Log().toStdString();
    // Compares names, order, types, sizes, null flags and defaults with the list taken at the
    // start, so a single altered column would fail.
    EXPECT_EQ(Catalog(), sourceCatalog) << Log().toStdString();
    Q_UNUSED(importLog);
}

// The counterpart of the clean verify in the test above: it damages a good copy in one place and
// expects the verify to notice.
TEST_F(OutsideSchemaRoundTrip, TheVerifyReportsAPrimaryKeyTheDatabaseLacks)
{
    Connect(0);
    ImportEveryTable();
    Connect(1);
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    // The copy has to start without errors, or the count at the end could come from something
    // other than the dropped key.
    ASSERT_EQ(Window->Manager()->Errors(), 0) << Log().toStdString();
    // The name is read from the catalog instead of being assumed. TRIM removes the padding that
    // system name columns can carry, so the name fits into the ALTER TABLE below.
    const QStringList constraint =
        Rows("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = 'EVENT_LOG' "
             "AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
    ASSERT_EQ(constraint.size(), 1);
    Exec(QStringLiteral("ALTER TABLE EVENT_LOG DROP CONSTRAINT %1").arg(constraint[0]));
    // The key was dropped by a direct statement, not through the manager, so the metadata is
    // reopened before the verify compares it.
    Window->Manager()->ReopenMetadata();
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acVerificaDB);
    EXPECT_GT(Window->Manager()->Errors(), 0) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("EVENT_LOG"))) << Log().toStdString();
}


// Calls the conversion directly; the flag in each pair says whether a refusal is expected. An
// expression, a timestamp for a text column, a quoted text that spells a keyword, and a lone quote
// are refused. A plain literal, the keyword USER, NULL and no default at all are accepted.
TEST_F(OutsideSchemaRoundTrip, TextDefaultsTheDictionaryCannotHoldAreRefused)
{
    const std::pair<const char*, bool> cases[] = {
        {"'a' || 'b'", true}, {"CURRENT_TIMESTAMP", true}, {"'CURRENT_USER'", true}, {"'", true},
        {"'abc'", false},     {"USER", false},             {"NULL", false},           {"", false},
    };
    for (const auto& [database, refusedExpected] : cases) {
        // Starts as the opposite of the expected answer, so a call that never sets the flag fails
        // the check instead of passing by luck.
        bool refused = !refusedExpected;
        DictionaryDefaultValue(TFieldType::ftString, QString::fromUtf8(database), &refused);
        EXPECT_EQ(refused, refusedExpected) << database;
    }
}

namespace {

// Takes a snapshot of the dictionary: file contents keyed by path relative to root, so two
// snapshots compare directly. Only .xml files count, and the data pump's exports are skipped
// because they hold table data, not the dictionary.
QMap<QString, QByteArray> FilesUnder(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QStringLiteral(".xml")) || file.contains(QStringLiteral("/DataPump/")))
            continue;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            files[QDir(root).relativeFilePath(file)] = f.readAll();
    }
    return files;
}

} // namespace

// The sample's own database, made by the create from the sample, imported
// back over the sample with replace on: no dictionary file changes, in the
// sample's language (Italian) and in English.
TEST_F(OutsideSchemaRoundTrip, AReImportOfTheSamplesOwnDatabaseChangesNoDictionaryFile)
{
    for (const TAppLanguage language : {TAppLanguage::mlItalian, TAppLanguage::mlEnglish}) {
        SCOPED_TRACE(language == TAppLanguage::mlItalian ? "Italian" : "English");
        // The tag gives each language its own folder and database, so the second pass does not
        // start from the results of the first.
        ReImportTheSample(language, language == TAppLanguage::mlItalian ? QStringLiteral("it") : QStringLiteral("en"));
        // The next pass deletes the data module as one of its first steps, so the window using it
        // has to go before that.
        Window.reset();
    }
}

// Copies the sample, creates its database from the copy, imports that database back over the same
// copy and compares the files. Working on a copy leaves the sample itself untouched.
void OutsideSchemaRoundTrip::ReImportTheSample(TAppLanguage language, const QString& tag)
{
    SetCurrentLanguage(language);
    // SetUp opened this data module on the fixture's own dictionary; one for the sample takes its
    // place below, and TearDown deletes that one.
    delete dmTavorin;
    dmTavorin = nullptr;
    const QString sample = Path(QStringLiteral("Orders-") + tag) + u'/';
    const QString from = QStringLiteral(TAVORIN_SAMPLES "/Orders");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = sample + QDir(from).relativeFilePath(file);
        // QFile::copy does not create folders, so each target folder is made first.
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target));
        // The copy takes over the permissions of the original. From a read-only sample the import
        // could not overwrite its files, and the comparison would then prove nothing.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Takes the place of any connections file copied with the sample, so the database lands in the
    // test's folder. With a single section, index 0 is the right alias.
    Write(sample + QStringLiteral("FDconnections.ini"),
          QStringLiteral("[ORDERS]\r\nDriverID=FB\r\nDatabase=%1\r\nCreateDatabase=Yes\r\nUser_Name=SYSDBA\r\n"
                         "Password=x\r\nCharacterSet=UTF8\r\nBlobStreamFormat=sfXML\r\n")
              .arg(Path(QStringLiteral("orders-") + tag + QStringLiteral(".fdb"))));
    SetDictionaryPath(sample);
    dmTavorin = CreateDataModule<TdmTavorin>(nullptr);
    dmTavorin->SetDictionaryDir(sample);
    dmTavorin->OpenXMLRepository(sample);
    ::DictionaryDir = dmTavorin->DictionaryDir();
    // Taken once the repository is open and before the window exists, so both the create and the
    // import are covered by the comparison.
    const QMap<QString, QByteArray> before = FilesUnder(sample);

    Window.reset(NewForm<TfmDBStructureNv>(nullptr));
    Window->Show();
    // The window is opened here without Connect, which would clear this box; the sample needs it
    // to follow its own setting.
    Window->cbPO->SetChecked(PersaObjectSupport);
    Window->lbAlias->SetItemIndex(0);
    Window->lbAliasClick(nullptr);
    Window->OpenDB->Execute();
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    // (The create of a new database also tries to drop the views, procedures
    // and triggers it makes, which do not exist yet: those errors are not
    // this test's.)
    ASSERT_FALSE(Rows(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CUSTOMER'"))
                     .isEmpty())
        << Log().toStdString();
    // This setting is a global, so it is changed for the import alone and put back straight after.
    const QString savedModule = ClassImportModuleName;
    ClassImportModuleName = QStringLiteral("MPRODUCTS");
    const QString log = Text(ImportEveryTable());
    ClassImportModuleName = savedModule;

    const QMap<QString, QByteArray> after = FilesUnder(sample);
    // The same paths before and after mean that the import neither added nor removed a file; the
    // loop below then compares contents.
    EXPECT_EQ(after.keys(), before.keys()) << log.toStdString();
    for (auto i = before.begin(); i != before.end(); ++i) {
        // The first lines that differ, for a readable failure.
        const QList<QByteArray> was = i.value().split('\n'), now = after.value(i.key()).split('\n');
        int at = 0;
        while (at < was.size() && at < now.size() && was[at] == now[at])
            ++at;
        EXPECT_TRUE(was == now) << i.key().toStdString() << " line " << at + 1 << "\nwas: "
                                << was.mid(std::max(0, at - 3), 6).join('\n').toStdString()
                                << "\nnow: " << now.mid(std::max(0, at - 3), 6).join('\n').toStdString();
    }
}

// Gives the import one wrong setting at a time and expects a message with that setting and its
// value, while the dictionary files stay as they were.
TEST_F(OutsideSchemaRoundTrip, ASettingNamingNoObjectStopsTheImportBeforeAnyChange)
{
    Connect(0);
    const QMap<QString, QByteArray> before = FilesUnder(Root);
    // The second case keeps the valid module MOUTSIDE, so the parent class is the only name that
    // cannot be found; it runs with persa on.
    const struct
    {
        const char *module, *parent, *setting, *value;
        bool persa;
    } cases[] = {
        {"MNOWHERE", "", "[ClassImport] ModuleName", "MNOWHERE", false},
        {"MOUTSIDE", "TNoSuchClass", "[ClassImport] ParentClassName", "TNoSuchClass", true},
    };
    // These settings are globals shared with the other tests. The checks in the loop are EXPECTs,
    // which do not return early, so the restore at the end is reached even when one fails.
    const QString savedModule = ClassImportModuleName, savedParent = ClassImportParentClassName;
    const bool savedPersa = PersaObjectSupport;
    for (const auto& c : cases) {
        ClassImportModuleName = QString::fromLatin1(c.module);
        ClassImportParentClassName = QString::fromLatin1(c.parent);
        PersaObjectSupport = c.persa;
        // Starts each case afresh, so that the dialogs recorded below belong to this case and not
        // to the one before.
        TDialogTestHook::Reset();
        QString message = MessageOf([&] { ImportEveryTable(); });
        // The text may arrive as an exception or in a dialog; both are gathered into one message,
        // so either way satisfies the check.
        for (const auto& shown : TDialogTestHook::Recorded())
            message += u'\n' + shown.Text;
        EXPECT_TRUE(message.contains(Format(FDBStructureNvMessages::ERR_IMPOSTAZIONE_IMPORTAZIONE(),
                                            {QString::fromLatin1(c.setting), QString::fromLatin1(c.value)})))
            << message.toStdString();
        // Compared inside the loop, so a change to the files is reported under the setting that
        // first let it happen.
        EXPECT_EQ(FilesUnder(Root), before) << c.setting;
    }
    ClassImportModuleName = savedModule;
    ClassImportParentClassName = savedParent;
    PersaObjectSupport = savedPersa;
}
