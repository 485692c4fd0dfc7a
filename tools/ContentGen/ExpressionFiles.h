// The six expression files (.ev) of the Expressions folder, written from the
// built-in expression rows so that a fresh program folder shows the shipped
// expressions and a user has a file to start editing from.
#pragma once

#include <string>

#include "FapTables.h"

// MPEG-4 name of FAP index 0-67 (FAP 1-68), a single word.
const char* FapName(int fap);

// 68 lines "FAP<n> <name> <value>", FAP 1 to FAP 68.
std::string EncodeExpressionFile(const FapRow& row);
