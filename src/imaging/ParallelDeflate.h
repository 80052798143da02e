#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "imaging/DeflateLibrary.h"
#include "imaging/LibdeflateChunkCompressor.h"
#include "imaging/WorkerThread.h"

namespace orbisk::imaging {

// Compresses one zlib stream for the PNG writer on several threads. The input is cut into chunks
// of chunkSize bytes; each is deflated as a raw stream of its own (with zlib, primed with the
// previous chunk's last 32 KiB) and ends on a byte boundary, so the pieces join into one stream
// that any inflater reads as usual. Pieces reach the sink in input order as they complete; at
// most two chunks per thread are held at a time, so memory does not grow with the image.
class ParallelDeflate {
public:
    using Sink = std::function<void(std::span<const uint8_t>)>;

    // level is 0..9 or Z_DEFAULT_COMPRESSION (6); the zlib header goes to the sink at once.
    ParallelDeflate(DeflateLibrary library, int level, unsigned threads, size_t chunkSize,
                    Sink sink);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    void Write(std::span<const uint8_t> data);
    // Compresses the rest, waits for every piece and writes the Adler-32 trailer.
    void Finish();

private:
    struct Job {
        std::vector<uint8_t> dictionary;
        std::vector<uint8_t> input;
        std::vector<uint8_t> output;
        bool last = false;
        bool done = false;
        bool failed = false;
        bool outOfMemory = false;
        unsigned long adler = 0;
    };

    void StartWorkers(unsigned threads);
    void KeepStartedWorkersOrRethrow();
    void StopWorkers();
    void Work(unsigned worker);
    void Submit(bool last);
    // Keeps the last 32 KiB of the input so far to prime the next zlib chunk.
    void KeepDictionary();
    // Hands finished pieces to the sink in order, waiting while more than keepAtMost are queued.
    void EmitFinished(size_t keepAtMost);

    DeflateLibrary library_;
    int level_;
    size_t chunkSize_;
    size_t window_ = 0;  // chunks in flight at the most
    Sink sink_;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> tail_;
    unsigned long adler_;

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<std::unique_ptr<Job>> jobs_;
    size_t started_ = 0;  // jobs at the front of jobs_ that a worker has taken
    bool stopping_ = false;
    std::vector<std::unique_ptr<LibdeflateChunkCompressor>> compressors_;  // one per worker
    std::vector<std::unique_ptr<WorkerThread>> workers_;
};

}  // namespace orbisk::imaging
