#pragma once

#include "Component.h"
#include "Exceptions.h"

#include <QString>
#include <QStringList>
#include <functional>

TAVORIN_DECLARE_EXCEPTION(EFopEngineError, Exception);

enum class TFopDeviceType { dtFOPPreview, dtFOPPrinter };
TAVORIN_ENUM_NAMES(TFopDeviceType, "dtFOPPreview", "dtFOPPrinter");
enum class TFopDuplexType { fdNone, fdHorizontal, fdVertical };
TAVORIN_ENUM_NAMES(TFopDuplexType, "fdNone", "fdHorizontal", "fdVertical");
enum class TFopOutputType { otPdf, otPcl, otPs, otTxt, otRtf };
TAVORIN_ENUM_NAMES(TFopOutputType, "otPdf", "otPcl", "otPs", "otTxt", "otRtf");

using TDocumentEvent = std::function<void(const QString& outputFile, bool deleteAfterShow)>;
using TFopNotifyEvent = std::function<void(TObject* sender)>;

// Called with true before a document is generated and with false when it is
// done (whatever happened); the program's start connects it to the screen
// cursor.
using TFopBusyHook = std::function<void(bool busy)>;
void SetFopBusyHook(TFopBusyHook hook);

namespace PzFopReportMessages {
QString FILE_PDF_NON_GENERATO();
QString ERR_PDF_BLOCCATO();
QString GENERAZIONE_FILE();
QString STAMPA_FILE();
QString NO_FILE_FO_XML();
QString NO_FILE_FO_XML_XSL();
QString NO_FOP_PATH();
QString NO_FOP_BATCH();
QString PRINT_NOT_AVAILABLE();
QString ERR_FOP();
QString BATCH_NOT_FOUND();
} // namespace PzFopReportMessages

// Turns an XML data file with a report stylesheet, or a ready XSL-FO file,
// into a PDF (or PCL, PostScript, text, RTF) file through the FOP engine,
// then shows or prints it. The engine is the program FOPBatch in the folder
// FOPPath, started with an argument vector (never through a shell) in that
// folder; its output is captured.
class TPzFopReport : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzFopReport(TComponent* owner = nullptr);

    const QString& XMLDataFile() const { return FXMLDataFile; }
    void SetXMLDataFile(const QString& v);
    const QString& OutputFile() const { return FOutputFile; }
    void SetOutputFile(const QString& v);
    const QString& FOPPath() const { return FFopPath; }
    void SetFOPPath(const QString& v);
    const QString& XSL_FOFile() const { return FXSL_FOFile; }
    void SetXSL_FOFile(const QString& v);
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool v) { FDebugMode = v; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool v) { FShowProgress = v; }
    const QString& FOPBatch() const { return FFOPBatch; }
    void SetFOPBatch(const QString& v) { FFOPBatch = v; }
    const QString& XSLReportFile() const { return FXSLReportFile; }
    void SetXSLReportFile(const QString& v);
    const QString& PrinterName() const { return FPrinterName; }
    void SetPrinterName(const QString& v) { FPrinterName = v; }
    int NumCopies() const { return FNumCopies; }
    void SetNumCopies(int v) { FNumCopies = v; }
    bool Collation() const { return FCollation; }
    void SetCollation(bool v) { FCollation = v; }
    TFopDuplexType Duplex() const { return FDuplex; }
    void SetDuplex(TFopDuplexType v) { FDuplex = v; }
    int PageFrom() const { return FPageFrom; }
    void SetPageFrom(int v) { FPageFrom = v; }
    int PageTo() const { return FPageTo; }
    void SetPageTo(int v) { FPageTo = v; }
    bool ShowCommand() const { return FShowCommand; }
    void SetShowCommand(bool v) { FShowCommand = v; }
    bool DeleteXMLAfterCreate() const { return FDeleteXMLAfterCreate; }
    void SetDeleteXMLAfterCreate(bool v) { FDeleteXMLAfterCreate = v; }
    bool DeletePDFAfterShow() const { return FDeleteAfterShow; }
    void SetDeletePDFAfterShow(bool v) { FDeleteAfterShow = v; }
    bool DeletePDFAfterPrint() const { return FDeletePDFAfterPrint; }
    void SetDeletePDFAfterPrint(bool v) { FDeletePDFAfterPrint = v; }
    TFopOutputType FOPOutputType() const { return FFOPOutputType; }
    void SetFOPOutputType(TFopOutputType v) { FFOPOutputType = v; }
    TFopDeviceType DeviceType = TFopDeviceType::dtFOPPreview;

    TFopNotifyEvent BeforePrint, AfterPrint, BeforePreview, AfterPreview;
    TFopNotifyEvent BeforeGenerateXML, OnGenerateXML, BeforeCreatePDF, AfterCreatePDF;
    TDocumentEvent OnShowDocument, OnPrintDocument;

    void Build();
    void Preview();
    void Print();
    void PrintToDevice();
    void ShowOutput();
    QString GetOutputFileName() const;
    QString GetOutputFileExt() const;

    // The engine program and its arguments for the current settings (the
    // checks of a generation included).
    QString BatchFileName() const;
    QStringList EngineArguments() const;

private:
    void Generate();
    void ShowDocument(const QString& fileName);
    void PrintDocument(const QString& fileName);

    QString FXMLDataFile;
    QString FOutputFile;
    QString FFopPath;
    QString FXSL_FOFile;
    bool FDebugMode = false;
    bool FShowProgress = true;
    QString FFOPBatch = QStringLiteral("fop");
    QString FXSLReportFile;
    QString FPrinterName;
    int FNumCopies = 1;
    bool FCollation = false;
    TFopDuplexType FDuplex = TFopDuplexType::fdNone;
    int FPageFrom = 0;
    int FPageTo = 0;
    bool FShowCommand = false;
    bool FDeleteXMLAfterCreate = false;
    bool FDeleteAfterShow = false;
    bool FDeletePDFAfterPrint = false;
    TFopOutputType FFOPOutputType = TFopOutputType::otPdf;
};

// The shared report object of the program.
TPzFopReport* PzFopReport();
void RegisterPzFopReportClasses();
// Program start: registers, unless one is registered, the default PDF viewer
// (the desktop's opener for the file, started with the file as its argument).
void StartPzFopReport();
