/*
 * Checks the access decisions of two controllers, one answering from a table and the null one. A
 * question goes through GetAccessGrantValue or IsAccessGranted, which combine the answer for the
 * mode with the one for "ALL" and fall back on a default. The log tests write Config() values
 * first, then call Init(), ask their questions and read the log file back as rows of fields.
 */
#include "ZoppoAccessControl.h"

#include "FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Answers from a table by mode; counts what it was asked.
class TableController : public TZAccessController
{
public:
    // A mode without an entry answers null, meaning undecided, which differs from an entry of 0, a
    // refusal.
    std::map<QString, Variant> Answers;
    // Holds "user/mode" in the order of asking; the resource is left out.
    QStringList Asked;

protected:
    Variant InternalGetAccessGrantValue(const QString& AUserId, const QString&, const QString& AMode) override
    {
        Asked << AUserId + u'/' + AMode;
        const auto it = Answers.find(AMode);
        return it == Answers.end() ? Variant::Null() : it->second;
    }
};

// Gives null a visible text, so that an expected value can tell it from an empty string.
QString text(const Variant& AValue)
{
    return AValue.IsNull() ? QStringLiteral("<null>") : VarToStr(AValue);
}

// Returns no rows if the file can't be opened, so the size checks fail before a row is accessed.
// The split ignores quotes: a separator inside a quoted field would yield an extra column.
QList<QStringList> readLog(const QString& AFileName, const QString& ASeparator)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // Text ending in a line break splits into a last empty piece, which must not count as a row.
    for (const QString& line : lines)
        if (!line.isEmpty())
            rows << line.split(ASeparator);
    return rows;
}

} // namespace

// For a standard mode a 0 from either side wins: MODIFY 1 with ALL 0 gives 0, and so does the
// reverse. If only one side answers, its value stands; the default counts only if neither does.
TEST(ZoppoAccessControl, GrantsCombineTheModeWithAll)
{
    struct Case
    {
        const char* mode;
        std::map<QString, Variant> answers;
        Variant defaultValue;
        const char* expected;
    };
    // Mode names are case-sensitive: "modify" is not a standard mode, so the 1 for "ALL" is
    // ignored and the null default comes back.
    const Case cases[] = {
        {"MODIFY", {{QStringLiteral("MODIFY"), Variant(1)}, {QStringLiteral("ALL"), Variant(0)}}, Variant::Null(), "0"},
        {"MODIFY", {{QStringLiteral("MODIFY"), Variant(0)}, {QStringLiteral("ALL"), Variant(1)}}, Variant::Null(), "0"},
        {"MODIFY", {{QStringLiteral("ALL"), Variant(1)}}, Variant::Null(), "1"},
        {"MODIFY", {{QStringLiteral("MODIFY"), Variant(1)}}, Variant::Null(), "1"},
        {"MODIFY", {}, Variant(7), "7"},
        // "ALL" is asked for the six standard modes only.
        {"EXPORT", {{QStringLiteral("ALL"), Variant(1)}}, Variant(0), "0"},
        {"EXPORT", {{QStringLiteral("EXPORT"), Variant(1)}, {QStringLiteral("ALL"), Variant(0)}}, Variant::Null(), "1"},
        {"modify", {{QStringLiteral("ALL"), Variant(1)}}, Variant::Null(), "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TableController controller;
        controller.Answers = c.answers;
        const Variant value = controller.GetAccessGrantValue(QStringLiteral("anna"), QStringLiteral("metadata://Model/Customer"),
                                                             QString::fromLatin1(c.mode), c.defaultValue);
        EXPECT_EQ(text(value), QString::fromLatin1(c.expected));
    }
}

TEST(ZoppoAccessControl, UsersWithoutNameAreAskedAboutResourcesWithoutNameAreNot)
{
    TableController controller;
    // The table refuses VIEW, so a grant further down can't have come from it.
    controller.Answers = {{QStringLiteral("VIEW"), Variant(0)}};
    EXPECT_FALSE(controller.IsAccessGranted(QString(), QStringLiteral("metadata://Model/Customer"), QStringLiteral("VIEW")));
    // One entry only: after a 0 for VIEW, "ALL" can't change the result and is not asked.
    EXPECT_EQ(controller.Asked, QStringList{QStringLiteral("/VIEW")});
    controller.Asked.clear();
    EXPECT_TRUE(controller.IsAccessGranted(QStringLiteral("anna"), QString(), QStringLiteral("VIEW")));
    EXPECT_TRUE(controller.Asked.isEmpty());
    EXPECT_THROW(controller.IsAccessGranted(QStringLiteral("anna"), QStringLiteral("x"), QString()), EAssertionFailed);
}

TEST(ZoppoAccessControl, TheNullControllerGrantsTheStandardModes)
{
    TZNullAccessController controller;
    EXPECT_EQ(controller.GetClassId(), QStringLiteral("Null"));
    for (const char* mode : {"VIEW", "RUN", "READ", "ADD", "MODIFY", "DELETE"})
        EXPECT_TRUE(controller.IsAccessGranted(QStringLiteral("u"), QStringLiteral("r"), QString::fromLatin1(mode))) << mode;
    // The null controller has no answer for EXPORT, and IsAccessGranted treats null as not
    // granted.
    EXPECT_FALSE(controller.IsAccessGranted(QStringLiteral("u"), QStringLiteral("r"), QStringLiteral("EXPORT")));
    // An undecided question returns the default as it is, even a value other than 0 or 1.
    EXPECT_EQ(text(controller.GetAccessGrantValue(QStringLiteral("u"), QStringLiteral("r"), QStringLiteral("EXPORT"),
                                                  Variant(3))),
              QStringLiteral("3"));
    EXPECT_FALSE(TZAccessController::IsStandardMode(QStringLiteral("view")));
    // The class id is "Null" but "null" finds it too, so the factory lookup ignores case. The
    // caller owns the created object.
    std::unique_ptr<TZAccessController> made(AccessControllerFactory()->CreateObject(QStringLiteral("null")));
    EXPECT_EQ(made->ClassName(), QStringLiteral("TZNullAccessController"));
}

// Two controllers use the same file in turn. The second must append to it without repeating the
// header.
TEST(ZoppoAccessControl, TheLogKeepsOneLineOfSixColumnsPerDecision)
{
    QTemporaryDir dir;
    // Neither "logs" nor "deep" exists yet, so the controller has to create both folders.
    const QString fileName = dir.filePath(QStringLiteral("logs/deep/access.log"));
    ScopedFormatSettings settings(TFormatSettings::Invariant());
    {
        // The block ends this controller's life before the next one opens the file.
        TZNullAccessController controller;
        controller.Config()->SetString(QStringLiteral("Log/FileName"), fileName);
        controller.Init();
        controller.IsAccessGranted(QStringLiteral("anna"), QStringLiteral("metadata://Model/Customer"), QStringLiteral("VIEW"));
        // CR, LF and tab would break the row and column layout, so each becomes one space in the
        // log; CR LF therefore leaves two spaces after "bad".
        controller.IsAccessGranted(QStringLiteral("bad\r\nuser\tname"), QStringLiteral("r"), QStringLiteral("EXPORT"));
        // A question without a resource is granted without a decision and leaves no line.
        controller.IsAccessGranted(QStringLiteral("anna"), QString(), QStringLiteral("VIEW"));
    }
    {
        TZNullAccessController controller;
        controller.Config()->SetString(QStringLiteral("Log/FileName"), fileName);
        controller.Init();
        controller.IsAccessGranted(QStringLiteral("carl"), QStringLiteral("r"), QStringLiteral("DELETE"));
    }
    const QList<QStringList> rows = readLog(fileName, QStringLiteral("\t"));
    // One header, two lines from the first controller and one from the second.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0), (QStringList{QStringLiteral("DateTime"), QStringLiteral("UserId"), QStringLiteral("ResourceURI"),
                                       QStringLiteral("Mode"), QStringLiteral("DefaultValue"), QStringLiteral("Result")}));
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 6);
    // Starts at column 1 because the time in column 0 differs from run to run.
    EXPECT_EQ(rows.at(1).mid(1), (QStringList{QStringLiteral("anna"), QStringLiteral("metadata://Model/Customer"),
                                              QStringLiteral("VIEW"), QStringLiteral("<null>"), QStringLiteral("1")}));
    EXPECT_EQ(rows.at(2).mid(1, 2), (QStringList{QStringLiteral("bad  user name"), QStringLiteral("r")}));
    // The log shows the undecided value itself, not the false that IsAccessGranted makes of it.
    EXPECT_EQ(rows.at(2).last(), QStringLiteral("<null>"));
    EXPECT_EQ(rows.at(3).at(1), QStringLiteral("carl"));
}

TEST(ZoppoAccessControl, QuotedLogFields)
{
    // Declared before the controller, so the controller is destroyed before the folder is removed.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("access.log"));
    TZNullAccessController controller;
    controller.Config()->SetString(QStringLiteral("Log/FileName"), fileName);
    // The delimiter encloses each field, numbers too, and is doubled inside it: say "hi" becomes
    // "say ""hi""".
    controller.Config()->SetString(QStringLiteral("Log/FieldDelimiter"), QStringLiteral("\""));
    controller.Config()->SetBoolean(QStringLiteral("Log/IncludeHeader"), false);
    controller.Init();
    controller.IsAccessGranted(QStringLiteral("say \"hi\""), QStringLiteral("r"), QStringLiteral("RUN"));
    // The controller is still alive here, so a line must have reached the file by the time
    // IsAccessGranted returns.
    const QList<QStringList> rows = readLog(fileName, QStringLiteral("\t"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).size(), 6);
    EXPECT_EQ(rows.at(0).at(1), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(rows.at(0).at(5), QStringLiteral("\"1\""));
}

TEST(ZoppoAccessControl, ALogFolderThatCannotBeMadeNamesThePath)
{
    QTemporaryDir dir;
    // A plain file stands where the log path needs a folder, so "file/sub" can't be created.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TZNullAccessController controller;
    controller.Config()->SetString(QStringLiteral("Log/FileName"), dir.filePath(QStringLiteral("file/sub/access.log")));
    // Caught by hand because the message is examined as well as the type.
    try {
        controller.Init();
        // Reached only if Init() raises nothing; FAIL() then records the failure and leaves the
        // test.
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(dir.filePath(QStringLiteral("file/sub")))) << e.Message().toStdString();
    }
}
