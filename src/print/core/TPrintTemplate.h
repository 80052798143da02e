#pragma once

#include "ImagePrintLayout.h"
#include "TLRForm.h"
#include "TLRImage.h"
#include "TLRItem.h"
#include "TLRLayoutPanel.h"
#include "TLightRep.h"

namespace orbisk::print {

// The frame's page template for printing a page as an image: a header with the page title and
// the page counter, one slice of the page image, and a footer with the address and the date.
// Positions are in layout pixels relative to the parent; the page is never displayed, so the
// parts keep exactly the bounds given here and by FitToPage.
class TPrintTemplate {
public:
    TPrintTemplate();

    // Sizes the image area and moves the footer for the page's current size (set by the paper
    // choice when the job began).
    TContentArea FitToPage();
    TContentArea Content() const;

    report::TLRForm form;
    report::TLightRep& LightRep1;
    report::TLRLayoutPanel& Main_Canvas;
    report::TLRImage& LRImage1;
    report::TLRLayoutPanel& Header;
    report::TLRItem& LRItem2;  // page title
    report::TLRItem& LRItem3;  // page counter
    report::TLRLayoutPanel& Footer;
    report::TLRItem& LRItem1;  // page address
    report::TLRItem& LRItem4;  // print date
};

}  // namespace orbisk::print
