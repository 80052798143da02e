/*
 * Turns favorites into what the tree shows: a picture chosen from a node's caption, and a caption
 * with an address read from a link file. The path's extension selects the section and keys to
 * read, and both formats then pass the same address check. Whatever fails on the way gives
 * nullopt, so a returned link has an address LooksLikeAddress accepts.
 */
#include "browser/core/FavoriteLinks.h"

#include <filesystem>

#include "settings/core/IniFile.h"

namespace orbisk::browser {

namespace {

// Only text is lowered, so suffix must be given in lower case: "A.URL" ends with ".url", but a
// suffix ".URL" would match nothing.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    text = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != suffix[i])
            return false;
    }
    return true;
}

// "scheme:rest" with a scheme of letters, digits, "+", "-" and "." that starts with a letter.
bool LooksLikeAddress(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size())
        return false;
    const char first = url.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return false;
    for (char c : url.substr(0, colon)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return url.find_first_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

NodePicture FavoritesNodePicture(std::string_view caption) {
    if (caption == kNodeTools)
        return {2, false};
    if (caption == kNodeFavorites)
        return {8, false};
    // Matches anywhere in the caption, so "My Links" gets picture 5 as well.
    if (caption.find(kTextLinks) != std::string_view::npos ||
        caption.find(kTextImported) != std::string_view::npos) {
        return {5, true};
    }
    return {6, false};
}

std::optional<FavoriteLink> ReadFavoriteLink(const std::string& path) {
    const settings::IniFile file(path);
    const std::string stem = std::filesystem::path(path).stem().string();
    FavoriteLink link{stem, {}};
    if (EndsWithIgnoringCase(path, ".url")) {
        link.url = file.Read("InternetShortcut", "URL").value_or("");
    } else if (EndsWithIgnoringCase(path, ".desktop")) {
        // A missing Type reads as "" and is refused like any other type.
        if (file.Read("Desktop Entry", "Type").value_or("") != "Link")
            return std::nullopt;
        link.url = file.Read("Desktop Entry", "URL").value_or("");
        link.caption = file.Read("Desktop Entry", "Name").value_or(stem);
    } else {
        return std::nullopt;
    }
    // A missing URL key has become "" by now; it has no colon and is refused here.
    if (!LooksLikeAddress(link.url))
        return std::nullopt;
    return link;
}

}  // namespace orbisk::browser
