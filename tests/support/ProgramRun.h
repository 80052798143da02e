#pragma once

#include <functional>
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

// What the test does with the program once started: writes its standard input, as slowly as it
// likes, and closes it. Its outputs may be peeked at meanwhile.
using Conversation = std::function<void(QProcess& program)>;

// Runs the orbisk executable of the including test target (ORBISK_EXECUTABLE) with no display,
// talking to it through talk. This process's event loop keeps turning meanwhile, so a loopback
// server of the test can answer; a run still going after hangMs is killed.
inline ProgramOutcome RunWithoutDisplay(const QStringList& arguments,
                                        const QProcessEnvironment& extra, int hangMs,
                                        const Conversation& talk) {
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
    talk(program);
    if (program.state() != QProcess::NotRunning) {
        loop.exec();
    }
    const bool exited =
        program.state() == QProcess::NotRunning && program.exitStatus() == QProcess::NormalExit;
    return {exited ? program.exitCode() : -1, program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

// As above, with standardInput on the program's standard input.
inline ProgramOutcome RunWithoutDisplay(const QStringList& arguments,
                                        const QProcessEnvironment& extra = {}, int hangMs = 60000,
                                        const QByteArray& standardInput = {}) {
    return RunWithoutDisplay(arguments, extra, hangMs, [&](QProcess& program) {
        program.write(standardInput);
        program.closeWriteChannel();
    });
}

}  // namespace orbisk::test
