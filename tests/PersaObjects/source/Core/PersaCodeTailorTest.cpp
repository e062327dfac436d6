/*
 * Checks how Realize turns an attribute line such as "Name: String(40);" into Pascal members of a
 * class and their bodies in the module's implementation section. A test typically builds a class
 * in a fresh module, parses the attribute line, calls Realize, and reads the outcome through the
 * attribute's tailor, the class member list or the generated text. The tailor holds on to the
 * pieces of its last run, so several tests call Realize twice: the next run has to take the old
 * pieces away before making new ones. Settings such as ReadOnly or the method types take effect in
 * the class with that call.
 */
#include "PersaCode.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

namespace {

using M = TPersaCodeContainerMethodType;

// A file that can't be opened yields a marker text with its name, so the comparison fails and
// shows which file was wanted. The file is opened without text mode, so its line ends reach the
// comparison unchanged and have to match the CR LF that ClassText puts in.
QString ExpectedText(const QString& name)
{
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/persacode/tailor/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing expected file ") + name + u'>';
    return QString::fromUtf8(file.readAll());
}

// Keeps the order of the member list, so the comparisons built on it check the place of each
// member as well as its presence.
QStringList MemberNames(const TPersaCodeClass* c)
{
    QStringList names;
    for (int i = 0; i < c->MemberCount(); ++i)
        names << c->Members(i)->Name();
    return names;
}

QStringList ProcNames(TPersaCodeSection* section)
{
    QStringList names;
    for (int i = 0; i < section->ProcCount(); ++i)
        names << section->Procs(i)->Name();
    return names;
}

// Gives each test its own project and module, while the start-up of the library is shared by the
// whole suite.
class PersaCodeTailor : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PersaCodeStartup(); }
    static void TearDownTestSuite() { PersaCodeShutdown(); }

    // Resetting FProject destroys the previous project, so a test loop may call this again to
    // start over. Class and attribute pointers taken from the former project must not be used
    // afterwards.
    void SetUp() override
    {
        FProject.reset(TPersaCodeObject::Create<TPersaCodeProject>());
        FModule = TPersaCodeObject::Create<TPersaCodeModule>(FProject.get());
        FModule->SetName(QStringLiteral("Model"));
    }

    // Adds a class to the interface section. With `members` the class begins with declared code
    // that the tailor can find and adopt; with null it begins without members.
    TPersaCodeClass* AddClass(const char* name, const char* members = nullptr)
    {
        TPersaCodeClass* c = FModule->InterfaceSection()->AddClass();
        c->SetName(QString::fromLatin1(name));
        c->SetBaseClassName(QStringLiteral("TPersaObject"));
        if (members) {
            // The class is passed as the division's owner, which is how the members read here come
            // to be counted by the class itself.
            auto* division = TPersaCodeObject::Create<TPersaCodeDivision>(c);
            // Callers pass just the member lines. The closing "end;" is appended here so that the
            // division finds the end of the class body.
            TPersaCodeReader reader(QString::fromLatin1(members) + QStringLiteral("\r\n  end;"));
            division->Read(reader);
        }
        return c;
    }

    // The attribute of `line`, added to the class.
    static TPersaCodeAttribute* AddAttribute(TPersaCodeClass* c, const char* line)
    {
        TPersaCodeAttribute* attribute = c->AddAttribute();
        attribute->SetAsString(QString::fromLatin1(line));
        return attribute;
    }

    // The class declaration and its method bodies, as a unit would hold them.
    static QString ClassText(TPersaCodeClass* c)
    {
        // Joins declaration, implementation comment and bodies with fixed CR LF breaks. The
        // expected files hold the same three parts, so a change to these separators means changing
        // all of them.
        return c->AsString() + QStringLiteral("\r\n\r\n") + c->ImplementationComment() + QStringLiteral("\r\n")
               + c->ImplementationString();
    }

    std::unique_ptr<TPersaCodeProject> FProject;
    // Points to the module made for FProject and is replaced together with it in SetUp; nothing in
    // the fixture deletes it separately.
    TPersaCodeModule* FModule = nullptr;
};

} // namespace

// Compares the whole generated text with a stored file, which also catches changes in spacing,
// order and comments that the tests on single members would miss.
TEST_F(PersaCodeTailor, GeneratedShapesMatchExpectedText)
{
    struct Case {
        const char* file;
        const char* line;
        bool readOnly;
        const char* members;
    };
    const Case cases[] = {
        {"String.txt", "Name: String(40);", false, nullptr},
        {"Enum.txt", "Color: Enum(TColor);", false, nullptr},
        {"Reference.txt", "Customer: Reference(TCustomer);", false, nullptr},
        {"Parts.txt", "Items: Parts(TItem);", false, nullptr},
        {"ReadOnly.txt", "Code: String(10);", true, nullptr},
        // Declared members of the derived names are kept as declared.
        {"Adopted.txt", "Name: String(40);", false,
         "    _Name: TPzPersaString;\r\n    function GetName: string;\r\n"
         "    property Name: string read GetName;"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.file);
        // The framework has already run this once for the test. Running it per case gives each one
        // an empty module, so that "TOrder" can be added again without code left from the case
        // before.
        SetUp();
        TPersaCodeClass* c = AddClass("TOrder", tc.members);
        TPersaCodeAttribute* attribute = AddAttribute(c, tc.line);
        // Has to come before Realize, since the accessors are generated there.
        attribute->SetReadOnly(tc.readOnly);
        attribute->Realize();
        EXPECT_EQ(ClassText(c), ExpectedText(QString::fromLatin1(tc.file)));
        // A second run replaces the code instead of adding to it.
        if (tc.members)
            continue;
        // Reached by the cases without declared members. An adopted member would be replaced by a
        // generated one in a second run, so that text would no longer match its file.
        attribute->Realize();
        EXPECT_EQ(ClassText(c), ExpectedText(QString::fromLatin1(tc.file)));
    }
}

// Follows one plain value attribute through all its pieces: the field, the property, the two
// accessors and their bodies.
TEST_F(PersaCodeTailor, StringAttributeMembers)
{
    TPersaCodeClass* c = AddClass("TOrder");
    TPersaCodeAttribute* name = AddAttribute(c, "Name: String(40);");
    name->Realize();
    TPersaCodeAttributeTailor* tailor = name->Tailor();

    TPersaCodeField* field = tailor->Field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Name(), QStringLiteral("_Name"));
    EXPECT_EQ(field->TypeName(), QStringLiteral("TPersaString"));
    EXPECT_EQ(field->Visibility(), TPersaCodeVisibility::viDefault);

    TPersaCodeProperty* prop = tailor->ValueProp();
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->Visibility(), TPersaCodeVisibility::viPublished);
    EXPECT_EQ(prop->TypeName(), QStringLiteral("string"));
    EXPECT_FALSE(prop->IsArray());
    ASSERT_NE(prop->Getter(), nullptr);
    ASSERT_NE(prop->Setter(), nullptr);
    EXPECT_EQ(prop->Getter()->Visibility(), TPersaCodeVisibility::viPrivate);
    // The accessor declared in the class leads to its body through Proc(), so this also proves
    // that declaration and implementation are linked.
    EXPECT_EQ(prop->Getter()->Proc()->Body()->Lines().Strings(0), QStringLiteral("Result := _Name.Value;"));
    EXPECT_EQ(prop->Getter()->Prototype()->ResultTypeName(), QStringLiteral("string"));
    TPersaCodeProc* setter = prop->Setter()->Proc();
    // The body carries the class name as prefix, while the method in the class is found by its
    // bare name, as FindMethod("SetAge") does further down.
    EXPECT_EQ(setter->Name(), QStringLiteral("TOrder.SetName"));
    ASSERT_EQ(setter->Parameters()->Count(), 1);
    EXPECT_TRUE(setter->Parameters()->Items(0)->Options().Contains(TPersaCodeParameterOption::poConst));
    // The declaration and the body keep separate parameter lists. Both are checked, because a
    // parameter added to one alone would give code that doesn't compile.
    EXPECT_EQ(prop->Setter()->Prototype()->ParameterCount(), 1);
    EXPECT_EQ(setter->Body()->Lines().Strings(0), QStringLiteral("_Name.Value := Value;"));

    EXPECT_EQ(name->FindCountProp(), nullptr);
    EXPECT_EQ(tailor->MethodCount(), 0);
    // Members appear in the order they are made: field, property, then getter and setter.
    EXPECT_EQ(MemberNames(c), (QStringList{"_Name", "Name", "GetName", "SetName"}));
    EXPECT_EQ(ProcNames(FModule->ImplementationSection()), (QStringList{"TOrder.GetName", "TOrder.SetName"}));

    // Only a value type named exactly "string" is passed const.
    TPersaCodeAttribute* age = AddAttribute(c, "Age: Integer;");
    age->Realize();
    TPersaCodeProc* setAge = c->FindMethod(QStringLiteral("SetAge"))->Proc();
    ASSERT_EQ(setAge->Parameters()->Count(), 1);
    EXPECT_TRUE(setAge->Parameters()->Items(0)->Options().IsEmpty());
    EXPECT_EQ(setAge->Parameters()->Items(0)->TypeName(), QStringLiteral("Integer"));
}

// Covers a container attribute, which gets an indexed property, a count property and up to six
// methods that pass the call on to the field.
TEST_F(PersaCodeTailor, ContainerMethodsAndTypes)
{
    TPersaCodeClass* c = AddClass("TOrder");
    TPersaCodeAttribute* items = AddAttribute(c, "Items: Parts(TItem);");
    EXPECT_EQ(items->Visibility(), TPersaCodeVisibility::viPublic);
    EXPECT_TRUE(items->Tailor()->IsArray());
    // A container attribute starts with every method type chosen, so the first Realize makes the
    // full set without further settings.
    EXPECT_TRUE(items->MethodTypes() == TPersaCodeContainerMethodTypes::All());
    items->Realize();
    TPersaCodeAttributeTailor* tailor = items->Tailor();

    struct Expected {
        M type;
        const char* name;
        const char* body;
        const char* result;
        int params;
    };
    // The rows stand in the order in which the tailor lists its methods. Methods for one element
    // use the singular, so "Items" gives AddItem, while the method that empties the container
    // keeps the plural, ClearItems.
    const Expected expected[] = {
        {M::mtAdd, "AddItem", "Result := _Items.Add(Item);", "Integer", 1},
        {M::mtClear, "ClearItems", "_Items.Clear;", "", 0},
        {M::mtDelete, "DeleteItem", "_Items.Delete(Index);", "", 1},
        {M::mtIndexOf, "IndexOfItem", "Result := _Items.IndexOf(Item);", "Integer", 1},
        {M::mtInsert, "InsertItem", "_Items.Insert(Index, Item);", "", 2},
        {M::mtRemove, "RemoveItem", "Result := _Items.Remove(Item);", "Integer", 1},
    };
    // Stops the test if the count is wrong, since the loop below asks for the indexes 0 to 5.
    ASSERT_EQ(tailor->MethodCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        TPersaCodeMethod* method = tailor->Methods(i);
        // The same method object must be reachable by index, by type through the tailor and by
        // type through the attribute.
        EXPECT_EQ(tailor->GetMethodByType(e.type), method);
        EXPECT_EQ(items->FindMethod(e.type), method);
        EXPECT_EQ(method->Name(), QString::fromLatin1(e.name));
        EXPECT_EQ(method->Visibility(), TPersaCodeVisibility::viPublic);
        // Text() ends its one line with CR LF, unlike Strings(0), which returns the line without
        // it.
        EXPECT_EQ(method->Proc()->Body()->Text(), QString::fromLatin1(e.body) + QStringLiteral("\r\n"));
        EXPECT_EQ(method->Prototype()->ResultTypeName(), QString::fromLatin1(e.result));
        EXPECT_EQ(method->Prototype()->ParameterCount(), e.params);
    }
    TPersaCodeProc* insert = tailor->GetMethodByType(M::mtInsert)->Proc();
    EXPECT_EQ(insert->Parameters()->Items(1)->Name(), QStringLiteral("Item"));
    EXPECT_EQ(insert->Parameters()->Items(1)->TypeName(), QStringLiteral("TItem"));
    // Six methods have the indexes 0 to 5, so 6 is the first one out of range.
    EXPECT_THROW(tailor->Methods(6), EListError);

    TPersaCodeProperty* count = items->FindCountProp();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Name(), QStringLiteral("ItemCount"));
    EXPECT_EQ(count->Getter()->Proc()->Body()->Lines().Strings(0), QStringLiteral("Result := _Items.Count;"));
    TPersaCodeProperty* value = tailor->ValueProp();
    EXPECT_TRUE(value->IsArray());
    EXPECT_EQ(value->Getter()->Proc()->Parameters()->Items(0)->Name(), QStringLiteral("Index"));
    // An indexed property passes its index to the setter before the value, which makes two
    // parameters where a plain attribute has one.
    EXPECT_EQ(value->Setter()->Proc()->Parameters()->Count(), 2);

    // The chosen types only; none at all leaves the list empty.
    items->SetMethodTypes({M::mtAdd, M::mtRemove});
    // Applies the smaller set. The tailor pointer from the first run stays valid, and RemoveItem
    // moves from index 5 to index 1 because the four methods between are gone.
    items->Realize();
    EXPECT_EQ(tailor->MethodCount(), 2);
    EXPECT_EQ(tailor->Methods(1)->Name(), QStringLiteral("RemoveItem"));
    EXPECT_EQ(c->FindMethod(QStringLiteral("ClearItems")), nullptr);
    items->SetMethodTypes({});
    items->Realize();
    EXPECT_EQ(tailor->MethodCount(), 0);
    // The field and both properties don't depend on the method types, so they are still made when
    // no type is chosen.
    EXPECT_EQ(MemberNames(c), (QStringList{"_Items", "Items", "GetItems", "SetItems", "ItemCount", "GetItemCount"}));
    // Three bodies remain: GetItems, SetItems and GetItemCount. The count property has no setter.
    EXPECT_EQ(FModule->ImplementationSection()->ProcCount(), 3);
}

// Starts from a class that already declares part of the code. The first Realize adopts what it
// finds by name; the second treats those members as its own and replaces them.
TEST_F(PersaCodeTailor, AdoptsDeclaredMembersThenReplacesThem)
{
    TPersaCodeClass* c = AddClass("TOrder", "    _Items: TPzPersaParts;\r\n"
                                            "    function GetItems(Index: Integer): TItem;\r\n"
                                            "    function GetItemCount: Integer;\r\n"
                                            "    function AddItem(Item: TItem): Integer;\r\n"
                                            "    property Items[Index: Integer]: TItem read GetItems;\r\n"
                                            "    property ItemCount: Integer read GetItemCount;");
    // Makes sure that the declared text was read completely before anything depends on it: one
    // field, three functions and two properties.
    ASSERT_EQ(c->MemberCount(), 6);
    TPersaCodeAttribute* items = AddAttribute(c, "Items: Parts(TItem);");
    // Derives the method types from the members already in the class. AddItem is the one container
    // method declared, so the set becomes mtAdd alone. Without this call the set would not follow
    // the declaration.
    items->DetectMethodTypes();
    EXPECT_TRUE(items->MethodTypes() == TPersaCodeContainerMethodTypes({M::mtAdd}));
    EXPECT_TRUE(items->IncludeAddMethod());
    EXPECT_FALSE(items->IncludeClearMethod());

    // Adds to the detected set instead of replacing it, so the run below works with mtAdd and
    // mtClear.
    items->SetIncludeClearMethod(true);
    items->Realize();
    // The declared field and properties are taken as they are.
    TPersaCodeField* field = items->Tailor()->Field();
    EXPECT_EQ(field, c->FindField(QStringLiteral("_Items")));
    EXPECT_EQ(field->TypeName(), QStringLiteral("TPzPersaParts"));
    // The declared property has no "write" part, and adopting it must not add a setter.
    EXPECT_EQ(items->Tailor()->ValueProp()->SetterName(), QString());
    // So is the declared AddItem; only ClearItems is new.
    EXPECT_EQ(items->Tailor()->GetMethodByType(M::mtAdd), c->FindMethod(QStringLiteral("AddItem")));
    EXPECT_EQ(MemberNames(c),
              (QStringList{"_Items", "GetItems", "GetItemCount", "AddItem", "Items", "ItemCount", "ClearItems"}));

    // The second run removes what it adopted, with the accessors found by
    // name, and makes every piece anew: nothing is there twice.
    items->SetMethodTypes({M::mtClear});
    items->Realize();
    // The order is now that of freshly generated code, with the field and properties first, which
    // shows that the declared members were not simply kept. AddItem has gone with its type.
    EXPECT_EQ(MemberNames(c), (QStringList{"_Items", "Items", "GetItems", "SetItems", "ItemCount", "GetItemCount",
                                           "ClearItems"}));
    // The declared type was TPzPersaParts, so the changed name proves that the field was made
    // anew.
    EXPECT_EQ(c->FindField(QStringLiteral("_Items"))->TypeName(), QStringLiteral("TPersaParts"));
}

// An attribute without a class has nowhere to put a field or property, yet its container methods
// are still made and held by the tailor.
TEST_F(PersaCodeTailor, WithoutHostClassOnlyFreeStandingMethods)
{
    // No owner is given, so the test has to free the attribute itself.
    std::unique_ptr<TPersaCodeAttribute> loose(TPersaCodeObject::Create<TPersaCodeAttribute>());
    loose->SetAsString(QStringLiteral("Categories: References(TCategory);"));
    loose->Realize();
    TPersaCodeAttributeTailor* tailor = loose->Tailor();
    EXPECT_EQ(tailor->Field(), nullptr);
    EXPECT_EQ(tailor->ValueProp(), nullptr);
    ASSERT_EQ(tailor->MethodCount(), 6);
    // The singular is formed by spelling, not by cutting a letter: "Categories" becomes
    // "Category".
    const char* const names[] = {"AddCategory", "ClearCategories", "DeleteCategory",
                                 "IndexOfCategory", "InsertCategory", "RemoveCategory"};
    for (int i = 0; i < 6; ++i) {
        TPersaCodeMethod* method = tailor->Methods(i);
        EXPECT_EQ(method->Owner(), nullptr);
        EXPECT_EQ(method->Name(), QString::fromLatin1(names[i]));
        ASSERT_NE(method->Proc(), nullptr);
        // Without a class the body's name has no prefix, so it equals the method's name.
        EXPECT_EQ(method->Proc()->Name(), QString::fromLatin1(names[i]));
    }
    EXPECT_EQ(tailor->Methods(0)->Proc()->Body()->Lines().Strings(0),
              QStringLiteral("Result := _Categories.Add(Category);"));
    // Run again and freed with the attribute: the sanitizers see no leak.
    loose->Realize();
    EXPECT_EQ(tailor->MethodCount(), 6);
}

// Checks that the tailor keeps no stale pointers when its members disappear by another way than
// Realize, and that it cleans up after a change of name.
TEST_F(PersaCodeTailor, MembersFreedElsewhereAndRenames)
{
    TPersaCodeClass* c = AddClass("TOrder");
    TPersaCodeAttribute* name = AddAttribute(c, "Name: String;");
    name->Realize();
    // The attribute's own Delete takes the field and the property along;
    // the tailor lets go of them and the next run makes them again.
    name->Delete();
    // The attribute object outlives its own Delete, which removes the generated members and leaves
    // the attribute ready for another run.
    EXPECT_EQ(name->Tailor()->Field(), nullptr);
    EXPECT_EQ(name->Tailor()->ValueProp(), nullptr);
    EXPECT_EQ(c->MemberCount(), 0);
    name->Realize();
    EXPECT_EQ(MemberNames(c), (QStringList{"_Name", "Name", "GetName", "SetName"}));

    // A renamed attribute's next run removes the code of the old name.
    name->SetName(QStringLiteral("Title"));
    name->Realize();
    EXPECT_EQ(MemberNames(c), (QStringList{"_Title", "Title", "GetTitle", "SetTitle"}));
    // The bodies are checked too, since old accessors left in the implementation section would not
    // show in the class member list.
    EXPECT_EQ(ProcNames(FModule->ImplementationSection()), (QStringList{"TOrder.GetTitle", "TOrder.SetTitle"}));
}

// Bodies need a module to go into. Realize has to notice that there is none before it adds the
// first member, or the class would be left half changed.
TEST_F(PersaCodeTailor, ClassOutsideAnyModuleIsRefusedUntouched)
{
    std::unique_ptr<TPersaCodeClass> c(TPersaCodeObject::Create<TPersaCodeClass>());
    c->SetName(QStringLiteral("TLost"));
    TPersaCodeAttribute* name = AddAttribute(c.get(), "Name: String;");
    try {
        name->Realize();
        // Reached when Realize returns normally; FAIL records the failure and leaves the test.
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        // The message has to name both the class and the attribute, so that a user can find the
        // place.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TLost"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Name"))) << e.Message().toStdString();
    }
    EXPECT_EQ(c->MemberCount(), 0);
}

// Checks the accessor statements and property types by themselves. Realize isn't called, so the
// attributes can share one class without adding members to it.
TEST_F(PersaCodeTailor, ValueCodeByKind)
{
    struct Case {
        const char* line;
        const char* getter;
        const char* setter;
        const char* propType;
    };
    // An enum is stored as its ordinal, hence Ord on the way in and a cast to TColor on the way
    // out. Object kinds are cast back with "as", and containers go through an index instead of
    // Value.
    const Case cases[] = {
        {"Name: String(20);", "Result := _Name.Value;", "_Name.Value := Value;", "string"},
        {"Color: Enum(TColor);", "Result := TColor(_Color.Value);", "_Color.Value := Ord(Value);", "TColor"},
        {"Customer: Reference(TCustomer);", "Result := _Customer.Value as TCustomer;", "_Customer.Value := Value;",
         "TCustomer"},
        {"Address: Part(TAddress);", "Result := _Address.Value as TAddress;", "_Address.Value := Value;", "TAddress"},
        {"Lines: Parts(TLine);", "Result := _Lines[Index] as TLine;", "_Lines[Index] := Value;", "TLine"},
        {"Born: Date;", "Result := _Born.Value;", "_Born.Value := Value;", "TDate"},
    };
    TPersaCodeClass* c = AddClass("TOrder");
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.line);
        TPersaCodeAttribute* attribute = AddAttribute(c, tc.line);
        EXPECT_EQ(attribute->ValueGetterCode(), QString::fromLatin1(tc.getter));
        EXPECT_EQ(attribute->ValueSetterCode(), QString::fromLatin1(tc.setter));
        EXPECT_EQ(attribute->PropTypeName(), QString::fromLatin1(tc.propType));
    }
}

// The tailor is fetched once and then asked again after each change, which shows that it works
// from the attribute's current settings and not from a copy.
TEST_F(PersaCodeTailor, AttributeSettingsReachTheTailor)
{
    TPersaCodeClass* c = AddClass("TOrder");
    TPersaCodeAttribute* attribute = AddAttribute(c, "Tags: String;");
    TPersaCodeAttributeTailor* tailor = attribute->Tailor();
    EXPECT_FALSE(tailor->IsArray());
    EXPECT_EQ(tailor->FieldValueName(), QStringLiteral("_Tags.Value"));
    // Changing the type turns a single value into a container, so the value expression changes
    // from _Tags.Value to _Tags[Index].
    attribute->SetAttributeType(TPersaAttributeType::atReferences);
    EXPECT_TRUE(tailor->IsArray());
    EXPECT_EQ(tailor->FieldValueName(), QStringLiteral("_Tags[Index]"));
    EXPECT_EQ(tailor->SingularName(), QStringLiteral("Tag"));
    EXPECT_EQ(tailor->HostClass(), c);

    // Include flags, one type at a time.
    attribute->SetIncludeInsertMethod(false);
    attribute->SetIncludeDeleteMethod(false);
    EXPECT_FALSE(attribute->IncludeInsertMethod());
    EXPECT_TRUE(attribute->IncludeRemoveMethod());
    // False takes the listed types out of the set. Of the six types Insert and Delete are already
    // out, and removing Add, IndexOf and Remove leaves Clear.
    attribute->IncludeMethodTypes({M::mtAdd, M::mtIndexOf, M::mtRemove}, false);
    EXPECT_TRUE(attribute->MethodTypes() == TPersaCodeContainerMethodTypes({M::mtClear}));
    attribute->IncludeMethodTypes({M::mtDelete}, true);
    EXPECT_TRUE(attribute->IncludeDeleteMethod());

    // A copy takes ReadOnly, and the container kind that came with the
    // metadata.
    attribute->SetReadOnly(true);
    std::unique_ptr<TPersaCodeAttribute> copy(TPersaCodeObject::Create<TPersaCodeAttribute>());
    EXPECT_FALSE(copy->ReadOnly());
    // The copy has no class of its own, so what it reports afterwards comes from the assigned
    // settings alone.
    copy->Assign(attribute);
    EXPECT_TRUE(copy->ReadOnly());
    EXPECT_TRUE(copy->Tailor()->IsArray());
    EXPECT_EQ(copy->ValueGetterCode(), attribute->ValueGetterCode());
}
