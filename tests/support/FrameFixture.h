#pragma once

#include <gtest/gtest.h>

#include <QTabBar>
#include <QWebEnginePage>

#include "GuiTest.h"
#include "HttpServer.h"
#include "TempDir.h"
#include "app/FavoritesPanel.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "app/WindowTabs.h"
#include "browser/BrowserView.h"
#include "browser/BrowserWindow.h"
#include "browser/FavoritesTree.h"
#include "settings/SettingsDialog.h"

namespace orbisk::test {

// Starts the frame as the program does (frame, then the hidden settings dialog that opens the
// first page) with its INI file in a folder of the test's own, and pages from a loopback server.
class FrameFixture : public testing::Test {
protected:
    void TearDown() override { delete frame_; }

    // Call under ASSERT_NO_FATAL_FAILURE: a frame that never shows ends the test.
    void StartFrame(const QString& argument = QString()) {
        frame_ = new MainWindow(settings::SettingsStore({}, IniPath()));
        auto* settings = new SettingsDialog(frame_->Settings(), frame_);
        frame_->SetSettingsDialog(settings);
        OpenFirstPage(*frame_, argument);
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
        frame_->activateWindow();
    }

    std::string IniPath() const { return dir_.File("Orbisk.ini"); }

    MainWindow& Frame() { return *frame_; }
    int TabCount() const { return frame_->Tabs().TabRow()->count(); }
    BrowserWindow* Active() const { return frame_->Tabs().ActiveWindow(); }

    bool WaitForTabCaption(int index, const QString& caption) {
        return WaitFor(
            [&] { return TabCount() > index && frame_->Tabs().TabCaption(index) == caption; });
    }

    bool WaitForLoaded(BrowserWindow* window, const QString& title) {
        return WaitFor(
            [&] { return window->Browser()->Title() == title && !window->Browser()->Busy(); });
    }

    void RunScript(BrowserWindow* window, const QString& script) {
        window->Browser()->Page()->runJavaScript(script);
    }

    TempDir dir_;
    HttpServer server_;
    MainWindow* frame_ = nullptr;
};

inline QByteArray Page(const QByteArray& title, const QByteArray& body = {}) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>" + body + "</body></html>";
}

}  // namespace orbisk::test
