/*
 * Gives a driver its fallback answers, so that it needs code only for the messages it treats
 * specially.
 */
#include "DriverEntry.h"

LRESULT DefDriverProc(DWORD_PTR /*driverId*/, HDRVR /*driver*/, UINT message, LPARAM /*lParam1*/,
                      LPARAM /*lParam2*/) {
    switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_OPEN:
    case DRV_CLOSE:
        // The manager takes 0 from DRV_LOAD or DRV_OPEN as a refusal. From DRV_OPEN this 1 becomes
        // the driver id.
        return 1;
    default:
        return 0;
    }
}
