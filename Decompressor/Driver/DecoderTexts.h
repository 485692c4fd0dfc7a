// The decompressor's names as it reports them, and their conversions.
#pragma once

#include <cstddef>
#include <string>

#include "WinTypes.h"

inline constexpr const char16_t kDecoderFullName[] = u"PuppetVoice Decompressor";
inline constexpr const char16_t kDecoderDescription[] =
    u"Morvantis PuppetVoice Decompressor [pv10]";

// Copies text into a fixed wide field, cut to fit and always NUL-terminated.
template <size_t N>
void CopyWideText(WCHAR (&field)[N], const char16_t* text) {
    size_t n = 0;
    for (; n + 1 < N && text[n] != u'\0'; ++n) {
        field[n] = text[n];
    }
    field[n] = u'\0';
}

// The text in UTF-8, the code page the host's message boxes take.
std::string WideToUtf8(const char16_t* text);
