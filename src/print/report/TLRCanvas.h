#pragma once

#include <string>

#include "LRTypes.h"
#include "TLRDib.h"
#include "TLRFont.h"

namespace orbisk::report {

struct TLRPen {
    int width = 1;  // 0 draws the thinnest line the device can
    TLRColor color = clBlack;
    TPenStyle style = TPenStyle::psSolid;
    friend bool operator==(const TLRPen&, const TLRPen&) = default;
};

struct TLRBrush {
    TBrushStyle style = TBrushStyle::bsSolid;
    TLRColor color = clWhite;
    friend bool operator==(const TLRBrush&, const TLRBrush&) = default;
};

// The drawing surface the report engine prints and paints on, in device pixels.
class TLRCanvas {
public:
    virtual ~TLRCanvas() = default;

    virtual void SetBrush(const TLRBrush& brush) = 0;
    virtual TLRBrush Brush() const = 0;
    virtual void SetPen(const TLRPen& pen) = 0;
    virtual TLRPen Pen() const = 0;
    // The point size of the font holds on this device.
    virtual void SetFont(const TLRFont& font) = 0;

    // Height of the text's line in the current font.
    virtual int TextHeight(const std::string& text) = 0;
    // Draws text (UTF-8) in rect with the DT_ flags, clipped to rect, on a background of the
    // brush unless the brush is clear. With DT_CALCRECT nothing is drawn: rect's right and
    // bottom are set to what the text needs. Returns the height of the text.
    virtual int DrawText(const std::string& text, TLRRect& rect, unsigned flags) = 0;
    // Draws text with its top-left corner at (x, y), background as for DrawText.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // Fills rect (right and bottom excluded) with the brush; a clear brush paints nothing.
    virtual void FillRect(const TLRRect& rect) = 0;
    // A line with the pen from `from` up to, not including, `to`.
    virtual void Line(TLRPoint from, TLRPoint to) = 0;
    // Draws the whole bitmap stretched over dest.
    virtual void StretchDIBits(const TLRRect& dest, const TLRDib& dib) = 0;

    // Where (0, 0) lies in device pixels, and the clip rectangle in the moved frame; the layout
    // view paints each part in its own frame.
    virtual void SetOrigin(TLRPoint origin) = 0;
    virtual void SetClipRect(const TLRRect& rect) = 0;
    virtual void ClearClipRect() = 0;
};

}  // namespace orbisk::report
