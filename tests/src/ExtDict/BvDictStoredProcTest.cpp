/*
 * Exercises the dictionary's stored procedures, scripts, functions and packages, whose SQL is kept
 * either inside the object or in a file it names. The fixture adds script kinds and an SQL folder
 * to the store's root, and the tests write their SQL files there. What the classes share, such as
 * name checks and help number ranges, runs from one table of cases through published properties;
 * what differs is tested class by class. Store is where text held in the object moves to its file,
 * so many tests set values, store, and then read the bytes on disk. Switches such as
 * SkipDictChecks and the dictionary path are global and are set back after use.
 */
#include "ExtDictTestSupport.h"

#include "BvDictStoredProc.h"
#include "Format.h"
#include "PzWin32.h"
#include "Reflection.h"
#include "StringList.h"
#include "TestEnvironment.h"

#include <QDirIterator>

namespace {

using namespace DictGlobal;

class ExtDictProgram : public ExtDictTest
{
protected:
    void SetUp() override
    {
        ExtDictTest::SetUp();
        // Only these three script kinds exist in the store. A test that asks scriptType for one
        // finds the file written here.
        for (const char* id : {"BCT", "ACT", "GEN"})
            writeFile(QStringLiteral("DICTSCRIPTTYPE/TDictScriptType.%1.1.xml").arg(QLatin1String(id)),
                      lookupFile("TDictScriptType", QLatin1String(id)));
        // The folder lies inside the store's root, so files named below it count as part of the
        // dictionary.
        sql = root + QStringLiteral("SQL/");
        QDir().mkpath(sql);
    }
    void TearDown() override
    {
        // The path is global, so it is cleared here for the tests that run afterwards.
        SetDictionaryPath(QString());
        ExtDictTest::TearDown();
    }
    template <class T>
    TPersaObjectPtr<T> create()
    {
        return TPersaObjectPtr<T>(TPersaObject::Create<T>(connector.get()));
    }
    TPersaObjectPtr<TBvDictStoredProc> newProc(const QString& name)
    {
        // The procedure is named but not stored. Naming it already runs the checks on the name, so
        // a refused name raises here.
        auto proc = create<TBvDictStoredProc>();
        proc->SetSpLgName(name);
        return proc;
    }
    TPersaObjectPtr<TBvDictScriptType> scriptType(const QString& id)
    {
        return TPersaObjectPtr<TBvDictScriptType>(TBvDictScriptType::Retrieve(id, false, false, connector.get()));
    }
    void writeSql(const QString& name, const QByteArray& bytes) { writeFile(QStringLiteral("SQL/") + name, bytes); }

    QString sql;
};

// The four classes through their published names: one table for the rules
// they share.
struct TKindCase
{
    const char* ClassName;
    const char* NameProperty;
    // The %s is filled with the rejected name in upper case, since the name is converted before it
    // is checked.
    const char* BadNameMessage;
    // Both limits belong to the range. The four ranges do not overlap, so a help number tells
    // which class it was given to.
    int Lowest;
    int Highest;
};
const TKindCase KindCases[] = {
    {"TBvDictStoredProc", "SpLgName", "Il nome della stored procedure %s non è accettato.", 999900000, 999999999},
    {"TBvDictScript", "ScLgName", "Il nome dello script %s non è accettato.", 999600000, 999699999},
    {"TBvDictFunction", "FnLgName", "Il nome della funzione %s non è accettato.", 999700000, 999799999},
    {"TBvDictPackage", "PaLgName", "Il nome del package %s non è accettato.", 999400000, 999499999},
};

TEST_F(ExtDictProgram, EveryClassIsRegisteredWithItsAttributesBound)
{
    for (const char* name : {"TBvDictStoredProc", "TBvDictScript", "TBvDictFunction", "TBvDictPackage",
                             "TBvDictScriptType"}) {
        const TClassInfo* info = FindClass(QLatin1String(name));
        ASSERT_TRUE(info) << name;
        // Each class is created through its registration, then the attributes it lists are looked
        // up on that instance by name.
        TPersaObjectPtr<TPersaObject> object(TPersaObject::Create(*info, connector.get()));
        TStringList attributes;
        TBvPersaObject::GetAttributeList(*info, TSet<TPersaAttributeCategory>{TPersaAttributeCategory::acSimple,
                                                                              TPersaAttributeCategory::acElement},
                                         &attributes);
        EXPECT_GE(attributes.Count(), 1) << name;
        for (int i = 0; i < attributes.Count(); ++i)
            EXPECT_TRUE(object->AttributeByName(attributes.Strings(i))) << name << "." << attributes.Strings(i).toStdString();
    }
    TStringList names;
    TBvPersaObject::GetAttributeList(TBvDictFunction::ClassInfo(),
                                     TSet<TPersaAttributeCategory>{TPersaAttributeCategory::acSimple}, &names);
    // IndexOf gives -1 for a name that is not listed, so 0 or more means that the attribute is
    // there under exactly this spelling.
    EXPECT_GE(names.IndexOf(QStringLiteral("IbFileName")), 0);
    EXPECT_GE(names.IndexOf(QStringLiteral("FnIB")), 0);
}

TEST_F(ExtDictProgram, NamesAreUpperCaseCheckedAndBecomeTheId)
{
    for (const TKindCase& c : KindCases) {
        SCOPED_TRACE(c.ClassName);
        TPersaObjectPtr<TPersaObject> object(TPersaObject::Create(*FindClass(QLatin1String(c.ClassName)), connector.get()));
        const QString property = QLatin1String(c.NameProperty);
        // The properties are set through reflection, so the same steps serve all four classes
        // although each calls its name differently.
        SetStrProp(*object, property, QStringLiteral("Calc_Totals1"));
        EXPECT_EQ(GetStrProp(*object, property), QStringLiteral("CALC_TOTALS1"));
        EXPECT_EQ(object->Id(), QStringLiteral("CALC_TOTALS1"));
        // An empty name is refused with the message for a mandatory field, not with the one for a
        // bad name.
        ExpectRaises<EBvPersaError>([&] { SetStrProp(*object, property, QString()); }, CAMPO_OBBLIGATORIO());
        // A leading digit, a hyphen and an accented letter are each refused. The last one appears
        // in the message as CALCOLÒ, so the conversion to upper case must handle more than ASCII.
        for (const char* bad : {"1CALC", "CALC-TOTALS", "CALCOLò"})
            ExpectRaises<EBvPersaError>([&] { SetStrProp(*object, property, QString::fromUtf8(bad)); },
                                        Format(QString::fromUtf8(c.BadNameMessage), {UpperCase(QString::fromUtf8(bad))}));
        // Refused names leave the object with the last accepted one.
        EXPECT_EQ(object->Id(), QStringLiteral("CALC_TOTALS1"));
    }
    auto proc = newProc(QStringLiteral("sp_a"));
    proc->SetSpLgAls(QStringLiteral("alias"));
    EXPECT_EQ(proc->SpLgAls(), QStringLiteral("ALIAS"));
    proc->SetSpDesc(QStringLiteral("Ricalcolo"));
    EXPECT_EQ(proc->GetCaption(), QStringLiteral("SP_A|Ricalcolo"));
}

TEST_F(ExtDictProgram, NamesShareTheDictionaryNameSpaceExceptScriptsAndFunctions)
{
    TPersaObjectPtr<TBvDictTable> orders(newTable(QStringLiteral("ORDERS")));
    orders->Store(TPersaConflictAction::caFail);
    newProc(QStringLiteral("SP_TAKEN"))->Store(TPersaConflictAction::caFail);
    auto package = create<TBvDictPackage>();
    package->SetPaLgName(QStringLiteral("PK_TAKEN"));
    package->Store(TPersaConflictAction::caFail);
    auto script = create<TBvDictScript>();
    script->SetScLgName(QStringLiteral("SC_TAKEN"));
    // The attribute is filled directly and not through SetScriptObject, which can also give the
    // script a new name.
    script->_ScriptObject->SetValue(QStringLiteral("X"));
    script->Store(TPersaConflictAction::caFail);
    auto function = create<TBvDictFunction>();
    function->SetFnLgName(QStringLiteral("FN_TAKEN"));
    function->Store(TPersaConflictAction::caFail);

    auto proc = newProc(QStringLiteral("SP_NEW"));
    // The name is converted before it is looked up: orders meets the table ORDERS, and the message
    // shows the converted form.
    ExpectRaises<EBvPersaError>([&] { proc->SetSpLgName(QStringLiteral("orders")); },
                                QStringLiteral("Il nome ORDERS è già utilizzato da un'altra tabella."));
    ExpectRaises<EBvPersaError>([&] { proc->SetSpLgName(QStringLiteral("SP_TAKEN")); },
                                QStringLiteral("Il nome SP_TAKEN è già utilizzato da una Stored Procedure."));
    ExpectRaises<EBvPersaError>([&] { proc->SetSpLgName(QStringLiteral("PK_TAKEN")); },
                                QStringLiteral("Il nome PK_TAKEN è già utilizzato da un Package."));
    // After three refusals the procedure still has its own name and id.
    EXPECT_EQ(proc->Id(), QStringLiteral("SP_NEW"));
    // Scripts and functions keep names of their own.
    EXPECT_NO_THROW(proc->SetSpLgName(QStringLiteral("SC_TAKEN")));
    EXPECT_NO_THROW(proc->SetSpLgName(QStringLiteral("FN_TAKEN")));
    auto other = create<TBvDictFunction>();
    // Functions are checked as well when they are named: a table's name is refused to them just as
    // it is to a procedure.
    ExpectRaises<EBvPersaError>([&] { other->SetFnLgName(QStringLiteral("ORDERS")); },
                                QStringLiteral("Il nome ORDERS è già utilizzato da un'altra tabella."));
}

TEST_F(ExtDictProgram, AnIdTakenByAnotherObjectOfTheClassIsRefusedOnStore)
{
    auto first = create<TBvDictScript>();
    first->SetScLgName(QStringLiteral("SC_ONE"));
    first->_ScriptObject->SetValue(QStringLiteral("A"));
    first->SetScMsSql(QStringLiteral("SELECT 1"));
    first->Store(TPersaConflictAction::caFail);
    const QString file = root + QStringLiteral("SCRIPTSBEFOREAFTER/TDictScript.SC_ONE.1.xml");
    // The bytes are kept for comparison after the refused store. The check that they are not empty
    // makes sure that the file was really read.
    const QByteArray before = bytesOf(file);
    ASSERT_FALSE(before.isEmpty());

    auto second = create<TBvDictScript>();
    second->SetScLgName(QStringLiteral("SC_TWO"));
    second->_ScriptObject->SetValue(QStringLiteral("B"));
    second->Store(TPersaConflictAction::caFail);
    // Scripts are not in the duplicate check: the store refuses the rename.
    second->SetScLgName(QStringLiteral("SC_ONE"));
    // Setting the name passed, so the conflict shows up only here: SC_ONE already belongs to
    // another stored script. That script's file must stay as it was.
    EXPECT_THROW(second->Store(TPersaConflictAction::caFail), EBvPersaError);
    EXPECT_EQ(bytesOf(file), before);
}

TEST_F(ExtDictProgram, HelpNumbersStayInTheirClassRange)
{
    for (const TKindCase& c : KindCases) {
        SCOPED_TRACE(c.ClassName);
        TPersaObjectPtr<TPersaObject> object(TPersaObject::Create(*FindClass(QLatin1String(c.ClassName)), connector.get()));
        SetStrProp(*object, QLatin1String(c.NameProperty), QStringLiteral("HELPED"));
        // Zero stands for no number and is accepted outside the range. The other two values are
        // the limits themselves.
        for (int accepted : {0, c.Lowest, c.Highest}) {
            EXPECT_NO_THROW(SetOrdProp(*object, QStringLiteral("Id_Help"), accepted)) << accepted;
            EXPECT_EQ(GetOrdProp(*object, QStringLiteral("Id_Help")), accepted);
        }
        // Also while the model's checks are off.
        SkipDictChecks = true;
        // One below and one above the range are refused. For functions the lower one is 999699999,
        // which is the highest number a script may have.
        for (int refused : {c.Lowest - 1, c.Highest + 1})
            ExpectRaises<EBvPersaError>([&] { SetOrdProp(*object, QStringLiteral("Id_Help"), refused); },
                                        QStringLiteral("L'ID Help %1 di HELPED non rientra nei limiti consentiti: "
                                                       "minimo: %2; massimo: %3.")
                                            .arg(refused).arg(c.Lowest).arg(c.Highest));
        SkipDictChecks = false;
        // The refused values left the last accepted one in place.
        EXPECT_EQ(GetOrdProp(*object, QStringLiteral("Id_Help")), c.Highest);
    }
}

TEST_F(ExtDictProgram, CalcIdHelpRenumbersProceduresAndNumbersOnlyUnnumberedOthers)
{
    auto first = newProc(QStringLiteral("SP_ONE"));
    first->CalcIdHelp();
    // With no numbered procedure in the store, the first number is one above the lower limit
    // 999900000, not the limit itself.
    EXPECT_EQ(first->Id_Help(), 999900001);
    first->Store(TPersaConflictAction::caFail);
    // A procedure always takes the next number, even holding the highest.
    first->CalcIdHelp();
    // The stored highest is 999900001, held by this very procedure, and the call still moves on to
    // the next number.
    EXPECT_EQ(first->Id_Help(), 999900002);
    SkipDictChecks = true;
    first->CalcIdHelp();
    // While the checks are skipped, the call leaves the number as it is.
    EXPECT_EQ(first->Id_Help(), 999900002);
    SkipDictChecks = false;

    auto script = create<TBvDictScript>();
    script->SetScLgName(QStringLiteral("SC_ONE"));
    script->CalcIdHelp();
    EXPECT_EQ(script->Id_Help(), 999600001);
    script->_ScriptObject->SetValue(QStringLiteral("X"));
    script->Store(TPersaConflictAction::caFail);
    script->CalcIdHelp();
    // Unlike a procedure, a script that has a number keeps it, even though the stored highest
    // would now lead to 999600002.
    EXPECT_EQ(script->Id_Help(), 999600001);
    auto second = create<TBvDictScript>();
    second->SetScLgName(QStringLiteral("SC_TWO"));
    second->CalcIdHelp();
    // The second script has no number yet and gets one above the highest stored one.
    EXPECT_EQ(second->Id_Help(), 999600002);

    auto function = create<TBvDictFunction>();
    SkipDictChecks = true;
    function->CalcIdHelp();
    // A function follows the switch: with the checks skipped it stays at 0, and it gets its number
    // further down, once they are on again.
    EXPECT_EQ(function->Id_Help(), 0);
    // Packages are numbered whatever the setting.
    auto package = create<TBvDictPackage>();
    package->CalcIdHelp();
    EXPECT_EQ(package->Id_Help(), 999400001);
    package->CalcIdHelp();
    // The package has its number from the first call, so the second one changes nothing.
    EXPECT_EQ(package->Id_Help(), 999400001);
    SkipDictChecks = false;
    function->CalcIdHelp();
    EXPECT_EQ(function->Id_Help(), 999700001);
}

TEST_F(ExtDictProgram, CalcTuttiIdHelpNumbersTheUnnumberedAndZeroesOnRequest)
{
    const QStringList names = {"FN_A", "FN_B", "FN_C"};
    for (const QString& name : names) {
        auto function = create<TBvDictFunction>();
        function->SetFnLgName(name);
        // One function gets a number in the middle of the range, which shows whether numbering
        // fills the gap below it or goes on above it.
        if (name == QLatin1String("FN_B"))
            function->SetId_Help(999700005);
        function->Store(TPersaConflictAction::caFail);
    }
    // The store is reopened so that the numbers come from the files. They are sorted because the
    // test does not fix which of the unnumbered functions is served first.
    auto numbers = [&] {
        reopenStore();
        QList<int> result;
        for (const QString& name : names) {
            TPersaObjectPtr<TBvPersaObject> object(
                TBvPersaObject::Retrieve(TBvDictFunction::ClassInfo(), name, false, false, connector.get()));
            result << static_cast<TBvDictFunction*>(object.get())->Id_Help();
        }
        std::sort(result.begin(), result.end());
        return result;
    };
    // False numbers just the functions still at 0. They go on from the highest number: 999700005
    // stays and 999700006 and 999700007 follow, while 999700001 to 999700004 remain unused.
    TBvDictFunction::CalcTuttiIdHelp(connector.get(), false);
    EXPECT_EQ(numbers(), (QList<int>{999700005, 999700006, 999700007}));
    EXPECT_EQ(TBvDictFunction::GetLastIDHelp(connector.get()), 999700007);
    // True sets the numbers back to 0 instead of giving new ones, including the one that was set
    // by hand.
    TBvDictFunction::CalcTuttiIdHelp(connector.get(), true);
    EXPECT_EQ(numbers(), (QList<int>{0, 0, 0}));
    // With no number in use the last one is 0, and the next numbering starts again from 999700001.
    EXPECT_EQ(TBvDictFunction::GetLastIDHelp(connector.get()), 0);
    TBvDictFunction::CalcTuttiIdHelp(connector.get(), false);
    EXPECT_EQ(numbers(), (QList<int>{999700001, 999700002, 999700003}));
}

TEST_F(ExtDictProgram, FileNamesNameTheirObject)
{
    auto proc = create<TBvDictStoredProc>();
    // The procedure has no name yet, so it takes the file's base name in upper case as its own.
    proc->SetMsSqlFileName(sql + QStringLiteral("sp_from_file.sql"));
    EXPECT_EQ(proc->SpLgName(), QStringLiteral("SP_FROM_FILE"));
    // File names are compared after expansion, because the stored form may begin with a folder
    // macro such as {DictionaryPath}.
    EXPECT_EQ(ExpandFileNameMacros(proc->MsSqlFileName()), sql + QStringLiteral("sp_from_file.sql"));
    EXPECT_TRUE(proc->GetIsExternal());
    proc->SetOracleFileName(sql + QStringLiteral("OTHER.sql"));
    // A later file leaves the name alone: a file names a procedure only while it has no name.
    EXPECT_EQ(proc->SpLgName(), QStringLiteral("SP_FROM_FILE"));
    EXPECT_EQ(proc->GetSPFileName(TDBType::TDbOracle), proc->OracleFileName());
    // A dialect the procedure has no file for gives an empty name, not an error.
    EXPECT_TRUE(proc->GetSPFileName(TDBType::TDbUNKNOW).isEmpty());

    auto function = create<TBvDictFunction>();
    EXPECT_FALSE(function->GetIsExternal());
    function->SetIbFileName(QStringLiteral("{DictionaryPath}\\SQL\\fn_net.sql"));
    EXPECT_EQ(function->FnLgName(), QStringLiteral("FN_NET"));
    // Backslashes are turned into slashes, but the macro is kept as written and not expanded.
    EXPECT_EQ(function->GetFnFileName(TDBType::TDbINTERBASE), QStringLiteral("{DictionaryPath}/SQL/fn_net.sql"));

    // A script takes its object from the file, then its name from the kind.
    auto script = create<TBvDictScript>();
    script->SetOracleFileName(sql + QStringLiteral("orders.sql"));
    EXPECT_EQ(script->ScriptObject(), QStringLiteral("ORDERS"));
    // A script's name needs both its kind and its object. With the object alone it stays empty,
    // and once the kind GEN is set it becomes GEN_ORDERS.
    EXPECT_TRUE(script->ScLgName().isEmpty());
    script->SetScriptType(scriptType(QStringLiteral("GEN")).get());
    EXPECT_EQ(script->ScLgName(), QStringLiteral("GEN_ORDERS"));

    auto package = create<TBvDictPackage>();
    package->SetSpecFileName(sql + QStringLiteral("pk_orders.pks"));
    // Either file of a package gives the name of the other by changing the extension between pks
    // and pkb. Unlike a procedure, a package takes its name from a newly set file even when it
    // already has one, so PK_ORDERS becomes PK_OTHER below.
    EXPECT_EQ(package->PaLgName(), QStringLiteral("PK_ORDERS"));
    EXPECT_EQ(package->Id(), QStringLiteral("PK_ORDERS"));
    EXPECT_EQ(ExpandFileNameMacros(package->BodyFileName()), sql + QStringLiteral("pk_orders.pkb"));
    package->SetBodyFileName(sql + QStringLiteral("pk_other.pkb"));
    EXPECT_EQ(package->PaLgName(), QStringLiteral("PK_OTHER"));
    EXPECT_EQ(ExpandFileNameMacros(package->SpecFileName()), sql + QStringLiteral("pk_other.pks"));
    // Its files need not be there to store it.
    EXPECT_NO_THROW(package->Store(TPersaConflictAction::caFail));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("PACKAGES/TDictPackage.PK_OTHER.1.xml")));
}

TEST_F(ExtDictProgram, ContentComesFromTheFileOrTheMemoByDialect)
{
    auto proc = newProc(QStringLiteral("SP_ALL"));
    // Each memo gets a different text, so a mix-up between dialects shows in the comparison.
    proc->SetSpMsSql(QStringLiteral("mssql"));
    proc->SetSpOracle(QStringLiteral("oracle"));
    proc->SetSpDb2(QStringLiteral("db2"));
    proc->SetSpIB(QStringLiteral("firebird"));
    struct Case
    {
        TDBType Type;
        const char* Text;
    } cases[] = {{TDBType::TDbMSSQL, "mssql"},
                 {TDBType::TDbOracle, "oracle"},
                 {TDBType::TDbDB2, "db2"},
                 {TDBType::TDbINTERBASE, "firebird"},
                 {TDBType::TDbUNKNOW, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(proc->GetSpContent(c.Type), QLatin1String(c.Text)) << int(c.Type);

    // Procedures keep the file's lines, scripts close every line.
    writeSql(QStringLiteral("TWO_LINES.sql"), "A\nB");
    // The memo still holds db2, but a named file comes first. Its line feed is returned as a
    // carriage return and line feed pair, and nothing is added after B.
    proc->SetDb2FileName(sql + QStringLiteral("TWO_LINES.sql"));
    EXPECT_EQ(proc->GetDb2Content(), QStringLiteral("A\r\nB"));
    auto script = create<TBvDictScript>();
    // The same file read by a script ends with one more line end, after B.
    script->SetDb2FileName(sql + QStringLiteral("TWO_LINES.sql"));
    EXPECT_EQ(script->GetDb2Content(), QStringLiteral("A\r\nB\r\n"));
    // A file name in another case finds the file.
    writeSql(QStringLiteral("UPPER.SQL"), "U");
    // The file on disk is UPPER.SQL. It is found in spite of the different case, and its content
    // takes the place of the memo text firebird.
    proc->SetIBFileName(sql + QStringLiteral("upper.sql"));
    EXPECT_EQ(proc->GetIbContent(), QStringLiteral("U"));

    // A named file that is missing is an error, never SQL text.
    const QString missing = sql + QStringLiteral("MISSING.sql");
    // The memo still holds mssql. Once a file is named, that text must not be returned in its
    // place.
    proc->SetMsSqlFileName(QStringLiteral("{DictionaryPath}\\SQL\\MISSING.sql"));
    // The path gives the macro its value, so the message can name the full path and not the text
    // with {DictionaryPath} in it.
    SetDictionaryPath(root);
    const QString notFound = QStringLiteral("Errore: file \"%1\" non trovato!").arg(missing);
    ExpectRaises<EInOutError>([&] { proc->GetMsSqlContent(); }, notFound);
    ExpectRaises<EInOutError>([&] { proc->GetSpContent(TDBType::TDbMSSQL); }, notFound);
    auto package = create<TBvDictPackage>();
    // A package that names no file has empty content. The error is for a file that is named and
    // not there.
    EXPECT_TRUE(package->GetSpecContent().isEmpty());
    package->SetSpecFileName(sql + QStringLiteral("MISSING.pks"));
    ExpectRaises<EInOutError>([&] { package->GetSpecContent(); },
                              QStringLiteral("Errore: file \"%1MISSING.pks\" non trovato!").arg(sql));
    writeSql(QStringLiteral("MISSING.pkb"), "BODY\r\n");
    // The body's file name was not set: it came from MISSING.pks as MISSING.pkb, so writing that
    // file is enough.
    EXPECT_EQ(package->GetBodyContent(), QStringLiteral("BODY\r\n"));
    QString content;
    package->GetFileContent(false, content);
    // False asks for the body, so the same text as from GetBodyContent is expected.
    EXPECT_EQ(content, QStringLiteral("BODY\r\n"));
}

TEST_F(ExtDictProgram, StoreMovesInlineTextIntoTheFiles)
{
    // Missing: created with the text, and the memo emptied.
    auto proc = newProc(QStringLiteral("SP_NEW_FILE"));
    // The file does not exist yet, and this setter does not create it. That happens in Store.
    proc->SetMsSqlFileName(sql + QStringLiteral("SP_NEW_FILE.sql"));
    proc->SetSpMsSql(QStringLiteral("SELECT 'caffè'\r\n"));
    proc->SetSpOracle(QStringLiteral("BEGIN NULL; END;"));
    writeSql(QStringLiteral("KEPT.sql"), "kept");
    proc->SetDb2FileName(sql + QStringLiteral("KEPT.sql"));
    CleanComments = true;
    proc->SetSpDesc(QStringLiteral("Il \"nuovo\" file"));
    proc->Store(TPersaConflictAction::caFail);
    // A new file is written as UTF-8 without a byte order mark: the è becomes the two bytes C3 A8.
    EXPECT_EQ(bytesOf(sql + QStringLiteral("SP_NEW_FILE.sql")), QByteArray("SELECT 'caff\xC3\xA8'\r\n"));
    EXPECT_TRUE(proc->SpMsSql().isEmpty());
    // The text can still be read after the memo was emptied, because it now comes from the file.
    EXPECT_EQ(proc->GetMsSqlContent(), QStringLiteral("SELECT 'caffè'\r\n"));
    // Inline text without a file stays; a file with no inline text is left alone.
    EXPECT_EQ(proc->SpOracle(), QStringLiteral("BEGIN NULL; END;"));
    EXPECT_EQ(bytesOf(sql + QStringLiteral("KEPT.sql")), QByteArray("kept"));
    // Each double quote in the description was replaced by a blank. Together with the blanks
    // already there, this makes two on either side of nuovo.
    EXPECT_EQ(proc->SpDesc(), QStringLiteral("Il  nuovo  file"));
    const QByteArray object = bytesOf(root + QStringLiteral("STOREDPROC/TDictStoredProc.SP_NEW_FILE.1.xml"));
    // The emptied memo leaves no element in the object's file, while the Oracle text, which has no
    // file, is stored inside the object.
    EXPECT_FALSE(object.contains("<SpMsSql>")) << object.toStdString();
    EXPECT_TRUE(object.contains("<SpOracle>")) << object.toStdString();

    // The same text is not written again: the Windows-1252 bytes stay.
    writeSql(QStringLiteral("SC_SAME.sql"), "-- caff\xE8\r\nGO\r\n");
    auto script = create<TBvDictScript>();
    script->SetScLgName(QStringLiteral("SC_SAME"));
    script->_ScriptObject->SetValue(QStringLiteral("X"));
    script->SetMsSqlFileName(sql + QStringLiteral("SC_SAME.sql"));
    script->SetScMsSql(QStringLiteral("-- caffè\r\nGO\r\n"));
    script->Store(TPersaConflictAction::caFail);
    // E8 is è in Windows-1252. Had the file been written again it would hold C3 A8 here, so the
    // byte shows that the texts were compared after decoding and the file was left alone.
    EXPECT_EQ(bytesOf(sql + QStringLiteral("SC_SAME.sql")), QByteArray("-- caff\xE8\r\nGO\r\n"));
    EXPECT_TRUE(script->ScMsSql().isEmpty());
    // Another text replaces the file's.
    script->SetScMsSql(QStringLiteral("-- nuovo\r\n"));
    script->Store(TPersaConflictAction::caFail);
    // A text that differs from the file's does get written, and it replaces the whole content
    // instead of being added to it.
    EXPECT_EQ(bytesOf(sql + QStringLiteral("SC_SAME.sql")), QByteArray("-- nuovo\r\n"));
    EXPECT_EQ(script->GetMsSqlContent(), QStringLiteral("-- nuovo\r\n"));
}

TEST_F(ExtDictProgram, UnsafeOrUnwritableFilesFailTheStoreWithNothingWritten)
{
    auto proc = newProc(QStringLiteral("SP_SAFE"));
    // Stored once in good order, so that there is an object file whose bytes the failed stores
    // below must not change.
    proc->Store(TPersaConflictAction::caFail);
    const QString objectFile = root + QStringLiteral("STOREDPROC/TDictStoredProc.SP_SAFE.1.xml");
    const QByteArray before = bytesOf(objectFile);
    ASSERT_FALSE(before.isEmpty());
    QTemporaryDir elsewhere;
    // The link lies inside the SQL folder but leads to another one, so a path through it looks
    // like part of the dictionary until it is resolved.
    ASSERT_TRUE(QFile::link(elsewhere.path(), sql + QStringLiteral("out")));
    // A folder with the name of an SQL file stands for a target that lies in the right place but
    // cannot be written as a file.
    QDir().mkpath(sql + QStringLiteral("FOLDER.sql"));
    // Three ways out of the dictionary: a full path elsewhere, a path that climbs above root with
    // two steps up, and one that goes through the link.
    const QString outside[] = {elsewhere.path() + QStringLiteral("/x.sql"), sql + QStringLiteral("../../x.sql"),
                               sql + QStringLiteral("out/z.sql")};
    for (const QString& file : outside) {
        SCOPED_TRACE(file.toStdString());
        // A dialect in order before the refused one is not written either.
        proc->_Oracle->SetValue(QStringLiteral("ORACLE"));
        // The attributes are set directly, so that Store is what meets the path. The Oracle file
        // is a valid target, which shows whether anything is written before the refusal.
        proc->_OracleFileName->SetValue(sql + QStringLiteral("SP_SAFE.ora.sql"));
        proc->_IB->SetValue(QStringLiteral("FIREBIRD"));
        proc->_IBFileName->SetValue(file);
        // Store has to check the files of the different dialects before it writes the first one.
        // Otherwise the Oracle file would exist although the store failed.
        ExpectRaises<EInOutError>([&] { proc->Store(TPersaConflictAction::caFail); },
                                  QStringLiteral("Il file \"%1\" di SP_SAFE è fuori dalla cartella del dizionario.")
                                      .arg(ExpandFileNameMacros(file)));
        // The texts must still be in the object after the failure, since they have reached no
        // file.
        EXPECT_EQ(proc->SpOracle(), QStringLiteral("ORACLE"));
        EXPECT_EQ(proc->SpIB(), QStringLiteral("FIREBIRD"));
        EXPECT_FALSE(QFile::exists(sql + QStringLiteral("SP_SAFE.ora.sql")));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(bytesOf(objectFile), before);
    }
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());

    // A name that cannot be written fails the store and names the file.
    proc->_IBFileName->SetValue(sql + QStringLiteral("FOLDER.sql"));
    // Only the file name in the message is fixed, so the exception is caught here and searched,
    // where ExpectRaises is given a full text.
    try {
        proc->Store(TPersaConflictAction::caFail);
        ADD_FAILURE() << "stored";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(sql + QStringLiteral("FOLDER.sql"))) << e.Message().toStdString();
    }
    EXPECT_EQ(bytesOf(objectFile), before);
    EXPECT_EQ(proc->SpIB(), QStringLiteral("FIREBIRD"));

    // The folder "{DictionaryPath}" names is a place of the dictionary too.
    SetDictionaryPath(elsewhere.path() + QLatin1Char('/'));
    // The very folder that was refused above is now the dictionary path, so the same kind of
    // target is accepted.
    proc->_IBFileName->SetValue(QStringLiteral("{DictionaryPath}\\fb.sql"));
    EXPECT_NO_THROW(proc->Store(TPersaConflictAction::caFail));
    // The text that two kinds of failure left in the memo arrives in its file once the target is
    // valid.
    EXPECT_EQ(bytesOf(elsewhere.path() + QStringLiteral("/fb.sql")), QByteArray("FIREBIRD"));
    EXPECT_EQ(bytesOf(sql + QStringLiteral("SP_SAFE.ora.sql")), QByteArray("ORACLE"));
}

TEST_F(ExtDictProgram, ScriptKindsBindScriptsToTables)
{
    auto script = create<TBvDictScript>();
    script->SetScriptType(scriptType(QStringLiteral("BCT")).get());
    EXPECT_TRUE(script->ScLgName().isEmpty());
    // A BCT script belongs to a table, so an object name without a stored table is refused. The
    // message repeats the name in the case it was given.
    ExpectRaises<EDatabaseError>([&] { script->SetScriptObject(QStringLiteral("Orders")); },
                                 QStringLiteral("Errore: tabella \"Orders\" inesistente."));
    // The refused object is not kept, so the script still has neither object nor name.
    EXPECT_TRUE(script->ScriptObject().isEmpty());
    ExpectRaises<EBvPersaError>([&] { script->SetScriptObject(QString()); }, CAMPO_OBBLIGATORIO());
    TPersaObjectPtr<TBvDictTable> orders(newTable(QStringLiteral("ORDERS")));
    orders->Store(TPersaConflictAction::caFail);
    script->SetScriptObject(QStringLiteral("Orders"));
    // The object keeps its case, while the name and id made from it are in upper case. The table
    // ORDERS is found for Orders.
    EXPECT_EQ(script->ScriptObject(), QStringLiteral("Orders"));
    EXPECT_EQ(script->ScLgName(), QStringLiteral("BCT_ORDERS"));
    EXPECT_EQ(script->Id(), QStringLiteral("BCT_ORDERS"));
    script->SetScriptType(scriptType(QStringLiteral("ACT")).get());
    // Changing the kind makes the name again from the new kind and the same object.
    EXPECT_EQ(script->ScLgName(), QStringLiteral("ACT_ORDERS"));
    script->SetScriptType(scriptType(QStringLiteral("GEN")).get());
    // GEN needs no table: any text is accepted as the object, although no table of that name
    // exists.
    script->SetScriptObject(QStringLiteral("anything"));
    EXPECT_EQ(script->ScLgName(), QStringLiteral("GEN_ANYTHING"));
    script->Store(TPersaConflictAction::caFail);
    reopenStore();
    TPersaObjectPtr<TBvDictScript> again(TBvDictScript::Retrieve(QStringLiteral("GEN_ANYTHING"), false, false, connector.get()));
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->ScriptType());
    // The script's reference to its kind is stored with it and resolves again after reopening. The
    // object comes back in the case it was written.
    EXPECT_EQ(again->ScriptType()->Id(), QStringLiteral("GEN"));
    EXPECT_EQ(again->ScriptObject(), QStringLiteral("anything"));
}

TEST_F(ExtDictProgram, FileAgesTakeTheLaterOfObjectAndSqlFile)
{
    writeSql(QStringLiteral("AGED.sql"), "SELECT 1");
    auto script = create<TBvDictScript>();
    script->SetScLgName(QStringLiteral("SC_AGED"));
    script->_ScriptObject->SetValue(QStringLiteral("X"));
    script->SetOracleFileName(sql + QStringLiteral("AGED.sql"));
    // No MS SQL file is named, so there is no age to report and the result is 0.
    EXPECT_EQ(script->GetScriptFileAge(TDBType::TDbMSSQL), 0);
    // The script has not been stored yet, so the SQL file's age is the only one there is.
    EXPECT_EQ(script->GetObjectFileAge(accessor, TDBType::TDbOracle), script->GetScriptFileAge(TDBType::TDbOracle));
    script->Store(TPersaConflictAction::caFail);
    // The qualified call goes past the script's own version and gives the age of the object's file
    // alone.
    const TDateTime objectAge = script->TBvPersaObject::GetObjectFileAge(accessor, TDBType::TDbOracle);
    ASSERT_GT(objectAge, 0);
    QFile file(sql + QStringLiteral("AGED.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The SQL file is dated two days ahead, so it is later than the object file however fast the
    // test runs.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(2), QFileDevice::FileModificationTime));
    file.close();
    const TDateTime sqlAge = script->GetScriptFileAge(TDBType::TDbOracle);
    // Ages are counted in days, so adding 1 means one day.
    EXPECT_GT(sqlAge, objectAge + 1);
    EXPECT_EQ(script->GetObjectFileAge(accessor, TDBType::TDbOracle), sqlAge);
    // The MS SQL file stands for every other dialect: there is none.
    EXPECT_EQ(script->GetObjectFileAge(accessor, TDBType::TDbUNKNOW), objectAge);
    // The limit lies one day after the object file and about one day before the SQL file. Oracle
    // is newer because of its file, while MS SQL has just the object's age to offer.
    EXPECT_TRUE(script->IsNewerThan(TDBType::TDbOracle, accessor, objectAge + 1));
    EXPECT_FALSE(script->IsNewerThan(TDBType::TDbMSSQL, accessor, objectAge + 1));

    auto package = create<TBvDictPackage>();
    package->SetBodyFileName(sql + QStringLiteral("AGED.pkb"));
    // The package is not stored and neither of its files exists, so no age can be found.
    EXPECT_EQ(package->GetObjectFileAge(accessor, TDBType::TDbUNKNOW), 0);
    writeSql(QStringLiteral("AGED.pks"), "SPEC");
    // The specification's name AGED.pks came from the body's. That file alone is enough to give
    // the package an age.
    EXPECT_GT(package->GetObjectFileAge(accessor, TDBType::TDbUNKNOW), 0);
}

// The older product's files beside this test: every object reads, and
// stored again gives the same bytes.
TEST_F(ExtDictProgram, TheOlderProductsFilesReadAndStoreBackUnchanged)
{
    const QString fixture = TestDataDir() + QStringLiteral("/extdict/");
    QStringList files;
    QDirIterator it(fixture, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The name relative to the fixture is kept, so the same text finds the copy under root and
        // the original.
        const QString name = it.next().mid(fixture.size());
        files << name;
        writeFile(name, bytesOf(fixture + name));
    }
    // Guards the comparison at the end, which would pass without checking anything if the fixture
    // folder were empty or not found.
    ASSERT_GE(files.size(), 11);
    // The path is set before the store is reopened, so that file names with the dictionary macro
    // lead to the copies.
    SetDictionaryPath(root);
    reopenStore();

    TPersaObjectPtr<TBvDictStoredProc> proc(
        TBvDictStoredProc::Retrieve(QStringLiteral("SP_ORDERS_TOTAL"), false, false, connector.get()));
    ASSERT_TRUE(proc);
    EXPECT_EQ(proc->Id_Help(), 999900001);
    EXPECT_EQ(proc->SpLgAls(), QStringLiteral("TOTORD"));
    EXPECT_EQ(proc->GetCaption(), QStringLiteral("SP_ORDERS_TOTAL|Totale degli ordini"));
    EXPECT_EQ(proc->GetSpContent(TDBType::TDbMSSQL),
              QStringLiteral("CREATE PROCEDURE SP_ORDERS_TOTAL AS SELECT SUM(AMOUNT) FROM ORDERS"));
    EXPECT_EQ(proc->GetSpContent(TDBType::TDbOracle),
              QStringLiteral("CREATE OR REPLACE PROCEDURE SP_ORDERS_TOTAL AS\r\nBEGIN\r\n  NULL;\r\nEND;"));
    EXPECT_TRUE(proc->GetIsExternal());

    TPersaObjectPtr<TBvDictScript> script(TBvDictScript::Retrieve(QStringLiteral("BCT_ORDERS"), false, false, connector.get()));
    ASSERT_TRUE(script);
    ASSERT_TRUE(script->ScriptType());
    EXPECT_EQ(script->ScriptType()->Descriz(), QStringLiteral("Prima della creazione della tabella"));
    EXPECT_EQ(script->ScriptObject(), QStringLiteral("ORDERS"));
    EXPECT_EQ(script->GetIbContent(), QStringLiteral("CREATE SEQUENCE GEN_ORDERS"));
    // A script's file is returned with its last line closed, hence the line end after GO.
    EXPECT_EQ(script->GetMsSqlContent(), QStringLiteral("CREATE TABLE ORDERS_SEQ (ID INTEGER)\r\nGO\r\n"));

    TPersaObjectPtr<TBvPersaObject> functionObject(
        TBvPersaObject::Retrieve(TBvDictFunction::ClassInfo(), QStringLiteral("FN_NET"), false, false, connector.get()));
    // Retrieve was called through the class information and gives the base class, so the cast also
    // shows that the right class was created.
    auto* function = dynamic_cast<TBvDictFunction*>(functionObject.get());
    ASSERT_TRUE(function);
    EXPECT_EQ(function->FnDesc(), QStringLiteral("Importo netto"));
    EXPECT_TRUE(function->GetFnContent(TDBType::TDbOracle).startsWith(QStringLiteral("CREATE FUNCTION FN_NET(A NUMBER)")));
    EXPECT_TRUE(function->GetFnContent(TDBType::TDbINTERBASE).endsWith(QStringLiteral("  RETURN A;\r\nEND\r\n")));

    TPersaObjectPtr<TBvPersaObject> packageObject(
        TBvPersaObject::Retrieve(TBvDictPackage::ClassInfo(), QStringLiteral("PK_ORDERS"), false, false, connector.get()));
    auto* package = dynamic_cast<TBvDictPackage*>(packageObject.get());
    ASSERT_TRUE(package);
    EXPECT_EQ(package->Id_Help(), 999400001);
    EXPECT_TRUE(package->GetSpecContent().startsWith(QStringLiteral("CREATE OR REPLACE PACKAGE PK_ORDERS AS\r\n")));
    EXPECT_TRUE(package->GetBodyContent().startsWith(QStringLiteral("CREATE OR REPLACE PACKAGE BODY PK_ORDERS AS\r\n")));

    // The four objects have different types, so they are brought to their common base to share one
    // loop.
    for (TBvPersaObject* object : {static_cast<TBvPersaObject*>(proc.get()), static_cast<TBvPersaObject*>(script.get()),
                                   functionObject.get(), packageObject.get()}) {
        // The file name is asked for while the file still exists. Removing the file makes sure
        // that the bytes compared below were written by this Store.
        const QString file = object->GetObjectFileName(accessor);
        ASSERT_TRUE(QFile::remove(file)) << file.toStdString();
        object->SetIsChanged(true);
        object->Store(TPersaConflictAction::caFail);
    }
    // The comparison covers the whole copied tree and not just the four objects, so the SQL files
    // they name must also have been left as they were.
    for (const QString& name : files)
        EXPECT_EQ(bytesOf(root + name), bytesOf(fixture + name)) << name.toStdString();
}

} // namespace
