/*
 * Turns each codec call into one ICSendMessage, with pointers and sizes carried in the two integer
 * parameters. Calls with more arguments pack them into a structure on the stack and send its
 * address and size, so the codec may use that structure only during the call. Results pass through
 * unchanged except in ICGetInfo, which adjusts a bad handle and fills in a missing driver name,
 * and in the two query calls, which reduce the answer to a BOOL.
 */
#include "CodecCalls.h"

#include <string>

#include "CodecModules.h"

namespace {

DWORD_PTR Param(const void* pointer) {
    return reinterpret_cast<DWORD_PTR>(pointer);
}

LRESULT SendEx(HIC codec, UINT message, DWORD flags, LPBITMAPINFOHEADER source, LPVOID sourceData,
               int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER dest, LPVOID destData,
               int xDst, int yDst, int dxDst, int dyDst) {
    // The structure lists the destination rectangle before the source one, the reverse of the
    // parameters. All eight are ints, so a swapped pair would compile without complaint.
    ICDECOMPRESSEX ex = {flags, source, sourceData, dest, destData, xDst, yDst,
                         dxDst, dyDst,  xSrc,   ySrc,       dxSrc, dySrc};
    return ICSendMessage(codec, message, Param(&ex), sizeof ex);
}

// UTF-8 into a NUL-terminated UTF-16 field of `capacity` units, cut at a
// whole character.
void CopyToWide(const std::string& text, WCHAR* out, size_t capacity) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
        // bits: 0x1F, 0x0F or 0x07 for one, two or three. E2 82 AC has two, starts as 2, then
        // becomes 0x82 and finally 0x20AC.
        size_t extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        // The second condition stops a sequence cut off by the end of the text from reading past
        // it.
        for (size_t k = 1; k <= extra && i + k < text.size(); ++k) {
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += extra + 1;
        size_t units = code > 0xFFFF ? 2 : 1;
        // Using >= reserves the last unit for the terminator. With capacity 4 and two units
        // written, a surrogate pair no longer fits and is dropped whole, not split.
        if (n + units >= capacity) {
            break;
        }
        if (units == 2) {
            // Surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D and
            // lower ten bits 0xDE00.
            code -= 0x10000;
            out[n++] = static_cast<WCHAR>(0xD800 + (code >> 10));
            out[n++] = static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = static_cast<WCHAR>(code);
        }
    }
    out[n] = 0;
}

}  // namespace

LRESULT ICDecompressGetFormat(HIC codec, LPBITMAPINFOHEADER input, LPBITMAPINFOHEADER output) {
    return ICSendMessage(codec, ICM_DECOMPRESS_GET_FORMAT, Param(input), Param(output));
}

LRESULT ICDecompressGetFormatSize(HIC codec, LPBITMAPINFOHEADER input) {
    // A null output asks the codec for the size of its output format instead of the format itself.
    return ICDecompressGetFormat(codec, input, nullptr);
}

LRESULT ICDecompressQuery(HIC codec, LPBITMAPINFOHEADER input, LPBITMAPINFOHEADER output) {
    return ICSendMessage(codec, ICM_DECOMPRESS_QUERY, Param(input), Param(output));
}

LRESULT ICDecompressBegin(HIC codec, LPBITMAPINFOHEADER input, LPBITMAPINFOHEADER output) {
    return ICSendMessage(codec, ICM_DECOMPRESS_BEGIN, Param(input), Param(output));
}

LRESULT ICDecompress(HIC codec, DWORD flags, LPBITMAPINFOHEADER format, LPVOID data,
                     LPBITMAPINFOHEADER outputFormat, LPVOID bits) {
    // The final 0 is the chunk id, which this call has no parameter for.
    ICDECOMPRESS decompress = {flags, format, data, outputFormat, bits, 0};
    return ICSendMessage(codec, ICM_DECOMPRESS, Param(&decompress), sizeof decompress);
}

LRESULT ICDecompressEnd(HIC codec) {
    return ICSendMessage(codec, ICM_DECOMPRESS_END, 0, 0);
}

LRESULT ICDecompressExQuery(HIC codec, DWORD flags, LPBITMAPINFOHEADER source, LPVOID sourceData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER dest,
                            LPVOID destData, int xDst, int yDst, int dxDst, int dyDst) {
    return SendEx(codec, ICM_DECOMPRESSEX_QUERY, flags, source, sourceData, xSrc, ySrc, dxSrc,
                  dySrc, dest, destData, xDst, yDst, dxDst, dyDst);
}

LRESULT ICDecompressExBegin(HIC codec, DWORD flags, LPBITMAPINFOHEADER source, LPVOID sourceData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER dest,
                            LPVOID destData, int xDst, int yDst, int dxDst, int dyDst) {
    return SendEx(codec, ICM_DECOMPRESSEX_BEGIN, flags, source, sourceData, xSrc, ySrc, dxSrc,
                  dySrc, dest, destData, xDst, yDst, dxDst, dyDst);
}

LRESULT ICDecompressEx(HIC codec, DWORD flags, LPBITMAPINFOHEADER source, LPVOID sourceData,
                       int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER dest,
                       LPVOID destData, int xDst, int yDst, int dxDst, int dyDst) {
    return SendEx(codec, ICM_DECOMPRESSEX, flags, source, sourceData, xSrc, ySrc, dxSrc, dySrc,
                  dest, destData, xDst, yDst, dxDst, dyDst);
}

LRESULT ICDecompressExEnd(HIC codec) {
    return ICSendMessage(codec, ICM_DECOMPRESSEX_END, 0, 0);
}

LRESULT ICGetInfo(HIC codec, ICINFO* info, DWORD size) {
    LRESULT result = ICSendMessage(codec, ICM_GETINFO, Param(info), size);
    // Callers take the result as a count of bytes filled in, so a bad handle must read as none and
    // not as an error code.
    if (result == ICERR_BADHANDLE) {
        return 0;
    }
    // The name is filled in only when the codec left it empty, and only when both the caller's
    // buffer and the codec's answer cover a whole ICINFO; a shorter buffer would be overrun by the
    // write.
    if (info != nullptr && size >= sizeof(ICINFO) && result >= static_cast<LRESULT>(sizeof(ICINFO)) &&
        info->szDriver[0] == 0) {
        // CopyToWide counts UTF-16 units, so the field's byte size is divided by the size of one.
        CopyToWide(CodecDriverFile(codec), info->szDriver, sizeof info->szDriver / sizeof(WCHAR));
    }
    return result;
}

LRESULT ICGetState(HIC codec, LPVOID state, DWORD size) {
    return ICSendMessage(codec, ICM_GETSTATE, Param(state), size);
}

LRESULT ICSetState(HIC codec, LPVOID state, DWORD size) {
    return ICSendMessage(codec, ICM_SETSTATE, Param(state), size);
}

LRESULT ICAbout(HIC codec, HWND owner) {
    return ICSendMessage(codec, ICM_ABOUT, Param(owner), 0);
}

BOOL ICQueryAbout(HIC codec) {
    // An owner of -1 asks whether the codec has an about box without showing it; only ICERR_OK
    // counts as yes.
    return ICSendMessage(codec, ICM_ABOUT, static_cast<DWORD_PTR>(-1), 0) == ICERR_OK;
}

LRESULT ICConfigure(HIC codec, HWND owner) {
    return ICSendMessage(codec, ICM_CONFIGURE, Param(owner), 0);
}

BOOL ICQueryConfigure(HIC codec) {
    // The same -1 probe as in ICQueryAbout, here for the configuration dialog.
    return ICSendMessage(codec, ICM_CONFIGURE, static_cast<DWORD_PTR>(-1), 0) == ICERR_OK;
}
