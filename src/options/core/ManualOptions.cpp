/*
 * Writes the options part of a manual page as roff source. ManualOptions puts down the macros for
 * each command and passes running text to RoffText, which escapes the words, wraps them and then
 * guards the line starts. That order matters: wrapping must count the characters really written,
 * and only finished lines show what they begin with. Headings go through RoffWords alone, which
 * adds no line breaks.
 */
#include "options/core/ManualOptions.h"

#include "options/core/TextWrap.h"

namespace orbisk::options {

namespace {

// Limits the source lines, escapes included, not the width of the page as read, since roff fills
// the text anew.
constexpr size_t kSourceWidth = 99;

// Words are escaped one by one: every dash of an option's name is a roff minus, so that it is
// copied as typed, while a hyphen within a word ("high-density") stays one.
std::string RoffWord(const std::string& word) {
    // Opening brackets and quotes are skipped, so "(--output" still counts as an option, while
    // "high-density" starts with a letter and keeps its hyphen.
    const size_t first = word.find_first_not_of("(['\"");
    const bool option = first != std::string::npos && word[first] == '-';
    std::string escaped;
    for (const char c : word) {
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-' && option) {
            escaped += "\\-";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Drops empty pieces, so runs of spaces shrink to one and blanks at either end vanish.
std::string RoffWords(const std::string& text) {
    std::string words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            words += (words.empty() ? "" : " ") + RoffWord(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

// For "output" with the short name "o" and the value "FILE" this gives "\fB\-o\fR,
// \fB\-\-output\fR \fIFILE\fR"; a flag ends after its long name.
std::string RoffNames(const OptionDeclaration& d) {
    std::string names;
    if (!d.shortName.empty()) {
        names = "\\fB" + RoffWord("-" + d.shortName) + "\\fR, ";
    }
    names += "\\fB" + RoffWord("--" + d.longName) + "\\fR";
    if (!d.IsFlag()) {
        names += " \\fI" + RoffWord(d.valueName) + "\\fR";
    }
    return names;
}

}  // namespace

std::string RoffText(const std::string& text) {
    const std::string words = RoffWords(text);
    std::string lines;
    const std::string wrapped = WrapText(words, kSourceWidth, 0);
    // With <= an empty text still yields one line break, so the macro that follows starts on its
    // own line.
    for (size_t at = 0; at <= wrapped.size();) {
        const size_t end = std::min(wrapped.find('\n', at), wrapped.size());
        const std::string line = wrapped.substr(at, end - at);
        // Wrapping can move a word like ".config" to a line's start, where roff would take it for
        // a request; the zero-width \& prevents that.
        lines += (line.starts_with('.') || line.starts_with('\'') ? "\\&" : "") + line + "\n";
        at = end + 1;
    }
    return lines;
}

std::string ManualOptions(const std::vector<const CommandLine*>& commands) {
    std::string page;
    for (const CommandLine* command : commands) {
        page += ".SS \"" + RoffWords(command->Command()) + "\"\n";
        for (const std::string& line : command->Synopsis()) {
            // The bold name and the usage after it are filled into one line, and .br keeps the
            // next usage line apart.
            page += ".B " + RoffWords(command->Command()) + "\n" + RoffText(line) + ".br\n";
        }
        page += ".PP\n" + RoffText(command->Description());
        const std::vector<CommandLine::Declared> options = command->Options();
        for (size_t group = 0; group < command->Groups().size(); ++group) {
            const CommandLine::Group& g = command->Groups()[group];
            if (!g.title.empty()) {
                page += ".PP\n.I \"" + RoffWords(g.title) + "\"\n";
            }
            if (!g.text.empty()) {
                page += ".PP\n" + RoffText(g.text);
            }
            for (const CommandLine::Declared& option : options) {
                if (option.group == group) {
                    page += ".TP\n" + RoffNames(option.declaration) + "\n" +
                            RoffText(option.declaration.help);
                }
            }
        }
        const std::string& epilogue = command->Epilogue();
        // Each line of the epilogue becomes a paragraph and blank ones are skipped, so "a\n\nb"
        // gives two.
        for (size_t at = 0; at < epilogue.size();) {
            const size_t end = std::min(epilogue.find('\n', at), epilogue.size());
            if (end > at) {
                page += ".PP\n" + RoffText(epilogue.substr(at, end - at));
            }
            at = end + 1;
        }
    }
    return page;
}

}  // namespace orbisk::options
