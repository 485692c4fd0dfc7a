// The hive files: where they live, reading them, and changing them under a
// lock so that concurrent writers in any number of processes never lose each
// other's changes.
#pragma once

#include <functional>
#include <string>

#include "HiveTree.h"
#include "WinTypes.h"

enum class Hive { User, Machine };

// The folder ($PV_REGISTRY_USER_DIR or $PV_REGISTRY_MACHINE_DIR when set) and
// the file ("user.reg", "machine.reg") of a hive.
std::string HiveFolder(Hive hive);
std::string HiveFilePath(Hive hive);
// The root key's name in the file: "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE".
const char* HiveRootName(Hive hive);

// The hive as it is on disk now. A missing file reads as a new hive (the
// machine hive holds the codec manager's "Drivers32" and "drivers.desc").
// ERROR_SUCCESS, ERROR_REGISTRY_CORRUPT for a file that does not parse,
// ERROR_ACCESS_DENIED or ERROR_REGISTRY_IO_FAILED when it cannot be read.
LONG ReadHive(Hive hive, HiveKey& root);

// A hive file that does not parse, or a folder in its place, set aside so
// that the next change makes a new hive.
struct DamagedHive {
    bool damaged = false;  // the hive is damaged
    std::string file;      // the hive file
    std::string reason;    // why it is damaged, for a message that names it
    std::string keptAs;    // its back-up name; empty when it stayed in place
};
// The back-up name of a damaged hive: the file's name + ".damaged".
std::string DamagedHivePath(Hive hive);
// Reads the hive again under its folder's lock; when it is damaged, renames
// it to DamagedHivePath (replacing an earlier back-up). A hive that is sound,
// missing or only unreadable stays as it is.
DamagedHive SetAsideDamagedHive(Hive hive);

// Whether this user may change the hive (its folder, or the nearest folder
// above that exists, and the file if any, are writable).
bool CanWriteHive(Hive hive);

// Takes the hive folder's lock, re-reads the hive and hands it to `change`;
// when that returns ERROR_SUCCESS with `changed` set, the file is replaced
// whole. Returns the read's or the change's error, or the write's.
using HiveChange = std::function<LONG(HiveKey& root, bool& changed)>;
LONG ChangeHive(Hive hive, const HiveChange& change);
