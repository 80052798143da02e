#include "cli/core/CaptureArguments.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/TempDir.h"

namespace orbisk::cli {
namespace {

TEST(ParseCaptureArguments, ReadsAddressOutputAndWidth) {
    const auto a = ParseCaptureArguments({"http://x/", "--output", "out.PNG"});
    EXPECT_EQ(a.address, "http://x/");
    EXPECT_EQ(a.output, "out.PNG");
    EXPECT_EQ(a.format, capture::CaptureFormat::Png);
    EXPECT_EQ(a.width, 1024);
    const auto b =
        ParseCaptureArguments({"--width", "1200", "--output", "dir.v2/o.jpeg", "p.html"});
    EXPECT_EQ(b.address, "p.html");
    EXPECT_EQ(b.format, capture::CaptureFormat::Jpeg);
    EXPECT_EQ(b.width, 1200);
    EXPECT_EQ(ParseCaptureArguments({"a", "--output", "o.bmp"}).format,
              capture::CaptureFormat::Bmp);
}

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
    for (const char* value : {"0", "-1", "abc", "2s", "", "nan", "inf", "1e9"}) {
        SCOPED_TRACE(value);
        try {
            ParseCaptureArguments({"a", "--output", "o.png", "--timeout", value});
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_NE(std::string(e.what()).find("--timeout needs"), std::string::npos) << e.what();
        }
    }
}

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
    EXPECT_EQ(b.passwordFile, "f");
    EXPECT_FALSE(b.password);
}

TEST(ParseCaptureArguments, ReadsTheHostsNamedForTheLogin) {
    EXPECT_TRUE(ParseCaptureArguments({"a", "--output", "o.png"}).loginHosts.empty());
    const auto a = ParseCaptureArguments({"a", "--output", "o.png", "--user", "u", "--login-host",
                                          "Login.example.com", "--login-host", "[::1]:8080"});
    ASSERT_EQ(a.loginHosts.size(), 2u);
    EXPECT_EQ(a.loginHosts[0].host, "login.example.com");
    EXPECT_EQ(a.loginHosts[0].port, -1);
    EXPECT_EQ(a.loginHosts[1].host, "::1");
    EXPECT_EQ(a.loginHosts[1].port, 8080);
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
        args.insert(args.end(), c.options.begin(), c.options.end());
        try {
            ParseCaptureArguments(args);
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ReadCapturePassword, TakesThePasswordFromTheOptionTheFileOrTheEnvironment) {
    const test::TempDir dir;
    const std::string file = dir.File("password");
    test::WriteBytes(file, "from file\r\nsecond line ignored\n");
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
        ReadCapturePassword(arguments, c.environment);
        EXPECT_EQ(arguments.password, c.password);
    }
}

TEST(ParseCaptureArguments, AnUnknownOptionIsNamedWithoutItsValue) {
    try {
        ParseCaptureArguments({"a", "--output", "o.png", "--user", "u", "--password=s3cr3t"});
        ADD_FAILURE() << "accepted";
    } catch (const CaptureUsageError& e) {
        EXPECT_EQ(std::string(e.what()), "unknown option --password");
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
        CaptureArguments arguments = ParseCaptureArguments(args);
        try {
            ReadCapturePassword(arguments, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(CaptureUsage, TellsHowLongALoadMayTake) {
    const std::string usage = CaptureUsage();
    EXPECT_NE(usage.find("--timeout SECONDS"), std::string::npos) << usage;
    EXPECT_NE(usage.find("120 seconds"), std::string::npos) << usage;
    EXPECT_NE(usage.find("--verbose"), std::string::npos) << usage;
}

TEST(CaptureUsage, TellsTheLoginAndCertificateOptions) {
    const std::string usage = CaptureUsage();
    for (const char* word : {"--user NAME", "--password-file FILE", "--password PASSWORD",
                             "ORBISK_PASSWORD", "--ignore-certificate-errors"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word << "\n" << usage;
    }
}

TEST(CaptureUsage, TellsTheBatchOptionsAndExitStatuses) {
    const std::string usage = CaptureUsage();
    for (const char* word :
         {"--output-dir DIR", "--input FILE", "fixed:PREFIX", "png|jpg|bmp", "--jobs N",
          "--skip-existing", "Title (2).png", "3 when some failed"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word << "\n" << usage;
    }
}

TEST(ParseCaptureArguments, ReadsABatch) {
    const CaptureArguments plain = ParseCaptureArguments({"http://a/", "--output-dir", "out"});
    EXPECT_TRUE(plain.IsBatch());
    EXPECT_EQ(plain.addresses, std::vector<std::string>{"http://a/"});
    EXPECT_EQ(plain.outputDir, "out");
    EXPECT_EQ(plain.format, capture::CaptureFormat::Png);
    EXPECT_FALSE(plain.fixedPrefix);
    EXPECT_EQ(plain.jobs, 0);
    EXPECT_FALSE(plain.skipExisting);
    EXPECT_TRUE(plain.input.empty());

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

TEST(ParseCaptureArguments, RefusesUsageMistakes) {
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
    EXPECT_TRUE(
        ParseCaptureArguments({"--gallery", "http://a/", "--output-dir", "out", "--skip-existing"})
            .gallery);
    try {
        ParseCaptureArguments({"http://a/", "--gallery", "--output", "o.png"});
        FAIL() << "a gallery was taken for one page";
    } catch (const CaptureUsageError& e) {
        EXPECT_STREQ(e.what(), "--gallery is for a batch written with --output-dir DIR");
    }
    const std::string usage = CaptureUsage();
    for (const char* word : {"--gallery", "DIR/index.html", "DIR/.thumbs", "--skip-existing"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word << "\n" << usage;
    }
}

}  // namespace
}  // namespace orbisk::cli
