/*
 * Looks up an English menu text in a fixed table and returns its Japanese name, or nothing when
 * the text is not listed.
 */
#include "app/core/EngineMenuJapanese.h"

#include <array>
#include <utility>

namespace orbisk::app {

namespace {

// The size must match the rows: a surplus row does not compile, while a missing one leaves an
// empty pair that would match an empty text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kNames{{
    {"Back", "戻る"},
    {"Forward", "進む"},
    {"Reload", "再読み込み"},
    {"Cut", "切り取り"},
    {"Copy", "コピー"},
    {"Paste", "貼り付け"},
    {"Undo", "元に戻す"},
    {"Redo", "やり直し"},
    {"Select all", "すべて選択"},
    {"Paste and match style", "書式なしで貼り付け"},
    {"Open link in new window", "新しいウィンドウでリンクを開く"},
    {"Open link in new tab", "新しいタブでリンクを開く"},
    {"Copy link address", "リンクのアドレスをコピー"},
    {"Save link", "リンク先を保存"},
    {"Copy image", "画像をコピー"},
    {"Copy image address", "画像のアドレスをコピー"},
    {"Save image", "画像を保存"},
    {"Copy media address", "メディアのアドレスをコピー"},
    {"Show controls", "コントロールを表示"},
    {"Loop", "ループ再生"},
    {"Save media", "メディアを保存"},
    {"Inspect", "検証"},
    {"Exit full screen", "全画面表示を終了"},
    {"Save page", "ページを保存"},
    {"View page source", "ページのソースを表示"},
}};

}  // namespace

std::optional<std::string_view> JapaneseEngineMenuText(std::string_view english) {
    for (const auto& [source, japanese] : kNames) {
        // The whole text must match, case included: "Select all" is found, "Select All" is not.
        // The returned view points to a literal and stays valid.
        if (source == english)
            return japanese;
    }
    return std::nullopt;
}

}  // namespace orbisk::app
