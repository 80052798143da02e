#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace orbisk::cli {

// The command's own lines on standard error, each starting with the command's name, so that in a
// script's log they stand apart from whatever else wrote there.
inline constexpr std::string_view kCommandPrefix = "orbisk --capture: ";

// A capture is bounded by timers of the event loop; should the engine stop turning that loop,
// a watchdog ends the run this long after the capture's own time ran out.
inline constexpr int kLastResortSeconds = 60;

// Where what a page asked, and how it was answered, is told: at once on standard error for a
// single page, among the page's warnings in a batch's report line. One line each, without the
// command's prefix.
using PageNotes = std::function<void(const std::string& note)>;

class CommandReport {
public:
    explicit CommandReport(std::ostream& err) : err_(err) {}

    // One line of the command: the prefix, the text and the line's end.
    void Line(std::string_view text);
    // The line as Line writes it, for what writes it later or elsewhere (the watchdog).
    static std::string LineText(std::string_view text);
    // The progress line of a terminal, which the next one overwrites.
    void Progress(std::string_view text);
    // Clears the progress line before a line of its own.
    void ClearProgress();
    // Notes that go to Line, one each.
    PageNotes Notes();

private:
    std::ostream& err_;
};

// Runs work and gives the English reason it threw, or an empty string when it ran through: the
// one place where the command line turns a failure into its words.
std::string EnglishFailureOf(const std::function<void()>& work);

}  // namespace orbisk::cli
