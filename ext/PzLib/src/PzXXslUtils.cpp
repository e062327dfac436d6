/*
 * Applies an XSLT stylesheet to an XML text with libxml2 and libxslt and returns the result as a
 * string. ApplyXslToXml parses both texts, compiles the stylesheet, runs it in a context with
 * restricted rights, then serialises and decodes the result; ApplyXslFileToXml wraps it for a
 * stylesheet on disk. Library objects are held by unique_ptr with matching deleters, so an
 * exception at any step frees them. The shared renderer exists between StartPzXXslUtils and
 * FinishPzXXslUtils.
 */
#include "PzXXslUtils.h"

#include "Exceptions.h"
#include "Format.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <memory>

namespace {

std::unique_ptr<TXslRendering> TheXslRendering;

struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct StyleFree
{
    void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};
struct ParserFree
{
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
struct TransformFree
{
    void operator()(xsltTransformContext* ctxt) const { xsltFreeTransformContext(ctxt); }
};
struct SecurityFree
{
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// A stylesheet here only turns one text into another: it may not write or
// create files and folders, nor reach the network (imports and document()
// included). Local files stay readable, so a stylesheet can include another.
xsltSecurityPrefs* RenderingSecurity()
{
    // Built once, on the first call, and kept static because libxslt stores the pointer as its
    // default set and goes on using it. If the allocation fails, the null is kept too, and each
    // later transformation raises.
    static const std::unique_ptr<xsltSecurityPrefs, SecurityFree> prefs([] {
        xsltSecurityPrefs* p = xsltNewSecurityPrefs();
        if (p) {
            xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
            xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
            xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
            xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
            // Imports and includes are checked against the default set.
            xsltSetDefaultSecurityPrefs(p);
        }
        return p;
    }());
    return prefs.get();
}

// Collects what libxslt reports while one call runs, and puts the previous
// handler back afterwards.
class XsltErrorCollector
{
public:
    XsltErrorCollector()
    {
        xsltSetGenericErrorFunc(this, &XsltErrorCollector::Collect);
        xmlSetGenericErrorFunc(this, &XsltErrorCollector::Collect);
    }
    ~XsltErrorCollector()
    {
        // A null function selects the library's own default handler. Collectors must therefore not
        // be nested: the end of the inner one would also cut off the outer one.
        xsltSetGenericErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    // The libraries hold the address of this object, so a copy would never receive a message.
    XsltErrorCollector(const XsltErrorCollector&) = delete;
    XsltErrorCollector& operator=(const XsltErrorCollector&) = delete;

    QString Text() const { return FText.trimmed(); }
    static void Collect(void* context, const char* format, ...)
    {
        // A longer message is cut to 1023 bytes. The text is appended because libxslt may deliver
        // one report in several calls.
        char buffer[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        static_cast<XsltErrorCollector*>(context)->FText += QString::fromUtf8(buffer);
    }

private:
    QString FText;
};

// Parses one document; a text that does not parse raises with the parser's
// message and line. No network access, no entity expansion.
DocPtr ParseDocument(const QByteArray& text, const char* what)
{
    std::unique_ptr<xmlParserCtxt, ParserFree> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw Exception(QStringLiteral("XML parser not available"));
    // The flags silence the parser's own output; the error is read from the context below instead.
    DocPtr doc(xmlCtxtReadMemory(ctxt.get(), text.constData(), int(text.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        const QString message = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                                        : QStringLiteral("not well-formed");
        throw Exception(Format(QStringLiteral("%s does not parse at line %d: %s"),
                               {QString::fromLatin1(what), error ? error->line : 0, message}));
    }
    return doc;
}

// The encoding is null when the stylesheet names none; that case and a name Qt does not know both
// fall back to UTF-8.
QString Decode(const QByteArray& bytes, const xmlChar* encoding)
{
    if (!encoding)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(reinterpret_cast<const char*>(encoding));
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

} // namespace

TXslRendering::TXslRendering() = default;

QString TXslRendering::ApplyXslToXml(const QString& xmlText, const QString& xslText, TXslOutput)
{
    if (!FUseMSXML)
        throw Exception(PzCommonMessages::SLibXML2NotIncluded());

    DocPtr xml = ParseDocument(xmlText.toUtf8(), "XML");
    DocPtr xsl = ParseDocument(xslText.toUtf8(), "XSL");

    xsltSecurityPrefs* security = RenderingSecurity();
    if (!security)
        throw Exception(QStringLiteral("XSL transformation not available"));
    // Has to exist before the stylesheet is compiled, as compile errors arrive only through the
    // handlers. The two parses above do not need it, since they read errors from their own
    // context.
    XsltErrorCollector errors;
    // The stylesheet takes the document over, also when it fails to compile.
    std::unique_ptr<xsltStylesheet, StyleFree> style(xsltParseStylesheetDoc(xsl.get()));
    if (!style) {
        // A document that is no stylesheet is not taken over.
        throw Exception(QStringLiteral("XSL is not a valid stylesheet: ")
                        + (errors.Text().isEmpty() ? QStringLiteral("unknown error") : errors.Text()));
    }
    // From here the stylesheet frees the document; without the release it would be freed twice.
    xsl.release();
    // A stylesheet object can come back although errors were counted while compiling it.
    if (style->errors > 0)
        throw Exception(QStringLiteral("XSL is not a valid stylesheet: ") + errors.Text());

    // The context refers to both the stylesheet and the XML document, so it is declared after them
    // and destroyed before them.
    std::unique_ptr<xsltTransformContext, TransformFree> ctxt(xsltNewTransformContext(style.get(), xml.get()));
    if (!ctxt)
        throw Exception(QStringLiteral("XSL transformation not available"));
    // Must come before the transformation, which checks file and network access against the set of
    // its context.
    if (xsltSetCtxtSecurityPrefs(security, ctxt.get()) != 0)
        throw Exception(QStringLiteral("XSL transformation not available"));
    // Documents loaded by document() never reach the network either.
    ctxt->parserOptions |= XML_PARSE_NONET;
    DocPtr result(xsltApplyStylesheetUser(style.get(), xml.get(), nullptr, nullptr, nullptr, ctxt.get()));
    // A result tree alone does not prove success: xsl:message with terminate="yes" stops the run
    // and shows only in the state. That is why the code passes its own context and looks at it
    // afterwards.
    if (!result || ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED)
        throw Exception(QStringLiteral("XSL transformation failed: ")
                        + (errors.Text().isEmpty() ? QStringLiteral("unknown error") : errors.Text()));

    xmlChar* buffer = nullptr;
    int size = 0;
    // Serialises by the output method and encoding of the stylesheet, which is why the TXslOutput
    // argument is not consulted.
    if (xsltSaveResultToString(&buffer, &size, result.get(), style.get()) != 0)
        throw Exception(QStringLiteral("XSL result cannot be written"));
    // The bytes are copied before the library's buffer is freed; an empty result may leave the
    // buffer null, which gives an empty array.
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), buffer ? size : 0);
    xmlFree(buffer);
    return Decode(bytes, style->encoding);
}

QString TXslRendering::ApplyXslFileToXml(const QString& xmlText, const QString& xslFileName, TXslOutput xslOutput)
{
    // Rules out folders as well as missing files. A file that exists but cannot be opened raises
    // the same message below.
    if (!QFileInfo(xslFileName).isFile())
        throw Exception(Format(PzLibMessages::FILE_NOT_FOUND(), {xslFileName}));
    QFile file(xslFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(PzLibMessages::FILE_NOT_FOUND(), {xslFileName}));
    const QString xslText = QString::fromUtf8(file.readAll());
    QString result;
    try {
        result = ApplyXslToXml(xmlText, xslText, xslOutput);
    } catch (const Exception& e) {
        // Adds the file name, which ApplyXslToXml does not know.
        throw Exception(e.Message() + QStringLiteral(" in file ") + xslFileName);
    }
    // All breaks become LF first and CR LF last: "a\r\nb\rc" turns into "a\nb\nc" and then
    // "a\r\nb\r\nc". Replacing single CRs first would double the CR LF breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return result;
}

TXslRendering* XslRendering()
{
    return TheXslRendering.get();
}

void StartPzXXslUtils()
{
    // A repeated start keeps the existing renderer together with its UseMSXML setting.
    if (!TheXslRendering)
        TheXslRendering = std::make_unique<TXslRendering>();
}

void FinishPzXXslUtils()
{
    // Pointers obtained earlier from XslRendering are invalid after this.
    TheXslRendering.reset();
}
