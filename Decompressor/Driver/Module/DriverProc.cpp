// The module's entry: routes the codec manager's messages over the driver
// procedure table. Exceptions never leave it.
#include "DecoderDriverProc.h"
#include "DecoderInstance.h"

#include <new>

// The nullptr ends the table: both loops over it stop there, so it must stay last.
const DRIVERPROC DriverProcTable[] = {DecoderDriverProc, nullptr};

namespace {

// Sends the message to every table procedure; 0 when any answers 0.
LRESULT SendToAll(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2) {
    LRESULT result = 1;
    for (const DRIVERPROC* proc = DriverProcTable; *proc != nullptr; ++proc) {
        // A 0 is noted but does not end the loop, so the procedures after it still get the
        // message.
        if ((*proc)(driverId, driver, message, lParam1, lParam2) == 0) {
            result = 0;
        }
    }
    return result;
}

LRESULT Route(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2) {
    switch (message) {
    case DRV_LOAD:
        return SendToAll(driverId, driver, message, lParam1, lParam2);
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE:
        // The answers are dropped: these messages give 1 even when a procedure answers 0, unlike
        // DRV_LOAD.
        SendToAll(driverId, driver, message, lParam1, lParam2);
        return 1;
    case DRV_CONFIGURE:
    case DRV_INSTALL:
    case DRV_REMOVE:
        return 1;
    case DRV_QUERYCONFIGURE:
        return 0;
    case DRV_OPEN:
        // Without open parameters no procedure is asked; the 1 becomes a driver id that names no
        // instance, which the default case tells apart.
        if (lParam2 == 0) {
            return 1;
        }
        for (const DRIVERPROC* proc = DriverProcTable; *proc != nullptr; ++proc) {
            LRESULT instance = (*proc)(driverId, driver, message, lParam1, lParam2);
            if (instance != 0) {
                return instance;
            }
        }
        return 0;
    default:
        // Ids 0 and 1 are no instance addresses and go to DefDriverProc. Any other id is cast to a
        // DecoderInstance pointer, so a table procedure has to answer DRV_OPEN with such an
        // address.
        if (driverId != 0 && driverId != 1) {
            DRIVERPROC proc = reinterpret_cast<DecoderInstance*>(driverId)->GetProcedure();
            return proc(driverId, driver, message, lParam1, lParam2);
        }
        return DefDriverProc(driverId, driver, message, lParam1, lParam2);
    }
}

}  // namespace

extern "C" LRESULT DriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                              LPARAM lParam2) {
    try {
        return Route(driverId, driver, message, lParam1, lParam2);
    } catch (const std::bad_alloc&) {
        // From ICM_USER on, the result is an ICERR code; below it, 0 stands for failure, so a
        // DRV_OPEN that runs out of memory opens nothing.
        return message >= ICM_USER ? ICERR_MEMORY : 0;
    } catch (...) {
        return message >= ICM_USER ? ICERR_INTERNAL : 0;
    }
}
