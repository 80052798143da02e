/*
 * Checks which parsed addresses are accepted for capture and the exact refusal text for the rest.
 * Each row fills an AddressParts by hand, so no address is parsed here, and passes Refusal the
 * text the user would see, which its messages repeat. An empty refusal means accepted. The wording
 * depends on what is wrong: no usable scheme, a web scheme without a host, another scheme, a
 * script, or a NUL in the path.
 */
#include "cli/core/AddressParts.h"

#include <gtest/gtest.h>

#include <string>

namespace orbisk::cli {
namespace {

TEST(AddressParts, OnlyWebAddressesWithAHostAndFilesArePagesToCapture) {
    const struct {
        // Rows with four values leave the fifth member at its default; only the two %00 rows set
        // it. Scheme case must not matter: "HTTP" is accepted like "http", and "JavaScript" is
        // refused as a script like "javascript".
        AddressParts parts;
        // Must agree with the parts by hand, since nothing in the test compares the two.
        const char* shown;
        const char* refusal;  // empty when the address is captured
    } cases[] = {
        {{true, "http", "example.com", -1}, "example.com", ""},
        {{true, "https", "127.0.0.1", 8443}, "https://127.0.0.1:8443/", ""},
        {{true, "HTTP", "example.com", 80}, "HTTP://example.com:80/", ""},
        {{true, "file", "", -1}, "/tmp/page.html", ""},
        {{false, "", "", -1}, "not a url", "\"not a url\" is not a web address or a file"},
        {{false, "", "", -1}, "%zz", "\"%zz\" is not a web address or a file"},
        {{true, "", "", -1}, "page", "\"page\" is not a web address or a file"},
        {{true, "http", "", -1},
         "http://",
         "\"http://\" is not a web address or a file: it names no host"},
        {{true, "https", "", -1},
         "https:///path",
         "\"https:///path\" is not a web address or a file: it names no host"},
        {{true, "chrome", "gpu", -1},
         "chrome://gpu",
         "\"chrome://gpu\" is not a web address or a file; only http, https and file addresses "
         "are captured"},
        {{true, "about", "", -1},
         "about:blank",
         "\"about:blank\" is not a web address or a file; only http, https and file addresses "
         "are captured"},
        {{true, "data", "", -1},
         "data:text/html,x",
         "\"data:text/html,x\" is not a web address or a file; only http, https and file "
         "addresses are captured"},
        {{true, "view-source", "", -1},
         "view-source:http://x/",
         "\"view-source:http://x/\" is not a web address or a file; only http, https and file "
         "addresses are captured"},
        {{true, "javascript", "", -1},
         "javascript:alert(1)",
         "javascript:alert(1) is a script, not a page to capture"},
        {{true, "JavaScript", "", -1},
         "JavaScript:alert(1)",
         "JavaScript:alert(1) is a script, not a page to capture"},
        // The engine would drop the load in silence and leave the capture to its timeout.
        {{true, "http", "127.0.0.1", 8080, true},
         "http://127.0.0.1:8080/a%00b",
         "http://127.0.0.1:8080/a%00b has %00 (a NUL character) in its path, and the browser "
         "engine loads no such address"},
        {{true, "file", "", -1, true},
         "/tmp/a%00b.html",
         "/tmp/a%00b.html has %00 (a NUL character) in its path, and the browser engine loads "
         "no such address"},
    };
    // The trace names the failing row, and EXPECT lets the remaining rows run after a mismatch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.parts.Refusal(c.shown), c.refusal);
    }
}

}  // namespace
}  // namespace orbisk::cli
