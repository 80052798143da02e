/*
 * Turns drawing calls into a list of records. Start copies the current brush, pen, font and origin
 * into each record, so later changes to them leave earlier records as they were. Coordinates are
 * stored as passed, with the origin beside them and not added in.
 */
#include "print/report/RecordingCanvas.h"

#include <algorithm>

namespace orbisk::report {

std::vector<RecordingCanvas::Op> RecordingCanvas::OpsOf(Kind kind) const {
    std::vector<Op> found;
    std::copy_if(ops_.begin(), ops_.end(), std::back_inserter(found),
                 [kind](const Op& op) { return op.kind == kind; });
    return found;
}

RecordingCanvas::Op RecordingCanvas::Start(Kind kind) const {
    Op op{};
    op.kind = kind;
    op.brush = brush_;
    op.pen = pen_;
    op.font = font_;
    op.origin = origin_;
    return op;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "aé" has three bytes but two
// characters, so it is 16 wide at a charWidth of 8.
int RecordingCanvas::TextWidth(const std::string& text) const {
    const auto chars = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<int>(chars) * charWidth;
}

int RecordingCanvas::TextHeight(const std::string&) {
    return lineHeight;
}

int RecordingCanvas::DrawText(const std::string& text, ReportRect& rect, unsigned flags) {
    const int width = TextWidth(text);
    int lines = 1;
    if ((flags & kTextWordBreak) != 0 && rect.Width() > 0) {
        // Rounds up: 13 characters of 8 are 104 wide and need (104 + 39) / 40 = 3 lines in a width
        // of 40. Empty text still takes one line.
        lines = std::max(1, (width + rect.Width() - 1) / rect.Width());
    }
    if ((flags & kTextMeasure) != 0) {
        // With word breaking the width is the caller's limit, so only the bottom moves.
        if ((flags & kTextWordBreak) == 0) {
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

void RecordingCanvas::DrawTextAt(int x, int y, const std::string& text) {
    Op op = Start(Kind::DrawTextAt);
    op.from = {x, y};
    op.text = text;
    ops_.push_back(op);
}

void RecordingCanvas::FillRect(const ReportRect& rect) {
    // Records no fill that would leave nothing on paper.
    if (brush_.style == BrushStyle::Clear) {
        return;
    }
    Op op = Start(Kind::FillRect);
    op.rect = rect;
    ops_.push_back(op);
}

void RecordingCanvas::Line(ReportPoint from, ReportPoint to) {
    Op op = Start(Kind::Line);
    op.from = from;
    op.to = to;
    ops_.push_back(op);
}

void RecordingCanvas::DrawDib(const ReportRect& dest, const ReportDib& dib) {
    Op op = Start(Kind::DrawDib);
    op.rect = dest;
    op.dibWidth = dib.Width();
    op.dibHeight = dib.Height();
    // An empty bitmap has no pixel to read, so its colour is recorded as 0.
    op.dibTopLeft = dib.Empty() ? 0 : dib.Pixel(0, 0);
    ops_.push_back(op);
}

}  // namespace orbisk::report
