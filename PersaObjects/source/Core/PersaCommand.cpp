/*
 * Parses PQL query text into a tree of nodes and writes the tree back, either as PQL or, through a
 * translator, as a statement in another language. Reading goes from SetText over TPersaPQLReader
 * to the ReadObject of each node, which picks its children by probing the text with their
 * InternalAtInstance; writing mirrors this through WriteObject. A node owns its children through
 * FObjectList, and its typed pointers merely refer to them. A translator builds a command for one
 * text, translates it and drops it again. TPersaQueryCommand adds the lookup of attribute paths in
 * the class metadata.
 */
#include "PersaCommand.h"

#include "Format.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "Reflection.h"
#include "Streams.h"
#include "Strings.h"

#include <array>
#include <memory>

namespace {

using enum TPersaPQLOperatorType;

// Indexed by the numeric value of TPersaPQLOperatorType, so the entries must keep the order of the
// enumeration.
constexpr std::array<const char*, 22> OperatorReadTexts = {
    "=", ">", "<", "<>", "><", "=>", ">=", "<=", "=<", "LIKE", "IS", "IN", "NOT_IN",
    "+", "-", "OR", "XOR", "*", "DIV", "/", "MOD", "AND"};
// Same order as the read table; the one difference is "NOT IN", which is two tokens when read back
// and is recognised by AtNotIn.
constexpr std::array<const char*, 22> OperatorWriteTexts = {
    "=", ">", "<", "<>", "><", "=>", ">=", "<=", "=<", "LIKE", "IS", "IN", "NOT IN",
    "+", "-", "OR", "XOR", "*", "DIV", "/", "MOD", "AND"};
// Guards the number of entries when the enumeration grows, but cannot notice a changed order.
static_assert(OperatorReadTexts.size() == EnumCount<TPersaPQLOperatorType>());

// Words read as constants although most would also pass as identifiers; that is why constants are
// probed before paths. "*" is here so that "SELECT *" has an operand.
const QStringList& ConstantKeywords()
{
    static const QStringList keywords = {"SELF", "*", "NIL", "NULL", "TRUE", "FALSE"};
    return keywords;
}

// Functions that take a subquery in their parentheses instead of a parameter list.
const QStringList& SubqueryFunctionNames()
{
    static const QStringList names = {"EXISTS"};
    return names;
}

// Two-character comparison operators stay together inside a bracketed constant.
const QString BracketOperatorChars = QStringLiteral("><>>=<=!==");

// Nesting deeper than this is refused, so that hostile text cannot exhaust
// the stack of the recursive reader (and of the writer and destructor after it).
constexpr int MaxReadDepth = 1000;

// The underscore counts as a letter, so an identifier may begin with it.
bool IsAsciiLetter(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_';
}

bool IsValidIdentifier(const QString& token)
{
    if (token.isEmpty() || !IsAsciiLetter(token.front()))
        return false;
    for (QChar ch : token)
        if (!IsAsciiLetter(ch) && !(ch >= u'0' && ch <= u'9'))
            return false;
    return true;
}

// Judges by the first character. ".5" is a number, while a lone "." is not, since it separates the
// names of a path.
bool IsNumberToken(const QString& token)
{
    if (token.isEmpty())
        return false;
    const QChar first = token.front();
    return (first >= u'0' && first <= u'9') || (first == u'.' && token.size() > 1);
}

bool ContainsText(const QStringList& list, const QString& token)
{
    for (const QString& item : list)
        if (SameText(item, token))
            return true;
    return false;
}

// The next one or two tokens, nothing consumed.
QString PeekToken(TPersaPQLReader& reader)
{
    const TPersaTextPos saved = reader.Position();
    const QString token = reader.ReadToken();
    reader.SetPosition(saved);
    return token;
}

std::pair<QString, QString> PeekTwoTokens(TPersaPQLReader& reader)
{
    const TPersaTextPos saved = reader.Position();
    const QString first = reader.ReadToken();
    const QString second = reader.ReadToken();
    reader.SetPosition(saved);
    return {first, second};
}

// Searches among the given types alone, ignoring case, and leaves type unchanged when nothing
// matches. The restriction lets "+" and "-" serve both as adding operators and as signs.
bool FindOperator(const QString& text, const TPersaPQLOperatorTypes& types, TPersaPQLOperatorType& type)
{
    for (std::size_t i = 0; i < OperatorReadTexts.size(); ++i) {
        const auto candidate = TPersaPQLOperatorType(i);
        if (types.Contains(candidate) && SameText(text, QString::fromLatin1(OperatorReadTexts[i]))) {
            type = candidate;
            return true;
        }
    }
    return false;
}

// "NOT" then "IN": the form in which the writer puts otNotIn.
bool AtNotIn(TPersaPQLReader& reader)
{
    const auto [first, second] = PeekTwoTokens(reader);
    return SameText(first, QStringLiteral("NOT")) && SameText(second, QStringLiteral("IN"));
}

// Where the next token begins (after blanks), for messages about something missing.
TPersaTextPos NextTokenPos(TPersaPQLReader& reader)
{
    const TPersaTextPos saved = reader.Position();
    reader.SkipSpace();
    const TPersaTextPos pos = reader.Position();
    reader.SetPosition(saved);
    return pos;
}

// For a token that is there but wrong; pos is where it stands.
[[noreturn]] void RaiseInvalidToken(const QString& token, const TPersaTextPos& pos)
{
    throw EPersaError(TPersaPQLReader::MessageAt(Format(QStringLiteral("Token non valido '%s'"), {token}), pos));
}

// For something missing: the position reported is where the next token begins, that is, where the
// missing part was expected.
[[noreturn]] void RaisePQLError(TPersaPQLReader& reader, const QString& message)
{
    throw EPersaPQLError(TPersaPQLReader::MessageAt(message, NextTokenPos(reader)));
}

} // namespace

// The checked access raises std::out_of_range for a value outside the enumeration.
QString PersaPQLOperatorReadText(TPersaPQLOperatorType type)
{
    return QString::fromLatin1(OperatorReadTexts.at(std::size_t(type)));
}

QString PersaPQLOperatorWriteText(TPersaPQLOperatorType type)
{
    return QString::fromLatin1(OperatorWriteTexts.at(std::size_t(type)));
}

// ---- Class information ---------------------------------------------------------------------

#define TAVORIN_PQL_CLASS(T, P)                                                                      \
    const TClassInfo& T::ClassInfo()                                                                 \
    {                                                                                                \
        static const TClassInfo info(TClassInfoBuilder<T>(#T).Parent<P>().Factory<TPersaPQLObject*>()); \
        return info;                                                                                 \
    }

// The macro serves the classes that publish no properties; the others build their information by
// hand.
TAVORIN_PQL_CLASS(TPersaPQLObject, TPersistent)
const TClassInfo& TPersaPQLOperator::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLOperator>("TPersaPQLOperator")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("OperatorType", &TPersaPQLOperator::OperatorType));
    return info;
}
TAVORIN_PQL_CLASS(TPersaPQLRelOp, TPersaPQLOperator)
TAVORIN_PQL_CLASS(TPersaPQLAddOp, TPersaPQLOperator)
TAVORIN_PQL_CLASS(TPersaPQLMulOp, TPersaPQLOperator)
TAVORIN_PQL_CLASS(TPersaPQLSignOp, TPersaPQLOperator)
const TClassInfo& TPersaPQLParameters::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLParameters>("TPersaPQLParameters")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Expression", &TPersaPQLParameters::Expression)
                                     .Property("NextParameters", &TPersaPQLParameters::NextParameters));
    return info;
}
TAVORIN_PQL_CLASS(TPersaPQLFactor, TPersaPQLObject)
const TClassInfo& TPersaPQLClauseFactor::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLClauseFactor>("TPersaPQLClauseFactor")
                                     .Parent<TPersaPQLFactor>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Clause", &TPersaPQLClauseFactor::Clause));
    return info;
}
const TClassInfo& TPersaPQLNotFactor::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLNotFactor>("TPersaPQLNotFactor")
                                     .Parent<TPersaPQLFactor>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Factor", &TPersaPQLNotFactor::Factor));
    return info;
}
TAVORIN_PQL_CLASS(TPersaPQLOperand, TPersaPQLFactor)
TAVORIN_PQL_CLASS(TPersaPQLPath, TPersaPQLOperand)
const TClassInfo& TPersaPQLConstant::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLConstant>("TPersaPQLConstant")
                                     .Parent<TPersaPQLOperand>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Value", &TPersaPQLConstant::Value)
                                     .Property("IsSelf", &TPersaPQLConstant::IsSelf));
    return info;
}
const TClassInfo& TPersaPQLBaseFunction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLBaseFunction>("TPersaPQLBaseFunction")
                                     .Parent<TPersaPQLOperand>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("FunctionName", &TPersaPQLBaseFunction::FunctionName));
    return info;
}
const TClassInfo& TPersaPQLFunction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLFunction>("TPersaPQLFunction")
                                     .Parent<TPersaPQLBaseFunction>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Parameters", &TPersaPQLFunction::Parameters));
    return info;
}
const TClassInfo& TPersaPQLSubqueryFunction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLSubqueryFunction>("TPersaPQLSubqueryFunction")
                                     .Parent<TPersaPQLBaseFunction>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Subquery", &TPersaPQLSubqueryFunction::Subquery));
    return info;
}
const TClassInfo& TPersaPQLParam::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLParam>("TPersaPQLParam")
                                     .Parent<TPersaPQLOperand>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("ParamName", &TPersaPQLParam::ParamName));
    return info;
}
TAVORIN_PQL_CLASS(TPersaPQLCondition, TPersaPQLObject)
const TClassInfo& TPersaPQLTerm::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLTerm>("TPersaPQLTerm")
                                     .Parent<TPersaPQLCondition>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Factor", &TPersaPQLTerm::Factor)
                                     .Property("MulOp", &TPersaPQLTerm::MulOp)
                                     .Property("NextTerm", &TPersaPQLTerm::NextTerm));
    return info;
}
const TClassInfo& TPersaPQLExpression::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLExpression>("TPersaPQLExpression")
                                     .Parent<TPersaPQLCondition>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("AddOp", &TPersaPQLExpression::AddOp)
                                     .Property("NextExpression", &TPersaPQLExpression::NextExpression)
                                     .Property("SignOp", &TPersaPQLExpression::SignOp)
                                     .Property("Term", &TPersaPQLExpression::Term));
    return info;
}
const TClassInfo& TPersaPQLClause::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLClause>("TPersaPQLClause")
                                     .Parent<TPersaPQLCondition>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Expression", &TPersaPQLClause::Expression)
                                     .Property("NextClause", &TPersaPQLClause::NextClause)
                                     .Property("RelOp", &TPersaPQLClause::RelOp));
    return info;
}
const TClassInfo& TPersaPQLOrderSpec::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLOrderSpec>("TPersaPQLOrderSpec")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Expression", &TPersaPQLOrderSpec::Expression)
                                     .Property("OrderDirection", &TPersaPQLOrderSpec::OrderDirection));
    return info;
}
const TClassInfo& TPersaPQLOrder::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLOrder>("TPersaPQLOrder")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("NextOrder", &TPersaPQLOrder::NextOrder)
                                     .Property("OrderSpec", &TPersaPQLOrder::OrderSpec));
    return info;
}
const TClassInfo& TPersaPQLSpecifier::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLSpecifier>("TPersaPQLSpecifier")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Operand", &TPersaPQLSpecifier::Operand)
                                     .Property("IsPath", &TPersaPQLSpecifier::IsPath));
    return info;
}
const TClassInfo& TPersaPQLClassRef::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLClassRef>("TPersaPQLClassRef")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("Any", &TPersaPQLClassRef::Any)
                                     .Property("ObjectClassName", &TPersaPQLClassRef::ObjectClassName));
    return info;
}
const TClassInfo& TPersaPQLCommand::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLCommand>("TPersaPQLCommand")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("ClassRef", &TPersaPQLCommand::ClassRef)
                                     .Property("Clause", &TPersaPQLCommand::Clause)
                                     .Property("Distinct", &TPersaPQLCommand::Distinct)
                                     .Property("Order", &TPersaPQLCommand::Order)
                                     .Property("Specifier", &TPersaPQLCommand::Specifier)
                                     .Property("Any", &TPersaPQLCommand::Any)
                                     .Property("ObjectClassName", &TPersaPQLCommand::ObjectClassName));
    return info;
}
const TClassInfo& TPersaPQLSubquery::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPQLSubquery>("TPersaPQLSubquery")
                                     .Parent<TPersaPQLObject>()
                                     .Factory<TPersaPQLObject*>()
                                     .Property("ClassRef", &TPersaPQLSubquery::ClassRef)
                                     .Property("Clause", &TPersaPQLSubquery::Clause)
                                     .Property("Distinct", &TPersaPQLSubquery::Distinct)
                                     .Property("Specifier", &TPersaPQLSubquery::Specifier)
                                     .Property("UsingAttribute", &TPersaPQLSubquery::UsingAttribute)
                                     .Property("Any", &TPersaPQLSubquery::Any));
    return info;
}
TAVORIN_PQL_CLASS(TPersaQueryCommand, TPersaPQLCommand)

#undef TAVORIN_PQL_CLASS

// ---- TPersaPQLObject -------------------------------------------------------------------------

TPersaPQLObject::TPersaPQLObject(TPersaPQLObject* owner) : FOwner(owner)
{
    // Joining the owner's list hands the new node over: the owner deletes it in its destructor or
    // in Clear.
    if (owner)
        owner->FObjectList.append(this);
}

// Each child's destructor removes it from FObjectList, and that is what makes the loop advance and
// end.
TPersaPQLObject::~TPersaPQLObject()
{
    while (!FObjectList.isEmpty())
        delete FObjectList.last();
    // A node deleted on its own must leave the owner's list, or the owner would delete it a second
    // time.
    if (FOwner)
        FOwner->FObjectList.removeOne(this);
}

TPersaPQLObject* TPersaPQLObject::Root()
{
    TPersaPQLObject* node = this;
    while (node->FOwner)
        node = node->FOwner;
    return node;
}

// Writes through a plain TPersaPQLWriter, so the result is PQL and not a translated statement.
// UTF-16 holds the characters of a QString as they are.
QString TPersaPQLObject::Text() const
{
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    {
        // The inner block ends the writer before the stream is read, so nothing can still be
        // waiting in it.
        TPersaPQLWriter writer(&stream);
        Write(&writer);
    }
    return stream.DataString();
}

// Replaces the whole content of the node. A syntax error leaves by an exception when the old
// content is already gone.
void TPersaPQLObject::SetText(const QString& value)
{
    TPersaPQLReader reader(value);
    Read(&reader);
}

// Deletes the children first and then lets ClearObject reset the typed pointers, which would
// otherwise still refer to deleted nodes. Each class with such pointers must therefore null them
// in its ClearObject.
void TPersaPQLObject::Clear()
{
    while (!FObjectList.isEmpty())
        delete FObjectList.last();
    ClearObject();
}

// Blank text, or no reader, gives an empty node and no error. SkipSpace answers true at the end of
// the text. Going through reader->ReadObject brings in its depth limit and hooks.
void TPersaPQLObject::Read(TPersaPQLReader* reader)
{
    Clear();
    if (reader && !reader->SkipSpace())
        reader->ReadObject(this);
}

// Goes through the writer and not straight to WriteObject(*writer), so that the writer's hooks,
// and with them a translator, see the topmost node too.
void TPersaPQLObject::Write(TPersaPQLWriter* writer) const
{
    if (writer)
        writer->WriteObject(this);
}

void TPersaPQLObject::ReadObject(TPersaPQLReader&)
{
}

void TPersaPQLObject::WriteObject(TPersaPQLWriter&) const
{
}

// Matches nothing by default; a class must override this to be recognised in the text.
bool TPersaPQLObject::InternalAtInstance(TPersaPQLReader&)
{
    return false;
}

void TPersaPQLObject::ClearObject()
{
}

// The blank is tied to the child, so an absent optional part leaves no stray blank behind. The
// result says whether something was written.
bool TPersaPQLObject::WriteChildObject(const TPersaPQLObject* child, TPersaPQLWriter& writer, bool leadingBlank) const
{
    if (!child)
        return false;
    if (leadingBlank)
        writer.WriteSpace(1);
    writer.WriteObject(child);
    return true;
}

// The brackets are written even without a child, as the writer ignores a null object: a function
// without parameters becomes "Name()".
void TPersaPQLObject::WriteBracketed(const TPersaPQLObject* child, TPersaPQLWriter& writer) const
{
    writer.WriteString(QStringLiteral("("));
    writer.WriteObject(child);
    writer.WriteString(QStringLiteral(")"));
}

// Writes the rest of an operator chain, each part with a blank before it: behind "a" come " +" and
// " b". At the end of the chain both pointers are null and nothing is written.
void TPersaPQLObject::WriteChain(const TPersaPQLObject* op, const TPersaPQLObject* next,
                                 TPersaPQLWriter& writer) const
{
    WriteChildObject(op, writer, true);
    WriteChildObject(next, writer, true);
}

template <class TNext>
void TPersaPQLObject::ReadListRest(TNext*& next, TPersaPQLReader& reader)
{
    // Lists are linked through recursion: "a, b, c" becomes a node for a whose next node holds b,
    // whose next holds c. The comma is peeked at first, so any other token stays for the caller.
    if (PeekToken(reader) == u",") {
        reader.ReadToken();
        ReadChildObject<TNext>(next, reader);
    }
}

// Counterpart of ReadListRest; the next node writes its own successors in turn.
void TPersaPQLObject::WriteListRest(const TPersaPQLObject* next, TPersaPQLWriter& writer) const
{
    if (next) {
        writer.WriteString(QStringLiteral(", "));
        writer.WriteObject(next);
    }
}

// Call it straight after the ReadToken that gave the token: the message takes its place from
// TokenPos.
void TPersaPQLObject::CheckIdentifier(TPersaPQLReader& reader, const QString& token)
{
    if (!IsValidIdentifier(token))
        RaiseInvalidToken(token, reader.TokenPos());
}

void TPersaPQLObject::CheckToken(TPersaPQLReader& reader, const QString& token, const QString& expected, bool ignoreCase)
{
    CheckTokens(reader, token, QStringList{expected}, ignoreCase);
}

// Passes if the token equals one of the expected texts. Otherwise the message lists them all,
// joined by "|", with the position of the token read last.
void TPersaPQLObject::CheckTokens(TPersaPQLReader& reader, const QString& token, const QStringList& expected,
                                  bool ignoreCase)
{
    for (const QString& e : expected)
        if (ignoreCase ? SameText(token, e) : token == e)
            return;
    throw EPersaError(TPersaPQLReader::MessageAt(
        Format(QStringLiteral("Token '%s' inatteso. Previsto token '%s'"), {token, expected.join(u'|')}),
        reader.TokenPos()));
}

// ---- Operators ---------------------------------------------------------------------------------

void TPersaPQLOperator::ClearObject()
{
    FOperatorType = otEQ;
}

void TPersaPQLOperator::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteString(PersaPQLOperatorWriteText(FOperatorType));
}

// Tests a single token, which is enough to recognise "<=" by its "<"; joining the parts is left to
// ReadOperator. The token stays consumed.
bool TPersaPQLOperator::AtOperator(TPersaPQLReader& reader, const TPersaPQLOperatorTypes& types)
{
    TPersaPQLOperatorType type;
    return FindOperator(reader.ReadToken(), types, type);
}

// Symbol characters are tokens of their own, so "<=" arrives as "<" and "=":
// tokens are joined for as long as each one alone is an operator of the
// class, and the joined text must be one too. The relational class also
// takes "NOT" "IN" as otNotIn, the text the writer produces for it.
void TPersaPQLOperator::ReadOperator(TPersaPQLReader& reader, const TPersaPQLOperatorTypes& types)
{
    // Tested before the joining loop, because "NOT" alone is no operator in the table and would
    // end that loop at once with an empty text.
    if (types.Contains(otNotIn) && AtNotIn(reader)) {
        reader.ReadToken();
        reader.ReadToken();
        FOperatorType = otNotIn;
        return;
    }
    // Kept for the error message, as the loop below moves past the beginning of the operator.
    const TPersaTextPos start = NextTokenPos(reader);
    QString text;
    TPersaPQLOperatorType type;
    // For "a <= 5" the loop takes "<" and "=", stops at "5" and leaves the text "<=". Blanks
    // between the parts do not matter, so "< =" reads the same.
    for (;;) {
        const TPersaTextPos before = reader.Position();
        const QString token = reader.ReadToken();
        if (token.isEmpty() || !FindOperator(token, types, type)) {
            // The first token that is no operator belongs to the operand and is given back.
            reader.SetPosition(before);
            break;
        }
        text += token;
    }
    // The parts may be operators while the joined text is not: "<" twice gives "<<", which is
    // refused. An empty text fails here too.
    if (!FindOperator(text, types, type))
        RaiseInvalidToken(text, start);
    FOperatorType = type;
}

TPersaPQLOperatorTypes TPersaPQLRelOp::OperatorTypes()
{
    // The operator classes form the levels of precedence: relational ones link clauses and bind
    // loosest, adding ones link expressions, multiplying ones link terms and bind tightest.
    return {otEQ, otGT, otLT, otNE, otEN, otEG, otGE, otLE, otEL, otLike, otIs, otIn, otNotIn};
}

bool TPersaPQLRelOp::InternalAtInstance(TPersaPQLReader& reader)
{
    // AtNotIn comes first because it puts the reader back, while AtOperator consumes a token.
    return AtNotIn(reader) || AtOperator(reader, OperatorTypes());
}

void TPersaPQLRelOp::ReadObject(TPersaPQLReader& reader)
{
    ReadOperator(reader, OperatorTypes());
}

TPersaPQLOperatorTypes TPersaPQLAddOp::OperatorTypes()
{
    // OR and XOR rank with addition, as in Pascal, and so bind tighter than a comparison.
    return {otAdd, otSub, otOr, otXor};
}

bool TPersaPQLAddOp::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtOperator(reader, OperatorTypes());
}

void TPersaPQLAddOp::ReadObject(TPersaPQLReader& reader)
{
    ReadOperator(reader, OperatorTypes());
}

TPersaPQLOperatorTypes TPersaPQLMulOp::OperatorTypes()
{
    // AND ranks with multiplication. In "a = 1 AND b = 2" the part "1 AND b" therefore becomes one
    // expression; to compare first, the text needs "(a = 1) AND (b = 2)".
    return {otMul, otDiv, otFDiv, otMod, otAnd};
}

bool TPersaPQLMulOp::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtOperator(reader, OperatorTypes());
}

void TPersaPQLMulOp::ReadObject(TPersaPQLReader& reader)
{
    ReadOperator(reader, OperatorTypes());
}

TPersaPQLOperatorTypes TPersaPQLSignOp::OperatorTypes()
{
    // The same characters as two of the adding operators; the place decides, since a sign is
    // looked for at the beginning of an expression.
    return {otAdd, otSub};
}

bool TPersaPQLSignOp::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtOperator(reader, OperatorTypes());
}

void TPersaPQLSignOp::ReadObject(TPersaPQLReader& reader)
{
    ReadOperator(reader, OperatorTypes());
}

// ---- Parameters and factors ---------------------------------------------------------------------

void TPersaPQLParameters::ClearObject()
{
    FExpression = nullptr;
    FNextParameters = nullptr;
}

// A parameter list begins wherever an expression does.
bool TPersaPQLParameters::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtInstance<TPersaPQLExpression>(&reader);
}

// One node holds one parameter, and the rest of the list hangs on FNextParameters.
void TPersaPQLParameters::ReadObject(TPersaPQLReader& reader)
{
    ReadChildObject<TPersaPQLExpression>(FExpression, reader);
    ReadListRest(FNextParameters, reader);
}

void TPersaPQLParameters::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteObject(FExpression);
    WriteListRest(FNextParameters, writer);
}

void TPersaPQLClauseFactor::ClearObject()
{
    FClause = nullptr;
}

bool TPersaPQLClauseFactor::InternalAtInstance(TPersaPQLReader& reader)
{
    return reader.ReadToken() == u"(";
}

// Parentheses hold a whole clause, comparisons included, which is how a text overrides the
// precedence of the operators.
void TPersaPQLClauseFactor::ReadObject(TPersaPQLReader& reader)
{
    CheckToken(reader, reader.ReadToken(), QStringLiteral("("));
    ReadChildObject<TPersaPQLClause>(FClause, reader);
    CheckToken(reader, reader.ReadToken(), QStringLiteral(")"));
}

void TPersaPQLClauseFactor::WriteObject(TPersaPQLWriter& writer) const
{
    WriteBracketed(FClause, writer);
}

void TPersaPQLNotFactor::ClearObject()
{
    FFactor = nullptr;
}

bool TPersaPQLNotFactor::InternalAtInstance(TPersaPQLReader& reader)
{
    return SameText(reader.ReadToken(), QStringLiteral("NOT"));
}

// Takes the keyword "NOT" and then one factor. TPersaPQLNotFactor is itself among the candidates,
// so "NOT NOT a" nests. Constants are tried before paths because words such as TRUE would also
// pass as identifiers.
void TPersaPQLNotFactor::ReadObject(TPersaPQLReader& reader)
{
    reader.ReadToken();
    ReadChildObject<TPersaPQLNotFactor, TPersaPQLConstant, TPersaPQLPath, TPersaPQLClauseFactor>(FFactor, reader);
}

void TPersaPQLNotFactor::WriteObject(TPersaPQLWriter& writer) const
{
    // Written as a keyword, so a translator can replace it; the keyword brings the blank that
    // follows it.
    writer.WriteKeyword(QStringLiteral("NOT"));
    writer.WriteObject(FFactor);
}

// ---- Operands ------------------------------------------------------------------------------------

QString TPersaPQLPath::SubPath(int index) const
{
    // index counts from 0 and is included: for "a.b.c", SubPath(1) is "a.b". An index of -1 gives
    // an empty string.
    return FAttributeList.mid(0, index + 1).join(u'.');
}

void TPersaPQLPath::ClearObject()
{
    FAttributeList.clear();
}

bool TPersaPQLPath::InternalAtInstance(TPersaPQLReader& reader)
{
    return IsValidIdentifier(reader.ReadToken());
}

// Splits the path at its dots: "Customer.Address.City" gives three names. Behind each dot an
// identifier is required. Names are appended, so the list must be empty beforehand, which
// ClearObject ensures.
void TPersaPQLPath::ReadObject(TPersaPQLReader& reader)
{
    QString token = reader.ReadToken();
    CheckIdentifier(reader, token);
    FAttributeList.append(token);
    while (PeekToken(reader) == u".") {
        reader.ReadToken();
        token = reader.ReadToken();
        CheckIdentifier(reader, token);
        FAttributeList.append(token);
    }
}

void TPersaPQLPath::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteString(FAttributeList.join(u'.'));
}

bool TPersaPQLConstant::IsSelf() const
{
    // "SELF" and "*" mean the same here; the first is compared without regard to case.
    return SameText(FValue, QStringLiteral("SELF")) || FValue == u"*";
}

void TPersaPQLConstant::ClearObject()
{
    FValue.clear();
}

// A literal is recognised by its opening quote, which the token still carries, and a bracketed
// constant by its "[".
bool TPersaPQLConstant::InternalAtInstance(TPersaPQLReader& reader)
{
    const QString token = reader.ReadToken();
    return ContainsText(ConstantKeywords(), token) || IsNumberToken(token) || token.startsWith(u'"')
           || token.startsWith(u'\'') || token.startsWith(u'[');
}

// Most constants are one token and are kept as written, quotes included. A "[" starts a constant
// of several tokens, rebuilt with single blanks between them: "[1,2]" is stored as "[ 1 , 2 ]".
void TPersaPQLConstant::ReadObject(TPersaPQLReader& reader)
{
    FValue = reader.ReadToken();
    if (FValue != u"[")
        return;
    QString previous = FValue;
    for (;;) {
        // An unclosed bracket ends in an error here; without the test the loop would go on at the
        // end of the text.
        if (reader.SkipSpace())
            RaiseInvalidToken(QString(), reader.Position());
        const QString token = reader.ReadToken();
        // Two neighbouring tokens that form a pair found in BracketOperatorChars are joined
        // without a blank, so "<" and "=" stay "<=" in the stored value.
        if (BracketOperatorChars.contains(previous + token))
            FValue += token;
        else
            FValue += u' ' + token;
        previous = token;
        // The first "]" closes the constant and is part of the value.
        if (token == u"]")
            break;
    }
}

void TPersaPQLConstant::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteString(FValue);
}

void TPersaPQLBaseFunction::ClearObject()
{
    FFunctionName.clear();
}

void TPersaPQLFunction::ClearObject()
{
    TPersaPQLBaseFunction::ClearObject();
    FParameters = nullptr;
}

// A name counts as a function when "(" is the token right behind it; without one it is left to be
// a path. Nothing is consumed.
bool TPersaPQLFunction::InternalAtInstance(TPersaPQLReader& reader)
{
    const auto [first, second] = PeekTwoTokens(reader);
    return IsValidIdentifier(first) && second == u"(";
}

// The parameters are optional: for "Name()" FParameters stays null, and the closing parenthesis is
// checked next.
void TPersaPQLFunction::ReadObject(TPersaPQLReader& reader)
{
    FFunctionName = reader.ReadToken();
    CheckIdentifier(reader, FFunctionName);
    CheckToken(reader, reader.ReadToken(), QStringLiteral("("));
    ReadChildObject<TPersaPQLParameters>(FParameters, reader);
    CheckToken(reader, reader.ReadToken(), QStringLiteral(")"));
}

void TPersaPQLFunction::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteString(FFunctionName);
    WriteBracketed(FParameters, writer);
}

void TPersaPQLSubqueryFunction::ClearObject()
{
    TPersaPQLBaseFunction::ClearObject();
    FSubquery = nullptr;
}

// Also true for text that TPersaPQLFunction would accept, so it must be probed before that class.
bool TPersaPQLSubqueryFunction::InternalAtInstance(TPersaPQLReader& reader)
{
    const auto [first, second] = PeekTwoTokens(reader);
    return ContainsText(SubqueryFunctionNames(), first) && second == u"(";
}

// Unlike the parameters of an ordinary function the subquery is required, and its absence is
// reported where it should begin. The closing parenthesis is consumed here, since the subquery
// leaves it standing.
void TPersaPQLSubqueryFunction::ReadObject(TPersaPQLReader& reader)
{
    FFunctionName = reader.ReadToken();
    CheckTokens(reader, FFunctionName, SubqueryFunctionNames());
    CheckToken(reader, reader.ReadToken(), QStringLiteral("("));
    if (!ReadChildObject<TPersaPQLSubquery>(FSubquery, reader))
        RaisePQLError(reader, QStringLiteral("Subquery mancante"));
    CheckToken(reader, reader.ReadToken(), QStringLiteral(")"));
}

void TPersaPQLSubqueryFunction::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteString(FFunctionName);
    WriteBracketed(FSubquery, writer);
}

void TPersaPQLParam::ClearObject()
{
    FParamName.clear();
}

// Looks at the next character and consumes nothing.
bool TPersaPQLParam::InternalAtInstance(TPersaPQLReader& reader)
{
    return reader.NextChar() == u':';
}

// The first token is the ":" and the second the name, so ":Id" stores "Id"; WriteObject puts the
// colon back.
void TPersaPQLParam::ReadObject(TPersaPQLReader& reader)
{
    reader.ReadToken();
    FParamName = reader.ReadToken();
}

void TPersaPQLParam::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteString(QStringLiteral(":"));
    writer.WriteString(FParamName);
}

// ---- Conditions -----------------------------------------------------------------------------------

void TPersaPQLTerm::ClearObject()
{
    FFactor = nullptr;
    FMulOp = nullptr;
    FNextTerm = nullptr;
}

// Tries the same classes in the same order as ReadObject. Keep the two lists alike, or a term
// could be announced that the reading then fails to find.
bool TPersaPQLTerm::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtInstance<TPersaPQLNotFactor>(&reader) || AtInstance<TPersaPQLSubqueryFunction>(&reader)
           || AtInstance<TPersaPQLFunction>(&reader) || AtInstance<TPersaPQLConstant>(&reader)
           || AtInstance<TPersaPQLPath>(&reader) || AtInstance<TPersaPQLParam>(&reader)
           || AtInstance<TPersaPQLClauseFactor>(&reader);
}

void TPersaPQLTerm::ReadObject(TPersaPQLReader& reader)
{
    // The order decides, as several classes accept the same text. NOT, EXISTS, a function name and
    // TRUE are all valid identifiers, so the path must come after their classes, and EXISTS must
    // come before the general function.
    ReadChildObject<TPersaPQLNotFactor, TPersaPQLSubqueryFunction, TPersaPQLFunction, TPersaPQLConstant,
                    TPersaPQLPath, TPersaPQLParam, TPersaPQLClauseFactor>(FFactor, reader);
    // Terms link to the right: "a * b * c" is a, "*" and a next term that holds b, "*" and c.
    // Whoever evaluates the tree must go along the chain and not take it for left-nested.
    ReadChain(FMulOp, FNextTerm, reader);
}

void TPersaPQLTerm::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteObject(FFactor);
    WriteChain(FMulOp, FNextTerm, writer);
}

void TPersaPQLExpression::ClearObject()
{
    FAddOp = nullptr;
    FNextExpression = nullptr;
    FSignOp = nullptr;
    FTerm = nullptr;
}

bool TPersaPQLExpression::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtInstance<TPersaPQLSignOp>(&reader) || AtInstance<TPersaPQLTerm>(&reader)
           || PeekToken(reader) == u"(";
}

// For "-a + b" the sign is "-", the term is a, the adding operator is "+" and the next expression
// holds b. The sign is optional and stays null when absent.
void TPersaPQLExpression::ReadObject(TPersaPQLReader& reader)
{
    ReadChildObject<TPersaPQLSignOp>(FSignOp, reader);
    ReadChildObject<TPersaPQLTerm>(FTerm, reader);
    ReadChain(FAddOp, FNextExpression, reader);
}

// The sign goes directly before the term, without a blank; a null sign is ignored by the writer.
void TPersaPQLExpression::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteObject(FSignOp);
    writer.WriteObject(FTerm);
    WriteChain(FAddOp, FNextExpression, writer);
}

void TPersaPQLClause::ClearObject()
{
    FExpression = nullptr;
    FNextClause = nullptr;
    FRelOp = nullptr;
}

bool TPersaPQLClause::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtInstance<TPersaPQLExpression>(&reader);
}

// A comparison is a chain of clauses: "a = b" holds the expression a, the operator "=" and a next
// clause with b. A lone expression is a clause with neither operator nor successor.
void TPersaPQLClause::ReadObject(TPersaPQLReader& reader)
{
    ReadChildObject<TPersaPQLExpression>(FExpression, reader);
    ReadChain(FRelOp, FNextClause, reader);
}

void TPersaPQLClause::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteObject(FExpression);
    WriteChain(FRelOp, FNextClause, writer);
}

// ---- Order --------------------------------------------------------------------------------------

void TPersaPQLOrderSpec::ClearObject()
{
    FExpression = nullptr;
    // Must be reset here because ReadObject leaves the direction alone when the text names none.
    FOrderDirection = TPersaPQLOrderDirection::odAsc;
}

bool TPersaPQLOrderSpec::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtInstance<TPersaPQLExpression>(&reader);
}

// A comma or the end of the text after the expression means that no direction is given. Any other
// word must be ASC or DESC, so "Name DESC, Age" gives one descending and one ascending entry.
void TPersaPQLOrderSpec::ReadObject(TPersaPQLReader& reader)
{
    ReadChildObject<TPersaPQLExpression>(FExpression, reader);
    const QString next = PeekToken(reader);
    if (next.isEmpty() || next == u",")
        return;
    const QString token = reader.ReadToken();
    if (SameText(token, QStringLiteral("ASC")))
        FOrderDirection = TPersaPQLOrderDirection::odAsc;
    else if (SameText(token, QStringLiteral("DESC")))
        FOrderDirection = TPersaPQLOrderDirection::odDesc;
    else
        RaiseInvalidToken(token, reader.TokenPos());
}

// Ascending is the default and is left out, so "Name ASC" is written back as "Name".
void TPersaPQLOrderSpec::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteObject(FExpression);
    if (FOrderDirection == TPersaPQLOrderDirection::odDesc)
        writer.WriteString(QStringLiteral(" DESC"));
}

void TPersaPQLOrder::ClearObject()
{
    FNextOrder = nullptr;
    FOrderSpec = nullptr;
}

bool TPersaPQLOrder::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtInstance<TPersaPQLOrderSpec>(&reader);
}

// One node for each sort key, in the order of the text; the first key is the topmost node.
void TPersaPQLOrder::ReadObject(TPersaPQLReader& reader)
{
    ReadChildObject<TPersaPQLOrderSpec>(FOrderSpec, reader);
    ReadListRest(FNextOrder, reader);
}

void TPersaPQLOrder::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteObject(FOrderSpec);
    WriteListRest(FNextOrder, writer);
}

// ---- Statements ---------------------------------------------------------------------------------

bool TPersaPQLSpecifier::IsPath() const
{
    // The null test makes this usable on an empty specifier. Callers such as GetResultClassName
    // rely on a true result meaning that there is an operand.
    return FOperand && FOperand->InheritsFrom(TPersaPQLPath::ClassInfo());
}

void TPersaPQLSpecifier::ClearObject()
{
    FOperand = nullptr;
}

bool TPersaPQLSpecifier::InternalAtInstance(TPersaPQLReader& reader)
{
    return AtInstance<TPersaPQLConstant>(&reader) || AtInstance<TPersaPQLPath>(&reader);
}

// The constant is tried first, so that SELF is not taken for an attribute of that name.
void TPersaPQLSpecifier::ReadObject(TPersaPQLReader& reader)
{
    ReadChildObject<TPersaPQLConstant, TPersaPQLPath>(FOperand, reader);
}

void TPersaPQLSpecifier::WriteObject(TPersaPQLWriter& writer) const
{
    writer.WriteObject(FOperand);
}

void TPersaPQLClassRef::ClearObject()
{
    FAny = false;
    FObjectClassName.clear();
}

bool TPersaPQLClassRef::InternalAtInstance(TPersaPQLReader& reader)
{
    return IsValidIdentifier(reader.ReadToken());
}

// An optional "ANY" sets the flag, and the next token is then the class name. A registered class
// supplies its own spelling of the name; an unknown one is kept as typed and raises no error here.
void TPersaPQLClassRef::ReadObject(TPersaPQLReader& reader)
{
    QString name = reader.ReadToken();
    if (SameText(name, QStringLiteral("ANY"))) {
        FAny = true;
        name = reader.ReadToken();
    }
    const TClassInfo* registered = FindClass(name);
    FObjectClassName = registered ? registered->Name() : name;
}

void TPersaPQLClassRef::WriteObject(TPersaPQLWriter& writer) const
{
    if (FAny)
        writer.WriteKeyword(QStringLiteral("ANY"));
    writer.WriteString(FObjectClassName);
}

void TPersaPQLCommand::ClearObject()
{
    FClassRef = nullptr;
    FClause = nullptr;
    FDistinct = false;
    FOrder = nullptr;
    FSpecifier = nullptr;
}

// By default a command yields objects of the class named after FROM; TPersaQueryCommand refines
// this for a selected path.
QString TPersaPQLCommand::GetResultClassName() const
{
    return ObjectClassName();
}

bool TPersaPQLCommand::InternalAtInstance(TPersaPQLReader& reader)
{
    return SameText(reader.ReadToken(), QStringLiteral("SELECT"));
}

// Reads the part shared with subqueries and then the optional "ORDER BY".
void TPersaPQLCommand::ReadObject(TPersaPQLReader& reader)
{
    ReadSelect(reader, FDistinct, FSpecifier, FClassRef, FClause);
    if (SameText(PeekToken(reader), QStringLiteral("ORDER"))) {
        reader.ReadToken();
        const QString by = reader.ReadToken();
        if (!SameText(by, QStringLiteral("BY")))
            RaiseInvalidToken(by, reader.TokenPos());
        ReadChildObject<TPersaPQLOrder>(FOrder, reader);
    }
    // A command must use up the whole text, so anything left over is an error. A subquery has no
    // such test, as it stands inside other text.
    if (!reader.SkipSpace()) {
        const QString rest = reader.ReadToken();
        RaiseInvalidToken(rest, reader.TokenPos());
    }
}

void TPersaPQLCommand::WriteObject(TPersaPQLWriter& writer) const
{
    // Without specifier there is no command, and its text stays empty.
    if (!WriteSelect(writer, FDistinct, FSpecifier, FClassRef))
        return;
    if (FClause) {
        // The class reference ends without a blank, so each further part brings its own in front.
        writer.WriteSpace(1);
        writer.WriteKeyword(QStringLiteral("WHERE"));
        writer.WriteObject(FClause);
    }
    if (FOrder) {
        writer.WriteSpace(1);
        // Passed as one keyword, so a translator sees both words together.
        writer.WriteKeyword(QStringLiteral("ORDER BY"));
        writer.WriteObject(FOrder);
    }
}

void TPersaPQLSubquery::ClearObject()
{
    FClassRef = nullptr;
    FClause = nullptr;
    FDistinct = false;
    FSpecifier = nullptr;
    FUsingAttribute = nullptr;
}

bool TPersaPQLSubquery::InternalAtInstance(TPersaPQLReader& reader)
{
    return SameText(reader.ReadToken(), QStringLiteral("SELECT"));
}

// A subquery is a SELECT with a required USING attribute and must be followed by the ")" of its
// function.
void TPersaPQLSubquery::ReadObject(TPersaPQLReader& reader)
{
    ReadSelect(reader, FDistinct, FSpecifier, FClassRef, FClause);
    CheckToken(reader, reader.ReadToken(), QStringLiteral("USING"));
    if (!ReadChildObject<TPersaPQLPath, TPersaPQLConstant>(FUsingAttribute, reader))
        RaisePQLError(reader, QStringLiteral("Attributo USING mancante"));
    // The ")" is checked here and then given back, because TPersaPQLSubqueryFunction consumes it
    // itself.
    const TPersaTextPos before = reader.Position();
    const QString next = reader.ReadToken();
    if (next != u")")
        RaiseInvalidToken(next, reader.TokenPos());
    reader.SetPosition(before);
}

void TPersaPQLSubquery::WriteObject(TPersaPQLWriter& writer) const
{
    if (!WriteSelect(writer, FDistinct, FSpecifier, FClassRef))
        return;
    if (FClause) {
        writer.WriteSpace(1);
        writer.WriteKeyword(QStringLiteral("WHERE"));
        // The brackets keep the condition together when the USING condition is joined by AND:
        // without them "a OR b" followed by "AND c" would group b with c.
        WriteBracketed(FClause, writer);
    }
    if (FUsingAttribute) {
        // The correlation condition is written in the target statement's
        // column names, which only a relational statement writer knows.
        if (auto* statementWriter = dynamic_cast<TPersaPQLStatementWriter*>(&writer)) {
            writer.WriteSpace(1);
            // WHERE opens the condition when there is neither a clause nor a restriction to one
            // class. When Any() is false and there is no clause, AND continues a condition that
            // this method does not write itself, so the translator has to provide it with the
            // class reference.
            writer.WriteKeyword(FClause || !Any() ? QStringLiteral("AND") : QStringLiteral("WHERE"));
            statementWriter->Translator()->WriteUsingCondition(*this, *statementWriter);
        } else {
            // A plain writer cannot express the condition, so asking such a tree for its Text
            // raises this error as well.
            throw EPersaPQLError(QStringLiteral("Impossibile ottenere i metadati per l'attributo USING ('%s')"),
                                 {FUsingAttribute->Text()});
        }
    }
}

// Shared by commands and subqueries, whose fields are passed by reference. Specifier and class are
// required and reported when missing; DISTINCT and WHERE are optional and leave distinct and
// clause as ClearObject set them.
void TPersaPQLObject::ReadSelect(TPersaPQLReader& reader, bool& distinct, TPersaPQLSpecifier*& specifier,
                                 TPersaPQLClassRef*& classRef, TPersaPQLClause*& clause)
{
    CheckToken(reader, reader.ReadToken(), QStringLiteral("SELECT"));
    if (SameText(PeekToken(reader), QStringLiteral("DISTINCT"))) {
        reader.ReadToken();
        distinct = true;
    }
    if (!ReadChildObject<TPersaPQLSpecifier>(specifier, reader))
        RaisePQLError(reader, QStringLiteral("Specifica non definita"));
    CheckToken(reader, reader.ReadToken(), QStringLiteral("FROM"));
    if (!ReadChildObject<TPersaPQLClassRef>(classRef, reader))
        RaisePQLError(reader, QStringLiteral("Riferimento alla classe mancante"));
    if (SameText(PeekToken(reader), QStringLiteral("WHERE"))) {
        reader.ReadToken();
        ReadChildObject<TPersaPQLClause>(clause, reader);
    }
}

// Writes "SELECT [DISTINCT] specifier FROM class" without a blank at the end. False means that
// nothing was written and the caller should stop too. The conditions are left to the callers,
// since a subquery puts them in brackets and a command does not.
bool TPersaPQLObject::WriteSelect(TPersaPQLWriter& writer, bool distinct, const TPersaPQLObject* specifier,
                                  const TPersaPQLObject* classRef) const
{
    if (!specifier)
        return false;
    writer.WriteKeyword(QStringLiteral("SELECT"));
    if (distinct)
        writer.WriteKeyword(QStringLiteral("DISTINCT"));
    writer.WriteObject(specifier);
    writer.WriteSpace(1);
    writer.WriteKeyword(QStringLiteral("FROM"));
    writer.WriteObject(classRef);
    return true;
}

// ---- Reader and writer ------------------------------------------------------------------------

QString TPersaPQLReader::MessageAt(const QString& message, const TPersaTextPos& pos)
{
    return Format(QStringLiteral("%s (riga %d, colonna %d)"), {message, pos.Line, pos.Column});
}

// The way into every nested read, and so the place where the depth is counted. The node's own
// ReadObject does the parsing, between two hooks for derived readers.
void TPersaPQLReader::ReadObject(TPersaPQLObject* object)
{
    if (!object)
        return;
    // Refuses the read when 1000 are already under way, well before the recursion could use up the
    // stack.
    if (FDepth >= MaxReadDepth)
        throw EPersaPQLError(MessageAt(QStringLiteral("Comando troppo annidato"), Position()));
    ++FDepth;
    // The destructor lowers the count when an exception passes through as well, so the reader does
    // not keep a wrong depth after a syntax error.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{FDepth};
    BeforeReadObject(object);
    InternalReadObject(object);
    AfterReadObject(object);
}

void TPersaPQLReader::BeforeReadObject(TPersaPQLObject*)
{
}

void TPersaPQLReader::InternalReadObject(TPersaPQLObject* object)
{
    object->ReadObject(*this);
}

void TPersaPQLReader::AfterReadObject(TPersaPQLObject*)
{
}

// Null is ignored, so nodes can pass optional children without testing them. The hooks around the
// writing run for real objects alone.
void TPersaPQLWriter::WriteObject(const TPersaPQLObject* object)
{
    if (!object)
        return;
    BeforeWriteObject(object);
    InternalWriteObject(object);
    AfterWriteObject(object);
}

// Keywords have a path of their own, apart from WriteString, so that a derived writer can replace
// them.
void TPersaPQLWriter::WriteKeyword(const QString& keyword)
{
    BeforeWriteKeyword(keyword);
    InternalWriteKeyword(keyword);
    AfterWriteKeyword(keyword);
}

// A count of zero or less writes nothing.
void TPersaPQLWriter::WriteSpace(int count)
{
    for (int i = 0; i < count; ++i)
        WriteChar(u' ');
}

void TPersaPQLWriter::AfterWriteKeyword(const QString&)
{
}

void TPersaPQLWriter::AfterWriteObject(const TPersaPQLObject*)
{
}

void TPersaPQLWriter::BeforeWriteKeyword(const QString&)
{
}

void TPersaPQLWriter::BeforeWriteObject(const TPersaPQLObject*)
{
}

// The blank belongs to the keyword, so the object after it is written without one in front.
void TPersaPQLWriter::InternalWriteKeyword(const QString& keyword)
{
    WriteString(keyword);
    WriteChar(u' ');
}

void TPersaPQLWriter::InternalWriteObject(const TPersaPQLObject* object)
{
    object->WriteObject(*this);
}

// ---- TPersaQueryCommand ------------------------------------------------------------------------

TPersaClassMetadata* TPersaQueryCommand::ObjectClassMetadata() const
{
    return PersaGetClassMetadata(ObjectClassName());
}

// Follows a dotted path from the class of the command. For "Address.City" it finds Address, moves
// to the class that Address refers to and finds City there. A name that a known class lacks raises
// an error; the result is null when the class of the command has no metadata.
TPersaAttributeMetadata* TPersaQueryCommand::FindAttributeMetadata(const QString& path) const
{
    TPersaClassMetadata* classMetadata = ObjectClassMetadata();
    TPersaAttributeMetadata* result = nullptr;
    for (const QString& name : path.split(u'.')) {
        if (!classMetadata)
            break;
        result = classMetadata->MemberMap()->Find(name);
        if (!result)
            throw EPersaError(QStringLiteral("Attributo '%s' non trovato per la classe %s "),
                              {name, classMetadata->Name()});
        const TPersaAttributeType type = result->AttributeType();
        // Parts and references alone lead on to another class. Any other attribute type ends the
        // walk at the next name, and that attribute is the result.
        classMetadata = type == TPersaAttributeType::atPart || type == TPersaAttributeType::atReference
                            ? PersaGetClassMetadata(result->ObjectClassName())
                            : nullptr;
    }
    return result;
}

// Selecting a path to a part or a reference yields objects of that attribute's class; other paths,
// and constants such as "*", give the class named after FROM.
QString TPersaQueryCommand::GetResultClassName() const
{
    if (Specifier() && Specifier()->IsPath()) {
        const TPersaAttributeMetadata* attribute = FindAttributeMetadata(Specifier()->Operand()->Text());
        const TPersaAttributeType type = attribute ? attribute->AttributeType() : TPersaAttributeType::atUnknown;
        if (type == TPersaAttributeType::atPart || type == TPersaAttributeType::atReference)
            return attribute->ObjectClassName();
    }
    return ObjectClassName();
}

// ---- Translators -----------------------------------------------------------------------------

const TClassInfo& TPersaPQLCommandTranslator::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaPQLCommandTranslator>("TPersaPQLCommandTranslator").Parent<TPersistent>().Factory());
    return info;
}

TPersaPQLCommandTranslator::TPersaPQLCommandTranslator() = default;
TPersaPQLCommandTranslator::~TPersaPQLCommandTranslator() = default;

// Parses the text, clears the old result and translates anew; the same text again does nothing.
// Parsing comes before Clear, so a syntax error leaves the previous result in place.
void TPersaPQLCommandTranslator::SetCommandText(const QString& value)
{
    if (value == FCommandText)
        return;
    std::unique_ptr<TPersaPQLCommand> command(CreateCommand());
    // Resets FCommand on every way out, exceptions included. Being declared after command it is
    // destroyed first, so the field never refers to a deleted object.
    struct Release {
        TPersaPQLCommand*& field;
        ~Release() { field = nullptr; }
    } release{FCommand};
    FCommand = command.get();
    FCommand->SetText(value);
    Clear();
    BeforeTranslate();
    Translate();
    AfterTranslate();
    // Stored last: after a failed translation the text still differs, and setting it once more
    // makes a new attempt.
    FCommandText = value;
}

// SetCommandText assigns a command just for the time of its run, so this is meant for the
// translation steps; without a command it raises an error.
TPersaPQLCommand* TPersaPQLCommandTranslator::Command() const
{
    if (!FCommand)
        throw EPersaError(QStringLiteral("Comando dell'oggetto non assegnato"));
    return FCommand;
}

void TPersaPQLCommandTranslator::AfterTranslate()
{
}

void TPersaPQLCommandTranslator::BeforeTranslate()
{
}

void TPersaPQLCommandTranslator::Clear()
{
}

QString TPersaPQLCommandTranslator::GetResultClassName() const
{
    return QString();
}

// The caller takes ownership; SetCommandText holds the result in a unique_ptr. A derived
// translator can supply its own command class here.
TPersaPQLCommand* TPersaPQLCommandTranslator::CreateCommand()
{
    return new TPersaPQLCommand;
}

void TPersaPQLCommandTranslator::Translate()
{
}

const TClassInfo& TPersaPQLTranslator::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaPQLTranslator>("TPersaPQLTranslator").Parent<TPersaPQLCommandTranslator>().Factory());
    return info;
}

TPersaPQLTranslator::TPersaPQLTranslator() = default;
TPersaPQLTranslator::~TPersaPQLTranslator() = default;

// False means "not handled", and the writer then writes the keyword in its usual form. An override
// that returns true must have written everything itself, the blank after the keyword included.
bool TPersaPQLTranslator::TranslateKeyword(const QString&, TPersaPQLStatementWriter&)
{
    return false;
}

// Works like TranslateKeyword: with true the children of the object are not visited either, unless
// the override writes them.
bool TPersaPQLTranslator::TranslateObject(const TPersaPQLObject*, TPersaPQLStatementWriter&)
{
    return false;
}

// This class has no metadata from which to build the condition, so a translator that supports
// subqueries must override it.
void TPersaPQLTranslator::WriteUsingCondition(const TPersaPQLSubquery& subquery, TPersaPQLStatementWriter&)
{
    throw EPersaPQLError(QStringLiteral("Impossibile ottenere i metadati per l'attributo USING ('%s')"),
                         {subquery.UsingAttribute() ? subquery.UsingAttribute()->Text() : QString()});
}

// Writes the command through a writer that asks this translator about each object and keyword.
void TPersaPQLTranslator::Translate()
{
    TStringStream stream(QString(), TTextEncoding::teUtf16LE);
    {
        TPersaPQLStatementWriter writer(this, &stream);
        Command()->Write(&writer);
    }
    // Assigned after the writer is gone and the stream is complete; an exception while writing
    // leaves the earlier statement text standing.
    FStatementText = stream.DataString();
}

TPersaPQLStatementWriter::TPersaPQLStatementWriter(TPersaPQLTranslator* translator, TStream* stream, bool freeStream)
    : TPersaPQLWriter(stream, freeStream), FTranslator(translator)
{
    // Refused at once, because the writing methods use FTranslator without testing it.
    if (!translator)
        throw EPersaPQLError(QStringLiteral("Traduttore non assegnato"));
}

// Offers the keyword to the translator first and falls back to the plain form if it declines.
void TPersaPQLStatementWriter::InternalWriteKeyword(const QString& keyword)
{
    if (!FTranslator->TranslateKeyword(keyword, *this))
        TPersaPQLWriter::InternalWriteKeyword(keyword);
}

// Children written by the base method come back through WriteObject, so the translator is asked
// again at each level of the tree.
void TPersaPQLStatementWriter::InternalWriteObject(const TPersaPQLObject* object)
{
    if (!FTranslator->TranslateObject(object, *this))
        TPersaPQLWriter::InternalWriteObject(object);
}
