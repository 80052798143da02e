#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::capture {

// A capture that cannot go on. what() is the message the window shows, in Japanese; the command
// line, which speaks English, shows English().
class CaptureError : public std::runtime_error {
public:
    enum class Kind {
        Page,           // the page cannot be captured as it is (its size, no body, no drawing)
        PageClosed,     // the page was closed during the capture
        RendererEnded,  // the process that ran the page ended
        NoAnswer,       // the page stopped answering
        OutOfTime,      // the time the caller gave the capture ran out
        Moved,          // the page went on to another address while it was captured
        Stopped,        // the user stopped the capture
    };

    CaptureError(const std::string& japanese, std::string english, Kind kind = Kind::Page)
        : std::runtime_error(japanese), english_(std::move(english)), kind_(kind) {}

    const std::string& English() const { return english_; }
    Kind kind() const { return kind_; }
    // Whether the page is known to answer no more: nothing more is asked of it.
    bool PageLost() const {
        return kind_ == Kind::PageClosed || kind_ == Kind::RendererEnded ||
               kind_ == Kind::NoAnswer || kind_ == Kind::OutOfTime;
    }

private:
    std::string english_;
    Kind kind_;
};

// A page is drawn again when it grew or shrank while it was drawn, this many times in all: one
// that still changes is refused rather than cut off.
inline constexpr int kDrawingAttempts = 3;

// The refusal of a page that kept changing its size over kDrawingAttempts drawings.
inline CaptureError KeptChangingSizeError() {
    return CaptureError(
        "ページの高さがキャプチャ中に変わり続けたため、キャプチャできませんでした。",
        "The page kept changing its size while it was drawn, so it could not be "
        "captured whole.");
}

// What the command line, which speaks English, says of a capture that failed: a CaptureError's
// English message, or the reason a file error names (in English already).
inline std::string EnglishMessage(const std::exception& error) {
    if (const auto* capture = dynamic_cast<const CaptureError*>(&error)) {
        return capture->English();
    }
    return error.what();
}

}  // namespace orbisk::capture
