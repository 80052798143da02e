#pragma once

#include <QTreeWidget>

class QDir;

// The favorites tree: a root node and, below it, the folders and links of the Favorites folder.
// Links are ".url" Internet Shortcuts (so a folder copied from Windows works) and ".desktop"
// links; files that hold no usable address are left out.
class FavoritesTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int UrlRole = Qt::UserRole;
    // The picture index the frame chose for the node.
    static constexpr int PictureRole = Qt::UserRole + 1;

    explicit FavoritesTree(QWidget* parent = nullptr);

    // The folder is created when it does not exist yet.
    void SetFolder(const QString& folder);
    const QString& Folder() const { return folder_; }
    void Reload();

signals:
    // The user double-clicked a link.
    void Navigate(const QString& url);
    void NodeAdded(QTreeWidgetItem* node);

private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption);
    void AddFolderContents(QTreeWidgetItem* parent, const QDir& folder, int depth);

    QString folder_;
};
