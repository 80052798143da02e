#include "options/core/ShellCompletions.h"

namespace orbisk::options {

namespace {

constexpr char kGenerated[] = "generated from the declarations of its options; do not edit";

// The word that starts the command after the program's name; empty for the program's own.
std::string CommandWord(const std::string& program, const CommandLine& command) {
    return command.Command().size() > program.size() ? command.Command().substr(program.size() + 1)
                                                     : std::string();
}

std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

std::vector<std::string> OptionWords(const OptionDeclaration& d) {
    std::vector<std::string> words;
    if (!d.shortName.empty()) {
        words.push_back("-" + d.shortName);
    }
    words.push_back("--" + d.longName);
    return words;
}

std::string BashValueReply(const OptionDeclaration& d) {
    if (!d.choices.empty()) {
        return "COMPREPLY=($(compgen -W '" + Joined(d.choices) + "' -- \"$cur\"))";
    }
    switch (d.kind) {
        case ValueKind::File:
            return "COMPREPLY=($(compgen -f -- \"$cur\"))";
        case ValueKind::Folder:
            return "COMPREPLY=($(compgen -d -- \"$cur\"))";
        default:
            return "COMPREPLY=()";
    }
}

std::string BashCommand(const CommandLine& command) {
    std::string text;
    std::string words;
    for (const CommandLine::Declared& option : command.Options()) {
        const OptionDeclaration& d = option.declaration;
        words += (words.empty() ? "" : " ") + Joined(OptionWords(d));
        if (!d.IsFlag()) {
            std::string patterns;
            for (const std::string& word : OptionWords(d)) {
                patterns += (patterns.empty() ? "" : "|") + word;
            }
            text += "                " + patterns + ") " + BashValueReply(d) + "; return ;;\n";
        }
    }
    const std::string operands = command.OperandKind() == ValueKind::Text
                                     ? "COMPREPLY=()"
                                     : "COMPREPLY=($(compgen -f -- \"$cur\"))";
    return "            case $prev in\n" + text + "            esac\n" +
           "            if [[ $cur == -* ]]; then\n"
           "                COMPREPLY=($(compgen -W '" +
           words +
           "' -- \"$cur\"))\n"
           "            else\n"
           "                " +
           operands +
           "\n"
           "            fi\n";
}

// Text within single quotes, in the brackets or after the colon of an _arguments entry.
std::string ZshQuoted(const std::string& text) {
    std::string quoted;
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else if (c == '[' || c == ']' || c == ':' || c == '\\') {
            quoted += std::string("\\") + c;
        } else {
            quoted += c;
        }
    }
    return quoted;
}

// The help's first clause, as short as zsh shows beside an option.
std::string Brief(const std::string& help) {
    size_t end = help.size();
    for (const char* stop : {"; ", ". ", " (", ", "}) {
        end = std::min(end, help.find(stop));
    }
    return help.substr(0, end);
}

std::string ZshAction(const OptionDeclaration& d) {
    if (!d.choices.empty()) {
        return "(" + Joined(d.choices) + ")";
    }
    switch (d.kind) {
        case ValueKind::File:
            return "_files";
        case ValueKind::Folder:
            return "_files -/";
        case ValueKind::Address:
            return "_urls";
        default:
            return " ";
    }
}

std::string ZshSpec(const OptionDeclaration& d) {
    const std::string description = "[" + ZshQuoted(Brief(d.help)) + "]";
    const std::string value = d.IsFlag() ? "" : ":" + ZshQuoted(d.valueName) + ":" + ZshAction(d);
    const std::string repeat = d.repeatable ? "*" : "";
    if (d.shortName.empty()) {
        return "'" + repeat + "--" + d.longName + (d.IsFlag() ? "" : "=") + description + value +
               "'";
    }
    const std::string exclusive =
        d.repeatable ? "*" : "'(-" + d.shortName + " --" + d.longName + ")'";
    return exclusive + "{-" + d.shortName + (d.IsFlag() ? "" : "+") + ",--" + d.longName +
           (d.IsFlag() ? "" : "=") + "}'" + description + value + "'";
}

std::string ZshCommand(const CommandLine& command) {
    std::string specs;
    for (const CommandLine::Declared& option : command.Options()) {
        specs += "                " + ZshSpec(option.declaration) + " \\\n";
    }
    const OptionDeclaration operand{.valueName = command.OperandName(),
                                    .kind = command.OperandKind()};
    return "            _arguments -s -S \\\n" + specs +
           "                '*:" + ZshQuoted(command.OperandName()) + ":" + ZshAction(operand) +
           "'\n";
}

}  // namespace

std::string BashCompletion(const std::string& program,
                           const std::vector<const CommandLine*>& commands) {
    std::string text = "# bash completion for " + program + ": " + kGenerated + ".\n" + "_" +
                       program +
                       "() {\n"
                       "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "    local command=\n"
                       "    ((COMP_CWORD > 1)) && command=${COMP_WORDS[1]}\n"
                       "    case $command in\n";
    std::string own;
    for (const CommandLine* command : commands) {
        const std::string word = CommandWord(program, *command);
        if (word.empty()) {
            own = BashCommand(*command);
        } else {
            text += "        " + word + ")\n" + BashCommand(*command) + "            ;;\n";
        }
    }
    text += "        *)\n" + own + "            ;;\n    esac\n}\ncomplete -F _" + program + " " +
            program + "\n";
    return text;
}

std::string ZshCompletion(const std::string& program,
                          const std::vector<const CommandLine*>& commands) {
    std::string text = "#compdef " + program + "\n# zsh completion for " + program + ": " +
                       kGenerated + ".\n" + "_" + program + "() {\n    case $words[2] in\n";
    std::string own;
    for (const CommandLine* command : commands) {
        const std::string word = CommandWord(program, *command);
        if (word.empty()) {
            own = ZshCommand(*command);
        } else {
            text += "        " + word +
                    ")\n            shift words\n            (( CURRENT-- ))\n" +
                    ZshCommand(*command) + "            ;;\n";
        }
    }
    text += "        *)\n" + own + "            ;;\n    esac\n}\n_" + program + " \"$@\"\n";
    return text;
}

}  // namespace orbisk::options
