/*
 * Carries one capture from the user's command to its end: the folder is checked, the page drawn by
 * WholePageCapture, the name settled, the picture handed to Output for the clipboard or a file,
 * and the page put back. The stop object lives on Run's stack and is shared through stop_, so that
 * Stop, called from an event loop running inside Run, can reach it. Errors in drawing or writing
 * end in a message box, whereas a stop is reported by the Stopped signal alone.
 */
#include "capture/CaptureCommand.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <ctime>
#include <stdexcept>

#include "browser/BrowserView.h"
#include "browser/ScriptStop.h"
#include "capture/CapturedPage.h"
#include "capture/WholePageCapture.h"
#include "capture/core/CaptureNaming.h"
#include "capture/core/CaptureWriter.h"
#include "settings/core/SaveFolder.h"

namespace orbisk::capture {

namespace {

// What ends a file's writing when the user stops the capture; the file is then left unwritten.
class WritingStopped : public std::exception {};

}  // namespace

CaptureCommand::CaptureCommand(QWidget* dialogParent, SettingsSource settings, QObject* parent)
    : QObject(parent), dialogParent_(dialogParent), settings_(std::move(settings)) {}

void CaptureCommand::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, "Orbisk", text, QMessageBox::Ok, dialogParent_);
    box.exec();
}

void CaptureCommand::Stop() {
    if (stop_) {
        stop_->Stop();
    }
}

void CaptureCommand::Run(const CapturePage& page) {
    // A set stop_ means a capture is still running further up the stack; a second one started from
    // its event loop would take over stop_ and clear it too early.
    if (page.blankTab || !page.web || stop_) {
        return;
    }
    // One copy serves the whole run, so the format that names the file is also the one written,
    // even if the settings change while a dialog is open.
    const CaptureSettings settings = settings_();
    if (!FolderCanTakeTheFile(settings)) {
        return;
    }
    browser::ScriptStop stop;
    stop_ = &stop;
    // Declared after stop and before capture: on every way out the capture goes first, then stop_
    // is cleared, and only then does the object it points to end.
    const auto runEnds = qScopeGuard([this] { stop_ = nullptr; });
    WholePageCapture capture(*page.web, [this](const QString& text) { emit StatusText(text); });
    capture.SetStop(&stop);
    if (settings.format == CaptureFormat::Png) {
        capture.CountColoursWhileDrawing();
    }
    CapturedPage shot;
    try {
        shot = capture.CaptureWholePage();
    } catch (const CaptureError& e) {
        if (e.kind() == CaptureError::Kind::Stopped) {
            emit Stopped();
        } else {
            QMessageBox::warning(dialogParent_, "Orbisk", QString::fromStdString(e.what()));
        }
        // No restoring is needed here, as CaptureWholePage undoes its changes to the page before
        // it throws.
        return;
    } catch (const std::exception& e) {
        QMessageBox::warning(dialogParent_, "Orbisk", QString::fromStdString(e.what()));
        return;
    }

    const CaptureName name = NameCapture(
        settings, page.title.toStdString(), LocalTimeNow(),
        [this](const std::string& start) -> std::optional<std::string> {
            // The dialog does not ask about overwriting because MayWrite does so later, for names
            // that were not typed here as well.
            const QString chosen = QFileDialog::getSaveFileName(
                dialogParent_, QString(), QString::fromStdString(start), QString(), nullptr,
                QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
            if (chosen.isEmpty()) {
                return std::nullopt;
            }
            return chosen.toStdString();
        });
    if (name.name.empty()) {
        ShowMessage(QString::fromUtf8(kNoFileNameMessage.data(), kNoFileNameMessage.size()));
    } else if (!name.cancelled) {
        Output(shot, settings, QString::fromStdString(name.Path(settings.format)));
    }
    // Reached after a cancelled name or a failed write too. The view already has its normal size;
    // this undoes what remains, such as the style.
    capture.RestorePageStyle();
    // Comes last because Output clears the status text when it finishes writing, which would wipe
    // this message.
    if (const std::string status = UnfinishedContentStatus(capture.Unfinished()); !status.empty()) {
        emit StatusText(QString::fromStdString(status));
    }
}

// A file goes into the save folder as typed unless the name is asked for, which may take it
// anywhere; a page is not captured only to find that the folder cannot take it.
bool CaptureCommand::FolderCanTakeTheFile(const CaptureSettings& settings) {
    const bool toFile = settings.format == CaptureFormat::Bmp ||
                        settings.format == CaptureFormat::Jpeg ||
                        settings.format == CaptureFormat::Png;
    if (!toFile || settings.naming == NamingMode::AskEachTime ||
        settings.naming == NamingMode::None) {
        return true;
    }
    const auto problem = settings::SaveFolderProblem(settings.folder);
    if (!problem) {
        return true;
    }
    QMessageBox::warning(
        dialogParent_, "Orbisk",
        QString::fromStdString(settings::SaveFolderMessage(settings.folder, *problem)));
    return false;
}

// True without a question when nothing exists at path; otherwise only Ok allows the write, and
// Cancel is the default button.
bool CaptureCommand::MayWrite(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return true;
    }
    const auto answer = QMessageBox::question(
        dialogParent_, "Orbisk", QString::fromStdString(OverwriteQuestion(path.toStdString())),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Ok;
}

void CaptureCommand::Output(const CapturedPage& capture, const CaptureSettings& settings,
                            const QString& path) {
    switch (settings.format) {
        case CaptureFormat::Bmp:
        case CaptureFormat::Jpeg:
        case CaptureFormat::Png:
            break;
        case CaptureFormat::Clipboard:
            QApplication::clipboard()->setImage(capture.Image());
            return;
        case CaptureFormat::None:
        case CaptureFormat::Webp:
            return;
    }
    if (!MayWrite(path)) {
        return;
    }
    // The naming dialog and the overwrite question run event loops, so a stop may have arrived
    // since the page was drawn.
    if (stop_ && stop_->Stopped()) {
        emit Stopped();
        return;
    }
    const QString fileName = QFileInfo(path).fileName();
    emit StatusText(QString("%1 を保存しています...").arg(fileName));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        WriteCaptureFile(
            capture.AsBitmap(), settings.format, path.toStdString(),
            [this, fileName](int32_t done, int32_t total) {
                // Widened before multiplying: in 32 bits, done * 100 would overflow from 21474837
                // on. With 300 of 1200 done this shows 25%.
                emit StatusText(QString("%1 を保存しています... %2%")
                                    .arg(fileName)
                                    .arg(qint64(done) * 100 / total));
                // Lets the status bar show it while the file is written, and the user stop it.
                QCoreApplication::processEvents();
                if (stop_ && stop_->Stopped()) {
                    // Unwinds out of WriteCaptureFile. Its handler must stand before the one for
                    // std::exception, its base, or a stop would be shown as a failed save.
                    throw WritingStopped();
                }
            },
            files::AtomicFileWriter::Link::WriteThrough, capture.ColourCounts());
        QApplication::restoreOverrideCursor();
        emit StatusText(QString());
        emit Saved(path);
    } catch (const WritingStopped&) {
        QApplication::restoreOverrideCursor();
        emit StatusText(QString());
        emit Stopped();
    } catch (const std::exception& e) {
        // The wait cursor is removed before the message box opens, so that it does not stay over
        // the box while the user answers.
        QApplication::restoreOverrideCursor();
        emit StatusText(QString());
        QMessageBox::warning(
            dialogParent_, "Orbisk",
            QString::fromStdString(SaveFailedMessage(path.toStdString(), JapaneseReason(e))));
    }
}

}  // namespace orbisk::capture
