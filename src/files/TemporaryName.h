#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace orbisk::files {

// The names a writer gives the file it is writing beside its target, "." + name + "." + six
// letters or digits: hidden, so that a file manager does not show the half-written file.

// The start of the temporary name for targetName, up to its random suffix: the target's name cut
// short enough that the dots and the suffix keep the whole within the file system's limit even
// when the target's name is at that limit. The cut falls between UTF-8 characters.
std::string TemporaryStem(const std::string& targetName);

// A suffix for TemporaryStem, random enough that another writer does not guess it.
std::string RandomTemporarySuffix();

// The target's name that a temporary name carries; empty for a name no writer gives.
std::string TargetOfTemporaryName(const std::string& name);

// Which file a descriptor holds, as far as the file system tells: its inode and, where kept, the
// time it was made in nanoseconds (0 where not), as inodes are given again once a file is gone.
struct FileIdentity {
    ino_t inode = 0;
    uint64_t born = 0;
};
FileIdentity IdentityOf(int fd);

// Removes the file of this name in the open folder unless a live writer holds it (a writer locks
// its file from its creation until it has its name or is gone). A link or a file that cannot be
// opened stays. Given an identity, the file is removed only while it is that very file: a name
// noted by an earlier writer may since have been given to a file of someone else's.
void RemoveUnlessHeld(int folder, const std::string& name, FileIdentity identity = {});

}  // namespace orbisk::files
