// The three kinds of file the gallery keeps, and the table of each.
#pragma once

#include <cstdint>

enum GalleryFileType : int32_t {
    FILETYPE_PVP = 0,  // project files
    FILETYPE_HDP = 1,  // head definition packs
    FILETYPE_HAP = 2,  // head animation packs
};

// "PVP", "HDP" or "HAP"; nullptr for another value.
const char* GalleryTableName(GalleryFileType type);
