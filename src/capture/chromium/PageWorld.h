#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "devtools/Deadline.h"
#include "devtools/PageSession.h"

namespace orbisk::capture {

// Where the capture's page scripts run in a page over the DevTools protocol: the page's own
// world (the scripts that hold the viewport the page's scripts see) or a world of the capture's
// own, which shares the page's document but none of its scripts' globals, so that no page can
// see or break the capture's state.
class PageWorld {
public:
    // The page's own world.
    static PageWorld PagesOwn(devtools::PageSession& page);
    // A new world of the capture's own in the page's main frame. Throws DevToolsError.
    static PageWorld CapturesOwn(devtools::PageSession& page, devtools::Deadline deadline);

    // Calls the function a script file holds (CaptureScript) with argument, and gives its value;
    // a promise is waited for. Throws CaptureError for a script that failed, DevToolsError when
    // the browser does not answer in time.
    nlohmann::json Call(std::string_view script, const nlohmann::json& argument,
                        devtools::Deadline deadline);

private:
    PageWorld(devtools::PageSession& page, std::optional<int> context)
        : page_(&page), context_(context) {}

    devtools::PageSession* page_;
    std::optional<int> context_;
};

}  // namespace orbisk::capture
