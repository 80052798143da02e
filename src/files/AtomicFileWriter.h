#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace orbisk::files {

// Writes a file beside its target under a temporary name and renames it over the target only
// when Commit() is reached, so a failed write leaves no partial file and an existing file intact.
// The writer opens TempPath() with its own stream and closes it before Commit().
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    const std::string& TempPath() const { return tempPath_; }
    void Commit();

    // Writes the whole file through one stream; throws std::runtime_error naming the path when the
    // file cannot be created or written.
    static void WriteStream(const std::string& target,
                            const std::function<void(std::ostream&)>& write);

private:
    std::string target_;
    std::string tempPath_;
    bool committed_ = false;
};

}  // namespace orbisk::files
