/*
 * Lets tests talk to a real TLS server whose answers they control. TestCertificates creates the
 * key and certificate files, and TestHttpsServer loads one pair by name and listens on a free
 * port. Accept gives each connection its own buffer; Serve cuts complete requests out of it,
 * records them in Requests and writes what OnRequest returns. Check Ok and Listening before use,
 * since neither constructor throws on these failures.
 */
#pragma once

// A small HTTPS server on 127.0.0.1 for the tests of the machine-translation
// client and of what uses it, with certificates made by openssl for the run.

#include "Process.h"

#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Certificates made by openssl for one test run: a test authority, a server
// certificate it signs for 127.0.0.1, one it signs for another host name,
// and one for 127.0.0.1 signed by an authority nobody trusts.
class TestCertificates
{
public:
    TestCertificates()
    {
        // The chain stops at the first failure, so Error keeps the output of the command that
        // failed. Both authorities come first because MakeServer signs with their files.
        Ok = FDir.isValid();
        Ok = Ok && MakeAuthority("ca") && MakeAuthority("rogue");
        Ok = Ok && MakeServer("server", "ca", "IP:127.0.0.1") && MakeServer("wronghost", "ca", "DNS:wrong.example")
             && MakeServer("untrusted", "rogue", "IP:127.0.0.1");
    }

    QString File(const QString& name) const { return FDir.filePath(name); }
    bool Ok = false;
    QString Error;

private:
    bool Run(const QStringList& args)
    {
        TProcessRunner openssl(QStringLiteral("openssl"), args);
        // The commands use bare file names, which resolve inside the temporary folder.
        openssl.SetWorkingDirectory(FDir.path());
        if (!openssl.Start() || !openssl.WaitForFinished(60000) || openssl.ExitCode() != 0) {
            Error = QString::fromUtf8(openssl.StandardError()) + openssl.ErrorText();
            return false;
        }
        return true;
    }
    bool MakeAuthority(const QString& name)
    {
        // Makes a self-signed certificate with its key. The option -nodes leaves the key without a
        // passphrase, so it can be loaded unattended.
        return Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=Tavorin test " + name,
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    }
    bool MakeServer(const QString& name, const QString& authority, const QString& altName)
    {
        QFile ext(File(name + ".ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        // The client compares the address it connected to with subjectAltName, which is why
        // "wronghost" differs from "server" only in its names.
        ext.write(("subjectAltName=" + altName + "\nextendedKeyUsage=serverAuth\n").toUtf8());
        ext.close();
        // First a key and a signing request, then the certificate signed by the authority. The
        // extensions are passed in the second step because x509 does not copy them from the
        // request by default.
        return Run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name})
               && Run({"x509", "-req", "-in", name + ".csr", "-CA", authority + ".pem", "-CAkey", authority + ".key",
                       "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"});
    }

    QTemporaryDir FDir;
};

struct HttpRequest
{
    QByteArray Method, Target, Body;
    QMap<QByteArray, QByteArray> Headers; // names in lower case
};

struct HttpResponse
{
    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray Body;
    bool Silent = false; // never answer
};

// A small HTTPS server on 127.0.0.1, served by the event loop that the
// client runs while it waits.
class TestHttpsServer
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    TestHttpsServer(const TestCertificates& certs, const QString& name)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QFile cert(certs.File(name + ".pem"));
        QFile key(certs.File(name + ".key"));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        tls.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
        // The algorithm must match the "ec" keys that MakeServer creates.
        tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
        // The server asks for no client certificate; the client's own check of the server is not
        // affected.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        FServer.setSslConfiguration(tls);
        QObject::connect(&FServer, &QTcpServer::pendingConnectionAvailable, [this] { Accept(); });
        // Port 0 lets the system pick a free port, which Host reports afterwards.
        Listening = FServer.listen(QHostAddress::LocalHost, 0);
    }

    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort()); }
    // Looked up for each request, so a test may replace it between requests. When empty, the
    // answer is a 200 with no body.
    Handler OnRequest;
    QList<HttpRequest> Requests;
    bool Listening = false;

private:
    void Accept()
    {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            // Shared with the readyRead handler, so unfinished input survives from one signal to
            // the next.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                Serve(*socket, *buffer);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    void Serve(QTcpSocket& socket, QByteArray& buffer)
    {
        // One read may bring part of a request or several at once. Returning leaves the incomplete
        // rest in the buffer for the next readyRead.
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            HttpRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.Method = first.value(0);
            request.Target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Skips lines without a header name. When a header is repeated, the last value
                // wins.
                if (colon > 0)
                    request.Headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
            // With the blank line found at 40 and a Content-Length of 5, the request is complete
            // at 40 + 4 + 5 = 49 bytes.
            if (buffer.size() < end + 4 + length)
                return;
            request.Body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            // Recorded before the answer, so requests left unanswered are counted too.
            Requests.append(request);
            const HttpResponse response = OnRequest ? OnRequest(request) : HttpResponse();
            // The connection stays open without a reply, which leaves the client waiting.
            if (response.Silent)
                continue;
            // The connection is not closed after a reply, so Content-Length tells the client where
            // the body ends. Status 302 also gets a fixed redirect target.
            socket.write("HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + response.Reason
                         + (response.Status == 302 ? "\r\nLocation: /elsewhere" : "")
                         + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                         + QByteArray::number(response.Body.size()) + "\r\n\r\n" + response.Body);
        }
    }

    QSslServer FServer;
};

