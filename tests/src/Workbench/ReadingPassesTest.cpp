// Passes that only read the dictionary (help pages, persistent-class units)
// leave every dictionary file as it was, also in a session whose language
// differs from the one the files were written in.

#include "WorkspaceTestSupport.h"

#include "DPersaHelpFunzioniNv.h"
#include "PzHelpMarkdown.h"
#include "TavorinHelpGen.h"

#include <QDirIterator>
#include <QMap>

namespace {

// The files of `before` whose bytes changed or that are gone.
QStringList Rewritten(const QMap<QString, QByteArray>& before, const QString& folder)
{
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (FileBytes(folder + it.key()) != it.value())
            changed << it.key();
    return changed;
}

class ReadingPasses : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The sample's files hold the lookups' Italian texts; the session
        // speaks English.
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        openSample();
        HelpContextPrefix = QStringLiteral("Rodezode");
    }
    void TearDown() override
    {
        HelpMenuMode = false;
        HelpContextPrefix.clear();
        WorkspaceTest::TearDown();
    }
};

TEST_F(ReadingPasses, HelpAndUnitGenerationWriteNoDictionaryFile)
{
    // Opening seeds the lookups in the session's language: that is the
    // state every reading pass starts from.
    const QMap<QString, QByteArray> before = FolderSnapshot(root);
    ASSERT_GT(before.size(), 20);
    struct Pass
    {
        const char* name;
        std::function<bool()> run;
    };
    const Pass passes[] = {
        {"data-model help",
         [&] {
             HelpMenuMode = false;
             TMDHelpStructure help;
             return GenerateSchemaHelp(dm->icDictXML, 1000, DictionaryName, &help, {});
         }},
        {"menu help",
         [&] {
             HelpMenuMode = true;
             TMDHelpStructure help;
             TdmPersaHelpFunzioni menuHelp(nullptr);
             return menuHelp.CreaHelpMenu(dm->DictCacheList(), dm->icDictXML, root, 1000, DictionaryName, &help,
                                          {});
         }},
        {"units", [&] { return dm->GeneraPOUnits({}, ChildPrefix, root, DataLanguages); }},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        try {
            pass.run();
        } catch (const Exception& e) {
            // A pass may report a fault of the sample; it still writes no
            // dictionary file.
            std::cerr << pass.name << ": " << e.Message().toStdString() << '\n';
        }
        EXPECT_EQ(Rewritten(before, root).join(QStringLiteral(", ")).toStdString(), "");
    }
}

} // namespace
