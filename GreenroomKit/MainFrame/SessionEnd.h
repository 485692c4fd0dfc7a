// The end of the user's session, as the frame hears of it: the session
// manager asking the program to save its state (Qt's commit-data request),
// or SIGTERM. The signal handler only writes a byte into a pipe; the
// user-interface thread reads it and runs the callback, so nothing runs
// inside the handler. One watcher listens at a time: the newest; without
// one SIGTERM ends the process as it always does.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class SessionEndWatcher : public QObject {
public:
    explicit SessionEndWatcher(std::function<void()> onEnd);
    ~SessionEndWatcher() override;

private:
    void OnSignalPipe();

    std::function<void()> m_onEnd;
    QSocketNotifier* m_notifier = nullptr;
};
