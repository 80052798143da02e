#pragma once

#include <QIcon>
#include <QList>

class QStyle;

// The pictures of the toolbar, the favorites panel and the window actions, by index: from the
// Adwaita icon theme that comes with the program's packages, else the style's built-in pictures.
class ToolbarIcons {
public:
    enum Index {
        Back = 0,
        Forward = 1,
        Home = 2,
        Refresh = 3,
        Stop = 4,
        Capture = 5,
        Move = 6,
        Close = 7,
        Favorites = 8,
        PrintWeb = 9,
        PrintImage = 10,
        Find = 11,
    };

    explicit ToolbarIcons(const QStyle* style);

    QIcon Icon(Index index) const { return icons_.value(index); }
    // Orbisk's own picture, drawn for every size a desktop asks for.
    static QIcon ApplicationIcon();
    // A picture of the system's small-icon list, as the favorites tree numbers them.
    static QIcon SystemIcon(const QStyle* style, int index);

private:
    QList<QIcon> icons_;
};
