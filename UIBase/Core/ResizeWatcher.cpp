#include "ResizeWatcher.h"

#include <QEvent>
#include <QWidget>

ResizeWatcher::ResizeWatcher(QWidget* widget, Handler handler) : widget_(widget), handler_(std::move(handler)) {
    if (widget_) {
        widget_->installEventFilter(this);
        // The filter dies with the widget, so the pointer is never left dangling.
        QObject::connect(widget_, &QObject::destroyed, this, [this] { widget_ = nullptr; });
    }
}

ResizeWatcher::~ResizeWatcher() {
    if (widget_) widget_->removeEventFilter(this);
}

bool ResizeWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Resize && handler_) {
        handler_(widget_->width(), widget_->height());
    }
    return false;
}
