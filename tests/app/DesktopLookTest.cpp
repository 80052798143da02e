/*
 * Runs the browser frame in a real Qt application and checks what its user would see or what it
 * leaves behind: Japanese texts from Qt and the web engine, toolbar pictures that differ from one
 * another, and a teardown without engine messages. The tests that need a window serve their pages
 * from server_, start the frame on one and wait for it to load. The icon test starts no frame. The
 * teardown test deletes frame_ itself and gathers Qt's messages in a list at namespace scope,
 * since a Qt message handler is a plain function that can capture nothing.
 */
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QNetworkProxy>
#include <QPushButton>
#include <QWebEngineView>

#include <algorithm>
#include <vector>

#include "app/ToolbarIcons.h"
#include "support/FrameFixture.h"

namespace orbisk::test {
namespace {

class DesktopLook : public FrameFixture {};

TEST_F(DesktopLook, QtAndTheEngineSpeakJapanese) {
    server_.ServeHtml("/a.html", Page("Page A", "text"));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));

    const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // This text comes from Qt's own translations, the action texts below from the engine's, so
    // either can fail without the other.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "キャンセル");
    // The page's context menu is made of the engine's own actions.
    QWebEnginePage* page = Active()->Browser()->Page();
    const struct {
        QWebEnginePage::WebAction action;
        const char* english;
    } items[] = {
        {QWebEnginePage::Back, "Back"},
        {QWebEnginePage::Reload, "Reload"},
        {QWebEnginePage::Copy, "Copy"},
        {QWebEnginePage::SavePage, "Save page"},
    };
    for (const auto& item : items) {
        const QString text = page->action(item.action)->text();
        EXPECT_NE(text, item.english);
        // Kana and kanji lie above U+3000 (キ is U+30AD), while Latin letters, the accelerator mark
        // and the ideographic space do not, so one such character is enough.
        EXPECT_TRUE(
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x3000; }))
            << item.english << ": " << text.toStdString();
    }
}

// Told apart by what they draw, not by the theme's names, which differ between its releases.
TEST_F(DesktopLook, EachCommandHasAPictureOfItsOwn) {
    ToolbarIcons icons(QApplication::style());
    const struct {
        ToolbarIcons::Index index;
        const char* command;
    } commands[] = {
        {ToolbarIcons::Back, "Back"},
        {ToolbarIcons::Forward, "Forward"},
        {ToolbarIcons::Home, "Home"},
        {ToolbarIcons::Refresh, "Refresh"},
        {ToolbarIcons::Stop, "Stop"},
        {ToolbarIcons::Capture, "Capture"},
        {ToolbarIcons::Move, "Move"},
        {ToolbarIcons::Close, "Close"},
        {ToolbarIcons::Favorites, "Favorites"},
        {ToolbarIcons::PrintWeb, "PrintWeb"},
        {ToolbarIcons::PrintImage, "PrintImage"},
        {ToolbarIcons::Find, "Find"},
    };
    for (int size : {16, 24}) {
        SCOPED_TRACE(size);
        // drawn[i] is the picture of commands[i], which lets a failure name the other command. It
        // starts empty for each size, so only pictures of one size are compared.
        std::vector<QImage> drawn;
        for (const auto& command : commands) {
            // QImage's comparison takes the pixel format into account, so without a common format
            // two pictures that look the same could pass as different.
            const QImage picture = icons.Icon(command.index)
                                       .pixmap(size)
                                       .toImage()
                                       .convertToFormat(QImage::Format_ARGB32);
            EXPECT_FALSE(picture.isNull()) << command.command;
            for (size_t other = 0; other < drawn.size(); ++other) {
                EXPECT_NE(picture, drawn[other])
                    << command.command << " looks like " << commands[other].command;
            }
            drawn.push_back(picture);
        }
    }
    const QIcon application = ToolbarIcons::ApplicationIcon();
    // QIcon may return a smaller pixmap than asked for but does not enlarge one, so the widths
    // match only if the icon can really supply each size.
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_EQ(application.pixmap(size).width(), size);
}

QStringList engineWarnings;

// The message type is ignored, so even a debug message counts while this handler is installed.
void KeepEngineWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    engineWarnings << message;
}

// The pages of the windows, closed ones awaiting deletion included, and the proxy switch's probe
// page (made when the first window's activation sets the proxy) all use the frame's profile,
// which must outlive them.
TEST_F(DesktopLook, ClosingTheFrameLeavesNoPageBehindItsProfile) {
    server_.ServeHtml("/a.html", Page("Page A"));
    server_.ServeHtml("/b.html", Page("Page B"));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    Frame().OpenAddress(server_.Url("/b.html"));
    ASSERT_TRUE(WaitForTabCaption(1, "Page B"));
    Frame().Actions().closeWindow->trigger();
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 1; }));

    // Only what is said during the deletion counts, not what starting and browsing said.
    engineWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepEngineWarning);
    delete frame_;
    // Cleared so that frame_ does not point at the deleted frame.
    frame_ = nullptr;
    qInstallMessageHandler(previous);
    EXPECT_TRUE(engineWarnings.isEmpty()) << engineWarnings.join('\n').toStdString();
}

}  // namespace
}  // namespace orbisk::test
