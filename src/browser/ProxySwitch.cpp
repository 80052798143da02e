#include "browser/ProxySwitch.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "browser/ProxyGate.h"
#include "browser/core/ProxyAddress.h"

namespace {

// A refused loopback connection answers at once; this only bounds a machine that hangs.
constexpr int kProbeTimeoutMs = 3000;

}  // namespace

ProxySwitch::ProxySwitch(QWebEngineProfile* profile, QObject* parent)
    : QObject(parent), profile_(profile), gate_(new ProxyGate(this)) {
    profile_->setUrlRequestInterceptor(gate_);
}

ProxySwitch::~ProxySwitch() {
    profile_->setUrlRequestInterceptor(nullptr);
}

void ProxySwitch::Apply(bool enabled, const QString& address) {
    if (enabled) {
        SetProxy(address);
    } else {
        SetDirectConnection();
    }
}

void ProxySwitch::SetProxy(const QString& address) {
    const std::string text = address.toStdString();
    const auto parsed = orbisk::browser::ParseProxyAddress(text);
    if (!parsed) {
        problem_ = QString::fromStdString(orbisk::browser::UnusableProxyStatus(text));
        gate_->SetClosed(true);
        Put(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    problem_.clear();
    Put(QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(parsed->host),
                      static_cast<quint16>(parsed->port)));
    // Opened only now: while the old choice was still in force, a page would have gone direct.
    gate_->SetClosed(false);
}

void ProxySwitch::SetDirectConnection() {
    problem_.clear();
    Put(QNetworkProxy(QNetworkProxy::NoProxy));
    gate_->SetClosed(false);
}

void ProxySwitch::Put(const QNetworkProxy& proxy) {
    if (QNetworkProxy::applicationProxy() == proxy)
        return;
    QNetworkProxy::setApplicationProxy(proxy);
    // The engine takes a new choice into use one request late: a finished throwaway request to
    // a closed loopback port makes the user's next page go the new way.
    if (!probe_)
        probe_ = new QWebEnginePage(profile_, this);
    QEventLoop loop;
    connect(probe_, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kProbeTimeoutMs, &loop, &QEventLoop::quit);
    probe_->load(QUrl("http://127.0.0.1:9/"));
    loop.exec();
}
