#pragma once

#include <string>

#include "cli/core/CaptureArguments.h"

class QWebEngineProfile;

namespace orbisk::cli {

// Sets the profile the capture's pages share up as the arguments say, before the first page
// loads: the User-Agent of --user-agent, and the cookies of --cookies in its cookie store, each
// for its own domain as a browser would keep it. Returns once the store holds them, with a note
// naming those the engine refused (a domain it does not take cookies for); empty when it took
// them all.
std::string SetUpCaptureProfile(QWebEngineProfile& profile, const CaptureArguments& arguments);

}  // namespace orbisk::cli
