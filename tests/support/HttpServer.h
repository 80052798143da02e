#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>
#include <string>

// A small HTTP/1.0 server on a free loopback port, serving fixed responses by path, for tests
// that load pages in the real browser engine.
class HttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        explicit Response(QByteArray content, QByteArray type = "text/html; charset=utf-8")
            : body(std::move(content)), contentType(std::move(type)) {}

        QByteArray body;
        QByteArray contentType;
        int status = 200;  // 200, 302 (with a Location header), 401, 404 or 500
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray basicCredentials;  // "user:password" when the page needs them
        QByteArray realm = "Orbisk test";
        int delayMs = 0;  // the reply waits this long, so that a page is still loading; the
                          // connection stays open meanwhile
    };

    enum class Transport { Plain, Tls };
    enum class Loopback { V4, V6 };

    // With Tls the server presents a self-signed certificate made for this run. With V6 it
    // listens on ::1 and its addresses are "[::1]:port".
    explicit HttpServer(Transport transport = Transport::Plain, Loopback loopback = Loopback::V4);

    void Serve(const QString& path, Response response) {
        routes_.insert(path, std::move(response));
    }
    void ServeHtml(const QString& path, const QByteArray& html) { Serve(path, Response{html}); }

    QString Url(const QString& path) const;
    int RequestCount(const QString& path) const { return requests_.value(path); }
    // Requests for path that came with an Authorization header, whatever its credentials.
    int AuthorizedCount(const QString& path) const { return authorized_.value(path); }
    // The value of the header name in the latest request for path; null when it had none, or
    // when there was no request.
    QByteArray LatestHeader(const QString& path, const QByteArray& name) const;
    // The paths asked for, in the order the requests arrived.
    QStringList RequestLog() const { return log_; }
    // Requests whose client closed the connection before the reply went out.
    int DroppedCount(const QString& path) const { return dropped_.value(path); }

    // Run the event loop until the server has had a request for path (or, below, a request for
    // path dropped by its client), at most timeoutMs. Tests wait on these rather than sleeping.
    bool WaitForRequest(const QString& path, int timeoutMs = 15000);
    bool WaitForDropped(const QString& path, int timeoutMs = 15000);

signals:
    void RequestReceived(const QString& path);
    void RequestDropped(const QString& path);

private:
    void HandleConnection();
    QByteArray Reply(const QString& path, const QByteArray& request, int* delayMs);

    std::unique_ptr<QTcpServer> server_;
    QString scheme_ = "http";
    QString host_ = "127.0.0.1";
    QHash<QString, Response> routes_;
    QHash<QString, int> requests_;
    QHash<QString, int> authorized_;
    QHash<QString, QByteArray> latestRequest_;
    QHash<QString, int> dropped_;
    QStringList log_;
};

// An address on loopback where nothing listens: the port was free a moment ago.
std::string ClosedPortUrl();
