// The messages the gallery posts to the main frame, and the main frame's sort
// commands that the gallery pane forwards to a page. A message that names a
// file carries its full path as the posted value (the core copies it into the
// message); lParam is then 0. The pages' own command ids are in ResourceIds.h.
#pragma once

#include "AfxTypes.h"

inline constexpr UINT WM_GALLERY_SELECT = 0x7401;
inline constexpr UINT WM_GALLERY_DBLCLK = 0x7402;
inline constexpr UINT WM_GALLERY_LIST_EMPTIED = 0x7403;
inline constexpr UINT WM_GALLERY_PROPERTIES = 0x7404;
inline constexpr UINT WM_GALLERY_EDIT_FILE = 0x7405;
inline constexpr UINT WM_GALLERY_PAGE_CHANGED = 0x7406;
inline constexpr UINT WM_GALLERY_SELECTION_CLEARED = 0x7407;
inline constexpr UINT WM_GALLERY_VIEW_MODE = 0x7408;  // lParam: the view mode 1-5
inline constexpr UINT WM_GALLERY_CREATE_NEW = 0x7409;

// The main frame's sort items; they stand for the pages' 32979-32986 in order.
inline constexpr UINT ID_GALLERY_SORT_FIRST = 40008;
inline constexpr UINT ID_GALLERY_SORT_LAST = 40015;
