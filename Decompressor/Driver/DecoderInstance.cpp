// An instance's life and its informational messages.
#include "DecoderInstance.h"

#include <cstring>
#include <new>

#include "DecoderTexts.h"

DecoderInstance* DecoderInstance::Open(ICOPEN* open, DRIVERPROC procedure, int32_t useSse) {
    if (open == nullptr || open->fccType != ICTYPE_VIDEO || (open->dwFlags & ICMODE_COMPRESS)) {
        return nullptr;
    }
    // The nothrow form gives null when memory is short, so the failure can be reported in dwError
    // instead of as an exception.
    DecoderInstance* instance = new (std::nothrow) DecoderInstance();
    if (instance == nullptr) {
        open->dwError = ICERR_MEMORY;
        return nullptr;
    }
    instance->m_type = ICTYPE_VIDEO;
    instance->m_procedure = procedure;
    instance->m_openFlags = open->dwFlags;
    instance->m_useSse = useSse;
    open->dwError = ICERR_OK;
    return instance;
}

// Deleting null does nothing, so a close without an instance also returns 1.
LRESULT DecoderInstance::Close(DecoderInstance* instance) {
    if (instance != nullptr && instance->m_begun) {
        instance->DecompressEnd();
    }
    delete instance;
    return 1;
}

LRESULT DecoderInstance::GetState(void* buffer, LPARAM size) const {
    // No buffer or a size of 0 asks for the size. Since the state is 8 bytes, a size of 4 returns
    // 0 and writes nothing, while 8 or more copies it.
    if (buffer == nullptr || size == 0) {
        return sizeof(DecoderState);
    }
    if (size < static_cast<LPARAM>(sizeof(DecoderState))) {
        return 0;
    }
    std::memcpy(buffer, &m_state, sizeof(DecoderState));
    return sizeof(DecoderState);
}

LRESULT DecoderInstance::SetState(const void* buffer, LPARAM size) {
    // Null restores the default state, whatever the size says.
    if (buffer == nullptr) {
        m_state = kDefaultDecoderState;
        return sizeof(DecoderState);
    }
    if (size < static_cast<LPARAM>(sizeof(DecoderState))) {
        return 0;
    }
    // The bytes go into a local first, so a state with a foreign fourcc is refused while m_state
    // keeps its old value.
    DecoderState state;
    std::memcpy(&state, buffer, sizeof state);
    if (state.fourcc != kFourCCPv10) {
        return 0;
    }
    m_state = state;
    return sizeof(DecoderState);
}

LRESULT DecoderInstance::GetInfo(ICINFO* info, LPARAM size) const {
    if (info == nullptr) {
        return sizeof(ICINFO);
    }
    // A short buffer is refused before any field is written.
    if (size < static_cast<LPARAM>(sizeof(ICINFO))) {
        return 0;
    }
    info->dwSize = sizeof(ICINFO);
    info->fccType = ICTYPE_VIDEO;
    info->fccHandler = kFourCCPv10;
    info->dwFlags = 0;
    info->dwVersion = 0;
    info->dwVersionICM = ICVERSION;
    // Names longer than their fields are cut, still ending in NUL.
    CopyWideText(info->szName, kDecoderFullName);
    CopyWideText(info->szDescription, kDecoderDescription);
    return sizeof(ICINFO);
}
