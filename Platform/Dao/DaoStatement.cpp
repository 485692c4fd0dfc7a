/*
 * Wraps a prepared SQLite statement and turns failures in preparing, binding and stepping into
 * CDaoException. A caller binds parameters, steps until false, and calls Reset before binding
 * again. Two free functions beside the class run SQL that takes no parameters and quote names for
 * SQL text.
 */
#include "DaoStatement.h"

#include "DaoException.h"

DaoStatement::DaoStatement(sqlite3* db, const std::string& sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // The error is read before sqlite3_finalize, which may replace the connection's last
        // error. The destructor does not run when a constructor throws, so the statement is
        // finalized here.
        CDaoException error = CDaoException::FromConnection(db, rc);
        sqlite3_finalize(stmt_);
        throw error;
    }
    // SQLite reports success with a null statement for blank or comment-only SQL.
    if (stmt_ == nullptr) {
        throw CDaoException(SQLITE_ERROR, "empty SQL statement");
    }
}

DaoStatement::~DaoStatement() { sqlite3_finalize(stmt_); }

void DaoStatement::Bind(int index, const DaoValue& value) {
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so `value` need not outlive this call.
        rc = sqlite3_bind_text64(stmt_, index, s->data(), s->size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    } else {
        rc = sqlite3_bind_null(stmt_, index);
    }
    if (rc != SQLITE_OK) {
        throw CDaoException::FromConnection(db_, rc);
    }
}

bool DaoStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    CDaoException error = CDaoException::FromConnection(db_, rc);
    sqlite3_reset(stmt_);
    throw error;
}

void DaoStatement::Reset() {
    // Bindings survive sqlite3_reset, so they are cleared separately; a parameter not bound again
    // is then NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void ExecuteSql(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        CDaoException error(rc, message != nullptr ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw error;
    }
}

// For example, a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}
