/*
 * Tests the helpers that build and indent XML text, and the renderer that applies a stylesheet to
 * XML text. The XML helpers are called directly, while the stylesheet tests use a fixture that
 * starts the language support, selects English and then starts the XSL utilities, finishing them
 * in reverse order. Good input is compared with the resulting text; bad input must raise an
 * Exception, whose message is checked in several cases. The last test checks that rendering
 * neither reads nor writes files named by its input.
 */
#include "PzXMLUtils.h"
#include "PzXXslUtils.h"

#include "Exceptions.h"
#include "PzMultiLanguage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sorts the ROW elements by NAME and writes no XML declaration, so results can be compared as bare
// elements. Several tests make variants by replacing pieces of this text, such as '@NAME',
// '<ROWDATA>' or 'encoding="UTF-8" omit'. If such a piece is reworded here, the replacement
// silently does nothing and the variant equals the original.
const char* const SortXsl = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>
  <xsl:template match="/ROWDATA">
    <ROWDATA><xsl:for-each select="ROW"><xsl:sort select="@NAME"/><xsl:copy-of select="."/></xsl:for-each></ROWDATA>
  </xsl:template>
</xsl:stylesheet>)";

// Deliberately out of order, with one accented name that shows whether encodings are handled. It
// is read with fromUtf8, so this source must stay saved as UTF-8.
const char* const RowsXml = R"(<ROWDATA><ROW NAME="città"/><ROW NAME="alpha"/><ROW NAME="beta"/></ROWDATA>)";

class PzXslTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPzMultiLanguage();
        // The tests compare message texts, which are the English ones, so the language is fixed
        // before anything can raise.
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        StartPzXXslUtils();
    }
    void TearDown() override
    {
        FinishPzXXslUtils();
        FinishPzMultiLanguage();
    }
};

} // namespace

TEST(PzXMLUtils, DeclarationAndElement)
{
    EXPECT_EQ(XMLDeclaration(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(XMLDeclaration(2), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"));
    EXPECT_EQ(XMLDeclaration(3), QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_EQ(XMLElement(QStringLiteral("A"), QString()), QStringLiteral("<A></A>"));
    // The content is inserted as it is: an entity already in it is not escaped a second time, so
    // escaping is up to the caller.
    EXPECT_EQ(XMLElement(QStringLiteral("A"), QStringLiteral("x &amp; y")), QStringLiteral("<A>x &amp; y</A>"));
}

// Lines end in CR LF, with none after the last tag, and the second argument is the number of
// blanks per level. An element that holds text or CDATA stays on one line. Blanks between tags
// count as text as well, so "<a> <b/> </a>" comes back unchanged.
TEST(PzXMLUtils, FormatXMLText)
{
    struct Case { const char* In; const char* Out; };
    const Case cases[] = {
        {"", ""},
        {"<a><b/></a>", "<a>\r\n  <b/>\r\n</a>"},
        {"<a><b>x</b></a>", "<a>\r\n  <b>x</b>\r\n</a>"},
        {"<a>text</a>", "<a>text</a>"},
        {"<?xml version=\"1.0\"?><root><x/></root>", "<?xml version=\"1.0\"?>\r\n<root>\r\n  <x/>\r\n</root>"},
        {"<a><!-- note --><b/></a>", "<a>\r\n  <!-- note -->\r\n  <b/>\r\n</a>"},
        {"<a><b><c/></b><d/></a>", "<a>\r\n  <b>\r\n    <c/>\r\n  </b>\r\n  <d/>\r\n</a>"},
        {"<a> <b/> </a>", "<a> <b/> </a>"},
        {"<a><![CDATA[<x>]]></a>", "<a><![CDATA[<x>]]></a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(FormatXMLText(QString::fromUtf8(c.In), 2).toStdString(), std::string(c.Out));
    }
    // Formatting twice must equal formatting once, so text that is already indented does not gain
    // further blanks or empty lines.
    const QString indented = FormatXMLText(QStringLiteral("<a><b><c/></b><d/></a>"), 2);
    EXPECT_EQ(FormatXMLText(indented, 2), indented);
}

// The kind must make no difference for a stylesheet that declares its own output method. The
// result is trimmed because a serializer may end it with a line break.
TEST_F(PzXslTest, SortsThroughTheStylesheetForEveryOutputKind)
{
    const QString expected = QStringLiteral("<ROWDATA><ROW NAME=\"alpha\"/><ROW NAME=\"beta\"/><ROW NAME=\"città\"/></ROWDATA>");
    for (TXslOutput kind : {TXslOutput::xoHTML, TXslOutput::xoXML, TXslOutput::xoFO, TXslOutput::xoDefault})
        EXPECT_EQ(XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), QString::fromUtf8(SortXsl), kind).trimmed(),
                  expected);
}

TEST_F(PzXslTest, ResultFollowsTheDeclaredOutputEncoding)
{
    QString xsl = QString::fromUtf8(SortXsl);
    // The trailing "omit" limits the replacement to xsl:output; the XML declaration of the
    // stylesheet also says UTF-8 and must keep it, as the text itself is unchanged.
    xsl.replace(QStringLiteral("encoding=\"UTF-8\" omit"), QStringLiteral("encoding=\"ISO-8859-1\" omit"));
    const QString result = XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), xsl, TXslOutput::xoXML);
    // In ISO-8859-1 the "à" is the single byte E0, in UTF-8 the two bytes C3 A0. The name survives
    // only if the output is decoded by the encoding in which it was written.
    EXPECT_TRUE(result.contains(QStringLiteral("città"))) << result.toStdString();
}

TEST_F(PzXslTest, TextsThatDoNotParseRaiseWithTheLine)
{
    try {
        XslRendering()->ApplyXslToXml(QStringLiteral("<a>\n<b></a>"), QString::fromUtf8(SortXsl), TXslOutput::xoXML);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("XML does not parse at line 2: "))) << e.Message().toStdString();
    }
    try {
        XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), QStringLiteral("<xsl:stylesheet"), TXslOutput::xoXML);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("XSL does not parse at line 1: "))) << e.Message().toStdString();
    }
    // These three get past the XML parser and fail later: a root element that is no stylesheet, an
    // XPath expression that does not compile, and a stylesheet that stops itself while running.
    EXPECT_THROW(XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), QStringLiteral("<root/>"), TXslOutput::xoXML),
                 Exception);
    const QString badXPath = QString::fromUtf8(SortXsl).replace(QStringLiteral("@NAME"), QStringLiteral("@@"));
    EXPECT_THROW(XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), badXPath, TXslOutput::xoXML), Exception);
    const QString failing = QString::fromUtf8(SortXsl).replace(
        QStringLiteral("<ROWDATA>"), QStringLiteral("<ROWDATA><xsl:message terminate=\"yes\">stop</xsl:message>"));
    EXPECT_THROW(XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), failing, TXslOutput::xoXML), Exception);

    // Kept as the last step, because from here on the renderer refuses even the valid texts used
    // below.
    XslRendering()->SetUseMSXML(false);
    try {
        XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), QString::fromUtf8(SortXsl), TXslOutput::xoXML);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("IBXML2 support is not included into the application"));
    }
}

TEST_F(PzXslTest, StylesheetFromAFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("sort.xsl"));
    try {
        // The file has not been written yet, so this checks the message for a missing stylesheet.
        XslRendering()->ApplyXslFileToXml(QString::fromUtf8(RowsXml), name, TXslOutput::xoXML);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File \"%1\" not found").arg(name));
    }
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The added line break is blank text inside the stylesheet, which XSLT strips; the expected
    // result therefore has none between the rows.
    file.write(QByteArray(SortXsl).replace("<xsl:copy-of", "\n<xsl:copy-of"));
    // Closed before rendering, so that the renderer finds the whole text when it opens the file by
    // name.
    file.close();
    QString xsl = QString::fromUtf8(SortXsl);
    const QString result = XslRendering()->ApplyXslFileToXml(
        QStringLiteral("<ROWDATA><ROW NAME=\"b\">x\ny</ROW><ROW NAME=\"a\"/></ROWDATA>"), name, TXslOutput::xoXML);
    // A line feed in the data comes back as CR LF: "x\ny" in row b becomes "x\r\ny".
    EXPECT_EQ(result.trimmed(), QStringLiteral("<ROWDATA><ROW NAME=\"a\"/><ROW NAME=\"b\">x\r\ny</ROW></ROWDATA>"));
    try {
        // Here the XML is at fault and not the stylesheet, yet the message still ends with the
        // name of the stylesheet file.
        XslRendering()->ApplyXslFileToXml(QStringLiteral("<bad"), name, TXslOutput::xoXML);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" in file ") + name)) << e.Message().toStdString();
    }
}

// Neither the data nor the stylesheet may make the renderer read files the
// document names through entities, or write files.
TEST_F(PzXslTest, NoFileIsReadThroughEntitiesNorWritten)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TOPSECRET");
    }
    const QString entityXml = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE ROWDATA [<!ENTITY x SYSTEM \"file://%1\">]>\n"
                                             "<ROWDATA><ROW NAME=\"a\">&x;</ROW></ROWDATA>")
                                  .arg(secret);
    // Prints the text of the whole document between brackets, so the file's content would show up
    // here if the entity &x; had been loaded.
    const QString valueXsl = QStringLiteral(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\"/><xsl:template match=\"/\">[<xsl:value-of select=\".\"/>]</xsl:template>"
        "</xsl:stylesheet>");
    QString result;
    // Both outcomes are accepted: an error, which leaves the result empty, or a result without the
    // file's text.
    try {
        result = XslRendering()->ApplyXslToXml(entityXml, valueXsl, TXslOutput::xoXML);
    } catch (const Exception&) {
    }
    EXPECT_FALSE(result.contains(QStringLiteral("TOPSECRET"))) << result.toStdString();

    const QString written = dir.filePath(QStringLiteral("written.txt"));
    // The xsl:document element of XSLT 1.1 sends output to a second file named by href.
    const QString writingXsl = QStringLiteral(
        "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:document href=\"%1\" method=\"text\">out</xsl:document>done</xsl:template>"
        "</xsl:stylesheet>")
                                   .arg(written);
    EXPECT_THROW(XslRendering()->ApplyXslToXml(QString::fromUtf8(RowsXml), writingXsl, TXslOutput::xoXML), Exception);
    // Raising is not enough, since the error could come after the file was created.
    EXPECT_FALSE(QFile::exists(written));
}
