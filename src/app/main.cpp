#include <QApplication>
#include <QFont>

#include <cstdlib>
#include <iostream>

#include "Version.h"
#include "app/BrowserEngineSetup.h"
#include "app/JapaneseLanguage.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "app/TerminationSignals.h"
#include "app/core/ProgramCommandLine.h"
#include "cli/CaptureEngineSetup.h"
#include "cli/HeadlessCapture.h"
#include "cli/core/CaptureArguments.h"
#include "files/TemporaryFiles.h"
#include "imaging/convert/ConvertCommand.h"
#include "settings/SettingsDialog.h"
#include "settings/core/IniLocations.h"
#include "settings/core/SettingsStore.h"

namespace {

orbisk::settings::SettingsStore OpenIniStore() {
    return orbisk::settings::SettingsStore(
        orbisk::settings::IniLocations::ForExecutable(
            QCoreApplication::applicationFilePath().toStdString()),
        qEnvironmentVariable("ORBISK_INI").toStdString());
}

QFont InterfaceFont() {
    QFont font = QApplication::font();
    font.setFamilies({"Noto Sans CJK JP", font.family()});
    font.setPointSize(9);
    return font;
}

int RunCapture(int argc, char* argv[]) {
    const auto arguments = orbisk::cli::ReadCaptureArguments({argv + 2, argv + argc}, std::cerr);
    if (!arguments) {
        return 2;
    }
    if (arguments->help) {
        std::cout << orbisk::cli::CaptureUsage();
        return 0;
    }
    if (!arguments->verbose) {
        orbisk::cli::SilenceEngineReports();
    }
    // Capturing needs the browser engine but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareBrowserEngine();
    orbisk::cli::PrepareCaptureEngine(*arguments);
    QApplication app(argc, argv);
    const int status = orbisk::cli::RunCaptureCommand(*arguments, std::cout, std::cerr);
    // Every file is written and closed, and the profile keeps nothing on disk: the engine's
    // own shutdown would only add to the command's time. Its page processes end when they
    // lose this one.
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Decided before any Qt object is made, so that words Orbisk does not know never open a
    // window, nor reach Qt, which would abort without a display.
    ProgramCommandLine commandLine;
    const StartChoice start = commandLine.Choose({argv + 1, argv + argc});
    if (start.mode == StartChoice::Mode::Capture || start.mode == StartChoice::Mode::Convert) {
        // Interrupted, a command leaves no half-written file behind.
        orbisk::files::TemporaryFiles::UnlinkOnTerminationSignals();
    }
    switch (start.mode) {
        case StartChoice::Mode::Convert:
            // Converting files needs no display and no browser engine.
            return orbisk::imaging::RunConvertCommand({argv + 2, argv + argc}, std::cout,
                                                      std::cerr);
        case StartChoice::Mode::Capture:
            return RunCapture(argc, argv);
        case StartChoice::Mode::Version:
            std::cout << "orbisk " << kOrbiskVersion << "\n";
            return 0;
        case StartChoice::Mode::Help:
            std::cout << commandLine.Options().Help() << "\n"
                      << orbisk::imaging::ConvertUsage() << "\n"
                      << orbisk::cli::CaptureUsage();
            return 0;
        case StartChoice::Mode::Mistake:
            std::cerr << "orbisk: " << start.mistake << "\n"
                      << commandLine.Options().TryHelpLine() << "\n";
            return 2;
        case StartChoice::Mode::Window:
            break;
    }
    PrepareBrowserEngine();
    PrepareJapaneseEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orbisk");
    // Desktops find the entry, and with it the icon, of the windows by this name.
    QGuiApplication::setDesktopFileName("orbisk");
    InstallJapaneseTranslations(app);
    QApplication::setFont(InterfaceFont());

    MainWindow frame(OpenIniStore());
    SettingsDialog settings(frame.Settings(), &frame);
    frame.SetSettingsDialog(&settings);
    OpenFirstPage(frame, QString::fromLocal8Bit(start.address));
    frame.show();
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, &frame, &MainWindow::EndOnSignal);
    return QApplication::exec();
}
