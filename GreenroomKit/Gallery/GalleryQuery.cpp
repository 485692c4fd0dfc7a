/*
 * Builds the DaoSelect values that record sets are opened with. Category, SingleFile and Where
 * each start from WholeTable, which rejects an unknown type, and add a condition with its
 * parameters. OrderedBy takes a finished selection and works out the type again from its table
 * name.
 */
#include "GalleryQuery.h"

#include <sqlite3.h>
#include <strings.h>

#include <cstring>

#include "DaoException.h"
#include "GalleryColumns.h"
#include "JetWhere.h"

namespace GalleryQuery {

namespace {

GalleryFileType TypeOf(const DaoSelect& select) {
    for (GalleryFileType type : {FILETYPE_PVP, FILETYPE_HDP, FILETYPE_HAP}) {
        if (select.table == GalleryTableName(type)) {
            return type;
        }
    }
    throw CDaoException(SQLITE_ERROR, "not a gallery table: " + select.table);
}

}  // namespace

DaoSelect WholeTable(GalleryFileType type) {
    const char* table = GalleryTableName(type);
    if (table == nullptr) {
        throw CDaoException(SQLITE_ERROR, "not a gallery file type");
    }
    return DaoSelect{table, {}, {}, {}};
}

DaoSelect Category(GalleryFileType type, int categoryId) {
    DaoSelect select = WholeTable(type);
    if (categoryId != -1) {
        // Reached for a real id only; with -1 the selection keeps its empty condition and so
        // covers the whole table.
        select.where = "\"categoryid\" = ?";
        select.params.emplace_back(static_cast<int64_t>(categoryId));
    }
    return select;
}

DaoSelect SingleFile(GalleryFileType type, const std::string& folder, const std::string& name) {
    DaoSelect select = WholeTable(type);
    select.where = "\"filename\" = ? AND \"filefolder\" = ?";
    // Bound by position, so name comes first as in the condition, the reverse of the argument
    // order.
    select.params = {name, folder};
    return select;
}

DaoSelect Where(GalleryFileType type, std::string_view where) {
    DaoSelect select = WholeTable(type);
    if (where.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        JetWhereSql sql = TranslateJetWhere(where, GalleryTableFields(type));
        select.where = std::move(sql.sql);
        select.params = std::move(sql.params);
    }
    return select;
}

DaoSelect OrderedBy(DaoSelect select, std::string_view column) {
    for (const DaoFieldInfo& field : GalleryTableFields(TypeOf(select))) {
        // The lengths must agree first, as strncasecmp alone would let "cat" match "category". The
        // list's own spelling is then stored, not the caller's text.
        if (column.size() == strlen(field.name) &&
            strncasecmp(field.name, column.data(), column.size()) == 0) {
            select.orderColumn = field.name;
            return select;
        }
    }
    throw CDaoException(SQLITE_ERROR, "no such column: " + std::string(column));
}

}  // namespace GalleryQuery
