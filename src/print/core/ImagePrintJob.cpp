#include "ImagePrintJob.h"

#include "BitmapFilter.h"
#include "ImagePrintLayout.h"
#include "ImageSlice.h"
#include "PrintTexts.h"
#include "SharpenPixel.h"
#include "capture/core/GdiplusBridge.h"

namespace orbisk::print {

ImagePrintJob::TResult ImagePrintJob::Run(const capture::TBitmapEx& capture,
                                          const TPageIdentity& identity, bool sharpen,
                                          const TProgress& progress) {
    page_.LightRep1.SetTitle(JobTitle(identity.address));
    page_.LightRep1.BeginDoc();
    TResult result;
    try {
        result = PrintSheets(capture, identity, sharpen, progress);
    } catch (...) {
        try {
            page_.LightRep1.AbortDoc();
        } catch (...) {
            // The first error is the one the user needs to read.
        }
        throw;
    }
    if (result == TResult::Cancelled) {
        page_.LightRep1.AbortDoc();
    } else {
        page_.LightRep1.EndDoc();
    }
    return result;
}

ImagePrintJob::TResult ImagePrintJob::PrintSheets(const capture::TBitmapEx& capture,
                                                  const TPageIdentity& identity, bool sharpen,
                                                  const TProgress& progress) {
    const TContentArea area = page_.FitToPage();
    const int32_t scaledHeight = ScaledHeight(capture.Width(), capture.Height(), area.width);
    if (progress && !progress(0, SheetCount(scaledHeight, area.height))) {
        return TResult::Cancelled;
    }
    PrepareImage(capture, area.width, scaledHeight, sharpen);
    const int32_t imageHeight = image1_->Height();
    const int total = SheetCount(imageHeight, area.height);
    for (int sheet = 0; sheet < total; ++sheet) {
        if (progress && !progress(sheet + 1, total)) {
            return TResult::Cancelled;
        }
        if (sheet > 0) {
            page_.LightRep1.NewPage();
        }
        SetTexts(identity, total);
        const TSliceRows rows = SliceRows(sheet, imageHeight, area.height);
        page_.LRImage1.Picture().AssignBitmap(
            ImageSlice(*image1_, rows.top, area.width, area.height));
        page_.LightRep1.PrintPage();
    }
    return TResult::Printed;
}

void ImagePrintJob::PrepareImage(const capture::TBitmapEx& capture, int32_t width, int32_t height,
                                 bool sharpen) {
    image1_.reset();
    std::unique_ptr<capture::TBitmapEx> scaled;
    {
        std::unique_ptr<capture::TGPBitmap> gp = capture::BitmapToGPBitmap(capture);
        capture::ResizeGPBitmap(gp, width, height, capture::kInterpolationHighQualityBilinear);
        scaled = capture::GPBitmapToBitmap(*gp);
    }
    image1_ = sharpen ? BitmapFilter(*scaled, SharpenPixel, 0) : std::move(scaled);
}

void ImagePrintJob::SetTexts(const TPageIdentity& identity, int total) {
    page_.LRItem1.SetText(identity.address);
    page_.LRItem2.SetText(identity.title);
    page_.LRItem3.SetText(PageCounterText(page_.LightRep1.PageNumber(), total));
    page_.LRItem4.SetText(today_ ? today_() : TodayText());
}

}  // namespace orbisk::print
