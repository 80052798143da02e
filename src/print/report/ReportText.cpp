/*
 * Draws a text item for printing and for design view through the same Draw method. Draw converts
 * the layout rectangle to device pixels, fills the background, then adds text and border lines as
 * the print status allows. DrawText and DrawLines work on that converted rectangle and use the
 * scale only for margins, pen widths and the outward shift of the borders.
 */
#include "print/report/ReportText.h"

#include "print/report/DisplayMaskFormat.h"
#include "print/report/ReportCanvas.h"

namespace orbisk::report {

namespace {

constexpr int kMarginLimit = 255;

}  // namespace

ReportText::ReportText(ReportObject* owner) : ReportItem(owner) {
    SetColor(kWhite);
}

void ReportText::SetHMargin(int v) {
    if (v >= -kMarginLimit && v <= kMarginLimit) {
        hMargin_ = v;
    }
}

void ReportText::SetVMargin(int v) {
    if (v >= -kMarginLimit && v <= kMarginLimit) {
        vMargin_ = v;
    }
}

std::string ReportText::DisplayText() const {
    if (displayMask_.empty() || text_.empty()) {
        return text_;
    }
    // Numeric text is tested first, since the same mask string is read as a number format or as a
    // text mask depending on the outcome.
    if (DisplayMaskFormat::IsNumericText(text_)) {
        return DisplayMaskFormat::FormatNumber(displayMask_, text_);
    }
    return DisplayMaskFormat::FormatMaskText(displayMask_, text_);
}

void ReportText::PrintItem(ReportCanvas& canvas, const ReportRect& rect, double scale,
                           PrintStatus status) {
    Draw(canvas, rect, scale, status, Designing());
}

void ReportText::Paint(ReportCanvas& canvas) const {
    Draw(canvas, {0, 0, Width(), Height()}, 1.0, PrintStatus::Print, true);
}

void ReportText::Draw(ReportCanvas& canvas, const ReportRect& rect, double scale,
                      PrintStatus status, bool designView) const {
    canvas.SetBrush({transparent_ ? BrushStyle::Clear : BrushStyle::Solid, Color()});
    canvas.SetFont(Font());
    // Measured after SetFont, because the height depends on the font in use.
    const int lineHeight = canvas.TextHeight("|");
    // The last layout pixel is left out on the right and bottom: an edge at 100 becomes 99 * 6.25
    // = 618.75, cut to 618.
    const ReportRect c =
        ToDevice(ReportRect{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, scale);
    if (!(designView && transparent_)) {
        canvas.FillRect(c);
    }
    // LinesOnly leaves out the text but keeps the borders; Skip gets neither, though the fill
    // above has already run.
    if (status == PrintStatus::Print) {
        DrawText(canvas, c, scale, lineHeight);
    }
    if (status == PrintStatus::Print || status == PrintStatus::LinesOnly) {
        DrawLines(canvas, c, scale, designView);
    }
}

void ReportText::DrawText(ReportCanvas& canvas, const ReportRect& c, double scale,
                          int lineHeight) const {
    unsigned flags = wordWrap_ ? kTextWordBreak : kTextSingleLine;
    switch (alignment_) {
        case HorizontalAlign::Left:
            flags |= kTextLeft;
            break;
        case HorizontalAlign::Right:
            flags |= kTextRight;
            break;
        case HorizontalAlign::Center:
            flags |= kTextCenter;
            break;
    }
    const int hm = ToDevice(hMargin_, scale);
    const int vm = ToDevice(vMargin_, scale);
    const std::string text = DisplayText();

    // A first call with kTextMeasure only works out the height the text needs. As m starts at top
    // 0, its bottom is that height.
    ReportRect m{0, 0, c.Width() - hm, lineHeight};
    canvas.DrawText(text, m, flags | kTextMeasure);
    const int th = m.bottom;

    ReportRect t = c;
    if (alignment_ == HorizontalAlign::Left) {
        t.left += hm;
    } else if (alignment_ == HorizontalAlign::Right) {
        t.right -= hm;
    }
    switch (layout_) {
        case VerticalAlign::Top:
            t.top += vm;
            break;
        case VerticalAlign::Bottom:
            // With the bottom at 100, a margin of 2 and text 20 high, the text starts at 78.
            t.top = t.bottom - vm - th;
            break;
        case VerticalAlign::Center:
            // The spare height is split evenly and the vertical margin plays no part: 100 high
            // with text of 20 moves the top down by 40.
            t.top += (c.Height() - th) / 2;
            break;
    }
    canvas.DrawText(text, t, flags);
}

void ReportText::DrawLines(ReportCanvas& canvas, const ReportRect& c, double scale,
                           bool designView) const {
    // In print the top and left lines move out by about one layout pixel, to meet the neighbour's
    // right and bottom lines. At scale 6.25, an item ending at 100 has its right line at 618, and
    // one starting there has its left line at 625 - 6 = 619.
    const int o = designView ? 0 : static_cast<int>(scale);
    ReportPen pen = canvas.Pen();
    pen.color = lineColor_;
    pen.style = PenStyle::Solid;
    struct Side {
        LineStyle style;
        ReportPoint from;
        ReportPoint to;
    };
    const Side sides[] = {
        {lineTop_, {c.left - o, c.top - o}, {c.right, c.top - o}},
        {lineLeft_, {c.left - o, c.top - o}, {c.left - o, c.bottom}},
        {lineRight_, {c.right, c.top - o}, {c.right, c.bottom}},
        {lineBottom_, {c.left - o, c.bottom}, {c.right, c.bottom}},
    };
    for (const Side& side : sides) {
        if (side.style == LineStyle::None) {
            continue;
        }
        if (designView) {
            // Design view tells the styles apart by colour instead of thickness, so lineColor_ is
            // not used there.
            pen.color = side.style == LineStyle::Single ? kGray
                        : side.style == LineStyle::Half ? kSilver
                                                        : kBlack;
        } else {
            // Widths are in layout pixels and get truncated: at scale 6.25 Single is 7, Half 3 and
            // Double 12 device pixels. Double is one thick line, not two.
            pen.width = side.style == LineStyle::Single ? ToDevice(1.2, scale)
                        : side.style == LineStyle::Half ? ToDevice(0.5, scale)
                                                        : ToDevice(2.0, scale);
        }
        canvas.SetPen(pen);
        canvas.Line(side.from, side.to);
    }
}

}  // namespace orbisk::report
