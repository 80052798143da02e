/*
 * Holds the settings of a text item and declares its drawing steps. The setters store their value
 * without asking for a repaint or realignment, so a change shows the next time PrintItem or Paint
 * runs. Margins are in layout pixels and are scaled when drawing.
 */
#pragma once

#include <string>

#include "TCustomLRItem.h"

namespace orbisk::report {

// The text item: a caption with margins, placement, background and border lines.
class TLRItem : public TCustomLRItem {
public:
    explicit TLRItem(TLRComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    const std::string& DisplayMask() const { return displayMask_; }
    void SetDisplayMask(std::string v) { displayMask_ = std::move(v); }
    // Values outside -255..255 are ignored.
    int HMargin() const { return hMargin_; }
    void SetHMargin(int v);
    int VMargin() const { return vMargin_; }
    void SetVMargin(int v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v) { layout_ = v; }
    TLRColor LineColor() const { return lineColor_; }
    void SetLineColor(TLRColor v) { lineColor_ = v; }
    TLineStyle LineTop() const { return lineTop_; }
    void SetLineTop(TLineStyle v) { lineTop_ = v; }
    TLineStyle LineLeft() const { return lineLeft_; }
    void SetLineLeft(TLineStyle v) { lineLeft_ = v; }
    TLineStyle LineRight() const { return lineRight_; }
    void SetLineRight(TLineStyle v) { lineRight_ = v; }
    TLineStyle LineBottom() const { return lineBottom_; }
    void SetLineBottom(TLineStyle v) { lineBottom_ = v; }
    const std::string& Text() const { return text_; }
    void SetText(std::string v) { text_ = std::move(v); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }

    // Text as printed: formatted by DisplayMask when there is one. A numeric text that is no
    // valid number throws std::invalid_argument.
    std::string DisplayText() const;

    void PrintItem(TLRCanvas& canvas, const TLRRect& rect, double scale,
                   TPrintStatus status) override;
    // Design view: PrintItem on the item's own area at scale 1.0.
    void Paint(TLRCanvas& canvas) const override;

private:
    // The status picks the layers: pstPrint gives background, text and lines, pstLinesOnly leaves
    // out the text, and other values leave just the background.
    void Draw(TLRCanvas& canvas, const TLRRect& rect, double scale, TPrintStatus status,
              bool designView) const;
    // c is in device pixels and lineHeight is measured in the font already set on the canvas, so
    // Draw has to call this after SetFont.
    void DrawText(TLRCanvas& canvas, const TLRRect& c, double scale, int lineHeight) const;
    void DrawLines(TLRCanvas& canvas, const TLRRect& c, double scale, bool designView) const;

    TAlignment alignment_ = TAlignment::taLeftJustify;
    // Empty means the text is shown as it stands.
    std::string displayMask_;
    int hMargin_ = 2;
    int vMargin_ = 2;
    TTextLayout layout_ = TTextLayout::tlTop;
    // Used in print; design view picks its own colour per line style.
    TLRColor lineColor_ = clBlack;
    TLineStyle lineTop_ = TLineStyle::lsNone;
    TLineStyle lineLeft_ = TLineStyle::lsNone;
    TLineStyle lineRight_ = TLineStyle::lsNone;
    TLineStyle lineBottom_ = TLineStyle::lsNone;
    std::string text_;
    // While true, the item's colour is not painted, so the white set by the constructor shows only
    // after SetTransparent(false).
    bool transparent_ = true;
    // False draws the text on a single line (DT_SINGLELINE).
    bool wordWrap_ = false;
};

}  // namespace orbisk::report
