/*
 * Declares a text item whose setters only store values; nothing is formatted, measured or drawn
 * until DisplayText, PrintItem or Paint is called. PrintItem and Paint both lead to Draw, which
 * passes the text and the borders on to separate helpers. Because the setters request no repaint,
 * new values show at the next drawing.
 */
#pragma once

#include <string>

#include "print/report/ReportItem.h"

namespace orbisk::report {

// The text item: a caption with margins, placement, background and border lines.
class ReportText : public ReportItem {
public:
    explicit ReportText(ReportObject* owner);

    HorizontalAlign Alignment() const { return alignment_; }
    void SetAlignment(HorizontalAlign v) { alignment_ = v; }
    // Applied on the way out only; Text() keeps returning the unformatted string.
    const std::string& DisplayMask() const { return displayMask_; }
    void SetDisplayMask(std::string v) { displayMask_ = std::move(v); }
    // Values outside -255..255 are ignored.
    int HMargin() const { return hMargin_; }
    void SetHMargin(int v);
    int VMargin() const { return vMargin_; }
    void SetVMargin(int v);
    VerticalAlign Layout() const { return layout_; }
    void SetLayout(VerticalAlign v) { layout_ = v; }
    // Used for printed borders; design view colours them by line style.
    ReportColor LineColor() const { return lineColor_; }
    void SetLineColor(ReportColor v) { lineColor_ = v; }
    LineStyle LineTop() const { return lineTop_; }
    void SetLineTop(LineStyle v) { lineTop_ = v; }
    LineStyle LineLeft() const { return lineLeft_; }
    void SetLineLeft(LineStyle v) { lineLeft_ = v; }
    LineStyle LineRight() const { return lineRight_; }
    void SetLineRight(LineStyle v) { lineRight_ = v; }
    LineStyle LineBottom() const { return lineBottom_; }
    void SetLineBottom(LineStyle v) { lineBottom_ = v; }
    const std::string& Text() const { return text_; }
    void SetText(std::string v) { text_ = std::move(v); }
    // In design view a transparent item is not filled at all; otherwise the fill uses a clear
    // brush.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }
    // When off, the text is drawn as a single line.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }

    // Text as printed: formatted by DisplayMask when there is one. A numeric text that is no
    // valid number throws std::invalid_argument.
    std::string DisplayText() const;

    void PrintItem(ReportCanvas& canvas, const ReportRect& rect, double scale,
                   PrintStatus status) override;
    // Design view: PrintItem on the item's own area at scale 1.0.
    void Paint(ReportCanvas& canvas) const override;

private:
    // Takes rect in layout pixels and converts it once; the helpers below receive the result as c,
    // already in device pixels, and must not scale it again.
    void Draw(ReportCanvas& canvas, const ReportRect& rect, double scale, PrintStatus status,
              bool designView) const;
    // lineHeight is the starting height of the measuring rectangle, taken with the item's font.
    void DrawText(ReportCanvas& canvas, const ReportRect& c, double scale, int lineHeight) const;
    void DrawLines(ReportCanvas& canvas, const ReportRect& c, double scale, bool designView) const;

    HorizontalAlign alignment_ = HorizontalAlign::Left;
    std::string displayMask_;
    // Margins are in layout pixels. The horizontal one shifts left- or right-aligned text, the
    // vertical one top- or bottom-placed text; centred text is not shifted by either.
    int hMargin_ = 2;
    int vMargin_ = 2;
    VerticalAlign layout_ = VerticalAlign::Top;
    ReportColor lineColor_ = kBlack;
    LineStyle lineTop_ = LineStyle::None;
    LineStyle lineLeft_ = LineStyle::None;
    LineStyle lineRight_ = LineStyle::None;
    LineStyle lineBottom_ = LineStyle::None;
    std::string text_;
    bool transparent_ = true;
    bool wordWrap_ = false;
};

}  // namespace orbisk::report
