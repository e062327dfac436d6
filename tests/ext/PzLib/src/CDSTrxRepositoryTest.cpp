/*
 * Runs the translation repository against XML files in a temporary directory: lookup in the cache,
 * adding and counting texts, status rules, exchange with translation files, filters, cutting of
 * long texts and the statistics header. Most tests fetch the cached German repository through
 * Units(), so rows that a translation file puts there show up in the pointer the test already
 * holds. Key lookups need the "PK" index, and a successful lookup leaves the cursor on the row
 * that the following reads and edits use.
 */
#include "CDSTrxRepository.h"
#include "PzMultiLanguage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture object for each test, so every test starts with an empty directory
// and finds no repository file saved by another one.
class CDSTrxRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp, and gtest then skips the test body, so nothing is
        // written under an invalid path.
        ASSERT_TRUE(FDir.isValid());
        StartPzMultiLanguage();
        // The slash is needed because paths are built by plain concatenation, as in FRepo +
        // "DEU/Units/U.xml".
        FRepo = FDir.path() + u'/';
        SetRepositoryPath(FRepo);
    }
    void TearDown() override { FinishPzMultiLanguage(); }

    // Repeated calls give the same object as long as the cache holds it; the cache owns it, so
    // tests don't delete it.
    TCDSTrxRepository* Units() { return GetTrxRepository(TReposType::rtUnits, TAppLanguage::mlGerman, FRepo); }

    struct TRow
    {
        QString Translation;
        QString Status;
        int Count = 0;
        bool Found = false;
    };
    // Leaves the cursor on the found row, and callers rely on that to read more fields or to edit.
    // A miss returns the defaults: Found false, Count 0 and empty texts. The index stays on "PK"
    // afterwards.
    TRow RowOf(TCDSTrxRepository* r, const QString& original)
    {
        TRow row;
        r->SetIndexName("PK");
        if (r->FindKey({original})) {
            row.Found = true;
            row.Translation = r->TrxField()->AsString();
            row.Status = r->StatusField()->AsString();
            row.Count = r->CountField()->AsInteger();
        }
        return row;
    }

    // A translation file of the repository's language with the given rows.
    std::unique_ptr<TCDSTranslator> File(std::initializer_list<std::array<QString, 3>> rows)
    {
        // The factory returns a raw pointer, which the unique_ptr takes over. The file need not
        // exist yet: the rows are built in memory and nothing here saves them.
        std::unique_ptr<TCDSTranslator> t(TCDSTranslator::CreateCDSTranslator(
            nullptr, FRepo + QStringLiteral("DEU/Units/U.xml"), TAppLanguage::mlGerman));
        t->OpenCDS();
        int n = 0;
        for (const auto& r : rows) {
            t->Append();
            t->TypeField()->SetAsString("M");
            t->CompNameField()->SetAsString("Message");
            // The counter gives each row its own property name, ID1, ID2 and so on, so two rows
            // with the same original, such as "Apri" as ID1 and ID3 below, remain distinct.
            t->PropNameField()->SetAsString(QStringLiteral("ID%1").arg(++n));
            t->OrigValueField()->SetAsString(r[0]);
            t->TrxField()->SetAsString(r[1]);
            // Written after the translation, since a change of TrxField can set the status to "*".
            // In the other order a row like "Sichern" with "?" could lose its "?".
            t->StatusField()->SetAsString(r[2]);
            t->DeletedField()->SetAsBoolean(false);
            t->Post();
        }
        return t;
    }

    // Removes the directory with its contents when the fixture is destroyed, which happens after
    // TearDown.
    QTemporaryDir FDir;
    QString FRepo;
};

} // namespace

TEST_F(CDSTrxRepositoryTest, CacheGivesOneRepositoryPerTypeAndLanguage)
{
    EXPECT_EQ(GetTrxRepository(TReposType::rtForms, TAppLanguage::mlItalian, FRepo), nullptr)
        << "no repository for the default language";
    TCDSTrxRepository* units = Units();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->FileName(), FRepo + QStringLiteral("DEU/Repository/UnitsTrxRepository.xml"));
    // Type and language alone select the cached object. The path counts only when the repository
    // is first created, so a different one still returns the same pointer.
    EXPECT_EQ(GetTrxRepository(TReposType::rtUnits, TAppLanguage::mlGerman, "/elsewhere/"), units);
    TCDSTrxRepository* general = GetTrxRepository(TReposType::rtGeneral, TAppLanguage::mlFrench, FRepo);
    EXPECT_EQ(general->FileName(), FRepo + QStringLiteral("FRA/Repository/GeneralTrxRepository.xml"));
    EXPECT_TRUE(units->Active());
    EXPECT_TRUE(units->LogChanges());
    // From here on the old pointers are not used again. Only non-null is checked for the new
    // repository, because it could be given the same address as the old one.
    FreeTrxRepositories();
    EXPECT_NE(Units(), nullptr);
}

TEST_F(CDSTrxRepositoryTest, AddStringsCountsLinesAndKeepsAutoTranslations)
{
    TCDSTrxRepository* r = Units();
    // Both texts are split into lines and paired by position. With 3 lines against 2 the whole
    // call is dropped; the first two pairs are not added either.
    r->AddStrings("Uno\r\nDue\r\nTre", "Eins\r\nZwei", false);
    EXPECT_EQ(r->RecordCount(), 0) << "three originals and two translations add nothing";

    r->AddStrings("Apri", "Öffnen", false);
    // Finds the row of "Apri", raises its count from 1 to 2 and replaces the stored original
    // instead of adding a second row.
    r->AddStrings("APRI", "Öffnen", false);
    EXPECT_EQ(r->RecordCount(), 1) << "the key ignores case";
    TRow row = RowOf(r, "apri");
    EXPECT_EQ(row.Count, 2);
    EXPECT_EQ(row.Status, QStringLiteral("*"));
    EXPECT_EQ(r->OrigValueField()->AsString(), QStringLiteral("APRI")) << "the new casing is taken";

    // An empty translation fits any number of lines. These three lines give two rows with status
    // "!", as the middle one holds only spaces.
    r->AddStrings("Senza traduzione\r\n   \r\nAltro", QString(), false);
    EXPECT_EQ(RowOf(r, "Senza traduzione").Status, QStringLiteral("!"));
    EXPECT_FALSE(RowOf(r, "   ").Found) << "blank lines are skipped";
    EXPECT_TRUE(RowOf(r, "Altro").Found);

    struct Case
    {
        const char* Text;
        bool Added;
    } cases[] = {{"OK", false}, {"SQL", false}, {"Ok", true}, {"NON SALVATO", true}};
    // The order of the cases matters: the key ignores case, so once "Ok" is stored a lookup of
    // "OK" would find it too. "OK" is therefore checked first.
    for (const Case& c : cases) {
        r->AddStrings(c.Text, "x", true);
        EXPECT_EQ(RowOf(r, c.Text).Found, c.Added) << c.Text;
    }

    r->SetIndexName("PK");
    ASSERT_TRUE(r->FindKey({"Altro"}));
    // Acts on the current row, hence the FindKey before it. It stores the status as "@".
    r->SetTranslatedValue("Anderes", TReposTrxStatus::rsAutoTradotto);
    // Second time this original is added, so the count goes from 1 to 2, while "Sonstiges" is
    // discarded in favour of "Anderes".
    r->AddStrings("Altro", "Sonstiges", false);
    row = RowOf(r, "Altro");
    EXPECT_EQ(row.Translation, QStringLiteral("Anderes")) << "an auto-translated row keeps its translation";
    EXPECT_EQ(row.Status, QStringLiteral("@"));
    EXPECT_EQ(row.Count, 2);
}

TEST_F(CDSTrxRepositoryTest, TranslatedValuesAndPostRules)
{
    TCDSTrxRepository* r = Units();
    r->AddStrings("Salva", "Speichern", false);
    r->AddStrings("Chiudi", QString(), false);
    QString text;
    TReposTrxStatus status;
    EXPECT_TRUE(r->GetTranslatedValue("SALVA", text, status));
    EXPECT_EQ(text, QStringLiteral("Speichern"));
    EXPECT_EQ(status, TReposTrxStatus::rsTradotto);
    // False means there is no translation, although the row exists. Both output values are still
    // written: text held "Speichern" from the call before and is now empty.
    EXPECT_FALSE(r->GetTranslatedValue("Chiudi", text, status));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(status, TReposTrxStatus::rsDaTradurre);

    // A "!" row that gets a translation is posted as translated; a row whose
    // translation is cleared becomes "!".
    ASSERT_TRUE(r->FindKey({"Chiudi"}));
    // Only the translation is assigned; Post itself turns the "!" into "*".
    r->Edit();
    r->TrxField()->SetAsString("Schließen");
    r->Post();
    EXPECT_EQ(RowOf(r, "Chiudi").Status, QStringLiteral("*"));
    ASSERT_TRUE(r->FindKey({"Chiudi"}));
    // Works in the other direction: setting the untranslated status also empties the translation,
    // so "Schließen" is lost.
    r->SetRecordStatus(TReposTrxStatus::rsDaTradurre);
    EXPECT_TRUE(RowOf(r, "Chiudi").Translation.isEmpty());

    ASSERT_TRUE(r->FindKey({"Salva"}));
    r->Edit();
    // A letter that stands for no known status is stored as it is and read back as
    // ReposTrxStatusUnknown, without an exception.
    r->StatusField()->SetAsString("Z");
    r->Post();
    EXPECT_EQ(r->RecordStatus(), ReposTrxStatusUnknown);
}

TEST_F(CDSTrxRepositoryTest, PutAndGetStringsBetweenFileAndRepository)
{
    auto file = File({{"Apri", "Öffnen", "*"},
                      {"Chiudi", "", "!"},
                      {"Salva", "Sichern", "?"},
                      {"Ignora", "Ignorieren", "0"}});
    // Of the four rows only "Apri" has the status "*", so it is the only one taken.
    file->PutStringsIntoRepository(TReposType::rtUnits, false, false, false);
    TCDSTrxRepository* r = Units();
    EXPECT_EQ(r->RecordCount(), 1) << "only translated rows without All";
    // Logging is on for this repository, as the cache test checks, yet the added row leaves no
    // pending change.
    EXPECT_EQ(r->ChangeCount(), 0) << "rows put into the repository are not logged";
    file->PutStringsIntoRepository(TReposType::rtUnits, true, false, true);
    // "Apri" was put by both calls, so it counts 2; the other rows came in with the second call
    // only.
    EXPECT_EQ(RowOf(r, "Apri").Count, 2);
    EXPECT_EQ(RowOf(r, "Chiudi").Status, QStringLiteral("!"));
    EXPECT_EQ(RowOf(r, "Salva").Translation, QStringLiteral("Sichern"));
    EXPECT_FALSE(RowOf(r, "Ignora").Found) << "rows to ignore are taken only when translated";
    EXPECT_TRUE(QFile::exists(r->FileName())) << "SaveData saves the repository";

    // The statistics are read from the saved file, so they work on a closed dataset but need the
    // save above. "Apri" and "Salva" count as translated and "Chiudi" as untranslated: 2 + 1 = 3.
    r->Close();
    r->ReadStatistics();
    EXPECT_EQ(r->TotMessages(), 3);
    EXPECT_EQ(r->MsgTranslated(), 2);
    EXPECT_EQ(r->MsgUntranslated(), 1);
    EXPECT_EQ(r->Language(), TAppLanguage::mlGerman);
    r->OpenCDS();
    EXPECT_EQ(r->RecordCount(), 3);

    auto target = File({{"Apri", "", "!"},
                        {"Salva\r\nChiudi", "", "?"},
                        {"Apri", "Aufmachen", "*"},
                        {"Salva", "", "0"}});
    target->GetStringsFromRepository(TReposType::rtUnits);
    QString text;
    target->First();
    EXPECT_EQ(target->TrxField()->AsString(), QStringLiteral("Öffnen"));
    EXPECT_EQ(target->RecordStatus(), TAppTrxStatus::tsAutoTradotto) << "not marked translated by the change";
    target->Next();
    // Each line is looked up on its own. "Salva" becomes "Sichern", "Chiudi" has no translation
    // and keeps its original, and every line ends with CRLF, including the last.
    EXPECT_EQ(target->TrxField()->AsString(), QStringLiteral("Sichern\r\nChiudi\r\n"));
    EXPECT_EQ(target->RecordStatus(), TAppTrxStatus::tsAutoTradotto);
    target->Next();
    EXPECT_EQ(target->TrxField()->AsString(), QStringLiteral("Aufmachen")) << "translated rows stay";
    target->Next();
    EXPECT_TRUE(target->TrxField()->AsString().isEmpty()) << "rows to ignore stay";
    // The change handler is back.
    target->Edit();
    target->TrxField()->SetAsString("Von Hand");
    // The status changes as soon as the field is assigned, before any Post. Filling from the
    // repository must not trigger this, or its rows would show "*" instead of the automatic
    // status.
    EXPECT_EQ(target->StatusField()->AsString(), QStringLiteral("*"));
    target->Cancel();
}

TEST_F(CDSTrxRepositoryTest, FilterSpecText)
{
    TCDSTrxRepository* r = Units();
    EXPECT_FALSE(r->Filtered());
    TDictFilterSpec spec;
    spec.FromValue = "B";
    spec.ToValue = "C";
    r->SetFilterSpec(spec);
    // The upper bound is padded with 79 "z" so that it takes in texts beginning with it: "Cappa"
    // sorts after "C" but before "Czzz...".
    EXPECT_EQ(r->Filter(), QStringLiteral("(OriginalValue >= 'B') and (OriginalValue <= 'C") + QString(79, u'z')
                               + QStringLiteral("')"));
    EXPECT_TRUE(r->Filtered());
    // All four rows are stored while the filter is on, but only "Beta" and "Cappa" lie within the
    // bounds and are counted.
    r->AddStrings("Alfa\r\nBeta\r\nCappa\r\nDelta", QString(), false);
    EXPECT_EQ(r->RecordCount(), 2);

    spec = TDictFilterSpec();
    spec.ShowUntranslated = true;
    spec.ShowAutoTranslated = true;
    r->SetFilterSpec(spec);
    EXPECT_EQ(r->Filter(), QStringLiteral("(Status = '!') and (Status = '@')"));
    r->ResetFilterSpec();
    EXPECT_TRUE(r->Filter().isEmpty());
    EXPECT_FALSE(r->FilterSpec().ShowUntranslated);

    // The bounds are texts: a quote in them is doubled, never ends the text.
    r->AddStrings("l'uomo\r\nl'ultimo\r\nla casa", QString(), false);
    struct Case
    {
        const char* From;
        const char* To;
        const char* Filter;
        int Rows;
    } cases[] = {{"l'u", "", "(OriginalValue >= 'l''u')", 3},
                 {"", "l'u", "(OriginalValue <= 'l''u", 6},
                 {"l'uo", "l'uo", "(OriginalValue >= 'l''uo') and (OriginalValue <= 'l''uo", 1},
                 {"zz' or 'a'='a", "", "(OriginalValue >= 'zz'' or ''a''=''a')", 0}};
    for (const Case& c : cases) {
        spec = TDictFilterSpec();
        spec.FromValue = c.From;
        spec.ToValue = c.To;
        r->SetFilterSpec(spec);
        // Only the start is compared, because an upper bound goes on with its padding of "z".
        EXPECT_TRUE(r->Filter().startsWith(QString::fromUtf8(c.Filter))) << r->Filter().toStdString();
        EXPECT_EQ(r->RecordCount(), c.Rows) << c.Filter;
    }
}

TEST_F(CDSTrxRepositoryTest, LongTextsAreCutWithoutSplittingACharacter)
{
    // An original longer than the field, with a character of two UTF-16
    // units across the cut, is one row: found again, counted, and saved.
    const QString face = QStringLiteral("\U0001F600");
    // The 249 letters are followed by a pair at units 250 and 251. A cut after 250 units would
    // keep half of the pair, so the text ends at 249.
    const QString original = QString(249, u'o') + face + QStringLiteral(" rest");
    const QString translation = QString(249, u't') + face + QStringLiteral(" Rest");
    TCDSTrxRepository* r = Units();
    r->AddStrings(original, translation, false);
    // The search text must be cut just like the stored one; otherwise the row would not be found
    // and a second one would be added.
    r->AddStrings(original, translation, false);
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->OrigValueField()->AsString(), QString(249, u'o'));
    EXPECT_EQ(r->TrxField()->AsString(), QString(249, u't'));
    EXPECT_EQ(r->CountField()->AsInteger(), 2);
    QString text;
    TReposTrxStatus status;
    EXPECT_TRUE(r->GetTranslatedValue(original, text, status));
    EXPECT_EQ(text, QString(249, u't'));
    r->SetTranslatedValue(translation, TReposTrxStatus::rsTradotto);
    EXPECT_EQ(r->TrxField()->AsString(), QString(249, u't'));
    // Half a surrogate pair has no valid UTF-8 form, so saving and reopening shows that the stored
    // text is whole.
    r->SaveReformatXMLUTF8(true);
    r->Close();
    r->OpenCDS();
    EXPECT_TRUE(r->GetTranslatedValue(original, text, status));
}

TEST_F(CDSTrxRepositoryTest, GetStringsUnderAFilterFillsEveryShownRow)
{
    Units()->AddStrings("Uno\r\nDue\r\nTre\r\nQuattro", "Eins\r\nZwei\r\nDrei\r\nVier", false);
    auto file = File({{"Uno", "", "!"}, {"Due", "", "!"}, {"Tre", "", "!"}, {"Quattro", "", "!"}});
    // A filled row changes its status and drops out of this filter, which moves the next row under
    // the cursor. A loop that also called Next would skip rows, for instance fill "Uno" and "Tre"
    // but not "Due" and "Quattro".
    file->SetActiveFilter({TAppTrxStatus::tsDaTradurre});
    file->GetStringsFromRepository(TReposType::rtUnits);
    EXPECT_EQ(file->RecordCount(), 0) << "every row was filled and left the filter";
    // An empty set lifts the filter, so the loop below sees all four rows.
    file->SetActiveFilter({});
    for (file->First(); !file->Eof(); file->Next()) {
        EXPECT_EQ(file->RecordStatus(), TAppTrxStatus::tsAutoTradotto) << file->OrigValueField()->AsString().toStdString();
        EXPECT_FALSE(file->TrxField()->AsString().isEmpty());
    }
}

TEST_F(CDSTrxRepositoryTest, UnknownLanguageInTheHeaderRaises)
{
    TCDSTrxRepository repository;
    repository.SetFileName(TReposType::rtForms, TAppLanguage::mlSpanish, FRepo);
    // QFile does not create missing directories, so the folder has to exist before open.
    QDir().mkpath(FRepo + "ESP/Repository");
    QFile file(repository.FileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\r\n<!--stat:#=1\r\n*=1\r\n@=0\r\nLang:=esp\r\n:stat-->\r\n");
    // Flushes the buffered header to disk before ReadStatistics opens the same file.
    file.close();
    try {
        repository.ReadStatistics();
        // Reached only if nothing was thrown. An exception of another type passes the catch and is
        // reported by gtest as a failure.
        FAIL() << "no error";
    } catch (const EMultiLanguageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Translator Error! Language corresponding to esp not allowed."));
    }
}
