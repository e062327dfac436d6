/*
 * Reads and writes the type declarations of Pascal-style source text: records, aliases,
 * enumerations, sets, procedural types, types of no known form and bracketed attributes. A class
 * method probes the text to see whether a declaration is of its kind, and InternalRead then
 * consumes it. For the named types the base InternalRead takes "Name =" and the derived one takes
 * the right side up to the end of the statement, so the reader stands at the next declaration
 * afterwards. A linkable type enters itself into its module after creation and leaves it on
 * destruction.
 */
#include "PersaCodeInternal.h"

#include "Reflection.h"

// ---- TPersaCodeType --------------------------------------------------------------------

const TClassInfo& TPersaCodeType::ClassInfo()
{
    using C = TPersaCodeType;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeType")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

// Releases the links first and then leaves the module. FRegisteredModule is what AfterCreate
// recorded, so a type that was not entered (not linkable, or without module) has nothing to undo.
TPersaCodeType::~TPersaCodeType()
{
    ReleaseLinks();
    if (FRegisteredModule)
        FRegisteredModule->RemoveType(this);
}

// Registration waits for this step, after the base class has done its own part. The module is
// remembered in FRegisteredModule because the destructor must leave exactly the module that was
// entered.
void TPersaCodeType::AfterCreate()
{
    TPersaCodeObject::AfterCreate();
    if (!IsLinkable())
        return;
    if (TPersaCodeModule* module = Module()) {
        module->InsertType(this);
        FRegisteredModule = module;
    }
}

// Consumes the name and the "=" and leaves the decision about the right side to
// InternalAtIdentifier of objectClass. The position is not put back here, and name is already
// filled when the answer is false.
bool TPersaCodeType::ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name)
{
    name = reader.ReadToken();
    if (!PersaCodeIsToken(reader.ReadToken(), "="))
        return false;
    return InternalAtIdentifier(objectClass, reader);
}

// Takes the common head of a declaration. For "TColor = (clRed, clBlue);" the reader is left just
// behind the "=", where the derived InternalRead goes on, so derived classes must call this first.
void TPersaCodeType::InternalRead(TPersaCodeReader& reader)
{
    SetName(reader.ReadToken());
    if (!PersaCodeIsToken(reader.ReadToken(), "="))
        reader.ErrorExpected(QStringLiteral("="), true);
}

// Writes the head alone; a derived class appends its right side and the closing ";".
void TPersaCodeType::InternalWrite(TPersaCodeWriter& writer)
{
    writer.Write(Name() + QStringLiteral(" = "));
}

// ---- TPersaCodeRecord --------------------------------------------------------------------

const TClassInfo& TPersaCodeRecord::ClassInfo()
{
    using C = TPersaCodeRecord;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeRecord")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("InternalAtIdentifier", &C::ClassInternalAtIdentifier));
    return info;
}

// Accepts "record" and "packed record"; the token after an optional "packed" decides.
bool TPersaCodeRecord::ClassInternalAtIdentifier(const TClassInfo&, TPersaCodeReader& reader)
{
    QString token = reader.ReadToken();
    if (PersaCodeIsKeyword(token, "packed"))
        token = reader.ReadToken();
    return PersaCodeIsKeyword(token, "record");
}

// Walks over the whole body without keeping its fields. For "TA = record P: record X: Integer;
// end; end;" depth goes 1, 2, 1, 0 and the loop stops at the outer "end". A leading "packed" is
// passed over like any other token.
void TPersaCodeRecord::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    // Each "record" (this one and every nested one) closes with its own
    // "end"; a variant part has none.
    int depth = 0;
    while (!reader.Finished()) {
        const QString token = reader.ReadToken();
        if (token.isEmpty())
            break;
        if (PersaCodeIsKeyword(token, "record")) {
            ++depth;
        } else if (PersaCodeIsKeyword(token, "end")) {
            // Testing for zero or less also stops at an "end" that no "record" came before,
            // instead of running on through the rest of the text.
            if (--depth <= 0)
                break;
        }
    }
    // The ";" after "end" belongs to the declaration; blanks without one do not.
    const TPersaTextPos afterEnd = reader.Position();
    if (!reader.ReadEndOfStatement(false))
        reader.SetPosition(afterEnd);
}

// ---- TPersaCodeTypeDef -------------------------------------------------------------------

const TClassInfo& TPersaCodeTypeDef::ClassInfo()
{
    using C = TPersaCodeTypeDef;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeTypeDef")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

// Keeps the right side as ReadStatement returns it, without analysing it.
void TPersaCodeTypeDef::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    FTypeDef = reader.ReadStatement();
}

// ---- TPersaCodeEnum ----------------------------------------------------------------------

const TClassInfo& TPersaCodeEnum::ClassInfo()
{
    using C = TPersaCodeEnum;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeEnum")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

// The list is made with the object, so Count and Items work before anything has been read.
TPersaCodeEnum::TPersaCodeEnum() : FItems(std::make_unique<TStringList>())
{
}

TPersaCodeEnum::~TPersaCodeEnum() = default;

int TPersaCodeEnum::Count() const
{
    return FItems->Count();
}

QString TPersaCodeEnum::Items(int index) const
{
    return FItems->Strings(index);
}

// Collects the elements of the parenthesised list. "TE = (a, b = 2, c);" gives the three items
// "a", "b = 2" and "c". When no "(" follows the "=", the items stay empty and the statement is
// just consumed.
void TPersaCodeEnum::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    // Emptied before parsing, so reading again does not append to the old items and an unclosed
    // list leaves none behind.
    FItems->Clear();
    // Records that the ";" was already taken inside the list. Without it the ReadStatement at the
    // end would swallow the following declaration.
    bool statementEnded = false;
    if (PersaCodeNextCharIs(reader, u'(')) {
        reader.ReadChar();
        // Elements up to the closing parenthesis of the list; an element
        // with a value keeps it ("b = 2"), its tokens joined by blanks. A
        // list left open (a ";" or the end of the text comes first) is no
        // enumeration and keeps nothing.
        QStringList items;
        QStringList element;
        // Counts parentheses inside an element; the opening one of the list is already consumed,
        // so 0 means directly in the list.
        int depth = 0;
        bool closed = false;
        // Stores the element collected so far. An empty one is dropped, so "(a, )" gives one item
        // and no blank name.
        auto flush = [&] {
            if (!element.isEmpty())
                items << element.join(u' ');
            element.clear();
        };
        while (!reader.Finished()) {
            const QString token = reader.ReadToken();
            if (token.isEmpty())
                break;
            if (PersaCodeIsToken(token, ";")) {
                statementEnded = true;
                break;
            }
            // Commas and a closing parenthesis count as separators at depth 0 alone. In "b = F(1,
            // 2)" the inner ones stay with the element, which is stored as "b = F ( 1 , 2 )".
            if (depth == 0 && (PersaCodeIsToken(token, ",") || PersaCodeIsToken(token, ")"))) {
                flush();
                if (PersaCodeIsToken(token, ")")) {
                    closed = true;
                    break;
                }
                continue;
            }
            if (PersaCodeIsToken(token, "("))
                ++depth;
            else if (PersaCodeIsToken(token, ")"))
                --depth;
            element << token;
        }
        // Items are gathered in a local list and copied once the closing parenthesis has been
        // seen, which keeps half a list out of FItems.
        if (closed)
            FItems->AddStrings(items);
    }
    // Consumes what follows the list up to the end of the statement, or the whole right side when
    // there was no list.
    if (!statementEnded)
        reader.ReadStatement();
}

// An enumeration without items writes nothing at all, not even its name, because "Name = ();"
// would be no valid declaration. Otherwise the result looks like "TE = (a, b = 2);".
void TPersaCodeEnum::InternalWrite(TPersaCodeWriter& writer)
{
    if (FItems->Count() == 0)
        return;
    TPersaCodeType::InternalWrite(writer);
    writer.WriteFmt(QStringLiteral("(%s);"), {FItems->ToStringList().join(QStringLiteral(", "))});
}

// ---- TPersaCodeSet -----------------------------------------------------------------------

const TClassInfo& TPersaCodeSet::ClassInfo()
{
    using C = TPersaCodeSet;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeSet")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

// Keeps the name alone; the right side is consumed so that reading can continue behind it.
void TPersaCodeSet::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    reader.ReadStatement();
}

// ---- TPersaCodeProcType ------------------------------------------------------------------

const TClassInfo& TPersaCodeProcType::ClassInfo()
{
    using C = TPersaCodeProcType;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeProcType")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("InternalAtIdentifier", &C::ClassInternalAtIdentifier));
    return info;
}

bool TPersaCodeProcType::ClassInternalAtIdentifier(const TClassInfo&, TPersaCodeReader& reader)
{
    const QString token = reader.ReadToken();
    return PersaCodeIsKeyword(token, "procedure") || PersaCodeIsKeyword(token, "function");
}

// The parameter list is passed over before ReadStatement because it may hold semicolons of its
// own: in "procedure(A: Integer; B: string) of object;" the first one does not end the
// declaration. Nothing but the name is kept.
void TPersaCodeProcType::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    // Takes the keyword "procedure" or "function".
    reader.ReadToken();
    reader.SkipSpace();
    if (PersaCodeNextCharIs(reader, u'(')) {
        reader.ReadChar();
        reader.ReadNext(QStringLiteral(")"));
    }
    reader.ReadStatement();
}

// ---- TPersaCodeUnknownType ---------------------------------------------------------------

const TClassInfo& TPersaCodeUnknownType::ClassInfo()
{
    using C = TPersaCodeUnknownType;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeUnknownType")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("InternalAtIdentifier", &C::ClassInternalAtIdentifier));
    return info;
}

// Takes any right side unexamined, so a declaration of no known form does not stop the reading of
// those after it.
void TPersaCodeUnknownType::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    reader.ReadStatement();
}

// ---- TPersaCodeClassRttiAttribute --------------------------------------------------------

const TClassInfo& TPersaCodeClassRttiAttribute::ClassInfo()
{
    using C = TPersaCodeClassRttiAttribute;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeClassRttiAttribute")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

// Replaces the base probe, since a bracketed attribute does not begin with "Name =".
bool TPersaCodeClassRttiAttribute::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader,
                                                           QString& name)
{
    return PersaCodeAtBracketedAttribute(reader, name);
}

// Blanks are consumed whatever the answer is, the character itself is not. The end of the text is
// tested first, so there is a character to look at when NextChar is called.
bool PersaCodeNextCharIs(TPersaCodeReader& reader, QChar ch)
{
    reader.SkipSpace();
    return !reader.Eof() && reader.NextChar() == ch;
}

// Reads from an opening "[" to its matching "]". For "[A[1]]" depth goes 1, 2, 1, 0 and the last
// bracket ends the loop. If the first character is neither a bracket nor a quote, depth is still 0
// and the loop ends after that one character.
void PersaCodeSkipBrackets(TPersaCodeReader& reader)
{
    int depth = 0;
    while (!reader.Finished()) {
        const QChar ch = reader.ReadChar();
        if (ch == u'\'') {
            // A string argument is read whole: a bracket inside it counts not.
            reader.BackChar();
            // BackChar has returned the opening quote, because ReadString needs to start at it.
            reader.ReadString();
            continue;
        }
        if (ch == u'[')
            ++depth;
        else if (ch == u']')
            --depth;
        if (depth <= 0)
            break;
    }
}

// Does not call the base InternalRead, which would demand a "=". The probe serves to fetch the
// name; the text is then consumed by bracket matching.
void TPersaCodeClassRttiAttribute::InternalRead(TPersaCodeReader& reader)
{
    reader.SkipSpace();
    const TPersaTextPos start = reader.Position();
    QString name;
    if (ClassInternalAtInstance(ClassInfo(), reader, name))
        SetName(name);
    // The probe has moved the reader, so it goes back to the "[" from which PersaCodeSkipBrackets
    // must start counting.
    reader.SetPosition(start);
    PersaCodeSkipBrackets(reader);
}
