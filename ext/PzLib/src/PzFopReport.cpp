/*
 * Turns a report source into a printable document by running the external FOP engine, then shows
 * or prints the result. Setters keep one source at a time, either an FO file or an XML file with
 * its XSL stylesheet, and the output format follows the extension of the output file. Build,
 * Preview and Print go through Generate, which checks the settings, runs the engine and raises an
 * exception on failure, so viewing and printing start only with an existing file. Event handlers
 * can take over showing and printing. A busy hook shared by the reports lets the program display
 * progress.
 */
#include "PzFopReport.h"

#include "CVPDFUtils.h"
#include "FileUtils.h"
#include "Format.h"
#include "Process.h"
#include "PzMultiLanguage.h"
#include "Reflection.h"
#include "Strings.h"

#include <QFileInfo>
#include <cstdio>
#include <memory>

// Defines a function that looks its text up on each call instead of storing it. The function's own
// name becomes the lookup key through #Id, so renaming one also changes its key.
#define PZ_FOP_MESSAGE(Id, ItalianText, EnglishText)                                                      \
    QString Id()                                                                                         \
    {                                                                                                    \
        return GetMsgMultiLanguage(QStringLiteral("PzFopReport"), QStringLiteral(#Id),                   \
                                   QStringLiteral(ItalianText), QStringLiteral(EnglishText));             \
    }

namespace PzFopReportMessages {

// Texts with %s are filled in by Format where they are raised, so both languages must keep the
// same placeholders.
PZ_FOP_MESSAGE(FILE_PDF_NON_GENERATO, "Errore. Impossibile generare il file di preview della stampa: %s",
               "Error. Cannot create file for print preview: %s")
PZ_FOP_MESSAGE(ERR_PDF_BLOCCATO, "Errore. Impossibile generare il file %s: probabilmente è aperto",
               "Error. Cannot create file %s: probably is already opened")
PZ_FOP_MESSAGE(GENERAZIONE_FILE, "Generazione del file %s in corso...", "Creating file \"%s\" ...")
PZ_FOP_MESSAGE(STAMPA_FILE, "Generazione e stampa file \"%s\" in corso...", "Generating and printing file \"%s\" ...")
PZ_FOP_MESSAGE(NO_FILE_FO_XML, "Non è stato specificato il file FO o il file XML", "FO file or XML file not specified")
PZ_FOP_MESSAGE(NO_FILE_FO_XML_XSL, "Non è stato specificato il file FO oppure i file XML e XSL",
               "FO file or XML file or XSL file not specified")
PZ_FOP_MESSAGE(NO_FOP_PATH, "Non è stata specificata la directory contenente il programma FOP.",
               "FOP engine folder not specified.")
PZ_FOP_MESSAGE(NO_FOP_BATCH, "Non è stato specificato il comando per eseguire il programma FOP.",
               "FOP engine command not specified.")
PZ_FOP_MESSAGE(PRINT_NOT_AVAILABLE, "La stampa diretta in PDF non è ancora disponibile",
               "PDF direct printing is not allowed")
PZ_FOP_MESSAGE(ERR_FOP, "Errore in esecuzione motore di creazione PDF (FOP)",
               "Error in PDF creator engine execution (FOP)")
PZ_FOP_MESSAGE(BATCH_NOT_FOUND, "File Batch \"%s\" di avvio del motore FOP non trovato.",
               "Batch Files \"%s\" for starting FOP Engine not found.")

} // namespace PzFopReportMessages

namespace {

using namespace PzFopReportMessages;

struct TOutputTypeInfo
{
    TFopOutputType type;
    const char* ext;
    const char* engineSwitch;
};

// The first row doubles as the fallback of InfoOf, so PDF has to stay at the top.
constexpr TOutputTypeInfo OutputTypes[] = {
    {TFopOutputType::otPdf, ".pdf", "-pdf"}, {TFopOutputType::otPcl, ".pcl", "-pcl"},
    {TFopOutputType::otPs, ".ps", "-ps"},    {TFopOutputType::otTxt, ".txt", "-txt"},
    {TFopOutputType::otRtf, ".rtf", "-rtf"},
};

const TOutputTypeInfo& InfoOf(TFopOutputType type)
{
    for (const TOutputTypeInfo& info : OutputTypes)
        if (info.type == type)
            return info;
    return OutputTypes[0];
}

// The function-local static exists from the first call on, so a hook can be installed even during
// static initialisation of another unit.
TFopBusyHook& BusyHook()
{
    static TFopBusyHook hook;
    return hook;
}

// Busy while it lives, when asked to show progress.
class TBusyScope
{
public:
    // Without an installed hook the scope stays inactive, and End then has nothing to call.
    explicit TBusyScope(bool active) : FActive(active && BusyHook())
    {
        if (FActive)
            BusyHook()(true);
    }
    ~TBusyScope() { End(); }
    void End()
    {
        if (FActive) {
            // Cleared before the call so that the destructor, running after an explicit End, does
            // not report the end a second time.
            FActive = false;
            BusyHook()(false);
        }
    }

private:
    // True as long as a closing BusyHook()(false) is still owed.
    bool FActive;
};

// A file name that starts with "-" would read as a switch of the engine.
QString FileArgument(const QString& fileName)
{
    return fileName.startsWith(u'-') ? QStringLiteral("./") + fileName : fileName;
}

// The last lines the engine wrote, to say why it failed.
QString LastLines(const QByteArray& output, int count)
{
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(output).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    // With 14 non-blank lines and a count of 10, mid starts at 4 and keeps the last ten; with 3
    // lines the start is held at 0 and all are kept.
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(u'\n');
}

// Text for the echo only. The engine gets its arguments as a list, so the quotes added here never
// reach it.
QString DisplayCommand(const QString& program, const QStringList& arguments)
{
    QStringList parts{program};
    for (const QString& a : arguments)
        parts.append(a.contains(u' ') || a.isEmpty() ? u'"' + a + u'"' : a);
    return parts.join(u' ');
}

void Notify(const TFopNotifyEvent& event, TObject* sender)
{
    if (event)
        event(sender);
}

} // namespace

// Install the hook while no report is running: a live busy scope calls whichever hook is present
// when it ends.
void SetFopBusyHook(TFopBusyHook hook)
{
    BusyHook() = std::move(hook);
}

// Properties written by name pass through the setters, side effects included, so the order in
// which the source files are assigned matters here too.
const TClassInfo& TPzFopReport::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzFopReport>("TPzFopReport")
            .Parent<TComponent>()
            .Factory()
            .Property("XMLDataFile", &TPzFopReport::XMLDataFile, &TPzFopReport::SetXMLDataFile)
            .Property("OutputFile", &TPzFopReport::OutputFile, &TPzFopReport::SetOutputFile)
            .Property("FOPPath", &TPzFopReport::FOPPath, &TPzFopReport::SetFOPPath)
            .Property("XSL_FOFile", &TPzFopReport::XSL_FOFile, &TPzFopReport::SetXSL_FOFile)
            .Property("DebugMode", &TPzFopReport::DebugMode, &TPzFopReport::SetDebugMode)
            .Property("ShowProgress", &TPzFopReport::ShowProgress, &TPzFopReport::SetShowProgress)
            .Property("FOPBatch", &TPzFopReport::FOPBatch, &TPzFopReport::SetFOPBatch)
            .Property("XSLReportFile", &TPzFopReport::XSLReportFile, &TPzFopReport::SetXSLReportFile)
            .Property("PrinterName", &TPzFopReport::PrinterName, &TPzFopReport::SetPrinterName)
            .Property("NumCopies", &TPzFopReport::NumCopies, &TPzFopReport::SetNumCopies)
            .Property("ShowCommand", &TPzFopReport::ShowCommand, &TPzFopReport::SetShowCommand)
            .Property("DeleteXMLAfterCreate", &TPzFopReport::DeleteXMLAfterCreate,
                      &TPzFopReport::SetDeleteXMLAfterCreate)
            .Property("DeletePDFAfterShow", &TPzFopReport::DeletePDFAfterShow, &TPzFopReport::SetDeletePDFAfterShow)
            .Property("DeletePDFAfterPrint", &TPzFopReport::DeletePDFAfterPrint,
                      &TPzFopReport::SetDeletePDFAfterPrint));
    return info;
}

TPzFopReport::TPzFopReport(TComponent* owner) : TComponent(owner) {}

// An XML source and an FO source exclude each other, so the one assigned last wins.
void TPzFopReport::SetXMLDataFile(const QString& v)
{
    FXMLDataFile = v;
    FXSL_FOFile.clear();
}

void TPzFopReport::SetXSLReportFile(const QString& v)
{
    FXSLReportFile = v;
    FXSL_FOFile.clear();
}

void TPzFopReport::SetXSL_FOFile(const QString& v)
{
    FXSL_FOFile = v;
    FXMLDataFile.clear();
    FXSLReportFile.clear();
}

// The extension picks the format, ignoring case: "report.RTF" selects otRtf. An empty name or an
// unlisted extension leaves the previous format in place.
void TPzFopReport::SetOutputFile(const QString& v)
{
    FOutputFile = v;
    if (v.isEmpty())
        return;
    const QString ext = ExtractFileExt(v);
    for (const TOutputTypeInfo& info : OutputTypes)
        if (SameText(ext, QLatin1String(info.ext)))
            FFOPOutputType = info.type;
}

// The closing slash is kept so that the batch name can be appended: "/opt/fop" becomes
// "/opt/fop/".
void TPzFopReport::SetFOPPath(const QString& v)
{
    FFopPath = v.endsWith(u'/') ? v : v + u'/';
}

QString TPzFopReport::GetOutputFileExt() const
{
    return QLatin1String(InfoOf(FFOPOutputType).ext);
}

// An explicit name wins; otherwise the name comes from the source file with the extension of the
// current format, so "/tmp/a.fo" with otPcl gives "/tmp/a.pcl". Empty when there is no source
// either.
QString TPzFopReport::GetOutputFileName() const
{
    if (!FOutputFile.isEmpty())
        return FOutputFile;
    if (!FXSL_FOFile.isEmpty())
        return ChangeFileExt(FXSL_FOFile, GetOutputFileExt());
    if (!FXMLDataFile.isEmpty())
        return ChangeFileExt(FXMLDataFile, GetOutputFileExt());
    return QString();
}

QString TPzFopReport::BatchFileName() const
{
    return IncludeTrailingPathDelimiter(FFopPath) + FFOPBatch;
}

// An FO file goes in directly, giving for instance "-d a.fo -pdf a.pdf" in debug mode. Otherwise
// XML and stylesheet are both required: "-xsl r.xsl -xml d.xml -pdf d.pdf".
QStringList TPzFopReport::EngineArguments() const
{
    QStringList args;
    if (FDebugMode)
        args << QStringLiteral("-d");
    const QStringList output{QLatin1String(InfoOf(FFOPOutputType).engineSwitch), FileArgument(GetOutputFileName())};
    if (!FXSL_FOFile.isEmpty())
        args << FileArgument(FXSL_FOFile) << output;
    else if (!FXMLDataFile.isEmpty() && !FXSLReportFile.isEmpty())
        args << QStringLiteral("-xsl") << FileArgument(FXSLReportFile) << QStringLiteral("-xml")
             << FileArgument(FXMLDataFile) << output;
    else
        throw EFopEngineError(NO_FILE_FO_XML_XSL());
    return args;
}

void TPzFopReport::Generate()
{
    // These events come before any setting is read, so their handlers can still write the XML file
    // or change paths and names.
    Notify(BeforeGenerateXML, this);
    Notify(OnGenerateXML, this);
    Notify(BeforeCreatePDF, this);
    if (FFopPath.isEmpty())
        throw EFopEngineError(NO_FOP_PATH());
    if (FFOPBatch.isEmpty())
        throw EFopEngineError(NO_FOP_BATCH());
    const QString batch = BatchFileName();
    if (!FileExists(batch))
        throw EFopEngineError(Format(BATCH_NOT_FOUND(), {batch}));
    const QString output = GetOutputFileName();
    if (output.isEmpty())
        throw EFopEngineError(NO_FILE_FO_XML());
    // Removing the old file first shows whether it is locked, and lets the existence test after
    // the run prove that this run wrote the output.
    if (FileExists(output) && !DeleteFile(output))
        throw EInOutError(Format(ERR_PDF_BLOCCATO(), {output}));
    const QStringList arguments = EngineArguments();

    const bool echo = FDebugMode || FShowCommand;
    if (echo)
        std::fprintf(stderr, "%s\n", qPrintable(DisplayCommand(batch, arguments)));
    TProcessRunner runner(batch, arguments);
    // The engine starts in its own folder, so source and output names should be absolute to mean
    // the same file there and here.
    runner.SetWorkingDirectory(FFopPath);
    if (!runner.Start())
        throw Exception(ERR_FOP() + u'\n' + runner.ErrorText());
    runner.WaitForFinished(-1);
    const QByteArray out = runner.StandardOutput();
    const QByteArray err = runner.StandardError();
    if (echo) {
        std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
        std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    }
    // A crash is tested separately because the exit code alone does not reveal it. The reason
    // comes from the error stream, or from standard output when that holds only blank lines.
    if (runner.Crashed() || runner.ExitCode() != 0) {
        QString why = LastLines(err, 10);
        if (why.isEmpty())
            why = LastLines(out, 10);
        throw Exception(why.isEmpty() ? ERR_FOP() : ERR_FOP() + u'\n' + why);
    }
    // An exit code of 0 is not enough; the file itself must be there.
    if (!FileExists(output))
        throw EFopEngineError(Format(FILE_PDF_NON_GENERATO(), {output}));
    // Reached only after success, so a failed run leaves its XML on disk. The property keeps the
    // name, from which GetOutputFileName may still derive the output.
    if (FDeleteXMLAfterCreate && !FXMLDataFile.isEmpty() && FileExists(FXMLDataFile))
        DeleteFile(FXMLDataFile);
    Notify(AfterCreatePDF, this);
}

void TPzFopReport::Build()
{
    TBusyScope busy(FShowProgress);
    Generate();
}

void TPzFopReport::Preview()
{
    TBusyScope busy(FShowProgress);
    Generate();
    // Progress ends before the viewer opens; if Generate throws, the destructor ends it instead.
    busy.End();
    Notify(BeforePreview, this);
    ShowDocument(GetOutputFileName());
    Notify(AfterPreview, this);
}

// Unlike Preview, the busy state lasts until printing and its events are over.
void TPzFopReport::Print()
{
    TBusyScope busy(FShowProgress);
    Generate();
    Notify(BeforePrint, this);
    PrintDocument(GetOutputFileName());
    Notify(AfterPrint, this);
}

void TPzFopReport::PrintToDevice()
{
    if (DeviceType == TFopDeviceType::dtFOPPrinter)
        Print();
    else
        Preview();
}

void TPzFopReport::ShowOutput()
{
    ShowDocument(GetOutputFileName());
}

void TPzFopReport::ShowDocument(const QString& fileName)
{
    if (OnShowDocument)
        OnShowDocument(fileName, FDeleteAfterShow);
    else
        ShowPDFFile(fileName);
}

// A handler comes first, then the registered PDF printer; with neither, the exception leaves the
// generated file on disk and AfterPrint is not raised. Printer name and copies are passed only to
// PrintPDFFile, so a handler must read them from the report.
void TPzFopReport::PrintDocument(const QString& fileName)
{
    if (OnPrintDocument)
        OnPrintDocument(fileName, FDeleteAfterShow);
    else if (IsPDFPrinterRegistered())
        PrintPDFFile(fileName, FPrinterName, FNumCopies, 0, 0);
    else
        throw EFopEngineError(PRINT_NOT_AVAILABLE());
}

// Created on first use and owned here, so callers must not delete it. Settings stay from one
// caller to the next.
TPzFopReport* PzFopReport()
{
    static std::unique_ptr<TPzFopReport> shared = std::make_unique<TPzFopReport>();
    return shared.get();
}

void RegisterPzFopReportClasses()
{
    RegisterClass(TPzFopReport::ClassInfo());
}

void StartPzFopReport()
{
    RegisterPDFViewer(
        [](const QString& fileName) {
            // Started detached, so the program does not wait for the viewer to close.
            TProcessRunner::StartDetached(QStringLiteral("xdg-open"), {fileName}, ExtractFileDir(fileName));
        },
        false);
}
