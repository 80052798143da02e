#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbisk::browser {

// Node captions of the favorites tree.
inline constexpr std::string_view kNodeOrganiseFavorites = "お気に入りの整理";
inline constexpr std::string_view kNodeAddToFavorites = "Add To favorites";
inline constexpr std::string_view kNodeImportFavorites = "Import favorites";
inline constexpr std::string_view kNodeExportFavorites = "Export favorites";
inline constexpr std::string_view kNodeTools = "メニュー";
inline constexpr std::string_view kNodeFavorites = "お気に入り";
inline constexpr std::string_view kTextLinks = "Links";
inline constexpr std::string_view kTextImported = "Imported";

struct NodePicture {
    int index;
    // The node shows an expand button before its children are read.
    bool markHasChildren;
};

// The picture of a favorites node, chosen by its caption.
NodePicture FavoritesNodePicture(std::string_view caption);

struct FavoriteLink {
    std::string caption;
    std::string url;
};

// Reads a link file: an Internet Shortcut (".url": section [InternetShortcut], key URL, in any
// letter case) or a desktop link (".desktop": section [Desktop Entry], Type=Link, key URL; its
// Name is the caption). The caption is otherwise the file name without its extension. A file
// without a usable address ("scheme:rest") gives nothing.
std::optional<FavoriteLink> ReadFavoriteLink(const std::string& path);

}  // namespace orbisk::browser
