#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <memory>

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
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray basicCredentials;  // "user:password" when the page needs them
        QByteArray realm = "Orbisk test";
        int delayMs = 0;  // the reply waits this long, so that a page is still loading
    };

    enum class Transport { Plain, Tls };

    // With Tls the server presents a self-signed certificate made for this run.
    explicit HttpServer(Transport transport = Transport::Plain);

    void Serve(const QString& path, Response response) {
        routes_.insert(path, std::move(response));
    }
    void ServeHtml(const QString& path, const QByteArray& html) { Serve(path, Response{html}); }

    QString Url(const QString& path) const;
    int RequestCount(const QString& path) const { return requests_.value(path); }

private:
    void HandleConnection();
    QByteArray Reply(const QByteArray& request, int* delayMs);

    std::unique_ptr<QTcpServer> server_;
    QString scheme_ = "http";
    QHash<QString, Response> routes_;
    QHash<QString, int> requests_;
};
