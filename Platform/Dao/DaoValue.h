// Values that travel between the DAO layer and SQLite: always bound to a
// statement's parameters, never written into its text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// NULL, integer, real or UTF-8 text.
using DaoValue = std::variant<std::monostate, int64_t, double, std::string>;

// The rows of one table that a record set walks: an optional condition with
// `?` placeholders for `params` (in order) and an optional order column.
// `where` is SQL made by code, never by copying outside text into it.
struct DaoSelect {
    std::string table;
    std::string where;
    std::vector<DaoValue> params;
    std::string orderColumn;
};
