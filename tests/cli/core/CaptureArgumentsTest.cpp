/*
 * Checks how the words of a capture command line become a CaptureArguments, and which mistakes end
 * in a CaptureUsageError. The tests give words to ParseCaptureArguments and compare the fields
 * read, or the message thrown, with tables of expected results. The parse only records the names
 * of the password and cookie files, so tests of their content go on to call ReadCapturePassword
 * and ReadCaptureCookies on the same object, which fill in its password and cookies. A script
 * named with --javascript @FILE is instead read during the parse. The text of CaptureUsage is
 * searched for the limits and defaults that the parser tests expect.
 */
#include "cli/core/CaptureArguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "support/TempDir.h"

namespace orbisk::cli {
namespace {

// Joins words with single blanks to label a failing case: {"a", "-o"} gives "a -o", with no blank
// at either end, and no words give an empty string.
std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

// The entry of option in the help, from its line to the next option's, with its words separated
// by single blanks as they are wrapped.
std::string HelpEntry(const std::string& help, const std::string& option) {
    std::istringstream lines(help);
    std::string line;
    std::string entry;
    // Carries over from line to line, so that the wrapped lines below an option's own line are
    // gathered with it.
    bool in = false;
    while (std::getline(lines, line)) {
        // An option's line starts with two blanks and a dash, or with six blanks and two dashes
        // when it has no short form. A continuation line matches neither and leaves the state as
        // it is, while an empty line or one that starts at the margin ends the entry.
        const bool optionLine = line.starts_with("  -") || line.starts_with("      --");
        // The blank after the name keeps --user from matching --user-agent, and --output from
        // matching --output-dir. The test for the line's end takes an option that has nothing
        // after its name.
        if (optionLine) {
            in = line.find(option + " ") != std::string::npos || line.ends_with(option);
        } else if (line.empty() || line.front() != ' ') {
            in = false;
        }
        if (in) {
            // Reading by words drops the indentation and the gap between columns, so a phrase such
            // as "default 120 seconds" is found even where the help breaks it over two lines.
            std::istringstream words(line);
            for (std::string word; words >> word;) {
                entry += (entry.empty() ? "" : " ") + word;
            }
        }
    }
    return entry;
}

// The address may stand before or after the options. The format follows the extension of the
// output file in either case of letters, and the width is 1024 unless given.
TEST(ParseCaptureArguments, ReadsAddressOutputAndWidth) {
    const auto a = ParseCaptureArguments({"http://x/", "--output", "out.PNG"});
    EXPECT_EQ(a.address, "http://x/");
    EXPECT_EQ(a.output, "out.PNG");
    EXPECT_EQ(a.format, capture::CaptureFormat::Png);
    EXPECT_EQ(a.width, 1024);
    // The directory has a dot of its own: the extension must be taken from o.jpeg, not from the
    // "v2/o.jpeg" that follows the first dot.
    const auto b =
        ParseCaptureArguments({"--width", "1200", "--output", "dir.v2/o.jpeg", "p.html"});
    EXPECT_EQ(b.address, "p.html");
    EXPECT_EQ(b.format, capture::CaptureFormat::Jpeg);
    EXPECT_EQ(b.width, 1200);
    EXPECT_EQ(ParseCaptureArguments({"a", "--output", "o.bmp"}).format,
              capture::CaptureFormat::Bmp);
}

// Seconds are kept as a floating-point number, so 0.5 is half a second and is not rounded to 0. It
// has an exact binary form, which lets EXPECT_EQ compare it.
TEST(ParseCaptureArguments, ReadsTimeoutAndVerbose) {
    const auto plain = ParseCaptureArguments({"a", "--output", "o.png"});
    EXPECT_EQ(plain.timeoutSeconds, 120);
    EXPECT_FALSE(plain.verbose);
    const auto a = ParseCaptureArguments({"a", "--timeout", "2", "--verbose", "--output", "o.png"});
    EXPECT_EQ(a.timeoutSeconds, 2);
    EXPECT_TRUE(a.verbose);
    EXPECT_EQ(ParseCaptureArguments({"a", "--output", "o.png", "--timeout", "0.5"}).timeoutSeconds,
              0.5);
}

TEST(ParseCaptureArguments, RefusesATimeoutThatIsNotAPositiveNumberOfSeconds) {
    // Each value catches a different shortcut. "2s" starts with a number but has text after it,
    // nan and inf are numbers to strtod, and 1e9 is well formed but above the greatest timeout,
    // 86400 seconds.
    for (const char* value : {"0", "-1", "abc", "2s", "", "nan", "inf", "1e9"}) {
        // Adds the value to the report of a failure inside this loop, which would otherwise not
        // tell which of the values was at fault.
        SCOPED_TRACE(value);
        try {
            ParseCaptureArguments({"a", "--output", "o.png", "--timeout", value});
            // Reached only when the parse did not throw. ADD_FAILURE records the failure and goes
            // on, so the values after it are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_NE(std::string(e.what()).find("--timeout needs"), std::string::npos) << e.what();
        }
    }
}

// The password is optional, so one that was not given differs from an empty one.
TEST(ParseCaptureArguments, ReadsLoginAndCertificateOptions) {
    const auto plain = ParseCaptureArguments({"a", "--output", "o.png"});
    EXPECT_EQ(plain.user, "");
    EXPECT_FALSE(plain.password);
    EXPECT_FALSE(plain.ignoreCertificateErrors);
    const auto a = ParseCaptureArguments({"a", "--output", "o.png", "--user", "alice", "--password",
                                          "pw", "--ignore-certificate-errors"});
    EXPECT_EQ(a.user, "alice");
    EXPECT_EQ(a.password, "pw");
    EXPECT_TRUE(a.ignoreCertificateErrors);
    const auto b =
        ParseCaptureArguments({"a", "--output", "o.png", "--user", "bob", "--password-file", "f"});
    // Only the file's name is kept here. The password stays unset until ReadCapturePassword reads
    // the file, so the parse succeeds whether or not "f" exists.
    EXPECT_EQ(b.passwordFile, "f");
    EXPECT_FALSE(b.password);
}

// A login host is a bare host with an optional port, kept in lower case. The option may be
// repeated, and the hosts keep the order in which they were given.
TEST(ParseCaptureArguments, ReadsTheHostsNamedForTheLogin) {
    EXPECT_TRUE(ParseCaptureArguments({"a", "--output", "o.png"}).loginHosts.empty());
    const auto a = ParseCaptureArguments({"a", "--output", "o.png", "--user", "u", "--login-host",
                                          "Login.example.com", "--login-host", "[::1]:8080"});
    // Fatal on purpose: the lines below index the vector, and going on with fewer than two hosts
    // would read past its end.
    ASSERT_EQ(a.loginHosts.size(), 2u);
    EXPECT_EQ(a.loginHosts[0].host, "login.example.com");
    // A port of -1 tells that none was named. It cannot be mistaken for a port typed by the user,
    // as even 0 is refused below.
    EXPECT_EQ(a.loginHosts[0].port, -1);
    // The brackets separate the colons of an IPv6 address from the one before the port:
    // "[::1]:8080" gives the host "::1", without brackets, and the port 8080.
    EXPECT_EQ(a.loginHosts[1].host, "::1");
    EXPECT_EQ(a.loginHosts[1].port, 8080);
    // In turn: a login host without a user, a whole URL in place of a host, a port of 0, and an
    // option with no word after it.
    const struct {
        std::vector<std::string> options;
        const char* message;
    } mistakes[] = {
        {{"--login-host", "example.com"}, "--login-host needs the user name"},
        {{"--user", "u", "--login-host", "https://example.com/"}, "--login-host needs a host"},
        {{"--user", "u", "--login-host", "example.com:0"}, "--login-host needs a host"},
        {{"--user", "u", "--login-host"}, "--login-host needs a value"},
    };
    for (const auto& c : mistakes) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"a", "--output", "o.png"};
        // The words of the case go last, so that a case can end the command line with an option
        // that lacks its value.
        args.insert(args.end(), c.options.begin(), c.options.end());
        try {
            ParseCaptureArguments(args);
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The option and the file each win over the environment, which is asked only when a user is named
// and neither of them is given.
TEST(ReadCapturePassword, TakesThePasswordFromTheOptionTheFileOrTheEnvironment) {
    const test::TempDir dir;
    const std::string file = dir.File("password");
    // Only the first line is the password, and both characters of its CR LF ending must go: a '\r'
    // left behind would make the password "from file\r".
    test::WriteBytes(file, "from file\r\nsecond line ignored\n");
    // Without a user the password stays unset, even though the environment offers one. An empty
    // value in the environment counts as a password that is given and empty, not as a missing one.
    const struct {
        const char* label;
        std::vector<std::string> options;
        const char* environment;
        std::optional<std::string> password;
    } cases[] = {
        {"no user", {}, "from environment", std::nullopt},
        {"option", {"--user", "u", "--password", "from option"}, "from environment", "from option"},
        {"file", {"--user", "u", "--password-file", file}, "from environment", "from file"},
        {"environment", {"--user", "u"}, "from environment", "from environment"},
        {"empty in the environment", {"--user", "u"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"a", "--output", "o.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CaptureArguments arguments = ParseCaptureArguments(args);
        // The environment's value is passed as an argument, so the result does not depend on the
        // environment in which the tests run.
        ReadCapturePassword(arguments, c.environment);
        EXPECT_EQ(arguments.password, c.password);
    }
}

// The messages name what is missing and never carry a password.
TEST(ReadCapturePassword, RefusesAUserWithoutAPassword) {
    const test::TempDir dir;
    const struct {
        const char* label;
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {"nowhere", {"--user", "u"}, "--user needs a password"},
        {"missing file",
         {"--user", "u", "--password-file", dir.File("missing")},
         "cannot read the password file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"a", "--output", "o.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Stands outside the try block, so an exception here fails the test: a missing password,
        // or a password file that does not exist, must come up when the password is read, not
        // during the parse.
        CaptureArguments arguments = ParseCaptureArguments(args);
        try {
            // Null stands for a variable that is not set. The test above passes "" instead, which
            // is accepted as an empty password.
            ReadCapturePassword(arguments, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// --output-dir is what makes a batch, even with a single address. A batch keeps its pages in
// addresses, while a capture with --output keeps its one page in address.
TEST(ParseCaptureArguments, ReadsABatch) {
    const CaptureArguments plain = ParseCaptureArguments({"http://a/", "--output-dir", "out"});
    EXPECT_TRUE(plain.IsBatch());
    EXPECT_EQ(plain.addresses, std::vector<std::string>{"http://a/"});
    EXPECT_EQ(plain.outputDir, "out");
    EXPECT_EQ(plain.format, capture::CaptureFormat::Png);
    EXPECT_FALSE(plain.fixedPrefix);
    // 0 means that --jobs was not given. The user cannot type it, because the option takes 1 to
    // 64.
    EXPECT_EQ(plain.jobs, 0);
    EXPECT_FALSE(plain.skipExisting);
    EXPECT_TRUE(plain.input.empty());

    // Addresses on the command line can be combined with a list, here from standard input.
    // "fixed:news-" leaves only the prefix "news-", and the format is read in either case of
    // letters.
    const CaptureArguments full = ParseCaptureArguments(
        {"http://a/", "http://b/", "--input", "-", "--output-dir", "out", "--name", "fixed:news-",
         "--format", "JPG", "--jobs", "8", "--skip-existing", "--timeout", "5"});
    EXPECT_EQ(full.addresses, (std::vector<std::string>{"http://a/", "http://b/"}));
    EXPECT_EQ(full.input, "-");
    EXPECT_EQ(full.fixedPrefix, "news-");
    EXPECT_EQ(full.format, capture::CaptureFormat::Jpeg);
    EXPECT_EQ(full.jobs, 8);
    EXPECT_TRUE(full.skipExisting);
    EXPECT_EQ(full.timeoutSeconds, 5);

    // A list is enough for a batch without any address of its own. "--name title" asks for the
    // default by name, so it leaves fixedPrefix unset just as leaving the option out does.
    const CaptureArguments listed =
        ParseCaptureArguments({"--input", "list.txt", "--output-dir", "out", "--name", "title"});
    EXPECT_TRUE(listed.addresses.empty());
    EXPECT_FALSE(listed.fixedPrefix);
    EXPECT_EQ(ParseCaptureArguments({"a", "--output-dir", "o", "--format", "bmp"}).format,
              capture::CaptureFormat::Bmp);

    const CaptureArguments single = ParseCaptureArguments({"http://a/", "--output", "o.png"});
    EXPECT_FALSE(single.IsBatch());
    EXPECT_EQ(single.address, "http://a/");
}

// The same options are read on top of two bases, a single capture and a batch of two pages, so
// that neither kind loses an option the other has.
TEST(ParseCaptureArguments, ReadsTheEngineAndRequestOptionsForOnePageOrABatch) {
    for (const std::vector<std::string>& base :
         {std::vector<std::string>{"a", "--output", "o.png"},
          std::vector<std::string>{"a", "b", "--output-dir", "out"}}) {
        SCOPED_TRACE(base.back());
        const CaptureArguments plain = ParseCaptureArguments(base);
        EXPECT_EQ(plain.userAgent, "");
        EXPECT_TRUE(plain.headers.empty());
        EXPECT_EQ(plain.cookiesFile, "");
        EXPECT_EQ(plain.colorScheme, ColorScheme::Unset);
        EXPECT_EQ(plain.media, MediaType::Screen);
        EXPECT_EQ(plain.height, 768);
        EXPECT_EQ(plain.scale, 1);

        std::vector<std::string> args = base;
        // A header is split at its first colon, and the blanks around the value are dropped:
        // "X-Token:  a:b c " gives the name "X-Token" and the value "a:b c", with the second colon
        // and the inner blank kept.
        for (const char* word :
             {"--user-agent", "Orbisk-Test/1.0 (X11)", "--header", "X-Token:  a:b c ", "--header",
              "Authorization: Bearer s3cr3t", "--cookies", "jar.txt", "--color-scheme", "dark",
              "--media", "print", "--height", "400", "--scale", "1.5"}) {
            args.push_back(word);
        }
        const CaptureArguments a = ParseCaptureArguments(args);
        EXPECT_EQ(a.userAgent, "Orbisk-Test/1.0 (X11)");
        ASSERT_EQ(a.headers.size(), 2u);
        EXPECT_EQ(a.headers[0].name, "X-Token");
        EXPECT_EQ(a.headers[0].value, "a:b c");
        EXPECT_EQ(a.headers[1].name, "Authorization");
        EXPECT_EQ(a.headers[1].value, "Bearer s3cr3t");
        EXPECT_EQ(a.cookiesFile, "jar.txt");
        EXPECT_EQ(a.colorScheme, ColorScheme::Dark);
        EXPECT_EQ(a.media, MediaType::Print);
        EXPECT_EQ(a.height, 400);
        EXPECT_EQ(a.scale, 1.5);
    }
    // The heights 100 and 20000 and the scales 1 and 4 are the ends of their ranges and must be
    // accepted. The values just outside them are refused in the next test.
    const struct {
        std::vector<std::string> options;
        ColorScheme scheme;
        MediaType media;
        int32_t height;
        double scale;
    } values[] = {
        {{"--color-scheme", "light", "--media", "screen"},
         ColorScheme::Light,
         MediaType::Screen,
         768,
         1},
        {{"--height", "100", "--scale", "1"}, ColorScheme::Unset, MediaType::Screen, 100, 1},
        {{"--height", "20000", "--scale", "4"}, ColorScheme::Unset, MediaType::Screen, 20000, 4},
        {{"--scale", "1.25"}, ColorScheme::Unset, MediaType::Screen, 768, 1.25},
    };
    for (const auto& c : values) {
        std::vector<std::string> args = {"a", "--output", "o.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CaptureArguments a = ParseCaptureArguments(args);
        EXPECT_EQ(a.colorScheme, c.scheme);
        EXPECT_EQ(a.media, c.media);
        EXPECT_EQ(a.height, c.height);
        EXPECT_EQ(a.scale, c.scale);
    }
    // Headers the engine sends as given, besides those of the page's own.
    for (const char* header : {"Cookie: a=b", "Referer: http://x/", "Accept-Language: ja",
                               "Connection: close", "X-Proxy-Id: 1"}) {
        // X-Proxy-Id shows that "Proxy" somewhere inside a name is no reason to refuse a header,
        // unlike the Proxy-Authorization of the next test.
        EXPECT_EQ(
            ParseCaptureArguments({"a", "--output", "o.png", "--header", header}).headers.size(),
            1u)
            << header;
    }
    // A header with nothing after its colon is sent empty, as curl sends one.
    const auto empty = ParseCaptureArguments({"a", "--output", "o.png", "--header", "X-Empty:"});
    // Stops the test if the header was dropped, since the next line reads the first element.
    ASSERT_EQ(empty.headers.size(), 1u);
    EXPECT_EQ(empty.headers[0].value, "");
}

// Each mistake names its option; a header is never shown, as it may carry a credential.
TEST(ParseCaptureArguments, RefusesBadEngineAndRequestValuesNamingTheOption) {
    // Blanks around a value are trimmed, but a line break or another control character is refused
    // even at its very end, because a line break would end the header and let the rest pass for
    // another one. Names the engine sets itself are refused in either case of letters, and the
    // message repeats the name as it was typed.
    const struct {
        std::vector<std::string> options;
        const char* message;
    } mistakes[] = {
        {{"--user-agent", ""}, "--user-agent needs"},
        {{"--user-agent"}, "--user-agent needs a value"},
        {{"--header", "Authorization Bearer s3cr3t"}, "--header needs 'NAME: VALUE'"},
        {{"--header", ": s3cr3t"}, "--header needs 'NAME: VALUE'"},
        {{"--header", "Bad Name: s3cr3t"}, "--header needs 'NAME: VALUE'"},
        {{"--header", "X(y): s3cr3t"}, "--header needs 'NAME: VALUE'"},
        {{"--header", "X-Token: s3cr3t\r\nHost: evil"}, "--header needs 'NAME: VALUE'"},
        {{"--header", "X-Token: s3cr3t\n"}, "--header needs 'NAME: VALUE'"},
        {{"--header", "X-Token: s3cr3t\x01"}, "--header needs 'NAME: VALUE'"},
        {{"--header"}, "--header needs a value"},
        {{"--header", "Host: s3cr3t.example"}, "--header cannot set Host: the browser engine"},
        {{"--header", "content-length: 5"}, "--header cannot set content-length"},
        {{"--header", "Transfer-Encoding: chunked"}, "--header cannot set Transfer-Encoding"},
        {{"--header", "Proxy-Authorization: Basic s3cr3t"}, "--header cannot set Proxy-"},
        {{"--cookies", ""}, "--cookies needs a file"},
        {{"--color-scheme", "sepia"}, "--color-scheme needs light or dark: sepia"},
        {{"--color-scheme", "Dark"}, "--color-scheme needs light or dark"},
        {{"--media", "tv"}, "--media needs screen or print: tv"},
        {{"--media"}, "--media needs a value"},
        {{"--height", "99"}, "--height needs a whole number of pixels from 100 to 20000"},
        {{"--height", "20001"}, "--height needs"},
        {{"--height", "400px"}, "--height needs"},
        {{"--height", ""}, "--height needs"},
        {{"--scale", "0.5"}, "--scale needs a number from 1 to 4"},
        {{"--scale", "4.01"}, "--scale needs"},
        {{"--scale", "2x"}, "--scale needs"},
        {{"--scale", "nan"}, "--scale needs"},
        {{"--scale", "inf"}, "--scale needs"},
        {{"--scale", ""}, "--scale needs"},
        {{"--scale", "-2"}, "--scale needs"},
    };
    // Runs the whole table for a single capture and for a batch, as the checks must not depend on
    // the kind of output.
    for (const std::vector<std::string>& base :
         {std::vector<std::string>{"a", "--output", "o.png"},
          std::vector<std::string>{"a", "--output-dir", "out"}}) {
        for (const auto& c : mistakes) {
            SCOPED_TRACE(c.message);
            std::vector<std::string> args = base;
            args.insert(args.end(), c.options.begin(), c.options.end());
            try {
                ParseCaptureArguments(args);
                ADD_FAILURE() << "accepted";
            } catch (const CaptureUsageError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                // The header cases carry the marker s3cr3t in the part that must not be repeated,
                // so finding it in the message means that the user's value was shown.
                EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
            }
        }
    }
}

// A line that is not a cookie does not fail the read: the good lines are still loaded, and the
// returned notes tell what was left out.
TEST(ReadCaptureCookies, ReadsTheFileAndNotesTheLinesSkipped) {
    const test::TempDir dir;
    const std::string jar = dir.File("cookies.txt");
    // A comment, one cookie with its fields separated by tabs, and a line that is neither. The
    // marker s3cr3t is both the cookie's value and part of the bad line, to show below that the
    // note does not quote that line.
    test::WriteBytes(jar,
                     "# Netscape HTTP Cookie File\n"
                     ".example.com\tTRUE\t/\tFALSE\t0\tsid\ts3cr3t\n"
                     "not a cookie line s3cr3t\n");
    CaptureArguments arguments =
        ParseCaptureArguments({"a", "--output", "o.png", "--cookies", jar});
    const std::vector<std::string> notes = ReadCaptureCookies(arguments);
    ASSERT_EQ(arguments.cookies.size(), 1u);
    EXPECT_EQ(arguments.cookies[0].value, "s3cr3t");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(jar + ": line 3 not read as cookies"), std::string::npos) << notes[0];
    EXPECT_EQ(notes[0].find("s3cr3t"), std::string::npos) << notes[0];

    // Without --cookies there is no file to read: the call returns no notes and does not throw.
    CaptureArguments none = ParseCaptureArguments({"a", "--output", "o.png"});
    EXPECT_TRUE(ReadCaptureCookies(none).empty());
    EXPECT_TRUE(none.cookies.empty());

    // A directory is tried besides a missing file because on Linux it can be opened for reading
    // and fails only at the read itself, so an error there has to be noticed too.
    for (const std::string& unreadable : {dir.File("missing.txt"), dir.Path().string()}) {
        SCOPED_TRACE(unreadable);
        CaptureArguments missing =
            ParseCaptureArguments({"a", "--output", "o.png", "--cookies", unreadable});
        try {
            ReadCaptureCookies(missing);
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            // The whole message is compared, ending in the system's own reason in parentheses,
            // which differs between the two paths.
            EXPECT_EQ(std::string(e.what()),
                      "--cookies: cannot read the cookie file " + unreadable +
                          (unreadable == dir.Path().string() ? " (Is a directory)"
                                                             : " (No such file or directory)"));
        }
    }
}

// Files that never end are refused at a limit that fits what each holds, before it is read on,
// and one a little under it is taken.
TEST(ParseCaptureArguments, InputFilesAreReadUpToALimitNamingTheOption) {
    const test::TempDir dir;
    const std::string script = dir.File("prepare.js");
    // Two characters, 16777212 blanks and two more characters make 16777216 bytes, exactly 16 MiB,
    // so this also shows that the limit itself is still within bounds.
    test::WriteBytes(script, "/*" + std::string(16 * 1024 * 1024 - 4, ' ') + "*/");
    const std::string jar = dir.File("cookies.txt");
    test::WriteBytes(jar, ".example.com\tTRUE\t/\tFALSE\t0\tsid\tv\n");
    const std::string password = dir.File("password");
    // The two bytes of "p\n" and 4094 more make 4096, exactly 4 KiB. The filler stands on the
    // second line, so the password read is just "p".
    test::WriteBytes(password, "p\n" + std::string(4 * 1024 - 2, '#'));
    CaptureArguments taken =
        ParseCaptureArguments({"a", "--output", "o.png", "--javascript", "@" + script, "--cookies",
                               jar, "--user", "u", "--password-file", password});
    EXPECT_EQ(taken.javascript.size(), 16u * 1024 * 1024);
    // An empty list of notes means that no line was skipped. The cookie itself goes into the
    // arguments and is counted on the next line.
    EXPECT_TRUE(ReadCaptureCookies(taken).empty());
    EXPECT_EQ(taken.cookies.size(), 1u);
    ReadCapturePassword(taken, nullptr);
    EXPECT_EQ(taken.password, "p");

    // /dev/zero opens like a file, reports a size of 0 and never ends. A limit checked against the
    // reported size would let it through, so the bytes have to be counted as they are read.
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--javascript", "@/dev/zero"}, "--javascript /dev/zero is larger than 16 MiB"},
        {{"--cookies", "/dev/zero"}, "--cookies /dev/zero is larger than 64 MiB"},
        {{"--user", "u", "--password-file", "/dev/zero"},
         "--password-file /dev/zero is larger than 4 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"a", "--output", "o.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        try {
            // The three calls share one try block because each file is read by a different one:
            // the script by the parse, the cookies by ReadCaptureCookies and the password by
            // ReadCapturePassword. In the cases that name no cookie file or no user, the call
            // concerned has nothing to do and does not throw.
            CaptureArguments arguments = ParseCaptureArguments(args);
            ReadCaptureCookies(arguments);
            ReadCapturePassword(arguments, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The options that act on the page, in a single capture and a batch alike.
TEST(ParseCaptureArguments, ReadsTheOptionsThatActOnThePage) {
    const test::TempDir dir;
    const std::string script = dir.File("script.js");
    test::WriteBytes(script, "document.body.style.background = 'red';\n");
    // What a capture has when none of these options is given: no selector, nothing to hide or wait
    // for, no script, and 0 for the padding and the wait.
    const auto plain = ParseCaptureArguments({"a", "--output", "o.png"});
    EXPECT_TRUE(plain.selector.empty());
    EXPECT_EQ(plain.padding, 0);
    EXPECT_TRUE(plain.hide.empty());
    EXPECT_EQ(plain.waitSeconds, 0);
    EXPECT_TRUE(plain.waitFor.empty());
    EXPECT_TRUE(plain.javascript.empty());
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"--output", "o.png"}, {"--output-dir", "out"}}) {
        // --hide adds to a list in the order given. "@" before the path makes --javascript take
        // the content of the file, which is kept unchanged down to its final line break.
        std::vector<std::string> args = {"a",           "--selector",   "#box > p",  "--padding",
                                         "10",          "--hide",       ".cookies",  "--hide",
                                         "#chat",       "--wait",       "1.5",       "--wait-for",
                                         "window.done", "--javascript", "@" + script};
        args.insert(args.end(), output.begin(), output.end());
        const auto a = ParseCaptureArguments(args);
        EXPECT_EQ(a.selector, "#box > p");
        EXPECT_EQ(a.padding, 10);
        EXPECT_EQ(a.hide, (std::vector<std::string>{".cookies", "#chat"}));
        EXPECT_EQ(a.waitSeconds, 1.5);
        EXPECT_EQ(a.waitFor, "window.done");
        EXPECT_EQ(a.javascript, "document.body.style.background = 'red';\n");
    }
    struct Good {
        std::vector<std::string> words;
        double wait;
        int padding;
        std::string javascript;
    };
    // The ends of the ranges, 0 and 600 seconds and 0 and 1000 pixels, are accepted. The padding
    // cases also name a selector, as padding without one is refused, and code without a leading
    // "@" is taken as it stands.
    for (const Good& good : std::vector<Good>{
             {{"--wait", "0"}, 0, 0, ""},
             {{"--wait", "600"}, 600, 0, ""},
             {{"--wait", "0.25"}, 0.25, 0, ""},
             {{"--selector", "p", "--padding", "0"}, 0, 0, ""},
             {{"--selector", "p", "--padding", "1000"}, 0, 1000, ""},
             {{"--javascript", "window.x = 1"}, 0, 0, "window.x = 1"},
         }) {
        std::vector<std::string> args = {"a", "--output", "o.png"};
        args.insert(args.end(), good.words.begin(), good.words.end());
        SCOPED_TRACE(good.words.front() + " " + good.words.back());
        const auto a = ParseCaptureArguments(args);
        EXPECT_EQ(a.waitSeconds, good.wait);
        EXPECT_EQ(a.padding, good.padding);
        EXPECT_EQ(a.javascript, good.javascript);
    }
}

TEST(ParseCaptureArguments, RefusesBadValuesOfTheOptionsThatActOnThePage) {
    const test::TempDir dir;
    const std::string empty = dir.File("empty.js");
    test::WriteBytes(empty, "");
    struct Bad {
        std::vector<std::string> words;
        std::string message;  // a part of what the user reads
    };
    // --padding takes whole numbers only, so 1.5 fails there although --wait would take it. A bare
    // "@", a missing file and a directory all count as a file that cannot be read, while an empty
    // file has a message of its own, as it was read but held no code.
    const std::vector<Bad> cases = {
        {{"--padding", "10"}, "--padding needs the element, given with --selector"},
        {{"--selector", "p", "--padding", "-1"}, "--padding needs a whole number"},
        {{"--selector", "p", "--padding", "1001"}, "--padding needs a whole number"},
        {{"--selector", "p", "--padding", "1.5"}, "--padding needs a whole number"},
        {{"--selector", "p", "--padding", "ten"}, "--padding needs a whole number"},
        {{"--selector", "p", "--padding", ""}, "--padding needs a whole number"},
        {{"--selector", "p", "--padding"}, "--padding needs a value"},
        {{"--selector", ""}, "--selector needs a CSS selector"},
        {{"--selector"}, "--selector needs a value"},
        {{"--hide", ""}, "--hide needs a CSS selector"},
        {{"--wait", "-1"}, "--wait needs a number of seconds from 0 to 600"},
        {{"--wait", "600.5"}, "--wait needs a number of seconds from 0 to 600"},
        {{"--wait", "2s"}, "--wait needs a number of seconds from 0 to 600"},
        {{"--wait", "nan"}, "--wait needs a number of seconds from 0 to 600"},
        {{"--wait", ""}, "--wait needs a number of seconds from 0 to 600"},
        {{"--wait-for", ""}, "--wait-for needs a JavaScript expression"},
        {{"--javascript", ""}, "--javascript needs JavaScript code"},
        {{"--javascript", "@" + dir.File("missing.js")}, "--javascript cannot read the file"},
        {{"--javascript", "@"}, "--javascript cannot read the file"},
        {{"--javascript", "@" + dir.Path().string()}, "--javascript cannot read the file"},
        {{"--javascript", "@" + empty}, "--javascript found no code in the file"},
    };
    for (const Bad& bad : cases) {
        for (const std::vector<std::string>& output :
             {std::vector<std::string>{"--output", "o.png"}, {"--output-dir", "out"}}) {
            std::vector<std::string> args = {"a"};
            args.insert(args.end(), output.begin(), output.end());
            // Added after the output option, so that a lone "--padding" or "--selector" stays the
            // last word. Otherwise it would take "--output" for its value.
            args.insert(args.end(), bad.words.begin(), bad.words.end());
            std::string joined;
            for (const auto& word : args) {
                joined += word + " ";
            }
            SCOPED_TRACE(joined);
            try {
                ParseCaptureArguments(args);
                ADD_FAILURE() << "accepted";
            } catch (const CaptureUsageError& e) {
                EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
            }
        }
    }
}

// The command line as GNU tools read it. Each case is a command line and what it gives: the fields
// read, or the one line of its usage error.
TEST(ParseCaptureArguments, ReadsTheCommandLineAsGnuToolsDo) {
    using Check = std::function<void(const CaptureArguments&)>;
    // Messages give an option's long name even when the short one was typed, and -w after --width
    // counts as a repetition. Long names must be complete, so --out is unknown, and an unknown
    // option is reported without the value after its "=", which may be a password. A request for
    // help wins over mistakes elsewhere: "a --bogus -h" is accepted though --bogus is unknown and
    // no output is named.
    const struct {
        std::vector<std::string> args;
        std::string error;  // empty when the line is taken
        // The cases that expect an error give {}, an empty function. The loop tests for that,
        // because calling an empty std::function throws std::bad_function_call.
        Check check;
    } cases[] = {
        {{"a", "--output=o.png", "--width=1280", "--timeout=2.5"},
         "",
         [](const CaptureArguments& a) {
             EXPECT_EQ(a.output, "o.png");
             EXPECT_EQ(a.width, 1280);
             EXPECT_EQ(a.timeoutSeconds, 2.5);
         }},
        {{"a", "-o", "o.png", "--header=X-A: b=c", "--password=s3cr3t", "--user", "u"},
         "",
         [](const CaptureArguments& a) {
             // Only the first "=" ends the option's name: "--header=X-A: b=c" hands over "X-A:
             // b=c", whose value after the colon is "b=c".
             ASSERT_EQ(a.headers.size(), 1u);
             EXPECT_EQ(a.headers[0].value, "b=c");
             EXPECT_EQ(a.password, "s3cr3t");
         }},
        {{"-o", "o.jpg", "-w", "800", "-t", "5", "-v", "a"},
         "",
         [](const CaptureArguments& a) {
             EXPECT_EQ(a.address, "a");
             EXPECT_EQ(a.format, capture::CaptureFormat::Jpeg);
             EXPECT_EQ(a.width, 800);
             EXPECT_EQ(a.timeoutSeconds, 5);
             EXPECT_TRUE(a.verbose);
         }},
        {{"-oo.png", "-w800", "a"},
         "",
         [](const CaptureArguments& a) {
             // The rest of the word after a short option is its value: "-oo.png" is -o with
             // "o.png", and "-w800" is -w with "800".
             EXPECT_EQ(a.output, "o.png");
             EXPECT_EQ(a.width, 800);
         }},
        {{"-vo", "o.png", "a"},
         "",
         [](const CaptureArguments& a) {
             // -v takes no value, so the letter after it is another option. -o then ends the word
             // and takes its value from the next one.
             EXPECT_TRUE(a.verbose);
             EXPECT_EQ(a.output, "o.png");
         }},
        {{"-vj4", "-d", "out", "-i", "-", "a"},
         "",
         [](const CaptureArguments& a) {
             // In "-vj4" the 4 belongs to -j, the first letter that takes a value. A lone "-" is
             // an ordinary word and can be the value of -i.
             EXPECT_TRUE(a.verbose);
             EXPECT_EQ(a.jobs, 4);
             EXPECT_EQ(a.outputDir, "out");
             EXPECT_EQ(a.input, "-");
             EXPECT_EQ(a.addresses, std::vector<std::string>{"a"});
         }},
        {{"-o", "o.png", "--", "-page.html"},
         "",
         [](const CaptureArguments& a) { EXPECT_EQ(a.address, "-page.html"); }},
        {{"-d", "out", "a", "--", "-b", "--output", "-h"},
         "",
         [](const CaptureArguments& a) {
             // After "--" each word is an address, whatever it looks like: --output does not ask
             // for a value, and -h does not ask for help.
             EXPECT_EQ(a.addresses, (std::vector<std::string>{"a", "-b", "--output", "-h"}));
             EXPECT_FALSE(a.help);
         }},
        {{"a", "-o", "o.png", "--user-agent", "--not-an-option", "--hide", "x", "--hide=y"},
         "",
         [](const CaptureArguments& a) {
             // An option that needs a value takes the next word even if it begins with dashes. The
             // separate form and the "=" form of --hide add to the same list.
             EXPECT_EQ(a.userAgent, "--not-an-option");
             EXPECT_EQ(a.hide, (std::vector<std::string>{"x", "y"}));
         }},
        {{"--help"}, "", [](const CaptureArguments& a) { EXPECT_TRUE(a.help); }},
        {{"a", "--bogus", "-h"}, "", [](const CaptureArguments& a) { EXPECT_TRUE(a.help); }},
        {{"a", "-o", "o.png", "--timeout", "-1"},
         "--timeout needs a number of seconds greater than 0 and at most 86400: -1",
         {}},
        {{"a", "-d", "out", "-j", "0"}, "--jobs needs a whole number of pages from 1 to 64: 0", {}},
        {{"a", "-o", "o.png", "--width", "800", "-w", "900"}, "--width may be given only once", {}},
        {{"a", "--output", "o.png", "--output=p.png"}, "--output may be given only once", {}},
        {{"a", "-o", "o.png", "--scale", "2", "--scale", "1.25"},
         "--scale may be given only once",
         {}},
        {{"a", "-o", "o.png", "--user=", "--password", "p"}, "--user needs a user name", {}},
        {{"a", "-o", "o.png", "--verison"}, "unknown option --verison", {}},
        {{"a", "-o", "o.png", "--pasword=s3cr3t"}, "unknown option --pasword", {}},
        {{"a", "-o", "o.png", "-x"}, "unknown option -x", {}},
        {{"a", "-o", "o.png", "-vx"}, "unknown option -x", {}},
        {{"a", "--out", "o.png"}, "unknown option --out", {}},
        {{"a", "-o", "o.png", "--verbose=yes"}, "--verbose takes no value", {}},
        {{"a", "-o"}, "--output needs a value", {}},
        {{"a", "-o", "o.png", "-w"}, "--width needs a value", {}},
        {{"a", "-o", "o.png", "-q", "5"}, "unknown option -q", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        try {
            const CaptureArguments a = ParseCaptureArguments(c.args);
            // For a case that should have failed this compares its expected error with "", so the
            // report shows the message that never came.
            EXPECT_EQ(c.error, "") << "accepted";
            if (c.check) {
                c.check(a);
            }
        } catch (const CaptureUsageError& e) {
            // Compares the whole message, not a part of it, so extra text such as a password
            // repeated at the end would fail the case.
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

// Each option's entry in the help tells its value, its bounds and its default.
TEST(CaptureUsage, EachEntryTellsWhatItsOptionTakes) {
    const std::string usage = CaptureUsage();
    // The bounds and defaults repeat those the parser tests rely on, such as 1024, 120 and 768, so
    // changing one in the parser means changing the help and this table as well.
    const struct {
        const char* option;
        std::vector<std::string> told;
    } entries[] = {
        {"--output", {"-o, --output FILE"}},
        {"--width", {"-w, --width PIXELS", "100 to 20000", "(default 1024)"}},
        {"--timeout", {"-t, --timeout SECONDS", "default 120 seconds", "0.5"}},
        {"--verbose", {"-v, --verbose", "engine's own messages"}},
        {"--user",
         {"--user NAME", "--password-file FILE", "--password PASSWORD", "ORBISK_PASSWORD"}},
        {"--ignore-certificate-errors", {"not valid"}},
        {"--user-agent", {"--user-agent TEXT"}},
        {"--header", {"--header 'NAME: VALUE'", "may be repeated"}},
        {"--cookies", {"--cookies FILE", "cookies.txt", "64 MiB"}},
        {"--color-scheme", {"--color-scheme light|dark", "(default light)"}},
        {"--media", {"--media screen|print", "(default screen)"}},
        {"--height", {"--height PIXELS", "100 to 20000", "(default 768)"}},
        {"--scale", {"--scale N", "1 to 4", "1.5"}},
        {"--output-dir", {"-d, --output-dir DIR"}},
        {"--input", {"-i, --input FILE", "- for standard input"}},
        {"--name", {"--name title|fixed:PREFIX", "the default"}},
        {"--format", {"--format png|jpg|webp|bmp", "png for a batch", "--output -"}},
        {"--colors", {"--colors 256", "as the window does"}},
        {"--quality", {"--quality N", "0 to 100", "default 60 for JPEG, 80 for WebP"}},
        {"--lossless", {"--lossless", "every pixel kept"}},
        {"--jobs", {"-j, --jobs N", "1 to 64", "one per processor core"}},
        {"--skip-existing", {"resumes"}},
        {"--gallery", {"DIR/index.html", "DIR/.thumbs", "--skip-existing"}},
        {"--help", {"-h, --help"}},
    };
    for (const auto& e : entries) {
        // Searching only the option's own entry matters where options share a phrase: "100 to
        // 20000" in the entry of --height must not satisfy the case of --width. An option missing
        // from the help gives an empty entry, so each of its words fails.
        const std::string entry = HelpEntry(usage, e.option);
        for (const std::string& word : e.told) {
            EXPECT_NE(entry.find(word), std::string::npos) << e.option << ": " << word << "\n"
                                                           << entry;
        }
    }
    // These two are looked for in the whole help, as they are not tied to the entry of one option.
    EXPECT_NE(usage.find("\"Title (2).png\""), std::string::npos) << usage;
    EXPECT_NE(usage.find("3 when some failed"), std::string::npos) << usage;
}

TEST(CaptureUsage, TellsTheOptionsThatActOnThePageInTheOrderTheyAct) {
    const std::string usage = CaptureUsage();
    size_t last = 0;
    // The names are searched together with their value words, so that a mere mention of an option
    // earlier in the text is not taken for its entry.
    for (const char* word : {"--javascript CODE|@FILE", "--wait-for JS", "--hide CSS",
                             "--wait SECONDS", "--selector CSS", "--padding PX"}) {
        const size_t at = usage.find(word);
        // Has to end the test: npos is the greatest size_t, so a missing word would pass the
        // comparison of order below.
        ASSERT_NE(at, std::string::npos) << word << "\n" << usage;
        EXPECT_GT(at, last) << word;
        last = at;
    }
}

TEST(ParseCaptureArguments, RefusesUsageMistakes) {
    // Only the type of the exception is checked here. The first cases lack an address or an
    // output, and "dir.png/o" has its extension on the directory, not on the file. Others go just
    // past a limit, such as a width of 99 or 20001, give a password without a user or from two
    // sources, or use a batch option such as --jobs with a single capture.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"http://x/"},
        {"--output", "o.png"},
        {"a", "--output"},
        {"a", "--output", "o.gif"},
        {"a", "--output", "dir.png/o"},
        {"a", "b", "--output", "o.png"},
        {"a", "--output", "o.png", "--width", "99"},
        {"a", "--output", "o.png", "--width", "20001"},
        {"a", "--output", "o.png", "--width", "12x"},
        {"a", "--output", "o.png", "--quality", "5"},
        {"a", "--output", "o.png", "--timeout"},
        {"a", "--output", "o.png", "--password", "pw"},
        {"a", "--output", "o.png", "--password-file", "f"},
        {"a", "--output", "o.png", "--user", "u", "--password", "pw", "--password-file", "f"},
        {"a", "--output", "o.png", "--user", ""},
        {"--output-dir", "out"},
        {"a", "--output-dir", ""},
        {"a", "--output-dir", "out", "--output", "o.png"},
        {"a", "--output-dir", "out", "--input", ""},
        {"a", "--output-dir", "out", "--jobs", "0"},
        {"a", "--output-dir", "out", "--jobs", "65"},
        {"a", "--output-dir", "out", "--jobs", "2x"},
        {"a", "--output-dir", "out", "--format", "gif"},
        {"a", "--output-dir", "out", "--name", "site"},
        {"a", "--output-dir", "out", "--password", "pw"},
        {"a", "--output", "o.png", "--skip-existing"},
        {"a", "--output", "o.png", "--jobs", "2"},
        {"--input", "list.txt", "--output", "o.png"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& word : args) {
            joined += word + " ";
        }
        EXPECT_THROW(ParseCaptureArguments(args), CaptureUsageError) << joined;
    }
}

TEST(ParseCaptureArguments, TakesAGalleryForABatchOnly) {
    EXPECT_FALSE(ParseCaptureArguments({"http://a/", "--output-dir", "out"}).gallery);
    // --gallery stands directly before the address to show that it takes no value. If it did, the
    // address would be used up and the batch would be left with no page.
    EXPECT_TRUE(
        ParseCaptureArguments({"--gallery", "http://a/", "--output-dir", "out", "--skip-existing"})
            .gallery);
    try {
        ParseCaptureArguments({"http://a/", "--gallery", "--output", "o.png"});
        // FAIL leaves the test at once, which suits a single check. The tests that loop over cases
        // use ADD_FAILURE so that the remaining cases still run.
        FAIL() << "a gallery was taken for one page";
    } catch (const CaptureUsageError& e) {
        EXPECT_STREQ(e.what(), "--gallery is for a batch written with --output-dir DIR");
    }
}

// The picture's format and encoding, for one page (from FILE's extension unless --format says)
// or a batch alike.
TEST(ParseCaptureArguments, ReadsThePicturesFormatAndEncoding) {
    using capture::CaptureFormat;
    struct Case {
        std::vector<std::string> args;
        CaptureFormat format;
        bool palettePng;
        int jpegQuality;
        int webpQuality;
        bool lossless;
    };
    // --quality sets both the JPEG and the WebP quality whichever format is chosen, so 95 for a
    // JPEG shows up twice; without it they stay at 60 and 80. --format wins over the extension, so
    // "o.png" with jpg gives a JPEG, and --lossless leaves the quality numbers alone.
    const Case cases[] = {
        {{"a", "-o", "o.png"}, CaptureFormat::Png, false, 60, 80, false},
        {{"a", "-o", "o.png", "--colors", "256"}, CaptureFormat::Png, true, 60, 80, false},
        {{"a", "-o", "o.jpg", "--quality", "95"}, CaptureFormat::Jpeg, false, 95, 95, false},
        {{"a", "-o", "o.WEBP"}, CaptureFormat::Webp, false, 60, 80, false},
        {{"a", "-o", "o.webp", "--quality=0"}, CaptureFormat::Webp, false, 0, 0, false},
        {{"a", "-o", "o.webp", "--lossless"}, CaptureFormat::Webp, false, 60, 80, true},
        {{"a", "-o", "picture", "--format", "webp"}, CaptureFormat::Webp, false, 60, 80, false},
        {{"a", "-o", "o.png", "--format", "jpg"}, CaptureFormat::Jpeg, false, 60, 80, false},
        {{"a", "-o", "-", "--format", "png", "--colors", "256"},
         CaptureFormat::Png,
         true,
         60,
         80,
         false},
        {{"a", "-d", "out", "--format", "jpg", "--quality", "30"},
         CaptureFormat::Jpeg,
         false,
         30,
         30,
         false},
        {{"a", "-d", "out", "--format", "webp", "--lossless"},
         CaptureFormat::Webp,
         false,
         60,
         80,
         true},
        {{"a", "-d", "out", "--colors", "256"}, CaptureFormat::Png, true, 60, 80, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& word : c.args) {
            joined += word + " ";
        }
        SCOPED_TRACE(joined);
        const CaptureArguments a = ParseCaptureArguments(c.args);
        EXPECT_EQ(a.format, c.format);
        EXPECT_EQ(a.encoding.palettePng, c.palettePng);
        EXPECT_EQ(a.encoding.jpegQuality, c.jpegQuality);
        EXPECT_EQ(a.encoding.webp.quality, c.webpQuality);
        EXPECT_EQ(a.encoding.webp.lossless, c.lossless);
    }
    // "-" as the output file means standard output. It has no extension to tell the format, so
    // --format has to be given with it.
    EXPECT_TRUE(ParseCaptureArguments({"a", "-o", "-", "--format", "bmp"}).ToStandardOutput());
    EXPECT_FALSE(ParseCaptureArguments({"a", "-o", "o.bmp"}).ToStandardOutput());
}

TEST(ParseCaptureArguments, RefusesAnEncodingTheFormatDoesNotHave) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // An encoding option is checked against the format finally chosen, including the default one:
    // a batch without --format writes PNG, so --quality is refused there. --lossless and --quality
    // exclude each other even for WebP, and --json is refused with "-" because both would write to
    // standard output.
    const Case cases[] = {
        {{"a", "-o", "-"}, "--output - needs the picture's format, given with --format"},
        {{"a", "-o", "-", "--format", "png", "--json"},
         "--json cannot share standard output with the picture of --output -"},
        {{"a", "-o", "o.jpg", "--colors", "256"}, "--colors 256 is for a PNG picture"},
        {{"a", "-o", "o.png", "--colors", "16"}, "--colors"},
        {{"a", "-o", "o.png", "--quality", "50"}, "--quality is for a JPEG or WebP picture"},
        {{"a", "-d", "out", "--quality", "50"}, "--quality is for a JPEG or WebP picture"},
        {{"a", "-o", "o.jpg", "--quality", "101"}, "--quality"},
        {{"a", "-o", "o.jpg", "--quality", "50.5"}, "--quality"},
        {{"a", "-o", "o.jpg", "--lossless"}, "--lossless is for a WebP picture"},
        {{"a", "-o", "o.webp", "--lossless", "--quality", "90"},
         "--quality is for a lossy WebP, not one written with --lossless"},
        {{"a", "-o", "o", "--format", "gif"}, "--format"},
        {{"a", "-o", "o.gif"},
         "the output file must end in .png, .jpg, .jpeg, .webp or .bmp (or --format names the "
         "format): o.gif"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& word : c.args) {
            joined += word + " ";
        }
        try {
            ParseCaptureArguments(c.args);
            ADD_FAILURE() << "taken: " << joined;
        } catch (const CaptureUsageError& e) {
            // Only a part of the message is looked for. Some cases give just the option's name,
            // which proves that the right option was blamed but leaves the wording free.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << joined << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace orbisk::cli
