/*
 * Drives TCDSTranslator through real files in a temporary directory and checks rows, statistics,
 * status rules, filters and locking by reading back what reached the disk. A typical test opens a
 * dataset with Open, fills it with AddRows, saves with SaveReformatXMLUTF8, then opens a second
 * dataset on the same path. The lock tests start from one saved row and use session user names;
 * for a second process they run this same executable again and read its answer from standard
 * output. UpdateMode and the error hook are shared by the whole process, so the tests that change
 * them also put them back.
 */
#include "CDSTranslator.h"
#include "CDSTrxRepository.h"
#include "ErrorHook.h"
#include "FileUtils.h"
#include "PzMultiLanguage.h"
#include "StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so tests that care
// about the difference ask QFile::exists.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The folder is made first because QFile::open does not create one. Opening for writing truncates,
// so a second call on the same name replaces the content, and the file is closed on return, before
// the caller reads it.
void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct TRowSpec
{
    // The two names are borrowed pointers: their text must live until AddRows returns, which holds
    // for literals and for a named QByteArray.
    const char* Component;
    const char* Property;
    QString Original;
    QString Translation;
    QString Status;
};

// Appends rows as the translation tools do (status set last).
void AddRows(TCDSTranslator& t, std::initializer_list<TRowSpec> rows)
{
    for (const TRowSpec& r : rows) {
        t.Append();
        t.TypeField()->SetAsString(QStringLiteral("M"));
        t.CompNameField()->SetAsString(QString::fromUtf8(r.Component));
        t.PropNameField()->SetAsString(QString::fromUtf8(r.Property));
        t.OrigValueField()->SetAsString(r.Original);
        t.TrxField()->SetAsString(r.Translation);
        // Writing the translation also writes the status: a text gives "*", an empty one "!". Set
        // any earlier, the "@" of a row translated as "Drei" would be replaced by "*".
        t.StatusField()->SetAsString(r.Status);
        t.DeletedField()->SetAsBoolean(false);
        t.Post();
    }
}

// Each test gets its own empty directory and its own start and finish of the multi-language layer.
// Datasets are locals of the test body, so they are destroyed before TearDown finishes that layer.
class CDSTranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        StartPzMultiLanguage();
    }
    void TearDown() override { FinishPzMultiLanguage(); }

    QString Path(const QString& name) const { return FDir.path() + u'/' + name; }
    std::unique_ptr<TCDSTranslator> Open(const QString& fileName, const QString& user = QString())
    {
        // The unique_ptr is what deletes the dataset, also when OpenCDS throws. Leaving a block
        // therefore ends the session, and the tests use inner blocks for that.
        std::unique_ptr<TCDSTranslator> t(
            TCDSTranslator::CreateCDSTranslator(nullptr, fileName, TAppLanguage::mlGerman));
        // An empty name, the default, means a session that takes no lock, so tests that are not
        // about locking leave no lock file behind.
        t->SetSessionUserName(user);
        t->OpenCDS();
        return t;
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(CDSTranslatorTest, MissingFileOpensEmptyAndIsWrittenOnlyWhenForced)
{
    const QString name = Path("DEU/Units/U.xml");
    auto t = Open(name);
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(t->RecordCount(), 0);
    QStringList names;
    t->GetFieldNames(names);
    EXPECT_EQ(names.join(u','), QStringLiteral("Type,ComponentName,PropertyName,OriginalValue,Translation,Status,"
                                               "Deleted,ClassName,OriginalStr,TranslationStr"));
    EXPECT_EQ(t->IndexName(), QStringLiteral("PK"));
    // Without force, a dataset with no changes writes nothing; neither the file nor its folder
    // appears. The forced save below has to create both.
    t->SaveReformatXMLUTF8(false);
    EXPECT_FALSE(QFile::exists(name));

    t->SaveReformatXMLUTF8(true);
    const QByteArray bytes = ReadAll(name);
    const int declarationEnd = bytes.indexOf("?>") + 2;
    // When "?>" is missing, indexOf gives -1 and the sum is 1, so this stops the test before a
    // wrong offset is used.
    ASSERT_GT(declarationEnd, 2);
    EXPECT_TRUE(bytes.startsWith("<?xml "));
    // The statistics block stands between the XML declaration and the root element. "#" is the
    // total and the other lines count one status each; untranslated rows ("!") have no line of
    // their own.
    const QByteArray header("\r\n<!--stat:#=0\r\n*=0\r\n@=0\r\n?=0\r\n0=0\r\n:stat-->\r\n<DATAPACKET ");
    EXPECT_EQ(bytes.mid(declarationEnd, header.size()), header);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("><"));
    EXPECT_FALSE(bytes.contains("\n\n"));
    // Every line break is CR LF and every element stands on its own line.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith('<') && !line.startsWith("<!--")) {
            EXPECT_EQ(line.count('<'), 1) << line.constData();
        }
    }
}

TEST_F(CDSTranslatorTest, RowsAndStatisticsSurviveSaveAndReload)
{
    const QString name = Path("DEU/Units/U.xml");
    // XML readers normalize raw line breaks, so finding this text equal after a reload shows that
    // the CR LF inside a value is preserved, along with the characters outside ASCII.
    const QString twoLines = QStringLiteral("Erste Zeile\r\nZweite \u00fc\u00df \u65e5\u672c");
    {
        auto t = Open(name);
        // Seven rows: two "*", and one each of "!", "@", "?", "0" and the unknown "X". The figures
        // checked after the reload all follow from this mix.
        AddRows(*t, {{"Message", "A", "Uno", "Eins", "*"},
                     {"Message", "B", "Due", "", "!"},
                     {"Message", "C", "Tre", "Drei", "@"},
                     {"Message", "D", "Quattro", "Vier", "?"},
                     {"Message", "E", "Cinque", "", "0"},
                     {"Message", "F", "Sei", "", "X"},
                     {"Self", "Caption", QStringLiteral("Prima riga\r\nSeconda"), twoLines, "*"}});
        t->SaveReformatXMLUTF8(true);
        EXPECT_EQ(t->TotMessages(), 7);
        EXPECT_EQ(t->MsgTranslated(), 2);
    }
    auto t = Open(name);
    ASSERT_EQ(t->RecordCount(), 7);
    QString text;
    ASSERT_TRUE(t->FindTranslation("Self", "Caption", text));
    EXPECT_EQ(text, twoLines);
    // FindTranslation also moves to the row it finds, so the fields read after it belong to
    // Self.Caption.
    EXPECT_EQ(t->OrigStrField()->AsString(), QStringLiteral("Prima riga\r\nSeconda"));
    ASSERT_TRUE(t->FindTranslation("Message", "F", text));
    // A status letter outside the known set is kept in the file and reported as unknown; it does
    // not make the load fail.
    EXPECT_EQ(t->RecordStatus(), TrxStatusUnknown);
    EXPECT_FALSE(t->FindTranslation("message", "A", text)) << "the key is case-sensitive";
    EXPECT_TRUE(text.isEmpty());

    t->Close();
    // With the dataset closed there are no rows to count: the figures come from the header of the
    // file.
    t->ReadStatistics();
    EXPECT_EQ(t->TotMessages(), 7);
    EXPECT_EQ(t->MsgTranslated(), 2);
    EXPECT_EQ(t->MsgAutoTranslated(), 1);
    EXPECT_EQ(t->MsgToVerify(), 1);
    EXPECT_EQ(t->MsgToIgnore(), 1);
    // Translated in total is 2 "*" + 1 "@" + 1 "?" = 4. With 1 row ignored, 7 - 4 - 1 = 2 remain
    // untranslated, so the unknown "X" counts there beside the "!".
    EXPECT_EQ(t->TotMsgTranslated(), 4);
    EXPECT_EQ(t->TotMsgUntranslated(), 2);
    // Ignored rows stay in the divisor: 4 of 7 rows, about 57.1 percent.
    EXPECT_DOUBLE_EQ(t->PercTranslated(), 400.0 / 7);
    const QByteArray bytes = ReadAll(name);
    EXPECT_TRUE(bytes.contains("#=7\r\n*=2\r\n@=1\r\n?=1\r\n0=1\r\n:stat-->"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("\u65e5\u672c").toUtf8())) << "UTF-8 kept as it is";
}

TEST_F(CDSTranslatorTest, StatisticsHeaderReading)
{
    const QString name = Path("S.xml");
    std::unique_ptr<TCDSTranslator> t(TCDSTranslator::CreateCDSTranslator(nullptr, name, TAppLanguage::mlGerman));
    // Reading statistics needs an existing file, unlike OpenCDS, which opens a missing one as an
    // empty dataset.
    EXPECT_THROW(t->ReadStatistics(), EFOpenError);

    WriteAll(name, "<?xml version=\"1.0\"?>\r\n<DATAPACKET/>\r\n");
    t->ReadStatistics();
    EXPECT_EQ(t->TotMessages(), 0);
    // A file without a statistics block counts as zero rows, and the percentage is then 0 rather
    // than a division by zero.
    EXPECT_EQ(t->PercTranslated(), 0);

    // A block may be incomplete: "*=" has no number and "?" has no line, and both read as 0 while
    // the other figures are kept. A value that is present but not a number, as "many" below,
    // raises instead.
    WriteAll(name, "<?xml version=\"1.0\"?>\r\n<!--stat:#=4\r\n*=\r\n@=1\r\n:stat-->\r\n");
    t->ReadStatistics();
    EXPECT_EQ(t->TotMessages(), 4);
    EXPECT_EQ(t->MsgTranslated(), 0);
    EXPECT_EQ(t->MsgAutoTranslated(), 1);
    EXPECT_EQ(t->MsgToVerify(), 0);

    WriteAll(name, "<?xml version=\"1.0\"?>\r\n<!--stat:#=many\r\n:stat-->\r\n");
    EXPECT_THROW(t->ReadStatistics(), EConvertError);
}

TEST_F(CDSTranslatorTest, RecordValuesFollowTheStatusRules)
{
    auto t = Open(Path("R.xml"));
    AddRows(*t, {{"Message", "A", "Originale", "", "!"}});
    t->SetRecordStatus(TAppTrxStatus::tsTradotto);
    EXPECT_EQ(t->TrxField()->AsString(), QStringLiteral("Originale")) << "translated copies the original";
    EXPECT_EQ(t->StatusField()->AsString(), QStringLiteral("*"));
    t->SetRecordStatus(TAppTrxStatus::tsDaTradurre);
    EXPECT_TRUE(t->TrxField()->IsNull());
    // SetRecordStatus opens the edit and posts it by itself, so the caller is back in browse state
    // and must call Edit before writing fields.
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);

    // Editing the translation by hand sets the status.
    t->Edit();
    t->TrxField()->SetAsString(QStringLiteral("Fatto"));
    EXPECT_EQ(t->StatusField()->AsString(), QStringLiteral("*"));
    t->TrxField()->SetAsString(QString());
    EXPECT_EQ(t->StatusField()->AsString(), QStringLiteral("!"));
    // The cut comes before the trim: the first 250 characters are 2 spaces and 248 x, and trimming
    // leaves 248. In the other order 250 would remain. The short field is read after Post, which
    // fills it.
    t->TrxField()->SetAsString(QStringLiteral("  ") + QString(300, u'x'));
    t->Post();
    EXPECT_EQ(t->TrxStrField()->AsString(), QString(248, u'x')) << "first 250 characters, trimmed";

    t->SetRecordValues(TAppTrxStatus::tsDaVerificare, QStringLiteral("Nuovo"), std::nullopt);
    EXPECT_EQ(t->OrigValueField()->AsString(), QStringLiteral("Nuovo"));
    // Changing the original through SetRecordValues refreshes its short copy too, with no separate
    // Post here.
    EXPECT_EQ(t->OrigStrField()->AsString(), QStringLiteral("Nuovo"));
    EXPECT_EQ(t->RecordStatus(), TAppTrxStatus::tsDaVerificare);
}

TEST_F(CDSTranslatorTest, ReplaceStatusAndActiveFilter)
{
    const QString name = Path("F.xml");
    auto t = Open(name);
    AddRows(*t, {{"Message", "A", "a", "", "!"}, {"Message", "B", "b", "B", "*"}, {"Message", "C", "c", "", "!"}});
    t->SetActiveFilter({TAppTrxStatus::tsDaTradurre, TAppTrxStatus::tsDaVerificare});
    EXPECT_EQ(t->Filter(), QStringLiteral("Status='!' or Status='?'"));
    EXPECT_TRUE(t->Filtered());
    EXPECT_EQ(t->RecordCount(), 2);
    t->SetActiveFilter({});
    EXPECT_FALSE(t->Filtered());
    // Each status is matched exactly, "*" too.
    struct Case
    {
        // Were "*" taken as a wildcard in the filter expression, the first case would show all 3
        // rows instead of 1.
        TTrxStatusSet Filter;
        int Rows;
    } cases[] = {{{TAppTrxStatus::tsTradotto}, 1},
                 {{TAppTrxStatus::tsDaTradurre}, 2},
                 {{TAppTrxStatus::tsDaIgnorare}, 0},
                 {{TAppTrxStatus::tsTradotto, TAppTrxStatus::tsDaTradurre}, 3}};
    for (const Case& c : cases) {
        t->SetActiveFilter(c.Filter);
        EXPECT_EQ(t->RecordCount(), c.Rows) << t->Filter().toStdString();
    }
    t->SetActiveFilter({});

    // With true the change is also saved, which is why a second dataset on the same file sees it.
    // With false, as below, only the dataset in memory changes.
    t->IgnoreAllUntranslated(true);
    auto reread = Open(name);
    reread->SetActiveFilter({TAppTrxStatus::tsDaIgnorare});
    EXPECT_EQ(reread->RecordCount(), 2);
    reread->SetActiveFilter({});
    reread->UntranslateAllIgnored(false);
    reread->SetActiveFilter({TAppTrxStatus::tsDaTradurre});
    EXPECT_EQ(reread->RecordCount(), 2);
}

TEST_F(CDSTranslatorTest, StatusChangesUnderAFilterReachEveryShownRow)
{
    // Each row changed leaves the filter; every row shown must still change,
    // and the operation ends on the row it started from when it is still shown.
    struct Case
    {
        // With only "!" shown, each changed row disappears from under the loop and none is left.
        // With "0" shown as well, the 6 changed rows stay. With no filter, G is visible too, which
        // makes 7.
        TTrxStatusSet Filter;
        int ShownAfter;
    } cases[] = {{{TAppTrxStatus::tsDaTradurre}, 0},
                 {{TAppTrxStatus::tsDaTradurre, TAppTrxStatus::tsDaIgnorare}, 6},
                 {{}, 7}};
    for (const Case& c : cases) {
        // The expected count differs in each case, so it also gives each case a fresh file.
        const QString name = Path(QStringLiteral("Filtered%1.xml").arg(c.ShownAfter));
        auto t = Open(name);
        AddRows(*t, {{"Message", "A", "a", "", "!"}, {"Message", "B", "b", "", "!"}, {"Message", "C", "c", "", "!"},
                     {"Message", "D", "d", "", "!"}, {"Message", "E", "e", "", "!"}, {"Message", "F", "f", "", "!"},
                     {"Message", "G", "g", "G", "*"}});
        t->SetActiveFilter(c.Filter);
        QString text;
        // Starting on the third row proves two things: rows before the current one are changed
        // too, and the position is restored afterwards.
        ASSERT_TRUE(t->FindTranslation("Message", "C", text));
        t->IgnoreAllUntranslated(false);
        EXPECT_EQ(t->RecordCount(), c.ShownAfter);
        if (c.ShownAfter > 0) {
            EXPECT_EQ(t->PropNameField()->AsString(), QStringLiteral("C"));
        }
        t->SaveReformatXMLUTF8(true);
        auto reread = Open(name);
        reread->SetActiveFilter({TAppTrxStatus::tsDaIgnorare});
        // Rows A to F went from "!" to "0"; G was translated and must not be counted.
        EXPECT_EQ(reread->RecordCount(), 6) << "every untranslated row is ignored, filter " << c.ShownAfter;
    }
}

TEST_F(CDSTranslatorTest, ShortStringsNeverSplitACharacter)
{
    // Texts longer than the one-line views, with a character of two UTF-16
    // units across the cut: the file saves and reads back whole.
    const QString face = QStringLiteral("\U0001F600");
    struct Case
    {
        // The limit is 250 UTF-16 units and the face takes two. After 249 letters it would fill
        // units 250 and 251, so it is dropped whole; after 248 it ends exactly at 250 and stays;
        // after 250 nothing of it fits.
        QString Text;
        QString Short;
    } cases[] = {{QString(249, u'a') + face + QStringLiteral("tail"), QString(249, u'a')},
                 {QString(248, u'a') + face + QStringLiteral("tail"), QString(248, u'a') + face},
                 {QString(250, u'a') + face, QString(250, u'a')}};
    const QString name = Path("Wide.xml");
    {
        auto t = Open(name);
        int n = 0;
        for (const Case& c : cases) {
            // The number is the property name and keeps the three keys distinct. The array is a
            // named local because AddRows receives a pointer into it.
            const QByteArray id = QByteArray::number(++n);
            AddRows(*t, {{"Message", id.constData(), c.Text, c.Text, "*"}});
            EXPECT_EQ(t->OrigStrField()->AsString(), c.Short) << n;
            EXPECT_EQ(t->TrxStrField()->AsString(), c.Short) << n;
            EXPECT_EQ(t->TrxField()->DisplayText(), c.Short + QStringLiteral("...")) << n;
        }
        t->SaveReformatXMLUTF8(true);
    }
    auto t = Open(name);
    int n = 0;
    for (const Case& c : cases) {
        QString text;
        ASSERT_TRUE(t->FindTranslation("Message", QString::number(++n), text));
        // The full text is stored whole whatever the short form drops. Half a surrogate pair has
        // no valid UTF-8 form, so a split character could not have come back from the file.
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(t->OrigStrField()->AsString(), c.Short);
    }
}

TEST_F(CDSTranslatorTest, MemoDisplayTextIsOneLine)
{
    auto t = Open(Path("M.xml"));
    AddRows(*t, {{"Self", "Lines", QStringLiteral("uno\r\ndue"), QString(260, u'y'), "*"}});
    EXPECT_TRUE(t->OrigValueField()->ClassType().InheritsFrom(TTrxMemoField::ClassInfo()));
    // In the display text a line break becomes " | ". Texts over 250 units are cut and get "...",
    // so 260 y show as 250 y and the dots.
    EXPECT_EQ(t->OrigValueField()->DisplayText(), QStringLiteral("uno | due"));
    EXPECT_EQ(t->TrxField()->DisplayText(), QString(250, u'y') + QStringLiteral("..."));
}

TEST_F(CDSTranslatorTest, CorruptFileRaisesAndStaysAsItWas)
{
    const QString name = Path("DEU/Units/Broken.xml");
    // The packet ends inside its field list, so the file exists but cannot be loaded; it must not
    // be treated like a missing file and replaced with an empty one.
    const QByteArray broken = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DATAPACKET><METADATA><FIELDS>";
    WriteAll(name, broken);
    EXPECT_THROW(Open(name), EDatabaseError);
    EXPECT_EQ(ReadAll(name), broken);

    // Through the message lookup the error reaches the caller of the message.
    InitTranslator(FDir.path(), TAppLanguage::mlGerman, false, TAppLanguage::mlItalian);
    try {
        // The lookup for unit "Broken" in German leads to DEU/Units/Broken.xml under the directory
        // given to InitTranslator, the file written above.
        GetMsgMultiLanguage("Broken", "ID", "Ciao", "Hello");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(name)) << e.Message().toStdString();
    }
    EXPECT_EQ(ReadAll(name), broken);
    // A file that failed to open must not stay in the cache as if it were loaded.
    EXPECT_EQ(MessageTranslator()->CacheList()->Count(), 0);
}

TEST_F(CDSTranslatorTest, FileWithoutTheShortStringFieldsRefusesToWriteRows)
{
    // A file of another layout: the operations that need the missing fields fail.
    const QString name = Path("Other.xml");
    {
        // Built with the plain dataset class, because the translator would create its own full set
        // of fields. This layout has the key, the translation and the status, but no short strings
        // and no Deleted field.
        TClientDataSet other;
        other.FieldDefs().Add("ComponentName", TFieldType::ftString, 100, true);
        other.FieldDefs().Add("PropertyName", TFieldType::ftString, 100, true);
        other.FieldDefs().Add("Translation", TFieldType::ftMemo);
        other.FieldDefs().Add("Status", TFieldType::ftString, 1);
        other.CreateDataSet();
        other.SaveToFile(name, TDataPacketFormat::dfXMLUTF8);
    }
    auto t = Open(name);
    // The accessor of a field the file lacks gives null, so code using it has to check first.
    EXPECT_EQ(t->OrigStrField(), nullptr);
    t->Append();
    t->CompNameField()->SetAsString("Message");
    t->PropNameField()->SetAsString("A");
    try {
        t->Post();
        FAIL() << "no error";
    } catch (const EMultiLanguageException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("OriginalStr"))) << e.Message().toStdString();
    }
    // The failed Post leaves the new row pending; Cancel discards it, and the count of 0 shows
    // that nothing was added.
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_THROW(t->SetDeleted(true, std::nullopt), EMultiLanguageException);
}

// ---------------------------------------------------------------------------
// Lock files

namespace {

// The full error text is this message, ending in a line break, followed by the content of the lock
// file, so the refused user sees who holds the lock and since when.
const QString LockMessage = QStringLiteral("Lock error: file \"%1\" already in use by another session!\r\n");

QString LockTextPattern(const QString& user)
{
    // The user name is escaped so that characters such as "." match only themselves. Only the
    // shape of the date is checked, not its value.
    return QStringLiteral("^User: ") + QRegularExpression::escape(user)
           + QStringLiteral("; Date: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$");
}

// Runs the lock helper of this executable in another process: "hold" takes
// the lock and ends without releasing it, "try" tries to take it and prints
// the error it gets.
QString RunLockHelper(const QString& mode, const QString& fileName)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRX_LOCK_HELPER_MODE"), mode);
    env.insert(QStringLiteral("TRX_LOCK_HELPER_FILE"), fileName);
    process.setProcessEnvironment(env);
    // Google Test skips DISABLED_ tests unless told otherwise, so both arguments are needed to run
    // the helper and nothing else. Mode and file travel in the environment, apart from the
    // arguments Google Test reads.
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=TrxLockHelper.DISABLED_Run")});
    // False after one minute, or at once if the process did not start. The texts returned on
    // failure equal no expected answer, so the caller's comparison fails and shows them.
    if (!process.waitForFinished(60000))
        return QStringLiteral("helper did not finish");
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The test framework prints to the same stream, so the answer is cut out between markers. For
    // "<<<LOCKED>>>" start is 0 and end is 9, and 6 characters are taken from position 3.
    const int start = out.indexOf(QStringLiteral("<<<"));
    const int end = out.indexOf(QStringLiteral(">>>"));
    if (start < 0 || end < start)
        return QStringLiteral("no helper answer: ") + out;
    return out.mid(start + 3, end - start - 3);
}

} // namespace

// The other session of the two-process lock tests; run only by RunLockHelper.
TEST(TrxLockHelper, DISABLED_Run)
{
    const QString mode = qEnvironmentVariable("TRX_LOCK_HELPER_MODE");
    const QString fileName = qEnvironmentVariable("TRX_LOCK_HELPER_FILE");
    // Stops here when disabled tests are run without the helper's environment.
    ASSERT_FALSE(fileName.isEmpty());
    StartPzMultiLanguage();
    std::unique_ptr<TCDSTranslator> t(TCDSTranslator::CreateCDSTranslator(nullptr, fileName, TAppLanguage::mlGerman));
    t->SetSessionUserName(QStringLiteral("helper"));
    t->OpenCDS();
    QString answer;
    try {
        t->First();
        t->Edit();
        answer = QStringLiteral("LOCKED");
    } catch (const ETranslatorLockException& e) {
        answer = QStringLiteral("REFUSED:") + e.Message();
    }
    std::printf("<<<%s>>>\n", answer.toUtf8().constData());
    // Has to come before _Exit, which may end the process without writing out buffered output; the
    // parent would then find no answer.
    std::fflush(stdout);
    if (mode == QStringLiteral("hold"))
        std::_Exit(0);  // a session that ends without releasing its lock
    // The dataset must be gone before the multi-language layer is finished; left to the end of the
    // scope, it would outlive it.
    t.reset();
    FinishPzMultiLanguage();
}

class TrxLockTest : public CDSTranslatorTest
{
protected:
    // The base SetUp comes first, since it checks the directory and starts the layer that Open
    // uses. The row is written without a user name, so each test begins with no lock file.
    void SetUp() override
    {
        CDSTranslatorTest::SetUp();
        FName = Path("DEU/Forms/fmMain.xml");
        auto t = Open(FName);
        AddRows(*t, {{"Self", "Caption", "Finestra", "Fenster", "*"}});
        t->SaveReformatXMLUTF8(true);
    }
    QString FName;
};

TEST_F(TrxLockTest, EditTakesTheLockAndSaveCancelAndCloseReleaseIt)
{
    // The lock file lies beside the translation file, with the extension lck in place of xml.
    const QString lock = Path("DEU/Forms/fmMain.lck");
    auto t = Open(FName, "rossi");
    EXPECT_EQ(t->LockFileName(), lock);
    t->Edit();
    EXPECT_TRUE(t->LockedFile());
    EXPECT_TRUE(QString::fromUtf8(ReadAll(lock)).contains(QRegularExpression(LockTextPattern("rossi"))))
        << ReadAll(lock).constData();
    t->TrxField()->SetAsString("Hauptfenster");
    t->Post();
    t->SaveReformatXMLUTF8(true);
    EXPECT_FALSE(QFile::exists(lock));

    // Delete and Append take the lock by themselves, without a preceding Edit. CancelUpdates gives
    // it up after the delete, and Close does so after the append, both without saving.
    t->Delete();
    EXPECT_TRUE(QFile::exists(lock));
    t->CancelUpdates();
    EXPECT_FALSE(QFile::exists(lock));

    t->Append();
    EXPECT_TRUE(QFile::exists(lock));
    t->Cancel();
    t->Close();
    EXPECT_FALSE(QFile::exists(lock));

    // Without a session user name no lock is taken.
    auto anonymous = Open(FName);
    anonymous->Edit();
    EXPECT_FALSE(QFile::exists(lock));
    anonymous->Cancel();
}

TEST_F(TrxLockTest, ASecondSessionIsRefusedAndLeftUnchanged)
{
    auto first = Open(FName, "rossi");
    first->Edit();
    const QString lockLine = QString::fromUtf8(ReadAll(first->LockFileName()));

    // Opening and reading need no lock; the second session is refused only when it tries to change
    // something.
    auto second = Open(FName, "bianchi");
    for (const auto& operation : std::initializer_list<std::function<void()>>{
             [&] { second->Edit(); }, [&] { second->Append(); }, [&] { second->Delete(); }}) {
        try {
            operation();
            FAIL() << "no lock error";
        } catch (const ETranslatorLockException& e) {
            EXPECT_EQ(e.Message(), LockMessage.arg(FName) + lockLine);
            EXPECT_EQ(e.LockFileName(), first->LockFileName());
        }
        // The refusal comes before the dataset changes state, so no Cancel is needed and the next
        // operation starts from browse with the row still there.
        EXPECT_EQ(second->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(second->RecordCount(), 1);
        EXPECT_FALSE(second->LockedFile());
    }
    EXPECT_EQ(second->TrxField()->AsString(), QStringLiteral("Fenster"));
    second.reset();
    EXPECT_TRUE(QFile::exists(first->LockFileName())) << "the refused session leaves the lock alone";
}

TEST_F(TrxLockTest, TwoProcessesContendForTheLock)
{
    // This process holds the lock: the other one is refused.
    auto mine = Open(FName, "rossi");
    mine->Edit();
    const QString myLine = QString::fromUtf8(ReadAll(mine->LockFileName()));
    EXPECT_EQ(RunLockHelper("try", FName), QStringLiteral("REFUSED:") + LockMessage.arg(FName) + myLine);
    mine->Cancel();
    // Cancel only leaves the edit; CancelUpdates then releases the lock, which the helper needs to
    // be free in its second run.
    mine->CancelUpdates();
    ASSERT_FALSE(QFile::exists(mine->LockFileName()));

    // The other process takes the lock and ends without releasing it: the
    // lock never expires.
    EXPECT_EQ(RunLockHelper("hold", FName), QStringLiteral("LOCKED"));
    const QString helperLine = QString::fromUtf8(ReadAll(mine->LockFileName()));
    EXPECT_TRUE(helperLine.contains(QRegularExpression(LockTextPattern("helper")))) << helperLine.toStdString();
    try {
        mine->Edit();
        FAIL() << "no lock error";
    } catch (const ETranslatorLockException& e) {
        EXPECT_EQ(e.Message(), LockMessage.arg(FName) + helperLine);
    }
    EXPECT_EQ(mine->State(), TDataSetState::dsBrowse);
    // The lock is nothing but this file, so deleting it by hand clears the lock of a dead session,
    // and the same dataset can edit again without being reopened.
    QFile::remove(mine->LockFileName());
    mine->Edit();
    EXPECT_TRUE(mine->LockedFile());
}

TEST_F(CDSTranslatorTest, UpdatePassDropsRowsNotMetAgain)
{
    const QString name = Path("DEU/Forms/fmEdit.xml");
    UpdateMode = true;
    auto t = Open(name);
    AddRows(*t, {{"Self", "Caption", "Modifica", "Bearbeiten", "*"},
                 {"btnOk", "Caption", "OK", "OK", "*"},
                 {"btnGone", "Caption", "Via", "Weg", "*"}});
    // An update pass marks every row, clears the mark on each row met again, and lets the save
    // drop those still marked. MarkAllDeleted has an effect only while UpdateMode is on.
    t->MarkAllDeleted();
    QString text;
    ASSERT_TRUE(t->FindTranslation("Self", "Caption", text));
    // SetDeleted acts on the current row, so each call needs a successful FindTranslation before
    // it. The class name is stored in the same step.
    t->SetDeleted(false, QStringLiteral("TfmEdit"));
    ASSERT_TRUE(t->FindTranslation("btnOk", "Caption", text));
    t->SetDeleted(false, QStringLiteral("TButton"));
    t->SaveReformatXMLUTF8(false);
    UpdateMode = false;

    t->ReloadData();
    // Three rows were added and btnGone was never unmarked, so two remain.
    EXPECT_EQ(t->TotMessages(), 2) << "statistics read again from the file";
    ASSERT_EQ(t->RecordCount(), 2);
    EXPECT_FALSE(t->FindTranslation("btnGone", "Caption", text));
    ASSERT_TRUE(t->FindTranslation("btnOk", "Caption", text));
    EXPECT_EQ(t->ClassNameField()->AsString(), QStringLiteral("TButton"));
    EXPECT_FALSE(t->DeletedField()->AsBoolean());

    // Rows the filter hides are dropped as well when they were not met.
    UpdateMode = true;
    AddRows(*t, {{"btnHidden", "Caption", "Nascosto", "", "!"}});
    t->MarkAllDeleted();
    ASSERT_TRUE(t->FindTranslation("Self", "Caption", text));
    t->SetDeleted(false, QStringLiteral("TfmEdit"));
    ASSERT_TRUE(t->FindTranslation("btnOk", "Caption", text));
    t->SetDeleted(false, QStringLiteral("TButton"));
    // Set only after the marking, so that btnHidden ("!") is already marked when it drops out of
    // view. The save must then remove a row the filter does not show.
    t->SetActiveFilter({TAppTrxStatus::tsTradotto});
    ASSERT_EQ(t->RecordCount(), 2);
    t->SaveReformatXMLUTF8(true);
    UpdateMode = false;
    t->ReloadData();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_FALSE(t->FindTranslation("btnHidden", "Caption", text));

    // Outside update mode nothing is marked.
    t->MarkAllDeleted();
    for (t->First(); !t->Eof(); t->Next())
        EXPECT_FALSE(t->DeletedField()->AsBoolean());
}

// A failure while a translation file, the property list or a repository is
// destroyed cannot reach a caller: it reaches the error hook, and the lock
// held by the session is released all the same.
TEST_F(TrxLockTest, AFailureWhileDestroyingOpenGoesToTheErrorHook)
{
    QStringList seen;
    // The hook writes into a local list, so the previous one must be restored before this test
    // returns.
    const TErrorHook previous = SetErrorHook([&](const Exception& e) { seen << e.Message(); });
    const auto failingClose = [](TDataSet*) { throw EDatabaseError(QStringLiteral("close refused")); };
    {
        auto t = Open(FName, "rossi");
        // The edit is left open on purpose: the session still holds the lock when the dataset is
        // destroyed at the end of the block.
        t->Edit();
        ASSERT_TRUE(QFile::exists(Path("DEU/Forms/fmMain.lck")));
        // Set after opening, so the handler throws from the close done during destruction, where
        // an exception leaving the destructor would end the program.
        t->BeforeClose = failingClose;
    }
    EXPECT_FALSE(QFile::exists(Path("DEU/Forms/fmMain.lck")));
    {
        TCDSTrxPropList list;
        list.SetFileName(Path("TrxDefine.xml"));
        list.OpenCDS();
        list.BeforeClose = failingClose;
    }
    {
        TCDSTrxRepository repository;
        repository.SetFileName(Path("Repository.xml"));
        repository.OpenCDS();
        repository.BeforeClose = failingClose;
    }
    SetErrorHook(previous);
    // Exactly one report for each of the three destroyed objects; a failure raised or reported
    // twice would show up as an extra entry.
    EXPECT_EQ(seen, QStringList(3, QStringLiteral("close refused")));
}
