#pragma once

#include "Canvas.h"

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QPainter;

enum class TPrinterOrientation { poPortrait, poLandscape };
TAVORIN_ENUM_NAMES(TPrinterOrientation, "poPortrait", "poLandscape");

// The printer: BeginDoc opens a document, NewPage starts the next page,
// EndDoc prints it; Canvas draws on the current page. OutputFileName prints
// into a PDF file instead.
class TPrinter
{
public:
    TPrinter();
    ~TPrinter();

    QStringList Printers() const;
    QString PrinterName() const;
    void SetPrinterName(const QString& name);
    QString Title;
    QString OutputFileName;
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation value);
    int Copies() const;
    void SetCopies(int value);
    int PageWidth() const;
    int PageHeight() const;
    int PageNumber() const { return FPageNumber; }
    bool Printing() const { return bool(FPainter); }

    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    TCanvas* Canvas() const { return FCanvas.get(); }
    QPrinter* QtPrinter() const { return FPrinter.get(); }

private:
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvas> FCanvas;
    int FPageNumber = 0;
};

TPrinter* Printer();
