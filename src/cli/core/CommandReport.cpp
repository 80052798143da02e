/*
 * Writes the command's messages to one shared stream: Line ends and flushes a full line, Progress
 * rewrites the terminal's current line in place, and Notes hands out a callback that leads back to
 * Line.
 */
#include "cli/core/CommandReport.h"

#include "capture/core/CaptureError.h"

namespace orbisk::cli {

namespace {

// Back to the line's start, and the line cleared to its end.
constexpr std::string_view kOverwriteLine = "\r\033[K";

}  // namespace

void CommandReport::Line(std::string_view text) {
    err_ << LineText(text) << std::flush;
}

std::string CommandReport::LineText(std::string_view text) {
    std::string line(kCommandPrefix);
    line += text;
    line += '\n';
    return line;
}

void CommandReport::Progress(std::string_view text) {
    err_ << kOverwriteLine << kCommandPrefix << text << std::flush;
}

void CommandReport::ClearProgress() {
    err_ << kOverwriteLine;
}

PageNotes CommandReport::Notes() {
    // The callback keeps a pointer to this report, so the report must outlive it.
    return [this](const std::string& note) { Line(note); };
}

std::string EnglishFailureOf(const std::function<void()>& work) {
    try {
        work();
        return {};
    } catch (const std::exception& e) {
        return capture::EnglishMessage(e);
    }
}

}  // namespace orbisk::cli
