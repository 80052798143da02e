#include "cli/core/GalleryRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cli/core/JsonLine.h"
#include "files/AtomicFileWriter.h"
#include "files/FileText.h"

namespace orbisk::cli {

namespace {

// A member of a record: the lines hold strings, numbers, null and lists of strings only.
struct Value {
    std::string text;
    double number = 0;
    bool isNumber = false;
    std::vector<std::string> strings;
};

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Reads one line's object; every method returns false on text that is not such an object.
class RecordParser {
public:
    explicit RecordParser(std::string_view text) : text_(text) {}

    bool Object(std::map<std::string, Value>& members) {
        if (!Take('{')) {
            return false;
        }
        if (Take('}')) {
            return AtEnd();
        }
        do {
            std::string key;
            Value value;
            if (!String(key) || !Take(':') || !Member(value)) {
                return false;
            }
            members[key] = std::move(value);
        } while (Take(','));
        return Take('}') && AtEnd();
    }

private:
    void SkipBlanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool Take(char c) {
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool AtEnd() {
        SkipBlanks();
        return at_ == text_.size();
    }

    bool Member(Value& value) {
        SkipBlanks();
        if (text_.substr(at_).starts_with("null")) {
            at_ += 4;
            return true;
        }
        if (at_ < text_.size() && text_[at_] == '"') {
            return String(value.text);
        }
        if (Take('[')) {
            if (Take(']')) {
                return true;
            }
            do {
                std::string item;
                if (!String(item)) {
                    return false;
                }
                value.strings.push_back(std::move(item));
            } while (Take(','));
            return Take(']');
        }
        const char* first = text_.data() + at_;
        const auto [end, ec] = std::from_chars(first, text_.data() + text_.size(), value.number);
        if (ec != std::errc()) {
            return false;
        }
        at_ += size_t(end - first);
        value.isNumber = true;
        return true;
    }

    bool Hex4(uint32_t& code) {
        if (at_ + 4 > text_.size()) {
            return false;
        }
        const auto [end, ec] =
            std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        if (ec != std::errc() || end != text_.data() + at_ + 4) {
            return false;
        }
        at_ += 4;
        return true;
    }

    bool Escape(std::string& out) {
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        uint32_t code = 0;
        if (!Hex4(code)) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_).starts_with("\\u")) {
            at_ += 2;
            uint32_t low = 0;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
        return true;
    }

    bool String(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (c == '\\') {
                if (!Escape(out)) {
                    return false;
                }
            } else {
                out += c;
            }
        }
        return false;
    }

    std::string_view text_;
    size_t at_ = 0;
};

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

std::optional<GalleryEntry> EntryOf(std::string_view line) {
    std::map<std::string, Value> members;
    if (!RecordParser(line).Object(members)) {
        return std::nullopt;
    }
    const auto text = [&](const char* key) { return members[key].text; };
    const auto number = [&](const char* key, double otherwise) {
        const Value& value = members[key];
        return value.isNumber ? value.number : otherwise;
    };
    GalleryEntry entry;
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
    entry.warnings = members["warnings"].strings;
    return entry;
}

}  // namespace

std::string GalleryRecordLine(const GalleryEntry& entry) {
    JsonLine line;
    line.String("file", entry.file)
        .String("thumbnail", entry.thumbnail)
        .Integer("thumbnail_width", entry.thumbnailWidth)
        .Integer("thumbnail_height", entry.thumbnailHeight)
        .String("address", entry.address)
        .String("link", entry.link)
        .String("title", entry.title)
        .Integer("width", entry.width)
        .Integer("height", entry.height)
        .Integer("bytes", entry.bytes)
        .Number("seconds", entry.seconds)
        .Strings("warnings", entry.warnings);
    return line.Text();
}

std::vector<GalleryEntry> ReadGalleryRecords(std::string_view text) {
    std::vector<GalleryEntry> entries;
    std::map<std::string, size_t> byFile;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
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
        if (std::filesystem::is_regular_file(pictureFolder + entry.file, error)) {
            kept += GalleryRecordLine(entry);
            earlier_[entry.file] = std::move(entry);
        } else if (!entry.thumbnail.empty()) {
            std::filesystem::remove(thumbnails_ + entry.thumbnail, error);
        }
    }
    // Written back whole: what a batch ended outright cut short goes, and lines of pictures
    // since removed do not pile up.
    files::AtomicFileWriter::WriteStream(
        Path(), [&kept](std::ostream& stream) { stream << kept; },
        files::AtomicFileWriter::Link::Replace);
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
    while (done < line.size()) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        if (written > 0) {
            done += size_t(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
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
    earlier_[entry.file] = entry;
}

}  // namespace orbisk::cli
