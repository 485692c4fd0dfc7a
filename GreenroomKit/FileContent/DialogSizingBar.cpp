/*
 * Keeps a docked bar fixed against the mouse and carries command updates on to the dialog inside
 * it. OnCreate strips the dock widget of its features and puts an event filter on it, which the
 * destructor takes off again. OnUpdateCmdUI lets the base bar update first, then
 * UpdateDialogControls walks the hosted dialog's controls, if a subclass names a dialog.
 */
#include "DialogSizingBar.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "CmdUI.h"
#include "Dialog.h"

namespace {

// The bar's own presses: neither the gripper nor the edges may start a drag.
class BarMouseHooks : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
            type == QEvent::NonClientAreaMouseButtonPress || type == QEvent::NonClientAreaMouseButtonDblClick) {
            // True consumes the event, so left presses stop here; other buttons pass on to the
            // dock.
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        }
        return false;
    }
};

}  // namespace

CDialogSizingBar::CDialogSizingBar() = default;

CDialogSizingBar::~CDialogSizingBar() {
    // Done in the body because m_mouseHooks is destroyed only after it.
    if (QWidget* dock = GetWidget()) dock->removeEventFilter(m_mouseHooks.get());
}

int CDialogSizingBar::OnCreate() {
    QDockWidget* dock = GetDockWidget();
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_mouseHooks = std::make_unique<BarMouseHooks>();
    dock->installEventFilter(m_mouseHooks.get());
    return 0;
}

void CDialogSizingBar::OnUpdateCmdUI(CCmdTarget* target, BOOL bDisableIfNoHndler) {
    CSizingControlBarCF::OnUpdateCmdUI(target, bDisableIfNoHndler);
    if (CDialog* dialog = GetHostedDialog()) UpdateDialogControls(*dialog, bDisableIfNoHndler);
}

void UpdateDialogControls(CDialog& dialog, BOOL bDisableIfNoHndler) {
    QWidget* widget = dialog.GetWidget();
    if (!widget) return;
    // The search is recursive, so controls nested inside other widgets are updated too.
    for (QWidget* control : widget->findChildren<QWidget*>()) {
        bool ok = false;
        const UINT id = control->property("pvControlId").toUInt(&ok);
        // Skips widgets without a numeric id, and the ids 0 and -1, the latter in its 16-bit and
        // 32-bit forms.
        if (!ok || id == 0 || id == 0xFFFF || id == 0xFFFFFFFFu) continue;
        CCmdUI update(control, id);
        // As in MFC, only push buttons are disabled for want of a handler.
        update.DoUpdate(&dialog, bDisableIfNoHndler && qobject_cast<QPushButton*>(control));
    }
}
