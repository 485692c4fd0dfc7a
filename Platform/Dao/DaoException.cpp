/*
 * Copies SQLite's message into the exception, from the connection if there is one and otherwise
 * from the code alone.
 */
#include "DaoException.h"

#include <sqlite3.h>

#include <utility>

CDaoException::CDaoException(int sqliteCode, std::string text)
    : code_(sqliteCode), text_(std::move(text)) {}

CDaoException CDaoException::FromConnection(sqlite3* db, int code) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return CDaoException(code, message != nullptr ? message : sqlite3_errstr(code));
}
