#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/core/CaptureArguments.h"

namespace orbisk::cli {

// `orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS] [--verbose]
// [--user NAME [--password-file FILE | --password PASSWORD]] [--ignore-certificate-errors]`, and
// the batch with --output-dir (BatchCapture).

// The words after --capture, with the password of --user read from its file or from
// ORBISK_PASSWORD (which is then taken out of the environment); a usage mistake is explained on
// err in one line, with where to read the help on the next, and gives nullopt (the exit status is
// then 2). Arguments whose help is set ask for the help and hold nothing else.
std::optional<CaptureArguments> ReadCaptureArguments(const std::vector<std::string>& args,
                                                     std::ostream& err);

// Keeps Qt's and the browser engine's own reports (its start-up details, the page's script
// errors, its network errors, what its processes write straight to standard error) off standard
// error, which then carries only the capture's messages. Qt reads its logging rules from the
// environment when its libraries load, before main runs, so the rules are set here instead; the
// engine's flags must be set before it starts.
void SilenceEngineReports();

// Loads the page in a browser control of its own (the application object must exist; without a
// display it runs on the offscreen platform), captures the whole page and writes the output file
// (or, for "-", out and nothing else there) in the format and encoding the arguments name. Nobody
// answers a dialog: the page's are answered and told on err, a login uses --user or fails, a
// certificate error refuses the page unless
// --ignore-certificate-errors. A page the server sent with an HTTP error status is captured and
// the status told on err. An output that cannot be written, and a page too large for the
// format, end the run before the page is loaded or drawn. Returns the exit status: 0 once the
// file is complete, 1 when the page cannot be loaded (or does not finish loading in time),
// captured or written; failures are explained on err. Should the run still go on a minute past
// the time limit, a watchdog ends the process with status 1. A batch's arguments run the batch
// instead (RunBatchCapture).
int RunCaptureCommand(const CaptureArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace orbisk::cli
