#include "GalleryRowStore.h"

#include <cstdio>

#include "DaoException.h"
#include "GalleryRecord.h"

bool StoreRowWithThumbnail(GalleryRecord& row, std::string bitmap) {
    try {
        row.Update();
        return true;
    } catch (const CDaoException&) {
        row.CancelUpdate();
        if (!bitmap.empty()) std::remove(bitmap.c_str());
        return false;
    }
}
