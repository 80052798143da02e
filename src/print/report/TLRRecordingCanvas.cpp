/*
 * Turns each drawing call into an entry of ops_ instead of pixels. Start copies the brush, pen,
 * font and origin in force into the entry, so later Set calls do not change what was recorded.
 * Coordinates stay as the caller gave them, with the origin stored beside them, and clipping is
 * not recorded.
 */
#include "TLRRecordingCanvas.h"

#include <algorithm>

namespace orbisk::report {

std::vector<TLRRecordingCanvas::Op> TLRRecordingCanvas::OpsOf(Kind kind) const {
    std::vector<Op> found;
    std::copy_if(ops_.begin(), ops_.end(), std::back_inserter(found),
                 [kind](const Op& op) { return op.kind == kind; });
    return found;
}

TLRRecordingCanvas::Op TLRRecordingCanvas::Start(Kind kind) const {
    Op op{};
    op.kind = kind;
    op.brush = brush_;
    op.pen = pen_;
    op.font = font_;
    op.origin = origin_;
    return op;
}

int TLRRecordingCanvas::TextWidth(const std::string& text) const {
    // Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx: a
    // three-byte kana counts once and is 8 wide by default.
    const auto chars = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<int>(chars) * charWidth;
}

int TLRRecordingCanvas::TextHeight(const std::string&) {
    return lineHeight;
}

int TLRRecordingCanvas::DrawText(const std::string& text, TLRRect& rect, unsigned flags) {
    const int width = TextWidth(text);
    int lines = 1;
    if ((flags & DT_WORDBREAK) != 0 && rect.Width() > 0) {
        // Rounds up: text 100 wide in a rectangle 40 wide takes (100 + 39) / 40 = 3 lines. Empty
        // text still counts as one.
        lines = std::max(1, (width + rect.Width() - 1) / rect.Width());
    }
    // Measuring changes the caller's rectangle and records nothing. With word break the width is
    // kept and just the bottom moves.
    if ((flags & DT_CALCRECT) != 0) {
        if ((flags & DT_WORDBREAK) == 0) {
            rect.right = rect.left + width;
        }
        rect.bottom = rect.top + lines * lineHeight;
        return lines * lineHeight;
    }
    Op op = Start(Kind::DrawText);
    op.rect = rect;
    op.text = text;
    op.flags = flags;
    ops_.push_back(op);
    return lines * lineHeight;
}

void TLRRecordingCanvas::TextOut(int x, int y, const std::string& text) {
    Op op = Start(Kind::TextOut);
    op.from = {x, y};
    op.text = text;
    ops_.push_back(op);
}

void TLRRecordingCanvas::FillRect(const TLRRect& rect) {
    // A clear brush paints nothing, so no entry is made, in line with PainterCanvas.
    if (brush_.style == TBrushStyle::bsClear) {
        return;
    }
    Op op = Start(Kind::FillRect);
    op.rect = rect;
    ops_.push_back(op);
}

void TLRRecordingCanvas::Line(TLRPoint from, TLRPoint to) {
    Op op = Start(Kind::Line);
    op.from = from;
    op.to = to;
    ops_.push_back(op);
}

void TLRRecordingCanvas::StretchDIBits(const TLRRect& dest, const TLRDib& dib) {
    Op op = Start(Kind::StretchDIBits);
    op.rect = dest;
    op.dibWidth = dib.Width();
    op.dibHeight = dib.Height();
    op.dibTopLeft = dib.Empty() ? 0 : dib.Pixel(0, 0);
    ops_.push_back(op);
}

}  // namespace orbisk::report
