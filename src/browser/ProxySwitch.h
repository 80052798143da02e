#pragma once

#include <QNetworkProxy>
#include <QObject>

class QWebEnginePage;
class QWebEngineProfile;

// The process-wide choice between the proxy typed in the settings and a direct connection. It
// holds for every browser window and is put into effect again at every activation.
class ProxySwitch : public QObject {
    Q_OBJECT
public:
    ProxySwitch(QWebEngineProfile* profile, QObject* parent);

    // Applies the choice the settings make: the proxy at address when enabled, else direct.
    void Apply(bool enabled, const QString& address);

    // An address that cannot be read leaves the previous choice in force.
    void SetProxy(const QString& address);
    void SetDirectConnection();

private:
    void Put(const QNetworkProxy& proxy);

    QWebEngineProfile* profile_;
    QWebEnginePage* probe_ = nullptr;
};
