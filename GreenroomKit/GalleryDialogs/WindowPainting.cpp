#include "WindowPainting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

#include "MessageEvent.h"

namespace {

// How long an opening window may take to be mapped before the work goes on
// without it; it is painted at a later step then.
constexpr int kMapWaitMs = 500;

// Takes the program's posted messages off the queue while it is installed.
class HeldMessages : public QObject {
public:
    HeldMessages() { QCoreApplication::instance()->installEventFilter(this); }
    ~HeldMessages() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [receiver, message] : held_) {
            if (receiver) QCoreApplication::postEvent(receiver, new AfxMessageEvent(std::move(message)));
        }
    }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != AfxMessageEvent::EventType()) return false;
        held_.emplace_back(receiver, static_cast<AfxMessageEvent*>(event)->Message());
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, AfxMessage>> held_;
};

}  // namespace

void PaintPendingWindows() {
    if (!QCoreApplication::instance()) return;
    HeldMessages held;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

void PaintWindowNow(QWidget* window) {
    if (!window) return;
    QElapsedTimer waited;
    waited.start();
    PaintPendingWindows();
    while (window->isVisible() && window->windowHandle() && !window->windowHandle()->isExposed() &&
           waited.elapsed() < kMapWaitMs) {
        QThread::msleep(2);
        PaintPendingWindows();
    }
    window->repaint();
}
