#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace orbisk::files {

// The folder's list of the temporary files its writers have open (DIR/.orbisk-writing), kept
// while a batch writes there. A batch ended outright (kill -9, a machine that went down) leaves
// the names of its half-written files in it, and the next batch in the folder removes those
// files and no others: a user's own hidden file is never taken for a half-written one by its
// name alone, and a folder no batch has written holds nothing to remove. Each line is the file's
// inode, the time it was made (FileIdentity) and its name, with a space between; the list is
// emptied whenever no writer has a file open.
// The list is locked while it is kept, which keeps a second batch out of the folder.
class WritingJournal {
public:
    static constexpr char kFileName[] = ".orbisk-writing";

    // Opens the folder's list, making it when missing, and locks it. Raises FileError naming it
    // and the reason when it cannot be kept: a symbolic link or not a regular file (someone who
    // can write in the folder could have made it lead anywhere), no permission; with EBUSY when
    // another process keeps it.
    explicit WritingJournal(const std::string& folder);
    ~WritingJournal();
    WritingJournal(const WritingJournal&) = delete;
    WritingJournal& operator=(const WritingJournal&) = delete;

    // Removes the files that earlier writers, ended outright, left under the names the list
    // gives, unless a live writer holds them or the name has since been given to another file,
    // and empties the list.
    void RemoveAbandoned();

    // For the writers: the temporary file name, just made in folder and open as fd, is noted in
    // the folder's list when one is kept. The number given back is for NoteGone; 0 when nothing
    // was noted.
    static uint64_t NoteMade(const std::string& folder, const std::string& name, int fd);
    // The temporary file is gone, or has its final name.
    static void NoteGone(uint64_t note);

private:
    void Note(uint64_t note, const std::string& line);
    void Append(const std::string& line);
    bool Forget(uint64_t note);

    std::string path_;
    int fd_ = -1;
    int folder_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::map<uint64_t, std::string> open_;  // the lines of the files open, by their note
    size_t written_ = 0;                    // bytes in the list
};

}  // namespace orbisk::files
