/*
 * Stores a row and, when the database refuses it, undoes the edit and deletes the bitmap.
 */
#include "GalleryRowStore.h"

#include <cstdio>

#include "DaoException.h"
#include "GalleryRecord.h"

bool StoreRowWithThumbnail(GalleryRecord& row, std::string bitmap, std::string* error) {
    try {
        row.Update();
        // On success the bitmap stays on disk.
        return true;
    } catch (const CDaoException& refusal) {
        if (error) *error = refusal.GetErrorText();
        row.CancelUpdate();
        if (!bitmap.empty()) std::remove(bitmap.c_str());
        return false;
    }
}
