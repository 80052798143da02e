#pragma once

#include <string>

namespace orbisk::capture {

// What a page was still loading or animating when the capture stopped waiting for it, and
// whether the page had finished loading at all.
struct UnfinishedContent {
    int imagesTotal = 0;  // images and frames
    int images = 0;       // of those, still loading
    int animations = 0;   // transitions and animations that end, still running
    bool fonts = false;   // web fonts still loading
    bool page = false;    // the page itself still loading while it was drawn
    // The images and frames could not be looked at (the page's own scripts got in the way): how
    // many there were and whether they had loaded is not known.
    bool imagesUnchecked = false;

    bool Any() const { return images > 0 || animations > 0 || fonts || page || imagesUnchecked; }
};

// The English note for standard error and the batch's warnings; empty when nothing was left.
std::string UnfinishedContentNote(const UnfinishedContent& content, int waitedSeconds);
// The Japanese status line of the window; empty when nothing was left.
std::string UnfinishedContentStatus(const UnfinishedContent& content);

}  // namespace orbisk::capture
