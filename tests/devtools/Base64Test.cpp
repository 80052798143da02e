/*
 * Holds DecodeBase64 to the exact bytes of valid texts and to a DevToolsError of kind Malformed
 * for the rest.
 */
#include "devtools/Base64.h"

#include <gtest/gtest.h>

#include "devtools/DevToolsError.h"

namespace orbisk::devtools {
namespace {

TEST(DecodeBase64, GivesTheBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"iVBORw0KGgo=", "\x89PNG\r\n\x1a\n"},
        {"AP8A/w==", std::string("\x00\xff\x00\xff", 4)},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(DecodeBase64(text), bytes) << text;
}

TEST(DecodeBase64, RefusesWhatIsNotStandardBase64) {
    // Among these are missing padding ("Zg"), padding before the end ("Zm=v"), a trailing newline
    // and the URL-safe letters "_" and "-".
    for (const char* text : {"Zm9", "Zm9v!", "Zm=v", "Zm9v\n", "Zg", "Zm9v_-8=", "=Zm9"}) {
        try {
            DecodeBase64(text);
            ADD_FAILURE() << "decoded " << text;
        } catch (const DevToolsError& error) {
            EXPECT_EQ(error.kind(), DevToolsError::Kind::Malformed) << text;
        }
    }
}

}  // namespace
}  // namespace orbisk::devtools
