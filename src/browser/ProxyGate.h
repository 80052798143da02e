#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Holds back the requests that would go through the proxy while the proxy is on but its address
// cannot be used: such a page gets the engine's error page instead of going past the proxy.
// Requests the engine never sends through a proxy (loopback, names without a dot) pass.
class ProxyGate : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void SetClosed(bool closed) { closed_ = closed; }
    bool Closed() const { return closed_; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    bool closed_ = false;
};
