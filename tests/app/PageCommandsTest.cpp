#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>

#include "FrameFixture.h"
#include "ImagePrinter.h"
#include "PageCommands.h"
#include "QuickFormatMenu.h"
#include "SettingsControls.h"
#include "WebPagePrinter.h"

namespace orbisk::test {
namespace {

// The capture, print and format commands as the frame runs them, on the settings dialog's
// current controls.
class ActivePageCommands : public FrameFixture {
protected:
    void SetUp() override {
        server_.ServeHtml("/page.html", Page("Capture: me",
                                             "<div style=\"height:3000px;background:"
                                             "linear-gradient(red,blue)\">tall</div>"));
    }

    SettingsControls Settings() { return SettingsControls(*Frame().Settings()); }

    QStringList CheckedItems() {
        emit Frame().Actions().formatMenu->aboutToShow();
        QStringList checked;
        for (QAction* item : Frame().Actions().formatMenu->actions()) {
            if (item->isChecked())
                checked << item->text();
        }
        return checked;
    }
};

TEST_F(ActivePageCommands, TheQuickFormatSwitchChecksAndSavesTheFormat) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    QStringList captions;
    for (QAction* item : Frame().Actions().formatMenu->actions())
        captions << item->text();
    EXPECT_EQ(captions, QStringList({"BMP保存に変更(&B)", "JPG保存に変更（&J)", "PNG保存に変更(&P)",
                                     "クリップボードにコピーに変更(&C)"}));
    EXPECT_EQ(CheckedItems(), QStringList{"PNG保存に変更(&P)"});

    Frame().Actions().formatMenu->Bmp()->trigger();
    EXPECT_TRUE(Settings().formatBmp->isChecked());
    EXPECT_FALSE(Settings().formatPng->isChecked());
    EXPECT_EQ(CheckedItems(), QStringList{"BMP保存に変更(&B)"});
    settings::SettingsStore file({}, IniPath());
    EXPECT_TRUE(file.ReadBool("Format", "bmp", false));
    EXPECT_FALSE(file.ReadBool("Format", "png", true));
    EXPECT_EQ(file.ReadString("SAVE_NAME", "FN", ""), "Orbisk");

    Frame().Actions().formatMenu->Clipboard()->trigger();
    EXPECT_EQ(CheckedItems(), QStringList{"クリップボードにコピーに変更(&C)"});
    EXPECT_TRUE(settings::SettingsStore({}, IniPath()).ReadBool("Format", "clip", false));
}

TEST_F(ActivePageCommands, CaptureWritesTheWholePageWhereTheSettingsSay) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    const QString folder = QString::fromStdString(dir_.File("shots")) + "/";
    QDir().mkpath(folder);
    Settings().saveFolder->setText(folder);

    // The blank tab captures nothing and says nothing.
    Frame().Actions().capture->trigger();
    EXPECT_TRUE(QDir(folder).isEmpty());

    Frame().OpenAddress(server_.Url("/page.html"));
    ASSERT_TRUE(WaitForLoaded(Active(), "Capture: me"));
    Frame().Actions().capture->trigger();
    const QImage png(folder + "Capture_ me.png");
    ASSERT_FALSE(png.isNull());
    EXPECT_GE(png.height(), 3000);
    EXPECT_EQ(png.format(), QImage::Format_Indexed8);

    Frame().Actions().formatMenu->Bmp()->trigger();
    Frame().Actions().capture->trigger();
    const QImage bmp(folder + "Capture_ me.bmp");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), png.size());
}

TEST_F(ActivePageCommands, PrintCommandsPrintTheActivePage) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/page.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Capture: me"));

    const QString imagePdf = QString::fromStdString(dir_.File("image.pdf"));
    QPrinter& imageDevice = Frame().Pages().ImagePrinter().Printer().Device();
    imageDevice.setOutputFormat(QPrinter::PdfFormat);
    imageDevice.setOutputFileName(imagePdf);
    WhenDialogOpens<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    Frame().Actions().printAsImage->trigger();
    EXPECT_TRUE(QFileInfo(imagePdf).size() > 0);
    EXPECT_EQ(Active()->Browser()->Title(), "Capture: me");

    const QString webPdf = QString::fromStdString(dir_.File("web.pdf"));
    Frame().Pages().WebPagePrinter().Printer().setOutputFormat(QPrinter::PdfFormat);
    Frame().Pages().WebPagePrinter().Printer().setOutputFileName(webPdf);
    WhenDialogOpens<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    Frame().Actions().printAsWebPage->trigger();
    EXPECT_TRUE(WaitFor([&] { return QFileInfo(webPdf).size() > 0; }));
}

}  // namespace
}  // namespace orbisk::test
