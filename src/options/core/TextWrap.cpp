/*
 * Fills each line with as many words as fit, in one pass, counting bytes rather than displayed
 * characters.
 */
#include "options/core/TextWrap.h"

namespace orbisk::options {

std::string WrapText(std::string_view text, size_t width, size_t indent, size_t firstColumn) {
    std::string wrapped;
    // Text the caller has already put on the first line counts towards width but is not written
    // here.
    size_t column = firstColumn;
    bool lineEmpty = true;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(start, end - start);
        // The 1 is the joining space: at width 10 and column 5, four letters fit and five break.
        if (!lineEmpty && column + 1 + word.size() > width) {
            wrapped += '\n';
            wrapped.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
        lineEmpty = false;
        at = end;
    }
    return wrapped;
}

}  // namespace orbisk::options
