#pragma once

#include <string>
#include <vector>

#include "options/core/CommandLine.h"

// How a run of orbisk starts, chosen from its words before anything is made: the window (on an
// address or the home page), one of the commands without a window, the version or the help, or
// a usage mistake, which opens nothing.
struct StartChoice {
    enum class Mode { Window, Capture, Convert, Version, Help, Mistake };
    Mode mode = Mode::Window;
    std::string address{};  // the window's first page; the home page when empty
    std::string mistake{};  // the line that tells the mistake
};

// The options of `orbisk` itself, declared once: what decides the start, what --help tells, and
// what the manual page and the shells' completions list. --capture and --convert start their
// commands only as the first word; the words after them are the command's.
class ProgramCommandLine {
public:
    ProgramCommandLine();
    ProgramCommandLine(const ProgramCommandLine&) = delete;
    ProgramCommandLine& operator=(const ProgramCommandLine&) = delete;

    // args are the words after the program's name.
    StartChoice Choose(const std::vector<std::string>& args);

    const orbisk::options::CommandLine& Options() const { return options_; }

private:
    StartChoice choice_;
    orbisk::options::CommandLine options_;
};
