#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <source_location>

namespace orbisk::test {

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Starts watching for a modal dialog of the given class; see WhenDialogOpens.
void WatchForDialog(const QMetaObject& type, std::function<void(QWidget*)> handler, int timeoutMs,
                    std::source_location where);

// Hands every modal dialog that opens to the handler, which answers and closes it, for as long as
// the answerer lives: for tests that answer all of a command's dialogs, or note those that should
// not have opened. A dialog a WhenDialogOpens of the test waits for goes to that one instead. One
// watch over the application's modal dialogs serves both, so that no test polls on its own.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(QWidget*)> handler);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

private:
    int id_;
};

// Ends the watches of the test that has just run: a dialog the test waited for and never saw is
// a failure of that test, and no handler of it may run later, on objects that are gone.
void EndDialogWatches();

// Handles the next modal dialog of the given type as soon as it opens: the handler reads and
// fills it, then closes it. Until then it polls, so the code under test may open the dialog from
// inside a nested event loop. A dialog that does not open in time fails the test.
template <typename Dialog>
void WhenDialogOpens(std::function<void(Dialog*)> handler, int timeoutMs = 5000,
                     std::source_location where = std::source_location::current()) {
    WatchForDialog(
        Dialog::staticMetaObject,
        [handler = std::move(handler)](QWidget* dialog) { handler(qobject_cast<Dialog*>(dialog)); },
        timeoutMs, where);
}

}  // namespace orbisk::test
