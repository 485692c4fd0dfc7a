// The error every database call of the DAO layer raises: the SQLite result
// code and its text, so callers can report or discard it as one kind.
#pragma once

#include <exception>
#include <string>

struct sqlite3;

class CDaoException : public std::exception {
public:
    CDaoException(int sqliteCode, std::string text);

    // The connection's current error (code and message).
    static CDaoException FromConnection(sqlite3* db, int code);

    int GetSqliteCode() const { return code_; }
    const std::string& GetErrorText() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int code_;
    std::string text_;
};
