/*
 * Turns one captured bitmap into a printer document of one or more sheets. Run opens the document
 * and, once it is open, ends it with EndDoc or AbortDoc whichever way the printing goes. In
 * between, PrintSheets fits the template to the paper, has PrepareImage build the scaled image,
 * then refills the template's texts and picture for each sheet and prints it. The scaled image is
 * held in lastImage_, from which the slices are cut and which outlives the job.
 */
#include "print/core/ImagePrintJob.h"

#include "imaging/BitmapFilter.h"
#include "imaging/ImageCodecs.h"
#include "imaging/SharpenPixel.h"
#include "print/core/ImagePrintLayout.h"
#include "print/core/ImageSlice.h"
#include "print/core/PrintTexts.h"

namespace orbisk::print {

ImagePrintJob::Outcome ImagePrintJob::Run(const imaging::Bitmap& capture,
                                          const PageIdentity& identity, bool sharpen,
                                          const ProgressHandler& progress) {
    page_.page.SetTitle(JobTitle(identity.address));
    page_.page.BeginDoc();
    Outcome result;
    try {
        result = PrintSheets(capture, identity, sharpen, progress);
    } catch (...) {
        try {
            page_.page.AbortDoc();
        } catch (...) {
            // The first error is the one the user needs to read.
        }
        throw;
    }
    if (result == Outcome::Cancelled) {
        page_.page.AbortDoc();
    } else {
        page_.page.EndDoc();
    }
    return result;
}

ImagePrintJob::Outcome ImagePrintJob::PrintSheets(const imaging::Bitmap& capture,
                                                  const PageIdentity& identity, bool sharpen,
                                                  const ProgressHandler& progress) {
    // Has to follow BeginDoc, because the paper choice made there sets the page size; scaling and
    // slicing both use this area.
    const ContentBox area = page_.FitToPage();
    const int32_t scaledHeight = ScaledHeight(capture.Width(), capture.Height(), area.width);
    // Asked before the scaling, with a count computed from the sizes alone, so a refusal here
    // costs no image work.
    if (progress && !progress(0, SheetCount(scaledHeight, area.height))) {
        return Outcome::Cancelled;
    }
    PrepareImage(capture, area.width, scaledHeight, sharpen);
    const int32_t imageHeight = lastImage_->Height();
    const int total = SheetCount(imageHeight, area.height);
    for (int sheet = 0; sheet < total; ++sheet) {
        if (progress && !progress(sheet + 1, total)) {
            return Outcome::Cancelled;
        }
        // BeginDoc has already opened the first sheet. NewPage comes before SetTexts, which reads
        // the current page number.
        if (sheet > 0) {
            page_.page.NewPage();
        }
        SetTexts(identity, total);
        const RowSpan rows = SliceRows(sheet, imageHeight, area.height);
        // The slice is as large as the image area even when few rows are left; a shorter one would
        // be stretched to fill the sheet.
        page_.image.Picture().AssignBitmap(
            ImageSlice(*lastImage_, rows.top, area.width, area.height));
        page_.page.PrintPage();
    }
    return Outcome::Printed;
}

void ImagePrintJob::PrepareImage(const imaging::Bitmap& capture, int32_t width, int32_t height,
                                 bool sharpen) {
    // Frees the previous job's image first, so two full-size results are not held at once; if
    // scaling throws, LastImage() is null.
    lastImage_.reset();
    std::unique_ptr<imaging::Bitmap> scaled;
    {
        // The block releases the intermediate RGB image before sharpening allocates another
        // bitmap.
        std::unique_ptr<imaging::RgbImage> gp = imaging::BitmapToRgbImage(capture);
        imaging::ResizeRgbImage(gp, width, height, imaging::kInterpolationHighQualityBilinear);
        scaled = imaging::RgbImageToBitmap(*gp);
    }
    lastImage_ =
        sharpen ? imaging::BitmapFilter(*scaled, imaging::SharpenPixel, 0) : std::move(scaled);
}

void ImagePrintJob::SetTexts(const PageIdentity& identity, int total) {
    page_.address.SetText(identity.address);
    page_.title.SetText(identity.title);
    page_.pageCounter.SetText(PageCounterText(page_.page.PageNumber(), total));
    page_.printDate.SetText(today_ ? today_() : TodayText());
}

}  // namespace orbisk::print
