/*
 * Wraps a QTabBar as a tab control whose pages are child widgets of the bar. An event filter
 * passes left presses and resizes to virtual handlers; the default press handler hit-tests the
 * point, moves the selection and then notifies the parent. Calls that find no bar answer -1,
 * FALSE, 0 or an empty rectangle.
 */
#include "TabCtrl.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <memory>

#include "WindowStyles.h"

namespace {

inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT kSizeRestored = 0;

// Turns the bar's presses and resizes into the control's handlers. The press
// is the control's alone, as its default handling moves the selection.
class TabCtrlHooks : public QObject {
public:
    explicit TabCtrlHooks(CTabCtrl* tabs) : tabs_(tabs) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            // Other buttons go on to the bar's own handling.
            if (press->button() != Qt::LeftButton) return false;
            tabs_->OnLButtonDown(MK_LBUTTON, press->position().toPoint());
            return true;
        }
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            tabs_->OnSize(kSizeRestored, size.width(), size.height());
        }
        // A resize is only observed, so the bar still lays out its tabs after OnSize has run.
        return false;
    }

private:
    CTabCtrl* tabs_;
};

}  // namespace

BOOL CTabCtrl::Create(DWORD dwStyle, const QRect& rect, CWnd* pParentWnd, UINT nID) {
    // A control that already has its window refuses a second one.
    if (GetSafeHwnd()) return FALSE;
    auto* bar = new QTabBar(pParentWnd ? pParentWnd->GetWidget() : nullptr);
    bar->setDrawBase(false);
    bar->setGeometry(rect);
    AttachControl(bar, pParentWnd, nID, true);
    if (dwStyle & WS_VISIBLE) bar->show();
    return TRUE;
}

void CTabCtrl::PreSubclassWindow() {
    if (QTabBar* bar = GetControl()) {
        bar->setExpanding(false);
        // The bar spans its pages too: scroll buttons would sit at its foot
        // and scroll the tab row out of sight when it is narrow. The tabs
        // shorten their texts instead, so the row stays whole.
        bar->setUsesScrollButtons(false);
        bar->setElideMode(Qt::ElideRight);
    }
    HookEvents(std::make_unique<TabCtrlHooks>(this));
}

int CTabCtrl::InsertItem(int nItem, const QString& text) {
    QTabBar* bar = GetControl();
    // QTabBar appends the tab when the index is out of range, so the answer can differ from nItem.
    return bar ? bar->insertTab(nItem, text) : -1;
}

BOOL CTabCtrl::DeleteItem(int nItem) {
    QTabBar* bar = GetControl();
    if (!bar || nItem < 0 || nItem >= bar->count()) return FALSE;
    bar->removeTab(nItem);
    return TRUE;
}

int CTabCtrl::GetItemCount() const {
    QTabBar* bar = GetControl();
    return bar ? bar->count() : 0;
}

int CTabCtrl::GetCurSel() const {
    QTabBar* bar = GetControl();
    return bar ? bar->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int nItem) {
    QTabBar* bar = GetControl();
    if (!bar || nItem < 0 || nItem >= bar->count()) return -1;
    const int before = bar->currentIndex();
    // Selecting from code sends no TCN_SELCHANGE; that comes from OnLButtonDown alone.
    bar->setCurrentIndex(nItem);
    return before;
}

BOOL CTabCtrl::GetItemRect(int nItem, QRect* rect) const {
    QTabBar* bar = GetControl();
    if (!bar || !rect || nItem < 0 || nItem >= bar->count()) return FALSE;
    *rect = bar->tabRect(nItem);
    return TRUE;
}

QRect CTabCtrl::GetClientRect() const {
    QTabBar* bar = GetControl();
    return bar ? bar->rect() : QRect();
}

int CTabCtrl::HitTest(const QPoint& point) const {
    QTabBar* bar = GetControl();
    return bar ? bar->tabAt(point) : -1;
}

BOOL CTabCtrl::AdoptPage(CWnd* page) {
    QTabBar* bar = GetControl();
    QWidget* widget = page ? page->GetWidget() : nullptr;
    if (!bar || !widget) return FALSE;
    // Read before setParent, which hides the widget, and put back once the page is a child.
    const bool visible = widget->isVisible();
    widget->setParent(bar, Qt::Widget);
    // Drops size limits the page brought along, such as a fixed dialog size, which would stop it
    // from following the control.
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget->setVisible(visible);
    page->SetParentWnd(this);
    return TRUE;
}

void CTabCtrl::OnLButtonDown(UINT, QPoint point) {
    const int hit = HitTest(point);
    // A press beside the tabs or on the selected tab changes nothing and sends nothing.
    if (hit < 0 || hit == GetCurSel()) return;
    SetCurSel(hit);
    if (CWnd* parent = GetParent()) {
        // The selection has moved by now, so the parent's handler reads the new tab from
        // GetCurSel. The header lives on this stack frame, so the message is sent, not posted, and
        // a handler must not keep the pointer.
        NMHDR header{GetSafeHwnd(), GetDlgCtrlID(), TCN_SELCHANGE};
        parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&header));
    }
}

// Empty by default; a subclass can place its pages here.
void CTabCtrl::OnSize(UINT, int, int) {}
