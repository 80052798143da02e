#pragma once

#include <QWidget>

class FavoritesTree;
class QAction;
class QTreeWidgetItem;
class ToolbarIcons;

// The favorites panel beside the browser windows: a close button over the tree of the user's
// Favorites folder. Opening a link is the frame's business; the panel asks for it by a signal.
class FavoritesPanel : public QWidget {
    Q_OBJECT
public:
    FavoritesPanel(const ToolbarIcons& icons, QWidget* parent);

    FavoritesTree* Tree() const { return tree_; }
    QAction* HideAction() const { return hide_; }

    // Shows the panel with the folder read afresh, or hides it when it shows.
    void Toggle();

signals:
    void OpenRequested(const QString& url);

private:
    void DecorateNode(QTreeWidgetItem* node);

    QAction* hide_;
    FavoritesTree* tree_;
};
