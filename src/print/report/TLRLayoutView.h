#pragma once

#include "LRTypes.h"

namespace orbisk::report {

class TCustomLRPanel;
class TLRCanvas;
class TLRControl;
class TLRGridPanel;
class TLRImage;
class TLightRep;

// How a page and its parts look while the template is edited: a 5 mm grid with centimetre
// numbers, names, and dotted outlines, at one device pixel per layout pixel.
class TLRLayoutView {
public:
    // Paints the page and every part on it, each in its own frame and clipped to its container,
    // parts listed later over earlier ones. The canvas's (0, 0) becomes the page's corner.
    static void Render(const TLightRep& page, TLRCanvas& canvas);

    static void PaintPage(const TLightRep& page, TLRCanvas& canvas);
    static void PaintPanel(const TCustomLRPanel& panel, TLRCanvas& canvas);
    static void PaintGrid(const TLRGridPanel& grid, TLRCanvas& canvas);
    static void PaintImage(const TLRImage& image, TLRCanvas& canvas);

    // Grid line positions, 378 / 20 layout pixels apart from the page's corner.
    static int GridLine(int k) { return kLayoutPixelsPer100Mm * k / 20; }

private:
    static void PaintChildren(const TLRControl& control, const TLightRep& page, const TLRRect& clip,
                              TLRCanvas& canvas);
    // The page's grid over a part whose corner is at origin on the page.
    static void PaintPageGrid(TLRCanvas& canvas, TLRPoint origin, int width, int height);
    static void PaintDottedOutline(TLRCanvas& canvas, int width, int height, TLRColor color);
    static TLRPoint OriginOnPage(const TLRControl& control);
};

}  // namespace orbisk::report
