#include "files/InputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>

#include "files/InputError.h"
#include "support/TempDir.h"

namespace orbisk::files {
namespace {

using test::TempDir;
using test::WriteBytes;

// The text read, or the error raised, opening path and reading it whole.
struct Read {
    std::string text;
    std::optional<InputError> error;
};

Read ReadWhole(const std::string& path, size_t limit, int* waits = nullptr) {
    try {
        InputFile file(path, [waits] {
            if (waits != nullptr) {
                ++*waits;
            }
        });
        return {file.ReadAll(limit), std::nullopt};
    } catch (const InputError& e) {
        return {{}, e};
    }
}

TEST(InputFile, ReadsAWholeFileOfAtMostItsLimit) {
    const TempDir dir;
    const struct {
        const char* name;
        std::string path;
        std::string bytes;  // written at path unless empty
        size_t limit;
        bool tooLarge;
    } cases[] = {
        {"under the limit", dir.File("under"), "abc", 4, false},
        {"at the limit", dir.File("at"), "abcd", 4, false},
        {"one byte over", dir.File("over"), "abcde", 4, true},
        {"many buffers at the limit", dir.File("long"), std::string(300000, 'x'), 300000, false},
        {"many buffers over", dir.File("longer"), std::string(300001, 'x'), 300000, true},
        {"empty", dir.File("empty"), "", 4, false},
        // A file that never ends is stopped at its limit, not read on.
        {"never ending", "/dev/zero", "", 1 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path.starts_with(dir.Path().string())) {
            WriteBytes(c.path, c.bytes);
        }
        const Read read = ReadWhole(c.path, c.limit);
        if (c.tooLarge) {
            ASSERT_TRUE(read.error);
            EXPECT_EQ(read.error->GetKind(), InputError::Kind::TooLarge);
            EXPECT_EQ(read.error->Limit(), c.limit);
            EXPECT_EQ(read.error->Line(), 0u);
        } else {
            ASSERT_FALSE(read.error) << read.error->what();
            EXPECT_EQ(read.text, c.bytes);
        }
    }
}

TEST(InputFile, WhatCannotBeReadIsRefusedWithTheSystemsReason) {
    const TempDir dir;
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {dir.File("missing"), ENOENT},
        {dir.Path().string(), EISDIR},
        {dir.File("missing/inside"), ENOENT},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Read read = ReadWhole(c.path, 100);
        ASSERT_TRUE(read.error);
        EXPECT_EQ(read.error->GetKind(), InputError::Kind::Unreadable);
        EXPECT_EQ(read.error->Error(), c.error);
    }
}

TEST(InputError, TellsLimitsInTheirUnits) {
    EXPECT_EQ(InputError::SizeText(64 * 1024 * 1024), "64 MiB");
    EXPECT_EQ(InputError::SizeText(4 * 1024), "4 KiB");
    EXPECT_EQ(InputError::SizeText(1536), "1536 bytes");
    EXPECT_EQ(InputError::SizeText(1), "1 byte");
}

// A named pipe that nobody writes to yet is told of once, then waited for: the writer who comes
// later is read whole.
TEST(InputFile, ANamedPipeWithoutAWriterIsToldOfThenWaitedFor) {
    const TempDir dir;
    const std::string pipe = dir.File("list");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer;
    int waits = 0;
    Read read;
    try {
        InputFile file(pipe, [&] {
            ++waits;
            writer = std::thread([&] {
                // Blocks until the reader's own open, which waits for it.
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, "http://a/\n", 10), 10);
                ::close(fd);
            });
        });
        read.text = file.ReadAll(100);
    } catch (const InputError& e) {
        read.error = e;
    }
    if (writer.joinable()) {
        writer.join();
    }
    ASSERT_FALSE(read.error) << read.error->what();
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(read.text, "http://a/\n");
}

// A pipe whose writer is there, whether it has written yet or not, is read with no word: a named
// pipe held open by its writer, and the shell's <(command), which reaches the program as
// /dev/fd/N.
TEST(InputFile, APipeWithAWriterIsReadWithoutAWord) {
    for (const bool named : {true, false}) {
        for (const bool writtenBefore : {true, false}) {
            SCOPED_TRACE(std::string(named ? "named" : "the shell's") +
                         (writtenBefore ? ", written before" : ", written after"));
            const TempDir dir;
            int ends[2] = {-1, -1};
            std::string path;
            if (named) {
                path = dir.File("list");
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                // For reading and writing, so that the open waits for no partner.
                ends[1] = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                ASSERT_GE(ends[1], 0);
            } else {
                ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
                path = "/proc/self/fd/" + std::to_string(ends[0]);
            }
            const auto write = [&] { ASSERT_EQ(::write(ends[1], "http://b/\n", 10), 10); };
            if (writtenBefore) {
                write();
            }
            int waits = 0;
            Read read;
            {
                InputFile file(path, [&] { ++waits; });
                // The writer closes its end only now: a named pipe nobody has open keeps nothing.
                std::thread writer([&] {
                    if (!writtenBefore) {
                        write();
                    }
                    ::close(ends[1]);
                });
                read.text = file.ReadAll(100);
                if (writer.joinable()) {
                    writer.join();
                }
            }
            EXPECT_EQ(waits, 0);
            EXPECT_EQ(read.text, "http://b/\n");
            if (ends[0] >= 0) {
                ::close(ends[0]);
            }
        }
    }
}

}  // namespace
}  // namespace orbisk::files
