#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbisk::files {

// SHA-256 (FIPS 180-4) of bytes given in as many pieces as they come.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();

    void Add(std::string_view bytes);
    // The digest of everything added; the hash is then spent.
    Digest Finish();

    static Digest Of(std::string_view bytes);
    // The digest in lowercase hexadecimal, as sha256sum prints it.
    static std::string Hex(const Digest& digest);

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> block_{};
    size_t blockUsed_ = 0;
    uint64_t length_ = 0;  // bytes added
};

}  // namespace orbisk::files
