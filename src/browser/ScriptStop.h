#pragma once

#include <QObject>

namespace orbisk::browser {

// Lets the user end the program's waits on a page: a wait given one lets the user's input through
// (the user is the one who stops it), ends as soon as Stop is called and raises
// PageScriptError's Stopped, as does every wait begun after it.
class ScriptStop : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Stop() {
        if (stopped_)
            return;
        stopped_ = true;
        emit StopRequested();
    }
    bool Stopped() const { return stopped_; }

signals:
    void StopRequested();

private:
    bool stopped_ = false;
};

}  // namespace orbisk::browser
