/*
 * Manages one SQLite connection together with the file it belongs to. Create and Open first close
 * what was open, then check or claim the path, connect, and attach the handle before they run any
 * statement, so that Close can clean up after a failure. The wish to defer syncs belongs to the
 * object, not to a file: it is applied to each connection made while it lasts, and Close makes up
 * for the syncs left out. Transactions are plain SQL on the same connection.
 */
#include "DaoDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "DaoConnection.h"
#include "DaoException.h"
#include "DaoStatement.h"

namespace {

// Without the create flag SQLite fails on a missing file instead of making one. The caller owns
// the returned handle.
sqlite3* OpenConnection(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The error text lives in it,
        // so it is copied before the handle is closed.
        CDaoException error = CDaoException::FromConnection(db, rc);
        sqlite3_close_v2(db);
        throw error;
    }
    try {
        ConfigureConnection(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

// An unknown table gives no rows rather than an error, so the empty list is how Require recognises
// a missing table. The name is bound as a value and needs no quoting.
std::vector<std::string> ColumnsOf(sqlite3* db, const char* table) {
    DaoStatement info(db, "SELECT name FROM pragma_table_info(?)");
    info.Bind(1, std::string(table));
    std::vector<std::string> names;
    while (info.Step()) {
        const unsigned char* name = sqlite3_column_text(info.get(), 0);
        names.emplace_back(name != nullptr ? reinterpret_cast<const char*>(name) : "");
    }
    return names;
}

// The file's content, and its folder: the folder holds the new file's name
// and no longer the journals of the commits that did not wait.
bool SyncFileAndFolder(const std::string& path) {
    bool ok = true;
    // For "data/a.db" this syncs the file and then "data". A bare "a.db" has an empty parent,
    // which stands for the current folder.
    for (const std::string& name : {path, std::filesystem::path(path).parent_path().string()}) {
        const int fd = ::open(name.empty() ? "." : name.c_str(), O_RDONLY | O_CLOEXEC);
        // `ok` comes last so that a failure on the file does not skip the sync of the folder.
        ok = fd >= 0 && ::fsync(fd) == 0 && ok;
        if (fd >= 0) ::close(fd);
    }
    return ok;
}

}  // namespace

CDaoDatabase::~CDaoDatabase() { Close(); }

void CDaoDatabase::Create(const std::string& path) {
    Close();
    // O_EXCL claims the name atomically, so an existing file is never
    // touched, not even by a race.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        int err = errno;
        throw CDaoException(SQLITE_CANTOPEN,
                            "cannot create database " + path + ": " + strerror(err));
    }
    ::close(fd);
    try {
        sqlite3* db = OpenConnection(path);
        Attach(db, path);
        if (syncsDeferred_) ExecuteSql(db, "PRAGMA synchronous = OFF");
        // Writing the header makes it a database file from the start.
        ExecuteSql(db, "PRAGMA user_version = 0");
    } catch (...) {
        // The file can be removed because O_EXCL proved that this call made it. The connection is
        // closed first.
        Close();
        ::unlink(path.c_str());
        throw;
    }
}

void CDaoDatabase::Open(const std::string& path, std::span<const DaoTableLayout> required) {
    Close();
    struct stat st;
    // lstat looks at the link itself, where stat would report on its target.
    if (::lstat(path.c_str(), &st) != 0) {
        throw CDaoException(SQLITE_CANTOPEN, "cannot open database " + path + ": " +
                                                 strerror(errno));
    }
    // The database is the program's own file: never opened through a link.
    if (S_ISLNK(st.st_mode)) {
        throw CDaoException(SQLITE_CANTOPEN, "the database is a link, which is not followed: " + path);
    }
    // SQLite takes an empty file for a valid empty database, so the size has to be tested here.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
        throw CDaoException(SQLITE_NOTADB, "file is not a database: " + path);
    }
    sqlite3* db = OpenConnection(path);
    Attach(db, path);
    try {
        // Reading the schema is what finds a file that is not a database.
        ExecuteSql(db, "SELECT count(*) FROM sqlite_schema");
        Require(required);
        // WAL mode is recorded in the file and survives a close; this brings such a file back to a
        // rollback journal.
        ExecuteSql(db, "PRAGMA journal_mode = DELETE");
        if (syncsDeferred_) ExecuteSql(db, "PRAGMA synchronous = OFF");
    } catch (...) {
        Close();
        throw;
    }
}

void CDaoDatabase::Require(std::span<const DaoTableLayout> required) {
    for (const DaoTableLayout& table : required) {
        std::vector<std::string> columns = ColumnsOf(db_, table.name);
        if (columns.empty()) {
            throw CDaoException(SQLITE_ERROR, std::string("no such table: ") + table.name);
        }
        for (const DaoFieldInfo& field : table.fields) {
            bool found = false;
            for (const std::string& column : columns) {
                // SQLite column names ignore the case of ASCII letters, so "Name" satisfies a
                // required "NAME".
                found = found || strcasecmp(column.c_str(), field.name) == 0;
            }
            if (!found) {
                throw CDaoException(SQLITE_ERROR, std::string("no such column: ") + table.name +
                                                      "." + field.name);
            }
        }
    }
}

void CDaoDatabase::Attach(sqlite3* db, const std::string& path) {
    db_ = db;
    path_ = path;
}

void CDaoDatabase::Close() {
    if (db_ != nullptr) {
        // close_v2 rolls back an open transaction and waits for statements
        // a record set still holds.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // Runs after the connection is closed and before path_ is cleared, as it still needs the
        // name.
        if (syncsDeferred_) SyncFileAndFolder(path_);
    }
    path_.clear();
}

void CDaoDatabase::DeferSyncs() {
    syncsDeferred_ = true;
    if (db_ != nullptr) ExecuteSql(db_, "PRAGMA synchronous = OFF");
}

bool CDaoDatabase::EndDeferredSyncs() {
    if (!syncsDeferred_) return true;
    syncsDeferred_ = false;
    // With no file open there is nothing to sync: Close did that for the earlier ones.
    if (db_ == nullptr) return true;
    try {
        // SQLite refuses this change inside a transaction, and the caller then gets false.
        ExecuteSql(db_, "PRAGMA synchronous = FULL");
    } catch (const CDaoException&) {
        return false;
    }
    return SyncFileAndFolder(path_);
}

// IMMEDIATE takes the write lock now, so a competing writer shows up here and not at the first
// change.
void CDaoDatabase::BeginTrans() { ExecuteSql(Connection(), "BEGIN IMMEDIATE"); }

void CDaoDatabase::CommitTrans() { ExecuteSql(Connection(), "COMMIT"); }

void CDaoDatabase::Rollback() {
    // Autocommit is off exactly while a transaction is open. The test makes a rollback harmless
    // after SQLite has already ended the transaction itself.
    if (db_ != nullptr && !sqlite3_get_autocommit(db_)) {
        ExecuteSql(db_, "ROLLBACK");
    }
}

bool CDaoDatabase::InTransaction() const {
    return db_ != nullptr && !sqlite3_get_autocommit(db_);
}

sqlite3* CDaoDatabase::Connection() const {
    if (db_ == nullptr) {
        throw CDaoException(SQLITE_MISUSE, "the database is not open");
    }
    return db_;
}
