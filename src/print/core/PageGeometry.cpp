#include "print/core/PageGeometry.h"

#include <utility>

namespace orbisk::print {

namespace {

// Room right of the items' left edge: the item's 105 px, the right margin's 36 and the page's
// 1 px bevel, and the panels' 37 px offset from the page's left edge.
constexpr int kRightItemInset = 179;

struct Paper {
    std::int16_t code;
    int width;
    int height;
};

constexpr Paper kPapers[] = {{8, 1123, 1587}, {9, 794, 1123}, {12, 945, 1338}, {13, 688, 971}};
constexpr Paper kA4 = kPapers[1];

}  // namespace

SheetGeometry PageGeometry(std::int16_t paperCode, std::int16_t orientation) {
    Paper paper = kA4;
    for (const Paper& p : kPapers) {
        if (p.code == paperCode) {
            paper = p;
        }
    }
    if (orientation != 1) {
        std::swap(paper.width, paper.height);
    }
    return {paper.width, paper.height, paper.width - kRightItemInset};
}

}  // namespace orbisk::print
