#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "devtools/DevToolsError.h"
#include "devtools/PipeTransport.h"
#include "devtools/UniqueFd.h"

namespace orbisk::devtools {

// The transport on one side of two pipes; the test plays the browser on the other.
struct PipePeer {
    explicit PipePeer(size_t maxMessageBytes = PipeTransport::kDefaultMaxMessageBytes) {
        int toUs[2], fromUs[2];
        if (::pipe2(toUs, O_CLOEXEC) != 0 || ::pipe2(fromUs, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        writes = UniqueFd(toUs[1]);
        reads = UniqueFd(fromUs[0]);
        transport = std::make_unique<PipeTransport>(UniqueFd(toUs[0]), UniqueFd(fromUs[1]),
                                                    maxMessageBytes);
    }

    void Write(const std::string& bytes) const {
        ASSERT_EQ(::write(writes.Get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    // Everything the transport sent, up to the n-th NUL.
    std::string ReadUntilNul(int n = 1) const {
        std::string bytes;
        char chunk[65536];
        while (n > 0) {
            const ssize_t got = ::read(reads.Get(), chunk, sizeof chunk);
            if (got <= 0)
                break;
            for (ssize_t i = 0; i < got; ++i)
                n -= chunk[i] == '\0';
            bytes.append(chunk, static_cast<size_t>(got));
        }
        return bytes;
    }

    UniqueFd writes;
    UniqueFd reads;
    std::unique_ptr<PipeTransport> transport;
};

// The kind of the DevToolsError that call throws; none when it throws none.
inline std::optional<DevToolsError::Kind> ErrorKindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const DevToolsError& error) {
        return error.kind();
    }
    return std::nullopt;
}

inline std::string Nul(std::string text) {
    text.push_back('\0');
    return text;
}

}  // namespace orbisk::devtools
