// A list of same-sized images, as the list controls draw them: 16- or 32-bit
// colour, with or without a mask. A 16-bit list keeps 5-6-5 colour; a list
// without a mask draws every pixel.
#pragma once

#include <QImage>
#include <QSize>
#include <vector>

#include "ListViewTypes.h"

class CDC;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLORDDB = 0x00FE;
inline constexpr UINT ILC_COLOR16 = 0x0010;
inline constexpr UINT ILC_COLOR32 = 0x0020;

inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // FALSE for a size that is not positive. The initial size and growth are
    // only hints.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    bool IsCreated() const { return created_; }

    // The new image's index, or -1. A picture of another size is scaled to
    // the list's. With a mask colour the pixels of that colour are left out
    // (on a masked list).
    int Add(const QImage& bitmap);
    int Add(const QImage& bitmap, COLORREF maskColour);
    BOOL Remove(int index);  // -1 removes all
    int GetImageCount() const { return static_cast<int>(images_.size()); }
    QSize GetImageSize() const { return size_; }
    UINT GetFlags() const { return flags_; }
    QImage GetImage(int index) const;

    // Draws image `index` with its top-left corner at `pt`; DrawEx clips it to
    // `size` (a null size draws it whole).
    BOOL Draw(CDC* dc, int index, QPoint pt, UINT style) const;
    BOOL DrawEx(CDC* dc, int index, QPoint pt, QSize size, COLORREF bk, COLORREF fg, UINT style) const;

private:
    QImage Convert(const QImage& bitmap) const;

    bool created_ = false;
    QSize size_;
    UINT flags_ = 0;
    std::vector<QImage> images_;
};
