#include <QApplication>
#include <QFont>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include "IniLocations.h"
#include "TForm2.h"
#include "TIniQZ.h"
#include "TMainForm.h"

namespace {

constexpr char kUsage[] =
    "Usage: orbisk [ADDRESS]\n"
    "  Opens ADDRESS (a web address or a local file) in the first browser window,\n"
    "  or the home page without one.\n"
    "Environment:\n"
    "  ORBISK_INI   path of the settings file to use instead of Orbisk.ini\n";

// Settings the engine reads once, before it starts: the software scene graph draws enlarged views
// far beyond the GPU texture limit, and a larger tile budget keeps tall captures free of blank
// bands.
void PrepareBrowserEngine() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--force-gpu-mem-available-mb")) {
        flags += " --force-gpu-mem-available-mb=2048";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

orbisk::settings::TIniQZ OpenIniStore() {
    return orbisk::settings::TIniQZ(orbisk::settings::IniLocations::ForExecutable(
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
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    PrepareBrowserEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orbisk");
    QApplication::setFont(InterfaceFont());

    TMainForm frame(OpenIniStore());
    const QStringList arguments = QApplication::arguments();
    TForm2 form2(frame, arguments.size() > 1 ? arguments[1] : QString(), &frame);
    frame.show();
    return QApplication::exec();
}
