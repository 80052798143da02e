/*
 * Holds the manual page and the shell completions to the options that the programs themselves
 * report. OutputOf runs a shell command and returns its output; Reference gets the generated
 * manual text through it, and HelpOptions parses option names out of --help. FileText reads the
 * installed texts to compare with. Both completion tests take --help as their measure, so they
 * check that nothing it lists is absent, not that nothing else is offered.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What orbisk-reference writes from the options' declarations, against what the manual page holds
// and what the shells complete. The programs run as a user runs them.
namespace {

// What command prints on its standard output.
std::string OutputOf(const std::string& command) {
    // The deleter closes the pipe on every way out, and unique_ptr does not call it when popen
    // returned null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    std::array<char, 4096> buffer;
    // Appending by count keeps the output exact, whatever bytes it holds; fread returns 0 at the
    // end.
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
        output.append(buffer.data(), n);
    }
    return output;
}

std::string Reference(const std::string& what) {
    return OutputOf(std::string(ORBISK_REFERENCE) + " " + what);
}

// A file that cannot be opened gives an empty string, which the callers notice as missing markers
// or a missing first line.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The options that --help lists for the command that starts with word ("" for the window's).
std::vector<std::string> HelpOptions(const std::string& word) {
    const std::string help = OutputOf(std::string(ORBISK_EXECUTABLE_FOR_HELP) + " " + word +
                                      (word.empty() ? "" : " ") + "--help");
    std::vector<std::string> options;
    std::istringstream lines(help);
    int usages = 0;  // the window's help is followed by the commands'
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Usage: ") && ++usages > 1) {
            break;
        }
        // Lines with a short name are indented by two, those with only a long name by six;
        // descriptions and headings are passed over.
        if (!line.starts_with("  -") && !line.starts_with("      --")) {
            continue;
        }
        std::istringstream words(line);
        // A line such as "  -x, --example VALUE" gives -x and --example: the comma is cut off, and
        // the first word without a dash ends the names.
        for (std::string name; words >> name;) {
            if (!name.starts_with("-")) {
                break;
            }
            if (name.ends_with(",")) {
                name.pop_back();
            }
            options.push_back(name);
        }
    }
    return options;
}

TEST(OptionReference, TheManualPageHoldsTheOptionsAsDeclared) {
    const std::string page = FileText(ORBISK_MANUAL_PAGE);
    // The hyphenation requests .nh and .hy count as part of the markers, so the text compared is
    // just what lies between them.
    const std::string begin = ".\\\" BEGIN GENERATED OPTIONS\n.nh\n";
    const std::string end = ".hy\n.\\\" END GENERATED OPTIONS\n";
    const size_t from = page.find(begin);
    const size_t to = page.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(page.substr(from + begin.size(), to - from - begin.size()), Reference("manual"))
        << "data/orbisk.1 is out of date: put the output of `orbisk-reference manual` between its "
           "markers";
}

// Each command's completion offers every option its --help lists, and a value's choices after
// the option.
TEST(OptionReference, TheBashCompletionOffersEveryOption) {
    const struct {
        std::string word;
        // The '' is an empty last word, as when Tab is pressed after a space. With --capture
        // --format '' there are four words, so COMP_CWORD is 3, the empty one.
        std::string typed;
        std::vector<std::string> offered;
    } cases[] = {
        {"--capture", "-", HelpOptions("--capture")},
        {"--convert", "-", HelpOptions("--convert")},
        {"", "-", HelpOptions("")},
        {"--capture", "--color-scheme ''", {"light", "dark"}},
        {"--capture", "--format ''", {"png", "jpg", "bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " " + c.typed);
        // With an empty list the loop below would check nothing and pass.
        ASSERT_GT(c.offered.size(), 1u);
        const std::string script = "source " + std::string(ORBISK_BASH_COMPLETION) +
                                   "; COMP_WORDS=(orbisk " + c.word + " " + c.typed +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _orbisk; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"";
        const std::string path = testing::TempDir() + "orbisk-completion-test.sh";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before bash reads it.
        std::ofstream(path) << script;
        // The leading newline frames the first reply too. Each option is then sought as a whole
        // line, so a longer option that begins with it does not count.
        const std::string reply = "\n" + OutputOf("bash " + path);
        for (const std::string& option : c.offered) {
            EXPECT_NE(reply.find("\n" + option + "\n"), std::string::npos) << option << reply;
        }
    }
}

TEST(OptionReference, TheZshCompletionNamesEveryOption) {
    const std::string completion = FileText(ORBISK_ZSH_COMPLETION);
    EXPECT_TRUE(completion.starts_with("#compdef orbisk\n"));
    for (const std::string word : {"--capture", "--convert", ""}) {
        for (const std::string& option : HelpOptions(word)) {
            // A short option is sought with the brace that opens its group, -x as "{-x", since the
            // bare text could also turn up inside a longer name.
            const std::string entry = option.starts_with("--") ? option : "{" + option;
            EXPECT_NE(completion.find(entry), std::string::npos) << word << " " << option;
        }
    }
}

}  // namespace
