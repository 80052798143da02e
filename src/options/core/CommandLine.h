#pragma once

#include <functional>
#include <string>
#include <vector>

#include "options/core/NumberRange.h"
#include "options/core/OptionDeclaration.h"

namespace orbisk::options {

// The options of one command (`orbisk --capture`), each declared once with what it takes and its
// help, and the words that are no option (its operands). Parses as GNU tools do: `--opt value` and
// `--opt=value`, `-o value` and `-ovalue`, flags grouped (`-vo FILE`), `--` before operands that
// start with a dash, -h and --help anywhere before `--`. A value option given twice is a mistake
// unless it is declared repeatable. The values are handed on in the order they were given.
class CommandLine {
public:
    using Apply = std::function<void(const std::string& value)>;

    // A group of options with its title, in the help and the manual, and the text before them.
    struct Group {
        std::string title;
        std::string text;
    };

    struct Declared {
        OptionDeclaration declaration;
        Apply apply;
        size_t group;
    };

    // command is what the messages start with and the help is asked of: "orbisk --capture".
    // synopsis holds the usage lines after "Usage: ", description what the command does.
    CommandLine(std::string command, std::vector<std::string> synopsis, std::string description);

    // The options declared from here on belong to a new group.
    void StartGroup(std::string title, std::string text = {});
    // apply is given each value of the option; it raises UsageError for a value it refuses.
    void Value(OptionDeclaration declaration, Apply apply);
    // As Value, for a number in range; "{range}" in the help stands for the range's bounds.
    void Number(OptionDeclaration declaration, const NumberRange& range,
                std::function<void(double)> apply);
    void Flag(OptionDeclaration declaration, std::function<void()> apply);
    // The words that are no option, as the help names them ("ADDRESS"), each given to apply.
    void Operands(std::string name, ValueKind kind, Apply apply);
    // What the help tells after the options.
    void SetEpilogue(std::string text);

    // Parses args (the words after the command's own). Returns false when the help was asked for,
    // without handing anything on; raises UsageError for an unknown option, a value missing or
    // given to a flag, and a value option given twice, before any value is handed on.
    bool Parse(const std::vector<std::string>& args) const;

    // The text --help prints.
    std::string Help() const;
    // The line that follows a usage error's: where to read more.
    std::string TryHelpLine() const;

    const std::string& Command() const { return command_; }
    const std::vector<std::string>& Synopsis() const { return synopsis_; }
    const std::string& Description() const { return description_; }
    const std::vector<Group>& Groups() const { return groups_; }
    // Every option, -h and --help last.
    std::vector<Declared> Options() const;
    const std::string& OperandName() const { return operandName_; }
    ValueKind OperandKind() const { return operandKind_; }
    const std::string& Epilogue() const { return epilogue_; }

private:
    const Declared* FindLong(const std::string& name) const;
    std::vector<std::string> SplitEmptyValues(const std::vector<std::string>& args) const;

    std::string command_;
    std::vector<std::string> synopsis_;
    std::string description_;
    std::vector<Group> groups_;
    std::vector<Declared> options_;
    std::string operandName_;
    ValueKind operandKind_ = ValueKind::Text;
    Apply operands_;
    std::string epilogue_;
};

// The names an option is given by, as the help shows them: "-o, --output".
std::string OptionNames(const OptionDeclaration& declaration);

}  // namespace orbisk::options
