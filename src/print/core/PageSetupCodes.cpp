/*
 * Expands a header or footer pattern in one pass, then shares the pieces out between left, centre
 * and right. Each &b starts a new piece and other text goes to the latest one, so the alignment is
 * settled only when the number of pieces is known. Inserted values are not scanned again: a title
 * containing "&b" prints as it is.
 */
#include "print/core/PageSetupCodes.h"

#include <vector>

namespace orbisk::print {

HeaderLine ExpandPageSetupCodes(const std::string& codes, const PageSetupFields& f) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < codes.size(); ++i) {
        // Going byte by byte is fine for UTF-8 text, as no byte of a multi-byte character equals
        // '&'.
        if (codes[i] != '&') {
            parts.back() += codes[i];
            continue;
        }
        // Steps on to the code letter; a lone '&' at the end has none and is dropped.
        if (++i == codes.size()) {
            break;
        }
        switch (codes[i]) {
            case 'w':
                parts.back() += f.title;
                break;
            case 'u':
                parts.back() += f.address;
                break;
            case 'd':
                parts.back() += f.shortDate;
                break;
            case 'D':
                parts.back() += f.longDate;
                break;
            case 't':
                parts.back() += f.time;
                break;
            case 'T':
                parts.back() += f.time24;
                break;
            case 'p':
                parts.back() += std::to_string(f.page);
                break;
            case 'P':
                parts.back() += std::to_string(f.total);
                break;
            case '&':
                parts.back() += '&';
                break;
            case 'b':
                parts.emplace_back();
                break;
            default:
                break;
        }
    }
    HeaderLine line;
    line.left = parts.front();
    // With a single &b there is no centre: "&w&b&p/&P" puts the title left and "1/3" right.
    // "L&bM&bN&bR" gives left "L", centre "MN" and right "R".
    if (parts.size() == 2) {
        line.right = parts[1];
    } else if (parts.size() > 2) {
        line.right = parts.back();
        for (size_t i = 1; i + 1 < parts.size(); ++i) {
            line.centre += parts[i];
        }
    }
    return line;
}

}  // namespace orbisk::print
