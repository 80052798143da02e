/*
 * Draws a page template as the design view shows it. Render paints the page and PaintChildren then
 * descends through the containers, setting origin and clip before each child's Paint. The
 * controls' Paint methods come back to the painters here, which draw from (0, 0) in the control's
 * own frame. The background grid is reckoned from the page's corner, so its lines run on unbroken
 * across nested panels.
 */
#include "print/report/ReportLayoutView.h"

#include <algorithm>
#include <string>

#include "print/report/ReportCanvas.h"
#include "print/report/ReportGrid.h"
#include "print/report/ReportImage.h"
#include "print/report/ReportPage.h"

namespace orbisk::report {

namespace {

constexpr ReportColor kGridColor = 0xC0C0C0;
constexpr ReportColor kGridBackground = 0xEFEFEF;

ReportRect Intersect(const ReportRect& a, const ReportRect& b) {
    ReportRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give a negative size: spans 0–10 and 20–30 yield left 20
    // and right 10, and right is raised to 20 for an empty result.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void DrawLine(ReportCanvas& canvas, ReportPoint from, ReportPoint to, ReportColor color,
              PenStyle style) {
    canvas.SetPen({1, color, style});
    canvas.Line(from, to);
}

void DrawName(ReportCanvas& canvas, const ReportElement& control, int x, int y) {
    canvas.SetBrush({BrushStyle::Clear, kWhite});
    canvas.SetFont(control.Font());
    canvas.DrawTextAt(x, y, control.Name());
}

}  // namespace

void ReportLayoutView::Render(const ReportPage& page, ReportCanvas& canvas) {
    const ReportRect clip{0, 0, page.Width(), page.Height()};
    canvas.SetOrigin({0, 0});
    canvas.SetClipRect(clip);
    page.Paint(canvas);
    PaintChildren(page, page, clip, canvas);
    // Otherwise the canvas would keep the origin and clip of the last child painted.
    canvas.SetOrigin({0, 0});
    canvas.ClearClipRect();
}

void ReportLayoutView::PaintChildren(const ReportElement& control, const ReportPage& page,
                                     const ReportRect& clip, ReportCanvas& canvas) {
    const auto* container = dynamic_cast<const ReportContainer*>(&control);
    if (container == nullptr) {
        return;
    }
    for (ReportElement* child : container->Children()) {
        const ReportPoint origin = child->OriginIn(page);
        const ReportRect bounds{origin.x, origin.y, origin.x + child->Width(),
                                origin.y + child->Height()};
        // The clip narrows at each level, so a child cannot draw outside any container above it.
        const ReportRect childClip = Intersect(clip, bounds);
        canvas.SetOrigin(origin);
        // The clip is passed down in the page's frame but set in the child's: for a child at x 30,
        // a clip from 30 to 95 becomes 0 to 65.
        canvas.SetClipRect(childClip.Offset(-origin.x, -origin.y));
        child->Paint(canvas);
        PaintChildren(*child, page, childClip, canvas);
    }
}

ReportPoint ReportLayoutView::OriginOnPage(const ReportElement& control) {
    // The search starts at the control itself, so a page yields (0, 0), as does a control with no
    // page above it.
    for (const ReportElement* c = &control; c != nullptr; c = c->Parent()) {
        if (const auto* page = dynamic_cast<const ReportPage*>(c)) {
            return control.OriginIn(*page);
        }
    }
    return {0, 0};
}

void ReportLayoutView::PaintPageGrid(ReportCanvas& canvas, ReportPoint origin, int width,
                                     int height) {
    // Line 0 would fall on the page's own left or top edge.
    for (int k = 1; GridLine(k) - origin.x < width; ++k) {
        const int x = GridLine(k) - origin.x;
        if (x >= 0) {
            DrawLine(canvas, {x, 0}, {x, height}, kGridColor,
                     k % 2 == 0 ? PenStyle::Solid : PenStyle::Dot);
        }
    }
    for (int k = 1; GridLine(k) - origin.y < height; ++k) {
        const int y = GridLine(k) - origin.y;
        if (y >= 0) {
            DrawLine(canvas, {0, y}, {width, y}, kGridColor,
                     k % 2 == 0 ? PenStyle::Solid : PenStyle::Dot);
        }
    }
}

void ReportLayoutView::PaintDottedOutline(ReportCanvas& canvas, int width, int height,
                                          ReportColor color) {
    // The last pixel inside is one less than the size, so a 65 × 17 item is outlined from (0, 0)
    // to (64, 16).
    const int r = width - 1;
    const int b = height - 1;
    DrawLine(canvas, {0, 0}, {r, 0}, color, PenStyle::Dot);
    DrawLine(canvas, {r, 0}, {r, b}, color, PenStyle::Dot);
    DrawLine(canvas, {r, b}, {0, b}, color, PenStyle::Dot);
    DrawLine(canvas, {0, b}, {0, 0}, color, PenStyle::Dot);
}

void ReportLayoutView::PaintPage(const ReportPage& page, ReportCanvas& canvas) {
    canvas.SetBrush({BrushStyle::Solid, kWhite});
    canvas.FillRect({0, 0, page.Width(), page.Height()});
    PaintPageGrid(canvas, {0, 0}, page.Width(), page.Height());

    // A copy, so the ruler's size and colour leave the page's own font alone for DrawName below.
    ReportFont numbers = page.Font();
    numbers.size = 8;
    numbers.color = kSilver;
    canvas.SetBrush({BrushStyle::Clear, kWhite});
    canvas.SetFont(numbers);
    // Label n stands n centimetres from the edge; multiplying before dividing keeps rounding from
    // adding up along the ruler.
    for (int n = 0; kLayoutPixelsPer100Mm * n / 10 < page.Width(); ++n) {
        canvas.DrawTextAt(kLayoutPixelsPer100Mm * n / 10 + 1, 1, std::to_string(n));
    }
    for (int n = 0; kLayoutPixelsPer100Mm * n / 10 < page.Height(); ++n) {
        canvas.DrawTextAt(1, kLayoutPixelsPer100Mm * n / 10 + 1, std::to_string(n));
    }
    DrawName(canvas, page, 4, 4);
}

void ReportLayoutView::PaintPanel(const ReportPanel& panel, ReportCanvas& canvas) {
    canvas.SetBrush({BrushStyle::Solid, kWhite});
    // The fill has to come first, as it would cover the grid lines, name and outline.
    canvas.FillRect({0, 0, panel.Width(), panel.Height()});
    PaintPageGrid(canvas, OriginOnPage(panel), panel.Width(), panel.Height());
    DrawName(canvas, panel, 2, 2);
    PaintDottedOutline(canvas, panel.Width(), panel.Height(), kBlue);
}

void ReportLayoutView::PaintGrid(const ReportGrid& grid, ReportCanvas& canvas) {
    const int w = grid.Width();
    const int h = grid.Height();
    const int cols = grid.ColCount();
    const int rows = grid.RowCount();
    // With several cells the whole panel is shaded first and the first cell whitened over it,
    // which marks out the one cell that holds the items.
    if (cols * rows > 1) {
        canvas.SetBrush({BrushStyle::Solid, kGridBackground});
        canvas.FillRect({0, 0, w, h});
    }
    canvas.SetBrush({BrushStyle::Solid, kWhite});
    canvas.FillRect({0, 0, w / cols, h / rows});
    PaintPageGrid(canvas, OriginOnPage(grid), w, h);
    // A boundary on the right or bottom edge would fall just outside the panel.
    for (int k = 0; k <= cols; ++k) {
        // Truncates as PrintCell does, so the lines match the printed cells: a width of 100 in 3
        // columns gives 0, 33, 66 and 100, the last drawn at 99. The long long product cannot
        // overflow for int operands.
        const int x = std::min(static_cast<int>(static_cast<long long>(k) * w / cols), w - 1);
        DrawLine(canvas, {x, 0}, {x, h}, kBlue, PenStyle::Dot);
    }
    for (int k = 0; k <= rows; ++k) {
        const int y = std::min(static_cast<int>(static_cast<long long>(k) * h / rows), h - 1);
        DrawLine(canvas, {0, y}, {w, y}, kBlue, PenStyle::Dot);
    }
}

void ReportLayoutView::PaintImage(const ReportImage& image, ReportCanvas& canvas) {
    const ReportPicture& picture = image.Picture();
    // An empty picture has nothing to draw, so its name and a green outline show where the item
    // is.
    if (picture.Empty()) {
        DrawName(canvas, image, 4, 4);
        PaintDottedOutline(canvas, image.Width(), image.Height(), kGreen);
        return;
    }
    // Unstretched, the picture is drawn at full size without the cut PrintItem makes; the clip set
    // in PaintChildren hides what lies beyond the item.
    const ReportRect dest = image.Stretch() ? ReportRect{0, 0, image.Width(), image.Height()}
                                            : ReportRect{0, 0, picture.Width(), picture.Height()};
    canvas.DrawDib(dest, picture.ToBitmap());
}

}  // namespace orbisk::report
