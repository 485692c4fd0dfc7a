/*
 * Maps the use-SSE flag to a software device and hands that device over to a new head renderer. A
 * bad_alloc raised while either is built becomes a null result here instead of travelling on to
 * the caller.
 */
#include "DecoderDevice.h"

#include <new>
#include <utility>

#include "SoftDeviceGeneric.h"
#include "SoftDeviceP3.h"

std::unique_ptr<SoftDevice> CreateDecoderDevice(int32_t useSse) {
    try {
        if (useSse == 1 || useSse == 2) {
            return std::make_unique<SoftDeviceP3>();
        }
        return std::make_unique<SoftDeviceGeneric>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<SoftHeadRenderer> CreateDecoderRenderer(FaceModel* model, int32_t useSse) {
    std::unique_ptr<SoftDevice> device = CreateDecoderDevice(useSse);
    if (device == nullptr) {
        return nullptr;
    }
    try {
        return std::make_unique<SoftHeadRenderer>(model, std::move(device));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
