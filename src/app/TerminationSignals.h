#pragma once

#include <QObject>

class QSocketNotifier;

// Brings SIGTERM, SIGINT and SIGHUP to the event loop as Received, so that the program can close
// as its close command would (a handler may do next to nothing itself: it writes the signal's
// number to a pipe that the loop watches). A signal the process was started ignoring stays
// ignored. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);

signals:
    void Received(int signal);

private:
    void ReadSignal();

    QSocketNotifier* notifier_;
};
