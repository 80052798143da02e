#pragma once

#include <QActionGroup>
#include <QPointer>

// One run of a command whose actions must not be used until it ends: holds the group disabled
// while it lives, whichever way the command ends. Each action keeps its own enabled state beneath
// the group's; the group may go first, with the window that owns it.
class CommandRun {
public:
    explicit CommandRun(QActionGroup* group) : group_(group) { group_->setEnabled(false); }
    ~CommandRun() {
        if (group_)
            group_->setEnabled(true);
    }
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

private:
    QPointer<QActionGroup> group_;
};
