#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk::cli {

// One of count shards of a batch's addresses, so that machines that are given the same list
// and each a shard of their own capture every address once between them without talking to
// each other. An address belongs to the shard its hash falls in: the first 8 bytes of the
// SHA-256 of the address as the list gives it, read as a big-endian number, modulo count. The
// hash is the same on every machine and in every version, and an address given twice falls in
// the same shard twice.
struct AddressShard {
    static constexpr uint32_t kMaxCount = 100000;

    uint32_t index = 0;  // 0 to count - 1, as Slurm's array task ids and Kubernetes' indices
    uint32_t count = 1;

    // "K/N" with 0 <= K < N <= 100000, digits only; nullopt otherwise.
    static std::optional<AddressShard> Parse(std::string_view text);
    static uint64_t HashOf(std::string_view address);

    bool Holds(std::string_view address) const { return HashOf(address) % count == index; }
    // "shard 1/4"
    std::string Name() const;
};

}  // namespace orbisk::cli
