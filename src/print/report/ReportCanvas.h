#pragma once

#include <string>

#include "print/report/ReportDib.h"
#include "print/report/ReportFont.h"
#include "print/report/ReportTypes.h"

namespace orbisk::report {

struct ReportPen {
    int width = 1;  // 0 draws the thinnest line the device can
    ReportColor color = kBlack;
    PenStyle style = PenStyle::Solid;
    friend bool operator==(const ReportPen&, const ReportPen&) = default;
};

struct ReportBrush {
    BrushStyle style = BrushStyle::Solid;
    ReportColor color = kWhite;
    friend bool operator==(const ReportBrush&, const ReportBrush&) = default;
};

// The drawing surface the report engine prints and paints on, in device pixels.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;

    virtual void SetBrush(const ReportBrush& brush) = 0;
    virtual ReportBrush Brush() const = 0;
    virtual void SetPen(const ReportPen& pen) = 0;
    virtual ReportPen Pen() const = 0;
    // The point size of the font holds on this device.
    virtual void SetFont(const ReportFont& font) = 0;

    // Height of the text's line in the current font.
    virtual int TextHeight(const std::string& text) = 0;
    // Draws text (UTF-8) in rect with the DT_ flags, clipped to rect, on a background of the
    // brush unless the brush is clear. With kTextMeasure nothing is drawn: rect's right and
    // bottom are set to what the text needs. Returns the height of the text.
    virtual int DrawText(const std::string& text, ReportRect& rect, unsigned flags) = 0;
    // Draws text with its top-left corner at (x, y), background as for DrawText.
    virtual void DrawTextAt(int x, int y, const std::string& text) = 0;
    // Fills rect (right and bottom excluded) with the brush; a clear brush paints nothing.
    virtual void FillRect(const ReportRect& rect) = 0;
    // A line with the pen from `from` up to, not including, `to`.
    virtual void Line(ReportPoint from, ReportPoint to) = 0;
    // Draws the whole bitmap stretched over dest.
    virtual void DrawDib(const ReportRect& dest, const ReportDib& dib) = 0;

    // Where (0, 0) lies in device pixels, and the clip rectangle in the moved frame; the layout
    // view paints each part in its own frame.
    virtual void SetOrigin(ReportPoint origin) = 0;
    virtual void SetClipRect(const ReportRect& rect) = 0;
    virtual void ClearClipRect() = 0;
};

}  // namespace orbisk::report
