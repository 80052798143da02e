#pragma once

#include <string>
#include <vector>

#include "imaging/convert/ConvertOptions.h"
#include "options/core/CommandLine.h"

namespace orbisk::imaging {

// The options of `orbisk --convert`, declared once: what is parsed, what --help tells, and what
// the manual page and the shells' completions list.
class ConvertCommandLine {
public:
    ConvertCommandLine();
    ConvertCommandLine(const ConvertCommandLine&) = delete;
    ConvertCommandLine& operator=(const ConvertCommandLine&) = delete;

    // Reads the words after --convert, once. Raises options::UsageError, one line, for a mistake:
    // an unknown option, a value missing, out of range or given twice, not one input and one
    // output file, an output extension other than .png, .jpg, .jpeg or .bmp, --quality for
    // another format than JPEG.
    ConvertOptions Parse(const std::vector<std::string>& args);

    const options::CommandLine& Options() const { return options_; }

private:
    ConvertOptions parsed_;
    std::vector<std::string> files_;
    options::CommandLine options_;
};

}  // namespace orbisk::imaging
