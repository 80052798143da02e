#include "cli/CaptureProfile.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkCookie>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace orbisk::cli {

namespace {

// How long the cookie store may take to tell of the cookies put into it. A cookie the engine
// refuses is never told of, and costs this wait once.
constexpr int kCookieStoreMs = 5000;

QNetworkCookie NetworkCookie(const NetscapeCookie& cookie) {
    QNetworkCookie made(QByteArray::fromStdString(cookie.name),
                        QByteArray::fromStdString(cookie.value));
    // Without a domain the cookie is the origin's host's alone, as a host-only cookie is.
    if (cookie.includeSubdomains) {
        made.setDomain(QString::fromStdString("." + cookie.domain));
    }
    made.setPath(QString::fromStdString(cookie.path));
    made.setSecure(cookie.secure);
    made.setHttpOnly(cookie.httpOnly);
    if (cookie.expires > 0) {
        made.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires, Qt::UTC));
    }
    return made;
}

QUrl OriginOf(const NetscapeCookie& cookie) {
    QUrl origin;
    origin.setScheme(cookie.secure ? "https" : "http");
    origin.setHost(QString::fromStdString(cookie.domain));
    origin.setPath(QString::fromStdString(cookie.path));
    return origin;
}

void PutCookies(QWebEngineProfile& profile, const std::vector<NetscapeCookie>& cookies) {
    QWebEngineCookieStore& store = *profile.cookieStore();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int awaited = 0;
    QEventLoop loop;
    QObject::connect(&store, &QWebEngineCookieStore::cookieAdded, &loop, [&] {
        if (--awaited == 0) {
            loop.quit();
        }
    });
    for (const NetscapeCookie& cookie : cookies) {
        // A browser drops a cookie once it has expired, and the store never takes it.
        if (cookie.expires > 0 && cookie.expires <= now) {
            continue;
        }
        ++awaited;
        store.setCookie(NetworkCookie(cookie), OriginOf(cookie));
    }
    if (awaited == 0) {
        return;
    }
    // The store keeps the cookies back until the profile's network side starts, which the first
    // page to load starts; it tells of each cookie once it has it. A blank page starts it
    // without a request, so that the first page of the capture already carries them.
    QWebEnginePage starter(&profile);
    starter.setUrl(QUrl("about:blank"));
    QTimer::singleShot(kCookieStoreMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void SetUpCaptureProfile(QWebEngineProfile& profile, const CaptureArguments& arguments) {
    if (!arguments.userAgent.empty()) {
        profile.setHttpUserAgent(QString::fromStdString(arguments.userAgent));
    }
    PutCookies(profile, arguments.cookies);
}

}  // namespace orbisk::cli
