#include <QApplication>
#include <QFont>

#include <cstdio>
#include <cstring>

#include "BrowserEngineSetup.h"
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
