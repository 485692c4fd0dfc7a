/*
 * Adds toolbar tips and the optional state log to the main frame. Once the base class has created
 * the window, OnCreate installs one event filter on the toolbar's buttons and then asks for the
 * log. When a button wants a tip, the filter takes the command id from its action and gets the
 * text from GetToolTipText. The frame owns both helpers, and each points back to it.
 */
#include "GreenroomKitFrame.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "AfxResources.h"
#include "CommandToolTip.h"
#include "FrameStateLog.h"
#include "ShownText.h"

namespace {

// Answers the tip requests of the frame's toolbar buttons from the frame.
class ToolTipFilter : public QObject {
public:
    explicit ToolTipFilter(CGreenroomKitFrame* frame) : frame_(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // False passes the event on to Qt's usual handling; true means the tip has been dealt with
        // here.
        if (event->type() != QEvent::ToolTip) return false;
        auto* button = qobject_cast<QToolButton*>(watched);
        QAction* action = button ? button->defaultAction() : nullptr;
        if (!action) return false;
        // An action without data gives id 0, for which GetToolTipText returns no value, and Qt
        // handles the event. An empty text is different: it hides a tip still on screen.
        const auto text = frame_->GetToolTipText(action->data().toUInt());
        if (!text) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        if (text->isEmpty()) QToolTip::hideText();
        else ShowToolTip(help->globalPos(), *text, button);
        return true;
    }

private:
    CGreenroomKitFrame* frame_;
};

}  // namespace

CGreenroomKitFrame::CGreenroomKitFrame(CpuPath cpuPath) : CPVGreenroomKitMainFrame(cpuPath) {}

CGreenroomKitFrame::~CGreenroomKitFrame() = default;

int CGreenroomKitFrame::OnCreate() {
    if (CPVGreenroomKitMainFrame::OnCreate() == -1) return -1;
    InstallToolTips();
    m_stateLog = MakeFrameStateLog(this);
    return 0;
}

std::optional<QString> CGreenroomKitFrame::GetToolTipText(UINT id) const {
    // The current view is part of the lookup, so the text for one command can depend on the page
    // shown.
    const UINT stringId = ToolTipStringId(id, GetCurrentView());
    if (id == 0) return std::nullopt;
    return ToolTipFromString(stringId ? AfxLoadString(stringId) : QString());
}

void CGreenroomKitFrame::InstallToolTips() {
    QToolBar* bar = GetMainToolBar().GetToolBar();
    if (!bar) return;
    m_toolTipFilter = std::make_unique<ToolTipFilter>(this);
    // Only buttons that exist now get the filter; one added to the bar later would need its own
    // installation.
    for (QToolButton* button : bar->findChildren<QToolButton*>()) button->installEventFilter(m_toolTipFilter.get());
}
