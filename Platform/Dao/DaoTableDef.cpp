/*
 * Collects a table name and its fields in memory, then turns them into one CREATE TABLE statement
 * that runs on the database's connection. Create comes first, CreateField follows once per column,
 * and Append comes last. Append keeps the definition, which lasts until Close or the next Create.
 */
#include "DaoTableDef.h"

#include <sqlite3.h>
#include <strings.h>

#include "DaoDatabase.h"
#include "DaoException.h"
#include "DaoStatement.h"

CDaoTableDef::CDaoTableDef(CDaoDatabase* database) : database_(database) {}

void CDaoTableDef::Create(const char* name, int32_t) {
    if (name == nullptr || name[0] == '\0') {
        throw CDaoException(SQLITE_MISUSE, "a table needs a name");
    }
    // Drops the fields of an earlier definition, which would otherwise become columns of the new
    // table.
    Close();
    name_ = name;
}

void CDaoTableDef::CreateField(const char* name, int16_t type, int32_t size, int32_t) {
    if (name_.empty()) {
        throw CDaoException(SQLITE_MISUSE, "no table definition was created");
    }
    if (name == nullptr || name[0] == '\0') {
        throw CDaoException(SQLITE_MISUSE, "a field needs a name");
    }
    for (const Field& existing : fields_) {
        // SQLite ignores ASCII case in column names, so "Name" and "NAME" would collide in CREATE
        // TABLE.
        if (strcasecmp(existing.name.c_str(), name) == 0) {
            throw CDaoException(SQLITE_ERROR, "duplicate field name: " + existing.name);
        }
    }
    // Checked before the cast below, so each stored type has a case in Append's switch.
    if (type != dbInteger && type != dbDouble && type != dbDate && type != dbText) {
        throw CDaoException(SQLITE_MISMATCH, std::string("unknown type of field ") + name);
    }
    if (type == dbText && (size < 1 || size > 255)) {
        throw CDaoException(SQLITE_RANGE, std::string("text size out of range: ") + name);
    }
    fields_.push_back({name, static_cast<DaoFieldType>(type), size});
}

void CDaoTableDef::Append() {
    if (name_.empty() || fields_.empty()) {
        throw CDaoException(SQLITE_MISUSE, "a table needs a name and at least one field");
    }
    // Field A of text size 20 and field B of doubles in table T give CREATE TABLE "T" ("A"
    // TEXT(20), "B" REAL). SQLite does not enforce the 20; it only stays in the declared type.
    std::string sql = "CREATE TABLE " + QuoteIdentifier(name_) + " (";
    for (size_t i = 0; i < fields_.size(); ++i) {
        sql += (i > 0 ? ", " : "") + QuoteIdentifier(fields_[i].name) + " ";
        switch (fields_[i].type) {
            case dbText:
                sql += "TEXT(" + std::to_string(fields_[i].size) + ")";
                break;
            case dbDouble:
                sql += "REAL";
                break;
            case dbDate:
                sql += "TEXT";
                break;
            case dbInteger:
                sql += "SMALLINT";
                break;
        }
    }
    sql += ")";
    ExecuteSql(database_->Connection(), sql);
}

void CDaoTableDef::Close() {
    name_.clear();
    fields_.clear();
}
