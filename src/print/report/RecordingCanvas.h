#pragma once

#include <string>
#include <vector>

#include "print/report/ReportCanvas.h"

namespace orbisk::report {

// A canvas that draws nothing and keeps a list of what it was asked to draw, with fixed text
// metrics: every character is charWidth wide and every line lineHeight high.
class RecordingCanvas : public ReportCanvas {
public:
    enum class Kind { FillRect, DrawText, DrawTextAt, Line, DrawDib };

    struct Op {
        Kind kind;
        ReportRect rect;       // FillRect, DrawText, DrawDib
        ReportPoint from, to;  // Line; DrawTextAt uses from
        std::string text;
        unsigned flags = 0;
        ReportBrush brush;
        ReportPen pen;
        ReportFont font;
        ReportPoint origin;
        int dibWidth = 0, dibHeight = 0;
        ReportColor dibTopLeft = 0;
    };

    int charWidth = 8;
    int lineHeight = 16;

    const std::vector<Op>& Ops() const { return ops_; }
    std::vector<Op> OpsOf(Kind kind) const;
    void ClearOps() { ops_.clear(); }

    void SetBrush(const ReportBrush& brush) override { brush_ = brush; }
    ReportBrush Brush() const override { return brush_; }
    void SetPen(const ReportPen& pen) override { pen_ = pen; }
    ReportPen Pen() const override { return pen_; }
    void SetFont(const ReportFont& font) override { font_ = font; }
    int TextHeight(const std::string& text) override;
    int DrawText(const std::string& text, ReportRect& rect, unsigned flags) override;
    void DrawTextAt(int x, int y, const std::string& text) override;
    void FillRect(const ReportRect& rect) override;
    void Line(ReportPoint from, ReportPoint to) override;
    void DrawDib(const ReportRect& dest, const ReportDib& dib) override;
    void SetOrigin(ReportPoint origin) override { origin_ = origin; }
    void SetClipRect(const ReportRect&) override {}
    void ClearClipRect() override {}

    // Width of text (UTF-8) in the fixed metrics.
    int TextWidth(const std::string& text) const;

private:
    Op Start(Kind kind) const;

    std::vector<Op> ops_;
    ReportBrush brush_;
    ReportPen pen_;
    ReportFont font_;
    ReportPoint origin_;
};

}  // namespace orbisk::report
