#pragma once

#include <string>
#include <vector>

#include "options/core/CommandLine.h"

namespace orbisk::options {

// The manual page's options (roff, for man(7)) of each command, in the order given: the command's
// usage and description, then its groups of options with their help, as --help tells them.
std::string ManualOptions(const std::vector<const CommandLine*>& commands);

// text with what roff reads as its own escaped: backslashes, the dashes of options, a line that
// starts with a dot or a quote.
std::string RoffText(const std::string& text);

}  // namespace orbisk::options
