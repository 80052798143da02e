/*
 * Compresses known input through ParallelDeflate and inflates the result with zlib, for both
 * deflate libraries and several levels. ParallelCompress creates a deflater, feeds it in writes of
 * a given size, calls Finish and gathers what the sink receives. The sink is expected to get the
 * stream in order: header, a piece per chunk, a closing piece and the checksum trailer. Later
 * tests look at when pieces leave, at errors thrown by the sink and at a process short of memory.
 */
#include "imaging/ParallelDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/UnderDataLimit.h"

namespace orbisk::imaging {
namespace {

// Text-like bytes: runs from a small alphabet, so deflate finds matches across chunk seams.
std::vector<uint8_t> Sample(size_t size, uint32_t seed) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::vector<uint8_t> data;
    data.reserve(size);
    while (data.size() < size) {
        const auto value = static_cast<uint8_t>(random() % 6);
        data.insert(data.end(), std::min<size_t>(1 + random() % 40, size - data.size()), value);
    }
    return data;
}

struct Compressed {
    std::vector<uint8_t> stream;
    size_t pieces = 0;
};

constexpr DeflateLibrary kLibraries[] = {DeflateLibrary::Zlib, DeflateLibrary::Libdeflate};

const char* NameOf(DeflateLibrary library) {
    return library == DeflateLibrary::Zlib ? "zlib" : "libdeflate";
}

Compressed ParallelCompress(DeflateLibrary library, const std::vector<uint8_t>& input, int level,
                            unsigned threads, size_t chunkSize, size_t writeSize) {
    // The sink refers to out, so out is declared before the deflater and outlives it when an error
    // ends the call.
    Compressed out;
    ParallelDeflate deflater(library, level, threads, chunkSize,
                             [&out](std::span<const uint8_t> piece) {
                                 out.stream.insert(out.stream.end(), piece.begin(), piece.end());
                                 ++out.pieces;
                             });
    for (size_t at = 0; at < input.size(); at += writeSize) {
        deflater.Write(std::span(input).subspan(at, std::min(writeSize, input.size() - at)));
    }
    // The stream is complete after Finish, which delivers the chunks still in flight and the
    // trailer, so out must not be used earlier.
    deflater.Finish();
    return out;
}

// zlib's inflate over the whole stream; it also checks the Adler-32 trailer.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expectedSize) {
    // The spare byte lets a stream that inflates to too much show as a wrong size, and gives empty
    // input a buffer.
    std::vector<uint8_t> out(expectedSize + 1);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, stream.data(), stream.size()), Z_OK);
    out.resize(size);
    return out;
}

std::vector<uint8_t> SingleStream(const std::vector<uint8_t>& input, int level) {
    std::vector<uint8_t> out(compressBound(input.size()));
    uLongf size = out.size();
    EXPECT_EQ(compress2(out.data(), &size, input.data(), input.size(), level), Z_OK);
    out.resize(size);
    return out;
}

std::vector<std::pair<DeflateLibrary, int>> LibrariesAndLevels() {
    std::vector<std::pair<DeflateLibrary, int>> pairs;
    for (const DeflateLibrary library : kLibraries) {
        // Level 0 stores data uncompressed, so the joins between stored blocks are covered too.
        for (const int level : {9, Z_DEFAULT_COMPRESSION, 1, 0}) {
            pairs.emplace_back(library, level);
        }
    }
    return pairs;
}

TEST(ParallelDeflate, InflatesToTheInputWithItsAdlerAndZlibsHeader) {
    struct Case {
        const char* name;
        size_t size;
        size_t chunkSize;
        unsigned threads;
        size_t writeSize;
    };
    // Sizes on and beside a chunk boundary, and writes that do not line up with chunks, test where
    // the input is cut. Deflate can look back up to 32 KB, so a chunk of 5000 bytes is shorter
    // than the dictionary it could use.
    const Case cases[] = {
        {"empty input", 0, 1000, 2, 1},
        {"one byte", 1, 1000, 2, 1},
        {"less than a chunk", 700, 1000, 3, 13},
        {"exactly one chunk", 1000, 1000, 2, 1000},
        {"whole chunks only", 5000, 1000, 2, 333},
        {"one thread, many chunks", 20000, 1000, 1, 777},
        {"one-byte chunks", 3000, 1, 4, 7},
        {"chunks shorter than the dictionary", 200000, 5000, 3, 4097},
        {"writes larger than a chunk", 300000, 65536, 2, 100000},
        {"the writer's chunk size", 1500000, 262144, 4, 1201},
    };
    for (const Case& c : cases) {
        for (const auto& [library, level] : LibrariesAndLevels()) {
            SCOPED_TRACE(std::string(c.name) + ", " + NameOf(library) + " level " +
                         std::to_string(level));
            const std::vector<uint8_t> input = Sample(c.size, 5);
            const std::vector<uint8_t> stream =
                ParallelCompress(library, input, level, c.threads, c.chunkSize, c.writeSize).stream;
            // Two header bytes and four of Adler-32 must be there before the indexing below may
            // touch them.
            ASSERT_GE(stream.size(), 6u);
            EXPECT_EQ(Inflate(stream, input.size()), input);
            // The compressed blocks may differ from a single stream's, so the header and the
            // trailer alone are compared byte by byte.
            const std::vector<uint8_t> reference = SingleStream(input, level);
            EXPECT_EQ(stream[0], reference[0]);
            EXPECT_EQ(stream[1], reference[1]);
            EXPECT_TRUE(std::equal(stream.end() - 4, stream.end(), reference.end() - 4))
                << "Adler-32 trailer";
        }
    }
}

TEST(ParallelDeflate, ChunksSeeThePreviousChunksBytes) {
    // A 20 KB block repeated: without the previous chunk as dictionary every chunk would carry
    // the block again as literals.
    const std::vector<uint8_t> block = [] {
        std::mt19937 random(3);
        std::vector<uint8_t> b(20000);
        for (uint8_t& v : b) {
            v = static_cast<uint8_t>(random());
        }
        return b;
    }();
    std::vector<uint8_t> input;
    for (int i = 0; i < 30; ++i) {
        input.insert(input.end(), block.begin(), block.end());
    }
    const Compressed parallel = ParallelCompress(DeflateLibrary::Zlib, input, 9, 2, 65536, 4096);
    EXPECT_EQ(Inflate(parallel.stream, input.size()), input);
    // Input of 600,000 bytes makes ten chunks. The nine after the first would repeat about 170,000
    // bytes of random data as literals, far above the allowance of 2000.
    EXPECT_LT(parallel.stream.size(), SingleStream(input, 9).size() + 2000);
}

// Bytes no deflater can shrink: libdeflate's first, small output buffer is not enough, and its
// chunks end in stored blocks.
TEST(ParallelDeflate, IncompressibleChunksJoinToo) {
    std::mt19937 random(11);
    std::vector<uint8_t> input(600000);
    for (uint8_t& v : input) {
        v = static_cast<uint8_t>(random());
    }
    for (const auto& [library, level] : LibrariesAndLevels()) {
        SCOPED_TRACE(std::string(NameOf(library)) + " level " + std::to_string(level));
        const Compressed parallel = ParallelCompress(library, input, level, 2, 100000, 7000);
        EXPECT_EQ(Inflate(parallel.stream, input.size()), input);
    }
}

TEST(ParallelDeflate, PiecesLeaveBeforeTheInputEnds) {
    const std::vector<uint8_t> input = Sample(64 * 4096, 8);
    for (const DeflateLibrary library : kLibraries) {
        SCOPED_TRACE(NameOf(library));
        size_t pieces = 0;
        ParallelDeflate deflater(library, 9, 2, 4096,
                                 [&pieces](std::span<const uint8_t>) { ++pieces; });
        deflater.Write(input);
        // The header, and every piece but the at most two per thread still in flight.
        EXPECT_GE(pieces, 1u + 64 - 4);
        deflater.Finish();
        // The header, 64 full chunks, one closing piece and the trailer make 67. The input ends on
        // a chunk boundary, and the closing piece is still expected.
        EXPECT_EQ(pieces, 1u + 65 + 1);
    }
}

TEST(ParallelDeflate, SinkErrorEndsTheWriteAndStopsTheThreads) {
    const std::vector<uint8_t> input = Sample(50 * 1000, 9);
    // Call 0 is the header, 3 falls among the chunks, and 51 is the closing piece, after the
    // header and 50 chunks of 1000 bytes.
    for (const auto& [library, failAt] :
         {std::pair{DeflateLibrary::Zlib, size_t{0}}, std::pair{DeflateLibrary::Zlib, size_t{3}},
          std::pair{DeflateLibrary::Zlib, size_t{51}},
          std::pair{DeflateLibrary::Libdeflate, size_t{3}}}) {
        SCOPED_TRACE(std::string(NameOf(library)) + " " + std::to_string(failAt));
        size_t calls = 0;
        auto sink = [&](std::span<const uint8_t>) {
            if (calls++ == failAt) {
                throw std::runtime_error("Stream write error");
            }
        };
        try {
            // Declared inside the try block, the deflater is destroyed before the handler runs, so
            // its threads have to be stopped while the error is on its way out.
            ParallelDeflate deflater(library, 9, 3, 1000, sink);
            deflater.Write(input);
            deflater.Finish();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
    }
}

// Each thread's stack counts against the data limit: a worker per core of a many-core machine
// still fits a process whose memory is capped, and the stream is whole.
TEST(ParallelDeflate, WritesWithTheWorkersItCouldStart) {
    const std::vector<uint8_t> input = Sample(2 * 1000 * 1000, 11);
    for (const DeflateLibrary library : kLibraries) {
        SCOPED_TRACE(NameOf(library));
        // Stacks of 8 MiB for 24 workers would take 192 MiB, three times the limit, so some
        // threads may fail to start. The result is an exit status, which is why the check is
        // folded into 0 or 1 and uses no test macros.
        const int status = test::ExitStatusUnderDataLimit(64 * 1024 * 1024, [&] {
            const Compressed out = ParallelCompress(library, input, 6, 24, 65536, 100000);
            std::vector<uint8_t> inflated(input.size() + 1);
            uLongf size = inflated.size();
            return uncompress(inflated.data(), &size, out.stream.data(), out.stream.size()) ==
                               Z_OK &&
                           size == input.size() &&
                           std::equal(input.begin(), input.end(), inflated.begin())
                       ? 0
                       : 1;
        });
        EXPECT_EQ(status, 0) << "1: the stream is wrong, 100: the write failed";
    }
}

}  // namespace
}  // namespace orbisk::imaging
