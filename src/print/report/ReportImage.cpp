/*
 * Prints and paints the picture item, cutting an unstretched picture to the item's rectangle when
 * it is printed.
 */
#include "print/report/ReportImage.h"

#include "print/report/ReportCanvas.h"
#include "print/report/ReportLayoutView.h"

namespace orbisk::report {

void ReportImage::PrintItem(ReportCanvas& canvas, const ReportRect& rect, double scale,
                            PrintStatus status) {
    if (status != PrintStatus::Print || picture_.Empty()) {
        return;
    }
    ReportDib b = picture_.ToBitmap();
    ReportRect r = rect;
    if (!stretch_) {
        // One bitmap pixel per layout pixel: a larger bitmap keeps its top-left part.
        if (b.Width() > r.Width() || b.Height() > r.Height()) {
            b = b.TopLeft(r.Width(), r.Height());
        }
        // The rectangle takes the bitmap's size so that drawing does not enlarge it: a 30 × 20
        // bitmap in a 65 × 17 item is cut to 30 × 17 and drawn at that size.
        r.right = r.left + b.Width();
        r.bottom = r.top + b.Height();
    }
    canvas.DrawDib(ToDevice(r, scale), b);
}

void ReportImage::Paint(ReportCanvas& canvas) const {
    ReportLayoutView::PaintImage(*this, canvas);
}

}  // namespace orbisk::report
