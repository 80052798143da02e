#pragma once

#include "print/core/ImagePrintLayout.h"
#include "print/report/ReportForm.h"
#include "print/report/ReportImage.h"
#include "print/report/ReportLayoutPanel.h"
#include "print/report/ReportPage.h"
#include "print/report/ReportText.h"

namespace orbisk::print {

// The frame's page template for printing a page as an image: a header with the page title and
// the page counter, one slice of the page image, and a footer with the address and the date.
// Positions are in layout pixels relative to the parent; the page is never displayed, so the
// parts keep exactly the bounds given here and by FitToPage.
class PrintSheetTemplate {
public:
    PrintSheetTemplate();

    // Sizes the image area and moves the footer for the page's current size (set by the paper
    // choice when the job began).
    ContentBox FitToPage();
    ContentBox Content() const;

    report::ReportForm form;
    report::ReportPage& page;
    report::ReportLayoutPanel& body;
    report::ReportImage& image;
    report::ReportLayoutPanel& Header;
    report::ReportText& title;        // page title
    report::ReportText& pageCounter;  // page counter
    report::ReportLayoutPanel& Footer;
    report::ReportText& address;    // page address
    report::ReportText& printDate;  // print date
};

}  // namespace orbisk::print
