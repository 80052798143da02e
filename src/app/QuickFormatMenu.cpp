/*
 * A context menu that switches the capture format and saves the choice at once. OfferOn attaches
 * it to a widget, Sync ticks the current format just before the menu shows, and Switch handles a
 * click. The settings model holds the choice; the ticks merely mirror it.
 */
#include "app/QuickFormatMenu.h"

#include <QMessageBox>

#include "settings/SettingsModel.h"

using orbisk::settings::CaptureFormat;

QuickFormatMenu::QuickFormatMenu(SettingsModel& settings, QWidget* parent)
    : QMenu(parent),
      settings_(settings),
      bmp_(addAction("BMP保存に変更(&B)")),
      jpeg_(addAction("JPG保存に変更（&J)")),
      png_(addAction("PNG保存に変更(&P)")),
      clipboard_(addAction("クリップボードにコピーに変更(&C)")) {
    setObjectName("formatMenu");
    const std::pair<QAction*, CaptureFormat> items[] = {{bmp_, CaptureFormat::Bmp},
                                                        {jpeg_, CaptureFormat::Jpeg},
                                                        {png_, CaptureFormat::Png},
                                                        {clipboard_, CaptureFormat::Clipboard}};
    for (const auto& [item, format] : items) {
        item->setCheckable(true);
        // The format is copied under its own name because a structured binding cannot be captured
        // directly in every C++ standard.
        connect(item, &QAction::triggered, this, [this, format = format] { Switch(format); });
    }
    connect(this, &QMenu::aboutToShow, this, &QuickFormatMenu::Sync);
}

// The policy makes the widget emit a signal instead of handling the menu itself. Its point is
// relative to the widget, while popup expects screen coordinates.
void QuickFormatMenu::OfferOn(QWidget* owner) {
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this,
            [this, owner](const QPoint& at) { popup(owner->mapToGlobal(at)); });
}

void QuickFormatMenu::Sync() {
    const std::pair<CaptureFormat, QAction*> items[] = {{CaptureFormat::Bmp, bmp_},
                                                        {CaptureFormat::Jpeg, jpeg_},
                                                        {CaptureFormat::Png, png_},
                                                        {CaptureFormat::Clipboard, clipboard_}};
    const CaptureFormat chosen = settings_.Values().capture.format;
    // Each item is set, since no exclusive group clears the others: with Png chosen, png_ is
    // ticked and the other three are cleared. setChecked does not emit triggered, so Switch is not
    // called from here.
    for (const auto& [format, item] : items)
        item->setChecked(format == chosen);
}

// The model changes before the save, and a failed write does not undo that here; the user is told
// of the error.
void QuickFormatMenu::Switch(CaptureFormat format) {
    settings_.ChooseFormat(format);
    try {
        settings_.Save();
    } catch (const orbisk::settings::IniWriteError& error) {
        QMessageBox::critical(parentWidget(), "Orbisk", QString::fromStdString(error.what()));
    }
}
