/*
 * Holds a command's declared options, grouped for display, and uses that one table both to parse
 * words and to print help. Value, Number, Flag and Operands store a handler with each declaration.
 * Parse answers a help request first, then prepares the words, lets CLI11 match them to options,
 * checks for unknown, repeated and unexpected words, and only after that calls the handlers.
 * CLI11's parser is built anew in each call, so parsing changes nothing in the object itself;
 * results exist only in what the handlers do.
 */
#include "options/core/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>

#include "options/core/TextWrap.h"
#include "options/core/UsageError.h"

namespace orbisk::options {

namespace {

constexpr size_t kHelpWidth = 79;
constexpr size_t kHelpColumn = 24;
constexpr char kEndOfOptions[] = "--";

// Kept out of options_, since Parse deals with help before CLI11 sees any word; Options adds it
// for listings.
OptionDeclaration HelpDeclaration() {
    return {.longName = "help", .shortName = "h", .help = "show this help and exit"};
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty: an empty text is found at every position and the loop would not
// end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// The name CLI11 puts first in what it raises: "--output: 1 required FILE missing".
std::string NameInMessage(const std::string& message) {
    return message.substr(0, message.find(':'));
}

// Words after "--" are operands and do not count. Before it, -h counts wherever it stands, even in
// the place of another option's value, and mistakes elsewhere on the line go unreported.
bool AsksForHelp(const std::vector<std::string>& args) {
    const auto end = std::find(args.begin(), args.end(), kEndOfOptions);
    return std::any_of(args.begin(), end,
                       [](const std::string& word) { return word == "-h" || word == "--help"; });
}

}  // namespace

std::string OptionNames(const OptionDeclaration& declaration) {
    std::string names;
    if (!declaration.shortName.empty()) {
        names = "-" + declaration.shortName + ", ";
    }
    return names + "--" + declaration.longName;
}

// groups_ starts with one untitled group, so that options declared before any StartGroup have a
// group to belong to and groups_.size() - 1 is valid.
CommandLine::CommandLine(std::string command, std::vector<std::string> synopsis,
                         std::string description)
    : command_(std::move(command)),
      synopsis_(std::move(synopsis)),
      description_(std::move(description)),
      groups_{{}} {}

void CommandLine::StartGroup(std::string title, std::string text) {
    groups_.push_back({std::move(title), std::move(text)});
}

// The option joins the group started last, so the order of StartGroup and the declarations decides
// where it appears in the help.
void CommandLine::Value(OptionDeclaration declaration, Apply apply) {
    options_.push_back({std::move(declaration), std::move(apply), groups_.size() - 1});
}

void CommandLine::Number(OptionDeclaration declaration, const NumberRange& range,
                         std::function<void(double)> apply) {
    declaration.help = Replaced(declaration.help, "{range}", range.Span());
    // Taken before the declaration is moved away. The handler keeps its own copies of the name and
    // the range, as it runs long after this call.
    const std::string option = "--" + declaration.longName;
    Value(std::move(declaration), [range, option, apply = std::move(apply)](const std::string& v) {
        apply(range.Read(option, v));
    });
}

// Flags share the handler type of options with a value; the text that Parse passes for them is
// dropped.
void CommandLine::Flag(OptionDeclaration declaration, std::function<void()> apply) {
    declaration.valueName.clear();
    Value(std::move(declaration), [apply = std::move(apply)](const std::string&) { apply(); });
}

// Without this call operands_ stays empty, and Parse refuses a word that is not an option.
void CommandLine::Operands(std::string name, ValueKind kind, Apply apply) {
    operandName_ = std::move(name);
    operandKind_ = kind;
    operands_ = std::move(apply);
}

void CommandLine::SetEpilogue(std::string text) {
    epilogue_ = std::move(text);
}

// Help is listed last, in the last group. Its handler is empty, so the result is for listing and
// not for applying.
std::vector<CommandLine::Declared> CommandLine::Options() const {
    std::vector<Declared> all = options_;
    all.push_back({HelpDeclaration(), {}, groups_.size() - 1});
    return all;
}

// The pointer leads into options_ and holds only until another option is declared.
const CommandLine::Declared* CommandLine::FindLong(const std::string& name) const {
    for (const Declared& option : options_) {
        if (option.declaration.longName == name) {
            return &option;
        }
    }
    return nullptr;
}

// `--opt=` is an empty value, which CLI11 would take from the next word instead; a flag given a
// value, and an unknown option, are refused here, named without the value, which may be a
// password.
std::vector<std::string> CommandLine::SplitEmptyValues(const std::vector<std::string>& args) const {
    std::vector<std::string> words;
    bool value = false;  // the word is the value of the option before it
    for (auto it = args.begin(); it != args.end(); ++it) {
        const std::string& word = *it;
        // From the mark on, words are copied untouched. A "--" that follows an option still
        // waiting for its value is that value, not the mark.
        if (word == kEndOfOptions && !value) {
            words.insert(words.end(), it, args.end());
            break;
        }
        const size_t equals = word.find('=');
        if (!value && word.starts_with("--") && equals != std::string::npos) {
            // In "--quality=80" the equals sign is at 9, so the 7 characters from 2 on are the
            // name.
            const std::string name = word.substr(2, equals - 2);
            const Declared* option = FindLong(name);
            if (option == nullptr) {
                throw UsageError("unknown option --" + name);
            }
            if (option->declaration.IsFlag()) {
                throw UsageError("--" + name + " takes no value");
            }
            // "--colors=" followed by "in.bmp" becomes the three words "--colors", "" and
            // "in.bmp", so the file is not taken for the value.
            if (equals + 1 == word.size()) {
                words.push_back("--" + name);
                words.emplace_back();
                continue;
            }
            words.push_back(word);
            continue;
        }
        // A value is copied without a look at its contents, even if it resembles an option, and
        // the flag is cleared first so that it covers one word only.
        const bool wasValue = value;
        value = false;
        if (wasValue) {
            words.push_back(word);
            continue;
        }
        // Only a bare option name leaves its value to the next word; "-q80" carries its own and
        // matches nothing here.
        for (const Declared& option : options_) {
            const OptionDeclaration& d = option.declaration;
            value = value || (!d.IsFlag() && (word == "--" + d.longName ||
                                              (!d.shortName.empty() && word == "-" + d.shortName)));
        }
        words.push_back(word);
    }
    return words;
}

bool CommandLine::Parse(const std::vector<std::string>& args) const {
    if (AsksForHelp(args)) {
        return false;
    }
    CLI::App app;
    // Removes CLI11's built-in help option; AsksForHelp has already handled that request.
    app.set_help_flag();
    // Words that CLI11 cannot place are collected in remaining() instead of raising an error, and
    // are sorted into operands and unknown options below.
    app.allow_extras(true);
    std::map<const CLI::Option*, const Declared*> declared;
    for (const Declared& option : options_) {
        const OptionDeclaration& d = option.declaration;
        const std::string names =
            (d.shortName.empty() ? "" : "-" + d.shortName + ",") + "--" + d.longName;
        CLI::Option* made = d.IsFlag() ? app.add_flag(names) : app.add_option(names);
        // Keeps every occurrence, so that the count below can refuse a repeated option in this
        // class's own words.
        made->description(d.help)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        if (!d.IsFlag()) {
            made->type_name(d.valueName);
        }
        declared[made] = &option;
    }
    std::vector<std::string> words = SplitEmptyValues(args);
    // This overload of CLI11's parse takes its words from the back of the vector.
    std::reverse(words.begin(), words.end());
    try {
        app.parse(words);
    } catch (const CLI::ArgumentMismatch& e) {
        throw UsageError(NameInMessage(e.what()) + " needs a value");
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }

    std::vector<std::string> operands;
    bool afterMark = false;
    // A lone "-" is an operand, and so is anything after the first "--", dash or not. The name of
    // an unknown option is cut at "=", which keeps its value out of the message.
    for (const std::string& word : app.remaining()) {
        if (!afterMark && word == kEndOfOptions) {
            afterMark = true;
        } else if (!afterMark && word.size() > 1 && word.front() == '-') {
            throw UsageError("unknown option " + word.substr(0, word.find('=')));
        } else {
            operands.push_back(word);
        }
    }
    std::map<const CLI::Option*, size_t> taken;
    // parse_order() has an entry for each occurrence of an option, so the count passes 1 at the
    // second one. Flags may be repeated freely.
    for (const CLI::Option* made : app.parse_order()) {
        const OptionDeclaration& d = declared.at(made)->declaration;
        if (++taken[made] > 1 && !d.repeatable && !d.IsFlag()) {
            throw UsageError("--" + d.longName + " may be given only once");
        }
    }
    if (!operands.empty() && !operands_) {
        throw UsageError("unexpected " + operands.front());
    }
    // Here the map counts the results already handed out: for an option given twice, the first
    // entry gets results()[0] and the second results()[1]. Handlers thus run in the order of the
    // command line, operands after all options, and none runs if a check above failed; a handler
    // may still throw for its own value.
    taken.clear();
    for (const CLI::Option* made : app.parse_order()) {
        declared.at(made)->apply(made->results().at(taken[made]++));
    }
    for (const std::string& operand : operands) {
        operands_(operand);
    }
    return true;
}

std::string CommandLine::Help() const {
    std::string help;
    for (size_t i = 0; i < synopsis_.size(); ++i) {
        help += (i == 0 ? "Usage: " : "       ") + command_ + " " + synopsis_[i] + "\n";
    }
    help += WrapText(description_, kHelpWidth, 0) + "\n";
    const std::vector<Declared> all = Options();
    for (size_t group = 0; group < groups_.size(); ++group) {
        const Group& g = groups_[group];
        help += "\n";
        if (!g.title.empty()) {
            help += g.title + ":\n";
        }
        if (!g.text.empty()) {
            help += WrapText(g.text, kHelpWidth, 0) + "\n";
        }
        for (const Declared& option : all) {
            if (option.group != group) {
                continue;
            }
            const OptionDeclaration& d = option.declaration;
            // Six spaces stand in for the indent of two and the four characters of "-q, ", so that
            // the long names line up.
            std::string names = std::string(d.shortName.empty() ? "      " : "  ") + OptionNames(d);
            if (!d.IsFlag()) {
                names += " " + d.valueName;
            }
            // Names need two spaces before the help text, so up to 22 characters stay on its line.
            // "  -q, --quality N" has 17 and is padded; "      --resize WIDTHxHEIGHT" has 27, and
            // its help starts on the next line.
            if (names.size() + 2 <= kHelpColumn) {
                names.resize(kHelpColumn, ' ');
            } else {
                names += "\n" + std::string(kHelpColumn, ' ');
            }
            help += names + WrapText(d.help, kHelpWidth, kHelpColumn, kHelpColumn) + "\n";
        }
    }
    if (!epilogue_.empty()) {
        std::string text;
        // Wraps each line of the epilogue by itself, so its own line breaks survive. For the last
        // one find gives npos, which min turns into the size; start then passes the size and the
        // loop ends.
        for (size_t start = 0; start <= epilogue_.size();) {
            const size_t end = std::min(epilogue_.find('\n', start), epilogue_.size());
            text += WrapText(epilogue_.substr(start, end - start), kHelpWidth, 0) + "\n";
            start = end + 1;
        }
        help += "\n" + text;
    }
    return help;
}

std::string CommandLine::TryHelpLine() const {
    return "Try '" + command_ + " --help'.";
}

}  // namespace orbisk::options
