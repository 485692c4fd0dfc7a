// Making and opening the gallery database "FaceVault.mdb": the three tables
// "PVP", "HDP" and "HAP" and nothing else (no index, key or view).
#pragma once

#include <string>

class CDaoDatabase;

class GalleryDbHelper {
public:
    // Each makes one table with its fields in order. They run inside
    // CreateTables' transaction; alone, a failure may leave the tables made
    // before it. Throw CDaoException.
    static void CreatePVPTable(CDaoDatabase& database);
    static void CreateHDPTable(CDaoDatabase& database);
    static void CreateHAPTable(CDaoDatabase& database);

    // PVP, HDP, HAP in one transaction: all three or none. Throws
    // CDaoException.
    static void CreateTables(CDaoDatabase& database);

    // A new database file at `path` with its three tables. Fails where a file
    // exists (leaving it as it is); a failure after the file was made removes
    // it again. Throws CDaoException.
    static void CreateDatabase(CDaoDatabase& database, const std::string& path);

    // Opens an existing gallery database read-write; a file that is not one,
    // or lacks a table or column, does not open. Throws CDaoException.
    static void OpenDatabase(CDaoDatabase& database, const std::string& path);
};
