// The registry: HKEY_CURRENT_USER (the user hive), HKEY_LOCAL_MACHINE (the
// machine hive) and HKEY_CLASSES_ROOT (the machine hive's SOFTWARE\Classes),
// kept as one regedit-style text file per hive and shared by every program of
// the suite. The calls have the shape and the error numbers of their Windows
// namesakes. Key and value names are UTF-8, compared without regard to ASCII
// case and stored with the case they were created with.
//
// Every call re-reads the hive file, so changes of other processes are seen at
// once; every change takes the hive folder's lock, re-reads, changes and
// replaces the file whole. A hive file that does not parse fails every call
// on it with ERROR_REGISTRY_CORRUPT and is never written.
//
// Hive folders: $PV_REGISTRY_USER_DIR, else $XDG_CONFIG_HOME/PuppetVoice;
// $PV_REGISTRY_MACHINE_DIR, else $XDG_DATA_HOME/PuppetVoice/Machine.
#pragma once

#include <cstdint>

#include "WinTypes.h"

struct RegKey;
using HKEY = RegKey*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

// The predefined keys (always open; closing them does nothing).
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});

// Results.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
constexpr LONG ERROR_KEY_DELETED = 1018;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// RegCreateKeyEx options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Opens an existing key. An access with any write right in a hive the user
// cannot write gives ERROR_ACCESS_DENIED.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);

// Creates the key and any missing keys above it, or opens it when it exists.
// `className` and `security` are not kept.
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                    REGSAM access, const void* security, PHKEY result, DWORD* disposition);

LONG RegCloseKey(HKEY key);

// Type and bytes of a value (a null or empty name: the default value). With
// null data only *size is set. A buffer smaller than the value answers
// ERROR_MORE_DATA with *size the bytes needed and leaves the buffer alone.
// A string value always comes back NUL-terminated within *size: one stored
// without its NUL needs one byte more.
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);

// Stores exactly `size` bytes of `data` under `type`.
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size);

LONG RegDeleteValue(HKEY key, LPCSTR name);

// Deletes a key without sub keys; one that has some gives ERROR_ACCESS_DENIED.
LONG RegDeleteKey(HKEY key, LPCSTR subKey);

// Deletes a key with all its sub keys.
LONG SHDeleteKey(HKEY key, LPCSTR subKey);

// The sub key or value at `index` (sub keys in name order, values in the order
// they were made); ERROR_NO_MORE_ITEMS past the last. Name sizes count bytes:
// in, the buffer's size; out, the name's length without its NUL, or on
// ERROR_MORE_DATA the size needed with it. Class and time are left empty.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved,
                  LPSTR className, DWORD* classSize, FILETIME* lastWriteTime);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved,
                  DWORD* type, BYTE* data, DWORD* dataSize);
