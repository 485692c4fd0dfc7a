// The selections the gallery opens its record sets with. Every value is a
// bound parameter; table and column names come from the gallery's own lists.
#pragma once

#include <string>
#include <string_view>

#include "DaoValue.h"
#include "GalleryFileType.h"

namespace GalleryQuery {

// Every row of the type's table.
DaoSelect WholeTable(GalleryFileType type);

// The rows of one category id; -1 stands for every category.
DaoSelect Category(GalleryFileType type, int categoryId);

// The rows of one file: "filename" and "filefolder" equal to name and folder
// exactly (file names tell case apart).
DaoSelect SingleFile(GalleryFileType type, const std::string& folder, const std::string& name);

// The rows a WHERE text of the query dialog picks (see JetWhere.h); an empty
// text picks every row. Throws CDaoException for a text that is refused.
DaoSelect Where(GalleryFileType type, std::string_view where);

// `select` ordered by one of its table's columns, texts compared as Jet
// does (case folded). Throws CDaoException for a column the table lacks.
DaoSelect OrderedBy(DaoSelect select, std::string_view column);

}  // namespace GalleryQuery
