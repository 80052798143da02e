/*
 * Builds the settings dialog at fixed pixel places and moves its values between the controls and
 * the store. The constructor creates the controls in their starting states and connects them, then
 * FormCreate reads the store over those states, so what a control shows at that moment is the
 * fallback for its key. On closing, done lets the dialog go only after FormClose has written the
 * settings through inisave; a failed write shows a message and keeps it open.
 */
#include "TForm2.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include "NavigationCommands.h"

namespace {

// A separator already there stays single: "/" is unchanged and "/home/a" becomes "/home/a/".
QString WithTrailingSeparator(QString folder) {
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

// Returns the control with its own type, so that creating, placing and storing it fit in one
// expression. The size is the hint at the time of the call and does not follow later font changes.
template <typename Control>
Control* Place(Control* control, int left, int top) {
    control->move(left, top);
    control->resize(control->sizeHint());
    return control;
}

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

TForm2::TForm2(const orbisk::settings::TIniQZ& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    setWindowTitle("設定");
    setObjectName("Form2");
    CreateControls();
    setFixedSize(324, 422);
    // The layout was drawn for a narrower Japanese face: a touch tighter spacing keeps the
    // longest captions inside their groups.
    QFont tighter = font();
    tighter.setLetterSpacing(QFont::PercentageSpacing, 96);
    setFont(tighter);
    // Group captions sit on the frame line, so the controls' places inside the groups leave
    // room for them as the layout expects.
    setStyleSheet(
        "QGroupBox { margin-top: 6px; border: 1px solid palette(mid); border-radius: 2px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 7px; padding: 0 2px; }");
    // Comes last because it needs the controls, their starting states and their connections.
    FormCreate();
}

void TForm2::CreateControls() {
    Label1 = Place(new QLabel("キャプチャ画面保存場所", this), 8, 8);
    Edit1 = Place(new QLineEdit(this), 8, 26, 233, 20);
    Button1 = Place(new QPushButton("フォルダ選択", this), 248, 24, 75, 25);

    GroupBox1 = Place(new QGroupBox("保存ファイル名", this), 8, 56, 305, 105);
    SF_site = Place(new QRadioButton("サイト名（Webのタイトル）", GroupBox1), 16, 24);
    SF_sitei = Place(new QRadioButton("毎回指定（フォルダ名含む）", GroupBox1), 16, 48);
    SF_kotei = Place(new QRadioButton("固定+日付*時刻", GroupBox1), 16, 72);
    FN = Place(new QLineEdit("Orbisk", GroupBox1), 168, 72, 121, 20);
    // The starting choice, which FormCreate offers as the fallback when it reads the naming keys.
    SF_site->setChecked(true);

    GroupBox2 = Place(new QGroupBox("保存形式", this), 8, 168, 305, 113);
    S_bmp = Place(new QRadioButton("bmp ・・・（フルカラー）ファイルサイズ大", GroupBox2), 16, 16);
    S_jpg = Place(new QRadioButton("jpg・・・（フルカラー）ファイルサイズ小", GroupBox2), 16, 40);
    S_png = Place(new QRadioButton("png・・・（256色）ファイルサイズ小", GroupBox2), 16, 64);
    S_clip = Place(new QRadioButton("クリップボードにコピー（ファイルは作成しない）", GroupBox2),
                   16, 88);
    S_png->setChecked(true);

    GroupBox4 = Place(new QGroupBox("印刷（画像方式）設定", this), 8, 288, 305, 41);
    CheckBox2 =
        Place(new QCheckBox("印刷時にシャープ処理（多少文字がはっきりします）", GroupBox4), 8, 15);

    GroupBox3 = Place(new QGroupBox("プロキシ設定", this), 8, 336, 305, 41);
    CheckBox1 = Place(new QCheckBox("プロキシ設定有効", GroupBox3), 8, 15);
    Edit2 = Place(new QLineEdit(GroupBox3), 128, 13, 169, 20);
    // Matches the unchecked CheckBox1: toggled fires only on a change, so loading an unchecked
    // state would not disable this field.
    Edit2->setEnabled(false);

    Button2 = Place(new QPushButton("閉じる", this), 240, 384, 75, 25);

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm2::CheckBox1Click);
}

QString TForm2::DefaultSaveFolder() {
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(executableFolder).isWritable())
        return WithTrailingSeparator(executableFolder);
    return WithTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

void TForm2::SetRadio(QRadioButton* button, bool on) {
    if (on || !button->isChecked()) {
        if (on)
            button->setChecked(true);
        return;
    }
    // An exclusive button refuses to be turned off directly.
    button->setAutoExclusive(false);
    button->setChecked(false);
    // Exclusive again, or a later click on another button of the group would leave this one on
    // beside it.
    button->setAutoExclusive(true);
}

void TForm2::FormCreate() {
    // Filled in before the keys are read, so that it serves as the fallback for the stored folder.
    if (Edit1->text().isEmpty())
        Edit1->setText(DefaultSaveFolder());

    // The buttons are read in turn, each with its current state as the fallback, so the order
    // matters. With site and kotei both stored as on, the later kotei wins. With only sitei stored
    // as on, site first stays on by its fallback, then goes off when sitei is set. With site
    // stored as off and no other naming key, none is left on.
    auto readRadio = [this](QRadioButton* button, const char* section, const char* key) {
        SetRadio(button, store_.ReadBool(section, key, button->isChecked()));
    };
    auto readText = [this](QLineEdit* edit, const char* section, const char* key) {
        edit->setText(QString::fromStdString(store_.ReadString(section, key, Text(edit))));
    };
    readRadio(SF_site, "SAVE_PLACE", "site");
    readRadio(SF_sitei, "SAVE_PLACE", "sitei");
    readRadio(SF_kotei, "SAVE_PLACE", "kotei");
    readText(FN, "SAVE_NAME", "FN");
    readText(Edit1, "FOLDER_NAME", "FN");
    readRadio(S_bmp, "Format", "bmp");
    readRadio(S_jpg, "Format", "jpg");
    readRadio(S_png, "Format", "png");
    readRadio(S_clip, "Format", "clip");
    // A change here emits toggled, so CheckBox1Click enables Edit2 during loading too.
    CheckBox1->setChecked(store_.ReadBool("Proxy", "Proxy", CheckBox1->isChecked()));
    CheckBox2->setChecked(store_.ReadBool("Print", "sharp", CheckBox2->isChecked()));
    readText(Edit2, "Proxy", "Address");
}

void TForm2::OpenFirstPage(NavigationCommands& commands, const QString& firstArgument) {
    if (!firstArgument.isEmpty()) {
        commands.MoveTo(firstArgument);
    } else {
        commands.Home();
    }
}

// A throw ends the sequence: the settings before it have already been handed to the store, the
// later ones have not.
void TForm2::inisave() {
    store_.WriteBool("SAVE_PLACE", "site", SF_site->isChecked());
    store_.WriteBool("SAVE_PLACE", "sitei", SF_sitei->isChecked());
    store_.WriteBool("SAVE_PLACE", "kotei", SF_kotei->isChecked());
    store_.WriteString("SAVE_NAME", "FN", Text(FN));
    store_.WriteString("FOLDER_NAME", "FN", Text(Edit1));
    store_.WriteBool("Format", "bmp", S_bmp->isChecked());
    store_.WriteBool("Format", "jpg", S_jpg->isChecked());
    store_.WriteBool("Format", "png", S_png->isChecked());
    store_.WriteBool("Format", "clip", S_clip->isChecked());
    store_.WriteBool("Print", "sharp", CheckBox2->isChecked());
    store_.WriteBool("Proxy", "Proxy", CheckBox1->isChecked());
    // Saved even while the proxy is off and the field disabled, so the address is kept for when
    // the box is ticked again.
    store_.WriteString("Proxy", "Address", Text(Edit2));
}

// Every way of closing the dialog (its button, the title bar, Escape) ends here.
void TForm2::done(int result) {
    if (FormClose())
        QDialog::done(result);
}

bool TForm2::FormClose() {
    try {
        inisave();
        return true;
    } catch (const orbisk::settings::IniWriteError& error) {
        QMessageBox::critical(this, "Orbisk", QString::fromStdString(error.what()));
        return false;
    }
}

void TForm2::Button1Click() {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(
        this, QString(), start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty result means the user cancelled, and the folder shown stays.
    if (folder.isEmpty())
        return;
    // Only the field changes here; the store gets the folder when the dialog closes.
    Edit1->setText(WithTrailingSeparator(QDir::toNativeSeparators(folder)));
}

void TForm2::Button2Click() {
    // QDialog turns close() on a visible dialog into reject(), which calls done, so this button
    // saves as well.
    close();
}

void TForm2::CheckBox1Click() {
    Edit2->setEnabled(CheckBox1->isChecked());
}
