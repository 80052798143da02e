#include "settings/SettingsDialog.h"

#include <QCheckBox>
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

#include "browser/core/ProxyAddress.h"
#include "settings/SettingsModel.h"
#include "settings/SingleLineValidator.h"
#include "settings/core/SaveFolder.h"

namespace {

QString WithTrailingSeparator(QString folder) {
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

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

// Only a text that differs is set, so that a box keeps its undo history and cursor.
void ShowText(QLineEdit* edit, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (edit->text() != shown)
        edit->setText(shown);
}

// Object names let the tests find each control.
template <typename Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(name);
    return control;
}

}  // namespace

SettingsDialog::SettingsDialog(SettingsModel& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle("設定");
    setObjectName("SettingsDialog");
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
    ShowValues(settings_.Values());
    connect(&settings_, &SettingsModel::Changed, this, &SettingsDialog::FollowModel);
}

void SettingsDialog::CreateControls() {
    Place(new QLabel("キャプチャ画面保存場所", this), 8, 8);
    // Beside the caption, so that the box keeps its place: what is wrong with the folder typed.
    saveFolderProblem_ = Named(Place(new QLabel(this), 144, 8, 172, 16), "saveFolderProblem");
    saveFolderProblem_->setStyleSheet("color: #c00000;");
    saveFolder_ = Named(Place(new QLineEdit(this), 8, 26, 233, 20), "saveFolder");
    chooseFolder_ =
        Named(Place(new QPushButton("フォルダ選択", this), 248, 24, 75, 25), "chooseFolder");

    auto* naming = Place(new QGroupBox("保存ファイル名", this), 8, 56, 305, 105);
    nameByTitle_ =
        Named(Place(new QRadioButton("サイト名（Webのタイトル）", naming), 16, 24), "nameByTitle");
    askEachTime_ =
        Named(Place(new QRadioButton("毎回指定（フォルダ名含む）", naming), 16, 48), "askEachTime");
    fixedPlusDate_ =
        Named(Place(new QRadioButton("固定+日付*時刻", naming), 16, 72), "fixedPlusDate");
    fixedPrefix_ = Named(Place(new QLineEdit(naming), 168, 72, 121, 20), "fixedPrefix");

    auto* format = Place(new QGroupBox("保存形式", this), 8, 168, 305, 113);
    formatBmp_ =
        Named(Place(new QRadioButton("bmp ・・・（フルカラー）ファイルサイズ大", format), 16, 16),
              "formatBmp");
    formatJpeg_ =
        Named(Place(new QRadioButton("jpg・・・（フルカラー）ファイルサイズ小", format), 16, 40),
              "formatJpeg");
    formatPng_ = Named(
        Place(new QRadioButton("png・・・（256色）ファイルサイズ小", format), 16, 64), "formatPng");
    formatClipboard_ = Named(
        Place(new QRadioButton("クリップボードにコピー（ファイルは作成しない）", format), 16, 88),
        "formatClipboard");

    auto* print = Place(new QGroupBox("印刷（画像方式）設定", this), 8, 288, 305, 41);
    sharpenOnPrint_ = Named(
        Place(new QCheckBox("印刷時にシャープ処理（多少文字がはっきりします）", print), 8, 15),
        "sharpenOnPrint");

    auto* proxy = Place(new QGroupBox("プロキシ設定", this), 8, 336, 305, 41);
    proxyEnabled_ = Named(Place(new QCheckBox("プロキシ設定有効", proxy), 8, 15), "proxyEnabled");
    proxyAddress_ = Named(Place(new QLineEdit(proxy), 128, 13, 169, 20), "proxyAddress");
    proxyAddress_->setEnabled(false);
    // Under the group, beside the close button: an address the proxy cannot use is told before
    // the dialog closes, not found out from pages that do not open.
    proxyHint_ = Named(Place(new QLabel(this), 8, 380, 226, 34), "proxyHint");
    proxyHint_->setWordWrap(true);
    proxyHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    proxyHint_->setStyleSheet("color: #c00000;");
    proxyHint_->hide();

    closeButton_ = Named(Place(new QPushButton("閉じる", this), 240, 384, 75, 25), "closeButton");
    // The dialog has no default button: Enter in a text box neither picks a folder nor closes.
    for (QPushButton* button : {chooseFolder_, closeButton_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // The file keeps each value on one line; a pasted line break would cut it there anyway.
    auto* singleLine = new SingleLineValidator(this);
    for (QLineEdit* box : {saveFolder_, fixedPrefix_, proxyAddress_})
        box->setValidator(singleLine);

    connect(saveFolder_, &QLineEdit::textChanged, this, &SettingsDialog::ShowSaveFolderProblem);
    connect(chooseFolder_, &QPushButton::clicked, this, &SettingsDialog::ChooseSaveFolder);
    connect(closeButton_, &QPushButton::clicked, this, &SettingsDialog::close);
    // Both check boxes update the proxy box, as the dialog always did.
    connect(proxyEnabled_, &QCheckBox::toggled, this, &SettingsDialog::UpdateProxyBoxEnabled);
    connect(sharpenOnPrint_, &QCheckBox::toggled, this, &SettingsDialog::UpdateProxyBoxEnabled);
    connect(proxyEnabled_, &QCheckBox::toggled, this, &SettingsDialog::UpdateProxyHint);
    connect(proxyAddress_, &QLineEdit::textChanged, this, &SettingsDialog::UpdateProxyHint);
}

void SettingsDialog::ShowSaveFolderProblem() {
    const auto problem = orbisk::settings::SaveFolderProblem(Text(saveFolder_));
    const QString text = problem ? QString::fromStdString(*problem) : QString();
    saveFolderProblem_->setText(text);
    saveFolderProblem_->setToolTip(problem
                                       ? QString::fromStdString(orbisk::settings::SaveFolderMessage(
                                             Text(saveFolder_), *problem))
                                       : QString());
}

// The folder may have gone, or become writable, since the dialog was last shown.
void SettingsDialog::showEvent(QShowEvent* event) {
    ShowSaveFolderProblem();
    QDialog::showEvent(event);
}

void SettingsDialog::SetRadio(QRadioButton* button, bool on) {
    if (on || !button->isChecked()) {
        if (on)
            button->setChecked(true);
        return;
    }
    // An exclusive button refuses to be turned off directly.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

void SettingsDialog::ShowValues(const orbisk::settings::UserSettings& values) {
    using orbisk::settings::CaptureFormat;
    using orbisk::settings::NamingMode;
    const orbisk::settings::CaptureSettings& capture = values.capture;
    SetRadio(nameByTitle_, capture.naming == NamingMode::Site);
    SetRadio(askEachTime_, capture.naming == NamingMode::AskEachTime);
    SetRadio(fixedPlusDate_, capture.naming == NamingMode::FixedPrefix);
    ShowText(fixedPrefix_, capture.prefix);
    ShowText(saveFolder_, capture.folder);
    SetRadio(formatBmp_, capture.format == CaptureFormat::Bmp);
    SetRadio(formatJpeg_, capture.format == CaptureFormat::Jpeg);
    SetRadio(formatPng_, capture.format == CaptureFormat::Png);
    SetRadio(formatClipboard_, capture.format == CaptureFormat::Clipboard);
    proxyEnabled_->setChecked(values.proxy.enabled);
    sharpenOnPrint_->setChecked(values.sharpenOnPrint);
    ShowText(proxyAddress_, values.proxy.address);
}

// Open, the dialog is what edits the settings; what it shows goes back when it closes.
void SettingsDialog::FollowModel() {
    if (!isVisible())
        ShowValues(settings_.Values());
}

orbisk::settings::UserSettings SettingsDialog::ValuesShown() const {
    using orbisk::settings::CaptureFormat;
    using orbisk::settings::NamingMode;
    orbisk::settings::UserSettings values;
    orbisk::settings::CaptureSettings& capture = values.capture;
    if (nameByTitle_->isChecked()) {
        capture.naming = NamingMode::Site;
    } else if (askEachTime_->isChecked()) {
        capture.naming = NamingMode::AskEachTime;
    } else if (fixedPlusDate_->isChecked()) {
        capture.naming = NamingMode::FixedPrefix;
    }
    capture.prefix = Text(fixedPrefix_);
    capture.folder = Text(saveFolder_);
    if (formatBmp_->isChecked()) {
        capture.format = CaptureFormat::Bmp;
    } else if (formatJpeg_->isChecked()) {
        capture.format = CaptureFormat::Jpeg;
    } else if (formatPng_->isChecked()) {
        capture.format = CaptureFormat::Png;
    } else if (formatClipboard_->isChecked()) {
        capture.format = CaptureFormat::Clipboard;
    }
    values.sharpenOnPrint = sharpenOnPrint_->isChecked();
    values.proxy = {proxyEnabled_->isChecked(), Text(proxyAddress_)};
    return values;
}

// Every way of closing the dialog (its button, the title bar, Escape) ends here.
void SettingsDialog::done(int result) {
    if (SaveOnClose())
        QDialog::done(result);
}

bool SettingsDialog::SaveOnClose() {
    settings_.SetValues(ValuesShown());
    try {
        settings_.Save();
        return true;
    } catch (const orbisk::settings::IniWriteError& error) {
        QMessageBox::critical(this, "Orbisk", QString::fromStdString(error.what()));
        return false;
    }
}

void SettingsDialog::ChooseSaveFolder() {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(
        this, QString(), start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty())
        return;
    saveFolder_->setText(WithTrailingSeparator(QDir::toNativeSeparators(folder)));
}

void SettingsDialog::UpdateProxyBoxEnabled() {
    proxyAddress_->setEnabled(proxyEnabled_->isChecked());
}

void SettingsDialog::UpdateProxyHint() {
    const std::string address = Text(proxyAddress_);
    const bool unusable =
        proxyEnabled_->isChecked() && !orbisk::browser::ParseProxyAddress(address).has_value();
    proxyHint_->setText(
        unusable ? QString::fromStdString(orbisk::browser::UnusableProxyHint(address)) : QString());
    proxyHint_->setVisible(unusable);
}
