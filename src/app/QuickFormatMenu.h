#pragma once

#include <QMenu>

class SettingsDialog;
namespace orbisk::capture {
enum class CaptureFormat;
}

// The quick format switch: a context menu that shows the capture format the settings hold and
// changes it, saving the settings at once.
class QuickFormatMenu : public QMenu {
    Q_OBJECT
public:
    explicit QuickFormatMenu(QWidget* parent);

    // Set once at start-up; until then the menu does not open.
    void SetSettingsDialog(SettingsDialog* settings) { settings_ = settings; }
    // Opens the menu on a right click on owner.
    void OfferOn(QWidget* owner);

    QAction* Bmp() const { return bmp_; }
    QAction* Jpeg() const { return jpeg_; }
    QAction* Png() const { return png_; }
    QAction* Clipboard() const { return clipboard_; }

private:
    void Sync();
    void Switch(orbisk::capture::CaptureFormat format);

    SettingsDialog* settings_ = nullptr;
    QAction* bmp_;
    QAction* jpeg_;
    QAction* png_;
    QAction* clipboard_;
};
