// Shortening a path for display, in the manner of the shell's path
// compaction: the file name is kept and the folders before it give way to
// "...". Texts are UTF-8 and measured in characters, never split inside one.
#pragma once

#include <functional>
#include <string>

// The path in at most `maxChars` - 1 characters (room is kept for a
// terminator, as in a buffer of `maxChars`). A path that fits is copied; a
// lone name that does not keeps its first `maxChars` - 4 characters and
// "..."; otherwise as much of the start as fits, "..." and the last
// separator with the name, or the name itself shortened. False, with `out`
// empty, when `maxChars` leaves no room for a character.
bool PathCompactPathEx(std::string* out, const std::string& path, unsigned maxChars);

// Shortens `path` in place until `width` (in the caller's units, measured by
// `measure`) holds it; false when even "..." does not fit (the path is then
// as short as it gets).
bool PathCompactPath(std::string* path, int width, const std::function<int(const std::string&)>& measure);
