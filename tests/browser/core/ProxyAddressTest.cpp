#include "ProxyAddress.h"

#include <gtest/gtest.h>

namespace orbisk::browser {
namespace {

TEST(ParseProxyAddress, AcceptsWhatUsersType) {
    const struct {
        const char* text;
        ProxyAddress expected;
    } cases[] = {
        {"proxy.example.com:8080", {"proxy.example.com", 8080}},
        {"http://proxy:3128", {"proxy", 3128}},
        {"HTTP://proxy:3128/", {"proxy", 3128}},
        {"  10.0.0.1:80  ", {"10.0.0.1", 80}},
        {"proxy", {"proxy", 80}},
        {"127.0.0.1:65535", {"127.0.0.1", 65535}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseProxyAddress(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(ParseProxyAddress, RefusesWhatCannotBeAProxy) {
    for (const char* text : {"", "   ", "proxy:", "proxy:0", "proxy:65536", "proxy:80a", ":8080",
                             "pro xy:80", "socks5://proxy:1080", "proxy:8080/path"}) {
        EXPECT_FALSE(ParseProxyAddress(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace orbisk::browser
