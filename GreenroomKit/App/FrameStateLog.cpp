/*
 * Watches the frame and writes a line to standard error when its state differs from the last one
 * written. A timer and the work observer of ModalLoops both lead to Check, which has State build
 * the text and compares it with the stored line. The log keeps a plain pointer to the frame, so
 * the frame must outlive it.
 */
#include "FrameStateLog.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AllPageView.h"
#include "CmdUI.h"
#include "GreenroomKitFrame.h"
#include "ModalLoops.h"

namespace {

// Polled: the show ends on the player's thread and sends the frame nothing.
constexpr int kPollMs = 50;

std::string TitleOrNone(const QString& title) {
    QString text = title;
    // The mnemonic marks go, so a menu titled "&File" is logged as "File".
    text.remove('&');
    return text.isEmpty() ? "none" : text.toStdString();
}

class FrameStateLog : public QObject {
public:
    explicit FrameStateLog(CGreenroomKitFrame* frame) : frame_(frame) {
        connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
        timer_.start(kPollMs);
        // Long work runs no timers: it tells as it begins and ends.
        ModalLoops::SetWorkObserver([this] { Check(); });
    }
    // The observer captures this object, so it has to be taken back here; otherwise the next long
    // work would call into a deleted log.
    ~FrameStateLog() override { ModalLoops::SetWorkObserver({}); }

private:
    std::string State() {
        AllPageView* gallery = frame_->GetGalleryView();
        CTestCmdUI play;
        // Play's state is asked of the frame's own update handler through a stand-alone command
        // object, so the log follows the same rule as the real command.
        frame_->OnUpdatePlay(&play);
        std::string selected;
        for (int type : {FILETYPE_PVP, FILETYPE_HDP, FILETYPE_HAP}) {
            // Only the type whose page is current is asked for its selection; a file selected on
            // another page is not logged.
            if (gallery && CGreenroomKitFrame::ViewOfFileType(type) == frame_->GetCurrentView())
                gallery->GetSelectedPath(type, &selected);
        }
        const QWidget* modal = QApplication::activeModalWidget();
        const auto* menu = qobject_cast<const QMenu*>(QApplication::activePopupWidget());
        return std::string("gallery=") + (gallery && gallery->GetDatabase() ? "open" : "closed") +
               "; play=" + (play.m_bEnabled ? "enabled" : "disabled") +
               "; show=" + (frame_->IsModelPlaying() ? "playing" : "stopped") +
               "; splash=" + (frame_->GetSplashScreen().GetSafeHwnd() ? "shown" : "closed") +
               "; modal=" + (modal ? TitleOrNone(modal->windowTitle()) : "none") +
               "; menu=" + (menu ? TitleOrNone(menu->title()) : "none") +
               "; selected=" + (selected.empty() ? "none" : selected.substr(selected.rfind('/') + 1)) +
               "; work=" + (*ModalLoops::CurrentWork() ? ModalLoops::CurrentWork() : "none");
    }

    void Check() {
        if (!frame_->GetSafeHwnd()) return;  // closed: its panes are gone
        const std::string state = State();
        // The stored line starts empty, so the first check of a live frame always writes one.
        if (state == last_) return;
        last_ = state;
        std::fprintf(stderr, "state: %s\n", state.c_str());
        std::fflush(stderr);
    }

    CGreenroomKitFrame* frame_;
    QTimer timer_;
    std::string last_;
};

}  // namespace

std::unique_ptr<QObject> MakeFrameStateLog(CGreenroomKitFrame* frame) {
    // Only the presence of the variable counts; even an empty value turns the log on.
    if (!std::getenv("PV_TEST_STATE_LOG")) return nullptr;
    return std::make_unique<FrameStateLog>(frame);
}
