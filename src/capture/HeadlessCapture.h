#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "capture/core/CaptureArguments.h"

namespace orbisk::capture {

// `orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS] [--verbose]`.

// The words after --capture; a usage mistake is explained on err, with the usage, and gives
// nullopt (the exit status is then 2).
std::optional<CaptureArguments> ReadCaptureArguments(const std::vector<std::string>& args,
                                                     std::ostream& err);

// Keeps Qt's and the browser engine's own reports (its start-up details, the page's script
// errors) off standard error, which then carries only the capture's messages. Qt reads its
// logging rules from the environment when its libraries load, before main runs, so the rules
// are set here instead.
void SilenceEngineReports();

// Loads the page in a browser control of its own (the application object must exist; without a
// display it runs on the offscreen platform), captures the whole page and writes the output file
// in the format its extension names. A page the server sent with an HTTP error status is captured
// and the status told on err. Returns the exit status: 0 once the file is complete, 1 when the
// page cannot be loaded (or does not finish loading in time), captured or written; failures are
// explained on err.
int RunCaptureCommand(const CaptureArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace orbisk::capture
