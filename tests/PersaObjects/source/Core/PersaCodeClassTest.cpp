/*
 * Exercises the Pascal class model: reading type declarations from text, building classes in code,
 * writing them back, and keeping links between classes, members and method bodies right. Small
 * cases use a project with one module that is filled by hand or from a short type paragraph, and
 * the last test reads a whole generated unit section by section. Source ranges are checked by
 * cutting them out of the text that was read. Other tests free or move objects in awkward orders,
 * because bases, property types and method bodies are links to objects that may go away first.
 */
#include "PersaCode.h"

#include "Exceptions.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

namespace {

// Cuts an object's source range out of the text; the end offset is one past the last character.
// The text must be the very one the object was read from, as the offsets count from its start.
QString Slice(const QString& text, const TPersaCodeObject* object)
{
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

// Writes an object into memory at the given indentation level, each level being two blanks. The
// cast relies on a writer made from a string having a TStringStream behind it, and the text is
// taken out before the writer goes away.
QString Written(TPersaCodeObject* object, int indent)
{
    TPersaCodeWriter writer{QString()};
    for (int i = 0; i < indent; ++i)
        writer.Indent();
    object->Write(writer);
    return static_cast<TStringStream*>(writer.Stream())->DataString();
}

// Puts look-alike declarations next to each other: a forward class and the later class of the same
// name, a class reference, a class with no body, an interface with no body and a dispinterface on
// one line. TAfter comes last to show that reading goes on correctly after the dispinterface. Line
// ends are CRLF, and the offsets count both characters.
const char* const TypesText = "type\r\n"
                              "  TBar = class;\r\n"
                              "  TFooClass = class of TFoo;\r\n"
                              "  TFoo = class(TPersaObject, IUnknown)\r\n"
                              "    FFirst: Integer;\r\n"
                              "  private\r\n"
                              "    FName: string;\r\n"
                              "    function GetName: string;\r\n"
                              "  public\r\n"
                              "    constructor Create;\r\n"
                              "  published\r\n"
                              "    property Name: string read GetName;\r\n"
                              "  end;\r\n"
                              "  TBar = class(TFoo);\r\n"
                              "  IThing = interface(IUnknown)\r\n"
                              "    ['{00000000-0000-0000-0000-000000000001}']\r\n"
                              "    procedure Run; stdcall;\r\n"
                              "  end;\r\n"
                              "  ILater = interface;\r\n"
                              "  IDisp = dispinterface ['{00000000-0000-0000-0000-000000000002}'] function Go: Integer; end;\r\n"
                              "  TAfter = Integer;\r\n";

// A project with one module named Model, enough for classes to find each other by name. The
// project owns the module, so Module is a plain pointer and is invalid once the project or the
// module is freed.
struct TProjectFixture
{
    TProjectFixture() : Project(TPersaCodeObject::Create<TPersaCodeProject>())
    {
        Module = TPersaCodeObject::Create<TPersaCodeModule>(Project.get());
        Module->SetName(QStringLiteral("Model"));
    }

    // Adds the class to the interface section's type paragraph and gives its base by name only; an
    // empty name means no base. The base need not exist in the project.
    TPersaCodeClass* AddClass(const char* name, const char* baseName = "")
    {
        TPersaCodeClass* c = Module->InterfaceSection()->AddClass();
        c->SetName(QString::fromLatin1(name));
        c->SetBaseClassName(QString::fromLatin1(baseName));
        return c;
    }

    std::unique_ptr<TPersaCodeProject> Project;
    TPersaCodeModule* Module = nullptr;
};

} // namespace

TEST(PersaCodeClass, TypeParagraphTellsTheClassKindsApart)
{
    const QString text = QString::fromLatin1(TypesText);
    TProjectFixture f;
    auto* types = TPersaCodeObject::Create<TPersaCodeTypes>(f.Module->InterfaceSection());
    TPersaCodeReader reader(text);
    types->Read(reader);
    // Reading stops right behind the last semicolon and leaves the final line break to the caller.
    EXPECT_EQ(text.mid(reader.Position().Offset), QStringLiteral("\r\n"));

    struct Expected {
        const char* kind;
        const char* name;
    };
    const Expected expected[] = {{"TPersaCodeClassForward", "TBar"},   {"TPersaCodeClassRef", "TFooClass"},
                                 {"TPersaCodeClass", "TFoo"},          {"TPersaCodeClass", "TBar"},
                                 {"TPersaCodeInterface", "IThing"},    {"TPersaCodeInterface", "ILater"},
                                 {"TPersaCodeDispInterface", "IDisp"}, {"TPersaCodeUnknownType", "TAfter"}};
    // Must be an ASSERT, because the loop below uses the count to index the expected table.
    ASSERT_EQ(types->Count(), int(std::size(expected)));
    for (int i = 0; i < types->Count(); ++i) {
        EXPECT_EQ(types->Items(i)->ClassName(), QString::fromLatin1(expected[i].kind)) << i;
        EXPECT_EQ(types->Items(i)->Name(), QString::fromLatin1(expected[i].name)) << i;
    }
    EXPECT_EQ(Slice(text, types->Items(5)), QStringLiteral("ILater = interface;"));
    EXPECT_EQ(Slice(text, types->Items(3)), QStringLiteral("TBar = class(TFoo);"));

    // The forward declaration is in no list; the class TBar is.
    EXPECT_EQ(f.Module->ClassCount(), 2);
    // Eight declarations were read, and the forward TBar is left out, which gives seven types. Of
    // these, only TFoo and TBar count as classes.
    EXPECT_EQ(f.Module->TypeCount(), 7);
    auto* foo = static_cast<TPersaCodeClass*>(types->Items(2));
    auto* bar = static_cast<TPersaCodeClass*>(types->Items(3));
    EXPECT_EQ(f.Module->FindClass(QStringLiteral("TBar")), bar);
    // "class(TFoo);" ends at the semicolon, so it has no divisions, and the reader must not take
    // the following lines as its body.
    EXPECT_EQ(bar->DivisionCount(), 0);
    EXPECT_EQ(bar->BaseClass(), foo);
    EXPECT_EQ(foo->SubClassCount(), 1);

    // Only the first name in the parentheses is the base class; IUnknown after it does not become
    // part of the name.
    EXPECT_EQ(foo->BaseClassName(), QStringLiteral("TPersaObject"));
    // Members before the first visibility word form a division of their own with viDefault.
    // Together with private, public and published this makes four, and FFirst sits in the first.
    ASSERT_EQ(foo->DivisionCount(), 4);
    EXPECT_EQ(foo->Divisions(0)->Visibility(), TPersaCodeVisibility::viDefault);
    EXPECT_EQ(foo->Divisions(3)->Name(), QStringLiteral("published"));
    EXPECT_EQ(foo->MemberCount(), 5);
    EXPECT_EQ(foo->FindField(QStringLiteral("FName"))->Visibility(), TPersaCodeVisibility::viPrivate);
    EXPECT_EQ(foo->FindMethod(QStringLiteral("Create"))->Visibility(), TPersaCodeVisibility::viPublic);
    EXPECT_EQ(foo->FindProperty(QStringLiteral("Name"))->Getter(), foo->FindMethod(QStringLiteral("GetName")));
    EXPECT_TRUE(Slice(text, foo).startsWith(QStringLiteral("TFoo = class(TPersaObject, IUnknown)")));
    EXPECT_TRUE(Slice(text, foo).endsWith(QStringLiteral("read GetName;\r\n  end;")));

    // Written back at one indentation level.
    EXPECT_EQ(Written(foo, 1), QStringLiteral("  TFoo = class(TPersaObject)\r\n"
                                              "  {POMETADATA embedded; }\r\n"
                                              "    FFirst: Integer;\r\n"
                                              "  private\r\n"
                                              "    FName: string;\r\n"
                                              "    function GetName: string;\r\n"
                                              "  public\r\n"
                                              "    constructor Create;\r\n"
                                              "  published\r\n"
                                              "    property Name: string read GetName;\r\n"
                                              "  end;"));
    EXPECT_EQ(Written(types->Items(0), 1), QStringLiteral("  TBar = class;"));
    EXPECT_EQ(Written(types->Items(1), 1), QStringLiteral("  TFooClass = "));
}

TEST(PersaCodeClass, ClassHeadErrors)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {{"TFoo class end;", "Expected '='"}, {"TFoo = record end;", "Expected 'class'"}};
    for (const Case& c : cases) {
        // The class has no owner here, so the head is parsed without a module or project around
        // it.
        auto aClass = std::unique_ptr<TPersaCodeClass>(TPersaCodeObject::Create<TPersaCodeClass>());
        try {
            aClass->SetAsString(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EPersaCodeError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
}

// Takes one class from empty to organized and renamed, adding members out of order on purpose so
// that sorting has something to do.
TEST(PersaCodeClass, ClassBuiltInCode)
{
    TProjectFixture f;
    TPersaCodeClass* foo = f.AddClass("TFoo", "TPersaObject");
    // Adding a member creates the division for its visibility when there is none yet; further
    // members with the same visibility go into that division.
    TPersaCodeField* field = foo->AddField(TPersaCodeVisibility::viPrivate);
    field->SetName(QStringLiteral("FName"));
    field->SetTypeName(QStringLiteral("string"));
    EXPECT_EQ(foo->DivisionCount(), 1);
    EXPECT_EQ(Written(foo, 1), QStringLiteral("  TFoo = class(TPersaObject)\r\n  {POMETADATA embedded; }\r\n"
                                              "  private\r\n    FName: string;\r\n  end;"));

    TPersaCodeMethod* getter = foo->AddMethod(TPersaCodeVisibility::viPrivate);
    getter->SetName(QStringLiteral("GetName"));
    getter->Prototype()->SetResultTypeName(QStringLiteral("string"));
    TPersaCodeProperty* property = foo->AddProperty(TPersaCodeVisibility::viPublished);
    property->SetName(QStringLiteral("Name"));
    property->SetTypeName(QStringLiteral("string"));
    property->SetGetterName(QStringLiteral("GetName"));
    // Added after FName and GetName although it sorts before both, so the neighbour searches and
    // Organize can't pass just by following the order of adding.
    TPersaCodeField* early = foo->AddField(TPersaCodeVisibility::viPrivate);
    early->SetName(QStringLiteral("FAge"));
    early->SetTypeName(QStringLiteral("Integer"));
    auto* protectedField = foo->AddField(TPersaCodeVisibility::viProtected);
    protectedField->SetName(QStringLiteral("FTag"));
    protectedField->SetTypeName(QStringLiteral("Integer"));
    // The divisions were added as private, published, protected, so their order in the class
    // differs from the sorted order expected after Organize.
    EXPECT_EQ(foo->DivisionCount(), 3);
    EXPECT_EQ(property->Visibility(), TPersaCodeVisibility::viPublished);

    // Neighbours where a member would go in sorted order, within its visibility.
    TPersaCodeObject* prior = nullptr;
    TPersaCodeObject* next = nullptr;
    // FAge sorts before FName, so it is the prior neighbour, and no private field comes after
    // FName. The protected FTag is not considered, as the search stays within one visibility.
    EXPECT_TRUE(foo->FindNearestFields(field, prior, next));
    EXPECT_EQ(prior, early);
    EXPECT_EQ(next, nullptr);
    // In sorted order fields come before methods, so the neighbour before the only private method
    // is the last private field, FName.
    EXPECT_TRUE(foo->FindNearestMembers(nullptr, getter, {TPersaCodeVisibility::viPrivate}, prior, next));
    EXPECT_EQ(prior, field);
    EXPECT_EQ(next, nullptr);
    // Name is the only published property; without a neighbour on either side the search returns
    // false.
    EXPECT_FALSE(foo->FindNearestProperties(property, prior, next));
    EXPECT_TRUE(foo->FindNearestDivisions(foo->FindDivision(TPersaCodeVisibility::viProtected), prior, next));
    EXPECT_EQ(prior, foo->FindDivision(TPersaCodeVisibility::viPrivate));
    EXPECT_EQ(next, foo->FindDivision(TPersaCodeVisibility::viPublished));

    // Organize sorts the divisions by visibility and, inside each, puts fields before methods and
    // orders them by name. FAge therefore moves ahead of FName, and protected moves between
    // private and published.
    foo->Organize();
    EXPECT_EQ(Written(foo, 0), QStringLiteral("TFoo = class(TPersaObject)\r\n"
                                              "{POMETADATA embedded; }\r\n"
                                              "private\r\n"
                                              "  FAge: Integer;\r\n"
                                              "  FName: string;\r\n"
                                              "  function GetName: string;\r\n"
                                              "protected\r\n"
                                              "  FTag: Integer;\r\n"
                                              "published\r\n"
                                              "  property Name: string read GetName;\r\n"
                                              "end;"));
    EXPECT_EQ(foo->Fields(0), early);

    // The bodies of the methods that have one, under the class comment.
    EXPECT_EQ(foo->ImplementationComment(), QStringLiteral("{ TFoo }"));
    TPersaCodeProc* proc = f.Module->ImplementationSection()->AddProc();
    // The body is tied to the method by its qualified name, TFoo.GetName, not by a pointer set
    // here.
    proc->Header()->SetAsString(QStringLiteral("function TFoo.GetName: string;"));
    proc->Body()->SetText(QStringLiteral("Result := FName;"));
    EXPECT_EQ(foo->ImplementationString(),
              QStringLiteral("\r\nfunction TFoo.GetName: string;\r\nbegin\r\n  Result := FName;\r\nend;\r\n"));
    foo->SetName(QStringLiteral("TPerson"));
    // Renaming the class has to rename the headers of its method bodies too; otherwise the method
    // would no longer find its body under TPerson.GetName.
    EXPECT_EQ(proc->Name(), QStringLiteral("TPerson.GetName"));
}

TEST(PersaCodeClass, BaseClassesAndSubclasses)
{
    TProjectFixture f;
    TPersaCodeClass* root = f.AddClass("TRoot", "TPersaObject");
    TPersaCodeClass* middle = f.AddClass("TMiddle", "TRoot");
    TPersaCodeClass* leafA = f.AddClass("TLeafA", "tmiddle");
    TPersaCodeClass* leafB = f.AddClass("TLeafB", "TMiddle");
    TPersaCodeClass* other = f.AddClass("TOther", "TRoot");
    // The classes were linked by name as they were added; Fixup runs before the checks so that the
    // base links are settled for the whole module.
    f.Module->Fixup();
    // TPersaObject is not a class of this project, so the name is kept but there is no object to
    // link to.
    EXPECT_EQ(root->BaseClass(), nullptr);
    EXPECT_EQ(middle->BaseClass(), root);
    EXPECT_EQ(leafA->BaseClass(), middle);
    // Only direct subclasses count: TMiddle and TOther for the root, not the two leaves below
    // TMiddle.
    EXPECT_EQ(root->SubClassCount(), 2);
    EXPECT_EQ(middle->SubClassCount(), 2);

    struct Case {
        TPersaCodeClass* aClass;
        const char* name;
        bool derives;
    };
    // A class derives from itself, and names are compared without regard to case. TPersaObject
    // also counts as an ancestor although it exists only as the root's base name, so the search
    // has to compare that last name after the links run out.
    const Case cases[] = {{leafA, "TLeafA", true},       {leafA, "TROOT", true},  {leafA, "TPersaObject", true},
                          {leafA, "TOther", false},      {other, "TMiddle", false}, {root, "TPersaObject", true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.aClass->DerivesFrom(QString::fromLatin1(c.name)), c.derives) << c.name;
    EXPECT_TRUE(leafB->DerivesFrom(root));
    EXPECT_TRUE(leafB->DerivesFrom(leafB));
    EXPECT_FALSE(root->DerivesFrom(leafB));

    // A descendant is refused as base: the link stays as it was.
    middle->SetBaseClass(leafA);
    EXPECT_EQ(middle->BaseClass(), root);
    // The same ring is tried by name: TLeafB reaches the root through TMiddle, so the name must
    // not turn into a link.
    root->SetBaseClassName(QStringLiteral("TLeafB"));
    EXPECT_EQ(root->BaseClass(), nullptr);

    // Freeing a class moves its subclasses to its own base.
    delete middle;
    EXPECT_EQ(leafA->BaseClass(), root);
    EXPECT_EQ(leafB->BaseClass(), root);
    // TOther was there before, and the two leaves moved up from TMiddle, which makes three.
    EXPECT_EQ(root->SubClassCount(), 3);
    // Freeing a root leaves them without base.
    root->SetBaseClassName(QString());
    delete root;
    EXPECT_EQ(leafA->BaseClass(), nullptr);
    EXPECT_EQ(leafA->BaseClassName(), QString());
    EXPECT_EQ(other->BaseClass(), nullptr);
    // Five classes were added and two freed; module and project must both have dropped the freed
    // ones from their lists.
    EXPECT_EQ(f.Module->ClassCount(), 3);
    EXPECT_EQ(f.Project->ClassCount(), 3);
}

TEST(PersaCodeClass, ClassMovesToAnotherModule)
{
    TProjectFixture f;
    TPersaCodeClass* foo = f.AddClass("TFoo");
    auto* other = TPersaCodeObject::Create<TPersaCodeModule>(f.Project.get());
    other->SetName(QStringLiteral("src/Other.pas"));
    EXPECT_EQ(other->PascalUnitName(), QStringLiteral("Other"));
    EXPECT_EQ(foo->PascalUnitName(), QStringLiteral("Model"));
    // No module in the project has this name, so the class stays where it is.
    foo->SetPascalUnitName(QStringLiteral("Missing"));
    EXPECT_EQ(foo->Module(), f.Module);
    // The module is found here by its full name, path and extension included, while PascalUnitName
    // gives only "Other".
    foo->SetPascalUnitName(QStringLiteral("src/Other.pas"));
    EXPECT_EQ(foo->Module(), other);
    // The move changes the owner as well: the class now belongs to the type paragraph of the other
    // module's interface section. The old paragraph remains but is empty.
    EXPECT_EQ(foo->Owner(), other->InterfaceSection()->FindTypes());
    EXPECT_EQ(f.Module->InterfaceSection()->FindTypes()->Count(), 0);
}

TEST(PersaCodeClass, ModuleFreedBeforeAClassItLent)
{
    TProjectFixture f;
    TPersaCodeClass* foo = f.AddClass("TFoo");
    auto* other = TPersaCodeObject::Create<TPersaCodeModule>(f.Project.get());
    other->SetName(QStringLiteral("Other"));
    foo->SetPascalUnitName(QStringLiteral("Other"));
    // The class was moved out first, so freeing its first module must not take it along. From here
    // f.Module points to a freed object, and AddClass of the fixture must not be called.
    delete f.Module; // foo lives on in the other module
    EXPECT_EQ(f.Project->ClassCount(), 0);
    EXPECT_EQ(foo->Module(), other);
    // Frees foo together with its new module while the project still lives, so foo has to let go
    // of everything without its first module.
    delete other;
}

TEST(PersaCodeClass, EmptyDivisionAndClassWithoutBase)
{
    TProjectFixture f;
    TPersaCodeClass* plain = f.AddClass("TPlain");
    // The division is created straight under the class, with no member in it. An empty division
    // writes nothing, not even its visibility word, so the class text shows no trace of it.
    auto* division = TPersaCodeObject::Create<TPersaCodeDivision>(plain);
    division->SetVisibility(TPersaCodeVisibility::viPublic);
    EXPECT_TRUE(division->IsEmpty());
    EXPECT_EQ(division->AsString(), QString());
    EXPECT_EQ(Written(plain, 0), QStringLiteral("TPlain = class\r\n{POMETADATA embedded; }\r\nend;"));
    // A field added through the division has to appear in the class's own search as well and takes
    // its visibility from the division. With one member in it, the division is now written.
    TPersaCodeField* field = division->AddField();
    field->SetName(QStringLiteral("FX"));
    field->SetTypeName(QStringLiteral("Integer"));
    EXPECT_EQ(plain->FindField(QStringLiteral("FX"))->Visibility(), TPersaCodeVisibility::viPublic);
    EXPECT_EQ(Written(plain, 0), QStringLiteral("TPlain = class\r\n{POMETADATA embedded; }\r\npublic\r\n  FX: Integer;\r\nend;"));
}

TEST(PersaCodeClass, LinksLetGoOfFreedObjects)
{
    TProjectFixture f;
    TPersaCodeClass* target = f.AddClass("TTarget");
    TPersaCodeClass* holder = f.AddClass("THolder");
    TPersaCodeProperty* property = holder->AddProperty(TPersaCodeVisibility::viPublic);
    property->SetTypeName(QStringLiteral("TTarget"));
    TPersaCodeMethod* method = holder->AddMethod(TPersaCodeVisibility::viPublic);
    method->SetName(QStringLiteral("Run"));
    TPersaCodeProc* proc = f.Module->ImplementationSection()->AddProc();
    proc->SetName(QStringLiteral("THolder.Run"));
    // These checks also make both links exist before their targets are freed; without them the
    // rest could pass without a link ever having to be dropped.
    ASSERT_EQ(property->TypeValue(), target);
    ASSERT_EQ(method->Proc(), proc);

    // `target` dangles after this, and `proc` after the Reset below, so the links in the property
    // and the method must be dropped at the same time.
    delete target;
    f.Module->ImplementationSection()->Reset();
    // The names stay; the next use looks them up again.
    EXPECT_EQ(property->TypeName(), QStringLiteral("TTarget"));
    EXPECT_EQ(property->TypeValue(), nullptr);
    EXPECT_EQ(method->Proc(), nullptr);
    // A new class under the same name is picked up by the property without its type name being set
    // again.
    TPersaCodeClass* again = f.AddClass("TTarget");
    EXPECT_EQ(property->TypeValue(), again);
}

TEST(PersaCodeClass, GeneratedUnitReadsIntoClassesMembersAndMetadata)
{
    // The attribute lines need the type processors.
    struct TStartup {
        TStartup() { PersaCodeStartup(); }
        ~TStartup() { PersaCodeShutdown(); }
    } startup;
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/unitgen/neon/Sales.pas"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so text offsets equal file offsets and the line
    // ends stay as they are in the file.
    const QString text = QString::fromLatin1(file.readAll());
    // The search includes the line breaks so that the word is found alone on its line; adding 2
    // steps over the leading CRLF to the first letter.
    const qsizetype interfaceAt = text.indexOf(QStringLiteral("\r\ninterface\r\n")) + 2;
    TProjectFixture f;
    TPersaCodeReader reader(text);
    // The reader walks through the unit head instead of starting on a shortened text, so its
    // offsets stay those of the whole file, which Slice needs.
    while (reader.Position().Offset < interfaceAt)
        reader.ReadChar();
    f.Module->InterfaceSection()->Read(reader);
    // A section's Read expects to start on its first word, so the blanks and line breaks between
    // sections are skipped here.
    reader.SkipSpace();
    f.Module->ImplementationSection()->Read(reader);
    reader.SkipSpace();
    // Checks that the implementation section stopped exactly where the initialization section
    // begins and did not take it in.
    ASSERT_TRUE(TPersaCodeObject::AtInstance<TPersaCodeInitializationSection>(reader));
    f.Module->InitializationSection()->Read(reader);
    EXPECT_EQ(text.mid(reader.Position().Offset).trimmed(), QStringLiteral("end."));

    ASSERT_EQ(f.Module->ClassCount(), 7);
    for (int i = 0; i < f.Module->ClassCount(); ++i) {
        TPersaCodeClass* c = f.Module->Classes(i);
        const QString slice = Slice(text, c);
        EXPECT_TRUE(slice.startsWith(c->Name() + QStringLiteral(" = class("))) << c->Name().toStdString();
        EXPECT_TRUE(slice.endsWith(QStringLiteral("end;"))) << c->Name().toStdString();
        EXPECT_EQ(c->BaseClassName(), c->Name() == QStringLiteral("TOrderSearch") ? QStringLiteral("TPzSelectObject")
                                                                                  : QStringLiteral("TPzPersaObject"));
    }
    TPersaCodeClass* customer = f.Module->FindClass(QStringLiteral("TCustomer"));
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(customer->IsStored());
    EXPECT_EQ(customer->StorageName(), QStringLiteral("CUSTOMER"));
    EXPECT_EQ(customer->MetadataInfo()->Name(), QStringLiteral("TCustomer"));
    ASSERT_NE(customer->FindAttribute(QStringLiteral("Code")), nullptr);
    EXPECT_TRUE(customer->FindAttribute(QStringLiteral("Code"))->IsPrimaryKey());
    TPersaCodeProperty* code = customer->FindProperty(QStringLiteral("Code"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->AttributeType(), TPersaAttributeType::atString);
    EXPECT_EQ(code->Visibility(), TPersaCodeVisibility::viPublished);
    EXPECT_EQ(code->Getter(), customer->FindMethod(QStringLiteral("GetCode")));
    EXPECT_EQ(customer->FindField(QStringLiteral("_Code"))->TypeName(), QStringLiteral("TPzPersaString"));

    // Each member's range is its declaration.
    for (int i = 0; i < f.Module->ClassCount(); ++i) {
        TPersaCodeClass* c = f.Module->Classes(i);
        for (int m = 0; m < c->MemberCount(); ++m) {
            TPersaCodeMember* member = c->Members(m);
            const QString slice = Slice(text, member);
            const std::string where = (c->Name() + u'.' + member->Name()).toStdString();
            // An attribute in square brackets counts as a member but ends with a bracket and not a
            // semicolon, so the checks for ordinary declarations don't apply.
            if (dynamic_cast<TPersaCodeMemberRttiAttribute*>(member)) {
                EXPECT_TRUE(slice.startsWith(u'[') && slice.endsWith(u']')) << where;
                continue;
            }
            EXPECT_TRUE(slice.endsWith(u';')) << where;
            EXPECT_TRUE(slice.contains(member->Name())) << where;
            // The text up to the first blank tells the kinds apart. A field starts with its own
            // name and a colon, a property with its keyword, and a method with its routine word or
            // with "class" for a class method.
            const QString first = slice.section(u' ', 0, 0);
            if (dynamic_cast<TPersaCodeField*>(member))
                EXPECT_EQ(first, member->Name() + u':') << where;
            else if (dynamic_cast<TPersaCodeProperty*>(member))
                EXPECT_EQ(first, QStringLiteral("property")) << where;
            else
                EXPECT_TRUE(QStringList({"procedure", "function", "constructor", "destructor", "class"}).contains(first))
                    << where;
        }
    }

    // Every method with a body in the implementation is found by its class.
    TPersaCodeMethod* getCode = customer->FindMethod(QStringLiteral("GetCode"));
    ASSERT_NE(getCode->Proc(), nullptr);
    EXPECT_TRUE(Slice(text, getCode->Proc()).startsWith(QStringLiteral("function TCustomer.GetCode: string;")));
    EXPECT_TRUE(Slice(text, getCode->Proc()).endsWith(QStringLiteral("end;")));
    int found = 0;
    for (int i = 0; i < f.Module->ClassCount(); ++i)
        for (int m = 0; m < f.Module->Classes(i)->MethodCount(); ++m)
            found += f.Module->Classes(i)->Methods(m)->Proc() ? 1 : 0;
    // The counts match only if each body in the implementation belongs to a method; a body that no
    // class claims would leave the sum too low.
    EXPECT_EQ(found, f.Module->ImplementationSection()->ProcCount());
}
