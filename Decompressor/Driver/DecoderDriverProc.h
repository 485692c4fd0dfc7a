// The decompressor's driver procedure and the table DriverProc routes over.
#pragma once

#include "CodecTypes.h"

// Every message of one open, by the driver id DRV_OPEN returned (the
// instance), or for the module (ids 0 and 1).
LRESULT DecoderDriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                          LPARAM lParam2);

// The driver procedures of the module, ending in null.
extern const DRIVERPROC DriverProcTable[];
