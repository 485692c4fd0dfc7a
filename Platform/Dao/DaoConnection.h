// What every connection of the DAO layer gets before its first statement:
// double-quoted strings are identifiers only, the Jet text rules (function
// jet_like and collation JET, both named in queries only, never in the
// schema, so any SQLite tool still reads the file) and a rollback journal,
// so that a closed database is one file.
#pragma once

struct sqlite3;

// The collation of text comparisons and order clauses.
inline constexpr const char* kJetCollation = "JET";

// Throws CDaoException when the connection refuses a setting.
void ConfigureConnection(sqlite3* db);
