/*
 * Drives the browser frame with synthetic keys against a test server and checks what the page, the
 * address box, the tabs and the find bar do. SetUp serves the pages, a test starts the frame on
 * one of them, FocusPage moves the keyboard into the page, and Press sends the key to whatever
 * widget has it. Loading runs asynchronously, so results are awaited with WaitFor before a later
 * step relies on them. Request counts on the server tell a real reload or a stopped load from a
 * mere change in the window.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QWebEngineView>
#include <functional>

#include "browser/FindBar.h"
#include "support/FrameFixture.h"

namespace orbisk::test {
namespace {

// The keys a user of any desktop browser presses, pressed where the user's keyboard is: in the
// page.
class DesktopKeys : public FrameFixture {
protected:
    void SetUp() override {
        server_.ServeHtml("/a.html", Page("Page A"));
        // Three apples, which the find test counts as 1 / 3 to 3 / 3.
        server_.ServeHtml("/b.html", Page("Page B", "apple banana apple cherry apple"));
        HttpServer::Response slow(Page("Slow"));
        // Held back for 60000 ms, one minute, so a page with this image stays busy long enough for
        // a test to stop it.
        slow.delayMs = 60000;
        server_.Serve("/slow.png", slow);
        server_.ServeHtml("/loading.html", Page("Loading", "<img src=\"/slow.png\">"));
    }

    // Starts on page A, then opens page B in the same window, so that there is a page to go back
    // to. The engine's history skips a page left without the user's doing, as a script's click.
    void StartOnSecondPage() {
        // An ASSERT inside a helper returns from that helper alone; the macro makes the caller
        // stop too.
        ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
        ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
        Active()->Browser()->Navigate(server_.Url("/b.html"));
        ASSERT_TRUE(WaitForLoaded(Active(), "Page B"));
        // The page can be loaded before the Back command is updated, so a test that goes back
        // could otherwise press its key too early.
        ASSERT_TRUE(WaitFor([&] { return Frame().Actions().back->isEnabled(); }));
        FocusPage();
    }

    // Gives the keyboard to the engine's own input widget. QWebEngineView takes its input through
    // a focus proxy, so that child, not the view, must get the focus, and the window must be
    // active first for hasFocus to come true.
    void FocusPage() {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QWidget* input = Active()->Browser()->View()->focusProxy();
        ASSERT_NE(input, nullptr);
        input->setFocus();
        ASSERT_TRUE(WaitFor([&] { return input->hasFocus(); }));
    }

    void Press(QKeyCombination key) {
        // Whatever has the focus gets the key, as with a real keyboard; a test that wants the page
        // must call FocusPage first.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
};

TEST_F(DesktopKeys, ReloadKeysLoadThePageAgain) {
    ASSERT_NO_FATAL_FAILURE(StartOnSecondPage());
    // F5 is wrapped by hand because a braced list needs one element type, and Ctrl | R is already
    // a QKeyCombination.
    for (QKeyCombination key : {QKeyCombination(Qt::Key_F5), Qt::CTRL | Qt::Key_R}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        FocusPage();
        // Counted before the key, since the title is Page B before and after; one more request is
        // the proof of the reload.
        const int requests = server_.RequestCount("/b.html");
        ASSERT_NO_FATAL_FAILURE(Press(key));
        EXPECT_TRUE(WaitFor([&] { return server_.RequestCount("/b.html") == requests + 1; }));
        EXPECT_TRUE(WaitForLoaded(Active(), "Page B"));
    }
}

TEST_F(DesktopKeys, AltArrowsGoBackAndForward) {
    ASSERT_NO_FATAL_FAILURE(StartOnSecondPage());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::ALT | Qt::Key_Left));
    EXPECT_TRUE(WaitForLoaded(Active(), "Page A"));
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().forward->isEnabled(); }));
    FocusPage();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::ALT | Qt::Key_Right));
    EXPECT_TRUE(WaitForLoaded(Active(), "Page B"));
    EXPECT_EQ(TabCount(), 1);
}

TEST_F(DesktopKeys, AddressKeysSelectTheAddressBox) {
    ASSERT_NO_FATAL_FAILURE(StartOnSecondPage());
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_L, QKeyCombination(Qt::Key_F6)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // The first key leaves the keyboard in the address box; F6 has to be pressed from the page
        // as well.
        FocusPage();
        ASSERT_NO_FATAL_FAILURE(Press(key));
        EXPECT_TRUE(WaitFor([&] { return Frame().AddressBox()->hasFocus(); }));
        EXPECT_EQ(Frame().AddressBox()->selectedText(), server_.Url("/b.html"));
    }
}

TEST_F(DesktopKeys, CtrlWClosesTheActiveWindowAsTheCloseCommandDoes) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    Frame().OpenAddress(server_.Url("/b.html"));
    // Tab 1 is the window OpenAddress added; it is the active one and so the one Ctrl+W closes,
    // leaving Page A at index 0.
    ASSERT_TRUE(WaitForTabCaption(1, "Page B"));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page B"));
    FocusPage();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::CTRL | Qt::Key_W));
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 1; }));
    EXPECT_EQ(Frame().Tabs().TabCaption(0), "Page A");
    EXPECT_EQ(Active(), Frame().Tabs().TabWindow(0));
    EXPECT_EQ(Frame().Actions().closeWindow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
}

TEST_F(DesktopKeys, EscapeStopsALoadingPageWhoseProgressShowsBesideTheStatusText) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/loading.html")));
    BrowserWindow* window = Active();
    // Once the image has been asked for, its held answer keeps the load from finishing, so Busy
    // holds for the checks below.
    ASSERT_TRUE(server_.WaitForRequest("/slow.png"));
    ASSERT_TRUE(window->Browser()->Busy());
    QProgressBar* progress = window->LoadProgress();
    EXPECT_TRUE(WaitFor([&] { return progress->isVisible(); }));
    EXPECT_LT(progress->value(), 100);
    EXPECT_TRUE(Frame().Actions().stop->isEnabled());
    window->ShowStatusText("status");
    const QLabel* status = window->StatusBar()->findChild<QLabel*>("StatusPanel");
    ASSERT_NE(status, nullptr);
    EXPECT_LT(status->geometry().left(), progress->geometry().left());

    FocusPage();
    ASSERT_NO_FATAL_FAILURE(Press(QKeyCombination(Qt::Key_Escape)));
    EXPECT_TRUE(WaitFor([&] { return !window->Browser()->Busy(); }));
    EXPECT_TRUE(WaitFor([&] { return !progress->isVisible(); }));
    EXPECT_EQ(window->StatusText(), "status");
}

// Esc stops the active window's load whatever in the frame has the keyboard: the address box
// the load was typed into (which keeps the keyboard, so typing goes on there), a window opened
// without the user's clicking into it, the favorites and the tab row. Loads held on the document
// itself and on a part of it.
TEST_F(DesktopKeys, EscapeStopsTheActiveLoadWhereverTheKeyboardIs) {
    HttpServer::Response held(Page("Held"));
    held.delayMs = 60000;
    server_.Serve("/held.html", held);
    HttpServer::Response script("", "text/javascript");
    script.delayMs = 60000;
    server_.Serve("/slow.js", script);
    // An async script does not hold up parsing, so the page can show its text while the load event
    // still waits for /slow.js.
    server_.ServeHtml("/waiting.html",
                      Page("Waiting", "<script async src=\"/slow.js\"></script>text"));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    QLineEdit* box = Frame().AddressBox();

    // Types the address as a user does: Ctrl+L from the page, then the text and Return. Ctrl+L
    // selects the old address, so the typed one replaces it, and the keyboard is left in the box.
    const auto typeIntoAddressBox = [&](const QString& address) {
        FocusPage();
        ASSERT_NO_FATAL_FAILURE(Press(Qt::CTRL | Qt::Key_L));
        ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
        QTest::keyClicks(box, address);
        QTest::keyClick(box, Qt::Key_Return);
    };
    // Returns a starter that opens the address and then moves the keyboard to the widget. widget
    // is captured by value because it is a parameter of focusOn, gone by the time the starter
    // runs; the other captures refer to the test itself.
    const auto focusOn = [&](QWidget* widget) {
        return [&, widget](const QString& address) {
            Frame().OpenAddress(address);
            widget->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(WaitFor([&] { return widget->hasFocus(); }));
        };
    };
    // Shows the favorites, since a hidden tree cannot take the focus.
    Frame().Actions().favorites->trigger();
    const struct {
        const char* where;
        std::function<void(const QString&)> start;
        QWidget* keyboard;  // where the keyboard is once the load started; null: in the new page
    } places[] = {
        {"address box", typeIntoAddressBox, box},
        {"new window",
         [&](const QString& address) {
             FocusPage();
             Frame().OpenAddress(address);
         },
         nullptr},
        {"favorites", focusOn(Frame().Favorites()->Tree()), Frame().Favorites()->Tree()},
        {"tab row", focusOn(Frame().Tabs().TabRow()), Frame().Tabs().TabRow()},
    };
    const struct {
        const char* page;
        const char* held;  // the request the server holds open
    } loads[] = {{"/held.html", "/held.html"}, {"/waiting.html", "/slow.js"}};
    for (const auto& place : places) {
        // Four places times two loads give eight rounds in one frame, so the server's counts are
        // compared with values taken at the start of each round.
        for (const auto& load : loads) {
            SCOPED_TRACE(std::string(place.where) + " " + load.page);
            const QString heldPath = load.held;
            const QString page = load.page;
            const int dropped = server_.DroppedCount(heldPath);
            const int requests = server_.RequestCount(heldPath);
            ASSERT_NO_FATAL_FAILURE(place.start(server_.Url(page)));
            // Fetched after the start, because OpenAddress opens a new window and the load runs
            // there.
            BrowserWindow* window = Active();
            ASSERT_TRUE(WaitFor([&] { return server_.RequestCount(heldPath) == requests + 1; }));
            ASSERT_TRUE(window->Browser()->Busy());
            EXPECT_TRUE(place.keyboard ? place.keyboard->hasFocus() : window->Browser()->hasFocus())
                << QApplication::focusWidget();
            // More keys go to the focused widget after the load began; they must land at the end
            // of the address, which shows that the load did not take the keyboard away.
            if (place.keyboard == box) {
                QTest::keyClicks(QApplication::focusWidget(), "#typed");
                EXPECT_TRUE(box->text().endsWith("#typed")) << box->text().toStdString();
            }
            ASSERT_NO_FATAL_FAILURE(Press(QKeyCombination(Qt::Key_Escape)));
            EXPECT_TRUE(WaitFor([&] { return !window->Browser()->Busy(); }));
            // An idle window is not enough: the server must also see the held request dropped.
            EXPECT_TRUE(WaitFor([&] { return server_.DroppedCount(heldPath) == dropped + 1; }));
            EXPECT_FALSE(window->LoadProgress()->isVisible());
        }
    }
}

TEST_F(DesktopKeys, CtrlFFindsInThePageAndEscapeClosesTheBar) {
    ASSERT_NO_FATAL_FAILURE(StartOnSecondPage());
    FindBar* bar = Active()->Finder();
    EXPECT_FALSE(bar->isVisible());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::CTRL | Qt::Key_F));
    ASSERT_TRUE(WaitFor([&] { return bar->isVisible() && bar->SearchBox()->hasFocus(); }));

    QTest::keyClicks(bar->SearchBox(), "apple");
    EXPECT_TRUE(WaitFor([&] { return bar->MatchText() == "1 / 3 件"; }))
        << bar->MatchText().toStdString();
    // Enter steps forward and wraps from 3 to 1; Shift+Enter steps back and wraps from 1 to 3. The
    // rows depend on their order, each starting where the last one ended.
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } steps[] = {
        {Qt::NoModifier, "2 / 3 件"},
        {Qt::NoModifier, "3 / 3 件"},
        {Qt::NoModifier, "1 / 3 件"},
        {Qt::ShiftModifier, "3 / 3 件"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(bar->SearchBox(), Qt::Key_Return, step.modifiers);
        EXPECT_TRUE(WaitFor([&] { return bar->MatchText() == QString::fromUtf8(step.expected); }))
            << step.expected << " " << bar->MatchText().toStdString();
    }
    QTest::keyClicks(bar->SearchBox(), "zzz");
    EXPECT_TRUE(WaitFor([&] { return bar->MatchText() == "見つかりません"; }))
        << bar->MatchText().toStdString();

    // Esc in the bar closes it and leaves the page as it was.
    const int requests = server_.RequestCount("/b.html");
    QTest::keyClick(bar->SearchBox(), Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !bar->isVisible(); }));
    EXPECT_EQ(Active()->Browser()->Title(), "Page B");
    EXPECT_EQ(server_.RequestCount("/b.html"), requests);
    EXPECT_EQ(Frame().Actions().find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
}

// Following a link with the bar open: the count is the new document's, and Enter goes on to its
// next match. Which match the engine makes active first depends on where the link was.
TEST_F(DesktopKeys, TheFindBarCountsTheMatchesOfEachNewDocument) {
    server_.ServeHtml("/one.html", Page("One", "<a id=next href=\"/three.html\">link</a>"));
    server_.ServeHtml("/three.html",
                      Page("Three", "link, link <a id=next href=\"/none.html\">link</a>"));
    server_.ServeHtml("/none.html", Page("None", "nothing here"));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/one.html")));
    BrowserWindow* window = Active();
    ASSERT_TRUE(WaitForLoaded(window, "One"));
    FocusPage();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::CTRL | Qt::Key_F));
    FindBar* bar = window->Finder();
    ASSERT_TRUE(WaitFor([&] { return bar->SearchBox()->hasFocus(); }));
    QTest::keyClicks(bar->SearchBox(), "link");
    ASSERT_TRUE(WaitFor([&] { return bar->MatchText() == "1 / 1 件"; }))
        << bar->MatchText().toStdString();

    // Matches 1 / 3, 2 / 3 and 3 / 3, but not the old 1 / 1 that may still show just after the
    // load.
    const QRegularExpression threeMatches("^[123] / 3 件$");
    RunScript(window, "document.getElementById('next').click()");
    ASSERT_TRUE(WaitForLoaded(window, "Three"));
    EXPECT_TRUE(WaitFor([&] { return threeMatches.match(bar->MatchText()).hasMatch(); }))
        << bar->MatchText().toStdString();
    // Enter must change the position and keep the total: going from 1 / 3 to 2 / 3 passes, staying
    // at 1 / 3 does not.
    const QString first = bar->MatchText();
    QTest::keyClick(bar->SearchBox(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] {
        return bar->MatchText() != first && threeMatches.match(bar->MatchText()).hasMatch();
    })) << bar->MatchText().toStdString();

    RunScript(window, "document.getElementById('next').click()");
    ASSERT_TRUE(WaitForLoaded(window, "None"));
    EXPECT_TRUE(WaitFor([&] { return bar->MatchText() == "見つかりません"; }))
        << bar->MatchText().toStdString();
}

TEST_F(DesktopKeys, ALongTitleIsCutShortInTheTabsTheWindowMenuAndTheCaption) {
    const QByteArray longTitle(5000, 'a');
    server_.ServeHtml("/long.html", Page(longTitle));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Page A"));
    Frame().OpenAddress(server_.Url("/long.html"));
    // The engine keeps the first 4,096 characters of a title.
    BrowserWindow* window = Active();
    ASSERT_TRUE(WaitFor(
        [&] { return window->Browser()->Title().size() > 4000 && !window->Browser()->Busy(); }));
    // U+2026 is the ellipsis that marks the cut caption.
    ASSERT_TRUE(WaitFor([&] { return Frame().Tabs().TabCaption(1).endsWith(QChar(0x2026)); }));

    QTabBar* tabs = Frame().Tabs().TabRow();
    EXPECT_EQ(tabs->tabToolTip(1), window->Browser()->Title());
    EXPECT_LT(tabs->tabRect(1).width(), 300);
    EXPECT_EQ(tabs->tabText(0), "Page A");
    // A short caption must not be squeezed by the long one beside it: the tab stays at least as
    // wide as its text.
    EXPECT_GE(tabs->tabRect(0).width(), tabs->fontMetrics().horizontalAdvance("Page A"));

    // Emitted by hand so that the menu's entries are brought up to date without popping it up;
    // ensurePolished then applies the style before the size is asked for.
    emit Frame().Actions().windowMenu->aboutToShow();
    Frame().Actions().windowMenu->ensurePolished();
    EXPECT_LT(Frame().Actions().windowMenu->sizeHint().width(), 700);
    EXPECT_LT(Frame().windowTitle().size(), 300);
    EXPECT_TRUE(QString(longTitle).startsWith(window->Browser()->Title()));
}

}  // namespace
}  // namespace orbisk::test
