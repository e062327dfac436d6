// The main window's runs on a fresh copy of the sample, with no edit of its
// settings: each says what it did (the files written, under their folder,
// and a line of counts), a failed run says why, and a help page that cannot
// be shown is named.

#include "FGryphelNv.h"

#include "MainWindowTestSupport.h"

#include "FLogResult.h"
#include "FProgressForm.h"
#include "Lumadoc.h"
#include "MarkdownParse.h"
#include "MFramework.h"
#include "PzPersaPersistence.h"
#include "ZoppoConfig.h"

#include "FPzSelectOptions.h"
#include "FRichEditor.h"
#include "PzMultiLanguage.h"

#include "ActnList.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "Format.h"
#include "Forms.h"
#include "Menus.h"
#include "RichEdit.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <memory>

namespace {

void AnswerOption(int index)
{
    WhenReady([] { return ModalForm<TfmSelectOption>() != nullptr; },
              [index] {
                  TfmSelectOption* dialog = ModalForm<TfmSelectOption>();
                  dialog->rgOptions->SetItemIndex(index);
                  dialog->bbSelect->Click();
              });
}

QString Lines(std::initializer_list<QString> lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

class SaysWhatItDid : public MainWindowOnSampleTest
{
protected:
    void SetUp() override
    {
        savedChildPrefix = ChildPrefix;
        savedZoppo = ZoppoHomeFolder;
        savedPrefix = POClassPrefix;
        savedHome = TZConfig::GetAppHomePath();
        savedHelpFile = Application ? Application->HelpFile() : QString();
        MainWindowOnSampleTest::SetUp();
        if (HasFatalFailure())
            return;
        form->OnOpenUrl = [](const QString&) { return true; };
        // Every log window is read and closed as soon as it shows.
        logs.Start();
        // The program's own class prefix, as the program starts it.
        StartMFramework();
    }
    void TearDown() override
    {
        logs.Stop();
        EndProgress();
        form.reset();
        ChildPrefix = savedChildPrefix;
        ZoppoHomeFolder = savedZoppo;
        POClassPrefix = savedPrefix;
        TZConfig::SetAppHomePath(savedHome);
        if (Application)
            Application->SetHelpFile(savedHelpFile);
        MainWindowOnSampleTest::TearDown();
    }
    void showModules() { form->SideBar->Buttons(int(TTavContext::cxModelli))->Click(); }
    // The folder the modules' source path "..\src\" leads to.
    QString units() const { return QDir::cleanPath(root + QStringLiteral("../src")) + u'/'; }
    QString models() const { return root + QStringLiteral("Web/Metadata/Models/"); }
    QString run(const char* name)
    {
        logsShown.clear();
        TDialogTestHook::QueueAnswers({mrYes});
        action(name)->Execute();
        return logsShown.value(0);
    }

    TLogWindowCloser logs;
    QStringList& logsShown = logs.Shown;
    QString savedChildPrefix, savedZoppo, savedPrefix, savedHome, savedHelpFile;
};

TEST_F(SaysWhatItDid, UnitGenerationListsTheFilesItWroteUnderTheirFolder)
{
    // The sample's settings as they stand: CHILDPREFIX=CV.
    ASSERT_EQ(ChildPrefix, QStringLiteral("CV"));
    showModules();
    // Derived by hand from the sample: its six modules, in the order of
    // their names, all with the source path "..\src\" and the child unit
    // prefix "M". With a class prefix each module writes its model unit and
    // its resources unit ("<module>Consts") and, once, a child unit
    // "M<class without its T>" for each of its classes (TPzPersaObject is
    // the framework's own class: MFramework has none). 12 + 11 files.
    const QString first = run("POGenerate");
    QStringList lines = first.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << first.toStdString();
    EXPECT_EQ(lines.takeFirst(), Format(QStringLiteral("In the folder \"%s\":"), {units()}));
    EXPECT_EQ(lines.takeLast(), QStringLiteral("23 files written for 6 modules."));
    QStringList moduleUnits;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("  M")) && lines.contains(line.chopped(4) + QStringLiteral("Consts.pas")))
            moduleUnits << line.trimmed();
    EXPECT_EQ(moduleUnits, (QStringList{"MBilling.pas", "MCredits.pas", "MCustomers.pas", "MFramework.pas",
                                        "MOrders.pas", "MProducts.pas"}));
    QStringList listed;
    for (const QString& line : lines)
        listed << line.trimmed();
    listed.sort();
    EXPECT_EQ(listed.join(u' '),
              QStringLiteral("MAddress.pas MAppUser.pas MBilling.pas MBillingConsts.pas MCategory.pas MCountry.pas "
                             "MCreditNote.pas MCredits.pas MCreditsConsts.pas MCustomer.pas MCustomers.pas "
                             "MCustomersConsts.pas MFramework.pas MFrameworkConsts.pas MInvoice.pas MOrder.pas "
                             "MOrderLine.pas MOrders.pas MOrdersConsts.pas MProduct.pas MProducts.pas "
                             "MProductsConsts.pas MShipment.pas"));
    // Every file the log names is there.
    for (const QString& line : first.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QStringLiteral("  "))) {
            EXPECT_TRUE(QFile::exists(units() + line.trimmed())) << line.toStdString();
        }
    }

    // Again: the child units exist and are left alone; the log says so by
    // naming only the model and resources units.
    const QString second = run("POGenerate");
    EXPECT_TRUE(second.endsWith(QStringLiteral("12 files written for 6 modules.\r\n"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("MCustomer.pas"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("  MCustomers.pas\r\n"))) << second.toStdString();
}

TEST_F(SaysWhatItDid, ModelGenerationWritesUnderTheSamplesOwnHomeFolderAndSaysWhenNothingChanged)
{
    // The sample names its web home folder through {DictionaryPath}: it is
    // the copy's own "Web" folder, whatever the copy's place.
    EXPECT_EQ(ZoppoHomeFolder, root + QStringLiteral("Web/"));
    showModules();
    run("AddUpdateZoppoPrj");
    // Expected by hand: one model file per class that has a table (the
    // cached TAddress and the in-memory TAppUser have none; the framework's
    // TPzPersaObject has one), named after the class without its T,
    // and the one column no model can hold.
    const QStringList written = QDir(models()).entryList({QStringLiteral("*.yaml")}, QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"Category.yaml", "Country.yaml", "CreditNote.yaml", "Customer.yaml",
                                    "Invoice.yaml", "Order.yaml", "OrderLine.yaml", "Product.yaml",
                                    "PzPersaObject.yaml", "Shipment.yaml"}));
    ASSERT_EQ(logsShown.size(), 1);
    const QStringList lines = logsShown.first().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(),
              QStringLiteral("Field Agent of table CUSTOMER skipped: TAppUser is kept in memory and has no model."));
    EXPECT_EQ(lines.at(1), Format(QStringLiteral("In the folder \"%s\":"), {models()}));
    QStringList listed;
    for (const QString& line : lines.mid(2, lines.size() - 3))
        listed << line.trimmed();
    listed.sort();
    EXPECT_EQ(listed, written);
    EXPECT_EQ(lines.last(), QStringLiteral("10 files written for 6 modules."));

    // Nothing changed since: nothing is written, and the log says so.
    EXPECT_EQ(run("AddUpdateZoppoPrj"),
              Lines({QStringLiteral("Field Agent of table CUSTOMER skipped: TAppUser is kept in memory and has no "
                                    "model."),
                     QStringLiteral("No file was written.")}));
}

TEST_F(SaysWhatItDid, AFailedGenerationLogsItsErrorAndViewLogShowsItAgain)
{
    struct Case
    {
        const char* Action;
        std::function<void(const QString& units, const QString& models)> Break;
        QString Names;
    };
    const Case cases[] = {
        // A file where the units' folder should be.
        {"POGenerate",
         [](const QString& units, const QString&) {
             QFile file(QDir::cleanPath(units));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         QStringLiteral("MBilling.pas")},
        // A file where the home folder's models folder should be.
        {"AddUpdateZoppoPrj",
         [](const QString&, const QString& models) {
             ASSERT_TRUE(QDir(models).removeRecursively());
             QFile file(QDir::cleanPath(models));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         QStringLiteral("Models")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        c.Break(units(), models());
        showModules();
        logsShown.clear();
        TDialogTestHook::QueueAnswers({mrYes});
        QString error;
        try {
            action(c.Action)->Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
        ASSERT_FALSE(error.isEmpty()) << "the run did not fail";
        EXPECT_TRUE(error.contains(c.Names)) << error.toStdString();
        // The log holds the error and that nothing was written.
        ASSERT_EQ(logsShown.size(), 1);
        EXPECT_TRUE(logsShown.first().contains(Format(QStringLiteral("The generation stopped on an error: %s"), {error})))
            << logsShown.first().toStdString();
        EXPECT_TRUE(logsShown.first().endsWith(QStringLiteral("No file was written.\r\n"))) << logsShown.first().toStdString();
        // "View log file" shows the same log again.
        TCustomAction* viewLog = action("ViewLog");
        viewLog->Update();
        ASSERT_TRUE(viewLog->Enabled());
        viewLog->Execute();
        ASSERT_EQ(logsShown.size(), 2);
        EXPECT_EQ(logsShown.at(1), logsShown.at(0));
    }
}

TEST_F(SaysWhatItDid, HelpTemplatesShipUnderTheNamesOfBothLanguages)
{
    struct Case
    {
        TAppLanguage Language;
        int Option;
        const char* Output;
        QByteArray Heading;
    };
    // Each template's first line, with the dictionary name put in; the
    // sample's HELPDOC is "OrdersModel.chm", its HELPFILE "OrdersHelp.chm".
    const Case cases[] = {
        {TAppLanguage::mlEnglish, 1, "OrdersModel.md", "# **Orders** data model"},
        {TAppLanguage::mlItalian, 1, "OrdersModel.md", "# Modello dati di **Orders**"},
        {TAppLanguage::mlEnglish, 0, "OrdersHelp.md", "# **Orders** user guide"},
        {TAppLanguage::mlItalian, 0, "OrdersHelp.md", "# Guida utente di **Orders**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Output) + (c.Language == TAppLanguage::mlItalian ? " Italian" : " English"));
        SetCurrentLanguage(c.Language);
        QFile::remove(root + QString::fromLatin1(c.Output));
        AnswerOption(c.Option);
        TDialogTestHook::QueueAnswers({mrNo});
        showTablesContext();
        action("AggHelp")->Execute();
        EXPECT_TRUE(FileBytes(root + QString::fromLatin1(c.Output)).startsWith(c.Heading))
            << FileBytes(root + QString::fromLatin1(c.Output)).left(60).toStdString();
    }
    SetCurrentLanguage(TAppLanguage::mlEnglish);
}

TEST_F(SaysWhatItDid, EveryLinkOfTheWrittenHelpNamesAWrittenPage)
{
    // Both kinds of help on the fresh sample; every Markdown file of the
    // folder afterwards (pages, indexes, the help files) read by the
    // GitHub-flavoured parser: each link names a file that is there.
    for (int option : {1, 0}) {
        AnswerOption(option);
        TDialogTestHook::QueueAnswers({mrNo});
        showTablesContext();
        action("AggHelp")->Execute();
    }
    const QStringList written = QDir(root).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    ASSERT_TRUE(written.contains(QStringLiteral("10000.md")));
    ASSERT_TRUE(written.contains(QStringLiteral("OrdersModel_Index.md")));
    int links = 0;
    for (const QString& file : written) {
        const TParsedMarkdown parsed = ParseMarkdown(FileBytes(root + file));
        for (const QString& target : parsed.LinkTargets) {
            ++links;
            EXPECT_TRUE(target.endsWith(QStringLiteral(".md")) && written.contains(target))
                << file.toStdString() << ": " << target.toStdString();
        }
    }
    EXPECT_GT(links, 20);
}

TEST_F(SaysWhatItDid, PrintShowsTheTablePageFormattedNotItsMarkup)
{
    showTablesContext();
    ASSERT_TRUE(locateTable(QStringLiteral("TCustomer")));
    QString text;
    bool headingBold = false;
    AnswerOption(0);
    WhenReady([] { return ModalForm<TfmRichEditor>() != nullptr; },
              [&] {
                  TfmRichEditor* editor = ModalForm<TfmRichEditor>();
                  text = editor->Editor->Lines()->Text();
                  const TRichTextDocument document = editor->Editor->Document();
                  for (const TRichTextParagraph& paragraph : document.Paragraphs)
                      for (const TRichTextRun& run : paragraph.Runs)
                          if (run.Text.contains(QStringLiteral("TCustomer")) && run.Format.Bold)
                              headingBold = true;
                  editor->Close();
              });
    action("Print")->Execute();
    EXPECT_TRUE(text.contains(QStringLiteral("TCustomer"))) << text.toStdString();
    // No Markdown marks: headings, strong text and the attribute table are
    // shown formatted (the page's tab-led lines stay as they are: to any
    // Markdown reader they are preformatted text).
    for (const char* mark : {"##", "**", "|-|", "| Attribute Name |"})
        EXPECT_FALSE(text.contains(QLatin1String(mark))) << mark << " in " << text.toStdString();
    EXPECT_TRUE(headingBold);
    // The table's cells are paragraphs of their own.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nAttribute Name\r\n"))) << text.toStdString();
}

TEST_F(SaysWhatItDid, HelpNamesAPageItCannotShowAndTheProgramShipsItsPage)
{
    StartLumadoc();
    // F1 is the help action's key.
    EXPECT_EQ(action("actnHelp")->ShortCut(), ShortCut(TWord(VK_F1), {}));
    // A help folder without the page: the error names the file looked for.
    QDir().mkpath(temp.path() + QStringLiteral("/NoHelp"));
    Application->SetHelpFile(temp.path() + QStringLiteral("/NoHelp/Tavorin.chm"));
    ExpectRaisesWith<Exception>([&] { action("actnHelp")->Execute(); },
                                {temp.path() + QStringLiteral("/NoHelp/10.md")});
    // The build puts the program's pages where the program looks for them,
    // "<program folder>/../Help", and the viewer finds the main page there.
    const QString shipped = QStringLiteral(TAVORIN_BUILD_DIR "/src/Help/");
    ASSERT_TRUE(QFile::exists(shipped + QStringLiteral("10.md")));
    Application->SetHelpFile(shipped + QStringLiteral("Tavorin.chm"));
    ASSERT_NE(LumadocViewer(), nullptr);
    EXPECT_TRUE(LumadocViewer()->UnderstandsContext(10, Application->HelpFile()));
    FinishLumadoc();
}

} // namespace
