#pragma once

#include <QPrinter>
#include <QString>

class QWidget;
class BrowserView;

namespace orbisk::print {

// Prints the page of a browser control in the engine's own page layout, after Qt's print dialog,
// with the browser windows' header "&w&b&p/&P ページ" and footer "&u&b&d" on every sheet. The
// printer keeps the user's last choice for the rest of the run.
class WebPagePrinter {
public:
    enum class Outcome { Printed, NotLoaded, NotHtml, Cancelled, Failed };

    static constexpr const char* kHeader = "&w&b&p/&P ページ";
    static constexpr const char* kFooter = "&u&b&d";

    WebPagePrinter();

    // Waits, with the user interface live, until the document has loaded (no time limit; the wait
    // ends when the control or the application goes away), then prints an HTML document. Nothing
    // is shown for a document that is not HTML, a cancelled dialog or a failed print request; the
    // result says what happened.
    Outcome Print(BrowserView& web, QWidget* parent);

    QPrinter& Printer() { return printer_; }

private:
    QPrinter printer_{QPrinter::HighResolution};
};

}  // namespace orbisk::print
