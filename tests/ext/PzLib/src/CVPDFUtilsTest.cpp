/*
 * Checks the registered callbacks for showing and printing PDF files, and the test of a stream for
 * the PDF signature. The callbacks are shared by the whole process, so the fixture clears them
 * after each test; calls without a callback do nothing.
 */
#include "CVPDFUtils.h"

#include "Streams.h"

#include <gtest/gtest.h>

namespace {

class CVPDFUtilsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // An empty function clears the slot, but only with the replace flag set. The lambdas
        // capture locals of the test by reference and must not outlive it.
        RegisterPDFViewer({}, true);
        RegisterPDFPrinter({}, true);
    }
};

TEST_F(CVPDFUtilsTest, TheFirstViewerStaysUnlessReplaced)
{
    QStringList calls;
    ShowPDFFile("/nowhere.pdf"); // nothing registered: nothing happens
    RegisterPDFViewer([&](const QString& f) { calls << "first:" + f; }, false);
    RegisterPDFViewer([&](const QString& f) { calls << "second:" + f; }, false);
    ShowPDFFile("a.pdf");
    RegisterPDFViewer([&](const QString& f) { calls << "third:" + f; }, true);
    ShowPDFFile("b.pdf");
    EXPECT_EQ(calls, QStringList({"first:a.pdf", "third:b.pdf"}));
}

TEST_F(CVPDFUtilsTest, PrintingNeedsARegisteredPrinter)
{
    EXPECT_FALSE(IsPDFPrinterRegistered());
    PrintPDFFile("a.pdf", "P", 2, 0, 0); // no printer: nothing happens
    QString seen;
    RegisterPDFPrinter([&](const QString& f, const QString& p, int copies, int o1, int o2) {
        seen = QString("%1|%2|%3|%4|%5").arg(f, p).arg(copies).arg(o1).arg(o2);
    }, false);
    EXPECT_TRUE(IsPDFPrinterRegistered());
    PrintPDFFile("a.pdf", "Office", 3, 0, 7);
    EXPECT_EQ(seen, "a.pdf|Office|3|0|7");
}

TEST_F(CVPDFUtilsTest, PdfStreamIsRecognisedByItsFirstFourBytesAndRewound)
{
    struct Case { QByteArray bytes; bool pdf; };
    const Case cases[] = {
        {"%PDF-1.7\n...", true},
        {"%PDF", true},
        {"%PD", false},
        {"", false},
        {"x%PDF", false},
        {"%pdf-1.4", false},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        stream.WriteBuffer(c.bytes);
        // Starting at the end shows that the check itself goes to the beginning, and it leaves the
        // stream at 0 for non-PDF and empty content as well.
        stream.SetPosition(c.bytes.size());
        EXPECT_EQ(IsPDFStream(&stream), c.pdf) << c.bytes.constData();
        EXPECT_EQ(stream.Position(), 0);
    }
    EXPECT_FALSE(IsPDFStream(nullptr));
}

} // namespace
