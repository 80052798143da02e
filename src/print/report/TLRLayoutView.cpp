/*
 * Draws the design-time picture of a report page onto any canvas. Render paints the page first and
 * then walks the control tree depth first, moving the canvas origin and clip to each part before
 * calling its Paint; for the page itself, TLightRep::Paint leads back here to PaintPage. The
 * painting methods therefore work in the part's own coordinates, starting at (0, 0). The grid is
 * the exception: its lines are computed from the page's corner, so it runs unbroken across nested
 * parts.
 */
#include "TLRLayoutView.h"

#include <algorithm>
#include <string>

#include "TLRCanvas.h"
#include "TLRGridPanel.h"
#include "TLRImage.h"
#include "TLightRep.h"

namespace orbisk::report {

namespace {

constexpr TLRColor kGridColor = 0xC0C0C0;
constexpr TLRColor kGridBackground = 0xEFEFEF;

// Rectangles that do not meet give an empty one, not one with negative size: {0, 0, 10, 10} and
// {20, 0, 30, 10} first give left 20 and right 10, and right is then raised to 20. An empty clip
// so stays empty all the way down the recursion.
TLRRect Intersect(const TLRRect& a, const TLRRect& b) {
    TLRRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void DrawLine(TLRCanvas& canvas, TLRPoint from, TLRPoint to, TLRColor color, TPenStyle style) {
    canvas.SetPen({1, color, style});
    canvas.Line(from, to);
}

void DrawName(TLRCanvas& canvas, const TLRControl& control, int x, int y) {
    canvas.SetBrush({TBrushStyle::bsClear, clWhite});
    canvas.SetFont(control.Font());
    canvas.TextOut(x, y, control.Name());
}

}  // namespace

void TLRLayoutView::Render(const TLightRep& page, TLRCanvas& canvas) {
    const TLRRect clip{0, 0, page.Width(), page.Height()};
    canvas.SetOrigin({0, 0});
    canvas.SetClipRect(clip);
    page.Paint(canvas);
    PaintChildren(page, page, clip, canvas);
    canvas.SetOrigin({0, 0});
    canvas.ClearClipRect();
}

void TLRLayoutView::PaintChildren(const TLRControl& control, const TLightRep& page,
                                  const TLRRect& clip, TLRCanvas& canvas) {
    const auto* container = dynamic_cast<const TLRWinControl*>(&control);
    if (container == nullptr) {
        return;
    }
    for (TLRControl* child : container->Children()) {
        // Taken relative to the page, not the container, because SetOrigin is given an absolute
        // position at every depth.
        const TLRPoint origin = child->OriginIn(page);
        const TLRRect bounds{origin.x, origin.y, origin.x + child->Width(),
                             origin.y + child->Height()};
        const TLRRect childClip = Intersect(clip, bounds);
        canvas.SetOrigin(origin);
        // The clip travels through the recursion in page coordinates but is set in the part's own.
        // A part at (100, 50) whose clip starts there passes a clip starting at (0, 0). The origin
        // has to be set first, since PainterCanvas reads the clip in the current origin's frame.
        canvas.SetClipRect(childClip.Offset(-origin.x, -origin.y));
        child->Paint(canvas);
        // Passing childClip rather than bounds keeps a grandchild inside every container above it.
        PaintChildren(*child, page, childClip, canvas);
    }
}

// Climbs from the control itself to the nearest page. A control that is on no page gets (0, 0), so
// its grid starts at its own corner.
TLRPoint TLRLayoutView::OriginOnPage(const TLRControl& control) {
    for (const TLRControl* c = &control; c != nullptr; c = c->Parent()) {
        if (const auto* page = dynamic_cast<const TLightRep*>(c)) {
            return control.OriginIn(*page);
        }
    }
    return {0, 0};
}

void TLRLayoutView::PaintPageGrid(TLRCanvas& canvas, TLRPoint origin, int width, int height) {
    // Line 0 would fall on the page's own left or top edge.
    for (int k = 1; GridLine(k) - origin.x < width; ++k) {
        const int x = GridLine(k) - origin.x;
        if (x >= 0) {
            DrawLine(canvas, {x, 0}, {x, height}, kGridColor,
                     k % 2 == 0 ? TPenStyle::psSolid : TPenStyle::psDot);
        }
    }
    for (int k = 1; GridLine(k) - origin.y < height; ++k) {
        const int y = GridLine(k) - origin.y;
        if (y >= 0) {
            DrawLine(canvas, {0, y}, {width, y}, kGridColor,
                     k % 2 == 0 ? TPenStyle::psSolid : TPenStyle::psDot);
        }
    }
}

void TLRLayoutView::PaintDottedOutline(TLRCanvas& canvas, int width, int height, TLRColor color) {
    // The last pixel inside the part; at width itself the line would be clipped away. Each side
    // starts where the one before it ended, so a canvas that leaves out a line's end point still
    // gets all four corners.
    const int r = width - 1;
    const int b = height - 1;
    DrawLine(canvas, {0, 0}, {r, 0}, color, TPenStyle::psDot);
    DrawLine(canvas, {r, 0}, {r, b}, color, TPenStyle::psDot);
    DrawLine(canvas, {r, b}, {0, b}, color, TPenStyle::psDot);
    DrawLine(canvas, {0, b}, {0, 0}, color, TPenStyle::psDot);
}

void TLRLayoutView::PaintPage(const TLightRep& page, TLRCanvas& canvas) {
    canvas.SetBrush({TBrushStyle::bsSolid, clWhite});
    canvas.FillRect({0, 0, page.Width(), page.Height()});
    PaintPageGrid(canvas, {0, 0}, page.Width(), page.Height());

    // A copy, so the smaller silver font leaves the page's own font alone.
    TLRFont numbers = page.Font();
    numbers.size = 8;
    numbers.color = clSilver;
    canvas.SetBrush({TBrushStyle::bsClear, clWhite});
    canvas.SetFont(numbers);
    for (int n = 0; kLayoutPixelsPer100Mm * n / 10 < page.Width(); ++n) {
        canvas.TextOut(kLayoutPixelsPer100Mm * n / 10 + 1, 1, std::to_string(n));
    }
    for (int n = 0; kLayoutPixelsPer100Mm * n / 10 < page.Height(); ++n) {
        canvas.TextOut(1, kLayoutPixelsPer100Mm * n / 10 + 1, std::to_string(n));
    }
    DrawName(canvas, page, 4, 4);
}

void TLRLayoutView::PaintPanel(const TCustomLRPanel& panel, TLRCanvas& canvas) {
    canvas.SetBrush({TBrushStyle::bsSolid, clWhite});
    canvas.FillRect({0, 0, panel.Width(), panel.Height()});
    PaintPageGrid(canvas, OriginOnPage(panel), panel.Width(), panel.Height());
    DrawName(canvas, panel, 2, 2);
    // Drawn last so that grid lines reaching the edge do not cut through the outline.
    PaintDottedOutline(canvas, panel.Width(), panel.Height(), clBlue);
}

void TLRLayoutView::PaintGrid(const TLRGridPanel& grid, TLRCanvas& canvas) {
    const int w = grid.Width();
    const int h = grid.Height();
    const int cols = grid.ColCount();
    const int rows = grid.RowCount();
    // With a single cell the white fill below covers the whole panel, so grey is needed just for
    // the cells after the first. Both counts must be at least 1, as they are divisors further
    // down.
    if (cols * rows > 1) {
        canvas.SetBrush({TBrushStyle::bsSolid, kGridBackground});
        canvas.FillRect({0, 0, w, h});
    }
    canvas.SetBrush({TBrushStyle::bsSolid, clWhite});
    canvas.FillRect({0, 0, w / cols, h / rows});
    PaintPageGrid(canvas, OriginOnPage(grid), w, h);
    // A boundary on the right or bottom edge would fall just outside the panel.
    for (int k = 0; k <= cols; ++k) {
        // Each boundary is computed from the full width, so rounding does not add up: 100 pixels
        // in 3 columns give 0, 33, 66 and 99, the last capped from 100. The product is widened
        // before the division to avoid int overflow.
        const int x = std::min(static_cast<int>(static_cast<long long>(k) * w / cols), w - 1);
        DrawLine(canvas, {x, 0}, {x, h}, clBlue, TPenStyle::psDot);
    }
    for (int k = 0; k <= rows; ++k) {
        const int y = std::min(static_cast<int>(static_cast<long long>(k) * h / rows), h - 1);
        DrawLine(canvas, {0, y}, {w, y}, clBlue, TPenStyle::psDot);
    }
}

void TLRLayoutView::PaintImage(const TLRImage& image, TLRCanvas& canvas) {
    const TLRPicture& picture = image.Picture();
    if (picture.Empty()) {
        DrawName(canvas, image, 4, 4);
        PaintDottedOutline(canvas, image.Width(), image.Height(), clGreen);
        return;
    }
    // Without stretching, the picture keeps its own size, and what reaches past the part is cut
    // off by the clip Render has set.
    const TLRRect dest = image.Stretch() ? TLRRect{0, 0, image.Width(), image.Height()}
                                         : TLRRect{0, 0, picture.Width(), picture.Height()};
    canvas.StretchDIBits(dest, picture.ToBitmap());
}

}  // namespace orbisk::report
