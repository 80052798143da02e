#include "app/FrameToolbar.h"

#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolButton>

#include "app/core/ToolbarLayout.h"

namespace {

constexpr int kButtonSize = 25;

}  // namespace

FrameToolbar::FrameToolbar(FrameActions& actions, const ToolbarIcons& icons, QMainWindow* frame)
    : QToolBar("toolBar", frame), frame_(frame) {
    setObjectName("toolBar");
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFixedHeight(kButtonSize + 2);
    // Buttons sit edge to edge, so the address box formula leaves room for every button.
    layout()->setSpacing(0);
    layout()->setContentsMargins(0, 0, 0, 0);
    frame->addToolBar(Qt::TopToolBarArea, this);

    FrameActions& a = actions;
    a.back = AddButton(icons.Icon(ToolbarIcons::Back), "戻る", false);
    a.forward = AddButton(icons.Icon(ToolbarIcons::Forward), "進む", false);
    a.home = AddButton(icons.Icon(ToolbarIcons::Home), "ホーム", true);
    a.refresh = AddButton(icons.Icon(ToolbarIcons::Refresh), "更新", true);
    a.stop = AddButton(icons.Icon(ToolbarIcons::Stop), "更新停止", true);
    addSeparator();
    PlaceFavorites(a.favorites, icons.Icon(ToolbarIcons::Favorites));
    addSeparator();
    addressBox_ = new QLineEdit(this);
    addressBox_->setObjectName("addressBox");
    addressBox_->setFixedWidth(121);
    addWidget(addressBox_);
    a.move = AddButton(icons.Icon(ToolbarIcons::Move), "移動", true);
    PlaceButton(a.capture, icons.Icon(ToolbarIcons::Capture), "画面キャプチャ");
    PlaceButton(a.printAsImage, icons.Icon(ToolbarIcons::PrintImage), "印刷（画像方式）");
    PlaceButton(a.printAsWebPage, icons.Icon(ToolbarIcons::PrintWeb), "印刷（Web方式）");
    counted_ = {a.back, a.forward, a.home, a.stop, a.move, a.capture, a.printAsImage};

    addressBox_->installEventFilter(this);
}

QAction* FrameToolbar::PlaceButton(QAction* action, const QIcon& picture, const QString& hint) {
    action->setIcon(picture);
    // Menu items keep their plain look; the picture is the toolbar's.
    action->setIconVisibleInMenu(false);
    action->setToolTip(hint);
    addAction(action);
    widgetForAction(action)->setFixedSize(kButtonSize, kButtonSize);
    return action;
}

// The frame owns the toolbar's own actions, as it does the menus'.
QAction* FrameToolbar::AddButton(const QIcon& picture, const QString& hint, bool enabled) {
    auto* action = new QAction(hint, frame_);
    action->setEnabled(enabled);
    return PlaceButton(action, picture, hint);
}

// The menu bar draws an action's picture instead of its caption, so the favorites command keeps
// its picture on its button only; the command never changes state, so the button never takes
// the action's (empty) picture back.
void FrameToolbar::PlaceFavorites(QAction* favorites, const QIcon& picture) {
    favorites->setToolTip("お気に入り");
    addAction(favorites);
    auto* button = static_cast<QToolButton*>(widgetForAction(favorites));
    button->setIcon(picture);
    button->setFixedSize(kButtonSize, kButtonSize);
}

bool FrameToolbar::event(QEvent* event) {
    if (event->type() == QEvent::Resize)
        FitAddressBox();
    return QToolBar::event(event);
}

bool FrameToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == addressBox_ && event->type() == QEvent::MouseButtonDblClick) {
        addressBox_->selectAll();
        return true;
    }
    return QToolBar::eventFilter(watched, event);
}

void FrameToolbar::FitAddressBox() {
    // Resized while it is being built, the toolbar has no buttons to count yet.
    if (counted_.back() == nullptr)
        return;
    auto buttonWidth = [this](QAction* action) { return widgetForAction(action)->width(); };
    const auto& [back, forward, home, stop, move, capture, printAsImage] = counted_;
    const int boxWidth = orbisk::app::AddressBoxWidth(
        width(), {buttonWidth(back), buttonWidth(forward), buttonWidth(home), buttonWidth(stop),
                  buttonWidth(move), buttonWidth(capture), buttonWidth(printAsImage)});
    if (boxWidth == addressBox_->width())
        return;
    addressBox_->setFixedWidth(boxWidth);
    // The toolbar lays itself out before it sees its resize here, so it chose what overflows
    // from the old width; and a box it has already hidden in the overflow does not tell the
    // layout that its width changed. Lay the toolbar out again with the width just set.
    layout()->invalidate();
    layout()->activate();
}
