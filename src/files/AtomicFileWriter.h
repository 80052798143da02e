#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace orbisk::files {

// Writes a file beside its target under a temporary name and renames it over the target only
// when Commit() is reached, so a failed write leaves no partial file and an existing file intact.
// A target that is a symbolic link is written through: the file the link names is replaced (or
// created, for a dangling link) and the link stays. A new file gets the mode open(O_CREAT, 0666)
// would give it; a replaced one keeps its permission bits. A target that is not a regular file (a
// device such as /dev/null, a named pipe, a folder) is refused: it cannot be replaced atomically.
// Every failure throws std::runtime_error naming the target and the reason.
// The writer opens TempPath() with its own stream and closes it before Commit(). A termination
// signal removes the temporary file (TemporaryFiles).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    const std::string& TempPath() const { return tempPath_; }
    void Commit();

    // Writes the whole file through one stream. When write throws std::runtime_error after the
    // stream failed (a full disk), the error names the target and the system's reason instead.
    static void WriteStream(const std::string& target,
                            const std::function<void(std::ostream&)>& write);

private:
    std::string target_;
    std::string destination_;
    std::string folder_;
    std::string tempPath_;
    std::optional<mode_t> keptMode_;
    int fd_ = -1;
    int interruptEntry_ = -1;
    bool committed_ = false;
};

}  // namespace orbisk::files
