// The video codec manager: drivers registered under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Drivers32" as values
// "<type>.<handler>" (e.g. "vidc.PV10") naming a driver module file in the
// system folder, opened, messaged and closed for their hosts.
//
// A driver value must be a bare file name: it is loaded by its full path in
// the system folder, never through the library search path, and any other
// value is not opened. A module is loaded once however many opens it has:
// the first open sends DRV_LOAD (0 refuses the module) and DRV_ENABLE, every
// open DRV_OPEN with an ICOPEN whose dwFlags is the mode; every close sends
// DRV_CLOSE, and the last DRV_DISABLE and DRV_FREE before the module is
// unloaded. An open codec must not be closed while another thread messages it.
#pragma once

#include "BitmapInfo.h"
#include "CodecTypes.h"
#include "WinTypes.h"

struct CodecInstance;
using HIC = CodecInstance*;

// The system folder, where drivers live: $PV_SYSTEM_DIR, else
// $XDG_DATA_HOME/PuppetVoice/System; made when missing. The length without
// the NUL, or the size needed when `size` is too small, or 0 on failure.
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// Registers a driver module: with ICINSTALL_DRIVER, `lParam` is the module's
// file name (a bare name), and a non-empty `description` is kept under
// "drivers.desc". 1 on success, 0 otherwise.
BOOL ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, LPSTR description, UINT flags);

// Opens the driver registered for the type and handler in `mode`; null when
// there is none or it does not open.
HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode);

// ICERR_OK, or ICERR_BADHANDLE for a codec that is not open.
LRESULT ICClose(HIC codec);

// The driver's answer to the message, or ICERR_BADHANDLE.
LRESULT ICSendMessage(HIC codec, UINT message, DWORD_PTR param1, DWORD_PTR param2);

// The first driver of the type, trying the named handler first, that opens in
// `mode` and accepts the formats (ICM_DECOMPRESS_QUERY for the decompress
// modes, ICM_COMPRESS_QUERY and ICM_DRAW_QUERY for the others); null if none.
HIC ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER input,
             LPBITMAPINFOHEADER output, WORD mode);
