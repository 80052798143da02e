#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QWebEngineProfile>
#include <deque>
#include <list>
#include <memory>
#include <ostream>
#include <string>

#include "cli/core/AddressFeed.h"
#include "cli/core/AddressList.h"
#include "cli/core/BatchRecord.h"
#include "cli/core/BatchTally.h"
#include "cli/core/CaptureArguments.h"
#include "cli/core/CommandReport.h"
#include "cli/core/PageReport.h"
#include "cli/core/UniqueCaptureNames.h"

namespace orbisk::capture {
class CapturedPage;
}

namespace orbisk::cli {

class Gallery;
struct GalleryPicture;

// A batch (`orbisk --capture ... --output-dir DIR`) in one browser engine: up to --jobs pages at
// a time are loaded, captured and written, each page in a view of its own. Loading runs side by
// side; the pages that have loaded are captured one after the other, as a capture waits on the
// engine inside the event loop; each file is written on a worker thread while the next page
// is captured. A page holds its place from its load until its file is written, so that at most
// --jobs pages and captures are held whatever the list's length; the addresses are read on a
// thread of their own (AddressFeed), at most --jobs ahead of the pages started, so that a list
// slow to come holds up no page. A page that fails, or does not load within --timeout, is
// reported and the others go on.
class BatchCapture : public QObject {
    Q_OBJECT
public:
    // folder ends with "/". addresses, record, out and err must outlive the batch, which begins
    // reading addresses at once.
    BatchCapture(const CaptureArguments& arguments, std::string folder, AddressList& addresses,
                 BatchRecord& record, std::ostream& out, std::ostream& err);
    ~BatchCapture() override;

    // Returns once every address has been reported: one JSON line each on out, the summary on
    // err (with a progress line while it runs when err is a terminal). The exit status: 0 when
    // every page was written or skipped, 3 when some failed, 2 when the list could not be read to
    // its end (the pages begun before are all reported).
    int Run();

    // The batch's pages go into the gallery too (--gallery); it must outlive the batch.
    void ShowIn(Gallery& gallery);

private:
    struct Job;
    struct Written;

    // Begins pages while places are free and addresses have come; ends the batch once the list
    // has ended and every page is reported.
    void Fill();
    void Begin(const std::string& address);
    void LoadEnded(Job* job);
    void CaptureLoadedPages();
    void CaptureJob(Job* job);
    void StartWriting(Job* job, std::shared_ptr<capture::CapturedPage> page,
                      const std::string& fileName);
    void WritingEnded(Job* job, const Written& written, const std::string& fileName,
                      std::shared_ptr<capture::CapturedPage> page);
    void Report(PageReport report, const GalleryPicture& picture);
    // Reports the page and gives its place to the next address.
    void Finish(Job* job);
    void ShowProgress();
    // Tells why the list ended before its end, if it did.
    void ReportListFailure();
    // How the batch's shard stands among the others, for the summary; empty without one.
    std::string ShardNote();

    const CaptureArguments& arguments_;
    std::string folder_;
    BatchRecord& record_;
    std::ostream& out_;
    CommandReport report_;
    const int jobs_;
    const bool progress_;
    QWebEngineProfile profile_;
    UniqueCaptureNames names_;
    BatchTally tally_;
    std::list<std::unique_ptr<Job>> running_;
    std::deque<Job*> loaded_;  // waiting to be captured, in the order they loaded
    bool capturing_ = false;
    bool listEnded_ = false;
    // Why the batch begins no more pages (a full disk), for its last line; empty while it goes on.
    std::string stopReason_;
    bool listFailed_ = false;
    QEventLoop loop_;
    QElapsedTimer clock_;
    // --gallery: where the pages go besides their report lines, and where the next page stands
    // in the list.
    Gallery* gallery_ = nullptr;
    int listPosition_ = 0;
    // Last, so that its thread, which calls the batch, ends first.
    std::unique_ptr<AddressFeed> feed_;
};

// Runs a batch: makes the output folder when it is missing, opens the address list and the
// folder's record (on --skip-existing reading what earlier batches wrote), then the batch.
// Returns its exit status, or 2 with the reason on err when the list cannot be read or the folder
// cannot be written. A list that is a named pipe nobody writes to yet is waited for, saying so.
int RunBatchCapture(const CaptureArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace orbisk::cli
