/*
 * Runs the TForm2 dialog on an ini file in a temporary folder and checks that file values reach
 * the controls and that closing writes the controls back. A test prepares the file, calls
 * Create(), which builds the dialog directly on the store, and then works the dialog's public
 * widgets by click, text or key. Results are read after the close, as raw bytes or through a
 * second TIniQZ on the same path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "GuiTest.h"
#include "TForm2.h"
#include "TempDir.h"

namespace orbisk::test {
namespace {

// The name is that of the fixture, under which the tests are reported; the dialog they exercise is
// TForm2.
class SettingsDialog : public testing::Test {
protected:
    // Write the file before calling this, since the controls are checked against what it holds by
    // then. The reference lasts until the test ends or Create() runs again.
    TForm2& Create() {
        dialog_ = std::make_unique<TForm2>(store_);
        return *dialog_;
    }

    // The checked buttons of a group, in order.
    static QStringList Checked(std::initializer_list<QRadioButton*> group) {
        QStringList names;
        for (QRadioButton* button : group) {
            if (button->isChecked())
                names << button->text();
        }
        // An empty list means that no button is on, a state the group can really be in after
        // loading.
        return names;
    }

    // Built from top to bottom, each from the one above, and destroyed in reverse, so the dialog
    // never outlives its store, nor the store its folder.
    TempDir dir_;
    std::string path_ = dir_.File("Orbisk.ini");
    settings::TIniQZ store_{{}, path_};
    std::unique_ptr<TForm2> dialog_;
};

TEST_F(SettingsDialog, FirstRunShowsTheDefaults) {
    TForm2& d = Create();
    EXPECT_EQ(d.windowTitle(), "設定");
    EXPECT_EQ(d.size(), QSize(324, 422));
    EXPECT_TRUE(d.SF_site->isChecked());
    EXPECT_FALSE(d.SF_sitei->isChecked());
    EXPECT_FALSE(d.SF_kotei->isChecked());
    EXPECT_EQ(d.FN->text(), "Orbisk");
    EXPECT_EQ(d.Edit1->text(), TForm2::DefaultSaveFolder());
    EXPECT_EQ(d.Edit1->text(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_TRUE(d.S_png->isChecked());
    // With the PNG button already known to be on, a count of 1 means the other three are off.
    EXPECT_EQ(Checked({d.S_bmp, d.S_jpg, d.S_png, d.S_clip}).size(), 1);
    EXPECT_FALSE(d.CheckBox2->isChecked());
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_EQ(d.Edit2->text(), "");
    EXPECT_FALSE(d.Edit2->isEnabled());
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsDialog, ControlsTakeWhatTheFileSays) {
    // Two formats are on and the name is padded, to check the choice between them and the
    // trimming.
    WriteBytes(path_,
               "[SAVE_PLACE]\r\nsite=0\r\nsitei=1\r\nkotei=0\r\n"
               "[SAVE_NAME]\r\nFN=  shot  \r\n[FOLDER_NAME]\r\nFN=/tmp/写真/\r\n"
               "[Format]\r\nbmp=1\r\njpg=0\r\npng=1\r\nclip=0\r\n"
               "[Print]\r\nsharp=1\r\n[Proxy]\r\nProxy=1\r\nAddress=proxy:8080\r\n");
    TForm2& d = Create();
    EXPECT_EQ(Checked({d.SF_site, d.SF_sitei, d.SF_kotei}), QStringList{d.SF_sitei->text()});
    EXPECT_EQ(d.FN->text(), "shot");
    EXPECT_EQ(d.Edit1->text(), "/tmp/写真/");
    // Several formats on: the last one read wins.
    EXPECT_EQ(Checked({d.S_bmp, d.S_jpg, d.S_png, d.S_clip}), QStringList{d.S_png->text()});
    EXPECT_TRUE(d.CheckBox2->isChecked());
    EXPECT_TRUE(d.CheckBox1->isChecked());
    // Loading Proxy=1 must enable the address box without a click.
    EXPECT_TRUE(d.Edit2->isEnabled());
    EXPECT_EQ(d.Edit2->text(), "proxy:8080");
}

TEST_F(SettingsDialog, AGroupAllOffInTheFileStaysAllOff) {
    WriteBytes(path_,
               "[SAVE_PLACE]\r\nsite=0\r\nsitei=0\r\nkotei=0\r\n"
               "[Format]\r\nbmp=0\r\njpg=0\r\npng=0\r\nclip=0\r\n"
               "[Print]\r\nsharp=yes\r\n");
    TForm2& d = Create();
    EXPECT_TRUE(Checked({d.SF_site, d.SF_sitei, d.SF_kotei}).isEmpty());
    EXPECT_TRUE(Checked({d.S_bmp, d.S_jpg, d.S_png, d.S_clip}).isEmpty());
    EXPECT_FALSE(d.CheckBox2->isChecked());

    // From a group with nothing on, each click must leave exactly the clicked button checked.
    d.S_jpg->click();
    EXPECT_EQ(Checked({d.S_bmp, d.S_jpg, d.S_png, d.S_clip}), QStringList{d.S_jpg->text()});
    d.S_clip->click();
    EXPECT_EQ(Checked({d.S_bmp, d.S_jpg, d.S_png, d.S_clip}), QStringList{d.S_clip->text()});
}

TEST_F(SettingsDialog, ClosingWritesTheTwelveKeysEveryTime) {
    TForm2& d = Create();
    d.show();
    d.Button2->click();
    EXPECT_FALSE(d.isVisible());
    // Untouched defaults are written in full, 3+1+1+4+1+2 = 12 keys, and compared byte for byte,
    // line ends included.
    const std::string expected =
        "[SAVE_PLACE]\r\nsite=1\r\nsitei=0\r\nkotei=0\r\n"
        "[SAVE_NAME]\r\nFN=Orbisk\r\n"
        "[FOLDER_NAME]\r\nFN=" +
        TForm2::DefaultSaveFolder().toStdString() +
        "\r\n"
        "[Format]\r\nbmp=0\r\njpg=0\r\npng=1\r\nclip=0\r\n"
        "[Print]\r\nsharp=0\r\n"
        "[Proxy]\r\nProxy=0\r\nAddress=\r\n";
    EXPECT_EQ(ReadBytes(path_), expected);

    // Escape closes the same way, and writes the changes.
    d.show();
    d.S_bmp->click();
    d.CheckBox1->click();
    d.Edit2->setText("127.0.0.1:3128");
    // Escape reaches QDialog's reject(), not the button, so this checks a second way of saving.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    settings::TIniQZ reader({}, path_);
    // Each fallback differs from the expected value, so a key that was not written fails too.
    EXPECT_TRUE(reader.ReadBool("Format", "bmp", false));
    EXPECT_FALSE(reader.ReadBool("Format", "png", true));
    EXPECT_TRUE(reader.ReadBool("Proxy", "Proxy", false));
    EXPECT_EQ(reader.ReadString("Proxy", "Address", ""), "127.0.0.1:3128");
}

TEST_F(SettingsDialog, ARefusedWriteKeepsTheDialogOpen) {
    WriteBytes(path_, "[Format]\r\npng=1\r\n");
    ::chmod(path_.c_str(), 0444);
    TForm2& d = Create();
    d.show();
    QString message;
    // Must be in place before the click, which does not return until the box has been answered.
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    d.Button2->click();
    EXPECT_EQ(message, QString::fromStdString(path_ + " に書き込めません"));
    EXPECT_TRUE(d.isVisible());

    ::chmod(path_.c_str(), 0644);
    // Once the file is writable again, the same open dialog must be able to save and close.
    d.Button2->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(SettingsDialog, TheProxyAddressIsEditableOnlyWithTheProxyOn) {
    TForm2& d = Create();
    // Each row builds on the ones before: the print box never affects the address, while the proxy
    // box turns it on in the second row and off in the last.
    const struct {
        QCheckBox* box;
        bool addressEnabled;
    } clicks[] = {
        {d.CheckBox2, false}, {d.CheckBox1, true},  {d.CheckBox2, true},
        {d.CheckBox2, true},  {d.CheckBox1, false},
    };
    for (const auto& click : clicks) {
        click.box->click();
        EXPECT_EQ(d.Edit2->isEnabled(), click.addressEnabled) << click.box->text().toStdString();
    }
}

TEST_F(SettingsDialog, TheFolderPickerSetsAFolderEndingInASeparator) {
    TForm2& d = Create();
    const QString before = d.Edit1->text();
    WhenDialogOpens<QFileDialog>(
        [](QFileDialog* picker) { static_cast<QDialog*>(picker)->reject(); });
    // A cancelled picker must leave the folder text alone.
    d.Button1->click();
    EXPECT_EQ(d.Edit1->text(), before);

    const QString chosen = QString::fromStdString(dir_.Path().string());
    WhenDialogOpens<QFileDialog>([&](QFileDialog* picker) {
        EXPECT_TRUE(picker->testOption(QFileDialog::ShowDirsOnly));
        picker->setDirectory(chosen);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast; the virtual
        // call still runs the file dialog's own version.
        static_cast<QDialog*>(picker)->accept();
    });
    d.Button1->click();
    // The picked path comes without a final slash, and the dialog has to add it.
    EXPECT_EQ(d.Edit1->text(), chosen + "/");
}

}  // namespace
}  // namespace orbisk::test
