/*
 * Parses the declarations inside a Pascal class (fields, methods, properties and bracketed
 * attributes) into objects and writes them back as source text. The member list offers a fixed set
 * of member classes, whose tests look at the text ahead, and the object chosen then reads itself.
 * A member joins its host class after creation and leaves it on destruction. Fields keep name and
 * type in an inner variable, and methods keep their heading in an inner prototype, while links tie
 * type names and method implementations to other objects. Several readers save the position before
 * a token and restore it when the token is not theirs.
 */
#include "PersaCodeInternal.h"

#include "Reflection.h"

namespace {

// Gives the sort group of a member: properties 2, methods 1, and whatever is neither, so fields
// and bracketed attributes alike, 0. CompareMembers subtracts two ranks, so a lower one comes
// first.
int MemberRank(const TPersaCodeObject* member)
{
    if (dynamic_cast<const TPersaCodeProperty*>(member))
        return 2;
    if (dynamic_cast<const TPersaCodeMethod*>(member))
        return 1;
    return 0;
}

} // namespace

// ---- Shared reading helpers ------------------------------------------------------------

QString PersaCodeReadTypeText(TPersaCodeReader& reader)
{
    // Collects the tokens of a type up to whatever ends it and leaves that ending token unread for
    // the caller. The start is kept because a type that proves broken is given back whole, with an
    // empty string as the result.
    const TPersaTextPos start = reader.Position();
    QString text;
    // Open brackets, innermost last, and open records.
    QList<QChar> brackets;
    // While a record is open, semicolons belong to the type, as in "record A: Integer; end".
    // Outside one a semicolon ends it.
    int records = 0;
    // Stays negative until a token has been taken, which keeps a space from being put before the
    // first one.
    int64_t lastEnd = -1;
    while (!reader.Finished()) {
        const TPersaTextPos before = reader.Position();
        const QString token = reader.ReadToken();
        if (token.isEmpty())
            break;
        // Pascal quotes with apostrophes only, on one line; a double quote,
        // or a literal left open, is no part of a type.
        const bool brokenLiteral =
            token[0] == u'"'
            || (token[0] == u'\''
                && (token.size() < 2 || !token.endsWith(u'\'') || token.contains(u'\n') || token.contains(u'\r')));
        // A closer counts as matching only if the innermost open bracket is of the same kind, so
        // "(]" stops at the "]".
        const bool closer = PersaCodeIsToken(token, ")") || PersaCodeIsToken(token, "]");
        // A closing bracket that closes nothing open here ends the type (it
        // closes a parameter list, or the text is broken).
        const bool strayCloser =
            closer && (brackets.isEmpty() || brackets.last() != (PersaCodeIsToken(token, ")") ? u'(' : u'['));
        // A semicolon outside a record stops the loop even with a bracket open, so "array[0..3;"
        // ends there and is rejected below. The "=" of an initial value and a bare "end" stop it
        // only with nothing open, since inside brackets or a record they can be part of the type.
        if (brokenLiteral || strayCloser || (records == 0 && PersaCodeIsToken(token, ";"))
            || (records == 0 && brackets.isEmpty()
                && (PersaCodeIsToken(token, "=") || PersaCodeIsKeyword(token, "end")))) {
            reader.SetPosition(before);
            break;
        }
        if (PersaCodeIsToken(token, "(") || PersaCodeIsToken(token, "["))
            brackets.append(token[0]);
        else if (closer)
            brackets.removeLast();
        else if (PersaCodeIsKeyword(token, "record"))
            ++records;
        else if (PersaCodeIsKeyword(token, "end"))
            --records;
        // A gap of whatever length between two tokens becomes one space, and tokens that touched
        // stay joined: "array[0..3]   of Integer" gives "array[0..3] of Integer".
        if (lastEnd >= 0 && reader.TokenPos().Offset > lastEnd)
            text += u' ';
        text += token;
        lastEnd = reader.Position().Offset;
    }
    // A bracket or record left open is a broken type: none is taken, and
    // the caller's skipping takes the text.
    if (!brackets.isEmpty() || records != 0) {
        reader.SetPosition(start);
        return QString();
    }
    return text;
}

QString PersaCodeSkipToSeparator(TPersaCodeReader& reader)
{
    // Consumes text through the first ";" or ")" outside nested brackets and returns that token,
    // so the caller can tell the two apart. In "(a; b); c" the first ";" lies at depth 1 and is
    // passed over, the ")" brings the depth back to 0, and the second ";" is returned. An empty
    // result means the text ran out first.
    int depth = 0;
    while (!reader.Finished()) {
        const QString token = reader.ReadToken();
        if (token.isEmpty())
            break;
        if (depth == 0 && (PersaCodeIsToken(token, ";") || PersaCodeIsToken(token, ")")))
            return token;
        if (PersaCodeIsToken(token, "(") || PersaCodeIsToken(token, "["))
            ++depth;
        else if (PersaCodeIsToken(token, ")") || PersaCodeIsToken(token, "]"))
            --depth;
    }
    return QString();
}

// ---- TPersaCodeSymbol ------------------------------------------------------------------

const TClassInfo& TPersaCodeSymbol::ClassInfo()
{
    using C = TPersaCodeSymbol;
    // Built once, on the first call, and shared from then on. The look-ahead test is registered by
    // name because it has to run for a class before an object of it exists.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeSymbol")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

// The link exists from construction on, so the type accessors below use it without a null check.
TPersaCodeSymbol::TPersaCodeSymbol() : FTypeLink(std::make_unique<TPersaCodeTypeLink>(this))
{
}

TPersaCodeSymbol::~TPersaCodeSymbol() = default;

QString TPersaCodeSymbol::TypeName() const
{
    return FTypeLink->Name();
}

void TPersaCodeSymbol::SetTypeName(const QString& value)
{
    FTypeLink->SetName(value);
}

TPersaCodeType* TPersaCodeSymbol::TypeValue() const
{
    return FTypeLink->Instance();
}

void TPersaCodeSymbol::SetTypeValue(TPersaCodeType* value)
{
    FTypeLink->SetInstance(value);
}

// A symbol declared alone answers with its current name, so a later rename shows. One declared
// with others returns the stored list: for "A, B: Integer" that is A and B.
QStringList TPersaCodeSymbol::DeclarationNames() const
{
    return FDeclarationNames.size() > 1 ? FDeclarationNames : QStringList{Name()};
}

// The type goes over by name and not as a pointer. The names declared together are not taken here,
// so the copy stands for itself alone.
void TPersaCodeSymbol::Assign(const TPersistent* source)
{
    TPersaCodeObject::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaCodeSymbol*>(source))
        SetTypeName(other->TypeName());
}

// Accepts a name followed by "," or ":", so "X: Integer" and "X, Y: Integer" pass and "X = 5" does
// not. The reader is left past the character tested, as nothing here restores it.
bool TPersaCodeSymbol::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    name = reader.ReadToken();
    reader.SkipSpace();
    const QChar ch = reader.ReadChar();
    return ch == u',' || ch == u':';
}

// Reads one or more names and an optional type. Only the first name becomes this symbol's own; the
// rest are kept in the list for AfterReadObject of the member list, which makes fields of them.
// "A, B: Integer" gives the name A, the list A and B, and the type Integer.
void TPersaCodeSymbol::InternalRead(TPersaCodeReader& reader)
{
    SetName(reader.ReadToken());
    QStringList names{Name()};
    QString typeName;
    for (;;) {
        // Saved ahead of the blanks, so that when neither "," nor ":" follows, the blanks are
        // given back along with the token.
        const TPersaTextPos saved = reader.Position();
        reader.SkipBlanks();
        const QString token = reader.ReadToken();
        if (PersaCodeIsToken(token, ",")) {
            const QString next = reader.ReadToken();
            // After a comma at the end of the text the names found so far stand and the type stays
            // empty.
            if (next.isEmpty())
                break;
            names << next;
            continue;
        }
        if (PersaCodeIsToken(token, ":"))
            typeName = PersaCodeReadTypeText(reader);
        else
            reader.SetPosition(saved);
        break;
    }
    // Set even when empty, so that reading again without a type does not keep the earlier one.
    SetTypeName(typeName);
    FDeclarationNames = names;
}

void TPersaCodeSymbol::InternalWrite(TPersaCodeWriter& writer)
{
    // No semicolon is written here: a field adds its own, and a parameter is written by the same
    // code without one.
    writer.WriteFmt(QStringLiteral("%s: %s"), {Name(), TypeName()});
}

// ---- TPersaCodeVar ---------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeVar, TPersaCodeSymbol)

void TPersaCodeVar::InternalRead(TPersaCodeReader& reader)
{
    // The base stops after the type. Reading the rest of the statement passes over an initial
    // value, as in "X: Integer = 5;", and takes the semicolon, so the next declaration starts at
    // the reader.
    TPersaCodeSymbol::InternalRead(reader);
    reader.ReadStatement();
}

// ---- TPersaCodeParameter ---------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeParameter, TPersaCodeSymbol)

TPersaCodeParameters* TPersaCodeParameter::Owner() const
{
    return As<TPersaCodeParameters>(TPersaCodeObject::Owner());
}

void TPersaCodeParameter::Assign(const TPersistent* source)
{
    TPersaCodeSymbol::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaCodeParameter*>(source))
        FOptions = other->FOptions;
}

void TPersaCodeParameter::InternalRead(TPersaCodeReader& reader)
{
    // Collects the modifiers in front of the name. The first token that is not one is put back,
    // since it is the name the base reads next.
    while (!reader.Finished()) {
        const TPersaTextPos saved = reader.Position();
        const QString token = reader.ReadToken();
        if (PersaCodeIsKeyword(token, "const"))
            FOptions.Include(TPersaCodeParameterOption::poConst);
        else if (PersaCodeIsKeyword(token, "var"))
            FOptions.Include(TPersaCodeParameterOption::poVar);
        else if (PersaCodeIsKeyword(token, "out"))
            FOptions.Include(TPersaCodeParameterOption::poOut);
        else {
            reader.SetPosition(saved);
            break;
        }
    }
    TPersaCodeSymbol::InternalRead(reader);
}

void TPersaCodeParameter::InternalWrite(TPersaCodeWriter& writer)
{
    // At most one modifier is written. If several are set, const wins over var, and var over out.
    if (FOptions.Contains(TPersaCodeParameterOption::poConst))
        writer.Write(QStringLiteral("const "));
    else if (FOptions.Contains(TPersaCodeParameterOption::poVar))
        writer.Write(QStringLiteral("var "));
    else if (FOptions.Contains(TPersaCodeParameterOption::poOut))
        writer.Write(QStringLiteral("out "));
    // An untyped parameter ("var Buffer") has no colon.
    if (TypeName().isEmpty())
        writer.Write(Name());
    else
        TPersaCodeSymbol::InternalWrite(writer);
}

// ---- TPersaCodeMember ------------------------------------------------------------------

const TClassInfo& TPersaCodeMember::ClassInfo()
{
    using C = TPersaCodeMember;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeMember")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

// Leaves the class remembered at creation instead of asking the owner chain again, so the removal
// reaches the same class as the insertion did.
TPersaCodeMember::~TPersaCodeMember()
{
    if (FRegisteredClass)
        FRegisteredClass->RemoveMember(this);
}

// Registration needs the owner, since the host class is found through it. A member created outside
// a member list has no host and is registered nowhere, and the destructor then has nothing to
// undo.
void TPersaCodeMember::AfterCreate()
{
    TPersaCodeObject::AfterCreate();
    if (TPersaCodeClass* host = HostClass()) {
        host->InsertMember(this);
        FRegisteredClass = host;
    }
    // Only the starting value; code that knows the section the member stands in sets another one
    // later.
    FVisibility = TPersaCodeVisibility::viPrivate;
}

TPersaCodeMembers* TPersaCodeMember::Owner() const
{
    return As<TPersaCodeMembers>(TPersaCodeObject::Owner());
}

// Null when the member is in no list, or when its list is not owned by a class. Callers here test
// for it before they use the class.
TPersaCodeClass* TPersaCodeMember::HostClass() const
{
    TPersaCodeMembers* members = Owner();
    return members ? members->Owner() : nullptr;
}

// Copies the visibility but not the registration: the copy stays with the host it was created in.
void TPersaCodeMember::Assign(const TPersistent* source)
{
    TPersaCodeObject::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaCodeMember*>(source))
        FVisibility = other->FVisibility;
}

// Checks for the word that introduces this class of member and takes the token after it as the
// name, so "property Count" gives "Count". The name is cleared first, so a failed test returns
// none. Properties use this test as it is, while fields, methods and bracketed attributes register
// their own.
bool TPersaCodeMember::ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name)
{
    name.clear();
    if (!InternalAtIdentifier(objectClass, reader))
        return false;
    name = reader.ReadToken();
    return true;
}

// ---- TPersaCodeMembers -----------------------------------------------------------------

const TClassInfo& TPersaCodeMembers::ClassInfo()
{
    using C = TPersaCodeMembers;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeMembers")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

TPersaCodeMembers::~TPersaCodeMembers()
{
    // Members leave their class as they go.
    DestroyObjects();
}

TPersaCodeMember* TPersaCodeMembers::Items(int index) const
{
    // The unchecked cast relies on the list holding nothing but members. Reading keeps that rule,
    // as it creates objects from MemberClasses and extra fields only.
    return static_cast<TPersaCodeMember*>(Objects(index));
}

TPersaCodeClass* TPersaCodeMembers::Owner() const
{
    return dynamic_cast<TPersaCodeClass*>(TPersaCodeObject::Owner());
}

const TPersaCodeObjectClasses& TPersaCodeMembers::MemberClasses()
{
    // The test and the reading below share this list, so a kind of member added here is known to
    // both. The test tries the classes in this order and the first match wins.
    static const TPersaCodeObjectClasses classes = {&TPersaCodeField::ClassInfo(), &TPersaCodeMethod::ClassInfo(),
                                                    &TPersaCodeProperty::ClassInfo(),
                                                    &TPersaCodeMemberRttiAttribute::ClassInfo()};
    return classes;
}

bool TPersaCodeMembers::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    name.clear();
    for (const TClassInfo* memberClass : MemberClasses())
        if (AtInstance(*memberClass, reader, name))
            return true;
    return false;
}

void TPersaCodeMembers::InternalRead(TPersaCodeReader& reader)
{
    ReadObjects(reader, MemberClasses());
}

// Turns one declaration of several names into one field for each. For "A, B, C: Integer" the field
// read is A, and the loop starts at index 1 to create B and C with the same type and visibility.
// All of them carry the full list of names and the same source positions, because they share one
// piece of text.
void TPersaCodeMembers::AfterReadObject(TPersaCodeObject* child)
{
    auto* field = dynamic_cast<TPersaCodeField*>(child);
    if (!field)
        return;
    const QStringList names = field->Variable()->DeclarationNames();
    for (qsizetype i = 1; i < names.size(); ++i) {
        auto* more = Create<TPersaCodeField>(this);
        more->SetName(names[i]);
        more->SetTypeName(field->TypeName());
        more->SetVisibility(field->Visibility());
        more->Variable()->SetDeclarationNames(names);
        more->Variable()->SetStartPos(field->Variable()->StartPos());
        more->Variable()->SetEndPos(field->Variable()->EndPos());
        more->SetStartPos(field->StartPos());
        more->SetEndPos(field->EndPos());
    }
}

void TPersaCodeMembers::InternalWrite(TPersaCodeWriter& writer)
{
    bool first = true;
    // Walks a copy of the list, so a change to the list during writing does not disturb the loop.
    for (TPersaCodeObject* member : QList<TPersaCodeObject*>(ObjectList())) {
        // A bracketed attribute writes nothing, and no line of its own.
        if (member->IsEmpty()) {
            member->Write(writer);
            continue;
        }
        // The line break goes before a member and not after it, so the last one leaves no empty
        // line behind. Members that write nothing do not count as the first.
        if (!first)
            writer.WriteLn();
        member->Write(writer);
        first = false;
    }
}

// Orders by kind, then by name within a kind: fields before methods before properties. A method
// named A therefore comes after a field named Z, since the ranks 1 and 0 already decide.
int TPersaCodeMembers::CompareMembers(const TPersaCodeObject* a, const TPersaCodeObject* b)
{
    const int rank = MemberRank(a) - MemberRank(b);
    return rank != 0 ? rank : CompareNames(a, b);
}

// Lets a string list sort its entries in the same order. The objects stored in the list must be
// code objects, as the casts do not check.
int TPersaCodeMembers::CompareMemberItems(TStringList& list, int index1, int index2)
{
    return CompareMembers(static_cast<const TPersaCodeObject*>(list.Objects(index1)),
                          static_cast<const TPersaCodeObject*>(list.Objects(index2)));
}

// Sorts a copy and hands over the finished order. The sort is stable, so members that compare
// equal, such as overloads with one name, keep their order.
void TPersaCodeMembers::Sort()
{
    QList<TPersaCodeObject*> sorted = ObjectList();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TPersaCodeObject* a, const TPersaCodeObject* b) { return CompareMembers(a, b) < 0; });
    ReorderObjects(sorted);
}

// ---- TPersaCodeField -------------------------------------------------------------------

const TClassInfo& TPersaCodeField::ClassInfo()
{
    using C = TPersaCodeField;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeField")
                                     .Parent<TPersaCodeMember>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

// The variable exists for the whole life of the field, and the name and type accessors go straight
// to it. The field has no second copy of either that could drift apart.
TPersaCodeField::TPersaCodeField() : FVariable(Create<TPersaCodeVar>())
{
}

TPersaCodeField::~TPersaCodeField() = default;

QString TPersaCodeField::GetName() const
{
    return FVariable->Name();
}

void TPersaCodeField::SetName(const QString& value)
{
    FVariable->SetName(value);
}

QString TPersaCodeField::TypeName() const
{
    return FVariable->TypeName();
}

void TPersaCodeField::SetTypeName(const QString& value)
{
    FVariable->SetTypeName(value);
}

// The base copies what members have in common, visibility included; only the type is left to add.
void TPersaCodeField::Assign(const TPersistent* source)
{
    TPersaCodeMember::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaCodeField*>(source))
        SetTypeName(other->TypeName());
}

bool TPersaCodeField::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    // A field looks just like a variable, so the variable's class makes the decision: a name
    // followed by "," or ":".
    return TPersaCodeObject::InternalAtInstance(TPersaCodeVar::ClassInfo(), reader, name);
}

void TPersaCodeField::InternalRead(TPersaCodeReader& reader)
{
    FVariable->Read(reader);
}

void TPersaCodeField::InternalWrite(TPersaCodeWriter& writer)
{
    // The variable writes only name and type, though it reads through the semicolon, so the field
    // has to add one when writing.
    FVariable->Write(writer);
    writer.Write(QStringLiteral(";"));
}

// ---- TPersaCodeMethod ------------------------------------------------------------------

const TClassInfo& TPersaCodeMethod::ClassInfo()
{
    using C = TPersaCodeMethod;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeMethod")
                                     .Parent<TPersaCodeMember>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

TPersaCodeMethod::TPersaCodeMethod()
    : FPrototype(Create<TPersaCodePrototype>()), FProcLink(std::make_unique<TPersaCodeProcLink>(this))
{
}

TPersaCodeMethod::~TPersaCodeMethod() = default;

QString TPersaCodeMethod::GetName() const
{
    return FPrototype->Name();
}

// The prototype holds the plain name, while the link to the implementation goes by the qualified
// one. Both are set together, so the link does not keep looking for the old name.
void TPersaCodeMethod::SetName(const QString& value)
{
    FPrototype->SetName(value);
    FProcLink->SetName(QualifiedName());
}

// Method Add of class TList gives "TList.Add"; without a host class it is just "Add".
QString TPersaCodeMethod::QualifiedName() const
{
    TPersaCodeClass* host = HostClass();
    return host ? host->Name() + u'.' + Name() : Name();
}

TPersaCodeProc* TPersaCodeMethod::Proc() const
{
    return FProcLink->Instance();
}

void TPersaCodeMethod::SetProc(TPersaCodeProc* value)
{
    FProcLink->SetInstance(value);
}

// Carries the method's name over to its implementation, if one is linked.
void TPersaCodeMethod::UpdateProcName()
{
    if (TPersaCodeProc* proc = Proc())
        proc->SetName(QualifiedName());
}

// Takes the parameters and result of the implementation into the declaration. The implementation's
// header carries the qualified name, so the method's plain name is saved and put back, also when
// the copying throws.
void TPersaCodeMethod::UpdatePrototype()
{
    TPersaCodeProc* proc = Proc();
    if (!proc)
        return;
    const QString name = FPrototype->Name();
    try {
        FPrototype->Assign(proc->Header());
    } catch (...) {
        FPrototype->SetName(name);
        throw;
    }
    FPrototype->SetName(name);
}

// Removes the linked implementation, not the method itself. The pointer is fetched first because
// clearing the link loses it, and the link is cleared before the object goes so that it does not
// point to freed memory.
void TPersaCodeMethod::Delete()
{
    TPersaCodeProc* proc = Proc();
    FProcLink->SetInstance(nullptr);
    DeleteObject(proc);
}

// Copies the heading, the directives and the message id. The link to the implementation is not
// taken over, since that belongs to the source method.
void TPersaCodeMethod::Assign(const TPersistent* source)
{
    TPersaCodeMember::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaCodeMethod*>(source)) {
        FPrototype->Assign(other->FPrototype.get());
        // The directives (virtual, override, overload...) belong to the
        // method's declaration, which a copy declares again.
        FPrototype->SetFlags(other->FPrototype->Flags());
        FPrototype->SetDirectives(other->FPrototype->Directives());
        FMessageId = other->FMessageId;
    }
}

bool TPersaCodeMethod::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    return TPersaCodeObject::InternalAtInstance(TPersaCodePrototype::ClassInfo(), reader, name);
}

// The prototype reads its name directly, so SetName is called with that same name to bring the
// link up to date. This comes before the look for a message part, which ends the declaration.
void TPersaCodeMethod::InternalRead(TPersaCodeReader& reader)
{
    FPrototype->Read(reader);
    FPrototype->ReadDirectives(reader);
    SetName(FPrototype->Name());
    const TPersaTextPos saved = reader.Position();
    FMessageId.clear();
    // "message WM_PAINT;" leaves "WM_PAINT" as the id: the statement is read with its semicolon,
    // which is cut off, and a second trim removes a blank before it. Another word is put back for
    // the next reader, and the id stays empty.
    if (PersaCodeIsKeyword(reader.ReadToken(), "message")) {
        QString id = reader.ReadStatement().trimmed();
        if (id.endsWith(u';'))
            id.chop(1);
        FMessageId = id.trimmed();
    } else {
        reader.SetPosition(saved);
    }
}

void TPersaCodeMethod::InternalWrite(TPersaCodeWriter& writer)
{
    // Without an implementation the method's own prototype is the only source of the heading and
    // is written as it stands.
    TPersaCodeProc* proc = Proc();
    if (!proc) {
        FPrototype->Write(writer, nullptr);
        WriteMessage(writer);
        return;
    }
    // The implementation's parameters and result under the method's name,
    // with the method's own directives (an implementation header has none);
    // written from a copy, so that the header keeps its place in the
    // implementation.
    std::unique_ptr<TPersaCodePrototype> header(Create<TPersaCodePrototype>());
    header->Assign(proc->Header());
    header->SetFlags(FPrototype->Flags());
    header->SetDirectives(FPrototype->Directives());
    header->Write(writer, this);
    WriteMessage(writer);
}

void TPersaCodeMethod::WriteMessage(TPersaCodeWriter& writer)
{
    // The id is stored without its semicolon, so one is added here.
    if (!FMessageId.isEmpty())
        writer.Write(QStringLiteral(" message ") + FMessageId + QStringLiteral(";"));
}

// ---- TPersaCodeProperty ----------------------------------------------------------------

const TClassInfo& TPersaCodeProperty::ClassInfo()
{
    using C = TPersaCodeProperty;
    // Registers the word that introduces a property instead of a test of its own; the test
    // inherited from the member class works with that word.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeProperty")
                                     .Parent<TPersaCodeMember>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

TPersaCodeProperty::TPersaCodeProperty() : FTypeLink(std::make_unique<TPersaCodeTypeLink>(this))
{
}

TPersaCodeProperty::~TPersaCodeProperty() = default;

// Reading stores only a name, since the method may be declared further down. The method is looked
// up on first use and then kept; a failed lookup is tried again next time. For "read FCount" with
// no method of that name the result is null, while GetterName still gives "FCount".
TPersaCodeMethod* TPersaCodeProperty::Getter()
{
    if (!FGetter && !FGetterName.isEmpty())
        if (TPersaCodeClass* host = HostClass())
            FGetter = host->FindMethod(FGetterName);
    return FGetter;
}

// The method now supplies the name, so the stored text is dropped. Passing null therefore leaves
// the property with no getter at all.
void TPersaCodeProperty::SetGetter(TPersaCodeMethod* value)
{
    FGetter = value;
    FGetterName.clear();
}

QString TPersaCodeProperty::GetterName() const
{
    // A resolved method gives its current name, so renaming the method shows in the property.
    return FGetter ? FGetter->Name() : FGetterName;
}

// Once a method is resolved, this renames that method and does not switch to another one. To
// switch, use SetGetter.
void TPersaCodeProperty::SetGetterName(const QString& value)
{
    FGetterName = value;
    if (FGetter)
        FGetter->SetName(value);
}

// Works like Getter, with the read-only check in place of the test for an empty name.
TPersaCodeMethod* TPersaCodeProperty::Setter()
{
    if (!FSetter && !ReadOnly())
        if (TPersaCodeClass* host = HostClass())
            FSetter = host->FindMethod(FSetterName);
    return FSetter;
}

void TPersaCodeProperty::SetSetter(TPersaCodeMethod* value)
{
    FSetter = value;
    FSetterName.clear();
}

QString TPersaCodeProperty::SetterName() const
{
    return FSetter ? FSetter->Name() : FSetterName;
}

void TPersaCodeProperty::SetSetterName(const QString& value)
{
    FSetterName = value;
    if (FSetter)
        FSetter->SetName(value);
}

QString TPersaCodeProperty::TypeName() const
{
    return FTypeLink->Name();
}

void TPersaCodeProperty::SetTypeName(const QString& value)
{
    FTypeLink->SetName(value);
}

TPersaCodeType* TPersaCodeProperty::TypeValue() const
{
    return FTypeLink->Instance();
}

// Property and attribute belong together by name alone, within the same host class.
TPersaCodeAttribute* TPersaCodeProperty::FindAttribute() const
{
    TPersaCodeClass* host = HostClass();
    return host ? host->FindAttribute(Name()) : nullptr;
}

// The attribute's own type comes first, then what the type name tells. A name still unknown is a
// reference if the project has a class of that name and a string otherwise, which is also the
// answer outside a project.
TPersaAttributeType TPersaCodeProperty::AttributeType() const
{
    if (TPersaCodeAttribute* attribute = FindAttribute())
        return attribute->AttributeType();
    const TPersaAttributeType byValueType = PersaCodePropTypeNameToAttributeType(TypeName());
    if (byValueType != TPersaAttributeType::atUnknown)
        return byValueType;
    TPersaCodeProject* project = Project();
    return project && project->FindClass(TypeName()) ? TPersaAttributeType::atReference
                                                     : TPersaAttributeType::atString;
}

// Deletes the accessor methods resolved so far. The fields are cleared first so that they do not
// point to freed methods, and one method serving as both getter and setter is deleted once.
void TPersaCodeProperty::Delete()
{
    TPersaCodeMethod* getter = FGetter;
    TPersaCodeMethod* setter = FSetter;
    FGetter = nullptr;
    FSetter = nullptr;
    DeleteObject(getter);
    if (setter != getter)
        DeleteObject(setter);
}

// The accessors go over by name and not by pointer, because the methods belong to the source's
// class. The copy looks them up in its own host when they are needed.
void TPersaCodeProperty::Assign(const TPersistent* source)
{
    TPersaCodeMember::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaCodeProperty*>(source)) {
        FDefaultValue = other->FDefaultValue;
        SetGetterName(other->GetterName());
        SetSetterName(other->SetterName());
        FIsArray = other->FIsArray;
        FArrayParams = other->FArrayParams;
        FIndexSpecifier = other->FIndexSpecifier;
        FIsDefault = other->FIsDefault;
        FStored = other->FStored;
        SetTypeName(other->TypeName());
    }
}

// For "property Items[Index: Integer]: TItem read GetItem; default;" this stores the parameters
// "Index: Integer", the type TItem, the getter name GetItem and the default mark. The first token
// read is the introducing word, which the test has already checked.
void TPersaCodeProperty::InternalRead(TPersaCodeReader& reader)
{
    reader.ReadToken();
    SetName(reader.ReadToken());
    FIsArray = false;
    FArrayParams.clear();
    if (PersaCodeNextCharIs(reader, u'[')) {
        FIsArray = true;
        reader.ReadChar();
        QString params = reader.ReadNext(QStringLiteral("]"));
        if (params.endsWith(u']'))
            params.chop(1);
        // Line breaks and runs of blanks within the parameters become single spaces.
        FArrayParams = params.simplified();
    }
    // A blank before the ":" is as good as none.
    if (PersaCodeNextCharIs(reader, u':')) {
        reader.ReadToken();
        SetTypeName(reader.ReadToken());
    }
    // Takes the specifiers in whatever order they come. Only the keyword is lowered for the
    // comparison; the values keep their case. A word not listed is passed over, and the loop ends
    // at the semicolon.
    while (!reader.Finished()) {
        const QString token = reader.ReadToken().toLower();
        if (token == u"index")
            FIndexSpecifier = reader.ReadToken();
        else if (token == u"read")
            FGetterName = reader.ReadToken();
        else if (token == u"write")
            FSetterName = reader.ReadToken();
        else if (token == u"default")
            FDefaultValue = reader.ReadRestOfStatement();
        else if (token == u"stored")
            FStored = reader.ReadToken();
        else if (token == u";" || token.isEmpty())
            break;
    }
    // The word "default" after the semicolon marks the default array property, while inside the
    // statement it gives a value. That is why it is looked for separately here, and another word
    // is put back.
    const TPersaTextPos saved = reader.Position();
    if (PersaCodeIsKeyword(reader.ReadToken(), "default")) {
        FIsDefault = true;
        reader.ReadEndOfStatement(true);
    } else {
        FIsDefault = false;
        reader.SetPosition(saved);
    }
}

void TPersaCodeProperty::InternalWrite(TPersaCodeWriter& writer)
{
    // An array property with no parameter text still needs an index to be valid Pascal, so "Index:
    // Integer" is filled in.
    QString name = Name();
    if (FIsArray)
        name += u'[' + (FArrayParams.isEmpty() ? QStringLiteral("Index: Integer") : FArrayParams) + u']';
    // A property declared again without its type ("property Name read
    // GetName;") is written so too.
    if (TypeName().isEmpty())
        writer.WriteFmt(QStringLiteral("%s %s"), {Identifier(ClassInfo()), name});
    else
        writer.WriteFmt(QStringLiteral("%s %s: %s"), {Identifier(ClassInfo()), name, TypeName()});
    // The specifiers come out in one fixed order (index, read, write, stored, default), whatever
    // order they were read in. Empty ones are left out.
    if (!FIndexSpecifier.isEmpty())
        writer.Write(QStringLiteral(" index ") + FIndexSpecifier);
    if (!GetterName().isEmpty())
        writer.Write(QStringLiteral(" read ") + GetterName());
    if (!SetterName().isEmpty())
        writer.Write(QStringLiteral(" write ") + SetterName());
    if (!FStored.isEmpty())
        writer.Write(QStringLiteral(" stored ") + FStored);
    if (!FDefaultValue.trimmed().isEmpty())
        writer.Write(QStringLiteral(" default ") + FDefaultValue.trimmed());
    writer.Write(QStringLiteral(";"));
    if (FIsDefault)
        writer.Write(QStringLiteral(" default;"));
}

// ---- TPersaCodeMemberRttiAttribute -----------------------------------------------------

bool PersaCodeAtBracketedAttribute(TPersaCodeReader& reader, QString& name)
{
    // Without a bracket ahead it returns false with an empty name. Otherwise the bracket and the
    // name are consumed, so "[Column(1)]" gives "Column" and leaves the reader at the "(".
    name.clear();
    if (!PersaCodeNextCharIs(reader, u'['))
        return false;
    reader.ReadChar();
    name = reader.ReadToken();
    return true;
}

const TClassInfo& TPersaCodeMemberRttiAttribute::ClassInfo()
{
    using C = TPersaCodeMemberRttiAttribute;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeMemberRttiAttribute")
                                     .Parent<TPersaCodeMember>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

bool TPersaCodeMemberRttiAttribute::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader,
                                                            QString& name)
{
    return PersaCodeAtBracketedAttribute(reader, name);
}

// Runs the test once more just to get the name, then goes back to the bracket, because the
// skipping has to see the opening one to find its match. Of the content only the name is kept.
void TPersaCodeMemberRttiAttribute::InternalRead(TPersaCodeReader& reader)
{
    const TPersaTextPos start = reader.Position();
    QString name;
    if (ClassInternalAtInstance(ClassInfo(), reader, name))
        SetName(name);
    reader.SetPosition(start);
    PersaCodeSkipBrackets(reader);
}
