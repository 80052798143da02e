/*
 * Checks how a batch is split into shards: reading K/N, taking it from the command line, hashing
 * an address to its shard, and feeding a list through each shard. The choice depends only on the
 * address text and the shard count, so separate runs agree without sharing state and repeats of an
 * address meet in one shard. The last test joins the shards' results again and compares them with
 * the whole list.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/core/AddressFeed.h"
#include "cli/core/AddressList.h"
#include "cli/core/AddressShard.h"
#include "cli/core/CaptureArguments.h"

namespace orbisk::cli {
namespace {

// The index counts from 0, so "3/4" is the last of four and "4/4" is refused. Signs, spaces and
// missing or extra parts are refused too. The count may reach 100000. 4294967297 is 2^32 + 1,
// which cut to 32 bits would become 1 and turn the text into a valid "0/1".
TEST(AddressShard, ReadsShardKOfN) {
    const struct {
        const char* text;
        bool valid;
        uint32_t index;
        uint32_t count;
    } cases[] = {
        {"0/4", true, 0, 4},       {"3/4", true, 3, 4},
        {"0/1", true, 0, 1},       {"99999/100000", true, 99999, 100000},
        {"4/4", false, 0, 0},      {"1/0", false, 0, 0},
        {"0/0", false, 0, 0},      {"-1/2", false, 0, 0},
        {"a/b", false, 0, 0},      {"2", false, 0, 0},
        {" 1/2", false, 0, 0},     {"1/2 ", false, 0, 0},
        {"1 /2", false, 0, 0},     {"+1/2", false, 0, 0},
        {"1/2/3", false, 0, 0},    {"/2", false, 0, 0},
        {"1/", false, 0, 0},       {"", false, 0, 0},
        {"0/100001", false, 0, 0}, {"0/4294967297", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto shard = AddressShard::Parse(c.text);
        // ASSERT ends the test on a mismatch, and the fields are read only when a shard was
        // parsed.
        ASSERT_EQ(shard.has_value(), c.valid) << '"' << c.text << '"';
        if (shard) {
            EXPECT_EQ(shard->index, c.index) << c.text;
            EXPECT_EQ(shard->count, c.count) << c.text;
        }
    }
}

TEST(AddressShard, IsABatchOptionWhoseMistakesAreNamed) {
    const CaptureArguments batch =
        ParseCaptureArguments({"--input", "list.txt", "--output-dir", "out", "--shard", "3/4"});
    ASSERT_TRUE(batch.shard);
    EXPECT_EQ(batch.shard->index, 3u);
    EXPECT_EQ(batch.shard->count, 4u);
    EXPECT_FALSE(ParseCaptureArguments({"a", "--output-dir", "out"}).shard);

    // In turn: an index out of range, a missing value, and a valid shard given with --output,
    // which names one file instead of a batch folder.
    const std::vector<std::vector<std::string>> mistakes = {
        {"a", "--output-dir", "out", "--shard", "4/4"},
        {"a", "--output-dir", "out", "--shard"},
        {"a", "--output", "o.png", "--shard", "0/2"},
    };
    for (const auto& args : mistakes) {
        try {
            ParseCaptureArguments(args);
            ADD_FAILURE() << "accepted " << args.back();
        } catch (const CaptureUsageError& e) {
            // The message must name the option, so that the user knows which argument to mend. An
            // exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find("--shard"), std::string::npos) << e.what();
        }
    }
    EXPECT_NE(CaptureUsage().find("--shard K/N"), std::string::npos);
    EXPECT_NE(CaptureUsage().find("$SLURM_ARRAY_TASK_ID"), std::string::npos);
}

// Worked out once with sha256sum (printf %s ADDRESS | sha256sum | cut -c1-16): the shards
// machines of an older version chose must stay where they were.
TEST(AddressShard, PutsAnAddressWhereItsSha256Says) {
    // The hash is the first 16 hex digits of the digest read as one number, and the expected shard
    // is its remainder by the count. The first hash ends in 0x57, or 87, and 87 mod 4 is 3.
    const struct {
        const char* address;
        uint64_t hash;
        uint32_t ofFour;
        uint32_t ofSeven;
    } cases[] = {
        {"http://example.com/", 0x2a1b402420ef4657, 3, 0},
        {"https://www.debian.org/", 0xa517aa4d680e559e, 2, 1},
        {"日本語.example/ページ", 0xb8345df6c9cb9056, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressShard::HashOf(c.address), c.hash) << c.address;
        // Asking every shard shows that exactly one holds the address.
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ((AddressShard{k, 4}.Holds(c.address)), k == c.ofFour) << c.address << k;
        }
        for (uint32_t k = 0; k < 7; ++k) {
            EXPECT_EQ((AddressShard{k, 7}.Holds(c.address)), k == c.ofSeven) << c.address << k;
        }
    }
}

// Every address of the list, each time it is given, as the batch of each shard takes them.
std::vector<std::string> ShardOf(const std::string& text, const std::vector<std::string>& given,
                                 AddressShard shard, size_t* inOthers) {
    std::istringstream in(text);
    // Declared after the stream and before the feed, so that the feed is destroyed first, while
    // the list and stream it was built on still exist.
    AddressList list(given, &in);
    const auto arrived = [] {};
    AddressFeed feed(list, 3, arrived, shard);
    std::vector<std::string> taken;
    std::string address;
    // Waiting falls through both checks and the loop asks again, since the arrival callback does
    // nothing. The count of other shards' addresses is read only after Ended, when it is final.
    for (;;) {
        const AddressFeed::State state = feed.Take(address);
        if (state == AddressFeed::State::Ended) {
            break;
        }
        if (state == AddressFeed::State::Given) {
            taken.push_back(address);
        }
    }
    *inOthers = feed.InOtherShards();
    return taken;
}

TEST(AddressShard, SharesAListOutOnceWithDuplicatesTogether) {
    std::string text = "\xEF\xBB\xBF# pages of the week\n\n";
    std::vector<std::string> addresses;
    for (int i = 0; i < 60; ++i) {
        addresses.push_back("http://site" + std::to_string(i) +
                            ".example/page?n=" + std::to_string(i * 7));
    }
    // Text that is no capturable address still belongs to a shard, so that one batch takes it and
    // it isn't lost.
    addresses.insert(addresses.end(), {"not an address", "javascript:alert(1)",
                                       "日本語.example/ページ", "http://example.com/"});
    for (const auto& address : addresses) {
        text += "  " + address + " \r\n";
    }
    // Given again, from the list and from the command line.
    text += "   # indented comment\n\t\nhttp://site3.example/page?n=21\nhttp://example.com/\n";
    const std::vector<std::string> given = {"http://example.com/", "http://given.example/"};
    std::map<std::string, int> expected;
    for (const auto& address : addresses) {
        ++expected[address];
    }
    ++expected["http://site3.example/page?n=21"];
    expected["http://example.com/"] += 2;
    ++expected["http://given.example/"];
    // Comes to 68: 64 addresses, two repeated lines and two from the command line. Blank lines and
    // comments don't count.
    size_t lines = 0;
    for (const auto& [address, times] : expected) {
        lines += size_t(times);
    }

    for (const uint32_t count : {1u, 4u, 7u}) {
        SCOPED_TRACE(count);
        std::map<std::string, int> seen;
        std::map<std::string, uint32_t> shardOf;
        for (uint32_t k = 0; k < count; ++k) {
            size_t inOthers = 0;
            const auto taken = ShardOf(text, given, {k, count}, &inOthers);
            EXPECT_EQ(inOthers, lines - taken.size());
            for (const auto& address : taken) {
                ++seen[address];
                // emplace keeps an existing entry, so at->second is the first shard that took the
                // address, and a repeat must come from that same shard.
                const auto [at, first] = shardOf.emplace(address, k);
                EXPECT_EQ(at->second, k) << address << " is in two shards";
            }
        }
        // Equal counts mean that no address was lost and none was taken more often than given.
        EXPECT_EQ(seen, expected);
    }
}

}  // namespace
}  // namespace orbisk::cli
