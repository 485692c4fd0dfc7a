// The end of the user's session, as the frame hears of it. The session
// manager's commit-data request asks the program to save its state; it is no
// place to quit (the user may still cancel the logout, and a session save
// ends nothing), so it only saves. The session really ends when the
// application is about to quit, or on SIGTERM. The signal handler only
// notes the end for long work (ModalLoops) and writes a byte into a pipe;
// the user-interface thread reads it and runs the callback, so nothing runs
// inside the handler. One watcher listens at a
// time: the newest; without one SIGTERM ends the process as it always does.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class SessionEndWatcher : public QObject {
public:
    SessionEndWatcher(std::function<void()> onSave, std::function<void()> onEnd);
    ~SessionEndWatcher() override;

    // Hears nothing from now on; SIGTERM ends the process again.
    void Stop();

private:
    void OnSignalPipe();
    bool Listening() const;

    std::function<void()> m_onSave;
    std::function<void()> m_onEnd;
    QSocketNotifier* m_notifier = nullptr;
};
