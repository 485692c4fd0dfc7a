// The installable-driver entry: the messages every driver answers, the entry
// point a driver module exports and the default handling it falls back on.
#pragma once

#include "WinTypes.h"

// The codec manager's handle of a loaded driver module.
struct DriverHandle;
using HDRVR = DriverHandle*;

using DRIVERPROC = LRESULT (*)(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                               LPARAM lParam2);

constexpr UINT DRV_LOAD = 0x0001;
constexpr UINT DRV_ENABLE = 0x0002;
constexpr UINT DRV_OPEN = 0x0003;
constexpr UINT DRV_CLOSE = 0x0004;
constexpr UINT DRV_DISABLE = 0x0005;
constexpr UINT DRV_FREE = 0x0006;
constexpr UINT DRV_CONFIGURE = 0x0007;
constexpr UINT DRV_QUERYCONFIGURE = 0x0008;
constexpr UINT DRV_INSTALL = 0x0009;
constexpr UINT DRV_REMOVE = 0x000A;
constexpr UINT DRV_RESERVED = 0x0800;
constexpr UINT DRV_USER = 0x4000;

// The one symbol a driver module exports; the codec manager finds it by name.
extern "C" __attribute__((visibility("default"))) LRESULT DriverProc(DWORD_PTR driverId,
                                                                     HDRVR driver, UINT message,
                                                                     LPARAM lParam1,
                                                                     LPARAM lParam2);

// 1 for DRV_LOAD, DRV_FREE, DRV_ENABLE, DRV_DISABLE, DRV_OPEN and DRV_CLOSE;
// 0 for any other message.
LRESULT DefDriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                      LPARAM lParam2);
