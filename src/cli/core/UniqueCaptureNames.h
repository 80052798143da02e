#pragma once

#include <functional>
#include <set>
#include <string>

#include "capture/core/CaptureSettings.h"

namespace orbisk::cli {

// Gives the captures of one folder file names that no other capture has, so that none
// overwrites another: the name itself when free, else the name followed by " (2)", " (3)"...
// A name is taken when the folder has the file or a capture still being written holds it.
class UniqueCaptureNames {
public:
    // Whether the folder already has a file of this name.
    using FileExists = std::function<bool(const std::string& fileName)>;

    UniqueCaptureNames(capture::CaptureFormat format, FileExists exists);

    // Whether folder (ending with "/") has an entry of the name: a symbolic link too, whether
    // or not it leads anywhere, as a file written there would go where the link leads. In a
    // folder that cannot be looked into no name is taken: every name would be, and the write
    // fails with the reason instead.
    static FileExists InFolder(const std::string& folder);

    // The file name (name + number + extension) for a capture named name, held until Release.
    // The name is cut between two UTF-8 characters so that the number always fits in
    // kMaxFileNameBytes.
    std::string Hold(const std::string& name);
    // The file is written, or will not be.
    void Release(const std::string& fileName);

private:
    bool Taken(const std::string& fileName) const;

    capture::CaptureFormat format_;
    FileExists exists_;
    std::set<std::string> held_;
};

}  // namespace orbisk::cli
