/*
 * Draws through the painter-backed canvas into in-memory images and reads the pixels back, so the
 * checks cover what really lands on the device. One helper makes a white sheet with a chosen
 * resolution and another finds the bounding box of dark pixels. The painter has to finish before
 * an image is read, which the tests ensure by scope or by ending it explicitly.
 */
#include "print/report/qt/PainterCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace orbisk::report {
namespace {

QRect Ink(const QImage& image) {
    // Starts as a null rectangle, and uniting with a null rectangle yields the other operand, so a
    // blank image returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

QImage Sheet(int dpi) {
    QImage image(600, 200, QImage::Format_RGB32);
    // Images store resolution in dots per metre, and adding 0.5 rounds to the nearest: 96 dpi
    // gives 3779.5, stored as 3780. Font sizes in points depend on this value.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    return image;
}

// Noto Sans CJK JP declares a 1.448 em line; the canvas lays text out on a one-em line, so a
// report item sized for one line of 9-point text shows its glyphs whole.
TEST(PainterCanvasTest, NinePointLineIsOneEmAndHoldsTheWholeGlyphs) {
    QImage tall = Sheet(600);
    QImage tight = Sheet(600);
    int height = 0;
    for (QImage* image : {&tall, &tight}) {
        // Scoped to the loop body, so painting on each sheet has ended before its pixels are
        // examined.
        QPainter painter(image);
        PainterCanvas canvas(&painter);
        canvas.SetFont(ReportFont{});
        canvas.SetBrush({BrushStyle::Clear, kWhite});
        height = canvas.TextHeight("|");
        ReportRect measure{0, 0, 500, height};
        canvas.DrawText("テスト gjpq", measure, kTextSingleLine | kTextMeasure);
        EXPECT_EQ(measure.bottom, height);
        // A 17-pixel item at 600 dpi leaves 88 device pixels below its VMargin.
        ReportRect r{10, 10, 590, image == &tall ? 190 : 10 + 88};
        canvas.DrawText("テスト gjpq", r, kTextSingleLine | kTextLeft);
    }
    EXPECT_EQ(height, 75) << "9 pt at 600 dpi";
    const QRect ink = Ink(tall);
    ASSERT_FALSE(ink.isEmpty());
    // The tall sheet leaves 180 pixels for the text and the tight one 88. Identical ink in both
    // proves that the smaller box cuts nothing off.
    EXPECT_EQ(Ink(tight), ink);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + 88 - 1);
}

TEST(PainterCanvasTest, TextIsClippedToItsRectangleAndPlacedByTheFlags) {
    QImage image = Sheet(96);
    QPainter painter(&image);
    PainterCanvas canvas(&painter);
    canvas.SetFont(ReportFont{});
    canvas.SetBrush({BrushStyle::Clear, kWhite});
    ReportRect right{100, 20, 300, 40};
    canvas.DrawText("Page - 2/5", right, kTextSingleLine | kTextRight);
    ReportRect clipped{100, 60, 130, 80};
    canvas.DrawText("clipped text", clipped, kTextSingleLine | kTextLeft);
    painter.end();
    // The two texts are 40 pixels apart vertically, so each half of the sheet holds one of them.
    // The copies keep the x coordinates, which is all the checks use.
    const QRect a = Ink(image.copy(0, 0, 600, 50));
    // The rectangle ends at 300 exclusive, so 299 is the last column allowed. The lower bound
    // leaves a few pixels for the blank space beside the last glyph.
    EXPECT_LE(a.right(), 299);
    EXPECT_GE(a.right(), 295);
    const QRect b = Ink(image.copy(0, 50, 600, 50));
    EXPECT_LE(b.right(), 129);
    EXPECT_GE(b.left(), 100);
}

TEST(PainterCanvasTest, FillsLinesAndBitmaps) {
    QImage image = Sheet(96);
    QPainter painter(&image);
    PainterCanvas canvas(&painter);
    canvas.SetBrush({BrushStyle::Solid, 0x00FF00});
    canvas.FillRect({10, 10, 20, 15});
    canvas.SetBrush({BrushStyle::Clear, 0xFF0000});
    canvas.FillRect({30, 10, 40, 15});
    canvas.SetPen({0, 0x0000FF, PenStyle::Solid});
    canvas.Line({50, 10}, {60, 10});
    // Four source pixels stretched over 20 × 20 become blocks of 10 × 10. Point (102, 102)
    // therefore samples the red corner and (117, 117) the black one.
    ReportDib dib(2, 2, 0xFF0000);
    dib.SetPixel(1, 1, 0x000000);
    canvas.DrawDib({100, 100, 120, 120}, dib);
    painter.end();
    // The mask drops the alpha byte, which is set in pixels read from this format.
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(image.pixel(19, 14) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(image.pixel(20, 14) & 0xFFFFFF, 0xFFFFFFu) << "right edge excluded";
    EXPECT_EQ(image.pixel(35, 12) & 0xFFFFFF, 0xFFFFFFu) << "clear brush";
    EXPECT_EQ(image.pixel(50, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(59, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(60, 10) & 0xFFFFFF, 0xFFFFFFu) << "end point excluded";
    EXPECT_EQ(image.pixel(102, 102) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(117, 117) & 0xFFFFFF, 0x000000u);
}

}  // namespace
}  // namespace orbisk::report
