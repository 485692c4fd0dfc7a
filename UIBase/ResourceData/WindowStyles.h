// Window, dialog and control style bits as the resource script writes them and
// the dialog builder reads them; the values are those of Windows.
#pragma once

#include <cstdint>

// Zero, so it cannot be tested with a mask: a window is overlapped when neither WS_POPUP nor
// WS_CHILD is set.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
// Two bits, one of them WS_BORDER. Compare the masked value with the whole constant, since a plain
// border also gives a nonzero result.
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX below; the first
// pair applies to controls, the second to windows with a title bar.
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Caption, system menu, thick frame and both boxes: 0xC0 + 0x08 + 0x04 + 0x02 + 0x01 = 0xCF in the
// third byte.
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Extended styles live in a separate word; the same bit means something else in the plain style.
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_STATICEDGE = 0x00020000;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;

// From here on the low 16 bits depend on the window class: 0x0080 is DS_MODALFRAME, BS_BITMAP or
// ES_AUTOHSCROLL.
inline constexpr uint32_t DS_MODALFRAME = 0x0080;
inline constexpr uint32_t DS_SETFONT = 0x0040;
inline constexpr uint32_t DS_CENTER = 0x0800;
inline constexpr uint32_t DS_CONTROL = 0x0400;
inline constexpr uint32_t DS_3DLOOK = 0x0004;

// The low four bits are a type number, not flags: BS_AUTORADIOBUTTON, 9, contains the bit of
// BS_DEFPUSHBUTTON. Mask with 0x000F and compare.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0000;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x0009;
inline constexpr uint32_t BS_GROUPBOX = 0x0007;
inline constexpr uint32_t BS_BITMAP = 0x0080;
inline constexpr uint32_t BS_FLAT = 0x8000;

// Also a type number, in the low five bits: SS_BITMAP, 0x0E, includes the bit of SS_RIGHT.
inline constexpr uint32_t SS_LEFT = 0x0000;
inline constexpr uint32_t SS_CENTER = 0x0001;
inline constexpr uint32_t SS_RIGHT = 0x0002;
inline constexpr uint32_t SS_BITMAP = 0x000E;
inline constexpr uint32_t SS_NOTIFY = 0x0100;
inline constexpr uint32_t SS_CENTERIMAGE = 0x0200;
inline constexpr uint32_t SS_SUNKEN = 0x1000;

inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_NUMBER = 0x2000;

inline constexpr uint32_t CBS_DROPDOWN = 0x0002;
// Contains the bit of CBS_DROPDOWN, so compare both low bits to tell the two apart.
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr uint32_t CBS_SORT = 0x0100;

inline constexpr uint32_t LBS_NOTIFY = 0x0001;
inline constexpr uint32_t LBS_SORT = 0x0002;
