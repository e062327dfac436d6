// The Markdown help set: pages, index entries and the files of a saved set.
#include "PzHelpMarkdown.h"

#include "Exceptions.h"
#include "PzMultiLanguage.h"
#include "StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TAppLanguage;

// A file that cannot be opened gives "<missing>", so a comparison with "" still tells an empty
// file from an absent one.
QByteArray Bytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Callers pass *Rows(...) straight into CreateHelpPage. The temporary list lives until that
// statement ends, which is enough because the set copies the rows.
std::unique_ptr<TStringList> Rows(std::initializer_list<const char*> lines)
{
    auto rows = std::make_unique<TStringList>();
    for (const char* line : lines)
        rows->Add(QString::fromUtf8(line));
    return rows;
}

// The current language is shared by the whole process, so it is saved and set to English before a
// test and put back after it; a test may switch it freely.
class MarkdownHelpSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // With the slash at the end a file name can simply be appended, and OutputPath can be
        // compared with it directly.
        FRoot = FDir.path() + u'/';
        FSavedLanguage = CurrentLanguage;
        SetCurrentLanguage(mlEnglish);
    }
    void TearDown() override { SetCurrentLanguage(FSavedLanguage); }

    QTemporaryDir FDir;
    QString FRoot;
    // TearDown runs even when the check in SetUp fails; this value is then the one that gets
    // restored.
    TAppLanguage FSavedLanguage = mlItalian;
};

} // namespace

TEST_F(MarkdownHelpSet, PagesAreWrittenInPageIdOrderWithTheIndexAndTheContent)
{
    TMDHelpStructure help;
    help.HelpContent()->Add("# Model");
    help.HelpContent()->Add("caffè");
    // The pages are added in falling order of their ids, so the order checked after saving must
    // come from sorting. The second row brings its own line break and shows up in the file as a
    // blank line.
    help.CreateHelpPage(120000, *Rows({"## Customers", "\r\nrow"}), "Ctx", "Customers",
                        "Customers;Table", "");
    help.CreateHelpPage(1000,
                        *Rows({"## Schema", "[Customers](120000) [Code](120003) [Empty](5) [Data \\[all\\]](0) "
                                            "[Other](250)"}),
                        "Ctx", "Schema", "", "");
    // A page without rows still gets its file, with no bytes in it.
    help.CreateHelpPage(5, *Rows({}), "Ctx", "Empty", "", "");
    // The first number is the level and gives two blanks of indent for each step below the top: 1
    // gives none, 2 gives two, 3 gives four, and 0 is written like 1. The last number is the page;
    // with 0 the entry is plain text instead of a link.
    help.AddContextIndex(1, "Data model", "Ctx", 0);
    help.AddContextIndex(2, "Schema database", "Ctx", 1000);
    help.AddContextIndex(3, "Customers", "Ctx", 120000);
    help.AddContextIndex(0, "Below the top", "Ctx", 7);

    // Saving also sorts Topics() by id and fills in OutputPath and ImagesPath from the content
    // file's folder.
    help.SaveToFile(FRoot + "ModelHelp.md", FRoot + "ModelHelp_Index.md");
    EXPECT_EQ(help.OutputPath, FRoot);
    EXPECT_EQ(help.ImagesPath, FRoot + "Images");
    ASSERT_EQ(help.Topics().size(), 3u);
    EXPECT_EQ(help.Topics()[0]->TopicId, 5);
    EXPECT_EQ(help.Topics()[1]->TopicId, 1000);
    EXPECT_EQ(help.Topics()[2]->TopicId, 120000);
    // The names sort as text, so "5.md" comes after "120000.md". Pages 7 and 250 are linked to but
    // were not created, and no file is made for them.
    EXPECT_EQ(QDir(FRoot).entryList(QDir::Files, QDir::Name),
              QStringList({"1000.md", "120000.md", "5.md", "ModelHelp.md", "ModelHelp_Index.md"}));
    EXPECT_EQ(Bytes(FRoot + "120000.md"), "## Customers\r\n\r\nrow\r\n");
    // The links name the files of the set: a page's own file, a part of a
    // table page (120003) the table page's file, a number of no page written
    // its file all the same; a link to 0 names no page and is its text.
    EXPECT_EQ(Bytes(FRoot + "1000.md"), "## Schema\r\n[Customers](120000.md) [Code](120000.md) [Empty](5.md) "
                                        "Data \\[all\\] [Other](250.md)\r\n");
    EXPECT_EQ(Bytes(FRoot + "5.md"), "");
    // Index lines are separated by line breaks, with none after the last one, while a page ends
    // with one.
    EXPECT_EQ(Bytes(FRoot + "ModelHelp_Index.md"), "## Index\r\n"
                                                   "* Data model\r\n"
                                                   "  * [Schema database](1000.md)\r\n"
                                                   "    * [Customers](120000.md)\r\n"
                                                   "* [Below the top](7.md)");
    EXPECT_EQ(Bytes(FRoot + "ModelHelp.md"), "# Model\r\ncaff\xc3\xa8\r\n")
        << "UTF-8 without byte-order mark";
    // The page id is appended to the context given: "Ctx" and 120000 make "Ctx120000".
    EXPECT_EQ(help.Topics()[2]->Context, "Ctx120000");
    EXPECT_EQ(help.Topics()[2]->Status, "Writing");
}

TEST_F(MarkdownHelpSet, AnEmptySetWritesTheIndexHeadingAndTheContent)
{
    SetCurrentLanguage(mlItalian);
    TMDHelpStructure help;
    help.SaveToFile(FRoot + "Help.md", FRoot + "Help_Index.md");
    // The heading follows the language current at the time of saving: "Indice" here, "Index" in
    // English.
    EXPECT_EQ(Bytes(FRoot + "Help_Index.md"), "## Indice");
    EXPECT_EQ(Bytes(FRoot + "Help.md"), "");
    EXPECT_EQ(QDir(FRoot).entryList(QDir::Files, QDir::Name),
              QStringList({"Help.md", "Help_Index.md"}));
}

TEST_F(MarkdownHelpSet, ASecondPageOfOneIdReplacesTheFirstInPlace)
{
    TMDHelpStructure help;
    help.CreateHelpPage(7, *Rows({"first", "page"}), "A", "First", "k1", "");
    help.CreateHelpPage(3, *Rows({"other"}), "A", "Other", "", "");
    help.CreateHelpPage(7, *Rows({"second"}), "B", "Second", "k2", "b");
    // Still two pages, with id 7 in first place: until a save sorts them, pages keep the order in
    // which their ids were first added. The checks below show that the lines and the other values
    // were all taken from the second call.
    ASSERT_EQ(help.Topics().size(), 2u);
    const TMDHelpTopic& topic = *help.Topics()[0];
    EXPECT_EQ(topic.TopicId, 7);
    EXPECT_EQ(topic.Lines()->Text(), "second\r\n");
    EXPECT_EQ(topic.Context, "B7");
    EXPECT_EQ(topic.Title, "Second");
    EXPECT_EQ(topic.Keywords, "k2");
    EXPECT_EQ(topic.BrowseSequence, "b");

    // The caller keeps its rows; the set holds a copy.
    auto rows = Rows({"kept"});
    help.CreateHelpPage(9, *rows, "", "", "", "");
    rows->Clear();
    // The list starts with a line of its own to show that GetHelpPage replaces the content and
    // does not append to it.
    TStringList lines;
    lines.Add("old content");
    help.GetHelpPage(9, lines);
    EXPECT_EQ(lines.Text(), "kept\r\n");
}

TEST_F(MarkdownHelpSet, AMissingPageIsAnErrorAndLeavesTheCallersLines)
{
    TMDHelpStructure help;
    help.CreateHelpPage(1, *Rows({"one"}), "", "", "", "");
    TStringList lines;
    lines.Add("mine");
    struct Case
    {
        TAppLanguage Language;
        const char* Message;
    };
    // The same help set is asked in both languages, so the message must be chosen when the error
    // is raised, not when the set is created.
    for (const Case& c : {Case{mlEnglish, "Error: help page 42 not found"},
                          Case{mlItalian, "Errore: Pagina di Help 42 non trovata"}}) {
        SetCurrentLanguage(c.Language);
        try {
            help.GetHelpPage(42, lines);
            FAIL() << "a missing page was found";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(lines.Text(), "mine\r\n");
    }
}

TEST_F(MarkdownHelpSet, TheTemplateIsReadLineByLineWithoutItsByteOrderMark)
{
    {
        // The inner block closes the file, and so flushes it, before it is read below.
        QFile file(FRoot + "EmptyHelp.md");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The lines end in "\n", in "\r\n" and in nothing; Text() gives them back with "\r\n"
        // throughout.
        file.write("\xEF\xBB\xBF# **ApplicationName**\nline two\r\nlast");
    }
    TMDHelpStructure help;
    help.HelpContent()->Add("dropped");
    help.ReadHelpFile(FRoot + "EmptyHelp.md");
    EXPECT_EQ(help.HelpContent()->Text(), "# **ApplicationName**\r\nline two\r\nlast\r\n");
    // A failed read must leave the earlier content in place, which the next line checks.
    EXPECT_THROW(help.ReadHelpFile(FRoot + "Missing.md"), Exception);
    EXPECT_EQ(help.HelpContent()->Text(), "# **ApplicationName**\r\nline two\r\nlast\r\n");
}

TEST_F(MarkdownHelpSet, AFolderThatIsMissingIsNeverMadeAndEarlierFilesStay)
{
    TMDHelpStructure help;
    help.CreateHelpPage(1, *Rows({"one"}), "", "", "", "");
    // The pages go beside the content file: a missing folder fails at once.
    try {
        help.SaveToFile(FRoot + "missing/Help.md", FRoot + "missing/Help_Index.md");
        FAIL() << "a set was saved into a missing folder";
    } catch (const Exception& e) {
        // The message names page 1.md and not the index or the content file, because pages are
        // written first.
        EXPECT_TRUE(e.Message().contains(FRoot + "missing/1.md")) << e.Message().toStdString();
    }
    EXPECT_FALSE(QDir(FRoot + "missing").exists());

    // An index that cannot be written: the pages written before it stay,
    // whole, and the old content file is untouched.
    {
        QFile old(FRoot + "Help.md");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    // The files are written in the order pages, index, content. The index fails here, so 1.md is
    // already there and Help.md has not been touched.
    EXPECT_THROW(help.SaveToFile(FRoot + "Help.md", FRoot + "nofolder/Help_Index.md"), Exception);
    EXPECT_EQ(Bytes(FRoot + "1.md"), "one\r\n");
    EXPECT_EQ(Bytes(FRoot + "Help.md"), "old content");
    EXPECT_EQ(QDir(FRoot).entryList(QDir::Files, QDir::Name), QStringList({"1.md", "Help.md"}))
        << "no temporary file is left";
}
