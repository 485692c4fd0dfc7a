// A database file on SQLite, shaped after DAO's database object: created
// only where no file is, opened read-write and never created by an open.
#pragma once

#include <span>
#include <string>

#include "DaoField.h"

struct sqlite3;

class CDaoDatabase {
public:
    CDaoDatabase() = default;
    ~CDaoDatabase();

    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Makes a new, empty database file and opens it. Fails, leaving the file
    // as it is, when anything exists at `path`. Throws CDaoException.
    void Create(const std::string& path);

    // Opens an existing database read-write. Fails for a missing file, a
    // link (never opened through), an empty file, one that is not an SQLite
    // database, and one that lacks a table or column of `required`. Throws
    // CDaoException; the object stays closed then.
    void Open(const std::string& path, std::span<const DaoTableLayout> required = {});

    // Closes the file; a transaction still open is rolled back. Harmless
    // when closed.
    void Close();

    // For a database of no use until it is complete (one being built): its
    // commits stop waiting for the disk, in the open file and in those this
    // object creates or opens next, until EndDeferredSyncs; Close syncs each
    // file once meanwhile. A power loss before a sync may damage the file.
    void DeferSyncs();
    // Syncs the file and its folder, and commits wait for the disk again;
    // false when the disk reported an error.
    bool EndDeferredSyncs();

    bool IsOpen() const { return db_ != nullptr; }
    const std::string& GetName() const { return path_; }

    // One transaction on the database (DAO keeps these on the workspace).
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    // Whether a transaction is open. SQLite ends one by itself when a
    // statement in it fails on a full disk, an I/O error or lack of memory.
    bool InTransaction() const;

    // The open connection, for the table definitions and record sets.
    // Throws CDaoException when the database is not open.
    sqlite3* Connection() const;

private:
    void Attach(sqlite3* db, const std::string& path);
    void Require(std::span<const DaoTableLayout> required);

    sqlite3* db_ = nullptr;
    std::string path_;
    bool syncsDeferred_ = false;
};
