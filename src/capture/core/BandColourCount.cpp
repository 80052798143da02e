/*
 * Counts each band on a worker thread and folds the result into a running total, with at most one
 * band in flight. Add waits for the previous band through FinishBand before it starts the next,
 * and Take waits for the last. Until Finish returns, band_ belongs to the worker, so the code
 * needs no lock.
 */
#include "capture/core/BandColourCount.h"

#include <exception>
#include <system_error>
#include <utility>

namespace orbisk::capture {

BandColourCount::BandColourCount(int32_t height)
    : height_(height), total_(imaging::kColorCellCount) {}

BandColourCount::~BandColourCount() {
    if (worker_) {
        try {
            worker_->Finish();
        } catch (...) {
            // Only the counts are lost; the picture is counted again when it is written.
        }
    }
}

void BandColourCount::FinishBand() {
    if (!worker_) {
        return;
    }
    try {
        worker_->Finish();
        imaging::AddColorCells(total_, band_);
        counted_ += rows_->Height();
    } catch (const std::exception&) {
        whole_ = false;
    }
    worker_.reset();
    rows_.reset();
}

void BandColourCount::Add(imaging::Bitmap rows, int32_t firstRow) {
    FinishBand();
    // With 100 rows in all and 40 counted, the next band must start at row 40 and hold 1 to 60
    // rows; otherwise counting ends for good.
    if (!whole_ || firstRow != counted_ || rows.Height() <= 0 ||
        counted_ + rows.Height() > height_) {
        whole_ = false;
        return;
    }
    rows_ = std::make_shared<imaging::Bitmap>(std::move(rows));
    try {
        worker_ = std::make_unique<imaging::WorkerThread>(
            [this, rows = rows_] { band_ = imaging::CountColorCells(*rows); });
    } catch (const std::system_error&) {
        whole_ = false;
        rows_.reset();
    }
}

std::optional<std::vector<imaging::ColorCell>> BandColourCount::Take() {
    FinishBand();
    if (!whole_ || counted_ != height_) {
        return std::nullopt;
    }
    whole_ = false;
    return std::move(total_);
}

}  // namespace orbisk::capture
