#pragma once

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

#include "browser/BrowserView.h"
#include "browser/BrowserWindow.h"
#include "browser/PageScript.h"
#include "support/GuiTest.h"
#include "support/HttpServer.h"
#include "support/TempDir.h"

namespace orbisk::test {

// A browser window as the frame shows it (maximised in a window area of 1,000 x 700 pixels) on
// a profile of its own, with pages from a loopback server.
class CaptureFixture : public testing::Test {
protected:
    void SetUp() override {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1000, 700);
        window_ = new BrowserWindow(&profile_, "about:blank");
        area_->addSubWindow(window_);
        window_->showMaximized();
        area_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area_.get()));
    }

    void TearDown() override { area_.reset(); }

    BrowserView& Browser() { return *window_->Browser(); }

    // Serves the page at path and waits until it has loaded. Call under ASSERT_NO_FATAL_FAILURE:
    // a test on a page that never loaded would only report what follows from that.
    void Load(const QString& path, const QByteArray& html) {
        server_.ServeHtml(path, html);
        Open(path);
    }

    // Opens a page the server already serves and waits until it has loaded; as Load.
    void Open(const QString& path) {
        QSignalSpy finished(Browser().Page(), &QWebEnginePage::loadFinished);
        Browser().Navigate(server_.Url(path));
        ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }, 30000)) << path.toStdString();
        const QString loaded =
            "address => location.href === address && document.readyState === 'complete'";
        ASSERT_TRUE(WaitFor([&] {
            return browser::PageScript(Browser().Page()).Run(loaded, server_.Url(path)).toBool();
        })) << path.toStdString();
    }

    // The value of a JavaScript expression in the page.
    QVariant Script(const QString& expression) {
        return browser::PageScript(Browser().Page()).Run("() => (" + expression + ")");
    }

    QWebEngineProfile profile_;
    std::unique_ptr<QMdiArea> area_;
    BrowserWindow* window_ = nullptr;
    HttpServer server_;
    TempDir dir_;
};

inline QByteArray HtmlPage(const QByteArray& title, const QByteArray& body,
                           const QByteArray& head = {}) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" +
           head + "</head><body>" + body + "</body></html>";
}

}  // namespace orbisk::test
