#pragma once

#include <QString>
#include <QStringList>

// The output kind a caller asks for; the stylesheet's own output settings decide.
enum class TXslOutput { xoHTML, xoXML, xoFO, xoDefault };

// Applies XSLT stylesheets to XML texts (libxml2 and libxslt). XML or XSL
// that does not parse, and errors of the transformation, raise Exception
// with the parser's message and line.
class TXslRendering
{
public:
    TXslRendering();

    bool UseMSXML() const { return FUseMSXML; }
    void SetUseMSXML(bool value) { FUseMSXML = value; }

    // The transformation's result, decoded in the output encoding the
    // stylesheet declares (UTF-8 when it declares none).
    QString ApplyXslToXml(const QString& xmlText, const QString& xslText, TXslOutput xslOutput);
    // The same with the stylesheet read from a UTF-8 file; the result's line
    // breaks are CR LF.
    QString ApplyXslFileToXml(const QString& xmlText, const QString& xslFileName, TXslOutput xslOutput);

private:
    QStringList FXSLTParams;
    bool FUseMSXML = true;
};

// The process-wide renderer (nullptr outside StartPzXXslUtils / FinishPzXXslUtils).
TXslRendering* XslRendering();
void StartPzXXslUtils();
void FinishPzXXslUtils();
