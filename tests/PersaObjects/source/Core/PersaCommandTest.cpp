/*
 * Exercises the PQL query language from text to tree and back: parsing into nodes, writing the
 * canonical text, error messages with their position, and translation into another statement text.
 * Most checks parse with SetText and then compare either Text() or the string that Dump builds
 * from the node tree. The translator tests plug a small subclass into the writing step, and the
 * last test resolves attribute paths against class metadata that it adds to the model and removes
 * again.
 */
#include "PersaCommand.h"

#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "Reflection.h"
#include "Streams.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A structural picture of a tree: every node's class with its own values,
// children in brackets.
QString Dump(const TPersaPQLObject* node)
{
    if (!node)
        return QStringLiteral("-");
    // Drops the common prefix, so TPersaPQLClause shows as Clause. The first cast below that
    // succeeds adds the node's own value, and a node that matches none shows its bare name.
    QString own = node->ClassName().mid(QStringLiteral("TPersaPQL").size());
    if (auto* op = dynamic_cast<const TPersaPQLOperator*>(node))
        own += u':' + EnumName(op->OperatorType());
    else if (auto* path = dynamic_cast<const TPersaPQLPath*>(node)) {
        QStringList names;
        for (int i = 0; i < path->AttributeCount(); ++i)
            names << path->Attributes(i);
        own += u':' + names.join(u'.');
    } else if (auto* constant = dynamic_cast<const TPersaPQLConstant*>(node))
        own += u':' + constant->Value();
    else if (auto* function = dynamic_cast<const TPersaPQLBaseFunction*>(node))
        own += u':' + function->FunctionName();
    else if (auto* param = dynamic_cast<const TPersaPQLParam*>(node))
        own += u':' + param->ParamName();
    else if (auto* spec = dynamic_cast<const TPersaPQLOrderSpec*>(node))
        own += u':' + EnumName(spec->OrderDirection());
    else if (auto* ref = dynamic_cast<const TPersaPQLClassRef*>(node))
        own += u':' + QString(ref->Any() ? "ANY " : "") + ref->ObjectClassName();
    else if (auto* command = dynamic_cast<const TPersaPQLCommand*>(node))
        own += command->Distinct() ? ":distinct" : "";
    else if (auto* subquery = dynamic_cast<const TPersaPQLSubquery*>(node))
        own += subquery->Distinct() ? ":distinct" : "";
    QStringList children;
    // Recurses in child order, which makes the picture sensitive to order as well as to shape: b *
    // c gives Term[Path:b,MulOp:otMul,Term[Path:c]].
    for (int i = 0; i < node->ObjectCount(); ++i)
        children << Dump(node->Objects(i));
    return children.isEmpty() ? own : own + u'[' + children.join(u',') + u']';
}

// Holds the class name beside the message because a catch of the base class would otherwise hide
// which exception was thrown.
struct ParseFailure {
    QString className;
    QString message;
};

// Catches EPersaError and what derives from it, such as EPersaPQLError; another kind of exception
// passes through and fails the test. Text that parses gives the class name "none", which matches
// no expected class, so wrongly accepted input shows up as a mismatch.
ParseFailure ParseError(const QString& text)
{
    TPersaPQLCommand command;
    try {
        command.SetText(text);
    } catch (const EPersaError& e) {
        return {e.ClassName(), e.Message()};
    }
    return {QStringLiteral("none"), QString()};
}

QStringList CorpusLines()
{
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/persa/pql-corpus.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines;
    // Blank lines are dropped, but a kept line is not trimmed, so its outer blanks reach the
    // parser too.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

} // namespace

TEST(PersaPQL, WritesBackInCanonicalForm)
{
    // Each pair is the input and its canonical form. A known class takes its own spelling
    // (tcomponent becomes TComponent) while Unknown stays as typed, split operators such as "< ="
    // are joined, and parts without effect vanish: ASC, a trailing comma in an argument list, a
    // WHERE with nothing after it.
    const struct {
        const char16_t* text;
        const char16_t* written;
    } cases[] = {
        {u"select * from any tcomponent where x = 1 order by y desc",
         u"SELECT * FROM ANY TComponent WHERE x = 1 ORDER BY y DESC"},
        {u"SELECT  distinct a . b FROM Unknown", u"SELECT DISTINCT a.b FROM Unknown"},
        {u"SELECT * FROM C WHERE a NOT_IN (1)", u"SELECT * FROM C WHERE a NOT IN (1)"},
        {u"SELECT * FROM C WHERE a < = 1", u"SELECT * FROM C WHERE a <= 1"},
        {u"SELECT * FROM C WHERE x = : p", u"SELECT * FROM C WHERE x = :p"},
        {u"SELECT * FROM C WHERE f(a, )", u"SELECT * FROM C WHERE f(a)"},
        {u"SELECT * FROM C WHERE f( )", u"SELECT * FROM C WHERE f()"},
        {u"SELECT * FROM C WHERE", u"SELECT * FROM C"},
        {u"SELECT * FROM C ORDER BY a ASC, b desc", u"SELECT * FROM C ORDER BY a, b DESC"},
        {u"SELECT * FROM C WHERE s = [a>=b]", u"SELECT * FROM C WHERE s = [ a >= b ]"},
        {u"SELECT * FROM C WHERE - a like 'x' and not b", u"SELECT * FROM C WHERE -a LIKE 'x' AND NOT b"},
    };
    for (const auto& c : cases) {
        TPersaPQLCommand command;
        command.SetText(QString::fromUtf16(c.text));
        EXPECT_EQ(command.Text(), QString::fromUtf16(c.written)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(PersaPQL, CorpusRoundTrips)
{
    const QStringList lines = CorpusLines();
    // Without a lower bound an empty or unreadable corpus would pass, since the loop would have
    // nothing to check.
    ASSERT_GE(lines.size(), 30);
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        TPersaPQLCommand first;
        ASSERT_NO_THROW(first.SetText(line));
        const QString text = first.Text();
        TPersaPQLCommand second;
        ASSERT_NO_THROW(second.SetText(text)) << text.toStdString();
        // The written text may differ from the corpus line, so the trees are compared instead. The
        // next check adds that canonical text is stable: writing it a second time changes nothing.
        EXPECT_EQ(Dump(&second), Dump(&first));
        EXPECT_EQ(second.Text(), text);
    }
}

// The right operand of an operator is a new node of the same level: a Clause after a RelOp, an
// Expression after an AddOp, a Term after a MulOp. AND is a MulOp and OR an AddOp, so AND binds
// tighter than a comparison. Changing these levels changes the meaning of stored queries even
// where the written text stays the same.
TEST(PersaPQL, OperatorsGroupToTheRightByLevel)
{
    TPersaPQLCommand command;
    command.SetText(QStringLiteral("SELECT * FROM C WHERE a = 1 AND b = 2"));
    // a = ((1 AND b) = 2)
    EXPECT_EQ(Dump(command.Clause()),
              QStringLiteral("Clause[Expression[Term[Path:a]],RelOp:otEQ,"
                             "Clause[Expression[Term[Constant:1,MulOp:otAnd,Term[Path:b]]],RelOp:otEQ,"
                             "Clause[Expression[Term[Constant:2]]]]]"));
    // OR sits one level above *, so the result is a OR (b * c), with the product as the sole Term
    // of the right-hand Expression.
    command.SetText(QStringLiteral("SELECT * FROM C WHERE a OR b * c"));
    EXPECT_EQ(Dump(command.Clause()),
              QStringLiteral("Clause[Expression[Term[Path:a],AddOp:otOr,"
                             "Expression[Term[Path:b,MulOp:otMul,Term[Path:c]]]]]"));
}

// The one-word and the two-word spelling must end in the same operator node, so that the writer
// can give both back as NOT IN.
TEST(PersaPQL, NotInReadsInBothForms)
{
    for (const char* text : {"SELECT * FROM C WHERE a NOT_IN (1)", "SELECT * FROM C WHERE a not in (1)"}) {
        TPersaPQLCommand command;
        command.SetText(QString::fromLatin1(text));
        // Guards the dereferences below, because a failed parse of the operator would leave a null
        // pointer here.
        ASSERT_TRUE(command.Clause() && command.Clause()->RelOp());
        EXPECT_EQ(command.Clause()->RelOp()->OperatorType(), TPersaPQLOperatorType::otNotIn);
        EXPECT_EQ(command.Text(), QStringLiteral("SELECT * FROM C WHERE a NOT IN (1)"));
    }
    // NOT after a relational operator still starts a NOT factor.
    TPersaPQLCommand command;
    // The equals sign has already taken the operator's place, so NOT opens a factor in the next
    // clause and IN is read as a plain attribute path.
    command.SetText(QStringLiteral("SELECT * FROM C WHERE x = NOT IN"));
    EXPECT_EQ(Dump(command.Clause()->NextClause()), QStringLiteral("Clause[Expression[Term[NotFactor[Path:IN]]]]"));
}

// Lines and columns count from 1, and the place is the start of the offending token. In "SELECT
// FROM C" the word FROM is taken as the selected path, so the error falls on C in column 13. At
// the end of the text the token is empty, as in column 25 after "a.".
TEST(PersaPQL, ReadErrorsNameTheTokenAndPlace)
{
    const struct {
        const char* text;
        const char* className;
        const char* message;
    } cases[] = {
        {"SELEKT * FROM C", "EPersaError", "Token 'SELEKT' inatteso. Previsto token 'SELECT' (riga 1, colonna 1)"},
        {"SELECT FROM C", "EPersaError", "Token 'C' inatteso. Previsto token 'FROM' (riga 1, colonna 13)"},
        {"SELECT", "EPersaPQLError", "Specifica non definita (riga 1, colonna 7)"},
        {"SELECT * FROM", "EPersaPQLError", "Riferimento alla classe mancante (riga 1, colonna 14)"},
        {"SELECT * FROM 'C'", "EPersaPQLError", "Riferimento alla classe mancante (riga 1, colonna 15)"},
        {"SELECT * FROM C WHERE a IN (1, 2)", "EPersaError",
         "Token ',' inatteso. Previsto token ')' (riga 1, colonna 30)"},
        {"SELECT * FROM C WHERE NOT EXISTS(SELECT * FROM D USING x)", "EPersaError",
         "Token non valido '(' (riga 1, colonna 33)"},
        {"SELECT * FROM C WHERE EXISTS(x)", "EPersaPQLError", "Subquery mancante (riga 1, colonna 30)"},
        {"SELECT * FROM C WHERE EXISTS(SELECT * FROM D)", "EPersaError",
         "Token ')' inatteso. Previsto token 'USING' (riga 1, colonna 45)"},
        {"SELECT * FROM C WHERE EXISTS(SELECT * FROM D USING)", "EPersaPQLError",
         "Attributo USING mancante (riga 1, colonna 51)"},
        {"SELECT * FROM C WHERE EXISTS(SELECT * FROM D USING a b)", "EPersaError",
         "Token non valido 'b' (riga 1, colonna 54)"},
        {"SELECT * FROM C WHERE a = = 1", "EPersaError", "Token non valido '==' (riga 1, colonna 25)"},
        {"SELECT * FROM C WHERE a.", "EPersaError", "Token non valido '' (riga 1, colonna 25)"},
        {"SELECT * FROM C WHERE a.1x = 2", "EPersaError", "Token non valido '.1' (riga 1, colonna 24)"},
        {"SELECT * FROM C ORDER a", "EPersaError", "Token non valido 'a' (riga 1, colonna 23)"},
        {"SELECT * FROM C ORDER BY a UP", "EPersaError", "Token non valido 'UP' (riga 1, colonna 28)"},
        {"SELECT * FROM C WHERE a = 1\r\n  garbage", "EPersaError", "Token non valido 'garbage' (riga 2, colonna 3)"},
        {"SELECT f(x) FROM C", "EPersaError", "Token '(' inatteso. Previsto token 'FROM' (riga 1, colonna 9)"},
        {"SELECT * FROM C WHERE s = [a", "EPersaError", "Token non valido '' (riga 1, colonna 29)"},
        {"SELECT * FROM C WHERE a NOT IN (1) x", "EPersaError", "Token non valido 'x' (riga 1, colonna 36)"},
    };
    for (const auto& c : cases) {
        const ParseFailure failure = ParseError(QString::fromUtf8(c.text));
        EXPECT_EQ(failure.className.toStdString(), c.className) << c.text;
        EXPECT_EQ(failure.message.toStdString(), c.message) << c.text;
    }
}

TEST(PersaPQL, SubqueryWithUsingReadsButPlainWriterRefusesIt)
{
    TPersaPQLCommand command;
    command.SetText(QStringLiteral("SELECT * FROM TContact WHERE EXISTS(SELECT * FROM TPhone WHERE n = 1 USING Contact)"));
    // Factor() is typed more generally than the node expected here, so the cast doubles as the
    // check that EXISTS produced a subquery function.
    auto* factor = dynamic_cast<TPersaPQLSubqueryFunction*>(command.Clause()->Expression()->Term()->Factor());
    ASSERT_NE(factor, nullptr);
    ASSERT_NE(factor->Subquery(), nullptr);
    EXPECT_EQ(factor->Subquery()->ClassRef()->ObjectClassName(), QStringLiteral("TPhone"));
    EXPECT_EQ(factor->Subquery()->UsingAttribute()->Text(), QStringLiteral("Contact"));
    // Parsing stored the USING attribute by name without needing metadata; writing is the step
    // that has to look it up, so the exception comes from Text() and not from SetText.
    try {
        (void)command.Text();
        FAIL() << "no exception";
    } catch (const EPersaPQLError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impossibile ottenere i metadati per l'attributo USING ('Contact')"));
    }
}

// SetText starts from an empty command, whereas ReadObject on a caller's reader replaces what the
// new text contains and leaves the other children in place.
TEST(PersaPQL, ReadClearsButReadObjectKeepsEarlierChildren)
{
    TPersaPQLCommand command;
    command.SetText(QStringLiteral("SELECT * FROM C WHERE a = 1 ORDER BY b"));
    const QString once = Dump(&command);
    // Reading the same text twice would double the children in the dump if the old ones were not
    // removed first.
    command.SetText(QStringLiteral("SELECT * FROM C WHERE a = 1 ORDER BY b"));
    EXPECT_EQ(Dump(&command), once);

    TPersaPQLReader reader(QStringLiteral("SELECT DISTINCT x FROM D"));
    reader.ReadObject(&command);
    ASSERT_NE(command.Order(), nullptr);
    ASSERT_NE(command.Clause(), nullptr);
    // DISTINCT, x and D come from the second text; the WHERE and ORDER BY parts survive from the
    // first, because the second has neither.
    EXPECT_EQ(command.Text(), QStringLiteral("SELECT DISTINCT x FROM D WHERE a = 1 ORDER BY b"));

    command.Clear();
    EXPECT_EQ(command.ObjectCount(), 0);
    EXPECT_FALSE(command.Distinct());
    EXPECT_EQ(command.Specifier(), nullptr);
    EXPECT_EQ(command.Text(), QString());
}

TEST(PersaPQL, NodesKnowTheirTree)
{
    TPersaPQLCommand command;
    command.SetText(QStringLiteral("SELECT a.b.c FROM ANY C WHERE x = :p"));
    EXPECT_TRUE(command.Any());
    EXPECT_EQ(command.ResultClassName(), QStringLiteral("C"));
    // Must hold before the static_cast below, which does no check of its own.
    ASSERT_TRUE(command.Specifier()->IsPath());
    auto* path = static_cast<TPersaPQLPath*>(command.Specifier()->Operand());
    // The index is inclusive: for a.b.c, index 1 takes the first two names.
    EXPECT_EQ(path->SubPath(1), QStringLiteral("a.b"));
    EXPECT_EQ(path->Root(), &command);
    EXPECT_EQ(path->Owner(), command.Specifier());
    EXPECT_TRUE(path->InheritsFrom(TPersaPQLOperand::ClassInfo()));
    // The child fields are published under their own names.
    EXPECT_EQ(GetObjectProp(command, QStringLiteral("Specifier")), command.Specifier());
    // A Boolean property is read through its ordinal value, so 0 stands for not distinct.
    EXPECT_EQ(GetOrdProp(command, QStringLiteral("Distinct")), 0);

    // A constant keyword is never a path, in any case.
    TPersaPQLCommand keyword;
    // The tokenised word keeps the spelling of the input, hence Constant:Self, yet it must be
    // recognised as a keyword whatever its case.
    keyword.SetText(QStringLiteral("SELECT * FROM C WHERE Self = nil"));
    EXPECT_EQ(Dump(keyword.Clause()->Expression()), QStringLiteral("Expression[Term[Constant:Self]]"));

    // Passing the command to the constructor enters the node among its children, and the
    // destructor takes it out again; a node that stayed listed after delete would leave a dangling
    // pointer.
    auto* constant = new TPersaPQLConstant(&command);
    constant->SetValue(QStringLiteral("*"));
    EXPECT_TRUE(constant->IsSelf());
    const int count = command.ObjectCount();
    delete constant;
    EXPECT_EQ(command.ObjectCount(), count - 1);
}

// The parser recurses on nesting, so 5000 open brackets must end in an ordinary exception before
// the call stack runs out.
TEST(PersaPQL, DeepNestingIsRefused)
{
    const QString deep = QStringLiteral("SELECT * FROM C WHERE ") + QString(5000, u'(');
    const ParseFailure failure = ParseError(deep);
    EXPECT_EQ(failure.className, QStringLiteral("EPersaPQLError"));
    EXPECT_TRUE(failure.message.startsWith(QStringLiteral("Comando troppo annidato"))) << failure.message.toStdString();

    // The limit must still leave room for long but ordinary conditions. AND binds tighter than =,
    // so every round nests one clause deeper; for i = 3 it appends " AND a3 = 3", arg filling both
    // places. The chain is already canonical, so it must come back unchanged.
    QString chain = QStringLiteral("SELECT * FROM C WHERE a = 0");
    for (int i = 0; i < 100; ++i)
        chain += QStringLiteral(" AND a%1 = %1").arg(i);
    TPersaPQLCommand command;
    ASSERT_NO_THROW(command.SetText(chain));
    EXPECT_EQ(command.Text(), chain);
}

// AtInstance lets the parser ask which node could start here before choosing a branch, so it must
// leave the reader where it was. Offset 0 lies before the two leading blanks, which shows that not
// even those were skipped for good.
TEST(PersaPQL, ProbesNeverConsume)
{
    TPersaPQLReader reader(QStringLiteral("  SELECT x"));
    EXPECT_TRUE(TPersaPQLObject::AtInstance<TPersaPQLCommand>(&reader));
    EXPECT_FALSE(TPersaPQLObject::AtInstance<TPersaPQLParam>(&reader));
    EXPECT_FALSE(TPersaPQLObject::AtInstance<TPersaPQLCommand>(nullptr));
    EXPECT_EQ(reader.Position().Offset, 0);
    // Blanks alone hold no token, so a probe at the end of the text answers false instead of
    // throwing.
    TPersaPQLReader empty(QStringLiteral("   "));
    EXPECT_FALSE(TPersaPQLObject::AtInstance<TPersaPQLPath>(&empty));
}

namespace {

// Writes keywords in lower case and every path with a prefix; counts runs.
class TLowerTranslator : public TPersaPQLTranslator
{
public:
    int Runs = 0;
    // Returning true tells the writer that the keyword is done. The blank is added here because
    // the default writing is bypassed.
    bool TranslateKeyword(const QString& keyword, TPersaPQLStatementWriter& writer) override
    {
        writer.WriteString(keyword.toLower() + u' ');
        return true;
    }
    // A false result leaves the node to the default writing, which goes on to its children, so
    // paths nested in a WHERE clause still arrive here.
    bool TranslateObject(const TPersaPQLObject* object, TPersaPQLStatementWriter& writer) override
    {
        if (auto* path = dynamic_cast<const TPersaPQLPath*>(object)) {
            writer.WriteString(QStringLiteral("t.") + path->Text());
            return true;
        }
        return false;
    }

protected:
    // The command must already be parsed when translation starts, which the check before the
    // inherited call confirms.
    void Translate() override
    {
        ++Runs;
        EXPECT_NE(Command(), nullptr);
        TPersaPQLTranslator::Translate();
    }
};

} // namespace

// Follows one translator through its states: no text, a valid text, the same text again, and a
// text that fails to parse. Runs shows when a translation really took place.
TEST(PersaPQLTranslator, TranslatesOnlyNewTextsThatParse)
{
    TLowerTranslator translator;
    EXPECT_THROW(translator.Command(), EPersaError);
    translator.SetCommandText(QString());
    EXPECT_EQ(translator.Runs, 0);

    translator.SetCommandText(QStringLiteral("select a from C where b = 1"));
    EXPECT_EQ(translator.Runs, 1);
    EXPECT_EQ(translator.StatementText(), QStringLiteral("select t.a from C where t.b = 1"));
    // Setting an equal text is a no-op, so Runs stays at 1.
    translator.SetCommandText(QStringLiteral("select a from C where b = 1"));
    EXPECT_EQ(translator.Runs, 1);

    // After the failure the previous text is still reported, but the parsed command is gone, so
    // Command() throws as it did before the first text.
    EXPECT_THROW(translator.SetCommandText(QStringLiteral("select from")), EPersaError);
    EXPECT_EQ(translator.CommandText(), QStringLiteral("select a from C where b = 1"));
    EXPECT_THROW(translator.Command(), EPersaError);

    try {
        TStringStream stream;
        // The constructor itself refuses a null translator, so no writer can exist without one.
        TPersaPQLStatementWriter writer(nullptr, &stream);
        FAIL() << "no exception";
    } catch (const EPersaPQLError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Traduttore non assegnato"));
    }
}

TEST(PersaPQLTranslator, SubqueryCorrelationNeedsARelationalTranslator)
{
    TLowerTranslator translator;
    try {
        // Setting the text also translates it, so the USING attribute, which this translator
        // cannot resolve, already fails here.
        translator.SetCommandText(QStringLiteral("SELECT * FROM C WHERE EXISTS(SELECT * FROM ANY D USING c)"));
        FAIL() << "no exception";
    } catch (const EPersaPQLError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impossibile ottenere i metadati per l'attributo USING ('c')"));
    }
}

TEST(PersaQueryCommand, WalksAttributePathsThroughTheModel)
{
    // The two classes go into the model that PersaModel() returns, not into a private one, which
    // is why the test deletes them at the end.
    TPersaClassMetadatas* classes = PersaModel()->ClassMetadatas();
    TPersaClassMetadata* order = classes->Add();
    order->SetName(QStringLiteral("TPqlOrder"));
    TPersaAttributeMetadata* customer = order->AttributeMetadatas()->Add();
    customer->SetName(QStringLiteral("Customer"));
    customer->SetAttributeType(TPersaAttributeType::atReference);
    // The reference is held by class name, so it can be set before the class TPqlCustomer has been
    // added.
    customer->SetObjectClassName(QStringLiteral("TPqlCustomer"));
    TPersaClassMetadata* customerClass = classes->Add();
    customerClass->SetName(QStringLiteral("TPqlCustomer"));
    TPersaAttributeMetadata* name = customerClass->AttributeMetadatas()->Add();
    name->SetName(QStringLiteral("Name"));
    name->SetAttributeType(TPersaAttributeType::atString);

    TPersaQueryCommand command;
    // Selecting a reference attribute changes the result class to the class it points to, while *
    // below keeps the class named after FROM.
    command.SetText(QStringLiteral("SELECT Customer FROM TPqlOrder"));
    EXPECT_EQ(command.ResultClassName(), QStringLiteral("TPqlCustomer"));
    // The lookup ignores case and follows the reference from Customer to the Name attribute of
    // TPqlCustomer.
    EXPECT_EQ(command.FindAttributeMetadata(QStringLiteral("customer.name")), name);
    try {
        // The first step succeeds and the second fails, so the message must name the class reached
        // by then, not the class of the query.
        command.FindAttributeMetadata(QStringLiteral("Customer.Code"));
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Attributo 'Code' non trovato per la classe TPqlCustomer "));
    }
    command.SetText(QStringLiteral("SELECT * FROM TPqlOrder"));
    EXPECT_EQ(command.ResultClassName(), QStringLiteral("TPqlOrder"));
    // An unknown class is no syntax error; it surfaces when the metadata are asked for.
    command.SetText(QStringLiteral("SELECT * FROM TPqlNone"));
    EXPECT_THROW(command.ObjectClassMetadata(), EPersaError);

    delete customerClass;
    delete order;
}
