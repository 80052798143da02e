#include <gtest/gtest.h>

#include <string>

#include "files/Sha256.h"

namespace orbisk::files {
namespace {

// The test vectors of FIPS 180-2's appendix B and NIST's examples, whole and in pieces that
// cross the 64-byte blocks and the padding's edges.
TEST(Sha256, GivesTheStandardDigests) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 60));
        EXPECT_EQ(Sha256::Hex(Sha256::Of(c.message)), c.digest);
        for (const size_t piece : {1, 7, 63, 64, 65}) {
            Sha256 hash;
            for (size_t at = 0; at < c.message.size(); at += piece) {
                hash.Add(std::string_view(c.message).substr(at, piece));
            }
            EXPECT_EQ(Sha256::Hex(hash.Finish()), c.digest) << "in pieces of " << piece;
        }
    }
}

// Messages whose padding fills their last block, or needs one more: 55, 56, 63 and 64 bytes.
TEST(Sha256, PadsMessagesAtTheEdgesOfABlock) {
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sha256::Hex(Sha256::Of(std::string(c.length, 'a'))), c.digest) << c.length;
    }
}

}  // namespace
}  // namespace orbisk::files
