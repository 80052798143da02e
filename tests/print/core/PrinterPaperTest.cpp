/*
 * Checks how the printer dialog's answer reaches both the printer and the sheet template. BeginDoc
 * runs the hook set on the page, the hook shows the scripted dialog, and a confirmed mode is read
 * back from the printer, written again with a fixed paper source and used to size the page. The
 * tests compare the printer's log as well, because the mode has to be selected before the document
 * begins.
 */
#include "print/core/PrinterPaper.h"

#include <gtest/gtest.h>

#include "print/report/RecordingPrinter.h"

namespace orbisk::print {
namespace {

using report::PrinterMode;
using report::RecordingPrinter;

// Stands in for the user at the printer setup dialog: confirms a choice or cancels.
class ChoosingDialog : public PrinterChooser {
public:
    explicit ChoosingDialog(RecordingPrinter& printer) : printer_(printer) {}
    // Like a real setup dialog, it changes the printer itself and returns only whether the user
    // confirmed; on Cancel the mode stays untouched.
    bool Choose() override {
        ++shown;
        if (choice) {
            printer_.deviceMode = choice;
        }
        return choice.has_value();
    }
    std::optional<PrinterMode> choice;  // nothing: Cancel
    int shown = 0;

private:
    RecordingPrinter& printer_;
};

// The dialog refers to the printer, so the printer is declared before it. The hook captures this,
// so the fixture must not be moved.
struct PaperChoice {
    RecordingPrinter printer;
    PrintSheetTemplate t;
    ChoosingDialog dialog{printer};
    PaperChoice() {
        t.page.SetPrinter(&printer);
        t.page.SetOnSetPrinter([this](report::ReportPage&) { ChoosePrinterAndPaper(t, dialog); });
    }
    // Page counter and print date share one left edge, which moves with the page width.
    void ExpectPage(int width, int height, int itemLeft) {
        EXPECT_EQ(t.page.Width(), width);
        EXPECT_EQ(t.page.Height(), height);
        EXPECT_EQ(t.pageCounter.Left(), itemLeft);
        EXPECT_EQ(t.printDate.Left(), itemLeft);
    }
};

TEST(ChoosePrinterAndPaper, ConfirmedPaperSizesTheTemplate) {
    struct Case {
        const char* name;
        PrinterMode chosen;
        PrinterMode written;
        int width, height, itemLeft;
    };
    // A mode is paper, orientation and paper source. Whatever source was chosen, 272 is written,
    // and orientation 0 is written as 2.
    const Case cases[] = {
        {"A3 landscape", {8, 2, 7}, {8, 2, 272}, 1587, 1123, 1408},
        {"B5 portrait", {13, 1, 7}, {13, 1, 272}, 688, 971, 509},
        {"B4 landscape", {12, 2, 0}, {12, 2, 272}, 1338, 945, 1159},
        {"Letter as A4", {1, 1, 15}, {1, 1, 272}, 794, 1123, 615},
        {"orientation 0 is landscape", {9, 0, 0}, {9, 2, 272}, 1123, 794, 944},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaperChoice s;
        s.dialog.choice = c.chosen;
        s.t.page.BeginDoc();
        EXPECT_EQ(s.dialog.shown, 1);
        s.ExpectPage(c.width, c.height, c.itemLeft);
        EXPECT_EQ(s.printer.deviceMode, c.written) << "paper source fixed, orientation 1 or 2";
        EXPECT_EQ(s.printer.Log(),
                  (std::vector<std::string>{"SelectMode", "SetTitle", "BeginDoc"}));
        s.t.page.EndDoc();
    }
}

// Cancelling doesn't stop the document: it begins with the page as it was, and no SelectMode is
// logged. The printer's A3 mode is ignored and the template keeps its 794 × 1123.
TEST(ChoosePrinterAndPaper, CancelKeepsPrinterPaperAndPage) {
    PaperChoice s;
    s.printer.deviceMode = PrinterMode{8, 2, 7};
    s.t.page.BeginDoc();
    s.ExpectPage(794, 1123, 615);
    EXPECT_EQ(s.printer.deviceMode, (PrinterMode{8, 2, 7}));
    EXPECT_EQ(s.printer.Log(), (std::vector<std::string>{"SetTitle", "BeginDoc"}));
    s.t.page.EndDoc();

    // A later cancel keeps the last confirmed choice.
    s.dialog.choice = PrinterMode{13, 1, 0};
    s.t.page.BeginDoc();
    s.t.page.EndDoc();
    // Only the dialog is reset; the page must still have the B5 size from the job before.
    s.dialog.choice.reset();
    s.t.page.BeginDoc();
    s.ExpectPage(688, 971, 509);
    s.t.page.EndDoc();
}

TEST(ChoosePrinterAndPaper, UnreadableSettingsFailBeforeTheDocumentBegins) {
    PaperChoice s;
    struct Unreadable : PrinterChooser {
        RecordingPrinter* p;
        bool Choose() override {
            // Confirms and leaves the printer without a mode, which makes the settings unreadable
            // after the dialog.
            p->deviceMode.reset();
            return true;
        }
    } unreadable;
    unreadable.p = &s.printer;
    s.t.page.SetOnSetPrinter([&](report::ReportPage&) { ChoosePrinterAndPaper(s.t, unreadable); });
    // A try block rather than EXPECT_THROW, since the message is checked as well as the type.
    try {
        s.t.page.BeginDoc();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "用紙設定ができません!!");
    }
    EXPECT_FALSE(s.t.page.Printing());
    // The failure comes early enough that not even SetTitle was sent, so there is no document to
    // abort.
    EXPECT_TRUE(s.printer.Log().empty());
    s.ExpectPage(794, 1123, 615);
    // The mode is still missing here, so writing the paper directly fails too.
    EXPECT_THROW(SetPrinterPaper(s.t.page, 9, true), std::runtime_error);
}

// The last argument is true for portrait, written as orientation 1, and false for landscape,
// written as 2. The old source 3 is overwritten by 272.
TEST(SetPrinterPaper, WritesPaperSourceAndOrientation) {
    PaperChoice s;
    s.printer.deviceMode = PrinterMode{9, 1, 3};
    SetPrinterPaper(s.t.page, 12, false);
    EXPECT_EQ(s.printer.deviceMode, (PrinterMode{12, 2, 272}));
    SetPrinterPaper(s.t.page, 8, true);
    EXPECT_EQ(s.printer.deviceMode, (PrinterMode{8, 1, 272}));
}

}  // namespace
}  // namespace orbisk::print
