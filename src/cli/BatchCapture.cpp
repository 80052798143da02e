#include "cli/BatchCapture.h"

#include <unistd.h>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "capture/CapturedPage.h"
#include "capture/core/CaptureError.h"
#include "capture/core/CaptureNaming.h"
#include "capture/core/CaptureWriter.h"
#include "cli/CaptureProfile.h"
#include "cli/Gallery.h"
#include "cli/HeadlessPage.h"
#include "cli/core/CommandReport.h"
#include "cli/core/OwnStandardError.h"
#include "cli/core/Watchdog.h"
#include "files/AtomicFileWriter.h"
#include "files/FileError.h"
#include "files/InputFile.h"
#include "files/WritingJournal.h"
#include "imaging/UsableCores.h"

namespace orbisk::cli {

namespace {

constexpr int kMaxJobs = 64;
constexpr int kUsageStatus = 2;
// A name taken by another file between its choice and the file's naming is rare; taken again and
// again, something is making files of the same names on purpose.
constexpr int kNamingAttempts = 3;

int DefaultJobs() {
    // 128 usable cores give 64 jobs, and a count of 0 gives 1.
    return std::clamp(int(imaging::UsableCores()), 1, kMaxJobs);
}

}  // namespace

// A page of the batch from its load until its file is written. The notes outlive the page that
// writes them.
struct BatchCapture::Job {
    std::vector<std::string> notes;
    std::unique_ptr<HeadlessPage> page;
    QElapsedTimer clock;
    PageReport report;
    GalleryPicture gallery;  // --gallery
    std::string nameStem;    // the name its file is given, before its number and extension
    int namingAttempts = 0;
};

struct BatchCapture::Written {
    std::string error;  // empty once the file is complete
    // Why it failed, when that tells the batch something.
    bool nameTaken = false;   // a file took the name since it was chosen
    bool outOfSpace = false;  // the disk is full
    // Stays -1 when the writing failed or the size could not be read.
    int64_t bytes = -1;
    // --gallery
    GalleryThumbnail thumbnail;
    std::string thumbnailFailure;
};

// arguments is kept by reference and so must outlive the batch too. A job count of zero or less
// means DefaultJobs. The progress line needs both a terminal and err being std::cerr itself; with
// another stream there is none.
BatchCapture::BatchCapture(const CaptureArguments& arguments, std::string folder,
                           AddressList& addresses, BatchRecord& record, std::ostream& out,
                           std::ostream& err)
    : arguments_(arguments),
      folder_(std::move(folder)),
      record_(record),
      out_(out),
      report_(err),
      jobs_(arguments.jobs > 0 ? arguments.jobs : DefaultJobs()),
      progress_(::isatty(OwnStandardError::Descriptor()) == 1 && &err == &std::cerr),
      names_(arguments.format, UniqueCaptureNames::InFolder(folder_)) {
    // Before any page can begin.
    if (const std::string note = SetUpCaptureProfile(profile_, arguments_); !note.empty()) {
        report_.Line(note);
    }
    // Once all else is there, as its thread calls the batch.
    feed_ = std::make_unique<AddressFeed>(
        addresses, size_t(jobs_),
        [this] { QMetaObject::invokeMethod(this, &BatchCapture::Fill, Qt::QueuedConnection); },
        arguments.shard);
}

BatchCapture::~BatchCapture() {
    // Write tasks hold this and post back to it, so they must end before the members go. This
    // waits for the whole global pool, not for the batch's tasks alone.
    QThreadPool::globalInstance()->waitForDone();
}

int BatchCapture::Run() {
    clock_.start();
    Fill();
    if ((!listEnded_ && stopReason_.empty()) || !running_.empty()) {
        loop_.exec();
    }
    if (progress_) {
        report_.ClearProgress();
    }
    const double seconds = double(clock_.elapsed()) / 1000;
    if (gallery_ != nullptr) {
        gallery_->Finish(seconds);
    }
    report_.Line(tally_.Summary(seconds) + ShardNote());
    if (!stopReason_.empty()) {
        report_.Line(stopReason_);
    }
    if (listFailed_) {
        return kUsageStatus;
    }
    return stopReason_.empty() ? tally_.ExitStatus() : BatchTally::kSomeFailed;
}

void BatchCapture::ShowIn(Gallery& gallery) {
    gallery_ = &gallery;
    gallery.SetWarn([this](const std::string& line) {
        // The progress line is cleared, the warning printed and the progress drawn again, so that
        // the two never share a line.
        if (progress_) {
            report_.ClearProgress();
        }
        report_.Line(line);
        ShowProgress();
    });
    gallery.Start();
}

void BatchCapture::Fill() {
    std::string address;
    while (!listEnded_ && stopReason_.empty() && int(running_.size()) < jobs_) {
        const AddressFeed::State state = feed_->Take(address);
        if (state == AddressFeed::State::Waiting) {
            break;  // the feed calls again once the address comes
        }
        if (state == AddressFeed::State::Ended) {
            listEnded_ = true;
            ReportListFailure();
        } else {
            Begin(address);
        }
    }
    if ((listEnded_ || !stopReason_.empty()) && running_.empty()) {
        loop_.quit();
    }
}

void BatchCapture::Begin(const std::string& typed) {
    const PageAddress address(typed);
    PageReport report;
    report.address = address.Shown();
    report.index = listPosition_;
    report.started = Iso8601Utc(NowInMilliseconds());
    GalleryPicture picture;
    picture.position = listPosition_++;
    picture.link = address.Url().toString(QUrl::RemovePassword | QUrl::FullyEncoded).toStdString();
    if (arguments_.skipExisting) {
        if (const auto fileName = record_.WrittenFile(report.address)) {
            report.outcome = BatchTally::Outcome::Skipped;
            report.file = folder_ + *fileName;
            Report(std::move(report), picture);
            return;
        }
    }
    if (std::string refusal = address.Refusal(); !refusal.empty()) {
        report.error = std::move(refusal);
        Report(std::move(report), picture);
        return;
    }
    auto job = std::make_unique<Job>();
    job->report = std::move(report);
    job->gallery = std::move(picture);
    job->clock.start();
    Job* started = job.get();
    job->page = std::make_unique<HeadlessPage>(
        &profile_, arguments_,
        [started](const std::string& note) { started->notes.push_back(note); });
    // Queued, so that the page is never deleted, nor another captured, inside its own signal.
    connect(
        started->page.get(), &HeadlessPage::LoadEnded, this,
        [this, started] { LoadEnded(started); }, Qt::QueuedConnection);
    running_.push_back(std::move(job));
    started->page->Load(address);
    ShowProgress();
}

void BatchCapture::LoadEnded(Job* job) {
    job->report.httpStatus = job->page->HttpStatus();
    job->report.finalAddress = job->page->FinalAddress();
    job->report.title = job->page->Title().toStdString();
    if (std::string failure = job->page->LoadFailure(); !failure.empty()) {
        job->report.error = std::move(failure);
        Finish(job);
        return;
    }
    if (const std::string note = job->page->HttpStatusNote(); !note.empty()) {
        job->report.warnings.push_back(note);
    }
    loaded_.push_back(job);
    CaptureLoadedPages();
}

void BatchCapture::CaptureLoadedPages() {
    // A capture turns the event loop while it waits on the engine; a page that loads meanwhile
    // waits for it, as a second capture would have to end before the first could go on.
    if (capturing_) {
        return;
    }
    capturing_ = true;
    // loaded_ is looked at afresh each time round, as LoadEnded can add to it during CaptureJob.
    // Its nested call returns at once, and this loop takes up the page.
    while (!loaded_.empty()) {
        Job* job = loaded_.front();
        loaded_.pop_front();
        CaptureJob(job);
    }
    capturing_ = false;
}

void BatchCapture::CaptureJob(Job* job) {
    HeadlessPage::Shot shot;
    job->report.error = EnglishFailureOf([&] {
        // A page's capture ends within --timeout (and --wait) whatever the page does.
        const double limit =
            arguments_.timeoutSeconds + arguments_.waitSeconds + kLastResortSeconds;
        const Watchdog watchdog(
            std::chrono::milliseconds(std::llround(limit * 1000)),
            CommandReport::LineText(job->report.address + " was not captured within " +
                                    std::to_string(std::lround(limit)) +
                                    " seconds after it loaded; giving up the batch"),
            BatchTally::kSomeFailed);
        shot = job->page->Capture(arguments_.format);
    });
    for (std::string& note : job->notes) {
        job->report.warnings.push_back(std::move(note));
    }
    if (!job->report.error.empty()) {
        Finish(job);
        return;
    }
    if (const std::string note = HeadlessPage::UnfinishedNote(shot.unfinished); !note.empty()) {
        job->report.warnings.push_back(note);
    }
    const std::string title = job->page->Title().toStdString();
    job->report.title = title;
    job->page.reset();
    job->gallery.title = title;
    job->report.width = shot.page.Image().width();
    job->report.height = shot.page.Image().height();
    job->nameStem = capture::BatchCaptureName(arguments_.fixedPrefix, title, job->report.address,
                                              capture::LocalTimeNow(), arguments_.format);
    const std::string fileName = names_.Hold(job->nameStem);
    StartWriting(job, std::make_shared<capture::CapturedPage>(std::move(shot.page)), fileName);
}

void BatchCapture::StartWriting(Job* job, std::shared_ptr<capture::CapturedPage> page,
                                const std::string& fileName) {
    const std::string path = folder_ + fileName;
    const capture::CaptureFormat format = arguments_.format;
    const Gallery* gallery = gallery_;
    BatchRecord* record = &record_;
    const std::string address = job->report.address;
    QThreadPool::globalInstance()->start([this, job, page = std::move(page), path, fileName, format,
                                          gallery, record, address]() mutable {
        Written written;
        try {
            // Nothing at the name is replaced, a link planted since it was chosen nor a file; and
            // the file takes its name with its line in the record, so that a batch that resumes
            // neither misses it nor captures it again beside it.
            files::AtomicFileWriter::Placement placement(files::AtomicFileWriter::Link::Keep);
            placement.beforeNaming = [&] { record->BeginAdding(fileName, address); };
            placement.afterNaming = [&](bool named) { record->EndAdding(named); };
            capture::WriteCaptureFile(page->AsBitmap(), format, path, {}, placement,
                                      page->ColourCounts(), arguments_.encoding);
            std::error_code error;
            const auto bytes = std::filesystem::file_size(path, error);
            written.bytes = error ? -1 : int64_t(bytes);
        } catch (const std::exception& e) {
            written.error = capture::EnglishMessage(e);
            if (const auto* file = dynamic_cast<const files::FileError*>(&e)) {
                written.nameTaken = file->Error() == EEXIST;
                written.outOfSpace = file->Error() == ENOSPC || file->Error() == EDQUOT;
            }
        }
        if (gallery != nullptr && written.error.empty()) {
            written.thumbnail =
                gallery->MakeThumbnail(page->AsBitmap(), fileName, written.thumbnailFailure);
        }
        // The pixels go as soon as they are written, not when the batch hears of it; a page
        // whose name was taken meanwhile is written again under another.
        if (!written.nameTaken) {
            page.reset();
        }
        QMetaObject::invokeMethod(
            this,
            [this, job, written, fileName, page] {
                names_.Release(fileName);
                WritingEnded(job, written, fileName, page);
            },
            Qt::QueuedConnection);
    });
}

void BatchCapture::WritingEnded(Job* job, const Written& written, const std::string& fileName,
                                std::shared_ptr<capture::CapturedPage> page) {
    if (written.nameTaken && page && ++job->namingAttempts < kNamingAttempts) {
        StartWriting(job, std::move(page), names_.Hold(job->nameStem));
        return;
    }
    job->report.error = written.error;
    job->gallery.thumbnail = written.thumbnail;
    job->gallery.thumbnailFailure = written.thumbnailFailure;
    if (written.outOfSpace && stopReason_.empty()) {
        stopReason_ = "stopped: no space left on device in " + arguments_.outputDir +
                      "; the addresses after those begun were not captured (make room, then run "
                      "the batch again with --skip-existing)";
    }
    if (job->report.error.empty()) {
        job->report.outcome = BatchTally::Outcome::Written;
        job->report.file = folder_ + fileName;
        job->report.bytes = written.bytes;
    }
    Finish(job);
}

void BatchCapture::Report(PageReport report, const GalleryPicture& picture) {
    errno = 0;
    out_ << report.JsonText() << std::flush;
    // A report that is lost is no batch's success: the pages still begun end, and no other.
    if (!out_ && stopReason_.empty()) {
        stopReason_ = std::string("stopped: cannot write the report to standard output (") +
                      std::strerror(errno != 0 ? errno : EIO) + ")";
    }
    tally_.Count(report.outcome);
    if (gallery_ != nullptr) {
        gallery_->Add(report, picture, int(running_.size()));
    }
    ShowProgress();
}

void BatchCapture::Finish(Job* job) {
    // The report and the picture are moved out first, as remove_if deletes the job and the pointer
    // is dangling after it.
    PageReport report = std::move(job->report);
    report.seconds = double(job->clock.elapsed()) / 1000;
    const GalleryPicture picture = std::move(job->gallery);
    running_.remove_if([job](const std::unique_ptr<Job>& running) { return running.get() == job; });
    Report(std::move(report), picture);
    // This also ends the batch: after the last job of an ended list, Fill quits the loop.
    Fill();
}

std::string BatchCapture::ShardNote() {
    if (!arguments_.shard) {
        return {};
    }
    // Run asks for this once the list has ended, so the count covers all of it.
    const size_t others = feed_->InOtherShards();
    return " (" + arguments_.shard->Name() + "; " + std::to_string(others) +
           (others == 1 ? " address" : " addresses") + " of the list in other shards)";
}

void BatchCapture::ReportListFailure() {
    const std::optional<files::InputError> failure = feed_->Failure();
    if (!failure) {
        return;
    }
    listFailed_ = true;
    if (progress_) {
        report_.ClearProgress();
    }
    report_.Line(InputFailureLine(*failure, "--input", arguments_.input,
                                  "cannot read the address list " + arguments_.input) +
                 "; the batch reads no more of it");
    ShowProgress();
}

void BatchCapture::ShowProgress() {
    if (progress_) {
        report_.Progress(tally_.Progress(int(running_.size())));
    }
}

int RunBatchCapture(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    std::string folder = arguments.outputDir;
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    CommandReport report(err);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        report.Line("cannot make the folder " + arguments.outputDir + " (" + error.message() + ")");
        return kUsageStatus;
    }
    std::unique_ptr<files::InputFile> listFile;
    if (arguments.input == "-") {
        listFile = std::make_unique<files::InputFile>(STDIN_FILENO);
    } else if (!arguments.input.empty()) {
        try {
            listFile = std::make_unique<files::InputFile>(arguments.input, [&] {
                report.Line(WaitingForWriterLine("--input", arguments.input));
            });
        } catch (const files::InputError& e) {
            report.Line(InputFailureLine(e, "--input", arguments.input,
                                         "cannot read the address list " + arguments.input));
            return kUsageStatus;
        }
    }
    // First, so that a second batch into the folder is refused before it touches anything.
    std::unique_ptr<files::WritingJournal> journal;
    if (const std::string failure =
            EnglishFailureOf([&] { journal = std::make_unique<files::WritingJournal>(folder); });
        !failure.empty()) {
        report.Line(failure);
        return kUsageStatus;
    }
    std::istream listStream(listFile.get());
    std::istream* list = listFile ? &listStream : nullptr;
    std::unique_ptr<Gallery> gallery;
    if (arguments.gallery) {
        if (const std::string failure =
                EnglishFailureOf([&] { gallery = std::make_unique<Gallery>(folder); });
            !failure.empty()) {
            report.Line(failure);
            return kUsageStatus;
        }
    }
    std::unique_ptr<BatchRecord> record;
    if (const std::string failure =
            EnglishFailureOf([&] { record = std::make_unique<BatchRecord>(folder); });
        !failure.empty()) {
        report.Line(failure);
        return kUsageStatus;
    }
    // A batch ended outright while it wrote (kill -9) left its half-written files behind, hidden,
    // and their names in the list.
    journal->RemoveAbandoned();
    if (arguments.skipExisting) {
        record->ReadEarlierBatches();
    }
    AddressList addresses(arguments.addresses, list);
    BatchCapture batch(arguments, folder, addresses, *record, out, err);
    if (gallery) {
        batch.ShowIn(*gallery);
    }
    return batch.Run();
}

}  // namespace orbisk::cli
