// Field types, as DAO numbers them, and the field lists of tables.
#pragma once

#include <cstdint>
#include <span>

enum DaoFieldType : int16_t {
    dbInteger = 3,  // 16-bit integer, SQL type SMALLINT
    dbDouble = 7,   // REAL
    dbDate = 8,     // TEXT "YYYY-MM-DD HH:MM:SS"
    dbText = 10,    // TEXT(size)
};

struct DaoFieldInfo {
    const char* name;
    DaoFieldType type;
    int32_t size;  // characters for text fields, bytes otherwise
};

// A table that an opened database must hold with at least these columns.
struct DaoTableLayout {
    const char* name;
    std::span<const DaoFieldInfo> fields;
};
