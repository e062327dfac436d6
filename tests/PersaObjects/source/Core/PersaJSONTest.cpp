/*
 * Pins down the JSON text layer from both sides: trees built in code are written and parsed back,
 * and malformed texts must be refused with the place of the error. One sample tree is compared
 * with a stored file byte for byte, so a change in the writer's layout, member order or escaping
 * shows up there. Numbers are checked as texts, because the tree keeps the digits it was given.
 * Failures of the parser surface as EPersaStreamError, whose message carries line and column.
 */
#include "PersaJSON.h"
#include "PersaStreamable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <limits>

namespace {

QByteArray readData(const char* name)
{
    // TAVORIN_TEST_DATA has to expand to a string literal, because it is joined to the suffix at
    // compile time.
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/persa/") + QLatin1String(name));
    // A failed EXPECT does not leave the function: readAll then yields no bytes and the caller's
    // comparison fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Gives a null string when the text parses, so a caller's contains() check fails if an expected
// error never comes. Other exception types pass through to the test.
QString errorOf(const QByteArray& text)
{
    try {
        PersaParseJson(text);
    } catch (const EPersaStreamError& e) {
        return e.Message();
    }
    return QString();
}

// A tree with what QJsonDocument would change: members out of alphabetical
// order, a currency and a 64-bit integer it would round, escapes and a lone
// surrogate, empty containers.
TPersaJsonValue sampleTree()
{
    TPersaJsonValue root = TPersaJsonValue::Object();
    root.Add(QStringLiteral("ClassName"), TPersaJsonValue::String(QStringLiteral("TSample")));
    // Passed as text because its 19 significant digits are more than a double can hold.
    root.Add(QStringLiteral("Amount"), TPersaJsonValue::Number(QStringLiteral("922337203685477.5807")));
    root.Add(QStringLiteral("Big"), TPersaJsonValue::Number(std::numeric_limits<int64_t>::max()));
    root.Add(QStringLiteral("Small"), TPersaJsonValue::Number(std::numeric_limits<int64_t>::min()));
    root.Add(QStringLiteral("Ratio"), TPersaJsonValue::Number(0.1));
    root.Add(QStringLiteral("Huge"), TPersaJsonValue::Number(1e300));
    // The character after 0xd800 is no low surrogate, so the surrogate stays unpaired, while
    // U+1F600 becomes a valid pair in UTF-16.
    root.Add(QStringLiteral("Text"),
             TPersaJsonValue::String(QStringLiteral("a\"b\\c/\n\t\x01\x7f") + QChar(0xd800) + QStringLiteral("é€")
                                     + QString::fromUcs4(U"\U0001F600")));
    root.Add(QStringLiteral("Yes"), TPersaJsonValue::Boolean(true));
    root.Add(QStringLiteral("None"), TPersaJsonValue::Null());
    root.Add(QStringLiteral("Empty"), TPersaJsonValue::Array());
    TPersaJsonValue list = TPersaJsonValue::Array();
    // A plain 1 would convert equally well to int64_t and to double, so the cast is needed to
    // choose the overload.
    list.Append(TPersaJsonValue::Number(int64_t(1)));
    list.Append(TPersaJsonValue::Object());
    TPersaJsonValue inner = TPersaJsonValue::Object();
    inner.Add(QStringLiteral("z"), TPersaJsonValue::Boolean(false));
    // Negative zero equals zero when compared as a double, so only the number's text can show a
    // lost sign.
    inner.Add(QStringLiteral("a"), TPersaJsonValue::Number(-0.0));
    list.Append(inner);
    root.Add(QStringLiteral("List"), list);
    return root;
}

} // namespace

TEST(PersaJsonText, WritesTheExpectedBytesAndReadsThemBack)
{
    const TPersaJsonValue tree = sampleTree();
    const QByteArray written = PersaJsonToUtf8(tree);
    // The file is opened without text translation, so line endings and trailing bytes in it count
    // too.
    EXPECT_EQ(written, readData("JsonSample.json"));
    const TPersaJsonValue read = PersaParseJson(written);
    EXPECT_EQ(read, tree);
    EXPECT_EQ(PersaJsonToUtf8(read), written);
    // The compact form reads back to the same tree as well.
    EXPECT_EQ(PersaParseJson(PersaJsonToUtf8(tree, false)), tree);
    // The lone surrogate survives the UTF-8 text as an escape.
    EXPECT_TRUE(written.contains("\\ud800"));
}

TEST(PersaJsonText, DoublesUseTheShortestTextThatReadsBack)
{
    // Includes a subnormal (1e-320) and the largest finite double, where a text with too few
    // digits or a clipped exponent would read back as another value.
    const double cases[] = {0.1, 1.0 / 3, 1e-320, std::numeric_limits<double>::max(), -2.5, 123456789012.0};
    for (double d : cases) {
        const QString text = TPersaJsonValue::Number(d).Text();
        EXPECT_TRUE(PersaIsJsonNumber(text)) << text.toStdString();
        // Exact equality is intended: a tolerance would hide a lost last digit.
        EXPECT_EQ(text.toDouble(), d) << text.toStdString();
    }
    // The loop would also accept 0.10000000000000001, so this is the check that asks for the
    // shortest form.
    EXPECT_EQ(TPersaJsonValue::Number(0.1).Text(), QStringLiteral("0.1"));
    EXPECT_THROW(TPersaJsonValue::Number(std::numeric_limits<double>::quiet_NaN()), EPersaStreamError);
    EXPECT_THROW(TPersaJsonValue::Number(std::numeric_limits<double>::infinity()), EPersaStreamError);
    EXPECT_THROW(TPersaJsonValue::Number(QStringLiteral("01")), EPersaStreamError);
}

TEST(PersaJsonText, RefusesMalformedTextWithLineAndColumn)
{
    struct Case
    {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"", "line 1, column 1"},
        {"  \n ", "line 2, column 2"},
        {"{", "line 1, column 2"},
        {"[1,]", "line 1, column 4"},
        {"[1 2]", "line 1, column 4"},
        {"{\"a\" 1}", "line 1, column 6"},
        {"{\"a\":1,}", "line 1, column 8"},
        {"{a:1}", "line 1, column 2"},
        {"{\n  \"a\": tru\n}", "line 2, column 8"},
        {"01", "line 1, column 1"},
        {"1.", "line 1, column 1"},
        {"-", "line 1, column 1"},
        {".5", "line 1, column 1"},
        {"1e", "line 1, column 1"},
        {"\"abc", "line 1, column 5"},
        {"\"a\tb\"", "line 1, column 3"},
        {"\"\\x\"", "line 1, column 3"},
        {"\"\\u12g4\"", "line 1, column 6"},
        {"[1] [2]", "line 1, column 5"},
        {"'a'", "line 1, column 1"},
        {"NaN", "line 1, column 1"},
        {"{\"a\":1}}", "line 1, column 8"},
        {"[\"\xff\"]", "line 1, column 3"},
    };
    for (const Case& c : cases) {
        const QByteArray text(c.text);
        // Qt's parser must reject each text too, which guards against a case that is in fact valid
        // JSON.
        QJsonParseError qtError;
        QJsonDocument::fromJson(text, &qtError);
        EXPECT_NE(qtError.error, QJsonParseError::NoError) << c.text;
        const QString message = errorOf(text);
        EXPECT_TRUE(message.contains(QLatin1String(c.where))) << c.text << " -> " << message.toStdString();
    }
}

TEST(PersaJsonText, RefusesRepeatedMembersAndDeepNesting)
{
    // The error points at the second name: after the line break comes one space, so its quote
    // stands in column 2.
    EXPECT_TRUE(errorOf("{\"a\":1,\n \"a\":2}").contains(QLatin1String("line 2, column 2")));
    TPersaJsonValue object = TPersaJsonValue::Object();
    object.Add(QStringLiteral("a"), TPersaJsonValue::Null());
    EXPECT_THROW(object.Add(QStringLiteral("a"), TPersaJsonValue::Null()), EPersaStreamError);
    // Names differing only in case are two members.
    EXPECT_NO_THROW(object.Add(QStringLiteral("A"), TPersaJsonValue::Null()));

    // The limit is inclusive: exactly PersaJsonMaxDepth open arrays still parse, and one more is
    // refused.
    const QByteArray deepest = QByteArray(PersaJsonMaxDepth, '[') + QByteArray(PersaJsonMaxDepth, ']');
    EXPECT_EQ(PersaParseJson(deepest).Kind(), TPersaJsonValue::TKind::jkArray);
    const QByteArray tooDeep = QByteArray(PersaJsonMaxDepth + 1, '[') + QByteArray(PersaJsonMaxDepth + 1, ']');
    EXPECT_TRUE(errorOf(tooDeep).contains(QLatin1String("nested too deep")));
}

TEST(PersaJsonText, KeepsNumberTextsAndEscapedCharacters)
{
    const TPersaJsonValue value =
        PersaParseJson(QByteArray("\xef\xbb\xbf[1E+2, -0.000, 18446744073709551616, \"\\u00e9\\/\\ud83d\\ude00\"]"));
    ASSERT_EQ(value.Items().size(), 4u);
    EXPECT_EQ(value.Items()[0].Text(), QStringLiteral("1E+2"));
    EXPECT_EQ(value.Items()[1].Text(), QStringLiteral("-0.000"));
    EXPECT_EQ(value.Items()[2].Text(), QStringLiteral("18446744073709551616"));
    EXPECT_EQ(value.Items()[3].Text(), QStringLiteral("é/") + QString::fromUcs4(U"\U0001F600"));
}
