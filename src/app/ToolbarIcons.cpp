#include "app/ToolbarIcons.h"

#include <QStyle>

namespace {

// The desktop's own theme may lack these names; one theme of the program's own keeps the
// pictures the same on every desktop and under a bare X server.
void UseProgramTheme() {
    QIcon::setThemeName("Adwaita");
    QIcon::setFallbackThemeName("hicolor");
}

// Adwaita 48 draws most actions in their symbolic form alone, as SVG (read by Qt's SVG icon
// plugin), where Adwaita 43 still has a full-colour picture by the plain name.
QIcon ThemeIcon(const QString& name, const QIcon& fallback) {
    return QIcon::fromTheme(name, QIcon::fromTheme(name + "-symbolic", fallback));
}

}  // namespace

ToolbarIcons::ToolbarIcons(const QStyle* style) {
    UseProgramTheme();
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
        {"user-bookmarks", QStyle::SP_DirOpenIcon},
        {"document-print-preview", QStyle::SP_FileDialogDetailedView},
        {"document-print", QStyle::SP_FileIcon},
        {"edit-find", QStyle::SP_FileDialogContentsView},
    };
    for (const auto& picture : pictures) {
        icons_.append(ThemeIcon(picture.themeName, style->standardIcon(picture.fallback)));
    }
}

QIcon ToolbarIcons::ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/orbisk/icons/orbisk-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon ToolbarIcons::SystemIcon(const QStyle* style, int index) {
    switch (index) {
        case 2:
            return style->standardIcon(QStyle::SP_TitleBarMenuButton);
        case 5:
            return ThemeIcon("folder-documents", style->standardIcon(QStyle::SP_DirLinkIcon));
        case 8:
            return ThemeIcon("user-bookmarks", style->standardIcon(QStyle::SP_DirOpenIcon));
        default:
            return ThemeIcon("text-html", style->standardIcon(QStyle::SP_FileLinkIcon));
    }
}
