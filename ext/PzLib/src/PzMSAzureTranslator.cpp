/*
 * Translates text through the Microsoft Azure translation service with blocking HTTPS requests. A
 * client is first set up with a subscription key; each translation then makes sure a bearer token
 * is at hand, cuts the text into pieces, posts them one after another and joins the checked
 * answers. The client, key, token and token time are shared by the whole file without a lock and
 * are set up and dropped together. A failure below HTTP rebuilds the client, which also discards
 * the token, while an HTTP error status leaves both in place.
 */
#include "PzMSAzureTranslator.h"

#include "Format.h"
#include "Numbers.h"
#include "Strings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <optional>

namespace {

// Settings is the copy taken when the client was made, so a change to the shared settings reaches
// requests only after the client is freed and set up again, or reset.
struct TTranslatorClient
{
    std::unique_ptr<QNetworkAccessManager> Http;
    QSslConfiguration Tls;
    TTranslatorServiceSettings Settings;
};

TTranslatorServiceSettings serviceSettings;
std::unique_ptr<TTranslatorClient> client;
QString subscriptionKey;
QString accessToken;
// Clock value in milliseconds at which the current token was requested; empty means that the next
// translation has to fetch one.
std::optional<int64_t> tokenTime;

// The timer starts on the first call, so values count from there and mean something only as
// differences. Changing the system's date or time does not age the token.
int64_t SteadyMilliseconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

TTranslatorClock translatorClock = SteadyMilliseconds;

struct THttpReply
{
    int Status = 0;
    QString Reason;
    QByteArray Body;
};

// A text from the service or the network layer, fit for a message: the key
// and the token are secrets, so a reply that echoes them shows neither.
QString WithoutSecrets(QString text)
{
    // Before the first login the token is empty, and replacing an empty text would insert the
    // asterisks between all characters, hence the check.
    for (const QString& secret : {subscriptionKey, accessToken})
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}

[[noreturn]] void RaiseSocketError(const QString& text)
{
    // The message is built before the reset, because the reset clears the token that
    // WithoutSecrets has to look for.
    const QString message = Format(QStringLiteral("Translation service connection error: %s"), {WithoutSecrets(text)});
    ResetTranslatorClient();
    throw ETranslatorSocketError(message);
}

// Posts `body` and waits for the whole reply. A reply with an HTTP error
// status raises "%3.3d: %s"; a failure below HTTP rebuilds the client and
// raises ETranslatorSocketError. No address or header goes into a message.
THttpReply Post(QNetworkRequest request, const QByteArray& body)
{
    request.setSslConfiguration(client->Tls);
    // A transfer that stalls is aborted by Qt and ends as a network error; unless a status of 400
    // or more had already arrived, it is then treated as a connection error.
    request.setTransferTimeout(client->Settings.ReadTimeout);
    request.setRawHeader("Content-Encoding", "utf-8");
    THttpReply result;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    {
        // The manager owns its replies; this one goes before any reset of
        // the client.
        std::unique_ptr<QNetworkReply> reply(client->Http->post(request, body));
        // The local loop makes the call blocking, yet timers and other network events still run in
        // it; only user input is held back.
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit the signal again, so entering the loop
        // then would wait forever.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without any HTTP answer the status stays 0, which leads to the connection error below.
        result.Status = status.isValid() ? status.toInt() : 0;
        result.Reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (reply->isOpen())
            result.Body = reply->readAll();
        error = reply->error();
        errorText = reply->errorString();
    }
    if (error != QNetworkReply::NoError) {
        // The body stands in when there is no reason phrase, as under HTTP/2. Status 401 with the
        // reason "Unauthorized" gives "401: Unauthorized".
        if (result.Status >= 400)
            throw Exception(Format(QStringLiteral("%3.3d: %s"),
                                   {result.Status, WithoutSecrets(result.Reason.isEmpty() ? QString::fromUtf8(result.Body)
                                                                                          : result.Reason)}));
        RaiseSocketError(errorText);
    }
    // Qt reports no error for an unfollowed redirect, so the caller still has to compare the
    // status with 200.
    return result;
}

// The error of a reply other than 200 that the client took as an answer.
[[noreturn]] void RaiseStatusError(const THttpReply& reply)
{
    throw Exception(
        Format(QStringLiteral("%s\r\n%s"), {WithoutSecrets(reply.Reason), WithoutSecrets(QString::fromUtf8(reply.Body))}));
}

// A token goes into a request header: only the visible ASCII characters of
// a bearer token are taken, so a reply can never add a header line.
bool IsHeaderSafeToken(const QString& token)
{
    // Accepts 0x21 to 0x7E, so spaces, CR and LF are refused. An empty token passes, which is why
    // the caller tests for that separately.
    for (QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

// A translated text goes into stored descriptions: a character that no
// stored text can hold (a control other than tab and line breaks, half of a
// character, a non-character) makes the reply an error.
void CheckStorableText(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        bool bad = (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
        // A valid pair such as D83D DE00 is skipped as one character; D83D alone raises the error
        // with #55357.
        if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            bad = true;
        if (bad)
            throw EConvertError(Format(QStringLiteral("Translation service reply holds the character #%d, which a "
                                                      "text cannot store"),
                                       {int(u)}));
    }
}

// The scheme is fixed, so the settings can choose a host, with a port if needed, but not an
// unencrypted connection.
QUrl ServiceUrl(const QString& host, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(host);
    url.setPath(path);
    return url;
}

// A member that is present but null is returned, not refused here; the callers' type checks catch
// it.
QJsonValue Member(const QJsonValue& value, const char* name)
{
    if (!value.isObject() || !value.toObject().contains(QLatin1String(name)))
        throw EConvertError(Format(QStringLiteral("Translation service reply without member \"%s\""),
                                   {QString::fromLatin1(name)}));
    return value.toObject().value(QLatin1String(name));
}

// Reads [0].translations[0].text, so [{"translations":[{"text":"Ciao"}]}] gives "Ciao". The array
// must not be empty; the caller checks that first.
QString FirstTranslation(const QJsonArray& reply)
{
    const QJsonValue translations = Member(reply.first(), "translations");
    if (!translations.isArray() || translations.toArray().isEmpty())
        throw EConvertError(QStringLiteral("Translation service reply without translations"));
    const QJsonValue text = Member(translations.toArray().first(), "text");
    if (!text.isString())
        throw EConvertError(QStringLiteral("Translation service reply with a text that is no string"));
    CheckStorableText(text.toString());
    return text.toString();
}

// Positions are 1-based and 0 means not found, so a result is also the length of the piece that
// ends with the found character: "Hi. You" searched from 5 for "!.?" gives 3.
int LastPosOfAny(const QString& text, int from, QLatin1String chars)
{
    for (int p = qMin(from, int(text.size())); p >= 1; --p)
        if (chars.contains(text[p - 1]))
            return p;
    return 0;
}

} // namespace

TTranslatorServiceSettings& TranslatorServiceSettings()
{
    return serviceSettings;
}

// An empty clock brings back the built-in one, so translatorClock can always be called.
void SetTranslatorClock(TTranslatorClock clock)
{
    translatorClock = clock ? std::move(clock) : TTranslatorClock(SteadyMilliseconds);
}

// Does nothing while a client exists: to change the key, free the client first.
void InitTranslatorClient(const QString& key)
{
    if (client)
        return;
    try {
        // The client is built in a local and published only when complete, so a failure cannot
        // leave a half-configured one behind.
        auto made = std::make_unique<TTranslatorClient>();
        made->Settings = serviceSettings;
        made->Tls = QSslConfiguration::defaultConfiguration();
        made->Tls.setProtocol(QSsl::TlsV1_2OrLater);
        made->Tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!made->Settings.CACertificatesFile.isEmpty()) {
            // These certificates add to the system's own. A file that yields none is an error
            // here, not a puzzling TLS failure later.
            const QList<QSslCertificate> extra =
                QSslCertificate::fromPath(made->Settings.CACertificatesFile, QSsl::Pem);
            if (extra.isEmpty())
                throw EInOutError(Format(QStringLiteral("No certificate in \"%s\""),
                                         {made->Settings.CACertificatesFile}));
            made->Tls.addCaCertificates(extra);
        }
        made->Http = std::make_unique<QNetworkAccessManager>();
        // A redirect would carry the key header to another address: never
        // followed, it is a reply other than 200.
        made->Http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        client = std::move(made);
        subscriptionKey = key;
        tokenTime.reset();
    } catch (...) {
        FreeTranslatorClient();
        throw;
    }
}

void FreeTranslatorClient()
{
    subscriptionKey.clear();
    accessToken.clear();
    tokenTime.reset();
    client.reset();
}

void ResetTranslatorClient()
{
    // The key is copied first because freeing the client clears it.
    const QString key = subscriptionKey;
    FreeTranslatorClient();
    InitTranslatorClient(key);
}

bool TranslatorClientExists()
{
    return client != nullptr;
}

void GetTranslatorAccessToken()
{
    if (subscriptionKey.isEmpty() || !client)
        throw Exception(QStringLiteral("Microsoft Azure Translation service Key not registered!"));
    const int64_t now = translatorClock();
    // A token exactly at its lifetime is still used; one millisecond more fetches a new one. The
    // time is stored only after a successful login, so a failed one is tried again on the next
    // call.
    if (!tokenTime || now - *tokenTime > int64_t(TranslatorTokenLifetimeMinutes) * 60 * 1000) {
        QNetworkRequest request(ServiceUrl(client->Settings.TokenHost, QStringLiteral("/sts/v1.0/issueToken")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("Ocp-Apim-Subscription-Key", subscriptionKey.toUtf8());
        const THttpReply reply = Post(request, QByteArray());
        if (reply.Status != 200)
            RaiseStatusError(reply);
        accessToken = QString::fromUtf8(reply.Body);
        if (!IsHeaderSafeToken(accessToken))
            accessToken.clear();
        if (accessToken.isEmpty())
            throw Exception(QStringLiteral("Login to Microsoft Azure Translation service failed!"));
        // The age counts from the token's issue, not from its last use, so a
        // long translation run never sends a token past its lifetime.
        tokenTime = now;
    }
}

// Each piece ends at the last sentence mark within the limit, else at the last of ",:;", else at a
// space, else by a hard cut. With a limit of 10, "One. Two, three" gives "One.", " Two," and "
// three". No character is dropped, and an empty text gives one empty piece.
QStringList SplitTextForTranslation(const QString& text, int maxLength)
{
    QStringList pieces;
    QString rest = text;
    while (rest.size() > maxLength) {
        int p = LastPosOfAny(rest, maxLength, QLatin1String("!.?"));
        if (p == 0)
            p = LastPosOfAny(rest, maxLength, QLatin1String(",:;"));
        if (p == 0)
            p = LastPosOfAny(rest, maxLength, QLatin1String(" "));
        if (p == 0) {
            p = maxLength - 1;
            // Never between the two halves of one character.
            if (p > 1 && rest.at(p - 1).isHighSurrogate() && rest.at(p).isLowSurrogate())
                --p;
        }
        // With a limit of 1 the hard cut would be 0 and the loop would never shorten the rest.
        if (p < 1)
            p = 1;
        pieces.append(rest.left(p));
        rest.remove(0, p);
    }
    pieces.append(rest);
    return pieces;
}

QByteArray BuildTranslateRequestBody(const QString& piece)
{
    QByteArray body = "[{\"Text\":\"";
    for (QChar c : piece) {
        const char16_t u = c.unicode();
        if (u == u'"')
            body += "\\\"";
        else if (u == u'\\')
            body += "\\\\";
        else if (u < 32 || u > 127)
            body += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        else
            body += char(u);
    }
    body += "\"}]";
    return body;
}

QString TranslateTexts(const QString& text, const QString& fromLanguage, const QString& toLanguage)
{
    // Comes before the blank test, so even a blank text raises an error when no key is registered.
    // It also guarantees that the client used below exists.
    GetTranslatorAccessToken();
    QString result;
    if (Trim(text).isEmpty())
        return result;

    QUrl url = ServiceUrl(client->Settings.TranslateHost, QStringLiteral("/translate"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api-version"), QStringLiteral("3.0"));
    query.addQueryItem(QStringLiteral("from"), fromLanguage);
    query.addQueryItem(QStringLiteral("to"), toLanguage);
    url.setQuery(query);

    // An error in any piece leaves the function by exception, so the caller gets the whole
    // translation or none of it.
    for (const QString& piece : SplitTextForTranslation(text, TranslatorPieceLength)) {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Accept", "application/json");
        const THttpReply reply = Post(request, BuildTranslateRequestBody(piece));
        if (reply.Status != 200)
            RaiseStatusError(reply);
        QJsonParseError parseError;
        const QJsonDocument json = QJsonDocument::fromJson(reply.Body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw EConvertError(Format(QStringLiteral("Translation service reply is not JSON: %s at offset %d"),
                                       {parseError.errorString(), parseError.offset}));
        if (!json.isArray())
            throw EConvertError(QStringLiteral("Translation service reply is not a JSON array"));
        if (json.array().isEmpty())
            throw EConvertError(QStringLiteral("Translation service reply holds no translation"));
        result += FirstTranslation(json.array()) + u' ';
    }
    // Removes the separator added after the last piece, along with any outer white space.
    return Trim(result);
}
