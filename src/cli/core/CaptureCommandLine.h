#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/core/CaptureArguments.h"
#include "options/core/CommandLine.h"

namespace orbisk::cli {

// The options of `orbisk --capture`, declared once: what ParseCaptureArguments reads, what
// --help tells, and what the manual page and the shells' completions list.
class CaptureCommandLine {
public:
    // note is told when a --javascript @FILE is a named pipe that keeps the command waiting.
    explicit CaptureCommandLine(const InputWaitNote& note = {});
    CaptureCommandLine(const CaptureCommandLine&) = delete;
    CaptureCommandLine& operator=(const CaptureCommandLine&) = delete;

    // Reads args, once (see ParseCaptureArguments).
    CaptureArguments Parse(const std::vector<std::string>& args);

    const options::CommandLine& Options() const { return options_; }

private:
    void DeclareSinglePage();
    void DeclareEngine();
    void DeclarePageActions();
    void DeclareBatch();
    void DeclareFormat();
    void CheckSingle();
    void CheckEncoding();
    void CheckBatch() const;
    void CheckLogin() const;

    InputWaitNote note_;
    CaptureArguments arguments_;
    bool haveOutput_ = false;
    bool havePadding_ = false;
    bool haveFormat_ = false;
    std::optional<int> quality_;
    std::string batchOption_;  // the first option given that only a batch takes
    options::CommandLine options_;
};

}  // namespace orbisk::cli
