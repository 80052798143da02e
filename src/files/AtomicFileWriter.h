#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "files/FileError.h"

namespace orbisk::files {

// Writes a file beside its target under a temporary name and renames it over the target only
// when Commit() is reached, so a failed write leaves no partial file and an existing file intact.
// A target that is a symbolic link is written through by default: the file the link names is
// replaced (or created, for a dangling link) and the link stays. A new file gets the mode
// open(O_CREAT, 0666) would give it; a replaced one keeps its permission bits. A target that is
// not a regular file (a device such as /dev/null, a named pipe, a folder) is refused: it cannot be
// replaced atomically. Every failure throws FileError naming the target and the reason.
// The file is written through Descriptor() (or a duplicate of it), never by opening TempPath()
// again: in a folder others may write in, the name could be a link by then. A termination signal
// removes the temporary file (TemporaryFiles); a file whose writer was ended outright is removed by
// RemoveAbandoned.
class AtomicFileWriter {
public:
    // What a target that is a symbolic link stands for.
    enum class Link {
        // The file it names: a path the user gave, which may lead anywhere on purpose.
        WriteThrough,
        // Only itself: a name the program chose in a folder where someone else may have put the
        // link. The link is replaced, and what it names is left alone.
        Replace,
        // Someone else's, as is anything at the name: a name the program chose free, which
        // nothing is to replace, a link nor a file. Whatever took the name meanwhile stays, and
        // the write fails with EEXIST.
        Keep,
    };

    // Where the file goes: what a link at the target stands for, and what goes with the file as
    // it takes its name. Made from a Link alone for most writers.
    struct Placement {
        Placement(Link link = Link::WriteThrough) : link(link) {}  // NOLINT: a Link is a Placement

        Link link;
        // Called on the writing thread once the file is whole and on the disk, just before it
        // takes its name, with termination signals held off until afterNaming has returned
        // (TemporaryFiles::UninterruptedStep): what it writes and the file are both on the disk
        // or, but for a crash, neither. What it raises fails the write and leaves no file.
        std::function<void()> beforeNaming;
        // Called after beforeNaming with whether the file then took its name.
        std::function<void(bool named)> afterNaming;
    };

    explicit AtomicFileWriter(const std::string& target, Placement placement = {});
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    const std::string& TempPath() const { return tempPath_; }
    // The temporary file, open for writing until Commit(), which closes it.
    int Descriptor() const { return fd_; }
    void Commit();

    // Writes the whole file through one stream. When write throws std::runtime_error after the
    // stream failed (a full disk), the error names the target and the system's reason instead.
    static void WriteStream(const std::string& target,
                            const std::function<void(std::ostream&)>& write,
                            const Placement& placement = {});

    // Removes the temporary files that writers ended outright (killed, or on a machine that went
    // down) left in folder, for the targets whose name isOwnTarget accepts: for a folder that only
    // the program writes in (a user's folder keeps a WritingJournal instead, which names the
    // files to remove). A file a live writer holds stays: a writer locks its file from its
    // creation until the file has its name or is gone. Links and files that cannot be opened stay
    // too.
    static void RemoveAbandoned(
        const std::string& folder,
        const std::function<bool(const std::string& targetName)>& isOwnTarget);

private:
    void NoteInJournal();
    // Gives the file its name; false, with errno set, when it did not take it.
    bool Rename();

    std::string target_;
    Placement placement_;
    std::string destination_;
    std::string folder_;
    std::string tempPath_;
    std::optional<mode_t> keptMode_;
    int fd_ = -1;
    int interruptEntry_ = -1;
    uint64_t journalNote_ = 0;
    bool committed_ = false;
};

}  // namespace orbisk::files
