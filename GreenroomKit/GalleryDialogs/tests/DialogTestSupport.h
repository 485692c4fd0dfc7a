// Running the gallery's dialogs in a test: a modal run with a step while it
// is open, and a watcher that answers every message box and keeps its text.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dialog.h"

// Runs `dialog` modally; `act` works on it while it is open.
inline INT_PTR RunModal(CDialog& dialog, const std::function<void()>& act) {
    QTimer::singleShot(0, act);
    return dialog.DoModal();
}

// Closes every message box as it appears, keeping title and text.
class MessageBoxWatcher {
public:
    struct Box {
        QString title, text;
    };
    MessageBoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box != nullptr && box->isVisible() && !box->property("pvSeen").toBool()) {
                    box->setProperty("pvSeen", true);
                    boxes.push_back({box->windowTitle(), box->text()});
                    QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
                }
            }
        });
        timer_.start();
    }
    std::vector<Box> boxes;

private:
    QTimer timer_;
};

// $HOME set to `folder` for as long as it lives: the folder dialog offers
// the home folder, and a build that scans it must not read the user's.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& folder) {
        if (const char* old = std::getenv("HOME")) old_ = old;
        setenv("HOME", folder.c_str(), 1);
    }
    ~ScopedHome() {
        if (old_) setenv("HOME", old_->c_str(), 1);
        else unsetenv("HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> old_;
};
