/*
 * Runs one print job at a time on a QPrinter, with FPainter doubling as the flag that a job is
 * open. BeginDoc creates the painter and the canvas that draws through it, NewPage advances, and
 * EndDoc or Abort tears both down. Page settings go straight to the QPrinter, which lives across
 * jobs.
 */
#include "Printers.h"

#include "Controls.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

TPrinter::TPrinter() : FPrinter(std::make_unique<QPrinter>()) {}

TPrinter::~TPrinter()
{
    // An open job is dropped, not finished, and the painter ends while its printer still exists.
    if (FPainter)
        Abort();
}

QStringList TPrinter::Printers() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString TPrinter::PrinterName() const
{
    return FPrinter->printerName();
}

void TPrinter::SetPrinterName(const QString& name)
{
    FPrinter->setPrinterName(name);
}

TPrinterOrientation TPrinter::Orientation() const
{
    return FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                          : TPrinterOrientation::poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation value)
{
    FPrinter->setPageOrientation(value == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
}

int TPrinter::Copies() const
{
    return FPrinter->copyCount();
}

void TPrinter::SetCopies(int value)
{
    FPrinter->setCopyCount(value);
}

int TPrinter::PageWidth() const
{
    // Counted in device pixels of the printable area, so it varies with resolution, paper and
    // orientation.
    return FPrinter->pageRect(QPrinter::DevicePixel).toRect().width();
}

int TPrinter::PageHeight() const
{
    return FPrinter->pageRect(QPrinter::DevicePixel).toRect().height();
}

void TPrinter::BeginDoc()
{
    if (FPainter)
        throw EInvalidOperation(QStringLiteral("Printing in progress"));
    FPrinter->setDocName(Title);
    // A file name turns the job into a PDF written to that file.
    if (!OutputFileName.isEmpty()) {
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setOutputFileName(OutputFileName);
    }
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FPrinter.get())) {
        // Cleared before throwing, or the next BeginDoc would take the failed job for one in
        // progress.
        FPainter.reset();
        throw EInvalidOperation(QStringLiteral("Printer is not currently printing"));
    }
    FCanvas = std::make_unique<TCanvas>(FPainter.get());
    FPageNumber = 1;
}

void TPrinter::NewPage()
{
    if (!FPainter)
        throw EInvalidOperation(QStringLiteral("Printer is not currently printing"));
    FPrinter->newPage();
    ++FPageNumber;
}

void TPrinter::EndDoc()
{
    if (!FPainter)
        throw EInvalidOperation(QStringLiteral("Printer is not currently printing"));
    // The canvas holds the raw painter pointer, so it goes first.
    FCanvas.reset();
    FPainter->end();
    FPainter.reset();
    FPageNumber = 0;
}

void TPrinter::Abort()
{
    if (!FPainter)
        return;
    // Unlike EndDoc, this does nothing without a job.
    FPrinter->abort();
    FCanvas.reset();
    FPainter->end();
    FPainter.reset();
    FPageNumber = 0;
}

TPrinter* Printer()
{
    // Created on the first call and shared by all callers, who must not delete it.
    static TPrinter printer;
    return &printer;
}
