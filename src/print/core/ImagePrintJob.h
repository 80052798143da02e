#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TPrintTemplate.h"
#include "capture/core/TBitmapEx.h"

namespace orbisk::print {

// The page a capture was taken from: its title and address as the browser reports them.
struct TPageIdentity {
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
    using TProgress = std::function<bool(int sheet, int total)>;
    enum class TResult { Printed, Cancelled };

    explicit ImagePrintJob(TPrintTemplate& page) : page_(page) {}

    // A failure once the printer's document has begun ends the document before the error passes
    // on, so the next job can begin; a cancelled job is ended the same way.
    TResult Run(const capture::TBitmapEx& capture, const TPageIdentity& identity, bool sharpen,
                const TProgress& progress = {});

    // The scaled (and possibly sharpened) image of the last job; null before the first.
    const capture::TBitmapEx* Image1() const { return image1_.get(); }

    // Where the footer's date comes from; the local date by default.
    void SetToday(std::function<std::string()> today) { today_ = std::move(today); }

private:
    TResult PrintSheets(const capture::TBitmapEx& capture, const TPageIdentity& identity,
                        bool sharpen, const TProgress& progress);
    void PrepareImage(const capture::TBitmapEx& capture, int32_t width, int32_t height,
                      bool sharpen);
    void SetTexts(const TPageIdentity& identity, int total);

    TPrintTemplate& page_;
    std::unique_ptr<capture::TBitmapEx> image1_;
    std::function<std::string()> today_;
};

}  // namespace orbisk::print
