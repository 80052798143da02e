#include "cli/CaptureProfile.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkCookie>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>

namespace orbisk::cli {

namespace {

// How long the cookie store may take to tell of the cookies put into it, and how long after the
// engine's network side has started a cookie not yet told of counts as refused.
constexpr int kCookieStoreMs = 5000;
constexpr int kRefusedCookieMs = 1000;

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
        made.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires, QTimeZone::utc()));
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

// Puts the cookies into the profile's store and gives those it never took.
std::vector<const NetscapeCookie*> PutCookies(QWebEngineProfile& profile,
                                              const std::vector<NetscapeCookie>& cookies) {
    QWebEngineCookieStore& store = *profile.cookieStore();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::vector<const NetscapeCookie*> awaited;
    QEventLoop loop;
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(
        &store, &QWebEngineCookieStore::cookieAdded, &loop, [&](const QNetworkCookie& added) {
            const auto taken =
                std::find_if(awaited.begin(), awaited.end(), [&](const NetscapeCookie* cookie) {
                    return added.name().toStdString() == cookie->name &&
                           added.path().toStdString() == cookie->path;
                });
            if (taken != awaited.end()) {
                awaited.erase(taken);
            }
            if (awaited.empty()) {
                loop.quit();
            }
        });
    for (const NetscapeCookie& cookie : cookies) {
        // A browser drops a cookie once it has expired, and the store never takes it.
        if (cookie.expires > 0 && cookie.expires <= now) {
            continue;
        }
        awaited.push_back(&cookie);
        store.setCookie(NetworkCookie(cookie), OriginOf(cookie));
    }
    if (awaited.empty()) {
        return {};
    }
    // The store keeps the cookies back until the profile's network side starts, which the first
    // page to load starts; it tells of each cookie once it has it, and of one it refuses never.
    // A blank page starts it without a request, so that the first page of the capture already
    // carries them; those not told of a moment after it has loaded were refused.
    QWebEnginePage starter(&profile);
    QObject::connect(&starter, &QWebEnginePage::loadFinished, &grace,
                     [&grace] { grace.start(kRefusedCookieMs); });
    QTimer::singleShot(kCookieStoreMs, &loop, &QEventLoop::quit);
    starter.setUrl(QUrl("about:blank"));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return awaited;
}

std::string RefusedCookiesNote(const CaptureArguments& arguments,
                               const std::vector<const NetscapeCookie*>& refused) {
    if (refused.empty()) {
        return {};
    }
    std::string names;
    for (const NetscapeCookie* cookie : refused) {
        names += (names.empty() ? "" : ", ") + cookie->name + " for " +
                 (cookie->includeSubdomains ? "." : "") + cookie->domain;
    }
    return arguments.cookiesFile + ": the browser engine refused " +
           (refused.size() == 1 ? "a cookie: " : std::to_string(refused.size()) + " cookies: ") +
           names;
}

}  // namespace

std::string SetUpCaptureProfile(QWebEngineProfile& profile, const CaptureArguments& arguments) {
    if (!arguments.userAgent.empty()) {
        profile.setHttpUserAgent(QString::fromStdString(arguments.userAgent));
    }
    return RefusedCookiesNote(arguments, PutCookies(profile, arguments.cookies));
}

}  // namespace orbisk::cli
