#pragma once

#include <QIcon>
#include <QList>

class QStyle;

// The pictures of the toolbar, the favorites panel and the window actions, by index: from the
// desktop's icon theme where it has them, else the style's built-in pictures.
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
    };

    explicit ToolbarIcons(const QStyle* style);

    QIcon Icon(Index index) const { return icons_.value(index); }
    static QIcon ApplicationIcon(const QStyle* style);
    // A picture of the system's small-icon list, as the favorites tree numbers them.
    static QIcon SystemIcon(const QStyle* style, int index);

private:
    QList<QIcon> icons_;
};
