/*
 * Turns the flags and counts of an UnfinishedContent into one line of text, in English or in
 * Japanese. Both functions collect a phrase for each thing left over, in the same order, and join
 * them, so that nothing left over gives an empty string.
 */
#include "capture/core/UnfinishedContent.h"

#include <vector>

namespace orbisk::capture {

namespace {

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const std::string& part : parts) {
        // The separator goes in only once text holds something, so the first part gets none.
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

}  // namespace

std::string UnfinishedContentNote(const UnfinishedContent& content, int waitedSeconds) {
    // Used for images, animations and fonts; the other two phrases name no time.
    const std::string within = " within " + std::to_string(waitedSeconds) + " seconds";
    std::vector<std::string> parts;
    if (content.page) {
        parts.push_back("the page had not finished loading");
    }
    if (content.images > 0) {
        // With 3 of 12 images left after 10 seconds: "some images did not load within 10 seconds:
        // 3 of 12".
        parts.push_back("some images did not load" + within + ": " +
                        std::to_string(content.images) + " of " +
                        std::to_string(content.imagesTotal));
    }
    if (content.imagesUnchecked) {
        parts.push_back("the page's deferred images and frames could not be checked");
    }
    if (content.animations > 0) {
        parts.push_back(std::to_string(content.animations) +
                        (content.animations == 1 ? " animation" : " animations") +
                        " did not finish" + within);
    }
    if (content.fonts) {
        parts.push_back("the page's web fonts did not load" + within);
    }
    return Joined(parts, "; ");
}

std::string UnfinishedContentStatus(const UnfinishedContent& content) {
    std::vector<std::string> parts;
    if (content.page) {
        parts.push_back("ページの読み込みが終わらないまま");
    }
    if (content.images > 0) {
        parts.push_back("画像 " + std::to_string(content.imagesTotal) + " 個のうち " +
                        std::to_string(content.images) + " 個が読み込まれないまま");
    }
    if (content.imagesUnchecked) {
        parts.push_back("後から読み込まれる画像とフレームを確かめられないまま");
    }
    if (content.animations > 0) {
        parts.push_back("アニメーション " + std::to_string(content.animations) +
                        " 個が終わらないまま");
    }
    if (content.fonts) {
        parts.push_back("Web フォントが読み込まれないまま");
    }
    // The phrases are clauses that need this closing verb, which must not stand alone when there
    // are none.
    return parts.empty() ? std::string() : Joined(parts, "、") + "キャプチャしました。";
}

}  // namespace orbisk::capture
