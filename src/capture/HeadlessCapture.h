#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orbisk::capture {

// `orbisk --capture ADDRESS --output FILE [--width PIXELS]`: args are the words after --capture.
// Loads the page in a browser control of its own (the application object must exist; without a
// display it runs on the offscreen platform), captures the whole page and writes FILE in the
// format its extension names. Returns the exit status: 0 once FILE is complete, 1 when the page
// cannot be loaded, captured or written, 2 for a usage error; failures are explained on err.
int RunCaptureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orbisk::capture
