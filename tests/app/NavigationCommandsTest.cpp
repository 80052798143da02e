#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeWidget>

#include "FrameFixture.h"
#include "TFavoritesTree.h"

namespace orbisk::test {
namespace {

class NavigationCommands : public FrameFixture {
protected:
    void SetUp() override {
        server_.ServeHtml("/a.html", Page("Page A", "<a id=next href=\"/b.html\">b</a>"));
        server_.ServeHtml("/b.html", Page("Page B"));
        HttpServer::Response slow(Page("Slow"));
        slow.delayMs = 3000;
        server_.Serve("/slow.html", slow);
    }

    QString FavoritesFolder() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/Orbisk/Favorites";
    }

    QTreeWidgetItem* FindNode(const QString& caption) {
        const auto found =
            Frame().FavoritesTree1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(NavigationCommands, RefreshReloadsAndStopActsOnlyWhileLoading) {
    StartFrame(server_.Url("/a.html"));
    TIEWindow* window = Active();
    ASSERT_TRUE(WaitForLoaded(window, "Page A"));
    const int requests = server_.RequestCount("/a.html");
    Frame().T_Refresh->trigger();
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/a.html") == requests + 1; }));
    ASSERT_TRUE(WaitForLoaded(window, "Page A"));

    // Stop on a finished page changes nothing.
    Frame().T_Stop->trigger();
    QTest::qWait(300);
    EXPECT_EQ(window->Web()->LocationName(), "Page A");

    window->Web()->Navigate(server_.Url("/slow.html"));
    ASSERT_TRUE(WaitFor([&] { return window->Web()->Busy(); }));
    Frame().T_Stop->trigger();
    EXPECT_TRUE(WaitFor([&] { return !window->Web()->Busy(); }, 2000));
    QTest::qWait(3500);
    EXPECT_NE(window->Web()->LocationName(), "Slow");
}

TEST_F(NavigationCommands, AddressBoxSelectsAllOnDoubleClick) {
    StartFrame(server_.Url("/a.html"));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    QTest::mouseDClick(Frame().Edit1, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(Frame().Edit1->selectedText(), Frame().Edit1->text());
}

TEST_F(NavigationCommands, OpeningAFileAddsAWindow) {
    const std::string file = dir_.File("local page.html");
    WriteBytes(file, Page("Local file").toStdString());
    StartFrame(server_.Url("/a.html"));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));

    WhenDialogOpens<QFileDialog>(
        [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    Frame().O1->trigger();
    EXPECT_EQ(TabCount(), 1);

    QStringList filters;
    WhenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        // Typed into the name box, as a user would.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
        static_cast<QDialog*>(dialog)->accept();
    });
    Frame().O1->trigger();
    EXPECT_EQ(filters, QStringList{"*.html;*.htm (*.html *.htm)"});
    ASSERT_EQ(TabCount(), 2);
    EXPECT_TRUE(WaitForTabCaption(1, "Local file"));
    EXPECT_EQ(Frame().Edit1->text(), QUrl::fromLocalFile(QString::fromStdString(file)).toString());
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

    StartFrame();
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    EXPECT_FALSE(Frame().Panel2->isVisible());
    Frame().F1->trigger();
    ASSERT_TRUE(Frame().Panel2->isVisible());
    EXPECT_EQ(Frame().Splitter1->sizes().first(), 200);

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
        EXPECT_EQ(item->data(0, TFavoritesTree::PictureRole).toInt(), node.picture) << node.caption;
        EXPECT_EQ(item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, node.indicator)
            << node.caption;
    }
    EXPECT_EQ(FindNode("Broken"), nullptr);
    EXPECT_EQ(FindNode("Links")->childCount(), 0);

    // The blank window is reused; a window with a page keeps it and the favorite opens anew.
    emit Frame().FavoritesTree1->itemDoubleClicked(FindNode("Page B"), 0);
    ASSERT_TRUE(WaitForTabCaption(0, "Page B"));
    EXPECT_EQ(TabCount(), 1);
    emit Frame().FavoritesTree1->itemDoubleClicked(FindNode("Page A"), 0);
    ASSERT_TRUE(WaitForTabCaption(1, "Page A"));
    EXPECT_EQ(Frame().TabCaption(0), "Page B");

    // A width dragged wider goes back to 200 when the panel shows again.
    Frame().Splitter1->setSizes({400, Frame().Splitter1->width() - 400});
    Frame().ToolButton3->trigger();
    EXPECT_FALSE(Frame().Panel2->isVisible());
    Frame().T_Favorites->trigger();
    EXPECT_EQ(Frame().Splitter1->sizes().first(), 200);
    Frame().T_Favorites->trigger();
    EXPECT_FALSE(Frame().Panel2->isVisible());
}

TEST_F(NavigationCommands, TheProxyChoiceTakesEffectWhenTheSettingsClose) {
    // The proxy: a loopback server that alone can answer for the dotted test host.
    HttpServer proxy;
    proxy.ServeHtml("http://orbisk.test/page.html", Page("Through the proxy"));
    const QString testPage = "http://orbisk.test/page.html";

    StartFrame(server_.Url("/a.html"));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    auto setProxy = [&](bool on) {
        WhenDialogOpens<TForm2>([&, on](TForm2* dialog) {
            if (dialog->CheckBox1->isChecked() != on)
                dialog->CheckBox1->click();
            dialog->Edit2->setText(proxy.Url("").mid(QString("http://").size()));
            dialog->Button2->click();
        });
        Frame().S2->trigger();
    };

    setProxy(true);
    Frame().MoveTo(testPage);
    EXPECT_TRUE(WaitForLoaded(Active(), "Through the proxy"));
    EXPECT_EQ(proxy.RequestCount(testPage), 1);
    // Pages on loopback still go direct.
    Frame().MoveTo(server_.Url("/b.html"));
    EXPECT_TRUE(WaitForLoaded(Active(), "Page B"));

    // Switching windows applies the same choice again.
    QTest::mouseClick(Frame().TabControl1, Qt::LeftButton, {},
                      Frame().TabControl1->tabRect(1).center());
    Active()->Web()->Refresh();
    EXPECT_TRUE(WaitFor([&] { return proxy.RequestCount(testPage) == 2; }));

    setProxy(false);
    Frame().MoveTo(testPage);
    TIEWindow* direct = Active();
    ASSERT_TRUE(WaitFor([&] { return !direct->Web()->Busy() && direct->Web()->Document(); }));
    QTest::qWait(1000);
    EXPECT_NE(direct->Web()->LocationName(), "Through the proxy");
    EXPECT_EQ(proxy.RequestCount(testPage), 2);
}

}  // namespace
}  // namespace orbisk::test
