#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <memory>

#include "app/PageCommands.h"
#include "print/WebPagePrinter.h"
#include "print/core/PrinterChooser.h"
#include "support/FrameFixture.h"

namespace orbisk::test {
namespace {

// Stands in for the user at the print dialog choosing a printer: Qt's dialog itself refuses a PDF
// file in a folder it cannot write to, and a physical printer cannot fail here on purpose.
class ChosenPdfFile : public print::PrinterChooser {
public:
    ChosenPdfFile(QPrinter& printer, QString file) : printer_(printer), file_(std::move(file)) {}
    bool Choose() override {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(file_);
        return true;
    }

private:
    QPrinter& printer_;
    QString file_;
};

class WebPrintFailure : public FrameFixture {};

// A web print the printer cannot take is told to the user, with the reason; the next one prints.
TEST_F(WebPrintFailure, IsToldToTheUserWithTheReason) {
    server_.ServeHtml("/page.html", Page("Web print", "<p>text</p>"));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/page.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Web print"));
    print::WebPagePrinter& printer = Frame().Pages().WebPagePrinter();

    printer.SetPrinterChooser(
        std::make_unique<ChosenPdfFile>(printer.Printer(), "/nonexistent-dir/web.pdf"));
    QString told;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        box->accept();
    });
    Frame().Actions().printAsWebPage->trigger();
    EXPECT_EQ(told, "印刷できませんでした。\nフォルダがありません");

    const QString pdf = QString::fromStdString(dir_.File("web.pdf"));
    printer.SetPrinterChooser(std::make_unique<ChosenPdfFile>(printer.Printer(), pdf));
    Frame().Actions().printAsWebPage->trigger();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

}  // namespace
}  // namespace orbisk::test
