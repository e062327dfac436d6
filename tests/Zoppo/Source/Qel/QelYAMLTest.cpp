/*
 * Feeds YAML text to the reader, inspects the resulting tree, writes it again and compares the
 * text or the bytes. Most cases rest on one rule: what the writer produces must read back as the
 * same names, values and data types, and a value without such a form is refused with an exception.
 * Value attributes (quote, "|" or ">") and annotations (comment and blank lines) travel with the
 * nodes so that a file keeps its look. The helpers at the top build CR LF text, take ownership of
 * loaded trees and catch error messages. Nesting limits, failed writes and the reuse of one reader
 * are tested near the end.
 */
#include "QelYAML.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The folder comes from a macro set by the build and is joined to the rest as adjacent string
// literals.
QString dataFile(const char* name)
{
    return QStringLiteral(TAVORIN_TEST_DATA "/qel/") + QLatin1String(name);
}

// A file that cannot be opened fails the test but does not stop it, and the result is then an
// empty array.
QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// The lines joined with CR LF, each line ended.
QString lines(std::initializer_list<const char*> items)
{
    QString text;
    for (const char* line : items)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}

// The loader returns a new tree that the caller has to free; wrapping it here keeps the tests free
// of that duty. A temporary such as read(text)->... lives to the end of its statement.
std::unique_ptr<TQelTree> read(const QString& text)
{
    return std::unique_ptr<TQelTree>(TQelYAMLReader::LoadTreeFromStringNew(text));
}

// Gives the message of the reader's error, or a null text when the text loads. Other kinds of
// exception pass through and fail the test.
QString errorOf(const QString& text)
{
    try {
        read(text);
    } catch (const EQelError& e) {
        return e.Message();
    }
    return QString();
}

QString typeOf(TQelNode* node)
{
    return node->DataType()->GetTypeName();
}

// Equal names, values and data types all the way down.
void expectSameTree(TQelTree* a, TQelTree* b, const QString& path = QString())
{
    // The counts must agree before the loop uses one index for both trees. A failed ASSERT leaves
    // just this call, so the nodes beside it are still compared.
    ASSERT_EQ(a->ChildCount(), b->ChildCount()) << path.toStdString();
    for (int i = 0; i < a->ChildCount(); ++i) {
        TQelNode* x = a->Children(i);
        TQelNode* y = b->Children(i);
        EXPECT_EQ(x->Name(), y->Name()) << path.toStdString();
        EXPECT_EQ(x->AsString(), y->AsString()) << x->GetPath().toStdString();
        // A node without a value has nothing in the text that could carry a type, so types are
        // compared for nodes with a value.
        if (!x->IsNull()) {
            EXPECT_EQ(typeOf(x), typeOf(y)) << x->GetPath().toStdString();
        }
        expectSameTree(x, y, x->GetPath());
    }
}

} // namespace

TEST(QelYAML, ReadsTheSmallExampleAndWritesTheSameBytes)
{
    TQelTree tree;
    TQelYAMLReader reader;
    reader.LoadTreeFromFile(&tree, dataFile("small.yaml"));
    ASSERT_EQ(tree.ChildCount(), 2);
    EXPECT_EQ(tree.GetString(QStringLiteral("Name")), QStringLiteral("Test"));
    TQelNode* id = tree.FindNode(QStringLiteral("Fields/Id"));
    // An unquoted value gets its type from its look, while the quoted one below stays a String.
    EXPECT_EQ(typeOf(id), QStringLiteral("Integer"));
    EXPECT_EQ(id->AsInteger(), 5);
    TQelNode* descr = tree.FindNode(QStringLiteral("Fields/Descr"));
    EXPECT_EQ(typeOf(descr), QStringLiteral("String"));
    // The quote is remembered on the node, which lets the writer put it back and reproduce the
    // file.
    EXPECT_EQ(descr->ValueAttributes(), QStringLiteral("\""));

    TBytesStream stream;
    TQelYAMLWriter().SaveTreeToStream(&tree, &stream);
    EXPECT_EQ(stream.Bytes(), readBytes(dataFile("small.yaml")));
    // Written further into a stream, the text carries no byte-order mark.
    TQelYAMLWriter().SaveTreeToStream(&tree, &stream);
    // The UTF-8 byte-order mark takes three bytes and is written at the start of a stream alone,
    // so two writes give twice the file less 3.
    EXPECT_EQ(stream.Bytes().size(), 2 * readBytes(dataFile("small.yaml")).size() - 3);
}

TEST(QelYAML, FileRoundTripKeepsEveryByte)
{
    for (const char* name : {"small.yaml", "model.yaml"}) {
        TQelTree tree;
        TQelYAMLReader().LoadTreeFromFile(&tree, dataFile(name));
        QTemporaryDir dir;
        // Neither "sub" nor "folder" exists yet; SaveTree has to create both.
        const QString out = dir.filePath(QStringLiteral("sub/folder/out.yaml"));
        TQelYAMLWriter::SaveTree(&tree, out);
        EXPECT_EQ(readBytes(out), readBytes(dataFile(name))) << name;
    }
}

TEST(QelYAML, ModelFileValuesAndAnnotations)
{
    std::unique_ptr<TQelTree> tree(TQelYAMLReader::LoadTree(dataFile("model.yaml")));
    // The lines above a node are its annotations, and a blank line counts as an empty one.
    EXPECT_EQ(tree->Children(0)->AnnotationList(), (QStringList{"# Model of the customers table", ""}));
    EXPECT_EQ(typeOf(tree->FindNode(QStringLiteral("Created"))), QStringLiteral("Date"));
    EXPECT_EQ(typeOf(tree->FindNode(QStringLiteral("Ratio"))), QStringLiteral("Float"));
    // The leading zeros must survive, so the value cannot have gone through a number.
    EXPECT_EQ(tree->GetString(QStringLiteral("Code")), QStringLiteral("0012"));
    EXPECT_EQ(tree->GetString(QStringLiteral("Note")), QStringLiteral("  padded  "));
    EXPECT_EQ(tree->GetString(QStringLiteral("Quote")), QStringLiteral("say \"hi\""));
    // A "#" further along in a value belongs to it; it does not begin a comment.
    EXPECT_EQ(tree->GetString(QStringLiteral("Hash")), QStringLiteral("value # not a comment"));
    // Lists in brackets are not interpreted and stay plain text.
    EXPECT_EQ(tree->GetString(QStringLiteral("Flow")), QStringLiteral("[a, b]"));
    EXPECT_NE(tree->FindChild(QStringLiteral("Key:with:colons")), nullptr);
    EXPECT_NE(tree->FindChild(QStringLiteral("\"quoted\" name")), nullptr);
    TQelNode* description = tree->FindNode(QStringLiteral("Fields/Description"));
    EXPECT_EQ(description->AnnotationList(), QStringList{QString()});
    EXPECT_EQ(description->GetString(QStringLiteral("Tabbed")), QStringLiteral("col1\tcol2"));
    // A folded block comes back as one line, its pieces joined by single blanks.
    EXPECT_EQ(description->GetString(QStringLiteral("Hint")),
              QStringLiteral("A long explanation of the field that the writer folds at forty-five "
                             "columns so the text stays readable."));
    // In a literal block the line breaks stay, and so does the indentation beyond that of the
    // first line.
    EXPECT_EQ(description->GetString(QStringLiteral("Script")),
              QStringLiteral("line one\r\n  indented line\r\n\r\nafter a blank line"));
    TQelNode* date = description->FindNode(QStringLiteral("Looks like a date"));
    // Text in a block is a String even if it looks like a date.
    EXPECT_EQ(typeOf(date), QStringLiteral("String"));
    EXPECT_EQ(date->ValueAttributes(), QStringLiteral("|"));
    EXPECT_EQ(tree->FindNode(QStringLiteral("Fields/CustomerId"))->AnnotationList(),
              QStringList{QStringLiteral("# the key")});
}

TEST(QelYAML, SyntaxErrorsNameTheLineAndItsNumber)
{
    // Line numbers count from 1. An indentation must equal one that is still open: after levels 0
    // and 4, a line indented by 2 fits neither. The first line sets the outermost level, so
    // starting at 2 and going back to 0 is an error as well. The tab check covers comments too.
    struct Case
    {
        QString text;
        QString message;
    } cases[] = {
        {lines({"a: 1", "b:\tx"}),
         QStringLiteral("YAML syntax error. Tab character (#9) not allowed. Use spaces only for indentation. "
                        "Line: b:\tx (line 2)")},
        {lines({"a: 1", "- item"}), QStringLiteral("YAML syntax error. Missing \":\" in line: - item (line 2)")},
        {lines({"\"abc: 1"}), QStringLiteral("YAML syntax error. Bad quoting in line: \"abc: 1 (line 1)")},
        {lines({"a:", "    b: 1", "  c: 2"}),
         QStringLiteral("YAML syntax error. Indentation error in line:   c: 2 (line 3)")},
        {lines({"  a: 1", "  b: 2", "c: 3"}),
         QStringLiteral("YAML syntax error. Indentation error in line: c: 3 (line 3)")},
        {lines({"# comment\ta"}),
         QStringLiteral("YAML syntax error. Tab character (#9) not allowed. Use spaces only for indentation. "
                        "Line: # comment\ta (line 1)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.text), c.message) << c.text.toStdString();
    // A line without a name fails as a broken precondition, the way an empty name does in
    // AddChild, and not as a syntax error.
    EXPECT_THROW(read(lines({": value"})), EAssertionFailed);
}

TEST(QelYAML, LoadTreeFromFileReportsTheFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bad.yaml"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain line feeds are accepted and counted as lines just like CR LF.
    file.write("a: 1\n- x\n");
    file.close();
    TQelTree tree;
    try {
        TQelYAMLReader().LoadTreeFromFile(&tree, name);
        FAIL();
    } catch (const EQelError& e) {
        // The file loader wraps the reader's message and adds the file name, keeping the line and
        // its number.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error YAML syntax error. Missing \":\" in line: - x (line 2) while loading file ")
                      + name + u'.');
    }
    EXPECT_EQ(tree.ChildCount(), 1); // what was read before the error stays
    // A file that cannot be opened raises its own exception type, without the wrapping.
    EXPECT_THROW(TQelYAMLReader().LoadTreeFromFile(&tree, dir.filePath(QStringLiteral("none.yaml"))), EFOpenError);

}

TEST(QelYAML, IndentationLevels)
{
    // Going back to level 0 closes level 4, and "d" may open it again.
    auto tree = read(lines({"a:", "    b: 1", "c: 2", "d:", "    e: 3"}));
    EXPECT_EQ(tree->GetInteger(QStringLiteral("a/b")), 1);
    EXPECT_EQ(tree->GetInteger(QStringLiteral("d/e")), 3);
    EXPECT_EQ(tree->ChildCount(), 3);
}

TEST(QelYAML, SubsetDetails)
{
    // The name ends at the first colon followed by a blank, so "a: b" is the value. A leading dash
    // is part of the name, "|-" is no block marker, and a quoted "|" is just text.
    auto tree = read(lines({"key: a: b", "- x: 1", "k2: |-", "k3: \"|\""}));
    EXPECT_EQ(tree->GetString(QStringLiteral("key")), QStringLiteral("a: b"));
    EXPECT_EQ(tree->GetInteger(QStringLiteral("- x")), 1);
    EXPECT_EQ(tree->GetString(QStringLiteral("k2")), QStringLiteral("|-"));
    EXPECT_EQ(tree->GetString(QStringLiteral("k3")), QStringLiteral("|"));

    auto blocks = read(lines({"key: |", "    line1", "  line2", "other: >", "  aaa", "  bbb"}));
    // The first line is indented by 4, so 4 characters are cut from the second one too: "  line2"
    // loses its two blanks and "li".
    EXPECT_EQ(blocks->GetString(QStringLiteral("key")), QStringLiteral("line1\r\nne2"));
    EXPECT_EQ(blocks->GetString(QStringLiteral("other")), QStringLiteral("aaa bbb"));
    EXPECT_EQ(blocks->FindNode(QStringLiteral("other"))->ValueAttributes(), QStringLiteral(">"));

    auto trailing = read(lines({"a: 1", "# kept"}));
    EXPECT_EQ(trailing->ChildCount(), 1);
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(trailing.get()), lines({"a: 1", "# kept"}));

    TQelTree empty;
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(&empty), QString());
}

TEST(QelYAML, HandWrittenFilesChangeOnlyAsDocumented)
{
    // An empty line inside a block ends it: the block goes on, the blank
    // line becomes an annotation of the next node and moves below the block.
    auto block = read(lines({"key: |", "  line1", "", "  line2", "next: 1"}));
    // The lines on both sides of the blank one are joined directly; the blank leaves no gap in the
    // value.
    EXPECT_EQ(block->GetString(QStringLiteral("key")), QStringLiteral("line1\r\nline2"));
    EXPECT_EQ(block->FindNode(QStringLiteral("next"))->AnnotationList(), QStringList{QString()});
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(block.get()), lines({"key: |", "  line1", "  line2", "", "next: 1"}));

    auto tree = read(lines({"  # indented comment", "flag: true", "Fields:", "    # deep", "  x: 1"}));
    // Comments are written at the level of the node below them, whatever indentation they had, and
    // a Boolean is written as "True".
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(tree.get()),
              lines({"# indented comment", "flag: True", "Fields:", "  # deep", "  x: 1"}));
}

TEST(QelYAML, AValueOfSeveralQuotedPartsKeepsAllItsText)
{
    // A value counts as quoted when its first quote is closed by the last one, with each quote
    // between them doubled. The quotes around "Yes" close early, so the whole text stays as it is.
    // In the last case the final two quotes read as one doubled quote, giving a" with the outer
    // quote still open.
    struct Case
    {
        const char* line;
        QString value;
        bool quoted;
        const char* written; // when it differs from the line
    } cases[] = {
        {"k: \"Yes\" or \"No\"", QStringLiteral("\"Yes\" or \"No\""), false, nullptr},
        {"k: \"\"x\"", QStringLiteral("\"\"x\""), false, nullptr},
        {"k: \"say \"\"hi\"\"\"", QStringLiteral("say \"hi\""), true, nullptr},
        // an unclosed quote is closed on writing
        {"k: \"a\"\"", QStringLiteral("a\""), true, "k: \"a\"\"\""},
    };
    for (const Case& c : cases) {
        auto tree = read(lines({c.line}));
        TQelNode* node = tree->Children(0);
        EXPECT_EQ(node->AsString(), c.value) << c.line;
        EXPECT_EQ(node->ValueAttributes() == QStringLiteral("\""), c.quoted) << c.line;
        // Without a separate expected text, the line itself must come back.
        EXPECT_EQ(TQelYAMLWriter::TreeAsString(tree.get()), lines({c.written ? c.written : c.line})) << c.line;
    }
}

TEST(QelYAML, LoadingIntoANodeFillsTheNodeItself)
{
    TQelNode node;
    // With a node as target, the first line fills that node and the indented lines become its
    // children. A tree as target would get "Root" as a child.
    TQelYAMLReader().LoadTreeFromString(&node, lines({"Root: 1", "  a: x", "  b: y"}));
    EXPECT_EQ(node.Name(), QStringLiteral("Root"));
    EXPECT_EQ(node.AsInteger(), 1);
    EXPECT_EQ(node.ChildCount(), 2);
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(&node), lines({"Root: 1", "  a: x", "  b: y"}));
}

TEST(QelYAML, WrittenTreesReadBackAsTheSameTree)
{
    TQelTree tree;
    // These texts look like numbers, dates, markers or comments, or hold blanks and breaks that
    // plain YAML values lose. The writer has to quote or block them so that each reads back as a
    // String.
    struct Value
    {
        const char* name;
        QString text;
    } strings[] = {
        {"number", QStringLiteral("12")},          {"float", QStringLiteral("1.5")},
        {"bool", QStringLiteral("true")},          {"date", QStringLiteral("04/03/2012")},
        {"time", QStringLiteral("10:30:00")},      {"blanks", QStringLiteral("  x  ")},
        {"quotes", QStringLiteral("\"q\"")},       {"bar", QStringLiteral("|")},
        {"gt", QStringLiteral(">")},               {"tab", QStringLiteral("a\tb")},
        {"lines", QStringLiteral("a\r\nb\r\n")},   {"first empty", QStringLiteral("\r\nx")},
        {"hash", QStringLiteral("#x")},
        {"plain", QStringLiteral("plain text")},
    };
    for (const Value& v : strings)
        tree.SetString(QString::fromLatin1(v.name), v.text);
    // Names can need quoting as well: one that begins with "#" would read as a comment, and one
    // with a colon and a blank would end too early.
    tree.SetString(QStringLiteral("#name"), QStringLiteral("x"));
    tree.SetString(QStringLiteral("\"quoted"), QStringLiteral("x"));
    tree.SetString(QStringLiteral("with: colon"), QStringLiteral("x"));
    // Long enough to be folded over several lines. The double blank has to survive, although the
    // reader puts a single blank between folded lines.
    TQelNode* folded = tree.SetString(QStringLiteral("folded"),
                                      QStringLiteral("word word word word word word word word word word word "
                                                     "word  double blank word word word word word end"));
    folded->SetValueAttributes(QStringLiteral(">"));
    tree.SetInteger(QStringLiteral("int"), 42);
    tree.SetFloat(QStringLiteral("ratio"), 0.125);
    TQelNode* when = tree.AddChild(QStringLiteral("when"));
    // 0.4375 of a day is 10:30, and it is exact in binary, so the text form loses nothing.
    when->SetAsDateTime(QDateToDays(QDate(2024, 1, 15)) + 0.4375);

    // Writing, reading and writing again must give the same text, which shows that one pass
    // already reaches a stable form.
    const QString text = TQelYAMLWriter::TreeAsString(&tree);
    auto back = read(text);
    expectSameTree(&tree, back.get());
    for (const Value& v : strings)
        EXPECT_EQ(typeOf(back->FindChild(QString::fromLatin1(v.name))), QStringLiteral("String")) << v.name;
    // ... and a file the writer produced is stable.
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(back.get()), text);
}

TEST(QelYAML, LoneLineBreaksAreWrittenAsBlockLines)
{
    TQelTree tree;
    // A lone carriage return or line feed cannot be told apart in a block, so both become a line
    // end there and read back as CR LF.
    tree.SetString(QStringLiteral("cr"), QStringLiteral("a\rb"));
    tree.SetString(QStringLiteral("lf"), QStringLiteral("a\nb"));
    const QString text = TQelYAMLWriter::TreeAsString(&tree);
    EXPECT_EQ(text, lines({"cr: |", "  a", "  b", "lf: |", "  a", "  b"}));
    EXPECT_EQ(read(text)->GetString(QStringLiteral("cr")), QStringLiteral("a\r\nb"));
}

TEST(QelYAML, NonTextValuesAreWrittenAsText)
{
    TQelTree tree;
    tree.AddChild(QStringLiteral("blob"))->SetAsBytes(QByteArray("abc"));
    // Bytes, currency and Boolean have no notation of their own in the file and are written in
    // their text form.
    tree.AddChild(QStringLiteral("money"))->SetAsCurrency(Currency::FromDouble(12.5));
    tree.AddChild(QStringLiteral("yes"))->SetAsBoolean(true);
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(&tree), lines({"blob: abc", "money: 12.5", "yes: True"}));
}

TEST(QelYAML, WritingUsesFixedSettingsNotTheLocale)
{
    // German uses a decimal comma and other date separators. If they reached the file, it could
    // not be read on another machine.
    ScopedLocale locale(QStringLiteral("de_DE"));
    TQelTree tree;
    tree.SetFloat(QStringLiteral("ratio"), 1.5);
    TQelNode* date = tree.AddChild(QStringLiteral("date"));
    date->SetAsDate(QDateToDays(QDate(2012, 3, 4)));
    // Day before month: the 4th of March.
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(&tree), lines({"ratio: 1.5", "date: 04/03/2012"}));
}

TEST(QelYAML, AMultiLineValueBesideChildrenIsRefused)
{
    TQelTree tree;
    TQelNode* node = tree.SetString(QStringLiteral("a"), QStringLiteral("x\r\ny"));
    // Block lines and children would both be indented below the name, and the reader could not
    // tell them apart.
    node->AddChild(QStringLiteral("child"), Variant(1));
    EXPECT_THROW(TQelYAMLWriter::TreeAsString(&tree), EQelError);

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("keep.yaml"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old: 1\r\n");
    file.close();
    EXPECT_THROW(TQelYAMLWriter::SaveTree(&tree, name), EQelError);
    // The refusal comes before the existing file is touched, so its old content is still there.
    EXPECT_EQ(readBytes(name), QByteArray("old: 1\r\n"));
}

TEST(QelYAML, ReadsUtf16WithByteOrderMark)
{
    QString text = lines({"name: città"});
    // FF FE marks little-endian UTF-16. The length is passed to the constructor explicitly, as the
    // bytes are raw data.
    QByteArray bytes("\xFF\xFE", 2);
    // Two bytes per character, copied in the memory order of the host, which therefore has to be
    // little-endian to agree with the mark.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    TBytesStream stream(bytes);
    TQelTree tree;
    TQelYAMLReader().LoadTreeFromStream(&tree, &stream);
    EXPECT_EQ(tree.GetString(QStringLiteral("name")), QStringLiteral("città"));
}

TEST(QelYAML, HandWrittenValuesAreWrittenBackUnchanged)
{
    // Each line reads as a value whose written form is the line itself: a
    // time of day, texts that the platform's number conversions would take
    // for hexadecimal numbers, NaN or infinity, and an integer beyond 32 bits.
    struct Case
    {
        const char* line;
        const char* type;
    } cases[] = {
        {"Start: 10:30:00", "Time"},   {"Price: $10", "String"},  {"Model: X1", "String"},
        {"Code: 0x10", "String"},      {"Name: Nan", "String"},   {"Unit: Inf", "String"},
        {"Card: 4111111111111111", "Integer"},
    };
    for (const Case& c : cases) {
        const QString text = lines({c.line});
        auto tree = read(text);
        EXPECT_EQ(typeOf(tree->Children(0)), QString::fromLatin1(c.type)) << c.line;
        // The written line must equal the one read, so a number-like text may not be normalised:
        // "0x10" must not become 16.
        EXPECT_EQ(TQelYAMLWriter::TreeAsString(tree.get()), text) << c.line;
    }
}

TEST(QelYAML, TimesAreWrittenAsTimesOfDay)
{
    TQelTree tree;
    tree.AddChild(QStringLiteral("t"))->SetAsTime(0.4375);
    // A time of zero is written as day zero of the date count, 30/12/1899.
    tree.AddChild(QStringLiteral("midnight"))->SetAsTime(0);
    tree.AddChild(QStringLiteral("dt"))->SetAsDateTime(QDateToDays(QDate(2024, 1, 15)) + 0.4375);
    const QString text = TQelYAMLWriter::TreeAsString(&tree);
    EXPECT_EQ(text, lines({"t: 10:30:00", "midnight: 30/12/1899", "dt: 15/01/2024 10:30:00"}));
    auto back = read(text);
    expectSameTree(&tree, back.get());
    // An exact comparison works because 0.4375 is 7/16.
    EXPECT_EQ(back->FindNode(QStringLiteral("t"))->AsTime(), 0.4375);
}

TEST(QelYAML, ValuesWithoutAFaithfulFormAreRefused)
{
    // The reader cuts every line of a block by the indentation of its first
    // line: a block whose first line starts with a blank would lose text.
    for (const char* value : {"  SELECT a\r\nFROM t", "   \r\nb", " \tx"}) {
        TQelTree tree;
        // One level down, so that the message has to show the whole path "a/sql".
        tree.AddChild(QStringLiteral("a"))->SetString(QStringLiteral("sql"), QString::fromLatin1(value));
        try {
            TQelYAMLWriter::TreeAsString(&tree);
            // ADD_FAILURE records the miss and lets the remaining values run, where FAIL would
            // leave the test.
            ADD_FAILURE() << value;
        } catch (const EQelError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Node a/sql has a value with line breaks or tabs that starts "
                                                  "with a blank: it cannot be written to YAML."));
        }
    }
    // A node without a name would make the whole file unreadable.
    TQelTree tree;
    // AddChild refuses an empty name but SetName takes it, so such a node can exist and the writer
    // has to check for it.
    tree.AddChild(QStringLiteral("a"))->AddChild(QStringLiteral("b"))->SetName(QString());
    try {
        TQelYAMLWriter::TreeAsString(&tree);
        FAIL();
    } catch (const EQelError& e) {
        // Without a name, the node is described by its place among its parent's children, counted
        // from 1.
        EXPECT_EQ(e.Message(), QStringLiteral("Node number 1 below \"a\" has no name: it cannot be written to YAML."));
    }
}

TEST(QelYAML, BlockMarkersGiveWayWhereABlockWouldNotReadBack)
{
    TQelTree tree;
    // A block starting with " x" would take that blank for indentation and lose it, so the writer
    // quotes the value in spite of the marker.
    tree.SetString(QStringLiteral("literal"), QStringLiteral(" x"))->SetValueAttributes(QStringLiteral("|"));
    tree.SetString(QStringLiteral("folded"), QStringLiteral("  y"))->SetValueAttributes(QStringLiteral(">"));
    tree.SetInteger(QStringLiteral("parent"), 5);
    TQelNode* p = tree.FindNode(QStringLiteral("parent"));
    // A node with children cannot be a block either, so the marker is dropped and 5 is written
    // plainly, which also lets it read back as an Integer.
    p->SetValueAttributes(QStringLiteral("|"));
    p->AddChild(QStringLiteral("child"), Variant(1));
    // Bytes written as text need the same care: without quotes the leading blanks would be lost.
    tree.AddChild(QStringLiteral("blob"))->SetAsBytes(QByteArray("  12"));
    const QString text = TQelYAMLWriter::TreeAsString(&tree);
    EXPECT_EQ(text, lines({"literal: \" x\"", "folded: \"  y\"", "parent: 5", "  child: 1", "blob: \"  12\""}));
    auto back = read(text);
    EXPECT_EQ(back->GetString(QStringLiteral("literal")), QStringLiteral(" x"));
    EXPECT_EQ(typeOf(back->FindNode(QStringLiteral("parent"))), QStringLiteral("Integer"));
    EXPECT_EQ(back->GetString(QStringLiteral("blob")), QStringLiteral("  12"));
}

TEST(QelYAML, LoadingIntoANodeKeepsItsCommentsAndBlocks)
{
    // Loaded twice into one node, a block gains no leading line break.
    const QString text = lines({"# about the root", "Root: |", "  a", "  b"});
    TQelNode node;
    // The second pass meets a node that already has a value. A reader that appended block lines to
    // it would put a line break in front.
    for (int load = 0; load < 2; ++load) {
        TQelYAMLReader().LoadTreeFromString(&node, text);
        EXPECT_EQ(node.AsString(), QStringLiteral("a\r\nb")) << load;
    }
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(&node), text);
    // Loading into the used node must replace its old block marker, value and annotations and
    // bring in a child with a comment of its own.
    const QString withChild = lines({"# about the root", "Root: \"12\"", "  # about x", "  x: 1"});
    TQelYAMLReader().LoadTreeFromString(&node, withChild);
    EXPECT_EQ(node.ValueAttributes(), QStringLiteral("\""));
    EXPECT_EQ(node.Children(0)->AnnotationList(), QStringList{QStringLiteral("# about x")});
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(&node), withChild);
}

TEST(QelYAML, FilesSavedAsAnsiKeepTheirCharacters)
{
    // A lone E0 is not valid UTF-8, so the first file is read as ANSI. The same letter in valid
    // UTF-8 needs no byte-order mark to be recognised, and in the last case the mark must not
    // become part of the name.
    struct Case
    {
        QByteArray bytes;
        QString value;
    } cases[] = {
        {QByteArray("name: citt\xE0\r\n"), QStringLiteral("citt\u00E0")},
        {QByteArray("name: citt\xC3\xA0\r\n"), QStringLiteral("citt\u00E0")},
        {QByteArray("\xEF\xBB\xBFname: \xE2\x82\xAC\r\n"), QStringLiteral("\u20AC")},
    };
    for (const Case& c : cases) {
        TBytesStream stream(c.bytes);
        TQelTree tree;
        TQelYAMLReader().LoadTreeFromStream(&tree, &stream);
        EXPECT_EQ(tree.GetString(QStringLiteral("name")), c.value) << c.bytes.toStdString();
    }
}

TEST(QelYAML, AReaderStartsEveryFileAfresh)
{
    // The first file ends inside a block; the second starts indented.
    TQelYAMLReader reader;
    TQelTree first, second;
    // Ends with a block still open and an indentation of 2. If either stayed in the reader, the
    // next text would be taken for block lines or measured against the wrong level.
    reader.LoadTreeFromString(&first, lines({"a: |", "  x"}));
    reader.LoadTreeFromString(&second, lines({"  b: 1", "  c: 2"}));
    EXPECT_EQ(second.ChildCount(), 2);
    EXPECT_EQ(second.GetInteger(QStringLiteral("b")), 1);
}

// A device that refuses the data half-way (here the file-size limit, as a
// full disk would) leaves the file that was there, and the error says what
// failed and where.
TEST(QelYAML, AWriteFailingHalfWayKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("model.yaml"));
    {
        // The inner scope closes the old file before the size limit is set and before SaveTree
        // replaces it.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old: content\r\n");
    }
    TQelTree tree;
    // 2000 lines come to far more than the 4096 bytes allowed below, so the write has to break off
    // part of the way.
    for (int i = 0; i < 2000; ++i)
        tree.AddChild(QStringLiteral("Node%1").arg(i))->SetAsString(QStringLiteral("value %1").arg(i));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. When it is ignored, the write returns an
    // error that the writer can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from a copy leaves the hard limit alone; a process may raise its soft limit again
    // only up to that.
    rlimit tiny = saved;
    tiny.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    QString message;
    try {
        TQelYAMLWriter::SaveTree(&tree, out);
    } catch (const Exception& e) {
        // The message is kept for later, because the limit holds for the whole process and should
        // be lifted before results are checked or logged.
        message = e.Message();
    }
    // Limit and signal handling are put back on both paths, with and without an exception.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write file \"%1\".").arg(out))) << message.toStdString();
    EXPECT_EQ(readBytes(out), QByteArray("old: content\r\n"));
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("model.yaml")});
}

namespace {

// A chain of `depth` nodes, each one indented one space deeper.
QString ramp(int depth)
{
    // ramp(3) gives "n0: v", " n1: v" and "  n2: v", so line number and nesting level are the
    // same.
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QString(i, u' ') + QStringLiteral("n%1: v\r\n").arg(i);
    return text;
}

// Follows the first child at each step, which is enough for the single chains used here, and loops
// instead of recursing so that depth costs no stack.
int depthOf(TQelTree* tree)
{
    int depth = 0;
    for (; tree->ChildCount() > 0; tree = tree->Children(0))
        ++depth;
    return depth;
}

} // namespace

// Nesting is capped where the text is read: a tree that loads can be
// written, copied and freed; one level more names its line.
TEST(QelYAML, NestingDeeperThanTheCapIsRefusedWithItsLine)
{
    std::unique_ptr<TQelTree> deepest = read(ramp(MaxYAMLDepth));
    EXPECT_EQ(depthOf(deepest.get()), MaxYAMLDepth);
    const QString text = TQelYAMLWriter::TreeAsString(deepest.get());
    // Written with the writer's own indentation, the deepest tree still loads, so the limit counts
    // levels and not blanks.
    EXPECT_EQ(depthOf(read(text).get()), MaxYAMLDepth);
    // Copying walks the levels as well and has to manage the deepest tree that can be loaded.
    TQelTree copy;
    copy.Assign(deepest.get());
    EXPECT_EQ(depthOf(&copy), MaxYAMLDepth);

    // Level and line number agree in a ramp, so the first line too deep is MaxYAMLDepth + 1. The
    // chain of 5000 stops at that same line, and a comment in front moves it down by one.
    struct Case
    {
        const char* what;
        QString text;
        int line;
    };
    const Case cases[] = {
        {"one level more", ramp(MaxYAMLDepth + 1), MaxYAMLDepth + 1},
        {"far deeper", ramp(5000), MaxYAMLDepth + 1},
        {"after a comment", QStringLiteral("# head\r\n") + ramp(MaxYAMLDepth + 1), MaxYAMLDepth + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = errorOf(c.text);
        EXPECT_TRUE(message.startsWith(QStringLiteral("YAML syntax error. Nesting deeper than 256 levels in line: ")))
            << message.left(120).toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("(line %1)").arg(c.line))) << message.right(40).toStdString();
    }
    // Read into a node, the node itself is the first level.
    TQelNode node;
    // The node takes the first line itself, so the chain below it is one shorter and a full ramp
    // still fits.
    EXPECT_NO_THROW(TQelYAMLReader().LoadTreeFromString(&node, ramp(MaxYAMLDepth)));
    EXPECT_THROW(TQelYAMLReader().LoadTreeFromString(&node, ramp(MaxYAMLDepth + 1)), EQelError);

    // A tree built deeper in code is refused by the writer, naming the node.
    TQelTree built;
    TQelTree* parent = &built;
    // The "<=" makes one level more than the limit. AddChild sets no limit of its own, so the
    // writer has to refuse the tree.
    for (int i = 0; i <= MaxYAMLDepth; ++i)
        parent = parent->AddChild(QStringLiteral("n"));
    try {
        TQelYAMLWriter::TreeAsString(&built);
        ADD_FAILURE() << "written";
    } catch (const EQelError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nested deeper than 256 levels"))) << e.Message().toStdString();
    }
}

// Blocks of many lines read whole, in both forms, also when a blank line
// interrupts them, and a syntax error after a block keeps the block read.
TEST(QelYAML, LongBlocksReadWhole)
{
    // Both texts grow by the same lines and differ in the marker, so one list of expected lines
    // serves for both: joined with CR LF for "|" and with a blank for ">".
    QString literal = QStringLiteral("a: |\r\n");
    QString folded = QStringLiteral("b: >\r\n");
    QStringList expected;
    for (int i = 0; i < 20000; ++i) {
        expected << QStringLiteral("line %1").arg(i);
        literal += QStringLiteral("  line %1\r\n").arg(i);
        folded += QStringLiteral("  line %1\r\n").arg(i);
    }
    EXPECT_EQ(read(literal)->Children(0)->AsString(), expected.join(QStringLiteral("\r\n")));
    EXPECT_EQ(read(folded)->Children(0)->AsString(), expected.join(u' '));

    // The blank line interrupts the first block without ending its value, and the block after it
    // must not collect lines or the marker from the one before.
    std::unique_ptr<TQelTree> gap = read(lines({"a: |", "  one", "", "  two", "b: >", "  x", "  y"}));
    ASSERT_EQ(gap->ChildCount(), 2);
    EXPECT_EQ(gap->Children(0)->AsString(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(gap->Children(0)->ValueAttributes(), QStringLiteral("|"));
    EXPECT_EQ(gap->Children(1)->AsString(), QStringLiteral("x y"));
    EXPECT_EQ(gap->Children(1)->ValueAttributes(), QStringLiteral(">"));

    TQelTree half;
    // The fault is in a line after the block, so the lines gathered for "a" have to reach the node
    // even though the read ends with an exception.
    EXPECT_THROW(TQelYAMLReader().LoadTreeFromString(&half, QStringLiteral("a: |\r\n  one\r\n  two\r\nno colon\r\n")),
                 EQelError);
    ASSERT_EQ(half.ChildCount(), 1);
    EXPECT_EQ(half.Children(0)->AsString(), QStringLiteral("one\r\ntwo"));
}

// Comment and blank lines after the last node are the user's too: they are
// written back at the end, and each read starts without the last file's.
TEST(QelYAML, LinesAfterTheLastNodeAreWrittenAtTheEnd)
{
    struct Case
    {
        const char* name;
        QString text;
        QStringList trailing;
        QString written;
    };
    // These lines have no node below them and are kept by the tree in their order. They are
    // written without indentation, so "  # below b" comes back at the left edge. An open block
    // ends before them and does not take them in.
    const Case cases[] = {
        {"comment", lines({"a: 1", "# end"}), {QStringLiteral("# end")}, lines({"a: 1", "# end"})},
        {"blank lines", lines({"a: 1", "", ""}), {QString(), QString()}, lines({"a: 1", "", ""})},
        {"nested last node", lines({"a:", "  b: 1", "  # below b", "", "# last"}),
         {QStringLiteral("# below b"), QString(), QStringLiteral("# last")},
         lines({"a:", "  b: 1", "# below b", "", "# last"})},
        {"after a block", lines({"a: |", "  x", "  y", "# end"}), {QStringLiteral("# end")},
         lines({"a: |", "  x", "  y", "# end"})},
        {"comments only", lines({"# only", ""}), {QStringLiteral("# only"), QString()}, lines({"# only", ""})},
        {"empty text", QString(), {}, QString()},
        {"none", lines({"a: 1"}), {}, lines({"a: 1"})},
    };
    // One reader and one tree serve every case in turn, so anything left over from one would
    // appear in the next.
    TQelYAMLReader reader;
    TQelTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader and the tree of the case before hold lines of their own.
        tree.SetTrailingAnnotations({QStringLiteral("# stale")});
        reader.LoadTreeFromString(&tree, c.text);
        EXPECT_EQ(tree.TrailingAnnotations(), c.trailing);
        const QString written = TQelYAMLWriter::TreeAsString(&tree);
        EXPECT_EQ(written, c.written);
        TQelTree again;
        reader.LoadTreeFromString(&again, written);
        // What was written must read and write as the same text again, so closing lines neither
        // pile up nor get lost over repeated saves.
        EXPECT_EQ(TQelYAMLWriter::TreeAsString(&again), written);
    }

    // A copy of a tree takes them along.
    reader.LoadTreeFromString(&tree, lines({"a: 1", "# end"}));
    TQelTree copy;
    copy.Assign(&tree);
    EXPECT_EQ(TQelYAMLWriter::TreeAsString(&copy), lines({"a: 1", "# end"}));
}
