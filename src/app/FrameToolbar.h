#pragma once

#include <QToolBar>
#include <array>

#include "app/FrameActions.h"
#include "app/ToolbarIcons.h"

class QLineEdit;
class QMainWindow;

// The frame's toolbar: the navigation buttons, the favorites button, the address box and the
// buttons of the page commands, edge to edge. It makes the actions of the commands it alone
// offers; the others are the menus' actions, so that a command is one action wherever it is.
// The address box takes the width the buttons leave, whatever the frame's width.
class FrameToolbar : public QToolBar {
    Q_OBJECT
public:
    // Puts itself at the top of frame and fills in the toolbar's commands of actions, whose menu
    // commands (favorites, capture and the two prints) must be made already.
    FrameToolbar(FrameActions& actions, const ToolbarIcons& icons, QMainWindow* frame);

    QLineEdit* AddressBox() const { return addressBox_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* PlaceButton(QAction* action, const QIcon& picture, const QString& hint);
    QAction* AddButton(const QIcon& picture, const QString& hint, bool enabled);
    void PlaceFavorites(QAction* favorites, const QIcon& picture);
    void FitAddressBox();

    QMainWindow* frame_;
    QLineEdit* addressBox_ = nullptr;
    // The buttons the address box's width formula counts.
    std::array<QAction*, 7> counted_{};
};
