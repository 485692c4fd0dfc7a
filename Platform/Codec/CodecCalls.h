// The codec manager's calls on an open codec, each one message to its driver.
#pragma once

#include "CodecManager.h"
#include "HostWindow.h"

// The output format for `input` (`output` null: the size of that format).
LRESULT ICDecompressGetFormat(HIC codec, LPBITMAPINFOHEADER input, LPBITMAPINFOHEADER output);
LRESULT ICDecompressGetFormatSize(HIC codec, LPBITMAPINFOHEADER input);

LRESULT ICDecompressQuery(HIC codec, LPBITMAPINFOHEADER input, LPBITMAPINFOHEADER output);
LRESULT ICDecompressBegin(HIC codec, LPBITMAPINFOHEADER input, LPBITMAPINFOHEADER output);
LRESULT ICDecompress(HIC codec, DWORD flags, LPBITMAPINFOHEADER format, LPVOID data,
                     LPBITMAPINFOHEADER outputFormat, LPVOID bits);
LRESULT ICDecompressEnd(HIC codec);

LRESULT ICDecompressExQuery(HIC codec, DWORD flags, LPBITMAPINFOHEADER source, LPVOID sourceData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER dest,
                            LPVOID destData, int xDst, int yDst, int dxDst, int dyDst);
LRESULT ICDecompressExBegin(HIC codec, DWORD flags, LPBITMAPINFOHEADER source, LPVOID sourceData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER dest,
                            LPVOID destData, int xDst, int yDst, int dxDst, int dyDst);
LRESULT ICDecompressEx(HIC codec, DWORD flags, LPBITMAPINFOHEADER source, LPVOID sourceData,
                       int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER dest,
                       LPVOID destData, int xDst, int yDst, int dxDst, int dyDst);
LRESULT ICDecompressExEnd(HIC codec);

// The driver's ICINFO; szDriver, when the driver leaves it empty, gets the
// driver's module file name. The bytes written, 0 on failure.
LRESULT ICGetInfo(HIC codec, ICINFO* info, DWORD size);

// The driver's state record (null `state`: its size) and its restore.
LRESULT ICGetState(HIC codec, LPVOID state, DWORD size);
LRESULT ICSetState(HIC codec, LPVOID state, DWORD size);

// The About box and the configuration dialog over `owner`; the Query forms
// ask whether the driver has them at all.
LRESULT ICAbout(HIC codec, HWND owner);
BOOL ICQueryAbout(HIC codec);
LRESULT ICConfigure(HIC codec, HWND owner);
BOOL ICQueryConfigure(HIC codec);
