#pragma once

#include <stdexcept>

namespace orbisk::browser {

// Why a script of the program's own did not give its answer. what() describes it for a log; the
// window and the command line word it from the kind.
class PageScriptError : public std::runtime_error {
public:
    enum class Kind {
        PageClosed,     // the page was closed while the script ran
        RendererEnded,  // the process that runs the page ended (a crash, no memory left, killed)
        NoAnswer,       // the page's scripts did not run in time: the page is busy or hung
        NotSettled,     // the page answered, but what the script waits for did not happen in time
        OutOfTime,      // the deadline the caller gave ran out first
        Moved,          // the page began to load another document, which knows nothing of it
        Stopped,        // the user stopped the wait
    };

    PageScriptError(Kind kind, const char* what) : std::runtime_error(what), kind_(kind) {}

    Kind kind() const { return kind_; }
    // Whether the page can still run a script (the document it moved to included): after any
    // other kind nothing it is asked is answered in time, so nothing is worth asking of it.
    bool PageAnswers() const {
        return kind_ == Kind::NotSettled || kind_ == Kind::Moved || kind_ == Kind::Stopped;
    }

private:
    Kind kind_;
};

}  // namespace orbisk::browser
