// A WHERE text of the gallery's query dialog. What it turns into must be SQL
// that SQLite prepares against the table, with one parameter per value: the
// query then runs with them bound.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "DaoConnection.h"
#include "DaoException.h"
#include "FuzzSupport.h"
#include "GalleryColumns.h"
#include "JetWhere.h"

namespace {

sqlite3* OpenTables() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        FuzzFinding("cannot open SQLite");
    }
    ConfigureConnection(db);  // the gallery's collation and Like function
    for (GalleryFileType type : {FILETYPE_PVP, FILETYPE_HDP, FILETYPE_HAP}) {
        std::string create = std::string("CREATE TABLE \"") + GalleryTableName(type) + "\" (";
        bool first = true;
        for (const DaoFieldInfo& field : GalleryTableFields(type)) {
            create += (first ? "\"" : ", \"") + std::string(field.name) + "\"";
            first = false;
        }
        create += ")";
        if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            FuzzFinding("cannot make the gallery tables");
        }
    }
    return db;
}

}  // namespace

PV_FUZZ_TARGET(data, size) {
    static sqlite3* db = OpenTables();
    if (size == 0) {
        return;
    }
    // The first byte picks the table; the rest is the text.
    GalleryFileType type = static_cast<GalleryFileType>(data[0] % 3);
    std::string_view where(reinterpret_cast<const char*>(data) + 1, size - 1);
    JetWhereSql sql;
    try {
        sql = TranslateJetWhere(where, GalleryTableFields(type));
    } catch (const CDaoException&) {
        return;
    }
    std::string query =
        std::string("SELECT * FROM \"") + GalleryTableName(type) + "\" WHERE " + sql.sql;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        fprintf(stderr, "%s\n", query.c_str());
        FuzzFinding("a translated text is not SQL SQLite takes");
    }
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(sql.params.size())) {
        FuzzFinding("the parameters do not match the values");
    }
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}
