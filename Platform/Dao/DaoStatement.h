// One prepared statement of a connection, finalized with its owner; every
// value is bound, none is written into the SQL text.
#pragma once

#include <sqlite3.h>

#include <string>

#include "DaoValue.h"

class DaoStatement {
public:
    // Throws CDaoException when the SQL does not compile.
    DaoStatement(sqlite3* db, const std::string& sql);
    ~DaoStatement();

    DaoStatement(const DaoStatement&) = delete;
    DaoStatement& operator=(const DaoStatement&) = delete;

    // Parameters count from 1.
    void Bind(int index, const DaoValue& value);
    // True while a row is there, false when done; throws on an error.
    bool Step();
    void Reset();

    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL without parameters or rows; throws CDaoException on an error.
void ExecuteSql(sqlite3* db, const std::string& sql);

// `name` as an SQL identifier: in double quotes, inner quotes doubled.
std::string QuoteIdentifier(const std::string& name);
