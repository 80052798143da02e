/*
 * Runs the whole frame against a local HTTP server and checks that windows, tabs, the address box,
 * the toolbar commands and the engine's dialogs stay in step. A test serves its pages, starts the
 * frame, then acts as a user would, through clicks, keys and actions, or through a script run in
 * the page. The engine answers asynchronously, so a result is awaited by title, caption, request
 * count or a flag before the state around it is compared. Dialogs open in the middle of a load, so
 * the code that answers one is registered before the step that raises it.
 */
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QWebEngineView>
#include <QWheelEvent>
#include <memory>

#include "browser/AuthenticationDialog.h"
#include "support/FrameFixture.h"

namespace orbisk::test {
namespace {

// The four pages are served before a test starts its frame, since the start address is requested
// at once. The ids next and blank are there for scripts: a test clicks those links from inside the
// page instead of aiming the mouse at them.
class BrowserWindows : public FrameFixture {
protected:
    void SetUp() override {
        server_.ServeHtml("/a.html", Page("Page A", "<a id=next href=\"/b.html\">b</a>"));
        server_.ServeHtml("/b.html", Page("Page B"));
        server_.ServeHtml("/c.html", Page("Page C"));
        server_.ServeHtml("/opener.html",
                          Page("Opener", "<a id=blank href=\"/b.html\" target=\"_blank\">b</a>"));
    }

    // The new window once it shows the page, else null, which the caller asserts against.
    BrowserWindow* OpenAndWait(const QString& path, const QString& title) {
        // The wait below watches whichever window is active right after this call, so it relies on
        // OpenAddress having made its new window the active one by the time it returns.
        Frame().OpenAddress(server_.Url(path));
        BrowserWindow* window = Active();
        return WaitForLoaded(window, title) ? window : nullptr;
    }

    // Clicks the middle of the tab with a real mouse event, so that activation runs through the
    // tab row's own handling and not through a direct call on the window.
    void PressTab(int index) {
        QTest::mouseClick(Frame().Tabs().TabRow(), Qt::LeftButton, {},
                          Frame().Tabs().TabRow()->tabRect(index).center());
    }
};

TEST_F(BrowserWindows, StartupWithAnAddressOpensItInItsOwnTab) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_EQ(TabCount(), 1);
    // The caption comes with the page's title, which arrives after the start. Once it is there,
    // the frame's title, the address box and the tab strip's answers can be compared without
    // waiting.
    ASSERT_TRUE(WaitForTabCaption(0, "Page A"));
    EXPECT_EQ(Active()->windowTitle(), "Page A");
    EXPECT_TRUE(Active()->isMaximized());
    EXPECT_TRUE(Frame().windowTitle().contains("Page A")) << Frame().windowTitle().toStdString();
    EXPECT_EQ(Frame().AddressBox()->text(), server_.Url("/a.html"));
    EXPECT_EQ(Frame().Tabs().ActiveTitle(), "Page A");
    EXPECT_EQ(Frame().Tabs().ActiveUrl(), server_.Url("/a.html"));
    EXPECT_FALSE(Frame().Tabs().IsBlankTab());

    // The menu is not popped up here, so its signal is emitted by hand before the entries are
    // read. The ampersand in the expected text marks the digit as the entry's shortcut key, so the
    // first window is reached with 1.
    emit Frame().Actions().windowMenu->aboutToShow();
    QStringList entries;
    for (QAction* action : Frame().Actions().windowMenu->actions())
        entries << action->text();
    EXPECT_TRUE(entries.contains("&1 Page A")) << entries.join('|').toStdString();
}

TEST_F(BrowserWindows, StartupWithoutAnAddressOpensTheHomePage) {
    // The first case gives no settings and expects a blank tab; the second names a home page on
    // the test server and expects that page, which must not count as blank.
    const struct {
        QByteArray iniContents;
        QString caption;
        bool blank;
    } cases[] = {
        {"", "about:blank", true},
        {"[Browser]\r\nHomePage=" + server_.Url("/c.html").toUtf8() + "\r\n", "Page C", false},
    };
    for (const auto& c : cases) {
        // The settings have to be on disk before the frame starts. The case with empty contents
        // writes nothing here, so it has to stand first: after the other one, a file naming a home
        // page would be left behind.
        if (!c.iniContents.isEmpty())
            WriteBytes(IniPath(), c.iniContents.toStdString());
        ASSERT_NO_FATAL_FAILURE(StartFrame());
        ASSERT_EQ(TabCount(), 1);
        EXPECT_TRUE(WaitForTabCaption(0, c.caption)) << c.caption.toStdString();
        EXPECT_EQ(Frame().Tabs().IsBlankTab(), c.blank);
        // Each case needs a start of its own, so the frame is taken down inside the loop.
        TearDown();
    }
    // The test framework calls TearDown once more after the body. The loop has already ended its
    // last frame, so the pointer is cleared before that call.
    frame_ = nullptr;
}

// The current page is not replaced by either command. The count goes from 1 to 2 with a typed
// address, to 3 with an empty one, and to 6 after three presses of home.
TEST_F(BrowserWindows, MoveAndHomeAlwaysAddWindows) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    Frame().AddressBox()->setText(server_.Url("/b.html"));
    QTest::keyClick(Frame().AddressBox(), Qt::Key_Return);
    EXPECT_EQ(TabCount(), 2);
    EXPECT_TRUE(WaitForTabCaption(1, "Page B"));
    EXPECT_EQ(Frame().Tabs().TabRow()->currentIndex(), 1);

    // An empty address box is valid input: it opens a blank window, and the box then shows
    // about:blank instead of staying empty.
    Frame().AddressBox()->clear();
    Frame().Actions().move->trigger();
    EXPECT_EQ(TabCount(), 3);
    EXPECT_TRUE(WaitForTabCaption(2, "about:blank"));
    EXPECT_EQ(Frame().AddressBox()->text(), "about:blank");
    EXPECT_TRUE(Frame().Tabs().IsBlankTab());

    // Repeated on purpose: the active window is already blank and shows the home page, yet each
    // press still has to add a window instead of reusing it.
    for (int i = 0; i < 3; ++i)
        Frame().Actions().home->trigger();
    EXPECT_EQ(TabCount(), 6);
    // The list of windows is compared as well as the tab row, since the two could drift apart if a
    // window were added to one of them alone.
    EXPECT_EQ(Frame().Tabs().Windows().size(), 6);
}

TEST_F(BrowserWindows, TabsFollowTheirWindows) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    BrowserWindow* a = Active();
    ASSERT_TRUE(WaitForLoaded(a, "Page A"));
    BrowserWindow* b = OpenAndWait("/b.html", "Page B");
    ASSERT_NE(b, nullptr);
    BrowserWindow* c = OpenAndWait("/c.html", "Page C");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(TabCount(), 3);

    PressTab(0);
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(Frame().Tabs().TabRow()->currentIndex(), 0);
    EXPECT_EQ(Frame().AddressBox()->text(), server_.Url("/a.html"));

    // A double-click on a background tab activates its window, then closes it.
    const QPointer<BrowserWindow> closed = b;
    // Tab 1 is in the background here, as tab 0 was pressed just before, so the double-click has
    // to deal with a window that is not yet active.
    QTest::mouseDClick(Frame().Tabs().TabRow(), Qt::LeftButton, {},
                       Frame().Tabs().TabRow()->tabRect(1).center());
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 2; }));
    // b may already be destroyed at this point. It is only compared as an address and must not be
    // dereferenced; the guarded pointer tells when the object is really gone, which can be later
    // than the loss of its tab.
    EXPECT_FALSE(Frame().Tabs().Windows().contains(b));
    EXPECT_TRUE(WaitFor([&] { return closed.isNull(); }));
    // Closing the middle tab shifts the ones after it: c moves from index 2 to index 1, and a
    // stays at 0.
    EXPECT_EQ(Frame().Tabs().TabWindow(0), a);
    EXPECT_EQ(Frame().Tabs().TabWindow(1), c);
    // Which window becomes active after the close is left open. What has to hold is that the
    // highlighted tab belongs to it.
    EXPECT_EQ(Frame().Tabs().TabRow()->currentIndex(), Frame().Tabs().TabIndexOf(Active()));

    // Titles land in the tab of their own window, whatever moved.
    RunScript(c, "document.title = 'C renamed'");
    // c now sits at index 1. A title delivered by the index the window had when it opened would
    // miss this tab, so the caption shows that the tab is looked up by window.
    EXPECT_TRUE(WaitForTabCaption(1, "C renamed"));
    EXPECT_EQ(Frame().Tabs().TabCaption(0), "Page A");

    PressTab(1);
    ASSERT_EQ(Active(), c);
    Frame().Actions().closeWindow->trigger();
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 1; }));
    EXPECT_EQ(Frame().Tabs().TabWindow(0), a);
    // The tab goes first and the activation of the remaining window may follow, so each is awaited
    // by itself.
    EXPECT_TRUE(WaitFor([&] { return Active() == a; }));
    EXPECT_EQ(Frame().Tabs().TabRow()->currentIndex(), 0);
}

// Only a click changes the active window: the wheel over the tab row, either way, leaves the
// highlight on the active window's tab, so that the blank-tab test and the commands agree.
TEST_F(BrowserWindows, TheWheelOverTheTabRowChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    BrowserWindow* b = OpenAndWait("/b.html", "Page B");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(OpenAndWait("/c.html", "Page C"), nullptr);
    // The middle one of three tabs is chosen so that a wheel step has a neighbour to move to in
    // either direction. At an end, one direction would pass without proving anything.
    PressTab(1);
    ASSERT_EQ(Active(), b);

    QTabBar* row = Frame().Tabs().TabRow();
    // Qt counts 120 units for one notch of a wheel, so these are one and three notches each way,
    // from -360 to 360.
    for (int steps : {1, -1, 3, -3}) {
        SCOPED_TRACE(steps);
        const QPointF at = row->tabRect(1).center();
        QWheelEvent wheel(at, row->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(row, &wheel);
        // sendEvent delivers the wheel at once, but a reaction to it may be posted for later.
        // Running the pending events gives such a change the chance to show before the checks.
        QApplication::processEvents();
        EXPECT_EQ(row->currentIndex(), 1);
        EXPECT_EQ(Active(), b);
        EXPECT_FALSE(Frame().Tabs().IsBlankTab());
    }
}

TEST_F(BrowserWindows, NewWindowRequestsBecomeTabs) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/opener.html")));
    BrowserWindow* opener = Active();
    ASSERT_TRUE(WaitForLoaded(opener, "Opener"));

    // This covers a link with a target of its own; the call to window.open further down covers a
    // script's request. Both have to end up as a tab with a BrowserWindow behind it.
    RunScript(opener, "document.getElementById('blank').click()");
    ASSERT_TRUE(WaitForTabCaption(1, "Page B"));
    EXPECT_EQ(Frame().Tabs().TabWindow(1)->Browser()->Url(), server_.Url("/b.html"));
    EXPECT_EQ(Active(), Frame().Tabs().TabWindow(1));

    // By now the second tab is active, so this request comes from a background window and still
    // has to get a tab, the third.
    RunScript(opener, "window.open('/c.html')");
    ASSERT_TRUE(WaitForTabCaption(2, "Page C"));
    EXPECT_EQ(TabCount(), 3);
    EXPECT_EQ(Frame().Tabs().Windows().size(), 3);
    // Every engine view belongs to one of the program's windows: the engine opened none itself.
    int views = 0;
    // allWidgets lists the widgets of the whole application, top-level or not, so a view the
    // engine had put in a window of its own would be counted too. The cast gives null for other
    // kinds of widget, which add 0.
    for (QWidget* widget : QApplication::allWidgets())
        views += qobject_cast<QWebEngineView*>(widget) ? 1 : 0;
    EXPECT_EQ(views, 3);
}

TEST_F(BrowserWindows, ClosingTheLastWindowOpensABlankOne) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    BrowserWindow* only = Active();
    ASSERT_TRUE(WaitForLoaded(only, "Page A"));
    RunScript(only, "document.getElementById('next').click()");
    // An enabled back command shows that the second page has entered the window's history. It also
    // gives the replacement window a state that it must not inherit.
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().back->isEnabled(); }));

    // Closed while its second page is still arriving: the closed window reports nothing more.
    const QPointer<BrowserWindow> closed = only;
    only->close();
    // Waiting for the object's destruction, and not just for its tab to go, makes sure that the
    // checks below are about the replacement window.
    ASSERT_TRUE(WaitFor([&] { return closed.isNull(); }));
    ASSERT_TRUE(WaitFor([&] { return Frame().AddressBox()->text() == "about:blank"; }))
        << Frame().AddressBox()->text().toStdString();
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    // A script's round trip through the engine in the window that replaces it: whatever the
    // closed one still had on its way has arrived by its answer.
    const auto answered = std::make_shared<bool>(false);
    // The flag is shared with the callback by value. If the wait gives up and the test returns
    // early, a late answer still writes to memory that exists.
    Active()->Browser()->Page()->runJavaScript("0",
                                               [answered](const QVariant&) { *answered = true; });
    ASSERT_TRUE(WaitFor([&] { return *answered; }));
    // These checks come after the round trip on purpose. Made earlier, they could pass just before
    // a late report from the closed window overwrote the address or enabled back again.
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(Frame().AddressBox()->text(), "about:blank");
    EXPECT_FALSE(Frame().Actions().back->isEnabled());
    EXPECT_FALSE(Frame().Actions().forward->isEnabled());
    EXPECT_EQ(Frame().Tabs().TabCaption(0), "about:blank");
    EXPECT_TRUE(Frame().Tabs().IsBlankTab());
}

TEST_F(BrowserWindows, BackAndForwardFollowTheActiveWindow) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    BrowserWindow* first = Active();
    ASSERT_TRUE(WaitForLoaded(first, "Page A"));
    EXPECT_FALSE(Frame().Actions().back->isEnabled());
    // The engine skips history entries a script made without the user's gesture, so the
    // second page comes through the control itself.
    first->Browser()->Navigate(server_.Url("/b.html"));
    ASSERT_TRUE(WaitForLoaded(first, "Page B"));
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().back->isEnabled(); }));

    // Going back from the second page to the first turns the commands around: back has nothing
    // left before Page A, while forward leads to Page B.
    Frame().Actions().back->trigger();
    ASSERT_TRUE(WaitForLoaded(first, "Page A"));
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().forward->isEnabled(); }));
    EXPECT_FALSE(Frame().Actions().back->isEnabled());

    ASSERT_NE(OpenAndWait("/c.html", "Page C"), nullptr);
    // The new window has a history of one page, so both commands are disabled although the first
    // window could still go forward.
    EXPECT_FALSE(Frame().Actions().back->isEnabled());
    EXPECT_FALSE(Frame().Actions().forward->isEnabled());

    // Activating the first window again has to restore its own command states at once, without a
    // navigation to trigger the update. Forward then acts on that window and brings Page B.
    PressTab(0);
    EXPECT_FALSE(Frame().Actions().back->isEnabled());
    EXPECT_TRUE(Frame().Actions().forward->isEnabled());
    Frame().Actions().forward->trigger();
    EXPECT_TRUE(WaitForLoaded(first, "Page B"));
}

TEST_F(BrowserWindows, PageCommandsEnableOnTheFirstDocumentAndStay) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    const QList<QAction*> commands = {
        Frame().Actions().capture,        Frame().Actions().capture,
        Frame().Actions().printAsImage,   Frame().Actions().printAsImage,
        Frame().Actions().printAsWebPage, Frame().Actions().printAsWebPage};
    // Checked straight after the start, before anything waits for the page: without a document
    // there is nothing to capture or print yet.
    for (QAction* command : commands)
        EXPECT_FALSE(command->isEnabled()) << command->text().toStdString();
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().capture->isEnabled(); }));
    // Closing the only window brings a blank one in its place. The commands were enabled by the
    // first document and stay so through the change of windows.
    Active()->close();
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    for (QAction* command : commands)
        EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();
}

TEST_F(BrowserWindows, BackgroundNavigationFillsTheAddressBox) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    BrowserWindow* background = Active();
    ASSERT_TRUE(WaitForLoaded(background, "Page A"));
    BrowserWindow* active = OpenAndWait("/c.html", "Page C");
    ASSERT_NE(active, nullptr);
    RunScript(background, "document.getElementById('next').click()");
    // The address box follows the latest navigation even when it happens in a background window.
    // The active window and the highlighted tab stay as they were, so the box can show an address
    // other than the active page's.
    ASSERT_TRUE(WaitFor([&] { return Frame().AddressBox()->text() == server_.Url("/b.html"); }));
    EXPECT_EQ(Active(), active);
    EXPECT_EQ(Frame().Tabs().TabRow()->currentIndex(), 1);
}

TEST_F(BrowserWindows, CtrlNInsideAPageOpensNothing) {
    // A page that would open a window of its own on Ctrl+N: the key never reaches it. O opens
    // another window after it, so that a window from Ctrl+N would have shown up first.
    server_.ServeHtml("/keys.html", Page("Keys",
                                         "<script>let presses = 0;"
                                         "document.addEventListener('keydown', e => {"
                                         "  if (e.ctrlKey && e.key == 'n') window.open('/b.html');"
                                         "  if (e.key == 'x') document.title = 'x' + (++presses);"
                                         "  if (e.key == 'o') window.open('/c.html');"
                                         "});</script>"));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/keys.html")));
    BrowserWindow* window = Active();
    ASSERT_TRUE(WaitForLoaded(window, "Keys"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // The web view hands its focus to an inner widget that takes the input. Keys have to be sent
    // to that proxy, as the view itself does not pass them to the page.
    QWidget* input = window->Browser()->View()->focusProxy();
    ASSERT_NE(input, nullptr);
    input->setFocus();
    // Keys reach the page once it has taken the focus.
    ASSERT_TRUE(WaitFor([&] {
        // The key is sent again on each round of the outer wait, with up to 500 ms for the title
        // to change, because a press made before the page has the focus is lost. The first press
        // that arrives makes the title x1.
        QTest::keyClick(input, Qt::Key_X);
        return WaitFor([&] { return window->Browser()->Title().startsWith('x'); }, 500);
    }));
    QTest::keyClick(input, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_O);
    // Both keys travel the same way in order, so once O has had its effect, Ctrl+N has had its
    // turn. Only then do two windows and no request for Page B show that nothing came of it.
    ASSERT_TRUE(server_.WaitForRequest("/c.html"));
    ASSERT_TRUE(WaitFor([&] { return Frame().Tabs().TabCaption(TabCount() - 1) == "Page C"; }));
    EXPECT_EQ(TabCount(), 2);
    EXPECT_EQ(Frame().Tabs().Windows().size(), 2);
    EXPECT_EQ(server_.RequestCount("/b.html"), 0);
}

TEST_F(BrowserWindows, SitesAskingForALoginGetTheUsersAnswer) {
    HttpServer::Response secret(Page("Members", "welcome"));
    secret.basicCredentials = "alice:s3cret";
    server_.Serve("/members.html", secret);

    // Registered before the frame starts, because the first load itself raises the login box.
    WhenDialogOpens<AuthenticationDialog>([](AuthenticationDialog* dialog) {
        dialog->findChild<QLineEdit*>("user")->setText("alice");
        dialog->findChild<QLineEdit*>("password")->setText("s3cret");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
        dialog->accept();
    });
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/members.html")));
    EXPECT_TRUE(WaitForLoaded(Active(), "Members"));

    // Declining shows what the site sends to those without a login.
    HttpServer::Response staff(Page("Staff"));
    // The credentials and the realm differ from the first page's, so the login accepted above does
    // not fit this site and the box has to open again.
    staff.basicCredentials = "bob:other";
    staff.realm = "Staff only";
    server_.Serve("/staff.html", staff);
    WhenDialogOpens<AuthenticationDialog>([](AuthenticationDialog* dialog) { dialog->reject(); });
    Frame().OpenAddress(server_.Url("/staff.html"));
    // This is the title of the page that the server sends along with its refusal.
    EXPECT_TRUE(WaitForLoaded(Active(), "Unauthorized"));
}

// A wrong password brings the box back saying the login was refused, with the user name kept;
// while the box is up the address box and the new tab show the address it is about.
TEST_F(BrowserWindows, ARefusedLoginIsToldInTheBoxThatAsksAgain) {
    HttpServer::Response secret(Page("Members", "welcome"));
    secret.basicCredentials = "alice:s3cret";
    server_.Serve("/members.html", secret);
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));

    // What the user would see at the moment a box opens. It is recorded from inside the handler,
    // as the address and the tab change once the page has loaded.
    struct Seen {
        QString refusal;
        QString user;
        QString address;
        QString tab;
    };
    QList<Seen> seen;
    DialogAnswerer answerer([&](QWidget* widget) {
        auto* dialog = qobject_cast<AuthenticationDialog*>(widget);
        // A failed assertion leaves only this handler, not the test, so the checks after the load
        // still run.
        ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
        const QLabel* refusal = dialog->findChild<QLabel*>("refusal");
        // The values are taken before the fields are filled in below, so the user name recorded is
        // the one the box opened with. A refusal label that is missing or hidden counts as an
        // empty text.
        seen.append({refusal && refusal->isVisible() ? refusal->text() : QString(), dialog->User(),
                     Frame().AddressBox()->text(),
                     Frame().Tabs().TabRow()->tabToolTip(TabCount() - 1)});
        dialog->findChild<QLineEdit*>("user")->setText("alice");
        // The record has just been appended, so the size is 1 in the first box, which gets the
        // wrong password, and 2 in the second, which gets the right one.
        dialog->findChild<QLineEdit*>("password")->setText(seen.size() == 1 ? "wrong" : "s3cret");
        dialog->accept();
    });
    const QString url = server_.Url("/members.html");
    Frame().OpenAddress(url);
    ASSERT_TRUE(WaitForLoaded(Active(), "Members"));
    // Exactly two boxes: one for the first request and one after the wrong password. The indexes
    // below depend on this, so the test stops here if the number differs.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].refusal, QString());
    EXPECT_EQ(seen[1].refusal, QString::fromUtf8(AuthenticationDialog::kRefused));
    EXPECT_EQ(seen[0].user, QString());
    EXPECT_EQ(seen[1].user, "alice");
    for (const Seen& box : seen) {
        EXPECT_EQ(box.address, url);
        EXPECT_EQ(box.tab, url);
    }
    EXPECT_EQ(Frame().Tabs().TabCaption(TabCount() - 1), "Members");
}

TEST_F(BrowserWindows, DownloadsAskWhereToSaveAndReportInTheStatusBar) {
    // The content type and the attachment header make the engine treat the answer as a download
    // instead of a page. The size is checked again on the saved file, so one cut short would be
    // noticed.
    HttpServer::Response file(QByteArray(200000, 'x'), "application/octet-stream");
    file.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                  QByteArray("attachment; filename=\"data.bin\"")));
    server_.Serve("/data.bin", file);
    server_.ServeHtml("/files.html", Page("Files", "<a id=file href=\"/data.bin\">data</a>"));

    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/files.html")));
    BrowserWindow* window = Active();
    ASSERT_TRUE(WaitForLoaded(window, "Files"));
    const QString target = QString::fromStdString(dir_.File("saved.bin"));
    WhenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(target);
        // QFileDialog makes accept protected while it is public in QDialog, so the call goes
        // through the base class. It is virtual, and the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    RunScript(window, "document.getElementById('file').click()");
    // The file is read only after the status bar has reported completion; before that it could
    // still be partly written.
    ASSERT_TRUE(WaitFor([&] { return window->StatusText().contains("完了"); }))
        << window->StatusText().toStdString();
    EXPECT_EQ(ReadBytes(target.toStdString()).size(), 200000u);
    EXPECT_EQ(TabCount(), 1);
}

TEST_F(BrowserWindows, CertificateProblemsLetTheUserDecide) {
    HttpServer secure(HttpServer::Transport::Tls);
    secure.ServeHtml("/secure.html", Page("Secure"));

    QString question;
    QString addressMeanwhile;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        // Read while the question is up, since the address has to be visible to the user who
        // decides about it.
        addressMeanwhile = Frame().AddressBox()->text();
        box->button(QMessageBox::No)->click();
    });
    ASSERT_NO_FATAL_FAILURE(StartFrame(secure.Url("/secure.html")));
    ASSERT_TRUE(WaitFor([&] { return !question.isEmpty(); }));
    EXPECT_TRUE(question.contains("127.0.0.1")) << question.toStdString();
    EXPECT_EQ(addressMeanwhile, secure.Url("/secure.html"));
    // Answering the question does not end the load at once. The status text is final only when the
    // browser is no longer busy.
    ASSERT_TRUE(WaitFor([&] { return !Active()->Browser()->Busy(); }));
    // The refusal stops the connection during its TLS setup, before a request is sent, so the
    // server has not been asked for the page.
    EXPECT_EQ(secure.RequestCount("/secure.html"), 0);
    // The refusal is told in the window's words, with the certificate's problem, in Japanese
    // (as the question was), and not as a site that may be down.
    const QString refused = Active()->StatusText();
    EXPECT_TRUE(
        refused.startsWith("127.0.0.1 の証明書を受け入れなかったため、ページを開きませんでした。"))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains("証明書が")) << refused.toStdString();
    // Four Latin letters in a row would mean that an English message of the engine had slipped
    // through. The digits of the address and a short abbreviation such as TLS still pass.
    for (const QString& text : {question, refused}) {
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]{4,}"))) << text.toStdString();
    }

    WhenDialogOpens<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    // The earlier refusal is not final: the same address opened again can be accepted, and the
    // page then loads.
    Frame().OpenAddress(secure.Url("/secure.html"));
    EXPECT_TRUE(WaitForLoaded(Active(), "Secure"));
}

TEST_F(BrowserWindows, ACrashedPageOffersToReload) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    // The title alone would not prove a reload, as it is the same before and after the crash. A
    // request beyond this count does.
    const int requests = server_.RequestCount("/a.html");

    QString message;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    // Killing the page's render process is a real crash from the engine's point of view, while the
    // program itself keeps running. kill returns 0 when the signal was sent.
    ASSERT_EQ(::kill(static_cast<pid_t>(Active()->Browser()->Page()->renderProcessPid()), SIGKILL),
              0);
    ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); }));
    EXPECT_TRUE(message.contains("再読み込み")) << message.toStdString();
    EXPECT_TRUE(WaitFor([&] { return server_.RequestCount("/a.html") > requests; }));
    EXPECT_TRUE(WaitForLoaded(Active(), "Page A"));
}

TEST_F(BrowserWindows, PagesCanShowTheirOwnDialogs) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    QString alert;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        alert = box->text();
        box->accept();
    });
    // The script stands still in alert until the box is closed, so the new title shows both that
    // the dialog appeared and that the page went on after it.
    RunScript(Active(), "alert('こんにちは'); document.title = 'after alert'");
    EXPECT_TRUE(WaitForLoaded(Active(), "after alert"));
    EXPECT_EQ(alert, "こんにちは");

    WhenDialogOpens<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    // The title carries the value that confirm returned, so this checks that the OK button reaches
    // the script as true.
    RunScript(Active(), "document.title = confirm('続けますか') ? 'confirmed' : 'declined'");
    EXPECT_TRUE(WaitForLoaded(Active(), "confirmed"));
}

}  // namespace
}  // namespace orbisk::test
