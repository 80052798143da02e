/*
 * Puts a close button above a favorites tree and passes the tree's navigation on as the panel's
 * own signal. The tree is filled only when Toggle shows the panel; the constructor has by then
 * connected NodeAdded, so each node it reports gets its icon.
 */
#include "app/FavoritesPanel.h"

#include <QAction>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/ToolbarIcons.h"
#include "browser/FavoritesTree.h"
#include "browser/core/FavoriteLinks.h"

namespace {

constexpr int kPanelWidth = 200;

}  // namespace

FavoritesPanel::FavoritesPanel(const ToolbarIcons& icons, QWidget* parent) : QWidget(parent) {
    setObjectName("favoritesPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = new QToolBar("favoritesToolBar", this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    hide_ = toolBar->addAction(icons.Icon(ToolbarIcons::Close), "閉じる");
    tree_ = new FavoritesTree(this);
    tree_->setObjectName("favorites");
    layout->addWidget(toolBar);
    layout->addWidget(tree_);
    hide();

    connect(hide_, &QAction::triggered, this, &QWidget::hide);
    connect(tree_, &FavoritesTree::Navigate, this, &FavoritesPanel::OpenRequested);
    connect(tree_, &FavoritesTree::NodeAdded, this, &FavoritesPanel::DecorateNode);
}

void FavoritesPanel::Toggle() {
    if (isVisible()) {
        hide();
        return;
    }
    // Only an empty folder is replaced by the default, so one set earlier through Tree() is kept.
    if (tree_->Folder().isEmpty()) {
        tree_->SetFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         "/Orbisk/Favorites");
    }
    tree_->Reload();
    show();
    if (auto* splitter = qobject_cast<QSplitter*>(parentWidget())) {
        const int total = splitter->width();
        // Assumes the panel is the first of two widgets. A width of 1,000 gives 200 and 800; at
        // 200 or less the other gets 1, since a size of 0 would collapse it.
        splitter->setSizes({kPanelWidth, total > kPanelWidth ? total - kPanelWidth : 1});
    }
}

void FavoritesPanel::DecorateNode(QTreeWidgetItem* node) {
    const auto picture = orbisk::browser::FavoritesNodePicture(node->text(0).toStdString());
    node->setIcon(0, ToolbarIcons::SystemIcon(style(), picture.index));
    node->setData(0, FavoritesTree::PictureRole, picture.index);
    // Shows the expand arrow even while the node has no child items.
    if (picture.markHasChildren)
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}
