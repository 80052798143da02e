/*
 * Builds the page template in code and refits it to the paper. The constructor creates the parts
 * through the form, nests them under the page and gives them portrait bounds; FitToPage later
 * replaces the sizes that depend on the page, using ContentArea. Parts are held as references
 * obtained from the form, so the form has to be the first member constructed.
 */
#include "print/core/PrintSheetTemplate.h"

namespace orbisk::print {

namespace {

using namespace orbisk::report;

// Gives the four text items their common look. The last two fields of bounds carry a width and a
// height here, not edges.
void SetUpTextItem(ReportText& item, ReportContainer& parent, const ReportRect& bounds,
                   bool right) {
    item.SetParent(&parent);
    item.SetBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
    item.SetColor(kWhite);
    // The 761-pixel title and address boxes reach across the right-hand items at 615, so an opaque
    // background could cover their neighbour's text.
    item.SetTransparent(true);
    item.SetHMargin(2);
    item.SetVMargin(2);
    item.SetLineColor(kBlack);
    item.SetLayout(VerticalAlign::Top);
    item.SetWordWrap(false);
    if (right) {
        item.SetAlign(ElementAlign::Right);
        item.SetAlignment(HorizontalAlign::Right);
    }
}

}  // namespace

// Bounds below are (left, top, width, height).
PrintSheetTemplate::PrintSheetTemplate()
    : page(form.Create<ReportPage>("LightRep1")),
      body(form.Create<ReportLayoutPanel>("Main_Canvas")),
      image(form.Create<ReportImage>("LRImage1")),
      Header(form.Create<ReportLayoutPanel>("Header")),
      title(form.Create<ReportText>("LRItem2")),
      pageCounter(form.Create<ReportText>("LRItem3")),
      Footer(form.Create<ReportLayoutPanel>("Footer")),
      address(form.Create<ReportText>("LRItem1")),
      printDate(form.Create<ReportText>("LRItem4")) {
    // The parts are set up between BeginLoad and Loaded, each parent being attached before its
    // children are placed in it.
    form.BeginLoad();
    page.SetParent(&form);
    page.SetPaperSize(PaperKind::None);
    page.SetOrientation(PageOrientation::Portrait);
    page.SetBounds(0, 0, 794, 1123);
    body.SetParent(&page);
    body.SetBounds(37, 37, 720, 1045);
    body.SetAlign(ElementAlign::Top);
    image.SetParent(&body);
    image.SetBounds(0, 17, 720, 1028);
    image.SetAlign(ElementAlign::Client);
    image.SetStretch(true);
    Header.SetParent(&body);
    Header.SetBounds(0, 0, 720, 17);
    Header.SetAlign(ElementAlign::Top);
    SetUpTextItem(title, Header, {0, 1, 761, 17}, false);
    // 615 + 105 = 720, so the item ends at the panel's right edge.
    SetUpTextItem(pageCounter, Header, {615, 0, 105, 17}, true);
    Footer.SetParent(&page);
    Footer.SetBounds(37, 1082, 720, 16);
    Footer.SetAlign(ElementAlign::Top);
    SetUpTextItem(address, Footer, {0, 1, 761, 17}, false);
    SetUpTextItem(printDate, Footer, {615, 0, 105, 16}, true);
    form.Loaded();
}

// Reads the page, margin, header and footer sizes as they are now and changes nothing.
ContentBox PrintSheetTemplate::Content() const {
    return ContentArea({page.Width(), page.Height(), page.MarginLeft(), page.MarginTop(),
                        page.MarginRight(), page.MarginBottom(), Header.Height(), Footer.Height()});
}

// The area is computed before anything is resized. Only the body, image and footer position
// change; the right-hand text items keep their left edges. With a header of 17 and a top margin of
// 37, a content height of 1028 puts the footer at 1082, as in the constructor.
ContentBox PrintSheetTemplate::FitToPage() {
    const ContentBox area = Content();
    body.SetWidth(area.width);
    body.SetHeight(area.height);
    image.SetWidth(area.width);
    image.SetHeight(area.height);
    Footer.SetTop(area.footerTop);
    return area;
}

}  // namespace orbisk::print
