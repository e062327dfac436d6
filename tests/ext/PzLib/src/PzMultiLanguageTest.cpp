/*
 * Checks how a message text is chosen from the built-in Italian and English texts and the
 * translation files of the current language. The code under test works on process-wide state, so
 * the fixture starts and finishes it around each test and installs an opener that hands out
 * in-memory unit files. File names and folders are real paths in a temporary directory, while the
 * rows live in FakeRepository, where tests can plant, inspect and change them. A lookup goes from
 * GetMsgMultiLanguage through the cache to the opener, and in update mode it also writes rows
 * back. The last tests cover language codes, the list of enabled languages and the stored language
 * setting.
 */
#include "PzMultiLanguage.h"
#include "Registry.h"
#include "StringList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// In-memory stand-in for the unit translation files: rows per file name.
struct FakeRepository
{
    // Keyed by full file name, then by message id. It outlives the unit files opened on it, so
    // rows written through one can be read by the test and by a later one.
    QMap<QString, QMap<QString, TTrxMessageRow>> Files;
    // One entry per call of the opener, so its size shows whether a lookup was answered from the
    // cache.
    QStringList Opened;
};

// Keeps no rows itself but goes to the shared repository on each call, so a row changed by a test
// is seen at once, even through a unit file that is already cached.
class FakeUnitFile : public TUnitTranslationFile
{
public:
    FakeUnitFile(FakeRepository& repository, QString fileName) : FRepository(repository), FFileName(std::move(fileName)) {}

    // On success it remembers the id as the current row for UpdateMessageRow. On a miss it leaves
    // both row and the remembered id as they were.
    bool FindMessageRow(const QString& messageId, TTrxMessageRow& row) override
    {
        auto& rows = FRepository.Files[FFileName];
        if (!rows.contains(messageId))
            return false;
        FCurrent = messageId;
        row = rows.value(messageId);
        return true;
    }
    // The row carries no id here, so a successful FindMessageRow for the same message must come
    // first; otherwise the wrong entry would be overwritten.
    void UpdateMessageRow(const TTrxMessageRow& row) override { FRepository.Files[FFileName][FCurrent] = row; }
    void AppendMessageRow(const QString& messageId, const TTrxMessageRow& row) override
    {
        FRepository.Files[FFileName][messageId] = row;
    }

private:
    FakeRepository& FRepository;
    QString FFileName;
    QString FCurrent;
};

// The default status '*' marks a translation made by hand. The update mode test also meets '@' for
// one taken from the built-in text, '!' for one still missing and '?' for one to verify.
TTrxMessageRow Row(const QString& original, const QString& translation, QChar status = u'*')
{
    TTrxMessageRow row;
    row.OriginalValue = original;
    row.Translation = translation;
    row.Status = status;
    return row;
}

class PzMultiLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        StartPzMultiLanguage();
        // The language argument is ignored because the file name already contains the language
        // folder. The opener holds this, so TearDown removes it before the fixture is gone.
        SetUnitTranslationFileOpener([this](const QString& fileName, TAppLanguage) {
            FRepository.Opened.append(fileName);
            return std::make_unique<FakeUnitFile>(FRepository, fileName);
        });
    }
    void TearDown() override
    {
        // Finishing comes first, while FRepository still exists for unit files that hold a
        // reference to it.
        FinishPzMultiLanguage();
        SetUnitTranslationFileOpener({});
    }

    QString Repo() const { return FDir.path() + u'/'; }
    // For DEU and unit U this gives the temporary folder followed by "/DEU/Units/U.xml".
    QString UnitFile(const QString& code, const QString& unit) const
    {
        return Repo() + code + QStringLiteral("/Units/") + unit + QStringLiteral(".xml");
    }
    // A unit file on disk (the fake keeps its rows) with one message row.
    void PutFile(const QString& code, const QString& unit, const QString& id, const TTrxMessageRow* row)
    {
        const QString name = UnitFile(code, unit);
        QDir().mkpath(QFileInfo(name).path());
        // The file stays empty on disk; its presence is what a lookup outside update mode needs
        // before it calls the opener.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Indexing the map creates the entry, so a null row gives a file that exists but lacks the
        // message.
        FRepository.Files[name];
        if (row)
            FRepository.Files[name][id] = *row;
    }

    QTemporaryDir FDir;
    FakeRepository FRepository;
};

} // namespace

TEST_F(PzMultiLanguageTest, StartsItalianWithoutRepository)
{
    EXPECT_EQ(GetCurrentLanguage(), TAppLanguage::mlItalian);
    EXPECT_EQ(GetDefaultLanguage(), TAppLanguage::mlItalian);
    EXPECT_TRUE(IsCurrentLanguageItalian());
    EXPECT_FALSE(IsTranslationActive());
    EXPECT_NE(MessageTranslator(), nullptr);
}

// With no folder set, the answer comes from the two built-in texts alone. German has no built-in
// text, so it takes the text of the default language: "Ciao" when that is Italian, "Hello" when it
// is English.
TEST_F(PzMultiLanguageTest, LookupWithoutRepositoryUsesBuiltInTexts)
{
    struct Case
    {
        TAppLanguage Current, Default;
        const char *Italian, *English, *Expected;
    } cases[] = {
        {TAppLanguage::mlEnglish, TAppLanguage::mlItalian, "Ciao", "Hello", "Hello"},
        {TAppLanguage::mlItalian, TAppLanguage::mlItalian, "Ciao", "Hello", "Ciao"},
        {TAppLanguage::mlItalian, TAppLanguage::mlItalian, "", "Hello", ""},
        {TAppLanguage::mlEnglish, TAppLanguage::mlItalian, "Ciao", "", ""},
        {TAppLanguage::mlGerman, TAppLanguage::mlItalian, "Ciao", "Hello", "Ciao"},
        {TAppLanguage::mlGerman, TAppLanguage::mlEnglish, "Ciao", "Hello", "Hello"},
        // Neither built-in language is the default: nothing to fall back on.
        {TAppLanguage::mlGerman, TAppLanguage::mlFrench, "Ciao", "Hello", ""},
    };
    for (const Case& c : cases) {
        DefaultLanguage = c.Default;
        SetCurrentLanguage(c.Current);
        EXPECT_EQ(GetMsgMultiLanguage("U", "ID", QString::fromUtf8(c.Italian), QString::fromUtf8(c.English)),
                  QString::fromUtf8(c.Expected))
            << EnumName(c.Current).toStdString() << " " << c.Italian << "/" << c.English;
    }
    EXPECT_TRUE(FRepository.Opened.isEmpty());
}

TEST_F(PzMultiLanguageTest, LookupWithRepositoryAndFiles)
{
    const TTrxMessageRow empty = Row("Ciao", "");
    const TTrxMessageRow blanks = Row("Ciao", "  Hallo  ");
    const TTrxMessageRow english = Row("Ciao", "Hi there");
    PutFile("DEU", "Empty", "ID", &empty);
    PutFile("DEU", "Blanks", "ID", &blanks);
    PutFile("ENG", "Eng", "ID", &english);
    PutFile("ENG", "NoRow", "ID", nullptr);
    // The arguments are the folder, the current language, update mode and the default language.
    // Update mode is off, so lookups add no rows.
    InitTranslator(Repo(), TAppLanguage::mlGerman, false, TAppLanguage::mlItalian);

    struct Case
    {
        TAppLanguage Current;
        const char *Unit, *Italian, *English, *Expected;
    } cases[] = {
        // Case 4: German, default Italian.
        {TAppLanguage::mlGerman, "Missing", "Ciao", "Hello", "Ciao"},
        {TAppLanguage::mlGerman, "Empty", "Ciao", "Hello", "Ciao"},
        {TAppLanguage::mlGerman, "Blanks", "Ciao", "Hello", "  Hallo"},
        // Case 2: English with an empty built-in text consults the file.
        {TAppLanguage::mlEnglish, "Eng", "Ciao", "", "Hi there"},
        {TAppLanguage::mlEnglish, "NoRow", "Ciao", "", "Ciao"},
        // A built-in text is used as it is, whatever the file holds.
        {TAppLanguage::mlEnglish, "Eng", "Ciao", "Hello", "Hello"},
        // Case 1: Italian is the default language, so no file is read.
        {TAppLanguage::mlItalian, "Eng", "", "Hello", "Hello"},
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(c.Current);
        EXPECT_EQ(GetMsgMultiLanguage(c.Unit, "ID", c.Italian, c.English), QString::fromUtf8(c.Expected))
            << EnumName(c.Current).toStdString() << " " << c.Unit;
    }
}

TEST_F(PzMultiLanguageTest, DefaultEnglishLooksUpAgainstTheEnglishOriginal)
{
    // The row's original is the text in the default language, here the English "Hello" and not
    // "Ciao".
    const TTrxMessageRow row = Row("Hello", "Hallo");
    PutFile("DEU", "U", "ID", &row);
    InitTranslator(Repo(), TAppLanguage::mlGerman, false, TAppLanguage::mlEnglish);
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "Ciao", "Hello"), QStringLiteral("Hallo"));
    // The file exists but has no such row, so the default language's built-in text is returned.
    EXPECT_EQ(GetMsgMultiLanguage("U", "OTHER", "Ciao", "Hello"), QStringLiteral("Hello"));
    // Italian is not the default here: an Italian user with an empty text
    // gets the file's Italian translation.
    const TTrxMessageRow ita = Row("Hello", "Ciao dal file");
    PutFile("ITA", "U", "ID", &ita);
    SetCurrentLanguage(TAppLanguage::mlItalian);
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "", "Hello"), QStringLiteral("Ciao dal file"));
}

TEST_F(PzMultiLanguageTest, MissingFileIsLookedForAgainAndNotCached)
{
    InitTranslator(Repo(), TAppLanguage::mlGerman, false, TAppLanguage::mlItalian);
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "Ciao", "Hello"), QStringLiteral("Ciao"));
    // A miss must not be remembered: the file added below is found by the very next call, without
    // a restart or a change of language.
    EXPECT_EQ(MessageTranslator()->CacheList()->Count(), 0);
    const TTrxMessageRow row = Row("Ciao", "Hallo");
    PutFile("DEU", "U", "ID", &row);
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "Ciao", "Hello"), QStringLiteral("Hallo"));
    EXPECT_EQ(MessageTranslator()->CacheList()->Count(), 1);
}

TEST_F(PzMultiLanguageTest, ChangingLanguageOrFolderEmptiesTheCache)
{
    const TTrxMessageRow deu = Row("Ciao", "Hallo");
    const TTrxMessageRow fra = Row("Ciao", "Salut");
    PutFile("DEU", "U", "ID", &deu);
    PutFile("FRA", "U", "ID", &fra);
    InitTranslator(Repo(), TAppLanguage::mlGerman, false, TAppLanguage::mlItalian);
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "Ciao", "Hello"), QStringLiteral("Hallo"));
    // The lower-case name reaches the same cached unit. Without that, a second file name would be
    // built and opened.
    EXPECT_EQ(GetMsgMultiLanguage("u", "ID", "Ciao", "Hello"), QStringLiteral("Hallo"));
    EXPECT_EQ(FRepository.Opened.size(), 1) << "the unit name is looked up ignoring case";
    // Cached units belong to one language, so keeping them would return "Hallo" to a French user.
    SetCurrentLanguage(TAppLanguage::mlFrench);
    EXPECT_EQ(MessageTranslator()->CacheList()->Count(), 0);
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "Ciao", "Hello"), QStringLiteral("Salut"));
    EXPECT_EQ(FRepository.Opened.last(), UnitFile("FRA", "U"));
    SetRepositoryPath(FDir.path() + QStringLiteral("/other"));
    // The missing slash at the end is added, since file names are built by appending to this path.
    EXPECT_EQ(RepositoryPath, FDir.path() + QStringLiteral("/other/"));
    // The new folder may hold other texts for the same units, so the cache goes here too.
    EXPECT_EQ(MessageTranslator()->CacheList()->Count(), 0);
}

TEST_F(PzMultiLanguageTest, UpdateModeAppendsAndRefreshesRows)
{
    // No file is put on disk first: update mode makes the folder and calls the opener even for a
    // file that does not exist yet.
    InitTranslator(Repo(), TAppLanguage::mlEnglish, true, TAppLanguage::mlItalian);
    // Case 2 in update mode: the file is consulted even with a built-in text;
    // a message new to the file comes back in Italian until its row exists.
    EXPECT_EQ(GetMsgMultiLanguage("U", "NEW", "Nuovo", "New"), QStringLiteral("Nuovo"));
    // The first call appended the row with the built-in "New" as its translation, and this one
    // reads it back.
    EXPECT_EQ(GetMsgMultiLanguage("U", "NEW", "Nuovo", "New"), QStringLiteral("New"));
    EXPECT_EQ(GetMsgMultiLanguage("U", "UNTRANSLATED", "Solo italiano", ""), QStringLiteral("Solo italiano"));
    const QString name = UnitFile("ENG", "U");
    EXPECT_TRUE(QFileInfo(name).dir().exists()) << "the folder is made in update mode";
    // A copy of the rows, not a view, so it has to be fetched again after the next lookup.
    auto rows = FRepository.Files.value(name);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows["NEW"].OriginalValue, QStringLiteral("Nuovo"));
    EXPECT_EQ(rows["NEW"].Translation, QStringLiteral("New"));
    EXPECT_EQ(rows["NEW"].Status, QChar(u'@'));
    EXPECT_EQ(rows["UNTRANSLATED"].Status, QChar(u'!'));
    EXPECT_TRUE(rows["UNTRANSLATED"].Translation.isEmpty());

    // An auto-translated row follows a changed built-in text; a changed
    // original marks the row to verify.
    EXPECT_EQ(GetMsgMultiLanguage("U", "NEW", "Nuovo!", "New!"), QStringLiteral("New!"));
    rows = FRepository.Files.value(name);
    EXPECT_EQ(rows["NEW"].Translation, QStringLiteral("New!"));
    EXPECT_EQ(rows["NEW"].OriginalValue, QStringLiteral("Nuovo!"));
    EXPECT_EQ(rows["NEW"].Status, QChar(u'?'));

    // A translation made by hand stays; the deleted mark is cleared.
    TTrxMessageRow manual = Row("Nuovo!", "Brand new", u'*');
    manual.Deleted = true;
    // Written behind the back of the cached unit file, which works because FakeUnitFile reads the
    // repository on each call.
    FRepository.Files[name]["NEW"] = manual;
    EXPECT_EQ(GetMsgMultiLanguage("U", "NEW", "Nuovo!", "New!"), QStringLiteral("Brand new"));
    EXPECT_FALSE(FRepository.Files[name]["NEW"].Deleted);
    // The original in the row equals the built-in "Nuovo!", so there is nothing to verify and the
    // status stays.
    EXPECT_EQ(FRepository.Files[name]["NEW"].Status, QChar(u'*'));
}

TEST_F(PzMultiLanguageTest, UpdateModeReportsAFolderThatCannotBeMade)
{
    // A plain file stands where the repository folder should be, so making a folder below it fails
    // whatever rights the user running the tests has.
    QFile blocker(FDir.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    InitTranslator(blocker.fileName(), TAppLanguage::mlGerman, true, TAppLanguage::mlItalian);
    try {
        GetMsgMultiLanguage("U", "ID", "Ciao", "Hello");
        FAIL() << "no error";
    } catch (const EMultiLanguageException& e) {
        // The path in the message has one slash after the file name, although none was passed in:
        // InitTranslator completes the path as SetRepositoryPath does.
        EXPECT_EQ(e.Message(), QStringLiteral("Translation Error! Cannot create directory ") + blocker.fileName()
                                   + QStringLiteral("/DEU/Units"));
    }
}

TEST_F(PzMultiLanguageTest, FileNamesAndMissingRepository)
{
    TMessageTranslator* translator = MessageTranslator();
    try {
        translator->GetRepositoryPath();
        FAIL() << "no error";
    } catch (const EMultiLanguageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Translation Error! RepositoryPath not set!"));
    }
    // These methods just put names together, so the folder need not exist.
    SetRepositoryPath("/repo");
    SetCurrentLanguage(TAppLanguage::mlSpanish);
    EXPECT_EQ(translator->GetPathOfCurrentLanguage(), QStringLiteral("/repo/ESP"));
    EXPECT_EQ(translator->GetFullFileName("PzLibMessages"), QStringLiteral("/repo/ESP/Units/PzLibMessages.xml"));
    EXPECT_EQ(translator->CurrentLanguage(), TAppLanguage::mlSpanish);

    // An empty folder stays empty: translation is off, nothing is looked for
    // at the root of the file system.
    SetRepositoryPath(QString());
    EXPECT_TRUE(RepositoryPath.isEmpty());
    EXPECT_FALSE(IsTranslationActive());
    EXPECT_EQ(GetMsgMultiLanguage("U", "ID", "Ciao", "Hello"), QStringLiteral("Ciao"));
    EXPECT_TRUE(FRepository.Opened.isEmpty());
    // With a folder set again, it is Italian as both current and default language that keeps
    // translation off below.
    SetRepositoryPath("/repo");

    // Inactive translation leaves the result slot alone.
    SetCurrentLanguage(TAppLanguage::mlItalian);
    QString result = QStringLiteral("kept");
    translator->TranslateMessage(result, "U", "ID", "Ciao", QString());
    EXPECT_EQ(result, QStringLiteral("kept"));
}

TEST_F(PzMultiLanguageTest, LanguageCodes)
{
    // The three arrays run in parallel by index. The folder codes are the application's own, such
    // as PTG and ESP, and cannot be derived from the two-letter codes, so both mappings are
    // pinned.
    const TAppLanguage all[] = {TAppLanguage::mlItalian, TAppLanguage::mlEnglish, TAppLanguage::mlGerman,
                                TAppLanguage::mlSpanish, TAppLanguage::mlFrench, TAppLanguage::mlPortuguese};
    const char* codes[] = {"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"};
    const char* iso[] = {"it", "en", "de", "es", "fr", "pt"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(AppLanguageCode(all[i]), QLatin1String(codes[i]));
        EXPECT_EQ(AppLanguageIsoCode(all[i]), QLatin1String(iso[i]));
        EXPECT_EQ(LanguageCodeToAppLanguage(codes[i]), all[i]);
    }
    EXPECT_EQ(LanguageCodeToAppLanguage(QString()), TAppLanguage::mlEnglish);
    // The match is exact: lower case and a leading blank are refused, not corrected.
    for (const char* bad : {"eng", "XYZ", " ENG"}) {
        try {
            LanguageCodeToAppLanguage(bad);
            FAIL() << bad;
        } catch (const EMultiLanguageException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Translator Error! Language corresponding to %1 not allowed.").arg(bad));
        }
    }
}

TEST_F(PzMultiLanguageTest, EnabledLanguages)
{
    // Italian counts as enabled without being listed; the other languages must be in
    // EnabledLanguages.
    EXPECT_TRUE(IsAppLanguageEnabled(TAppLanguage::mlItalian));
    EXPECT_FALSE(IsAppLanguageEnabled(TAppLanguage::mlEnglish));
    // An empty code needs its own check, because a plain substring search would find it in
    // whatever list is set.
    EXPECT_FALSE(IsLanguageEnabled(QString()));
    EXPECT_FALSE(IsMultiLanguageEnabled());
    EnabledLanguages = QStringLiteral("ENG;DEU");
    EXPECT_TRUE(IsAppLanguageEnabled(TAppLanguage::mlEnglish));
    EXPECT_TRUE(IsLanguageEnabled("G;D")) << "a substring of the list counts";
    EXPECT_FALSE(IsAppLanguageEnabled(TAppLanguage::mlFrench));
    EXPECT_TRUE(IsMultiLanguageEnabled());
    FinishPzMultiLanguage();
    EXPECT_TRUE(EnabledLanguages.isEmpty());
    // Started again so that the call in TearDown finishes something that is running.
    StartPzMultiLanguage();
}

TEST_F(PzMultiLanguageTest, LanguageInTheSettingsStore)
{
    // The path lies in this test's own temporary folder, so the first read finds no value left by
    // an earlier run.
    const QString app = FDir.path() + QStringLiteral("/bin/tavorin");
    // Start-up reads with English current, so a missing value means English.
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(ReadAppLanguage("Varunel", app), TAppLanguage::mlEnglish);
    SetCurrentLanguage(TAppLanguage::mlItalian);
    EXPECT_EQ(ReadAppLanguage("Varunel", app), TAppLanguage::mlItalian);

    WriteAppLanguage("Varunel", app, TAppLanguage::mlEnglish);
    EXPECT_EQ(ReadAppLanguage("Varunel", app), TAppLanguage::mlEnglish);
    WriteAppLanguage("Varunel", app, TAppLanguage::mlGerman);
    EXPECT_EQ(ReadAppLanguage("Varunel", app), TAppLanguage::mlGerman);
    EXPECT_EQ(ReadAppLanguage("Varunel", app + QStringLiteral("2")), TAppLanguage::mlItalian)
        << "each installation has its own key";

    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The false means open without creating, so this also proves that WriteAppLanguage made the
    // key, under the full path of the application.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Varunel\\") + app, false));
    EXPECT_EQ(registry.ReadString("Language"), QStringLiteral("DEU"));
    // A stored code that is not exact raises an error and does not fall back to the current
    // language, as a missing value does.
    registry.WriteString("Language", "deu");
    EXPECT_THROW(ReadAppLanguage("Varunel", app), EMultiLanguageException);
}
