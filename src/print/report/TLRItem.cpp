/*
 * Draws a text item in layers: background, then text, then border lines. PrintItem and Paint both
 * go through Draw, which sets brush and font, measures a line and converts the rectangle to device
 * pixels before DrawText and DrawLines use them. The brush, font and pen are left set on the
 * canvas.
 */
#include "TLRItem.h"

#include "TLRCanvas.h"
#include "TLRDisplayMask.h"

namespace orbisk::report {

namespace {

constexpr int kMarginLimit = 255;

}  // namespace

TLRItem::TLRItem(TLRComponent* owner) : TCustomLRItem(owner) {
    // Setting a colour also stops the item from following its panel's colour.
    SetColor(clWhite);
}

void TLRItem::SetHMargin(int v) {
    if (v >= -kMarginLimit && v <= kMarginLimit) {
        hMargin_ = v;
    }
}

void TLRItem::SetVMargin(int v) {
    if (v >= -kMarginLimit && v <= kMarginLimit) {
        vMargin_ = v;
    }
}

std::string TLRItem::DisplayText() const {
    if (displayMask_.empty() || text_.empty()) {
        return text_;
    }
    if (TLRDisplayMask::IsNumericText(text_)) {
        return TLRDisplayMask::FormatNumber(displayMask_, text_);
    }
    return TLRDisplayMask::FormatMaskText(displayMask_, text_);
}

void TLRItem::PrintItem(TLRCanvas& canvas, const TLRRect& rect, double scale, TPrintStatus status) {
    Draw(canvas, rect, scale, status, Designing());
}

void TLRItem::Paint(TLRCanvas& canvas) const {
    Draw(canvas, {0, 0, Width(), Height()}, 1.0, TPrintStatus::pstPrint, true);
}

void TLRItem::Draw(TLRCanvas& canvas, const TLRRect& rect, double scale, TPrintStatus status,
                   bool designView) const {
    canvas.SetBrush({transparent_ ? TBrushStyle::bsClear : TBrushStyle::bsSolid, Color()});
    canvas.SetFont(Font());
    const int lineHeight = canvas.TextHeight("|");
    // One layout pixel is taken off the right and bottom because the border lines are drawn at
    // c.right and c.bottom; at scale 1.0 a 65-pixel item has its right line at 64, its last
    // column.
    const TLRRect c =
        ToDevice(TLRRect{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, scale);
    if (!(designView && transparent_)) {
        canvas.FillRect(c);
    }
    if (status == TPrintStatus::pstPrint) {
        DrawText(canvas, c, scale, lineHeight);
    }
    if (status == TPrintStatus::pstPrint || status == TPrintStatus::pstLinesOnly) {
        DrawLines(canvas, c, scale, designView);
    }
}

void TLRItem::DrawText(TLRCanvas& canvas, const TLRRect& c, double scale, int lineHeight) const {
    unsigned flags = wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
    switch (alignment_) {
        case TAlignment::taLeftJustify:
            flags |= DT_LEFT;
            break;
        case TAlignment::taRightJustify:
            flags |= DT_RIGHT;
            break;
        case TAlignment::taCenter:
            flags |= DT_CENTER;
            break;
    }
    const int hm = ToDevice(hMargin_, scale);
    const int vm = ToDevice(vMargin_, scale);
    const std::string text = DisplayText();

    // With DT_CALCRECT the next call only measures: m starts at 0, so m.bottom becomes the text
    // height, and m's width decides where wrapped text breaks.
    TLRRect m{0, 0, c.Width() - hm, lineHeight};
    canvas.DrawText(text, m, flags | DT_CALCRECT);
    const int th = m.bottom;

    TLRRect t = c;
    // The horizontal margin moves just the edge the text is aligned to; centred text is drawn over
    // the full width.
    if (alignment_ == TAlignment::taLeftJustify) {
        t.left += hm;
    } else if (alignment_ == TAlignment::taRightJustify) {
        t.right -= hm;
    }
    switch (layout_) {
        case TTextLayout::tlTop:
            t.top += vm;
            break;
        case TTextLayout::tlBottom:
            // With t.bottom 100, vm 8 and th 36 the text starts at 56 and ends at 92.
            t.top = t.bottom - vm - th;
            break;
        case TTextLayout::tlCenter:
            t.top += (c.Height() - th) / 2;
            break;
    }
    canvas.DrawText(text, t, flags);
}

void TLRItem::DrawLines(TLRCanvas& canvas, const TLRRect& c, double scale, bool designView) const {
    // In print, the top and left lines move out by one layout pixel to fall on a neighbour's
    // lines: at scale 4 an item at left 100 has its left line at 396, as has the right line of an
    // item ending at 100.
    const int o = designView ? 0 : static_cast<int>(scale);
    TLRPen pen = canvas.Pen();
    pen.color = lineColor_;
    pen.style = TPenStyle::psSolid;
    struct Side {
        TLineStyle style;
        TLRPoint from;
        TLRPoint to;
    };
    const Side sides[] = {
        {lineTop_, {c.left - o, c.top - o}, {c.right, c.top - o}},
        {lineLeft_, {c.left - o, c.top - o}, {c.left - o, c.bottom}},
        {lineRight_, {c.right, c.top - o}, {c.right, c.bottom}},
        {lineBottom_, {c.left - o, c.bottom}, {c.right, c.bottom}},
    };
    for (const Side& side : sides) {
        if (side.style == TLineStyle::lsNone) {
            continue;
        }
        // Design view tells the styles apart by shade and keeps the canvas's pen width; print uses
        // lineColor_ and widths given in layout pixels, so 0.5 at scale 4 is 2.
        if (designView) {
            pen.color = side.style == TLineStyle::lsSingle ? clGray
                        : side.style == TLineStyle::lsHalf ? clSilver
                                                           : clBlack;
        } else {
            pen.width = side.style == TLineStyle::lsSingle ? ToDevice(1.2, scale)
                        : side.style == TLineStyle::lsHalf ? ToDevice(0.5, scale)
                                                           : ToDevice(2.0, scale);
        }
        canvas.SetPen(pen);
        canvas.Line(side.from, side.to);
    }
}

}  // namespace orbisk::report
