// A small edit field laid over one cell of a list, that reports the edited
// text to the list's parent as the list's own label editing does: an
// end-of-label-edit notification with the list's control id, a null text
// when Escape cancelled it. It deletes itself when its window goes; nobody
// keeps a pointer to it.
#pragma once

#include <QString>

#include "ListViewTypes.h"
#include "Wnd.h"

class CListCtrl;
class InPlaceEditWidget;

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;

class InPlaceEdit : public CWnd {
public:
    InPlaceEdit(int item, int column, QString initial);

    // Makes the field as a child of the list; FALSE (and the object deleted
    // at once) when there is no list window.
    BOOL Create(DWORD style, const CRect& rect, CListCtrl* list, UINT nID);
    BOOL DestroyWindow() override;
    // Enter, Escape, Delete and any key with Ctrl go straight to the field,
    // ahead of dialog keys and accelerators.
    BOOL PreTranslateMessage(MSG* msg) override;

    // Message handlers, called by the field's window.
    int OnCreate();
    void OnChar(UINT nChar);
    void OnKillFocus();
    void OnNcDestroy();
    void OnWidgetDestroyed();

private:
    ~InPlaceEdit() override = default;
    InPlaceEditWidget* Field() const;

    int editItem;
    int editColumn;
    QString initialText;
    int cancelled = 0;
    CListCtrl* m_list = nullptr;
};
