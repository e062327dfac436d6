/*
 * Checks the expansion of macros such as %DATE% inside a text. An engine holds a list of expanders
 * and rewrites the string given to Expand in place; names that no expander knows stay as they are.
 * An expander belongs to its engine from AddExpander until it is removed, which is why the tests
 * create them with new and seldom delete one. Tests that depend on the time use an engine with a
 * fixed clock, while others build an engine with just the expander they need or call an expander
 * directly.
 */
#include "QelMacros.h"
#include "QelTree.h"

#include "DateTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// An engine with the standard expanders and a fixed clock:
// Tuesday 16 January 2024, 09:05:07.
struct ClockedEngine
{
    TQelMacroExpansionEngine engine;
    ClockedEngine()
    {
        AddStandardMacroExpanders(&engine);
        // The fraction is the time of day in seconds over the seconds of a day: 32707 / 86400 for
        // 09:05:07.
        engine.SetOnGetDateTime([] { return QDateToDays(QDate(2024, 1, 16)) + (9 * 3600 + 5 * 60 + 7) / 86400.0; });
        engine.SetOnGetFormatSettings([] {
            // These patterns shape %DATE%, %TIME% and %DATETIME%; macros such as %YYYYMMDD_DATE%
            // carry their layout in their name.
            TFormatSettings fs = TFormatSettings::Invariant();
            fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
            fs.ShortTimeFormat = QStringLiteral("hh:nn");
            return fs;
        });
    }
    // Expand changes its argument, so a copy is expanded and the caller's text stays untouched.
    QString expand(const QString& text)
    {
        QString t = text;
        engine.Expand(t);
        return t;
    }
};

// ASSERT_TRUE needs a function returning void and leaves only this function, so the calling test
// goes on after a failure. The file is closed on return, and its bytes can then be read by an
// expander.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(QelMacros, DateAndTimeMacrosUseTheEngineClock)
{
    ClockedEngine e;
    // %WEEKDAYNR% counts from Sunday as 1, so Tuesday is 3, while the ISO number counts from
    // Monday and gives 2. MM is the month in %MM_DATE% (01) but the minutes in %MM_TIME% (05). A
    // leading %Q% puts the value of the next macro in single quotes.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%DATE%", "16/01/2024"},           {"%YESTERDAY%", "15/01/2024"},
        {"%TOMORROW%", "17/01/2024"},       {"%TIME%", "09:05"},
        {"%DATETIME%", "16/01/2024 09:05"}, {"%Q%DATE%", "'16/01/2024'"},
        {"%YYYYMMDD_DATE%", "20240116"},    {"%YYYYMMDD_YESTERDAY%", "20240115"},
        {"%YYMMDD_TOMORROW%", "240117"},    {"%MMDD_DATE%", "0116"},
        {"%DD_DATE%", "16"},                {"%MM_DATE%", "01"},
        {"%YYYY_DATE%", "2024"},            {"%WEEKDAYNAME_SHORT%", "Tue"},
        {"%WEEKDAYNAME_LONG%", "Tuesday"},  {"%WEEKDAYNR%", "3"},
        {"%ISOWEEKDAYNR%", "2"},            {"%HHMMSS_TIME%", "090507"},
        {"%HHMM_TIME%", "0905"},            {"%HH_TIME%", "09"},
        {"%MM_TIME%", "05"},                {"%SS_TIME%", "07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.expand(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(QelMacros, PathEntityAndGuidMacros)
{
    ClockedEngine e;
    // The macro's value ends in a slash, so a file name can follow it directly.
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    EXPECT_EQ(e.expand(QStringLiteral("%Q%APP_PATH%")), u'\'' + folder + u'\'');
    EXPECT_EQ(e.expand(QStringLiteral("%APP_PATH%x")), folder + u'x');
    EXPECT_EQ(e.expand(QStringLiteral("%APP_VERSION%/%APP_VERSION_FULL%")), QStringLiteral("0.0/0.0.0"));
    EXPECT_EQ(e.expand(QStringLiteral("a%TAB%b%Q%TAB%")), QStringLiteral("a\tb'\t'"));
    // This macro is %SPACE without a closing percent sign; one that follows is ordinary text and
    // stays.
    EXPECT_EQ(e.expand(QStringLiteral("a%SPACE%b")), QStringLiteral("a %b"));
    EXPECT_EQ(e.expand(QStringLiteral("a%SPACEb")), QStringLiteral("a b"));
    const QString guid = e.expand(QStringLiteral("%GUID%"));
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters; the compact form has the
    // digits only.
    EXPECT_EQ(guid.size(), 38);
    const QString two = e.expand(QStringLiteral("%GUID% %GUID% %COMPACT_GUID%"));
    // Both %GUID% calls in one text get the same value. The first takes positions 0 to 37, the
    // second starts at 39 after the blank, and the compact one at 39 + 38 + 1 = 78.
    EXPECT_EQ(two.left(38), two.mid(39, 38));
    EXPECT_EQ(two.mid(78).size(), 32);
    EXPECT_EQ(e.expand(QStringLiteral("%NOT_A_MACRO%")), QStringLiteral("%NOT_A_MACRO%"));
}

TEST(QelMacros, TranslationForm)
{
    ClockedEngine e;
    // A text that begins with the _( form is left whole. Further inside a text the form is
    // replaced by its content, except when it is empty or never closed.
    EXPECT_EQ(e.expand(QStringLiteral("_(Hello) and _(World)")), QStringLiteral("_(Hello) and _(World)"));
    EXPECT_EQ(e.expand(QStringLiteral("Say _(Hello) and _(World)")), QStringLiteral("Say Hello and World"));
    EXPECT_EQ(e.expand(QStringLiteral("x _() y _(open")), QStringLiteral("x _() y _(open"));
}

TEST(QelMacros, CommandLineSwitches)
{
    TQelMacroExpansionEngine engine;
    // The program name gives no entry. The switch marks -, / and -- are stripped and the next
    // argument becomes the value; user occurs twice and the later value, ann, wins.
    engine.AddExpander(new TQelCmdLineParamMacroExpander({"prog", "-mode", "fast", "/user", "bob", "--user", "ann"}));
    auto* expander = static_cast<TQelCmdLineParamMacroExpander*>(engine.Expanders(0));
    EXPECT_EQ(expander->Params(), (QStringList{"mode=fast", "user=ann"}));
    // Switch names are case-sensitive, so %Cmd:USER% finds nothing and stays.
    QString text = QStringLiteral("%Cmd:user% %Q%Cmd:mode% %Cmd:USER%");
    engine.Expand(text);
    EXPECT_EQ(text, QStringLiteral("ann 'fast' %Cmd:USER%"));
}

TEST(QelMacros, FileMacroWithParameters)
{
    QTemporaryDir dir;
    // Only two arguments are passed below, so P2 becomes empty. The byte E9 is é in Latin-1 but
    // not valid UTF-8 by itself, so the file cannot be read strictly as UTF-8.
    writeFile(dir.filePath(QStringLiteral("part.txt")), "a=%%P0%% b=%%P1%% c=%%P2%% caf\xE9");
    writeFile(dir.filePath(QStringLiteral("two words.txt")), "spaced");
    TQelMacroExpansionEngine engine;
    auto* file = new TQelFileMacroExpander;
    file->SetDefaultPath(dir.path());
    engine.AddExpander(file);
    QString text = QStringLiteral("[%FILE(part.txt,x,y)%] [%FILE(missing.txt)%]");
    engine.Expand(text);
    EXPECT_EQ(text, QStringLiteral("[a=x b=y c= café] []"));
    // A file name with a blank has to be quoted; without quotes the call expands to an empty text.
    text = QStringLiteral("%FILE(two words.txt)%|%FILE(\"two words.txt\")%");
    engine.Expand(text);
    EXPECT_EQ(text, QStringLiteral("|spaced"));
    // Index 9 lies past the single argument and Px has no number; both placeholders become empty.
    EXPECT_EQ(TQelFileMacroExpander::ReplaceFileParameters(QStringLiteral("%%P9%%-%%Px%%"), {"a"}),
              QStringLiteral("-"));
}

TEST(QelMacros, ExpansionThatNeverEndsRaises)
{
    QTemporaryDir dir;
    const QString self = dir.filePath(QStringLiteral("self.txt"));
    // The file calls itself, so each expansion adds an x and one more call. The engine has to give
    // up with an error, as the text would otherwise grow without end.
    writeFile(self, ("x%FILE(" + self + ")%").toUtf8());
    QString text = QStringLiteral("%FILE(") + self + QStringLiteral(")%");
    EXPECT_THROW(DefaultMacroExpansionEngine()->Expand(text), EQelError);

    TQelTree tree;
    // The same endless growth through a tree value that refers to itself.
    tree.SetString(QStringLiteral("a"), QStringLiteral("x%Config:a%"));
    TQelMacroExpansionEngine engine;
    engine.AddExpander(new TQelTreeMacroExpander(&tree, QStringLiteral("Config")));
    QString grows = QStringLiteral("%Config:a%");
    EXPECT_THROW(engine.Expand(grows), EQelError);
}

TEST(QelMacros, FileNameToUrl)
{
    TQelMacroExpansionEngine engine;
    engine.AddExpander(new TQelFileNameToUrlMacroExpander);
    QString text = QStringLiteral("%FILENAME_TO_URL(C:\\dir\\f.txt)%");
    engine.Expand(text);
    EXPECT_EQ(text, QStringLiteral("file:///C:/dir/f.txt"));
    // The quotes hold an empty file name, which is refused by an assertion and not turned into a
    // bare file URL.
    text = QStringLiteral("%FILENAME_TO_URL(\"\")%");
    EXPECT_THROW(engine.Expand(text), EAssertionFailed);
}

TEST(QelMacros, DisablingIsPerThread)
{
    ClockedEngine e;
    // The switch is static and bound to the thread, not to the engine, so without the matching
    // enable call it would carry over into later tests on this thread.
    TQelMacroExpansionEngine::DisableForCurrentThread();
    EXPECT_EQ(e.expand(QStringLiteral("%DATE%")), QStringLiteral("%DATE%"));
    QString other;
    // The new thread still expands macros. Joining at once makes it sure that the result is
    // complete before it is read.
    std::thread([&] { other = e.expand(QStringLiteral("%DATE%")); }).join();
    EXPECT_EQ(other, QStringLiteral("16/01/2024"));
    TQelMacroExpansionEngine::EnableForCurrentThread();
    EXPECT_EQ(e.expand(QStringLiteral("%DATE%")), QStringLiteral("16/01/2024"));
}

TEST(QelMacros, EngineChainAndOwnership)
{
    // Declared first and so destroyed last, after the engine that refers to it.
    TQelMacroExpansionEngine previous;
    previous.AddExpander(new TQelEntityMacroExpander);
    TQelMacroExpansionEngine engine(&previous);
    auto* path = new TQelPathMacroExpander;
    engine.AddExpander(path);
    EXPECT_THROW(engine.AddExpander(path), EAssertionFailed);
    EXPECT_EQ(engine.IndexOfExpander(path), 0);
    // The engine's own path expander does not know %TAB%; the result comes from the previous
    // engine in the chain.
    QString text = QStringLiteral("%TAB%");
    engine.Expand(text);
    EXPECT_EQ(text, QStringLiteral("\t"));
    // Removing an expander hands it back to the caller, who has to delete it; removing null just
    // returns false.
    EXPECT_TRUE(engine.RemoveExpander(path));
    EXPECT_FALSE(engine.RemoveExpander(nullptr));
    delete path;
    engine.AddExpander(new TQelSysMacroExpander);
    engine.AddExpander(new TQelFileMacroExpander);
    // Neither of the two expanders added is of exactly this class, yet one of them goes: derived
    // classes match as well.
    engine.RemoveExpanders(&TQelParameterizedMacroExpanderBase::ClassInfo());
    EXPECT_EQ(engine.ExpanderCount(), 1);
}

TEST(QelTreeMacroExpander, ReadsValuesOfTheTree)
{
    TQelTree tree;
    tree.SetString(QStringLiteral("Databases/Main"), QStringLiteral("x"));
    tree.SetString(QStringLiteral("Short"), QStringLiteral("1"));
    // The stored value is a macro itself and is expanded in turn, so the result is a year of four
    // characters.
    tree.SetString(QStringLiteral("Dated"), QStringLiteral("%YYYY_DATE%"));
    ClockedEngine e;
    e.engine.AddExpander(new TQelTreeMacroExpander(&tree, QStringLiteral("Config")));
    EXPECT_EQ(e.expand(QStringLiteral("a%Config:Databases/Main%b")), QStringLiteral("axb"));
    // The prefix before the colon is case-sensitive, but the path after it is not. A path that is
    // not in the tree leaves the macro as it stands.
    EXPECT_EQ(e.expand(QStringLiteral("a%config:Databases/Main%b")), QStringLiteral("a%config:Databases/Main%b"));
    EXPECT_EQ(e.expand(QStringLiteral("a%Config:databases/main%b")), QStringLiteral("axb"));
    EXPECT_EQ(e.expand(QStringLiteral("%Config:Missing%-%Config:Short%")), QStringLiteral("%Config:Missing%-1"));
    EXPECT_EQ(e.expand(QStringLiteral("%Config:Short%%Config:Short%%Config:Short%")), QStringLiteral("111"));
    EXPECT_EQ(e.expand(QStringLiteral("%Config:Dated%")).size(), 4);

    // Blanks in the prefix are not trimmed: only the macro written with the same blanks matches.
    TQelTreeMacroExpander spaced(&tree, QStringLiteral(" Config "));
    QString text = QStringLiteral("%Config:Short% % Config :Short%");
    spaced.Expand(text);
    EXPECT_EQ(text, QStringLiteral("%Config:Short% 1"));
}

namespace {

// Records the order in which the calls are expanded; two names when asked.
class TRecordingExpander : public TQelParameterizedMacroExpanderBase
{
public:
    explicit TRecordingExpander(QStringList names) : FNames(std::move(names)) {}
    QStringList order;

protected:
    QStringList GetMacroNames() override { return FNames; }
    QString ExpandParameterizedMacro(const QString& AName, const QStringList& AParams) override
    {
        // Joining by + shows how the arguments were split: A(1,2) is recorded as A:1+2.
        order << AName + u':' + AParams.join(u'+');
        return u'<' + AName + u'=' + AParams.join(u'+') + u'>';
    }

private:
    QStringList FNames;
};

} // namespace

// Every call of a text is expanded, the later ones first, however many there
// are: a text of many calls needs no deeper stack than one of two.
TEST(QelMacros, ParameterizedCallsAtAnyCount)
{
    struct Case
    {
        const char* what;
        QStringList names;
        QString text;
        QString expected;
        QStringList order;
    };
    // In the first row the unclosed %A(4 stays as text. With two names the order follows the
    // position in the text and not the name: A:4, B:3, A:2, B:1. In the last row B is not among
    // the names, so its call is left alone.
    const Case cases[] = {
        {"one name", {QStringLiteral("A")}, QStringLiteral("x%A(1,2)%y%A(3)%z%A(4"),
         QStringLiteral("x<A=1+2>y<A=3>z%A(4"), {QStringLiteral("A:3"), QStringLiteral("A:1+2")}},
        {"two names", {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("%B(1)%-%A(2)%-%B(3)%-%A(4)%"),
         QStringLiteral("<B=1>-<A=2>-<B=3>-<A=4>"),
         {QStringLiteral("A:4"), QStringLiteral("B:3"), QStringLiteral("A:2"), QStringLiteral("B:1")}},
        {"no call", {QStringLiteral("A")}, QStringLiteral("%A)% %B(1)%"), QStringLiteral("%A)% %B(1)%"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingExpander expander(c.names);
        QString text = c.text;
        expander.Expand(text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(expander.order, c.order);
    }
    struct Many
    {
        QStringList names;
        int count;
    };
    for (const Many& m : {Many{{QStringLiteral("A")}, 50000}, Many{{QStringLiteral("A"), QStringLiteral("B")}, 5000}}) {
        TRecordingExpander expander(m.names);
        QString text = QStringLiteral("%A(x)%").repeated(m.count);
        expander.Expand(text);
        EXPECT_EQ(text, QStringLiteral("<A=x>").repeated(m.count));
        EXPECT_EQ(expander.order.size(), m.count);
    }
}
