/*
 * Mirrors a folder on disk as a tree of nodes. SetFolder only stores the path and creates the
 * folder; Reload drops the old nodes and walks the disk again, so changes there show after the
 * next Reload. Folders and links alike go through AddNode, which announces them by signal. A
 * link's address travels in its item's UrlRole data, where the double-click handler finds it.
 */
#include "browser/FavoritesTree.h"

#include <QDir>

#include "browser/core/FavoriteLinks.h"

namespace {

// Deep enough for any real collection, and a stop for folders that contain themselves.
constexpr int kMaximumDepth = 16;

}  // namespace

FavoritesTree::FavoritesTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setIndentation(20);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The root and the folder nodes carry no address, so a double-click on them sends nothing.
        const QString url = item->data(0, UrlRole).toString();
        if (!url.isEmpty())
            emit Navigate(url);
    });
}

void FavoritesTree::SetFolder(const QString& folder) {
    folder_ = folder;
    QDir().mkpath(folder_);
}

void FavoritesTree::Reload() {
    clear();
    QTreeWidgetItem* root = AddNode(
        nullptr, QString::fromUtf8(orbisk::browser::kNodeFavorites.data(),
                                   static_cast<qsizetype>(orbisk::browser::kNodeFavorites.size())));
    AddFolderContents(root, QDir(folder_), 0);
    root->setExpanded(true);
}

QTreeWidgetItem* FavoritesTree::AddNode(QTreeWidgetItem* parent, const QString& caption) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, caption);
    // Sent before AddFolderContents sets the address and tooltip: a directly connected handler
    // sees only the caption and the place in the tree.
    emit NodeAdded(node);
    return node;
}

void FavoritesTree::AddFolderContents(QTreeWidgetItem* parent, const QDir& folder, int depth) {
    // The top folder is read at depth 0 and the last at 15; a folder 16 levels down still gets its
    // node, but stays empty.
    if (depth >= kMaximumDepth)
        return;
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : folders) {
        AddFolderContents(AddNode(parent, entry.fileName()), QDir(entry.filePath()), depth + 1);
    }
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : files) {
        const auto link = orbisk::browser::ReadFavoriteLink(entry.filePath().toStdString());
        if (!link)
            continue;
        QTreeWidgetItem* node = AddNode(parent, QString::fromStdString(link->caption));
        node->setData(0, UrlRole, QString::fromStdString(link->url));
        node->setToolTip(0, QString::fromStdString(link->url));
    }
}
