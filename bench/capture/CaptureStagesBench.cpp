// The capture's imaging stages on a 1,200 x 30,000 synthetic page, one benchmark per stage so
// that the slowest is visible: count, split, map, filter choice, deflate (one stream, and in
// chunks on several threads), sharpen, scale, JPEG.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>

#include "SyntheticPage.h"
#include "imaging/AdaptiveFilterChooser.h"
#include "imaging/BitmapFilter.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ParallelDeflate.h"
#include "imaging/PngEncoder.h"
#include "imaging/ReduceTo256Colors.h"
#include "imaging/Resampler.h"
#include "imaging/SharpenPixel.h"

namespace {

using namespace orbisk::imaging;

constexpr int32_t kWidth = 1200;
constexpr int32_t kHeight = 30000;
constexpr int32_t kPrintWidth = 722;
// Multiplied before dividing, as 722 / 1,200 alone is 0 in integers; 30,000 * 722 / 1,200 gives
// 18,050 rows, and the product, 21,660,000, fits 32 bits.
constexpr int32_t kPrintHeight = kHeight * kPrintWidth / kWidth;

// Each shared input is a function's static, made at its first call and kept for the benchmarks
// after it. A benchmark has to ask for its input before its timed loop, or the first pass would
// also pay for making it and whatever it is made from.
const Bitmap& Page() {
    static const Bitmap page = orbisk::bench::MakeSyntheticPage(kWidth, kHeight, 32);
    return page;
}

const std::vector<CellEntry>& Cells() {
    static const std::vector<CellEntry> cells = ListOccupiedCells(CountColorCells(Page()));
    return cells;
}

const std::vector<uint8_t>& CellTable() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t;
        SplitCells(Cells(), t);
        return t;
    }();
    return table;
}

const std::vector<uint8_t>& Indices() {
    static const std::vector<uint8_t> indices = [] {
        std::vector<uint8_t> all(static_cast<size_t>(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            // Row y starts at y * 1,200 with no padding, so the row above lies exactly 1,200 bytes
            // back; the filter steps rely on that.
            MapRowThroughCells(Page(), y, CellTable(), &all[static_cast<size_t>(y) * kWidth]);
        }
        return all;
    }();
    return indices;
}

// The rows as the writer hands them to deflate.
const std::vector<uint8_t>& FilteredRows() {
    static const std::vector<uint8_t> rows = [] {
        std::vector<uint8_t> all;
        AdaptiveFilterChooser chooser(kWidth, 1, 8);
        std::vector<uint8_t> zeros(kWidth, 0);
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint8_t* raw = &Indices()[static_cast<size_t>(y) * kWidth];
            // The row above comes from the unfiltered indices, not from the filtered output, and
            // the first row is set against zeros, as PNG's filters define it.
            const uint8_t* previous = y > 0 ? raw - kWidth : zeros.data();
            const auto row = chooser.Choose({raw, kWidth}, {previous, kWidth});
            // Each appended row is one filter byte and 1,200 indices, 30,000 * 1,201 = 36,030,000
            // bytes in all. The deflate benchmarks step by kWidth + 1 and need the total to be a
            // multiple of it.
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }();
    return rows;
}

const Bitmap& PrintSized() {
    static const Bitmap scaled = [] {
        Bitmap source(kWidth, kHeight, 24);
        for (int32_t y = 0; y < kHeight; ++y) {
            Page().ReadRowAsBgr(y, source.ScanLine(y));
        }
        Bitmap target(kPrintWidth, kPrintHeight, 24);
        Resample(source, target, Interpolation::HighQualityBilinear);
        return target;
    }();
    return scaled;
}

// The library divides this total by the measured time, so items per second are pixels per second;
// the argument is the count of one pass.
void SetPixels(benchmark::State& state, int64_t pixels) {
    state.SetItemsProcessed(state.iterations() * pixels);
}

// The argument is the thread count, 0 one per core.
void BM_Count(benchmark::State& state) {
    // The page is made before the clock starts.
    const Bitmap& page = Page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountColorCells(page, static_cast<unsigned>(state.range(0))));
    }
    SetPixels(state, int64_t{kWidth} * kHeight);
}

void BM_Split(benchmark::State& state) {
    // Reading the size here also makes the cells before the loop starts, so that only SplitCells
    // is timed.
    state.counters["cells"] = static_cast<double>(Cells().size());
    std::vector<uint8_t> table;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SplitCells(Cells(), table));
    }
}

void BM_Map(benchmark::State& state) {
    std::vector<uint8_t> row(kWidth);
    const std::vector<uint8_t>& table = CellTable();
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            MapRowThroughCells(Page(), y, table, row.data());
        }
        benchmark::DoNotOptimize(row.data());
    }
    SetPixels(state, int64_t{kWidth} * kHeight);
}

void BM_FilterChoice(benchmark::State& state) {
    const std::vector<uint8_t>& indices = Indices();
    std::vector<uint8_t> zeros(kWidth, 0);
    for (auto _ : state) {
        // A new chooser for each pass, so that no pass starts from state left by the one before.
        AdaptiveFilterChooser chooser(kWidth, 1, 8);
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint8_t* raw = &indices[static_cast<size_t>(y) * kWidth];
            const uint8_t* previous = y > 0 ? raw - kWidth : zeros.data();
            benchmark::DoNotOptimize(chooser.Choose({raw, kWidth}, {previous, kWidth}).data());
        }
    }
    SetPixels(state, int64_t{kWidth} * kHeight);
}

// Level 9 is the writer's; 6 and 1 show what the level costs on this page.
void BM_Deflate(benchmark::State& state) {
    const auto level = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& rows = FilteredRows();
    std::vector<uint8_t> out(32768);
    size_t compressed = 0;
    for (auto _ : state) {
        // The zeroed stream has null allocator fields, which makes zlib use its default allocator.
        // The state is set up and freed within each pass, so that cost is part of the time.
        z_stream z{};
        deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        compressed = 0;
        for (size_t at = 0; at < rows.size(); at += kWidth + 1) {
            z.next_in = const_cast<Bytef*>(&rows[at]);
            z.avail_in = kWidth + 1;
            // Only the last row, at 36,028,799, goes in with Z_FINISH, which ends the stream; data
            // from earlier rows may stay buffered inside zlib.
            const int flush = at + kWidth + 1 >= rows.size() ? Z_FINISH : Z_NO_FLUSH;
            // A full output buffer can mean that more is waiting, so deflate is called again until
            // it leaves room; by then the row has been taken in whole. The output is counted and
            // overwritten, not kept.
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                compressed += out.size() - z.avail_out;
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    state.counters["compressed_bytes"] = static_cast<double>(compressed);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}

// The writer's level 9 in its chunks; the arguments are the thread count (0 one per core) and
// the library (0 zlib, 1 libdeflate).
void BM_DeflateThreaded(benchmark::State& state) {
    PngOptions settings;
    settings.Threads = static_cast<int32_t>(state.range(0));
    // Turns the setting into the number passed to the deflater, which the threads counter then
    // reports in place of a 0.
    const unsigned threads = PngDeflateThreads(settings);
    const bool zlib = state.range(1) == 0;
    const std::vector<uint8_t>& rows = FilteredRows();
    size_t compressed = 0;
    for (auto _ : state) {
        // Reset in each pass, so that the counter shows the size of one compressed page and not a
        // sum.
        compressed = 0;
        ParallelDeflate deflater(
            zlib ? DeflateLibrary::Zlib : DeflateLibrary::Libdeflate, 9, threads,
            kPngDeflateChunkSize,
            [&compressed](std::span<const uint8_t> piece) { compressed += piece.size(); });
        for (size_t at = 0; at < rows.size(); at += kWidth + 1) {
            deflater.Write({&rows[at], kWidth + 1});
        }
        deflater.Finish();
    }
    state.counters["threads"] = threads;
    state.counters["libdeflate"] = zlib ? 0 : 1;
    state.counters["compressed_bytes"] = static_cast<double>(compressed);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}

void BM_Sharpen(benchmark::State& state) {
    const Bitmap& scaled = PrintSized();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            orbisk::imaging::BitmapFilter(scaled, orbisk::imaging::SharpenPixel, 0));
    }
    SetPixels(state, int64_t{kPrintWidth} * kPrintHeight);
}

void BM_Scale(benchmark::State& state) {
    const auto kind = static_cast<uint8_t>(state.range(0));
    const std::unique_ptr<RgbImage> source = BitmapToRgbImage(Page());
    for (auto _ : state) {
        // A new target for each pass puts its allocation into the time; the page's conversion to
        // RgbImage stays outside.
        Bitmap target(kPrintWidth, kPrintHeight, 32);
        Resample(source->Pixels(), target, InterpolationFor(kind));
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
    // The rate goes by the 36,000,000 pixels read, not the 13,032,100 written, so it does not
    // compare directly with BM_Sharpen's.
    SetPixels(state, int64_t{kWidth} * kHeight);
}

void BM_Jpeg(benchmark::State& state) {
    const std::unique_ptr<RgbImage> image = BitmapToRgbImage(Page());
    const std::string path =
        (std::filesystem::temp_directory_path() / "orbisk-bench-page.jpg").string();
    for (auto _ : state) {
        // Each pass writes the same file again, so the time covers the file system as well as the
        // encoding.
        benchmark::DoNotOptimize(SaveRgbImageAsJpeg(*image, 60, path));
    }
    std::filesystem::remove(path);
    SetPixels(state, int64_t{kWidth} * kHeight);
}

// Real time, since the library otherwise goes by the main thread's CPU time, which leaves out work
// done on other threads.
BENCHMARK(BM_Count)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate)->Arg(9)->Arg(6)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeflateThreaded)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it stands outside the unnamed namespace. With --benchmark_filter only the
// chosen stages run, and only the inputs they need are made.
BENCHMARK_MAIN();
