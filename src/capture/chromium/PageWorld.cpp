#include "capture/chromium/PageWorld.h"

#include "capture/chromium/CaptureScripts.h"
#include "capture/core/CaptureError.h"

namespace orbisk::capture {

PageWorld PageWorld::PagesOwn(devtools::PageSession& page) {
    return PageWorld(page, std::nullopt);
}

PageWorld PageWorld::CapturesOwn(devtools::PageSession& page, devtools::Deadline deadline) {
    const nlohmann::json tree = page.Command("Page.getFrameTree", {}, deadline);
    const nlohmann::json world =
        page.Command("Page.createIsolatedWorld",
                     {{"frameId", tree.at("frameTree").at("frame").at("id")},
                      {"worldName", "orbisk-capture"},
                      {"grantUniveralAccess", false}},
                     deadline);
    return PageWorld(page, world.at("executionContextId").get<int>());
}

nlohmann::json PageWorld::Call(std::string_view script, const nlohmann::json& argument,
                               devtools::Deadline deadline) {
    const std::string_view function = CaptureScript(script);
    if (function.empty()) {
        throw CaptureError("キャプチャのスクリプトがありません: " + std::string(script),
                           "The capture has no script named " + std::string(script) + ".");
    }
    // The line break keeps a comment at the end of the function's text from hiding the call.
    nlohmann::json params = {
        {"expression", "(" + std::string(function) + "\n)(" +
                           argument.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                           ")"},
        {"returnByValue", true},
        {"awaitPromise", true}};
    if (context_) {
        params["contextId"] = *context_;
    }
    const nlohmann::json result = page_->Command("Runtime.evaluate", params, deadline);
    if (result.contains("exceptionDetails")) {
        const nlohmann::json& details = result.at("exceptionDetails");
        const std::string reason =
            details.contains("exception")
                ? details.at("exception").value("description", details.value("text", ""))
                : details.value("text", "");
        throw CaptureError(
            "キャプチャのスクリプト " + std::string(script) + " がページで失敗しました: " + reason,
            "The capture's script " + std::string(script) + " failed in the page: " + reason);
    }
    return result.at("result").value("value", nlohmann::json());
}

}  // namespace orbisk::capture
