#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/ReduceTo256Colors.h"
#include "imaging/WorkerThread.h"

namespace orbisk::capture {

// Counts the colours of a picture's bands on a thread of its own as each band is drawn, while
// the engine draws the next, so that reducing the picture to 256 colours need not read it whole
// once it is drawn. The counts are those imaging::CountColorCells gives for the whole picture.
class BandColourCount {
public:
    // The picture's rows; counting stops at the first band that is not the next.
    explicit BandColourCount(int32_t height);
    // Joins the thread: the rows it reads must outlive the count.
    ~BandColourCount();
    BandColourCount(const BandColourCount&) = delete;
    BandColourCount& operator=(const BandColourCount&) = delete;

    // Starts counting the rows from firstRow on, which will not change again. Bands come top to
    // bottom, each starting where the last ended.
    void Add(imaging::Bitmap rows, int32_t firstRow);
    // The picture's counts, once every row has been counted; nullopt when some were not (a band
    // out of order, a thread that could not start), and the picture is then counted as it is.
    std::optional<std::vector<imaging::ColorCell>> Take();

private:
    void FinishBand();

    int32_t height_;
    int32_t counted_ = 0;
    bool whole_ = true;
    std::vector<imaging::ColorCell> total_;
    std::vector<imaging::ColorCell> band_;
    std::shared_ptr<imaging::Bitmap> rows_;
    std::unique_ptr<imaging::WorkerThread> worker_;
};

}  // namespace orbisk::capture
