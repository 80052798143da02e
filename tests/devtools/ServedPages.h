#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <map>
#include <string>

#include "support/HttpServer.h"

namespace orbisk::test {

// The loopback HTTP server on a thread of its own: the DevTools client waits in poll(), with no
// event loop turning, while the browser loads the pages.
class ServedPages {
public:
    explicit ServedPages(const std::map<QString, QByteArray>& htmlByPath) {
        thread_.start();
        anchor_ = new QObject;
        anchor_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            anchor_,
            [&] {
                server_ = new HttpServer;
                for (const auto& [path, html] : htmlByPath)
                    server_->ServeHtml(path, html);
                origin_ = server_->Url("").toStdString();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServedPages() {
        QMetaObject::invokeMethod(
            anchor_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete anchor_;
    }
    ServedPages(const ServedPages&) = delete;
    ServedPages& operator=(const ServedPages&) = delete;

    std::string Url(const std::string& path) const { return origin_ + path; }

private:
    QThread thread_;
    QObject* anchor_ = nullptr;
    HttpServer* server_ = nullptr;
    std::string origin_;
};

}  // namespace orbisk::test
