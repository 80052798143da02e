#include "imaging/ParallelDeflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <system_error>

namespace orbisk::imaging {

namespace {

// deflate looks back at most 32 KiB, so more dictionary than that would be ignored.
constexpr size_t kDictionarySize = 32768;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

[[noreturn]] void WriteError() {
    throw std::runtime_error("Write Image (PNG): Write Error");
}

// The two header bytes zlib itself writes for this level with a 32 KiB window.
std::array<uint8_t, 2> ZlibHeader(int level) {
    const int effective = level == Z_DEFAULT_COMPRESSION ? 6 : level;
    const unsigned levelFlags = effective < 2 ? 0 : effective < 6 ? 1 : effective == 6 ? 2 : 3;
    unsigned header = ((Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    return {static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header)};
}

// Raw deflate of one chunk; every chunk but the last ends with a sync flush, so the next
// chunk's blocks start on a byte boundary.
bool DeflateChunk(int level, const std::vector<uint8_t>& dictionary,
                  const std::vector<uint8_t>& input, bool last, std::vector<uint8_t>& output) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return false;
    }
    bool ok =
        dictionary.empty() ||
        deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size())) == Z_OK;
    // Page-like rows shrink tenfold or more; starting small keeps the chunks in flight from
    // touching memory for the worst case, and the buffer doubles when it runs out.
    output.resize(input.size() / 8 + 64);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    size_t produced = 0;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    while (ok) {
        if (produced == output.size()) {
            output.resize(output.size() * 2);
        }
        z.next_out = output.data() + produced;
        z.avail_out = static_cast<uInt>(output.size() - produced);
        const int result = deflate(&z, flush);
        produced = output.size() - z.avail_out;
        if (result == Z_STREAM_ERROR) {
            ok = false;
        } else if (last ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) {
            break;
        }
    }
    deflateEnd(&z);
    output.resize(produced);
    return ok;
}

}  // namespace

ParallelDeflate::ParallelDeflate(DeflateLibrary library, int level, unsigned threads,
                                 size_t chunkSize, Sink sink)
    : library_(library),
      level_(level == Z_DEFAULT_COMPRESSION ? 6 : level),
      chunkSize_(std::max<size_t>(chunkSize, 1)),
      sink_(std::move(sink)),
      adler_(adler32(0, nullptr, 0)) {
    const std::array<uint8_t, 2> header = ZlibHeader(level);
    sink_(header);
    pending_.reserve(chunkSize_);
    StartWorkers(std::max(threads, 1u));
}

ParallelDeflate::~ParallelDeflate() {
    StopWorkers();
}

void ParallelDeflate::StartWorkers(unsigned threads) {
    // Reserved first: a worker that could not be stored would be joined while it waits for work.
    workers_.reserve(threads);
    compressors_.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) {
            if (library_ == DeflateLibrary::Libdeflate) {
                compressors_.push_back(std::make_unique<LibdeflateChunkCompressor>(level_));
            }
            workers_.push_back(std::make_unique<WorkerThread>([this, i] { Work(i); }));
        }
    } catch (const std::system_error&) {
        KeepStartedWorkersOrRethrow();
    } catch (const std::bad_alloc&) {
        KeepStartedWorkersOrRethrow();
    } catch (...) {
        StopWorkers();
        throw;
    }
    // Two chunks a worker in flight keep every worker busy while the sink takes the oldest.
    window_ = 2 * workers_.size();
}

// A process short of threads or memory (many cores under a memory limit) writes its picture with
// the workers it could start; called while the shortage is being handled.
void ParallelDeflate::KeepStartedWorkersOrRethrow() {
    if (workers_.empty()) {
        throw;
    }
}

void ParallelDeflate::StopWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    workers_.clear();
}

void ParallelDeflate::Work(unsigned worker) {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || started_ < jobs_.size(); });
            if (stopping_) {
                return;
            }
            job = jobs_[started_++].get();
        }
        bool ok = false;
        bool outOfMemory = false;
        try {
            ok = library_ == DeflateLibrary::Libdeflate
                     ? compressors_[worker]->Compress(job->input, job->last, job->output)
                     : DeflateChunk(level_, job->dictionary, job->input, job->last, job->output);
        } catch (const std::bad_alloc&) {
            // Thrown on a worker it would end the process; the writer's caller reports it.
            outOfMemory = true;
        }
        // libdeflate's checksum is zlib's, several times faster.
        const unsigned long adler = libdeflate_adler32(1, job->input.data(), job->input.size());
        {
            std::lock_guard lock(mutex_);
            job->failed = !ok;
            job->outOfMemory = outOfMemory;
            job->adler = adler;
            job->done = true;
        }
        finished_.notify_all();
    }
}

void ParallelDeflate::Write(std::span<const uint8_t> data) {
    while (!data.empty()) {
        const size_t take = std::min(data.size(), chunkSize_ - pending_.size());
        pending_.insert(pending_.end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(take));
        data = data.subspan(take);
        if (pending_.size() == chunkSize_) {
            Submit(false);
        }
    }
}

void ParallelDeflate::Finish() {
    Submit(true);
    EmitFinished(0);
    const std::array<uint8_t, 4> trailer{
        static_cast<uint8_t>(adler_ >> 24), static_cast<uint8_t>(adler_ >> 16),
        static_cast<uint8_t>(adler_ >> 8), static_cast<uint8_t>(adler_)};
    sink_(trailer);
}

void ParallelDeflate::Submit(bool last) {
    EmitFinished(window_ - 1);
    auto job = std::make_unique<Job>();
    job->last = last;
    if (library_ == DeflateLibrary::Zlib) {
        job->dictionary = tail_;
        KeepDictionary();
    }
    job->input = std::move(pending_);
    pending_ = {};
    pending_.reserve(chunkSize_);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    queued_.notify_one();
    EmitFinished(window_);
}

void ParallelDeflate::KeepDictionary() {
    // A chunk shorter than the dictionary extends the previous one rather than replacing it.
    const size_t take = std::min(pending_.size(), kDictionarySize);
    tail_.insert(tail_.end(), pending_.end() - static_cast<ptrdiff_t>(take), pending_.end());
    if (tail_.size() > kDictionarySize) {
        tail_.erase(tail_.begin(), tail_.end() - static_cast<ptrdiff_t>(kDictionarySize));
    }
}

void ParallelDeflate::EmitFinished(size_t keepAtMost) {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            if (jobs_.empty()) {
                return;
            }
            if (!jobs_.front()->done) {
                if (jobs_.size() <= keepAtMost) {
                    return;
                }
                finished_.wait(lock, [this] { return jobs_.front()->done; });
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            --started_;
        }
        if (job->outOfMemory) {
            throw std::bad_alloc();
        }
        if (job->failed) {
            WriteError();
        }
        adler_ = adler32_combine(adler_, job->adler, static_cast<z_off_t>(job->input.size()));
        sink_(job->output);
    }
}

}  // namespace orbisk::imaging
