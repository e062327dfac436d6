// Units as users edit them by hand: routines with the directives Free
// Pascal accepts beyond the model's flags, units whose sections are out of
// place, and model objects held across an edit that fails.

#include "PersaCode.h"

#include "Exceptions.h"
#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Compiled by fpc as it stands (see ExpectFreePascalCompiles); every
// expectation below is read off the file by hand.
const QString HandEditedFile = QStringLiteral(TAVORIN_TEST_DATA "/persacode/HandEdited.pas");

QByteArray FileBytes(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// The unit compiles with Free Pascal (the mode is set in the unit).
void ExpectFreePascalCompiles(const QString& fileName)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    ASSERT_FALSE(fpc.isEmpty()) << "Free Pascal (fpc) is not installed: scripts/install-deps installs fp-compiler";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(fpc, {QStringLiteral("-vew"), QStringLiteral("-FU") + out.path(), fileName});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << fileName.toStdString() << ":\n" << QString::fromLocal8Bit(p.readAll()).toStdString();
}

std::unique_ptr<TPersaCodeProject> LoadHandEdited(TPersaCodeModule*& module)
{
    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    module = project->LoadModule(PersaCodeLoadUnitText(HandEditedFile), QStringLiteral("HandEdited.pas"),
                                 TPersaCodeScope::scImplementation);
    return project;
}

using F = TPersaCodeProcFlag;

} // namespace

TEST(LeftOutPiecesUnitParser, RoutinesWithFurtherDirectivesLoad)
{
    ExpectFreePascalCompiles(HandEditedFile);
    TPersaCodeModule* module = nullptr;
    std::unique_ptr<TPersaCodeProject> project;
    try {
        project = LoadHandEdited(module);
    } catch (const Exception& e) {
        FAIL() << "does not load: " << e.Message().toStdString();
    }
    TPersaCodeClass* gauge = module->FindClass(QStringLiteral("TGauge"));
    ASSERT_NE(gauge, nullptr);
    struct Case {
        const char* method;
        TPersaCodeProcFlags flags;
        QStringList directives;
    };
    const Case cases[] = {
        {"Reset", {}, {QStringLiteral("inline")}},
        {"Count", {}, {QStringLiteral("static")}},
        {"Paint", {F::pfOverride}, {QStringLiteral("final")}},
        {"Log", {}, {QStringLiteral("cdecl")}},
        {"Fast", {}, {QStringLiteral("register")}},
        {"Old", {}, {QStringLiteral("deprecated 'use Reset'")}},
        {"Native", {}, {QStringLiteral("platform")}},
        {"Older", {}, {QStringLiteral("deprecated")}},
        // A flag after a further directive is read as well.
        {"Level", {F::pfOverload}, {QStringLiteral("inline")}},
    };
    EXPECT_EQ(gauge->MethodCount(), int(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TPersaCodeMethod* method = gauge->FindMethod(QString::fromLatin1(c.method));
        ASSERT_NE(method, nullptr);
        EXPECT_TRUE(method->Prototype()->Flags() == c.flags);
        EXPECT_EQ(method->Prototype()->Directives(), c.directives);
        // Each finds its body in the implementation.
        EXPECT_NE(method->Proc(), nullptr);
    }
    EXPECT_TRUE(gauge->FindMethod(QStringLiteral("Count"))->Prototype()->Options().Contains(TPersaCodeProcOption::poClass));
    // The members after them are read too.
    EXPECT_NE(gauge->FindField(QStringLiteral("Platform")), nullptr);
    EXPECT_NE(gauge->FindProperty(QStringLiteral("Current")), nullptr);

    // Routines of the sections: two declared in the interface; in the
    // implementation one body for each method of the two classes and both
    // routines, the header of Log keeping its calling convention.
    TPersaCodeProcs* declared = module->InterfaceSection()->FindProcs();
    ASSERT_NE(declared, nullptr);
    ASSERT_EQ(declared->Count(), 2);
    EXPECT_EQ(declared->Items(0)->Header()->Directives(), QStringList{QStringLiteral("inline")});
    EXPECT_EQ(declared->Items(1)->Header()->Directives(), QStringList{QStringLiteral("deprecated 'use Shared'")});
    TPersaCodeImplementationSection* implementation = module->ImplementationSection();
    EXPECT_EQ(implementation->ProcCount(), 12);
    ASSERT_NE(implementation->FindProc(QStringLiteral("TGauge.Log")), nullptr);
    EXPECT_EQ(implementation->FindProc(QStringLiteral("TGauge.Log"))->Header()->Directives(),
              QStringList{QStringLiteral("cdecl")});
    ASSERT_NE(implementation->FindProc(QStringLiteral("Legacy")), nullptr);

    // Written from the model, a header gives its directives back after its
    // flags.
    EXPECT_EQ(gauge->FindMethod(QStringLiteral("Paint"))->Prototype()->AsString(),
              QStringLiteral("procedure Paint; Override; final;"));
    EXPECT_EQ(gauge->FindMethod(QStringLiteral("Old"))->Prototype()->AsString(),
              QStringLiteral("procedure Old; deprecated 'use Reset';"));
}

TEST(LeftOutPiecesUnitParser, UnitsWithFurtherDirectivesKeepEveryByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("HandEdited.pas"));
    ASSERT_TRUE(QFile::copy(HandEditedFile, copy));
    const QByteArray original = FileBytes(copy);

    // Loaded, read into the modifier, saved without an edit.
    TTextEncoding encoding = TTextEncoding::teUtf8;
    QString code = PersaCodeLoadUnitText(copy, &encoding);
    {
        TPersaCodeModifier modifier(code, nullptr);
        EXPECT_NE(modifier.Module()->FindClass(QStringLiteral("TGauge")), nullptr);
    }
    PersaCodeSaveUnitText(copy, code, encoding);
    EXPECT_EQ(FileBytes(copy), original);

    // An edit elsewhere leaves every line it does not touch as it was: the
    // expected text is the file with the one uses clause added by hand.
    {
        TPersaCodeModifier modifier(code, nullptr);
        modifier.AddUses({QStringLiteral("SysUtils")}, TPersaCodeScope::scInterface);
    }
    PersaCodeSaveUnitText(copy, code, encoding);
    QByteArray expected = original;
    expected.replace("interface\r\n\r\ntype", "interface\r\n\r\nuses\r\n  SysUtils;\r\n\r\ntype");
    EXPECT_EQ(FileBytes(copy).toStdString(), expected.toStdString());
    ExpectFreePascalCompiles(copy);
}

TEST(LeftOutPiecesUnitParser, MisplacedSectionsAreRefusedNamingTheUnitAndLine)
{
    // Free Pascal refuses each of these texts; the messages name the
    // section keyword's line, counted by hand.
    struct Case {
        const char* text;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"unit Twice;\ninterface\ntype\n  TA = class\n  end;\ninterface\nimplementation\nend.\n",
         "Unit Twice: a second interface section begins in line 6", 6},
        {"unit Twice;\ninterface\nimplementation\nprocedure P;\nbegin\nend;\nimplementation\nend.\n",
         "Unit Twice: a second implementation section begins in line 7", 7},
        {"unit Back;\ninterface\nimplementation\ninterface\nend.\n",
         "Unit Back: a second interface section begins in line 4", 4},
        {"unit Early;\ninterface\ninitialization\nimplementation\nend.\n",
         "Unit Early: an initialization section cannot begin in line 3, inside its interface section", 3},
        {"unit Late;\ninterface\nimplementation\ninitialization\nimplementation\nend.\n",
         "Unit Late: a second implementation section begins in line 5", 5},
        {"unit Late;\ninterface\nimplementation\nfinalization\ninitialization\nend.\n",
         "Unit Late: a second initialization section begins in line 5", 5},
        {"program Tool;\nuses Foo;\ninterface\nbegin\nend.\n",
         "Program Tool: an interface section cannot begin in line 3, inside the program", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // Loaded as a file: the file and the place come first.
        TPersaCodeProject project;
        try {
            project.LoadModule(text, QStringLiteral("/src/Bad.pas"), TPersaCodeScope::scImplementation);
            ADD_FAILURE() << "loaded";
        } catch (const EPersaCodeError& e) {
            EXPECT_EQ(e.Message().toStdString(),
                      QStringLiteral("/src/Bad.pas (line %1, column 1): %2").arg(c.line).arg(QString::fromLatin1(c.message)).toStdString());
            EXPECT_EQ(e.Position().Line, c.line);
        }
        EXPECT_EQ(project.ModuleCount(), 0);
        // Given to the modifier: no modifier, the text as it was.
        QString code = text;
        try {
            TPersaCodeModifier modifier(code, nullptr);
            ADD_FAILURE() << "read";
        } catch (const EPersaCodeError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
        EXPECT_EQ(code, text);
    }

    // A finalization section needs no initialization before it.
    TPersaCodeProject project;
    TPersaCodeModule* module = project.LoadModule(
        QStringLiteral("unit Fin;\ninterface\nimplementation\nprocedure P;\nbegin\nend;\nfinalization\n  P;\nend.\n"),
        QString(), TPersaCodeScope::scImplementation);
    EXPECT_EQ(module->ImplementationSection()->ProcCount(), 1);
    EXPECT_TRUE(module->FinalizationSection()->IsFiled());
}

namespace {

const QString HeldUnit = QStringLiteral(
    "unit Held;\r\n\r\ninterface\r\n\r\ntype\r\n"
    "  TUnc = class(TObject)\r\n  private\r\n    FA, FB: Integer;\r\n  public\r\n"
    "    function Func: Integer;\r\n    procedure Other;\r\n  end;\r\n\r\n"
    "implementation\r\n\r\n{ TUnc }\r\n\r\nfunction TUnc.Func: Integer;\r\nbegin\r\n  Result := 1;\r\nend;\r\n\r\n"
    "procedure TUnc.Other;\r\nbegin\r\nend;\r\n\r\nend.\r\n");

TPersaCodeClass* HeldClass(TPersaCodeModifier& modifier)
{
    TPersaCodeClass* found = modifier.Module()->FindClass(QStringLiteral("TUnc"));
    EXPECT_NE(found, nullptr);
    return found;
}

} // namespace

TEST(LeftOutPiecesUnitParser, ObjectsHeldAcrossAFailedEditStayValid)
{
    // An edit refused before it changed anything: the model is the one the
    // objects came from, and they go on serving the next edit.
    QString code = HeldUnit;
    TPersaCodeModifier modifier(code, nullptr);
    TPersaCodeModule* module = modifier.Module();
    TPersaCodeClass* unc = HeldClass(modifier);
    TPersaCodeField* fb = unc->FindField(QStringLiteral("FB"));
    TPersaCodeMethod* other = unc->FindMethod(QStringLiteral("Other"));
    ASSERT_NE(fb, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_THROW(modifier.DeleteField(fb), EPersaCodeError);
    EXPECT_EQ(code, HeldUnit);
    ASSERT_EQ(modifier.Module(), module);
    ASSERT_EQ(HeldClass(modifier), unc);
    EXPECT_EQ(unc->FindField(QStringLiteral("FB")), fb);
    modifier.DeleteMethod(other);
    // The expected text: the unit with the declaration and the body of
    // Other taken out by hand.
    QString expected = HeldUnit;
    expected.replace(QStringLiteral("    procedure Other;\r\n"), QString());
    expected.replace(QStringLiteral("procedure TUnc.Other;\r\nbegin\r\nend;\r\n\r\n"), QString());
    EXPECT_EQ(code.toStdString(), expected.toStdString());
}

TEST(LeftOutPiecesUnitParser, ObjectsOfAModelAFailedEditReplacedAreRefused)
{
    // An edit that had written text before it failed: the text is read
    // anew. The objects taken before are still whole objects, and an edit
    // given one of them is refused rather than made at its old places.
    QString code = HeldUnit;
    TPersaCodeModifier modifier(code, nullptr);
    TPersaCodeClass* unc = HeldClass(modifier);
    TPersaCodeMethod* other = unc->FindMethod(QStringLiteral("Other"));
    ASSERT_NE(other, nullptr);
    EXPECT_THROW(modifier.ApplyAll([&] {
        modifier.AddUses({QStringLiteral("SysUtils")}, TPersaCodeScope::scInterface);
        throw EPersaCodeError(QStringLiteral("stopped"), nullptr);
    }),
                 EPersaCodeError);
    EXPECT_EQ(code, HeldUnit);
    EXPECT_EQ(unc->Name(), QStringLiteral("TUnc"));
    EXPECT_EQ(other->Name(), QStringLiteral("Other"));
    EXPECT_EQ(unc->FindMethod(QStringLiteral("Other")), other);
    try {
        modifier.DeleteMethod(other);
        ADD_FAILURE() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "Other was taken from the unit's model before a failed edit read the unit anew: it is no longer "
                  "part of the unit, look it up again");
    }
    EXPECT_EQ(code, HeldUnit);
    // Looked up again, the method goes.
    modifier.DeleteMethod(HeldClass(modifier)->FindMethod(QStringLiteral("Other")));
    EXPECT_FALSE(code.contains(QStringLiteral("Other")));
}

TEST(LeftOutPiecesUnitParser, MethodsCopiedWithFurtherDirectivesCompile)
{
    // Methods of the hand-edited TGauge added to a TGauge that lacks them,
    // each declared again with its directives; the unit compiles, and read
    // back each copy has them and its body.
    TPersaCodeModule* callerModule = nullptr;
    std::unique_ptr<TPersaCodeProject> caller = LoadHandEdited(callerModule);
    TPersaCodeClass* gauge = callerModule->FindClass(QStringLiteral("TGauge"));
    ASSERT_NE(gauge, nullptr);
    const QStringList copied{QStringLiteral("Reset"), QStringLiteral("Count"), QStringLiteral("Log"),
                             QStringLiteral("Old"), QStringLiteral("Native")};
    QString code = QStringLiteral("unit Copied;\r\n\r\n{$mode delphi}\r\n\r\ninterface\r\n\r\ntype\r\n"
                                  "  TGauge = class(TObject)\r\n  public\r\n    procedure Paint;\r\n  end;\r\n\r\n"
                                  "implementation\r\n\r\nprocedure TGauge.Paint;\r\nbegin\r\nend;\r\n\r\nend.\r\n");
    {
        TPersaCodeModifier modifier(code, nullptr);
        for (const QString& name : copied)
            modifier.AddMethod(modifier.Module()->FindClass(QStringLiteral("TGauge")), gauge->FindMethod(name));
    }
    // The declarations as the header writer gives them: the header, its
    // flags, then the further directives as they were read.
    for (const char* declaration :
         {"    procedure Reset; inline;\r\n", "    class function Count: Integer; static;\r\n",
          "    procedure Log(const S: string); cdecl;\r\n", "    procedure Old; deprecated 'use Reset';\r\n",
          "    procedure Native; platform;\r\n"})
        EXPECT_TRUE(code.contains(QString::fromLatin1(declaration))) << declaration << code.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Copied.pas"));
    PersaCodeSaveUnitText(file, code, TTextEncoding::teUtf8);
    ExpectFreePascalCompiles(file);

    std::unique_ptr<TPersaCodeProject> project(TPersaCodeObject::Create<TPersaCodeProject>());
    TPersaCodeClass* copy =
        project->LoadModule(code, QString(), TPersaCodeScope::scImplementation)->FindClass(QStringLiteral("TGauge"));
    ASSERT_NE(copy, nullptr);
    for (const QString& name : copied) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(copy->FindMethod(name), nullptr);
        EXPECT_EQ(copy->FindMethod(name)->Prototype()->Directives(), gauge->FindMethod(name)->Prototype()->Directives());
        EXPECT_NE(copy->FindMethod(name)->Proc(), nullptr);
    }
}
