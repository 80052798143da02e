/*
 * While closed, blocks http, https, ws and wss requests unless BypassesProxy exempts their host;
 * other schemes pass, as does everything while open.
 */
#include "browser/ProxyGate.h"

#include <QUrl>

#include "browser/core/ProxyAddress.h"

void ProxyGate::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!closed_)
        return;
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss")
        return;
    if (!orbisk::browser::BypassesProxy(url.host().toStdString()))
        info.block(true);
}
