#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/GalleryPage.h"

namespace orbisk::cli {

// What the galleries of one folder know of the pages written there, kept in
// .thumbs/pages.jsonl, one JSON line per page written: so that a batch that resumes shows the
// pages it skips as they were captured, thumbnail and all. A later line for the same file
// replaces an earlier one. A line that cannot be read (the last one of a batch ended outright,
// cut short) is left out.
class GalleryRecords {
public:
    static constexpr char kFileName[] = "pages.jsonl";

    // thumbnails is the folder of the thumbnails, ending with "/". Reads the records there, keeps
    // those whose picture is still in pictureFolder and writes them back whole, and opens the file
    // for adding lines. Raises std::runtime_error naming the file and the reason when it cannot
    // be written, or is a symbolic link.
    GalleryRecords(const std::string& thumbnails, const std::string& pictureFolder);
    ~GalleryRecords();
    GalleryRecords(const GalleryRecords&) = delete;
    GalleryRecords& operator=(const GalleryRecords&) = delete;

    // The entry an earlier batch recorded for the picture of that name.
    std::optional<GalleryEntry> Earlier(const std::string& fileName) const;
    // Adds the entry of a page written. Raises std::runtime_error naming the file and the reason
    // when the line could not be written whole.
    void Add(const GalleryEntry& entry);

private:
    std::string Path() const;

    std::string thumbnails_;
    std::map<std::string, GalleryEntry> earlier_;  // by the picture's file name
    int fd_ = -1;
};

// The entry as one JSON line, line break included.
std::string GalleryRecordLine(const GalleryEntry& entry);
// The entries of the lines that can be read, in their order; a later line for the same file
// replaces the earlier one where it stood.
std::vector<GalleryEntry> ReadGalleryRecords(std::string_view text);

}  // namespace orbisk::cli
