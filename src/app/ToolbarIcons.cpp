#include "ToolbarIcons.h"

#include <QStyle>

ToolbarIcons::ToolbarIcons(const QStyle* style) {
    const struct {
        const char* themeName;
        QStyle::StandardPixmap fallback;
    } pictures[] = {
        {"go-previous", QStyle::SP_ArrowBack},
        {"go-next", QStyle::SP_ArrowForward},
        {"go-home", QStyle::SP_DirHomeIcon},
        {"view-refresh", QStyle::SP_BrowserReload},
        {"process-stop", QStyle::SP_BrowserStop},
        {"camera-photo", QStyle::SP_DesktopIcon},
        {"go-jump", QStyle::SP_CommandLink},
        {"window-close", QStyle::SP_DialogCloseButton},
        {"bookmarks", QStyle::SP_DirOpenIcon},
        {"document-print-preview", QStyle::SP_FileDialogDetailedView},
        {"document-print", QStyle::SP_FileIcon},
    };
    for (const auto& picture : pictures) {
        icons_.append(QIcon::fromTheme(picture.themeName, style->standardIcon(picture.fallback)));
    }
}

QIcon ToolbarIcons::ApplicationIcon(const QStyle* style) {
    return QIcon::fromTheme("web-browser", style->standardIcon(QStyle::SP_ComputerIcon));
}

QIcon ToolbarIcons::SystemIcon(const QStyle* style, int index) {
    switch (index) {
        case 2:
            return style->standardIcon(QStyle::SP_TitleBarMenuButton);
        case 5:
            return QIcon::fromTheme("folder-documents",
                                    style->standardIcon(QStyle::SP_DirLinkIcon));
        case 8:
            return QIcon::fromTheme("bookmarks", style->standardIcon(QStyle::SP_DirOpenIcon));
        default:
            return QIcon::fromTheme("text-html", style->standardIcon(QStyle::SP_FileLinkIcon));
    }
}
