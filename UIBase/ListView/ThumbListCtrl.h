// The gallery's list control: the list-view control with five view modes
// (1 thumbnails it draws itself as framed pictures with captions, 2 large
// icons, 3 small icons, 4 list, 5 report), a text when the list is empty,
// sorting on a header click through the owner's compare function, multi-line
// tips whose text the owner gives, and the editing of one cell in place.
// Everything item-specific comes from the owner through four callbacks; the
// image lists it is given are borrowed.
#pragma once

#include <QString>
#include <memory>

#include "ImageList.h"
#include "ListCtrl.h"

class ThumbListCtrl;

// Built for each header click; the column-click callback may change the column.
struct ThumbSortInfo {
    ThumbListCtrl* list = nullptr;
    int column = 0;
};

using ThumbImageIndexCallback = int (*)(int item, void* data);
using ThumbTooltipCallback = void (*)(QString* text, int item, void* data);
using ThumbColumnClickCallback = void (*)(NMHDR* header, LRESULT* result, void* data, ThumbSortInfo* info);

inline constexpr UINT kListEmptyStringId = 20009;
inline constexpr UINT kInPlaceEditId = 100;

// A tool id: (item << 10) + (column & 0x3FF) + 1.
inline constexpr UINT_PTR ThumbToolId(int item, int column) {
    return (static_cast<UINT_PTR>(item) << 10) + (static_cast<UINT_PTR>(column) & 0x3FF) + 1;
}
inline constexpr int ThumbToolItem(UINT_PTR id) { return static_cast<int>((id - 1) >> 10); }

class ThumbListCtrl : public CListCtrl {
public:
    ThumbListCtrl();
    ~ThumbListCtrl() override;

    // The image list is the owner's pictures for mode 1 and its large icons
    // for mode 2; the other modes ignore it. Mode 1 or 2 set again does nothing.
    void SetViewMode(int mode, CImageList* images);
    int GetViewMode() const { return currentMode; }
    void SetThumbnailSize(int cx, int cy);
    void SetBackgroundColour(COLORREF colour) { restoreColour = colour; }

    void SetCompareCallback(PFNLVCOMPARE fn, void* data);
    void SetColumnClickCallback(ThumbColumnClickCallback fn, void* data);
    void SetTooltipCallback(ThumbTooltipCallback fn, void* data);
    void SetImageIndexCallback(ThumbImageIndexCallback fn, void* data);

    // Opens an in-place editor over the cell, when the item can be made visible.
    void EditSubItem(int item, int column);

    // One before the item nearest the client's top-left corner, at least 0.
    int GetFirstVisibleItem();
    // The items whose top-left or bottom-right corner lies in the view.
    int GetVisibleItemCount();

    INT_PTR OnToolHitTest(QPoint point, TOOLINFO* info) const override;
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result) override;

    int GetThumbWidth() const { return thumbWidth; }
    int GetThumbHeight() const { return thumbHeight; }
    const CImageList* GetLayoutImages() const { return layoutImages.get(); }

protected:
    void PreSubclassWindow() override;
    void OnPaint() override;
    void OnColumnClick(NMHDR* header, LRESULT* result);
    void OnGetDispInfo(NMHDR* header, LRESULT* result);
    void OnCustomDraw(NMHDR* header, LRESULT* result);

private:
    void BuildLayoutImages();
    int PictureIndex(int item) const;

    int currentMode = 5;
    ThumbImageIndexCallback imageIndexCallback = nullptr;
    void* imageIndexData = nullptr;
    ThumbTooltipCallback tooltipCallback = nullptr;
    void* tooltipData = nullptr;
    ThumbColumnClickCallback columnClickCallback = nullptr;
    void* columnClickData = nullptr;
    PFNLVCOMPARE compareCallback = nullptr;
    void* compareData = nullptr;
    int thumbWidth = 128, thumbHeight = 128;
    int cellWidth = 138, cellHeight = 138;
    std::unique_ptr<CImageList> layoutImages;
    CImageList* pictureImages = nullptr;
    COLORREF restoreColour = RGB(255, 255, 255);
    QString tipText;  // the last tip text handed out

    DECLARE_MESSAGE_MAP()
};
