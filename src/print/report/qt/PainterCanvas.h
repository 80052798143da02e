#pragma once

#include <QFont>
#include <QPainter>

#include "print/report/ReportCanvas.h"

namespace orbisk::report {

// The report canvas over a QPainter: printer sheets, PDF pages and images.
class PainterCanvas : public ReportCanvas {
public:
    PainterCanvas() = default;
    explicit PainterCanvas(QPainter* painter) { Attach(painter); }

    // Draws with painter (not owned) from now on; nothing is drawn while detached.
    void Attach(QPainter* painter);
    void Detach() { painter_ = nullptr; }

    void SetBrush(const ReportBrush& brush) override { brush_ = brush; }
    ReportBrush Brush() const override { return brush_; }
    void SetPen(const ReportPen& pen) override { pen_ = pen; }
    ReportPen Pen() const override { return pen_; }
    void SetFont(const ReportFont& font) override;
    int TextHeight(const std::string& text) override;
    int DrawText(const std::string& text, ReportRect& rect, unsigned flags) override;
    void DrawTextAt(int x, int y, const std::string& text) override;
    void FillRect(const ReportRect& rect) override;
    void Line(ReportPoint from, ReportPoint to) override;
    void DrawDib(const ReportRect& dest, const ReportDib& dib) override;
    void SetOrigin(ReportPoint origin) override;
    void SetClipRect(const ReportRect& rect) override;
    void ClearClipRect() override;

    static QImage ToImage(const ReportDib& dib);

private:
    void PrepareText();
    void UpdateLineMetrics();

    // A line of text is the font's typographic ascent + descent high, with the baseline at the
    // ascent. Fonts for Japanese often declare a much taller line for the system (Noto Sans CJK
    // JP: 1.448 em against 1.0 em), which would push the glyphs' lower part out of a report
    // item sized for a one-em line. shift_ is how far Qt's own baseline lies below ours.
    int lineHeight_ = 0;
    int shift_ = 0;

    QPainter* painter_ = nullptr;
    ReportBrush brush_;
    ReportPen pen_;
    ReportFont font_;
    QFont qfont_;
};

}  // namespace orbisk::report
