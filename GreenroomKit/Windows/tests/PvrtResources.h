// The program's resource library from the staged program folder, made the
// resource handle.
#pragma once

#include <memory>

#include "AfxResources.h"
#include "ResourceLibrary.h"

inline const ResourceLibrary* PvrtResources() {
    static std::unique_ptr<ResourceLibrary> library = ResourceLibrary::Load(PV_STAGE_DIR "/pvrt.dll");
    AfxSetResourceHandle(library.get());
    return library.get();
}
