/*
 * Drives TPzFopReport in two ways: against a shell script that records its arguments and fails on
 * demand, and, where /usr/bin/fop exists, against a real engine whose PDFs are read back with
 * Poppler. GoogleTest builds a new fixture for each test, so the temporary folder and the report
 * start fresh. MakeFakeEngine writes the script and points the report at it, so it has to run
 * before Build, Preview or Print. The script leaves its arguments in args.txt, where EngineArgs
 * picks them up afterwards; no args.txt means that the engine was not started.
 */
#include "PzFopReport.h"

#include "CVPDFUtils.h"
#include "Exceptions.h"
#include "Format.h"
#include "PzXXslUtils.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// A failed ASSERT_TRUE leaves this helper but not the test that called it, which goes on without
// the file. With executable set the owner's run bit is added, which the system needs to start the
// script as a program.
void WriteFile(const QString& fileName, const QByteArray& bytes, bool executable = false)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
    // Closed before it can be run: the buffered bytes must reach the disk, and Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString ShippedFopFolder()
{
    // cleanPath folds the ".." parts in the text alone, without looking at the disk:
    // "/p/tests/data/../../ext/PzLib/fop" becomes "/p/ext/PzLib/fop". The missing slash at the end
    // is added by SetFOPPath.
    return QDir::cleanPath(TestDataDir() + QStringLiteral("/../../ext/PzLib/fop"));
}

// Non-Latin-1 text that the engine prints as "#" without embedded fonts.
const QString Greeting = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 \u0395\u03bb\u03bb\u03ac\u03b4\u03b1");

// The first page holds the text of Greeting spelled as UTF-8 bytes; change both together, as the
// PDF check looks for Greeting on page one.
const char* const ReportXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<report><page>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1"
    "</page><page>two</page></report>\n";

// A page element becomes a block with a page break before it. The break of the first block falls
// on the start of the flow and adds no blank page, so two page elements give the two pages that
// the PDF test counts.
const char* const ReportXsl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
    "    xmlns:fo=\"http://www.w3.org/1999/XSL/Format\">\n"
    "  <xsl:output method=\"xml\" encoding=\"UTF-8\"/>\n"
    "  <xsl:template match=\"/report\">\n"
    "    <fo:root>\n"
    "      <fo:layout-master-set>\n"
    "        <fo:simple-page-master master-name=\"A4\" page-height=\"29.7cm\" page-width=\"21cm\" margin=\"2cm\">\n"
    "          <fo:region-body/>\n"
    "        </fo:simple-page-master>\n"
    "      </fo:layout-master-set>\n"
    "      <fo:page-sequence master-reference=\"A4\">\n"
    "        <fo:flow flow-name=\"xsl-region-body\" font-family=\"sans-serif\">\n"
    "          <xsl:for-each select=\"page\">\n"
    "            <fo:block break-before=\"page\"><xsl:value-of select=\".\"/></fo:block>\n"
    "          </xsl:for-each>\n"
    "        </fo:flow>\n"
    "      </fo:page-sequence>\n"
    "    </fo:root>\n"
    "  </xsl:template>\n"
    "</xsl:stylesheet>\n";

// FReport is declared after FDir and so destroyed before it, while the folder still exists.
class PzFopReportTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // An engine that writes its arguments, one a line, into args.txt and
    // the output file, and ends with the code it is given.
    void MakeFakeEngine(int exitCode, bool writeOutput = true)
    {
        // args.txt is a relative name and EngineArgs looks for it in FDir, so this works because
        // the report starts the engine inside its FOP folder. The quoted "$@" keeps an argument
        // with blanks in one piece, and ">" replaces the list of an earlier run.
        QByteArray script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n";
        // The loop leaves the last argument in "last", which is where the report puts the output
        // name. "%%" is printf's escape, so the file reads "%PDF-1.4".
        if (writeOutput)
            script += "for a in \"$@\"; do last=\"$a\"; done\nprintf '%%PDF-1.4' > \"$last\"\n";
        // Both lines go to stderr before the exit, so a failing run has a known text for the error
        // message to carry.
        script += "echo 'first line' >&2\necho 'SEVERE: the reason' >&2\nexit " + QByteArray::number(exitCode) + "\n";
        WriteFile(Path(QStringLiteral("engine")), script, true);
        FReport.SetFOPPath(FDir.path());
        FReport.SetFOPBatch(QStringLiteral("engine"));
    }

    QStringList EngineArgs() const
    {
        // EXPECT and not ASSERT, since ASSERT macros need a function that returns void.
        // SkipEmptyParts drops the empty piece after the last line feed; an empty argument would
        // disappear with it.
        QFile file(Path(QStringLiteral("args.txt")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir FDir;
    TPzFopReport FReport;
};

} // namespace

// The steps share one report and build on each other, so their order matters.
TEST_F(PzFopReportTest, SettersAndOutputNames)
{
    EXPECT_EQ(FReport.FOPBatch(), QStringLiteral("fop"));
    EXPECT_EQ(FReport.GetOutputFileName(), QString());
    // The setter takes the output type from the extension, ignoring case: ".RTF" gives otRtf.
    FReport.SetOutputFile(QStringLiteral("/x/a.RTF"));
    EXPECT_EQ(FReport.FOPOutputType(), TFopOutputType::otRtf);
    FReport.SetOutputFile(QStringLiteral("/x/a.doc"));
    EXPECT_EQ(FReport.FOPOutputType(), TFopOutputType::otRtf);
    // With no output file set, the name comes from the input file and the type: "/x/d.xml" with
    // otPs gives "/x/d.ps".
    FReport.SetOutputFile(QString());
    FReport.SetFOPOutputType(TFopOutputType::otPs);
    FReport.SetXMLDataFile(QStringLiteral("/x/d.xml"));
    FReport.SetXSLReportFile(QStringLiteral("/x/r.xsl"));
    EXPECT_EQ(FReport.GetOutputFileName(), QStringLiteral("/x/d.ps"));
    // An FO file and the XML/XSL pair exclude each other. Setting the FO file empties both other
    // names, and the derived output moves from "/x/d.ps" to "/x/f.ps"; setting the XML file below
    // empties the FO name again.
    FReport.SetXSL_FOFile(QStringLiteral("/x/f.fo"));
    EXPECT_EQ(FReport.XMLDataFile(), QString());
    EXPECT_EQ(FReport.XSLReportFile(), QString());
    EXPECT_EQ(FReport.GetOutputFileName(), QStringLiteral("/x/f.ps"));
    FReport.SetXMLDataFile(QStringLiteral("/x/d.xml"));
    EXPECT_EQ(FReport.XSL_FOFile(), QString());
    // The stored path ends in a slash whatever is passed: an empty path becomes "/", and
    // "/opt/fop" becomes "/opt/fop/".
    FReport.SetFOPPath(QString());
    EXPECT_EQ(FReport.FOPPath(), QStringLiteral("/"));
    FReport.SetFOPPath(QStringLiteral("/opt/fop"));
    EXPECT_EQ(FReport.FOPPath(), QStringLiteral("/opt/fop/"));
}

TEST_F(PzFopReportTest, ConfigurationErrorsComeBeforeTheEngine)
{
    struct Case
    {
        std::function<void(TPzFopReport&)> setup;
        QString message;
    };
    // The cases follow the order of the checks, and each one gets one step further: no path, no
    // batch name, no such batch file, no input, no style sheet. The third keeps the default batch
    // name "fop", which FDir does not hold.
    const Case cases[] = {
        {[](TPzFopReport&) {}, PzFopReportMessages::NO_FOP_PATH()},
        {[](TPzFopReport& r) {
             // "/" counts as a path, so the empty batch name is what gets reported.
             r.SetFOPPath(QStringLiteral("/"));
             r.SetFOPBatch(QString());
         },
         PzFopReportMessages::NO_FOP_BATCH()},
        {[&](TPzFopReport& r) { r.SetFOPPath(FDir.path()); },
         Format(PzFopReportMessages::BATCH_NOT_FOUND(), {FDir.filePath(QStringLiteral("fop"))})},
        {[&](TPzFopReport& r) {
             r.SetFOPPath(FDir.path());
             r.SetFOPBatch(QStringLiteral("engine"));
         },
         PzFopReportMessages::NO_FILE_FO_XML()},
        {[&](TPzFopReport& r) {
             r.SetFOPPath(FDir.path());
             r.SetFOPBatch(QStringLiteral("engine"));
             // d.xml is not created: the missing style sheet is reported without the data file
             // having to exist.
             r.SetXMLDataFile(FDir.filePath(QStringLiteral("d.xml")));
         },
         PzFopReportMessages::NO_FILE_FO_XML_XSL()},
    };
    // Only the script file matters here. The cases use reports of their own, and the last two need
    // an existing "engine" to get past the batch file check.
    MakeFakeEngine(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TPzFopReport report;
        c.setup(report);
        try {
            report.Build();
            FAIL();
        } catch (const EFopEngineError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The script would have written args.txt even on success, so its absence proves that no case
    // got as far as starting it.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("args.txt"))));
}

TEST_F(PzFopReportTest, ArgumentsReachTheEngineOneByOne)
{
    MakeFakeEngine(0);
    // Blanks, quotes and "&" would be split or interpreted on a shell command line. Finding the
    // name as one entry of the list shows that it was handed over unchanged.
    const QString odd = Path(QStringLiteral("my \"report\" & more.fo"));
    WriteFile(odd, "<x/>");
    FReport.SetXSL_FOFile(odd);
    QList<bool> busy;
    // The hook is set by a free function and outlives the report, while the lambda refers to the
    // local list; it has to be reset before the test ends.
    SetFopBusyHook([&](bool b) { busy.append(b); });
    QStringList shown;
    FReport.OnShowDocument = [&](const QString& f, bool) { shown.append(f); };
    FReport.Preview();
    SetFopBusyHook(nullptr);
    const QString pdf = Path(QStringLiteral("my \"report\" & more.pdf"));
    EXPECT_EQ(EngineArgs(), QStringList({odd, QStringLiteral("-pdf"), pdf}));
    EXPECT_EQ(shown, QStringList({pdf}));
    // One run gives one pair of calls: true when the engine starts, false when it is done.
    EXPECT_EQ(busy, QList<bool>({true, false}));

    FReport.SetDebugMode(true);
    // This also clears the FO file of the first run. A name starting with "-" would look like an
    // option to the engine, so it is expected as "./-d.xml".
    FReport.SetXMLDataFile(QStringLiteral("-d.xml"));
    FReport.SetXSLReportFile(Path(QStringLiteral("r.xsl")));
    FReport.SetOutputFile(Path(QStringLiteral("out.txt")));
    FReport.OnPrintDocument = [&](const QString& f, bool) { shown.append(f); };
    FReport.Print();
    EXPECT_EQ(EngineArgs(), QStringList({QStringLiteral("-d"), QStringLiteral("-xsl"), Path(QStringLiteral("r.xsl")),
                                         QStringLiteral("-xml"), QStringLiteral("./-d.xml"), QStringLiteral("-txt"),
                                         Path(QStringLiteral("out.txt"))}));
    // Print goes through its own handler, which appends to the same list: one entry from Preview,
    // one from Print.
    EXPECT_EQ(shown.size(), 2);
    FReport.OnPrintDocument = nullptr;
    // Without a handler Print depends on a registered PDF printer, so the error can be expected
    // only when there is none.
    if (!IsPDFPrinterRegistered()) {
        EXPECT_THROW(FReport.Print(), EFopEngineError);
    }
}

TEST_F(PzFopReportTest, EngineFailuresSayWhy)
{
    WriteFile(Path(QStringLiteral("a.fo")), "<x/>");
    FReport.SetXSL_FOFile(Path(QStringLiteral("a.fo")));
    MakeFakeEngine(3);
    try {
        FReport.Build();
        FAIL();
    } catch (const EFopEngineError&) {
        // A non-zero exit code must arrive as something other than EFopEngineError. This handler
        // stands first so that the wider one below cannot hide the difference.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), PzFopReportMessages::ERR_FOP() + QStringLiteral("\nfirst line\nSEVERE: the reason"));
    }
    // An engine that ends with 0 but leaves no file is a failure too. The run before wrote a.pdf
    // and then exited with 3, so this error appears only if that leftover is gone when the report
    // looks for its output.
    MakeFakeEngine(0, false);
    try {
        FReport.Build();
        FAIL();
    } catch (const EFopEngineError& e) {
        EXPECT_EQ(e.Message(), Format(PzFopReportMessages::FILE_PDF_NON_GENERATO(), {Path(QStringLiteral("a.pdf"))}));
    }
}

TEST_F(PzFopReportTest, InstalledEngineMakesPdfs)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/fop")))
        GTEST_SKIP() << "fop is not installed";
    // Blanks, "&" and quotes in the names repeat the argument check with the real engine's start
    // script.
    const QString xml = Path(QStringLiteral("data & more.xml"));
    const QString xsl = Path(QStringLiteral("report \"a\".xsl"));
    WriteFile(xml, ReportXml);
    WriteFile(xsl, ReportXsl);
    TXslRendering rendering;
    const QString fo = Path(QStringLiteral("made by xsl.fo"));
    // The transformation is done here for the first case and by the engine for the second, so both
    // ways must give the same two pages. The style sheet declares UTF-8, hence toUtf8.
    WriteFile(fo, rendering.ApplyXslToXml(QString::fromUtf8(ReportXml), QString::fromUtf8(ReportXsl), TXslOutput::xoFO)
                      .toUtf8());

    struct Case
    {
        const char* name;
        std::function<void(TPzFopReport&)> setup;
    };
    const Case cases[] = {
        {"fo", [&](TPzFopReport& r) { r.SetXSL_FOFile(fo); }},
        {"xml and xsl",
         [&](TPzFopReport& r) {
             r.SetXMLDataFile(xml);
             r.SetXSLReportFile(xsl);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPzFopReport report;
        report.SetFOPPath(ShippedFopFolder());
        c.setup(report);
        report.Build();
        // The names derived from the inputs differ, "made by xsl.pdf" and "data & more.pdf", so
        // one case cannot pass on the PDF of the other.
        const QString pdf = report.GetOutputFileName();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(4), QByteArray("%PDF"));
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
        ASSERT_TRUE(doc);
        // ASSERT, because page(1) below needs a second page.
        ASSERT_EQ(doc->numPages(), 2);
        EXPECT_TRUE(doc->page(0)->text(QRectF()).contains(Greeting)) << doc->page(0)->text(QRectF()).toStdString();
        EXPECT_TRUE(doc->page(1)->text(QRectF()).contains(QStringLiteral("two")));
    }

    // A document the engine refuses: the message carries its last lines.
    WriteFile(Path(QStringLiteral("broken.fo")), "<not-fo/>");
    TPzFopReport report;
    report.SetFOPPath(ShippedFopFolder());
    report.SetXSL_FOFile(Path(QStringLiteral("broken.fo")));
    try {
        report.Build();
        FAIL();
    } catch (const Exception& e) {
        // Just the start is compared: the lines after it are the engine's own words.
        EXPECT_TRUE(e.Message().startsWith(PzFopReportMessages::ERR_FOP() + u'\n')) << e.Message().toStdString();
    }
}
