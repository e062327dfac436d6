/*
 * Runs the Azure translation client against a local HTTPS server and checks both what goes over
 * the wire and what the caller gets back. The split and request body tests call free functions
 * directly and need no server. For the others the fixture points the token host and the
 * translation host at one server, whose Route tells the two kinds of request apart by path and
 * lets a test replace either reply. Client and settings are shared by the whole process, so a test
 * adjusts the settings first, then calls InitTranslatorClient, and TearDown undoes both. Failures
 * are compared as text built by ErrorOf.
 */
#include "PzMSAzureTranslator.h"

#include "TestHttpsServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// ErrorOf searches error messages for this value, so it must be a string that no proper message
// could contain by chance.
const QString Key = QStringLiteral("secret-key-0123");

HttpResponse Reply(int status, const QByteArray& reason, const QByteArray& body)
{
    HttpResponse r;
    r.Status = status;
    r.Reason = reason;
    r.Body = body;
    return r;
}

QByteArray TranslationOf(const QByteArray& text)
{
    return "[{\"translations\":[{\"text\":\"" + text + "\",\"to\":\"en\"}]}]";
}

class PzMSAzureTranslatorTest : public ::testing::Test
{
protected:
    // One TestCertificates object serves the whole suite: googletest calls this before the suite's
    // first test, so Certs is set by the time SetUp reads it.
    static void SetUpTestSuite() { Certs = new TestCertificates; }
    static void TearDownTestSuite()
    {
        delete Certs;
        Certs = nullptr;
    }

    // A failed assertion here makes googletest skip the test body but still run TearDown, which
    // may then find no client to free.
    void SetUp() override
    {
        ASSERT_TRUE(Certs->Ok) << Certs->Error.toStdString();
        Server = std::make_unique<TestHttpsServer>(*Certs, "server");
        ASSERT_TRUE(Server->Listening);
        Server->OnRequest = [this](const HttpRequest& r) { return Route(r); };
        TTranslatorServiceSettings& settings = TranslatorServiceSettings();
        settings.TokenHost = Server->Host();
        settings.TranslateHost = Server->Host();
        // The server's certificate is accepted because of this file; with the system's roots alone
        // the connection fails, as a later test shows.
        settings.CACertificatesFile = Certs->File("ca.pem");
        settings.ReadTimeout = 30000;
        // The clock reads Now at the moment of the call, so a test moves time by changing the
        // member. The lambda holds this, so TearDown has to remove it before the fixture is
        // destroyed.
        SetTranslatorClock([this] { return Now; });
    }
    void TearDown() override
    {
        // The client goes first, while the server it may be connected to still exists; Server is
        // released with the fixture, after this method.
        FreeTranslatorClient();
        TranslatorServiceSettings() = TTranslatorServiceSettings();
        SetTranslatorClock({});
    }

    // A reply function set by the test takes over its path, and an unset one gives the default
    // reply. The counter is raised before use and just for default tokens, so the first is
    // "token-1" and a custom token uses up no number.
    HttpResponse Route(const HttpRequest& r)
    {
        if (r.Target.startsWith("/sts/v1.0/issueToken"))
            return TokenReply ? TokenReply(r) : Reply(200, "OK", "token-" + QByteArray::number(++TokensIssued));
        return TranslateReply ? TranslateReply(r) : Reply(200, "OK", TranslationOf("Hello"));
    }
    // Returns copies in the order the server recorded them. Matching is by prefix, so "/translate"
    // also finds targets that carry a query string.
    QList<HttpRequest> RequestsTo(const QByteArray& path) const
    {
        QList<HttpRequest> result;
        for (const HttpRequest& r : Server->Requests)
            if (r.Target.startsWith(path))
                result.append(r);
        return result;
    }
    // Turns the outcome of a call into one comparable string, such as "Exception: 401: Access
    // Denied". Anything not derived from Exception passes through and fails the test. The key
    // check is non-fatal, so the message is still returned and compared after a leak.
    QString ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().contains(Key)) << "the key leaked into a message";
            return e.ClassName() + QStringLiteral(": ") + e.Message();
        }
        return QStringLiteral("no error");
    }

    static TestCertificates* Certs;
    std::unique_ptr<TestHttpsServer> Server;
    std::function<HttpResponse(const HttpRequest&)> TokenReply, TranslateReply;
    int TokensIssued = 0;
    int64_t Now = 1000;
};

TestCertificates* PzMSAzureTranslatorTest::Certs = nullptr;

} // namespace

TEST(PzMSAzureTranslatorSplitTest, Pieces)
{
    // A text exactly as long as the limit is not split.
    EXPECT_EQ(SplitTextForTranslation(QString(9800, u'a'), 9800).size(), 1);
    EXPECT_EQ(SplitTextForTranslation(QString(), 9800), QStringList({QString()}));

    // The full stop at index 4999 is the one place to cut, so the first piece has 5000 characters.
    // The next 15000 hold no such place and are cut at 9799, which leaves 5201 for the last piece.
    // Joining the pieces must give back the text unchanged.
    QString text(20000, u'a');
    text[4999] = u'.';
    QStringList pieces = SplitTextForTranslation(text, 9800);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 5000);
    EXPECT_TRUE(pieces[0].endsWith(u'.'));
    EXPECT_EQ(pieces[1].size(), 9799);
    EXPECT_EQ(pieces[2].size(), 20000 - 5000 - 9799);
    EXPECT_EQ(pieces.join(QString()), text);

    // Without a place to cut, a piece ends one short of the limit: 9799 characters, leaving 201.
    pieces = SplitTextForTranslation(QString(10000, u'x'), 9800);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].size(), 9799);
    EXPECT_EQ(pieces[1].size(), 201);

    // Sentence end before comma before blank, scanning back from the limit.
    EXPECT_EQ(SplitTextForTranslation("ab c,d!e f,g", 10), QStringList({"ab c,d!", "e f,g"}));
    // The blank at index 7 is nearer the limit, yet the comma at index 4 wins: the kind of
    // character counts before the length of the piece.
    EXPECT_EQ(SplitTextForTranslation("ab c,de fgh", 10), QStringList({"ab c,", "de fgh"}));
    EXPECT_EQ(SplitTextForTranslation("ab cde fghij", 10), QStringList({"ab cde ", "fghij"}));

    // A forced cut never falls between the two halves of one character.
    const QString face = QStringLiteral("\U0001F600");
    // The face takes two UTF-16 units, at indexes 9798 and 9799. The usual forced cut at 9799
    // would separate them, so it moves back to 9798 and the face opens the second piece.
    const QString wide = QString(9798, u'x') + face + QString(300, u'y');
    pieces = SplitTextForTranslation(wide, 9800);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_TRUE(pieces[0] == QString(9798, u'x'));
    EXPECT_TRUE(pieces.join(QString()) == wide);
    // One x fewer puts the face at 9797 and 9798, so the cut at 9799 falls just behind it and
    // needs no shift.
    pieces = SplitTextForTranslation(QString(9797, u'x') + face + QString(300, u'y'), 9800);
    EXPECT_TRUE(pieces[0] == QString(9797, u'x') + face) << "a whole character at the end stays";
}

TEST(PzMSAzureTranslatorSplitTest, RequestBodyEscapes)
{
    EXPECT_EQ(BuildTranslateRequestBody(QStringLiteral("a\"b\\c\u00E9\n\U0001F600/")),
              QByteArray(R"([{"Text":"a\"b\\c\u00e9\u000a\ud83d\ude00/"}])"));
}

TEST_F(PzMSAzureTranslatorTest, TranslatesWithTheKeyOnlyInTheHeader)
{
    // InitTranslatorClient sends nothing; the first translation causes both requests, the token
    // first and then the text.
    InitTranslatorClient(Key);
    EXPECT_EQ(TranslateTexts(QStringLiteral("Ciao è"), "it", "en"), QStringLiteral("Hello"));
    ASSERT_EQ(Server->Requests.size(), 2);
    const HttpRequest& token = Server->Requests[0];
    EXPECT_EQ(token.Method, "POST");
    EXPECT_EQ(token.Target, "/sts/v1.0/issueToken");
    EXPECT_EQ(token.Headers.value("ocp-apim-subscription-key"), Key.toUtf8());
    const HttpRequest& translate = Server->Requests[1];
    EXPECT_EQ(translate.Method, "POST");
    EXPECT_EQ(translate.Target, "/translate?api-version=3.0&from=it&to=en");
    EXPECT_EQ(translate.Headers.value("authorization"), "Bearer token-1");
    EXPECT_EQ(translate.Headers.value("content-type"), "application/json");
    EXPECT_EQ(translate.Headers.value("accept"), "application/json");
    EXPECT_FALSE(translate.Headers.contains("ocp-apim-subscription-key"));
    EXPECT_EQ(translate.Body, BuildTranslateRequestBody(QStringLiteral("Ciao è")));
    for (const HttpRequest& r : Server->Requests)
        EXPECT_FALSE(r.Target.contains(Key.toUtf8()));
}

TEST_F(PzMSAzureTranslatorTest, TokenIsRenewedAfterNineMinutes)
{
    InitTranslatorClient(Key);
    TranslateTexts("uno", "it", "en");
    // The token was fetched at clock value 1000. At 541000 it is exactly nine minutes old and
    // still used; one millisecond later it is replaced, so the limit itself counts as valid.
    Now += 9 * 60 * 1000;
    TranslateTexts("due", "it", "en");
    EXPECT_EQ(RequestsTo("/sts").size(), 1);
    Now += 1;
    TranslateTexts("tre", "it", "en");
    EXPECT_EQ(RequestsTo("/sts").size(), 2);
    EXPECT_EQ(RequestsTo("/translate").last().Headers.value("authorization"), "Bearer token-2");
}

TEST_F(PzMSAzureTranslatorTest, KeyRulesAndBlankText)
{
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }),
              QStringLiteral("Exception: Microsoft Azure Translation service Key not registered!"));
    InitTranslatorClient(Key);
    // A second call while a client exists changes nothing: the request below still carries the
    // first key. To switch keys, FreeTranslatorClient must come in between.
    InitTranslatorClient(QStringLiteral("another"));
    EXPECT_EQ(TranslateTexts("  \t ", "it", "en"), QString());
    ASSERT_EQ(Server->Requests.size(), 1) << "a blank text still checks the token";
    EXPECT_EQ(Server->Requests[0].Headers.value("ocp-apim-subscription-key"), Key.toUtf8());
    // Freeing the client also forgets the key, so asking for a token fails as it did before the
    // first init.
    FreeTranslatorClient();
    EXPECT_EQ(ErrorOf([] { GetTranslatorAccessToken(); }),
              QStringLiteral("Exception: Microsoft Azure Translation service Key not registered!"));
}

TEST_F(PzMSAzureTranslatorTest, TokenRefused)
{
    InitTranslatorClient(Key);
    TokenReply = [](const HttpRequest&) { return Reply(401, "Access Denied", "{\"error\":\"bad key\"}"); };
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }), QStringLiteral("Exception: 401: Access Denied"));
    TokenReply = [](const HttpRequest&) { return Reply(200, "OK", ""); };
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }),
              QStringLiteral("Exception: Login to Microsoft Azure Translation service failed!"));
    // A redirect is not followed, so the key goes nowhere else.
    TokenReply = [](const HttpRequest& r) {
        if (r.Target.startsWith("/sts/v1.0/issueToken"))
            return Reply(302, "Found", "moved");
        return Reply(200, "OK", "stolen");
    };
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }), QStringLiteral("Exception: Found\r\nmoved"));
    EXPECT_TRUE(RequestsTo("/elsewhere").isEmpty());
    TokenReply = {};
    EXPECT_EQ(TranslateTexts("x", "it", "en"), QStringLiteral("Hello")) << "the next call asks again";
}

TEST_F(PzMSAzureTranslatorTest, TokenThatCannotTravelInAHeaderIsRefused)
{
    InitTranslatorClient(Key);
    // A line break could start a new header, and a blank or a byte outside ASCII does not belong
    // in a bearer token. The trailing newline in the second value is not trimmed away but makes
    // the token unusable.
    for (const QByteArray& token : {QByteArray("tok\r\nX-Injected: 1"), QByteArray("tok\n"), QByteArray("two words"),
                                   QByteArray("t\xc3\xb6k")}) {
        // The token is captured by value because the function stays in the fixture after the loop
        // variable has moved on.
        TokenReply = [token](const HttpRequest&) { return Reply(200, "OK", token); };
        EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }),
                  QStringLiteral("Exception: Login to Microsoft Azure Translation service failed!"))
            << token.constData();
    }
    EXPECT_TRUE(RequestsTo("/translate").isEmpty());
    TokenReply = {};
    EXPECT_EQ(TranslateTexts("x", "it", "en"), QStringLiteral("Hello"));
    EXPECT_EQ(RequestsTo("/translate").first().Headers.value("authorization"), "Bearer token-1");
}

TEST_F(PzMSAzureTranslatorTest, SecretsEchoedByTheServiceAreNotShown)
{
    InitTranslatorClient(Key);
    // The server sends back the key it received, and the client must mask it before the text
    // reaches the exception.
    TokenReply = [](const HttpRequest& r) {
        return Reply(401, "", "invalid key " + r.Headers.value("ocp-apim-subscription-key"));
    };
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }), QStringLiteral("Exception: 401: invalid key ***"));
    TokenReply = {};
    // The same masking covers the access token: "Bearer token-1" is shown as "Bearer ***".
    TranslateReply = [](const HttpRequest& r) { return Reply(203, "Partial", "sent: " + r.Headers.value("authorization")); };
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }), QStringLiteral("Exception: Partial\r\nsent: Bearer ***"));
}

TEST_F(PzMSAzureTranslatorTest, ReplyTextsThatNoStoredTextCanHoldAreRefused)
{
    InitTranslatorClient(Key);
    // The raw strings keep their backslashes, so the client's JSON parser decodes the escapes.
    // Refused are the control characters 0 and 7, half surrogate pairs and U+FFFF; tab, line break
    // and a complete pair pass.
    struct Case
    {
        QByteArray Text;
        QString Result;  // empty: refused
    } cases[] = {{R"(a\u0000b)", {}},
                 {R"(a\u0007b)", {}},
                 {R"(a\ud800b)", {}},
                 {R"(a\ude00)", {}},
                 {R"(a\uffff)", {}},
                 {R"(tab\tline\r\nnext \ud83d\ude00 \u00e8)", QStringLiteral("tab\tline\r\nnext \U0001F600 \u00e8")}};
    for (const Case& c : cases) {
        TranslateReply = [&c](const HttpRequest&) { return Reply(200, "OK", TranslationOf(c.Text)); };
        if (c.Result.isEmpty())
            EXPECT_TRUE(ErrorOf([] { TranslateTexts("x", "it", "en"); }).startsWith("EConvertError: ")) << c.Text.constData();
        else
            EXPECT_EQ(TranslateTexts("x", "it", "en"), c.Result);
    }
}

TEST_F(PzMSAzureTranslatorTest, ServiceErrors)
{
    InitTranslatorClient(Key);
    TranslateReply = [](const HttpRequest&) { return Reply(500, "Internal Server Error", "{\"error\":1}"); };
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }), QStringLiteral("Exception: 500: Internal Server Error"));
    // A success status other than 200 is an error too, and its message has reason and body on two
    // lines, unlike the "500: reason" form above.
    TranslateReply = [](const HttpRequest&) { return Reply(203, "Partial", "body text"); };
    EXPECT_EQ(ErrorOf([] { TranslateTexts("x", "it", "en"); }), QStringLiteral("Exception: Partial\r\nbody text"));
    TranslateReply = [](const HttpRequest&) { return Reply(200, "OK", "<html>not json</html>"); };
    EXPECT_TRUE(ErrorOf([] { TranslateTexts("x", "it", "en"); }).startsWith("EConvertError: "));
    TranslateReply = [](const HttpRequest&) { return Reply(200, "OK", "{\"text\":\"x\"}"); };
    EXPECT_TRUE(ErrorOf([] { TranslateTexts("x", "it", "en"); }).startsWith("EConvertError: "));
    TranslateReply = [](const HttpRequest&) { return Reply(200, "OK", "[{\"translations\":[]}]"); };
    EXPECT_TRUE(ErrorOf([] { TranslateTexts("x", "it", "en"); }).startsWith("EConvertError: "));
    // An empty reply array is an error, not a partial result.
    int calls = 0;
    // The text splits into three pieces. The first is translated, the second gets an empty array,
    // and the call throws instead of returning "first".
    TranslateReply = [&calls](const HttpRequest&) {
        return Reply(200, "OK", ++calls == 1 ? TranslationOf("first") : QByteArray("[]"));
    };
    QString text(20000, u'a');
    text[4999] = u'.';
    EXPECT_EQ(ErrorOf([&] { TranslateTexts(text, "it", "en"); }),
              QStringLiteral("EConvertError: Translation service reply holds no translation"));
    EXPECT_EQ(RequestsTo("/sts").size(), 1) << "errors above the socket keep the token";
}

TEST_F(PzMSAzureTranslatorTest, LongTextIsTranslatedPieceByPiece)
{
    InitTranslatorClient(Key);
    int n = 0;
    TranslateReply = [&n](const HttpRequest&) { return Reply(200, "OK", TranslationOf("p" + QByteArray::number(++n))); };
    QString text(20000, u'a');
    text[4999] = u'.';
    // The translated pieces are joined with one blank between them, although the split itself
    // keeps the source text unchanged.
    EXPECT_EQ(TranslateTexts(text, "it", "de"), QStringLiteral("p1 p2 p3"));
    const QList<HttpRequest> pieces = RequestsTo("/translate");
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].Body, BuildTranslateRequestBody(text.left(5000)));
}

TEST_F(PzMSAzureTranslatorTest, TimeoutRebuildsTheClient)
{
    // Lowered from 30000 before the client is created, so that the silent reply below ends in a
    // timeout quickly.
    TranslatorServiceSettings().ReadTimeout = 200;
    InitTranslatorClient(Key);
    TranslateReply = [](const HttpRequest&) {
        HttpResponse r;
        r.Silent = true;
        return r;
    };
    EXPECT_TRUE(ErrorOf([] { TranslateTexts("x", "it", "en"); }).startsWith("ETranslatorSocketError: "));
    EXPECT_TRUE(TranslatorClientExists());
    TranslateReply = {};
    EXPECT_EQ(TranslateTexts("x", "it", "en"), QStringLiteral("Hello")) << "the kept key still works";
    // A timeout drops the token along with the connection, whereas the service errors tested above
    // leave it in use. The key survives, so the caller need not init again.
    EXPECT_EQ(RequestsTo("/sts").size(), 2) << "a new token after the reset";
}

TEST_F(PzMSAzureTranslatorTest, CertificatesThatFailVerification)
{
    struct Case { const char* Cert; bool TrustTestCa; } cases[] = {
        {"untrusted", true},  // signed by an authority nobody trusts
        {"wronghost", true},  // issued for another host name
        {"server", false},    // the system's roots alone do not know the test authority
    };
    for (const Case& c : cases) {
        TestHttpsServer other(*Certs, c.Cert);
        ASSERT_TRUE(other.Listening);
        // Just the token host is redirected, which is enough because the token request comes
        // before the translation request.
        TranslatorServiceSettings().TokenHost = other.Host();
        TranslatorServiceSettings().CACertificatesFile = c.TrustTestCa ? Certs->File("ca.pem") : QString();
        InitTranslatorClient(Key);
        EXPECT_TRUE(ErrorOf([] { TranslateTexts("x", "it", "en"); }).startsWith("ETranslatorSocketError: "))
            << c.Cert;
        EXPECT_TRUE(other.Requests.isEmpty()) << "nothing was sent to " << c.Cert;
        // Needed in each round: with a client still present, the next InitTranslatorClient would
        // be ignored and the new settings would not be tested.
        FreeTranslatorClient();
    }
}

TEST_F(PzMSAzureTranslatorTest, MissingCertificateFileFailsInit)
{
    TranslatorServiceSettings().CACertificatesFile = Certs->File("none.pem");
    // The file is checked at init, not at the first request, and a failed init leaves no client
    // behind.
    EXPECT_THROW(InitTranslatorClient(Key), EInOutError);
    EXPECT_FALSE(TranslatorClientExists());
}
