// Tells a window's code the new client size of a widget each time it is
// resized, as WM_SIZE does.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

class ResizeWatcher : public QObject {
public:
    using Handler = std::function<void(int cx, int cy)>;
    // Watches `widget` until this object or the widget goes.
    ResizeWatcher(QWidget* widget, Handler handler);
    ~ResizeWatcher() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    Handler handler_;
};
