#include "ProxySelection.h"

#include <QUrl>
#include <QWebEnginePage>

#include "ProxyAddress.h"

ProxySelection::ProxySelection(QWebEngineProfile* profile, QObject* parent)
    : QObject(parent), profile_(profile) {}

void ProxySelection::Apply(bool enabled, const QString& address) {
    if (enabled) {
        SetProxy(address);
    } else {
        SetDirectConnection();
    }
}

void ProxySelection::SetProxy(const QString& address) {
    const auto parsed = orbisk::browser::ParseProxyAddress(address.toStdString());
    if (!parsed)
        return;
    Put(QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(parsed->host),
                      static_cast<quint16>(parsed->port)));
}

void ProxySelection::SetDirectConnection() {
    Put(QNetworkProxy(QNetworkProxy::NoProxy));
}

void ProxySelection::Put(const QNetworkProxy& proxy) {
    if (QNetworkProxy::applicationProxy() == proxy)
        return;
    QNetworkProxy::setApplicationProxy(proxy);
    // The engine takes a new choice into use one request late: a throwaway request to a closed
    // loopback port makes the user's next page go the new way.
    if (!probe_)
        probe_ = new QWebEnginePage(profile_, this);
    probe_->load(QUrl("http://127.0.0.1:9/"));
}
