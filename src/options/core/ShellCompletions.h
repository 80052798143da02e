#pragma once

#include <string>
#include <vector>

#include "options/core/CommandLine.h"

namespace orbisk::options {

// The completions of a program whose first command is its own and whose others start with their
// word ("orbisk --capture"): each command's options, their values' choices, files and folders
// where a value names one. For bash (a file for bash-completion) and zsh (a #compdef function).
std::string BashCompletion(const std::string& program,
                           const std::vector<const CommandLine*>& commands);
std::string ZshCompletion(const std::string& program,
                          const std::vector<const CommandLine*>& commands);

}  // namespace orbisk::options
