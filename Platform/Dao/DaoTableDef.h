// A table definition, shaped after DAO's: name it, add its fields in order,
// append it to the database. Nothing reaches the file before Append.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DaoField.h"

class CDaoDatabase;

class CDaoTableDef {
public:
    explicit CDaoTableDef(CDaoDatabase* database);

    // Starts a new definition. `attributes` are DAO's and have no meaning
    // for SQLite.
    void Create(const char* name, int32_t attributes = 0);

    // Adds a field: text (size in characters), double, date or 16-bit
    // integer. Throws CDaoException for an empty or repeated name, an
    // unknown type or a text size outside 1-255.
    void CreateField(const char* name, int16_t type, int32_t size, int32_t attributes = 0);

    // Creates the table in the database with the fields made so far:
    // "TEXT(size)", "REAL", "TEXT" for dates, "SMALLINT"; no key, no index.
    // Throws CDaoException.
    void Append();

    void Close();

private:
    CDaoDatabase* database_;
    std::string name_;
    struct Field {
        std::string name;
        DaoFieldType type;
        int32_t size;
    };
    std::vector<Field> fields_;
};
