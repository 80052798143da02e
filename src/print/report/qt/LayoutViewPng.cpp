/*
 * Renders a page's layout view into an image in memory through a painter canvas and writes it out
 * as PNG.
 */
#include "print/report/qt/LayoutViewPng.h"

#include <QImage>
#include <QPainter>
#include <stdexcept>

#include "print/report/ReportLayoutView.h"
#include "print/report/ReportPage.h"
#include "print/report/qt/PainterCanvas.h"

namespace orbisk::report {

namespace {

// 96 dots per inch: fonts in points get the size they have on screen.
constexpr int kDotsPerMeter = 3780;

}  // namespace

void LayoutViewPng::Save(const ReportPage& page, const std::string& path) {
    // An image with a zero side would be null in Qt and could be neither painted nor saved.
    QImage image(std::max(page.Width(), 1), std::max(page.Height(), 1), QImage::Format_RGB32);
    // Set before the canvas exists, because PainterCanvas resolves point sizes against the image's
    // resolution.
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        PainterCanvas canvas(&painter);
        ReportLayoutView::Render(page, canvas);
    }
    if (!image.save(QString::fromStdString(path), "PNG")) {
        throw std::runtime_error("レイアウト画像を保存できません: " + path);
    }
}

}  // namespace orbisk::report
