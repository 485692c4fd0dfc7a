// One row a query found, as the result list keeps it (the item data of its
// list row).
#pragma once

#include <cstdint>
#include <string>

#include "GalleryFileType.h"
#include "OleDateTime.h"

struct QueryResultItem {
    std::string name;         // "filename"
    std::string folder;       // "filefolder"
    int32_t imageIndex = -1;  // in the result's thumbnail list
    double size = 0;          // bytes
    int32_t fileType = FILETYPE_HDP;  // the table the row came from
    COleDateTime date;        // the file's modification time
};
