// Storing a row together with the thumbnail bitmap just made for it. A bitmap
// is never left without a row that names it: when the database refuses the
// row (a path longer than its column holds, a failing write) the bitmap goes.
#pragma once

#include <string>

class GalleryRecord;

// Update()s the row in edit or add mode. When that is refused, the edit is
// cancelled, `bitmap` (empty: none was made) is removed and the answer is
// false, with the database's text in `error` when given; the refusal itself
// goes no further. `bitmap` is taken by value: it is mostly the row's own
// [tpfilepath], which the cancel restores.
bool StoreRowWithThumbnail(GalleryRecord& row, std::string bitmap, std::string* error = nullptr);
