/*
 * Turns a filter text into a tree and tells whether the data set's current record matches it. The
 * constructor runs a recursive descent parser that looks one token ahead and throws on a syntax
 * error, so a constructed object has a complete tree. Evaluate walks that tree, reading field
 * values from the data set on each call and leaving the tree unchanged. Field names are looked up
 * only then, so parsing does not notice an unknown one.
 */
#include "FilterExpression.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Strings.h"

#include <vector>

// The kind decides which members count: Or and And use terms, Not uses left alone, Compare uses
// op, left and right, and the leaves Field, Text and Number use text, with number filled for
// Number only.
struct TFilterExpression::TNode
{
    enum class Kind { Or, And, Not, Compare, Field, Text, Number };
    Kind kind;
    QString op;      // comparison operator
    QString text;    // field name or literal
    double number = 0;
    std::unique_ptr<TNode> left, right;
    // The terms of an Or or an And: a chain of them stays one flat node, so
    // its length never deepens the tree.
    std::vector<std::unique_ptr<TNode>> terms;
};

namespace {

using TNode = TFilterExpression::TNode;

// Numbers in a filter text always use "." (the text is code, not user input).
const TFormatSettings& Invariant()
{
    static const TFormatSettings settings = TFormatSettings::Invariant();
    return settings;
}


// The lookahead token. Its position is the zero-based start in the filter text and stays there
// while Next reads on, so an error inside a token points at its beginning.
struct TToken
{
    enum class Kind { End, Name, Text, Number, Op, Open, Close };
    Kind kind = Kind::End;
    QString text;
    int position = 0;
    bool bracketed = false; // a [bracketed] name is never a keyword
};

// Parentheses and "not" nest at most this deep: deeper text is refused
// instead of exhausting the stack.
constexpr int MaxNesting = 256;

// Each parse method expects its first token in FToken and leaves FToken on the first token it did
// not consume. From loosest to tightest the binding is or, and, not, comparison: a = 1 or b = 2
// and c = 3 becomes Or(a = 1, And(b = 2, c = 3)).
class TParser
{
public:
    explicit TParser(const QString& text) : FText(text) { Next(); }

    std::unique_ptr<TNode> Parse()
    {
        auto node = ParseOr();
        // For a = 1 b = 2 the parse stops at b; without this test the rest would be silently
        // ignored.
        if (FToken.kind != TToken::Kind::End)
            Fail(QStringLiteral("unexpected '%1'").arg(FToken.text));
        return node;
    }

private:
    [[noreturn]] void Fail(const QString& what) const
    {
        // All three values go into one arg call, so a %1 or %2 inside the filter text is not taken
        // for a placeholder.
        throw EDatabaseError(QStringLiteral("Filter expression \"%1\": %2 at position %3")
                                 .arg(FText, what, QString::number(FToken.position + 1)));
    }

    bool IsKeyword(const char* word) const
    {
        return FToken.kind == TToken::Kind::Name && !FToken.bracketed && SameText(FToken.text, QLatin1String(word));
    }

    void Next()
    {
        const int n = int(FText.size());
        while (FPos < n && FText[FPos].unicode() <= 32)
            ++FPos;
        FToken = TToken{};
        FToken.position = FPos;
        if (FPos >= n)
            return;
        const QChar c = FText[FPos];
        if (c == u'\'' || c == u'"') {
            const QChar quote = c;
            QString value;
            ++FPos;
            for (;;) {
                if (FPos >= n)
                    Fail(QStringLiteral("unterminated text"));
                if (FText[FPos] == quote) {
                    // A doubled quote stands for one quote character: 'it''s' yields it's.
                    if (FPos + 1 < n && FText[FPos + 1] == quote) {
                        value += quote;
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                value += FText[FPos++];
            }
            FToken.kind = TToken::Kind::Text;
            FToken.text = value;
        } else if (c == u'[') {
            // The name ends at the first closing bracket, so it cannot contain one; spaces are
            // kept.
            const int end = int(FText.indexOf(u']', FPos));
            if (end < 0)
                Fail(QStringLiteral("missing ']'"));
            FToken.kind = TToken::Kind::Name;
            FToken.text = FText.mid(FPos + 1, end - FPos - 1);
            FToken.bracketed = true;
            FPos = end + 1;
        } else if (c == u'(' || c == u')') {
            FToken.kind = c == u'(' ? TToken::Kind::Open : TToken::Kind::Close;
            FToken.text = c;
            ++FPos;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            QString op = c;
            ++FPos;
            if (FPos < n && ((c == u'<' && (FText[FPos] == u'>' || FText[FPos] == u'='))
                             || (c == u'>' && FText[FPos] == u'='))) {
                op += FText[FPos];
                ++FPos;
            }
            FToken.kind = TToken::Kind::Op;
            FToken.text = op;
        } else if (c.isDigit() || ((c == u'-' || c == u'.') && FPos + 1 < n && FText[FPos + 1].isDigit())) {
            // A minus or a dot starts a number only when a digit follows directly, as in -5 or .5.
            // The loop takes any further digits and dots; ParseOperand refuses a run that does not
            // convert.
            const int start = FPos++;
            while (FPos < n && (FText[FPos].isDigit() || FText[FPos] == u'.'))
                ++FPos;
            FToken.kind = TToken::Kind::Number;
            FToken.text = FText.mid(start, FPos - start);
        } else if (c.isLetter() || c == u'_') {
            const int start = FPos++;
            while (FPos < n && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_' || FText[FPos] == u'.'))
                ++FPos;
            FToken.kind = TToken::Kind::Name;
            FToken.text = FText.mid(start, FPos - start);
        } else {
            // A character outside the first plane is named whole, not by half.
            const bool pair = c.isHighSurrogate() && FPos + 1 < n && FText[FPos + 1].isLowSurrogate();
            Fail(QStringLiteral("unexpected '%1'").arg(FText.mid(FPos, pair ? 2 : 1)));
        }
    }

    std::unique_ptr<TNode> Binary(TNode::Kind kind, std::unique_ptr<TNode> l, std::unique_ptr<TNode> r)
    {
        auto node = std::make_unique<TNode>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // A run of terms joined by `keyword`, as one node (a single term alone).
    template <class TTermParser>
    std::unique_ptr<TNode> ParseChain(TNode::Kind kind, const char* keyword, TTermParser term)
    {
        // Without a keyword after it, the first term is returned unwrapped, so a lone comparison
        // passes through ParseAnd and ParseOr without extra nodes.
        auto node = term();
        if (!IsKeyword(keyword))
            return node;
        auto chain = std::make_unique<TNode>();
        chain->kind = kind;
        chain->terms.push_back(std::move(node));
        while (IsKeyword(keyword)) {
            Next();
            chain->terms.push_back(term());
        }
        return chain;
    }

    std::unique_ptr<TNode> ParseOr()
    {
        return ParseChain(TNode::Kind::Or, "or", [this] { return ParseAnd(); });
    }

    std::unique_ptr<TNode> ParseAnd()
    {
        return ParseChain(TNode::Kind::And, "and", [this] { return ParseNot(); });
    }

    // One level deeper for a "(" or a "not"; refused past MaxNesting.
    void Enter()
    {
        // Level 256 is accepted and level 257 refused. The exception ends the parse, so the count
        // need not be restored.
        if (++FDepth > MaxNesting)
            Fail(QStringLiteral("nesting deeper than %1 levels").arg(MaxNesting));
    }

    std::unique_ptr<TNode> ParseNot()
    {
        if (IsKeyword("not")) {
            // Enter comes before Next so that a nesting error points at the "not" itself; the
            // parenthesis branch keeps the same order.
            Enter();
            Next();
            // The "not" takes just the next term: not a = 1 and b = 2 means (not a = 1) and b = 2.
            // FDepth drops again afterwards, so terms side by side do not add up.
            auto node = Binary(TNode::Kind::Not, ParseNot(), nullptr);
            --FDepth;
            return node;
        }
        if (FToken.kind == TToken::Kind::Open) {
            Enter();
            Next();
            auto node = ParseOr();
            if (FToken.kind != TToken::Kind::Close)
                Fail(QStringLiteral("missing ')'"));
            Next();
            --FDepth;
            return node;
        }
        auto left = ParseOperand();
        if (FToken.kind != TToken::Kind::Op)
            Fail(QStringLiteral("comparison expected"));
        auto node = std::make_unique<TNode>();
        node->kind = TNode::Kind::Compare;
        node->op = FToken.text;
        Next();
        node->left = std::move(left);
        node->right = ParseOperand();
        return node;
    }

    std::unique_ptr<TNode> ParseOperand()
    {
        auto node = std::make_unique<TNode>();
        // Keywords are not tested here: a name such as "and" in operand position becomes a field.
        switch (FToken.kind) {
        case TToken::Kind::Name:
            node->kind = TNode::Kind::Field;
            break;
        case TToken::Kind::Text:
            node->kind = TNode::Kind::Text;
            break;
        case TToken::Kind::Number:
            node->kind = TNode::Kind::Number;
            if (!TryStrToFloat(FToken.text, node->number, Invariant()))
                Fail(QStringLiteral("bad number '%1'").arg(FToken.text));
            break;
        default:
            Fail(FToken.kind == TToken::Kind::End ? QStringLiteral("operand missing")
                                                  : QStringLiteral("unexpected '%1'").arg(FToken.text));
        }
        node->text = FToken.text;
        Next();
        return node;
    }

    QString FText;
    int FPos = 0;
    int FDepth = 0;
    TToken FToken;
};

bool IsNumericType(TFieldType type)
{
    using enum TFieldType;
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint:
    case ftByte: case ftExtended: case ftSingle:
        return true;
    default:
        return false;
    }
}

// Keeps the sign of small differences: 0.3 gives 1, where a cast to int would give 0 and make
// unequal numbers look equal.
int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Here cmp is negative, zero or positive. The last line serves >=, the one operator left of the
// six that Next produces, so a new operator must be tested above it.
bool Holds(const QString& op, int cmp)
{
    if (op == u"=") return cmp == 0;
    if (op == u"<>") return cmp != 0;
    if (op == u"<") return cmp < 0;
    if (op == u">") return cmp > 0;
    if (op == u"<=") return cmp <= 0;
    return cmp >= 0;
}

// One side of a comparison: a number or a text; null for a null field.
struct TOperand
{
    bool isNull = false;
    bool isNumber = false;
    bool isLiteral = false;
    double number = 0;
    QString text;
};

// A null field is marked by isNull and gets 0 or empty text in place of its value. The default
// branch is for Field nodes, the only other kind ParseOperand creates.
TOperand Resolve(const TNode& node, TDataSet* dataSet)
{
    TOperand o;
    switch (node.kind) {
    case TNode::Kind::Number:
        o.isNumber = true;
        o.isLiteral = true;
        o.number = node.number;
        o.text = node.text;
        break;
    case TNode::Kind::Text:
        o.isLiteral = true;
        o.text = node.text;
        break;
    default: {
        TField* field = dataSet->FieldByName(node.text);
        o.isNull = field->IsNull();
        if (IsNumericType(field->DataType())) {
            o.isNumber = true;
            o.number = o.isNull ? 0 : field->AsFloat();
        } else if (field->DataType() == TFieldType::ftBoolean) {
            // A boolean becomes one of two fixed words, so a filter compares it with a text such
            // as 'True'; letter case counts unless foCaseInsensitive is set.
            o.text = o.isNull ? QString() : (field->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
        } else {
            o.text = o.isNull ? QString() : field->AsString();
        }
        break;
    }
    }
    return o;
}

bool Compare(const TNode& node, TDataSet* dataSet, TFilterOptions options)
{
    TOperand l = Resolve(*node.left, dataSet);
    TOperand r = Resolve(*node.right, dataSet);
    // One numeric side makes the whole comparison numeric: a text field holding 10 is greater than
    // the number 9, though as text "10" sorts before "9".
    if (l.isNumber || r.isNumber) {
        auto toNumber = [](TOperand& o) {
            if (!o.isNumber) {
                double d;
                if (!TryStrToFloat(o.text, d, Invariant()))
                    return false;
                o.number = d;
            }
            return true;
        };
        // This must precede the conversion, because a null number carries 0 and would otherwise
        // equal 0. With one null side only <> holds; with two nulls no operator does.
        if ((l.isNull && !l.isLiteral) || (r.isNull && !r.isLiteral))
            return node.op == u"<>" ? !(l.isNull && r.isNull) : false;
        if (!toNumber(l) || !toNumber(r))
            return node.op == u"<>";
        return Holds(node.op, Sign(l.number - r.number));
    }
    QString a = l.text;
    QString b = r.text;
    const bool caseInsensitive = options.Contains(TFilterOption::foCaseInsensitive);
    const bool partial = !options.Contains(TFilterOption::foNoPartialCompare);
    // Only a star ending a literal on the right counts, and only for = and <>. Name = 'Ab*' cuts
    // the star off and accepts Abel, which starts with Ab.
    if (partial && (node.op == u"=" || node.op == u"<>") && r.isLiteral && b.endsWith(u'*')) {
        b.chop(1);
        const bool starts = a.startsWith(b, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return node.op == u"=" ? starts : !starts;
    }
    const int cmp = caseInsensitive ? AnsiCompareText(a, b) : AnsiCompareStr(a, b);
    return Holds(node.op, cmp);
}

bool Eval(const TNode& node, TDataSet* dataSet, TFilterOptions options)
{
    switch (node.kind) {
    case TNode::Kind::Or:
        // Stops at the first true term, as And does at the first false one, so the fields of later
        // terms may not be read for a given record.
        for (const auto& term : node.terms)
            if (Eval(*term, dataSet, options))
                return true;
        return false;
    case TNode::Kind::And:
        for (const auto& term : node.terms)
            if (!Eval(*term, dataSet, options))
                return false;
        return true;
    case TNode::Kind::Not:
        return !Eval(*node.left, dataSet, options);
    case TNode::Kind::Compare:
        return Compare(node, dataSet, options);
    default:
        return false;
    }
}

} // namespace

// Parsing in the initializer list means a syntax error leaves no object behind. The data set is
// only stored here; it must still exist whenever Evaluate is called.
TFilterExpression::TFilterExpression(const QString& text, TDataSet* dataSet)
    : FText(text), FDataSet(dataSet), FRoot(TParser(text).Parse())
{
}

// Defaulted here, where TNode is complete: the header only declares it, and unique_ptr needs the
// full type to delete the tree.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate(TFilterOptions options) const
{
    return Eval(*FRoot, FDataSet, options);
}
