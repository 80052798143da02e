/*
 * Builds the HTML of a batch's contact sheet as one string in memory and leaves writing it to the
 * caller. GalleryPageHtml puts a copy of the entries in list order, works out a rank per entry for
 * each further sort, and has EntryHtml write one article per entry that carries those ranks as CSS
 * variables. Titles, addresses, warnings and errors pass through HtmlEscaped, and file names
 * inside URLs through RelativeUrl. The style sheet, the class names and the order of the elements
 * depend on each other, so a change to one has to be matched in the others.
 */
#include "cli/core/GalleryPage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <numeric>

#include "cli/core/Utf8Text.h"

namespace orbisk::cli {

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// Failed pages first, as those are the ones to look at.
int StatusRank(BatchTally::Outcome outcome) {
    switch (outcome) {
        case BatchTally::Outcome::Failed:
            return 0;
        case BatchTally::Outcome::Written:
            return 1;
        case BatchTally::Outcome::Skipped:
            return 2;
    }
    // A value that no case names ranks with the failed pages, so that it comes first.
    return 0;
}

// Lowers the case byte by byte, for comparing and not for showing. The unsigned char parameter
// matters: std::tolower is undefined for the negative values that UTF-8 bytes have where char is
// signed.
std::string Folded(const std::string& text) {
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

// rank[i] is where entries[i] stands when sorted by before.
template <typename Before>
std::vector<int> Ranks(size_t count, Before before) {
    // Sorts indexes rather than entries and then inverts the result: for the titles b, c, a,
    // sorted is 2, 0, 1 and rank becomes 1, 2, 0. The sort is stable, so equal entries keep the
    // order they came in.
    std::vector<size_t> sorted(count);
    std::iota(sorted.begin(), sorted.end(), size_t(0));
    std::stable_sort(sorted.begin(), sorted.end(), before);
    std::vector<int> rank(count);
    for (size_t at = 0; at < count; ++at) {
        rank[sorted[at]] = int(at);
    }
    return rank;
}

// Inserts from the right, so that the places still to come do not shift: 1234567 gets a comma at
// 4, then at 1, and becomes 1,234,567. Expects no negative value, as the minus sign would count as
// a digit; Measures checks that first.
std::string WithThousands(int64_t value) {
    std::string digits = std::to_string(value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(size_t(at), ",");
    }
    return digits;
}

std::string OneDecimal(double value) {
    // to_chars, unlike printf, never writes the decimal comma of the user's locale.
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // A number too long for the buffer, such as 1e70 in fixed notation, shows as a question mark;
    // 12.34 gives 12.3.
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// Escaping keeps an address inside its attribute but would not stop a javascript: one from running
// when clicked, so the scheme decides. Without a colon, find gives npos, npos + 1 wraps to 0, and
// the empty scheme matches none.
bool IsLinkable(const std::string& link) {
    const std::string scheme = Folded(link.substr(0, link.find(':') + 1));
    return scheme == "http:" || scheme == "https:" || scheme == "file:";
}

// Text that may run right to left is isolated, so that it does not carry the text around it
// along.
std::string Isolated(std::string_view text) {
    // Escapes the text itself, so callers pass it raw; escaped text would be escaped twice.
    return "<bdi>" + HtmlEscaped(text) + "</bdi>";
}

// Counts anew from the entries on each call, so the line agrees with the articles below it.
std::string TallyLine(const std::vector<GalleryEntry>& entries, const GalleryProgress& progress) {
    BatchTally tally;
    for (const GalleryEntry& entry : entries) {
        tally.Count(entry.outcome);
    }
    return progress.finished ? tally.Summary(progress.seconds)
                             : tally.Progress(progress.inProgress) +
                                   " (the batch is running: reload the page to see more)";
}

std::string Measures(const GalleryEntry& entry) {
    std::string text;
    if (entry.width > 0 && entry.height > 0) {
        text += std::to_string(entry.width) + " × " + std::to_string(entry.height) + " pixels";
    }
    if (entry.bytes >= 0) {
        text += (text.empty() ? "" : ", ") + WithThousands(entry.bytes) + " bytes";
    }
    // A skipped page without a time leaves it out, while a written or failed one shows even 0.0
    // seconds. 1280 by 720 with 34567 bytes in 2.04 seconds reads: 1280 × 720 pixels, 34,567
    // bytes, 2.0 seconds.
    if (entry.outcome != BatchTally::Outcome::Skipped || entry.seconds > 0) {
        text += (text.empty() ? "" : ", ") + OneDecimal(entry.seconds) + " seconds";
    }
    return text;
}

// The file decides first: an entry without one gets no link, even if it names a thumbnail. A
// picture without a thumbnail is still linked, with words in the image's place.
std::string Picture(const GalleryEntry& entry) {
    if (entry.file.empty()) {
        return "<div class=\"none\">not captured</div>\n";
    }
    std::string inner;
    if (entry.thumbnail.empty()) {
        inner = "<div class=\"none\">no thumbnail</div>";
    } else {
        // The stated width and height let the browser keep the room before the image has loaded.
        inner = "<img src=\"" + std::string(kThumbnailFolder) + "/" + RelativeUrl(entry.thumbnail) +
                "\" width=\"" + std::to_string(entry.thumbnailWidth) + "\" height=\"" +
                std::to_string(entry.thumbnailHeight) + "\" alt=\"\">";
    }
    return "<a class=\"picture\" href=\"" + RelativeUrl(entry.file) + "\">" + inner + "</a>\n";
}

std::string EntryHtml(const GalleryEntry& entry, int order, int titleRank, int statusRank) {
    // The outcome's word serves as a CSS class here and as the visible label below, so the red
    // frame depends on it matching the style's .failed. order is the index in the sorted list,
    // which differs from position when the list has gaps.
    std::string html = "<article class=\"entry " + std::string(BatchTally::Word(entry.outcome)) +
                       "\" style=\"--order:" + std::to_string(order) +
                       ";--title:" + std::to_string(titleRank) +
                       ";--status:" + std::to_string(statusRank) + "\">\n";
    html += Picture(entry);
    html += "<h2 dir=\"auto\">" +
            (entry.title.empty() ? std::string("<span class=\"untitled\">(no title)</span>")
                                 : Isolated(entry.title)) +
            "</h2>\n";
    html += "<p><span class=\"status\">" + std::string(BatchTally::Word(entry.outcome)) +
            "</span> #" + std::to_string(entry.position + 1) + " in the list</p>\n";
    const std::string address = AddressWithoutPassword(entry.address);
    // The link is the address as the engine loaded it and may carry a password, which would
    // otherwise end up in the page's source.
    const std::string link = AddressWithoutPassword(entry.link);
    html +=
        "<p class=\"address\">" +
        (IsLinkable(link) ? "<a href=\"" + HtmlEscaped(link) + "\">" + Isolated(address) + "</a>"
                          : Isolated(address)) +
        "</p>\n";
    if (!entry.file.empty()) {
        html += "<p class=\"file\">" + Isolated(entry.file) + "</p>\n";
    }
    if (const std::string measures = Measures(entry); !measures.empty()) {
        html += "<p>" + measures + "</p>\n";
    }
    if (!entry.error.empty()) {
        html += "<p class=\"reason\">" + Isolated(entry.error) + "</p>\n";
    }
    if (!entry.warnings.empty()) {
        html += "<ul class=\"warnings\">\n";
        for (const std::string& warning : entry.warnings) {
            html += "<li>" + Isolated(warning) + "</li>\n";
        }
        html += "</ul>\n";
    }
    return html + "</article>\n";
}

// The sort is CSS alone: each radio button, checked, sets the flex order of every entry to the
// rank its sort gives it.
constexpr char kStyle[] = R"(<style>
body{margin:16px;font:14px/1.35 sans-serif;background:#eceff1;color:#1c1c1c}
h1{font-size:20px;margin:0 0 4px}
.tally{font-size:16px;font-weight:bold;margin:0 0 8px}
.sort{margin:0 12px 12px 0}
.sort-by{position:absolute;opacity:0}
.sort-by+label{display:inline-block;padding:3px 10px;margin:0 4px 12px 0;border:1px solid #90a4ae;border-radius:4px;background:#fff;cursor:pointer}
.sort-by:checked+label{background:#37474f;color:#fff}
.sheet{display:flex;flex-wrap:wrap;gap:12px;align-items:flex-start}
.entry{order:var(--order);box-sizing:border-box;width:340px;padding:8px;background:#fff;border:2px solid #cfd8dc;overflow-wrap:anywhere}
#by-title:checked~.sheet>.entry{order:var(--title)}
#by-status:checked~.sheet>.entry{order:var(--status)}
.entry p,.entry ul{margin:4px 0}
.entry h2{font-size:15px;margin:6px 0 2px}
.picture{display:block}
.picture img{display:block;max-width:100%;height:auto;border:1px solid #cfd8dc}
.none{display:flex;align-items:center;justify-content:center;min-height:80px;padding:8px;background:#fafafa;border:1px dashed #b0bec5;color:#546e7a;text-align:center}
.status{font-weight:bold;text-transform:uppercase;font-size:12px;padding:1px 6px;border-radius:3px;background:#e0f2f1;color:#00695c}
.skipped .status{background:#eceff1;color:#455a64}
.entry.failed{border:6px solid #d00000;background:#fff3f3}
.failed .status{background:#d00000;color:#fff}
.failed .none{background:#ffe0e0;border-color:#d00000;color:#8b0000}
.reason{color:#b00000;font-weight:bold}
.warnings{padding-left:18px;color:#8d5a00}
.address a{color:#0d47a1}
.file,.address{font-size:12px;color:#455a64}
.untitled{color:#78909c;font-weight:normal}
</style>
)";

}  // namespace

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // A length of 0 marks a byte that starts no valid sequence: it alone is replaced and
            // the next byte is looked at afresh, so a broken sequence cannot swallow a < that
            // follows it.
            if (const size_t length = Utf8Length(text, i); length > 0) {
                out.append(text.substr(i, length));
                i += length;
            } else {
                out += kReplacementCharacter;
                ++i;
            }
            // i has already moved on, so the step at the loop's end must be skipped.
            continue;
        }
        switch (text[i]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
            case '\n':
                out += text[i];
                break;
            default:
                // A carriage return ends up here too and is replaced, as only tab and line feed
                // are let through.
                if (byte < 0x20 || byte == 0x7F) {
                    out += kReplacementCharacter;
                } else {
                    out += text[i];
                }
        }
        ++i;
    }
    return out;
}

std::string RelativeUrl(std::string_view fileName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        // The test for byte < 0x80 keeps out letters that isalnum accepts above ASCII in some
        // locales. The name a b#1.png becomes a%20b%231.png, and é, two bytes in UTF-8, becomes
        // %C3%A9.
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            url += c;
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    // A name that starts with a dot segment would climb out of the folder.
    if (url == "." || url == "..") {
        url = url == "." ? "%2E" : "%2E%2E";
    }
    return url;
}

// Looks for the password only between the scheme and the first /, ? or #, so an @ in a path or
// query changes nothing. The last @ there ends the user part, as a password may hold one itself,
// and the first colon starts the password: u:p@q@host becomes u@host.
std::string AddressWithoutPassword(std::string_view address) {
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t end = std::min(address.find_first_of("/?#", start), address.size());
    // With end at 0, as for an empty address, end - 1 would wrap round to the largest size_t and
    // search the whole text.
    const size_t at = address.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string_view::npos || at < start || at >= end) {
        return std::string(address);
    }
    const size_t colon = address.find(':', start);
    // A first colon after the @ belongs to the port, as in u@host:80, and there is no password to
    // cut.
    if (colon == std::string_view::npos || colon > at) {
        return std::string(address);
    }
    return std::string(address.substr(0, colon)) + std::string(address.substr(at));
}

std::string GalleryPageHtml(const std::vector<GalleryEntry>& given,
                            const GalleryProgress& progress) {
    std::vector<GalleryEntry> entries = given;
    // The ranks and the order variable are indexes into this sorted copy, so it has to be in place
    // before either is computed.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const GalleryEntry& a, const GalleryEntry& b) { return a.position < b.position; });
    std::vector<std::string> titles;
    for (const GalleryEntry& entry : entries) {
        titles.push_back(Folded(entry.title));
    }
    const std::vector<int> titleRank = Ranks(entries.size(), [&](size_t a, size_t b) {
        // Pages without a title go last.
        if (titles[a].empty() != titles[b].empty()) {
            return titles[b].empty();
        }
        return titles[a] < titles[b];
    });
    // The stable sort in Ranks keeps the list order within one outcome. A written b, a failed page
    // without a title and a written A get the title ranks 1, 2, 0 and the status ranks 1, 0, 2.
    const std::vector<int> statusRank = Ranks(entries.size(), [&](size_t a, size_t b) {
        return StatusRank(entries[a].outcome) < StatusRank(entries[b].outcome);
    });

    const std::string tally = TallyLine(entries, progress);
    std::string html = "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // GalleryFolder looks for this exact text in the first 4096 bytes before it replaces
    // index.html, so it stays ahead of the title and the style; a page where it is not found there
    // is refused.
    html += std::string(kGalleryGenerator) + "\n";
    html += "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Batch capture: " +
            HtmlEscaped(tally) + "</title>\n" + kStyle + "</head>\n<body>\n";
    html += "<h1>Batch capture</h1>\n<p class=\"tally\">" + HtmlEscaped(tally) + "</p>\n";
    // The inputs have to stand before main and under the same parent, since the style's ~ reaches
    // later siblings only, and each label directly after its input for the + rules. The shared
    // name lets one choice hold at a time.
    html +=
        "<span class=\"sort\">Sort by</span>"
        "<input type=\"radio\" class=\"sort-by\" name=\"sort\" id=\"by-order\" checked>"
        "<label for=\"by-order\">list order</label>"
        "<input type=\"radio\" class=\"sort-by\" name=\"sort\" id=\"by-title\">"
        "<label for=\"by-title\">title</label>"
        "<input type=\"radio\" class=\"sort-by\" name=\"sort\" id=\"by-status\">"
        "<label for=\"by-status\">status</label>\n"
        "<main class=\"sheet\">\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        html += EntryHtml(entries[i], int(i), titleRank[i], statusRank[i]);
    }
    return html + "</main>\n</body>\n</html>\n";
}

}  // namespace orbisk::cli
