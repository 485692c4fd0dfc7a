/*
 * Prepares a fresh SQLite connection by registering the Jet text rules as callbacks, which SQLite
 * then runs inside queries. Both callbacks pass the text on as views, without copying it. The
 * first setting refused ends the work with an exception, and closing the connection is left to the
 * caller.
 */
#include "DaoConnection.h"

#include <sqlite3.h>

#include <string_view>

#include "DaoException.h"
#include "DaoStatement.h"
#include "JetText.h"

namespace {

std::string_view TextOf(sqlite3_value* value) {
    // The text is fetched before its length, since the fetch may convert the value to UTF-8 and
    // change the byte count. The view lasts no longer than the SQLite call it serves.
    const unsigned char* text = sqlite3_value_text(value);
    int bytes = sqlite3_value_bytes(value);
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text), bytes)
                           : std::string_view();
}

// jet_like(value, pattern): 1, 0, NULL for a NULL operand, an error for a bad
// pattern.
void JetLikeFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // Must come before TextOf, which would turn a NULL into empty text and give a 0 or 1 instead
    // of NULL.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    switch (JetLike(TextOf(args[0]), TextOf(args[1]))) {
        case JetLikeResult::Match:
            sqlite3_result_int(context, 1);
            break;
        case JetLikeResult::NoMatch:
            sqlite3_result_int(context, 0);
            break;
        case JetLikeResult::BadPattern:
            sqlite3_result_error(context, "Invalid pattern string in Like", -1);
            break;
    }
}

// SQLite passes lengths in bytes and no terminator, so both views need them.
int JetCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return JetCompare(std::string_view(static_cast<const char*>(a), lengthA),
                      std::string_view(static_cast<const char*>(b), lengthB));
}

void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) {
        throw CDaoException::FromConnection(db, rc);
    }
}

}  // namespace

void ConfigureConnection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    Check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr));
    Check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr));
    Check(db, sqlite3_create_function_v2(db, "jet_like", 2,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                         nullptr, JetLikeFunction, nullptr, nullptr, nullptr));
    Check(db, sqlite3_create_collation_v2(db, kJetCollation, SQLITE_UTF8, nullptr, JetCollation,
                                          nullptr));
    // A statement that meets another connection's lock retries for up to two seconds before it
    // fails as busy.
    Check(db, sqlite3_busy_timeout(db, 2000));
}
