#pragma once

#include <QNetworkProxy>
#include <QObject>

class ProxyGate;
class QWebEnginePage;
class QWebEngineProfile;

// The process-wide choice between the proxy typed in the settings and a direct connection. It
// holds for every browser window and is put into effect again at every activation.
class ProxySwitch : public QObject {
    Q_OBJECT
public:
    ProxySwitch(QWebEngineProfile* profile, QObject* parent);
    ~ProxySwitch() override;

    // Applies the choice the settings make: the proxy at address when enabled, else direct.
    void Apply(bool enabled, const QString& address);

    // An address that cannot be read sends nothing past the proxy: the pages that would go
    // through it are refused until a usable address or the direct connection is applied.
    void SetProxy(const QString& address);
    void SetDirectConnection();

    // What the status line says about the choice in force; empty while it can be used.
    QString Problem() const { return problem_; }

private:
    void Put(const QNetworkProxy& proxy);

    QWebEngineProfile* profile_;
    ProxyGate* gate_;
    QWebEnginePage* probe_ = nullptr;
    QString problem_;
};
