// A batch's gallery on every page: the thumbnail of a 1,200 x 30,000 capture (read
// from its top only, scaled and written as a JPEG) and the HTML of a gallery of a thousand pages,
// which the batch rewrites at most once a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/core/GalleryPage.h"
#include "cli/core/GalleryThumbnail.h"

namespace {

using namespace orbisk;

// Bands of colour with a fine pattern in them, so that the scaling has detail to average.
const imaging::Bitmap& Page() {
    static const imaging::Bitmap page = [] {
        imaging::Bitmap bitmap(1200, 30000, 32);
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            for (int32_t x = 0; x < bitmap.Width(); ++x) {
                const uint8_t ink = (x + y) % 7 == 0 ? 0 : 255;
                row[x * 4] = uint8_t(ink & (y / 300 * 40));
                row[x * 4 + 1] = uint8_t(ink & (x / 10));
                row[x * 4 + 2] = ink;
            }
        }
        return bitmap;
    }();
    return page;
}

void BM_Thumbnail(benchmark::State& state) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("orbisk-gallery-bench-" + std::to_string(::getpid())))
                                   .string() +
                               "/";
    std::filesystem::create_directories(folder);
    Page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cli::WriteGalleryThumbnail(Page(), folder, "Page.png"));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond);

// The part that needs the picture's pixels, which the batch holds until it is done.
void BM_ThumbnailScaling(benchmark::State& state) {
    Page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cli::ThumbnailOf(Page()));
    }
}
BENCHMARK(BM_ThumbnailScaling)->Unit(benchmark::kMillisecond);

void BM_GalleryPage(benchmark::State& state) {
    std::vector<cli::GalleryEntry> entries(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < entries.size(); ++i) {
        cli::GalleryEntry& entry = entries[i];
        entry.position = int(i);
        entry.address = "https://news.example.com/section/" + std::to_string(i) + "?from=list";
        entry.link = entry.address;
        entry.title = "A page's title \"" + std::to_string(i) + "\" & more שלום";
        entry.outcome =
            i % 50 == 0 ? cli::BatchTally::Outcome::Failed : cli::BatchTally::Outcome::Written;
        entry.file = entry.title + ".png";
        entry.thumbnail = entry.file + ".jpg";
        entry.thumbnailWidth = 320;
        entry.thumbnailHeight = 480;
        entry.width = 1024;
        entry.height = 12000;
        entry.bytes = 812345;
        entry.seconds = 3.2;
        entry.warnings = {"the server answered 404 Not Found"};
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(cli::GalleryPageHtml(entries, {.inProgress = 8}));
    }
}
BENCHMARK(BM_GalleryPage)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
