// Dialog templates as a driver module carries them. The module handle a
// driver passes to DialogBoxParam points at its DialogModule, so a host's
// dialog callback can find the template it is asked to run by its name.
// Sizes and positions are dialog units.
#pragma once

#include <cstdint>

#include "HostWindow.h"
#include "WinTypes.h"

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;

struct DialogControl {
    const char* text;
    WORD id;
    DWORD style;
    int16_t x, y, width, height;
};

struct DialogTemplate {
    WORD id;
    const char* caption;
    DWORD style;
    int16_t x, y, width, height;
    WORD fontSize;
    const char* fontName;
    const DialogControl* controls;
    int32_t controlCount;
};

struct DialogModule {
    const DialogTemplate* dialogs;
    int32_t dialogCount;
};

// The template `name` (a MAKEINTRESOURCE number) of the module, or null.
inline const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name) {
    const auto* resources = static_cast<const DialogModule*>(module);
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (resources == nullptr || id > 0xFFFF) {
        return nullptr;
    }
    for (int32_t i = 0; i < resources->dialogCount; ++i) {
        if (resources->dialogs[i].id == id) {
            return &resources->dialogs[i];
        }
    }
    return nullptr;
}
