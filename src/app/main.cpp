#include <QApplication>
#include <QFont>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "Version.h"
#include "app/BrowserEngineSetup.h"
#include "app/JapaneseLanguage.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "app/TerminationSignals.h"
#include "cli/CaptureEngineSetup.h"
#include "cli/HeadlessCapture.h"
#include "cli/core/CaptureArguments.h"
#include "files/TemporaryFiles.h"
#include "imaging/convert/ConvertCommand.h"
#include "settings/SettingsDialog.h"
#include "settings/core/IniLocations.h"
#include "settings/core/SettingsStore.h"

namespace {

constexpr char kUsage[] =
    "Usage: orbisk [ADDRESS]\n"
    "  Opens ADDRESS (a web address or a local file) in the first browser window,\n"
    "  or the home page without one.\n"
    "Usage: orbisk --version\n"
    "  Prints the version.\n"
    "Environment:\n"
    "  ORBISK_INI   path of the settings file to use instead of Orbisk.ini\n";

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

}  // namespace

int main(int argc, char* argv[]) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--convert" || first == "--capture") {
        // Interrupted, a command leaves no half-written file behind.
        orbisk::files::TemporaryFiles::UnlinkOnTerminationSignals();
    }
    // Converting files needs no display and no browser engine.
    if (first == "--convert") {
        return orbisk::imaging::RunConvertCommand({argv + 2, argv + argc}, std::cout, std::cerr);
    }
    if (first == "--capture") {
        const auto arguments =
            orbisk::cli::ReadCaptureArguments({argv + 2, argv + argc}, std::cerr);
        if (!arguments)
            return 2;
        if (!arguments->verbose)
            orbisk::cli::SilenceEngineReports();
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
    if (first == "--version") {
        std::cout << "orbisk " << kOrbiskVersion << "\n";
        return 0;
    }
    if (first == "--help" || first == "-h") {
        std::cout << kUsage << "\n"
                  << orbisk::imaging::ConvertUsage() << "\n"
                  << orbisk::cli::CaptureUsage();
        return 0;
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
    const QStringList arguments = QApplication::arguments();
    SettingsDialog settings(frame.Settings(), &frame);
    frame.SetSettingsDialog(&settings);
    OpenFirstPage(frame, arguments.size() > 1 ? arguments[1] : QString());
    frame.show();
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, &frame, &MainWindow::EndOnSignal);
    return QApplication::exec();
}
