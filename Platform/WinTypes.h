// The integer and handle-sized types of the Windows interfaces our platform
// layers keep the shape of, with their Windows sizes (LONG is 32 bits even
// where long is 64; the _PTR and result types are pointer-sized).
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using WCHAR = char16_t;
using FOURCC = DWORD;

using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using LRESULT = LONG_PTR;
using LPARAM = LONG_PTR;
using WPARAM = UINT_PTR;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

// A module handle (the value a driver is given for its own module).
using HINSTANCE = void*;

// A four-character code, first character in the lowest byte.
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) |
           static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8 |
           static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16 |
           static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24;
}

static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WORD) == 2);
static_assert(sizeof(LRESULT) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*) &&
              sizeof(DWORD_PTR) == sizeof(void*));
