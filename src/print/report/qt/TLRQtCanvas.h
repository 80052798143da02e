#pragma once

#include <QFont>
#include <QPainter>

#include "TLRCanvas.h"

namespace orbisk::report {

// The report canvas over a QPainter: printer sheets, PDF pages and images.
class TLRQtCanvas : public TLRCanvas {
public:
    TLRQtCanvas() = default;
    explicit TLRQtCanvas(QPainter* painter) { Attach(painter); }

    // Draws with painter (not owned) from now on; nothing is drawn while detached.
    void Attach(QPainter* painter);
    void Detach() { painter_ = nullptr; }

    void SetBrush(const TLRBrush& brush) override { brush_ = brush; }
    TLRBrush Brush() const override { return brush_; }
    void SetPen(const TLRPen& pen) override { pen_ = pen; }
    TLRPen Pen() const override { return pen_; }
    void SetFont(const TLRFont& font) override;
    int TextHeight(const std::string& text) override;
    int DrawText(const std::string& text, TLRRect& rect, unsigned flags) override;
    void TextOut(int x, int y, const std::string& text) override;
    void FillRect(const TLRRect& rect) override;
    void Line(TLRPoint from, TLRPoint to) override;
    void StretchDIBits(const TLRRect& dest, const TLRDib& dib) override;
    void SetOrigin(TLRPoint origin) override;
    void SetClipRect(const TLRRect& rect) override;
    void ClearClipRect() override;

    static QImage ToImage(const TLRDib& dib);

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
    TLRBrush brush_;
    TLRPen pen_;
    TLRFont font_;
    QFont qfont_;
};

}  // namespace orbisk::report
