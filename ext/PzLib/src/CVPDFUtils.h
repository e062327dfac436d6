#pragma once

#include <QString>
#include <functional>

class TStream;

// Showing and printing PDF files goes through two replaceable procedures, so the
// headless report output can hand a finished document to whatever the program
// registered (the blob panel's file opener, a print driver).
using TPDFViewerProc = std::function<void(const QString& FileName)>;
using TPDFPrintProc = std::function<void(const QString& FileName, const QString& PrinterName, int Copies,
                                         int Option1, int Option2)>;

// Proc takes over when Replace is set or when no viewer is registered yet.
void RegisterPDFViewer(TPDFViewerProc Proc, bool Replace);
void RegisterPDFPrinter(TPDFPrintProc Proc, bool Replace);

// Do nothing when no procedure is registered.
void ShowPDFFile(const QString& FileName);
void PrintPDFFile(const QString& FileName, const QString& PrinterName, int Copies, int Option1, int Option2);

bool IsPDFViewerRegistered();
bool IsPDFPrinterRegistered();

// True when the stream starts with "%PDF"; the stream is left at position 0.
bool IsPDFStream(TStream* Stream);
