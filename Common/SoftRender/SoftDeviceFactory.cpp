/*
 * Turns a processor path into a device the caller owns. A constructor that cannot get its first
 * frame throws std::bad_alloc, which becomes null here instead of reaching the caller.
 */
#include "SoftDeviceFactory.h"

#include <new>

#include "SoftDeviceGeneric.h"
#include "SoftDeviceP3.h"
#include "SoftDeviceP4.h"

std::unique_ptr<SoftDevice> CreateSoftDevice(CpuPath path) {
    try {
        switch (path) {
            case CPU_PATH_GENERIC:
                return std::make_unique<SoftDeviceGeneric>();
            case CPU_PATH_P3:
                return std::make_unique<SoftDeviceP3>();
            case CPU_PATH_P4:
                return std::make_unique<SoftDeviceP4>();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return nullptr;
}
