#include "print/core/PrinterPaper.h"

#include <gtest/gtest.h>

#include "TLRRecordingPrinter.h"

namespace orbisk::print {
namespace {

using report::TLRDeviceMode;
using report::TLRRecordingPrinter;

// Stands in for the user at the printer setup dialog: confirms a choice or cancels.
class ChoosingDialog : public TPrinterSetupDialog {
public:
    explicit ChoosingDialog(TLRRecordingPrinter& printer) : printer_(printer) {}
    bool Execute() override {
        ++shown;
        if (choice) {
            printer_.deviceMode = choice;
        }
        return choice.has_value();
    }
    std::optional<TLRDeviceMode> choice;  // nothing: Cancel
    int shown = 0;

private:
    TLRRecordingPrinter& printer_;
};

struct PaperChoice {
    TLRRecordingPrinter printer;
    TPrintTemplate t;
    ChoosingDialog dialog{printer};
    PaperChoice() {
        t.LightRep1.SetPrinter(&printer);
        t.LightRep1.SetOnSetPrinter([this](report::TLightRep&) { LightRep1SetPrinter(t, dialog); });
    }
    void ExpectPage(int width, int height, int itemLeft) {
        EXPECT_EQ(t.LightRep1.Width(), width);
        EXPECT_EQ(t.LightRep1.Height(), height);
        EXPECT_EQ(t.LRItem3.Left(), itemLeft);
        EXPECT_EQ(t.LRItem4.Left(), itemLeft);
    }
};

TEST(LightRep1SetPrinter, ConfirmedPaperSizesTheTemplate) {
    struct Case {
        const char* name;
        TLRDeviceMode chosen;
        TLRDeviceMode written;
        int width, height, itemLeft;
    };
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
        s.t.LightRep1.BeginDoc();
        EXPECT_EQ(s.dialog.shown, 1);
        s.ExpectPage(c.width, c.height, c.itemLeft);
        EXPECT_EQ(s.printer.deviceMode, c.written) << "paper source fixed, orientation 1 or 2";
        EXPECT_EQ(s.printer.Log(),
                  (std::vector<std::string>{"SelectDeviceMode", "SetTitle", "BeginDoc"}));
        s.t.LightRep1.EndDoc();
    }
}

TEST(LightRep1SetPrinter, CancelKeepsPrinterPaperAndPage) {
    PaperChoice s;
    s.printer.deviceMode = TLRDeviceMode{8, 2, 7};
    s.t.LightRep1.BeginDoc();
    s.ExpectPage(794, 1123, 615);
    EXPECT_EQ(s.printer.deviceMode, (TLRDeviceMode{8, 2, 7}));
    EXPECT_EQ(s.printer.Log(), (std::vector<std::string>{"SetTitle", "BeginDoc"}));
    s.t.LightRep1.EndDoc();

    // A later cancel keeps the last confirmed choice.
    s.dialog.choice = TLRDeviceMode{13, 1, 0};
    s.t.LightRep1.BeginDoc();
    s.t.LightRep1.EndDoc();
    s.dialog.choice.reset();
    s.t.LightRep1.BeginDoc();
    s.ExpectPage(688, 971, 509);
    s.t.LightRep1.EndDoc();
}

TEST(LightRep1SetPrinter, UnreadableSettingsFailBeforeTheDocumentBegins) {
    PaperChoice s;
    struct Unreadable : TPrinterSetupDialog {
        TLRRecordingPrinter* p;
        bool Execute() override {
            p->deviceMode.reset();
            return true;
        }
    } unreadable;
    unreadable.p = &s.printer;
    s.t.LightRep1.SetOnSetPrinter(
        [&](report::TLightRep&) { LightRep1SetPrinter(s.t, unreadable); });
    try {
        s.t.LightRep1.BeginDoc();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "用紙設定ができません!!");
    }
    EXPECT_FALSE(s.t.LightRep1.Printing());
    EXPECT_TRUE(s.printer.Log().empty());
    s.ExpectPage(794, 1123, 615);
    EXPECT_THROW(SetPrinterPaper(s.t.LightRep1, 9, true), std::runtime_error);
}

TEST(SetPrinterPaper, WritesPaperSourceAndOrientation) {
    PaperChoice s;
    s.printer.deviceMode = TLRDeviceMode{9, 1, 3};
    SetPrinterPaper(s.t.LightRep1, 12, false);
    EXPECT_EQ(s.printer.deviceMode, (TLRDeviceMode{12, 2, 272}));
    SetPrinterPaper(s.t.LightRep1, 8, true);
    EXPECT_EQ(s.printer.deviceMode, (TLRDeviceMode{8, 1, 272}));
}

}  // namespace
}  // namespace orbisk::print
