// Where resources come from: the resource library made the resource handle at
// start-up, and the program's own few resources (its icon, two bitmaps, two
// animations, its version) in the instance table. Both are borrowed.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "AfxTypes.h"

class ResourceLibrary;

void AfxSetResourceHandle(const ResourceLibrary* library);
const ResourceLibrary* AfxGetResourceHandle();
void AfxSetInstanceHandle(const ResourceLibrary* program);
const ResourceLibrary* AfxGetInstanceHandle();

// A string of the resource library; empty when it is missing.
QString AfxLoadString(UINT nID);

// Fills a resource text used as a format: each "%s", "%d" and "%ld", in
// order, takes the next argument; a specifier without an argument and every
// other '%' sequence stay as written. Nothing else is interpreted.
std::string AfxSubstituteArguments(const std::string& format, const std::vector<std::string>& args);
QString AfxFormatString(UINT nID, const std::vector<std::string>& args);
