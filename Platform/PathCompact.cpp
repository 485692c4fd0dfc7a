/*
 * Shortens paths by counting character starts rather than bytes. PathCompactPathEx fits a path to
 * a character count; PathCompactPath calls it with ever smaller counts until the caller's measure
 * accepts the result.
 */
#include "PathCompact.h"

#include <vector>

namespace {

// The byte offsets at which the characters of a UTF-8 text start.
std::vector<size_t> CharStarts(const std::string& text) {
    std::vector<size_t> starts;
    // Continuation bytes look like 10xxxxxx and are skipped, so a two-byte character gives one
    // start.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

// The first `count` characters.
std::string Head(const std::string& text, const std::vector<size_t>& starts, size_t count) {
    return count >= starts.size() ? text : text.substr(0, starts[count]);
}

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

}  // namespace

bool PathCompactPathEx(std::string* out, const std::string& path, unsigned maxChars) {
    out->clear();
    if (maxChars < 2) return false;
    const size_t room = maxChars - 1;
    const std::vector<size_t> starts = CharStarts(path);
    if (starts.size() <= room) {
        *out = path;
        return true;
    }
    const std::string ellipsis = "...";
    // With room for three characters or fewer, dots alone fill it.
    if (room <= ellipsis.size()) {
        *out = ellipsis.substr(0, room);
        return true;
    }
    const size_t sep = LastSeparator(path);
    if (sep == std::string::npos) {
        *out = Head(path, starts, room - ellipsis.size()) + ellipsis;
        return true;
    }
    const std::string tail = path.substr(sep);  // the separator and the name
    const size_t tailChars = CharStarts(tail).size();
    // The strict comparison leaves at least one character of the start. With maxChars 15,
    // C:\folder\sub\a.txt has room 14 and a tail of 6, so 5 characters stay: C:\fo...\a.txt.
    if (tailChars + ellipsis.size() < room) {
        *out = Head(path, starts, room - ellipsis.size() - tailChars) + ellipsis + tail;
        return true;
    }
    // The name alone is too long: keep its start.
    const std::string name = path.substr(sep + 1);
    *out = Head(name, CharStarts(name), room - ellipsis.size()) + ellipsis;
    return true;
}

bool PathCompactPath(std::string* path, int width, const std::function<int(const std::string&)>& measure) {
    if (measure(*path) <= width) return true;
    const size_t chars = CharStarts(*path).size();
    // keep includes the terminator, so the first try is at least one character shorter than the
    // path and the last, at 4, is "..." itself.
    for (size_t keep = chars; keep >= 4; --keep) {
        std::string shorter;
        PathCompactPathEx(&shorter, *path, static_cast<unsigned>(keep));
        if (measure(shorter) <= width) {
            *path = shorter;
            return true;
        }
    }
    *path = measure("...") <= width ? "..." : "";
    return !path->empty();
}
