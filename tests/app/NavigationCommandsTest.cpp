/*
 * Drives the browser frame the way a user does, through its actions, address box, favorites tree,
 * tab row and settings dialog, and checks what loads and what the servers saw. Each test starts
 * the frame from the fixture and waits for a page to finish before acting on it. Local HTTP
 * servers supply the pages, and their request counts show whether a load happened at all and by
 * which route. Modal dialogs are answered by handlers registered just before the action that opens
 * them. The proxy tests run a second server in the proxy's role, so a page titled by that server
 * can only have come through it.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeWidget>

#include "browser/FavoritesTree.h"
#include "browser/core/ProxyAddress.h"
#include "support/FrameFixture.h"
#include "support/SettingsControls.h"

namespace orbisk::test {
namespace {

// The addresses a view's DocumentLoaded signals carried, in order.
QStringList LoadedAddresses(const QSignalSpy& loaded) {
    QStringList addresses;
    for (const QList<QVariant>& arguments : loaded) {
        // The address is the signal's first argument.
        addresses << arguments.at(0).toString();
    }
    return addresses;
}

// Serves two quick pages and one that stalls, and adds helpers for finding the favorites folder
// and the nodes of its tree.
class NavigationCommands : public FrameFixture {
protected:
    void SetUp() override {
        server_.ServeHtml("/a.html", Page("Page A", "<a id=next href=\"/b.html\">b</a>"));
        server_.ServeHtml("/b.html", Page("Page B"));
        HttpServer::Response slow(Page("Slow"));
        // A minute is far longer than the stop check waits, so the view cannot stop being busy
        // because the answer came.
        slow.delayMs = 60000;
        server_.Serve("/slow.html", slow);
    }

    QString FavoritesFolder() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/Orbisk/Favorites";
    }

    // Searches all levels for the exact caption and gives the first match, or null when there is
    // none, so callers check for null before using the item.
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
    // Taken once the first load is over, so the refresh has to add exactly one to it.
    const int requests = server_.RequestCount("/a.html");
    Frame().Actions().refresh->trigger();
    // The title is "Page A" both before and after the reload, so the server's count is what proves
    // that a new fetch took place.
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/a.html") == requests + 1; }));
    ASSERT_TRUE(WaitForLoaded(window, "Page A"));

    // Stop on a finished page changes nothing, as a request the page makes after it shows.
    Frame().Actions().stop->trigger();
    RunScript(window, "fetch('/after-stop')");
    ASSERT_TRUE(server_.WaitForRequest("/after-stop"));
    EXPECT_EQ(window->Browser()->Title(), "Page A");
    EXPECT_FALSE(window->Browser()->Busy());
    // Still one more than at the start: neither the stop nor the script made the page load again.
    EXPECT_EQ(server_.RequestCount("/a.html"), requests + 1);

    window->Browser()->Navigate(server_.Url("/slow.html"));
    // Stop has to arrive while the load is under way; without this wait it could act on the
    // finished page again and prove nothing.
    ASSERT_TRUE(WaitFor([&] { return window->Browser()->Busy(); }));
    Frame().Actions().stop->trigger();
    EXPECT_TRUE(WaitFor([&] { return !window->Browser()->Busy(); }, 2000));
    // Once the engine has hung up, the slow page can no longer arrive.
    ASSERT_TRUE(server_.WaitForDropped("/slow.html"));
    EXPECT_NE(window->Browser()->Title(), "Slow");
    // One request in all, so the stopped load was not tried again.
    EXPECT_EQ(server_.RequestCount("/slow.html"), 1);
}

TEST_F(NavigationCommands, AddressBoxSelectsAllOnDoubleClick) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    // A plain line edit selects only the word under a double click. An address holds several
    // words, so a selection equal to the whole text shows the box's own behaviour.
    QTest::mouseDClick(Frame().AddressBox(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(Frame().AddressBox()->selectedText(), Frame().AddressBox()->text());
}

TEST_F(NavigationCommands, OpeningAFileAddsAWindow) {
    // The space in the name makes the address check at the end cover the turning of such a path
    // into a URL as well.
    const std::string file = dir_.File("local page.html");
    WriteBytes(file, Page("Local file").toStdString());
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));

    // Registered before the trigger, because the tab count is checked as soon as the trigger
    // returns and the dialog must have been answered by then.
    WhenDialogOpens<QFileDialog>(
        [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    Frame().Actions().openFile->trigger();
    EXPECT_EQ(TabCount(), 1);

    QStringList filters;
    // The name box is found by the object name Qt gives it in its own file dialog; a native dialog
    // would have no such child.
    WhenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        // Typed into the name box, as a user would.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
        // QFileDialog declares accept as protected while QDialog has it public. The call through
        // the base is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    Frame().Actions().openFile->trigger();
    EXPECT_EQ(filters, QStringList{"*.html;*.htm (*.html *.htm)"});
    // The rest reads the second tab, so a wrong count ends the test here.
    ASSERT_EQ(TabCount(), 2);
    EXPECT_TRUE(WaitForTabCaption(1, "Local file"));
    EXPECT_EQ(Frame().AddressBox()->text(),
              QUrl::fromLocalFile(QString::fromStdString(file)).toString());
}

TEST_F(NavigationCommands, FavoritesPanelShowsTheFolderAndOpensLinks) {
    // Starts from an empty folder, so the captions looked up later can only come from what is
    // written here.
    QDir(FavoritesFolder()).removeRecursively();
    QDir().mkpath(FavoritesFolder() + "/Links");
    QDir().mkpath(FavoritesFolder() + "/ニュース");
    // Names are relative to the favorites folder and may include a subfolder, which must already
    // exist.
    const auto write = [&](const QString& name, const QByteArray& contents) {
        WriteBytes((FavoritesFolder() + "/" + name).toStdString(), contents.toStdString());
    };
    write("Page B.url", "[InternetShortcut]\r\nURL=" + server_.Url("/b.html").toUtf8() + "\r\n");
    // A shortcut with an empty URL gets no node, as checked further down.
    write("Broken.url", "[InternetShortcut]\r\nURL=\r\n");
    write("ニュース/Page A.url",
          "[InternetShortcut]\r\nURL=" + server_.Url("/a.html").toUtf8() + "\r\n");

    ASSERT_NO_FATAL_FAILURE(StartFrame());
    // The first tab must be blank here, because the reuse of a blank window is tested on it later.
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
    // "Links" is an empty folder yet asks for the expand indicator outright. "ニュース" holds a link,
    // so the default policy, which shows the indicator only for items with children, is enough for
    // it.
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
    // The first tab now holds Page B, so this favorite has to appear in a second one.
    emit Frame().Favorites()->Tree()->itemDoubleClicked(FindNode("Page A"), 0);
    ASSERT_TRUE(WaitForTabCaption(1, "Page A"));
    EXPECT_EQ(Frame().Tabs().TabCaption(0), "Page B");

    // A width dragged wider goes back to 200 when the panel shows again.
    Frame().Splitter()->setSizes({400, Frame().Splitter()->width() - 400});
    Frame().Actions().hideFavorites->trigger();
    EXPECT_FALSE(Frame().Favorites()->isVisible());
    Frame().Actions().favorites->trigger();
    EXPECT_EQ(Frame().Splitter()->sizes().first(), 200);
    // The same action that showed the panel hides it when it is already visible.
    Frame().Actions().favorites->trigger();
    EXPECT_FALSE(Frame().Favorites()->isVisible());
}

TEST_F(NavigationCommands, TheProxyChoiceTakesEffectWhenTheSettingsClose) {
    // The proxy: a loopback server that alone can answer for the dotted test host.
    HttpServer proxy;
    // A plain HTTP request to a proxy names the whole address, not just the path, so the page is
    // registered under its full URL.
    proxy.ServeHtml("http://orbisk.test/page.html", Page("Through the proxy"));
    const QString testPage = "http://orbisk.test/page.html";

    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    // Opens the settings, brings the proxy switch to the wanted state and closes them. The box is
    // clicked only when its state differs, since a click on a matching one would flip it the wrong
    // way.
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
    // The second tab holds the proxied page, so reloading it must bring the proxy's count from 1
    // to 2.
    Active()->Browser()->Refresh();
    EXPECT_TRUE(WaitFor([&] { return proxy.RequestCount(testPage) == 2; }));

    setProxy(false);
    Frame().OpenAddress(testPage);
    BrowserWindow* direct = Active();
    // Gone through the proxy, the page would have been its answer by the end of the load.
    QSignalSpy loaded(direct->Browser(), &BrowserView::DocumentLoaded);
    // No title is known for a direct load of this host, so the wait is for its address among the
    // loaded documents.
    ASSERT_TRUE(WaitFor([&] { return LoadedAddresses(loaded).contains(testPage); }))
        << LoadedAddresses(loaded).join(' ').toStdString();
    EXPECT_NE(direct->Browser()->Title(), "Through the proxy");
    // Unchanged from before the switch, so the direct load never reached the proxy.
    EXPECT_EQ(proxy.RequestCount(testPage), 2);
}

// Every form the desktop's proxy settings take carries the pages through the proxy it names; one
// that cannot be used is told in the dialog and on the status line, and sends nothing past the
// proxy until it is put right.
TEST_F(NavigationCommands, EveryProxyAddressFormIsUsedOrTold) {
    HttpServer proxy;
    HttpServer proxy6(HttpServer::Transport::Plain, HttpServer::Loopback::V6);
    const QString at = proxy.Url("").mid(QString("http://").size());
    const QString at6 = proxy6.Url("").mid(QString("http://").size());
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));

    QString hint;
    // Turns the proxy on with the given address and closes the settings, leaving in hint what the
    // dialog showed. A hidden hint counts as empty, whatever text it still holds.
    auto setProxy = [&](const QString& address) {
        WhenDialogOpens<SettingsDialog>([&, address](SettingsDialog* dialog) {
            const SettingsControls controls(*dialog);
            if (!controls.proxyEnabled->isChecked())
                controls.proxyEnabled->click();
            controls.proxyAddress->setText(address);
            // Read after the address is set and before the dialog is closed, while the hint's
            // visibility still means something.
            hint = controls.proxyHint->isVisible() ? controls.proxyHint->text() : QString();
            controls.closeButton->click();
        });
        Frame().Actions().settings->trigger();
    };

    const struct {
        QString address;
        HttpServer* server;
    } usable[] = {
        {at, &proxy},
        {"http://" + at, &proxy},
        {"https://" + at + "/", &proxy},
        {at6, &proxy6},
        {"http=" + at + ";https=127.0.0.1:1", &proxy},
        {"https=" + at + ";ftp=127.0.0.1:1", &proxy},
    };
    int n = 0;
    // In the lists, an http entry wins over an https one, which here names port 1; with no http
    // entry the https one carries the page, and the ftp one is passed over.
    for (const auto& c : usable) {
        SCOPED_TRACE(c.address.toStdString());
        // Each form gets a page of its own: the fifth asks for /5.html and expects "Proxied 5", so
        // no earlier answer can pass for it and one request is the right count.
        const QString page = QString("http://orbisk.test/%1.html").arg(++n);
        c.server->ServeHtml(page, Page("Proxied " + QByteArray::number(n)));
        setProxy(c.address);
        EXPECT_EQ(hint, "");
        Frame().OpenAddress(page);
        EXPECT_TRUE(WaitForLoaded(Active(), "Proxied " + QString::number(n)));
        EXPECT_EQ(c.server->RequestCount(page), 1);
        EXPECT_EQ(Active()->StatusText(), "");
    }

    const QString unusable = "http=" + at.section(':', 0, 0) + ":0;https=" + at;
    setProxy(unusable);
    EXPECT_EQ(hint.toStdString(), browser::UnusableProxyHint(unusable.toStdString()));
    const QString told =
        QString::fromStdString(browser::UnusableProxyStatus(unusable.toStdString()));
    EXPECT_EQ(Active()->StatusText(), told) << "where the user looks once the dialog has closed";
    EXPECT_NE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::HttpProxy);

    const QString refused = "http://orbisk.test/refused.html";
    // The proxy does have the page, so a load that fell back to the https entry would show this
    // title and be counted.
    proxy.ServeHtml(refused, Page("Refused"));
    Frame().OpenAddress(refused);
    BrowserWindow* window = Active();
    QSignalSpy loaded(window->Browser(), &BrowserView::DocumentLoaded);
    ASSERT_TRUE(WaitFor([&] { return LoadedAddresses(loaded).contains(refused); }))
        << LoadedAddresses(loaded).join(' ').toStdString();
    EXPECT_NE(window->Browser()->Title(), "Refused");
    EXPECT_EQ(proxy.RequestCount(refused), 0) << "nor past it, to the proxy it did not name";
    EXPECT_EQ(window->StatusText(), told) << "a new window says so too";
    // Pages that never go through a proxy still open.
    Frame().OpenAddress(server_.Url("/b.html"));
    EXPECT_TRUE(WaitForLoaded(Active(), "Page B"));

    // Put right, the same page comes through the proxy, and the saying goes.
    setProxy(at);
    EXPECT_EQ(hint, "");
    // Page B was opened last, so the refused page's window is brought forward by its tab before
    // its status line is read.
    QTest::mouseClick(Frame().Tabs().TabRow(), Qt::LeftButton, {},
                      Frame().Tabs().TabRow()->tabRect(Frame().Tabs().TabIndexOf(window)).center());
    EXPECT_EQ(window->StatusText(), "");
    window->Browser()->Navigate(refused);
    EXPECT_TRUE(WaitForLoaded(window, "Refused"));
    // The count was 0 while the address was unusable, so this single request is the one made after
    // the correction.
    EXPECT_EQ(proxy.RequestCount(refused), 1);
}

}  // namespace
}  // namespace orbisk::test
