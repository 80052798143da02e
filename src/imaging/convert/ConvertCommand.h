#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orbisk::imaging {

// `orbisk --convert INPUT.bmp OUTPUT [--quality N] [--resize WIDTHxHEIGHT] [--sharpen]`: args are
// the words after --convert. Writes PNG (256 colours), JPEG or BMP by OUTPUT's extension. Returns
// the process exit status: 0 on success, 1 when the conversion fails, 2 for a usage error; every
// failure is explained on err and leaves no output file.
int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The text `orbisk --convert --help` prints.
std::string ConvertUsage();

}  // namespace orbisk::imaging
