#pragma once

#include <gtest/gtest.h>

#include <QTabBar>
#include <QWebEnginePage>

#include "GuiTest.h"
#include "HttpServer.h"
#include "TEmbeddedWB.h"
#include "TForm2.h"
#include "TIEWindow.h"
#include "TMainForm.h"
#include "TempDir.h"

namespace orbisk::test {

// Starts the frame as the program does (frame, then the hidden settings dialog that opens the
// first page) with its INI file in a folder of the test's own, and pages from a loopback server.
class FrameFixture : public testing::Test {
protected:
    void TearDown() override { delete frame_; }

    TMainForm& StartFrame(const QString& argument = QString()) {
        frame_ = new TMainForm(settings::TIniQZ({}, IniPath()));
        auto* form2 = new TForm2(frame_->IniQZ1(), frame_);
        frame_->SetSettingsDialog(form2);
        form2->OpenFirstPage(*frame_, argument);
        frame_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame_));
        frame_->activateWindow();
        return *frame_;
    }

    std::string IniPath() const { return dir_.File("Orbisk.ini"); }

    TMainForm& Frame() { return *frame_; }
    int TabCount() const { return frame_->TabControl1->count(); }
    TIEWindow* Active() const { return frame_->ActiveBrowserWindow(); }

    bool WaitForTabCaption(int index, const QString& caption) {
        return WaitFor([&] { return TabCount() > index && frame_->TabCaption(index) == caption; });
    }

    bool WaitForLoaded(TIEWindow* window, const QString& title) {
        return WaitFor(
            [&] { return window->Web()->LocationName() == title && !window->Web()->Busy(); });
    }

    void RunScript(TIEWindow* window, const QString& script) {
        window->Web()->Page()->runJavaScript(script);
    }

    TempDir dir_;
    HttpServer server_;
    TMainForm* frame_ = nullptr;
};

inline QByteArray Page(const QByteArray& title, const QByteArray& body = {}) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>" + body + "</body></html>";
}

}  // namespace orbisk::test
