#pragma once

#include "Exceptions.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Client of the Microsoft Azure Translator service (translate interface 3.0):
// one HTTPS client per process, a short-lived access token obtained with the
// user's subscription key, long texts cut into pieces the service accepts.
//
// The subscription key is a secret: it travels only in the request header
// "Ocp-Apim-Subscription-Key", never in an address, a log line or a message.

// A failure below HTTP (connection, TLS, timeout); the client has been rebuilt
// when it reaches the caller.
TAVORIN_DECLARE_EXCEPTION(ETranslatorSocketError, Exception);

// Where the service lives. The hosts may carry a port ("127.0.0.1:8443").
// CACertificatesFile names a PEM file of further trusted roots (a test's own
// certificate authority); the system's roots are always trusted and the
// host name always checked.
struct TTranslatorServiceSettings
{
    QString TokenHost = QStringLiteral("api.cognitive.microsoft.com");
    QString TranslateHost = QStringLiteral("api.cognitive.microsofttranslator.com");
    QString CACertificatesFile;
    int ReadTimeout = 30000;
};

// The settings used by the next InitTranslatorClient.
TTranslatorServiceSettings& TranslatorServiceSettings();

inline constexpr int TranslatorTokenLifetimeMinutes = 9;
inline constexpr int TranslatorPieceLength = 9800;

// Milliseconds of a steady clock, used for the token's age; tests replace it.
using TTranslatorClock = std::function<int64_t()>;
void SetTranslatorClock(TTranslatorClock clock);

// Creates the client and keeps the key; nothing happens when a client exists
// (the key given is then ignored).
void InitTranslatorClient(const QString& subscriptionKey);
// Forgets the key and frees the client.
void FreeTranslatorClient();
// Rebuilds the client with the kept key: a new connection and a new token.
void ResetTranslatorClient();
bool TranslatorClientExists();

// Obtains a token when there is none or it is older than 9 minutes.
void GetTranslatorAccessToken();
// The pieces of at most `maxLength` characters, cut after the last sentence
// end, else the last ',', ':' or ';', else the last blank of each piece.
QStringList SplitTextForTranslation(const QString& text, int maxLength);
// Translates `text` of any length between two-letter ISO language codes.
QString TranslateTexts(const QString& text, const QString& fromLanguage, const QString& toLanguage);

// The JSON body of a translate request for one piece: control characters
// and every character above code 127 written as \u escapes.
QByteArray BuildTranslateRequestBody(const QString& piece);
