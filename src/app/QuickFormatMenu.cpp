#include "app/QuickFormatMenu.h"

#include <QMessageBox>

#include "settings/SettingsDialog.h"

using orbisk::capture::CaptureFormat;

QuickFormatMenu::QuickFormatMenu(QWidget* parent)
    : QMenu(parent),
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
        connect(item, &QAction::triggered, this, [this, format = format] { Switch(format); });
    }
    connect(this, &QMenu::aboutToShow, this, &QuickFormatMenu::Sync);
}

void QuickFormatMenu::OfferOn(QWidget* owner) {
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this, [this, owner](const QPoint& at) {
        if (settings_)
            popup(owner->mapToGlobal(at));
    });
}

void QuickFormatMenu::Sync() {
    const std::pair<CaptureFormat, QAction*> items[] = {{CaptureFormat::Bmp, bmp_},
                                                        {CaptureFormat::Jpeg, jpeg_},
                                                        {CaptureFormat::Png, png_},
                                                        {CaptureFormat::Clipboard, clipboard_}};
    const CaptureFormat chosen =
        settings_ ? settings_->CaptureChoice().format : CaptureFormat::None;
    for (const auto& [format, item] : items)
        item->setChecked(format == chosen);
}

void QuickFormatMenu::Switch(CaptureFormat format) {
    if (!settings_)
        return;
    settings_->ChooseFormat(format);
    try {
        settings_->SaveSettings();
    } catch (const orbisk::settings::IniWriteError& error) {
        QMessageBox::critical(parentWidget(), "Orbisk", QString::fromStdString(error.what()));
    }
}
