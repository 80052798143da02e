#pragma once

class QAction;
class QMenu;
class QuickFormatMenu;

// The frame's menus and its commands, one action each: a command on both a menu and the toolbar is
// the same action there, so enabling it once enables both.
struct FrameActions {
    QMenu* fileMenu = nullptr;
    QMenu* settingsMenu = nullptr;
    QMenu* windowMenu = nullptr;
    QMenu* helpMenu = nullptr;
    // The quick format switch, on the toolbar's and the tab row's context menu.
    QuickFormatMenu* formatMenu = nullptr;

    QAction* openFile = nullptr;
    QAction* find = nullptr;
    QAction* capture = nullptr;
    QAction* printAsImage = nullptr;
    QAction* printAsWebPage = nullptr;
    QAction* closeWindow = nullptr;
    QAction* exit = nullptr;
    QAction* favorites = nullptr;
    QAction* width800 = nullptr;
    QAction* width1024 = nullptr;
    QAction* settings = nullptr;
    QAction* about = nullptr;
    QAction* cascade = nullptr;
    QAction* tileHorizontally = nullptr;
    QAction* tileVertically = nullptr;
    QAction* minimizeAll = nullptr;
    QAction* arrangeIcons = nullptr;

    QAction* back = nullptr;
    QAction* forward = nullptr;
    QAction* home = nullptr;
    QAction* refresh = nullptr;
    QAction* stop = nullptr;
    QAction* move = nullptr;
    QAction* hideFavorites = nullptr;
    // On no menu or button: only its keys reach it.
    QAction* selectAddress = nullptr;
};
