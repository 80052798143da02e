#include "app/InputWhileRunning.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QWidget>

InputWhileRunning::InputWhileRunning(QWidget* frame, QAction* stop) : frame_(frame), stop_(stop) {
    qApp->installEventFilter(this);
}

InputWhileRunning::~InputWhileRunning() {
    qApp->removeEventFilter(this);
}

bool InputWhileRunning::IsStopInput(QObject* watched, QEvent* event) const {
    if (!stop_)
        return false;
    if (auto* key = dynamic_cast<QKeyEvent*>(event)) {
        const QKeySequence pressed(key->keyCombination());
        for (const QKeySequence& shortcut : stop_->shortcuts()) {
            if (shortcut == pressed)
                return true;
        }
        return false;
    }
    const auto* button = qobject_cast<const QToolButton*>(watched);
    return button && button->defaultAction() == stop_;
}

bool InputWhileRunning::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default:
            return false;
    }
    // The window hands its input on to the widget it is for, which is where it is judged.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != frame_ || IsStopInput(watched, event))
        return false;
    // A key the frame takes counts as used, so that no command's shortcut runs with it.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}
