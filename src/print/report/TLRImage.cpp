/*
 * Draws a picture into an item's rectangle, stretched over it or at its own size from the top-left
 * corner, and prints only under pstPrint with a picture loaded.
 */
#include "TLRImage.h"

#include "TLRCanvas.h"
#include "TLRLayoutView.h"

namespace orbisk::report {

void TLRImage::PrintItem(TLRCanvas& canvas, const TLRRect& rect, double scale,
                         TPrintStatus status) {
    if (status != TPrintStatus::pstPrint || picture_.Empty()) {
        return;
    }
    TLRDib b = picture_.ToBitmap();
    TLRRect r = rect;
    if (!stretch_) {
        // One bitmap pixel per layout pixel: a larger bitmap keeps its top-left part.
        if (b.Width() > r.Width() || b.Height() > r.Height()) {
            b = b.TopLeft(r.Width(), r.Height());
        }
        // Shrinking r to the bitmap prevents stretching: 40×10 in a 65×17 item covers 160×40
        // device pixels at scale 4.
        r.right = r.left + b.Width();
        r.bottom = r.top + b.Height();
    }
    canvas.StretchDIBits(ToDevice(r, scale), b);
}

void TLRImage::Paint(TLRCanvas& canvas) const {
    TLRLayoutView::PaintImage(*this, canvas);
}

}  // namespace orbisk::report
