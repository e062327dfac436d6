/*
 * Passes PDF files to whichever viewer and printer procedures are registered, and recognises a PDF
 * stream by its first bytes.
 */
#include "CVPDFUtils.h"

#include "Streams.h"

#include <cstring>

namespace {

// A function-local static is constructed on first use, so registering during the initialisation of
// other globals works too.
TPDFViewerProc& viewer()
{
    static TPDFViewerProc proc;
    return proc;
}

TPDFPrintProc& printer()
{
    static TPDFPrintProc proc;
    return proc;
}

} // namespace

void RegisterPDFViewer(TPDFViewerProc Proc, bool Replace)
{
    if (Replace || !viewer())
        viewer() = std::move(Proc);
}

void RegisterPDFPrinter(TPDFPrintProc Proc, bool Replace)
{
    if (Replace || !printer())
        printer() = std::move(Proc);
}

void ShowPDFFile(const QString& FileName)
{
    if (viewer())
        viewer()(FileName);
}

void PrintPDFFile(const QString& FileName, const QString& PrinterName, int Copies, int Option1, int Option2)
{
    if (printer())
        printer()(FileName, PrinterName, Copies, Option1, Option2);
}

bool IsPDFViewerRegistered()
{
    return static_cast<bool>(viewer());
}

bool IsPDFPrinterRegistered()
{
    return static_cast<bool>(printer());
}

bool IsPDFStream(TStream* Stream)
{
    if (!Stream)
        return false;
    char head[4] = {};
    Stream->SetPosition(0);
    // A stream shorter than four bytes fails the length test below, so it is no PDF.
    const int64_t got = Stream->Read(head, sizeof head);
    Stream->SetPosition(0);
    return got == 4 && std::memcmp(head, "%PDF", 4) == 0;
}
