// The decompressor's answer to each driver and codec message.
#include "DecoderDriverProc.h"

#include "CpuPath.h"
#include "DecoderDialogs.h"
#include "DecoderInstance.h"

namespace {

constexpr LPARAM kQueryOnly = -1;  // lParam1 of an About or Configure query

// With flags of 0 the hurry-up test in DecompressFrame cannot hold, so a frame sent by the plain
// message is not skipped for haste.
DecompressArgs FromDecompress(const ICDECOMPRESS* d) {
    // The plain message's flags are not passed on.
    return DecompressArgs{0,       d->lpbiInput, d->lpInput,     kWholePicture,
                          d->lpbiOutput, d->lpOutput,  kWholePicture};
}

// Reads through d at once, so the caller tests lParam1 for null first.
DecompressArgs FromDecompressEx(const ICDECOMPRESSEX* d) {
    return DecompressArgs{d->dwFlags,
                          d->lpbiSrc,
                          d->lpSrc,
                          {d->xSrc, d->ySrc, d->dxSrc, d->dySrc},
                          d->lpbiDst,
                          d->lpDst,
                          {d->xDst, d->yDst, d->dxDst, d->dyDst}};
}

// The header messages: lParam1 the input, lParam2 the output (or null).
DecompressArgs FromHeaders(LPARAM lParam1, LPARAM lParam2) {
    // The data pointers stay null because query and begin look only at the headers and the source
    // rectangle.
    return DecompressArgs{0,       reinterpret_cast<BITMAPINFOHEADER*>(lParam1), nullptr,
                          kWholePicture, reinterpret_cast<BITMAPINFOHEADER*>(lParam2), nullptr,
                          kWholePicture};
}

}  // namespace

// Dispatches in three stages: messages that can be answered without an instance, then the rest of
// the general driver messages, then codec messages that call into the instance. Moving a case
// between stages changes whether it needs an open id.
LRESULT DecoderDriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1,
                          LPARAM lParam2) {
    auto* instance = reinterpret_cast<DecoderInstance*>(driverId);
    // Ids 0 and 1 are not pointers, so instance may be dereferenced only when this is true.
    bool open = driverId != 0 && driverId != 1;
    switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
        return 1;
    case DRV_OPEN:
        // The pointer goes back as the driver id that later messages bring in driverId. A refused
        // open gives null, which the host reads as 0, a failed open.
        return reinterpret_cast<LRESULT>(DecoderInstance::Open(
            reinterpret_cast<ICOPEN*>(lParam2), DecoderDriverProc, HasUsableSse()));
    case DRV_CLOSE:
        // Close accepts null, so closing id 0 or 1 frees nothing and still answers 1.
        return DecoderInstance::Close(open ? instance : nullptr);
    case ICM_DRAW_START:
    case ICM_DRAW_STOP:
    case ICM_DRAW_SUGGESTFORMAT:
        // These codes lie above ICM_USER, so without this case they would pass the test below and
        // end as unsupported.
        return DefDriverProc(driverId, driver, message, lParam1, lParam2);
    case ICM_SET_STATUS_PROC:
        // The status callback is accepted but not kept, so it is not called.
        return ICERR_OK;
    case ICM_CONFIGURE:
        // A query is answered without showing anything; otherwise lParam1 is the owner window.
        return lParam1 == kQueryOnly ? ICERR_OK
                                     : ShowConfigureDialog(reinterpret_cast<HWND>(lParam1),
                                                           reinterpret_cast<LPARAM>(instance));
    case ICM_ABOUT:
        return lParam1 == kQueryOnly ? ICERR_OK : ShowAboutBox(reinterpret_cast<HWND>(lParam1));
    default:
        break;
    }
    // What remains below ICM_USER is general driver traffic, which gets the default handling even
    // without an instance.
    if (message < ICM_USER) {
        return DefDriverProc(driverId, driver, message, lParam1, lParam2);
    }
    // Every codec message from here on needs an open instance.
    if (!open) {
        return ICERR_UNSUPPORTED;
    }
    switch (message) {
    case ICM_DECOMPRESS_GET_FORMAT:
        return instance->DecompressGetFormat(reinterpret_cast<BITMAPINFOHEADER*>(lParam1),
                                             reinterpret_cast<BITMAPINFOHEADER*>(lParam2));
    case ICM_DECOMPRESS_QUERY:
        return instance->DecompressQuery(FromHeaders(lParam1, lParam2));
    case ICM_DECOMPRESS_BEGIN:
        return instance->DecompressBegin(FromHeaders(lParam1, lParam2));
    case ICM_DECOMPRESS:
        if (lParam1 == 0) {
            return ICERR_BADPARAM;
        }
        return instance->Decompress(FromDecompress(reinterpret_cast<ICDECOMPRESS*>(lParam1)));
    case ICM_DECOMPRESS_END:
    case ICM_DECOMPRESSEX_END:
        // Both message families share one begun state, so either end message closes a
        // decompression started by either begin.
        return instance->DecompressEnd();
    case ICM_DECOMPRESSEX_BEGIN:
    case ICM_DECOMPRESSEX_QUERY:
    case ICM_DECOMPRESSEX: {
        if (lParam1 == 0) {
            return ICERR_BADPARAM;
        }
        // The three extended messages carry the same structure, so it is unpacked once and message
        // then picks the method.
        DecompressArgs args = FromDecompressEx(reinterpret_cast<ICDECOMPRESSEX*>(lParam1));
        if (message == ICM_DECOMPRESSEX_BEGIN) {
            return instance->DecompressBegin(args);
        }
        if (message == ICM_DECOMPRESSEX_QUERY) {
            return instance->DecompressQuery(args);
        }
        return instance->Decompress(args);
    }
    case ICM_GETSTATE:
        return instance->GetState(reinterpret_cast<void*>(lParam1), lParam2);
    case ICM_SETSTATE:
        return instance->SetState(reinterpret_cast<const void*>(lParam1), lParam2);
    case ICM_GETINFO:
        return instance->GetInfo(reinterpret_cast<ICINFO*>(lParam1), lParam2);
    default:
        // Compression, drawing, palettes, key frames, quality and anything unknown.
        return ICERR_UNSUPPORTED;
    }
}
