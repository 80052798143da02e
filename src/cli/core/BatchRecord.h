#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orbisk::cli {

// What the batches written into one folder have written there, kept in the folder's
// .orbisk-batch file: one line per page written, its file name, a tab and its address. It lets a
// batch resume: an address is done when its file is still in the folder. A line that names no
// plain file of the folder (a path, a hidden name) is ignored, so that an edited record cannot
// point a batch elsewhere. A file belongs to the last line that names it: a line whose file did
// not take its name (a batch ended outright in between) is outdone by the page that later took
// the name. An address holds no line break nor NUL there: those are written as %0D, %0A and %00.
class BatchRecord {
public:
    static constexpr char kFileName[] = ".orbisk-batch";

    // folder ends with "/". Raises std::runtime_error naming the record and the reason when it
    // cannot be opened for adding lines, or when it is a symbolic link or not a regular file (a
    // named pipe would hold the batch for good): someone who can write in the folder could have
    // made it lead to any file of the user's.
    explicit BatchRecord(const std::string& folder);
    ~BatchRecord();
    BatchRecord(const BatchRecord&) = delete;
    BatchRecord& operator=(const BatchRecord&) = delete;

    // Reads what earlier batches wrote; a missing record is an empty one.
    void ReadEarlierBatches();
    // The file that an earlier batch wrote for address and that is still in the folder.
    std::optional<std::string> WrittenFile(const std::string& address) const;

    // Adds the line and returns once it is on the disk, so that a batch interrupted later still
    // knows it; on any thread. Raises files::FileError naming the record and the system's reason
    // when the line could not be written whole (a full disk); the record then holds no part of it.
    void Add(const std::string& fileName, const std::string& address);

    // Add for a file about to take its name: the line stays the record's last until EndAdding,
    // which takes it back when the file did not take its name. Raises as Add; no EndAdding then.
    void BeginAdding(const std::string& fileName, const std::string& address);
    void EndAdding(bool named);

    // The address as a line of the record holds it.
    static std::string Escaped(const std::string& address);

private:
    std::string Path() const;
    std::string RecordText() const;
    // The record's size before the line.
    off_t Append(const std::string& line);

    std::string folder_;
    std::map<std::string, std::string> earlier_;  // address, as escaped, to file name
    int fd_ = -1;
    std::mutex adding_;
    off_t beforeAdding_ = 0;
};

}  // namespace orbisk::cli
