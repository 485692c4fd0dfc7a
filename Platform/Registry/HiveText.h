// A hive as regedit export text, UTF-8:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Key]
//   @="default value"
//   "text"="a \"quoted\" C:\\path"
//   "count"=dword:0000002a
//   "bytes"=hex:01,02,ff
//   "other"=hex(7):61,00,00,00
//
// A string value is written as text when it is exactly UTF-8 text without
// control characters and one final NUL; any other bytes of any type are
// written as hex, so every value reads back with the exact bytes it was given.
#pragma once

#include <string>
#include <string_view>

#include "HiveTree.h"

// Whether a key or value name can be stored: UTF-8 without control
// characters (a key name also without a backslash, and not empty).
bool IsStorableName(std::string_view name, bool keyName);

// Fills `root` (named `rootName` in the text, e.g. "HKEY_CURRENT_USER").
// False on the first line that is not of the format; `root` is then partly
// filled and must be dropped.
bool ParseHiveText(std::string_view text, std::string_view rootName, HiveKey& root);

std::string FormatHiveText(const HiveKey& root, std::string_view rootName);
