/*
 * Keeps what is known of the written pictures in a file with one JSON object per line, so that a
 * later run can look them up. The constructor reads that file, drops the records whose picture is
 * gone, writes the rest back and opens the file for appending; Add then appends a line per entry.
 * Earlier answers from the map that both fill, keyed by the picture's file name. Opening rewrites
 * the file, so one batch at a time may hold it, which GalleryFolder ensures by taking its lock
 * first.
 */
#include "cli/core/GalleryRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "files/AtomicFileWriter.h"
#include "files/FileText.h"

namespace orbisk::cli {

namespace {

using Json = nlohmann::ordered_json;

// Refusing a leading dot shuts out . and .. as well as hidden files, and refusing / keeps the name
// in one folder. The constructor joins these names to a folder and may remove the file, so EntryOf
// has to check them first.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

std::optional<GalleryEntry> EntryOf(std::string_view line) {
    // The false turns exceptions off: text that is not JSON gives a discarded value, which is no
    // object either, so a damaged line is passed over.
    const Json members = Json::parse(line, nullptr, false);
    if (!members.is_object()) {
        return std::nullopt;
    }
    const auto text = [&](const char* key) {
        const auto found = members.find(key);
        return found != members.end() && found->is_string() ? found->get<std::string>()
                                                            : std::string();
    };
    // A member that is missing or not a number gives otherwise; this is how the null that
    // GalleryRecordLine writes for a time that is not finite comes back as 0.
    const auto number = [&](const char* key, double otherwise) {
        const auto found = members.find(key);
        return found != members.end() && found->is_number() ? found->get<double>() : otherwise;
    };
    const auto strings = [&](const char* key) {
        std::vector<std::string> items;
        if (const auto found = members.find(key); found != members.end() && found->is_array()) {
            for (const Json& item : *found) {
                if (item.is_string()) {
                    items.push_back(item.get<std::string>());
                }
            }
        }
        return items;
    };
    GalleryEntry entry;
    // The outcome is not in the record, so each one read counts as written; position is not stored
    // either and stays 0.
    entry.outcome = BatchTally::Outcome::Written;
    entry.file = text("file");
    entry.thumbnail = text("thumbnail");
    // A record that names anything but a plain file of the folder points nowhere else.
    if (!IsPlainFileName(entry.file) ||
        (!entry.thumbnail.empty() && !IsPlainFileName(entry.thumbnail))) {
        return std::nullopt;
    }
    entry.thumbnailWidth = int32_t(number("thumbnail_width", 0));
    entry.thumbnailHeight = int32_t(number("thumbnail_height", 0));
    entry.address = text("address");
    entry.link = text("link");
    entry.title = text("title");
    entry.width = int32_t(number("width", 0));
    entry.height = int32_t(number("height", 0));
    entry.bytes = int64_t(number("bytes", -1));
    entry.seconds = number("seconds", 0);
    entry.warnings = strings("warnings");
    return entry;
}

}  // namespace

std::string GalleryRecordLine(const GalleryEntry& entry) {
    Json line;
    line["file"] = entry.file;
    line["thumbnail"] = entry.thumbnail;
    line["thumbnail_width"] = entry.thumbnailWidth;
    line["thumbnail_height"] = entry.thumbnailHeight;
    line["address"] = entry.address;
    line["link"] = entry.link;
    line["title"] = entry.title;
    line["width"] = entry.width;
    line["height"] = entry.height;
    line["bytes"] = entry.bytes;
    // JSON has no infinity or NaN, hence null. Other times are rounded to milliseconds: 1.23456
    // becomes 1.235.
    line["seconds"] = std::isfinite(entry.seconds) ? Json(std::round(entry.seconds * 1000) / 1000)
                                                   : Json(nullptr);
    line["warnings"] = entry.warnings;
    // dump escapes line breaks inside strings, so one record is one line, which ReadGalleryRecords
    // relies on. The replace handler puts U+FFFD for bytes that are not UTF-8, where the default
    // would throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A later line for the same file takes the place of the earlier one: lines for a, b and again a
// give two entries, the newer a first and then b.
std::vector<GalleryEntry> ReadGalleryRecords(std::string_view text) {
    std::vector<GalleryEntry> entries;
    std::map<std::string, size_t> byFile;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its line break; end + 1 would then wrap to 0, remove nothing and
        // loop for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::optional<GalleryEntry> entry = EntryOf(line);
        if (!entry) {
            continue;
        }
        if (const auto found = byFile.find(entry->file); found != byFile.end()) {
            entries[found->second] = std::move(*entry);
        } else {
            byFile[entry->file] = entries.size();
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

GalleryRecords::GalleryRecords(const std::string& thumbnails, const std::string& pictureFolder)
    : thumbnails_(thumbnails) {
    struct stat link = {};
    if (::lstat(Path().c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        throw std::runtime_error("the gallery's record " + Path() +
                                 " is a symbolic link; a batch does not follow it (remove it, or "
                                 "write into another folder)");
    }
    std::string kept;
    for (GalleryEntry& entry : ReadGalleryRecords(files::ReadFileNotFollowingLinks(Path()))) {
        std::error_code error;
        // An error while looking counts as a missing picture, since this overload returns false
        // instead of throwing.
        if (std::filesystem::is_regular_file(pictureFolder + entry.file, error)) {
            kept += GalleryRecordLine(entry);
            // The line above has to be made before the entry is moved away. std::move itself only
            // casts, so entry.file is still whole when it serves as the key.
            earlier_[entry.file] = std::move(entry);
        } else if (!entry.thumbnail.empty()) {
            // A failure to remove is ignored; the thumbnail is then merely left behind.
            std::filesystem::remove(thumbnails_ + entry.thumbnail, error);
        }
    }
    // Written back whole: what a batch ended outright cut short goes, and lines of pictures
    // since removed do not pile up.
    files::AtomicFileWriter::WriteStream(
        Path(), [&kept](std::ostream& stream) { stream << kept; },
        files::AtomicFileWriter::Link::Replace);
    // Opened only after the rewrite, as a descriptor taken before would belong to the file that
    // was replaced. O_APPEND puts each line at the end.
    fd_ = ::open(Path().c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error("cannot write the gallery's record " + Path() + " (" +
                                 std::strerror(errno) + ")");
    }
}

GalleryRecords::~GalleryRecords() {
    ::close(fd_);
}

std::string GalleryRecords::Path() const {
    return thumbnails_ + kFileName;
}

std::optional<GalleryEntry> GalleryRecords::Earlier(const std::string& fileName) const {
    const auto found = earlier_.find(fileName);
    if (found == earlier_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void GalleryRecords::Add(const GalleryEntry& entry) {
    const std::string line = GalleryRecordLine(entry);
    size_t done = 0;
    // write may take only part of the line: of 300 bytes with 120 taken, the next call starts at
    // 120 with the 180 left.
    while (done < line.size()) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        if (written > 0) {
            done += size_t(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            // errno is kept before the write below can change it; a write of 0 bytes sets none,
            // hence EIO.
            const int error = written == 0 ? EIO : errno;
            // A line cut short is skipped when read back; the next one starts on a line of its
            // own.
            if (done > 0) {
                [[maybe_unused]] const ssize_t end = ::write(fd_, "\n", 1);
            }
            throw std::runtime_error("cannot add to the gallery's record " + Path() + " (" +
                                     std::strerror(error) + ")");
        }
    }
    // Reached only when the whole line has been written, so Earlier does not offer an entry whose
    // writing failed.
    earlier_[entry.file] = entry;
}

}  // namespace orbisk::cli
