/*
 * Logs each call by name and keeps the state a caller can ask for. The page number is 1 after
 * BeginDoc, rises with NewPage and returns to 0 on EndDoc or Abort; a mode given to
 * SelectDeviceMode is what DeviceMode reports next.
 */
#include "TLRRecordingPrinter.h"

namespace orbisk::report {

void TLRRecordingPrinter::SelectDeviceMode(const TLRDeviceMode& mode) {
    deviceMode = mode;
    log_.push_back("SelectDeviceMode");
}

void TLRRecordingPrinter::SetTitle(const std::string& title) {
    title_ = title;
    log_.push_back("SetTitle");
}

void TLRRecordingPrinter::BeginDoc() {
    printing_ = true;
    pageNumber_ = 1;
    log_.push_back("BeginDoc");
}

void TLRRecordingPrinter::NewPage() {
    ++pageNumber_;
    log_.push_back("NewPage");
}

void TLRRecordingPrinter::EndDoc() {
    printing_ = false;
    pageNumber_ = 0;
    log_.push_back("EndDoc");
}

void TLRRecordingPrinter::Abort() {
    printing_ = false;
    pageNumber_ = 0;
    log_.push_back("Abort");
}

}  // namespace orbisk::report
