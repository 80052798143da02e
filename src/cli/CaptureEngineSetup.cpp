#include "cli/CaptureEngineSetup.h"

#include <QByteArray>

#include "cli/core/EngineSwitches.h"

namespace orbisk::cli {

void PrepareCaptureEngine(const CaptureArguments& arguments) {
    if (const std::string switches = CaptureEngineSwitches(arguments); !switches.empty()) {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                (flags + " " + QByteArray::fromStdString(switches)).trimmed());
    }
    // A picture at the scale asked for, not at the one of the desktop the command runs on.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");
    qputenv("QT_SCALE_FACTOR", QByteArray::fromStdString(ScaleFactorText(arguments.scale)));
}

}  // namespace orbisk::cli
