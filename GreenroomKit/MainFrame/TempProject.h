// The temporary project that carries the preview to the authoring program:
// a new file "pvp" + six characters + ".pvp" in the temporary folder, made
// exclusively, so no other program can have the name first. The authoring
// program deletes it.
#pragma once

#include <string>

// The new, empty file's path, or "" when none can be made.
std::string CreateTempProjectFile();
