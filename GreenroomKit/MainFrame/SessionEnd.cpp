/*
 * Turns SIGTERM and two signals of the Qt application into the callbacks of whichever watcher
 * g_current names. All watchers share one process-wide pipe, which is never closed. A new watcher
 * takes the listening over from the older one; Stop, also run by the destructor, gives it up.
 */
#include "SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "ModalLoops.h"

namespace {

int g_pipe[2] = {-1, -1};
SessionEndWatcher* g_current = nullptr;

void OnTerminate(int) {
    const int saved = errno;
    // Long work on the user-interface thread hears no pipe: it stops on this.
    ModalLoops::NoteEndSignal();
    const char byte = 1;
    // A full pipe drops the byte without blocking; the unread ones already wake the notifier.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    // The interrupted code may still read errno, which write can change.
    errno = saved;
}

// The pipe, once per process.
bool MakeSignalPipe() {
    return g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

// SIGTERM reaches the pipe while a watcher listens, else it ends the process.
void SetTerminateHandler(bool listening) {
    struct sigaction action {};
    action.sa_handler = listening ? OnTerminate : SIG_DFL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

SessionEndWatcher::SessionEndWatcher(std::function<void()> onSave, std::function<void()> onEnd)
    : m_onSave(std::move(onSave)), m_onEnd(std::move(onEnd)) {
    if (g_current && g_current->m_notifier) g_current->m_notifier->setEnabled(false);
    g_current = this;
    if (MakeSignalPipe()) {
        m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnSignalPipe(); });
        // Only once the pipe exists, so the handler has a descriptor to write to.
        SetTerminateHandler(true);
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this] {
            if (Listening() && m_onSave) m_onSave();
        });
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (Listening() && m_onEnd) m_onEnd();
        });
    }
}

SessionEndWatcher::~SessionEndWatcher() {
    Stop();
}

bool SessionEndWatcher::Listening() const {
    return g_current == this;
}

void SessionEndWatcher::Stop() {
    // A replaced watcher must not take SIGTERM from its successor.
    if (g_current != this) return;
    g_current = nullptr;
    if (m_notifier) m_notifier->setEnabled(false);
    SetTerminateHandler(false);
}

void SessionEndWatcher::OnSignalPipe() {
    if (!Listening()) return;
    char bytes[16];
    // Drains until the non-blocking read fails: 20 queued bytes go as 16, then 4, and m_onEnd runs
    // once.
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_onEnd) m_onEnd();
}
