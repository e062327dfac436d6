/*
 * Applies a class from a caller's Pascal unit to the source text of a generated unit and checks
 * the resulting text, its uses clauses and the errors. A project loads the framework stubs, the
 * model unit and the caller's unit, then links them; the class found there is applied through a
 * change record, with or without a modifier supplied by the caller. A failed or refused change
 * must leave the text as it was. The last test checks the parser beneath this, on class bodies
 * with nested blocks. Those tests that apply changes run between startup and shutdown.
 */
#include "PersaCode.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The macro must expand to a string literal, as it is joined to the path at compile time. The
// trailing slash matters because file names are appended directly.
const QString UnitgenDir = QStringLiteral(TAVORIN_TEST_DATA "/unitgen/");
const QString DataDir = QStringLiteral(TAVORIN_TEST_DATA "/persacode/");

// Opened without text mode, so CR LF line ends survive and the comparison stays exact. A failed
// open is recorded and the test goes on with an empty string.
QString ReadData(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The framework stubs and the model unit the generated child unit builds
// on, and the caller's unit holding the classes to apply.
std::unique_ptr<TPersaCodeProject> CallerProject(const QString& callerUnit)
{
    // Units are loaded in order of dependency, the caller's last, and Fixup runs once all are
    // present, since it links names across them. The caller's unit alone is read with
    // implementation scope.
    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    for (const char* name : {"PersaPersistence", "PzPersaPersistence"})
        project->LoadModule(PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("stubs/") + QString::fromLatin1(name)
                                                  + QStringLiteral(".pas")),
                            QString::fromLatin1(name) + QStringLiteral(".pas"), TPersaCodeScope::scInterface);
    project->LoadModule(PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/Sales.pas")),
                        QStringLiteral("Sales.pas"), TPersaCodeScope::scInterface);
    project->LoadModule(callerUnit, QStringLiteral("UCustomer.pas"), TPersaCodeScope::scImplementation);
    project->Fixup();
    return project;
}

// TSlCustomer also exists in the generated unit, while TSlRegion does not. That makes TSlRegion
// the new class to insert, with its base class already there.
const QString CallerUnit = QStringLiteral(
    "unit UCustomer;\r\ninterface\r\nuses Sales;\r\ntype\r\n"
    "  TSlCustomer = class(TCustomer)\r\n  {POMETADATA stored 'CUSTOMER'; }\r\n  end;\r\n"
    "  TSlRegion = class(TSlCustomer)\r\n  {POMETADATA stored 'REGION'; }\r\n  end;\r\n"
    "implementation\r\nend.\r\n");

// Ties shutdown to the end of the scope, so it also runs when an ASSERT leaves the test early.
// Declare it first in a test, so that projects and modifiers are destroyed before shutdown.
struct TStartup {
    TStartup() { PersaCodeStartup(); }
    ~TStartup() { PersaCodeShutdown(); }
};

// Reads the text in a fresh project without the units it uses and without Fixup, so this proves
// that it parses, not that its names resolve.
void ExpectReads(const QString& text)
{
    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    EXPECT_NO_THROW(project->LoadModule(text, QString(), TPersaCodeScope::scImplementation));
}

} // namespace

TEST(PersaCodeApply, ChangesGiveTheExpectedUnit)
{
    TStartup startup;
    const QString generated = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/UCustomer.pas"));
    const std::unique_ptr<TPersaCodeProject> caller = CallerProject(CallerUnit);
    TPersaCodeClass* region = caller->FindClass(QStringLiteral("TSlRegion"));
    ASSERT_NE(region, nullptr);

    // Through modifiers of its own, and through one the caller shares.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared modifier" : "own modifiers");
        QString text = generated;
        TPersaCodeClassChangeInfo change(region, TPersaCodeChangeType::ctNew, QString(), nullptr, nullptr);
        std::unique_ptr<TPersaCodeModifier> modifier;
        if (shared) {
            // The modifier has to be built on the very string that is later passed to
            // ApplyToSource; one built on another string is refused. The change gets a plain
            // pointer, and ownership stays here.
            modifier = std::make_unique<TPersaCodeModifier>(text, caller.get());
            change.SetModifier(modifier.get());
        }
        region->ApplyToSource(text, &change);
        // When the variable names a directory, the result is written there, before the comparison,
        // so it is available even if that fails. Both rounds use the same file name, so the second
        // overwrites the first.
        if (qEnvironmentVariableIsSet("PERSACODE_APPLY_DUMP")) {
            QFile dump(QDir(qEnvironmentVariable("PERSACODE_APPLY_DUMP")).filePath(QStringLiteral("UCustomer.Apply.pas")));
            ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
            dump.write(text.toUtf8());
        }
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(text.toStdString(), ReadData(DataDir + QStringLiteral("UCustomer.Apply.pas")).toStdString());
        ExpectReads(text);
    }
}

TEST(PersaCodeApply, FrameworkUnitsMoveToTheInterface)
{
    TStartup startup;
    const std::unique_ptr<TPersaCodeProject> caller = CallerProject(CallerUnit);
    TPersaCodeClass* region = caller->FindClass(QStringLiteral("TSlRegion"));
    // PersaTypes starts out in the implementation's uses clause, but the inserted class needs it
    // in the interface. Pascal doesn't allow a unit in both clauses, so it has to move and not
    // just be added.
    QString text = QStringLiteral("unit U;\ninterface\nuses Sales;\ntype\n  TA = class(TObject)\n  end;\n"
                                  "implementation\nuses SysUtils, PersaTypes;\nend.\n");
    TPersaCodeClassChangeInfo change(region, TPersaCodeChangeType::ctNew, QString(), nullptr, nullptr);
    region->ApplyToSource(text, &change);
    // Splits the text at the section keyword, so the checks below can tell which of the two uses
    // clauses a name stands in.
    const qsizetype implementationAt = text.indexOf(QStringLiteral("implementation"));
    const QString interfacePart = text.left(implementationAt);
    const QString implementationPart = text.mid(implementationAt);
    EXPECT_TRUE(interfacePart.contains(QStringLiteral("uses Sales, PersaPersistence, PersaTypes;"))) << text.toStdString();
    EXPECT_FALSE(implementationPart.contains(QStringLiteral("PersaTypes"))) << text.toStdString();
    // SysUtils stays where it was, and PersaMetadata takes the place of the unit that moved.
    EXPECT_TRUE(implementationPart.contains(QStringLiteral("uses SysUtils, PersaMetadata;"))) << text.toStdString();
    EXPECT_TRUE(interfacePart.contains(QStringLiteral("TSlRegion = class(TSlCustomer)")));
    ExpectReads(text);
}

TEST(PersaCodeApply, AChangeFailingMidwayLeavesTheText)
{
    TStartup startup;
    // The class goes in, then the implementation's framework unit cannot be
    // taken out: a compiler directive stands between it and its comma.
    QString generated = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/UCustomer.pas"));
    const QString implementationUses = QStringLiteral("uses\r\n  TypInfo");
    // Makes sure the replacement below hits exactly one place. Were the data file to change, the
    // prepared obstacle would be missing and the test would prove nothing.
    ASSERT_EQ(generated.count(implementationUses), 1);
    generated.replace(implementationUses, QStringLiteral("uses\r\n  PersaTypes {$IFNDEF NOTYPINFO}, TypInfo{$ENDIF}"));
    const std::unique_ptr<TPersaCodeProject> caller = CallerProject(CallerUnit);
    TPersaCodeClass* region = caller->FindClass(QStringLiteral("TSlRegion"));
    ASSERT_NE(region, nullptr);

    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared modifier" : "own modifiers");
        QString text = generated;
        TPersaCodeClassChangeInfo change(region, TPersaCodeChangeType::ctNew, QString(), nullptr, nullptr);
        std::unique_ptr<TPersaCodeModifier> modifier;
        if (shared) {
            modifier = std::make_unique<TPersaCodeModifier>(text, caller.get());
            change.SetModifier(modifier.get());
        }
        try {
            region->ApplyToSource(text, &change);
            // Records the failure without leaving the test, so the text is still compared and the
            // other round still runs.
            ADD_FAILURE() << "applied: " << text.toStdString();
        } catch (const EPersaCodeError& e) {
            // The message has to name the unit that couldn't be removed. This shows that the
            // change failed at that late step, after the class had gone in, and not earlier for
            // another reason.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("PersaTypes"))) << e.Message().toStdString();
        }
        // The class inserted before the error must be gone again, down to the last character.
        EXPECT_EQ(text.toStdString(), generated.toStdString());
        if (modifier) {
            // The modifier reads the text as it is again.
            EXPECT_EQ(modifier->Module()->FindClass(QStringLiteral("TSlRegion")), nullptr);
            EXPECT_NE(modifier->Module()->FindClass(QStringLiteral("TSlCustomer")), nullptr);
        }
    }
}

// Two calls are refused: one without a change, and one whose modifier works on a different string.
// Neither string may be altered, since the modifier's own text could otherwise be edited by
// mistake.
TEST(PersaCodeApply, MisdirectedChangesAreRefused)
{
    TStartup startup;
    const std::unique_ptr<TPersaCodeProject> caller = CallerProject(CallerUnit);
    TPersaCodeClass* region = caller->FindClass(QStringLiteral("TSlRegion"));
    const QString generated = PersaCodeLoadUnitText(UnitgenDir + QStringLiteral("single/UCustomer.pas"));
    QString text = generated;
    QString other = generated;
    EXPECT_THROW(region->ApplyToSource(text, nullptr), EPersaCodeError);
    TPersaCodeModifier modifier(other, caller.get());
    TPersaCodeClassChangeInfo change(region, TPersaCodeChangeType::ctNew, QString(), nullptr, nullptr);
    change.SetModifier(&modifier);
    EXPECT_THROW(region->ApplyToSource(text, &change), EPersaCodeError);
    EXPECT_EQ(text, generated);
    EXPECT_EQ(other, generated);
}

namespace {

// The end offset is exclusive: a start of 10 and an end of 25 give 15 characters. The text must be
// the one the object was parsed from, or the offsets point elsewhere.
QString Slice(const QString& text, const TPersaCodeObject* object)
{
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

} // namespace

TEST(PersaCodeApply, ClassBodiesWithNestedBlocksReadWhole)
{
    const QString stored = PersaCodeLoadUnitText(DataDir + QStringLiteral("Nested.pas"));
    // The same unit is read with both kinds of line end, because offsets shift with the length of
    // a break.
    for (bool lineFeeds : {false, true}) {
        SCOPED_TRACE(lineFeeds ? "LF" : "CR LF");
        const QString lb = lineFeeds ? QStringLiteral("\n") : QStringLiteral("\r\n");
        QString text = stored;
        if (lineFeeds)
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
        TPersaCodeModule* module = project->LoadModule(text, QStringLiteral("Nested.pas"), TPersaCodeScope::scImplementation);
        project->Fixup();

        // Each class spans its own declaration, up to its own "end;".
        ASSERT_EQ(module->ClassCount(), 2);
        TPersaCodeClass* node = module->FindClass(QStringLiteral("TNode"));
        TPersaCodeClass* leaf = module->FindClass(QStringLiteral("TLeaf"));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(leaf, nullptr);
        const qsizetype nodeAt = text.indexOf(QStringLiteral("TNode = class"));
        // Nested blocks have an "end;" of their own, so the search includes the blank line and the
        // start of TLeaf to find the one that closes TNode.
        const QString nodeEnd = lb + QStringLiteral("  end;") + lb + lb + QStringLiteral("  TLeaf");
        // Steps over the line break and the six characters of "  end;" to land just behind the
        // semicolon: 8 past the match with CR LF, 7 with LF.
        const qsizetype nodeEndAt = text.indexOf(nodeEnd) + lb.size() + 6;
        EXPECT_EQ(Slice(text, node).toStdString(), text.mid(nodeAt, nodeEndAt - nodeAt).toStdString());
        EXPECT_TRUE(Slice(text, leaf).startsWith(QStringLiteral("TLeaf = class(TNode)")));
        EXPECT_TRUE(Slice(text, leaf).endsWith(QStringLiteral("procedure Close;") + lb + QStringLiteral("  end;")));
        EXPECT_EQ(leaf->BaseClass(), node);

        // The members, under the visibility they stand in; class variables,
        // nested types and constants are none of them.
        const struct {
            const char* name;
            TPersaCodeVisibility visibility;
        } members[] = {{"FName", TPersaCodeVisibility::viPrivate},     {"FState", TPersaCodeVisibility::viProtected},
                       {"Open", TPersaCodeVisibility::viProtected},    {"FPublic", TPersaCodeVisibility::viPublic},
                       {"Name", TPersaCodeVisibility::viPublic},       {"State", TPersaCodeVisibility::viPublic}};
        // The exact count shows that nothing from the nested blocks was taken for a member: three
        // fields, two methods and one property make 6.
        ASSERT_EQ(node->MemberCount(), int(std::size(members)));
        for (const auto& m : members) {
            const QString name = QString::fromLatin1(m.name);
            // The table doesn't say what kind a member is, so each lookup is tried in turn until
            // one finds the name.
            TPersaCodeMember* member = node->FindField(name);
            if (!member)
                member = node->FindMethod(name);
            if (!member)
                member = node->FindProperty(name);
            ASSERT_NE(member, nullptr) << m.name;
            EXPECT_EQ(member->Visibility(), m.visibility) << m.name;
        }
        EXPECT_EQ(node->FieldCount(), 3);
        EXPECT_EQ(node->MethodCount(), 2);
        EXPECT_EQ(node->PropertyCount(), 1);

        // The bodies after the class are found and linked.
        for (TPersaCodeMethod* method : {node->FindMethod(QStringLiteral("Open")), node->FindMethod(QStringLiteral("Name")),
                                         leaf->FindMethod(QStringLiteral("Close"))}) {
            ASSERT_NE(method, nullptr);
            // Proc leads from the declaration in the class to the body in the implementation. It
            // is checked before its text is sliced, as a null here would be dereferenced.
            ASSERT_NE(method->Proc(), nullptr) << method->Name().toStdString();
            EXPECT_TRUE(Slice(text, method->Proc()).contains(method->Name())) << method->Name().toStdString();
        }
    }
}
