#include "ModalLoops.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <utility>

namespace {

// How often the unwinding loops are looked at again.
constexpr int kCheckIntervalMs = 10;
// Popups closed at most in one pass (a menu opening another as it closes
// could go on for ever).
constexpr int kMaxPopups = 32;

bool g_ending = false;
std::atomic<bool> g_endSignalled{false};  // set in a signal handler
static_assert(std::atomic<bool>::is_always_lock_free);
int g_mainLevel = 0;
std::function<void()> g_then;
QTimer* g_timer = nullptr;
const char* g_work = nullptr;  // the innermost long work
std::function<void()> g_workObserver;

bool LoopsRunning() {
    return QThread::currentThread()->loopLevel() > g_mainLevel || g_work ||
           QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

// Tells every open modal window and menu to end its loop. done() ends a
// dialog's loop also where its close or Escape would be refused.
void EndOpenLoops() {
    for (int i = 0; i < kMaxPopups; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
        else window->close();
    }
}

void Finish() {
    if (g_timer) g_timer->stop();
    g_ending = false;
    g_endSignalled = false;
    std::function<void()> then = std::move(g_then);
    g_then = nullptr;
    if (then) then();
}

void Check() {
    EndOpenLoops();
    if (!LoopsRunning()) Finish();
}

}  // namespace

namespace ModalLoops {

void EndAll(std::function<void()> then) {
    g_then = std::move(then);
    g_ending = true;
    EndOpenLoops();
    if (!LoopsRunning()) {
        Finish();
        return;
    }
    // The loops return one by one as control unwinds to their callers; the
    // timer fires in whichever is innermost then, and ends what opened since.
    if (!g_timer) {
        g_timer = new QTimer(QCoreApplication::instance());
        g_timer->setInterval(kCheckIntervalMs);
        QObject::connect(g_timer, &QTimer::timeout, [] { Check(); });
    }
    g_timer->start();
}

bool Ending() {
    return g_ending || g_endSignalled;
}

void NoteEndSignal() noexcept {
    g_endSignalled = true;
}

LongWork::LongWork(const char* name) : outer_(g_work) {
    g_work = name;
    if (g_workObserver) g_workObserver();
}

LongWork::~LongWork() {
    g_work = outer_;
    if (g_workObserver) g_workObserver();
}

const char* CurrentWork() {
    return g_work ? g_work : "";
}

void SetWorkObserver(std::function<void()> observer) {
    g_workObserver = std::move(observer);
}

void SetMainLevel(int level) {
    g_mainLevel = level;
}

}  // namespace ModalLoops
