#include "print/PrintProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWindow>
#include <limits>

namespace orbisk::print {

namespace {

// How long a box that has just appeared may take to be drawn before long work that takes no
// events begins; a window manager that never maps it must not hold the job.
constexpr int kFirstDrawMs = 300;

}  // namespace

PrintProgress::PrintProgress(QWidget* parent) : box_(std::make_unique<QProgressDialog>(parent)) {
    box_->setWindowTitle("Orbisk");
    box_->setCancelButtonText("キャンセル");
    box_->setWindowModality(Qt::WindowModal);
    // Left to its own timer, the box would show itself at a moment the job does not choose: over
    // the printer setup dialog, or for a short job.
    box_->setMinimumDuration(std::numeric_limits<int>::max());
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->setMinimumWidth(360);
}

PrintProgress::~PrintProgress() = default;

void PrintProgress::ShowWorking(const QString& text) {
    box_->setLabelText(text);
    box_->setRange(0, 0);
    Show();
}

void PrintProgress::ShowSheet(int sheet, int total) {
    box_->setLabelText(sheet == 0 ? QString("印刷の準備をしています (%1 枚)").arg(total)
                                  : QString("印刷しています: %1 / %2 枚").arg(sheet).arg(total));
    box_->setRange(0, total);
    box_->setValue(sheet == 0 ? 0 : sheet - 1);
    Show();
}

void PrintProgress::Hide() {
    box_->hide();
}

void PrintProgress::Show() {
    if (Cancelled()) {
        return;
    }
    if (!box_->isVisible()) {
        box_->show();
        // The work that follows may take no events for a while: the box is drawn first, so that
        // it is not an empty frame meanwhile.
        const QDeadlineTimer drawn(kFirstDrawMs);
        while (!drawn.hasExpired() &&
               !(box_->windowHandle() && box_->windowHandle()->isExposed())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        box_->repaint();
    }
    TakeEvents();
}

void PrintProgress::TakeEvents() {
    QCoreApplication::processEvents();
}

}  // namespace orbisk::print
