/*
 * Gives a view its widget and passes the widget's size changes on to it. Create attaches the
 * widget first, so OnCreate can already use it, and shows it only once OnCreate has accepted.
 */
#include "View.h"

#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

namespace {

// The view's own window: tells the view of its size changes.
class ViewWidget : public QWidget {
public:
    ViewWidget(CView* view, QWidget* parent) : QWidget(parent), view_(view) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // view_ is called only while the widget is still bound to it.
        if (CWnd::FromWidget(this) == view_)
            view_->OnSize(SIZE_RESTORED, event->size().width(), event->size().height());
    }

private:
    CView* view_;
};

}  // namespace

CView::~CView() {
    DestroyWindow();
}

const CRuntimeClass* CView::GetThisClass() {
    // Has neither factory nor base: CreateObject gives none for CView itself, and IsDerivedFrom
    // ends its walk here.
    static const CRuntimeClass runtimeClass{"CView", nullptr, nullptr};
    return &runtimeClass;
}

const CRuntimeClass* CView::GetRuntimeClass() const {
    return GetThisClass();
}

BOOL CView::Create(QWidget* parent, const QRect& rect, UINT nID) {
    if (GetSafeHwnd()) return FALSE;
    auto* widget = new ViewWidget(this, parent);
    Attach(widget, true);
    m_nID = nID;
    m_pParent = parent ? CWnd::FindOwningWindow(parent) : nullptr;
    widget->setGeometry(rect);
    const CREATESTRUCT cs{parent, rect.x(), rect.y(), rect.width(), rect.height(), nID};
    if (OnCreate(cs) == -1) {
        DestroyWindow();
        return FALSE;
    }
    widget->show();
    return TRUE;
}

BOOL CView::Create(CWnd* pParentWnd, const QRect& rect, UINT nID) {
    if (!Create(pParentWnd ? pParentWnd->GetWidget() : nullptr, rect, nID)) return FALSE;
    // Replaces the owner that the other overload looked up from the widget with the window
    // actually passed.
    m_pParent = pParentWnd;
    return TRUE;
}

int CView::OnCreate(const CREATESTRUCT&) {
    return 0;
}

void CView::OnSize(UINT, int, int) {}

void CView::EmbedChild(CWnd& child, int cx, int cy) {
    QWidget* widget = child.GetWidget();
    if (!widget) return;
    // Qt::Widget drops the window flags, turning a dialog into a plain child. The size limits are
    // lifted so that a fixed-size dialog can fill the view, and setParent hides the widget, so it
    // is shown again at the end.
    widget->setParent(GetWidget(), Qt::Widget);
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    child.MoveWindow(0, 0, cx, cy);
    child.ShowWindow(SW_SHOW);
}
