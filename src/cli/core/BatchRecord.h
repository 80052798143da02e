#pragma once

#include <map>
#include <optional>
#include <string>

namespace orbisk::cli {

// What the batches written into one folder have written there, kept in the folder's
// .orbisk-batch file: one line per page written, its file name, a tab and its address. It lets a
// batch resume: an address is done when its file is still in the folder. A line that names no
// plain file of the folder (a path, a hidden name) is ignored, so that an edited record cannot
// point a batch elsewhere.
class BatchRecord {
public:
    static constexpr char kFileName[] = ".orbisk-batch";

    // folder ends with "/". Raises std::runtime_error naming the record and the reason when it
    // cannot be opened for adding lines, or when it is a symbolic link: someone who can write in
    // the folder could have made it lead to any file of the user's.
    explicit BatchRecord(const std::string& folder);
    ~BatchRecord();
    BatchRecord(const BatchRecord&) = delete;
    BatchRecord& operator=(const BatchRecord&) = delete;

    // Reads what earlier batches wrote; a missing record is an empty one.
    void ReadEarlierBatches();
    // The file that an earlier batch wrote for address and that is still in the folder.
    std::optional<std::string> WrittenFile(const std::string& address) const;
    // Adds the line and returns once it is on the disk, so that a batch interrupted later still
    // knows it. Raises std::runtime_error naming the record and the system's reason when the line
    // could not be written whole (a full disk); the record then holds no part of it. An address
    // with a line break is not recorded.
    void Add(const std::string& fileName, const std::string& address);

private:
    std::string Path() const;
    std::string RecordText() const;
    void Append(const std::string& line);

    std::string folder_;
    std::map<std::string, std::string> earlier_;  // address to file name
    int fd_ = -1;
};

}  // namespace orbisk::cli
