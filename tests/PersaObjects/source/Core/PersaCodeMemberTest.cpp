/*
 * Exercises how Pascal class members are parsed from source text into a tree of objects, looked
 * up, changed, deleted and written back. Text goes through a TPersaCodeReader into a member list
 * or prototype, and comes back out through AsString or a TPersaCodeWriter in a normalised form.
 * The simpler tests need only a class with one member list; those that link methods to
 * implementations or resolve type names build a project and module around it. Objects created
 * under a parent are held by raw pointer, and deleting one also changes the counts and lookups of
 * its class.
 */
#include "PersaCode.h"

#include "Exceptions.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Cuts out the source text an object was read from. The end offset is exclusive, and `text` must
// be the same string the reader was given, because positions are offsets into it.
QString Slice(const QString& text, const TPersaCodeObject* object)
{
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

// Creates an object without a parent, so the unique_ptr is its owner. Objects created under a
// parent stay raw pointers in these tests, since a second owner would delete them twice.
template <class T>
std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(TPersaCodeObject::Create<T>());
}

// A class with one member list read from `text`.
struct TClassFixture
{
    // The class must exist before the list, which is created as its child. Reading then fills the
    // list and, through it, the class's own member lookups.
    explicit TClassFixture(const QString& text) : Text(text), Class(Make<TPersaCodeClass>())
    {
        Class->SetName(QStringLiteral("TFoo"));
        Members = TPersaCodeObject::Create<TPersaCodeMembers>(Class.get());
        TPersaCodeReader reader(text);
        Members->Read(reader);
        Rest = text.mid(reader.Position().Offset);
    }

    QString Text;
    std::unique_ptr<TPersaCodeClass> Class;
    TPersaCodeMembers* Members = nullptr;
    // What the reader left unread, which shows where the list stopped.
    QString Rest;
};

// Twelve members in ten declarations: five fields (A and B share one), one attribute, three
// methods and three properties. The closing "end;" is there to show that reading stops at it
// without consuming it.
const char* const ClassBody = "FName: string;\r\n"
                              "    A, B: Integer;\r\n"
                              "    FItems: array of TItem;\r\n"
                              "    [Stored(False)] FNote: string;\r\n"
                              "    procedure SetName(const Value: string);\r\n"
                              "    function GetName: string; virtual;\r\n"
                              "    procedure WMPaint(var Msg: TMessage); message WM_PAINT;\r\n"
                              "    property Name: string read GetName write SetName;\r\n"
                              "    property Items[Index: Integer]: TItem read GetItem; default;\r\n"
                              "    property Count: Integer index 3 read GetCount stored False default 0;\r\n"
                              "  end;";

// Names of the direct children in list order, so a comparison checks both content and sequence.
QStringList Names(const TPersaCodeObject* parent)
{
    QStringList names;
    for (const TPersaCodeObject* child : parent->ObjectList())
        names << child->Name();
    return names;
}

} // namespace

TEST(PersaCodeMember, MemberListReadsEveryKindAndRegistersWithTheClass)
{
    TClassFixture f(QString::fromLatin1(ClassBody));
    // Reading stops right after the last semicolon; even the line break before "end" stays unread.
    EXPECT_EQ(f.Rest, QStringLiteral("\r\n  end;"));
    EXPECT_EQ(Names(f.Members), QStringList({"FName", "A", "B", "FItems", "Stored", "FNote", "SetName", "GetName",
                                             "WMPaint", "Name", "Items", "Count"}));
    TPersaCodeClass& c = *f.Class;
    EXPECT_EQ(c.MemberCount(), 12);
    EXPECT_EQ(c.FieldCount(), 5);
    EXPECT_EQ(c.MethodCount(), 3);
    EXPECT_EQ(c.PropertyCount(), 3);
    // Members are indexed from zero in source order: FName 0, A 1, B 2, FItems 3, then the
    // attribute at 4. An attribute therefore counts as a member of its own, not as part of FNote.
    EXPECT_EQ(c.Members(4)->ClassName(), QStringLiteral("TPersaCodeMemberRttiAttribute"));

    // Each name of "A, B: Integer" is a field with the type and the whole declaration.
    TPersaCodeField* a = c.FindField(QStringLiteral("a"));
    TPersaCodeField* b = c.FindField(QStringLiteral("B"));
    // Stops the test here if a lookup failed, before the pointers are used. Searching for "a"
    // finds A, so field names are matched without regard to case.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->TypeName(), QStringLiteral("Integer"));
    EXPECT_EQ(b->TypeName(), QStringLiteral("Integer"));
    EXPECT_EQ(Slice(f.Text, a), QStringLiteral("A, B: Integer;"));
    EXPECT_EQ(Slice(f.Text, b), QStringLiteral("A, B: Integer;"));
    // B still knows the full name list of its shared declaration, while a field declared alone
    // lists only itself.
    EXPECT_EQ(b->Variable()->DeclarationNames(), QStringList({"A", "B"}));
    EXPECT_EQ(c.FindField(QStringLiteral("FName"))->Variable()->DeclarationNames(), QStringList({"FName"}));
    EXPECT_EQ(c.FindField(QStringLiteral("FItems"))->TypeName(), QStringLiteral("array of TItem"));

    // FindMember filters by class as well as name: "Name" exists, but as a property, so asking for
    // a field gives null.
    EXPECT_EQ(c.FindMember(TPersaCodeField::ClassInfo(), QStringLiteral("Name")), nullptr);
    EXPECT_NE(c.FindMember(TPersaCodeProperty::ClassInfo(), QStringLiteral("NAME")), nullptr);
    // Passing TPersaCodeMember is no wildcard: FName is present as a field, yet this lookup does
    // not return it.
    EXPECT_EQ(c.FindMember(TPersaCodeMember::ClassInfo(), QStringLiteral("FName")), nullptr);
    // The text has no visibility keyword and the fixture sets none, so private is what a list
    // reports by default.
    EXPECT_EQ(a->Visibility(), TPersaCodeVisibility::viPrivate);
    EXPECT_EQ(a->HostClass(), f.Class.get());

    // Each declaration's range is its text.
    EXPECT_EQ(Slice(f.Text, c.FindMethod(QStringLiteral("WMPaint"))),
              QStringLiteral("procedure WMPaint(var Msg: TMessage); message WM_PAINT;"));
    EXPECT_EQ(Slice(f.Text, c.FindProperty(QStringLiteral("Items"))),
              QStringLiteral("property Items[Index: Integer]: TItem read GetItem; default;"));
    EXPECT_EQ(Slice(f.Text, c.Members(4)), QStringLiteral("[Stored(False)]"));

    // Deleting a member directly also unregisters it: fields go from 5 to 4 and members from 12 to
    // 11. B survives although it shared the declaration. The pointer `a` must not be used after
    // this.
    delete a;
    EXPECT_EQ(c.FieldCount(), 4);
    EXPECT_EQ(c.MemberCount(), 11);
    f.Members->DeleteObject(c.FindProperty(QStringLiteral("Count")));
    EXPECT_EQ(c.PropertyCount(), 2);
}

// Writing rebuilds each declaration from its parsed parts instead of copying the source. B comes
// out as "B: Integer;" without A, and the directive "virtual" becomes "Virtual", while property
// specifiers stay in lower case.
TEST(PersaCodeMember, MembersWriteBackTheirDeclarations)
{
    TClassFixture f(QString::fromLatin1(ClassBody));
    struct Case {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"FName", "FName: string;"},
        {"B", "B: Integer;"},
        {"FItems", "FItems: array of TItem;"},
        {"SetName", "procedure SetName(const Value: string);"},
        {"GetName", "function GetName: string; Virtual;"},
        {"Name", "property Name: string read GetName write SetName;"},
        {"Items", "property Items[Index: Integer]: TItem read GetItem; default;"},
        {"Count", "property Count: Integer index 3 read GetCount stored False default 0;"},
    };
    for (const Case& c : cases) {
        // Find on the list takes a name alone, so fields, methods and properties are reached the
        // same way.
        TPersaCodeObject* member = f.Members->Find(QString::fromLatin1(c.name));
        ASSERT_NE(member, nullptr) << c.name;
        EXPECT_EQ(member->AsString(), QString::fromLatin1(c.written)) << c.name;
    }

    // The list writes one member a line; the attribute writes nothing.
    TPersaCodeWriter writer{QString()};
    f.Members->Write(writer);
    // The cast is unchecked and relies on a writer built from a string having a TStringStream as
    // its stream.
    const QString text = static_cast<TStringStream*>(writer.Stream())->DataString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("FName: string;\r\nA: Integer;\r\nB: Integer;\r\n")));
    // Line breaks stand between members only; none follows the last one.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nproperty Count: Integer index 3 read GetCount stored False default 0;")));
}

TEST(PersaCodeMember, PropertyDeclarations)
{
    struct Case {
        const char* text;
        const char* typeName;
        const char* getter;
        const char* setter;
        bool isArray;
        bool isDefault;
        // The text after "default" inside the specifiers, kept with its leading space: "default
        // 10" gives " 10". A separate "default;" after the closing semicolon sets isDefault
        // instead and leaves this empty.
        const char* defaultValue;
        const char* written;
    };
    // The cases cover a plain read-only property, a default array property, a default value, two
    // index parameters in one group, and a property with neither type nor accessors. In the second
    // case the space before the colon is dropped on writing.
    const Case cases[] = {
        {"property Name: string read FName;", "string", "FName", "", false, false, "",
         "property Name: string read FName;"},
        {"property Items[I: Integer] : TItem read GetItem write SetItem; default;", "TItem", "GetItem", "SetItem",
         true, true, "", "property Items[I: Integer]: TItem read GetItem write SetItem; default;"},
        {"property Size: Integer read FSize write FSize default 10;", "Integer", "FSize", "FSize", false, false,
         " 10", "property Size: Integer read FSize write FSize default 10;"},
        {"property Cells[ACol, ARow: Integer]: string read GetCell;", "string", "GetCell", "", true, false, "",
         "property Cells[ACol, ARow: Integer]: string read GetCell;"},
        {"property Tag stored False;", "", "", "", false, false, "", "property Tag stored False;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto property = Make<TPersaCodeProperty>();
        property->SetAsString(QString::fromLatin1(c.text));
        EXPECT_EQ(property->TypeName(), QString::fromLatin1(c.typeName));
        EXPECT_EQ(property->GetterName(), QString::fromLatin1(c.getter));
        EXPECT_EQ(property->SetterName(), QString::fromLatin1(c.setter));
        // ReadOnly follows from an empty setter name alone, so "property Tag stored False;" counts
        // as read-only even though it has no getter either.
        EXPECT_EQ(property->ReadOnly(), QString::fromLatin1(c.setter).isEmpty());
        EXPECT_EQ(property->IsArray(), c.isArray);
        EXPECT_EQ(property->IsDefault(), c.isDefault);
        EXPECT_EQ(property->DefaultValue(), QString::fromLatin1(c.defaultValue));
        EXPECT_EQ(property->AsString(), QString::fromLatin1(c.written));
    }

    // After "default" the next word is "end" where a semicolon is required, so parsing must fail
    // with exactly this message.
    auto broken = Make<TPersaCodeProperty>();
    try {
        broken->SetAsString(QStringLiteral("property Items[I: Integer]: TItem read GetItem; default\r\n  end"));
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below sees only the parser's error.
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Expected ';'"));
    }
}

// Getter and Setter turn the accessor names into methods of the host class. A name with no
// matching method gives null, while GetterName still returns the text.
TEST(PersaCodeMember, PropertyAccessorsAreFoundInTheHostClass)
{
    TClassFixture f(QString::fromLatin1(ClassBody));
    TPersaCodeClass& c = *f.Class;
    TPersaCodeProperty* name = c.FindProperty(QStringLiteral("Name"));
    TPersaCodeProperty* items = c.FindProperty(QStringLiteral("Items"));
    ASSERT_TRUE(name && items);
    EXPECT_EQ(name->Getter(), c.FindMethod(QStringLiteral("GetName")));
    EXPECT_EQ(name->Setter(), c.FindMethod(QStringLiteral("SetName")));
    EXPECT_EQ(items->Getter(), nullptr); // no method GetItem
    EXPECT_EQ(items->Setter(), nullptr);
    EXPECT_TRUE(items->ReadOnly());

    // A getter found is renamed with the property's accessor name.
    name->SetGetterName(QStringLiteral("ReadName"));
    EXPECT_EQ(c.FindMethod(QStringLiteral("ReadName")), name->Getter());
    EXPECT_EQ(c.FindMethod(QStringLiteral("GetName")), nullptr);
    // No method GetItem exists to rename here, so only the stored name changes.
    items->SetGetterName(QStringLiteral("FetchItem"));
    EXPECT_EQ(items->GetterName(), QStringLiteral("FetchItem"));

    // Deleting the property deletes its accessors.
    f.Members->DeleteObject(name);
    EXPECT_EQ(c.FindMethod(QStringLiteral("ReadName")), nullptr);
    EXPECT_EQ(c.FindMethod(QStringLiteral("SetName")), nullptr);
    // Of SetName, GetName and WMPaint only WMPaint is left, since the other two went with the
    // property. `name` is dangling from the deletion on.
    EXPECT_EQ(c.MethodCount(), 1);
}

// Members are grouped by kind first, then ordered by name without regard to case within a kind.
// "alpha" before "Beta" shows this: by character code, 'B' (66) would come before 'a' (97).
TEST(PersaCodeMember, SortPutsFieldsThenMethodsThenProperties)
{
    TClassFixture f(QStringLiteral("property Beta: Integer read FBeta;\r\n"
                                   "procedure zeta;\r\n"
                                   "FGamma: Integer;\r\n"
                                   "property alpha: Integer read FAlpha;\r\n"
                                   "function Alpha: Integer;\r\n"
                                   "FAlpha: Integer;\r\n"));
    f.Members->Sort();
    EXPECT_EQ(Names(f.Members), QStringList({"FAlpha", "FGamma", "Alpha", "zeta", "alpha", "Beta"}));

    // The comparison needs both the name and the object, because the object tells the kind, so
    // each name is added together with its member.
    TStringList list;
    for (TPersaCodeObject* member : f.Members->ObjectList())
        list.AddObject(member->Name(), member);
    // Kind outranks name in both checks. Index 1 is the field FGamma and index 2 the method Alpha,
    // so the result is negative although F follows A. Index 4 is the property alpha and index 3
    // the method zeta, so the result is positive although a precedes z.
    EXPECT_LT(TPersaCodeMembers::CompareMemberItems(list, 1, 2), 0);
    EXPECT_GT(TPersaCodeMembers::CompareMemberItems(list, 4, 3), 0);
}

TEST(PersaCodeMember, ParametersAndPrototypes)
{
    auto header = Make<TPersaCodePrototype>();
    const QString text = QStringLiteral(
        "function Find(const A, B: Integer; var Buf; const var Flag: Boolean; Count: Integer = 0): TArray<string>;"
        " virtual; override; inline;");
    TPersaCodeReader reader(text);
    header->Read(reader);
    // "inline" is not consumed as a directive, so reading ends after "override;" and leaves it to
    // the caller.
    EXPECT_EQ(text.mid(reader.Position().Offset), QStringLiteral(" inline;"));
    EXPECT_EQ(header->Name(), QStringLiteral("Find"));
    EXPECT_EQ(header->ResultTypeName(), QStringLiteral("TArray<string>"));
    EXPECT_TRUE(header->IsFunction());
    EXPECT_EQ(header->Flags(), TPersaCodeProcFlags({TPersaCodeProcFlag::pfVirtual, TPersaCodeProcFlag::pfOverride}));
    TPersaCodeParameters* params = header->Parameters();
    // One object per name, not per group: A, B, Buf, Flag and Count.
    ASSERT_EQ(params->Count(), 5);
    EXPECT_EQ(params->Items(1)->Name(), QStringLiteral("B"));
    EXPECT_EQ(params->Items(1)->TypeName(), QStringLiteral("Integer"));
    // The modifier and type of "const A, B: Integer" apply to each name in the group, so B has
    // them too.
    EXPECT_EQ(params->Items(1)->Options(), TPersaCodeParameterOptions({TPersaCodeParameterOption::poConst}));
    // An untyped parameter such as "var Buf" is valid and has an empty type name.
    EXPECT_EQ(params->Items(2)->TypeName(), QString());
    EXPECT_EQ(params->Items(3)->Options(),
              TPersaCodeParameterOptions({TPersaCodeParameterOption::poConst, TPersaCodeParameterOption::poVar}));
    EXPECT_EQ(params->Items(1)->Owner(), params);
    // The written form splits the A, B group and repeats its modifier. Flag holds both options but
    // is written with "const" alone, and the "= 0" of Count does not appear.
    EXPECT_EQ(header->AsString(),
              QStringLiteral("function Find(const A: Integer; const B: Integer; var Buf; const Flag: Boolean; "
                             "Count: Integer): TArray<string>; Virtual; Override;"));

    struct Case {
        const char* text;
        const char* written;
    };
    // Qualified names and the "class" prefix are kept, empty parentheses are dropped, and
    // directives get a fixed spelling, such as "stdcall" becoming "StdCall".
    const Case cases[] = {
        {"procedure TFoo.Bar;", "procedure TFoo.Bar;"},
        {"class function TFoo.Make(AOwner: TObject): TFoo; overload; stdcall;",
         "class function TFoo.Make(AOwner: TObject): TFoo; Overload; StdCall;"},
        {"constructor Create(); reintroduce;", "constructor Create; Reintroduce;"},
        {"destructor Destroy; override;", "destructor Destroy; Override;"},
        {"procedure Later; forward;", "procedure Later; Forward;"},
    };
    for (const Case& c : cases) {
        auto other = Make<TPersaCodePrototype>();
        other->SetAsString(QString::fromLatin1(c.text));
        EXPECT_EQ(other->AsString(), QString::fromLatin1(c.written)) << c.text;
    }

    auto copy = Make<TPersaCodePrototype>();
    // Flags are set before Assign to show that it leaves them alone: parameters and result type
    // come from the source, but pfAbstract stays and the source's virtual and override are not
    // taken over.
    copy->SetFlags({TPersaCodeProcFlag::pfAbstract});
    copy->Assign(header.get());
    EXPECT_EQ(copy->Parameters()->Count(), 5);
    EXPECT_EQ(copy->Flags(), TPersaCodeProcFlags({TPersaCodeProcFlag::pfAbstract}));
    EXPECT_EQ(copy->ResultTypeName(), QStringLiteral("TArray<string>"));

    auto wrong = Make<TPersaCodePrototype>();
    try {
        wrong->SetAsString(QStringLiteral("property X: Integer;"));
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Expected 'procedure'"));
    }
}

// A method declared in a class is matched with its implementation through the qualified name, here
// "TFoo.GetName". Class and implementation sit in different sections, so both must belong to the
// same module.
TEST(PersaCodeMember, MethodsFollowTheirImplementation)
{
    auto project = Make<TPersaCodeProject>();
    auto* module = TPersaCodeObject::Create<TPersaCodeModule>(project.get());
    TPersaCodeClass* foo = module->InterfaceSection()->AddClass();
    foo->SetName(QStringLiteral("TFoo"));
    ASSERT_EQ(module->ClassCount(), 1);
    // A class added to the interface section can be found from the project, again without regard
    // to case.
    EXPECT_EQ(project->FindClass(QStringLiteral("tfoo")), foo);
    auto* members = TPersaCodeObject::Create<TPersaCodeMembers>(foo);
    TPersaCodeReader reader(QStringLiteral("function GetName: string; virtual;"));
    members->Read(reader);
    auto* method = foo->FindMethod(QStringLiteral("GetName"));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->QualifiedName(), QStringLiteral("TFoo.GetName"));
    // Null is the normal result while no implementation exists.
    EXPECT_EQ(method->Proc(), nullptr);

    TPersaCodeProc* proc = module->ImplementationSection()->AddProc();
    // Setting the header gives the new proc its name, which is what makes the method find it.
    proc->Header()->SetAsString(QStringLiteral("function TFoo.GetName(Index: Integer): string;"));
    EXPECT_EQ(module->ImplementationSection()->ProcCount(), 1);
    EXPECT_EQ(method->Proc(), proc);
    // Written from the implementation's header, under the method's own name
    // and with its own directives; the header keeps its place.
    const TPersaTextPos headerEnd = proc->Header()->EndPos();
    EXPECT_EQ(method->AsString(), QStringLiteral("function GetName(Index: Integer): string; Virtual;"));
    EXPECT_EQ(proc->Header()->EndPos(), headerEnd);
    EXPECT_EQ(proc->Name(), QStringLiteral("TFoo.GetName"));

    // Copies the implementation's signature into the method's own prototype: it gains the Index
    // parameter but keeps its unqualified name and its virtual flag.
    method->UpdatePrototype();
    EXPECT_EQ(method->Prototype()->Name(), QStringLiteral("GetName"));
    EXPECT_EQ(method->Prototype()->ParameterCount(), 1);
    EXPECT_EQ(method->Prototype()->Flags(), TPersaCodeProcFlags({TPersaCodeProcFlag::pfVirtual}));

    // A renamed class gives its name to the implementation.
    foo->SetName(QStringLiteral("TBar"));
    // Rewrites the header's name from the current class name, after which the method still
    // resolves to the same proc.
    method->UpdateProcName();
    EXPECT_EQ(proc->Name(), QStringLiteral("TBar.GetName"));
    EXPECT_EQ(method->Proc(), proc);

    // Deleting the method also deletes its implementation, so ProcCount falls from 1 to 0 and
    // neither `method` nor `proc` may be used afterwards.
    members->DeleteObject(method);
    EXPECT_EQ(module->ImplementationSection()->ProcCount(), 0);
    EXPECT_EQ(foo->MethodCount(), 0);
}

TEST(PersaCodeMember, MemberOutsideAMemberListIsRefused)
{
    auto holder = Make<TPersaCodeObject>();
    // A field accepts only a suitable parent. The throw must also leave nothing behind in the
    // holder, hence the count check.
    EXPECT_THROW(TPersaCodeObject::Create<TPersaCodeField>(holder.get()), EInvalidCast);
    EXPECT_EQ(holder->ObjectCount(), 0);
    // Having no parent at all is allowed. Such a method has no host class, so its qualified name
    // is the bare name, and with no result type it is written as a procedure.
    auto loose = Make<TPersaCodeMethod>();
    EXPECT_EQ(loose->HostClass(), nullptr);
    loose->SetName(QStringLiteral("Run"));
    EXPECT_EQ(loose->QualifiedName(), QStringLiteral("Run"));
    EXPECT_EQ(loose->AsString(), QStringLiteral("procedure Run;"));
}

// The attribute type is derived from the property's type name, and the class needs a project
// around it so that names of other classes can be looked up.
TEST(PersaCodeMember, PropertyAttributeTypeFromItsType)
{
    auto project = Make<TPersaCodeProject>();
    auto* module = TPersaCodeObject::Create<TPersaCodeModule>(project.get());
    TPersaCodeClass* foo = module->InterfaceSection()->AddClass();
    foo->SetName(QStringLiteral("TFoo"));
    auto* members = TPersaCodeObject::Create<TPersaCodeMembers>(foo);
    TPersaCodeReader reader(QStringLiteral("property Price: Double read FPrice;\r\n"
                                           "property When: tdatetime read FWhen;\r\n"
                                           "property Parent: TFoo read FParent;\r\n"
                                           "property Tag: TSomething read FTag;\r\n"));
    members->Read(reader);
    struct Case {
        const char* name;
        TPersaAttributeType expected;
    };
    // Double maps to a float, "tdatetime" matches despite its lower case, and TFoo is a reference
    // because it names a class in the project. TSomething matches nothing known and falls back to
    // string.
    const Case cases[] = {{"Price", TPersaAttributeType::atFloat},
                          {"When", TPersaAttributeType::atDateTime},
                          {"Parent", TPersaAttributeType::atReference},
                          {"Tag", TPersaAttributeType::atString}};
    for (const Case& c : cases) {
        TPersaCodeProperty* property = foo->FindProperty(QString::fromLatin1(c.name));
        ASSERT_NE(property, nullptr) << c.name;
        EXPECT_EQ(property->AttributeType(), c.expected) << c.name;
    }
    // For a class type, TypeValue gives the class object itself, here the very class that declares
    // the property.
    EXPECT_EQ(foo->FindProperty(QStringLiteral("Parent"))->TypeValue(), foo);
}
