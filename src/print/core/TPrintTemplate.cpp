/*
 * Builds the part tree of an image print page and later fits it to the paper. The report holds the
 * canvas panel and the footer, and the canvas panel holds the header and the image. Content
 * computes the area from the report's present size and margins and the band heights, and FitToPage
 * applies it. The parts are references to objects the form creates, so the form has to stay the
 * first member.
 */
#include "TPrintTemplate.h"

namespace orbisk::print {

namespace {

using namespace orbisk::report;

// Gives the look shared by the four text items. The right and bottom fields of bounds carry a
// width and a height here, not edges.
void SetUpTextItem(TLRItem& item, TLRWinControl& parent, const TLRRect& bounds, bool right) {
    item.SetParent(&parent);
    item.SetBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
    item.SetColor(clWhite);
    item.SetTransparent(true);
    item.SetHMargin(2);
    item.SetVMargin(2);
    item.SetLineColor(clBlack);
    item.SetLayout(TTextLayout::tlTop);
    item.SetWordWrap(false);
    if (right) {
        item.SetAlign(TAlign::alRight);
        item.SetAlignment(TAlignment::taRightJustify);
    }
}

}  // namespace

// Bounds below are (left, top, width, height).
TPrintTemplate::TPrintTemplate()
    : LightRep1(form.Create<TLightRep>("LightRep1")),
      Main_Canvas(form.Create<TLRLayoutPanel>("Main_Canvas")),
      LRImage1(form.Create<TLRImage>("LRImage1")),
      Header(form.Create<TLRLayoutPanel>("Header")),
      LRItem2(form.Create<TLRItem>("LRItem2")),
      LRItem3(form.Create<TLRItem>("LRItem3")),
      Footer(form.Create<TLRLayoutPanel>("Footer")),
      LRItem1(form.Create<TLRItem>("LRItem1")),
      LRItem4(form.Create<TLRItem>("LRItem4")) {
    form.BeginLoad();
    LightRep1.SetParent(&form);
    LightRep1.SetPaperSize(TPaperSize::psNone);
    LightRep1.SetOrientation(TPrinterOrientation::poPortrait);
    LightRep1.SetBounds(0, 0, 794, 1123);
    Main_Canvas.SetParent(&LightRep1);
    Main_Canvas.SetBounds(37, 37, 720, 1045);
    Main_Canvas.SetAlign(TAlign::alTop);
    LRImage1.SetParent(&Main_Canvas);
    LRImage1.SetBounds(0, 17, 720, 1028);
    LRImage1.SetAlign(TAlign::alClient);
    LRImage1.SetStretch(true);
    Header.SetParent(&Main_Canvas);
    Header.SetBounds(0, 0, 720, 17);
    Header.SetAlign(TAlign::alTop);
    SetUpTextItem(LRItem2, Header, {0, 1, 761, 17}, false);
    SetUpTextItem(LRItem3, Header, {615, 0, 105, 17}, true);
    Footer.SetParent(&LightRep1);
    // The designed bands meet exactly: the canvas panel ends at 37 + 1045 = 1082, where the footer
    // starts, and the image fills the panel from 17 to 1045.
    Footer.SetBounds(37, 1082, 720, 16);
    Footer.SetAlign(TAlign::alTop);
    SetUpTextItem(LRItem1, Footer, {0, 1, 761, 17}, false);
    SetUpTextItem(LRItem4, Footer, {615, 0, 105, 16}, true);
    form.Loaded();
}

TContentArea TPrintTemplate::Content() const {
    return ContentArea({LightRep1.Width(), LightRep1.Height(), LightRep1.MarginLeft(),
                        LightRep1.MarginTop(), LightRep1.MarginRight(), LightRep1.MarginBottom(),
                        Header.Height(), Footer.Height()});
}

// Works from the sizes at the moment of the call, so it has to run again after the report's size
// or margins change.
TContentArea TPrintTemplate::FitToPage() {
    const TContentArea area = Content();
    Main_Canvas.SetWidth(area.width);
    Main_Canvas.SetHeight(area.height);
    LRImage1.SetWidth(area.width);
    LRImage1.SetHeight(area.height);
    Footer.SetTop(area.footerTop);
    return area;
}

}  // namespace orbisk::print
