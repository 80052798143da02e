#pragma once

#include <QMenu>

class SettingsModel;
namespace orbisk::settings {
enum class CaptureFormat;
}

// The quick format switch: a context menu that shows the capture format the settings hold and
// changes it, saving the settings at once.
class QuickFormatMenu : public QMenu {
    Q_OBJECT
public:
    // The settings are the frame's, which outlive the menu.
    QuickFormatMenu(SettingsModel& settings, QWidget* parent);

    // Opens the menu on a right click on owner.
    void OfferOn(QWidget* owner);

    QAction* Bmp() const { return bmp_; }
    QAction* Jpeg() const { return jpeg_; }
    QAction* Png() const { return png_; }
    QAction* Clipboard() const { return clipboard_; }

private:
    void Sync();
    void Switch(orbisk::settings::CaptureFormat format);

    SettingsModel& settings_;
    QAction* bmp_;
    QAction* jpeg_;
    QAction* png_;
    QAction* clipboard_;
};
