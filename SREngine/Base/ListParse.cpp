/*
 * Turns text into numbers for the model readers, splitting a private copy of the line and
 * converting token by token. Decimals go through one shared "C" locale object, so the process's
 * own locale is neither consulted nor changed.
 */
#include "ListParse.h"

#include <locale.h>
#include <stdlib.h>

#include <cstring>
#include <string>

namespace {

// Made at the first number and kept for the life of the process.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

template <typename T, typename Convert>
int ParseList(const char* text, int max, T* out, Convert convert) {
    if (text == nullptr || out == nullptr) {
        return 0;
    }
    std::string copy(text);  // strtok_r writes into the text it splits
    int count = 0;
    char* state = nullptr;
    // Runs of separators give no empty tokens, so "3  5\n" yields 3 and 5. Tokens beyond max are
    // dropped.
    for (char* token = strtok_r(copy.data(), " \n", &state); token != nullptr && count < max;
         token = strtok_r(nullptr, " \n", &state)) {
        out[count++] = convert(token);
    }
    return count;
}

}  // namespace

int ParseIntList(const char* text, int max, int* out) {
    return ParseList(text, max, out, [](const char* t) { return atoi(t); });
}

int ParseFloatList(const char* text, int max, float* out) {
    return ParseList(text, max, out, [](const char* t) { return static_cast<float>(ParseDecimal(t)); });
}

double ParseDecimal(const char* text) {
    const locale_t c = CLocale();
    // Falls back to the process's locale if the "C" locale object could not be made.
    return c != static_cast<locale_t>(0) ? strtod_l(text, nullptr, c) : strtod(text, nullptr);
}
