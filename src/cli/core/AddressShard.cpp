/*
 * Reads a shard written as index/count and maps an address to a number by its SHA-256, which is
 * the same on every run and machine.
 */
#include "cli/core/AddressShard.h"

#include <charconv>

#include "files/Sha256.h"

namespace orbisk::cli {

namespace {

std::optional<uint32_t> Number(std::string_view text) {
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be digits: "12x" stops early and a number beyond 32 bits gives an error,
    // so both are refused.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<AddressShard> AddressShard::Parse(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto index = Number(text.substr(0, slash));
    const auto count = Number(text.substr(slash + 1));
    // Indexes start at 0: with a count of 4, "0/4" to "3/4" are taken and "4/4" is not.
    if (!index || !count || *count < 1 || *count > kMaxCount || *index >= *count) {
        return std::nullopt;
    }
    return AddressShard{*index, *count};
}

uint64_t AddressShard::HashOf(std::string_view address) {
    const files::Sha256::Digest digest = files::Sha256::Of(address);
    uint64_t hash = 0;
    for (int i = 0; i < 8; ++i) {
        // The digest's first byte ends up highest: 01 02 and so on gives 0x0102...
        hash = hash << 8 | digest[i];
    }
    return hash;
}

std::string AddressShard::Name() const {
    return "shard " + std::to_string(index) + "/" + std::to_string(count);
}

}  // namespace orbisk::cli
