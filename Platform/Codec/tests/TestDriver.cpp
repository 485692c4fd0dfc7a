// A driver module for the codec manager's tests. It appends each message it
// gets to the file named by $PV_TEST_DRIVER_LOG, and behaves by the handler
// it is opened for: "SHUT" refuses to open, "FAIL" refuses every format.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CodecTypes.h"
#include "HostWindow.h"

namespace {

// One per successful DRV_OPEN. Its address is the id that open returns, and it comes back as
// driverId with later messages until DRV_CLOSE deletes it. The fifth byte ends the four-character
// code, so the handler can be compared and logged as a C string.
struct Instance {
    char handler[5];
};

// Opens and closes the file for each line, so a test can read the log while the driver is still
// loaded. With the variable unset or the file not openable, nothing is logged and the driver goes
// on.
void Log(const std::string& line) {
    const char* path = getenv("PV_TEST_DRIVER_LOG");
    if (FILE* log = path != nullptr ? fopen(path, "a") : nullptr) {
        fprintf(log, "%s\n", line.c_str());
        fclose(log);
    }
}

// The value given to EndDialog, 1 for OK and 0 for Cancel, becomes the result of ICM_CONFIGURE.
INT_PTR ConfigureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == WM_INITDIALOG) {
        return 1;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, wParam == IDOK ? 1 : 0);
        return 1;
    }
    return 0;
}

}  // namespace

LRESULT DriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                   LPARAM lParam2) {
    auto* instance = reinterpret_cast<Instance*>(driverId);
    switch (message) {
    case DRV_LOAD:
        Log("LOAD");
        // The variable's presence decides, whatever its value. LOAD is logged before the refusal,
        // so a test sees the attempt.
        return getenv("PV_TEST_DRIVER_REFUSE_LOAD") != nullptr ? 0 : 1;
    case DRV_ENABLE:
        Log("ENABLE");
        return 1;
    case DRV_DISABLE:
        Log("DISABLE");
        return 1;
    case DRV_FREE:
        Log("FREE");
        return 1;
    case DRV_OPEN: {
        auto* open = reinterpret_cast<ICOPEN*>(lParam2);
        if (open == nullptr) {
            return 1;
        }
        auto* made = new Instance;
        memcpy(made->handler, &open->fccHandler, 4);
        made->handler[4] = '\0';
        Log(std::string("OPEN ") + made->handler + " " + std::to_string(open->dwFlags));
        // The OPEN line is already written here, so a refused open leaves a trace but no CLOSE.
        // The size check catches a caller whose ICOPEN has another layout.
        if (strcmp(made->handler, "SHUT") == 0 || open->dwSize != sizeof(ICOPEN)) {
            delete made;
            return 0;
        }
        return reinterpret_cast<LRESULT>(made);
    }
    case DRV_CLOSE:
        Log(std::string("CLOSE ") + instance->handler);
        delete instance;
        return 1;
    case ICM_DECOMPRESS_QUERY:
        return strcmp(instance->handler, "FAIL") == 0 ? ICERR_BADFORMAT : ICERR_OK;
    case ICM_DECOMPRESS: {
        auto* d = reinterpret_cast<ICDECOMPRESS*>(lParam1);
        if (lParam2 != sizeof(ICDECOMPRESS)) {
            return ICERR_BADPARAM;
        }
        // Decompressing is a plain copy of biSizeImage bytes, so the output buffer must hold at
        // least as many.
        memcpy(d->lpOutput, d->lpInput, d->lpbiInput->biSizeImage);
        Log("DECOMPRESS " + std::to_string(d->dwFlags) + " " + std::to_string(d->lpbiOutput->biWidth));
        return ICERR_OK;
    }
    case ICM_DECOMPRESSEX: {
        auto* d = reinterpret_cast<ICDECOMPRESSEX*>(lParam1);
        if (lParam2 != sizeof(ICDECOMPRESSEX)) {
            return ICERR_BADPARAM;
        }
        char line[160];
        // Only the arguments are recorded, no pixels are written. The longest line has 125
        // characters: eight numbers of up to 11, eight hex digits and the words between.
        snprintf(line, sizeof line, "DECOMPRESSEX %08x src %d %d %d %d dst %d %d %d %d",
                 static_cast<unsigned>(d->dwFlags), d->xSrc, d->ySrc, d->dxSrc, d->dySrc, d->xDst,
                 d->yDst, d->dxDst, d->dyDst);
        Log(line);
        return ICERR_OK;
    }
    case ICM_GETINFO: {
        auto* info = reinterpret_cast<ICINFO*>(lParam1);
        // A null buffer asks for the size needed. One that is too short gets 0 and stays
        // untouched.
        if (info == nullptr) {
            return sizeof(ICINFO);
        }
        if (static_cast<size_t>(lParam2) < sizeof(ICINFO)) {
            return 0;
        }
        info->dwSize = sizeof(ICINFO);
        info->fccType = ICTYPE_VIDEO;
        memcpy(&info->fccHandler, instance->handler, 4);
        memcpy(info->szName, u"Test", sizeof u"Test");
        return sizeof(ICINFO);
    }
    case ICM_ABOUT:
        // By convention -1 asks whether the box exists, so it must be answered without showing a
        // window.
        if (lParam1 != -1) {
            MessageBoxA(reinterpret_cast<HWND>(lParam1), "About the test driver", "Test driver",
                        MB_ICONINFORMATION);
        }
        return ICERR_OK;
    case ICM_CONFIGURE:
        if (lParam1 == -1) {
            return ICERR_OK;
        }
        return DialogBoxParam(nullptr, MAKEINTRESOURCE(101), reinterpret_cast<HWND>(lParam1),
                              ConfigureProc, driverId);
    default:
        return DefDriverProc(driverId, driver, message, lParam1, lParam2);
    }
}
