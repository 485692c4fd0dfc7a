/*
 * Turns expression and viseme ids into text in the caller's buffer. Expression names come from the
 * installed look-up when it has them, otherwise from the built-in table; viseme names come from
 * their table alone. The look-up pointer is the only state that changes, and calls share it.
 */
#include "DisplayNames.h"

#include <atomic>

#include "ProgramFolder.h"

namespace {

constexpr const char* kExpressionNames[kExpressionNameCount] = {
    "<Neutral>", "Joy", "Sadness", "Anger", "Fear", "Disgust", "Surprise"};

constexpr const char* kVisemeNames[kVisemeNameCount] = {
    "neut.", "pbm", "fv", "TD", "td", "kg", "tSdZS", "sz", "nl", "r", "A:", "e", "I", "Q", "U"};

std::atomic<ResourceStringLookup> g_lookup{nullptr};

int32_t Empty(size_t size, char* buffer) {
    CopyBounded(buffer, size, "");
    return 0;
}

}  // namespace

void SetResourceStringLookup(ResourceStringLookup lookup) {
    g_lookup.store(lookup);
}

int32_t ExpressionDisplayName(int32_t id, size_t size, char* buffer) {
    if (id < 0 || id >= kExpressionNameCount) {
        return Empty(size, buffer);
    }
    // A known id succeeds even with nowhere to write, and size - 1 below cannot wrap at 0.
    if (buffer == nullptr || size == 0) {
        return 1;
    }
    // Loaded once, so the pointer tested is the one called even if another thread swaps it.
    ResourceStringLookup lookup = g_lookup.load();
    if (lookup != nullptr && lookup(IDS_EXPRESSION_NAME_BASE + id, buffer, size) != 0) {
        buffer[size - 1] = '\0';  // whatever the look-up wrote, the text ends here
        return 1;
    }
    CopyBounded(buffer, size, kExpressionNames[id]);
    return 1;
}

int32_t VisemeShortName(int32_t id, size_t size, char* buffer) {
    if (id < 0 || id >= kVisemeNameCount) {
        return Empty(size, buffer);
    }
    CopyBounded(buffer, size, kVisemeNames[id]);
    return 1;
}
