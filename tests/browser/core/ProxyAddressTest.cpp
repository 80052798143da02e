/*
 * Checks how a typed proxy setting becomes a host and port, which hosts go around the proxy, and
 * what the user is told when the setting cannot be used. Accepted and refused texts sit in two
 * parameter tables, each run through one test body and sharing one function that names the cases.
 * The bypass rules and the messages are plain tests that call their functions directly.
 */
#include "browser/core/ProxyAddress.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace orbisk::browser {
namespace {

// A case's name for the test's own: the text it reads, letters and digits kept, after its place
// in the table, so that every case is its own test and says what it reads.
std::string CaseName(size_t index, std::string_view text) {
    // The index keeps names unique and never empty: the texts "" and "   " would otherwise leave
    // nothing, or only underscores. "proxy:0" at index 3 becomes "3proxy_0".
    std::string name = std::to_string(index);
    for (const char c : text) {
        // GoogleTest allows no punctuation in these names. The cast matters because isalnum is
        // undefined for negative char values.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

struct Accepted {
    const char* text;
    ProxyAddress expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Accepted; failures then show the text instead of raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class AcceptsWhatUsersType : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptsWhatUsersType, AsTheProxyItNames) {
    const auto parsed = ParseProxyAddress(GetParam().text);
    // Must be fatal, since the next line dereferences the result.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, GetParam().expected);
}

// A missing port reads as 80, brackets around an IPv6 host are dropped, and 65535 is the highest
// port. In a list, the name before "=" picks the entry: "socks=s:1080;ftp=c:3" skips the socks
// entry and gives c with port 3.
INSTANTIATE_TEST_SUITE_P(ParseProxyAddress, AcceptsWhatUsersType,
                         testing::ValuesIn(std::vector<Accepted>{
                             {"proxy.example.com:8080", {"proxy.example.com", 8080}},
                             {"http://proxy:3128", {"proxy", 3128}},
                             {"HTTP://proxy:3128/", {"proxy", 3128}},
                             {"https://proxy.example.com:8443", {"proxy.example.com", 8443}},
                             {"HTTPS://proxy:3128/", {"proxy", 3128}},
                             {"  10.0.0.1:80  ", {"10.0.0.1", 80}},
                             {"proxy", {"proxy", 80}},
                             {"127.0.0.1:65535", {"127.0.0.1", 65535}},
                             {"[::1]:8080", {"::1", 8080}},
                             {"[::1]", {"::1", 80}},
                             {"http://[2001:db8::1]:3128/", {"2001:db8::1", 3128}},
                             {"[::ffff:10.0.0.1]:8080", {"::ffff:10.0.0.1", 8080}},
                             // Lists by protocol: the http entry wherever it stands.
                             {"http=127.0.0.1:8899", {"127.0.0.1", 8899}},
                             {"http=a:1;https=b:2", {"a", 1}},
                             {"https=b:2;http=a:1", {"a", 1}},
                             {"HTTP=a:1", {"a", 1}},
                             {" http=a:1 ; https=b:2 ;", {"a", 1}},
                             {"https=b:2 ftp=c:3 http=a:1", {"a", 1}},
                             {"http=http://a:1/", {"a", 1}},
                             {"http=[::1]:8080;https=[::1]:8443", {"::1", 8080}},
                             // Without one, the first entry whose proxy speaks HTTP.
                             {"https=b:2;ftp=c:3", {"b", 2}},
                             {"socks=s:1080;ftp=c:3", {"c", 3}},
                         }),
                         [](const testing::TestParamInfo<Accepted>& info) {
                             return CaseName(info.index, info.param.text);
                         });

class RefusesWhatCannotBeAProxy : public testing::TestWithParam<const char*> {};

TEST_P(RefusesWhatCannotBeAProxy, AndReadsNothing) {
    EXPECT_FALSE(ParseProxyAddress(GetParam()).has_value()) << '"' << GetParam() << '"';
}

INSTANTIATE_TEST_SUITE_P(
    ParseProxyAddress, RefusesWhatCannotBeAProxy,
    testing::Values("", "   ", "proxy:", "proxy:0", "proxy:65536", "proxy:80a", ":8080",
                    "pro xy:80", "socks5://proxy:1080", "ftp://proxy:21", "proxy:8080/path",
                    "::1:8080", "[::1", "[::1]8080", "[::1]:", "[]:8080", "[proxy]:8080", "[::1]:0",
                    // A list whose chosen entry cannot be used is not read past it.
                    "http=proxy:0;https=b:2", "http=;https=b:2", "socks=s:1080", "=a:1",
                    "http = a:1", "http=a:1;b:2"),
    [](const testing::TestParamInfo<const char*>& info) {
        return CaseName(info.index, info.param);
    });

TEST(BypassesProxy, LoopbackLinkLocalAndNamesWithoutADot) {
    const struct {
        const char* host;
        bool bypasses;
    } cases[] = {
        {"127.0.0.1", true},     {"127.1.2.3", true},      {"[::1]", true},
        {"::1", true},           {"169.254.1.1", true},    {"fe80::1", true},
        {"intranet", true},      {"localhost", true},      {"app.localhost", true},
        {"LOCALHOST", true},     {"example.com", false},   {"orbisk.test", false},
        {"10.0.0.1", false},     {"[2001:db8::1]", false}, {"2001:db8::1", false},
        {"example.com.", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BypassesProxy(c.host), c.bypasses) << c.host;
    }
}

TEST(UnusableProxyMessages, NameTheAddressButNotAPageOfIt) {
    EXPECT_EQ(UnusableProxyStatus("proxy:0"),
              "プロキシのアドレス「proxy:0」は使えないため、ページを開きません"
              "（設定で「ホスト名:ポート番号」を入力してください）");
    // Blank text gets its own wording, as quoting it would show nothing useful.
    EXPECT_EQ(UnusableProxyStatus("  "),
              "プロキシのアドレスが空のため、ページを開きません"
              "（設定で「ホスト名:ポート番号」を入力してください）");
    const std::string long_(500, 'x');
    const std::string shown = UnusableProxyStatus(long_);
    EXPECT_NE(shown.find(std::string(60, 'x') + "…」"), std::string::npos);
    // Together with the check above, this pins the cut at exactly 60 characters of the 500.
    EXPECT_EQ(shown.find(std::string(61, 'x')), std::string::npos);
    // A cut never splits a character: byte 60 falls inside the twentieth.
    std::string wide = "x";
    std::string kept = "x";
    // Each あ takes three bytes in UTF-8, so "x" and nineteen of them make 58 bytes; the twentieth
    // would end at byte 61 and is dropped whole.
    for (int i = 0; i < 30; ++i) {
        wide += "あ";
        if (i < 19)
            kept += "あ";
    }
    // The opening bracket in the search ties the match to the start of the quoted address, so
    // nothing can be missing before it.
    EXPECT_NE(UnusableProxyStatus(wide).find("「" + kept + "…」"), std::string::npos);
    EXPECT_NE(UnusableProxyHint("x"), UnusableProxyHint(""));
}

}  // namespace
}  // namespace orbisk::browser
