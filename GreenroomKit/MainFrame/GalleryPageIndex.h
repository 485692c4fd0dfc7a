// The gallery's tab pages in their order, which is also the order of the
// main frame's per-view settings (not the order of GalleryFileType).
#pragma once

#include "GalleryFileType.h"

enum GalleryPageIndex : int {
    PAGE_HDP = 0,
    PAGE_HAP = 1,
    PAGE_PVP = 2,
};
inline constexpr int kGalleryPageCount = 3;

// The page that lists files of `type`; -1 for a value outside 0..2.
inline int PageOfFileType(int type) {
    switch (type) {
        case FILETYPE_PVP: return PAGE_PVP;
        case FILETYPE_HDP: return PAGE_HDP;
        case FILETYPE_HAP: return PAGE_HAP;
        default: return -1;
    }
}

// The file type a page lists; -1 for a value outside 0..2.
inline int FileTypeOfPage(int page) {
    switch (page) {
        case PAGE_HDP: return FILETYPE_HDP;
        case PAGE_HAP: return FILETYPE_HAP;
        case PAGE_PVP: return FILETYPE_PVP;
        default: return -1;
    }
}
