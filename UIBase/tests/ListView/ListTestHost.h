// A parent window for list controls in tests: a plain widget with a window
// that records the notifications it gets from control `kListId`.
// (Include it in one file of a test program: it defines the message map.)
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "ListViewTypes.h"
#include "Wnd.h"

inline constexpr UINT kListId = 1086;

class ListTestHost : public CWnd {
public:
    ListTestHost() {
        auto* widget = new QWidget;
        widget->resize(600, 460);
        Attach(widget, true);
    }
    using CWnd::AddControl;

    struct Note {
        UINT code;
        UINT_PTR idFrom;
        int item;
        int subItem;
        bool textIsNull;
        QString text;
    };
    std::vector<Note> notes;

    void OnItemChanged(NMHDR* h, LRESULT* r) { Record(h, r); }
    void OnEndLabelEdit(NMHDR* h, LRESULT* r) {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(h);
        notes.push_back({h->code, h->idFrom, info->item.iItem, info->item.iSubItem, info->item.textIsNull,
                         info->item.pszText});
        *r = 0;
    }
    void OnColumnClick(NMHDR* h, LRESULT* r) { Record(h, r); }

private:
    void Record(NMHDR* h, LRESULT* r) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
        notes.push_back({h->code, h->idFrom, nm->iItem, nm->iSubItem, false, {}});
        *r = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListTestHost, CWnd)
    ON_NOTIFY(LVN_ITEMCHANGED, kListId, OnItemChanged)
    ON_NOTIFY(LVN_ENDLABELEDIT, kListId, OnEndLabelEdit)
    ON_NOTIFY(LVN_COLUMNCLICK, kListId, OnColumnClick)
END_MESSAGE_MAP()

// A picture of one colour.
inline QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
