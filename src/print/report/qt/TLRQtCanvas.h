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

    QPainter* painter_ = nullptr;
    TLRBrush brush_;
    TLRPen pen_;
    TLRFont font_;
    QFont qfont_;
};

}  // namespace orbisk::report
