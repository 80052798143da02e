#pragma once

#include <string>
#include <vector>

namespace orbisk::options {

// What a value names, for the shells to complete it.
enum class ValueKind { Text, File, Folder, Address };

// One option as the user meets it in the help, the manual page and the shell's completion.
struct OptionDeclaration {
    std::string longName{};   // without its dashes: "output"
    std::string shortName{};  // one letter, or empty for none
    std::string valueName{};  // "FILE"; empty for a flag, which takes no value
    std::string help{};       // sentences, wrapped where shown
    bool repeatable = false;
    ValueKind kind = ValueKind::Text;
    std::vector<std::string> choices{};  // the words the value may be, when it is one of a few

    bool IsFlag() const { return valueName.empty(); }
};

}  // namespace orbisk::options
