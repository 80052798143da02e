/*
 * Drives the settings dialog through its real widgets, over an ini file in a temporary folder, and
 * checks both what the controls show and what the file holds after closing. A SettingsStore reads
 * and writes the file, a SettingsModel holds the values on top of it, and the dialog shows and
 * edits the model. Tests write the file before the model is built, and read results back from the
 * raw bytes or through a second store on the same path. The last tests set environment variables
 * and lay out program folders to see which save folder is offered when the user has chosen none.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <QTimer>
#include <cstdlib>
#include <optional>

#include "settings/SettingsDialog.h"
#include "settings/SettingsModel.h"
#include "settings/core/TextEncoding.h"
#include "support/GuiTest.h"
#include "support/ReadOnlyMount.h"
#include "support/SettingsControls.h"
#include "support/TempDir.h"
#include "support/WithoutPermissionOverride.h"

namespace orbisk::test {
namespace {

// Shared setup for one dialog on a private ini file, which does not exist until a test writes it
// or the dialog is closed. A test that needs certain contents writes them before calling Create().
class SettingsDialogControls : public testing::Test {
protected:
    SettingsDialog& Create() {
        model_ = std::make_unique<SettingsModel>(store_);
        dialog_ = std::make_unique<SettingsDialog>(*model_);
        return *dialog_;
    }

    // The checked buttons of a group, in order.
    static QStringList Checked(std::initializer_list<QRadioButton*> group) {
        // A list instead of a single button lets a test also see a group with nothing checked, or
        // with more than one button checked.
        QStringList names;
        for (QRadioButton* button : group) {
            if (button->isChecked())
                names << button->text();
        }
        return names;
    }

    // The order of these members matters: path_ is made from dir_ and store_ from path_.
    // Destruction runs the other way, so the dialog goes before the model it was given, and the
    // folder goes last.
    TempDir dir_;
    std::string path_ = dir_.File("Orbisk.ini");
    // The program's usual locations are left empty and the file is named outright, so the tests do
    // not touch the settings of the person running them.
    settings::SettingsStore store_{{}, path_};
    std::unique_ptr<SettingsModel> model_;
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
    // The expected folder is asked of the model because it depends on the machine the test runs
    // on.
    EXPECT_EQ(d.saveFolder->text(), SettingsModel::DefaultSaveFolder(store_));
    EXPECT_NE(d.saveFolder->text(), QCoreApplication::applicationDirPath() + "/")
        << "the settings are not beside the program";
    EXPECT_TRUE(d.formatPng->isChecked());
    // Together with the check above, a count of one means that PNG alone is chosen.
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}).size(), 1);
    EXPECT_FALSE(d.sharpenOnPrint->isChecked());
    EXPECT_FALSE(d.proxyEnabled->isChecked());
    EXPECT_EQ(d.proxyAddress->text(), "");
    EXPECT_FALSE(d.proxyAddress->isEnabled());
    EXPECT_FALSE(dialog.isVisible());
    // Building the dialog must not create the file; writing is left to closing it.
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsDialogControls, ControlsTakeWhatTheFileSays) {
    // The values differ from the first-run defaults so that a key that is not read shows up. The
    // spaces around "shot" are there to be trimmed.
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
    // Keys that are present and 0 are taken at their word: the defaults, by title and PNG, do not
    // step in for them.
    EXPECT_TRUE(Checked({d.nameByTitle, d.askEachTime, d.fixedPlusDate}).isEmpty());
    EXPECT_TRUE(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}).isEmpty());
    // The value "yes" does not tick the box, whereas 1 does in the test above.
    EXPECT_FALSE(d.sharpenOnPrint->isChecked());

    // Starting from nothing checked, the group must still behave as exclusive: the first click
    // checks one button and the second moves the check.
    d.formatJpeg->click();
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}),
              QStringList{d.formatJpeg->text()});
    d.formatClipboard->click();
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}),
              QStringList{d.formatClipboard->text()});
}

// The save folder the program chose by itself is left out, so that it follows the system; one the
// user has chosen is written with the others from then on.
TEST_F(SettingsDialogControls, ClosingWritesTheKeysEveryTime) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    d.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
    const std::string expected =
        "[SAVE_PLACE]\r\nsite=1\r\nsitei=0\r\nkotei=0\r\n"
        "[SAVE_NAME]\r\nFN=Orbisk\r\n"
        "[Format]\r\nbmp=0\r\njpg=0\r\npng=1\r\nclip=0\r\n"
        "[Print]\r\nsharp=0\r\n"
        "[Proxy]\r\nProxy=0\r\nAddress=\r\n";
    // Compared byte for byte, which fixes the order of sections and keys, the CRLF line ends and
    // the empty Address key, and shows that there is no FOLDER_NAME section.
    EXPECT_EQ(ReadBytes(path_), expected);

    // Escape closes the same way, and writes the changes.
    const QString defaultFolder = d.saveFolder->text();
    // The same dialog object is shown again after closing, so these edits start from the values
    // just written.
    dialog.show();
    d.formatBmp->click();
    d.proxyEnabled->click();
    d.proxyAddress->setText("127.0.0.1:3128");
    d.saveFolder->setText("/tmp/shots/");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    settings::SettingsStore reader({}, path_);
    // The fallbacks passed to these reads differ from the expected values, so a key missing from
    // the file fails the check instead of passing by its default.
    EXPECT_TRUE(reader.ReadBool("Format", "bmp", false));
    EXPECT_FALSE(reader.ReadBool("Format", "png", true));
    EXPECT_TRUE(reader.ReadBool("Proxy", "Proxy", false));
    EXPECT_EQ(reader.ReadString("Proxy", "Address", ""), "127.0.0.1:3128");
    EXPECT_EQ(reader.ReadString("FOLDER_NAME", "FN", "none"), "/tmp/shots/");

    // Chosen once, the folder is the user's, even set back to the default.
    dialog.show();
    d.saveFolder->setText(defaultFolder);
    d.closeButton->click();
    // The reader was made before this close and still returns the new folder, so a store looks at
    // the file when it is asked and not just when it is built.
    EXPECT_EQ(reader.ReadString("FOLDER_NAME", "FN", "none"), defaultFolder.toStdString());
}

TEST_F(SettingsDialogControls, ShowsTheSettingsAsTheyChangeWhileHidden) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    // No show() has happened yet: a change in the model must reach the controls of a hidden dialog
    // at once.
    model_->ChooseFormat(settings::CaptureFormat::Jpeg);
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}),
              QStringList{d.formatJpeg->text()});

    dialog.show();
    d.formatBmp->click();
    d.fixedPrefix->setText("shot");
    // While the dialog is open, a change from outside must not overwrite what the user is editing.
    // The format stays on BMP here, and closing then puts the dialog's BMP into the model in place
    // of Clipboard.
    model_->ChooseFormat(settings::CaptureFormat::Clipboard);
    EXPECT_EQ(Checked({d.formatBmp, d.formatJpeg, d.formatPng, d.formatClipboard}),
              QStringList{d.formatBmp->text()});
    d.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(model_->Values().capture.format, settings::CaptureFormat::Bmp);
    EXPECT_EQ(model_->Values().capture.prefix, "shot");
    const settings::SettingsStore reader({}, path_);
    EXPECT_TRUE(reader.ReadBool("Format", "bmp", false));
    EXPECT_FALSE(reader.ReadBool("Format", "clip", true));
    EXPECT_EQ(reader.ReadString("SAVE_NAME", "FN", ""), "shot");
}

TEST_F(SettingsDialogControls, TextBoxesKeepOnlyTheFirstLine) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A line break kept in a value would start a new line in the ini file, and this text would
    // then add a [Browser] section of its own.
    const QString pasted = "proxy:8080\r\n[Browser]\r\nHomePage=http://evil.test/";
    for (QLineEdit* box : {d.saveFolder, d.fixedPrefix, d.proxyAddress}) {
        // The proxy address box is disabled while the proxy is off, and a disabled widget cannot
        // take the focus.
        box->setEnabled(true);
        box->setText(pasted);
        EXPECT_EQ(box->text(), "proxy:8080") << box->objectName().toStdString() << " setText";
        // Emptied so that the text checked after the paste can come from the paste alone.
        box->clear();
        QApplication::clipboard()->setText(pasted);
        box->setFocus();
        box->paste();
        EXPECT_EQ(box->text(), "proxy:8080") << box->objectName().toStdString() << " paste";
    }
    d.closeButton->click();
    // Getting the fallback back means that no such key reached the file from any of the three
    // boxes.
    EXPECT_EQ(settings::SettingsStore({}, path_).ReadString("Browser", "HomePage", "none"), "none");
}

TEST_F(SettingsDialogControls, ARefusedWriteKeepsTheDialogOpen) {
    WriteBytes(path_, "[Format]\r\npng=1\r\n");
    ::chmod(path_.c_str(), 0444);
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    QString message;
    // Set up before the click, because the message box opens and has to be answered while click()
    // is still running.
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    d.closeButton->click();
    EXPECT_EQ(message, QString::fromStdString(path_ + " に書き込めません"));
    // The failed close leaves the dialog open with its values, so the user can put the cause right
    // and close again, as the lines below do.
    EXPECT_TRUE(dialog.isVisible());

    ::chmod(path_.c_str(), 0644);
    d.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SettingsDialogControls, TheProxyAddressIsEditableOnlyWithTheProxyOn) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    // The clicks add up, so the order of the rows matters: sharpen on, proxy on, sharpen off,
    // sharpen on, proxy off. The address box must follow the proxy box alone and ignore the other
    // one.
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
    // The dialog has to be shown, since isVisible() is false for a label in a hidden window
    // whatever the hint's state.
    dialog.show();
    // The rows run in order on one dialog, and a tick toggles the proxy box: it is off in the
    // first row, on from the second and off again in the last. Port 0 and port 80800, which is
    // above 65535, are refused, while a list by scheme and a bracketed IPv6 address are accepted.
    // With the proxy off, even a bad address brings no hint.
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
        // A hidden label counts as empty, whatever text it may still hold.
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
    // Cancelling the picker must leave the folder as it was.
    EXPECT_EQ(d.saveFolder->text(), before);

    const QString chosen = QString::fromStdString(dir_.Path().string());
    WhenDialogOpens<QFileDialog>([&](QFileDialog* picker) {
        EXPECT_TRUE(picker->testOption(QFileDialog::ShowDirsOnly));
        picker->setDirectory(chosen);
        // QFileDialog declares accept() as protected, while it is public in QDialog. The call
        // through the base class is allowed and, being virtual, still runs the file dialog's
        // version.
        static_cast<QDialog*>(picker)->accept();
    });
    d.chooseFolder->click();
    // The picker's path has no separator at its end, so one is added; without it the last part
    // would be read as the start of a file name.
    EXPECT_EQ(d.saveFolder->text(), chosen + "/");
}

// Closes every modal dialog that opens while it lives, noting its class and, for a message box,
// its text: for tests of what must open no dialog.
class UnexpectedDialogs {
public:
    const QStringList& Seen() const { return seen_; }

private:
    // Declared before the answerer, whose callback writes to it: the list is there before the
    // first dialog can be noted and outlives the callback.
    QStringList seen_;
    // The callback holds this object's address, so an instance has to stay where it was made.
    DialogAnswerer answerer_{[this](QWidget* dialog) {
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        seen_ << (box ? box->text() : QString(dialog->metaObject()->className()));
        // Closing the dialog lets the code that opened it go on, so the test fails on its list of
        // seen dialogs instead of waiting for an answer.
        dialog->close();
    }};
};

TEST_F(SettingsDialogControls, EnterInATextBoxDoesNothing) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Made before the keys are pressed, so that a folder picker or message box opened by Enter is
    // closed and noted.
    const UnexpectedDialogs dialogs;
    // Turns the proxy on so that the address box is enabled and can receive the keys as well.
    d.proxyEnabled->click();
    for (QLineEdit* box : {d.saveFolder, d.fixedPrefix, d.proxyAddress}) {
        const QString before = box->text();
        box->setFocus();
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter. In a
        // QDialog either can press a default button, which here would open the picker or close the
        // dialog.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(box, key);
        EXPECT_EQ(box->text(), before) << box->objectName().toStdString();
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialogs.Seen().isEmpty()) << dialogs.Seen().join("|").toStdString();
    EXPECT_FALSE(d.chooseFolder->isDefault());
    EXPECT_FALSE(d.closeButton->isDefault());
}

TEST_F(SettingsDialogControls, SaysAtOnceWhenTheFolderCannotTakeCaptures) {
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    auto* problem = dialog.findChild<QLabel*>("saveFolderProblem");
    ASSERT_TRUE(problem);
    dialog.show();
    EXPECT_EQ(problem->text(), "");

    const std::string folder = dir_.Path().string() + "/";
    // One obstacle for each kind of problem: a plain file where a folder is expected, and a folder
    // whose mode 0555 allows no writing.
    WriteBytes(dir_.File("file"), "x");
    ::mkdir(dir_.File("locked").c_str(), 0555);
    // A privileged user such as root can write in spite of the mode bits, and the row for locked/
    // would then fail. This has to stay alive through the loop below.
    const test::WithoutPermissionOverride asAnyUser;
    ASSERT_EQ(asAnyUser.Error(), "");
    // Where the mount cannot be made, the test still runs: Error() is then not empty, and the row
    // for it expects no problem text.
    const test::ReadOnlyMount readOnly;
    const struct {
        std::string typed;
        QString problem;
    } cases[] = {
        {folder + "missing/", "フォルダがありません"},
        {folder + "file/", "フォルダではありません"},
        {folder + "locked/", "アクセス権がありません"},
        {readOnly.Path() + "/", readOnly.Error().empty() ? "読み取り専用の場所です" : ""},
        // Glued to the file's name, the text after the last "/" names no folder.
        {folder + "prefix-", ""},
        {folder, ""},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromStdString(c.typed);
        // Typing over the selection sends real key presses, so the message has to be right
        // straight after the last key, without leaving the box or closing the dialog. The last row
        // shows that it goes away again for a usable folder.
        d.saveFolder->selectAll();
        QTest::keyClicks(d.saveFolder, typed);
        EXPECT_EQ(problem->text(), c.problem) << c.typed;
        EXPECT_EQ(d.saveFolder->text(), typed);
    }

    // The folder is kept as typed.
    d.saveFolder->setText(QString::fromStdString(folder + "missing/"));
    // A missing folder is reported but does not stop the dialog from closing and saving.
    d.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(settings::SettingsStore({}, path_).ReadString("FOLDER_NAME", "FN", ""),
              folder + "missing/");
    // Made meanwhile, the folder is found when the dialog shows again.
    std::filesystem::create_directory(dir_.File("missing"));
    dialog.show();
    EXPECT_EQ(problem->text(), "");
}

// The settings written by the Windows version are in Shift-JIS.
TEST_F(SettingsDialogControls, AShiftJisFileTakesAFolderShiftJisCannotHold) {
    // The conversion is dereferenced without a check, which holds because these characters all
    // exist in code page 932.
    WriteBytes(path_, *settings::Utf8ToCp932("[SAVE_NAME]\r\nFN=キャプチャ\r\n"
                                             "[FOLDER_NAME]\r\nFN=C:\\画像\\\r\n"
                                             "[Format]\r\njpg=1\r\n"));
    SettingsDialog& dialog = Create();
    const SettingsControls d(dialog);
    EXPECT_EQ(d.fixedPrefix->text(), "キャプチャ");
    dialog.show();
    const UnexpectedDialogs dialogs;
    // The é has no place in code page 932, so the file cannot stay in its old encoding once this
    // folder is saved.
    const QString folder = QString::fromStdString(dir_.Path().string()) + "/画像/café/";
    d.saveFolder->setText(folder);
    d.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialogs.Seen().isEmpty()) << dialogs.Seen().join("|").toStdString();
    const std::string written = ReadBytes(path_);
    // The whole file has to change to UTF-8, including the prefix that was read from Shift-JIS; a
    // mixture of both encodings would fail here.
    EXPECT_TRUE(settings::IsValidUtf8(written));
    // The new folder replaces the old one in place, and the sections that were already there keep
    // their order.
    EXPECT_TRUE(written.starts_with("[SAVE_NAME]\r\nFN=キャプチャ\r\n[FOLDER_NAME]\r\nFN=" +
                                    folder.toStdString() + "\r\n[Format]\r\n"))
        << written;
    const settings::SettingsStore reader({}, path_);
    EXPECT_EQ(reader.ReadString("FOLDER_NAME", "FN", ""), folder.toStdString());
    EXPECT_TRUE(reader.ReadBool("Format", "jpg", false));
    // The old file had no Proxy section; closing the dialog added the key with an empty value, so
    // the fallback is not returned.
    EXPECT_EQ(reader.ReadString("Proxy", "Address", "none"), "");
}

// Sets an environment variable for as long as it lives.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid after setenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable() {
        // A variable that was not set before is removed again, which is not the same as setting it
        // to an empty string.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object; the string literals
    // used here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Where the settings move to the user's folder, or to a file named by a path of its own elsewhere,
// so do the captures: into the pictures folder the environment names, else the one of
// user-dirs.dirs.
TEST(SettingsDialogSaveFolder, FollowsTheSettingsOutOfTheProgramsFolder) {
    const TempDir dir;
    const std::string picturesFolder = dir.File("画像");
    const std::string namedFolder = dir.File("named");
    const EnvironmentVariable config("XDG_CONFIG_HOME", dir.File("config"));
    std::filesystem::create_directories(dir.File("config"));
    // Names the pictures folder the way a desktop session does, so the expected result does not
    // depend on the real user's configuration.
    WriteBytes(dir.File("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"" + picturesFolder + "\"\n");
    for (const char* folder : {"prefix/bin", "prefix/share/applications", "build", "named"})
        std::filesystem::create_directories(dir.File(folder));
    // Gives prefix/bin the layout of an installed program. The build folder gets no such file, and
    // the row that runs from it without a settings file expects the captures in build/ itself.
    WriteBytes(dir.File("prefix/share/applications/orbisk.desktop"), "[Desktop Entry]\n");
    // A pictures folder that does not exist gives way to the home folder. An absolute folder in
    // the variable beats user-dirs.dirs, but the relative "named" is passed over even though such
    // a folder was made. In the last row the named file lies beside the program, so the captures
    // stay in build/ and the variable has no say.
    const struct {
        const char* executable;
        std::string settingsFile;  // the executable's own when empty
        bool picturesExist;
        std::string picturesVariable;
        std::string expected;
    } cases[] = {
        {"prefix/bin/orbisk", "", true, "", picturesFolder + "/"},
        {"prefix/bin/orbisk", "", false, "", QDir::homePath().toStdString() + "/"},
        {"build/orbisk", "", true, "", dir.File("build/")},
        {"prefix/bin/orbisk", "", true, namedFolder, namedFolder + "/"},
        {"prefix/bin/orbisk", "", true, "named", picturesFolder + "/"},
        {"build/orbisk", dir.File("other.ini"), true, "", picturesFolder + "/"},
        {"build/orbisk", dir.File("other.ini"), true, namedFolder, namedFolder + "/"},
        {"build/orbisk", dir.File("build/other.ini"), true, namedFolder, dir.File("build/")},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        // Undoes the previous row, so that the folder exists just where picturesExist says so; the
        // error code keeps a failure from throwing.
        std::filesystem::remove(picturesFolder, ignored);
        if (c.picturesExist)
            std::filesystem::create_directory(picturesFolder);
        // Set before the model is built and restored at the end of the row. Most rows pass an
        // empty value, which counts as naming no folder.
        const EnvironmentVariable pictures("XDG_PICTURES_DIR", c.picturesVariable);
        const settings::SettingsStore store(
            settings::IniLocations::ForExecutable(dir.File(c.executable)), c.settingsFile);
        SettingsModel model(store);
        const SettingsDialog dialog(model);
        EXPECT_EQ(SettingsControls(dialog).saveFolder->text().toStdString(), c.expected)
            << c.executable << " " << c.settingsFile
            << (c.picturesExist ? " with pictures" : " without pictures")
            << " XDG_PICTURES_DIR=" << c.picturesVariable;
    }
}

// The first close writes no folder the user never chose: the next run follows the system's
// pictures folder as it is then.
TEST(SettingsDialogSaveFolder, AFolderTheUserNeverChoseFollowsTheSystem) {
    const TempDir dir;
    for (const char* folder : {"first", "second", "chosen"})
        std::filesystem::create_directories(dir.File(folder));
    const std::string ini = dir.File("Orbisk.ini");
    // Plays one run of the program with its own store, model and dialog, so nothing but the ini
    // file carries over to the next. It returns the folder shown before anything is typed; a null
    // typed leaves the box alone.
    const auto closedWith = [&](const std::string& pictures, const char* typed) {
        const EnvironmentVariable variable("XDG_PICTURES_DIR", pictures);
        const settings::SettingsStore store({}, ini);
        SettingsModel model(store);
        SettingsDialog dialog(model);
        const SettingsControls d(dialog);
        const std::string shown = d.saveFolder->text().toStdString();
        dialog.show();
        if (typed)
            d.saveFolder->setText(QString::fromStdString(dir.File(typed)) + "/");
        d.closeButton->click();
        return shown;
    };
    EXPECT_EQ(closedWith(dir.File("first"), nullptr), dir.File("first") + "/");
    EXPECT_EQ(ReadBytes(ini).find("FOLDER_NAME"), std::string::npos) << ReadBytes(ini);
    // Nothing was stored by the first run, so this one shows the new pictures folder; it then
    // types "chosen" and saves it.
    EXPECT_EQ(closedWith(dir.File("second"), "chosen"), dir.File("second") + "/");
    // From here on the stored choice wins, although the environment names another existing folder.
    EXPECT_EQ(closedWith(dir.File("first"), nullptr), dir.File("chosen") + "/");
}

}  // namespace
}  // namespace orbisk::test
