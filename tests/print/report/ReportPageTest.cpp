/*
 * Checks a report page: paper sizes and margins, the layout of its panels, the rules for parents,
 * and the print job from BeginDoc through PrintPage and NewPage to EndDoc. The fixture connects
 * the page to a RecordingPrinter, which logs job calls and offers a canvas that keeps the drawing
 * calls. The page works in layout pixels, 794 by 1123 for portrait A4, and a scale taken from the
 * printer turns them into device pixels. Several tests depend on whether the page is loading,
 * shown or in design mode, since that decides when sizes and panels are adjusted.
 */
#include "print/report/ReportPage.h"

#include <gtest/gtest.h>

#include "print/report/RecordingPrinter.h"
#include "print/report/ReportError.h"
#include "print/report/ReportForm.h"
#include "print/report/ReportLayoutPanel.h"
#include "print/report/ReportText.h"

namespace orbisk::report {
namespace {

using Kind = RecordingCanvas::Kind;

// form is declared before page because the constructor creates the page from it. The form is
// neither shown nor in design mode, so the page counts as hidden unless a test changes that.
class ReportPageTest : public ::testing::Test {
protected:
    ReportPageTest() : page(form.Create<ReportPage>("LightRep1")) {
        page.SetParent(&form);
        page.SetPrinter(&printer);
    }

    ReportForm form;
    ReportPage& page;
    RecordingPrinter printer;
};

TEST_F(ReportPageTest, NewPageIsA4PortraitWithDefaultMargins) {
    EXPECT_EQ(page.PaperSize(), PaperKind::A4);
    EXPECT_EQ(page.Orientation(), PageOrientation::Portrait);
    EXPECT_EQ(page.Width(), 794);
    EXPECT_EQ(page.Height(), 1123);
    EXPECT_EQ(page.MarginTop(), 36);
    EXPECT_EQ(page.MarginLeft(), 36);
    EXPECT_EQ(page.MarginRight(), 36);
    EXPECT_EQ(page.MarginBottom(), 36);
    EXPECT_EQ(page.Color(), kWhite);
    EXPECT_FALSE(page.Printing());
    // The client area starts one pixel inside the margin: 36 + 1 = 37 at the left and top, 794 -
    // 36 - 1 = 757 at the right and 1123 - 36 - 1 = 1086 at the bottom.
    EXPECT_EQ(page.ClientRect(), (ReportRect{37, 37, 757, 1086}));
}

TEST_F(ReportPageTest, PaperSizesAndOrientation) {
    struct Case {
        PaperKind paper;
        int width, height, code;
    };
    const Case cases[] = {{PaperKind::A4, 794, 1123, 9},
                          {PaperKind::B4, 945, 1338, 12},
                          {PaperKind::B5, 688, 971, 13},
                          {PaperKind::A3, 1123, 1587, 8},
                          {PaperKind::A5, 559, 794, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The previous round left the page in landscape, so portrait has to be restored before the
        // upright size is compared.
        page.SetOrientation(PageOrientation::Portrait);
        page.SetPaperSize(c.paper);
        EXPECT_EQ(page.Width(), c.width);
        EXPECT_EQ(page.Height(), c.height);
        EXPECT_EQ(ReportPage::PaperCode(c.paper), c.code);
        page.SetOrientation(PageOrientation::Landscape);
        // Landscape swaps the two sides of the same paper; the paper code does not depend on it.
        EXPECT_EQ(page.Width(), c.height);
        EXPECT_EQ(page.Height(), c.width);
        EXPECT_EQ(page.PageWidth(), c.height);
        EXPECT_EQ(page.PageHeight(), c.width);
    }
}

TEST_F(ReportPageTest, PageWithPaperSnapsBackToItsSizeButPsNoneKeepsAnySize) {
    page.SetBounds(5, 6, 300, 400);
    // The position (5, 6) is accepted but the size returns to A4: 5 + 794 = 799 and 6 + 1123 =
    // 1129.
    EXPECT_EQ(page.BoundsRect(), (ReportRect{5, 6, 799, 1129}));

    page.SetPaperSize(PaperKind::None);
    page.SetBounds(0, 0, 1123, 794);
    EXPECT_EQ(page.Width(), 1123);
    EXPECT_EQ(page.Height(), 794);
    page.SetOrientation(PageOrientation::Landscape);
    EXPECT_EQ(page.Width(), 1123) << "psNone: orientation leaves the size to the code";
}

TEST_F(ReportPageTest, WhileLoadingOrientationWaitsButPaperSizeApplies) {
    // Between BeginLoad and Loaded, properties arrive one by one in stored order, so the setters
    // behave differently.
    page.BeginLoad();
    page.SetOrientation(PageOrientation::Landscape);
    EXPECT_EQ(page.Width(), 794);
    page.SetPaperSize(PaperKind::B5);
    // B5 is 688 by 971 upright; the landscape value set earlier makes the longer side the width.
    EXPECT_EQ(page.Width(), 971) << "paper size recomputes with the orientation already read";
    page.SetBounds(0, 0, 10, 10);
    EXPECT_EQ(page.Width(), 10) << "no snapping while loading";
    page.Loaded();
    EXPECT_FALSE(page.Visible()) << "a template read for printing is never shown";
}

TEST_F(ReportPageTest, TemplateLoadedInDesignViewStaysVisible) {
    form.SetDesigning(true);
    page.BeginLoad();
    page.Loaded();
    EXPECT_TRUE(page.Visible());
}

// Values outside the range are ignored without an error and the previous margin stays.
TEST_F(ReportPageTest, MarginsAcceptOnlyValuesBelowHalfTheWidth) {
    struct Case {
        int value;
        int expected;
    };
    // The rows build on each other. Half of 794 is 397, so 396 is the largest accepted value, and
    // the refused rows after it still expect 396.
    const Case portrait[] = {{396, 396}, {397, 396}, {0, 396}, {-5, 396}, {40, 40}};
    for (const Case& c : portrait) {
        page.SetMarginTop(c.value);
        EXPECT_EQ(page.MarginTop(), c.expected) << c.value;
    }
    // 560 would be below half the height of 1123, but it is refused because the limit comes from
    // the width, 397.
    page.SetMarginBottom(560);
    EXPECT_EQ(page.MarginBottom(), 36) << "bottom is compared with the width too";

    page.SetOrientation(PageOrientation::Landscape);
    page.SetMarginTop(560);
    EXPECT_EQ(page.MarginTop(), 560);
    // Half of 1123 is taken as the whole number 561 and the margin must be less than that, so 561
    // is refused although it is below 561.5.
    page.SetMarginTop(561);
    EXPECT_EQ(page.MarginTop(), 560);
    page.SetMarginLeft(560);
    page.SetMarginRight(1);
    EXPECT_EQ(page.MarginLeft(), 560);
    EXPECT_EQ(page.MarginRight(), 1);
}

TEST_F(ReportPageTest, AcceptedMarginLaysPanelsOutEvenWhenNotDisplayed) {
    auto& top = form.Create<ReportLayoutPanel>("Top");
    top.SetParent(&page);
    top.SetBounds(0, 0, 50, 20);
    EXPECT_EQ(top.BoundsRect(), (ReportRect{0, 0, 50, 20})) << "hidden page: bounds kept";
    page.SetMarginLeft(50);
    // The new left margin gives 50 + 1 = 51. The panel also moves to the top of the client area
    // and is stretched to its right edge, keeping its height: 37 + 20 = 57.
    EXPECT_EQ(top.BoundsRect(), (ReportRect{51, 37, 757, 57}));
}

TEST_F(ReportPageTest, DisplayedPageStacksTopPanelsButHiddenPageKeepsBounds) {
    auto& a = form.Create<ReportLayoutPanel>("A");
    auto& b = form.Create<ReportLayoutPanel>("B");
    a.SetParent(&page);
    b.SetParent(&page);
    // The bounds are set as a finished layout would have them: the first panel ends at 37 + 1045 =
    // 1082, where the second begins.
    a.SetBounds(37, 37, 720, 1045);
    b.SetBounds(37, 1082, 720, 16);
    page.SetBounds(0, 0, 794, 1123);
    EXPECT_EQ(b.BoundsRect(), (ReportRect{37, 1082, 757, 1098}));
    a.SetHeight(30);
    EXPECT_EQ(b.Top(), 1082) << "the running program's page is never displayed";

    // Once the form is shown, a height change restacks the panels. The first ends at 37 + 40 = 77
    // and the second follows directly, keeping its height of 16.
    form.Show();
    a.SetHeight(40);
    EXPECT_EQ(a.BoundsRect(), (ReportRect{37, 37, 757, 77}));
    EXPECT_EQ(b.BoundsRect(), (ReportRect{37, 77, 757, 93}));
}

// Each kind of element accepts certain parents: a page goes on a form, an item on a panel, and a
// panel on a page or another panel.
TEST_F(ReportPageTest, PlacementRules) {
    ReportForm other;
    auto& panel = form.Create<ReportLayoutPanel>("Panel");
    panel.SetParent(&page);
    auto& second = form.Create<ReportPage>("Second");
    try {
        second.SetParent(&panel);
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "フォーム上にのみ配置できます。");
    }
    EXPECT_EQ(second.Parent(), nullptr);
    // The form that holds a page need not be the one that created it.
    second.SetParent(&other);
    EXPECT_EQ(second.Parent(), &other);
    // Null is a valid parent and simply detaches the page.
    second.SetParent(nullptr);
    EXPECT_EQ(second.Parent(), nullptr);

    auto& item = form.Create<ReportText>("Item");
    try {
        item.SetParent(&page);
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "パネル上にのみ配置できます。");
    }
    try {
        panel.SetParent(&form);
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "TLightRep上かTLRLayoutPanelにのみ配置できます。");
    }
    EXPECT_EQ(panel.Parent(), &page) << "a refused parent leaves the old one";
}

TEST_F(ReportPageTest, LRAlignIsAViewOfTheAlignment) {
    auto& panel = form.Create<ReportLayoutPanel>("Panel");
    EXPECT_EQ(panel.Align(), ElementAlign::Top);
    EXPECT_EQ(panel.Height(), 100);
    // The list ends with Top, the default of a new panel, so every row, including the first, is a
    // real change.
    const std::pair<PanelAlign, ElementAlign> pairs[] = {{PanelAlign::Left, ElementAlign::Left},
                                                         {PanelAlign::Right, ElementAlign::Right},
                                                         {PanelAlign::Bottom, ElementAlign::Bottom},
                                                         {PanelAlign::Client, ElementAlign::Client},
                                                         {PanelAlign::Top, ElementAlign::Top}};
    for (auto [lr, al] : pairs) {
        panel.SetPlacement(lr);
        EXPECT_EQ(panel.Align(), al);
        EXPECT_EQ(panel.Placement(), lr);
    }
    panel.SetAlign(ElementAlign::None);
    // PanelAlign has no value for None, so Placement reports Client for it. Reading the placement
    // and writing it back would therefore change the alignment.
    EXPECT_EQ(panel.Placement(), PanelAlign::Client);
}

// Starting twice and printing without a job are errors, while NewPage and EndDoc outside a job are
// silently ignored.
TEST_F(ReportPageTest, JobStateRules) {
    EXPECT_EQ(page.PageNumber(), 0);
    try {
        page.PrintPage();
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "BeginDocが呼び出されていません");
    }
    page.NewPage();
    page.EndDoc();
    EXPECT_TRUE(printer.Log().empty()) << "NewPage and EndDoc do nothing while idle";

    page.SetTitle("Orbisk - http://example.com/");
    page.BeginDoc();
    EXPECT_EQ(printer.Title(), "Orbisk - http://example.com/");
    EXPECT_EQ(page.PageNumber(), 1);
    try {
        // The refused second start must leave the running job intact; the calls below go on
        // printing in it.
        page.BeginDoc();
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "プリンタは印刷中です");
    }
    page.PrintPage();
    // NewPage moves the page number on; PrintPage draws on the current page and does not change
    // it.
    page.NewPage();
    EXPECT_EQ(page.PageNumber(), 2);
    page.PrintPage();
    page.EndDoc();
    EXPECT_EQ(page.PageNumber(), 0);
    // BeginDoc opens the first page itself, so two printed pages need one NewPage. The refused
    // BeginDoc left no entry, and the mode is selected before the document starts.
    EXPECT_EQ(printer.Log(), (std::vector<std::string>{"SelectMode", "SetTitle", "BeginDoc",
                                                       "NewPage", "EndDoc"}));
    page.BeginDoc();
    EXPECT_TRUE(page.Printing()) << "a closed job lets the next one start";
}

TEST_F(ReportPageTest, BeginDocWritesPaperAndOrientationIntoThePrinterMode) {
    printer.deviceMode = PrinterMode{1, 1, 7};
    page.SetPaperSize(PaperKind::B5);
    page.SetOrientation(PageOrientation::Landscape);
    page.BeginDoc();
    // The paper code becomes 13 for B5 and the orientation 2 for landscape. The third value is not
    // the page's to set and stays 7.
    EXPECT_EQ(printer.deviceMode, (PrinterMode{13, 2, 7}));
}

TEST_F(ReportPageTest, UnreadablePrinterModeFailsBeforeTheDocumentStarts) {
    // An empty mode stands for a printer whose settings cannot be read. The failure has to come
    // before the printer sees any call, so that no half-open job remains.
    printer.deviceMode.reset();
    try {
        page.BeginDoc();
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "用紙設定時にエラーが発生しました。");
    }
    EXPECT_FALSE(page.Printing());
    EXPECT_TRUE(printer.Log().empty());
}

// Without a paper size the page leaves the printer mode alone and gives the handler the chance to
// set it up.
TEST_F(ReportPageTest, PsNoneRaisesOnSetPrinterOncePerJobAndWritesNothing) {
    page.SetPaperSize(PaperKind::None);
    printer.deviceMode = PrinterMode{1, 2, 15};
    int raised = 0;
    page.SetOnSetPrinter([&](ReportPage& sender) {
        EXPECT_EQ(&sender, &page);
        EXPECT_FALSE(sender.Printing()) << "raised before the document starts";
        ++raised;
    });
    // Two jobs show that the event belongs to the start of each job: the count equals the job
    // number even after a page has been printed.
    for (int job = 1; job <= 2; ++job) {
        page.BeginDoc();
        page.PrintPage();
        page.EndDoc();
        EXPECT_EQ(raised, job);
    }
    EXPECT_EQ(printer.deviceMode, (PrinterMode{1, 2, 15}));
    for (const std::string& call : printer.Log()) {
        EXPECT_NE(call, "SelectMode");
    }
}

TEST_F(ReportPageTest, NoPrinterIsAClearError) {
    // This page has neither an owner nor a printer, unlike the fixture's page.
    ReportPage loose(nullptr);
    EXPECT_THROW(loose.BeginDoc(), ReportError);
    EXPECT_EQ(loose.PageNumber(), 0);
}

// A4 at 600 dpi: 7016 device pixels for 1123 layout pixels; offsets shift panels on the paper.
TEST_F(ReportPageTest, ScaleAndPhysicalOffsetShift) {
    auto& panel = form.Create<ReportLayoutPanel>("Panel");
    panel.SetParent(&page);
    panel.SetBounds(37, 38, 720, 17);
    auto& item = form.Create<ReportText>("Item");
    item.SetParent(&panel);
    // The item is wider than its panel on purpose; the expected right edge shows that it is not
    // cut to the panel's 720 pixels.
    item.SetBounds(0, 0, 761, 17);
    item.SetTransparent(false);

    struct Case {
        int offsetX, offsetY;
        ReportRect device;
    };
    // Shift (-16, -18) layout pixels: (21, 20, 782, 37) on the sheet.
    const Case cases[] = {{0, 0, {231, 237, 4979, 337}}, {100, 118, {131, 124, 4879, 224}}};
    for (const Case& c : cases) {
        printer.deviceCaps = PrinterCaps{7016, c.offsetX, c.offsetY};
        // The recording is kept across jobs, so it is emptied to leave a single fill per case.
        printer.Recording().ClearOps();
        page.BeginDoc();
        page.PrintPage();
        page.EndDoc();
        EXPECT_DOUBLE_EQ(page.Scale(), 7016.0 / 1123.0);
        const auto fills = printer.Recording().OpsOf(Kind::FillRect);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].rect, c.device);
    }
}

TEST_F(ReportPageTest, WithoutDeviceContextScaleComesFromThePageHeight) {
    printer.deviceCaps.reset();
    // 2246 device pixels over the 1123 layout pixels of upright A4 give a scale of exactly 2.
    printer.pageHeight = 2246;
    page.BeginDoc();
    page.PrintPage();
    EXPECT_DOUBLE_EQ(page.Scale(), 2.0);
}

// Items come before panels however they were added, and each group keeps its own order. Panels
// print in this order too, so it also decides what is drawn over what.
TEST_F(ReportPageTest, ChildOrderIsItemsThenPanelsInOrderAdded) {
    auto& outer = form.Create<ReportLayoutPanel>("Outer");
    outer.SetParent(&page);
    auto& p1 = form.Create<ReportLayoutPanel>("P1");
    auto& i1 = form.Create<ReportText>("I1");
    auto& p2 = form.Create<ReportLayoutPanel>("P2");
    auto& i2 = form.Create<ReportText>("I2");
    p1.SetParent(&outer);
    i1.SetParent(&outer);
    p2.SetParent(&outer);
    i2.SetParent(&outer);
    EXPECT_EQ(outer.Children(), (std::vector<ReportElement*>{&i1, &i2, &p1, &p2}));
    // Giving an item a new parent removes it from the old one, so an element is listed in one
    // container at a time.
    i1.SetParent(&p1);
    EXPECT_EQ(outer.Children(), (std::vector<ReportElement*>{&i2, &p1, &p2}));
}

TEST_F(ReportPageTest, DestroyingAContainerLeavesItsChildrenWithoutParent) {
    auto* panel = &form.Create<ReportLayoutPanel>("Panel");
    panel->SetParent(&page);
    auto& item = form.Create<ReportText>("Item");
    item.SetParent(panel);
    // Destruction has to cut the links both ways: the item must not keep a pointer to the panel,
    // and the page must not keep listing it.
    delete panel;
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_TRUE(page.Children().empty());
}

}  // namespace
}  // namespace orbisk::report
