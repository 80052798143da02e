#pragma once

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

namespace orbisk::files {

// A file a command reads as its input (a list, a script, a cookie or password file), read as a
// stream buffer so that it can be taken line by line or whole, never past a limit the caller sets.
// Errors are InputError: the system's reason, or the limit passed.
class InputFile : public std::streambuf {
public:
    // Opens path for reading. A named pipe that no program has open for writing yet is not waited
    // for in silence: waitingForWriter is called (to tell the user), then the open waits for the
    // writer. A pipe that is there already (the shell's <(command)) and other files open at once.
    // Raises InputError (Unreadable) with the system's reason, EISDIR for a folder.
    InputFile(const std::string& path, const std::function<void()>& waitingForWriter);
    // Reads what is open at descriptor, which the caller keeps and closes (standard input).
    explicit InputFile(int descriptor);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The rest of the file. Raises InputError (TooLarge) as soon as it would hold more than limit
    // bytes, having read at most one buffer beyond them.
    std::string ReadAll(size_t limit);

protected:
    // Raises InputError (Unreadable) when the system cannot read on.
    int_type underflow() override;

private:
    void WaitForAWriterIfNone(const std::string& path, const std::function<void()>& waiting);

    int fd_ = -1;
    bool owned_ = true;
    std::vector<char> buffer_;
};

}  // namespace orbisk::files
