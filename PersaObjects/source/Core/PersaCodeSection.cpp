/*
 * Models the building blocks of a Pascal unit and moves them between text and objects: sections
 * hold paragraphs, and paragraphs hold types, symbols, used units or routines. A section reads its
 * keyword, then lets ReadObjects create paragraphs until AtEnd sees the next section or "end".
 * Each paragraph reads its own items, and a routine reads its header and directives before its
 * body is skipped. Class infos carry methods such as Identifier and InternalAtInstance that work
 * on a class before an object of it exists. Routines also enter a flat list in their section when
 * created and leave it when destroyed.
 */
#include "PersaCodeInternal.h"

#include "Reflection.h"

namespace {

// Keeps the writer's margin paired however the writing ends.
class TIndentGuard
{
public:
    explicit TIndentGuard(TPersaCodeWriter& writer) : FWriter(writer) { FWriter.Indent(); }
    ~TIndentGuard() { FWriter.Unindent(); }
    TIndentGuard(const TIndentGuard&) = delete;
    TIndentGuard& operator=(const TIndentGuard&) = delete;

private:
    TPersaCodeWriter& FWriter;
};

// Constructors and destructors are left out, since they cannot be nested routines; the prototype
// code tests for them separately.
bool IsRoutineKeyword(const QString& token)
{
    return PersaCodeIsKeyword(token, "procedure") || PersaCodeIsKeyword(token, "function");
}

// Starts behind a routine's header and stops behind the ";" of its closing "end". Take "var R:
// record A: Integer; end; begin if B then begin end; end;". The record is pushed and popped
// without ending the body, the two "begin" words push two statements, and the second "end" after
// them empties the list and finishes the routine.
void SkipBody(TPersaCodeReader& reader)
{
    // Only the kind Statement can end a body when its block closes; Record and Type belong to
    // declarations in front of the "begin".
    enum class TBlock { Statement, Record, Type };
    // One entry per routine being skipped (nested routines come on top),
    // each with the blocks open in it; kept on the heap, so that deep
    // nesting in a broken text cannot exhaust the stack.
    QList<QList<TBlock>> routines{QList<TBlock>()};
    // The token before the current one, needed because words such as "class" and "procedure" mean
    // different things after "=" or ":".
    QString previous;
    while (!reader.Finished() && !routines.isEmpty()) {
        const QString token = reader.ReadToken();
        // An empty token means that nothing more can be read, so an unclosed body ends here
        // instead of looping.
        if (token.isEmpty())
            break;
        // This reference is dead as soon as routines grows or shrinks. Both places that change the
        // list therefore do not touch blocks again in the same pass.
        QList<TBlock>& blocks = routines.last();
        const bool afterEquals = PersaCodeIsToken(previous, "=") || PersaCodeIsKeyword(previous, "packed");
        // Behind these tokens a routine keyword names a type, as in "TProc = procedure", "F:
        // function: Integer" or "reference to procedure", and no body follows it.
        const bool typeContext = PersaCodeIsToken(previous, "=") || PersaCodeIsToken(previous, ":")
                                 || PersaCodeIsKeyword(previous, "of") || PersaCodeIsKeyword(previous, "to");
        previous = token;
        // Requires no open block, so method declarations inside a local class type are not taken
        // for nested routines.
        if (blocks.isEmpty() && IsRoutineKeyword(token) && !typeContext) {
            // A nested routine, skipped whole before this body goes on.
            routines.append(QList<TBlock>());
            // Clears the word so that the nested header starts without context from the outer
            // routine.
            previous.clear();
            continue;
        }
        if (PersaCodeIsKeyword(token, "begin") || PersaCodeIsKeyword(token, "try")
            || PersaCodeIsKeyword(token, "asm")) {
            blocks.append(TBlock::Statement);
        } else if (PersaCodeIsKeyword(token, "case")) {
            // The variant part of a record closes with the record's "end".
            if (blocks.isEmpty() || blocks.last() != TBlock::Record)
                blocks.append(TBlock::Statement);
        } else if (PersaCodeIsKeyword(token, "record")) {
            blocks.append(TBlock::Record);
        } else if (afterEquals
                   && (PersaCodeIsKeyword(token, "class") || PersaCodeIsKeyword(token, "object")
                       || PersaCodeIsKeyword(token, "interface") || PersaCodeIsKeyword(token, "dispinterface"))) {
            // "TFoo = class;" and "TFooClass = class of TFoo;" bring no "end", so pushing a block
            // for them would swallow the end of the routine.
            if (PersaCodeTypeHasBody(reader))
                blocks.append(TBlock::Type);
        } else if (PersaCodeIsKeyword(token, "end")) {
            // A body ends with the "end" of its outermost block; a local
            // type closing before the body's "begin" does not end it.
            const TBlock closed = blocks.isEmpty() ? TBlock::Statement : blocks.takeLast();
            if (blocks.isEmpty() && closed == TBlock::Statement) {
                // Consumes what is left up to the ";". The enclosing routine, if there is one,
                // then goes on with the blocks it had open.
                reader.ReadStatement();
                routines.removeLast();
                previous.clear();
            }
        }
    }
}

} // namespace

// The word after a "class", "interface" or "object" that follows "=":
// whether the declaration has a body closed by "end" (forward declarations
// and class references have none). The reader is left where it was.
bool PersaCodeTypeHasBody(TPersaCodeReader& reader)
{
    const TPersaTextPos saved = reader.Position();
    QString next = reader.ReadToken();
    // The list of ancestors is passed over, because the deciding word comes after it:
    // "class(TBase);" has no body, while "class(TBase) private" has one.
    if (PersaCodeIsToken(next, "(")) {
        reader.ReadNext(QStringLiteral(")"));
        next = reader.ReadToken();
    }
    reader.SetPosition(saved);
    return !PersaCodeIsToken(next, ";") && !PersaCodeIsKeyword(next, "of");
}

void PersaCodeSkipBody(TPersaCodeReader& reader)
{
    SkipBody(reader);
}

// ---- TPersaCodeParameters --------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeParameters, TPersaCodeObject)

TPersaCodeParameter* TPersaCodeParameters::Items(int index) const
{
    // The unchecked cast holds as long as the list gets its items from Add, which creates nothing
    // but TPersaCodeParameter.
    return static_cast<TPersaCodeParameter*>(Objects(index));
}

TPersaCodeParameter* TPersaCodeParameters::Add()
{
    return Create<TPersaCodeParameter>(this);
}

TPersaCodeParameter* TPersaCodeParameters::AddParameter(const QString& name, const QString& typeName,
                                                        TPersaCodeParameterOptions options)
{
    TPersaCodeParameter* parameter = Add();
    parameter->SetName(name);
    parameter->SetTypeName(typeName);
    parameter->SetOptions(options);
    return parameter;
}

void TPersaCodeParameters::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TPersaCodeParameters*>(source);
    // Must come before Clear, which would otherwise destroy the very items that are to be copied.
    if (other == this)
        return;
    TPersaCodeObject::Assign(source);
    // A source of another class gets only what the base Assign does with it, and the present
    // parameters stay.
    if (!other)
        return;
    Clear();
    for (TPersaCodeObject* item : other->ObjectList())
        Add()->Assign(item);
}

// Traced with "(A, B: Integer; C: string)": the first Read takes "A, B: Integer", the inner loop
// adds B, and the ";" leads to the next pass. That pass reads C, and the ")" behind it ends the
// loop.
void TPersaCodeParameters::InternalRead(TPersaCodeReader& reader)
{
    if (!PersaCodeNextCharIs(reader, u'('))
        return;
    reader.ReadChar();
    while (!reader.Finished()) {
        reader.SkipSpace();
        // Covers an empty list "()" and a ";" directly before the parenthesis, where no parameter
        // may be created.
        if (!reader.Eof() && reader.NextChar() == u')') {
            reader.ReadChar();
            break;
        }
        TPersaCodeParameter* parameter = Add();
        parameter->Read(reader);
        // "A, B: Integer" is one parameter per name.
        const QStringList names = parameter->DeclarationNames();
        // Starts at 1 because the first name belongs to the parameter that has just been read.
        for (qsizetype i = 1; i < names.size(); ++i) {
            TPersaCodeParameter* more = AddParameter(names[i], parameter->TypeName(), parameter->Options());
            // Parameters declared together share the list of names and the text range, so each
            // still tells which declaration it came from.
            more->SetDeclarationNames(names);
            more->SetStartPos(parameter->StartPos());
            more->SetEndPos(parameter->EndPos());
        }
        // The separator is consumed here. Anything other than ";", normally the closing
        // parenthesis, ends the list.
        if (!PersaCodeIsToken(PersaCodeSkipToSeparator(reader), ";"))
            break;
    }
}

// Writes only the items; the parentheses around them come from the prototype, which leaves them
// out for an empty list.
void TPersaCodeParameters::InternalWrite(TPersaCodeWriter& writer)
{
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            writer.Write(QStringLiteral("; "));
        Items(i)->Write(writer);
    }
}

// ---- TPersaCodePrototype ---------------------------------------------------------------

const TClassInfo& TPersaCodePrototype::ClassInfo()
{
    using C = TPersaCodePrototype;
    // Built once, on the first call. InternalAtInstance is registered by name so that text can be
    // tested for a routine header before a prototype is created, which TPersaCodeProc and
    // TPersaCodeProcs do with this class info.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodePrototype")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

TPersaCodePrototype::TPersaCodePrototype() : FResultTypeLink(std::make_unique<TPersaCodeTypeLink>(this))
{
}

TPersaCodePrototype::~TPersaCodePrototype()
{
    DestroyObjects();
    // The parameter list was one of the children just destroyed, so the pointer must not be used
    // any more.
    FParameters = nullptr;
}

// Never returns null. The list is created on first use, and again if it is no longer among the
// children, which guards against a stale pointer. The call can therefore add a child, and code
// that only asks whether there are parameters uses ParameterCount.
TPersaCodeParameters* TPersaCodePrototype::Parameters()
{
    if (!FParameters || !ObjectList().contains(FParameters))
        FParameters = Create<TPersaCodeParameters>(this);
    return FParameters;
}

QString TPersaCodePrototype::ResultTypeName() const
{
    return FResultTypeLink->Name();
}

void TPersaCodePrototype::SetResultTypeName(const QString& value)
{
    FResultTypeLink->SetName(value);
}

TPersaCodeType* TPersaCodePrototype::ResultType() const
{
    return FResultTypeLink->Instance();
}

TPersaCodeParameter* TPersaCodePrototype::AddParameter()
{
    return Parameters()->Add();
}

void TPersaCodePrototype::Assign(const TPersistent* source)
{
    TPersaCodeObject::Assign(source);
    const auto* other = dynamic_cast<const TPersaCodePrototype*>(source);
    if (!other || other == this)
        return;
    FOptions = other->FOptions;
    // The other prototype's field is used directly, as its list exists once it has parameters.
    // With none there, an existing list is emptied, but no list is created for that.
    if (other->ParameterCount() > 0)
        Parameters()->Assign(other->FParameters);
    else if (FParameters)
        FParameters->Clear();
    SetResultTypeName(other->ResultTypeName());
}

// Writes the header under the method's name instead of its own, by changing the name for the time
// of the call. Both ways out put the old name back, so an error in writing does not leave the
// prototype renamed. Without a method it is a plain Write.
void TPersaCodePrototype::Write(TPersaCodeWriter& writer, TPersaCodeMethod* method)
{
    if (!method) {
        Write(writer);
        return;
    }
    const QString own = Name();
    SetName(method->Name());
    try {
        Write(writer);
    } catch (...) {
        SetName(own);
        throw;
    }
    SetName(own);
}

// Looks for an optional "class", then the routine keyword, then the name: "class function Count"
// gives "Count". The reader is not moved back here, and the name stays empty when the answer is
// false.
bool TPersaCodePrototype::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    name.clear();
    QString token = reader.ReadToken();
    if (PersaCodeIsKeyword(token, "class"))
        token = reader.ReadToken();
    if (!IsRoutineKeyword(token) && !PersaCodeIsKeyword(token, "constructor")
        && !PersaCodeIsKeyword(token, "destructor"))
        return false;
    name = reader.ReadToken();
    return true;
}

// Reads a header in source order. For "class function TFoo.Bar(A: Integer): string; forward;" this
// gives the option poClass, the name "TFoo.Bar", one parameter, the result type "string" and the
// flag pfForward.
void TPersaCodePrototype::InternalRead(TPersaCodeReader& reader)
{
    // ReadDirectives only appends, so directives of an earlier read must go first.
    FDirectives.clear();
    QString token = reader.ReadToken();
    if (PersaCodeIsKeyword(token, "class")) {
        FOptions.Include(TPersaCodeProcOption::poClass);
        token = reader.ReadToken();
    }
    if (PersaCodeIsKeyword(token, "constructor"))
        FOptions.Include(TPersaCodeProcOption::poConstructor);
    else if (PersaCodeIsKeyword(token, "destructor"))
        FOptions.Include(TPersaCodeProcOption::poDestructor);
    else if (!IsRoutineKeyword(token))
        reader.ErrorExpected(QStringLiteral("procedure"), true);
    QString name = reader.ReadToken();
    if (!reader.Eof() && reader.NextChar() == u'.') {
        // "TFoo.Bar"; a dot that no name follows is left to the statement.
        const TPersaTextPos beforeDot = reader.Position();
        reader.ReadChar();
        const QString member = reader.ReadIdent();
        if (member.isEmpty())
            reader.SetPosition(beforeDot);
        else
            name += u'.' + member;
    }
    SetName(name);
    if (PersaCodeNextCharIs(reader, u'('))
        Parameters()->Read(reader);
    // Stays empty for a procedure and is assigned all the same, so reading again clears an older
    // result type.
    QString resultType;
    if (PersaCodeNextCharIs(reader, u':')) {
        reader.ReadChar();
        resultType = PersaCodeReadTypeText(reader);
    }
    SetResultTypeName(resultType);
    // Takes the rest of the header through its ";", since the flags begin only behind it.
    reader.ReadStatement();
    reader.ReadFlags(FFlags, QStringLiteral("pf"));
}

namespace {

// Directives Free Pascal accepts after a routine's header that the flags do
// not hold. Units edited by hand carry them; they are kept as written.
bool IsFurtherDirective(const QString& token)
{
    static const char* const words[] = {"cdecl", "inline", "static", "final", "register", "deprecated", "platform"};
    for (const char* word : words)
        if (PersaCodeIsKeyword(token, word))
            return true;
    return false;
}

} // namespace

// Flags and other directives may be mixed, so both are tried in turn until a pass finds neither.
// With "inline; forward;" the first pass keeps "inline", the second reads the flag, and the third
// finds nothing and returns true.
bool TPersaCodePrototype::ReadDirectives(TPersaCodeReader& reader)
{
    bool result = false;
    for (;;) {
        bool read = reader.ReadFlags(FFlags, QStringLiteral("pf"));
        const TPersaTextPos saved = reader.Position();
        const QString token = reader.ReadToken();
        if (IsFurtherDirective(token)) {
            // "deprecated 'use Other'" keeps its message.
            QString rest = reader.ReadStatement().trimmed();
            // For "deprecated 'use Other';" the rest is cut to the quoted message and stored
            // behind the word. For "inline;" nothing remains, and the word is stored alone.
            // InternalWrite adds the ";" again.
            if (rest.endsWith(u';'))
                rest.chop(1);
            rest = rest.trimmed();
            FDirectives << (rest.isEmpty() ? token : token + u' ' + rest);
            read = true;
        } else {
            reader.SetPosition(saved);
        }
        // The last token tried was put back, so the caller goes on with the first text that is no
        // directive.
        if (!read)
            return result;
        result = true;
    }
}

void TPersaCodePrototype::InternalWrite(TPersaCodeWriter& writer)
{
    if (FOptions.Contains(TPersaCodeProcOption::poClass))
        writer.Write(QStringLiteral("class "));
    // The constructor and destructor options are asked before IsFunction, so they decide the
    // keyword whatever the result type.
    if (FOptions.Contains(TPersaCodeProcOption::poConstructor))
        writer.Write(QStringLiteral("constructor "));
    else if (FOptions.Contains(TPersaCodeProcOption::poDestructor))
        writer.Write(QStringLiteral("destructor "));
    else if (IsFunction())
        writer.Write(QStringLiteral("function "));
    else
        writer.Write(QStringLiteral("procedure "));
    writer.Write(Name());
    // The count also makes sure that FParameters exists before it is used.
    if (ParameterCount() > 0) {
        writer.Write(QStringLiteral("("));
        FParameters->Write(writer);
        writer.Write(QStringLiteral(")"));
    }
    if (IsFunction())
        writer.Write(QStringLiteral(": ") + ResultTypeName());
    writer.Write(QStringLiteral(";"));
    writer.WriteFlags(FFlags, QStringLiteral("pf"));
    // Further directives follow the flags, whatever their order in the text that was read.
    for (const QString& directive : FDirectives)
        writer.Write(u' ' + directive + u';');
}

// ---- TPersaCodeProc --------------------------------------------------------------------

const TClassInfo& TPersaCodeProc::ClassInfo()
{
    using C = TPersaCodeProc;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeProc")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

// Both parts are created without an owner, so they are held by these members and do not appear
// among the routine's child objects.
TPersaCodeProc::TPersaCodeProc() : FBody(Create<TPersaCodeBody>()), FHeader(Create<TPersaCodePrototype>())
{
}

TPersaCodeProc::~TPersaCodeProc()
{
    ReleaseLinks();
    // Uses the section remembered at registration instead of asking Section, so the entry is
    // removed from the list it was added to, whatever the owner is by now.
    if (FRegisteredSection)
        FRegisteredSection->RemoveProc(this);
}

// The owner must be known by now, because Section goes through it. A routine that is not in a
// paragraph of a section is not registered, and FRegisteredSection stays as it was.
void TPersaCodeProc::AfterCreate()
{
    TPersaCodeObject::AfterCreate();
    if (TPersaCodeSection* section = Section()) {
        section->InsertProc(this);
        FRegisteredSection = section;
    }
}

void TPersaCodeProc::SetBody(TPersaCodeBody* value)
{
    FBody->Assign(value);
}

QString TPersaCodeProc::GetName() const
{
    // The routine has no name of its own; getting and setting both go to the header, so the two
    // cannot differ.
    return FHeader->Name();
}

void TPersaCodeProc::SetName(const QString& value)
{
    FHeader->SetName(value);
}

TPersaCodeProcs* TPersaCodeProc::Owner() const
{
    return As<TPersaCodeProcs>(TPersaCodeObject::Owner());
}

TPersaCodeSection* TPersaCodeProc::Section() const
{
    const auto* paragraph = dynamic_cast<const TPersaCodeParagraph*>(TPersaCodeObject::Owner());
    // Null when the owner is no paragraph; a paragraph outside a section gives null as well.
    return paragraph ? paragraph->Section() : nullptr;
}

// Only routines in an implementation section that are not marked forward have one. Reading and
// writing both ask this, so elsewhere just the header is handled.
bool TPersaCodeProc::HasBody() const
{
    return dynamic_cast<TPersaCodeImplementationSection*>(Section())
           && !FHeader->Flags().Contains(TPersaCodeProcFlag::pfForward);
}

void TPersaCodeProc::Assign(const TPersistent* source)
{
    TPersaCodeObject::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaCodeProc*>(source)) {
        // Copies into the existing header and body, so pointers to them stay valid.
        FHeader->Assign(other->FHeader.get());
        FBody->Assign(other->FBody.get());
    }
}

bool TPersaCodeProc::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    // A routine starts with its header, so the test is the prototype's.
    return TPersaCodeObject::InternalAtInstance(TPersaCodePrototype::ClassInfo(), reader, name);
}

void TPersaCodeProc::InternalRead(TPersaCodeReader& reader)
{
    FHeader->Read(reader);
    FHeader->ReadDirectives(reader);
    // Can be asked only after the directives, which may set pfForward. For "procedure A; forward;
    // procedure B; begin end;" skipping a body after A would swallow B. The text of a skipped body
    // is not stored in FBody.
    if (HasBody())
        PersaCodeSkipBody(reader);
}

void TPersaCodeProc::InternalWrite(TPersaCodeWriter& writer)
{
    // The null method selects the overload that writes the header under its own name.
    FHeader->Write(writer, nullptr);
    if (!HasBody())
        return;
    writer.WriteLn();
    writer.WriteLn(QStringLiteral("begin"));
    {
        // The inner scope ends the indentation before "end;" is written, so that word lines up
        // with "begin".
        TIndentGuard indent(writer);
        FBody->Write(writer);
    }
    writer.Write(QStringLiteral("end;"));
}

// ---- TPersaCodeProcLink ----------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeProcLink, TPersaCodeObjectLink)

TPersaCodeProc* TPersaCodeProcLink::Instance()
{
    return static_cast<TPersaCodeProc*>(TPersaCodeObjectLink::Instance());
}

void TPersaCodeProcLink::SetInstance(TPersaCodeProc* value)
{
    TPersaCodeObjectLink::SetInstance(value);
}

// Resolves the link by name among the routines of the implementation section. A missing module,
// section or routine gives null instead of an error.
TPersaCodeObject* TPersaCodeProcLink::Lookup()
{
    TPersaCodeModule* module = Module();
    TPersaCodeSection* section = module ? module->ExistingImplementationSection() : nullptr;
    return section ? section->FindProc(Name()) : nullptr;
}

// ---- Paragraphs ------------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeParagraph, TPersaCodeObject)

TPersaCodeParagraph::~TPersaCodeParagraph()
{
    DestroyObjects();
}

TPersaCodeSection* TPersaCodeParagraph::Section() const
{
    return dynamic_cast<TPersaCodeSection*>(TPersaCodeObject::Owner());
}

void TPersaCodeParagraph::Reset()
{
    TPersaCodeObject::Reset();
    DestroyObjects();
}

// Consumes the keyword that opens the paragraph, such as "uses" or "type". Paragraphs that have
// one call this first; TPersaCodeProcs does not, as its text starts directly with a routine.
void TPersaCodeParagraph::InternalRead(TPersaCodeReader& reader)
{
    reader.ReadToken();
    reader.SkipSpace();
}

// Uses clause.

const TClassInfo& TPersaCodeUsesClause::ClassInfo()
{
    using C = TPersaCodeUsesClause;
    // Identifier is registered as a class method, so the keyword can be asked for without a
    // paragraph object.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeUsesClause")
                                     .Parent<TPersaCodeParagraph>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

TPersaCodeUses* TPersaCodeUsesClause::Add()
{
    return Create<TPersaCodeUses>(this);
}

TPersaCodeUses* TPersaCodeUsesClause::Find(const QString& name) const
{
    return static_cast<TPersaCodeUses*>(TPersaCodeObject::Find(name));
}

TPersaCodeUses* TPersaCodeUsesClause::Items(int index) const
{
    return static_cast<TPersaCodeUses*>(Objects(index));
}

// For "uses A, B in 'b.pas';" this creates the items A and B. The file name behind "in" is read
// and dropped, so it is not there when the clause is written.
void TPersaCodeUsesClause::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeParagraph::InternalRead(reader);
    while (!reader.Finished()) {
        // Accepts a ";" where a name could stand, which covers an empty clause and a comma before
        // the ";".
        if (reader.ReadEndOfStatement(false))
            break;
        reader.SkipSpace();
        const TPersaTextPos start = reader.Position();
        const QString name = reader.ReadIdent(true);
        if (name.isEmpty())
            reader.ErrorExpected(QStringLiteral("unit name"), false);
        TPersaCodeUses* item = Add();
        item->SetName(name);
        item->SetStartPos(start);
        // The range covers the name alone, because it is set before an "in" part is read.
        item->SetEndPos(reader.Position());
        QString token = reader.ReadToken();
        if (PersaCodeIsKeyword(token, "in")) {
            reader.ReadString();
            token = reader.ReadToken();
        }
        if (PersaCodeIsToken(token, ";"))
            break;
        // Any other token is an error, and the message includes it.
        if (!PersaCodeIsToken(token, ","))
            reader.ErrorExpected(QStringLiteral(", or ; ") + token, true);
    }
}

void TPersaCodeUsesClause::InternalWrite(TPersaCodeWriter& writer)
{
    // Pascal does not allow a uses clause without names, so an empty one is not written at all.
    if (Count() == 0)
        return;
    writer.WriteLn(QStringLiteral("uses"));
    TIndentGuard indent(writer);
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            writer.Write(QStringLiteral(", "));
        Items(i)->Write(writer);
    }
    writer.WriteLn(QStringLiteral(";"));
}

// Type paragraph.

const TClassInfo& TPersaCodeTypes::ClassInfo()
{
    using C = TPersaCodeTypes;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeTypes")
                                     .Parent<TPersaCodeParagraph>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

// With null, a new class is created here. Otherwise the given one moves into this paragraph and is
// returned.
TPersaCodeClass* TPersaCodeTypes::AddClass(TPersaCodeClass* aClass)
{
    if (!aClass)
        return Create<TPersaCodeClass>(this);
    // Leaving the old owner first keeps the class from being listed in two places at once.
    if (TPersaCodeObject* owner = aClass->Owner())
        owner->RemoveObject(aClass);
    AddObject(aClass);
    return aClass;
}

TPersaCodeEnum* TPersaCodeTypes::AddEnum()
{
    return Create<TPersaCodeEnum>(this);
}

TPersaCodeType* TPersaCodeTypes::Items(int index) const
{
    return static_cast<TPersaCodeType*>(Objects(index));
}

// The class infos that ReadObjects may choose from in a type paragraph; the table is built once
// and shared.
const TPersaCodeObjectClasses& TPersaCodeTypes::TypeClasses()
{
    static const TPersaCodeObjectClasses classes = {
        &TPersaCodeRecord::ClassInfo(),     &TPersaCodeClassRef::ClassInfo(),
        &TPersaCodeClassForward::ClassInfo(), &TPersaCodeClass::ClassInfo(),
        &TPersaCodeInterface::ClassInfo(),  &TPersaCodeDispInterface::ClassInfo(),
        &TPersaCodeEnum::ClassInfo(),       &TPersaCodeSet::ClassInfo(),
        &TPersaCodeTypeDef::ClassInfo(),    &TPersaCodeProcType::ClassInfo(),
        &TPersaCodeClassRttiAttribute::ClassInfo(), &TPersaCodeUnknownType::ClassInfo()};
    return classes;
}

void TPersaCodeTypes::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeParagraph::InternalRead(reader);
    ReadObjects(reader, TypeClasses());
}

// Constants, resource strings and variables.

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeConst, TPersaCodeSymbol)

void TPersaCodeConst::InternalRead(TPersaCodeReader& reader)
{
    // Keeps just the name. In "Max: Integer = 5;" the type is passed over while looking for "=",
    // and the value goes with the rest of the statement. "Max = 5;" takes the other branch, where
    // a missing "=" is an error.
    SetName(reader.ReadToken());
    if (PersaCodeNextCharIs(reader, u':')) {
        reader.ReadChar();
        reader.ReadNext(QStringLiteral("="));
    } else {
        reader.ReadTokenMatching(QStringLiteral("="));
    }
    reader.ReadStatement();
}

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeResString, TPersaCodeConst)

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeSymbols, TPersaCodeParagraph)

TPersaCodeSymbol* TPersaCodeSymbols::Items(int index) const
{
    return static_cast<TPersaCodeSymbol*>(Objects(index));
}

TPersaCodeSymbol* TPersaCodeSymbols::CreateSymbol()
{
    // Constants, resource strings and variables each provide their own version, so the shared
    // InternalRead creates the right kind of item.
    return Create<TPersaCodeSymbol>(this);
}

// Looks ahead for a name followed by ":", "=" or ",", which is how a declaration begins. In
// "procedure Foo;" a name follows the first word instead, so the paragraph ends there. The reader
// is put back in either case.
bool TPersaCodeSymbols::AtSymbol(TPersaCodeReader& reader)
{
    const TPersaTextPos saved = reader.Position();
    reader.SkipSpace();
    const QString token = reader.ReadToken();
    bool result = false;
    if (!token.isEmpty() && PersaCodeNextCharIs(reader, u':'))
        result = true;
    else if (!token.isEmpty() && !reader.Eof())
        result = reader.NextChar() == u'=' || reader.NextChar() == u',';
    reader.SetPosition(saved);
    return result;
}

void TPersaCodeSymbols::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeParagraph::InternalRead(reader);
    // There is no closing word for these paragraphs; the first text that is no declaration ends
    // them and is left for the section.
    while (!reader.Finished() && AtSymbol(reader)) {
        reader.SkipSpace();
        TPersaCodeSymbol* symbol = CreateSymbol();
        symbol->Read(reader);
        // "A, B: Integer" declares one symbol per name.
        const QStringList names = symbol->DeclarationNames();
        // The first name is the symbol already read. The others copy its type and text range, so
        // for "A, B: Integer" B is complete without being read itself.
        for (qsizetype i = 1; i < names.size(); ++i) {
            TPersaCodeSymbol* more = CreateSymbol();
            more->SetName(names[i]);
            more->SetTypeName(symbol->TypeName());
            more->SetDeclarationNames(names);
            more->SetStartPos(symbol->StartPos());
            more->SetEndPos(symbol->EndPos());
        }
    }
}

const TClassInfo& TPersaCodeConsts::ClassInfo()
{
    using C = TPersaCodeConsts;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeConsts")
                                     .Parent<TPersaCodeSymbols>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

TPersaCodeConst* TPersaCodeConsts::Items(int index) const
{
    return static_cast<TPersaCodeConst*>(Objects(index));
}

TPersaCodeSymbol* TPersaCodeConsts::CreateSymbol()
{
    // Makes the unchecked cast in Items valid, as the shared reading code adds symbols through
    // this method.
    return Create<TPersaCodeConst>(this);
}

const TClassInfo& TPersaCodeResStrings::ClassInfo()
{
    using C = TPersaCodeResStrings;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeResStrings")
                                     .Parent<TPersaCodeSymbols>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

TPersaCodeResString* TPersaCodeResStrings::Items(int index) const
{
    return static_cast<TPersaCodeResString*>(Objects(index));
}

TPersaCodeSymbol* TPersaCodeResStrings::CreateSymbol()
{
    return Create<TPersaCodeResString>(this);
}

const TClassInfo& TPersaCodeVars::ClassInfo()
{
    using C = TPersaCodeVars;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeVars")
                                     .Parent<TPersaCodeSymbols>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

TPersaCodeVar* TPersaCodeVars::Items(int index) const
{
    return static_cast<TPersaCodeVar*>(Objects(index));
}

TPersaCodeSymbol* TPersaCodeVars::CreateSymbol()
{
    return Create<TPersaCodeVar>(this);
}

// Procedures.

const TClassInfo& TPersaCodeProcs::ClassInfo()
{
    using C = TPersaCodeProcs;
    // Registers a test of the text instead of a keyword, because a group of routines has no word
    // that introduces it.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeProcs")
                                     .Parent<TPersaCodeParagraph>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

TPersaCodeProc* TPersaCodeProcs::Add()
{
    return Create<TPersaCodeProc>(this);
}

TPersaCodeProc* TPersaCodeProcs::Find(const QString& name) const
{
    return static_cast<TPersaCodeProc*>(TPersaCodeObject::Find(name));
}

TPersaCodeProc* TPersaCodeProcs::Items(int index) const
{
    return static_cast<TPersaCodeProc*>(Objects(index));
}

bool TPersaCodeProcs::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    // The group begins where its first routine begins, so it is recognised by the same prototype
    // test as a single routine.
    return TPersaCodeObject::InternalAtInstance(TPersaCodePrototype::ClassInfo(), reader, name);
}

void TPersaCodeProcs::InternalRead(TPersaCodeReader& reader)
{
    while (!reader.Finished()) {
        const TPersaTextPos saved = reader.Position();
        reader.SkipSpace();
        if (!AtInstance(TPersaCodeProc::ClassInfo(), reader)) {
            // Also gives back the blanks skipped above, so the reader stands directly behind the
            // last routine.
            reader.SetPosition(saved);
            break;
        }
        // Add comes before Read on purpose: the routine needs its owner to find its section, and
        // HasBody depends on that section when the text is read.
        Add()->Read(reader);
    }
}

void TPersaCodeProcs::InternalWrite(TPersaCodeWriter& writer)
{
    for (int i = 0; i < Count(); ++i) {
        Items(i)->Write(writer);
        // A routine ends without a line break, so the group adds one after each.
        writer.WriteLn();
    }
}

// ---- Sections --------------------------------------------------------------------------

const TClassInfo& TPersaCodeSection::ClassInfo()
{
    using C = TPersaCodeSection;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeSection")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("NextSectionClass", &C::ClassNextSectionClass));
    return info;
}

TPersaCodeSection::~TPersaCodeSection()
{
    // Must happen here, while FProcs still exists, because each registered routine takes itself
    // out of that list in its destructor.
    DestroyObjects();
    // The module may hold its own pointer to this section, so it is told to drop it.
    if (auto* module = dynamic_cast<TPersaCodeModule*>(TPersaCodeObject::Owner()))
        module->ForgetSection(this);
}

// Indexes the flat list in order of registration, across the paragraphs of the section.
TPersaCodeProc* TPersaCodeSection::Procs(int index) const
{
    return PersaCodeListItem(FProcs, index);
}

TPersaCodeClass* TPersaCodeSection::AddClass(TPersaCodeClass* aClass)
{
    // A new class joins the first type paragraph; one is created only if the section has none. A
    // null class is passed on and makes the paragraph create one.
    TPersaCodeTypes* types = FindTypes();
    if (!types)
        types = Create<TPersaCodeTypes>(this);
    return types->AddClass(aClass);
}

TPersaCodeProc* TPersaCodeSection::AddProc()
{
    // Creating the routine through the paragraph also registers it in FProcs, so nothing needs to
    // be added here.
    TPersaCodeProcs* procs = FindProcs();
    if (!procs)
        procs = Create<TPersaCodeProcs>(this);
    return procs->Add();
}

bool TPersaCodeSection::FindNearestProcs(TPersaCodeProc* proc, TPersaCodeObject*& prior,
                                         TPersaCodeObject*& next) const
{
    return FindNearest(FProcs, proc, prior, next);
}

// Searches the groups of routines in turn and returns the first match. A section can have several
// groups, for example with constants between them, while FindProcs gives just the first.
TPersaCodeProc* TPersaCodeSection::FindProc(const QString& name) const
{
    for (TPersaCodeObject* child : ObjectList())
        if (auto* procs = dynamic_cast<TPersaCodeProcs*>(child))
            if (TPersaCodeProc* proc = procs->Find(name))
                return proc;
    return nullptr;
}

TPersaCodeProcs* TPersaCodeSection::FindProcs() const
{
    return static_cast<TPersaCodeProcs*>(FindFirst(TPersaCodeProcs::ClassInfo()));
}

TPersaCodeTypes* TPersaCodeSection::FindTypes() const
{
    return static_cast<TPersaCodeTypes*>(FindFirst(TPersaCodeTypes::ClassInfo()));
}

TPersaCodeUsesClause* TPersaCodeSection::FindUsesClause() const
{
    return static_cast<TPersaCodeUsesClause*>(FindFirst(TPersaCodeUsesClause::ClassInfo()));
}

// Ignores null and a routine that is already listed. The list does not own its entries; they
// belong to their paragraphs.
void TPersaCodeSection::InsertProc(TPersaCodeProc* proc)
{
    if (proc && !FProcs.contains(proc))
        FProcs.append(proc);
}

void TPersaCodeSection::RemoveProc(TPersaCodeProc* proc)
{
    FProcs.removeAll(proc);
}

void TPersaCodeSection::Reset()
{
    // Destroying the paragraphs also empties FProcs, through the destructors of the routines.
    DestroyObjects();
    TPersaCodeObject::Reset();
}

// Asks a class, not an object, which section may follow it. The method is looked up by name in the
// class info, and a class without one has no successor.
const TClassInfo* TPersaCodeSection::NextSectionClass(const TClassInfo& sectionClass)
{
    const TMethodInfo* method = sectionClass.FindClassMethod(QStringLiteral("NextSectionClass"));
    return method ? method->InvokeClass<const TClassInfo*>(sectionClass) : nullptr;
}

const TPersaCodeObjectClasses& TPersaCodeSection::ParagraphClasses()
{
    static const TPersaCodeObjectClasses classes = {
        &TPersaCodeUsesClause::ClassInfo(), &TPersaCodeTypes::ClassInfo(), &TPersaCodeConsts::ClassInfo(),
        &TPersaCodeResStrings::ClassInfo(), &TPersaCodeVars::ClassInfo(),  &TPersaCodeProcs::ClassInfo()};
    return classes;
}

// True in front of the next section in order, or in front of "end". From an interface section
// "implementation" ends the reading, but "initialization" does not and is reported by InternalRead
// as misplaced.
bool TPersaCodeSection::AtEnd(TPersaCodeReader& reader)
{
    if (const TClassInfo* next = NextSectionClass(ClassType())) {
        if (AtInstance(*next, reader))
            return true;
        // A unit may have a finalization section without an initialization.
        if (next == &TPersaCodeInitializationSection::ClassInfo()
            && AtInstance(TPersaCodeFinalizationSection::ClassInfo(), reader))
            return true;
    }
    const TPersaTextPos saved = reader.Position();
    const bool atEnd = PersaCodeIsKeyword(reader.ReadToken(), "end");
    reader.SetPosition(saved);
    return atEnd;
}

void TPersaCodeSection::InternalRead(TPersaCodeReader& reader)
{
    // Nothing left to read is accepted here, although a missing keyword in remaining text would be
    // an error.
    if (reader.Finished())
        return;
    const QString keyword = Identifier(ClassType());
    // A section class without a keyword begins directly with its paragraphs.
    if (!keyword.isEmpty())
        reader.ReadTokenMatching(keyword);
    // Each pass reads as many paragraphs as are recognised. If the section goes on behind them,
    // one token is consumed, so the loop moves past text that fits no paragraph instead of
    // standing still.
    while (!reader.Finished()) {
        ReadObjects(reader, ParagraphClasses());
        reader.SkipSpace();
        if (AtEnd(reader))
            break;
        const TPersaTextPos at = reader.Position();
        const QString token = reader.ReadToken();
        if (SectionOrder(token) >= 0) {
            // Moves back to the keyword, so the error and its line number refer to it.
            reader.SetPosition(at);
            MisplacedSectionError(reader, token);
        }
    }
}

// Gives the place of a keyword in the fixed order of sections, from 0 for "interface" to 3 for
// "finalization", or -1 for other words.
int TPersaCodeSection::SectionOrder(const QString& token)
{
    static const char* const keywords[] = {"interface", "implementation", "initialization", "finalization"};
    for (int i = 0; i < 4; ++i)
        if (PersaCodeIsKeyword(token, keywords[i]))
            return i;
    return -1;
}

void TPersaCodeSection::MisplacedSectionError(TPersaCodeReader& reader, const QString& token)
{
    // The words are reserved: found between the paragraphs of a section,
    // they begin a section that cannot stand there, and reading on would
    // merge it into this one.
    TPersaCodeModule* module = Module();
    QString kind = module ? module->ModuleTypeName() : QStringLiteral("unit");
    // Makes "unit" start the message as "Unit". The type name must not be empty, as its first
    // character is accessed.
    kind[0] = kind[0].toUpper();
    const QString name = module ? module->Name() : QString();
    const QString keyword = token.toLower();
    // Is -1 when this section's own keyword is not one of the four, and the message then names the
    // module instead of the section.
    const int own = SectionOrder(Identifier(ClassType()));
    const int line = reader.Position().Line;
    if (own >= 0 && SectionOrder(token) <= own)
        reader.ErrorMessage(QStringLiteral("%1 %2: a second %3 section begins in line %4").arg(kind, name, keyword).arg(line));
    // Of the four keywords only "finalization" begins with a consonant.
    const QString article = keyword == QLatin1String("finalization") ? QStringLiteral("a") : QStringLiteral("an");
    const QString inside = own >= 0 ? QStringLiteral("its %1 section").arg(Identifier(ClassType()))
                                    : QStringLiteral("the %1").arg(module ? module->ModuleTypeName() : QString());
    reader.ErrorMessage(
        QStringLiteral("%1 %2: %3 %4 section cannot begin in line %5, inside %6").arg(kind, name, article, keyword).arg(line).arg(inside));
}

void TPersaCodeSection::InternalWrite(TPersaCodeWriter& writer)
{
    // The keyword comes from the same class method that InternalRead matches against, so written
    // text can be read back.
    writer.WriteLn(Identifier(ClassType()));
    writer.WriteLn();
    WriteObjects(writer);
}

const TClassInfo& TPersaCodeInterfaceSection::ClassInfo()
{
    using C = TPersaCodeInterfaceSection;
    // Supplies both class methods that reading needs: the keyword that opens the section and the
    // class that ends it.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeInterfaceSection")
                                     .Parent<TPersaCodeSection>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("NextSectionClass", &C::ClassNextSectionClass));
    return info;
}

const TClassInfo* TPersaCodeInterfaceSection::ClassNextSectionClass(const TClassInfo&)
{
    // First link of the chain that AtEnd follows: interface, implementation, initialization,
    // finalization.
    return &TPersaCodeImplementationSection::ClassInfo();
}

const TClassInfo& TPersaCodeImplementationSection::ClassInfo()
{
    using C = TPersaCodeImplementationSection;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeImplementationSection")
                                     .Parent<TPersaCodeSection>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("NextSectionClass", &C::ClassNextSectionClass));
    return info;
}

const TClassInfo* TPersaCodeImplementationSection::ClassNextSectionClass(const TClassInfo&)
{
    // AtEnd compares against this class info to accept a finalization section directly after the
    // implementation.
    return &TPersaCodeInitializationSection::ClassInfo();
}

const TClassInfo& TPersaCodeInitializationSection::ClassInfo()
{
    using C = TPersaCodeInitializationSection;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeInitializationSection")
                                     .Parent<TPersaCodeSection>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("NextSectionClass", &C::ClassNextSectionClass));
    return info;
}

const TClassInfo* TPersaCodeInitializationSection::ClassNextSectionClass(const TClassInfo&)
{
    return &TPersaCodeFinalizationSection::ClassInfo();
}

const TClassInfo& TPersaCodeFinalizationSection::ClassInfo()
{
    using C = TPersaCodeFinalizationSection;
    // Registers no successor of its own, being the last link of the chain.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeFinalizationSection")
                                     .Parent<TPersaCodeSection>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

// Registers neither a keyword nor a successor at this point, unlike the four sections above.
TAVORIN_DEFINE_CLASS_INFO(TPersaCodeProgramSection, TPersaCodeSection)
