#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/BatchTally.h"

namespace orbisk::cli {

// One page of a batch as its gallery shows it.
struct GalleryEntry {
    int position = 0;     // where the page stands in the batch's list, from 0
    std::string address;  // as shown: without a password
    // The address as the engine loaded it, for the link; no link when empty or not http, https
    // or file.
    std::string link;
    std::string title;
    BatchTally::Outcome outcome = BatchTally::Outcome::Failed;
    std::string file;  // the picture's name in the batch's folder; none when empty
    // The name of its thumbnail in the folder's kThumbnailFolder; none when empty.
    std::string thumbnail;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    int64_t bytes = -1;  // unknown when negative
    double seconds = 0;
    std::vector<std::string> warnings;
    std::string error;  // why the page was not written
};

// How far the batch has come when the page is written.
struct GalleryProgress {
    int inProgress = 0;
    bool finished = false;
    double seconds = 0;  // the batch's time, once finished
};

// Where the thumbnails and the gallery's records are kept in the batch's folder.
inline constexpr std::string_view kThumbnailFolder = ".thumbs";
inline constexpr std::string_view kGalleryFileName = "index.html";
// The mark by which a batch knows a gallery page as one of its own, and may replace it.
inline constexpr std::string_view kGalleryGenerator =
    "<meta name=\"generator\" content=\"orbisk --gallery\">";

// The gallery: one HTML page that opens from the folder with nothing from elsewhere, a contact
// sheet of thumbnails in the list's order that can be sorted by title or status without a script,
// the failed pages in a red frame, the tally on top.
std::string GalleryPageHtml(const std::vector<GalleryEntry>& entries,
                            const GalleryProgress& progress);

// text for HTML text and for an attribute in double quotes: & < > " ' as references, bytes
// that are not UTF-8 and control characters (but tab and line break) as U+FFFD.
std::string HtmlEscaped(std::string_view text);
// A file name as a relative URL: every byte but letters, digits and - . _ ~ percent-encoded, so
// that #, %, ?, : and spaces stay part of the name.
std::string RelativeUrl(std::string_view fileName);
// address without the password of a user:password@ it carries.
std::string AddressWithoutPassword(std::string_view address);

}  // namespace orbisk::cli
