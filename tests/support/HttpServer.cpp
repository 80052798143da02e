/*
 * Answers HTTP requests from a table of prepared responses and notes what was asked for, so that a
 * test can inspect it afterwards. Bytes gather per connection until the request's header is
 * complete; the reply is then built at once, sent by a timer after the route's delay, and the
 * connection closed. Routes, counts and latest headers are keyed by the request target exactly as
 * sent, so /a and /a?x=1 are separate entries. The work is driven by signals and timers, so
 * nothing is answered unless the event loop runs.
 */
#include "HttpServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace {

QByteArray StatusLine(int status) {
    switch (status) {
        case 200:
            return "HTTP/1.0 200 OK\r\n";
        case 302:
            return "HTTP/1.0 302 Found\r\n";
        case 401:
            return "HTTP/1.0 401 Unauthorized\r\n";
        case 500:
            return "HTTP/1.0 500 Internal Server Error\r\n";
        // A status without a case above goes out as 404, whatever number the route holds.
        default:
            return "HTTP/1.0 404 Not Found\r\n";
    }
}

QByteArray HeaderValue(const QByteArray& request, const QByteArray& name) {
    for (const QByteArray& line : request.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) {
            // Not null, even when empty: the header was there.
            return QByteArray("").append(line.mid(colon + 1).trimmed());
        }
    }
    return {};
}

// The key and certificate files vanish with dir on return, so both must be loaded into the
// configuration here. -nodes leaves the key unencrypted, readable without a passphrase.
std::unique_ptr<QTcpServer> MakeTlsServer() {
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem");
    const QString certificate = dir.filePath("cert.pem");
    const int status = QProcess::execute(
        "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-keyout", key, "-out", certificate});
    QFile keyFile(key);
    // The status is negative when openssl cannot be started, so this also catches a missing
    // program.
    if (status != 0 || !keyFile.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("openssl could not make a test certificate");
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    configuration.setLocalCertificate(QSslCertificate::fromPath(certificate).value(0));
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    return server;
}

}  // namespace

HttpServer::HttpServer(Transport transport, Loopback loopback)
    : server_(transport == Transport::Tls ? MakeTlsServer() : std::make_unique<QTcpServer>()) {
    if (transport == Transport::Tls)
        scheme_ = "https";
    if (loopback == Loopback::V6)
        host_ = "[::1]";
    const QHostAddress address =
        loopback == Loopback::V6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port, which Url then reads back from the server.
    if (!server_->listen(address, 0)) {
        throw std::runtime_error("the test HTTP server cannot listen on loopback");
    }
    // A TLS connection is ready for requests once its handshake is done.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this,
            &HttpServer::HandleConnection);
}

QString HttpServer::Url(const QString& path) const {
    // The path goes in last, so that an escape in it such as %2F is not taken for a place marker.
    return QString("%1://%2:%3%4").arg(scheme_, host_).arg(server_->serverPort()).arg(path);
}

QByteArray HttpServer::LatestHeader(const QString& path, const QByteArray& name) const {
    return HeaderValue(latestRequest_.value(path), name);
}

bool HttpServer::WaitForRequest(const QString& path, int timeoutMs) {
    // Counts from the server's start: a request that came before this call satisfies it at once.
    return QTest::qWaitFor([&] { return requests_.value(path) > 0; }, timeoutMs);
}

bool HttpServer::WaitForDropped(const QString& path, int timeoutMs) {
    return QTest::qWaitFor([&] { return dropped_.value(path) > 0; }, timeoutMs);
}

void HttpServer::HandleConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        struct Exchange {
            QByteArray received;
            QString awaitingReply;  // the path of a request read but not yet answered
        };
        // Shared by the handlers below and freed with the socket, so it outlives each of them.
        auto* exchange = new Exchange;
        connect(socket, &QObject::destroyed, [exchange] { delete exchange; });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket, exchange] {
            if (!exchange->awaitingReply.isEmpty()) {
                const QString path = std::exchange(exchange->awaitingReply, QString());
                dropped_[path] += 1;
                emit RequestDropped(path);
            }
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, exchange] {
            exchange->received.append(socket->readAll());
            if (!exchange->received.contains("\r\n\r\n"))
                return;
            // Refers to the buffer itself, so every use must come before the clear() below.
            const QByteArray& request = exchange->received;
            const QList<QByteArray> requestLine = request.left(request.indexOf('\r')).split(' ');
            const QString path =
                requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
            // Stays 0 for the 404 and 401 replies, which Reply returns before it sets the delay.
            int delayMs = 0;
            if (!HeaderValue(request, "Authorization").isEmpty())
                authorized_[path] += 1;
            latestRequest_[path] = request.left(request.indexOf("\r\n\r\n"));
            const QByteArray reply = Reply(path, request, &delayMs);
            exchange->received.clear();
            exchange->awaitingReply = path;
            // With the socket as context, the timer dies with it. Even a delay of 0 waits for the
            // event loop, so the counts below are updated before the reply goes out.
            QTimer::singleShot(delayMs, socket, [socket, exchange, reply] {
                if (exchange->awaitingReply.isEmpty())
                    return;
                // Emptied before disconnecting, or the disconnected handler would count an
                // answered request as dropped.
                exchange->awaitingReply.clear();
                socket->write(reply);
                socket->disconnectFromHost();
            });
            requests_[path] += 1;
            log_.append(path);
            emit RequestReceived(path);
        });
    }
}

QByteArray HttpServer::Reply(const QString& path, const QByteArray& request, int* delayMs) {
    const auto route = routes_.constFind(path);
    if (route == routes_.constEnd()) {
        const QByteArray body = "<title>Not found</title>not found";
        return StatusLine(404) +
               "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }
    // This check precedes the route's own status and delay. For "u:p" the header must be exactly
    // "Basic dTpw".
    if (!route->basicCredentials.isEmpty() &&
        HeaderValue(request, "Authorization") != "Basic " + route->basicCredentials.toBase64()) {
        const QByteArray body = "<title>Unauthorized</title>no entry";
        return StatusLine(401) + "WWW-Authenticate: Basic realm=\"" + route->realm + "\"\r\n" +
               "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }
    *delayMs = route->delayMs;
    QByteArray reply = StatusLine(route->status) + "Content-Type: " + route->contentType + "\r\n" +
                       "Content-Length: " + QByteArray::number(route->body.size()) + "\r\n";
    for (const auto& [name, value] : route->headers)
        reply += name + ": " + value + "\r\n";
    return reply + "\r\n" + route->body;
}

std::string ClosedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}
