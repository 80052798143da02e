#pragma once

#include <functional>
#include <memory>
#include <string>

#include "imaging/Bitmap.h"
#include "print/core/PrintSheetTemplate.h"

namespace orbisk::print {

// The page a capture was taken from: its title and address as the browser reports them.
struct PageIdentity {
    std::string title;
    std::string address;
};

// Prints a captured page as an image on the template: scaled to the content width, sharpened
// when asked, one content-high slice per sheet with the title and counter in the header and the
// address and date in the footer. The template's printer and its OnSetPrinter handler are set
// by the owner.
class ImagePrintJob {
public:
    // Told the job's sheet count before the image is scaled (sheet 0) and before each sheet is
    // printed (sheets 1 .. total); returning false cancels the job.
    using ProgressHandler = std::function<bool(int sheet, int total)>;
    enum class Outcome { Printed, Cancelled };

    explicit ImagePrintJob(PrintSheetTemplate& page) : page_(page) {}

    // A failure once the printer's document has begun ends the document before the error passes
    // on, so the next job can begin; a cancelled job is ended the same way.
    Outcome Run(const imaging::Bitmap& capture, const PageIdentity& identity, bool sharpen,
                const ProgressHandler& progress = {});

    // The scaled (and possibly sharpened) image of the last job; null before the first.
    const imaging::Bitmap* LastImage() const { return lastImage_.get(); }

    // Where the footer's date comes from; the local date by default.
    void SetToday(std::function<std::string()> today) { today_ = std::move(today); }

private:
    Outcome PrintSheets(const imaging::Bitmap& capture, const PageIdentity& identity, bool sharpen,
                        const ProgressHandler& progress);
    void PrepareImage(const imaging::Bitmap& capture, int32_t width, int32_t height, bool sharpen);
    void SetTexts(const PageIdentity& identity, int total);

    PrintSheetTemplate& page_;
    std::unique_ptr<imaging::Bitmap> lastImage_;
    std::function<std::string()> today_;
};

}  // namespace orbisk::print
