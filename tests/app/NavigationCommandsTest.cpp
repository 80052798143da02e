#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeWidget>

#include "FavoritesTree.h"
#include "FrameFixture.h"
#include "SettingsControls.h"

namespace orbisk::test {
namespace {

class NavigationCommands : public FrameFixture {
protected:
    void SetUp() override {
        server_.ServeHtml("/a.html", Page("Page A", "<a id=next href=\"/b.html\">b</a>"));
        server_.ServeHtml("/b.html", Page("Page B"));
        HttpServer::Response slow(Page("Slow"));
        slow.delayMs = 60000;
        server_.Serve("/slow.html", slow);
    }

    QString FavoritesFolder() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/Orbisk/Favorites";
    }

    QTreeWidgetItem* FindNode(const QString& caption) {
        const auto found =
            Frame().Favorites()->Tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(NavigationCommands, RefreshReloadsAndStopActsOnlyWhileLoading) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    BrowserWindow* window = Active();
    ASSERT_TRUE(WaitForLoaded(window, "Page A"));
    const int requests = server_.RequestCount("/a.html");
    Frame().Actions().refresh->trigger();
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/a.html") == requests + 1; }));
    ASSERT_TRUE(WaitForLoaded(window, "Page A"));

    // Stop on a finished page changes nothing, as a request the page makes after it shows.
    Frame().Actions().stop->trigger();
    RunScript(window, "fetch('/after-stop')");
    ASSERT_TRUE(server_.WaitForRequest("/after-stop"));
    EXPECT_EQ(window->Browser()->Title(), "Page A");
    EXPECT_FALSE(window->Browser()->Busy());
    EXPECT_EQ(server_.RequestCount("/a.html"), requests + 1);

    window->Browser()->Navigate(server_.Url("/slow.html"));
    ASSERT_TRUE(WaitFor([&] { return window->Browser()->Busy(); }));
    Frame().Actions().stop->trigger();
    EXPECT_TRUE(WaitFor([&] { return !window->Browser()->Busy(); }, 2000));
    // Once the engine has hung up, the slow page can no longer arrive.
    ASSERT_TRUE(server_.WaitForDropped("/slow.html"));
    EXPECT_NE(window->Browser()->Title(), "Slow");
    EXPECT_EQ(server_.RequestCount("/slow.html"), 1);
}

TEST_F(NavigationCommands, AddressBoxSelectsAllOnDoubleClick) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    QTest::mouseDClick(Frame().AddressBox(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(Frame().AddressBox()->selectedText(), Frame().AddressBox()->text());
}

TEST_F(NavigationCommands, OpeningAFileAddsAWindow) {
    const std::string file = dir_.File("local page.html");
    WriteBytes(file, Page("Local file").toStdString());
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));

    WhenDialogOpens<QFileDialog>(
        [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    Frame().Actions().openFile->trigger();
    EXPECT_EQ(TabCount(), 1);

    QStringList filters;
    WhenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        // Typed into the name box, as a user would.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
        static_cast<QDialog*>(dialog)->accept();
    });
    Frame().Actions().openFile->trigger();
    EXPECT_EQ(filters, QStringList{"*.html;*.htm (*.html *.htm)"});
    ASSERT_EQ(TabCount(), 2);
    EXPECT_TRUE(WaitForTabCaption(1, "Local file"));
    EXPECT_EQ(Frame().AddressBox()->text(),
              QUrl::fromLocalFile(QString::fromStdString(file)).toString());
}

TEST_F(NavigationCommands, FavoritesPanelShowsTheFolderAndOpensLinks) {
    QDir(FavoritesFolder()).removeRecursively();
    QDir().mkpath(FavoritesFolder() + "/Links");
    QDir().mkpath(FavoritesFolder() + "/ニュース");
    const auto write = [&](const QString& name, const QByteArray& contents) {
        WriteBytes((FavoritesFolder() + "/" + name).toStdString(), contents.toStdString());
    };
    write("Page B.url", "[InternetShortcut]\r\nURL=" + server_.Url("/b.html").toUtf8() + "\r\n");
    write("Broken.url", "[InternetShortcut]\r\nURL=\r\n");
    write("ニュース/Page A.url",
          "[InternetShortcut]\r\nURL=" + server_.Url("/a.html").toUtf8() + "\r\n");

    ASSERT_NO_FATAL_FAILURE(StartFrame());
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    EXPECT_FALSE(Frame().Favorites()->isVisible());
    Frame().Actions().favorites->trigger();
    ASSERT_TRUE(Frame().Favorites()->isVisible());
    EXPECT_EQ(Frame().Splitter()->sizes().first(), 200);

    const struct {
        const char* caption;
        int picture;
        bool indicator;
    } nodes[] = {{"お気に入り", 8, false},
                 {"Links", 5, true},
                 {"ニュース", 6, false},
                 {"Page B", 6, false},
                 {"Page A", 6, false}};
    for (const auto& node : nodes) {
        QTreeWidgetItem* item = FindNode(node.caption);
        ASSERT_NE(item, nullptr) << node.caption;
        EXPECT_EQ(item->data(0, FavoritesTree::PictureRole).toInt(), node.picture) << node.caption;
        EXPECT_EQ(item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, node.indicator)
            << node.caption;
    }
    EXPECT_EQ(FindNode("Broken"), nullptr);
    EXPECT_EQ(FindNode("Links")->childCount(), 0);

    // The blank window is reused; a window with a page keeps it and the favorite opens anew.
    emit Frame().Favorites()->Tree()->itemDoubleClicked(FindNode("Page B"), 0);
    ASSERT_TRUE(WaitForTabCaption(0, "Page B"));
    EXPECT_EQ(TabCount(), 1);
    emit Frame().Favorites()->Tree()->itemDoubleClicked(FindNode("Page A"), 0);
    ASSERT_TRUE(WaitForTabCaption(1, "Page A"));
    EXPECT_EQ(Frame().Tabs().TabCaption(0), "Page B");

    // A width dragged wider goes back to 200 when the panel shows again.
    Frame().Splitter()->setSizes({400, Frame().Splitter()->width() - 400});
    Frame().Actions().hideFavorites->trigger();
    EXPECT_FALSE(Frame().Favorites()->isVisible());
    Frame().Actions().favorites->trigger();
    EXPECT_EQ(Frame().Splitter()->sizes().first(), 200);
    Frame().Actions().favorites->trigger();
    EXPECT_FALSE(Frame().Favorites()->isVisible());
}

TEST_F(NavigationCommands, TheProxyChoiceTakesEffectWhenTheSettingsClose) {
    // The proxy: a loopback server that alone can answer for the dotted test host.
    HttpServer proxy;
    proxy.ServeHtml("http://orbisk.test/page.html", Page("Through the proxy"));
    const QString testPage = "http://orbisk.test/page.html";

    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    auto setProxy = [&](bool on) {
        WhenDialogOpens<SettingsDialog>([&, on](SettingsDialog* dialog) {
            const SettingsControls controls(*dialog);
            if (controls.proxyEnabled->isChecked() != on)
                controls.proxyEnabled->click();
            controls.proxyAddress->setText(proxy.Url("").mid(QString("http://").size()));
            controls.closeButton->click();
        });
        Frame().Actions().settings->trigger();
    };

    setProxy(true);
    Frame().OpenAddress(testPage);
    EXPECT_TRUE(WaitForLoaded(Active(), "Through the proxy"));
    EXPECT_EQ(proxy.RequestCount(testPage), 1);
    // Pages on loopback still go direct.
    Frame().OpenAddress(server_.Url("/b.html"));
    EXPECT_TRUE(WaitForLoaded(Active(), "Page B"));

    // Switching windows applies the same choice again.
    QTest::mouseClick(Frame().Tabs().TabRow(), Qt::LeftButton, {},
                      Frame().Tabs().TabRow()->tabRect(1).center());
    Active()->Browser()->Refresh();
    EXPECT_TRUE(WaitFor([&] { return proxy.RequestCount(testPage) == 2; }));

    setProxy(false);
    Frame().OpenAddress(testPage);
    BrowserWindow* direct = Active();
    // Gone through the proxy, the page would have been its answer by the end of the load.
    QStringList loaded;
    QObject::connect(direct->Browser(), &BrowserView::DocumentLoaded,
                     [&loaded](const QString& url) { loaded << url; });
    ASSERT_TRUE(WaitFor([&] { return loaded.contains(testPage); }))
        << loaded.join(' ').toStdString();
    EXPECT_NE(direct->Browser()->Title(), "Through the proxy");
    EXPECT_EQ(proxy.RequestCount(testPage), 2);
}

}  // namespace
}  // namespace orbisk::test
