// Turns a WHERE text in the query dialog's Jet dialect into SQLite SQL whose
// values are all `?` parameters. The dialect: [column] (one of the table's),
// Like, =, <, >, "text" (a "" inside stands for one "), numbers (an optional
// '-', digits, one optional '.'), dates #mm/dd/yyyy#, AND, OR, NOT, with
// Jet's precedence: comparisons, then NOT, then AND, then OR. Anything else
// is refused, so no stored or typed text can change what the query does.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DaoField.h"
#include "DaoValue.h"

struct JetWhereSql {
    std::string sql;
    std::vector<DaoValue> params;
};

// Throws CDaoException (SQLITE_ERROR) for a text outside the dialect or a
// column not in `columns`.
JetWhereSql TranslateJetWhere(std::string_view where, std::span<const DaoFieldInfo> columns);
