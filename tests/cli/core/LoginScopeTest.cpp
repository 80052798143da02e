/*
 * Checks which addresses a login covers. LoginHost::Parse turns text into a host and an optional
 * port, and LoginScope takes the page's address with a list of such hosts and answers for the
 * address that asks. The page's own site has to match in scheme, host and port, while a host named
 * without a port is covered on any port, under http and https alike.
 */
#include "cli/core/LoginScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbisk::cli {
namespace {

TEST(LoginHost, ReadsAHostWithAnOptionalPort) {
    // Accepted hosts come out in lower case and without brackets. An IPv6 address needs the
    // brackets, since otherwise its colons could not be told from the one before a port.
    const struct {
        const char* text;
        std::optional<std::string> host;  // nullopt when refused
        // -1 when the text names no port; not compared in the refused rows.
        int port;
    } cases[] = {
        {"example.com", "example.com", -1},
        {"Intranet.Example.COM:8080", "intranet.example.com", 8080},
        {"127.0.0.1:1", "127.0.0.1", 1},
        {"localhost:65535", "localhost", 65535},
        {"[::1]", "::1", -1},
        {"[FE80::1]:443", "fe80::1", 443},
        {"", std::nullopt, 0},
        {":80", std::nullopt, 0},
        {"host:", std::nullopt, 0},
        {"host:0", std::nullopt, 0},
        {"host:65536", std::nullopt, 0},
        {"host:8o", std::nullopt, 0},
        {"host:-1", std::nullopt, 0},
        {"::1", std::nullopt, 0},
        {"[::1", std::nullopt, 0},
        {"[::1]80", std::nullopt, 0},
        {"[host]", std::nullopt, 0},
        {"http://host", std::nullopt, 0},
        {"host/path", std::nullopt, 0},
        {"alice@host", std::nullopt, 0},
        {"two words", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LoginHost> parsed = LoginHost::Parse(c.text);
        // Asserted, so that a text wrongly accepted ends the test before *c.host reads an empty
        // optional.
        ASSERT_EQ(parsed.has_value(), c.host.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->host, *c.host);
            EXPECT_EQ(parsed->port, c.port);
        }
    }
}

TEST(LoginScope, CoversTheSiteOfTheAddressAndTheHostsNamed) {
    const AddressParts page{true, "http", "127.0.0.1", 8701};
    const std::vector<LoginHost> named = {{"intranet.example.com", -1}, {"10.0.0.2", 8443}};
    const struct {
        const char* label;
        AddressParts asking;
        bool alone;  // covered with no host named
        bool withNamed;
    } cases[] = {
        {"the page itself", {true, "http", "127.0.0.1", 8701}, true, true},
        {"the scheme in capitals", {true, "HTTP", "127.0.0.1", 8701}, true, true},
        {"another port", {true, "http", "127.0.0.1", 8702}, false, false},
        {"its default port", {true, "http", "127.0.0.1", -1}, false, false},
        {"https on the same port", {true, "https", "127.0.0.1", 8701}, false, false},
        {"another host", {true, "http", "127.0.0.2", 8701}, false, false},
        {"a named host on any port", {true, "https", "intranet.example.com", -1}, false, true},
        {"a named host in capitals", {true, "http", "Intranet.Example.com", 81}, false, true},
        {"a name that only ends like it",
         {true, "http", "xintranet.example.com", 80},
         false,
         false},
        {"a named host on its port", {true, "https", "10.0.0.2", 8443}, false, true},
        {"a named host on another port", {true, "https", "10.0.0.2", -1}, false, false},
        {"no address", {false, "", "", -1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The same address is asked about twice, so a row such as false, true shows that the named
        // hosts alone made the difference.
        EXPECT_EQ(LoginScope(page, {}).Covers(c.asking), c.alone);
        EXPECT_EQ(LoginScope(page, named).Covers(c.asking), c.withNamed);
    }
}

TEST(LoginScope, TheDefaultPortIsTheSameWhetherNamedOrNot) {
    // Port -1 stands for the scheme's default, here 443. The http address on 443 is still refused,
    // because the scheme differs even though the port agrees.
    const LoginScope scope({true, "https", "example.com", -1}, {});
    EXPECT_TRUE(scope.Covers({true, "https", "example.com", 443}));
    EXPECT_FALSE(scope.Covers({true, "http", "example.com", 443}));
    EXPECT_TRUE(LoginScope({true, "http", "example.com", 80}, {})
                    .Covers({true, "http", "example.com", -1}));
}

}  // namespace
}  // namespace orbisk::cli
