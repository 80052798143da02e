#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "GuiTest.h"
#include "SettingsControls.h"
#include "SettingsDialog.h"
#include "TempDir.h"

namespace orbisk::test {
namespace {

class SettingsDialogControls : public testing::Test {
protected:
    SettingsDialog& Create() {
        dialog_ = std::make_unique<SettingsDialog>(store_);
        return *dialog_;
    }

    // The checked buttons of a group, in order.
    static QStringList Checked(std::initializer_list<QRadioButton*> group) {
        QStringList names;
        for (QRadioButton* button : group) {
            if (button->isChecked())
                names << button->text();
        }
        return names;
    }

    TempDir dir_;
    std::string path_ = dir_.File("Orbisk.ini");
    settings::SettingsStore store_{{}, path_};
    std::unique_ptr<SettingsDialog> dialog_;
};

TEST_F(SettingsDialogControls, FirstRunShowsTheDefaults) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    EXPECT_EQ(dialog.windowTitle(), "設定");
    EXPECT_EQ(dialog.size(), QSize(324, 422));
    EXPECT_TRUE(d.nameByTitle->isChecked());
    EXPECT_FALSE(d.askEachTime->isChecked());
    EXPECT_FALSE(d.fixedPlusDate->isChecked());
    EXPECT_EQ(d.fixedPrefix->text(), "Orbisk");
    EXPECT_EQ(d.saveFolder->text(), SettingsDialog::DefaultSaveFolder());
    EXPECT_EQ(d.saveFolder->text(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_TRUE(d.formatPng->isChecked());
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}).size(), 1);
    EXPECT_FALSE(d.sharpenOnPrint->isChecked());
    EXPECT_FALSE(d.proxyEnabled->isChecked());
    EXPECT_EQ(d.proxyAddress->text(), "");
    EXPECT_FALSE(d.proxyAddress->isEnabled());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsDialogControls, ControlsTakeWhatTheFileSays) {
    WriteBytes(path_,
               "[SAVE_PLACE]\r\nsite=0\r\nsitei=1\r\nkotei=0\r\n"
               "[SAVE_NAME]\r\nFN=  shot  \r\n[FOLDER_NAME]\r\nFN=/tmp/写真/\r\n"
               "[Format]\r\nbmp=1\r\njpg=0\r\npng=1\r\nclip=0\r\n"
               "[Print]\r\nsharp=1\r\n[Proxy]\r\nProxy=1\r\nAddress=proxy:8080\r\n");
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    EXPECT_EQ(Checked({d.nameByTitle, d.askEachTime, d.fixedPlusDate}),
              QStringList{d.askEachTime->text()});
    EXPECT_EQ(d.fixedPrefix->text(), "shot");
    EXPECT_EQ(d.saveFolder->text(), "/tmp/写真/");
    // Several formats on: the last one read wins.
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}),
              QStringList{d.formatPng->text()});
    EXPECT_TRUE(d.sharpenOnPrint->isChecked());
    EXPECT_TRUE(d.proxyEnabled->isChecked());
    EXPECT_TRUE(d.proxyAddress->isEnabled());
    EXPECT_EQ(d.proxyAddress->text(), "proxy:8080");
}

TEST_F(SettingsDialogControls, AGroupAllOffInTheFileStaysAllOff) {
    WriteBytes(path_,
               "[SAVE_PLACE]\r\nsite=0\r\nsitei=0\r\nkotei=0\r\n"
               "[Format]\r\nbmp=0\r\njpg=0\r\npng=0\r\nclip=0\r\n"
               "[Print]\r\nsharp=yes\r\n");
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    EXPECT_TRUE(Checked({d.nameByTitle, d.askEachTime, d.fixedPlusDate}).isEmpty());
    EXPECT_TRUE(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}).isEmpty());
    EXPECT_FALSE(d.sharpenOnPrint->isChecked());

    d.formatJpeg->click();
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}),
              QStringList{d.formatJpeg->text()});
    d.formatClipboard->click();
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}),
              QStringList{d.formatClipboard->text()});
}

TEST_F(SettingsDialogControls, ClosingWritesTheTwelveKeysEveryTime) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    d.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
    const std::string expected =
        "[SAVE_PLACE]\r\nsite=1\r\nsitei=0\r\nkotei=0\r\n"
        "[SAVE_NAME]\r\nFN=Orbisk\r\n"
        "[FOLDER_NAME]\r\nFN=" +
        SettingsDialog::DefaultSaveFolder().toStdString() +
        "\r\n"
        "[Format]\r\nbmp=0\r\njpg=0\r\npng=1\r\nclip=0\r\n"
        "[Print]\r\nsharp=0\r\n"
        "[Proxy]\r\nProxy=0\r\nAddress=\r\n";
    EXPECT_EQ(ReadBytes(path_), expected);

    // Escape closes the same way, and writes the changes.
    dialog.show();
    d.formatBmp->click();
    d.proxyEnabled->click();
    d.proxyAddress->setText("127.0.0.1:3128");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    settings::SettingsStore reader({}, path_);
    EXPECT_TRUE(reader.ReadBool("Format", "bmp", false));
    EXPECT_FALSE(reader.ReadBool("Format", "png", true));
    EXPECT_TRUE(reader.ReadBool("Proxy", "Proxy", false));
    EXPECT_EQ(reader.ReadString("Proxy", "Address", ""), "127.0.0.1:3128");
}

TEST_F(SettingsDialogControls, TextBoxesKeepOnlyTheFirstLine) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString pasted = "proxy:8080\r\n[Browser]\r\nHomePage=http://evil.test/";
    for (QLineEdit* box : {d.saveFolder, d.fixedPrefix, d.proxyAddress}) {
        box->setEnabled(true);
        box->setText(pasted);
        EXPECT_EQ(box->text(), "proxy:8080") << box->objectName().toStdString() << " setText";
        box->clear();
        QApplication::clipboard()->setText(pasted);
        box->setFocus();
        box->paste();
        EXPECT_EQ(box->text(), "proxy:8080") << box->objectName().toStdString() << " paste";
    }
    d.closeButton->click();
    EXPECT_EQ(settings::SettingsStore({}, path_).ReadString("Browser", "HomePage", "none"), "none");
}

TEST_F(SettingsDialogControls, ARefusedWriteKeepsTheDialogOpen) {
    WriteBytes(path_, "[Format]\r\npng=1\r\n");
    ::chmod(path_.c_str(), 0444);
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    QString message;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    d.closeButton->click();
    EXPECT_EQ(message, QString::fromStdString(path_ + " に書き込めません"));
    EXPECT_TRUE(dialog.isVisible());

    ::chmod(path_.c_str(), 0644);
    d.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SettingsDialogControls, TheProxyAddressIsEditableOnlyWithTheProxyOn) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    const struct {
        QCheckBox* box;
        bool addressEnabled;
    } clicks[] = {
        {d.sharpenOnPrint, false}, {d.proxyEnabled, true},  {d.sharpenOnPrint, true},
        {d.sharpenOnPrint, true},  {d.proxyEnabled, false},
    };
    for (const auto& click : clicks) {
        click.box->click();
        EXPECT_EQ(d.proxyAddress->isEnabled(), click.addressEnabled)
            << click.box->text().toStdString();
    }
}

TEST_F(SettingsDialogControls, AnAddressTheProxyCannotUseIsToldUnderIt) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    const struct {
        bool tick;  // click the proxy box first
        const char* address;
        const char* hint;  // empty while nothing is told
    } steps[] = {
        {false, "proxy:0", ""},
        {true, "proxy:0",
         "このアドレスは使えません。「ホスト名:ポート番号」の形で入力してください"},
        {false, "", "アドレスを「ホスト名:ポート番号」の形で入力してください"},
        {false, "http=127.0.0.1:8899;https=127.0.0.1:8443", ""},
        {false, "[::1]:8080", ""},
        {false, "[::1]:80800",
         "このアドレスは使えません。「ホスト名:ポート番号」の形で入力してください"},
        {true, "[::1]:80800", ""},
    };
    for (const auto& step : steps) {
        if (step.tick)
            d.proxyEnabled->click();
        d.proxyAddress->setText(step.address);
        SCOPED_TRACE(testing::Message()
                     << step.address << (d.proxyEnabled->isChecked() ? " on" : " off"));
        EXPECT_EQ(d.proxyHint->isVisible() ? d.proxyHint->text().toStdString() : "", step.hint);
    }
}

TEST_F(SettingsDialogControls, TheFolderPickerSetsAFolderEndingInASeparator) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    const QString before = d.saveFolder->text();
    WhenDialogOpens<QFileDialog>(
        [](QFileDialog* picker) { static_cast<QDialog*>(picker)->reject(); });
    d.chooseFolder->click();
    EXPECT_EQ(d.saveFolder->text(), before);

    const QString chosen = QString::fromStdString(dir_.Path().string());
    WhenDialogOpens<QFileDialog>([&](QFileDialog* picker) {
        EXPECT_TRUE(picker->testOption(QFileDialog::ShowDirsOnly));
        picker->setDirectory(chosen);
        static_cast<QDialog*>(picker)->accept();
    });
    d.chooseFolder->click();
    EXPECT_EQ(d.saveFolder->text(), chosen + "/");
}

}  // namespace
}  // namespace orbisk::test
