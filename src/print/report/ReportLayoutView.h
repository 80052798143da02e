#pragma once

#include "print/report/ReportTypes.h"

namespace orbisk::report {

class ReportPanel;
class ReportCanvas;
class ReportElement;
class ReportGrid;
class ReportImage;
class ReportPage;

// How a page and its parts look while the template is edited: a 5 mm grid with centimetre
// numbers, names, and dotted outlines, at one device pixel per layout pixel.
class ReportLayoutView {
public:
    // Paints the page and every part on it, each in its own frame and clipped to its container,
    // parts listed later over earlier ones. The canvas's (0, 0) becomes the page's corner.
    static void Render(const ReportPage& page, ReportCanvas& canvas);

    static void PaintPage(const ReportPage& page, ReportCanvas& canvas);
    static void PaintPanel(const ReportPanel& panel, ReportCanvas& canvas);
    static void PaintGrid(const ReportGrid& grid, ReportCanvas& canvas);
    static void PaintImage(const ReportImage& image, ReportCanvas& canvas);

    // Grid line positions, 378 / 20 layout pixels apart from the page's corner.
    static int GridLine(int k) { return kLayoutPixelsPer100Mm * k / 20; }

private:
    static void PaintChildren(const ReportElement& control, const ReportPage& page,
                              const ReportRect& clip, ReportCanvas& canvas);
    // The page's grid over a part whose corner is at origin on the page.
    static void PaintPageGrid(ReportCanvas& canvas, ReportPoint origin, int width, int height);
    static void PaintDottedOutline(ReportCanvas& canvas, int width, int height, ReportColor color);
    static ReportPoint OriginOnPage(const ReportElement& control);
};

}  // namespace orbisk::report
