/*
 * Creates and opens the gallery database, taking table names and fields from the shared column
 * lists. A new database is all or nothing: the tables are made in one transaction, and if that
 * fails the new file is removed too. Errors pass on to the caller as exceptions after the cleanup.
 */
#include "GalleryDbHelper.h"

#include <unistd.h>

#include "DaoDatabase.h"
#include "DaoTableDef.h"
#include "GalleryColumns.h"

namespace {

// DAO's table attribute of the original tables; SQLite has no use for it.
constexpr int32_t kTableAttributes = 0x10000;

void CreateTable(CDaoDatabase& database, GalleryFileType type) {
    CDaoTableDef table(&database);
    table.Create(GalleryTableName(type), kTableAttributes);
    for (const DaoFieldInfo& field : GalleryTableFields(type)) {
        table.CreateField(field.name, field.type, field.size, 0);
    }
    // The fields are collected first; Append then adds the finished definition to the database.
    table.Append();
    table.Close();
}

}  // namespace

void GalleryDbHelper::CreatePVPTable(CDaoDatabase& database) { CreateTable(database, FILETYPE_PVP); }

void GalleryDbHelper::CreateHDPTable(CDaoDatabase& database) { CreateTable(database, FILETYPE_HDP); }

void GalleryDbHelper::CreateHAPTable(CDaoDatabase& database) { CreateTable(database, FILETYPE_HAP); }

void GalleryDbHelper::CreateTables(CDaoDatabase& database) {
    database.BeginTrans();
    try {
        CreatePVPTable(database);
        CreateHDPTable(database);
        CreateHAPTable(database);
        database.CommitTrans();
    } catch (...) {
        database.Rollback();
        throw;
    }
}

void GalleryDbHelper::CreateDatabase(CDaoDatabase& database, const std::string& path) {
    // Stays outside the try: when Create fails because a file exists, that file must not be
    // deleted.
    database.Create(path);
    try {
        CreateTables(database);
    } catch (...) {
        // Closed before the file is removed, so the database does not keep a deleted file open.
        database.Close();
        ::unlink(path.c_str());
        throw;
    }
}

void GalleryDbHelper::OpenDatabase(CDaoDatabase& database, const std::string& path) {
    database.Open(path, GalleryLayout());
}
