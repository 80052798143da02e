#pragma once

#include <string>

#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace orbisk::test {

struct ProgramOutcome {
    int status;  // -1 when the program crashed or was ended as hung
    std::string out;
    std::string err;
};

// Runs the orbisk executable of the including test target (ORBISK_EXECUTABLE) with no display,
// standardInput on its standard input. This process's event loop keeps turning meanwhile, so a
// loopback server of the test can answer; a run still going after hangMs is killed.
inline ProgramOutcome RunWithoutDisplay(const QStringList& arguments,
                                        const QProcessEnvironment& extra = {}, int hangMs = 60000,
                                        const QByteArray& standardInput = {}) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert(extra);
    program.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&program, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(hangMs, &program, &QProcess::kill);
    program.start(ORBISK_EXECUTABLE, arguments);
    program.write(standardInput);
    program.closeWriteChannel();
    loop.exec();
    const bool exited =
        program.state() == QProcess::NotRunning && program.exitStatus() == QProcess::NormalExit;
    return {exited ? program.exitCode() : -1, program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

}  // namespace orbisk::test
