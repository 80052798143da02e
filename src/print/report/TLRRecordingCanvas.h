#pragma once

#include <string>
#include <vector>

#include "TLRCanvas.h"

namespace orbisk::report {

// A canvas that draws nothing and keeps a list of what it was asked to draw, with fixed text
// metrics: every character is charWidth wide and every line lineHeight high.
class TLRRecordingCanvas : public TLRCanvas {
public:
    enum class Kind { FillRect, DrawText, TextOut, Line, StretchDIBits };

    struct Op {
        Kind kind;
        TLRRect rect;       // FillRect, DrawText, StretchDIBits
        TLRPoint from, to;  // Line; TextOut uses from
        std::string text;
        unsigned flags = 0;
        TLRBrush brush;
        TLRPen pen;
        TLRFont font;
        TLRPoint origin;
        int dibWidth = 0, dibHeight = 0;
        TLRColor dibTopLeft = 0;
    };

    int charWidth = 8;
    int lineHeight = 16;

    const std::vector<Op>& Ops() const { return ops_; }
    std::vector<Op> OpsOf(Kind kind) const;
    void ClearOps() { ops_.clear(); }

    void SetBrush(const TLRBrush& brush) override { brush_ = brush; }
    TLRBrush Brush() const override { return brush_; }
    void SetPen(const TLRPen& pen) override { pen_ = pen; }
    TLRPen Pen() const override { return pen_; }
    void SetFont(const TLRFont& font) override { font_ = font; }
    int TextHeight(const std::string& text) override;
    int DrawText(const std::string& text, TLRRect& rect, unsigned flags) override;
    void TextOut(int x, int y, const std::string& text) override;
    void FillRect(const TLRRect& rect) override;
    void Line(TLRPoint from, TLRPoint to) override;
    void StretchDIBits(const TLRRect& dest, const TLRDib& dib) override;
    void SetOrigin(TLRPoint origin) override { origin_ = origin; }
    void SetClipRect(const TLRRect&) override {}
    void ClearClipRect() override {}

    // Width of text (UTF-8) in the fixed metrics.
    int TextWidth(const std::string& text) const;

private:
    Op Start(Kind kind) const;

    std::vector<Op> ops_;
    TLRBrush brush_;
    TLRPen pen_;
    TLRFont font_;
    TLRPoint origin_;
};

}  // namespace orbisk::report
