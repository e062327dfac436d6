/*
 * Exercises the section classes of PersaCode.h in both directions: unit texts are read into a
 * module's sections and looked up, and objects built in code are written out as text. The objects
 * form a tree in which a module hands out its sections, a section holds paragraphs such as uses,
 * types or procedures, and these hold the items. Reading leaves source positions in the objects,
 * which Slice turns back into text for comparison, while Written and ErrorOf do the same job for
 * output and errors.
 */
#include "PersaCode.h"

#include "Exceptions.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the source text an object was read from. The end offset is exclusive, and the text must be
// the one the reader had, since the object holds offsets into it.
QString Slice(const QString& text, const TPersaCodeObject* object)
{
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

// Creates an object without an owner, so the returned pointer is what frees it.
template <class T>
std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(TPersaCodeObject::Create<T>());
}

QString Written(TPersaCodeObject* object, int indent = 0)
{
    // The braces matter: with parentheses around QString() this line would declare a function.
    TPersaCodeWriter writer{QString()};
    for (int i = 0; i < indent; ++i)
        writer.Indent();
    object->Write(writer);
    // The cast relies on a writer made from a string working on a TStringStream.
    return static_cast<TStringStream*>(writer.Stream())->DataString();
}

// Turns an error into its message so that a table can list it; exceptions of other types pass
// through and fail the test.
QString ErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const EPersaCodeError& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

// The hard spots are semicolons in literals, an in clause and a comment within the uses list, and
// two variables sharing one type. The last line shows where reading stops.
const char* const InterfaceText =
    "interface\r\n"
    "\r\n"
    "uses\r\n"
    "  System.SysUtils in 'src\\SysUtils.pas', {comment} Classes;\r\n"
    "\r\n"
    "type\r\n"
    "  TKind = (kOne, kTwo);\r\n"
    "  TPoint = record X, Y: Integer; end;\r\n"
    "\r\n"
    "const\r\n"
    "  Limit = 10;\r\n"
    "  Names: array[0..1] of string = ('a;b', 'c');\r\n"
    "\r\n"
    "resourcestring\r\n"
    "  SHello = 'Hello; world';\r\n"
    "\r\n"
    "var\r\n"
    "  Left, Right: Integer;\r\n"
    "  Caption: string = 'x';\r\n"
    "\r\n"
    "procedure Run(const Args: string);\r\n"
    "function Count: Integer;\r\n"
    "\r\n"
    "implementation\r\n";

// Built to upset a simple count of begin and end. The case in TLocal is closed by the end of its
// record, while the case statement in Run has its own. A bare class; and class of have no end at
// all, the word also appears in a comment and a literal, and Inner brings a whole body before the
// begin of Run.
const char* const ImplementationText =
    "implementation\r\n"
    "\r\n"
    "uses Windows;\r\n"
    "\r\n"
    "procedure Later; forward;\r\n"
    "\r\n"
    "procedure Run(const Args: string);\r\n"
    "type\r\n"
    "  TLocal = record\r\n"
    "    case Tag: Byte of\r\n"
    "      0: (A: Integer);\r\n"
    "      1: (B: record X: Byte; end);\r\n"
    "  end;\r\n"
    "  THelper = class(TObject)\r\n"
    "    procedure Go;\r\n"
    "  end;\r\n"
    "  TForward = class;\r\n"
    "  TMeta = class of TObject;\r\n"
    "  TNotify = procedure(Sender: TObject) of object;\r\n"
    "var\r\n"
    "  L: TLocal;\r\n"
    "\r\n"
    "  function Inner(X: Integer): Integer;\r\n"
    "  begin\r\n"
    "    Result := X; // end\r\n"
    "  end;\r\n"
    "\r\n"
    "begin\r\n"
    "  try\r\n"
    "    case Inner(1) of\r\n"
    "      1: Writeln('end');\r\n"
    "    end;\r\n"
    "  finally\r\n"
    "    L.A := 0;\r\n"
    "  end;\r\n"
    "end;\r\n"
    "\r\n"
    "function Count: Integer;\r\n"
    "begin\r\n"
    "  Result := 0;\r\n"
    "end;\r\n"
    "\r\n"
    "procedure Later;\r\n"
    "asm\r\n"
    "  NOP\r\n"
    "end;\r\n"
    "\r\n"
    "initialization\r\n"
    "  begin\r\n"
    "    Run('x');\r\n"
    "  end;\r\n"
    "  Run('y');\r\n"
    "end.\r\n";

} // namespace

TEST(PersaCodeSection, InterfaceParagraphs)
{
    const QString text = QString::fromLatin1(InterfaceText);
    auto module = Make<TPersaCodeModule>();
    TPersaCodeInterfaceSection* section = module->InterfaceSection();
    TPersaCodeReader reader(text);
    section->Read(reader);
    // The reader stops in front of the next section's keyword, so that section can be read from
    // there.
    EXPECT_EQ(text.mid(reader.Position().Offset), QStringLiteral("implementation\r\n"));

    TPersaCodeUsesClause* uses = section->FindUsesClause();
    ASSERT_NE(uses, nullptr);
    ASSERT_EQ(uses->Count(), 2);
    // The item covers the unit name alone, without the in clause.
    EXPECT_EQ(Slice(text, uses->Items(0)), QStringLiteral("System.SysUtils"));
    EXPECT_EQ(Slice(text, uses->Items(1)), QStringLiteral("Classes"));
    EXPECT_EQ(uses->Find(QStringLiteral("classes")), uses->Items(1));

    TPersaCodeTypes* types = section->FindTypes();
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->Count(), 2);
    EXPECT_EQ(Slice(text, types->Items(1)), QStringLiteral("TPoint = record X, Y: Integer; end;"));
    EXPECT_EQ(module->FindType(QStringLiteral("tkind")), types->Items(0));

    // FindFirst returns a more general type; searching by the same class is what justifies the
    // cast.
    auto* consts = static_cast<TPersaCodeConsts*>(section->FindFirst(TPersaCodeConsts::ClassInfo()));
    ASSERT_NE(consts, nullptr);
    ASSERT_EQ(consts->Count(), 2);
    EXPECT_EQ(Slice(text, consts->Items(1)), QStringLiteral("Names: array[0..1] of string = ('a;b', 'c');"));
    auto* strings = static_cast<TPersaCodeResStrings*>(section->FindFirst(TPersaCodeResStrings::ClassInfo()));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->Items(0)->Name(), QStringLiteral("SHello"));
    auto* vars = static_cast<TPersaCodeVars*>(section->FindFirst(TPersaCodeVars::ClassInfo()));
    ASSERT_NE(vars, nullptr);
    // Left and Right become two items, so Caption makes three. Both have the type Integer, and the
    // range of Right spans the whole shared declaration.
    ASSERT_EQ(vars->Count(), 3);
    EXPECT_EQ(vars->Items(1)->Name(), QStringLiteral("Right"));
    EXPECT_EQ(vars->Items(1)->TypeName(), QStringLiteral("Integer"));
    EXPECT_EQ(Slice(text, vars->Items(1)), QStringLiteral("Left, Right: Integer;"));
    EXPECT_EQ(vars->Items(2)->TypeName(), QStringLiteral("string"));

    ASSERT_EQ(section->ProcCount(), 2);
    EXPECT_FALSE(section->Procs(0)->HasBody());
    EXPECT_EQ(Slice(text, section->Procs(1)), QStringLiteral("function Count: Integer;"));
    EXPECT_EQ(section->FindProc(QStringLiteral("COUNT")), section->Procs(1));
}

TEST(PersaCodeSection, ImplementationBodiesAreSkippedWhole)
{
    const QString text = QString::fromLatin1(ImplementationText);
    auto module = Make<TPersaCodeModule>();
    TPersaCodeImplementationSection* section = module->ImplementationSection();
    TPersaCodeReader reader(text);
    section->Read(reader);
    EXPECT_TRUE(text.mid(reader.Position().Offset).startsWith(QStringLiteral("initialization")));

    // Inner is nested in Run and Go is a method of a local class, so neither counts. Later counts
    // twice, as a forward declaration and with its body.
    ASSERT_EQ(section->ProcCount(), 4);
    QStringList names;
    for (int i = 0; i < section->ProcCount(); ++i)
        names << section->Procs(i)->Name();
    EXPECT_EQ(names, QStringList({"Later", "Run", "Count", "Later"}));
    EXPECT_FALSE(section->Procs(0)->HasBody());
    EXPECT_EQ(Slice(text, section->Procs(0)), QStringLiteral("procedure Later; forward;"));
    EXPECT_TRUE(section->Procs(1)->HasBody());
    const QString run = Slice(text, section->Procs(1));
    EXPECT_TRUE(run.startsWith(QStringLiteral("procedure Run(const Args: string);\r\ntype")));
    EXPECT_TRUE(run.endsWith(QStringLiteral("    L.A := 0;\r\n  end;\r\nend;")));
    EXPECT_EQ(Slice(text, section->Procs(2)),
              QStringLiteral("function Count: Integer;\r\nbegin\r\n  Result := 0;\r\nend;"));
    EXPECT_EQ(Slice(text, section->Procs(3)), QStringLiteral("procedure Later;\r\nasm\r\n  NOP\r\nend;"));

    // The initialization section ends at the first "end" of its statements.
    TPersaCodeInitializationSection* init = module->InitializationSection();
    // Goes on with the same reader, which already stands at the keyword initialization.
    init->Read(reader);
    EXPECT_EQ(text.mid(reader.Position().Offset), QStringLiteral("end;\r\n  Run('y');\r\nend.\r\n"));
}

TEST(PersaCodeSection, BodySkippingWithoutLineBreaks)
{
    // The same units with bare line feeds and with everything on one line.
    for (const QString& breakText : {QStringLiteral("\n"), QStringLiteral(" ")}) {
        QString text = QString::fromLatin1(ImplementationText);
        text.replace(QStringLiteral("\r\n"), breakText);
        // With everything on one line this comment would run to the end of the text and hide the
        // code after it.
        text.remove(QStringLiteral("// end"));
        auto module = Make<TPersaCodeModule>();
        TPersaCodeReader reader(text);
        module->ImplementationSection()->Read(reader);
        EXPECT_EQ(module->ImplementationSection()->ProcCount(), 4) << breakText.size();
    }
}

TEST(PersaCodeSection, ReadingErrors)
{
    struct Case {
        const char* text;
        const TClassInfo* section;
        const char* message;
    };
    // Mistakes in a uses clause are raised while the section is read. A constant or type without
    // its equals sign gets past the section; the constant complains when it is given such a text
    // itself, as the check after the loop shows.
    const Case cases[] = {
        {"implementation", &TPersaCodeInterfaceSection::ClassInfo(), "Expected 'interface'"},
        {"interface uses A B;", &TPersaCodeInterfaceSection::ClassInfo(), "Expected ', or ; B'"},
        {"interface uses , A;", &TPersaCodeInterfaceSection::ClassInfo(), "Expected unit name"},
        {"interface const X 1;", &TPersaCodeInterfaceSection::ClassInfo(), "(no error)"},
        {"interface type TFoo Integer;", &TPersaCodeInterfaceSection::ClassInfo(), "(no error)"},
    };
    for (const Case& c : cases) {
        auto module = Make<TPersaCodeModule>();
        auto* section = static_cast<TPersaCodeSection*>(TPersaCodeObject::Create(*c.section, module.get()));
        EXPECT_EQ(ErrorOf([&] { section->SetAsString(QString::fromLatin1(c.text)); }), QString::fromLatin1(c.message))
            << c.text;
    }
    auto consts = Make<TPersaCodeConst>();
    EXPECT_EQ(ErrorOf([&] { consts->SetAsString(QStringLiteral("X 1;")); }), QStringLiteral("Expected '='"));
}

TEST(PersaCodeSection, WritingUsesProceduresAndSections)
{
    auto module = Make<TPersaCodeModule>();
    TPersaCodeImplementationSection* section = module->ImplementationSection();
    auto* uses = TPersaCodeObject::Create<TPersaCodeUsesClause>(section);
    // A clause without units writes nothing, not even its keyword.
    EXPECT_EQ(Written(uses), QString());
    uses->Add()->SetName(QStringLiteral("SysUtils"));
    EXPECT_EQ(Written(uses), QStringLiteral("uses\r\n  SysUtils;\r\n"));
    uses->Add()->SetName(QStringLiteral("Classes"));
    // One indent gives a margin of 2, and the unit names go one level deeper, to 4.
    EXPECT_EQ(Written(uses, 1), QStringLiteral("  uses\r\n    SysUtils, Classes;\r\n"));

    TPersaCodeProc* empty = section->AddProc();
    empty->SetName(QStringLiteral("Nothing"));
    EXPECT_TRUE(empty->HasBody());
    // An empty body leaves "end;" at the header's margin, as generated
    // bodies have it.
    EXPECT_EQ(Written(empty), QStringLiteral("procedure Nothing;\r\nbegin\r\nend;"));
    EXPECT_EQ(Written(empty, 1), QStringLiteral("  procedure Nothing;\r\n  begin\r\n  end;"));
    TPersaCodeProc* full = section->AddProc();
    full->Header()->SetAsString(QStringLiteral("function TFoo.Twice(X: Integer): Integer;"));
    full->Body()->SetText(QStringLiteral("Result := X * 2;"));
    EXPECT_EQ(Written(full, 1), QStringLiteral("  function TFoo.Twice(X: Integer): Integer;\r\n  begin\r\n"
                                               "    Result := X * 2;\r\n  end;"));
    EXPECT_EQ(section->FindProcs()->Count(), 2);

    // The section ends each procedure with a line break, which a procedure written alone does not
    // have. A blank line follows the keyword, but none separates the uses clause from the first
    // procedure.
    EXPECT_EQ(Written(section), QStringLiteral("implementation\r\n\r\nuses\r\n  SysUtils, Classes;\r\n"
                                               "procedure Nothing;\r\nbegin\r\nend;\r\n"
                                               "function TFoo.Twice(X: Integer): Integer;\r\nbegin\r\n"
                                               "  Result := X * 2;\r\nend;\r\n"));

    // An interface procedure has no body.
    TPersaCodeProc* declared = module->InterfaceSection()->AddProc();
    declared->SetName(QStringLiteral("Run"));
    EXPECT_EQ(Written(declared), QStringLiteral("procedure Run;"));

    auto copy = Make<TPersaCodeProc>();
    copy->Assign(full);
    EXPECT_EQ(copy->Name(), QStringLiteral("TFoo.Twice"));
    // The body text was set without a line break and comes back with one at its end.
    EXPECT_EQ(copy->Body()->Text(), QStringLiteral("Result := X * 2;\r\n"));
}

TEST(PersaCodeSection, ProcedureListAndParagraphs)
{
    auto module = Make<TPersaCodeModule>();
    TPersaCodeImplementationSection* section = module->ImplementationSection();
    for (const char* name : {"Delta", "alpha", "Charlie"})
        section->AddProc()->SetName(QString::fromLatin1(name));
    EXPECT_EQ(section->ObjectCount(), 1); // one procedure paragraph
    auto fresh = Make<TPersaCodeProc>();
    fresh->SetName(QStringLiteral("Bravo"));
    TPersaCodeObject* prior = nullptr;
    TPersaCodeObject* next = nullptr;
    // Neighbours go by name, not by order of adding, and case is ignored: Bravo falls between
    // alpha and Charlie. If case counted, alpha would sort behind the capitals and could not be
    // the prior one.
    EXPECT_TRUE(section->FindNearestProcs(fresh.get(), prior, next));
    EXPECT_EQ(prior->Name(), QStringLiteral("alpha"));
    EXPECT_EQ(next->Name(), QStringLiteral("Charlie"));

    TPersaCodeClass* added = section->AddClass();
    // The section had just its procedure paragraph until now, so adding a class also made the
    // types paragraph that owns it.
    EXPECT_EQ(added->Owner(), section->FindTypes());
    EXPECT_EQ(module->ClassCount(), 1);
    auto loose = std::unique_ptr<TPersaCodeClass>(TPersaCodeObject::Create<TPersaCodeClass>());
    // The class passes to the section's types here, so loose has to let go of it or it would be
    // freed twice.
    TPersaCodeClass* moved = section->AddClass(loose.release());
    EXPECT_EQ(moved->Owner(), section->FindTypes());
    EXPECT_EQ(section->FindTypes()->Count(), 2);

    // Reset frees the paragraphs; their procedures and types leave the lists.
    section->Reset();
    EXPECT_EQ(section->ObjectCount(), 0);
    EXPECT_EQ(section->ProcCount(), 0);
    EXPECT_EQ(module->ClassCount(), 0);
    // A freed section is made again on the next use.
    delete section;
    // The variable section is dangling now, so the module is asked again. The count of 1 shows
    // that the old section has left the module.
    EXPECT_NE(module->ImplementationSection(), nullptr);
    EXPECT_EQ(module->ObjectCount(), 1);
}

TEST(PersaCodeSection, DeeplyNestedRoutinesInABrokenText)
{
    // Every "procedure" before a "begin" opens a nested routine; a broken
    // text with very many of them is read to its end.
    QString text = QStringLiteral("implementation\r\nprocedure P;\r\n");
    // No begin follows, so the nesting gets 50000 levels deep; a reader that called itself for
    // each level could exhaust the stack.
    for (int i = 0; i < 50000; ++i)
        text += QStringLiteral("procedure Q; ");
    auto module = Make<TPersaCodeModule>();
    TPersaCodeReader reader(text);
    module->ImplementationSection()->Read(reader);
    // The nested routines belong to P and do not count. An error thrown on the way would have
    // ended the test before this point.
    EXPECT_EQ(module->ImplementationSection()->ProcCount(), 1);
    EXPECT_TRUE(reader.Finished());
}
