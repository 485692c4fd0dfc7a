// The video codec protocol between the codec manager and a driver: the
// records passed with the messages, laid out as on 64-bit Windows, and the
// message, mode, flag and result values.
#pragma once

#include <cstddef>

#include "BitmapInfo.h"
#include "DriverEntry.h"
#include "WinTypes.h"

// The first character is the lowest byte: 'v' is 0x76 and 'c' is 0x63, which makes the value
// 0x63646976.
constexpr FOURCC ICTYPE_VIDEO = mmioFOURCC('v', 'i', 'd', 'c');
constexpr DWORD ICVERSION = 0x0104;

// Sent with DRV_OPEN as lParam2; dwFlags is the open mode.
struct ICOPEN {
    // Set to the size of the whole record, 56, by OpenCodec.
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwVersion;
    DWORD dwFlags;
    // Five DWORDs end at byte 20; four bytes of padding bring this eight-byte field to 24.
    LRESULT dwError;
    LPVOID pV1Reserved;
    LPVOID pV2Reserved;
    // Ends at byte 52, and the record is padded to 56 to keep its eight-byte alignment.
    DWORD dnDevNode;
};

// Six DWORDs take 24 bytes. The texts are in two-byte characters: 16 of them reach byte 56, 128
// more reach 312 and the last 128 end at 568.
struct ICINFO {
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwVersion;
    DWORD dwVersionICM;
    WCHAR szName[16];
    WCHAR szDescription[128];
    WCHAR szDriver[128];
};

// lParam1 of ICM_DECOMPRESS (lParam2 its size).
struct ICDECOMPRESS {
    // Four bytes of padding follow, so that the pointers start at byte 8.
    DWORD dwFlags;
    LPBITMAPINFOHEADER lpbiInput;
    LPVOID lpInput;
    LPBITMAPINFOHEADER lpbiOutput;
    LPVOID lpOutput;
    DWORD ckid;
};

// lParam1 of the ICM_DECOMPRESSEX messages (lParam2 its size).
struct ICDECOMPRESSEX {
    DWORD dwFlags;
    LPBITMAPINFOHEADER lpbiSrc;
    LPVOID lpSrc;
    LPBITMAPINFOHEADER lpbiDst;
    LPVOID lpDst;
    // The destination rectangle comes before the source one here, while the ICDecompressEx calls
    // take the source first. Mixing up the two orders still compiles, since all eight fields are
    // ints.
    int xDst;
    int yDst;
    int dxDst;
    int dyDst;
    int xSrc;
    int ySrc;
    int dxSrc;
    int dySrc;
};

// Host and driver are separate modules that read the same bytes, so a changed field type or order
// has to stop the build.
static_assert(sizeof(ICOPEN) == 56 && offsetof(ICOPEN, dwError) == 24 &&
              offsetof(ICOPEN, dnDevNode) == 48);
static_assert(sizeof(ICINFO) == 568 && offsetof(ICINFO, szName) == 24 &&
              offsetof(ICINFO, szDescription) == 56 && offsetof(ICINFO, szDriver) == 312);
static_assert(sizeof(ICDECOMPRESS) == 48 && offsetof(ICDECOMPRESS, lpbiInput) == 8 &&
              offsetof(ICDECOMPRESS, ckid) == 40);
static_assert(sizeof(ICDECOMPRESSEX) == 72 && offsetof(ICDECOMPRESSEX, xDst) == 40 &&
              offsetof(ICDECOMPRESSEX, xSrc) == 56);

// Open modes (ICOPEN dwFlags).
constexpr UINT ICMODE_COMPRESS = 1;
constexpr UINT ICMODE_DECOMPRESS = 2;
constexpr UINT ICMODE_FASTDECOMPRESS = 3;
// ICLocate treats this mode like the decompress modes when it picks its query.
constexpr UINT ICMODE_QUERY = 4;
constexpr UINT ICMODE_FASTCOMPRESS = 5;
constexpr UINT ICMODE_DRAW = 8;

// ICInstall flags.
constexpr UINT ICINSTALL_FUNCTION = 0x0001;
// The one value ICInstall accepts; it compares for equality, so this flag combined with another is
// refused.
constexpr UINT ICINSTALL_DRIVER = 0x0002;

// ICDECOMPRESS and ICDECOMPRESSEX dwFlags.
constexpr DWORD ICDECOMPRESS_HURRYUP = 0x80000000;
constexpr DWORD ICDECOMPRESS_UPDATE = 0x40000000;
constexpr DWORD ICDECOMPRESS_PREROLL = 0x20000000;
constexpr DWORD ICDECOMPRESS_NULLFRAME = 0x10000000;
// Each of these flags is a bit of its own and they combine with |: ICDECOMPRESS_HURRYUP with this
// one gives 0x88000000.
constexpr DWORD ICDECOMPRESS_NOTKEYFRAME = 0x08000000;

// Results.
constexpr LRESULT ICERR_OK = 0;
// ICLocate accepts a driver only on ICERR_OK, so the positive results count as a refusal there
// just as the negative ones do.
constexpr LRESULT ICERR_DONTDRAW = 1;
constexpr LRESULT ICERR_NEWPALETTE = 2;
constexpr LRESULT ICERR_GOTOKEYFRAME = 3;
constexpr LRESULT ICERR_STOPDRAWING = 4;
constexpr LRESULT ICERR_UNSUPPORTED = -1;
constexpr LRESULT ICERR_BADFORMAT = -2;
constexpr LRESULT ICERR_MEMORY = -3;
constexpr LRESULT ICERR_INTERNAL = -4;
constexpr LRESULT ICERR_BADFLAGS = -5;
constexpr LRESULT ICERR_BADPARAM = -6;
constexpr LRESULT ICERR_BADSIZE = -7;
// Also the manager's own answer, from CloseCodec and SendCodecMessage, for a handle that is not
// open.
constexpr LRESULT ICERR_BADHANDLE = -8;
constexpr LRESULT ICERR_CANTUPDATE = -9;
constexpr LRESULT ICERR_ABORT = -10;
constexpr LRESULT ICERR_ERROR = -100;

// Codec messages.
constexpr UINT ICM_USER = DRV_USER;
// 0x4000 + 0x1000 = 0x5000, the base of the state, info, dialog and quality messages below.
constexpr UINT ICM_RESERVED = DRV_USER + 0x1000;

// The offsets are part of the protocol between separately built modules: they have gaps and must
// not be renumbered.
constexpr UINT ICM_COMPRESS_GET_FORMAT = ICM_USER + 4;
constexpr UINT ICM_COMPRESS_GET_SIZE = ICM_USER + 5;
constexpr UINT ICM_COMPRESS_QUERY = ICM_USER + 6;
constexpr UINT ICM_COMPRESS_BEGIN = ICM_USER + 7;
constexpr UINT ICM_COMPRESS = ICM_USER + 8;
constexpr UINT ICM_COMPRESS_END = ICM_USER + 9;
constexpr UINT ICM_DECOMPRESS_GET_FORMAT = ICM_USER + 10;
constexpr UINT ICM_DECOMPRESS_QUERY = ICM_USER + 11;
constexpr UINT ICM_DECOMPRESS_BEGIN = ICM_USER + 12;
constexpr UINT ICM_DECOMPRESS = ICM_USER + 13;
constexpr UINT ICM_DECOMPRESS_END = ICM_USER + 14;
constexpr UINT ICM_DRAW_BEGIN = ICM_USER + 15;
constexpr UINT ICM_DRAW_START = ICM_USER + 18;
constexpr UINT ICM_DRAW_STOP = ICM_USER + 19;
constexpr UINT ICM_DRAW_END = ICM_USER + 21;
constexpr UINT ICM_DECOMPRESS_SET_PALETTE = ICM_USER + 29;
constexpr UINT ICM_DECOMPRESS_GET_PALETTE = ICM_USER + 30;
constexpr UINT ICM_DRAW_QUERY = ICM_USER + 31;
constexpr UINT ICM_DRAW = ICM_USER + 33;
constexpr UINT ICM_GETDEFAULTKEYFRAMERATE = ICM_USER + 42;
constexpr UINT ICM_DRAW_SUGGESTFORMAT = ICM_USER + 50;
// Begin comes before query in this group, the reverse of ICM_DECOMPRESS_QUERY and
// ICM_DECOMPRESS_BEGIN.
constexpr UINT ICM_DECOMPRESSEX_BEGIN = ICM_USER + 60;
constexpr UINT ICM_DECOMPRESSEX_QUERY = ICM_USER + 61;
constexpr UINT ICM_DECOMPRESSEX = ICM_USER + 62;
constexpr UINT ICM_DECOMPRESSEX_END = ICM_USER + 63;
constexpr UINT ICM_SET_STATUS_PROC = ICM_USER + 72;

constexpr UINT ICM_GETSTATE = ICM_RESERVED + 0;
constexpr UINT ICM_SETSTATE = ICM_RESERVED + 1;
constexpr UINT ICM_GETINFO = ICM_RESERVED + 2;
constexpr UINT ICM_CONFIGURE = ICM_RESERVED + 10;
constexpr UINT ICM_ABOUT = ICM_RESERVED + 11;
constexpr UINT ICM_GETDEFAULTQUALITY = ICM_RESERVED + 30;
constexpr UINT ICM_GETQUALITY = ICM_RESERVED + 31;
constexpr UINT ICM_SETQUALITY = ICM_RESERVED + 32;

// Checks samples of both groups against their final values, for example 0x4000 + 11 = 0x400B and
// 0x5000 + 32 = 0x5020.
static_assert(ICM_DECOMPRESS_QUERY == 0x400B && ICM_DRAW_SUGGESTFORMAT == 0x4032 &&
              ICM_DECOMPRESSEX_END == 0x403F && ICM_SET_STATUS_PROC == 0x4048 &&
              ICM_GETINFO == 0x5002 && ICM_ABOUT == 0x500B && ICM_SETQUALITY == 0x5020);
