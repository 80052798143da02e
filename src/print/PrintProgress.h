#pragma once

#include <QProgressDialog>
#include <QString>
#include <memory>

class QWidget;

namespace orbisk::print {

// The progress box of one print job, over the window that started it: it says what the job is
// doing, with a bar, from the moment it appears, and its キャンセル (or Esc) asks the job to end.
// Hidden while the job waits for the printer setup dialog, it keeps the user's cancel.
class PrintProgress {
public:
    explicit PrintProgress(QWidget* parent);
    ~PrintProgress();
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    // Work whose length is not known (the page being captured): the text with a busy bar.
    void ShowWorking(const QString& text);
    // Sheet 0 before the image is laid out on the sheets, then each sheet before it is printed.
    void ShowSheet(int sheet, int total);
    void Hide();

    // Lets the box draw itself and take the user's clicks.
    void TakeEvents();
    bool Cancelled() const { return box_->wasCanceled(); }

private:
    void Show();

    std::unique_ptr<QProgressDialog> box_;
};

}  // namespace orbisk::print
