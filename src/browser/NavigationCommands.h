#pragma once

#include <QString>

// The frame's commands that open the first page of a run: the settings dialog's creation calls
// them, and the frame implements them.
class NavigationCommands {
public:
    virtual ~NavigationCommands() = default;
    // Puts the address into the address box and runs the Move command.
    virtual void MoveTo(const QString& address) = 0;
    // Runs the Home command.
    virtual void Home() = 0;
};
