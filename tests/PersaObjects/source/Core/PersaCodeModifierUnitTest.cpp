// Uses clauses, forward declarations and class registration kept by the
// source modifier, compared byte for byte with expected units.

#include "PersaCode.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The path ends in a slash because ReadData appends bare file names to it. TAVORIN_TEST_DATA must
// expand to a plain string literal, since it is joined with the rest at compile time.
const QString DataDir = QStringLiteral(TAVORIN_TEST_DATA "/persacode/modifier/");

// Opens without QIODevice::Text, so the CR LF pairs of the stored units reach the tests untouched.
// A file that cannot be opened records a failure and yields an empty string; the caller carries on
// with that text, so later mismatches in the same test may only be consequences.
QString ReadData(const QString& name)
{
    QFile file(DataDir + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Works on its own copy, so the caller's text keeps its breaks. Only CR LF pairs are replaced; a
// CR standing alone would stay.
QString WithLineFeeds(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The edited text loads again, and each class of it spans its declaration.
void ExpectLoads(const QString& text)
{
    // The module is reached through a plain pointer while the project is held here, so the project
    // has to stay in scope until the loop below is done.
    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    TPersaCodeModule* module = nullptr;
    try {
        module = project->LoadModule(text, QString(), TPersaCodeScope::scImplementation);
    } catch (const Exception& e) {
        // FAIL returns from this helper, which keeps the loop from using the null module. The
        // calling test is marked as failed but runs on after the call.
        FAIL() << "does not load: " << e.Message().toStdString();
    }
    for (int i = 0; i < module->ClassCount(); ++i) {
        const TPersaCodeClass* aClass = module->Classes(i);
        // The start position of a class is that of its name, not of the "class" keyword: for
        // "TRoot = class(TPersaObject)" it is the offset of the "T". The comparison is
        // case-sensitive, so an edit that shifts the text without moving the positions, or changes
        // the spelling in one place only, shows here.
        EXPECT_TRUE(text.mid(aClass->StartPos().Offset).startsWith(aClass->Name())) << aClass->Name().toStdString();
    }
}

// Every filed position of the modifier's model has the line and column of
// its offset.
void ExpectModelOnText(TPersaCodeModifier& modifier)
{
    const QString& text = modifier.Code();
    // A std::function is needed because the lambda calls itself for the children and so has to
    // capture its own name by reference. An ASSERT inside it returns from the current call only:
    // the children of that object are then skipped, while its siblings are still visited.
    std::function<void(TPersaCodeObject*)> visit = [&](TPersaCodeObject* object) {
        for (const TPersaTextPos& pos : {object->StartPos(), object->EndPos()}) {
            // Offset 0 is taken as "no position" and is not checked, so objects without a place in
            // the text pass. A position that really lies at the first character is skipped as
            // well.
            if (pos.Offset == 0)
                continue;
            // An offset equal to the text size is allowed, as an end position lies just past the
            // last character. The check also bounds the counting loop below, which would otherwise
            // index beyond the text.
            ASSERT_LE(pos.Offset, text.size());
            TPersaTextPos counted;
            counted.Column = 1;
            counted.Line = 1;
            counted.Offset = 0;
            for (int64_t i = 0; i < pos.Offset; ++i)
                PersaUpdateTextPos(counted, text[int(i)]);
            EXPECT_EQ(pos.Line, counted.Line) << object->ClassName().toStdString() << " " << object->Name().toStdString();
            EXPECT_EQ(pos.Column, counted.Column) << object->ClassName().toStdString() << " " << object->Name().toStdString();
        }
        for (TPersaCodeObject* child : object->ObjectList())
            visit(child);
    };
    visit(modifier.Module());
}

// One row of a test table. `before` and `after` are file names below DataDir, and `edit` is run on
// a fresh modifier for each kind of line break, so it must not carry state from one run to the
// next. A `name` beginning with "again" also asks RunCase for a second run on the result.
struct EditCase {
    const char* name;
    const char* before;
    const char* after;
    std::function<void(TPersaCodeModifier&)> edit;
};

// Runs the edit on the unit as stored (CR LF) and with line feeds; both
// give the expected text in their own line breaks.
void RunCase(const EditCase& c)
{
    // The two trace scopes add the case name and the kind of line break to each failure message,
    // including those raised inside the helpers, where the source position alone would not tell
    // which row failed.
    SCOPED_TRACE(c.name);
    const QString before = ReadData(QString::fromLatin1(c.before));
    const QString expected = ReadData(QString::fromLatin1(c.after));
    for (bool lineFeeds : {false, true}) {
        SCOPED_TRACE(lineFeeds ? "LF" : "CR LF");
        // The modifier writes its edits into this very string, which is why the result is read
        // from `code` and not from a return value. It is declared before the modifier so that it
        // outlives it.
        QString code = lineFeeds ? WithLineFeeds(before) : before;
        TPersaCodeModifier modifier(code, nullptr);
        c.edit(modifier);
        // Compared as std::string, not as QString, because gtest prints those as readable text
        // with a line-by-line difference.
        EXPECT_EQ(code.toStdString(), (lineFeeds ? WithLineFeeds(expected) : expected).toStdString());
        // The model is checked after the text on purpose: an edit can write the right text and
        // still leave stale offsets behind, which would make the next edit on the same modifier
        // hit the wrong place.
        ExpectModelOnText(modifier);
        ExpectLoads(code);
        // The edit again changes nothing more on what it made.
        if (QString(c.name).startsWith(QStringLiteral("again"))) {
            // The second run parses the edited text from scratch, so it shows that the result is
            // recognised when read back, and not merely that the first model remembers what it
            // did.
            const QString once = code;
            TPersaCodeModifier second(code, nullptr);
            c.edit(second);
            EXPECT_EQ(code.toStdString(), once.toStdString());
        }
    }
}

} // namespace

// Each row names a unit, the unit expected afterwards and the edit between them. Several edits in
// one row run on the same modifier, so the later ones depend on the model having followed the
// earlier ones.
TEST(PersaCodeModifier, UnitEditsGiveTheExpectedText)
{
    const EditCase cases[] = {
        {"again: update unit", "Zoo.pas", "Zoo.UpdateUnit.pas", [](TPersaCodeModifier& m) { m.UpdateUnit(); }},
        {"registration keeps hand-registered classes", "Registered.pas", "Registered.Registration.pas",
         [](TPersaCodeModifier& m) {
             // FindClass gives null for an unknown name, and the call would then be made with two
             // nulls. The row therefore rests on Registered.pas declaring TOld.
             m.UpdateClassRegistration(m.Module()->FindClass(QStringLiteral("TOld")), nullptr);
         }},
        {"forwards left for classes declared elsewhere", "Registered.pas", "Registered.Forward.pas",
         [](TPersaCodeModifier& m) { m.UpdateClassForward(nullptr, nullptr); }},
        {"add uses", "Zoo.pas", "Zoo.AddUses.pas",
         [](TPersaCodeModifier& m) {
             // The list mixes a name in another case than the unit's own "Classes", an empty name
             // and a name given twice. The expected unit settles what is written for each of them.
             m.AddUses({QStringLiteral("classes"), QString(), QStringLiteral("PersaTypes"), QStringLiteral("PersaTypes"),
                        QStringLiteral("PersaPersistence")},
                       TPersaCodeScope::scInterface);
             // The interface already names SysUtils for the implementation.
             m.AddUses({QStringLiteral("SysUtils"), QStringLiteral("StrUtils"), QStringLiteral("math")},
                       TPersaCodeScope::scImplementation);
         }},
        {"add uses where there is no clause", "Bare.pas", "Bare.AddUses.pas",
         [](TPersaCodeModifier& m) {
             // The same unit in two spellings within one call: a name has to be compared with
             // those added a moment ago, not just with the clause as it was read.
             m.AddUses({QStringLiteral("Classes"), QStringLiteral("classes"), QStringLiteral("SysUtils")},
                       TPersaCodeScope::scInterface);
             // SysUtils was added to the interface one call earlier, so this also asks whether the
             // implementation's edit sees the interface clause that was just created.
             m.AddUses({QStringLiteral("SysUtils"), QStringLiteral("Math")}, TPersaCodeScope::scImplementation);
             // The clause just made is known to later edits.
             m.AddUses({QStringLiteral("Math"), QStringLiteral("Types")}, TPersaCodeScope::scImplementation);
         }},
        {"remove first, middle and last", "Zoo.pas", "Zoo.RemoveUses.pas",
         [](TPersaCodeModifier& m) {
             // A spelling in another case and a name the clause does not hold, in one call: the
             // absent unit must not stop the removal of the other.
             m.RemoveUses({QStringLiteral("persaclasses"), QStringLiteral("Absent")}, TPersaCodeScope::scInterface);
             m.RemoveUses({QStringLiteral("Classes")}, TPersaCodeScope::scInterface);
             // New units go to the end of the clause, so Variants is added merely to have a known
             // last item for the next call to take out.
             m.AddUses({QStringLiteral("Types"), QStringLiteral("Variants")}, TPersaCodeScope::scInterface);
             m.RemoveUses({QStringLiteral("Variants")}, TPersaCodeScope::scInterface);
         }},
        {"remove every unit", "Zoo.pas", "Zoo.RemoveAllUses.pas",
         [](TPersaCodeModifier& m) {
             m.RemoveUses({QStringLiteral("Classes"), QStringLiteral("PersaClasses"), QStringLiteral("SysUtils")},
                          TPersaCodeScope::scInterface);
             m.RemoveUses({QStringLiteral("Math")}, TPersaCodeScope::scImplementation);
             // By now the implementation's Math is gone, so this call finds nothing to remove and
             // has to pass without an error.
             m.RemoveUses({QStringLiteral("Math")}, TPersaCodeScope::scImplementation);
         }},
    };
    for (const EditCase& c : cases)
        RunCase(c);
}

// Two blanks and 75 letters fill columns 1 to 77, and the semicolon takes column 78. Appending ",
// Second;" on the same line would end it in column 86, so the comma stays behind the old name and
// the new one moves down.
TEST(PersaCodeModifier, AddedUnitsWrapAtTheLineEnd)
{
    // The clause ends in column 78: the new name goes to a line of its own,
    // indented as the clause's last line.
    QString code = QStringLiteral("unit W;\r\n\r\ninterface\r\n\r\nuses\r\n  ") + QString(75, u'A')
                   + QStringLiteral(";\r\n\r\nimplementation\r\n\r\nend.\r\n");
    TPersaCodeModifier modifier(code, nullptr);
    // The end position lies just past the semicolon: 2 + 75 + 1 = 78 characters, hence column 79.
    // It is asserted first because the wrapping below means nothing if the clause ends elsewhere.
    ASSERT_EQ(modifier.Module()->InterfaceSection()->FindUsesClause()->EndPos().Column, 79);
    modifier.AddUses({QStringLiteral("Second")}, TPersaCodeScope::scInterface);
    EXPECT_EQ(code, QStringLiteral("unit W;\r\n\r\ninterface\r\n\r\nuses\r\n  ") + QString(75, u'A')
                        + QStringLiteral(",\r\n  Second;\r\n\r\nimplementation\r\n\r\nend.\r\n"));
    ExpectModelOnText(modifier);
    // Both names are items of the clause at their places.
    TPersaCodeUsesClause* clause = modifier.Module()->InterfaceSection()->FindUsesClause();
    ASSERT_EQ(clause->Count(), 2);
    EXPECT_EQ(code.mid(clause->Items(1)->StartPos().Offset, 6), QStringLiteral("Second"));
    // An item ends just past its name, which is where the new comma now stands. No other comma
    // precedes it in this unit, so the first one found is the right one.
    EXPECT_EQ(clause->Items(0)->EndPos().Offset, code.indexOf(u','));
}

// The first argument of PersistentClasses is a class to leave out, the second one to put in, and
// either may be null. The four calls on Zoo.pas go through the combinations, for example without
// TKeeper and with TBear: "TAnimal TBear TLion".
TEST(PersaCodeModifier, PersistentClassesAreSortedAndReplaced)
{
    QString code = ReadData(QStringLiteral("Zoo.pas"));
    TPersaCodeModifier modifier(code, nullptr);
    auto names = [](const QList<TPersaCodeClass*>& list) {
        QStringList result;
        for (const TPersaCodeClass* aClass : list)
            result << aClass->Name();
        return result.join(u' ');
    };
    TPersaCodeClass* keeper = modifier.Module()->FindClass(QStringLiteral("TKeeper"));
    // TBear has nothing but a name: no base and no place in the unit. It is listed all the same,
    // so the second argument is taken as persistent without looking at its ancestry, and is sorted
    // in by name between TAnimal and TKeeper.
    std::unique_ptr<TPersaCodeClass> added(TPersaCodeObject::Create<TPersaCodeClass>());
    added->SetName(QStringLiteral("TBear"));
    EXPECT_EQ(names(modifier.PersistentClasses(nullptr, nullptr)), QStringLiteral("TAnimal TKeeper TLion"));
    EXPECT_EQ(names(modifier.PersistentClasses(nullptr, added.get())), QStringLiteral("TAnimal TBear TKeeper TLion"));
    EXPECT_EQ(names(modifier.PersistentClasses(keeper, added.get())), QStringLiteral("TAnimal TBear TLion"));
    EXPECT_EQ(names(modifier.PersistentClasses(keeper, nullptr)), QStringLiteral("TAnimal TLion"));

    // A class whose base another project declares is asked there.
    QString baseCode = QStringLiteral("unit Base;\r\ninterface\r\ntype\r\n  TRoot = class(TPersaObject)\r\n  end;\r\n"
                                      "implementation\r\nend.\r\n");
    // The project holding the base class is kept by the test and lent to the modifier as a plain
    // pointer, so it is declared before the modifier that asks it.
    std::unique_ptr<TPersaCodeProject> base(TPersaCodeObject::Create<TPersaCodeProject>());
    base->LoadModule(baseCode, QStringLiteral("Base.pas"), TPersaCodeScope::scInterface);
    QString child = QStringLiteral("unit Child;\r\ninterface\r\nuses Base;\r\ntype\r\n  TLeaf = class(TRoot)\r\n  end;\r\n"
                                   "implementation\r\nend.\r\n");
    // TLeaf names TRoot, which Child does not declare. The chain TLeaf, TRoot, TPersaObject closes
    // only through the project passed here.
    TPersaCodeModifier withBase(child, base.get());
    EXPECT_EQ(names(withBase.PersistentClasses(nullptr, nullptr)), QStringLiteral("TLeaf"));
    TPersaCodeModifier without(child, nullptr);
    // With no project to ask, TRoot stays unknown and TLeaf is not counted as persistent. An empty
    // list joins to an empty string, which equals the null QString on the right.
    EXPECT_EQ(names(without.PersistentClasses(nullptr, nullptr)), QString());
}

TEST(PersaCodeModifier, FailedUnitEditsLeaveTheTextAsItWas)
{
    // The forwards are written before the registration turns out unreadable:
    // the whole update is taken back.
    QString code = ReadData(QStringLiteral("Unreadable.pas"));
    // A QString copy shares its data until one side is written, so the modifier's writes to `code`
    // leave this copy as it was.
    const QString before = code;
    TPersaCodeModifier modifier(code, nullptr);
    try {
        modifier.UpdateUnit();
        ADD_FAILURE() << "no error";
    } catch (const EPersaCodeError& e) {
        // The whole message is compared, so it is part of what callers can rely on: it names the
        // section at fault and ends with the parser's own complaint.
        EXPECT_EQ(e.Message().toStdString(), "The class registration of the initialization section cannot be read: \"[\" expected");
    }
    EXPECT_EQ(code, before);
    // The modifier reads the text again and goes on working.
    ASSERT_NE(modifier.Module()->FindClass(QStringLiteral("TB")), nullptr);
    ExpectModelOnText(modifier);
    modifier.AddUses({QStringLiteral("Types")}, TPersaCodeScope::scInterface);
    // The added unit proves more than the restored text does: the uses clause of the reread model
    // must have the right positions for the name to land before the semicolon.
    EXPECT_TRUE(code.contains(QStringLiteral("Classes, Types;")));
}

namespace {

// A class of the caller's project, read from a unit of its own.
struct TCallerClasses {
    // The project is the one owner here, so what Find returns can be used only as long as this
    // struct lives.
    std::unique_ptr<TPersaCodeProject> project{TPersaCodeObject::Create<TPersaCodeProject>()};

    TCallerClasses()
    {
        project->LoadModule(QStringLiteral("unit Wild;\r\ninterface\r\ntype\r\n  TWildBase = class(TPersaObject)\r\n  end;\r\n"
                                           "implementation\r\nend.\r\n"),
                            QStringLiteral("Wild.pas"), TPersaCodeScope::scImplementation);
        project->LoadModule(ReadData(QStringLiteral("NewClasses.pas")), QStringLiteral("NewClasses.pas"),
                            TPersaCodeScope::scImplementation);
        // Bodies are not kept by reading; the caller's class has one.
        Find("TBear")->FindMethod(QStringLiteral("Roar"))->Proc()->Body()->SetText(QStringLiteral("Result := 'grr';"));
        // None of the steps in these chains is tested for null, so NewClasses.pas has to declare
        // each of the three methods together with an implementation. The text set is the
        // statements alone, without begin and end.
        Find("TKeeper")->FindMethod(QStringLiteral("Greet"))->Proc()->Body()->SetText(QStringLiteral("Result := 'hi';"));
        Find("TLion")->FindMethod(QStringLiteral("Roar"))->Proc()->Body()->SetText(QStringLiteral("Describe;"));
    }
    TPersaCodeClass* Find(const char* name) const { return project->FindClass(QString::fromLatin1(name)); }
};

// Returns a value, so it cannot use ASSERT_NE, which needs a void function. The exception leaves
// the edit and ends the test, where a null pointer would be handed on to the modifier. The class
// belongs to the modifier's model and is best looked up right before its use.
TPersaCodeClass* ClassNamed(TPersaCodeModifier& m, const char* name)
{
    TPersaCodeClass* found = m.Module()->FindClass(QString::fromLatin1(name));
    if (!found)
        throw Exception(QStringLiteral("no class ") + QString::fromLatin1(name));
    return found;
}

} // namespace

// Rows in the manner of the unit edits, for classes and their members. Objects passed as the
// target come from the modifier's model through ClassNamed; objects passed as the new content come
// from a caller's project, which is a separate model.
TEST(PersaCodeModifier, ClassEditsGiveTheExpectedText)
{
    const EditCase cases[] = {
        {"delete a class with a subclass", "Zoo.pas", "Zoo.DeleteClass.pas",
         [](TPersaCodeModifier& m) {
             TPersaCodeClass* animal = ClassNamed(m, "TAnimal");
             m.DeleteClass(animal);
             // Deleting what is not there does nothing.
             std::unique_ptr<TPersaCodeClass> absent(TPersaCodeObject::Create<TPersaCodeClass>());
             // A class made on its own, with a name that Zoo.pas does not declare, stands for a
             // request the unit cannot match.
             absent->SetName(QStringLiteral("TAbsent"));
             m.DeleteClass(absent.get());
         }},
        {"rename a class", "Zoo.pas", "Zoo.Rename.pas",
         [](TPersaCodeModifier& m) { m.ChangeClassName(ClassNamed(m, "TAnimal"), QStringLiteral("TBeast")); }},
        {"rename a registered class with forwards", "Zoo.UpdateUnit.pas", "Zoo.UpdateUnit.Rename.pas",
         [](TPersaCodeModifier& m) { m.ChangeClassName(ClassNamed(m, "TAnimal"), QStringLiteral("TBeast")); }},
        {"rebase with and without parentheses", "Zoo.pas", "Zoo.Rebase.pas",
         [](TPersaCodeModifier& m) {
             // One row covers both shapes of a class heading: one that has a base in parentheses
             // to be replaced and one where the parentheses have to be written as well.
             m.ChangeClassBase(ClassNamed(m, "THelper"), QStringLiteral("TComponent"));
             m.ChangeClassBase(ClassNamed(m, "TSolo"), QStringLiteral("TPersaObject"));
         }},
        {"delete members", "Zoo.pas", "Zoo.DeleteMembers.pas",
         [](TPersaCodeModifier& m) {
             TPersaCodeClass* lion = ClassNamed(m, "TLion");
             m.DeleteMethod(lion->FindMethod(QStringLiteral("Describe")));
             // The same class object serves two deletions, so its positions must have been shifted
             // after the first one; otherwise the second would cut at the old offsets. The
             // property goes before the field.
             TPersaCodeClass* keeper = ClassNamed(m, "TKeeper");
             m.DeleteProperty(keeper->FindProperty(QStringLiteral("Name")));
             m.DeleteField(keeper->FindField(QStringLiteral("FName")));
         }},
        {"add a class", "Zoo.pas", "Zoo.AddClass.pas",
         [](TPersaCodeModifier& m) {
             // The caller's project ends with this lambda, yet RunCase walks the modifier's model
             // afterwards. Whatever AddClass puts into the model therefore must not point to
             // objects of the caller.
             TCallerClasses caller;
             m.AddClass(caller.Find("TBear"));
         }},
        {"add members in sorted place", "Zoo.pas", "Zoo.AddMembers.pas",
         [](TPersaCodeModifier& m) {
             TCallerClasses caller;
             TPersaCodeClass* keeper = ClassNamed(m, "TKeeper");
             TPersaCodeClass* newKeeper = caller.Find("TKeeper");
             // The first argument is the class to extend in the modifier's model, the second the
             // member to copy from the caller's. The new field is returned, and for a null member
             // the result is null, as the last check of this row shows.
             EXPECT_NE(m.AddField(keeper, newKeeper->FindField(QStringLiteral("FAge"))), nullptr);
             m.AddMethod(keeper, newKeeper->FindMethod(QStringLiteral("Greet")));
             m.AddProperty(keeper, newKeeper->FindProperty(QStringLiteral("Age")));
             // New divisions for a class with public members only.
             TPersaCodeClass* lion = ClassNamed(m, "TLion");
             // Two classes named TLion are in play: `lion` is the one in the unit being edited and
             // `newLion` the template. Mixing them up would compile, as both have the same type.
             TPersaCodeClass* newLion = caller.Find("TLion");
             m.AddField(lion, newLion->FindField(QStringLiteral("FMane")));
             m.AddMethod(lion, newLion->FindMethod(QStringLiteral("Roar")));
             // And for a class without any.
             m.AddField(ClassNamed(m, "TSolo"), newLion->FindField(QStringLiteral("FMane")));
             EXPECT_EQ(m.AddField(lion, nullptr), nullptr);
         }},
        {"add a class where there is no type paragraph", "Bare.pas", "Bare.AddClass.pas",
         [](TPersaCodeModifier& m) {
             TCallerClasses caller;
             m.AddClass(caller.Find("TBear"));
         }},
    };
    for (const EditCase& c : cases)
        RunCase(c);
}

namespace {

// A second data directory, holding units written by the generator, as opposed to the small
// hand-made ones below DataDir.
const QString UnitgenDir = QStringLiteral(TAVORIN_TEST_DATA "/unitgen/");

// The generator's stub units and its units of one model, as the caller's
// project: the persistent base classes live there.
std::unique_ptr<TPersaCodeProject> StubProject()
{
    // The project is handed to the caller, who has to keep it alive for as long as a modifier made
    // with it is in use.
    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    for (const char* name : {"PersaPersistence", "PzPersaPersistence"})
        project->LoadModule(PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("stubs/") + QString::fromLatin1(name) + QStringLiteral(".pas")),
                            QString::fromLatin1(name) + QStringLiteral(".pas"), TPersaCodeScope::scInterface);
    project->LoadModule(PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/Sales.pas")), QStringLiteral("Sales.pas"),
                        TPersaCodeScope::scInterface);
    // Called once, after the last module is loaded; a unit added to this project belongs above
    // this line.
    project->Fixup();
    return project;
}

// Compiles `unitName` of `units` (name and text) against the generator's
// stubs; the compiler's output on failure.
void ExpectCompiles(const QList<QPair<QString, QString>>& units, const QString& unitName)
{
    // Looks for the compiler on the search path. A missing one fails the test instead of skipping
    // it, so a machine without fpc cannot pass unnoticed.
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    ASSERT_FALSE(fpc.isEmpty()) << "Free Pascal (fpc) is not installed: scripts/install-deps installs fp-compiler";
    // The directory and all that is in it are deleted when this function returns, also when one of
    // the assertions below leaves it early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // All given units are written, but only `unitName` goes on the command line. The compiler
    // finds the others through the unit path that points to this directory.
    for (const auto& unit : units)
        PersaCodeSaveUnitText(dir.filePath(unit.first), unit.second, TTextEncoding::teUtf8);
    // Compiled units go here through -FU, which keeps the compiler from writing its output next to
    // the stubs in the test data.
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString stubs = UnitgenDir + QStringLiteral("stubs");
    QProcess p;
    // Errors and warnings may come on either output channel; merged, one readAll gives them in
    // order for the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -Mdelphi selects the Delphi dialect, -vew shows errors and warnings, -Fu and -Fi add the
    // stubs as unit and include paths, and the second -Fu adds the directory with the units under
    // test.
    p.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-vew"), QStringLiteral("-Fu") + stubs,
                  QStringLiteral("-Fi") + stubs, QStringLiteral("-Fu") + dir.path(),
                  QStringLiteral("-FU") + dir.filePath(QStringLiteral("out")), dir.filePath(unitName)});
    ASSERT_TRUE(p.waitForStarted());
    // Waits without a time limit; the default of QProcess is 30 seconds, which a slow machine
    // might exceed.
    ASSERT_TRUE(p.waitForFinished(-1));
    // The exit code means something only after a normal exit, so a compiler that crashed is tested
    // for as well.
    EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << unitName.toStdString() << ":\n" << QString::fromLocal8Bit(p.readAll()).toStdString();
}

// With PERSACODE_MODIFIER_DUMP naming an existing directory, the text is written there under the
// expected file's name before the comparison, so the actual result is at hand even when the two
// differ. The file is opened in binary mode and keeps the text's line breaks.
void ExpectData(const QString& text, const char* expectedName)
{
    if (qEnvironmentVariableIsSet("PERSACODE_MODIFIER_DUMP")) {
        QFile dump(QDir(qEnvironmentVariable("PERSACODE_MODIFIER_DUMP")).filePath(QString::fromLatin1(expectedName)));
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
        dump.write(text.toUtf8());
    }
    EXPECT_EQ(text.toStdString(), ReadData(QString::fromLatin1(expectedName)).toStdString()) << expectedName;
}

} // namespace

TEST(PersaCodeModifier, GeneratedUnitsStayCompilable)
{
    // The attribute type processors read the metadata comments.
    struct TStartup {
        // Startup and shutdown are tied to an object so that they stay paired when an assertion
        // returns early. Being declared first, it is destroyed last, after the projects and
        // modifiers below.
        TStartup() { PersaCodeStartup(); }
        ~TStartup() { PersaCodeShutdown(); }
    } startup;
    const std::unique_ptr<TPersaCodeProject> base = StubProject();
    const QString sales = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/Sales.pas"));
    const QString consts = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/SalesConsts.pas"));
    const QString customer = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/UCustomer.pas"));

    // The child unit: renamed, its metadata rewritten, through one change.
    QString edited = customer;
    {
        // The inner block ends the modifier and the caller's project before the text is compared
        // and compiled, so only the string is carried on.
        TPersaCodeModifier modifier(edited, base.get());
        std::unique_ptr<TPersaCodeProject> caller(TPersaCodeObject::Create<TPersaCodeProject>());
        caller->LoadModule(QStringLiteral("unit UCustomer;\r\ninterface\r\nuses Sales;\r\ntype\r\n"
                                          "  TSlClient = class(TCustomer)\r\n  {POMETADATA stored 'CLIENT'; }\r\n  end;\r\n"
                                          "implementation\r\nend.\r\n"),
                           QStringLiteral("UCustomer.pas"), TPersaCodeScope::scImplementation);
        TPersaCodeClass* client = caller->FindClass(QStringLiteral("TSlClient"));
        ASSERT_NE(client, nullptr);
        // The new version is called TSlClient, but the unit still declares TSlCustomer: the old
        // name given here tells the modifier which class to change. A name that differs from the
        // class's own thus makes the edit a rename too.
        TPersaCodeClassChangeInfo change(client, TPersaCodeChangeType::ctEdit, QStringLiteral("TSlCustomer"), nullptr, nullptr);
        modifier.ChangeClass(&change, client);
        ExpectModelOnText(modifier);
    }
    ExpectData(edited, "UCustomer.Change.pas");
    ExpectLoads(edited);
    // The customer unit is compiled along with the untouched model units, so a rename that broke a
    // reference inside it would stop the compiler.
    ExpectCompiles({{QStringLiteral("Sales.pas"), sales}, {QStringLiteral("SalesConsts.pas"), consts},
                    {QStringLiteral("UCustomer.pas"), edited}},
                   QStringLiteral("UCustomer.pas"));

    // The model unit: forwards in sorted order and the registration call.
    QString updated = sales;
    {
        // Here the edited unit is also a module of the base project, read there from the same
        // text. The edit goes into this modifier's own model and string, and `base` stays as it
        // was loaded.
        TPersaCodeModifier modifier(updated, base.get());
        modifier.UpdateUnit();
        ExpectModelOnText(modifier);
    }
    ExpectData(updated, "Sales.UpdateUnit.pas");
    ExpectLoads(updated);
    ExpectCompiles({{QStringLiteral("Sales.pas"), updated}, {QStringLiteral("SalesConsts.pas"), consts}},
                   QStringLiteral("Sales.pas"));
}

TEST(PersaCodeModifier, AttributeAddedThenDeletedLeavesTheUnit)
{
    // The attribute count asserted below depends on the metadata comments being read, so the
    // processors have to be started before the first module is loaded.
    struct TStartup {
        TStartup() { PersaCodeStartup(); }
        ~TStartup() { PersaCodeShutdown(); }
    } startup;
    const QString sales = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/Sales.pas"));
    const QString consts = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/SalesConsts.pas"));
    // Starts from the stored result of the previous test, not from its output, so either test can
    // run alone.
    const QString start = ReadData(QStringLiteral("UCustomer.Change.pas"));

    // The class's new version, with an attribute and the members behind it.
    std::unique_ptr<TPersaCodeProject> caller(TPersaCodeObject::Create<TPersaCodeProject>());
    caller->LoadModule(ReadData(QStringLiteral("ClientAttribute.pas")), QStringLiteral("UCustomer.pas"),
                       TPersaCodeScope::scImplementation);
    TPersaCodeClass* withCode = caller->FindClass(QStringLiteral("TSlClient"));
    ASSERT_NE(withCode, nullptr);
    // Guards the access to Attributes(0) below and shows that the metadata of ClientAttribute.pas
    // was understood.
    ASSERT_EQ(withCode->AttributeCount(), 1);
    withCode->FindMethod(QStringLiteral("GetCode"))->Proc()->Body()->SetText(QStringLiteral("Result := _Code.Value;"));
    withCode->FindMethod(QStringLiteral("SetCode"))->Proc()->Body()->SetText(QStringLiteral("_Code.Value := Value;"));

    QString code = start;
    {
        TPersaCodeModifier modifier(code, nullptr);
        // The list holds a pointer to an attribute of `caller`, and the change info holds a
        // pointer to the list. Both have to outlive the ChangeClass call, which is why the list is
        // a named variable and not a temporary.
        const QList<TPersaCodeAttribute*> added{withCode->Attributes(0)};
        // Old and new name are the same here, so this is an edit in place. The last argument names
        // the attributes that are new in this version.
        TPersaCodeClassChangeInfo change(withCode, TPersaCodeChangeType::ctEdit, QStringLiteral("TSlClient"), nullptr, &added);
        modifier.ChangeClass(&change, withCode);
        ExpectModelOnText(modifier);
    }
    ExpectData(code, "UCustomer.AddAttribute.pas");
    ExpectCompiles({{QStringLiteral("Sales.pas"), sales}, {QStringLiteral("SalesConsts.pas"), consts},
                    {QStringLiteral("UCustomer.pas"), code}},
                   QStringLiteral("UCustomer.pas"));

    // Back to the version without it: the unit is as before.
    std::unique_ptr<TPersaCodeProject> plain(TPersaCodeObject::Create<TPersaCodeProject>());
    plain->LoadModule(start, QStringLiteral("UCustomer.pas"), TPersaCodeScope::scImplementation);
    TPersaCodeClass* without = plain->FindClass(QStringLiteral("TSlClient"));
    {
        TPersaCodeModifier modifier(code, nullptr);
        // No list of attributes is passed. That the attribute goes follows from the new version,
        // `without`, not having it.
        TPersaCodeClassChangeInfo change(without, TPersaCodeChangeType::ctEdit, QStringLiteral("TSlClient"), nullptr, nullptr);
        modifier.ChangeClass(&change, without);
        ExpectModelOnText(modifier);
    }
    // The round trip is exact to the character: the blank lines and division keywords that came
    // with the members must go with them.
    EXPECT_EQ(code.toStdString(), start.toStdString());

    // A class the unit lacks cannot be changed.
    TPersaCodeModifier modifier(code, nullptr);
    // `without` itself is named TSlClient, which the unit does declare. The change is refused
    // because the old name, TSlAbsent, is the one looked up.
    TPersaCodeClassChangeInfo change(without, TPersaCodeChangeType::ctEdit, QStringLiteral("TSlAbsent"), nullptr, nullptr);
    try {
        modifier.ChangeClass(&change, without);
        ADD_FAILURE() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message().toStdString(), "Class TSlAbsent cannot be changed: the unit does not declare it");
    }
    EXPECT_EQ(code.toStdString(), start.toStdString());
}

TEST(PersaCodeModifier, ClassEditsThatCannotApplyChangeNothing)
{
    const QString unit = QStringLiteral(
        "unit Edge;\r\n\r\ninterface\r\n\r\ntype\r\n"
        "  TUnc = class(TPersaObject)\r\n  private\r\n    FA, FB: Integer;\r\n  public\r\n"
        "    function Func: Integer;\r\n  end;\r\n\r\n"
        "  TShort = TObject;\r\n\r\nimplementation\r\n\r\n"
        "{ TUnc }\r\n\r\n{$IFDEF FOO}\r\nfunction TUnc.Func: Integer;\r\nbegin\r\n  Result := 1;\r\nend;\r\n{$ENDIF}\r\n\r\nend.\r\n");
    // `message` is compared as a whole, so the line number and the quoted names in it have to fit
    // the unit above.
    struct Case {
        const char* what;
        std::function<void(TPersaCodeModifier&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"one name of several", [](TPersaCodeModifier& m) {
             m.DeleteField(ClassNamed(m, "TUnc")->FindField(QStringLiteral("FB")));
         }, "Field FB cannot be deleted alone: it is declared together with FA, FB in line 8"},
        {"no class keyword", [](TPersaCodeModifier& m) {
             // A class of the model whose declaration the text does not have.
             TPersaCodeClass* unc = ClassNamed(m, "TUnc");
             TPersaTextPos at = unc->StartPos();
             at.Offset = m.Code().indexOf(QStringLiteral("TShort"));
             unc->SetStartPos(at);
             m.ChangeClassBase(unc, QStringLiteral("TOther"));
         }, "The base of class TUnc cannot be changed: \"class\" is missing in its declaration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString code = unit;
        TPersaCodeModifier modifier(code, nullptr);
        try {
            c.edit(modifier);
            // Reached only when the edit did not throw. ClassNamed throws a plain Exception, which
            // the handler below does not take, so a missing class is not mistaken for the expected
            // error.
            ADD_FAILURE() << "no error";
        } catch (const EPersaCodeError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
        EXPECT_EQ(code.toStdString(), unit.toStdString());
        // A refused edit has to leave a model that fits the text, not merely the text itself.
        ExpectModelOnText(modifier);
    }

    // A class whose name is part of "function": only the class part of the
    // header is renamed.
    QString code = unit;
    {
        TPersaCodeModifier modifier(code, nullptr);
        modifier.ChangeClassName(ClassNamed(modifier, "TUnc"), QStringLiteral("TCnu"));
        ExpectModelOnText(modifier);
    }
    // The expected text is derived from the unit instead of stored: first all three occurrences of
    // the name are replaced, in the declaration, the marker and the method header, then the marker
    // is put back.
    QString renamed = unit;
    renamed.replace(QStringLiteral("TUnc"), QStringLiteral("TCnu"));
    // The marker is not right before the body: it is left as it is.
    renamed.replace(QStringLiteral("{ TCnu }"), QStringLiteral("{ TUnc }"));
    EXPECT_EQ(code.toStdString(), renamed.toStdString());

    // The last body goes with the class's marker, but not with the
    // directives around it.
    code = unit;
    {
        TPersaCodeModifier modifier(code, nullptr);
        modifier.DeleteMethod(ClassNamed(modifier, "TUnc")->FindMethod(QStringLiteral("Func")));
        ExpectModelOnText(modifier);
    }
    // The two directives now stand on adjacent lines: the body between them went together with its
    // line break, and neither directive was taken along.
    EXPECT_TRUE(code.contains(QStringLiteral("{$IFDEF FOO}\r\n{$ENDIF}"))) << code.toStdString();
    // The marker survives here because the directive parts it from the body.
    EXPECT_TRUE(code.contains(QStringLiteral("{ TUnc }"))) << code.toStdString();
    // The search is case-sensitive and looks for the method's name, so it covers the declaration
    // in the class as well as the header of the body.
    EXPECT_FALSE(code.contains(QStringLiteral("Func"))) << code.toStdString();
    ExpectLoads(code);
}

namespace {

QString UnitWithUses(const QString& clause)
{
    return QStringLiteral("unit U;\r\n\r\ninterface\r\n\r\n") + clause + QStringLiteral("\r\n\r\nimplementation\r\n\r\nend.\r\n");
}

// The unit names of the interface's clause, in text order.
QStringList UsesNames(const QString& text)
{
    // Reads the text in a project of its own, independent of any modifier. A unit without a uses
    // clause gives an empty list.
    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    TPersaCodeModule* module = project->LoadModule(text, QString(), TPersaCodeScope::scImplementation);
    QStringList names;
    if (TPersaCodeUsesClause* clause = module->InterfaceSection()->FindUsesClause())
        for (int i = 0; i < clause->Count(); ++i)
            names << clause->Items(i)->Name();
    return names;
}

// The text as the compiler sees it with symbol X defined or not: the parts
// between "{$IFDEF X}" (or "(*$IFDEF X*)") and the matching end.
QString WithX(QString text, bool defined)
{
    // Each alternative has its own group, and the one that did not match is empty, so adding both
    // groups gives the inner text for either comment style. The dot must match line breaks because
    // a conditional part may span lines, and the match is non-greedy so that it stops at the
    // nearest end.
    static const QRegularExpression conditional(
        QStringLiteral(R"(\{\$IFDEF X\}(.*?)\{\$ENDIF\}|\(\*\$IFDEF X\*\)(.*?)\(\*\$ENDIF\*\))"),
        QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m;
    // "uses A {$IFDEF X}, B{$ENDIF};" becomes "uses A , B;" with X defined and "uses A ;" without.
    // Each round removes one pair of directives, so the loop ends; directives for anything but X
    // are left in the text.
    while ((m = conditional.match(text)).hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(), defined ? m.captured(1) + m.captured(2) : QString());
    return text;
}

} // namespace

TEST(PersaCodeModifier, RemovedUnitsLeaveTheOthersAsTheyWere)
{
    // A uses clause, the unit taken out, the clause after; "!" and the
    // message when the removal is refused (the text then stays).
    struct Case {
        // The strings are read as Latin-1, one byte to a character. A hexadecimal escape takes in
        // all hex digits that follow, which is why "\xFE" and "A" are written as two literals.
        const char* before;
        const char* unit;
        const char* after;
    };
    // A unit leaves together with one neighbouring comma. In "uses A {$IFDEF X}, B{$ENDIF};" the
    // only comma next to A lies inside the conditional part: taking it would cut into that part,
    // and leaving it would give "uses , B;" with X defined. Hence A is refused there while B can
    // go.
    const Case cases[] = {
        {"uses A, B in 'src\\B.pas', C;", "A", "uses B in 'src\\B.pas', C;"},
        {"uses A, B in 'src\\B.pas', C;", "b", "uses A, C;"},
        {"uses A, B in 'src\\B.pas', C;", "C", "uses A, B in 'src\\B.pas';"},
        {"uses B in 'src\\B.pas', C;", "B", "uses C;"},
        {"uses A in 'a.pas', B IN 'b.pas';", "B", "uses A in 'a.pas';"},
        {"uses A in 'a.pas', B IN 'b.pas';", "A", "uses B IN 'b.pas';"},
        {"uses A in 'it''s, here.pas' , B;", "A", "uses B;"},
        {"uses System.SysUtils in 'x.pas', Classes;", "System.SysUtils", "uses Classes;"},
        {"uses A in 'a.pas';", "A", ""},
        // Words that the removal would join keep a space between them.
        {"uses\xFE" "A, U;", "\xFE" "A", "uses U;"},
        // The generator's layout, one unit a line.
        {"uses\r\n  TypInfo\r\n  , PzMultiLanguage\r\n  , PzClasses\r\n  ;", "TypInfo",
         "uses\r\n  PzMultiLanguage\r\n  , PzClasses\r\n  ;"},
        {"uses\r\n  TypInfo\r\n  , PzMultiLanguage\r\n  , PzClasses\r\n  ;", "PzMultiLanguage",
         "uses\r\n  TypInfo\r\n  , PzClasses\r\n  ;"},
        {"uses\r\n  TypInfo\r\n  , PzMultiLanguage\r\n  , PzClasses\r\n  ;", "PzClasses",
         "uses\r\n  TypInfo\r\n  , PzMultiLanguage\r\n  ;"},
        // A comment between the unit and its comma goes with the unit.
        {"uses A, {x,} B;", "B", "uses A;"},
        {"uses A {first, really}, B;", "A", "uses B;"},
        // Compiler directives stay where they are; a removal that would
        // take one away, or split a conditional part, is refused.
        {"uses A, B {$IFDEF X}, C{$ENDIF};", "C", "uses A, B {$IFDEF X}{$ENDIF};"},
        {"uses A, B {$IFDEF X}, C{$ENDIF};", "B", "uses A {$IFDEF X}, C{$ENDIF};"},
        {"uses A, B {$IFDEF X}, C{$ENDIF};", "A", "uses B {$IFDEF X}, C{$ENDIF};"},
        {"uses {$IFDEF X} A, {$ENDIF} B;", "A", "uses {$IFDEF X} {$ENDIF} B;"},
        {"uses A {$IFDEF X}, B{$ENDIF};", "B", "uses A {$IFDEF X}{$ENDIF};"},
        {"uses A {$IFDEF X}, B{$ENDIF};", "A",
         "!Unit A cannot be removed from the uses clause in line 5: a compiler directive stands between it and its comma"},
        {"uses\r\n  {$IFDEF X} A, {$ENDIF}\r\n  B;", "B",
         "!Unit B cannot be removed from the uses clause in line 7: a compiler directive stands between it and its comma"},
        {"uses A (*$IFDEF X*), B(*$ENDIF*);", "A",
         "!Unit A cannot be removed from the uses clause in line 5: a compiler directive stands between it and its comma"},
        {"uses A {$I more.inc};", "A",
         "!Unit A cannot be removed from the uses clause in line 5: the clause holds a compiler directive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " - " + c.unit);
        const QString before = UnitWithUses(QString::fromLatin1(c.before));
        const QString after = QString::fromLatin1(c.after);
        for (bool lineFeeds : {false, true}) {
            SCOPED_TRACE(lineFeeds ? "LF" : "CR LF");
            QString code = lineFeeds ? WithLineFeeds(before) : before;
            // Kept as the reference for both outcomes: a refusal must give back exactly this text,
            // and after a removal the remaining names are derived from it.
            const QString original = code;
            TPersaCodeModifier modifier(code, nullptr);
            if (after.startsWith(u'!')) {
                try {
                    modifier.RemoveUses({QString::fromLatin1(c.unit)}, TPersaCodeScope::scInterface);
                    ADD_FAILURE() << "removed: " << code.toStdString();
                } catch (const EPersaCodeError& e) {
                    EXPECT_EQ(e.Message().toStdString(), after.mid(1).toStdString());
                }
                EXPECT_EQ(code.toStdString(), original.toStdString());
                continue;
            }
            modifier.RemoveUses({QString::fromLatin1(c.unit)}, TPersaCodeScope::scInterface);
            // Once the clause is gone, the blank line after it goes too. UnitWithUses with an
            // empty clause would leave that gap in, so this text is written out.
            QString expected = after.isEmpty() ? QStringLiteral("unit U;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n")
                                               : UnitWithUses(after);
            if (lineFeeds)
                expected = WithLineFeeds(expected);
            EXPECT_EQ(code.toStdString(), expected.toStdString());
            ExpectModelOnText(modifier);
            ExpectLoads(code);
            // Whichever way the compiler reads it, the clause lost that unit
            // and only that one; the model agrees with the text.
            for (bool defined : {false, true}) {
                // For "uses A, B {$IFDEF X}, C{$ENDIF};" without C, the original gives A, B, C
                // with X defined and A, B without it. Dropping C leaves A, B both times, and the
                // edited text has to read the same. Clauses without a conditional part simply give
                // the same result twice.
                QStringList left = UsesNames(WithX(original, defined));
                left.removeIf([&c](const QString& name) { return SameText(name, QString::fromLatin1(c.unit)); });
                EXPECT_EQ(UsesNames(WithX(code, defined)), left) << (defined ? "X defined" : "X not defined");
            }
            QStringList modelNames;
            if (TPersaCodeUsesClause* clause = modifier.Module()->InterfaceSection()->FindUsesClause())
                for (int i = 0; i < clause->Count(); ++i)
                    modelNames << clause->Items(i)->Name();
            // The names in the modifier's live model are compared with those of a fresh reading,
            // so an item removed from the text but still listed, or the reverse, is caught.
            EXPECT_EQ(modelNames, UsesNames(code));
        }
    }
}

// The templates in `caller` are loaded once and used for both kinds of line break, so the second
// round also shows that the first left them usable.
TEST(PersaCodeModifier, AddedMethodsKeepTheirDirectivesAndBodies)
{
    // Methods with every directive the model holds, their bodies empty (a
    // read body is not kept), added one by one to a class without members.
    std::unique_ptr<TPersaCodeProject> caller(TPersaCodeObject::Create<TPersaCodeProject>());
    caller->LoadModule(ReadData(QStringLiteral("Directives.pas")), QStringLiteral("Directives.pas"),
                       TPersaCodeScope::scImplementation);
    TPersaCodeClass* shape = caller->FindClass(QStringLiteral("TShape"));
    ASSERT_NE(shape, nullptr);
    // The loops below go by this count, so a method that failed to load would silently drop out of
    // the test without this check.
    ASSERT_EQ(shape->MethodCount(), 11);
    for (bool lineFeeds : {false, true}) {
        SCOPED_TRACE(lineFeeds ? "LF" : "CR LF");
        const QString before = ReadData(QStringLiteral("Shape.pas"));
        QString code = lineFeeds ? WithLineFeeds(before) : before;
        {
            TPersaCodeModifier modifier(code, nullptr);
            // The class is looked up anew for each method, and each AddMethod works on the text
            // and positions left by the one before.
            for (int i = 0; i < shape->MethodCount(); ++i)
                modifier.AddMethod(ClassNamed(modifier, "TShape"), shape->Methods(i));
            ExpectModelOnText(modifier);
        }
        const QString expected = ReadData(QStringLiteral("Shape.AddMethods.pas"));
        // Only the CR LF round matches the stored file as it is; the other one is compared with
        // converted text just below.
        if (!lineFeeds)
            ExpectData(code, "Shape.AddMethods.pas");
        EXPECT_EQ(code.toStdString(), (lineFeeds ? WithLineFeeds(expected) : expected).toStdString());
        ExpectLoads(code);

        // Read back, each method has the directives of its template.
        std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
        project->LoadModule(code, QString(), TPersaCodeScope::scImplementation);
        TPersaCodeClass* edited = project->FindClass(QStringLiteral("TShape"));
        ASSERT_NE(edited, nullptr);
        ASSERT_EQ(edited->MethodCount(), shape->MethodCount());
        for (int i = 0; i < shape->MethodCount(); ++i) {
            // Matched by name and not by index, since the added methods need not stand in the
            // order of the templates.
            TPersaCodeMethod* method = edited->FindMethod(shape->Methods(i)->Name());
            ASSERT_NE(method, nullptr) << shape->Methods(i)->Name().toStdString();
            EXPECT_TRUE(method->Prototype()->Flags() == shape->Methods(i)->Prototype()->Flags())
                << method->AsString().toStdString();
            EXPECT_EQ(method->MessageId(), shape->Methods(i)->MessageId()) << method->Name().toStdString();
            // A method without an implementation has no Proc. The check compares its presence on
            // both sides, so neither a missing body nor a needless one passes.
            EXPECT_EQ(method->Proc() != nullptr, shape->Methods(i)->Proc() != nullptr) << method->Name().toStdString();
        }
    }
}
