// A view: a child window that a frame or a splitter creates by its runtime
// class (DECLARE_DYNCREATE), then sizes with its container. Its own window
// is a plain widget; a view draws nothing itself unless a subclass paints.
#pragma once

#include <QRect>

#include "RuntimeClass.h"
#include "Wnd.h"

class QWidget;

// What a window is created with: its place under its parent and its id.
struct CREATESTRUCT {
    QWidget* hwndParent = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT id = 0;
};

inline constexpr UINT SIZE_RESTORED = 0;

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;

    static const CRuntimeClass* GetThisClass();
    virtual const CRuntimeClass* GetRuntimeClass() const;

    // Makes the view's window at rect under `parent` with id nID, shows it
    // and runs OnCreate; FALSE, and no window, when OnCreate refuses or a
    // window exists already.
    virtual BOOL Create(QWidget* parent, const QRect& rect, UINT nID);
    BOOL Create(CWnd* pParentWnd, const QRect& rect, UINT nID);

    // Called with the window made; 0 goes on, -1 destroys it again.
    virtual int OnCreate(const CREATESTRUCT& cs);
    // Called whenever the window's size changes.
    virtual void OnSize(UINT nType, int cx, int cy);

protected:
    // Makes a window made as one of its own (a modeless dialog, say) a child
    // of the view that fills cx x cy, and shows it; the view's OnSize keeps it
    // filling the view.
    void EmbedChild(CWnd& child, int cx, int cy);
};
