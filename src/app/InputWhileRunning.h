#pragma once

#include <QObject>

class QAction;
class QWidget;

// While a command runs, the frame takes the user's input for its stop command alone: its keys and
// its button. A click or a key meant for anything else in the frame (the command's own button a
// second time, the page being drawn, the tabs) is dropped rather than held for later, when it
// would start what the user no longer meant. Dialogs, which are windows of their own, and the
// window system's closing of the frame, are not held back.
class InputWhileRunning : public QObject {
    Q_OBJECT
public:
    // Listens to the whole application for as long as it lives.
    InputWhileRunning(QWidget* frame, QAction* stop);
    ~InputWhileRunning() override;
    InputWhileRunning(const InputWhileRunning&) = delete;
    InputWhileRunning& operator=(const InputWhileRunning&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsStopInput(QObject* watched, QEvent* event) const;

    QWidget* frame_;
    QAction* stop_;
};
