/*
 * Exercises the printer adapter with real Qt printer objects writing PDF files, so no physical
 * printer is needed. It checks that a selected mode survives the round trip through the device's
 * page layout. It also runs jobs through a report page, which starts the job, moves from sheet to
 * sheet and ends it. One job fails at its start; the other is inspected with the external pdfinfo
 * tool.
 */
#include "print/report/qt/QtReportPrinter.h"

#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "print/report/ReportForm.h"
#include "print/report/ReportLayoutPanel.h"
#include "print/report/ReportPage.h"
#include "print/report/ReportText.h"

namespace orbisk::report {
namespace {

TEST(QtReportPrinterTest, PrinterModeCarriesPaperOrientationAndSource) {
    QtReportPrinter printer;
    struct Case {
        std::int16_t code;
        QPageSize::PageSizeId id;
    };
    const Case cases[] = {{8, QPageSize::A3},     {9, QPageSize::A4},     {11, QPageSize::A5},
                          {12, QPageSize::JisB4}, {13, QPageSize::JisB5}, {1, QPageSize::Letter}};
    for (const Case& c : cases) {
        for (std::int16_t orientation : {1, 2}) {
            printer.SelectMode({c.code, orientation, 272});
            EXPECT_EQ(printer.Device().pageLayout().pageSize().id(), c.id);
            EXPECT_EQ(printer.Mode(), (PrinterMode{c.code, orientation, 272}));
        }
    }
    // A known A4 state is set first, so the fallback can be told apart from whatever the loop left
    // behind. The unknown code 999 keeps the paper, yet orientation and source still change.
    printer.SelectMode({9, 1, 0});
    printer.SelectMode({999, 2, 304});
    EXPECT_EQ(printer.Mode(), (PrinterMode{9, 2, 304})) << "unknown paper keeps A4";
    // Changes the device behind the adapter's back: the mode is read from the device's current
    // layout, not from the last selection.
    printer.Device().setPageSize(QPageSize(QPageSize::B5));
    EXPECT_EQ(printer.Mode()->paperSize, 0) << "ISO B5 is not among the codes";
}

TEST(QtReportPrinterTest, JobOnAFileThatCannotBeWrittenFailsAndLeavesThePageIdle) {
    ReportForm form;
    auto& page = form.Create<ReportPage>("Page");
    QtReportPrinter printer;
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    printer.Device().setOutputFileName("/nonexistent-dir/out.pdf");
    page.SetPrinter(&printer);
    try {
        page.BeginDoc();
        FAIL();
    } catch (const std::runtime_error& e) {
        // The directory does not exist, so the text must carry the file name and the system's own
        // message for that error.
        EXPECT_EQ(std::string(e.what()), "印刷を開始できません: /nonexistent-dir/out.pdf: " +
                                             std::string(strerror(ENOENT)));
    }
    // A failed start must leave neither object believing that a job is running.
    EXPECT_FALSE(page.Printing());
    EXPECT_FALSE(printer.Printing());
}

TEST(QtReportPrinterTest, SheetsAreNumberedAndEachBecomesAPdfPage) {
    const auto pdf = std::filesystem::path(ORBISK_TEST_OUTPUT_DIR) / "three-sheets.pdf";
    ReportForm form;
    auto& page = form.Create<ReportPage>("Page");
    auto& panel = form.Create<ReportLayoutPanel>("Panel");
    panel.SetParent(&page);
    panel.SetBounds(37, 37, 720, 17);
    auto& counter = form.Create<ReportText>("Counter");
    counter.SetParent(&panel);
    QtReportPrinter printer;
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    printer.Device().setOutputFileName(QString::fromStdString(pdf.string()));
    page.SetPrinter(&printer);

    page.BeginDoc();
    std::vector<int> numbers;
    for (int sheet = 0; sheet < 3; ++sheet) {
        // Starting the job already opens sheet 1, so a new page is requested only before the
        // second and third. Asking on every pass would leave a blank first sheet.
        if (sheet > 0) {
            page.NewPage();
        }
        numbers.push_back(page.PageNumber());
        counter.SetText("Page - " + std::to_string(page.PageNumber()) + "/3");
        page.PrintPage();
    }
    page.EndDoc();
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    // The number is valid only during a job and returns to 0 once it ends, so the loop collects it
    // as it goes.
    EXPECT_EQ(page.PageNumber(), 0);

    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf.string())});
    // Also false when pdfinfo cannot be started, so a missing tool stops the test here.
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+3\\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains("(A4)")) << "the page's paper was written into the printer";
}

}  // namespace
}  // namespace orbisk::report
