// orbisk-reference: what the manual page and the shells learn of Orbisk's options, written from
// the same declarations that parse them, so that neither can tell of an option that is not there.
//   orbisk-reference manual   the manual page's options (roff), as data/orbisk.1 holds them
//   orbisk-reference bash     the bash completion
//   orbisk-reference zsh      the zsh completion
#include <iostream>
#include <string_view>

#include "app/core/ProgramCommandLine.h"
#include "cli/core/CaptureCommandLine.h"
#include "imaging/convert/ConvertCommandLine.h"
#include "options/core/ManualOptions.h"
#include "options/core/ShellCompletions.h"

int main(int argc, char* argv[]) {
    const std::string_view what = argc == 2 ? argv[1] : "";
    const ProgramCommandLine program;
    const orbisk::cli::CaptureCommandLine capture;
    const orbisk::imaging::ConvertCommandLine convert;
    const std::vector<const orbisk::options::CommandLine*> commands = {
        &program.Options(), &capture.Options(), &convert.Options()};
    if (what == "manual") {
        std::cout << orbisk::options::ManualOptions(commands);
    } else if (what == "bash") {
        std::cout << orbisk::options::BashCompletion("orbisk", commands);
    } else if (what == "zsh") {
        std::cout << orbisk::options::ZshCompletion("orbisk", commands);
    } else {
        std::cerr << "Usage: orbisk-reference manual|bash|zsh\n";
        return 2;
    }
    return 0;
}
