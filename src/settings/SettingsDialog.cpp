#include "settings/SettingsDialog.h"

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

#include "browser/core/ProxyAddress.h"
#include "capture/core/CaptureWriter.h"
#include "settings/SingleLineValidator.h"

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

// Object names let the tests find each control.
template <typename Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(name);
    return control;
}

}  // namespace

SettingsDialog::SettingsDialog(const orbisk::settings::SettingsStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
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
    LoadSettings();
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
    fixedPrefix_ = Named(Place(new QLineEdit("Orbisk", naming), 168, 72, 121, 20), "fixedPrefix");
    nameByTitle_->setChecked(true);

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
    formatPng_->setChecked(true);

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

QString SettingsDialog::DefaultSaveFolder(const orbisk::settings::IniLocations& locations) {
    orbisk::settings::IniLocations known = locations;
    // A store opened on a given file knows nothing of the executable.
    if (known.executableFolder.empty())
        known.executableFolder =
            WithTrailingSeparator(QCoreApplication::applicationDirPath()).toStdString();
    return QString::fromStdString(known.DefaultSaveFolder(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString(),
        QDir::homePath().toStdString()));
}

void SettingsDialog::ShowSaveFolderProblem() {
    const auto problem = orbisk::capture::SaveFolderProblem(Text(saveFolder_));
    const QString text = problem ? QString::fromStdString(*problem) : QString();
    saveFolderProblem_->setText(text);
    saveFolderProblem_->setToolTip(problem
                                       ? QString::fromStdString(orbisk::capture::SaveFolderMessage(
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

orbisk::capture::CaptureSettings SettingsDialog::CaptureChoice() const {
    using orbisk::capture::CaptureFormat;
    using orbisk::capture::NamingMode;
    orbisk::capture::CaptureSettings settings;
    if (nameByTitle_->isChecked()) {
        settings.naming = NamingMode::Site;
    } else if (askEachTime_->isChecked()) {
        settings.naming = NamingMode::AskEachTime;
    } else if (fixedPlusDate_->isChecked()) {
        settings.naming = NamingMode::FixedPrefix;
    }
    settings.prefix = Text(fixedPrefix_);
    settings.folder = Text(saveFolder_);
    if (formatBmp_->isChecked()) {
        settings.format = CaptureFormat::Bmp;
    } else if (formatJpeg_->isChecked()) {
        settings.format = CaptureFormat::Jpeg;
    } else if (formatPng_->isChecked()) {
        settings.format = CaptureFormat::Png;
    } else if (formatClipboard_->isChecked()) {
        settings.format = CaptureFormat::Clipboard;
    }
    return settings;
}

ProxyChoice SettingsDialog::Proxy() const {
    return {proxyEnabled_->isChecked(), proxyAddress_->text()};
}

bool SettingsDialog::SharpenOnPrint() const {
    return sharpenOnPrint_->isChecked();
}

void SettingsDialog::ChooseFormat(orbisk::capture::CaptureFormat format) {
    using orbisk::capture::CaptureFormat;
    switch (format) {
        case CaptureFormat::Bmp:
            SetRadio(formatBmp_, true);
            break;
        case CaptureFormat::Jpeg:
            SetRadio(formatJpeg_, true);
            break;
        case CaptureFormat::Png:
            SetRadio(formatPng_, true);
            break;
        case CaptureFormat::Clipboard:
            SetRadio(formatClipboard_, true);
            break;
        case CaptureFormat::None:
            break;
    }
}

void SettingsDialog::LoadSettings() {
    if (saveFolder_->text().isEmpty())
        saveFolder_->setText(DefaultSaveFolder(store_.Locations()));

    auto readRadio = [this](QRadioButton* button, const char* section, const char* key) {
        SetRadio(button, store_.ReadBool(section, key, button->isChecked()));
    };
    auto readText = [this](QLineEdit* edit, const char* section, const char* key) {
        edit->setText(QString::fromStdString(store_.ReadString(section, key, Text(edit))));
    };
    readRadio(nameByTitle_, "SAVE_PLACE", "site");
    readRadio(askEachTime_, "SAVE_PLACE", "sitei");
    readRadio(fixedPlusDate_, "SAVE_PLACE", "kotei");
    readText(fixedPrefix_, "SAVE_NAME", "FN");
    readText(saveFolder_, "FOLDER_NAME", "FN");
    readRadio(formatBmp_, "Format", "bmp");
    readRadio(formatJpeg_, "Format", "jpg");
    readRadio(formatPng_, "Format", "png");
    readRadio(formatClipboard_, "Format", "clip");
    proxyEnabled_->setChecked(store_.ReadBool("Proxy", "Proxy", proxyEnabled_->isChecked()));
    sharpenOnPrint_->setChecked(store_.ReadBool("Print", "sharp", sharpenOnPrint_->isChecked()));
    readText(proxyAddress_, "Proxy", "Address");
}

void SettingsDialog::SaveSettings() {
    store_.WriteBool("SAVE_PLACE", "site", nameByTitle_->isChecked());
    store_.WriteBool("SAVE_PLACE", "sitei", askEachTime_->isChecked());
    store_.WriteBool("SAVE_PLACE", "kotei", fixedPlusDate_->isChecked());
    store_.WriteString("SAVE_NAME", "FN", Text(fixedPrefix_));
    store_.WriteString("FOLDER_NAME", "FN", Text(saveFolder_));
    store_.WriteBool("Format", "bmp", formatBmp_->isChecked());
    store_.WriteBool("Format", "jpg", formatJpeg_->isChecked());
    store_.WriteBool("Format", "png", formatPng_->isChecked());
    store_.WriteBool("Format", "clip", formatClipboard_->isChecked());
    store_.WriteBool("Print", "sharp", sharpenOnPrint_->isChecked());
    store_.WriteBool("Proxy", "Proxy", proxyEnabled_->isChecked());
    store_.WriteString("Proxy", "Address", Text(proxyAddress_));
}

// Every way of closing the dialog (its button, the title bar, Escape) ends here.
void SettingsDialog::done(int result) {
    if (SaveOnClose())
        QDialog::done(result);
}

bool SettingsDialog::SaveOnClose() {
    try {
        SaveSettings();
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
