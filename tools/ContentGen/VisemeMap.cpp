/*
 * Finds a phoneme's viseme by the first table prefix that matches, so a name with trailing marks,
 * such as "i:", falls under its base sound.
 */
#include "VisemeMap.h"

namespace {

struct Entry {
    const char* prefix;
    int32_t viseme;
};

// Longer prefixes first: the first match wins.
const Entry kEntries[] = {
    {"tS", 6}, {"dZ", 6}, {"aI", 10}, {"aU", 10}, {"eI", 11}, {"oU", 13}, {"OI", 13},
    {"S", 6},  {"Z", 6},  {"p", 1},   {"b", 1},   {"m", 1},   {"f", 2},   {"v", 2},
    {"T", 3},  {"D", 3},  {"t", 4},   {"d", 4},   {"k", 5},   {"g", 5},   {"N", 5},
    {"h", 5},  {"x", 5},  {"s", 7},   {"z", 7},   {"n", 8},   {"l", 8},   {"r", 9},
    {"3", 9},  {"a", 10}, {"A", 10},  {"V", 10},  {"e", 11},  {"E", 11},  {"@", 11},
    {"i", 12}, {"I", 12}, {"j", 12},  {"0", 13},  {"O", 13},  {"o", 13},  {"u", 14},
    {"U", 14}, {"w", 14},
};

}  // namespace

// "'eI" loses its stress mark and meets "eI" (11) before "e". Case matters: "s" gives 7, "S" 6. A
// name of marks alone gives 0.
int32_t VisemeOfPhoneme(const std::string& phoneme) {
    // Stress and length marks may lead the name.
    size_t start = phoneme.find_first_not_of("'\",%=");
    if (start == std::string::npos) {
        return 0;
    }
    for (const Entry& e : kEntries) {
        if (phoneme.compare(start, std::char_traits<char>::length(e.prefix), e.prefix) == 0) {
            return e.viseme;
        }
    }
    return 0;
}
