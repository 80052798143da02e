#pragma once

#include <string>

namespace orbisk::cli {

// The status code with its reason phrase, as "404 Not Found"; the code alone for codes without
// a registered phrase.
std::string HttpStatusText(int status);

}  // namespace orbisk::cli
