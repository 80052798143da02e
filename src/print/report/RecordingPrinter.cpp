/*
 * Keeps the state of a print job and logs the calls that change it, without checking their order.
 * EndDoc and Abort leave the same state, so the log alone tells them apart.
 */
#include "print/report/RecordingPrinter.h"

namespace orbisk::report {

// Mode() returns this value from now on, even if deviceMode was empty before.
void RecordingPrinter::SelectMode(const PrinterMode& mode) {
    deviceMode = mode;
    log_.push_back("SelectMode");
}

void RecordingPrinter::SetTitle(const std::string& title) {
    title_ = title;
    log_.push_back("SetTitle");
}

void RecordingPrinter::BeginDoc() {
    printing_ = true;
    pageNumber_ = 1;
    log_.push_back("BeginDoc");
}

void RecordingPrinter::NewPage() {
    ++pageNumber_;
    log_.push_back("NewPage");
}

void RecordingPrinter::EndDoc() {
    printing_ = false;
    pageNumber_ = 0;
    log_.push_back("EndDoc");
}

void RecordingPrinter::Abort() {
    printing_ = false;
    pageNumber_ = 0;
    log_.push_back("Abort");
}

}  // namespace orbisk::report
